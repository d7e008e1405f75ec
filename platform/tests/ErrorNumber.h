#pragma once

#include "platform/RuntimeError.h"

#include <functional>

namespace platform::test {

// The run-time error number `f` throws, or 0 when it throws none.
inline int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace platform::test
