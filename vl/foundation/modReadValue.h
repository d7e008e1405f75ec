#pragma once

#include <QString>
#include <optional>

// The language files' own text scan, part of the INI and registry helpers (modCommon). Language files
// have the INI layout but are not read through the private-profile engine: a section runs from its
// header up to the next "[" anywhere in the file, so a text holding "[" ends its section there.
namespace vl {

// The text of `key` in `section` of the file, without surrounding blanks; "" when the file, section or
// key is missing. Section and key are found without regard to case; the first matching line wins.
// An error (a file that exists but cannot be read) is logged as "ReadValue error: " and gives "".
QString ReadValue(const QString& file, const QString& section, const QString& key);

// The whole language file as text (platform/Text.h); "" when it is missing. A file that exists but cannot
// be read throws platform::RuntimeError, for the caller's own log entry.
QString ReadLanguageFile(const QString& file);

// The text of `section` within a file's text: from just after the first "[" section "]" (found without
// case, anywhere) up to and including the next "[", or to the end. std::nullopt without that header.
std::optional<QString> LanguageSectionText(const QString& fileText, const QString& section);

} // namespace vl
