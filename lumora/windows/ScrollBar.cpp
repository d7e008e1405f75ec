/*
 * Keeps the state of a scroll bar, horizontal or vertical, and turns mouse and timer calls into
 * positions. Range, page and position share one unit, and positionEnd is kept equal to position
 * plus page. A press sets a held flag and scrolls at once, ScrollBar_Repeat goes on scrolling
 * while the flag stands, and the release clears it; a drag maps the pointer back to a position
 * instead. Hit tests use the thumb rectangle that ScrollBar_Draw last stored, so the bar must be
 * drawn before presses can find the thumb.
 */
#include "lumora/windows/ScrollBar.h"

#include "lumora/engine/Arrangement.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

namespace lumora {

namespace {

// This is both the size of a cell in the sheet and the square each arrow takes on the bar, so the
// track is the bar's length less 32.
constexpr int kArrowSize = 16;
// The arrow sheet: cells of 16 x 16 at these x (up, down, left, right) and rows.
constexpr int kArrowUpX = 1;
constexpr int kArrowDownX = 18;
constexpr int kArrowLeftX = 35;
constexpr int kArrowRightX = 52;
constexpr int kArrowRowNormal = 1;
constexpr int kArrowRowHeld = 18;
constexpr int kArrowRowGreyed = 35;

// The upper limit is applied before the lower one: with range 60 and page 100 the last position is
// -40, and the second test brings it back to 0. With range 250 and page 100, a position of 170
// becomes 150 and positionEnd 250.
void clampPosition(ScrollBar& bar) {
    const int last = bar.range - bar.page;
    if (bar.position > last)
        bar.position = last;
    if (bar.position < 0)
        bar.position = 0;
    bar.positionEnd = bar.position + bar.page;
}

// The delay restarts whenever a flag is set through here, also when it is set to 0.
void hold(std::int32_t& flag, ScrollBar& bar, int held) {
    flag = held;
    bar.repeatDelay = kScrollRepeatDelay;
}

void drawArrow(QPainter& painter, const QImage& sheet, int x, int y, int sheetX, int sheetY) {
    painter.drawImage(QPoint(x, y), sheet, QRect(sheetX, sheetY, kArrowSize, kArrowSize));
}

// A pen line from `from` to `to` without its end point, as the thumb's bevel is drawn.
void lineWithoutEnd(QPainter& painter, QPoint from, QPoint to) {
    if (from == to)
        return;
    // QPainter draws the end point too, so the end is pulled back by one pixel: from y 9 to y 2
    // the line stops at 3. This works for level and upright lines only.
    QPoint end = to;
    if (from.x() == to.x())
        end.ry() += from.y() < to.y() ? -1 : 1;
    else
        end.rx() += from.x() < to.x() ? -1 : 1;
    painter.drawLine(from, end);
}

} // namespace

// The page of 100 holds until ScrollBar_TakeIconScroll replaces it. The caller owns the bar.
std::unique_ptr<ScrollBar> ScrollBar_Create(int step, int horizontal) {
    auto bar = std::make_unique<ScrollBar>();
    bar->horizontal = horizontal;
    bar->step = step;
    bar->page = 100;
    bar->trackBrush = QBrush(QColor(235, 235, 235));
    bar->thumbBrush = QBrush(QColor(210, 210, 210));
    bar->shadowPen = QPen(QColor(128, 128, 128), 1, Qt::SolidLine);
    return bar;
}

void ScrollBar_Destroy(std::unique_ptr<ScrollBar>& holder) {
    holder.reset();
}

// Stops any press, drag or auto-scroll and empties the range. The rectangles, page, step and
// colours stay, so the bar needs a new range and enabling but no new layout.
void ScrollBar_Reset(ScrollBar& bar) {
    bar.dragging = 0;
    bar.firstArrowHeld = 0;
    bar.secondArrowHeld = 0;
    bar.firstPageHeld = 0;
    bar.secondPageHeld = 0;
    bar.repeatDelay = 0;
    bar.autoDirection = 0;
    bar.range = 0;
    bar.position = 0;
    bar.positionEnd = 0;
    bar.enabled = 0;
}

void ScrollBar_SetBarRect(ScrollBar& bar, int left, int top, int right, int bottom) {
    bar.bar = PaneRect{left, top, right, bottom};
    // Scrolling by 0 moves nothing but clamps the position again; on a disabled bar it does
    // nothing.
    ScrollBar_ScrollBy(bar, 0);
}

void ScrollBar_SetViewRect(ScrollBar& bar, int left, int top, int right, int bottom) {
    bar.view = PaneRect{left, top, right, bottom};
}

// n counts steps, not position units: n = -2 with a step of 10 takes 20 off the position before
// clamping.
void ScrollBar_ScrollBy(ScrollBar& bar, int n) {
    if (!bar.enabled)
        return;
    bar.position += n * bar.step;
    clampPosition(bar);
}

void ScrollBar_SetPosition(ScrollBar& bar, int position) {
    if (!bar.enabled)
        return;
    bar.position = position;
    clampPosition(bar);
}

// The values are taken as given, without clamping, and the end is worked out again from position
// and page.
void ScrollBar_TakeIconScroll(ScrollBar& bar, const IconScroll& scroll) {
    bar.enabled = scroll.enabled;
    bar.range = scroll.range;
    bar.page = scroll.page;
    bar.position = scroll.position;
    bar.positionEnd = scroll.position + scroll.page;
}

void ScrollBar_GiveIconScroll(const ScrollBar& bar, IconScroll& scroll) {
    scroll.enabled = bar.enabled;
    scroll.range = bar.range;
    scroll.page = bar.page;
    scroll.position = bar.position;
    scroll.pageEnd = bar.positionEnd;
}

// Returns 1 when the press was used and 0 when it was not. The thumb is tested first, then the
// arrow squares; what is left before or after the thumb scrolls by a page.
int ScrollBar_MouseDown(ScrollBar& bar, QPoint point) {
    const int x = point.x();
    const int y = point.y();
    const PaneRect& r = bar.bar;
    if (!r.contains(point))
        return 0;
    if (bar.thumb.contains(point)) {
        bar.dragging = 1;
        // The grip is the pointer's distance from the thumb's start. ScrollBar_MouseMove subtracts
        // it, so the thumb does not jump to the pointer when a drag begins.
        bar.grip = bar.horizontal ? x - bar.thumb.left : y - bar.thumb.top;
        return 1;
    }
    if (bar.horizontal) {
        if (x < r.left + kArrowSize && y < r.top + kArrowSize) {
            ScrollBar_SetFirstArrowHeld(bar, 1);
            ScrollBar_ScrollBy(bar, -1);
        } else if (x >= r.right - kArrowSize && y >= r.bottom - kArrowSize) {
            ScrollBar_SetSecondArrowHeld(bar, 1);
            ScrollBar_ScrollBy(bar, 1);
        } else if (x < bar.thumb.left) {
            ScrollBar_SetFirstPageHeld(bar, 1);
            ScrollBar_ScrollBy(bar, -kScrollPageSteps);
        } else if (x >= bar.thumb.right) {
            ScrollBar_SetSecondPageHeld(bar, 1);
            ScrollBar_ScrollBy(bar, kScrollPageSteps);
        } else {
            return 0;
        }
        return 1;
    }
    // Upright bars follow the same order, with both arrow squares at the left edge and y deciding
    // between the two page areas.
    if (x < r.left + kArrowSize && y < r.top + kArrowSize) {
        ScrollBar_SetFirstArrowHeld(bar, 1);
        ScrollBar_ScrollBy(bar, -1);
    } else if (x < r.left + kArrowSize && y >= r.bottom - kArrowSize) {
        ScrollBar_SetSecondArrowHeld(bar, 1);
        ScrollBar_ScrollBy(bar, 1);
    } else if (y < bar.thumb.top) {
        ScrollBar_SetFirstPageHeld(bar, 1);
        ScrollBar_ScrollBy(bar, -kScrollPageSteps);
    } else if (y >= bar.thumb.bottom) {
        ScrollBar_SetSecondPageHeld(bar, 1);
        ScrollBar_ScrollBy(bar, kScrollPageSteps);
    } else {
        return 0;
    }
    return 1;
}

int ScrollBar_MouseUp(ScrollBar& bar) {
    // One press through ScrollBar_MouseDown sets a single kind of state, so the first one found is
    // cleared and ends the search. 0 tells the caller that nothing was held here.
    if (bar.firstPageHeld || bar.secondPageHeld) {
        bar.firstPageHeld = 0;
        bar.secondPageHeld = 0;
        return 1;
    }
    if (bar.dragging) {
        bar.dragging = 0;
        return 1;
    }
    if (bar.firstArrowHeld) {
        bar.firstArrowHeld = 0;
        return 1;
    }
    if (bar.secondArrowHeld) {
        bar.secondArrowHeld = 0;
        return 1;
    }
    return 0;
}

int ScrollBar_MouseMove(ScrollBar& bar, QPoint point) {
    if (!bar.dragging)
        return 0;
    const int pointer = bar.horizontal ? point.x() : point.y();
    const int start = bar.horizontal ? bar.bar.left : bar.bar.top;
    const int track = (bar.horizontal ? bar.bar.width() : bar.bar.height()) - 2 * kArrowSize;
    // A bar too short for a track has no thumb to follow.
    if (track <= 0)
        return 1;
    // The reverse of the thumb placing in ScrollBar_Draw. For a bar at 0 with a track of 200,
    // range 1000 and grip 5, a pointer at 71 gives (71 - 5 - 16) * 1000 / 200 = 250. The product
    // is made in 64 bits so that a large range cannot overflow it.
    const qint64 position = qint64(pointer - bar.grip - start - kArrowSize) * bar.range / track;
    // The value is cut to int size before the cast; ScrollBar_SetPosition then brings it into the
    // range.
    ScrollBar_SetPosition(bar, int(std::clamp<qint64>(position, INT32_MIN, INT32_MAX)));
    return 1;
}

int ScrollBar_Repeat(ScrollBar& bar) {
    // Meant for regular calls: each one first uses up a unit of the delay, so a press scrolls once
    // at once and again only after the pause. 1 tells the caller that a held part asked for
    // scrolling, even if the position was already at its end.
    if (bar.repeatDelay > 0) {
        --bar.repeatDelay;
        return 0;
    }
    if (bar.firstArrowHeld)
        ScrollBar_ScrollBy(bar, -1);
    else if (bar.secondArrowHeld)
        ScrollBar_ScrollBy(bar, 1);
    else if (bar.secondPageHeld)
        ScrollBar_ScrollBy(bar, kScrollPageSteps);
    else if (bar.firstPageHeld)
        ScrollBar_ScrollBy(bar, -kScrollPageSteps);
    else
        return 0;
    return 1;
}

// 1 scrolls towards the start and 2 towards the end; with other values ScrollBar_AutoScroll stops
// and sets the direction to 0.
void ScrollBar_SetAutoScroll(ScrollBar& bar, int direction) {
    bar.autoDirection = direction;
}

int ScrollBar_AutoScroll(ScrollBar& bar, int amount) {
    // A disabled bar has nothing to scroll (its range less page is negative).
    if (bar.enabled) {
        const int last = bar.range - bar.page;
        if (bar.autoDirection == 1 && bar.position > 0) {
            // The amount is in position units, not steps, and the move stops at the end: position
            // 5 less 8 gives 0.
            bar.position = std::max(0, bar.position - amount);
            bar.positionEnd = bar.position + bar.page;
            return 1;
        }
        if (bar.autoDirection == 2 && bar.position != last) {
            bar.position = std::min(last, bar.position + amount);
            bar.positionEnd = bar.position + bar.page;
            return 2;
        }
    }
    // Reaching an end clears the direction, so later calls return 0 until ScrollBar_SetAutoScroll
    // sets it again.
    bar.autoDirection = 0;
    return 0;
}

// dx and dy shift the painting only. The bar's own rectangles stay unshifted, as the mouse
// functions expect them.
void ScrollBar_Draw(QPainter& target, ScrollBar& bar, const PaneGraphics& graphics, int dx, int dy) {
    const PaneRect& r = bar.bar;
    const QImage& sheet = graphics.arrows;
    target.save();
    target.setRenderHint(QPainter::Antialiasing, false);
    target.fillRect(QRect(r.left + dx, r.top + dy, r.width(), r.height()), bar.trackBrush);

    const int firstX = bar.horizontal ? kArrowLeftX : kArrowUpX;
    const int secondX = bar.horizontal ? kArrowRightX : kArrowDownX;
    const QPoint first(r.left + dx, r.top + dy);
    const QPoint second = bar.horizontal ? QPoint(r.right - kArrowSize + dx, r.bottom - kArrowSize + dy)
                                         : QPoint(r.left + dx, r.bottom - kArrowSize + dy);
    // A bar without a range has no thumb to place: it shows as disabled.
    if (!bar.enabled || bar.range <= 0) {
        drawArrow(target, sheet, first.x(), first.y(), firstX, kArrowRowGreyed);
        drawArrow(target, sheet, second.x(), second.y(), secondX, kArrowRowGreyed);
        target.restore();
        return;
    }
    drawArrow(target, sheet, first.x(), first.y(), firstX, bar.firstArrowHeld ? kArrowRowHeld : kArrowRowNormal);
    drawArrow(target, sheet, second.x(), second.y(), secondX, bar.secondArrowHeld ? kArrowRowHeld : kArrowRowNormal);

    const int track = (bar.horizontal ? r.width() : r.height()) - 2 * kArrowSize;
    const int origin = (bar.horizontal ? r.left : r.top) + kArrowSize;
    // With range 1000, page 100, position 250, a track of 200 and the origin at 16, the thumb runs
    // from 66 to 86.
    const int thumbStart = int(qint64(bar.position) * track / bar.range) + origin;
    // A thumb is at least 8 pixels long so that it can still be gripped: a page of 100 in a range
    // of 10000 would give only 2.
    const int thumbEnd = std::max(thumbStart + 8, int(qint64(bar.positionEnd) * track / bar.range) + origin);
    PaneRect thumb = bar.horizontal ? PaneRect{thumbStart, r.top, thumbEnd, r.bottom}
                                    : PaneRect{r.left, thumbStart, r.right, thumbEnd};

    const int left = thumb.left + dx;
    const int top = thumb.top + dy;
    const int right = thumb.right + dx;
    const int bottom = thumb.bottom + dy;
    target.fillRect(QRect(left, top, right - left, bottom - top), bar.thumbBrush);
    target.setBrush(Qt::NoBrush);
    target.setPen(QPen(Qt::white, 1));
    lineWithoutEnd(target, QPoint(left + 1, bottom - 1), QPoint(left + 1, top + 1));
    lineWithoutEnd(target, QPoint(left + 1, top + 1), QPoint(right, top + 1));
    // The order of the pens matters: black overpaints the white line's last pixel at the right
    // edge, and the shadow then covers the white one just inside it.
    target.setPen(QPen(Qt::black, 1));
    lineWithoutEnd(target, QPoint(left, bottom - 1), QPoint(right - 1, bottom - 1));
    lineWithoutEnd(target, QPoint(right - 1, bottom - 1), QPoint(right - 1, top - 1));
    target.setPen(bar.shadowPen);
    lineWithoutEnd(target, QPoint(left + 1, bottom - 2), QPoint(right - 2, bottom - 2));
    lineWithoutEnd(target, QPoint(right - 2, bottom - 2), QPoint(right - 2, top));

    // While a page area is held, the track between its arrow and the thumb is filled black; the
    // stretch shrinks as the thumb moves closer.
    if (bar.firstPageHeld) {
        const QRect held =
            bar.horizontal ? QRect(r.left + kArrowSize + dx, r.top + dy, thumb.left - r.left - kArrowSize, r.height())
                           : QRect(r.left + dx, r.top + kArrowSize + dy, r.width(), thumb.top - r.top - kArrowSize);
        target.fillRect(held, Qt::black);
    }
    if (bar.secondPageHeld) {
        const QRect held = bar.horizontal
                               ? QRect(thumb.right + dx, r.top + dy, r.right - kArrowSize - thumb.right, r.height())
                               : QRect(r.left + dx, thumb.bottom + dy, r.width(), r.bottom - kArrowSize - thumb.bottom);
        target.fillRect(held, Qt::black);
    }
    // Stored without dx and dy for the next ScrollBar_MouseDown.
    bar.thumb = thumb;
    target.restore();
}

// The four setters go through hold and so restart the repeat delay, whereas ScrollBar_MouseUp
// clears the flags directly and leaves the delay alone.
void ScrollBar_SetFirstArrowHeld(ScrollBar& bar, int held) {
    hold(bar.firstArrowHeld, bar, held);
}
void ScrollBar_SetSecondArrowHeld(ScrollBar& bar, int held) {
    hold(bar.secondArrowHeld, bar, held);
}
void ScrollBar_SetFirstPageHeld(ScrollBar& bar, int held) {
    hold(bar.firstPageHeld, bar, held);
}
void ScrollBar_SetSecondPageHeld(ScrollBar& bar, int held) {
    hold(bar.secondPageHeld, bar, held);
}
int ScrollBar_FirstArrowHeld(const ScrollBar& bar) {
    return bar.firstArrowHeld;
}
int ScrollBar_SecondArrowHeld(const ScrollBar& bar) {
    return bar.secondArrowHeld;
}
int ScrollBar_FirstPageHeld(const ScrollBar& bar) {
    return bar.firstPageHeld;
}
int ScrollBar_SecondPageHeld(const ScrollBar& bar) {
    return bar.secondPageHeld;
}
// Sets the flag alone: the grip keeps its last value, which ScrollBar_MouseMove will use.
void ScrollBar_SetDragging(ScrollBar& bar, int dragging) {
    bar.dragging = dragging;
}

} // namespace lumora
