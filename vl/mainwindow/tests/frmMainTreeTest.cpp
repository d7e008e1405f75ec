/*
 * Drives the main window through its project tree, stored position and exit question, checking
 * what it shows and what it writes back. A test prepares the project list file and the registry
 * preferences, calls open(), and then compares tree rows, the current cell, the calls recorded
 * from the editor, or the rewritten file. The preparation has to come before open(), because the
 * tree fill, the remembered profile and the position are all settled there. Tests that close the
 * window queue the dialog's answer first. The restart test at the end needs a real window manager
 * and is skipped without one.
 */
#include "MainWindowFixture.h"

#include "platform/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/support/WindowManager.h"
#include "vl/foundation/clsPreference.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScreen>

using namespace vl;
using namespace vl::test;
using namespace platform;
using namespace platform::ui;
using platform::RegistryRoot;

namespace {

// The default "<missing>" keeps an absent value apart from one stored as an empty string. The exit
// tests depend on that: answering No must leave "<missing>", while leaving without a profile must
// store "".
QString readPreference(const char* name) {
    return platform::registry::readString(RegistryRoot::CurrentUser, clsPreference::PreferenceKey(),
                                          QString::fromLatin1(name), QStringLiteral("<missing>"));
}
// A failed ASSERT_TRUE returns from this helper only; the calling test is marked failed but runs
// on.
void writePreference(const char* name, const QString& value) {
    ASSERT_TRUE(platform::registry::setString(RegistryRoot::CurrentUser, clsPreference::PreferenceKey(),
                                              QString::fromLatin1(name), value));
}

using TreeTest = MainWindowTest;

TEST_F(TreeTest, FillSortsProjectsAndProfilesAndKeepsEachProfileUnderItsProject) {
    // Mixed case, padding and a blank line are deliberate. By character code "Site 2" would
    // precede "site"; the expected order has "site" first because case is ignored and the shorter
    // name wins.
    writeProjectFile("[Site 2]\r\nzeta\r\nAlpha\r\n\r\n[site]\r\nMid\r\n  Padded  \r\n[ Beta ]\r\n");
    open();
    EXPECT_EQ(rows(), (QStringList{"Beta", "site", "  Mid|site", "  Padded|site", "Site 2", "  Alpha|Site 2",
                                   "  zeta|Site 2"}));
    // Without a remembered profile the first profile row in sorted order becomes current.
    EXPECT_EQ(window()->grdTree->row(), findRow("Mid"));
    // Projects sit in column 0 and profiles in column 1, so the column tells which kind of row is
    // current.
    EXPECT_EQ(window()->grdTree->col(), 1);
    EXPECT_EQ(window()->CurrentProfile()->Project, "site");
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "Mid");
    EXPECT_EQ(window()->SelectedType(), "Profile");
    // Trimmed names are what the next save writes.
    window()->tree().SaveProjects();
    // The blank line between the projects is not kept; the saved list ends with one blank line
    // instead.
    EXPECT_EQ(projectFile(), "[Beta]\r\n[site]\r\nMid\r\nPadded\r\n[Site 2]\r\nAlpha\r\nzeta\r\n\r\n");
}

TEST_F(TreeTest, SavingWritesTheListByteForByte) {
    // The input is unsorted and uses bare line feeds; the saved file must be sorted and use CR LF
    // throughout.
    writeProjectFile("[Beta]\n[Alpha]\nShop\nHome\n");
    open();
    window()->tree().SaveProjects();
    EXPECT_EQ(projectFile(), "[Alpha]\r\nHome\r\nShop\r\n[Beta]\r\n\r\n");
}

TEST_F(TreeTest, RememberedProfileIsSelectedAndOpenedInTheEditor) {
    // The remembered names differ in case from the file's, and "Home" exists in both projects, so
    // the match must ignore case and use project and profile together.
    writePreference("LastProject", "beta");
    writePreference("LastWebSite", "SHOP");
    writeProjectFile("[Alpha]\r\nHome\r\n[Beta]\r\nShop\r\nHome\r\n");
    open();
    // Sorted rows are Alpha 0, Home 1, Beta 2, Home 3, Shop 4.
    EXPECT_EQ(window()->grdTree->row(), 4);
    EXPECT_EQ(window()->CurrentProfile()->Project, "Beta");
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "Shop");
    EXPECT_EQ(activeName(), "frmProfile");
    // The whole call list is compared, so the profile must be handed over before Prepare, and each
    // must happen exactly once.
    EXPECT_EQ(calls(), (QStringList{"frmProfile.Profile:Beta/Shop", "frmProfile.Prepare"}));
    EXPECT_EQ(window()->tree().ProfileRow(), 4);
}

