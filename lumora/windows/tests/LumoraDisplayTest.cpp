// The main window where a window manager places it. These run under a virtual X server with the xcb
// platform (the CTest entry lumora_windows_display) and skip on any other platform.
#include "lumora/windows/tests/ShellFixture.h"

#include "platform/EventLoop.h"
#include "tests/support/WindowManager.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWindow>

namespace lumora::test {
namespace {

using platform::waitUntil;

class LumoraDisplayTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the xcb platform";
        if (const QString why = m_wm.start(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    // Google Test runs this even when SetUp skipped, so stopping must also work for a window
    // manager that never started. The window is destroyed first, while its window manager still
    // runs.
    void TearDown() override {
        m_window.reset();
        m_wm.stop();
        ShellTest::TearDown();
    }
    // Handles events for a full 300 ms, in slices of up to 20 ms. A refused resize gives no change
    // to wait for, so time alone ends the wait.
    static void settle() {
        const QDeadlineTimer deadline(300);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    orvel::test::WindowManager m_wm;
};

TEST_F(LumoraDisplayTest, TheWindowNeverGetsSmallerThanItsLeastTrackingSize) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    // Exposure shows that the window is really on screen; only then does the resize test the
    // placed window.
    ASSERT_TRUE(waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 30000));
    window->resize(300, 200);
    settle();
    EXPECT_GE(window->width(), MainWindow::kMinTrackWidth);
    EXPECT_GE(window->height(), MainWindow::kMinTrackHeight);
}

TEST_F(LumoraDisplayTest, ALaterCopyBringsTheMinimisedWindowBack) {
    MainWindow* window = firstStart();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 30000));
    window->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }, 30000));
    // Hands the message straight to the window, so no second process is started. Restoring is
    // asynchronous under a window manager, hence the wait for both conditions.
    window->onInstanceMessage(QStringLiteral("activate"));
    EXPECT_TRUE(waitUntil([&] { return !window->isMinimized() && window->isVisible(); }, 30000));
}

} // namespace
} // namespace lumora::test
