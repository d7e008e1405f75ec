/*
 * Drives the dialogs for adding, deleting and switching accounts, then checks the list in memory,
 * the Accounts menu and the files under the program folder. A modal dialog holds up its caller, so
 * the helper that will answer it is created before the call that opens it, and the button for a
 * message box is queued with DialogSeam before the click that raises the box. The first tests call
 * the dialogs directly. The last two also go through the main window's keys and commands, and
 * restart the program so that the accounts have to come back from disk.
 */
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
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace lumora::test;
using platform::ui::DialogSeam;

class AccountDialogsTest : public ShellTest {
protected:
    // Compared as raw bytes around a declined delete, which shows that the stored list was not
    // altered at all.
    static QString accountsPath() { return programFolder() + QStringLiteral("/Accounts/Accounts.dat"); }

    // "Bob" added through the managing dialog's "Add...".
    static void addBob(AccountsDialog& dialog) {
        // Created before cmdAdd_Click(), because the new dialog is filled in and closed while that
        // call is still running. The count in `seen` then shows that exactly one dialog was
        // answered.
        WhenModal<NewAccountDialog> answer([](NewAccountDialog* d) {
            EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("label1090"))->property("text").toString(),
                      QStringLiteral("Account name"));
            EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("Cancel"));
            // The spaces around the name are deliberate: the tests expect "Bob" as name and
            // folder, so they have to be trimmed on the way.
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
            // The title is accepted with or without the "&" that marks its shortcut letter. If
            // several menus match, their texts end up in one list.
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
    // The callback lets the dialog have the window's Accounts menu rebuilt when the list changes;
    // the menu check after addBob() looks at the result.
    AccountsDialog dialog(window->client().accounts(), window->client().serverPairs(), window->client().userSettings(),
                          programFolder(),
                          {sessionsIdleOf(window->client()), [window] { window->buildAccountsMenu(); }}, window);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Accounts"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog.addButton()->isVisible());
    // The button is 76 by 24 and ends 8 above the bottom edge (32 - 24). To its right 176 remain,
    // room for two more buttons of that width with gaps of 8: 8 + 76 + 8 + 76 + 8.
    EXPECT_EQ(dialog.addButton()->geometry(), QRect(dialog.width() - 252, dialog.height() - 32, 76, 24));
    // With one account, the active one, there is nothing that could be deleted. The button comes
    // on below, once Bob is in the list.
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());
    EXPECT_EQ(dialog.markedRow(), 0);
    ASSERT_EQ(dialog.rowCount(), 1);

    addBob(dialog);
    ASSERT_EQ(window->client().accounts().count(), 2);
    EXPECT_EQ(window->client().accounts().accounts[1].name, QStringLiteral("Bob"));
    // Adding an account does not switch to it: the first one stays current.
    EXPECT_EQ(window->client().accounts().current, 0);
    EXPECT_EQ(dialog.rowCount(), 2);
    // 28 above the rows, 32 for each of the two rows and 76 below them make 168, so the dialog has
    // grown with the added row.
    EXPECT_EQ(dialog.height(), 28 + 64 + 76);
    EXPECT_TRUE(dialog.deleteButton()->isEnabled());
    EXPECT_EQ(dialog.rows()[1].address, QStringLiteral("bob@example.org"));
    // addBob() picks no servers, so this is the pair a new account gets by default.
    EXPECT_EQ(dialog.rows()[1].pairName, QStringLiteral("Main servers"));
    EXPECT_TRUE(accountMenuTexts(*window).join(u'|').contains(QStringLiteral("Bob")));

    // A fresh list filled from the file, so these checks cover what was written and not what the
    // dialog holds in memory.
    AccountList read;
    ASSERT_EQ(Accounts_Load(read, programFolder()), 1);
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.accounts[1].folder, QStringLiteral("Bob"));
    UserSettings bob;
    // Settings are looked up by the account's folder, not its name; for Bob the two are the same.
    // His full name starts out as the account name.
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
    // Taken after Bob was added, so it is the state that a declined delete has to leave behind.
    const QByteArray before = readFile(accountsPath());

    DeleteAccountDialog dialog(window->client().accounts(), programFolder(), &accounts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Delete Account"));
    // The dialog starts on Bob, the account that may be deleted, and not on the active one at
    // index 0.
    EXPECT_EQ(dialog.accountCombo()->currentIndex(), 1);

    // Index 0 is the active account. It is refused with a plain message, before any question is
    // asked.
    dialog.accountCombo()->setCurrentIndex(0);
    DialogSeam::queueButton(platform::vbOK);
    dialog.cmdOK_Click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              QStringLiteral("You can't delete the currently active account. Please make a\ndifferent account active "
                             "and then delete this one."));

    dialog.accountCombo()->setCurrentIndex(1);
    // No leaves both the file and the list in memory as they were, and the same dialog can then be
    // confirmed again with Yes.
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
    // Deleting takes the account off the list only; its folder and the settings in it stay on the
    // disk.
    EXPECT_TRUE(QFileInfo::exists(programFolder() + QStringLiteral("/Accounts/Bob/UserSettings.dat")));
}

