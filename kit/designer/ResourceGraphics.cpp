/*
 * Builds, measures and exports the data of icons, cursors and bitmaps, and of the groups that list
 * icons and cursors by number. Once a resource has data, its sizes, formats and entry counts are
 * read back from those bytes instead of being stored beside them. A new group stores an empty
 * header, joins its module, creates one image that joins as well, and then lists that image in an
 * entry of its own. Export sends a file header chosen by the class and then the unchanged bytes,
 * while groups refuse it. Failures are raised as KitError.
 */
#include "kit/designer/ResourceGraphics.h"

#include "kit/core/KitUtils.h"
#include "platform/ByteReader.h"

#include <QtEndian>

namespace kit {

namespace {

using platform::appendLe16;
using platform::appendLe32;
using platform::ByteReader;

void putU8(QByteArray& b, int v) {
    b.append(char(quint8(v)));
}
// A short write counts as a failure too: QIODevice::write returns the number of bytes taken, or -1
// on an error, and both differ from the size asked for.
void write(QIODevice& stream, const QByteArray& bytes) {
    if (stream.write(bytes) != bytes.size())
        throw KitError(stream.errorString());
}

constexpr int kHeaderSize = 40;
constexpr int kGroupHeaderSize = 6;
constexpr int kGroupEntrySize = 14;

// The 40-byte bitmap information header of an image `height` rows high (an icon passes twice its height).
QByteArray infoHeader(int width, int height, int bitCount) {
    // The fields come to 4 + 4 + 4 + 2 + 2 = 16 bytes, and the 24 zeros bring them to the 40
    // announced in the first field.
    QByteArray h;
    appendLe32(h, kHeaderSize);
    appendLe32(h, quint32(width));
    appendLe32(h, quint32(height));
    appendLe16(h, 1);
    appendLe16(h, quint16(bitCount));
    h.append(QByteArray(24, '\0')); // no compression, size, resolution and colour counts 0
    return h;
}

// A colour-table entry is stored as blue, green, red and a zero byte, so qRgb(128, 0, 0) becomes
// 0, 0, 128, 0.
void putColour(QByteArray& b, QRgb c) {
    putU8(b, qBlue(c));
    putU8(b, qGreen(c));
    putU8(b, qRed(c));
    putU8(b, 0);
}

// The system's 16 colours.
const QRgb kSystem16[16] = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Rounds a row up to whole 32-bit units: 33 pixels at 1 bit give (33 + 31) / 32 = 2 units, so 8
// bytes, and 32 pixels at 4 bits give 159 / 32 = 4 units, so 16 bytes.
int rowBytes(int width, int bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

} // namespace

// ---- TGraphicsResource ----

void TGraphicsResource::WriteFileHeader(QIODevice&, qint64) const {}

void TGraphicsResource::ExportToStream(QIODevice& stream) const {
    // The header goes out first through the virtual call, so an override that throws, as the
    // icon's does on data under 40 bytes, stops the export before the data are written.
    WriteFileHeader(stream, m_data.size());
    write(stream, m_data);
}

// ---- TIconResource ----

namespace {
struct IconHeader {
    int width = 0, height = 0, bitCount = 0;
    quint32 compression = 0;
};
// The stored height counts the colour rows and the mask rows together, so it is halved: 64 in the
// header means an icon 32 rows high. Width, Height and PixelFormat deal with empty data before
// they call this, because anything under 40 bytes throws.
IconHeader iconHeader(const QByteArray& data) {
    if (data.size() < kHeaderSize)
        throw KitError(QStringLiteral("Invalid icon resource"));
    ByteReader in(data);
    return {qint32(in.u32At(4)), qint32(in.u32At(8)) / 2, in.u16At(14), in.u32At(16)};
}
} // namespace

int TIconResource::Width() const {
    return m_data.isEmpty() ? m_width : iconHeader(m_data).width;
}

int TIconResource::Height() const {
    return m_data.isEmpty() ? m_height : iconHeader(m_data).height;
}

TPixelFormat TIconResource::PixelFormat() const {
    if (m_data.isEmpty())
        return m_pixelFormat;
    const IconHeader h = iconHeader(m_data);
    switch (h.bitCount) {
    case 1:
        return TPixelFormat::pf1bit;
    case 4:
        return TPixelFormat::pf4bit;
    case 8:
        return TPixelFormat::pf8bit;
    case 16:
        // Uncompressed 16-bit pixels use 5 bits a channel, hence 15. Compression 3 means that bit
        // masks describe the channels; it is reported as 16-bit without looking at the masks.
        if (h.compression == 0)
            return TPixelFormat::pf15bit;
        return h.compression == 3 ? TPixelFormat::pf16bit : TPixelFormat::pfCustom;
    case 24:
        return TPixelFormat::pf24bit;
    case 32:
        return h.compression == 0 ? TPixelFormat::pf32bit : TPixelFormat::pfCustom;
    default:
        return TPixelFormat::pfCustom;
    }
}

int TIconResource::BitsPerPixel() const {
    switch (PixelFormat()) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf16bit:
        return 16;
    // Formats that PixelFormat can return, such as pf15bit, pf24bit and pf32bit, end here as well,
    // and ColorCount throws with them.
    default:
        throw KitError(QStringLiteral("Invalid pixel format in TIconResource"));
    }
}

void TIconResource::SetPixelFormat(TPixelFormat format) {
    // Once there are data, their header decides the format and the remembered value is no longer
    // read, so a late change is refused instead of being silently ignored. The two size setters
    // follow the same rule.
    if (!m_data.isEmpty())
        throw KitError(QStringLiteral("Can't change icon pixel format"));
    m_pixelFormat = format;
}

void TIconResource::SetWidth(int width) {
    if (!m_data.isEmpty())
        throw KitError(QStringLiteral("Can't change icon width"));
    m_width = width;
}

void TIconResource::SetHeight(int height) {
    if (!m_data.isEmpty())
        throw KitError(QStringLiteral("Can't change icon height"));
    m_height = height;
}

void TIconResource::InitNew() {
    // Format and size are checked before m_data is assigned, so a refused request leaves the data
    // as they were. For 32 x 32 at 4 bits the result is 40 + 16 * 4 + 16 * 32 + 4 * 32 = 744
    // bytes.
    const int bits = BitsPerPixel();
    // The icon format holds sizes up to 256; anything else is no icon.
    if (m_width < 1 || m_width > 256 || m_height < 1 || m_height > 256)
        throw KitError(QStringLiteral("Invalid icon size"));
    QByteArray data = infoHeader(m_width, m_height * 2, bits);
    if (bits == 1) {
        for (QRgb c : ExPalette2())
            putColour(data, c);
    } else if (bits == 4) {
        for (QRgb c : kSystem16)
            putColour(data, c);
    } else if (bits == 8) {
        for (QRgb c : ExPalette256())
            putColour(data, c);
    }
    data.append(QByteArray(qsizetype(rowBytes(m_width, bits)) * m_height, '\0'));
    // The mask has its own row length, independent of the colour depth. A mask bit of 1 over black
    // lets the background show, so a blank 4-bit icon, whose colour 0 is black, is wholly
    // transparent.
    data.append(QByteArray(qsizetype(rowBytes(m_width, 1)) * m_height, char(0xFF)));
    m_data = data;
    // Joining the module comes last because it calls OnAddResource, and a handler may read the
    // data at once.
    TGraphicsResource::InitNew();
}

void TIconResource::WriteFileHeader(QIODevice& stream, qint64 dataSize) const {
    const IconHeader h = iconHeader(m_data);
    QByteArray b;
    appendLe16(b, 0);
    appendLe16(b, 1);
    appendLe16(b, 1);
    // One byte holds the size, so 256 is stored as 0, which is how the icon format writes 256.
    putU8(b, h.width);
    putU8(b, h.height);
    // 4 bits give 1 << 4 = 16 colours; from 8 bits up the count does not fit a byte and 0 is
    // written.
    putU8(b, h.bitCount < 8 ? 1 << h.bitCount : 0);
    putU8(b, 0);
    appendLe16(b, 1);
    appendLe16(b, quint16(h.bitCount));
    appendLe32(b, quint32(dataSize));
    appendLe32(b, 22);
    write(stream, b);
}

// ---- TCursorResource ----

void TCursorResource::InitNew() {
    QByteArray data;
    appendLe16(data, 0); // hot spot
    appendLe16(data, 0);
    data.append(infoHeader(32, 64, 1));
    putColour(data, qRgb(0, 0, 0));
    putColour(data, qRgb(255, 255, 255));
    // A row of 32 one-bit pixels takes 4 bytes, so 32 rows take 128 for the colour bits and
    // another 128 for the mask.
    data.append(QByteArray(128, '\0'));
    data.append(QByteArray(128, char(0xFF)));
    m_data = data;
    TGraphicsResource::InitNew();
}

void TCursorResource::WriteFileHeader(QIODevice& stream, qint64 dataSize) const {
    QByteArray b;
    appendLe16(b, 0);
    appendLe16(b, 2);
    appendLe16(b, 1);
    putU8(b, kSystemCursorSize);
    putU8(b, kSystemCursorSize);
    putU8(b, 2);
    putU8(b, 0);
    appendLe16(b, 1);
    appendLe16(b, 1);
    appendLe32(b, quint32(dataSize));
    appendLe32(b, 22);
    write(stream, b);
}

// ---- TBitmapResource ----

namespace {
// Where the bits of a bitmap begin, counted from its information header; 0 when the data are no bitmap.
qint64 bitsOffset(const QByteArray& data) {
    if (data.size() < 16)
        return 0;
    ByteReader in(data);
    const qint64 headerSize = in.u32At(0);
    // The core header has its bit count at offset 10 and no colour count, so the table is taken as
    // full: 8 bits give 12 + 3 * 256 = 780, while 24 bits give 12.
    if (headerSize == 12) // the old core header: 3-byte colours
        return 12 + (in.u16At(10) <= 8 ? 3 * (1 << in.u16At(10)) : 0);
    if (headerSize < kHeaderSize || data.size() < kHeaderSize)
        return 0;
    const int bitCount = in.u16At(14);
    const quint32 compression = in.u32At(16);
    qint64 colours = in.u32At(32);
    // A colour count of 0 stands for a full table at up to 8 bits: 4 bits give 16 colours and an
    // offset of 40 + 64 = 104.
    if (colours == 0 && bitCount <= 8)
        colours = qint64(1) << bitCount;
    qint64 offset = headerSize + 4 * colours;
    // Longer headers hold the masks inside themselves, so the 12 bytes are added just for the
    // 40-byte one: a 16-bit image without a colour table then starts at 52.
    if (headerSize == kHeaderSize && compression == 3) // bit-field masks follow the header
        offset += 12;
    return offset;
}
} // namespace

void TBitmapResource::WriteFileHeader(QIODevice& stream, qint64 dataSize) const {
    QByteArray b("BM");
    appendLe32(b, quint32(14 + dataSize));
    appendLe32(b, 0);
    // File offsets count from the start of the file, so the 14 bytes of this header are added to
    // the offset within the data.
    appendLe32(b, quint32(14 + bitsOffset(m_data)));
    write(stream, b);
}

QImage TBitmapResource::GetPicture() const {
    const qint64 offset = bitsOffset(m_data);
    if (offset <= 0 || offset > m_data.size())
        return {};
    // The image decoder expects a complete bitmap file, so the missing file header is put in front
    // of a copy of the data. Bytes it can't decode give a null image.
    QByteArray file("BM");
    appendLe32(file, quint32(14 + m_data.size()));
    appendLe32(file, 0);
    appendLe32(file, quint32(14 + offset));
    file.append(m_data);
    return QImage::fromData(file, "BMP");
}

// ---- groups ----

int TGroupResource::EntryCount() const {
    if (m_data.size() < kGroupHeaderSize)
        return 0;
    // Bounds the stored count by the whole entries present: 34 bytes hold (34 - 6) / 14 = 2
    // entries, even when the header says 5.
    return std::min<int>(ByteReader(m_data).u16At(4), int((m_data.size() - kGroupHeaderSize) / kGroupEntrySize));
}

int TGroupResource::EntryImageId(int index) const {
    if (index < 0 || index >= EntryCount())
        return -1;
    // The ID fills the last two bytes of an entry; for entry 1 it is at 6 + 14 + 12 = 32.
    return ByteReader(m_data).u16At(kGroupHeaderSize + qint64(index) * kGroupEntrySize + 12);
}

TResource* TGroupResource::ImageResource(int index) const {
    const int id = EntryImageId(index);
    if (id < 0)
        return nullptr;
    // A group's type is its image type plus 11, so 12 leads to cursors (1) and 14 to icons (3).
    const int type = int(ResourceType()) - 11;
    for (int i = 0; i < Module()->ResourceCount(); ++i) {
        TResource* r = Module()->Resources(i);
        if (r->StoredType() == TResourceId(quint16(type)) && r->Name() == TResourceId(quint16(id)))
            return r;
    }
    return nullptr;
}

void TGroupResource::ExportToStream(QIODevice&) const {
    throw KitError(QStringLiteral("Not yet implemented"));
}

namespace {
// Raises the count of a group's header by one and appends the entry.
void appendEntry(QByteArray& data, const QByteArray& entry) {
    // The count sits at offset 4, so the data must already hold the 6-byte header.
    const quint16 count = ByteReader(data).u16At(4) + 1;
    qToLittleEndian(count, data.data() + 4);
    data.append(entry);
}
} // namespace

void TIconGroupResource::InitNew() {
    QByteArray header;
    appendLe16(header, 0);
    appendLe16(header, 1);
    appendLe16(header, 0);
    // The header must be in place before the group joins the module, since AddResource may index
    // the group and calls OnAddResource.
    m_data = header;
    TGroupResource::InitNew();

    TResourceModule* module = Module();
    // The group is already in the module, so a numeric name of its own counts as used when the
    // image's ID is chosen.
    auto* icon =
        new TIconResource(module, TResourceId(), QByteArray(), TResourceId(quint16(module->GetUniqueResourceId())));
    try {
        icon->SetPixelFormat(PixelFormat);
        icon->SetWidth(Width);
        icon->SetHeight(Height);
        icon->InitNew();
    } catch (...) {
        delete icon;
        throw;
    }
    // The entry is made after the image, because it records the finished data's size and the ID by
    // which ImageResource finds the image.
    const int bits = icon->BitsPerPixel();
    QByteArray entry;
    putU8(entry, Width);
    putU8(entry, Height);
    putU8(entry, bits < 8 ? 1 << bits : 0);
    putU8(entry, 0);
    appendLe16(entry, 1);
    appendLe16(entry, quint16(bits));
    appendLe32(entry, quint32(icon->Data().size()));
    appendLe16(entry, icon->Name().Number);
    appendEntry(m_data, entry);
    // The entry went straight into m_data and not through SetData, so the module's index of listed
    // images has to be marked stale here.
    groupChanged();
    if (module->OnChangeResource)
        module->OnChangeResource(module, this);
}

void TCursorGroupResource::InitNew() {
    QByteArray header;
    appendLe16(header, 0);
    appendLe16(header, 2);
    appendLe16(header, 0);
    m_data = header;
    TGroupResource::InitNew();

    TResourceModule* module = Module();
    auto* cursor =
        new TCursorResource(module, TResourceId(), QByteArray(), TResourceId(quint16(module->GetUniqueResourceId())));
    try {
        cursor->InitNew();
    } catch (...) {
        delete cursor;
        throw;
    }
    QByteArray entry;
    appendLe16(entry, kSystemCursorSize);
    // The height is doubled, as in the image's own header, to cover colour and mask rows. Cursor
    // entries use two bytes each for width and height, where icon entries use one byte each for
    // width, height, colour count and a zero.
    appendLe16(entry, kSystemCursorSize * 2);
    appendLe16(entry, 1);
    appendLe16(entry, 1);
    appendLe32(entry, quint32(cursor->Data().size()));
    appendLe16(entry, cursor->Name().Number);
    appendEntry(m_data, entry);
    groupChanged();
    if (module->OnChangeResource)
        module->OnChangeResource(module, this);
}

// ---- pictures ----

void TIconResource::GetPicture(TExIcon& picture) const {
    if (m_data.isEmpty()) {
        picture.Assign(nullptr);
        return;
    }
    picture.LoadFromBytes(m_data);
}

void TIconResource::SetPicture(const TExIcon& picture) {
    // Assigning m_data directly leaves the module's index valid, since that is built from the
    // entries of groups and not from image data.
    m_data = picture.SaveToBytes();
    Modified = true;
}

void TCursorResource::GetPicture(TExCursor& picture) const {
    if (m_data.isEmpty()) {
        picture.Assign(nullptr);
        return;
    }
    picture.LoadFromBytes(m_data);
}

void TCursorResource::SetPicture(const TExCursor& picture) {
    m_data = picture.SaveToBytes();
    Modified = true;
}

} // namespace kit
