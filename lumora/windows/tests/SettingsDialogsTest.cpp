/*
 * Drives the connection, user, signature and general settings dialogs as a user would: fill the
 * fields, then press OK or cancel. Results are checked in up to three places: the widgets, the
 * record in memory and the bytes on disk. Dialogs edit a record they hold by reference, so a test
 * keeps its own reference or copy and compares after each click. Until the last test, dialogs are
 * built on the stack and cmdOK_Click() is called directly, with no modal loop; the last one goes
 * through the run functions. Tests that need a live client call firstStart() first and take the
 * records from its window.
 */
#include "lumora/windows/SettingsDialogs.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/tests/DialogDriver.h"
#include "lumora/windows/tests/ShellFixture.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/TrayIcon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace lumora::test;
using platform::ui::DialogSeam;

// Adds file paths, widget lookups and a reference writer to the shell fixture. The paths are fixed
// to the account "Ann Example", so they hold only after firstStart() has set up that account in
// the program folder.
class SettingsDialogsTest : public ShellTest {
protected:
    static QString userSettingsPath() {
        return programFolder() + QStringLiteral("/Accounts/Ann Example/UserSettings.dat");
    }
    static QString generalSettingsPath() { return programFolder() + QStringLiteral("/GeneralSettings.dat"); }
    // The dialogs take the account's name separately from the settings record, so a changed full
    // name does not alter the title. The current account is an index into the list and must be
    // valid here.
    static QString activeAccountName(MainWindow& window) {
        const AccountList& accounts = window.client().accounts();
        return accounts.accounts[accounts.current].name;
    }

    // Collects captions from labels, group boxes and checkboxes at any depth. Callers look for
    // whole strings, so "K" or "%" must be the entire text of a widget and not merely part of a
    // longer caption. Push buttons, edits and combo entries are not gathered.
    static QStringList texts(const QWidget& dialog) {
        QStringList out;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            out.append(label->text());
        for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
            out.append(box->title());
        for (const QCheckBox* check : dialog.findChildren<QCheckBox*>())
            out.append(check->text());
        return out;
    }

    // A complete pair for the connection settings.
    static void fillComplete(ConnectionSettingsDialog& dialog) {
        dialog.nameEdit()->setText(QStringLiteral("Home"));
        // The dot matters: an address without one makes OK ask a question first, and the tests
        // that use this helper to get straight through queue no answer for it.
        dialog.pop3Edit()->setText(QStringLiteral("pop.home.example"));
        dialog.smtpEdit()->setText(QStringLiteral("smtp.home.example"));
        dialog.userNameEdit()->setText(QStringLiteral("ann"));
        dialog.passwordEdit()->setText(QStringLiteral("pw"));
    }

    // The file a record of the settings gives when written on its own.
    QByteArray expectedUserSettingsFile(UserSettings settings) {
        // Saving under a separate temporary root leaves the file written by the dialog untouched,
        // so the two can be compared byte for byte. A repeated call writes to the same path, so
        // the result is read back at once.
        const QString other = tempPath(QStringLiteral("expected"));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_EQ(UserSettings_Save(settings, other, settings.accountFolder), 1);
        return readFile(other + QStringLiteral("/Accounts/") + settings.accountFolder +
                        QStringLiteral("/UserSettings.dat"));
    }
};

