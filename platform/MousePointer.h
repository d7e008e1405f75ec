#pragma once

#include <functional>

// The mouse pointer: one global value, as the original's screen pointer, not a stack. Logic sets it
// around long work; the window layer shows it (platform/ui installs the display when it is linked).
namespace platform {

enum MousePointer : int {
    vbDefault = 0,
    vbArrow = 1,
    vbCrosshair = 2,
    vbIbeam = 3,
    vbSizePointer = 5,
    vbSizeNESW = 6,
    vbSizeNS = 7,
    vbSizeNWSE = 8,
    vbSizeWE = 9,
    vbUpArrow = 10,
    vbHourglass = 11,
    vbNoDrop = 12,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15,
};

// False (and nothing changes) for a value that names no pointer. Setting vbDefault restores the normal
// pointer however many other values were set before.
bool setMousePointer(int pointer);
int mousePointer();

// What shows a value once it is set; without one (a program with no windows) only the value is kept.
using MousePointerDisplay = std::function<void(int pointer)>;
void setMousePointerDisplay(MousePointerDisplay display);

} // namespace platform
