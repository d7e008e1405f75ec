/*
 * Exercises the groups dialog in its two roles, managing groups and choosing one for the To: list,
 * on the live group list and address book of a started window. The last constructor argument picks
 * the role: -1 manages from the first row, a group's index manages from that group, and -2 opens
 * the chooser. The result is a group's index when one is to be used and -1 otherwise. Edits change
 * the list in memory at once, so the tests read the saved file separately to see what OK or E-mail
 * wrote and what Cancel left alone.
 */
#include "lumora/windows/GroupsDialog.h"

#include "lumora/windows/Dialogs.h"

#include "lumora/windows/tests/ListDialogFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lumora {
namespace {

using test::DialogSeam;

// Three numberings meet here: a row in the sorted list, a group's index in items, and a person's
// id in members. "Walkers" is index 0 but row 1, and "choir" is index 1 but row 0.
class GroupsDialogTest : public test::ListDialogTest {
protected:
    // People with ids 1 to 5; "Walkers" holds Ann, Cy, Di and the id 99 of nobody; "Choir" is empty.
    void SetUp() override {
        ListDialogTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            writeBook({{"Ann Lee", 4}, {"Bo Ray", 4}, {"Cy Doe", 4}, {"Di Fox", 4}, {"Ed Kay", 4}}));
        GroupList groups;
        // Members are ids that count from 1 in book order, so 1, 3 and 4 are Ann, Cy and Di. The
        // files have to be written before start(), which loads them.
        groups.items.push_back({"Walkers", {1, 3, 99, 4}});
        groups.items.push_back({"choir", {}});
        ASSERT_EQ(Groups_Save(groups, program, "Main"), 1);
        ASSERT_NO_FATAL_FAILURE(start());
    }

    GroupList savedGroups() const {
        std::unique_ptr<GroupList> list;
        Groups_Load(list, program, "Main");
        return *list;
    }
    // What the window opens the dialog on.
    GroupList& groups() const { return *window->client().groups(); }
    AddressBook& book() const { return *window->client().addressBook(); }
    QString account() const { return window->client().userSettings().accountFolder; }
    const QImage* pictures() const { return window->graphics() ? &window->graphics()->pictures : nullptr; }
    QStringList groupNames() const {
        QStringList out;
        for (const Group& g : window->client().groups()->items)
            out << g.name;
        return out;
    }
};

TEST_F(GroupsDialogTest, OpensOnTheFirstRowWithMembersAndTheOthers) {
    GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), -1);
    EXPECT_EQ(dialog.windowTitle(), "Groups");
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    // Sorted without regard to case; the item data is the group's index.
    EXPECT_EQ(rows(dialog.groupList()), (QStringList{"choir", "Walkers"}));
    // The first row is "choir", so the current group is 1: the index in the stored order, not the
    // row.
    EXPECT_EQ(dialog.currentGroup(), 1);
    EXPECT_EQ(dialog.nameEdit()->text(), "choir");
    EXPECT_EQ(rows(dialog.othersList()), (QStringList{"Ann Lee", "Bo Ray", "Cy Doe", "Di Fox", "Ed Kay"}));
    EXPECT_TRUE(rows(dialog.membersList()).isEmpty());
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    for (const char* text : {"Group name", "People not in this group", "People in this group"})
        EXPECT_TRUE(labels.contains(text)) << text;
    EXPECT_TRUE(dialog.emailButton()->isEnabled());

    // Opened on group 0: an id that names nobody is left out.
    GroupsDialog onWalkers(window.get(), groups(), book(), window->programFolder(), account(), pictures(), 0);
    EXPECT_EQ(onWalkers.currentGroup(), 0);
    EXPECT_EQ(rows(onWalkers.membersList()), (QStringList{"Ann Lee", "Cy Doe", "Di Fox"}));
    EXPECT_EQ(rows(onWalkers.othersList()), (QStringList{"Bo Ray", "Ed Kay"}));
}

