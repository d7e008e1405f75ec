/*
 * Builds the pop-up menus of the main window, shows them and turns the chosen item into a command.
 * Each fill function adds items that carry a command number and greys those that do not apply to
 * the shown email, the clipboard or the selection. The item and spelling menus also record in the
 * window's PopupContext what they were opened for, so filling has to come before the command is
 * sent. Menus_Track yields the chosen number, or 0 for nothing, and sendChosen passes it to the
 * window. Menus_TrackItemMenu stops short of sending and returns the number to its caller.
 */
#include "lumora/windows/PopupMenus.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Dictionary.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/WindowIds.h"
#include "platform/Cp1252.h"
#include "platform/ui/DialogSeam.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace lumora {

namespace {

// One tracker serves the whole program; Menus_SetTracker assigns through this reference and
// Menus_Track reads it. It is created on first use, so it does not depend on the order in which
// static objects are set up.
MenuTracker& tracker() {
    static MenuTracker theTracker;
    return theTracker;
}

// An item's text as the menu shows it: an "&" of a name is a character, not a mnemonic.
QString menuText(const QString& text) {
    // Without the doubling, "R&D" would show as "RD" with the D underlined; as "R&&D" it reads as
    // written.
    QString shown = text;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}

// The command number travels in the action's data, where Menus_Track picks it up after the choice.
// The menu owns the action, so the returned pointer is good only as long as the menu.
QAction* addItem(QMenu& menu, const QString& text, int command, bool enabled = true) {
    QAction* action = menu.addAction(text);
    action->setData(command);
    action->setEnabled(enabled);
    return action;
}

// No action group ties the checked items together. That just one of a set is checked follows from
// the conditions the callers pass, worked out anew each time a menu is filled.
void addChecked(QMenu& menu, const QString& text, int command, bool checked) {
    QAction* action = addItem(menu, text, command);
    action->setCheckable(true);
    action->setChecked(checked);
}

// An image or another format without text counts as nothing to paste, as does a missing clipboard.
bool clipboardHasText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText();
}

// Null counts as not being written, so callers can pass shownEmail() unchecked.
bool beingWritten(const Email* email) {
    return email && email->state == kStateWriting;
}

// Mouse points are relative to the client area, which may not start at the window's own corner;
// the window serves only when there is no client area.
QPoint toScreen(MainWindow& window, const QPoint& clientPoint) {
    QWidget* client = window.clientArea();
    return client ? client->mapToGlobal(clientPoint) : window.mapToGlobal(clientPoint);
}

// A chosen item goes to the main window as its click would. An item's number may carry a parameter above
// its command's 16 bits (the misspelling that "Add" puts into the dictionary).
void sendChosen(MainWindow& window, int command) {
    // 0 is what Menus_Track returns when nothing was chosen, so no menu item may use 0 as its
    // command.
    if (command == 0)
        return;
    // The signal carries the number whole, while postCommand gets it split. "Add" for mark 3
    // arrives as CMD_ADD_TO_DICTIONARY with parameter 3; a plain item has parameter 0.
    emit window.inputCommand(command, 0);
    window.postCommand(command & 0xFFFF, command >> 16);
}

} // namespace

void Menus_SetTracker(MenuTracker theTracker) {
    tracker() = std::move(theTracker);
}

// Returns the command of the chosen item, or 0. An installed tracker comes first, even when the
// dialog seam is armed, so a test can answer a menu instead of having it dismissed.
int Menus_Track(QMenu& menu, QWidget* owner, const QPoint& screenPoint) {
    QAction* chosen = nullptr;
    if (tracker()) {
        chosen = tracker()(menu, screenPoint);
    } else if (platform::ui::DialogSeam::isArmed()) {
        // A test that answers no menu: as if it were dismissed, never waiting for a user.
        return 0;
    } else {
        // The window flags are passed along because setParent without them clears them, and the
        // menu would become a plain child widget instead of a pop-up.
        if (owner && !menu.parentWidget())
            menu.setParent(owner, menu.windowFlags());
        chosen = menu.exec(screenPoint);
    }
    // A greyed item, a separator or an action of another menu sends nothing.
    if (!chosen || !chosen->isEnabled() || chosen->isSeparator() || !menu.actions().contains(chosen))
        return 0;
    // An action without a number reads as 0, the same as no choice.
    return chosen->data().toInt();
}

