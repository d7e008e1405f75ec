#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/tests/DialogDriver.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/SmtpSession.h"
#include "lumora/engine/tests/FakeMailTransport.h"
#include "lumora/engine/tests/ScriptedPop3.h"

#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/sound/SoundModule.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/WaveSound.h"
#include "tests/support/OrvelTest.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace lumora {
namespace {

using platform::ui::DialogSeam;

constexpr std::int64_t kWritten = 133000000000000000LL;

// A program folder with one account "Main" (Ann) on pair 0, no start-up check and no default-client
// question, and the main window made from it. The sessions talk to scripted connections that record where
// they connect.
class SessionDriverTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        GeneralSettings_SetDefaults(general, 1280);
        general.noStartupCheck = 1;
        general.defaultClientDeclined = 1;
        ServerPair pair;
        ServerPair_SetDefaults(pair);
        pair.pop3Server = QStringLiteral("pop0.example.test");
        pair.smtpServer = QStringLiteral("smtp0.example.test");
        pair.userName = QStringLiteral("ann");
        pair.password = QStringLiteral("secret");
        Servers_Add(pairs, pair);
        addAccount(QStringLiteral("Main"), 0);
    }

    void TearDown() override {
        window.reset();
        OrvelTest::TearDown();
    }

    void addAccount(const QString& name, std::int32_t pairId, const QStringList& addresses = {}) {
        Accounts_Add(accounts, name, name, QString(), addresses);
        UserSettings user;
        UserSettings_Load(user, program, name);
        user.fullName = name + QStringLiteral(" Example");
        user.emailAddress = name.toLower() + QStringLiteral("@example.test");
        user.serverPairId = pairId;
        UserSettings_Save(user, program, name);
        std::unique_ptr<AddressBook> book = AddressBook_Create();
        AddressBook_Save(*book, program, name);
    }

    // Main's address book: each person (name, address, sound) in a folder of its own from 3 on.
    void savePeopleWithSounds(const QList<QStringList>& people) {
        std::unique_ptr<AddressBook> book = AddressBook_Create();
        int folder = 3;
        for (const QStringList& person : people) {
            PersonTexts texts;
            texts.name = person[0];
            texts.emailAddress = person[1];
            AddressBook_AddPerson(*book, texts, folder++, 2, person[2], 4);
        }
        ASSERT_EQ(AddressBook_Save(*book, program, QStringLiteral("Main")), 1);
    }

    // An email of Main queued for sending in Out.
    void queueEmail() {
        UserSettings user;
        UserSettings_Load(user, program, QStringLiteral("Main"));
        Email e;
        Email_Clear(e);
        Email_SetSubject(e, QStringLiteral("Queued"), 0);
        Email_SetText(e, QStringLiteral("Body"));
        e.recipients.append({QStringLiteral("Bob"), QStringLiteral("bob@example.test")});
        e.state = kStateQueued;
        e.date = kWritten;
        e.createdTime = kWritten;
        MailboxIcon icon;
        icon.id = 50;
        icon.state = e.state;
        icon.setSubject(e.subject);
        ASSERT_TRUE(Mailbox_StoreEmail(program, user, e, icon, QStringLiteral("Out"), 1));
    }

    void start() {
        GeneralSettings_Save(general, program);
        // A Brain of its own, so that none is offered to be built.
        Brain_Save(*Brain_Create(), program);
        Servers_Save(pairs, program);
        Accounts_Save(accounts, program);
        window = std::make_unique<MainWindow>(program);
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        window->client().pop3Socket()->setTransportFactory([this] { return transport(pop3Hosts, failConnects); });
        window->client().smtpSocket()->setTransportFactory([this] { return transport(smtpHosts, false); });
    }

    // A peer that accepts the connection and then says nothing (or refuses it), noting the host; a POP3 peer
    // answers as `pop3Script` says when there is one.
    std::unique_ptr<MailTransport> transport(QStringList& hosts, bool fail) {
        auto t = std::make_unique<FakeMailTransport>();
        t->failConnect = fail;
        t->unknownHost = unknownHosts;
        QStringList* list = &hosts;
        if (pop3Script && list == &pop3Hosts) {
            pop3Script->attach(*t);
            t->onConnected = [list](FakeMailTransport& f) {
                list->append(f.host);
                f.replyLine("+OK ready");
            };
            return t;
        }
        t->onConnected = [list](FakeMailTransport& f) { list->append(f.host); };
        if (fail)
            list->append(QStringLiteral("refused"));
        return t;
    }

    void tick1(int n = 1) {
        for (int i = 0; i < n; ++i)
            window->onTimer1();
    }
    void tick2(int n = 1) {
        for (int i = 0; i < n; ++i)
            window->onTimer2();
    }
    // Lets posted commands and the peers' answers run.
    static void settle(int ms = 200) { QTest::qWait(ms); }

    QString program;
    GeneralSettings general;
    ServerPairList pairs;
    AccountList accounts;
    std::unique_ptr<MainWindow> window;
    QStringList pop3Hosts;
    QStringList smtpHosts;
    bool failConnects = false;
    bool unknownHosts = false;
    ScriptedPop3* pop3Script = nullptr;
};

