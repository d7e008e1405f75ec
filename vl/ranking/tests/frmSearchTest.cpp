// The web search window on the offscreen platform with a scripted browser; one test with the real browser
// engine against a local web server (run under xvfb-run by the vl_ranking_display test).
#include "vl/ranking/frmSearch.h"

#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/modGlobals.h"
#include "vl/ranking/tests/ToolWindowHost.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace vl;
using platform::ui::DialogSeam;

namespace {

// Checks how the search window turns an engine file and a profile into browser addresses, toolbar
// calls and message boxes. The fixture writes an engine file and builds a profile before each
// test, and open() puts the window in a host that records the status texts and progress it is
// sent. Tests then work the window through its own controls and read the results from the scripted
// browser's records, the host and the dialog seam. A test that wants other engine data must
// rewrite the file, then open the window or have it reload. An answer must be queued before the
// step that shows a box, and the teardown fails a test that leaves an answer unused or meets an
// unexpected box.
const QString kMsg103 = QStringLiteral(
    "Engine data file is corrupted or missing, you need to download the new Engine Data file from our web server "
    "by clicking the 'File/Update Engine Data' menu item from the main menu bar and following the instruction on "
    "the screen.");

// The three engines differ on purpose. Local One has text after the keyword (&n=10) and a quoted
// URL prefix with blanks around it, but no link prefix. Local Two has a link prefix and nothing
// after the keyword. Local Three sits in a second market, which shows that the list runs across
// markets.
QByteArray engineFile(quint16 port) {
    const QByteArray host = "http://127.0.0.1:" + QByteArray::number(port);
    return "[Markets]\r\n1=Web\r\n2=Other\r\n"
           "[Web]\r\n1=Local One\r\n2=Local Two\r\n"
           "[Other]\r\n1=Local Three\r\n"
           "[Local One]\r\nEngineKey=one\r\nEngineURL=" +
           host +
           "/search.html?\r\nQueryKeyword1=q=\r\nQueryKeyword2=&n=10\r\nURLVisibility=\"  url: \"\r\n"
           "[Local Two]\r\nEngineURL=" +
           host +
           "/find?\r\nQueryKeyword1=k=\r\nLinkPopularity=links:\r\n"
           "[Local Three]\r\nEngineURL=" +
           host + "/three?\r\n";
}

class frmSearchTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
        QDir().mkpath(WindowsFolder());
        // Port 8 only has to appear in the addresses: the scripted browser records a navigation
        // and loads nothing. The test with the real browser replaces this file.
        writeEngines(engineFile(8));
        m_profile = profile(QStringLiteral("Blue Site"), QStringLiteral("seo tools, ,red"),
                            {"http://www.blue.example/", "https://shop.blue.example/a"});
    }
    void TearDown() override {
        // The window is a child of the host and goes with it. Deleting it before the checks means
        // that a box shown while it closes is counted too. In a test that never opened a window
        // this deletes null, which does nothing.
        delete m_host;
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        // A search leaves the hourglass on until the browser reports completion, and many searches
        // here never get that report. The pointer is shared by the whole process, so it is put
        // back for the next test.
        platform::setMousePointer(platform::vbDefault);
        OrvelTest::TearDown();
    }

    static std::shared_ptr<clsProfile> profile(const QString& site, const QString& keywords,
                                               std::initializer_list<const char*> urls) {
        auto p = std::make_shared<clsProfile>();
        p->Project = QStringLiteral("Tools");
        p->WebSite = site;
        p->Keywords = keywords;
        // Makes the collection that the add() calls below go into; p->URL must not be dereferenced
        // before this.
        p->URL.emplace();
        for (const char* address : urls) {
            clsURL url;
            url.setURL(QString::fromLatin1(address));
            p->URL->add(url, url.URL());
        }
        return p;
    }
    void writeEngines(const QByteArray& bytes) {
        QFile file(g_sRankingEngineFile);
        // A failed ASSERT leaves only this helper, not the test that called it, which would run on
        // with the old file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A window on the profile with the scripted browser (or the real one), shown in a host.
    frmSearch* open(bool realBrowser = false) {
        m_host = new test::ToolWindowHost;
        m_host->resize(900, 640);
        if (!realBrowser)
            m_browser = new platform::web::FakeWebBrowser;
        auto* window = new frmSearch(m_browser, m_host);
        // The profile has to be set before Prepare(), which fills the keyword and URL boxes from
        // it.
        window->setProfile(m_profile);
        window->Prepare();
        window->resize(900, 640);
        m_host->show();
        window->show();
        return window;
    }
    // Needs open() with the scripted browser first: its about:blank navigation ensures that the
    // list is not empty.
    std::string lastAddress() const { return m_browser->navigations().last().toStdString(); }
    static QStringList items(const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    static void search(frmSearch* w, const QString& keyword) {
        w->cboKeywords->setCurrentText(keyword);
        QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    }
    static void chooseType(frmSearch* w, int index) {
        // Setting the index from code does not emit QComboBox's activated signal, which is kept
        // for a user's choice, so the click handler is called by hand.
        w->cboSearchType->setCurrentIndex(index);
        w->cboSearchType_Click();
    }

    std::shared_ptr<clsProfile> m_profile;
    test::ToolWindowHost* m_host = nullptr;
    // Stays null until open(), and also with the real browser, so that test must not read
    // navigations or calls through it.
    platform::web::FakeWebBrowser* m_browser = nullptr; // owned by the window
};

} // namespace

