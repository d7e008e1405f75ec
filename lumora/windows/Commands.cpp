/*
 * Carries out the main window's commands. A number comes from an accelerator or a posted call,
 * runCommand looks it up in commandTable, and the row's lambda does the work or hands it to a cmd
 * method. An accelerator with an item directly in a menu goes through that item, brought up to
 * date by onInitMenuPopup, so the key does what a click would and a grayed item blocks it. The
 * methods work on the state held by m_mail, copy changed facts to the selected icon and then
 * paint. Pop-up commands take their target from m_popupContext. Stores that a dialog may have
 * changed are read back before indexes into them are used.
 */
#include "lumora/windows/Commands.h"

#include "lumora/engine/AddressList.h"
#include "lumora/engine/Attachments.h"
#include "lumora/engine/DesktopOpen.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MessageCodecs.h"
#include "lumora/engine/MessageWriter.h"
#include "lumora/engine/NewEmail.h"
#include "lumora/windows/AddRecipientsDialog.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/EmailPane.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/SearchDialog.h"
#include "lumora/windows/SendReceiveDialog.h"

#include "platform/Cp1252.h"
#include "platform/Random.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

// What the menus, the accelerators, the email pane's clickable areas and the pop-up menus ask of the main
// window, and the menus' states as they open.
namespace lumora {

namespace {

const QString kTitle = QStringLiteral("Lumora Email");
const QString kWaitToCompose = QStringLiteral("Please wait for all the emails to be sent before creating a new one");
const QString kDismissFromItsFolder =
    QStringLiteral("This email is a search result. To dismiss it, click \"Goto this email\" to open it in its own "
                   "folder, then dismiss it there.");

// The default folders' ids.
constexpr std::int32_t kJunkFolderId = 2;
// Icons' dismissTarget and people's dismissFolderId hold ids like these. The folder list's
// `current` is a position in the list instead and is compared with kInFolder, kOutFolder and
// kJunkFolder, so the two sorts of number must not be mixed.
constexpr std::int32_t kDoneFolderId = 4;

// Sort orders of the icon field's commands 9300 to 9308.
constexpr std::int32_t kSortOrders[] = {0, 0, 2, 4, 6, 8, 10, 12, 14};

void inform(QWidget* owner, const QString& text) {
    platform::ui::msgBox(text, platform::vbOKOnly | platform::vbInformation, kTitle, 0, owner);
}

// Whatever the box returns other than Yes counts as a refusal, so callers can simply return on
// false.
bool askYes(QWidget* owner, const QString& text) {
    return platform::ui::msgBox(text, platform::vbYesNo | platform::vbQuestion, kTitle, 0, owner) == platform::vbYes;
}

// The help pages are seeded into the program folder with the program's data; the desktop shows them. A
// folder that lost its pages says which page it misses rather than opening nothing.
void showHelpContents(MainWindow& window) {
    // The folder has to be set first: the calls after it take no path of their own.
    platform::ui::Help::setProgramFolder(window.programFolder());
    if (platform::ui::Help::exists()) {
        platform::ui::Help::showContents();
        return;
    }
    platform::ui::msgBox(QStringLiteral("Help file '%1' is missing or could not be found. Please re-install the "
                                        "program and try again.")
                             .arg(platform::ui::Help::topicPath(0)),
                         platform::vbOKOnly | platform::vbInformation, QStringLiteral("Help"), 0, &window);
}

// The program's web page: the maker's site that the Welcome email names.
QUrl websiteUrl() {
    // The constant must hold the bare address, since the scheme and the closing slash are both
    // added here.
    return QUrl(QStringLiteral("http://") + QString::fromLatin1(kWebSiteAddress) + u'/');
}

bool sameAddress(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One key for one command. A command may have several rows, as CMD_PASTE has for Ctrl+V and
// Shift+Ins.
struct AcceleratorSpec {
    QKeyCombination keys;
    int command;
};

} // namespace

void Clipboard_SetText(QWidget*, const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard the text is dropped quietly, and the caller is not told.
    if (!clipboard)
        return;
    clipboard->setText(text);
}

// Moves the dialog so that its middle falls on the middle of the owner's frame. An owner at left
// 100 with width 800 and a dialog 300 wide give 100 + 400 - 150 = 350. The dialog must have its
// final size by now, because a later resize would leave it off centre. Without an owner it stays
// where it is.
void centreOnOwner(QWidget& dialog, const QWidget* owner) {
    if (!owner)
        return;
    const QRect frame = owner->frameGeometry();
    dialog.move(frame.left() + frame.width() / 2 - dialog.width() / 2,
                frame.top() + frame.height() / 2 - dialog.height() / 2);
}

// ---------------------------------------------------------------------------------------------------------
// Accelerators and menu states

void MainWindow::buildAccelerators() {
    // Each row of the table becomes a QAction of the window with no menu entry of its own. The
    // action goes to acceleratorCommand rather than straight to runCommand, so the state of the
    // menus is respected.
    const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
    const auto alt = [](Qt::Key key) { return QKeyCombination(Qt::AltModifier, key); };
    QList<AcceleratorSpec> table{
        {alt(Qt::Key_Slash), CMD_ABOUT},
        {alt(Qt::Key_Question), CMD_ABOUT},
        // The key that the code page's keyboards give code 192: "'" on some layouts, "`" on others.
        {ctrl(Qt::Key_Apostrophe), CMD_PASTE_AS_QUOTATION},
        {ctrl(Qt::Key_QuoteLeft), CMD_PASTE_AS_QUOTATION},
        {ctrl(Qt::Key_A), CMD_SELECT_ALL},
        {ctrl(Qt::Key_B), CMD_ADDRESS_BOOK},
        {ctrl(Qt::Key_C), CMD_COPY},
        {ctrl(Qt::Key_D), CMD_DELETE_EMAIL},
        {ctrl(Qt::Key_E), CMD_MANAGE_SERVERS},
        {ctrl(Qt::Key_F), CMD_FOLDERS},
        {ctrl(Qt::Key_G), CMD_GROUPS},
        {ctrl(Qt::Key_I), CMD_NO_ACTION},
        {ctrl(Qt::Key_J), CMD_DISMISS_TO_JUNK},
        {ctrl(Qt::Key_M), CMD_SEND_RECEIVE},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_M), CMD_SEND_RECEIVE_DIALOG},
        {ctrl(Qt::Key_N), CMD_NEW_EMAIL},
        {ctrl(Qt::Key_O), CMD_MANAGE_ACCOUNTS},
        {ctrl(Qt::Key_P), CMD_PRINT},
        {ctrl(Qt::Key_Q), CMD_QUEUE},
        {ctrl(Qt::Key_R), CMD_REPLY},
        {ctrl(Qt::Key_S), CMD_SEARCH},
        {ctrl(Qt::Key_T), CMD_SAVE_AS_TEXT},
        {ctrl(Qt::Key_U), CMD_NEXT_UNREAD},
        {ctrl(Qt::Key_V), CMD_PASTE},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert), CMD_PASTE},
        {ctrl(Qt::Key_X), CMD_CUT},
        {ctrl(Qt::Key_Y), CMD_REDO},
        {ctrl(Qt::Key_Z), CMD_UNDO},
        {alt(Qt::Key_Backspace), CMD_UNDO},
        {ctrl(Qt::Key_Insert), CMD_STANDARD_REPLY},
        {alt(Qt::Key_Insert), CMD_SEND_AGAIN},
        {alt(Qt::Key_Return), CMD_PROPERTIES},
        {alt(Qt::Key_Enter), CMD_PROPERTIES},
    };
    // The keys follow the digit row, where 0 comes after 9: i = 0 gives Ctrl+1 for the first
    // account, i = 8 gives Ctrl+9, and i = 9 gives (9 + 1) % 10 = 0, so Ctrl+0 opens the tenth.
    // runCommand ignores the numbers of accounts that don't exist.
    for (int i = 0; i < 10; ++i)
        table.append({ctrl(Qt::Key(Qt::Key_0 + (i + 1) % 10)), CMD_ACCOUNT_FIRST + i});
    for (const AcceleratorSpec& spec : table) {
        auto* action = new QAction(this);
        // Rows with the same command share this name, so it doesn't identify one action. Its
        // prefix differs from the "menu" one that acceleratorCommand searches for.
        action->setObjectName(QStringLiteral("accelerator%1").arg(spec.command));
        action->setShortcut(QKeySequence(spec.keys));
        // The keys work while this window is the active one, so a modal dialog in front of it
        // keeps them for itself.
        action->setShortcutContext(Qt::WindowShortcut);
        // Copied by value into the lambda, which runs long after the local table is gone.
        const int command = spec.command;
        connect(action, &QAction::triggered, this, [this, command] { acceleratorCommand(command); });
        // A shortcut has no effect until its action belongs to a widget.
        addAction(action);
    }
}

// The positions are those onInitMenuPopup takes. acceleratorCommand walks 0 to 4 without testing
// for null, so each of these must give a menu that has been built.
QMenu* MainWindow::menuAt(int position) const {
    switch (position) {
    case 0:
        return m_fileMenu;
    case 1:
        return m_editMenu;
    case 2:
        return m_emailMenu;
    case 3:
        return m_optionsMenu;
    case 4:
        return m_helpMenu;
    default:
        return nullptr;
    }
}

