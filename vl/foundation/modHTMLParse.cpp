#include "vl/foundation/modHTMLParse.h"

#include "platform/Conversion.h"

#include "vl/foundation/CharacterReferences.h"
#include "vl/foundation/modCommon.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

#include <cctype>
#include <iterator>

#include <optional>

namespace vl {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

// The value of a meta tag's content: everything after the first "=" that follows "content", trimmed
// and without one enclosing pair of double quotes (either may be missing).
std::optional<QString> metaContent(const QString& tag, qsizetype contentAt) {
    const qsizetype eq = tag.indexOf(u'=', contentAt + 7);
    if (eq < 0)
        return std::nullopt;
    QString value = platform::Trim(tag.mid(eq + 1));
    if (value.startsWith(u'"'))
        value.remove(0, 1);
    if (value.endsWith(u'"'))
        value.chop(1);
    return value;
}

} // namespace

void retrieveMetaTag(const QString& page, QString& keywords, QString& description, QString& title, QString& body) {
    PageMetaTags read = ReadPageMetaTags(page);
    if (read.keywords)
        keywords = *read.keywords;
    if (read.description)
        description = *read.description;
    if (read.title)
        title = *read.title;
    body = std::move(read.body);
}

bool IsReadablePage(const QString& page) {
    return !page.contains(QChar(0));
}

PageMetaTags ReadPageMetaTags(const QString& page) {
    PageMetaTags read;
    QString collected;
    bool inBody = false;
    // Once no "</script>" follows a script, none follows a later one: the page is not searched to its
    // end again for each.
    bool scriptCloseLeft = true;
    qsizetype lt = page.indexOf(u'<');
    while (lt >= 0) {
        if (QStringView(page).mid(lt + 1, 6).compare(QLatin1String("script"), CI) == 0) {
            // The script and the text after it up to the next tag are never part of the body.
            const qsizetype close =
                scriptCloseLeft ? page.indexOf(QLatin1String("</script>"), lt + 7, CI) : qsizetype(-1);
            scriptCloseLeft = close >= 0;
            lt = page.indexOf(u'<', close >= 0 ? close + 9 : lt + 8);
            continue;
        }
        const qsizetype gt = page.indexOf(u'>', lt + 1);
        if (gt < 0)
            break;
        const QString tag = page.mid(lt + 1, gt - lt - 1);
        if (tag.compare(QLatin1String("/head"), CI) == 0 || tag.startsWith(QLatin1String("body"), CI))
            inBody = true;
        if (!inBody && tag.contains(QLatin1String("meta"), CI) &&
            (tag.contains(QLatin1String("description"), CI) || tag.contains(QLatin1String("keywords"), CI))) {
            const qsizetype contentAt = tag.indexOf(QLatin1String("content"), 0, CI);
            // A tag without "content" and "=" gives nothing rather than a stale value.
            const auto value = contentAt < 0 ? std::nullopt : metaContent(tag, contentAt);
            if (value) {
                if (tag.left(contentAt).contains(QLatin1String("keywords"), CI))
                    read.keywords = *value;
                else
                    read.description = *value;
            }
        }
        const qsizetype next = page.indexOf(u'<', gt + 1);
        if (next < 0)
            break;
        if (inBody)
            collected += page.mid(gt + 1, next - gt - 1);
        lt = next;
    }

    collected.replace(QLatin1String("&quot;"), QLatin1String("\""), CI);
    collected.replace(QLatin1String("&nbsp;"), QLatin1String(" "), CI);
    collected.replace(u'\t', u' ');
    collected = FlattenLineBreaks(collected);
    collected.replace(QLatin1String("  "), QLatin1String(" "));
    read.body = platform::Trim(collected);

    const qsizetype open = page.indexOf(QLatin1String("<title>"), 0, CI);
    const qsizetype close = page.indexOf(QLatin1String("</title>"), 0, CI);
    // A "</title>" ahead of the first "<title>" is treated like a missing one.
    if (open >= 0 && close >= open + 7)
        read.title = FlattenLineBreaks(page.mid(open + 7, close - open - 7));
    return read;
}

namespace {

// The title and the keywords and description meta tags of a page, its tags read as a browser's tokenizer
// reads them: attribute values by their quotes (single, double or none, a closing "/>" no part of them),
// a tag's end outside its quotes, comments and the text of scripts, styles and the like holding no tags,
// a tag with attributes still its tag ("<title lang=en>"), and a meta tag's field named by its name
// attribute alone ("og:description" is another field).
class HeadTagReader {
public:
    explicit HeadTagReader(const QString& page) : m_s(page) {}

