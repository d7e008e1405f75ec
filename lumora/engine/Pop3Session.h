#pragma once

#include "lumora/engine/Accounts.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Servers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>

// The POP3 session: downloads the mail of one server pair. It greets the server, switches to TLS when the
// server offers it, logs in, asks how many messages wait, skips those downloaded before (by their unique
// ids) and those over the pair's size limit, retrieves the others line by line through the message parser,
// hands each finished message to the filing, deletes it on the server unless it is to stay there, and
// quits. It runs on the UI thread, driven by the reply lines of its socket.
namespace lumora {

struct Email;
struct Mailbox;
struct MimePart;
struct UserSettings;
class MailSocket;

// Where the session hands each complete downloaded message. Only a message the filing stored has its
// unique id recorded and is deleted on the server; any other stays there and is fetched again next time.
// A filer may take messages and store them later, several at once: the session then records and deletes
// them only once commitTaken() says they are stored.
class DownloadedMailFiler {
public:
    virtual ~DownloadedMailFiler() = default;
    // True when the message is taken: stored, or held until the next commitTaken().
    virtual bool fileDownloadedEmail(Email& email, MimePart& root) = 0;
    // Whether the messages taken since the last commit are to be stored now rather than with later ones.
    virtual bool commitDue() const { return true; }
    // Whether, with the message being filed and `ahead` more of about `messageBytes` each taken, the batch
    // would still not be due: the session then asks the server for those before it files this one.
    virtual bool takesAhead(qint64 messageBytes, int ahead) const {
        Q_UNUSED(messageBytes);
        Q_UNUSED(ahead);
        return false;
    }
    // Stores the `taken` messages taken since the last commit: one flag per message in the order they were
    // taken, true when it is stored. A failure is said by storeFailure().
    virtual QList<bool> commitTaken(int taken) { return QList<bool>(taken, true); }
    // Gives up the `taken` messages taken since the last commit unstored (they stay on the server): what says
    // they are being stored could not be written.
    virtual void dropTaken(int taken) { Q_UNUSED(taken); }
    // Whether what was taken can be stored now in a short step; false while the filer first makes room for it
    // elsewhere, and `ready` is then called once from the event loop when it can.
    virtual bool readyToStore(std::function<void()> ready) {
        Q_UNUSED(ready);
        return true;
    }
    // Where each of the `taken` messages taken since the last commit goes when it is stored: its folder's
    // file, the id its icon carries there and the SHA-256 of the record stored (empty when not known); an
    // empty path for one that is dealt with without a store. A session cut short between the store and the
    // record of the ids tells by it, next time, which of them were stored.
    struct StorePlace {
        QString boxPath;
        std::int32_t emailId = 0;
        QByteArray digest;
    };
    virtual QList<StorePlace> takenPlaces(int taken) { return QList<StorePlace>(taken); }
    // Asked once before a store, after takenPlaces(): durable writes the store would make that may be made on
    // another thread beforehand (the session runs it with its own writes before the store); empty for none.
    virtual std::function<void()> writesAside() { return {}; }
    // After the last message: the text of the box that ends the session because a store could not be
    // written (the disk is full, say); empty when all went well. A message not stored is then left on the
    // server; one stored is recorded and deleted there before the session ends.
    virtual QString storeFailure() const { return {}; }
    // The session ended: what the filing keeps for the whole session is written now.
    virtual void sessionEnded() {}
};

// The plain filing: every message goes into the account's In folder as an unread received email.
class InBoxFiler : public DownloadedMailFiler {
public:
    InBoxFiler(const QString& programFolder, UserSettings& user);
    ~InBoxFiler() override;
    bool fileDownloadedEmail(Email& email, MimePart& root) override;
    QString storeFailure() const override { return m_failure; }
    void sessionEnded() override;

private:
    QString m_programFolder;
    QString m_failure;
    bool m_idsChanged = false;
    UserSettings& m_user;
    std::unique_ptr<Mailbox> m_box; // In's index as last written, with the file's size and time then
    qint64 m_boxSize = -1;
    QDateTime m_boxTime;
};

// Command 9080: posted (as Pop3Session::finished) when a session ends other than by a stop.
inline constexpr int kNextServerPairCommand = 9080;

// The unique ids of the messages downloaded from one server pair: "AlreadyDownloaded%d.dat" with the
// pair's id, or "AlreadyDownloaded.dat" for id 0, in the program folder. Little-endian: int32 count, then
// records of 77 bytes, each an id of at most 75 characters, a zero byte and bytes of no meaning.
inline constexpr qsizetype kDownloadedRecordBytes = 77;
inline constexpr qsizetype kMaxUniqueIdChars = 75;
// A file claiming more records than this is damage; it is read as far as this.
inline constexpr std::int32_t kMaxDownloadedRecords = 1000000;

QString Pop3_DownloadedFilePath(const QString& programFolder, std::int32_t pairId);
// The ids in the pair's file (a missing or unreadable file: none).
QSet<QByteArray> Pop3_LoadDownloaded(const QString& programFolder, std::int32_t pairId);
// Adds an id to the pair's file: the record appended, the count written last, so that an interrupted
// write never loses the ids already there. False when the file cannot be written.
bool Pop3_RecordDownloaded(const QString& programFolder, std::int32_t pairId, QByteArrayView uniqueId);
// Adds several ids at once, as one step of records and one of the count: none of them when it fails.
bool Pop3_RecordDownloaded(const QString& programFolder, std::int32_t pairId, const QList<QByteArray>& uniqueIds);
// The ids of messages being stored and where, written (and made durable) before their store and removed
// once they are recorded: "AlreadyDownloaded%d.pending" beside the record of the downloaded ids.
QString Pop3_PendingFilePath(const QString& programFolder, std::int32_t pairId);
// An entry of the pending file: the id of a message being stored and where it goes.
struct Pop3PendingEntry {
    QByteArray id;
    DownloadedMailFiler::StorePlace place;
    // The folder file's name as the pending file held it, written back as it is: bytes that are not UTF-8 (a file
    // of an earlier run) would come back up to three times as long, past what the reader takes. Empty for an entry
    // not read from the file.
    QByteArray boxPathBytes = {};
};
// The whole entries of the pair's pending file, in order (none when it is missing or unreadable).
QList<Pop3PendingEntry> Pop3_LoadPending(const QString& programFolder, std::int32_t pairId);
// Records the ids of the pending file whose messages are in their folders' indexes (live, or deleted there
// since): the email of the id there must hold the record the entry names by its digest (an entry of a file
// written before digests were kept is taken by the id alone), all in one write, then removes the file. The program
// does this at start, before the user can move anything. False when the ids could not be recorded (the file is then
// kept whole for the next time).
bool Pop3_SettlePending(const QString& programFolder, std::int32_t pairId);
// The id of a UIDL reply ("+OK", number, id): the text after the second blank; empty when the reply has
// fewer than two blanks or the id is empty or longer than kMaxUniqueIdChars.
QByteArray Pop3_UniqueIdFromReply(QByteArrayView line);

// The count of a STAT reply: the decimal digits from the fifth character on; -1 when there are none.
std::int32_t Pop3_ParseStatCount(QByteArrayView line);
// The size of a LIST reply in K: from the fifth character, the digits after the next blank, in bytes,
// divided by 1,024; 0 when no blank follows.
std::int32_t Pop3_ParseListSizeK(QByteArrayView line);

// The most of one message a session takes (a folder's file cannot hold more); past it the session ends and
// the message stays on the server.
inline constexpr qint64 kMaxMessageBytes = qint64(2) * 1024 * 1024 * 1024;
// One line of a message, joined again from the socket's pieces, is at most this long.
inline constexpr qint64 kMaxMessageLineBytes = qint64(64) * 1024 * 1024;
// A reply (CAPA's list, or lines that are no reply at all) of more lines than this ends the session.
inline constexpr int kMaxPop3ReplyLines = 100;

// The text of the box that ends a receive when `path` could not be written: with `noRoom`, that the disk is
// full, naming the folder the message was to go to; otherwise the file.
QString Pop3_StoreFailureText(const QString& path, bool noRoom);
// What became of stored messages whose ids could not be recorded: the pending file names them, so they are
// recorded next time rather than fetched again.
enum class UnrecordedMail { DeletedOnServer, LeftOnServer, DeletedNextTime };
// The text of the box that ends a receive when the record of the downloaded ids (`path`) could not be written
// after the messages were stored: what was stored, the file, and what became of the mail on the server.
QString Pop3_RecordFailureText(const QString& path, bool noRoom, UnrecordedMail mail);

class Pop3Session : public QObject {
    Q_OBJECT
public:
    enum State : int {
        StateGreeting = 0,
        StateUser = 1,
        StatePass = 2,
        StateStat = 3,
        StateList = 4,
        StateUidl = 5,
        StateRetr = 6,
        StateLines = 7,
        StateDele = 8,
        StateIdle = 9, // also: QUIT sent
        StateCapa = 10,
        StateStls = 11,
        StateTls = 12,
        StateStoring = 13,  // nothing sent: a store waits for room, or for its durable writes on another thread
        StateUidlList = 14, // the ids of all the messages asked for at once
    };