TEST_F(SessionDriverTest, OriginCodesChooseTheSessionsAndOnlyTheMenuCodeResetsTheAutomaticCounter) {
    queueEmail();
    start();
    struct Case {
        int origin;
        bool sends;
        bool receives;
        bool resetsCounter;
    };
    const Case cases[] = {
        {ORIGIN_USER, true, true, true},       {ORIGIN_SEND_ONLY, true, false, false},
        {ORIGIN_STARTUP, false, true, false},  {ORIGIN_RECEIVE_ONLY, false, true, false},
        {ORIGIN_AUTOMATIC, true, true, false}, {ORIGIN_USER_BOTH, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        pop3Hosts.clear();
        smtpHosts.clear();
        tick2(3);
        const int counter = window->client().autoCheckCounter();
        ASSERT_GE(counter, 1500);
        window->runCommand(CMD_SEND_RECEIVE, c.origin);
        EXPECT_EQ(window->client().autoCheckCounter(), c.resetsCounter ? 0 : counter);
        ASSERT_TRUE(platform::waitUntil(
            [&] { return pop3Hosts.size() == (c.receives ? 1 : 0) && smtpHosts.size() == (c.sends ? 1 : 0); }, 30000));
        EXPECT_EQ(pop3Hosts, c.receives ? QStringList{"pop0.example.test"} : QStringList{});
        EXPECT_EQ(smtpHosts, c.sends ? QStringList{"smtp0.example.test"} : QStringList{});
        EXPECT_EQ(window->client().pop3Idle(), !c.receives);
        if (c.receives) {
            EXPECT_EQ(window->client().pop3Session()->origin(), c.origin);
        }
        window->runCommand(CMD_STOP_SESSIONS);
        EXPECT_TRUE(window->client().pop3Idle());
        EXPECT_TRUE(window->client().smtpIdle());
        settle(50);
        // A stopped session asks for no next pair.
        EXPECT_EQ(pop3Hosts.size(), c.receives ? 1 : 0);
        window->runCommand(CMD_STOP_SESSIONS);
    }
}

TEST_F(SessionDriverTest, NothingQueuedStartsNoSmtpSession) {
    start();
    window->runCommand(CMD_SEND_RECEIVE, ORIGIN_USER);
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 1; }, 30000));
    settle(50);
    EXPECT_TRUE(smtpHosts.isEmpty());
    EXPECT_TRUE(window->client().smtpIdle());
}

// What a session would need and does not have is asked for in the dialog that holds it; no session starts.
TEST_F(SessionDriverTest, MissingServerOrAccountDataStartsNoSession) {
    queueEmail();
    start();
    struct Case {
        const char* what;
        std::function<void(ServerPair&, UserSettings&)> spoil;
        const char* dialog;
    };
    const Case cases[] = {
        {"no POP3 server", [](ServerPair& p, UserSettings&) { p.pop3Server.clear(); }, "ConnectionSettings"},
        {"no user name", [](ServerPair& p, UserSettings&) { p.userName.clear(); }, "ConnectionSettings"},
        {"no password", [](ServerPair& p, UserSettings&) { p.password.clear(); }, "ConnectionSettings"},
        {"no SMTP server", [](ServerPair& p, UserSettings&) { p.smtpServer.clear(); }, "ConnectionSettings"},
        {"no full name", [](ServerPair&, UserSettings& u) { u.fullName.clear(); }, "UserSettings"},
        {"no own address", [](ServerPair&, UserSettings& u) { u.emailAddress.clear(); }, "UserSettings"},
    };
    const ServerPair good = window->client().serverPairs().pairs[0];
    const UserSettings goodUser = window->client().userSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->client().serverPairs().pairs[0] = good;
        window->client().userSettings() = goodUser;
        c.spoil(window->client().serverPairs().pairs[0], window->client().userSettings());
        QString opened;
        test::WhenModal<QDialog> cancel([&](QDialog* dialog) {
            opened = dialog->objectName();
            dialog->reject();
        });
        window->runCommand(CMD_SEND_RECEIVE, ORIGIN_USER);
        settle(50);
        EXPECT_EQ(opened, QString::fromLatin1(c.dialog));
        EXPECT_TRUE(pop3Hosts.isEmpty());
        EXPECT_TRUE(smtpHosts.isEmpty());
        EXPECT_TRUE(window->client().pop3Idle());
        EXPECT_TRUE(window->client().smtpIdle());
    }
}