TEST_F(GroupsDialogTest, MembersMoveInAndOutAndOkWritesBothStores) {
    GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), 0);
    dialog.show();
    // The three last rows of the members list go at once.
    selectRows(dialog.membersList(), {"Ann Lee", "Cy Doe", "Di Fox"});
    dialog.cmdRemove_Click();
    EXPECT_TRUE(rows(dialog.membersList()).isEmpty());
    // Checked before OK, so the removal has already reached the client's list. Taking out ids 1, 3
    // and 4 from {1, 3, 99, 4} leaves 99, and adding Bo and Ed appends 2 and 5 behind it.
    EXPECT_EQ(window->client().groups()->items[0].members, (std::vector<std::int32_t>{99}));
    selectRows(dialog.othersList(), {"Bo Ray", "Ed Kay"});
    dialog.cmdAdd_Click();
    EXPECT_EQ(rows(dialog.membersList()), (QStringList{"Bo Ray", "Ed Kay"}));
    dialog.cmdOK_Click();
    // OK while managing ends with -1, as no group was chosen for use.
    EXPECT_EQ(dialog.result(), -1);
    EXPECT_EQ(savedGroups().items[0].members, (std::vector<std::int32_t>{99, 2, 5}));
    EXPECT_TRUE(QFile::exists(accountFile(kAddressBookFile)));
}

TEST_F(GroupsDialogTest, SelectingInOnePeopleListClearsTheOther) {
    GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), 0);
    selectRows(dialog.membersList(), {"Ann Lee"});
    selectRows(dialog.othersList(), {"Ed Kay"});
    EXPECT_TRUE(selectedRows(dialog.membersList()).isEmpty());
    selectRows(dialog.membersList(), {"Cy Doe"});
    EXPECT_TRUE(selectedRows(dialog.othersList()).isEmpty());
}

TEST_F(GroupsDialogTest, EmailEndsWithTheGroupAndCancelWritesNothing) {
    const QByteArray before = readFile(accountFile(kGroupsFile));
    {
        GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), 0);
        dialog.nameEdit()->setText("Hikers");
        // The new name is still pending in the edit when Cancel is clicked, and the file must stay
        // the same to the byte.
        dialog.cmdCancel_Click();
        EXPECT_EQ(dialog.result(), -1);
        EXPECT_EQ(readFile(accountFile(kGroupsFile)), before);
    }
    GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), 0);
    dialog.nameEdit()->setText("Hikers");
    dialog.cmdEmail_Click();
    // Here 0 is the index of the group to write to, not a rejected dialog. The pending name is
    // taken over and saved before the dialog ends.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(savedGroups().items[0].name, "Hikers");
}

TEST_F(GroupsDialogTest, TheChooserAddsAGroupAndCannotConfirmWithoutOne) {
    GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), -2);
    EXPECT_EQ(dialog.windowTitle(), "Add group to the To: list");
    EXPECT_EQ(dialog.okButton()->text(), "Add");
    EXPECT_FALSE(dialog.emailButton()->isEnabled());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // A double click returns the group.
    clickRow(dialog.groupList(), "Walkers");
    // The signal is emitted directly instead of sending mouse events. "Walkers" is on row 1, so
    // the result 0 proves that the index is returned.
    emit dialog.groupList()->itemDoubleClicked(dialog.groupList()->currentItem());
    EXPECT_EQ(dialog.result(), 0);

    // With no group there is nothing to return, so the chooser's OK is disabled until New makes
    // one. E-mail stays disabled even then, because it belongs to managing. The new group is the
    // only one and gets index 0.
    window->client().groups()->items.clear();
    GroupsDialog empty(window.get(), groups(), book(), window->programFolder(), account(), pictures(), -2);
    EXPECT_FALSE(empty.okButton()->isEnabled());
    EXPECT_FALSE(empty.emailButton()->isEnabled());
    EXPECT_EQ(rows(empty.othersList()).size(), 5);
    empty.cmdNew_Click();
    EXPECT_TRUE(empty.okButton()->isEnabled());
    EXPECT_FALSE(empty.emailButton()->isEnabled());
    empty.cmdOK_Click();
    EXPECT_EQ(empty.result(), 0);
    EXPECT_EQ(savedGroups().items[0].name, "A new group");
}

