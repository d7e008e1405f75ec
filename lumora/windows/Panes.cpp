/*
 * Lays out the main window and paints its upper area, the folder tabs and mail icons, by way of
 * two retained layers. Panes_DrawIconArea redraws the tab layer, the icon layer or just the
 * animated icons in it, as the paint kind asks, then rebuilds the composite from both and requests
 * a repaint. The icon layer's origin lies at (6, 28) of the composite, so positions must be
 * shifted when they pass between the two. Drawing also changes state: tab rectangles are written
 * into the folder list, and an empty folder disables the icon scroll bar.
 */
#include "lumora/windows/Panes.h"

#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"
#include "platform/Cp1252.h"
#include "platform/Text.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace lumora {

namespace {

// The picture sheet: 32 x 32 pictures at a pitch of 33, 12 columns and 36 rows; normal pictures from x 1,
// the marked ones from x 397.
constexpr int kPicturePitch = 33;
constexpr int kPictureColumns = 12;
constexpr int kPictureRows = 36;
constexpr int kPictureNormalX = 1;
// The marked block follows the normal one directly: 1 + 12 * 33 = 397.
constexpr int kPictureMarkedX = 397;

// The tab sheet: pieces 23 high at y 1, their masks 24 below.
constexpr int kTabSheetY = 1;
constexpr int kTabMaskOffset = 24;
constexpr int kTabEnd = 6;
constexpr int kTabMiddle = 45;
constexpr int kSelectedLeftX = 1;
constexpr int kSelectedMiddleX = 7;
// Each right end needs its own constant: the normal tab's follows its middle (68 + 45 = 113), but
// this one starts at 55, not at 7 + 45 = 52.
constexpr int kSelectedRightX = 55;
constexpr int kNormalLeftX = 62;
constexpr int kNormalMiddleX = 68;
constexpr int kNormalRightX = 113;

// The mark sheet: cells at x 1 + 33 k, y 1, masks 33 below.
constexpr int kMarkSheetY = 1;
constexpr int kMarkMaskOffset = 33;
constexpr int kOwnArrowX = 1;
constexpr int kRepliedX = 67;
constexpr int kForwardedX = 100;
constexpr int kPaperclipX = 133;
// First of four animation frames, at 166, 199, 232 and 265; Panes_DrawIcon steps through them by
// the pitch of 33.
constexpr int kSendArrowX = 166;
constexpr int kJunkMarkX = 331;

// Icon states.
constexpr int kStateUnread = 100;
constexpr int kStateReplied = 102;
constexpr int kStateRepliedRead = 103;
constexpr int kStateForwarded = 104;
constexpr int kStateForwardedRead = 105;
constexpr int kStateWriting = 200;
constexpr int kStateQueued = 201;
constexpr int kStateSending = 203;

// Writes `text` with its top at y and its centre at x, as the panes align their texts.
void drawCentredText(QPainter& painter, const QFont& font, int x, int y, const QString& text, const QColor& colour,
                     const QBrush* background = nullptr) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    // Integer halving: a text 21 wide centred at 100 starts at 90.
    const int left = x - width / 2;
    if (background)
        painter.fillRect(QRect(left, y, width, metrics.height()), *background);
    painter.setFont(font);
    painter.setPen(colour);
    // drawText takes the baseline, so the ascent is added to make y the top of the text.
    painter.drawText(QPoint(left, y + metrics.ascent()), text);
}

// A one-pixel line from `from` to `to`, the end point left out.
void lineWithoutEnd(QPainter& painter, int x1, int y1, int x2, int y2) {
    // An empty line must return here: the step below would move its end away from the start and
    // paint two pixels.
    if (x1 == x2 && y1 == y2)
        return;
    // Meant for horizontal and vertical lines, as just one coordinate is pulled back. QPainter
    // paints both end points, so 6 to 10 becomes 6 to 9.
    if (x1 == x2)
        y2 += y1 < y2 ? -1 : 1;
    else
        x2 += x1 < x2 ? -1 : 1;
    painter.drawLine(x1, y1, x2, y2);
}

