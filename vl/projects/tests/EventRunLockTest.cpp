#include "vl/projects/EventRunLock.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/EventFile.h"

#include <QDir>

using scheduler::EventRunLock;

namespace {

using EventRunLockTest = orvel::test::OrvelTest;

// A run's lock holds its events against every other run, whatever case names them, until it is released.
TEST_F(EventRunLockTest, AnEventIsHeldByOneRunAtATime) {
    using Refusals = QList<EventRunLock::Refusal>;
    EventRunLock first;
    EXPECT_EQ(first.acquire({"Ev1", "Ev2", "ev1"}), Refusals{});
    EXPECT_EQ(first.events(), (QStringList{"Ev1", "Ev2"}));

    EventRunLock second;
    EXPECT_EQ(second.acquire({"EV1", "Ev3", "Ev2 "}), (Refusals{{"EV1", ""}, {"Ev2 ", ""}}));
    EXPECT_EQ(second.events(), QStringList{"Ev3"});
    EXPECT_EQ(EventRunLock::running({"ev2", "Ev4"}), (Refusals{{"ev2", ""}}));

    first.release();
    EXPECT_EQ(EventRunLock::names(EventRunLock::running({"Ev1", "Ev2", "Ev3"})), QStringList{"Ev3"});
    EXPECT_EQ(second.acquire({"Ev1"}), Refusals{});
}

// A lock that cannot be taken (its file cannot be opened here; flock may fail with ENOLCK on a network
// folder) proves nothing about another run: the event is refused, with why, and logged.
TEST_F(EventRunLockTest, ALockThatCannotBeTakenRefusesItsEvent) {
    const QString path = EventRunLock::lockPath("Ev1");
    ASSERT_TRUE(QDir().mkpath(path));
    EventRunLock lock;
    const QList<EventRunLock::Refusal> refused = lock.acquire({"Ev1", "Ev2"});
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].event, "Ev1");
    EXPECT_EQ(refused[0].error, path + " - Is a directory");
    EXPECT_EQ(lock.events(), QStringList{"Ev2"});
    EXPECT_EQ(EventRunLock::running({"Ev1"}), refused);
    EXPECT_TRUE(QString::fromUtf8(readFile(vl::ErrorLogPath())).contains("EventRunLock error: " + path));
}

// The events whose URL keys hold any of a run's URLs are the ones it locks, keys compared without case; a
// URL of no event locks nothing.
TEST_F(EventRunLockTest, ARunOfURLsLocksTheEventsThatNameThem) {
    writeFile("root/vl/Event.dat",
              "[Events]\r\n1=Ev1\r\n2=Ev2\r\n3=Ev3\r\nNumEvent=3\r\n"
              "[Ev1]\r\nNumURL=2\r\n1=URL/Other/http://b.example/\r\n2=URL/Bakery/http://a.example/\r\n"
              "[Ev2]\r\nNumURL=1\r\n1=URL/Other/http://c.example/\r\n"
              "[Ev3]\r\nNumURL=1\r\n1=url/bakery/HTTP://A.EXAMPLE/\r\n");
    EXPECT_EQ(scheduler::EventsNamingUrls(scheduler::EventFilePath(), {"URL/Bakery/http://a.example/"}),
              (QStringList{"Ev1", "Ev3"}));
    EventRunLock manual;
    EXPECT_TRUE(manual.acquireForUrls({"URL/Bakery/http://a.example/", "URL/None/http://d.example/"}).isEmpty());
    EXPECT_EQ(manual.events(), (QStringList{"Ev1", "Ev3"}));
    EXPECT_EQ(EventRunLock::names(EventRunLock::running({"Ev1", "Ev2", "Ev3"})), (QStringList{"Ev1", "Ev3"}));
    EventRunLock other;
    EXPECT_EQ(EventRunLock::names(other.acquireForUrls({"URL/Other/http://b.example/"})), QStringList{"Ev1"});
    EXPECT_TRUE(other.acquireForUrls({"URL/Other/http://c.example/"}).isEmpty());
}

TEST_F(EventRunLockTest, CommandLinesNameTheirEvents) {
    EXPECT_EQ(EventRunLock::eventNames("Ev1;Ev2/show=1"), (QStringList{"Ev1", "Ev2"}));
    EXPECT_EQ(EventRunLock::eventNames("Ev1"), QStringList{"Ev1"});
    EXPECT_EQ(EventRunLock::eventNames("/show=0"), QStringList{});
    EXPECT_EQ(EventRunLock::withEvents("Ev1;Ev2/show=1", {"Ev2"}), "Ev2/show=1");
}

} // namespace
