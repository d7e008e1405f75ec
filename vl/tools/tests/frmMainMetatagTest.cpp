// The meta tag editor inside the real main window: moving from one profile to another, in another
// project, writes each profile only with its own meta tag folder.
#include "vl/mainwindow/tests/MainWindowFixture.h"

#include "platform/ui/Toolbar.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/tools/frmMetatag.h"

#include <QAction>
#include <QDir>

using namespace vl;

namespace {

class MainWindowMetatagTest : public vl::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        RegisterFormFactory(QStringLiteral("frmMetatag"), [](QWidget* parent) { return new frmMetatag(parent); });
    }
    static QString profileFile(const QString& project, const QString& site) {
        return ProgramFolder() + "Projects/" + project + "/" + site + "/Profile.dat";
    }
    static QString storedFolder(const QString& project, const QString& site) {
        return ReadIniValue(profileFile(project, site), " Metatag", "defaultPath");
    }
    QString folder(const QString& name) const {
        const QString path = tempPath(name);
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(MainWindowMetatagTest, EachProfileKeepsItsOwnFolder) {
    writeProjectFile("[Alpha]\r\nHome\r\n[Beta]\r\nMain\r\nNone\r\n");
    const QString alpha = folder("alpha-pages");
    const QString beta = folder("beta-pages");
    for (const auto& [project, site, path] : {std::tuple{"Alpha", "Home", alpha}, std::tuple{"Beta", "Main", beta}}) {
        clsProfile profile;
        profile.Project = project;
        profile.WebSite = site;
        ASSERT_TRUE(profile.SaveMetatag(path));
    }
    open();
    window()->show();
    window()->ToolbarMain->clickByKey("MetaTag");
    auto* editor = qobject_cast<frmMetatag*>(window()->ToolForm(QStringLiteral("frmMetatag")));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->txtFolder->text(), alpha);

    window()->grdTree->select(findRow("Main"), 1);
    EXPECT_EQ(editor->txtFolder->text(), beta);
    window()->grdTree->select(findRow("None"), 1);
    window()->grdTree->select(findRow("Home"), 1);
    EXPECT_EQ(editor->txtFolder->text(), alpha);
    m_window.reset();

    EXPECT_EQ(storedFolder("Alpha", "Home"), alpha);
    EXPECT_EQ(storedFolder("Beta", "Main"), beta);
    EXPECT_EQ(storedFolder("Beta", "None"), "") << "a profile the user chose no folder for";
}

} // namespace
