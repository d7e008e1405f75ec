/*
 * Checks icons and cursors held as raw image bytes against the layout of the format, offset by
 * offset. Small indexed pictures with awkward colour tables go in through AssignFromBitmap; the
 * tests then read the header, colour table, colour bits and mask from the saved bytes and compare
 * the decoded picture with its source. Loading and decoding are tested apart, because an icon
 * accepts damaged bytes and raises only when its picture or size is asked for. The remaining tests
 * cover streams, files, drawing and refused operations, with error texts compared word for word.
 */
#include "kit/pictures/ExGraphics.h"

#include "kit/core/KitUtils.h"
#include "tests/support/OrvelTest.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace {

using kit::KitError;
using kit::TExCursor;
using kit::TExIcon;
using kit::TPixelFormat;
using orvel::test::OrvelTest;

// Reads a little-endian field at a byte offset, which need not be aligned. There is no bounds
// check, so the tests assert the total size before they read fields.
quint32 u32(const QByteArray& raw, int at) {
    return qFromLittleEndian<quint32>(raw.constData() + at);
}
quint16 u16(const QByteArray& raw, int at) {
    return qFromLittleEndian<quint16>(raw.constData() + at);
}
// Tells whether the mask marks a pixel as transparent. Mask rows are stored bottom row first, one
// bit per pixel with the leftmost pixel in the highest bit.
bool maskBit(const QByteArray& raw, int maskStart, int width, int height, int x, int y) {
    // Rows are padded to whole 32-bit units: a width of 5 gives 4 bytes, and so does 32. In a 32 x
    // 32 mask, pixel (12, 3) is in byte 4 * 28 + 1 = 113, under bit 0x80 >> 4 = 0x08.
    const int row = ((width + 31) / 32) * 4;
    return uchar(raw[maskStart + row * (height - 1 - y) + x / 8]) & (0x80 >> (x % 8));
}

