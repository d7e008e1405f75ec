/*
 * Builds the four modal settings dialogs (server pair, user, signature and general) and the
 * functions that run them. Each constructor copies values from a settings object held by the main
 * window's client into widgets, and its cmdOK_Click() reads them back into that same object, so
 * Cancel leaves the settings as they were. The user, signature and general dialogs also call their
 * save function before accept(). The functions that run a dialog block in exec() and return 1
 * after OK and 0 otherwise. General settings reach the main window through two callbacks made by
 * generalSettingsApply(), so that dialog does not touch the window itself.
 */
#include "lumora/windows/SettingsDialogs.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/DialogInput.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/ScrollBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace lumora {

namespace {

// Character limits, each used twice: as the maximum length of an edit and as the limit when OK
// reads it back. Change both uses together, or typed text could be cut short on reading. The user
// name edit of a server pair is built with kServerChars but read with kUserChars, so those two
// have to stay equal.
constexpr int kNameChars = 63;
constexpr int kServerChars = 127;
constexpr int kNumberChars = 31;
constexpr int kUserChars = 127;
constexpr int kSignatureChars = 1023;
constexpr int kMinutesChars = 255;
constexpr int kWrapChars = 63;
constexpr int kJunkChars = 63;

const char kExamplePop3[] = "pop.example.com";
const char kExampleSmtp[] = "smtp.example.com";

// Returns an edit without a parent. It gets its owner when the layout holding it is installed on a
// group box or dialog, which then deletes it. QLineEdit cuts text longer than maxLength, so an
// overlong stored value appears shortened and is stored that way on OK.
QLineEdit* makeEdit(const char* objectName, int maxLength, const QString& text) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setMaxLength(maxLength);
    edit->setText(text);
    return edit;
}

QLineEdit* makeNumberEdit(const char* objectName, int maxLength, const QString& text) {
    QLineEdit* edit = makeEdit(objectName, maxLength, text);
    edit->setFixedWidth(56);
    return edit;
}

QCheckBox* makeCheck(const char* objectName, const QString& text, bool checked) {
    auto* check = new QCheckBox(text);
    check->setObjectName(QString::fromLatin1(objectName));
    check->setChecked(checked);
    return check;
}

// Lets a setting that is switched off appear as a blank edit instead of 0. The caller decides what
// counts as off: a size limit of 0 gives a blank, a limit of 50 gives "50".
QString numberOrEmpty(int value, bool shown) {
    return shown ? QString::number(value) : QString();
}

// A label, an edit and the unit after it, on one row.
QHBoxLayout* numberRow(const QString& before, QLineEdit* edit, const QString& after) {
    // The row has no parent widget yet; its labels and edit are reparented once the row is added
    // to a layout that belongs to a widget. The stretch at the end keeps them together at the
    // left.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(before));
    row->addWidget(edit);
    row->addWidget(new QLabel(after));
    row->addStretch();
    return row;
}

// "OK" and "Cancel" under the dialog's controls.
void addButtons(QDialog& dialog, QVBoxLayout* layout, const std::function<void()>& onOK) {
    // OK does not close the dialog by itself: onOK has to call accept(), which is what lets a
    // handler refuse the input and leave the dialog open. Cancel goes straight to reject(), so no
    // handler runs and nothing is stored.
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Makes Enter in a single-line edit press OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // The dialog is the context object of the connection, so the callback, which captures the
    // dialog's this pointer, is disconnected when the dialog is destroyed.
    QObject::connect(ok, &QPushButton::clicked, &dialog, onOK);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// Gives an empty name when current is outside the list, for example -1 or equal to the count, so
// the dialogs can still build their titles.
QString activeAccountName(const AccountList& accounts) {
    return accounts.current >= 0 && accounts.current < accounts.count() ? accounts.accounts[accounts.current].name
                                                                        : QString();
}

// Shared by the user and signature dialogs, which both edit the same signature field and read it
// back with kSignatureChars.
QPlainTextEdit* makeSignatureEdit(const QString& signature) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(QStringLiteral("edit1007"));
    // Tab moves on to the next control instead of putting a tab character into the signature.
    edit->setTabChangesFocus(true);
    edit->setMinimumSize(420, 110);
    Dialog_ShowText(edit, signature);
    return edit;
}

