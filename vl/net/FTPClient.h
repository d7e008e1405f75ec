#pragma once

#include "platform/SocketControl.h"
#include "vl/net/FTPReply.h"
#include "vl/net/FTPTransfer.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The FTP upload window's protocol client: one control connection, passive data connections, the reply routing,
// the remote-folder navigation and the upload run. It has no widgets of its own: what the window shows (log lines,
// remote entries, the remote path, button states) leaves through signals.
namespace vl {

class FTPUpload;

// One entry of the remote list, as the list shows it, and what its listing line says of it.
struct FTPRemoteEntry {
    QString key;
    QString text;
    QString icon; // "Up", "Folder", "WebFile" or "WinFile"
    QString tag;
    QString type;
    QString size;
    QString date;
    // The entry's own name, its mode ("-rw-r--r--"), owner and group as the listing shows them, and for a link
    // the target it names (empty for others).
    QString name;
    QString mode;
    QString owner;
    QString group;
    QString target;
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
// ("total 12", short lines, other listing forms). A link is listed under its own name, as a folder until the
// client learns what it links to.
std::optional<FTPRemoteEntry> ParseRemoteListLine(const QString& line, const QString& remotePath);
// The port a 227 reply names in "(h1,h2,h3,h4,p1,p2)" and its address "h1.h2.h3.h4"; false when a piece
// is missing.
bool ParsePassiveReply(const QString& line, QString* address, int* port);
// The name a local file gets on the server: the part of the path after its last "/" or "\".
QString RemoteFileName(const QString& localPath);
// `name` in the remote folder `folder`.
QString RemotePathIn(const QString& folder, const QString& name);

// How the client runs. Nothing in it waits: each command is sent, and its reply (or its data connection's end,
// or a time-out) leads to the next one, on the sockets' own signals and the client's timers.
//
//   Closed --FTPLogon--> Connecting (connect, 220) --> LoggingOn (USER, 331, PASS, 230) --> CleaningUp (the parts
//   cut uploads left) --> Ready; a refusal, the control connection's end or the logon's time-out go back to Closed.
//   A clean-up command left unanswered ends the clean-up, not the logon: that connection is closed and the logon
//   starts again on a new one, without the clean-up.
//   Ready: one job at a time (the logon's change to the remote folder and its listing, a change of folder, a
//   listing, one file of an upload run). A job asked for before Ready, or while another runs, waits in the queue;
//   the logon's own job goes first.
//   The session sends lines and routes replies: one command is on the wire at a time, and nothing else goes out
//   while its reply is owed. A command takes the replies RFC 959 lists for its verb (and the file-system refusals
//   servers give any command that names a file); a reply no command waits for, or one its command does not take,
//   is logged and dropped. A data command takes one preliminary reply. A time-out or a 421 ends the session: the
//   running upload stops, its part noted and said, the connection is closed, and the next action has to connect
//   again.
//   Each file of a run is an FTPUpload (FTPUpload.h), which owns its commands, its data transfer and its part.
//   Disconnect and CloseConnections end whatever runs at once: a running upload stops, its part noted and said;
//   the queue is dropped. Disconnect then sends QUIT when no reply is owed, and closes on the 221 (or after the
//   time-out); with a reply owed it closes at once.
class FTPClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = 21;
    static constexpr int kReplyTimeoutSeconds = 40;
    enum class State { Closed, Connecting, LoggingOn, CleaningUp, Ready, Quitting };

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

    // Connects and logs on; the server has nTimeout seconds to accept. logonFinished tells the outcome, after
    // the clean-up of the parts left by cut uploads. Then the remote folder is found, as a job that runs before
    // any other: CWD to gszRemotePath, or PWD when it is empty.
    void FTPLogon(const QString& szHostAddress, const QString& szUserName, const QString& szPassword, qint16 nTimeout,
                  int port = kDefaultPort);
    // Ends the session: a running upload stops (its part noted), then QUIT; the control connection closes on
    // the server's 221.
    void DisconnectSite();
    // Drops both connections at once without QUIT (the window closes); a running upload stops as above.
    void CloseConnections();

    // Sends one command as a job of its own, preceded by TYPE when its transfer type differs from the current one
    // and by PASV for a data command; commandEnded tells its outcome.
    void SendFTPCommand(const QString& command, bool nBinaryMode, const QString& szFileName = {});
    void CloseDataConnection();

