#pragma once

#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/ScrollBar.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QFontMetrics;
class QImage;
class QPainter;
class QWidget;

// The geometry of the main window's three panes, and the painting of the top area: the folder tabs, the
// icon field with its group labels and icons, the icons dragged or flying to a tab, and the text of an
// empty folder.
namespace lumora {

struct FolderList;
struct Mailbox;
struct MailboxIcon;
struct UserSettings;

inline constexpr int kEmailPaneWidth = 240;
inline constexpr int kTextHeaderHeight = 36;
inline constexpr int kIconScrollStep = 85;
inline constexpr int kTextScrollStep = 15;
inline constexpr int kTabHeight = 23;

// Every rectangle of the window, in client pixels.
struct PaneLayout {
    int clientWidth = 0;
    int clientHeight = 0;
    int rows = 0;       // icon rows per column
    int split = 0;      // S, the y of the split line
    PaneRect topArea;   // (0, 0) to (Wc, S)
    PaneRect iconFrame; // (6, 28) to (Wc - 6, S - 12)
    PaneRect iconBar;   // (6, S - 28) to (Wc - 6, S - 12)
    PaneRect iconView;  // (0, 0) to (Wc, S - 1)
    PaneRect emailPane; // (0, S + 1) to (240, Hc)
    PaneRect textPane;  // (240, S + 1) to (Wc, Hc)
    PaneRect textBar;   // (Wc - 16, S + 36) to (Wc, Hc)
    PaneRect textView;  // (240, S + 36) to (Wc, Hc)
    int textPage = 0;   // Hc - S - 72
    int wrapWidth = 0;  // Wc - 272
};

// The split line's y for `rows` icon rows per column.
inline int Panes_SplitY(int rows) {
    return rows * 64 + 84;
}
PaneLayout Panes_ComputeLayout(int clientWidth, int clientHeight, int rows);

// How the tabs share the strip: names cut to `limit` characters, no tab narrower than `minWidth`.
struct TabFit {
    int limit = 15;
    int minWidth = 29;
    std::vector<int> widths; // per folder, in folder order
};

// The width of the first min(limit, length) characters of `name`, a surrogate pair counting as one.
int Panes_TabTextWidth(const std::array<int, 256>& charWidths, const QFont& font, const QString& name, int limit);
TabFit Panes_FitTabs(const std::array<int, 256>& charWidths, const QFont& font, const FolderList& folders,
                     int available);
// Writes each folder's tab rectangle for the strip over `rect`: the first four from the left, the fifth
// and later ones from the right.
void Panes_PlaceTabs(FolderList& folders, const TabFit& fit, const PaneRect& rect);

// The kinds of top-area redraw (what MainWindow::onPaintIconField takes).
enum IconAreaKind : int {
    kPaintEverything = 0,
    kPaintComposeOnly = 1,
    kPaintAnimatedIcons = 2,
    kPaintIconField = 3,
    kPaintFolderTabs = 4,
};

// Redraws the layers the kind asks for into the graphics' buffers and invalidates (0, 0) to (Wc, S) of
// `window` (may be null).
void Panes_DrawIconArea(QWidget* window, const Mailbox& mailbox, FolderList& folders, ScrollBar& iconScrollBar,
                        const PaneFonts& fonts, PaneGraphics& graphics, const UserSettings& userSettings,
                        int animationCounter, int split, int kind);
// The tab strip layer over `rect` = (0, 0, Wc, S); writes the tab rectangles into the folder records.
void Panes_DrawFolderTabs(QImage& work, const PaneRect& rect, FolderList& folders, const PaneFonts& fonts,
                          const PaneGraphics& graphics);
// The icon-field layer; its (0, 0) is the frame's top-left corner. `rect` = (0, 0, Wc, S).
void Panes_DrawIconField(QImage& work, const PaneRect& rect, const Mailbox& mailbox, const FolderList& folders,
                         ScrollBar& iconScrollBar, const PaneFonts& fonts, const PaneGraphics& graphics,
                         const UserSettings& userSettings, int animationCounter, bool animatedOnly);
// The composite: the tab layer, the icon layer in the frame, and the dragged and flying icons over them.
void Panes_ComposeIconArea(QImage& work, const QImage& tabLayer, const QImage& iconLayer, const PaneRect& rect,
                           const Mailbox& mailbox, const FolderList& folders, const ScrollBar& iconScrollBar,
                           const PaneFonts& fonts, const PaneGraphics& graphics, const UserSettings& userSettings,
                           int inJunk);
// One icon with its reference point, the centre of its picture, at (x, y) of `target`.
void Panes_DrawIcon(QPainter& target, int x, int y, const MailboxIcon& icon, const UserSettings& userSettings,
                    const PaneFonts& fonts, const PaneGraphics& graphics, int animationCounter, int ownMark,
                    int inJunk);

// The widest text under an icon, in pixels: the first column's icons stand 37 pixels from the field's left
// edge, and the columns 85 apart, so a text this wide centred under its icon is never cut at that edge and
// never meets its neighbour's.
inline constexpr int kIconTextWidth = 74;

// The widest group label text, in pixels: the width of the label's box, whose boxes stand at least 95
// pixels apart and the first 2 pixels from the field's left edge.
inline constexpr int kGroupLabelWidth = 84;

// `text` with `pad` before and after when `metrics` measure it no wider than `width`; else as many of its
// first characters as fit followed by "...", blanks before the dots left out.
QString Panes_FitText(const QFontMetrics& metrics, const QString& text, int width, const QString& pad = QString());

// The text written under an icon: `text` cut to `units` by the abbreviation rule (`none` when it is empty),
// with one blank before and after; when `metrics` measure it wider than `width`, the text is cut further to
// what fits and ends in "...".
QString Panes_IconText(const QFontMetrics& metrics, const QString& text, const QString& none, int units, int width);

// The width of a turning picture for the animation counter (negative: mirrored).
int Panes_TurnWidth(int animationCounter);

} // namespace lumora