TEST_F(AccountDialogsTest, ClickOnARowClosesTheDialogThenSwitchesToThatAccount) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    {
        // The block ends this dialog before runAccountsDialog() opens its own. It only serves to
        // add Bob, and the first account is still current afterwards.
        AccountsDialog dialog(window->client().accounts(), window->client().serverPairs(),
                              window->client().userSettings(), programFolder(),
                              {sessionsIdleOf(window->client()), [window] { window->buildAccountsMenu(); }}, window);
        addBob(dialog);
    }
    WhenModal<AccountsDialog> click([](AccountsDialog* d) {
        // The rows start at 28 and are 32 high, so the second one covers 60 to 91. The click at 28
        // + 32 + 20 = 80 lands in it, on Bob.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 28 + 32 + 20), QPointF(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d, &press);
    });
    // The result is 0 with a switch and without one, so whether a switch took place has to be read
    // from `current`.
    EXPECT_EQ(runAccountsDialog(*window, 0), 0);
    EXPECT_EQ(click.seen, 1);
    EXPECT_EQ(window->client().accounts().current, 1);
    EXPECT_EQ(window->client().userSettings().accountFolder, QStringLiteral("Bob"));

    // OK ends it with no switch.
    WhenModal<AccountsDialog> ok([](AccountsDialog* d) { d->okButton()->click(); });
    EXPECT_EQ(runAccountsDialog(*window, 0), 0);
    // Bob was already current, so this shows that OK keeps the account in use, not that it goes
    // back to the first.
    EXPECT_EQ(window->client().accounts().current, 1);
}

// Account names as users of other scripts give them.
const QString kTaro = QString::fromUtf8("\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E");
const QString kHanako = QString::fromUtf8("\xE5\xB1\xB1\xE7\x94\xB0 \xE8\x8A\xB1\xE5\xAD\x90");
const QString kGreekName =
    QString::fromUtf8("\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89");
// The literal is broken after \x8D because a hex escape takes in every hex digit that follows it:
// joined up, the "e" of "et" would become part of the escape.
const QString kCzechName = QString::fromUtf8("\xC3\x9A\xC4\x8D"
                                             "et Ji\xC5\x99\xC3\xAD Nov\xC3\xA1k");
const QString kRussianName = QString::fromUtf8("\xD0\x9C\xD0\xBE\xD0\xB9 \xD1\x8F\xD1\x89\xD0\xB8\xD0\xBA");
const QString kStars = QString::fromUtf8("\xE2\x98\x85\xE2\x98\x85");

// Each way reaches the edit through a different kind of event, so a name that survives one of them
// could still be damaged by another.
enum class Entry { Paste, Keys, InputMethod };

// Enters the text into the empty edit as a user would: pasted (Ctrl+V), typed on a keyboard of its script (a key
// event per character, carrying it) or committed by an input method.
void enter(QLineEdit* edit, const QString& text, Entry how) {
    edit->setFocus();
    switch (how) {
    case Entry::Paste:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case Entry::Keys:
        // Goes by code point and not by UTF-16 unit, so a character that needs a surrogate pair
        // arrives whole in one key event and not as two halves.
        for (const uint c : text.toUcs4()) {
            const QString typed = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            // Qt's key codes for letters are those of the capitals, hence toUpper(). What the edit
            // inserts is the event's text, which keeps the case as given.
            QKeyEvent press(QEvent::KeyPress, int(QChar::toUpper(c)), Qt::NoModifier, typed);
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, int(QChar::toUpper(c)), Qt::NoModifier, typed);
            QApplication::sendEvent(edit, &release);
        }
        break;
    case Entry::InputMethod: {
        // Text being composed is shown in the edit but is not yet part of its text(). The second
        // event ends the composition and commits the string; without it the name would stay empty.
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(edit, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        break;
    }
    }
}