// Font size list: Tiny, Small, Medium, Large, Huge.
constexpr int kFontSizes[] = {14, 15, 17, 20, 24};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The entry points

int editServerPair(ServerPairList& pairs, int pairIndex, QWidget* window) {
    // A bad index opens no dialog and gives the same result as Cancel.
    if (pairIndex < 0 || pairIndex >= pairs.count())
        return 0;
    // A modal dialog of the Servers dialog when that is open, else of the main window.
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window;
    // The dialog works on the list element itself, not on a copy, so the list must not be resized
    // or reordered while the dialog is open.
    ConnectionSettingsDialog dialog(pairs.pairs[pairIndex], owner);
    // The constructor has already centred the dialog over its owner, which may be another dialog.
    // This second call places it over the main window in every case.
    Dialog_CentreOver(dialog, window);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int runConnectionSettingsDialog(MainWindow& window, int pairIndex) {
    return editServerPair(window.client().serverPairs(), pairIndex, &window);
}

int runUserSettingsDialog(MainWindow& window) {
    MailClient& client = window.client();
    // The client's own settings object is passed, so an accepted change is visible to the rest of
    // the program as soon as exec() returns.
    UserSettingsDialog dialog(client.userSettings(), client.serverPairs(), activeAccountName(client.accounts()),
                              window.programFolder(), &window);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int runSignatureDialog(MainWindow& window) {
    MailClient& client = window.client();
    SignatureDialog dialog(client.userSettings(), activeAccountName(client.accounts()), window.programFolder(),
                           &window);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

// Makes the two actions that the general settings dialog calls on OK. Both capture the window by
// reference, so the window has to outlive the returned object. The first runs while the settings
// are still being stored and gets its value as an argument; the second reads the settings from the
// client and so must run after all of them are stored.
GeneralSettingsDialog::Apply generalSettingsApply(MainWindow& window) {
    GeneralSettingsDialog::Apply apply;
    apply.trayOption = [&window](bool minimizeToTray) {
        const Mailbox* mailbox = window.client().mailbox();
        // With no mailbox open the second argument is false, as if there were nothing unread and
        // no drafts.
        window.updateTrayIcon(minimizeToTray ? TrayOperation::Add : TrayOperation::Remove,
                              mailbox && mailbox->hasUnreadOrDrafts);
    };
    apply.written = [&window] {
        const GeneralSettings& general = window.client().generalSettings();
        // The fonts have to be made first, because the layout below measures the text with
        // window.fonts().
        Fonts_Create(window.fonts(), general.fontSize);
        // The shown email laid out again with the new font size and wrap column.
        Email* shown = window.client().shownEmail();
        ScrollBar* bar = window.textScrollBar();
        // A new layout needs an email with content, a scroll bar and a pane that has a size. With
        // the window not yet sized or no email shown this step is skipped, but the pane is still
        // painted below.
        if (shown && shown->state != kStateNone && bar && window.clientWidth() > 0 && bar->view.bottom > 0)
            Editor_RecalculateLayout(&window, *shown, window.fonts(), *bar, general.wrapColumn,
                                     bar->view.top - kTextHeaderHeight, general.fontSize);
        window.onPaintTextPane();
        window.updateWindow();
        // The flag option may have changed the icons' pictures.
        if (window.client().mailbox() && window.client().addressBook())
            Mailbox_RefreshSenderIcons(window.client().mailboxView());
    };
    return apply;
}

int runGeneralSettingsDialog(MainWindow& window) {
    GeneralSettingsDialog dialog(window.client().generalSettings(), window.programFolder(),
                                 generalSettingsApply(window), &window);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Connection settings

ConnectionSettingsDialog::ConnectionSettingsDialog(ServerPair& pair, QWidget* owner) : QDialog(owner), m_pair(pair) {
    setObjectName(QStringLiteral("ConnectionSettings"));
    setWindowTitle(QStringLiteral("Settings for server pair '%1'").arg(pair.name));
    setModal(true);

    m_name = makeEdit("edit1000", kNameChars, pair.name);
    m_pop3 = makeEdit("edit1004", kServerChars, pair.pop3Server);
    m_smtp = makeEdit("edit1005", kServerChars, pair.smtpServer);
    m_userName = makeEdit("edit1006", kServerChars, pair.userName);
    m_password = makeEdit("edit1007", kServerChars, pair.password);
    m_password->setEchoMode(QLineEdit::Password);
    // These flags are stored as 0 or 1. Any stored value other than 1 shows as unchecked and
    // becomes 0 on OK.
    m_authentication = makeCheck("check1097", QStringLiteral("Use SMTP authentication"), pair.smtpAuthentication == 1);
    m_leaveOnServer = makeCheck("check1003", QStringLiteral("Leave email on POP3 server"), pair.leaveOnServer == 1);
    m_timeout = makeNumberEdit("edit1010", kNumberChars, QString::number(pair.timeoutSeconds));
    // A limit of 0 or less is shown as a blank.
    m_sizeLimit = makeNumberEdit("edit1009", kNumberChars, numberOrEmpty(pair.sizeLimitK, pair.sizeLimitK > 0));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Server pair name")));
    nameRow->addWidget(m_name, 1);

    auto* servers = new QGroupBox(QStringLiteral("Servers"));
    auto* serversGrid = new QGridLayout(servers);
    serversGrid->addWidget(new QLabel(QStringLiteral("POP3 (incoming)")), 0, 0);
    serversGrid->addWidget(m_pop3, 0, 1);
    serversGrid->addWidget(new QLabel(QStringLiteral("SMTP (outgoing)")), 1, 0);
    serversGrid->addWidget(m_smtp, 1, 1);

    auto* authentication = new QGroupBox(QStringLiteral("Authentication"));
    auto* authenticationGrid = new QGridLayout(authentication);
    authenticationGrid->addWidget(new QLabel(QStringLiteral("Username")), 0, 0);
    authenticationGrid->addWidget(m_userName, 0, 1);
    authenticationGrid->addWidget(new QLabel(QStringLiteral("Password")), 1, 0);
    authenticationGrid->addWidget(m_password, 1, 1);
    authenticationGrid->addWidget(m_authentication, 2, 0, 1, 2);

    auto* options = new QGroupBox(QStringLiteral("Options"));
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(m_leaveOnServer);
    optionsLayout->addLayout(
        numberRow(QStringLiteral("Server time out after trying for"), m_timeout, QStringLiteral("seconds")));
    optionsLayout->addLayout(
        numberRow(QStringLiteral("Don't download emails larger than"), m_sizeLimit, QStringLiteral("K")));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(servers);
    layout->addWidget(authentication);
    layout->addWidget(options);
    addButtons(*this, layout, [this] { cmdOK_Click(); });
    setMinimumWidth(440);
    // The size has to be settled before centring, since the position depends on it.
    adjustSize();
    Dialog_CentreOver(*this, owner);
}

// Checks the fields in the order they appear and stops at the first problem with one message,
// leaving the dialog open and the typed text in place. Nothing is written to the pair until every
// check has passed, so a refused OK never leaves it half changed.
void ConnectionSettingsDialog::cmdOK_Click() {
    const QString title = QStringLiteral("Connection Settings");
    const QString name = Dialog_ReadLine(m_name, kNameChars);
    const QString pop3 = Dialog_ReadLine(m_pop3, kServerChars);
    const QString smtp = Dialog_ReadLine(m_smtp, kServerChars);
    const QString userName = Dialog_ReadLine(m_userName, kUserChars);
    // Blanks may belong to a password: it is kept as typed.
    const QString password = Dialog_ReadLine(m_password, kServerChars, false);
    auto refuse = [&title](const QString& text) { showMessage(title, text, MessageIcon::Information); };
    if (name.isEmpty()) {
        refuse(QStringLiteral("You must make up a name for this pair of servers.\nThis name is just used to help "
                              "you assign a server\npair to each of your accounts."));
        return;
    }
    if (pop3.isEmpty()) {
        refuse(QStringLiteral("You must enter a POP3 server address. This will look\nsomething like:\n\n    ") +
               QLatin1String(kExamplePop3));
        return;
    }
    if (smtp.isEmpty()) {
        refuse(QStringLiteral("You must enter an SMTP server address. This will look\nsomething like:\n\n    ") +
               QLatin1String(kExampleSmtp));
        return;
    }
    if (userName.isEmpty()) {
        refuse(QStringLiteral("You must enter your Username for the POP3 server that\nyou specified"));
        return;
    }
    // Since blanks are kept, a password made up of spaces alone passes this check.
    if (password.isEmpty()) {
        refuse(QStringLiteral("You must enter a password for the Username that you specified"));
        return;
    }
    // A POP3 address without a dot, such as "localhost", is doubtful but allowed: the user is
    // asked to confirm it. The SMTP address is not tested this way.
    if (!pop3.contains(u'.')) {
        const int answer = showMessage(title,
                                       QStringLiteral("The POP3 server address that you entered appears\nto be "
                                                      "invalid. It should look something like:\n\n   ") +
                                           QLatin1String(kExamplePop3) +
                                           QStringLiteral("\n\nAre you sure you want to use this value?"),
                                       MessageIcon::Question, 4);
        // Any answer other than 6 returns to the dialog with the pair unchanged.
        if (answer != 6)
            return;
    }
    ServerPair_SetFromInput(m_pair, name, pop3, smtp, userName, password);
    m_pair.smtpAuthentication = m_authentication->isChecked() ? 1 : 0;
    m_pair.leaveOnServer = m_leaveOnServer->isChecked() ? 1 : 0;
    // The timeout is kept within 10 to 300 seconds: 5 becomes 10 and 900 becomes 300. The user
    // sees the adjusted value the next time the dialog opens.
    m_pair.timeoutSeconds = qBound(10, Dialog_ReadNumber(m_timeout, kNumberChars), 300);
    m_pair.sizeLimitK = Dialog_ReadNumber(m_sizeLimit, kNumberChars);
    accept();
}

// ---------------------------------------------------------------------------------------------------------
// User settings

UserSettingsDialog::UserSettingsDialog(UserSettings& user, const ServerPairList& pairs, const QString& accountName,
                                       const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_user(user), m_pairs(pairs), m_programFolder(programFolder) {
    setObjectName(QStringLiteral("UserSettings"));
    setWindowTitle(QStringLiteral("Settings for account '%1'").arg(accountName));
    setModal(true);

    m_fullName = makeEdit("edit1000", kUserChars, user.fullName);
    m_address = makeEdit("edit1001", kUserChars, user.emailAddress);
    m_pairCombo = new QComboBox;
    m_pairCombo->setObjectName(QStringLiteral("combo1103"));
    // The names are added in list order, so a combo index is also an index into the pairs. OK
    // relies on this to find the id again, and it also keeps two pairs with the same name apart.
    for (const ServerPair& pair : pairs.pairs)
        m_pairCombo->addItem(pair.name);
    m_pairCombo->setCurrentIndex(Servers_IndexOfId(pairs, user.serverPairId));
    m_junkThreshold = makeNumberEdit("edit1056", kJunkChars, QString::number(user.junkThreshold));
    m_junkDeletion = new QComboBox;
    m_junkDeletion->setObjectName(QStringLiteral("combo1102"));
    m_junkDeletion->addItems({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month"),
                              QStringLiteral("Year"), QStringLiteral("Never")});
    // The stored number runs opposite to the list: 4 is Day at index 0, 1 is Year at index 3 and 0
    // is Never at index 4. A stored value outside 0 to 4 selects nothing.
    m_junkDeletion->setCurrentIndex(user.junkDeletion >= 0 && user.junkDeletion <= 4 ? 4 - user.junkDeletion : -1);
    m_executables =
        makeCheck("check1049", QStringLiteral("Delete junk's executable attachments"), user.deleteJunkExecutables == 1);
    m_signature = makeSignatureEdit(user.signature);
    // A child account shows the junk options but cannot change them. Disabled controls keep their
    // values, so OK still reads these three back.
    if (user.childAccount == 1) {
        m_junkDeletion->setEnabled(false);
        m_executables->setEnabled(false);
        m_junkThreshold->setEnabled(false);
    }

    auto* you = new QGroupBox(QStringLiteral("You"));
    auto* youGrid = new QGridLayout(you);
    youGrid->addWidget(new QLabel(QStringLiteral("Your full name")), 0, 0);
    youGrid->addWidget(m_fullName, 0, 1);
    youGrid->addWidget(new QLabel(QStringLiteral("Your email address")), 1, 0);
    youGrid->addWidget(m_address, 1, 1);
    youGrid->addWidget(new QLabel(QStringLiteral("Use server pair")), 2, 0);
    youGrid->addWidget(m_pairCombo, 2, 1);

    auto* junk = new QGroupBox(QStringLiteral("Junk emails"));
    auto* junkLayout = new QVBoxLayout(junk);
    junkLayout->addLayout(
        numberRow(QStringLiteral("Assume email is Junk if it scores above"), m_junkThreshold, QStringLiteral("%")));
    auto* deletionRow = new QHBoxLayout;
    deletionRow->addWidget(new QLabel(QStringLiteral("Automatically delete junk older than a")));
    deletionRow->addWidget(m_junkDeletion);
    deletionRow->addStretch();
    junkLayout->addLayout(deletionRow);
    junkLayout->addWidget(m_executables);

    auto* signature = new QGroupBox(QStringLiteral("Edit signature"));
    auto* signatureLayout = new QVBoxLayout(signature);
    signatureLayout->addWidget(m_signature);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(you);
    layout->addWidget(junk);
    layout->addWidget(signature);
    addButtons(*this, layout, [this] { cmdOK_Click(); });
    adjustSize();
    Dialog_CentreOver(*this, parent);
}

// Stores the fields without refusing any input, then saves. Numbers out of range are adjusted
// silently instead of being reported.
void UserSettingsDialog::cmdOK_Click() {
    UserSettings& user = m_user;
    const ServerPairList& pairs = m_pairs;
    user.fullName = Dialog_ReadLine(m_fullName, kUserChars);
    user.emailAddress = Dialog_ReadLine(m_address, kUserChars);
    const int pair = m_pairCombo->currentIndex();
    // With no pair selected the index is -1 and the account keeps its present server pair id.
    if (pair >= 0 && pair < pairs.count())
        user.serverPairId = pairs.pairs[pair].id;
    user.signature = Dialog_ReadText(m_signature, kSignatureChars);
    const int deletion = m_junkDeletion->currentIndex();
    // Reverses the mapping used when the list was filled: index 1, Week, gives 3. Never at index 4
    // and no selection at -1 both give 0, so an invalid stored value turns into Never on OK.
    user.junkDeletion = deletion >= 0 && deletion <= 3 ? 4 - deletion : 0;
    user.junkThreshold = qBound(0, Dialog_ReadNumber(m_junkThreshold, kJunkChars), 100);
    // Derived from the junk threshold, so it has to be worked out after that value has been
    // limited to 0 to 100 and again whenever it changes.
    user.junkShowThreshold = junkShowThresholdFor(user.junkThreshold);
    user.deleteJunkExecutables = m_executables->isChecked() ? 1 : 0;
    UserSettings_Save(user, m_programFolder, user.accountFolder);
    accept();
}

// ---------------------------------------------------------------------------------------------------------
// Signature

SignatureDialog::SignatureDialog(UserSettings& user, const QString& accountName, const QString& programFolder,
                                 QWidget* parent)
    : QDialog(parent), m_user(user), m_programFolder(programFolder) {
    setObjectName(QStringLiteral("Signature"));
    setWindowTitle(QStringLiteral("Signature for account '%1'").arg(accountName));
    setModal(true);
    auto* explanation = new QLabel(QStringLiteral("Your signature is added automatically to the end of every email "
                                                  "that you send from this account."));
    explanation->setWordWrap(true);
    m_signature = makeSignatureEdit(user.signature);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(m_signature);
    addButtons(*this, layout, [this] { cmdOK_Click(); });
    adjustSize();
    Dialog_CentreOver(*this, parent);
}

// Changes the signature alone but saves the whole user settings object, with the same call as the
// user settings dialog.
void SignatureDialog::cmdOK_Click() {
    m_user.signature = Dialog_ReadText(m_signature, kSignatureChars);
    UserSettings_Save(m_user, m_programFolder, m_user.accountFolder);
    accept();
}

// ---------------------------------------------------------------------------------------------------------
// General Settings

GeneralSettingsDialog::GeneralSettingsDialog(GeneralSettings& general, const QString& programFolder, Apply apply,
                                             QWidget* parent)
    : QDialog(parent), m_general(general), m_programFolder(programFolder), m_apply(std::move(apply)) {
    setObjectName(QStringLiteral("GeneralSettings"));
    setWindowTitle(QStringLiteral("General Settings"));
    setModal(true);

    m_chooseAccount =
        makeCheck("check1109", QStringLiteral("Choose an account on startup"), general.chooseAccountOnStartup == 1);
    // The stored flag has the opposite sense to the check box: noStartupCheck 0 shows as checked.
    // OK turns it round again.
    m_startupCheck =
        makeCheck("check1107", QStringLiteral("Check for new emails on startup"), general.noStartupCheck == 0);
    m_tray = makeCheck("check1110", QStringLiteral("Minimize to a tray icon"), general.minimizeToTray == 1);
    m_minutes = makeNumberEdit("edit1008", kMinutesChars,
                               numberOrEmpty(general.autoCheckMinutes, general.autoCheckMinutes > 0));
    m_sendImmediately =
        makeCheck("check1108", QStringLiteral("Send emails immediately, don't queue"), general.sendImmediately == 1);
    m_sounds = makeCheck("check1031", QStringLiteral("Play sounds on downloading emails"), general.playSounds == 1);
    m_flags = makeCheck("check1033", QStringLiteral("Use a flag for the icon if possible"), general.flagIcons == 1);
    m_clock24 = makeCheck("check1032", QStringLiteral("Show time in 24 hour clock format"), general.clock24 == 1);
    m_underline =
        makeCheck("check1093", QStringLiteral("Underline incorrect spelling"), general.underlineSpelling == 1);
    m_warningSound = makeCheck("check1094", QStringLiteral("Sound a warning on incorrect spelling"),
                               general.spellingWarningSound == 1);
    m_fontSize = new QComboBox;
    m_fontSize->setObjectName(QStringLiteral("combo1095"));
    m_fontSize->addItems({QStringLiteral("Tiny"), QStringLiteral("Small"), QStringLiteral("Medium"),
                          QStringLiteral("Large"), QStringLiteral("Huge")});
    // Small, index 1, is the fallback, so the loop skips it. A stored 20 selects Large at index 3,
    // while a size that is not in the table, such as 16, leaves Small selected and is replaced by
    // 15 on OK. The entries added above must stay in the order of kFontSizes.
    int fontIndex = 1;
    for (int i = 0; i < 5; ++i) {
        if (i != 1 && kFontSizes[i] == general.fontSize)
            fontIndex = i;
    }
    m_fontSize->setCurrentIndex(fontIndex);
    // A wrap column of 0 means that no column is set and is shown as a blank.
    m_wrap = makeNumberEdit("edit1099", kWrapChars, numberOrEmpty(general.wrapColumn, general.wrapColumn != 0));

    auto* startup = new QGroupBox(QStringLiteral("Startup"));
    auto* startupLayout = new QVBoxLayout(startup);
    startupLayout->addWidget(m_chooseAccount);
    startupLayout->addWidget(m_startupCheck);
    startupLayout->addWidget(m_tray);

    auto* sending = new QGroupBox(QStringLiteral("Sending and receiving"));
    auto* sendingLayout = new QVBoxLayout(sending);
    sendingLayout->addLayout(
        numberRow(QStringLiteral("Automatically send and receive every"), m_minutes, QStringLiteral("minutes")));
    sendingLayout->addWidget(m_sendImmediately);
    sendingLayout->addWidget(m_sounds);
    sendingLayout->addWidget(m_flags);
    sendingLayout->addWidget(m_clock24);

    auto* editor = new QGroupBox(QStringLiteral("Email editor"));
    auto* editorLayout = new QVBoxLayout(editor);
    editorLayout->addWidget(m_underline);
    editorLayout->addWidget(m_warningSound);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(QStringLiteral("Font size used for the text of an email")));
    fontRow->addWidget(m_fontSize);
    fontRow->addStretch();
    editorLayout->addLayout(fontRow);
    editorLayout->addLayout(
        numberRow(QStringLiteral("Word wrap the text of an email at"), m_wrap, QStringLiteral("characters")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(startup);
    layout->addWidget(sending);
    layout->addWidget(editor);
    addButtons(*this, layout, [this] { cmdOK_Click(); });
    adjustSize();
    Dialog_CentreOver(*this, parent);
}

// Stores every option, saves them and then lets the main window apply them. There is no check that
// can refuse the input, so each OK closes the dialog.
void GeneralSettingsDialog::cmdOK_Click() {
    GeneralSettings& general = m_general;
    general.chooseAccountOnStartup = m_chooseAccount->isChecked() ? 1 : 0;
    general.noStartupCheck = m_startupCheck->isChecked() ? 0 : 1;
    general.minimizeToTray = m_tray->isChecked() ? 1 : 0;
    // Sent on every OK, so that the tray icon matches the option whether or not it changed.
    if (m_apply.trayOption)
        m_apply.trayOption(general.minimizeToTray != 0);

    general.sendImmediately = m_sendImmediately->isChecked() ? 1 : 0;
    general.playSounds = m_sounds->isChecked() ? 1 : 0;
    // Negative input becomes 0, which the dialog shows as a blank when it is opened again.
    general.autoCheckMinutes = qMax(0, Dialog_ReadNumber(m_minutes, kMinutesChars));
    general.flagIcons = m_flags->isChecked() ? 1 : 0;
    general.clock24 = m_clock24->isChecked() ? 1 : 0;
    general.underlineSpelling = m_underline->isChecked() ? 1 : 0;
    general.spellingWarningSound = m_warningSound->isChecked() ? 1 : 0;

    const int fontIndex = m_fontSize->currentIndex();
    // No selection gives -1, which falls back to 15, the same size as Small.
    general.fontSize = fontIndex >= 0 && fontIndex < 5 ? kFontSizes[fontIndex] : 15;

    const int wrap = Dialog_ReadNumber(m_wrap, kWrapChars);
    // Zero is let through before the limits are applied, since qBound would otherwise turn it into
    // 32. Other values are kept within 32 to 256: 20 becomes 32, 72 stays and 300 becomes 256.
    general.wrapColumn = wrap == 0 ? 0 : qBound(32, wrap, 256);

    GeneralSettings_Save(general, m_programFolder);
    // Called once all the fields are stored, because the callback reads the font size and wrap
    // column from the settings and not from the dialog. An empty callback is skipped, since
    // calling an empty std::function throws.
    if (m_apply.written)
        m_apply.written();
    accept();
}

} // namespace lumora