// Runs the call and returns the message of the KitError it raises. The placeholder text for a call
// that succeeds makes a missing error show up as a readable mismatch. Exceptions of other types
// are not caught here, so they fail the test.
template <typename F> QString errorOf(F&& call) {
    try {
        call();
    } catch (const KitError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// A 256-colour picture whose table has black far from index 0 and the transparent colour twice.
QImage eightBitPicture() {
    // The filler colours are all bright, so the dark entry at index 5 is clearly the nearest to
    // black. Index 0 is made white so that code which assumes black is at 0 gives a visibly wrong
    // result.
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(255, 255 - i / 2, 128));
    table[0] = qRgb(255, 255, 255);
    table[5] = qRgb(10, 10, 10); // nearest to black
    table[7] = qRgb(255, 0, 255);
    table[9] = qRgb(255, 0, 255); // the same colour under a second index
    QImage image(32, 32, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, (x + 3 * y) % 256);
    // These three pixels override the pattern. They put transparent pixels in two opposite
    // corners, using both indices of the colour, and one inside a row. The pattern itself also
    // produces 7 and 9 elsewhere, for example at (7, 0).
    image.setPixel(0, 0, 7);
    image.setPixel(31, 31, 9);
    image.setPixel(12, 3, 7);
    return image;
}

const QRgb kMagenta = qRgb(255, 0, 255);

// Follows one picture through the whole conversion: masked pixels must be set in the mask and take
// the index nearest to black in the colour bits, while all others keep their index.
TEST(ExGraphicsTest, EightBitBitmapBecomesHeaderTableColourAndMask) {
    const QImage source = eightBitPicture();
    TExIcon icon;
    icon.AssignFromBitmap(source, kMagenta);
    const QByteArray raw = icon.SaveToBytes();
    // Header 40, colour table 256 * 4 = 1024, colour bits 32 * 32 = 1024, and mask 4 bytes * 32
    // rows = 128.
    ASSERT_EQ(raw.size(), 40 + 1024 + 1024 + 128);
    EXPECT_EQ(u32(raw, 0), 40u);
    EXPECT_EQ(u32(raw, 4), 32u);
    // The header's height counts the colour rows and the mask rows together, hence twice 32.
    EXPECT_EQ(u32(raw, 8), 64u);
    EXPECT_EQ(u16(raw, 12), 1);
    EXPECT_EQ(u16(raw, 14), 8);
    EXPECT_EQ(u32(raw, 16), 0u);
    // Colour table as blue, green, red, 0.
    EXPECT_EQ(raw.mid(40 + 4 * 5, 4), QByteArray("\x0a\x0a\x0a\x00", 4));
    EXPECT_EQ(raw.mid(40 + 4 * 7, 4), QByteArray("\xff\x00\xff\x00", 4));

    const int colourStart = 40 + 1024, maskStart = colourStart + 1024;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int index = source.pixelIndex(x, y);
            // Transparency goes by colour and not by index, so both entries holding magenta must
            // be masked.
            const bool transparent = index == 7 || index == 9;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(maskBit(raw, maskStart, 32, 32, x, y), transparent);
            // Rows are stored bottom first, and at 32 pixels of one byte each they need no
            // padding. Transparent pixels become 5, the darkest entry, so that they add next to
            // nothing where a picture is combined with its background.
            EXPECT_EQ(uchar(raw[colourStart + 32 * (31 - y) + x]), transparent ? 5 : index);
        }

    EXPECT_EQ(icon.GetWidth(), 32);
    EXPECT_EQ(icon.GetHeight(), 32);
    EXPECT_EQ(icon.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(icon.BitsPerPixel(), 8);
    EXPECT_EQ(icon.ColorCount(), 256);
    // Only pixels are changed by the masking; the colour table comes back as it went in, duplicate
    // entry included.
    EXPECT_EQ(icon.GetPalette(), source.colorTable());
    const QImage picture = icon.Handle();
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(12, 3)), 0);
    // Pixel (1, 0) has index 1 and is not masked, so it must come back in its table colour and
    // fully opaque.
    EXPECT_EQ(picture.pixel(1, 0), source.colorTable()[1] | 0xFF000000u);
}

TEST(ExGraphicsTest, BitmapWithoutTheTransparentColourHasAnEmptyMask) {
    TExIcon icon;
    icon.AssignFromBitmap(eightBitPicture(), qRgb(1, 2, 3));
    const QByteArray raw = icon.SaveToBytes();
    // A clear mask bit means opaque, so 128 zero bytes make the whole picture visible.
    EXPECT_EQ(raw.mid(40 + 1024 + 1024), QByteArray(128, '\0'));
}

