#include "vl/foundation/modDSSock.h"

#include "platform/Text.h"
#include "vl/foundation/EscapeReplacer.h"

#include <QLocale>

#include <array>
#include <optional>
#include <span>
#include <utility>

namespace vl {

namespace {
QString afterScheme(const QString& url) {
    const qsizetype at = url.indexOf(QLatin1String("//"));
    return at < 0 ? url : url.mid(at + 2);
}
} // namespace

QString GetURLPath(const QString& url) {
    const QString rest = afterScheme(url);
    const qsizetype slash = rest.indexOf(u'/');
    return slash < 0 ? QString() : rest.mid(slash + 1);
}

QString GetBaseURL(const QString& url) {
    QString rest = url;
    const qsizetype query = rest.indexOf(u'?');
    if (query >= 0)
        rest = rest.left(query) + u'.'; // the last element then counts as a file name
    rest = afterScheme(rest);
    const qsizetype lastSlash = rest.lastIndexOf(u'/');
    if (lastSlash < 0)
        return rest;
    QString result = rest.left(lastSlash + 1);
    const QString last = rest.mid(lastSlash + 1);
    if (!last.contains(u'.'))
        result += last; // no dot: a folder, not a file
    if (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString GetHostName(const QString& url) {
    const QString rest = afterScheme(url);
    const qsizetype slash = rest.indexOf(u'/');
    return slash < 0 ? rest : rest.left(slash);
}

namespace {

// The query table: character and escape.
constexpr std::array<std::pair<char16_t, const char*>, 28> kQueryEscapes = {{
    {u'~', "%7E"}, {u'!', "%21"}, {u'#', "%23"}, {u'$', "%24"}, {u'%', "%25"},  {u'^', "%5E"}, {u'&', "%26"},
    {u')', "%29"}, {u'+', "%2B"}, {u'`', "%60"}, {u'=', "%3D"}, {u'{', "%7B"},  {u'(', "%28"}, {u'\'', "%27"},
    {u'}', "%7D"}, {u'|', "%7C"}, {u'[', "%5B"}, {u']', "%5D"}, {u'\\', "%5C"}, {u':', "%3A"}, {u'"', "%22"},
    {u';', "%3B"}, {u'<', "%3C"}, {u'>', "%3E"}, {u'?', "%3F"}, {u',', "%2C"},  {u'/', "%2F"}, {u' ', "%20"},
}};

// Escapes only the decoder knows.
constexpr std::array<std::pair<char16_t, const char*>, 3> kDecodeOnly = {{
    {u'.', "%2E"},
    {u'-', "%2D"},
    {u'_', "%5F"},
}};

const char* queryEscape(QChar c) {
    for (const auto& [ch, escape] : kQueryEscapes)
        if (ch == c.unicode())
            return escape;
    return nullptr;
}

// The character an escape stands for; 0 when it is none of the decoder's escapes.
char16_t unescape(const QString& piece) {
    using Table = std::span<const std::pair<char16_t, const char*>>;
    for (const Table table : {Table(kQueryEscapes), Table(kDecodeOnly)})
        for (const auto& [ch, escape] : table)
            if (piece.compare(QLatin1String(escape), Qt::CaseInsensitive) == 0)
                return ch;
    return 0;
}

// Not empty, unchanged when read as a number and written back in plain decimal, and within 0..255.
bool passesNumberTest(const QString& part) {
    if (part.isEmpty())
        return false;
    bool ok = false;
    const double value = part.toDouble(&ok) + 0.0; // + 0.0 turns -0 into 0, which is written "0"
    if (!ok || !(value >= 0 && value <= 255))
        return false;
    return QString::number(value, 'f', QLocale::FloatingPointShortest) == part;
}

} // namespace

QString EncodedString(const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = platform::text::encode(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out += u'%';
        out += QLatin1Char(kHex[u >> 4]);
        out += QLatin1Char(kHex[u & 0xF]);
    }
    return out;
}

QString EncodeQueryValue(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (const char* escape = queryEscape(c))
            out += QLatin1String(escape);
        else
            out += c;
    }
    return out;
}

QString DecodeQueryValue(const QString& text) {
    if (!text.contains(u'%'))
        return text;
    // Each escape met replaces (or removes) every copy of itself in the whole text at once; the search
    // for the next one goes on one character after it.
    EscapeReplacer out(text);
    qsizetype at = out.indexOfPercent(0);
    while (at >= 0) {
        const char16_t ch = unescape(out.codeAt(at));
        out.replaceAll(at, ch ? std::optional<QChar>(QChar(ch)) : std::nullopt);
        at = out.indexOfPercent(at + 1);
    }
    return out.toString();
}

bool IsDottedIP(const QString& text) {
    // Blanks are spaces only; the caller's text stays as it is.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    const QString rest = text.mid(first, last - first);

    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(u'.', from);
        if (dot < 0 || !passesNumberTest(rest.mid(from, dot - from)))
            return false;
        from = dot + 1;
    }
    return passesNumberTest(rest.mid(from));
}

QString TrimTrailingNewline(const QString& text) {
    // No length limit: the old 16-bit length made a long line vanish.
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1String("\r\n")))
        return text.left(text.size() - 2);
    if (text.endsWith(u'\r') || text.endsWith(u'\n'))
        return text.left(text.size() - 1);
    return text;
}

} // namespace vl
