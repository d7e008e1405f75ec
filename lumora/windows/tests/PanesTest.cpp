// The top area: pane geometry, how the folder tabs share the strip and where they stand, and the rules
// by which the icon field draws its labels, icons, marks and texts, checked on the pixels.
#include "lumora/windows/Panes.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/ScrollBar.h"

#include "tests/support/OrvelTest.h"
#include "tests/support/TextSamples.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace lumora {
namespace {

using orvel::test::OrvelTest;

// Synthetic sheets in which every cell the painters cut has a colour of its own.
QRgb pictureColour(int column, int row, int half, bool marked) {
    // Twelve columns and 36 rows keep red between 10 and 230 and green between 10 and 220, while
    // blue tells the variant and the half apart. Column 3, row 7, right half, unmarked gives (70,
    // 52, 64), so a single pixel names the cell it was cut from.
    return qRgb(10 + 20 * column, 10 + 6 * row, (marked ? 128 : 0) + (half ? 64 : 0));
}
QRgb markColour(int k) {
    // Red 250 lies above the 230 that the last picture column reaches, so a mark cannot be taken
    // for a picture. Blue 120 also keeps the marks out of reddish(), which wants blue below 110
    // and is meant to find the junk score.
    return qRgb(250, 20 * k, 120);
}
// The six tab colours stand for the left end, the middle and the right end of a selected and of a
// normal tab. A pixel on the strip therefore tells both which state was drawn and which piece of
// the sheet it came from.
const QRgb kSelectedLeft = qRgb(200, 0, 0);
const QRgb kSelectedMiddle = qRgb(0, 200, 0);
const QRgb kSelectedRight = qRgb(0, 0, 200);
const QRgb kNormalLeft = qRgb(200, 200, 0);
const QRgb kNormalMiddle = qRgb(0, 200, 200);
const QRgb kNormalRight = qRgb(200, 0, 200);
const QRgb kWhite = qRgb(255, 255, 255);
// This grey has to equal what the painters fill with: the square round a turning picture and the
// boxes of the group labels are both recognised by it.
const QRgb kLabel = qRgb(240, 240, 240);
const QRgb kNavy = qRgb(0, 0, 128);

// Each test gets a fresh fixture, so changes to the folders, the bar or the buffers do not reach
// the next test. SetUp paints sheets in known colours in place of loaded ones. The tests then draw
// through drawOne (a single icon), drawField (the icon layer) or the Panes functions directly, and
// read pixels back to see which cell landed where.
class PanesTest : public OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        Fonts_CreateFixed(fonts);
        // The sheet holds 24 columns and 36 rows of 32-pixel cells with one-pixel lines between
        // them: 24 x 33 + 1 = 793 and 36 x 33 + 1 = 1189. The marked variants take the right
        // twelve columns, from x 397 = 1 + 12 x 33.
        graphics.pictures = QImage(793, 1189, QImage::Format_RGB32);
        graphics.pictures.fill(Qt::white);
        {
            QPainter p(&graphics.pictures);
            // Each cell is filled as two 16-pixel halves of different blue, which lets a test see
            // a mirrored picture. The right half of marked column 3, for example, starts at 397 +
            // 99 + 16 = 512.
            for (int marked = 0; marked < 2; ++marked)
                for (int c = 0; c < 12; ++c)
                    for (int r = 0; r < 36; ++r)
                        for (int half = 0; half < 2; ++half)
                            p.fillRect(QRect((marked ? 397 : 1) + 33 * c + 16 * half, 33 * r + 1, 16, 32),
                                       QColor(pictureColour(c, r, half, marked)));
        }
        // The alpha channel does the masking here: what is left transparent lets the icon
        // underneath show through. The eleven marks take 11 x 33 = 363 pixels of the width and the
        // rest stays empty.
        graphics.marks = QImage(381, 67, QImage::Format_ARGB32_Premultiplied);
        graphics.marks.fill(Qt::transparent);
        {
            QPainter p(&graphics.marks);
            for (int k = 0; k < 11; ++k)
                p.fillRect(QRect(1 + 33 * k, 1, 32, 32), QColor(markColour(k)));
        }
        graphics.tabs = QImage(120, 49, QImage::Format_ARGB32_Premultiplied);
        graphics.tabs.fill(Qt::transparent);
        {
            QPainter p(&graphics.tabs);
            // Each tab is a 6-pixel left end, a 45-pixel middle and a 6-pixel right end. The
            // selected one stands at x 1, 7 and 55, the normal one at 62, 68 and 113. Columns 52
            // to 54 stay transparent, so a middle cut too wide would leave a gap in the colour.
            p.fillRect(QRect(1, 1, 6, 23), QColor(kSelectedLeft));
            p.fillRect(QRect(7, 1, 45, 23), QColor(kSelectedMiddle));
            p.fillRect(QRect(55, 1, 6, 23), QColor(kSelectedRight));
            p.fillRect(QRect(62, 1, 6, 23), QColor(kNormalLeft));
            p.fillRect(QRect(68, 1, 45, 23), QColor(kNormalMiddle));
            p.fillRect(QRect(113, 1, 6, 23), QColor(kNormalRight));
        }
        graphics.arrows = QImage(69, 52, QImage::Format_RGB32);
        graphics.arrows.fill(Qt::gray);
        // The buffers must exist before any test draws into tabLayer, iconLayer or composite. The
        // sizes are those of an 800 by 600 window split at 276, the split that the layout test
        // expects for three icon rows.
        PaneGraphics_CreateBuffers(graphics, 800, 600, 276);
        // The order matters, as tests pick folders by index: 0 is In, 2 is Junk, 3 is Search and 4
        // is Done.
        for (const char* name : {"In", "Out", "Junk", "Search", "Done"}) {
            Folder folder;
            folder.name = QString::fromLatin1(name);
            folders.folders.push_back(folder);
        }
        bar = ScrollBar_Create(kIconScrollStep, 1);
        // The same rectangle that the layout test expects for iconBar, in window coordinates and
        // 788 pixels wide. On the icon layer, whose origin is the frame's corner at (6, 28), its
        // top is therefore at y 220.
        ScrollBar_SetBarRect(*bar, 6, 248, 794, 264);
    }

    // Builds a received icon whose drawn position equals its place on the field. Tests of dragged
    // or flying icons then move drawX and drawY away from x and y to see which pair a painter
    // uses.
    static MailboxIcon icon(int x, int y, int state = 0, const QString& name = QStringLiteral("Ann"),
                            const QString& subject = QStringLiteral("Hi")) {
        MailboxIcon result;
        result.x = x;
        result.y = y;
        result.drawX = x;
        result.drawY = y;
        result.state = state;
        result.received = 1;
        result.setName(name);
        result.setSubject(subject);
        return result;
    }

    QImage drawOne(const MailboxIcon& one, int counter = 0, int ownMark = 0, int inJunk = 0) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The centre is passed in, so the x and y of the icon itself play no part. A full-width
        // picture covers 84 to 115 both ways, and the offsets tested elsewhere are counted from
        // (100, 100).
        Panes_DrawIcon(painter, 100, 100, one, user, fonts, graphics, counter, ownMark, inJunk);
        return image;
    }

    QImage drawField(const Mailbox& mailbox) {
        Panes_DrawIconField(graphics.iconLayer, PaneRect{0, 0, 800, 276}, mailbox, folders, *bar, fonts, graphics, user,
                            0, false);
        // QImage shares its pixels until one side is written to, so the returned image keeps this
        // drawing even when a later call paints the layer again.
        return graphics.iconLayer;
    }

    // Counts the pixels of an area that satisfy the match. The area is clamped to the image, so a
    // test may name a rectangle that reaches past the edge. QRect's right() and bottom() are
    // inclusive, hence the <= in both loops. The alpha byte is set to 255 before matching, so that
    // colours compare equal to qRgb values.
    static int count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match) {
        int found = 0;
        for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
                found += match((image.pixel(x, y) & 0xFFFFFF) | 0xFF000000) ? 1 : 0;
        return found;
    }
    static int countColour(const QImage& image, const QRect& area, QRgb colour) {
        return count(image, area, [colour](QRgb p) { return p == colour; });
    }
    // A range instead of one exact colour, because smoothed text blends its edges with what lies
    // behind it.
    static bool reddish(QRgb p) { return qRed(p) > 180 && qGreen(p) < 110 && qBlue(p) < 110; }

    PaneFonts fonts;
    PaneGraphics graphics;
    FolderList folders;
    // Stays at its defaults, on which the junk test relies: junk from a score of 75, the score
    // shown from 50.
    UserSettings user;
    // Drawing can change the bar as well as read it: an empty folder switches it off.
    std::unique_ptr<ScrollBar> bar;
};