TEST_F(SessionDriverTest, ReceivePassFetchesPairZeroAndThePairsAnAccountUses) {
    // Four pairs: Main uses pair 0, Second pair 2; pairs 1 and 3 belong to nobody.
    for (int i = 1; i <= 3; ++i) {
        ServerPair p = pairs.pairs[0];
        p.pop3Server = QStringLiteral("pop%1.example.test").arg(i);
        Servers_Add(pairs, p);
    }
    addAccount(QStringLiteral("Second"), 2);
    start();
    failConnects = true; // each session ends at once, as a server that refuses does; origin 4 shows no box
    window->runCommand(CMD_SEND_RECEIVE, ORIGIN_STARTUP);
    ASSERT_TRUE(platform::waitUntil([&] { return window->client().pop3PairIndex() == 3; }, 30000));
    settle(100);
    EXPECT_TRUE(window->client().pop3Idle());
    // Refused connections: one for pair 0 and one for pair 2.
    EXPECT_EQ(pop3Hosts, (QStringList{"refused", "refused"}));

    // The same pass on pairs that connect: the hosts are those of pairs 0 and 2.
    failConnects = false;
    pop3Hosts.clear();
    window->runCommand(CMD_SEND_RECEIVE, ORIGIN_STARTUP);
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 1; }, 30000));
    EXPECT_EQ(window->client().pop3PairIndex(), 0);
    window->runCommand(CMD_NEXT_SERVER_PAIR, ORIGIN_STARTUP); // as the session's end would
    EXPECT_EQ(window->client().pop3PairIndex(), 1);
    settle(100);
    EXPECT_EQ(window->client().pop3PairIndex(), 2);
    EXPECT_EQ(pop3Hosts, (QStringList{"pop0.example.test"}));
    // Pair 0's session still runs: pair 2 waits for it.
    window->runCommand(CMD_STOP_SESSIONS);
    window->runCommand(CMD_SEND_RECEIVE, ORIGIN_STARTUP);
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 2; }, 30000));
    window->runCommand(CMD_STOP_SESSIONS);
    window->runCommand(CMD_NEXT_SERVER_PAIR, ORIGIN_STARTUP);
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 3; }, 30000));
    EXPECT_EQ(pop3Hosts, (QStringList{"pop0.example.test", "pop0.example.test", "pop2.example.test"}));
    window->runCommand(CMD_STOP_SESSIONS);
    // The last pair ends the pass: nothing more starts.
    window->runCommand(CMD_NEXT_SERVER_PAIR, ORIGIN_STARTUP);
    settle(100);
    EXPECT_EQ(window->client().pop3PairIndex(), 3);
    window->runCommand(CMD_NEXT_SERVER_PAIR, ORIGIN_STARTUP);
    settle(50);
    EXPECT_EQ(pop3Hosts.size(), 3);
    EXPECT_TRUE(window->client().pop3Idle());
}

TEST_F(SessionDriverTest, AHostNotFoundIsToldEvenToTheAutomaticCheckAndThePassGoesOn) {
    ServerPair second = pairs.pairs[0];
    second.pop3Server = QStringLiteral("pop1.example.test");
    Servers_Add(pairs, second);
    addAccount(QStringLiteral("Second"), 1);
    start();
    unknownHosts = true;
    DialogSeam::queueButton(platform::vbOK);
    DialogSeam::queueButton(platform::vbOK);
    window->runCommand(CMD_SEND_RECEIVE, ORIGIN_AUTOMATIC);
    ASSERT_TRUE(platform::waitUntil([&] { return DialogSeam::shown().size() == 2; }, 30000));
    EXPECT_EQ(DialogSeam::shown()[0].text, MailSocket::lookupErrorText(MailSocket::Kind::Pop3, "pop0.example.test"));
    EXPECT_EQ(DialogSeam::shown()[1].text, MailSocket::lookupErrorText(MailSocket::Kind::Pop3, "pop1.example.test"));
    EXPECT_EQ(DialogSeam::shown()[1].title, QStringLiteral("Lumora Email"));
    settle(100);
    EXPECT_EQ(window->client().pop3PairIndex(), 1);
    EXPECT_TRUE(window->client().pop3Idle());
}

// The receive at start-up shows no box while it runs; one cut short by the server (mail stored, more left there)
// says so as the user's own receive would, once the session's callback has ended.
TEST_F(SessionDriverTest, AReceiveAtStartUpCutShortByTheServerSaysSo) {
    start();
    ScriptedPop3 server;
    for (int i = 1; i <= 5; ++i) {
        server.messages << "From: Bob <bob@example.test>\nTo: main@example.test\nSubject: Note " +
                               QByteArray::number(i) + "\n\nText.\n";
        server.ids << "id-" + QByteArray::number(i);
    }
    server.special = [](FakeMailTransport& t, const QByteArray& line) {
        if (line != "RETR 3")
            return false;
        t.closeFromPeer();
        return true;
    };
    window->client().pop3Socket()->setTransportFactory([&server] {
        auto t = std::make_unique<FakeMailTransport>();
        server.attach(*t);
        return std::unique_ptr<MailTransport>(std::move(t));
    });
    const int before = window->client().mailbox()->count();
    DialogSeam::queueButton(platform::vbOK);
    window->runCommand(CMD_SEND_RECEIVE, ORIGIN_STARTUP);
    ASSERT_TRUE(platform::waitUntil([&] { return DialogSeam::shown().size() == 1; }, 30000));
    EXPECT_EQ(DialogSeam::lastShown().text,
              MailSocket::verdictText(MailSocket::Kind::Pop3, MailSocket::Verdict::Closed, "pop0.example.test"));
    settle(100);
    EXPECT_TRUE(window->client().pop3Idle());
    EXPECT_EQ(window->client().mailbox()->count(), before + 2);
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"id-1", "id-2"}));
}

