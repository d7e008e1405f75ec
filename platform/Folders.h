#pragma once

#include <QString>

// Where per-user state lives, the special folders of the desktop, and the few file operations whose
// Linux defaults differ from what the programs rely on.
//
// Every getter reads the environment anew on each call, so a changed ORVEL_ROOT or XDG_* takes effect
// at once. Paths use "/". Getters that end in "/" say so; the others never end in "/". Each getter
// creates its folder when it is missing, as the folders it stands for always exist on the original
// platform; when that fails the path is still returned and the first write into it reports the error.
namespace platform {

// The root of all per-user state: $ORVEL_ROOT, else $XDG_DATA_HOME/orvel, else ~/.local/share/orvel.
// Absolute, no trailing "/".
QString rootFolder();

// <root>/windows/ -- what the programs knew as the Windows directory. Ends in "/".
QString windowsFolder();

// <root>/registry -- the registry store. No trailing "/".
QString registryFolder();

// <root>/<program> -- a program's own folder ("vl" for the main program and the scheduler, "kit",
// "lumora"). No trailing "/". The first call for a folder in a process creates it and copies in every
// file of the program's read-only data folder (recursively) that is missing there; a present file is
// never replaced. `program` must be one plain folder name; otherwise, or when creating or seeding
// fails, `error` says why (the path is still returned).
QString programFolder(const QString& program, QString* error = nullptr);

// The read-only data folder of `program`: <data root>/<program>. The data root is the one set by
// setDataRoot(), else <application dir>/../share/orvel/data when that holds the program, else the
// source tree's data/ folder. No trailing "/".
QString dataFolder(const QString& program);
// Points the data root elsewhere (used by tests); an empty text goes back to the default search.
void setDataRoot(const QString& folder);

// Special folders of the desktop.
QString desktopFolder();      // the XDG desktop folder. No trailing "/".
QString programsFolder();     // the start menu's programs: $XDG_DATA_HOME/applications. No trailing "/".
QString favoritesFolder();    // <root>/favorites: the favourites of the suite's own browser views. No "/".
QString programFilesFolder(); // $XDG_DATA_HOME/programs/: per-user installed programs. Ends in "/".
QString documentsFolder();    // the XDG documents folder. No trailing "/".
QString tempFolder();         // the temporary folder ($TMPDIR, else /tmp). Ends in "/".
QString autostartFolder();    // $XDG_CONFIG_HOME/autostart: entries started at log-on. No trailing "/".

// The path of the entry of `folder` called `name`, where the name is compared without case: the entry
// of exactly that name when there is one, else the first (in name order) that differs only in case,
// else folder + "/" + name as given.
QString resolveCaseInsensitive(const QString& folder, const QString& name);
// The same, component by component along a whole path. Components after the first one that does not
// exist are kept as given.
QString resolvePathCaseInsensitive(const QString& path);

// Renames a file or folder, failing (and changing nothing) when `to` already exists, even as a dangling
// symbolic link. `error` says why on failure.
bool renameNoReplace(const QString& from, const QString& to, QString* error = nullptr);

// Deletes `path` and everything below it without ever following a symbolic link: a link, at the top or
// inside, is removed as a link and its target stays. A missing path is no error. On failure the
// deletion goes on with the other entries and `error` names the first entry that could not be removed.
bool removeRecursively(const QString& path, QString* error = nullptr);

namespace detail {
// The rename used where the file system cannot rename without replacing: a hard link and an unlink for
// files, a check before the rename for folders. Exposed so that tests cover it on any file system.
bool renameNoReplaceFallback(const QString& from, const QString& to, QString* error);
} // namespace detail

} // namespace platform