// ---------------------------------------------------------------------------------------------------------
// The field menu (above the split line)

void Menus_FillFieldMenu(QMenu& menu, MainWindow& window) {
    // The two kinds of session run independently, which gives four cases. The three "Stop" texts
    // differ only in wording: they send the same command.
    const bool receiving = !window.client().pop3Idle();
    const bool sending = !window.client().smtpIdle();
    if (!receiving && !sending)
        addItem(menu, QStringLiteral("Send and receive emails"), CMD_SEND_RECEIVE);
    else if (sending && !receiving)
        addItem(menu, QStringLiteral("Stop sending emails"), CMD_STOP_SESSIONS);
    else if (receiving && !sending)
        addItem(menu, QStringLiteral("Stop receiving emails"), CMD_STOP_SESSIONS);
    else
        addItem(menu, QStringLiteral("Stop sending and receiving"), CMD_STOP_SESSIONS);
    menu.addSeparator();
    addItem(menu, QStringLiteral("New..."), CMD_NEW_EMAIL);
    addItem(menu, QStringLiteral("Search..."), CMD_SEARCH);
    // Without a mailbox the item is greyed, just as when nothing is unread.
    const Mailbox* mailbox = window.client().mailbox();
    addItem(menu, QStringLiteral("Goto next unread email"), CMD_NEXT_UNREAD,
            mailbox && Mailbox_CountUnread(*mailbox) > 0);
    menu.addSeparator();
    const UserSettings& user = window.client().userSettings();
    addChecked(menu, QStringLiteral("Newest on left"), CMD_NEWEST_ON_LEFT, user.newestOnRight == 0);
    addChecked(menu, QStringLiteral("Newest on right"), CMD_NEWEST_ON_RIGHT, user.newestOnRight != 0);
    menu.addSeparator();
    struct SortItem {
        const char* text;
        int command;
        int code;
    };
    // The last number is the value iconSortOrder holds for that order, not a position in the menu,
    // so lines can be moved but the codes must stay. A stored value that matches none of them
    // leaves all the sort items unchecked.
    static const SortItem sorts[] = {
        {"Sort by date", CMD_SORT_BY_DATE, 0},
        {"Sort by name", CMD_SORT_BY_NAME, 4},
        {"Sort by email address", CMD_SORT_BY_ADDRESS, 8},
        {"Sort by domain", CMD_SORT_BY_DOMAIN, 14},
        {"Sort by subject", CMD_SORT_BY_SUBJECT, 2},
        {"Sort by picture", CMD_SORT_BY_PICTURE, 6},
        {"Sort by status", CMD_SORT_BY_STATUS, 10},
        {"Sort by junk score", CMD_SORT_BY_JUNK_SCORE, 12},
    };
    for (const SortItem& sort : sorts)
        addChecked(menu, QString::fromLatin1(sort.text), sort.command, user.iconSortOrder == sort.code);
}

// ---------------------------------------------------------------------------------------------------------
// The edit menu (the text body)

void Menus_FillEditMenu(QMenu& menu, MainWindow& window) {
    const Email* email = window.client().shownEmail();
    const bool hasTexts = email && email->state != kStateNone;
    // Only a difference counts, so a selection dragged backwards, with its end before its anchor,
    // is a selection too.
    const bool selection = Editor_GetSelectionEnd() != Editor_GetSelectionAnchor();
    const bool writing = beingWritten(email);
    const bool paste = writing && clipboardHasText();
    // Cut changes the text and so needs an email being written; Copy also works on one that is
    // only being read.
    addItem(menu, QStringLiteral("Cut"), CMD_CUT, hasTexts && selection && writing);
    addItem(menu, QStringLiteral("Copy"), CMD_COPY, hasTexts && selection);
    addItem(menu, QStringLiteral("Paste"), CMD_PASTE, paste);
    addItem(menu, QStringLiteral("Paste as quotation"), CMD_PASTE_AS_QUOTATION, paste);
    menu.addSeparator();
    addItem(menu, QStringLiteral("Insert..."), CMD_STANDARD_REPLY, writing);
}

