// The pictures the panes are painted from: each sheet has the size and cell layout the painters cut it by,
// masked pieces agree with their masks, and the pictures a user chooses between are all different.
#include "platform/Folders.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

namespace {

QImage sheet(const char* name) {
    // A missing or unreadable picture is reported with its path, but the null image is still
    // returned, because a fatal ASSERT can't be used in a function that returns a value.
    const QString path = platform::dataFolder(QStringLiteral("lumora")) + QStringLiteral("/bitmaps/") + name;
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << qPrintable(path);
    return image;
}

QByteArray cellBytes(const QImage& image, const QRect& cell) {
    // Converting to one format makes equal pictures equal byte for byte, however their sheets are
    // stored. At 4 bytes a pixel the rows have no padding, so a 32 by 32 cell gives 4096 bytes.
    // The returned array is a copy and outlives the piece.
    const QImage piece = image.copy(cell).convertToFormat(QImage::Format_ARGB32);
    return QByteArray(reinterpret_cast<const char*>(piece.constBits()), int(piece.sizeInBytes()));
}

bool allOpaque(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // For a null image the loops don't run and the answer is true, so a caller has to check the
    // size as well.
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 255)
                return false;
    return true;
}

// A masked piece: opaque pixels exactly where its mask is black, the others transparent black (so that
// alpha blending and AND-with-the-mask then OR-with-the-image paint alike), and the mask pure black and
// white. Returns the number of opaque pixels.
int checkMaskedPiece(const QImage& images, const QRect& image, const QImage& masks, const QRect& mask,
                     const char* what) {
    const QImage picture = images.convertToFormat(QImage::Format_ARGB32);
    const QImage stencil = masks.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = picture.pixel(image.left() + x, image.top() + y);
            // Only the top left corner of the mask rectangle is used; the image rectangle sets how
            // far both are walked.
            const QRgb m = stencil.pixel(mask.left() + x, mask.top() + y);
            const bool black = (m & 0xffffffu) == 0, white = (m & 0xffffffu) == 0xffffffu;
            EXPECT_TRUE(qAlpha(m) == 255 && (black || white)) << what << " mask at " << x << "," << y;
            // A half-transparent pixel goes to the other branch and fails there, since its value
            // can't be 0. That leaves fully opaque and fully clear as the only passing kinds.
            if (qAlpha(c) == 255) {
                ++opaque;
                EXPECT_TRUE(black) << what << " opaque over a white mask at " << x << "," << y;
            } else {
                EXPECT_EQ(c, 0u) << what << " not transparent black at " << x << "," << y;
                EXPECT_TRUE(white) << what << " transparent over a black mask at " << x << "," << y;
            }
        }
    return opaque;
}

TEST(PicturesTest, SheetsHaveTheirSizes) {
    const struct {
        const char* file;
        int width, height;
        // False is a demand too: such a sheet must have at least one pixel that is not opaque.
        bool opaque;
    } sheets[] = {
        {"people.png", 793, 1189, true},    {"tabs.png", 120, 49, false},       {"buttons.png", 511, 105, true},
        {"stripicons.png", 133, 67, false}, {"sound.png", 32, 32, false},       {"wave.png", 20, 7, false},
        {"marks.png", 381, 67, false},      {"indicators.png", 67, 265, false}, {"indicatormask.png", 67, 34, true},
        {"arrows.png", 69, 52, true},       {"worldmaps.png", 277, 253, true},  {"pointer.png", 12, 48, false},
        {"downarrow.png", 23, 40, false},   {"brain.png", 180, 211, true},      {"checkboxes.png", 13, 52, true},
        {"palette.png", 48, 48, true},      {"newmail.png", 32, 32, false},     {"normal.png", 32, 32, false},
        {"hand.png", 32, 32, false},        {"textdrag.png", 32, 32, false},
    };
    for (const auto& s : sheets) {
        const QImage image = sheet(s.file);
        EXPECT_EQ(image.size(), QSize(s.width, s.height)) << s.file;
        if (s.opaque)
            EXPECT_TRUE(allOpaque(image)) << s.file;
        else
            EXPECT_FALSE(allOpaque(image)) << s.file << " has no transparent pixel";
    }
}