// `x` and `y` are the mark's top left corner on the target, not the icon's centre; `sheetX` is the
// left edge of its cell.
void drawMark(QPainter& painter, const PaneGraphics& graphics, int sheetX, int width, int height, int x, int y) {
    Graphics_DrawMasked(painter, QRect(x, y, width, height), graphics.marks, QRect(sheetX, kMarkSheetY, width, height),
                        kMarkMaskOffset);
}

// The two ends are drawn at their own size and the middle piece is stretched between them. The
// positions are passed separately because the selected tab's ends stick out beyond its rectangle.
void drawTabPieces(QPainter& painter, const QImage& sheet, int leftX, int middleX, int rightX, int left, int top,
                   int middleLeft, int middleRight, int rightLeft) {
    Graphics_DrawMasked(painter, QRect(left, top, kTabEnd, kTabHeight), sheet,
                        QRect(leftX, kTabSheetY, kTabEnd, kTabHeight), kTabMaskOffset);
    // A tab no wider than its two ends has no middle; the ends then touch or overlap.
    if (middleRight > middleLeft)
        Graphics_DrawMasked(painter, QRect(middleLeft, top, middleRight - middleLeft, kTabHeight), sheet,
                            QRect(middleX, kTabSheetY, kTabMiddle, kTabHeight), kTabMaskOffset);
    Graphics_DrawMasked(painter, QRect(rightLeft, top, kTabEnd, kTabHeight), sheet,
                        QRect(rightX, kTabSheetY, kTabEnd, kTabHeight), kTabMaskOffset);
}

int ownMarkFor(const FolderList& folders, const MailboxIcon& icon) {
    return folders.current != kOutFolder && icon.received == 0 ? 1 : 0;
}

// Takes a layer position with the scroll offset already removed. The margins exceed the 16 pixels
// a picture reaches from its centre, so an icon partly in view is still drawn; at width 800,
// positions -35 to 829 pass.
bool onLayer(int layerX, int clientWidth) {
    return -36 < layerX && layerX < clientWidth + 30;
}

} // namespace

// Rectangles are half-open, and the lower panes start at s + 1, one row below the split. Nothing
// is clamped: a client area smaller than the fixed margins gives negative sizes.
PaneLayout Panes_ComputeLayout(int clientWidth, int clientHeight, int rows) {
    PaneLayout layout;
    const int wc = clientWidth;
    const int hc = clientHeight;
    const int s = Panes_SplitY(rows);
    layout.clientWidth = wc;
    layout.clientHeight = hc;
    layout.rows = rows;
    layout.split = s;
    layout.topArea = {0, 0, wc, s};
    // Panes_DrawFolderTabs and Panes_ComposeIconArea repeat these insets of 6, 28, 6 and 12 as
    // plain numbers; change them together.
    layout.iconFrame = {6, 28, wc - 6, s - 12};
    layout.iconBar = {6, s - 28, wc - 6, s - 12};
    layout.iconView = {0, 0, wc, s - 1};
    layout.emailPane = {0, s + 1, kEmailPaneWidth, hc};
    layout.textPane = {kEmailPaneWidth, s + 1, wc, hc};
    layout.textBar = {wc - 16, s + kTextHeaderHeight, wc, hc};
    layout.textView = {kEmailPaneWidth, s + kTextHeaderHeight, wc, hc};
    // With a client height of 600 and a split at 200 this is 328.
    layout.textPage = hc - s - 72;
    layout.wrapWidth = wc - 272;
    return layout;
}

int Panes_TabTextWidth(const std::array<int, 256>& charWidths, const QFont& font, const QString& name, int limit) {
    return Fonts_TextWidth(charWidths, font, platform::text::leftChars(name, std::max(limit, 0)));
}

