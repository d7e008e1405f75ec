/*
 * Checks the server pair dialogs from three sides at once: what a dialog shows, what the pair list
 * in memory holds, and what Servers.dat and ServerPasswords.dat contain. Each test starts from the
 * window that firstStart gives, builds a dialog on that window's own lists, and presses buttons by
 * calling their click handlers or by sending mouse events. Modal dialogs and message boxes block
 * the caller, so the WhenModal handler or the queued button has to be in place before the click
 * that opens them.
 */
#include "lumora/windows/ServerDialogs.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/SettingsDialogs.h"
#include "lumora/windows/tests/DialogDriver.h"
#include "lumora/windows/tests/ShellFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace lumora::test;
using platform::ui::DialogSeam;

// After firstStart there is one pair, "Main servers", and the account of Ann Example uses it. A
// test that needs a pair it can delete therefore adds "Work" first, which lands at index 1.
class ServerDialogsTest : public ShellTest {
protected:
    // Pairs and their passwords are kept in two files, so a test about secrets has to look into
    // both.
    static QString serversPath() { return programFolder() + QStringLiteral("/Accounts/Servers.dat"); }
    static QString passwordsPath() { return programFolder() + QStringLiteral("/Accounts/ServerPasswords.dat"); }

    // A second pair "Work" that no account uses, written.
    void addWorkPair(MainWindow& window) {
        ServerPair pair;
        ServerPair_SetDefaults(pair);
        ServerPair_SetFromInput(pair, "Work", "pop.work.example", "smtp.work.example", "joe", "secret");
        Servers_Add(window.client().serverPairs(), pair);
        // An ASSERT in a void helper returns from the helper only. The calling test would go on
        // after a failed save, though it is still reported as failed.
        ASSERT_EQ(Servers_Save(window.client().serverPairs(), programFolder()), 1);
    }
};

// Fills "Connection settings" with a complete pair and presses OK.
void fillPair(ConnectionSettingsDialog* dialog, const QString& name, const QString& password) {
    dialog->nameEdit()->setText(name);
    dialog->pop3Edit()->setText(QStringLiteral("pop.new.example"));
    dialog->smtpEdit()->setText(QStringLiteral("smtp.new.example"));
    dialog->userNameEdit()->setText(QStringLiteral("newuser"));
    // The text goes in exactly as given, so a caller can pass a password with spaces at its ends.
    dialog->passwordEdit()->setText(password);
    dialog->cmdOK_Click();
}

TEST_F(ServerDialogsTest, ListShowsEveryPairWithTheActivePairMarkedAndLaysOutByRows) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // The dialog is given the window's live lists by way of client(), so the tests can compare it
    // with the same objects afterwards.
    ServersDialog dialog(window->client().serverPairs(), window->client().accounts(), window->client().userSettings(),
                         programFolder(), sessionsIdleOf(window->client()), window);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Servers"));
    ASSERT_EQ(dialog.rowCount(), 1);
    // Column 0 is the pair's name, column 1 its POP3 server and column 3 its user name. The pair
    // of a first start has a name but no connection data yet, hence the empty texts.
    EXPECT_EQ(dialog.rowTexts()[0], (QStringList{QStringLiteral("Main servers"), QString(), QString(), QString()}));
    EXPECT_EQ(dialog.markedRow(), 0);
    // One pair: it cannot be deleted.
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());
    // 28 pixels above the rows, 32 for each row and 76 below them: 136 with one pair, 168 with
    // two.
    EXPECT_EQ(dialog.height(), 28 + 32 + 76);
    // The buttons are placed from the bottom right corner. Each is 76 wide and they stand 84
    // apart, which leaves gaps of 8; OK also ends 8 from the right edge (84 - 76) and 8 from the
    // bottom (32 - 24).
    EXPECT_EQ(dialog.okButton()->geometry(), QRect(dialog.width() - 84, dialog.height() - 32, 76, 24));
    EXPECT_EQ(dialog.addButton()->geometry(), QRect(dialog.width() - 252, dialog.height() - 32, 76, 24));
    EXPECT_EQ(dialog.deleteButton()->geometry(), QRect(dialog.width() - 168, dialog.height() - 32, 76, 24));

    addWorkPair(*window);
    ServerPair& work = window->client().serverPairs().pairs[1];
    // Changed in memory only, after the pair was saved. The second dialog is built afterwards and
    // has to show this value, so its rows come from the list and not from the file.
    work.pop3Server = QString(40, u'P');
    ServersDialog two(window->client().serverPairs(), window->client().accounts(), window->client().userSettings(),
                      programFolder(), sessionsIdleOf(window->client()), window);
    two.show();
    ASSERT_EQ(two.rowCount(), 2);
    EXPECT_EQ(two.height(), 28 + 64 + 76);
    EXPECT_TRUE(two.deleteButton()->isEnabled());
    // Shortened by units, not pixels: capitals count 1.5.
    EXPECT_TRUE(two.rowTexts()[1][1].startsWith(QStringLiteral("PPPP")));
    EXPECT_TRUE(two.rowTexts()[1][1].endsWith(QStringLiteral("...")));
    // Forty capitals count 60 units. The longest text allowed here has 28 characters, which is 25
    // capitals (37.5 units) and the three dots.
    EXPECT_LT(two.rowTexts()[1][1].size(), 29);
    EXPECT_EQ(two.rowTexts()[1][3], QStringLiteral("joe"));
    // The second row's band starts at 28 + 32 = 60, so y = 80 lies 20 pixels inside it.
    EXPECT_EQ(two.rowAt(QPoint(100, 28 + 32 + 20)), 1);
    // y = 36 is below the 28 pixels of the heading and still hits no row: the part of a row that
    // takes clicks starts lower than its band. A click meant for a row has to aim further down, as
    // the 20 above does.
    EXPECT_EQ(two.rowAt(QPoint(100, 28 + 8)), -1);
}

