#pragma once

#include "lumora/windows/PaneGraphics.h"

#include <QBrush>
#include <QPen>
#include <QPoint>

#include <cstdint>
#include <memory>

class QPainter;

// The main window's own scroll bars: the horizontal one under the icon field and the vertical one of the
// text pane. A plain record with operations; the window passes it mouse events and timer ticks and
// repaints the pane it belongs to when an operation reports a change.
namespace lumora {

struct IconScroll;

struct ScrollBar {
    std::int32_t horizontal = 0; // 1 horizontal, 0 vertical
    QBrush trackBrush;
    QBrush thumbBrush;
    QPen shadowPen;
    PaneRect bar;   // client coordinates
    PaneRect view;  // the scrolled view, kept for the callers
    PaneRect thumb; // client coordinates, set by the last paint
    std::int32_t step = 0;
    std::int32_t dragging = 0;
    std::int32_t grip = 0;
    std::int32_t firstArrowHeld = 0;
    std::int32_t secondArrowHeld = 0;
    std::int32_t firstPageHeld = 0;
    std::int32_t secondPageHeld = 0;
    std::int32_t repeatDelay = 0;
    std::int32_t autoDirection = 0; // 0 none, 1 back (up), 2 forward (down)
    std::int32_t enabled = 0;
    std::int32_t range = 0;
    std::int32_t page = 100;
    std::int32_t position = 0;
    std::int32_t positionEnd = 0;
};

// Ticks to wait after a press before a held arrow or page repeats.
inline constexpr std::int32_t kScrollRepeatDelay = 3;
// Steps scrolled by a press on the track.
inline constexpr std::int32_t kScrollPageSteps = 6;

std::unique_ptr<ScrollBar> ScrollBar_Create(int step, int horizontal);
void ScrollBar_Destroy(std::unique_ptr<ScrollBar>& holder);
void ScrollBar_Reset(ScrollBar& bar);
void ScrollBar_SetBarRect(ScrollBar& bar, int left, int top, int right, int bottom);
void ScrollBar_SetViewRect(ScrollBar& bar, int left, int top, int right, int bottom);
// Nothing on a disabled bar; else the position moves by n steps, held to 0 .. range - page.
void ScrollBar_ScrollBy(ScrollBar& bar, int n);
void ScrollBar_SetPosition(ScrollBar& bar, int position);
// The icon field's range, page, position and enabled flag as the arrangement keeps them, both ways.
void ScrollBar_TakeIconScroll(ScrollBar& bar, const IconScroll& scroll);
void ScrollBar_GiveIconScroll(const ScrollBar& bar, IconScroll& scroll);

// 1 when the press at the client point hit the bar (the caller repaints).
int ScrollBar_MouseDown(ScrollBar& bar, QPoint point);
// 1 when something was held or dragged.
int ScrollBar_MouseUp(ScrollBar& bar);
// 1 while dragging; the position follows the pointer.
int ScrollBar_MouseMove(ScrollBar& bar, QPoint point);
// On every timer tick: 1 when a held arrow or page scrolled.
int ScrollBar_Repeat(ScrollBar& bar);
void ScrollBar_SetAutoScroll(ScrollBar& bar, int direction);
// On every timer tick while a selection is dragged past the pane: 0 none, 1 scrolled back, 2 forward.
int ScrollBar_AutoScroll(ScrollBar& bar, int amount);
// Paints the bar at its client rectangle shifted by (dx, dy), the origin of the pane buffer, and keeps
// the thumb's client rectangle for the hit tests.
void ScrollBar_Draw(QPainter& target, ScrollBar& bar, const PaneGraphics& graphics, int dx, int dy);

// Setting a held flag also sets the repeat delay.
void ScrollBar_SetFirstArrowHeld(ScrollBar& bar, int held);
void ScrollBar_SetSecondArrowHeld(ScrollBar& bar, int held);
void ScrollBar_SetFirstPageHeld(ScrollBar& bar, int held);
void ScrollBar_SetSecondPageHeld(ScrollBar& bar, int held);
int ScrollBar_FirstArrowHeld(const ScrollBar& bar);
int ScrollBar_SecondArrowHeld(const ScrollBar& bar);
int ScrollBar_FirstPageHeld(const ScrollBar& bar);
int ScrollBar_SecondPageHeld(const ScrollBar& bar);
void ScrollBar_SetDragging(ScrollBar& bar, int dragging);

} // namespace lumora
