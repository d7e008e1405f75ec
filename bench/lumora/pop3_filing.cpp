// Receives every message of a POP3 mailbox on 127.0.0.1:110 into In the way the running program does: the
// program's filer (FilingMailFiler) with the account's stores read from their files as the program reads them
// (junk predictor, address book, main and user spelling dictionaries) and the accounts list (which counts the
// retrievals), In shown in the window's view, which takes each new icon, and each stored message deleted on
// the server. In holds `prefill` emails before. Prints the time, the rate and the longest stall of the event
// loop (what the window would have been frozen for).
//
// The stores are a user's after months with --corpus <folder> (bench/mailcorpus.py writes it): the junk
// predictor trained on the folder's good/*.eml and junk/*.eml (kept as <folder>/Brain.dat for the next run),
// the address book holding the people of <folder>/people.txt ("name<TAB>address" a line). Without it they are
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
//   bench_pop3_filing <program folder> <user> <password> <prefill> [--seed] [--corpus <folder>]
#include "../LargeInFolder.h"

#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/Dictionary.h"
#include "lumora/engine/DownloadFiling.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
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
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

class BenchViewHooks : public lumora::MailboxHooks {
public:
    void repaint(int, int) override { ++repaints; }
    void pushUndo(const lumora::IconUndo&) override {}
    void learnJunk(const lumora::Email&, bool) override {}
    void emailShown(lumora::Email&, bool) override {}
    void newMailSeen() override {}
    int repaints = 0;
};

class BenchFilingWindow : public lumora::FilingWindow {
public:
    void setClassIcon(int) override {}
    void postTrayNewMail() override {}
    void playSoundAndWait(const QString&) override {}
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

// The junk predictor of a user who has filed the corpus's good and junk messages for months: read from the
// corpus folder's Brain.dat when an earlier run left it there, else learnt from the messages (parsed by the
// client's parser) and kept there.
std::unique_ptr<lumora::Brain> trainedBrain(const QString& corpus) {
    using namespace lumora;
    std::unique_ptr<Brain> brain;
    if (Brain_LoadFile(brain, corpus) == BrainLoad::Read)
        return brain;
    QTemporaryDir scratch; // where the parser puts attachments
    Email email;
    for (const bool junk : {false, true}) {
        const QDir dir(corpus + (junk ? "/junk" : "/good"));
        for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            email = Email();
            test::FeedMessage(email, file.readAll(), scratch.path());
            Brain_LearnEmail(*brain, email, junk);
            (junk ? brain->junkEmails : brain->goodEmails) += 1;
        }
    }
    Brain_Save(*brain, corpus);
    std::fprintf(stderr, "junk predictor trained on %d good and %d junk messages: %d words\n", brain->goodEmails,
                 brain->junkEmails, brain->index.words.size());
    return brain;
}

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <program folder> <user> <password> <prefill> [--seed]\n", argv[0]);
        return 2;
    }
    using namespace lumora;
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString account = QStringLiteral("Main");
    const int prefill = QByteArray(argv[4]).toInt();
    bool seedOnly = false;
    QString corpus;
    for (int i = 5; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--seed")
            seedOnly = true;
        else if (QByteArray(argv[i]) == "--corpus" && i + 1 < argc)
            corpus = QString::fromLocal8Bit(argv[++i]);
    }
    QDir().mkpath(program + "/Accounts/" + account);

    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.pop3Server = QStringLiteral("127.0.0.1");
    pair.smtpServer = QStringLiteral("127.0.0.1");
    pair.userName = QString::fromLocal8Bit(argv[2]);
    pair.password = QString::fromLocal8Bit(argv[3]);
    pair.leaveOnServer = 0; // deleted as each batch is stored, as the program does by default
    pair.timeoutSeconds = 60;
    ServerPairList pairs;
    Servers_Add(pairs, pair);
    Servers_Save(pairs, program);
    pair = pairs.pairs[0];

    AccountList accounts;
    Accounts_Add(accounts, account, account, QString(), {});
    accounts.current = 0;
    Accounts_Save(accounts, program);
    UserSettings user;
    UserSettings_Load(user, program, account);
    user.fullName = QStringLiteral("Bench User");
    user.emailAddress = QStringLiteral("bench@example.org");
    user.serverPairId = pair.id;
    if (prefill > 0 && !bench::WriteLargeInFolder(program, user.accountFolder, user.ownerId, prefill, 1)) {
        std::fprintf(stderr, "cannot write In\n");
        return 2;
    }
    user.lastEmailId = prefill;
    UserSettings_Save(user, program, account);
    // The stores a user's install has: the main dictionary the build made, the address book, the Brain.
    const QString builtDictionary = builtDataFile(kDictionaryFile);
    QFile::remove(program + u'/' + kDictionaryFile);
    if (builtDictionary.isEmpty() || !QFile::copy(builtDictionary, program + u'/' + kDictionaryFile)) {
        std::fprintf(stderr, "no built spelling dictionary (build the target lumora_dictionary)\n");
        return 2;
    }
    writeAddressBook(corpus, program, user.accountFolder);
    if (!Brain_Save(corpus.isEmpty() ? *Brain_Create() : *trainedBrain(corpus), program)) {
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
    std::unique_ptr<AddressBook> book;
    AddressBook_Load(book, program, user.accountFolder);
    std::unique_ptr<Dictionary> dictionary;
    Dictionary_Load(dictionary, program);
    UserDictionary_Load(*dictionary, program, user.accountFolder);
    std::unique_ptr<FolderList> folders = Folders_Create();
    Folders_Load(*folders, program, account);
    folders->current = kInFolder;

    // In, shown as the window shows it.
    Mailbox in;
    Mailbox_LoadIndex(in, program, user, QStringLiteral("In"));
    Email shown;
    IconScroll scroll;
    BenchViewHooks hooks;
    MailboxView view;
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

    FilingStores stores;
    stores.programFolder = program;
    stores.accounts = &accounts;
    stores.brain = brain.get();
    stores.general = &general;
    stores.user = &user;
    stores.addressBook = book.get();
    stores.dictionary = dictionary.get();
    stores.view = &view;
    BenchFilingWindow window;
    stores.window = &window;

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
    return received > 0 ? 0 : 1;
}
