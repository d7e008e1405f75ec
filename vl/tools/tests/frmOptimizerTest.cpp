// The optimizer window on the offscreen platform with a scripted browser: full runs against pages
// fetched from HTTP servers on loopback and read from local files, the report and highlight files, the
// messages of failed fetches and refused pages.
#include "vl/tools/frmOptimizer.h"

#include "platform/DateTime.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/TabStrip.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/frmProfile.h"
#include "vl/tools/tests/ToolsTestHost.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace vl;
using namespace platform;
using namespace platform::ui;

namespace {

using TestHost = vl::test::ToolsTestHost;

// A fixture that cannot be opened comes back as an empty array, so a wrong name shows up as a
// failed comparison or search in the test, not as an open error.
QByteArray fixtureBytes(const QString& name) {
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/optimizer/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every test starts with a shown window on the profile "Site" of project "Proj" and a fake browser
// that records its calls. Message boxes are answered through DialogSeam: a test queues the button
// first, starts the run, then reads what was shown. Tests on project "P1" hand over their own
// profile records and build their own folder paths.
class frmOptimizerTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        // The profiles the runs are for, as the main window's list holds them.
        g_sProjectFile = ProgramFolder() + "project.ovj";
        // Sections are projects and the lines under them their profiles. The names must match
        // those the tests put in their clsProfile records; a later test rewrites the file without
        // site1 to play a profile deleted during a fetch.
        writeFile("root/vl/project.ovj", "[Proj]\r\nSite\r\n[P1]\r\nsite1\r\nsite2\r\n");
        m_host = std::make_unique<TestHost>();
        m_browser = new web::FakeWebBrowser;
        // The host is the window's parent, so it has to exist first. The browser is handed to the
        // window and belongs to it from here on.
        m_window = new frmOptimizer(m_browser, m_host.get());
        m_host->resize(m_window->size());
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get(), 30000));
        auto profile = std::make_shared<clsProfile>();
        profile->Project = "Proj";
        profile->WebSite = "Site";
        profile->Keywords = "blue widget, gadgets";
        // The profile is set before Prepare, which fills the title and the lists from it: the
        // keywords "blue widget, gadgets" become the two entries "blue widget" and "gadgets".
        // Tests that change the profile repeat both calls in the same order.
        m_window->setProfile(profile);
        m_window->Prepare();
    }
    void TearDown() override {
        // Destroying the host takes the window and the browser with it, so m_window and m_browser
        // dangle from here on. It goes before the seam checks so that a box raised while the
        // window closes is still counted.
        m_host.reset();
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        // An answer left in the queue means that a box the test expected did not come up, which
        // fails the test even if it did not look at the box itself.
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Reports go to Reports/project/profile/ under the program folder. The path here is for the
    // profile made in SetUp; a run for a "P1" profile has to be looked up under Reports/P1/
    // instead.
    QString reportFolder() const { return ProgramFolder() + "Reports/Proj/Site/"; }
    // A record of a profile of the project "P1", as the main window hands one over.
    static std::shared_ptr<clsProfile> profileNamed(const QString& name, const QString& keywords) {
        // A new object is made on every call, so going back to site1 hands the window a different
        // record with the same names, not the pointer it held before.
        auto profile = std::make_shared<clsProfile>();
        profile->Project = "P1";
        profile->WebSite = name;
        profile->Keywords = keywords;
        return profile;
    }
    // Presses Optimize for `address` and waits until the run has ended.
    void run(const QString& address) {
        m_window->cboURL->setCurrentText(address);
        m_window->cmdOptimize->click();
        // The wait keeps the event loop turning, which timers and replies need. A time-out here
        // leaves this helper but not the calling test, which goes on to its own checks, so the
        // first failure reported is the one to read.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // All three conditions have to hold together. After a failed fetch the button
                // stays greyed until the box has been dealt with, and a pending tmrResume means
                // the run is not over, so one condition alone could end the wait too early.
                return !m_window->tmrResume->isActive() && !m_window->optimizing() &&
                       m_window->cmdOptimize->isEnabled();
            },
            30000));
    }
    // With no log file the result is an empty string, so it can be streamed into failure messages
    // without a check of its own.
    QString errorLog() const {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }

    std::unique_ptr<TestHost> m_host;
    web::FakeWebBrowser* m_browser = nullptr; // owned by the window
    frmOptimizer* m_window = nullptr;         // owned by the host
};

