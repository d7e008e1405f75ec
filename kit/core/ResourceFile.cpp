/*
 * Converts between lists of resources and the bytes of a compiled resource file, and reads or
 * replaces such bytes at the end of a program file. Parsing and building work in memory, while the
 * functions that take a path move the bytes without parsing them. To edit a program's resources a
 * caller therefore chains ReadProgramResourceBlock, ReadResFile, a change to the list,
 * WriteResFile and WriteProgramResourceBlock. Sizes found in the bytes are compared with what is
 * really there before they serve as offsets or lengths. No state is kept between calls.
 */
#include "kit/core/ResourceFile.h"

#include "kit/core/KitError.h"
#include "platform/ByteReader.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <algorithm>

namespace kit {

namespace {

using platform::appendLe16;
using platform::appendLe32;
using platform::ByteReader;

// Adding 3 and clearing the two low bits rounds up: 5 becomes 8, and 8 stays 8.
qint64 resourceAlign4(qint64 n) {
    return (n + 3) & ~qint64(3);
}

[[noreturn]] void resourceDamaged(const QString& source) {
    throw KitError(QStringLiteral("Invalid resource data in %1").arg(source));
}

// A type or name at `pos`, ending before `end`: 0xFFFF and a number, or a zero-terminated UTF-16 text.
TResourceId readResourceId(const QByteArray& b, qint64& pos, qint64 end, const QString& source) {
    ByteReader in(b);
    if (pos + 2 > end)
        resourceDamaged(source);
    if (in.u16At(pos) == 0xFFFF) {
        if (pos + 4 > end)
            resourceDamaged(source);
        const TResourceId id(in.u16At(pos + 2));
        pos += 4;
        return id;
    }
    QString text;
    // Each unit is checked against `end` before it is read, so a text without its terminating zero
    // fails at the end of the header instead of running on into the data.
    for (;;) {
        if (pos + 2 > end)
            resourceDamaged(source);
        const quint16 c = in.u16At(pos);
        pos += 2;
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return TResourceId::fromText(text);
}

// Counterpart of readResourceId: the number 6 becomes the bytes FF FF 06 00, the text "AB" becomes
// 41 00 42 00 00 00.
void writeResourceId(QByteArray& b, const TResourceId& id) {
    if (id.IsNumber) {
        appendLe16(b, 0xFFFF);
        appendLe16(b, id.Number);
        return;
    }
    for (const QChar c : id.Text)
        appendLe16(b, c.unicode());
    appendLe16(b, 0);
}

QByteArray resourceTrailerFor(qint64 blockSize) {
    QByteArray t(kResourceTrailerMagic, 8);
    appendLe32(t, quint32(blockSize));
    appendLe32(t, 0);
    return t;
}

// Where the appended block of an open program file starts, and how long it is (0 when there is none).
struct ResourceBlockExtent {
    qint64 start = 0;
    qint64 size = 0;
    bool present = false;
};

ResourceBlockExtent resourceBlockExtent(QFile& file) {
    const qint64 fileSize = file.size();
    // Without a trailer `start` is the file size, so a writer that copies everything before
    // `start` keeps the whole file.
    ResourceBlockExtent extent{fileSize, 0, false};
    if (fileSize < kResourceTrailerSize)
        return extent;
    if (!file.seek(fileSize - kResourceTrailerSize))
        throw KitError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray trailer = file.read(kResourceTrailerSize);
    if (trailer.size() != kResourceTrailerSize)
        throw KitError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    if (!trailer.startsWith(QByteArray(kResourceTrailerMagic, 8)))
        return extent;
    const qint64 size = ByteReader(trailer).u32At(8);
    if (size > kMaxResourceBlockSize || size > fileSize - kResourceTrailerSize)
        resourceDamaged(file.fileName());
    // A file of 1000 bytes whose trailer says 200 has its block at 1000 - 16 - 200 = 784. The
    // check above keeps this from going negative.
    extent.start = fileSize - kResourceTrailerSize - size;
    extent.size = size;
    extent.present = true;
    return extent;
}

void openResourceForReading(QFile& file) {
    if (!file.open(QIODevice::ReadOnly))
        throw KitError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

// ---- TResourceId ----

TResourceId TResourceId::fromText(const QString& text) {
    TResourceId id;
    id.IsNumber = false;
    id.Text = text;
    return id;
}

bool TResourceId::operator==(const TResourceId& other) const {
    if (IsNumber != other.IsNumber)
        return false;
    return IsNumber ? Number == other.Number : Text == other.Text;
}

// ---- compiled resource files ----

QList<TResEntry> ReadResFile(const QByteArray& bytes, const QString& source, bool* is32Bit) {
    if (is32Bit)
        *is32Bit = false;
    if (bytes.size() > kMaxResourceBlockSize)
        resourceDamaged(source);
    QList<TResEntry> entries;
    ByteReader in(bytes);
    const qint64 size = bytes.size();
    qint64 pos = 0;
    // A rest of 8 bytes or fewer ends the loop without an error, so empty input gives an empty
    // list.
    while (size - pos > 8) {
        const qint64 dataSize = in.u32At(pos);
        const qint64 headerSize = in.u32At(pos + 4);
        // The smallest header: two sizes, two empty texts, the fixed fields.
        if (headerSize < 28 || headerSize > size - pos || dataSize > size - pos - headerSize)
            resourceDamaged(source);
        const qint64 headerEnd = pos + headerSize;
        qint64 p = pos + 8;
        TResEntry e;
        e.Type = readResourceId(bytes, p, headerEnd, source);
        e.Name = readResourceId(bytes, p, headerEnd, source);
        // Entries start on 4-byte boundaries, so aligning the absolute position also aligns within
        // the entry. With the text "AB" (6 bytes) and a number (4 bytes) the first entry's ids end
        // at 8 + 10 = 18, and the fixed fields start at 20.
        p = resourceAlign4(p);
        if (p + 16 > headerEnd)
            resourceDamaged(source);
        e.DataVersion = in.u32At(p);
        e.MemoryFlags = in.u16At(p + 4);
        e.Language = in.u16At(p + 6);
        e.Version = in.u32At(p + 8);
        e.Characteristics = in.u32At(p + 12);
        // Such an entry is left out of the list wherever it stands, not just at the front.
        const bool empty =
            dataSize == 0 && e.Type.IsNumber && e.Type.Number == 0 && e.Name.IsNumber && e.Name.Number == 0;
        if (empty) {
            if (is32Bit)
                *is32Bit = true;
        } else {
            if (entries.size() >= kMaxResourceCount)
                throw KitError(QStringLiteral("Too many resources in %1").arg(source));
            e.Data = bytes.mid(headerEnd, dataSize);
            entries.append(std::move(e));
        }
        // When the last entry lacks its padding this lands up to 3 bytes past the end; the signed
        // difference in the loop condition is then negative and the loop stops.
        pos = resourceAlign4(headerEnd + dataSize);
    }
    return entries;
}

QByteArray WriteResFile(const QList<TResEntry>& entries) {
    QByteArray out;
    auto writeEntry = [&out](const TResEntry& e) {
        QByteArray header;
        writeResourceId(header, e.Type);
        writeResourceId(header, e.Name);
        // The two size fields are not in `header` yet, but they count for its alignment and,
        // below, for the header size written.
        while ((8 + header.size()) % 4 != 0)
            header.append('\0');
        appendLe32(header, e.DataVersion);
        appendLe16(header, e.MemoryFlags);
        appendLe16(header, e.Language);
        appendLe32(header, e.Version);
        appendLe32(header, e.Characteristics);
        appendLe32(out, quint32(e.Data.size()));
        appendLe32(out, quint32(8 + header.size()));
        out.append(header);
        out.append(e.Data);
        while (out.size() % 4 != 0)
            out.append('\0');
    };
    // The default entry comes out as 32 bytes with data size 0 and header size 32: 8 for the
    // sizes, 4 for each id, 16 for the fixed fields. ReadResFile takes it as the mark of a 32-bit
    // file.
    writeEntry(TResEntry{});
    for (const TResEntry& e : entries)
        writeEntry(e);
    return out;
}

QByteArray ReadProgramResourceBlock(const QString& path) {
    QFile file(path);
    openResourceForReading(file);
    const ResourceBlockExtent extent = resourceBlockExtent(file);
    if (!extent.present)
        return {};
    if (!file.seek(extent.start))
        throw KitError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray block = file.read(extent.size);
    if (block.size() != extent.size)
        resourceDamaged(path);
    return block;
}

void WriteProgramResourceBlock(const QString& path, const QByteArray& block) {
    if (block.size() > kMaxResourceBlockSize)
        throw KitError(QStringLiteral("Too many resources for %1").arg(path));
    QFile source(path);
    openResourceForReading(source);
    // A damaged trailer raises an error here, before any output is opened.
    const ResourceBlockExtent extent = resourceBlockExtent(source);
    const QFileDevice::Permissions permissions = source.permissions();
    if (!source.seek(0))
        throw KitError(QStringLiteral("%1: %2").arg(path, source.errorString()));

    platform::SaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw KitError(QStringLiteral("%1: %2").arg(path, out.errorString()));
    // Copying ends where the old block starts, so repeated calls replace the block rather than
    // stacking a new one behind the old.
    qint64 left = extent.start;
    while (left > 0) {
        const QByteArray chunk = source.read(std::min<qint64>(left, 1 << 20));
        // An empty chunk while bytes are still due means a read error or a file that has become
        // shorter; either way the new copy is given up.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            throw KitError(
                QStringLiteral("%1: %2").arg(path, chunk.isEmpty() ? source.errorString() : out.errorString()));
        }
        left -= chunk.size();
    }
    // With an empty block no trailer is written either, which is how a file without resources
    // looks to resourceBlockExtent.
    if (!block.isEmpty()) {
        const QByteArray tail = block + resourceTrailerFor(block.size());
        if (out.write(tail) != tail.size()) {
            out.cancelWriting();
            throw KitError(QStringLiteral("%1: %2").arg(path, out.errorString()));
        }
    }
    // The program must stay executable: its permissions are set on the new file, not left to chance.
    if (!out.setPermissions(permissions) || !out.commit())
        throw KitError(QStringLiteral("%1: %2").arg(path, out.errorString()));
}

QByteArray ReadResourceFileBytes(const QString& path) {
    QFile file(path);
    openResourceForReading(file);
    if (file.size() > kMaxResourceBlockSize)
        resourceDamaged(path);
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error, so a short read shows up by comparing
    // sizes.
    if (bytes.size() != file.size())
        throw KitError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace kit
