/*
 * Cuts search result pages into sections, elements and attribute values by marker strings, and
 * decodes and completes the links found in them. FindSection takes one section after another off
 * the caller's page, and the element methods then cut inside such a section through cutElement and
 * finish with RemoveSpace. FindValue, DecodedHTMLString and FormatURL stand on their own and work
 * on a tag, an escaped text and a link. No call leaves state behind in the object; the page handed
 * to FindSection is the one argument that changes, so the order of calls on that page matters.
 */
#include "vl/foundation/clsConnect.h"

#include "platform/Conversion.h"

#include "vl/foundation/EscapeReplacer.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modHTMLParse.h"

#include <optional>

namespace {

constexpr auto CI = Qt::CaseInsensitive;

// Steps shared by GetRankingElement and GetMatchesCounts: the text between the markers, or before
// the end marker when the start is missing, or everything when both are.
QString cutElement(const QString& section, const QString& startMarker, const QString& endMarker) {
    // With "a<b>12</b>c" and the markers "<b>" and "</b>", start is 1, from is 4 and end is 6,
    // which gives "12". The end marker is sought from behind the start marker, so an earlier copy
    // of it does not count.
    const qsizetype start = section.indexOf(startMarker, 0, CI);
    if (start >= 0) {
        const qsizetype from = start + startMarker.size();
        const qsizetype end = section.indexOf(endMarker, from, CI);
        return end >= 0 ? section.mid(from, end - from) : section.mid(from);
    }
    const qsizetype end = section.indexOf(endMarker, 0, CI);
    return end >= 0 ? section.left(end) : section;
}

// A row of the decode table. The code is compared whole, percent sign included and without regard
// to case, so "%2f" and "%2F" both give a slash.
struct Escape {
    const char* code;
    char16_t character;
};

// Tried in this order.
constexpr Escape kEscapes[] = {
    {"%7E", u'~'}, {"%2E", u'.'},  {"%2D", u'-'}, {"%21", u'!'}, {"%23", u'#'},  {"%24", u'$'},
    {"%25", u'%'}, {"%5E", u'^'},  {"%26", u'&'}, {"%28", u'('}, {"%29", u')'},  {"%2B", u'+'},
    {"%60", u'`'}, {"%3D", u'='},  {"%7B", u'{'}, {"%7D", u'}'}, {"%7C", u'|'},  {"%5B", u'['},
    {"%5D", u']'}, {"%5C", u'\\'}, {"%5F", u'_'}, {"%3A", u':'}, {"%27", u'\''}, {"%3B", u';'},
    {"%3C", u'<'}, {"%3E", u'>'},  {"%3F", u'?'}, {"%2C", u','}, {"%2F", u'/'},
};

// QChar::isDigit would also accept the digits of other scripts; a count is made of 0 to 9.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

QString clsConnect::FindSection(QString& page, const QString& startMarker, const QString& endMarker) const {
    if (page.isEmpty())
        return QString();
    const qsizetype start = page.indexOf(startMarker, 0, CI);
    if (start >= 0) {
        // For the page "AxxB;AyyB" with the markers "A" and "B", end is 3: the section is "Axx"
        // and the page restarts at 3 + 1 + 1 = 5, which is "AyyB".
        const qsizetype end = page.indexOf(endMarker, start + startMarker.size(), CI);
        if (end >= 0) {
            const QString section = platform::Trim(page.mid(start, end - start));
            page = page.mid(end + endMarker.size() + 1);
            return section;
        }
        // The page keeps the returned text here, so a loop cannot rely on an empty page as its
        // end.
        page = platform::Trim(page.mid(start));
        return page;
    }
    const qsizetype end = page.indexOf(endMarker, 0, CI);
    if (end >= 0) {
        // This cut and the whole page below are returned untrimmed, unlike the two results above.
        const QString section = page.left(end + 1);
        page = page.mid(end + 1);
        return section;
    }
    return page;
}

QString clsConnect::FindSectionA(const QString& text, const QString& startMarker, const QString& endMarker) const {
    if (text.isEmpty())
        return QString();
    const qsizetype start = text.indexOf(startMarker, 0, CI);
    if (start < 0)
        return QString();
    const qsizetype end = text.indexOf(endMarker, start + startMarker.size(), CI);
    if (end < 0)
        return platform::Trim(text.mid(start));
    // The length runs to the end of the end marker: in "xA12By" with "A" and "B", start is 1 and
    // end is 4, so 4 + 1 - 1 = 4 characters give "A12B".
    return platform::Trim(text.mid(start, end + endMarker.size() - start));
}

QString clsConnect::GetRankingElement(const QString& section, const QString& startMarker,
                                      const QString& endMarker) const {
    if (startMarker.isEmpty())
        return QString();
    QString element = cutElement(section, startMarker, endMarker);
    // StripHTML runs only when both brackets occur, so a lone "<" or ">" in plain text does not
    // set it off.
    if (element.contains(u'<') && element.contains(u'>'))
        element = vl::StripHTML(element);
    return RemoveSpace(element);
}

QString clsConnect::GetMatchesCounts(const QString& section, const QString& startMarker,
                                     const QString& endMarker) const {
    if (startMarker.isEmpty())
        return QString();
    QString element = cutElement(section, startMarker, endMarker);
    // "Results 1 - 10 of about 1,234": the count follows the first "of", even one inside a word.
    const qsizetype of = element.indexOf(QLatin1String("of"), 0, CI);
    // Dropping the text up to "of" keeps the range in front of it, such as "1 - 10", from being
    // taken for the count.
    if (of >= 0)
        element = element.mid(of + 2);
    element = RemoveSpace(vl::StripHTML(element));
    qsizetype first = 0;
    while (first < element.size() && !isAsciiDigit(element[first]))
        ++first;
    qsizetype last = first;
    while (last < element.size() && (isAsciiDigit(element[last]) || element[last] == u'.' || element[last] == u','))
        ++last;
    // Without a digit both positions stand at the end of the element and the result is empty.
    return element.mid(first, last - first);
}

QString clsConnect::FindValue(const QString& tagText, const QString& attributeName) const {
    const qsizetype at = tagText.indexOf(attributeName, 0, CI);
    if (at < 0)
        return QString();
    const QString rest = tagText.mid(at + attributeName.size());
    // A blank ends an unquoted value; a quote met on the way to the value replaces it as the
    // delimiter. In ' href="/x.htm" id=3' the value of href ends at the second double quote, while
    // that of id runs to the end of the text.
    QChar delimiter = u' ';
    qsizetype from = 0;
    for (; from < rest.size(); ++from) {
        const QChar c = rest[from];
        if (c == u'"' || c == u'\'')
            delimiter = c;
        else if (c != u'=' && c != u' ' && c != u'\r' && c != u'\n')
            break;
    }
    const qsizetype end = rest.indexOf(delimiter, from);
    QString value = end < 0 ? rest.mid(from) : rest.mid(from, end - from);
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}

QString clsConnect::RemoveSpace(const QString& text) const {
    QString s = text;
    // The entity is dropped, not turned into a blank, so "a&nbsp;b" becomes "ab". Blanks inside
    // the text stay.
    s.replace(QLatin1String("&nbsp;"), QString(), CI);
    for (const QChar c : {u'\r', u'\n', u'\t', u'"', u'\''})
        s.remove(c);
    return platform::Trim(s);
}

QString clsConnect::DecodedHTMLString(const QString& text) const {
    if (!text.contains(u'%'))
        return text;
    vl::EscapeReplacer s(text);
    // Each round replaces or removes every copy of the first escape, so the text shrinks; a "%" that
    // "%25" produced is read again as the start of an escape.
    for (qsizetype percent = s.indexOfPercent(0); percent >= 0; percent = s.indexOfPercent(0)) {
        const QString code = s.codeAt(percent);
        std::optional<QChar> replacement;
        for (const Escape& e : kEscapes) {
            if (code.compare(QLatin1String(e.code), CI) == 0) {
                replacement = QChar(e.character);
                break;
            }
        }
        // A code that matched no row leaves the replacement unset, which removes it:
        // "a%2Eb%20c%2Ed" becomes "a.b%20c.d" in the first round and "a.bc.d" in the second.
        s.replaceAll(percent, replacement);
    }
    return s.toString();
}

QString clsConnect::FormatURL(const QString& link, const QString& pageAddress) const {
    const qsizetype scheme = pageAddress.indexOf(QLatin1String("://"));
    const QString prefix = scheme >= 0 ? pageAddress.left(scheme + 3) : QStringLiteral("http://");
    if (link.isEmpty())
        return QString();
    if (link.startsWith(u'/'))
        return prefix + vl::GetHostName(pageAddress) + link;
    if (link.startsWith(QLatin1String("http"), CI))
        return link;
    return prefix + vl::GetBaseURL(pageAddress) + u'/' + link;
}
