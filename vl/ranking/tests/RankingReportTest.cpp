#include "vl/ranking/RankingReport.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/clsRankingResultProcesser.h"
#include "vl/ranking/tests/HtmlCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

RankingEnginePtr engine(const QString& name, qint16 selected, const char* cur = "", const char* last = "") {
    auto record = std::make_shared<clsRankingEngine>();
    record->EngineName = name;
    record->Selected = selected;
    record->CurPos = QString::fromLatin1(cur);
    record->LastPosition = QString::fromLatin1(last);
    return record;
}

const QString kGolden = QStringLiteral(ORVEL_TEST_DATA_DIR "/report/built-in.html");

} // namespace

class RankingReportTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        SetPreferenceInstance(std::make_shared<clsPreference>());
        clsPreference& preference = g_oPreference();
        preference.setReporterName(QStringLiteral("Ann & Co"));
        preference.setCompanyName(QStringLiteral("Bakers <United>"));
        preference.setEmail(QStringLiteral("ann@bakers.example"));
        preference.setWebSite(QStringLiteral("http://www.bakers.example"));
        preference.setLogoURL(QStringLiteral("http://www.bakers.example/logo.gif"));
        preference.setLogoPosition(QStringLiteral("Top&Bottom"));
        m_profile.Project = QStringLiteral("Bakeries");
        m_profile.WebSite = QStringLiteral("Harbour Lights");
        m_profile.NumLinks = 30;

        RankingEnginePtr alpha = engine(QStringLiteral("Alpha Search"), 1, "3,17", "5");
        alpha->MatchURLs.emplace();
        alpha->MatchURLs->add(QStringLiteral("http://www.bakery.example/a?x=1&y=2 (Pos: 3)"),
                              QStringLiteral("http://www.bakery.example/a?x=1&y=2"));
        alpha->MatchURLs->add(QStringLiteral("javascript:alert(1)//www.bakery.example (Pos: 17)"),
                              QStringLiteral("javascript:alert(1)//www.bakery.example"));
        m_engines.add(alpha, alpha->EngineName);
        m_engines.add(engine(QStringLiteral("Beta"), 0, "9", "9"), QStringLiteral("Beta"));
        m_engines.add(engine(QStringLiteral("Gamma <b>"), -1), QStringLiteral("Gamma <b>"));
        m_engines.add(engine(QStringLiteral("Delta"), 1, "", "2"), QStringLiteral("Delta"));
    }
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }

    QString reportFolder() const {
        return ProgramFolder() + QStringLiteral("Reports/Bakeries/Harbour Lights/ZevIdidide/");
    }
    RankingReport report(const QString& keyword) {
        RankingReport r(m_profile, keyword, m_engines, m_urls);
        r.setClock([] { return QDate(2026, 12, 15); });
        return r;
    }
    void writeSummary(const QString& name, const QByteArray& text) {
        QDir().mkpath(reportFolder());
        QFile file(reportFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    clsProfile m_profile;
    RankingEngineCollection m_engines;
    QStringList m_urls{QStringLiteral("www.bakery.example"), QStringLiteral("shop.bakery.example")};
};

// Without a template the built-in one is written to "templates" and filled: the report file equals the
// golden file byte for byte. Outside texts are escaped; a link that is no web address is text only.
TEST_F(RankingReportTest, BuiltInLayoutMatchesTheGoldenFile) {
    writeSummary(QStringLiteral("Alpha_Search_fresh_bread.html"),
                 QByteArray("<br><b>Page 1: </b><a href=\"Alpha_Search_fresh_bread_p1.html\">View full search results "
                            "for this page</a><br><br>\r\n"));
    const QString path = report(QStringLiteral("fresh bread")).CreateHTMLReport();
    ASSERT_EQ(path, reportFolder() + QStringLiteral("fresh bread.html"));
    EXPECT_EQ(readFile(RankingReport::TemplatePath()), RankingReport::BuiltInTemplate().toLatin1());
    const QByteArray written = readFile(path);
    if (qEnvironmentVariableIsSet("ORVEL_UPDATE_GOLDEN")) {
        QFile golden(kGolden);
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(written);
    }
    EXPECT_EQ(written, readFile(kGolden));
}

// A template of the user's is used as it is: placeholders in any case, "[ReporterCompany]" included,
// every occurrence; a value that holds a placeholder is not filled again.
TEST_F(RankingReportTest, UserTemplateIsFilledInAnyCase) {
    QDir().mkpath(ProgramFolder() + QStringLiteral("templates"));
    QFile file(RankingReport::TemplatePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p>[REPORTERCOMPANY]|[reportercompany]|[Keyword]|[KEYWORD]|[date]|[NumOfLinks]|[ReporterName]</p>");
    file.close();
    m_profile.NumLinks = 10;

    const QString text = report(QStringLiteral("rye [Date] <i>")).Build();
    EXPECT_EQ(text, QStringLiteral("<p>Bakers &lt;United&gt;|Bakers &lt;United&gt;|rye [Date] &lt;i&gt;|"
                                   "rye [Date] &lt;i&gt;|15/12/2026|10|Ann &amp; Co</p>"));
}

// Summary rows alternate white and grey from white, only for selected engines; with no engine selected
// both lists are empty. A logo whose first "." is at character 8 or earlier is left out.
TEST_F(RankingReportTest, RowsAlternateAndShortLogoAddressesShowNothing) {
    g_oPreference().setLogoURL(QStringLiteral("www.bakers.example/logo.gif"));
    const QString text = report(QStringLiteral("rye")).Build();
    const qsizetype white = text.indexOf(QStringLiteral("<tr bgcolor=#FFFFFF valign=top  halign=center>"));
    const qsizetype grey = text.indexOf(QStringLiteral("<tr bgcolor=#E8E8E8 valign=top halign=center>"));
    ASSERT_GE(white, 0);
    EXPECT_GT(grey, white);
    EXPECT_EQ(text.count(QStringLiteral("<tr bgcolor=#FFFFFF valign=top  halign=center>")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("<img")));

    for (const RankingEnginePtr& e : m_engines)
        e->Selected = 0;
    const QString none = report(QStringLiteral("rye")).Build();
    EXPECT_FALSE(none.contains(QStringLiteral("halign=center>")));
    EXPECT_FALSE(none.contains(QStringLiteral("#c12457")));
}

// A report that cannot be written is logged with its path; nothing is left half written.
TEST_F(RankingReportTest, UnwritableReportIsLogged) {
    m_profile.Project.clear();
    EXPECT_EQ(report(QStringLiteral("rye")).CreateHTMLReport(), QString());
    EXPECT_TRUE(QString::fromLatin1(readFile(ErrorLogPath()))
                    .startsWith(QStringLiteral("frmZevIdidide_CreateHTMLReport error: Bad file name - ")));
}

// An engine whose check failed says so where its position would stand, whatever position an earlier
// check left; a profile that holds no count of links (one never read back from its file) names the ten
// links the check reads per engine.
TEST_F(RankingReportTest, AFailedEngineSaysSoAndTheCountIsTheOneSearched) {
    m_engines.item(QStringLiteral("Alpha Search"))->Status = QStringLiteral("15/12/2026");
    m_engines.item(QStringLiteral("Delta"))->Status = QStringLiteral("Failed");
    m_engines.item(QStringLiteral("Delta"))->CurPos = QStringLiteral("2");
    for (const qint16 links : {qint16(0), qint16(30)}) {
        m_profile.NumLinks = links;
        const QString text = report(QStringLiteral("rye")).Build();
        const QString cell = QStringLiteral("</font></td><td align=center><font face=arial size=2>");
        EXPECT_TRUE(text.contains(QStringLiteral("Alpha Search") + cell + QStringLiteral("3,17</font>")));
        EXPECT_TRUE(text.contains(QStringLiteral("Delta") + cell + QStringLiteral("Failed</font>")));
        EXPECT_TRUE(text.contains(QStringLiteral("Number of searched links:</font></b></td><td><font face=\"Arial\" "
                                                 "size=\"2\">") +
                                  (links == 0 ? QStringLiteral("10") : QStringLiteral("30")) +
                                  QStringLiteral("</font>")))
            << links;
    }
}

// The report on disk and the one mailed are whole HTML, as a browser's parser reads them: every element
// closed where it was opened, nothing stray, outside text escaped. Here with two engines' result pages
// whose titles hold markup and references, links with "&", quotes and "<", a result without a link and
// one with an engine's relative address, a URL list entry with the same characters, and logos at the top
// and the bottom. The "Rank URL:" cell links each entry of the URL list to its web address.
TEST_F(RankingReportTest, TheSavedAndMailedReportsAreWholeHtml) {
    m_urls = QStringList{QStringLiteral("www.bakery.example"), QStringLiteral("shop.bakery.example?a=1&b=\"<x>\"")};
    auto profile = std::make_shared<clsProfile>(m_profile);
    profile->URL.emplace();
    clsURL url;
    url.setURL(QStringLiteral("http://www.bakery.example/"));
    profile->URL->add(url, url.URL());
    const QString keyword = QStringLiteral("rye & spelt");
    const auto entry = [](const char* title, const char* link) {
        return QStringLiteral("<li><t>%1</t><u>%2</u></li>\n").arg(QLatin1String(title), QLatin1String(link));
    };
    for (const QString& name : {QStringLiteral("Alpha Search"), QStringLiteral("Delta")}) {
        RankingEnginePtr e = m_engines.item(name);
        e->ResultStartString = QStringLiteral("<ol>");
        e->ResultEndString = QStringLiteral("</ol>");
        e->SectionStart = QStringLiteral("<li>");
        e->SectionEnd = QStringLiteral("</li>");
        e->beginTitle = QStringLiteral("<t>");
        e->endTitle = QStringLiteral("</t>");
        e->beginURL = QStringLiteral("<u>");
        e->endURL = QStringLiteral("</u>");
        clsRankingResultProcesser processor;
        processor.Keyword = keyword;
        processor.setProfile(profile);
        processor.setRankingEngine(e);
        processor.GetResult(QStringLiteral("<ol>") + entry("Ours <b>home</b>", "http://www.bakery.example/") +
                            entry("Tom &amp; Jerry &lt;3 <i>bold</i>", "http://x.example/?a=1&amp;b=%22%3Cc%3E%22") +
                            entry("No link", "") + entry("Redirect", "/url?q=http://www.bakery.example/") +
                            QStringLiteral("</ol>"));
        processor.GetResult(QStringLiteral("<ol>") + entry("Page two", "http://two.example/p?x=1&y=2") +
                            QStringLiteral("</ol>"));
    }

    const QString path = report(keyword).CreateHTMLReport();
    ASSERT_FALSE(path.isEmpty()) << readFile(ErrorLogPath()).toStdString();
    const QString saved = QString::fromUtf8(readFile(path));
    const QString mailed = report(keyword).Build(true);
    const QList<vl::test::HtmlLink> rankUrls{
        {QStringLiteral("http://www.bakery.example"), QStringLiteral("www.bakery.example")},
        {QStringLiteral("http://shop.bakery.example?a=1&b=\"<x>\""),
         QStringLiteral("shop.bakery.example?a=1&b=\"<x>\"")},
    };
    for (const QString& text : {saved, mailed}) {
        SCOPED_TRACE(text.toStdString());
        const vl::test::ParsedHtml html(text);
        EXPECT_EQ(html.errors(), 0);
        EXPECT_EQ(html.unclosed().join(", ").toStdString(), "");
        EXPECT_EQ(html.linksAfterLabel(QStringLiteral("Rank URL:")), rankUrls);
        EXPECT_EQ(html.textAfterLabel(QStringLiteral("Search Keywords:")), keyword);
        // The results read as the pages wrote them (the engine's link read without its quotes), each a link to
        // its web address.
        EXPECT_TRUE(html.links().contains(
            vl::test::HtmlLink{QStringLiteral("http://x.example/?a=1&b=<c>"), QStringLiteral("Tom & Jerry <3 bold")}))
            << ::testing::PrintToString(html.links());
        EXPECT_TRUE(html.links().contains(
            vl::test::HtmlLink{QStringLiteral("http://www.bakery.example/"), QStringLiteral("Ours home")}));
        for (const vl::test::HtmlLink& link : html.links()) {
            EXPECT_NE(link.text, QStringLiteral("No link")) << link;
            EXPECT_NE(link.text, QStringLiteral("Redirect")) << link;
        }
    }
    // The report on disk links to the result pages saved beside it; the mailed one to the web alone.
    const vl::test::ParsedHtml savedHtml(saved);
    EXPECT_TRUE(savedHtml.links().contains(vl::test::HtmlLink{
        QStringLiteral("Alpha_Search_rye_&_spelt_p2.html"), QStringLiteral("View full search results for this page")}));
    const vl::test::ParsedHtml mailedHtml(mailed);
    for (const vl::test::HtmlLink& link : mailedHtml.links())
        EXPECT_TRUE(link.href.startsWith(QStringLiteral("http")) || link.href.startsWith(QStringLiteral("mailto:")))
            << link;
}
