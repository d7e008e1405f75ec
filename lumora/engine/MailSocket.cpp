#include "lumora/engine/MailSocket.h"

#include "lumora/engine/MessageSink.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include <cstring>

namespace lumora {

namespace {

// Received bytes taken from the connection in one turn of the event loop; the rest follows in the next
// turn, so timers and the other session run in between however fast a peer sends.
constexpr qint64 kReadBytesPerTurn = 256 * 1024;
// Nor longer than this: the lines read are handled (a whole message filed) within the turn, and the window's
// events wait meanwhile. Checked after each read, so a turn ends within one read's handling of it.
constexpr qint64 kReadMillisecondsPerTurn = 20;
// What the connection holds for sending before it reports would-block.
constexpr qint64 kTransportSendBuffer = 64 * 1024;
// What the connection holds of received bytes not yet read.
constexpr qint64 kTransportReadBuffer = 256 * 1024;
// A closed connection waits this long for its last bytes to go out.
constexpr int kCloseGraceMs = 5000;

QList<QSslCertificate>& extraCaCertificates() {
    static QList<QSslCertificate> certificates;
    return certificates;
}

// The connection of the program: TCP, switched to TLS on request.
class TcpMailTransport : public MailTransport {
public:
    TcpMailTransport() {
        m_socket = new QSslSocket(this);
        m_socket->setReadBufferSize(kTransportReadBuffer);
        connect(m_socket, &QSslSocket::connected, this, &MailTransport::connected);
        connect(m_socket, &QSslSocket::readyRead, this, &MailTransport::readyRead);
        connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
            if (m_blocked && m_socket->bytesToWrite() < kTransportSendBuffer) {
                m_blocked = false;
                emit writeReady();
            }
        });
        connect(m_socket, &QSslSocket::encrypted, this, &MailTransport::encrypted);
        connect(m_socket, &QSslSocket::disconnected, this, [this] {
            if (!m_failed)
                emit peerClosed();
        });
        connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError && m_socket->state() == QAbstractSocket::ConnectedState)
                return; // disconnected() follows
            if (m_failed)
                return;
            m_failed = true;
            if (error == QAbstractSocket::HostNotFoundError) {
                emit hostNotFound();
                return;
            }
            emit failed(m_socket->errorString(), error == QAbstractSocket::ConnectionRefusedError);
        });
    }

    void connectToHost(const QString& host, quint16 port) override {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        if (!extraCaCertificates().isEmpty()) {
            QList<QSslCertificate> cas = config.caCertificates();
            cas += extraCaCertificates();
            config.setCaCertificates(cas);
        }
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket->setSslConfiguration(config);
        m_socket->connectToHost(host, port);
    }

    qint64 write(const char* data, qint64 length) override {
        if (m_failed || m_socket->state() != QAbstractSocket::ConnectedState)
            return -1;
        if (m_socket->bytesToWrite() >= kTransportSendBuffer) {
            m_blocked = true;
            return kWouldBlock;
        }
        return m_socket->write(data, length);
    }

    qint64 read(char* buffer, qint64 size) override {
        const qint64 n = m_socket->read(buffer, size);
        return n < 0 ? 0 : n;
    }

    bool hasPendingData() const override { return m_socket->bytesAvailable() > 0; }

    void startTls(const QString& peerName) override {
        m_socket->setPeerVerifyName(peerName);
        m_socket->startClientEncryption();
    }

    bool isEncrypted() const override { return m_socket->isEncrypted(); }

    void close() override {
        disconnect(m_socket, nullptr, this, nullptr);
        // The socket lives on until its last bytes went out (or the grace time ran out), without us.
        QSslSocket* socket = m_socket;
        socket->setParent(nullptr);
        m_socket = nullptr;
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->deleteLater();
            return;
        }
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [socket] { socket->readAll(); });
        QTimer::singleShot(kCloseGraceMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
    }

    ~TcpMailTransport() override {
        if (m_socket) {
            disconnect(m_socket, nullptr, this, nullptr);
            m_socket->abort();
        }
    }

private:
    QSslSocket* m_socket = nullptr;
    bool m_blocked = false;
    bool m_failed = false;
};

} // namespace

MailSocket::MailSocket(Kind kind, QObject* parent) : QObject(parent), m_kind(kind) {
    m_factory = [] { return std::unique_ptr<MailTransport>(new TcpMailTransport); };
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_transport)
            return;
        const qint64 left =
            m_lastActivity.isValid() ? qint64(m_timeoutSeconds) * 1000 - m_lastActivity.elapsed() : qint64(0);
        if (m_timeoutSeconds > 0 && left > 0) {
            m_timer->start(int(left));
            return;
        }
        emit timedOut();
    });
}

