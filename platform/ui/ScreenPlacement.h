#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform::ui {

// Where a window of `size` (its frame, as far as known) goes in the free `area` of a screen: in the
// middle, and wholly inside as far as its size allows; one wider or taller than the area keeps its left
// or top edge on the screen.
QPoint insideScreenPosition(const QRect& area, const QSize& size);

// Moves a window that opens on its own to insideScreenPosition() in the free area of its screen (the
// primary screen when it has none yet), so that the window manager does not put it partly off the screen.
void placeInsideScreen(QWidget* window);

} // namespace platform::ui
