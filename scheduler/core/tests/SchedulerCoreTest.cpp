#include "scheduler/core/SchedulerCore.h"

#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/SaveFile.h"
#include "scheduler/core/Schedule.h"
#include "scheduler/core/tests/SchedulerTestSupport.h"
#include "tests/support/FullDisk.h"
#include "vl/projects/EventRunLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

namespace scheduler::test {
namespace {

using ScheduleTest = SchedulerTest;

// Sets just the fields the date functions need; kNeverRun as the last day makes an event whose
// next run is its start date.
clsEvent eventOf(const QString& frequency, QDate start, QDate last) {
    clsEvent e;
    e.Name = QStringLiteral("Ev");
    e.Frequency = frequency;
    e.StartDate = start;
    e.LastLookup = last;
    return e;
}

TEST_F(ScheduleTest, NextRunFollowsTheFrequency) {
    struct Case {
        const char* name;
        const char* frequency;
        QDate start, last;
        const char* next;
        const char* schedule;
    };
    const QDate start(2026, 1, 5);
    // Weekly runs go to the next named weekday, not seven days on: from Wednesday 9 December that
    // is Monday the 14th. Month steps stop at the month's last day, so 30 November plus three
    // months is 28 February. An unknown frequency gives the start date, and a day count that is no
    // number adds nothing to the last run and leaves the schedule text empty.
    const Case cases[] = {
        {"never run", "Monthly", start, kNeverRun, "05/Jan/2026", "Monthly Start at: 05/Jan/2026"},
        {"weekly, last run on a Monday", "Weekly-Monday", start, QDate(2026, 12, 7), "14/Dec/2026",
         "every Monday Start at: 05/Jan/2026"},
        {"weekly, last run on a Wednesday", "Weekly-monday", start, QDate(2026, 12, 9), "14/Dec/2026",
         "every monday Start at: 05/Jan/2026"},
        {"monthly from 31 January", "Monthly", start, QDate(2026, 1, 31), "28/Feb/2026",
         "Monthly Start at: 05/Jan/2026"},
        {"monthly from 31 January of a leap year", "Monthly", start, QDate(2028, 1, 31), "29/Feb/2028",
         "Monthly Start at: 05/Jan/2026"},
        {"quarterly", "Quarterly", start, QDate(2026, 11, 30), "28/Feb/2027", "Quarterly Start at: 05/Jan/2026"},
        {"every 3 days", "Daily-3", start, QDate(2026, 12, 30), "02/Jan/2027", "Every 3 days Start at: 05/Jan/2026"},
        {"every day", "Daily-1", start, QDate(2026, 12, 30), "31/Dec/2026", "Every day Start at: 05/Jan/2026"},
        {"fortnightly", "Forthnight", start, QDate(2026, 12, 30), "13/Jan/2027", "Forthnight Start at: 05/Jan/2026"},
        {"unknown", "Yearly", start, QDate(2026, 12, 30), "05/Jan/2026", "Yearly Start at: 05/Jan/2026"},
        {"a day count that is no number", "Daily-x", start, QDate(2026, 12, 30), "30/Dec/2026", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clsEvent e = eventOf(c.frequency, c.start, c.last);
        EXPECT_EQ(GetNextRunDate(e), c.next);
        EXPECT_EQ(GetDisplaySchedle(e), c.schedule);
    }
}

// ---- The due check ------------------------------------------------------------------------------

class DueCheckTest : public SchedulerTest {
protected:
    // The collection key and the event's Name are the same text here, so last() and the names in
    // the recorded argument refer to the same event.
    void addEvent(const QString& name, const QString& frequency, QDate start, QDate last) {
        auto e = std::make_shared<clsEvent>(eventOf(frequency, start, last));
        e->Name = name;
        e->Action = QStringLiteral("Auto Submit");
        e->URL = {QStringLiteral("URL/Bakery/http://a.example/")};
        m_core.events().add(e, name);
    }
    // The name must be one that addEvent has added, because the item found is used at once.
    QDate last(const char* name) { return m_core.events().item(QString::fromLatin1(name))->LastLookup; }

    // The due-check tests do not call StartUp; they set events and options through the references
    // the core hands out.
    SchedulerCore m_core;
};

TEST_F(DueCheckTest, DueEventsAreDueOnTheirNextRunDay) {
    struct Case {
        const char* name;
        const char* frequency;
        QDate start, last;
        QDateTime now;
        bool due;
    };
    // Most cases come in pairs around the due day. Quarterly from 14 September falls on 14
    // December and is due; from 15 September it falls a day later and is not. In the last case the
    // next run after 1 June was 1 July, long past, yet the event starts once and its last run
    // becomes 14 December.
    const Case cases[] = {
        {"never run, starts today", "Monthly", QDate(2026, 12, 14), kNeverRun, at(2026, 12, 14, 12), true},
        {"never run, starts tomorrow", "Monthly", QDate(2026, 12, 15), kNeverRun, at(2026, 12, 14, 12), false},
        {"weekly, last run Monday, a week later", "Weekly-Monday", QDate(2026, 1, 5), QDate(2026, 12, 7),
         at(2026, 12, 14, 12), true},
        {"weekly, last run Monday, on the Sunday", "Weekly-Monday", QDate(2026, 1, 5), QDate(2026, 12, 7),
         at(2026, 12, 13, 12), false},
        {"weekly, last run Wednesday, the next Monday", "Weekly-Monday", QDate(2026, 1, 5), QDate(2026, 12, 9),
         at(2026, 12, 14, 12), true},
        {"monthly from 31 January, on 28 February", "Monthly", QDate(2026, 1, 5), QDate(2026, 1, 31),
         at(2026, 2, 28, 12), true},
        {"monthly from 31 January, on 27 February", "Monthly", QDate(2026, 1, 5), QDate(2026, 1, 31),
         at(2026, 2, 27, 12), false},
        {"quarterly, three months on", "Quarterly", QDate(2026, 1, 5), QDate(2026, 9, 14), at(2026, 12, 14, 12), true},
        {"quarterly, a day early", "Quarterly", QDate(2026, 1, 5), QDate(2026, 9, 15), at(2026, 12, 14, 12), false},
        {"every 3 days, on the third", "Daily-3", QDate(2026, 1, 5), QDate(2026, 12, 11), at(2026, 12, 14, 12), true},
        {"every 3 days, on the second", "Daily-3", QDate(2026, 1, 5), QDate(2026, 12, 12), at(2026, 12, 14, 12), false},
        {"missed days run once", "Monthly", QDate(2026, 1, 5), QDate(2026, 6, 1), at(2026, 12, 14, 12), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the event of the case before, so that "Ev1" and item 1 both mean the event of this
        // case.
        m_core.events() = EventCollection();
        addEvent("Ev1", c.frequency, c.start, c.last);
        m_clock.set(c.now);
        // Each due case expects the same argument, so a file left by an earlier case would hide a
        // start that did not happen.
        QFile::remove(tempPath("bin/argv.txt"));
        QSignalSpy rows(&m_core, &SchedulerCore::rowChanged);
        m_core.DueDateCheck();
        if (c.due) {
            EXPECT_EQ(standInArguments(), QStringList{"Ev1/show=0"});
            EXPECT_EQ(last("Ev1"), c.now.date());
            ASSERT_EQ(rows.count(), 1);
            // Items count from 1. The event already carries today as its last run, so this is the
            // run after the one just started.
            EXPECT_EQ(rows[0][1].toString(), GetNextRunDate(*m_core.events().item(1)));
            // The fixed time fits because the clock of each case stands at noon exactly.
            EXPECT_EQ(rows[0][2].toString(), FormatEventDate(c.now.date()) + " 12:00:00");
        } else {
            EXPECT_EQ(last("Ev1"), c.last);
            EXPECT_EQ(rows.count(), 0);
        }
        // The check writes the event file whether or not something was due, so both outcomes are
        // found there: the new day or the unchanged one.
        EXPECT_TRUE(fileOf("Event.dat").contains("LastLookup=" + FormatEventDate(last("Ev1")).toLatin1()));
    }
}

TEST_F(DueCheckTest, EventsDueTogetherStartTheMainProgramOnce) {
    m_core.option().ScreenShow = 0;
    addEvent("Ev1", "Monthly", QDate(2026, 12, 14), kNeverRun);
    // Stands between the two due events, so the joined argument has to pass over it and still keep
    // the collection's order.
    addEvent("Later", "Monthly", QDate(2026, 12, 20), kNeverRun);
    addEvent("Ev2", "Weekly-Monday", QDate(2026, 1, 5), QDate(2026, 12, 9));
    m_clock.set(at(2026, 12, 14, 12, 0, 5));
    QSignalSpy rows(&m_core, &SchedulerCore::rowChanged);
    m_core.DueDateCheck();

    EXPECT_EQ(standInArguments(), QStringList{"Ev1;Ev2/show=0"}) << "one argument, as written";
    EXPECT_EQ(last("Ev1"), QDate(2026, 12, 14));
    EXPECT_EQ(last("Ev2"), QDate(2026, 12, 14));
    EXPECT_EQ(last("Later"), kNeverRun);
    ASSERT_EQ(rows.count(), 2);
    // Both next runs count from the day just marked: a month after 14 December for Ev1, and the
    // following Monday for Ev2.
    EXPECT_EQ(rows[0], (QList<QVariant>{"Ev1", "14/Jan/2027", "14/Dec/2026 12:00:05"}));
    EXPECT_EQ(rows[1], (QList<QVariant>{"Ev2", "21/Dec/2026", "14/Dec/2026 12:00:05"}));
    const QByteArray dashes(40, '-');
    // The list is written with the dates from before the run is marked, so Ev1 shows 14/Dec here
    // while its row already shows 14/Jan.
    EXPECT_EQ(fileOf("Events.log"), "Events List:\r\n" + dashes +
                                        "\r\n"
                                        "Event1: 'Ev1', next_run_time: 14/Dec/2026\r\n"
                                        "Event2: 'Later', next_run_time: 20/Dec/2026\r\n"
                                        "Event3: 'Ev2', next_run_time: 14/Dec/2026\r\n" +
                                        dashes + "\r\nRunEvent: 'Ev1;Ev2' start at: 14/12/2026 12:00:05 PM\r\n");
    EXPECT_TRUE(fileOf("Event.dat").contains("[Ev2]\r\nLastLookup=14/Dec/2026\r\n"));

    // Nothing due at the next check: the report says so and nothing starts.
    QFile::remove(tempPath("bin/argv.txt"));
    QFile::remove(vl::EventLogPath());
    // The clock has not moved, but the next runs are now 14 January, 20 December and 21 December,
    // so nothing is due.
    m_core.DueDateCheck();
    EXPECT_TRUE(fileOf("Events.log")
                    .endsWith(dashes + "\r\nRunEvent: no task to be run at this time: "
                                       "14/12/2026 12:00:05 PM\r\n"));
    EXPECT_FALSE(QFileInfo::exists(tempPath("bin/argv.txt")));
}

TEST_F(DueCheckTest, WhenTheMainProgramCannotStartTheEventsStayDue) {
    // No program exists at this path, so the start itself fails after the due events have been
    // collected.
    SchedulerCore::setMainProgramPath(tempPath("bin/missing"));
    m_core.option().ScreenShow = 1;
    addEvent("Ev1", "Monthly", QDate(2026, 12, 14), kNeverRun);
    addEvent("Ev2", "Weekly-Monday", QDate(2026, 1, 5), QDate(2026, 12, 9));
    QSignalSpy rows(&m_core, &SchedulerCore::rowChanged);
    m_core.DueDateCheck();

    // The last run must not move on a failed start: a day marked here would make the next check
    // pass over events that were never submitted.
    EXPECT_EQ(last("Ev1"), kNeverRun);
    EXPECT_EQ(last("Ev2"), QDate(2026, 12, 9));
    EXPECT_EQ(rows.count(), 0);
    EXPECT_TRUE(
        fileOf("Events.log").endsWith("Error: Event 'Ev1;Ev2/show=1' can not start at: 14/12/2026 12:00:05 PM\r\n"))
        << fileOf("Events.log").data();
    // The beginning and the end of the entry are compared; the wording between them is left open.
    const QByteArray errors = fileOf("error.log");
    EXPECT_TRUE(errors.startsWith("ProcessEvent_Error: ")) << errors.data();
    EXPECT_TRUE(errors.endsWith(" - 'Ev1;Ev2/show=1' at: 14/12/2026 12:00:05 PM\r\n")) << errors.data();
    // The save takes place after the failed start too, and writes the old day.
    EXPECT_TRUE(fileOf("Event.dat").contains("[Ev2]\r\nLastLookup=09/Dec/2026\r\n"));
}

// The checks go on every few hours: a save that keeps failing is told once, and again only after a save
// has succeeded in between; every failure is logged.
TEST_F(DueCheckTest, ADueCheckSaveThatKeepsFailingIsToldOnceUntilASaveSucceeds) {
    // Not due until 20 December, so these checks start nothing and the save is what is tested.
    addEvent("Ev1", "Monthly", QDate(2026, 12, 20), kNeverRun);
    QSignalSpy failed(&m_core, &SchedulerCore::saveFailed);
    const auto checks = [this](int count) {
        // The disk counts as full for as long as this object lives. It ends with the lambda, so a
        // check made outside can write again.
        const orvel::test::FullDisk full;
        for (int i = 0; i < count; ++i)
            m_core.DueDateCheck();
    };
    checks(3);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), EventFilePath());
    EXPECT_TRUE(failed[0][1].toString().contains("No space left on device")) << failed[0][1].toString().toStdString();
    // Three failed checks give three log entries but one signal.
    EXPECT_EQ(fileOf("error.log").count("frmScheduler_SaveEvents error: "), 3);
    EXPECT_FALSE(QFileInfo::exists(EventFilePath()));

    // This save succeeds. It sends no signal itself, so the count stays at 1, but it makes the
    // next failure count as new.
    m_core.DueDateCheck();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(fileOf("Event.dat").contains("[Ev1]"));
    // Two more failures add one signal, which brings the count to 2.
    checks(2);
    EXPECT_EQ(failed.count(), 2);
}

TEST_F(DueCheckTest, RunNowShowsTheWindowAndMarksTheEventInMemory) {
    // Not due before 20 December: RunNow starts an event regardless of its schedule.
    addEvent("Ev1", "Monthly", QDate(2026, 12, 20), kNeverRun);
    EXPECT_FALSE(m_core.RunNow("Nope"));
    EXPECT_EQ(fileOf("error.log"), "Event: Nope is not in the collection.\r\n");
    ASSERT_TRUE(m_core.RunNow("Ev1"));
    // The window is shown although this test leaves the ScreenShow option alone; the 1 comes from
    // RunNow.
    EXPECT_EQ(standInArguments(), QStringList{"Ev1/show=1"});
    EXPECT_EQ(last("Ev1"), QDate(2026, 12, 14));
    EXPECT_FALSE(QFileInfo::exists(EventFilePath())) << "the file gets it with its next write";
    EXPECT_FALSE(QFileInfo::exists(vl::EventLogPath()));
}

// Another process runs an event (the main program holds its run's lock): Run Now and the due check do not
// start it again and say so in the event log; the other due events start; once that run has ended, the
// event starts again.
TEST_F(DueCheckTest, AnEventWhoseRunGoesOnIsNotStartedAgain) {
    m_core.option().ScreenShow = 0;
    addEvent("Ev1", "Monthly", QDate(2026, 12, 14), kNeverRun);
    addEvent("Ev2", "Monthly", QDate(2026, 12, 14), kNeverRun);
    const QString lock = EventRunLock::lockPath(QStringLiteral("Ev1"));
    // The shell's redirection creates the lock file but not its folder, so the folder has to exist
    // first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).path()));
    // In the script, $1 is the lock file and $2 the marker file. The last exec replaces the shell
    // by sleep under the same process id, so descriptor 9 and its lock belong to the very process
    // that kill() ends below. A sleep started as a child would keep the lock after that.
    QProcess holder;
    // The shell takes the lock on its own descriptor and keeps it, as the main program does, until it ends.
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 9>\"$1\"; flock -n 9 && echo held > \"$2\"; exec sleep 120"),
                  QStringLiteral("sh"), lock, tempPath(QStringLiteral("held"))});
    ASSERT_TRUE(holder.waitForStarted(10000));
    // A started process need not hold the lock yet. The marker is written after flock has
    // succeeded, and its size is tested because the redirection creates the file empty before echo
    // fills it.
    ASSERT_TRUE(platform::waitUntil([&] { return QFileInfo(tempPath(QStringLiteral("held"))).size() > 0; }, 30000));

    const QByteArray refused = "Error: Event 'Ev1' can not start at: 14/12/2026 12:00:05 PM - a run of it is still "
                               "going on; it is not submitted twice.\r\n";
    EXPECT_FALSE(m_core.RunNow("Ev1"));
    EXPECT_EQ(fileOf("Events.log"), refused);
    EXPECT_EQ(last("Ev1"), kNeverRun);
    EXPECT_FALSE(QFileInfo::exists(tempPath("bin/argv.txt")));

    m_core.DueDateCheck();
    EXPECT_EQ(standInArguments(), QStringList{"Ev2/show=0"});
    EXPECT_EQ(last("Ev1"), kNeverRun) << "still due";
    EXPECT_EQ(last("Ev2"), QDate(2026, 12, 14));
    // The refusal comes directly before the start entry, and that entry names Ev2 alone.
    EXPECT_TRUE(fileOf("Events.log").contains(refused + QByteArray("RunEvent: 'Ev2' start at: ")))
        << fileOf("Events.log").data();

    holder.kill();
    // The lock goes when the process ends, so Run Now has to wait for that end and not just for
    // the kill.
    ASSERT_TRUE(holder.waitForFinished(10000));
    QFile::remove(tempPath("bin/argv.txt"));
    ASSERT_TRUE(m_core.RunNow("Ev1"));
    EXPECT_EQ(standInArguments(), QStringList{"Ev1/show=1"});
}

