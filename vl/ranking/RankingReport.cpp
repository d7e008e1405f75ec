/*
 * Builds the HTML ranking report of one keyword and writes it to disk, with a mailed variant on
 * request. CreateHTMLReport drives the work: Build reads the template, or has it created from the
 * built-in one, loads the reporter's settings and hands both to Fill, which replaces the
 * placeholders with the engine rows and the stored summary files. The engines' positions and the
 * summary files have to be ready before that, since nothing here runs a check. CreateHTMLReport
 * and CreateReportTemplate log errors and return an empty string; Build lets its own pass to the
 * caller.
 */
#include "vl/ranking/RankingReport.h"

#include "platform/DateTime.h"
#include "platform/Folders.h"
#include "platform/RuntimeError.h"
#include "platform/TextFile.h"
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/RankingReportMail.h"
#include "vl/ranking/modRanking.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace vl {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

// Outside text as HTML text or as a quoted attribute value.
QString html(const QString& text) {
    return text.toHtmlEscaped();
}

// A link from a result page becomes a link only when it is a web address; anything else (a script
// address that happens to hold the site's host) is shown as text.
QString linkMarkup(const QString& link) {
    const QString text = html(link);
    if (!link.startsWith(QLatin1String("http://"), CI) && !link.startsWith(QLatin1String("https://"), CI))
        return text;
    return QStringLiteral("<a href=\"") + text + QStringLiteral("\">") + text + QStringLiteral("</a>");
}

// The logo shows only when the first "." of its address is its 9th character or later, so that a bare
// "http://" shows nothing.
QString logoMarkup(const clsReporter& reporter, const QString& position) {
    if (!reporter.LogoPosition().contains(position, CI) || reporter.LogoURL().indexOf(u'.') < 8)
        return {};
    return QStringLiteral("<center><img src =\"") + html(reporter.LogoURL()) + QStringLiteral("\"></center>");
}

// Only the layout is filled in here; the placeholder stays in the row for Fill to replace. The
// "40%" of the width survives arg because no digit follows its percent sign.
QString infoRow(const char* colour, const char* label, const char* placeholder) {
    return QStringLiteral("<tr bgcolor=\"%1\"><td width=\"40%\"><b><font face=\"Arial\" size=\"2\">%2</font></b></td>"
                          "<td><font face=\"Arial\" size=\"2\">%3</font></td></tr>")
        .arg(QLatin1String(colour), QLatin1String(label), QLatin1String(placeholder));
}

QString headCell(const char* caption, const char* width = nullptr) {
    return (width ? QStringLiteral("<td width=\"%1\">").arg(QLatin1String(width)) : QStringLiteral("<td>")) +
           QStringLiteral("<font face=\"Arial\" size=\"2\" color=\"#FFFFFF\">") + QLatin1String(caption) +
           QStringLiteral("</font></td>");
}

[[noreturn]] void fail(int number, const QString& text) {
    throw platform::RuntimeError(number, text, {});
}

// The summary file's text, or nothing when it is missing, unreadable or larger than the cap.
QString readSummary(const QString& path) {
    // The caller cannot tell a refused file from an empty one: rankingDetails writes an empty list
    // in both cases.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > RankingReport::kMaxSummaryBytes)
        return {};
    return platform::readTextFile(path);
}

} // namespace

// The date is kept as a function, not a value: Fill calls it each time, so an object used again
// the next day shows that day's date.
RankingReport::RankingReport(const clsProfile& profile, const QString& keyword, const RankingEngineCollection& engines,
                             const QStringList& urls)
    : m_profile(profile), m_keyword(keyword), m_engines(engines), m_urls(urls),
      m_today([] { return QDate::currentDate(); }) {}

// Build reads from this path and CreateReportTemplate writes to it, so a template created once is
// found by the next report.
QString RankingReport::TemplatePath() {
    return ProgramFolder() + QStringLiteral("templates/zevididide.html");
}

// Returns an empty path when the profile has no web site folder or the keyword leaves no file
// name; CreateHTMLReport takes that as an error and stops before making the folder. chopped(1)
// drops the separator that ends the folder.
QString RankingReport::ReportFilePath(const clsProfile& profile, const QString& keyword) {
    const QString name = KeywordFilePart(keyword);
    if (profile.WebSiteFolder().isEmpty() || name.isEmpty())
        return {};
    return platform::resolveCaseInsensitive(RankingReportFolder(profile).chopped(1), name + QStringLiteral(".html"));
}