TEST_F(PanesTest, LayoutOfAWindowWithThreeIconRows) {
    const int rows = Mailbox_RowsPerColumn(600);
    ASSERT_EQ(rows, 3);
    // The expected values hang together: the frame ends where the bar ends, at 264, and the lower
    // panes begin one pixel below the split. The text pane runs from 240 to 800 with its bar at
    // 784, and the wrap width of 528 is 784 - 240 less 16. A change to one of these usually moves
    // its neighbours.
    const PaneLayout layout = Panes_ComputeLayout(800, 600, rows);
    EXPECT_EQ(layout.split, 276);
    EXPECT_EQ(layout.iconBar.top, 248);
    EXPECT_EQ(layout.iconBar.bottom, 264);
    EXPECT_EQ(layout.iconBar.left, 6);
    EXPECT_EQ(layout.iconBar.right, 794);
    EXPECT_EQ(layout.iconFrame.top, 28);
    EXPECT_EQ(layout.iconFrame.bottom, 264);
    EXPECT_EQ(layout.iconView.bottom, 275);
    EXPECT_EQ(layout.emailPane.top, 277);
    EXPECT_EQ(layout.emailPane.right, 240);
    EXPECT_EQ(layout.textPane.left, 240);
    EXPECT_EQ(layout.textBar.left, 784);
    EXPECT_EQ(layout.textBar.top, 312);
    EXPECT_EQ(layout.textView.top, 312);
    EXPECT_EQ(layout.textPage, 600 - 276 - 72);
    EXPECT_EQ(layout.wrapWidth, 528);

    // The buffers follow the split: the composite takes the 276 rows above it, the two lower panes
    // the remaining 600 - 276 = 324, with widths of 240 and 560 that add up to the window.
    PaneGraphics_CreateBuffers(graphics, 800, 600, layout.split);
    EXPECT_EQ(graphics.composite.size(), QSize(800, 276));
    EXPECT_EQ(graphics.emailPane.size(), QSize(240, 324));
    EXPECT_EQ(graphics.textPane.size(), QSize(560, 324));
}

TEST_F(PanesTest, TabsAreCutAndWidenedToShareTheStrip) {
    std::array<int, 256> widths;
    // With 7 pixels for each character a tab needs 7 x n + 12, the 12 being its two 6-pixel ends.
    // The fixed names then need 26, 33, 40, 54 and 40, which makes the totals below easy to check
    // by hand.
    widths.fill(7);
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    const QStringList fixed = {"In", "Out", "Junk", "Search", "Done"};
    struct Case {
        const char* what;
        QStringList names;
        // The width to share comes first; the other two are results: the most characters kept of a
        // name, and the least width a tab is given.
        int available, limit, minWidth;
        std::vector<int> widths;
    };
    // The limit is lowered from 15 until the tabs fit, and where there is room the minimum width
    // is raised from 29 instead. A tab gets the larger of its own need and the minimum: at a
    // minimum of 48, Search keeps its 54. In the exactly full case the total of 193 counts In at
    // its own 26, although its tab comes out at 29.
    const Case cases[] = {
        // 15 characters: 5 x 117 = 585 > 480; 14: 550; 13: 515; 12: 480 fits exactly, so the minimum is 29.
        {"twenty-character names, narrow", {twenty, twenty, twenty, twenty, twenty}, 480, 12, 29, {96, 96, 96, 96, 96}},
        // Even 57-pixel tabs (285) do not fill 380: the minimum is 56.
        {"short names, wide", fixed, 380, 15, 56, {56, 56, 56, 56, 56}},
        // 49-pixel tabs total 4 x 49 + 54 = 250, the first to fill 250: the minimum is 48.
        {"short names, filled at 49", fixed, 250, 15, 48, {48, 48, 48, 54, 48}},
        // The names as they are total 193: a total not below the width keeps the minimum at 29.
        {"short names, exactly full", fixed, 193, 15, 29, {29, 33, 40, 54, 40}},
        // Nothing fits: one character each, still at least 29.
        {"no room", {twenty, twenty, twenty, twenty, twenty}, 10, 1, 29, {29, 29, 29, 29, 29}},
        // The first attempt already cuts to 15 characters.
        {"sixteen characters, wide",
         {"abcdefghijklmnop", "Out", "Junk", "Search", "Done"},
         2000,
         15,
         56,
         {117, 56, 56, 56, 56}},
    };
    for (const Case& c : cases) {
        FolderList list;
        for (const QString& name : c.names) {
            Folder folder;
            folder.name = name;
            list.folders.push_back(folder);
        }
        // The default QFont has no influence on these results: the names are plain ASCII, so their
        // widths come from the table.
        const TabFit fit = Panes_FitTabs(widths, QFont(), list, c.available);
        EXPECT_EQ(fit.limit, c.limit) << c.what;
        EXPECT_EQ(fit.minWidth, c.minWidth) << c.what;
        EXPECT_EQ(fit.widths, c.widths) << c.what;
        // Whatever the limit and the minimum turn out to be, the cut name and both 6-pixel ends
        // must fit on the tab.
        for (std::size_t i = 0; i < fit.widths.size(); ++i)
            EXPECT_GE(fit.widths[i], Panes_TabTextWidth(widths, QFont(), c.names[int(i)], fit.limit) + 12) << c.what;
    }
}

