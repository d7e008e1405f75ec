/*
 * Drives whole starts and exits of the mail client against real files in a per-user test root,
 * then checks the window, the stores on disk and the boxes shown. StartFirstCopy can block in a
 * modal dialog, so anything that must answer (a queued button, a NewAccountAnswer, a polling
 * timer) is set up before the call. Tests that span two starts end the first copy with
 * exitProgram, which writes the stores the next start reads. Work that could not be undone in this
 * process, such as a file size limit, runs in a child process whose printed lines are parsed.
 */
#include "lumora/engine/Accounts.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Paths.h"
#include "lumora/windows/AccountDialogs.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/DefaultClient.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/tests/DialogDriver.h"
#include "lumora/windows/tests/ShellFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>

namespace lumora {
namespace {

using namespace lumora::test;
using platform::ui::DialogSeam;

// The Welcome email takes id 1 and is recorded in lastEmailId, which is why the draft made
// afterwards must carry id 2.
TEST_F(ShellTest, FirstStartMakesTheAccountTheWelcomeEmailAndThenDraftTwo) {
    // Without this check an account list left in the root would turn the start below into an
    // ordinary one, and the later checks would prove nothing about a first start.
    ASSERT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("/Accounts/Accounts.dat")));
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumora Email - Ann Example"));

    // Asserted rather than expected because the next line reads element 0.
    ASSERT_EQ(window->client().accounts().count(), 1);
    EXPECT_EQ(window->client().accounts().accounts[0].name, QStringLiteral("Ann Example"));
    EXPECT_TRUE(QFileInfo::exists(programFolder() + QStringLiteral("/Accounts/Accounts.dat")));
    EXPECT_EQ(window->client().folders()->current, kInFolder);
    ASSERT_EQ(window->client().mailbox()->count(), 1);
    EXPECT_EQ(window->client().mailbox()->icons[0].id, 1);
    EXPECT_EQ(window->client().mailbox()->icons[0].subject(), QStringLiteral("Welcome!"));
    EXPECT_EQ(window->client().userSettings().lastEmailId, 1);

    window->runCommand(CMD_NEW_EMAIL);
    EXPECT_EQ(window->client().folders()->current, kOutFolder);
    // Fetched after the command, since the new draft switched the current folder from In to Out.
    // selected is signed and is checked before the cast: a negative value turned into std::size_t
    // would be a huge index.
    const Mailbox& out = *window->client().mailbox();
    ASSERT_GE(out.selected, 0);
    EXPECT_EQ(out.icons[std::size_t(out.selected)].id, 2);
    EXPECT_EQ(window->client().shownEmail()->state, kStateWriting);
}

// A new install asks for nothing it cannot know about: no Brain to rebuild, but its servers.
TEST_F(ShellTest, FirstStartLeadsToTheServerSettingsAndAsksNothingAboutABrain) {
    // The server settings are left for later: the fixture's answer cancels them and keeps their
    // caption, which is all this test needs of them.
    ASSERT_NE(firstStart(), nullptr);
    EXPECT_EQ(m_serversTitle, QStringLiteral("Settings for server pair 'Main servers'"));
    for (const auto& shown : DialogSeam::shown())
        EXPECT_FALSE(shown.text.contains(QStringLiteral("Brain"))) << shown.text.toStdString();
    // A box that no queued button was meant for shows up here; the joined texts name it when the
    // check fails.
    EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join(u'\n').toStdString();
    // The empty Brain is written at once: a later start finds it even when this one never ends cleanly.
    EXPECT_TRUE(QFileInfo::exists(programFolder() + QStringLiteral("/Brain.dat")));
}