// An event whose lock cannot be taken (here its lock file cannot be opened; on a network folder flock may
// fail with ENOLCK): nothing proves that no run holds it, so the due check and Run Now do not start it and
// say why; the other due events start.
TEST_F(DueCheckTest, AnEventWhoseLockCannotBeTakenIsNotStartedAndTheLogSaysWhy) {
    m_core.option().ScreenShow = 0;
    addEvent("Ev1", "Monthly", QDate(2026, 12, 14), kNeverRun);
    addEvent("Ev2", "Monthly", QDate(2026, 12, 14), kNeverRun);
    const QString lock = EventRunLock::lockPath(QStringLiteral("Ev1"));
    // Makes a folder at the path of the lock file itself, so opening it as a file fails with "Is a
    // directory".
    ASSERT_TRUE(QDir().mkpath(lock));
    const QByteArray refused = "Error: Event 'Ev1' can not start at: 14/12/2026 12:00:05 PM - its run cannot be "
                               "marked as going on (" +
                               lock.toUtf8() +
                               " - Is a directory), so another run could send its URLs at the same time; it is "
                               "not submitted.\r\n";
    m_core.DueDateCheck();
    EXPECT_EQ(standInArguments(), QStringList{"Ev2/show=0"});
    EXPECT_EQ(last("Ev1"), kNeverRun) << "still due";
    EXPECT_TRUE(fileOf("Events.log").contains(refused + QByteArray("RunEvent: 'Ev2' start at: ")))
        << fileOf("Events.log").data();
    EXPECT_TRUE(fileOf("error.log").contains("EventRunLock error: " + lock.toUtf8() + " - Is a directory"));

    // Both files go, so that what is compared below comes from Run Now and not from the due check
    // before it.
    QFile::remove(tempPath("bin/argv.txt"));
    QFile::remove(vl::EventLogPath());
    QString why;
    EXPECT_FALSE(m_core.RunNow("Ev1", &why));
    EXPECT_EQ(fileOf("Events.log"), refused);
    // The text for the box is worded differently from the log entry, but it names the event and
    // the lock file too.
    EXPECT_TRUE(why.startsWith("The run of the event 'Ev1' cannot be marked as going on: " + lock))
        << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath("bin/argv.txt")));
}

