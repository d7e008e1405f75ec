// A receive from a real POP3 server and a move of 1,000 emails between folders, each killed again and again at
// a random moment: after every kill (and the next start) each folder reads, each message is stored whole once or
// not at all and live in one folder, every id recorded as downloaded names a stored message, and a message gone
// from the server is stored.
//
// With the exit loop below, these loops take a few minutes: they run only with ORVEL_LONG_TESTS=1 (the "long" test of
// CTest sets it). The kill moments come from a seed the test prints; ORVEL_KILL_SEED=<seed> draws the same moments
// again.

#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/DownloadFiling.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/MailClient.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"

#include "BoxRecorder.h"
#include "DovecotServer.h"
#include "platform/Folders.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace lumora;

namespace {

const QString kKillAccount = QStringLiteral("Main");

QString killLoopProgram() {
    return platform::programFolder(QStringLiteral("lumora"));
}

// Boxes of a child go to its output with a mark the parent looks for.
class KillLoopBoxPrinter : public MessageSink {
public:
    int show(const QString& title, const QString& text, MessageIcon, int) override {
        std::printf("box: %s: %s\n", qPrintable(title), qPrintable(text));
        std::fflush(stdout);
        return 1;
    }
};

class KillLoopHooks : public MailboxHooks {
public:
    void repaint(int, int) override {}
    void pushUndo(const IconUndo&) override {}
    void learnJunk(const Email&, bool) override {}
    void emailShown(Email&, bool) override {}
    void newMailSeen() override {}
};

// The last line of a message's text: a stored text that holds it is whole.
QString killLoopEnd(int number) {
    return QStringLiteral("End of message %1.").arg(number);
}

QByteArray killLoopMessage(int number) {
    QByteArray m =
        "From: Sender Person <sender@example.org>\r\nTo: Me Myself <me@home.example>\r\nSubject: Kill loop " +
        QByteArray::number(number) + "\r\nDate: Tue, 15 Dec 2026 06:00:00 +0000\r\nMessage-ID: <kill-" +
        QByteArray::number(number) + "@example.org>\r\nX-Mailer: Test Mailer\r\n\r\n";
    // Texts of different lengths, so that writes end at different places in the files.
    for (int line = 0; line < 5 + (number * 37) % 120; ++line)
        m += "Line " + QByteArray::number(line) + " of the message, long enough to fill a little space here.\r\n";
    return m + killLoopEnd(number).toLatin1() + "\r\n";
}

// The number in a stored subject "Kill loop <n>" or "Moved <n>"; 0 for any other.
int killLoopNumber(const QString& subject, const QString& prefix) {
    if (!subject.startsWith(prefix))
        return 0;
    return subject.mid(prefix.size()).toInt();
}

QString movedSubject(int id) {
    return QStringLiteral("Moved %1").arg(id);
}

QString movedText(int id) {
    return QString(40 + (id * 97) % 3000, QChar(u'a' + id % 26)) + killLoopEnd(id);
}

// The program's stores as the main window holds them while In is open, with the program's filer.
struct KillLoopClient {
    QString program = killLoopProgram();
    AccountList accounts;
    ServerPairList pairs;
    UserSettings user;
    GeneralSettings general;
    std::unique_ptr<Brain> brain;
    std::unique_ptr<AddressBook> book;
    std::unique_ptr<FolderList> folders = Folders_Create();
    Mailbox current;
    Email shown;
    KillLoopHooks hooks;
    MailboxView view;
    FilingStores stores;

    explicit KillLoopClient(int folder) {
        Accounts_Load(accounts, program);
        Servers_Load(pairs, program);
        UserSettings_Load(user, program, kKillAccount);
        GeneralSettings_Load(general, program, 1280);
        Brain_Load(brain, program);
        AddressBook_Load(book, program, kKillAccount);
        Folders_Load(*folders, program, kKillAccount);
        folders->current = folder;
        Mailbox_SettleMoves(program, user); // as the program's start does
        view.programFolder = program;
        view.user = &user;
        view.general = &general;
        view.folders = folders.get();
        view.addressBook = book.get();
        view.current = &current;
        view.shown = &shown;
        view.hooks = &hooks;
        Mailbox_LoadIndex(current, program, user, folders->folders[std::size_t(folder)].stem);
        stores.programFolder = program;
        stores.accounts = &accounts;
        stores.brain = brain.get();
        stores.general = &general;
        stores.user = &user;
        stores.addressBook = book.get();
        stores.view = &view;
    }
};

} // namespace

