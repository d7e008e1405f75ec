/*
 * Decodes in one left-to-right pass over the text, copying ordinary characters and replacing line
 * breaks and references as it meets them. An "&" leads to either the numeric branch or a search of
 * the name table. When neither yields a reference, only the "&" is copied and the scan resumes
 * right after it, so the rest comes out unchanged. Decoded output is not scanned again: "&amp;lt;"
 * becomes "&lt;".
 */
#include "vl/foundation/CharacterReferences.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace vl {

namespace {

using characterreferences::kNamedReferenceCount;
using characterreferences::kNamedReferences;
using characterreferences::NamedReference;

// Limited to ASCII so that an accented letter ends a name and each accepted character fits a char
// unchanged.
bool isAsciiAlphanumeric(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The reference named exactly `name` (ASCII), or null.
const NamedReference* named(const char* name, std::size_t length) {
    // The binary search relies on the table being sorted in strncmp order. The key need not end in
    // a null, so its length goes with it.
    const NamedReference* end = kNamedReferences + kNamedReferenceCount;
    const NamedReference* found =
        std::lower_bound(kNamedReferences, end, name, [length](const NamedReference& r, const char* key) {
            const int order = std::strncmp(r.name, key, length);
            return order < 0 || (order == 0 && std::strlen(r.name) < length);
        });
    if (found == end || std::strlen(found->name) != length || std::strncmp(found->name, name, length) != 0)
        return nullptr;
    return found;
}

void appendCodePoint(QString& out, char32_t c) {
    out.append(QString::fromUcs4(&c, 1));
}

// A numeric reference's code point as the standard reads it.
char32_t numericCodePoint(quint64 value) {
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    // For example, "&#128;" gives 0x80, which reads as the euro sign.
    if (value >= 0x80 && value <= 0x9F)
        return platform::cp1252::decodeByte(static_cast<unsigned char>(value)).unicode();
    return char32_t(value);
}

} // namespace

QString DecodeCharacterReferences(QStringView text, bool inAttribute) {
    if (!text.contains(u'&') && !text.contains(u'\r'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == u'\r') {
            out.append(u'\n');
            i += i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
            continue;
        }
        if (c != u'&' || i + 1 >= n) {
            out.append(c);
            ++i;
            continue;
        }
        const QChar next = text[i + 1];
        if (next == u'#') {
            qsizetype j = i + 2;
            const bool hex = j < n && (text[j] == u'x' || text[j] == u'X');
            if (hex)
                ++j;
            const qsizetype digits = j;
            quint64 value = 0;
            while (j < n && (hex ? hexValue(text[j]) >= 0 : text[j] >= u'0' && text[j] <= u'9')) {
                value = value * (hex ? 16 : 10) + quint64(hex ? hexValue(text[j]) : text[j].unicode() - u'0');
                // The cap also stops overflow: however many digits follow, the value stays at
                // 0x110000 and numericCodePoint turns it into U+FFFD.
                value = std::min<quint64>(value, 0x110000); // past Unicode is past it, however far
                ++j;
            }
            if (j == digits) { // no digits: "&#" and "&#x" stay as written
                out.append(c);
                ++i;
                continue;
            }
            if (j < n && text[j] == u';')
                ++j;
            appendCodePoint(out, numericCodePoint(value));
            i = j;
            continue;
        }
        if (!isAsciiAlphanumeric(next)) {
            out.append(c);
            ++i;
            continue;
        }
        // The longest name matched: a name with ";" takes the whole run of letters and digits and its
        // ";"; a legacy name (at most 6 letters) may be a part of the run.
        qsizetype run = i + 1;
        // The limit of 40 keeps the run, and the ";" added below for shorter ones, inside the
        // 48-byte buffer.
        while (run < n && run - i - 1 < 40 && isAsciiAlphanumeric(text[run]))
            ++run;
        char name[48];
        const qsizetype length = run - i - 1;
        for (qsizetype k = 0; k < length; ++k)
            name[k] = char(text[i + 1 + k].unicode());
        const NamedReference* found = nullptr;
        qsizetype matched = 0;
        if (run < n && text[run] == u';' && length < 40) {
            name[length] = ';';
            found = named(name, std::size_t(length + 1));
            matched = length + 1;
        }
        // Tries prefixes from the longest down. In "&notit;" the name "notit;" is unknown, then
        // "notit" and "noti" fail and "not" matches, leaving "it;" as text. In an attribute the
        // "i" after the match keeps the whole as written.
        for (qsizetype k = std::min<qsizetype>(length, 6); !found && k >= 2; --k) {
            found = named(name, std::size_t(k));
            matched = k;
        }
        const qsizetype after = i + 1 + matched;
        // The test for a missing match must come first: matched can be 0 then, and name[matched -
        // 1] would read before the buffer.
        if (!found || (inAttribute && name[matched - 1] != ';' && after < n &&
                       (text[after] == u'=' || isAsciiAlphanumeric(text[after])))) {
            out.append(c);
            ++i;
            continue;
        }
        appendCodePoint(out, found->first);
        if (found->second)
            appendCodePoint(out, found->second);
        i = after;
    }
    return out;
}

} // namespace vl
