/*
 * Builds the link-popularity page as text: ResultTable turns the captions and rows into an HTML
 * table, and Fill puts that table, the date and the reporter's details in place of the template's
 * placeholders. Nothing here reads or writes the files; the two path functions only say where they
 * lie.
 */
#include "vl/ranking/LinkPopularityReport.h"

#include "platform/Folders.h"
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"

namespace vl {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString html(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

QString LinkPopularityReport::TemplatePath() {
    // Folder and file name are looked up one after the other, since either may differ in case on
    // disk; chopped(1) drops the separator that ends ProgramFolder.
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
        // A domain alone would read as a path beside the report: the link names its scheme.
        table += QStringLiteral("<tr><td><a href=\"") + EscapeUnquotedAttribute(AddHTTPToURL(domain)) +
                 QStringLiteral("\">") + html(domain) + QStringLiteral("</a></td>");
        // Runs over the captions, not the row, so that the cells match the header: with 3 captions
        // a row of 2 values gets an empty third cell, and a fourth value would be left out.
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
    // The table goes in as it is, because ResultTable has already escaped the texts in it;
    // escaping it here would show its tags as text.
    text.replace(QLatin1String("[Results]"), table, CI);
    text.replace(QLatin1String("[RankingDetails]"), QString(), CI);
    text.replace(QLatin1String("[CompanyURL]"), html(reporter.ReporterURL()), CI);
    text.replace(QLatin1String("[ReporterCompany]"), html(reporter.ReporterCompany()), CI);
    text.replace(QLatin1String("[ReporterEmail]"), html(reporter.ReporterEmail()), CI);
    text.replace(QLatin1String("[ReporterName]"), html(reporter.ReporterName()), CI);
    DeclareUtf8Charset(text);
    return text;
}

} // namespace vl