// One Ctrl+M's receive of pair 0 with the program's filer, In open. Says "ready" before it connects.
ORVEL_TEST_CHILD(killLoopReceive) {
    KillLoopBoxPrinter printer;
    setMessageSink(&printer);
    KillLoopClient client(kInFolder);
    if (client.pairs.count() == 0)
        return 2;
    const ServerPair& pair = client.pairs.pairs[0];
    FilingMailFiler filer(client.stores, pair, 0);
    MailSocket socket(MailSocket::Kind::Pop3);
    Pop3Session session(socket);
    bool finished = false;
    QObject::connect(&session, &Pop3Session::finished, [&] { finished = true; });
    std::printf("ready\n");
    std::fflush(stdout);
    if (!session.start(pair, 0, client.program, filer, &client.accounts))
        return 3;
    QDeadlineTimer deadline(300000);
    while (!finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    return finished ? 0 : 4;
}

// Stores emails args[0] .. args[1] into In, the index kept in memory between them.
ORVEL_TEST_CHILD(killLoopSeed) {
    const QString program = killLoopProgram();
    UserSettings user;
    UserSettings_Load(user, program, kKillAccount);
    Mailbox in;
    Mailbox_LoadIndex(in, program, user, QStringLiteral("In"));
    for (int id = args.value(0).toInt(); id <= args.value(1).toInt(); ++id) {
        Email email;
        Email_SetSubject(email, movedSubject(id), kSubjectAsIs);
        Email_SetText(email, movedText(id));
        email.received = 1;
        email.state = kStateRead;
        MailboxIcon icon;
        icon.id = id;
        icon.received = 1;
        icon.state = kStateRead;
        icon.setSubject(email.subject);
        if (!Mailbox_AppendEmail(in, program, user, email, icon, QStringLiteral("In"), 1))
            return 2;
    }
    user.lastEmailId = std::max(user.lastEmailId, args.value(1).toInt());
    return UserSettings_Save(user, program, kKillAccount) == 1 ? 0 : 3;
}

// Moves every email of folder args[0] to folder args[1] as dismissing them all at once does. Says "ready" first.
ORVEL_TEST_CHILD(killLoopMove) {
    KillLoopBoxPrinter printer;
    setMessageSink(&printer);
    KillLoopClient client(args.value(0).toInt());
    for (MailboxIcon& icon : client.current.icons)
        icon.marked = icon.deleted ? 0 : 1;
    std::printf("ready\n");
    std::fflush(stdout);
    Mailbox_DismissMarked(client.view, args.value(1).toInt());
    return 0;
}

class KillLoopTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        if (qEnvironmentVariableIntValue("ORVEL_LONG_TESTS") != 1)
            GTEST_SKIP() << "a long test: runs with ORVEL_LONG_TESTS=1";
        program = killLoopProgram();
        ASSERT_TRUE(QDir().mkpath(program + "/Accounts/Main"));
        AccountList accounts;
        Accounts_Add(accounts, kKillAccount, kKillAccount, QString(), {});
        ASSERT_EQ(Accounts_Save(accounts, program), 1);
        GeneralSettings general;
        GeneralSettings_SetDefaults(general, 1280);
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
        UserSettings_Load(user, program, kKillAccount);
        user.fullName = QStringLiteral("Me Myself");
        user.emailAddress = QStringLiteral("me@home.example");
        ASSERT_EQ(UserSettings_Save(user, program, kKillAccount), 1);
        std::unique_ptr<AddressBook> book = AddressBook_Create();
        ASSERT_EQ(AddressBook_Save(*book, program, kKillAccount), 1);
        Brain_Save(*Brain_Create(), program);

        const QByteArray given = qgetenv("ORVEL_KILL_SEED");
        seed = given.isEmpty() ? std::random_device()() : given.toUInt();
        std::printf("kill moments drawn with ORVEL_KILL_SEED=%u\n", seed);
        std::fflush(stdout);
        RecordProperty("kill_seed", std::to_string(seed));
        random.seed(seed);
    }
    void TearDown() override {
        server.reset();
        EngineStoreTest::TearDown();
    }

    QString box(const QString& stem) const { return Emails_BoxPath(program, kKillAccount, stem); }

    // Every folder of the account opens readable, each live record whole; the numbers its subjects carry
    // (with `prefix`), by folder stem, in order of the index.
    QMap<QString, QList<int>> readFolders(const QString& prefix) {
        FolderList list;
        Folders_Load(list, program, kKillAccount);
        EXPECT_FALSE(list.refusedFile);
        QMap<QString, QList<int>> numbers;
        for (const Folder& folder : list.folders) {
            Mailbox m;
            const IndexRead read = Mailbox_ReadIndex(m, box(folder.stem), user.ownerId);
            EXPECT_TRUE(read == IndexRead::Read || read == IndexRead::Missing) << folder.stem.toStdString();
            for (const MailboxIcon& icon : m.icons) {
                if (icon.deleted)
                    continue;
                Email e;
                EXPECT_TRUE(Emails_Load(e, program, kKillAccount, folder.stem, icon.recordOffset))
                    << folder.stem.toStdString() << " " << icon.id;
                const int number = killLoopNumber(e.subject, prefix);
                EXPECT_GT(number, 0) << e.subject.toStdString();
                EXPECT_EQ(icon.subject(), e.subject);
                EXPECT_TRUE(e.body.contains(killLoopEnd(number))) << "a text not whole: " << e.subject.toStdString();
                numbers[folder.stem] << number;
            }
        }
        EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
        boxes.clear();
        return numbers;
    }

    // The message numbers on the server. Read twice, a little apart, and joined: the server renames its
    // files while it lets a session go, and a name read in the middle of that may be missed once.
    QSet<int> onServer() {
        QSet<int> numbers;
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString& name : server->messageNames(QStringLiteral("alice")))
                numbers.insert(name.section(u'.', 0, 0).toInt());
            QThread::msleep(100);
        }
        return numbers;
    }

    // Starts `child`, waits for its "ready", lets it run for a random time up to `spanMs`, then kills it.
    // True when it ended by itself first (an exit code of 0 then, and no box).
    // `ranMs`, when given, is how long the child ran after it was ready.
    bool runAndKill(const QString& child, const QStringList& args, int spanMs, std::string* trace,
                    qint64* ranMs = nullptr) {
        std::unique_ptr<QProcess> process = orvel::test::startChild(child, args);
        QByteArray output;
        QDeadlineTimer ready(120000);
        while (!output.contains("ready\n") && process->state() != QProcess::NotRunning && !ready.hasExpired())
            if (process->waitForReadyRead(500))
                output += process->readAll();
        const int delay = std::uniform_int_distribution<int>(0, spanMs)(random);
        *trace = child.toStdString() + " killed " + std::to_string(delay) + " ms after ready";
        QElapsedTimer ran;
        ran.start();
        const bool ended = process->waitForFinished(delay);
        if (ranMs)
            *ranMs = ran.elapsed();
        if (!ended) {
            process->kill();
            process->waitForFinished(60000);
        }
        output += process->readAll();
        EXPECT_FALSE(output.contains("box: ")) << *trace << "\n" << output.data();
        if (ended) {
            EXPECT_TRUE(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0) << *trace << "\n"
                                                                                                   << output.data();
        }
        return ended;
    }

    // Stored at most once in all the folders together; the numbers stored.
    QSet<int> storedOnce(const QMap<QString, QList<int>>& folders) {
        QSet<int> stored;
        for (auto it = folders.begin(); it != folders.end(); ++it)
            for (int number : it.value()) {
                EXPECT_FALSE(stored.contains(number)) << "message " << number << " stored twice";
                stored.insert(number);
            }
        return stored;
    }

    // Dovecot on the POP3 port with the user alice, and pair 0 fetching from it.
    void startServer() {
        server = std::make_unique<DovecotServer>();
        server->addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        // Each message's unique id is its file's name, so that a recorded id names its message.
        server->addConfig(QStringLiteral("pop3_uidl_format = %f\n"));
        ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
        ServerPairList pairs;
        ServerPair pair;
        ServerPair_SetDefaults(pair);
        pair.pop3Server = QStringLiteral("127.0.0.1");
        pair.smtpServer = QStringLiteral("127.0.0.1");
        pair.userName = QStringLiteral("alice");
        pair.password = QStringLiteral("secret");
        pair.timeoutSeconds = 30;
        Servers_Add(pairs, pair);
        ASSERT_EQ(Servers_Save(pairs, program), 1);
    }

    // `count` more messages on the server, numbered on from the last.
    void add(int count) {
        for (int i = 0; i < count; ++i) {
            ++added;
            server->addMessage(QStringLiteral("alice"), QStringLiteral("%1.kill.test").arg(added),
                               killLoopMessage(added));
        }
    }

    // 20 messages received by a run of the child that ends by itself, every one stored and none left on the
    // server; `took` says how long it took, in milliseconds.
    void firstReceive(qint64& took) {
        add(20);
        QElapsedTimer clock;
        clock.start();
        const auto first = orvel::test::runChild("killLoopReceive", {}, 300000);
        took = clock.elapsed();
        ASSERT_TRUE(first.finished && first.exitCode == 0) << first.output.data();
        ASSERT_EQ(checkReceived("first receive").size(), 20);
        ASSERT_EQ(onServer().size(), 0);
    }

    // Each message received is stored whole once, each id recorded names a stored message, and none is lost;
    // the numbers stored.
    QSet<int> checkReceived(const std::string& trace) {
        SCOPED_TRACE(trace);
        const QSet<int> stored = storedOnce(readFolders(QStringLiteral("Kill loop ")));
        for (const QByteArray& id : Pop3_LoadDownloaded(program, 0)) {
            const int number = QString::fromLatin1(id).section(u'.', 0, 0).toInt();
            EXPECT_TRUE(stored.contains(number)) << "recorded as downloaded but not stored: " << id.data();
        }
        const QSet<int> there = onServer();
        for (int number = 1; number <= added; ++number)
            EXPECT_TRUE(there.contains(number) || stored.contains(number)) << "message " << number << " lost";
        return stored;
    }

    QString program;
    UserSettings user;
    std::unique_ptr<DovecotServer> server;
    int added = 0; // messages put on the server
    unsigned seed = 0;
    std::mt19937 random;
};

