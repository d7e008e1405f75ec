#include "vl/ranking/RankingReport.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"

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
                 QByteArray("<br><b>Page 1: </b><a href=Alpha_Search_fresh_bread_p1.html>View full search results "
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