// Works in two stages: first it shortens the names until the tabs fit, then it spends what room is
// left on a larger minimum width, so that short names get tabs of similar size.
TabFit Panes_FitTabs(const std::array<int, 256>& charWidths, const QFont& font, const FolderList& folders,
                     int available) {
    TabFit fit;
    std::vector<int> textWidths(folders.folders.size());
    // Leaves the widths for the last limit tried in `textWidths`; the later stages rely on that.
    // The 12 is the space each tab needs besides its text.
    auto measure = [&](int limit) {
        int total = 0;
        for (std::size_t i = 0; i < folders.folders.size(); ++i) {
            textWidths[i] = Panes_TabTextWidth(charWidths, font, folders.folders[i].name, limit);
            total += textWidths[i] + 12;
        }
        return total;
    };
    // Lowered before its first use, so 15 characters are tried first and 1 last. At 1 the loop
    // ends even if the tabs are still too wide.
    int limit = 16;
    int total = 0;
    do {
        --limit;
        total = measure(limit);
    } while (total > available && limit > 1);
    fit.limit = limit;

    if (total >= available) {
        fit.minWidth = 29;
    } else {
        // Takes the value before the first that fills the space, or 56 at most. Five tabs with
        // texts 20 wide and 200 available: 39 gives 195, 40 gives 200 and stops the search, so the
        // minimum is 39.
        int tried = 31;
        for (;; ++tried) {
            int widened = 0;
            for (int width : textWidths)
                widened += std::max(tried, width + 12);
            if (widened >= available || tried == 57)
                break;
        }
        fit.minWidth = tried - 1;
    }
    fit.widths.reserve(textWidths.size());
    for (int width : textWidths)
        fit.widths.push_back(std::max(width + 12, fit.minWidth));
    return fit;
}

// The first four tabs run from the left edge rightwards; the fifth sits at the right edge and
// later ones go leftwards from it. In a rectangle from 0 to 800 with tabs 56 wide, they start at
// 5, 61, 117, 173, then 737, 681. Each position builds on the tab before it, so the order of the
// loop matters.
void Panes_PlaceTabs(FolderList& folders, const TabFit& fit, const PaneRect& rect) {
    const std::size_t count = std::min(folders.folders.size(), fit.widths.size());
    for (std::size_t i = 0; i < count; ++i) {
        FolderTab& tab = folders.folders[i].tab;
        const int width = fit.widths[i];
        tab.top = rect.top + 5;
        tab.height = kTabHeight;
        tab.width = width;
        if (i == 0) {
            tab.left = rect.left + 5;
        } else if (i < 4) {
            const FolderTab& previous = folders.folders[i - 1].tab;
            tab.left = previous.left + previous.width;
        } else if (i == 4) {
            tab.left = rect.right - 6 - width - 1;
        } else {
            tab.left = folders.folders[i - 1].tab.left - width;
        }
    }
}

// Tab rectangles are placed as part of the drawing, so after folders are added or renamed they are
// out of date until this has run.
void Panes_DrawFolderTabs(QImage& work, const PaneRect& rect, FolderList& folders, const PaneFonts& fonts,
                          const PaneGraphics& graphics) {
    QPainter painter(&work);
    painter.fillRect(rect.toRect(), graphics.paneBackgroundBrush);
    const std::array<int, 256> charWidths = Fonts_CharWidths(fonts.paneText);

    // The icon field's frame and its shadow to the right and below.
    const int frameLeft = rect.left + 6;
    const int frameTop = rect.top + 28;
    const int frameRight = rect.right - 6;
    const int frameBottom = rect.bottom - 12;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A rectangle drawn with a one-pixel pen covers one pixel more than its size each way, hence
    // the - 1: from 6 to 794 the outline's last column is 793.
    painter.drawRect(QRect(frameLeft, frameTop, frameRight - frameLeft - 1, frameBottom - frameTop - 1));
    painter.setPen(graphics.frameShadowPen);
    // Four L-shaped lines, each one pixel further right and down. The vertical one gets + 1
    // because its end point is left out and it must still fill the corner.
    for (int k = 0; k < 4; ++k) {
        lineWithoutEnd(painter, frameLeft + k, frameBottom + k, frameRight + k, frameBottom + k);
        lineWithoutEnd(painter, frameRight + k, frameTop + k, frameRight + k, frameBottom + k + 1);
    }

    // At width 800 this offers 780 of the 788 pixels between the outer tab edges, so tabs that fit
    // keep a gap between the left and right groups.
    const TabFit fit = Panes_FitTabs(charWidths, fonts.paneText, folders, frameRight - frameLeft - 8);
    Panes_PlaceTabs(folders, fit, rect);

    const QColor darkGrey(64, 64, 64);
    for (const Folder& folder : folders.folders) {
        const FolderTab& tab = folder.tab;
        const int x = tab.left;
        const int w = tab.width;
        drawTabPieces(painter, graphics.tabs, kNormalLeftX, kNormalMiddleX, kNormalRightX, x, tab.top, x + kTabEnd,
                      x + w - kTabEnd, x + w - kTabEnd);
        drawCentredText(painter, fonts.paneText, x + w / 2, tab.top + 4,
                        platform::text::leftChars(folder.name, fit.limit), darkGrey);
    }
    // Drawn after all the normal tabs because it overlaps its neighbours: a tab at 11 with width
    // 56 covers 10 to 68 instead of 11 to 66. `current` may be out of range, and then no tab is
    // raised.
    if (folders.current >= 0 && folders.current < folders.count()) {
        const Folder& folder = folders.folders[std::size_t(folders.current)];
        const FolderTab& tab = folder.tab;
        const int x = tab.left;
        const int w = tab.width;
        drawTabPieces(painter, graphics.tabs, kSelectedLeftX, kSelectedMiddleX, kSelectedRightX, x - 1, tab.top, x + 5,
                      x + w - 4, x + w - 4);
        drawCentredText(painter, fonts.paneText, x + (w + 3) / 2, tab.top + 3,
                        platform::text::leftChars(folder.name, fit.limit), Qt::black);
    }
}

