/*
 * Builds the HTML report of one submitted URL and writes it to a file named after that URL.
 * CreateReport checks the names, picks the template or the built-in layout, writes the result and
 * hands the text back. Both layouts draw on the same engine rows, which GetEngineSubmitResult
 * rebuilds from the result records and keeps in two members, so it has to run before either layout
 * reads them. Outside text is escaped at the point where it enters the markup, which lets finished
 * rows go in unchanged.
 */
#include "vl/submission/SubmitReport.h"

#include "platform/BusyPointer.h"
#include "platform/DateTime.h"
#include "platform/RuntimeError.h"
#include "platform/TextFile.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"
#include "vl/projects/clsProfile.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace vl {

using platform::describe;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

// Outside text as HTML text or as the value of an attribute (quotes are escaped too).
QString html(const QString& text) {
    return text.toHtmlEscaped();
}

// A logo address counts only when its first "." is its 9th character or later: a bare "http://" or a
// short scheme-only value shows no image.
bool showsLogo(const QString& logoURL) {
    return logoURL.indexOf(u'.') >= 8;
}

// The footer's web site: shown without its scheme, linked with the scheme it had ("http" by default).
struct SiteLink {
    QString text;
    QString href;
};

SiteLink siteLink(const QString& webSite) {
    if (webSite.startsWith(QLatin1String("https://"), CI))
        return {webSite.mid(8), QStringLiteral("https://") + webSite.mid(8)};
    const QString text = webSite.startsWith(QLatin1String("http"), CI) ? webSite.mid(7) : webSite;
    return {text, QStringLiteral("http://") + text};
}

// One row of the details table. The value goes in as it stands, so callers escape outside text
// first. valueCell must leave its cell and font tags open, because this function closes them after
// the value.
QString detailRow(const QString& colour, const QString& labelCell, const QString& valueCell, const QString& value) {
    return QStringLiteral("<tr bgcolor=") + colour + u'>' + labelCell + valueCell + value +
           QStringLiteral("</font></td></tr>") + kCrLf;
}

QString labelCell(const QString& label) {
    return QStringLiteral("<td width= 130 valign = top><font face=arial size=2>") + label +
           QStringLiteral("</font></td>");
}

// Left open on purpose: detailRow adds the value and the closing tags.
const QString kValueCell = QStringLiteral("<td width= 420><font face=arial size=2>");

// Opens a result table and writes its heading row. The table stays open, so the caller appends the
// engine rows and then the closing tag.
QString resultTableHead(const QString& caption) {
    return QStringLiteral("<table border = 0 cellpadding = 0 cellspacing = 1 width = 100%>") + kCrLf +
           QStringLiteral("<tr><th width =425 bgcolor=#0080C0><font color=#FFFFFF face=arial size=2>") + caption +
           QStringLiteral("</font></th><th width =125 bgcolor=#0080C0><font face=arial size=2 "
                          "color=#FFFFFF>Status</font></th></tr>") +
           kCrLf;
}

} // namespace

// The profile and the results are held by reference and read when a report is made, whereas the
// counts are the object's own. The default clock is asked at the time of writing, so a report made
// after midnight bears the new day.
SubmitReport::SubmitReport(const clsProfile& profile, const SubmitResultCollection& results, Counts counts)
    : m_profile(profile), m_results(results), m_counts(std::move(counts)),
      m_today([] { return QDate::currentDate(); }) {}

// Puts the path together without checking the parts; CreateReport refuses unusable names before it
// calls this.
QString SubmitReport::ReportFilePath(const QString& project, const QString& webSite, const QString& url) {
    return ProgramFolder() + QStringLiteral("Reports/") + project + u'/' + webSite + u'/' + convertURLtoLocalFile(url) +
           QStringLiteral(".html");
}

QString SubmitReport::TemplatePath() {
    return ProgramFolder() + QStringLiteral("templates/submission.html");
}

QString SubmitReport::longDate() const {
    return platform::formatLongDate(m_today());
}