TEST_F(SessionDriverTest, AutomaticCheckFiresOnTheHundredAndTwentiethTickAndNeverWhileASessionRuns) {
    general.autoCheckMinutes = 1;
    start();
    tick2(119);
    EXPECT_EQ(window->client().autoCheckCounter(), 119 * 500);
    tick2();
    EXPECT_EQ(window->client().autoCheckCounter(), 0);
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 1; }, 30000));
    EXPECT_EQ(window->client().pop3Session()->origin(), ORIGIN_AUTOMATIC);

    // While the session runs the counter grows past the minute and nothing fires.
    const int before = window->client().autoCheckCounter();
    tick2(130);
    EXPECT_EQ(window->client().autoCheckCounter(), before + 130 * 500);
    settle(50);
    EXPECT_EQ(pop3Hosts.size(), 1);
    // Idle again: the next tick fires at once.
    window->runCommand(CMD_STOP_SESSIONS);
    tick2();
    EXPECT_EQ(window->client().autoCheckCounter(), 0);
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 2; }, 30000));
    window->runCommand(CMD_STOP_SESSIONS);
}

TEST_F(SessionDriverTest, ATimeOutLetsGoOfEveryHeldScrollBarPart) {
    pairs.pairs[0].timeoutSeconds = 1;
    start();
    window->runCommand(CMD_SEND_RECEIVE, ORIGIN_USER);
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 1; }, 30000));
    ScrollBar& icons = *window->iconScrollBar();
    ScrollBar& text = *window->textScrollBar();
    ScrollBar_SetSecondArrowHeld(icons, 1);
    ScrollBar_SetDragging(text, 1);
    ScrollBar_SetAutoScroll(text, 2);
    DialogSeam::queueButton(platform::vbOK);
    // The silent server: the session gives up after its second and says so.
    ASSERT_TRUE(platform::waitUntil([&] { return DialogSeam::shown().size() == 1; }, 30000));
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(QStringLiteral("Got tired of waiting for the POP3 server")));
    EXPECT_EQ(ScrollBar_SecondArrowHeld(icons), 0);
    EXPECT_EQ(text.dragging, 0);
    EXPECT_EQ(text.autoDirection, 0);
    settle(100);
    EXPECT_TRUE(window->client().pop3Idle());
}

TEST_F(SessionDriverTest, StartReceiveMessageReceivesOnly) {
    queueEmail();
    start();
    window->onStartReceive();
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 1; }, 30000));
    EXPECT_EQ(window->client().pop3Session()->origin(), ORIGIN_RECEIVE_ONLY);
    settle(50);
    EXPECT_TRUE(smtpHosts.isEmpty());
    window->runCommand(CMD_STOP_SESSIONS);
}

// Two messages for `to`; the server refuses the second (or never answers it) and never answers QUIT.
ScriptedPop3 serverKeepingQuiet(const QByteArray& to, bool refuseSecond) {
    ScriptedPop3 server;
    for (int i = 1; i <= 2; ++i) {
        const QByteArray n = QByteArray::number(i);
        server.messages << "From: Carol <carol@example.org>\nTo: " + to + "\nSubject: Message " + n + "\n\nText " + n +
                               ".\n";
        server.ids << "uid-" + n;
    }
    server.special = [refuseSecond](FakeMailTransport& t, const QByteArray& line) {
        if (line == "RETR 2" && refuseSecond)
            t.replyLine("-ERR no such message");
        return line == "RETR 2" || line == "QUIT";
    };
    return server;
}

// The live icons of an account's folder: id and subject.
QList<std::pair<std::int32_t, QString>> folderIcons(const QString& program, const QString& account,
                                                    const QString& stem) {
    UserSettings user;
    UserSettings_Load(user, program, account);
    Mailbox box;
    Mailbox_ReadIndex(box, Emails_BoxPath(program, account, stem), user.ownerId);
    QList<std::pair<std::int32_t, QString>> icons;
    for (const MailboxIcon& icon : box.icons)
        if (!icon.deleted)
            icons.append({icon.id, icon.subject()});
    return icons;
}

// The server refuses the second message and never answers QUIT, and the user exits meanwhile: the session,
// idle as far as commands go, still holds the first message. It ends before the stores go, storing that
// message: Accounts.dat keeps the account, the message is in In and recorded, nothing is deleted on the
// server, and nothing is written outside the program folder.
TEST_F(SessionDriverTest, AnExitWhileQuitAwaitsItsReplyStoresWhatTheSessionTookAndKeepsTheAccounts) {
    const bool rootAccountsBefore = QFileInfo::exists(QStringLiteral("/Accounts"));
    ScriptedPop3 server = serverKeepingQuiet("main@example.test", true);
    pop3Script = &server;
    start();
    DialogSeam::queueButton(platform::vbOK); // the server's problem
    window->runCommand(CMD_SEND_RECEIVE, ORIGIN_RECEIVE_ONLY);
    ASSERT_TRUE(platform::waitUntil([&] { return server.log.contains("QUIT"); }, 30000));
    settle(50);
    ASSERT_EQ(window->client().pop3Session()->takenCount(), 1) << "the first message is not held";

    window->runCommand(CMD_EXIT);
    window->afterMessageLoop(); // as the program does after its loop
    window.reset();

    AccountList read;
    ASSERT_EQ(Accounts_Load(read, program), 1);
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read.accounts[0].folder, QStringLiteral("Main"));
    QStringList subjects;
    for (const auto& icon : folderIcons(program, QStringLiteral("Main"), QStringLiteral("In")))
        subjects << icon.second;
    EXPECT_EQ(subjects.count(QStringLiteral("Message 1")), 1) << subjects.join(u',').toStdString();
    EXPECT_EQ(Pop3_LoadDownloaded(program, pairs.pairs[0].id), QSet<QByteArray>{"uid-1"});
    EXPECT_TRUE(server.deleted.isEmpty());
    if (!rootAccountsBefore) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Accounts"))) << "written under an empty program folder";
    }
}

