// Receives every message of a POP3 mailbox on 127.0.0.1:110 into In the way the running program does: the
// program's filer (FilingMailFiler) with the account's stores read from their files as the program reads them
// (junk predictor, address book, main and user spelling dictionaries) and the accounts list (which counts the
// retrievals), In shown in the window's view, which takes each new icon, and each stored message deleted on
// the server. In holds `prefill` emails before. Prints the time, the rate and the longest stall of the event
// loop (what the window would have been frozen for).
//
// The stores are a user's after months with --corpus <folder> (bench/mailcorpus.py writes it): the junk
// predictor trained as the program trains it on the folder's good/*.eml and junk/*.eml, filed by the program's
// filing and the misfiled ones moved by the program's move (kept as <folder>/Brain.dat for the next run), the
// address book holding the people of <folder>/people.txt ("name<TAB>address" a line). Without it they are
// empty, as the older benchmark had them. The main spelling dictionary is the one the build makes.
//
// With --seed it only writes the stores of an install whose one server pair fetches from that server and
// whose In holds `prefill` emails, for the program itself to start from (ORVEL_ROOT set as the program's).
//
// Driven by bench/pop3-filing.py, which starts dovecot with 1,000 messages of 10 KB, measures poplib
// appending them to an mbox (an fsync per message, and per batch as ours), and runs this and the program
// itself for In holding 0, 10,000 and 50,000 emails. Needs root (dovecot on port 110); take the mail ports'
// turn as the tests do:
//
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   cmake --build build --target bench_pop3_filing lumora
//   sudo flock /tmp/orvel-mailports.lock bench/pop3-filing.py build
//
// With --junk-ids <file> (the Message-IDs of the junk among the messages, one a line) it then prints the junk
// caught and the good mail marked junk; with --verdicts it only prints those of the program folder's In and
// Junk (after the program itself received).
//
//   bench_pop3_filing <program folder> <user> <password> <prefill> [--seed | --verdicts] [--corpus <folder>]
//                     [--junk-ids <file>]
#include "../LargeInFolder.h"

#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Dictionary.h"
#include "lumora/engine/DownloadFiling.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/tests/FeedMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The hooks of the shown folder. A move into or out of Junk is learnt by the junk predictor, as the window's
// hook has it learnt (MainWindow::learnJunkMove).
class BenchViewHooks : public lumora::MailboxHooks {
public:
    void repaint(int, int) override { ++repaints; }
    void pushUndo(const lumora::IconUndo&) override {}
    void learnJunk(const lumora::Email& email, bool junk) override {
        if (brain)
            lumora::Brain_LearnMove(*brain, email, junk);
    }
    void emailShown(lumora::Email&, bool) override {}
    void newMailSeen() override {}
    lumora::Brain* brain = nullptr;
    int repaints = 0;
};

class BenchFilingWindow : public lumora::FilingWindow {
public:
    void setClassIcon(int) override {}
    void postTrayNewMail() override {}
    void queueSound(const QString&) override {}
};

// An account's stores as the window holds them while a receive files into it: In shown and arranged, the view
// and the filing's stores pointing at them. `brain` also learns the moves made through the view.
struct ShownAccount {
    ShownAccount(const QString& program, lumora::UserSettings& user, lumora::GeneralSettings& general,
                 lumora::AccountList& accounts, lumora::Brain* brain) {
        using namespace lumora;
        AddressBook_Load(book, program, user.accountFolder);
        Dictionary_Load(dictionary, program);
        UserDictionary_Load(*dictionary, program, user.accountFolder);
        folders = Folders_Create();
        Folders_Load(*folders, program, user.accountFolder);
        folders->current = kInFolder;
        Mailbox_LoadIndex(in, program, user, QStringLiteral("In"));
        hooks.brain = brain;
        view.programFolder = program;
        view.user = &user;
        view.general = &general;
        view.folders = folders.get();
        view.addressBook = book.get();
        view.dictionary = dictionary.get();
        view.current = &in;
        view.shown = &shown;
        view.iconScroll = &scroll;
        view.clientWidth = 1200;
        view.clientHeight = 800;
        view.hooks = &hooks;
        Mailbox_ArrangeIcons(&scroll, in, view.clientWidth, view.clientHeight, user.iconSortOrder, user.newestOnRight);
        stores.programFolder = program;
        stores.accounts = &accounts;
        stores.brain = brain;
        stores.general = &general;
        stores.user = &user;
        stores.addressBook = book.get();
        stores.dictionary = dictionary.get();
        stores.view = &view;
        stores.window = &window;
    }
    ShownAccount(const ShownAccount&) = delete;
    ShownAccount& operator=(const ShownAccount&) = delete;