// Fills in "New Account" when it opens and presses OK; when a refusal is `refused`, its box is answered and the
// dialog cancelled. The server settings that a first start opens next are left for later.
class TypedAccount : public QObject {
public:
    // Looks for the dialog every 10 ms, since the timer goes on firing in the event loop of a
    // modal dialog. The timer belongs to this object, so destroying the object ends the polling.
    TypedAccount(const QString& name, Entry how, bool refused = false) {
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer, name, how, refused] {
            // Looked for first, but acted on only once the account dialog has been dealt with.
            // Rejecting it lets the start go on, and the timer has nothing left to do.
            if (auto* servers = qobject_cast<ConnectionSettingsDialog*>(QApplication::activeModalWidget());
                servers && shown) {
                timer->stop();
                servers->reject();
                return;
            }
            auto* dialog = qobject_cast<NewAccountDialog*>(QApplication::activeModalWidget());
            if (!dialog || shown)
                return;
            // Set before anything is entered, so that later ticks turn back above and the dialog
            // is filled in just once.
            shown = true;
            enter(dialog->nameEdit(), name, how);
            enter(dialog->addressEdit(), QStringLiteral("me@example.org"), Entry::Keys);
            // Queued only where a refusal is expected, so no answer lies ready for a box that
            // should not appear.
            if (refused)
                DialogSeam::queueButton(platform::vbOK);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
            // Still visible after OK means the name was refused. The text is kept for the test,
            // and the dialog is rejected because its caller would otherwise go on waiting. For an
            // account that was made, `refusal` stays empty.
            if (dialog->isVisible()) {
                refusal = DialogSeam::lastShown().text;
                dialog->reject();
            }
        });
        timer->start();
    }
    bool shown = false;
    QString refusal;
};

// One "name|folder" entry per account in list order, so a single comparison covers names, folders
// and order.
QStringList accountsOf(const AccountList& list) {
    QStringList out;
    for (const Account& a : list.accounts)
        out << a.name + "|" + a.folder;
    return out;
}

struct NewName {
    QString name;
    Entry how;
    bool refused = false;
};