// ---------------------------------------------------------------------------------------------------------
// The spelling menu (a misspelt word of an email being written)

void Menus_FillSpellingMenu(QMenu& menu, MainWindow& window, int markIndex) {
    // The suggestion commands carry only a slot number, so the mark and the texts have to be in
    // the window's context before the menu is shown.
    PopupContext& context = window.popupContext();
    context.markIndex = markIndex;
    // Clears the previous word's suggestions. If the index below matches no mark, the menu then
    // shows empty, greyed slots rather than words for another place.
    context.suggestions = Suggestions();
    const Email* email = window.client().shownEmail();
    if (email && markIndex >= 0 && markIndex < email->misspeltWords.size()) {
        const TextMark& mark = email->misspeltWords[markIndex];
        // The mark is held within the body, and its end is never before its start. In a body of 10
        // characters, a mark from 8 to 14 gives the range 8 to 10, and one from 12 to 15 gives an
        // empty word at 10.
        const int start = std::clamp(int(mark.start), 0, int(email->body.size()));
        const int end = std::clamp(int(mark.end), start, int(email->body.size()));
        // The positions count characters of the body, so the word is cut out first and only then
        // encoded to the bytes that the dictionary lookup takes.
        const QByteArray word = platform::cp1252::encode(QStringView(email->body).mid(start, end - start));
        Spelling_GetSuggestions(window.client().dictionary(), word, context.suggestions);
    }
    // An empty slot stays in its place but is greyed: choosing it would replace the word by nothing.
    for (int slot = 0; slot < kSuggestionSlots; ++slot) {
        // The command tells the slot: the third suggestion sends CMD_SPELLING_SUGGESTION + 2. This
        // is why empty slots are kept rather than skipped.
        const QByteArray& text = context.suggestions.texts[std::size_t(slot)];
        addItem(menu, menuText(platform::cp1252::decode(text)), CMD_SPELLING_SUGGESTION + slot, !text.isEmpty());
    }
    menu.addSeparator();
    // The mark goes into the bits above the command's 16: mark 3 adds 196608, and sendChosen gets
    // the 3 back by shifting. A negative index counts as 0, as it would otherwise make the upper
    // half negative.
    addItem(menu, QStringLiteral("Add"), CMD_ADD_TO_DICTIONARY + 65536 * std::max(markIndex, 0));
}

// ---------------------------------------------------------------------------------------------------------
// The item menu (a line of the email pane)

QString Menus_ConversationText(const QString& subject) {
    // Takes off one reply or forward prefix and shortens the rest for the menu. "Re: Lunch" gives
    // "Lunch", but "Re: Re: Lunch" gives "Re: Lunch". A subject that is only "Re: " has 4
    // characters and stays whole, as does an unlisted spelling such as "rE: ".
    QString text = subject;
    if (text.size() > 4 && text.at(2) == QLatin1Char(':') && text.at(3) == QLatin1Char(' ')) {
        static const char* prefixes[] = {"RE", "Re", "re", "FW", "Fw", "fw"};
        const QStringView head = QStringView(text).left(2);
        for (const char* prefix : prefixes) {
            if (head == QLatin1String(prefix)) {
                // The loop has to end after this: head still views the characters of the text as
                // it was before the cut.
                text = text.mid(4);
                break;
            }
        }
    }
    QString cut;
    Util_AbbreviateText(cut, text, 30);
    return cut;
}

