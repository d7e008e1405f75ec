#include "kit/pictures/ExGraphics.h"

#include "kit/core/KitUtils.h"
#include "platform/ByteReader.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QIODevice>
#include <QPainter>

namespace kit {

namespace {

// Beyond this an image is refused: icons and cursors are small, and the size bounds every allocation
// made from numbers read out of a file.
constexpr int kMaxSide = 1024;

int rowBytes(int width, int bits) {
    return ((width * bits + 31) / 32) * 4;
}

using platform::appendLe16;
using platform::appendLe32;

QList<QRgb> makePalette256() {
    QList<QRgb> table = {qRgb(0, 0, 0),       qRgb(128, 0, 0),    qRgb(0, 128, 0),   qRgb(128, 128, 0),
                         qRgb(0, 0, 128),     qRgb(128, 0, 128),  qRgb(0, 128, 128), qRgb(192, 192, 192),
                         qRgb(192, 220, 192), qRgb(166, 202, 240)};
    // The cube without its eight corners and without silver, which the system colours hold already.
    static constexpr int levels[] = {0, 44, 86, 135, 192, 255};
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) {
                const bool corner = (r == 0 || r == 255) && (g == 0 || g == 255) && (b == 0 || b == 255);
                const bool silver = r == 192 && g == 192 && b == 192;
                if (!corner && !silver)
                    table.append(qRgb(r, g, b));
            }
    for (int step = 1; step <= 20; ++step) {
        const int grey = (255 * step + 10) / 21;
        table.append(qRgb(grey, grey, grey));
    }
    const QRgb tones[] = {qRgb(255, 128, 128), qRgb(128, 255, 128), qRgb(128, 128, 255),
                          qRgb(255, 255, 128), qRgb(128, 255, 255), qRgb(255, 128, 255),
                          qRgb(255, 192, 128), qRgb(128, 64, 0),    qRgb(64, 0, 128)};
    for (QRgb tone : tones)
        table.append(tone);
    table << qRgb(255, 251, 240) << qRgb(160, 160, 164) << qRgb(128, 128, 128) << qRgb(255, 0, 0) << qRgb(0, 255, 0)
          << qRgb(255, 255, 0) << qRgb(0, 0, 255) << qRgb(255, 0, 255) << qRgb(0, 255, 255) << qRgb(255, 255, 255);
    return table;
}

// A raw icon image (at `offset` of `raw`) turned into a picture; the header and colour table as read.
struct Decoded {
    TRawIconHeader header;
    QList<QRgb> palette;
    QImage picture;
};

// The header and table of a raw image, checked against the bytes there are; raises `invalid`.
Decoded readImageLayout(const QByteArray& raw, int offset, const QString& invalid) {
    Decoded d;
    try {
        d.header = TRawIconHeader::Read(raw, offset);
    } catch (const KitError&) {
        throw KitError(invalid);
    }
    const TRawIconHeader& h = d.header;
    const int height = h.Height / 2;
    if (h.Width < 1 || h.Width > kMaxSide || height < 1 || height > kMaxSide || h.Planes != 1 || h.Compression != 0)
        throw KitError(invalid);
    if (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 16 && h.BitCount != 24 &&
        h.BitCount != 32)
        throw KitError(invalid);
    const int entries = h.ColorTableEntries();
    if (h.BitCount <= 8 && entries > (1 << h.BitCount))
        throw KitError(invalid);
    const qint64 need = qint64(TRawIconHeader::kSize) + 4 * qint64(entries) +
                        qint64(rowBytes(h.Width, h.BitCount)) * height + qint64(rowBytes(h.Width, 1)) * height;
    if (raw.size() - offset < need)
        throw KitError(invalid);
    const int table = offset + TRawIconHeader::kSize;
    for (int i = 0; i < entries; ++i) {
        const auto* e = reinterpret_cast<const uchar*>(raw.constData() + table + 4 * i);
        d.palette.append(qRgb(e[2], e[1], e[0]));
    }
    return d;
}

// The picture of a checked layout: colours through the table, masked pixels transparent.
void decodePixels(const QByteArray& raw, int offset, Decoded& d) {
    const TRawIconHeader& h = d.header;
    const int width = h.Width, height = h.Height / 2, bits = h.BitCount;
    const int colourStart = offset + TRawIconHeader::kSize + 4 * int(d.palette.size());
    const int colourRow = rowBytes(width, bits), maskRow = rowBytes(width, 1);
    const int maskStart = colourStart + colourRow * height;
    const auto* bytes = reinterpret_cast<const uchar*>(raw.constData());
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const uchar* colour = bytes + colourStart + colourRow * (height - 1 - y);
        const uchar* mask = bytes + maskStart + maskRow * (height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (mask[x / 8] & (0x80 >> (x % 8))) {
                out[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            int index = -1;
            QRgb rgb = qRgb(0, 0, 0);
            switch (bits) {
            case 1:
                index = (colour[x / 8] >> (7 - x % 8)) & 1;
                break;
            case 4:
                index = (x % 2 == 0) ? colour[x / 2] >> 4 : colour[x / 2] & 0x0F;
                break;
            case 8:
                index = colour[x];
                break;
            case 16: {
                const int v = colour[2 * x] | (colour[2 * x + 1] << 8);
                rgb = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24:
                rgb = qRgb(colour[3 * x + 2], colour[3 * x + 1], colour[3 * x]);
                break;
            default:
                rgb = qRgb(colour[4 * x + 2], colour[4 * x + 1], colour[4 * x]);
                break;
            }
            if (index >= 0)
                rgb = index < d.palette.size() ? d.palette[index] : qRgb(0, 0, 0);
            out[x] = rgb | 0xFF000000u;
        }
    }
    d.picture = picture;
}

int nearestToBlack(const QList<QRgb>& table) {
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const int r = qRed(table[i]), g = qGreen(table[i]), b = qBlue(table[i]);
        const int distance = r * r + g * g + b * b;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QByteArray readRest(QIODevice& stream, const QString& invalid) {
    QByteArray raw = stream.read(kMaxRawImageSize + 1);
    if (raw.size() > kMaxRawImageSize)
        throw KitError(invalid);
    return raw;
}

void writeAll(QIODevice& stream, const QByteArray& raw) {
    if (stream.write(raw) != raw.size())
        throw KitError(QStringLiteral("Stream write error"));
}

} // namespace

const QList<QRgb>& ExPalette2() {
    static const QList<QRgb> table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    return table;
}

const QList<QRgb>& ExPalette256() {
    static const QList<QRgb> table = makePalette256();
    return table;
}

TRawIconHeader TRawIconHeader::Read(const QByteArray& raw, int offset) {
    platform::ByteReader in(raw);
    if (offset < 0 || !in.has(offset, kSize) || in.u32At(offset) != quint32(kSize))
        throw KitError(QStringLiteral("Invalid Icon"));
    TRawIconHeader h;
    h.Width = qint32(in.u32At(offset + 4));
    h.Height = qint32(in.u32At(offset + 8));
    h.Planes = in.u16At(offset + 12);
    h.BitCount = in.u16At(offset + 14);
    h.Compression = in.u32At(offset + 16);
    h.ImageSize = in.u32At(offset + 20);
    h.ColorsUsed = in.u32At(offset + 32);
    return h;
}

int TRawIconHeader::ColorTableEntries() const {
    if (BitCount > 8)
        return 0;
    if (ColorsUsed != 0)
        return ColorsUsed > 256 ? 257 : int(ColorsUsed);
    return 1 << BitCount;
}

// ---- TExIcon ----

struct TExIcon::Image {
    QByteArray raw;
    // The decoded picture, shared by every copy of the image.
    mutable bool decoded = false;
    mutable Decoded picture;
};

TExIcon::TExIcon() = default;

void TExIcon::changed() {
    if (OnChange)
        OnChange();
}

void TExIcon::setImage(std::shared_ptr<Image> image) {
    m_image = std::move(image);
    changed();
}

void TExIcon::Assign(const TExIcon* other) {
    if (!other) {
        setImage(nullptr);
        return;
    }
    if (other == this)
        return;
    m_pixelFormat = other->m_pixelFormat;
    m_width = other->m_width;
    m_height = other->m_height;
    setImage(other->m_image);
}

void TExIcon::AssignFromBitmap(const QImage& bitmap, QRgb transparent) {
    int bits = 0;
    switch (bitmap.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        bits = 1;
        break;
    case QImage::Format_Indexed8:
        bits = bitmap.colorCount() <= 16 ? 4 : 8;
        break;
    default:
        throw KitError(QStringLiteral("Invalid pixel format"));
    }
    const int width = bitmap.width(), height = bitmap.height();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw KitError(QStringLiteral("Invalid Icon"));

    QList<QRgb> source = bitmap.colorTable();
    if (bits == 1 && source.isEmpty())
        source = ExPalette2();
    const int entries = 1 << bits;
    QList<QRgb> table = source.mid(0, entries);
    while (table.size() < entries)
        table.append(qRgb(0, 0, 0));
    const int black = nearestToBlack(source);
    const QRgb key = transparent & RGB_MASK;

    const int colourRow = rowBytes(width, bits), maskRow = rowBytes(width, 1);
    QByteArray colour(colourRow * height, '\0');
    QByteArray mask(maskRow * height, '\0');
    for (int y = 0; y < height; ++y) {
        auto* c = reinterpret_cast<uchar*>(colour.data()) + colourRow * (height - 1 - y);
        auto* m = reinterpret_cast<uchar*>(mask.data()) + maskRow * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            int index = bitmap.pixelIndex(x, y);
            if (index >= 0 && index < source.size() && (source[index] & RGB_MASK) == key) {
                m[x / 8] |= uchar(0x80 >> (x % 8));
                index = black;
            }
            switch (bits) {
            case 1:
                if (index & 1)
                    c[x / 8] |= uchar(0x80 >> (x % 8));
                break;
            case 4:
                c[x / 2] |= uchar((index & 0x0F) << (x % 2 == 0 ? 4 : 0));
                break;
            default:
                c[x] = uchar(index);
                break;
            }
        }
    }

    QByteArray raw;
    raw.reserve(TRawIconHeader::kSize + 4 * entries + colour.size() + mask.size());
    appendLe32(raw, TRawIconHeader::kSize);
    appendLe32(raw, quint32(width));
    appendLe32(raw, quint32(height * 2));
    appendLe16(raw, 1);
    appendLe16(raw, quint16(bits));
    appendLe32(raw, 0); // no compression
    appendLe32(raw, quint32(colour.size()));
    appendLe32(raw, 0); // resolutions
    appendLe32(raw, 0);
    appendLe32(raw, 0); // the whole table is used
    appendLe32(raw, 0);
    for (QRgb rgb : table) {
        raw.append(char(qBlue(rgb)));
        raw.append(char(qGreen(rgb)));
        raw.append(char(qRed(rgb)));
        raw.append('\0');
    }
    raw += colour;
    raw += mask;
    LoadFromBytes(raw);
}

void TExIcon::handleNeeded() const {
    if (!m_image)
        return;
    if (!m_image->decoded) {
        if (m_image->raw.size() < TRawIconHeader::kSize)
            throw KitError(QStringLiteral("Invalid Icon"));
        // An image of nothing but its header makes no picture and no error.
        if (m_image->raw.size() == TRawIconHeader::kSize)
            return;
        Decoded d = readImageLayout(m_image->raw, 0, QStringLiteral("Invalid Icon"));
        if (d.header.BitCount != 1 && d.header.BitCount != 4 && d.header.BitCount != 8)
            throw KitError(QStringLiteral("Invalid pixel format for ExIcon"));
        decodePixels(m_image->raw, 0, d);
        m_image->picture = std::move(d);
        m_image->decoded = true;
    }
    const TRawIconHeader& h = m_image->picture.header;
    m_pixelFormat = h.BitCount == 1   ? TPixelFormat::pf1bit
                    : h.BitCount == 4 ? TPixelFormat::pf4bit
                                      : TPixelFormat::pf8bit;
    m_width = h.Width;
    m_height = h.Height / 2;
}

void TExIcon::Draw(QPainter& painter, const QRect& rect) const {
    const QImage picture = Handle();
    if (!picture.isNull())
        painter.drawImage(rect, picture);
}

bool TExIcon::GetEmpty() const {
    return !m_image;
}

int TExIcon::GetWidth() const {
    handleNeeded();
    return m_width;
}

int TExIcon::GetHeight() const {
    handleNeeded();
    return m_height;
}

void TExIcon::SetWidth(int width) {
    if (!GetEmpty())
        throw KitError(QStringLiteral("Can't resize icon"));
    m_width = width;
    changed();
}

void TExIcon::SetHeight(int height) {
    if (!GetEmpty())
        throw KitError(QStringLiteral("Can't resize icon"));
    m_height = height;
    changed();
}

QList<QRgb> TExIcon::GetPalette() const {
    handleNeeded();
    if (m_image && m_image->decoded)
        return m_image->picture.palette;
    return {};
}

void TExIcon::SaveToFile(const QString& fileName) const {
    const QByteArray image = SaveToBytes();
    const TRawIconHeader h = readImageLayout(image, 0, QStringLiteral("Invalid Icon")).header;
    const int entries = h.ColorTableEntries();
    QByteArray file;
    appendLe16(file, 0);
    appendLe16(file, 1);
    appendLe16(file, 1);
    file.append(char(h.Width >= 256 ? 0 : h.Width));
    file.append(char(h.Height / 2 >= 256 ? 0 : h.Height / 2));
    file.append(char(entries >= 256 ? 0 : entries));
    file.append('\0');
    appendLe16(file, 1);
    appendLe16(file, h.BitCount);
    appendLe32(file, quint32(image.size()));
    appendLe32(file, 22);
    file += image;

    platform::SaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit())
        throw KitError(QStringLiteral("Unable to create file (%1)").arg(fileName));
}

void TExIcon::LoadFromStream(QIODevice& stream) {
    LoadFromBytes(readRest(stream, QStringLiteral("Invalid Icon")));
}

void TExIcon::SaveToStream(QIODevice& stream) const {
    writeAll(stream, SaveToBytes());
}

void TExIcon::LoadFromBytes(const QByteArray& raw) {
    if (raw.size() > kMaxRawImageSize)
        throw KitError(QStringLiteral("Invalid Icon"));
    if (raw.isEmpty()) {
        setImage(nullptr);
        return;
    }
    auto image = std::make_shared<Image>();
    image->raw = raw;
    setImage(std::move(image));
}

QByteArray TExIcon::SaveToBytes() const {
    if (!m_image)
        throw KitError(QStringLiteral("Invalid ex icon"));
    return m_image->raw;
}

void TExIcon::LoadFromClipboardFormat() {
    throw KitError(QStringLiteral("Clipboard not supported for icons"));
}

void TExIcon::SaveToClipboardFormat() const {
    throw KitError(QStringLiteral("Clipboard not supported for icons"));
}

QImage TExIcon::Handle() const {
    handleNeeded();
    return m_image && m_image->decoded ? m_image->picture.picture : QImage();
}

TPixelFormat TExIcon::PixelFormat() const {
    handleNeeded();
    return m_pixelFormat;
}

int TExIcon::BitsPerPixel() const {
    switch (PixelFormat()) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    default:
        throw KitError(QStringLiteral("Invalid pixel format in TExIcon"));
    }
}

