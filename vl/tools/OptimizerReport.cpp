/*
 * Turns an analysed web page into two HTML texts, a report and a copy of the page with the
 * searched words coloured, and writes them to disk. The report is one long string that grows from
 * top to bottom, so the order of the appends is the order on the page; the figures and advice come
 * ready-made from a PageAnalysis. The highlighted copy does not use the analysis and works on the
 * page source directly. File names are derived from the address that ReportAddress returns, so
 * that call comes first. Composing and writing are separate calls that share only constant strings
 * and the colour table.
 */
#include "vl/tools/OptimizerReport.h"

#include "platform/DateTime.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modDSSock.h"
#include "vl/tools/PageFile.h"

namespace vl {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;
const QString kCrLf = QStringLiteral("\r\n");

// Leaves the white cell of the second row open, so each caller must close cell, row and table,
// with kSectionEnd or with its own closing text. The heading goes in as markup; text from the user
// has to be escaped before it gets here.
QString sectionOpening(const QString& heading) {
    return QStringLiteral("<table border=0 width=620 bgcolor=#d2dfec cellspacing=1>") + QStringLiteral("<tr><td>") +
           heading + kCrLf + QStringLiteral("</td></tr><tr bgcolor=#FFFFFF><td>") + kCrLf;
}

// Starts with a closing font tag and then ends what sectionOpening left open. Sections that hold a
// list close the list first and so write their own ending instead.
const QString kSectionEnd = QStringLiteral("</font></td></tr></table>") + QStringLiteral("<p>&nbsp;</p>");

// The site of a footer link: shown without its scheme, linked with the scheme it really has.
struct SiteLink {
    QString text;
    QString href;
};

SiteLink siteLink(const QString& site) {
    const qsizetype scheme = site.indexOf(QLatin1String("://"));
    // Both tests are needed: a bare host name may itself begin with "http", and without "://"
    // there is no scheme to cut off, so it takes the fallback below.
    if (site.startsWith(QLatin1String("http"), CI) && scheme >= 0) {
        const QString text = site.mid(scheme + 3);
        return {text, site.left(scheme + 3).toLower() + text};
    }
    return {site, QStringLiteral("http://") + site};
}

// Size in thousands of characters with one decimal, a half rounded up ("##0.0").
QString kiloSize(qsizetype characters) {
    // Adding 50 before the whole-number division rounds to the nearest hundred: 1249 gives 12 and
    // "1.2", 1250 gives 13 and "1.3". A thousand is 1000 here, not 1024.
    const qint64 tenths = (static_cast<qint64>(characters) + 50) / 100;
    return QString::number(tenths / 10) + u'.' + QString::number(tenths % 10);
}

// Prints the tag as readable text, with its brackets and quotes escaped. Only `content` is escaped
// here; `heading`, `namePiece` and `advice` are inserted as markup.
QString metaTagSection(const QString& heading, const QString& namePiece, const QString& content,
                       const QString& advice) {
    return sectionOpening(heading) +
           QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#ff0000>&lt;META NAME=&quot;</font>") + namePiece +
           QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#ff0000>&quot;") +
           QStringLiteral(" CONTENT=&quot;</font><font FACE=Arial SIZE=2 COLOR=#0000ff>") + PageHtml(content) +
           QStringLiteral("</font><font FACE=Arial SIZE=2 COLOR=#ff0000>&quot;&gt;</font><br><br>") + kCrLf +
           QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000>") + advice + QStringLiteral("</font>") + kCrLf +
           kSectionEnd;
}

// Ends inside the legend's cell with a font still open, so the caller has to close font, cell, row
// and table. `rows` must hold complete rows of four cells to fit the header, as
// PageAnalysis::makeRows builds them.
QString utilisationTable(const QString& heading, const QString& rows, const QString& legend) {
    return QStringLiteral("<table border=0 width=620 bgcolor=#d2dfec cellspacing=1>") +
           QStringLiteral("<tr><td colspan = 4>") + QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000><b>") +
           heading + QStringLiteral("</b></font>") + kCrLf + QStringLiteral("</td></tr>") + kCrLf +
           QStringLiteral("<tr align=center bgcolor=#FFFFFF><td width=360><b>Keyword</b></td><td "
                          "width=120><b>Matches</b></td><td width=120><b>Density</b></td><td "
                          "width=120><b>Results</b></td></tr>") +
           kCrLf + rows + kCrLf + QStringLiteral("<tr bgcolor=#FFFFFF><td colspan = 4>") +
           QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000><b>Results:</b><br>") + kCrLf + legend;
}

// The first dot must stand at index 8 or later, so an address without a dot (-1) and a bare
// "logo.gif" (4) both show no logo. LogoPosition is only tested for being filled in; it does not
// move the image.
bool logoShown(const ReportIdentity& identity) {
    const qsizetype dot = identity.LogoURL.indexOf(u'.');
    return dot > 7 && !identity.LogoPosition.isEmpty();
}

// An escaped address as the value of an href: bare, as the report has always written it, unless it holds a
// blank (a local page in a folder such as "My Site"), which would end a bare value; then quoted.
QString hrefValue(const QString& escaped) {
    // The argument must be escaped already: a quote inside it is then "&quot;" and cannot end the
    // quoted value early. isSpace also catches tabs and no-break spaces.
    for (const QChar c : escaped)
        if (c.isSpace())
            return u'"' + escaped + u'"';
    return escaped;
}

// Tabs do not count as blanks here, and an empty text gives true.
bool allBlanks(const QString& text) {
    for (const QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

} // namespace

QString ReportAddress(const QString& urlBox) {
    // Only the first four letters are compared, in either case, so an address with "https" or
    // "HTTP" passes through unchanged.
    if (urlBox.startsWith(QLatin1String("http"), CI) || IsLocalPagePath(urlBox))
        return urlBox;
    return QStringLiteral("http://") + urlBox;
}

ReportFileNames ReportFileNamesFor(const QString& reportAddress) {
    QString stem;
    if (reportAddress.startsWith(QLatin1String("http"), CI)) {
        // Path separators and query signs cannot stay in a file name: a path of "a/b.asp?id=1"
        // becomes "a_b.asp_id_1". The host is joined in front, which keeps pages of different
        // hosts apart.
        QString path = GetURLPath(reportAddress);
        path.replace(u'/', u'_').replace(u'?', u'_').replace(u'=', u'_');
        stem = GetHostName(reportAddress) + u'_' + path;
        // A host part cannot lead out of the report folder.
        stem.replace(u'/', u'_');
    } else {
        stem = GetFileNameFromPath(LocalPagePath(reportAddress));
    }
    // The endings are added to the whole stem, extension included: a stem of "page.htm" gives
    // "page.htm.html" and "page.htmhilight.html".
    return {stem + QStringLiteral(".html"), stem + QStringLiteral("hilight.html")};
}

// Only joins text and creates no folder. The result ends in "/", so a name from ReportFileNamesFor
// can be appended directly.
QString ReportFolder(const QString& programFolder, const QString& project, const QString& webSite) {
    return AppendPath(programFolder, QStringLiteral("Reports/")) + project + u'/' + webSite + u'/';
}

// Three kinds of text meet here and must not be mixed up. Address, keyword and identity are plain
// and go through HtmlText; title, description and body come from the page and go through PageHtml;
// the advice, items and rows of the analysis are finished HTML and are appended as they are.
// Escaping that last kind again would show its tags as text.
QString ComposeReport(const PageAnalysis& a, const QString& reportAddress, const ReportIdentity& identity, QDate today,
                      const OptimizerSettings& settings, const std::function<void(int)>& progress) {
    // `progress` is empty by default, and calling an empty std::function throws, so every step
    // goes through this guard.
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };
    // Escaped once for the whole report; the copies in the title, the links and the visible text
    // all use this value and must not be escaped again.
    const QString address = HtmlText(reportAddress);
    const QString keyword = HtmlText(a.Keyword);
    const QString kb = settings.knowledgeBase;
    const bool logo = logoShown(identity);

    QString r = QStringLiteral("<html><head>") + kCrLf + QStringLiteral("<title>Web Site Optimizer for: ") + address +
                QStringLiteral("</title>") + kCrLf + QStringLiteral("</head>") + kCrLf +
                QStringLiteral("<body width = 620>") + kCrLf + QStringLiteral("<table border=0 width=620>") + kCrLf +
                QStringLiteral("<tr><td>");
    if (logo)
        r += QStringLiteral("<br><img src=") + HtmlText(identity.LogoURL) + QStringLiteral("><br>");
    r += QStringLiteral("<table border=0 width=620><tr bgcolor=#0099CC><td><center><font face=arial "
                        "color=#FFFFFF><b>Web Site Optimizer Report</b></font></center></td></tr></table>") +
         kCrLf + QStringLiteral("<p><font face=Arial><b>Report Date: </b>") + platform::formatLongDate(today) +
         QStringLiteral("<br>") + kCrLf + QStringLiteral("<b>Website:</b> <a href=") + hrefValue(address) + u'>' +
         address + QStringLiteral("</a><br>");
    if (!a.Keyword.isEmpty())
        r += QStringLiteral("<b>Optimize Keyword: </b>") + keyword + kCrLf;
    r +=
        QStringLiteral("</p><p><br></p></font>") + kCrLf + QStringLiteral("</p><font FACE=Arial SIZE=2 COLOR=#000000>");
    step(3);

    // The analysis returns empty texts for an empty keyword, but the heading and list frame would
    // still appear, so the whole section is left out.
    if (!a.Keyword.isEmpty()) {
        r +=
            sectionOpening(QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000><b>Optimize Keyword: <font FACE=Arial "
                                          "SIZE=2 COLOR=#0000ff>") +
                           keyword + QStringLiteral("</font></b></font>")) +
            QStringLiteral("<font FACE=Arial SIZE=2><ul>") + kCrLf + a.keywordItems() + a.densityVerdict() +
            QStringLiteral("</ul></font></td></tr></table>") + QStringLiteral("<p>&nbsp;</p>");
    }
    // Reported outside the condition, so the caller sees the same sequence of steps whether or not
    // the section was written.
    step(4);

