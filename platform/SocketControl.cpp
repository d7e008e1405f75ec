#include "platform/SocketControl.h"

#include "platform/Text.h"

#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// Connections that a listening control accepted and no control has taken over yet, by descriptor.
QHash<int, QPointer<QTcpSocket>>& acceptedConnections() {
    static QHash<int, QPointer<QTcpSocket>> connections;
    return connections;
}

int errorNumber(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return SocketControl::kErrRefused;
    case QAbstractSocket::HostNotFoundError:
        return SocketControl::kErrHostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return SocketControl::kErrTimedOut;
    case QAbstractSocket::NetworkError:
        return SocketControl::kErrNetwork;
    case QAbstractSocket::AddressInUseError:
        return SocketControl::kErrAddressInUse;
    case QAbstractSocket::SocketAccessError:
        return SocketControl::kErrAccess;
    case QAbstractSocket::SocketResourceError:
        return SocketControl::kErrResources;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return SocketControl::kErrBadAddress;
    default:
        return SocketControl::kErrOther;
    }
}

SocketControl::Error makeError(int number, const QString& description) {
    return SocketControl::Error{number, description};
}

bool validPort(int port) {
    return port > 0 && port <= 65535;
}

// The most a connection buffers before the peer has to wait, the largest piece taken from it at a
// time, and how much one turn of the event loop hands out.
constexpr qint64 kSocketReadBuffer = 256 * 1024;
constexpr qsizetype kReadPiece = 64 * 1024;
constexpr qsizetype kBytesPerTurn = 64 * 1024;
constexpr int kPiecesPerTurn = 256;

} // namespace

SocketControl::SocketControl(QObject* parent) : QObject(parent) {}

SocketControl::~SocketControl() {
    // No event may reach a half-destroyed control while the children go.
    if (m_socket)
        m_socket->disconnect(this);
    if (m_server)
        m_server->disconnect(this);
}

void SocketControl::setRemoteHost(const QString& host) {
    m_remoteHost = host;
    m_useDotAddr = false;
}

void SocketControl::setRemoteDotAddr(const QString& address) {
    m_remoteDotAddr = address;
    m_useDotAddr = true;
}

int SocketControl::socketHandle() const {
    if (m_socket)
        return int(m_socket->socketDescriptor());
    if (m_server)
        return int(m_server->socketDescriptor());
    return -1;
}

qint64 SocketControl::bytesToWrite() const {
    return m_socket ? m_socket->bytesToWrite() : 0;
}

SocketControl::Error SocketControl::setAction(int action) {
    switch (action) {
    case ActionClose:
        close();
        return {};
    case ActionConnect:
        return connectToRemote();
    case ActionListen:
        return listen();
    default:
        return makeError(kErrOther, QStringLiteral("Unknown socket action %1").arg(action));
    }
}

SocketControl::Error SocketControl::connectToRemote() {
    if (m_state == StateConnected || m_state == StateListening)
        return makeError(kErrIsConnected, QStringLiteral("The socket is already connected"));
    if (!validPort(m_remotePort))
        return makeError(kErrBadAddress, QStringLiteral("Invalid remote port %1").arg(m_remotePort));
    QHostAddress address;
    if (m_useDotAddr) {
        // Only the plain four-part form: the parser would also take "1.2.3" or "010.0.0.1".
        const QString dotted = m_remoteDotAddr.trimmed();
        if (!address.setAddress(dotted) || address.protocol() != QAbstractSocket::IPv4Protocol ||
            address.toString() != dotted)
            return makeError(kErrBadAddress, QStringLiteral("Invalid remote address \"%1\"").arg(m_remoteDotAddr));
    } else if (m_remoteHost.trimmed().isEmpty()) {
        return makeError(kErrBadAddress, QStringLiteral("No remote host set"));
    }

    release(false); // an attempt still under way is abandoned
    auto* socket = new QTcpSocket(this);
    adopt(socket);
    m_state = StateConnecting;
    if (m_useDotAddr)
        socket->connectToHost(address, quint16(m_remotePort));
    else
        socket->connectToHost(m_remoteHost.trimmed(), quint16(m_remotePort));
    return {};
}

void SocketControl::close() {
    release(true);
}