TEST_F(SettingsDialogsTest, ConnectionSettingsShowsThePairAndRefusesIncompleteInputInOrder) {
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.name = QStringLiteral("Main servers");
    // Zero stands for no limit entered and must appear as an empty field, not as "0"; the check on
    // sizeLimitEdit() below relies on it.
    pair.sizeLimitK = 0;
    ConnectionSettingsDialog dialog(pair, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings for server pair 'Main servers'"));
    const QStringList shown = texts(dialog);
    for (const char* caption :
         {"Server pair name", "POP3 (incoming)", "SMTP (outgoing)", "Username", "Password", "Use SMTP authentication",
          "Leave email on POP3 server", "Server time out after trying for", "seconds",
          "Don't download emails larger than", "K", "Servers", "Authentication", "Options"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(caption))) << caption;
    EXPECT_EQ(dialog.sizeLimitEdit()->text(), QString());
    EXPECT_EQ(dialog.timeoutEdit()->text(), QStringLiteral("30"));
    // These lengths count characters, while the stored fields are cut by encoded bytes. Text
    // beyond ASCII can therefore pass the widget's limit and still be shortened on OK.
    EXPECT_EQ(dialog.nameEdit()->maxLength(), 63);
    EXPECT_EQ(dialog.passwordEdit()->maxLength(), 127);

    // The dialog writes into pair itself, so a copy is needed to prove that a refused OK changed
    // nothing.
    const ServerPair before = pair;
    struct Step {
        QLineEdit* edit;
        QString message;
    };
    // Pairs each required field with the message expected when it is missing. The line breaks are
    // part of the compared text, so rewrapping a message in the dialog means changing it here too.
    const QList<Step> steps{
        {dialog.nameEdit(), "You must make up a name for this pair of servers.\nThis name is just used to help you "
                            "assign a server\npair to each of your accounts."},
        {dialog.pop3Edit(), "You must enter a POP3 server address. This will look\nsomething like:\n\n    "
                            "pop.example.com"},
        {dialog.smtpEdit(), "You must enter an SMTP server address. This will look\nsomething like:\n\n    "
                            "smtp.example.com"},
        {dialog.userNameEdit(), "You must enter your Username for the POP3 server that\nyou specified"},
        {dialog.passwordEdit(), "You must enter a password for the Username that you specified"},
    };
    // Each field empty (blanks only for the trimmed ones) in turn, the fields before it filled.
    fillComplete(dialog);
    for (const Step& step : steps) {
        // The old text is put back at the end of the round, so exactly one field is missing each
        // time and the message can only be about that one.
        const QString kept = step.edit->text();
        // The password is emptied completely because blanks count as a valid password; the other
        // four are trimmed, so three blanks must be refused like an empty field.
        step.edit->setText(step.edit == dialog.passwordEdit() ? QString() : QStringLiteral("   "));
        // The answer has to be queued before the click: the message box opens and is answered
        // inside cmdOK_Click(), and lastShown() is read only afterwards.
        DialogSeam::queueButton(platform::vbOK);
        dialog.cmdOK_Click();
        EXPECT_EQ(DialogSeam::lastShown().text, step.message);
        EXPECT_EQ(DialogSeam::lastShown().title, QStringLiteral("Connection Settings"));
        EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Information);
        // A QDialog starts with result 0 and accept() sets it to 1, so 0 here shows that OK did
        // not close the dialog.
        EXPECT_EQ(dialog.result(), 0);
        step.edit->setText(kept);
    }
    EXPECT_EQ(pair.name, before.name);
    EXPECT_EQ(pair.password, before.password);

    // A POP3 server without a dot: No keeps the dialog open, Yes takes it.
    dialog.pop3Edit()->setText(QStringLiteral("localhost"));
    DialogSeam::queueButton(platform::vbNo);
    dialog.cmdOK_Click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              QStringLiteral("The POP3 server address that you entered appears\nto be invalid. It should look "
                             "something like:\n\n   pop.example.com\n\nAre you sure you want to use this value?"));
    // After No the same dialog is still usable: the second click below asks again with the same
    // text, and only Yes stores "localhost".
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(pair.pop3Server, before.pop3Server);
    DialogSeam::queueButton(platform::vbYes);
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(pair.pop3Server, QStringLiteral("localhost"));
}

