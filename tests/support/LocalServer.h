#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace orvel::test {

// A port on 127.0.0.1 that refuses every connection while this lives: bound, never listening, and bound without
// address reuse, so that no server of a test running beside can take it.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// A real server program (from a Debian package) run on a loopback port for the length of a test.
// "{port}" in the arguments is replaced by the chosen port. The server is stopped by the destructor.
class LocalServer {
public:
    LocalServer() = default;
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    ~LocalServer();

    // A port that was free a moment ago on 127.0.0.1 (another test may take it meanwhile: for a port nobody
    // listens on, hold a ClosedPort).
    static quint16 freePort();

    // Starts `program` and waits until it accepts connections on 127.0.0.1:port. Port 0 picks a free
    // one, and another when a server of another test took that one first.
    bool start(const QString& program, const QStringList& args, quint16 port = 0, int timeoutMs = 60000,
               const QString& workingDirectory = {});
    void stop();

    quint16 port() const { return m_port; }
    bool isRunning() const;
    // Why start() failed, with what the server printed.
    QString errorString() const { return m_error; }
    QByteArray output();

private:
    // One try; `ended` tells that the program ended before it listened (the port may have been taken).
    bool startOnce(const QString& executable, const QStringList& args, int timeoutMs, const QString& workingDirectory,
                   bool& ended);

    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
    QByteArray m_output;
};

// Waits until something accepts TCP connections on 127.0.0.1:port.
bool waitForPort(quint16 port, int timeoutMs);
// Whether something listens on the TCP port.
bool portInUse(quint16 port);
// Whether the socket listening on `port` belongs to process `pid` (true when the kernel's tables cannot tell).
bool listenerBelongsTo(quint16 port, qint64 pid);

} // namespace orvel::test