// Tries ever shorter beginnings and returns the first, and so the longest, that fits with `pad` on
// both sides.
QString Panes_FitText(const QFontMetrics& metrics, const QString& text, int width, const QString& pad) {
    const QString whole = pad + text + pad;
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    // Fewer characters, ending in "..." (a text that already ends so is cut before its dots).
    const QString base = text.endsWith(QLatin1String("...")) ? text.chopped(3) : text;
    // Starts one character short, since the whole base followed by dots is at least as long as the
    // text that has just failed to fit. An empty text skips the loop.
    for (qsizetype n = base.size() - 1; n > 0; --n) {
        if (base[n].isLowSurrogate() && base[n - 1].isHighSurrogate())
            continue; // a surrogate pair is one character, kept or cut whole
        QString start = base.left(n);
        // Spaces before the dots are dropped, so "Re: lunch" cut after four characters reads
        // "Re:..."; a beginning of nothing but spaces becomes empty and is passed over.
        while (start.endsWith(u' '))
            start.chop(1);
        const QString shorter = pad + start + QStringLiteral("...") + pad;
        if (!start.isEmpty() && metrics.horizontalAdvance(shorter) <= width)
            return shorter;
    }
    // The last resort is returned unmeasured and may be wider than `width`.
    return pad + QStringLiteral("...") + pad;
}

// The space on either side also widens the navy background behind a marked icon's text, so its
// letters don't touch the edge.
QString Panes_IconText(const QFontMetrics& metrics, const QString& text, const QString& none, int units, int width) {
    if (text.isEmpty())
        return Panes_FitText(metrics, none, width, QStringLiteral(" "));
    // The units suit narrower letters than most fonts have: the font's own widths cut it further.
    QString cut;
    Util_AbbreviateText(cut, text, units);
    return Panes_FitText(metrics, cut, width, QStringLiteral(" "));
}

int Panes_TurnWidth(int animationCounter) {
    // The turning angle's factor is this exact constant, slightly less than a degree in radians.
    const double turned = std::cos(animationCounter * 11.25 * 0.017263405034008906) * 32 + 0.5;
    // The cast cuts towards zero, so the result runs from 32 down to -31: counter 0 gives 32, 4
    // gives 23, 8 gives 1, 9 gives -5 and 16 gives -31. A negative width means the picture is seen
    // from behind.
    return static_cast<int>(turned);
}

