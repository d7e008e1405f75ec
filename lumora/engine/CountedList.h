#pragma once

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

} // namespace lumora
