// The drawing resources: the sheets load from the data folder at their exact sizes, a missing or wrong
// sheet leaves a blank one of the right size instead of failing, the palette keeps the static colours,
// the fonts' cells are as high as asked, and a light font falls back as the face it draws with does.
#include "lumora/windows/PaneGraphics.h"
#include "lumora/engine/MessageSink.h"
#include "platform/Folders.h"

#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <string>
#include <utility>
#include <vector>

namespace lumora {
namespace {

using orvel::test::OrvelTest;

class RecordingSink : public MessageSink {
public:
    int show(const QString& title, const QString& text, MessageIcon icon, int) override {
        boxes.append(title + QStringLiteral(" | ") + text);
        icons.append(icon);
        return 1;
    }
    QStringList boxes;
    QList<MessageIcon> icons;
};

class PaneGraphicsTest : public OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        previous = setMessageSink(&sink);
    }
    void TearDown() override {
        setMessageSink(previous);
        platform::setDataRoot(QString());
        OrvelTest::TearDown();
    }
    RecordingSink sink;
    MessageSink* previous = nullptr;
};

TEST_F(PaneGraphicsTest, EverySheetLoadsAtItsSize) {
    auto graphics = PaneGraphics_Create(nullptr);
    EXPECT_TRUE(sink.boxes.isEmpty()) << qPrintable(sink.boxes.join('\n'));
    const std::pair<const QImage*, QSize> sheets[] = {
        {&graphics->pictures, {793, 1189}}, {&graphics->tabs, {120, 49}},       {&graphics->buttons, {511, 105}},
        {&graphics->stripIcons, {133, 67}}, {&graphics->sound, {32, 32}},       {&graphics->wave, {20, 7}},
        {&graphics->marks, {381, 67}},      {&graphics->indicators, {67, 265}}, {&graphics->indicatorMask, {67, 34}},
        {&graphics->arrows, {69, 52}},      {&graphics->worldMaps, {277, 253}}, {&graphics->pointer, {12, 48}},
        {&graphics->downArrow, {23, 40}},   {&graphics->brain, {180, 211}},     {&graphics->checkBoxes, {13, 52}},
    };
    for (const auto& [image, size] : sheets)
        EXPECT_EQ(image->size(), size);
    // The masked sheets carry their masks as alpha.
    EXPECT_TRUE(graphics->tabs.hasAlphaChannel());
    EXPECT_TRUE(graphics->marks.hasAlphaChannel());
    ASSERT_EQ(graphics->palette.size(), 256u);
    EXPECT_EQ(graphics->palette[0], qRgb(0, 0, 0));
    EXPECT_EQ(graphics->palette[7], qRgb(192, 192, 192));
    EXPECT_EQ(graphics->palette[255], qRgb(255, 255, 255));
    EXPECT_EQ(graphics->palette[249], qRgb(255, 0, 0));
    PaneGraphics_Destroy(graphics);
    EXPECT_EQ(graphics, nullptr);
}

// The start reads the sheets ahead on threads of their own; what the set then holds is each sheet as read in
// place, pixel for pixel, and a later read goes to the file again.
TEST_F(PaneGraphicsTest, SheetsReadAheadAreTheSheetsReadInPlace) {
    Graphics_StartReadingSheets();
    auto graphics = PaneGraphics_Create(nullptr);
    const std::pair<int, const QImage*> sheets[] = {
        {kBitmapPictures, &graphics->pictures},
        {kBitmapTabs, &graphics->tabs},
        {kBitmapButtons, &graphics->buttons},
        {kBitmapStripIcons, &graphics->stripIcons},
        {kBitmapSound, &graphics->sound},
        {kBitmapWave, &graphics->wave},
        {kBitmapMarks, &graphics->marks},
        {kBitmapIndicators, &graphics->indicators},
        {kBitmapIndicatorMask, &graphics->indicatorMask},
        {kBitmapArrows, &graphics->arrows},
        {kBitmapWorldMaps, &graphics->worldMaps},
        {kBitmapPointer, &graphics->pointer},
        {kBitmapDownArrow, &graphics->downArrow},
        {kBitmapBrain, &graphics->brain},
        {kBitmapCheckBoxes, &graphics->checkBoxes},
    };
    for (const auto& [id, ahead] : sheets) {
        QImage inPlace;
        ASSERT_EQ(Graphics_LoadBitmap(id, inPlace), 1) << id;
        EXPECT_FALSE(inPlace.isNull()) << id;
        EXPECT_EQ(*ahead, inPlace) << id;
        EXPECT_EQ(ahead->format(), inPlace.format()) << id;
    }
    std::vector<QRgb> palette;
    ASSERT_EQ(Graphics_CreatePalette(nullptr, palette), 1);
    EXPECT_EQ(graphics->palette, palette);
    EXPECT_TRUE(sink.boxes.isEmpty()) << qPrintable(sink.boxes.join('\n'));
}