TEST_F(SettingsDialogsTest, ConnectionSettingsReadsItsValuesBack) {
    struct Case {
        QString timeout;
        QString sizeLimit;
        std::int32_t storedTimeout;
        std::int32_t storedSize;
    };
    // The timeout is held to 10 to 300 seconds: 5 becomes 10, 1000 becomes 300, an empty field
    // counts as 0 and becomes 10, and 45 stays. The size limit takes the leading digits, so
    // "12abc" gives 12; an empty field gives 0, and a number too large for 32 bits stops at
    // 2147483647 instead of wrapping.
    for (const Case& c : QList<Case>{{"5", "", 10, 0},
                                     {"1000", "250", 300, 250},
                                     {"", "12abc", 10, 12},
                                     {"45", "99999999999999999999", 45, 2147483647}}) {
        ServerPair pair;
        ServerPair_SetDefaults(pair);
        ConnectionSettingsDialog dialog(pair, nullptr);
        fillComplete(dialog);
        dialog.nameEdit()->setText(QStringLiteral("  Home  "));
        dialog.userNameEdit()->setText(QStringLiteral(" ann "));
        // Blanks may belong to a password.
        dialog.passwordEdit()->setText(QStringLiteral("  pass word  "));
        dialog.authenticationCheck()->setChecked(true);
        dialog.leaveOnServerCheck()->setChecked(true);
        dialog.timeoutEdit()->setText(c.timeout);
        dialog.sizeLimitEdit()->setText(c.sizeLimit);
        dialog.cmdOK_Click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << c.timeout.toStdString();
        EXPECT_EQ(pair.name, QStringLiteral("Home"));
        EXPECT_EQ(pair.userName, QStringLiteral("ann"));
        EXPECT_EQ(pair.password, QStringLiteral("  pass word  "));
        EXPECT_EQ(pair.smtpAuthentication, 1);
        EXPECT_EQ(pair.leaveOnServer, 1);
        EXPECT_EQ(pair.timeoutSeconds, c.storedTimeout) << c.timeout.toStdString();
        EXPECT_EQ(pair.sizeLimitK, c.storedSize) << c.sizeLimit.toStdString();
    }
}

TEST_F(SettingsDialogsTest, LongForeignAndControlInputNeverCorruptsServersDat) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // A reference into the live list, so OK changes the very record that Servers_Save() writes
    // below.
    ServerPair& pair = window->client().serverPairs().pairs[0];
    ConnectionSettingsDialog dialog(pair, window);
    const QString huge(10000, u'x');
    // A pasted line break would end a protocol line; every character is stored whole.
    dialog.nameEdit()->setText(QStringLiteral("Wörk\t\x01\u4e2d") + huge);
    dialog.pop3Edit()->setText(QStringLiteral("pop.\r\nQUIT.example") + huge);
    dialog.smtpEdit()->setText(QStringLiteral("smtp.example"));
    dialog.userNameEdit()->setText(QStringLiteral("ann\r\nDELE 1"));
    dialog.passwordEdit()->setText(QStringLiteral("p\u20ac\u4e2d\nw") + huge);
    dialog.timeoutEdit()->setText(huge);
    dialog.sizeLimitEdit()->setText(QStringLiteral("\u4e2d"));
    dialog.cmdOK_Click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Cut to the field's bytes first (whole characters), then the control characters go.
    EXPECT_EQ(pair.name, QStringLiteral("Wörk\u4e2d") + QString(63 - 10, u'x'));
    // The 18 bytes are "pop." (4), the line break (2) and "QUIT.example" (12), leaving room for
    // 109 x's in 127. The break is removed only after the cut, so its two bytes are not refilled
    // and the stored text is 125 bytes long.
    EXPECT_EQ(pair.pop3Server, QStringLiteral("pop.QUIT.example") + QString(127 - 18, u'x'));
    EXPECT_EQ(pair.userName, QStringLiteral("annDELE 1"));
    // In UTF-8 the prefix takes 9 bytes: p is 1, the euro sign 3, the Chinese character 3, the
    // line break 1 and w 1. That leaves 118 x's.
    EXPECT_EQ(pair.password, QStringLiteral("p\u20ac\u4e2dw") + QString(127 - 9, u'x'));
    // Text without leading digits reads as 0, which the lower bound raises to 10; the size limit
    // has no such bound and stays 0.
    EXPECT_EQ(pair.timeoutSeconds, 10);
    EXPECT_EQ(pair.sizeLimitK, 0);
    ASSERT_EQ(Servers_Save(window->client().serverPairs(), programFolder()), 1);

    ServerPairList read;
    ASSERT_EQ(Servers_Load(read, programFolder()), 1);
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read.pairs[0].name, pair.name);
    EXPECT_EQ(read.pairs[0].pop3Server, pair.pop3Server);
    EXPECT_EQ(read.pairs[0].userName, pair.userName);
    EXPECT_EQ(read.pairs[0].password, pair.password);
    // The file size depends on the number of pairs alone: 12 bytes plus one fixed-size record,
    // however long the input was.
    EXPECT_EQ(readFile(programFolder() + QStringLiteral("/Accounts/Servers.dat")).size(), 12 + ServerPair::kSize);
}

