#pragma once

#include "vl/ranking/clsRankingEngine.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace vl {

class clsProfile;
class clsReporter;
class RankingReportMail;

// The HTML report of one completed ranking check of one keyword: the profile's URLs, the keyword, and
// per selected engine its positions, last positions, matching links and the summary of its result pages.
// Filled from "templates/zevididide.html" (written from the built-in layout when missing) and saved as
// "Reports/<project>/<web site>/ZevIdidide/<keyword>.html". Every outside text that goes in (engine
// names and results, links, the keyword, URLs, identity settings) is HTML-escaped; the engines' summary
// files are the result-page processor's own markup and go in as they are.
class RankingReport {
public:
    // The summary files read into the report are capped; a larger one leaves its engine without a list.
    static constexpr qint64 kMaxSummaryBytes = 4 * 1024 * 1024;
    // A template of the user's beyond this size is refused (logged; no report).
    static constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;

    // All three must outlive this object. `urls` are the window's URL list entries (host names).
    RankingReport(const clsProfile& profile, const QString& keyword, const RankingEngineCollection& engines,
                  const QStringList& urls);

    // The day the report names; today unless a test sets another clock.
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }

    // Builds the report, hands it to `mail` (when not null and the profile's RankingReport is set) and then
    // writes it, replacing an older one. Result: the report's path; "" after a failure, which is logged as
    // "frmZevIdidide_CreateHTMLReport error: ", the description, " - " and the path.
    QString CreateHTMLReport(RankingReportMail* mail = nullptr);

    // The template (the user's file, else the built-in one) with every placeholder filled. Throws
    // platform::RuntimeError for a template beyond kMaxTemplateBytes. `forMail`: the copy that is mailed
    // (see MailSummary).
    QString Build(bool forMail = false) const;
    // The filled text of `templateText` with the identity of `reporter`: placeholders match without
    // regard to case, each occurrence is replaced, and text put in is not searched again.
    QString Fill(const QString& templateText, const clsReporter& reporter, bool forMail = false) const;
    // An engine's summary as the mailed report holds it: the links to the result pages saved beside the
    // report (file names relative to its folder, which a mail's reader cannot open) are left out, and a
    // result without a web address keeps its title as text. The summary as the result-page processor
    // writes it: every link "<a href=" + a value in double quotes (unquoted in a summary left by an earlier
    // version) + ">" + text + "</a>".
    static QString MailSummary(const QString& summary);

    // The built-in template, every line ended by CR LF.
    static QString BuiltInTemplate();
    // Writes the built-in template to TemplatePath() (making "templates") and gives its text; "" after a
    // failure, logged as "frmZevIdidide_CreateReportTemplate error: ".
    static QString CreateReportTemplate();
    // <program folder>/templates/zevididide.html
    static QString TemplatePath();
    // <program folder>/Reports/<project>/<web site>/ZevIdidide/<keyword part>.html; "" without valid
    // names or keyword.
    static QString ReportFilePath(const clsProfile& profile, const QString& keyword);
    // The name of an engine's summary file in the same folder, as the result-page processor writes it.
    static QString SummaryFileName(const QString& engineName, const QString& keyword);

private:
    QString rankingSummary() const;
    QString rankingDetails(bool forMail) const;

    const clsProfile& m_profile;
    QString m_keyword;
    const RankingEngineCollection& m_engines;
    QStringList m_urls;
    std::function<QDate()> m_today;
};

} // namespace vl
