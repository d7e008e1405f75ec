/*
 * Exercises an address book through its whole life: loading old and damaged files, editing,
 * looking people up, ordering the list, saving, and counting emails per person. The file tests put
 * bytes where the account Main keeps its book, load them into a fresh object, then compare both
 * the fields and the bytes written back. A load reports the version it found or kStoreRefused, a
 * save reports 1 or 0, and messages shown to the user gather in `boxes`. People are addressed by
 * their index in `people`, which drifts apart from their id once somebody is deleted.
 */
#include "EngineTest.h"

#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Folders.h"

#include <QFile>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <random>

using namespace lumora;

namespace {

// The address book files of the three versions and what must be written back from each, made by
// Python's struct from the layout, into the folder `folder`.
void makeOldBooks(const QString& folder) {
    // The system's interpreter starts in a fraction of the time a version manager's shim takes.
    const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The folder has to exist before the script is started with it as its argument.
    // QProcess::execute waits for the script to end, so the files are complete on return.
    // ASSERT_EQ compiles only in a function returning void, and a failure leaves this helper, not
    // the test that called it.
    QDir().mkpath(folder);
    ASSERT_EQ(QProcess::execute(python, {ORVEL_TEST_DATA_DIR "/address_book.py", folder}), 0);
}

// Fills only the two fields the lookups compare; the other texts keep their defaults.
PersonTexts texts(const QString& name, const QString& address) {
    PersonTexts t;
    t.name = name;
    t.emailAddress = address;
    return t;
}

// Reduces a sorted list to the book indices it refers to, so an expected order can be written as
// plain numbers, for example 1, 3, 2, 0.
std::vector<int> personOrder(const std::vector<PersonListEntry>& entries) {
    std::vector<int> order;
    for (const auto& e : entries)
        order.push_back(e.person);
    return order;
}

} // namespace

class AddressBookTest : public AccountStoreTest {};