SocketControl::Error SocketControl::listen() {
    if (m_state != StateClosed)
        return makeError(kErrIsConnected, QStringLiteral("The socket is already in use"));
    if (m_localPort < 0 || m_localPort > 65535)
        return makeError(kErrBadAddress, QStringLiteral("Invalid local port %1").arg(m_localPort));
    QHostAddress address(QHostAddress::AnyIPv4);
    if (!m_localDotAddr.trimmed().isEmpty()) {
        if (!address.setAddress(m_localDotAddr.trimmed()))
            return makeError(kErrBadAddress, QStringLiteral("Invalid local address \"%1\"").arg(m_localDotAddr));
    } else if (!m_localName.trimmed().isEmpty()) {
        const QHostInfo info = QHostInfo::fromName(m_localName.trimmed());
        if (info.addresses().isEmpty())
            return makeError(kErrHostNotFound, QStringLiteral("Unknown local name \"%1\"").arg(m_localName));
        address = info.addresses().constFirst();
    }

    auto* server = new QTcpServer(this);
    if (!server->listen(address, quint16(m_localPort))) {
        const Error error = makeError(errorNumber(server->serverError()), server->errorString());
        delete server;
        return error;
    }
    m_server = server;
    connect(server, &QTcpServer::newConnection, this, &SocketControl::onNewConnection);
    m_state = StateListening;
    m_localPort = server->serverPort();
    m_localDotAddr = server->serverAddress().toString();
    return {};
}

SocketControl::Error SocketControl::send(const QString& text) {
    return sendBytes(text::encode(text));
}

SocketControl::Error SocketControl::sendBytes(const QByteArray& bytes) {
    if (m_state != StateConnected || !m_socket)
        return makeError(kErrNotConnected, QStringLiteral("The socket is not connected"));
    if (bytes.isEmpty())
        return {};
    const qint64 waiting = m_socket->bytesToWrite();
    if (waiting > 0 && waiting + bytes.size() > m_sendBufferSize) {
        m_sendRefused = true;
        return makeError(kErrWouldBlock, QStringLiteral("The socket cannot take the data now"));
    }
    if (m_socket->write(bytes) != bytes.size())
        return makeError(errorNumber(m_socket->error()), m_socket->errorString());
    return {};
}

SocketControl::Error SocketControl::setSocketHandle(int handle) {
    QPointer<QTcpSocket> socket = acceptedConnections().take(handle);
    if (!socket || socket->socketDescriptor() != handle)
        return makeError(kErrBadHandle, QStringLiteral("No accepted connection has the handle %1").arg(handle));
    release(true);
    socket->setParent(this);
    adopt(socket);
    m_state = StateConnected;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        m_peerClosed = true; // closed before the take-over: its data, then Close
        m_closeReason = makeError(0, QStringLiteral("Connection closed by the remote host"));
    }
    // Data that came before the take-over is delivered from the event loop, as any other.
    QMetaObject::invokeMethod(this, &SocketControl::deliver, Qt::QueuedConnection);
    return {};
}

void SocketControl::adopt(QTcpSocket* socket) {
    m_socket = socket;
    socket->setReadBufferSize(kSocketReadBuffer);
    clearInbox();
    m_peerClosed = false;
    m_closeReason = {};
    m_sendRefused = false;
    m_bytesWritten = 0;
    connect(socket, &QTcpSocket::connected, this, &SocketControl::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, &SocketControl::deliver);
    connect(socket, &QTcpSocket::bytesWritten, this, &SocketControl::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, &SocketControl::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &SocketControl::onError);
}

