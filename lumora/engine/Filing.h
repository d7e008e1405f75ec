#pragma once

#include <QList>
#include <QString>

#include <functional>

#include <cstdint>
#include <memory>

// Filing of a downloaded message: the account that receives it, the part that becomes its text, the
// suspicions, the junk score and the choice between the folders "In" and "Junk", what the junk predictor
// learns, and for the account on screen the refreshed view and the sender's sound.
namespace lumora {

struct AccountList;
struct AddressBook;
class EmailIds;
struct Brain;
struct Email;
struct GeneralSettings;
struct MailboxView;
struct MimePart;
struct ServerPair;
struct UserSettings;
class SpellingLookup;

// The suspicions (bits of Email::suspicions). The parser and the POP3 session set bits 0 to 3, 5 and 12;
// filing sets the others. Bit 16 is no suspicion.
enum Suspicion : std::int32_t {
    kSuspectMultiparts = 1 << 0,
    kSuspectNoDate = 1 << 1,
    kSuspectFutureDate = 1 << 2,
    kSuspectOldDate = 1 << 3,
    kSuspectSubjectPunctuation = 1 << 4,
    kSuspectNoPlainText = 1 << 5,
    kSuspectNoMimeVersion = 1 << 6,
    kSuspectNoRecipients = 1 << 7,
    kSuspectInvalidSender = 1 << 8,
    kSuspectExecutable = 1 << 9,
    kSuspectNoText = 1 << 10,
    kSuspectSingleName = 1 << 11,
    kSuspectBadTimeZone = 1 << 12,
    kSuspectList = 1 << 13,
    kSuspectNoName = 1 << 14,
    kSuspectNotYou = 1 << 15,
    kSuspectDozens = 1 << 17,
    kSuspectUnknownMailer = 1 << 18,
    kSuspectFormmail = 1 << 19,
    kSuspectNumbers = 1 << 20,
    kSuspectFewVowels = 1 << 21,
    kSuspectUrl = 1 << 22,
    kSuspectSubjectBlanks = 1 << 23,
    kSuspectSpelling = 1 << 24,
    kSuspectFreeMail = 1 << 25,
};

// The display text of a suspicion bit; "" for bit 16 and bits past 25.
QString Filing_SuspicionText(int bit);

// What filing needs of the main window beyond the shown folder's hooks.
class FilingWindow {
public:
    virtual ~FilingWindow() = default;
    // The window's class icon (resource 107: new mail).
    virtual void setClassIcon(int resource) = 0;
    // Queued behind the filing: the notification-area icon shows new mail.
    virtual void postTrayNewMail() = 0;
    // Queued behind the filing, as the tray is: the sound file plays once the turn that filed its message has
    // ended, after the sounds queued before it. Filing never waits for a sound: a wait lets the user's input,
    // the sockets and the timers run while the message or its batch is half filed.
    virtual void queueSound(const QString& path) = 0;
};

inline constexpr int kNewMailIcon = 107;

// Messages filed during a receive whose records wait in memory, so that each folder's index is written once
// for many of them (see Filing_CommitBatch).
class FilingBatch {
public:
    FilingBatch();
    ~FilingBatch();
    FilingBatch(const FilingBatch&) = delete;
    FilingBatch& operator=(const FilingBatch&) = delete;
    // The messages waiting (one whose text is being assessed among them), and their records' bytes (that one's
    // guessed).
    int count() const;
    qint64 bytes() const;

    struct State;
    std::unique_ptr<State> state;
};

// The program's stores that filing reads and changes. None is owned. The view (shown folder, shown email,
// folders list, icon scroll bar, repaint hooks) and the window may be nullptr when nothing is on screen.
struct FilingStores {
    QString programFolder;
    AccountList* accounts = nullptr;
    Brain* brain = nullptr;
    const SpellingLookup* dictionary = nullptr; // nullptr: no spelling check, so bit 24 is never set
    const GeneralSettings* general = nullptr;
    UserSettings* user = nullptr;       // the current account's
    AddressBook* addressBook = nullptr; // the current account's, as shown
    MailboxView* view = nullptr;
    FilingWindow* window = nullptr;
    // The receive pass's origin code: an even one other than 0 (start-up check, timer) shows no box.
    int origin = 0;
    // When set, a message to store waits in it (FilingResult::stored then says it was taken) until
    // Filing_CommitBatch; the account's new id is kept in memory until then.
    FilingBatch* batch = nullptr;
    // The program's allocator of email ids, which the window gives its new emails from too; nullptr: the batch
    // (or the single store) takes ids from the settings files alone.
    EmailIds* ids = nullptr;
};

struct FilingResult {
    bool stored = false;  // stored into In or Junk
    bool dropped = false; // junk of a child's account, discarded on purpose after the Brain learnt it
    bool junk = false;
    int accountIndex = -1;
    std::int32_t score = 0;
    std::int32_t id = 0;

