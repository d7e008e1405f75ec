/*
 * Turns the bytes of mail text and header parameters into QString, coping with charsets that are
 * missing or unknown. A ReceivedTextDecoder picks its Kind once from the charset name, then takes
 * the text in pieces through decode() and needs a closing finish(), because bytes of a character
 * cut between two pieces are held back in the decoder. Received_DecodeText wraps that sequence for
 * text that is already whole. The parameter functions all split a header value with
 * receivedParameters; Received_ParameterText also joins extended and numbered sections into one
 * byte string before decoding it.
 */
#include "lumora/engine/ReceivedCharsets.h"

#include "lumora/engine/MessageCodecs.h"

#include "platform/Cp1252.h"

#include <QList>

#include <algorithm>
#include <array>
#include <map>

namespace lumora {

namespace {

// Folds only the ASCII letters, whatever the locale, so bytes from 0x80 up pass through unchanged.
char receivedLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

QByteArray receivedLowered(QByteArrayView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = receivedLower(text[i]);
    return out;
}

bool receivedIsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The result is a view into the caller's bytes, so it is valid only as long as they are; text of
// nothing but blanks gives an empty view.
QByteArrayView receivedTrimmed(QByteArrayView text) {
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && receivedIsBlank(text[a]))
        ++a;
    while (b > a && receivedIsBlank(text[b - 1]))
        --b;
    return text.sliced(a, b - a);
}

bool receivedIsAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::uint8_t(c) < 0x80; });
}

// How many bytes at the end begin a UTF-8 sequence that the next piece may complete; 0 when none do.
qsizetype receivedUtf8CutTail(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype k = 1; k <= 3 && k <= n; ++k) {
        const std::uint8_t c = std::uint8_t(bytes[n - k]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return needed > k ? k : 0;
    }
    return 0;
}

// ISO 8859-15 differs from ISO 8859-1 in eight places; its C1 controls are no text.
QChar receivedLatin9(std::uint8_t b) {
    switch (b) {
    case 0xA4:
        return QChar(0x20AC);
    case 0xA6:
        return QChar(0x0160);
    case 0xA8:
        return QChar(0x0161);
    case 0xB4:
        return QChar(0x017D);
    case 0xB8:
        return QChar(0x017E);
    case 0xBC:
        return QChar(0x0152);
    case 0xBD:
        return QChar(0x0153);
    case 0xBE:
        return QChar(0x0178);
    default:
        return (b >= 0x80 && b < 0xA0) ? QChar(u'?') : QChar(char16_t(b));
    }
}

// The comparison is exact, so the caller must pass a name already lower-cased and the list must be
// in lower case too.
bool receivedIsNamed(const QByteArray& lowered, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (lowered == name)
            return true;
    return false;
}

// "%C3" becomes the one byte 12 * 16 + 3 = 195. A percent sign not followed by two hex digits is
// kept as an ordinary character, so a damaged value loses nothing.
QByteArray receivedPercentDecoded(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bound is tested before the digits are read: a "%" with fewer than two characters
        // after it is never looked past.
        const int high = text[i] == '%' && i + 2 < text.size() ? Bytes_HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? Bytes_HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out.append(char(high * 16 + low));
            i += 2;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

struct ReceivedParameter {
    QByteArray name; // lower-cased
    QByteArray value;
};

// The parameters after the first ";" of a header value: name=value pairs, a quoted value without its quotes
// and with its backslash escapes undone, an unquoted one up to the next blank, ";" or double quote.
QList<ReceivedParameter> receivedParameters(QByteArrayView value) {
    QList<ReceivedParameter> out;
    qsizetype i = value.indexOf(';');
    if (i < 0)
        return out;
    const qsizetype n = value.size();
    while (i < n) {
        while (i < n && (value[i] == ';' || receivedIsBlank(value[i])))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && value[i] != '=' && value[i] != ';')
            ++i;
        const QByteArrayView name = receivedTrimmed(value.sliced(nameStart, i - nameStart));
        // A piece without "=" is dropped; the outer loop then skips the ";" and goes on with the
        // next pair.
        if (i >= n || value[i] == ';')
            continue;
        ++i; // the "="
        while (i < n && receivedIsBlank(value[i]))
            ++i;
        QByteArray text;
        if (i < n && value[i] == '"') {
            // Inside the quotes a ";" is part of the value, and a backslash makes the next
            // character literal, so "a;b\"c" gives a;b"c. Without a closing quote the value runs
            // to the end of the header.
            for (++i; i < n && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < n)
                    ++i;
                text.append(value[i]);
            }
            // Whatever stands between the closing quote and the next ";" is ignored, so it cannot
            // be taken for the name of another parameter.
            while (i < n && value[i] != ';')
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && value[i] != ';' && value[i] != '"' && !receivedIsBlank(value[i]))
                ++i;
            text = value.sliced(start, i - start).toByteArray();
        }
        if (!name.isEmpty())
            out.append({receivedLowered(name), text});
    }
    return out;
}

} // namespace

