#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <utility>

// Little-endian fields of binary files and records: one checked reader for every format that reads them
// (the kit's archive, resource blocks and icons, the mail client's stores).
namespace platform {

// Reads fields from bytes, in order from a position that moves on, or at a given position. Every read is
// checked against the data: a read that would start before the data or end past it (or a negative
// length) gives 0 (or no bytes), leaves the position where it was and marks the reader failed, so damaged
// input never makes a reader look beyond its data. A caller may make a series of reads and ask ok() once.
class ByteReader {
public:
    // The data are shared, not copied; raw memory can be read through QByteArray::fromRawData.
    explicit ByteReader(QByteArray data) : m_data(std::move(data)) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    qsizetype size() const { return m_data.size(); }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    // Whether `n` bytes at `pos` lie inside the data.
    bool has(qsizetype pos, qsizetype n) const { return pos >= 0 && n >= 0 && pos <= m_data.size() - n; }

    // Moves to `pos` (0 to size()); anything else fails.
    void seek(qsizetype pos) {
        if (has(pos, 0))
            m_pos = pos;
        else
            m_ok = false;
    }
    void skip(qsizetype n) { seek(n < 0 ? -1 : m_pos + std::min(n, remaining() + 1)); }

    quint8 u8() { return quint8(advance(1, u8At(m_pos))); }
    quint16 u16() { return quint16(advance(2, u16At(m_pos))); }
    quint32 u32() { return quint32(advance(4, u32At(m_pos))); }
    qint32 i32() { return qint32(u32()); }
    quint64 u64() { return advance(8, valueAt(m_pos, 8)); }
    qint64 i64() { return qint64(u64()); }
    QByteArray bytes(qsizetype n) {
        if (!has(m_pos, n)) {
            m_ok = false;
            return {};
        }
        QByteArray b = m_data.mid(m_pos, n);
        m_pos += n;
        return b;
    }

    // The field at `pos`; the position stays.
    quint8 u8At(qsizetype pos) { return quint8(valueAt(pos, 1)); }
    quint16 u16At(qsizetype pos) { return quint16(valueAt(pos, 2)); }
    quint32 u32At(qsizetype pos) { return quint32(valueAt(pos, 4)); }
    qint32 i32At(qsizetype pos) { return qint32(valueAt(pos, 4)); }
    quint64 u64At(qsizetype pos) { return valueAt(pos, 8); }
    qint64 i64At(qsizetype pos) { return qint64(valueAt(pos, 8)); }
    // Copies the `n` bytes at `pos` to `out`, for fixed fields read in bulk without a buffer of their own;
    // a failed copy zeroes `out` and marks the reader failed.
    void copyAt(qsizetype pos, char* out, qsizetype n) {
        if (!has(pos, n)) {
            m_ok = false;
            std::memset(out, 0, std::size_t(std::max<qsizetype>(n, 0)));
            return;
        }
        if (n > 0)
            std::memcpy(out, m_data.data_ptr().data() + pos, std::size_t(n));
    }

private:
    quint64 valueAt(qsizetype pos, int width) {
        if (!has(pos, width)) {
            m_ok = false;
            m_lastFailed = true;
            return 0;
        }
        m_lastFailed = false;
        // The array's own pointer, not constData(): for an empty array that gives a shared one-byte
        // object, and an optimising compiler that cannot relate size() to it warns of a read past it on
        // the path has() has already ruled out.
        const auto* p = reinterpret_cast<const uchar*>(m_data.data_ptr().data() + pos);
        quint64 value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = value << 8 | p[i];
        return value;
    }
    // Moves past a field read at the position, unless that read failed.
    quint64 advance(qsizetype width, quint64 value) {
        if (!m_lastFailed)
            m_pos += width;
        return value;
    }

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
    bool m_lastFailed = false;
};

// The writer's side of the same fields: appends `value` little-endian.
inline void appendLe16(QByteArray& out, quint16 value) {
    const char b[2] = {char(value & 0xFF), char(value >> 8)};
    out.append(b, 2);
}
inline void appendLe32(QByteArray& out, quint32 value) {
    const char b[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                       char((value >> 24) & 0xFF)};
    out.append(b, 4);
}

} // namespace platform
