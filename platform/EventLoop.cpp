#include "platform/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace platform {

void doEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        // Sleep in the event dispatcher until an event arrives, waking at least every 10 ms so
        // that the condition and the deadline are looked at again.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(int(std::clamp<qint64>(deadline.remainingTime(), 1, 10)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace platform
