#include "vl/ranking/frmLinkPopularity.h"

#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/Browsers.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/ranking/LinkPopularityCheck.h"
#include "vl/ranking/ServiceSettings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

using namespace vl;
using orvel::test::LocalServer;
using orvel::test::RecordedRequest;
using platform::ui::DialogSeam;

namespace {

QByteArray port(const LocalServer& server) {
    return QByteArray::number(server.port());
}

} // namespace

class frmLinkPopularityTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        SetPreferenceInstance(std::make_shared<clsPreference>());
        g_oPreference().setConnections(10);
        g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
        platform::web::setLocalPageOpener([this](const QString& path) { m_opened << path; });
    }
    void TearDown() override {
        delete m_window;
        platform::web::setLocalPageOpener({});
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // The engine server: result pages of the folder linkpop, and a log of what it was asked.
    void startEngineServer() {
        const QString support =
            QFileInfo(orvel::test::supportFile(QStringLiteral("http_test_server.py"))).absolutePath();
        ASSERT_TRUE(m_engine.start(orvel::test::python(),
                                   {QStringLiteral(ORVEL_TEST_DATA_DIR "/fake_engine.py"), QStringLiteral("{port}"),
                                    support, QStringLiteral(ORVEL_TEST_DATA_DIR "/linkpop/")},
                                   0, 60000))
            << m_engine.errorString().toStdString();
    }
    // Three engines: two with a count on their page, one whose page is missing. `pause` holds every
    // page that long.
    void writeEngines(const char* pause = "") {
        const QByteArray base = "http://127.0.0.1:" + port(m_engine) + "/pages/";
        const QByteArray markers = "QueryKeyword1=q=\r\nbeginMatches=<!--count-->\r\nendMatches=<!--/count-->\r\n";
        writeFile("root/windows/ovreng4.dat", "[LinkPopularity]\r\n1=Alpha (links)\r\n2=Beta\r\n3=Gamma\r\n"
                                              "[Alpha (links)]\r\nEngineURL=" +
                                                  base + "alpha.html?" + pause + "\r\nLinkPopularity=link:\r\n" +
                                                  markers + "[Beta]\r\nEngineURL=" + base + "beta.html?" + pause +
                                                  "\r\nLinkPopularity=linkdomain:\r\n" + markers +
                                                  "[Gamma]\r\nEngineURL=" + base + "missing.html?" + pause +
                                                  "\r\nLinkPopularity=link:\r\n" + markers);
    }
    void writeDomains(const QByteArrayList& domains) {
        QByteArray list = "[Domain]\r\nLast=" + QByteArray::number(domains.size()) + "\r\n";
        for (int i = 0; i < domains.size(); ++i)
            list += QByteArray::number(i + 1) + "=" + domains[i] + "\r\n";
        writeFile("root/windows/vlsysdmf.dmc", list);
    }
    frmLinkPopularity* open() {
        m_window = new frmLinkPopularity;
        m_window->show();
        connect(m_window->prgProgress);
        return m_window;
    }
    void connect(QProgressBar* bar) {
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int v) { m_highest = std::max(m_highest, v); });
    }
    void click(const char* key) { m_window->tlbLinkPopularity->clickByKey(QLatin1String(key)); }
    // Starts a check and waits for its end; true when it ended as `cancelled` says.
    bool runCheck() {
        QSignalSpy finished(m_window->check(), &LinkPopularityCheck::Finished);
        click("Start");
        return platform::waitUntil([&] { return !finished.isEmpty(); }, 60000) && !finished.first().first().toBool();
    }
    platform::ui::ListItem* row(int index) const { return m_window->lvwLinkPopularity->listItems().item(index); }
    QString status() const { return m_window->stbStatus->panelText(1); }
    QString dataFile() const { return ProgramFolder() + QStringLiteral("LinkPopularity.dat"); }
    static QStringList targets(const LocalServer& server) {
        QStringList out;
        for (const RecordedRequest& r : orvel::test::serverRequests(server.port()))
            out << r.method + u' ' + r.target;
        out.sort();
        return out;
    }

    LocalServer m_engine;
    frmLinkPopularity* m_window = nullptr;
    QStringList m_opened;
    int m_highest = 0;
};