    void read(PageMetaTags& out) {
        bool inHead = true;
        while (m_pos < m_s.size()) {
            const qsizetype lt = m_s.indexOf(u'<', m_pos);
            if (lt < 0)
                return;
            m_pos = lt + 1;
            if (startsWith(u"!--")) {
                comment();
            } else if (at(0) == u'!' || at(0) == u'?') {
                m_pos = past(u'>'); // a doctype, or markup a browser reads as a comment
            } else if (at(0) == u'/' && isLetter(at(1))) {
                ++m_pos;
                const QString name = tagName();
                attributes(); // an end tag's attributes are read and dropped
                if (name == u"head")
                    inHead = false;
            } else if (at(0) == u'/') {
                m_pos = past(u'>');
            } else if (isLetter(at(0))) {
                const QString name = tagName();
                const std::optional<MetaAttributes> attrs = attributes();
                if (!attrs)
                    return; // the page ends inside the tag: a browser drops it
                if (name == u"body") {
                    inHead = false;
                } else if (name == u"meta" && inHead) {
                    meta(*attrs, out);
                } else if (name == u"title") {
                    const qsizetype begin = m_pos;
                    const qsizetype end = endTag(name);
                    if (end < 0)
                        return; // an unclosed title ends the page as its text: no title is read
                    if (!out.title)
                        out.title = FlattenLineBreaks(
                            DecodeCharacterReferences(QStringView(m_s).mid(begin, end - begin), false));
                } else if (name == u"plaintext") {
                    return;
                } else if (name == u"script" || name == u"style" || name == u"textarea" || name == u"xmp" ||
                           name == u"iframe" || name == u"noembed" || name == u"noframes") {
                    if (endTag(name) < 0)
                        return;
                }
            }
        }
    }

private:
    static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }
    static bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    QChar at(qsizetype offset) const { return m_pos + offset < m_s.size() ? m_s.at(m_pos + offset) : QChar(); }
    bool startsWith(QStringView what) const { return QStringView(m_s).mid(m_pos).startsWith(what); }
    qsizetype past(QChar c) const {
        const qsizetype found = m_s.indexOf(c, m_pos);
        return found < 0 ? m_s.size() : found + 1;
    }
    void comment() {
        m_pos += 3;
        // "<!-->" and "<!--->" are empty comments; "--!>" ends one as "-->" does.
        if (startsWith(u">") || startsWith(u"->")) {
            m_pos = past(u'>');
            return;
        }
        for (qsizetype i = m_pos; (i = m_s.indexOf(QLatin1String("--"), i)) >= 0; ++i) {
            const QStringView rest = QStringView(m_s).mid(i + 2);
            if (rest.startsWith(u'>') || rest.startsWith(u"!>")) {
                m_pos = i + (rest.startsWith(u'>') ? 3 : 4);
                return;
            }
        }
        m_pos = m_s.size();
    }
    QString tagName() {
        const qsizetype begin = m_pos;
        while (m_pos < m_s.size() && !isSpace(m_s.at(m_pos)) && m_s.at(m_pos) != u'/' && m_s.at(m_pos) != u'>')
            ++m_pos;
        return m_s.mid(begin, m_pos - begin).toLower();
    }
    // The attributes of a tag that a meta tag's reading uses: the first of each name counts, as in browsers.
    struct MetaAttributes {
        std::optional<QString> name, content;
    };
    // A tag's attributes, past its ">"; none when the page ends inside the tag.
    std::optional<MetaAttributes> attributes() {
        MetaAttributes out;
        for (;;) {
            while (m_pos < m_s.size() && (isSpace(m_s.at(m_pos)) || m_s.at(m_pos) == u'/'))
                ++m_pos;
            if (m_pos >= m_s.size())
                return std::nullopt;
            if (m_s.at(m_pos) == u'>') {
                ++m_pos;
                return out;
            }
            const qsizetype nameBegin = m_pos++; // a first "=" belongs to the name
            while (m_pos < m_s.size() && !isSpace(m_s.at(m_pos)) && m_s.at(m_pos) != u'/' && m_s.at(m_pos) != u'>' &&
                   m_s.at(m_pos) != u'=')
                ++m_pos;
            const QString name = m_s.mid(nameBegin, m_pos - nameBegin).toLower();
            qsizetype i = m_pos;
            while (i < m_s.size() && isSpace(m_s.at(i)))
                ++i;
            QString value;
            if (i < m_s.size() && m_s.at(i) == u'=') {
                ++i;
                while (i < m_s.size() && isSpace(m_s.at(i)))
                    ++i;
                if (i < m_s.size() && (m_s.at(i) == u'"' || m_s.at(i) == u'\'')) {
                    const qsizetype close = m_s.indexOf(m_s.at(i), i + 1);
                    if (close < 0)
                        return std::nullopt;
                    value = m_s.mid(i + 1, close - i - 1);
                    m_pos = close + 1;
                } else {
                    const qsizetype begin = i;
                    while (i < m_s.size() && !isSpace(m_s.at(i)) && m_s.at(i) != u'>')
                        ++i;
                    value = m_s.mid(begin, i - begin);
                    m_pos = i;
                }
            }
            std::optional<QString>* kept = name == u"name" ? &out.name : name == u"content" ? &out.content : nullptr;
            if (kept && !*kept)
                *kept = DecodeCharacterReferences(value, true);
        }
    }
    // Where the end tag of `name` begins (the text ends there), m_pos past that end tag; -1 when the page
    // has none.
    qsizetype endTag(const QString& name) {
        for (qsizetype i = m_pos; (i = m_s.indexOf(QLatin1String("</"), i)) >= 0; ++i) {
            const QStringView rest = QStringView(m_s).mid(i + 2);
            if (!rest.startsWith(name, Qt::CaseInsensitive))
                continue;
            const QChar after = rest.size() > name.size() ? rest.at(name.size()) : QChar();
            if (!isSpace(after) && after != u'/' && after != u'>')
                continue;
            m_pos = i + 2 + name.size();
            if (!attributes())
                m_pos = m_s.size();
            return i;
        }
        return -1;
    }
    static void meta(const MetaAttributes& attrs, PageMetaTags& out) {
        const std::optional<QString>& name = attrs.name;
        const std::optional<QString>& content = attrs.content;
        if (!name || !content)
            return;
        // A later tag of a field gives its value, as the page's plain reading has it.
        const QString field = name->trimmed();
        if (field.compare(QLatin1String("keywords"), CI) == 0)
            out.keywords = *content;
        else if (field.compare(QLatin1String("description"), CI) == 0)
            out.description = *content;
    }

