#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The registry store: the per-user replacement for the Windows registry, shared by every program of
// the suite (`vl` and `scheduler` use it at the same time).
//
// Three roots, each kept in one file under `<root>/registry/`: HKEY_CURRENT_USER.txt,
// HKEY_LOCAL_MACHINE.txt and HKEY_CLASSES_ROOT.txt. Key paths use "\" between key names; empty
// pieces are ignored, so "\Software\Quillock\" and "Software\Quillock" name the same key. Key and
// value names compare without case and keep the case they were first written with. The value named
// "" is the key's default value.
//
// Store file format (UTF-8, lines end in CR LF, LF alone is read too):
//
//     Orvel registry store 1
//
//     [Software\Korrindale]
//     @=sz:"the default value"
//     "Name"=sz:"text with \"quotes\", \\ and \n"
//     "Count"=dword:0000002a
//     "Blob"=hex:01,ff,00
//
// The first line names the format. A line "[" path "]" starts a key; every key is listed (parents
// before children), the root's own values stand under "[]". A value line is the name ("@" for the
// default value, otherwise quoted) followed by "=" and the data: `sz:` a quoted text, `dword:` eight
// hex digits, `hex:` the bytes in hex separated by commas. In quoted texts `\\`, `\"`, `\r`, `\n`,
// `\t` and `\uXXXX` (any other control character) are escapes.
//
// Every change happens under an exclusive lock on "<file>.lock": the file is re-read when another
// process changed it, changed in memory and written whole through an atomic rename. Reads re-read
// the file only when it changed (inode, size, time stamps), so a value written by another process
// is seen at once.
//
// A store file that cannot be read as this format is never rewritten: the keys and values that can
// be read are still served (RegistryRead::error says what is wrong) and every change of that root
// fails with an error naming the file and the line, until the file is mended or removed.
namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

// The type codes the programs pass for a value.
enum class RegistryType { String = 1, Binary = 3, DWord = 4 };

struct RegistryValue {
    RegistryType type = RegistryType::String;
    QString text;       // RegistryType::String
    QByteArray bytes;   // RegistryType::Binary
    quint32 number = 0; // RegistryType::DWord

    // The bytes the data needs in a caller's buffer: a string in UTF-8 with its terminating
    // NUL, binary data its length, a DWORD 4.
    qsizetype dataSize() const;
    bool operator==(const RegistryValue&) const = default;
};

enum class RegistryStatus {
    Ok,      // the value is in `value`
    Missing, // no such key or value
    TooLong, // the value exists but needs more than the buffer size asked for; `value` holds it
    Failed,  // the store could not be read; `error` says why
};

struct RegistryRead {
    RegistryStatus status = RegistryStatus::Missing;
    RegistryValue value;
    QString error; // why for Failed; otherwise non-empty only when the store file is damaged
};

namespace registry {

// Buffer sizes through which the programs read a string and a binary value.
inline constexpr qsizetype kStringBufferBytes = 1024;
inline constexpr qsizetype kBinaryBufferBytes = 4096;

// "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" or "HKEY_CLASSES_ROOT".
QString rootName(RegistryRoot root);
// The name of the file in the registry folder that holds `root`.
QString storeFileName(RegistryRoot root);

// Opening without creating: true when the key exists (the root itself, path "", always does).
bool keyExists(RegistryRoot root, const QString& path);

// Creates the key and any missing parents, or opens it when it exists. `existed` tells which.
// Opening an existing key writes nothing and so works on a root that refuses writes.
bool createKey(RegistryRoot root, const QString& path, bool* existed = nullptr, QString* error = nullptr);

// The value `name` ("" for the default value) of the key. With `maxBytes` >= 0 a value whose
// dataSize() exceeds it is reported as TooLong.
RegistryRead queryValue(RegistryRoot root, const QString& path, const QString& name, qsizetype maxBytes = -1);

// A string value read through a buffer of `maxBytes`; `fallback` when it is missing, too long, not
// a string or unreadable.
QString readString(RegistryRoot root, const QString& path, const QString& name, const QString& fallback,
                   qsizetype maxBytes = kStringBufferBytes);
// A DWORD value; `fallback` when it is missing, not a DWORD or unreadable.
quint32 readDWord(RegistryRoot root, const QString& path, const QString& name, quint32 fallback);

// Writes a value, creating the key and its parents when missing. A value of another type under the
// same name is replaced.
bool setString(RegistryRoot root, const QString& path, const QString& name, const QString& text,
               QString* error = nullptr);
bool setDWord(RegistryRoot root, const QString& path, const QString& name, quint32 number, QString* error = nullptr);
bool setBinary(RegistryRoot root, const QString& path, const QString& name, const QByteArray& bytes,
               QString* error = nullptr);

// One value of a batch: the key's path, the value's name and the value.
struct RegistryWrite {
    QString path;
    QString name;
    RegistryValue value;
};

// Writes every value of the batch in one replacement of the store, so that the values are either all
// stored or none: a save of several settings never leaves half of them old. Keys are created as by the
// single-value setters.
bool setValues(RegistryRoot root, const QList<RegistryWrite>& writes, QString* error = nullptr);

// Deleting a value or key that does not exist is no failure. deleteKey removes the key with all its
// sub-keys and values; the root itself cannot be deleted.
bool deleteValue(RegistryRoot root, const QString& path, const QString& name, QString* error = nullptr);
bool deleteKey(RegistryRoot root, const QString& path, QString* error = nullptr);

// The names of the key's direct sub-keys, sorted without case; empty for a missing key.
QStringList subKeys(RegistryRoot root, const QString& path);
// The names of the key's values in the order they were first written ("" is the default value).
QStringList valueNames(RegistryRoot root, const QString& path);

// For tests: while set, every change of `root` in this process fails and writes nothing, as a user
// without the right to write under HKEY_LOCAL_MACHINE sees it.
void setWritesRefused(RegistryRoot root, bool refused);

} // namespace registry
} // namespace platform
