#include "lumora/engine/Filing.h"

#include "lumora/engine/AccountFiles.h"
#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/Countries.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailIds.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/MessageCodecs.h"
#include "lumora/engine/MessageParser.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/ReceivedCharsets.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"
#include "lumora/engine/TextAssessment.h"

#include "platform/Cp1252.h"
#include "platform/Digest.h"
#include "platform/TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace lumora {

namespace {

const QString kInStem = QStringLiteral("In");
const QString kJunkStem = QStringLiteral("Junk");

// Words of free-mail providers that follow the at sign of a sender address.
const std::array<QString, 9> kFreeMailWords = {
    QStringLiteral("hotmail"), QStringLiteral("lycos"),     QStringLiteral("excite"),
    QStringLiteral("yahoo"),   QStringLiteral("earthlink"), QStringLiteral("bigfoot"),
    QStringLiteral("aol"),     QStringLiteral("microsoft"), QStringLiteral("msn"),
};

// Senders known to mail nothing but programs: a message from one of them whose first attachment is a
// program is junk whatever it says.
const std::array<QString, 2> kProgramSenders = {
    QStringLiteral("virus-sender@mailer.invalid"),
    QStringLiteral("worm-sender@mailer.invalid"),
};

const QString kFeedbackFormText = QStringLiteral("Below is the result of your feedback form");

bool isContainer(const MimePart* part) {
    return part && (part->kind == kMimeMixed || part->kind == kMimeAlternative);
}

// A received part's file: the folder the parser gave it and a plain file name, so that no name a message
// gives can reach outside that folder.
QString partFilePath(const QString& folder, const QString& fileName) {
    if (fileName.isEmpty() || fileName == u"." || fileName == u".." || fileName.contains(u'/') ||
        fileName.contains(u'\\') || fileName.contains(QChar(0)))
        return {};
    QString dir = QString(folder).replace(u'\\', u'/');
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return QDir::cleanPath(dir + fileName);
}

QString attachmentsFile(const QString& programFolder, const QString& fileName) {
    return partFilePath(programFolder + QStringLiteral("/Attachments"), fileName);
}

void deletePartFile(const MimePart& part) {
    const QString path = partFilePath(part.folder, part.fileName);
    if (!path.isEmpty())
        QFile::remove(path);
}

bool hasAtSign(const QString& s) {
    return s.contains(u'@');
}

// Reads an HTML part line by line into the body through the HTML conversion, in the part's character set.
// Lines are taken in pieces of at most kPiece bytes, so that a file without line ends costs no more memory
// than one piece; the conversion keeps its state from one piece to the next, and only a line's own end
// separates its words from the next line's.
void readHtmlBody(Email& email, QFile& file, const QByteArray& charset) {
    constexpr qint64 kPiece = 64 * 1024;
    HtmlState state;
    state.text = ReceivedTextDecoder(charset);
    while (!file.atEnd() && email.body.size() < kMaxBodyTextChars) {
        const QByteArray line = file.readLine(kPiece + 1);
        if (line.isEmpty() || line == ".\n" || line == ".\r\n")
            break;
        Message_AddHtmlText(email, line, state);
    }
    Message_EndBody(email, state);
}

void setSuspicion(Email& email, std::int32_t bit, bool on) {
    if (on)
        email.suspicions |= bit;
    else
        email.suspicions &= ~bit;
}

// Steps of the sender address: at sign, digits and runs of consonants before the first at sign.
void testSenderAddress(Email& email) {
    const QString& address = email.senderAddress;
    const qsizetype at = address.indexOf(u'@');
    if (at < 0) {
        email.suspicions |= kSuspectInvalidSender;
        return;
    }
    int run = 0;
    int longest = 0;
    for (qsizetype i = 0; i < at; ++i) {
        const QChar c = address[i];
        if (c >= u'0' && c <= u'9')
            email.suspicions |= kSuspectNumbers;
        if (Util_IsConsonant(c)) {
            longest = std::max(longest, ++run);
        } else {
            run = 0;
        }
    }
    if (longest >= 4)
        email.suspicions |= kSuspectFewVowels;
}

void testRecipients(Email& email) {
    bool anyAddress = false;
    for (const EmailRecipient& r : email.recipients)
        anyAddress = anyAddress || hasAtSign(r.address);
    setSuspicion(email, kSuspectNoRecipients, !anyAddress);
    const qsizetype n = email.recipients.size();
    if (n >= 5) {
        auto first = [](const QString& s) { return s.isEmpty() ? QChar() : s[0]; };
        const QChar c = first(email.recipients[0].address);
        bool same = true;
        for (qsizetype i = 1; i < n && same; ++i)
            same = first(email.recipients[i].address) == c;
        setSuspicion(email, kSuspectList, same);
    }
    if (n >= 30)
        email.suspicions |= kSuspectDozens;
}

bool isFreeMail(const QString& address) {
    for (const QString& word : kFreeMailWords) {
        if (address.contains(u'@' + word, Qt::CaseSensitive))
            return true;
    }
    return false;
}

void testSubjectAndBody(Email& email) {
    const QString& subject = email.subject;
    for (QChar c : subject) {
        if (c == u'$' || c == u'#' || c == u'!' || c == u'?') {
            email.suspicions |= kSuspectSubjectPunctuation;
            break;
        }
    }
    if (subject.contains(QStringLiteral("   ")))
        email.suspicions |= kSuspectSubjectBlanks;
    bool onlyBlank = true;
    for (QChar c : email.body) {
        if (c != u' ' && c != u'\r' && c != u'\n') {
            onlyBlank = false;
            break;
        }
    }
    setSuspicion(email, kSuspectNoText, onlyBlank);
    if (email.body.contains(kFeedbackFormText, Qt::CaseSensitive))
        email.suspicions |= kSuspectFormmail;
}

bool isProgramSender(const QString& address) {
    for (const QString& s : kProgramSenders) {
        if (address.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The sender's sound: the person's sound name as a file of the program's Sounds folder.
QString soundPath(const QString& programFolder, const QString& sound) {
    if (sound.isEmpty() || sound.contains(u'/') || sound.contains(u'\\') || sound.contains(QChar(0)))
        return {};
    return programFolder + QStringLiteral("/Sounds/") + sound + QStringLiteral(".wav");
}

// The folder a shown view holds when it is `stem` of the account in `accountFolder`, or nullptr.
Mailbox* filingShownBox(FilingStores& stores, const QString& accountFolder, const QString& stem) {
    MailboxView* view = stores.view;
    const AccountList& accounts = *stores.accounts;
    if (!view || !view->current || !view->folders || !view->user || accounts.current < 0 ||
        accounts.current >= accounts.count() || accounts.accounts[accounts.current].folder != accountFolder ||
        view->currentStem() != stem)
        return nullptr;
    return view->current;
}

} // namespace

// A message filed and waiting for its folder's commit, with what filing does once it is stored.
struct FilingWaiting {
    QString accountFolder;
    QString stem;
    MailboxIcon icon;
    QByteArray record;
    bool junk = false;
    Email learnt;                 // what the Brain learns of it: suspicions, subject and body
    bool learntDone = false;      // learnt ahead of the filing's end (a move of it was coming)
    BrainWordPlaces learntPlaces; // where the Brain held its words when it was scored
    QString sound;
    QString senderAddress;  // the sender's address as the book has it; empty when the sender is not in it
    QStringList files;      // its attachment files
    bool filesOwned = true; // removed when it is not stored; false while the caller still holds them
};

// A folder's index kept from one commit to the next, with its file as it was written then: anyone else's
// write shows in its size or time, and it is read anew (a commit also finds a changed index offset).
struct FilingKeptBox {
    std::unique_ptr<Mailbox> box;
    qint64 size = -1;
    QDateTime time;
};

// A file as it is now: saved anew (another file renamed over it) or written in place, it looks different.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp fileStamp(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true,
            st.st_dev,
            st.st_ino,
            st.st_size,
            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// An account's address book as read, with its file as it was then.
struct FilingKeptBook {
    std::unique_ptr<AddressBook> book;
    FileStamp stamp;
};

// An account's settings as read, with their file as it was then.
struct FilingKeptSettings {
    UserSettings settings;
    FileStamp stamp;
};

// A message filed up to the assessment of its text, with what the rest of its filing needs.
struct FilingPrepared {
    FilingResult result;
    UserSettings u;
    QString accountFolder;
    bool currentAccount = false;
    Email email;
    MailboxIcon icon;
    int sender = -1; // in the book
    int recipientsInBook = 0;
    QString iconAddress;
    QString sound;
};

// Texts handed to each assessing thread at most: the one it assesses and one waiting.
constexpr std::size_t kAssessedPerThread = 2;

// What syncing the files named by waiting records did: the files made durable with their folders (or gone on
// purpose), the folders whose own entry was synced, and what failed with its errno.
struct FilingFileSyncs {
    std::set<QString> files;
    std::set<QString> named;
    std::map<QString, int> failed; // a file or a folder
};

struct FilingBatch::State {
    std::vector<FilingWaiting> waiting;
    qint64 bytes = 0;
    // When texts are assessed aside: the threads, given messages in turn, and the messages being assessed, oldest
    // first, each with its thread and about its record's bytes.
    AssessedStores assessedStores; // the copies the assessors read
    std::vector<std::unique_ptr<TextAssessor>> assessors;
    std::size_t nextAssessor = 0;
    struct Pending {
        std::unique_ptr<FilingPrepared> prepared;
        TextAssessor* assessor = nullptr;
        qint64 bytes = 0;
    };
    std::deque<Pending> pending;
    std::map<QString, FilingKeptBook> books;        // by account folder
    std::map<QString, FilingKeptSettings> settings; // by account folder
    std::unique_ptr<EmailIds> ownIds;               // without the program's allocator
    std::map<QString, FilingKeptBox> kept;          // by path
    std::set<QString> foldersNamed;                 // attachment folders whose own entry was made durable
    // The syncs of the waiting records' files, made aside before the store (see Filing_TakeFileSyncs).
    struct SyncsAside {
        std::vector<QString> files;
        std::set<QString> named; // foldersNamed as they were taken
        FilingFileSyncs done;
        bool ran = false;
    };
    std::shared_ptr<SyncsAside> syncsAside;
    std::vector<FilingWaiting> stored; // stored, their filing not yet ended
    bool shownRepaintDue = false;      // the shown folder took icons that are not drawn yet
};

FilingBatch::FilingBatch() : state(std::make_unique<State>()) {}

FilingBatch::~FilingBatch() = default;

int FilingBatch::count() const {
    return int(state->waiting.size() + state->pending.size());
}

qint64 FilingBatch::bytes() const {
    qint64 bytes = state->bytes;
    for (const State::Pending& p : state->pending)
        bytes += p.bytes;
    return bytes;
}

QString Filing_SuspicionText(int bit) {
    static const std::array<const char*, 26> kTexts = {
        "Multiparts didn't match",
        "No date was given",
        "A date in the future was used",
        "A very old date was used",
        "Subject contained punctuation",
        "There was no plain text alternative",
        "No MIME version number was specified",
        "There were allegedly no recipients",
        "The sender's email address was invalid",
        "Some of the attachments were executable",
        "There was no message text",
        "The sender had only a single name",
        "The timezone specified was invalid",
        "The email was sent to a list of people",
        "The sender had no name specified",
        "The recipient wasn't you",
        "",
        "There were dozens of recipients",
        "An unknown email client was used",
        "The sender used Formmail",
        "Numbers in the email address",
        "Not many vowels in the email address",
        "Contains a URL",
        "Subject had whitespace",
        "Lots of spelling mistakes",
        "Free email address",
    };
    return bit >= 0 && bit < int(kTexts.size()) ? QString::fromLatin1(kTexts[std::size_t(bit)]) : QString();
}

int Util_IsConsonant(QChar c) {
    static const QString kConsonants = QStringLiteral("BCDFGHJKLMNPQRSTVWXZ");
    return kConsonants.contains(c.toUpper(), Qt::CaseSensitive) && c.unicode() < 128 ? 1 : 0;
}

MimePart* MakeAttachmentIntoEmailsText(Email& email, MimePart* part, std::int32_t kind, bool quiet) {
    if (!part || !email.body.isEmpty())
        return nullptr;
    if (isContainer(part)) {
        for (const auto& child : part->children) {
            MimePart* used = MakeAttachmentIntoEmailsText(email, child.get(), kind, quiet);
            if (used || !email.body.isEmpty())
                return used;
        }
        return nullptr;
    }
    if (part->kind != kind)
        return nullptr;
    const QString path = partFilePath(part->folder, part->fileName);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (!quiet)
            showMessage(QStringLiteral("MakeAttachmentIntoEmailsText()"), QStringLiteral("Couldn't find file"),
                        MessageIcon::Warning);
        return nullptr;
    }
    email.body.clear();
    if (kind == kMimeText) {
        const QByteArray bytes = file.read(std::min<qint64>(file.size(), kMaxBodyTextChars));
        email.body = Received_DecodeText(bytes, part->charset);
        Message_EndLinesWithCrLf(email.body);
        email.bodyCapacity = std::int32_t(email.body.size() + 1);
        return part;
    }
    readHtmlBody(email, file, part->charset);
    email.bodyCapacity = std::int32_t(email.body.size() + 1);
    return nullptr;
}

void Filing_KeepAttachments(Email& email, MimePart* container, const MimePart* partUsed) {
    if (!container)
        return;
    int kept = -1;
    if (container->kind == kMimeAlternative) {
        for (std::size_t i = 0; i < container->children.size(); ++i) {
            if (container->children[i]->kind == kMimeText) {
                kept = int(i);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < container->children.size(); ++i) {
        MimePart* child = container->children[i].get();
        if (isContainer(child)) {
            Filing_KeepAttachments(email, child, partUsed);
        } else if (child == partUsed) {
            deletePartFile(*child);
        } else if (kept >= 0 && int(i) != kept) {
            deletePartFile(*child);
        } else if (child->kind != kMimeNoFile) {
            Email_AddAttachment(email, child->folder, child->fileName, child->bytesWritten);
        }
    }
}

namespace {

FilingResult processNewEmail(FilingStores& stores, int accountIndex, int notYou, Email& email, MimePart* root,
                             const UserSettings* settings);

// The account's address book, to look people up in: with a batch, the one read for an earlier message while its
// file has not changed since, for a receive reads it once rather than once a message.
const AddressBook* filingBook(FilingStores& stores, const QString& accountFolder, std::unique_ptr<AddressBook>& own) {
    if (!stores.batch) {
        AddressBook_Load(own, stores.programFolder, accountFolder);
        return own.get();
    }
    const FileStamp now = fileStamp(accountFilePath(stores.programFolder, accountFolder, kAddressBookFile));
    FilingKeptBook& kept = stores.batch->state->books[accountFolder];
    if (kept.book && now.exists && kept.stamp == now)
        return kept.book.get();
    const int read = AddressBook_Load(kept.book, stores.programFolder, accountFolder);
    // Kept only as a whole file read while nothing wrote it; a missing or damaged one is read each time, as before.
    kept.stamp = read != kStoreRefused &&
                         fileStamp(accountFilePath(stores.programFolder, accountFolder, kAddressBookFile)) == now
                     ? now
                     : FileStamp{};
    return kept.book.get();
}

// The allocator the filing takes ids from: the program's, or else the batch's own over the settings files.
EmailIds& filingIds(FilingStores& stores, FilingBatch::State& batch) {
    if (stores.ids)
        return *stores.ids;
    if (!batch.ownIds)
        batch.ownIds = std::make_unique<EmailIds>(stores.programFolder);
    return *batch.ownIds;
}

// The account's settings: with a batch, the ones read for an earlier message while their file has not changed
// since (the window and each commit save them anew, which shows).
void filingSettings(FilingStores& stores, const QString& accountFolder, UserSettings& u) {
    if (!stores.batch) {
        UserSettings_Load(u, stores.programFolder, accountFolder);
        return;
    }
    const QString path = UserSettings_Path(stores.programFolder, accountFolder);
    const FileStamp now = fileStamp(path);
    FilingKeptSettings& kept = stores.batch->state->settings[accountFolder];
    if (now.exists && kept.stamp == now) {
        u = kept.settings;
        return;
    }
    const int read = UserSettings_Load(u, stores.programFolder, accountFolder);
    // Kept only as a whole record read while nothing wrote it; a missing or refused one is read each time.
    kept.settings = u;
    kept.stamp = read == 1 && fileStamp(path) == now ? now : FileStamp{};
}

} // namespace

FilingResult Filing_FileDownloadedEmail(FilingStores& stores, const ServerPair& pair, Email& email, MimePart* root) {
    if (!stores.accounts || stores.programFolder.isEmpty())
        return {}; // stores already let go take nothing, and nothing is written under an empty program folder
    AccountList& accounts = *stores.accounts;
    QStringList recipients;
    for (const EmailRecipient& r : email.recipients)
        recipients.append(r.address);
    int firstUser = -1;
    UserSettings firstSettings;
    for (int i = 0; i < accounts.count(); ++i) {
        UserSettings u;
        filingSettings(stores, accounts.accounts[i].folder, u);
        if (u.serverPairId != pair.id)
            continue;
        // The settings just read are the ones the filing uses: they are not read twice for a message.
        if (Accounts_IsAddressedTo(accounts, i, recipients))
            return processNewEmail(stores, i, 0, email, root, &u);
        if (firstUser < 0) {
            firstUser = i;
            firstSettings = u;
        }
    }
    if (firstUser >= 0)
        return processNewEmail(stores, firstUser, 1, email, root, &firstSettings);
    // A damaged list may name no account as the main one: the first then takes the mail.
    const int main = accounts.mainAccount >= 0 && accounts.mainAccount < accounts.count() ? accounts.mainAccount : 0;
    if (accounts.count() == 0)
        return {};
    return Filing_ProcessNewEmail(stores, main, 1, email, root);
}

FilingResult Filing_ProcessNewEmail(FilingStores& stores, int accountIndex, int notYou, Email& email, MimePart* root) {
    return processNewEmail(stores, accountIndex, notYou, email, root, nullptr);
}

namespace {

// Steps 1-19 of a message's filing, all but the assessment of its text: false when it ends there.
bool prepareEmail(FilingStores& stores, FilingBatch::State& batch, int accountIndex, int notYou, Email& email,
                  MimePart* root, const UserSettings* settings, FilingPrepared& p) {
    FilingResult& result = p.result;
    if (!stores.accounts || stores.programFolder.isEmpty())
        return false;
    AccountList& accounts = *stores.accounts;
    if (accountIndex < 0 || accountIndex >= accounts.count())
        return false;
    result.accountIndex = accountIndex;
    const QString& program = stores.programFolder;
    p.accountFolder = accounts.accounts[accountIndex].folder;
    p.currentAccount = accountIndex == accounts.current;

    // 1-3: the new id, the account's book, the new state.
    UserSettings& u = p.u;
    if (settings)
        u = *settings;
    else
        UserSettings_Load(u, program, p.accountFolder);
    // The id is the allocator's from here on, whatever becomes of the message; it is written with the batch,
    // before the index that names it.
    u.lastEmailId = filingIds(stores, batch).take(p.accountFolder, u.lastEmailId);
    result.id = u.lastEmailId;
    std::unique_ptr<AddressBook> ownBook;
    const AddressBook* book = filingBook(stores, p.accountFolder, ownBook);
    email.state = kStateUnread;
    email.received = 1;
    email.modified = 1;

    // 4: the text of a multipart message and its attachments.
    if (isContainer(root)) {
        if (email.mimeVersion == 0)
            email.suspicions |= kSuspectNoMimeVersion;
        const bool quiet = stores.origin != 0 && stores.origin % 2 == 0;
        const MimePart* plain = MakeAttachmentIntoEmailsText(email, root, kMimeText, quiet);
        if (!plain) {
            MakeAttachmentIntoEmailsText(email, root, kMimeHtml, quiet);
            email.suspicions |= kSuspectNoPlainText;
        }
        Filing_KeepAttachments(email, root, plain);
    }

    // 5-10: the suspicions of the addresses.
    if (notYou == 1)
        email.suspicions |= kSuspectNotYou;
    testRecipients(email);
    testSenderAddress(email);
    if (email.senderName == email.senderAddress)
        email.suspicions |= kSuspectNoName;
    else if (!email.senderName.contains(u' '))
        email.suspicions |= kSuspectSingleName;
    if (isFreeMail(email.senderAddress))
        email.suspicions |= kSuspectFreeMail;

    // 11-17: mailer, programs, subject and body; the links and the spelling are the text's assessment.
    if (email.mailer.isEmpty())
        email.suspicions |= kSuspectUnknownMailer;
    for (const EmailAttachment& a : email.attachments) {
        if (Util_IsExecutable(a.fileName))
            email.suspicions |= kSuspectExecutable;
    }
    testSubjectAndBody(email);

    // 18-19: the icon, and the sender and recipients in the book.
    MailboxIcon& icon = p.icon;
    icon.id = u.lastEmailId;
    icon.received = email.received;
    icon.state = email.state;
    icon.recipientCount = std::int32_t(email.recipients.size());
    icon.attachmentCount = std::int32_t(email.attachments.size());
    icon.date = email.date;
    icon.receivedTime = email.receivedTime;
    icon.createdTime = email.createdTime;
    icon.setName(email.senderName);
    icon.setAddress(email.senderAddress);
    icon.setSubject(email.subject);
    icon.dismissTarget = -1;
    for (const EmailRecipient& r : email.recipients) {
        if (AddressBook_FindByAddress(book, r.address) >= 0)
            ++p.recipientsInBook;
    }
    p.iconAddress = icon.address();
    p.sender = AddressBook_FindByAddress(book, p.iconAddress);
    if (p.sender >= 0) {
        const Person& person = book->people[std::size_t(p.sender)];
        p.sound = soundPath(program, person.sound);
        icon.pictureColumn = person.pictureColumn;
        icon.pictureRow = person.pictureRow;
        icon.setName(person.name);
    } else if (stores.general && stores.general->flagIcons) {
        const FlagPicture flag = Geo_GetFlagPicture(email.senderAddress);
        icon.pictureColumn = flag.column;
        icon.pictureRow = flag.row;
    }

    p.email = email;
    return true;
}

TextToAssess textToAssess(const FilingStores& stores, const Email& email) {
    TextToAssess text;
    text.subject = email.subject;
    text.body = email.body;
    text.suspicions = email.suspicions;
    text.spellingCounts = stores.general && stores.general->underlineSpelling;
    return text;
}

// Steps 20-26, once the text is assessed: the score, the decision, and the store (or the drop of a child's junk).
FilingResult finishEmail(FilingStores& stores, FilingBatch& batchHolder, FilingPrepared& p, TextAssessment assessment) {
    FilingBatch::State& batch = *batchHolder.state;
    FilingResult result = p.result;
    result.pending = false;
    const QString& program = stores.programFolder;
    UserSettings& u = p.u;
    Email& email = p.email;
    email.suspicions = assessment.suspicions;

    // 20-22: the score and the decision.
    std::int32_t score = assessment.score;
    if (!email.attachments.isEmpty() && Util_IsExecutable(email.attachments[0].fileName) &&
        isProgramSender(email.senderAddress))
        score = 99;
    bool junk = false;
    bool test = true;
    if (p.sender >= 0 || p.recipientsInBook >= 2) {
        score = 0;
        if (p.sender >= 0 && email.senderAddress.compare(u.emailAddress, Qt::CaseInsensitive) != 0)
            test = false;
    }
    if (test && score >= u.junkThreshold) {
        junk = true;
        if (u.deleteJunkExecutables) {
            for (const EmailAttachment& a : email.attachments) {
                if (!Util_IsExecutable(a.fileName))
                    continue;
                const QString path = attachmentsFile(program, a.fileName);
                if (!path.isEmpty())
                    QFile::remove(path);
            }
        }
    }
    p.icon.junkScore = score;
    result.score = score;
    result.junk = junk;

    // 23-25: the message is stored (a child's junk is dropped instead), and the Brain learns it. A message
    // that could not be stored is not learnt: the session leaves it on the server and fetches it again.
    const QString& stem = junk ? kJunkStem : kInStem;
    if (junk && u.childAccount == 1) {
        // A child's junk is dropped: learnt, never stored. Its id is used up all the same.
        if (!stores.batch && !UserSettings_Save(u, program, p.accountFolder))
            return result;
        if (stores.brain)
            Brain_LearnEmail(*stores.brain, email, junk);
        result.dropped = true;
        return result;
    }
    if (p.currentAccount && stores.user)
        stores.user->lastEmailId = std::max(stores.user->lastEmailId, u.lastEmailId);

    // 23-26: the message is stored with its batch; once it is, the Brain learns it and the screen shows it. A
    // message that could not be stored is not learnt: the session leaves it on the server and fetches it again.
    const QByteArray record = Email_FitsRecord(email) ? Email_Serialize(email) : QByteArray();
    if (record.isEmpty()) {
        showMessage(QStringLiteral("Emails_Save() couldn't save:"), Emails_BoxPath(program, p.accountFolder, stem),
                    MessageIcon::Warning);
        return result;
    }
    email.modified = 0;
    FilingWaiting waiting;
    waiting.accountFolder = p.accountFolder;
    waiting.stem = stem;
    waiting.icon = p.icon;
    waiting.icon.recordSize = std::int32_t(record.size());
    waiting.record = record;
    waiting.junk = junk;
    if (stores.brain) {
        waiting.learnt.suspicions = email.suspicions;
        waiting.learnt.subject = email.subject;
        waiting.learnt.body = email.body;
        waiting.learntPlaces = std::move(assessment.places);
    }
    waiting.sound = p.sound;
    if (p.sender >= 0)
        waiting.senderAddress = p.iconAddress;
    for (const EmailAttachment& a : email.attachments)
        waiting.files << partFilePath(a.folder, a.fileName);
    batch.bytes += record.size();
    batch.waiting.push_back(std::move(waiting));
    if (stores.batch) {
        result.stored = true;
        return result;
    }
    // Without a batch, the caller still holds the part files and deals with them when the store fails.
    batch.waiting.back().filesOwned = false;
    result.stored = Filing_CommitBatch(stores, batchHolder).value(0, false);
    return result;
}

// Finishes the filing of the oldest message whose text is assessed aside.
void settleOldest(FilingStores& stores, FilingBatch& batch) {
    FilingBatch::State& state = *batch.state;
    FilingBatch::State::Pending oldest = std::move(state.pending.front());
    state.pending.pop_front();
    TextAssessment assessment = oldest.assessor->take();
    if (!stores.accounts || stores.programFolder.isEmpty()) {
        // Stores already let go: nothing waits for them, and its attachment files go as the waiting ones' do.
        for (const EmailAttachment& a : oldest.prepared->email.attachments)
            QFile::remove(partFilePath(a.folder, a.fileName));
        return;
    }
    FilingBatch* const before = std::exchange(stores.batch, &batch);
    finishEmail(stores, batch, *oldest.prepared, std::move(assessment));
    stores.batch = before;
}

FilingResult processNewEmail(FilingStores& stores, int accountIndex, int notYou, Email& email, MimePart* root,
                             const UserSettings* settings) {
    // Without a batch of the caller's, the message is stored before this returns.
    FilingBatch single;
    FilingBatch& batch = stores.batch ? *stores.batch : single;
    FilingBatch::State& state = *batch.state;
    // The messages stored before are learnt before this one is judged.
    Filing_FinishStored(stores, batch);
    FilingPrepared p;
    if (!prepareEmail(stores, state, accountIndex, notYou, email, root, settings, p))
        return p.result;
    // Aside only what is sure to wait in the batch (it may still fail to be stored, as any): a child's junk is
    // learnt at once, and a message without a record is told of at once. Those are assessed here.
    if (stores.batch && !state.assessors.empty() && p.u.childAccount != 1 && Email_FitsRecord(email)) {
        // The batch keeps its messages in the order they came: the oldest is finished when every thread has one
        // waiting behind the one it assesses, so that a text slower than most holds nothing up.
        if (state.pending.size() >= kAssessedPerThread * state.assessors.size())
            settleOldest(stores, batch);
        TextAssessor* assessor = state.assessors[state.nextAssessor++ % state.assessors.size()].get();
        assessor->start(textToAssess(stores, email), stores.dictionary, stores.brain);
        FilingResult result = p.result;
        result.pending = true;
        // About its record's bytes, for the batch's size until it is finished.
        const qint64 bytes = 2 * qint64(email.body.size() + email.subject.size() + email.headerText.size()) + 1024;
        state.pending.push_back({std::make_unique<FilingPrepared>(std::move(p)), assessor, bytes});
        return result;
    }
    Filing_SettleBatch(stores, batch); // those before it first, so that the batch keeps the order
    const FilingResult result =
        finishEmail(stores, batch, p, Text_Assess(textToAssess(stores, email), stores.dictionary, stores.brain));
    email.suspicions = p.email.suspicions;
    email.modified = p.email.modified;
    return result;
}

} // namespace

namespace {

// The index of a folder that is not on screen: the one kept since the batch's last commit when nothing else
// wrote the file since, otherwise read anew.
Mailbox* keptBox(FilingBatch::State& batch, const QString& program, const UserSettings& u, const QString& stem) {
    const QString path = Emails_BoxPath(program, u.accountFolder, stem);
    FilingKeptBox& kept = batch.kept[path];
    const QFileInfo file(path);
    if (!kept.box || !file.exists() || file.size() != kept.size || file.lastModified() != kept.time) {
        kept.box = std::make_unique<Mailbox>();
        Mailbox_LoadIndex(*kept.box, program, u, stem);
        // As read now: until someone else writes the file, it is not read again.
        const QFileInfo read(path);
        kept.size = read.size();
        kept.time = read.lastModified();
    }
    return kept.box.get();
}

void rememberKeptBox(FilingBatch::State& batch, const QString& path) {
    auto it = batch.kept.find(path);
    if (it == batch.kept.end())
        return;
    const QFileInfo file(path);
    it->second.size = file.size();
    it->second.time = file.lastModified();
}

// A move of a kept index that has ended is taken over by that index before the file's new size could make it
// look written by someone else (and so be read anew).
void takeOverKeptMove(FilingBatch::State& batch, const QString& path) {
    auto it = batch.kept.find(path);
    if (it != batch.kept.end() && it->second.box && Mailbox_FinishMakingRoom(path, it->second.box.get()))
        rememberKeptBox(batch, path);
}

// Makes `files` durable, each once, then once each folder that holds them, and that folder's own entry when
// `named` does not hold it. Touches nothing but the disk and `done`, so any thread may run it.
void syncFiles(const std::vector<QString>& files, const std::set<QString>& named, FilingFileSyncs& done) {
    std::map<QString, QString> folders; // a folder, and a file in it to name it by
    for (const QString& path : files) {
        if (done.files.count(path) || done.failed.count(path))
            continue;
        QFile file(path);
        errno = 0;
        if (!file.open(QIODevice::ReadOnly) && !file.exists()) {
            done.files.insert(path); // removed on purpose (a junk program): the record names no file then
            continue;
        }
        if (!file.isOpen() || !platform::syncFile(file)) {
            done.failed[path] = errno;
            continue;
        }
        done.files.insert(path);
        folders.emplace(QFileInfo(path).absolutePath(), path);
    }
    for (const auto& [folder, path] : folders) {
        errno = 0;
        bool ok = platform::syncFolderOf(path);
        if (ok && !named.count(folder) && !done.named.count(folder)) {
            ok = platform::syncFolderOf(folder);
            if (ok)
                done.named.insert(folder);
        }
        if (!ok)
            done.failed[folder] = errno; // and the files in it with it
    }
}

// The files a waiting record names, in order.
std::vector<QString> namedFiles(const std::vector<FilingWaiting>& waiting) {
    std::vector<QString> files;
    for (const FilingWaiting& w : waiting)
        for (const QString& path : w.files)
            if (!path.isEmpty())
                files.push_back(path);
    return files;
}

// Makes the files the waiting records name durable before any index names them (those synced aside beforehand
// are taken as they are; the folder of any file they did not see is synced again). A message whose file or
// folder cannot be made durable is not to be stored: false for it, and the failure reported as a failed write.
std::vector<bool> syncNamedFiles(FilingBatch::State& batch, const std::vector<FilingWaiting>& waiting) {
    FilingFileSyncs done;
    if (const std::shared_ptr<FilingBatch::State::SyncsAside> aside = std::exchange(batch.syncsAside, {});
        aside && aside->ran)
        done = std::move(aside->done);
    const std::vector<QString> files = namedFiles(waiting);
    std::vector<QString> rest;
    for (const QString& path : files)
        if (!done.files.count(path) && !done.failed.count(path))
            rest.push_back(path); // and its folder is synced again
    syncFiles(rest, batch.foldersNamed, done);
    batch.foldersNamed.insert(done.named.begin(), done.named.end());

    std::vector<bool> synced(waiting.size(), true);
    std::set<QString> told;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        for (const QString& path : waiting[i].files) {
            if (path.isEmpty())
                continue;
            const QString folder = QFileInfo(path).absolutePath();
            const auto failed = done.failed.find(path);
            const auto folderFailed = done.failed.find(folder);
            const auto fault = failed != done.failed.end() ? failed : folderFailed;
            if (fault == done.failed.end())
                continue;
            if (told.insert(fault->first).second)
                showCouldntSave(fault->first, fault->second);
            synced[i] = false;
            break;
        }
    }
    return synced;
}

} // namespace

QList<bool> Filing_CommitBatch(FilingStores& stores, FilingBatch& batch) {
    const QList<bool> stored = Filing_StoreBatch(stores, batch);
    Filing_FinishStored(stores, batch);
    return stored;
}

QList<bool> Filing_StoreBatch(FilingStores& stores, FilingBatch& batch) {
    Filing_FinishStored(stores, batch); // those stored before are learnt first, in order
    Filing_SettleBatch(stores, batch);
    FilingBatch::State& state = *batch.state;
    if (!stores.accounts || stores.programFolder.isEmpty()) {
        // Stores already let go: nothing is written under them, and what waited comes again from the server.
        const QList<bool> none(qsizetype(state.waiting.size()), false);
        Filing_DropBatch(batch);
        return none;
    }
    std::vector<FilingWaiting> waiting = std::exchange(state.waiting, {});
    state.bytes = 0;
    QList<bool> stored(qsizetype(waiting.size()), false);
    const QString& program = stores.programFolder;
    // The ids first: an index never names an id the account's settings have not given out.
    std::map<QString, bool> settingsWritten;
    for (const FilingWaiting& w : waiting) {
        if (!settingsWritten.count(w.accountFolder))
            settingsWritten[w.accountFolder] = filingIds(stores, state).makeDurable(w.accountFolder);
    }
    const std::vector<bool> filesSynced = syncNamedFiles(state, waiting);

    // Each folder's records with one index, in the order the folders were first filed into.
    std::vector<std::pair<QString, QString>> folders;
    for (const FilingWaiting& w : waiting) {
        const std::pair<QString, QString> folder{w.accountFolder, w.stem};
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const auto& [accountFolder, stem] : folders) {
        if (!settingsWritten[accountFolder])
            continue;
        UserSettings u;
        UserSettings_Load(u, program, accountFolder);
        const QString path = Emails_BoxPath(program, accountFolder, stem);
        Mailbox* shown = filingShownBox(stores, accountFolder, stem);
        if (shown)
            state.kept.erase(path); // the window's copy is the one that is up to date
        else
            takeOverKeptMove(state, path);
        Mailbox* box = shown ? shown : keptBox(state, program, u, stem);
        if (box->readOnly)
            continue;
        std::vector<std::size_t> members;
        qsizetype recordBytes = 0;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].accountFolder == accountFolder && waiting[i].stem == stem && filesSynced[i]) {
                members.push_back(i);
                recordBytes += waiting[i].record.size();
            }
        }
        if (members.empty())
            continue;
        QByteArray records;
        records.reserve(recordBytes);
        for (std::size_t i : members)
            records += waiting[i].record;
        const int first = box->count();
        for (std::size_t i : members)
            box->icons.push_back(waiting[i].icon);
        int error = 0;
        bool all = Mailbox_CommitRecords(*box, path, records, first, &error);
        if (!all) {
            // As many as fit, one by one.
            box->icons.resize(std::size_t(first));
            for (std::size_t i : members) {
                box->icons.push_back(waiting[i].icon);
                if (!Mailbox_CommitRecords(*box, path, waiting[i].record, box->count() - 1, &error)) {
                    box->icons.pop_back();
                    showCouldntSave(path, error);
                    break;
                }
                stored[qsizetype(i)] = true;
            }
        } else {
            for (std::size_t i : members)
                stored[qsizetype(i)] = true;
        }
        if (!shown) {
            rememberKeptBox(state, path);
            continue;
        }
        if (box->count() == first)
            continue;
        // The shown folder takes the new icons as they are, without being read anew.
        MailboxView& view = *stores.view;
        box->hasUnreadOrDrafts = 1;
        Mailbox_ArrangeIcons(view.iconScroll, *box, view.clientWidth, view.clientHeight, view.user->iconSortOrder,
                             view.user->newestOnRight);
        // Drawn as the filing ends, in a turn of its own: drawing the field takes about as long as the store.
        state.shownRepaintDue = true;
    }

