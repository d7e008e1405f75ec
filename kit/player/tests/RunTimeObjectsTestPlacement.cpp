// The arithmetic of placing the player's controls and of state requests.
#include "kit/player/QzPlacement.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(RunTimeObjectsPlacement, AlignmentWordsSetTheirAnchorsWithCase) {
    EXPECT_EQ(AnchorsFromAlignment("left,top,right,bottom"), (QzAnchors{true, true, true, true}));
    EXPECT_EQ(AnchorsFromAlignment("right"), (QzAnchors{false, false, true, false}));
    EXPECT_EQ(AnchorsFromAlignment("Left Top"), (QzAnchors{}));
    EXPECT_EQ(AnchorsFromAlignment(""), (QzAnchors{}));
}