TEST_F(frmSearchTest, LoadsTheEnginesAndFillsTheBoxesFromTheProfile) {
    frmSearch* w = open();
    EXPECT_EQ(w->lblFormTitle->text(), "Web Search");
    EXPECT_EQ(items(w->cboEngine), QStringList({"Local One", "Local Two", "Local Three"}));
    EXPECT_EQ(w->cboEngine->currentText(), "Local One");
    EXPECT_EQ(items(w->cboSearchType),
              QStringList({"General Keyword Search", "URL Verification Search", "Link Popularity Search"}));
    EXPECT_EQ(w->cboSearchType->currentIndex(), 0);
    EXPECT_TRUE(w->cboKeywords->isVisible());
    EXPECT_FALSE(w->cboURL->isVisible());
    // The empty piece between two commas stays; the first is chosen.
    EXPECT_EQ(items(w->cboKeywords), QStringList({"seo tools", "", "red"}));
    EXPECT_EQ(w->cboKeywords->currentText(), "seo tools");
    EXPECT_EQ(items(w->cboURL), QStringList({"http://www.blue.example/", "https://shop.blue.example/a"}));
    // Opening the window loads one blank page, so later checks that nothing was searched expect
    // this single entry, not an empty list.
    EXPECT_EQ(m_browser->navigations(), QStringList({"about:blank"}));
    const platform::ui::Toolbar* bar = w->tlbManu;
    ASSERT_EQ(bar->buttonCount(), 5);
    EXPECT_EQ(bar->buttonToolTip("Refresh"), "Refresh current page");

    // Another profile: none of the first one's entries stay.
    w->setProfile(profile(QStringLiteral("Green"), QStringLiteral("green"), {"http://green.example/"}));
    w->Prepare();
    EXPECT_EQ(items(w->cboKeywords), QStringList({"green"}));
    EXPECT_EQ(items(w->cboURL), QStringList({"http://green.example/"}));

    chooseType(w, 2);
    EXPECT_FALSE(w->cboKeywords->isVisible());
    EXPECT_TRUE(w->cboURL->isVisible());
}

