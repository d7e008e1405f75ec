// The web ranking window inside the real main window: opened by the toolbar's Ranking button on the current
// profile, driving the main window's progress bar and status text, and saving when another tool replaces it.
#include "vl/mainwindow/tests/MainWindowFixture.h"

#include "platform/EventLoop.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/ranking/frmZevIdidide.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace vl;
using orvel::test::LocalServer;

namespace {

class MainWindowRankingTest : public vl::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        RegisterFormFactory(QStringLiteral("frmZevIdidide"), [](QWidget* parent) { return new frmZevIdidide(parent); });
        const QString support =
            QFileInfo(orvel::test::supportFile(QStringLiteral("http_test_server.py"))).absolutePath();
        ASSERT_TRUE(m_server.start(orvel::test::python(),
                                   {QStringLiteral(ORVEL_TEST_DATA_DIR "/fake_engine.py"), QStringLiteral("{port}"),
                                    support, QStringLiteral(ORVEL_TEST_DATA_DIR "/engine/")},
                                   0, 60000))
            << m_server.errorString().toStdString();
        g_oPreference().setConnections(10);
        g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
        QDir().mkpath(WindowsFolder());
        QFile engines(g_sRankingEngineFile);
        ASSERT_TRUE(engines.open(QIODevice::WriteOnly));
        engines.write("[Markets]\r\n1=Main\r\n[Main]\r\n1=Fake One\r\n[Fake One]\r\nEngineURL=http://127.0.0.1:" +
                      QByteArray::number(m_server.port()) +
                      "/pages/search.html?\r\nQueryKeyword1=q=\r\nResultStartString=<!--results-->\r\n"
                      "ResultEndString=<!--/results-->\r\nSectionstart=<div class=r>\r\nSectionEnd=</div>\r\n"
                      "beginTitle=<b>\r\nendTitle=</b>\r\nbeginURL=<i>\r\nendURL=</i>\r\n"
                      "beginMatches=<div class=count>\r\nendMatches=</div>\r\nNextPage1=>Next</a>\r\n");
        engines.close();
        clsProfile profile;
        profile.Project = QStringLiteral("Alpha");
        profile.WebSite = QStringLiteral("Home");
        profile.Keywords = QStringLiteral("blue widgets");
        profile.NumLinks = 10;
        profile.URL.emplace();
        clsURL url;
        url.setURL(QStringLiteral("http://www.bluewidgets.example/"));
        profile.URL->add(url, url.URL());
        profile.SaveSettings();
        writeProjectFile("[Alpha]\r\nHome\r\n");
    }
    void TearDown() override {
        m_window.reset();
        m_server.stop();
        MainWindowTest::TearDown();
    }

    LocalServer m_server;
};

TEST_F(MainWindowRankingTest, ToolbarOpensTheWindowAndItsCheckDrivesTheStatusBar) {
    open();
    window()->show();
    window()->ToolbarMain->clickByKey("Ranking");
    auto* ranking = dynamic_cast<frmZevIdidide*>(window()->ActiveChild());
    ASSERT_TRUE(ranking);
    EXPECT_EQ(ranking->lblFormTitle->text(), QStringLiteral("Web Ranking - Home"));
    EXPECT_EQ(ranking->Keyword(), QStringLiteral("blue widgets"));

    ranking->lvwRanking->listItems().item(1)->setData(0, Qt::CheckStateRole, Qt::Checked);
    int highest = 0;
    QObject::connect(window()->prgProgress, &QProgressBar::valueChanged,
                     [&](int v) { highest = std::max(highest, v); });
    QTest::mouseClick(ranking->cmdStart, Qt::LeftButton);
    ASSERT_TRUE(platform::waitUntil(
        [&] { return window()->staStatus->panelText(1) == QStringLiteral("Look up completed"); }, 60000));
    EXPECT_EQ(window()->prgProgress->maximum(), 2);
    EXPECT_EQ(highest, 2);
    EXPECT_FALSE(window()->prgProgress->isVisible());

    // Another tool replaces the window, which saves as it closes.
    window()->ToolbarMain->clickByKey("MetaTag");
    EXPECT_EQ(activeName(), QStringLiteral("frmMetatag"));
    EXPECT_EQ(window()->ToolForm(QStringLiteral("frmZevIdidide")), nullptr);
    const QString folder = ProgramFolder() + QStringLiteral("Projects/Alpha/Home/");
    // The engine has no EngineKey: its own help link counts too, so the site stands 4th.
    EXPECT_TRUE(readFile(folder + QStringLiteral("blue widgets.wrk")).startsWith("Fake One#;1,234#;4#;#;"));
    EXPECT_TRUE(readFile(folder + QStringLiteral("Profile.dat")).contains("[Web Ranking]\r\nFake One=-1\r\n"));
}

} // namespace