    const QString& m_s;
    qsizetype m_pos = 0;
};

} // namespace

PageMetaTags ReadPageMetaTagTexts(const QString& page) {
    PageMetaTags read;
    read.body = ReadPageMetaTags(page).body;
    HeadTagReader(page).read(read);
    return read;
}

QString StripHTML(const QString& text) {
    static const QString blankLine = QStringLiteral("\r\n\r\n");
    static const QString rule = QStringLiteral("\r\n") + QString(50, u'-') + QStringLiteral("\r\n");

    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lt = text.indexOf(u'<', pos);
        if (lt < 0) {
            result += QStringView(text).mid(pos);
            break;
        }
        result += QStringView(text).mid(pos, lt - pos);
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        if (gt < 0) {
            result += QStringView(text).mid(lt + 1);
            break;
        }
        const QString name = ParseString(text.mid(lt + 1, gt - lt - 1), QStringLiteral(" "), 1).toUpper();
        if (name == u"P" || name == u"/H1" || name == u"/H2" || name == u"/H3" || name == u"/H4" || name == u"/H5" ||
            name == u"DL")
            result += blankLine;
        else if (name == u"BR")
            result += QStringLiteral("\r\n");
        else if (name == u"HR")
            result += rule;
        pos = gt + 1;
    }

    // Every line break becomes CR LF; each line after a break loses its leading blanks and, once
    // there is a break, the end of the text loses its trailing blanks.
    result.remove(u'\r');
    if (!result.contains(u'\n'))
        return result;
    QStringList lines = result.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i] = platform::LTrim(lines[i]);
    return platform::RTrim(lines.join(QStringLiteral("\r\n")));
}

namespace {

// The value after "charset" and "=" in a tag's lower-case text, "" when there is none.
QString charsetValue(const QString& tag) {
    qsizetype at = 0;
    while ((at = tag.indexOf(QLatin1String("charset"), at)) >= 0) {
        qsizetype i = at + 7;
        while (i < tag.size() && tag.at(i).isSpace())
            ++i;
        if (i < tag.size() && tag.at(i) == u'=') {
            ++i;
            while (i < tag.size() && (tag.at(i).isSpace() || tag.at(i) == u'"' || tag.at(i) == u'\''))
                ++i;
            const qsizetype begin = i;
            while (i < tag.size() && !tag.at(i).isSpace() && tag.at(i) != u'"' && tag.at(i) != u'\'' &&
                   tag.at(i) != u';' && tag.at(i) != u'/')
                ++i;
            return tag.mid(begin, i - begin);
        }
        at = i;
    }
    return {};
}

// The editor's own field: NAME="charset" (quoted or not).
bool isCharsetField(const QString& tag) {
    qsizetype at = 0;
    while ((at = tag.indexOf(QLatin1String("name"), at)) >= 0) {
        qsizetype i = at + 4;
        while (i < tag.size() && (tag.at(i).isSpace() || tag.at(i) == u'=' || tag.at(i) == u'"' || tag.at(i) == u'\''))
            ++i;
        if (i > at + 4 && tag.mid(i, 7) == QLatin1String("charset"))
            return true;
        at = i;
    }
    return false;
}

} // namespace