// The domain list and the kept state load as expected; a check asks the domains and the engines over
// loopback, stores the online states and counts, and the file written at close holds them exactly.
TEST_F(frmLinkPopularityTest, ChecksTheTickedDomainsAndKeepsTheResults) {
    startEngineServer();
    LocalServer offline; // answers with an empty page
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(offline)) << offline.errorString().toStdString();
    LocalServer online; // a static site
    ASSERT_TRUE(orvel::test::startStaticHttpServer(online, QStringLiteral(ORVEL_TEST_DATA_DIR "/linkpop/site")))
        << online.errorString().toStdString();
    writeEngines();
    const QByteArray d1 = "127.0.0.1:" + port(offline);
    const QByteArray d2 = "127.0.0.1:" + port(online);
    writeDomains({d1, d2, "idle.example"});
    writeFile("root/vl/LinkPopularity.dat",
              "Domain=gone.example\r\nSelected=-1\r\nAlpha (links)=3\r\n\r\n"
              "DOMAIN=" +
                  d1 +
                  "\r\nSELECTED=-1\r\nonline=-1\r\n\r\n"
                  "domain=" +
                  d2 +
                  "\r\nselected=1\r\nOnline=0\r\nGAMMA=55\r\n\r\n"
                  "Domain=Idle.Example\r\nselected=0\r\nOnline=yes\r\nAlpha (links)=9\r\n");

    frmLinkPopularity* w = open();
    EXPECT_EQ(w->windowTitle(), "Link Popularity");
    const platform::ui::ColumnHeaders& columns = w->lvwLinkPopularity->columnHeaders();
    ASSERT_EQ(columns.count(), 4);
    EXPECT_EQ(columns.item(1)->text(), "Domain");
    EXPECT_EQ(columns.item(2)->text(), "Alpha ");
    EXPECT_EQ(columns.item(4)->text(), "Gamma");
    ASSERT_EQ(w->lvwLinkPopularity->listItems().count(), 3);
    EXPECT_EQ(row(1)->text(), QString::fromLatin1(d1));
    EXPECT_TRUE(row(1)->checked());
    EXPECT_EQ(row(1)->smallIcon(), "Online");
    EXPECT_TRUE(row(2)->checked());
    EXPECT_EQ(row(2)->smallIcon(), "Offline");
    EXPECT_EQ(row(2)->subItem(3), "55");
    EXPECT_FALSE(row(3)->checked());
    EXPECT_EQ(row(3)->smallIcon(), "Offline") << "a non-numeric Online reads as offline";
    EXPECT_EQ(row(3)->subItem(1), "9");
    EXPECT_TRUE(w->tlbLinkPopularity->isButtonPressed("ShowAll"));
    EXPECT_FALSE(w->tlbLinkPopularity->isButtonEnabled("Stop"));

    ASSERT_TRUE(runCheck());
    EXPECT_EQ(w->progressMaximum(), 9) << "three engines and two domains";
    EXPECT_EQ(m_highest, 9);
    EXPECT_EQ(w->prgProgress->value(), 0);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(w->tlbLinkPopularity->isButtonEnabled("Start"));
    EXPECT_FALSE(w->tlbLinkPopularity->isButtonEnabled("Stop"));

    // The online test is a GET of the domain; each engine is asked once per ticked domain.
    EXPECT_EQ(targets(offline), QStringList({"GET /"}));
    const QString q1 = QString::fromLatin1(d1), q2 = QString::fromLatin1(d2);
    QStringList expected{"GET /pages/alpha.html?q=link:" + q1,      "GET /pages/alpha.html?q=link:" + q2,
                         "GET /pages/beta.html?q=linkdomain:" + q1, "GET /pages/beta.html?q=linkdomain:" + q2,
                         "GET /pages/missing.html?q=link:" + q1,    "GET /pages/missing.html?q=link:" + q2};
    expected.sort();
    EXPECT_EQ(targets(m_engine), expected);

    // The list is refilled: new counts; a missing page keeps the count from before, marked as failed.
    EXPECT_EQ(row(1)->smallIcon(), "Offline");
    EXPECT_EQ(row(1)->subItem(1), "1,234");
    EXPECT_EQ(row(1)->subItem(2), "56");
    EXPECT_EQ(row(1)->subItem(3), "failed");
    EXPECT_EQ(row(2)->smallIcon(), "Online");
    EXPECT_EQ(row(2)->subItem(3), "55 (failed)");
    EXPECT_EQ(row(3)->subItem(1), "9") << "a domain not checked has no failures";

    // The report of the list as shown, from the template of the templates folder.
    g_oPreference().setWebSite(QStringLiteral("http://bakery.example/"));
    g_oPreference().setReporterName(QStringLiteral("Ann & Bo"));
    writeFile("root/vl/templates/linkpopularity.html", "<p>[date] [ReporterName]</p>\r\n[results]");
    click("SelectedOnly");
    EXPECT_TRUE(w->tlbLinkPopularity->isButtonPressed("SelectedOnly"));
    EXPECT_FALSE(w->tlbLinkPopularity->isButtonPressed("ShowAll"));
    ASSERT_EQ(w->lvwLinkPopularity->listItems().count(), 2);
    click("Report");
    const QString report = ProgramFolder() + QStringLiteral("linkpopularity.html");
    EXPECT_EQ(m_opened, QStringList({report}));
    EXPECT_EQ(readFile(report),
              "<p>" + platform::formatShortDate(QDate::currentDate()).toLatin1() +
                  " Ann &amp; Bo</p>\r\n"
                  "<table border=1 cellspacing=1><tr>\r\n<td align=center>Domain</td>\r\n"
                  "<td align=center>Alpha </td>\r\n<td align=center>Beta</td>\r\n<td align=center>Gamma</td>\r\n</tr>"
                  "<tr><td><a href=\"http://" +
                  d1 + "\">" + d1 +
                  "</a></td><td align=center>1,234&nbsp;</td><td align=center>56&nbsp;</td>"
                  "<td align=center>failed&nbsp;</td></td></tr>\r\n"
                  "<tr><td><a href=\"http://" +
                  d2 + "\">" + d2 +
                  "</a></td><td align=center>1,234&nbsp;</td><td align=center>56&nbsp;</td>"
                  "<td align=center>55 (failed)&nbsp;</td></td></tr>\r\n"
                  "</table>\r\n")
        << readFile(report).toStdString();

    // A tick changes the selection; the close writes every domain of the list, exactly.
    row(2)->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    w->close();
    EXPECT_EQ(readFile(dataFile()), "Domain=" + d1 +
                                        "\r\nselected=-1\r\nOnline=0\r\n"
                                        "Alpha (links)=1,234\r\nBeta=56\r\nGamma=\r\n\r\n"
                                        "Domain=" +
                                        d2 +
                                        "\r\nselected=0\r\nOnline=-1\r\n"
                                        "Alpha (links)=1,234\r\nBeta=56\r\nGamma=55\r\n\r\n"
                                        "Domain=idle.example\r\nselected=0\r\nOnline=0\r\n"
                                        "Alpha (links)=9\r\nBeta=\r\nGamma=\r\n\r\n");
}

