#pragma once

#include "kit/core/KeyValue.h"
#include "kit/core/KitError.h"

#include <QString>
#include <QStringList>

// Free routines shared by every program of the kit: splitting "key=value" lines, the user's shell
// folders and the programs folder, deleting a folder tree, names for run-time buttons, and the
// obfuscation of the lines of a built browser's design file.
namespace kit {

// The shell folder named by `index` (0 "Desktop", 1 "Favorites", 2 "Fonts", 3 "NetHood", 4 "Programs",
// 5 "Recent", 6 "SendTo", 7 "Start Menu", 8 "Startup", 9 "Templates"): the value of that name under
// HKEY_CURRENT_USER "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" when the store
// holds one, else the desktop's own folder for it ("" for a folder the desktop does not have, and for
// an index outside the table).
QString GetShellFolder(unsigned index);

// The folder under which programs are installed, ending in "/": the value "ProgramFilesDir" under
// HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Windows\CurrentVersion" when the store holds one, else the
// per-user programs folder ($XDG_DATA_HOME/programs/, not made here).
QString GetProgramFilesDir();

// Deletes the folder and everything below it; a missing folder is no error. A symbolic link (also one
// given as `path`) is removed as a link, its target stays; a folder of another file system (a mount
// point inside the tree) is never entered. Linux permissions decide what can go: a read-only file in a
// writable folder is deleted. The first failure stops everything with KitError "Aborted deleting
// Directory: " + folder + "file: " + entry name (name empty when removing the folder itself failed);
// what was deleted before stays deleted.
void DeleteDirectory(const QString& path);

// "Ostrafel" followed by a program-wide counter raised before each use: "Ostrafel1", "Ostrafel2", ...
QString NewUniqueName();

// The modulus of the line obfuscation below. Writer and reader must agree on it; changing it makes
// every scrambled design file written before unreadable.
inline constexpr int kScrambleModulus = 13;

// Obfuscation (not encryption: there is no key) of a design file held as lines, in place. Line 0
// stays plain; in every later line i each printable ASCII character (space to tilde) at position p
// (1 for the first) is shifted by (i mod kScrambleModulus) + (p mod kScrambleModulus), wrapping within
// the printable range. Other characters stay, so lines keep their lengths.
void ScrambleLines(QStringList& lines);
void UnscrambleLines(QStringList& lines);

} // namespace kit
