#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QIODevice;
class QPainter;

// Icon and cursor pictures kept in the raw layout a program file stores as an icon or cursor resource
// (not the layout of an icon file):
//
// Raw icon image: a 40-byte bitmap information header (size 40, width, height = twice the image height,
// 1 plane, bit count, compression 0, image size, resolutions, colours used, colours important), the
// colour table (blue, green, red, 0 per entry; 2, 16 or 256 entries for 1, 4 or 8 bits per pixel),
// the colour (XOR) bits, then the 1-bit mask (AND) bits. Rows run bottom-up, each padded to 32 bits.
// A mask bit 1 marks a transparent pixel, whose colour bits are those of black.
//
// Raw cursor image: the hot spot (two 16-bit numbers) followed by a raw icon image.
//
// All numbers are little-endian. Every failure raises kit::KitError; a failing call leaves the picture
// as it was.
namespace kit {

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// The size the desktop gives icons and cursors: every new picture has it until an image is loaded.
constexpr int kSystemIconSize = 32;
constexpr int kSystemCursorSize = 32;

// The largest raw image a picture accepts (a 256 x 256 32-bit icon is about 270 KB).
constexpr qint64 kMaxRawImageSize = 4 * 1024 * 1024;

// The two-colour palette (black, white) of new 1-bit images.
const QList<QRgb>& ExPalette2();
// The 256-colour palette of new 8-bit images: ten low system colours, 207 colours over the channel
// levels 0, 44, 86, 135, 192 and 255, twenty grey steps, nine further tones and ten high system colours.
const QList<QRgb>& ExPalette256();

// Reads the parts of a raw icon image. Throws KitError with `invalid` when the bytes are not one.
struct TRawIconHeader {
    static constexpr int kSize = 40;
    qint32 Width = 0;
    qint32 Height = 0; // twice the image height
    quint16 Planes = 0;
    quint16 BitCount = 0;
    quint32 Compression = 0;
    quint32 ImageSize = 0;
    quint32 ColorsUsed = 0;

    static TRawIconHeader Read(const QByteArray& raw, int offset = 0);
    // Entries of the colour table: ColorsUsed, or 2 to the bit count when that is 0, for at most 8 bits;
    // none otherwise.
    int ColorTableEntries() const;
};

class TExIcon {
public:
    TExIcon();

    // Shares `other`'s image and takes its pixel format and size (nullptr: the image becomes empty).
    void Assign(const TExIcon* other);
    // The image made from `bitmap` with the pixels of `transparent` masked. Accepted sources: 1-bit
    // (QImage::Format_Mono / Format_MonoLSB), 4-bit (Format_Indexed8 with at most 16 colours, as Qt
    // reads a 4-bit BMP) and 8-bit (Format_Indexed8 with more than 16 colours). The colour table is
    // written in full (2, 16 or 256 entries, unused ones black). Any other format raises
    // "Invalid pixel format".
    void AssignFromBitmap(const QImage& bitmap, QRgb transparent);
    // The same with a colour-table index of an indexed source as the transparent colour.
    void AssignFromBitmap(const QImage& bitmap, int transparentIndex);

    // The picture stretched into `rect`, transparent where the mask says so.
    void Draw(QPainter& painter, const QRect& rect) const;
    bool GetEmpty() const;
    int GetWidth() const;
    int GetHeight() const;
    // Only while empty, else "Can't resize icon".
    void SetWidth(int width);
    void SetHeight(int height);
    // The colour table of the image (empty for more than 8 bits or without an image).
    QList<QRgb> GetPalette() const;

    // An icon file: 6-byte header, one 16-byte entry (offset 22), the image. Written atomically.
    void SaveToFile(const QString& fileName) const;
    // The rest of `stream` becomes the image (at most kMaxRawImageSize bytes).
    void LoadFromStream(QIODevice& stream);
    // The image bytes as they are; "Invalid ex icon" without an image.
    void SaveToStream(QIODevice& stream) const;
    void LoadFromBytes(const QByteArray& raw);
    QByteArray SaveToBytes() const;
    // Both raise "Clipboard not supported for icons".
    void LoadFromClipboardFormat();
    void SaveToClipboardFormat() const;

    // The decoded picture (ARGB, transparent where masked), made when needed; a null image for an
    // image no longer than its header. A refused image raises "Invalid Icon".
    QImage Handle() const;
    TPixelFormat PixelFormat() const;
    // 1, 4 or 8; another format raises "Invalid pixel format in TExIcon".
    int BitsPerPixel() const;
    int ColorCount() const;

    // Called after the picture changed.
    std::function<void()> OnChange;

private:
    struct Image;
    void setImage(std::shared_ptr<Image> image);
    void handleNeeded() const;
    void changed();

    std::shared_ptr<Image> m_image;
    mutable TPixelFormat m_pixelFormat = TPixelFormat::pf4bit;
    mutable int m_width = kSystemIconSize;
    mutable int m_height = kSystemIconSize;
};

class TExCursor {
public:
    TExCursor();

    // Shares `other`'s image (nullptr: the image becomes empty).
    void Assign(const TExCursor* other);
    // The cursor unstretched at the top-left corner of `rect`.
    void Draw(QPainter& painter, const QRect& rect) const;
    bool GetEmpty() const;
    int GetWidth() const { return kSystemCursorSize; }
    int GetHeight() const { return kSystemCursorSize; }
    // Both raise "Can't set cursor size".
    void SetWidth(int width);
    void SetHeight(int height);

    void LoadFromStream(QIODevice& stream);
    // "Invalid cursor" without an image.
    void SaveToStream(QIODevice& stream) const;
    void LoadFromBytes(const QByteArray& raw);
    QByteArray SaveToBytes() const;
    // "Can't get cursor on clipboard" / "Can't put cursor on clipboard".
    void LoadFromClipboardFormat();
    void SaveToClipboardFormat() const;

    // The decoded picture, made when needed; a refused image raises "Invalid cursor".
    QImage Handle() const;
    QPoint HotSpot() const;

    std::function<void()> OnChange;

private:
    struct Image;
    std::shared_ptr<Image> m_image;
};

} // namespace kit
