// Placing a window that opens on its own inside the free area of its screen.
#include "platform/ui/ScreenPlacement.h"

#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform::ui;

TEST(PlaceInsideScreen, Position) {
    const QRect area(0, 24, 1280, 876); // a screen of 1280 x 900 with a panel of 24 at the top
    const struct {
        QSize size;
        QPoint leftTop;
    } cases[] = {
        {{640, 600}, {320, 162}}, // centred in the free area
        {{1280, 876}, {0, 24}},   // as large as the area: exactly on it
        {{800, 1000}, {240, 24}}, // too tall: the top edge stays on the screen
        {{1400, 300}, {0, 312}},  // too wide: the left edge stays on the screen
    };
    for (const auto& c : cases) {
        EXPECT_EQ(insideScreenPosition(area, c.size), c.leftTop) << c.size.width() << "x" << c.size.height();
        if (c.size.width() <= area.width() && c.size.height() <= area.height()) {
            EXPECT_TRUE(area.contains(QRect(insideScreenPosition(area, c.size), c.size)));
        }
    }
}

TEST(PlaceInsideScreen, MovesTheWindowIntoTheFreeAreaOfItsScreen) {
    QWidget window;
    window.resize(300, 200);
    window.move(-500, 5000);
    placeInsideScreen(&window);
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.x() << "," << window.y();
}
