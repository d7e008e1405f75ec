#pragma once

#include <QDateTime>

namespace scheduler {

// Where the scheduler takes "now" from. The program reads the system's clock; tests install a clock of
// their own so that due checks and the timer's gates run at chosen moments without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;

    // The clock in force; install(nullptr) goes back to the system's.
    static const Clock& current();
    static void install(const Clock* clock);
};

// The current moment and day of the clock in force.
QDateTime Now();
QDate Today();

} // namespace scheduler
