// A built browser on a real X server: the program copy run from the home folder shows the window that the
// designer's check showed. Runs under a virtual X server (the CTest entry kit_designer_app_build_display)
// and skips on any other platform.
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "platform/EventLoop.h"
#include "platform/web/WebBrowser.h"
#include "tests/support/WindowManager.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QWindow>

using namespace kit;
using namespace designertest;
using platform::waitUntil;

namespace {

class BuildDisplayTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        if (const QString why = m_wm.start(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    void TearDown() override {
        if (m_builder.state() != QProcess::NotRunning) {
            m_builder.kill();
            m_builder.waitForFinished(5000);
        }
        m_main.reset();
        m_wm.stop();
        DesignerTest::TearDown();
    }
    static void settle(int ms) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The screen where `area` lies, with the web view's part painted over: the check plays with a view
    // that loads nothing, the built program with the real engine.
    static QImage grab(const QRect& area, const QRect& web) {
        return masked(
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage(),
            web);
    }
    static QImage masked(const QImage& grabbed, const QRect& web) {
        QImage image = grabbed.convertToFormat(QImage::Format_RGB32);
        QPainter(&image).fillRect(web, Qt::magenta);
        return image;
    }

    orvel::test::WindowManager m_wm;
    QProcess m_builder;
};

TEST_F(BuildDisplayTest, TheBuiltProgramShowsTheWindowOfTheCheck) {
    const QString builder = KitProgram("Builder");
    ASSERT_TRUE(QFileInfo(builder).isExecutable()) << builder.toStdString();
    TMainForm* m = start();
    m->NewButClick();
    TXFBrowser* p = m->Project();
    p->MainWeb()->Startpage = "about:blank";
    m->Surface()->SyncControls();

    // What the screen showed before the check's window came: a window not painted yet still shows it.
    const QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    m->CheckButClick();
    ASSERT_TRUE(m->Player());
    ASSERT_TRUE(
        waitUntil([&] { return m->Player()->windowHandle() && m->Player()->windowHandle()->isExposed(); }, 30000));
    settle(1500);
    const QRect area = m->Player()->frameGeometry();
    const QWidget* view = m->Player()->Web();
    const QRect web(view->mapTo(m->Player(), QPoint(0, 0)), view->size());
    // Painted once the screen there shows something else than before and has stopped changing: a busy machine
    // paints late.
    const QImage unpainted = masked(before.copy(area), web);
    QImage check, previous;
    ASSERT_TRUE(waitUntil(
        [&] {
            previous = check;
            check = grab(area, web);
            if (previous.isNull() || check != previous || check == unpainted)
                settle(300);
            return !previous.isNull() && check == previous && check != unpainted;
        },
        30000));
    m->Player()->close();
    ASSERT_TRUE(waitUntil([&] { return m->State() == TMainForm::ProjectOpen; }, 30000));

    const QString out = tempPath("built");
    p->Build(out + "/My Browser", "Raw");
    m->SetModified(false);
    quit();
    settle(500);
    // Gone from the screen before the empty screen is taken.
    QImage empty = grab(area, web);
    ASSERT_TRUE(waitUntil(
        [&] {
            empty = grab(area, web);
            if (empty == check)
                settle(300);
            return empty != check;
        },
        30000));

    // Started from the home folder, as a launcher that ignores the entry's folder starts it: the program
    // finds its design beside itself.
    ASSERT_TRUE(QDir().mkpath(QDir::homePath()));
    m_builder.setWorkingDirectory(QDir::homePath());
    m_builder.setProcessChannelMode(QProcess::ForwardedChannels);
    m_builder.start(out + "/My Browser", QStringList());
    ASSERT_TRUE(m_builder.waitForStarted(30000));
    // Shown once the screen there is no longer empty and has stopped changing.
    QImage built, last;
    ASSERT_TRUE(waitUntil(
        [&] {
            settle(300);
            last = built;
            built = grab(area, web);
            return built != empty && built == last;
        },
        30000));
    ASSERT_TRUE(check.save(tempPath("check.png")));
    ASSERT_TRUE(built.save(tempPath("built.png")));
    QProcess compare;
    compare.setProcessChannelMode(QProcess::MergedChannels);
    compare.start("compare",
                  {"-metric", "AE", "-fuzz", "5%", tempPath("check.png"), tempPath("built.png"), tempPath("diff.png")});
    ASSERT_TRUE(compare.waitForFinished(30000));
    const QString differing = QString::fromUtf8(compare.readAll()).trimmed();
    // A few pixels may differ (a caret, a hover), no more.
    EXPECT_LE(differing.toDouble(), area.width() * area.height() / 200.0)
        << differing.toStdString() << " pixels differ; see " << tempPath("diff.png").toStdString();
    if (HasFailure())
        for (const char* name : {"check.png", "built.png", "diff.png"})
            QFile::copy(tempPath(name), QStringLiteral("/tmp/kb-build-display-") + name);
}

} // namespace
