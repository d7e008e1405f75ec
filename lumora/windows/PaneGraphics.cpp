#include "lumora/windows/PaneGraphics.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Strings.h"
#include "platform/Cp1252.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumora {

namespace {

Q_LOGGING_CATEGORY(lcGraphics, "lumora.graphics")

struct BitmapFile {
    int id;
    const char* file;
    int width;
    int height;
};

constexpr BitmapFile kBitmapFiles[] = {
    {kBitmapPictures, "people.png", 793, 1189},
    {kBitmapTabs, "tabs.png", 120, 49},
    {kBitmapStripIcons, "stripicons.png", 133, 67},
    {kBitmapSound, "sound.png", 32, 32},
    {kBitmapArrows, "arrows.png", 69, 52},
    {kBitmapWave, "wave.png", 20, 7},
    {kBitmapMarks, "marks.png", 381, 67},
    {kBitmapWorldMaps, "worldmaps.png", 277, 253},
    {kBitmapIndicatorMask, "indicatormask.png", 67, 34},
    {kBitmapPalette, "palette.png", 48, 48},
    {kBitmapBrain, "brain.png", 180, 211},
    {kBitmapButtons, "buttons.png", 511, 105},
    {kBitmapIndicators, "indicators.png", 67, 265},
    {kBitmapDownArrow, "downarrow.png", 23, 40},
    {kBitmapPointer, "pointer.png", 12, 48},
    {kBitmapCheckBoxes, "checkboxes.png", 13, 52},
};

const BitmapFile* findBitmap(int resourceId) {
    for (const BitmapFile& entry : kBitmapFiles) {
        if (entry.id == resourceId)
            return &entry;
    }
    return nullptr;
}

// The first and last ten colours every palette keeps for the system.
constexpr QRgb kStaticColours[20] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
    qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(192, 220, 192), qRgb(166, 202, 240),
    qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),
    qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255),
};

void createEditorFonts(PaneFonts& fonts, int height) {
    const QString arial = QStringLiteral("Arial");
    fonts.body = Fonts_CreateFont(height, 300, false, arial);
    fonts.subject = Fonts_CreateFont(height, 600, false, arial);
    fonts.bodyUnderlined = Fonts_CreateFont(height, 300, true, arial);
    fonts.subjectUnderlined = Fonts_CreateFont(height, 600, true, arial);
}

} // namespace

QFont Fonts_CreateFont(int height, int weight, bool underline, const QString& faceName) {
    QFont font(faceName);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setUnderline(underline);
    font.setItalic(false);
    font.setStrikeOut(false);
    // The height is that of the character cell (ascent and descent), not the em: take the largest pixel
    // size whose cell fits.
    int pixels = std::max(1, height);
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > height) {
        --pixels;
        font.setPixelSize(pixels);
    }
    // A face without the weight asked for (Arial has no light one) draws at the nearest weight it has; the
    // font takes that weight, so that a character the face lacks (an emoji) is drawn by a fallback face of
    // the same weight, not by a lighter one that may lack it too and show a box.
    const QFontInfo found(font);
    const int faceWeight = QFontDatabase::weight(found.family(), found.styleName());
    if (faceWeight > 0)
        font.setWeight(QFont::Weight(faceWeight));
    return font;
}

void Fonts_CreateFixed(PaneFonts& fonts) {
    const QString arial = QStringLiteral("Arial");
    createEditorFonts(fonts, 18);
    fonts.paneText = Fonts_CreateFont(15, 300, false, arial);
    fonts.paneLabels = Fonts_CreateFont(15, 600, false, arial);
    fonts.iconText = Fonts_CreateFont(12, 300, false, arial);
    fonts.iconTextBold = Fonts_CreateFont(12, 600, false, arial);
    fonts.hoverText = Fonts_CreateFont(14, 300, false, arial);
    fonts.spare1 = QFont();
    fonts.spare2 = QFont();
    fonts.dialog = Fonts_CreateFont(15, 300, false, QStringLiteral("System"));
    fonts.dialogUnderlined = Fonts_CreateFont(15, 300, true, QStringLiteral("System"));
}

void Fonts_Create(PaneFonts& fonts, int fs) {
    createEditorFonts(fonts, fs);
}

std::array<int, 256> Fonts_CharWidths(const QFont& font) {
    const QFontMetrics metrics(font);
    std::array<int, 256> widths{};
    for (int b = 0; b < 256; ++b)
        widths[b] = metrics.horizontalAdvance(platform::cp1252::decodeByte(static_cast<unsigned char>(b)));
    return widths;
}

int Fonts_WideCharWidth(const QFont& font, QStringView character) {
    if (character.isEmpty())
        return 0;
    static QHash<QString, QHash<char32_t, int>> cache;
    QHash<char32_t, int>& widths = cache[font.key()];
    const char32_t code = character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate()
                              ? QChar::surrogateToUcs4(character[0], character[1])
                              : character[0].unicode();
    const auto found = widths.constFind(code);
    if (found != widths.cend())
        return *found;
    const int width = QFontMetrics(font).horizontalAdvance(character.toString());
    widths.insert(code, width);
    return width;
}