QString DeclaredCharset(const QByteArray& page) {
    // One character per byte: the declaration is ASCII, whatever the page is in.
    return DeclaredCharsetOf(QString::fromLatin1(page));
}

QString DeclaredCharsetOf(const QString& text) {
    // Declarations count in the head only: up to the first "</head>", or the whole page without one. A
    // declaration in a comment (an old one left commented out) declares nothing, as in browsers.
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype meta = text.indexOf(u'<', pos);
        if (meta < 0)
            break;
        const QStringView rest = QStringView(text).mid(meta);
        if (rest.startsWith(QLatin1String("<!--"))) {
            const qsizetype commentEnd = text.indexOf(QLatin1String("-->"), meta + 2);
            if (commentEnd < 0)
                break;
            pos = commentEnd + 3;
            continue;
        }
        if (rest.startsWith(QLatin1String("</head>"), Qt::CaseInsensitive))
            break;
        if (!rest.startsWith(QLatin1String("<meta"), Qt::CaseInsensitive)) {
            pos = meta + 1;
            continue;
        }
        qsizetype close = text.indexOf(u'>', meta);
        if (close < 0)
            close = text.size();
        const QString tag = text.mid(meta, close - meta).toLower();
        if (!isCharsetField(tag)) {
            const QString charset = charsetValue(tag);
            if (!charset.isEmpty())
                return charset;
        }
        pos = close + 1;
    }
    return {};
}

bool IsWesternCharset(const QString& charset) {
    static const QStringList names{"iso-8859-1", "iso8859-1", "latin1",   "l1",   "windows-1252",
                                   "cp1252",     "x-cp1252",  "us-ascii", "ascii"};
    return names.contains(charset);
}

bool IsUtf8Charset(const QString& charset) {
    // A page that says it is UTF-16 in its ASCII bytes is not: browsers read it as UTF-8.
    static const QStringList names{"utf-8", "utf8", "utf-16", "utf-16le", "utf-16be"};
    return names.contains(charset);
}

QString UnreadableDeclaredCharset(const QString& page) {
    const QString declared = DeclaredCharsetOf(page);
    return declared.isEmpty() || IsWesternCharset(declared) || IsUtf8Charset(declared) ? QString() : declared;
}