// ---- The timer ----------------------------------------------------------------------------------

class TimerTest : public DueCheckTest {
protected:
    // LoadOption reads nothing without an event file, so one must exist before StartUp. It holds
    // no events, so a tick that runs a check has nothing to start.
    void SetUp() override {
        DueCheckTest::SetUp();
        writeProgramFile("Event.dat", "[Events]\r\nNumEvent=0\r\n");
    }
    static QString stored(const char* name) {
        return platform::registry::readString(platform::RegistryRoot::CurrentUser, kSchedulerKey,
                                              QString::fromLatin1(name), "<none>");
    }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves this helper alone: the
    // calling test goes on.
    static void store(const char* name, const QString& value) {
        ASSERT_TRUE(platform::registry::setString(platform::RegistryRoot::CurrentUser, kSchedulerKey,
                                                  QString::fromLatin1(name), value));
    }
};

TEST_F(TimerTest, ChecksRunFromTheSchedulerTimeAtTheSecondFullHour) {
    // Counting from midnight of the day before, far more than two full hours have passed, so the
    // scheduler time alone holds back the first step.
    store("CheckDate", "13/December/2026");
    m_clock.set(at(2026, 12, 14, 11, 0));
    m_core.StartUp();
    EXPECT_EQ(m_core.option().SchedulerTime, "12:00:00");
    EXPECT_EQ(m_core.checkDate(), at(2026, 12, 13));
    struct Step {
        QDateTime now;
        bool checks;
    };
    // At 13:59:59 just one full hour, 13:00, lies after the check of 12:00:05; at 14:00:00 there
    // are two. At 15:30 again just one has passed since 14:00. Midnight has enough hours behind it
    // but comes before the new day's noon, so the next check waits until 12:00.
    const Step steps[] = {
        {at(2026, 12, 14, 11, 59, 55), false}, {at(2026, 12, 14, 12, 0, 5), true},
        {at(2026, 12, 14, 13, 59, 59), false}, {at(2026, 12, 14, 14, 0, 0), true},
        {at(2026, 12, 14, 15, 30, 0), false},  {at(2026, 12, 15, 0, 0, 0), false},
        {at(2026, 12, 15, 12, 0, 0), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now.toString().toStdString());
        m_clock.set(step.now);
        // Two checks fall on 14 December and store the same text, so the value is overwritten
        // before each tick to show whether this tick wrote it.
        store("CheckDate", "<none>");
        EXPECT_EQ(m_core.Tick(), step.checks);
        EXPECT_EQ(stored("CheckDate"), step.checks ? FormatCheckDate(step.now.date()) : "<none>");
        if (step.checks) {
            // Memory keeps the full time of the check while the registry gets the day alone. The
            // two-hour rule within a day depends on the value in memory.
            EXPECT_EQ(m_core.checkDate(), step.now);
        }
    }
    const QByteArray log = fileOf("Events.log");
    EXPECT_TRUE(log.contains("\r\nDueDateCheck at 14/12/2026 12:00:05 PM\r\nEvents List:\r\n")) << log.data();
    EXPECT_TRUE(log.contains("\r\nDueDateCheck at 14/12/2026 2:00:00 PM\r\n"));
    EXPECT_TRUE(log.contains("\r\nDueDateCheck at 15/12/2026 12:00:00 PM\r\n"));
}

