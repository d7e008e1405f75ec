#pragma once

#include "platform/SocketControl.h"
#include "vl/net/FTPTransfer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <deque>
#include <functional>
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

// How the client runs. Nothing in it waits: each step is sent, and the reply (or the data connection's end, or a
// time-out) leads to the next one, on the sockets' own signals and the client's timers.
//
//   Closed --FTPLogon--> Connecting (connect, 220) --> LoggingOn (USER, 331, PASS, 230) --> CleaningUp (the parts
//   cut uploads left) --> Ready; a refusal, the control connection's end or the logon's time-out go back to Closed.
//   Ready: one job at a time (the logon's change to the remote folder and its listing, a change of folder, a
//   listing, one file of an upload run). A job asked for before Ready, or while another runs, waits in the queue;
//   the logon's own job goes first. A job is a chain of commands: each command's step takes its final reply (or
//   kDataClosed, kControlClosed) and sends the next command or ends the job.
//   One command is on the wire at a time, and it names the replies it takes (its verb's replies). A reply no
//   command waits for, or one its command does not take, is logged and dropped. A command that gets no reply in
//   time ends the session: the running upload stops, its part is noted and said, the connection is closed, and
//   the next action has to connect again.
//   One file: PWD (when the folder is unknown), STOR under a temporary name no other file has (PASV, then the
//   FTPTransfer: the data connection, 150, the send loop, its end and the 226, as one verdict), SIZE, RNFR, RNTO.
//   A file that fails (a refused rename too) deletes its part (DELE; where the server does not say it deleted it, a
//   listing of its folder tells whether it is gone) or notes it for the next logon. Disconnect and CloseConnections end
//   whatever runs at once: a running upload stops, its part noted and said; the queue is dropped. Disconnect then sends
//   QUIT and closes on the 221 (or after the time-out).
class FTPClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = 21;
    static constexpr int kReplyTimeoutSeconds = 40;
    enum class State { Closed, Connecting, LoggingOn, CleaningUp, Ready, Quitting };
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

    // Sends one command, preceded by TYPE when its transfer type differs from the current one and by
    // PASV for a data command. The outcome arrives as replies.
    void SendFTPCommand(const QString& command, bool nBinaryMode, const QString& szFileName = {});
    void CloseDataConnection();

    // Remote folders: each waits for the job that runs.
    void ChangeRemotePath(const QString& sPath);
    // An empty folder lists the one the session is in when the listing's turn comes.
    void ListFile(const QString& szParams);
    // The folder the user asked for; the server's 250 makes it gszRemotePath.
    void setPendingRemotePath(const QString& path) { m_pendingRemotePath = path; }
    QString pendingRemotePath() const { return m_pendingRemotePath; }

    // The upload run: sends the files one after another into gszRemotePath, as binary transfers. Each
    // goes up under a temporary name and is renamed over the server's copy only once the server has
    // confirmed the whole transfer, so that a cut never leaves a partial file in place of a whole one.
    // Files handed in while a run goes on join its end.
    void StartUpload(const QStringList& paths);
    bool isUploading() const { return m_uploading; }
    // The local file the run sends now; empty when none.
    QString uploadingFile() const { return m_uploading ? m_upPath : QString(); }
    // Why the last run stopped, naming the file; empty after a run that sent everything.
    QString uploadError() const { return m_uploadError; }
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
    // Why the last logon failed, where the server left it unsaid (no answer in time, the connection lost); empty
    // otherwise.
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
    // The upload run ended: `completed` when every file was sent.
    void uploadFinished(bool completed);
    // The logon ended: logged on, or not (refused, timed out, the connection lost).
    void logonFinished(bool loggedOn);
    // A command's step took its final reply (or kDataClosed, kControlClosed, kReplyTimedOut).
    void commandEnded(qint16 result);

