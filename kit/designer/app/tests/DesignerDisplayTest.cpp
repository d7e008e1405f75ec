// The designer's windows where a window manager places them. These run under a virtual X server with
// the xcb platform (the CTest entry kit_designer_app_display) and skip on any other platform.
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/WindowManager.h"

#include <QDeadlineTimer>
#include <QWindow>

using namespace kit;
using namespace designertest;
using platform::waitUntil;

namespace {

// Each test gets its own window manager, started after the base set-up and stopped before the base
// tear-down, so window positions and exposure are those a managed X session gives.
class DesignerDisplayTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        // A non-empty string is the reason the window manager did not start. The skip leaves out
        // the test body, but TearDown still runs.
        if (const QString why = m_wm.start(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    void TearDown() override {
        // The designer goes first, while the window manager that handles its windows is still
        // running.
        m_main.reset();
        m_wm.stop();
        DesignerTest::TearDown();
    }
    // Starts the designer and waits until the server shows its window.
    TMainForm* startShown() {
        TMainForm* m = start();
        // A timeout is recorded as a failure without ending the test, since a function that
        // returns a value cannot use ASSERT.
        EXPECT_TRUE(waitUntil([&] { return m->windowHandle() && m->windowHandle()->isExposed(); }, 30000));
        settle();
        return m;
    }
    // Keeps handling events for 300 ms, so window manager replies that arrive after exposure are
    // taken in.
    static void settle() {
        const QDeadlineTimer deadline(300);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    orvel::test::WindowManager m_wm;
};

TEST_F(DesignerDisplayTest, TheFirstRunStandsAtTheRightEdgeAndTheNextStartWhereTheUserLeftIt) {
    TMainForm* m = startShown();
    // The window manager places and frames the window in its own time.
    const QPoint first(screen().width() - 278, 10);
    // The result is ignored on purpose: after a timeout the checks below print the actual
    // position. On a screen 1280 wide the expected x is 1002.
    waitUntil([&] { return m->frameGeometry().topLeft() == first && m->pos() == first; }, 30000);
    EXPECT_EQ(m->frameGeometry().topLeft(), QPoint(screen().width() - 278, 10));
    EXPECT_EQ(m->pos(), QPoint(screen().width() - 278, 10));
    EXPECT_TRUE(screen().contains(m->frameGeometry())) << "the whole window is on the screen";

    m->move(150, 120);
    EXPECT_TRUE(waitUntil([&] { return m->pos() == QPoint(150, 120); }, 30000));
    // Late move events are handled before quitting, as the next start must come up at this
    // position.
    settle();
    quit();

    m = startShown();
    waitUntil([&] { return m->frameGeometry().topLeft() == QPoint(150, 120) && m->pos() == QPoint(150, 120); }, 30000);
    EXPECT_EQ(m->pos(), QPoint(150, 120));
    EXPECT_EQ(m->frameGeometry().topLeft(), QPoint(150, 120));

    // The File menu opens over its button.
    m->FileButMouseEnter();
    EXPECT_TRUE(waitUntil([&] { return m->FileMenu()->isVisible(); }, 30000));
    // Relative to the window at (150, 120), the menu's corner lies 14 right and 51 down.
    waitUntil([&] { return m->FileMenu()->frameGeometry().topLeft() == QPoint(164, 171); }, 30000);
    EXPECT_EQ(m->FileMenu()->frameGeometry().topLeft(), QPoint(164, 171));
}

TEST_F(DesignerDisplayTest, CheckHidesTheDesignWindowsAndClosingThePlayerBringsThemBack) {
    TMainForm* m = startShown();
    m->NewButClick();
    TCoolBrowser* surface = m->Surface();
    // Also establishes that the surface has a window handle, which the exposure checks below use
    // directly.
    EXPECT_TRUE(waitUntil([&] { return surface->windowHandle() && surface->windowHandle()->isExposed(); }, 30000));
    m->CheckButClick();
    ASSERT_TRUE(m->Player());
    EXPECT_TRUE(
        waitUntil([&] { return m->Player()->windowHandle() && m->Player()->windowHandle()->isExposed(); }, 30000));
    EXPECT_FALSE(surface->isVisible());
    EXPECT_FALSE(surface->windowHandle()->isExposed());

    m->Player()->close();
    EXPECT_TRUE(waitUntil([&] { return surface->windowHandle()->isExposed(); }, 30000));
    EXPECT_EQ(m->State(), TMainForm::ProjectOpen);
    // Queued before quit(), which here runs with a new project open; the first test opens none and
    // queues no answer.
    platform::ui::DialogSeam::queueButton(platform::vbNo);
    quit();
}

} // namespace
