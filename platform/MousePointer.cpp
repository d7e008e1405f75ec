/*
 * Checks a pointer value, hands it to any installed display, then keeps it in one global.
 */
#include "platform/MousePointer.h"

#include <QtGlobal>
#include <utility>

namespace platform {

namespace {

int g_mousePointer = vbDefault;

MousePointerDisplay& display() {
    static MousePointerDisplay d;
    return d;
}

// 4 lies inside the range but has no enumerator, so it is refused.
bool isPointer(int pointer) {
    return (pointer >= vbDefault && pointer <= vbSizeAll && pointer != 4);
}

} // namespace

bool setMousePointer(int pointer) {
    if (!isPointer(pointer)) {
        qWarning("mouse pointer %d is not supported; the pointer stays as it is", pointer);
        return false;
    }
    // Shown before it is stored: a display calling mousePointer() still gets the previous value.
    if (display())
        display()(pointer);
    g_mousePointer = pointer;
    return true;
}

int mousePointer() {
    return g_mousePointer;
}

void setMousePointerDisplay(MousePointerDisplay d) {
    display() = std::move(d);
}

} // namespace platform