    // A message that is not stored leaves no file behind; one stored waits for the end of its filing.
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        FilingWaiting& w = waiting[i];
        if (stored[qsizetype(i)]) {
            w.record = QByteArray(); // on the disk now
            state.stored.push_back(std::move(w));
            continue;
        }
        for (const QString& file : w.filesOwned ? w.files : QStringList())
            if (!file.isEmpty())
                QFile::remove(file);
    }
    return stored;
}

std::function<void()> Filing_TakeFileSyncs(FilingBatch& batch) {
    FilingBatch::State& state = *batch.state;
    auto aside = std::make_shared<FilingBatch::State::SyncsAside>();
    aside->files = namedFiles(state.waiting);
    if (aside->files.empty())
        return {};
    aside->named = state.foldersNamed;
    state.syncsAside = aside;
    return [aside] {
        syncFiles(aside->files, aside->named, aside->done);
        aside->ran = true;
    };
}

void Filing_LearnStored(FilingStores& stores, FilingBatch& batch) {
    if (!stores.brain)
        return;
    for (FilingWaiting& w : batch.state->stored) {
        if (!std::exchange(w.learntDone, true))
            Brain_LearnEmail(*stores.brain, w.learnt, w.junk, w.learntPlaces);
    }
}

void Filing_FinishStored(FilingStores& stores, FilingBatch& batch) {
    if (std::exchange(batch.state->shownRepaintDue, false) && stores.view && stores.view->hooks)
        stores.view->hooks->repaint(kRepaintIconField, 3);
    std::vector<FilingWaiting> stored = std::exchange(batch.state->stored, {});
    if (stored.empty() || !stores.accounts || stores.programFolder.isEmpty())
        return;
    const QString& program = stores.programFolder;
    const AccountList& accounts = *stores.accounts;
    // What filing does once a message is stored.
    const QString currentFolder = accounts.current >= 0 && accounts.current < accounts.count()
                                      ? accounts.accounts[accounts.current].folder
                                      : QString();
    std::map<QString, std::unique_ptr<AddressBook>> books;
    for (FilingWaiting& w : stored) {
        if (stores.brain && !w.learntDone)
            Brain_LearnEmail(*stores.brain, w.learnt, w.junk, w.learntPlaces);
        if (w.accountFolder == currentFolder) {
            if (!w.junk && stores.window) {
                stores.window->setClassIcon(kNewMailIcon);
                if (stores.general && stores.general->minimizeToTray)
                    stores.window->postTrayNewMail();
            }
            if (stores.window && stores.general && stores.general->playSounds && !w.junk && !w.sound.isEmpty())
                stores.window->queueSound(w.sound);
            if (!w.senderAddress.isEmpty() && stores.addressBook) {
                const int person = AddressBook_FindByAddress(stores.addressBook, w.senderAddress);
                if (person >= 0)
                    ++stores.addressBook->people[std::size_t(person)].emailsReceived;
            }
        } else if (!w.senderAddress.isEmpty()) {
            std::unique_ptr<AddressBook>& book = books[w.accountFolder];
            if (!book)
                AddressBook_Load(book, program, w.accountFolder);
            const int person = AddressBook_FindByAddress(book.get(), w.senderAddress);
            if (person >= 0)
                ++book->people[std::size_t(person)].emailsReceived;
        }
    }
    for (auto& [folder, book] : books)
        if (book)
            AddressBook_Save(*book, program, folder);
}

