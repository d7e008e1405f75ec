#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace platform {

// One running copy per name (a program's main window title, such as "Orvel Submission"), found through
// a local socket named after it. The first copy listens; a later copy learns that it is not the first
// and can hand the running one a message: "activate" to bring its window forward, or any text.
//
// The socket lives in $XDG_RUNTIME_DIR (else the temporary folder); its name joins a readable form of
// the name, the user id and a hash of the name and the root folder, so separate roots (and tests) never
// meet. Only the same user can connect.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kActivate = "activate";
    static constexpr int kDefaultTimeoutMs = 3000;

    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    QString name() const { return m_name; }

    // True when no other copy runs under this name: this one then listens for messages. Two copies
    // starting at once agree on one first copy. A socket left behind by a copy that died is cleared.
    // Should listening fail all the same, the result is still true (the program runs alone, only
    // unreachable) and errorString() says why.
    bool acquire();
    bool isListening() const;
    QString errorString() const { return m_error; }

    // Hands `message` to the copy that runs under this name; true once that copy has received it.
    bool sendToRunning(const QString& message, int timeoutMs = kDefaultTimeoutMs);
    static bool send(const QString& name, const QString& message, int timeoutMs = kDefaultTimeoutMs,
                     QString* error = nullptr);

    // Full path of the socket for `name` in the current environment.
    static QString socketPath(const QString& name);

signals:
    // A message from a later copy, after it has been acknowledged.
    void messageReceived(const QString& message);

private:
    void acceptConnections();
    void readMessage(QLocalSocket* socket);

    QString m_name;
    QString m_error;
    QLocalServer* m_server = nullptr;
};

} // namespace platform
