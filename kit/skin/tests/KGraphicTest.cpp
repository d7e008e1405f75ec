/*
 * Saves tiny pictures made pixel by pixel, loads them through KGraphic and compares the processed
 * pixels with values worked out by hand. The setters of a skin only mark work as dirty, and
 * GetBitmap then does it, so the tests look at Dirty and the change signal around that call.
 * Decoded files sit in a cache shared by the whole program; the SkinTest base clears it around
 * each test, which lets decode counts be checked exactly. The last tests turn alpha into
 * rectangles and regions.
 */
#include "kit/skin/KGraphic.h"
#include "kit/skin/tests/SkinTestSupport.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kit;
using namespace kit::test;

namespace {

// A QRgb reads 0xAARRGGBB, so the leading FF makes these colours opaque.
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

// A picture from rows of pixels.
QImage picture(const QList<QList<QRgb>>& rows) {
    // The width comes from the first row, so there must be at least one row and all rows must be
    // equally long.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixel(x, y, rows[y][x]);
    return image;
}

// Reads a picture back into rows, so that pictures held in different formats compare by colour and
// alpha alone.
QList<QList<QRgb>> pixels(const QImage& image) {
    QList<QList<QRgb>> rows;
    for (int y = 0; y < image.height(); ++y) {
        rows.append(QList<QRgb>());
        for (int x = 0; x < image.width(); ++x)
            rows.last().append(image.pixel(x, y));
    }
    return rows;
}

class KGraphicTest : public SkinTest {
protected:
    QString savePicture(const QString& name, const QImage& image) {
        // The base class is named because this method hides its savePicture; the only addition is
        // the temporary folder.
        return SkinTest::savePicture(tempPath(name), image);
    }
};

TEST(Intensity, WeighsRedGreenBlueAndDropsTheRemainder) {
    // Red, green and blue alone give 60, 173 and 20, together 253, yet white gives 255: the
    // remainder is dropped once from the sum, not for each channel. The row with alpha 0 shows
    // that alpha plays no part.
    const struct {
        QRgb pixel;
        int expected;
    } cases[] = {
        {qRgb(255, 255, 255), 255}, {qRgb(0, 0, 0), 0},     {qRgb(255, 0, 0), 60},
        {qRgb(0, 255, 0), 173},     {qRgb(0, 0, 255), 20},  {qRgb(10, 20, 30), 18},
        {qRgb(200, 100, 50), 119},  {qRgba(1, 1, 1, 0), 1}, {qRgb(128, 128, 128), 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Intensity(c.pixel), c.expected) << std::hex << c.pixel;
}

TEST_F(KGraphicTest, KindThreeKeysTheBottomLeftColourToTransparentGreen) {
    // Top row: white, red, black; bottom row: red, red, blue. The key is the bottom-left red.
    const QString file = savePicture("skin.bmp", picture({{kWhite, kRed, kBlack}, {kRed, kRed, kBlue}}));
    KGraphic skin;
    skin.SetFileName(file);
    skin.SetKind(3);
    // Nothing has been built so far; the setters have only marked the work.
    EXPECT_EQ(skin.Dirty(), KGraphic::kAll);
    const QImage& done = skin.GetBitmap();
    EXPECT_EQ(skin.Dirty(), 8) << "the bit nobody reads stays";
    // Every pixel of the key colour is replaced, not just the corner one, and the green it gets
    // has alpha 0.
    EXPECT_EQ(pixels(done), (QList<QList<QRgb>>{{kWhite, 0x0000FF00u, kBlack}, {0x0000FF00u, 0x0000FF00u, kBlue}}));
}

TEST_F(KGraphicTest, EveryKindMakesItsTransparency) {
    // The alpha of 10 tells the kinds apart: those that set alpha themselves overwrite it, and the
    // unknown kind lets it through. It needs a PNG, as the helper stores a ".bmp" without alpha.
    const QRgb tinted = qRgba(200, 100, 50, 10);
    const QString png = savePicture("alpha.png", picture({{tinted, qRgba(0, 0, 255, 0)}, {kWhite, kRed}}));
    // A mask pixel's intensity becomes the alpha: black 0, white 255, red 60, green 173.
    const QString mask = savePicture("mask.bmp", picture({{kBlack, kWhite}, {qRgb(255, 0, 0), qRgb(0, 255, 0)}}));
    // Three pixels wide against a picture of two by two. The result takes the mask's size and is
    // plain black, with its alpha from the white mask.
    const QString bigMask = savePicture("bigmask.bmp", picture({{kWhite, kWhite, kWhite}}));

    const struct {
        const char* name;
        int kind;
        QString mask;
        // A KColor holds blue in its high byte, the reverse of a QRgb: 0x00FF0000 in the colour
        // key row means blue, and the blue pixel is the one that turns transparent.
        KColor invisible;
        QList<QList<QRgb>> expected;
    } cases[] = {
        {"opaque", 0, {}, 0, {{qRgb(200, 100, 50), kBlue}, {kWhite, kRed}}},
        {"alpha from brightness",
         1,
         {},
         0,
         {{qRgba(200, 100, 50, 119), qRgba(0, 0, 255, 20)}, {kWhite, qRgba(255, 0, 0, 60)}}},
        {"alpha from a mask",
         2,
         mask,
         0,
         {{qRgba(200, 100, 50, 0), qRgba(0, 0, 255, 255)}, {qRgba(255, 255, 255, 60), qRgba(255, 0, 0, 173)}}},
        {"mask of another size", 2, bigMask, 0, {{0xFF000000u, 0xFF000000u, 0xFF000000u}}},
        {"colour key", 4, {}, 0x00FF0000u, {{qRgb(200, 100, 50), 0x000000FFu}, {kWhite, kRed}}},
        {"unknown kind", 9, {}, 0, {{tinted, 0x000000FFu}, {kWhite, kRed}}},
    };
    for (const auto& c : cases) {
        KGraphic skin;
        skin.SetMaskFile(c.mask);
        skin.SetInvisibleColor(c.invisible);
        skin.SetFileName(png);
        skin.SetKind(c.kind);
        EXPECT_EQ(pixels(skin.GetBitmap()), c.expected) << c.name;
    }
}

TEST_F(KGraphicTest, KindFourResolvesASystemColourToThePaletteNow) {
    // The expected colour is read from the live palette rather than written down, because it
    // depends on the desktop's theme.
    const QRgb face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button).rgb();
    const QString file = savePicture("face.bmp", picture({{face, kRed}}));
    KGraphic skin;
    skin.SetFileName(file);
    skin.SetKind(4);
    skin.SetInvisibleColor(kColorBtnFace);
    // The masking clears alpha and keeps the colour, so the keyed pixel still carries the button
    // face's red, green and blue.
    EXPECT_EQ(pixels(skin.GetBitmap()), (QList<QList<QRgb>>{{face & 0x00FFFFFFu, kRed}}));
}

TEST_F(KGraphicTest, ChangesRaiseOnChangeAndMarkOnlyTheWorkTheyNeed) {
    const QString file = savePicture("p.bmp", picture({{kRed, kBlue}}));
    KGraphic skin;
    QSignalSpy changes(&skin, &KGraphic::OnChange);
    skin.SetFileName(file);
    skin.SetKind(3);
    skin.GetBitmap();
    // One signal each for the file and the kind; building the picture raises none.
    EXPECT_EQ(changes.count(), 2);

    // The key colour only matters to kind 4: the event comes, the picture stays.
    skin.SetInvisibleColor(0x123456);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(skin.Dirty(), 8);
    skin.SetInvisibleColor(0x123456);
    EXPECT_EQ(changes.count(), 3) << "the same value again is no change";

    // Insets tell the owner only while slices are used, and never rebuild the picture.
    skin.SetInsets({1, 1, 2, 2});
    EXPECT_EQ(changes.count(), 3);
    skin.SetUseInsets(true);
    skin.SetInsets({1, 1, 3, 3});
    // Two more signals: one for switching the insets on and one for the new values, which now
    // count.
    EXPECT_EQ(changes.count(), 5);
    EXPECT_EQ(skin.Dirty(), 8);

    // Both values are the ones already set, so the count stays at 5.
    skin.SetKind(3);
    skin.SetFileName(file);
    EXPECT_EQ(changes.count(), 5);
}

TEST_F(KGraphicTest, TheCacheDecodesEachFileOnceWhateverTheLetterCase) {
    const QString file = savePicture("Case/Skin.bmp", picture({{kRed, kBlue}}));
    KGraphic first;
    first.SetFileName(file);
    first.GetBitmap();
    KGraphic second;
    // The whole path is put in upper case, then the beginning of the temporary folder's path is
    // put back. The assertion below makes sure that the two names really differ.
    second.SetFileName(file.toUpper().replace("/TMP/ORVEL-TEST-", "/tmp/orvel-test-"));
    ASSERT_NE(second.FileName(), first.FileName());
    EXPECT_EQ(second.Dirty(), KGraphic::kAll) << "the skin's own comparison counts case";
    EXPECT_EQ(pixels(second.GetBitmap()), pixels(first.GetBitmap()));
    // Two skins asked for the picture under two spellings, and both were served from a single
    // cache entry.
    EXPECT_EQ(MediaCache().Decodes(), 1);
    EXPECT_EQ(MediaCache().Count(), 1);
}

TEST_F(KGraphicTest, AFileReplacedOnDiskShowsItsFirstDecodingUntilTheCacheReloadsIt) {
    const QString file = savePicture("p.bmp", picture({{kRed}}));
    KGraphic skin;
    skin.SetFileName(file);
    EXPECT_EQ(skin.GetBitmap().pixel(0, 0), kRed);
    savePicture("p.bmp", picture({{kBlue}}));

    // The skin goes back to the cache, not to the disk, so it gets the old red again.
    skin.Reload();
    EXPECT_EQ(skin.GetBitmap().pixel(0, 0), kRed);
    EXPECT_EQ(MediaCache().Decodes(), 1);

    // The order matters: the cache has to decode the new file before the skin asks it for the
    // picture.
    MediaCache().Reload(file);
    skin.Reload();
    EXPECT_EQ(skin.GetBitmap().pixel(0, 0), kBlue);
}

TEST_F(KGraphicTest, UnreadablePicturesBecomeTheFallbackAndAreNotTriedAgain) {
    // Begins with the "BM" signature of a bitmap, so the name and the first two bytes look right
    // and only the rest is wrong.
    const QString garbage = writeFile("bad.bmp", QByteArray("BM this is no bitmap at all"));
    const QString empty = writeFile("empty.gif", {});
    const QString cases[] = {garbage, empty, tempPath("missing.bmp"), QString()};
    for (const QString& file : cases) {
        KGraphic skin;
        skin.SetFileName(file);
        const QImage& shown = skin.GetBitmap();
        EXPECT_EQ(shown.size(), QSize(100, 100)) << file.toStdString();
        EXPECT_EQ(shown.pixel(2, 2), kWhite);
        EXPECT_EQ(shown, NoImage());
    }
    const int decodes = MediaCache().Decodes();
    KGraphic again;
    again.SetFileName(garbage);
    again.GetBitmap();
    // The failure itself is remembered, so a second skin with the same bad file adds no decoding.
    EXPECT_EQ(MediaCache().Decodes(), decodes);
}

TEST_F(KGraphicTest, JpegPicturesAreDecodedAndDamagedOrHugeOnesFallBack) {
    // Neither side is a multiple of 8, the JPEG block size, so the decoder has to crop the partly
    // filled blocks at the edges.
    QImage source = filled(33, 17, qRgb(200, 40, 90));
    const QString good = savePicture("photo.JPG", source);
    const QImage decoded = MediaCache().GetBitmap(good);
    ASSERT_EQ(decoded.size(), QSize(33, 17));
    const QRgb middle = decoded.pixel(16, 8);
    // JPEG is lossy, so each channel may be off by up to 6.
    EXPECT_NEAR(qRed(middle), 200, 6);
    EXPECT_NEAR(qGreen(middle), 40, 6);
    EXPECT_NEAR(qBlue(middle), 90, 6);
    EXPECT_EQ(qAlpha(middle), 255);

    const QByteArray bytes = readFile(good);
    QByteArray huge = bytes; // the frame header claims 60000 x 60000 pixels
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    // The search gives -1 when the marker is absent, and the replacement would then hit the wrong
    // bytes.
    ASSERT_GT(frame, 0);
    // Two marker bytes, two length bytes and one precision byte come before the height and width,
    // hence the offset of 5. 0xEA60 is 60000.
    huge.replace(frame + 5, 4, QByteArray("\xEA\x60\xEA\x60", 4));
    const QString cases[] = {writeFile("huge.jpg", huge), writeFile("cut.jpg", bytes.left(bytes.size() / 3)),
                             writeFile("noise.jpeg", QByteArray("\xFF\xD8\xFF\xE0"
                                                                " and then nothing useful"))};
    for (const QString& file : cases)
        EXPECT_EQ(MediaCache().GetBitmap(file), NoImage()) << file.toStdString();
}

TEST_F(KGraphicTest, TheFallbackIsABlackQuestionMarkOnWhite) {
    const QImage& fallback = NoImage();
    int black = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            black += qGray(fallback.pixel(x, y)) < 64;
    // Out of 10000 pixels, more than 200 dark ones prove that something was drawn, and fewer than
    // 3000 that it does not fill the picture. The wide range leaves room for different fonts.
    EXPECT_GT(black, 200);
    EXPECT_LT(black, 3000);
}

TEST_F(KGraphicTest, StoredKitPathsAreReadFromTheKitFolder) {
    const QString folder = QDir(root()).filePath("kit/data/pics");
    QDir().mkpath(folder);
    ASSERT_TRUE(picture({{kBlue}}).convertToFormat(QImage::Format_RGB888).save(folder + "/Dot.BMP"));
    // The stored name starts with a backslash and spells the file in lower case, yet it finds
    // Dot.BMP below the kit folder.
    EXPECT_EQ(MediaCache().GetBitmap("\\data\\pics\\dot.bmp").pixel(0, 0), kBlue);
}

TEST(AlphaRuns, RowsGiveOneRectanglePerRunOfOpaquePixels) {
    const QRgb o = 0xFF000000u; // opaque
    const QRgb t = 0x00000000u; // transparent
    const QRgb h = 0x64000000u; // alpha 100
    const QImage image = picture({
        {o, o, t, o, t, o}, // a run closed by a transparent pixel, and one ending at the width
        {t, t, t, t, t, t}, // nothing
        {t, h, h, o, o, t},
    });
    // A rectangle is left, top, right, bottom, with right and bottom just outside the run: {0, 0,
    // 2, 1} covers x 0 and 1 of row 0. At threshold 0 the pixels of alpha 100 join the opaque ones
    // after them into one run from 1 to 5.
    EXPECT_EQ(AlphaRuns(image, 0), (QList<KRect>{{0, 0, 2, 1}, {3, 0, 4, 1}, {5, 0, 6, 1}, {1, 2, 5, 3}}));
    EXPECT_EQ(AlphaRuns(image, 100), (QList<KRect>{{0, 0, 2, 1}, {3, 0, 4, 1}, {5, 0, 6, 1}, {3, 2, 5, 3}}))
        << "alpha at the threshold is not opaque";
    // No alpha can exceed 255, so nothing counts as opaque.
    EXPECT_TRUE(AlphaRuns(image, 255).isEmpty());
    EXPECT_TRUE(AlphaToRegion(image, 255).isEmpty());
}

TEST_F(KGraphicTest, TheRegionOfAKeyedPictureIsExactlyItsOpaquePixels) {
    QImage source(17, 9, QImage::Format_ARGB32);
    source.fill(kRed);
    // Scatters blue pixels to get many short runs, and fills the last column so that each row has
    // a run ending at the width. At (0, 8) the product is 0, so the corner stays red.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x)
            if ((x * y) % 5 == 1 || x == 16)
                source.setPixel(x, y, kBlue);
    const QString file = savePicture("keyed.bmp", source);
    KGraphic skin;
    skin.SetFileName(file);
    skin.SetKind(3); // the bottom-left pixel is red
    const QImage& done = skin.GetBitmap();
    QRegion expected;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x)
            if (source.pixel(x, y) == kBlue)
                expected += QRect(x, y, 1, 1);
    EXPECT_TRUE(SameRegion(AlphaToRegion(done, 100), expected));
    EXPECT_TRUE(SameRegion(AlphaToRegion(done, 0), expected));
    // Keying leaves only alpha 0 and 255 in this picture, so any threshold from 0 to 254 gives the
    // same region.
    EXPECT_TRUE(SameRegion(AlphaToRegion(done, 254), expected));
}

} // namespace
