// The window's own scroll bars: placing and clamping, hit tests of a press, held arrows and pages on the
// timer, thumb dragging, scrolling while a selection is dragged, and what a paint puts where.
#include "lumora/windows/ScrollBar.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/windows/PaneGraphics.h"

#include "tests/support/OrvelTest.h"

#include <QImage>
#include <QPainter>
#include <QPoint>

namespace lumora {
namespace {

using orvel::test::OrvelTest;

// An arrow sheet whose twelve cells each have a colour of their own.
QRgb arrowColour(int column, int row) {
    // Red rises by 50 a column and green by 70 a row, so no two cells match: column 2, row 1 is
    // (120, 100, 200).
    return qRgb(20 + 50 * column, 30 + 70 * row, 200);
}
// Cells are 16 pixels square with one pixel between them, so their starts lie 17 apart and the
// last column ends one pixel short of the 69-pixel width.
constexpr int kArrowXs[4] = {1, 18, 35, 52};
constexpr int kArrowYs[3] = {1, 18, 35};

// The paint tests fix the layout: columns 0 and 1 are the vertical bar's arrows, 2 and 3 the
// horizontal bar's; row 0 is normal, row 1 held, row 2 disabled. The gaps stay white, so an arrow
// copied from one pixel off shows at its corners.
PaneGraphics graphicsWithArrows() {
    PaneGraphics graphics;
    graphics.arrows = QImage(69, 52, QImage::Format_RGB32);
    graphics.arrows.fill(Qt::white);
    QPainter painter(&graphics.arrows);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            painter.fillRect(QRect(kArrowXs[c], kArrowYs[r], 16, 16), QColor(arrowColour(c, r)));
    return graphics;
}

// The icon field's bar of an 800-pixel window with three rows: (6, 248) to (794, 264).
std::unique_ptr<ScrollBar> iconBar(int range, int page) {
    // The arguments are the step and the horizontal flag. Of the bar's 788 pixels an arrow takes
    // 16 at either end, which leaves the 756 of track used in the sums below.
    auto bar = ScrollBar_Create(85, 1);
    bar->range = range;
    bar->page = page;
    bar->enabled = 1;
    ScrollBar_SetBarRect(*bar, 6, 248, 794, 264);
    return bar;
}

// Drawing also works out bar.thumb, which presses are tested against, so tests that grip the thumb
// call this first even when they read no pixel.
void paint(ScrollBar& bar, const PaneGraphics& graphics, QImage* into = nullptr, int dx = 0, int dy = 0) {
    QImage scratch(800, 600, QImage::Format_RGB32);
    QImage& target = into ? *into : scratch;
    QPainter painter(&target);
    ScrollBar_Draw(painter, bar, graphics, dx, dy);
}

class ScrollBarTest : public OrvelTest {};

TEST_F(ScrollBarTest, CreatedClearedWithAPageOf100) {
    auto bar = ScrollBar_Create(15, 0);
    EXPECT_EQ(bar->step, 15);
    EXPECT_EQ(bar->horizontal, 0);
    EXPECT_EQ(bar->page, 100);
    EXPECT_EQ(bar->enabled, 0);
    EXPECT_EQ(bar->thumb.right, 0);
    EXPECT_EQ(bar->trackBrush.color(), QColor(235, 235, 235));
    EXPECT_EQ(bar->thumbBrush.color(), QColor(210, 210, 210));
    ScrollBar_Destroy(bar);
    EXPECT_EQ(bar, nullptr);
}

TEST_F(ScrollBarTest, ScrollingIsHeldToTheRangeAndIgnoredWhenDisabled) {
    // A setTo of -1 means the case calls ScrollBy, which counts in steps; other values go to
    // SetPosition in pixels. So {1, 650, 1} would reach 735 and is held to 700.
    struct Case {
        int enabled, start, by, setTo, position;
    };
    // range 1000, page 300, step 85: the position stays in 0 .. 700.
    const Case cases[] = {
        {1, 0, 1, -1, 85}, {1, 0, -1, -1, 0},   {1, 650, 1, -1, 700}, {1, 100, 6, -1, 610}, {1, 0, 0, 900, 700},
        {1, 0, 0, -50, 0}, {1, 0, 0, 333, 333}, {0, 0, 1, -1, 0},     {0, 40, -6, -1, 40},  {0, 40, 0, 500, 40},
    };
    for (const Case& c : cases) {
        auto bar = ScrollBar_Create(85, 1);
        bar->range = 1000;
        bar->page = 300;
        bar->enabled = c.enabled;
        bar->position = c.start;
        if (c.setTo != -1)
            ScrollBar_SetPosition(*bar, c.setTo);
        else
            ScrollBar_ScrollBy(*bar, c.by);
        EXPECT_EQ(bar->position, c.position) << c.enabled << " " << c.start << " " << c.by << " " << c.setTo;
        // The start is assigned straight to the field, and a disabled bar ignores the call that
        // would bring positionEnd up to date, so the sum is checked for enabled bars alone.
        if (c.enabled) {
            EXPECT_EQ(bar->positionEnd, c.position + 300);
        }
    }
}

TEST_F(ScrollBarTest, ResetClearsStateButKeepsPlaceAndStep) {
    auto bar = iconBar(2000, 788);
    bar->position = 300;
    bar->dragging = 1;
    ScrollBar_SetSecondPageHeld(*bar, 1);
    bar->autoDirection = 2;
    // The bar's rectangle and step survive, so it can be filled again without being created or
    // placed anew, but enabled has to be set again before it scrolls.
    ScrollBar_Reset(*bar);
    EXPECT_EQ(bar->enabled, 0);
    EXPECT_EQ(bar->range, 0);
    EXPECT_EQ(bar->position, 0);
    EXPECT_EQ(bar->positionEnd, 0);
    EXPECT_EQ(bar->dragging, 0);
    EXPECT_EQ(bar->secondPageHeld, 0);
    EXPECT_EQ(bar->repeatDelay, 0);
    EXPECT_EQ(bar->autoDirection, 0);
    EXPECT_EQ(bar->step, 85);
    EXPECT_EQ(bar->bar.left, 6);
    EXPECT_EQ(bar->bar.bottom, 264);
}

TEST_F(ScrollBarTest, IconScrollCarriesOverBothWays) {
    IconScroll scroll;
    scroll.enabled = 1;
    scroll.range = 3000;
    scroll.page = 788;
    scroll.position = 170;
    auto bar = ScrollBar_Create(85, 1);
    // One step of 85 takes 170 to 255, well below the limit of 3000 - 788 = 2212. The end handed
    // back has to follow the new position, though none was set on the way in.
    ScrollBar_TakeIconScroll(*bar, scroll);
    ScrollBar_ScrollBy(*bar, 1);
    EXPECT_EQ(bar->position, 255);
    IconScroll back;
    ScrollBar_GiveIconScroll(*bar, back);
    EXPECT_EQ(back.enabled, 1);
    EXPECT_EQ(back.range, 3000);
    EXPECT_EQ(back.position, 255);
    EXPECT_EQ(back.pageEnd, 255 + 788);
}

TEST_F(ScrollBarTest, PressesHitArrowsPagesAndThumbOfTheHorizontalBar) {
    const PaneGraphics graphics = graphicsWithArrows();
    // Track 756 pixels; range 2000, page 788 at 500: thumb from 500*756/2000+22 = 211 to
    // 1288*756/2000+22 = 508.
    struct Case {
        // Rectangles are half-open: 6 and 248 lie inside the bar, 794 and 264 outside. The thumb
        // follows the same rule, so 507 grips it and 508 is already track.
        QPoint point;
        int result, position, firstArrow, secondArrow, firstPage, secondPage, dragging;
    };
    const Case cases[] = {
        {{5, 250}, 0, 500, 0, 0, 0, 0, 0},    // left of the bar
        {{794, 250}, 0, 500, 0, 0, 0, 0, 0},  // right edge is outside
        {{100, 247}, 0, 500, 0, 0, 0, 0, 0},  // above
        {{100, 264}, 0, 500, 0, 0, 0, 0, 0},  // below
        {{6, 248}, 1, 415, 1, 0, 0, 0, 0},    // left arrow
        {{21, 263}, 1, 415, 1, 0, 0, 0, 0},   // left arrow's last pixel
        {{778, 248}, 1, 585, 0, 1, 0, 0, 0},  // right arrow
        {{22, 250}, 1, 0, 0, 0, 1, 0, 0},     // track before the thumb: 6 steps back
        {{210, 250}, 1, 0, 0, 0, 1, 0, 0},    // just before the thumb
        {{211, 250}, 1, 500, 0, 0, 0, 0, 1},  // the thumb's first pixel
        {{507, 263}, 1, 500, 0, 0, 0, 0, 1},  // the thumb's last pixel
        {{508, 250}, 1, 1010, 0, 0, 0, 1, 0}, // just after the thumb: 6 steps on
        {{777, 250}, 1, 1010, 0, 0, 0, 1, 0}, // the track's last pixel
    };
    for (const Case& c : cases) {
        // Each case needs a fresh bar, as a press on an arrow or the track moves the position. The
        // paint comes after SetPosition because that call alone does not move the thumb.
        auto bar = iconBar(2000, 788);
        ScrollBar_SetPosition(*bar, 500);
        paint(*bar, graphics);
        ASSERT_EQ(bar->thumb.left, 211);
        ASSERT_EQ(bar->thumb.right, 508);
        const int result = ScrollBar_MouseDown(*bar, c.point);
        const QString where = QStringLiteral("%1,%2").arg(c.point.x()).arg(c.point.y());
        EXPECT_EQ(result, c.result) << qPrintable(where);
        EXPECT_EQ(bar->position, c.position) << qPrintable(where);
        EXPECT_EQ(bar->firstArrowHeld, c.firstArrow) << qPrintable(where);
        EXPECT_EQ(bar->secondArrowHeld, c.secondArrow) << qPrintable(where);
        EXPECT_EQ(bar->firstPageHeld, c.firstPage) << qPrintable(where);
        EXPECT_EQ(bar->secondPageHeld, c.secondPage) << qPrintable(where);
        EXPECT_EQ(bar->dragging, c.dragging) << qPrintable(where);
        // The grip is how far into the thumb the press fell, 0 at x = 211 and 296 at 507. A drag
        // subtracts it, so the thumb does not jump to the pointer.
        if (c.dragging) {
            EXPECT_EQ(bar->grip, c.point.x() - 211);
        }
        // The press itself has made the first move; the delay of 3 holds back the timer's repeats.
        if (c.firstArrow || c.secondArrow || c.firstPage || c.secondPage) {
            EXPECT_EQ(bar->repeatDelay, 3);
        }
    }
}

TEST_F(ScrollBarTest, PressesOnTheVerticalBar) {
    const PaneGraphics graphics = graphicsWithArrows();
    // The text pane's bar of an 800 x 600 window split at 276: (784, 312) to (800, 600); step 15.
    auto bar = ScrollBar_Create(15, 0);
    bar->range = 1000;
    bar->page = 252;
    bar->enabled = 1;
    ScrollBar_SetBarRect(*bar, 784, 312, 800, 600);
    ScrollBar_SetPosition(*bar, 300);
    paint(*bar, graphics);
    // Track 256: thumb from 300*256/1000+328 = 404 to 552*256/1000+328 = 469.
    EXPECT_EQ(bar->thumb.top, 404);
    // Both ends are rounded down before 328, the bar's top plus the arrow, is added: 76.8 gives 76
    // and 141.3 gives 141.
    EXPECT_EQ(bar->thumb.bottom, 469);
    EXPECT_EQ(bar->thumb.left, 784);
    EXPECT_EQ(bar->thumb.right, 800);

    // Nothing is painted between these presses, so the thumb stays at 404 to 469 while the
    // position goes 285, 300, 210, 300. That is why 403 and 469 still count as just outside it and
    // 404 grips it at the end.
    EXPECT_EQ(ScrollBar_MouseDown(*bar, QPoint(790, 320)), 1);
    EXPECT_EQ(bar->position, 285);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 1);
    EXPECT_EQ(ScrollBar_MouseDown(*bar, QPoint(799, 599)), 1);
    EXPECT_EQ(bar->position, 300);
    EXPECT_EQ(bar->secondArrowHeld, 1);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 1);
    EXPECT_EQ(ScrollBar_MouseDown(*bar, QPoint(790, 403)), 1); // above the thumb: 6 steps of 15
    EXPECT_EQ(bar->position, 210);
    EXPECT_EQ(bar->firstPageHeld, 1);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 1);
    EXPECT_EQ(ScrollBar_MouseDown(*bar, QPoint(790, 469)), 1); // below the thumb
    EXPECT_EQ(bar->position, 300);
    EXPECT_EQ(bar->secondPageHeld, 1);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 1);
    EXPECT_EQ(ScrollBar_MouseDown(*bar, QPoint(790, 404)), 1);
    EXPECT_EQ(bar->dragging, 1);
    EXPECT_EQ(bar->grip, 0);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 1);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 0);
}