// A batch holds Bob's first message, its id given in memory only, when the user switches to Bob (and makes a
// new email): the draft gets an id of its own, and the exit writes no lower last id back.
TEST_F(SessionDriverTest, ANewEmailAfterASwitchTakesNoIdABatchGaveOut) {
    addAccount(QStringLiteral("Bob"), 0, {QStringLiteral("bob@example.test")});
    for (const bool newEmail : {true, false}) {
        SCOPED_TRACE(newEmail ? "a new email" : "none");
        QFile::remove(Emails_BoxPath(program, QStringLiteral("Bob"), QStringLiteral("In")));
        QFile::remove(Emails_BoxPath(program, QStringLiteral("Bob"), QStringLiteral("Out")));
        QFile::remove(Pop3_DownloadedFilePath(program, pairs.pairs[0].id));
        ScriptedPop3 server = serverKeepingQuiet("bob@example.test", false);
        pop3Script = &server;
        start();
        window->runCommand(CMD_SEND_RECEIVE, ORIGIN_RECEIVE_ONLY);
        ASSERT_TRUE(platform::waitUntil([&] { return server.log.contains("RETR 2"); }, 30000));
        settle(50);
        ASSERT_EQ(window->client().pop3Session()->takenCount(), 1) << "Bob's first message is not held";

        window->runCommand(CMD_ACCOUNT_FIRST + 1);
        ASSERT_EQ(window->client().userSettings().accountFolder, QStringLiteral("Bob"));
        if (newEmail)
            window->runCommand(CMD_NEW_EMAIL);
        window->runCommand(CMD_EXIT);
        window->afterMessageLoop();
        window.reset();

        const auto in = folderIcons(program, QStringLiteral("Bob"), QStringLiteral("In"));
        const auto out = folderIcons(program, QStringLiteral("Bob"), QStringLiteral("Out"));
        ASSERT_EQ(in.size(), 1);
        EXPECT_EQ(in[0].second, QStringLiteral("Message 1"));
        std::int32_t last = in[0].first;
        if (newEmail) {
            ASSERT_EQ(out.size(), 1) << "the draft";
            EXPECT_NE(in[0].first, out[0].first) << "one id given twice";
            last = std::max(last, out[0].first);
        }
        UserSettings bob;
        UserSettings_Load(bob, program, QStringLiteral("Bob"));
        EXPECT_GE(bob.lastEmailId, last) << "a lower last id written back";
    }
}

// The sound output of the tests: a sound played to its end lets events run for its length, as the real one
// does, unless it is stopped; the first such wait runs `during` (what the user or a timer does while the sound
// plays). `playedInFull` names the sounds that were not stopped.
struct SoundSeam {
    static inline QStringList played;
    static inline QStringList playedInFull;
    static inline int lengthMs = 5;
    static inline bool stopped = false;
    static inline int depth = 0;
    static inline int deepest = 0;
    static inline std::function<void()> during;

    static bool hasDevice() { return true; }
    static bool play(const QString& path, bool, bool wait) {
        played << path;
        deepest = std::max(deepest, ++depth);
        stopped = false;
        if (wait) {
            if (std::function<void()> now = std::exchange(during, {}))
                now();
            if (!platform::waitUntil([] { return stopped; }, lengthMs))
                playedInFull << path;
        }
        --depth;
        return true;
    }
    static void stop() { stopped = true; }

    static void install() {
        static const platform::sound::SoundEntry entry{platform::sound::kSoundEntryVersion, &hasDevice, &play, &stop};
        played.clear();
        playedInFull.clear();
        lengthMs = 5;
        stopped = false;
        depth = deepest = 0;
        during = {};
        platform::ui::replaceSoundForTests(&entry);
    }
};

// Ctrl+M as a keyboard sends it to the active window: Ctrl down, M with Ctrl held, Ctrl up.
void pressCtrlM(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    QTest::keyPress(&window, Qt::Key_Control);
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    QTest::keyRelease(&window, Qt::Key_Control, Qt::ControlModifier);
}

