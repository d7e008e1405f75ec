/*
 * Checks automatic submission from the judging of one status up to the vl program run as its own
 * process. Tests write engines, profiles and a project list, tick nodes in the window or name
 * events on a command line, and let a local server answer as each engine's address asks. Stored
 * result files, logs, message texts and the server's recorded requests are then compared. Order
 * matters: the server starts before engine addresses are built, files are written before the
 * window or run loads them, and dialog answers are queued before the call that asks.
 */
#include "vl/submission/frmSubmit.h"

#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/ColorProgress.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"
#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainMenus.h"
#include "vl/mainwindow/tests/MainWindowFixture.h"
#include "vl/net/ReportMailOutbox.h"
#include "vl/projects/clsProfile.h"
#include "vl/submission/ScheduledSubmission.h"
#include "vl/submission/SubmitReport.h"
#include "vl/submission/tests/SubmitTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace vl;
using orvel::test::ClosedPort;
using orvel::test::LocalServer;
using orvel::test::percentBytes;
using orvel::test::python;
using orvel::test::RecordedRequest;
using orvel::test::serverRequests;
using platform::ui::DialogSeam;

namespace {

// The invalid time makes Qt take midnight of that day, which does not matter as the format holds
// the date alone. It writes the month in full, as in 01/January/2020, the form in which the result
// files keep the last submission.
QString today() {
    return platform::formatDate(QDateTime(QDate::currentDate(), QTime()), u"dd/mmmm/yyyy");
}

// The folder follows from project and site, so no settings are loaded. Each URL has a result file
// of its own in that folder.
QString webFile(const QString& project, const QString& site, const QString& url) {
    clsProfile profile;
    profile.Project = project;
    profile.WebSite = site;
    return SubmitResultFile(profile.WebSiteFolder(), url);
}

// The summary has to end with its own line break; the one added here then makes the blank line
// before the results. The two breaks at the end close the last result and add the file's blank
// last line.
QString webText(const QString& summary, const QStringList& results) {
    return QStringLiteral("[Summary]\r\n") + summary + QStringLiteral("\r\n[Submit Result]\r\n") +
           results.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n");
}

} // namespace

class frmSubmitTest : public vl::test::SubmitTest {
protected:
    // The window is deleted before the base class takes down what the test ran in. After a test
    // that has already deleted it, the pointer is null and the delete does nothing.
    void TearDown() override {
        delete m_window.data();
        SubmitTest::TearDown();
    }

