#pragma once

#include <QString>

namespace platform {
class SocketControl;
}

// The socket half of the module modDSSock: sending with a wait while the socket is full, connecting with
// a time-out, closing, and the socket trace. The text helpers of the same module (IsDottedIP,
// TrimTrailingNewline, the URL parts and coders) are in vl/foundation/modDSSock.h.
//
// The waits end through two flags that every socket served here shares, so only one connect or one
// blocked send is waited for at a time. The sockets' owners set them from their event handlers:
// Connect sets the connected flag (and Close clears it), SendReady sets the send-ready flag.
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

// Sends `text`. When the socket is full, lets events run until the send-ready flag is set (or the
// connection is gone) and sends once more. Never fails towards the caller; other failures are traced.
void SendData(platform::SocketControl& socket, const QString& text);
// The same for bytes that go out as they are (a file's contents).
void SendBytes(platform::SocketControl& socket, const QByteArray& bytes);

// Connects to host (a dotted address or a name) and port, waiting up to `timeoutSeconds` on a clock of
// whole seconds. 0 connected, 2 timed out, 4 the connection could not be made, 5 empty host. A
// connected socket is closed first. The hourglass is set back to the default pointer on 2 and 4.
int SocketConnect(platform::SocketControl& socket, qint32 port, const QString& host, qint16 timeoutSeconds);

// Closes the socket when it is connected and clears the connected flag.
void SocketDisconnect(platform::SocketControl& socket);

// With "/D" (any case) among the program's arguments, appends the general date and time, CR LF and
// `text` to "error.log", in turn with WriteErrorLog's entries. Otherwise does nothing.
void WriteDebugLog(const QString& text);

} // namespace vl