TEST_F(frmOptimizerTest, PrepareFillsTheListsAndTheTitle) {
    EXPECT_EQ(m_window->lblFormTitle->text(), "Web Site Optimizer - Site");
    EXPECT_EQ(m_window->cboKeywords->count(), 2);
    EXPECT_EQ(m_window->cboKeywords->currentText(), "blue widget");
    EXPECT_EQ(m_window->cboKeywords->itemText(1), "gadgets");
    EXPECT_EQ(m_window->cmdOptimize->text(), "&Optimize");
    // The Highlight tab before any run.
    m_window->tbsOptimizer->setSelectedIndex(2);
    // Without a run there is no highlight file to open, so the tab is sent to the blank page. The
    // recorded call is lowered first, so the case of its letters does not matter.
    EXPECT_EQ(m_browser->calls().last().toLower(), "navigate about:blank");
}

// Checks a whole run on a fetched page: the names of both files, the report byte for byte, the
// marks in the highlighted copy and what the browser was told to open.
TEST_F(frmOptimizerTest, AFetchedPageGivesTheGoldenReportAndTheHighlightPage) {
    clsPreference preference;
    preference.GetSettings();
    preference.setLogoURL("http://www.logo.example/l.gif");
    preference.setLogoPosition("Top");
    preference.setWebSite("https://www.reporter.example");
    preference.setCompanyName("Reporter & Co");
    preference.setEmail("me@reporter.example");
    preference.setReporterName("Me");
    // The settings are set on a local object, so they are saved before the run starts for the
    // report to pick them up.
    preference.SaveSettings();

    const QString served = tempPath("served");
    QDir().mkpath(served + "/dir");
    QFile::copy(QStringLiteral(ORVEL_TEST_DATA_DIR "/optimizer/page.html"), served + "/dir/page.html");
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startStaticHttpServer(server, served)) << server.errorString().toStdString();
    const QString address = QStringLiteral("http://127.0.0.1:%1/dir/page.html?id=7").arg(server.port());

    run(address);
    const QString report = reportFolder() + QStringLiteral("127.0.0.1:%1_dir_page.html_id_7.html").arg(server.port());
    ASSERT_TRUE(QFileInfo::exists(report)) << errorLog().toStdString();
    const QDate today = QDate::currentDate();
    const QDateTime at(today, QTime(0, 0));
    // The golden file holds placeholders for what differs from run to run: the address with its
    // random port and today's date in three formats. They are filled in with the platform's own
    // date functions, and the rest has to match exactly, line ends included.
    QByteArray expected = fixtureBytes("report.golden.html");
    expected.replace("{ADDRESS}", address.toLatin1());
    expected.replace("{LONGDATE}", platform::formatLongDate(today).toLatin1());
    expected.replace("{DATE1}", platform::formatDate(at, u"d mmm yyyy").toLatin1());
    expected.replace("{DATE2}", platform::formatDate(at, u"d-mmm-yyyy").toLatin1());
    EXPECT_EQ(readFile(report), expected);
    EXPECT_EQ(m_window->reportFile(), report);
    EXPECT_TRUE(m_browser->navigations().contains(QUrl::fromLocalFile(report).toString()));

    const QByteArray hilight = readFile(m_window->hilightFile());
    // The highlighted copy takes the report's name with "hilight" put before the final ".html", so
    // the two files lie side by side in one folder.
    EXPECT_EQ(m_window->hilightFile(),
              reportFolder() + QStringLiteral("127.0.0.1:%1_dir_page.html_id_7hilight.html").arg(server.port()));
    // The copy is opened from disk, so it needs a base address for the relative links and images
    // of the page to resolve against the server it came from.
    EXPECT_TRUE(hilight.contains("</head>\r\n<BASE HREF=\"" + address.toLatin1() + "\">"));
    // The keyword "blue widget" is marked word by word, not as a phrase: its first word gets
    // #ffff00 and its second #ff0000.
    EXPECT_TRUE(hilight.contains("<B style=\"color:black;background-color:#ffff00\">blue</B>"));
    EXPECT_TRUE(hilight.contains("<B style=\"color:black;background-color:#ff0000\">widget</B>"));
    EXPECT_EQ(m_host->progress.first(), "show 0 16 0");
    EXPECT_EQ(m_window->cmdOptimize->text(), "&Optimize");
    m_window->tbsOptimizer->setSelectedIndex(2);
    EXPECT_EQ(m_browser->calls().last(), "Navigate " + QUrl::fromLocalFile(m_window->hilightFile()).toString());
}

