/*
 * Tests the account list: its file in old and current form, saves taken and written at different
 * times, folder names, address matching, the accounts menu and the switch from one account to
 * another. The fixture gives each test the program folder and the path of Accounts.dat, and boxes
 * shows which messages the code under test raised. File images come from a Python script rather
 * than from the code under test, so a mistake shared by load and save still shows. The switch runs
 * against a host that records its calls, which makes their order testable.
 */
#include "lumora/engine/Accounts.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/tests/BoxRecorder.h"

#include <QDir>

using namespace lumora;

namespace {

// Builds Accounts.dat images with Python's struct: version, count, main account, [download count],
// then per account name, folder, reserved, the number of addresses and the addresses.
const char* kAccountsPy = R"(
ENC = 'cp1252'
def t(s):
    b = s.encode(ENC)
    return struct.pack('<i', len(b)) + b + b'\0'
def accounts(version, main, downloads, items):
    out = struct.pack('<iii', version, len(items), main)
    if version != 1000:
        out += struct.pack('<i', downloads)
    for name, folder, reserved, addresses in items:
        out += t(name) + t(folder) + t(reserved) + struct.pack('<i', len(addresses))
        for a in addresses:
            out += t(a)
    return out
items = [('Home', 'Home', '', ['me@home.example']),
         ('Caf\u00e9 work', 'Caf work', '', ['a@work.example', 'B@Work.example']),
         ('Empty', 'Empty', 'r', [])]
)";

// Version 1000, version 2000, version 2000 with 4711 downloads, as an earlier run wrote them (Windows-1252);
// then the last two as written now (UTF-8).
QList<QByteArray> accountsImages() {
    // t() looks ENC up each time it runs, so setting it between the emits changes the encoding of
    // the same items. The é of the second account takes one byte in the first three images and two
    // in the last two, and the byte count before the text changes with it.
    return EngineStoreTest::pythonImages(QString::fromLatin1(kAccountsPy) + "emit(accounts(1000, 1, 0, items))\n"
                                                                            "emit(accounts(2000, 1, 0, items))\n"
                                                                            "emit(accounts(2000, 1, 4711, items))\n"
                                                                            "ENC = 'utf-8'\n"
                                                                            "emit(accounts(2000, 1, 0, items))\n"
                                                                            "emit(accounts(2000, 1, 4711, items))\n");
}

class AccountsTest : public EngineStoreTest {
protected:
    // Makes the folder but not Accounts.dat: one test needs the file to be missing, and another
    // puts a folder in its place.
    void SetUp() override {
        EngineStoreTest::SetUp();
        folder = programFolder();
        QDir().mkpath(accountsFolder(folder));
        path = accountsFolder(folder) + "/Accounts.dat";
    }
    QString folder, path;
};

// The other tests build their paths from folder, so its place is pinned here once.
TEST_F(AccountsTest, ProgramFolderIsUnderTheRoot) {
    EXPECT_EQ(folder, root() + "/lumora");
}