TEST_F(ScrollBarTest, APressOnTheThumbOfABarNotPaintedSinceItWasEnabledMisses) {
    auto bar = iconBar(2000, 788);
    ScrollBar_SetPosition(*bar, 500);
    // Where the thumb would be: the bar still has the empty thumb of its creation, so this is the track
    // after it.
    EXPECT_EQ(ScrollBar_MouseDown(*bar, QPoint(300, 250)), 1);
    // With a thumb from 0 to 0 this point lies past its end, so the press pages on by 6 * 85 =
    // 510. To be gripped, the thumb must have been painted first.
    EXPECT_EQ(bar->dragging, 0);
    EXPECT_EQ(bar->secondPageHeld, 1);
    EXPECT_EQ(bar->position, 1010);
}

TEST_F(ScrollBarTest, MouseUpReleasesPagesFirstThenTheDragThenAnArrow) {
    auto bar = iconBar(2000, 788);
    // The flags are set together by hand to show the order. One release clears both pages, the
    // next the drag and the third the arrow; the return value tells whether anything was let go.
    bar->firstPageHeld = 1;
    bar->secondPageHeld = 1;
    bar->dragging = 1;
    bar->firstArrowHeld = 1;
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 1);
    EXPECT_EQ(bar->firstPageHeld + bar->secondPageHeld, 0);
    EXPECT_EQ(bar->dragging, 1);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 1);
    EXPECT_EQ(bar->dragging, 0);
    EXPECT_EQ(bar->firstArrowHeld, 1);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 1);
    EXPECT_EQ(bar->firstArrowHeld, 0);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 0);
}