MailSocket::~MailSocket() {
    dropTransport();
}

void MailSocket::setTransportFactory(TransportFactory factory) {
    m_factory = std::move(factory);
}

void MailSocket::setExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    extraCaCertificates() = certificates;
}

QString MailSocket::connectErrorText(Kind kind, bool refused) {
    QString text = kind == Kind::Smtp ? QStringLiteral("Your SMTP server said:\n\n")
                                      : QStringLiteral("Your POP3 server said:\n\n");
    if (refused)
        text += QStringLiteral(
            "       \"Connection Refused\"\n\nThe server may be temporarily down so\nplease try again later");
    else
        text += QStringLiteral("       \"Unable to connect\"\n\nPlease check your settings and try again");
    return text;
}

QString MailSocket::lookupErrorText(Kind kind, const QString& hostName) {
    const QString protocol = kind == Kind::Smtp ? QStringLiteral("SMTP") : QStringLiteral("POP3");
    return QStringLiteral("Tried to look up your %1 server:\n\n       %2\n\nbut it doesn't seem to exist. Please check "
                          "that it is your correct\n%1 server and that your Internet connection is working.")
        .arg(protocol, hostName);
}

QString MailSocket::verdictText(Kind kind, Verdict verdict, const QString& hostName, const QString& detail) {
    const bool smtp = kind == Kind::Smtp;
    const QString protocol = smtp ? QStringLiteral("SMTP") : QStringLiteral("POP3");
    const QString left = smtp ? QStringLiteral("The emails that weren't sent stay in the Out folder.")
                              : QStringLiteral("The emails that weren't received stay on the server.");
    switch (verdict) {
    case Verdict::NotSecure:
        return QStringLiteral("Couldn't make a secure connection with your %1 server:\n\n       %2\n\n%3")
            .arg(protocol, hostName, detail);
    case Verdict::Closed:
        return QStringLiteral("Your %1 server closed the connection:\n\n       %2\n\n%3").arg(protocol, hostName, left);
    case Verdict::ReplyTooLong:
        return QStringLiteral("Your %1 server sent a reply that was too long:\n\n       %2\n\n%3")
            .arg(protocol, hostName, left);
    case Verdict::NoSafeLogIn:
        // `detail`: the server's refusal of the one safe method tried, which often says it takes no log-in at all.
        return QStringLiteral("Your %1 server:\n\n       %2\n\ndoesn't offer a way to log in that keeps your password "
                              "safe, so your emails have not been %3.")
                   .arg(protocol, hostName, smtp ? QStringLiteral("sent") : QStringLiteral("received")) +
               (detail.isEmpty() ? QString() : QStringLiteral("\n\nThe server said:\n\n       ") + detail);
    case Verdict::EmailTooLong:
        return QStringLiteral("Your %1 server sent an email that was too long:\n\n       %2\n\n%3 %4")
            .arg(protocol, hostName, detail, left);
    case Verdict::LineBreakInLogIn:
        return QStringLiteral("The user name or password for your %1 server:\n\n       %2\n\nholds a line break, so it "
                              "can't be sent. Please check your settings and try again.")
            .arg(protocol, hostName);
    }
    return {};
}

void MailSocket::openConnection(const QString& hostName, quint16 port, bool showErrors) {
    dropTransport();
    m_hostName = hostName;
    m_queue.clear();
    m_lineCount = 0;
    m_showErrors = showErrors;
    m_tlsPending = false;
    m_transport = m_factory();
    MailTransport* t = m_transport.get();
    // What the connection reports is handled once its own signal has returned: a session may close the
    // connection or show a box in answer, and neither may happen inside the connection's callback (the TLS
    // layer goes on using its state after the signal, and a box's event loop could delete it under its feet).
    const quint64 connection = m_connection;
    const auto later = [this, connection](auto handler) {
        return [this, connection, handler](auto... args) {
            QMetaObject::invokeMethod(
                this,
                [this, connection, handler, args...] {
                    if (connection == m_connection)
                        (this->*handler)(args...);
                },
                Qt::QueuedConnection);
        };
    };
    connect(t, &MailTransport::connected, this, later(&MailSocket::onConnected));
    connect(t, &MailTransport::readyRead, this, &MailSocket::onReadyRead);
    connect(t, &MailTransport::writeReady, this, &MailSocket::onWriteReady);
    connect(t, &MailTransport::encrypted, this, later(&MailSocket::onEncrypted));
    connect(t, &MailTransport::peerClosed, this, later(&MailSocket::onPeerClosed));
    connect(t, &MailTransport::failed, this, later(&MailSocket::onFailed));
    connect(t, &MailTransport::hostNotFound, this, later(&MailSocket::onHostNotFound));
    if (m_timeoutSeconds > 0)
        m_timer->start(m_timeoutSeconds * 1000);
    t->connectToHost(hostName, port);
}

