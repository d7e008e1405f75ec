// The player's windows as an X server shows them. These run under a virtual X server with the xcb
// platform (the CTest entry kit_player_display) and skip on any other platform.
#include "kit/player/QzObjects.h"
#include "kit/player/XFBuilder.h"
#include "kit/player/tests/PlayerWindowTestSupport.h"
#include "platform/EventLoop.h"

#include <QGuiApplication>
#include <QProcess>

using namespace kit;
using namespace playertest;

namespace {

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

// Reads a window's shape back from the X server through a second client, so the tests compare what
// the server holds and not what Qt believes it sent.
class PlayerWindowDisplayTest : public PlayerTest {
protected:
    void SetUp() override {
        // The base SetUp runs before the skip: gtest calls TearDown for a skipped test too, and
        // that restores the folder saved here.
        PlayerTest::SetUp();
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the xcb platform (run by the kit_player_display test under xvfb-run)";
    }
    QRegion serverShape(QWidget* window) {
        const QString script = writeFile("shape.py", kReadShape);
        QProcess python;
        python.start("/usr/bin/python3", {script, QString::number(window->winId())});
        // EXPECT and not ASSERT, as a fatal assertion cannot leave a function that returns a
        // value; a failed script gives an empty region.
        EXPECT_TRUE(python.waitForFinished(20000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        QRegion region;
        // The output ends in a line break, so the split yields a last empty piece; it has one
        // field instead of four and is passed over.
        for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(' ');
            if (f.size() == 4)
                region += QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
        }
        return region;
    }
};

} // namespace

TEST_F(PlayerWindowDisplayTest, TheWindowsShapeOnTheServerFollowsTheSkinAlsoAfterAStateResizesIt) {
    writeDesign(kFixtureDesign, true);
    TXFBuilder* player = play();
    QCoreApplication::processEvents();
    // The first size is the design's own and sets no state; the second differs and is requested as
    // "Night,640,480".
    for (const QSize size : {QSize(400, 300), QSize(640, 480)}) {
        if (size != player->size()) {
            player->SetState("Night," + QString::number(size.width()) + "," + QString::number(size.height()));
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(player->size(), size);
        const QRegion shape = serverShape(player);
        // An empty symmetric difference means that both regions cover exactly the same pixels.
        EXPECT_TRUE(shape.xored(player->ShapeRegion()).isEmpty()) << shape.boundingRect().width();
        EXPECT_TRUE(shape.contains(QPoint(size.width() / 2, size.height() / 2)));
        // At 400 x 300 these are (1,1), (398,1), (1,298) and (398,298), each within a 20 x 20
        // key-colour corner of the skin.
        for (const QPoint corner : {QPoint(1, 1), QPoint(size.width() - 2, 1), QPoint(1, size.height() - 2),
                                    QPoint(size.width() - 2, size.height() - 2)})
            EXPECT_FALSE(shape.contains(corner)) << size.width() << ": " << corner.x() << "," << corner.y();
    }
}

TEST_F(PlayerWindowDisplayTest, ARelativePanelFollowsTheWindowOnTheServer) {
    writeDesign(kFixtureDesign, false);
    TXFBuilder* player = play();
    auto* panel = qobject_cast<TQzPanel*>(player->FindObject("Panel1"));
    ASSERT_TRUE(panel);
    // Panel1 stands at Left=420, Top=10 of the window: for (150,120) it must reach (570,130), for
    // (30,60) it must reach (450,70).
    for (const QPoint to : {QPoint(150, 120), QPoint(30, 60)}) {
        player->move(to);
        // The server carries out a move later than the call returns, so both positions are polled.
        EXPECT_TRUE(platform::waitUntil([&] { return player->pos() == to; }, 30000));
        EXPECT_TRUE(platform::waitUntil(
            [&] { return panel->PanelWindow()->geometry().topLeft() == to + QPoint(420, 10); }, 30000))
            << panel->PanelWindow()->x() << "," << panel->PanelWindow()->y();
    }
}