// The kind is the command that belongs to the clicked line and decides which items appear; the
// index has the meaning described for PopupContext. An attachment gets a menu of its own, and
// other kinds share the items at the end.
void Menus_FillItemMenu(QMenu& menu, MainWindow& window, int kind, int index) {
    PopupContext& context = window.popupContext();
    context.item = index;
    const Email* email = window.client().shownEmail();
    const bool writing = beingWritten(email);
    const bool received = email && email->received != 0;

    if (kind == CMD_OPEN_ATTACHMENT) {
        context.kind = 2;
        // An index outside the list gives an empty file name instead of reading past the
        // attachments.
        const bool valid = email && index >= 0 && index < email->attachments.size();
        const QString fileName = valid ? email->attachments[index].fileName : QString();
        addItem(menu, QStringLiteral("Remove this attachment"), CMD_REMOVE_ATTACHMENT, email && !received && writing);
        menu.addSeparator();
        addItem(menu,
                Util_IsExecutable(fileName) ? QStringLiteral("Run attachment") : QStringLiteral("Open attachment"),
                CMD_OPEN_CONTEXT_ATTACHMENT);
        addItem(menu, QStringLiteral("Open attachment's location"), CMD_OPEN_ATTACHMENT_LOCATION);
        menu.addSeparator();
        addItem(menu, QStringLiteral("Save this attachment to..."), CMD_SAVE_ATTACHMENT, received);
        return;
    }

    // A line of another kind skips the person's items and gets only the shared ones at the end.
    const bool person = kind == CMD_ADD_PERSON || kind == CMD_EDIT_PERSON || kind == CMD_ACCOUNT_SETTINGS;
    if (person && email) {
        // The line's own name and address, then the one the address book or the settings hold for it.
        QString ownName = email->senderName;
        QString ownAddress = email->senderAddress;
        // The sender is the starting value, and index -1 keeps it; only an index within the
        // recipients replaces it.
        if (index >= 0 && index < email->recipients.size()) {
            ownName = email->recipients[index].name;
            ownAddress = email->recipients[index].address;
        }
        QString name = ownName;
        QString address = ownAddress;
        if (kind == CMD_EDIT_PERSON) {
            const AddressBook* book = window.client().addressBook();
            // The lookup goes by the line's own address. When the book has no such person, the
            // name and address from the email stay.
            const int known = AddressBook_FindByAddress(book, ownAddress);
            if (book && known >= 0) {
                name = book->people[std::size_t(known)].name;
                address = book->people[std::size_t(known)].emailAddress;
            }
        } else if (kind == CMD_ACCOUNT_SETTINGS) {
            name = window.client().userSettings().fullName;
            address = window.client().userSettings().emailAddress;
        }
        // Used for the labels only; the comparison of name and address below needs the text
        // without doubled "&".
        const QString shownName = menuText(name);

        // A sender not in the address book gets just the "Add" item. Everyone else goes through
        // the branch below, where a recipient has a "Remove" item first.
        if (kind == CMD_ADD_PERSON && index == -1) {
            addItem(menu, QStringLiteral("Add to Address Book..."), CMD_ADD_CONTEXT_PERSON);
        } else {
            if (index >= 0) {
                if (writing && !received) {
                    context.kind = 1;
                    addItem(menu, QStringLiteral("Remove %1 from To: list").arg(shownName), CMD_REMOVE_RECIPIENT);
                } else {
                    // The item stays visible but greyed, since the recipients can be changed only
                    // while the email is being written.
                    context.kind = 0;
                    addItem(menu, QStringLiteral("Remove from To: list"), CMD_REMOVE_RECIPIENT, false);
                }
                menu.addSeparator();
            }
            if (kind == CMD_ADD_PERSON)
                addItem(menu, QStringLiteral("Add to Address Book..."), CMD_ADD_CONTEXT_PERSON);
            else if (kind == CMD_EDIT_PERSON)
                addItem(menu, QStringLiteral("Edit Address Book entry..."), CMD_EDIT_CONTEXT_PERSON);
            else
                addItem(menu, QStringLiteral("Change your settings..."), CMD_ACCOUNT_SETTINGS);
        }
        addItem(menu, QStringLiteral("Send an email to %1").arg(shownName), CMD_EMAIL_CONTEXT_PERSON);
        menu.addSeparator();
        addItem(menu, QStringLiteral("Copy name"), CMD_COPY_NAME);
        addItem(menu, QStringLiteral("Copy email address"), CMD_COPY_ADDRESS);
        menu.addSeparator();
        // A person known only by address has that address as name. "Show ...'s emails" then sends
        // the command for an address instead of the one for related emails.
        const bool nameIsAddress = name == address && address.contains(QLatin1Char('@'));
        addItem(menu, QStringLiteral("Show %1's emails").arg(shownName),
                nameIsAddress ? CMD_SHOW_ADDRESS_EMAILS : CMD_SHOW_RELATED);
        addItem(menu, QStringLiteral("Show %1 emails").arg(menuText(Util_SplitAddress(address))), CMD_SHOW_RELATED + 1);
    }

    // These items concern the email rather than the clicked line, so they follow for each kind
    // except attachments, which returned earlier. Without an email the conversation's text is
    // empty.
    addItem(menu, QStringLiteral("Show emails with same icon"), CMD_SHOW_SAME_ICON);
    addItem(menu,
            QStringLiteral("Show \"%1\" conversation")
                .arg(menuText(Menus_ConversationText(email ? email->subject : QString()))),
            CMD_SHOW_CONVERSATION);
    menu.addSeparator();
    addItem(menu, QStringLiteral("View email's properties"), CMD_PROPERTIES);
}

