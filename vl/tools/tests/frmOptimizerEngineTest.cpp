// The optimizer window with the real web engine: what its browser shows where no server answers.
#include "vl/tools/frmOptimizer.h"

#include "platform/EventLoop.h"
#include "platform/ui/TabStrip.h"
#include "platform/webengine/WebEngineBrowser.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsRegister.h"
#include "vl/tools/tests/ToolsTestHost.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Qt WebEngine wants OpenGL contexts shared with the application, set before the test main makes its
// QApplication.
const bool kOptimizerEngineShareContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

constexpr int kOptimizerEngineLoadMs = 30000;

// The text of the page the browser shows, once it has been read (empty on a time-out).
QString optimizerShownText(platform::web::WebEngineBrowser& browser) {
    QString text;
    bool done = false;
    browser.view()->page()->toPlainText([&](const QString& shown) {
        text = shown;
        done = true;
    });
    platform::waitUntil([&] { return done; }, kOptimizerEngineLoadMs);
    return text;
}

class frmOptimizerEngineTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        m_host.reset();
        g_oRegister().setTipsURL(m_tips);
        OrvelTest::TearDown();
    }

    // Selects `tab` and waits until the browser has finished the page it opened.
    bool showTab(int tab) {
        QSignalSpy done(m_browser, &platform::web::WebBrowser::DocumentComplete);
        m_window->tbsOptimizer->setSelectedIndex(tab);
        return platform::waitUntil([&] { return !done.isEmpty(); }, kOptimizerEngineLoadMs);
    }

    QString m_tips = g_oRegister().TipsURL();
    std::unique_ptr<vl::test::ToolsTestHost> m_host = std::make_unique<vl::test::ToolsTestHost>();
    platform::web::WebEngineBrowser* m_browser = new platform::web::WebEngineBrowser;
    vl::frmOptimizer* m_window = nullptr;
};

// Without a network the Tips tab shows the engine's page that says the address cannot be reached, not a
// white page; the report shown after it still runs no script.
TEST_F(frmOptimizerEngineTest, TipsWithoutANetworkShowTheErrorPage) {
    const orvel::test::ClosedPort closed;
    g_oRegister().setTipsURL(QStringLiteral("http://127.0.0.1:%1/tips/").arg(closed.port()));
    m_window = new vl::frmOptimizer(m_browser, m_host.get());
    m_host->resize(m_window->size());
    m_host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get(), 30000));

    ASSERT_TRUE(showTab(3));
    QString text;
    EXPECT_TRUE(platform::waitUntil([&] { return !(text = optimizerShownText(*m_browser)).trimmed().isEmpty(); },
                                    kOptimizerEngineLoadMs))
        << "a white page";
    EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();

    const QString report =
        writeFile(QStringLiteral("report.html"), "<html><body><p id=t>static</p><script>document.getElementById('t')"
                                                 ".textContent = 'scripted';</script></body></html>");
    ASSERT_TRUE(m_browser->Navigate(QUrl::fromLocalFile(report).toString()));
    EXPECT_TRUE(platform::waitUntil([&] { return optimizerShownText(*m_browser).contains(QStringLiteral("static")); },
                                    kOptimizerEngineLoadMs));
    EXPECT_FALSE(optimizerShownText(*m_browser).contains(QStringLiteral("scripted")));
}

} // namespace
