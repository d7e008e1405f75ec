#pragma once

#include <QString>

// Small stateless helpers shared by the main program's windows and modules (the text helpers; the
// window helpers join them in this module).
namespace vl {

// CR LF, CR and LF become blanks, then runs of up to ten blanks become one (eleven become two).
QString FlattenLineBreaks(const QString& text);

// Trimmed, without a leading "www." in any case.
QString StripWWW(const QString& text);

// The n-th field (from 1) of a text split at a one-character separator found without case.
QString ParseString(const QString& text, const QString& separator, int field);

// The name after the last "/" or "\".
QString GetFileNameFromPath(const QString& path);

// Folder and name joined by one separator; a folder already ending in "/" or "\" gets none.
QString AppendPath(const QString& folder, const QString& name);

// False for names a file or folder cannot safely take: any of \ / : * ? " < > |, ".", "..", or a
// leading "[" (which would end a section of the INI files that hold such names).
bool IsValidFileName(const QString& name);

// Opens a file or address with the desktop's handler, showing the hourglass meanwhile. Non-zero when
// the handler started. When it cannot start, or later finds no program for the target, a box names
// the address and the reason. The show command of the original (1 normal, 10 default) has no meaning
// here.
int ShellOpen(const QString& pathOrUrl, int showCommand = 1);
// The box that tells the user `pathOrUrl` could not be opened, and why.
void ReportNotOpened(const QString& pathOrUrl, const QString& reason);

} // namespace vl