TEST_F(TreeTest, RememberedProfileThatIsGoneFallsBackToTheFirstProfile) {
    writePreference("LastProject", "Alpha");
    writePreference("LastWebSite", "Gone");
    writeProjectFile("[Beta]\r\nB1\r\n[Alpha]\r\nA1\r\n");
    open();
    // B1 comes first in the file, but the sorted tree is Alpha, A1, Beta, B1, which makes A1 the
    // first profile.
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "A1");
}

TEST_F(TreeTest, NoListFileLeavesTheTreeEmptyWithoutStartPage) {
    open();
    EXPECT_EQ(window()->grdTree->rows(), 0);
    EXPECT_EQ(window()->grdTree->row(), -1);
    EXPECT_EQ(window()->StartPage(), nullptr);
    // A profile object exists even when no row is current; its names are simply empty.
    EXPECT_TRUE(window()->CurrentProfile());
    EXPECT_TRUE(window()->CurrentProfile()->Project.isEmpty());
}

TEST_F(TreeTest, ProjectsWithoutProfilesOpenTheStartPageOnTheFirstProject) {
    writeProjectFile("[Zed]\r\n[Abc]\r\n");
    open();
    EXPECT_EQ(rows(), (QStringList{"Abc", "Zed"}));
    EXPECT_EQ(activeName(), "frmProject");
    EXPECT_EQ(window()->grdTree->row(), 0);
    EXPECT_EQ(window()->grdTree->col(), 0);
    EXPECT_EQ(window()->SelectedType(), "Project");
    EXPECT_EQ(frmProject::Action(), ""); // the fill sets no Action
}

TEST_F(TreeTest, ServicesAnswerWithoutRegardToCase) {
    writeProjectFile("[Alpha]\r\nHome\r\n[Beta]\r\n");
    open();
    EXPECT_TRUE(window()->tree().ProjectExists("ALPHA"));
    // "Home" is a profile, so the project lookup must not match profile rows.
    EXPECT_FALSE(window()->tree().ProjectExists("Home"));
    EXPECT_TRUE(window()->tree().WebSiteExists("home", "alpha"));
    EXPECT_FALSE(window()->tree().WebSiteExists("Home", "Beta"));
    // An empty profile name counts as existing, even in a project that has no profiles.
    EXPECT_TRUE(window()->tree().WebSiteExists("", "Beta"));
    EXPECT_EQ(window()->tree().GetFirstWebSiteRow(), 1);
}

TEST_F(TreeTest, RefreachURLsReachesTheEditorHoldingThatProfileOnly) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    open();
    // Opening the window already recorded editor calls; clearing them leaves only what
    // RefreachURLs causes.
    calls().clear();
    window()->RefreachURLs("Alpha", "Shop");
    EXPECT_TRUE(calls().isEmpty());
    window()->RefreachURLs("alpha", "HOME");
    EXPECT_EQ(calls(), QStringList{"frmProfile.RefreachURL"});
}

TEST_F(TreeTest, CollapsingAProjectSwapsItsPicture) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    open();
    OutlineGrid* tree = window()->grdTree;
    // The state is set explicitly, so the test does not depend on how the fill leaves the project.
    tree->setIsCollapsed(0, OutlineGrid::CollapsedState::Expanded);
    // Equal cache keys mean the cell holds the very same image, not just one that looks alike.
    EXPECT_EQ(tree->cellPicture(0, 0).cacheKey(), window()->tree().ImgWebProjectOpen().cacheKey());
    tree->setIsCollapsed(0, OutlineGrid::CollapsedState::Collapsed);
    EXPECT_EQ(tree->cellPicture(0, 0).cacheKey(), window()->tree().ImgWebProjectClose().cacheKey());
    EXPECT_EQ(tree->cellPicture(1, 1).cacheKey(), window()->tree().ImgWebSite().cacheKey());
}

// ---- Position and closing ----

struct PositionCase {
    const char* stored;
    // True when the stored text must be ignored and the window takes its design size, centred.
    bool design;
};

class PositionTest : public MainWindowTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionTest, MainFormPosIsRestoredOnlyWhenItHasFourParts) {
    if (QString::fromLatin1(GetParam().stored) != "<none>")
        writePreference("MainFormPos", QString::fromLatin1(GetParam().stored));
    open();
    // A stored position keeps its own size; otherwise the first size.
    EXPECT_EQ(window()->size(), GetParam().design ? QSize(666, 565) : QSize(666, 531));
    if (GetParam().design) {
        // Centring a throwaway widget of the same size gives the expected place on whatever screen
        // the test runs.
        QWidget probe;
        probe.resize(666, 565);
        centerForm(&probe);
        EXPECT_EQ(window()->pos(), probe.pos());
    } else {
        // The stored -120,-60 must not leave the window at negative coordinates.
        EXPECT_EQ(window()->pos(), QPoint(0, 0));
    }
}

