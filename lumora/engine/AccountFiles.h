#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What the per-account stores (address book, folders, groups, standard replies) share: where their
// files lie, how a file is read whole within the stores' size bound, and how a store is written back.
namespace lumora {

// Load results of the stores: the file was refused as damaged.
inline constexpr int kStoreRefused = -1;

// program folder + "/Accounts/" + account folder + "/" + file name, as the stores' boxes show it.
QString accountFilePath(const QString& programFolder, const QString& accountFolder, const QString& fileName);

enum class StoreFileLoad { Missing, Read, Refused };

// Reads the account's store file whole and hands its bytes to `parse`. Refused, after the "out of date
// or corrupt" box, when the file is unreadable, larger than any store, or `parse` rejects it; the file
// is left as it is. An account folder name that is not one plain folder name has no files.
StoreFileLoad loadAccountStore(const QString& programFolder, const QString& accountFolder, const QString& fileName,
                               const std::function<bool(const QByteArray&)>& parse);

// Writes a whole store through a temporary file and a rename; false when it could not be written (the
// old file is then as it was), also for an account folder name that is not one plain folder name.
// When `keepRefused` is set (the store's last load refused the file on disk), that file is first
// copied to "<file>.damaged" so that replacing it loses nothing; `keepRefused` is cleared once the store
// is written.
bool writeAccountStore(const QString& programFolder, const QString& accountFolder, const QString& fileName,
                       const QByteArray& bytes, bool& keepRefused);
// The same, and on failure the "Couldn't save" box with the file's path: 1 or 0.
int saveAccountStore(const QString& programFolder, const QString& accountFolder, const QString& fileName,
                     const QByteArray& bytes, bool& keepRefused);

} // namespace lumora
