/*
 * Tests the toolbar, tabbed dialog, tab strip, status bar and link label through real widgets:
 * mouse events are sent to them, and signals, geometry and drawn pixels are compared with what is
 * expected. The tests also pin down how positions are counted, from 1 in the toolbar, tab strip
 * and status bar and from 0 in the tabbed dialog, and that refused calls leave the widget as it
 * was. click() and SampleToolbar are the shared helpers; each test builds its own widgets, so the
 * order of tests does not matter.
 */
#include "platform/ui/LinkLabel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform::ui;

namespace {

// Sends a real press and release at pos, as the platform delivers a mouse click.
void click(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton, QPoint releaseAt = {-1, -1}) {
    // The point (-1, -1) stands for "release where pressed", so a release at exactly that point
    // cannot be asked for.
    const QPoint release = releaseAt == QPoint(-1, -1) ? pos : releaseAt;
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The buttons argument is the state after the event: the button is down during the press and
    // none is down after the release.
    QMouseEvent up(QEvent::MouseButtonRelease, release, w->mapToGlobal(release), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

void click(QWidget* w) {
    click(w, w->rect().center());
}

// A solid square of 16 x 16 = 256 pixels, which the picture test counts again in a grab of the
// toolbar.
QPixmap filled(QColor colour) {
    QPixmap p(16, 16);
    p.fill(colour);
    return p;
}

int countPixels(const QImage& image, QColor colour) {
    int n = 0;
    // rgb() reports every colour as opaque, so transparency does not affect the comparison; a
    // match adds 1.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

// The main window's toolbar in small: three buttons and a separator.
struct SampleToolbar {
    QWidget window;
    // The window owns the bar and deletes it as its child.
    Toolbar* bar = new Toolbar(&window);
    QStringList clicks;

    SampleToolbar() {
        bar->setObjectName("ToolbarMain");
        bar->addButton("NewProject", "Project", "Add a new Project folder", "Project");
        bar->addButton("AutoSubmit", "Submit", "Auto-submission", "Submit");
        // The separator takes position 3 but is no QToolButton, so "Tutorial" is item 4 of the bar
        // and buttonWidget(2).
        bar->addButton("", {}, {}, {}, Toolbar::ButtonStyle::Separator);
        bar->addButton("Tutorial", "Tutorial", "Tutorial and Tips on how to use the program", "Tutorial");
        QObject::connect(bar, &Toolbar::buttonClick, [this](const QString& key) { clicks << key; });
        window.resize(400, 80);
        window.show();
    }
    // Counts from 0 and skips the separator, unlike the bar's own positions.
    QToolButton* buttonWidget(int n) { return bar->findChildren<QToolButton*>().at(n); }
};

} // namespace

TEST(Toolbar, KeysAreFoundWithoutCase) {
    SampleToolbar t;
    for (const char* spelling : {"AutoSubmit", "autosubmit", "AUTOSUBMIT", "aUtOsUbMiT"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(t.bar->indexOfKey(spelling), 2);
        EXPECT_EQ(t.bar->buttonCaption(spelling), "Submit");
    }
    // The start of a key is no match, and 0 means "not found" because positions begin at 1.
    EXPECT_EQ(t.bar->indexOfKey("Auto"), 0);
    // An empty key finds nothing, although the separator was added with one.
    EXPECT_EQ(t.bar->indexOfKey(""), 0);
    EXPECT_THROW(t.bar->buttonCaption("Missing"), std::out_of_range);
    // The bar has four entries, so 5 is the first position past the end.
    EXPECT_THROW(t.bar->buttonKey(5), std::out_of_range);
}

TEST(Toolbar, PresentKeyInAnyCaseIsRefusedAndNothingIsAdded) {
    SampleToolbar t;
    EXPECT_THROW(t.bar->addButton("TUTORIAL", "Again"), std::invalid_argument);
    // Both counts are those of the untouched sample: four entries, of which three are button
    // widgets.
    EXPECT_EQ(t.bar->buttonCount(), 4);
    EXPECT_EQ(t.bar->findChildren<QToolButton*>().size(), 3);
    EXPECT_EQ(t.bar->buttonCaption("Tutorial"), "Tutorial");
}

TEST(Toolbar, ClickByKeyRaisesWhatAUserClickRaises) {
    SampleToolbar t;
    click(t.buttonWidget(1));
    t.bar->clickByKey("autosubmit");
    // Both carry the key as the button was given it, whatever spelling asked for it.
    EXPECT_EQ(t.clicks, QStringList({"AutoSubmit", "AutoSubmit"}));

    // An unknown key throws without raising the signal, so the count stays at 2.
    EXPECT_THROW(t.bar->clickByKey("Ranking"), std::out_of_range);
    EXPECT_EQ(t.clicks.size(), 2);
}

TEST(Toolbar, DisabledButtonIgnoresTheMouseButStillRunsByKey) {
    SampleToolbar t;
    t.bar->setButtonEnabled("NewProject", false);
    click(t.buttonWidget(0));
    EXPECT_TRUE(t.clicks.isEmpty());
    // Disabling blocks the mouse but not the call by key, and the signal carries the key's
    // original spelling.
    t.bar->clickByKey("NEWPROJECT");
    EXPECT_EQ(t.clicks, QStringList({"NewProject"}));
    t.bar->setButtonEnabled("NewProject", true);
    click(t.buttonWidget(0));
    EXPECT_EQ(t.clicks.size(), 2);
}

TEST(Toolbar, HiddenButtonStaysHiddenWhenTheBarIsShownAgain) {
    SampleToolbar t;
    t.bar->setButtonVisible("autosubmit", false);
    // Hiding and showing the parent makes Qt show its children again, except those hidden
    // explicitly; the button must count as one of these.
    t.window.hide();
    t.window.show();
    EXPECT_FALSE(t.buttonWidget(1)->isVisible());
    EXPECT_TRUE(t.buttonWidget(0)->isVisible());
    EXPECT_FALSE(t.bar->isButtonVisible("AutoSubmit"));
}

TEST(Toolbar, DisabledButtonShowsThePictureOfTheDisabledList) {
    const QColor normal(255, 0, 0), disabled(0, 0, 255), other(0, 160, 0);
    QWidget window;
    ToolbarImages images, disabledImages;
    images.add("Save", filled(normal));
    disabledImages.add("save", filled(disabled)); // image keys, too, are compared without case
    auto* bar = new Toolbar(&window);
    bar->setImageList(&images);
    bar->setDisabledImageList(&disabledImages);
    bar->addButton("Save", "Save", "Save project or web site profile details", "SAVE");
    window.resize(200, 80);
    window.show();

    QImage shot = bar->grab().toImage();
    // More than 200 of the picture's 256 pixels must be drawn in the pure colour, which leaves
    // some room for how the style draws the button.
    EXPECT_GT(countPixels(shot, normal), 200);
    EXPECT_EQ(countPixels(shot, disabled), 0);

    bar->setButtonEnabled("Save", false);
    // Grabbed anew, since the first image is a snapshot from before the button was disabled.
    shot = bar->grab().toImage();
    EXPECT_EQ(countPixels(shot, normal), 0);
    EXPECT_GT(countPixels(shot, disabled), 200);

    // A picture added to the list after the button was made reaches the button.
    bar->setButtonEnabled("Save", true);
    // The picture key is not in the list yet, and adding the button must still succeed.
    bar->addButton("Stats", "Stats", {}, "Stats");
    images.add("Stats", filled(other));
    QApplication::processEvents(); // the new button is shown and laid out by the event loop
    EXPECT_GT(countPixels(bar->grab().toImage(), other), 200);
}

TEST(Toolbar, ItemTextsAreTheButtonsFromOne) {
    SampleToolbar t;
    const QList<ItemText> items = t.bar->itemTexts();
    ASSERT_EQ(items.size(), 4);
    // The separator is listed too, which is why there are four items and "Tutorial" is number 4.
    EXPECT_EQ(items[0].index, 1);
    EXPECT_EQ(items[1].caption, "Submit");
    EXPECT_EQ(items[1].toolTip, "Auto-submission");
    EXPECT_EQ(items[3].index, 4);

    t.bar->setItemCaption(4, "Lernen");
    t.bar->setItemToolTip(4, "Anleitung");
    // The change has to reach the widget itself as well as the bar's own record, which is checked
    // below.
    EXPECT_EQ(t.buttonWidget(2)->text(), "Lernen");
    EXPECT_EQ(t.buttonWidget(2)->toolTip(), "Anleitung");
    EXPECT_EQ(t.bar->buttonCaption("Tutorial"), "Lernen");
    EXPECT_THROW(t.bar->setItemCaption(0, "x"), std::out_of_range);

    // The key is independent of the caption: after the change to "Lernen" the button still answers
    // to "tutorial".
    t.bar->clickByKey("tutorial");
    EXPECT_EQ(t.clicks, QStringList({"Tutorial"}));
}

TEST(TabbedDialog, TabCaptionsChangeWhileTheWindowIsOpen) {
    QWidget window;
    auto* tabs = new TabbedDialog(&window);
    tabs->addTab(new QWidget, "Task");
    tabs->addTab(new QWidget, "Schedule");
    window.resize(300, 200);
    window.show();

    tabs->setTabCaption(1, "Zeitplan");
    // The tab bar is read as well as tabCaption(), to show that the visible text has changed.
    EXPECT_EQ(tabs->tabBar()->tabText(1), "Zeitplan");
    EXPECT_EQ(tabs->tabCaption(1), "Zeitplan");
    tabs->setItemCaption(0, "Aufgabe");
    EXPECT_EQ(tabs->tabBar()->tabText(0), "Aufgabe");

    const QList<ItemText> items = tabs->itemTexts();
    ASSERT_EQ(items.size(), 2);
    // Items count from 0 here, matching the tab numbers, where the toolbar's start at 1.
    EXPECT_EQ(items[0].index, 0);
    EXPECT_EQ(items[1].index, 1);
    EXPECT_EQ(items[1].caption, "Zeitplan");

    // With two tabs the valid numbers are 0 and 1, so these are the nearest ones outside.
    for (int bad : {-1, 2}) {
        EXPECT_THROW(tabs->setTabCaption(bad, "x"), std::out_of_range);
        EXPECT_THROW(tabs->setTab(bad), std::out_of_range);
    }
    EXPECT_EQ(tabs->tab(), 0);
}

TEST(TabbedDialog, ClickTellsTheTabThatWasCurrent) {
    QWidget window;
    auto* tabs = new TabbedDialog(&window);
    QList<int> previous;
    QObject::connect(tabs, &TabbedDialog::clicked, [&](int p) { previous << p; });
    for (const char* caption : {"HTTP Server", "SMTP Server", "Report", "Option"})
        tabs->addTab(new QWidget, caption);
    window.resize(400, 200);
    window.show();
    EXPECT_TRUE(previous.isEmpty()); // the first page becoming current is no click

    click(tabs->tabBar(), tabs->tabBar()->tabRect(2).center());
    EXPECT_EQ(tabs->tab(), 2);
    tabs->setTab(3);
    // The click went from tab 0 to 2 and reported 0; setTab(3) then left tab 2 and reported 2, so
    // a change made by code is signalled too.
    EXPECT_EQ(previous, QList<int>({0, 2}));
}

TEST(TabStrip, TabsFromOneWithKeysToolTipsAndClicks) {
    QWidget window;
    auto* strip = new TabStrip(&window);
    int clicks = 0;
    QObject::connect(strip, &TabStrip::clicked, [&] { ++clicks; });
    // An empty strip has no selection, which is given as 0.
    EXPECT_EQ(strip->selectedIndex(), 0);
    EXPECT_EQ(strip->addTab("Login", "Login", "Login details"), 1);
    EXPECT_EQ(strip->addTab("Info", "Info"), 2);
    EXPECT_EQ(strip->addTab("", "Notes", "Your notes"), 3);
    // Differs from "Login" in case alone, so it is refused and the count below stays at 3.
    EXPECT_THROW(strip->addTab("LOGIN", "Again"), std::invalid_argument);
    EXPECT_EQ(strip->tabCount(), 3);
    window.resize(300, 60);
    window.show();

    EXPECT_EQ(strip->indexOfKey("info"), 2);
    // The first tab added becomes the selected one, and this does not count as a click.
    EXPECT_EQ(strip->selectedIndex(), 1);
    EXPECT_EQ(clicks, 0);

    auto* bar = strip->findChild<QTabBar*>();
    // QTabBar counts from 0, so its tab 2 is the strip's tab 3.
    click(bar, bar->tabRect(2).center());
    EXPECT_EQ(strip->selectedIndex(), 3);
    strip->setSelectedIndex(strip->indexOfKey("INFO"));
    // One from the mouse click and one from setSelectedIndex(), which signals like a click.
    EXPECT_EQ(clicks, 2);

    strip->setItemCaption(1, "Anmelden");
    strip->setItemToolTip(1, "Anmeldedaten");
    EXPECT_EQ(bar->tabText(0), "Anmelden");
    EXPECT_EQ(bar->tabToolTip(0), "Anmeldedaten");
    const QList<ItemText> items = strip->itemTexts();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].index, 1);
    EXPECT_EQ(items[2].index, 3);
    EXPECT_EQ(items[2].toolTip, "Your notes");
    for (int bad : {0, 4})
        EXPECT_THROW(strip->setTabCaption(bad, "x"), std::out_of_range);
}

TEST(StatusBar, ProgressBarStandsOverPanelTwoAndFollowsIt) {
    QWidget window;
    auto* status = new StatusBar(&window);
    EXPECT_EQ(status->addPanel("Ready", 100), 1);
    EXPECT_EQ(status->addPanel({}, 150), 2);
    // Panel 1 stretches, so its given width of 100 gives way to the space left over by panel 2.
    status->setPanelSpring(1, true);
    auto* progress = new QProgressBar(&window);
    progress->hide();
    status->placeOver(progress, 2);
    status->setGeometry(0, 0, 600, 24);
    window.resize(600, 100);
    window.show();

    // placeOver() moves the progress bar from the window into the status bar, so its geometry is
    // in the same coordinates as panelRect().
    EXPECT_EQ(progress->parentWidget(), status);
    EXPECT_FALSE(progress->isVisible()); // placing it does not show it
    const QRect panel2 = status->panelRect(2);
    // The left edge is 600 - 150 - 2 = 448, which leaves 2 pixels free at the right end.
    EXPECT_EQ(panel2, QRect(600 - 150 - 2, 0, 150, 24)); // the spring panel takes what is left
    // Inset by 2 on each side: the panel of 150 x 24 at 448 gives a bar of 146 x 20 at 450.
    EXPECT_EQ(progress->geometry(), panel2.adjusted(2, 2, -2, -2));
    progress->show();
    EXPECT_TRUE(progress->isVisible());

    status->resize(800, 24);
    EXPECT_EQ(progress->geometry(), status->panelRect(2).adjusted(2, 2, -2, -2));
    // The panel keeps its width and moves right to 648, and the progress bar has to follow without
    // another placeOver() call.
    EXPECT_EQ(status->panelRect(2).left(), 800 - 150 - 2);

    status->setPanelWidth(2, 200);
    // A panel width of 200 less the inset of 2 on both sides gives 196.
    EXPECT_EQ(progress->geometry().width(), 200 - 4);
    EXPECT_TRUE(status->panelRect(1).right() < progress->geometry().left());

    status->setPanelVisible(2, false);
    EXPECT_TRUE(status->panelRect(2).isEmpty());
    // With panel 2 hidden the spring panel fills the bar except for the 2 free pixels: 798.
    EXPECT_EQ(status->panelRect(1).width(), 800 - 2);
}

TEST(StatusBar, PanelsAreCheckedByIndex) {
    StatusBar status;
    status.addPanel("Text");
    status.setPanelText(1, "Prepare...");
    EXPECT_EQ(status.panelText(1), "Prepare...");
    EXPECT_EQ(status.findChild<QLabel*>()->text(), "Prepare...");
    // One panel exists, so 1 is the only valid number and these lie on either side of it.
    for (int bad : {0, 2}) {
        EXPECT_THROW(status.setPanelText(bad, "x"), std::out_of_range);
        QProgressBar progress;
        EXPECT_THROW(status.placeOver(&progress, bad), std::out_of_range);
    }
    EXPECT_THROW(status.addPanel("x", -1), std::invalid_argument);
    EXPECT_THROW(status.setPanelWidth(1, -5), std::invalid_argument);
    EXPECT_EQ(status.panelCount(), 1);
    // 100 is the width a panel gets when none is given; the refused -5 has not changed it.
    EXPECT_EQ(status.panelWidth(1), 100);
}

TEST(LinkLabel, LooksLikeALinkAndClicksOnALeftClickInside) {
    QWidget window;
    auto* link = new LinkLabel("Click here for Interactive Online Tutorial", &window);
    link->resize(200, 20);
    window.show();
    int clicks = 0;
    QObject::connect(link, &LinkLabel::clicked, [&] { ++clicks; });

    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(link->isUnderlined());

    click(link);
    EXPECT_EQ(clicks, 1);
    click(link, link->rect().center(), Qt::RightButton);
    // The label is 200 x 20, so (500, 5) lies outside it: a press inside is not enough for a
    // click.
    click(link, link->rect().center(), Qt::LeftButton, QPoint(500, 5)); // released outside
    EXPECT_EQ(clicks, 1);
}

TEST(LinkLabel, UnderlinedOnlyWhileTheMouseIsOverItWhenAsked) {
    QWidget window;
    auto* link = new LinkLabel("vl2eng.exe", &window);
    window.show();
    link->setUnderlineOnHoverOnly(true);
    EXPECT_FALSE(link->isUnderlined());
    // Enter and leave are sent as events, so the result does not depend on where the real pointer
    // is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->isUnderlined());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->isUnderlined());
}