    // Search engine simulation.
    const QString title = PageHtml((a.Title.isEmpty() ? QStringLiteral("NO TITLE") : a.Title).left(200));
    // Counts the characters of the decoded page, not the bytes of its file, so the two can differ
    // for text outside ASCII.
    const QString size = kiloSize(a.Page.size());
    // The formatter is given a date with a time; midnight serves because both patterns below print
    // only day, month and year.
    const QDateTime now(today, QTime(0, 0));
    r +=
        sectionOpening(QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000><b>Search Engine Simulation</b></font>")) +
        QStringLiteral("<font FACE=Arial SIZE=2>") + kCrLf +
        QStringLiteral("The listing below shows two typical samples how your web site will look on the search "
                       "engines. "
                       "How your web site listing appear on the search engines will effect the click-thru-rate to "
                       "your web site. Please make sure your web site listing are attractive.") +
        QStringLiteral("</font><br><br>") + kCrLf +
        QStringLiteral("<font face=\"Times New Roman, Times, serif\" SIZE=3><ul>");
    // The first sample shows the description and falls back to the body text when there is none.
    // The text is cut to 200 characters before it is escaped; the other way round, the cut could
    // fall inside an "&amp;" written by the escaping.
    r += QStringLiteral("<li><a href=") + hrefValue(address) + QStringLiteral("><b>") + title +
         QStringLiteral("</b></a><br>") + kCrLf +
         PageHtml((a.Description.isEmpty() ? a.BodyText : a.Description).left(200)) + QStringLiteral("<br>") +
         QStringLiteral("<font SIZE=2 COLOR=#999999>98% Date: ") + platform::formatDate(now, u"d mmm yyyy") +
         QStringLiteral(", Size ") + size + QStringLiteral("K, ") + address + QStringLiteral("</font><br><br></li>") +
         kCrLf;
    // The second sample takes the body text even when a description exists, so the two entries
    // differ for a page that has one.
    r += QStringLiteral("<li><a href=") + hrefValue(address) + QStringLiteral("><b>") + title +
         QStringLiteral("</b></a><br>") + kCrLf + PageHtml(a.BodyText.left(200)) + QStringLiteral("<br>") +
         QStringLiteral("<font SIZE=2 COLOR=#999999>Last Modified ") + platform::formatDate(now, u"d-mmm-yyyy") +
         QStringLiteral(" -page size ") + size + QStringLiteral("K - URL: ") + address +
         QStringLiteral("</font><br><br></li></ul>") + kCrLf;
    r += kSectionEnd;
    step(5);
    step(6);

    // `kb` is joined directly to paths that begin with "/", which relies on
    // OptimizerSettings::load having removed slashes from its end.
    r += metaTagSection(QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000><b><a href=") + kb +
                            QStringLiteral("/knowledgebase/kb/submission/metatag.html#keyword>Meta Tag "
                                           "Keywords</a></b></font>"),
                        QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#0000ff>Keywords</font>"), a.KeywordsTag,
                        a.keywordsTagAdvice());
    step(7);
    r += metaTagSection(QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000><b><a href=") + kb +
                            QStringLiteral("/knowledgebase/kb/submission/metatag.html#description>Meta Tag "
                                           "Description</a></b></font>"),
                        QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#0000ff>Description</font>"), a.Description,
                        a.descriptionAdvice());
    step(8);

    // The title is shown in full here, unlike the 200 characters of the simulation, so it can be
    // compared with the length named in the advice. An empty title leaves the tag pair empty and
    // the advice explains it.
    r += sectionOpening(QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000><b>Choose the Right <a href=") + kb +
                        QStringLiteral("/knowledgebase/kb/submission/metatag.html#title>Title</a></b></font>")) +
         QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#ff0000>&lt;TITLE&gt;</font>") +
         QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#0000ff>") + PageHtml(a.Title) + QStringLiteral("</font>") +
         QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#ff0000>&lt;/TITLE&gt;</font><br><br>") + kCrLf +
         QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000>") + a.titleAdvice() + QStringLiteral("</font>") +
         kCrLf + kSectionEnd;
    step(9);

    // The 250 characters are taken before line breaks are flattened and the ends trimmed, so the
    // visible excerpt can be shorter. frameWarning is empty for a page without frames and can be
    // appended without a test.
    r += sectionOpening(QStringLiteral(
             "<font FACE=Arial SIZE=2 COLOR=#000000><b>Web Site Contents</b>(first 250 characters)</font>")) +
         QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#0000ff>") +
         PageHtml(FlattenLineBreaks(a.BodyText.left(250)).trimmed()) + QStringLiteral(" ...</font>") +
         a.frameWarning() + QStringLiteral("<br><br>") + kCrLf +
         QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000>") + a.contentAdvice() + QStringLiteral("</font>") +
         kCrLf + kSectionEnd;
    step(10);

    if (a.isFrameset()) {
        r += sectionOpening(QStringLiteral(
                 "<font FACE=Arial SIZE=2 COLOR=#000000><b><blink>Frame style web site</blink></b></font>")) +
             kCrLf + QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000>") +
             QStringLiteral("Your web site is in a <font color=#FF0000><b>Frame</b></font> style. The actual contents "
                            "of this web page will be viewed from following URLs. ") +
             QStringLiteral("Please use following URL to optimize your web site.<br><br><lo>");
        // Sources are resolved against the address the analysis was made with, not against
        // `reportAddress`, which may have had a scheme added.
        for (const QString& source : GetFramesetURL(a.Page, a.Address))
            r += QStringLiteral("<li>") + HtmlText(source) + QStringLiteral("</li>");
        r += QStringLiteral("</lo>") + QStringLiteral("</font>") + kCrLf +
             QStringLiteral("</font><br></td></tr></table>") + QStringLiteral("<p>&nbsp;</p>");
    }
    step(11);

    // The rows were built when the analysis was constructed. A page without a keywords tag has
    // none, and the table then shows just its header and legend.
    r += utilisationTable(
             QStringLiteral("Keyword Utilization on Meta Tag Description"), a.descriptionRows(),
             QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#0000FF><b>OK</b></font>: Effective keyword usage in "
                            "<b>Meta Tag Description</b>. <br>") +
                 kCrLf +
                 QStringLiteral("<font FACE=Arial SIZE=4 COLOR=#FF0000><b> - </b></font>: Not enough keyword "
                                "matches, may result in lower Search Engine ranking. Please add more keywords to "
                                "<b>Meta Tag Description</b>.<br>") +
                 kCrLf +
                 QStringLiteral("<font FACE=Arial SIZE=3 COLOR=#000000><b> + </b></font>: Too many keyword matches, "
                                "may be considered SPAM and dropped from the Search Engines. Please don't repeat the "
                                "same keyword more than 5 times in the <b>Meta Tag Description</b>.<br>") +
                 kCrLf) +
         QStringLiteral("</font></td></tr></table><p><br></p>") + kCrLf;
    step(12);

