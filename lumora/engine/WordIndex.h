#pragma once

#include <cstdint>
#include <vector>

// An in-memory index over a store of chained word entries (the junk predictor's and the spelling
// dictionaries'): a word is found by a hash of the whole word rather than by walking its bucket's chain,
// so that a lookup costs the same however many words the store holds. A word is its bucket (the class of
// its first characters, as the store files it) and the characters its entry holds, which end with a zero
// byte `tailAt` bytes into the entry; both come from the store's own bytes, so the index matches exactly
// what a walk of the chain matches. Only offsets are kept: nothing of it is written, and the stores' files
// stay as they are.
namespace lumora {

class WordIndex {
public:
    explicit WordIndex(int tailAt) : m_tailAt(tailAt) {}

    void clear();
    std::int32_t size() const { return m_count; }
    // The entry whose bucket and stored characters are these, 0 when none.
    std::int32_t find(const std::uint8_t* store, std::int32_t bucket, const char* tail, int tailLength) const;
    // Asks for the slot where the word's search starts, so that a run of lookups waits for memory side by side.
    void prefetch(std::int32_t bucket, const char* tail, int tailLength) const;
    // Indexes the entry at `entry` of `bucket`, unless a word alike is indexed already: the first entry of a
    // chain is the one its walk meets.
    void add(const std::uint8_t* store, std::int32_t bucket, std::int32_t entry);

private:
    void grow();

    int m_tailAt;
    std::int32_t m_count = 0;
    // A power of two long, at most three quarters full (neighbouring slots share a cache line, so a longer
    // probe costs little, and a smaller table stays in the cache). A slot holds an entry's offset (24 bits,
    // as the stores' links; 0 for none), its bucket (16 bits) and 24 bits of its word's hash, which also
    // place it.
    std::vector<std::uint64_t> m_slots;
};

} // namespace lumora
