// The link popularity window from the real main window: the Tools menu shows its one instance, and the
// main window's close unloads it, even in the middle of a check, which writes its state.
#include "vl/mainwindow/tests/MainWindowFixture.h"
#include "vl/mainwindow/tests/SigtermInABox.h"

#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/ranking/frmLinkPopularity.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>

using namespace vl;
using orvel::test::LocalServer;
using platform::ui::DialogSeam;
using vl::test::SigtermInABoxTest;

namespace {

// As the program registers it.
void registerLinkPopularity() {
    RegisterFormFactory(QStringLiteral("frmLinkPopularity"), [](QWidget* parent) {
        auto* window = new frmLinkPopularity(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

class MainWindowLinkPopularityTest : public vl::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        registerLinkPopularity();
        writeProjectFile("[Alpha]\r\nHome\r\n");
    }

    static frmLinkPopularity* shownWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<frmLinkPopularity*>(w); found && found->isVisible())
                return found;
        return nullptr;
    }
};

} // namespace

TEST_F(MainWindowLinkPopularityTest, ToolsMenuShowsOneWindowThatTheMainWindowUnloads) {
    LocalServer server; // holds every engine query: the check is still running when the main window closes
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    const QByteArray domain = "127.0.0.1:" + QByteArray::number(server.port());
    writeFile("root/windows/ovreng4.dat", "[LinkPopularity]\r\n1=Holder\r\n[Holder]\r\nEngineURL=http://" + domain +
                                              "/hang?\r\nQueryKeyword1=q=\r\n");
    g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
    writeFile("root/windows/vlsysdmf.dmc", "[Domain]\r\nLast=1\r\n1=" + domain + "\r\n");
    g_oPreference().setConnections(10);

    open();
    window()->show();
    window()->menus().mnuToolsItems[7]->trigger();
    QPointer<frmLinkPopularity> first = shownWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), nullptr) << "a window of its own";
    window()->menus().mnuToolsItems[7]->trigger();
    EXPECT_EQ(shownWindow(), first.data()) << "the one instance";

    first->lvwLinkPopularity->listItems().item(1)->setData(0, Qt::CheckStateRole, Qt::Checked);
    first->tlbLinkPopularity->clickByKey(QStringLiteral("Start"));
    // The online test has answered; the engine query is held.
    ASSERT_TRUE(platform::waitUntil([&] { return first->isRunning() && first->prgProgress->value() >= 2; }, 30000));
    EXPECT_EQ(first->progressMaximum(), 3);
    first->tlbLinkPopularity->clickByKey(QStringLiteral("Close"));
    EXPECT_TRUE(first->isVisible()) << "Close is not taken during a check";

    DialogSeam::queueButton(platform::vbYes);
    EXPECT_TRUE(window()->close());
    platform::waitUntil([&] { return first.isNull(); }, 5000);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(readFile(ProgramFolder() + QStringLiteral("LinkPopularity.dat")),
              "Domain=" + domain + "\r\nselected=-1\r\nOnline=0\r\nHolder=\r\n\r\n");
}

// The link popularity window opened from the Tools menu without its engine data: its making says so in a box, and
// the program is ended while that box is open.
ORVEL_TEST_CHILD(sigtermInTheLinkPopularityBox) {
    vl::test::setUpMainWindowStandIns();
    registerLinkPopularity();
    g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
    return vl::test::endBySigtermInTheBoxOf([](frmMain& window) { window.menus().mnuToolsItems[7]->trigger(); });
}

// SIGTERM while the link popularity window says its engine data is missing: vl ends by itself with nothing more
// shown; the window's making that the end interrupted touches nothing the end let go.
TEST_F(SigtermInABoxTest, SigtermWhileTheLinkPopularityWindowSaysItsEngineDataIsMissingEndsCleanly) {
    expectCleanEnd("sigtermInTheLinkPopularityBox", {}, "Engine Data file is missing or corrupted");
}