bool Filing_BatchRoomReady(FilingStores& stores, FilingBatch& batch, std::function<void()> ready) {
    // Smaller indexes are moved within a commit, as quickly as the move would be handed over.
    constexpr qint64 kMovedAsideFrom = 64 * 1024;
    Filing_SettleBatch(stores, batch);
    FilingBatch::State& state = *batch.state;
    // Without a program folder there is no folder to make room in: the commit then stores nothing.
    if (stores.programFolder.isEmpty())
        return true;
    std::map<std::pair<QString, QString>, qint64> folders; // the waiting records' bytes by folder
    for (const FilingWaiting& w : state.waiting)
        folders[{w.accountFolder, w.stem}] += w.record.size();
    for (const auto& [folder, bytes] : folders) {
        const auto& [accountFolder, stem] = folder;
        const QString path = Emails_BoxPath(stores.programFolder, accountFolder, stem);
        if (Mailbox_MakingRoom(path)) {
            Mailbox_WhenRoomMade(path, std::move(ready));
            return false;
        }
        Mailbox* box = filingShownBox(stores, accountFolder, stem);
        if (!box) {
            UserSettings u;
            UserSettings_Load(u, stores.programFolder, accountFolder);
            takeOverKeptMove(state, path);
            box = keptBox(state, stores.programFolder, u, stem);
        }
        // A move that has ended: the index's new place is taken over, and a kept index is not read anew for it.
        if (Mailbox_FinishMakingRoom(path, box) && box != filingShownBox(stores, accountFolder, stem))
            rememberKeptBox(state, path);
        const qint64 room = Mailbox_RoomBeforeIndex(*box);
        if (box->readOnly || room < 0 || room >= bytes || box->indexBytes < kMovedAsideFrom)
            continue;
        if (Mailbox_StartMakingRoom(*box, path, std::max<qint64>(2 * qint64(box->indexBytes), 4 * bytes), ready))
            return false;
    }
    return true;
}