    std::unique_ptr<lumora::AddressBook> book;
    std::unique_ptr<lumora::Dictionary> dictionary;
    std::unique_ptr<lumora::FolderList> folders;
    lumora::Mailbox in;
    lumora::Email shown;
    lumora::IconScroll scroll;
    BenchViewHooks hooks;
    lumora::MailboxView view;
    BenchFilingWindow window;
    lumora::FilingStores stores;
};

// The program's filer, with the longest time one message's filing and one batch's commit took: what the
// window's loop waits for when it stalls.
class TimedFiler : public lumora::FilingMailFiler {
public:
    using FilingMailFiler::FilingMailFiler;
    bool fileDownloadedEmail(lumora::Email& email, lumora::MimePart& root) override {
        QElapsedTimer t;
        t.start();
        const bool taken = FilingMailFiler::fileDownloadedEmail(email, root);
        longestFiling = std::max(longestFiling, t.nsecsElapsed());
        return taken;
    }
    QList<bool> commitTaken(int taken) override {
        QElapsedTimer t;
        t.start();
        QList<bool> stored = FilingMailFiler::commitTaken(taken);
        longestCommit = std::max(longestCommit, t.nsecsElapsed());
        return stored;
    }
    qint64 longestFiling = 0;
    qint64 longestCommit = 0;
};

// The account's address book with the corpus's people.
void writeAddressBook(const QString& corpus, const QString& program, const QString& account) {
    using namespace lumora;
    std::unique_ptr<AddressBook> book = AddressBook_Create();
    QFile people(corpus + "/people.txt");
    if (!corpus.isEmpty() && people.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : people.readAll().split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split('\t');
            if (fields.size() != 2)
                continue;
            PersonTexts texts;
            texts.name = QString::fromUtf8(fields[0]);
            texts.emailAddress = QString::fromUtf8(fields[1]);
            AddressBook_AddPerson(*book, texts, book->count() % kPictureColumns, book->count() % kPictureRows,
                                  QString(), 0);
        }
    }
    AddressBook_Save(*book, program, account);
}

// The account "Main" of `program` on the server pair `pair`, its user Bench User <bench@example.org>, with the
// corpus's people in its address book and the main spelling dictionary the build made.
bool writeAccount(const QString& program, const QString& corpus, lumora::ServerPair& pair, lumora::UserSettings& user,
                  int prefill) {
    using namespace lumora;
    const QString account = QStringLiteral("Main");
    QDir().mkpath(program + "/Accounts/" + account);
    ServerPairList pairs;
    Servers_Add(pairs, pair);
    Servers_Save(pairs, program);
    pair = pairs.pairs[0];
    AccountList accounts;
    Accounts_Add(accounts, account, account, QString(), {QStringLiteral("bench@example.org")});
    accounts.current = 0;
    Accounts_Save(accounts, program);
    UserSettings_Load(user, program, account);
    user.fullName = QStringLiteral("Bench User");
    user.emailAddress = QStringLiteral("bench@example.org");
    user.serverPairId = pair.id;
    if (prefill > 0 && !bench::WriteLargeInFolder(program, user.accountFolder, user.ownerId, prefill, 1)) {
        std::fprintf(stderr, "cannot write In\n");
        return false;
    }
    user.lastEmailId = prefill;
    UserSettings_Save(user, program, account);
    const QString builtDictionary = builtDataFile(kDictionaryFile);
    QFile::remove(program + u'/' + kDictionaryFile);
    if (builtDictionary.isEmpty() || !QFile::copy(builtDictionary, program + u'/' + kDictionaryFile)) {
        std::fprintf(stderr, "no built spelling dictionary (build the target lumora_dictionary)\n");
        return false;
    }
    writeAddressBook(corpus, program, user.accountFolder);
    return true;
}