// Whatever writes a summary file has to use this same name, or rankingDetails does not find it.
// Spaces become underscores: "My Engine" and "red shoes" give "My_Engine_red_shoes.html" where
// SafePathComponent and KeywordFilePart change nothing else. The engine name is copied first
// because replace changes the string in place.
QString RankingReport::SummaryFileName(const QString& engineName, const QString& keyword) {
    QString engine = engineName;
    QString key = KeywordFilePart(keyword);
    return SafePathComponent(engine.replace(u' ', u'_')) + u'_' + key.replace(u' ', u'_') + QStringLiteral(".html");
}

// The page used when no template file exists. Its placeholders have to match the list in Fill,
// though not in case: "[keyword]" here is found as "[Keyword]" there. The summary and details
// placeholders stand inside open tables, so what replaces them must be table rows.
QString RankingReport::BuiltInTemplate() {
    const QStringList lines{
        // Marks the page as one saved from the Internet, so that a browser opens it with the rights of one.
        QStringLiteral("<!-- saved from url=(0022)http://internet.e-mail -->"),
        QStringLiteral("<html>"),
        QStringLiteral("<title>Web Ranking Report</title>"),
        QStringLiteral("<body bgcolor=\"#EBF1F7\">"),
        // Header.
        QStringLiteral("<!--logo top--><!-- begine of header -->"),
        QStringLiteral("<table width=\"580\" border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">"),
        QStringLiteral("<tr><td><table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">"),
        QStringLiteral("<tr><td align=\"center\"><b><font face=\"Arial\" color=\"#000000\" size=\"4\">Web<br>"),
        QStringLiteral("Ranking Report</font></b></td></tr>"),
        QStringLiteral("</table></td></tr>"),
        QStringLiteral("</table>"),
        // Information.
        QStringLiteral("<br>"),
        QStringLiteral("<table width=\"580\" border=\"0\" align=\"center\" cellspacing=\"1\" cellpadding=\"1\">"),
        infoRow("#CCD8EA", "Date Created: ", "[Date]"),
        infoRow("#E8E8E8", "Rank URL:", "[URL]"),
        infoRow("#CCD8EA", "Search Keywords:", "[keyword]"),
        infoRow("#E8E8E8", "Number of searched links:", "[numoflinks]"),
        QStringLiteral("</table><br>"),
        QStringLiteral("<!-- end of header -->"),
        // Summary.
        QStringLiteral("<center><b><font face=\"Arial\" size=\"2\" color=\"#0060C0\">Ranking Summary</font></b>"
                       "</center><br>"),
        QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"1\">"),
        QStringLiteral("<tr bgcolor=\"#0080C0\" align=\"center\">") + headCell("Engine", "25%") + headCell("Position") +
            headCell("Last Position") + headCell("URLs") + QStringLiteral("</tr>"),
        QStringLiteral("[RankingSummary]"),
        QStringLiteral("</table>"),
        // Details.
        QStringLiteral("<center>"),
        QStringLiteral("<b><font face=\"Arial\" size=\"2\" color=\"#0060C0\">Ranking<br>"),
        QStringLiteral("Details</font></b>"),
        QStringLiteral("</center><br>"),
        QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"),
        QStringLiteral("[RankingDetails]"),
        QStringLiteral("</table>"),
        // Footer.
        QStringLiteral("<!-- end of body --> <!-- report footer -->"),
        QStringLiteral("<hr size=\"1\">"),
        // The logo is a centred block: it stands before the paragraph, which a block inside it would end.
        QStringLiteral("<!--logo bottom--><p align=\"center\">"),
        QStringLiteral("<font face=\"Arial, Helvetica, sans-serif\" size=\"2\">This report is generated by : "
                       "[ReporterName]<br>"),
        QStringLiteral("Email: <a href=\"mailto:[ReporterEmail]\">[ReporterEmail]</a> Web: "
                       "<a href=\"[ReporterURL]\">[ReporterURL]"),
        QStringLiteral("</a></font></p></body></html>"),
    };
    return lines.join(kCrLf) + kCrLf;
}

QString RankingReport::CreateReportTemplate() {
    try {
        const QString text = BuiltInTemplate();
        const QString folder = ProgramFolder() + QStringLiteral("templates");
        // mkdir makes only the last folder of the path, so the program folder must already exist.
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            fail(platform::errors::PathFileAccessError, QStringLiteral("Path/File access error: ") + folder);
        QString error;
        if (!platform::writeTextFile(TemplatePath(), text, &error))
            fail(platform::errors::PathFileAccessError, error);
        return text;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_CreateReportTemplate error: ") + platform::describe(e));
        return {};
    }
}

QString RankingReport::rankingSummary() const {
    QString rows;
    // Counts only the selected engines, so that the row colours keep alternating when others are
    // skipped: the first and third rows shown are white, the second grey.
    int row = 0;
    for (const RankingEnginePtr& engine : m_engines) {
        if (engine->Selected == 0)
            continue;
        rows += ++row % 2 == 1 ? QStringLiteral("<tr bgcolor=#FFFFFF valign=top  halign=center>")
                               : QStringLiteral("<tr bgcolor=#E8E8E8 valign=top halign=center>");
        rows +=
            QStringLiteral("<td><font face=arial size=2>") + html(engine->EngineName) + QStringLiteral("</font></td>");
        // An engine whose check failed has no position of this check to show, but says that it failed.
        const QString position = engine->Status == QLatin1String("Failed") ? engine->Status : engine->CurPos;
        rows += QStringLiteral("<td align=center><font face=arial size=2>") + html(position) +
                QStringLiteral("</font></td>") + kCrLf;
        rows += QStringLiteral("<td align=center><font face=arial size=2>") + html(engine->LastPosition) +
                QStringLiteral("</font></td>") + kCrLf;
        rows += QStringLiteral("<td align=left><font face=arial size=2>");
        if (engine->MatchURLs) {
            for (const QString& item : *engine->MatchURLs) {
                // Splits an entry such as "page(Pos:3)" at index 4 into the address "page" and the
                // note "(Pos:3)", so that the note stays outside the link.
                const qsizetype p = item.indexOf(QLatin1String("(Pos:"), 0, CI);
                if (p < 0)
                    rows += linkMarkup(item) + QStringLiteral("<br>");
                else
                    rows += linkMarkup(item.left(p)) + html(item.mid(p)) + QStringLiteral("<br>");
            }
        }
        rows += QStringLiteral("</font></td>") + kCrLf + QStringLiteral("</tr>");
    }
    return rows;
}

// Prepares a summary for mail, where a link relative to the report's folder would lead nowhere:
// anchors to a full web address stay whole, others are reduced to their text. An anchor to
// "page2.html" around the word "Next" leaves just "Next".
QString RankingReport::MailSummary(const QString& summary) {
    static const QString open = QStringLiteral("<a href=");
    static const QString close = QStringLiteral("</a>");
    static const QString pageLink = QStringLiteral("View full search results for this page");
    QString out;
    out.reserve(summary.size());
    qsizetype at = 0;
    for (;;) {
        // Each search runs only when the one before it succeeded, so the single test on end covers
        // a missing anchor, a tag never closed and a missing end tag. The rest of the text is then
        // copied unchanged after the loop.
        const qsizetype start = summary.indexOf(open, at, CI);
        const qsizetype tagEnd = start < 0 ? -1 : summary.indexOf(u'>', start);
        const qsizetype end = tagEnd < 0 ? -1 : summary.indexOf(close, tagEnd, CI);
        if (end < 0)
            break;
        // Takes everything after "href=" up to the end of the tag as the address, so href has to
        // be the anchor's only attribute.
        QStringView value = QStringView(summary).mid(start + open.size(), tagEnd - start - open.size());
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.mid(1, value.size() - 2);
        out += QStringView(summary).mid(at, start - at);
        if (value.startsWith(QLatin1String("http://"), CI) || value.startsWith(QLatin1String("https://"), CI)) {
            out += QStringView(summary).mid(start, end + close.size() - start);
        } else {
            // This caption only makes sense as a link, so it is dropped together with its anchor.
            const QStringView text = QStringView(summary).mid(tagEnd + 1, end - tagEnd - 1);
            if (text != pageLink)
                out += text;
        }
        at = end + close.size();
    }
    out += QStringView(summary).mid(at);
    return out;
}

QString RankingReport::rankingDetails(bool forMail) const {
    QString rows;
    const QString folder = RankingReportFolder(m_profile);
    for (const RankingEnginePtr& engine : m_engines) {
        if (engine->Selected == 0)
            continue;
        rows += QStringLiteral("<tr bgcolor=#c12457><td><b><font color=#FFFFFF  face=arial size=2>") +
                html(engine->EngineName) + QStringLiteral("</font></b></td></tr>");
        rows += QStringLiteral("<tr><td><font face=arial size=2>");
        // A failed engine says so; a list below it is what this check read before the failure (the check
        // removed the last check's list when it began).
        if (engine->Status == QLatin1String("Failed"))
            rows += html(engine->Status);
        const QString path =
            platform::resolveCaseInsensitive(folder.chopped(1), SummaryFileName(engine->EngineName, m_keyword));
        // The file's content is put in as HTML, not escaped, so it has to fit inside an ordered
        // list.
        if (QFileInfo(path).isFile())
            rows += QStringLiteral("<ol>") + (forMail ? MailSummary(readSummary(path)) : readSummary(path)) +
                    QStringLiteral("</ol>");
        rows += QStringLiteral("</font></td></tr>");
    }
    return rows;
}

QString RankingReport::Fill(const QString& text, const clsReporter& reporter, bool forMail) const {
    QString urls;
    for (const QString& entry : m_urls)
        urls += QStringLiteral("<a href=\"") + html(AddHTTPToURL(entry)) + QStringLiteral("\">") + html(entry) +
                QStringLiteral("</a><br>") + kCrLf;

    // All values are worked out before the template is scanned, so the summary files are read even
    // when the template has no "[RankingDetails]"; forMail changes that one value only. Plain
    // texts are escaped here, while the rows and logos come ready as HTML. "[ReporterCompany]"
    // does not occur in the built-in template, so only another template can show it.
    const std::pair<QString, QString> fills[] = {
        {QStringLiteral("<!--logo top-->"), logoMarkup(reporter, QStringLiteral("Top"))},
        {QStringLiteral("[Date]"), platform::formatShortDate(m_today())},
        {QStringLiteral("[URL]"), urls},
        {QStringLiteral("[Keyword]"), html(m_keyword)},
        {QStringLiteral("[numoflinks]"), QString::number(LinksPerEngine(m_profile))},
        {QStringLiteral("[RankingSummary]"), rankingSummary()},
        {QStringLiteral("[RankingDetails]"), rankingDetails(forMail)},
        {QStringLiteral("<!--logo bottom-->"), logoMarkup(reporter, QStringLiteral("Bottom"))},
        {QStringLiteral("[ReporterURL]"), html(reporter.ReporterURL())},
        {QStringLiteral("[ReporterCompany]"), html(reporter.ReporterCompany())},
        {QStringLiteral("[ReporterEmail]"), html(reporter.ReporterEmail())},
        {QStringLiteral("[ReporterName]"), html(reporter.ReporterName())},
    };

    // One pass over the template: a value that holds a placeholder (a keyword "[Date]", a summary file
    // quoting a page) stays as it is.
    QString filled;
    filled.reserve(text.size() * 2);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype next = at;
        // Every placeholder begins with "[" or "<", so the text up to the next of these can be
        // copied in one go. A new placeholder beginning with another character would never be
        // found.
        while (next < text.size() && text[next] != u'[' && text[next] != u'<')
            ++next;
        filled += QStringView(text).mid(at, next - at);
        at = next;
        if (at >= text.size())
            break;
        bool replaced = false;
        for (const auto& [placeholder, value] : fills) {
            // mid stops at the end of the text, so a placeholder cut off there compares as unequal
            // instead of being read beyond it.
            if (QStringView(text).mid(at, placeholder.size()).compare(placeholder, CI) == 0) {
                filled += value;
                at += placeholder.size();
                replaced = true;
                break;
            }
        }
        // A "[" or "<" that starts no placeholder is copied alone, which also keeps the loop
        // moving: "[x]" gives "[" here and "x]" in the next round.
        if (!replaced)
            filled += text[at++];
    }
    return filled;
}