// The counter in the answering object lives through both starts, so one variable proves that the
// dialog opened at the first start and stayed away at the second.
TEST_F(ShellTest, ServersTypedAtTheFirstStartAreStoredAndTheNextStartDoesNotAskAgain) {
    // No check at start: the typed servers are not on this machine.
    GeneralSettings general;
    GeneralSettings_SetDefaults(general, 1024);
    general.noStartupCheck = 1;
    // Saved before the first start because the program reads its general settings from disk while
    // starting.
    ASSERT_EQ(GeneralSettings_Save(general, programFolder()), 1);
    int settingsShown = 0;
    // Must exist before firstStart, which does not return until the modal dialogs are closed. The
    // counter is captured by reference so that the test can read it afterwards.
    test::WhenModal<ConnectionSettingsDialog> fill([&settingsShown](ConnectionSettingsDialog* dialog) {
        ++settingsShown;
        dialog->pop3Edit()->setText(QStringLiteral("pop.home.example"));
        dialog->smtpEdit()->setText(QStringLiteral("smtp.home.example"));
        dialog->userNameEdit()->setText(QStringLiteral("ann"));
        dialog->passwordEdit()->setText(QStringLiteral("secret"));
        dialog->cmdOK_Click();
    });
    // With false the fixture's NewAccountAnswer leaves the server dialog open, so the object above
    // gets to fill it in instead of finding it cancelled.
    ASSERT_NE(firstStart({}, false), nullptr);
    EXPECT_EQ(settingsShown, 1);
    // Read back from disk into a fresh list, so the values compared are the stored ones and not
    // those the running window holds.
    ServerPairList pairs;
    Servers_Load(pairs, programFolder());
    ASSERT_EQ(pairs.count(), 1);
    EXPECT_EQ(pairs.pairs[0].pop3Server, QStringLiteral("pop.home.example"));
    EXPECT_EQ(pairs.pairs[0].smtpServer, QStringLiteral("smtp.home.example"));
    EXPECT_EQ(pairs.pairs[0].userName, QStringLiteral("ann"));
    // Ends and releases the first copy before the next one starts. Assigning to m_window alone
    // would run StartFirstCopy first and destroy the old window afterwards, so both would exist at
    // once.
    exitProgram();

    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    ASSERT_NE(m_window, nullptr);
    // The answering object is still alive, so a second opening of the dialog would have raised the
    // count to 2.
    EXPECT_EQ(settingsShown, 1);
}

// Closing the new account dialog leaves nothing behind: StartFirstCopy returns null and no account
// list is written. firstStart does not fit here, as it fills in a name and presses OK.
TEST_F(ShellTest, FirstRunTextsAndQuitEndTheProgram) {
    NewAccountAnswer answer(QString(), QString(), true);
    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    EXPECT_TRUE(answer.shown);
    EXPECT_EQ(answer.nameLabel, QStringLiteral("Your name"));
    EXPECT_EQ(answer.quitText, QStringLiteral("Quit"));
    EXPECT_EQ(m_window, nullptr);
    EXPECT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("/Accounts/Accounts.dat")));
}

// Works on the dialog alone, without a main window. Each refusal shows a box and leaves the dialog
// usable, so the same object goes from no name, to a name without an address, to an accepted
// account.
TEST_F(ShellTest, NewAccountRefusesMissingNameAndAddress) {
    AccountList accounts;
    ServerPairList pairs;
    Servers_Load(pairs, programFolder());
    NewAccountDialog dialog(accounts, pairs, 0, programFolder(), false, nullptr);
    dialog.show();
    // Queued before the click because the box opens and is answered inside cmdOK_Click.
    DialogSeam::queueButton(platform::vbOK);
    dialog.cmdOK_Click();
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(QStringLiteral("You must enter a name.")));
    // The spaces around the name are deliberate: the account is expected as "Bob" further down, so
    // the dialog has to trim what was typed.
    dialog.nameEdit()->setText(QStringLiteral("  Bob  "));
    DialogSeam::queueButton(platform::vbOK);
    dialog.cmdOK_Click();
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(QStringLiteral("You must enter an email address.")));
    dialog.addressEdit()->setText(QStringLiteral("bob@example.org"));
    dialog.childCheck()->setChecked(true);
    // No button is queued this time, since both fields are filled and no box is expected.
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(accounts.count(), 1);
    EXPECT_EQ(accounts.accounts[0].name, QStringLiteral("Bob"));
    UserSettings settings;
    UserSettings_Load(settings, programFolder(), QStringLiteral("Bob"));
    EXPECT_EQ(settings.emailAddress, QStringLiteral("bob@example.org"));
    EXPECT_EQ(settings.childAccount, 1);
    // The test sets neither of these two values; they are what a new account's settings hold by
    // default.
    EXPECT_EQ(settings.junkThreshold, 60);
    EXPECT_EQ(settings.junkDeletion, 4);

    // The same name again is refused.
    DialogSeam::queueButton(platform::vbOK);
    // Shares the accounts list with the first dialog, which is how it learns that "Bob" is taken.
    // The address differs, so the refusal can come from the name alone, and the count staying at 1
    // shows that nothing was added.
    NewAccountDialog again(accounts, pairs, 0, programFolder(), false, nullptr);
    again.nameEdit()->setText(QStringLiteral("Bob"));
    again.addressEdit()->setText(QStringLiteral("b@example.org"));
    again.cmdOK_Click();
    EXPECT_EQ(DialogSeam::lastShown().text, QStringLiteral("An account with that name already exists!"));
    EXPECT_EQ(accounts.count(), 1);
}

