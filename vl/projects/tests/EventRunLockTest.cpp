#include "vl/projects/EventRunLock.h"

#include "tests/support/OrvelTest.h"

using scheduler::EventRunLock;

namespace {

using EventRunLockTest = orvel::test::OrvelTest;

// A run's lock holds its events against every other run, whatever case names them, until it is released.
TEST_F(EventRunLockTest, AnEventIsHeldByOneRunAtATime) {
    EventRunLock first;
    EXPECT_EQ(first.acquire({"Ev1", "Ev2", "ev1"}), QStringList{});
    EXPECT_EQ(first.events(), (QStringList{"Ev1", "Ev2"}));

    EventRunLock second;
    EXPECT_EQ(second.acquire({"EV1", "Ev3", "Ev2 "}), (QStringList{"EV1", "Ev2 "}));
    EXPECT_EQ(second.events(), QStringList{"Ev3"});
    EXPECT_EQ(EventRunLock::running({"ev2", "Ev4"}), QStringList{"ev2"});

    first.release();
    EXPECT_EQ(EventRunLock::running({"Ev1", "Ev2", "Ev3"}), QStringList{"Ev3"});
    EXPECT_EQ(second.acquire({"Ev1"}), QStringList{});
}

TEST_F(EventRunLockTest, CommandLinesNameTheirEvents) {
    EXPECT_EQ(EventRunLock::eventNames("Ev1;Ev2/show=1"), (QStringList{"Ev1", "Ev2"}));
    EXPECT_EQ(EventRunLock::eventNames("Ev1"), QStringList{"Ev1"});
    EXPECT_EQ(EventRunLock::eventNames("/show=0"), QStringList{});
    EXPECT_EQ(EventRunLock::withEvents("Ev1;Ev2/show=1", {"Ev2"}), "Ev2/show=1");
}

} // namespace
