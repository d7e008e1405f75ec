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

// Every occurrence of `placeholder` (any case) becomes `value`, escaped; one that stands as an attribute
// value without quotes ("alt=[Title]") gets quotes too, so that blanks in the value stay in it.
void putText(QString& page, QLatin1String placeholder, const QString& value) {
    const QString escaped = escapeText(value);
    const QString quoted = u'"' + escaped + u'"';
    QString out;
    qsizetype from = 0;
    for (qsizetype at = page.indexOf(placeholder, 0, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(placeholder, from, Qt::CaseInsensitive)) {
        out += QStringView(page).mid(from, at - from);
        out += at > 0 && page[at - 1] == u'=' ? quoted : escaped;
        from = at + placeholder.size();
    }
    out += QStringView(page).mid(from);
    page = out;
}

} // namespace

QString FillDoorwayPage(const QString& templateText, const DoorwayFields& fields, const clsReporter& reporter) {
    QString page = templateText;
    // Without a logo its picture goes, rather than a picture of nothing.
    if (!doorwayHasLogo(reporter.LogoURL()))
        page.remove(QRegularExpression(QStringLiteral("<img\\b[^>]*\\[logo\\][^>]*>"),
                                       QRegularExpression::CaseInsensitiveOption));
    // What the user typed (and the preferences and profile hold) is text: it goes in escaped.
    auto put = [&page](const char* placeholder, const QString& value) {
        putText(page, QLatin1String(placeholder), value);
    };
    const QString url = AddHTTPToURL(fields.linkedURL);
    const QString keywords = platform::Trim(fields.keywords);
    // An empty keyword text still gives one (empty) item.
    const QStringList items = keywords.split(u',');

    put("[Title]", fields.title);
    put("[Keywords]", keywords);
    put("[Description]", fields.description);
    put("[Logo]", reporter.LogoURL());
    put("[URL]", url);
    QString links;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = platform::Trim(items[i]);
        links += QStringLiteral("<a href=\"") + escapeText(url) + QStringLiteral("\">") + escapeText(item) +
                 QStringLiteral("</a> | ");
        if (i == 0)
            put("[Keyword1]", item);
        else if (i == 1)
            put("[Keyword2]", item);
    }
    // The link list is markup of its own, its pieces escaped as they were added.
    page.replace(QLatin1String("[KeywordLinks]"), links, Qt::CaseInsensitive);
    put("[Header]", fields.header);
    put("[Company]", fields.company);
    put("[Body]", fields.body);
    put("[ReporterURL]", reporter.ReporterURL());
    put("[ReporterCompany]", reporter.ReporterCompany());
    put("[ReporterEmail]", reporter.ReporterEmail());
    put("[ReporterName]", reporter.ReporterName());
    DeclareUtf8Charset(page);
    return page;
}

} // namespace vl