    // Starts the loopback SMTP server (user "robot", password "pw"), recording to `record` with `options`, and
    // sets the reporter's name, address and mail server to it.
    static void startReportMail(LocalServer& smtp, const QString& record, const QStringList& options = {}) {
        // An ASSERT in here returns from this helper alone, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(
            smtp.start(python(),
                       QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../net/tests/data/smtp_test_server.py"),
                                   QStringLiteral("{port}"), record, QStringLiteral("robot"), QStringLiteral("pw")} +
                           options,
                       0, 60000))
            << smtp.errorString().toStdString();
        g_oPreference().setReporterName("Report Robot");
        g_oPreference().setEmail("robot@bakery.example");
        g_oPreference().setSMTPServer("127.0.0.1");
        // The port is asked for after the start, when the server has one.
        g_oPreference().setSMTPPort(QString::number(smtp.port()));
    }
    // The query holds marks such as <url> and <title> that the run fills in for each URL. The
    // result refers to the engine inside the global collection, so a change through it reaches
    // later runs.
    static clsEngines& addEngine(const QString& name, const QString& method, const QString& action,
                                 const QString& query, const QString& period = {}) {
        colEngines()->add(vl::test::submitEngine(name, method, action, query, period), name);
        return colEngines()->item(name);
    }
    // Saves a profile with its URLs and chosen engines ("eng.dat" only when `engines` is given).
    static void saveProfile(const QString& project, const QString& site, const QStringList& urls,
                            const std::optional<QStringList>& engines, bool mailReport = false) {
        clsProfile profile;
        profile.Project = project;
        profile.WebSite = site;
        // The blank and the ampersand are deliberate: sent without escaping, the ampersand would
        // cut the title short in a query.
        profile.Title = QStringLiteral("Fresh bread & cakes");
        profile.Email = QStringLiteral("ann@example.org");
        profile.ContactName = QStringLiteral("Ann Lee");
        profile.SubmitReport = mailReport ? 1 : 0;
        profile.SentTo = QStringLiteral("owner@bakery.example");
        profile.Subject = QStringLiteral("Submission report");
        // The list has to exist before it is filled, and with no URLs it is saved as an empty
        // list.
        profile.URL.emplace();
        for (const QString& u : urls) {
            clsURL record;
            record.setURL(u);
            profile.URL->add(record, u);
        }
        // An empty list and no list are different cases: the first stores a choice of no engines,
        // the second leaves the profile without an engine file.
        if (engines) {
            profile.AutoEngine.emplace();
            for (const QString& e : *engines)
                profile.AutoEngine->add(e, e);
        }
        profile.SaveSettings();
        // Saving again over an earlier profile must not leave its engine file behind, or the
        // profile would still count as having engines.
        if (!engines)
            QFile::remove(profile.WebSiteFolder() + QStringLiteral("eng.dat"));
    }
    // Replaces the whole project list. Its form is a project name in brackets followed by one site
    // name a line.
    void writeProjects(const QByteArray& text) const {
        QFile file(ProgramFolder() + QStringLiteral("project.ovj"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Scheduler mode and command line are set before Prepare so that it can act on them. In
    // scheduler mode the window is not shown here, so if it appears, it did so by itself. An
    // earlier window is not deleted; a test that opens a second one removes the first.
    frmSubmit& openWindow(bool scheduler = false, const QString& commandLine = {}) {
        m_window = new frmSubmit;
        m_window->setScheduler(scheduler);
        m_window->setCommandLine(commandLine);
        m_window->Prepare();
        if (!scheduler)
            m_window->show();
        return *m_window;
    }
    void tick(const QString& key) { m_window->tvwProject->nodes().item(key)->setChecked(true); }
    // Presses Submit and waits until the run is over.
    bool submit(int timeoutMs = 60000) {
        // The signal is connected before the key is pressed, so a run that ends during the press
        // is noticed too.
        bool ended = false;
        auto connection = QObject::connect(m_window.data(), &frmSubmit::runEnded, [&] { ended = true; });
        m_window->Toolbar1->clickByKey(QStringLiteral("Submit"));
        const bool done = platform::waitUntil([&] { return ended; }, timeoutMs);
        // The lambda refers to a local variable, and tests submit several times with one window,
        // so the connection must not outlive this call.
        QObject::disconnect(connection);
        return done;
    }
    // The panel in which the window writes "Stop" after a stopped run.
    QString status() const { return m_window->stbStatus->panelText(1); }
    // Gives an empty text when nothing has been logged yet, so tests can count entries without
    // asking for the file.
    static QString errorLog() {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }

    // A QPointer, because one test closes and deletes the window while its mail goes on.
    QPointer<frmSubmit> m_window;
};

// ---- Judging an answer --------------------------------------------------------------------------

TEST(SubmitRunJudge, EveryStatusHasItsTextPictureStoredResultAndCounter) {
    using C = SubmitRun::Counter;
    struct Case {
        qint32 status;
        QString data, row, picture, stored;
        C counter;
    };
    // The ranges are tried at their edges: 200 to 399 succeed, 400 to 499 are the client's errors,
    // 500 to 599 the server's, and 199, 600 and 9999 fall outside as a plain "Error". For 50000
    // and 50001 the data becomes the text, while the "page" that comes with 404 is ignored.
    const Case cases[] = {
        {200, "", "Success", "Success", "Completed", C::Successful},
        {302, "", "Success", "Success", "Completed", C::Successful},
        {399, "", "Success", "Success", "Completed", C::Successful},
        {60020, "", "Success", "Success", "Completed", C::Successful},
        {400, "", "Client error", "Failed", "Client error", C::Failed},
        {404, "page", "Client error", "Failed", "Client error", C::Failed},
        {499, "", "Client error", "Failed", "Client error", C::Failed},
        {500, "", "Server error", "Failed", "Server error", C::Failed},
        {599, "", "Server error", "Failed", "Server error", C::Failed},
        {10000, "", "Can not connect to server", "Failed", "Can not connect to server", C::Failed},
        {20000, "", "Time Out", "Timeout", "Time Out", C::Failed},
        {60010, "", "Time Out", "Timeout", "Time Out", C::Failed},
        {30000, "Skip", "Skip-Last submit success", "Skip", "Skip-Last submit success", C::Skipped},
        {40000, "", "Skip-in resubmit period limit", "Skip", "Skip-in resubmit period limit", C::Skipped},
        {50000, "Skip submit by Big", "Skip submit by Big", "Skip", "Skip submit by Big", C::Skipped},
        {50001, "Error: support engine not found", "Error: support engine not found", "Failed",
         "Error: support engine not found", C::Failed},
        {60000, "", "Connection Error", "Failed", "Connection Error", C::Failed},
        {0, "", "Error", "Failed", "Error", C::Failed},
        {199, "", "Error", "Failed", "Error", C::Failed},
        {600, "", "Error", "Failed", "Error", C::Failed},
        {9999, "", "Error", "Failed", "Error", C::Failed},
    };
    for (const Case& c : cases) {
        const SubmitRun::Judgement j = SubmitRun::JudgeStatus(c.status, c.data);
        // The text in the row and the stored text are checked apart because they differ for a
        // success: the row says "Success", the file "Completed".
        EXPECT_EQ(j.rowText, c.row) << c.status;
        EXPECT_EQ(j.picture, c.picture) << c.status;
        EXPECT_EQ(j.stored, c.stored) << c.status;
        EXPECT_EQ(j.counter, c.counter) << c.status;
    }
}

// 3725 seconds are one hour, two minutes and five seconds. Hours do not roll over into days, so
// 360000 gives 100, and 59.6 is rounded to 60 before it is split, which gives one minute instead
// of 60 seconds. The text starts with a blank.
TEST(SubmitRunJudge, RemainingTimeShowsHoursMinutesAndSeconds) {
    EXPECT_EQ(SubmitRun::FormatRemainTime(3725), " 01 : 02 : 05");
    EXPECT_EQ(SubmitRun::FormatRemainTime(0), " 00 : 00 : 00");
    EXPECT_EQ(SubmitRun::FormatRemainTime(360000), " 100 : 00 : 00");
    EXPECT_EQ(SubmitRun::FormatRemainTime(59.6), " 00 : 01 : 00");
}

// ---- The run ------------------------------------------------------------------------------------

// Six engines answering 200, 404, 500, a stall, a refused port and a redirect; then the same URLs at
// once again, with "Re-submit last fail engine only" and without it.
TEST_F(frmSubmitTest, TwoURLsToSixEnginesStoreEveryResultAndSendEachTemplate) {
    startServer();
    g_oPreference().setTimeOut(QStringLiteral("1")); // the stall ends as a time-out after a second
    // Kept to the end of the test, because Echo is sent to its port in each of the runs.
    const ClosedPort closed;
    const quint16 refused = closed.port();
    // With GET the filled query becomes part of the address, so the reply wanted from the server
    // can be written into the query itself.
    addEngine("Alpha", "GET", url("/reply"), "status=200&body=ok&u=<url>&t=<title>", "7");
    // With POST the query goes into the body, so the wanted status stands in the address instead.
    // The method's letter case does not matter: "Post" arrives as POST.
    addEngine("Bravo", "Post", url("/reply?status=404&body=gone"), "url=<url>&email=<email>", "7");
    // The mark is in capitals here and is filled in like <url>.
    addEngine("Charlie", "GET", url("/reply"), "status=500&body=down&u=<URL>", "7");
    addEngine("Delta", "GET", url("/hang"), "u=<url>", "7");
    addEngine("Echo", "GET", QStringLiteral("http://127.0.0.1:%1/add").arg(refused), "u=<url>", "7");
    addEngine("Foxtrot", "POST", url("/reply?status=302&body=moved&location=http://elsewhere.example/"),
              "u=<url>&n=<name>", "7");
    const QStringList engines{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
    const QString u1 = QStringLiteral("http://www.bakery.example/");
    const QString u2 = QStringLiteral("http://www.bakery.example/cakes.html");
    saveProfile("Shop", "Bakery", {u1, u2}, engines);
    writeProjects("[Shop]\r\nBakery\r\n\r\n");

    frmSubmit& w = openWindow();
    tick("WebSite/Shop/Bakery");
    ASSERT_TRUE(submit());

    // The redirect counts as completed, so Alpha and Foxtrot make the two successes of the summary
    // and the other four engines its failures.
    const QStringList firstResults{"Alpha=Completed",
                                   "Bravo=Client error",
                                   "Charlie=Server error",
                                   "Delta=Time Out",
                                   "Echo=Can not connect to server",
                                   "Foxtrot=Completed"};
    const QString summary = "Lastsubmit=" + today() + "\r\nSucessEngine=%1\r\nUnSucessEngine=%2\r\n";
    for (const QString& u : {u1, u2})
        EXPECT_EQ(readFile(webFile("Shop", "Bakery", u)).toStdString(),
                  webText(summary.arg(2).arg(4), firstResults).toStdString());

    // Per URL, one request of each template that reached the server; the refused port got none.
    std::vector<RecordedRequest> got = serverRequests(m_server.port());
    // Five of the six engines reach the server, for two URLs each. The count is asserted because
    // later checks index into the list.
    ASSERT_EQ(got.size(), 10u);
    for (const QString& u : {u1, u2}) {
        // A request matches when its target is equal as sent or after decoding both sides, so a
        // difference in which characters are escaped does not matter. The body has to match
        // exactly.
        auto count = [&](const QString& method, const QString& target, const QString& body) {
            return std::count_if(got.begin(), got.end(), [&](const RecordedRequest& r) {
                return r.method == method && r.body == body &&
                       (r.target == target ||
                        QUrl::fromPercentEncoding(r.target.toLatin1()) == QUrl::fromPercentEncoding(target.toLatin1()));
            });
        };
        // The title's ampersand has to arrive escaped, or the server would see another parameter.
        EXPECT_EQ(count("GET",
                        "/reply?status=200&body=ok&u=" + percentBytes(u) + "&t=" + percentBytes("Fresh bread & cakes"),
                        ""),
                  1);
        EXPECT_EQ(count("POST", "/reply?status=404&body=gone",
                        "url=" + percentBytes(u) + "&email=" + percentBytes("ann@example.org")),
                  1);
        EXPECT_EQ(count("GET", "/reply?status=500&body=down&u=" + percentBytes(u), ""), 1);
        EXPECT_EQ(count("GET", "/hang?u=" + percentBytes(u), ""), 1);
        EXPECT_EQ(count("POST", "/reply?status=302&body=moved&location=http://elsewhere.example/",
                        "u=" + percentBytes(u) + "&n=" + percentBytes("Ann Lee")),
                  1);
    }

    // The window at the end of the run.
    EXPECT_EQ(w.lblNoURL->text(), "2");
    EXPECT_EQ(w.lblTotalURL->text(), "2");
    // These labels count for the URL in hand and not for the run: two URLs would otherwise add up
    // to 4 and 8.
    EXPECT_EQ(w.lblSucessfulEng->text(), "2");
    EXPECT_EQ(w.lblFailedEng->text(), "4");
    EXPECT_EQ(w.lblRemaintime->text(), "00 : 00 : 00");
    EXPECT_EQ(w.SSTab1->tab(), 1);
    EXPECT_EQ(w.lblCompleted->text(), "Submission Completed !");
    EXPECT_EQ(w.lvwEngines->listItems().item("Bravo")->subItem(1), "Client error");
    EXPECT_EQ(w.lvwEngines->listItems().item("Bravo")->smallIcon(), "Failed");
    EXPECT_EQ(w.lvwEngines->listItems().item("Delta")->smallIcon(), "Timeout");
    // The URL's own picture says that it was processed; it shows success although four of its
    // engines failed.
    EXPECT_EQ(w.tvwProject->nodes().item("URL/Bakery/" + u2)->image(), "Success");
    EXPECT_TRUE(w.Toolbar1->isButtonEnabled("Submit"));
    EXPECT_FALSE(w.Toolbar1->isButtonEnabled("Stop"));
    EXPECT_TRUE(QFileInfo::exists(SubmitReport::ReportFilePath("Shop", "Bakery", u1)));
    // The end of the site is written to the same log as errors, which is why this test does not
    // expect that log to be empty.
    EXPECT_TRUE(errorLog().contains("m_oSumit_Completed:(WebProfile) Shop/Bakery"));

    // Failures only, with no resubmission period: the successes are skipped, the failures sent again.
    for (const QString& name : engines)
        colEngines()->item(name).Resumitperiod = QStringLiteral("0");
    // Turns the option on; the second click further down turns it off again.
    w.chkSubmitFailEngineOnly->click();
    ASSERT_TRUE(submit());
    const QStringList failOnly{"Alpha=Skip-Last submit success", "Bravo=Client error",
                               "Charlie=Server error",           "Delta=Time Out",
                               "Echo=Can not connect to server", "Foxtrot=Skip-Last submit success"};
    // The summary still says two and four: an engine that is skipped counts as a success in the
    // stored file.
    for (const QString& u : {u1, u2})
        EXPECT_EQ(readFile(webFile("Shop", "Bakery", u)).toStdString(),
                  webText(summary.arg(2).arg(4), failOnly).toStdString());
    got = serverRequests(m_server.port());
    // Ten requests from the first run and three engines for two URLs make 16.
    ASSERT_EQ(got.size(), 16u) << "Bravo, Charlie and Delta again for each URL (Echo's port still refuses)";
    // Looks at the new requests alone. Alpha's address carries status=200 and Foxtrot's
    // status=302, so neither was sent again.
    for (size_t i = 10; i < got.size(); ++i)
        EXPECT_FALSE(got[i].target.contains("status=200") || got[i].target.contains("status=302"))
            << got[i].target.toStdString();

    // At once again, inside every engine's period: nothing is sent.
    for (const QString& name : engines)
        colEngines()->item(name).Resumitperiod = QStringLiteral("7");
    w.chkSubmitFailEngineOnly->click();
    ASSERT_TRUE(submit());
    QStringList inPeriod;
    for (const QString& name : engines)
        inPeriod << name + "=Skip-in resubmit period limit";
    // All six engines are skipped and so count as successes, which leaves no failures.
    for (const QString& u : {u1, u2})
        EXPECT_EQ(readFile(webFile("Shop", "Bakery", u)).toStdString(),
                  webText(summary.arg(6).arg(0), inPeriod).toStdString());
    EXPECT_EQ(serverRequests(m_server.port()).size(), 16u);
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

// The run alone, without a window: the sites as the source hands them, the counters in the struct, the
// steps as signals in their order.
TEST_F(frmSubmitTest, TheRunWithoutAWindowCountsStoresAndSaysEachStep) {
    startServer();
    addEngine("Alpha", "GET", url("/reply"), "status=200&u=<url>");
    addEngine("Bravo", "GET", url("/reply"), "status=404&u=<url>");
    addEngine("Charlie", "GET", url("/reply"), "status=500&u=<url>");
    const QString u1 = QStringLiteral("http://www.bakery.example/");
    const QString u2 = QStringLiteral("http://www.dairy.example/");
    saveProfile("Shop", "Bakery", {u1}, QStringList{"Alpha", "Bravo", "Charlie"});
    // The profile has a second URL that the source does not hand over; the run has to keep to the
    // list it is given.
    saveProfile("Shop", "Dairy", {u2, "http://www.dairy.example/not-ticked.html"}, QStringList{"Alpha"});
    saveProfile("Shop", "NoEngines", {u1}, std::nullopt);

    SubmitRun run;
    QList<SubmitSite> sites{{"Shop", "NoEngines", {u1}}, {"Shop", "Bakery", {u1}}, {"Shop", "Dairy", {u2}}};
    // The run asks this function for one site after another until it gets an empty optional. The
    // list it takes from has to live as long as the run.
    run.setSites([&]() -> std::optional<SubmitSite> {
        if (sites.isEmpty())
            return std::nullopt;
        return sites.takeFirst();
    });
    QStringList steps;
    QList<SubmitCounters> atURLEnd;
    QObject::connect(&run, &SubmitRun::urlStarted, [&](const QString& u) { steps << "start " + u; });
    QObject::connect(&run, &SubmitRun::urlSubmitted, [&](const QString& u) {
        steps << "done " + u;
        // A copy is taken at the signal because the engine counts start again with the next URL,
        // from three engines to one.
        atURLEnd << run.counters();
    });
    QObject::connect(&run, &SubmitRun::siteCompleted, [&](qint32 code, const QString& project, const QString& site) {
        steps << QStringLiteral("site %1 %2/%3").arg(code).arg(project, site);
    });
    bool ended = false;
    QObject::connect(&run, &SubmitRun::ended, [&](SubmitRun::End how) {
        steps << QStringLiteral("ended %1").arg(int(how));
        ended = true;
    });
    // The run is told the number of URLs and the estimated seconds; it does not work them out
    // itself, as the counters below show.
    run.start(2, 40);
    ASSERT_TRUE(platform::waitUntil([&] { return ended; }, 30000));

    // The site without engines comes first and leaves no trace among the steps, so such a site
    // neither ends the run nor is reported as completed.
    EXPECT_EQ(steps, (QStringList{"start " + u1, "done " + u1, "site 1000 Shop/Bakery", "start " + u2, "done " + u2,
                                  "site 1000 Shop/Dairy", "ended 0"}));
    ASSERT_EQ(atURLEnd.size(), 2);
    EXPECT_EQ(atURLEnd[0].totalEngines, 3);
    EXPECT_EQ(atURLEnd[0].answered, 3);
    EXPECT_EQ(atURLEnd[0].successful, 1);
    EXPECT_EQ(atURLEnd[0].failed, 2);
    EXPECT_EQ(atURLEnd[0].skipped, 0);
    EXPECT_EQ(atURLEnd[0].connections, 3);
    // Three answers take three seconds each off the estimate, which leaves 31 of the 40.
    EXPECT_EQ(atURLEnd[0].remainSeconds, 40 - 3 * 3);
    EXPECT_EQ(atURLEnd[1].totalEngines, 1);
    EXPECT_EQ(atURLEnd[1].successful, 1);
    EXPECT_EQ(run.counters().doneURLs, 2);
    EXPECT_EQ(run.counters().totalURLs, 2);
    // Whatever is left of the estimate is dropped at the end of the run.
    EXPECT_EQ(run.counters().remainSeconds, 0);
    EXPECT_FALSE(run.isRunning());
    EXPECT_FALSE(run.isSubmitting());
    const QString summary = "Lastsubmit=" + today() + "\r\nSucessEngine=%1\r\nUnSucessEngine=%2\r\n";
    EXPECT_EQ(readFile(webFile("Shop", "Bakery", u1)).toStdString(),
              webText(summary.arg(1).arg(2), {"Alpha=Completed", "Bravo=Client error", "Charlie=Server error"})
                  .toStdString());
    EXPECT_EQ(readFile(webFile("Shop", "Dairy", u2)).toStdString(),
              webText(summary.arg(1).arg(0), {"Alpha=Completed"}).toStdString());
    // A site that sent nothing gets no result file, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(webFile("Shop", "NoEngines", u1)));
    EXPECT_TRUE(QFileInfo::exists(SubmitReport::ReportFilePath("Shop", "Dairy", u2)));
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(frmSubmitTest, StopMidRunCancelsAndTheRunningURLKeepsItsStoredResult) {
    startServer();
    addEngine("Alpha", "GET", url("/reply"), "u=<url>");
    addEngine("Hang", "GET", url("/hang"), "u=<url>");
    const QString u1 = QStringLiteral("http://www.bakery.example/");
    saveProfile("Shop", "Bakery", {u1}, QStringList{"Alpha", "Hang"});
    writeProjects("[Shop]\r\nBakery\r\n");
    clsProfile profile;
    profile.Project = "Shop";
    profile.WebSite = "Bakery";
    clsURL before;
    before.setURL(u1);
    before.setLastsubmit("01/January/2020");
    before.setUnSucessEngine(2);
    SubmitResultCollection results;
    for (const QString& name : {QStringLiteral("Alpha"), QStringLiteral("Hang")}) {
        clsSubmitResult r;
        r.setEngine(name);
        // An old result unlike what this run would store, so that any write by the stopped run
        // changes the file's bytes.
        r.setResult("Server error");
        results.add(r, name);
    }
    SaveSubmitResult(profile.WebSiteFolder(), before, results);
    const QByteArray stored = readFile(webFile("Shop", "Bakery", u1));

    frmSubmit& w = openWindow();
    // Ticks the URL alone, without its site.
    tick("URL/Bakery/" + u1);
    bool ended = false;
    QObject::connect(&w, &frmSubmit::runEnded, [&] { ended = true; });
    w.Toolbar1->clickByKey("Submit");
    // Stopping has to fall in the middle of a URL: Alpha has been answered and Hang has its row
    // but no answer. find gives null while a row is missing, so it can be asked from the start.
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            platform::ui::ListItem* row = w.lvwEngines->listItems().find("Alpha");
            return row && row->subItem(1) == "Success" && w.lvwEngines->listItems().find("Hang");
        },
        30000));
    EXPECT_TRUE(w.Toolbar1->isButtonEnabled("Stop"));
    EXPECT_FALSE(w.Toolbar1->isButtonEnabled("Submit"));
    EXPECT_FALSE(w.Toolbar1->isButtonEnabled("Close"));
    w.Toolbar1->clickByKey("Stop");
    // Stop is switched off at once, while the run ends later, after the open request has been
    // cancelled.
    EXPECT_FALSE(w.Toolbar1->isButtonEnabled("Stop"));
    ASSERT_TRUE(platform::waitUntil([&] { return ended; }, 30000));

    EXPECT_EQ(status(), "Stop");
    EXPECT_FALSE(w.isSubmitting());
    // A cancelled request is judged as a connection error in the list, but that result stays in
    // the window.
    EXPECT_EQ(w.lvwEngines->listItems().item("Hang")->subItem(1), "Connection Error");
    EXPECT_TRUE(w.Toolbar1->isButtonEnabled("Submit"));
    EXPECT_TRUE(w.Toolbar1->isButtonEnabled("Close"));
    EXPECT_FALSE(w.Toolbar1->isButtonEnabled("Stop"));
    // The URL was not finished, so even Alpha's success is not stored and the earlier file stays
    // byte for byte.
    EXPECT_EQ(readFile(webFile("Shop", "Bakery", u1)), stored);
    EXPECT_FALSE(QFileInfo::exists(SubmitReport::ReportFilePath("Shop", "Bakery", u1)));
}

TEST_F(frmSubmitTest, StopInThePauseBetweenTwoSitesEndsTheRun) {
    startServer();
    addEngine("Alpha", "GET", url("/reply"), "u=<url>");
    const QString u1 = QStringLiteral("http://www.bakery.example/");
    const QString u2 = QStringLiteral("http://www.dairy.example/");
    saveProfile("Shop", "Bakery", {u1}, QStringList{"Alpha"});
    saveProfile("Shop", "Dairy", {u2}, QStringList{"Alpha"});
    writeProjects("[Shop]\r\nBakery\r\nDairy\r\n");
    // A pause between the sites long enough to be sure to stop in it; it is never waited for.
    SubmitPacing::standard().nextSite = 3600 * 1000;

    frmSubmit& w = openWindow();
    // Ticking the project ticks both of its sites.
    tick("Project/Shop");
    bool ended = false;
    QObject::connect(&w, &frmSubmit::runEnded, [&] { ended = true; });
    w.Toolbar1->clickByKey("Submit");
    // The first site is done and the next one waits for its second.
    ASSERT_TRUE(platform::waitUntil(
        [&] { return QFileInfo::exists(webFile("Shop", "Bakery", u1)) && !w.isSubmitting(); }, 30000));
    w.Toolbar1->clickByKey("Stop");
    // In the pause no request is open that would have to end first, so the run is over before the
    // key press returns and no waiting is needed.
    EXPECT_TRUE(ended);
    EXPECT_FALSE(w.isRunning());
    EXPECT_EQ(status(), "Stop");
    EXPECT_TRUE(w.Toolbar1->isButtonEnabled("Submit"));
    EXPECT_FALSE(w.Toolbar1->isButtonEnabled("Stop"));

    // Lets events that are already queued be handled, so that a start still waiting for the second
    // site would show.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.Run().isRunning());
    EXPECT_FALSE(QFileInfo::exists(webFile("Shop", "Dairy", u2))) << "the second site did not start";
    EXPECT_EQ(serverRequests(m_server.port()).size(), 1u);
}

TEST_F(frmSubmitTest, ClosingWhileASiteRunsStopsItAndKeepsTheWindow) {
    startServer();
    addEngine("Hang", "GET", url("/hang"), "u=<url>");
    const QString u1 = QStringLiteral("http://www.bakery.example/");
    saveProfile("Shop", "Bakery", {u1}, QStringList{"Hang"});
    writeProjects("[Shop]\r\nBakery\r\n");
    frmSubmit& w = openWindow();
    tick("Project/Shop");
    bool ended = false;
    QObject::connect(&w, &frmSubmit::runEnded, [&] { ended = true; });
    w.Toolbar1->clickByKey("Submit");
    // The row shows that the request is under way, so the close falls inside the run.
    ASSERT_TRUE(platform::waitUntil([&] { return w.lvwEngines->listItems().find("Hang") != nullptr; }, 30000));
    // The first close is turned down but stops the run; the window has to stay until the run has
    // ended. The second close, after that, is accepted.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(platform::waitUntil([&] { return ended; }, 30000));
    EXPECT_EQ(status(), "Stop");
    EXPECT_TRUE(w.close());
}

// A URL that left the profile's list sends nothing and stores nothing; the other URL goes on.
TEST_F(frmSubmitTest, AURLNoLongerInTheProfileStoresNothing) {
    startServer();
    addEngine("Alpha", "GET", url("/reply"), "u=<url>");
    const QString u1 = QStringLiteral("http://www.bakery.example/");
    const QString u2 = QStringLiteral("http://www.bakery.example/old.html");
    saveProfile("Shop", "Bakery", {u1, u2}, QStringList{"Alpha"});
    writeProjects("[Shop]\r\nBakery\r\n");
    frmSubmit& w = openWindow();
    tick("WebSite/Shop/Bakery");
    // The profile loses its second URL after the tree was built and ticked, so the run still meets
    // u2 and finds that the profile no longer has it.
    saveProfile("Shop", "Bakery", {u1}, QStringList{"Alpha"});
    ASSERT_TRUE(submit());
    EXPECT_TRUE(QFileInfo::exists(webFile("Shop", "Bakery", u1)));
    EXPECT_FALSE(QFileInfo::exists(webFile("Shop", "Bakery", u2)));
    EXPECT_EQ(errorLog().count("frmSubmit_m_oSumit_URLCompleted error: "), 1);
    // The refused URL does not spoil the other: u1 is sent, stored and marked as usual.
    EXPECT_EQ(w.tvwProject->nodes().item("URL/Bakery/" + u1)->image(), "Success");
    EXPECT_EQ(serverRequests(m_server.port()).size(), 1u);
}

// The profile asks for report mail: each finished URL's report goes out as it was written.
TEST_F(frmSubmitTest, EachFinishedURLsReportIsMailed) {
    startServer();
    LocalServer smtp;
    const QString record = tempPath("smtp-record.jsonl");
    ASSERT_NO_FATAL_FAILURE(startReportMail(smtp, record));
    addEngine("Alpha", "GET", url("/reply"), "body=ok&u=<url>");
    const QString u1 = QStringLiteral("http://www.bakery.example/");
    const QString u2 = QStringLiteral("http://www.bakery.example/cakes.html");
    // The last argument switches report mail on in the profile.
    saveProfile("Shop", "Bakery", {u1, u2}, QStringList{"Alpha"}, true);
    writeProjects("[Shop]\r\nBakery\r\n");
    openWindow();
    tick("WebSite/Shop/Bakery");
    ASSERT_TRUE(submit());

    QStringList bodies;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            // The record grows while the test waits, so each look reads the whole file again and
            // starts from an empty list.
            bodies.clear();
            QFile file(record);
            if (file.open(QIODevice::ReadOnly))
                for (const QByteArray& line : file.readAll().split('\n'))
                    for (const QJsonValue m : QJsonDocument::fromJson(line).object()["messages"].toArray()) {
                        const QString content = m.toObject()["content"].toString();
                        // The mail's text begins after the first blank line, four characters past
                        // the end of the headers.
                        bodies << content.mid(content.indexOf("\r\n\r\n") + 4);
                    }
            return bodies.size() >= 2;
        },
        30000))
        << errorLog().toStdString() << "\nRECORD:\n"
        << readFile(record).toStdString();
    // The wait ends at two or more, so this is where a mail sent twice would be noticed.
    ASSERT_EQ(bodies.size(), 2);
    // Looked up in the list and not by position, as the order of arrival is not part of the rule.
    for (const QString& u : {u1, u2})
        EXPECT_TRUE(bodies.contains(QString::fromLatin1(readFile(SubmitReport::ReportFilePath("Shop", "Bakery", u)))))
            << u.toStdString();
    EXPECT_FALSE(errorLog().contains("Send email report option did not check."));
}