// The work is ordered so that the older report is touched last: names are checked, the text is
// built, the folder is made, and only then is the file written. A failure at an earlier step
// therefore leaves the old file alone.
QString SubmitReport::CreateReport(const clsURL& url, QString& reportText) {
    const platform::BusyPointer busy; // while the report is made
    // Declared outside the try block so that the error log can name the file; it is still empty
    // there when the names were refused.
    QString path;
    try {
        // A name that cannot be a folder would put the report somewhere else, or nowhere.
        if (!clsProfile::IsValidItemName(m_profile.Project) || !clsProfile::IsValidItemName(m_profile.WebSite))
            throw platform::RuntimeError(platform::errors::BadFileNameOrNumber, QStringLiteral("Bad file name"), {});
        // With an empty local name the file would be called just ".html", the same for each such
        // URL of the profile.
        if (convertURLtoLocalFile(url.URL()).isEmpty())
            throw platform::RuntimeError(platform::errors::BadFileNameOrNumber,
                                         QStringLiteral("The URL gives no report file name"), {});
        path = ReportFilePath(m_profile.Project, m_profile.WebSite, url.URL());

        const QString templatePath = TemplatePath();
        // The template is looked for on each call, so adding or removing it takes effect with the
        // next report. A folder of that name does not count as a template.
        const QString text =
            QFileInfo(templatePath).isFile() ? CreateReportByTemplate(url, templatePath) : CreateReportByCode(url);

        const QString folder = QFileInfo(path).absolutePath();
        // mkpath makes the missing parent folders too and also succeeds when the folder is already
        // there, so a repeated submission passes.
        if (!QDir().mkpath(folder))
            throw platform::RuntimeError(platform::errors::PathNotFound, QStringLiteral("Path not found: ") + folder,
                                         {});
        QString error;
        // The closing line break goes to the file alone; the text handed back to the caller does
        // not have it.
        if (!platform::writeTextFile(path, text + kCrLf, &error))
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
        // Assigned after the write has succeeded, so the caller's text changes only together with
        // the file.
        reportText = text;
        return path;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("CreateReport_Error: ") + describe(e) + kCrLf + QStringLiteral("ReportFile: ") +
                      path);
        return {};
    }
}

QString SubmitReport::CreateReportByTemplate(const clsURL& url, const QString& templatePath) {
    clsReporter reporter;
    reporter.GetSetting();
    const QString text = OpenTextFile(templatePath);
    // Has to come before the table of fills, which copies the two row texts as they are at that
    // moment.
    GetEngineSubmitResult();

    // Without a usable logo the value is empty, so the placeholder vanishes from the page and no
    // broken image is left.
    const QString logo = showsLogo(reporter.LogoURL())
                             ? QStringLiteral("<img src =\"") + html(reporter.LogoURL()) + QStringLiteral("\">")
                             : QString();
    // Placeholders and the text for them. The logo and the two row lists are finished markup whose
    // outside parts are already escaped; escaping them again would show their tags as text. The
    // closing bracket is part of the name, so no placeholder is the beginning of another and their
    // order does not matter.
    const std::pair<QString, QString> fills[] = {
        {QStringLiteral("[LOGO]"), logo},
        {QStringLiteral("[NumOfEngines]"), QString::number(m_counts.totalEngines)},
        {QStringLiteral("[NumOfSuccessEngines]"), html(m_counts.successful)},
        {QStringLiteral("[NumOfFailedEngines]"), html(m_counts.failed)},
        {QStringLiteral("[NumOfSkipEngines]"), html(m_counts.skipped)},
        {QStringLiteral("[DateSubmission]"), longDate()},
        {QStringLiteral("[URL]"), html(url.URL())},
        {QStringLiteral("[Title]"), html(m_profile.Title)},
        {QStringLiteral("[Keywords]"), html(m_profile.Keywords)},
        {QStringLiteral("[Description]"), html(m_profile.Description)},
        {QStringLiteral("[Category]"), html(m_profile.MainCategory + QStringLiteral(" - ") + m_profile.Category)},
        {QStringLiteral("[SuccessfulEngines]"), m_sSuccessEngines},
        {QStringLiteral("[FailedEngines]"), m_sFailedEngines},
        {QStringLiteral("[ReporterURL]"), html(reporter.ReporterURL())},
        {QStringLiteral("[ReporterCompany]"), html(reporter.ReporterCompany())},
        {QStringLiteral("[ReporterEmail]"), html(reporter.ReporterEmail())},
        {QStringLiteral("[ReporterName]"), html(reporter.ReporterName())},
    };

    // One pass over the template: a value that happens to hold a placeholder stays as it is.
    QString filled;
    // A guess that saves reallocations; the text may still grow beyond it.
    filled.reserve(text.size() * 2);
    qsizetype at = 0;
    // at is the first template character not yet dealt with. For "Hi [title] [x]" the loop copies
    // "Hi ", puts in the title, copies the space, copies the unknown "[" alone, and then takes
    // "x]" as the rest.
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'[', at);
        if (open < 0) {
            filled += QStringView(text).mid(at);
            break;
        }
        filled += QStringView(text).mid(at, open - at);
        at = open;
        bool replaced = false;
        for (const auto& [placeholder, value] : fills) {
            // Near the end of the template the slice is shorter than the placeholder and simply
            // does not match.
            if (QStringView(text).mid(at, placeholder.size()).compare(placeholder, CI) == 0) {
                filled += value;
                at += placeholder.size();
                replaced = true;
                break;
            }
        }
        // An unknown bracket is copied as one character. This moves the loop on, and a real
        // placeholder right behind it is still found.
        if (!replaced)
            filled += text[at++];
    }
    return filled;
}