TEST(ExGraphicsTest, OneAndFourBitSourcesPackTheirBits) {
    // 1-bit: 5 x 3, rows padded to 32 bits; the masked pixel takes the index of black (1 here).
    QImage mono(5, 3, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    mono.setPixel(1, 0, 1);
    TExIcon one;
    // Black is the transparent colour here and also the nearest entry to black, so pixel (1, 0) is
    // masked and still keeps index 1.
    one.AssignFromBitmap(mono, qRgb(0, 0, 0));
    QByteArray raw = one.SaveToBytes();
    // Two colours take 8 bytes. Each of the 3 rows has 5 bits padded to 4 bytes, for colour and
    // mask alike, which gives 72 bytes in all.
    ASSERT_EQ(raw.size(), 40 + 8 + 4 * 3 + 4 * 3);
    EXPECT_EQ(u16(raw, 14), 1);
    EXPECT_EQ(u32(raw, 8), 6u);
    // Top row is stored last; pixel 1 is bit 6 of its first byte, in colour and mask alike.
    EXPECT_EQ(uchar(raw[48 + 8]), 0x40);
    // The mask begins after the 12 colour bytes, and its top row is the third, 8 bytes further on.
    EXPECT_EQ(uchar(raw[48 + 12 + 8]), 0x40);
    EXPECT_EQ(uchar(raw[48]), 0x00);
    EXPECT_EQ(one.PixelFormat(), TPixelFormat::pf1bit);

    // 4-bit: an indexed picture of at most 16 colours; the first pixel takes the high nibble.
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(16 * i + 15, 200, 200));
    // Blue 1 instead of pure black shows that the nearest colour is searched for, with no exact
    // match to find.
    table[2] = qRgb(0, 0, 1);
    QImage four(32, 32, QImage::Format_Indexed8);
    four.setColorTable(table);
    four.fill(0);
    // Row 31 is the bottom row and so the first one stored, which puts these pixels at the very
    // start of the colour bits.
    four.setPixel(0, 31, 3);
    four.setPixel(1, 31, 10);
    four.setPixel(2, 31, 12); // transparent: becomes index 2, the nearest to black
    TExIcon nibble;
    nibble.AssignFromBitmap(four, table[12]);
    raw = nibble.SaveToBytes();
    // Sixteen colours take 64 bytes, 32 rows of 16 bytes take 512, and the mask takes 128. Colour
    // bits therefore start at 40 + 64 = 104.
    ASSERT_EQ(raw.size(), 40 + 64 + 512 + 128);
    EXPECT_EQ(u16(raw, 14), 4);
    // Indices 3 and 10 share the first byte as 0x3A. In the second byte the masked pixel has
    // become 2 and its neighbour is 0, which gives 0x20.
    EXPECT_EQ(uchar(raw[104]), 0x3A);
    EXPECT_EQ(uchar(raw[105]), 0x20);
    // The mask counts single pixels, so pixel 2 is bit 0x80 >> 2 = 0x20 of its first byte.
    EXPECT_EQ(uchar(raw[104 + 512]), 0x20);
    EXPECT_EQ(nibble.PixelFormat(), TPixelFormat::pf4bit);
    EXPECT_EQ(nibble.ColorCount(), 16);
}

// Only sources with a colour table are accepted. Grayscale8 is refused although it also has 8 bits
// per pixel, and so is a null image. The source must be checked before anything is replaced,
// because the old picture has to survive a refusal.
TEST(ExGraphicsTest, OtherSourceFormatsRaiseAndKeepThePicture) {
    TExIcon icon;
    icon.AssignFromBitmap(eightBitPicture(), kMagenta);
    const QByteArray before = icon.SaveToBytes();
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32,
                                  QImage::Format_Grayscale8, QImage::Format_Invalid}) {
        SCOPED_TRACE(int(format));
        const QImage source = format == QImage::Format_Invalid ? QImage() : QImage(32, 32, format);
        EXPECT_EQ(errorOf([&] { icon.AssignFromBitmap(source, kMagenta); }), "Invalid pixel format");
        EXPECT_EQ(icon.SaveToBytes(), before);
    }
}

// An empty icon still answers questions about size and format, with system defaults, but it cannot
// be saved. Its size may be set only while it is empty; once it holds a picture the size belongs
// to that picture.
TEST(ExGraphicsTest, NewIconHasTheSystemSizeAndFourBits) {
    TExIcon icon;
    EXPECT_TRUE(icon.GetEmpty());
    EXPECT_EQ(icon.GetWidth(), kit::kSystemIconSize);
    EXPECT_EQ(icon.GetHeight(), kit::kSystemIconSize);
    EXPECT_EQ(icon.PixelFormat(), TPixelFormat::pf4bit);
    EXPECT_TRUE(icon.Handle().isNull());
    EXPECT_EQ(errorOf([&] { icon.SaveToBytes(); }), "Invalid ex icon");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(errorOf([&] { icon.SaveToStream(buffer); }), "Invalid ex icon");
    EXPECT_EQ(errorOf([&] { icon.SaveToClipboardFormat(); }), "Clipboard not supported for icons");
    icon.SetWidth(48);
    EXPECT_EQ(icon.GetWidth(), 48);

    icon.AssignFromBitmap(eightBitPicture(), kMagenta);
    EXPECT_FALSE(icon.GetEmpty());
    EXPECT_EQ(icon.GetWidth(), 32);
    EXPECT_EQ(errorOf([&] { icon.SetWidth(16); }), "Can't resize icon");
    EXPECT_EQ(errorOf([&] { icon.SetHeight(16); }), "Can't resize icon");
}