TEST_F(TimerTest, StartUpWritesTheStartBlockAndReadsTheOptions) {
    store("ShowSubmitScreen", "1");
    store("SpecifySchedulerTime", "1");
    store("SchedulerTime", "09:30:00 AM");
    store("CheckDate", "no date at all");
    m_core.StartUp();
    EXPECT_EQ(m_core.option().ScreenShow, 1);
    EXPECT_EQ(m_core.option().SpecifySchedulerTime, 1);
    EXPECT_EQ(m_core.option().SchedulerTime, "09:30:00 AM");
    EXPECT_EQ(m_core.checkDate(), at(2026, 12, 13)) << "an unreadable day counts as yesterday";
    EXPECT_EQ(fileOf("Events.log"), "\r\nOrvel Submission Scheduler version 7.0.5\r\nStart at 14/12/2026 12:00:05 "
                                    "PM\r\n" +
                                        QByteArray(60, '-') + "\r\n");

    // Without an event file no option is read.
    QFile::remove(EventFilePath());
    // The options are replaced as a whole: ScreenShow falls back to 0 although the registry still
    // holds 1, and SchedulerTime becomes empty, not the default.
    m_core.StartUp();
    EXPECT_EQ(m_core.option().ScreenShow, 0);
    EXPECT_EQ(m_core.option().SchedulerTime, "");
}