// Three and five parts are both refused. The accepted case is in twips, 15 to a pixel: 9990 / 15 =
// 666 and 7965 / 15 = 531.
INSTANTIATE_TEST_SUITE_P(Cases, PositionTest,
                         ::testing::Values(PositionCase{"<none>", true}, PositionCase{"", true},
                                           PositionCase{"0,0,9990", true}, PositionCase{"0,0,9990,7965,1", true},
                                           PositionCase{"-120,-60,9990,7965", false}));

TEST_F(TreeTest, MainFormPosThatIsNoNumberKeepsTheDesignPositionAndIsLogged) {
    // Four parts pass the count, but two are not numbers. The valid height 7965 must not be
    // applied either, so the height stays 565 and not 531.
    writePreference("MainFormPos", "a,b,9990,7965");
    open();
    EXPECT_EQ(window()->size(), QSize(666, 565));
    EXPECT_TRUE(errorLog().startsWith("SetFormPosition_Error: ")) << errorLog().toStdString();
}

TEST_F(TreeTest, ExitAnsweredNoWritesNothing) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    open();
    // The answer is queued first because close() asks the question before it returns.
    DialogSeam::queueButton(vbNo);
    EXPECT_FALSE(window()->close());
    EXPECT_EQ(DialogSeam::lastShown().text, "Are you sure you want to exit?");
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Information);
    EXPECT_EQ(readPreference("MainFormPos"), "<missing>");
    EXPECT_EQ(readPreference("LastProject"), "<missing>");
    EXPECT_EQ(activeName(), "frmProfile");
}

TEST_F(TreeTest, ExitStoresTheCurrentProfileAndThePosition) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    // All four values are multiples of 15 (10, 20, 600 and 520 pixels), so converting to pixels
    // and back loses nothing.
    writePreference("MainFormPos", "150,300,9000,7800");
    open();
    DialogSeam::queueButton(vbYes);
    EXPECT_TRUE(window()->close());
    EXPECT_EQ(readPreference("LastProject"), "Alpha");
    EXPECT_EQ(readPreference("LastWebSite"), "Home");
    EXPECT_EQ(readPreference("MainFormPos"), "150,300,9000,7800");
    EXPECT_TRUE(calls().contains("frmProfile.SaveProfile")); // the editor closed first, saving
}

// Under a real window manager the frame is added around the window after it is shown; the stored
// position and size must not grow by it from one start to the next.
class GeometryDisplayTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Skipping here leaves out the test body, but TearDown still runs, so stop() is also
        // called after a failed start.
        if (const QString why = m_wm.start(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    void TearDown() override {
        m_wm.stop();
        MainWindowTest::TearDown();
    }

    // Shows the window and waits until the manager has framed and placed it.
    void showFramed() {
        window()->show();
        // Running out of time does not fail here; the caller's check that frame and inside differ
        // reports it.
        const QDeadlineTimer deadline(30000);
        while (window()->frameGeometry() == window()->geometry() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Moves and resizes may still arrive after the frame appears, so events are handled a
        // little longer before anything is measured.
        const QDeadlineTimer settle(300);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QString closeAndRead() {
        DialogSeam::queueButton(vbYes);
        EXPECT_TRUE(window()->close());
        // Destroying the closed window lets the next open() stand for a fresh start of the
        // program.
        m_window.reset();
        return readPreference("MainFormPos");
    }

    orvel::test::WindowManager m_wm;
};

TEST_F(GeometryDisplayTest, PositionAndSizeSurviveRestarts) {
    writePreference("MainFormPos", "1500,1200,12000,9000");
    open();
    showFramed();
    ASSERT_NE(window()->frameGeometry(), window()->geometry()) << "the manager framed the window";
    // The first start's outer and inner rectangles are the reference for each later start.
    const QRect frame = window()->frameGeometry();
    const QRect inside = window()->geometry();
    const QString stored = closeAndRead();
    EXPECT_EQ(stored, "1500,1200,12000,9000");

    // Each start reads what the previous one stored, so a shift by the frame's size would show and
    // add up.
    for (int start = 0; start < 2; ++start) {
        open();
        showFramed();
        EXPECT_EQ(window()->frameGeometry(), frame) << "start " << start;
        EXPECT_EQ(window()->geometry(), inside) << "start " << start;
        EXPECT_EQ(closeAndRead(), stored) << "start " << start;
    }
}

TEST_F(TreeTest, ExitWithoutProfileStoresEmptyNames) {
    // An old name is stored first, so the test shows that it is overwritten with "" and not merely
    // left alone.
    writePreference("LastProject", "Old");
    open();
    DialogSeam::queueButton(vbYes);
    EXPECT_TRUE(window()->close());
    EXPECT_EQ(readPreference("LastProject"), "");
    EXPECT_EQ(readPreference("LastWebSite"), "");
}

} // namespace
