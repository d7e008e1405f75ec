#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Number conversion and text comparison as the forms run time does them. Conversions that cannot
// give a value throw platform::RuntimeError (6 "Overflow", 13 "Type mismatch").
namespace platform {

// The number at the start of `text`. Blanks, tabs and line feeds are skipped wherever they stand
// ("1 2" is 12); then an optional sign, digits, one ".", an exponent introduced by E or D with its
// own optional sign; or "&H" with hexadecimal or "&O" with octal digits. Reading stops at the first
// character that does not fit: Val("12abc") is 12, Val("") and Val("abc") are 0. A "&H"/"&O" value
// of up to 16 bits is signed 16-bit ("&HFFFF" is -1), up to 32 bits signed 32-bit.
// Throws Overflow when the value is beyond a double or a "&H"/"&O" value beyond 32 bits.
double Val(QStringView text);

// True when `text` converts to a number: blanks (spaces, tabs) around it, an optional sign and an
// optional leading "$" (either order), digits with "," allowed between digits of the integer part,
// an optional "." fraction (at least one digit on either side of it), an optional exponent (E or D,
// optional sign, digits); or "&H"/"&O" with at least one digit. "" and "." are not numbers.
bool IsNumeric(QStringView text);

// The value of a text that IsNumeric accepts; Type mismatch otherwise, Overflow beyond a double.
double CDbl(QStringView text);

// Round to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2),
// then check the range: Overflow beyond -32768..32767 (CInt) or the 32-bit range (CLng).
qint16 CInt(double value);
qint32 CLng(double value);
// The same for a text, converted first as CDbl does (Type mismatch when it is not numeric).
qint16 CInt(QStringView text);
qint32 CLng(QStringView text);

// Compares without regard to case (Unicode case folding): -1, 0 or 1.
int textCompare(QStringView a, QStringView b);
bool textEquals(QStringView a, QStringView b);

// The run time's Trim, LTrim and RTrim: blanks are spaces only; tabs and line breaks stay.
QString Trim(QStringView text);
QString LTrim(QStringView text);
QString RTrim(QStringView text);
// 0-based position of `needle` in `haystack` at or after `from`, without regard to case; -1 when
// absent. An empty needle is found at `from` when `from` lies within the text.
qsizetype textIndexOf(QStringView haystack, QStringView needle, qsizetype from = 0);

} // namespace platform
