/*
 * Centres a window in the free area of its screen, working out the position from plain rectangles
 * before moving the window.
 */
#include "platform/ui/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform::ui {

QPoint insideScreenPosition(const QRect& area, const QSize& size) {
    // For an area 1000 wide, a window of 1200 gives -100, raised to 0.
    const int left = area.left() + std::max(0, (area.width() - size.width()) / 2);
    const int top = area.top() + std::max(0, (area.height() - size.height()) / 2);
    return {left, top};
}

void placeInsideScreen(QWidget* window) {
    if (!window)
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->move(insideScreenPosition(screen->availableGeometry(), window->frameGeometry().size()));
}

} // namespace platform::ui