// Adds accounts through Ctrl+O's "Add...", each named as given; the refusals' texts, "" for an account made.
QStringList addAccounts(MainWindow& window, const QList<NewName>& names) {
    QStringList refusals;
    // Runs while the key click below is still being handled, so the captured references stay
    // valid.
    WhenModal<AccountsDialog> manage([&](AccountsDialog* d) {
        for (const auto& [name, how, refused] : names) {
            // One helper per name, created before the click and gone at the end of the round, so
            // its timer cannot answer the next name's dialog.
            TypedAccount answer(name, how, refused);
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            EXPECT_TRUE(answer.shown) << name.toStdString();
            refusals << answer.refusal;
        }
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    // Qt matches a shortcut only in the active window, so Ctrl+O would go unnoticed without this
    // wait.
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(manage.seen, 1);
    return refusals;
}

TEST_F(AccountDialogsTest, AccountsNamedInAnyScriptAreMadeAndKeptOverARestart) {
    DialogSeam::queueButton(platform::vbNo); // the default e-mail client?
    {
        // The first start opens the account dialog before StartFirstCopy() returns, so the helper
        // has to be there already. The block removes it before the next accounts are added.
        TypedAccount first(kTaro, Entry::InputMethod);
        m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
        ASSERT_NE(m_window, nullptr);
        EXPECT_EQ(first.refusal, QString());
    }
    // The last two are refused: the Greek name in lower case shows that names are compared without
    // regard to case outside ASCII too, and the stars are an exact repeat.
    EXPECT_EQ(addAccounts(*m_window, {{kGreekName, Entry::Paste},
                                      {kHanako, Entry::InputMethod},
                                      {kCzechName, Entry::Keys},
                                      {kRussianName, Entry::Keys},
                                      {kStars, Entry::Paste},
                                      {kGreekName.toLower(), Entry::Keys, true},
                                      {kStars, Entry::Paste, true}}),
              (QStringList{"", "", "", "", "", "An account with that name already exists!",
                           "An account with that name already exists!"}));
    // The folders carry the accounts' names except for the stars, which get "Account 1". This is
    // why the loop below builds its paths from account.folder and not from the name.
    const QStringList made{kTaro + "|" + kTaro,           kGreekName + "|" + kGreekName,     kHanako + "|" + kHanako,
                           kCzechName + "|" + kCzechName, kRussianName + "|" + kRussianName, kStars + "|Account 1"};
    EXPECT_EQ(accountsOf(m_window->client().accounts()), made);

    // After a restart every account is there as named, and opens on its own folder.
    exitProgram();
    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(accountsOf(m_window->client().accounts()), made);
    const QString menu = accountMenuTexts(*m_window).join(u'|');
    for (int i = 0; i < m_window->client().accounts().count(); ++i) {
        const Account& account = m_window->client().accounts().accounts[i];
        EXPECT_TRUE(menu.contains(account.name)) << i;
        // The account commands are numbered in list order from CMD_ACCOUNT_FIRST, so adding i
        // picks the account at index i.
        m_window->runCommand(CMD_ACCOUNT_FIRST + i);
        EXPECT_EQ(m_window->client().accounts().current, i);
        EXPECT_EQ(m_window->client().userSettings().accountFolder, account.folder);
        EXPECT_EQ(m_window->client().userSettings().fullName, account.name);
        EXPECT_EQ(m_window->windowTitle(), "Lumora Email - " + account.name);
        EXPECT_TRUE(QFileInfo::exists(programFolder() + "/Accounts/" + account.folder + "/UserSettings.dat")) << i;
    }
    EXPECT_TRUE(DialogSeam::unexpected().isEmpty());
}

// An earlier run kept only ASCII in an account's folder: a Japanese name got " ", a Czech one "et Ji Novk".
// Those accounts open as they are, and a new account whose name an earlier one only seemed to share is made.
TEST_F(AccountDialogsTest, AccountsOfAnEarlierRunOpenUnderTheirOldFolders) {
    // This start makes the account at index 0, so the two old ones added below stand at 1 and 2.
    ASSERT_NE(firstStart(), nullptr);
    for (const auto& [name, folder] :
         {std::pair{kTaro, QStringLiteral(" ")}, std::pair{kCzechName, QStringLiteral("et Ji Novk")}}) {
        UserSettings settings;
        UserSettings_Load(settings, programFolder(), folder); // made as the earlier run made it
        // The folder has to be kept exactly as given; trimming would turn " " into an empty name.
        ASSERT_EQ(settings.accountFolder, folder);
        settings.fullName = name;
        ASSERT_EQ(UserSettings_Save(settings, programFolder(), folder), 1);
        // Added through the engine and not the dialog, because here the folder can be given
        // separately from the name.
        Accounts_Add(m_window->client().accounts(), name, folder, QString(), {QStringLiteral("me@example.org")});
    }
    Accounts_Save(m_window->client().accounts(), programFolder());
    exitProgram();

    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    ASSERT_NE(m_window, nullptr);
    ASSERT_EQ(m_window->client().accounts().count(), 3);
    for (int i : {1, 2}) {
        m_window->runCommand(CMD_ACCOUNT_FIRST + i);
        const Account& account = m_window->client().accounts().accounts[i];
        EXPECT_EQ(m_window->client().userSettings().accountFolder, account.folder);
        EXPECT_EQ(m_window->windowTitle(), "Lumora Email - " + account.name);
        // An open mailbox shows that even the folder named with a single space can be used.
        EXPECT_NE(m_window->client().mailbox(), nullptr);
    }
    // The only ASCII character in kHanako is its space, so the old rule would have given it the
    // folder " " that kTaro holds. It is made all the same, while kCzechName is refused because
    // the full name is already taken.
    EXPECT_EQ(addAccounts(*m_window, {{kHanako, Entry::InputMethod}, {kCzechName, Entry::Paste, true}}),
              (QStringList{"", "An account with that name already exists!"}));
    // mid(1) leaves out the account of the first start. The old folders are unchanged, and the new
    // account gets one with its full name.
    EXPECT_EQ(accountsOf(m_window->client().accounts()).mid(1),
              (QStringList{kTaro + "| ", kCzechName + "|et Ji Novk", kHanako + "|" + kHanako}));
}

} // namespace
} // namespace lumora