    // Taken into the batch while its text is assessed aside: it waits in the batch like a stored one, and the
    // rest of its filing (score, decision, record) is done when the batch is settled.
    bool pending = false;

    // The message is dealt with: the session may record it as downloaded and delete it on the server.
    // False only when there is no account or the folder could not be written.
    bool handled() const { return stored || dropped || pending; }
};

// The entry point of the POP3 session after a message's final line, once its received time is set: picks
// the account that receives the message (by the fetched pair and the recipients) and files it. The Email
// and the part tree stay the caller's.
FilingResult Filing_FileDownloadedEmail(FilingStores& stores, const ServerPair& pair, Email& email, MimePart* root);

// Files the message into the account at `accountIndex`; notYou 1 sets the suspicion "The recipient wasn't
// you". A message that cannot be stored is not learnt and changes nothing on screen.
FilingResult Filing_ProcessNewEmail(FilingStores& stores, int accountIndex, int notYou, Email& email, MimePart* root);

// Stores the messages waiting in the batch: the settings of the accounts that gave them ids first, then for
// each folder all its records with one new index (message by message when that fails, as far as they fit).
// Then filing finishes for each one stored: the Brain learns it, the shown folder takes its icon without
// being read anew, the window shows new mail, the sender's sound is queued and the sender's count grows. A
// message not stored has its attachment files removed. One flag per message, in the order they were filed:
// true when it is stored. The batch is empty afterwards.
QList<bool> Filing_CommitBatch(FilingStores& stores, FilingBatch& batch);
// Filing_CommitBatch in two steps, so that a receive holds the window for neither for long: the store (its
// flags as returned; the shown folder takes the icons, drawn at the filing's end), and the filing's end for
// those stored, which waits in the batch. The next store, the next message filed into the batch, and
// Filing_FinishStored end it, in the order they were stored.
QList<bool> Filing_StoreBatch(FilingStores& stores, FilingBatch& batch);
void Filing_FinishStored(FilingStores& stores, FilingBatch& batch);
// The Brain learns the messages stored and not yet learnt, ahead of the rest of their filing's end: a stored
// message is shown at once, and a move of one into or out of Junk must find it learnt (the move unlearns it on
// the side it was learnt on).
void Filing_LearnStored(FilingStores& stores, FilingBatch& batch);
// The syncs of the files the batch's waiting messages name (and of their folders), to be made on any thread
// before the store: the store then syncs only what they left out, and tells what failed. Empty when none.
std::function<void()> Filing_TakeFileSyncs(FilingBatch& batch);
// Where each waiting message goes: its folder's file, the id its icon carries there and the SHA-256 of its
// record, in order; no path while the stores name no program folder.
struct FilingPlace {
    QString boxPath;
    std::int32_t emailId = 0;
    QByteArray digest;
};
QList<FilingPlace> Filing_BatchPlaces(FilingStores& stores, FilingBatch& batch);
// Whether the batch can be stored now in a step of the window's thread. A large index without room before it
// for its folder's waiting records is first moved aside with room by a worker thread: false then, and
// `ready` is called once from the event loop when the move has ended.
bool Filing_BatchRoomReady(FilingStores& stores, FilingBatch& batch, std::function<void()> ready);
// Gives up the waiting messages unstored (their attachment files removed).
void Filing_DropBatch(FilingBatch& batch);
// From now on the text of a message filed into the batch (links, spelling, score) is assessed on threads of the
// batch's own while the caller goes on: Filing_FileDownloadedEmail returns once the rest is done (a result that
// is `pending`), and the filing ends when the batch is settled. A child's junk and a message too large for a
// record are filed whole at once, as without it.
void Filing_AssessAside(FilingBatch& batch);
// Ends the filing of the message whose text is being assessed aside, if any: it then waits in the batch. The
// batch's other functions and the next filing into it settle it first.
void Filing_SettleBatch(FilingStores& stores, FilingBatch& batch);

// Makes the first part of `kind` (20 plain, 21 HTML) in the tree the Email's text, unless it already has
// one. Returns the plain part used, nullptr otherwise. A part file that cannot be opened gives the
// "Couldn't find file" box unless `quiet`. The text is cut at the received text's cap.
MimePart* MakeAttachmentIntoEmailsText(Email& email, MimePart* part, std::int32_t kind, bool quiet);

// Deletes the part files no longer needed (the part used as text, the alternatives not kept) and lists
// the other parts as the Email's attachments.
void Filing_KeepAttachments(Email& email, MimePart* container, const MimePart* partUsed);

int Util_IsConsonant(QChar c);

} // namespace lumora