TEST_F(frmOptimizerTest, RedirectsAndFailedFetchesShowTheirMessagesAndWriteNoReport) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    struct Case {
        QString path;
        QString message;
    };
    const QString unable = QStringLiteral(
        "Unable to connect to your web site. Please verify your web site URL or Internet connection then try again."
        "\r\n\r\nReason: ");
    // The object stands for a port where nothing accepts a connection. It has to live until the
    // loop below is done, since the last case relies on the connection being refused.
    const orvel::test::ClosedPort closedPort;
    const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort.port());
    // The redirect has a message of its own and is not followed. The others share the opening text
    // and differ in the reason: an error status, a reply without a body, a body of 17000000 bytes,
    // which is above 16 MB (16777216 bytes), and a refused connection.
    const Case cases[] = {
        {base + "/reply?status=301&body=Moved&location=http://127.0.0.1/x",
         "Your web site is re-directed to another location. Please enter the direct URL to optimize your web page."},
        // Each failure says what the program knows of it.
        {base + "/reply?status=404&body=gone", unable + "the web server answered with HTTP status 404."},
        {base + "/reply?status=200", unable + "the web server sent an empty page."},
        {base + "/big?size=17000000", unable + "the page is larger than 16 MB, more than is read."},
        {closed, unable + "the connection failed: Connection refused."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The answer has to be queued before the run, because the box comes up while run() is
        // still waiting.
        DialogSeam::queueButton(vbOK);
        run(c.path);
        EXPECT_EQ(DialogSeam::lastShown().text, c.message);
        EXPECT_EQ(DialogSeam::lastShown().title, "Web Site Optimizer");
    }
    // A fetched page in a character set not read here is refused as well.
    DialogSeam::queueButton(vbOK);
    // The page travels inside the query of the address, so it is percent-encoded; otherwise its
    // quotes and angle brackets would not arrive as the body. Its charset stands in the page's own
    // meta tag.
    const QString sjis =
        base + "/reply?status=200&body=" +
        QString::fromLatin1(QByteArray("<meta charset=\"shift_jis\"><body>x</body>").toPercentEncoding());
    run(sjis);
    EXPECT_TRUE(DialogSeam::lastShown().text.endsWith("neither Western (ISO-8859-1) nor UTF-8."))
        << DialogSeam::lastShown().text.toStdString();
    // Not even the folder may exist after all these runs, which shows that a refused page stops
    // the run before anything is written.
    EXPECT_FALSE(QDir(reportFolder()).exists());
    EXPECT_TRUE(m_window->reportFile().isEmpty());
}

TEST_F(frmOptimizerTest, ALocalPageIsReadNotFetched) {
    const QString page = writeFile("site/index.htm", fixtureBytes("page.html"));
    // An empty keyword does not stop a run: the report and the highlight file are still written.
    m_window->cboKeywords->setCurrentText("");
    run(page);
    EXPECT_TRUE(QFileInfo::exists(reportFolder() + "index.htm.html")) << errorLog().toStdString();
    const QByteArray hilight = readFile(reportFolder() + "index.htmhilight.html");
    // A local page gets no base address in its highlighted copy, unlike a fetched one.
    EXPECT_FALSE(hilight.contains("<BASE"));
    EXPECT_TRUE(readFile(reportFolder() + "index.htm.html").contains("<a href=" + page.toLatin1() + ">"));
    // No status text about connecting was recorded, which shows that the path was read from disk
    // without going through a fetch.
    EXPECT_TRUE(m_host->statusTexts.filter("Connecting").isEmpty());
    // A "file:" address is local too.
    QFile::remove(reportFolder() + "index.htm.html");
    run(QUrl::fromLocalFile(page).toString());
    EXPECT_TRUE(QFileInfo::exists(reportFolder() + "index.htm.html"));
}

