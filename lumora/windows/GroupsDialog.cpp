/*
 * Edits named groups of people and, opened as a chooser, lets the user pick one. Rows are sorted
 * by name but carry indexes into the shared group array, and m_current says which group the name
 * box and the two people lists show. Selection changes, New and the closing buttons commit the
 * typed name first, and a refused name stops them. Changes go straight into the caller's
 * GroupList; finish saves the stores and sets the result that run returns. Handlers do nothing
 * while m_quiet is above zero, so the dialog can move selections itself.
 */
#include "lumora/windows/GroupsDialog.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/ListDialogHelpers.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/PeopleList.h"

#include "platform/Conversion.h"
#include "platform/ui/Build.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace lumora {

namespace ui = platform::ui;

namespace {

constexpr int kNameChars = 255;
// The opening parameter that turns the dialog into a chooser. Values of 0 and up are group
// indexes, so this one has to stay negative.
constexpr int kChooseGroup = -2;

} // namespace

GroupsDialog::GroupsDialog(QWidget* owner, GroupList& groups, AddressBook& book, const QString& programFolder,
                           const QString& accountFolder, const QImage* pictures, int parameter)
    : ListDialog(owner, owner, QStringLiteral("Groups"),
                 parameter == kChooseGroup ? QStringLiteral("Add group to the To: list") : QStringLiteral("Groups")),
      m_owner(owner), m_groups(groups), m_book(book), m_programFolder(programFolder), m_accountFolder(accountFolder),
      m_choosing(parameter == kChooseGroup) {

    m_groupList = ui::make<QListWidget>(nullptr, QStringLiteral("list1037"));
    m_groupList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_name = ui::make<QLineEdit>(nullptr, QStringLiteral("edit1038"));
    m_name->setMaxLength(kNameChars);
    m_others = new PeopleList(pictures);
    m_others->setObjectName(QStringLiteral("list1039"));
    m_members = new PeopleList(pictures);
    m_members->setObjectName(QStringLiteral("list1040"));
    for (QListWidget* list : {m_others, m_members})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_add = makeButton(QStringLiteral("cmdAdd"), QStringLiteral(">>"));
    m_remove = makeButton(QStringLiteral("cmdRemove"), QStringLiteral("<<"));
    m_new = makeButton(QStringLiteral("cmdNew"), QStringLiteral("New..."));
    m_delete = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("Delete..."));
    m_email = makeButton(QStringLiteral("cmdEmail"), QStringLiteral("Email..."));
    layOutEditor(m_groupList, {m_new, m_delete, m_email}, QStringLiteral("Group name"), m_name,
                 peopleColumns(ui::make<QLabel>(nullptr, QString(), QStringLiteral("People not in this group")),
                               ui::make<QLabel>(nullptr, QString(), QStringLiteral("People in this group")), m_others,
                               m_members, m_add, m_remove),
                 m_choosing ? QStringLiteral("Add") : QStringLiteral("OK"), QSize(660, 360));

    connect(m_ok, &QPushButton::clicked, this, &GroupsDialog::cmdOK_Click);
    connect(m_email, &QPushButton::clicked, this, &GroupsDialog::cmdEmail_Click);
    connect(m_cancel, &QPushButton::clicked, this, &GroupsDialog::cmdCancel_Click);
    connect(m_new, &QPushButton::clicked, this, &GroupsDialog::cmdNew_Click);
    connect(m_delete, &QPushButton::clicked, this, &GroupsDialog::cmdDelete_Click);
    connect(m_add, &QPushButton::clicked, this, &GroupsDialog::cmdAdd_Click);
    connect(m_remove, &QPushButton::clicked, this, &GroupsDialog::cmdRemove_Click);
    connect(m_groupList, &QListWidget::itemSelectionChanged, this, &GroupsDialog::lstGroups_Change);
    connect(m_others, &QListWidget::itemSelectionChanged, this, &GroupsDialog::lstOthers_Change);
    connect(m_members, &QListWidget::itemSelectionChanged, this, &GroupsDialog::lstMembers_Change);
    connect(m_groupList, &QListWidget::itemDoubleClicked, this, &GroupsDialog::lstGroups_DblClick);

    buildGroupList();
    // With a negative parameter the selection stays on row 0, which is the first group by name and
    // not necessarily index 0.
    if (parameter >= 0)
        selectGroupRow(parameter);
    const bool any = m_groups.count() > 0;
    enableDetails(any);
    if (any)
        showGroup();
    else
        fillEveryone();
}

int GroupsDialog::run(MainWindow& window, int parameter) {
    MailClient& mail = window.client();
    // The same -1 as when no group was picked, so callers need no separate case for missing
    // stores.
    if (!mail.groups() || !mail.addressBook())
        return -1;
    GroupsDialog dialog(&window, *mail.groups(), *mail.addressBook(), window.programFolder(),
                        mail.userSettings().accountFolder, window.graphics() ? &window.graphics()->pictures : nullptr,
                        parameter);
    dialog.exec();
    // This is GroupsDialog::result, which hides QDialog's own. It stays -1 if the window is closed
    // without finish having succeeded.
    return dialog.result();
}

