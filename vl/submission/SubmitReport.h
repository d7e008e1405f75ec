#pragma once

#include "vl/projects/clsURL.h"

#include <QDate>
#include <QString>

#include <functional>

namespace vl {

class clsProfile;

// The HTML report of one finished URL of an automatic submission: the profile's details, the engine
// counts and every engine's result. It is written to the profile's report folder, named after the URL,
// so that the next submission of the URL replaces it, and its text is what the report mail carries.
//
// The submission window makes one when a URL has finished, before the next URL resets its counters:
// it hands over the run's profile and result records and the counters it shows, then calls CreateReport.
// Every text that came from outside (page titles, keywords and descriptions, engine names and results,
// the URL, the identity settings) is HTML-escaped where it goes in.
// The submission window's per-URL counters: its caption texts of successful, failed and skipped
// engines, and the number of engines chosen for the profile.
struct SubmitReportCounts {
    int totalEngines = 0;
    QString successful = QStringLiteral("0");
    QString failed = QStringLiteral("0");
    QString skipped = QStringLiteral("0");
};

class SubmitReport {
public:
    using Counts = SubmitReportCounts;

    // Both objects must outlive this one.
    SubmitReport(const clsProfile& profile, const SubmitResultCollection& results, Counts counts = {});

    // The day the report names; today unless a test sets another clock.
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }
    // Called once before the engine rows are built (0, number of results + 1) and after each row, so
    // that the window can move its progress bar.
    void setProgress(std::function<void(int value, int maximum)> progress) { m_progress = std::move(progress); }

    // Builds the report (from "templates/submission.html" when it exists, else the built-in layout),
    // writes it with CR LF after it to the report file, replacing an older one, and hands the text back
    // through `reportText`. Result: the file's path; "" after a failure, which is logged as
    // "CreateReport_Error: " and leaves `reportText` and any earlier file as they were.
    QString CreateReport(const clsURL& url, QString& reportText);

    // The template with every placeholder filled; placeholders match without regard to case, and text
    // put in is not searched again.
    QString CreateReportByTemplate(const clsURL& url, const QString& templatePath);
    // The built-in layout.
    QString CreateReportByCode(const clsURL& url);

    // Rebuilds the table rows of the engines that succeeded ("Completed" in any case) and of the others,
    // numbered separately from 1.
    void GetEngineSubmitResult();
    QString SuccessEngines() const { return m_sSuccessEngines; }
    QString FailedEngines() const { return m_sFailedEngines; }

    // <program folder>/Reports/<project>/<web site>/<local name of the URL>.html
    static QString ReportFilePath(const QString& project, const QString& webSite, const QString& url);
    // <program folder>/templates/submission.html
    static QString TemplatePath();

private:
    QString longDate() const;
    QString engineRow(int number, const QString& engine, const QString& status) const;

    const clsProfile& m_profile;
    const SubmitResultCollection& m_results;
    Counts m_counts;
    std::function<QDate()> m_today;
    std::function<void(int, int)> m_progress;
    QString m_sSuccessEngines;
    QString m_sFailedEngines;
};

} // namespace vl
