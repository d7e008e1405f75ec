#pragma once

#include <QString>

#include <cstdint>
#include <map>

// The ids of an account's emails. Each is given once, whatever fails, switches or exits: one allocator serves the
// program, and the window's new emails and the filing of received mail both take their ids from it. It remembers
// per account the last id it gave, so that neither a load of the account's settings (older than ids given since)
// nor a store that failed lets an id be given again; the settings file may lag behind it only until the ids are
// made durable, which happens before anything on the disk names them.
namespace lumora {

class EmailIds {
public:
    explicit EmailIds(const QString& programFolder);

    // The account's next id: one past the last this allocator gave and `stored`, the last id of the account's
    // settings file as the caller has just read it.
    std::int32_t take(const QString& accountFolder, std::int32_t stored);
    // The same, the settings file read for it.
    std::int32_t take(const QString& accountFolder);
    // Writes the last id given into the account's settings file unless it holds it already; false when that
    // write failed (the ids stay given all the same).
    bool makeDurable(const QString& accountFolder);

private:
    struct Account {
        std::int32_t given = 0;
        std::int32_t durable = 0;
    };
    QString m_programFolder;
    std::map<QString, Account> m_accounts; // by account folder
};

} // namespace lumora
