#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QWidget;

// The fixed set of fonts and drawing resources with which the main window paints its panes: the picture
// sheets, the pane buffers, the brushes and pens.
namespace lumora {

// A rectangle as the panes keep it: right and bottom are one past the last pixel.
struct PaneRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    QRect toRect() const { return QRect(left, top, right - left, bottom - top); }
};

struct PaneFonts {
    QFont paneText;          // Arial 15, 300: email pane lines, tab names, empty-folder text
    QFont paneLabels;        // Arial 15, 600: "From:", "To:", junk percentages on icons
    QFont body;              // Arial fs, 300
    QFont bodyUnderlined;    // Arial fs, 300, underlined
    QFont subject;           // Arial fs, 600
    QFont subjectUnderlined; // Arial fs, 600, underlined
    QFont iconText;          // Arial 12, 300
    QFont iconTextBold;      // Arial 12, 600
    QFont hoverText;         // Arial 14, 300
    QFont spare1;            // stays empty
    QFont spare2;            // stays empty
    QFont dialog;            // System 15, 300
    QFont dialogUnderlined;  // System 15, 300, underlined
};

// `height` is the character cell height in pixels; `weight` 1 to 1000.
QFont Fonts_CreateFont(int height, int weight, bool underline, const QString& faceName);
// The fixed fonts, with the four editor fonts at height 18 until Fonts_Create sets the configured size.
void Fonts_CreateFixed(PaneFonts& fonts);
// Makes the four editor fonts anew at height `fs`.
void Fonts_Create(PaneFonts& fonts, int fs);
// The advance widths of the 8-bit characters 0 to 255 in `font`.
std::array<int, 256> Fonts_CharWidths(const QFont& font);
// The width of a character the 8-bit table has no place for (another script, an emoji), from the font itself:
// `character` is one whole character, a surrogate pair together.
int Fonts_WideCharWidth(const QFont& font, QStringView character);
// The width of a text: its 8-bit characters by the table (`font`'s Fonts_CharWidths), the others by the font,
// a surrogate pair as one character.
int Fonts_TextWidth(const std::array<int, 256>& widths, const QFont& font, QStringView text);

// The bitmap resources by number.
enum BitmapId : int {
    kBitmapPictures = 133,
    kBitmapTabs = 135,
    kBitmapStripIcons = 143,
    kBitmapSound = 145,
    kBitmapArrows = 148,
    kBitmapWave = 151,
    kBitmapMarks = 154,
    kBitmapWorldMaps = 161,
    kBitmapIndicatorMask = 163,
    kBitmapPalette = 166,
    kBitmapBrain = 169,
    kBitmapButtons = 170,
    kBitmapIndicators = 183,
    kBitmapDownArrow = 192,
    kBitmapPointer = 193,
    kBitmapCheckBoxes = 197,
};

// The file under the data folder's "bitmaps/" that holds the bitmap, and its size; "" and an empty size
// for an unknown number.
QString Graphics_BitmapFile(int resourceId);
QSize Graphics_BitmapSize(int resourceId);

struct PaneGraphics {
    std::vector<QRgb> palette; // 256 entries; empty when it could not be made

    // The pane buffers, made anew on every resize.
    QImage tabLayer;  // Wc x S
    QImage iconLayer; // Wc x S
    QImage composite; // Wc x S
    QImage emailPane; // 240 x (Hc - S)
    QImage textPane;  // (Wc - 240) x (Hc - S)

    // The sheets.
    QImage pictures;
    QImage tabs;
    QImage buttons;
    QImage stripIcons;
    QImage sound;
    QImage wave;
    QImage marks;
    QImage indicators;
    QImage indicatorMask;
    QImage arrows;
    QImage worldMaps;
    QImage pointer;
    QImage downArrow;
    QImage brain;
    QImage checkBoxes;

    QBrush paneBackgroundBrush{QColor(220, 220, 255)};
    QBrush labelBrush{QColor(240, 240, 240)};
    QBrush greyBrush{QColor(200, 200, 200)};
    QBrush navyBrush{QColor(0, 0, 128)};
    QBrush wrapBandBrush{QColor(248, 248, 248)};
    QPen frameShadowPen{QColor(100, 100, 160), 1, Qt::SolidLine};
    QPen separatorPen{QColor(160, 160, 220), 1, Qt::SolidLine};
    QPen marginPen{QColor(200, 200, 200), 1, Qt::DotLine};
};

// The palette, the sheets, brushes and pens; `window` owns the palette's box (may be null).
std::unique_ptr<PaneGraphics> PaneGraphics_Create(QWidget* window);
void PaneGraphics_Destroy(std::unique_ptr<PaneGraphics>& holder);
// Makes the five pane buffers anew for a client area of Wc x Hc split at S.
void PaneGraphics_CreateBuffers(PaneGraphics& graphics, int clientWidth, int clientHeight, int split);

// 256 entries: the static colours at 0 to 9 and 246 to 255, the palette sheet's colours at 10 to 245.
// 1; 0 with the box "Couldn't create palette..." when the sheet cannot be read.
int Graphics_CreatePalette(QWidget* window, std::vector<QRgb>& palette);
// Reads the sheet of `resourceId`: 1. A missing or unreadable file, or one of another size, gives a blank
// image of the exact size and a log line: 0.
int Graphics_LoadBitmap(int resourceId, QImage& bitmap);
// Starts reading the pane's sheets ahead: the pictures sheet, the largest by far, on a thread of its own, the
// others in turn on another. The start calls it first; the next Graphics_LoadBitmap of each sheet takes it
// from there. Once per program.
void Graphics_StartReadingSheets();

// Draws the `source` piece of a sheet whose masks lie `maskOffset` pixels below its images into `target`
// (stretched when the sizes differ): a sheet with alpha is drawn over, one without is ANDed with its
// mask and ORed with its image.
void Graphics_DrawMasked(QPainter& painter, const QRect& target, const QImage& sheet, const QRect& source,
                         int maskOffset);

} // namespace lumora
