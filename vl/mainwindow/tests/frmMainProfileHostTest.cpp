#include "MainWindowFixture.h"

#include "platform/ui/StatusBar.h"
#include "vl/projects/frmProfile.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

using namespace vl;
using namespace vl::test;

namespace {

using ProfileHostTest = MainWindowTest;

TEST_F(ProfileHostTest, TheRealEditorWritesItsEditsWhenTheTreeSwitchesProfile) {
    QFile countries(ProgramFolder() + "country.ovs");
    ASSERT_TRUE(countries.open(QIODevice::WriteOnly));
    countries.write("[Country Name]\r\nUnited States=US\r\n[Country Code]\r\nUS=United States\r\n");
    countries.close();
    RegisterFormFactory(QStringLiteral("frmProfile"), [](QWidget* parent) { return new frmProfile(parent); });
    writeProjectFile("[Alpha]\r\nHome\r\nShop\r\n");
    open()->show();

    auto* editor = dynamic_cast<frmProfile*>(window()->ProfileEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->host(), static_cast<ProfileEditorHost*>(window()));
    ASSERT_NE(editor->Profile(), nullptr);
    EXPECT_EQ(editor->Profile()->WebSite, "Home");
    EXPECT_EQ(editor->lblFormTitle->text(), "Web Site Profile - Home");

    editor->txtSiteTitle->setText("Home page");
    window()->grdTree->select(findRow("Shop"), 1);
    EXPECT_EQ(editor->Profile()->WebSite, "Shop");
    EXPECT_EQ(editor->txtSiteTitle->text(), "");
    ASSERT_TRUE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha/Home/Profile.dat"));
    clsProfile saved;
    saved.Project = "Alpha";
    saved.WebSite = "Home";
    saved.GetSettings();
    EXPECT_EQ(saved.Title, "Home page");
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha/Shop/Profile.dat"));

    // What the editor's online commands use of the window.
    ProfileEditorHost* host = editor->host();
    host->setStatusText("Connecting to http://example.org ...");
    EXPECT_EQ(window()->staStatus->panelText(1), "Connecting to http://example.org ...");
    host->showProgress(0, 4, 1);
    EXPECT_FALSE(window()->prgProgress->isHidden());
    EXPECT_EQ(window()->prgProgress->maximum(), 4);
    host->setProgressValue(3);
    EXPECT_EQ(window()->prgProgress->value(), 3);
    host->hideProgress();
    EXPECT_TRUE(window()->prgProgress->isHidden());
    EXPECT_EQ(host->hostWindow(), window());
}

} // namespace