TEST_F(frmOptimizerTest, RefusedPagesGiveAMessageAndChangeNothing) {
    DialogSeam::queueButton(vbOK);
    run("");
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Please enter a web site URL or a valid local HTML file you want to optimize and try again.");

    DialogSeam::queueButton(vbOK);
    run(tempPath("missing.htm"));
    EXPECT_EQ(DialogSeam::lastShown().text, "Invalid path or file name for your local HTML file, please specify a "
                                            "valid HTML file and try again.");

    // The length is given outright because the content has a NUL byte, where a plain conversion
    // from the literal would stop. The literal has 16 characters, and the 17th byte is its closing
    // NUL.
    const QString binary = writeFile("site/binary.htm", QByteArray("<html>\0\1\2</html>", 17));
    DialogSeam::queueButton(vbOK);
    run(binary);
    EXPECT_EQ(DialogSeam::lastShown().text, "The page '" + binary + "' cannot be opened: the file is not a text file.");

    const QString other =
        writeFile("site/sjis.htm", "<html><head><meta charset=\"Shift_JIS\"></head><body>x</body></html>");
    DialogSeam::queueButton(vbOK);
    run(other);
    EXPECT_EQ(DialogSeam::lastShown().text, "The page '" + other +
                                                "' cannot be opened: the page's character set is neither Western "
                                                "(ISO-8859-1) nor UTF-8.");
    EXPECT_FALSE(QDir(reportFolder()).exists());
}

// Pages in UTF-8, declared or with a byte-order mark, local or fetched, are read by their charset: the
// report shows their text, and the highlighted copy stays in UTF-8.
TEST_F(frmOptimizerTest, Utf8PagesAreReadAsUtf8) {
    // The text closes a head that the two pages below open in different ways. The bytes c3 a9 are
    // an accented e and e2 82 ac the euro sign, which ISO-8859-1 does not have, so reading the
    // page as Western text would garble the title.
    const QByteArray body = "<title>Caf\xc3\xa9 \xe2\x82\xac</title></head><body>blue widget</body></html>";
    const QString declared = writeFile("site/declared.htm", "<html><head><meta charset=\"utf-8\">" + body);
    // No charset is declared here, so the three bytes of the mark are the one sign that the page
    // is UTF-8.
    const QString marked = writeFile("site/marked.htm", "\xef\xbb\xbf<html><head>" + body);
    for (const QString& page : {declared, marked}) {
        SCOPED_TRACE(page.toStdString());
        run(page);
        EXPECT_TRUE(DialogSeam::shown().isEmpty());
        const QString name = QFileInfo(page).fileName();
        EXPECT_TRUE(readFile(reportFolder() + name + ".html").contains("<b>Caf\xc3\xa9 \xe2\x82\xac</b>"))
            << errorLog().toStdString();
        const QByteArray hilight = readFile(m_window->hilightFile());
        // The copy starts with the mark even for the page that merely declared its charset and had
        // no mark itself.
        EXPECT_TRUE(hilight.startsWith("\xef\xbb\xbf"));
        EXPECT_TRUE(hilight.contains("<title>Caf\xc3\xa9 \xe2\x82\xac</title>"));
    }

    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    run(QStringLiteral("http://127.0.0.1:%1/reply?status=200&body=").arg(server.port()) +
        QString::fromLatin1(("<html><head><meta charset=\"utf-8\">" + body).toPercentEncoding()));
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    EXPECT_TRUE(readFile(m_window->reportFile()).contains("<b>Caf\xc3\xa9 \xe2\x82\xac</b>"));
}

// A title of 40000 characters overflows while the page is judged. The run ends with a box and a
// log entry, worded differently, and leaves no report; run() returning normally shows that the
// button is usable again.
TEST_F(frmOptimizerTest, AnOverflowEndsTheRunWithTheModuleMessage) {
    const QString page = writeFile("site/long.htm", "<html><head><title>" + QByteArray(40000, 't') +
                                                        "</title></head><body>x</body></html>");
    DialogSeam::queueButton(vbOK);
    run(page);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Module: OptimizePage\r\nOverflow"))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_TRUE(errorLog().contains("Module: Optimizer Overflow")) << errorLog().toStdString();
    EXPECT_FALSE(QFileInfo::exists(reportFolder() + "long.htm.html"));
}

} // namespace

