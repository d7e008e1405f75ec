/*
 * Checks the dialog that offers sending, receiving or both: its texts and place, the result each
 * way of closing it gives, and the command that opens it. The dialog is built on the main window,
 * so start() has to come first. Its handlers are called directly, while Escape goes through a real
 * key event.
 */
#include "lumora/windows/SendReceiveDialog.h"
#include "lumora/windows/tests/CommandsFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace lumora {
namespace {

class SendReceiveDialogTest : public test::CommandsTestBase {};

TEST_F(SendReceiveDialogTest, ThreeChoicesWithTheirTexts) {
    start();
    SendReceiveDialog dialog(*window);
    EXPECT_EQ(dialog.windowTitle(), "Send and receive emails");
    QStringList groups;
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        groups << group->title();
    EXPECT_EQ(groups, QStringList({"Just send", "Just receive", "Send and receive"}));
    EXPECT_EQ(dialog.sendButton()->text(), "Send");
    EXPECT_EQ(dialog.receiveButton()->text(), "Receive");
    EXPECT_EQ(dialog.sendReceiveButton()->text(), "Send and receive");
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    // The descriptions are found by object name. findChild gives null for an unknown name, so
    // renaming a label crashes the test here instead of failing a comparison.
    EXPECT_EQ(dialog.findChild<QLabel*>("cmdSendText")->text(),
              "Send out all queued emails but don't bother to check for any new incoming emails");
    EXPECT_EQ(dialog.findChild<QLabel*>("cmdReceiveText")->text(),
              "Download all the emails waiting for me at my POP3 server, but don't send out any queued emails");
    EXPECT_EQ(dialog.findChild<QLabel*>("cmdSendReceiveText")->text(),
              "Send all queued emails and download all emails waiting for me at my POP3 server");
    // Centred on the main window.
    EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - window->frameGeometry().center().x()), 1);
    EXPECT_LE(std::abs(dialog.frameGeometry().center().y() - window->frameGeometry().center().y()), 1);
}

TEST_F(SendReceiveDialogTest, ButtonsEndWithOneAndEscapeWithZero) {
    start();
    {
        SendReceiveDialog dialog(*window);
        dialog.show();
        dialog.cmdSend_Click();
        EXPECT_EQ(dialog.result(), 1);
    }
    {
        SendReceiveDialog dialog(*window);
        dialog.show();
        dialog.cmdOK_Click();
        EXPECT_EQ(dialog.result(), 1);
    }
    {
        SendReceiveDialog dialog(*window);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), 0);
        // A dialog that was never closed also has the result 0, so it is this check that shows
        // Escape ended it.
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(SendReceiveDialogTest, TheCommandOpensItWhileNoEmailIsBeingSent) {
    start();
    // The command asks first whether the SMTP session is idle; it is, so the dialog opens.
    test::ModalCloser closer;
    // The closer is set up before the command runs. Exactly one title is expected, so a message
    // box shown on the way would fail the test.
    window->runCommand(CMD_SEND_RECEIVE_DIALOG);
    EXPECT_EQ(closer.titles, QStringList({"Send and receive emails"}));
}

} // namespace
} // namespace lumora
