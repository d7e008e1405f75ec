#pragma once

#include <QString>

// Text helpers of the socket module: address parts and percent-coders that the page tools share,
// and the two small tests the socket wrapper (vl/net/modDSSockets.h) and the FTP client use.
namespace vl {

// Everything after the host's "/": scheme://host/dir/page.htm?x=1 gives dir/page.htm?x=1.
QString GetURLPath(const QString& url);
// The folder part without scheme: scheme://host/dir/page.htm?x=1 gives host/dir.
QString GetBaseURL(const QString& url);
// What stands between "//" and the next "/" (a port or user part stays).
QString GetHostName(const QString& url);

// Every byte of the text's UTF-8 as "%" and two upper-case hex digits ("abc" gives "%61%62%63", "é"
// gives "%C3%A9").
QString EncodedString(const QString& text);

// Escapes the 28 characters of the query table (the blank as "%20"); letters, digits, "-", ".", "_",
// "*", "@" and every character beyond ASCII pass unchanged.
QString EncodeQueryValue(const QString& text);

// Undoes EncodeQueryValue and also knows "%2E", "%2D" and "%5F". Works left to right: at each "%"
// the three characters there (fewer at the end) are replaced in the whole text by the character they
// stand for, or, when they are no known escape, removed from the whole text ("x%41y" gives "xy").
// Escapes match without case; "+" stays "+".
QString DecodeQueryValue(const QString& text);

// True for four dot-separated numbers 0..255 written in plain decimal, blanks around the whole text
// allowed. The last field is read as a number, so "1.2.3.4.5" (last field "4.5") passes.
bool IsDottedIP(const QString& text);

// Cuts one line break from the end: CR LF, else CR, else LF. A text longer than 32767 characters gives
// "": the routine has always held the length in 16 bits, and its callers' logs rely on nothing longer.
QString TrimTrailingNewline(const QString& text);

} // namespace vl