TEST(ExGraphicsTest, StreamsAssignAndChangeNotice) {
    TExIcon icon;
    int changes = 0;
    icon.OnChange = [&] { ++changes; };
    icon.AssignFromBitmap(eightBitPicture(), kMagenta);
    EXPECT_EQ(changes, 1);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Four foreign bytes come first, to show that the icon is written and read at the stream's
    // current position and not at its start.
    buffer.write("lead");
    icon.SaveToStream(buffer);
    buffer.seek(4);
    TExIcon loaded;
    loaded.LoadFromStream(buffer); // the rest of the stream
    EXPECT_EQ(loaded.SaveToBytes(), icon.SaveToBytes());

    TExIcon copy;
    // The copy must be independent of its source: it keeps its picture when the icon is cleared
    // below.
    copy.Assign(&loaded);
    EXPECT_EQ(copy.SaveToBytes(), icon.SaveToBytes());
    EXPECT_EQ(copy.Handle(), icon.Handle());
    EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf8bit);
    icon.Assign(nullptr);
    // Saving to the stream and to bytes did not count as a change. Assigning nullptr clears the
    // icon and notifies once.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(icon.GetEmpty());
    EXPECT_FALSE(copy.GetEmpty());
}

class ExGraphicsFileTest : public OrvelTest {};

TEST_F(ExGraphicsFileTest, SaveToFileWritesAnIconFileOthersRead) {
    TExIcon icon;
    icon.AssignFromBitmap(eightBitPicture(), kMagenta);
    const QString path = tempPath("icon.ico");
    icon.SaveToFile(path);
    const QByteArray file = readFile(path);
    const QByteArray image = icon.SaveToBytes();
    // The file is a 6-byte directory header, one 16-byte entry and the unchanged raw image, so the
    // image starts at offset 22.
    ASSERT_EQ(file.size(), 22 + image.size());
    EXPECT_EQ(file.left(6), QByteArray("\0\0\1\0\1\0", 6));
    EXPECT_EQ(uchar(file[6]), 32);
    EXPECT_EQ(uchar(file[7]), 32);
    // The colour count is a single byte and cannot hold 256, so 0 stands for it.
    EXPECT_EQ(uchar(file[8]), 0); // 256 colours
    EXPECT_EQ(uchar(file[9]), 0);
    EXPECT_EQ(u16(file, 10), 1);
    EXPECT_EQ(u16(file, 12), 8);
    EXPECT_EQ(u32(file, 14), quint32(image.size()));
    EXPECT_EQ(u32(file, 18), 22u);
    EXPECT_EQ(file.mid(22), image);

    // Qt's own icon reader takes it and sees the same picture.
    const QImage read(path, "ICO");
    ASSERT_FALSE(read.isNull());
    const QImage mine = icon.Handle();
    EXPECT_EQ(qAlpha(read.pixel(0, 0)), 0);
    // The alpha of the picture read from the file is forced to opaque, so that only the colours
    // are compared.
    EXPECT_EQ(read.pixel(5, 9) | 0xFF000000u, mine.pixel(5, 9));

    EXPECT_EQ(errorOf([&] { icon.SaveToFile(tempPath("no/such/folder/icon.ico")); }),
              "Unable to create file (" + tempPath("no/such/folder/icon.ico") + ")");
}