// The junk predictor of a user who has received the corpus's messages over months, starting from none, as the
// program teaches it: good and junk mixed as they come, received 100 at a time, each filed by the program's
// filing (into Junk or In as the predictor judged it then, and learnt so once its batch is stored); after each
// receive the user moves what was filed wrongly with the program's own move, as Ctrl+J does (junk from In into
// Junk, good mail from Junk into In), which the predictor learns from. Read from the corpus folder's Brain.dat
// when an earlier run left it there, else trained so and kept there.
std::unique_ptr<lumora::Brain> trainedBrain(const QString& corpus) {
    using namespace lumora;
    std::unique_ptr<Brain> brain;
    if (Brain_LoadFile(brain, corpus) == BrainLoad::Read)
        return brain;
    brain = Brain_Create();
    QTemporaryDir home; // the user's program folder while it learns
    const QString program = home.path();
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    UserSettings user;
    if (!writeAccount(program, corpus, pair, user, 0))
        return nullptr;
    AccountList accounts;
    Accounts_Load(accounts, program);
    accounts.current = 0;
    GeneralSettings general;
    GeneralSettings_SetDefaults(general, 1280);
    ShownAccount shownAccount(program, user, general, accounts, brain.get());
    FilingStores& stores = shownAccount.stores;
    MailboxView& view = shownAccount.view;
    Mailbox& shownBox = shownAccount.in;
    FolderList* folders = shownAccount.folders.get();

    // Two good messages to one junk, as the corpus holds them.
    QStringList files[2];
    for (const bool junk : {false, true}) {
        const QDir dir(corpus + (junk ? "/junk" : "/good"));
        for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
            files[junk].append(dir.filePath(name));
    }
    QList<std::pair<QString, bool>> mail;
    for (qsizetype g = 0, j = 0; g < files[0].size() || j < files[1].size();) {
        const bool junk = j < files[1].size() && (g >= files[0].size() || j * files[0].size() <= g * files[1].size());
        mail.append({files[junk][junk ? j++ : g++], junk});
    }
    QTemporaryDir scratch; // where the parser puts attachments
    constexpr qsizetype kReceive = 100;
    int moved = 0;
    for (qsizetype first = 0; first < mail.size(); first += kReceive) {
        FilingBatch batch;
        stores.batch = &batch;
        QSet<std::int32_t> junkInIn, goodInJunk;
        for (qsizetype i = first; i < std::min(mail.size(), first + kReceive); ++i) {
            QFile file(mail[i].first);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            Email email;
            std::unique_ptr<MimePart> root = test::FeedMessage(email, file.readAll(), scratch.path());
            email.receivedTime = Dates_Now();
            const FilingResult filed = Filing_FileDownloadedEmail(stores, pair, email, root.get());
            MimePart_Destroy(root);
            if (filed.stored && filed.junk != mail[i].second)
                (mail[i].second ? junkInIn : goodInJunk).insert(filed.id);
        }
        stores.batch = nullptr;
        Filing_CommitBatch(stores, batch);
        // The user's corrections, each the program's move of one email.
        for (const std::int32_t id : junkInIn) {
            Mailbox_DismissIcon(view, Mailbox_FindById(shownBox, id), folders->folders[kJunkFolder].stem);
            ++moved;
        }
        if (!goodInJunk.isEmpty()) {
            Mailbox_ChangeFolder(view, kJunkFolder);
            for (const std::int32_t id : goodInJunk) {
                Mailbox_DismissIcon(view, Mailbox_FindById(shownBox, id), folders->folders[kInFolder].stem);
                ++moved;
            }
            Mailbox_ChangeFolder(view, kInFolder);
        }
    }
    Brain_Save(*brain, corpus);
    std::fprintf(stderr,
                 "junk predictor trained on %d messages as the program files them, %d of them moved by the user: "
                 "%d good and %d junk learnt, %d words\n",
                 int(mail.size()), moved, brain->goodEmails, brain->junkEmails, brain->index.words.size());
    return brain;
}

