#include "tests/support/LocalServer.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace orvel::test {

quint16 LocalServer::freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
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

LocalServer::~LocalServer() { stop(); }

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
    m_port = port ? port : freePort();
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
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // waitForFinished also lets QProcess notice an exit, which state() alone would not see here.
        if (m_process->state() == QProcess::NotRunning || m_process->waitForFinished(20)) {
            m_error = executable + " ended before it listened: " + QString::fromLocal8Bit(output());
            return false;
        }
        if (waitForPort(m_port, 200))
            return true;
    }
    m_error = executable + " did not listen on port " + QString::number(m_port) + ": " +
              QString::fromLocal8Bit(output());
    return false;
}

bool LocalServer::isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }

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