// Stop mid-check: the request under way is dropped, nothing more is sent, the check ends and what was
// gathered stays. A preference of 0 connections still checks, one request at a time.
// What the window keeps cannot be stored at its close: that is said once the closing is over, naming the
// file and the reason, and the stored file stays as it was.
TEST_F(frmLinkPopularityTest, AStateThatCannotBeStoredAtCloseIsSaid) {
    writeEngines();
    writeDomains({"idle.example"});
    writeFile("root/vl/LinkPopularity.dat", "Domain=idle.example\r\nselected=0\r\nOnline=0\r\n");
    open();
    row(1)->setChecked(true);
    DialogSeam::queueButton(platform::vbOK);
    {
        const orvel::test::FullDisk full([](const QString& path) { return path.endsWith("/LinkPopularity.dat"); });
        m_window->close();
        EXPECT_TRUE(DialogSeam::shown().isEmpty()) << "not from inside the closing";
        ASSERT_TRUE(platform::waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 60000));
    }
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, "Cannot save " + dataFile() + ": No space left on device");
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_EQ(readFile(dataFile()), "Domain=idle.example\r\nselected=0\r\nOnline=0\r\n");
}

TEST_F(frmLinkPopularityTest, StopMidCheckSendsNothingMore) {
    startEngineServer();
    LocalServer first, second;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(first)) << first.errorString().toStdString();
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(second)) << second.errorString().toStdString();
    g_oPreference().setConnections(0);
    writeEngines("delay=3000&");
    writeDomains({"127.0.0.1:" + port(first), "127.0.0.1:" + port(second)});
    writeFile("root/vl/LinkPopularity.dat", "Domain=127.0.0.1:" + port(first) +
                                                "\r\nSelected=-1\r\n"
                                                "Domain=127.0.0.1:" +
                                                port(second) + "\r\nSelected=-1\r\nBeta=8\r\n");
    frmLinkPopularity* w = open();
    QSignalSpy finished(w->check(), &LinkPopularityCheck::Finished);
    click("Start");
    // The online test of the first domain, then its first engine query, which the server holds.
    ASSERT_TRUE(platform::waitUntil([&] { return w->prgProgress->value() >= 2; }, 30000));
    ASSERT_TRUE(platform::waitUntil([&] { return !targets(m_engine).isEmpty(); }, 30000));
    EXPECT_TRUE(w->isRunning());
    EXPECT_FALSE(w->tlbLinkPopularity->isButtonEnabled("Close"));
    EXPECT_EQ(status(), "Please wait while retrieving search results from the internet ...");
    click("Stop");
    ASSERT_TRUE(platform::waitUntil([&] { return !finished.isEmpty(); }, 30000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_FALSE(w->isRunning());
    EXPECT_TRUE(w->tlbLinkPopularity->isButtonEnabled("Start"));
    platform::waitUntil([] { return false; }, 1500);

    EXPECT_EQ(targets(first), QStringList({"GET /"}));
    EXPECT_EQ(targets(m_engine),
              QStringList({"GET /pages/alpha.html?delay=3000&q=link:127.0.0.1:" + QString::number(first.port())}));
    EXPECT_TRUE(targets(second).isEmpty());
    EXPECT_EQ(w->domains().item(1)->Online, 0);
    EXPECT_EQ(w->domains().item(2)->Online, -1);
    EXPECT_EQ(row(2)->subItem(2), "8");
    EXPECT_EQ(row(1)->subItem(1), "") << "the query that Stop cut short did not fail";
}

// Verify changes only the row icons; Stop during a verification ends it after the row under way.
TEST_F(frmLinkPopularityTest, VerifyMarksTheTickedRowsAndStopEndsIt) {
    LocalServer scripted;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(scripted)) << scripted.errorString().toStdString();
    LocalServer site;
    ASSERT_TRUE(orvel::test::startStaticHttpServer(site, QStringLiteral(ORVEL_TEST_DATA_DIR "/linkpop/site")))
        << site.errorString().toStdString();
    writeFile("root/windows/ovreng4.dat",
              "[LinkPopularity]\r\n1=Alpha\r\n[Alpha]\r\nEngineURL=http://127.0.0.1:1/\r\n");
    const QByteArray hang = "127.0.0.1:" + port(scripted) + "/hang";
    const QByteArray empty = "127.0.0.1:" + port(scripted) + "/reply";
    const QByteArray good = "127.0.0.1:" + port(site);
    writeDomains({"idle.example", empty, good, hang, "http://" + good + "/"});
    writeFile("root/vl/LinkPopularity.dat", "Domain=" + empty + "\r\nSelected=-1\r\nDomain=" + good +
                                                "\r\nSelected=-1\r\nDomain=" + hang +
                                                "\r\nSelected=-1\r\nDomain=http://" + good + "/\r\nSelected=-1\r\n");
    frmLinkPopularity* w = open();
    // Unticks the hanging row: the first verification runs to its end.
    row(4)->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    click("Verify");
    ASSERT_TRUE(platform::waitUntil([&] { return status() == "Done"; }, 30000));
    EXPECT_FALSE(w->isRunning());
    EXPECT_EQ(w->progressMaximum(), 5);
    EXPECT_EQ(w->prgProgress->value(), 0);
    EXPECT_EQ(row(1)->smallIcon(), "Online") << "not ticked";
    EXPECT_EQ(row(2)->smallIcon(), "Offline") << "an empty page";
    EXPECT_EQ(row(3)->smallIcon(), "Active");
    EXPECT_EQ(row(4)->smallIcon(), "Online") << "not ticked";
    EXPECT_EQ(row(5)->smallIcon(), "Active");
    EXPECT_EQ(w->domains().item(2)->Online, -1) << "the stored state stays";

    // The hanging row is under way when Stop is pressed; the row after it is never asked.
    click("ShowAll");
    row(2)->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    row(3)->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    row(4)->setData(0, Qt::CheckStateRole, Qt::Checked);
    click("Verify");
    EXPECT_TRUE(w->tlbLinkPopularity->isButtonEnabled("Stop"));
    ASSERT_TRUE(platform::waitUntil([&] { return targets(scripted).contains("GET /hang"); }, 30000));
    EXPECT_EQ(status(), "Please wait while verifying web site: " + QString::fromLatin1(hang) + " ...");
    click("Stop");
    // Not "Done": the row after it was asked about and got neither an answer nor a mark.
    ASSERT_TRUE(platform::waitUntil([&] { return !w->isRunning(); }, 30000));
    EXPECT_EQ(status(), "Stopped: 1 of 2 web sites were not verified.");
    EXPECT_EQ(row(4)->smallIcon(), "Offline");
    EXPECT_EQ(row(5)->smallIcon(), "Online") << "never verified after Stop";
}