TEST_F(SessionDriverTest, CtrlMStopsAReceiveThatRunsAndReceivesWhenIdle) {
    start();
    ASSERT_NO_FATAL_FAILURE(pressCtrlM(*window));
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 1; }, 30000));
    EXPECT_FALSE(window->client().pop3Idle());

    // The silent server keeps the receive running: the key now stops it, as the File menu's item says.
    ASSERT_NO_FATAL_FAILURE(pressCtrlM(*window));
    EXPECT_TRUE(window->client().pop3Idle());
    settle(100);
    EXPECT_EQ(pop3Hosts.size(), 1);
    EXPECT_EQ(window->client().pop3PairIndex(), 0);

    ASSERT_NO_FATAL_FAILURE(pressCtrlM(*window));
    ASSERT_TRUE(platform::waitUntil([&] { return pop3Hosts.size() == 2; }, 30000));
    EXPECT_FALSE(window->client().pop3Idle());
    window->runCommand(CMD_STOP_SESSIONS);
}

// Forty messages from Bob, whose sound is "Boing", while the sound of each message stored plays to its end;
// inside the first sound the user stops the receive, or exits, or the server falls silent until the time-out.
// Nothing runs under a message being filed: the program goes on, the session ends idle, and the next Ctrl+M
// receives the rest, each message once.
TEST_F(SessionDriverTest, WhatASoundsWaitRunsNeverRunsUnderTheFiling) {
    ASSERT_NO_FATAL_FAILURE(savePeopleWithSounds({{"Bob", "bob@example.test", "Boing"}}));
    enum class During { Stop, Exit, TimeOut };
    struct Case {
        const char* name;
        During during;
    };
    const Case cases[] = {{"stop", During::Stop}, {"exit", During::Exit}, {"time-out", During::TimeOut}};
    constexpr int kMessages = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray prefix(c.name);
        ScriptedPop3 server;
        for (int i = 1; i <= kMessages; ++i) {
            const QByteArray n = QByteArray::number(i);
            server.messages << "From: Bob <bob@example.test>\nTo: main@example.test\nSubject: " + prefix + " " + n +
                                   "\n\nText " + n + ".\n";
            server.ids << prefix + "-" + n;
        }
        // The second message comes late, so that the first batch is stored before the third is filed: its
        // sounds are due as the third is filed. A silent server answers nothing.
        bool silent = false;
        bool answering = false;
        server.special = [&](FakeMailTransport& t, const QByteArray& line) {
            if (silent)
                return true;
            if (answering || line != "RETR 2")
                return false;
            QTimer::singleShot(250, &t, [&server, &answering, &t, line] {
                answering = true;
                server.answer(t, line);
                answering = false;
            });
            return true;
        };
        pop3Script = &server;
        pairs.pairs[0].timeoutSeconds = c.during == During::TimeOut ? 2 : 60;
        start();
        SoundSeam::install();
        bool done = false;
        SoundSeam::during = [&] {
            switch (c.during) {
            case During::Stop:
                window->runCommand(CMD_STOP_SESSIONS);
                platform::waitUntil([] { return false; }, 300);
                break;
            case During::Exit:
                window->runCommand(CMD_EXIT);
                platform::waitUntil([] { return false; }, 300);
                break;
            case During::TimeOut:
                DialogSeam::queueButton(platform::vbOK);
                silent = true;
                platform::waitUntil([&] { return window->client().pop3Idle(); }, 30000);
                break;
            }
            done = true;
        };
        const QString boing = program + QStringLiteral("/Sounds/Boing.wav");
        ASSERT_TRUE(platform::ui::isWaveFile(boing));
        ASSERT_NO_FATAL_FAILURE(pressCtrlM(*window));
        ASSERT_TRUE(platform::waitUntil([&] { return done; }, 60000)) << "no sound played";
        if (c.during == During::Exit) {
            window->afterMessageLoop();
            window.reset();
            start();
        } else {
            ASSERT_TRUE(platform::waitUntil([&] { return window->client().pop3Idle(); }, 30000));
            if (c.during == During::TimeOut) {
                ASSERT_TRUE(platform::waitUntil([&] { return DialogSeam::shown().size() == 1; }, 30000));
                EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(QStringLiteral("Got tired of waiting")));
            }
        }
        silent = false;
        settle(100);
        ASSERT_NO_FATAL_FAILURE(pressCtrlM(*window));
        const auto recorded = [&] {
            const QSet<QByteArray> ids = Pop3_LoadDownloaded(program, 0);
            return std::count_if(ids.cbegin(), ids.cend(), [&](const QByteArray& id) { return id.startsWith(prefix); });
        };
        ASSERT_TRUE(platform::waitUntil([&] { return window->client().pop3Idle() && recorded() == kMessages; }, 60000))
            << "idle " << window->client().pop3Idle() << ", recorded " << recorded() << ", commands "
            << server.log.join(' ').toStdString();
        // The sounds due play out, one after another.
        if (c.during != During::Exit) {
            EXPECT_TRUE(platform::waitUntil([&] { return SoundSeam::played.size() >= kMessages; }, 30000));
        }
        settle(300);

        QStringList subjects;
        for (const auto& icon : folderIcons(program, QStringLiteral("Main"), QStringLiteral("In")))
            subjects << icon.second;
        for (int i = 1; i <= kMessages; ++i) {
            const QString subject = QString::fromLatin1(prefix + " " + QByteArray::number(i));
            EXPECT_EQ(subjects.count(subject), 1) << subject.toStdString();
        }
        EXPECT_EQ(SoundSeam::deepest, 1) << "a sound played inside another";
        EXPECT_EQ(SoundSeam::played.count(boing), SoundSeam::played.size());
        // Each message stored plays its sound once; those stored as the program ended play none.
        if (c.during == During::Exit) {
            EXPECT_LT(SoundSeam::played.size(), kMessages);
        } else {
            EXPECT_EQ(SoundSeam::played.size(), kMessages);
        }
        window->runCommand(CMD_STOP_SESSIONS);
        window.reset();
        platform::ui::replaceSoundForTests(nullptr);
        DialogSeam::reset();
    }
}

