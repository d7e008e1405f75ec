#pragma once

#include "platform/SocketControl.h"
#include "vl/net/FTPReply.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QIODevice;

// The data side of one FTP data command (a listing or a STOR): its passive data connection, the file's send loop
// or the listing's lines, and its verdict. The verdict takes both ends: the data connection's (the file sent
// whole, or not; the listing's lines all in) and the server's final reply to the command. It is reported once,
// when both are in, or at once when the data connection cannot be made.
namespace vl {

// A count as the FTP log and boxes write it: "###,###,##0".
QString FTPCount(qint64 value);

class FTPTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlockSize = 256 * 1024;

    struct Outcome {
        // The server's final reply to the data command, or FTPReply::kDataClosed when none can come (the data
        // connection was never made).
        FTPReply reply;
        // The data connection was made.
        bool connected = false;
        // Why the data side did not go whole, as the end of a sentence; empty when it did.
        QString error;
        // The local file could not be read to its end; it was read to its end and handed to the data connection.
        bool readFailed = false;
        bool readToEnd = false;
        // An upload: the bytes read from the file, and those the data connection wrote out.
        qint64 length = 0;
        qint64 written = 0;
    };

    // What the transfer reports to the command it serves.
    struct Hooks {
        std::function<void()> connected;
        std::function<void(const QString&)> line; // a line of a listing
        std::function<void()> progress;           // a block went out: the wait for the reply counts from now
        std::function<void(const Outcome&)> finished;
    };

    explicit FTPTransfer(QObject* parent = nullptr);
    ~FTPTransfer() override;

    // Connects to `address`:`port` for a transfer of lines (a listing) or of bytes; `hooks.connected` follows, or
    // `hooks.finished` with kDataClosed when the connection cannot be made.
    void open(const QString& address, int port, bool lines, Hooks hooks);
    // The server accepted the upload (125/150): the send loop starts on `file`, opened by the caller, who keeps
    // it until the verdict. A second call for the same transfer changes nothing.
    void send(QIODevice* file);
    // The server's final reply to the data command.
    void replied(const FTPReply& reply);
    // Ends the transfer without a verdict: nothing of it is reported any more.
    void abandon();

    bool isActive() const { return m_active; }

signals:
    void message(const QString& text);

private:
    void onConnect();
    void onReceive(const QString& data);
    void onSendReady();
    void onClose(int code, const QString& description);
    void onException(int code, const QString& description);
    void connectFailed(const QString& why);
    void sendMore();
    void onDrainTick();
    void endSending();
    void closeData();
    void finishIfDue();

    platform::SocketControl m_data;
    QTimer m_connectTimer;
    QTimer m_drainTimer;
    Hooks m_hooks;
    QIODevice* m_file = nullptr;
    QString m_address;
    int m_port = 0;
    bool m_lines = false; // a listing's lines, not a file's bytes
    bool m_active = false;
    bool m_sendStarted = false;
    bool m_sending = false;
    bool m_atEnd = false; // the whole file was read
    // The data side is over: the data connection closed, or the send loop ended.
    bool m_dataDone = false;
    bool m_replied = false;
    qint64 m_received = 0;
    qint64 m_queuedBytes = 0; // handed to the data connection
    QByteArray m_block;       // read from the file, not yet taken by the data connection
    Outcome m_outcome;
};

} // namespace vl
