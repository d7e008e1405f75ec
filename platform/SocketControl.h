#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace platform {

// One TCP socket as the programs' socket control: set the remote host or dotted address and port, then
// connect (action 2), close (action 1) or listen (action 3). It works asynchronously and reports through
// signals on the UI thread. Text crosses the wire in UTF-8; received bytes that are not UTF-8 read as Windows-1252.
//
// Receiving: with line mode off, each Receive carries what has arrived. With line mode on, each Receive
// carries one line up to and including the end-of-line character (10 by default; a CR before it stays);
// a last line without one is delivered when the peer closes, before Close. A line longer than
// maxLineLength() is handed out in pieces of that length without the end-of-line character, so the
// control never holds more than one such piece of a line; a receiver that needs whole lines treats a
// piece of that length without the character as a line too long. Binary pieces are at most 64 KB.
//
// Data that keeps coming is handed out a bounded amount per turn of the event loop: the rest follows in
// a later turn, so timers and other sockets run in between however fast the peer sends. The connection
// buffers a bounded amount too; beyond it the peer has to wait.
//
// Sending: send() queues the text. While earlier text still waits to be written, a send that would make
// the waiting text exceed sendBufferSize() is refused with kErrWouldBlock, and SendReady follows once
// everything waiting has been written. A send to an empty queue is always taken. SendReady also follows
// Connect: a fresh connection can take data.
//
// Close reports only an end that the program did not ask for (the peer closed, or the connection
// broke): closing the control raises no event. A close lets queued text go out first; with linger on,
// text still unsent after lingerTime() seconds is dropped.
class SocketControl : public QObject {
    Q_OBJECT
public:
    enum Action : int { ActionClose = 1, ActionConnect = 2, ActionListen = 3 };
    enum State : int { StateClosed = 0, StateConnecting = 1, StateConnected = 2, StateListening = 3 };

    // Error numbers. Callers test kErrWouldBlock (send) and kErrIsConnected (connect); the others tell
    // the reasons apart in Exception, Close and the results of the operations.
    static constexpr int kErrOther = 21000;
    static constexpr int kErrHostNotFound = 21001;
    static constexpr int kErrAccess = 21013;
    static constexpr int kErrWouldBlock = 21035;
    static constexpr int kErrBadHandle = 21038;
    static constexpr int kErrAddressInUse = 21048;
    static constexpr int kErrBadAddress = 21049;
    static constexpr int kErrNetwork = 21050;
    static constexpr int kErrResources = 21055;
    static constexpr int kErrIsConnected = 21056;
    static constexpr int kErrNotConnected = 21057;
    static constexpr int kErrTimedOut = 21060;
    static constexpr int kErrRefused = 21061;

    static constexpr int kDefaultSendBufferSize = 8192;
    static constexpr int kDefaultMaxLineLength = 65536;

    struct Error {
        int number = 0;
        QString description;
        explicit operator bool() const { return number != 0; }
    };

    explicit SocketControl(QObject* parent = nullptr);
    ~SocketControl() override;

    QString name() const { return objectName(); }

    // Where connect goes: the host name or the dotted address, whichever was set last, and the port.
    QString remoteHost() const { return m_remoteHost; }
    void setRemoteHost(const QString& host);
    QString remoteDotAddr() const { return m_remoteDotAddr; }
    void setRemoteDotAddr(const QString& address);
    int remotePort() const { return m_remotePort; }
    void setRemotePort(int port) { m_remotePort = port; }

    // Where listen binds: the dotted address, else the local name looked up, else every IPv4 address;
    // port 0 picks a free one. After listening they read back the address and port bound.
    int localPort() const { return m_localPort; }
    void setLocalPort(int port) { m_localPort = port; }
    QString localDotAddr() const { return m_localDotAddr; }
    void setLocalDotAddr(const QString& address) { m_localDotAddr = address; }
    QString localName() const { return m_localName; }
    void setLocalName(const QString& name) { m_localName = name; }

    bool lineMode() const { return m_lineMode; }
    void setLineMode(bool on) { m_lineMode = on; }
    int eolChar() const { return m_eolChar; }
    void setEolChar(int c) { m_eolChar = c; }
    // At least 1.
    int maxLineLength() const { return m_maxLineLength; }
    void setMaxLineLength(int bytes) { m_maxLineLength = bytes < 1 ? 1 : bytes; }

    bool linger() const { return m_linger; }
    void setLinger(bool on) { m_linger = on; }
    int lingerTime() const { return m_lingerSeconds; }
    void setLingerTime(int seconds) { m_lingerSeconds = seconds; }

    int sendBufferSize() const { return m_sendBufferSize; }
    void setSendBufferSize(int bytes) { m_sendBufferSize = bytes; }

    State state() const { return m_state; }

    // What the connection still holds to write, and what it has written to the network since it was
    // made: a sender can tell that everything it queued went out before it closes.
    qint64 bytesToWrite() const;
    qint64 bytesWritten() const { return m_bytesWritten; }

    // The connection's (or the listener's) descriptor; -1 with none.
    int socketHandle() const;
    // Takes over a connection that a listening control reported through Accept. This control's own
    // connection, if any, is closed first.
    Error setSocketHandle(int handle);

    // 1 closes, 2 connects, 3 listens; any other value fails with kErrOther.
    Error setAction(int action);
    // Starts connecting; Connect or Exception follows. Fails at once with kErrIsConnected while connected
    // or listening, and with kErrBadAddress when no usable host, address or port is set. An attempt still
    // under way is abandoned for the new one.
    Error connectToRemote();
    void close();
    Error listen();

    // Queues `text` (UTF-8) for sending. kErrNotConnected without a connection; kErrWouldBlock as
    // described above.
    Error send(const QString& text);
    // Queues `bytes` as they are (a file's contents), under the same rules as send().
    Error sendBytes(const QByteArray& bytes);

signals:
    void Connect();
    void Receive(const QString& data);
    void SendReady();
    void Close(int errorCode, const QString& description);
    void Exception(int errorCode, const QString& description);
    void Accept(int socketId);

private:
    void adopt(QTcpSocket* socket);
    void release(bool graceful);
    void onConnected();
    void onError();
    void onDisconnected();
    void onBytesWritten(qint64 bytes);
    void onNewConnection();
    void deliver();
    void deliverLater();
    QByteArray nextPiece();
    bool fillInbox();
    QByteArray takeInbox(qsizetype length);
    void clearInbox();

    QString m_remoteHost;
    QString m_remoteDotAddr;
    bool m_useDotAddr = false;
    int m_remotePort = 0;
    int m_localPort = 0;
    QString m_localDotAddr;
    QString m_localName;
    bool m_lineMode = false;
    int m_eolChar = 10;
    int m_maxLineLength = kDefaultMaxLineLength;
    bool m_linger = false;
    int m_lingerSeconds = 0;
    int m_sendBufferSize = kDefaultSendBufferSize;

    State m_state = StateClosed;
    QTcpSocket* m_socket = nullptr;
    QTcpServer* m_server = nullptr;
    QByteArray m_inbox; // received; delivered up to m_inboxStart
    qsizetype m_inboxStart = 0;
    qsizetype m_scanFrom = 0; // the inbox holds no end-of-line character before this
    bool m_delivering = false;
    bool m_deliverQueued = false;
    bool m_peerClosed = false;
    Error m_closeReason; // what Close reports once the inbox is empty
    bool m_sendRefused = false;
    qint64 m_bytesWritten = 0;
};

} // namespace platform