namespace {

// One button both starts and cancels, so the test clicks it directly: run() would wait for the end
// of the run. The reply would arrive after ten seconds, inside the 30 second wait, so it is the
// missing report folder that proves the page was dropped and not merely late.
TEST_F(frmOptimizerTest, PressingAgainWhileFetchingCancels) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    m_window->cboURL->setCurrentText(
        QStringLiteral("http://127.0.0.1:%1/reply?delay=10000&body=late").arg(server.port()));
    m_window->cmdOptimize->click();
    // The second click counts as a cancel just while a run is on, so the test waits for that state
    // first.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->optimizing(); }, 30000));
    EXPECT_EQ(m_window->cmdOptimize->text(), "&Cancel");
    m_window->cmdOptimize->click();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !m_window->optimizing() && m_window->cmdOptimize->isEnabled(); }, 30000));
    EXPECT_EQ(m_window->cmdOptimize->text(), "&Optimize");
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    EXPECT_FALSE(QDir(reportFolder()).exists());
}

} // namespace

namespace {

// The user opens another profile while the page is fetched: the report is judged against the keyword and
// the address asked for and saved in the folder of the profile asked for; the window, now showing the
// other profile, shows nothing of it and says where it went. Coming back to the asked-for profile (a new
// record of it, as the main window makes) shows the next report as usual.
TEST_F(frmOptimizerTest, AReplyForAProfileTheUserLeftIsSavedUnderTheProfileAskedFor) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    m_window->setProfile(profileNamed("site1", "blue widget"));
    m_window->Prepare();
    const QString body =
        QString::fromLatin1(QByteArray("<html><head><title>A blue widget</title></head><body>blue widget</body></html>")
                                .toPercentEncoding());
    // The "hold" parameter keeps the reply back until the server is asked to release that name, so
    // the test decides what happens during the fetch without relying on delays.
    const QString address = QStringLiteral("http://127.0.0.1:%1/reply?hold=optimizer&body=").arg(server.port()) + body;
    m_window->cboURL->setCurrentText(address);
    m_window->cmdOptimize->click();
    // The server's own count is asked because optimizing() tells about the window, not about the
    // request having arrived. Once it reports one active request, the change of profile below
    // surely falls within the fetch.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return orvel::test::serverGet(server.port(), "/stats").contains("active=1"); }, 30000));