TEST_F(GroupsDialogTest, TheCommandsEntryReturnsTheChosenGroupOrMinusOne) {
    whenShown<GroupsDialog>([](GroupsDialog* d) {
        // The steps are registered before the blocking call. The key moves from row 0 to row 1,
        // and Space presses the focused choice's OK button; the call then gives index 0.
        QTest::keyClick(d->groupList(), Qt::Key_Down); // choir -> Walkers
        QTest::keyClick(d->okButton(), Qt::Key_Space);
    });
    EXPECT_EQ(runGroupsDialog(*window, -2), 0);
    whenShown<GroupsDialog>([](GroupsDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(runGroupsDialog(*window, -1), -1);
}

TEST_F(GroupsDialogTest, ANameAnotherGroupHasInAnyCaseIsRefused) {
    GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), 0);
    dialog.show();
    // Groups have no files of their own, so the names themselves are compared, without regard to
    // case.
    dialog.nameEdit()->setText("CHOIR");
    DialogSeam::queueButton(platform::vbOK);
    dialog.cmdOK_Click();
    EXPECT_EQ(boxTexts(), QStringList{"There is already a group with that name"});
    EXPECT_EQ(DialogSeam::lastShown().title, window->windowTitle());
    EXPECT_EQ(dialog.nameEdit()->text(), "Walkers");
    EXPECT_TRUE(dialog.isVisible());

    // Renamed by a click on another row: the list is sorted again and the clicked group stays selected.
    DialogSeam::reset();
    // "Walkers" sorts after "choir" but "Amblers" before it, so the clicked group moves from row 0
    // to row 1 during the click. The selection must follow the group and not the row. The stored
    // order does not change, and "choir" keeps index 1.
    dialog.nameEdit()->setText("Amblers");
    clickRow(dialog.groupList(), "choir");
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(rows(dialog.groupList()), (QStringList{"Amblers", "choir"}));
    EXPECT_EQ(selectedRows(dialog.groupList()), QStringList{"choir"});
    EXPECT_EQ(dialog.currentGroup(), 1);
    EXPECT_EQ(groupNames(), (QStringList{"Amblers", "choir"}));
}

TEST_F(GroupsDialogTest, DeletingAnEmptyGroupAsksNothingAndAFullOneAsks) {
    // Opened on "choir", which has no members, so no answer is queued. "Walkers" is asked about,
    // and No must leave it in place before Yes removes it.
    GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), 1);
    dialog.cmdDelete_Click();
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(groupNames(), QStringList{"Walkers"});
    EXPECT_EQ(dialog.currentGroup(), 0);

    DialogSeam::queueButton(platform::vbNo);
    dialog.cmdDelete_Click();
    EXPECT_EQ(boxTexts(), QStringList{"Are you sure you want to delete the group 'Walkers' ?"});
    EXPECT_EQ(groupNames(), QStringList{"Walkers"});
    DialogSeam::queueButton(platform::vbYes);
    dialog.cmdDelete_Click();
    EXPECT_TRUE(groupNames().isEmpty());
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());
    EXPECT_FALSE(dialog.nameEdit()->isEnabled());
    EXPECT_TRUE(dialog.newButton()->isEnabled());
    EXPECT_TRUE(dialog.okButton()->isEnabled()); // managing: OK closes an empty list too
    EXPECT_EQ(rows(dialog.othersList()).size(), 5);
}

TEST_F(GroupsDialogTest, NewGroupsTakeTheFirstFreeName) {
    GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), -1);
    dialog.cmdNew_Click();
    dialog.cmdNew_Click();
    // New groups are appended to the stored list, behind "choir", whatever row they get in the
    // sorted one. The number starts at 2, for the second group of that name.
    EXPECT_EQ(groupNames(), (QStringList{"Walkers", "choir", "A new group", "A new group (2)"}));
    EXPECT_EQ(dialog.nameEdit()->text(), "A new group (2)");
    EXPECT_EQ(selectedRows(dialog.groupList()), QStringList{"A new group (2)"});
    EXPECT_EQ(rows(dialog.membersList()).size(), 0);
}

TEST_F(GroupsDialogTest, LongAndForeignNamesAreCutAndStoredReadably) {
    GroupsDialog dialog(window.get(), groups(), book(), window->programFolder(), account(), pictures(), 0);
    dialog.nameEdit()->setText(QString(10000, QChar('g')));
    EXPECT_EQ(dialog.nameEdit()->text().size(), 255);
    // A symbol and a control character are kept in a group's name, since no file name is made from
    // it.
    dialog.nameEdit()->setText(QString::fromUtf8("\xE2\x82\xAC\xE2\x98\x83\x02 club"));
    dialog.cmdOK_Click();
    EXPECT_EQ(savedGroups().items[0].name, QString::fromUtf8("\xE2\x82\xAC\xE2\x98\x83\x02 club"));
}

} // namespace
} // namespace lumora