QString GroupsDialog::caption() const {
    return m_owner ? m_owner->windowTitle() : QString();
}

void GroupsDialog::buildGroupList() {
    // Sorts indexes rather than the groups themselves, since the rest of the dialog addresses
    // groups by array position. Stored as "Work", "Family", the order becomes 1, 0: row 0 shows
    // "Family" with data 1 and row 1 shows "Work" with data 0.
    std::vector<int> order(std::size_t(m_groups.count()));
    for (int i = 0; i < m_groups.count(); ++i)
        order[std::size_t(i)] = i;
    // Stable, so names that compare equal keep their stored order and do not change places between
    // rebuilds.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return platform::textCompare(m_groups.items[std::size_t(a)].name, m_groups.items[std::size_t(b)].name) < 0;
    });
    ++m_quiet;
    m_groupList->clear();
    for (int i : order) {
        auto* item = new QListWidgetItem(m_groups.items[std::size_t(i)].name, m_groupList);
        item->setData(Qt::UserRole, i);
    }
    if (m_groupList->count() > 0)
        m_groupList->setCurrentRow(0);
    --m_quiet;
}

void GroupsDialog::selectGroupRow(int groupIndex) {
    // Rows are in name order, so the row has to be looked up from the index. An index without a
    // row leaves the selection alone.
    const int row = dialogs::rowOfData(m_groupList, groupIndex);
    if (row < 0)
        return;
    ++m_quiet;
    m_groupList->setCurrentRow(row);
    --m_quiet;
}

// What the lists show when there are no groups: the whole address book on the left and no members
// on the right.
void GroupsDialog::fillEveryone() {
    ++m_quiet;
    dialogs::fillPeopleList(
        m_others, m_book, [](const Person&) { return true; }, true);
    m_members->clear();
    --m_quiet;
}

// Makes the selected row's group current and reloads the name box and both lists. A name typed but
// not committed is lost here, so callers commit it first.
void GroupsDialog::showGroup() {
    m_current = dialogs::dataOfRow(m_groupList, m_groupList->currentRow());
    if (!m_groups.validIndex(m_current)) {
        m_current = -1;
        return;
    }
    const int group = m_current;
    m_name->setText(m_groups.items[std::size_t(group)].name);
    ++m_quiet;
    // The two filters are opposites, so each person in the book lands in exactly one list.
    // Membership is kept per group, and the same person may be a member of several.
    dialogs::fillPeopleList(
        m_others, m_book, [&](const Person& p) { return !Groups_HasMember(m_groups, group, p.id); }, true);
    // Ids that name nobody in the book any more are left out.
    dialogs::fillPeopleList(
        m_members, m_book, [&](const Person& p) { return Groups_HasMember(m_groups, group, p.id) != 0; }, true);
    --m_quiet;
}

void GroupsDialog::enableDetails(bool enable) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_others, m_members, m_add, m_remove, m_delete})
        w->setEnabled(enable);
    // The chooser hands its group back through OK, labelled "Add", so Email stays off there.
    m_email->setEnabled(enable && !m_choosing);
    // Outside the chooser OK works even without groups, so that a deletion of the last one can
    // still be saved. In the chooser it needs a group to return.
    m_ok->setEnabled(enable || !m_choosing);
    // Leaves both people lists as they are; the callers follow up with fillEveryone.
    if (!enable) {
        m_current = -1;
        m_name->clear();
    }
}

// Applies the typed name to m_current, which after a click is still the group shown before. Done
// covers both an unchanged and a new name, so reselectAfterCommit compares the names itself to see
// whether the rows need sorting again.
GroupsDialog::Commit GroupsDialog::commitName() {
    if (m_groupList->count() == 0 || !m_groups.validIndex(m_current))
        return Commit::Done;
    const QString stored = m_groups.items[std::size_t(m_current)].name;
    const QString name = dialogs::editText(m_name, kNameChars);
    // A name left as it is stands, even beside one that differs only in case.
    if (name == stored)
        return Commit::Done;
    if (Groups_NameClashes(m_groups, name, m_current)) {
        showMessage(caption(), QStringLiteral("There is already a group with that name"), MessageIcon::Information);
        // The stored name goes back into the box, so trying again without typing succeeds.
        m_name->setText(stored);
        return Commit::Refused;
    }
    Groups_Rename(m_groups, m_current, name);
    return Commit::Done;
}

// The name committed for a selection change: a refusal selects and shows the current group again; a new
// name moves the group's row, and the row the user clicked is selected again. False when refused.
bool GroupsDialog::reselectAfterCommit() {
    // The group index is kept, not the row, because a rename can reorder the rows. With "Family"
    // shown above "Work", renaming "Family" to "Zoo" and clicking "Work" in row 1 gives the order
    // "Work", "Zoo"; row 1 would now be the wrong group, while the index still finds "Work".
    const int clicked = dialogs::dataOfRow(m_groupList, m_groupList->currentRow());
    const QString before = m_groups.validIndex(m_current) ? m_groups.items[std::size_t(m_current)].name : QString();
    if (commitName() == Commit::Refused) {
        selectGroupRow(m_current);
        showGroup();
        return false;
    }
    if (m_groups.validIndex(m_current) && m_groups.items[std::size_t(m_current)].name != before) {
        buildGroupList();
        selectGroupRow(clicked >= 0 ? clicked : m_current);
    }
    return true;
}

