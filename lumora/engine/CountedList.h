#pragma once

#include "lumora/engine/AccountFiles.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace lumora {

// The counted list head the groups and the standard replies share: a count and the entries in the
// order they were added; entries are never reordered.
template <typename T> struct CountedList {
    std::vector<T> items;
    // The last load refused the file on disk: the next save keeps a copy of it first.
    bool refusedFile = false;

    std::int32_t count() const { return std::int32_t(items.size()); }
    bool validIndex(int index) const { return index >= 0 && index < count(); }
};

// A new list head: no entries.
template <typename T> std::unique_ptr<CountedList<T>> Lists_Create() {
    return std::make_unique<CountedList<T>>();
}

// Puts a new empty list into the holder and reads the account's store file into it with
// `parse(bytes, list)`: 1 when it was read, 0 when there is none (the list stays empty), kStoreRefused
// when it is damaged (the "out of date or corrupt" box, an empty list, the file left as it is).
template <typename T, typename Parse>
int loadCountedList(std::unique_ptr<CountedList<T>>& holder, const QString& programFolder, const QString& accountFolder,
                    const QString& fileName, Parse parse) {
    holder = Lists_Create<T>();
    switch (loadAccountStore(programFolder, accountFolder, fileName,
                             [&](const QByteArray& bytes) { return parse(bytes, *holder); })) {
    case StoreFileLoad::Missing:
        return 0;
    case StoreFileLoad::Read:
        return 1;
    case StoreFileLoad::Refused:
        break;
    }
    holder->refusedFile = true;
    return kStoreRefused;
}

} // namespace lumora