// The cancelled pair's id stays used: the count of ids given out never goes back.
TEST_F(ServerDialogsTest, AddThenCancelLeavesNoPairAndNoFileChange) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // Both values are taken before the dialog exists, so that they show the state Add started
    // from.
    const QByteArray servers = readFile(serversPath());
    const std::int32_t nextId = window->client().serverPairs().nextId;
    ServersDialog dialog(window->client().serverPairs(), window->client().accounts(), window->client().userSettings(),
                         programFolder(), sessionsIdleOf(window->client()), window);
    dialog.show();
    // Must be alive before cmdAdd_Click, which does not return until the settings dialog has
    // closed. The count in `seen` proves that the dialog did open.
    WhenModal<ConnectionSettingsDialog> cancel([](ConnectionSettingsDialog* d) {
        // Something is typed before the cancel, so that a half filled pair left in the list or the
        // file would be noticed.
        d->nameEdit()->setText(QStringLiteral("Half made"));
        d->reject();
    });
    dialog.cmdAdd_Click();
    EXPECT_EQ(cancel.seen, 1);
    EXPECT_EQ(window->client().serverPairs().count(), 1);
    EXPECT_EQ(window->client().serverPairs().nextId, nextId + 1);
    EXPECT_EQ(dialog.rowCount(), 1);
    // The id that was used up has changed the count in memory only; the file is still the same
    // byte for byte.
    EXPECT_EQ(readFile(serversPath()), servers);
}

TEST_F(ServerDialogsTest, AddThenOKWritesThePairWithItsPasswordKeptProtected) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    ServersDialog dialog(window->client().serverPairs(), window->client().accounts(), window->client().userSettings(),
                         programFolder(), sessionsIdleOf(window->client()), window);
    dialog.show();
    WhenModal<ConnectionSettingsDialog> fill([](ConnectionSettingsDialog* d) {
        // The new pair has no name when its settings open, so the quotes in the title are empty.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Settings for server pair ''"));
        EXPECT_EQ(d->timeoutEdit()->text(), QStringLiteral("30"));
        // The spaces at both ends show whether the password is trimmed on its way through the
        // dialog and the files.
        fillPair(d, QStringLiteral("Second"), QStringLiteral(" pass word "));
    });
    dialog.cmdAdd_Click();
    ASSERT_EQ(fill.seen, 1);
    ASSERT_EQ(dialog.rowCount(), 2);
    EXPECT_EQ(dialog.rowTexts()[1][0], QStringLiteral("Second"));
    EXPECT_EQ(dialog.height(), 28 + 64 + 76);

    // Loaded into a fresh list, so the checks below see what was written and not what the window
    // still has in memory.
    ServerPairList read;
    ASSERT_EQ(Servers_Load(read, programFolder()), 1);
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.pairs[1].name, QStringLiteral("Second"));
    EXPECT_EQ(read.pairs[1].id, 1);
    EXPECT_EQ(read.pairs[1].password, QStringLiteral(" pass word "));
    // Searched for without the outer spaces, so that a trimmed copy in plain text would be found
    // as well.
    EXPECT_FALSE(readFile(serversPath()).contains("pass word"));
    EXPECT_FALSE(readFile(passwordsPath()).contains("pass word"));
}