qint64 MailSocket::send(QByteArrayView bytes) {
    if (!m_transport || bytes.isEmpty())
        return 0;
    if (!m_queue.isEmpty() || m_tlsPending) {
        // Behind what waits, so that the bytes go out in the order they were handed in.
        m_queue.append(Block{bytes.toByteArray(), 0});
        return 0;
    }
    const qint64 taken = writePieces(bytes.data(), bytes.size());
    if (taken < 0)
        return 0; // the connection broke: the rest is dropped, its end is reported
    if (taken < bytes.size())
        m_queue.append(Block{QByteArray(bytes.data() + taken, bytes.size() - taken), 0});
    return taken;
}

qint64 MailSocket::sendLine(QByteArrayView line) {
    QByteArray bytes;
    bytes.reserve(line.size() + 2);
    bytes.append(line.data(), line.size());
    bytes.append("\r\n", 2);
    return send(bytes);
}

qint64 MailSocket::writePieces(const char* data, qint64 length) {
    qint64 taken = 0;
    while (taken < length) {
        const qint64 piece = qMin<qint64>(kSocketPieceBytes, length - taken);
        const qint64 n = m_transport->write(data + taken, piece);
        if (n == MailTransport::kWouldBlock || n == 0)
            break;
        if (n < 0)
            return taken > 0 ? taken : -1;
        taken += n;
        if (m_timeoutSeconds > 0 && m_timer->isActive())
            m_lastActivity.start();
    }
    return taken;
}

void MailSocket::flushQueue() {
    while (m_transport && !m_tlsPending && !m_queue.isEmpty()) {
        Block& block = m_queue.first();
        const qint64 left = block.bytes.size() - block.position;
        const qint64 taken = writePieces(block.bytes.constData() + block.position, left);
        if (taken <= 0)
            return; // waits for the next writeReady
        block.position += taken;
        if (block.position < block.bytes.size())
            return;
        m_queue.removeFirst();
    }
}

qint64 MailSocket::queuedBytes() const {
    qint64 n = 0;
    for (const Block& b : m_queue)
        n += b.bytes.size() - b.position;
    return n;
}

void MailSocket::startTls(const QString& peerName) {
    if (!m_transport)
        return;
    m_tlsPending = true;
    // Whatever the reading under way still holds is dropped with the buffer; it stops at once.
    ++m_generation;
    m_readScheduled = false;
    m_lineCount = 0;
    m_transport->startTls(peerName);
}

bool MailSocket::isEncrypted() const {
    return m_transport && m_transport->isEncrypted();
}

void MailSocket::closeConnection() {
    m_queue.clear();
    m_lineCount = 0;
    dropTransport();
}

void MailSocket::dropTransport() {
    ++m_generation;
    ++m_connection;
    m_closePending = false;
    m_timer->stop();
    m_readScheduled = false;
    m_tlsPending = false;
    if (!m_transport)
        return;
    std::unique_ptr<MailTransport> t = std::move(m_transport);
    disconnect(t.get(), nullptr, this, nullptr);
    t->close();
    // Deleted from the event loop: a signal of it may be on the stack right now.
    t.release()->deleteLater();
}

void MailSocket::setTimeout(int seconds) {
    m_timeoutSeconds = seconds;
    if (seconds <= 0)
        m_timer->stop();
    else if (m_transport)
        m_timer->start(seconds * 1000);
}

void MailSocket::restartTimeout() {
    if (!m_transport || m_timeoutSeconds <= 0)
        return;
    m_lastActivity.start();
    if (!m_timer->isActive())
        m_timer->start(m_timeoutSeconds * 1000);
}

void MailSocket::stopTimeout() {
    m_timer->stop();
}

void MailSocket::onConnected() {
    restartTimeout();
    emit connected();
}

void MailSocket::onFailed(const QString& description, bool refused) {
    const bool tls = m_tlsPending;
    dropTransport();
    if (tls) {
        emit tlsFailed(description);
        return;
    }
    // The box's own event loop may see a new connection opened (the session stopped and started again): the
    // failure is of the old one and ends nothing of the new.
    const quint64 connection = m_connection;
    if (m_showErrors)
        showMessage(QStringLiteral("Lumora Email"), connectErrorText(m_kind, refused), MessageIcon::Warning);
    if (connection == m_connection)
        emit connectFailed(description);
}