QList<FilingPlace> Filing_BatchPlaces(FilingStores& stores, FilingBatch& batch) {
    Filing_SettleBatch(stores, batch);
    QList<FilingPlace> places;
    for (const FilingWaiting& w : batch.state->waiting)
        places.append(FilingPlace{
            stores.programFolder.isEmpty() ? QString() : Emails_BoxPath(stores.programFolder, w.accountFolder, w.stem),
            w.icon.id, platform::sha256(w.record)});
    return places;
}

void Filing_DropBatch(FilingBatch& batch) {
    FilingBatch::State& state = *batch.state;
    // The texts' assessments are let go; the messages' attachment files go as the waiting ones' do.
    for (FilingBatch::State::Pending& p : std::exchange(state.pending, {})) {
        p.assessor->take();
        for (const EmailAttachment& a : p.prepared->email.attachments)
            QFile::remove(partFilePath(a.folder, a.fileName));
    }
    for (const FilingWaiting& w : batch.state->waiting)
        for (const QString& file : w.files)
            if (!file.isEmpty())
                QFile::remove(file);
    batch.state->waiting.clear();
    state.syncsAside.reset();
    batch.state->bytes = 0;
}

void Filing_AssessAside(FilingBatch& batch) {
    FilingBatch::State& state = *batch.state;
    // A few threads, so that the assessments keep up with one window's thread; one on a machine of two cores.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 3);
    while (int(state.assessors.size()) < threads)
        state.assessors.push_back(std::make_unique<TextAssessor>(state.assessedStores));
}

void Filing_SettleBatch(FilingStores& stores, FilingBatch& batch) {
    while (!batch.state->pending.empty())
        settleOldest(stores, batch);
}

} // namespace lumora
