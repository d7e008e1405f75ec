#pragma once

#include "platform/SocketControl.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <memory>
#include <optional>

// The FTP upload window's protocol client: one control connection, passive data connections, the
// reply machine, the remote-folder navigation and the upload run. It has no widgets of its own: what
// the window shows (log lines, remote entries, the remote path, button states) leaves through signals.
namespace vl {

// One entry of the remote list, as the list shows it.
struct FTPRemoteEntry {
    QString key;
    QString text;
    QString icon; // "Up", "Folder", "WebFile" or "WinFile"
    QString tag;
    QString type;
    QString size;
    QString date;
};

// The reply code of a reply line: the leading digits of the text before its first blank (0 without).
int FTPReplyCode(const QString& line);
// The parent folder of a remote path with its trailing "/": "/www/docs/" gives "/www/", "/www" and ""
// give "/".
QString GetUpDir(const QString& fullPath);
// The folder a 257 reply names: from the fifth character, up to the next blank, without one pair of
// enclosing double quotes.
QString GetRemotePath(const QString& replyLine);
// The entry of one line of a Unix long listing made in `remotePath`; none for lines that name nothing
// ("total 12", short lines, other listing forms, lines of more than eleven fields).
std::optional<FTPRemoteEntry> ParseRemoteListLine(const QString& line, const QString& remotePath);
// The port a 227 reply names in "(h1,h2,h3,h4,p1,p2)" and its address "h1.h2.h3.h4"; false when a piece
// is missing.
bool ParsePassiveReply(const QString& line, QString* address, int* port);
// The name a local file gets on the server: the part of the path after its last "/" or "\".
QString RemoteFileName(const QString& localPath);

class FTPClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = 21;
    static constexpr int kBlockSize = 32000;
    static constexpr int kReplyTimeoutSeconds = 40;
    static constexpr qint16 kReplyTimedOut = 999;
    static constexpr qint16 kDataClosed = -1;
    // The control connection ended (the server went away) before the reply came.
    static constexpr qint16 kControlClosed = -2;

    explicit FTPClient(QObject* parent = nullptr);
    ~FTPClient() override;

    // What the account dialog hands over.
    QString m_sLogin;
    QString m_sFTPHost;
    QString m_sFTPUserName;
    QString m_sFTPPassword;
    int m_nFTPPort = kDefaultPort;
    // The current remote folder.
    QString gszRemotePath;

    // Connects, logs on and waits up to nTimeout seconds for the server's 230. Then finds the remote
    // folder: CWD to gszRemotePath two seconds later, or PWD when it is empty.
    bool FTPLogon(const QString& szHostAddress, const QString& szUserName, const QString& szPassword, qint16 nTimeout,
                  int port = kDefaultPort);
    // QUIT when connected, then closes the control connection.
    void DisconnectSite();
    // Drops both connections without QUIT (the window closes).
    void CloseConnections();

    // Sends one command, preceded by TYPE when its transfer type differs from the current one and by
    // PASV for a data command. The outcome arrives as replies.
    void SendFTPCommand(const QString& command, bool nBinaryMode, const QString& szFileName = {});
    // Waits for the reply that ends a command; the code, -1 when the data connection closed first, -2 when
    // the control connection did, or 999 after 40 seconds ("Time out !").
    qint16 WaitForFileResponse();
    void CloseDataConnection();

    // Remote folders.
    void ChangeRemotePath(const QString& sPath);
    void ListFile(const QString& szParams);
    // The folder the user asked for; the server's 250 makes it gszRemotePath.
    void setPendingRemotePath(const QString& path) { m_pendingRemotePath = path; }
    QString pendingRemotePath() const { return m_pendingRemotePath; }

    // The upload run: sends the files one after another into gszRemotePath, as binary transfers. Each
    // goes up under a temporary name and is renamed over the server's copy only once the server has
    // confirmed the whole transfer, so that a cut never leaves a partial file in place of a whole one.
    void StartUpload(const QStringList& paths);
    bool isUploading() const { return m_uploading; }
    // Why the last run stopped, naming the file; empty after a run that sent everything.
    QString uploadError() const { return m_uploadError; }
    // The name a file is stored under until its transfer is confirmed.
    static QString TemporaryUploadName(const QString& remoteName);

