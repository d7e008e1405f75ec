#pragma once

#include "platform/RuntimeError.h"

#include <QString>
#include <QtGlobal>

// Key-by-key access to a profile's INI files shared by clsProfile's source files. Failures are thrown
// as platform::RuntimeError for the caller's error trap.
namespace vl::profilefiles {

// The leading number of the value as a 16-bit integer (halves to even); 0 when there is none. Overflow
// beyond the 16-bit range.
qint16 readNumber(const QString& file, const QString& section, const QString& key);
void writeValue(const QString& file, const QString& section, const QString& key, const QString& value);
void deleteSection(const QString& file, const QString& section);
// A protected value is unprotected ("" when that fails); any other value is a plain legacy password.
QString readPassword(const QString& file, const QString& section, const QString& key);
// Writes the protected form; an empty password is written empty.
void writePassword(const QString& file, const QString& section, const QString& key, const QString& plain);
platform::RuntimeError objectNotSet();

} // namespace vl::profilefiles
