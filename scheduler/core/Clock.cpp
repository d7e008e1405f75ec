/*
 * Gives the scheduler its time through one replaceable clock, which Now() and Today() both ask.
 */
#include "scheduler/core/Clock.h"

namespace scheduler {

namespace {
const Clock g_systemClock;
const Clock* g_clock = &g_systemClock;
} // namespace

QDateTime Clock::now() const {
    // Milliseconds are dropped: 10:15:30.750 becomes 10:15:30.
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

const Clock& Clock::current() {
    return *g_clock;
}

void Clock::install(const Clock* clock) {
    // Only the pointer is kept, so an installed clock must outlive its use.
    g_clock = clock ? clock : &g_systemClock;
}

QDateTime Now() {
    return Clock::current().now();
}

QDate Today() {
    return Now().date();
}

} // namespace scheduler