    m_window->setProfile(profileNamed("site2", "gadgets"));
    m_window->Prepare();
    ASSERT_EQ(orvel::test::serverGet(server.port(), "/release?name=optimizer"), "released");
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !m_window->optimizing() && m_window->cmdOptimize->isEnabled(); }, 30000));

    const QString folder = ProgramFolder() + "Reports/P1/site1/";
    const QStringList saved = QDir(folder).entryList({"*.html"}, QDir::Files, QDir::Name);
    ASSERT_EQ(saved.size(), 2) << saved.join(", ").toStdString() << errorLog().toStdString();
    // Two files are expected, the report and its highlighted copy. Their order depends on how the
    // names sort, so the report is picked as the one without "hilight" in its name.
    const QString report = QString::fromUtf8(readFile(folder + saved.at(saved.at(0).contains("hilight") ? 1 : 0)));
    // The address holds an ampersand, which may stand in the report as it is or escaped for HTML;
    // both forms are accepted.
    EXPECT_TRUE(report.contains(address.toHtmlEscaped()) || report.contains(address)) << report.toStdString();
    EXPECT_TRUE(report.contains("blue widget"));
    EXPECT_FALSE(report.contains("gadgets"));
    EXPECT_FALSE(QDir(ProgramFolder() + "Reports/P1/site2").exists());
    // The window now belongs to site2, so it must not take the finished report as its own,
    // although the file exists on disk.
    EXPECT_TRUE(m_window->reportFile().isEmpty());
    EXPECT_EQ(m_window->lblFormTitle->text(), "Web Site Optimizer - site2");
    EXPECT_EQ(m_host->statusTexts.last(), "The report on " + address +
                                              " for the web site profile 'site1' was saved as " + folder +
                                              saved.at(saved.at(0).contains("hilight") ? 1 : 0) + ".");
    EXPECT_TRUE(DialogSeam::shown().isEmpty()) << DialogSeam::lastShown().text.toStdString();

    // Back on site1 through a new record of it: a held run there is shown as usual.
    m_window->setProfile(profileNamed("site1", "blue widget"));
    m_window->Prepare();
    const QString second = QStringLiteral("http://127.0.0.1:%1/reply?hold=again&body=").arg(server.port()) + body;
    m_window->cboURL->setCurrentText(second);
    m_window->cmdOptimize->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return orvel::test::serverGet(server.port(), "/stats").contains("active=1"); }, 30000));
    // The address and keyword boxes are changed while the reply is held, with the profile left
    // alone. The report must still be on the values taken when Optimize was pressed.
    m_window->cboURL->setCurrentText("http://other.example/");
    m_window->cboKeywords->setCurrentText("gadgets");
    ASSERT_EQ(orvel::test::serverGet(server.port(), "/release?name=again"), "released");
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !m_window->optimizing() && m_window->cmdOptimize->isEnabled(); }, 30000));
    ASSERT_TRUE(m_window->reportFile().startsWith(folder)) << m_window->reportFile().toStdString();
    const QString shown = QString::fromUtf8(readFile(m_window->reportFile()));
    EXPECT_TRUE(shown.contains("blue widget"));
    EXPECT_FALSE(shown.contains("other.example"));
}

// A language file that translates the window's texts gives each its own translation: the reason a page
// cannot be read, the line that says where the report of a profile the user left went, and the box about a
// profile deleted during the fetch each come from a key of their own.
TEST_F(frmOptimizerTest, ATranslationShowsEachTextWhereItBelongs) {
    // In Msg111 the %s takes the page and the %1 the reason; in Msg118 and Msg119 the placeholder
    // takes the profile name. Msg113 is there to be told apart from Msg114: had the keys been
    // mixed up, "Datei fehlt" would appear for a path that does exist.
    writeFile("root/vl/Testish.lan", "[frmOptimizer]\r\nMsg111=Seite %s: %1\r\nMsg113=Datei fehlt\r\n"
                                     "Msg114=Datei nicht lesbar\r\nMsg118=Bericht zu %1 gespeichert\r\n"
                                     "Msg119=Profil %s gibt es nicht mehr\r\n");
    // The language changes after SetUp has built the window, so the messages checked below must
    // follow the language in force when they are shown.
    g_oLanguage().setLanguage("Testish");
    ASSERT_EQ(g_oLanguage().Language(), "Testish");

    // A folder where the page should be: the page cannot be read.
    const QString folder = tempPath("site/folder.htm");
    ASSERT_TRUE(QDir().mkpath(folder));
    DialogSeam::queueButton(vbOK);
    run(folder);
    EXPECT_EQ(DialogSeam::lastShown().text, "Seite " + folder + ": Datei nicht lesbar");

    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    const QString body =
        QString::fromLatin1(QByteArray("<html><head><title>A blue widget</title></head><body>blue widget</body></html>")
                                .toPercentEncoding());
    // Starts a run for site1 and returns true once the server holds its request. The result is
    // returned, not asserted here, so that a failure ends the test itself.
    const auto heldRun = [&](const char* hold) {
        m_window->setProfile(profileNamed("site1", "blue widget"));
        m_window->Prepare();
        m_window->cboURL->setCurrentText(
            QStringLiteral("http://127.0.0.1:%1/reply?hold=%2&body=").arg(server.port()).arg(hold) + body);
        m_window->cmdOptimize->click();
        return QTest::qWaitFor([&] { return orvel::test::serverGet(server.port(), "/stats").contains("active=1"); },
                               30000);
    };
    // Lets the held reply go, then waits for the run to end. A queued answer must have been used
    // up as well, because the box of a run can come up after its reply has been handled.
    const auto release = [&](const char* hold) {
        return orvel::test::serverGet(server.port(), (QByteArray("/release?name=") + hold).constData()) == "released" &&
               QTest::qWaitFor(
                   [this] {
                       return DialogSeam::pendingAnswers() == 0 && !m_window->optimizing() &&
                              m_window->cmdOptimize->isEnabled();
                   },
                   30000);
    };

    // The user went to another profile while the page was fetched: the status line says where the report went.
    ASSERT_TRUE(heldRun("left"));
    m_window->setProfile(profileNamed("site2", "gadgets"));
    m_window->Prepare();
    ASSERT_TRUE(release("left"));
    EXPECT_EQ(m_host->statusTexts.last(), "Bericht zu site1 gespeichert");

    // The profile was deleted while the page was fetched.
    ASSERT_TRUE(heldRun("deleted"));
    // The profile is taken out of the project file while the window still shows it, so the run can
    // notice the loss solely by looking at the list again when the reply is in. The answer is
    // queued before the release, since the box appears during that wait.
    writeFile("root/vl/project.ovj", "[Proj]\r\nSite\r\n[P1]\r\nsite2\r\n");
    DialogSeam::queueButton(vbOK);
    ASSERT_TRUE(release("deleted"));
    EXPECT_EQ(DialogSeam::lastShown().text, "Profil site1 gibt es nicht mehr");
}
} // namespace