    // Remote folders: each waits for the job that runs.
    void ChangeRemotePath(const QString& sPath);
    // An empty folder lists the one the session is in when the listing's turn comes.
    void ListFile(const QString& szParams);
    // The folder the user asked for; the server's 250 makes it gszRemotePath.
    void setPendingRemotePath(const QString& path) { m_pendingRemotePath = path; }
    QString pendingRemotePath() const { return m_pendingRemotePath; }

    // The upload run: sends the files one after another into gszRemotePath, as binary transfers (FTPUpload). A
    // refusal about one file names it and the run goes on with the next; anything else ends the run. Files handed
    // in while a run goes on join its end.
    void StartUpload(const QStringList& paths);
    bool isUploading() const { return m_uploading; }
    // The local file the run sends now; empty when none.
    QString uploadingFile() const;
    // What the last run did not send, a line for each file, naming it and why; empty after a run that sent
    // everything.
    QString uploadError() const { return m_uploadError; }
    // The local paths of the files the last run sent (in place on the server under their names).
    QStringList sentFiles() const { return m_sent; }
    // The last run's part stayed on the server without a note for the next logon: the user must delete it.
    bool partLeftUnnoted() const { return m_partUnnoted; }
    // A name for a file's transfer that no file on the server has yet: "<name>.<random>.part".
    static QString TemporaryUploadName(const QString& remoteName);

    // What the last logon could not delete of the parts cut uploads left on this account's server, naming
    // each part and why; empty when nothing stayed. The window shows it after the logon.
    QString leftoverNotice() const { return m_leftoverNotice; }
    // Stops the tries for the parts the last notice named: their records go, the parts stay on the server.
    void forgetLeftovers();

    State state() const { return m_state; }
    bool isConnected() const { return m_connected; }
    void setConnected(bool on) { m_connected = on; }
    bool isLoggedOn() const { return m_state == State::Ready; }
    bool isLoggingOn() const {
        return m_state == State::Connecting || m_state == State::LoggingOn || m_state == State::CleaningUp;
    }
    // Why the last logon failed, in the server's words where it gave any; empty after one that succeeded.
    QString logonError() const { return m_logonError; }
    // The time a command has for its reply; shortened by tests of late replies.
    void setReplyTimeout(int milliseconds) { m_replyTimer.setInterval(milliseconds); }
    QString lastVerb() const { return m_lastVerb; }
    bool currentTypeBinary() const { return m_currentBinary; }
    QString account() const { return m_session; }

signals:
    // One line for the log, trimmed of one line break and subject to the log's length rule.
    void message(const QString& text);
    // A line the log takes as it is ("Time out !").
    void rawMessage(const QString& text);
    // A new logon: what the remote list showed belongs to the last session.
    void remoteListCleared();
    // ListFile starts: the remote list is emptied and gets the up entry.
    void remoteListStarted(const vl::FTPRemoteEntry& upEntry);
    void remoteEntry(const vl::FTPRemoteEntry& entry);
    // ListFile has its answer.
    void remoteListDone();
    void remotePathShown(const QString& path);
    void connectButtonEnabled(bool on);
    void disconnectButtonEnabled(bool on);
    void sendButtonEnabled(bool on);
    // A file of the run is in place on the server under its own name.
    void fileSent(const QString& localPath);
    // The upload run ended: `completed` when every file was sent.
    void uploadFinished(bool completed);
    // The logon ended: logged on, or not (refused, timed out, the connection lost).
    void logonFinished(bool loggedOn);
    // A command's final reply came (or kDataClosed, kControlClosed, kTimedOut ended it).
    void commandEnded(qint16 result);

private:
    friend class FTPUpload;
    using Then = std::function<void(const FTPReply&)>;
    using DataThen = std::function<void(const FTPTransfer::Outcome&)>;
    // The command whose reply is owed: its verb ("" for the greeting), the final replies it takes, and whether it
    // takes one preliminary reply (a data command, the greeting's 120).
    struct Wire {
        QString verb;
        QList<int> finals;
        bool preliminary = false;
        bool preliminaryTaken = false;
        std::function<void()> onPreliminary;
        Then onFinal;
    };
    // What a data command tells its job besides its verdict.
    struct DataHooks {
        std::function<void()> sent;     // the command went out
        std::function<void()> accepted; // its preliminary reply came
        std::function<void(const QString&)> line;
    };
    enum class Presence { Gone, Present, Unknown };
    enum class Deletion { Gone, Stays };

