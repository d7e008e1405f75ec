#include "lumora/engine/MessageCodecs.h"

#include "lumora/engine/Email.h"
#include "lumora/engine/HtmlEntities.h"

#include "platform/Base64.h"
#include "platform/Cp1252.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace lumora {

namespace {

// "=" and the two characters after it as one byte: a first character that is no digit counts 0, a second
// one adds nothing.
char quotedByte(char high, char low) {
    const int h = Bytes_HexValue(high);
    const int l = Bytes_HexValue(low);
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
    // The text between two "=" goes across at once; the last character is looked at on its own below.
    while (i < n - 1) {
        const void* found = std::memchr(in + i, '=', std::size_t(n - 1 - i));
        const qsizetype stop = found ? static_cast<const char*>(found) - in : n - 1;
        std::memcpy(o, in + i, std::size_t(stop - i));
        o += stop - i;
        i = stop;
        if (i < n - 1) {
            *o++ = quotedByte(in[i + 1], i + 2 < n ? in[i + 2] : '\0');
            i += 3;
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

int Bytes_HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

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

std::int32_t Message_DecodeQuotedPrintableLine(QByteArray& out, QByteArrayView line) {
    const qsizetype start = out.size();
    // Decoding never lengthens a line: room for it and the line end, cut to size at the end.
    out.resize(start + line.size() + 2);
    const char* end = decodeQuotedPrintable(out.data() + start, line);
    out.resize(end - out.constData());
    return std::int32_t(out.size() - start);
}

namespace {

// One encoded word "=?charset?E?text?=" at `at`: its character set (an RFC 2231 language after "*"
// dropped), its decoded bytes and where it ends; false when the text there is no encoded word.
struct HeaderWord {
    QByteArray charset;
    QByteArray bytes;
    qsizetype end = 0;
};

bool headerWordAt(QStringView text, qsizetype at, HeaderWord& word) {
    // Every part of a word is printable ASCII without blanks; the charset and encoding end at "?".
    auto plainChar = [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; };
    qsizetype i = at + 2;
    const qsizetype n = text.size();
    const qsizetype charsetStart = i;
    while (i < n && text[i] != u'?' && plainChar(text[i]))
        ++i;
    if (i >= n || text[i] != u'?' || i == charsetStart || i + 3 >= n || text[i + 2] != u'?')
        return false;
    const QChar letter = text[i + 1];
    const bool base64 = letter == u'B' || letter == u'b';
    if (!base64 && letter != u'Q' && letter != u'q')
        return false;
    const qsizetype textStart = i + 3;
    qsizetype j = textStart;
    while (j < n && text[j] != u'?' && plainChar(text[j]))
        ++j;
    if (j + 1 >= n || text[j] != u'?' || text[j + 1] != u'=')
        return false;
    QByteArray charset = text.mid(charsetStart, i - charsetStart).toLatin1();
    const qsizetype star = charset.indexOf('*');
    if (star >= 0)
        charset.truncate(star);
    const QByteArray encoded = text.mid(textStart, j - textStart).toLatin1();
    word.charset = charset.toLower();
    word.bytes = base64 ? QByteArray::fromBase64(encoded) : decodeQWord(encoded);
    word.end = j + 2;
    return true;
}

bool headerOnlyBlanks(QStringView text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

} // namespace

QString Header_DecodeWords(const QString& text) {
    if (!text.contains(u"=?"))
        return text;
    QString out;
    // Adjacent words of one character set are decoded together: a character may be cut between them.
    QByteArray runCharset;
    QByteArray runBytes;
    bool inRun = false;
    auto endRun = [&] {
        if (inRun)
            out += Received_DecodeText(runBytes, runCharset);
        inRun = false;
        runBytes.clear();
    };
    qsizetype copied = 0; // text before this is in `out` or is a blank between two words
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(u"=?", from);
        if (at < 0)
            break;
        HeaderWord word;
        if (!headerWordAt(text, at, word)) {
            from = at + 1;
            continue;
        }
        const QStringView between = QStringView(text).mid(copied, at - copied);
        if (!(inRun && headerOnlyBlanks(between))) {
            endRun();
            out += between;
        }
        if (inRun && word.charset != runCharset)
            endRun();
        runCharset = word.charset;
        runBytes += word.bytes;
        inRun = true;
        copied = from = word.end;
    }
    endRun();
    out += QStringView(text).mid(copied);
    return out;
}

void Header_DecodeWords(QByteArray& text) {
    text = platform::text::encode(Header_DecodeWords(platform::text::decode(text)));
}

QString Header_ReadValue(QByteArrayView value) {
    return Received_DecodeText(value, {});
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

constexpr qsizetype kMaxEntityText = 47;
constexpr std::int32_t kBodyGrowth = 200;

// Decodes a line by its transfer encoding into `o`, which has room for the line and CR LF (no decoding
// lengthens a line more); a line taken unchanged gets CR LF. Returns the end.
char* decodeLineInto(char* o, QByteArrayView line, std::int32_t encoding) {
    if (encoding == kEncodingQuotedPrintable)
        return decodeQuotedPrintable(o, line);
    if (encoding == kEncodingBase64)
        return platform::base64::decodeInto(o, line);
    char* end = std::copy(line.begin(), line.end(), o);
    *end++ = '\r';
    *end++ = '\n';
    return end;
}

// The same into a buffer kept for every line; the bytes stay valid until the next call.
QByteArrayView decodeLine(QByteArrayView line, std::int32_t encoding) {
    // One buffer for every line: a message has many.
    static std::vector<char> scratch;
    const std::size_t room = std::size_t(line.size()) + 2;
    if (scratch.size() < room)
        scratch.resize(std::max(room, scratch.size() * 2));
    char* o = scratch.data();
    return QByteArrayView(o, decodeLineInto(o, line, encoding) - o);
}

// The text's room covers the text and one more character, growing by at least kBodyGrowth at a time.
void fitBodyCapacity(Email& email) {
    const qsizetype needed = email.body.size() + 1;
    if (needed > email.bodyCapacity) {
        const qsizetype grown = qsizetype(email.bodyCapacity) + kBodyGrowth;
        email.bodyCapacity = std::int32_t(needed > grown ? needed : grown);
    }
}

bool htmlIsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The text of a character reference without its "&" and ";": a number ("#233", "#xE9") or a name of HTML
// ("eacute"; a name HTML does not know in that case is tried in small letters, as "&AMP;"). Null when it names
// nothing shown.
QString htmlReferenceText(QByteArrayView entity) {
    if (entity.isEmpty())
        return {};
    if (entity[0] != '#') {
        const QString text = Html_NamedEntityText(entity);
        return text.isNull() ? Html_NamedEntityText(entity.toByteArray().toLower()) : text;
    }
    const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
    char32_t number = 0;
    for (qsizetype i = hex ? 2 : 1; i < entity.size() && number <= 0x10FFFF; ++i) {
        const int digit =
            hex ? Bytes_HexValue(entity[i]) : (entity[i] >= '0' && entity[i] <= '9' ? entity[i] - '0' : -1);
        if (digit < 0)
            break;
        number = number * (hex ? 16 : 10) + char32_t(digit);
    }
    if (number <= 31 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF))
        return {};
    // Numbers 128 to 159 name the Windows-1252 characters of those bytes, as browsers read them.
    if (number >= 0x80 && number <= 0x9F)
        return QString(platform::cp1252::decodeByte(std::uint8_t(number)));
    return QString::fromUcs4(&number, 1);
}

// An attribute value's text: its bytes with the character references in it replaced.
QString htmlAttributeText(QByteArrayView value) {
    QString out;
    qsizetype i = 0;
    while (i < value.size()) {
        const qsizetype amp = value.indexOf('&', i);
        if (amp < 0)
            break;
        qsizetype end = amp + 1;
        while (end < value.size() && end - amp <= kMaxEntityText && (htmlIsAlnum(value[end]) || value[end] == '#'))
            ++end;
        const QString text = end < value.size() && value[end] == ';'
                                 ? htmlReferenceText(value.sliced(amp + 1, end - amp - 1))
                                 : QString();
        if (text.isNull()) {
            out += platform::text::decode(value.sliced(i, amp + 1 - i));
            i = amp + 1;
            continue;
        }
        out += platform::text::decode(value.sliced(i, amp - i));
        out += text;
        i = end + 1;
    }
    out += platform::text::decode(value.sliced(i));
    return out;
}

bool htmlIsTagBlank(char c) {
    return c == ' ' || c == '/';
}

// The value of the named attribute of a tag's text ("a class=x href=\"...\"": the name, then attributes in any
// order, quoted, unquoted or bare); `found` tells whether the tag has it at all.
QByteArrayView htmlTagAttribute(QByteArrayView tag, QByteArrayView name, bool& found) {
    found = false;
    const qsizetype n = tag.size();
    qsizetype i = 0;
    while (i < n && tag[i] != ' ')
        ++i;
    while (i < n) {
        while (i < n && htmlIsTagBlank(tag[i]))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && tag[i] != '=' && !htmlIsTagBlank(tag[i]))
            ++i;
        const QByteArrayView attribute = tag.sliced(nameStart, i - nameStart);
        while (i < n && tag[i] == ' ')
            ++i;
        QByteArrayView value;
        if (i < n && tag[i] == '=') {
            ++i;
            while (i < n && tag[i] == ' ')
                ++i;
            if (i < n && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const qsizetype close = tag.indexOf(quote, i);
                const qsizetype end = close < 0 ? n : close;
                value = tag.sliced(i, end - i);
                i = end + 1;
            } else {
                const qsizetype start = i;
                while (i < n && tag[i] != ' ')
                    ++i;
                value = tag.sliced(start, i - start);
            }
        }
        if (!attribute.isEmpty() && equalsNoCase(attribute, name)) {
            found = true;
            return value;
        }
    }
    return {};
}

// True when the tag's style attribute hides the element ("display: none", in any case and spacing).
bool htmlStyleHides(QByteArrayView tag) {
    bool found = false;
    const QByteArrayView style = htmlTagAttribute(tag, "style", found);
    QByteArray packed;
    for (const char c : style)
        if (c != ' ' && c != '\t')
            packed.append(lowerAscii(c));
    for (qsizetype at = packed.indexOf("display:none"); at >= 0; at = packed.indexOf("display:none", at + 1))
        if (at == 0 || packed[at - 1] == ';' || packed[at - 1] == '{')
            return true;
    return false;
}

// Elements whose end tag may be left out, as the next of their kind ends them.
bool htmlEndTagIsOptional(QByteArrayView name) {
    for (const char* v : {"p", "li", "dt", "dd", "option"})
        if (equalsNoCase(name, v))
            return true;
    return false;
}

// Elements that have no content and no end tag.
bool htmlIsVoid(QByteArrayView name) {
    for (const char* v : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                          "track", "wbr"})
        if (equalsNoCase(name, v))
            return true;
    return false;
}

class HtmlToText {
public:
    HtmlToText(QString& body, HtmlState& state) : m_body(body), m_state(state) {}

    // Runs of plain characters outside tags and entities go in at once, through the character set.
    void addAll(QByteArrayView bytes) {
        qsizetype i = 0;
        while (i < bytes.size()) {
            if (!m_state.hiddenElement.isEmpty() && !m_state.inTag) {
                i = skipHidden(bytes, i);
                continue;
            }
            if (!m_state.styleHiddenElement.isEmpty() && !m_state.inTag) {
                // Only tags count in a hidden element: its text and references are passed over.
                const qsizetype open = bytes.indexOf('<', i);
                if (open < 0)
                    return;
                m_state.inEntity = false;
                m_state.entityText.resize(0);
                m_state.inTag = true;
                i = open + 1;
                continue;
            }
            if (!m_state.inTag && !m_state.inEntity) {
                // In a character set of one byte per character a single blank between two words is written
                // as the pending blank would be (the text before it ends in neither blank nor line end), so
                // the words go in as one run.
                qsizetype j = i;
                if (m_state.text.isSingleByte()) {
                    j = joinedRunEnd(bytes, i);
                } else {
                    while (j < bytes.size() && !isSpecial(bytes[j]))
                        ++j;
                }
                if (j > i) {
                    beforeText();
                    m_state.text.decode(m_body, bytes.sliced(i, j - i));
                    i = j;
                    continue;
                }
            }
            add(bytes[i++]);
        }
    }

private:
    // A table: every byte of a text passes this test.
    static bool isSpecial(char c) { return kHtmlSpecial[std::uint8_t(c)]; }
    static constexpr std::array<bool, 256> kHtmlSpecial = [] {
        std::array<bool, 256> table{};
        for (const char c : {'<', '&', '\n', '\r', ' ', '\t'})
            table[std::uint8_t(c)] = true;
        return table;
    }();

    // Where the run of text from `i` ends when single blanks between words belong to it: at the first byte
    // that is special but no blank, or before a blank that another blank, a special byte or the end follows.
    static qsizetype joinedRunEnd(QByteArrayView bytes, qsizetype i) {
        const char* p = bytes.data();
        const qsizetype n = bytes.size();
        qsizetype j = i;
        while (j < n) {
            if (!isSpecial(p[j]))
                ++j;
            else if (p[j] == ' ' && j > i && j + 1 < n && !isSpecial(p[j + 1]))
                j += 2;
            else
                break;
        }
        return j;
    }

    void add(char c) {
        if (m_state.inTag)
            tagChar(c);
        else if (m_state.inEntity)
            entityChar(c);
        else
            textChar(c);
    }

    // A blank seen before this text is written now, unless the line is still empty.
    void beforeText() {
        if (m_state.pendingBlank && !m_body.isEmpty() && !endsWith(u' ') && !endsWith(u'\n'))
            m_body.append(u' ');
        m_state.pendingBlank = false;
    }
    void appendText(const QString& text) {
        beforeText();
        m_body.append(text);
    }
    void appendBytes(QByteArrayView bytes) {
        beforeText();
        m_body.append(platform::text::decode(bytes));
    }
    bool endsWith(char16_t c) const { return !m_body.isEmpty() && m_body.back() == QChar(c); }

    // A paragraph's break: CR LF unless the text is empty or already ends with an empty line.
    void lineBreak() {
        m_state.pendingBlank = false;
        const qsizetype n = m_body.size();
        const bool emptyLineAtEnd = n >= 3 && m_body[n - 1] == u'\n' && m_body[n - 3] == u'\n';
        if (n > 0 && !emptyLineAtEnd)
            m_body.append(QStringLiteral("\r\n"));
    }
    // A block's end: the line ends unless it has just ended.
    void endLine() {
        m_state.pendingBlank = false;
        if (!m_body.isEmpty() && !endsWith(u'\n'))
            m_body.append(QStringLiteral("\r\n"));
    }

    // Inside a hidden element only its end tag counts: the text from `i` on is passed over until "</name"
    // has been seen, which starts that tag. Returns where to go on.
    qsizetype skipHidden(QByteArrayView bytes, qsizetype i) {
        const QByteArray closing = "</" + m_state.hiddenElement;
        for (; i < bytes.size(); ++i) {
            const char c = lowerAscii(bytes[i]);
            if (c == closing[m_state.hiddenMatched]) {
                if (++m_state.hiddenMatched == closing.size()) {
                    m_state.hiddenMatched = 0;
                    m_state.inTag = true;
                    m_state.tagText = closing.sliced(1);
                    return i + 1;
                }
            } else {
                m_state.hiddenMatched = c == '<' ? 1 : 0;
            }
        }
        return i;
    }

    void tagChar(char c) {
        QByteArray& tag = m_state.tagText;
        if (c == '>') {
            endTag(tag);
            m_state.inTag = false;
            tag.resize(0); // its room is kept for the next tag
            return;
        }
        // A line end or a tab between a tag's words separates them like a blank.
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
        if (c == ' ' && !tag.isEmpty() && tag.back() == ' ')
            return;
        if (tag.size() < kMaxHtmlTagText)
            tag.append(c);
    }

    void endTag(QByteArrayView tag) {
        const bool closing = tag.startsWith('/');
        qsizetype nameEnd = closing ? 1 : 0;
        while (nameEnd < tag.size() && htmlIsAlnum(tag[nameEnd]))
            ++nameEnd;
        // The name is compared without case where it stands: a tag per line would otherwise cost a copy.
        const QByteArrayView name = tag.sliced(closing ? 1 : 0, nameEnd - (closing ? 1 : 0));
        auto is = [&name](QByteArrayView other) { return equalsNoCase(name, other); };
        if (!m_state.hiddenElement.isEmpty()) {
            if (closing && is(m_state.hiddenElement))
                m_state.hiddenElement.clear();
            return;
        }
        const bool selfClosing = tag.endsWith('/');
        if (!closing && !selfClosing && (is("title") || is("style") || is("script"))) {
            m_state.hiddenElement = name.toByteArray().toLower();
            m_state.hiddenMatched = 0;
            return;
        }
        if (!m_state.styleHiddenElement.isEmpty()) {
            if (!is(m_state.styleHiddenElement) || selfClosing)
                return;
            if (closing) {
                if (--m_state.styleHiddenDepth == 0)
                    m_state.styleHiddenElement.clear();
                return;
            }
            if (!htmlEndTagIsOptional(name)) {
                ++m_state.styleHiddenDepth;
                return;
            }
            // A paragraph or list item without its end tag ends where the next one starts, which is shown: an
            // end tag left out never hides the rest of the message.
            m_state.styleHiddenElement.clear();
        }
        if (!closing && !selfClosing && !name.isEmpty() && !htmlIsVoid(name) && htmlStyleHides(tag)) {
            m_state.styleHiddenElement = name.toByteArray().toLower();
            m_state.styleHiddenDepth = 1;
            return;
        }
        const bool heading = name.size() == 2 && lowerAscii(name[0]) == 'h' && name[1] >= '1' && name[1] <= '6';
        if (is("br") || is("p") || heading) {
            lineBreak();
        } else if (is("div") || is("li") || is("tr") || is("table") || is("ul") || is("ol")) {
            endLine();
        } else if (is("td") || is("th")) {
            m_state.pendingBlank = true;
        } else if (is("hr") && !closing) {
            endLine();
            m_body.append(QString(40, u'-'));
            m_body.append(QStringLiteral("\r\n"));
        } else if (is("a") && !closing) {
            bool found = false;
            const QByteArrayView target = htmlTagAttribute(tag, "href", found);
            if (found) {
                appendText(htmlAttributeText(target));
                m_body.append(u' ');
            }
        }
    }

    void entityChar(char c) {
        QByteArray& entity = m_state.entityText;
        if (c == ';') {
            endEntity(entity);
            m_state.inEntity = false;
            entity.resize(0);
            return;
        }
        // An "&" that starts no entity (a name of letters and digits, or "#" and a number) is text.
        if (!htmlIsAlnum(c) && !(c == '#' && entity.isEmpty())) {
            QByteArray literal = "&" + entity;
            m_state.inEntity = false;
            entity.clear();
            appendBytes(literal);
            add(c);
            return;
        }
        if (entity.size() < kMaxEntityText)
            entity.append(c);
    }

    void endEntity(QByteArrayView entity) {
        const QString text = htmlReferenceText(entity);
        if (text.isEmpty())
            return;
        if (text.size() == 1 && (text[0] == u'\n' || text[0] == u'\t')) {
            m_state.pendingBlank = true;
        } else if (text.size() == 1 && text[0].category() == QChar::Separator_Space) {
            // A no-break or other fixed space is a blank that stays, except at the start of the text.
            beforeText();
            if (!m_body.isEmpty())
                m_body.append(u' ');
        } else {
            appendText(text);
        }
    }

    void textChar(char c) {
        if (c == '<') {
            m_state.inTag = true;
        } else if (c == '&') {
            m_state.inEntity = true;
        } else if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
            m_state.pendingBlank = true;
        } else {
            beforeText();
            m_state.text.decode(m_body, QByteArrayView(&c, 1));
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

void Message_EndLinesWithCrLf(QString& text, qsizetype from) {
    qsizetype first = text.indexOf(u'\n', from);
    while (first > 0 && text[first - 1] == u'\r')
        first = text.indexOf(u'\n', first + 1);
    if (first < 0)
        return;
    // Only the tail from the first bare LF is rebuilt: the text before it may be long.
    QString tail;
    tail.reserve(text.size() - first + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            tail.append(u'\r');
        tail.append(text[i]);
    }
    text.truncate(first);
    text.append(tail);
}

void Message_AddBodyLine(Email& email, QByteArrayView line, std::int32_t encoding, std::int32_t kind,
                         HtmlState& state) {
    if (email.body.size() >= kMaxBodyTextChars)
        return;
    const QByteArrayView decoded = decodeLine(line, encoding);
    if (kind == kBodyPlain) {
        const qsizetype old = email.body.size();
        state.text.decode(email.body, decoded);
        // Text decoded from base64 keeps the line ends it was written with: a bare LF ends a line too.
        Message_EndLinesWithCrLf(email.body, old);
    } else if (kind == kBodyHtml) {
        HtmlToText(email.body, state).addAll(decoded);
    }
    fitBodyCapacity(email);
}

void Message_AddHtmlText(Email& email, QByteArrayView bytes, HtmlState& state) {
    if (email.body.size() >= kMaxBodyTextChars)
        return;
    HtmlToText(email.body, state).addAll(bytes);
    fitBodyCapacity(email);
}

void Message_EndBody(Email& email, HtmlState& state) {
    state.text.finish(email.body);
    fitBodyCapacity(email);
}

std::int32_t Message_DecodePartLine(QByteArray& out, QByteArrayView line, std::int32_t encoding) {
    // Decoded straight into `out`: room for the line and CR LF, cut to what was written.
    const qsizetype start = out.size();
    out.resize(start + line.size() + 2);
    char* o = out.data() + start;
    const char* end = decodeLineInto(o, line, encoding);
    out.resize(end - out.constData());
    return std::int32_t(out.size() - start);
}

} // namespace lumora