// `x` and `y` are the centre of the 32 x 32 picture. The order is the stacking order: picture,
// junk mark or score, state mark, paperclip, own mark, then the two lines of text.
void Panes_DrawIcon(QPainter& target, int x, int y, const MailboxIcon& icon, const UserSettings& userSettings,
                    const PaneFonts& fonts, const PaneGraphics& graphics, int animationCounter, int ownMark,
                    int inJunk) {
    int column = icon.pictureColumn;
    int row = icon.pictureRow;
    // A picture outside the sheet (a damaged index) shows the default person.
    if (column < 0 || column >= kPictureColumns || row < 0 || row >= kPictureRows) {
        column = 0;
        row = 0;
    }
    const int base = icon.marked == 1 ? kPictureMarkedX : kPictureNormalX;
    // Column 2, row 3 lies at (67, 100) among the normal pictures and at (463, 100) among the
    // marked ones.
    const QRect picture(base + kPicturePitch * column, kPicturePitch * row + 1, 32, 32);

    if (icon.state == kStateUnread || icon.state == kStateWriting) {
        // The turning picture is usually narrower than its cell, so the cell is cleared first;
        // otherwise the wider picture of an earlier frame would show beside it.
        target.fillRect(QRect(x - 16, y - 16, 32, 32), graphics.labelBrush);
        const int w = Panes_TurnWidth(animationCounter);
        const int left = x - w / 2;
        if (w > 0) {
            target.drawImage(QRect(left, y - 16, w, 32), graphics.pictures, picture);
        } else if (w < 0) {
            // The target needs a positive width, so the picture is flipped beforehand. For w =
            // -31, `left` is x + 15 and the picture spans x - 16 to x + 14. At w = 0 it is edge-on
            // and nothing is drawn.
            const QImage mirrored = graphics.pictures.copy(picture).mirrored(true, false);
            target.drawImage(QRect(left + w, y - 16, -w, 32), mirrored);
        }
    } else if (icon.state == kStateSending) {
        target.fillRect(QRect(x - 16, y - 18, 40, 32), graphics.labelBrush);
        target.drawImage(QPoint(x - 16, y - 16), graphics.pictures, picture);
    } else {
        target.drawImage(QPoint(x - 16, y - 16), graphics.pictures, picture);
    }

    // With thresholds of 80 for junk and 50 for showing, a score of 90 gets the mark in the junk
    // folder but "90%" elsewhere, 60 shows "60%" in either, and 40 shows nothing.
    if (inJunk && icon.junkScore >= userSettings.junkThreshold) {
        drawMark(target, graphics, kJunkMarkX, 32, 32, x - 16, y - 16);
    } else if (icon.junkScore >= userSettings.junkShowThreshold) {
        const QString score = QStringLiteral("%1%").arg(icon.junkScore);
        // The eight neighbours of (0, -7), where the red score goes afterwards: together they give
        // it a white outline one pixel wide, readable on any picture.
        static constexpr int kHalo[8][2] = {{0, -8}, {0, -6}, {-1, -7}, {1, -7}, {1, -8}, {1, -6}, {-1, -8}, {-1, -6}};
        for (const auto& offset : kHalo)
            drawCentredText(target, fonts.paneLabels, x + offset[0], y + offset[1], score, Qt::white);
        drawCentredText(target, fonts.paneLabels, x, y - 7, score, QColor(255, 0, 0));
    }

    switch (icon.state) {
    case kStateReplied:
    case kStateRepliedRead:
        drawMark(target, graphics, kRepliedX, 24, 24, x, y - 20);
        break;
    case kStateForwarded:
    case kStateForwardedRead:
        drawMark(target, graphics, kForwardedX, 24, 24, x, y - 20);
        break;
    case kStateQueued:
        drawMark(target, graphics, kSendArrowX, 24, 19, x + 8, y - 18);
        break;
    case kStateSending: {
        // Each frame lasts two counts: counter 0 gives frame 2, counter 2 frame 3, counter 4 frame
        // 0. The remainder is negative for counters below -101, and adding 4 brings it back into 0
        // to 3.
        int frame = ((animationCounter + 100) / 2) % 4;
        if (frame < 0)
            frame += 4;
        drawMark(target, graphics, kSendArrowX + 33 * frame, 24, 24, x + 8, y - 18);
        break;
    }
    default:
        break;
    }
    if (icon.attachmentCount > 0)
        drawMark(target, graphics, kPaperclipX, 24, 24, x - 20, y - 19);
    if (ownMark)
        drawMark(target, graphics, kOwnArrowX, 32, 32, x - 16, y - 19);

    const bool marked = icon.marked == 1;
    const QFont& font = marked ? fonts.iconTextBold : fonts.iconText;
    // Bold letters are wider, so fewer units are allowed for a marked icon.
    const int units = marked ? 16 : 19;
    const QColor colour = marked ? QColor(Qt::white) : QColor(Qt::black);
    const QBrush* background = marked ? &graphics.navyBrush : nullptr;
    const QFontMetrics metrics(font);
    auto line = [&](const QString& text, const QString& none) {
        return Panes_IconText(metrics, text, none, units, kIconTextWidth);
    };
    drawCentredText(target, font, x, y + 16, line(icon.name(), QStringLiteral("(no one)")), colour, background);
    // The second line starts 12 below the first; Panes_DrawIconField counts on that distance when
    // it clears both lines.
    drawCentredText(target, font, x, y + 28, line(icon.subject(), QStringLiteral("(no subject)")), colour, background);
}