TEST_F(KillLoopTest, ReceiveKilledAtRandomMomentsKeepsEveryFolderReadableAndEachMessageOnce) {
    if (!DovecotServer::available())
        GTEST_SKIP() << "needs root and dovecot-pop3d";
    startServer();
    if (HasFatalFailure())
        return;

    // A first receive that ends by itself: the measure of the kill moments (never a bound of the test).
    qint64 took = 0;
    firstReceive(took);
    if (HasFatalFailure())
        return;
    int span = int(std::clamp<qint64>(took * 10, 300, 6000));

    add(280);
    int killed = 0;
    for (int round = 1; round <= 30 || killed < 30; ++round) {
        ASSERT_LE(round, 90) << "the child ends before the kill round after round";
        std::string trace;
        qint64 ran = 0;
        const bool ended = runAndKill("killLoopReceive", {}, span, &trace, &ran);
        trace = "round " + std::to_string(round) + ": " + trace + " (ORVEL_KILL_SEED=" + std::to_string(seed) + ")";
        // Kill within a session of that length next: counted from the moment the child is ready, as the kill is,
        // for a quick receive is short beside the child's start.
        if (ended)
            span = int(std::max<qint64>(20, ran));
        else
            ++killed;
        checkReceived(trace);
        if (HasFailure())
            return;
        add(8);
    }

    // Once a receive ends by itself, every message is stored once and none is left on the server.
    const auto last = orvel::test::runChild("killLoopReceive", {}, 300000);
    ASSERT_TRUE(last.finished && last.exitCode == 0) << last.output.data();
    EXPECT_FALSE(last.output.contains("box: ")) << last.output.data();
    EXPECT_EQ(checkReceived("last receive").size(), added);
    EXPECT_TRUE(onServer().isEmpty());
}