// Three of four domains ticked, Verify, and during the held replies a row is unticked and the list refilled
// (Selected Only): every domain asked about is requested once and marked, and "Done" comes only after the last.
TEST_F(frmLinkPopularityTest, VerifyAsksEveryTickedDomainWhateverTheListShowsLater) {
    LocalServer scripted;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(scripted)) << scripted.errorString().toStdString();
    writeFile("root/windows/ovreng4.dat",
              "[LinkPopularity]\r\n1=Alpha\r\n[Alpha]\r\nEngineURL=http://127.0.0.1:1/\r\n");
    const QByteArray host = "127.0.0.1:" + port(scripted);
    const QByteArray first = host + "/reply?hold=first&body=ok";
    const QByteArray second = host + "/reply?hold=second&body=ok";
    const QByteArray third = host + "/reply?status=500&body=no";
    writeDomains({first, "idle.example", second, third});
    writeFile("root/vl/LinkPopularity.dat", "Domain=" + first + "\r\nSelected=-1\r\nDomain=" + second +
                                                "\r\nSelected=-1\r\nDomain=" + third + "\r\nSelected=-1\r\n");
    frmLinkPopularity* w = open();
    ASSERT_EQ(w->lvwLinkPopularity->listItems().count(), 4);
    const QString idle = row(2)->smallIcon();
    click("Verify");
    ASSERT_TRUE(platform::waitUntil([&] { return targets(scripted).count() == 1; }, 30000));
    // The row under way is unticked and drops out of the list; the rows after it move up.
    row(1)->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    click("SelectedOnly");
    ASSERT_EQ(w->lvwLinkPopularity->listItems().count(), 2);
    ASSERT_EQ(orvel::test::serverGet(scripted.port(), "/release?name=first"), "released");
    ASSERT_TRUE(platform::waitUntil([&] { return targets(scripted).count() == 2; }, 30000));
    EXPECT_TRUE(w->isRunning());
    EXPECT_NE(status(), "Done") << "said while a domain still waits for its answer";
    ASSERT_EQ(orvel::test::serverGet(scripted.port(), "/release?name=second"), "released");
    ASSERT_TRUE(platform::waitUntil([&] { return !w->isRunning(); }, 30000));
    EXPECT_EQ(status(), "Done");
    const QString path = "GET /reply?";
    EXPECT_EQ(targets(scripted),
              QStringList({path + "hold=first&body=ok", path + "hold=second&body=ok", path + "status=500&body=no"}));
    EXPECT_EQ(row(1)->text(), QString::fromLatin1(second));
    EXPECT_EQ(row(1)->smallIcon(), "Active");
    EXPECT_EQ(row(2)->text(), QString::fromLatin1(third));
    EXPECT_EQ(row(2)->smallIcon(), "Offline");
    // The domain that was not listed when its answer came shows its mark once listed again.
    click("ShowAll");
    EXPECT_EQ(row(1)->smallIcon(), "Active");
    EXPECT_EQ(row(2)->smallIcon(), idle) << "never asked about";
    EXPECT_EQ(w->domains().item(4)->Online, -1) << "the stored state stays";
}

