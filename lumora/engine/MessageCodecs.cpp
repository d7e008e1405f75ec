#include "lumora/engine/MessageCodecs.h"

#include "lumora/engine/Email.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace lumora {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 64; ++i)
        table[std::uint8_t(kAlphabet[i])] = std::uint8_t(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = makeDecodeTable();

// -1 for a character that is not a hexadecimal digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "=" and the two characters after it as one byte: a first character that is no digit counts 0, a second
// one adds nothing.
char quotedByte(char high, char low) {
    const int h = hexValue(high);
    const int l = hexValue(low);
    return char(((h < 0 ? 0 : h) << 4) | (l < 0 ? 0 : l));
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix) {
    return Bytes_StartsWithNoCase(text, prefix);
}

bool equalsNoCase(QByteArrayView text, QByteArrayView other) {
    return text.size() == other.size() && startsWithNoCase(text, other);
}

// The decoded text of the quoted-printable form of an encoded word.
QByteArray decodeQWord(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            const char high = i + 1 < text.size() ? text[i + 1] : '\0';
            const char low = i + 2 < text.size() ? text[i + 2] : '\0';
            out.append(quotedByte(high, low));
            i += 2;
        } else if (c == '_') {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return out;
}

// Base64 into `o`, which has room for 3 bytes per started group of 4 characters; returns the end.
char* decodeBase64(char* o, QByteArrayView text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t v = (std::uint32_t(kDecodeTable[in[i]]) << 18) |
                                (std::uint32_t(kDecodeTable[in[i + 1]]) << 12) |
                                (std::uint32_t(kDecodeTable[in[i + 2]]) << 6) | kDecodeTable[in[i + 3]];
        const int pads = (in[i] == '=') + (in[i + 1] == '=') + (in[i + 2] == '=') + (in[i + 3] == '=');
        if (pads == 0) {
            *o++ = char(v >> 16);
            *o++ = char(v >> 8);
            *o++ = char(v);
            continue;
        }
        const char b[3] = {char(v >> 16), char(v >> 8), char(v)};
        for (int k = 0; k < 3 - pads; ++k)
            *o++ = b[k];
    }
    if (i < n) {
        // A short last group is completed with characters worth 0.
        std::uint32_t v = 0;
        int pads = 0;
        for (int k = 0; k < 4; ++k) {
            std::uint32_t d = 0;
            if (i + k < n) {
                pads += in[i + k] == '=';
                d = kDecodeTable[in[i + k]];
            }
            v = (v << 6) | d;
        }
        const char b[3] = {char(v >> 16), char(v >> 8), char(v)};
        for (int k = 0; k < 3 - pads; ++k)
            *o++ = b[k];
    }
    return o;
}

// One quoted-printable line into `o`, which has room for the line and CR LF; returns the end.
char* decodeQuotedPrintable(char* o, QByteArrayView line) {
    const qsizetype n = line.size();
    if (n == 0) {
        *o++ = '\r';
        *o++ = '\n';
        return o;
    }
    const char* in = line.data();
    qsizetype i = 0;
    while (i < n - 1) {
        const char c = in[i];
        if (c == '=') {
            *o++ = quotedByte(in[i + 1], i + 2 < n ? in[i + 2] : '\0');
            i += 3;
        } else {
            *o++ = c;
            ++i;
        }
    }
    if (i == n - 1) {
        if (in[i] == '=')
            return o; // a soft line break
        *o++ = in[i];
    }
    *o++ = '\r';
    *o++ = '\n';
    return o;
}

} // namespace

bool Bytes_StartsWithNoCase(QByteArrayView text, QByteArrayView prefix) {
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (lowerAscii(text[i]) != lowerAscii(prefix[i]))
            return false;
    return true;
}

qsizetype Bytes_FindNoCase(QByteArrayView text, QByteArrayView pattern, qsizetype from) {
    const qsizetype last = text.size() - pattern.size();
    for (qsizetype i = from < 0 ? 0 : from; i <= last; ++i)
        if (Bytes_StartsWithNoCase(text.sliced(i), pattern))
            return i;
    return -1;
}

