/*
 * Finds a word's entry in a store through an open-addressed hash table with linear probing. add()
 * and find() build the same key from bucket and characters, start at the slot its hash gives and
 * walk on until they meet the word or an empty slot. The slots hold only offsets, so both need the
 * store whose entries were indexed, with those entries still at the same places.
 */
#include "lumora/engine/WordIndex.h"

#include <cstring>

namespace lumora {

namespace {

constexpr std::uint64_t kEntryBits = 0xFFFFFF;

// 24 bits of the word's hash above its 16-bit bucket, above the 24 bits of the entry's offset.
std::uint64_t keyOf(std::int32_t bucket, const char* tail, int length) {
    // The bucket goes into the hash as well, so equal tails in different buckets start at
    // different places as a rule.
    std::uint64_t h = 0xCBF29CE484222325ULL ^ std::uint64_t(std::uint32_t(bucket));
    for (int i = 0; i < length; ++i)
        h = (h ^ std::uint8_t(tail[i])) * 0x100000001B3ULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    return (h >> 40) << 40 | std::uint64_t(std::uint16_t(bucket)) << 24;
}

std::size_t placeOf(std::uint64_t key) {
    return std::size_t(key >> 40);
}

// The stored characters end with their zero byte: the comparison stops there at the latest, so it never
// reads past the entry.
bool sameTail(const std::uint8_t* stored, const char* tail, int length) {
    // For the tail "cat", a stored "cats" agrees for three characters but has no zero byte next,
    // so it is no match.
    int i = 0;
    while (i < length && stored[i] != 0 && stored[i] == std::uint8_t(tail[i]))
        ++i;
    return i == length && stored[i] == 0;
}

} // namespace

void WordIndex::clear() {
    m_slots.clear();
    m_count = 0;
}

std::int32_t WordIndex::find(const std::uint8_t* store, std::int32_t bucket, const char* tail, int tailLength) const {
    if (m_slots.empty())
        return 0;
    const std::uint64_t key = keyOf(bucket, tail, tailLength);
    const std::size_t mask = m_slots.size() - 1;
    // Ends because the table is never full: add() keeps at least a quarter of the slots empty.
    for (std::size_t i = placeOf(key) & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_slots[i];
        if (slot == 0)
            return 0;
        const auto entry = std::int32_t(slot & kEntryBits);
        // Different words can share the 24 hash bits, so the characters decide.
        if ((slot & ~kEntryBits) == key && sameTail(store + entry + m_tailAt, tail, tailLength))
            return entry;
    }
}

void WordIndex::prefetch(std::int32_t bucket, const char* tail, int tailLength) const {
    // Only a hint to the processor; it changes no result.
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[placeOf(keyOf(bucket, tail, tailLength)) & (m_slots.size() - 1)]);
}

// Offset 0 is refused because a zero slot means empty. As the first of two like words stays,
// entries must be added in the order of their chain.
void WordIndex::add(const std::uint8_t* store, std::int32_t bucket, std::int32_t entry) {
    // Both stores' links are 24-bit, so every entry's offset fits; a bucket fits 16 bits.
    if (entry <= 0 || std::uint64_t(entry) > kEntryBits || bucket < 0 || bucket > 0xFFFF)
        return;
    // Grown before the mask is taken, which depends on the size. 1024 slots hold 768 entries; the
    // next add doubles them.
    if (std::size_t(m_count + 1) * 4 > m_slots.size() * 3)
        grow();
    const char* tail = reinterpret_cast<const char*>(store + entry + m_tailAt);
    const int length = int(std::strlen(tail));
    const std::uint64_t key = keyOf(bucket, tail, length);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = placeOf(key) & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_slots[i];
        if (slot == 0) {
            m_slots[i] = key | std::uint64_t(entry);
            ++m_count;
            return;
        }
        if ((slot & ~kEntryBits) == key && sameTail(store + (slot & kEntryBits) + m_tailAt, tail, length))
            return;
    }
}

void WordIndex::grow() {
    std::vector<std::uint64_t> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    const std::size_t mask = m_slots.size() - 1;
    // The slots carry their hash bits, so they are placed anew without the store, and as no two
    // hold the same word nothing needs comparing.
    for (const std::uint64_t slot : old) {
        if (slot == 0)
            continue;
        std::size_t i = placeOf(slot) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

} // namespace lumora
