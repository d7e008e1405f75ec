/*
 * Drives a real WebEngineBrowser against pages that a Python web server hands out from a temporary
 * folder. The fixture writes the pages and starts the server before each test, and its helpers
 * turn page names into addresses and wait for loads. The engine answers asynchronously, so the
 * tests collect signals and callback results in local variables and run the event loop with
 * waitUntil until the expected value is there. One test follows events and history, the other
 * refused and cancelled navigations and the reading of the document.
 */
#include "platform/webengine/WebEngineBrowser.h"
#include "platform/EventLoop.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

using platform::waitUntil;
using platform::web::CSC_NAVIGATEBACK;
using platform::web::CSC_NAVIGATEFORWARD;
using platform::web::WebEngineBrowser;

namespace {

// Qt WebEngine wants OpenGL contexts shared with the application, set before the shared test main makes
// its QApplication. Offscreen the engine runs without it; under Xvfb with a GL it may not.
const bool kShareContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// The upper limit for each wait on a load, an address or a signal; a wait ends as soon as its
// condition holds.
constexpr int kLoadTimeoutMs = 20000;

// A real engine against pages of a local web server. A view costs much memory: these tests are few.
class WebEngineBrowserTest : public orvel::test::OrvelTest {
protected:
    // Each page carries its own name as title and text, so a test can tell which one is loaded,
    // and a link with the id next that leads to home.html. A server that does not start is a fatal
    // failure here, and the test body is then skipped.
    void SetUp() override {
        OrvelTest::SetUp();
        for (const char* name : {"login", "add", "home"})
            writeFile(QString("site/%1.html").arg(name),
                      QString("<html><head><title>%1</title></head><body><p id='name'>%1 page</p>"
                              "<a id='next' href='/home.html'>home</a></body></html>")
                          .arg(name)
                          .toUtf8());
        ASSERT_TRUE(m_server.start("/usr/bin/python3", {"-m", "http.server", "{port}", "--bind", "127.0.0.1",
                                                        "--directory", tempPath("site")}))
            << m_server.errorString().toStdString();
    }

    // Valid only after SetUp has started the server, since the port is asked from it.
    QString page(const QString& name) const {
        return QString("http://127.0.0.1:%1/%2.html").arg(m_server.port()).arg(name);
    }

    // Navigates and waits for the page to finish; false on a time-out or a failed load.
    static bool open(WebEngineBrowser& browser, const QString& url) {
        // The spy has to exist before Navigate is called, or a completion raised early would be
        // missed.
        QSignalSpy done(&browser, &WebEngineBrowser::DocumentComplete);
        if (!browser.Navigate(url))
            return false;
        // The second argument of DocumentComplete tells whether the load succeeded. The time-out
        // is tested first, so last() is not called on an empty list.
        return waitUntil([&] { return !done.isEmpty(); }, kLoadTimeoutMs) && done.last().at(1).toBool();
    }

    // GoBack and GoForward return nothing to check, so history steps are followed by watching the
    // address.
    static bool waitForLocation(WebEngineBrowser& browser, const QString& url) {
        return waitUntil([&] { return browser.LocationURL() == url; }, kLoadTimeoutMs);
    }