// Runs one round per file version, checking first what is read into memory and then what a save
// makes of it.
TEST_F(AddressBookTest, OlderVersionsAreReadAndWrittenBackAsTheCurrentOne) {
    makeOldBooks(tempPath("books"));
    for (int version : {1000, 2000, 3000}) {
        SCOPED_TRACE(version);
        const QString expectedPath = tempPath("books/%1.expected").arg(version);
        const QByteArray old = readFile(tempPath("books/%1.dat").arg(version));
        // Replaces what the previous round saved, so each round starts from the old bytes of its
        // own version.
        writeFile("root/lumora/Accounts/Main/AddressBook.dat", old);

        std::unique_ptr<AddressBook> book;
        EXPECT_EQ(AddressBook_Load(book, program, "Main"), version);
        ASSERT_EQ(book->count(), 3);
        EXPECT_EQ(book->nextId, 11);
        // A version 1000 file yields 0 for the sort order and the name form, which are read from
        // version 2000 on. The email counters below are read only from version 3000 and are 0 for
        // the older two.
        EXPECT_EQ(book->sortOrder, version >= 2000 ? 3 : 0);
        EXPECT_EQ(book->surnameFirst, version >= 2000 ? 1 : 0);
        const Person& zoe = book->people[0];
        EXPECT_EQ(zoe.id, 7);
        EXPECT_EQ(zoe.name, QString::fromUtf8("Zoë Adams"));
        EXPECT_EQ(zoe.website, "http://zoe.example/");
        EXPECT_EQ(zoe.fullName, "Zoe A.");
        EXPECT_EQ(zoe.reservedText, ""); // read from the file, never kept
        EXPECT_EQ(zoe.pictureColumn, 3);
        EXPECT_EQ(zoe.pictureRow, 14);
        EXPECT_EQ(zoe.dismissFolderId, 4);
        EXPECT_EQ(zoe.emailsSent, version >= 3000 ? 12 : 0);
        EXPECT_EQ(zoe.emailsReceived, version >= 3000 ? 5 : 0);
        EXPECT_EQ(book->people[1].sound, QString::fromUtf8("Chime €"));
        EXPECT_EQ(book->people[2].pictureRow, 35);
        // Loading converts in memory only. The old bytes stay on disk until the save below.
        EXPECT_EQ(readFile(accountFile(kAddressBookFile)), old);

        EXPECT_EQ(AddressBook_Save(*book, program, "Main"), 1);
        EXPECT_EQ(readFile(accountFile(kAddressBookFile)), readFile(expectedPath));
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// Ids are given from 0 upwards, so Ann, Ben and Cy get 0, 1 and 2. With Ben gone, Di is at index 2
// but has id 3, and nextId is 4.
TEST_F(AddressBookTest, EditsSurviveASaveAndReloadByteForByte) {
    std::unique_ptr<AddressBook> book;
    EXPECT_EQ(AddressBook_Load(book, program, "Main"), 3000); // no file: an empty book, nothing written
    EXPECT_EQ(book->count(), 0);
    EXPECT_FALSE(QFile::exists(accountFile(kAddressBookFile)));

    AddressBook_AddPerson(*book, texts("Ann Lee", "ann@example.org"), 0, 0, "Boing", 4);
    AddressBook_AddPerson(*book, texts("Ben Hall", "ben@example.org"), 1, 2, "Boing", 4);
    AddressBook_AddPerson(*book, texts("Cy Moss", "cy@example.org"), 0, 2, "Boing", 4);
    AddressBook_DeletePerson(*book, 1);
    AddressBook_AddPerson(*book, texts("Di Ross", "di@example.org"), 5, 7, "Ding", 6);
    ASSERT_EQ(book->count(), 3);
    EXPECT_EQ(book->people[1].name, "Cy Moss");
    EXPECT_EQ(book->people[2].id, 3); // the deleted person's id 1 is never given again
    EXPECT_EQ(book->nextId, 4);

    PersonTexts edited = texts("Ann Lee-Smith", "ann@example.com");
    edited.street = "2 Low Rd";
    edited.country = QString::fromUtf8("Côte d'Ivoire");
    edited.phone = "+44 1";
    AddressBook_SetPersonFields(*book, 0, edited);
    AddressBook_SetPersonName(*book, 1, "Cyrus Moss");
    AddressBook_SetPersonSound(*book, 2, "Bell");
    // The counters and the two list settings are set directly on the structs, so the reload must
    // bring back these values as well as those set through the functions.
    book->people[2].emailsSent = 9;
    book->people[2].emailsReceived = 2;
    book->sortOrder = 4;
    book->surnameFirst = 1;

    ASSERT_EQ(AddressBook_Save(*book, program, "Main"), 1);
    const QByteArray saved = readFile(accountFile(kAddressBookFile));
    std::unique_ptr<AddressBook> again;
    EXPECT_EQ(AddressBook_Load(again, program, "Main"), 3000);
    EXPECT_EQ(again->people, book->people);
    EXPECT_EQ(again->nextId, 4);
    EXPECT_EQ(again->sortOrder, 4);
    EXPECT_EQ(again->surnameFirst, 1);
    // Saving the reloaded book must give the same bytes, which also covers anything in the file
    // that the field comparisons above don't look at.
    ASSERT_EQ(AddressBook_Save(*again, program, "Main"), 1);
    EXPECT_EQ(readFile(accountFile(kAddressBookFile)), saved);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AddressBookTest, LookupsByAddressIdAndNameWithAddress) {
    auto book = AddressBook_Create();
    AddressBook_AddPerson(*book, texts("Ann", "Ann@Example.org"), 0, 0, "Boing", 4);
    AddressBook_AddPerson(*book, texts("Ann", "ann@example.ORG"), 0, 0, "Boing", 4);
    AddressBook_AddPerson(*book, texts("Bob", "bob@example.org"), 0, 0, "Boing", 4);
    // Removing Bob makes index and id differ: Cat, added next, has id 3 at index 2. Without this
    // step a lookup that mixed the two up would still pass.
    AddressBook_DeletePerson(*book, 2);
    AddressBook_AddPerson(*book, texts("Cat", "cat@example.org"), 0, 0, "Boing", 4);

    EXPECT_EQ(AddressBook_FindByAddress(book.get(), "ANN@EXAMPLE.ORG"), 0); // the first in book order
    EXPECT_EQ(AddressBook_FindByAddress(book.get(), "ann@example.org"), 0);
    EXPECT_EQ(AddressBook_FindByAddress(book.get(), "bob@example.org"), -1);
    EXPECT_EQ(AddressBook_FindByAddress(nullptr, "ann@example.org"), -1);
    // Gives the id, 3, where AddressBook_FindByAddress would give the index, 2. Both use -1 for
    // nobody.
    EXPECT_EQ(AddressBook_GetIdByAddress(book.get(), "Cat@example.org"), 3);
    EXPECT_EQ(AddressBook_GetIdByAddress(book.get(), "nobody@example.org"), -1);
    EXPECT_EQ(AddressBook_FindById(book.get(), 3), 2);
    EXPECT_EQ(AddressBook_FindById(book.get(), 2), -1);
    EXPECT_EQ(AddressBook_FindById(nullptr, 0), -1);
    // The last argument is the index of a person to leave out of the comparison, so that somebody
    // being edited does not count as their own duplicate; -1 leaves out nobody.
    EXPECT_EQ(AddressBook_HasNameAndAddress(book.get(), "ANN", "ann@example.org", 0), 1); // person 1 matches
    EXPECT_EQ(AddressBook_HasNameAndAddress(book.get(), "cat", "CAT@example.org", 2), 0); // only itself
    // Name and address must belong to the same person. "Cat" and Ann's address are both in the
    // book, but not together.
    EXPECT_EQ(AddressBook_HasNameAndAddress(book.get(), "Cat", "ann@example.org", -1), 0);
}

// The last word moves to the front and a closing note in brackets stays at the end. Only one space
// is dropped at the split, so "John  Smith" keeps a space after "John". Of two bracketed parts
// only the last is the note, which makes "(x)" the surname in "Anne (x) (y)". Names ending in a
// lower-case word, such as "Ludwig van", come back unchanged.
TEST_F(AddressBookTest, SurnameFirstForm) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"John Smith", "Smith, John"},
        {"John van Dyke", "Dyke, John van"},
        {"Mary Jones (work)", "Jones, Mary (work)"},
        {"Mary Jones  (home)", "Jones, Mary  (home)"},
        {"John  Smith", "Smith, John "},
        {"  Ann Lee  ", "Lee, Ann"},
        {"Cher", "Cher"},
        {"Ludwig van", "Ludwig van"},
        {"Smith (work)", "Smith (work)"},
        {"(work) x", "(work) x"},
        {"Mary Jones )", "Mary Jones )"},
        {"Anne (x) (y)", "(x), Anne (y)"},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressBook_SurnameFirst(c.name), c.expected) << c.name;
    // The name is cut to 127 characters before anything else.
    EXPECT_EQ(AddressBook_SurnameFirst(QString(126, 'a') + " Bcd"), QString(126, 'a'));
    // The 129 characters are cut to 127, which leaves 125 letters, the space and "B", so "B"
    // becomes the surname. In the case above the cut falls right after the space, and no second
    // word is left.
    EXPECT_EQ(AddressBook_SurnameFirst(QString(125, 'a') + " Bcd"), "B, " + QString(125, 'a'));
}

