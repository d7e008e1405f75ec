#include "platform/EventLoop.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A bound only a hang reaches, however slow or busy the machine.
constexpr int kHangMs = 30000;

TEST(Events, DoEventsRunsWhatIsPending) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    doEvents();
    EXPECT_TRUE(ran);
}

TEST(Events, WaitUntilConditionOrDeadline) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    EXPECT_TRUE(waitUntil([&] { return ticks >= 3; }, kHangMs));
    EXPECT_GE(ticks, 3);
    timer.stop();

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(waitUntil([] { return false; }, 50));
    EXPECT_GE(clock.elapsed(), 50);

    // A condition that already holds returns without waiting for the deadline.
    EXPECT_TRUE(waitUntil([] { return true; }, 0));
}

TEST(Events, WaitUntilWithReenteringHandlers) {
    // Two timers share one guarded handler that waits itself, letting events run; the other timer's
    // ticks then arrive inside it and are skipped. (Qt does not re-fire a timer inside its own
    // handler, but any other timer, signal or posted call does re-enter.) The outer wait ends on its
    // own condition while handlers run nested inside it.
    bool busy = false;
    int depth = 0, maxDepth = 0, handled = 0, skipped = 0, innerWaits = 0;
    auto tick = [&] {
        ReentrancyGuard guard(busy);
        if (!guard) {
            ++skipped;
            return;
        }
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        const int before = skipped;
        if (waitUntil([&] { return skipped >= before + 2; }, kHangMs))
            ++innerWaits;
        doEvents();
        --depth;
        ++handled;
    };
    QTimer first, second;
    QObject::connect(&first, &QTimer::timeout, tick);
    QObject::connect(&second, &QTimer::timeout, tick);
    first.start(2);
    second.start(3);
    EXPECT_TRUE(waitUntil([&] { return handled >= 3; }, 3 * kHangMs));
    first.stop();
    second.stop();
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GE(skipped, 6);
    EXPECT_EQ(innerWaits, handled);
    EXPECT_FALSE(busy);
}

TEST(Events, ReentrancyGuard) {
    bool busy = false;
    {
        ReentrancyGuard outer(busy);
        EXPECT_TRUE(outer.entered());
        EXPECT_TRUE(busy);
        {
            ReentrancyGuard inner(busy);
            EXPECT_FALSE(inner);
        }
        EXPECT_TRUE(busy); // the skipped inner guard must not free the outer one
    }
    EXPECT_FALSE(busy);
    ReentrancyGuard again(busy);
    EXPECT_TRUE(again);
}

} // namespace
