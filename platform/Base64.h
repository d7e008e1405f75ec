#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// Base64 with the basic alphabet ("A-Z a-z 0-9 + /") and "=" padding, as one line without line breaks:
// the one encoder and decoder of the suite (mail bodies and logins, the web login, site passwords).
namespace platform::base64 {

// 4 * ((n + 2) / 3) characters for n bytes; empty for no bytes.
QByteArray encode(QByteArrayView bytes);

// The decoder never fails, whatever it is given: it reads groups of four characters, completes a short
// last group with zero values, counts a character outside the alphabet (a line end, a space) as 0, and
// drops one byte from a group's end for each "=" in it. Messages in the wild rely on this leniency.
QByteArray decode(QByteArrayView text);
// The same, appended to `out`; returns the bytes appended.
qsizetype decodeAppend(QByteArray& out, QByteArrayView text);
// The same into `out`, which has room for 3 bytes per started group of 4 characters; returns the end.
char* decodeInto(char* out, QByteArrayView text);

} // namespace platform::base64
