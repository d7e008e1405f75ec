#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

// The shown folder and the shown email: selecting an icon, showing its message, switching folders. These
// work on the main window's state, which the window hands over as a MailboxView; what only the window
// (or the junk predictor) can do is asked of its MailboxHooks.
namespace lumora {

struct AddressBook;
struct Email;
class EmailIds;
struct FolderList;
struct GeneralSettings;
struct IconScroll;
struct Mailbox;
struct SearchMemory;
class SpellingLookup;
struct UserSettings;

// An icon change that Edit > Undo can take back.
struct IconUndo {
    enum Type : std::int32_t { ChangeFolder = 40, SelectIcon = 50, MoveIcons = 51, DeleteIcons = 52 };
    std::int32_t type = SelectIcon;
    std::int32_t emailId = -1;     // select icon: the id to select again
    std::int32_t folderIndex = -1; // change folder: the folder to show again
    QList<std::int32_t> ids;       // move and delete icons
    QString sourceStem;            // move icons
    QString targetStem;
};

// The repaint requests of the three panes.
inline constexpr int kRepaintIconField = 33772;
inline constexpr int kRepaintTextPane = 33773;
inline constexpr int kRepaintEmailPane = 33774;

class MailboxHooks {
public:
    virtual ~MailboxHooks() = default;
    virtual void repaint(int pane, int kind) = 0;
    virtual void pushUndo(const IconUndo& record) = 0;
    // A message moved into (true) or out of (false) the Junk folder: the junk predictor learns its
    // suspicions and the words of its subject and body on the junk side (good side on false), and
    // unlearns them on the other.
    virtual void learnJunk(const Email& email, bool junk) = 0;
    // A new message is shown, its marks already laid out: reset the caret and the text scroll bar and let
    // the editor lay the text out anew.
    virtual void emailShown(Email& email, bool inSearchFolder) = 0;
    // The last unread message or draft of the In folder was seen: the window drops its new-mail icon.
    virtual void newMailSeen() = 0;
};

// The main window's state that the operations below work on. None of it is owned.
struct MailboxView {
    QString programFolder;
    UserSettings* user = nullptr;
    GeneralSettings* general = nullptr;
    FolderList* folders = nullptr;
    const AddressBook* addressBook = nullptr;
    const SpellingLookup* dictionary = nullptr; // nullptr: no spelling marks
    const SearchMemory* search = nullptr;       // its highlight search marks hits in the Search folder
    Mailbox* current = nullptr;
    Email* shown = nullptr;
    IconScroll* iconScroll = nullptr;
    int clientWidth = 0;
    int clientHeight = 0;
    MailboxHooks* hooks = nullptr;
    // The program's allocator of email ids, shared with the filing; nullptr: ids from the settings file alone.
    EmailIds* ids = nullptr;
    // The folders opened since the program started: marks found in a folder opened the first time were left by
    // an earlier run (one killed in the middle of a move), which the user did not pick now.
    QSet<QString> openedFolders; // their ".box" files

    QString currentStem() const;
    bool inSearchFolder() const;
};

// The user selects an icon: an undo record of the former selection, then the icon's message is shown.
void Mailbox_SelectIcon(MailboxView& view, int index);
// Makes an icon the selected one and shows its message (-1: none).
void Mailbox_ShowSelectedEmail(MailboxView& view, int index);
// Loads the selected icon's message into the shown Email (from its source folder in Search).
void Mailbox_LoadShownEmail(MailboxView& view);
// Shows another folder, with an undo record when it differs from the current one.
void Mailbox_ChangeFolder(MailboxView& view, int folderIndex);
void Mailbox_OpenFolder(MailboxView& view, int folderIndex);
// The current folder was just read: the first time since the start, the marks it holds are cleared but the
// selected email's.
void Mailbox_ForgetEarlierMarks(MailboxView& view);
// Stores every icon still on its way to another folder there, the last first.
void Mailbox_FinishDismissals(MailboxView& view);
// Mode 1 scrolls step by step until the selected icon is in view; any other mode centres it.
void Mailbox_ScrollToSelected(const Mailbox& mailbox, IconScroll* scroll, int mode);
// Every icon whose address is in the address book takes that person's picture and name; the others the
// flag of their address (when the general setting asks for flags) or the plain picture.
void Mailbox_RefreshSenderIcons(MailboxView& view);
// hasUnreadOrDrafts, sending and hasPendingDismissals anew.
void Mailbox_UpdateFlags(Mailbox& mailbox);

} // namespace lumora