TEST_F(PanesTest, TabWidthsCountEightBitCharacters) {
    std::array<int, 256> widths{};
    widths[static_cast<unsigned char>('a')] = 5;
    // The table is indexed by the Windows-1252 code, where the euro sign sits at 0x80, not by the
    // Unicode value 0x20AC.
    widths[0x80] = 11; // the euro sign
    widths[static_cast<unsigned char>('?')] = 3;
    // Two a's and the euro sign give 5 + 11 + 5 = 21. Had the euro been taken for "?", the sum
    // would be 5 + 3 + 5 = 13, which is why "?" has a width of its own here. A limit of 2 drops
    // the last letter and leaves 16.
    EXPECT_EQ(Panes_TabTextWidth(widths, QFont(), QStringLiteral("a\u20ACa"), 15), 21);
    EXPECT_EQ(Panes_TabTextWidth(widths, QFont(), QStringLiteral("a\u20ACa"), 2), 16);
    EXPECT_EQ(Panes_TabTextWidth(widths, QFont(), QStringLiteral("a?"), 15), 8);
}

// A name in any script is measured as the font draws it, so that its tab is not cut: a character the 8-bit table
// has no place for is not taken for "?".
TEST_F(PanesTest, TabWidthsMeasureEveryScriptByTheFont) {
    PaneFonts fonts;
    Fonts_CreateFixed(fonts);
    const QFont& font = fonts.paneText;
    const std::array<int, 256> widths = Fonts_CharWidths(font);
    const QFontMetrics metrics(font);
    for (const orvel::test::TextSample& sample : orvel::test::textSamples()) {
        SCOPED_TRACE(sample.name);
        int drawn = 0; // character by character, a pair of units as one
        // The reference is summed in the same steps that the measuring functions are expected to
        // take. Measuring the whole string at once could differ, since the font may kern or join
        // neighbouring characters.
        for (qsizetype i = 0; i < sample.text.size(); ++i) {
            const bool pair = sample.text[i].isHighSurrogate();
            drawn += metrics.horizontalAdvance(sample.text.mid(i, pair ? 2 : 1));
            i += pair ? 1 : 0;
        }
        // The limit equals the length in units, so nothing is cut and the tab measure must agree
        // with the plain text measure on the next line.
        EXPECT_EQ(Panes_TabTextWidth(widths, font, sample.text, int(sample.text.size())), drawn);
        EXPECT_EQ(Fonts_TextWidth(widths, font, sample.text), drawn);
    }
}

// A character of two units (an emoji, a letter beyond the first 65,536) is measured, cut and drawn whole: the
// font measures the pair itself, and no cut of an icon text or a tab leaves half of one to be drawn as a box.
TEST_F(PanesTest, ASurrogatePairIsMeasuredAndCutWhole) {
    PaneFonts fonts;
    Fonts_CreateFixed(fonts);
    const QFont& font = fonts.paneText;
    const std::array<int, 256> widths = Fonts_CharWidths(font);
    const QFontMetrics metrics(font);
    // Four pairs from different ranges (an emoji, a musical sign, a rare Chinese character and a
    // script letter), which are likely to come from different fallback fonts.
    for (const char16_t* pair : {u"😀", u"𝄞", u"𠀀", u"𝒜"}) {
        const QString character = QString::fromUtf16(pair);
        SCOPED_TRACE(character.toStdString());
        EXPECT_EQ(Fonts_TextWidth(widths, font, character), metrics.horizontalAdvance(character));
        EXPECT_EQ(Fonts_TextWidth(widths, font, QStringLiteral("a") + character + QStringLiteral("b")),
                  widths['a'] + metrics.horizontalAdvance(character) + widths['b']);
        // A tab's name cut to two characters keeps the pair whole.
        const QString name = QStringLiteral("a") + character + character;
        // The name has five units but three characters. A limit that counted units would stop
        // after the first half of the first pair; counting characters gives the letter and one
        // whole pair.
        EXPECT_EQ(Panes_TabTextWidth(widths, font, name, 2), widths['a'] + metrics.horizontalAdvance(character));
    }

    // Tells whether a text holds a surrogate without its partner. A proper high and low pair is
    // stepped over together; a high one at the end of the text, or a low one standing alone, is
    // reported.
    const auto halfPair = [](const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return true;
        }
        return false;
    };
    const QString emoji = QStringLiteral(u"😀");
    for (const QFont& iconFont : {fonts.iconText, fonts.iconTextBold}) {
        const QFontMetrics iconMetrics(iconFont);
        for (int units : {16, 19}) {
            // The leading letters shift the pairs by one unit at a time. With none, pairs start at
            // even positions, with one at odd positions, so a cut at a fixed number of units falls
            // between pairs in some rounds and inside one in others.
            for (int lead = 0; lead < 20; ++lead) {
                const QString text = QString(lead, QLatin1Char('a')) + emoji.repeated(30);
                const QString shown = Panes_IconText(iconMetrics, text, "(no one)", units, kIconTextWidth);
                EXPECT_FALSE(halfPair(shown)) << units << " " << lead;
                EXPECT_TRUE(shown.endsWith(QStringLiteral("... "))) << units << " " << lead;
            }
        }
        // Trying each width from 10 to 199 moves the cut through the pairs, so one that splits a
        // pair at some widths and not at others is still found.
        for (int width = 10; width < 200; ++width)
            EXPECT_FALSE(halfPair(Panes_FitText(iconMetrics, emoji.repeated(30), width, QStringLiteral(" ")))) << width;
    }
}