// Sort order 0 goes by name, 1 by icon number, 2 keeps the book order, and 3 and 4 put the most
// emails sent or received first. Names compare without regard to case, so "bea" comes before
// "carol" and after "Al".
TEST_F(AddressBookTest, ListOrderFollowsTheSortOrder) {
    AddressBook book;
    const struct {
        const char* name;
        int column, row, sent, received;
    } people[] = {
        {"carol Grey", 1, 0, 3, 0}, {"Al Brown", 0, 7, 0, 4}, {"bea White", 0, 1, 3, 4}, {"Al Browne", 2, 6, 1, 0}};
    for (const auto& p : people) {
        AddressBook_AddPerson(book, texts(p.name, {}), p.column, p.row, "Boing", 4);
        book.people.back().emailsSent = p.sent;
        book.people.back().emailsReceived = p.received;
    }
    const struct {
        int sortOrder;
        int surnameFirst;
        std::vector<int> expected;
    } cases[] = {
        {0, 0, {1, 3, 2, 0}}, {0, 1, {1, 3, 0, 2}}, // "Brown, Al", "Browne, Al", "Grey, carol", "White, bea"
        {1, 0, {2, 0, 1, 3}},                       // icon numbers 1, 6, 73, 84
        {2, 0, {0, 1, 2, 3}}, {3, 0, {2, 0, 3, 1}}, // most sent first, equal counts by name
        {4, 0, {1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        // Gives each case its own number in a failure message: order 0 with surname first shows as
        // 1, order 3 without it as 30.
        SCOPED_TRACE(c.sortOrder * 10 + c.surnameFirst);
        book.sortOrder = c.sortOrder;
        book.surnameFirst = c.surnameFirst;
        EXPECT_EQ(personOrder(AddressBook_ListOrder(book)), c.expected);
    }
    // The surname form changes the text shown even when the order does not depend on names.
    book.surnameFirst = 1;
    book.sortOrder = 2;
    EXPECT_EQ(AddressBook_ListOrder(book)[2].text, "White, bea");
    AddressBook_SetPersonName(book, 0, QString(70, 'x'));
    // The text of a list entry is cut to 63 characters. Sort order 2 is still set, so person 0 is
    // the first entry.
    EXPECT_EQ(AddressBook_ListOrder(book)[0].text, QString(63, 'x'));
}

TEST_F(AddressBookTest, PartitionSortsOrderLikeTheListAlwaysHas) {
    // Equal texts are not kept in their first order: the pivot is parked at the end while the rest
    // is split.
    std::vector<PersonListEntry> small = {{"b", 0, 0}, {"a", 0, 1}, {"B", 0, 2}};
    // Both bounds are inclusive: 0 and 2 cover all three entries. A stable sort would give 1, 0, 2
    // here.
    AddressBook_SortByText(small, 0, 2);
    EXPECT_EQ(personOrder(small), (std::vector<int>{1, 2, 0}));

    std::vector<PersonListEntry> part = {{"d", 0, 0}, {"c", 0, 1}, {"b", 0, 2}, {"a", 0, 3}};
    AddressBook_SortByText(part, 1, 2); // only the range is touched
    EXPECT_EQ(personOrder(part), (std::vector<int>{0, 2, 1, 3}));

    std::mt19937 random(1234);
    // Size 0 passes the range 0 to -1 and size 1 the range 0 to 0, so both must be accepted and do
    // nothing.
    for (int size : {0, 1, 2, 3, 17, 500}) {
        std::vector<PersonListEntry> entries;
        for (int i = 0; i < size; ++i) {
            // Only 4 x 3 = 12 texts and five keys, -2 to 2, can occur. That makes 60 combinations,
            // so 500 entries are certain to contain full duplicates.
            const QString text = QString(QChar(u'a' + int(random() % 4))) + QChar(u'A' + int(random() % 3));
            entries.push_back({text, std::int32_t(random() % 5) - 2, i});
        }
        auto byText = entries;
        AddressBook_SortByText(byText, 0, size - 1);
        auto byKey = entries;
        AddressBook_SortByKey(byKey, 0, size - 1);
        auto textLess = [](const PersonListEntry& a, const PersonListEntry& b) {
            return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
        };
        // The key decides first, and the text only between equal keys.
        auto keyLess = [&](const PersonListEntry& a, const PersonListEntry& b) {
            return a.key != b.key ? a.key < b.key : textLess(a, b);
        };
        EXPECT_TRUE(std::is_sorted(byText.begin(), byText.end(), textLess)) << size;
        EXPECT_TRUE(std::is_sorted(byKey.begin(), byKey.end(), keyLess)) << size;
        // Once sorted, the indices must be exactly 0 to size - 1, which shows that the swaps
        // neither lost an entry nor doubled one.
        auto persons = personOrder(byKey);
        std::sort(persons.begin(), persons.end());
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(persons[std::size_t(i)], i);
    }

    // An already sorted long list does not recurse once per element.
    std::vector<PersonListEntry> sorted;
    for (int i = 0; i < 200000; ++i)
        sorted.push_back({{}, i, i});
    // A partition sort that split off a single entry per call would go 200000 calls deep here and
    // could exhaust the stack.
    AddressBook_SortByKey(sorted, 0, int(sorted.size()) - 1);
    EXPECT_EQ(sorted.back().person, 199999);
}

TEST_F(AddressBookTest, AFailedSaveSaysSoAndKeepsTheBook) {
    auto book = AddressBook_Create();
    AddressBook_AddPerson(*book, texts("Ann", "ann@example.org"), 0, 0, "Boing", 4);
    // A missing account folder, and folder names that would lead out of the accounts folder.
    for (const char* account : {"Gone", "..", "Main/../..", ""}) {
        EXPECT_EQ(AddressBook_Save(*book, program, account), 0) << account;
        // The message must name the full path built from the account name as given, even when that
        // name is refused.
        EXPECT_TRUE(takeCouldntSaveBox(program + "/Accounts/" + account + "/AddressBook.dat")) << account;
    }
    EXPECT_EQ(book->count(), 1);
    // From the accounts folder, both ".." and "Main/../.." lead to the program folder, so this is
    // where such a save would have landed.
    EXPECT_FALSE(QFile::exists(program + "/AddressBook.dat"));
    EXPECT_FALSE(QFile::exists(platform::rootFolder() + "/AddressBook.dat"));

    writeFile("root/lumora/AddressBook.dat", readFile(accountFile(kAddressBookFile)));
    EXPECT_EQ(AddressBook_Load(book, program, ".."), 3000); // nothing is read from outside either
    // Ann was still in the book after the failed saves. Loading replaces that content with an
    // empty book.
    EXPECT_EQ(book->count(), 0);
}

TEST_F(AddressBookTest, ADamagedFileIsRefusedAndKeptWhenTheBookIsWrittenAgain) {
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The first four are 0x0BB8 in little-endian order, version 3000.
    const QByteArray damaged("\xB8\x0B\0\0\x02\0\0\0\x05\0\0\0", 12); // two people promised, none there
    writeFile("root/lumora/Accounts/Main/AddressBook.dat", damaged);
    std::unique_ptr<AddressBook> book;
    EXPECT_EQ(AddressBook_Load(book, program, "Main"), kStoreRefused);
    EXPECT_TRUE(takeCorruptBox("AddressBook.dat"));
    // A refused load still hands over a usable, empty book, which is why a person can be added to
    // it below.
    EXPECT_EQ(book->count(), 0);
    EXPECT_EQ(readFile(accountFile(kAddressBookFile)), damaged);

    AddressBook_AddPerson(*book, texts("Ann", "ann@example.org"), 0, 0, "Boing", 4);
    ASSERT_EQ(AddressBook_Save(*book, program, "Main"), 1);
    // The save moves the refused bytes to a file of their own before the new book takes the name,
    // so nothing the user had is overwritten.
    EXPECT_EQ(readFile(accountFile("AddressBook.dat.damaged")), damaged);
    ASSERT_EQ(AddressBook_Load(book, program, "Main"), 3000);
    EXPECT_EQ(book->people[0].name, "Ann");
}

// A damaged book whose picture cell and counts are at the ends of int32: the list orders that use them stay in
// range (the sanitizer run stops at any overflow) and the values read are the first picture and no emails.
TEST_F(AddressBookTest, PicturesAndCountsOutOfRangeAreBoundedWhenRead) {
    AddressBook damaged;
    const struct {
        std::int32_t column, row, sent, received;
    } people[] = {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, {INT32_MIN, 5, -1, INT32_MAX}, {11, 35, 7, 0}};
    for (const auto& p : people) {
        AddressBook_AddPerson(damaged, texts("P", "p@example.org"), p.column, p.row, "Boing", 4);
        damaged.people.back().emailsSent = p.sent;
        damaged.people.back().emailsReceived = p.received;
    }
    writeFile("root/lumora/Accounts/Main/AddressBook.dat", AddressBook_Serialize(damaged));
    std::unique_ptr<AddressBook> book;
    ASSERT_EQ(AddressBook_Load(book, program, "Main"), 3000);
    ASSERT_EQ(book->count(), 3);
    const auto cell = [&](int i) {
        const Person& p = book->people[std::size_t(i)];
        return std::vector<std::int32_t>{p.pictureColumn, p.pictureRow, p.emailsSent, p.emailsReceived};
    };
    EXPECT_EQ(cell(0), (std::vector<std::int32_t>{0, 0, 0, 0}));
    // One bad coordinate resets the whole cell: row 5 is valid but becomes 0 along with the
    // column. The counters are judged one by one, so -1 becomes 0 while INT32_MAX stays.
    EXPECT_EQ(cell(1), (std::vector<std::int32_t>{0, 0, 0, INT32_MAX}));
    EXPECT_EQ(cell(2), (std::vector<std::int32_t>{11, 35, 7, 0}));
    // These are the orders computed from the picture cell and the counters. Putting the largest
    // count first by negating it, for instance, would overflow at INT32_MIN.
    for (int order : {1, 3, 4}) {
        SCOPED_TRACE(order);
        book->sortOrder = order;
        EXPECT_EQ(AddressBook_ListOrder(*book).size(), 3u);
    }
    // Icons are numbered in blocks of six rows by twelve columns, 72 each, running down each
    // column. Row 35 is row 5 of block 5, so column 11 gives 360 + 66 + 5 = 431.
    EXPECT_EQ(AddressBook_IconNumber(book->people[2]), 5 * 72 + 11 * 6 + 5);
}

namespace {

// What the mailboxes of the accounts hold, by account and folder stem.
struct ScriptedMailboxes : MailboxEmailSource {
    QHash<QString, QList<EmailAddresses>> byMailbox;
    // Keeps the order of the requests, so a test can check which mailboxes were read and which
    // were left out.
    QStringList asked;
    // A mailbox without a script gives an empty list, so the test only has to fill those that
    // matter.
    QList<EmailAddresses> emails(const QString&, const QString& account, const QString& stem) override {
        asked.append(account + "/" + stem);
        return byMailbox.value(account + "/" + stem);
    }
};

} // namespace

TEST_F(AddressBookTest, TheUpgradeCountsTheEmailsExchangedWithEachPerson) {
    ASSERT_TRUE(QDir().mkpath(program + "/Accounts/Second"));
    ASSERT_TRUE(QDir().mkpath(program + "/Accounts/Broken"));
    makeOldBooks(tempPath("books"));
    // A version 2000 book holds no counters, so those checked at the end can only come from the
    // mailboxes.
    writeFile("root/lumora/Accounts/Main/AddressBook.dat", readFile(tempPath("books/2000.dat")));
    FolderList folders;
    Folders_Load(folders, program, "Main");
    Folders_Add(folders, "Friends");
    ASSERT_EQ(Folders_Save(folders, program, "Main"), 1);
    AddressBook second;
    AddressBook_AddPerson(second, texts("Zed", "zoe@example.org"), 0, 0, "Boing", 4);
    second.people[0].emailsReceived = 40; // counted anew
    ASSERT_EQ(AddressBook_Save(second, program, "Second"), 1);
    const QByteArray broken("\xB8\x0B\0\0", 4);
    writeFile("root/lumora/Accounts/Broken/AddressBook.dat", broken);

    // The first field tells a received email from a sent one: received emails are matched by
    // sender, sent ones by their recipients.
    const auto received = [](const char* from) { return EmailAddresses{true, from, {}}; };
    const auto sent = [](QStringList to) { return EmailAddresses{false, {}, to}; };
    ScriptedMailboxes mail;
    mail.byMailbox["Main/In"] = {received("ZOE@example.org"), received("zoe@example.org"), received("x@y.z")};
    mail.byMailbox["Main/Junk"] = {received("zoe@example.org")};
    mail.byMailbox["Main/Search"] = {received("zoe@example.org")};
    // Bob is listed twice in this one email but is counted once. With the email in Friends he
    // reaches 2 sent, not 3.
    mail.byMailbox["Main/Out"] = {sent({"bob@example.com", "zoe@example.org", "bob@example.com"})};
    // The direction comes from the email and not from its folder, so one folder can raise both
    // counters.
    mail.byMailbox["Main/Friends"] = {sent({"BOB@example.com"}), received("bob@example.com")};
    mail.byMailbox["Second/Done"] = {received("zoe@example.org")};

    AccountList accounts;
    for (const char* folder : {"Main", "Second", "Broken"})
        Accounts_Add(accounts, folder, folder, {}, {});
    AddressBook_CountEmailsPerPerson(1, accounts, program, mail);
    // Junk and Search are not looked at; the account whose book is damaged is left alone.
    EXPECT_EQ(mail.asked, (QStringList{"Main/In", "Main/Out", "Main/Done", "Main/Friends", "Second/In", "Second/Out",
                                       "Second/Done"}));
    std::unique_ptr<AddressBook> book;
    ASSERT_EQ(AddressBook_Load(book, program, "Main"), 3000);
    EXPECT_EQ(book->sortOrder, 3);
    EXPECT_EQ(book->people[0].emailsReceived, 2);
    EXPECT_EQ(book->people[0].emailsSent, 1);
    EXPECT_EQ(book->people[2].emailsSent, 2);
    EXPECT_EQ(book->people[2].emailsReceived, 1);
    EXPECT_EQ(book->people[1].emailsSent + book->people[1].emailsReceived, 0);
    ASSERT_EQ(AddressBook_Load(book, program, "Second"), 3000);
    // The 40 stored before is replaced by the count of 1, not added to it.
    EXPECT_EQ(book->people[0].emailsReceived, 1);
    EXPECT_EQ(readFile(accountFile(kAddressBookFile, "Broken")), broken);
    EXPECT_TRUE(takeCorruptBox("AddressBook.dat"));

    // Without counting, every counter becomes 0 and no mailbox is read.
    mail.asked.clear();
    // Keeps only the first account, Main, whose counters are above 0 after the first pass, so the
    // zeros below show a real reset.
    accounts.accounts.resize(1);
    AddressBook_CountEmailsPerPerson(0, accounts, program, mail);
    EXPECT_TRUE(mail.asked.isEmpty());
    ASSERT_EQ(AddressBook_Load(book, program, "Main"), 3000);
    for (const Person& p : book->people)
        EXPECT_EQ(p.emailsSent + p.emailsReceived, 0);
}
