/*
 * Checks that a BusyPointer shows its pointer while it lives and, on leaving its scope, puts back
 * the one it found. The fixture records each display call in a list, so the tests can check the
 * order of changes as well as the pointer in force.
 */
#include "platform/BusyPointer.h"

#include <QList>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;

namespace {

// What the display was asked to show, in order.
class BusyPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before the recorder is set, so this change does not land in `shown`.
        setMousePointer(vbDefault);
        setMousePointerDisplay([this](int pointer) { shown << pointer; });
    }
    void TearDown() override {
        // The recorder holds `this`, so it goes before the reset and before the fixture dies.
        setMousePointerDisplay({});
        setMousePointer(vbDefault);
    }
    QList<int> shown;
};

int busyThenReturn(bool early) {
    BusyPointer busy;
    // The return value is read before `busy` is destroyed, so the caller gets the busy pointer.
    if (early)
        return mousePointer();
    return -1;
}

} // namespace

TEST_F(BusyPointerTest, PutsBackThePointerOnEveryWayOut) {
    EXPECT_EQ(busyThenReturn(true), vbHourglass);
    EXPECT_EQ(mousePointer(), vbDefault);
    EXPECT_EQ(busyThenReturn(false), -1);
    EXPECT_EQ(mousePointer(), vbDefault);
    EXPECT_THROW(
        {
            BusyPointer busy;
            throw std::runtime_error("fails part way");
        },
        std::runtime_error);
    EXPECT_EQ(mousePointer(), vbDefault);
    EXPECT_EQ(shown, (QList<int>{vbHourglass, vbDefault, vbHourglass, vbDefault, vbHourglass, vbDefault}));
}

TEST_F(BusyPointerTest, NestedWorkLeavesTheOuterPointer) {
    setMousePointer(vbCrosshair);
    {
        BusyPointer outer;
        {
            BusyPointer inner(vbArrowHourglass);
            EXPECT_EQ(mousePointer(), vbArrowHourglass);
        }
        EXPECT_EQ(mousePointer(), vbHourglass);
    }
    EXPECT_EQ(mousePointer(), vbCrosshair);
}
