#pragma once

#include "platform/SocketControl.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// The data side of one FTP data command (a listing or a STOR): its passive data connection, the file's send loop
// or the listing's lines, and its verdict. The verdict takes both ends: the data connection's (the file sent
// whole, or cut; the listing's lines all in) and the server's final reply to the command, whichever comes first.
// It is reported once, by `finished`.
namespace vl {

class FTPTransfer : public QObject {
    Q_OBJECT
public:
    // Why the data connection ended before the command's reply could count.
    static constexpr qint16 kDataClosed = -1;
    static constexpr int kBlockSize = 256 * 1024;

    struct Outcome {
        // The server's final reply to the data command, or kDataClosed when none can come (the data connection
        // was never made, the local file could not be read).
        qint16 reply = 0;
        // An upload: why it did not go out whole, as the end of a sentence; empty when it did.
        QString error;
        // The local file could not be read.
        bool aborted = false;
        // An upload: the bytes read from the file, and those the data connection wrote out.
        qint64 length = 0;
        qint64 written = 0;
    };

    explicit FTPTransfer(QObject* parent = nullptr);
    ~FTPTransfer() override;

    // Connects to `address`:`port` for a transfer (binary, or text lines); `connected` follows, or `finished`
    // with kDataClosed when the connection cannot be made.
    void open(const QString& address, int port, bool binary);
    // The server accepted the upload (125/150): the send loop starts on `localPath`.
    void send(const QString& localPath);
    // The server's final reply to the data command (or FTPClient's kControlClosed).
    void replied(qint16 code);
    // Ends the transfer without a verdict: nothing of it is reported any more.
    void abandon();

    bool isActive() const { return m_active; }
    bool isSending() const { return m_sending; }
    int port() const { return m_port; }
    QString address() const { return m_address; }

signals:
    void message(const QString& text);
    void connected();
    // A line of a listing.
    void received(const QString& line);
    // A block went out: the wait for the reply counts from now.
    void progress();
    void finished(const vl::FTPTransfer::Outcome& outcome);

private:
    void onConnect();
    void onReceive(const QString& data);
    void onSendReady();
    void onClose(int code, const QString& description);
    void onException(int code, const QString& description);
    void connectFailed();
    void sendMore();
    void onDrainTick();
    void endSending();
    void closeData();
    void finishIfDue();

    platform::SocketControl m_data;
    QTimer m_connectTimer;
    QTimer m_drainTimer;
    std::unique_ptr<QFile> m_file;
    QString m_address;
    int m_port = 0;
    bool m_binary = true;
    bool m_active = false;
    bool m_sending = false;
    // The data side is over: the data connection closed, or the send loop ended.
    bool m_dataDone = false;
    qint16 m_reply = 0;
    qint64 m_received = 0;
    qint64 m_queuedBytes = 0; // handed to the data connection
    QByteArray m_block;       // read from the file, not yet taken by the data connection
    Outcome m_outcome;
};

} // namespace vl
