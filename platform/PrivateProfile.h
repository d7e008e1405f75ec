#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Private-profile (INI) files: "[section]" header lines and "key=value" lines, text in UTF-8 (platform/Text.h),
// lines ending in CR LF or LF. Every INI-style data file of the suite is read and written here.
//
// Rules the callers rely on:
// - Section and key names compare without case; blanks (spaces, tabs) around them do not count,
//   neither in the file nor in the names the caller passes.
// - The first matching section wins, and within it the first matching key: a later duplicate is
//   never seen, read or written.
// - A value is read without its surrounding blanks and without one pair of enclosing quotes
//   (" or '), then cut to fit the caller's buffer.
// - Lines before the first header belong to no section; lines without "=" are no keys.
// - Writing edits the file in place: every byte outside the edited line stays as it was.
//
// Names and values are written in UTF-8; a name or value of a file of an earlier run that is not valid
// UTF-8 reads as Windows-1252, and a name looked up finds it in either spelling.
//
// Nothing is cached; every call reads the file, so a change made by another process or by a direct
// write is always seen.
//
// Each call reads (and a write rewrites) the whole file: an operation on several keys of one file uses
// a ProfileDocument instead, which reads the file once and writes it once.
namespace platform {

// The buffer sizes the callers use: a value reads back as at most 559 characters, and the list of
// section names holds at most 10,000 characters. Characters are counted whole (a surrogate pair is one),
// and a value's cap never cuts one in two nor parts a character from its combining marks (text::cutChars).
inline constexpr int kProfileValueBuffer = 560;
inline constexpr int kProfileSectionListBuffer = 10000;

// The value of `key` in `section`, cut to `bufferChars` - 1 characters (one is the terminator's).
// A missing file, section or key gives `defaultValue`, without its trailing blanks and cut the same way.
QString readProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue = {}, int bufferChars = kProfileValueBuffer);

// The section names in file order, as a list buffer of `bufferChars` characters holds them: every
// name costs its length plus one, and one more ends the list. When they do not all fit, the buffer
// keeps `bufferChars` - 2 characters of that sequence: names past it are lost and a name that the end
// cuts comes back cut. A missing file or a file without sections gives an empty list.
QStringList readSectionNames(const QString& path, int bufferChars = kProfileSectionListBuffer);

// The key names of `section` in file order (a repeated key is listed each time it stands), under the
// same buffer rule as readSectionNames. A missing file or section gives an empty list.
QStringList readSectionKeys(const QString& path, const QString& section, int bufferChars);

// Writes `key`=`value` into `section`:
// - an existing key's line is replaced where it stands (its key keeps the file's spelling);
// - a new key goes after the last key line of its section (after the header when it has none);
// - a new section goes at the end of the file, after one blank line unless the file is empty or
//   already ends in a blank line;
// - no value: the key's line is deleted; no key: the whole section, header and lines, is deleted
//   (the value is then not looked at); deleting what is not there changes nothing;
// - a missing file is created, but not a missing folder.
// New lines end in CR LF. The file is replaced atomically. A name or value that would break the
// file's structure (a line break anywhere, "]" in a section name, "=" in a key or a key that begins
// with "[") is refused. On failure the file is untouched, `error` (when given) says why, and false
// is returned.
bool writeProfileString(const QString& path, const QString& section, const std::optional<QString>& key,
                        const std::optional<QString>& value, QString* error = nullptr);

} // namespace platform
