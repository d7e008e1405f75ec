#pragma once

#include "platform/ProfileDocument.h"
#include "platform/RuntimeError.h"

#include <QString>
#include <QtGlobal>

// Access to a profile's INI files shared by clsProfile's source files. An operation reads its file once
// into a document, reads and edits the document, and commits it once: a save replaces the file whole
// or not at all. Failures are thrown as platform::RuntimeError for the caller's error trap.
namespace vl::profilefiles {

// The file as it stands (empty when missing); a file that is there but cannot be read is thrown.
platform::ProfileDocument openFile(const QString& file);
// Why the bytes cannot be a profile file written by this program ("" when they can): bytes no text of
// ours holds, or lines without any section.
QString damageOf(const QByteArray& bytes);
// The file as it stands, to be edited and committed; a damaged file is thrown, so that what it holds is
// never written over by a save that could not read it.
platform::ProfileDocument openFileForEdit(const QString& file);
// Writes the document's edits in one atomic replacement of the file.
void commitFile(platform::ProfileDocument& file);
// The leading number of the value as a 16-bit integer (halves to even); 0 when there is none. Overflow
// beyond the 16-bit range.
qint16 readNumber(const platform::ProfileDocument& file, const QString& section, const QString& key);
void writeValue(platform::ProfileDocument& file, const QString& section, const QString& key, const QString& value);
void deleteSection(platform::ProfileDocument& file, const QString& section);
// A protected value is unprotected ("" when that fails); any other value is a plain legacy password.
QString readPassword(const platform::ProfileDocument& file, const QString& section, const QString& key);
// Writes the protected form; an empty password is written empty.
void writePassword(platform::ProfileDocument& file, const QString& section, const QString& key, const QString& plain);
platform::RuntimeError objectNotSet();

} // namespace vl::profilefiles