    // What the last logon could not delete of the parts cut uploads left on this account's server, naming
    // each part and why; empty when nothing stayed. The window shows it after the logon.
    QString leftoverNotice() const { return m_leftoverNotice; }

    bool isConnected() const { return m_connected; }
    void setConnected(bool on) { m_connected = on; }
    bool isLoggedOn() const { return m_loggedOn; }
    QString lastVerb() const { return m_lastVerb; }
    bool currentTypeBinary() const { return m_currentBinary; }

signals:
    // One line for the log, trimmed of one line break and subject to the log's length rule.
    void message(const QString& text);
    // A line the log takes as it is ("Time out !").
    void rawMessage(const QString& text);
    // ListFile starts: the remote list is emptied and gets the up entry.
    void remoteListStarted(const vl::FTPRemoteEntry& upEntry);
    void remoteEntry(const vl::FTPRemoteEntry& entry);
    // ListFile has its answer.
    void remoteListDone();
    void remotePathShown(const QString& path);
    void connectButtonEnabled(bool on);
    void disconnectButtonEnabled(bool on);
    void sendButtonEnabled(bool on);
    // The upload run ended: `completed` when every file was sent.
    void uploadFinished(bool completed);

private:
    void onControlConnect();
    void onControlReceive(const QString& line);
    void onControlSendReady();
    void onControlClose(int code, const QString& description);
    void onControlException(int code, const QString& description);
    void onDataConnect();
    void onDataReceive(const QString& data);
    void onDataSendReady();
    void onDataClose(int code, const QString& description);
    void onDataException(int code, const QString& description);
    void handleReply(const QString& line, int code);
    void openPassiveConnection(const QString& line);
    void sendFile();
    void SendFile(int index);
    void endUploadRun(bool completed, const QString& error = {});
    QString transferFailure(qint16 result) const;
    QString serverCopyFailure(const QString& temporary, qint16* sizeResult);
    QString dropTemporary(const QString& folder, const QString& temporary, qint16 result);
    bool deletePart(const QString& path, QString* refusal);
    QString workingFolder();
    QString putInPlace(const QString& temporary, const QString& remote);
    void controlLost();
    void deleteLeftovers();
    void closeLocalFile();
    void sendLine(const QString& command);
    QString controlPeerAddress() const;
    void onNavigationTick();
    void onUploadTick();

    platform::SocketControl m_control;
    platform::SocketControl m_data;
    QTimer m_uploadTimer;     // Timer1
    QTimer m_navigationTimer; // Timer2

    bool m_connected = false;
    bool m_loggedOn = false;
    QString m_userName;
    QString m_password;
    QString m_pendingRemotePath;
    QString m_lastVerb;
    QString m_pendingCommand;
    QString m_localFile;
    bool m_transferBinary = false;
    bool m_currentBinary = false;
    std::unique_ptr<QFile> m_file;
    qint16 m_reply = 0;
    QString m_replyLine; // the last line of the last complete reply
    QString m_transferError;
    bool m_sending = false;
    qint64 m_dataCount = 0;
    bool m_transferAborted = false;
    // What the last upload read from its file, and what of it the data connection wrote out.
    qint64 m_sentLength = 0;
    qint64 m_sentCount = 0;

    // The server's current folder as the client knows it for certain (from a 257, or a 250 to a CWD that
    // named a full path); empty when unknown. Uploads go there under relative names.
    QString m_workingFolder;
    // The next 257 answers a PWD that only asks where the server is: it leads to no navigation.
    bool m_folderQuery = false;
    QString m_leftoverNotice;

    // The account of the session ("user@host:port") under which the parts its cut uploads leave are noted.
    QString m_session;

    QStringList m_run;
    int m_runIndex = 0;
    bool m_uploading = false;
    QString m_uploadError;
};

} // namespace vl