TEST_F(PanesTest, FirstFourTabsGrowFromTheLeftTheOthersFromTheRight) {
    FolderList list;
    for (int i = 0; i < 7; ++i)
        list.folders.push_back(Folder{});
    TabFit fit;
    // Widths that all differ show which tab was counted where. From the left the tabs start at 5,
    // 5 + 50 = 55, 115 and 185. From the right the edge is 800 - 6 - 1 = 793, so the fifth tab
    // starts at 793 - 90 = 703, the sixth at 663 and the seventh at 633: later folders move
    // inwards.
    fit.widths = {50, 60, 70, 80, 90, 40, 30};
    Panes_PlaceTabs(list, fit, PaneRect{0, 0, 800, 276});
    const int lefts[7] = {5, 55, 115, 185, 703, 663, 633};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(list.folders[std::size_t(i)].tab.left, lefts[i]) << i;
        EXPECT_EQ(list.folders[std::size_t(i)].tab.top, 5);
        EXPECT_EQ(list.folders[std::size_t(i)].tab.height, 23);
        EXPECT_EQ(list.folders[std::size_t(i)].tab.width, fit.widths[std::size_t(i)]);
    }
}

TEST_F(PanesTest, TabStripDrawsFrameShadowTabsAndTheRaisedCurrentTab) {
    folders.current = 2;
    QImage& layer = graphics.tabLayer;
    // Drawing the strip also fits and places the tabs, so the tab rectangles in the folder list
    // are valid after this call and not before it.
    Panes_DrawFolderTabs(layer, PaneRect{0, 0, 800, 276}, folders, fonts, graphics);
    EXPECT_EQ(layer.pixel(2, 2), qRgb(220, 220, 255));
    EXPECT_EQ(layer.pixel(400, 150), qRgb(220, 220, 255)); // the frame is not filled
    // The frame's corners are (6, 28) and (793, 263). The shadow takes the four columns from 794
    // to 797 on the right and reaches row 267 below; the checks on 798 and 268 make sure that it
    // stops there.
    EXPECT_EQ(layer.pixel(6, 28), qRgb(0, 0, 0));
    EXPECT_EQ(layer.pixel(793, 263), qRgb(0, 0, 0));
    EXPECT_EQ(layer.pixel(794, 100), qRgb(100, 100, 160));
    EXPECT_EQ(layer.pixel(797, 100), qRgb(100, 100, 160));
    EXPECT_EQ(layer.pixel(798, 100), qRgb(220, 220, 255));
    EXPECT_EQ(layer.pixel(400, 267), qRgb(100, 100, 160));
    EXPECT_EQ(layer.pixel(400, 268), qRgb(220, 220, 255));

    const FolderTab in = folders.folders[0].tab;
    const FolderTab junk = folders.folders[2].tab;
    const FolderTab done = folders.folders[4].tab;
    EXPECT_EQ(in.left, 5);
    EXPECT_EQ(done.left + done.width, 800 - 6 - 1);
    // A normal tab, on its top row (the name is written lower).
    EXPECT_EQ(layer.pixel(in.left, 5), kNormalLeft);
    EXPECT_EQ(layer.pixel(in.left + 8, 5), kNormalMiddle);
    EXPECT_EQ(layer.pixel(in.left + in.width - 1, 5), kNormalRight);
    // The current tab, raised: one pixel further left and its right end at width - 4.
    EXPECT_EQ(layer.pixel(junk.left - 1, 5), kSelectedLeft);
    EXPECT_EQ(layer.pixel(junk.left + 8, 5), kSelectedMiddle);
    EXPECT_EQ(layer.pixel(junk.left + junk.width - 4, 5), kSelectedRight);
    // The right end is 6 pixels wide and starts at width - 4, so it reaches width + 1. Together
    // with the extra pixel on the left, the current tab overlaps both of its neighbours.
    EXPECT_EQ(layer.pixel(junk.left + junk.width + 1, 5), kSelectedRight);
    // Names are written on the tabs.
    EXPECT_GT(count(layer, QRect(in.left, 9, in.width, 14), [](QRgb p) { return qRed(p) < 150; }), 0);
}

TEST_F(PanesTest, TheCardTurnsWithTheCounter) {
    // The size of the number is the width to draw and a negative sign means mirrored. The card
    // narrows from 32 at 0 to 23 at 4; edge-on, at 8 and at -8, one pixel remains instead of none,
    // and beyond that the back comes round.
    const std::pair<int, int> cases[] = {{0, 32}, {4, 23}, {8, 1}, {9, -5}, {12, -21}, {16, -31}, {-15, -30}, {-8, 1}};
    for (const auto& [counter, width] : cases)
        EXPECT_EQ(Panes_TurnWidth(counter), width) << counter;
}

TEST_F(PanesTest, PicturesByStateMarkedVariantAndTurning) {
    MailboxIcon one = icon(0, 0, 0);
    one.pictureColumn = 3;
    one.pictureRow = 7;
    QImage image = drawOne(one);
    // The picture's corner pixels (84, 84) and (115, 115) come from different halves, so both the
    // position and the orientation are checked. Column 83 must still be white.
    EXPECT_EQ(image.pixel(84, 84), pictureColour(3, 7, 0, false));
    EXPECT_EQ(image.pixel(115, 115), pictureColour(3, 7, 1, false));
    EXPECT_EQ(image.pixel(83, 100), kWhite);
    one.marked = 1;
    image = drawOne(one);
    EXPECT_EQ(image.pixel(84, 84), pictureColour(3, 7, 0, true));

    // Unread, turned edge-on: the label square shows round a one-pixel picture.
    one.marked = 0;
    // State 100 makes the icon turn with the counter. The pictures above have state 0 and are
    // drawn at full width.
    one.state = 100;
    image = drawOne(one, 8);
    EXPECT_EQ(image.pixel(84, 90), kLabel);
    EXPECT_EQ(image.pixel(115, 90), kLabel);
    // Turned over: mirrored, the right half on the left.
    image = drawOne(one, 16);
    // At counter 16 the width is -31, one less than the full card. The columns read here therefore
    // lie a little inside the edges, clear of how the odd pixel is shared out.
    EXPECT_EQ(image.pixel(86, 90), pictureColour(3, 7, 1, false));
    EXPECT_EQ(image.pixel(113, 90), pictureColour(3, 7, 0, false));
    // Being sent: the cleared square reaches 8 pixels further right and 2 higher.
    one.state = 203;
    image = drawOne(one, 0);
    EXPECT_EQ(image.pixel(84, 84), pictureColour(3, 7, 0, false));
    EXPECT_EQ(image.pixel(100, 82), kLabel);
    // A picture outside the sheet shows the default person.
    one.state = 0;
    // The sheet has columns 0 to 11. Column 40 would lie at x 1321, far beyond the 793 pixels, so
    // the painter has to fall back to column 0, row 0.
    one.pictureColumn = 40;
    image = drawOne(one);
    EXPECT_EQ(image.pixel(84, 84), pictureColour(0, 0, 0, false));
}