// Strict check: each lead byte sets the length and the least code point that length may carry, and
// the continuation bytes add six bits each. C3 A9 gives (3 << 6) | 0x29 = 0xE9. A sequence cut off
// at the end makes the whole text invalid, which is why decode() takes the cut tail off first.
// Empty input is valid.
bool Received_IsUtf8(QByteArrayView bytes) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const std::uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        qsizetype length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (qsizetype k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // Refuses what the lead byte ranges let through: overlong forms (E0 80 80 gives 0, below
        // 0x800), codes past the last one (F4 90 80 80 gives 0x110000) and surrogates.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// An empty or ASCII name, and one that QStringDecoder does not know, leave m_kind at its initial
// value.
ReceivedTextDecoder::ReceivedTextDecoder(QByteArrayView charset) {
    QByteArray name = receivedLowered(receivedTrimmed(charset));
    if (name.isEmpty() || receivedIsNamed(name, {"us-ascii", "ascii", "us_ascii", "ansi_x3.4-1968"}))
        return;
    if (receivedIsNamed(name, {"utf-8", "utf8"})) {
        // Text declared as UTF-8 goes to the converter without the Windows-1252 fallback that
        // undeclared text has. The converter carries its state from one decode() to the next, so a
        // character split between pieces is still read whole.
        m_kind = Kind::Converter;
        m_converter = QStringDecoder(QStringConverter::Utf8);
        return;
    }
    // Mail labelled ISO 8859-1 is so often written in Windows-1252 that the two are read alike.
    if (receivedIsNamed(name, {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1", "windows-1252",
                               "cp1252", "x-cp1252"})) {
        m_kind = Kind::Windows1252;
        return;
    }
    if (receivedIsNamed(name, {"iso-8859-15", "iso8859-15", "iso_8859-15", "latin-9", "latin9", "l9"})) {
        m_kind = Kind::Latin9;
        return;
    }
    QStringDecoder converter(name.constData());
    if (converter.isValid()) {
        m_kind = Kind::Converter;
        m_converter = std::move(converter);
    }
}

// Appends to `out` and never clears it, so pieces must come in order. Undeclared text is judged
// piece by piece: as UTF-8 when it is valid, otherwise as Windows-1252.
void ReceivedTextDecoder::decode(QString& out, QByteArrayView bytes) {
    switch (m_kind) {
    case Kind::Windows1252:
        platform::cp1252::appendDecoded(out, bytes);
        return;
    case Kind::Latin9: {
        const qsizetype old = out.size();
        // Each byte gives exactly one QChar in this charset, so one resize makes all the room the
        // loop fills.
        out.resize(old + bytes.size());
        QChar* d = out.data() + old;
        for (const char c : bytes)
            *d++ = receivedLatin9(std::uint8_t(c));
        return;
    }
    case Kind::Converter:
        out.append(QString(m_converter.decode(bytes)));
        return;
    case Kind::Undeclared:
        break;
    }
    QByteArray joined;
    // The bytes held back last time go in front of the new ones. `bytes` then views `joined`,
    // which is why that array is declared outside this block.
    if (!m_pending.isEmpty()) {
        joined = m_pending;
        joined.append(bytes);
        bytes = joined;
        m_pending.clear();
    }
    if (receivedIsAscii(bytes)) {
        out.append(QLatin1StringView(bytes.data(), bytes.size()));
        return;
    }
    // Only the part before a cut sequence is tested. "caf" followed by C3 appends "caf" and holds
    // C3; if the next piece starts with A9, the two are read as one character. Without this, the
    // split alone would make valid UTF-8 fail the test.
    const qsizetype tail = receivedUtf8CutTail(bytes);
    const QByteArrayView head = bytes.first(bytes.size() - tail);
    if (Received_IsUtf8(head)) {
        out.append(QString::fromUtf8(head));
        m_pending = bytes.last(tail).toByteArray();
    } else {
        // The whole piece is decoded here, its tail included, so nothing stays pending.
        platform::cp1252::appendDecoded(out, bytes);
    }
}

// Bytes still pending can no longer be completed, so they are read as Windows-1252: undeclared
// text ending in a lone E9 keeps its last letter, which would be lost without this call.
void ReceivedTextDecoder::finish(QString& out) {
    if (!m_pending.isEmpty())
        platform::cp1252::appendDecoded(out, m_pending);
    m_pending.clear();
    if (m_kind == Kind::Converter) {
        // A sequence cut off at the very end is no character.
        out.append(QString(m_converter.decode(QByteArrayView())));
        if (m_converter.hasError())
            m_converter.resetState();
    }
}

QString Received_DecodeText(QByteArrayView bytes, QByteArrayView charset) {
    QString out;
    ReceivedTextDecoder decoder(charset);
    decoder.decode(out, bytes);
    decoder.finish(out);
    return out;
}

// The first parameter of that name wins. The result is empty both when there is none and when its
// value is empty; Received_ParameterText tells the two apart through `found`.
QByteArray Received_ParameterOf(QByteArrayView value, QByteArrayView name, bool lower) {
    const QByteArray wanted = receivedLowered(name);
    for (const ReceivedParameter& p : receivedParameters(value))
        if (p.name == wanted)
            return lower ? receivedLowered(p.value) : p.value;
    return {};
}

QByteArray Received_CharsetOf(QByteArrayView contentType) {
    return Received_ParameterOf(contentType, "charset", true);
}

// Extended forms take precedence over a plain "name", whose value is decoded as undeclared text.
// `found` may be null.
QString Received_ParameterText(QByteArrayView value, QByteArrayView name, bool* found) {
    const QByteArray plainName = receivedLowered(name);
    const QByteArray extendedName = plainName + '*';
    const QList<ReceivedParameter> parameters = receivedParameters(value);
    // The extended forms: "name*" alone, or numbered sections, each percent-encoded when it ends in "*".
    std::map<int, std::pair<QByteArray, bool>> sections;
    const QByteArray* plain = nullptr;
    for (const ReceivedParameter& p : parameters) {
        if (p.name == plainName) {
            if (!plain)
                plain = &p.value;
        } else if (p.name == extendedName) {
            sections.emplace(-1, std::make_pair(p.value, true));
        } else if (p.name.startsWith(extendedName)) {
            QByteArrayView number = QByteArrayView(p.name).sliced(extendedName.size());
            const bool encoded = number.endsWith('*');
            if (encoded)
                number.chop(1);
            bool ok = false;
            const int index = number.toByteArray().toInt(&ok);
            if (ok && index >= 0 && index < 1000)
                sections.emplace(index, std::make_pair(p.value, encoded));
        }
    }
    if (found)
        *found = plain || !sections.empty();
    if (sections.empty())
        return plain ? Received_DecodeText(*plain, {}) : QString();
    // "name*" and "name*0" are each a whole start; the first section names the charset when encoded.
    QByteArray charset;
    QByteArray bytes;
    bool first = true;
    int expected = sections.begin()->first < 0 ? -1 : 0;
    for (const auto& [index, section] : sections) {
        if (index != expected)
            break; // a gap ends the name: later sections belong to nothing
        // After "name*" the next expected number is 1000, which no stored section can have, so
        // numbered sections beside it are ignored.
        expected = index < 0 ? 1000 : index + 1;
        QByteArrayView text = section.first;
        if (section.second) {
            if (first) {
                // The first encoded section has the form charset'language'text; the language is
                // skipped. With fewer than two quotes the whole value is text and the charset
                // stays empty.
                const qsizetype q1 = text.indexOf('\'');
                const qsizetype q2 = q1 < 0 ? -1 : text.indexOf('\'', q1 + 1);
                if (q2 >= 0) {
                    charset = text.first(q1).toByteArray();
                    text = text.sliced(q2 + 1);
                }
            }
            bytes += receivedPercentDecoded(text);
        } else {
            bytes += text;
        }
        first = false;
    }
    // Decoding waits until all sections are joined, since a character may be split between them:
    // name*0*=utf-8''%C3 and name*1*=%A9.txt together give C3 A9 and ".txt", which neither section
    // could give alone.
    return Received_DecodeText(bytes, charset);
}

} // namespace lumora