// Writes the page from top to bottom: details, the two result tables, the legend of failure texts
// and the footer. The outer table opened at the start is closed by the last piece, so parts added
// in between must balance their own tags.
QString SubmitReport::CreateReportByCode(const clsURL& url) {
    try {
        const clsPreference& preference = g_oPreference();
        const QString address = html(url.URL());
        const QString logo = html(preference.LogoURL());
        const bool logoShown = showsLogo(preference.LogoURL());

        QString r;
        r += QStringLiteral("<html><title>Search Engine Submission Report - ") + address + QStringLiteral("</title>") +
             kCrLf + QStringLiteral("<body bgcolor = #FFFFFF>") + kCrLf +
             QStringLiteral("<table border = 0 width = 700><tr><td>") + kCrLf;
        // The position is searched as text, so a longer setting that contains "Top" counts too.
        // "Bottom" is tested separately in the footer.
        if (logoShown && preference.LogoPosition().contains(QLatin1String("Top"), CI))
            r += QStringLiteral("<img src=") + logo + QStringLiteral("><br>");
        r += QStringLiteral("<table border=0 width=100%><tr bgcolor=#000000><td><font face=arial color=#FFFFFF><b>"
                            "Search Engine Submission Report</b></font></td></tr></table>") +
             kCrLf + QStringLiteral("<br>") + kCrLf;

        r += QStringLiteral("<table border = 0 cellpadding = 0 cellspacing = 1 width = 600>") + kCrLf +
             QStringLiteral("<tr bgcolor=#0080C0><td colspan=2><b><font face=arial size=2 color=#FFFFFF>"
                            "Website Details:</font></b></td></tr>") +
             kCrLf;
        // The detail rows alternate between these two colours; a row put in between shifts the
        // pattern for those after it.
        const QString blue = QStringLiteral("#CCD8EA");
        const QString grey = QStringLiteral("#E8E8E8");
        const QString wideValueCell = QStringLiteral("<td  width= 420><font face=arial size=2>");
        r += detailRow(blue, QStringLiteral("<td width= 130><font face=arial size=2>Date Submitted:</font></td>"),
                       wideValueCell, longDate());
        r += detailRow(grey, labelCell(QStringLiteral("Company:")), wideValueCell, html(m_profile.Company));
        r += detailRow(blue, labelCell(QStringLiteral("Contact Name:")), kValueCell, html(m_profile.ContactName));
        r += detailRow(grey, labelCell(QStringLiteral("Email:")),
                       QStringLiteral("<td width= 400><font face=arial size=2>"), html(m_profile.Email));
        // Written out by hand because the link encloses the font tag, while detailRow would close
        // the font and the cell without closing the link.
        r += QStringLiteral("<tr bgcolor=") + blue + u'>' + labelCell(QStringLiteral("URL:")) +
             QStringLiteral("<td width= 420><a href=\"") + address + QStringLiteral("\"><font face=arial size=2>") +
             address + QStringLiteral("</font></a></td></tr>") + kCrLf;
        r += detailRow(grey, labelCell(QStringLiteral("Category:")), kValueCell,
                       html(m_profile.MainCategory + QStringLiteral(" > ") + m_profile.Category));
        r += detailRow(blue, labelCell(QStringLiteral("Site Title:")), kValueCell, html(m_profile.Title));
        r += detailRow(grey, labelCell(QStringLiteral("Keywords:")), kValueCell, html(m_profile.Keywords));
        r += detailRow(blue, labelCell(QStringLiteral("Description:")), kValueCell, html(m_profile.Description));
        r += QStringLiteral("</table><br>") + kCrLf;

        // Fills the two row lists that the tables below put in.
        GetEngineSubmitResult();

        // With no successful engine the table consists of its heading row alone.
        r +=
            resultTableHead(QStringLiteral("Engines successfully submitted")) + m_sSuccessEngines +
            QStringLiteral("</table><br><font face=arial size=1 color=#0000FF>") + kCrLf +
            QStringLiteral("Some engines take a few weeks to index your submission. ") + kCrLf +
            QStringLiteral("We would recommend you re-submit your site on a ") + kCrLf +
            QStringLiteral("regular basis to ensure the Search Engines maintains up-to-date listings.</font><br><br>") +
            kCrLf;
        r += resultTableHead(QStringLiteral("Engines un-successfully submitted")) + m_sFailedEngines +
             QStringLiteral("</table><br><font face=arial size=1 color=#0000FF>") + kCrLf +
             QStringLiteral("Failed submissions are usually caused by a site being 'down', ") + kCrLf +
             QStringLiteral("altered or there is excessive traffic on the net at the time ") + kCrLf +
             QStringLiteral("of submission. If you are getting a high number of failures, please ") + kCrLf +
             QStringLiteral("contact us or update your engine data and try again.</font>") + kCrLf;

        r += QStringLiteral("<br><font  face=arial size=1><ol>") + kCrLf;
        // Fixed markup, so it goes in without escaping.
        const char* const legend[] = {
            "<li><b><font color=#FF0000>Failed</font></b> -Submission query can not be sent or has a error",
            "<li><b><font color=#FF0000>Can not connect to server</font></b> - invalid host",
            "<li><b><font color=#FF0000>Timeout</font></b> - Submission query has been sent but timed out waiting for "
            "server to respond.",
            "<li><b><font color=#FF0000>Server Error</font></b> - Server may be down or incapable performing the "
            "request",
            "<li><b><font color=#FF0000>Error</font></b> - Internet connection error or other unknown problem",
        };
        for (const char* item : legend)
            r += QLatin1String(item) + kCrLf;
        r += QStringLiteral("</ol></font><br><hr><center>");

        // The user's own identity once the web-site preference is a real address, else the dealer's.
        const bool own = preference.WebSite().contains(u'.');
        const clsRegister& dealer = g_oRegister();
        const SiteLink site = siteLink(own ? preference.WebSite() : dealer.DealerURL());
        const QString siteText = html(site.text);
        const QString siteHref = html(site.href);
        // Set raw in the branches below and escaped once, where the footer puts them in.
        QString mailAddress;
        QString name;
        if (own) {
            // A bottom logo belongs to the user's own footer; the other branch shows none,
            // whatever the position says.
            if (logoShown && preference.LogoPosition().contains(QLatin1String("Bottom"), CI))
                r += QStringLiteral("<img src=") + logo + QStringLiteral("><br>");
            r += QStringLiteral("<font face=arial size =1>This report is generated by : <a href=") + siteHref + u'>' +
                 html(preference.CompanyName()) + QStringLiteral("</a>") + kCrLf;
            mailAddress = preference.Email();
            name = preference.ReporterName();
        } else {
            r += QStringLiteral("<font face=arial size =1>This report is generated by : <a href=") + siteHref +
                 QStringLiteral(">Orvel Submission Web Promoter</a> of Korrindale Pty Ltd") + kCrLf;
            mailAddress = dealer.DealerEmail();
            name = QStringLiteral("Orvel Software");
        }
        r += QStringLiteral("<br>") + kCrLf + QStringLiteral("Email: <a href=mailto:") + html(mailAddress) + u'>' +
             html(name) + QStringLiteral("</a> ") + kCrLf + QStringLiteral("Web: <a href=") + siteHref + u'>' +
             siteText + QStringLiteral("</a>") + kCrLf + QStringLiteral("</center><br></font>") + kCrLf +
             QStringLiteral("</td></tr></table></body></html>");
        return r;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmsubmit_CreateReportByCode: ") + describe(e));
        return {};
    }
}