// The input is what follows the "mailto:" scheme, and the result is one line of text with the
// address and at most a subject.
TEST_F(ShellTest, MailtoTextIsDecodedAndCannotCarryLineBreaks) {
    struct Case {
        const char* afterScheme;
        const char* expected;
    };
    // Percent codes are not all treated alike. %40 and %20 become "@" and a space; %0D, %0A and
    // %00 vanish, so text after a line break joins the line before it; %25 and %26 stay encoded,
    // so "50%25%20%26%20more" gives "50%25 %26 more". An encoded "?" is dropped and cannot begin a
    // query: "ann%3Fx" becomes "annx". A query without a subject, such as "body=x", becomes the
    // subject text itself.
    const Case cases[] = {
        {"ann@example.org", "ann@example.org"},
        {"ann@example.org?subject=Hi", "ann@example.org?subject=Hi"},
        {"ann%40example.org?Subject=Hello%20there", "ann@example.org?subject=Hello there"},
        {"ann@example.org?subject=Hi%0D%0ABcc:%20eve@example.org", "ann@example.org?subject=HiBcc: eve@example.org"},
        {"ann@example.org%0D%0ABcc:eve@example.org", "ann@example.orgBcc:eve@example.org"},
        {"ann@example.org?subject=a%00b", "ann@example.org?subject=ab"},
        {"ann@example.org?subject=50%25%20%26%20more", "ann@example.org?subject=50%25 %26 more"},
        {"ann@example.org?body=x", "ann@example.org?subject=body=x"},
        {"ann%3Fx@example.org", "annx@example.org"},
    };
    // The input is streamed into the failure message, because the line number is the same for
    // every case.
    for (const Case& c : cases)
        EXPECT_EQ(MainWindow::decodeMailtoText(QString::fromUtf8(c.afterScheme)), QString::fromUtf8(c.expected))
            << c.afterScheme;
}

// Checks both when the command line's mailto is carried out and what the draft then contains.
TEST_F(ShellTest, MailtoOnTheCommandLineStartsADraftAfterTheWindowShows) {
    MainWindow* window = firstStart(QStringLiteral("mailto:ann@example.org?subject=Hi%0D%0AX-Evil:%201"));
    ASSERT_NE(window, nullptr);
    // Carried out by the running loop, after the window is shown.
    EXPECT_EQ(window->client().folders()->current, kInFolder);
    // Before this turn of the event loop In is still the current folder; the draft exists only
    // after it, so every check on the email has to follow.
    QCoreApplication::processEvents();
    ASSERT_EQ(window->client().folders()->current, kOutFolder);
    ASSERT_EQ(window->client().shownEmail()->recipients.size(), 1);
    EXPECT_EQ(window->client().shownEmail()->recipients[0].address, QStringLiteral("ann@example.org"));
    // The encoded line break is gone and %20 is a space, so what looked like a second header is
    // plain text within the subject.
    EXPECT_EQ(window->client().shownEmail()->subject, QStringLiteral("HiX-Evil: 1"));
}

// The running copy lives in this process and the second one is a real child process, so the two
// meet as separate programs would.
TEST_F(ShellTest, SecondStartHandsItsMailtoToTheRunningCopy) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    QProcess second;
    second.start(QStringLiteral(LUMORA_PROGRAM), {QStringLiteral("mailto:ann@example.org?subject=Hi")});
    ASSERT_TRUE(second.waitForStarted());
    QDeadlineTimer deadline(30000);
    // Events are pumped instead of blocking in waitForFinished: the running copy must handle the
    // hand-over while the child is alive, and a blocked thread would leave its window unable to
    // react. Each pass runs for at most about 20 ms, and the deadline keeps a stuck child from
    // hanging the test.
    while (second.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second copy did not end";
    // An exit code of 0 means that handing over and ending is a normal result for the second copy,
    // not an error.
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    EXPECT_EQ(window->client().folders()->current, kOutFolder);
    const Mailbox& out = *window->client().mailbox();
    ASSERT_GE(out.selected, 0);
    // Id 1 is the Welcome email, so 2 shows that exactly one draft was made by the hand-over.
    EXPECT_EQ(out.icons[std::size_t(out.selected)].id, 2);
    ASSERT_EQ(window->client().shownEmail()->recipients.size(), 1);
    EXPECT_EQ(window->client().shownEmail()->recipients[0].address, QStringLiteral("ann@example.org"));
    EXPECT_EQ(window->client().shownEmail()->subject, QStringLiteral("Hi"));
    // The hand-over file has to be gone once the running copy has read it, or old text would lie
    // there for a later one.
    EXPECT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("/EmailAddress.txt")));
}