// Where the mail went: the messages whose Message-ID is a line of `junkIdsFile` are junk, the other received
// ones good (In's prefill has none). Prints the junk caught (filed in Junk) and the good mail marked junk.
void printVerdicts(const QString& program, const QString& junkIdsFile) {
    using namespace lumora;
    QSet<QString> junkIds;
    QFile list(junkIdsFile);
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(junkIdsFile));
        return;
    }
    for (const QByteArray& line : list.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            junkIds.insert(QString::fromUtf8(line.trimmed()));
    UserSettings user;
    UserSettings_Load(user, program, QStringLiteral("Main"));
    static const QRegularExpression messageId(QStringLiteral("^Message-ID:\\s*(\\S+)"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::MultilineOption);
    int filed[2][2] = {}; // [junk][filed in Junk]
    for (const bool inJunk : {false, true}) {
        const QString stem = inJunk ? QStringLiteral("Junk") : QStringLiteral("In");
        Mailbox box;
        Mailbox_LoadIndex(box, program, user, stem);
        Email email;
        for (const MailboxIcon& icon : box.icons) {
            if (icon.deleted || !Emails_Load(email, program, user.accountFolder, stem, icon.recordOffset))
                continue;
            const QRegularExpressionMatch m = messageId.match(email.headerText);
            if (m.hasMatch())
                ++filed[junkIds.contains(m.captured(1)) ? 1 : 0][inJunk ? 1 : 0];
        }
    }
    std::printf("junk caught %d of %d, good mail marked junk %d of %d\n", filed[1][1], filed[1][0] + filed[1][1],
                filed[0][1], filed[0][0] + filed[0][1]);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s <program folder> <user> <password> <prefill> [--seed | --verdicts] [--corpus <folder>] "
                     "[--junk-ids <file>]\n",
                     argv[0]);
        return 2;
    }
    using namespace lumora;
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString account = QStringLiteral("Main");
    const int prefill = QByteArray(argv[4]).toInt();
    bool seedOnly = false;
    bool verdictsOnly = false;
    QString corpus;
    QString junkIds;
    for (int i = 5; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--seed")
            seedOnly = true;
        else if (QByteArray(argv[i]) == "--corpus" && i + 1 < argc)
            corpus = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--junk-ids" && i + 1 < argc)
            junkIds = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--verdicts")
            verdictsOnly = true;
    }
    if (verdictsOnly) {
        printVerdicts(program, junkIds);
        return 0;
    }
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.pop3Server = QStringLiteral("127.0.0.1");
    pair.smtpServer = QStringLiteral("127.0.0.1");
    pair.userName = QString::fromLocal8Bit(argv[2]);
    pair.password = QString::fromLocal8Bit(argv[3]);
    pair.leaveOnServer = 0; // deleted as each batch is stored, as the program does by default
    pair.timeoutSeconds = 60;
    UserSettings user;
    if (!writeAccount(program, corpus, pair, user, prefill))
        return 2;
    AccountList accounts;
    Accounts_Load(accounts, program);
    accounts.current = 0;
    // The stores a user's install has: the main dictionary the build made, the address book, the Brain.
    std::unique_ptr<Brain> learnt = corpus.isEmpty() ? Brain_Create() : trainedBrain(corpus);
    if (!learnt) {
        std::fprintf(stderr, "cannot train the Brain\n");
        return 2;
    }
    if (!Brain_Save(*learnt, program)) {
        std::fprintf(stderr, "cannot write the Brain\n");
        return 2;
    }
    if (seedOnly) {
        // A started install: no question at the start, no check of its own.
        GeneralSettings general;
        GeneralSettings_SetDefaults(general, 1280);
        general.noStartupCheck = 1;
        general.defaultClientDeclined = 1;
        general.autoCheckMinutes = 0;
        GeneralSettings_Save(general, program);
        return 0;
    }
    GeneralSettings general;
    GeneralSettings_SetDefaults(general, 1280);
    std::unique_ptr<Brain> brain;
    Brain_LoadFile(brain, program);
    // In, shown as the window shows it.
    ShownAccount shownAccount(program, user, general, accounts, brain.get());
    FilingStores& stores = shownAccount.stores;
    Mailbox& in = shownAccount.in;
    BenchViewHooks& hooks = shownAccount.hooks;

    MailSocket socket(MailSocket::Kind::Pop3);
    Pop3Session session(socket);
    TimedFiler filer(stores, pair, 0);

    // The longest stall of the event loop: the longest gap between two ticks of a 5 ms timer (what the
    // window would have been frozen for).
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    heartbeat.start();

    QObject::connect(&session, &Pop3Session::finished, &app, &QCoreApplication::quit);
    QElapsedTimer timer;
    timer.start();
    session.start(pair, 0, program, filer, &accounts);
    app.exec();
    const double seconds = timer.elapsed() / 1000.0;
    int received = 0;
    for (const MailboxIcon& icon : in.icons)
        received += icon.deleted ? 0 : 1;
    received -= prefill;
    std::printf("%d messages into In of %d in %.2f s: %.0f messages/s, longest stall %.0f ms (longest filing of a "
                "message %.0f ms, of a batch's commit %.0f ms), %d repaints\n",
                received, prefill, seconds, received / seconds, longestGap / 1e6, filer.longestFiling / 1e6,
                filer.longestCommit / 1e6, hooks.repaints);
    if (!junkIds.isEmpty())
        printVerdicts(program, junkIds);
    return received > 0 ? 0 : 1;
}
