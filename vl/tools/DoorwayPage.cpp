#include "vl/tools/DoorwayPage.h"

#include "platform/Conversion.h"
#include "platform/TextFile.h"
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"

#include <QRegularExpression>
#include <QStringList>

namespace vl {

QString BuiltInPageTemplate() {
    static const QStringList lines{
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>[Title]</TITLE>"),
        QStringLiteral("<META NAME=\"Keywords\" Content=\"[Keywords]\">"),
        QStringLiteral("<META NAME=\"Description\" Content=\"[Description]\">"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY bgcolor=#ebf1f7>"),
        QStringLiteral("<p> <A href=\"[URL]\"><IMG alt=[Title] src=[Logo] border=0></A>"),
        QStringLiteral("<hr size=1>"),
        QStringLiteral("<center>"),
        QStringLiteral("<h4><A href=\"[URL]\"> [Title]</A></h4>"),
        QStringLiteral("</center>"),
        QStringLiteral("[Body] <br>"),
        QStringLiteral("<br>"),
        QStringLiteral("For more information about <A href=\"[URL]\" >[Keyword1]</A> please click on the"),
        QStringLiteral("link title below:<br>"),
        QStringLiteral("<h5><A href=\"[URL]\">[Header]</A></h5>"),
        QStringLiteral("<P> If you need more information about <A href=\"[URL]\">[Keyword2]</A> you will"),
        QStringLiteral(" find a very informative website at <A href=\"[URL]\">[Company]</A>.</P>"),
        QStringLiteral("<P align=center>[KeywordLinks] </P>"),
        QStringLiteral("</font>"),
        QStringLiteral("<hr size=1>"),
        QStringLiteral("<P align=center><font face=arial size=2>"),
        QStringLiteral("This Page is created by "),
        QStringLiteral("<a href=\"[ReporterURL]\">[ReporterCompany]</A><br>"),
        QStringLiteral("Email: <a href=\"mailto:[ReporterEmail]\">[ReporterEmail]</a>"),
        QStringLiteral("Web: <a href=\"[ReporterURL]\">[ReporterURL]</a>"),
        QStringLiteral("</font></p>"),
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>"),
    };
    return platform::joinLines(lines);
}

QString PageTemplatePath() {
    return ProgramFolder() + QLatin1String(kPageTemplateFolder) + u'/' + QLatin1String(kPageTemplateFileName);
}

namespace {

// The preference keeps "http://" for "no logo": an address of a scheme alone names no picture.
bool doorwayHasLogo(const QString& logo) {
    static const QRegularExpression schemeAlone(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*:/*)?$"));
    return !schemeAlone.match(logo.trimmed()).hasMatch();
}

// Text as element text or an attribute value in quotes of either kind.
QString escapeText(const QString& text) {
    return text.toHtmlEscaped().replace(u'\'', QLatin1String("&#39;"));
}

// One placeholder of the template and the text that takes its place.
struct Fill {
    QLatin1String placeholder;
    QString value;
    bool markup = false; // the value is markup already, its pieces escaped
};

// Every placeholder of the template (any case, any number of times) becomes its value, escaped unless
// it is markup; one that stands as an attribute value without quotes ("alt=[Title]") gets quotes too, so
// that blanks in the value stay in it. One pass over the template: a value is never searched for
// placeholders, so text of the user's that looks like one stays as typed.
QString fillPlaceholders(const QString& templateText, const QList<Fill>& fills) {
    QString out;
    out.reserve(templateText.size());
    qsizetype from = 0;
    for (qsizetype at = templateText.indexOf(u'['); at >= 0; at = templateText.indexOf(u'[', at)) {
        const Fill* found = nullptr;
        for (const Fill& fill : fills) {
            if (QStringView(templateText).mid(at).startsWith(fill.placeholder, Qt::CaseInsensitive)) {
                found = &fill;
                break;
            }
        }
        if (!found) {
            ++at;
            continue;
        }
        out += QStringView(templateText).mid(from, at - from);
        if (found->markup) {
            out += found->value;
        } else {
            const QString escaped = escapeText(found->value);
            out += at > 0 && templateText[at - 1] == u'=' ? u'"' + escaped + u'"' : escaped;
        }
        at += found->placeholder.size();
        from = at;
    }
    out += QStringView(templateText).mid(from);
    return out;
}

} // namespace

QString FillDoorwayPage(const QString& templateText, const DoorwayFields& fields, const clsReporter& reporter) {
    QString page = templateText;
    // Without a logo its picture goes, rather than a picture of nothing.
    if (!doorwayHasLogo(reporter.LogoURL()))
        page.remove(QRegularExpression(QStringLiteral("<img\\b[^>]*\\[logo\\][^>]*>"),
                                       QRegularExpression::CaseInsensitiveOption));
    const QString url = AddHTTPToURL(fields.linkedURL);
    const QString keywords = platform::Trim(fields.keywords);
    // An empty keyword text still gives one (empty) item.
    const QStringList items = keywords.split(u',');
    QString links;
    for (const QString& raw : items) {
        const QString item = platform::Trim(raw);
        links += QStringLiteral("<a href=\"") + escapeText(url) + QStringLiteral("\">") + escapeText(item) +
                 QStringLiteral("</a> | ");
    }
    // What the user typed (and the preferences and profile hold) is text: it goes in escaped. A
    // placeholder with no value (a second keyword of one) stays as it stands.
    QList<Fill> fills{
        {QLatin1String("[Title]"), fields.title},
        {QLatin1String("[Keywords]"), keywords},
        {QLatin1String("[Description]"), fields.description},
        {QLatin1String("[Logo]"), reporter.LogoURL()},
        {QLatin1String("[URL]"), url},
        {QLatin1String("[Keyword1]"), platform::Trim(items.value(0))},
        {QLatin1String("[KeywordLinks]"), links, true},
        {QLatin1String("[Header]"), fields.header},
        {QLatin1String("[Company]"), fields.company},
        {QLatin1String("[Body]"), fields.body},
        {QLatin1String("[ReporterURL]"), reporter.ReporterURL()},
        {QLatin1String("[ReporterCompany]"), reporter.ReporterCompany()},
        {QLatin1String("[ReporterEmail]"), reporter.ReporterEmail()},
        {QLatin1String("[ReporterName]"), reporter.ReporterName()},
    };
    if (items.size() > 1)
        fills.append({QLatin1String("[Keyword2]"), platform::Trim(items[1])});
    page = fillPlaceholders(page, fills);
    DeclareUtf8Charset(page);
    return page;
}

} // namespace vl
