// Window shapes as the X server sees them. These run under a virtual X server with the xcb platform
// (the CTest entry kit_skin_display) and skip on any other platform.
#include "kit/skin/FelForm.h"
#include "kit/skin/tests/SkinTestSupport.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;
using namespace kit::test;

namespace {

constexpr QRgb kKey = 0xFF00FFFFu;

// Lists the bounding shape rectangles of an X window, one "x y width height" line each.
const char* const kReadShape = R"(
import sys
from Xlib import display
from Xlib.ext import shape
d = display.Display()
window = d.create_resource_object('window', int(sys.argv[1]))
for r in window.shape_get_rectangles(shape.SK.Bounding).rectangles:
    print(r.x, r.y, r.width, r.height)
)";

class ShapeDisplayTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the xcb platform (run by the kit_skin_display test under xvfb-run)";
    }
    // The region the X server holds for `window`.
    QRegion serverShape(QWidget* window) {
        const QString script = writeFile("shape.py", kReadShape);
        QProcess python;
        const QString interpreter = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        python.start(interpreter, {script, QString::number(window->winId())});
        EXPECT_TRUE(python.waitForFinished(20000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        QRegion region;
        for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(' ');
            if (f.size() == 4)
                region += QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
        }
        return region;
    }
};

TEST_F(ShapeDisplayTest, AnAlphaShapedWindowIsCutToTheSkinsOpaquePixelsAlsoAfterAResize) {
    // A ring with a notch: key colour outside the ring, in its hole and at the bottom-left pixel.
    QImage skin(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const double dx = (x - 19.5) / 19.5, dy = (y - 14.5) / 14.5;
            const double r = dx * dx + dy * dy;
            const bool opaque = r <= 1.0 && r >= 0.2 && !(x > 30 && y > 12 && y < 17);
            skin.setPixel(x, y, opaque ? 0xFF2050C0u : kKey);
        }
    const QString file = savePicture(tempPath("ring.bmp"), skin);

    TFelForm form;
    form.resize(80, 60);
    form.Skin()->SetFileName(file);
    form.Skin()->SetKind(3);
    form.SetAlphaThreshold(100);
    form.SetShape(fsAlpha);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    EXPECT_TRUE(SameRegion(serverShape(&form), StretchedOpaque(skin, {80, 60}, kKey)));

    form.resize(123, 47);
    QTRY_COMPARE_WITH_TIMEOUT(form.size(), QSize(123, 47), 30000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(SameRegion(serverShape(&form), StretchedOpaque(skin, {123, 47}, kKey)));
}

TEST_F(ShapeDisplayTest, AnEllipseShapedWindowReachesTheServer) {
    TFelForm form;
    form.resize(60, 40);
    form.SetShape(fsEllipse);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    EXPECT_EQ(serverShape(&form), QRegion(QRect(0, 0, 60, 40), QRegion::Ellipse));
}

} // namespace
