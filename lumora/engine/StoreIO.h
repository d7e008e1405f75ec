#pragma once

#include "platform/ByteReader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

// The mail client's binary stores: 32-bit little-endian signed integers and texts stored as an
// int32 byte count, the bytes (Windows-1252) and one zero byte. Layouts are written field by field,
// never as memory images.
namespace lumora {

// Reads fields from a store's bytes through the platform's checked reader: a read past the end, a
// negative length or a length larger than the rest of the file fails and leaves the reader failed, so a
// damaged store never makes the program read beyond its data or allocate from an unchecked count. Once
// failed, every further read gives nothing.
class StoreReader : public platform::ByteReader {
public:
    using ByteReader::ByteReader;

    std::int32_t int32() { return ok() ? i32() : 0; }
    std::int64_t int64() { return ok() ? i64() : 0; }
    std::uint8_t byte() { return ok() ? u8() : 0; }
    // A text field; `maxBytes` bounds it further where the format knows a smaller limit.
    QString text(qsizetype maxBytes = -1);
    // `n` raw bytes.
    QByteArray bytes(qsizetype n) { return ok() ? ByteReader::bytes(n) : QByteArray(); }
    // A count of records of at least `minRecordBytes` bytes each: fails when the rest of the data
    // cannot hold that many.
    std::int32_t count(qsizetype minRecordBytes);
};

class StoreWriter {
public:
    void int32(std::int32_t v);
    void byte(std::uint8_t v);
    void text(const QString& s);
    void bytes(const QByteArray& b) { m_data.append(b); }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// A fixed record of the stores that are written byte for byte (settings, server pairs): integers and
// zero-terminated texts at fixed offsets of a record of fixed size. Offsets are the format's constants;
// every access stays inside the record.
class FixedRecord {
public:
    // The record's bytes; cut or zero-padded to `size`.
    FixedRecord(const QByteArray& data, qsizetype size);

    std::int32_t int32At(qsizetype offset) const;
    void setInt32(qsizetype offset, std::int32_t v);
    // The text up to its zero byte; a field without one gives all its bytes.
    QString textAt(qsizetype offset, qsizetype width) const;
    // At most width - 1 bytes (Windows-1252), zero-padded to the width.
    void setText(qsizetype offset, qsizetype width, const QString& s);
    // Zeros `n` bytes.
    void clear(qsizetype offset, qsizetype n);
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// A record's layout as a table of fields, so that one table serves both reading and writing.
template <class T> struct RecordLayout {
    struct Int {
        qsizetype offset;
        std::int32_t T::*member;
    };
    struct Text {
        qsizetype offset;
        qsizetype width;
        QString T::*member;
    };
    std::initializer_list<Int> ints;
    std::initializer_list<Text> texts;

    void read(const FixedRecord& r, T& t) const {
        for (const Int& f : ints)
            t.*f.member = r.int32At(f.offset);
        for (const Text& f : texts)
            t.*f.member = r.textAt(f.offset, f.width);
    }
    void write(const T& t, FixedRecord& r) const {
        for (const Int& f : ints)
            r.setInt32(f.offset, t.*f.member);
        for (const Text& f : texts)
            r.setText(f.offset, f.width, t.*f.member);
    }
};

// Writes a whole store through a temporary file and a rename; false (and `error`) when it failed, and
// then the old file is as it was.
bool saveStore(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The whole store file; nullopt when it does not exist or cannot be read.
std::optional<QByteArray> loadStore(const QString& path, QString* error = nullptr);

// Stores are read whole, so none may be larger than this; a larger file is treated as damaged.
inline constexpr qint64 kMaxStoreBytes = 64 * 1024 * 1024;

enum class StoreLoad { Read, Missing, TooLarge, Unreadable };

// Reads a whole store of at most `maxBytes` without ever holding more: a larger file gives TooLarge and
// no bytes.
StoreLoad loadStoreBounded(const QString& path, QByteArray& bytes, qint64 maxBytes = kMaxStoreBytes);

} // namespace lumora
