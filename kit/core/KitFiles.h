#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

// Whole files the kit writes where a user's own files may lie (a build folder, an install folder, a
// menu folder, the desktop). A name held by a link, a folder or anything else but a plain file is never
// written through: the kit does not make such things there, so they are someone else's.
namespace kit {

// True when `path` names a plain file itself (a link to one is no plain file).
bool IsPlainFile(const QString& path);
// True when nothing at all has the name `path` (a dangling link has it).
bool IsFreeName(const QString& path);

// The first part of `path` that is a symbolic link, the path itself included; "" when none is. Parts are
// looked at below the home folder for a path in it (where the home folder is is the system's choice),
// below the root for any other.
QString LinkOnTheWay(const QString& path);
// Opens the folder `path` part by part without following a link (O_NOFOLLOW on each part below the
// home folder, or the root, as above); with `make` a missing part is made, its path added to `made`.
// The folder's descriptor (the caller closes it), or -1 with `error` naming the link or the part that
// could not be made.
int OpenFolderNoFollow(const QString& path, bool make, QStringList* made, QString* error);

// Writes the whole file `path`: a new temporary file in its folder, filled by `fill`, given
// `permissions` (as chmod takes them), synced and renamed over the name, then the folder synced. A
// reader sees the old file or the new one. A name held by anything but a plain file is refused; were a
// link to take the name meanwhile, the rename replaces the link, never its target. The folder is opened
// without following a link (a folder that is a link is refused, never written through; an installer
// opens the folders above it with OpenFolderNoFollow first). False with `error` when it fails; the name
// then stays as it was.
bool WritePlainFile(const QString& path, const std::function<bool(int fd, QString* error)>& fill, unsigned permissions,
                    QString* error);
bool WritePlainFile(const QString& path, QByteArrayView bytes, unsigned permissions, QString* error);
// A name for the temporary file that WritePlainFile would make beside `path`: ".<name>.<pid>.<random>", in the
// same folder. A writer that records what it makes names it before the file is there.
QString PlainFileTempName(const QString& path);
// WritePlainFile with the temporary file `temp` (as PlainFileTempName gives, in the same folder), made anew: a
// name already taken fails the write.
bool WritePlainFileVia(const QString& path, const QString& temp,
                       const std::function<bool(int fd, QString* error)>& fill, unsigned permissions, QString* error);
// The same with the bytes of the file `from`, read piece by piece.
bool CopyToPlainFile(const QString& from, const QString& path, unsigned permissions, QString* error);

} // namespace kit