void DeclareUtf8Charset(QString& page) {
    static const QRegularExpression named(QStringLiteral("(<meta\\b[^>]*charset\\s*=\\s*[\"']?)([A-Za-z0-9_:.-]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (page.contains(named)) {
        page.replace(named, QStringLiteral("\\1utf-8"));
        return;
    }
    static const QRegularExpression head(QStringLiteral("<head\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression html(QStringLiteral("<html\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QString meta = QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    if (const QRegularExpressionMatch m = head.match(page); m.hasMatch())
        page.insert(m.capturedEnd(), QStringLiteral("\r\n") + meta);
    else if (const QRegularExpressionMatch m = html.match(page); m.hasMatch())
        page.insert(m.capturedEnd(), QStringLiteral("\r\n<HEAD>") + meta + QStringLiteral("</HEAD>"));
}

QString EscapeUnquotedAttribute(const QString& text) {
    QString s = text.toHtmlEscaped();
    s.replace(u'\'', QLatin1String("&#39;"));
    s.replace(u'`', QLatin1String("&#96;"));
    s.replace(u' ', QLatin1String("&#32;"));
    s.replace(u'\t', QLatin1String("&#9;"));
    s.replace(u'\r', QLatin1String("&#13;"));
    s.replace(u'\n', QLatin1String("&#10;"));
    return s;
}

QString DecodeHtmlEntities(const QString& text) {
    if (!text.contains(u'&'))
        return text;
    // HTML's Latin-1 names, in code order from U+00A0, then common punctuation and the basic four.
    static const char* const latin1[] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
        "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
        "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
        "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
        "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
        "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
        "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
        "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
        "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    static const QList<QPair<QLatin1String, char16_t>> others{
        {QLatin1String("amp"), u'&'},      {QLatin1String("lt"), u'<'},       {QLatin1String("gt"), u'>'},
        {QLatin1String("quot"), u'"'},     {QLatin1String("apos"), u'\''},    {QLatin1String("ndash"), 0x2013},
        {QLatin1String("mdash"), 0x2014},  {QLatin1String("lsquo"), 0x2018},  {QLatin1String("rsquo"), 0x2019},
        {QLatin1String("sbquo"), 0x201A},  {QLatin1String("ldquo"), 0x201C},  {QLatin1String("rdquo"), 0x201D},
        {QLatin1String("bdquo"), 0x201E},  {QLatin1String("bull"), 0x2022},   {QLatin1String("hellip"), 0x2026},
        {QLatin1String("euro"), 0x20AC},   {QLatin1String("trade"), 0x2122},  {QLatin1String("dagger"), 0x2020},
        {QLatin1String("Dagger"), 0x2021}, {QLatin1String("permil"), 0x2030}, {QLatin1String("lsaquo"), 0x2039},
        {QLatin1String("rsaquo"), 0x203A}, {QLatin1String("OElig"), 0x0152},  {QLatin1String("oelig"), 0x0153},
        {QLatin1String("Scaron"), 0x0160}, {QLatin1String("scaron"), 0x0161}, {QLatin1String("Yuml"), 0x0178},
        {QLatin1String("fnof"), 0x0192},   {QLatin1String("circ"), 0x02C6},   {QLatin1String("tilde"), 0x02DC},
    };
    // Names are matched with their case, as HTML does ("&Eacute;" is not "&eacute;").
    const auto named = [&](QStringView name) -> std::optional<char32_t> {
        for (int i = 0; i < int(std::size(latin1)); ++i)
            if (name == QLatin1String(latin1[i]))
                return char32_t(0xA0 + i);
        for (const auto& [entity, character] : others)
            if (name == entity)
                return char32_t(character);
        return std::nullopt;
    };
    constexpr qsizetype kLongestReference = 10; // "&#x10FFFF;" and every name above fit
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const qsizetype semicolon = c == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (semicolon < 0 || semicolon - i > kLongestReference) {
            out.append(c);
            ++i;
            continue;
        }
        const QStringView body = QStringView(text).mid(i + 1, semicolon - i - 1);
        std::optional<char32_t> character;
        if (body.startsWith(u'#')) {
            const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
            const QStringView digits = body.mid(hex ? 2 : 1);
            bool ok = !digits.isEmpty();
            for (const QChar d : digits)
                ok = ok && (hex ? isxdigit(d.unicode()) != 0 : d.isDigit()) && d.unicode() < 128;
            const uint value = ok ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
            // NUL, surrogates and values past Unicode stay as written.
            if (ok && value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
                character = char32_t(value);
        } else if (!body.isEmpty()) {
            character = named(body);
        }
        if (!character) {
            out.append(c);
            ++i;
            continue;
        }
        out.append(QString::fromUcs4(&*character, 1));
        i = semicolon + 1;
    }
    return out;
}

bool IsWebPageFile(const QString& name) {
    const QString tail = name.right(6);
    for (const char* ext : {".asp", ".cfm", ".shtm", ".htm"})
        if (tail.contains(QLatin1String(ext), CI))
            return true;
    return false;
}

QString AddHTTPToURL(const QString& address) {
    const QString trimmed = platform::Trim(address);
    if (trimmed.left(4).compare(QLatin1String("http"), CI) == 0)
        return trimmed;
    return QStringLiteral("http://") + trimmed;
}

bool IsValidURL(const QString& address) {
    return address.left(4).compare(QLatin1String("http"), CI) == 0 && address.contains(QLatin1String("://"));
}

QString convertURLtoLocalFile(const QString& address) {
    QString name = address;
    const qsizetype scheme = name.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        name.remove(0, scheme + 3);
    for (const QChar c : {u'/', u'?', u':', u'*', u'\\'})
        name.replace(c, u'_');
    // A page's extension and whatever follows it (a query) go; a name that starts with one stays.
    for (const char* ext : {".htm", ".asp", ".jsp"}) {
        const qsizetype at = name.indexOf(QLatin1String(ext), 0, CI);
        if (at > 0)
            name.truncate(at);
    }
    if (name.endsWith(u'-'))
        name.chop(1);
    return name.left(50);
}

} // namespace vl
