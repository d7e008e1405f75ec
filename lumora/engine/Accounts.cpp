/*
 * Keeps the list of mail accounts in memory and in Accounts.dat, and switches the program from one
 * account to another. Loading parses into a separate list and hands it over only when all of it
 * was good. Saving has two steps: a list is first turned into numbered bytes, then written under a
 * process-wide lock that uses the numbers to keep an older list from replacing a newer one. Add
 * and Remove change only memory, so the caller must save afterwards. Switching drives the windows
 * and stores through the host in a fixed order.
 */
#include "lumora/engine/Accounts.h"

#include "lumora/engine/Folders.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Text.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <map>
#include <mutex>

namespace lumora {

namespace {

const QString kAccountsFile = QStringLiteral("Accounts.dat");
constexpr std::int32_t kOldVersion = 1000;
// The smallest text: its length and its zero byte.
constexpr qsizetype kMinText = 5;
// The smallest account: three texts and the number of addresses.
constexpr qsizetype kMinAccount = 3 * kMinText + 4;

// An account's folder is one file name: at most 255 bytes in UTF-8 (which the user settings' field of 260
// bytes also holds whole).
constexpr qsizetype kMaxFolderBytes = 255;

} // namespace

void Accounts_Clear(AccountList& list) {
    list = AccountList{};
}

int Accounts_Load(AccountList& list, const QString& programFolder) {
    Accounts_Clear(list);
    QByteArray bytes;
    const StoreLoad result = loadStoreBounded(accountsFolder(programFolder) + u'/' + kAccountsFile, bytes);
    if (result == StoreLoad::Missing)
        return 0;
    StoreReader in(bytes);
    // Filled in place of the caller's list, which stays empty if a later field turns out damaged.
    AccountList read;
    const std::int32_t version = in.int32();
    if (version != AccountList::kVersion && version != kOldVersion)
        in.fail();
    const std::int32_t count = in.int32();
    read.mainAccount = in.int32();
    // Version 1000 has no such field; reading one there would shift everything after it by four
    // bytes.
    read.downloadCount = version == kOldVersion ? 0 : in.int32();
    // Bounds the count by what the remaining bytes could hold, at 3 * 5 + 4 = 19 bytes for the
    // smallest account. With 100 bytes left, 100 / 19 gives 5, so a count of 6 is refused before
    // the loop starts.
    if (count < 0 || qsizetype(count) > in.remaining() / kMinAccount)
        in.fail();
    for (std::int32_t i = 0; i < count && in.ok(); ++i) {
        Account a;
        a.name = in.text();
        a.folder = in.text();
        a.reserved = in.text();
        const std::int32_t addresses = in.count(kMinText);
        for (std::int32_t j = 0; j < addresses && in.ok(); ++j)
            a.addresses.append(in.text());
        read.accounts.append(a);
    }
    if (result != StoreLoad::Read || !in.ok()) {
        showOutOfDateOrCorrupt(kAccountsFile);
        return -1;
    }
    list = read;
    return 1;
}

namespace {

// Every write of Accounts.dat, whatever thread makes it: one at a time, and none of a list older than the one
// last written.
struct AccountsWrites {
    // Guards both members below, and is held during the file write itself.
    std::mutex mutex;
    std::uint64_t taken = 0;                  // lists taken so far
    std::map<QString, std::uint64_t> written; // by file: the order of the list on the disk
};

AccountsWrites& accountsWrites() {
    static AccountsWrites writes;
    return writes;
}

} // namespace

int Accounts_Save(const AccountList& list, const QString& programFolder) {
    const AccountsWrite write = Accounts_TakeSave(list, programFolder);
    int error = 0;
    if (Accounts_WriteSave(write, &error))
        return 1;
    showCouldntSave(write.path, error);
    return 0;
}

// Copies the list into bytes at once, so the caller may change the list while the write is still
// waiting. The lock is needed only for handing out the number.
AccountsWrite Accounts_TakeSave(const AccountList& list, const QString& programFolder) {
    StoreWriter out;
    out.int32(AccountList::kVersion);
    out.int32(list.count());
    out.int32(list.mainAccount);
    out.int32(list.downloadCount);
    for (const Account& a : list.accounts) {
        out.text(a.name);
        out.text(a.folder);
        out.text(a.reserved);
        out.int32(std::int32_t(a.addresses.size()));
        for (const QString& address : a.addresses)
            out.text(address);
    }
    AccountsWrite write{accountsFolder(programFolder) + u'/' + kAccountsFile, out.data(), 0};
    AccountsWrites& writes = accountsWrites();
    const std::lock_guard lock(writes.mutex);
    write.order = ++writes.taken;
    return write;
}

bool Accounts_WriteSave(const AccountsWrite& write, int* error) {
    AccountsWrites& writes = accountsWrites();
    const std::lock_guard lock(writes.mutex);
    // A path not seen before starts at 0 while taken numbers start at 1, so the first write to a
    // file goes through.
    std::uint64_t& written = writes.written[write.path];
    // If lists 1 and 2 are taken and 2 is written first, 1 < 2 makes the late write of 1 a success
    // without touching the file. An equal number passes, so the same write can be repeated.
    if (write.order < written)
        return true; // a later list is there already
    QDir().mkpath(QFileInfo(write.path).absolutePath());
    // Set after mkpath, so that an error number it leaves behind is not reported as the save's.
    errno = 0;
    if (!saveStore(write.path, write.bytes)) {
        if (error)
            *error = errno;
        return false;
    }
    // Recorded only on success; after a failure an earlier list still waiting may be written.
    written = write.order;
    return true;
}

void Accounts_Add(AccountList& list, const QString& name, const QString& folder, const QString& reserved,
                  const QStringList& addresses) {
    list.accounts.append(Account{name, folder, reserved, addresses});
}

void Accounts_Remove(AccountList& list, int index) {
    if (index < 0 || index >= list.count())
        return;
    list.accounts.removeAt(index);
    // Accounts behind the removed one move down by one: with current 3, removing index 1 makes it
    // 2, which is the same account.
    if (index < list.current)
        --list.current;
}

bool Accounts_MakeFolderName(const QString& accountName, QString& folder) {
    // The byte cut comes last because a character can take several bytes in UTF-8: 200 letters of
    // two bytes each pass the character limit but make 400 bytes.
    folder = platform::text::cutToBytes(
        keepNameCharacters(platform::text::leftChars(accountName, 259), QStringLiteral(" '-_")), kMaxFolderBytes);
    if (folder.trimmed().isEmpty())
        folder.clear();
    return !folder.isEmpty();
}

QString Accounts_NewFolderName(const AccountList& list, const QString& programFolder) {
    for (int n = 1; n <= 100000; ++n) {
        const QString folder = QStringLiteral("Account %1").arg(n);
        const QFileInfo onDisk(accountsFolder(programFolder) + u'/' + folder);
        // exists() follows links and is false for a link whose target is gone, so links are asked
        // about separately. The name is only chosen here, neither created on disk nor added to the
        // list.
        if (!Accounts_FolderExists(list, folder) && !onDisk.exists() && !onDisk.isSymLink())
            return folder;
    }
    return {};
}

bool Accounts_NameExists(const AccountList& list, const QString& name) {
    for (const Account& a : list.accounts) {
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool Accounts_FolderExists(const AccountList& list, const QString& folder) {
    for (const Account& a : list.accounts) {
        if (a.folder.compare(folder, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool Accounts_IsAddressedTo(const AccountList& list, int index, const QStringList& recipientAddresses) {
    if (index < 0 || index >= list.count())
        return false;
    for (const QString& own : list.accounts[index].addresses) {
        if (recipientAddresses.contains(own, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool Accounts_IsServerPairUsed(const AccountList& list, std::int32_t serverPairId, const QString& programFolder) {
    for (const Account& a : list.accounts) {
        UserSettings settings;
        // Settings are read from disk account by account, stopping at the first match.
        UserSettings_Load(settings, programFolder, a.folder);
        if (settings.serverPairId == serverPairId)
            return true;
    }
    return false;
}

void Accounts_ConvertConnectionSettings(AccountList& list, std::int32_t downloadCount, const QString& programFolder) {
    list.downloadCount = downloadCount;
    Accounts_Save(list, programFolder);
}

QList<MenuItem> Accounts_BuildMenu(const AccountList& list) {
    QList<MenuItem> items;
    items.append({QStringLiteral("&Manage servers...\tCtrl+E"), kManageServersCommand, false, false});
    items.append({QStringLiteral("&Manage accounts...\tCtrl+O"), kManageAccountsCommand, false, false});
    // The two commands and this separator fill positions 0 to 2, which puts account i at i +
    // kFirstAccountItem. Accounts_Switch sets its check marks by that sum, so another fixed item
    // here means changing the constant too.
    items.append({QString(), 0, false, true});
    for (int i = 0; i < list.count(); ++i) {
        QString text = list.accounts[i].name;
        if (list.count() > 1)
            text += QStringLiteral("\tCtrl+") + QString::number(i + 1);
        // The command number carries the index: the account at index 2 gets 9600 + 2 = 9602.
        items.append({text, kAccountCommandBase + i, i == list.current, false});
    }
    return items;
}

bool Accounts_Switch(AccountList& list, int index, UserSettings& userSettings, const GeneralSettings& general,
                     const QString& programFolder, AccountSwitchHost& host) {
    if (index < 0 || index >= list.count())
        return false;
    // Asked before anything is changed, so a refusal leaves the old account fully active.
    if (!host.smtpIdle()) {
        showMessage(QStringLiteral("Lumora Email"), QString::fromLatin1(kSwitchWhileSendingText),
                    MessageIcon::Information);
        return false;
    }
    host.setWaitCursor(true);
    // Has to come before list.current changes, as it finds the old account's item through it.
    host.setMenuItemChecked(list.current + kFirstAccountItem, false);

    // A copy, because the saves must go to the old account's folder and UserSettings_Load refills
    // userSettings further down. Standard replies are loaded below but not saved here.
    const QString oldFolder = userSettings.accountFolder;
    for (AccountStore store : {AccountStore::Folders, AccountStore::Groups, AccountStore::AddressBook,
                               AccountStore::CurrentEmail, AccountStore::CurrentIndex, AccountStore::UserDictionary})
        host.saveStore(store, oldFolder);

    list.current = index;
    host.setMenuItemChecked(index + kFirstAccountItem, true);

    UserSettings_Load(userSettings, programFolder, list.accounts[index].folder);
    // From here on every store lies in the folder the user settings name.
    const QString folder = userSettings.accountFolder;
    host.loadStore(AccountStore::UserDictionary, folder);
    host.loadStore(AccountStore::Folders, folder);
    host.openInFolder();
    for (AccountStore store : {AccountStore::Groups, AccountStore::AddressBook, AccountStore::StandardReplies})
        host.loadStore(store, folder);

    // Asked after openInFolder, so that the answer is about the new account's mailbox and not the
    // old one's.
    const bool unread = host.openMailboxHasUnreadOrDrafts();
    host.setWindowIcon(unread ? 107 : 108);
    if (general.minimizeToTray)
        host.setTrayIcon(unread);

    // The full name only decides whether the caption is extended; the text added is the account's
    // name.
    host.setCaption(userSettings.fullName.isEmpty() ? QStringLiteral("Lumora Email")
                                                    : QStringLiteral("Lumora Email - ") + list.accounts[index].name);
    host.setWaitCursor(false);
    host.redraw();
    return true;
}

} // namespace lumora