TEST_F(KillLoopTest, MoveOfAThousandEmailsKilledAtRandomMomentsLosesNoneAndDoublesNone) {
    constexpr int kEmails = 1000;
    const auto seeded = orvel::test::runChild("killLoopSeed", {"1", QString::number(kEmails)}, 600000);
    ASSERT_TRUE(seeded.finished && seeded.exitCode == 0) << seeded.output.data();
    const QString in = QStringLiteral("In");
    const QString done = QStringLiteral("Done");

    // Checks the folders; the count of live emails in In.
    const auto check = [&](const std::string& trace) {
        SCOPED_TRACE(trace);
        Mailbox_SettleMoves(program, user); // the next start
        QMap<QString, QList<int>> folders = readFolders(QStringLiteral("Moved "));
        const QList<int> inIds = folders.take(in);
        const QList<int> doneIds = folders.take(done);
        for (auto it = folders.begin(); it != folders.end(); ++it)
            EXPECT_TRUE(it.value().isEmpty()) << "moved into " << it.key().toStdString();
        const QSet<int> inSet(inIds.begin(), inIds.end());
        const QSet<int> doneSet(doneIds.begin(), doneIds.end());
        EXPECT_EQ(inSet.size(), inIds.size()) << "an email twice in In";
        EXPECT_EQ(doneSet.size(), doneIds.size()) << "an email twice in Done";
        // A kill after the target gained an email and before the source gave it up leaves that one email in
        // both only until the next start settles the move.
        EXPECT_TRUE((inSet & doneSet).isEmpty()) << "an email live in both folders";
        EXPECT_EQ((inSet | doneSet).size(), kEmails) << "emails lost";
        return inSet.size() - (inSet & doneSet).size();
    };
    qsizetype inCount = check("seeded");
    ASSERT_EQ(inCount, kEmails);

    // A move of 1,000 takes far longer than the kill moments' span: nearly every round is cut short.
    int span = 2000;
    int killed = 0;
    for (int round = 1; round <= 30 || killed < 30; ++round) {
        ASSERT_LE(round, 90) << "the child ends before the kill round after round";
        // From the fuller folder, so that each round has hundreds to move.
        const bool fromIn = inCount * 2 >= kEmails;
        const QStringList args = {QString::number(fromIn ? kInFolder : kDoneFolder),
                                  QString::number(fromIn ? kDoneFolder : kInFolder)};
        std::string trace;
        QElapsedTimer took;
        took.start();
        if (runAndKill("killLoopMove", args, span, &trace))
            span = int(std::max<qint64>(100, took.elapsed() / 2)); // a fast machine: kill within half of that next
        else
            ++killed;
        trace = "round " + std::to_string(round) + ": " + trace + " (ORVEL_KILL_SEED=" + std::to_string(seed) + ")";
        inCount = check(trace);
        if (HasFailure())
            return;
    }

    // A last move that ends by itself puts every email in Done once.
    const auto last =
        orvel::test::runChild("killLoopMove", {QString::number(kInFolder), QString::number(kDoneFolder)}, 600000);
    ASSERT_TRUE(last.finished && last.exitCode == 0) << last.output.data();
    EXPECT_EQ(check("last move"), 0);
}

