#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSslCertificate;
class QTimer;

// The mail client's socket layer: one connection per mail session (the POP3 session and the SMTP session
// each own one; their queues and line buffers never mix). It connects, sends text in pieces of at most
// 1,460 bytes with a queue for what the connection cannot take at once, cuts what arrives into reply lines,
// switches to TLS on request and ends the connection. Everything runs on the UI thread and reports through
// signals.
namespace lumora {

inline constexpr quint16 kPop3Port = 110;
inline constexpr quint16 kSmtpPort = 25;

// Pieces handed to the connection are at most this long.
inline constexpr qsizetype kSocketPieceBytes = 1460;
// Received bytes wait in a buffer of this size until their CR LF arrives; a line is handed on with at most
// kMaxReplyLineChars characters (the buffer less its CR LF). A longer line is handed on in pieces of that
// length, so a full buffer never stalls the session.
inline constexpr qsizetype kLineBufferBytes = 9600;
inline constexpr qsizetype kMaxReplyLineChars = kLineBufferBytes - 2;

// The connection under the layer: a TCP (and TLS) connection in the program, a scripted fake in tests.
// Signals are raised from the event loop, never from inside a call to the connection.
class MailTransport : public QObject {
    Q_OBJECT
public:
    // write(): nothing can be taken now; writeReady() follows when something can.
    static constexpr qint64 kWouldBlock = -2;

    using QObject::QObject;

    // Starts connecting; connected() or failed() follows.
    virtual void connectToHost(const QString& host, quint16 port) = 0;
    // Takes at most `length` bytes: the count taken (at least 1), kWouldBlock, or -1 when the connection is
    // gone or broken.
    virtual qint64 write(const char* data, qint64 length) = 0;
    // Reads at most `size` bytes of what has arrived; 0 when nothing waits.
    virtual qint64 read(char* buffer, qint64 size) = 0;
    // True while more received bytes wait to be read.
    virtual bool hasPendingData() const = 0;
    // Starts TLS on the open connection, checking the peer's certificate chain and its name against
    // `peerName`; encrypted() or failed() follows.
    virtual void startTls(const QString& peerName) = 0;
    virtual bool isEncrypted() const = 0;
    // Ends the connection: what was written still goes out, what still arrives is discarded. No signal
    // follows.
    virtual void close() = 0;

signals:
    void connected();
    void readyRead();
    void writeReady();
    void encrypted();
    // The peer closed the connection.
    void peerClosed();
    // Connecting, TLS or the connection failed. `refused` tells a refused connect apart.
    void failed(const QString& description, bool refused);
    // The server's name could not be looked up (instead of failed()).
    void hostNotFound();
};

// The layer for one session.
class MailSocket : public QObject {
    Q_OBJECT
public:
    enum class Kind { Pop3, Smtp };
    using TransportFactory = std::function<std::unique_ptr<MailTransport>()>;

    explicit MailSocket(Kind kind, QObject* parent = nullptr);
    ~MailSocket() override;

    Kind kind() const { return m_kind; }

    // Where connections come from: a TCP/TLS connection by default; tests hand in their scripted fake.
    void setTransportFactory(TransportFactory factory);

    // Empties the send queue and the line buffer and starts connecting to host:port. connected() or
    // connectFailed() follows; with `showErrors` a failed connect also shows the box telling why. A name that
    // cannot be looked up shows the look-up box whatever `showErrors` says (one at a time), then
    // connectFailed() follows.
    void openConnection(const QString& hostName, quint16 port, bool showErrors);
    // True from openConnection() until closeConnection() or the end of the connection.
    bool isOpen() const { return m_transport != nullptr; }

    // Gives `bytes` to the connection in pieces of at most kSocketPieceBytes; what it cannot take now waits
    // in the send queue and goes out, in order, when it can. While the queue holds anything, new bytes go
    // behind it. Returns the count given to the connection now. Without a connection nothing is sent (0).
    qint64 send(QByteArrayView bytes);
    // `line` followed by CR LF.
    qint64 sendLine(QByteArrayView line);
    // Sends what the queue holds, as far as the connection takes it (done on writeReady by itself).
    void flushQueue();
    qint64 queuedBytes() const;