    orvel::test::LocalServer m_server;
};

TEST_F(WebEngineBrowserTest, OpensPagesRaisesEventsAndFollowsHistory) {
    WebEngineBrowser browser;
    browser.resize(640, 480);
    browser.show();

    QStringList before;
    QList<QPair<int, bool>> states;
    int downloadBegin = 0;
    int downloadComplete = 0;
    QList<QPair<int, int>> progress;
    QObject::connect(&browser, &WebEngineBrowser::BeforeNavigate2, [&](const QString& url, bool*) { before << url; });
    QObject::connect(&browser, &WebEngineBrowser::CommandStateChange, [&](int command, bool enable) {
        states.append({command, enable});
    });
    QObject::connect(&browser, &WebEngineBrowser::DownloadBegin, [&] { ++downloadBegin; });
    QObject::connect(&browser, &WebEngineBrowser::DownloadComplete, [&] { ++downloadComplete; });
    QObject::connect(&browser, &WebEngineBrowser::ProgressChange, [&](int value, int max) {
        progress.append({value, max});
    });

    ASSERT_TRUE(open(browser, page("login")));
    EXPECT_EQ(browser.LocationURL(), page("login"));
    // One navigation raises BeforeNavigate2 exactly once, with the full address.
    EXPECT_EQ(before, QStringList{page("login")});
    EXPECT_GE(downloadBegin, 1);
    EXPECT_GE(downloadComplete, 1);
    ASSERT_FALSE(progress.isEmpty());
    // The progress of a finished load ends with the pair -1 and 100.
    EXPECT_EQ(progress.last(), (QPair<int, int>{-1, 100}));
    EXPECT_TRUE(states.isEmpty()) << "nothing to go back to after the first page";

    ASSERT_TRUE(open(browser, page("add")));
    ASSERT_TRUE(open(browser, page("home")));
    // Two more pages give just one change: back becomes available with the second page, the third
    // leaves it so, and forward has not been available yet.
    EXPECT_EQ(states, (QList<QPair<int, bool>>{{CSC_NAVIGATEBACK, true}}));

    // Emptied so that the waits below cannot be met by the back change recorded above.
    states.clear();
    browser.GoBack();
    ASSERT_TRUE(waitForLocation(browser, page("add")));
    // The address and the command state are waited for separately; nothing here relies on their
    // order.
    ASSERT_TRUE(waitUntil([&] { return states.contains({CSC_NAVIGATEFORWARD, true}); }, kLoadTimeoutMs));
    EXPECT_FALSE(states.contains({CSC_NAVIGATEBACK, false})) << "the login page is still behind";

    browser.GoBack();
    ASSERT_TRUE(waitForLocation(browser, page("login")));
    // The history is login, add, home; two steps back reach its first entry, where back goes off.
    ASSERT_TRUE(waitUntil([&] { return states.contains({CSC_NAVIGATEBACK, false}); }, kLoadTimeoutMs));

    states.clear();
    browser.GoForward();
    ASSERT_TRUE(waitForLocation(browser, page("add")));
    ASSERT_TRUE(waitUntil([&] { return states.contains({CSC_NAVIGATEBACK, true}); }, kLoadTimeoutMs));
    browser.GoForward();
    ASSERT_TRUE(waitForLocation(browser, page("home")));
    ASSERT_TRUE(waitUntil([&] { return states.contains({CSC_NAVIGATEFORWARD, false}); }, kLoadTimeoutMs));
}

TEST_F(WebEngineBrowserTest, GuardsNavigationsAndHandsOutTheDocument) {
    WebEngineBrowser browser;
    browser.resize(640, 480);
    browser.show();
    ASSERT_TRUE(open(browser, "about:blank"));
    ASSERT_TRUE(open(browser, page("login")));

    // DocumentHTML hands the text to a callback, which may run later; html stays in scope until
    // the wait has seen it filled.
    QString html;
    browser.DocumentHTML([&](const QString& text) { html = text; });
    ASSERT_TRUE(waitUntil([&] { return !html.isEmpty(); }, kLoadTimeoutMs));
    EXPECT_TRUE(html.contains("login page")) << html.toStdString();

    // Refused schemes never reach the engine.
    EXPECT_FALSE(browser.Navigate("file:///etc/passwd"));
    EXPECT_FALSE(browser.Navigate("javascript:document.title='x'"));

    // A link the page follows passes BeforeNavigate2 too, and a handler can keep the page.
    QStringList before;
    // Connected only after both pages are loaded, because this handler cancels whatever navigation
    // it sees.
    QObject::connect(&browser, &WebEngineBrowser::BeforeNavigate2, [&](const QString& url, bool* cancel) {
        before << url;
        *cancel = true;
    });
    // The click is made inside the page, so the navigation starts there and not through Navigate.
    browser.view()->page()->runJavaScript("document.getElementById('next').click();");
    ASSERT_TRUE(waitUntil([&] { return !before.isEmpty(); }, kLoadTimeoutMs));
    EXPECT_EQ(before.first(), page("home"));
    // The condition is never true, so this runs events for the full 500 ms and gives a load that
    // was not really cancelled time to show up in the address and title checked next.
    platform::waitUntil([] { return false; }, 500);
    EXPECT_EQ(browser.LocationURL(), page("login"));
    EXPECT_EQ(browser.view()->title(), "login");
}

} // namespace
