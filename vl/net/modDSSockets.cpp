#include "vl/net/modDSSockets.h"

#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/MousePointer.h"
#include "platform/SocketControl.h"
#include "platform/Text.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <limits>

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

qint64 wholeSecondsNow() {
    return QDateTime::currentSecsSinceEpoch();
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

// Sends `bytes`, waiting while the socket is full.
void sendWaiting(SocketControl& socket, const QByteArray& bytes) {
    const QPointer<SocketControl> guard(&socket);
    g_sendReady = false;
    // The wait listens to this socket's own SendReady: with two connections waiting at once (one send
    // inside the other's wait), a shared flag let one take the other's turn, which then waited forever.
    bool ready = false;
    const QMetaObject::Connection readiness =
        QObject::connect(&socket, &SocketControl::SendReady, [&ready] { ready = true; });
    const SocketControl::Error error = socket.sendBytes(bytes);
    // While the socket is full, wait for its SendReady and send again. The wait also ends when the
    // connection is gone (no SendReady would come) or the socket is deleted by a handler.
    SocketControl::Error retry = error;
    while (retry.number == SocketControl::kErrWouldBlock) {
        platform::waitUntil([&] { return ready || !guard || guard->state() != SocketControl::StateConnected; },
                            std::numeric_limits<int>::max());
        if (!guard)
            return;
        ready = false;
        g_sendReady = false;
        retry = guard->sendBytes(bytes); // went out, or the connection is gone: nothing more to do either way
    }
    QObject::disconnect(readiness);
    if (error && error.number != SocketControl::kErrWouldBlock)
        WriteDebugLog(QStringLiteral("SendData Error: ") + error.description);
}

} // namespace

void SendData(SocketControl& socket, const QString& text) {
    if (DebugTraceOn())
        WriteDebugLog(QStringLiteral("SendData (100): ") + traceText(socket, text).left(100));
    sendWaiting(socket, platform::text::encode(text));
}

void SendBytes(SocketControl& socket, const QByteArray& bytes) {
    if (DebugTraceOn())
        WriteDebugLog(QStringLiteral("SendData (100): ") + platform::text::decode(bytes.left(100)));
    sendWaiting(socket, bytes);
}

int SocketConnect(SocketControl& socket, qint32 port, const QString& host, qint16 timeoutSeconds) {
    if (host.isEmpty())
        return kSocketEmptyHost;
    if (socket.state() == SocketControl::StateConnected) {
        socket.setLinger(true);
        socket.setLingerTime(timeoutSeconds);
        socket.setAction(SocketControl::ActionClose);
    }
    socket.setRemotePort(port);
    if (IsDottedIP(host))
        socket.setRemoteDotAddr(host);
    else
        socket.setRemoteHost(host);

    g_connected = false;
    const QPointer<SocketControl> guard(&socket);
    // Steps of every failure: close what is left of the attempt and restore the pointer.
    const auto giveUp = [&guard](int result) {
        if (guard) {
            guard->setLinger(true);
            guard->setAction(SocketControl::ActionClose);
        }
        platform::setMousePointer(platform::vbDefault);
        return result;
    };
    if (socket.setAction(SocketControl::ActionConnect))
        return giveUp(kSocketConnectError);

    // The clock counts whole seconds, so a time-out of n seconds ends after n - 1 to n seconds.
    const qint64 deadline = wholeSecondsNow() + timeoutSeconds;
    const auto failed = [&guard] { return !guard || guard->state() == SocketControl::StateClosed; };
    for (;;) {
        const qint64 msLeft = deadline * 1000 - QDateTime::currentMSecsSinceEpoch();
        platform::waitUntil([&] { return g_connected || failed() || wholeSecondsNow() >= deadline; },
                            int(std::clamp<qint64>(msLeft, 0, 1000)));
        // A late Connect after the deadline must not turn the time-out into a success: the attempt is
        // abandoned.
        if (wholeSecondsNow() >= deadline)
            return giveUp(kSocketTimedOut);
        if (g_connected)
            return kSocketConnected;
        if (failed()) // refused, host unknown, or the socket went away
            return giveUp(kSocketConnectError);
    }
}

void SocketDisconnect(SocketControl& socket) {
    WriteDebugLog(QStringLiteral("SocketDisconnect"));
    if (socket.state() == SocketControl::StateConnected)
        socket.setAction(SocketControl::ActionClose);
    g_connected = false;
}

} // namespace vl