QByteArray Base64_Encode(QByteArrayView bytes) {
    QByteArray out;
    if (bytes.isEmpty())
        return out;
    out.resize((bytes.size() + 2) / 3 * 4);
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    const qsizetype rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (rest == 2 ? std::uint32_t(in[i + 1]) << 8 : 0);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

std::int32_t Base64_DecodeAppend(QByteArray& out, QByteArrayView text) {
    const qsizetype start = out.size();
    out.resize(start + (text.size() + 3) / 4 * 3);
    const char* end = decodeBase64(out.data() + start, text);
    out.resize(end - out.constData());
    return std::int32_t(out.size() - start);
}

QByteArray Base64_Decode(QByteArrayView text) {
    QByteArray out;
    Base64_DecodeAppend(out, text);
    return out;
}

std::int32_t Message_DecodeQuotedPrintableLine(QByteArray& out, QByteArrayView line) {
    const qsizetype start = out.size();
    // Decoding never lengthens a line: room for it and the line end, cut to size at the end.
    out.resize(start + line.size() + 2);
    const char* end = decodeQuotedPrintable(out.data() + start, line);
    out.resize(end - out.constData());
    return std::int32_t(out.size() - start);
}

void Header_DecodeWords(QByteArray& text) {
    static constexpr QByteArrayView kMarker("=?iso-8859-");
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = Bytes_FindNoCase(text, kMarker, from);
        if (p < 0)
            return;
        const qsizetype end = text.indexOf("?=", p + 16);
        if (end < 0)
            return;
        const char letter = text[p + 13];
        // The encoded text is read from a fixed position, as for a one-digit part number.
        const QByteArrayView encoded = QByteArrayView(text).sliced(p + 15, end - (p + 15));
        const QByteArray decoded = (letter == 'B' || letter == 'b') ? Base64_Decode(encoded) : decodeQWord(encoded);
        text.replace(p, end + 2 - p, decoded);
        // A word made of the decoded bytes and what stood before them is found again, as when the search
        // starts over; nothing before that can hold a word.
        from = p - (kMarker.size() - 1);
    }
}

QString Header_DecodeWords(const QString& text) {
    if (!text.contains(u"=?"))
        return text;
    QByteArray bytes = platform::cp1252::encode(text);
    Header_DecodeWords(bytes);
    return platform::cp1252::decode(bytes);
}

QString Header_CleanText(const QString& text) {
    QString out = text;
    out.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
    return out;
}

bool Address_IsAcceptable(const QString& address) {
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u == u'<' || u == u'>' || u < 32 || (u >= 127 && u <= 159))
            return false;
    }
    return true;
}

namespace {

constexpr qsizetype kMaxTagText = 255;
constexpr qsizetype kMaxEntityText = 47;
constexpr std::int32_t kBodyGrowth = 200;

// Decodes a line by its transfer encoding; a line taken unchanged gets CR LF when `lineEnd` says so. The
// bytes stay valid until the next call.
QByteArrayView decodeLine(QByteArrayView line, std::int32_t encoding, bool lineEnd) {
    if (encoding != kEncodingQuotedPrintable && encoding != kEncodingBase64 && !lineEnd)
        return line;
    // One buffer for every line: a message has many.
    static std::vector<char> scratch;
    const std::size_t room = std::size_t(line.size()) + 2;
    if (scratch.size() < room)
        scratch.resize(std::max(room, scratch.size() * 2));
    char* o = scratch.data();
    char* end = o;
    if (encoding == kEncodingQuotedPrintable) {
        end = decodeQuotedPrintable(o, line);
    } else if (encoding == kEncodingBase64) {
        end = decodeBase64(o, line);
    } else {
        end = std::copy(line.begin(), line.end(), o);
        *end++ = '\r';
        *end++ = '\n';
    }
    return QByteArrayView(o, end - o);
}

void growBody(Email& email, qsizetype adding) {
    const qsizetype needed = email.body.size() + adding + 1;
    if (needed > email.bodyCapacity) {
        const qsizetype grown = qsizetype(email.bodyCapacity) + kBodyGrowth;
        email.bodyCapacity = std::int32_t(needed > grown ? needed : grown);
    }
}

// Windows-1252 as a table: a body is decoded a byte at a time.
const std::array<char16_t, 256>& charTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = platform::cp1252::decodeByte(std::uint8_t(b)).unicode();
        return t;
    }();
    return table;
}

void appendDecoded(QString& body, QByteArrayView bytes) {
    const auto& table = charTable();
    const qsizetype old = body.size();
    body.resize(old + bytes.size());
    QChar* d = body.data() + old;
    for (const char c : bytes)
        *d++ = QChar(table[std::uint8_t(c)]);
}

class HtmlToText {
public:
    HtmlToText(QString& body, HtmlState& state) : m_body(body), m_state(state) {}

    // Runs of plain characters outside tags and entities go in at once.
    void addAll(QByteArrayView bytes) {
        qsizetype i = 0;
        while (i < bytes.size()) {
            if (!m_state.inTag && !m_state.inEntity) {
                qsizetype j = i;
                while (j < bytes.size() && !isSpecial(bytes[j]))
                    ++j;
                if (j > i) {
                    appendDecoded(m_body, bytes.sliced(i, j - i));
                    i = j;
                    continue;
                }
            }
            add(bytes[i++]);
        }
    }

    void add(char c) {
        if (m_state.inTag)
            tagChar(c);
        else if (m_state.inEntity)
            entityChar(c);
        else
            textChar(c);
    }

private:
    static bool isSpecial(char c) { return c == '<' || c == '&' || c == '\n' || c == '\r' || c == ' '; }
    void append(char c) { m_body.append(QChar(charTable()[std::uint8_t(c)])); }
    void appendBytes(QByteArrayView bytes) {
        for (const char c : bytes)
            append(c);
    }
    bool endsWith(char16_t c) const { return !m_body.isEmpty() && m_body.back() == QChar(c); }