TEST_F(SettingsDialogsTest, UserSettingsReadBackInOrderAndWrittenOnce) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    ServerPair second;
    ServerPair_SetDefaults(second);
    second.name = QStringLiteral("Second");
    // A second pair makes index 1 selectable in the combo, so the stored serverPairId can be told
    // apart from the first entry.
    Servers_Add(window->client().serverPairs(), second);
    UserSettings& user = window->client().userSettings();
    const QByteArray before = readFile(userSettingsPath());
    ASSERT_FALSE(before.isEmpty());

    {
        UserSettingsDialog dialog(window->client().userSettings(), window->client().serverPairs(),
                                  activeAccountName(*window), programFolder(), window);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings for account 'Ann Example'"));
        const QStringList shown = texts(dialog);
        for (const char* caption :
             {"Your full name", "Your email address", "Use server pair", "Assume email is Junk if it scores above", "%",
              "Automatically delete junk older than a", "Delete junk's executable attachments", "You", "Junk emails",
              "Edit signature"})
            EXPECT_TRUE(shown.contains(QString::fromLatin1(caption))) << caption;
        EXPECT_EQ(dialog.fullNameEdit()->text(), QStringLiteral("Ann Example"));
        EXPECT_EQ(dialog.junkThresholdEdit()->text(), QStringLiteral("75"));
        EXPECT_EQ(dialog.junkDeletionCombo()->currentText(), QStringLiteral("Year"));
        EXPECT_EQ(dialog.pairCombo()->count(), 2);
        dialog.fullNameEdit()->setText(QStringLiteral("Someone else"));
        dialog.reject();
    }
    // Cancel must leave both the file and the record alone, even though the full name had been
    // edited in the dialog.
    EXPECT_EQ(readFile(userSettingsPath()), before);
    EXPECT_EQ(user.fullName, QStringLiteral("Ann Example"));

    struct Case {
        QString threshold;
        int deletionIndex;
        std::int32_t storedThreshold;
        std::int32_t storedShow;
        std::int32_t storedDeletion;
    };
    // The threshold is held to 0 to 100, and the show threshold is two thirds of it, rounded down:
    // 150 becomes 100 and gives 66, 60 gives 40, 80 gives 53. The deletion list runs opposite to
    // the stored value, which is 4 minus the index: index 0 stores 4 and index 3 stores 1. With
    // nothing selected (-1) the result is 0, not 5.
    for (const Case& c : QList<Case>{{"150", 0, 100, 66, 4},
                                     {"-5", 1, 0, 0, 3},
                                     {"60", 3, 60, 40, 1},
                                     {"abc", 4, 0, 0, 0},
                                     {"80", -1, 80, 53, 0}}) {
        UserSettingsDialog dialog(window->client().userSettings(), window->client().serverPairs(),
                                  activeAccountName(*window), programFolder(), window);
        dialog.fullNameEdit()->setText(QStringLiteral("  Ann Lee  "));
        dialog.addressEdit()->setText(QStringLiteral(" ann@lee.example "));
        dialog.pairCombo()->setCurrentIndex(1);
        dialog.junkThresholdEdit()->setText(c.threshold);
        dialog.junkDeletionCombo()->setCurrentIndex(c.deletionIndex);
        dialog.executablesCheck()->setChecked(false);
        dialog.signatureEdit()->setPlainText(QStringLiteral("Ann\nLee"));
        dialog.cmdOK_Click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(user.fullName, QStringLiteral("Ann Lee"));
        EXPECT_EQ(user.emailAddress, QStringLiteral("ann@lee.example"));
        EXPECT_EQ(user.serverPairId, 1);
        // The text widget separates lines with a bare line feed, while the record keeps CR LF, so
        // OK has to convert.
        EXPECT_EQ(user.signature, QStringLiteral("Ann\r\nLee"));
        EXPECT_EQ(user.junkThreshold, c.storedThreshold) << c.threshold.toStdString();
        EXPECT_EQ(user.junkShowThreshold, c.storedShow) << c.threshold.toStdString();
        EXPECT_EQ(user.junkDeletion, c.storedDeletion) << c.deletionIndex;
        EXPECT_EQ(user.deleteJunkExecutables, 0);
        // Compares the dialog's file with a fresh save of the record in memory, which shows that
        // OK wrote the values just checked above.
        EXPECT_EQ(readFile(userSettingsPath()), expectedUserSettingsFile(user));
    }
}