TEST_F(frmSearchTest, SearchesGoToTheEngineWithTheEncodedQuery) {
    frmSearch* w = open();
    search(w, QStringLiteral("seo tools"));
    // The browser's address form decodes letters; the bytes sent are those the engine's query holds.
    EXPECT_EQ(lastAddress(), QUrl(QStringLiteral("http://127.0.0.1:8/search.html?q=%73%65%6F%20%74%6F%6F%6C%73&n=10"))
                                 .toString()
                                 .toStdString());
    // The hourglass and the address in the status text last from the click to DownloadComplete,
    // which clears both.
    EXPECT_EQ(platform::mousePointer(), platform::vbHourglass);
    EXPECT_EQ(m_host->statusTexts.last(), m_browser->navigations().last());
    emit m_browser->DownloadComplete();
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
    EXPECT_EQ(m_host->statusTexts.last(), "");

    // Link popularity without a prefix of the engine: "link:" and the URL after "://", colon encoded.
    chooseType(w, 2);
    w->cboURL->setCurrentText(QStringLiteral("http://www.blue.example/"));
    QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(lastAddress(), "http://127.0.0.1:8/search.html?q=link%3Awww.blue.example%2F&n=10");
    // URL verification: the engine's prefix, trimmed of blanks.
    chooseType(w, 1);
    QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(lastAddress(), "http://127.0.0.1:8/search.html?q=url%3Awww.blue.example%2F&n=10");
    // The engine's own link prefix; an empty URL box searches for the prefix alone.
    w->cboEngine->setCurrentIndex(1);
    chooseType(w, 2);
    w->cboURL->setCurrentText({});
    QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    // Local Two has no QueryKeyword2, so the address ends right after the keyword.
    EXPECT_EQ(lastAddress(), "http://127.0.0.1:8/find?k=links%3A");
}

TEST_F(frmSearchTest, TheKeywordHistoryKeepsThirtyEntriesWithoutDuplicates) {
    frmSearch* w = open();
    search(w, QStringLiteral("SEO Tools"));
    // The comparison ignores case: "SEO Tools" matches the "seo tools" already listed, so no entry
    // is added and the old spelling stays.
    EXPECT_EQ(items(w->cboKeywords), QStringList({"seo tools", "", "red"}));
    for (int i = 1; i <= 30; ++i)
        search(w, QStringLiteral("keyword %1").arg(i));
    // Three entries plus thirty new ones would make 33. New ones go in at the top and the list is
    // cut to 30, so the profile's "red" drops out.
    ASSERT_EQ(w->cboKeywords->count(), 30);
    EXPECT_EQ(w->cboKeywords->itemText(0), "keyword 30");
    EXPECT_FALSE(items(w->cboKeywords).contains("red"));
}

TEST_F(frmSearchTest, MissingInputAndBrokenEngineDataAreTold) {
    frmSearch* w = open();
    w->cboKeywords->setCurrentText({});
    // The box is answered from this queue while the click is still being handled, so the answer
    // must be there beforehand.
    DialogSeam::queueButton(platform::vbOK);
    QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Please enter the keywords you would like to search for.");
    EXPECT_EQ(DialogSeam::lastShown().title, "Web Search");
    // A refused search must not leave the hourglass on, since no DownloadComplete would follow to
    // clear it.
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
    EXPECT_EQ(m_browser->navigations(), QStringList({"about:blank"}));

    // An engine listed under a second market ends the reading there: the engines before it stay, none is
    // chosen, and a search without an engine is refused.
    writeEngines(engineFile(8).replace("[Other]\r\n1=Local Three\r\n", "[Other]\r\n1=Local Three\r\n2=Local One\r\n"));
    DialogSeam::queueButton(platform::vbOK);
    EXPECT_FALSE(w->loadEngineData());
    EXPECT_EQ(DialogSeam::lastShown().text, kMsg103);
    EXPECT_EQ(items(w->cboEngine), QStringList({"Local One", "Local Two", "Local Three"}));
    EXPECT_EQ(w->cboEngine->currentIndex(), -1);
    DialogSeam::queueButton(platform::vbOK);
    // The keyword is not empty, so the refusal can only come from the missing engine choice.
    search(w, QStringLiteral("x"));
    EXPECT_EQ(DialogSeam::lastShown().text, "Please select an engine you would like to search for and try again.");

    // A missing file changes nothing.
    QFile::remove(g_sRankingEngineFile);
    DialogSeam::queueButton(platform::vbOK);
    EXPECT_FALSE(w->loadEngineData());
    EXPECT_EQ(w->cboEngine->count(), 3);
    // The engine update brings a new file: the list is read again.
    writeEngines(engineFile(9).replace("2=Local Two\r\n", ""));
    // The new file drops Local Two from its market's list but keeps its section, so the result
    // shows that the lists decide which engines appear. The first engine is chosen again, although
    // none was chosen after the failed load.
    w->ReloadEngineData();
    EXPECT_EQ(items(w->cboEngine), QStringList({"Local One", "Local Three"}));
    EXPECT_EQ(w->cboEngine->currentIndex(), 0);
}

