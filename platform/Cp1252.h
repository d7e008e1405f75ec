#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// The suite's one 8-bit code page. Data files, percent-encoding, Base64 input, the 8-bit clipboard
// text and the password tool's master password all pass through this table.
namespace platform::cp1252 {

// A character outside the table becomes '?'.
char encodeChar(QChar c);
QChar decodeByte(unsigned char b);

QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);
// Appends the decoded bytes to `out`, without a text of their own in between.
void appendDecoded(QString& out, QByteArrayView bytes);

// True when every character of `text` has a byte in the table.
bool canEncode(QStringView text);

} // namespace platform::cp1252