// The report mail outlives the window. Three URLs' reports in the program's one queue: the first on its way,
// its server's reply to the end of the data held, the other two waiting. The window closes and goes; the mail
// goes on. Let through, all three arrive; at File > Exit instead (the window closed or still open), the main
// window asks, naming each, and error.log says the first may have been delivered and the others were not
// sent, all kept for the next start; the server takes none.
TEST_F(frmSubmitTest, ReportMailOutlivesTheWindow) {
    startServer();
    const QString record = tempPath("smtp-held.jsonl");
    const QString hold = tempPath("hold");
    // Adds up the messages of all recorded connections. The empty piece after the last line break
    // parses to nothing and counts as zero.
    const auto delivered = [&] {
        int count = 0;
        for (const QByteArray& line : readFile(record).split('\n'))
            count += int(QJsonDocument::fromJson(line).object()["messages"].toArray().size());
        return count;
    };
    // The server writes one line for each connection that has ended, so this counts connections,
    // with or without a message.
    const auto connectionsEnded = [&] { return int(readFile(record).count('\n')); };
    const auto heldCount = [&] { return int(readFile(hold + ".log").count('\n')); };
    LocalServer smtp;
    // While the hold file exists the server keeps back its reply; removing the file lets it go on.
    // Each held mail is noted in a log beside it.
    ASSERT_NO_FATAL_FAILURE(startReportMail(smtp, record, {QStringLiteral("--hold"), hold}));
    addEngine("Alpha", "GET", url("/reply"), "body=ok&u=<url>");
    const QStringList urls{QStringLiteral("http://www.bakery.example/"),
                           QStringLiteral("http://www.bakery.example/cakes.html"),
                           QStringLiteral("http://www.bakery.example/bread.html")};
    saveProfile("Shop", "Bakery", urls, QStringList{"Alpha"}, true);
    writeProjects("[Shop]\r\nBakery\r\n");
    const QString report = QStringLiteral("\"Submission report\" to owner@bakery.example");

    enum class Then { LetThrough, ExitAfterClose, ExitWindowOpen };
    const struct {
        const char* name;
        Then then;
    } cases[] = {
        {"closed, let through", Then::LetThrough},
        {"closed, then exit", Then::ExitAfterClose},
        {"exit, the window still open", Then::ExitWindowOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three cases share one server and its files, so record, hold log and error log are
        // removed to let each case count from zero.
        for (const QString& path : {record, hold + ".log", ErrorLogPath()})
            QFile::remove(path);
        // Mails kept by the case before would otherwise be among the stored files counted at the
        // end.
        QDir(ReportMailOutbox::StoreFolder()).removeRecursively();
        CloseLogs();
        // Has to exist before the submission starts, or the first mail would go straight through.
        QFile held(hold);
        ASSERT_TRUE(held.open(QIODevice::WriteOnly));
        held.close();

        openWindow();
        tick("WebSite/Shop/Bakery");
        ASSERT_TRUE(submit());
        // One mail held by the server and two waiting account for all three URLs, and this is the
        // state that each case starts from.
        ASSERT_TRUE(
            platform::waitUntil([&] { return heldCount() == 1 && m_window->Mail().WaitingCount() == 2; }, 30000))
            << errorLog().toStdString();

        const auto closeWindow = [&] {
            // The window closes at once and goes, as its host deletes it.
            EXPECT_TRUE(m_window->close());
            delete m_window.data();
            // Carries out deletions that were put off until the event loop, so that whatever the
            // window leaves for later is gone before the outbox is looked at.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        if (c.then != Then::ExitWindowOpen)
            closeWindow();
        // The outbox belongs to the program and not to the window, so it is still there and still
        // busy after the window has gone.
        ReportMailOutbox* outbox = ReportMailOutbox::existing();
        ASSERT_TRUE(outbox);
        EXPECT_TRUE(outbox->isBusy());
        EXPECT_FALSE(errorLog().contains("not sent")) << errorLog().toStdString();

        if (c.then == Then::LetThrough) {
            QFile::remove(hold);
            ASSERT_TRUE(platform::waitUntil([&] { return delivered() == 3; }, 30000))
                << errorLog().toStdString() << "\nRECORD:\n"
                << readFile(record).toStdString();
            // The last message is recorded before the outbox has finished with its connection, so
            // this is a wait of its own.
            ASSERT_TRUE(platform::waitUntil([&] { return !outbox->isBusy(); }, 30000));
            EXPECT_FALSE(errorLog().contains("not sent")) << errorLog().toStdString();
            continue;
        }
        // File > Exit in the main window, Yes to both questions.
        RegisterFormFactory(QStringLiteral("frmProfile"),
                            [](QWidget* parent) { return new vl::test::TestEditor(parent); });
        RegisterFormFactory(QStringLiteral("frmProject"),
                            [](QWidget* parent) { return new vl::test::TestStartPage(parent); });
        {
            // The inner block destroys the main window before its form factories are cleared.
            frmMain main;
            main.show();
            // Drops what was shown before, so that the two answers queued next go to the questions
            // asked on exit.
            DialogSeam::reset();
            DialogSeam::queueButton(platform::vbYes);
            DialogSeam::queueButton(platform::vbYes);
            main.menus().mnuFileItem[17]->trigger();
            EXPECT_FALSE(main.isVisible());
            // Both answers have been used, so exactly the expected questions were asked; an
            // additional one would have found no answer waiting.
            EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
            // The first mail's data had reached the server and just the reply was missing, so the
            // program cannot know whether it was delivered. The text says so for that one and
            // names the two waiting mails plainly.
            EXPECT_EQ(DialogSeam::lastShown().text,
                      QStringLiteral("A report mail is being sent and 2 more are waiting:\n") + report +
                          QStringLiteral(" (may have been delivered)\n") + report + u'\n' + report +
                          QStringLiteral("\n\nExit now and stop them? They are kept and offered again at the next "
                                         "start."));
        }
        ClearFormFactories();
        DialogSeam::reset();
        colEngines().emplace();
        EXPECT_FALSE(outbox->isBusy());
        // Here the window was still open during the exit; it is closed now so that the next steps
        // find the same state as in the other case.
        if (c.then == Then::ExitWindowOpen)
            closeWindow();
        EXPECT_EQ(errorLog().count(QStringLiteral("Report mail may have been delivered: ") + report +
                                   QStringLiteral(": the program exited while the server's answer was awaited; it is "
                                                  "kept and offered again at the next start.\r\n")),
                  1)
            << errorLog().toStdString();
        EXPECT_EQ(errorLog().count(QStringLiteral("Report mail not sent: ") + report +
                                   QStringLiteral(": the program exited before it went out; it is kept and offered "
                                                  "again at the next start.\r\n")),
                  2)
            << errorLog().toStdString();
        // Counts the phrase anywhere in the log, so the mail whose delivery is uncertain is not
        // also listed as unsent.
        EXPECT_EQ(errorLog().count("not sent"), 2);
        // All three stay on disk, the uncertain one included, to be offered at the next start.
        EXPECT_EQ(QDir(ReportMailOutbox::StoreFolder()).entryList({QStringLiteral("*.mail")}, QDir::Files).size(), 3);
        // The held connections end without their messages: released now, nothing goes out.
        QFile::remove(hold);
        // The one connection that was held ends without a message once it is released; the two
        // waiting mails had not opened any.
        ASSERT_TRUE(platform::waitUntil([&] { return connectionsEnded() == 1; }, 30000));
        EXPECT_EQ(delivered(), 0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    smtp.stop();
}

// ---- Start check --------------------------------------------------------------------------------

TEST_F(frmSubmitTest, TimeEstimateCountsTenSecondsARequestShareOfTheConnections) {
    struct Case {
        int urls, engines, connections;
        double seconds;
        int connectionsAfter;
    };
    // Ten seconds are shared by the connections, of which no more than the number of engines
    // count, and the total is cut to whole seconds. Seven requests over five connections take 7 *
    // 2 = 14; two URLs to three engines over ten connections take 6 * 10 / 3 = 20; eight requests
    // over three take 26.67, so 26. Zero connections are taken as ten.
    const Case cases[] = {
        {3, 25, 10, 75, 10}, {1, 7, 5, 14, 5}, {2, 3, 10, 20, 10}, {1, 10, 0, 10, 10}, {2, 4, 3, 26, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A project of its own for each case keeps the profiles apart, and the project list names
        // no other.
        const QString project = QStringLiteral("P%1").arg(++n);
        QStringList urls, engines;
        for (int i = 1; i <= c.urls; ++i)
            urls << QStringLiteral("http://www.site%1.example/%2").arg(n).arg(i);
        for (int i = 1; i <= c.engines; ++i)
            engines << QStringLiteral("Engine%1").arg(i);
        saveProfile(project, "Site", urls, engines);
        writeProjects(("[" + project + "]\r\nSite\r\n").toLatin1());
        g_oPreference().setConnections(qint16(c.connections));
        frmSubmit& w = openWindow();
        tick("WebSite/" + project + "/Site");
        EXPECT_TRUE(w.CalculateTimeURL(false)) << n;
        EXPECT_EQ(w.RemainTime(), c.seconds) << n;
        EXPECT_EQ(w.TotalURLs(), c.urls) << n;
        // The check also corrects the setting: a stored 0 becomes 10, while valid numbers are left
        // alone.
        EXPECT_EQ(g_oPreference().Connections(), c.connectionsAfter) << n;
        delete m_window.data();
    }
    // Opens the last case's project again, with its three connections still set, to see how the
    // figures reach the window.
    frmSubmit& w = openWindow();
    tick("WebSite/P5/Site");
    ASSERT_TRUE(w.CalculateTimeURL(false));
    // Shows the figures that CalculateTimeURL has just worked out, so it has to come after it.
    w.InitProgressDisplay();
    EXPECT_EQ(w.lblRemaintime->text(), " 00 : 00 : 26");
    EXPECT_EQ(w.ColprgTime->Max(), 26);
    EXPECT_EQ(w.lblTotalURL->text(), "2");
    // The bar for the URLs runs from 1 to one more than their number, so two URLs give a maximum
    // of 3 and the bar starts with a first step filled.
    EXPECT_EQ(w.ColprgURL->Max(), 3);
    EXPECT_EQ(w.ColprgURL->Value(), 1);
}

TEST_F(frmSubmitTest, StartCheckNamesProfilesWithoutEnginesAndOffersToTickAll) {
    saveProfile("Shop", "NoEngines", {"http://a.example/"}, std::nullopt);
    saveProfile("Shop", "Bakery", {"http://b.example/", "http://c.example/"}, QStringList{"Alpha", "Bravo"});
    writeProjects("[Shop]\r\nNoEngines\r\nBakery\r\n");
    frmSubmit& w = openWindow();

    // Only the profile without engines is ticked: named in Msg101; Yes leads to the offer to select all,
    // which names the real cause (no engines), not a missing URL; No ends it.
    tick("WebSite/Shop/NoEngines");
    // The answers are used in the order of the questions: Yes to going on without this site, No to
    // selecting all.
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbNo);
    EXPECT_FALSE(w.CalculateTimeURL(false));
    ASSERT_EQ(DialogSeam::shown().size(), 2);
    EXPECT_EQ(DialogSeam::shown()[0].text,
              "You did not select any engine in the web site Profile window for following web sites: \r\n"
              "NoEngines\r\nOrvel Submission will not submit above web site(s).\r\n\r\nDo you want to continue?");
    EXPECT_EQ(DialogSeam::shown()[0].title, "Auto Submit");
    EXPECT_TRUE(DialogSeam::shown()[1].text.startsWith("The selected web sites have no engines chosen"))
        << DialogSeam::shown()[1].text.toStdString();
    EXPECT_TRUE(DialogSeam::shown()[1].text.endsWith("Do you want to select all?"));

    // Yes to select all: the recount asks Msg101 again; Yes there starts with Bakery's two URLs.
    DialogSeam::reset();
    // Three answers for three questions: the first count, the offer to select all, and the count
    // that follows with everything ticked.
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbYes);
    EXPECT_TRUE(w.CalculateTimeURL(false));
    EXPECT_EQ(DialogSeam::shown().size(), 3);
    // NoEngines is ticked as well now, but its URL does not count.
    EXPECT_EQ(w.TotalURLs(), 2);
    EXPECT_TRUE(w.tvwProject->nodes().item("URL/Bakery/http://c.example/")->checked());

    // The same in a scheduled run: no message, no start.
    DialogSeam::reset();
    // A new window starts with nothing ticked, so the scheduled check has no URL to go on with.
    delete m_window.data();
    frmSubmit& scheduled = openWindow(true);
    EXPECT_FALSE(scheduled.CalculateTimeURL(false));
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(frmSubmitTest, WhenNoProfileHasEnginesTheCheckSaysSoAndNotThatURLsAreMissing) {
    saveProfile("Shop", "NoEngines", {"http://a.example/"}, std::nullopt);
    writeProjects("[Shop]\r\nNoEngines\r\n");
    frmSubmit& w = openWindow();
    // Nothing ticked: the usual offer; select all finds only the profile without engines (Msg101 again).
    DialogSeam::queueButton(platform::vbYes);
    // Yes to the offer, Yes to going on without the site, and OK for the closing message, which is
    // not a question.
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbOK);
    // Selecting all has been tried by then, so the check gives up with a message and does not
    // offer it a second time.
    EXPECT_FALSE(w.CalculateTimeURL(false));
    ASSERT_EQ(DialogSeam::shown().size(), 3);
    EXPECT_TRUE(DialogSeam::shown()[0].text.startsWith("No URL has been selected."));
    EXPECT_TRUE(DialogSeam::shown()[1].text.startsWith("You did not select any engine"));
    EXPECT_EQ(DialogSeam::shown()[2].text,
              "None of your web site Profiles with URLs has an engine chosen, so there is nothing to submit. Please "
              "choose the engines under 'Auto Engines' in the web site Profile window and try again.\r\n");
    EXPECT_EQ(DialogSeam::shown()[2].title, "Auto Submit");
}

TEST_F(frmSubmitTest, SelectAllInATreeWithoutURLsSaysSoOnce) {
    writeProjects("[Shop]\r\nEmpty\r\n");
    // Engines are chosen but the URL list is empty, the reverse of the case before, so the message
    // has to name the missing URL.
    saveProfile("Shop", "Empty", {}, QStringList{"Alpha"});
    frmSubmit& w = openWindow();
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbOK);
    EXPECT_FALSE(w.CalculateTimeURL(false));
    // Two messages and no more: the offer and the reason. The recount after selecting all does not
    // make the offer again.
    ASSERT_EQ(DialogSeam::shown().size(), 2);
    EXPECT_TRUE(DialogSeam::shown()[1].text.startsWith("It seems that you did not enter any web site URL"));
}

// ---- Tree ---------------------------------------------------------------------------------------

TEST_F(frmSubmitTest, TreeFollowsTheProjectListAndTicksDownwards) {
    saveProfile("Shop", "Bakery", {"http://a.example/", "http://b.example/"}, QStringList{"E"});
    saveProfile("Shop", "Dairy", {"http://c.example/"}, QStringList{"E"});
    // The key of a URL holds the site but not the project. Home's Bakery shares a.example with
    // Shop's, so its key exists already and just d.example is added below it.
    saveProfile("Home", "Bakery", {"http://a.example/", "http://d.example/"}, QStringList{"E"});
    saveProfile("NoClos", "X", {"http://e.example/"}, QStringList{"E"});
    // A list with faults on purpose. "Orphan" stands before any project and is passed over, as are
    // the blank line and the second Dairy; "[NoClose" has no closing bracket and loses its last
    // letter instead, which makes the project NoClos.
    writeProjects("Orphan\r\n[Shop]\r\nBakery\r\n\r\nDairy\r\nDairy\r\n[Home]\r\nBakery\r\n[NoClose\r\nX\r\n");
    frmSubmit& w = openWindow();

    // Nodes count from one and come in the order in which they were added.
    auto keys = [&] {
        QStringList out;
        for (int i = 1; i <= w.tvwProject->nodes().count(); ++i)
            out << w.tvwProject->nodes().item(i)->key();
        return out;
    };
    const QStringList first{"Project/Shop",
                            "WebSite/Shop/Bakery",
                            "URL/Bakery/http://a.example/",
                            "URL/Bakery/http://b.example/",
                            "WebSite/Shop/Dairy",
                            "URL/Dairy/http://c.example/",
                            "Project/Home",
                            "WebSite/Home/Bakery",
                            "URL/Bakery/http://d.example/",
                            "Project/NoClos",
                            "WebSite/NoClos/X",
                            "URL/X/http://e.example/"};
    EXPECT_EQ(keys(), first);

    tick("Project/Shop");
    for (const char* key : {"WebSite/Shop/Bakery", "URL/Bakery/http://a.example/", "URL/Bakery/http://b.example/",
                            "WebSite/Shop/Dairy", "URL/Dairy/http://c.example/"})
        EXPECT_TRUE(w.tvwProject->nodes().item(key)->checked()) << key;
    // Belongs to Home's Bakery. It shares the site's name with the ticked one, but ticking follows
    // the tree and not the name.
    EXPECT_FALSE(w.tvwProject->nodes().item("URL/Bakery/http://d.example/")->checked());
    w.tvwProject->nodes().item("URL/Bakery/http://a.example/")->setChecked(false);
    // Ticks go downwards only: taking the tick off one URL leaves its site and project ticked.
    EXPECT_TRUE(w.tvwProject->nodes().item("Project/Shop")->checked());
    EXPECT_TRUE(w.tvwProject->nodes().item("WebSite/Shop/Bakery")->checked());

    // A second Prepare adds only what is new, at the end; the ticks stay.
    saveProfile("Shop", "Bakery", {"http://a.example/", "http://b.example/", "http://new.example/"}, QStringList{"E"});
    saveProfile("New", "P", {"http://f.example/"}, QStringList{"E"});
    writeProjects("[Shop]\r\nBakery\r\nDairy\r\n[Home]\r\nBakery\r\n[NoClose\r\nX\r\n[New]\r\nP\r\n");
    w.Prepare();
    // The new project is added with its site and URL. The URL added to Bakery does not appear,
    // because that site is in the tree already and is passed over as a whole.
    EXPECT_EQ(keys(), first + QStringList({"Project/New", "WebSite/New/P", "URL/P/http://f.example/"}));
    EXPECT_TRUE(w.tvwProject->nodes().item("URL/Bakery/http://b.example/")->checked());
    EXPECT_FALSE(errorLog().contains("frmSubmit_Loadwebsites_Error"));
}

// The window places itself in the middle of the screen's free area: left to the window manager it may
// open partly below the screen's edge.
TEST_F(frmSubmitTest, TheWindowOpensInsideTheScreen) {
    frmSubmit& w = openWindow();
    const QRect area = w.screen()->availableGeometry();
    // Worked out with the same function and the window's own size, so the check holds on a screen
    // of any size.
    EXPECT_EQ(w.pos(), platform::ui::insideScreenPosition(area, w.size()));
    EXPECT_TRUE(area.contains(w.geometry()));
}

TEST_F(frmSubmitTest, ReportKeyWantsAURLWithAReport) {
    saveProfile("Shop", "Bakery", {"http://a.example/"}, QStringList{"E"});
    writeProjects("[Shop]\r\nBakery\r\n");
    frmSubmit& w = openWindow();
    // The Report key looks at the selected node; ticks play no part.
    w.tvwProject->setSelectedItem(w.tvwProject->nodes().item("WebSite/Shop/Bakery"));
    DialogSeam::queueButton(platform::vbOK);
    w.Toolbar1->clickByKey("Report");
    EXPECT_EQ(DialogSeam::lastShown().text, "Please select the URL which you want to view the submission report.");
    // A URL that has never been submitted passes the first check and is stopped at the second,
    // with a message of its own.
    w.tvwProject->setSelectedItem(w.tvwProject->nodes().item("URL/Bakery/http://a.example/"));
    DialogSeam::queueButton(platform::vbOK);
    w.Toolbar1->clickByKey("Report");
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("The submission report does not exist or is missing."));
}

// A profile's node is no URL's, whatever its project is called.
TEST_F(frmSubmitTest, ReportKeyTakesAProfileOfAProjectNamedLikeAURLForNoURL) {
    // The site's key, WebSite/ShortURL/Bakery, contains "URL/Bakery" in its middle, so a search
    // anywhere in the key would take the site for a URL.
    saveProfile("ShortURL", "Bakery", {"http://a.example/"}, QStringList{"E"});
    writeProjects("[ShortURL]\r\nBakery\r\n");
    frmSubmit& w = openWindow();
    w.tvwProject->setSelectedItem(w.tvwProject->nodes().item("WebSite/ShortURL/Bakery"));
    DialogSeam::queueButton(platform::vbOK);
    w.Toolbar1->clickByKey("Report");
    EXPECT_EQ(DialogSeam::lastShown().text, "Please select the URL which you want to view the submission report.");
}

// ---- Unattended ---------------------------------------------------------------------------------

class frmSubmitScheduledTest : public frmSubmitTest {
protected:
    // The event and project files are stored under a prefix and copied to their plain names.
    // QFile::copy does not overwrite, so neither file may exist before this.
    void SetUp() override {
        frmSubmitTest::SetUp();
        for (const char* name : {"Event.dat", "project.ovj"})
            QFile::copy(QStringLiteral(ORVEL_TEST_DATA_DIR "/frmSubmit-") + name, ProgramFolder() + name);
        // The profiles are saved after the copy but before any run, which reads both. One URL
        // named in an event is missing from them on purpose.
        saveProfile("Shop", "Bakery", {m_u1, "http://www.bakery.example/cakes.html"}, QStringList{"Alpha"});
        saveProfile("Shop", "Dairy", {m_u3, m_u4}, QStringList{"Alpha"});
    }
    // Empty when no event has been logged, so the checks for silence need no file.
    static QString eventsLog() {
        return QFileInfo::exists(EventLogPath()) ? QString::fromLatin1(readFile(EventLogPath())) : QString();
    }

    const QString m_u1 = QStringLiteral("http://www.bakery.example/");
    const QString m_u3 = QStringLiteral("http://www.dairy.example/");
    const QString m_u4 = QStringLiteral("http://www.dairy.example/milk.html");
};

TEST_F(frmSubmitScheduledTest, EventsTickTheirURLsAndTheRunEndsWithoutAWindow) {
    startServer();
    addEngine("Alpha", "GET", url("/reply"), "u=<url>");
    // The command line names the events, separated by semicolons, and then whether the window is
    // to be shown.
    ScheduledSubmission run("Ev1;Ev2/show=0");
    bool finished = false;
    QObject::connect(&run, &ScheduledSubmission::finished, [&] { finished = true; });
    run.start();
    ASSERT_TRUE(platform::waitUntil([&] { return finished; }, 30000));
    // The run was finished without creating the window at all, not even a hidden one.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmSubmit*>(widget), nullptr);

    const QStringList lines = eventsLog().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << eventsLog().toStdString();
    // The log line has no blank between the URL and "at:", so the pattern lets the URL run right
    // up to it.
    const QRegularExpression form(R"(^Submit URL (\S+)at: \d\d/[A-Z][a-z][a-z]/\d{4} \d\d:\d\d:\d\d (AM|PM)$)");
    QStringList submitted;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = form.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        submitted << match.captured(1);
    }
    // The URLs come in the order of the events on the command line.
    EXPECT_EQ(submitted, (QStringList{m_u1, m_u3}));
    EXPECT_TRUE(QFileInfo::exists(webFile("Shop", "Bakery", m_u1)));
    EXPECT_TRUE(QFileInfo::exists(webFile("Shop", "Dairy", m_u3)));
    // This URL is in the profile but in neither event, so having a ticked neighbour in the same
    // site does not send it.
    EXPECT_FALSE(QFileInfo::exists(webFile("Shop", "Dairy", m_u4)));
    EXPECT_EQ(serverRequests(m_server.port()).size(), 2u);
    EXPECT_EQ(errorLog().count("GetSchedulerEventSetting_Error1: "), 1) << "the event's URL that left its profile";
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(frmSubmitScheduledTest, NothingTickedEndsWithoutAWord) {
    // The signal has to come even when no event matches, since a program started for the run waits
    // for it to end.
    ScheduledSubmission run("Unknown/show=0");
    bool finished = false;
    QObject::connect(&run, &ScheduledSubmission::finished, [&] { finished = true; });
    run.start();
    ASSERT_TRUE(platform::waitUntil([&] { return finished; }, 30000));
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    EXPECT_TRUE(eventsLog().isEmpty());
}

// Without a window the run holds what the window's tree would: the same URLs in the same order, a key
// taken once only, and a ticked project or site ticks everything below it.
TEST_F(frmSubmitTest, UnattendedRunHoldsAndTicksWhatTheTreeWould) {
    // Saved without engines, so the runs hold and tick URLs but have nothing to send, and no
    // server is needed.
    saveProfile("Shop", "Bakery", {"http://a.example/", "http://b.example/"}, std::nullopt);
    saveProfile("Shop", "Dairy", {"http://c.example/"}, std::nullopt);
    saveProfile("Home", "Bakery", {"http://a.example/", "http://d.example/"}, std::nullopt);
    saveProfile("NoClos", "X", {"http://e.example/"}, std::nullopt);
    writeProjects("Orphan\r\n[Shop]\r\nBakery\r\n\r\nDairy\r\nDairy\r\n[Home]\r\nBakery\r\n[NoClose\r\nX\r\n");
    const QStringList all{"URL/Bakery/http://a.example/", "URL/Bakery/http://b.example/", "URL/Dairy/http://c.example/",
                          "URL/Bakery/http://d.example/", "URL/X/http://e.example/"};
    struct Case {
        const char* name;
        QStringList eventKeys;
        QStringList ticked;
        int notFound;
    };
    // Home's Bakery ticks d.example alone, because a.example is held once, under Shop. The three
    // unknown keys leave one line in the log, and the last case shows that an unknown key does not
    // keep the next one from being ticked.
    const Case cases[] = {
        {"a URL", {"URL/Dairy/http://c.example/"}, {"URL/Dairy/http://c.example/"}, 0},
        {"a site", {"WebSite/Home/Bakery"}, {"URL/Bakery/http://d.example/"}, 0},
        {"a project", {"Project/Shop"}, all.mid(0, 3), 0},
        {"keys the tree does not hold",
         {"URL/Bakery/http://x.example/", "WebSite/Shop/Home", "Project/NoClose"},
         {},
         1},
        {"case counts", {"url/Dairy/http://c.example/", "URL/X/http://e.example/"}, {"URL/X/http://e.example/"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case, so that the count below belongs to that case alone.
        QFile::remove(ErrorLogPath());
        // An event's section gives the number of its keys and then the keys themselves, numbered
        // from one.
        QByteArray events = "[Events]\r\n[Ev]\r\nNumURL=" + QByteArray::number(c.eventKeys.size()) + "\r\n";
        for (int i = 0; i < c.eventKeys.size(); ++i)
            events += QByteArray::number(i + 1) + "=" + c.eventKeys[i].toLatin1() + "\r\n";
        QFile file(ProgramFolder() + "Event.dat");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(events);
        // Closed before the run starts, so that the text has left the buffer and can be read.
        file.close();

        ScheduledSubmission run("Ev/show=0");
        bool finished = false;
        QObject::connect(&run, &ScheduledSubmission::finished, [&] { finished = true; });
        run.start();
        // The list is complete as soon as start returns; the submission itself goes on in the
        // event loop.
        EXPECT_EQ(run.urlKeys(false), all);
        ASSERT_TRUE(platform::waitUntil([&] { return finished; }, 30000));
        EXPECT_EQ(run.urlKeys(true), c.ticked);
        EXPECT_EQ(errorLog().count("GetSchedulerEventSetting_Error1: Element not found"), c.notFound);
    }
}

TEST_F(frmSubmitScheduledTest, ShowOneShowsTheWindow) {
    // openWindow does not show a scheduled window, so becoming visible is the work of the command
    // line. The event is unknown and the option in capitals, and neither matters.
    frmSubmit& w = openWindow(true, "Nothing/SHOW=1");
    ASSERT_TRUE(platform::waitUntil([&] { return w.isVisible(); }, 30000));
}

// ---- The vl program, run by the scheduler ------------------------------------------------------

class frmSubmitProgramTest : public frmSubmitScheduledTest {
protected:
    // The program runs in a process of its own and does not see this process's engine collection,
    // so the engine is written to the file it reads at its start.
    void SetUp() override {
        frmSubmitScheduledTest::SetUp();
        m_program = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../app/vl");
        // Built as a separate target, so it may be missing; without it no test of this class can
        // run.
        ASSERT_TRUE(QFileInfo(m_program).isExecutable()) << "build the vl target: " << m_program.toStdString();
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, g_sVersionKey, kFirstRunValue,
                                      RegistryAPI::REG_SZ, QString("1"));
        startServer();
        // The engine the events' profiles chose, answering on the test server.
        const QByteArray engines = "Name=Alpha,AddURL=http://add.example/alpha,Type=Eng,Category=N,Method=GET,Action=" +
                                   url("/reply").toLatin1() + ",\"Query=u=<url>\"\r\n";
        for (const auto& [name, bytes] : {std::pair{kCategoryFileName, QByteArray("[General]\r\nArts=1\r\n")},
                                          std::pair{kEngineFileName, engines}}) {
            QFile file(platform::windowsFolder() + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    }
    void TearDown() override {
        // A copy that shows the main window does not end by itself, so whatever still runs is
        // killed before the folders of the test go.
        for (auto& process : m_processes)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        frmSubmitScheduledTest::TearDown();
    }
    QProcess* start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the program run without a display. The marker path given next is where a started
        // copy writes, which tells a test that it is ready.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ORVEL_STARTUP_MARKER", tempPath("started"));
        process->setProcessEnvironment(env);
        // Error output is joined to the normal output, so that readAll in a failure message shows
        // both.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(m_program, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        // The fixture owns the process. The pointer given back stays valid when the vector grows,
        // since the vector moves its unique_ptrs and not the processes.
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }
    int eventLines() const { return int(eventsLog().split("\r\n", Qt::SkipEmptyParts).size()); }

    QString m_program;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(frmSubmitProgramTest, ScheduledCommandLineSubmitsTheEventsURLsAndEnds) {
    // The wait is for the process to end, so it fails if the program stays open after its run.
    QProcess* vl = start({"Ev1;Ev2/show=0"});
    ASSERT_TRUE(vl->waitForFinished(60000)) << "the run's end ends the program";
    EXPECT_EQ(vl->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vl->exitCode(), 0) << vl->readAll().toStdString();
    EXPECT_EQ(eventLines(), 2) << eventsLog().toStdString();
    EXPECT_TRUE(eventsLog().startsWith("Submit URL " + m_u1 + "at: "));
    EXPECT_TRUE(QFileInfo::exists(webFile("Shop", "Bakery", m_u1)));
    EXPECT_TRUE(QFileInfo::exists(webFile("Shop", "Dairy", m_u3)));
    EXPECT_FALSE(QFileInfo::exists(webFile("Shop", "Dairy", m_u4)));
    EXPECT_EQ(serverRequests(m_server.port()).size(), 2u);
}

TEST_F(frmSubmitProgramTest, ScheduledCommandLineWithNothingTickedEndsWithinSeconds) {
    // A short limit on purpose: with nothing to submit the program has no reason to wait.
    QProcess* vl = start({"Unknown/show=0"});
    ASSERT_TRUE(vl->waitForFinished(10000));
    EXPECT_EQ(vl->exitCode(), 0) << vl->readAll().toStdString();
    EXPECT_EQ(eventLines(), 0);
}

// A run handed to the copy that shows the main window leaves that copy running; a second handed run
// waits for the first.
TEST_F(frmSubmitProgramTest, RunsHandedToTheRunningCopyLeaveItRunning) {
    QProcess* first = start({});
    // The main window's copy has to be ready first, or the next start would find no running copy
    // to hand its events to.
    ASSERT_TRUE(platform::waitUntil([this] { return QFileInfo(tempPath("started")).size() > 0; }, 30000))
        << first->readAll().toStdString();
    QProcess* second = start({"Ev1/show=0"});
    // Started without waiting for the second, so that two runs reach the first copy close
    // together. Both helpers end with code 0 once they have handed over.
    QProcess* third = start({"Ev2/show=1"});
    ASSERT_TRUE(second->waitForFinished(20000));
    ASSERT_TRUE(third->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(third->exitCode(), 0);
    // Both events are logged after the processes that brought them may have ended, so the log is
    // waited for and not read at once.
    ASSERT_TRUE(platform::waitUntil([this] { return eventLines() == 2; }, 30000)) << eventsLog().toStdString();
    // The condition is never met, so this is a pause of 2.5 seconds with the event loop running:
    // time for the first copy to end if a finished run were to close it.
    platform::waitUntil([] { return false; }, 2500);
    EXPECT_EQ(first->state(), QProcess::Running) << "the main window's copy goes on";
    EXPECT_TRUE(QFileInfo::exists(webFile("Shop", "Dairy", m_u3)));
}

// The scheduler starts the program for an event while a copy of it runs that event: the event is not
// submitted again (the event log says so) and the other event of the command line runs. A copy whose run
// has ended holds nothing: the event runs again.
TEST_F(frmSubmitProgramTest, AnEventIsNotSubmittedAgainWhileItsRunGoesOn) {
    // The engine's answer waits until the test lets it go.
    const QByteArray engines =
        "Name=Alpha,AddURL=http://add.example/alpha,Type=Eng,Category=N,Method=GET,Action=" + url("/reply").toLatin1() +
        ",\"Query=hold=run&u=<url>\"\r\n";
    // Replaces the engine file from SetUp before a program is started; a copy that is running
    // would not have to look at it again.
    QFile file(platform::windowsFolder() + QString::fromLatin1(kEngineFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(engines);
    file.close();

    QProcess* first = start({"Ev1/show=0"});
    // One recorded request means that the run of Ev1 is under way and waits for its answer.
    ASSERT_TRUE(platform::waitUntil([&] { return serverRequests(m_server.port()).size() == 1; }, 30000))
        << first->readAll().toStdString();
    QProcess* second = start({"Ev1;Ev2/show=0"});
    // The refusal has to be in the log before the answer is let go; otherwise the first run might
    // end and Ev1 be free again.
    ASSERT_TRUE(platform::waitUntil([&] { return eventsLog().contains("can not start"); }, 30000))
        << second->readAll().toStdString() << eventsLog().toStdString();
    const QRegularExpression refused(R"(Error: Event 'Ev1' can not start at: \S+ \S+ (AM|PM) - a run of it is still )"
                                     R"(going on; it is not submitted twice\.)");
    EXPECT_TRUE(refused.match(eventsLog()).hasMatch()) << eventsLog().toStdString();
    // The name matches hold=run in the engine's query. This call is not among the requests
    // compared below.
    ASSERT_EQ(orvel::test::serverGet(m_server.port(), "/release?name=run"), "released");
    ASSERT_TRUE(first->waitForFinished(60000));
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(second->exitCode(), 0);

    QStringList sent;
    for (const orvel::test::RecordedRequest& request : serverRequests(m_server.port()))
        sent << QUrlQuery(QUrl(request.target).query()).queryItemValue("u", QUrl::FullyDecoded);
    // Sorted because it is not settled which of the two programs reaches the server first.
    sent.sort();
    EXPECT_EQ(sent, (QStringList{m_u1, m_u3})) << "each URL once";
    EXPECT_EQ(eventsLog().count("can not start"), 1) << eventsLog().toStdString();

    // The run is over: the event runs again.
    QProcess* third = start({"Ev1/show=0"});
    ASSERT_TRUE(third->waitForFinished(60000));
    // Two requests from before and one from this run, so the event was submitted again, and the
    // log holds no second refusal.
    EXPECT_EQ(serverRequests(m_server.port()).size(), 3u);
    EXPECT_EQ(eventsLog().count("can not start"), 1) << eventsLog().toStdString();
}
