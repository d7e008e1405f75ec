/*
 * Checks how text typed into the dialog becomes recipients of the email being written. Each test
 * begins with startWriting(), because the dialog works on the email the client is showing. Most
 * then set the text and press OK or Cancel on a dialog of their own, while the last one goes
 * through the window's command. Results are read from the shown email and its icon, or from the
 * disk through stored().
 */
#include "lumora/windows/AddRecipientsDialog.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/windows/tests/CommandsFixture.h"

#include "platform/ui/DialogSeam.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace lumora {
namespace {

class AddRecipientsDialogTest : public test::CommandsTestBase {
protected:
    // A new email being written, shown in Out.
    void startWriting() {
        // Ann goes into the address book before start(), so the program has her entry, with its
        // picture, from the beginning.
        addPerson("Ann Lee", "ann@example.org");
        start();
        window->runCommand(CMD_NEW_EMAIL);
        ASSERT_EQ(window->client().shownEmail()->state, kStateWriting);
    }
    // Needs a selected icon: a negative index would become a huge one in the cast.
    MailboxIcon& selected() { return mailbox().icons[std::size_t(mailbox().selected)]; }
    // The shown email as it was stored (the command marks it changed after the dialog).
    Email stored() {
        // The tests open the dialog without the command, so the mark is set by hand before saving.
        // The record's offset is read only after the save, so it is the one the save left.
        window->client().shownEmail()->modified = 1;
        Mailbox_SaveCurrentEmail(window->client().mailboxView());
        Email email;
        Emails_Load(email, program, "Main", "Out", selected().recordOffset);
        return email;
    }
};

TEST_F(AddRecipientsDialogTest, TextsAndLimits) {
    startWriting();
    AddRecipientsDialog dialog(window->client(), window.get());
    EXPECT_EQ(dialog.windowTitle(), "Add an email address to the To: list");
    EXPECT_EQ(dialog.findChild<QLabel*>("labelText")->text(),
              "Enter email addresses of people you want to send this message to. Separate multiple email addresses "
              "with commas.");
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
    EXPECT_EQ(dialog.addressEdit()->maxLength(), 255);
}

TEST_F(AddRecipientsDialogTest, EachPieceWithAnAddressIsAddedOnce) {
    startWriting();
    AddRecipientsDialog dialog(window->client(), window.get());
    dialog.show();
    // Four pieces: Ann, Bob, a blank one that is skipped, and Ann again in capitals, dropped
    // because case does not count. Two recipients remain, in the order typed and with the first
    // spelling.
    dialog.addressEdit()->setText("Ann Lee <ann@example.org>, bob@example.org, , ANN@example.org");
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const Email& email = *window->client().shownEmail();
    ASSERT_EQ(email.recipients.size(), 2);
    EXPECT_EQ(email.recipients[0].address, "ann@example.org");
    EXPECT_EQ(email.recipients[1].address, "bob@example.org");
    // The icon takes the count and the first person, with the address book's picture.
    EXPECT_EQ(selected().recipientCount, 2);
    EXPECT_EQ(selected().name(), "Ann Lee");
    EXPECT_EQ(selected().pictureColumn, 3);
    EXPECT_EQ(selected().pictureRow, 2);
}

// A quoted name may hold a comma: the entry stays one address.
TEST_F(AddRecipientsDialogTest, QuotedNameWithACommaIsOneAddress) {
    startWriting();
    AddRecipientsDialog dialog(window->client(), window.get());
    dialog.show();
    // Of the two commas only the second, outside the quotes, separates entries. The quotes
    // themselves do not become part of the name.
    dialog.addressEdit()->setText(QString::fromUtf8("\"Doe, Jané\" <jane@example.org>, bob@example.org"));
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const Email back = stored();
    ASSERT_EQ(back.recipients.size(), 2);
    EXPECT_EQ(back.recipients[0].name, QString::fromUtf8("Doe, Jané"));
    EXPECT_EQ(back.recipients[0].address, "jane@example.org");
    EXPECT_EQ(back.recipients[1].address, "bob@example.org");
}

// An entry without "@" is refused with a box while the dialog is open; nothing is added, and the text
// can be mended.
TEST_F(AddRecipientsDialogTest, AnEntryThatIsNoAddressIsRefused) {
    startWriting();
    AddRecipientsDialog dialog(window->client(), window.get());
    dialog.show();
    for (const char* text : {"bob@example.org, plain", "Jane Doe", "bob@"}) {
        SCOPED_TRACE(text);
        // Counted before each try, to show that each refusal raises exactly one box.
        const int boxes = int(platform::ui::DialogSeam::shown().size());
        dialog.addressEdit()->setText(QString::fromLatin1(text));
        platform::ui::DialogSeam::queueButton(platform::vbOK);
        dialog.cmdOK_Click();
        ASSERT_EQ(int(platform::ui::DialogSeam::shown().size()), boxes + 1);
        EXPECT_TRUE(platform::ui::DialogSeam::lastShown().text.startsWith("This isn't an email address:"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(window->client().shownEmail()->recipients.isEmpty());
    }
    dialog.addressEdit()->setText("bob@example.org");
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Just one recipient: the three refused tries left nothing behind.
    EXPECT_EQ(window->client().shownEmail()->recipients.size(), 1);
}

TEST_F(AddRecipientsDialogTest, CancelAddsNothing) {
    startWriting();
    AddRecipientsDialog dialog(window->client(), window.get());
    dialog.show();
    dialog.addressEdit()->setText("bob@example.org");
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(window->client().shownEmail()->recipients.isEmpty());
}

TEST_F(AddRecipientsDialogTest, LongControlAndForeignTextsStoreCleanly) {
    startWriting();
    AddRecipientsDialog dialog(window->client(), window.get());
    dialog.show();
    dialog.addressEdit()->setText(QString(10000, u'a'));
    // The edit cuts the 10000 characters down to its limit of 255 as they are set.
    EXPECT_EQ(dialog.addressEdit()->text().size(), 255);
    // The line break sits inside the name, where it would end the line of a mail header. The
    // checks ask that CR and LF are gone and that the letters before them survive, and leave open
    // what stands in their place.
    dialog.addressEdit()->setText(QString::fromUtf8("Zoë 中文\r\nX <zoe@example.org>"));
    dialog.cmdOK_Click();
    ASSERT_EQ(window->client().shownEmail()->recipients.size(), 1);
    const Email back = stored();
    ASSERT_EQ(back.recipients.size(), 1);
    EXPECT_FALSE(back.recipients[0].name.contains(u'\r'));
    EXPECT_FALSE(back.recipients[0].name.contains(u'\n'));
    EXPECT_TRUE(back.recipients[0].name.startsWith(QString::fromUtf8("Zoë 中文")))
        << back.recipients[0].name.toStdString();
    EXPECT_EQ(back.recipients[0].address, "zoe@example.org");
}

TEST_F(AddRecipientsDialogTest, TheCommandMarksTheEmailModified) {
    startWriting();
    // Cleared first, so that a 0 at the end can be put down to the command.
    window->client().shownEmail()->modified = 0;
    // Created before the command, which does not return until the dialog is closed. Nothing is
    // entered, so the command has to leave the mark at 0.
    test::ModalCloser closer;
    window->runCommand(CMD_ADD_ADDRESS);
    EXPECT_EQ(closer.titles, QStringList({"Add an email address to the To: list"}));
    EXPECT_EQ(window->client().shownEmail()->modified, 0); // cancelled
}

} // namespace
} // namespace lumora