TEST_F(ScrollBarTest, HoldingTheDownArrowForOneSecondScrollsOnePlusSevenSteps) {
    auto bar = ScrollBar_Create(15, 0);
    bar->range = 5000;
    bar->page = 252;
    bar->enabled = 1;
    ScrollBar_SetBarRect(*bar, 784, 312, 800, 600);
    ASSERT_EQ(ScrollBar_MouseDown(*bar, QPoint(790, 590)), 1);
    EXPECT_EQ(bar->position, 15);
    // The press has scrolled one step and set the delay of 3. Ticks 1 to 3 use it up and return 0;
    // ticks 4 to 10 scroll a step each, which makes 1 + 7 steps, or 120 pixels.
    int scrolledOn = 0;
    for (int tick = 1; tick <= 10; ++tick) {
        const int result = ScrollBar_Repeat(*bar);
        EXPECT_EQ(result, tick >= 4 ? 1 : 0) << "tick " << tick;
        scrolledOn += result;
    }
    EXPECT_EQ(scrolledOn, 7);
    EXPECT_EQ(bar->position, 8 * 15);
    ScrollBar_MouseUp(*bar);
    EXPECT_EQ(ScrollBar_Repeat(*bar), 0);
    EXPECT_EQ(bar->position, 8 * 15);
}

