#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>

// The suite's one text table for stored and exchanged bytes: the system's code page, which is the
// locale's, UTF-8. Every data file, every text field of a binary store, percent-encoding and Base64 input
// go through it. Bytes that are not valid UTF-8 were written by an earlier run in Windows-1252 and read as
// that, so old files read as they did.
namespace platform::text {

// UTF-8; every character is kept.
QByteArray encode(QStringView text);

// Whether every byte is ASCII, which reads alike in UTF-8 and in Windows-1252. Looked at eight bytes at a time,
// and inline: name lookups ask it of every name they pass.
inline bool isAscii(QByteArrayView bytes) {
    const char* s = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; s += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, s, 8);
        if (w & 0x8080808080808080ULL)
            return false;
    }
    for (; n > 0; ++s, --n)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    return true;
}

// UTF-8 when `bytes` is valid UTF-8, else Windows-1252 (every byte then maps to one character). For a field,
// a name or a piece of a stream: every character is kept, a U+FEFF at the start too.
QString decode(QByteArrayView bytes);
// Appends the decoded bytes to `out`.
void appendDecoded(QString& out, QByteArrayView bytes);
// For a whole file: as decode, but a UTF-8 byte-order mark at the start of the file is dropped.
QString decodeFile(QByteArrayView bytes);
// For a document from outside (a fetched page): as decodeFile, but a UTF-16 byte-order mark (little or big
// endian) names the encoding, as it does in browsers, when what follows it is UTF-16 text (whole code units,
// surrogates in pairs); the mark is dropped.
QString decodeDocument(QByteArrayView bytes);
// As decodeFile, but a file that is not valid UTF-8 as a whole is decoded line by line, so that lines an
// earlier run wrote and lines appended since in UTF-8 all read right.
QString decodeLines(QByteArrayView bytes);

// The length of the longest prefix of `bytes` of at most `maxBytes` bytes that cuts no character in two.
// Bytes that are not UTF-8 are taken one byte a character.
qsizetype wholePrefix(QByteArrayView bytes, qsizetype maxBytes);

// The length of `bytes` without a UTF-8 sequence begun at its end and not finished (for text that arrives
// in pieces: the rest of the character comes with the next piece).
qsizetype completePrefix(QByteArrayView bytes);

// `text` encoded and cut to at most `maxBytes` bytes of whole characters (for fixed-width fields and caps
// counted in bytes).
QByteArray encodeCut(QStringView text, qsizetype maxBytes);

// The longest prefix of `text` whose encoding takes at most `maxBytes` bytes; a surrogate pair is not split.
QString cutToBytes(QStringView text, qsizetype maxBytes);

// The first `maxChars` characters of `text`, a surrogate pair counting as one character (for caps counted
// in characters).
QString leftChars(const QString& text, qsizetype maxChars);

// The number of characters of `text`, a surrogate pair counting as one: the unit every length limit counts in,
// as a private-profile value reads back.
qsizetype charCount(QStringView text);

// The longest prefix of `text` of at most `maxChars` characters that ends where a character is whole with its
// combining marks (a grapheme boundary): no surrogate pair and no letter and its accent are cut apart.
QString cutChars(const QString& text, qsizetype maxChars);

// A text box's edit kept within a limit. `before` is the text before the edit, `after` the text it made, with
// the cursor at `cursor`: what the edit put in before the cursor loses its end, at a grapheme boundary, until
// the whole is at most `maxChars` characters and, with `maxBytes` >= 0, at most that many bytes encoded; the
// rest of the text stays as it was. A text too long even without what was put in keeps its first characters.
struct LimitedEdit {
    QString text;
    qsizetype cursor = 0;
};
LimitedEdit limitEdit(const QString& before, const QString& after, qsizetype cursor, qsizetype maxChars,
                      qsizetype maxBytes = -1);

// The number of bytes `text` takes encoded.
qsizetype encodedSize(QStringView text);

} // namespace platform::text