// All three passes use the same running window, so a draft made by an earlier pass would also fail
// the folder check of the later ones.
TEST_F(ShellTest, ASecondStartWithoutAnAddressOnlyBringsTheRunningCopyForward) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // Nothing after the scheme, the scheme in capitals, no command line: no hand-over.
    for (const QString& commandLine :
         {QStringLiteral("mailto:"), QStringLiteral("MAILTO:ann@example.org"), QString()}) {
        SCOPED_TRACE(commandLine.toStdString());
        QProcess second;
        // An empty command line is passed as no argument at all; a list holding an empty string
        // would give the child one empty argument instead.
        second.start(QStringLiteral(LUMORA_PROGRAM), commandLine.isEmpty() ? QStringList() : QStringList{commandLine});
        ASSERT_TRUE(second.waitForStarted());
        // Made anew in each pass, so every child gets its own 30 seconds.
        QDeadlineTimer deadline(30000);
        while (second.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second copy did not end";
        EXPECT_EQ(second.exitCode(), 0);
        // A new draft would have switched the current folder to Out, as it does in the hand-over
        // test above, so In means that no email was started.
        EXPECT_EQ(window->client().folders()->current, kInFolder);
        EXPECT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("/EmailAddress.txt")));
    }
}

// Sends the hand-over command directly, without a second process, to reach lengths and file states
// that a real second copy would not produce. The number passed with the command is the length
// announced for the file.
TEST_F(ShellTest, HandOverReadsNoMoreThanTheFileHoldsAndRefusesAMissingFile) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    const QString path = programFolder() + QStringLiteral("/EmailAddress.txt");
    // Missing file: the box with its path, no email.
    DialogSeam::queueButton(platform::vbOK);
    // The announced length of 12 has no file behind it, so the box names the path and the current
    // folder stays as it was.
    window->runCommand(CMD_MAILTO_HANDOVER, 12);
    EXPECT_EQ(DialogSeam::lastShown().title, QStringLiteral("Couldn't read file"));
    EXPECT_EQ(DialogSeam::lastShown().text, path);
    EXPECT_EQ(window->client().folders()->current, kInFolder);
    // A length of 0 is ignored.
    window->runCommand(CMD_MAILTO_HANDOVER, 0);
    EXPECT_EQ(window->client().folders()->current, kInFolder);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Fifteen bytes, written without the scheme.
    file.write("bob@example.org");
    file.close();
    // The announced length is far beyond the 15 bytes in the file. The recipient must be exactly
    // the address, with nothing from past the file's end attached to it.
    window->runCommand(CMD_MAILTO_HANDOVER, 1000000);
    // Reading the file also removes it, which makes each hand-over a single use.
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(window->client().shownEmail()->recipients.size(), 1);
    EXPECT_EQ(window->client().shownEmail()->recipients[0].address, QStringLiteral("bob@example.org"));
}

// Follows the window rectangle in both directions: from the live window to the settings file at
// exit, and from the file to the window of the next start.
TEST_F(ShellTest, ExitWritesTheStoresAndTheWindowRectangle) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    window->move(40, 30);
    window->resize(700, 560);
    exitProgram();
    GeneralSettings general;
    GeneralSettings_Load(general, programFolder(), 1024);
    // The No that firstStart queued for the default client question is stored, which is why the
    // next start does not ask it again.
    EXPECT_EQ(general.defaultClientDeclined, 1);
    // The store keeps edges, so width and height are differences: right minus left must give the
    // 700 set above. The position itself is not compared.
    EXPECT_EQ(general.windowRight - general.windowLeft, 700);
    EXPECT_EQ(general.windowBottom - general.windowTop, 560);
    EXPECT_TRUE(QFileInfo::exists(programFolder() + QStringLiteral("/Brain.dat")));

    // The next start asks neither question and opens In with the Welcome email.
    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(m_window->client().mailbox()->count(), 1);
    EXPECT_EQ(m_window->size(), QSize(700, 560));
}

// A switch to an account whose folder name would lead outside the accounts folder (a damaged list) says
// the list is damaged and stays on the open account.
TEST_F(ShellTest, ASwitchToAnAccountOutsideTheAccountsFolderIsRefusedWithABox) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // Added to the list in memory, not to the file. The folder "../Ann Example" climbs out of the
    // accounts folder and back to a name that exists there, so the refusal cannot be put down to
    // the name after the "..".
    Accounts_Add(window->client().accounts(), QStringLiteral("Stray"), QStringLiteral("../Ann Example"), QString(), {});
    // The list was changed directly, so the menu is rebuilt to match it before the command for the
    // new entry is sent.
    window->buildAccountsMenu();
    const QString caption = window->windowTitle();
    // The address is kept, not a copy: the later comparison then proves that the very same mailbox
    // stayed open, not one reloaded with equal content.
    const Mailbox* mailbox = window->client().mailbox();
    DialogSeam::queueButton(platform::vbOK);
    // Account commands count up from CMD_ACCOUNT_FIRST by list index, so adding 1 selects "Stray";
    // "Ann Example" is 0.
    window->runCommand(CMD_ACCOUNT_FIRST + 1);
    const platform::ui::ShownDialog box = DialogSeam::lastShown();
    EXPECT_EQ(box.title, QStringLiteral("Lumora Email"));
    EXPECT_EQ(box.text, QStringLiteral("This file appears to be out of date or corrupt:\n\n    Accounts.dat"));
    // From here on everything a switch would change is compared with its state before the command,
    // so a switch that is only half undone fails too.
    EXPECT_EQ(window->client().accounts().current, 0);
    EXPECT_EQ(window->client().userSettings().accountFolder, QStringLiteral("Ann Example"));
    EXPECT_EQ(window->client().mailbox(), mailbox);
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_TRUE(DialogSeam::unexpected().isEmpty());
}

