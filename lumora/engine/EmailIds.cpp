/*
 * Hands out email ids per account from memory; a separate call writes the last one given into the
 * settings file.
 */
#include "lumora/engine/EmailIds.h"

#include "lumora/engine/Settings.h"

#include <algorithm>

namespace lumora {

EmailIds::EmailIds(const QString& programFolder) : m_programFolder(programFolder) {}

std::int32_t EmailIds::take(const QString& accountFolder, std::int32_t stored) {
    Account& a = m_accounts[accountFolder];
    a.durable = std::max(a.durable, stored);
    // With 7 given and 5 stored the next id is 8; with 9 stored it is 10.
    a.given = std::max(a.given, stored) + 1;
    return a.given;
}

std::int32_t EmailIds::take(const QString& accountFolder) {
    return take(accountFolder, UserSettings_StoredLastEmailId(m_programFolder, accountFolder));
}

bool EmailIds::makeDurable(const QString& accountFolder) {
    Account& a = m_accounts[accountFolder];
    if (a.durable >= a.given)
        return true;
    // Loaded just before the save, so that the other settings go back as the file has them.
    UserSettings u;
    UserSettings_Load(u, m_programFolder, accountFolder);
    if (u.lastEmailId < a.given) {
        u.lastEmailId = a.given;
        if (!UserSettings_Save(u, m_programFolder, accountFolder))
            return false;
    }
    a.durable = std::max(a.given, u.lastEmailId);
    return true;
}

} // namespace lumora
