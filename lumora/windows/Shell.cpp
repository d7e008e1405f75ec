/*
 * Builds the main window's menus, starts the mail client, answers the shell's commands and saves
 * and closes down at the end. startUp loads the settings, gets an account from the list or a
 * dialog, opens it, shows the window and then sets m_started; until then messages from later
 * copies wait in a list and onDestroy does nothing. Menu bar, tray menu and hand-over go through
 * runCommand. At the end closeEvent hides the window or asks, onDestroy saves once under
 * m_destroyed, and afterMessageLoop stops the sessions before the stores close. Message boxes and
 * waited sounds run an event loop, so flags are set before them.
 */
#include "lumora/engine/Brain.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxSource.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/NewEmail.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/SmtpSession.h"
#include "lumora/windows/AccountDialogs.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/DefaultClient.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/WindowHosts.h"

#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "platform/SingleInstance.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WaveSound.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWindowStateChangeEvent>

#include <cstdio>
#include <utility>

// The program's life: start-up in its fixed order, the hand-over from a second copy, the default-client
// question, the notification-area icon, closing and what is saved when the window goes.
namespace lumora {

namespace {

const QString kTitle = QStringLiteral("Lumora Email");

// Without a primary screen this and screenHeight report 1024 by 768, so that loadProgramSettings
// still gets a usable size.
int screenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

int screenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

// The engine's boxes, shown as the program's message boxes.
class WindowMessageSink : public MessageSink {
public:
    // The caller's button bits are the starting style and one icon flag is added with OR; None
    // adds nothing. The box's answer goes back to the engine as it is.
    int show(const QString& title, const QString& text, MessageIcon icon, int buttons) override {
        int style = buttons;
        switch (icon) {
        case MessageIcon::Information:
            style |= platform::vbInformation;
            break;
        case MessageIcon::Warning:
            style |= platform::vbExclamation;
            break;
        case MessageIcon::Error:
            style |= platform::vbCritical;
            break;
        case MessageIcon::Question:
            style |= platform::vbQuestion;
            break;
        case MessageIcon::None:
            break;
        }
        return platform::ui::msgBox(text, style, title);
    }
};

// One menu item of the menu bar: its command, its text and whether its command works yet.
struct MenuItemSpec {
    int command; // 0: separator
    // Menu text in Qt's form: "&" marks the access key, and the part after the tab is only
    // displayed beside the item. It binds no key.
    const char* text;
};

// The window's and the tray's new-mail numbers share one picture, and any other number falls back
// to normal.png, so an unknown resource still gives a path.
QString iconFile(int resource) {
    const QString folder = platform::dataFolder(QStringLiteral("lumora")) + QStringLiteral("/bitmaps/");
    switch (resource) {
    case ICON_NEW_MAIL:
    case TRAY_PICTURE_NEW_MAIL:
        return folder + QStringLiteral("newmail.png");
    default:
        return folder + QStringLiteral("normal.png");
    }
}

// Each picture is read from the disk once: the filing sets the new-mail icon for every message it stores.
QIcon iconFor(int resource) {
    // The key is the path and not the resource number, so ICON_NEW_MAIL and TRAY_PICTURE_NEW_MAIL
    // share one entry.
    static QHash<QString, QIcon> read;
    const QString path = iconFile(resource);
    auto found = read.find(path);
    if (found == read.end())
        found = read.insert(path, QIcon(path));
    return *found;
}

} // namespace

// The sink is a local static because setMessageSink gets only its address: it must outlive this
// call. Calling this again hands over the same object.
void installWindowMessageSink() {
    static WindowMessageSink sink;
    setMessageSink(&sink);
}

// ---------------------------------------------------------------------------------------------------------
// Menus

void MainWindow::buildMenus() {
    static const MenuItemSpec file[] = {{32771, "Send and receive e&mails\tCtrl+M"},
                                        {0, nullptr},
                                        {32777, "&Folders...\tCtrl+F"},
                                        {32787, "&Address book...\tCtrl+B"},
                                        {32795, "&Groups...\tCtrl+G"},
                                        {0, nullptr},
                                        {32789, "Print &setup..."},
                                        {32788, "&Print...\tCtrl+P"},
                                        {0, nullptr},
                                        {105, "E&xit"}};
    static const MenuItemSpec edit[] = {{32790, "&Undo\tCtrl+Z"},
                                        {32803, "&Redo\tCtrl+Y"},
                                        {0, nullptr},
                                        {32791, "Cu&t\tCtrl+X"},
                                        {32792, "&Copy\tCtrl+C"},
                                        {32793, "&Paste\tCtrl+V"},
                                        {32810, "Paste as &quotation\tCtrl+'"},
                                        {32794, "&Delete\tDel"},
                                        {32804, "Insert &standard reply...\tCtrl+Ins"},
                                        {0, nullptr},
                                        {32801, "Select &all text\tCtrl+A"}};
    static const MenuItemSpec email[] = {{32779, "&New...\tCtrl+N"},
                                         {32786, "&Search...\tCtrl+S"},
                                         {32812, "Goto next &unread email\tCtrl+U"},
                                         {0, nullptr},
                                         {32780, "&Reply...\tCtrl+R"},
                                         {32781, "Reply to &all..."},
                                         {32782, "&Forward..."},
                                         {32799, "S&end again..."},
                                         {32805, "&Queue email for sending\tCtrl+Q"},
                                         {0, nullptr},
                                         {32785, "&Dismiss to\tDel"},
                                         {32783, "Dismiss to folder '&Junk'\tCtrl+J"},
                                         {32807, "Delete emai&l\tShift+Del"},
                                         {32816, "Save email as &text file...\tCtrl+T"},
                                         {0, nullptr},
                                         {32796, "Add sender to Address &Book..."},
                                         {32797, "Make &people into a Group..."},
                                         {0, nullptr},
                                         {32800, "&View properties\tAlt+Enter"}};
    // Options is filled in two parts because the accounts submenu sits between them: general
    // settings, brain, separator, the submenu, then connection and account settings.
    // checkDefaultClient may later put one more item in front.
    static const MenuItemSpec optionsBefore[] = {
        {32818, "&General settings..."}, {32806, "Examine &brain..."}, {0, nullptr}};
    static const MenuItemSpec optionsAfter[] = {{32772, "&Connection settings..."}, {32773, "&Account settings..."}};
    static const MenuItemSpec help[] = {{32802, "&Contents"}, {0, nullptr}, {32815, "Website"}, {104, "&About"}};

    auto fill = [this](QMenu* menu, const MenuItemSpec* items, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            QAction* action =
                items[i].command ? menu->addAction(QString::fromLatin1(items[i].text)) : menu->addSeparator();
            if (!items[i].command)
                continue;
            const int command = items[i].command;
            // menuAction finds an item by this data. The object name set next keeps the first
            // number, such as "menu32771", even when the data is changed later.
            action->setData(command);
            action->setObjectName(QStringLiteral("menu%1").arg(command));
            // The item's command as the menu's state left it (File's first item changes with the sessions).
            connect(action, &QAction::triggered, this, [this, action] { runCommand(action->data().toInt(), 0); });
        }
    };
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fill(m_fileMenu, file, std::size(file));
    m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    fill(m_editMenu, edit, std::size(edit));
    m_emailMenu = menuBar()->addMenu(QStringLiteral("E&mail"));
    fill(m_emailMenu, email, std::size(email));
    m_optionsMenu = menuBar()->addMenu(QStringLiteral("&Options"));
    fill(m_optionsMenu, optionsBefore, std::size(optionsBefore));
    m_accountsMenu = m_optionsMenu->addMenu(QString::fromLatin1(kAccountsMenuText).prepend(u'&'));
    fill(m_optionsMenu, optionsAfter, std::size(optionsAfter));
    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    fill(m_helpMenu, help, std::size(help));
    // Each menu is brought up to date as it opens.
    const QList<QMenu*> bar{m_fileMenu, m_editMenu, m_emailMenu, m_optionsMenu, m_helpMenu};
    // The place in the list is the number that onInitMenuPopup gets: File 0, Edit 1, Email 2,
    // Options 3, Help 4. Reordering the list or adding a menu in the middle changes what that
    // method is told.
    for (int position = 0; position < bar.size(); ++position)
        connect(bar[position], &QMenu::aboutToShow, this, [this, position] { onInitMenuPopup(position); });
    buildAccelerators();
}

