#include "tests/support/LocalServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvel::test {

quint16 LocalServer::freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

ClosedPort::ClosedPort() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool waitForPort(quint16 port, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200)) {
            socket.disconnectFromHost();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// The inodes of the sockets listening on `port` (IPv4 and IPv6), from the kernel's socket tables.
// nullopt when the tables cannot be read.
std::optional<QSet<QString>> listeningInodes(quint16 port) {
    QSet<QString> inodes;
    bool readAny = false;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        readAny = true;
        file.readLine(); // header
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            if (fields.size() < 10 || fields[3] != "0A")
                continue;
            bool ok = false;
            if (fields[1].mid(fields[1].lastIndexOf(':') + 1).toUInt(&ok, 16) == port && ok)
                inodes.insert(QString::fromLatin1(fields[9]));
        }
    }
    if (!readAny)
        return std::nullopt;
    return inodes;
}

bool portInUse(quint16 port) {
    const std::optional<QSet<QString>> inodes = listeningInodes(port);
    if (!inodes)
        return waitForPort(port, 200);
    return !inodes->isEmpty();
}

// Parallel tests choose free ports independently, so another test's server may hold the port this one was to
// bind: its answer must not pass for this server's.
bool listenerBelongsTo(quint16 port, qint64 pid) {
    const std::optional<QSet<QString>> inodes = listeningInodes(port);
    if (!inodes || inodes->isEmpty())
        return true; // nothing to go by: the connection is all there is
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::System)) {
        char target[128];
        const ssize_t n = ::readlink(QFile::encodeName(folder + '/' + name).constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const QString link = QString::fromLatin1(target, n);
        if (link.startsWith(QLatin1String("socket:[")) && inodes->contains(link.mid(8, link.size() - 9)))
            return true;
    }
    return false;
}

LocalServer::~LocalServer() {
    stop();
}

bool LocalServer::start(const QString& program, const QStringList& args, quint16 port, int timeoutMs,
                        const QString& workingDirectory) {
    stop();
    m_error.clear();
    m_output.clear();
    const QString executable = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        m_error = "server program not found: " + program;
        return false;
    }
    for (int attempt = 0;; ++attempt) {
        m_port = port ? port : freePort();
        bool ended = false;
        if (startOnce(executable, args, timeoutMs, workingDirectory, ended))
            return true;
        // A port it chose may have been taken meanwhile by a test beside it, and let go again before the server's
        // end was seen: a server that ended before it listened there tries another.
        if (!ended || port || attempt == 4)
            return false;
        stop();
        m_output.clear();
    }
}

bool LocalServer::startOnce(const QString& executable, const QStringList& args, int timeoutMs,
                            const QString& workingDirectory, bool& ended) {
    QStringList filled;
    for (QString a : args)
        filled << a.replace("{port}", QString::number(m_port));

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        m_process->setWorkingDirectory(workingDirectory);
    m_process->start(executable, filled);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = "cannot start " + executable + ": " + m_process->errorString();
        return false;
    }
    const qint64 pid = m_process->processId();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // waitForFinished also lets QProcess notice an exit, which state() alone would not see here.
        if (m_process->state() == QProcess::NotRunning || m_process->waitForFinished(20)) {
            ended = true;
            m_error = executable + " ended before it listened: " + QString::fromLocal8Bit(output());
            return false;
        }
        if (waitForPort(m_port, 200) && listenerBelongsTo(m_port, pid))
            return true;
    }
    m_error =
        executable + " did not listen on port " + QString::number(m_port) + ": " + QString::fromLocal8Bit(output());
    return false;
}

bool LocalServer::isRunning() const {
    return m_process && m_process->state() != QProcess::NotRunning;
}

QByteArray LocalServer::output() {
    if (m_process)
        m_output += m_process->readAll();
    return m_output;
}

void LocalServer::stop() {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    output();
    m_process.reset();
}

} // namespace orvel::test
