#pragma once

#include <QString>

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

} // namespace platform