TEST_F(ScrollBarTest, RepeatTakesTheFirstHeldInOrder) {
    struct Case {
        int firstArrow, secondArrow, firstPage, secondPage, position;
    };
    // From 1000 with step 10: arrows one step, pages six.
    const Case cases[] = {
        {1, 1, 1, 1, 990}, {0, 1, 1, 1, 1010}, {0, 0, 1, 1, 1060}, {0, 0, 1, 0, 940}, {0, 0, 0, 0, 1000},
    };
    // The order is not that of the fields: after the two arrows the second page comes before the
    // first, so {0, 0, 1, 1} moves on to 1060.
    for (const Case& c : cases) {
        auto bar = ScrollBar_Create(10, 1);
        bar->range = 5000;
        bar->page = 100;
        bar->enabled = 1;
        bar->position = 1000;
        // Setting the flags directly starts no delay, so the first Repeat scrolls at once, unlike
        // after a real press.
        bar->firstArrowHeld = c.firstArrow;
        bar->secondArrowHeld = c.secondArrow;
        bar->firstPageHeld = c.firstPage;
        bar->secondPageHeld = c.secondPage;
        EXPECT_EQ(ScrollBar_Repeat(*bar), c.position != 1000 ? 1 : 0);
        EXPECT_EQ(bar->position, c.position);
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbFollowsThePointerAndStopsAtTheEnd) {
    const PaneGraphics graphics = graphicsWithArrows();
    auto bar = iconBar(2000, 788);
    paint(*bar, graphics);
    ASSERT_EQ(ScrollBar_MouseDown(*bar, QPoint(30, 250)), 1); // thumb from 22, grip 8
    ASSERT_EQ(bar->dragging, 1);
    EXPECT_EQ(ScrollBar_MouseMove(*bar, QPoint(130, 250)), 1);
    // Less the grip, the bar's left edge and the arrow, the pointer is 100 pixels into the track,
    // and 100 * 2000 / 756 gives 264. This is the painting sum run backwards, so both need the
    // same track length.
    EXPECT_EQ(bar->position, (130 - 8 - 6 - 16) * 2000 / 756);
    // Far outside the bar the drag still goes on and returns 1, with the position held to 1212 or
    // 0; after the release a move returns 0 and changes nothing.
    EXPECT_EQ(ScrollBar_MouseMove(*bar, QPoint(5000, 250)), 1);
    EXPECT_EQ(bar->position, 2000 - 788);
    EXPECT_EQ(bar->positionEnd, 2000);
    EXPECT_EQ(ScrollBar_MouseMove(*bar, QPoint(-500, 250)), 1);
    EXPECT_EQ(bar->position, 0);
    EXPECT_EQ(ScrollBar_MouseUp(*bar), 1);
    EXPECT_EQ(ScrollBar_MouseMove(*bar, QPoint(300, 250)), 0);
    EXPECT_EQ(bar->position, 0);
}

TEST_F(ScrollBarTest, AutoScrollMovesByTheAmountToEitherEndThenStops) {
    auto bar = ScrollBar_Create(15, 0);
    bar->range = 500;
    bar->page = 200;
    bar->enabled = 1;
    bar->position = 250;
    // Direction 2 scrolls on and 1 back, by an amount in pixels, not steps. From 286 the third
    // call would reach 304; it is held to 500 - 200 = 300 and still returns the direction, because
    // it moved.
    ScrollBar_SetAutoScroll(*bar, 2);
    EXPECT_EQ(ScrollBar_AutoScroll(*bar, 18), 2);
    EXPECT_EQ(bar->position, 268);
    EXPECT_EQ(ScrollBar_AutoScroll(*bar, 18), 2);
    EXPECT_EQ(bar->position, 286);
    EXPECT_EQ(ScrollBar_AutoScroll(*bar, 18), 2);
    EXPECT_EQ(bar->position, 300);
    EXPECT_EQ(bar->positionEnd, 500);
    // A call that starts at the end has nowhere to go: it returns 0 and clears the direction, so
    // scrolling again takes a new SetAutoScroll.
    EXPECT_EQ(ScrollBar_AutoScroll(*bar, 18), 0);
    EXPECT_EQ(bar->autoDirection, 0);

    ScrollBar_SetAutoScroll(*bar, 1);
    bar->position = 10;
    EXPECT_EQ(ScrollBar_AutoScroll(*bar, 18), 1);
    EXPECT_EQ(bar->position, 0);
    EXPECT_EQ(ScrollBar_AutoScroll(*bar, 18), 0);
    EXPECT_EQ(bar->autoDirection, 0);

    // A disabled bar (range less page below 0) never scrolls.
    auto disabled = ScrollBar_Create(15, 0);
    // The limit is negative here, and the position must stay at 0, not be pulled down to it.
    ScrollBar_SetAutoScroll(*disabled, 2);
    EXPECT_EQ(ScrollBar_AutoScroll(*disabled, 18), 0);
    EXPECT_EQ(disabled->position, 0);
}

TEST_F(ScrollBarTest, PaintPutsArrowsTrackAndThumbInPlaceShiftedToThePane) {
    const PaneGraphics graphics = graphicsWithArrows();
    auto bar = iconBar(2000, 788);
    ScrollBar_SetPosition(*bar, 500);
    // Set by hand, since a real press on the arrow would also scroll a step and shift the thumb.
    bar->secondArrowHeld = 1;
    // Painted into the icon-field layer: shifted by (-6, -28).
    QImage layer(788, 248, QImage::Format_RGB32);
    layer.fill(Qt::white);
    paint(*bar, graphics, &layer, -6, -28);
    // Left arrow at (0, 220) from its normal row, right arrow at (772, 220) from the held row.
    EXPECT_EQ(layer.pixel(0, 220), arrowColour(2, 0));
    EXPECT_EQ(layer.pixel(15, 235), arrowColour(2, 0));
    EXPECT_EQ(layer.pixel(772, 220), arrowColour(3, 1));
    EXPECT_EQ(layer.pixel(787, 235), arrowColour(3, 1));
    // The track before and after the thumb (client 211 .. 508, layer 205 .. 502).
    EXPECT_EQ(layer.pixel(100, 228), qRgb(235, 235, 235));
    EXPECT_EQ(layer.pixel(600, 228), qRgb(235, 235, 235));
    EXPECT_EQ(layer.pixel(16, 228), qRgb(235, 235, 235));
    // The thumb: its inside, its white bevel, its black and shadow edges.
    EXPECT_EQ(layer.pixel(350, 228), qRgb(210, 210, 210));
    // White is read one pixel in from the left and top edges, at 206 and 221. Black is the last
    // column and row, 501 and 235, with the grey shadow just inside.
    EXPECT_EQ(layer.pixel(206, 228), qRgb(255, 255, 255));
    EXPECT_EQ(layer.pixel(350, 221), qRgb(255, 255, 255));
    EXPECT_EQ(layer.pixel(350, 235), qRgb(0, 0, 0));
    EXPECT_EQ(layer.pixel(501, 228), qRgb(0, 0, 0));
    EXPECT_EQ(layer.pixel(350, 234), qRgb(128, 128, 128));
    EXPECT_EQ(layer.pixel(500, 228), qRgb(128, 128, 128));
    // Nothing outside the bar.
    EXPECT_EQ(layer.pixel(350, 219), qRgb(255, 255, 255));
    // The thumb is kept in client coordinates.
    EXPECT_EQ(bar->thumb.left, 211);
    EXPECT_EQ(bar->thumb.top, 248);
}

TEST_F(ScrollBarTest, AHeldPageIsBlackBetweenArrowAndThumb) {
    const PaneGraphics graphics = graphicsWithArrows();
    auto bar = iconBar(2000, 788);
    ScrollBar_SetPosition(*bar, 500);
    QImage image(800, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    bar->firstPageHeld = 1;
    paint(*bar, graphics, &image);
    EXPECT_EQ(image.pixel(22, 250), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(210, 263), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(600, 250), qRgb(235, 235, 235));
    bar->firstPageHeld = 0;
    bar->secondPageHeld = 1;
    // The same image is painted over, so grey at x = 100 shows that the track is drawn anew and no
    // black is left from the first paint.
    paint(*bar, graphics, &image);
    EXPECT_EQ(image.pixel(100, 250), qRgb(235, 235, 235));
    EXPECT_EQ(image.pixel(508, 250), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(777, 263), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(778, 250), arrowColour(3, 0));
}

TEST_F(ScrollBarTest, TheThumbIsAtLeastEightPixels) {
    const PaneGraphics graphics = graphicsWithArrows();
    auto bar = iconBar(1000000, 788);
    ScrollBar_SetPosition(*bar, 400000);
    paint(*bar, graphics);
    // In proportion the thumb would be 788 * 756 / 1000000, less than a pixel. The minimum moves
    // its end and not its start: it runs from 302 + 22 = 324 to 332.
    EXPECT_EQ(bar->thumb.right - bar->thumb.left, 8);
    EXPECT_EQ(bar->thumb.left, int(400000LL * 756 / 1000000) + 22);
}

TEST_F(ScrollBarTest, ADisabledBarShowsGreyedArrowsAndNoThumb) {
    const PaneGraphics graphics = graphicsWithArrows();
    auto bar = ScrollBar_Create(15, 0);
    // The enabled flag stays 0 from creation although range and page would allow scrolling, so the
    // flag alone decides the look.
    ScrollBar_SetBarRect(*bar, 784, 312, 800, 600);
    bar->range = 1000;
    bar->page = 252;
    bar->position = 0;
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    paint(*bar, graphics, &image);
    EXPECT_EQ(image.pixel(784, 312), arrowColour(0, 2));
    EXPECT_EQ(image.pixel(799, 599), arrowColour(1, 2));
    for (int y = 328; y < 584; ++y)
        ASSERT_EQ(image.pixel(792, y), qRgb(235, 235, 235)) << y;
    EXPECT_EQ(bar->thumb.bottom, 0);
    // Scrolling is ignored, and a press on the track scrolls nothing.
    ScrollBar_ScrollBy(*bar, 3);
    EXPECT_EQ(bar->position, 0);
    // The result is 1 because the press fell on the bar, even though nothing moves.
    EXPECT_EQ(ScrollBar_MouseDown(*bar, QPoint(790, 500)), 1);
    EXPECT_EQ(bar->position, 0);
}

} // namespace
} // namespace lumora
