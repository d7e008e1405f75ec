/*
 * Checks the address book's groups: default names, membership, the bytes of the saved file and the
 * message on a failed save. Groups are addressed by their index in the list, which shifts on
 * deletion, while members are person ids that the list does not check against the address book.
 * Most tests work on a plain GroupList in memory; the round trip gets its list from Groups_Load,
 * which creates it.
 */
#include "EngineTest.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Groups.h"

#include <QFile>

using namespace lumora;

class GroupsTest : public AccountStoreTest {};

TEST_F(GroupsTest, NewGroupsTakeTheFirstFreeName) {
    // The lowest free number wins, whatever the order of the existing names: with "A new group"
    // and "A new group (3)" present, the gap at (2) is filled.
    const struct {
        QStringList existing;
        QString expected;
    } cases[] = {
        {{}, "A new group"},
        {{"A new group"}, "A new group (2)"},
        {{"A new group", "A new group (2)"}, "A new group (3)"},
        {{"A new group (2)", "A new group"}, "A new group (3)"},
        {{"A new group", "A new group (3)"}, "A new group (2)"},
        {{"a new group"}, "A new group"}, // names are compared exactly here
    };
    for (const auto& c : cases) {
        GroupList list;
        // Each new group is renamed at once through the index Groups_New returns, so the list
        // holds exactly the names of the case before the group under test is made.
        for (const QString& name : c.existing)
            Groups_Rename(list, Groups_New(list), name);
        const int index = Groups_New(list);
        // New groups go to the end, so the index equals the number of groups before.
        EXPECT_EQ(index, c.existing.size());
        EXPECT_EQ(Groups_GetName(list, index), c.expected) << c.existing.join(",").toStdString();
        EXPECT_EQ(Groups_GetMemberCount(list, index), 0);
    }
    GroupList list;
    Groups_Rename(list, Groups_New(list), "a new group");
    EXPECT_EQ(Groups_NameClashes(list, "A NEW GROUP", -1), 1); // while the clash test ignores case
    // Index 0 is the group itself, which may keep its name in another case.
    EXPECT_EQ(Groups_NameClashes(list, "A NEW GROUP", 0), 0);
}

TEST_F(GroupsTest, MembersAreHeldOnceInTheOrderAdded) {
    GroupList list;
    const int friends = Groups_New(list);
    const int work = Groups_New(list);
    // The second 5 is ignored and the first keeps its place, giving 5, 2, 9.
    for (int id : {5, 2, 5, 9})
        Groups_AddMember(list, friends, id);
    Groups_AddMember(list, work, 2);
    EXPECT_EQ(list.items[0].members, (std::vector<std::int32_t>{5, 2, 9}));
    EXPECT_EQ(Groups_HasMember(list, friends, 9), 1);
    EXPECT_EQ(Groups_HasMember(list, work, 9), 0);
    // Counts the groups holding the id: person 2 is in both, person 7 in none.
    EXPECT_EQ(Groups_CountMemberships(list, 2), 2);
    EXPECT_EQ(Groups_CountMemberships(list, 7), 0);

    Groups_RemoveMember(list, friends, 5);
    // Removing an id that is not a member changes nothing.
    Groups_RemoveMember(list, friends, 42);
    EXPECT_EQ(Groups_GetMemberCount(list, friends), 2);
    EXPECT_EQ(Groups_GetMember(list, friends, 0), 2);
    EXPECT_EQ(Groups_GetMember(list, friends, 1), 9);

    // A member whose person was deleted stays in the group; readers skip ids the book no longer has.
    AddressBook book;
    AddressBook_AddPerson(book, {}, 0, 0, "Boing", 4);
    AddressBook_AddPerson(book, {}, 0, 0, "Boing", 4);
    AddressBook_AddPerson(book, {}, 0, 0, "Boing", 4);
    AddressBook_DeletePerson(book, 2);
    EXPECT_EQ(AddressBook_FindById(&book, Groups_GetMember(list, friends, 0)), -1);

    // Deleting moves later groups down: the second group goes from index 1 to 0, so the value in
    // work is stale from here on. Its name is not renumbered.
    Groups_Delete(list, friends);
    EXPECT_EQ(Groups_GetCount(list), 1);
    EXPECT_EQ(Groups_GetName(list, 0), "A new group (2)");
}

TEST_F(GroupsTest, SaveAndReloadByteForByte) {
    std::unique_ptr<GroupList> list;
    // With no file the load returns 0 but still creates an empty list, so it can be dereferenced
    // right away.
    EXPECT_EQ(Groups_Load(list, program, "Main"), 0);
    EXPECT_EQ(Groups_GetCount(*list), 0);
    const int a = Groups_New(*list);
    Groups_Rename(*list, a, QString::fromUtf8("Fußball"));
    Groups_AddMember(*list, a, 3);
    // Ids are stored as signed 32-bit values; -2 must come back unchanged and appears in the file
    // as FE FF FF FF.
    Groups_AddMember(*list, a, -2);
    Groups_New(*list);
    ASSERT_EQ(Groups_Save(*list, program, "Main"), 1);

    // Texts in UTF-8: "ß" takes two bytes.
    const QByteArray expected("\xE8\x03\0\0\x02\0\0\0"
                              "\x08\0\0\0Fu\xC3\x9F"
                              "ball\0\x02\0\0\0\x03\0\0\0\xFE\xFF\xFF\xFF"
                              "\x0B\0\0\0A new group\0\0\0\0\0",
                              53);
    // The 53 bytes are 8 for the 1000 and the group count, 13 + 12 for the first group's name,
    // member count and two ids, and 16 + 4 for the second, which has no members.
    const QByteArray saved = readFile(accountFile(kGroupsFile));
    EXPECT_EQ(saved, expected);

    std::unique_ptr<GroupList> again;
    EXPECT_EQ(Groups_Load(again, program, "Main"), 1);
    EXPECT_EQ(again->items, list->items);
    ASSERT_EQ(Groups_Save(*again, program, "Main"), 1);
    EXPECT_EQ(readFile(accountFile(kGroupsFile)), saved);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(GroupsTest, AFailedSaveShowsItsOwnBox) {
    GroupList list;
    Groups_New(list);
    EXPECT_EQ(Groups_Save(list, program, "Gone"), 0);
    // Must stop the test on failure, since the lines below index into boxes.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, "Problem writing group file");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
    // The group stays in memory after the failed save.
    EXPECT_EQ(Groups_GetCount(list), 1);
}