    static Wire wireFor(const QString& verb);
    // The one way a line goes out: it becomes the command whose reply is owed.
    void sendLine(const QString& line, Wire wire);
    void onControlConnect();
    void onControlReceive(const QString& line);
    void onControlClose(int code, const QString& description);
    void onControlException(int code, const QString& description);
    void routeReply(const QString& line, int code);
    void onReplyTimeout();

    // Commands for the jobs: `line` after TYPE when `binary` differs from the current type; `then` gets its final
    // reply. A data command goes after PASV and its data connection, on `transfer`.
    void command(const QString& line, bool binary, Then then);
    void dataCommand(const QString& line, bool binary, bool lines, FTPTransfer& transfer, DataHooks hooks,
                     DataThen then);
    void typed(bool binary, Then then);

    // Jobs.
    void enqueue(std::function<void()> job, bool first = false);
    void runNextJob();
    void jobDone();
    void dropSteps();

    // The session's end.
    void endSession(const QString& why);
    void controlLost(const QString& why);
    void closeControl();

    // Logon.
    void connectControl();
    void loggedOn();
    void refuseLogon(const FTPReply& reply);
    void finishLogon(bool loggedOn);
    void navigateAfterLogon();
    void deleteLeftovers(std::function<void()> then);
    void deleteNextLeftover(std::function<void()> then);
    void cleanUpUnanswered();
    QString leftoverNoticeText() const;

    // Remote folders.
    void listFolder(const QString& szParams, std::function<void()> then);
    void resolveLinks(std::function<void()> then);
    // Lists `name` in the working folder: `then` gets the verdict and the entries its lines name.
    void listName(const QString& name, std::function<void(const FTPTransfer::Outcome&, QList<FTPRemoteEntry>)> then);
    void knowFolder(std::function<void()> then);
    QString controlPeerAddress() const;

    // The upload run.
    void startNextFile();
    void fileEnded(bool sent, bool goOn, const QString& sentence);
    QString takeRest();
    void endRun(const QString& why);
    void endUploadRun(bool completed);
    // Parts: deleting one, finding it gone, noting it for the next logon.
    void deletePart(const QString& path, std::function<void(Deletion, QString)> then);
    void probePart(const QString& path, std::function<void(Presence)> then);
    QString noteTemporary(const QString& folder, const QString& temporary, const QString& refusal);

    platform::SocketControl m_control;
    // The data side of listings and of commands sent by SendFTPCommand; an upload has its own.
    FTPTransfer m_listing;
    FTPTransfer* m_data = nullptr; // the transfer of the data command in flight
    QTimer m_jobTimer;
    QTimer m_replyTimer;
    QTimer m_logonTimer;

    State m_state = State::Closed;
    // The control connection is there (from its Connect to its end, or to QUIT).
    bool m_connected = false;
    std::optional<Wire> m_wire;
    QString m_logonError;
    QString m_host;
    int m_port = kDefaultPort;
    int m_logonSeconds = 15;
    QString m_userName;
    QString m_password;
    // The logon deletes the noted parts first (not on its second try after a clean-up left unanswered).
    bool m_cleanUp = true;
    QString m_pendingRemotePath;
    QString m_lastVerb;
    bool m_currentBinary = false;

    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;

    // The server's current folder as the client knows it for certain (from a 257, or a 250 to a CWD that
    // named a full path); empty when unknown. Uploads go there under relative names.
    QString m_workingFolder;
    // The owner, group and mode a file the account stored shows in a listing; empty until one is seen.
    QString m_ownOwner;
    QString m_ownGroup;
    QString m_ownMode;
    QString m_leftoverNotice;
    bool m_partUnnoted = false;
    // The parts the logon's clean-up still has to try (path, record key), the one it tries now, and the records
    // of those it kept.
    QList<std::pair<QString, QString>> m_leftoversToDelete;
    std::optional<std::pair<QString, QString>> m_cleaning;
    QStringList m_keptLeftovers;
    QStringList m_keptLines;
    // The links of the listing that runs, held until what they link to is known; the kinds of its other entries.
    QList<FTPRemoteEntry> m_links;
    QMap<QString, FTPRemoteEntry> m_listed;

    // The account of the session ("user@host:port") under which the parts its cut uploads leave are noted.
    QString m_session;

    QStringList m_run;
    qsizetype m_runNext = 0;
    bool m_uploading = false;
    std::unique_ptr<FTPUpload> m_upload;
    QStringList m_sent;
    QStringList m_notSent; // a sentence for each file of the run that was not sent
    QString m_uploadError;
};

} // namespace vl