int Fonts_TextWidth(const std::array<int, 256>& widths, const QFont& font, QStringView text) {
    return Util_GetTextWidth(widths, text.toString(),
                             [&font](QStringView character) { return Fonts_WideCharWidth(font, character); });
}

QString Graphics_BitmapFile(int resourceId) {
    const BitmapFile* entry = findBitmap(resourceId);
    return entry ? QString::fromLatin1(entry->file) : QString();
}

QSize Graphics_BitmapSize(int resourceId) {
    const BitmapFile* entry = findBitmap(resourceId);
    return entry ? QSize(entry->width, entry->height) : QSize();
}

namespace {

// A sheet read from its file, or why it could not be.
struct DecodedSheet {
    QImage image;
    QString fault;
};

// Reads the sheet at `path`, which must be `size`. Touches nothing but the file and what it returns, so
// that it may run on a thread of its own.
DecodedSheet decodeSheet(const QString& path, QSize size) {
    DecodedSheet sheet;
    QImage image;
    // The size is read from the header first, so that a sheet of another size is never decoded.
    QImageReader reader(path);
    const QSize stored = reader.size();
    if (!QFile::exists(path))
        sheet.fault = QStringLiteral("is missing");
    else if (stored.isValid() && stored != size)
        sheet.fault = QStringLiteral("is %1 x %2 pixels, not %3 x %4")
                          .arg(stored.width())
                          .arg(stored.height())
                          .arg(size.width())
                          .arg(size.height());
    else if (!reader.read(&image) || image.size() != size)
        sheet.fault =
            QStringLiteral("cannot be read as a picture of %1 x %2 pixels").arg(size.width()).arg(size.height());
    else
        sheet.image =
            image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return sheet;
}

QString sheetPath(const BitmapFile& entry) {
    return platform::dataFolder(QStringLiteral("lumora")) + QStringLiteral("/bitmaps/") +
           QString::fromLatin1(entry.file);
}

// Sheets being read ahead (Graphics_StartReadingSheets) by one thread, in turn, and which were taken.
struct SheetsAhead {
    std::vector<int> ids;
    std::vector<QString> paths;
    std::vector<bool> taken;
    std::future<std::vector<DecodedSheet>> reading;
    std::vector<DecodedSheet> read;
};

std::vector<std::unique_ptr<SheetsAhead>>& sheetsAhead() {
    static std::vector<std::unique_ptr<SheetsAhead>> ahead;
    return ahead;
}

void waitForSheetsAhead() {
    for (const auto& batch : sheetsAhead())
        if (batch->reading.valid())
            batch->reading.wait();
}

// The sheets PaneGraphics_Create reads besides the pictures, in its order.
constexpr int kPaneSheets[] = {kBitmapPalette,       kBitmapTabs,   kBitmapButtons,   kBitmapStripIcons,
                               kBitmapSound,         kBitmapWave,   kBitmapMarks,     kBitmapIndicators,
                               kBitmapIndicatorMask, kBitmapArrows, kBitmapWorldMaps, kBitmapPointer,
                               kBitmapDownArrow,     kBitmapBrain,  kBitmapCheckBoxes};

// Starts a thread that reads the sheets `ids` in turn.
void readAhead(const int* first, const int* last) {
    auto batch = std::make_unique<SheetsAhead>();
    std::vector<QSize> sizes;
    for (const int* id = first; id != last; ++id) {
        if (const BitmapFile* entry = findBitmap(*id)) {
            batch->ids.push_back(*id);
            batch->paths.push_back(sheetPath(*entry));
            sizes.emplace_back(entry->width, entry->height);
        }
    }
    batch->taken.assign(batch->ids.size(), false);
    batch->reading = std::async(std::launch::async, [paths = batch->paths, sizes = std::move(sizes)] {
        std::vector<DecodedSheet> read;
        for (std::size_t i = 0; i < paths.size(); ++i)
            read.push_back(decodeSheet(paths[i], sizes[i]));
        return read;
    });
    sheetsAhead().push_back(std::move(batch));
}

// The sheet of `id` at `path` when it is being read ahead and was not taken yet: the first Graphics_LoadBitmap
// of each takes it, a later one reads the file again.
std::optional<DecodedSheet> takeSheetAhead(int id, const QString& path) {
    for (const auto& batch : sheetsAhead()) {
        for (std::size_t i = 0; i < batch->ids.size(); ++i) {
            if (batch->ids[i] != id || batch->taken[i] || batch->paths[i] != path)
                continue;
            if (batch->reading.valid())
                batch->read = batch->reading.get();
            batch->taken[i] = true;
            return std::move(batch->read[i]);
        }
    }
    return std::nullopt;
}

} // namespace