// The list is refilled (Selected Only) while a row's answer is held: the answer marks the domain asked
// about, now on another row, and no other row.
TEST_F(frmLinkPopularityTest, AVerifiedDomainIsMarkedWhereverTheRefilledListShowsIt) {
    LocalServer scripted;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(scripted)) << scripted.errorString().toStdString();
    writeFile("root/windows/ovreng4.dat",
              "[LinkPopularity]\r\n1=Alpha\r\n[Alpha]\r\nEngineURL=http://127.0.0.1:1/\r\n");
    const QByteArray held = "127.0.0.1:" + port(scripted) + "/reply?hold=verify&body=ok";
    writeDomains({"idle.example", held, "later.example"});
    writeFile("root/vl/LinkPopularity.dat", "Domain=" + held + "\r\nSelected=-1\r\n");
    frmLinkPopularity* w = open();
    ASSERT_EQ(w->lvwLinkPopularity->listItems().count(), 3);
    const QString idle = row(1)->smallIcon();
    const QString later = row(3)->smallIcon();
    click("Verify");
    ASSERT_TRUE(platform::waitUntil([&] { return !targets(scripted).isEmpty(); }, 30000));
    click("SelectedOnly");
    ASSERT_EQ(w->lvwLinkPopularity->listItems().count(), 1);
    ASSERT_EQ(orvel::test::serverGet(scripted.port(), "/release?name=verify"), "released");
    ASSERT_TRUE(platform::waitUntil([&] { return status() == "Done"; }, 30000));
    EXPECT_EQ(row(1)->text(), QString::fromLatin1(held));
    EXPECT_EQ(row(1)->smallIcon(), "Active");
    click("ShowAll");
    EXPECT_EQ(row(1)->smallIcon(), idle) << "never asked about";
    EXPECT_EQ(row(3)->smallIcon(), later) << "never asked about";
}

