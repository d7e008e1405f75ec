#pragma once

#include "platform/MousePointer.h"

namespace platform {

// Shows the busy pointer for the life of a scope and puts back the pointer that was set before it on every
// way out: a return, a break or an exception alike. Work nested in other busy work leaves the outer
// pointer as it found it.
class BusyPointer {
public:
    explicit BusyPointer(int busy = vbHourglass) : m_before(mousePointer()) { setMousePointer(busy); }
    ~BusyPointer() { setMousePointer(m_before); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    int m_before;
};

} // namespace platform