TEST_F(SettingsDialogsTest, AChildAccountsJunkOptionsAreShownButFixed) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    UserSettings& user = window->client().userSettings();
    // Set before the dialog is built, because the widgets are filled and disabled from the record
    // during construction.
    user.childAccount = 1;
    user.junkThreshold = 60;
    user.junkShowThreshold = 40;
    user.junkDeletion = 4;
    UserSettingsDialog dialog(window->client().userSettings(), window->client().serverPairs(),
                              activeAccountName(*window), programFolder(), window);
    EXPECT_FALSE(dialog.junkThresholdEdit()->isEnabled());
    EXPECT_FALSE(dialog.junkDeletionCombo()->isEnabled());
    EXPECT_FALSE(dialog.executablesCheck()->isEnabled());
    EXPECT_TRUE(dialog.fullNameEdit()->isEnabled());
    // Stored value 4 is the first entry of the list, "Day", in line with the reversed order used
    // when reading back.
    EXPECT_EQ(dialog.junkDeletionCombo()->currentText(), QStringLiteral("Day"));
    // OK still works for a child account, but the junk values must come out as they went in.
    dialog.cmdOK_Click();
    EXPECT_EQ(user.junkThreshold, 60);
    EXPECT_EQ(user.junkShowThreshold, 40);
    EXPECT_EQ(user.junkDeletion, 4);
    EXPECT_EQ(user.deleteJunkExecutables, 1);
}

TEST_F(SettingsDialogsTest, SignatureKeepsLinesCutsLongTextAndWritesTheRecord) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    UserSettings& user = window->client().userSettings();
    user.signature = QStringLiteral("Old\r\nline");
    // The new signature exists only in memory at this point. If cancelling wrote the record, "Old"
    // would reach the file and the comparison below would fail.
    const QByteArray before = readFile(userSettingsPath());
    {
        SignatureDialog dialog(window->client().userSettings(), activeAccountName(*window), programFolder(), window);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Signature for account 'Ann Example'"));
        EXPECT_EQ(dialog.signatureEdit()->toPlainText(), QStringLiteral("Old\nline"));
        dialog.signatureEdit()->setPlainText(QStringLiteral("changed"));
        dialog.reject();
    }
    EXPECT_EQ(readFile(userSettingsPath()), before);
    EXPECT_EQ(user.signature, QStringLiteral("Old\r\nline"));

    SignatureDialog dialog(window->client().userSettings(), activeAccountName(*window), programFolder(), window);
    // 10,000 characters with control characters and text beyond Windows-1252: the field holds 1,023 bytes of
    // whole characters.
    dialog.signatureEdit()->setPlainText(QStringLiteral("A\u0007\tB\u4e2d\n") + QString(10000, u'z'));
    dialog.cmdOK_Click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Exactly 1,023 although the bell character is gone: here control characters are dropped
    // before the cut, unlike in the server fields, so the freed byte is used. Tabs survive, and
    // each line break counts as two bytes.
    EXPECT_EQ(platform::text::encodedSize(user.signature), 1023);
    EXPECT_TRUE(user.signature.startsWith(QStringLiteral("A\tB\u4e2d\r\nzzz")));
    EXPECT_EQ(readFile(userSettingsPath()), expectedUserSettingsFile(user));
    UserSettings read;
    ASSERT_EQ(UserSettings_Load(read, programFolder(), user.accountFolder), 1);
    EXPECT_EQ(read.signature, user.signature);
}

