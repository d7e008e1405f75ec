#pragma once

#include "platform/ProfileDocument.h"

#include <QString>
#include <QStringList>
#include <optional>

// The main program's access to its INI-style data files and a few small platform helpers.
namespace vl {

// The value, without trailing blanks and cut to 559 characters; "" when the file, section or key is
// missing.
QString ReadIniValue(const QString& file, const QString& section, const QString& key);

// The same from a file read once: an operation that reads or writes several keys of one file holds it
// as a document, so that the file is read once and a save is one atomic write (see ProfileDocument).
QString ReadIniValue(const platform::ProfileDocument& file, const QString& section, const QString& key);

// Writes one value. No value deletes the key; no key deletes the whole section. The result is "1" on
// success and "0" on failure, as callers test it.
QString WriteIniValue(const QString& file, const QString& section, const std::optional<QString>& key,
                      const std::optional<QString>& value);

// The section names in file order, or no list at all when the file has none (callers test for that).
std::optional<QStringList> GetIniSections(const QString& file);

// The Windows folder stand-in, ending in exactly one separator.
QString GetWindowsFolder();

// The text before its first NUL character.
QString TrimAtNull(const QString& text);

} // namespace vl