// Raw images that are not icons, or claim more than they hold.
TEST(ExGraphicsTest, DamagedImagesRaiseAndNeverReadPastTheirEnd) {
    TExIcon good;
    good.AssignFromBitmap(eightBitPicture(), kMagenta);
    const QByteArray raw = good.SaveToBytes();
    // Each helper patches one header field in a fresh copy of a good image, so every case differs
    // from valid data in that field alone.
    auto with32 = [&](int at, quint32 value) {
        QByteArray out = raw;
        qToLittleEndian(value, out.data() + at);
        return out;
    };
    auto with16 = [&](int at, quint16 value) {
        QByteArray out = raw;
        qToLittleEndian(value, out.data() + at);
        return out;
    };
    // The size fields carry extreme values so that a multiplication or a signed conversion could
    // overflow before the length check. The 24-bit case has the right length, 32 rows of 96 bytes
    // plus the mask, and so must fail for its format, with a different message.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"short header", raw.left(39), "Invalid Icon"},
        {"truncated bits", raw.left(raw.size() - 1), "Invalid Icon"},
        {"header size", with32(0, 108), "Invalid Icon"},
        {"huge width", with32(4, 0x7fffffff), "Invalid Icon"},
        {"negative height", with32(8, quint32(-64)), "Invalid Icon"},
        {"huge colour count", with32(32, 0xffffffff), "Invalid Icon"},
        {"compressed", with32(16, 1), "Invalid Icon"},
        {"two planes", with16(12, 2), "Invalid Icon"},
        {"bit count 7", with16(14, 7), "Invalid Icon"},
        {"24 bits", with16(14, 24).left(40) + QByteArray(32 * 96 + 128, '\0'), "Invalid pixel format for ExIcon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExIcon icon;
        // Loading does not judge the bytes. The error comes from the first call that needs the
        // header, and a repeated call must raise it again.
        icon.LoadFromBytes(c.bytes);
        EXPECT_EQ(errorOf([&] { icon.Handle(); }), c.error);
        EXPECT_EQ(errorOf([&] { icon.GetWidth(); }), c.error);
        EXPECT_EQ(icon.SaveToBytes(), c.bytes); // still holds what it was given
    }

    // A header alone makes no picture and no error.
    TExIcon bare;
    // One byte separates this from the short header case: 39 bytes raise, 40 bytes give a null
    // picture.
    bare.LoadFromBytes(raw.left(40));
    EXPECT_TRUE(bare.Handle().isNull());

    TExIcon huge;
    // Length beyond the bound is the one thing refused at load time, and the icon stays empty.
    EXPECT_EQ(errorOf([&] { huge.LoadFromBytes(QByteArray(kit::kMaxRawImageSize + 1, '\0')); }), "Invalid Icon");
    EXPECT_TRUE(huge.GetEmpty());
}

TEST(ExGraphicsTest, IconDrawsStretchedWithItsMask) {
    QImage source(2, 2, QImage::Format_Indexed8);
    // Black is index 0 and also the transparent colour, so only the bottom right pixel is masked.
    source.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
    source.setPixel(0, 0, 1);
    source.setPixel(1, 0, 2);
    source.setPixel(0, 1, 2);
    source.setPixel(1, 1, 0);
    TExIcon icon;
    icon.AssignFromBitmap(source, qRgb(0, 0, 0));
    QImage canvas(8, 8, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 255, 0));
    {
        // The painter lives in its own block so that painting has ended before the canvas is read.
        QPainter painter(&canvas);
        // Doubling 2 x 2 to 4 x 4 makes each source pixel a 2 x 2 square: red covers 2 to 3 in
        // both directions, and the masked one covers 4 to 5.
        icon.Draw(painter, QRect(2, 2, 4, 4));
    }
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(5, 2), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(2, 5), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(0, 255, 0)); // masked
}