    // The session talks through `socket` (not owned), whose reply lines it takes.
    explicit Pop3Session(MailSocket& socket, QObject* parent = nullptr);
    ~Pop3Session() override;

    // Begins a session on `pair`. Messages go to `filer` (not owned); `accounts` (may be null) counts the
    // retrievals. `origin` is the code of the command that started it: boxes are shown only when it is 0
    // or odd, and for the start-up receive (4) the box of an end that leaves mail on the server. False when the session
    // could not start (it is idle then).
    bool start(const ServerPair& pair, int origin, const QString& programFolder, DownloadedMailFiler& filer,
               AccountList* accounts = nullptr);
    // A stop (command 9070, program exit): QUIT when connected, then closed without command 9080.
    void stop();

    int state() const { return m_state; }
    bool isIdle() const { return m_state == StateIdle; }
    bool isLoggingIn() const;
    // Messages still to work on, for the progress text; 0 before the mailbox size is known.
    int remainingCount() const;
    int origin() const { return m_origin; }
    // Messages the filer took that are not stored yet.
    int takenCount() const { return int(m_taken.size()); }

signals:
    // Command 9080 with the origin code: the session ended other than by a stop.
    void finished(int origin);
    // The email pane's send/receive indicators should be redrawn.
    void indicatorsChanged();

private:
    void onLine(const QByteArray& line, bool complete);
    void onCommandReply(const QByteArray& line);
    void onSuccess(const QByteArray& line);
    void onFailure(const QByteArray& line);
    void onMessageLine(const QByteArray& line, bool complete);
    void onWholeMessageLine(const QByteArray& line);
    bool countReplyLine();
    void onCapabilityLine(const QByteArray& line);
    void afterCapabilities();
    void sendLogin();
    void onUniqueIdListLine(const QByteArray& line);
    void endOfMessage();
    void requestNextMessage();
    // These three return true when the message is passed over without a command sent (its id, known from
    // the list, says so); the caller then goes on to the next.
    bool requestCurrentMessage();
    bool requestUniqueId();
    bool takeUniqueId(const QByteArray& id);
    // The id of message `number`, or none when the server gave it to an earlier message of this session.
    QByteArray firstUseOfId(std::int32_t number, const QByteArray& id);
    void send(const QByteArray& command);
    void quit();
    void close(bool notify);
    void abandonMessage();
    // The session ends with a box: what the server replied (`problem`), or the client's own verdict.
    void problem(const QString& text, bool quitFirst);
    void verdict(MailSocket::Verdict verdict, bool quitFirst, const QString& detail = {});
    void end(bool quitFirst, const QString& boxText);
    // A store could not be written: nothing more is fetched or deleted, the session quits, and the box is
    // shown once the socket's callback has ended.
    void endForStoreFailure(const QString& text);
    // Writes the retrievals counted since the last write into Accounts.dat; the text of its failure, if any.
    QString saveRetrievalCount();
    // Writes the retrievals counted and the ids of the messages taken with the places they go to, before their
    // store; the text of the first failure, if any (the ids' before the count's).
    struct TakenMessage;
    QString prepareStore(const QList<TakenMessage>& taken);
    // What goes to the disk before a batch is stored, and how it went.
    struct PreparedWrites {
        std::function<void()> filerWrites;  // the filer's, made first
        std::optional<AccountsWrite> count; // the retrievals counted, when there are new ones
        QString pendingPath;
        QByteArray pendingBytes; // empty: no pending file is needed
        int countError = -1;     // -1 while not written; then 0, or the errno of the failure
        int pendingError = -1;
    };
    // prepareStore() in three steps, so that its writes can be made on another thread: what is to be written
    // (on this thread), the writes (any thread), and the failure they end in (this thread again).
    PreparedWrites takeStoreWrites(const QList<TakenMessage>& taken);
    static void writeStoreWrites(PreparedWrites& writes);
    QString storeWritesDone(const PreparedWrites& writes);
    // Waits for the writes under way and gives their failure, if any.
    QString finishPreparing();
    // Has the filer store the messages it took and records those stored; gives the ones to delete on the
    // server, and in `end` the first failure (unless `end` already holds one). With `recordAside` the ids are
    // recorded on a thread of their own when one can be had (m_recording), and what is given waits for
    // finishRecording().
    QList<std::int32_t> storeTaken(QString& end, bool recordAside = false);
    // The record of the ids stored, and how it went.
    struct RecordWrites {
        QString programFolder;
        std::int32_t pairId = 0;
        QList<QByteArray> ids;
        QString pendingPath; // removed once the ids are recorded, when the store failed in nothing
        bool removePending = false;
        bool recorded = false;
        int error = 0;
    };
    static void writeRecord(RecordWrites& writes);
    // The ids recorded join those known; the failure of their record, if any: with `closing`, the session ends
    // without deleting them now.
    QString recordDone(const RecordWrites& writes, bool closing);
    // Waits for the record under way; gives what storeTaken() gave, and in `end` its first failure (unless
    // `end` already holds one).
    QList<std::int32_t> finishRecording(QString& end, bool closing);
    // storeTaken(), then DELE for the stored ones unless they stay on the server; then the next message,
    // or the end of the session when `end` is not empty.
    void commitTaken(QString end);
    void sendNextDele();
    void askAhead();
    // The first of the messages asked for ahead becomes the one being received.
    void nextAskedAhead();
    // A message (or a refusal) asked for ahead after a failure has been read: the next one is read too, or the
    // session ends for the failure.
    void endOfDroppedMessage();
    bool boxesAllowed() const;

