#include "vl/foundation/modHTMLParse.h"

#include "platform/Conversion.h"

#include "vl/foundation/modCommon.h"

#include <QStringList>
#include <QStringView>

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
    body.clear();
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
                    keywords = *value;
                else
                    description = *value;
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
    body = platform::Trim(collected);

    const qsizetype open = page.indexOf(QLatin1String("<title>"), 0, CI);
    const qsizetype close = page.indexOf(QLatin1String("</title>"), 0, CI);
    // A "</title>" ahead of the first "<title>" is treated like a missing one.
    if (open >= 0 && close >= open + 7)
        title = FlattenLineBreaks(page.mid(open + 7, close - open - 7));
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
