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

TEST(RunTimeObjectsPlacement, SpansFollowTheirAnchorsAndScaleWithoutThem) {
    // window 600 wide, skin 400, design 400: 200 more than designed.
    struct Case {
        bool nearAnchor, farAnchor;
        QzSpan expected;
    } cases[] = {
        {true, true, {10, 300}},   // stretches with the window
        {true, false, {10, 100}},  // stays
        {false, true, {210, 100}}, // moves with the far edge
        {false, false, {15, 100}}, // 10 / 400 * 600
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceSpan(10, 100, c.nearAnchor, c.farAnchor, 600, 400, 400), c.expected)
            << c.nearAnchor << c.farAnchor;
    // Proportional positions round halves to even: 5 * 300 / 200 = 7.5 -> 8, 3 * 300 / 200 = 4.5 -> 4.
    EXPECT_EQ(PlaceSpan(5, 1, false, false, 300, 200, 200).Pos, 8);
    EXPECT_EQ(PlaceSpan(3, 1, false, false, 300, 200, 200).Pos, 4);
    // A design without a size keeps the designed position instead of dividing by zero.
    EXPECT_EQ(PlaceSpan(30, 50, false, false, 600, 400, 0), (QzSpan{30, 50}));
}

TEST(RunTimeObjectsPlacement, AnchorsCarryControlsThroughParentResizes) {
    const QRect control(10, 20, 100, 50);
    const QSize from(400, 300), to(500, 360);
    EXPECT_EQ(FollowAnchors(control, {true, true, false, false}, from, to), control);
    EXPECT_EQ(FollowAnchors(control, {true, true, true, true}, from, to), QRect(10, 20, 200, 110));
    EXPECT_EQ(FollowAnchors(control, {false, false, true, true}, from, to), QRect(110, 80, 100, 50));
    // Neither side: the centre keeps its relative place (60 of 400 -> 75 of 500; 45 of 300 -> 54 of 360).
    EXPECT_EQ(FollowAnchors(control, {}, from, to), QRect(25, 29, 100, 50));
}

TEST(RunTimeObjectsPlacement, StateRequestsSplitNameAndSize) {
    struct Case {
        const char* text;
        const char* name;
        bool resize;
        int width, height;
    } cases[] = {
        {"Night", "Night", false, 0, 0},
        {"Night,640,480", "Night", true, 640, 480},
        {"Night,640", "Night", false, 0, 0},
        {"Night,0,480", "Night", false, 0, 480},
        {"Night,640,-1", "Night", false, 640, -1},
        {"Night,64x,480", "Night", false, 0, 480},
        {"Night, 640,480", "Night", false, 0, 480},
        {",640,480", "", true, 640, 480},
        {"Night,640,480,2", "Night", false, 640, 0},
    };
    for (const Case& c : cases) {
        const QzStateRequest r = ParseStateRequest(c.text);
        EXPECT_EQ(r.Name, c.name) << c.text;
        EXPECT_EQ(r.ShouldResize(), c.resize) << c.text;
        if (c.resize) {
            EXPECT_EQ(r.Width, c.width) << c.text;
            EXPECT_EQ(r.Height, c.height) << c.text;
        }
    }
}
