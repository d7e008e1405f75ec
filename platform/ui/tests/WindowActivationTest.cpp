/*
 * Checks that a window comes to the front, both through a call in its own process and through a
 * second process that knows its title. Where the title is served, a SingleInstance is acquired
 * first and then passed to serveActivation with the window. Child processes run through
 * runServing, which keeps this process's events going, since the window that must react lives
 * here.
 */
#include "platform/ui/WindowActivation.h"

#include "platform/SingleInstance.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <functional>

namespace {

using orvel::test::OrvelTest;

const QString kTitle = QStringLiteral("Orvel Submission Scheduler");

ORVEL_TEST_CHILD(activate_window_titled) {
    return platform::ui::activateWindowTitled(args.value(0), 30000) ? 0 : 1;
}

class WindowActivationTest : public OrvelTest {
protected:
    // Window states and QProcess results change through events, so events are handled between two
    // checks. The check after the loop still counts a condition that came true just as the time
    // ran out.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!condition() && !deadline.hasExpired()) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        return condition();
    }

    // Runs a child while this process keeps handling its events; the child's exit code.
    static int runServing(const QString& child, const QStringList& args) {
        auto process = orvel::test::startChild(child, args);
        // The child gives up by itself after 30000 ms, so waiting up to 60000 leaves time for its
        // exit code 1; -1 means it was still running.
        waitUntil([&] { return process->state() == QProcess::NotRunning; }, 60000);
        return process->state() == QProcess::NotRunning ? process->exitCode() : -1;
    }
};

TEST_F(WindowActivationTest, BringsTheWindowForwardFromAnyState) {
    const struct {
        const char* name;
        std::function<void(QWidget&)> prepare;
        bool maximized;
    } cases[] = {
        {"hidden", [](QWidget& w) { w.hide(); }, false},
        {"minimised", [](QWidget& w) { w.showMinimized(); }, false},
        {"minimised from maximised", [](QWidget& w) { w.showMaximized(), w.showMinimized(); }, true},
        {"behind another window", [](QWidget&) {}, false},
    };
    for (const auto& c : cases) {
        QWidget window, other;
        window.setWindowTitle(kTitle);
        window.show();
        other.show();
        other.activateWindow();
        // Without this wait the window could still be active from its own show, and the check
        // after activateWindow would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); })) << c.name;
        c.prepare(window);
        QApplication::processEvents();

        platform::ui::activateWindow(&window);
        EXPECT_TRUE(waitUntil([&] { return window.isActiveWindow(); })) << c.name;
        EXPECT_TRUE(window.isVisible()) << c.name;
        EXPECT_FALSE(window.isMinimized()) << c.name;
        // A window minimised from maximised has to come back maximised, not at its normal size.
        EXPECT_EQ(window.isMaximized(), c.maximized) << c.name;
    }
}

TEST_F(WindowActivationTest, AnotherProgramActivatesTheWindowByItsTitle) {
    QWidget window, other;
    window.setWindowTitle(kTitle);
    platform::SingleInstance instance(kTitle);
    ASSERT_TRUE(instance.acquire());
    platform::ui::serveActivation(&window, &instance);
    window.show();
    window.showMinimized();
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));

    EXPECT_EQ(runServing("activate_window_titled", {kTitle}), 0);
    EXPECT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(WindowActivationTest, OtherMessagesLeaveTheWindowAlone) {
    QWidget window;
    platform::SingleInstance instance(kTitle);
    ASSERT_TRUE(instance.acquire());
    platform::ui::serveActivation(&window, &instance);
    // Visibility is checked with no event handling in between, so the handler has to act within
    // the emit.
    emit instance.messageReceived("hello");
    EXPECT_FALSE(window.isVisible());
    emit instance.messageReceived("activate");
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowActivationTest, NoProgramUnderTheTitleAnswers) {
    EXPECT_FALSE(platform::ui::activateWindowTitled(kTitle, 1000));
    EXPECT_EQ(runServing("activate_window_titled", {"Orvel Submission"}), 1);
}

} // namespace
