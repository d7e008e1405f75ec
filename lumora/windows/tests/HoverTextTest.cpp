#include "lumora/windows/HoverText.h"
#include "lumora/windows/EmailPane.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/tests/PopupFixture.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <functional>

namespace lumora::test {

namespace {

class HoverTextTest : public PopupFixture {
protected:
    void moveTo(QPoint p) { window->onMouseMove(p); }
};

TEST_F(HoverTextTest, StandsRightOfAndBelowThePointerSizedToItsText) {
    QWidget owner;
    owner.setGeometry(100, 80, 600, 400);
    QFont font = Fonts_CreateFont(14, 300, false, "Arial");
    HoverText hover(&owner, font);
    QList<HotArea> areas(2);
    areas[1].left = 8;
    areas[1].top = 60;
    areas[1].right = 100;
    areas[1].bottom = 72;
    areas[1].hoverText = "bob@example.org";

    // The pointer left of the line's end and above its foot: x follows the pointer, y the line's foot.
    hover.showArea(1, areas, &owner, QPoint(40, 65));
    EXPECT_TRUE(hover.isVisible());
    EXPECT_EQ(hover.shownIndex(), 1);
    EXPECT_EQ(hover.text(), "bob@example.org");
    const std::array<int, 256> widths = Fonts_CharWidths(font);
    EXPECT_EQ(hover.size(), QSize(Util_GetTextWidth(widths, "bob@example.org") + 12, 16));
    EXPECT_EQ(hover.pos(), owner.mapToGlobal(QPoint(40 + 12, 72 + 4)));

    // Far right and below the line: x stops 20 pixels short of the line's end, y follows the pointer.
    hover.showArea(1, areas, &owner, QPoint(300, 90));
    EXPECT_EQ(hover.pos(), owner.mapToGlobal(QPoint(80 + 12, 90 + 4)));

    // It paints pale yellow.
    const QImage picture = hover.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(1, 1)), QColor(255, 255, 180));

    // The pointer on it hides it.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), hover.mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&hover, &move);
    EXPECT_FALSE(hover.isVisible());
    EXPECT_EQ(hover.shownIndex(), -1);
}

TEST_F(HoverTextTest, FollowsTheEmailPanesLinesUnderThePointer) {
    Email email = receivedEmail();
    start(store(email));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
    const int sender = areaOf(kCmdSenderUnknown, -1);
    const int own = areaOf(kCmdOwnAddress, 0);
    ASSERT_GE(sender, 0);
    ASSERT_GE(own, 0);

    moveTo(areaPoint(sender));
    ASSERT_NE(window->hoverText(), nullptr);
    EXPECT_TRUE(window->hoverText()->isVisible());
    EXPECT_EQ(window->hoverText()->text(), "bob@example.org");
    EXPECT_EQ(window->hoveredHotArea(), sender);

    moveTo(areaPoint(own));
    EXPECT_EQ(window->hoverText()->text(), "me@home.example");

    // Off every line it goes.
    moveTo(QPoint(500, 400));
    EXPECT_FALSE(window->hoverText()->isVisible());
    EXPECT_EQ(window->hoveredHotArea(), -1);

    // A right click hides it too.
    moveTo(areaPoint(sender));
    EXPECT_TRUE(window->hoverText()->isVisible());
    QTest::mouseClick(window->clientArea(), Qt::RightButton, Qt::NoModifier, areaPoint(sender));
    EXPECT_FALSE(window->hoverText()->isVisible());
}

// The hover text belongs to a line of the email shown: when another email takes the pane (another icon
// chosen, or a new draft) it goes, though the pointer has not moved.
TEST_F(HoverTextTest, GoesWhenAnotherEmailTakesThePane) {
    Email first = receivedEmail();
    const std::int32_t bob = store(first);
    Email second = receivedEmail();
    second.senderName = "Cy Dee";
    second.senderAddress = "cy@example.org";
    const std::int32_t cy = store(second);
    ASSERT_NO_FATAL_FAILURE(start(bob));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));

    const struct {
        const char* what;
        std::function<void()> act;
        std::function<bool()> shown; // the other email is in the pane
    } cases[] = {
        {"another icon",
         [&] { Mailbox_SelectIcon(window->client().mailboxView(), Mailbox_FindById(*window->client().mailbox(), cy)); },
         [&] { return window->client().shownEmail()->senderAddress == "cy@example.org"; }},
        {"Ctrl+N", [&] { QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier); },
         [&] { return window->client().shownEmail()->state == kStateWriting; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int sender = areaOf(kCmdSenderUnknown, -1);
        ASSERT_GE(sender, 0);
        moveTo(areaPoint(sender));
        ASSERT_TRUE(window->hoverText()->isVisible());
        c.act();
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.shown());
        EXPECT_FALSE(window->hoverText()->isVisible());
        EXPECT_EQ(window->hoveredHotArea(), -1);
    }
}

} // namespace

} // namespace lumora::test