TEST_F(ServerDialogsTest, ClickOnARowEditsThatPairAndWritesServersDat) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    addWorkPair(*window);
    // Read after "Work" was saved, so any later difference comes from the dialog.
    const QByteArray before = readFile(serversPath());
    ServersDialog dialog(window->client().serverPairs(), window->client().accounts(), window->client().userSettings(),
                         programFolder(), sessionsIdleOf(window->client()), window);
    dialog.show();

    // Cancel: nothing changes.
    {
        // The inner block ends this handler's life before the next one is made, so that the second
        // settings dialog is answered by the editing handler alone.
        WhenModal<ConnectionSettingsDialog> cancel([](ConnectionSettingsDialog* d) {
            d->nameEdit()->setText(QStringLiteral("Changed"));
            d->reject();
        });
        // y = 80 falls on row 1, the "Work" pair.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 28 + 32 + 20), QPointF(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once and returns when the handling is over, which includes the
        // modal dialog the press opens. The results can be checked right after it without running
        // the event loop.
        QApplication::sendEvent(&dialog, &press);
        EXPECT_EQ(cancel.seen, 1);
        EXPECT_EQ(readFile(serversPath()), before);
        EXPECT_EQ(window->client().serverPairs().pairs[1].name, QStringLiteral("Work"));
    }

    WhenModal<ConnectionSettingsDialog> edit([](ConnectionSettingsDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Settings for server pair 'Work'"));
        // The field holds the real password and only its display is masked. OK can therefore save
        // the pair again with the password untouched, which the reloaded list confirms below.
        EXPECT_EQ(d->passwordEdit()->text(), QStringLiteral("secret"));
        EXPECT_EQ(d->passwordEdit()->echoMode(), QLineEdit::Password);
        d->nameEdit()->setText(QStringLiteral("Office"));
        d->cmdOK_Click();
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 28 + 32 + 20), QPointF(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
    ASSERT_EQ(edit.seen, 1);
    EXPECT_EQ(dialog.rowTexts()[1][0], QStringLiteral("Office"));
    ServerPairList read;
    ASSERT_EQ(Servers_Load(read, programFolder()), 1);
    EXPECT_EQ(read.pairs[1].name, QStringLiteral("Office"));
    EXPECT_EQ(read.pairs[1].password, QStringLiteral("secret"));
}

TEST_F(ServerDialogsTest, DeleteServerPairRefusesTheLastPairAndAPairInUseThenAsks) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    ServerPairList& pairs = window->client().serverPairs();
    {
        DeleteServerPairDialog only(pairs, window->client().accounts(), programFolder(), window);
        EXPECT_EQ(only.windowTitle(), QStringLiteral("Delete Server Pair"));
        EXPECT_EQ(only.findChild<QPushButton*>(QStringLiteral("cmdOK"))->text(), QStringLiteral("Delete"));
        // The answer is queued before the click, because the box opens inside cmdOK_Click.
        DialogSeam::queueButton(platform::vbOK);
        only.cmdOK_Click();
        EXPECT_EQ(DialogSeam::lastShown().text, QStringLiteral("You must have at least one server pair!"));
        EXPECT_EQ(DialogSeam::lastShown().title, QStringLiteral("Delete Server Pair"));
        // 0 is QDialog::Rejected and also the result of a dialog that was never finished, so the
        // refusal did not count as an accepted delete.
        EXPECT_EQ(only.result(), 0);
    }
    addWorkPair(*window);
    const QByteArray before = readFile(serversPath());
    // Built after "Work" was added, so that its combo box lists both pairs, in the order of the
    // list.
    DeleteServerPairDialog dialog(pairs, window->client().accounts(), programFolder(), window);
    EXPECT_EQ(dialog.pairCombo()->currentIndex(), 0);
    EXPECT_EQ(dialog.pairCombo()->itemText(1), QStringLiteral("Work"));

    // The first pair is the account's.
    DialogSeam::queueButton(platform::vbOK);
    dialog.cmdOK_Click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              QStringLiteral("That server pair is being used by the account:\n\n    Ann Example\n\nYou can't delete a "
                             "server pair that is in use!"));
    EXPECT_EQ(pairs.count(), 2);

    // No keeps it; Yes removes it and writes the file.
    dialog.pairCombo()->setCurrentIndex(1);
    // The same dialog is used for No and then Yes, so a No has to leave it ready for another try.
    DialogSeam::queueButton(platform::vbNo);
    dialog.cmdOK_Click();
    EXPECT_EQ(DialogSeam::lastShown().title, QStringLiteral("Delete Server"));
    EXPECT_EQ(DialogSeam::lastShown().text,
              QStringLiteral("Are you absolutely sure that you want to delete the server pair:\n\n     Work"));
    EXPECT_EQ(pairs.count(), 2);
    EXPECT_EQ(readFile(serversPath()), before);
    DialogSeam::queueButton(platform::vbYes);
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ServerPairList read;
    ASSERT_EQ(Servers_Load(read, programFolder()), 1);
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read.pairs[0].name, QStringLiteral("Main servers"));
    // Its password went with it.
    EXPECT_EQ(readFile(passwordsPath()).size(), 8);
}