int TExIcon::ColorCount() const {
    return 1 << BitsPerPixel();
}

// ---- TExCursor ----

struct TExCursor::Image {
    QByteArray raw;
    mutable bool decoded = false;
    mutable QImage picture;
};

TExCursor::TExCursor() = default;

void TExCursor::Assign(const TExCursor* other) {
    if (other == this)
        return;
    m_image = other ? other->m_image : nullptr;
    if (OnChange)
        OnChange();
}

void TExCursor::Draw(QPainter& painter, const QRect& rect) const {
    const QImage picture = Handle();
    if (!picture.isNull())
        painter.drawImage(rect.topLeft(), picture);
}

bool TExCursor::GetEmpty() const {
    return !m_image;
}

void TExCursor::SetWidth(int) {
    throw KitError(QStringLiteral("Can't set cursor size"));
}

void TExCursor::SetHeight(int) {
    throw KitError(QStringLiteral("Can't set cursor size"));
}

void TExCursor::LoadFromStream(QIODevice& stream) {
    LoadFromBytes(readRest(stream, QStringLiteral("Invalid cursor")));
}

void TExCursor::SaveToStream(QIODevice& stream) const {
    writeAll(stream, SaveToBytes());
}

void TExCursor::LoadFromBytes(const QByteArray& raw) {
    if (raw.size() > kMaxRawImageSize)
        throw KitError(QStringLiteral("Invalid cursor"));
    if (raw.isEmpty()) {
        m_image = nullptr;
    } else {
        m_image = std::make_shared<Image>();
        m_image->raw = raw;
    }
    if (OnChange)
        OnChange();
}

QByteArray TExCursor::SaveToBytes() const {
    if (!m_image)
        throw KitError(QStringLiteral("Invalid cursor"));
    return m_image->raw;
}

void TExCursor::LoadFromClipboardFormat() {
    throw KitError(QStringLiteral("Can't get cursor on clipboard"));
}

void TExCursor::SaveToClipboardFormat() const {
    throw KitError(QStringLiteral("Can't put cursor on clipboard"));
}

QImage TExCursor::Handle() const {
    if (!m_image)
        return {};
    if (!m_image->decoded) {
        const QString invalid = QStringLiteral("Invalid cursor");
        if (m_image->raw.size() < 4)
            throw KitError(invalid);
        Decoded d = readImageLayout(m_image->raw, 4, invalid);
        decodePixels(m_image->raw, 4, d);
        m_image->picture = d.picture;
        m_image->decoded = true;
    }
    return m_image->picture;
}

QPoint TExCursor::HotSpot() const {
    if (!m_image || m_image->raw.size() < 4)
        return {};
    platform::ByteReader in(m_image->raw);
    return {in.u16At(0), in.u16At(2)};
}

} // namespace kit
