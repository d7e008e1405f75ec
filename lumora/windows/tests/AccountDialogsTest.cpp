#include "lumora/windows/AccountDialogs.h"
#include "lumora/engine/Accounts.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/tests/DialogDriver.h"
#include "lumora/windows/tests/ShellFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace lumora::test;
using platform::ui::DialogSeam;

class AccountDialogsTest : public ShellTest {
protected:
    static QString accountsPath() { return programFolder() + QStringLiteral("/Accounts/Accounts.dat"); }

    // "Bob" added through the managing dialog's "Add...".
    static void addBob(AccountsDialog& dialog) {
        WhenModal<NewAccountDialog> answer([](NewAccountDialog* d) {
            EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("label1090"))->property("text").toString(),
                      QStringLiteral("Account name"));
            EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("Cancel"));
            d->nameEdit()->setText(QStringLiteral("  Bob  "));
            d->addressEdit()->setText(QStringLiteral("bob@example.org"));
            d->cmdOK_Click();
        });
        dialog.cmdAdd_Click();
        EXPECT_EQ(answer.seen, 1);
    }

    static QStringList accountMenuTexts(MainWindow& window) {
        QStringList texts;
        for (QMenu* menu : window.findChildren<QMenu*>()) {
            if (menu->title() != QStringLiteral("&Accounts") && menu->title() != QStringLiteral("Accounts"))
                continue;
            for (QAction* action : menu->actions())
                texts.append(action->text());
        }
        return texts;
    }
};

TEST_F(AccountDialogsTest, ManagingModeShowsItsButtonsAndAddMakesAnAccount) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    AccountsDialog dialog(window->client().accounts(), window->client().serverPairs(), window->client().userSettings(),
                          programFolder(),
                          {sessionsIdleOf(window->client()), [window] { window->buildAccountsMenu(); }}, window);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Accounts"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog.addButton()->isVisible());
    EXPECT_EQ(dialog.addButton()->geometry(), QRect(dialog.width() - 252, dialog.height() - 32, 76, 24));
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());
    EXPECT_EQ(dialog.markedRow(), 0);
    ASSERT_EQ(dialog.rowCount(), 1);

    addBob(dialog);
    ASSERT_EQ(window->client().accounts().count(), 2);
    EXPECT_EQ(window->client().accounts().accounts[1].name, QStringLiteral("Bob"));
    EXPECT_EQ(window->client().accounts().current, 0);
    EXPECT_EQ(dialog.rowCount(), 2);
    EXPECT_EQ(dialog.height(), 28 + 64 + 76);
    EXPECT_TRUE(dialog.deleteButton()->isEnabled());
    EXPECT_EQ(dialog.rows()[1].address, QStringLiteral("bob@example.org"));
    EXPECT_EQ(dialog.rows()[1].pairName, QStringLiteral("Main servers"));
    EXPECT_TRUE(accountMenuTexts(*window).join(u'|').contains(QStringLiteral("Bob")));

    AccountList read;
    ASSERT_EQ(Accounts_Load(read, programFolder()), 1);
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.accounts[1].folder, QStringLiteral("Bob"));
    UserSettings bob;
    EXPECT_EQ(UserSettings_Load(bob, programFolder(), QStringLiteral("Bob")), 1);
    EXPECT_EQ(bob.fullName, QStringLiteral("Bob"));
}

TEST_F(AccountDialogsTest, DeleteRefusesTheActiveAccountAsksAndKeepsTheFolder) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    AccountsDialog accounts(window->client().accounts(), window->client().serverPairs(),
                            window->client().userSettings(), programFolder(),
                            {sessionsIdleOf(window->client()), [window] { window->buildAccountsMenu(); }}, window);
    accounts.show();
    addBob(accounts);
    const QByteArray before = readFile(accountsPath());

    DeleteAccountDialog dialog(window->client().accounts(), programFolder(), &accounts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Delete Account"));
    EXPECT_EQ(dialog.accountCombo()->currentIndex(), 1);

    dialog.accountCombo()->setCurrentIndex(0);
    DialogSeam::queueButton(platform::vbOK);
    dialog.cmdOK_Click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              QStringLiteral("You can't delete the currently active account. Please make a\ndifferent account active "
                             "and then delete this one."));

    dialog.accountCombo()->setCurrentIndex(1);
    DialogSeam::queueButton(platform::vbNo);
    dialog.cmdOK_Click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              QStringLiteral("Are you absolutely sure that you want to delete the account:\n\n     Bob"));
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Question);
    EXPECT_EQ(readFile(accountsPath()), before);
    EXPECT_EQ(window->client().accounts().count(), 2);

    DialogSeam::queueButton(platform::vbYes);
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(window->client().accounts().count(), 1);
    AccountList read;
    ASSERT_EQ(Accounts_Load(read, programFolder()), 1);
    EXPECT_EQ(read.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(programFolder() + QStringLiteral("/Accounts/Bob/UserSettings.dat")));
}

TEST_F(AccountDialogsTest, ClickOnARowClosesTheDialogThenSwitchesToThatAccount) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    {
        AccountsDialog dialog(window->client().accounts(), window->client().serverPairs(),
                              window->client().userSettings(), programFolder(),
                              {sessionsIdleOf(window->client()), [window] { window->buildAccountsMenu(); }}, window);
        addBob(dialog);
    }
    WhenModal<AccountsDialog> click([](AccountsDialog* d) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 28 + 32 + 20), QPointF(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d, &press);
    });
    EXPECT_EQ(runAccountsDialog(*window, 0), 0);
    EXPECT_EQ(click.seen, 1);
    EXPECT_EQ(window->client().accounts().current, 1);
    EXPECT_EQ(window->client().userSettings().accountFolder, QStringLiteral("Bob"));

    // OK ends it with no switch.
    WhenModal<AccountsDialog> ok([](AccountsDialog* d) { d->okButton()->click(); });
    EXPECT_EQ(runAccountsDialog(*window, 0), 0);
    EXPECT_EQ(window->client().accounts().current, 1);
}

} // namespace
} // namespace lumora
