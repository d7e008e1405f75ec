#pragma once

#include "lumora/engine/CountedList.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The account's groups: named sets of people of the address book, who are named by their ids, kept in
// "Groups.dat".
namespace lumora {

struct Group {
    QString name;
    std::vector<std::int32_t> members; // person ids in the order they were added; each at most once

    bool operator==(const Group&) const = default;
};

using GroupList = CountedList<Group>;

inline const QString kGroupsFile = QStringLiteral("Groups.dat");
inline constexpr std::int32_t kGroupsVersion = 1000;

// Puts a new empty list into the holder and reads the account's file into it: 1 when it was read, 0
// when there is none (no groups), kStoreRefused when it is damaged (the "out of date or corrupt" box,
// no groups, the file left as it is).
int Groups_Load(std::unique_ptr<GroupList>& holder, const QString& programFolder, const QString& accountFolder);
// Writes the file anew; when it cannot be written, shows "Problem writing group file" (title "Error")
// and returns 0.
int Groups_Save(GroupList& list, const QString& programFolder, const QString& accountFolder);
void Groups_Destroy(std::unique_ptr<GroupList>& holder);

QByteArray Groups_Serialize(const GroupList& list);
bool Groups_Parse(const QByteArray& bytes, GroupList& list);

// Appends a group without members named "A new group", or "A new group (n)" with the first n from 2
// that no group has (names compared exactly); returns its index.
int Groups_New(GroupList& list);
void Groups_Delete(GroupList& list, int index);
void Groups_Rename(GroupList& list, int index, const QString& name);
void Groups_AddMember(GroupList& list, int index, std::int32_t personId);
void Groups_RemoveMember(GroupList& list, int index, std::int32_t personId);
int Groups_GetCount(const GroupList& list);
QString Groups_GetName(const GroupList& list, int index);
int Groups_GetMemberCount(const GroupList& list, int index);
std::int32_t Groups_GetMember(const GroupList& list, int index, int n);
int Groups_HasMember(const GroupList& list, int index, std::int32_t personId);
// 1 when a group other than the one at `skipIndex` has this name, compared without regard to case.
int Groups_NameClashes(const GroupList& list, const QString& name, int skipIndex);
// The number of groups that hold the id.
int Groups_CountMemberships(const GroupList& list, std::int32_t personId);

} // namespace lumora
