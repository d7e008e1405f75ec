// The keyword windows inside the real main window: its Keywords menu shows the library modeless and the
// builder modal.
#include "vl/mainwindow/tests/MainWindowFixture.h"

#include "vl/foundation/modGlobals.h"
#include "vl/tools/frmKeywordBuilder.h"
#include "vl/tools/frmKeywordLibrary.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace vl;

namespace {

class MainWindowKeywordsTest : public vl::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // As the program registers them.
        RegisterFormFactory(QStringLiteral("frmKeywordLibrary"), [](QWidget* parent) {
            auto* window = new frmKeywordLibrary(parent);
            // Both windows delete themselves once closed, so a pointer to one must not be used
            // after that.
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        RegisterFormFactory(QStringLiteral("frmKeywordBuilder"), [](QWidget* parent) {
            auto* dialog = new frmKeywordBuilder(parent);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            return dialog;
        });
        g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
    }
};

TEST_F(MainWindowKeywordsTest, TheKeywordsMenuOpensTheLibraryAndTheBuilder) {
    open();
    window()->show();
    window()->menus().mnuKeywordItems[1]->trigger();
    // The library is modeless: trigger() returns while it is still open, so it can be looked up
    // and checked directly.
    auto* library = qobject_cast<frmKeywordLibrary*>(window()->ToolForm(QStringLiteral("frmKeywordLibrary")));
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->isVisible());
    EXPECT_TRUE(QFileInfo(ProgramFolder() + "KeywordLibrary").isDir());

    bool builderShown = false;
    // Queued before the menu item is triggered, because the modal builder holds trigger() until it
    // closes. The click on Close ends that wait, and the flag shows that the builder really was
    // the active modal window.
    QTimer::singleShot(0, [&] {
        if (auto* builder = qobject_cast<frmKeywordBuilder*>(QApplication::activeModalWidget())) {
            builderShown = true;
            builder->cmdClose->click();
        }
    });
    window()->menus().mnuKeywordItems[2]->trigger();
    EXPECT_TRUE(builderShown);
    // Closed here by the test, after the last use of the pointer.
    library->close();
}

} // namespace
