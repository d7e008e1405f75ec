// The web search and site statistics windows inside the real main window: opened by the Tools menu and the
// toolbar, and handed the next profile when the user selects another web site.
#include "vl/mainwindow/tests/MainWindowFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/FakeWebBrowser.h"
#include "vl/ranking/frmSearch.h"
#include "vl/ranking/frmSiteStats.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace vl;

namespace {

class MainWindowSiteStatsTest : public vl::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        RegisterFormFactory(QStringLiteral("frmSearch"),
                            [](QWidget* parent) { return new frmSearch(new platform::web::FakeWebBrowser, parent); });
        RegisterFormFactory(QStringLiteral("frmSiteStats"), [](QWidget* parent) {
            return new frmSiteStats(new platform::web::FakeWebBrowser, parent);
        });
        for (const char* site : {"Home", "Shop"}) {
            clsProfile profile;
            profile.Project = QStringLiteral("Alpha");
            profile.WebSite = QLatin1String(site);
            profile.Keywords = QStringLiteral("kw ") + QLatin1String(site);
            profile.SaveSettings();
        }
        writeProjectFile("[Alpha]\r\nHome\r\nShop\r\n");
    }
};

} // namespace

TEST_F(MainWindowSiteStatsTest, TheToolsOpenOnTheCurrentProfileAndFollowTheSelection) {
    open();
    window()->show();
    window()->ToolbarMain->clickByKey("Stats");
    auto* stats = dynamic_cast<frmSiteStats*>(window()->ActiveChild());
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->lblFormTitle->text(), "Site Stats - Home");
    stats->txtUsername->setText(QStringLiteral("home user"));
    stats->txtPassword->setText(QStringLiteral("home secret"));

    // Another web site: the boxes go to the first one's file, the second one's login is shown.
    window()->grdTree->select(findRow(QStringLiteral("Shop")), 1);
    ASSERT_EQ(window()->ActiveChild(), stats);
    EXPECT_EQ(stats->lblFormTitle->text(), "Site Stats - Shop");
    EXPECT_EQ(stats->txtUsername->text(), "");
    clsProfile home;
    home.Project = QStringLiteral("Alpha");
    home.WebSite = QStringLiteral("Home");
    QString user, password, site;
    qint16 autoLogin = 0;
    home.LoadSiteStats(user, password, site, autoLogin);
    EXPECT_EQ(user, "home user");
    EXPECT_EQ(password, "home secret");

    // No engine file here: the window says so and opens all the same.
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    window()->menus().mnuToolsItems[8]->trigger();
    auto* search = dynamic_cast<frmSearch*>(window()->ActiveChild());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->cboKeywords->currentText(), "kw Shop");
    EXPECT_EQ(window()->ToolForm(QStringLiteral("frmSiteStats")), nullptr);
}

// The Add Tracking Code tab's Site Number and Web Site are kept with the profile: after File › Exit and a
// new start both are shown as typed; a profile that kept none shows "http://".
TEST_F(MainWindowSiteStatsTest, TheTrackingCodesSiteNumberAndWebSiteAreKeptOverARestart) {
    open()->show();
    window()->ToolbarMain->clickByKey("Stats");
    auto* stats = dynamic_cast<frmSiteStats*>(window()->ActiveChild());
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->txtDomain->text(), "http://");
    stats->txtSiteNumber->setText(QStringLiteral("4711"));
    stats->txtDomain->setText(QStringLiteral("http://127.0.0.1:18811/site/"));
    platform::ui::DialogSeam::queueButton(platform::vbYes); // "Are you sure you want to exit?"
    window()->menus().mnuFileItem[17]->trigger();
    EXPECT_FALSE(window()->isVisible());
    m_window.reset();

    open()->show();
    window()->ToolbarMain->clickByKey("Stats");
    stats = dynamic_cast<frmSiteStats*>(window()->ActiveChild());
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->txtSiteNumber->text(), "4711");
    EXPECT_EQ(stats->txtDomain->text(), "http://127.0.0.1:18811/site/");
    window()->grdTree->select(findRow(QStringLiteral("Shop")), 1);
    EXPECT_EQ(stats->txtSiteNumber->text(), "");
    EXPECT_EQ(stats->txtDomain->text(), "http://");
}
