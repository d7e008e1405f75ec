// The scheduler in a notification area, under a virtual X server with a tray host (trayer). Elsewhere
// (offscreen) these tests skip; the display run registers them separately.
#include "scheduler/windows/frmScheduler.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TrayIcon.h"
#include "scheduler/core/tests/SchedulerTestSupport.h"
#include "scheduler/windows/frmTrayIcon.h"
#include "tests/support/WindowManager.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace scheduler::test {
namespace {

using platform::ui::DialogSeam;

// Gives each test a running tray host, so that a frmScheduler built in the test body finds a place
// for its icon. The processes are members, not locals, so TearDown can still stop them when a
// failed assertion leaves a test early.
class TrayDisplayTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        // A skip here also skips the test body, but TearDown still runs and finds the three
        // processes not running.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (the display run starts one)";
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            GTEST_SKIP() << "no tray host (trayer) installed";
        m_trayHost.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "request"});
        ASSERT_TRUE(m_trayHost.waitForStarted(10000));
        // A started process is not yet a tray: the host has to announce itself on the display
        // first, so availability is polled for up to 30 seconds.
        ASSERT_TRUE(platform::waitUntil([] { return platform::ui::TrayIcon::isAvailable(); }, 30000))
            << "the tray host did not come up";
    }
    void TearDown() override {
        // The tray host comes last, after the programs that may have icons in it. Processes that
        // were never started or have already ended are passed over.
        for (QProcess* process : {&m_second, &m_first, &m_trayHost})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        SchedulerTest::TearDown();
    }
    // Visible top-level X windows whose whole name is `title`.
    static QStringList visibleWindows(const QString& title) {
        QProcess search;
        // xdotool takes the name as a regular expression. The anchors keep a search for
        // "Scheduler" from also finding "Orvel Submission Scheduler", which the test with two
        // copies depends on. No match prints nothing, which gives an empty list.
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
        search.waitForFinished(10000);
        return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    void startProgram(QProcess& process, const QStringList& arguments) {
        // Set before the start, so that error output also reaches readAll(), which the first
        // copy's failure message prints.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(ORVEL_SCHEDULER_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    QProcess m_trayHost;
    QProcess m_first;
    QProcess m_second;
};

TEST_F(TrayDisplayTest, StartedWithSlashOneOnlyTheIconShows) {
    frmScheduler window({"/1"});
    window.Form_Load();
    ASSERT_TRUE(window.trayIcon()->hasIcon());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.isInTray());
    EXPECT_TRUE(window.tmrScheduler.isActive()) << "due checks go on in the tray";

    // Called directly, not through the menu's queued connection, so the window is already open
    // when the next line looks.
    window.trayIcon()->mnuPopupItem_Click(1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isInTray());
}

TEST_F(TrayDisplayTest, MinimisingHidesIntoTheTrayAndClosingStopsTheChecks) {
    frmScheduler window({});
    window.Form_Load();
    ASSERT_TRUE(window.isVisible());
    window.showMinimized();
    // The window may hide only after showMinimized() has returned, so the test waits for it.
    ASSERT_TRUE(platform::waitUntil([&] { return !window.isVisible(); }, 30000));
    EXPECT_TRUE(window.isInTray());
    EXPECT_TRUE(window.tmrScheduler.isActive());
    window.OpenScheduler();
    EXPECT_TRUE(window.isVisible());

    // Closing says that the checks stop; No keeps the window and its checks.
    DialogSeam::queueButton(platform::vbNo);
    // The answer must be queued before this click, because the question opens during it and the
    // checks below follow at once.
    window.tbrScheduler->clickByKey("Close");
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(
        "Closing the window stops the scheduled events: none of them runs until you open the Scheduler again"))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(DialogSeam::lastShown().title, "Orvel Submission Scheduler");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.tmrScheduler.isActive());

    // Closed: into the tray without checks; opening it again runs its start-up anew.
    DialogSeam::queueButton(platform::vbYes);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.tmrScheduler.isActive());
    EXPECT_EQ(window.WindowStateX, 1);
    // This log line counts start-ups. Form_Load wrote the first, and minimising and reopening
    // added none; opening after a real close makes it two.
    EXPECT_EQ(fileOf("Events.log").count("Orvel Submission Scheduler version "), 1);
    window.trayIcon()->OnIcon(platform::ui::TrayIcon::kLeftDoubleClick);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.tmrScheduler.isActive());
    EXPECT_EQ(fileOf("Events.log").count("Orvel Submission Scheduler version "), 2);
}

// Under a window manager a minimised window goes to the tray whole: no empty frame stays on the screen,
// and Open Scheduler brings it back in its normal state.
TEST_F(TrayDisplayTest, MinimisedUnderAWindowManagerLeavesNoFrame) {
    // Declared before the window and therefore destroyed after it, so the window is managed for
    // its whole life.
    orvel::test::WindowManager manager;
    if (const QString why = manager.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    frmScheduler window({});
    window.Form_Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Also proves that the search can find this title; without that, the empty result expected
    // after minimising would mean nothing.
    ASSERT_TRUE(platform::waitUntil([] { return !visibleWindows("Orvel Submission Scheduler").isEmpty(); }, 30000));
    // Minimised as the user does it: through the window manager.
    QProcess::execute("xdotool", {"windowminimize", QString::number(window.winId())});
    ASSERT_TRUE(platform::waitUntil([&] { return window.isInTray(); }, 30000));
    // The condition is never true, so this is a fixed wait of 1.5 seconds and its result is
    // ignored.
    platform::waitUntil([] { return false; }, 1500); // what the window manager does with it comes later
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(visibleWindows("Orvel Submission Scheduler"), QStringList()) << "a frame of the hidden window";

    window.trayIcon()->OnIcon(platform::ui::TrayIcon::kLeftDoubleClick);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(platform::waitUntil([] { return !visibleWindows("Orvel Submission Scheduler").isEmpty(); }, 30000));
    EXPECT_FALSE(window.isInTray());
}

TEST_F(TrayDisplayTest, TheProgramStartsInTheTrayAndASecondCopyEnds) {
    // Both copies are separate processes, so the test can follow them only through the event log,
    // their X windows and their process state.
    startProgram(m_first, {"/1"});
    ASSERT_TRUE(platform::waitUntil([] { return fileOf("Events.log").contains("Start at "); }, 30000))
        << m_first.readAll().toStdString();
    // Gives a window that should not appear the time to do so; checking at once could pass too
    // early.
    platform::waitUntil([] { return false; }, 1500);
    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_TRUE(visibleWindows("Orvel Submission Scheduler").isEmpty()) << "only the icon shows";

    startProgram(m_second, {});
    QStringList box;
    // The condition stores the window ids as it polls, so box[0] is there for the key press below.
    ASSERT_TRUE(platform::waitUntil([&] { return !(box = visibleWindows("Scheduler")).isEmpty(); }, 30000))
        << "the second copy's message";
    // --sync waits until the box has the focus, so that Return is not sent before it can take the
    // key.
    QProcess::execute("xdotool", {"windowfocus", "--sync", box[0]});
    QProcess::execute("xdotool", {"key", "--window", box[0], "Return"});
    ASSERT_TRUE(m_second.waitForFinished(20000)) << "the second copy ends once its message is answered";
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_EQ(m_first.state(), QProcess::Running) << "the first copy goes on";
    // Still one start-up line: the second copy ended without writing its own.
    EXPECT_EQ(fileOf("Events.log").count("Orvel Submission Scheduler version "), 1);
}

} // namespace
} // namespace scheduler::test