// Runs a key's command the way its menu item would. Pressing Ctrl+M while emails are being
// received finds the item named after CMD_SEND_RECEIVE, but the refresh has changed that item's
// data to CMD_STOP_SESSIONS, so the key stops the session.
void MainWindow::acceleratorCommand(int command) {
    // The item the key stands for is the one built with its command; the menu's state may have given it
    // another since (File's first item stops the sessions while they run).
    const QString item = QStringLiteral("menu%1").arg(command);
    // The search covers the menus' own items and doesn't go down into submenus. The first item
    // with the right name decides the outcome, whether it runs or is grayed.
    for (int position = 0; position < 5; ++position) {
        QMenu* menu = menuAt(position);
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->menu() || action->objectName() != item)
                continue;
            // The menu is brought up to date as if it opened; a grayed item takes no key.
            onInitMenuPopup(position);
            if (!action->isEnabled()) {
                // A found email is only a copy of the one in its folder: say where it can be dismissed.
                if (command == CMD_DISMISS_TO_JUNK && inSearchFolder() && hasShownEmail())
                    inform(this, kDismissFromItsFolder);
                return;
            }
            // What the item does now, as a click on it would.
            runCommand(action->data().toInt(), 0);
            return;
        }
    }
    // Reached when no top-level item carries the command, as for one that sits in a submenu.
    // Nothing has tested whether it may run now, so its row in the table must do that itself.
    runCommand(command, 0);
}

// An email object can exist without an email being shown; kStateNone tells the two apart. A true
// result also promises that shownEmail() and mailbox() are not null, and callers go on to use both
// without a further test.
bool MainWindow::hasShownEmail() const {
    return m_mail->shownEmail() && m_mail->mailbox() && m_mail->shownEmail()->state != kStateNone;
}

// Null when nothing is selected (-1) or the selection lies past the end of the list. The pointer
// leads into the mailbox's own list, so fetch it again after anything that changes or reloads the
// icons.
MailboxIcon* MainWindow::selectedIcon() {
    if (!m_mail->mailbox() || m_mail->mailbox()->selected < 0 ||
        m_mail->mailbox()->selected >= m_mail->mailbox()->count())
        return nullptr;
    return &m_mail->mailbox()->icons[std::size_t(m_mail->mailbox()->selected)];
}

