#include "platform/SingleInstance.h"

#include "platform/Folders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QtEndian>

#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// A message is a 32-bit big-endian length and that many bytes of UTF-8; the receiver answers kAck.
constexpr qsizetype kHeaderSize = 4;
constexpr quint32 kMaxMessageSize = 1 << 20;
const QByteArray kAck = QByteArrayLiteral("OK");
constexpr int kLockTimeoutMs = 10000;
constexpr int kProbeTimeoutMs = 1000;

QString socketFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime);
    return QDir::tempPath();
}

QString readablePart(const QString& name, qsizetype maxLength) {
    QString part;
    for (const QChar c : name) {
        if (part.size() >= maxLength)
            break;
        part += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar('_');
    }
    return part;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close(); // removes the socket file, so the next copy starts at once
}

QString SingleInstance::socketPath(const QString& name) {
    const QByteArray hash =
        QCryptographicHash::hash((name + QChar('\n') + rootFolder()).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(12);
    const QString suffix = QStringLiteral("-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
    QString folder = socketFolder();
    // A socket path must fit sockaddr_un; the readable part gives way first, then the folder.
    constexpr qsizetype kMaxPath = sizeof(sockaddr_un::sun_path) - 1;
    const qsizetype fixedLength = QFile::encodeName(folder).size() + 7 + suffix.size(); // "/orvel-"
    if (fixedLength > kMaxPath)
        folder = QStringLiteral("/tmp");
    const qsizetype room = kMaxPath - (QFile::encodeName(folder).size() + 7 + suffix.size());
    return folder + QStringLiteral("/orvel-") + readablePart(name, qMin<qsizetype>(room, 32)) + suffix;
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

bool SingleInstance::acquire() {
    if (isListening())
        return true;
    m_error.clear();
    const QString path = socketPath(m_name);

    // Without the lock two copies starting together could both find no one listening, and the later
    // one's listen would take the socket from the earlier.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // a lock is stale only when its holder has died
    if (!lock.tryLock(kLockTimeoutMs))
        m_error = QStringLiteral("cannot lock \"%1\"; going on without the lock").arg(lock.fileName());

    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kProbeTimeoutMs)) {
        probe.abort();
        return false;
    }

    // Nothing answers: what may be left is the socket of a copy that died.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        m_error = QStringLiteral("cannot listen on \"%1\": %2").arg(path, server->errorString());
        delete server;
        return true;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket) {
    if (socket->bytesAvailable() < kHeaderSize)
        return;
    const QByteArray header = socket->peek(kHeaderSize);
    const quint32 size = qFromBigEndian<quint32>(header.constData());
    if (size > kMaxMessageSize) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize + qsizetype(size))
        return;
    socket->skip(kHeaderSize);
    const QString message = QString::fromUtf8(socket->read(size));
    // Acknowledge before acting: what the message starts (a window, even a modal box) must not keep
    // the sender waiting.
    socket->write(kAck);
    socket->flush();
    emit messageReceived(message);
}

bool SingleInstance::sendToRunning(const QString& message, int timeoutMs) {
    return send(m_name, message, timeoutMs, &m_error);
}

bool SingleInstance::send(const QString& name, const QString& message, int timeoutMs, QString* error) {
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QByteArray payload = message.toUtf8();
    if (payload.size() > qsizetype(kMaxMessageSize))
        return fail(QStringLiteral("the message is too long"));

    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath(name));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return fail(QStringLiteral("no running copy of \"%1\" answers: %2").arg(name, socket.errorString()));

    QByteArray frame(kHeaderSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return fail(QStringLiteral("\"%1\" did not take the message: %2").arg(name, socket.errorString()));
    }
    while (socket.bytesAvailable() < kAck.size()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return fail(QStringLiteral("\"%1\" did not acknowledge the message").arg(name));
    }
    if (socket.read(kAck.size()) != kAck)
        return fail(QStringLiteral("\"%1\" gave an unexpected answer").arg(name));
    socket.disconnectFromServer();
    return true;
}

} // namespace platform