// Escapes the engine name and the status here, so that both layouts can put the rows in unchanged.
// The number is the engine's place within its own list.
QString SubmitReport::engineRow(int number, const QString& engine, const QString& status) const {
    return QStringLiteral("<tr bgcolor=#E8E8E8><td><font face=arial size=2>") + QString::number(number) +
           QStringLiteral(". ") + html(engine) + QStringLiteral("</font></td><td><font face=arial size=2>") +
           html(status) + QStringLiteral("</font></td></tr>") + kCrLf;
}

// Sorts the result records into the two row lists and reports progress on the way. Three results
// give a maximum of 4, and the values reported are 1 at the start, then 2, 3 and 4 after the rows.
void SubmitReport::GetEngineSubmitResult() {
    const int maximum = m_results.count() + 1;
    if (m_progress)
        m_progress(1, maximum);
    // Emptied first, so a second call on the same object does not list the engines twice.
    m_sSuccessEngines.clear();
    m_sFailedEngines.clear();
    int succeeded = 0;
    int failed = 0;
    int value = 1;
    for (const clsSubmitResult& result : m_results) {
        // Whatever is not "Completed", an empty result included, goes to the failed list with its
        // own text as the status. The engine counts in the template come from m_counts and not
        // from these rows.
        if (result.Result().compare(QLatin1String("Completed"), CI) == 0)
            m_sSuccessEngines += engineRow(++succeeded, result.Engine(), QStringLiteral("Success"));
        else
            m_sFailedEngines += engineRow(++failed, result.Engine(), result.Result());
        if (m_progress)
            m_progress(qMin(++value, maximum), maximum);
    }
}

} // namespace vl