// No engine: Msg103 at load, and the window does not open. Start with nothing ticked: Msg104. No template: Msg101 with
// the support address, and nothing written.
// Start with an empty domain list: nothing to check, and the status line says so.
TEST_F(frmLinkPopularityTest, StartWithoutDomainsSaysThereIsNothingToCheck) {
    writeEngines();
    writeDomains({});
    frmLinkPopularity* w = open();
    ASSERT_EQ(w->lvwLinkPopularity->listItems().count(), 0);
    click("Start");
    ASSERT_TRUE(platform::waitUntil([this] { return !status().isEmpty(); }, 30000));
    EXPECT_EQ(status(), "There are no domains to check.");
    EXPECT_FALSE(w->isRunning());
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(frmLinkPopularityTest, MessagesForMissingEnginesSelectionAndTemplate) {
    writeDomains({"a.example"});
    DialogSeam::queueButton(platform::vbOK);
    frmLinkPopularity* w = open();
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Engine Data file is missing or corrupted, please update your Engine Data file and try again.");
    EXPECT_EQ(DialogSeam::lastShown().title, "Link Popularity");
    EXPECT_EQ(w->lvwLinkPopularity->columnHeaders().count(), 1);
    EXPECT_FALSE(w->isVisible()) << "an empty window opened after the box";

    // With engines, the window opens and says what else is missing.
    delete m_window;
    writeEngines();
    w = open();
    EXPECT_TRUE(w->isVisible());
    DialogSeam::queueButton(platform::vbOK);
    click("Start");
    ASSERT_TRUE(platform::waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
    EXPECT_EQ(DialogSeam::lastShown().text, "No web site has been selected. Please select the web site you want to "
                                            "check for link popularity and try again.");
    EXPECT_FALSE(w->isRunning());

    // A template past the cap is refused with the error box and a log entry naming it.
    const QString templatePath = ProgramFolder() + QStringLiteral("templates/linkpopularity.html");
    QDir().mkpath(ProgramFolder() + QStringLiteral("templates"));
    QFile big(templatePath);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(5 * 1024 * 1024));
    big.close();
    DialogSeam::queueButton(platform::vbOK);
    click("Report");
    EXPECT_EQ(DialogSeam::lastShown().text, "CreateLinkPopularityReport_Error: The template is larger than 4 MB");
    EXPECT_TRUE(QString::fromLatin1(readFile(ErrorLogPath())).contains("-" + templatePath));

    QFile::remove(templatePath);
    DialogSeam::queueButton(platform::vbOK);
    click("Report");
    EXPECT_EQ(DialogSeam::lastShown().text, "Link Popularity template file is missing. Please run the installation "
                                            "again or report this error to '" +
                                                ServiceSettings::SupportAddress() + "' for help.");
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + QStringLiteral("linkpopularity.html")));
    EXPECT_TRUE(m_opened.isEmpty());
}
