#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// What the mail client's dialogs share: their place over the main window and the reading of what the user
// typed into texts that end up in the fixed-width Windows-1252 fields of the stores.
namespace lumora {

// Centres `dialog` over `owner`: left = owner left + owner width / 2 - own width / 2, likewise the top.
void Dialog_CentreOver(QWidget& dialog, const QWidget* owner);

// A one-line text as a store keeps it: whole characters that take at most `maxBytes` bytes in UTF-8 (the
// room of the store's field), control characters (a pasted tab or line break, which would break the
// protocol lines the text goes into) removed, and blanks trimmed from both ends when `trim`.
QString Dialog_ReadLine(const QLineEdit* edit, int maxBytes, bool trim = true);

// A text of several lines as a store keeps it: lines end with CR LF, whole characters that take at most
// `maxBytes` bytes in UTF-8 (a line end cut in half is dropped), control characters other than tab and the
// line ends removed.
QString Dialog_ReadText(const QPlainTextEdit* edit, int maxBytes);
// Shows a stored text of several lines (CR LF line ends) in an edit.
void Dialog_ShowText(QPlainTextEdit* edit, const QString& stored);

// A decimal number as the classic conversion reads it: leading blanks, a sign, the digits up to the first
// other character; no digits give 0. Beyond the 32-bit range the nearest limit. Only the first `maxChars`
// characters are looked at.
int Dialog_ReadNumber(const QLineEdit* edit, int maxChars);

} // namespace lumora