TEST(PicturesTest, MaskedPiecesAgreeWithTheirMasks) {
    const struct {
        const char* file;
        QRect image;
        // How many pixels below the piece its mask lies in the same sheet. A tab piece at y 1 and
        // 23 high has its mask at y 25, ending at 47 in a sheet 49 high.
        int maskOffset;
    } pieces[] = {
        // Selected and normal tab: left end, middle, right end.
        {"tabs.png", {1, 1, 6, 23}, 24},
        {"tabs.png", {7, 1, 45, 23}, 24},
        {"tabs.png", {55, 1, 6, 23}, 24},
        {"tabs.png", {62, 1, 6, 23}, 24},
        {"tabs.png", {68, 1, 45, 23}, 24},
        {"tabs.png", {113, 1, 6, 23}, 24},
        // Person, person in the book, attachment, executable.
        {"stripicons.png", {1, 1, 32, 32}, 33},
        {"stripicons.png", {34, 1, 32, 32}, 33},
        {"stripicons.png", {67, 1, 32, 32}, 33},
        {"stripicons.png", {100, 1, 32, 32}, 33},
        // Own email, replied, forwarded, paperclip, the send frames, junk.
        {"marks.png", {1, 1, 32, 32}, 33},
        {"marks.png", {67, 1, 24, 24}, 33},
        {"marks.png", {100, 1, 24, 24}, 33},
        {"marks.png", {133, 1, 24, 24}, 33},
        {"marks.png", {166, 1, 24, 19}, 33},
        {"marks.png", {199, 1, 24, 24}, 33},
        {"marks.png", {232, 1, 24, 24}, 33},
        {"marks.png", {265, 1, 24, 24}, 33},
        {"marks.png", {331, 1, 32, 32}, 33},
        {"wave.png", {1, 1, 19, 2}, 3},
        {"pointer.png", {0, 0, 12, 24}, 24},
        {"downarrow.png", {0, 0, 23, 20}, 20},
    };
    for (const auto& piece : pieces) {
        // The sheet is passed both as picture and as mask, and only the rectangle moves down. The
        // count must be above 0, because a piece that is clear under an all-white mask would agree
        // with it and still show nothing.
        const QImage image = sheet(piece.file);
        const QString what = QStringLiteral("%1 (%2, %3)").arg(piece.file).arg(piece.image.x()).arg(piece.image.y());
        EXPECT_GT(
            checkMaskedPiece(image, piece.image, image, piece.image.translated(0, piece.maskOffset), qPrintable(what)),
            0)
            << qPrintable(what) << " is empty";
    }
    // The indicator frames share the two masks of their own sheet.
    const QImage frames = sheet("indicators.png"), masks = sheet("indicatormask.png");
    // Eight frames stand 33 pixels apart in each of two columns, the last from y 232 to 263. The
    // mask rectangle stays at y 1, so every frame in a column must have exactly the same outline.
    for (int f = 0; f < 8; ++f)
        for (const int x : {1, 34}) {
            const QString what = QStringLiteral("indicator %1 frame %2").arg(x).arg(f);
            EXPECT_GT(
                checkMaskedPiece(frames, QRect(x, 1 + 33 * f, 32, 32), masks, QRect(x, 1, 32, 32), qPrintable(what)),
                0);
        }
}

TEST(PicturesTest, EveryPictureAndItsMarkedVariantDiffer) {
    const QImage people = sheet("people.png");
    // Holds the normal pictures only, all 432 of them. A marked picture is compared just with its
    // own normal one, so two marked pictures that look alike would not be noticed.
    QSet<QByteArray> seen;
    for (int row = 0; row < 36; ++row)
        for (int column = 0; column < 12; ++column) {
            const QByteArray normal = cellBytes(people, QRect(1 + 33 * column, 1 + 33 * row, 32, 32));
            const QByteArray marked = cellBytes(people, QRect(397 + 33 * column, 1 + 33 * row, 32, 32));
            EXPECT_FALSE(seen.contains(normal)) << "picture " << column << "," << row << " repeats another";
            EXPECT_NE(normal, marked) << "picture " << column << "," << row;
            seen.insert(normal);
        }
}

TEST(PicturesTest, EveryTimeZoneHasItsOwnMap) {
    const QImage maps = sheet("worldmaps.png");
    // The set starts with the map below the six rows of the first column, at y 36 * 6 + 1 = 217,
    // so no hour may repeat that one either.
    QSet<QByteArray> seen{cellBytes(maps, QRect(1, 217, 68, 35))};
    for (int hours = 0; hours < 24; ++hours) {
        // The hours run down the columns, six to each: 13 is column 2, row 1, at 139, 37.
        const QByteArray map = cellBytes(maps, QRect(69 * (hours / 6) + 1, 36 * (hours % 6) + 1, 68, 35));
        EXPECT_FALSE(seen.contains(map)) << "map " << hours;
        seen.insert(map);
    }
}

TEST(PicturesTest, ButtonsDifferByImageAndLook) {
    const QImage buttons = sheet("buttons.png");
    // One set serves all three looks, so a button must differ from its own other looks as well as
    // from the other 14 images.
    QSet<QByteArray> seen;
    for (int look = 0; look < 3; ++look)
        for (int k = 0; k < 15; ++k) {
            // These cells touch, with no line between them as on the other sheets: 15 * 34 = 510
            // of the 511 pixels across and 3 * 35 = 105 down.
            const QByteArray button = cellBytes(buttons, QRect(34 * k, 35 * look, 34, 35));
            EXPECT_FALSE(seen.contains(button)) << "button " << k << " look " << look;
            seen.insert(button);
        }
}

TEST(PicturesTest, PaletteHasAFullColourTable) {
    const QImage palette = sheet("palette.png");
    // Both checks are fatal because the loop below asks for colours 0 to 255, which needs an
    // indexed image with a full table.
    ASSERT_EQ(palette.format(), QImage::Format_Indexed8);
    ASSERT_EQ(palette.colorCount(), 256);
    // Read without its colour table, the first 256 pixels row by row are the same palette.
    const QImage plain = palette.convertToFormat(QImage::Format_RGB32);
    // At 48 pixels a row, entry 100 is at x 4, y 2, and the last, 255, at x 15, y 5. Pixels of the
    // plain image are always opaque, so each table entry has to be opaque to match.
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(plain.pixel(n % 48, n / 48), palette.color(n)) << "entry " << n;
}

TEST(PicturesTest, CursorsNameTheirHotSpot) {
    for (const char* file : {"hand.png", "textdrag.png"}) {
        const QImage cursor = sheet(file);
        bool okX = false, okY = false;
        // The hot spot is stored as text in the picture file. A missing key gives an empty string,
        // which fails to convert just as a word would, so the flag covers both cases.
        const int x = cursor.text(QStringLiteral("HotspotX")).toInt(&okX);
        const int y = cursor.text(QStringLiteral("HotspotY")).toInt(&okY);
        ASSERT_TRUE(okX && okY) << file;
        EXPECT_TRUE(x >= 0 && x < 32 && y >= 0 && y < 32) << file;
        // A hot spot on a clear pixel would make the cursor point from beside its own shape.
        EXPECT_GT(qAlpha(cursor.pixel(x, y)), 0) << file << ": the hot spot is not on the pointer";
    }
}

} // namespace