TEST_F(TimerTest, ASchedulerTimeThatIsNoTimeCountsAsNoonAndIsLoggedOnce) {
    // No CheckDate is stored, so the last check counts as yesterday and the scheduler time is the
    // one gate left.
    store("SchedulerTime", "half past nine");
    m_clock.set(at(2026, 12, 14, 11, 0));
    m_core.StartUp();
    // Three ticks ten seconds apart, as the timer sends them, each meet the unreadable value
    // before noon.
    for (int second = 0; second < 30; second += 10) {
        m_clock.set(at(2026, 12, 14, 11, 59, second));
        EXPECT_FALSE(m_core.Tick());
    }
    m_clock.set(at(2026, 12, 14, 12, 0, 1));
    EXPECT_TRUE(m_core.Tick());
    const QByteArray errors = fileOf("error.log");
    // Four ticks have met the bad value by now, and one entry is expected.
    EXPECT_EQ(errors.count("frmScheduler_tmrScheduler_Timer error: "), 1) << errors.data();
    EXPECT_TRUE(errors.contains("m_oOption.SchedulerTime=half past nine"));
}

TEST_F(TimerTest, OptionsAreStoredInOneWrite) {
    clsOption option;
    option.ScreenShow = 1;
    option.SpecifySchedulerTime = 0;
    // Midnight needs its AM: the default "12:00:00" without a marker works as noon in the timer
    // test above.
    option.SchedulerTime = FormatSchedulerTime(QTime(0, 0));
    ASSERT_TRUE(SaveOption(option));
    EXPECT_EQ(stored("ShowSubmitScreen"), "1");
    EXPECT_EQ(stored("SpecifySchedulerTime"), "0");
    EXPECT_EQ(stored("SchedulerTime"), "12:00:00 AM");
    EXPECT_EQ(FormatSchedulerTime(QTime(14, 5, 9)), "02:05:09 PM");
}