void MailSocket::onHostNotFound() {
    dropTransport();
    const quint64 connection = m_connection; // as for a failed connect
    // Sessions of further server pairs go on while the box is open; they show no second one.
    static bool boxOpen = false;
    if (!boxOpen) {
        boxOpen = true;
        showMessage(QStringLiteral("Lumora Email"), lookupErrorText(m_kind, m_hostName), MessageIcon::Warning);
        boxOpen = false;
    }
    if (connection == m_connection)
        emit connectFailed(QStringLiteral("Host not found"));
}

void MailSocket::onEncrypted() {
    m_tlsPending = false;
    restartTimeout();
    const quint64 generation = m_generation;
    emit tlsStarted();
    if (generation == m_generation)
        flushQueue();
}

void MailSocket::onWriteReady() {
    flushQueue();
}

void MailSocket::onPeerClosed() {
    if (m_reading) {
        m_closePending = true; // handled when the reading under way has ended
        return;
    }
    // What arrived before the close is still handed on first, all of it.
    const quint64 generation = m_generation;
    while (m_transport && generation == m_generation && m_transport->hasPendingData())
        readSome();
    if (!m_transport || generation != m_generation)
        return; // the lines read ended or replaced the connection
    dropTransport();
    emit peerClosed();
}

void MailSocket::onReadyRead() {
    // Read from the event loop, never inside the connection's signal (see openConnection()), nor inside a
    // reading under way that a box's event loop interrupted.
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation && m_readScheduled)
            readSome();
    });
}

void MailSocket::readSome() {
    if (m_reading) {
        m_readScheduled = false;
        onReadyRead();
        return;
    }
    m_reading = true;
    const quint64 connection = m_connection;
    const auto done = qScopeGuard([this, connection] {
        m_reading = false;
        if (m_closePending && connection == m_connection) {
            m_closePending = false;
            QMetaObject::invokeMethod(
                this,
                [this, connection] {
                    if (connection == m_connection)
                        onPeerClosed();
                },
                Qt::QueuedConnection);
        }
    });
    m_readScheduled = false;
    const quint64 generation = m_generation;
    qint64 budget = kReadBytesPerTurn;
    QElapsedTimer turn;
    turn.start();
    while (m_transport && generation == m_generation && budget > 0 && turn.elapsed() < kReadMillisecondsPerTurn) {
        // One byte of the buffer stays free, as the zero behind the held bytes did.
        const qint64 room = kLineBufferBytes - 1 - m_lineCount;
        const qint64 n = m_transport->read(m_lineBuffer + m_lineCount, room);
        if (n <= 0)
            break;
        budget -= n;
        qsizetype scanFrom = m_lineCount > 0 ? m_lineCount - 1 : 0;
        m_lineCount += n;
        qsizetype start = 0;
        while (generation == m_generation) {
            const void* cr = nullptr;
            qsizetype pos = scanFrom;
            // The next CR LF from scanFrom.
            while (true) {
                cr = std::memchr(m_lineBuffer + pos, '\r', size_t(m_lineCount - pos));
                if (!cr)
                    break;
                pos = static_cast<const char*>(cr) - m_lineBuffer;
                if (pos + 1 >= m_lineCount) {
                    cr = nullptr; // its LF may come with the next read
                    break;
                }
                if (m_lineBuffer[pos + 1] == '\n')
                    break;
                ++pos;
            }
            if (!cr)
                break;
            const QByteArray line(m_lineBuffer + start, pos - start);
            start = pos + 2;
            scanFrom = start;
            emit lineReceived(line, true);
        }
        if (generation != m_generation)
            return;
        if (start > 0) {
            std::memmove(m_lineBuffer, m_lineBuffer + start, size_t(m_lineCount - start));
            m_lineCount -= start;
        }
        if (m_lineCount == kLineBufferBytes - 1) {
            // A full buffer without CR LF: hand on a piece, keeping the last byte, which may be a CR whose
            // LF has not arrived yet.
            const QByteArray piece(m_lineBuffer, kMaxReplyLineChars);
            std::memmove(m_lineBuffer, m_lineBuffer + kMaxReplyLineChars, size_t(m_lineCount - kMaxReplyLineChars));
            m_lineCount -= kMaxReplyLineChars;
            emit lineReceived(piece, false);
        }
    }
    if (m_transport && generation == m_generation && m_transport->hasPendingData())
        onReadyRead();
}

} // namespace lumora
