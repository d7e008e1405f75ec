#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The accounts list ("Accounts/Accounts.dat"), the lookups over it, the Accounts submenu as data and the
// switch from one active account to another.
namespace lumora {

struct GeneralSettings;
struct UserSettings;

struct Account {
    QString name;
    QString folder; // under <program folder>/Accounts
    QString reserved;
    QStringList addresses; // the user's own addresses for this account
};

struct AccountList {
    static constexpr std::int32_t kVersion = 2000;

    std::int32_t current = 0; // not stored
    std::int32_t mainAccount = 0;
    std::int32_t downloadCount = 0;
    QList<Account> accounts;
    int count() const { return int(accounts.size()); }
};

inline constexpr int kAccountCommandBase = 9600;
inline constexpr int kAccountCommandLast = 9855;
inline constexpr int kManageServersCommand = 32817;
inline constexpr int kManageAccountsCommand = 32809;

// Empties the list: no accounts, every counter 0.
void Accounts_Clear(AccountList& list);

// Reads Accounts.dat (version 1000 without the download counter, or 2000): 1. A missing file gives an
// empty list and 0. A damaged file (another version, counts or texts past its end, larger than a store
// may be) shows the out-of-date box and gives an empty list and -1; the file stays as it was.
int Accounts_Load(AccountList& list, const QString& programFolder);

// Writes Accounts.dat anew as version 2000 (the Accounts folder is created when missing). On failure the
// "Couldn't save" box, 0.
int Accounts_Save(const AccountList& list, const QString& programFolder);

// Accounts.dat's bytes for a list, in the order the lists were taken: it may be written later, on another thread,
// and a list taken earlier never replaces one taken later that is already on the disk.
struct AccountsWrite {
    QString path;
    QByteArray bytes;
    std::uint64_t order = 0;
};
AccountsWrite Accounts_TakeSave(const AccountList& list, const QString& programFolder);
// Writes what Accounts_TakeSave took (from any thread; writes of Accounts.dat go one at a time). True when it,
// or a list taken later, is on the disk; on failure false with `error` the write's errno. No box.
bool Accounts_WriteSave(const AccountsWrite& write, int* error = nullptr);

// Appends an account with copies of the texts. Does not write the file.
void Accounts_Add(AccountList& list, const QString& name, const QString& folder, const QString& reserved,
                  const QStringList& addresses);

// Removes an account, keeping `current` on the active account. Does not write the file and leaves the
// account's folder on disk alone.
void Accounts_Remove(AccountList& list, int index);

// The folder name for an account name: of its first 259 characters (a surrogate pair is one) the letters and
// digits of any script with their marks, blank, "'", "-" and "_", at most 255 bytes in UTF-8. False (and "")
// when that leaves nothing but blanks.
bool Accounts_MakeFolderName(const QString& accountName, QString& folder);

// A folder name of its own for an account whose name leaves none: "Account 1", "Account 2", ..., the first
// that no account has and that names nothing in the Accounts folder (never another account's leftovers). ""
// when none is free.
QString Accounts_NewFolderName(const AccountList& list, const QString& programFolder);

// True when an account has this name, compared without case.
bool Accounts_NameExists(const AccountList& list, const QString& name);

// True when an account has this folder name, compared without case.
bool Accounts_FolderExists(const AccountList& list, const QString& folder);

// True when one of the account's own addresses equals (without case) one of the recipients' addresses.
bool Accounts_IsAddressedTo(const AccountList& list, int index, const QStringList& recipientAddresses);

// True when some account's user settings name this server pair (reads each account's settings, which
// creates the missing ones).
bool Accounts_IsServerPairUsed(const AccountList& list, std::int32_t serverPairId, const QString& programFolder);

// The conversion of the old single-connection settings carries the download count over.
void Accounts_ConvertConnectionSettings(AccountList& list, std::int32_t downloadCount, const QString& programFolder);

// One item of the Accounts submenu; the windows layer turns the list into a menu.
struct MenuItem {
    QString text;
    int command = 0;
    bool checked = false;
    bool separator = false;
};

// The submenu's title, and where it stands: position 3 of the Options menu (the menu bar's fourth).
inline constexpr char kAccountsMenuText[] = "Accounts";
inline constexpr int kOptionsMenuPosition = 3;
inline constexpr int kAccountsSubmenuPosition = 3;
// Account i's item is at position i + kFirstAccountItem of the submenu.
inline constexpr int kFirstAccountItem = 3;

QList<MenuItem> Accounts_BuildMenu(const AccountList& list);

// The per-account stores that an account switch saves and loads, in the order the switch uses them.
enum class AccountStore { Folders, Groups, AddressBook, CurrentEmail, CurrentIndex, UserDictionary, StandardReplies };

// What the switch needs of the windows: the cursor, the menu, the open folder, the icons and the caption.
class AccountSwitchWindow {
public:
    virtual ~AccountSwitchWindow() = default;
    virtual void setWaitCursor(bool wait) = 0;
    virtual void setMenuItemChecked(int submenuPosition, bool checked) = 0;
    // Makes In the open folder and shows it: reads its index, its flags, its selected icon and email,
    // arranges the icons with the account's sort order and scrolls to the selection.
    virtual void openInFolder() = 0;
    // Resource 107 (unread mail or drafts in In) or 108.
    virtual void setWindowIcon(int resource) = 0;
    // Told only while the program minimises to a tray icon.
    virtual void setTrayIcon(bool unread) = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Redraws the folder tabs, the icon field and the email pane.
    virtual void redraw() = 0;
};

// What the switch needs of the rest of the program: the windows and the stores that later parts keep.
class AccountSwitchHost : public AccountSwitchWindow {
public:
    virtual bool smtpIdle() = 0;
    virtual void saveStore(AccountStore store, const QString& accountFolder) = 0;
    virtual void loadStore(AccountStore store, const QString& accountFolder) = 0;
    virtual bool openMailboxHasUnreadOrDrafts() = 0;
};

inline constexpr char kSwitchWhileSendingText[] =
    "Please wait for all the emails to be sent from this account\nbefore switching to a new account";

// Makes the account at `index` the active one: saves the old account's stores, loads the new account's
// user settings and stores, and updates the icon, caption and menu. Refused with a box while mail is
// being sent (false; nothing changes).
bool Accounts_Switch(AccountList& list, int index, UserSettings& userSettings, const GeneralSettings& general,
                     const QString& programFolder, AccountSwitchHost& host);

} // namespace lumora
