/*
 * Keeps an account's named groups, each a list of person ids, and converts them to and from one
 * file. A group has no id of its own: callers address it by its position, which changes when an
 * earlier group is deleted. Edits with an invalid position do nothing, and queries then give an
 * empty text, 0 or -1. Changes reach the disk only through Groups_Save.
 */
#include "lumora/engine/Groups.h"

#include "lumora/engine/AccountFiles.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Conversion.h"

#include <algorithm>

namespace lumora {

namespace {
// A group in the file: its name (a length and a zero byte at least) and its number of members.
constexpr qsizetype kMinGroupBytes = 5 + 4;

bool hasName(const GroupList& list, const QString& name) {
    return std::any_of(list.items.begin(), list.items.end(), [&](const Group& g) { return g.name == name; });
}
} // namespace

bool Groups_Parse(const QByteArray& bytes, GroupList& list) {
    StoreReader r(bytes);
    r.int32(); // the version is not looked at: there has only ever been one
    // The groups follow the count directly, so their smallest size can be passed along with it;
    // Folders_Parse has another field in between and does its own check.
    const std::int32_t count = r.count(kMinGroupBytes);
    if (!r.ok())
        return false;
    GroupList read;
    read.items.reserve(std::size_t(count));
    for (std::int32_t n = 0; n < count && r.ok(); ++n) {
        Group g;
        g.name = r.text();
        const std::int32_t members = r.count(4);
        g.members.reserve(std::size_t(members));
        // After a failed read this loop does not go on, and the incomplete group is still
        // appended, which is harmless because the list being read is then discarded.
        for (std::int32_t m = 0; m < members && r.ok(); ++m)
            g.members.push_back(r.int32());
        read.items.push_back(std::move(g));
    }
    if (!r.ok())
        return false;
    // The caller's list is replaced only here, so a damaged file leaves it as it was.
    list = std::move(read);
    return true;
}

QByteArray Groups_Serialize(const GroupList& list) {
    StoreWriter w;
    // Groups_Parse reads the same order. A group with an empty name and two members takes 5 + 4 +
    // 8 = 17 bytes.
    w.int32(kGroupsVersion);
    w.int32(list.count());
    for (const Group& g : list.items) {
        w.text(g.name);
        w.int32(std::int32_t(g.members.size()));
        for (std::int32_t id : g.members)
            w.int32(id);
    }
    return w.data();
}

int Groups_Load(std::unique_ptr<GroupList>& holder, const QString& programFolder, const QString& accountFolder) {
    return loadCountedList(holder, programFolder, accountFolder, kGroupsFile, Groups_Parse);
}

int Groups_Save(GroupList& list, const QString& programFolder, const QString& accountFolder) {
    // A failure leaves the groups in memory as they are, so the save can be tried again.
    if (writeAccountStore(programFolder, accountFolder, kGroupsFile, Groups_Serialize(list), list.refusedFile))
        return 1;
    showMessage(QStringLiteral("Error"), QStringLiteral("Problem writing group file"), MessageIcon::Warning);
    return 0;
}

void Groups_Destroy(std::unique_ptr<GroupList>& holder) {
    holder.reset();
}

int Groups_New(GroupList& list) {
    QString name = QStringLiteral("A new group");
    // Takes the first free number, filling gaps: with "A new group" and "A new group (3)" present,
    // the next is "A new group (2)".
    for (int n = 2; hasName(list, name); ++n)
        name = QStringLiteral("A new group (%1)").arg(n);
    list.items.push_back({name, {}});
    return list.count() - 1;
}

void Groups_Delete(GroupList& list, int index) {
    // Later groups move down one position, so positions held by a caller go stale.
    if (list.validIndex(index))
        list.items.erase(list.items.begin() + index);
}

void Groups_Rename(GroupList& list, int index, const QString& name) {
    // The name is taken unchecked, even if empty or in use; Groups_NameClashes tests for a
    // duplicate.
    if (list.validIndex(index))
        list.items[std::size_t(index)].name = name;
}

void Groups_AddMember(GroupList& list, int index, std::int32_t personId) {
    // The position needs its own test: Groups_HasMember gives 0 for an invalid one too, and the
    // append would then reach outside the list. The second test keeps an id from being added
    // twice.
    if (list.validIndex(index) && !Groups_HasMember(list, index, personId))
        list.items[std::size_t(index)].members.push_back(personId);
}

void Groups_RemoveMember(GroupList& list, int index, std::int32_t personId) {
    if (!list.validIndex(index))
        return;
    auto& members = list.items[std::size_t(index)].members;
    // Removes the first match and keeps the order of the others.
    const auto it = std::find(members.begin(), members.end(), personId);
    if (it != members.end())
        members.erase(it);
}

int Groups_GetCount(const GroupList& list) {
    return list.count();
}

QString Groups_GetName(const GroupList& list, int index) {
    return list.validIndex(index) ? list.items[std::size_t(index)].name : QString();
}

int Groups_GetMemberCount(const GroupList& list, int index) {
    return list.validIndex(index) ? int(list.items[std::size_t(index)].members.size()) : 0;
}

std::int32_t Groups_GetMember(const GroupList& list, int index, int n) {
    // -1 stands for both an invalid group and an invalid member position.
    if (!list.validIndex(index))
        return -1;
    const auto& members = list.items[std::size_t(index)].members;
    return n >= 0 && std::size_t(n) < members.size() ? members[std::size_t(n)] : -1;
}

int Groups_HasMember(const GroupList& list, int index, std::int32_t personId) {
    if (!list.validIndex(index))
        return 0;
    const auto& members = list.items[std::size_t(index)].members;
    return std::find(members.begin(), members.end(), personId) != members.end() ? 1 : 0;
}

int Groups_NameClashes(const GroupList& list, const QString& name, int skipIndex) {
    // Passing the group's own position as skipIndex allows a rename from "work" to "Work"; -1
    // compares with every group. An empty name is not refused as such, unlike in
    // Folders_NameClashes.
    for (int i = 0; i < list.count(); ++i)
        if (i != skipIndex && platform::textEquals(list.items[std::size_t(i)].name, name))
            return 1;
    return 0;
}

int Groups_CountMemberships(const GroupList& list, std::int32_t personId) {
    // Counts groups, not entries: a group that lists the id twice adds 1.
    return int(std::count_if(list.items.begin(), list.items.end(), [&](const Group& g) {
        return std::find(g.members.begin(), g.members.end(), personId) != g.members.end();
    }));
}

} // namespace lumora
