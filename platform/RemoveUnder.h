#pragma once

#include <QString>
#include <QStringList>

struct stat;

// Removing one name right in a folder held open, so that nothing put in the stead of the folder or of the name
// after it was looked at is followed: the folder is opened part by part without following a link, and the name
// is looked at and removed relative to it, never through a link.
namespace platform {

// Opens the folder `path` (absolute) part by part from the root, each part with O_PATH | O_NOFOLLOW | O_DIRECTORY
// (a folder the user may only pass through opens too): a part that is a link or no folder fails. The descriptor,
// good for the *at calls (the caller closes it), or -1 with errno set.
int openFolderNoLinks(const QString& path);

enum class RemoveKind {
    File,        // a file or a link (the link itself); never a folder
    EmptyFolder, // an empty folder; never a link
};

enum class RemoveOutcome {
    Removed,
    Missing, // nothing had the name
    Refused, // something of the other kind has the name, or the folder on the way is a link or missing now
    Failed,  // the system refused (no right, a folder not empty...); see `error`
};

// Removes `name` (one part, no "/") right in the folder open as `folderFd`.
RemoveOutcome removeUnder(int folderFd, const QString& name, RemoveKind kind, QString* error = nullptr);

// Removes `path` (absolute, its folder written as it is on disk, with no link in it): the folder is opened with
// openFolderNoLinks, the last part removed with removeUnder.
RemoveOutcome removeNoLinks(const QString& path, RemoveKind kind, QString* error = nullptr);

// Opens the folder `path` (absolute) part by part as openFolderNoLinks does, except that a link another user owns
// (the system's own, such as /var/run) is followed, what it names walked by the same rule; a link the user owns
// refuses (ELOOP), wherever it stands on the way. The O_PATH descriptor, or -1 with errno set.
int openFolderNoOwnLinks(const QString& path);

// The folder `relative` below the folder open as `topFd` (parts joined by "/", none of them "." or ".."; "" is
// that folder itself), each part opened with O_PATH | O_NOFOLLOW | O_DIRECTORY: a link or no folder on the way
// fails. The descriptor (the caller closes it), or -1 with errno set.
int openBelow(int topFd, const QString& relative);

// What has the name `relative` below `topFd`, as lstat says it, the folders on the way opened as openBelow opens
// them. False with errno set (ENOENT when nothing has the name, ENOTDIR for a link or no folder on the way).
bool statBelow(int topFd, const QString& relative, struct stat* st);

// The names in the folder `relative` below `topFd`, "." and ".." left out; nullopt-like empty with `ok` false when
// it cannot be opened as openBelow opens it or read.
QStringList entriesBelow(int topFd, const QString& relative, bool* ok = nullptr);

// Removes `relative` below `topFd`: its folder opened as openBelow opens it, the last part removed with removeUnder.
// A link or no folder on the way refuses.
RemoveOutcome removeBelow(int topFd, const QString& relative, RemoveKind kind, QString* error = nullptr);

} // namespace platform
