/*
 * Drives the FTP logon dialog over an accounts file written by each test, and checks three places
 * where its work shows: the boxes, the client it reports to, and the file itself. The accounts are
 * written before the dialog is constructed, because construction is what fills the list and the
 * boxes. Message boxes and input prompts are answered from the queue in DialogSeam, so an answer
 * has to be queued before the call that asks for it. Calls then go straight to the dialog's
 * handlers, or through its buttons and signals where the wiring matters.
 */
#include "vl/net/frmFTPLogin.h"

#include "platform/DataProtection.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/FileEvents.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modIni.h"
#include "vl/net/FTPClient.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace vl;
namespace ui = platform::ui;

namespace {

class FTPLoginTest : public orvel::test::OrvelTest {
protected:
    // Every dialog refers to this client, which outlives them because the dialogs are locals of
    // the test bodies.
    FTPClient client;
    static QString file() { return frmFTPLogin::AccountFile(); }
    // Reads from the file and not from the dialog, so a value found here has really been saved.
    static QString read(const QString& section, const QString& key) { return ReadIniValue(file(), section, key); }
};

TEST_F(FTPLoginTest, LoadsAccountsAndHandsTheChosenOneOver) {
    WriteIniValue(file(), "Home", "Host", "ftp.example.org");
    WriteIniValue(file(), "Home", "Port", "2121");
    WriteIniValue(file(), "Home", "RemotePath", "/www");
    WriteIniValue(file(), "Home", "Username", "anna");
    WriteIniValue(file(), "Home", "Password", "plain-old"); // as earlier files hold it
    WriteIniValue(file(), "Work", "Host", "10.0.0.2");

    frmFTPLogin dialog(client);
    ASSERT_EQ(dialog.cboName->count(), 2);
    EXPECT_EQ(dialog.cboName->currentText(), "Home");
    EXPECT_EQ(dialog.txtHostName->text(), "ftp.example.org");
    EXPECT_EQ(dialog.txtPassword->text(), "plain-old");
    EXPECT_EQ(dialog.txtPassword->echoMode(), QLineEdit::Password);

    dialog.txtHostName->setText("  ftp.example.org ");
    dialog.cmdConnect_Click();
    EXPECT_EQ(client.m_sLogin, "OK");
    EXPECT_EQ(client.m_sFTPHost, "  ftp.example.org "); // handed over as typed
    EXPECT_EQ(client.gszRemotePath, "/www");
    EXPECT_EQ(client.m_sFTPUserName, "anna");
    EXPECT_EQ(client.m_sFTPPassword, "plain-old");
    EXPECT_EQ(client.m_nFTPPort, 2121);

    // Closing saved the account: trimmed, the password now protected.
    EXPECT_EQ(read("Home", "Host"), "ftp.example.org");
    const QString stored = read("Home", "Password");
    EXPECT_TRUE(platform::isProtectedText(stored)) << stored.toStdString();
    // Searches the raw bytes of the whole file, so a clear copy of the password left under another
    // key or section would fail too.
    EXPECT_FALSE(QString::fromLatin1(readFile(file())).contains("plain-old"));
    EXPECT_EQ(platform::unprotectText(stored), "plain-old");
}

TEST_F(FTPLoginTest, AnAccountIsSavedInOneReplacementOfTheFile) {
    WriteIniValue(file(), "Home", "Host", "h1");
    frmFTPLogin dialog(client);
    dialog.txtHostName->setText("h2");
    dialog.txtPort->setText("2121");
    dialog.txtRemotePath->setText("/site");
    dialog.txtUserName->setText("anna");
    dialog.txtPassword->setText("secret");

    // Watching starts after the seeding above, so only replacements made by the save are counted.
    // Five boxes changed, so a save that replaced the file once per value would give 5 here
    // instead of 1.
    orvel::test::FileEvents events(file());
    dialog.SaveFTPSite();
    EXPECT_EQ(events.take().renamedOver, 1); // never a file holding half an account
    EXPECT_EQ(read("Home", "Host"), "h2");
    EXPECT_EQ(read("Home", "Port"), "2121");
    EXPECT_EQ(read("Home", "RemotePath"), "/site");
    EXPECT_EQ(read("Home", "Username"), "anna");
    EXPECT_EQ(platform::unprotectText(read("Home", "Password")), "secret");
}

TEST_F(FTPLoginTest, ASaveOnAFullDiskIsSaidAndTheBoxesKeepWhatWasTyped) {
    WriteIniValue(file(), "Home", "Host", "h1");
    WriteIniValue(file(), "Work", "Host", "w1");
    const QByteArray before = readFile(file());
    frmFTPLogin dialog(client);
    dialog.txtHostName->setText("h2");
    // Created only now, since the seeding above has to succeed in writing the file.
    const orvel::test::FullDisk full;
    // Save, and the choice of another account, which saves first.
    for (const auto& act : {std::function<void()>([&] { dialog.cmdSave->click(); }), std::function<void()>([&] {
                                // As the user picks it from the list.
                                dialog.cboName->setCurrentIndex(1);
                                // Setting the index from code does not emit activated in Qt, so
                                // the signal a user's pick would send is emitted by hand.
                                emit dialog.cboName->activated(1);
                            })}) {
        // Starts the record of shown boxes afresh, so the count of 1 below belongs to this act
        // alone. The second act still has something to save, because "h2" never reached the file.
        ui::DialogSeam::reset();
        ui::DialogSeam::queueButton(platform::vbOK);
        act();
        ASSERT_EQ(ui::DialogSeam::shown().size(), 1);
        EXPECT_EQ(ui::DialogSeam::lastShown().text, "Cannot save " + file() + ": No space left on device");
        EXPECT_EQ(ui::DialogSeam::lastShown().icon, ui::MsgBoxIcon::Exclamation);
        // In the second act the list had already moved to "Work", so "Home" here means the failed
        // save put the selection back.
        EXPECT_EQ(dialog.cboName->currentText(), "Home");
        EXPECT_EQ(dialog.txtHostName->text(), "h2");
        EXPECT_EQ(readFile(file()), before);
    }
}

TEST_F(FTPLoginTest, ADeleteOnAFullDiskIsSaidAndKeepsTheAccount) {
    WriteIniValue(file(), "Home", "Host", "h1");
    const QByteArray before = readFile(file());
    frmFTPLogin dialog(client);
    const orvel::test::FullDisk full;
    // The answers are used in order: Yes to the question whether to delete, then OK to the message
    // that the file could not be written.
    ui::DialogSeam::queueButton(platform::vbYes);
    ui::DialogSeam::queueButton(platform::vbOK);
    dialog.cmdDelete_Click();
    ASSERT_EQ(ui::DialogSeam::shown().size(), 2);
    EXPECT_EQ(ui::DialogSeam::lastShown().text, "Cannot save " + file() + ": No space left on device");
    EXPECT_EQ(dialog.cboName->count(), 1);
    EXPECT_EQ(dialog.editedName(), "Home");
    EXPECT_EQ(readFile(file()), before);
}

TEST_F(FTPLoginTest, AddAsksAgainForAKnownNameAndCancelKeepsEdits) {
    WriteIniValue(file(), "Home", "Host", "h1");
    frmFTPLogin dialog(client);
    // "HOME" differs from the existing "Home" only in case and still counts as taken, so a second
    // prompt follows and uses the next queued name.
    ui::DialogSeam::queueInput("HOME");
    ui::DialogSeam::queueInput("New Site");
    dialog.cmdAdd_Click();
    EXPECT_EQ(ui::DialogSeam::shown().size(), 2);
    EXPECT_EQ(ui::DialogSeam::shown()[1].text,
              "The name you have entered aready exists, please enter a different name.");
    // The new name comes first in the list, although the file holds its section after "Home".
    EXPECT_EQ(dialog.cboName->itemText(0), "New Site");
    EXPECT_EQ(dialog.editedName(), "New Site");
    EXPECT_EQ(dialog.txtHostName->text(), "");

    // Cancel only tells the client not to log on; the account just added stays in the file.
    dialog.cmdCancel_Click();
    EXPECT_EQ(client.m_sLogin, "Cancel");
    // The new account reached the file with empty values and the port box's text.
    const std::optional<QStringList> sections = GetIniSections(file());
    // Has to stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(sections);
    EXPECT_EQ(*sections, QStringList({"Home", "New Site"}));
    EXPECT_EQ(read("New Site", "Port"), "21");
    EXPECT_EQ(read("New Site", "Host"), "");
    // The boxes were emptied for the new account; saving them under the previous name would have
    // wiped this host.
    EXPECT_EQ(read("Home", "Host"), "h1");
}

// Two presses in quick succession: the second waits in the queue while the first is handled. However
// they come, the client's answer is the one the dialog ended with.
TEST_F(FTPLoginTest, QuickPressesEndTheDialogAsTheClientIsTold) {
    WriteIniValue(file(), "Home", "Host", "h1");
    for (const bool cancelFirst : {true, false}) {
        SCOPED_TRACE(cancelFirst ? "Cancel, then Connect" : "Connect, then Cancel");
        // Cleared so that the answer from the first round cannot pass for that of the second.
        client.m_sLogin.clear();
        frmFTPLogin dialog(client);
        // Shown first, or the later check that the dialog is no longer visible would prove
        // nothing.
        dialog.show();
        QPushButton* first = cancelFirst ? dialog.cmdCancel : dialog.cmdConnect;
        QPushButton* second = cancelFirst ? dialog.cmdConnect : dialog.cmdCancel;
        const QPoint centre = second->rect().center();
        // Posted events wait until events are processed, while mouseClick delivers its click at
        // once, so the first button is handled before the second. A click needs both press and
        // release, and the queue takes ownership of each posted event, hence the plain new.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(second, new QMouseEvent(type, centre, second->mapToGlobal(centre),
                                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QTest::mouseClick(first, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog.isVisible());
        ASSERT_NE(dialog.outcome(), ui::ResultDialog::Outcome::None);
        // Either ending is accepted; what fails is disagreement, such as a dialog that ended with
        // OK while the client holds "Cancel".
        EXPECT_EQ(client.m_sLogin, dialog.okPressed() ? "OK" : "Cancel");
    }
}

TEST_F(FTPLoginTest, DeletingTheOnlyAccountEmptiesTheDialog) {
    WriteIniValue(file(), "Only", "Host", "h");
    WriteIniValue(file(), "Only", "Port", "2100");
    frmFTPLogin dialog(client);
    ui::DialogSeam::queueButton(platform::vbYes);
    dialog.cmdDelete_Click();
    EXPECT_EQ(ui::DialogSeam::lastShown().text, "Are you sure you want to delete the FTP site 'Only'?");
    EXPECT_EQ(dialog.cboName->count(), 0);
    EXPECT_EQ(dialog.txtHostName->text(), "");
    // Unlike the host, the port box keeps the deleted account's text; 2100 was chosen to differ
    // from the 21 a new account gets.
    EXPECT_EQ(dialog.txtPort->text(), "2100");
    EXPECT_FALSE(GetIniSections(file()).value_or(QStringList()).contains("Only"));
    dialog.cmdCancel_Click();
    // Checked again because closing could save the boxes, which still hold a port, and so bring
    // the deleted section back.
    EXPECT_FALSE(GetIniSections(file()).value_or(QStringList()).contains("Only"));
}

} // namespace