void Menus_FillTrayMenu(QMenu& menu) {
    addItem(menu, QStringLiteral("Send and receive emails"), CMD_SEND_RECEIVE);
    addItem(menu, QStringLiteral("Exit"), CMD_EXIT);
}

// ---------------------------------------------------------------------------------------------------------
// Showing them

void Menus_ShowFieldMenu(MainWindow& window, const QPoint& clientPoint) {
    // The menu lives on the stack: Menus_Track returns only after the choice, and just the number
    // outlasts the menu and its actions.
    QMenu menu(&window);
    Menus_FillFieldMenu(menu, window);
    sendChosen(window, Menus_Track(menu, &window, toScreen(window, clientPoint)));
}

void Menus_ShowEditMenu(MainWindow& window, const QPoint& clientPoint) {
    QMenu menu(&window);
    Menus_FillEditMenu(menu, window);
    sendChosen(window, Menus_Track(menu, &window, toScreen(window, clientPoint)));
}

// The mark index stays in the window's context after the menu is gone, for the command that then
// replaces the word.
void Menus_ShowSpellingMenu(MainWindow& window, const QPoint& clientPoint, int markIndex) {
    QMenu menu(&window);
    Menus_FillSpellingMenu(menu, window, markIndex);
    sendChosen(window, Menus_Track(menu, &window, toScreen(window, clientPoint)));
}

// Takes the owner and a screen point, so a widget other than the main window can open the menu.
// The command is returned unsent, and the caller decides what to do with it.
int Menus_TrackItemMenu(MainWindow& window, QWidget* owner, const QPoint& screenPoint, int kind, int index) {
    QMenu menu(owner);
    Menus_FillItemMenu(menu, window, kind, index);
    return Menus_Track(menu, owner, screenPoint);
}

void Menus_ShowItemMenu(MainWindow& window, const QPoint& clientPoint, int kind, int index) {
    sendChosen(window, Menus_TrackItemMenu(window, &window, toScreen(window, clientPoint), kind, index));
}

// The window is activated first because on Windows a menu opened from the tray by an inactive
// program may stay open when the user clicks elsewhere.
void Menus_ShowTrayMenu(MainWindow& window, const QPoint& screenPoint) {
    window.raise();
    window.activateWindow();
    QMenu menu(&window);
    Menus_FillTrayMenu(menu);
    // Aligned bottom-right: the menu ends at the point.
    const QSize size = menu.sizeHint();
    // The size is known only once the items are in. A menu of 180 x 50 opened at (1900, 1060) has
    // its top left corner at (1720, 1010), so it grows up and to the left, away from a tray at the
    // bottom right.
    sendChosen(window, Menus_Track(menu, &window, screenPoint - QPoint(size.width(), size.height())));
}

} // namespace lumora