    MailSocket& m_socket;
    int m_state = StateIdle;
    quint64 m_run = 0; // counts the starts: a late call for an earlier session is told apart
    std::int32_t m_messageCount = -1;
    std::int32_t m_current = -1;
    int m_origin = 0;
    bool m_commandMode = true;
    std::unique_ptr<Email> m_email;
    ServerPair m_pair;
    QString m_programFolder;
    DownloadedMailFiler* m_filer = nullptr;
    AccountList* m_accounts = nullptr;
    // Retrievals counted in m_accounts and not yet written into Accounts.dat.
    bool m_countUnsaved = false;
    QSet<QByteArray> m_downloaded;
    // The entries of a pending file that could not be settled at the start. Whether their messages were stored is
    // not known until it is: they are neither fetched again nor deleted meanwhile, and every pending file the
    // session writes keeps them.
    QList<Pop3PendingEntry> m_unsettled;
    QSet<QByteArray> m_unsettledIds; // theirs that are not recorded
    QByteArray m_currentId;
    bool m_active = false; // from start() until the session is closed (also while QUIT awaits its reply)
    bool m_inCapabilities = false;
    bool m_inIdList = false;
    bool m_idListKnown = false; // the ids come from the list, not from UIDL per message
    QHash<std::int32_t, QByteArray> m_listedIds;
    QHash<QByteArray, std::int32_t> m_idNumbers; // each id met this session: the message it was first given to
    bool m_capabilitiesKnown = false;
    QList<QByteArray> m_capabilities;
    QByteArray m_longLine; // the pieces so far of a message line longer than the socket's line buffer
    int m_replyLines = 0;  // lines since the last status line
    qint64 m_messageBytes = 0;
    QString m_endAfterDele; // the message was stored but its id not recorded: the session ends after DELE
    struct TakenMessage {
        std::int32_t number = 0;
        QByteArray id;
    };
    QList<TakenMessage> m_taken;             // taken by the filer, not yet stored
    bool m_storePrepared = false;            // prepareStore() has run (or runs, m_preparing) for m_taken
    std::future<PreparedWrites> m_preparing; // its writes under way on another thread
    bool m_pendingUnwritten = false;         // prepareStore() could not write the ids being stored: m_taken is dropped
    std::future<RecordWrites> m_recording;   // the ids of the last store being recorded on another thread
    QList<std::int32_t> m_recordDeletes;     // what that store gave to delete on the server, once they are recorded
    QString m_recordEnd;                     // and its first failure
    QList<std::int32_t> m_deleQueue;         // stored: DELE still to send
    int m_deleAwaited = 0;                   // replies to DELEs sent together, beyond the one being read
    QByteArray m_deleRefused;                // the first of those replies that refused
    int m_ahead = 0;                         // messages asked for beyond m_current, whose replies follow its own
    // Messages were asked for before the last one was filed, and the filing failed (or the server refused one of
    // them): their replies are read to their end and dropped, and the session then ends for that failure.
    bool m_dropAhead = false;
    QString m_failureAfterAhead;
    QString m_problemAfterAhead; // the server's words refusing a message asked for
};

// A receive pass over the server pairs: pair 0 first, then (on each command 9080) the next pair some
// account uses, until the last pair.
class Pop3ReceivePass : public QObject {
    Q_OBJECT
public:
    // Chooses the filer for a pair's messages.
    using FilerForPair = std::function<DownloadedMailFiler&(const ServerPair&)>;

    Pop3ReceivePass(Pop3Session& session, const ServerPairList& pairs, const AccountList& accounts,
                    const QString& programFolder, FilerForPair filer, AccountList* counter = nullptr,
                    QObject* parent = nullptr);

    // Command 32771's receiving: starts pair 0 (the pass restarts from pair 0 while one runs).
    void start(int origin);
    int pairIndex() const { return m_index; }

signals:
    // The last pair's session ended.
    void passEnded();

private:
    void onNextPair(int origin);
    void startPair(int origin);

    Pop3Session& m_session;
    const ServerPairList& m_pairs;
    const AccountList& m_accounts;
    QString m_programFolder;
    FilerForPair m_filer;
    AccountList* m_counter = nullptr;
    int m_index = 0;
};

} // namespace lumora