// Lets go of the connection or the listener. A graceful release of a connection writes out what is
// queued before the socket closes (bounded by the linger time when linger is on); otherwise the
// socket is dropped at once.
void SocketControl::release(bool graceful) {
    clearInbox();
    m_peerClosed = false;
    m_sendRefused = false;
    if (m_server) {
        // Accepted connections nobody took over go with their listener.
        m_server->disconnect(this);
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (QTcpSocket* socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        if (graceful && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
            if (m_linger)
                QTimer::singleShot(std::max(m_lingerSeconds, 0) * 1000, socket, &QTcpSocket::abort);
            socket->disconnectFromHost();
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_state = StateClosed;
}

void SocketControl::onConnected() {
    m_state = StateConnected;
    const QPointer<SocketControl> self(this);
    emit Connect();
    if (self && m_state == StateConnected)
        emit SendReady();
}

void SocketControl::onError() {
    if (!m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // The peer's close (orderly or reset) is reported by Close alone.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    const int number = errorNumber(error);
    const QString description = m_socket->errorString();
    if (m_state == StateConnecting) {
        release(false); // the attempt has failed: the control is closed again
    } else {
        m_closeReason = makeError(number, description);
    }
    emit Exception(number, description);
}

void SocketControl::onDisconnected() {
    if (!m_socket)
        return;
    m_peerClosed = true;
    if (!m_closeReason)
        m_closeReason = makeError(0, QStringLiteral("Connection closed by the remote host"));
    deliver();
}

void SocketControl::onBytesWritten(qint64 bytes) {
    m_bytesWritten += bytes;
    if (m_sendRefused && m_socket && m_socket->bytesToWrite() == 0) {
        m_sendRefused = false;
        emit SendReady();
    }
}

void SocketControl::onNewConnection() {
    const QPointer<SocketControl> self(this);
    while (self && m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        const int handle = int(socket->socketDescriptor());
        acceptedConnections().insert(handle, socket);
        emit Accept(handle);
    }
}

void SocketControl::clearInbox() {
    m_inbox.clear();
    m_inboxStart = 0;
    m_scanFrom = 0;
}

QByteArray SocketControl::takeInbox(qsizetype length) {
    QByteArray piece = m_inbox.mid(m_inboxStart, length);
    m_inboxStart += length;
    if (m_inboxStart >= m_inbox.size())
        clearInbox();
    else if (m_scanFrom < m_inboxStart)
        m_scanFrom = m_inboxStart;
    return piece;
}

// Moves one piece from the connection into the inbox; false when the connection has nothing.
bool SocketControl::fillInbox() {
    if (!m_socket || !m_socket->isReadable() || m_socket->bytesAvailable() <= 0)
        return false;
    if (m_inboxStart > 0) {
        m_inbox.remove(0, m_inboxStart);
        m_scanFrom -= m_inboxStart;
        m_inboxStart = 0;
    }
    // In line mode the inbox holds what is left of one line, never more than the longest line.
    const qsizetype room = m_lineMode ? std::max<qsizetype>(m_maxLineLength - m_inbox.size(), 1) : kReadPiece;
    const QByteArray piece = m_socket->read(std::min({room, kReadPiece, qsizetype(m_socket->bytesAvailable())}));
    if (piece.isEmpty())
        return false;
    m_inbox += piece;
    return true;
}

// The next piece of received data to hand out, or nothing for now. In line mode a piece is one line, or
// the longest line's worth of one; the rest without an end-of-line character waits, unless the peer has
// closed. Each byte is looked at once.
QByteArray SocketControl::nextPiece() {
    for (;;) {
        const qsizetype pending = m_inbox.size() - m_inboxStart;
        if (m_lineMode) {
            const qsizetype eol = m_inbox.indexOf(char(m_eolChar), m_scanFrom);
            if (eol >= 0)
                return takeInbox(eol + 1 - m_inboxStart);
            m_scanFrom = m_inbox.size();
            if (pending >= m_maxLineLength) {
                // The longest line's worth of whole characters: the rest of a cut one begins the next piece.
                const qsizetype whole =
                    text::completePrefix(QByteArrayView(m_inbox).sliced(m_inboxStart, m_maxLineLength));
                return takeInbox(whole > 0 ? whole : m_maxLineLength);
            }
        } else if (pending > 0) {
            return takeInbox(pending);
        }
        if (!fillInbox())
            return m_peerClosed ? takeInbox(pending) : QByteArray();
    }
}

void SocketControl::deliverLater() {
    if (m_deliverQueued)
        return;
    m_deliverQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_deliverQueued = false;
            deliver();
        },
        Qt::QueuedConnection);
}

// Hands out the received data as Receive events and, once the peer has closed and all data is out,
// raises Close. A handler may let events run, close or delete the control: a nested call returns at
// once and the outer loop picks up whatever arrived meanwhile, so the order of the data is kept. After a
// turn's worth the rest waits for a later turn.
void SocketControl::deliver() {
    if (m_delivering)
        return;
    m_delivering = true;
    const QPointer<SocketControl> self(this);
    qsizetype bytes = 0;
    int pieces = 0;
    for (QByteArray piece = nextPiece(); !piece.isEmpty(); piece = nextPiece()) {
        emit Receive(text::decode(piece));
        if (!self)
            return;
        bytes += piece.size();
        if (bytes >= kBytesPerTurn || ++pieces >= kPiecesPerTurn) {
            m_delivering = false;
            deliverLater();
            return;
        }
    }
    m_delivering = false;
    if (m_peerClosed && m_socket) {
        const Error reason = m_closeReason;
        release(false);
        emit Close(reason.number, reason.description);
    }
}

} // namespace platform
