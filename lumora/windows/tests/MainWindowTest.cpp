#include "lumora/windows/MainWindow.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(MainWindowTest, MousePointsPackSignedCoordinates) {
    const LPARAM point = makePoint(-5, 300);
    EXPECT_EQ(pointX(point), -5);
    EXPECT_EQ(pointY(point), 300);
}

} // namespace
} // namespace lumora
