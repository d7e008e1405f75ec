// The player with the real browser engine against pages of a local web server that logs each request
// with its user agent. A view costs much memory: these tests are few.
#include "kit/player/QzObjects.h"
#include "kit/player/QzRegistry.h"
#include "kit/player/XFBuilder.h"
#include "kit/player/tests/PlayerWindowTestSupport.h"
#include "platform/EventLoop.h"
#include "tests/support/LocalServer.h"

#include <QDir>
#include <QSignalBlocker>
#include <QSignalSpy>

using namespace kit;
using namespace playertest;
using platform::waitUntil;

namespace {

// The engine wants OpenGL contexts shared with the application, set before the test main makes it.
const bool kShareContexts = [] {
    // This runs while static objects are initialised, before main; the lambda returns a value just
    // so that a constant can hold the call.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

constexpr int kLoadTimeoutMs = 30000;

// Swaps the base class's fake views for the real engine and serves a small site from the temporary
// folder. The tests judge the player by the server's request log as well as by its own state.
class PlayerWindowEngineTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Must follow the base SetUp, which installs the factory for fake views; an empty factory
        // takes its place.
        TXFBuilder::SetBrowserFactory({});
        writeFile("site/start.html", "<html><head><title>Start</title></head><body>start</body></html>");
        // The page closes itself 300 ms after its script has run, and not while it is still
        // loading.
        writeFile("site/close.html",
                  "<html><head><title>Bye</title></head><body>"
                  "<script>setTimeout(function () { window.close(); }, 300);</script></body></html>");
        writeFile("site/popup.html", "<html><head><title>Popup</title></head><body>"
                                     "<script>window.open('/second.html');</script></body></html>");
        writeFile("site/second.html", "<html><head><title>Second</title></head><body>second</body></html>");
        ASSERT_TRUE(m_server.start("/usr/bin/python3", {ORVEL_TEST_DATA_DIR "/agent_log_server.py", "{port}",
                                                        tempPath("site"), tempPath("requests.log")}))
            << m_server.errorString().toStdString();
    }

    QString page(const QString& name) const { return QString("http://127.0.0.1:%1/%2").arg(m_server.port()).arg(name); }

    // The requests the server logged: "GET\t/path\tuser agent" each.
    QStringList requests() const {
        // A log that does not exist yet counts as no requests, so polling may begin before the
        // first one arrives.
        QFile log(tempPath("requests.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The tabs on both sides make the path match whole: "/start.html" does not match a request for
    // "/start.html?x".
    bool waitForRequest(const QString& path) const {
        return waitUntil([&] { return requests().join('\n').contains("GET\t" + path + "\t"); }, kLoadTimeoutMs);
    }

    // Outlives the players: TearDown clears them, and the server goes later with the fixture
    // object.
    orvel::test::LocalServer m_server;
};

} // namespace

TEST_F(PlayerWindowEngineTest, TheStartPageIsFetchedWithTheDesignsUserAgent) {
    // Set before writeDesign, which puts the address in place of "@START@".
    m_startPage = page("start.html");
    writeDesign(kFixtureDesign, true);
    TXFBuilder* player = play();
    ASSERT_TRUE(waitForRequest("/start.html")) << requests().join('\n').toStdString();
    EXPECT_EQ(player->size(), QSize(400, 300));
    const QStringList lines = requests().filter("GET\t/start.html\t");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), "GET\t/start.html\tOrvelPlayerTest/7.1 (fixture)");
    EXPECT_TRUE(waitUntil([&] { return player->MainWeb()->LastTitle == "Start"; }, kLoadTimeoutMs));
}

TEST_F(PlayerWindowEngineTest, APageClosingItsWindowClosesThePlayerAfterKeepingTheEditsText) {
    m_startPage = page("close.html");
    QString design = kFixtureDesign;
    design.replace("Style=Simple", "Style=Registry Buffered");
    writeDesign(design, false);
    TXFBuilder* player = play();
    auto* edit = qobject_cast<TQzEdit*>(player->FindObject("Edit1"));
    ASSERT_TRUE(edit && edit->LineEdit());
    {
        // Not through a change of the text: the closing itself must keep it.
        const QSignalBlocker quiet(edit->LineEdit());
        edit->LineEdit()->setText("kept at closing");
    }
    // Nothing may be stored yet, or the value found after the closing would prove nothing.
    EXPECT_FALSE(LoadEditText("Edit1").has_value());
    EXPECT_TRUE(waitUntil([&] { return !player->isVisible(); }, kLoadTimeoutMs));
    EXPECT_EQ(LoadEditText("Edit1"), "kept at closing");
}

TEST_F(PlayerWindowEngineTest, NewWindowAllowOpensASecondPlayerWindowOnThePagesAddress) {
    m_startPage = page("popup.html");
    writeDesign(kFixtureDesign, false);
    TXFBuilder* player = play();
    QSignalSpy opened(player, &TXFBuilder::NewPlayerWindow);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, kLoadTimeoutMs));
    std::unique_ptr<TXFBuilder> second(opened.first().first().value<TXFBuilder*>());
    // The unique_ptr owns the second window; if closing deleted it as well, it would be destroyed
    // twice.
    second->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(waitForRequest("/second.html"));
    EXPECT_TRUE(waitUntil([&] { return second->Web()->LocationURL() == page("second.html"); }, kLoadTimeoutMs));
    // The second window shows the page's address, not the design's start page again.
    EXPECT_EQ(requests().filter("GET\t/popup.html\t").size(), 1);
    // The opening window must stay on its own page.
    EXPECT_EQ(player->Web()->LocationURL(), page("popup.html"));
}

TEST_F(PlayerWindowEngineTest, OtherNewWindowChoicesOpenThePagesAddressInTheDesktopsBrowser) {
    // The desktop's handler is a script here that notes what it was given.
    const QString bin = tempPath("bin");
    QDir().mkpath(bin);
    const QString handler =
        writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
    // A command is taken from PATH only if it is executable, so the script needs the owner's
    // execute bit.
    QFile::setPermissions(handler, QFile::permissions(handler) | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The script's folder goes in front, so that its xdg-open is found before an installed one.
    qputenv("PATH", bin.toLocal8Bit() + ":" + oldPath);

    m_startPage = page("popup.html");
    QString design = kFixtureDesign;
    design.replace("NewWindow=Allow", "NewWindow=New Process");
    writeDesign(design, false);
    TXFBuilder* player = play();
    QSignalSpy opened(player, &TXFBuilder::NewPlayerWindow);
    const bool handed = waitUntil([&] { return QFile::exists(bin + "/opened"); }, kLoadTimeoutMs);
    // Restored before the assertion, which leaves the test when it fails and would hand the
    // changed PATH to later tests.
    qputenv("PATH", oldPath);
    ASSERT_TRUE(handed);
    // The shell creates the file before printf fills it, so its existence alone does not mean that
    // the address is there.
    EXPECT_TRUE(waitUntil([&] { return readFile(bin + "/opened") == page("second.html").toUtf8() + "\n"; }, 30000))
        << readFile(bin + "/opened").toStdString();
    // With this choice the player must not announce a window of its own.
    EXPECT_TRUE(opened.isEmpty());
    // The page itself was not fetched by the player.
    EXPECT_TRUE(requests().filter("GET\t/second.html\t").isEmpty());
}