// Searches by the command an item carries now, not by its object name, and returns the first
// match. The tray's menu is not searched. Do not ask for 0: the entry that opens the accounts
// submenu carries no data and reads as 0. The caller must expect nullptr.
QAction* MainWindow::menuAction(int command) const {
    for (QMenu* menu : {m_fileMenu, m_editMenu, m_emailMenu, m_optionsMenu, m_helpMenu, m_accountsMenu})
        for (QAction* action : menu->actions())
            if (action->data().toInt() == command && !action->isSeparator())
                return action;
    return nullptr;
}

void MainWindow::buildAccountsMenu() {
    // Clearing deletes the actions the menu owns, so a pointer that menuAction returned for an
    // account item must not be kept across a rebuild.
    m_accountsMenu->clear();
    for (const MenuItem& item : Accounts_BuildMenu(m_mail->accounts())) {
        if (item.separator) {
            m_accountsMenu->addSeparator();
            continue;
        }
        QAction* action = m_accountsMenu->addAction(item.text);
        action->setData(item.command);
        action->setObjectName(QStringLiteral("menu%1").arg(item.command));
        // Account commands run from CMD_ACCOUNT_FIRST up to but not including CMD_ACCOUNT_END;
        // other items of this menu get no check mark. This comes before setChecked because a mark
        // shows only on a checkable action.
        action->setCheckable(item.command >= CMD_ACCOUNT_FIRST && item.command < CMD_ACCOUNT_END);
        action->setChecked(item.checked);
        const int command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command, 0); });
    }
}

