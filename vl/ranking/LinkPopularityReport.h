#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vl {

class clsReporter;

// The link-popularity report: the template "linkpopularity.html" of the templates folder filled with a
// table of the listed domains and their counts, the date and the reporter's identity. Every outside
// text that goes into the page (domains, engine names, counts, the identity settings) is HTML-escaped.
namespace LinkPopularityReport {

// "<program folder>/templates/linkpopularity.html", found without regard to case.
QString TemplatePath();
// "<program folder>/linkpopularity.html": every report replaces the last one.
QString ReportPath();

// The result table: a header row of `captions` (the "Domain" column first, then one per engine), then
// one row per entry of `rows`, each the domain (linked with its scheme, "http://" when it names none)
// followed by its count per engine.
QString ResultTable(const QStringList& captions, const QList<QStringList>& rows);

// `templateText` with "[Date]", "[Results]", "[RankingDetails]", "[CompanyURL]", "[ReporterCompany]",
// "[ReporterEmail]" and "[ReporterName]" replaced (in that order, without regard to case) by `date`,
// `table`, nothing and the reporter's fields; the page declares UTF-8, the code it is written in.
QString Fill(const QString& templateText, const QString& table, const QString& date, const clsReporter& reporter);

// A template larger than this is not one we installed: it is refused.
constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;

} // namespace LinkPopularityReport

} // namespace vl