// Bob's and Carol's messages queue their two sounds, and inside the first, a long one, the user exits by File >
// Exit or by the close box: that sound stops there and then, so the program ends without waiting it out, and
// Carol's never starts.
TEST_F(SessionDriverTest, AnExitStopsTheSoundPlayingAndStartsNoneQueuedBehindIt) {
    ASSERT_NO_FATAL_FAILURE(
        savePeopleWithSounds({{"Bob", "bob@example.test", "Boing"}, {"Carol", "carol@example.test", "Chime"}}));
    struct Case {
        const char* name;
        void (*exit)(MainWindow& window);
    };
    const Case cases[] = {
        {"file-exit",
         [](MainWindow& w) {
             QAction* item = w.findChild<QAction*>(QStringLiteral("menu%1").arg(CMD_EXIT));
             ASSERT_NE(item, nullptr);
             item->trigger();
         }},
        {"close-box", [](MainWindow& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray prefix(c.name);
        ScriptedPop3 server;
        server.messages << "From: Bob <bob@example.test>\nTo: main@example.test\nSubject: One\n\nText.\n"
                        << "From: Carol <carol@example.test>\nTo: main@example.test\nSubject: Two\n\nText.\n";
        server.ids << prefix + "-1" << prefix + "-2";
        pop3Script = &server;
        start();
        SoundSeam::install();
        SoundSeam::lengthMs = 10000; // far longer than anything the exit does
        bool exited = false;
        SoundSeam::during = [&] {
            // Both messages filed: Carol's sound waits behind Bob's.
            const auto filed = [&] {
                const QSet<QByteArray> ids = Pop3_LoadDownloaded(program, 0);
                return ids.contains(prefix + "-1") && ids.contains(prefix + "-2");
            };
            ASSERT_TRUE(platform::waitUntil([&] { return window->client().pop3Idle() && filed(); }, 30000));
            c.exit(*window);
            exited = true;
        };
        window->runCommand(CMD_SEND_RECEIVE, ORIGIN_RECEIVE_ONLY);
        ASSERT_TRUE(platform::waitUntil([&] { return exited && SoundSeam::depth == 0; }, 60000));
        settle(100);

        const QString boing = program + QStringLiteral("/Sounds/Boing.wav");
        EXPECT_EQ(SoundSeam::played.join(u','), boing) << "a sound started after the exit";
        EXPECT_EQ(SoundSeam::playedInFull.join(u','), QString()) << "the exit waited for the sound to end";
        window->afterMessageLoop();
        window.reset();
        platform::ui::replaceSoundForTests(nullptr);
        pop3Script = nullptr;
    }
}

TEST_F(SessionDriverTest, BlinkCounterRunsThirtyTwoValues) {
    start();
    // The window's own timer may have ticked already: the cycle is checked from wherever it stands.
    const int first = window->blinkCounter();
    QSet<int> seen;
    int previous = first;
    for (int i = 0; i < 32; ++i) {
        tick1();
        const int now = window->blinkCounter();
        EXPECT_EQ(now, previous == 16 ? -15 : previous + 1);
        seen.insert(now);
        previous = now;
    }
    EXPECT_EQ(previous, first);
    EXPECT_EQ(seen.size(), 32);
    EXPECT_TRUE(seen.contains(-15));
    EXPECT_TRUE(seen.contains(16));
}

// The Welcome email (id 1, In) dismissed to Done from 300 pixels straight left of its target point.
class DismissalFlightTest : public SessionDriverTest {
protected:
    void SetUp() override {
        SessionDriverTest::SetUp();
        start();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
        FolderList& folders = *window->client().folders();
        // Done's tab as the window painted it (a tab of its own where nothing was painted yet).
        FolderTab& tab = folders.folders[kDoneFolder].tab;
        if (tab.width <= 0)
            tab = {400, 5, 60, 23};
        targetX = window->iconScrollBar()->position + tab.left + tab.width / 2;
        targetY = tab.top + tab.height / 2 - 26;
        Mailbox& box = *window->client().mailbox();
        ASSERT_EQ(box.count(), 1);
        MailboxIcon& icon = box.icons[0];
        ASSERT_EQ(icon.id, 1);
        icon.dismissTarget = folders.folders[kDoneFolder].id;
        icon.drawX = targetX - 300;
        icon.drawY = targetY;
        box.hasPendingDismissals = 1;
        // As a dismissal does: the icon leaves the field and flies over it.
        window->onPaintIconField(kPaintIconField);
    }

    int doneCount() {
        Mailbox done;
        Mailbox_LoadIndex(done, program, window->client().userSettings(), QStringLiteral("Done"));
        int n = 0;
        for (const MailboxIcon& icon : done.icons)
            n += icon.deleted ? 0 : 1;
        return n;
    }

    int targetX = 0;
    int targetY = 0;
};

TEST_F(DismissalFlightTest, FliesOneHundredThirtyPixelsATickLandsOnTheThirdAndMovesOnTheFifth) {
    Mailbox& box = *window->client().mailbox();
    const MailboxIcon& icon = box.icons[0];
    struct Step {
        int x;
        int shrink;
    };
    const Step steps[] = {{targetX - 170, 0}, {targetX - 40, 0}, {targetX, 100}, {targetX, 200}};
    const QString shot = qEnvironmentVariable("LUMORA_FLIGHT_SHOT");
    for (const Step& s : steps) {
        tick1();
        if (!shot.isEmpty() && s.shrink == 0)
            window->grab().save(shot.arg(s.x));
        EXPECT_EQ(icon.drawX, s.x);
        EXPECT_EQ(icon.drawY, targetY);
        EXPECT_EQ(icon.shrinkStep, s.shrink);
        EXPECT_EQ(icon.deleted, 0);
        EXPECT_EQ(doneCount(), 0);
    }
    tick1();
    EXPECT_EQ(box.icons[0].deleted, 1);
    EXPECT_EQ(box.icons[0].dismissTarget, -1);
    EXPECT_EQ(box.hasPendingDismissals, 0);
    EXPECT_EQ(doneCount(), 1);
    EXPECT_EQ(box.selected, -1);
}

TEST_F(DismissalFlightTest, StopsWhileTheWindowIsInactiveAndGoesOnWhenActiveAgain) {
    const MailboxIcon& icon = window->client().mailbox()->icons[0];
    tick1();
    EXPECT_EQ(icon.drawX, targetX - 170);
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    // The window's own timer may have flown a step more before it lost the focus.
    const int stopped = icon.drawX;
    ASSERT_LT(stopped, targetX);
    tick1(3);
    EXPECT_EQ(icon.drawX, stopped);
    EXPECT_EQ(icon.shrinkStep, 0);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
    tick1();
    EXPECT_GT(icon.drawX, stopped);
}

TEST_F(SessionDriverTest, UndoOfSelectAndChangeFolderAnswersTheFormerValue) {
    start();
    Mailbox& box = *window->client().mailbox();
    ASSERT_EQ(box.count(), 1);
    box.selected = 0;
    EXPECT_EQ(window->onUndoIcons(IconUndo::SelectIcon, 99), 1);
    EXPECT_EQ(box.selected, -1);
    EXPECT_EQ(box.markedCount, 0);
    EXPECT_EQ(window->onUndoIcons(IconUndo::SelectIcon, 1), -1);
    EXPECT_EQ(box.selected, 0);
    EXPECT_EQ(box.icons[0].marked, 1);
    EXPECT_EQ(box.markedCount, 1);

    EXPECT_EQ(window->onUndoIcons(IconUndo::ChangeFolder, kDoneFolder), kInFolder);
    EXPECT_EQ(window->client().folders()->current, kDoneFolder);
    EXPECT_EQ(window->onUndoIcons(IconUndo::ChangeFolder, kInFolder), kDoneFolder);
    EXPECT_EQ(window->client().folders()->current, kInFolder);
    EXPECT_EQ(window->onUndoIcons(41, 0), 0);
}

TEST_F(SessionDriverTest, UndoOfDeleteBringsBackWhatIsLeftAndNamesEachIdGone) {
    start();
    Mailbox& box = *window->client().mailbox();
    ASSERT_EQ(box.count(), 1);
    box.icons[0].deleted = 1;
    IconUndo record;
    record.type = IconUndo::DeleteIcons;
    record.ids = {1, 77};
    window->pushIconUndo(record);
    DialogSeam::queueButton(platform::vbOK);
    EXPECT_EQ(window->onUndoIcons(IconUndo::DeleteIcons, 0), 0);
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, QStringLiteral("Couldn't find Icons ID to undelete"));
    EXPECT_EQ(DialogSeam::lastShown().title, QStringLiteral("Lumora Email"));
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_EQ(box.icons[0].deleted, 0);
    EXPECT_EQ(box.icons[0].marked, 1);
    EXPECT_EQ(box.markedCount, 1);
    // The last id was the one missing: nothing is selected.
    EXPECT_EQ(box.selected, -1);
}

TEST_F(SessionDriverTest, UndoOfAMoveTakesTheEmailBackFromItsFolder) {
    start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
    Mailbox& box = *window->client().mailbox();
    // Dismissed to Done by hand: the move leaves its undo record.
    Mailbox_DismissIcon(window->client().mailboxView(), 0, QStringLiteral("Done"));
    ASSERT_EQ(box.icons[0].deleted, 1);
    EXPECT_EQ(window->onUndoIcons(IconUndo::MoveIcons, 0), 0);
    EXPECT_EQ(box.icons[0].deleted, 0);
    EXPECT_EQ(box.selected, 0);
    Mailbox done;
    Mailbox_LoadIndex(done, program, window->client().userSettings(), QStringLiteral("Done"));
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.icons[0].deleted, 1);
}

} // namespace
} // namespace lumora