TEST_F(PaneGraphicsTest, AMissingOrWrongSheetIsBlankAtItsSize) {
    const QString data = tempPath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/lumora/bitmaps"));
    // The tab sheet at the wrong size, the marks not a picture at all; everything else missing.
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(data + QStringLiteral("/lumora/bitmaps/tabs.png")));
    writeFile(QStringLiteral("data/lumora/bitmaps/marks.png"), "not a picture");
    platform::setDataRoot(data);

    for (int id : {kBitmapTabs, kBitmapMarks, kBitmapPictures}) {
        QImage image;
        EXPECT_EQ(Graphics_LoadBitmap(id, image), 0) << id;
        EXPECT_EQ(image.size(), Graphics_BitmapSize(id)) << id;
        EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0) << id;
    }
    QImage unknown;
    EXPECT_EQ(Graphics_LoadBitmap(4711, unknown), 0);
    EXPECT_TRUE(unknown.isNull());

    // The whole set still comes up; only the palette has a box, and painting with blank sheets works.
    auto graphics = PaneGraphics_Create(nullptr);
    EXPECT_EQ(sink.boxes, QStringList{QStringLiteral("Lumora Email | Couldn't create palette...")});
    EXPECT_EQ(sink.icons.value(0), MessageIcon::Warning);
    EXPECT_TRUE(graphics->palette.empty());
    EXPECT_EQ(graphics->arrows.size(), QSize(69, 52));
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    Graphics_DrawMasked(painter, QRect(0, 0, 32, 32), graphics->marks, QRect(1, 1, 32, 32), 33);
    painter.end();
    EXPECT_EQ(target.pixel(10, 10), qRgb(255, 255, 255));
}

TEST_F(PaneGraphicsTest, MaskedPiecesWithoutAlphaAreAndedWithTheirMaskThenOred) {
    // A sheet without alpha: image row at y 0 (red on black), mask row at y 2 (black where drawn).
    QImage sheet(4, 4, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    sheet.setPixel(0, 0, qRgb(255, 0, 0));
    sheet.setPixel(1, 0, qRgb(0, 0, 0));
    sheet.setPixel(0, 2, qRgb(0, 0, 0));
    sheet.setPixel(1, 2, qRgb(255, 255, 255));
    QImage target(2, 1, QImage::Format_RGB32);
    target.fill(qRgb(0, 128, 255));
    QPainter painter(&target);
    Graphics_DrawMasked(painter, QRect(0, 0, 2, 1), sheet, QRect(0, 0, 2, 1), 2);
    painter.end();
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(1, 0), qRgb(0, 128, 255));
}

TEST_F(PaneGraphicsTest, FontsHaveTheCellHeightAskedFor) {
    PaneFonts fonts;
    Fonts_CreateFixed(fonts);
    EXPECT_LE(QFontMetrics(fonts.paneText).height(), 15);
    EXPECT_GE(QFontMetrics(fonts.paneText).height(), 13);
    EXPECT_LE(QFontMetrics(fonts.iconText).height(), 12);
    EXPECT_LE(QFontMetrics(fonts.body).height(), 18);
    EXPECT_GE(QFontMetrics(fonts.body).height(), 16);
    EXPECT_TRUE(fonts.bodyUnderlined.underline());
    EXPECT_GT(fonts.subject.weight(), fonts.body.weight());
    Fonts_Create(fonts, 24);
    EXPECT_LE(QFontMetrics(fonts.body).height(), 24);
    EXPECT_GE(QFontMetrics(fonts.body).height(), 22);
    EXPECT_LE(QFontMetrics(fonts.subjectUnderlined).height(), 24);
    EXPECT_TRUE(fonts.subjectUnderlined.underline());
    // The other fonts stay as they were.
    EXPECT_LE(QFontMetrics(fonts.paneText).height(), 15);

    const std::array<int, 256> widths = Fonts_CharWidths(fonts.paneText);
    EXPECT_EQ(widths['W'], QFontMetrics(fonts.paneText).horizontalAdvance(QLatin1Char('W')));
    EXPECT_EQ(widths[0x80], QFontMetrics(fonts.paneText).horizontalAdvance(QChar(0x20AC)));
}

// The faces that draw `text` in `font`, the fallbacks for the characters it lacks included, in name order.
std::string drawingFaces(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        faces.append(raw.familyName() + QLatin1Char(' ') + raw.styleName());
    }
    faces.sort();
    faces.removeDuplicates();
    return faces.join(QStringLiteral(", ")).toStdString();
}

// Arial has no light face, so the light pane fonts draw with its regular one; a character it lacks (an emoji)
// goes to the fallback face regular text takes, as the bold subject bar's goes to a bold one, not to a lighter
// face of the fallback family that may lack it and show a box.
TEST_F(PaneGraphicsTest, LightFontsTakeTheFallbacksOfTheFaceTheyDrawWith) {
    PaneFonts fonts;
    Fonts_CreateFixed(fonts);
    const QString text = QStringLiteral("a \U0001F600 b \U0001D11E c \u4E2D");
    for (const QFont* font : {&fonts.body, &fonts.paneText, &fonts.iconText, &fonts.hoverText}) {
        QFont regular = *font;
        regular.setWeight(QFont::Normal);
        EXPECT_EQ(drawingFaces(*font, text), drawingFaces(regular, text)) << font->toString().toStdString();
    }
}

} // namespace
} // namespace lumora