    // Switches the open connection to TLS with certificate checks against `peerName`; tlsStarted() or
    // tlsFailed() follows. The line buffer is emptied: nothing received before the switch is trusted.
    void startTls(const QString& peerName);
    bool isEncrypted() const;

    // Ends the connection: the queue is dropped, what was given to the connection still goes out, nothing
    // more is reported. Nothing happens without a connection.
    void closeConnection();

    // The inactivity time-out: timedOut() follows when `seconds` pass without restartTimeout() (or
    // data taken by the connection). 0 or less stops it. It stops with the connection.
    void setTimeout(int seconds);
    void restartTimeout();
    void stopTimeout();

    // Certificate authorities trusted for TLS besides the system's (tests trust their own authority).
    static void setExtraCaCertificates(const QList<QSslCertificate>& certificates);

    // The text of the box for a connect that failed ("Your POP3 server said: ...").
    static QString connectErrorText(Kind kind, bool refused);
    // The text of the box for a server name that could not be looked up ("Tried to look up your ...").
    static QString lookupErrorText(Kind kind, const QString& hostName);

    // The client's own verdicts on a session, worded alike for POP3 and SMTP (what the server sent is never
    // put in its mouth) and shown with the warning icon.
    enum class Verdict {
        NotSecure,        // TLS could not be set up or its certificate was not trusted; the detail says why
        Closed,           // the server closed the connection in the middle of a session
        ReplyTooLong,     // a reply past the bounds the session reads
        NoSafeLogIn,      // no way to log in that keeps the password safe
        EmailTooLong,     // an email past the bounds the session reads; the detail says which
        LineBreakInLogIn, // the user name or password holds a line break, which no command may carry
    };
    static QString verdictText(Kind kind, Verdict verdict, const QString& hostName, const QString& detail = {});

signals:
    void connected();
    void connectFailed(const QString& description);
    // One reply line without its CR LF. `complete` is false for a piece of a line longer than
    // kMaxReplyLineChars; the rest of that line follows in further pieces, the last one complete.
    void lineReceived(const QByteArray& line, bool complete);
    void tlsStarted();
    void tlsFailed(const QString& description);
    // The peer closed the connection (or it broke) while open. The connection is closed already.
    void peerClosed();
    void timedOut();

private:
    void onConnected();
    void onReadyRead();
    void onWriteReady();
    void onEncrypted();
    void onPeerClosed();
    void onFailed(const QString& description, bool refused);
    void onHostNotFound();
    void readSome();
    // Writes from `data`; the count taken, stopping at the first would-block (or error: -1).
    qint64 writePieces(const char* data, qint64 length);
    void dropTransport();

    Kind m_kind;
    TransportFactory m_factory;
    std::unique_ptr<MailTransport> m_transport;
    bool m_showErrors = false;
    QString m_hostName;
    bool m_tlsPending = false;
    bool m_readScheduled = false;
    quint64 m_generation = 0; // changes whenever the connection is dropped or replaced
    quint64 m_connection = 0; // changes whenever the connection is dropped, not when it switches to TLS
    bool m_reading = false;
    bool m_closePending = false;

    // The send queue: blocks not yet taken by the connection, oldest first.
    struct Block {
        QByteArray bytes;
        qsizetype position = 0;
    };
    QList<Block> m_queue;

    char m_lineBuffer[kLineBufferBytes] = {};
    qsizetype m_lineCount = 0;

    QTimer* m_timer = nullptr;
    int m_timeoutSeconds = 0;
    // The last sign of life of the peer: the running timer is moved on only when it fires before the timeout has
    // passed since then (moving it for every line received would cost more than the line).
    QElapsedTimer m_lastActivity;
};

} // namespace lumora
