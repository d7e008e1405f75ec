/*
 * Exercises the designer's pop-out menus, info window and about picture on the live forms: where
 * they stand, when they hide and which pages and pictures they use. The tests that need windows
 * begin with start() and work on the forms the main window hands out. Item clicks are sent as
 * signals, a timer tick is a direct call and file dialogs take answers queued beforehand, so no
 * test waits for a user. The info window's browser is a fake that records its navigations.
 * Positions are compared to the pixel, so a layout change has to be repeated here.
 */
#include "kit/designer/app/InfoForm.h"
#include "kit/designer/app/MainAbout.h"
#include "kit/designer/app/ObjectMenuForm.h"
#include "kit/designer/app/ViewMenuForm.h"
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "platform/Registry.h"
#include "platform/ui/DialogSeam.h"
#include "platform/web/FakeWebBrowser.h"

#include "platform/Folders.h"

#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using namespace kit;
using namespace designertest;

namespace {

class MenusTest : public DesignerTest {
protected:
    // Gives null both before the info window has made its view and when the view is not the fake
    // one, so a test asserts the result before reading navigations from it.
    static platform::web::FakeWebBrowser* web(TInfoForm* info) {
        return qobject_cast<platform::web::FakeWebBrowser*>(info->WB());
    }
    // The signal goes out whether or not the item is visible or enabled; a test that cares about
    // either checks it separately.
    static void click(TFelButton* item) { emit item->OnClick(); }
    // The whole rectangle lies in the region (QRegion::contains only asks for an overlap).
    static bool within(const QRegion& region, const QRect& rect) { return (QRegion(rect) - region).isEmpty(); }
};

TEST_F(MenusTest, EnteringFileShowsItsMenuOverTheButtonAndHidesTheAboutPicture) {
    TMainForm* m = start();
    m->move(300, 40);
    ASSERT_TRUE(m->About()->isVisible());
    m->FileButMouseEnter();
    EXPECT_FALSE(m->About()->isVisible());
    TFileMenuForm* menu = m->FileMenu();
    EXPECT_TRUE(menu->isVisible());
    // The menus keep a fixed offset from the main window at (300, 40): File opens 14 right and 51
    // down, at (314, 91), and View 136 right and 51 down, at (436, 91).
    EXPECT_EQ(menu->pos(), QPoint(314, 91));
    EXPECT_TRUE(menu->windowFlags() & Qt::WindowStaysOnTopHint);
    m->ViewButMouseEnter();
    EXPECT_EQ(m->ViewMenu()->pos(), QPoint(436, 91));
}

TEST_F(MenusTest, AMenuHidesOnceThePointerLeavesIt) {
    TMainForm* m = start();
    m->FileButMouseEnter();
    TFileMenuForm* menu = m->FileMenu();
    ASSERT_TRUE(menu->Timer->isActive());
    EXPECT_EQ(menu->Timer->interval(), 30);
    // The tick compares the pointer with the menu's place, so the pointer is moved first and the
    // tick is called by hand instead of waiting 30 ms. At the centre the menu stays; 5 pixels past
    // the bottom right corner it hides and stops its timer.
    QCursor::setPos(menu->frameGeometry().center());
    menu->TimerTimer();
    EXPECT_TRUE(menu->isVisible());
    QCursor::setPos(menu->frameGeometry().bottomRight() + QPoint(5, 5));
    menu->TimerTimer();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(menu->Timer->isActive());
}

TEST_F(MenusTest, FileItemsHideTheMenuBeforeTheirCommandExceptImportAndExport) {
    TMainForm* m = start();
    TFileMenuForm* menu = m->FileMenu();
    m->FileButMouseEnter();
    click(menu->NewBut);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(m->State(), TMainForm::ProjectOpen);
    // New has hidden the menu, so it must be opened again; otherwise the last check could not tell
    // that Export and Import leave it up.
    m->FileButMouseEnter();
    // Both ask for their file first; cancelled here.
    platform::ui::DialogSeam::queueCancel(platform::ui::DialogKind::SaveFile);
    platform::ui::DialogSeam::queueCancel(platform::ui::DialogKind::OpenFile);
    click(menu->ExportBut);
    click(menu->ImportBut);
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(MenusTest, TheItemsStandInTheirMenusWithoutOverlapping) {
    TMainForm* m = start();
    const QList<TPopOutMenu*> menus = {m->FileMenu(), m->ViewMenu()};
    for (TPopOutMenu* menu : menus) {
        const QList<TFelButton*> items = menu->findChildren<TFelButton*>();
        // Without a minimum count, a menu in which no items are found would pass the loops below
        // unchecked.
        ASSERT_GE(items.size(), 6);
        for (TFelButton* item : items) {
            EXPECT_TRUE(menu->rect().contains(item->geometry())) << item->objectName().toStdString();
            // The bounding rectangle is not enough for a shaped window: an item could lie inside
            // it and still be partly cut off by the shape.
            EXPECT_TRUE(within(menu->ShapeRegion(), item->geometry())) << item->objectName().toStdString();
            for (TFelButton* other : items)
                if (other != item) {
                    EXPECT_FALSE(item->geometry().intersects(other->geometry()))
                        << item->objectName().toStdString() << " " << other->objectName().toStdString();
                }
        }
    }
    EXPECT_EQ(m->FileMenu()->ExitBut->pos(), QPoint(3, 115));
    EXPECT_EQ(m->ViewMenu()->HelpBut->pos(), QPoint(3, 82));

    // Every item's text fills its row: at least 8 lines of its picture carry ink.
    for (QWidget* menu : {static_cast<QWidget*>(m->FileMenu()), static_cast<QWidget*>(m->ViewMenu()),
                          static_cast<QWidget*>(m->ObjectMenu())}) {
        for (TFelButton* item : menu->findChildren<TFelButton*>()) {
            const QImage picture = MediaCache().GetBitmap(TFelButton::PictureFile(item->ImageNormal()));
            ASSERT_FALSE(picture.isNull()) << item->objectName().toStdString();
            // The top right pixel is taken as the background and every other colour counts as ink,
            // so a picture with ink in that corner would be measured wrongly.
            const QRgb face = picture.pixel(picture.width() - 1, 0);
            // These start values make a picture without ink fail: at a height of 16 the span is -1
            // - 16 + 1 = -16. Ink from row 3 to row 12 gives 12 - 3 + 1 = 10 and passes; blank
            // rows between the two count as well.
            int first = picture.height(), last = -1;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (picture.pixel(x, y) != face) {
                        first = std::min(first, y);
                        last = y;
                        // Leaves the x loop only: one ink pixel settles the row, and the scan goes
                        // on with the next y.
                        break;
                    }
                }
            }
            EXPECT_GE(last - first + 1, 8) << item->objectName().toStdString();
        }
    }
}

