/*
 * Runs the main window against a real dovecot on this machine, once through failing receives and
 * once through an automatic check that succeeds. Each test starts the server, writes the program's
 * stores to disk and only then creates the window, because startUp works from those stores.
 * Receives are posted as commands or set off by timer ticks and do their work while waitUntil runs
 * the event loop, so the tests wait for a state instead of checking straight after a call.
 */
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/tests/DovecotServer.h"

#include "platform/EventLoop.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

namespace lumora {
namespace {

// The whole road of the automatic check: timer 2 posts the check, the POP3 session fetches from a real
// dovecot on the POP3 port, the filing stores the mail into In, and the open In shows it.
class SessionDovecotTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // GTEST_SKIP returns from SetUp, so `server` stays null on a machine without dovecot.
        // TearDown still runs then, and resetting empty pointers does nothing.
        if (!DovecotServer::available())
            GTEST_SKIP() << "needs root and dovecot-pop3d";
        program = lumora::programFolder();
        server = std::make_unique<DovecotServer>();
        server->addUser(QStringLiteral("ann"), QStringLiteral("secret"));
    }
    void TearDown() override {
        // The window goes first, since its sessions may still hold connections to the server.
        window.reset();
        server.reset();
        OrvelTest::TearDown();
    }

    static QByteArray message(int number) {
        // The number appears in the sender, the subject, the Message-ID and the body, so two
        // messages never look like the same one. The empty line after the Message-ID ends the
        // headers.
        return "From: Bob Sender <bob" + QByteArray::number(number) +
               "@example.org>\r\nTo: ann@example.test\r\nSubject: Hello number " + QByteArray::number(number) +
               "\r\nDate: Tue, 15 Dec 2026 06:00:00 +0000\r\nMessage-ID: <m" + QByteArray::number(number) +
               "@example.org>\r\n\r\nA line of message " + QByteArray::number(number) + "\r\n";
    }

    // The stores of a first start whose one pair fetches from the local server as ann.
    void writeStores(const QString& password, int autoCheckMinutes) {
        GeneralSettings general;
        GeneralSettings_SetDefaults(general, 1280);
        // With the start-up check and the question about the default client turned off, no receive
        // or box comes up that the test did not ask for.
        general.noStartupCheck = 1;
        general.defaultClientDeclined = 1;
        general.autoCheckMinutes = autoCheckMinutes;
        GeneralSettings_Save(general, program);
        ServerPairList pairs;
        ServerPair pair;
        ServerPair_SetDefaults(pair);
        pair.pop3Server = QStringLiteral("127.0.0.1");
        pair.smtpServer = QStringLiteral("127.0.0.1");
        pair.userName = QStringLiteral("ann");
        pair.password = password;
        // Shorter than the 30 seconds the tests wait, so a server that stops answering ends in the
        // program's own time-out before the test gives up.
        pair.timeoutSeconds = 20;
        Servers_Add(pairs, pair);
        Servers_Save(pairs, program);
        AccountList accounts;
        Accounts_Add(accounts, QStringLiteral("Main"), QStringLiteral("Main"), QString(), {});
        Accounts_Save(accounts, program);
        UserSettings user;
        // Loaded first and then changed, so that the fields not set here keep the values Load
        // gives them.
        UserSettings_Load(user, program, QStringLiteral("Main"));
        user.fullName = QStringLiteral("Ann Example");
        user.emailAddress = QStringLiteral("ann@example.test");
        UserSettings_Save(user, program, QStringLiteral("Main"));
        std::unique_ptr<AddressBook> book = AddressBook_Create();
        AddressBook_Save(*book, program, QStringLiteral("Main"));
        // An empty Brain on disk keeps the program from offering to build one at start-up.
        Brain_Save(*Brain_Create(), program);
    }

    QString program;
    std::unique_ptr<DovecotServer> server;
    // Declared after the server and so destroyed before it, the same order as in TearDown.
    std::unique_ptr<MainWindow> window;
};

