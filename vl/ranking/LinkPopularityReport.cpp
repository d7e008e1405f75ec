#include "vl/ranking/LinkPopularityReport.h"

#include "platform/Folders.h"
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/modGlobals.h"

namespace vl {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString html(const QString& text) {
    return text.toHtmlEscaped();
}

// Outside text as an unquoted attribute value: nothing in it can end the value or open markup. An
// ordinary domain comes out unchanged.
QString attribute(const QString& text) {
    QString s = text.toHtmlEscaped();
    s.replace(u'\'', QLatin1String("&#39;"));
    s.replace(u'`', QLatin1String("&#96;"));
    s.replace(u' ', QLatin1String("&#32;"));
    s.replace(u'\t', QLatin1String("&#9;"));
    s.replace(u'\r', QLatin1String("&#13;"));
    s.replace(u'\n', QLatin1String("&#10;"));
    return s;
}

} // namespace

QString LinkPopularityReport::TemplatePath() {
    const QString templates = platform::resolveCaseInsensitive(ProgramFolder().chopped(1), QStringLiteral("templates"));
    return platform::resolveCaseInsensitive(templates, QStringLiteral("linkpopularity.html"));
}

QString LinkPopularityReport::ReportPath() {
    return ProgramFolder() + QStringLiteral("linkpopularity.html");
}

QString LinkPopularityReport::ResultTable(const QStringList& captions, const QList<QStringList>& rows) {
    QString table = QStringLiteral("<table border=1 cellspacing=1><tr>") + kCrLf;
    for (const QString& caption : captions)
        table += QStringLiteral("<td align=center>") + html(caption) + QStringLiteral("</td>") + kCrLf;
    table += QStringLiteral("</tr>");
    for (const QStringList& row : rows) {
        const QString domain = row.value(0);
        table +=
            QStringLiteral("<tr><td><a href=") + attribute(domain) + u'>' + html(domain) + QStringLiteral("</a></td>");
        for (qsizetype i = 1; i < captions.size(); ++i)
            table += QStringLiteral("<td align=center>") + html(row.value(i)) + QStringLiteral("&nbsp;</td>");
        table += QStringLiteral("</td></tr>") + kCrLf;
    }
    table += QStringLiteral("</table>");
    return table;
}

QString LinkPopularityReport::Fill(const QString& templateText, const QString& table, const QString& date,
                                   const clsReporter& reporter) {
    constexpr auto CI = Qt::CaseInsensitive;
    QString text = templateText;
    text.replace(QLatin1String("[Date]"), date, CI);
    text.replace(QLatin1String("[Results]"), table, CI);
    text.replace(QLatin1String("[RankingDetails]"), QString(), CI);
    text.replace(QLatin1String("[CompanyURL]"), html(reporter.ReporterURL()), CI);
    text.replace(QLatin1String("[ReporterCompany]"), html(reporter.ReporterCompany()), CI);
    text.replace(QLatin1String("[ReporterEmail]"), html(reporter.ReporterEmail()), CI);
    text.replace(QLatin1String("[ReporterName]"), html(reporter.ReporterName()), CI);
    return text;
}

} // namespace vl