    void lineBreak() {
        const qsizetype n = m_body.size();
        const bool emptyLineAtEnd = n >= 3 && m_body[n - 1] == u'\n' && m_body[n - 3] == u'\n';
        if (n > 0 && !emptyLineAtEnd)
            m_body.append(QStringLiteral("\r\n"));
    }

    void tagChar(char c) {
        QByteArray& tag = m_state.tagText;
        if (c == '>') {
            endTag(tag);
            m_state.inTag = false;
            tag.clear();
            return;
        }
        if (c == '\r' || c == '\n')
            return;
        if (c == ' ' && !tag.isEmpty() && tag.back() == ' ')
            return;
        if (tag.size() < kMaxTagText)
            tag.append(c);
    }

    void endTag(QByteArrayView tag) {
        if (equalsNoCase(tag, "BR") || equalsNoCase(tag, "DIV") || equalsNoCase(tag, "P") || equalsNoCase(tag, "/P") ||
            startsWithNoCase(tag, "BR ") || startsWithNoCase(tag, "DIV ") || startsWithNoCase(tag, "P ")) {
            lineBreak();
        } else if (equalsNoCase(tag, "HR") || startsWithNoCase(tag, "HR ")) {
            if (!m_body.isEmpty() && !endsWith(u'\n'))
                m_body.append(QStringLiteral("\r\n"));
            m_body.append(QString(40, u'-'));
            m_body.append(QStringLiteral("\r\n"));
        } else if (startsWithNoCase(tag, "a href=")) {
            QByteArrayView target = tag.sliced(7);
            if (!target.isEmpty() && (target[0] == '"' || target[0] == '\'')) {
                target = target.sliced(1);
                target.chop(target.isEmpty() ? 0 : 1);
            }
            appendBytes(target);
            m_body.append(u' ');
        }
    }

    void entityChar(char c) {
        QByteArray& entity = m_state.entityText;
        if (c == ';') {
            endEntity(entity);
            m_state.inEntity = false;
            entity.clear();
            return;
        }
        if (entity.size() < kMaxEntityText)
            entity.append(c);
    }

    void endEntity(QByteArrayView entity) {
        if (equalsNoCase(entity, "gt")) {
            append('>');
        } else if (equalsNoCase(entity, "lt")) {
            append('<');
        } else if (equalsNoCase(entity, "nbsp")) {
            if (!m_body.isEmpty())
                append(' ');
        } else if (equalsNoCase(entity, "quot")) {
            append('"');
        } else if (equalsNoCase(entity, "amp")) {
            append('&');
        } else if (equalsNoCase(entity, "pound")) {
            append(char(163));
        } else if (!entity.isEmpty() && entity[0] == '#') {
            std::uint32_t number = 0;
            for (qsizetype i = 1; i < entity.size() && entity[i] >= '0' && entity[i] <= '9'; ++i)
                number = number * 10 + std::uint32_t(entity[i] - '0');
            if (number > 31)
                append(char(number & 0xFF));
        }
    }

    void textChar(char c) {
        if (c == '<') {
            m_state.inTag = true;
        } else if (c == '&') {
            m_state.inEntity = true;
        } else if (c == '\n') {
        } else if (c == '\r' || c == ' ') {
            if (!m_body.isEmpty() && !endsWith(u' ') && !endsWith(u'\n'))
                m_body.append(u' ');
        } else {
            append(c);
        }
    }

    QString& m_body;
    HtmlState& m_state;
};

} // namespace

HtmlState& Html_State() {
    static HtmlState state;
    return state;
}

void Html_Reset(HtmlState& state) {
    state = HtmlState{};
}

void Message_AddBodyLine(Email& email, QByteArrayView line, std::int32_t encoding, std::int32_t kind) {
    Message_AddBodyLine(email, line, encoding, kind, Html_State());
}

void Message_AddBodyLine(Email& email, QByteArrayView line, std::int32_t encoding, std::int32_t kind,
                         HtmlState& state) {
    if (email.body.size() >= kMaxBodyTextChars)
        return;
    const QByteArrayView decoded = decodeLine(line, encoding, kind == kBodyPlain);
    growBody(email, decoded.size());
    if (kind == kBodyPlain) {
        appendDecoded(email.body, decoded);
    } else if (kind == kBodyHtml) {
        HtmlToText(email.body, state).addAll(decoded);
    }
}

std::int32_t Message_DecodePartLine(QByteArray& out, QByteArrayView line, std::int32_t encoding) {
    const QByteArrayView decoded = decodeLine(line, encoding, true);
    out.append(decoded);
    return std::int32_t(decoded.size());
}

} // namespace lumora