TEST_F(MenusTest, EveryPictureTheWindowsShowIsShipped) {
    TMainForm* m = start();
    QList<QWidget*> windows = {m, m->FileMenu(), m->ViewMenu(), m->Info(), m->About()};
    for (QWidget* window : windows) {
        QList<TFelButton*> buttons = window->findChildren<TFelButton*>();
        for (TFelButton* button : buttons) {
            for (const QString& name :
                 {button->ImageNormal(), button->ImageOver(), button->ImagePressed(), button->ImageDisabled()}) {
                const QString file = TFelButton::PictureFile(name);
                EXPECT_TRUE(QFile::exists(platform::resolvePathCaseInsensitive(file))) << file.toStdString();
            }
        }
        // The cast is unchecked, so each window put into the list must derive from TFelForm.
        auto* skinned = static_cast<TFelForm*>(window);
        EXPECT_TRUE(QFile::exists(platform::resolvePathCaseInsensitive(skinned->Skin()->FileName())))
            << skinned->Skin()->FileName().toStdString();
    }
    // The controls of the main window stand inside its shape, clear of its rim, apart from each other.
    const QList<QWidget*> controls = {m->CheckBut,  m->ButtonBut, m->LabelBut,   m->PanelBut, m->EditBut,
                                      m->WebBut,    m->LinkBut,   m->MinBut,     m->ExitBut,  m->FileBut,
                                      m->ObjectBut, m->ViewBut,   m->Actionlabel};
    const int rimClearance = 6;
    for (QWidget* control : controls) {
        // The rectangle is grown by the clearance on all four sides before the test: CheckBut at
        // (205, 38) must have the shape under it from (199, 32) on.
        EXPECT_TRUE(within(m->ShapeRegion(),
                           control->geometry().adjusted(-rimClearance, -rimClearance, rimClearance, rimClearance)))
            << control->objectName().toStdString();
        for (QWidget* other : controls)
            if (other != control) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << control->objectName().toStdString() << " " << other->objectName().toStdString();
            }
    }
    EXPECT_EQ(m->CheckBut->pos(), QPoint(205, 38));
    EXPECT_EQ(m->WebBut->pos(), QPoint(195, 117));
}