// With `animatedOnly` the layer must still hold a full drawing: background, labels, still icons
// and scroll bar are left as they are, and only the icons that move are painted again.
void Panes_DrawIconField(QImage& work, const PaneRect& rect, const Mailbox& mailbox, const FolderList& folders,
                         ScrollBar& iconScrollBar, const PaneFonts& fonts, const PaneGraphics& graphics,
                         const UserSettings& userSettings, int animationCounter, bool animatedOnly) {
    const int wc = rect.width();
    const int s = rect.height();
    const int scroll = iconScrollBar.position;
    QPainter painter(&work);
    if (!animatedOnly)
        painter.fillRect(work.rect(), Qt::white);

    // True as well when there are no icons at all, since deleted ones stay in the list and don't
    // count.
    const bool empty = std::none_of(mailbox.icons.begin(), mailbox.icons.end(),
                                    [](const MailboxIcon& icon) { return icon.deleted == 0; });
    if (empty) {
        QString name;
        if (folders.current >= 0 && folders.current < folders.count())
            name = folders.folders[std::size_t(folders.current)].name;
        const QString text = name == QLatin1String("Search") ? QStringLiteral("There are no search results to display")
                                                             : QStringLiteral("The folder '%1' is empty").arg(name);
        drawCentredText(painter, fonts.paneText, ((wc - 6) - 6) / 2, ((s - 12) - 28) / 2 - 8, text, Qt::black);
        // Done for animation frames too; this function does not enable the bar again.
        iconScrollBar.enabled = 0;
        if (!animatedOnly)
            ScrollBar_Draw(painter, iconScrollBar, graphics, -6, -28);
        return;
    }

    if (!animatedOnly) {
        // A rectangle without a pen leaves out its right and bottom edge: the label's box ends where its
        // column begins.
        const QFontMetrics labelMetrics(fonts.iconTextBold);
        for (const MailboxLabel& label : mailbox.labels) {
            const int l = label.left - scroll;
            const int r = label.right - scroll;
            // A column is in view when its left edge is, when its right edge is, or when it spans
            // the whole field with both edges outside.
            const bool shown = (l >= 0 && l < wc - 6) || (r >= 0 && r < wc - 6) || (l <= 0 && r >= wc - 6);
            if (!shown)
                continue;
            painter.fillRect(QRect(l, 3, 84, 13), graphics.labelBrush);
            painter.fillRect(QRect(l, 16, r - l - 1, (s - 58) - 16 - 1), graphics.labelBrush);
            drawCentredText(painter, fonts.iconTextBold, l + 42, 6,
                            Panes_FitText(labelMetrics, label.text, kGroupLabelWidth), Qt::black);
        }
    }

    const int inJunk = folders.current == kJunkFolder ? 1 : 0;
    // An animation frame draws over the last one: a turning icon's two lines of text are cleared to their
    // column's colour first, or their smoothed edges would darken frame after frame.
    const int textHeight = 12 + QFontMetrics(fonts.iconTextBold).height();
    for (const MailboxIcon& icon : mailbox.icons) {
        // Dragged and dismissed icons are left to Panes_ComposeIconArea, which tests the opposite;
        // drawing them here too would leave a second copy in the layer. A `dismissTarget` of -1
        // means none.
        if (icon.deleted || icon.dragged || icon.dismissTarget != -1)
            continue;
        if (animatedOnly && icon.state != kStateUnread && icon.state != kStateWriting && icon.state != kStateSending)
            continue;
        const int layerX = icon.x - scroll;
        if (!onLayer(layerX, wc))
            continue;
        if (animatedOnly)
            painter.fillRect(QRect(layerX - kIconTextWidth / 2, icon.y + 16, kIconTextWidth, textHeight),
                             graphics.labelBrush);
        Panes_DrawIcon(painter, layerX, icon.y, icon, userSettings, fonts, graphics, animationCounter,
                       ownMarkFor(folders, icon), inJunk);
    }
    // The bar is kept in window coordinates; -6 and -28 cancel the shift that composing adds to
    // this layer.
    if (!animatedOnly)
        ScrollBar_Draw(painter, iconScrollBar, graphics, -6, -28);
}