// The position counts from 0 and includes separators, as actions() lists them too. One outside the
// menu is ignored. No action group ties the items together, so marking one leaves the mark of
// another as it was.
void MainWindow::setAccountMenuItemChecked(int submenuPosition, bool checked) {
    const QList<QAction*> actions = m_accountsMenu->actions();
    if (submenuPosition >= 0 && submenuPosition < actions.size())
        actions[submenuPosition]->setChecked(checked);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

void MainWindow::takeSingleInstance(std::unique_ptr<platform::SingleInstance> instance) {
    // The window owns the instance from here on. A null pointer is accepted and means that no
    // messages from later copies arrive.
    m_instance = std::move(instance);
    if (m_instance)
        connect(m_instance.get(), &platform::SingleInstance::messageReceived, this, &MainWindow::onInstanceMessage);
}

void MainWindow::onInstanceMessage(const QString& message) {
    // A later copy that comes while this one still starts (New Account open) is served once it runs.
    if (!m_started) {
        // startUp replays this list in order of arrival once m_started is set. Acting now could
        // run a command before an account is open.
        m_pendingInstanceMessages.append(message);
        return;
    }
    // Restored and brought to the foreground, whatever else the later copy wants.
    if (isHidden() || isMinimized())
        showNormal();
    raise();
    activateWindow();
    // After the prefix comes a length as a decimal number: "42" is passed on as 42, while "4x" or
    // nothing at all fails the conversion, and the message then only brings the window forward.
    if (message.startsWith(QLatin1StringView(kHandoverPrefix))) {
        bool ok = false;
        const qlonglong length = message.mid(qsizetype(std::strlen(kHandoverPrefix))).toLongLong(&ok);
        if (ok)
            runCommand(CMD_MAILTO_HANDOVER, qintptr(length));
    }
}

// False means that no account was chosen or made. The state is then already freed and m_started is
// still unset, so a later onDestroy neither saves nor emits quitRequested.
bool MainWindow::startUp(const QString& commandLine, int showCommand) {
    m_commandLine = commandLine;
    installWindowMessageSink();
    // The engine's sounds (a spelling mistake, a person's sound chosen) play without waiting.
    setSoundPlayer(
        [](const QString& path) { platform::ui::playWave(platform::resolvePathCaseInsensitive(path), false, false); });
    platform::programRandom().seedFromClock();

    // cmdUndo and onEmailShown test m_textScrollBar before they use it, so it is made before an
    // email can be shown, and freeState resets it when the state goes.
    m_textScrollBar = ScrollBar_Create(kTextScrollStep, 0);
    m_iconScrollBar = ScrollBar_Create(kIconScrollStep, 1);
    createSessions();
    m_hotAreas.fill(HotArea());
    m_search.caseInsensitive = true;
    m_search.skipJunk = true;

    // Must come before the window is placed, as the stored rectangle, the font size and the
    // start-up options used below are read from these settings.
    m_mail->loadProgramSettings(screenWidth(), screenHeight());

    // The window at the stored rectangle, not shown yet.
    move(m_mail->generalSettings().windowLeft, m_mail->generalSettings().windowTop);
    // The settings hold edges, not sizes: left 100 and right 900 give a width of 800. A right edge
    // too close to the left one, or before it, gives the smallest width allowed, and the height
    // works the same way.
    resize(qMax(kMinTrackWidth, m_mail->generalSettings().windowRight - m_mail->generalSettings().windowLeft),
           qMax(kMinTrackHeight, m_mail->generalSettings().windowBottom - m_mail->generalSettings().windowTop));
    onCreate();
    Fonts_CreateFixed(m_fonts);
    // Cursors 150 (the hand) and 189 (dragging text); the platform's own where a picture is missing.
    const QString bitmaps = platform::dataFolder(QStringLiteral("lumora")) + QStringLiteral("/bitmaps/");
    // The pictures carry their hot spots as the texts "HotspotX" and "HotspotY".
    const auto loadCursor = [&bitmaps](const QString& name, Qt::CursorShape fallback) {
        const QImage image(bitmaps + name);
        if (image.isNull())
            return QCursor(fallback);
        // A picture without these texts gets the hot spot 0, 0, its top left corner, because a
        // missing text converts to 0.
        return QCursor(QPixmap::fromImage(image), image.text(QStringLiteral("HotspotX")).toInt(),
                       image.text(QStringLiteral("HotspotY")).toInt());
    };
    m_handCursor = loadCursor(QStringLiteral("hand.png"), Qt::PointingHandCursor);
    m_textDragCursor = loadCursor(QStringLiteral("textdrag.png"), Qt::DragMoveCursor);

    const int accountsRead = m_mail->loadAccountList();
    // No accounts list at all: a new install, whose first account is made now.
    const bool newInstall = accountsRead == 0;
    // Not the same as newInstall: an accounts list that was there but gave no accounts also leads
    // to a new account, and then this is true while newInstall is false. Only this flag decides
    // whether the connection settings open below.
    bool accountMadeNow = false;
    if (m_mail->accounts().count() > 0) {
        // With a single account there is nothing to choose, so the question is skipped even when
        // the option is set and the current account stays as it was loaded.
        if (m_mail->generalSettings().chooseAccountOnStartup && m_mail->accounts().count() > 1) {
            const int chosen =
                AccountsDialog::runChoosing(m_mail->accounts(), m_mail->serverPairs(), m_programFolder, this);
            if (chosen < 0) {
                freeState();
                return false;
            }
            m_mail->accounts().current = chosen;
        }
    } else {
        // The first run, or an accounts list that could not be read (kept beside as ".damaged"): the first
        // account is made now.
        if (!NewAccountDialog::run(m_mail->accounts(), m_mail->serverPairs(), 0, m_programFolder, true, this)) {
            freeState();
            return false;
        }
        // The list was empty before the dialog, so the account just made has index 0 and is both
        // the current and the main one.
        m_mail->accounts().current = 0;
        m_mail->accounts().mainAccount = 0;
        accountMadeNow = true;
    }
    MailClient::AccountOpening opening;
    opening.newInstall = newInstall;
    opening.userSettingsRead = [this, accountMadeNow] {
        if (!accountMadeNow)
            return;
        // The account's mail goes through its server pair: when that names no servers yet, its settings
        // open now, so the new user sees where the servers, user name and password go.
        const int pair = Servers_IndexOfId(m_mail->serverPairs(), m_mail->userSettings().serverPairId);
        // The index is checked at both ends because the id in the user settings may match no pair.
        // One missing server, incoming or outgoing, is enough to open the dialog. The dialog
        // changes the pair in memory only, so Servers.dat is written here, and only after OK.
        if (pair >= 0 && pair < m_mail->serverPairs().count() &&
            (m_mail->serverPairs().pairs[pair].pop3Server.isEmpty() ||
             m_mail->serverPairs().pairs[pair].smtpServer.isEmpty()) &&
            runConnectionSettingsDialog(*this, pair) == 1)
            Servers_Save(m_mail->serverPairs(), m_programFolder);
    };
    opening.countAddressBookPeople = [] {
        return platform::ui::msgBox(
                   QStringLiteral("Would you like me to count the number of people you have sent emails\nto and "
                                  "received from for the new version of the Address Book? It may\ntake a few "
                                  "seconds, but if not I'll just start the counters from zero"),
                   platform::vbYesNo | platform::vbQuestion,
                   QStringLiteral("Upgrading your Address Book")) == platform::vbYes;
    };
    m_mail->openAccount(opening);
    const Account& account = m_mail->accounts().accounts[m_mail->accounts().current];
    Fonts_Create(m_fonts, m_mail->generalSettings().fontSize);
    buildAccountsMenu();

    m_graphics = PaneGraphics_Create(this);

    m_timer1->start();
    m_timer2->start();

    // The stored selection is taken out and cleared first, and then passed in as the email to show
    // once the view has its size. An empty mailbox passes -1, whatever selection was stored.
    const int selected = m_mail->mailbox()->count() > 0 ? m_mail->mailbox()->selected : -1;
    m_mail->mailbox()->selected = -1;
    m_mail->mailboxView().clientWidth = qMax(0, width());
    m_mail->mailboxView().clientHeight = qMax(0, height());
    Mailbox_ShowSelectedEmail(m_mail->mailboxView(), selected);

    updateWindowIcon();
    // The user's full name decides whether the account's name is added, but is not shown itself:
    // with an account called Work the caption is "Lumora Email - Work", and with an empty full
    // name just "Lumora Email".
    setCaptionText(m_mail->userSettings().fullName.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + account.name);
    showWindowAtStart(showCommand);
    // From here on a minimised window may hide in the tray, messages from later copies are served
    // at once, and onDestroy saves. The flag is set only now because these need an open account
    // and a window that has been shown.
    m_started = true;
    // The exchange empties the member before the replay. The calls are queued, so they run from an
    // event loop and not in the middle of this method.
    for (const QString& message : std::exchange(m_pendingInstanceMessages, {}))
        QMetaObject::invokeMethod(
            this, [this, message] { onInstanceMessage(message); }, Qt::QueuedConnection);

    if (commandLine.startsWith(QLatin1StringView("mailto:"))) {
        // The scheme with its colon is 7 characters long: "mailto:ann?subject=Hi" passes on
        // "ann?subject=Hi". The new email is queued so that it is composed from the event loop and
        // not within start-up.
        const QString text = decodeMailtoText(commandLine.mid(7));
        QMetaObject::invokeMethod(
            this, [this, text] { cmdNewEmail(text); }, Qt::QueuedConnection);
    }
    checkDefaultClient();
    if (!m_mail->generalSettings().noStartupCheck) {
        const int pair = Servers_IndexOfId(m_mail->serverPairs(), m_mail->userSettings().serverPairId);
        if (pair >= 0 && pair < m_mail->serverPairs().count()) {
            const ServerPair& p = m_mail->serverPairs().pairs[pair];
            // All four values are needed for a session in each direction; without them the first
            // check would fail in front of a user who has not finished the settings. The command
            // is posted, not run here, and marked as coming from start-up.
            if (!p.pop3Server.isEmpty() && !p.smtpServer.isEmpty() && !p.userName.isEmpty() && !p.password.isEmpty())
                postCommand(CMD_SEND_RECEIVE, ORIGIN_STARTUP);
        }
    }
    return true;
}

void MainWindow::showWindowAtStart(int showCommand) {
    // With the tray option a start that asks for a minimised window shows no window at all, only
    // the tray icon. Without the option the same request leaves a minimised window.
    if (minimizesToTray()) {
        if (showCommand != SW_SHOWMINIMIZED && showCommand != SW_SHOWMINNOACTIVE)
            show();
        updateWindow();
        updateTrayIcon(TrayOperation::Add, m_mail->mailbox() && m_mail->mailbox()->hasUnreadOrDrafts);
        // Without a notification area the window stays where the user can reach it.
        if (isHidden() && !(m_tray && m_tray->isAdded()))
            show();
        return;
    }
    if (showCommand == SW_SHOWMINIMIZED || showCommand == SW_SHOWMINNOACTIVE)
        showMinimized();
    else
        show();
    updateWindow();
}

bool MainWindow::minimizesToTray() const {
    return m_mail->generalSettings().minimizeToTray != 0;
}

// Turns what follows "mailto:" into a plain address, with "?subject=" and the subject when there
// is a query. "ann%3Fb?subject=A%26B" is split at the plain "?", the address decodes to "ann?b"
// and loses its mark, and the subject decodes to "A&B" and is escaped again: "annb?subject=A%26B".
QString MainWindow::decodeMailtoText(const QString& afterScheme) {
    // Must run on decoded text: "%0D%0A" becomes a line break only by decoding, and a line break
    // left in would split an address or a subject into several lines.
    auto clean = [](QString text) {
        text.remove(u'\r');
        text.remove(u'\n');
        text.remove(QChar(0));
        return text;
    };
    // The split comes before any decoding, so an encoded "%3F" stays part of the address and does
    // not begin the query.
    const qsizetype question = afterScheme.indexOf(u'?');
    const QString rawAddress = question < 0 ? afterScheme : afterScheme.left(question);
    // A "?" decoded inside the address would start a query of its own.
    QString address = clean(QUrl::fromPercentEncoding(rawAddress.toUtf8())).remove(u'?').trimmed();
    if (question < 0)
        return address;
    const QString query = afterScheme.mid(question + 1);
    QString subject;
    bool found = false;
    const QUrlQuery fields(query);
    // The name is compared without regard to case and the first subject wins. Other fields, such
    // as a body, are not carried over when a subject is found.
    for (const auto& [key, value] : fields.queryItems(QUrl::FullyDecoded))
        if (key.compare(QLatin1StringView("subject"), Qt::CaseInsensitive) == 0) {
            subject = value;
            found = true;
            break;
        }
    // A query without a subject field is taken whole as the subject: "ann?Hello%20there" gives
    // "ann?subject=Hello there".
    if (!found)
        subject = QUrl::fromPercentEncoding(query.toUtf8());
    // Cleaned before the escapes below are added. Of those, "%" has to come first: done last, it
    // would turn the fresh "%26" into "%2526".
    subject = clean(subject);
    // Handed on as a query again; only what the query's own syntax would take is escaped.
    subject.replace(u'%', QStringLiteral("%25"))
        .replace(u'&', QStringLiteral("%26"))
        .replace(u'#', QStringLiteral("%23"));
    return address + QStringLiteral("?subject=") + subject;
}

void MainWindow::checkDefaultClient() {
    if (DefaultClient_IsDefault())
        return;
    // An earlier refusal is tested first, so the question is not put again at each start. Both the
    // old and the new refusal go on to add the menu item, which lets the user change the decision
    // later.
    if (m_mail->generalSettings().defaultClientDeclined ||
        platform::ui::msgBox(QStringLiteral("Lumora Email is not currently set as your default email client.\nWould "
                                            "you like to make it your default email client?"),
                             platform::vbYesNo | platform::vbQuestion, kTitle) != platform::vbYes) {
        m_mail->generalSettings().defaultClientDeclined = 1;
        // The item is made once and placed first in Options. Inserting before nullptr appends,
        // which covers an empty menu.
        if (!m_makeDefaultAction) {
            m_makeDefaultAction = new QAction(QStringLiteral("Make default email client..."), this);
            m_makeDefaultAction->setData(CMD_MAKE_DEFAULT_CLIENT);
            m_makeDefaultAction->setObjectName(QStringLiteral("menu%1").arg(CMD_MAKE_DEFAULT_CLIENT));
            connect(m_makeDefaultAction, &QAction::triggered, this, [this] { runCommand(CMD_MAKE_DEFAULT_CLIENT, 0); });
            const QList<QAction*> actions = m_optionsMenu->actions();
            m_optionsMenu->insertAction(actions.isEmpty() ? nullptr : actions.first(), m_makeDefaultAction);
        }
        return;
    }
    QString error;
    // After a failed write the refusal flag stays unset, so the question comes again at the next
    // start if the program is still not the default.
    if (!DefaultClient_Write(QCoreApplication::applicationFilePath(), &error)) {
        platform::ui::msgBox(QStringLiteral("Cannot read values"), platform::vbOKOnly, QStringLiteral(" "));
        return;
    }
    m_mail->generalSettings().defaultClientDeclined = 0;
}

void MainWindow::cmdMakeDefaultClient() {
    if (platform::ui::msgBox(QStringLiteral("Making Lumora Email your default email client will mean that when\nyou "
                                            "click on an email link on a web page Lumora will open.\n\nShall I go "
                                            "ahead and do this?"),
                             platform::vbYesNo | platform::vbQuestion, kTitle) != platform::vbYes)
        return;
    QString error;
    if (!DefaultClient_Write(QCoreApplication::applicationFilePath(), &error)) {
        platform::ui::msgBox(QStringLiteral("Cannot read values from Registry"), platform::vbOKOnly, kTitle);
        return;
    }
    m_mail->generalSettings().defaultClientDeclined = 0;
    if (m_makeDefaultAction) {
        // Taken out of the menu at once but deleted later, because this command may be running
        // from the action's own triggered signal. The pointer is cleared so that
        // checkDefaultClient can make the item again.
        m_optionsMenu->removeAction(m_makeDefaultAction);
        m_makeDefaultAction->deleteLater();
        m_makeDefaultAction = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Commands of the shell

void MainWindow::cmdMailtoHandover(qintptr length) {
    // A length of 0 or less means there is nothing to fetch; the file is then neither opened nor
    // removed.
    if (length < 1)
        return;
    const QString path = m_programFolder + u'/' + QString::fromLatin1(kHandoverFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::ui::msgBox(path, platform::vbOKOnly | platform::vbExclamation, QStringLiteral("Couldn't read file"));
        return;
    }
    // Never more than the hand-over may hold, whatever length the later copy claims.
    const QByteArray bytes = file.read(qMin<qint64>(qint64(length), kMaxHandoverBytes));
    file.close();
    // Removed before the email is composed, so a hand-over is used once, even when cmdNewEmail
    // refuses because emails are being sent. The bytes are read as UTF-8 and must hold the text
    // after "mailto:", as decodeMailtoText does not strip the scheme.
    QFile::remove(path);
    cmdNewEmail(decodeMailtoText(QString::fromUtf8(bytes)));
}

void MainWindow::cmdNewEmail(const QString& addressText) {
    if (!m_mail->shownEmail() || !m_mail->mailbox())
        return;
    // Composing waits until sending has ended. The test comes before the undo records are cleared,
    // so a refused request leaves the shown email and its undo steps untouched.
    if (!smtpIdle()) {
        platform::ui::msgBox(QStringLiteral("Please wait for all the emails to be sent before creating a new one"),
                             platform::vbOKOnly | platform::vbInformation, kTitle);
        return;
    }
    // The undo records describe the email shown until now and would not fit the text of the new
    // one.
    Undos_Clear(m_undos);
    m_mail->mailboxView().clientWidth = clientWidth();
    m_mail->mailboxView().clientHeight = clientHeight();
    Mailbox_ComposeEmail(m_mail->mailboxView(), m_mail->groups(), kComposeNew, 0, addressText);
    updateWindow();
}

void MainWindow::switchAccount(int index) {
    // The client does the switching; this method only shows the outcomes the user has to know
    // about. An index that names no account is passed over in silence.
    switch (m_mail->switchAccount(index, *m_accountHost)) {
    case MailClient::Switch::Sending:
        platform::ui::msgBox(QString::fromLatin1(kSwitchWhileSendingText), platform::vbOKOnly | platform::vbInformation,
                             kTitle);
        break;
    case MailClient::Switch::DamagedFolderName:
        showOutOfDateOrCorrupt(QStringLiteral("Accounts.dat"));
        break;
    case MailClient::Switch::Switched:
    case MailClient::Switch::NoSuchAccount:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The window's life

void MainWindow::onCreate() {
    setAcceptDrops(true);
    m_lookupBoxGuard = false;
}

bool MainWindow::onClose() {
    // With no send under way the box is skipped and closing goes on. While one runs, any answer
    // but Yes keeps the program open.
    if (!smtpIdle() &&
        platform::ui::msgBox(QStringLiteral("You are sending out emails. Are you sure you\nwant to quit Lumora Email?"),
                             platform::vbYesNo | platform::vbQuestion, QString()) != platform::vbYes)
        return false;
    return true;
}

void MainWindow::onDestroy() {
    if (m_destroyed || !m_started)
        return;
    // Set before anything else because the boxes below run an event loop: a second close meanwhile
    // must not save again, and closeEvent lets it through. It also stops queueSound from taking
    // more sounds.
    m_destroyed = true;
    // The exit waits for no sound: those queued are dropped, and the one playing stops, which ends its wait.
    m_queuedSounds.clear();
    platform::ui::stopWave();
    if (minimizesToTray())
        updateTrayIcon(TrayOperation::Remove, false);
    // A minimised window has no useful rectangle, so the stored one is kept. Otherwise the values
    // must be set before saveOnExit below.
    if (!isMinimized()) {
        // The position includes the window's frame but the size does not, which matches move and
        // resize in startUp. At position 100 with a width of 800 the right edge is stored as 900,
        // and the next start gets 800 back; a size with the frame would make the window grow from
        // run to run.
        const QRect frame = geometry();
        m_mail->generalSettings().windowLeft = pos().x();
        m_mail->generalSettings().windowTop = pos().y();
        m_mail->generalSettings().windowRight = pos().x() + frame.width();
        m_mail->generalSettings().windowBottom = pos().y() + frame.height();
    }
    // A full disk fails every store alike: one box says so, for the first, once all were tried.
    QString failedPath;
    bool noRoom = false;
    {
        // Collects the failures of the stores saved while it lives. Path and reason are copied out
        // before it goes, and the box is shown only after the block has ended.
        StoreFailureScope failures;
        m_mail->saveOnExit();
        failedPath = failures.path();
        noRoom = failures.noRoom();
    }
    if (noRoom)
        showMessage(QStringLiteral("Couldn't save"),
                    QStringLiteral("The disk is full, so not everything could be saved as Lumora Email "
                                   "ended:\n\n    %1\n\nPlease make room on the disk.")
                        .arg(QDir::toNativeSeparators(failedPath)),
                    MessageIcon::Warning);
    else if (!failedPath.isEmpty())
        showCouldntSave(failedPath);
    m_timer1->stop();
    m_timer2->stop();
    emit quitRequested(0);
}

void MainWindow::endWithoutQuestion() {
    // Must come before onDestroy, whose boxes about failed saves would otherwise wait for an
    // answer. Title and text go to stderr instead, on one line, as line breaks become blanks.
    platform::endWithoutBoxes([](const QString& title, const QString& prompt) {
        std::fprintf(stderr, "Lumora Email: not shown, as the program ended: %s: %s\n", qPrintable(title),
                     qPrintable(QString(prompt).replace(u'\n', u' ')));
    });
    // Exit's question about a send under way has no one to answer it: the send stops as Exit stops it.
    onDestroy();
    QCoreApplication::exit(0);
}

void MainWindow::afterMessageLoop() {
    // The sessions stop before the stores close, so that no session is still filing mail into a
    // store that is gone.
    m_mail->stopSessions();
    freeState();
}

// Serves both a start-up given up halfway and the normal end. Afterwards cmdUndo and onEmailShown
// find no text scroll bar and leave early.
void MainWindow::freeState() {
    m_textScrollBar.reset();
    m_iconScrollBar.reset();
    Undos_Clear(m_undos);
    m_mail->closeStores();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_destroyed) {
        event->accept();
        return;
    }
    // Only the close box hides into the tray; every way out asks about a send under way, Exit included.
    const bool exitRequested = m_exitRequested;
    // The request counts for one attempt. If the user answers No below, a later click on the close
    // box must hide into the tray again and not be taken for Exit.
    m_exitRequested = false;
    if (!exitRequested && hideIntoTray(false)) {
        event->ignore();
        return;
    }
    if (!onClose()) {
        event->ignore();
        return;
    }
    // Saving comes before the event is accepted, while the window still has its position and size
    // to store.
    onDestroy();
    event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event also comes when a window is restored or maximised, hence the test for minimised.
    // Before m_started and after m_destroyed the window is left alone.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_started && !m_destroyed)
        hideIntoTray(true);
}

bool MainWindow::hideIntoTray(bool minimize) {
    // Into the notification area only where there is one; otherwise minimising and closing work normally.
    if (minimizesToTray() && m_tray && m_tray->isAdded()) {
        // Minimising is put off to the next turn of the event loop because the state change is
        // still being handled. The window is restored before it is hidden, so that it does not
        // come back minimised. With the window as context, the call is dropped if the window goes
        // first.
        if (minimize)
            QTimer::singleShot(0, this, [this] {
                showNormal();
                hide();
            });
        else
            hide();
        return true;
    }
    return false;
}

void MainWindow::updateTrayIcon(TrayOperation operation, bool newMail) {
    // Removing must not create an icon, so it is handled before the part that makes one.
    if (operation == TrayOperation::Remove) {
        if (m_tray)
            m_tray->Delete();
        return;
    }
    // Made on first use and connected once, so a click is handled once. At start-up with the tray
    // option, updateWindowIcon gets here with Change before showWindowAtStart adds the icon, so
    // Change has to work on one not yet added.
    if (!m_tray) {
        m_tray = new platform::ui::TrayIcon(this);
        connect(m_tray, &platform::ui::TrayIcon::OnIcon, this, [this](int code) {
            if (code == platform::ui::TrayIcon::kLeftDoubleClick)
                onTrayDoubleClick();
            else if (code == platform::ui::TrayIcon::kRightButtonUp)
                onTrayRightClick();
        });
    }
    m_tray->setIcon(iconFor(newMail ? TRAY_PICTURE_NEW_MAIL : TRAY_PICTURE_NORMAL));
    m_tray->setToolTipText(kTitle);
    if (operation == TrayOperation::Add)
        m_tray->Add();
    else
        m_tray->Modify();
}

void MainWindow::onTrayDoubleClick() {
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::onTrayRightClick() {
    if (m_tray) {
        // The menu is made at the first right click and reused, which keeps the connections
        // single. Its items run the same commands as the rest of the program.
        if (!m_trayMenu) {
            m_trayMenu = new QMenu(this);
            QAction* receive = m_trayMenu->addAction(QStringLiteral("Send and receive emails"));
            connect(receive, &QAction::triggered, this, [this] { runCommand(CMD_SEND_RECEIVE, 0); });
            QAction* exitAction = m_trayMenu->addAction(QStringLiteral("Exit"));
            connect(exitAction, &QAction::triggered, this, [this] { runCommand(CMD_EXIT, 0); });
        }
        m_tray->CallPopupMenu(m_trayMenu, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------------
// What the engine asks of the window

void MainWindow::updateWindowIcon() {
    // Unread mail shows in the icon only while the In folder is the current one. Folders and
    // mailbox may still be missing, and that counts as nothing unread.
    const bool unread = m_mail->folders() && m_mail->folders()->current == kInFolder && m_mail->mailbox() &&
                        m_mail->mailbox()->hasUnreadOrDrafts;
    setWindowIconResource(unread ? ICON_NEW_MAIL : ICON_NORMAL);
    if (minimizesToTray())
        updateTrayIcon(TrayOperation::Change, unread);
}

// The attribute tells whether the window has been given an icon of its own. Without that test a
// first call with the number m_windowIcon already holds would be skipped and no icon set.
void MainWindow::setWindowIconResource(int resource) {
    // The same icon again (once for each message received) changes nothing on the screen.
    if (resource == m_windowIcon && testAttribute(Qt::WA_SetWindowIcon))
        return;
    m_windowIcon = resource;
    QMainWindow::setWindowIcon(iconFor(resource));
}

void MainWindow::setTrayIconUnread(bool unread) {
    if (minimizesToTray())
        updateTrayIcon(TrayOperation::Change, unread);
}

void MainWindow::setCaptionText(const QString& caption) {
    setWindowTitle(caption);
}

void MainWindow::setWaitCursor(bool wait) {
    // Qt stacks override cursors, so each call with true needs one with false; a missing one
    // leaves the wait cursor on for the whole program.
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::openInFolder() {
    // Size and owner are set before the folder opens, so that the view is built with current
    // values; onSize then fits the window to the result. An account must be open, as the mailbox
    // is used without a test.
    m_mail->mailboxView().clientWidth = clientWidth();
    m_mail->mailboxView().clientHeight = clientHeight();
    m_mail->mailbox()->ownerId = m_mail->userSettings().ownerId;
    Mailbox_OpenFolder(m_mail->mailboxView(), kInFolder);
    onSize();
}

void MainWindow::redrawPanes() {
    onPaintIconField(kPaintEverything);
    onPaintEmailPane(10);
    updateWindow();
}

void MainWindow::repaintPane(int pane, int kind) {
    // The kind reaches the icon field and the email pane only; the text pane is painted whole
    // whatever kind is asked for. An unknown pane is ignored.
    switch (pane) {
    case kRepaintIconField:
        onPaintIconField(kind);
        break;
    case kRepaintTextPane:
        onPaintTextPane();
        break;
    case kRepaintEmailPane:
        onPaintEmailPane(kind);
        break;
    default:
        break;
    }
}

void MainWindow::pushIconUndo(const IconUndo& record) {
    switch (record.type) {
    case IconUndo::ChangeFolder:
        Undos_AddChangeFolder(m_undos, record.folderIndex);
        break;
    case IconUndo::SelectIcon:
        Undos_AddSelectIcon(m_undos, record.emailId);
        break;
    case IconUndo::MoveIcons:
        Undos_AddMoveIcons(m_undos, record.ids, int(record.ids.size()), record.sourceStem, record.targetStem);
        break;
    case IconUndo::DeleteIcons:
        Undos_AddDeleteIcons(m_undos, record.ids, int(record.ids.size()));
        break;
    default:
        break;
    }
}

void MainWindow::cmdUndo(bool redo) {
    if (!m_mail->shownEmail() || !m_textScrollBar)
        return;
    const std::vector<UndoRecord>& stack = redo ? m_undos.redo : m_undos.undo;
    if (stack.empty())
        return;
    // Read before the step is taken, because undoing or redoing changes the stack that this refers
    // to. Types below kUndoChangeFolder are changes to the text; from there on they concern
    // folders and icons.
    const bool textChange = stack.back().type < kUndoChangeFolder;
    // Icon steps cannot be done on the email alone, so the undo code calls back into the window
    // through this function.
    const UndoIconsSender window = [this](int kind, std::intptr_t value) {
        return std::intptr_t(onUndoIcons(kind, qintptr(value)));
    };
    if (redo)
        Redos_Redo(window, m_undos, *m_mail->shownEmail());
    else
        Undos_Undo(window, m_undos, *m_mail->shownEmail());
    // The email is fetched again because the step may have changed what is shown. Changed text is
    // marked anew, then laid out, and its subject is copied to the icon; folder and icon steps
    // need none of this.
    if (textChange && m_mail->shownEmail()->state != kStateNone) {
        remarkShownText();
        relayoutText();
        subjectToIcon();
    }
    onPaintTextPane();
    updateWindow();
}

void MainWindow::learnJunkMove(const Email& email, bool junk) {
    if (!m_mail->brain())
        return;
    // A message just received may be shown before its filing has ended and the Brain has learnt it.
    m_mail->learnStoredMail();
    Brain_LearnMove(*m_mail->brain(), email, junk);
}

void MainWindow::onEmailShown(Email& email, bool) {
    // Another message: the hover text of the last one's line goes, and the caret starts where the text
    // does, in the body unless the subject is empty.
    hideHover();
    Editor_ResetCaret();
    Editor_SetActiveField(email.subject.isEmpty() ? kFieldSubject : kFieldBody);
    if (!m_textScrollBar)
        return;
    // Reset also when the pane has no width yet and the layout is skipped. After the layout the
    // position is set to the top again, with the visible part running from 0 to one page.
    ScrollBar_Reset(*m_textScrollBar);
    if (m_client && clientWidth() > 0)
        Editor_RecalculateLayout(this, email, m_fonts, *m_textScrollBar, m_mail->generalSettings().wrapColumn,
                                 m_topHeight, m_mail->generalSettings().fontSize);
    m_textScrollBar->position = 0;
    m_textScrollBar->positionEnd = m_textScrollBar->page;
}

void MainWindow::onNewMailSeen() {
    // In another folder the icons stay as they are, since what was seen there says nothing about
    // new mail in the In folder.
    if (m_mail->folders() && m_mail->folders()->current == kInFolder) {
        setWindowIconResource(ICON_NORMAL);
        if (minimizesToTray())
            updateTrayIcon(TrayOperation::Change, false);
    }
}

void MainWindow::queueSound(const QString& path) {
    if (m_destroyed)
        return;
    m_queuedSounds.append(path);
    // One pending call or one running player is enough for the whole queue. If three sounds arrive
    // while one plays, they are only appended, and the loop in playQueuedSounds takes them in
    // turn.
    if (m_soundsPlaying || m_soundsPosted)
        return;
    m_soundsPosted = true;
    QMetaObject::invokeMethod(this, &MainWindow::playQueuedSounds, Qt::QueuedConnection);
}

void MainWindow::playQueuedSounds() {
    // Cleared first, so that a sound queued after this run has ended can post a new call.
    m_soundsPosted = false;
    if (m_soundsPlaying)
        return; // the player under way takes those queued meanwhile
    // Each sound plays to its end, and the event loop runs meanwhile: here, in a turn of its own, nothing is
    // half done. The sessions go on receiving, and what they file queues its sounds behind these.
    m_soundsPlaying = true;
    // The window may be deleted while a sound is waited for, as events are handled meanwhile. The
    // guard is tested straight after each sound, before any member is touched; the loop condition
    // alone would read a window that is gone.
    const QPointer<MainWindow> self(this);
    while (!m_queuedSounds.isEmpty() && !m_destroyed) {
        playSoundAndWait(m_queuedSounds.takeFirst());
        if (!self)
            return;
    }
    m_queuedSounds.clear(); // none plays after the exit
    m_soundsPlaying = false;
}

// The last argument of playWave asks for the wait: true here, false in the player that startUp
// installs. It is the wait that keeps queued sounds from cutting each other off.
void MainWindow::playSoundAndWait(const QString& path) {
    // Without an audio device, or with a missing file, nothing plays and nothing is said.
    platform::ui::playWave(platform::resolvePathCaseInsensitive(path), false, true);
}

} // namespace lumora