TEST_F(SettingsDialogsTest, GeneralSettingsShowsReadsBackAndAppliesAtOnce) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    GeneralSettings& general = window->client().generalSettings();
    general.fontSize = 16;
    general.wrapColumn = 0;
    general.autoCheckMinutes = 0;
    general.minimizeToTray = 1;
    general.noStartupCheck = 1;
    // Saved first so that the file already matches the record; the bytes read next are then the
    // reference for the cancel check.
    ASSERT_EQ(GeneralSettings_Save(general, programFolder()), 1);
    const QByteArray before = readFile(generalSettingsPath());
    {
        GeneralSettingsDialog dialog(window->client().generalSettings(), programFolder(), generalSettingsApply(*window),
                                     window);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("General Settings"));
        const QStringList shown = texts(dialog);
        for (const char* caption :
             {"Choose an account on startup", "Check for new emails on startup", "Minimize to a tray icon",
              "Automatically send and receive every", "minutes", "Send emails immediately, don't queue",
              "Play sounds on downloading emails", "Use a flag for the icon if possible",
              "Show time in 24 hour clock format", "Underline incorrect spelling",
              "Sound a warning on incorrect spelling", "Font size used for the text of an email",
              "Word wrap the text of an email at", "characters", "Startup", "Sending and receiving", "Email editor"})
            EXPECT_TRUE(shown.contains(QString::fromLatin1(caption))) << caption;
        // 16 is no size of the list: "Small".
        EXPECT_EQ(dialog.fontSizeCombo()->currentText(), QStringLiteral("Small"));
        EXPECT_EQ(dialog.minutesEdit()->text(), QString());
        EXPECT_EQ(dialog.wrapEdit()->text(), QString());
        // The checkbox is the inverse of the stored flag: noStartupCheck 1 shows as unchecked, and
        // checking it stores 0.
        EXPECT_FALSE(dialog.startupCheck()->isChecked());
        EXPECT_TRUE(dialog.trayCheck()->isChecked());
        dialog.clock24Check()->setChecked(false);
        dialog.reject();
    }
    EXPECT_EQ(readFile(generalSettingsPath()), before);
    EXPECT_EQ(general.clock24, 1);

    struct Case {
        QString wrap;
        QString minutes;
        int fontIndex;
        std::int32_t storedWrap;
        std::int32_t storedMinutes;
        std::int32_t storedFont;
    };
    // A wrap column other than 0 is held to 32 to 256: 10 becomes 32 and 300 becomes 256, while 0
    // or an empty field stays 0. Minutes below zero or without digits become 0, and ten thousand
    // nines stop at 2147483647. The font list's indexes 0 to 4 store 14, 15, 17, 20 and 24.
    for (const Case& c : QList<Case>{{"10", "5", 1, 32, 5, 15},
                                     {"300", "-3", 0, 256, 0, 14},
                                     {"0", "", 2, 0, 0, 17},
                                     {"", QString(10000, u'9'), 4, 0, 2147483647, 24},
                                     {"72", "x", 3, 72, 0, 20}}) {
        GeneralSettingsDialog dialog(window->client().generalSettings(), programFolder(), generalSettingsApply(*window),
                                     window);
        dialog.wrapEdit()->setText(c.wrap);
        dialog.minutesEdit()->setText(c.minutes);
        dialog.fontSizeCombo()->setCurrentIndex(c.fontIndex);
        dialog.startupCheck()->setChecked(true);
        dialog.clock24Check()->setChecked(false);
        dialog.cmdOK_Click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(general.wrapColumn, c.storedWrap) << c.wrap.toStdString();
        EXPECT_EQ(general.autoCheckMinutes, c.storedMinutes);
        EXPECT_EQ(general.fontSize, c.storedFont);
        EXPECT_EQ(general.noStartupCheck, 0);
        EXPECT_EQ(general.clock24, 0);
        // The editor's fonts follow at once.
        PaneFonts fresh;
        // Builds a reference set for the stored size. The window's fonts can match it only if the
        // apply callback passed to the dialog ran during OK.
        Fonts_Create(fresh, c.storedFont);
        EXPECT_EQ(window->fonts().body, fresh.body);
        GeneralSettings read;
        ASSERT_EQ(GeneralSettings_Load(read, programFolder(), 1024), 1);
        EXPECT_EQ(read.wrapColumn, c.storedWrap);
        EXPECT_EQ(read.fontSize, c.storedFont);
        EXPECT_EQ(read.clock24, 0);
    }
    // The tray option, unchanged and on, asked for the icon again on every OK.
    auto* tray = window->findChild<platform::ui::TrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->ToolTipText(), QStringLiteral("Lumora Email"));
}