// A cursor as a new one is made: hot spot, 32 x 64 1-bit header, black and white, image, mask.
QByteArray newCursor(quint16 hotX, quint16 hotY, bool solidTopRow) {
    // The parts are 4 bytes of hot spot, a 40-byte header, 8 bytes for two colours, then 128 bytes
    // each for image and mask: the image starts at 52, the mask at 180, and the end is 308.
    QByteArray raw(308, '\0');
    qToLittleEndian(hotX, raw.data());
    qToLittleEndian(hotY, raw.data() + 2);
    qToLittleEndian<quint32>(40, raw.data() + 4);
    qToLittleEndian<quint32>(32, raw.data() + 8);
    qToLittleEndian<quint32>(64, raw.data() + 12);
    qToLittleEndian<quint16>(1, raw.data() + 16);
    qToLittleEndian<quint16>(1, raw.data() + 18);
    raw[48] = raw[49] = raw[50] = char(255); // the second colour is white
    // The image bits stay zero, which is black, and a mask of ones hides all of it. Clearing the
    // last 4 mask bytes, the top row, leaves one solid black line.
    raw.replace(180, 128, QByteArray(128, char(255)));
    if (solidTopRow)
        raw.replace(180 + 31 * 4, 4, QByteArray(4, '\0'));
    return raw;
}

// Unlike an icon, a cursor ignores the size of the rectangle it is drawn into and uses only its
// top left corner.
TEST(ExGraphicsTest, CursorReadsHotSpotAndDrawsUnstretched) {
    TExCursor cursor;
    EXPECT_TRUE(cursor.GetEmpty());
    EXPECT_EQ(errorOf([&] { cursor.SaveToBytes(); }), "Invalid cursor");
    cursor.LoadFromBytes(newCursor(3, 4, true));
    EXPECT_EQ(cursor.HotSpot(), QPoint(3, 4));
    EXPECT_EQ(cursor.GetWidth(), kit::kSystemCursorSize);
    const QImage picture = cursor.Handle();
    ASSERT_EQ(picture.size(), QSize(32, 32));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(qAlpha(picture.pixel(0, 1)), 0);

    QImage canvas(80, 80, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 255, 0));
    {
        QPainter painter(&canvas);
        cursor.Draw(painter, QRect(10, 10, 64, 64));
    }
    // The line runs from 10 to 41, its natural 32 pixels. Stretched to 64 it would also cover x =
    // 42 and the row at y = 11.
    EXPECT_EQ(canvas.pixel(41, 10), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(42, 10), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(10, 11), qRgb(0, 255, 0));

    TExCursor copy;
    copy.Assign(&cursor);
    EXPECT_EQ(copy.SaveToBytes(), cursor.SaveToBytes());
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.GetEmpty());

    EXPECT_EQ(errorOf([&] { cursor.SetWidth(16); }), "Can't set cursor size");
    EXPECT_EQ(errorOf([&] { cursor.SetHeight(16); }), "Can't set cursor size");
    EXPECT_EQ(errorOf([&] { cursor.LoadFromClipboardFormat(); }), "Can't get cursor on clipboard");
    EXPECT_EQ(errorOf([&] { cursor.SaveToClipboardFormat(); }), "Can't put cursor on clipboard");

    TExCursor damaged;
    // Eight bytes are missing from the end of the mask. The two-byte case below is too short even
    // for the hot spot.
    damaged.LoadFromBytes(newCursor(0, 0, false).left(300));
    EXPECT_EQ(errorOf([&] { damaged.Handle(); }), "Invalid cursor");
    damaged.LoadFromBytes("ab");
    EXPECT_EQ(errorOf([&] { damaged.Handle(); }), "Invalid cursor");
}

// Checks colours by their position, since a pixel of an indexed picture stores the position and
// not the colour.
TEST(ExGraphicsTest, Palettes) {
    EXPECT_EQ(kit::ExPalette2(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    const QList<QRgb>& table = kit::ExPalette256();
    ASSERT_EQ(table.size(), 256);
    EXPECT_EQ(table[0], qRgb(0, 0, 0));
    EXPECT_EQ(table[7], qRgb(192, 192, 192));
    EXPECT_EQ(table[246], qRgb(255, 251, 240));
    EXPECT_EQ(table[255], qRgb(255, 255, 255));
    EXPECT_EQ(table[10], qRgb(0, 0, 44));
}

} // namespace
