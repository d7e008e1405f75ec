#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the per-account stores (address book, folders, groups, standard replies) share: where their
// files lie, how a file is read whole with its size bounded, how a damaged file is refused, and how a
// store is written back.
namespace lumora {

// No store file of an account is read when it is larger than this; such a file is refused as damaged.
inline constexpr qint64 kMaxAccountStoreBytes = 64 * 1024 * 1024;

// Load results of the stores whose load returns a version: the file was refused as damaged.
inline constexpr int kStoreRefused = -1;

// program folder + "/Accounts/" + account folder name + "/" + file name.
QString accountFilePath(const QString& programFolder, const QString& accountFolder, const QString& fileName);

// A store file read whole.
struct StoreFileRead {
    // Refused: present but not a readable file within the size bound.
    enum class State { Missing, Read, Refused } state = State::Missing;
    QByteArray bytes;
};
StoreFileRead readAccountStore(const QString& path);

// The box a store shows when it refuses its file: "This file appears to be out of date or corrupt:"
// with the file's name, title "Lumora Email", warning icon.
void showStoreCorrupt(const QString& fileName);

// Writes a whole store through a temporary file and a rename. When `keepRefused` is set (the store's
// last load refused the file on disk), that file is first copied to "<path>.damaged" so that replacing
// it loses nothing; `keepRefused` is cleared once the store is written. The old file is untouched when
// the write fails.
bool writeAccountStore(const QString& path, const QByteArray& bytes, bool* keepRefused = nullptr);

} // namespace lumora