TEST_F(SettingsDialogsTest, EntryPointsOpenOverTheWindowAndCancelChangesNothing) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // Snapshots of all three files come before the first dialog, so each can be compared once all
    // the entry points have run.
    const QByteArray general = readFile(generalSettingsPath());
    const QByteArray user = readFile(userSettingsPath());
    const QByteArray servers = readFile(programFolder() + QStringLiteral("/Accounts/Servers.dat"));
    // The handler must exist before the run function is called, since that call blocks in the
    // modal dialog until the handler closes it.
    WhenModal<GeneralSettingsDialog> g([](GeneralSettingsDialog* d) { d->reject(); });
    EXPECT_EQ(runGeneralSettingsDialog(*window), 0);
    WhenModal<UserSettingsDialog> u([](UserSettingsDialog* d) { d->reject(); });
    EXPECT_EQ(runUserSettingsDialog(*window), 0);
    WhenModal<SignatureDialog> s([](SignatureDialog* d) {
        d->signatureEdit()->setPlainText(QStringLiteral("Ann"));
        d->cmdOK_Click();
    });
    // The one dialog here that is accepted, so the run function returns 1 and the user settings
    // file is the only one expected to change.
    EXPECT_EQ(runSignatureDialog(*window), 1);
    WhenModal<ConnectionSettingsDialog> c([window](ConnectionSettingsDialog* d) {
        const QPoint centre = window->frameGeometry().center();
        // Two pixels of tolerance absorb the rounding when odd and even widths are halved. Only
        // the horizontal position is compared.
        EXPECT_LE(qAbs(d->frameGeometry().center().x() - centre.x()), 2);
        d->reject();
    });
    EXPECT_EQ(runConnectionSettingsDialog(*window, 0), 0);
    // There is no pair at index 5, so the call must return 0 without opening a dialog; the total
    // of 4 below allows one sighting for each of the four handlers.
    EXPECT_EQ(runConnectionSettingsDialog(*window, 5), 0);
    EXPECT_EQ(g.seen + u.seen + s.seen + c.seen, 4);
    EXPECT_EQ(readFile(generalSettingsPath()), general);
    EXPECT_NE(readFile(userSettingsPath()), user);
    EXPECT_EQ(window->client().userSettings().signature, QStringLiteral("Ann"));
    EXPECT_EQ(readFile(programFolder() + QStringLiteral("/Accounts/Servers.dat")), servers);
}

} // namespace
} // namespace lumora
