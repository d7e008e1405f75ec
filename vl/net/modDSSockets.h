#pragma once

#include <QString>

namespace platform {
class SocketControl;
}

// The socket half of the module modDSSock: sending that keeps what a full socket cannot take yet,
// connecting with a time-out, closing, and the socket trace. The text helpers of the same module
// (IsDottedIP, TrimTrailingNewline, the URL parts and coders) are in vl/foundation/modDSSock.h.
//
// Sending never waits and never lets events run: what the socket refuses while it is full is kept, in
// order, and written as the socket becomes ready (its SendReady). SocketConnect alone waits; its wait
// ends through the connected flag, which the socket's owner sets from its handlers: Connect sets it,
// Close clears it. The send-ready flag is kept for owners that still set it; no wait reads it.
namespace vl {

// SocketConnect's results.
inline constexpr int kSocketConnected = 0;
inline constexpr int kSocketTimedOut = 2;
inline constexpr int kSocketConnectError = 4;
inline constexpr int kSocketEmptyHost = 5;

bool SocketConnectedFlag();
void SetSocketConnectedFlag(bool on);
bool SendReadyFlag();
void SetSendReadyFlag(bool on);

// Sends `text` and returns at once. What the socket cannot take now waits, after anything sent before it,
// until the socket is ready; it is dropped when the connection ends or the socket connects afresh.
// Never fails towards the caller; other failures are traced.
void SendData(platform::SocketControl& socket, const QString& text);
// The same for bytes that go out as they are (a file's contents).
void SendBytes(platform::SocketControl& socket, const QByteArray& bytes);
// The bytes that SendData and SendBytes keep for `socket` until it is ready: not yet in the socket's own
// bytesToWrite().
qint64 PendingBytes(const platform::SocketControl& socket);
// Forgets what is kept for `socket` (the connection is being given up).
void DropPending(platform::SocketControl& socket);

// Connects to host (a dotted address or a name) and port, waiting up to `timeoutSeconds` on a clock of
// whole seconds. 0 connected, 2 timed out, 4 the connection could not be made, 5 empty host. A
// connected socket is closed first. The hourglass is set back to the default pointer on 2 and 4.
// It lets events run while it waits: a session driven by its socket's signals connects with the
// socket's own connectToRemote and a timer instead.
int SocketConnect(platform::SocketControl& socket, qint32 port, const QString& host, qint16 timeoutSeconds);

// Closes the socket when it is connected, forgets what was kept for it and clears the connected flag.
void SocketDisconnect(platform::SocketControl& socket);

// With "/D" (any case) among the program's arguments, appends the general date and time, CR LF and
// `text` to "error.log", in turn with WriteErrorLog's entries. Otherwise does nothing.
void WriteDebugLog(const QString& text);

} // namespace vl
