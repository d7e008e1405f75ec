#pragma once

#include <QByteArray>
#include <QtEndian>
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

    quint8 u8() { return next<quint8>(); }
    quint16 u16() { return next<quint16>(); }
    quint32 u32() { return next<quint32>(); }
    qint32 i32() { return qint32(u32()); }
    quint64 u64() { return next<quint64>(); }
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
    quint8 u8At(qsizetype pos) { return valueAt<quint8>(pos); }
    quint16 u16At(qsizetype pos) { return valueAt<quint16>(pos); }
    quint32 u32At(qsizetype pos) { return valueAt<quint32>(pos); }
    qint32 i32At(qsizetype pos) { return qint32(valueAt<quint32>(pos)); }
    quint64 u64At(qsizetype pos) { return valueAt<quint64>(pos); }
    qint64 i64At(qsizetype pos) { return qint64(valueAt<quint64>(pos)); }
    // A reader of the `n` bytes at `pos`, for a record of fixed size read at offsets of its own: it shares
    // this reader's data and may not outlive them. Past the data it is empty (every read of it fails) and
    // this reader is failed.
    ByteReader readerAt(qsizetype pos, qsizetype n) {
        if (!has(pos, n)) {
            m_ok = false;
            return ByteReader(QByteArray());
        }
        return ByteReader(m_data.data_ptr().data() + pos, n);
    }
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
    // Reads `n` bytes of memory in place (the data of another reader).
    ByteReader(const char* data, qsizetype n) : m_data(QByteArray::fromRawData(data, n)) {}

    // One load of the field's width once it is known to lie inside the data.
    template <class T> bool load(qsizetype pos, T& value) {
        if (!has(pos, qsizetype(sizeof(T)))) {
            m_ok = false;
            value = 0;
            return false;
        }
        // The array's own pointer, not constData(): for an empty array that gives a shared one-byte
        // object, and an optimising compiler that cannot relate size() to it warns of a read past it on
        // the path has() has already ruled out.
        value = qFromLittleEndian<T>(m_data.data_ptr().data() + pos);
        return true;
    }
    template <class T> T valueAt(qsizetype pos) {
        T value;
        load(pos, value);
        return value;
    }
    // The field at the position, moving past it unless the read failed.
    template <class T> T next() {
        T value;
        if (load(m_pos, value))
            m_pos += qsizetype(sizeof(T));
        return value;
    }

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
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
