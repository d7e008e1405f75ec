/*
 * Checks the text, the file path and the failure handling of the submission report. The fixture
 * builds one profile, four engine results and a set of counts, and each test turns them into a
 * report through the built-in layout, a template or the engine rows alone. The preferences and the
 * register are global state that SetUp rebuilds before every test, and they decide whether the
 * dealer or the user is named as reporter. A test therefore has to change preferences or profile
 * first and create its report afterwards.
 */
#include "vl/submission/SubmitReport.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace vl;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A file that cannot be opened gives an empty array, so callers must check for that before they
// compare. The folder macro has to expand to a string literal, because it is joined to "/" at
// compile time.
QByteArray golden(const QString& name) {
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

clsSubmitResult result(const QString& engine, const QString& text) {
    clsSubmitResult r;
    r.setEngine(engine);
    r.setResult(text);
    return r;
}

clsURL url(const QString& address) {
    clsURL u;
    u.setURL(address);
    return u;
}

} // namespace

class SubmitReportTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // The new instance goes in before the reference is taken, so that the setters below work
        // on the fresh object and not on one left by an earlier test.
        SetPreferenceInstance(std::make_shared<clsPreference>());
        clsPreference& preference = g_oPreference();
        preference.setLogoURL(QStringLiteral("http://"));
        preference.setLogoPosition(QStringLiteral("Top"));
        preference.setWebSite(QStringLiteral("http://"));
        preference.setCompanyName(QStringLiteral("Bakers & Sons"));
        preference.setEmail(QStringLiteral("office@bakers.example"));
        preference.setReporterName(QStringLiteral("Ann <Office>"));
        // No "vl7.ini": the maker stands in as the dealer, with its secure web address.
        g_oRegister() = clsRegister();
        g_oRegister().LoadDealerSettings();

        m_profile.Project = QStringLiteral("Shop");
        m_profile.WebSite = QStringLiteral("Main site");
        // The accented letters check the UTF-8 output, while the tags and the ampersand check the
        // HTML escaping. The profile values below mix in quotes, a script tag and umlauts for the
        // same purpose.
        m_profile.Title = QStringLiteral("Caf\u00e9 <b>Ol\u00e9</b> & more");
        m_profile.Keywords = QStringLiteral("bread,\"cakes\"");
        m_profile.Description = QStringLiteral("Fresh bread <script>alert(1)</script>");
        m_profile.MainCategory = QStringLiteral("Shopping");
        m_profile.Category = QStringLiteral("Food & Drink");
        m_profile.Company = QStringLiteral("M\u00fcller & S\u00f6hne");
        m_profile.ContactName = QStringLiteral("Ann Lee");
        m_profile.Email = QStringLiteral("ann@bakers.example");

        // Only a result text of "completed", in either spelling used here, counts as a success and
        // is shown as "Success". The other two land among the failed rows with their own text,
        // including the skipped one.
        m_results.add(result(QStringLiteral("AltaSeek"), QStringLiteral("Completed")), QStringLiteral("AltaSeek"));
        m_results.add(result(QStringLiteral("Look<Here>"), QStringLiteral("Time Out")), QStringLiteral("Look<Here>"));
        m_results.add(result(QStringLiteral("Dir & Co"), QStringLiteral("completed")), QStringLiteral("Dir & Co"));
        m_results.add(result(QStringLiteral("FFA Links"), QStringLiteral("Skip-Last submit success")),
                      QStringLiteral("FFA Links"));
        // The counts are handed over separately and printed as given, not worked out from the
        // results. That is why a report can state 1 failed and 1 skipped engine while its failed
        // list holds two rows.
        m_counts = {4, QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")};
    }
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }

    SubmitReport report() {
        SubmitReport r(m_profile, m_results, m_counts);
        // A fixed clock keeps the date in the expected texts stable: this day is printed as
        // "Thursday, 5 March 2026".
        r.setClock([] { return QDate(2026, 3, 5); });
        return r;
    }

    clsProfile m_profile;
    SubmitResultCollection m_results;
    SubmitReport::Counts m_counts;
};