// Runs three copies one after another: the first prepares two accounts and the setting, the second
// picks an account in the dialog, the third quits from it.
TEST_F(ShellTest, ChoosingAnAccountAtStartOrQuitting) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // Changed in the live settings; the exit below writes it, and the next start reads it.
    window->client().generalSettings().chooseAccountOnStartup = 1;
    Accounts_Add(window->client().accounts(), QStringLiteral("Bob"), QStringLiteral("Bob"), QString(),
                 {QStringLiteral("bob@example.org")});
    Accounts_Save(window->client().accounts(), programFolder());
    exitProgram();

    // The rows are counted from the stores on disk, after the exit. The lambdas are called on the
    // spot because the load functions fill a list passed to them, while countRows wants finished
    // lists.
    const QList<AccountsDialog::Row> rows = AccountsDialog::countRows(
        [] {
            AccountList list;
            Accounts_Load(list, programFolder());
            return list;
        }(),
        [] {
            ServerPairList pairs;
            Servers_Load(pairs, programFolder());
            return pairs;
        }(),
        programFolder());
    ASSERT_EQ(rows.size(), 2);
    // The Welcome email is the one new message. A count of zero is shown as "-", as for the queued
    // mail here and for Bob, who has no mail.
    EXPECT_EQ(rows[0].newText, QStringLiteral("1"));
    EXPECT_EQ(rows[0].queuedText, QStringLiteral("-"));
    EXPECT_EQ(rows[0].address, QStringLiteral("ann@example.org"));
    EXPECT_EQ(rows[0].pairName, QStringLiteral("Main servers"));
    EXPECT_EQ(rows[1].newText, QStringLiteral("-"));

    // A click on the second row opens that account.
    QTimer chooser;
    int chosenRows = 0;
    // StartFirstCopy waits inside the modal dialog, so a timer has to find it and click. Until the
    // dialog is the active modal widget, the handler returns and tries again at the next tick.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<AccountsDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        chosenRows = int(dialog->rows().size());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Lumora Email - Select an account"));
        // Both points lie at y = 80, the height of the second row. At x = 100 that is row 1; at x
        // = 4 it is beside the rows and gives -1.
        EXPECT_EQ(dialog->rowAt(QPoint(100, 28 + 32 + 20)), 1);
        EXPECT_EQ(dialog->rowAt(QPoint(4, 28 + 32 + 20)), -1);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 28 + 32 + 20), QPointF(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the press at once, so the dialog has handled it before this handler
        // returns and the event on the stack goes out of scope.
        QApplication::sendEvent(dialog, &press);
    });
    chooser.start(10);
    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    chooser.stop();
    // The variable starts at 0, so this also fails if the dialog never appeared and the start went
    // straight to an account.
    EXPECT_EQ(chosenRows, 2);
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(m_window->client().accounts().current, 1);
    EXPECT_EQ(m_window->client().userSettings().accountFolder, QStringLiteral("Bob"));
    exitProgram();

    // "Quit" ends the program.
    QObject::disconnect(&chooser, nullptr, nullptr, nullptr);
    // Connected after the old handler was removed; otherwise both would run at a tick and the
    // click could open an account before the rejection.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<AccountsDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    chooser.start(10);
    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    chooser.stop();
    EXPECT_EQ(m_window, nullptr);
}

// minimizeToTray and a minimized start together ask for a hidden window, which nobody could bring
// back without a tray icon.
TEST_F(ShellTest, WithoutANotificationAreaTheWindowStaysAndTheCloseBoxEndsTheProgram) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // Reaches the next start through the settings file written by the exit below.
    window->client().generalSettings().minimizeToTray = 1;
    exitProgram();

    m_window = StartFirstCopy(QString(), SW_SHOWMINIMIZED);
    ASSERT_NE(m_window, nullptr);
    // No tray on this desktop: the window does not hide into one.
    EXPECT_TRUE(m_window->isVisible());
    bool ended = false;
    // Connected before close, because the signal is expected during that call. It has to be made
    // on the new window, as the earlier one is gone.
    QObject::connect(m_window.get(), &MainWindow::quitRequested, [&ended] { ended = true; });
    m_window->close();
    EXPECT_TRUE(ended);
}

