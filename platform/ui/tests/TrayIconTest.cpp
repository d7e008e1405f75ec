/*
 * Checks the tray icon through the QSystemTrayIcon it holds as a child: values go in by the
 * wrapper's setters, and what reached the child is read back. Picture and tip are handed over by
 * Add and later by Modify, so a setter alone leaves an icon already added as it was. In the other
 * direction, the tests emit the child's activation signal and collect the codes that OnIcon
 * reports. The popup menu is judged by pictures of its items, since bold type can be seen only
 * when drawn.
 */
#include "platform/ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

using platform::ui::TrayIcon;

QSystemTrayIcon* shownIcon(TrayIcon& tray) {
    return tray.findChild<QSystemTrayIcon*>();
}

TEST(TrayIcon, WithoutANotificationAreaAddFailsAndShowsNothing) {
    // The failure of Add can be seen only on a desktop without a notification area, so elsewhere
    // the test is skipped.
    if (TrayIcon::isAvailable())
        GTEST_SKIP() << "this desktop has a notification area";
    TrayIcon tray;
    tray.setIcon(QIcon(QPixmap(16, 16)));
    tray.setToolTipText("Orvel Submission Scheduler");
    EXPECT_FALSE(tray.Add());
    EXPECT_FALSE(tray.isAdded());
    EXPECT_FALSE(tray.Modify());
    ASSERT_NE(shownIcon(tray), nullptr);
    EXPECT_FALSE(shownIcon(tray)->isVisible());
}

TEST(TrayIcon, ToolTipIsCutTo63Characters) {
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    // The limit counts UTF-16 units but doesn't split a character: 62 letters and an emoji make 64
    // units, a cut at 63 would keep half of the emoji, so only the 62 letters stay.
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"Orvel Submission Scheduler", "Orvel Submission Scheduler"},
        {QString(63, 'a'), QString(63, 'a')},
        {QString(64, 'b'), QString(63, 'b')},
        {QString(62, 'c') + "de" + QString(30, 'f'), QString(62, 'c') + "d"},
        {QString(62, 'g') + emoji, QString(62, 'g')},
        {"", ""},
    };
    for (const auto& c : cases) {
        TrayIcon tray;
        tray.setToolTipText(c.text);
        // The result isn't looked at, because the tip must reach the child icon whether or not the
        // desktop has a notification area.
        tray.Add();
        EXPECT_EQ(shownIcon(tray)->toolTip(), c.shown) << c.text.toStdString();
        EXPECT_EQ(tray.ToolTipText(), c.text);
    }
}

TEST(TrayIcon, ModifyAppliesTheNewPictureAndTip) {
    TrayIcon tray;
    tray.setToolTipText("first");
    tray.Add();
    QPixmap red(16, 16);
    red.fill(Qt::red);
    tray.setIcon(QIcon(red));
    tray.setToolTipText("second");
    EXPECT_EQ(shownIcon(tray)->toolTip(), "first"); // nothing changes before Modify
    tray.Modify();
    EXPECT_EQ(shownIcon(tray)->toolTip(), "second");
    EXPECT_EQ(shownIcon(tray)->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
}

TEST(TrayIcon, MouseActivityArrivesAsIconCodes) {
    TrayIcon tray;
    QList<int> codes;
    QObject::connect(&tray, &TrayIcon::OnIcon, [&](int code) { codes << code; });
    // Five reasons go in and four codes come out: Unknown has no code and must not raise OnIcon.
    for (auto reason : {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context, QSystemTrayIcon::Trigger,
                        QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
        emit shownIcon(tray)->activated(reason);
    EXPECT_EQ(codes, QList<int>({TrayIcon::kLeftDoubleClick, TrayIcon::kRightButtonUp, TrayIcon::kLeftButtonUp,
                                 TrayIcon::kMiddleButtonUp}));
    // The numbers are pinned too: the comparison above uses the constants on both sides and would
    // still hold if they were renumbered.
    EXPECT_EQ(TrayIcon::kLeftDoubleClick, 3);
    EXPECT_EQ(TrayIcon::kRightButtonUp, 5);
}

TEST(TrayIcon, PopupMenuShowsTheDefaultItemInBold) {
    TrayIcon tray;
    QMenu menu;
    QAction* open = menu.addAction("&Open Scheduler");
    QAction* about = menu.addAction("&About Orvel Submission Scheduler");
    menu.addSeparator();
    QAction* exit = menu.addAction("&Exit");

    // Relies on CallPopupMenu returning while the menu is still open, so that it can be grabbed,
    // then hidden before the next call.
    auto rendered = [&](QAction* defaultItem, QAction* part) {
        tray.CallPopupMenu(&menu, defaultItem, QPoint(10, 10));
        EXPECT_TRUE(menu.isVisible());
        const QImage image = menu.grab().toImage();
        menu.hide();
        return image.copy(menu.actionGeometry(part));
    };
    // An item looks different when it is the default, and the others do not change with it.
    const QImage aboutAsDefault = rendered(about, about);
    const QImage openBesideAbout = rendered(about, open);
    const QImage aboutBesideExit = rendered(exit, about);
    const QImage openBesideExit = rendered(exit, open);
    // The same item, once as the default and once not, must differ. "Open" is the default in
    // neither picture, so its two images must match.
    EXPECT_NE(aboutAsDefault, aboutBesideExit);
    EXPECT_EQ(openBesideAbout, openBesideExit);
    EXPECT_EQ(menu.defaultAction(), exit);

    tray.CallPopupMenu(&menu, about, QPoint(10, 10));
    EXPECT_EQ(menu.defaultAction(), about);
    menu.hide();
}

} // namespace