// The scheduler's start removes the copies its own stopped saves left, of the event file and of the settings
// store, and nothing else: a user's files named after them, and copies of vl's files, stay.
TEST_F(TimerTest, StartUpRemovesOnlyCopiesThatTheSchedulersStoppedSavesLeft) {
    const QString registry = platform::registryFolder();
    QDir().mkpath(registry);
    const QStringList leftovers{folder() + platform::makeSaveCopyName(u"Event.dat"),
                                registry + "/" + platform::makeSaveCopyName(u"HKEY_CURRENT_USER.txt")};
    // Each name differs from a leftover in one respect: a suffix that is not that of a save copy,
    // or, in the last one, a proper copy name for a file that is not the scheduler's.
    const QStringList kept{folder() + "Event.dat.backup",
                           folder() + "project.ovj.backup",
                           folder() + "FTP.dat.old123",
                           folder() + "Event.dat.qPlkPP",
                           registry + "/HKEY_CURRENT_USER.txt.backup",
                           folder() + platform::makeSaveCopyName(u"project.ovj")}; // vl's, swept by vl
    for (const QString& path : leftovers + kept) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("x"), 1);
        // The bytes must reach the disk before the time is set, since a later write would make the
        // file new again.
        ASSERT_TRUE(file.flush());
        // Leftovers and kept files get the same age, one hour, so the names alone must decide
        // which go.
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    m_core.StartUp();
    for (const QString& path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_TRUE(fileOf("error.log").contains(("Start-up: removed " + leftovers[0]).toUtf8()));
}

