/*
 * Checks that two coordinates packed into one int come back unchanged, a negative one included.
 */
#include "lumora/windows/MainWindow.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(MainWindowTest, HitTestPointsPackSignedCoordinates) {
    const int point = packPoint(-5, 300);
    EXPECT_EQ(pointX(point), -5);
    EXPECT_EQ(pointY(point), 300);
}

} // namespace
} // namespace lumora