// A failed log-in, a settings change, the server stopped, then Ctrl+M: each box is a real one whose event loop
// runs while the session's socket is let go, and the program goes on.
TEST_F(SessionDovecotTest, FailedLogInThenStoppedServerShowBoxesAndTheProgramGoesOn) {
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    server->addMessage(QStringLiteral("ann"), QStringLiteral("1001.ann.test"), message(1));
    // Not the password the server knows for ann, so the connection succeeds and the log-in is
    // refused.
    writeStores(QStringLiteral("wrong"), 0);
    window = std::make_unique<MainWindow>(program);
    ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
    platform::ui::DialogSeam::setMode(platform::ui::DialogSeam::Mode::DriveWidgetsLate);
    // Reads the list of shown boxes anew on every call, so it can be used inside the wait
    // conditions below.
    const auto boxTexts = [] {
        QStringList texts;
        for (const platform::ui::ShownDialog& d : platform::ui::DialogSeam::shown())
            texts << d.text;
        return texts;
    };

    // Queued before the command is posted, since the box opens while waitUntil runs the event loop
    // and needs its answer then.
    platform::ui::DialogSeam::queueButton(1);
    window->postCommand(CMD_SEND_RECEIVE, 0);
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            // A box may be listed while it is still open. The pass is over only when the session
            // is idle and the queued answer has been used as well.
            return !boxTexts().isEmpty() && window->client().pop3Idle() &&
                   platform::ui::DialogSeam::pendingAnswers() == 0;
        },
        30000));
    EXPECT_TRUE(boxTexts().value(0).startsWith("Your POP3 server had a problem."))
        << boxTexts().join("|").toStdString();

    // The running window uses its list in memory, and the file is saved to match. With the
    // password now right, the stopped server is the only cause left for the next box.
    window->client().serverPairs().pairs[0].password = QStringLiteral("secret");
    Servers_Save(window->client().serverPairs(), program);
    server->stop();
    platform::ui::DialogSeam::queueButton(1);
    window->postCommand(CMD_SEND_RECEIVE, 0);
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            // The list of boxes keeps growing through the test: one from the refused log-in and
            // one from this pass make 2, and the last pass makes 3.
            return boxTexts().size() == 2 && window->client().pop3Idle() &&
                   platform::ui::DialogSeam::pendingAnswers() == 0;
        },
        30000))
        << boxTexts().join("|").toStdString();
    EXPECT_EQ(boxTexts().value(1), MailSocket::connectErrorText(MailSocket::Kind::Pop3, true));
    EXPECT_TRUE(platform::ui::DialogSeam::unexpected().isEmpty())
        << platform::ui::DialogSeam::unexpected().join("|").toStdString();
    // Still serving: another pass runs to its end.
    platform::ui::DialogSeam::queueButton(1);
    // The server is still stopped, so this pass also ends in a box. What counts is that the
    // program can start and finish another receive after two failures.
    window->postCommand(CMD_SEND_RECEIVE, 0);
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            return boxTexts().size() == 3 && window->client().pop3Idle() &&
                   platform::ui::DialogSeam::pendingAnswers() == 0;
        },
        30000));
}

TEST_F(SessionDovecotTest, AutomaticCheckFetchesTheNewMailIntoTheOpenInFolder) {
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    server->addMessage(QStringLiteral("ann"), QStringLiteral("1001.ann.test"), message(1));
    server->addMessage(QStringLiteral("ann"), QStringLiteral("1002.ann.test"), message(2));

    GeneralSettings general;
    GeneralSettings_SetDefaults(general, 1280);
    general.noStartupCheck = 1;
    general.defaultClientDeclined = 1;
    // One minute is 60000 on the counter, and each call of onTimer2 adds 500, so the check is due
    // on the 120th call.
    general.autoCheckMinutes = 1;
    GeneralSettings_Save(general, program);
    ServerPairList pairs;
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.pop3Server = QStringLiteral("127.0.0.1");
    pair.smtpServer = QStringLiteral("127.0.0.1");
    pair.userName = QStringLiteral("ann");
    pair.password = QStringLiteral("secret");
    pair.timeoutSeconds = 20;
    Servers_Add(pairs, pair);
    Servers_Save(pairs, program);
    AccountList accounts;
    Accounts_Add(accounts, QStringLiteral("Main"), QStringLiteral("Main"), QString(), {});
    Accounts_Save(accounts, program);
    UserSettings user;
    UserSettings_Load(user, program, QStringLiteral("Main"));
    user.fullName = QStringLiteral("Ann Example");
    user.emailAddress = QStringLiteral("ann@example.test");
    UserSettings_Save(user, program, QStringLiteral("Main"));
    std::unique_ptr<AddressBook> book = AddressBook_Create();
    AddressBook_Save(*book, program, QStringLiteral("Main"));
    Brain_Save(*Brain_Create(), program);

    window = std::make_unique<MainWindow>(program);
    ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
    ASSERT_EQ(window->client().mailbox()->count(), 1); // the Welcome email

    // A minute of timer 2, tick by tick.
    for (int i = 0; i < 120; ++i)
        window->onTimer2();
    // The counter goes back to 0 when the check fires. The check is only posted at this point; the
    // fetching starts once waitUntil lets events run.
    EXPECT_EQ(window->client().autoCheckCounter(), 0);
    const auto subjects = [&] {
        QStringList s;
        // Deleted icons stay in the list with a flag, so they have to be left out of the count.
        for (const MailboxIcon& icon : window->client().mailbox()->icons)
            if (!icon.deleted)
                s << icon.subject();
        return s;
    };
    // Three subjects are the Welcome email and the two fetched ones. The mail shows up in In
    // before the server has removed it, so the wait also asks for an idle session and an empty
    // mailbox on the server.
    ASSERT_TRUE(platform::waitUntil(
        [&] { return subjects().size() == 3 && window->client().pop3Idle() && server->messageCount("ann") == 0; },
        30000))
        << subjects().join(", ").toStdString() << "\n"
        << server->log().data();
    EXPECT_TRUE(subjects().contains(QStringLiteral("Hello number 1")));
    EXPECT_TRUE(subjects().contains(QStringLiteral("Hello number 2")));
    // The check brought the mail into the folder that was already open and did not switch to
    // another.
    EXPECT_EQ(window->client().folders()->current, kInFolder);
    EXPECT_EQ(window->client().mailbox()->hasUnreadOrDrafts, 1);

    // What the user sees, for a look by eye.
    const QString shot = qEnvironmentVariable("LUMORA_SESSION_SHOT");
    // The picture is saved only when the variable names a file, so a normal run writes none.
    if (!shot.isEmpty()) {
        window->updateWindow();
        window->grab().save(shot);
    }
}

} // namespace
} // namespace lumora