private:
    using Step = std::function<void(qint16)>;
    // The command on the wire: its verb, and the final replies it takes (a preliminary 1yz only a data command
    // takes). Its step (m_step) says what follows each.
    struct InFlight {
        QString verb;
        QList<int> finals;
        bool preliminary = false;
    };
    static InFlight inFlightFor(const QString& verb);
    void endSession(const QString& why);
    enum class Presence { Gone, Present, Unknown };
    enum class Deletion { Gone, Stays, NoAnswer };

    void onControlConnect();
    void onControlReceive(const QString& line);
    void onControlSendReady();
    void onControlClose(int code, const QString& description);
    void onControlException(int code, const QString& description);
    void onTransferConnected();
    void onTransferReceived(const QString& data);
    void onTransferFinished(const vl::FTPTransfer::Outcome& outcome);
    void handleReply(const QString& line, int code);
    void openPassiveConnection(const QString& line);

    // Jobs and steps.
    void enqueue(std::function<void()> job, bool first = false);
    void runNextJob();
    void jobDone();
    void command(const QString& line, bool binary, Step then, const QString& file = {});
    void deliver(qint16 result);
    void onReplyTimeout();
    void dropSteps();

    // Logon.
    void finishLogon(bool loggedOn);
    void deleteLeftovers(std::function<void()> then);
    void deleteNextLeftover(std::function<void()> then);

    // Upload.
    void sendNextFile();
    void storeTemporary();
    void onStorReply(qint16 result);
    void checkServerCopy(qint16 result);
    void failFile(const QString& failure, qint16 result);
    void putInPlace();
    void fileSent();
    void stopUpload(const QString& why = {});
    void navigateAfterLogon();
    void endQueuedRun(const QString& why);
    void endUploadRun(bool completed, const QString& error = {});
    QString transferFailure(qint16 result) const;
    QString serverCopyFailure(qint16 result) const;
    void dropTemporary(const QString& folder, const QString& temporary, qint16 result,
                       std::function<void(QString)> then);
    QString noteTemporary(const QString& folder, const QString& temporary, const QString& refusal);
    void deletePart(const QString& path, std::function<void(Deletion, QString)> then);
    void probePart(const QString& path, std::function<void(Presence)> then);
    void knowFolder(std::function<void()> then);

    void controlLost();
    void sendLine(const QString& command);
    QString controlPeerAddress() const;
    void listFolder(const QString& szParams, std::function<void()> then);

    platform::SocketControl m_control;
    // The data side of the data command in flight.
    FTPTransfer m_transfer;
    QTimer m_jobTimer;
    QTimer m_replyTimer;
    QTimer m_logonTimer;

    State m_state = State::Closed;
    // The control connection is there (from its Connect to its end, or to QUIT).
    bool m_connected = false;
    std::optional<InFlight> m_wire;
    QString m_logonError;
    QString m_userName;
    QString m_password;
    QString m_pendingRemotePath;
    QString m_lastVerb;
    QString m_pendingCommand;
    QString m_localFile;
    bool m_transferBinary = false;
    bool m_currentBinary = false;
    QString m_replyLine; // the last line of the last complete reply
    // The last transfer's verdict on its data side: why the file did not go out whole, whether the local file
    // could not be read, what was read from the file and what of it the data connection wrote out.
    QString m_transferError;
    bool m_transferAborted = false;
    qint64 m_sentLength = 0;
    qint64 m_sentCount = 0;

    // The step that takes the next final reply (or the transfer's verdict); none while no command waits.
    Step m_step;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;

    // The server's current folder as the client knows it for certain (from a 257, or a 250 to a CWD that
    // named a full path); empty when unknown. Uploads go there under relative names.
    QString m_workingFolder;
    QString m_leftoverNotice;
    bool m_partUnnoted = false;
    // The parts the logon's clean-up still has to try (path, record key), and the records of those it kept.
    QList<std::pair<QString, QString>> m_leftoversToDelete;
    QStringList m_keptLeftovers;
    QStringList m_keptLines;
    // A listing that only looks for one name in a folder.
    bool m_probing = false;
    QString m_probeName;
    bool m_probeFound = false;

    // The account of the session ("user@host:port") under which the parts its cut uploads leave are noted.
    QString m_session;

    QStringList m_run;
    int m_runIndex = 0;
    bool m_uploading = false;
    QString m_uploadError;
    // The file of the run that goes up now: its local path, its name and folder on the server, its temporary
    // name; whether its STOR went out, and whether the server refused it (then nothing was written).
    QString m_upPath;
    QString m_upRemote;
    QString m_upFolder;
    QString m_upTemporary;
    bool m_storSent = false;
    bool m_storAccepted = false;
    bool m_storRefused = false;
    // RNTO went out and its answer has not come: the file may be in place already.
    bool m_renameSent = false;
};

} // namespace vl