void Graphics_StartReadingSheets() {
    if (!sheetsAhead().empty())
        return;
    const int pictures = kBitmapPictures;
    readAhead(&pictures, &pictures + 1);
    readAhead(std::begin(kPaneSheets), std::end(kPaneSheets));
    // A start that ends before the sheets are taken still lets the reading end before the application does.
    qAddPostRoutine(&waitForSheetsAhead);
}

int Graphics_LoadBitmap(int resourceId, QImage& bitmap) {
    const BitmapFile* entry = findBitmap(resourceId);
    if (!entry) {
        qCWarning(lcGraphics) << "No bitmap has the number" << resourceId;
        bitmap = QImage();
        return 0;
    }
    const QSize size(entry->width, entry->height);
    const QString path = sheetPath(*entry);
    std::optional<DecodedSheet> ahead = takeSheetAhead(resourceId, path);
    DecodedSheet sheet = ahead ? std::move(*ahead) : decodeSheet(path, size);
    if (!sheet.fault.isEmpty()) {
        qCWarning(lcGraphics).noquote() << "The picture sheet" << path << sheet.fault << "- it is drawn blank";
        bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::transparent);
        return 0;
    }
    bitmap = std::move(sheet.image);
    return 1;
}

int Graphics_CreatePalette(QWidget* window, std::vector<QRgb>& palette) {
    palette.clear();
    QImage sheet;
    if (!Graphics_LoadBitmap(kBitmapPalette, sheet)) {
        Q_UNUSED(window);
        showMessage(QStringLiteral("Lumora Email"), QStringLiteral("Couldn't create palette..."), MessageIcon::Warning);
        return 0;
    }
    // The sheet's colour table when it has one; else its pixels in order stand for it.
    QList<QRgb> table = sheet.colorTable();
    palette.assign(256, qRgb(0, 0, 0));
    for (int i = 0; i < 10; ++i) {
        palette[std::size_t(i)] = kStaticColours[i];
        palette[std::size_t(246 + i)] = kStaticColours[10 + i];
    }
    for (int i = 10; i < 246; ++i) {
        QRgb colour = 0;
        if (table.size() > i)
            colour = table[i];
        else
            colour = sheet.pixel(i % sheet.width(), i / sheet.width());
        palette[std::size_t(i)] = qRgb(qRed(colour), qGreen(colour), qBlue(colour));
    }
    return 1;
}

std::unique_ptr<PaneGraphics> PaneGraphics_Create(QWidget* window) {
    auto graphics = std::make_unique<PaneGraphics>();
    Graphics_CreatePalette(window, graphics->palette);
    Graphics_LoadBitmap(kBitmapPictures, graphics->pictures);
    Graphics_LoadBitmap(kBitmapTabs, graphics->tabs);
    Graphics_LoadBitmap(kBitmapButtons, graphics->buttons);
    Graphics_LoadBitmap(kBitmapStripIcons, graphics->stripIcons);
    Graphics_LoadBitmap(kBitmapSound, graphics->sound);
    Graphics_LoadBitmap(kBitmapWave, graphics->wave);
    Graphics_LoadBitmap(kBitmapMarks, graphics->marks);
    Graphics_LoadBitmap(kBitmapIndicators, graphics->indicators);
    Graphics_LoadBitmap(kBitmapIndicatorMask, graphics->indicatorMask);
    Graphics_LoadBitmap(kBitmapArrows, graphics->arrows);
    Graphics_LoadBitmap(kBitmapWorldMaps, graphics->worldMaps);
    Graphics_LoadBitmap(kBitmapPointer, graphics->pointer);
    Graphics_LoadBitmap(kBitmapDownArrow, graphics->downArrow);
    Graphics_LoadBitmap(kBitmapBrain, graphics->brain);
    Graphics_LoadBitmap(kBitmapCheckBoxes, graphics->checkBoxes);
    return graphics;
}

void PaneGraphics_Destroy(std::unique_ptr<PaneGraphics>& holder) {
    holder.reset();
}

void PaneGraphics_CreateBuffers(PaneGraphics& graphics, int clientWidth, int clientHeight, int split) {
    // A window too small for a pane still gets a buffer of one pixel, so that painting needs no checks.
    auto make = [](int width, int height) {
        QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    };
    const int lower = clientHeight - split;
    graphics.tabLayer = make(clientWidth, split);
    graphics.iconLayer = make(clientWidth, split);
    graphics.composite = make(clientWidth, split);
    graphics.emailPane = make(240, lower);
    graphics.textPane = make(clientWidth - 240, lower);
}

void Graphics_DrawMasked(QPainter& painter, const QRect& target, const QImage& sheet, const QRect& source,
                         int maskOffset) {
    if (sheet.isNull() || target.isEmpty() || source.isEmpty())
        return;
    if (sheet.hasAlphaChannel()) {
        painter.drawImage(target, sheet, source);
        return;
    }
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(target, sheet, source.translated(0, maskOffset));
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(target, sheet, source);
    painter.setCompositionMode(mode);
}

} // namespace lumora