// Sets which items can be used, and their wording, from the state at this moment. It runs for
// accelerators as well as for opening menus, so it must stay cheap and free of side effects
// outside the items. Options and Help have nothing to bring up to date and fall to the default.
void MainWindow::onInitMenuPopup(int position) {
    // A command without a menu item is passed over. Leaving out the text gives a null QString,
    // which keeps the item's present wording; an empty but non-null string would blank it.
    const auto set = [this](int command, bool enabled, const QString& text = QString()) {
        QAction* action = menuAction(command);
        if (!action)
            return;
        action->setEnabled(enabled);
        if (!text.isNull())
            action->setText(text);
    };
    const bool shown = hasShownEmail();
    switch (position) {
    case 0: {
        // value(0) gives a null pointer for a menu without items, where plain indexing would be
        // out of range.
        QAction* first = m_fileMenu->actions().value(0);
        if (first) {
            const bool receiving = !pop3Idle();
            const bool sending = !smtpIdle();
            // Stopping is the preset, and just the case with both directions idle replaces it. The
            // three busy cases share the command and differ in wording alone.
            int command = CMD_STOP_SESSIONS;
            QString text;
            if (!receiving && !sending) {
                command = CMD_SEND_RECEIVE;
                text = QStringLiteral("&Send and receive emails\tCtrl+M");
            } else if (receiving && sending) {
                text = QStringLiteral("&Stop sending and receiving\tCtrl+M");
            } else if (receiving) {
                text = QStringLiteral("&Stop receiving emails\tCtrl+M");
            } else {
                text = QStringLiteral("&Stop sending emails\tCtrl+M");
            }
            // This item is reached by its place in the menu, not by its command, because the data
            // that says what it does is replaced here.
            first->setData(command);
            first->setText(text);
            first->setEnabled(true);
        }
        set(CMD_PRINT, shown);
        break;
    }
    case 1: {
        const QString editReplies = QStringLiteral("Edit &standard replies...\tCtrl+Ins");
        if (!shown) {
            // The standard replies stay available with no email shown: cmdStandardReply then opens
            // the list for editing instead of inserting from it.
            for (int command : {CMD_CUT, CMD_COPY, CMD_PASTE, CMD_PASTE_AS_QUOTATION, CMD_DELETE_TEXT, CMD_SELECT_ALL})
                set(command, false);
            set(CMD_STANDARD_REPLY, true, editReplies);
        } else {
            // The caret can stand before or after the anchor, so the test is for difference and
            // not for order.
            const bool selection = Editor_GetSelectionEnd() != Editor_GetSelectionAnchor();
            set(CMD_COPY, selection);
            set(CMD_SELECT_ALL, true);
            if (isBeingWritten()) {
                // Looked up afresh each time, since other programs change the clipboard. Both the
                // clipboard and its data may be null.
                const QMimeData* data =
                    QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
                // Plain paste needs nothing but text. Pasting as a quotation also needs the body
                // to be the active field, so it is grayed while the caret is in the subject.
                const bool clipboardText = data && data->hasText();
                set(CMD_CUT, selection);
                set(CMD_DELETE_TEXT, selection);
                set(CMD_PASTE, clipboardText);
                set(CMD_PASTE_AS_QUOTATION, clipboardText && Editor_GetActiveField() == kFieldBody);
                set(CMD_STANDARD_REPLY, true, QStringLiteral("Insert &standard replies...\tCtrl+Ins"));
            } else {
                // The text of an email that isn't being written can be selected and copied but not
                // changed.
                for (int command : {CMD_CUT, CMD_PASTE, CMD_PASTE_AS_QUOTATION, CMD_DELETE_TEXT})
                    set(command, false);
                set(CMD_STANDARD_REPLY, true, editReplies);
            }
        }
        // A kind without a name of its own keeps the item's text.
        const QString undoText = Undos_MenuText(m_undos);
        // With an empty list the item is grayed and takes the plain text. That also clears the
        // name of the last step, which would otherwise remain.
        if (m_undos.undo.empty())
            set(CMD_UNDO, false, undoText);
        else
            set(CMD_UNDO, true, undoText == QLatin1String("&Undo\tCtrl+Z") ? QString() : undoText);
        const QString redoText = Redos_MenuText(m_undos);
        if (m_undos.redo.empty())
            set(CMD_REDO, false, redoText);
        else
            set(CMD_REDO, true, redoText == QLatin1String("&Redo\tCtrl+Y") ? QString() : redoText);
        break;
    }
    case 2: {
        // These are grayed together when no email is shown. A new command of this menu that needs
        // an email belongs here too. CMD_NEXT_UNREAD is left out because it depends on the mailbox
        // and is set after the branches.
        static const int emailCommands[] = {CMD_REPLY,      CMD_REPLY_ALL,       CMD_FORWARD,      CMD_SEND_AGAIN,
                                            CMD_DISMISS_TO, CMD_DISMISS_TO_JUNK, CMD_DELETE_EMAIL, CMD_SAVE_AS_TEXT,
                                            CMD_QUEUE,      CMD_ADD_SENDER,      CMD_MAKE_GROUP,   CMD_PROPERTIES};
        if (!shown) {
            for (int command : emailCommands)
                set(command, false);
        } else if (m_mail->shownEmail()->received == 1) {
            set(CMD_SAVE_AS_TEXT, true);
            set(CMD_DELETE_EMAIL, true);
            // A negative index means that the sender is not in the address book. The item then
            // names 'Done', which is the folder cmdDismiss falls back on for such a sender.
            const int person = AddressBook_FindByAddress(m_mail->addressBook(), m_mail->shownEmail()->senderAddress);
            // Grayed where they cannot act (Junk), rather than taking the key and doing nothing.
            const bool dismissActs = m_mail->folders() && Panes_DismissActsIn(*m_mail->folders());
            set(CMD_DISMISS_TO, dismissActs,
                person < 0
                    ? QStringLiteral("Dismiss to folder 'Done'\tDel")
                    : QStringLiteral("Dismiss to folder '%1'\tDel")
                          .arg(Folders_GetNameById(
                              *m_mail->folders(), m_mail->addressBook()->people[std::size_t(person)].dismissFolderId)));
            set(CMD_REPLY, true);
            set(CMD_REPLY_ALL,
                Email_CountOtherRecipients(*m_mail->shownEmail(), m_mail->userSettings().emailAddress) > 0);
            set(CMD_FORWARD, true);
            set(CMD_SEND_AGAIN, false);
            set(CMD_DISMISS_TO_JUNK, dismissActs);
            // No key of its own: Ctrl+Ins inserts a standard reply and Alt+Ins sends again.
            set(CMD_ADD_SENDER, true,
                person < 0 ? QStringLiteral("Add sender to Address Book...")
                           : QStringLiteral("Edit sender's Address Book entry..."));
            set(CMD_MAKE_GROUP, true);
            set(CMD_PROPERTIES, true);
            set(CMD_QUEUE, false);
        } else {
            set(CMD_SAVE_AS_TEXT, true);
            set(CMD_DELETE_EMAIL, true);
            set(CMD_DISMISS_TO, false, QStringLiteral("Dismiss to 'Done'\tDel"));
            set(CMD_REPLY, false);
            set(CMD_REPLY_ALL, false);
            set(CMD_FORWARD, false);
            set(CMD_SEND_AGAIN, m_mail->shownEmail()->state == kStateSent);
            set(CMD_DISMISS_TO_JUNK, false);
            set(CMD_ADD_SENDER, false);
            set(CMD_MAKE_GROUP, true);
            set(CMD_PROPERTIES, true);
            // The wording follows the two states that cmdQueue switches between: writing offers to
            // queue, queued offers to take back. In other states, such as sent or being sent, the
            // item is grayed and gets its first wording back.
            if (m_mail->shownEmail()->state == kStateWriting)
                set(CMD_QUEUE, true, QStringLiteral("Queue email for sending\tCtrl+Q"));
            else if (m_mail->shownEmail()->state == kStateQueued)
                set(CMD_QUEUE, true, QStringLiteral("Un-queue email\tCtrl+Q"));
            else
                set(CMD_QUEUE, false, QStringLiteral("Queue email for sending\tCtrl+Q"));
        }
        // Must come after the branches above, because it takes back some of what they enabled.
        // Search results are copies of emails in other folders, so the commands that would move,
        // delete, queue or answer them are grayed. Accelerators obey this as well, since they test
        // the same items.
        if (shown && inSearchFolder()) {
            for (int command : {CMD_DELETE_EMAIL, CMD_REPLY, CMD_REPLY_ALL, CMD_FORWARD, CMD_DISMISS_TO_JUNK})
                set(command, false);
            set(CMD_DISMISS_TO, false, QStringLiteral("Dismiss to 'Done'\tDel"));
            set(CMD_QUEUE, false, QStringLiteral("Queue email for sending\tCtrl+Q"));
        }
        set(CMD_NEXT_UNREAD, m_mail->mailbox() && Mailbox_CountUnread(*m_mail->mailbox()) > 0);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The command table

void MainWindow::postCommand(int command, qintptr parameter) {
    // The command runs from the event loop after the present handler has returned, so the caller
    // can finish its own painting first. With the window as the context object, Qt drops the call
    // if the window is destroyed before then.
    QMetaObject::invokeMethod(
        this, [this, command, parameter] { runCommand(command, parameter); }, Qt::QueuedConnection);
}

// The single way to a command's code, used by accelerators, posted calls and rows that pass work
// on to another row. The parameter's meaning belongs to the command: an index, an origin, a length
// or nothing.
void MainWindow::runCommand(int command, qintptr parameter) {
    // Accounts are handled before the table because their number changes as the program runs. With
    // three accounts, CMD_ACCOUNT_FIRST + 2 opens the last and CMD_ACCOUNT_FIRST + 3 does nothing.
    // CMD_ACCOUNT_END itself is outside the range.
    if (command >= CMD_ACCOUNT_FIRST && command < CMD_ACCOUNT_END) {
        if (command - CMD_ACCOUNT_FIRST < m_mail->accounts().count())
            switchAccount(command - CMD_ACCOUNT_FIRST);
        return;
    }
    const std::vector<CommandEntry>& table = commandTable();
    // Both ends of a row's range count as inside it. If two rows overlapped, the earlier would
    // win, and a number without a row is ignored without a message.
    const auto entry = std::find_if(table.begin(), table.end(), [command](const CommandEntry& row) {
        return command >= row.first && command <= row.last;
    });
    // Cleared before the row runs: when a dialog takes the keyboard, the release of Ctrl or Shift
    // goes to the dialog, and this window would go on believing that the key is down.
    if (entry != table.end() && entry->releasesModifiers) {
        m_ctrlHeld = false;
        m_shiftHeld = false;
    }
    // The Mailbox functions that are given the view read the window's size from it, so it is
    // brought up to date before the row runs.
    m_mail->mailboxView().clientWidth = clientWidth();
    m_mail->mailboxView().clientHeight = clientHeight();
    if (entry != table.end())
        entry->run(*this, command, parameter);
}

// Built on the first call and kept for the rest of the run. The lambdas are stored as plain
// function pointers and so can't capture anything: whatever a row needs must come from the window
// it is handed, the command or the parameter.
const std::vector<MainWindow::CommandEntry>& MainWindow::commandTable() {
    using W = MainWindow;
    // A row for one command: its number twice.
    const auto one = [](int command, bool releases, void (*run)(W&, int, qintptr)) {
        return CommandEntry{command, command, releases, run};
    };
    static const std::vector<CommandEntry> table{
        // The shell and the sessions.
        one(CMD_EXIT, false,
            [](W& w, int, qintptr) {
                // Set before close(), which delivers the close event before it returns; set
                // afterwards, the flag would come too late for that event's handler.
                w.m_exitRequested = true;
                w.close();
            }),
        one(CMD_MAILTO_HANDOVER, false, [](W& w, int, qintptr length) { w.cmdMailtoHandover(length); }),
        one(CMD_MAKE_DEFAULT_CLIENT, false, [](W& w, int, qintptr) { w.cmdMakeDefaultClient(); }),
        one(CMD_SEND_RECEIVE, true, [](W& w, int, qintptr origin) { w.cmdSendReceive(int(origin)); }),
        one(CMD_STOP_SESSIONS, false, [](W& w, int, qintptr) { w.m_mail->stopSessions(); }),
        one(CMD_NEXT_SERVER_PAIR, false, [](W& w, int, qintptr origin) { w.m_mail->nextServerPair(int(origin)); }),
        one(CMD_SEND_RECEIVE_DIALOG, false,
            [](W& w, int, qintptr) {
                // This row doesn't ask the table to release the modifiers. It clears them itself
                // below, once it is certain that the dialog will open, so a refusal leaves them as
                // they are.
                if (!w.client().smtpIdle()) {
                    inform(&w, QStringLiteral("Please wait for all the emails to be sent"));
                    return;
                }
                w.m_ctrlHeld = false;
                w.m_shiftHeld = false;
                SendReceiveDialog::run(w);
            }),

        // Dialogs.
        one(CMD_ABOUT, true, [](W& w, int, qintptr) { runAboutDialog(w); }),
        one(CMD_CONNECTION_SETTINGS, true, [](W& w, int, qintptr pair) { w.cmdConnectionSettings(pair); }),
        one(CMD_ACCOUNT_SETTINGS, true,
            [](W& w, int, qintptr) {
                runUserSettingsDialog(w);
                w.onPaintEmailPane(kEmailPaneWhole);
                w.updateWindow();
            }),
        one(CMD_SIGNATURE, true, [](W& w, int, qintptr) { runSignatureDialog(w); }),
        one(CMD_FOLDERS, true, [](W& w, int, qintptr) { w.cmdFolders(); }),
        one(CMD_SEARCH, true, [](W& w, int, qintptr) { SearchDialog::run(w); }),
        one(CMD_PRINT, true,
            [](W& w, int, qintptr) {
                // The rows repeat the test for a shown email because a command can arrive without
                // passing a menu item's grayed state, for example through postCommand.
                if (w.hasShownEmail())
                    printShownEmail(w);
            }),
        one(CMD_PRINT_SETUP, true, [](W& w, int, qintptr) { runPrintSetup(w); }),
        one(CMD_PROPERTIES, true,
            [](W& w, int, qintptr) {
                if (w.hasShownEmail())
                    runPropertiesDialog(w);
            }),
        one(CMD_HELP_CONTENTS, true, [](W& w, int, qintptr) { showHelpContents(w); }),
        one(CMD_EXAMINE_BRAIN, true,
            [](W& w, int, qintptr) {
                runBrainDialog(w);
                // The brain's views include the user dictionary, where words can be removed. The
                // spelling marks are therefore made again before the text is painted, or a removed
                // word would go on looking correctly spelt.
                if (w.hasShownEmail() && w.m_textScrollBar) {
                    w.remarkShownText();
                    w.onPaintTextPane();
                    w.updateWindow();
                }
            }),
        one(CMD_MANAGE_ACCOUNTS, true,
            [](W& w, int, qintptr) {
                // Written before the dialog opens, so the open folder's index on disk is up to
                // date whatever is then done with the accounts.
                Mailbox_SaveCurrentIndex(w.m_mail->mailboxView());
                runAccountsDialog(w, 0);
            }),
        one(CMD_WEBSITE, true,
            [](W&, int, qintptr) { Desktop_Open(websiteUrl().toString(), websiteUrl().toString()); }),
        one(CMD_SAVE_AS_TEXT, false, [](W& w, int, qintptr) { w.cmdSaveAsText(); }),
        one(CMD_MANAGE_SERVERS, true, [](W& w, int, qintptr) { runServersDialog(w); }),
        one(CMD_GENERAL_SETTINGS, true, [](W& w, int, qintptr) { runGeneralSettingsDialog(w); }),
        one(CMD_NO_ACTION, false, [](W&, int, qintptr) {}),

        // New emails.
        one(CMD_NEW_EMAIL, false, [](W& w, int command, qintptr) { w.cmdNewOrReply(command); }),
        one(CMD_REPLY, false, [](W& w, int command, qintptr) { w.cmdNewOrReply(command); }),
        one(CMD_REPLY_ALL, false, [](W& w, int command, qintptr) { w.cmdNewOrReply(command); }),
        one(CMD_FORWARD, false, [](W& w, int command, qintptr) { w.cmdNewOrReply(command); }),
        one(CMD_SEND_AGAIN, false,
            [](W& w, int, qintptr) {
                // Sending again makes sense for a sent email alone, the same condition that
                // enables the menu item.
                if (!w.hasShownEmail() || w.m_mail->shownEmail()->state != kStateSent)
                    return;
                if (!w.client().smtpIdle()) {
                    inform(&w, kWaitToCompose);
                    return;
                }
                // The undo steps belong to the text of the email being left and would not fit the
                // new one. They are cleared after the tests, so a refused command keeps them.
                Undos_Clear(w.m_undos);
                w.compose(kComposeSendAgain, 0);
            }),
        one(CMD_ADDRESS_BOOK, true, [](W& w, int, qintptr) { w.cmdAddressBook(); }),
        one(CMD_GROUPS, true, [](W& w, int, qintptr) { w.cmdGroups(); }),
        one(CMD_EMAIL_CONTEXT_PERSON, false,
            [](W& w, int, qintptr) {
                // The item is a person of the shown email: -1 for the sender, 0 and up for the
                // recipients.
                const int person = w.m_popupContext.item;
                if (w.hasShownEmail() && w.isPersonIndex(person))
                    w.compose(kComposeToMessagePerson, person);
            }),

        // People and attachments of the shown email.
        {CMD_ADD_PERSON, CMD_EDIT_PERSON, false,
         [](W& w, int command, qintptr person) {
             // One row serves adding and editing; the command is passed on and tells
             // AddressBook_ShowPerson which of the two was asked for.
             if (w.hasShownEmail() && w.isPersonIndex(int(person)))
                 AddressBook_ShowPerson(w, command, int(person));
         }},
        one(CMD_OPEN_ATTACHMENT, false,
            [](W& w, int, qintptr index) {
                // Tested against the email shown now. The index is still a qintptr here and is
                // narrowed to int after it has been found to be in range.
                if (w.hasShownEmail() && index >= 0 && index < w.m_mail->shownEmail()->attachments.size())
                    Attachments_Open(*w.m_mail->shownEmail(), int(index), w.m_mail->addressBook(),
                                     w.m_mail->userSettings().emailAddress);
            }),
        {CMD_VIEW_ALL_RECIPIENTS, CMD_VIEW_ALL_ATTACHMENTS, false,
         [](W& w, int command, qintptr) {
             if (w.hasShownEmail())
                 runViewAllDialog(w, command);
         }},
        one(CMD_EDIT_CONTEXT_PERSON, false,
            [](W& w, int, qintptr) { w.runCommand(CMD_EDIT_PERSON, w.m_popupContext.item); }),
        one(CMD_ADD_CONTEXT_PERSON, false,
            [](W& w, int, qintptr) { w.runCommand(CMD_ADD_PERSON, w.m_popupContext.item); }),
        one(CMD_OPEN_CONTEXT_ATTACHMENT, false,
            [](W& w, int, qintptr) { w.runCommand(CMD_OPEN_ATTACHMENT, w.m_popupContext.item); }),
        one(CMD_OPEN_ATTACHMENT_LOCATION, false,
            [](W& w, int, qintptr) { w.cmdOpenAttachmentLocation(w.m_popupContext.item); }),
        one(CMD_SAVE_ATTACHMENT, false, [](W& w, int, qintptr) { w.cmdSaveAttachment(w.m_popupContext.item); }),
        one(CMD_REMOVE_RECIPIENT, false,
            [](W& w, int, qintptr) {
                // Here the item must be a recipient. The sender's -1 fails the lower bound, and an
                // email that is not being written keeps its recipients.
                const int recipient = w.m_popupContext.item;
                if (w.isBeingWritten() && recipient >= 0 && recipient < w.m_mail->shownEmail()->recipients.size())
                    Email_RemoveRecipientUpdateIcon(w.m_mail->mailboxView(), recipient);
            }),
        {CMD_COPY_NAME, CMD_COPY_ADDRESS, false,
         [](W& w, int command, qintptr) { w.cmdCopyPerson(command == CMD_COPY_ADDRESS, w.m_popupContext.item); }},
        {CMD_ADD_ADDRESS, CMD_ADD_PEOPLE, false, [](W& w, int command, qintptr) { w.cmdAddRecipients(command); }},
        one(CMD_ADD_ATTACHMENT, false, [](W& w, int, qintptr) { w.cmdAddAttachment(); }),
        one(CMD_REMOVE_ATTACHMENT, false, [](W& w, int, qintptr) { w.cmdRemoveAttachment(w.m_popupContext.item); }),
        one(CMD_ADD_SENDER, false,
            [](W& w, int, qintptr) {
                if (!w.hasShownEmail())
                    return;
                // The -1 stands for the sender. Going back through runCommand sends this way of
                // adding or editing a person through the same row and the same test as the pop-up
                // menu's.
                w.runCommand(AddressBook_FindByAddress(w.m_mail->addressBook(), w.m_mail->shownEmail()->senderAddress) <
                                     0
                                 ? CMD_ADD_PERSON
                                 : CMD_EDIT_PERSON,
                             -1);
                w.onPaintEmailPane(kEmailPaneWhole);
                w.updateWindow();
            }),
        one(CMD_MAKE_GROUP, true, [](W& w, int, qintptr) { w.cmdMakeGroup(); }),

        // Icons and folders.
        one(CMD_OPEN_FOUND_EMAIL, false, [](W& w, int, qintptr) { w.cmdOpenFoundEmail(); }),
        one(CMD_QUEUE, false, [](W& w, int, qintptr) { w.cmdQueue(); }),
        one(CMD_DISMISS_TO, false, [](W& w, int command, qintptr) { w.cmdDismiss(command); }),
        one(CMD_DISMISS_TO_JUNK, false, [](W& w, int command, qintptr) { w.cmdDismiss(command); }),
        one(CMD_DELETE_EMAIL, false, [](W& w, int, qintptr) { w.cmdDeleteEmail(); }),
        one(CMD_NEXT_UNREAD, false, [](W& w, int, qintptr) { w.cmdNextUnread(); }),
        {CMD_SHOW_RELATED, CMD_SHOW_ADDRESS_EMAILS, false,
         [](W& w, int command, qintptr) {
             // The conversation belongs to the email as a whole, so it passes -1, which
             // isPersonIndex accepts, instead of the pop-up's item. The other kinds need the
             // person clicked on. The kind is the command's distance from CMD_SHOW_RELATED.
             const int person = command == CMD_SHOW_RELATED + kRelatedConversation ? -1 : w.m_popupContext.item;
             if (w.hasShownEmail() && w.isPersonIndex(person))
                 Search_ShowRelatedEmails(w.m_mail->mailboxView(), command - CMD_SHOW_RELATED, person);
         }},
        {CMD_SORT_BY_DATE, CMD_SORT_BY_DOMAIN, false, [](W& w, int command, qintptr) { w.cmdArrangeIcons(command); }},
        {CMD_NEWEST_ON_LEFT, CMD_NEWEST_ON_RIGHT, false,
         [](W& w, int command, qintptr) { w.cmdArrangeIcons(command); }},

        // Text.
        one(CMD_UNDO, false, [](W& w, int, qintptr) { w.cmdUndo(false); }),
        one(CMD_REDO, false, [](W& w, int, qintptr) { w.cmdUndo(true); }),
        one(CMD_CUT, false, [](W& w, int, qintptr) { w.cmdCutCopy(true); }),
        one(CMD_COPY, false, [](W& w, int, qintptr) { w.cmdCutCopy(false); }),
        one(CMD_PASTE, false, [](W& w, int, qintptr) { w.cmdPaste(false); }),
        one(CMD_PASTE_AS_QUOTATION, false, [](W& w, int, qintptr) { w.cmdPaste(true); }),
        one(CMD_DELETE_TEXT, false,
            [](W& w, int, qintptr) {
                // The menu grays this item without a selection, and the same condition is tested
                // here because the command can also come from elsewhere.
                if (w.isBeingWritten() && w.m_textScrollBar &&
                    Editor_GetSelectionEnd() != Editor_GetSelectionAnchor()) {
                    Editor_Delete(*w.m_mail->shownEmail(), w.m_mail->dictionary(), w.m_mail->generalSettings(),
                                  w.m_programFolder, &w.m_undos, *w.m_textScrollBar, kDeleteForward);
                    // The layout is made anew before painting, since the lines of the old text no
                    // longer fit. The icon gets the subject as well, because the deletion may have
                    // been in that field. Cut, paste and standard replies end with the same steps.
                    w.relayoutText();
                    w.subjectToIcon();
                    w.onPaintTextPane();
                    w.updateWindow();
                }
            }),
        one(CMD_SELECT_ALL, false,
            [](W& w, int, qintptr) {
                // Works for received emails too, where a selection serves copying.
                if (w.hasShownEmail()) {
                    Editor_SelectAllBody(*w.m_mail->shownEmail());
                    w.onPaintTextPane();
                    w.updateWindow();
                }
            }),
        one(CMD_STANDARD_REPLY, true, [](W& w, int, qintptr) { w.cmdStandardReply(); }),
        {CMD_SPELLING_SUGGESTION, CMD_SPELLING_SUGGESTION_LAST, false,
         [](W& w, int command, qintptr) { w.cmdSpellingSuggestion(command - CMD_SPELLING_SUGGESTION); }},
        one(CMD_ADD_TO_DICTIONARY, false, [](W& w, int, qintptr mark) { w.cmdAddToDictionary(int(mark)); }),
    };
    return table;
}

// ---------------------------------------------------------------------------------------------------------
// Commands

bool MainWindow::isPersonIndex(int index) const {
    // With two recipients, -1, 0 and 1 are valid, and -2 and 2 are not. A null email gives false,
    // but the state isn't looked at, so callers pair this with hasShownEmail.
    return m_mail->shownEmail() && index >= -1 && index < m_mail->shownEmail()->recipients.size();
}

void MainWindow::compose(int kind, int index) {
    // Tests for the object alone and not with hasShownEmail, because a new email can be started
    // while none is shown. What `index` means depends on the kind: a person of the shown email, a
    // person in the address book or a group. Kinds that need none pass 0.
    if (!m_mail->shownEmail() || !m_mail->mailbox())
        return;
    // Repeated here so that compose doesn't rely on having been called from runCommand.
    m_mail->mailboxView().clientWidth = clientWidth();
    m_mail->mailboxView().clientHeight = clientHeight();
    Mailbox_ComposeEmail(m_mail->mailboxView(), m_mail->groups(), kind, index, QString());
    updateWindow();
}

void MainWindow::cmdNewOrReply(int command) {
    // Replies and forwards are made from the shown email; a new email needs none.
    if (command != CMD_NEW_EMAIL && !hasShownEmail())
        return;
    if (!smtpIdle()) {
        inform(this, kWaitToCompose);
        return;
    }
    // Only the two kinds of reply are questioned, as they go back to the sender; forwarding from
    // Junk goes ahead without a question. kJunkFolder is the position of the folder in the list,
    // not its id.
    if ((command == CMD_REPLY || command == CMD_REPLY_ALL) && m_mail->folders() &&
        m_mail->folders()->current == kJunkFolder &&
        !askYes(this, QStringLiteral("You are replying to an email that is in your Junk folder. If you\nreply to a "
                                     "junk email it may just confirm that your email address\nis legitimate and the "
                                     "junk emailer will know that they can send\nyou yet more junk.\n\nAre you sure "
                                     "that you want to reply to this email?")))
        return;
    Undos_Clear(m_undos);
    // The command number itself serves as the kind for new, reply, reply to all and forward.
    // compose's other callers pass kCompose values, so the two sets share one range of meanings.
    compose(command, 0);
}

// `pairNumber` is the pair's index plus one; 0 for the pair of the open account.
void MainWindow::cmdConnectionSettings(qintptr pairNumber) {
    // A pair number of 3 means index 2. Zero has to stand for the open account's pair, because
    // zero is also what acceleratorCommand passes. A lookup that fails with a negative index is
    // caught by the range test below.
    const int pair = pairNumber == 0 ? Servers_IndexOfId(m_mail->serverPairs(), m_mail->userSettings().serverPairId)
                                     : int(pairNumber) - 1;
    if (pair < 0 || pair >= m_mail->serverPairs().count())
        return;
    // The pairs are written to disk when the dialog returns 1; after another result the file is
    // left alone.
    if (runConnectionSettingsDialog(*this, pair) == 1)
        Servers_Save(m_mail->serverPairs(), m_programFolder);
}

void MainWindow::cmdFolders() {
    if (!m_mail->folders() || !m_mail->mailbox())
        return;
    // Written first, so the stored list matches the one in memory when the dialog starts work.
    Folders_Save(*m_mail->folders(), m_programFolder, m_mail->userSettings().accountFolder);
    runFoldersDialog(*this);
    // `current` is a position, valid while the list is longer than it. If it is 5 and the dialog
    // leaves five folders, the positions end at 4 and the test holds.
    if (m_mail->folders()->current >= std::int32_t(m_mail->folders()->folders.size())) {
        // The open folder went: In is shown in its place.
        m_mail->folders()->current = kInFolder;
        // Emptied before the index is read, or the icons of the folder that went could remain
        // among those of In.
        Mailbox_Clear(*m_mail->mailbox());
        Mailbox_LoadIndex(*m_mail->mailbox(), m_programFolder, m_mail->userSettings(),
                          m_mail->folders()->folders[kInFolder].stem);
        Mailbox_UpdateFlags(*m_mail->mailbox());
        // The loaded index brings its own selection. It is taken out and replaced by -1 so that
        // Mailbox_ShowSelectedEmail makes the selection itself instead of finding it already in
        // place.
        const int selected = m_mail->mailbox()->selected;
        m_mail->mailbox()->selected = -1;
        Mailbox_ShowSelectedEmail(m_mail->mailboxView(), selected);
        giveIconScroll();
        arrangeIcons();
    }
    onPaintIconField(kPaintEverything);
    updateWindow();
}

void MainWindow::cmdSaveAsText() {
    if (!hasShownEmail())
        return;
    platform::ui::FileDialogOptions options;
    options.filter = QStringLiteral("Text file (*.TXT)|*.txt");
    options.defaultExtension = QStringLiteral("TXT");
    options.fileName = Email_ProposedTextFileName(m_mail->shownEmail()->subject);
    options.flags = platform::ui::fdOverwritePrompt | platform::ui::fdHideReadOnly;
    options.parent = this;
    const platform::ui::FileDialogResult chosen = platform::ui::showSave(options);
    // An empty path is treated like a cancel. Nothing has been changed up to here, so leaving is
    // free of consequences.
    if (chosen.cancelled || chosen.path.isEmpty())
        return;
    Email_SaveAsTextFile(*m_mail->shownEmail(), m_mail->userSettings(), chosen.path, platform::programRandom());
}

void MainWindow::cmdAddressBook() {
    if (!m_mail->addressBook() || !m_mail->mailbox())
        return;
    const int person = runAddressBookDialog(*this, -1);
    // What the dialog changed is read back into memory. The groups are read too, because their
    // members are ids of people in this book. Pointers and indexes taken from either store before
    // this are no longer to be used.
    m_mail->loadStore(AccountStore::AddressBook, m_mail->userSettings().accountFolder);
    m_mail->loadStore(AccountStore::Groups, m_mail->userSettings().accountFolder);
    Mailbox_RefreshSenderIcons(m_mail->mailboxView());
    // The dialog returns -1 when no email is to be written. Another result is a position in the
    // book just reloaded, so it is tested against the new size before compose gets it.
    if (person != -1 && m_mail->addressBook() && person >= 0 &&
        person < std::int32_t(m_mail->addressBook()->people.size()))
        compose(kComposeToBookPerson, person);
}

void MainWindow::cmdGroups() {
    if (!m_mail->groups() || !m_mail->mailbox())
        return;
    // The second argument tells the dialog how it was opened: -1 from the menu, -2 when a group is
    // wanted for the To: field, and a group's index from cmdMakeGroup.
    const int group = runGroupsDialog(*this, -1);
    m_mail->loadStore(AccountStore::Groups, m_mail->userSettings().accountFolder);
    // The count is that of the reloaded list, so an index that no longer exists starts no email.
    if (group >= 0 && m_mail->groups() && group < m_mail->groups()->count())
        compose(kComposeToGroup, group);
}

void MainWindow::cmdOpenAttachmentLocation(int index) {
    if (!hasShownEmail() || index < 0 || index >= m_mail->shownEmail()->attachments.size())
        return;
    // The folder goes to the desktop's opener as its one argument: no command line is ever made from it.
    const QString folder = QFileInfo(Attachments_FilePath(m_mail->shownEmail()->attachments[index])).absolutePath();
    Desktop_Open(folder, folder);
}

void MainWindow::cmdSaveAttachment(int index) {
    if (!hasShownEmail() || index < 0 || index >= m_mail->shownEmail()->attachments.size())
        return;
    platform::ui::FileDialogOptions options;
    options.title = QStringLiteral("Save attachment");
    options.filter = QStringLiteral("All Files(*.*)|*.*");
    options.fileName = m_mail->shownEmail()->attachments[index].fileName;
    // The copy goes where the user keeps files, not into the program's working folder (often "/").
    options.initialFolder = QDir::homePath();
    options.flags = platform::ui::fdOverwritePrompt | platform::ui::fdHideReadOnly | platform::ui::fdPathMustExist;
    options.parent = this;
    const platform::ui::FileDialogResult chosen = platform::ui::showSave(options);
    if (!chosen.cancelled && !chosen.path.isEmpty())
        Attachments_Save(*m_mail->shownEmail(), index, chosen.path);
}

void MainWindow::cmdCopyPerson(bool address, int index) {
    if (!hasShownEmail() || !isPersonIndex(index))
        return;
    // For the sender's -1 the recipient list must not be touched, which is why the cases are split
    // before it is indexed.
    QString text;
    if (index == -1)
        text = address ? m_mail->shownEmail()->senderAddress : m_mail->shownEmail()->senderName;
    else
        text = address ? m_mail->shownEmail()->recipients[index].address : m_mail->shownEmail()->recipients[index].name;
    Clipboard_SetText(this, text);
}

void MainWindow::cmdAddRecipients(int command) {
    if (!isBeingWritten())
        return;
    Email& email = *m_mail->shownEmail();
    // There are three ways to add people: a typed address, a whole group, or people picked from
    // the address book. The email is marked as modified just where something was accepted, while
    // the painting at the end takes place in each case.
    if (command == CMD_ADD_ADDRESS) {
        if (AddRecipientsDialog::run(*this) == 1)
            email.modified = 1;
    } else if (command == CMD_ADD_GROUP) {
        // The result is used after both stores have been read back, so the group's index and its
        // members' ids are resolved against the same fresh data.
        const int group = runGroupsDialog(*this, -2);
        m_mail->loadStore(AccountStore::AddressBook, m_mail->userSettings().accountFolder);
        m_mail->loadStore(AccountStore::Groups, m_mail->userSettings().accountFolder);
        if (group >= 0 && m_mail->groups() && group < m_mail->groups()->count()) {
            email.modified = 1;
            for (std::int32_t id : m_mail->groups()->items[std::size_t(group)].members) {
                // Groups hold ids, not positions, so each member is looked up. One whose id is no
                // longer in the book is left out without a message.
                const int person = AddressBook_FindById(m_mail->addressBook(), id);
                if (person >= 0) {
                    const Person& p = m_mail->addressBook()->people[std::size_t(person)];
                    Email_AddRecipient(email, p.name, p.emailAddress);
                }
            }
            updateIconRecipients(email.recipients.isEmpty() ? QString() : email.recipients.first().address);
        }
    } else {
        // Positions that don't fit the address book are filtered out first. If none remain, the
        // email is not marked as modified and the icon stays as it was.
        const QList<int> chosen = runAddPeopleDialog(*this);
        QList<int> people;
        for (int person : chosen)
            if (m_mail->addressBook() && person >= 0 && person < std::int32_t(m_mail->addressBook()->people.size()))
                people.append(person);
        if (!people.isEmpty()) {
            email.modified = 1;
            for (int person : people) {
                const Person& p = m_mail->addressBook()->people[std::size_t(person)];
                Email_AddRecipient(email, p.name, p.emailAddress);
            }
            updateIconRecipients(m_mail->addressBook()->people[std::size_t(people.first())].emailAddress);
        }
    }
    onPaintIconField(kPaintIconField);
    onPaintEmailPane(kEmailPaneWhole);
    updateWindow();
}

void MainWindow::updateIconRecipients(const QString& firstAddress) {
    // The count is brought up to date on each call, but name and picture are set just once, while
    // the icon has no name. Adding two people to an empty email gives a count of 2 and the first
    // one's name; a third makes it 3 and leaves the name alone. A person found in the address book
    // gives the icon the book's name and picture, and an unknown one gives the name held in the
    // email.
    MailboxIcon* icon = selectedIcon();
    if (!icon)
        return;
    icon->recipientCount = std::int32_t(m_mail->shownEmail()->recipients.size());
    if (!icon->name().isEmpty() || m_mail->shownEmail()->recipients.isEmpty())
        return;
    const int person = AddressBook_FindByAddress(m_mail->addressBook(), firstAddress);
    if (person >= 0) {
        const Person& p = m_mail->addressBook()->people[std::size_t(person)];
        icon->setName(p.name);
        icon->setAddress(p.emailAddress);
        icon->pictureColumn = p.pictureColumn;
        icon->pictureRow = p.pictureRow;
    } else {
        icon->setName(m_mail->shownEmail()->recipients.first().name);
        icon->setAddress(m_mail->shownEmail()->recipients.first().address);
    }
}

void MainWindow::cmdAddAttachment() {
    if (!isBeingWritten())
        return;
    platform::ui::FileDialogOptions options;
    options.title = QStringLiteral("Add attachment");
    options.filter = QStringLiteral("All Files(*.*)|*.*");
    options.flags = platform::ui::fdFileMustExist | platform::ui::fdPathMustExist | platform::ui::fdHideReadOnly;
    options.parent = this;
    const platform::ui::FileDialogResult chosen = platform::ui::showOpen(options);
    if (chosen.cancelled || chosen.path.isEmpty())
        return;
    // The icon's count is afterwards taken from the list's size and not raised by one, so it stays
    // right even if the file was not added.
    Attachments_Add(*m_mail->shownEmail(), chosen.path);
    if (MailboxIcon* icon = selectedIcon())
        icon->attachmentCount = std::int32_t(m_mail->shownEmail()->attachments.size());
    // Marks the email as having changes that still have to be stored.
    m_mail->shownEmail()->modified = 1;
    onPaintEmailPane(kEmailPaneWhole);
    updateWindow();
}

void MainWindow::cmdRemoveAttachment(int index) {
    // Unlike adding, this asks for a shown email and not for one being written, so attachments can
    // also be removed from received emails.
    if (!hasShownEmail() || index < 0 || index >= m_mail->shownEmail()->attachments.size())
        return;
    Email_RemoveAttachment(*m_mail->shownEmail(), index);
    if (MailboxIcon* icon = selectedIcon())
        icon->attachmentCount = std::int32_t(m_mail->shownEmail()->attachments.size());
    m_mail->shownEmail()->modified = 1;
    onPaintIconField(kPaintIconField);
    onPaintEmailPane(kEmailPaneWhole);
    updateWindow();
}

void MainWindow::cmdMakeGroup() {
    if (!hasShownEmail() || !m_mail->addressBook() || !m_mail->groups())
        return;
    const Email& email = *m_mail->shownEmail();
    const QString own = m_mail->userSettings().emailAddress;
    // The user's own address goes neither into the address book nor into the group, since a group
    // is meant for writing to the others.
    const bool senderIsUser = sameAddress(email.senderAddress, own);
    const bool senderMissing =
        !senderIsUser && AddressBook_FindByAddress(m_mail->addressBook(), email.senderAddress) < 0;
    // Each missing address counts once, however often the email lists it.
    QList<int> missingRecipients;
    QStringList seen;
    for (int i = 0; i < email.recipients.size(); ++i) {
        const QString& address = email.recipients[i].address;
        // The sender is counted apart by senderMissing and so is passed over among the recipients.
        // Take an unknown sender A and the recipients user, B, b and C, with C in the book: only
        // the place of B is kept, and `missing` becomes 1 + 1 = 2.
        if (sameAddress(address, own) || sameAddress(address, email.senderAddress) ||
            AddressBook_FindByAddress(m_mail->addressBook(), address) >= 0 ||
            seen.contains(address, Qt::CaseInsensitive))
            continue;
        seen.append(address);
        missingRecipients.append(i);
    }
    const int missing = int(senderMissing) + int(missingRecipients.size());
    // The questions come before the first change, so a refusal leaves both stores untouched. When
    // nobody is missing, neither is asked.
    if (missing == 1 &&
        !askYes(this, QStringLiteral("There is one person in this group who is not in your\naddress book. In order to "
                                     "create this group they will\nbe automatically added to your address book\n\nIs "
                                     "it OK for me to do this?")))
        return;
    if (missing > 1 &&
        !askYes(this, QStringLiteral("There are %1 people in this group who are not in your\naddress book. In order to "
                                     "create this group they will\nall be automatically added to your address "
                                     "book\n\nIs it OK for me to do this?")
                          .arg(missing)))
        return;

    if (senderMissing) {
        PersonTexts texts;
        texts.name = email.senderName;
        texts.emailAddress = email.senderAddress;
        AddressBook_AddPerson(*m_mail->addressBook(), texts, 0, 0, QStringLiteral("Boing"), kDoneFolderId);
    }
    // Looked up after the sender may have been added, so the index is right both for a new entry
    // and for one that was there before.
    const int sender = AddressBook_FindByAddress(m_mail->addressBook(), email.senderAddress);
    for (int i : missingRecipients) {
        PersonTexts texts;
        texts.name = email.recipients[i].name;
        texts.emailAddress = email.recipients[i].address;
        // A new recipient takes picture, sound and dismiss folder from the sender, who is in the
        // book by now. When the user is the sender, the plain defaults are used instead.
        if (sender >= 0 && !senderIsUser) {
            // A copy and not a reference: AddressBook_AddPerson adds to the very list this person
            // stands in, which could move the entry while its values are being read.
            const Person like = m_mail->addressBook()->people[std::size_t(sender)];
            AddressBook_AddPerson(*m_mail->addressBook(), texts, like.pictureColumn, like.pictureRow, like.sound,
                                  like.dismissFolderId);
        } else {
            AddressBook_AddPerson(*m_mail->addressBook(), texts, 0, 0, QStringLiteral("Boing"), kDoneFolderId);
        }
    }
    const int group = Groups_New(*m_mail->groups());
    // The people missing from the book were added above, so the addresses can be turned into the
    // ids that a group holds.
    if (!senderIsUser)
        Groups_AddMember(*m_mail->groups(), group,
                         AddressBook_GetIdByAddress(m_mail->addressBook(), email.senderAddress));
    for (const EmailRecipient& recipient : email.recipients)
        if (!sameAddress(recipient.address, own))
            Groups_AddMember(*m_mail->groups(), group,
                             AddressBook_GetIdByAddress(m_mail->addressBook(), recipient.address));
    // Written before the dialog, which works on the stores and is read back after it.
    AddressBook_Save(*m_mail->addressBook(), m_programFolder, m_mail->userSettings().accountFolder);
    Groups_Save(*m_mail->groups(), m_programFolder, m_mail->userSettings().accountFolder);
    runGroupsDialog(*this, group);
    m_mail->loadStore(AccountStore::Groups, m_mail->userSettings().accountFolder);
    m_mail->loadStore(AccountStore::AddressBook, m_mail->userSettings().accountFolder);
    // People may have been added or edited, so the senders' icons are matched with the reloaded
    // book before painting.
    Mailbox_RefreshSenderIcons(m_mail->mailboxView());
    onPaintIconField(kPaintIconField);
    onPaintEmailPane(kEmailPaneWhole);
    updateWindow();
}

void MainWindow::cmdOpenFoundEmail() {
    const MailboxIcon* found = selectedIcon();
    if (!found || !m_mail->folders())
        return;
    // Taken out now because `found` leads into the search folder's icons, which the change of
    // folder below replaces.
    const std::int32_t id = found->id;
    int folder = -1;
    // The icon knows its folder by id, while Mailbox_ChangeFolder wants the position in the list.
    // If the folder no longer exists, the command ends without a message.
    for (std::size_t i = 0; i < m_mail->folders()->folders.size(); ++i)
        if (m_mail->folders()->folders[i].id == found->sourceFolderId)
            folder = int(i);
    if (folder < 0)
        return;
    Mailbox_ChangeFolder(m_mail->mailboxView(), folder);
    int index = Mailbox_FindById(*m_mail->mailbox(), id);
    // An icon marked as deleted can still be in the list; it counts as not found.
    if (index >= 0 && m_mail->mailbox()->icons[std::size_t(index)].deleted)
        index = -1;
    // The folder has already been changed by now, so after this message the user is in the email's
    // former folder and not back among the search results.
    if (index < 0) {
        inform(this, QStringLiteral("Couldn't find that email. Maybe it has been moved or\ndeleted since the search "
                                    "was carried out?"));
    } else {
        // The marks and markedCount have to agree: the old marks go, one is set, and the count
        // becomes 1.
        unmarkAllIcons();
        m_mail->mailbox()->icons[std::size_t(index)].marked = 1;
        Mailbox_ShowSelectedEmail(m_mail->mailboxView(), index);
        m_mail->mailbox()->markedCount = 1;
        giveIconScroll();
        // Scrolling comes after giveIconScroll, because the scroll bar must first suit the folder
        // that has just been opened.
        Mailbox_ScrollToSelected(*m_mail->mailbox(), &m_iconScroll, 0);
        Mailbox_SaveCurrentIndex(m_mail->mailboxView());
        onPaintIconField(kPaintEverything);
    }
    updateWindow();
}

void MainWindow::cmdQueue() {
    // Emails are queued and taken back in Out alone. The comparison is with the folder's position.
    if (!m_mail->folders() || m_mail->folders()->current != kOutFolder || !hasShownEmail())
        return;
    Email& email = *m_mail->shownEmail();
    MailboxIcon* icon = selectedIcon();
    // Writing and queued are exchanged for each other, and the state is kept in the email and in
    // its icon, which must agree. An email being sent can't be taken back, and other states are
    // left alone.
    switch (email.state) {
    case kStateWriting: {
        if (email.recipients.isEmpty()) {
            inform(this, QStringLiteral(
                             "You haven't added any people to the To: field, so I don't know who to send\nthis email "
                             "to!\n\nTo add people just click on one of the three buttons to either add a person\nby "
                             "typing in their email address, add from your address book or add a whole\ngroup."));
            return;
        }
        // An address that cannot be sent is said now, not once the server is on the line.
        for (const EmailRecipient& r : email.recipients)
            if (!Address_IsSendable(r.address) || !Address_IsAcceptable(r.address)) {
                inform(this, QStringLiteral("This email can't be sent to the address:\n\n       %1\n\nPlease "
                                            "correct the address and send the email again.")
                                 .arg(r.address));
                return;
            }
        // An empty subject or body calls for a question but does not prevent sending. With both
        // filled in, the text stays empty and nothing is asked.
        QString question;
        if (email.subject.isEmpty())
            question = email.body.isEmpty()
                           ? QStringLiteral("You have left the Subject field empty and there is no message\n\nAre "
                                            "you sure you want to send this email?")
                           : QStringLiteral("You have left the Subject field empty.\n\nAre you sure you want to send "
                                            "this email?");
        else if (email.body.isEmpty())
            question = QStringLiteral("You haven't typed in a message.\n\nAre you sure you want to send this email?");
        if (!question.isEmpty() && !askYes(this, question))
            return;
        // Queued text can't be edited, so its undo steps go. They are not restored if the email is
        // taken back out of the queue.
        Undos_Clear(m_undos);
        email.state = kStateQueued;
        if (icon)
            icon->state = kStateQueued;
        email.modified = 1;
        onPaintIconField(kPaintIconField);
        onPaintEmailPane(kEmailPaneWhole);
        onPaintTextPane();
        updateWindow();
        // Posted and not called, so this method has returned and the painting is done before a
        // session begins.
        if (m_mail->generalSettings().sendImmediately)
            postCommand(CMD_SEND_RECEIVE, ORIGIN_SEND_ONLY);
        return;
    }
    case kStateQueued:
        email.state = kStateWriting;
        if (icon)
            icon->state = kStateWriting;
        email.modified = 1;
        // The email is a draft again, so the mailbox's flag is worked out anew before the repaint.
        m_mail->mailbox()->hasUnreadOrDrafts = Mailbox_HasUnreadOrDrafts(*m_mail->mailbox());
        onPaintIconField(kPaintIconField);
        onPaintEmailPane(kEmailPaneWhole);
        updateWindow();
        return;
    case kStateSending:
        inform(this, QStringLiteral("You can't unqueue this message because it is being sent right now!"));
        return;
    default:
        return;
    }
}

int MainWindow::afterMoveSelection() const {
    // A slot is a place in the arrangement, and an index is a place in the icon list. The next
    // unmarked icon is found by slot and then turned into the index that selection needs. It gives
    // -1 when there is none. The marks must still be in place when this is called.
    const int slot = Mailbox_FindNextUnmarked(*m_mail->mailbox(), m_mail->userSettings().newestOnRight);
    return slot < 0 ? -1 : Mailbox_FindBySlot(*m_mail->mailbox(), slot);
}

void MainWindow::cmdDismiss(int command) {
    if (!m_mail->mailbox() || !m_mail->folders() || Mailbox_CountMarked(*m_mail->mailbox()) == 0)
        return;
    if (!Panes_DismissActsIn(*m_mail->folders()))
        return;
    // The open folder's id, needed because dismiss targets are ids. An email whose target is the
    // folder it is already in has nowhere to go.
    const std::int32_t openId = m_mail->folders()->folders[std::size_t(m_mail->folders()->current)].id;
    bool any = false;
    // Gives each marked icon its target, with -1 meaning that it stays. With folder 7 open, a
    // known sender set to 9 gives 9, one set to 7 gives -1, and an unknown sender gives 4, the id
    // of Done. The junk command gives 2 to all marked icons alike.
    for (MailboxIcon& icon : m_mail->mailbox()->icons) {
        if (icon.deleted || !icon.marked)
            continue;
        std::int32_t target = -1;
        if (command == CMD_DISMISS_TO_JUNK) {
            target = kJunkFolderId;
        } else {
            const int person = AddressBook_FindByAddress(m_mail->addressBook(), icon.address());
            if (person >= 0) {
                const std::int32_t folder = m_mail->addressBook()->people[std::size_t(person)].dismissFolderId;
                if (folder != openId)
                    target = folder;
            } else if (openId != kDoneFolderId) {
                target = kDoneFolderId;
            }
        }
        icon.dismissTarget = target;
        any = any || target != -1;
    }
    // If no icon has somewhere to go, selection and marks stay as they are.
    if (!any)
        return;
    // The emails are not moved in this method. The targets stand on the icons, and this flag
    // records that dismissals are waiting to be carried out.
    m_mail->mailbox()->hasPendingDismissals = 1;
    Mailbox_SelectIcon(m_mail->mailboxView(), afterMoveSelection());
    m_mail->mailbox()->markedCount = m_mail->mailbox()->selected >= 0 ? 1 : 0;
    windowIconCheck();
}

void MainWindow::cmdDeleteEmail() {
    if (!selectedIcon() || !m_mail->folders())
        return;
    // Questions are asked in Out alone, where an email may be the user's own unfinished work. An
    // email there with neither subject nor body goes without one, as do emails in other folders.
    if (m_mail->folders()->current == kOutFolder) {
        if (m_mail->shownEmail()->state == kStateSending) {
            inform(this, QStringLiteral("You can't delete this message because it is being sent right now!"));
            return;
        }
        if ((!m_mail->shownEmail()->subject.isEmpty() || !m_mail->shownEmail()->body.isEmpty()) &&
            !askYes(this, Mailbox_CountMarked(*m_mail->mailbox()) == 1
                              ? QStringLiteral("Are you sure you want to delete this message?")
                              : QStringLiteral("Are you sure you want to delete these messages?")))
            return;
    }
    // A change still unstored is stored first: storing it after the deletion would bring it back.
    Mailbox_SaveCurrentEmail(m_mail->mailboxView());
    // Found before the deletion, while the marks still show which icons are going. The slot is
    // turned into an index after it, because deleting changes the list that indexes refer to.
    const int slot = Mailbox_FindNextUnmarked(*m_mail->mailbox(), m_mail->userSettings().newestOnRight);
    Mailbox_DeleteMarked(m_mail->mailboxView());
    Mailbox_ShowSelectedEmail(m_mail->mailboxView(), slot < 0 ? -1 : Mailbox_FindBySlot(*m_mail->mailbox(), slot));
    m_mail->mailbox()->markedCount = m_mail->mailbox()->selected >= 0 ? 1 : 0;
    // Stored after the new selection is made, so the index on disk holds both the deletion and the
    // selection.
    Mailbox_SaveCurrentIndex(m_mail->mailboxView());
    giveIconScroll();
    arrangeIcons();
    windowIconCheck();
    onPaintIconField(kPaintIconField);
    updateWindow();
}

void MainWindow::cmdNextUnread() {
    if (!hasShownEmail())
        return;
    const int selected = m_mail->mailbox()->selected;
    const int found = Mailbox_FindAdjacentUnread(*m_mail->mailbox(), selected, m_mail->userSettings().newestOnRight);
    // Nothing else is unread, so the marks and the selection stay as they are.
    if (found < 0 || found == selected)
        return;
    unmarkAllIcons();
    Mailbox_SelectIcon(m_mail->mailboxView(), found);
    giveIconScroll();
    Mailbox_ScrollToSelected(*m_mail->mailbox(), &m_iconScroll, 1);
    onPaintIconField(kPaintIconField);
    m_mail->mailbox()->markedCount = 1;
    updateWindow();
}

void MainWindow::cmdArrangeIcons(int command) {
    if (!m_mail->mailbox())
        return;
    // The table is indexed by the command's distance from the first sort command: three further on
    // gives entry 3 and so sort order 4. The range test keeps the index inside the table; the
    // commands outside it are the two for the newest side.
    if (command >= CMD_SORT_BY_DATE && command <= CMD_SORT_BY_DOMAIN)
        m_mail->userSettings().iconSortOrder = kSortOrders[command - CMD_SORT_BY_DATE];
    else
        m_mail->userSettings().newestOnRight = command == CMD_NEWEST_ON_RIGHT ? 1 : 0;
    UserSettings_Save(m_mail->userSettings(), m_programFolder, m_mail->userSettings().accountFolder);
    // The icons get their new places before the window scrolls to the selected one, as its old
    // place no longer counts.
    giveIconScroll();
    arrangeIcons();
    Mailbox_ScrollToSelected(*m_mail->mailbox(), &m_iconScroll, 0);
    onPaintIconField(kPaintEverything);
    updateWindow();
}

void MainWindow::cmdCutCopy(bool cut) {
    if (!hasShownEmail())
        return;
    const int anchor = Editor_GetSelectionAnchor();
    const int end = Editor_GetSelectionEnd();
    if (anchor == end)
        return;
    const QString& text =
        Editor_GetActiveField() == kFieldSubject ? m_mail->shownEmail()->subject : m_mail->shownEmail()->body;
    // The selection may run backwards: an anchor of 9 and an end of 4 give mid(4, 5), the
    // characters 4 to 8. The text is copied before Editor_Cut changes the string that `text`
    // refers to.
    Clipboard_SetText(this, text.mid(std::min(anchor, end), std::abs(end - anchor)));
    // For an email that isn't being written, cutting ends here and so acts as a copy.
    if (!cut || !isBeingWritten() || !m_textScrollBar)
        return;
    Editor_Cut(*m_mail->shownEmail(), m_mail->dictionary(), m_mail->generalSettings(), m_programFolder, &m_undos,
               *m_textScrollBar);
    relayoutText();
    subjectToIcon();
    onPaintTextPane();
    updateWindow();
}

void MainWindow::cmdPaste(bool quotation) {
    if (!isBeingWritten() || !m_textScrollBar)
        return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // A clipboard without text, such as one holding only a picture, leaves the email as it is.
    if (!data || !data->hasText())
        return;
    const QString text = data->text();
    if (quotation)
        Editor_PasteAsQuotation(*m_mail->shownEmail(), m_mail->dictionary(), m_mail->generalSettings(), m_programFolder,
                                &m_undos, *m_textScrollBar, text, kUndoPaste);
    else
        Editor_Paste(*m_mail->shownEmail(), m_mail->dictionary(), m_mail->generalSettings(), m_programFolder, &m_undos,
                     *m_textScrollBar, text, kUndoPaste);
    relayoutText();
    subjectToIcon();
    onPaintTextPane();
    updateWindow();
}

void MainWindow::cmdStandardReply() {
    // Without an email being written there is nowhere to insert, so the dialog opens in mode 0 to
    // edit the replies. Mode 1 returns the index of the reply to insert.
    if (!isBeingWritten()) {
        runStandardReplyDialog(*this, 0);
        return;
    }
    const int reply = runStandardReplyDialog(*this, 1);
    // The index is tested against the list as it stands after the dialog, and so is the email,
    // because the dialog ran in between. A result that chooses nothing fails validIndex.
    if (!m_mail->standardReplies() || !m_mail->standardReplies()->validIndex(reply) || !isBeingWritten() ||
        !m_textScrollBar)
        return;
    Editor_Paste(*m_mail->shownEmail(), m_mail->dictionary(), m_mail->generalSettings(), m_programFolder, &m_undos,
                 *m_textScrollBar, m_mail->standardReplies()->items[std::size_t(reply)].text, kUndoPaste);
    relayoutText();
    subjectToIcon();
    onPaintTextPane();
    updateWindow();
}

void MainWindow::cmdSpellingSuggestion(int slot) {
    // The mark was noted when the pop-up opened. The range test covers a list that has become
    // shorter since then.
    const int mark = m_popupContext.markIndex;
    if (!isBeingWritten() || !m_textScrollBar || mark < 0 || mark >= m_mail->shownEmail()->misspeltWords.size())
        return;
    // The slot is the command's distance from CMD_SPELLING_SUGGESTION, so the third suggestion is
    // texts[2]. The suggestions are held in code page 1252 and are decoded before they go into the
    // text. An empty slot does nothing.
    const QString suggestion = platform::cp1252::decode(m_popupContext.suggestions.texts[std::size_t(slot)]);
    if (suggestion.isEmpty())
        return;
    // Selecting the misspelt word first makes the paste replace it. `word` refers into the email's
    // list of marks, so it is read before Editor_Paste, which changes the text those marks
    // describe.
    const TextMark& word = m_mail->shownEmail()->misspeltWords[mark];
    Editor_SetActiveField(kFieldBody);
    Editor_SetSelectionAnchor(word.start);
    Editor_SetCaret(word.end);
    Editor_Paste(*m_mail->shownEmail(), m_mail->dictionary(), m_mail->generalSettings(), m_programFolder, &m_undos,
                 *m_textScrollBar, suggestion, kUndoSpelling);
    // The subject is not copied to the icon here, since the replacement is made in the body.
    relayoutText();
    onPaintTextPane();
    updateWindow();
}

void MainWindow::cmdAddToDictionary(int mark) {
    // Adding a word changes the dictionary and not the email, so a shown email is enough and it
    // needn't be one that is being written.
    if (!hasShownEmail() || !m_mail->dictionary() || mark < 0 || mark >= m_mail->shownEmail()->misspeltWords.size())
        return;
    const TextMark& word = m_mail->shownEmail()->misspeltWords[mark];
    // Keeps the mark inside the present body. With a body of 12 characters, a mark from 10 to 15
    // becomes 10 to 12 and gives two characters. The end is never allowed below the start, so the
    // length can't be negative.
    const int start = std::clamp(int(word.start), 0, int(m_mail->shownEmail()->body.size()));
    const int end = std::clamp(int(word.end), start, int(m_mail->shownEmail()->body.size()));
    UserDictionary_AddWord(*m_mail->dictionary(),
                           platform::cp1252::encode(QStringView(m_mail->shownEmail()->body).mid(start, end - start)));
    // The marks are made again for the whole text, so other places with the same word are brought
    // up to date as well.
    remarkShownText();
    onPaintTextPane();
    updateWindow();
}

} // namespace lumora
