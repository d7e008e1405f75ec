/*
 * Keeps the shown folder, its selected icon and the shown email in step while the user moves among
 * them. Selecting stores the edited email before the next one is loaded; opening a folder ends the
 * moves under way and saves the old folder before it reads, arranges and shows the new one. The
 * functions share the state behind MailboxView, above all current, shown and folders->current.
 * Because the saving and moving functions work on whatever folder is current, they have to run
 * before folders->current changes.
 */
#include "lumora/engine/MailboxView.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Countries.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Search.h"
#include "lumora/engine/Settings.h"

namespace lumora {

namespace {

// False for -1 as well, the value for no selection, so current.selected can be passed as it is.
bool validIndex(const Mailbox& mailbox, int index) {
    return index >= 0 && index < mailbox.count();
}

void repaintAll(MailboxView& view, int iconFieldPart) {
    view.hooks->repaint(kRepaintIconField, iconFieldPart);
    view.hooks->repaint(kRepaintTextPane, 0);
    view.hooks->repaint(kRepaintEmailPane, 10);
}

// The person's picture and name on every icon of someone in the address book.
void takePeoplesPictures(MailboxView& view, bool flagsForOthers) {
    for (MailboxIcon& icon : view.current->icons) {
        if (icon.deleted)
            continue;
        const QString address = icon.address();
        const int person = AddressBook_FindByAddress(view.addressBook, address);
        if (person >= 0) {
            const Person& p = view.addressBook->people[std::size_t(person)];
            icon.pictureColumn = p.pictureColumn;
            icon.pictureRow = p.pictureRow;
            icon.setName(p.name);
        } else if (flagsForOthers) {
            // The default FlagPicture is the plain picture, taken when flags are off or there are
            // no general settings. With flagsForOthers false an unknown sender's icon keeps the
            // picture it already has.
            const FlagPicture flag =
                view.general && view.general->flagIcons ? Geo_GetFlagPicture(address) : FlagPicture{};
            icon.pictureColumn = flag.column;
            icon.pictureRow = flag.row;
        }
    }
}

} // namespace

QString MailboxView::currentStem() const {
    if (!folders || folders->current < 0 || folders->current >= folders->count())
        return {};
    return folders->folders[std::size_t(folders->current)].stem;
}

bool MailboxView::inSearchFolder() const {
    return folders && folders->current == kSearchFolder;
}

void Mailbox_UpdateFlags(Mailbox& mailbox) {
    mailbox.hasUnreadOrDrafts = Mailbox_HasUnreadOrDrafts(mailbox);
    mailbox.sending = Mailbox_IsSending(mailbox);
    mailbox.hasPendingDismissals = Mailbox_HasPendingDismissals(mailbox);
}

void Mailbox_SelectIcon(MailboxView& view, int index) {
    Mailbox& current = *view.current;
    // Choosing the selected icon again pushes no undo record and neither stores nor reloads the
    // email.
    if (index == current.selected) {
        view.hooks->repaint(kRepaintIconField, 3);
        return;
    }
    IconUndo undo;
    undo.type = IconUndo::SelectIcon;
    // Read before the selection changes below. The id is kept instead of the index, which may name
    // another icon by the time of the undo.
    undo.emailId = validIndex(current, current.selected) ? current.icons[std::size_t(current.selected)].id : -1;
    view.hooks->pushUndo(undo);
    Mailbox_ShowSelectedEmail(view, index);
    // Showing an unread email turns its icon to read, so the flag may drop now. With two unread
    // icons it stays 1 after the first is shown; newMailSeen is called just on the change from 1
    // to 0, in the In folder.
    if (current.hasUnreadOrDrafts == 1) {
        current.hasUnreadOrDrafts = Mailbox_HasUnreadOrDrafts(current);
        if (current.hasUnreadOrDrafts == 0 && view.folders->current == kInFolder)
            view.hooks->newMailSeen();
    }
}

void Mailbox_ShowSelectedEmail(MailboxView& view, int index) {
    Mailbox& current = *view.current;
    const std::int32_t id = validIndex(current, index) ? current.icons[std::size_t(index)].id : -1;
    // Storing a modified message may read the index anew: the icon is found again by its id.
    Mailbox_SaveCurrentEmail(view);
    current.selected = Mailbox_FindById(current, id);
    Mailbox_LoadShownEmail(view);
    // Counted after the load, which marks the shown icon and leaves the other marks alone.
    current.markedCount = Mailbox_CountMarked(current);
    repaintAll(view, 3);
}

void Mailbox_LoadShownEmail(MailboxView& view) {
    Mailbox& current = *view.current;
    Email& shown = *view.shown;
    // Without a selection the shown email is emptied, so that no former message stays on view, and
    // the editor is told all the same.
    if (!validIndex(current, current.selected)) {
        Email_Clear(shown);
        view.hooks->emailShown(shown, view.inSearchFolder());
        return;
    }
    MailboxIcon& icon = current.icons[std::size_t(current.selected)];
    icon.marked = 1;
    if (icon.state == kStateUnread)
        icon.state = kStateRead;
    // An icon in Search points into the file of the folder it came from, so its recordOffset is
    // valid in that file and not in one of Search.
    const QString stem =
        view.inSearchFolder() ? Folders_GetBoxNameById(*view.folders, icon.sourceFolderId) : view.currentStem();
    Emails_Load(shown, view.programFolder, view.user->accountFolder, stem, icon.recordOffset);
    // Only in memory: the icon carries the state, the record keeps the one it was stored with.
    if (shown.state == kStateUnread)
        shown.state = kStateRead;
    LayoutOptions layout;
    layout.dictionary = view.dictionary;
    // Someone else's words are not ours to correct.
    layout.checkSpelling = view.general && view.general->underlineSpelling && !shown.received;
    layout.programFolder = view.programFolder;
    if (view.inSearchFolder() && view.search) {
        layout.searchText = view.search->highlightText;
        layout.searchCaseInsensitive = view.search->highlightCaseInsensitive;
    }
    Email_LayoutText(shown, layout);
    view.hooks->emailShown(shown, view.inSearchFolder());
}

void Mailbox_ChangeFolder(MailboxView& view, int folderIndex) {
    if (folderIndex != view.folders->current) {
        IconUndo undo;
        undo.type = IconUndo::ChangeFolder;
        undo.folderIndex = view.folders->current;
        view.hooks->pushUndo(undo);
    }
    Mailbox_OpenFolder(view, folderIndex);
}

void Mailbox_OpenFolder(MailboxView& view, int folderIndex) {
    if (folderIndex < 0 || folderIndex >= view.folders->count())
        return;
    // Has to run while folders->current still names the old folder, since Mailbox_DismissIcon
    // moves messages out of the current one.
    Mailbox_FinishDismissals(view);
    Mailbox& current = *view.current;
    if (!view.inSearchFolder()) {
        // The email goes first: storing it marks its old icon deleted and adds a new one, which
        // the index saved next must hold.
        Mailbox_SaveCurrentEmail(view);
        Mailbox_SaveCurrentIndex(view);
    }
    // From here on currentStem() names the new folder, while current holds the old index until the
    // load below.
    view.folders->current = folderIndex;
    Mailbox_LoadIndex(current, view.programFolder, *view.user, view.currentStem());
    Mailbox_ForgetEarlierMarks(view);
    Mailbox_LoadShownEmail(view);
    Mailbox_ArrangeIcons(view.iconScroll, current, view.clientWidth, view.clientHeight, view.user->iconSortOrder,
                         view.user->newestOnRight);
    // Follows the arranging because it centres on the selected icon's x.
    Mailbox_ScrollToSelected(current, view.iconScroll, 0);
    if (current.count() == 0)
        current.selected = -1;
    else
        takePeoplesPictures(view, false);
    // Counted after the selected email was loaded, which may have turned its icon from unread to
    // read.
    Mailbox_UpdateFlags(current);
    repaintAll(view, 0);
}

void Mailbox_ForgetEarlierMarks(MailboxView& view) {
    if (!view.current || !view.user || view.inSearchFolder())
        return;
    const QString path = Emails_BoxPath(view.programFolder, view.user->accountFolder, view.currentStem());
    if (view.openedFolders.contains(path))
        return;
    // Noted before the checks below, so a folder without marks or a read-only one counts as opened
    // too, and marks the user sets later survive its next opening.
    view.openedFolders.insert(path);
    Mailbox& box = *view.current;
    if (box.readOnly || Mailbox_CountMarked(box) == 0)
        return;
    // The selected email stays marked: it is the one shown.
    for (std::size_t i = 0; i < box.icons.size(); ++i)
        box.icons[i].marked = int(i) == box.selected && box.icons[i].marked ? 1 : 0;
    // Marks 1, 1, 0, 1 with icon 1 selected have become 0, 1, 0, 0, so the count falls from 3 to
    // 1.
    box.markedCount = Mailbox_CountMarked(box);
}

void Mailbox_FinishDismissals(MailboxView& view) {
    Mailbox& current = *view.current;
    // Each pass searches again from the end, because a dismissal works on this same icon list.
    // With targets set on icons 2 and 5, icon 5 goes first, then icon 2.
    for (;;) {
        int flying = -1;
        for (int i = current.count() - 1; i >= 0 && flying < 0; --i) {
            const MailboxIcon& icon = current.icons[std::size_t(i)];
            // A deleted message goes nowhere, whatever a damaged index says.
            if (!icon.deleted && icon.dismissTarget != -1)
                flying = i;
        }
        if (flying < 0)
            return;
        // Copied out before the call, which may change the list the icon lies in.
        const std::int32_t target = current.icons[std::size_t(flying)].dismissTarget;
        Mailbox_DismissIcon(view, flying, Folders_GetBoxNameById(*view.folders, target));
        // The dismissal clears the target even when the move fails; this makes sure the loop ends.
        if (flying < current.count())
            current.icons[std::size_t(flying)].dismissTarget = -1;
    }
}

void Mailbox_ScrollToSelected(const Mailbox& mailbox, IconScroll* scroll, int mode) {
    if (!scroll || !scroll->enabled || !validIndex(mailbox, mailbox.selected))
        return;
    const std::int32_t x = mailbox.icons[std::size_t(mailbox.selected)].x;
    // Each loop runs until the icon is 42 inside its edge or IconScroll_ScrollBy returns false.
    // With pageEnd 500 and x 480, 458 is less than 480, so it scrolls until pageEnd is at least
    // 522.
    if (mode == 1) {
        while (scroll->pageEnd - 42 < x && IconScroll_ScrollBy(*scroll, IconScroll::kStep)) {
        }
        while (x < scroll->position + 42 && IconScroll_ScrollBy(*scroll, -IconScroll::kStep)) {
        }
    } else {
        // Puts x in the middle of the page: x 900 with a page of 600 asks for position 600.
        IconScroll_SetPosition(*scroll, x - scroll->page / 2);
    }
}

void Mailbox_RefreshSenderIcons(MailboxView& view) {
    // Flags are asked for here, so an icon whose person has left the address book loses that
    // picture; opening a folder passes false instead.
    takePeoplesPictures(view, true);
    view.hooks->repaint(kRepaintIconField, 3);
}

} // namespace lumora
