/*
 * Holds the building blocks for store files: values read and written in sequence, records with
 * fields at fixed offsets, and the loading and saving of whole files. StoreReader checks a length
 * or count against the bytes left before using it and marks itself failed, so a caller can read
 * several values and then test ok(). StoreWriter appends the matching layout to a growing buffer.
 */
#include "lumora/engine/StoreIO.h"

#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QFile>

namespace lumora {

QString StoreReader::text(qsizetype maxBytes) {
    const std::int32_t n = int32();
    if (!ok())
        return {};
    // The extra byte is the closing zero: a length of 5 needs 6 bytes left. A negative maxBytes
    // sets no limit.
    if (n < 0 || (maxBytes >= 0 && n > maxBytes) || !has(position(), qsizetype(n) + 1)) {
        fail();
        return {};
    }
    const QByteArray raw = ByteReader::bytes(n);
    skip(1); // the zero byte after the text
    return platform::text::decode(raw);
}

std::int32_t StoreReader::count(qsizetype minRecordBytes) {
    const std::int32_t n = int32();
    if (!ok())
        return 0;
    // Dividing avoids the overflow that multiplying a huge count could cause. With 25 bytes left
    // and records of at least 10, a count of 2 passes and 3 fails.
    if (n < 0 || (minRecordBytes > 0 && qsizetype(n) > remaining() / minRecordBytes)) {
        fail();
        return 0;
    }
    return n;
}

void StoreWriter::int32(std::int32_t v) {
    // The lowest byte goes first: 1000 (0x3E8) is stored as E8 03 00 00.
    const auto u = static_cast<std::uint32_t>(v);
    const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
    m_data.append(b, 4);
}

void StoreWriter::byte(std::uint8_t v) {
    m_data.append(char(v));
}

void StoreWriter::text(const QString& s) {
    const QByteArray raw = platform::text::encode(s);
    // The length counts encoded bytes, not characters, and leaves out the closing zero.
    int32(std::int32_t(raw.size()));
    m_data.append(raw);
    m_data.append('\0');
}

// Longer data is cut and shorter data filled with zeros, so the record holds exactly `size` bytes.
FixedRecord::FixedRecord(const QByteArray& data, qsizetype size) : m_data(data.left(size)) {
    if (m_data.size() < size)
        m_data.append(QByteArray(size - m_data.size(), '\0'));
}

std::int32_t FixedRecord::int32At(qsizetype offset) const {
    Q_ASSERT(offset >= 0 && offset + 4 <= m_data.size());
    return platform::ByteReader(m_data).i32At(offset);
}

void FixedRecord::setInt32(qsizetype offset, std::int32_t v) {
    Q_ASSERT(offset >= 0 && offset + 4 <= m_data.size());
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        m_data[offset + i] = char((u >> (8 * i)) & 0xFF);
}

QString FixedRecord::textAt(qsizetype offset, qsizetype width) const {
    Q_ASSERT(offset >= 0 && offset + width <= m_data.size());
    const QByteArray field = m_data.mid(offset, width);
    const qsizetype end = field.indexOf('\0');
    // A field without a zero byte is read to its full width.
    return platform::text::decode(end < 0 ? field : field.left(end));
}

void FixedRecord::setText(qsizetype offset, qsizetype width, const QString& s) {
    Q_ASSERT(offset >= 0 && width > 0 && offset + width <= m_data.size());
    // Whole characters: a field never ends in half of one.
    QByteArray raw = platform::text::encodeCut(s, width - 1);
    // The zeros end the text and wipe what a longer earlier one left; a width of 8 takes at most 7
    // text bytes. The field keeps its length, so later offsets stay put.
    raw.append(QByteArray(width - raw.size(), '\0'));
    m_data.replace(offset, width, raw);
}

void FixedRecord::clear(qsizetype offset, qsizetype n) {
    Q_ASSERT(offset >= 0 && offset + n <= m_data.size());
    m_data.replace(offset, n, QByteArray(n, '\0'));
}

bool saveStore(const QString& path, const QByteArray& bytes, QString* error) {
    return platform::writeFileAtomic(path, bytes, error);
}

std::optional<QByteArray> loadStore(const QString& path, QString* error) {
    return platform::readFileBytes(path, error);
}

// `bytes` is left empty for every result but StoreLoad::Read.
StoreLoad loadStoreBounded(const QString& path, QByteArray& bytes, qint64 maxBytes) {
    bytes.clear();
    QFile file(path);
    if (!file.exists())
        return StoreLoad::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return StoreLoad::Unreadable;
    if (file.size() > maxBytes)
        return StoreLoad::TooLarge;
    // What the file holds, and one byte more to tell a file that grew while it was read; a grown file is read
    // on in pieces up to one byte past the cap. No buffer is sized by the cap itself.
    bytes = file.read(file.size() + 1);
    while (bytes.size() <= maxBytes && file.error() == QFileDevice::NoError) {
        // With a cap of 100 and 100 bytes read, one more byte is requested: getting it proves the
        // file too large, getting none ends the loop.
        const QByteArray more = file.read(qMin<qint64>(64 * 1024, maxBytes + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > maxBytes) {
        bytes.clear();
        return StoreLoad::TooLarge;
    }
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return StoreLoad::Unreadable;
    }
    return StoreLoad::Read;
}

} // namespace lumora