    // The suggestion prints the band that also decided the marks in the rows: a body of 500 words
    // has the band 3 to 5 and reads "between 3% - 5%.".
    r += utilisationTable(
             QStringLiteral("Keyword Utilization on Web Page Body"), a.bodyRows(),
             QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#0000FF><b>OK</b></font>: Effective keyword usage in "
                            "<b>Web Page body</b>. <br>") +
                 kCrLf +
                 QStringLiteral("<font FACE=Arial SIZE=4 COLOR=#FF0000><b> - </b></font>: Not enough keyword "
                                "matches, may result in lower Search Engine ranking. Please add more keywords to your "
                                "page.<br>") +
                 kCrLf +
                 QStringLiteral("<font FACE=Arial SIZE=3 COLOR=#000000><b> + </b></font>: Too many keyword matches, "
                                "may be considered SPAM and dropped from the Search Engines. Please don't repeat the "
                                "same keyword more than the suggested keyword density in <b>Web Page body</b>.<br>") +
                 kCrLf) +
         QStringLiteral("<br><b>Suggestion:</b><br>The contents of your web page is ") + QString::number(a.WordCount) +
         QStringLiteral(" words, for best results, suggest keyword density should be between ") +
         QString::number(a.BodyBand.Low) + u'%' + QStringLiteral(" - ") + QString::number(a.BodyBand.High) + u'%' +
         u'.' + QStringLiteral("</font></td></tr>") + kCrLf + QStringLiteral("</table>") +
         QStringLiteral("<p>&nbsp;</p>");
    step(13);

    // Kept in a variable because it is needed twice, for the test and for the list, and each call
    // searches the whole page again. With no problems the heading is dropped as well.
    const QString problems = a.problemItems();
    if (!problems.isEmpty())
        r += sectionOpening(QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#000000><b><a href=") + kb +
                            QStringLiteral("/knowledgebase/faq/sub3.html>Possible reasons why your web site aren't "
                                           "indexed by search engine</a></b></font>")) +
             QStringLiteral("<font FACE=Arial SIZE=2><ul>") + kCrLf + problems +
             QStringLiteral("</ul></font></td></tr></table>") + QStringLiteral("<p>&nbsp;</p>");

    r += kCrLf +
         QStringLiteral("<table border=0 width=620 bgcolor=#d2dfec cellspacing=1><tr><td><b><font face=arial "
                        "size=2><a href=") +
         kb + QStringLiteral("/knowledgebase/>Need More Tips</a></font></b></td></tr></table><br>") + kCrLf +
         QStringLiteral("Please check our web site promotion knowledge base at: ") + kCrLf +
         QStringLiteral("<a href=") + kb + QStringLiteral("/knowledgebase/>") + kb +
         QStringLiteral("/knowledgebase/</a>") +
         QStringLiteral(" for more information on how to improve your web ranking.<br><br>") +
         QStringLiteral("<hr size=1><br>") + kCrLf;

    // Footer: the reporter's own identity once the preferences name a web site, else the dealer's.
    QString mailAddress;
    // Both branches below must fill the mail address, the mail name and the site, because the
    // closing lines after them use all three.
    QString mailName;
    SiteLink site;
    // The logo is repeated only in this branch; the dealer's footer has none, even if one was
    // shown at the top.
    if (identity.WebSite.contains(u'.')) {
        if (logo)
            r += QStringLiteral("<br><img src=") + HtmlText(identity.LogoURL) + QStringLiteral("><br>");
        site = siteLink(identity.WebSite);
        r += QStringLiteral("<center><font face=arial size =2>This report is generated by : <a href=") +
             HtmlText(site.href) + u'>' + HtmlText(identity.CompanyName) + QStringLiteral("</a>") + kCrLf;
        mailAddress = identity.Email;
        mailName = identity.ReporterName;
    } else {
        site = siteLink(identity.DealerURL);
        r += QStringLiteral("<center><font face=arial size =2>This report is generated by : <a href=") +
             HtmlText(site.href) + QStringLiteral(">Orvel Web Site Optimizer</a> of Korrindale Pty Ltd") + kCrLf;
        mailAddress = identity.DealerEmail;
        mailName = QStringLiteral("Orvel Software");
    }
    // The last cell, row and table closed here belong to the outer table opened right after the
    // body tag, which encloses every section. Anything appended later would fall outside the
    // document.
    r += QStringLiteral("<br>") + kCrLf + QStringLiteral("Email: <a href=mailto:") + HtmlText(mailAddress) + u'>' +
         HtmlText(mailName) + QStringLiteral("</a> ") + kCrLf + QStringLiteral("Web: <a href=") + HtmlText(site.href) +
         u'>' + HtmlText(site.text) + QStringLiteral("</a></center>") + kCrLf +
         QStringLiteral("</font></td></tr></table>") + kCrLf + QStringLiteral("</body></html>");
    step(14);
    return r;
}

