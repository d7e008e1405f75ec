#include "lumora/windows/ScrollBar.h"

#include "lumora/engine/Arrangement.h"

#include <QPainter>

namespace lumora {

std::unique_ptr<ScrollBar> ScrollBar_Create(int step, int horizontal) {
    auto bar = std::make_unique<ScrollBar>();
    bar->step = step;
    bar->horizontal = horizontal;
    return bar;
}

void ScrollBar_Destroy(std::unique_ptr<ScrollBar>& holder) {
    holder.reset();
}
void ScrollBar_Reset(ScrollBar&) {}
void ScrollBar_SetBarRect(ScrollBar&, int, int, int, int) {}
void ScrollBar_SetViewRect(ScrollBar&, int, int, int, int) {}
void ScrollBar_ScrollBy(ScrollBar&, int) {}
void ScrollBar_SetPosition(ScrollBar&, int) {}
void ScrollBar_TakeIconScroll(ScrollBar&, const IconScroll&) {}
void ScrollBar_GiveIconScroll(const ScrollBar&, IconScroll&) {}
int ScrollBar_MouseDown(ScrollBar&, QPoint) {
    return 0;
}
int ScrollBar_MouseUp(ScrollBar&) {
    return 0;
}
int ScrollBar_MouseMove(ScrollBar&, QPoint) {
    return 0;
}
int ScrollBar_Repeat(ScrollBar&) {
    return 0;
}
void ScrollBar_SetAutoScroll(ScrollBar&, int) {}
int ScrollBar_AutoScroll(ScrollBar&, int) {
    return 0;
}
void ScrollBar_Draw(QPainter&, ScrollBar&, const PaneGraphics&, int, int) {}
void ScrollBar_SetFirstArrowHeld(ScrollBar&, int) {}
void ScrollBar_SetSecondArrowHeld(ScrollBar&, int) {}
void ScrollBar_SetFirstPageHeld(ScrollBar&, int) {}
void ScrollBar_SetSecondPageHeld(ScrollBar&, int) {}
int ScrollBar_FirstArrowHeld(const ScrollBar&) {
    return 0;
}
int ScrollBar_SecondArrowHeld(const ScrollBar&) {
    return 0;
}
int ScrollBar_FirstPageHeld(const ScrollBar&) {
    return 0;
}
int ScrollBar_SecondPageHeld(const ScrollBar&) {
    return 0;
}
void ScrollBar_SetDragging(ScrollBar&, int) {}

} // namespace lumora