// The built-in layout, byte for byte as written to the report file, for the three identities a user
// meets: the dealer's (no logo even though the position asks for one), the user's own with a logo at
// top and bottom, and the user's own with a secure web site (linked as such, shown without the scheme).
TEST_F(SubmitReportTest, BuiltInReportMatchesGoldenFiles) {
    const struct {
        const char* goldenFile;
        const char* webSite;
        const char* logo;
        const char* position;
    } cases[] = {
        {"report-dealer.html", "http://", "http://", "Top&Bottom"},
        {"report-own-top-bottom.html", "http://www.bakers.example", "http://www.bakers.example/logo.gif", "Top&Bottom"},
        {"report-own-https.html", "HTTPS://secure.bakers.example/shop", "http://x.example/logo.gif", "bottom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goldenFile);
        g_oPreference().setWebSite(QString::fromLatin1(c.webSite));
        g_oPreference().setLogoURL(QString::fromLatin1(c.logo));
        g_oPreference().setLogoPosition(QString::fromLatin1(c.position));

        // No template exists in the program folder here, so CreateReport falls back to the
        // built-in layout. Profile and page stay the same in all three cases, so each one writes
        // to the same path and has to replace the report before it.
        SubmitReport r = report();
        QString text;
        const QString path =
            r.CreateReport(url(QStringLiteral("http://www.bakers.example/menu.html?day=1&x=\"2\"")), text);
        EXPECT_EQ(path, ProgramFolder() + QStringLiteral("Reports/Shop/Main site/www.bakers.example_menu.html"));
        const QByteArray expected = golden(QString::fromLatin1(c.goldenFile));
        // Stops here when the golden file is absent or empty, which would otherwise look like a
        // fault in the report.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(readFile(path), expected);
        // The file carries one line end more than the text handed back to the caller, hence the
        // added CR LF.
        EXPECT_EQ(text.toUtf8() + "\r\n", expected);
    }
}

// The logo shows only when the address's first "." is its 9th character or later.
TEST_F(SubmitReportTest, LogoNeedsAFullStopFromTheNinthCharacterOn) {
    const struct {
        const char* logo;
        bool shown;
    } cases[] = {
        {"http://a.b", true}, {"http://.ab", false}, {"http://", false}, {"www.x.example/l.gif", false}, {"", false},
    };
    // The user's own web site is needed, because the dealer's identity drops the logo whatever its
    // address is.
    g_oPreference().setWebSite(QStringLiteral("www.bakers.example"));
    g_oPreference().setLogoPosition(QStringLiteral("Top"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logo);
        g_oPreference().setLogoURL(QString::fromLatin1(c.logo));
        const QString text = report().CreateReportByCode(url(QStringLiteral("http://www.bakers.example/")));
        // The built-in layout writes "<img src=", whereas a filled template gets "<img src =" with
        // a blank. This search would therefore not find the logo in template output.
        EXPECT_EQ(text.contains(QStringLiteral("<img src=")), c.shown);
        // A web site without a scheme is linked and shown unchanged.
        EXPECT_TRUE(text.contains(QStringLiteral("Web: <a href=http://www.bakers.example>www.bakers.example</a>\r\n")));
    }
}

// Every one of the 17 placeholders is filled, whatever its case and however often it stands; text that
// is no placeholder stays; a value holding a placeholder is not filled again.
TEST_F(SubmitReportTest, TemplateIsFilledCompletely) {
    g_oPreference().setWebSite(QStringLiteral("http://www.bakers.example"));
    g_oPreference().setLogoURL(QStringLiteral("http://www.bakers.example/logo.gif"));
    // If filled values were scanned again, this text would turn into the page address. It has to
    // come out unchanged.
    m_profile.Keywords = QStringLiteral("[URL] stays");
    const QString templateText =
        QStringLiteral("<HTML>[logo]|[NumOfEngines]|[NumOfSuccessEngines]|[numofFAILEDengines]|[NumOfSkipEngines]|"
                       "[DateSubmission]|[url]|[URL]|[Title]|[Keywords]|[Description]|[description]|[Category]|\r\n"
                       "[SuccessfulEngines]--[FailedEngines]|[ReporterURL]|[ReporterCompany]|[ReporterEmail]|"
                       "[reportername]|[Unknown]|[\u00e9]</HTML>");
    const QString templatePath = ProgramFolder() + QStringLiteral("templates/submission.html");
    // QFile does not create folders, so the template's folder must exist before the file is opened
    // for writing.
    QDir().mkpath(QFileInfo(templatePath).absolutePath());
    QFile file(templatePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(templateText.toLatin1());
    file.close();

    SubmitReport r = report();
    QString text;
    const QString path = r.CreateReport(url(QStringLiteral("http://www.bakers.example/a?b=1&c=2")), text);
    ASSERT_FALSE(path.isEmpty());
    // Numbers count within each list and not over the whole collection: "Dir & Co" is the third
    // result but the second success, so its row starts with "2.".
    const QString rows = QStringLiteral("<tr bgcolor=#E8E8E8><td><font face=arial size=2>1. AltaSeek</font></td>"
                                        "<td><font face=arial size=2>Success</font></td></tr>\r\n"
                                        "<tr bgcolor=#E8E8E8><td><font face=arial size=2>2. Dir &amp; Co</font></td>"
                                        "<td><font face=arial size=2>Success</font></td></tr>\r\n");
    const QString failed = QStringLiteral("<tr bgcolor=#E8E8E8><td><font face=arial size=2>1. Look&lt;Here&gt;"
                                          "</font></td><td><font face=arial size=2>Time Out</font></td></tr>\r\n"
                                          "<tr bgcolor=#E8E8E8><td><font face=arial size=2>2. FFA Links</font></td>"
                                          "<td><font face=arial size=2>Skip-Last submit success</font></td></tr>\r\n");
    const QString description = QStringLiteral("Fresh bread &lt;script&gt;alert(1)&lt;/script&gt;");
    // Main category and category are joined with " - ". Markup characters are escaped in addresses
    // as well, so "b=1&c=2" becomes "b=1&amp;c=2", but accented letters stay as they are.
    const QString expected =
        QStringLiteral("<HTML><img src =\"http://www.bakers.example/logo.gif\">|4|2|1|1|Thursday, 5 March 2026|"
                       "http://www.bakers.example/a?b=1&amp;c=2|http://www.bakers.example/a?b=1&amp;c=2|"
                       "Caf\u00e9 &lt;b&gt;Ol\u00e9&lt;/b&gt; &amp; more|[URL] stays|") +
        description + u'|' + description + QStringLiteral("|Shopping - Food &amp; Drink|\r\n") + rows +
        QStringLiteral("--") + failed +
        QStringLiteral("|http://www.bakers.example|Bakers &amp; Sons|office@bakers.example|Ann &lt;Office&gt;|"
                       "[Unknown]|[\u00e9]</HTML>");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(readFile(path), expected.toUtf8() + "\r\n");
    // The row texts remain readable after CreateReport and equal what was put into the template.
    EXPECT_EQ(r.SuccessEngines(), rows);
    EXPECT_EQ(r.FailedEngines(), failed);
}

// With the dealer's identity the template gets the dealer's details and no logo.
TEST_F(SubmitReportTest, TemplateWithDealerIdentityHasNoLogo) {
    g_oPreference().setLogoURL(QStringLiteral("http://www.bakers.example/logo.gif"));
    const QString templatePath = tempPath(QStringLiteral("t.html"));
    QFile file(templatePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[LOGO]<a href=\"[ReporterURL]\">[ReporterCompany]</a> [ReporterEmail]");
    file.close();
    EXPECT_EQ(report().CreateReportByTemplate(url(QStringLiteral("http://x.example/")), templatePath),
              QStringLiteral("<a href=\"https://www.korrindale.example/\">Korrindale Software</a> "
                             "sales@korrindale.example"));
}

// A report that cannot be written is logged with its path; the caller's text and an earlier report stay.
TEST_F(SubmitReportTest, FailedWriteIsLoggedAndKeepsTheEarlierReport) {
    SubmitReport r = report();
    QString text;
    const clsURL page = url(QStringLiteral("http://www.bakers.example/"));
    const QString path = r.CreateReport(page, text);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray before = readFile(path);

    // The report file's name is taken by a folder that holds something: it cannot be replaced.
    m_profile.WebSite = QStringLiteral("Blocked");
    // The path is worked out by the same function for the changed web site name, so the obstacle
    // stands exactly where the next report would go.
    const QString blocked = SubmitReport::ReportFilePath(m_profile.Project, m_profile.WebSite, page.URL());
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    QString kept = QStringLiteral("earlier");
    // A failed report returns an empty path. The text argument is left alone on failure, which the
    // preset "earlier" makes visible.
    EXPECT_EQ(SubmitReport(m_profile, m_results, m_counts).CreateReport(page, kept), QString());
    EXPECT_EQ(kept, QStringLiteral("earlier"));
    EXPECT_EQ(readFile(path), before);
    const QString log = QString::fromLatin1(readFile(ErrorLogPath()));
    EXPECT_TRUE(log.startsWith(QStringLiteral("CreateReport_Error: "))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\r\nReportFile: ") + blocked + kCrLf)) << log.toStdString();

    // A profile name that cannot be a folder is refused before anything is written.
    m_profile.WebSite = QStringLiteral("../../escape");
    // Two steps up from "Reports/Shop" lead to the program folder, so this name would create
    // "escape" directly in it. The check at the end of the test looks for that folder.
    EXPECT_EQ(SubmitReport(m_profile, m_results, m_counts).CreateReport(page, kept), QString());
    EXPECT_EQ(kept, QStringLiteral("earlier"));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + QStringLiteral("escape")));
}

// The engine rows: successes and the rest numbered apart; every result also moves the progress.
TEST_F(SubmitReportTest, EngineRowsReportProgress) {
    SubmitReport r = report();
    QList<QPair<int, int>> steps;
    r.setProgress([&](int value, int maximum) { steps << qMakePair(value, maximum); });
    r.GetEngineSubmitResult();
    // The maximum is the number of results plus one: four results give four steps out of 5, and a
    // closing step brings the progress to 5 of 5.
    EXPECT_EQ(steps, (QList<QPair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    EXPECT_EQ(r.SuccessEngines().count(QStringLiteral("<tr")), 2);
    EXPECT_EQ(r.FailedEngines().count(QStringLiteral("<tr")), 2);

    // The results are emptied before the new report is built. It also has no progress callback
    // set, so the rows must work without one.
    m_results = SubmitResultCollection();
    SubmitReport empty = report();
    empty.GetEngineSubmitResult();
    EXPECT_EQ(empty.SuccessEngines(), QString());
    EXPECT_EQ(empty.FailedEngines(), QString());
}