namespace {

// A fetch that ends without a page is said once the pool's callback has returned, never inside it. Until
// then the run goes on with Optimize greyed; a profile the user goes to meanwhile does not take the box as
// its own: the box names the profile the run was for, and the window stays on the one now shown.
TEST_F(frmOptimizerTest, AFailedFetchIsSaidOnceItsCallbackHasReturned) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    m_window->setProfile(profileNamed("site1", "blue widget"));
    m_window->Prepare();
    m_window->cboURL->setCurrentText(
        QStringLiteral("http://127.0.0.1:%1/reply?hold=optimizer&status=404&body=gone").arg(server.port()));
    m_window->cmdOptimize->click();
    frmHTTP* pool = nullptr;
    // The pool is looked for as a child of the window and may not be there right after the click.
    // The reply is held, so there is time to connect to it before it reports completion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pool = m_window->findChild<frmHTTP*>()) != nullptr; }, 30000));

    // Connected after the window's own handler: it runs once that handler has returned.
    qsizetype shownInCallback = -1;
    bool optimizeEnabledAfterCallback = true;
    QObject::connect(pool, &frmHTTP::Completed, m_window, [&] {
        shownInCallback = DialogSeam::shown().size();
        optimizeEnabledAfterCallback = m_window->cmdOptimize->isEnabled();
        // The profile is changed at the earliest moment after the window's own handler, while the
        // box is still to come. That is the gap in which the message could be put down to the
        // wrong profile.
        m_window->setProfile(profileNamed("site2", "gadgets"));
        m_window->Prepare();
    });
    DialogSeam::queueButton(vbOK);
    ASSERT_EQ(orvel::test::serverGet(server.port(), "/release?name=optimizer"), "released");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return DialogSeam::pendingAnswers() == 0 && !m_window->optimizing() && m_window->cmdOptimize->isEnabled();
        },
        30000));

    EXPECT_EQ(shownInCallback, 0);
    EXPECT_FALSE(optimizeEnabledAfterCallback);
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, "Unable to connect to your web site. Please verify your web site URL or "
                                            "Internet connection then try again.\r\n\r\nReason: the web server "
                                            "answered with HTTP status 404.");
    // The title carries the name of the profile the run was for because the window has moved on;
    // in the failed fetches where the user stayed, the title is just "Web Site Optimizer".
    EXPECT_EQ(DialogSeam::lastShown().title, "Web Site Optimizer - site1");
    EXPECT_EQ(m_window->lblFormTitle->text(), "Web Site Optimizer - site2");
    EXPECT_EQ(m_window->cboKeywords->currentText(), "gadgets");
    EXPECT_EQ(m_window->cmdOptimize->text(), "&Optimize");
    EXPECT_TRUE(m_window->reportFile().isEmpty());
}

} // namespace
