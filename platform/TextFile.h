#pragma once

#include "platform/SaveFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// Whole-file reads and writes. Text goes through the text table (platform/Text.h); written lines end in CR LF and
// readers accept LF alone. Every whole-file write is atomic: a reader sees the old file or the new one.
namespace platform {

// Durable means: the file synced before anything names it, its folder synced after a rename or a new file
// in it. syncFile makes a file's bytes durable; syncFolderOf the folder entry of the file at `path`.
bool syncFile(QFileDevice& file);
bool syncFolderOf(const QString& path);
// Tests: hears of each sync as it is made (a file's, or a folder's with the path of the file that needed it),
// in order; nullptr for none.
enum class SyncKind { File, Folder };
void setSyncObserver(std::function<void(SyncKind, const QString&)> observer);
// Tests: a sync for which `fault` gives an errno other than 0 fails with it, as on a disk that cannot write;
// nullptr for none.
void setSyncFault(std::function<int(SyncKind, const QString&)> fault);

// Writes `bytes` to a new copy beside `path` (a SaveFile), makes it durable and renames it over `path`, then
// makes the rename durable. The folder must exist.
// On failure the old file is untouched, `error` (when given) says why, and false is returned.
bool writeFileAtomic(const QString& path, QByteArrayView bytes, QString* error = nullptr);
// As writeFileAtomic, for a file that one process claims (platform/FileClaim.h): the new file is readable and
// writable by the user alone, and locked (flock, exclusive) before the rename names it, so that no other
// process can claim it in between. Gives the descriptor that holds the lock, or -1 on failure.
int writeFileAtomicClaimed(const QString& path, QByteArrayView bytes, QString* error = nullptr);

// The whole file, or nothing when it is missing or unreadable.
std::optional<QByteArray> readFileBytes(const QString& path, QString* error = nullptr);

// The whole file decoded (UTF-8, lines of an earlier run as Windows-1252), line ends as they stand; "" when missing.
QString readTextFile(const QString& path, bool* exists = nullptr);

// Encodes `text` in UTF-8 and writes it atomically, as is.
bool writeTextFile(const QString& path, QStringView text, QString* error = nullptr);

// Splits at CR LF or a lone LF. A final line break does not make an extra empty line.
QStringList splitLines(QStringView text);
// Each line followed by CR LF.
QString joinLines(const QStringList& lines);

// Writes all `size` bytes to the descriptor, going on after a partial write or an interrupted call;
// false (with errno set) when a write fails.
bool writeAll(int fd, const char* data, qint64 size);

QStringList readTextLines(const QString& path, bool* exists = nullptr);
bool writeTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace platform