TEST_F(frmSearchTest, BackAndForwardWaitForTheBrowsersWord) {
    frmSearch* w = open();
    search(w, QStringLiteral("a"));
    search(w, QStringLiteral("b"));
    // Drops the records of opening and of the two searches, so that the lists below hold only what
    // the toolbar causes.
    m_browser->clearRecords();
    // The scripted browser reports back as possible: Back goes, Forward does not until reported.
    w->tlbManu->clickByKey(QStringLiteral("Forward"));
    EXPECT_TRUE(m_browser->calls().isEmpty());
    w->tlbManu->clickByKey(QStringLiteral("Back"));
    EXPECT_EQ(m_browser->calls(), QStringList({"GoBack"}));
    w->tlbManu->clickByKey(QStringLiteral("Forward"));
    w->tlbManu->clickByKey(QStringLiteral("Stop"));
    w->tlbManu->clickByKey(QStringLiteral("Refresh"));
    w->tlbManu->clickByKey(QStringLiteral("Home"));
    // The second Forward gets through because the browser reported it possible after GoBack. Home
    // goes to the root of the engine's host, without "search.html?".
    EXPECT_EQ(m_browser->calls(),
              QStringList({"GoBack", "GoForward", "Stop", "Refresh", "Navigate http://127.0.0.1:8/"}));

    // Progress goes to the main window's bar.
    emit m_browser->ProgressChange(40, 200);
    EXPECT_EQ(m_host->maximum, 200);
    EXPECT_EQ(m_host->progress, 40);
    emit m_browser->ProgressChange(300, 200);
    // A value of 300 is beyond the maximum of 200 and is ignored, so the bar stays at 40; a
    // negative value, below, sets it to 0.
    EXPECT_EQ(m_host->progress, 40);
    emit m_browser->ProgressChange(-1, 200);
    EXPECT_EQ(m_host->progress, 0);
}

// The real browser engine asks the local server for the engine's query.
TEST_F(frmSearchTest, EngineTestTheServerIsAskedForTheQuery) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the xcb platform (run by the vl_ranking_display test under xvfb-run)";
    QDir().mkpath(tempPath("site"));
    writeFile("site/search.html", "<html><body>results</body></html>");
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startStaticHttpServer(server, tempPath("site"))) << server.errorString().toStdString();
    // The port is known only once the server runs, and the window reads the engines as it opens,
    // so the file is rewritten between the two.
    writeEngines(engineFile(server.port()));
    frmSearch* w = open(true);
    search(w, QStringLiteral("seo tools"));
    QByteArray log;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            log = server.output();
            // Waits only for the start of the request, so that a wrongly encoded query fails at
            // the exact check below with the log printed, not by running out the 30 seconds.
            return log.contains("GET /search.html?q=");
        },
        30000));
    // Here the raw request is seen: each byte of the keyword is sent as %XX, letters included, so
    // "s" is %73 and the blank is %20. The blank after "n=10" proves that the address ends there.
    EXPECT_TRUE(log.contains("GET /search.html?q=%73%65%6F%20%74%6F%6F%6C%73&n=10 ")) << log.toStdString();
    chooseType(w, 2);
    w->cboURL->setCurrentText(QStringLiteral("http://www.blue.example/"));
    QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            log = server.output();
            // Only the second query holds a colon, so %3A cannot match the first request, which is
            // still in the log.
            return log.contains("%3A");
        },
        30000));
    EXPECT_TRUE(
        log.contains("GET /search.html?q=%6C%69%6E%6B%3A%77%77%77%2E%62%6C%75%65%2E%65%78%61%6D%70%6C%65%2F&n=10 "))
        << log.toStdString();
}
