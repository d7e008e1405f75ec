#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The suite's one text table for stored and exchanged bytes: the system's code page, which is the
// locale's, UTF-8. Every data file, every text field of a binary store, percent-encoding and Base64 input
// go through it. Bytes that are not valid UTF-8 were written by an earlier run in Windows-1252 and read as
// that, so old files read as they did.
namespace platform::text {

// UTF-8; every character is kept.
QByteArray encode(QStringView text);

// UTF-8 when `bytes` is valid UTF-8, else Windows-1252 (every byte then maps to one character).
QString decode(QByteArrayView bytes);
// Appends the decoded bytes to `out`.
void appendDecoded(QString& out, QByteArrayView bytes);

// The length of the longest prefix of `bytes` of at most `maxBytes` bytes that cuts no character in two.
// Bytes that are not UTF-8 are taken one byte a character.
qsizetype wholePrefix(QByteArrayView bytes, qsizetype maxBytes);

// `text` encoded and cut to at most `maxBytes` bytes of whole characters (for fixed-width fields and caps
// counted in bytes).
QByteArray encodeCut(QStringView text, qsizetype maxBytes);

// The longest prefix of `text` whose encoding takes at most `maxBytes` bytes; a surrogate pair is not split.
QString cutToBytes(QStringView text, qsizetype maxBytes);

// The number of bytes `text` takes encoded.
qsizetype encodedSize(QStringView text);

} // namespace platform::text
