/*
 * Pins the generator to fixed number sequences for given seeds, both for separate objects and for
 * the one the program shares.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace {
// Takes the generator by reference, so the caller's own sequence moves on by n values.
std::vector<int> draw(Random& r, int n) {
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(r.next());
    return values;
}
} // namespace

TEST(Random, KnownSequences) {
    struct Case {
        quint32 seed;
        std::vector<int> values;
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}},
        {0, {38, 7719, 21238, 2437, 8855}},
        {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308}}, // the state wraps at 32 bits
    };
    for (const auto& c : cases) {
        Random r;
        r.seed(c.seed);
        EXPECT_EQ(draw(r, int(c.values.size())), c.values) << "seed " << c.seed;
    }
}

TEST(Random, ProgramGeneratorCanBeSeeded) {
    programRandom().seed(1);
    EXPECT_EQ(draw(programRandom(), 3), (std::vector<int>{41, 18467, 6334}));
    // Reseeding starts the sequence again, wherever it stood.
    programRandom().seed(1);
    // Three values were drawn before, so without the restart this would be 26500, the fourth value
    // for seed 1.
    EXPECT_EQ(programRandom().next(), 41);
}
