#pragma once

#include <QString>

namespace platform {
class SocketControl;
}

// The socket half of the module modDSSock: sending that keeps what a full socket cannot take yet,
// closing, and the socket trace. The text helpers of the same module
// (IsDottedIP, TrimTrailingNewline, the URL parts and coders) are in vl/foundation/modDSSock.h.
//
// Sending never waits and never lets events run: what the socket refuses while it is full is kept, in
// order, and written as the socket becomes ready (its SendReady). A session connects with the socket's
// own connect action and takes its next step in its Connect handler, with a timer of its own; nothing
// here waits. The connected flag is set by the socket's owner from its handlers (Connect sets it, Close
// clears it); the send-ready flag is kept for owners that still set it.
namespace vl {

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

// Closes the socket when it is connected, forgets what was kept for it and clears the connected flag.
void SocketDisconnect(platform::SocketControl& socket);

// With "/D" (any case) among the program's arguments, appends the general date and time, CR LF and
// `text` to "error.log", in turn with WriteErrorLog's entries. Otherwise does nothing.
void WriteDebugLog(const QString& text);

} // namespace vl