TEST_F(PanesTest, JunkMarkInTheJunkFolderScoreElsewhere) {
    struct Case {
        int score, inJunk;
        bool mark, scoreText;
    };
    // Default thresholds: junk 75, shown from 50.
    const Case cases[] = {
        {75, 1, true, false},  {75, 0, false, true},  {74, 1, false, true},  {50, 0, false, true},
        {49, 0, false, false}, {49, 1, false, false}, {100, 1, true, false}, {0, 0, false, false},
    };
    for (const Case& c : cases) {
        MailboxIcon one = icon(0, 0);
        one.junkScore = c.score;
        const QImage image = drawOne(one, 0, 0, c.inJunk);
        // The junk mark is cell 10 of the sheet and covers the picture's centre. The default
        // picture is almost black with a red of 10, so any reddish pixel in the area below belongs
        // to the score.
        EXPECT_EQ(image.pixel(100, 100) == markColour(10), c.mark) << c.score << " " << c.inJunk;
        EXPECT_EQ(count(image, QRect(70, 90, 60, 20), reddish) > 0, c.scoreText) << c.score << " " << c.inJunk;
    }
    // The score sits in a white halo.
    MailboxIcon one = icon(0, 0);
    one.junkScore = 75;
    const QImage image = drawOne(one);
    EXPECT_GT(countColour(image, QRect(70, 90, 60, 20), kWhite), 0);
}

TEST_F(PanesTest, StatusMarksAttachmentAndOwnArrow) {
    struct Case {
        // The position and colour that follow are the pixel to read and the mark expected there.
        // Each kind of mark is probed at a point of its own: status right of the centre, the
        // attachment on the left, the own arrow low on the left.
        int state, counter, attachments, ownMark;
        QPoint at;
        QRgb colour;
    };
    // States 102 and 103 share a mark, as do 104 and 105. State 203 is animated over cells 5 to 8
    // and moves on every two counter steps: 0 gives cell 7, 2 gives 8, 4 wraps to 5 and 6 gives 6.
    // The negative counter -15 must also land within these four cells.
    const Case cases[] = {
        {102, 0, 0, 0, {112, 90}, markColour(2)},     {103, 0, 0, 0, {112, 90}, markColour(2)},
        {104, 0, 0, 0, {112, 90}, markColour(3)},     {105, 0, 0, 0, {112, 90}, markColour(3)},
        {201, 0, 0, 0, {120, 90}, markColour(5)},     {203, 0, 0, 0, {120, 90}, markColour(5 + 2)},
        {203, 2, 0, 0, {120, 90}, markColour(5 + 3)}, {203, -15, 0, 0, {120, 90}, markColour(5 + 2)},
        {203, 4, 0, 0, {120, 90}, markColour(5 + 0)}, {203, 6, 0, 0, {120, 90}, markColour(5 + 1)},
        {0, 0, 1, 0, {85, 90}, markColour(4)},        {0, 0, 0, 1, {90, 105}, markColour(0)},
    };
    for (const Case& c : cases) {
        MailboxIcon one = icon(0, 0, c.state);
        one.attachmentCount = c.attachments;
        const QImage image = drawOne(one, c.counter, c.ownMark);
        EXPECT_EQ(image.pixel(c.at), c.colour) << c.state << " " << c.counter;
    }
    // Without state, attachment or own mark, no mark at all.
    const QImage plain = drawOne(icon(0, 0));
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(countColour(plain, plain.rect(), markColour(k)), 0) << k;
}

// The texts under an icon keep to their width in the font they are written in: cut by the units first, then
// further where the font is wider than the units allow for, and a cut text ends in "...".
TEST_F(PanesTest, IconTextsFitTheirWidthAndACutOneEndsInDots) {
    const struct {
        const char* what;
        QString text;
        // The budget of characters for the first cut; whole says that the text is expected to come
        // through uncut. Twelve capital Ms are within a budget of 19 and yet too wide, so that
        // case needs the second cut, by measured width.
        int units;
        bool whole;
    } cases[] = {
        {"short", "Ann", 19, true},
        {"empty", "", 19, true},
        {"long subject", "Photos from the holiday in the mountains last summer", 19, false},
        {"capitals", "WWWWWWWWWWWWWWWWWWWWWWWWWW", 19, false},
        {"within the units, wider than the width", "MMMMMMMMMMMM", 19, false},
        {"marked width", "Bartholomew Fitzwilliam-Montgomery", 16, false},
        {"a blank before the cut", "Lunch on Friday at the new place", 19, false},
        {"foreign letters", QString::fromUtf8("Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e for everyone tomorrow"), 19,
         false},
    };
    for (const QFont& font : {fonts.iconText, fonts.iconTextBold}) {
        const QFontMetrics metrics(font);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QString shown = Panes_IconText(metrics, c.text, "(no one)", c.units, kIconTextWidth);
            EXPECT_LE(metrics.horizontalAdvance(shown), kIconTextWidth) << shown.toStdString();
            // One blank is kept on each side, and the width checked above includes both. An
            // assertion that stops the test is needed here, because the next line strips these two
            // characters unseen.
            ASSERT_TRUE(shown.startsWith(' ') && shown.endsWith(' ')) << shown.toStdString();
            const QString inner = shown.mid(1, shown.size() - 2);
            if (c.whole) {
                EXPECT_EQ(inner, c.text.isEmpty() ? QString("(no one)") : c.text);
                continue;
            }
            ASSERT_TRUE(inner.endsWith("...")) << shown.toStdString();
            const QString start = inner.chopped(3);
            EXPECT_FALSE(start.isEmpty());
            // A cut that falls just after a word must drop the blank, so that the dots follow the
            // last letter directly.
            EXPECT_FALSE(start.endsWith(' ')) << shown.toStdString();
            EXPECT_TRUE(c.text.startsWith(start)) << shown.toStdString();
            // Nothing longer would have fitted.
            const QString longer = QStringLiteral(" %1... ").arg(c.text.left(start.size() + 1).trimmed());
            // When the next character is a blank, trimming removes it again and the longer text is
            // no longer than the shown one, so there is nothing to compare. In the other cases one
            // more character must exceed the width, which shows that the cut was not made too
            // early.
            if (longer.size() > shown.size()) {
                EXPECT_GT(metrics.horizontalAdvance(longer), kIconTextWidth) << longer.toStdString();
            }
        }
    }
}