// The list is built on the first call and shared afterwards. Indexes 0 to 10 have colours of their
// own, and 11 to 20 are all the same grey.
const QStringList& HighlightColours() {
    static const QStringList colours = [] {
        QStringList c{"#ffff00", "#ff0000", "#00ff00", "#0000ff", "#ff00ff", "#00ffff",
                      "#800000", "#008000", "#808000", "#000080", "#008080"};
        // This size is also the limit of HighlightPage: a word at index 21 or higher makes it
        // throw.
        while (c.size() < 21)
            c << QStringLiteral("#808080");
        return c;
    }();
    return colours;
}

// Works on the source text without parsing it: whatever lies between a ">" and the next "<" is
// taken as a text run, and the phrase's words are marked in it. Tags are copied unchanged, so a
// word inside an attribute is not touched.
QString HighlightPage(const QString& page, const QString& urlBox, const QString& keyword,
                      const std::function<void(int, int)>& progress) {
    QString text = page;
    // The copy is opened from the report folder, where relative links and images would lead
    // nowhere; the base element makes them resolve against the web address. A page without
    // "</head>" gets none.
    if (!IsLocalPagePath(urlBox))
        text.replace(QLatin1String("</head>"),
                     QStringLiteral("</head>") + kCrLf + QStringLiteral("<BASE HREF=\"") + HtmlText(urlBox) +
                         QStringLiteral("\">"),
                     CI);
    // Searched after the base element went in, since that shifts positions. The part before the
    // body, title included, is returned unmarked; without a body tag the whole page is treated as
    // body.
    qsizetype bodyAt = text.indexOf(QLatin1String("<body"), 0, CI);
    if (bodyAt < 0)
        bodyAt = 0;
    const QString head = text.left(bodyAt);
    const QString rest = text.mid(bodyAt);
    const qsizetype total = rest.size();
    const QStringList& colours = HighlightColours();
    // Two blanks in a row yield an empty piece that still takes an index: in "red  car" the word
    // "car" has index 2 and so the third colour.
    const QStringList pieces = keyword.split(u' ');

    // One pass over the rest: everything up to a ">" is copied, the text run after it marked.
    QString out;
    out.reserve(total + total / 8);
    qsizetype copied = 0; // rest[0, copied) is in `out`
    qsizetype from = 0;
    while (true) {
        // From the second round on, `from` stands on a "<", so this finds the end of that tag.
        // Text before the first ">" is never marked.
        const qsizetype gt = rest.indexOf(u'>', from);
        if (gt < 0)
            break;
        if (progress && gt < total)
            progress(static_cast<int>(qMin<qsizetype>(gt, INT_MAX)), static_cast<int>(qMin<qsizetype>(total, INT_MAX)));
        // Without another "<" the run has no end; the loop stops and the text left over is copied
        // unmarked after it.
        const qsizetype lt = rest.indexOf(u'<', gt);
        if (lt < 0)
            break;
        QString run = rest.mid(gt + 1, lt - gt - 1);
        run.remove(u'\r');
        run.remove(u'\n');
        // Lets the last word of a run match, since the first pattern below expects a blank behind
        // the word. The blank stays in the output of a marked run.
        run += u' ';
        // For a blank run nothing is written and `copied` stays where it is, so the original
        // characters, line breaks included, go out with the next copy.
        if (!allBlanks(run)) {
            // A word is marked by a stand-in first, which no later word can match: a later word such as
            // "style" or "b" would otherwise be found inside the mark of an earlier one and break its tag.
            // The run has lost its line breaks, so a stand-in between two of them is never page text.
            QStringList marks;
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (pieces.at(i).isEmpty())
                    continue;
                // Tested before colours.at(i), whose index must lie inside the list. The check
                // sits inside the run loop, so a page without a text run never reaches it.
                if (i >= colours.size())
                    throw platform::RuntimeError(platform::errors::SubscriptOutOfRange);
                const QString w = pieces.at(i).trimmed();
                const QString standIn = u'\n' + QString::number(i) + u'\n';
                marks << QStringLiteral("<B style=\"color:black;background-color:") + colours.at(i) +
                             QStringLiteral("\">") + HtmlText(w) + QStringLiteral("</B>");
                const QString wrapped = u' ' + standIn + u' ';
                run.replace(w + u' ', wrapped, CI);
                run.replace(u' ' + w, wrapped, CI);
            }
            for (qsizetype i = 0, used = 0; i < pieces.size(); ++i)
                if (!pieces.at(i).isEmpty())
                    run.replace(u'\n' + QString::number(i) + u'\n', marks.at(used++));
            // Brings over the tags and blank runs passed since the last marked run, up to and
            // including this ">". `copied` then moves to the "<", so no character of the source is
            // lost or written twice.
            out += QStringView(rest).mid(copied, gt + 1 - copied);
            out += run;
            copied = lt;
        }
        // Moves on whether or not the run was marked. The next ">" lies behind this "<", so every
        // round advances and the loop ends.
        from = lt;
    }
    // Also covers the page in which nothing was marked: `copied` is still 0 and the whole rest is
    // returned unchanged.
    out += QStringView(rest).mid(copied);
    return head + out;
}

bool WriteReportText(const QString& path, const QString& text, QString* error) {
    return WritePageFile(path, platform::text::encode(text), error);
}

bool WriteHighlightText(const QString& path, const QString& text, PageCharset charset, QString* error) {
    // toLatin1 cannot hold characters above U+00FF, so the text passes through ToPageText for this
    // character set first.
    if (charset == PageCharset::Western)
        return WritePageFile(path, ToPageText(text, charset).toLatin1(), error);
    // Every character set other than Western is written this way, so a new PageCharset value would
    // come out as UTF-8 until it gets its own branch.
    return WritePageFile(path, QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8(), error);
}

} // namespace vl