TEST_F(ShellTest, ABrainThatCannotBeSavedAtExitIsReportedLikeTheOtherStores) {
    ASSERT_NE(firstStart(), nullptr);
    // A folder where Brain.dat should be written: the save at exit cannot put its file there.
    const QString brain = programFolder() + QStringLiteral("/Brain.dat");
    // The file goes first: mkpath cannot create a folder where a file of that name exists.
    QFile::remove(brain);
    ASSERT_TRUE(QDir().mkpath(brain));
    // Queued before the exit, as the box opens while the stores are being written.
    DialogSeam::queueButton(platform::vbOK);
    exitProgram();
    EXPECT_EQ(DialogSeam::lastShown().title, QStringLiteral("Couldn't save"));
    EXPECT_EQ(DialogSeam::lastShown().text, brain);
}

// Starts the program, fills the disk (no file may grow past one byte; a write past it fails as on a full disk) and
// ends it as "Exit" does. Prints each box shown as "BOX <title>|<text>".
ORVEL_TEST_CHILD(exitOnAFullDisk) {
    // The child does not pass through the fixture's SetUp, so it installs the message sink itself.
    installWindowMessageSink();
    std::unique_ptr<MainWindow> window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    // A code other than 0 makes the parent stop at its exit code check instead of judging boxes
    // that were never shown.
    if (!window)
        return 2;
    // The default action of this signal ends the process when a write passes the limit. Ignored,
    // it lets the write fail with an error, which the program can then report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{1, 1};
    // Set only after the start, so the start could still write its files; from here on the limit
    // meets just the exit.
    setrlimit(RLIMIT_FSIZE, &cap);
    window->runCommand(CMD_EXIT);
    window.reset();
    // The list is read after the window is destroyed, so a box raised by its destruction counts as
    // well. Line breaks inside a text become spaces, since the parent takes one line as one box.
    for (const platform::ui::ShownDialog& box : DialogSeam::shown())
        std::printf("BOX %s|%s\n", qPrintable(box.title), qPrintable(QString(box.text).replace('\n', ' ')));
    return 0;
}

// An exit on a full disk says so once, whatever store it could not write; the folder it could not create
// (Junk, for the old junk it removes) is no damaged folder at the next start: it opens empty, without a word.
TEST_F(ShellTest, AnExitOnAFullDiskSaysSoOnceAndTheNextStartFindsNothingDamaged) {
    ASSERT_NE(firstStart(), nullptr);
    exitProgram();
    const QString junk = Folders_MailboxPath(programFolder(), QStringLiteral("Ann Example"), QStringLiteral("Junk"));
    // With the Junk file gone, the exit in the child has to create it, and fails.
    QFile::remove(junk);
    // A child process is needed because the size limit holds for the whole process, and a lowered
    // hard limit cannot be raised again without privileges.
    const orvel::test::ChildResult child = orvel::test::runChild(QStringLiteral("exitOnAFullDisk"));
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(child.exitCode, 0) << child.output.constData();
    QStringList boxes;
    // Other output of the child is skipped; the prefix marks the lines that describe boxes, and
    // mid(4) cuts it off.
    for (const QByteArray& line : child.output.split('\n'))
        if (line.startsWith("BOX "))
            boxes << QString::fromUtf8(line.mid(4));
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Couldn't save|The disk is full"))) << boxes[0].toStdString();

    // Forgets the boxes recorded so far, so the empty list expected below speaks for this start
    // and the change to Junk alone.
    DialogSeam::reset();
    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    ASSERT_NE(m_window, nullptr);
    Mailbox_ChangeFolder(m_window->client().mailboxView(), kJunkFolder);
    EXPECT_TRUE(DialogSeam::shown().isEmpty()) << DialogSeam::lastShown().text.toStdString();
    EXPECT_FALSE(m_window->client().mailbox()->readOnly) << "Junk read as damaged";
    EXPECT_EQ(m_window->client().mailbox()->count(), 0);
}

