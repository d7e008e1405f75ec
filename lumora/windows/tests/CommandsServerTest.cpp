// The whole road of an email written in the window: composed, queued with Ctrl+Q, sent with Ctrl+M to a
// real SMTP server (aiosmtpd on port 25) while the POP3 session asks a real dovecot (port 110), and sent
// again. These tests need root; under CTest they hold both ports' locks.
#include "lumora/engine/Brain.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/tests/DovecotServer.h"
#include "lumora/windows/AddRecipientsDialog.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/tests/CommandsFixture.h"

#include "platform/EventLoop.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ScriptedHttpServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace lumora {
namespace {

class CommandsServerTest : public test::CommandsTestBase {
protected:
    void SetUp() override {
        CommandsTestBase::SetUp();
        if (!DovecotServer::available())
            GTEST_SKIP() << "needs root and dovecot-pop3d";
        dovecot = std::make_unique<DovecotServer>();
        dovecot->addUser("ann", "secret");
        record = tempPath("delivered.jsonl");
    }
    void TearDown() override {
        window.reset();
        smtp.stop();
        dovecot.reset();
        CommandsTestBase::TearDown();
    }

    QList<QJsonObject> delivered() const {
        QList<QJsonObject> out;
        QFile file(record);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    out.append(QJsonDocument::fromJson(line).object());
        return out;
    }

    std::unique_ptr<DovecotServer> dovecot;
    orvel::test::LocalServer smtp;
    QString record;
};

TEST_F(CommandsServerTest, ComposeQueueSendAndSendAgain) {
    ASSERT_TRUE(dovecot->start(kPop3Port)) << dovecot->log().data();
    ASSERT_TRUE(smtp.start(orvel::test::python(),
                           {QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../engine/tests/data/smtp_server.py"), "{port}",
                            record, "ann", "secret"},
                           kSmtpPort, 60000))
        << smtp.errorString().toStdString();

    general.noStartupCheck = 1;
    ServerPairList pairs;
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.pop3Server = "127.0.0.1";
    pair.smtpServer = "127.0.0.1";
    pair.userName = "ann";
    pair.password = "secret";
    pair.smtpAuthentication = 1;
    pair.timeoutSeconds = 20;
    Servers_Add(pairs, pair);
    ASSERT_EQ(Servers_Save(pairs, program), 1);
    user.serverPairId = pairs.pairs[0].id;
    Brain_Save(*Brain_Create(), program);
    start(false);
    window->activateWindow();
    QWidget* client = window->clientArea();

    // Ctrl+N: a new email in Out, its subject typed, an address added through the To: dialog.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(window->folders()->current, kOutFolder);
    ASSERT_EQ(window->shownEmail()->state, kStateWriting);
    QTest::keyClicks(client, "Lunch on Friday");
    Editor_InsertText(*window->shownEmail(), kFieldBody, 0, "Shall we meet at noon?");
    QTimer::singleShot(50, window.get(), [] {
        auto* dialog = qobject_cast<AddRecipientsDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->addressEdit()->setText("Bob <bob@example.org>");
        dialog->cmdOK_Click();
    });
    window->sendCommand(CMD_ADD_ADDRESS);
    ASSERT_EQ(window->shownEmail()->recipients.size(), 1);
    EXPECT_EQ(window->shownEmail()->subject, "Lunch on Friday");
    const Mailbox& out = *window->mailbox();
    const std::int32_t id = out.icons[std::size_t(out.selected)].id;

    // Ctrl+Q queues it (no question: it has a subject and a body), Ctrl+M sends it.
    window->activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(window->shownEmail()->state, kStateQueued);
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    // While both sessions run, File's first item stops them.
    window->sendMessage(WM_INITMENUPOPUP, 0, 0);
    const QAction* first = window->menuAt(0)->actions().first();
    EXPECT_EQ(first->text(), "&Stop sending and receiving\tCtrl+M");
    EXPECT_EQ(first->data().toInt(), CMD_STOP_SESSIONS);
    ASSERT_TRUE(
        platform::waitUntil([&] { return delivered().size() == 1 && window->smtpIdle() && window->pop3Idle(); }, 30000))
        << dovecot->log().data();
    const QJsonObject mail = delivered().first();
    EXPECT_EQ(mail["to"].toArray().first().toString(), "bob@example.org");
    EXPECT_TRUE(mail["content"].toString().contains("Subject: Lunch on Friday"));
    EXPECT_TRUE(mail["content"].toString().contains("Shall we meet at noon?"));

    window->sendMessage(WM_INITMENUPOPUP, 0, 0);
    EXPECT_EQ(first->text(), "&Send and receive emails\tCtrl+M");
    EXPECT_EQ(first->data().toInt(), CMD_SEND_RECEIVE);

    // The icon shows it sent, in the window and in the stored index.
    const int index = Mailbox_FindById(*window->mailbox(), id);
    ASSERT_GE(index, 0);
    EXPECT_EQ(window->mailbox()->icons[std::size_t(index)].state, kStateSent);
    Mailbox storedOut;
    Mailbox_LoadIndex(storedOut, program, window->userSettings(), "Out");
    EXPECT_EQ(storedOut.icons[std::size_t(Mailbox_FindById(storedOut, id))].state, kStateSent);

    // "Send again" on it: a new draft with a new id and new times, the same people, subject and body.
    Mailbox_ShowSelectedEmail(window->mailboxView(), index);
    ASSERT_EQ(window->shownEmail()->state, kStateSent);
    const std::int64_t sentCreated = window->shownEmail()->createdTime;
    QTest::qWait(1100);
    window->sendMessage(WM_INITMENUPOPUP, 0, 2);
    EXPECT_TRUE(item(CMD_SEND_AGAIN)->isEnabled());
    item(CMD_SEND_AGAIN)->trigger();
    const Mailbox& again = *window->mailbox();
    const MailboxIcon& draft = again.icons[std::size_t(again.selected)];
    EXPECT_NE(draft.id, id);
    EXPECT_EQ(draft.state, kStateWriting);
    EXPECT_GT(draft.createdTime, sentCreated);
    const Email& copy = *window->shownEmail();
    EXPECT_EQ(copy.state, kStateWriting);
    EXPECT_GT(copy.createdTime, sentCreated);
    EXPECT_EQ(copy.subject, "Lunch on Friday");
    ASSERT_EQ(copy.recipients.size(), 1);
    EXPECT_EQ(copy.recipients[0].address, "bob@example.org");
    EXPECT_TRUE(copy.body.startsWith("Shall we meet at noon?"));
}

} // namespace
} // namespace lumora