QString RankingReport::Build(bool forMail) const {
    const QFileInfo templateFile(TemplatePath());
    if (templateFile.isFile() && templateFile.size() > kMaxTemplateBytes)
        fail(platform::errors::PathFileAccessError, QStringLiteral("The report template is too large"));
    const QString text =
        templateFile.isFile() ? platform::readTextFile(templateFile.filePath()) : CreateReportTemplate();
    clsReporter reporter;
    reporter.GetSetting();
    return Fill(text, reporter, forMail);
}

QString RankingReport::CreateHTMLReport(RankingReportMail* mail) {
    QString path;
    try {
        path = ReportFilePath(m_profile, m_keyword);
        if (path.isEmpty())
            fail(platform::errors::BadFileNameOrNumber, QStringLiteral("Bad file name"));
        MakeRankingReportFolder(m_profile);
        const QString text = Build();
        // The mail gets a page of its own, built with forMail set. It is handed over before the
        // file is written: an error thrown in this step leaves no new file, while a failed write
        // comes too late to hold the mail back.
        if (mail && m_profile.RankingReport != 0)
            mail->SentEmail(Build(true), m_profile);
        QString error;
        if (!platform::writeTextFile(path, text, &error))
            fail(platform::errors::PathFileAccessError, error);
        return path;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_CreateHTMLReport error: ") + platform::describe(e) +
                      QStringLiteral(" - ") + path);
        return {};
    }
}

} // namespace vl
