#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Compiled resource format (all numbers little-endian): entries one after another, each starting on a
// 4-byte boundary: data size (32-bit), header size (32-bit), type, name (each either 0xFFFF followed by
// a 16-bit number, or a zero-terminated UTF-16 text), padding to 4 bytes, data version (32-bit), memory
// flags (16-bit), language (16-bit), version (32-bit), characteristics (32-bit); the data follow the
// header. A 32-bit file opens with an empty entry (no data, type and name 0).
//
// A program file keeps its resources in a block appended to its bytes: the block in the compiled
// resource format, then a 16-byte trailer: "ORVLRSRC", the block size (32-bit), 4 zero bytes. A file
// without the trailer has no resources.
//
// Every failure raises kit::KitError.
namespace kit {

// A resource type or name: a 16-bit number or a text.
struct TResourceId {
    bool IsNumber = true;
    quint16 Number = 0;
    QString Text;

    TResourceId() = default;
    TResourceId(quint16 number) : Number(number) {} // implicit: numbers are the common case
    static TResourceId fromText(const QString& text);
    bool operator==(const TResourceId& other) const;
};

// One entry of a compiled resource file.
struct TResEntry {
    TResourceId Type;
    TResourceId Name;
    QByteArray Data;
    quint16 Language = 0;
    quint16 MemoryFlags = 0;
    quint32 DataVersion = 0;
    quint32 Version = 0;
    quint32 Characteristics = 0;
};

// Bounds for bytes from outside: a compiled resource file or an appended block larger than this is
// refused, and so is one holding more resources.
inline constexpr qint64 kMaxResourceBlockSize = 64 * 1024 * 1024;
inline constexpr int kMaxResourceCount = 65536;
inline constexpr int kResourceTrailerSize = 16;
inline constexpr char kResourceTrailerMagic[] = "ORVLRSRC"; // 8 bytes, without the terminating zero

// Reads compiled resource bytes: the entries in file order, without the empty opening entry (`is32Bit`
// tells whether the bytes had one). `source` names the bytes in error texts. A damaged or oversized
// block raises KitError; nothing is allocated from a size before it is checked against the bytes.
QList<TResEntry> ReadResFile(const QByteArray& bytes, const QString& source, bool* is32Bit = nullptr);
// The bytes of the compiled resource file `path`, read whole; a file beyond the bound raises KitError, and
// so does one that cannot be read.
QByteArray ReadResourceFileBytes(const QString& path);
// Writes the entries as a 32-bit compiled resource file (the empty entry first).
QByteArray WriteResFile(const QList<TResEntry>& entries);

// The resource block appended to the program file `path` ("" when the file has no trailer). A trailer
// with a block size beyond the bound or the file raises KitError; so does a file that cannot be read.
QByteArray ReadProgramResourceBlock(const QString& path);
// Replaces the block appended to the program file `path` (an empty block removes it): the file's own
// bytes stay, the old block goes, the new one and its trailer follow. Written atomically; the file keeps
// its permissions (an executable stays executable).
void WriteProgramResourceBlock(const QString& path, const QByteArray& block);

} // namespace kit