// Both lines under an icon stay within 37 pixels either side of its centre, marked or not: the first column
// keeps clear of the field's left edge and the columns 85 apart keep clear of each other.
TEST_F(PanesTest, IconTextsStayWithinTheirColumn) {
    MailboxIcon one = icon(0, 0, 0, "Bartholomew Fitzwilliam-Montgomery",
                           "Re: The quarterly report for the board meeting next Wednesday afternoon");
    for (int marked = 0; marked < 2; ++marked) {
        one.marked = marked;
        const QImage image = drawOne(one);
        // The two lines: 16 and 28 pixels below the centre, as tall as the font.
        const QRect lines(0, 116, 200, 12 + QFontMetrics(fonts.iconTextBold).height());
        const auto ink = [](QRgb p) { return p != kWhite; };
        // The three areas split the row at 100 - 37 = 63 and 100 + 37 = 137: ink in columns 63 to
        // 136, none on either side. The lines begin at row 116, just below the picture's last row
        // of 115, so the picture adds no ink.
        EXPECT_GT(count(image, QRect(63, lines.top(), 74, lines.height()), ink), 0) << marked;
        EXPECT_EQ(count(image, QRect(0, lines.top(), 63, lines.height()), ink), 0) << marked;
        EXPECT_EQ(count(image, QRect(137, lines.top(), 63, lines.height()), ink), 0) << marked;
    }
}

TEST_F(PanesTest, MarkedIconsAreWrittenWhiteOnNavy) {
    MailboxIcon one = icon(0, 0);
    EXPECT_EQ(countColour(drawOne(one), QRect(0, 110, 200, 40), kNavy), 0);
    one.marked = 1;
    const QImage image = drawOne(one);
    // The two text lines are checked apart, rows 116 to 127 and then 128 to 139, so a background
    // missing from either one is noticed.
    EXPECT_GT(countColour(image, QRect(0, 116, 200, 12), kNavy), 0);
    EXPECT_GT(countColour(image, QRect(0, 128, 200, 12), kNavy), 0);
}

TEST_F(PanesTest, OwnArrowOutsideTheOutFolderForEmailsNotReceived) {
    Mailbox mailbox;
    MailboxIcon written = icon(100, 60);
    written.received = 0;
    mailbox.icons.push_back(written);
    folders.current = kDoneFolder;
    // Same icon, different folder: the arrow depends on the current folder as well as on received.
    // The point lies 10 left of and 15 above the icon's centre, inside the 32-pixel mark.
    EXPECT_EQ(drawField(mailbox).pixel(90, 45), markColour(0));
    folders.current = kOutFolder;
    EXPECT_EQ(countColour(drawField(mailbox), QRect(0, 0, 800, 200), markColour(0)), 0);
    // A received email has none.
    mailbox.icons[0].received = 1;
    folders.current = kDoneFolder;
    EXPECT_EQ(countColour(drawField(mailbox), QRect(0, 0, 800, 200), markColour(0)), 0);
}

TEST_F(PanesTest, IconsJustOffTheLayerAreNotDrawn) {
    // A long name; its text keeps within 37 pixels of the icon's centre, so an icon left of the layer
    // leaves nothing on it.
    const QString name = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    struct Case {
        int layerX;
        bool drawn;
    };
    // These are positions on the layer, after scrolling. At 829 an icon is still drawn, as its
    // text can reach back 37 pixels to 792, while at 830 it is skipped. On the left, -35 already
    // leaves nothing visible.
    const Case cases[] = {{-37, false}, {-36, false}, {-35, false}, {829, true}, {830, false}};
    for (const Case& c : cases) {
        Mailbox mailbox;
        // The field position is the layer position plus the scroll offset of 170, so the test
        // covers the subtraction as well as the limits.
        mailbox.icons.push_back(icon(c.layerX + 170, 60, 0, name, name));
        bar->enabled = 1;
        bar->range = 5000;
        // Range and page are set before the position. With a page of 788 in a range of 5000 there
        // is room to scroll up to 4212, so 170 is a valid place.
        bar->page = 788;
        ScrollBar_SetPosition(*bar, 170);
        const QImage layer = drawField(mailbox);
        const QRect strip = c.layerX < 0 ? QRect(0, 0, 30, 200) : QRect(760, 0, 40, 200);
        EXPECT_EQ(count(layer, strip, [](QRgb p) { return p != kWhite; }) > 0, c.drawn) << c.layerX;
    }
}