// The common way out for OK, Email and a double click. The result is set only after the name is
// accepted and both stores are written, so a failed attempt leaves it at -1 and the dialog open.
void GroupsDialog::finish(int result) {
    if (commitName() == Commit::Refused)
        return;
    // Both saves run even if the first one fails, as each result is stored before the test.
    const bool groups = Groups_Save(m_groups, m_programFolder, m_accountFolder) == 1;
    const bool book = AddressBook_Save(m_book, m_programFolder, m_accountFolder) == 1;
    // A store that could not be written keeps the dialog open: its box has said so.
    if (!groups || !book)
        return;
    m_result = result;
    done(QDialog::Accepted);
}

void GroupsDialog::cmdOK_Click() {
    if (m_choosing && !m_groups.validIndex(m_current))
        return;
    // Outside the chooser OK means only that editing is over, so it reports -1 and no group,
    // although the dialog itself is accepted.
    finish(m_choosing ? m_current : -1);
}

void GroupsDialog::cmdEmail_Click() {
    if (m_choosing || !m_groups.validIndex(m_current))
        return;
    finish(m_current);
}

void GroupsDialog::lstGroups_DblClick() {
    if (!m_groups.validIndex(m_current))
        return;
    finish(m_current);
}

void GroupsDialog::cmdCancel_Click() {
    m_result = -1;
    done(QDialog::Rejected);
}

void GroupsDialog::cmdNew_Click() {
    if (commitName() == Commit::Refused)
        return;
    // Has to be asked before Groups_New, while the count is still that of the old list.
    if (m_groups.count() == 0)
        enableDetails(true);
    const int index = Groups_New(m_groups);
    // The new group's row depends on its name, so the list is rebuilt and the row found from the
    // index that Groups_New returned.
    buildGroupList();
    selectGroupRow(index);
    showGroup();
    ++m_quiet;
    m_others->clearSelection();
    --m_quiet;
}

void GroupsDialog::cmdDelete_Click() {
    if (!m_groups.validIndex(m_current))
        return;
    // A reference into the array, good only until Groups_Delete below changes it.
    const Group& group = m_groups.items[std::size_t(m_current)];
    // A group without members is deleted without asking. Otherwise only the answer 6 goes on.
    if (!group.members.empty() &&
        showMessage(caption(), QStringLiteral("Are you sure you want to delete the group '%1' ?").arg(group.name),
                    MessageIcon::Question, 4) != 6)
        return;
    // Read before the rebuild, which selects row 0. The group that moves up into this row is
    // selected next, or the last one if the deleted group stood at the end.
    const int row = m_groupList->currentRow();
    Groups_Delete(m_groups, m_current);
    buildGroupList();
    if (m_groupList->count() == 0) {
        enableDetails(false);
        fillEveryone();
        return;
    }
    ++m_quiet;
    m_groupList->setCurrentRow(std::min(row, m_groupList->count() - 1));
    --m_quiet;
    showGroup();
}

void GroupsDialog::cmdAdd_Click() {
    if (!m_groups.validIndex(m_current))
        return;
    // These rows' data are used as person ids, which is what a group stores, unlike the array
    // positions that FoldersDialog reads from its lists.
    for (int id : m_others->selectedItemData())
        Groups_AddMember(m_groups, m_current, id);
    showGroup();
}

void GroupsDialog::cmdRemove_Click() {
    if (!m_groups.validIndex(m_current))
        return;
    for (int id : m_members->selectedItemData())
        Groups_RemoveMember(m_groups, m_current, id);
    showGroup();
}

void GroupsDialog::lstGroups_Change() {
    if (m_quiet || m_groupList->count() == 0)
        return;
    if (!reselectAfterCommit())
        return;
    // Makes the clicked group current. Until this point m_current had to stay on the previous
    // group, because the commit above belongs to that one.
    showGroup();
    ++m_quiet;
    m_others->clearSelection();
    m_members->clearSelection();
    --m_quiet;
}

void GroupsDialog::lstOthers_Change() {
    // The checks run in order: a change made by the dialog itself, or a list without groups, must
    // return before reselectAfterCommit tries to commit a name.
    if (m_quiet || m_groupList->count() == 0 || !reselectAfterCommit())
        return;
    ++m_quiet;
    m_members->clearSelection();
    --m_quiet;
}

void GroupsDialog::lstMembers_Change() {
    if (m_quiet || m_groupList->count() == 0 || !reselectAfterCommit())
        return;
    // Only one of the two lists keeps a selection. Quieted, because clearing the other list would
    // otherwise call its handler, which would clear the selection just made here.
    ++m_quiet;
    m_others->clearSelection();
    --m_quiet;
}

int runGroupsDialog(MainWindow& window, int parameter) {
    return GroupsDialog::run(window, parameter);
}

} // namespace lumora
