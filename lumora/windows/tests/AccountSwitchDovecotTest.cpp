// A new user's road to a second account: made in Options › Accounts › Manage accounts › Add, switched to with
// Ctrl+2 and received into from a real dovecot (port 110, as root), twice, with a switch back between: each
// account's In keeps its own emails, every one opening its own text. Under CTest it holds the POP3 port's lock.
#include "lumora/engine/Email.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/tests/DovecotServer.h"
#include "lumora/windows/tests/DialogDriver.h"
#include "lumora/windows/tests/ShellFixture.h"

#include "platform/EventLoop.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace lumora::test;

class AccountSwitchDovecotTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (!DovecotServer::available())
            GTEST_SKIP() << "needs root and dovecot-pop3d";
        server = std::make_unique<DovecotServer>();
        server->addUser(QStringLiteral("ann"), QStringLiteral("secret"));
    }
    void TearDown() override {
        m_window.reset();
        server.reset();
        ShellTest::TearDown();
    }

    void addMessage(const QString& to, int number) {
        const QByteArray n = QByteArray::number(number);
        server->addMessage(QStringLiteral("ann"), QStringLiteral("%1.switch.test").arg(number),
                           "From: Carol Sender <carol@example.org>\r\nTo: " + to.toLatin1() + "\r\nSubject: Note " + n +
                               "\r\nDate: Tue, 15 Dec 2026 06:00:00 +0000\r\nMessage-ID: <note" + n +
                               "@example.org>\r\n\r\nThe text of note " + n + ".\r\n");
    }

    // Ctrl+M, until the session has ended and the server holds nothing.
    void receive(MainWindow& window) {
        window.activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
        ASSERT_TRUE(platform::waitUntil(
            [&] { return window.client().pop3Idle() && server->messageCount(QStringLiteral("ann")) == 0; }, 30000))
            << server->log().data();
    }

    void switchWithKey(MainWindow& window, Qt::Key key) {
        window.activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(&window, key, Qt::ControlModifier);
    }

    // The subjects of an account's In on the disk, each checked against the text its record holds.
    QStringList inSubjects(const QString& account) {
        UserSettings user;
        UserSettings_Load(user, programFolder(), account);
        Mailbox in;
        EXPECT_EQ(Mailbox_ReadIndex(in, Emails_BoxPath(programFolder(), account, QStringLiteral("In")), user.ownerId),
                  IndexRead::Read)
            << account.toStdString();
        QStringList subjects;
        for (const MailboxIcon& icon : in.icons) {
            if (icon.deleted)
                continue;
            Email e;
            EXPECT_TRUE(Emails_Load(e, programFolder(), account, QStringLiteral("In"), icon.recordOffset))
                << account.toStdString() << ": " << icon.subject().toStdString();
            EXPECT_EQ(e.subject, icon.subject());
            if (icon.subject().startsWith(QStringLiteral("Note "))) {
                EXPECT_TRUE(e.body.contains("The text of " + icon.subject().toLower() + "."))
                    << icon.subject().toStdString() << " opens another's text";
            }
            subjects << icon.subject();
        }
        return subjects;
    }

    // The subjects the open In shows.
    static QStringList shownSubjects(MainWindow& window) {
        QStringList subjects;
        for (const MailboxIcon& icon : window.client().mailbox()->icons)
            if (!icon.deleted)
                subjects << icon.subject();
        return subjects;
    }

    std::unique_ptr<DovecotServer> server;
};

TEST_F(AccountSwitchDovecotTest, ANewAccountSwitchedToAndReceivedIntoTwiceKeepsBothAccountsFolders) {
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    ServerPair& pair = window->client().serverPairs().pairs[0];
    pair.pop3Server = QStringLiteral("127.0.0.1");
    pair.smtpServer = QStringLiteral("127.0.0.1");
    pair.userName = QStringLiteral("ann");
    pair.password = QStringLiteral("secret");
    pair.timeoutSeconds = 20;
    ASSERT_EQ(Servers_Save(window->client().serverPairs(), programFolder()), 1);
    const QStringList annBefore = inSubjects(QStringLiteral("Ann Example"));
    ASSERT_EQ(annBefore.size(), 1); // the Welcome email

    // Options › Accounts › Manage accounts › Add: "Bob", on the one server pair.
    WhenModal<NewAccountDialog> answer([](NewAccountDialog* d) {
        d->nameEdit()->setText(QStringLiteral("Bob"));
        d->addressEdit()->setText(QStringLiteral("bob@example.org"));
        d->cmdOK_Click();
    });
    WhenModal<AccountsDialog> manage([](AccountsDialog* d) {
        d->cmdAdd_Click();
        d->okButton()->click();
    });
    window->runCommand(CMD_MANAGE_ACCOUNTS);
    ASSERT_EQ(answer.seen, 1);
    ASSERT_EQ(window->client().accounts().count(), 2);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        switchWithKey(*window, Qt::Key_2);
        ASSERT_EQ(window->client().accounts().current, 1);
        ASSERT_EQ(window->client().userSettings().accountFolder, QStringLiteral("Bob"));
        const QStringList bobBefore = inSubjects(QStringLiteral("Bob"));
        EXPECT_EQ(shownSubjects(*window), bobBefore);
        EXPECT_FALSE(bobBefore.contains(annBefore.first())) << "Ann's In written into Bob's";

        // Mail for each account; Bob's goes into the open In, Ann's into hers.
        addMessage(QStringLiteral("bob@example.org"), 10 * round + 1);
        addMessage(QStringLiteral("ann@example.org"), 10 * round + 2);
        receive(*window);
        const QString bobsNote = QStringLiteral("Note %1").arg(10 * round + 1);
        const QString annsNote = QStringLiteral("Note %1").arg(10 * round + 2);
        EXPECT_EQ(inSubjects(QStringLiteral("Bob")), bobBefore + QStringList{bobsNote});
        EXPECT_EQ(shownSubjects(*window), bobBefore + QStringList{bobsNote});
        const QStringList ann = inSubjects(QStringLiteral("Ann Example"));
        EXPECT_TRUE(ann.startsWith(annBefore.first())) << ann.join("|").toStdString();
        EXPECT_TRUE(ann.contains(annsNote)) << ann.join("|").toStdString();
        EXPECT_FALSE(ann.contains(bobsNote));

        // Back to Ann: her In as her account holds it.
        switchWithKey(*window, Qt::Key_1);
        ASSERT_EQ(window->client().accounts().current, 0);
        EXPECT_EQ(shownSubjects(*window), inSubjects(QStringLiteral("Ann Example")));
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("|").toStdString();
        if (HasFailure())
            return;
    }
    EXPECT_EQ(inSubjects(QStringLiteral("Bob")), (QStringList{"Note 11", "Note 21"}));
    EXPECT_EQ(inSubjects(QStringLiteral("Ann Example")).size(), 3);
}

} // namespace
} // namespace lumora