// ---- The event log at start-up --------------------------------------------------------------------

TEST_F(SchedulerTest, AnEventLogOverSixtyThousandBytesIsDeletedAtStart) {
    // The limit itself is still allowed: 60000 bytes stay and one byte more deletes the log.
    for (const auto& [size, kept] : {std::pair{60000, true}, std::pair{60001, false}}) {
        SCOPED_TRACE(size);
        writeProgramFile("Events.log", QByteArray(size, 'x'));
        SchedulerCore::CleanLogFile();
        // QFileInfo gives size 0 for a file that does not exist, so 0 stands for the deleted log.
        EXPECT_EQ(QFileInfo(vl::EventLogPath()).size(), kept ? size : 0);
    }
}

// The main program keeps its log open between entries; a trim behind its back never cuts an entry,
// and its next entry starts the new file.
TEST_F(SchedulerTest, TrimmingTheLogLosesNoEntryOfAWriterThatHoldsItOpen) {
    // One entry is enough to pass the limit, and it comes from the same writer that writes again
    // after the trim.
    vl::WriteEventLog(QString(60001, u'x'));
    SchedulerCore::CleanLogFile();
    EXPECT_FALSE(QFileInfo::exists(vl::EventLogPath()));
    vl::WriteEventLog(QStringLiteral("Submit URL http://a.example/at: 14/Dec/2026 12:00:05 PM"));
    // A writer that went on with its handle to the deleted file would lose this entry; finding it
    // alone shows that a new file was begun.
    EXPECT_EQ(fileOf("Events.log"), "Submit URL http://a.example/at: 14/Dec/2026 12:00:05 PM\r\n");
}

} // namespace
} // namespace scheduler::test
