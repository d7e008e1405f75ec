#pragma once

#include "vl/tools/PageAnalysis.h"
#include "vl/tools/PageFile.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// The optimizer's report on one page and its keyword highlight page: composed as text here,
// widget-free; the window (frmOptimizer) runs them and shows the files.
namespace vl {

// Who the report says made it: the preferences' reporter, or, while the preferences name no web site
// (no "."), the dealer.
struct ReportIdentity {
    QString LogoURL;
    QString LogoPosition;
    QString WebSite;
    QString CompanyName;
    QString Email;
    QString ReporterName;
    QString DealerURL;
    QString DealerEmail;
};

// The URL box's text as the report shows it: "http://" in front unless it begins with "http" or names a
// local file.
QString ReportAddress(const QString& urlBox);

// The report's and the highlight page's file names (without folder) for a report address: host and
// path with "/", "?" and "=" made "_" for a web address, the file's own name for a local one.
struct ReportFileNames {
    QString report;
    QString hilight;
};
ReportFileNames ReportFileNamesFor(const QString& reportAddress);

// The report folder of a profile under the program folder: "Reports/<project>/<web site>/".
QString ReportFolder(const QString& programFolder, const QString& project, const QString& webSite);

// The whole report (without the CR LF the file adds). `progress` receives the run's steps 3 to 14.
// Throws platform::RuntimeError when the analysis overflows.
QString ComposeReport(const PageAnalysis& analysis, const QString& reportAddress, const ReportIdentity& identity,
                      QDate today, const OptimizerSettings& settings, const std::function<void(int)>& progress = {});

// The background colours of the keyword's words, by the word's index.
const QStringList& HighlightColours();

// The highlight page: `page` with a base element for a web address and every word of `keyword` marked.
// `progress` gets (value, maximum) as the marking moves through the page. Throws platform::RuntimeError
// (Subscript out of range) for a phrase of more words than there are colours.
QString HighlightPage(const QString& page, const QString& urlBox, const QString& keyword,
                      const std::function<void(int, int)>& progress = {});

// Writes a report page whole, in UTF-8 (the text table), through a temporary file and a rename. False with the reason
// in `error`.
bool WriteReportText(const QString& path, const QString& text, QString* error = nullptr);
// The highlighted copy of a page in the page's own character set, so that what the page declares
// holds for the copy; a UTF-8 copy begins with a byte-order mark.
bool WriteHighlightText(const QString& path, const QString& text, PageCharset charset, QString* error = nullptr);

} // namespace vl