// Marks an earlier run left in a folder (one killed in the middle of a move of the marked emails) are not the
// user's choice now: the next start shows In, and a folder opened the first time, with nothing marked.
TEST_F(ShellTest, MarksLeftByAnEarlierRunAreClearedAtTheNextStart) {
    ASSERT_NE(firstStart(), nullptr);
    // A copy, because the window that owns the settings is destroyed at the exit and the loop
    // below still needs them.
    UserSettings user = m_window->client().userSettings();
    Email welcome;
    // Loaded while the window is open, since the record's offset comes from its mailbox. The email
    // is used later to fill the empty Done folder.
    ASSERT_TRUE(Emails_Load(welcome, programFolder(), user.accountFolder, QStringLiteral("In"),
                            m_window->client().mailbox()->icons[0].recordOffset));
    exitProgram();
    for (const char* stem : {"In", "Done"}) {
        Mailbox box;
        Mailbox_LoadIndex(box, programFolder(), user, stem);
        // In already holds the Welcome email and skips this; Done is empty and needs one email, or
        // there would be nothing to mark.
        if (box.count() == 0) {
            MailboxIcon icon;
            icon.id = 40;
            icon.setSubject(welcome.subject);
            ASSERT_TRUE(Mailbox_StoreEmail(programFolder(), user, welcome, icon, stem, 1));
            // Storing went to disk, not into box, so the index is read again before its icons are
            // marked.
            Mailbox_LoadIndex(box, programFolder(), user, stem);
        }
        ASSERT_GT(box.count(), 0) << stem;
        for (MailboxIcon& icon : box.icons)
            icon.marked = 1;
        // The count is kept beside the flags of the icons, and both must agree for the saved index
        // to look like one a real run left.
        box.markedCount = box.count();
        ASSERT_EQ(Mailbox_SaveIndex(box, programFolder(), user, stem), 1);
    }

    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(Mailbox_CountMarked(*m_window->client().mailbox()), 0) << "In";
    // In is opened by the start itself, Done only by this change of folder, so the two checks
    // cover both ways a folder gets loaded.
    Mailbox_ChangeFolder(m_window->client().mailboxView(), kDoneFolder);
    EXPECT_EQ(Mailbox_CountMarked(*m_window->client().mailbox()), 0) << "Done";
    EXPECT_TRUE(DialogSeam::unexpected().isEmpty());
}

TEST_F(ShellTest, DefaultClientRegistrationInTheXdgFolders) {
    EXPECT_FALSE(DefaultClient_IsDefault());
    writeFile(QStringLiteral("config/mimeapps.list"),
              "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
              "x-scheme-handler/mailto=other-mail.desktop;\ntext/html=browser.desktop;\n");
    // Points the lookup at the list just written under the test's temporary folder, in place of
    // the desktop's own configuration.
    qputenv("XDG_CONFIG_HOME", tempPath(QStringLiteral("config")).toUtf8());
    // The value comes back as it stands in the file, with its closing semicolon.
    EXPECT_EQ(DefaultClient_CurrentHandler(), QStringLiteral("other-mail.desktop;"));
    EXPECT_FALSE(DefaultClient_IsDefault());

    ASSERT_TRUE(DefaultClient_Write(QStringLiteral("/opt/my apps/lumora")));
    EXPECT_TRUE(DefaultClient_IsDefault());
    const QByteArray list = readFile(DefaultClient_MimeAppsPath());
    // Compared as a whole: just the mailto line may change, while the other section, the text/html
    // entry, the order and the blank line stay byte for byte.
    EXPECT_EQ(list, QByteArray("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                               "x-scheme-handler/mailto=lumora-email.desktop;\ntext/html=browser.desktop;\n"));
    const QByteArray entry = readFile(DefaultClient_DesktopEntryPath());
    // The program path contains a space and must be quoted, or the desktop would take "/opt/my" as
    // the program. %u is the field where the desktop puts the mailto address.
    EXPECT_TRUE(entry.contains("Exec=\"/opt/my apps/lumora\" %u\n"));
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/mailto;\n"));
    EXPECT_TRUE(entry.contains("Name=Lumora Email\n"));
}

TEST_F(ShellTest, DecliningTheDefaultClientQuestionLeavesTheMenuItemAndYesRegisters) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // Found by its object name, so the caption can be checked separately.
    auto* item = window->findChild<QAction*>(QStringLiteral("menu9050"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Make default email client..."));
    // At the top of the fourth menu of the menu bar.
    const QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), 5);
    EXPECT_EQ(bar[3]->text(), QStringLiteral("&Options"));
    ASSERT_FALSE(bar[3]->menu()->actions().isEmpty());
    // Compares the action itself, not its caption, so another item with the same text would not
    // pass.
    EXPECT_EQ(bar[3]->menu()->actions().first(), item);
    EXPECT_TRUE(item->isVisible());

    DialogSeam::queueButton(platform::vbYes);
    window->runCommand(CMD_MAKE_DEFAULT_CLIENT);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(QStringLiteral("Making Lumora Email your default")));
    EXPECT_TRUE(DefaultClient_IsDefault());
    // The first start stored 1 for the No; saying Yes takes it back to 0.
    EXPECT_EQ(window->client().generalSettings().defaultClientDeclined, 0);
    // Carries out pending deleteLater calls now. No event loop runs between the command and the
    // check, so an item waiting for its deletion would still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("menu9050")), nullptr);
}