// Help's pages are where a user looks for how to make a setup set: the start page leads to a page of the
// seeded kit folder that tells what the setup's control panel holds.
TEST_F(MenusTest, TheTutorialLeadsToHowASetupSetIsMade) {
    start();
    const QString folder = KitDir() + "/Tutorial/";
    const QString startPage = QString::fromUtf8(readFile(folder + "start_tutorial.html"));
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    QStringList linked;
    for (auto it = link.globalMatch(startPage); it.hasNext();)
        linked << it.next().captured(1);
    // Compared as a whole list, so a second link on the start page fails too. It must be an ASSERT
    // because linked.first() below needs an entry.
    ASSERT_EQ(linked, QStringList{"build_tutorial.html"});
    const QString page = QString::fromUtf8(readFile(folder + linked.first()));
    // The labels are searched with their bold tags, so a passing mention in plain text does not
    // count.
    for (const char* word : {"<b>Ignore</b>", "<b>Web</b>", "<b>Back</b>", "<b>Forward</b>", "<b>Cancel</b>",
                             "<b>Control panel</b>", "Control panel needed."})
        EXPECT_TRUE(page.contains(QLatin1String(word))) << word;
    EXPECT_TRUE(page.contains("href=\"start_tutorial.html\"")) << "and back";
}

TEST_F(MenusTest, HelpAndHomepageShowPagesInTheInfoWindow) {
    TMainForm* m = start();
    TInfoForm* info = m->Info();
    EXPECT_FALSE(info->WB()) << "the view is made when first needed";
    click(m->ViewMenu()->HelpBut);
    ASSERT_TRUE(info->isVisible());
    ASSERT_TRUE(web(info));
    const QString tutorial = QUrl::fromLocalFile(KitDir() + "/Tutorial/start_tutorial.html").toString();
    EXPECT_EQ(web(info)->navigations(), QStringList{tutorial});
    EXPECT_EQ(info->size(), QSize(800, 560));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A window of even width and height has no middle pixel, so the centres may be off by one
    // pixel in each direction.
    EXPECT_LE((info->geometry().center() - available.center()).manhattanLength(), 2);
    EXPECT_EQ(info->ExitBut->pos(), QPoint(773, 3));
    EXPECT_EQ(info->WB()->geometry(), QRect(10, 27, 777, 502));
    EXPECT_EQ(info->StatusLabel->geometry(), QRect(16, 533, 742, 13));

    // The option is written while the designer is already running, so the click has to use the
    // present value and not one remembered from the start.
    platform::registry::setString(platform::RegistryRoot::CurrentUser, kOptionsKey, "Homepage",
                                  "http://127.0.0.1:9/kit/");
    click(m->ViewMenu()->HomepageBut);
    EXPECT_EQ(web(info)->navigations().last(), "http://127.0.0.1:9/kit/");

    // The view's history drives the two buttons; title and status follow the page.
    EXPECT_TRUE(info->BackBut->isEnabled());
    EXPECT_FALSE(info->ForwardBut->isEnabled());
    click(info->BackBut);
    EXPECT_EQ(web(info)->navigations().last(), tutorial);
    EXPECT_FALSE(info->BackBut->isEnabled());
    EXPECT_TRUE(info->ForwardBut->isEnabled());
    // The signals are emitted by hand in place of a loading page; the labels must take over their
    // text unchanged.
    emit info->WB()->TitleChange("Tutorial");
    emit info->WB()->StatusTextChange("http://127.0.0.1:9/next.html");
    EXPECT_EQ(info->TitleLabel->text(), "Tutorial");
    EXPECT_EQ(info->StatusLabel->text(), "http://127.0.0.1:9/next.html");
    click(info->ExitBut);
    EXPECT_FALSE(info->isVisible());
}

TEST_F(MenusTest, APressNearTheInfoWindowsBottomRightCornerSizesIt) {
    // The size is passed in, so no window is needed. In 800 x 560 the point (771, 531) is 29 from
    // both edges and inside, while x = 770 is 30 away and outside. The zone also stops short of
    // the bottom edge: y = 545 is in, y = 550 is out.
    const struct {
        int x, y;
        bool sizes;
    } cases[] = {
        {785, 545, true},  // 15 pixels from both edges
        {771, 531, true},  // just inside the grip
        {770, 545, false}, // 30 from the right edge: outside
        {785, 550, false}, // 10 from the bottom: outside
        {400, 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TInfoForm::InGripZone(c.x, c.y, 800, 560), c.sizes) << c.x << "," << c.y;
}

TEST_F(MenusTest, TheAboutPictureStandsInTheMiddleOfTheScreen) {
    TMainForm* m = start();
    TMainAbout* about = m->About();
    // Compared exactly, without the tolerance the info window gets.
    EXPECT_EQ(about->geometry().center(), screen().center());
    EXPECT_EQ(about->Skin()->Kind(), 4);
    EXPECT_EQ(about->Skin()->InvisibleColor(), 255u);
}

} // namespace