void Panes_ComposeIconArea(QImage& work, const QImage& tabLayer, const QImage& iconLayer, const PaneRect& rect,
                           const Mailbox& mailbox, const FolderList& folders, const ScrollBar& iconScrollBar,
                           const PaneFonts& fonts, const PaneGraphics& graphics, const UserSettings& userSettings,
                           int inJunk) {
    const int wc = rect.width();
    const int s = rect.height();
    const int scroll = iconScrollBar.position;
    QPainter painter(&work);
    // Both layers replace what the composite held, without blending, which also wipes moving icons
    // from their last position. The normal mode is restored below because the marks and text need
    // blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), tabLayer, QRect(0, 0, wc, s));
    // At 800 x 400 this copies 788 x 360 pixels to columns 6 to 793 and rows 28 to 387, leaving
    // the tabs above and the shadow outside.
    painter.drawImage(QPoint(6, 28), iconLayer, QRect(0, 0, wc - 12, s - 40));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const MailboxIcon& icon : mailbox.icons) {
        if (icon.deleted || (!icon.dragged && icon.dismissTarget == -1))
            continue;
        const int layerX = icon.drawX - scroll;
        if (!onLayer(layerX, wc))
            continue;
        // `drawX` and `drawY` hold the moving position, apart from the resting `x` and `y`. Drawn
        // straight into the composite, the icon may pass over the tabs. Counter 0 shows its
        // picture at full width, not turning.
        Panes_DrawIcon(painter, layerX + 6, icon.drawY + 28, icon, userSettings, fonts, graphics, 0,
                       ownMarkFor(folders, icon), inJunk);
    }
}

// `split` should be the one the buffers were made with, as it gives the height of everything drawn
// here while the width comes from the composite.
void Panes_DrawIconArea(QWidget* window, const Mailbox& mailbox, FolderList& folders, ScrollBar& iconScrollBar,
                        const PaneFonts& fonts, PaneGraphics& graphics, const UserSettings& userSettings,
                        int animationCounter, int split, int kind) {
    // Before the first resize there are no buffers to draw into.
    if (graphics.composite.isNull() || graphics.tabLayer.isNull() || graphics.iconLayer.isNull())
        return;
    const int wc = graphics.composite.width();
    const PaneRect rect{0, 0, wc, split};
    const bool tabs = kind == kPaintEverything || kind == kPaintFolderTabs;
    const bool allIcons = kind == kPaintEverything || kind == kPaintIconField;
    const bool animatedIcons = kind == kPaintAnimatedIcons;
    if (tabs)
        Panes_DrawFolderTabs(graphics.tabLayer, rect, folders, fonts, graphics);
    if (allIcons || animatedIcons)
        Panes_DrawIconField(graphics.iconLayer, rect, mailbox, folders, iconScrollBar, fonts, graphics, userSettings,
                            animationCounter, animatedIcons);
    // Composed for every kind, so one that redraws neither layer still shows dragged icons at
    // their new place.
    Panes_ComposeIconArea(graphics.composite, graphics.tabLayer, graphics.iconLayer, rect, mailbox, folders,
                          iconScrollBar, fonts, graphics, userSettings, folders.current == kJunkFolder ? 1 : 0);
    // Only schedules a paint of the upper area; without a window the result just stays in the
    // composite.
    if (window)
        window->update(QRect(0, 0, wc, split));
}

} // namespace lumora