// Each store damaged at start: its box, and the program still starts.
TEST_F(ShellTest, DamagedStoresAtStartGiveTheirBoxesAndTheProgramStarts) {
    // The answers are queued in order, one for each box the damaged file leads to.
    struct Case {
        const char* file; // under the program folder
        QList<int> answers;
        const char* boxText;
    };
    // GeneralSettings.dat, which holds the declined default client answer, needs a No after the
    // OK. Brain.dat is present but unreadable, and is still reported as not found.
    const QList<Case> cases{
        {"Accounts/Accounts.dat", {platform::vbOK}, "This file appears to be out of date or corrupt:"},
        {"Accounts/Servers.dat", {platform::vbOK}, "This file appears to be out of date or corrupt:"},
        {"GeneralSettings.dat", {platform::vbOK, platform::vbNo}, "This file appears to be out of date or corrupt:"},
        {"Accounts/Ann Example/Folders.dat", {platform::vbOK}, "This file appears to be out of date or corrupt:"},
        {"Accounts/Ann Example/AddressBook.dat", {platform::vbOK}, "This file appears to be out of date or corrupt:"},
        {"Accounts/Ann Example/Groups.dat", {platform::vbOK}, "This file appears to be out of date or corrupt:"},
        {"Accounts/Ann Example/StandardReplies.dat",
         {platform::vbOK},
         "This file appears to be out of date or corrupt:"},
        {"Brain.dat", {platform::vbOK, platform::vbNo}, "Couldn't find the Brain file"},
        {"Accounts/Ann Example/UserSettings.dat",
         {platform::vbOK, platform::vbOK},
         "This file appears to be out of date or corrupt:"},
        {"Accounts/Ann Example/In.box", {platform::vbOK}, "the email database file has become corrupted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A clean program folder with one account, then the damage.
        platform::ui::DialogSeam::reset();
        // Removing these stores makes the next call a true first start, so no damage is carried
        // over from the case before.
        QDir(programFolder() + QStringLiteral("/Accounts")).removeRecursively();
        QFile::remove(programFolder() + QStringLiteral("/GeneralSettings.dat"));
        QFile::remove(programFolder() + QStringLiteral("/Brain.dat"));
        ASSERT_NE(firstStart(), nullptr);
        // Every store on disk, so that the damaged one is the only difference.
        Groups_Save(*std::make_unique<GroupList>(), programFolder(), QStringLiteral("Ann Example"));
        StandardReplies_Save(*std::make_unique<StandardReplyList>(), programFolder(), QStringLiteral("Ann Example"));
        exitProgram();
        const QString path = programFolder() + u'/' + QString::fromLatin1(c.file);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because the bytes contain zeros: without it QByteArray would stop at
        // the first one and write a single byte. Four bytes and the seven letters make 11.
        file.write(QByteArray("\x07\x00\x00\x00garbage", 11));
        file.close();

        for (int answer : c.answers)
            DialogSeam::queueButton(answer);
        // Held outside the if so that it lives through the start below; it stays null for the
        // other files, where no new account is asked for.
        std::unique_ptr<NewAccountAnswer> newAccount;
        if (QString::fromLatin1(c.file).endsWith(QStringLiteral("Accounts.dat")))
            newAccount = std::make_unique<NewAccountAnswer>(QStringLiteral("Ann Example"),
                                                            QStringLiteral("ann@example.org"), false);
        // Called directly, since firstStart would queue an extra No and expect a new account in
        // every case.
        m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
        ASSERT_NE(m_window, nullptr);
        bool boxShown = false;
        // All boxes are searched, as the one for the damaged file need not be the last.
        for (const auto& shown : DialogSeam::shown())
            boxShown = boxShown || shown.text.contains(QString::fromLatin1(c.boxText));
        EXPECT_TRUE(boxShown) << (DialogSeam::shown().isEmpty() ? std::string("no box")
                                                                : DialogSeam::lastShown().text.toStdString());
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join(u'\n').toStdString();
        EXPECT_GE(m_window->client().mailbox()->count(), 0);
        // Destroyed before the next pass deletes the folders this window works in.
        m_window.reset();
    }
}

TEST_F(ShellTest, ADamagedAccountsListIsKeptBesideTheNewOne) {
    ASSERT_NE(firstStart(), nullptr);
    exitProgram();
    const QString path = programFolder() + QStringLiteral("/Accounts/Accounts.dat");
    // Kept in a variable because the same bytes are compared with the saved copy at the end.
    const QByteArray damaged("\x07\x00\x00\x00garbage", 11);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    DialogSeam::queueButton(platform::vbOK);
    // The same name as before, so the new account leads to the folder that already exists.
    NewAccountAnswer answer(QStringLiteral("Ann Example"), QStringLiteral("ann@example.org"), false);
    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    ASSERT_NE(m_window, nullptr);
    EXPECT_TRUE(answer.shown);
    // The old list has to survive unchanged under the added ".damaged" suffix, while Accounts.dat
    // itself is written anew.
    EXPECT_EQ(readFile(path + QStringLiteral(".damaged")), damaged);
    // The account's folder is used again: its mail is still there.
    EXPECT_EQ(m_window->client().mailbox()->count(), 1);
}

} // namespace
} // namespace lumora
