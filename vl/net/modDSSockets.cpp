#include "vl/net/modDSSockets.h"

#include "platform/DateTime.h"
#include "platform/SocketControl.h"
#include "platform/Text.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <deque>

using platform::SocketControl;

namespace vl {

namespace {

bool g_connected = false;
bool g_sendReady = false;

// Set on a socket after it sent "AUTH": the texts that follow answer the server's challenges.
constexpr const char* kAuthAnswersProperty = "vlAuthAnswers";

// Commands that end the answers to an AUTH exchange. An answer is Base64 and never holds a blank, so a
// verb followed by a blank cannot be one; a bare verb could only be one for credentials that encode
// to exactly those four letters, none of which is text.
bool isCommand(const QString& line) {
    static const QStringList verbs = {"HELO", "EHLO", "MAIL", "RCPT", "DATA", "RSET", "NOOP", "QUIT", "VRFY",
                                      "EXPN", "HELP", "USER", "ACCT", "CWD",  "CDUP", "PWD",  "LIST", "NLST",
                                      "RETR", "STOR", "STOU", "APPE", "TYPE", "PASV", "PORT", "MKD",  "RMD",
                                      "DELE", "RNFR", "RNTO", "SYST", "STAT", "ABOR", "SIZE", "MDTM", "FEAT"};
    const qsizetype end = line.indexOf(u' ');
    return verbs.contains(end < 0 ? line : line.left(end), Qt::CaseInsensitive);
}

// The line end that `text` finishes with ("" when none), kept so that a masked line reads as it was sent.
QString lineEnd(const QString& text) {
    if (text.endsWith(QLatin1String("\r\n")))
        return QStringLiteral("\r\n");
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        return text.right(1);
    return {};
}

// `text` as the trace may show it: the argument of PASS, the initial answer of AUTH and the answers to
// its challenges become "****".
QString traceText(SocketControl& socket, const QString& text) {
    const QString end = lineEnd(text);
    const QString line = text.left(text.size() - end.size());
    const QString upper = line.left(5).toUpper();
    if (upper.startsWith(QLatin1String("PASS ")))
        return line.left(5) + QStringLiteral("****") + end;
    if (upper.startsWith(QLatin1String("AUTH ")) || upper == QLatin1String("AUTH")) {
        socket.setProperty(kAuthAnswersProperty, true);
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        return words.size() > 2 ? words[0] + u' ' + words[1] + QStringLiteral(" ****") + end : text;
    }
    if (socket.property(kAuthAnswersProperty).toBool()) {
        if (!isCommand(line))
            return QStringLiteral("****") + end;
        socket.setProperty(kAuthAnswersProperty, false);
    }
    return text;
}

bool DebugTraceOn() {
    if (!QCoreApplication::instance())
        return false;
    // The program's own path is no part of its command line (and often holds "/d").
    return QCoreApplication::arguments().mid(1).join(u' ').contains(QLatin1String("/D"), Qt::CaseInsensitive);
}

} // namespace

bool SocketConnectedFlag() {
    return g_connected;
}

void SetSocketConnectedFlag(bool on) {
    g_connected = on;
}

bool SendReadyFlag() {
    return g_sendReady;
}

void SetSendReadyFlag(bool on) {
    g_sendReady = on;
}

void WriteDebugLog(const QString& text) {
    if (!DebugTraceOn())
        return;
    WriteErrorLog(platform::formatGeneralDate(QDateTime::currentDateTime()) + QStringLiteral("\r\n") + text);
}

namespace {

// What a full socket could not take yet, in the order sent; written as the socket becomes ready. It
// belongs to one connection: a fresh connection, or the end of one, starts it empty, so nothing meant
// for one connection goes out on the next.
class Outbox : public QObject {
public:
    explicit Outbox(SocketControl& socket) : QObject(&socket), m_socket(socket) {
        connect(&socket, &SocketControl::SendReady, this, &Outbox::flush);
        connect(&socket, &SocketControl::Connect, this, &Outbox::clear);
        connect(&socket, &SocketControl::Close, this, &Outbox::clear);
        connect(&socket, &SocketControl::Exception, this, [this] {
            if (m_socket.state() != SocketControl::StateConnected)
                clear();
        });
    }

    static Outbox* of(const SocketControl& socket) {
        for (QObject* child : socket.children())
            if (auto* outbox = dynamic_cast<Outbox*>(child))
                return outbox;
        return nullptr;
    }

    qint64 size() const { return m_size; }

    void add(const QByteArray& bytes) {
        m_pending.push_back(bytes);
        m_size += bytes.size();
        if (m_pending.size() == 1)
            flush();
    }

    void clear() {
        m_pending.clear();
        m_size = 0;
    }

private:
    // Writes what waits until the socket refuses; its next SendReady goes on from there.
    void flush() {
        // A handler run by the socket from inside a send may send or clear too.
        if (m_flushing)
            return;
        m_flushing = true;
        flushPending();
        m_flushing = false;
    }

    void flushPending() {
        while (!m_pending.empty()) {
            if (m_socket.state() != SocketControl::StateConnected) {
                clear();
                return;
            }
            const SocketControl::Error error = m_socket.sendBytes(m_pending.front());
            if (error.number == SocketControl::kErrWouldBlock)
                return;
            if (error) {
                WriteDebugLog(QStringLiteral("SendData Error: ") + error.description);
                clear();
                return;
            }
            if (m_pending.empty())
                return;
            m_size -= m_pending.front().size();
            m_pending.pop_front();
        }
    }

    SocketControl& m_socket;
    std::deque<QByteArray> m_pending;
    qint64 m_size = 0;
    bool m_flushing = false;
};

// Sends `bytes`, or keeps them for the socket's next SendReady while it is full. Never waits.
void sendQueued(SocketControl& socket, const QByteArray& bytes) {
    if (socket.state() != SocketControl::StateConnected) {
        const SocketControl::Error error = socket.sendBytes(bytes);
        if (error)
            WriteDebugLog(QStringLiteral("SendData Error: ") + error.description);
        return;
    }
    Outbox* outbox = Outbox::of(socket);
    if (!outbox)
        outbox = new Outbox(socket);
    outbox->add(bytes);
}

} // namespace

void SendData(SocketControl& socket, const QString& text) {
    if (DebugTraceOn())
        WriteDebugLog(QStringLiteral("SendData (100): ") + traceText(socket, text).left(100));
    sendQueued(socket, platform::text::encode(text));
}

void SendBytes(SocketControl& socket, const QByteArray& bytes) {
    if (DebugTraceOn())
        WriteDebugLog(QStringLiteral("SendData (100): ") + platform::text::decode(bytes.left(100)));
    sendQueued(socket, bytes);
}

qint64 PendingBytes(const SocketControl& socket) {
    const Outbox* outbox = Outbox::of(socket);
    return outbox ? outbox->size() : 0;
}

void DropPending(SocketControl& socket) {
    if (Outbox* outbox = Outbox::of(socket))
        outbox->clear();
}

void SocketDisconnect(SocketControl& socket) {
    WriteDebugLog(QStringLiteral("SocketDisconnect"));
    DropPending(socket);
    if (socket.state() == SocketControl::StateConnected)
        socket.setAction(SocketControl::ActionClose);
    g_connected = false;
}

} // namespace vl