TEST_F(PanesTest, DeletedDraggedAndFlyingIconsStayOffTheFieldAndFlyInTheComposite) {
    Mailbox mailbox;
    MailboxIcon deleted = icon(100, 60);
    deleted.deleted = 1;
    deleted.pictureColumn = 1;
    MailboxIcon dragged = icon(200, 60);
    dragged.dragged = 1;
    dragged.pictureColumn = 2;
    // The drawn position differs from the field position of (200, 60). The composite has to use
    // the former, and nothing may appear at the latter.
    dragged.drawX = 400;
    dragged.drawY = 100;
    MailboxIcon flying = icon(300, 60);
    flying.dismissTarget = 4;
    flying.pictureColumn = 3;
    flying.drawX = 500;
    flying.drawY = 20;
    MailboxIcon shown = icon(600, 60);
    shown.pictureColumn = 4;
    mailbox.icons = {deleted, dragged, flying, shown};
    const QImage layer = drawField(mailbox);
    // Each icon has a picture column of its own, so a colour found anywhere on the layer tells
    // which of the three was wrongly drawn.
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(countColour(layer, layer.rect(), pictureColour(c, 0, 0, false)), 0) << c;
    EXPECT_EQ(layer.pixel(590, 60), pictureColour(4, 0, 0, false));

    Panes_DrawFolderTabs(graphics.tabLayer, PaneRect{0, 0, 800, 276}, folders, fonts, graphics);
    // Composing takes the tab layer and the icon layer as they are, so both must be drawn first.
    // The moving icons are then added on top, at their drawn positions.
    Panes_ComposeIconArea(graphics.composite, graphics.tabLayer, layer, PaneRect{0, 0, 800, 276}, mailbox, folders,
                          *bar, fonts, graphics, user, 0);
    const QImage& composite = graphics.composite;
    // Points on the field move by the frame's corner, (6, 28), in the composite. The x values lie
    // 10 left of each icon's centre, in the left half of its picture: 400 - 10 = 390 for the
    // dragged one.
    EXPECT_EQ(composite.pixel(6 + 590, 28 + 60), pictureColour(4, 0, 0, false));
    EXPECT_EQ(composite.pixel(6 + 390, 28 + 100), pictureColour(2, 0, 0, false));
    EXPECT_EQ(composite.pixel(6 + 490, 28 + 20), pictureColour(3, 0, 0, false));
    EXPECT_EQ(countColour(composite, composite.rect(), pictureColour(1, 0, 0, false)), 0);
    // Outside the frame the composite is the tab layer.
    EXPECT_EQ(composite.pixel(2, 2), qRgb(220, 220, 255));
    EXPECT_EQ(composite.pixel(796, 100), qRgb(100, 100, 160));
}

// The turning of unread icons redraws only them, many times a second, over the last frame: their texts must
// look as the whole field's drawing left them, not grow darker with each frame.
TEST_F(PanesTest, AnimationFramesLeaveTheLabelsOfTurningIconsAsTheyWere) {
    Mailbox mailbox;
    mailbox.labels = {MailboxLabel{QStringLiteral("Today"), 0, 170}};
    mailbox.icons.push_back(icon(42, 60, kStateUnread, QStringLiteral("Lumora Email"), QStringLiteral("Welcome!")));
    // This is the reference frame, with pixels of its own; the loop below paints over iconLayer
    // eight times without clearing it in between.
    const QImage whole = drawField(mailbox).copy();
    for (int counter = 1; counter <= 8; ++counter)
        Panes_DrawIconField(graphics.iconLayer, PaneRect{0, 0, 800, 276}, mailbox, folders, *bar, fonts, graphics, user,
                            counter, true);
    // The comparison starts 16 pixels below the icon's centre, just under the picture, because the
    // picture itself does change as it turns. The group label spans 0 to 170, so the texts stand
    // on the label's ground as well.
    const QRect texts(0, 60 + 16, 170, 12 + QFontMetrics(fonts.iconTextBold).height());
    EXPECT_EQ(graphics.iconLayer.copy(texts), whole.copy(texts));
}

TEST_F(PanesTest, GroupLabelsOnTheFieldWhenAnyPartIsInView) {
    Mailbox mailbox;
    mailbox.icons.push_back(icon(60, 60));
    struct Case {
        int left, right;
        bool shown;
    };
    // With the bar at its start, a label's edges are also its positions on the layer. The third
    // case has both ends out of view and still must be drawn, which a test of the two ends alone
    // would miss.
    const Case cases[] = {{0, 170, true},    {-300, 100, true},  {-300, 900, true},
                          {700, 1000, true}, {900, 1200, false}, {-400, -10, false}};
    for (const Case& c : cases) {
        mailbox.labels = {MailboxLabel{QStringLiteral("Today"), c.left, c.right}};
        const QImage layer = drawField(mailbox);
        EXPECT_EQ(countColour(layer, QRect(0, 0, 788, 219), kLabel) > 0, c.shown) << c.left << " " << c.right;
    }
    mailbox.labels = {MailboxLabel{QStringLiteral("Today"), 100, 270}};
    const QImage layer = drawField(mailbox);
    // The label's box at the top covers x 100 to 183. The shape itself goes on to x 268, two short
    // of the right edge at 270, and down to row 216, leaving white between neighbouring groups.
    EXPECT_EQ(layer.pixel(100, 3), kLabel);
    EXPECT_EQ(layer.pixel(183, 15), kLabel);
    EXPECT_EQ(layer.pixel(184, 10), kWhite);
    EXPECT_EQ(layer.pixel(268, 216), kLabel);
    EXPECT_EQ(layer.pixel(269, 200), kWhite);
    EXPECT_EQ(layer.pixel(150, 217), kWhite);
}

// A group label's text keeps within its box, the first one clear of the field's left edge and each clear of
// the next; a text too wide for the box is cut and ends in "...".
TEST_F(PanesTest, GroupLabelTextsKeepWithinTheirBoxes) {
    Mailbox mailbox;
    mailbox.icons.push_back(icon(37, 38));
    mailbox.labels = {MailboxLabel{QStringLiteral("MMMMMMMMMMMMMM..."), 2, 95},
                      MailboxLabel{QStringLiteral("WWWWWWWWWWWWWW"), 97, 190},
                      MailboxLabel{QStringLiteral("Today"), 192, 285}};
    const QImage layer = drawField(mailbox);
    // Both the field's white and the label's grey count as ground, which leaves the pixels of the
    // text.
    const auto ink = [](QRgb p) { return p != kWhite && p != kLabel; };
    const int height = QFontMetrics(fonts.iconTextBold).height();
    for (const MailboxLabel& label : mailbox.labels)
        EXPECT_GT(count(layer, QRect(label.left, 6, kGroupLabelWidth, height), ink), 0) << label.text.toStdString();
    // These three areas are the gaps: columns 0 and 1 before the first box, then from the end of
    // each box to the start of the next, at 97 and at 192. Ink in one of them means that a text
    // ran out of its box.
    EXPECT_EQ(count(layer, QRect(0, 3, 2, height + 3), ink), 0);
    EXPECT_EQ(count(layer, QRect(2 + kGroupLabelWidth, 3, 97 - 2 - kGroupLabelWidth, height + 3), ink), 0);
    EXPECT_EQ(count(layer, QRect(97 + kGroupLabelWidth, 3, 192 - 97 - kGroupLabelWidth, height + 3), ink), 0);

    const QFontMetrics metrics(fonts.iconTextBold);
    const QString cut = Panes_FitText(metrics, "MMMMMMMMMMMMMM...", kGroupLabelWidth);
    // The text already ends in dots of its own. The cut has to fall among the letters, so that
    // exactly three dots are left at the end.
    EXPECT_TRUE(cut.startsWith("MM") && cut.endsWith("...") && !cut.endsWith("....")) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), kGroupLabelWidth);
    // A text that fits comes back unchanged, without dots or added blanks.
    EXPECT_EQ(Panes_FitText(metrics, "Today", kGroupLabelWidth), "Today");
}