// The program ends at a random moment of a receive from dovecot, round after round, and each exit compacts In:
// the session stops first, storing whole what it took, and every message then opens its own text.
TEST_F(KillLoopTest, ExitAtRandomMomentsOfAReceiveWithInCompactedKeepsEveryMessagesText) {
    if (!DovecotServer::available())
        GTEST_SKIP() << "needs root and dovecot-pop3d";
    startServer();
    if (HasFatalFailure())
        return;
    // A first receive that ends by itself makes In and measures the exit moments' span.
    qint64 took = 0;
    firstReceive(took);
    if (HasFatalFailure())
        return;
    const int span = int(std::clamp<qint64>(took * 2, 200, 4000));

    // Exits that fell while the session held messages it took and had not stored: the state whose end must
    // store them whole. Every other round waits for it rather than for a random moment, so that it is met.
    int heldExits = 0;
    qsizetype storedSoFar = 20; // by the first receive
    for (int round = 1; round <= 30; ++round) {
        add(12);
        const bool whileHeld = round % 2 == 0;
        const int delay = std::uniform_int_distribution<int>(0, span)(random);
        int held = 0;
        std::string trace = "round " + std::to_string(round) + ": exit " +
                            (whileHeld ? std::string("once messages are held") : std::to_string(delay) + " ms") +
                            " into the receive (ORVEL_KILL_SEED=" + std::to_string(seed) + ")";
        {
            MailClient client(program);
            client.loadProgramSettings(1280, 1024);
            ASSERT_EQ(client.loadAccountList(), 1);
            client.openAccount({});
            client.createSessions();
            client.startSendReceive(ORIGIN_RECEIVE_ONLY);
            // Only a receive that never takes a message runs into the held rounds' bound.
            QDeadlineTimer moment(whileHeld ? 4 * span : delay);
            while (!moment.hasExpired() && !(whileHeld && client.pop3Session()->takenCount() > 0))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            held = client.pop3Session()->takenCount();
            if (held > 0) {
                ++heldExits;
                trace += ", " + std::to_string(held) + " messages held";
            }
            makeTheNextExitCompact(client.folders()->count(), kInFolder);
            client.saveOnExit();
            client.stopSessions(); // as the window's end does after its loop
            client.closeStores();
        }
        const qsizetype stored = checkReceived(trace).size();
        // What the session held is stored by its end, not left on the server.
        EXPECT_GE(stored, storedSoFar + held) << trace;
        storedSoFar = stored;
        if (HasFailure())
            return;
    }
    EXPECT_GE(heldExits, 15) << "too few exits fell while the session held messages it took";
}