TEST_F(ServerDialogsTest, DeletingWhileMailIsReceivedIsRefusedBeforeAnyDialogOpens) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    addWorkPair(*window);
    Accounts_Add(window->client().accounts(), QStringLiteral("Bob"), QStringLiteral("Bob"), QString(), {});
    // A receive on loopback: the session is busy from the command until it is stopped, which the test does
    // before the event loop runs again.
    ServerPair_SetFromInput(window->client().serverPairs().pairs[0], "Main servers", "127.0.0.1", "127.0.0.1", "ann",
                            "pw");
    // runCommand acts before it returns, so the session is already busy on the next line although
    // no events have run.
    window->runCommand(CMD_SEND_RECEIVE, ORIGIN_RECEIVE_ONLY);
    ASSERT_FALSE(window->client().pop3Idle());

    // Neither dialog should appear. The handlers close one that does, so that a failure shows up
    // in the count at the end instead of blocking the test.
    WhenModal<DeleteServerPairDialog> pairDialog([](DeleteServerPairDialog* d) { d->reject(); });
    WhenModal<DeleteAccountDialog> accountDialog([](DeleteAccountDialog* d) { d->reject(); });
    ServersDialog servers(window->client().serverPairs(), window->client().accounts(), window->client().userSettings(),
                          programFolder(), sessionsIdleOf(window->client()), window);
    DialogSeam::queueButton(platform::vbOK);
    servers.cmdDelete_Click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              QStringLiteral("Please wait for the emails to be sent and received\nbefore deleting a server."));
    EXPECT_EQ(DialogSeam::lastShown().title, QStringLiteral("Lumora Email"));
    // This dialog takes a pair of callbacks: the same idle check as the servers dialog, and one
    // that rebuilds the window's accounts menu.
    AccountsDialog accounts(window->client().accounts(), window->client().serverPairs(),
                            window->client().userSettings(), programFolder(),
                            {sessionsIdleOf(window->client()), [window] { window->buildAccountsMenu(); }}, window);
    DialogSeam::queueButton(platform::vbOK);
    accounts.cmdDelete_Click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              QStringLiteral("Please wait for the emails to be sent and received\nbefore deleting an account."));
    window->runCommand(CMD_STOP_SESSIONS);
    // Gives a dialog that was opened late the chance to appear and be counted before the final
    // check.
    QApplication::processEvents();
    EXPECT_EQ(pairDialog.seen + accountDialog.seen, 0);
}

} // namespace
} // namespace lumora