TEST_F(PanesTest, AnEmptyFolderSaysSoAndDisablesTheBar) {
    struct Case {
        int current;
        QString name;
        QString text;
    };
    // The wording for search results depends on the exact name "Search". The third case has the
    // same index with a small s and gets the ordinary text, so neither the index nor a comparison
    // that ignores case may decide.
    const Case cases[] = {
        {4, QStringLiteral("Done"), QStringLiteral("The folder 'Done' is empty")},
        {3, QStringLiteral("Search"), QStringLiteral("There are no search results to display")},
        {3, QStringLiteral("search"), QStringLiteral("The folder 'search' is empty")},
    };
    for (const Case& c : cases) {
        folders.folders[std::size_t(c.current)].name = c.name;
        folders.current = c.current;
        Mailbox mailbox;
        MailboxIcon gone = icon(100, 60);
        // The list holds one icon, but a deleted one: a folder counts as empty when nothing in it
        // can be shown, not when its list has no entries.
        gone.deleted = 1;
        mailbox.icons.push_back(gone);
        // The bar starts enabled with a range to scroll, so that the check after drawing proves it
        // was switched off by the drawing.
        bar->enabled = 1;
        bar->range = 2000;
        bar->page = 788;
        const QImage layer = drawField(mailbox);
        EXPECT_EQ(bar->enabled, 0);
        // The text's ink, centred on x 394, its top at y 110.
        int left = 10000;
        int right = -1;
        for (int y = 100; y < 140; ++y)
            for (int x = 0; x < 788; ++x)
                if (qRed(layer.pixel(x, y)) < 160) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const int width = QFontMetrics(fonts.paneText).horizontalAdvance(c.text);
        // The centre 394 is half of the 788-pixel view. Three pixels of tolerance allow for the
        // blank that letters carry at their sides and for faint edge pixels, which the threshold
        // of 160 leaves out.
        EXPECT_NEAR(left, 394 - width / 2, 3) << qPrintable(c.text);
        EXPECT_NEAR(right, 394 - width / 2 + width, 3) << qPrintable(c.text);
        EXPECT_EQ(count(layer, QRect(0, 0, 788, 100), [](QRgb p) { return p != kWhite; }), 0);
        // The bar is drawn greyed at the layer's bottom.
        EXPECT_EQ(layer.pixel(400, 228), qRgb(235, 235, 235));
    }
}

TEST_F(PanesTest, KindsRedrawOnlyTheirLayers) {
    Mailbox mailbox;
    MailboxIcon unread = icon(100, 60, 100);
    unread.pictureColumn = 1;
    MailboxIcon read = icon(300, 60, 0);
    read.pictureColumn = 2;
    mailbox.icons = {unread, read};
    // No target is given to show the result on; the composite buffer is filled all the same, and
    // the test reads that.
    Panes_DrawIconArea(nullptr, mailbox, folders, *bar, fonts, graphics, user, 0, 276, kPaintEverything);
    EXPECT_EQ(graphics.composite.pixel(6 + 90, 28 + 60), pictureColour(1, 0, 0, false));
    EXPECT_EQ(graphics.composite.pixel(6 + 290, 28 + 60), pictureColour(2, 0, 0, false));
    EXPECT_GT(folders.folders[4].tab.width, 0);

    // Animation redraws only the turning icons, over what is there.
    mailbox.icons[0].pictureColumn = 5;
    // Both pictures change, yet only the icon in state 100 turns and is redrawn by the animation.
    // The read icon keeps showing column 2, which proves that the old layer was reused.
    mailbox.icons[1].pictureColumn = 6;
    Panes_DrawIconArea(nullptr, mailbox, folders, *bar, fonts, graphics, user, 0, 276, kPaintAnimatedIcons);
    EXPECT_EQ(graphics.composite.pixel(6 + 90, 28 + 60), pictureColour(5, 0, 0, false));
    EXPECT_EQ(graphics.composite.pixel(6 + 290, 28 + 60), pictureColour(2, 0, 0, false));

    // Composing only shows the layers as they are; the tab kind leaves the icon layer.
    mailbox.icons[1].x = 500;
    Panes_DrawIconArea(nullptr, mailbox, folders, *bar, fonts, graphics, user, 0, 276, kPaintComposeOnly);
    EXPECT_EQ(graphics.composite.pixel(6 + 290, 28 + 60), pictureColour(2, 0, 0, false));
    folders.current = 1;
    Panes_DrawIconArea(nullptr, mailbox, folders, *bar, fonts, graphics, user, 0, 276, kPaintFolderTabs);
    EXPECT_EQ(graphics.composite.pixel(6 + 290, 28 + 60), pictureColour(2, 0, 0, false));
    EXPECT_EQ(graphics.composite.pixel(folders.folders[1].tab.left + 8, 5), kSelectedMiddle);
    Panes_DrawIconArea(nullptr, mailbox, folders, *bar, fonts, graphics, user, 0, 276, kPaintIconField);
    EXPECT_EQ(graphics.composite.pixel(6 + 290, 28 + 60), kWhite);
    EXPECT_EQ(graphics.composite.pixel(6 + 490, 28 + 60), pictureColour(6, 0, 0, false));

    // Before the first resize there is nothing to draw into, and nothing happens.
    PaneGraphics unsized;
    Panes_DrawIconArea(nullptr, mailbox, folders, *bar, fonts, unsized, user, 0, 276, kPaintEverything);
    EXPECT_TRUE(unsized.composite.isNull());
}

} // namespace
} // namespace lumora
