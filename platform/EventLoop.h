#pragma once

#include <functional>

// Letting events run and guarding handlers that do so. Widget-free: logic libraries wait on their
// sockets and timers with these, and windows share them.
namespace platform {

// Runs the events that are pending now, then returns.
void doEvents();

// Runs events until `condition` holds (true) or `timeoutMs` has passed (false). The condition is
// checked first and after every batch of events. Handlers may call doEvents() or waitUntil()
// themselves while this runs; the outer wait still ends by its condition or deadline once they return.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// A timer handler that lets events run can be entered again before it returns: Qt does not re-fire
// the same timer inside its own handler, but another timer, a signal or a posted call that runs the
// same routine does. Guarding the routine with a busy flag skips such a nested call:
//     ReentrancyGuard guard(m_tickBusy);
//     if (!guard)
//         return;
class ReentrancyGuard {
public:
    explicit ReentrancyGuard(bool& busy) : m_busy(busy), m_entered(!busy) { m_busy = true; }
    ~ReentrancyGuard() {
        if (m_entered)
            m_busy = false;
    }
    ReentrancyGuard(const ReentrancyGuard&) = delete;
    ReentrancyGuard& operator=(const ReentrancyGuard&) = delete;

    bool entered() const { return m_entered; }
    explicit operator bool() const { return m_entered; }

private:
    bool& m_busy;
    bool m_entered;
};

} // namespace platform