TEST_F(AccountsTest, OldAndCurrentVersionsReadAndWriteBackAsTheCurrentOne) {
    const QList<QByteArray> images = accountsImages();
    // Stops the test if the script gave fewer images, before the cases index into the list.
    ASSERT_EQ(images.size(), 5);
    struct Case {
        int image;
        int downloads;
        // Image 0 has no download count, so 0 is expected, and it is written back as image 3:
        // version 2000 in UTF-8. Image 2 keeps its 4711 and becomes image 4. Images 1 and 3 carry
        // the same version number but different encodings, so the version alone cannot tell the
        // loader how to read the texts.
        int writtenImage;
    } cases[] = {{0, 0, 3}, {1, 0, 3}, {2, 4711, 4}, {3, 0, 3}};
    for (const auto& c : cases) {
        writeBytes(path, images[c.image]);
        AccountList list;
        ASSERT_EQ(Accounts_Load(list, folder), 1) << c.image;
        // Has to stop the test on failure, since accounts 1 and 2 are read below.
        ASSERT_EQ(list.count(), 3) << c.image;
        EXPECT_EQ(list.mainAccount, 1);
        EXPECT_EQ(list.downloadCount, c.downloads);
        // The same name is expected from both encodings of the file.
        EXPECT_EQ(list.accounts[1].name, QString::fromUtf8("Caf\xC3\xA9 work"));
        EXPECT_EQ(list.accounts[1].folder, "Caf work");
        EXPECT_EQ(list.accounts[1].addresses, QStringList({"a@work.example", "B@Work.example"}));
        EXPECT_EQ(list.accounts[2].reserved, "r");
        EXPECT_TRUE(list.accounts[2].addresses.isEmpty());

        ASSERT_EQ(Accounts_Save(list, folder), 1);
        // Compared byte for byte, so the order of the fields, the text lengths and the zero bytes
        // are all checked.
        EXPECT_EQ(readFile(path), images[c.writtenImage]) << c.image;
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AccountsTest, MissingFileIsAnEmptyList) {
    AccountList list;
    // The list starts with an account so that the test shows the load emptying it, not just
    // leaving an empty list alone.
    Accounts_Add(list, "x", "x", "", {"x@y"});
    EXPECT_EQ(Accounts_Load(list, folder), 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.mainAccount, 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AccountsTest, FailedSaveShowsThePath) {
    // A folder of that name cannot be replaced by a file, which makes the save fail without
    // touching any access rights.
    QDir().mkpath(path); // a folder where the file should be
    AccountList list;
    EXPECT_EQ(Accounts_Save(list, folder), 0);
    EXPECT_TRUE(takeCouldntSaveBox(path));
}

// A list may be written later on another thread (the retrievals a receive counted): written after a list taken
// later, it leaves the later one on the disk, so that an account added meanwhile is never lost.
TEST_F(AccountsTest, AListTakenEarlierNeverReplacesALaterOneOnTheDisk) {
    AccountList list;
    Accounts_Add(list, "Main", "Main", "", {"me@example.org"});
    list.downloadCount = 7;
    // Holds the list as it is now, with one account. The save below then puts two accounts on the
    // disk before this one is written.
    const AccountsWrite earlier = Accounts_TakeSave(list, folder);
    Accounts_Add(list, "Work", "Work", "", {"me@example.com"});
    ASSERT_EQ(Accounts_Save(list, folder), 1);
    // Leaving out an outdated write counts as success; the load that follows shows that the file
    // still has both accounts.
    EXPECT_TRUE(Accounts_WriteSave(earlier)) << "a later list is on the disk: nothing is lost";
    AccountList read;
    ASSERT_EQ(Accounts_Load(read, folder), 1);
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.accounts[1].name, "Work");

    // Taken later, it is written.
    list.downloadCount = 9;
    // Taken after the last save, so this one must reach the disk; the count of 9 proves it, as the
    // file held 7 before.
    const AccountsWrite later = Accounts_TakeSave(list, folder);
    ASSERT_TRUE(Accounts_WriteSave(later));
    ASSERT_EQ(Accounts_Load(read, folder), 1);
    EXPECT_EQ(read.downloadCount, 9);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AccountsTest, FolderNames) {
    // Each case gives a name, whether a folder name can be made and that folder name. Parentheses
    // are dropped, while the apostrophe, hyphen and underscore stay, as do letters outside
    // Windows-1252. In the last case 254 letters and a two-byte é make 256 bytes, one too many, so
    // the whole é goes and 254 bytes are left.
    struct Case {
        QString name;
        bool ok;
        QString folder;
    } cases[] = {
        {"Joe's Mail-box_2 (home)", true, "Joe's Mail-box_2 home"},
        {"*?/", false, ""},
        {" * ", false, ""}, // never only blanks
        {QString::fromUtf8("Ren\xC3\xA9"), true, QString::fromUtf8("Ren\xC3\xA9")},
        {QString::fromUtf8("\xC3\x9A\xC4\x8D"
                           "et Ji\xC5\x99\xC3\xAD Nov\xC3\xA1k"),
         true,
         QString::fromUtf8("\xC3\x9A\xC4\x8D"
                           "et Ji\xC5\x99\xC3\xAD Nov\xC3\xA1k")},
        {QString::fromUtf8("\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E"), true,
         QString::fromUtf8("\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E")},
        {QString::fromUtf8("\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89"), true,
         QString::fromUtf8("\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89")},
        // A folder name is one file name: at most 255 bytes, cut on whole characters.
        {QString(300, 'a') + "b", true, QString(255, 'a')},
        {QString(254, 'a') + QString::fromUtf8("\xC3\xA9"), true, QString(254, 'a')},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that a refused name is seen to clear the result rather than leave
        // the old text in it.
        QString out = "stale";
        EXPECT_EQ(Accounts_MakeFolderName(c.name, out), c.ok) << c.name.toStdString();
        EXPECT_EQ(out, c.folder);
    }
    AccountList list;
    Accounts_Add(list, "Work", "Work", "", {"w@x"});
    // Folder and account names are both looked up without regard to case.
    EXPECT_TRUE(Accounts_FolderExists(list, "WORK"));
    EXPECT_FALSE(Accounts_FolderExists(list, "Home"));
    EXPECT_TRUE(Accounts_NameExists(list, "work"));
    EXPECT_FALSE(Accounts_NameExists(list, "Home"));

    // A name that leaves no folder name gets one that neither an account nor a leftover folder has.
    Accounts_Add(list, "*", "Account 1", "", {"a@x"});
    // "Account 1" is taken by an account in the list and "Account 2" only by a folder on the disk,
    // so the next free number is 3.
    ASSERT_TRUE(QDir().mkpath(folder + "/Accounts/Account 2"));
    EXPECT_EQ(Accounts_NewFolderName(list, folder), "Account 3");

    // The longest folder name is a file name the system takes, and the user settings' field holds it whole.
    QString longest;
    // The character takes 3 bytes in UTF-8, so 100 of them make 300 and 85 make exactly 255: the
    // limit is reached without cutting a character.
    ASSERT_TRUE(Accounts_MakeFolderName(QString::fromUtf8("\xE5\xB1\xB1").repeated(100), longest));
    EXPECT_EQ(longest.toUtf8().size(), 255);
    UserSettings settings;
    UserSettings_SetDefaults(settings, longest);
    // Saves under the long name as a real folder and reads it back, so both the file system and
    // the settings field are tried at full length.
    ASSERT_EQ(UserSettings_Save(settings, folder, longest), 1);
    UserSettings read;
    ASSERT_EQ(UserSettings_Load(read, folder, longest), 1);
    EXPECT_EQ(read.accountFolder, longest);
}

TEST_F(AccountsTest, AddressedToComparesWithoutCase) {
    AccountList list;
    Accounts_Add(list, "A", "A", "", {"me@example.org", "alias@example.org"});
    // One matching recipient is enough, wherever it stands in the list.
    EXPECT_TRUE(Accounts_IsAddressedTo(list, 0, {"x@y", "ALIAS@Example.org"}));
    // The account's address is only the beginning of this one: whole addresses are compared.
    EXPECT_FALSE(Accounts_IsAddressedTo(list, 0, {"me@example.org.uk"}));
    // The list has a single account, so index 1 is out of range and gives false.
    EXPECT_FALSE(Accounts_IsAddressedTo(list, 1, {"me@example.org"}));
}

TEST_F(AccountsTest, RemovingKeepsTheActiveAccount) {
    AccountList list;
    for (const char* n : {"A", "B", "C"})
        Accounts_Add(list, n, n, "", {});
    // C is active at index 2. Removing A moves it down to 1, and current has to follow, or it
    // would point past the end of the list.
    list.current = 2;
    Accounts_Remove(list, 0);
    EXPECT_EQ(list.current, 1);
    EXPECT_EQ(list.accounts[list.current].name, "C");
    const QList<MenuItem> menu = Accounts_BuildMenu(list);
    // The check mark must follow the moved account as well.
    EXPECT_TRUE(menu[kFirstAccountItem + 1].checked);
    EXPECT_FALSE(menu[kFirstAccountItem].checked);
}

TEST_F(AccountsTest, SubmenuShowsShortcutsOnlyForSeveralAccounts) {
    AccountList list;
    Accounts_Add(list, "Home", "Home", "", {});
    QList<MenuItem> menu = Accounts_BuildMenu(list);
    // Two commands, a separator and one account. The size is checked first because the lines below
    // index into the menu.
    ASSERT_EQ(menu.size(), 4);
    EXPECT_EQ(menu[0].text, "&Manage servers...\tCtrl+E");
    EXPECT_EQ(menu[0].command, 32817);
    EXPECT_EQ(menu[1].text, "&Manage accounts...\tCtrl+O");
    EXPECT_EQ(menu[1].command, 32809);
    EXPECT_TRUE(menu[2].separator);
    EXPECT_EQ(menu[3].text, "Home");
    // An account's command is 9600 plus its index, so the second one below gets 9601.
    EXPECT_EQ(menu[3].command, 9600);
    EXPECT_TRUE(menu[3].checked);

    Accounts_Add(list, "Work", "Work", "", {});
    // Built again, because the second account also changes the first one's text: with two accounts
    // both show a shortcut.
    menu = Accounts_BuildMenu(list);
    EXPECT_EQ(menu[3].text, "Home\tCtrl+1");
    EXPECT_EQ(menu[4].text, "Work\tCtrl+2");
    EXPECT_EQ(menu[4].command, 9601);
    EXPECT_FALSE(menu[4].checked);
}

TEST_F(AccountsTest, ServerPairUseReadsEachAccountsSettings) {
    AccountList list;
    Accounts_Add(list, "A", "A", "", {});
    Accounts_Add(list, "B", "B", "", {});
    UserSettings s;
    // Only B is given settings, so the pair is found only if the search goes beyond the first
    // account.
    UserSettings_SetDefaults(s, "B");
    s.serverPairId = 7;
    ASSERT_EQ(UserSettings_Save(s, folder, "B"), 1);
    EXPECT_TRUE(Accounts_IsServerPairUsed(list, 7, folder));
    // A "no" needs the settings of both accounts to be read, A's included.
    EXPECT_FALSE(Accounts_IsServerPairUsed(list, 3, folder));
    // Account A had no settings: reading them created them.
    EXPECT_TRUE(QFile::exists(accountFolderPath(folder, "A") + "/UserSettings.dat"));
}

// Records what the switch asks of the rest of the program, in order.
class RecordingHost : public AccountSwitchHost {
public:
    // The tests set these two to choose the host's answers. The methods that return them record
    // nothing, so calls lists only what the switch does, not what it asks.
    bool idle = true;
    bool unread = false;
    QStringList calls;
    bool smtpIdle() override { return idle; }
    void setWaitCursor(bool wait) override { calls << (wait ? "wait" : "arrow"); }
    void setMenuItemChecked(int position, bool checked) override {
        calls << QString("%1 %2").arg(checked ? "check" : "uncheck").arg(position);
    }
    void saveStore(AccountStore store, const QString& folder) override {
        // Stores are recorded by their enum value, so the expected lists depend on the order of
        // AccountStore.
        calls << QString("save %1 %2").arg(int(store)).arg(folder);
    }
    void loadStore(AccountStore store, const QString& folder) override {
        calls << QString("load %1 %2").arg(int(store)).arg(folder);
    }
    void openInFolder() override { calls << "open In"; }
    bool openMailboxHasUnreadOrDrafts() override { return unread; }
    void setWindowIcon(int resource) override { calls << QString("icon %1").arg(resource); }
    void setTrayIcon(bool u) override { calls << QString("tray %1").arg(u); }
    void setCaption(const QString& caption) override { calls << caption; }
    void redraw() override { calls << "redraw"; }
};

TEST_F(AccountsTest, SwitchSavesTheOldStoresAndLoadsTheNewOnesInOrder) {
    AccountList list;
    Accounts_Add(list, "Home", "Home", "", {});
    // Name and folder differ on purpose: the stores must be loaded from "WorkFolder" while the
    // caption shows "Work".
    Accounts_Add(list, "Work", "WorkFolder", "", {});
    UserSettings work;
    UserSettings_SetDefaults(work, "WorkFolder");
    work.fullName = "Joe";
    ASSERT_EQ(UserSettings_Save(work, folder, "WorkFolder"), 1);
    UserSettings current;
    UserSettings_Load(current, folder, "Home");
    GeneralSettings general;
    general.minimizeToTray = 1;

    RecordingHost host;
    host.unread = true;
    ASSERT_TRUE(Accounts_Switch(list, 1, current, general, folder, host));
    EXPECT_EQ(list.current, 1);
    // Shows that the caller's settings were replaced by those of the new account.
    EXPECT_EQ(current.ownerId, work.ownerId);
    // Menu positions 3 and 4 are the two accounts, behind two commands and a separator. The old
    // account's stores are all saved before any of the new one's are loaded, and the folders come
    // in before In is opened. Stores 3 and 4 are saved but not loaded, store 6 is loaded but not
    // saved.
    const QStringList expected = {
        "wait",
        "uncheck 3",
        "save 0 Home", // folders
        "save 1 Home", // groups
        "save 2 Home", // address book
        "save 3 Home", // email being edited
        "save 4 Home", // current folder's index
        "save 5 Home", // user dictionary
        "check 4",
        "load 5 WorkFolder",
        "load 0 WorkFolder",
        "open In",
        "load 1 WorkFolder",
        "load 2 WorkFolder",
        "load 6 WorkFolder", // standard replies
        "icon 107",
        "tray 1",
        "Lumora Email - Work",
        "arrow",
        "redraw",
    };
    EXPECT_EQ(host.calls, expected);

    // Back to the same account, which has no full name: everything is saved and loaded again.
    host.calls.clear();
    // This run changes the unread state, the tray setting and the account together, and expects
    // icon 108, no tray call and the plain caption.
    host.unread = false;
    general.minimizeToTray = 0;
    // Puts list and settings back to Home by hand, so that the switch starts from the account it
    // goes to.
    list.current = 0;
    current = UserSettings{};
    UserSettings_Load(current, folder, "Home");
    ASSERT_TRUE(Accounts_Switch(list, 0, current, general, folder, host));
    EXPECT_EQ(list.current, 0);
    // Choosing the active account is no shortcut: just the tray call is missing from the full
    // sequence.
    EXPECT_EQ(host.calls.count(), expected.count() - 1); // no tray message
    EXPECT_TRUE(host.calls.contains("icon 108"));
    EXPECT_TRUE(host.calls.contains("Lumora Email"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AccountsTest, SwitchWhileSendingIsRefused) {
    AccountList list;
    Accounts_Add(list, "Home", "Home", "", {});
    Accounts_Add(list, "Work", "Work", "", {});
    UserSettings current;
    UserSettings_SetDefaults(current, "Home");
    RecordingHost host;
    host.idle = false;
    EXPECT_FALSE(Accounts_Switch(list, 1, current, GeneralSettings{}, folder, host));
    EXPECT_EQ(list.current, 0);
    // Refused before anything is done: not even the wait cursor is set, and no store is saved.
    EXPECT_TRUE(host.calls.isEmpty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Lumora Email");
    EXPECT_EQ(boxes[0].text,
              "Please wait for all the emails to be sent from this account\nbefore switching to a new account");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
    // Reading an account's missing settings creates the file, so its absence shows that the new
    // account was not read at all.
    EXPECT_FALSE(QFile::exists(accountFolderPath(folder, "Work") + "/UserSettings.dat"));
}

} // namespace
