// The player's hooks with the real browser engine against a local web server that logs its requests.
#include "kit/player/QzActions.h"
#include "kit/player/QzObjects.h"
#include "kit/player/XFBuilder.h"
#include "kit/player/tests/PlayerWindowTestSupport.h"
#include "platform/EventLoop.h"
#include "platform/webengine/WebEngineBrowser.h"
#include "tests/support/LocalServer.h"

#include <QWebEngineView>
#include <utility>

using namespace kit;
using namespace playertest;
using platform::waitUntil;

namespace {

constexpr int kLoadTimeoutMs = 30000;

class PlayerCommandsEngineTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        TXFBuilder::SetBrowserFactory({});
        // The page tries to leave for the blocked page by itself.
        writeFile("site/go.html", "<html><head><title>Go</title></head><body>"
                                  "<script>setTimeout(function () { location.href = '/blocked.html'; }, 200);"
                                  "</script></body></html>");
        writeFile("site/blocked.html", "<html><head><title>Blocked</title></head><body>blocked</body></html>");
        writeFile("site/after.html", "<html><head><title>After</title></head><body>after</body></html>");
        ASSERT_TRUE(m_server.start("/usr/bin/python3", {ORVEL_TEST_DATA_DIR "/agent_log_server.py", "{port}",
                                                        tempPath("site"), tempPath("requests.log")}))
            << m_server.errorString().toStdString();
    }

    QString page(const QString& name) const { return QString("http://127.0.0.1:%1/%2").arg(m_server.port()).arg(name); }

    // The paths the server was asked for.
    QStringList requestedPaths() const {
        QStringList paths;
        for (const QString& line :
             QString::fromUtf8(readFile(tempPath("requests.log"))).split('\n', Qt::SkipEmptyParts))
            paths << line.section('\t', 1, 1);
        return paths;
    }

    orvel::test::LocalServer m_server;
};

TEST_F(PlayerCommandsEngineTest, AUrlAndCancelHookLeavesNoRequestForItsPage) {
    m_startPage = page("go.html");
    QString design = kFixtureDesign;
    design.replace("Object=Hooks\nend", "Object=Hooks\nHook=blocked.html\nObject=Action\nTarget=Edit1\nCommand=Set "
                                        "Text\nParameter=from <_Main Web.url_>\nSource=URL and Cancel\nFuzzy=1\n"
                                        "Cancel=1\nend\nend");
    writeDesign(design, false);
    TXFBuilder* player = play();
    auto* edit = qobject_cast<TQzEdit*>(player->FindObject("Edit1"));
    ASSERT_TRUE(edit);
    // The page's own attempt fired the hook while the view still showed the page.
    ASSERT_TRUE(waitUntil([&] { return edit->Text() == "from " + page("go.html"); }, kLoadTimeoutMs))
        << edit->Text().toStdString();

    // A navigation the design asks for is held back the same way; the next one goes.
    TQzAction action(player);
    action.Target = "Main Web";
    action.Command = "Navigate to Target";
    action.Parameter = page("blocked.html");
    action.Execute();
    action.Parameter = page("after.html");
    action.Execute();
    ASSERT_TRUE(waitUntil([&] { return requestedPaths().contains("/after.html"); }, kLoadTimeoutMs));
    EXPECT_TRUE(waitUntil([&] { return player->Web()->LocationURL() == page("after.html"); }, kLoadTimeoutMs));
    EXPECT_EQ(requestedPaths().filter("blocked").size(), 0) << requestedPaths().join(' ').toStdString();
    EXPECT_EQ(requestedPaths().filter("/go.html").size(), 1);

    // The zoom levels of the classic range, a number outside it taken to its nearest end.
    QWebEngineView* view = qobject_cast<platform::web::WebEngineBrowser*>(player->Web())->view();
    action.Command = "Zoom";
    for (const auto& [level, factor] : {std::pair{"4", 1.5}, {"-3", 0.75}, {"not a number", 0.75}, {"2", 1.0}}) {
        action.Parameter = level;
        action.Execute();
        EXPECT_DOUBLE_EQ(view->zoomFactor(), factor) << level;
    }
}

} // namespace
