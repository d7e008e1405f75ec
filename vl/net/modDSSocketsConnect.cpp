#include "vl/net/modDSSockets.h"

#include "platform/EventLoop.h"
#include "platform/MousePointer.h"
#include "platform/SocketControl.h"
#include "vl/foundation/modDSSock.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

// SocketConnect is the socket wrapper's one call that lets events run while it waits; it stands apart
// so that the wrapper's sending and closing never do. A session driven by its socket's signals connects
// with the socket's own connectToRemote and a timer of its own instead.

using platform::SocketControl;

namespace vl {

namespace {

qint64 wholeSecondsNow() {
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

int SocketConnect(SocketControl& socket, qint32 port, const QString& host, qint16 timeoutSeconds) {
    if (host.isEmpty())
        return kSocketEmptyHost;
    if (socket.state() == SocketControl::StateConnected) {
        DropPending(socket);
        socket.setLinger(true);
        socket.setLingerTime(timeoutSeconds);
        socket.setAction(SocketControl::ActionClose);
    }
    socket.setRemotePort(port);
    if (IsDottedIP(host))
        socket.setRemoteDotAddr(host);
    else
        socket.setRemoteHost(host);

    SetSocketConnectedFlag(false);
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
        platform::waitUntil([&] { return SocketConnectedFlag() || failed() || wholeSecondsNow() >= deadline; },
                            int(std::clamp<qint64>(msLeft, 0, 1000)));
        // A late Connect after the deadline must not turn the time-out into a success: the attempt is
        // abandoned.
        if (wholeSecondsNow() >= deadline)
            return giveUp(kSocketTimedOut);
        if (SocketConnectedFlag())
            return kSocketConnected;
        if (failed()) // refused, host unknown, or the socket went away
            return giveUp(kSocketConnectError);
    }
}

} // namespace vl
