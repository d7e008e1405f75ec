#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The texts every store is tried with: one per script a user may type or receive, and the bytes a file of
// an earlier run holds (Windows-1252). A store keeps each of them whole: written, read back and written
// again, the second file is the first byte for byte.
namespace orvel::test {

struct TextSample {
    const char* name;
    QString text;
};

inline const std::vector<TextSample>& textSamples() {
    static const std::vector<TextSample> samples = {
        {"Czech", QStringLiteral(u"Jiří Černý / Řeřicha čeká")},
        {"Polish", QStringLiteral(u"Zażółć gęślą jaźń")},
        {"Greek", QStringLiteral(u"Καλημέρα κόσμε")},
        {"Russian", QStringLiteral(u"Съешь же ещё этих мягких булок")},
        {"Japanese", QStringLiteral(u"日本語のテキスト")},
        {"Emoji", QStringLiteral(u"Grüße 😀 €5")},
    };
    return samples;
}

// "Café – Größe 5€" as an earlier run wrote it, in Windows-1252 (not UTF-8), and what it reads as.
inline QByteArray earlierRunBytes() {
    return QByteArray("Caf\xE9 \x96 Gr\xF6\xDF"
                      "e 5\x80");
}
inline QString earlierRunText() {
    return QStringLiteral(u"Café – Größe 5€");
}

// `text` in UTF-16 as an editor saves it: little or big endian, with its byte-order mark unless `mark` is
// false.
inline QByteArray utf16Bytes(const QString& text, bool bigEndian, bool mark = true) {
    QByteArray out = !mark ? QByteArray() : bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        out.append(bigEndian ? high : low);
        out.append(bigEndian ? low : high);
    }
    return out;
}

} // namespace orvel::test
