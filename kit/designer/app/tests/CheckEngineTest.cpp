// Check with the real browser engine against a local web server: the played design asks the server for
// its start page. A view costs much memory: one test.
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/LocalServer.h"

using namespace kit;
using namespace designertest;

namespace {

// The engine wants OpenGL contexts shared with the application, set before the test main makes it.
const bool kShareContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

class CheckEngineTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        TXFBuilder::SetBrowserFactory({});
    }
};

TEST_F(CheckEngineTest, TheCheckedDesignFetchesItsStartPageFromTheServer) {
    writeFile("site/start.html", "<html><head><title>Start</title></head><body>start</body></html>");
    orvel::test::LocalServer server;
    ASSERT_TRUE(server.start("/usr/bin/python3", {"-u", "-m", "http.server", "{port}", "--bind", "127.0.0.1",
                                                  "--directory", tempPath("site")}))
        << server.errorString().toStdString();
    TMainForm* m = start();
    m->NewButClick();
    m->Project()->MainWeb()->Startpage = QString("http://127.0.0.1:%1/start.html").arg(server.port());
    m->CheckButClick();
    ASSERT_EQ(m->State(), TMainForm::Checking);
    EXPECT_TRUE(platform::waitUntil([&] { return server.output().contains("GET /start.html"); }, 30000))
        << server.output().toStdString();
    m->CheckButClick();
    EXPECT_EQ(m->State(), TMainForm::ProjectOpen);
    platform::ui::DialogSeam::queueButton(platform::vbNo);
    quit();
}

} // namespace
