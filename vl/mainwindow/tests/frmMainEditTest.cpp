/*
 * Drives a real main window through adding, removing, renaming and importing projects and
 * profiles, and checks that the tree's rows, the project list file and the current profile agree
 * afterwards. A test usually writes the list, opens the window, queues the answers to the coming
 * boxes and names, and then triggers a menu action. Answers are taken in queue order, so a box too
 * many or too few gives a later box the wrong one. FullDisk makes writing fail while it lives, to
 * check that a failed change leaves tree, list and folders as they were.
 */
#include "MainWindowFixture.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/FullDisk.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/projects/frmAddWebItem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>

using namespace vl;
using namespace vl::test;
using namespace platform;
using namespace platform::ui;

namespace {

using EditTest = MainWindowTest;

// As tree rows, counted from 0: 0 Alpha, 1 Home, 2 Shop, 3 Beta, 4 Main, 5 Gamma, 6 One. A saved
// list ends in one more empty line, which this text lacks, so a file still equal to kList has not
// been written again, not even with the same names.
constexpr const char* kList = "[Alpha]\r\nHome\r\nShop\r\n[Beta]\r\nMain\r\n[Gamma]\r\nOne\r\n";
// What the box of an import that could not be finished adds to the failure.
const QString kImportTakenBack = "\r\n\r\nNothing of the import has been kept: what it had written is removed.";

TEST_F(EditTest, RemovingAProjectRemovesOnlyItsRows) {
    writeProjectFile(kList);
    open();
    // The tests select project rows in column 0 and profile rows in column 1.
    window()->grdTree->select(3, 0); // Beta
    DialogSeam::queueButton(vbYes);
    window()->menus().mnuFileItem[2]->trigger();
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Are you sure you want to remove this project and all its web site profiles?");
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Question);
    EXPECT_EQ(rows(), (QStringList{"Alpha", "  Home|Alpha", "  Shop|Alpha", "Gamma", "  One|Gamma"}));
    EXPECT_EQ(projectFile(), "[Alpha]\r\nHome\r\nShop\r\n[Gamma]\r\nOne\r\n\r\n");
    // Gamma moved into the place; it is a project row, so the first profile becomes current.
    EXPECT_EQ(window()->grdTree->row(), 1);
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "Home");
}

TEST_F(EditTest, RemovingAProfileSelectsTheRowThatTookItsPlace) {
    writeProjectFile(kList);
    open();
    // Holding the old profile keeps its address from being reused, so the later comparison of
    // pointers proves that another object became current.
    const std::shared_ptr<clsProfile> before = window()->CurrentProfile();
    DialogSeam::queueButton(vbYes);
    window()->grdTree->setFocus();
    window()->tree().RemoveWebProject(); // Home, the current row
    EXPECT_EQ(DialogSeam::lastShown().text, "Are you sure you want to remove this profile?");
    EXPECT_EQ(rows().mid(0, 3), (QStringList{"Alpha", "  Shop|Alpha", "Beta"}));
    EXPECT_NE(window()->CurrentProfile(), before);
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "Shop");
    EXPECT_EQ(window()->ProfileEditor()->Profile(), window()->CurrentProfile());
}

// A removal whose list cannot be saved keeps its rows, as the file keeps them, and says why.
TEST_F(EditTest, ARemovalOnAFullDiskKeepsTheRowsAndSaysWhy) {
    writeProjectFile(kList);
    open();
    const QStringList before = rows();
    for (const int row : {3, 1}) { // the project Beta, the profile Home
        window()->grdTree->select(row, row == 3 ? 0 : 1);
        // Two boxes follow: Yes to the removal, then OK to the message that the list cannot be
        // saved.
        DialogSeam::queueButton(vbYes);
        DialogSeam::queueButton(vbOK);
        {
            // The scope ends the full disk before the checks. The second round can still name row
            // 1 as Home because the first round's rows are all kept.
            const orvel::test::FullDisk full;
            window()->tree().RemoveWebProject();
        }
        EXPECT_EQ(DialogSeam::lastShown().text, "Cannot save " + g_sProjectFile + ": No space left on device");
        EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(projectFile(), kList);
    }
}

// An add whose list cannot be saved goes again before that is said, so that the tree names nothing the list
// does not; the cell and the current profile are where they were.
TEST_F(EditTest, AnAddOnAFullDiskTakesItsRowBackAndSaysWhy) {
    // row and col give the cell selected before the add; menuItem is the File entry used, 1 for a
    // project and 5 for a profile. A profile goes under the project of the selected row: Alpha for
    // row 2, Beta for row 3.
    struct Case {
        const char* what;
        int row, col, menuItem;
    };
    for (const Case& c :
         {Case{"project", 1, 1, 1}, Case{"profile", 2, 1, 5}, Case{"profile of a project row", 3, 0, 5}}) {
        SCOPED_TRACE(c.what);
        writeProjectFile(kList);
        open();
        window()->grdTree->select(c.row, c.col);
        const QStringList before = rows();
        const QString current = window()->CurrentProfile()->WebSite;
        DialogSeam::queueButton(vbOK);
        {
            // Fails for the project list alone, so whatever else the add writes can succeed and
            // has to be undone afterwards.
            const orvel::test::FullDisk full([](const QString& path) { return path.endsWith("/project.ovj"); });
            NameDialogAnswers answers({"Delta"});
            window()->menus().mnuFileItem[c.menuItem]->trigger();
        }
        EXPECT_EQ(DialogSeam::lastShown().text, "Cannot save " + g_sProjectFile + ": No space left on device");
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(projectFile(), kList);
        EXPECT_EQ(window()->grdTree->row(), c.row);
        EXPECT_EQ(window()->grdTree->col(), c.col);
        EXPECT_EQ(window()->CurrentProfile()->WebSite, current);
        EXPECT_NE(window()->CurrentProfile()->WebSite, "Delta");
        // Looks in the places where the three cases could have made a folder: the project itself,
        // then the profile under Alpha and under Beta.
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Delta"));
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha/Delta"));
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Beta/Delta"));
        m_window.reset();
    }
}

// A profile import whose list cannot be saved takes back its row and the folders it made with what it wrote
// into them; a folder that was there before stays. A profile folder left with files in it is never imported
// into: that is refused in words before anything is written.
TEST_F(EditTest, AProfileImportOnAFullDiskTakesBackItsRowAndFolders) {
    const QString profileFile = writeFile("in/Delta.ovs", "[Web Site Info]\r\nTitle=Imported\r\n");
    const QString formFile = writeFile("in/Delta.txt", "Title: Imported\r\n");
    struct Case {
        const char* what;
        int menuItem;
        // Refers to profileFile or formFile above, which outlive the loop.
        const QString& file;
        int row;       // where the cell is: under Alpha (whose folder stands) or on Gamma (which has none)
        bool existing; // Gamma's folder stands, holding a file of its own
    };
    for (const Case& c : {Case{"profile file", 2, profileFile, 1, false}, Case{"web form", 4, formFile, 1, false},
                          Case{"profile file, new project folder", 2, profileFile, 5, false},
                          Case{"web form, new project folder", 4, formFile, 5, false},
                          Case{"folder with a file of its own", 2, profileFile, 5, true}}) {
        SCOPED_TRACE(c.what);
        // Folders left by an earlier round would decide whether Gamma's folder counts as made by
        // the import, so each round starts without them.
        QDir(ProgramFolder() + "Projects").removeRecursively();
        writeProjectFile(kList);
        writeFile("root/vl/Projects/Alpha/Home/Profile.dat", "[Web Site Info]\r\nTitle=Home\r\n");
        if (c.existing)
            writeFile("root/vl/Projects/Gamma/Delta/notes.txt", "mine");
        open();
        // Row 5 is the project row Gamma, row 1 the profile Home under Alpha, so Delta would go
        // into Gamma or Alpha.
        window()->grdTree->select(c.row, c.row == 5 ? 0 : 1);
        const QStringList before = rows();
        DialogSeam::queue(DialogAnswer::openFile(c.file));
        DialogSeam::queueButton(vbOK);
        {
            const orvel::test::FullDisk full([](const QString& path) { return path.endsWith("/project.ovj"); });
            window()->menus().mnuFileImportItem[c.menuItem]->trigger();
        }
        // With Gamma/Delta already standing, the refusal comes before the list is saved, so the
        // full disk is not what is reported. The other four cases get as far as the save and then
        // also say that the import was taken back.
        EXPECT_EQ(DialogSeam::lastShown().text,
                  c.existing ? LeftItemFolderText("Gamma/Delta", ProgramFolder() + "Projects/Gamma/Delta")
                             : "Cannot save " + g_sProjectFile + ": No space left on device" + kImportTakenBack);
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(projectFile(), kList);
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + kImportRecordName));
        EXPECT_EQ(window()->grdTree->row(), c.row);
        EXPECT_NE(window()->CurrentProfile()->WebSite, "Delta");
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha/Delta"));
        EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha/Home/Profile.dat"));
        if (c.existing) {
            EXPECT_EQ(readFile(ProgramFolder() + "Projects/Gamma/Delta/notes.txt"), "mine");
        } else {
            // In the two Alpha cases Gamma never had a folder; in the two Gamma cases the import
            // needs one and must remove it along with Delta.
            EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Gamma"));
        }
        m_window.reset();
    }
}

TEST_F(EditTest, AnsweringNoChangesNothing) {
    writeProjectFile(kList);
    open();
    const QStringList before = rows();
    // First at the current profile Home, then at the project row 0: both kinds of row ask, and No
    // leaves the file unwritten.
    DialogSeam::queueButton(vbNo);
    window()->tree().RemoveWebProject();
    window()->grdTree->select(0, 0);
    DialogSeam::queueButton(vbNo);
    window()->tree().RemoveWebProject();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(projectFile(), kList);
}

TEST_F(EditTest, RemovingEverythingLeavesTwoBytesAndTheStartPage) {
    writeProjectFile("[Alpha]\r\nHome\r\n[Beta]\r\n");
    open();
    // Alpha goes with Home, which leaves no profile anywhere: Beta moves up to row 0 and the
    // window in front is frmProject. The second removal needs no select, because the cell is
    // already on Beta.
    window()->grdTree->select(0, 0);
    DialogSeam::queueButton(vbYes);
    window()->tree().RemoveWebProject();
    EXPECT_EQ(rows(), QStringList{"Beta"});
    EXPECT_EQ(activeName(), "frmProject");
    EXPECT_EQ(window()->grdTree->row(), 0);
    DialogSeam::queueButton(vbYes);
    window()->tree().RemoveWebProject();
    EXPECT_EQ(window()->grdTree->rows(), 0);
    // An empty list is still written out, as the one empty line that ends a saved list.
    EXPECT_EQ(projectFile(), "\r\n");
    EXPECT_TRUE(window()->CurrentProfile()->Project.isEmpty());
    EXPECT_EQ(window()->SelectedType(), "");
    EXPECT_EQ(activeName(), "frmProject");
}

// ---- Imports ----

TEST_F(EditTest, ProjectImportAddsNewProjectsAndSkipsExistingAndBadNames) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    const QString old = writeFile("old/shop.ovs", "[Web Site Info]\r\nTitle=Old shop\r\n");
    // Line by line: the entry before the first heading belongs to no project and is dropped;
    // [alpha] meets Alpha whatever its case, so Lost goes with it; 12=My Site|path gives My Site.
    // My Bare, 3 Other and x=Letter|y are passed over without a box. Bad/Name is refused but New
    // is kept, Bad:Project is refused and 5=Skipped goes with it without a box of its own, and
    // Next comes in with no profiles.
    const QString list = writeFile("old/list.ovj", ("1=Before|" + old +
                                                    "\r\n"
                                                    "[alpha]\r\n1=Lost|" +
                                                    old +
                                                    "\r\n"
                                                    "[New]\r\n"
                                                    "12=My Site|" +
                                                    old +
                                                    "\r\n"
                                                    "My Bare\r\n3 Other\r\nx=Letter|y\r\n"
                                                    "4=Bad/Name|" +
                                                    old +
                                                    "\r\n"
                                                    "[Bad:Project]\r\n5=Skipped|" +
                                                    old +
                                                    "\r\n"
                                                    "[Next]\r\n")
                                                       .toLatin1());
    open();
    DialogSeam::queue(DialogAnswer::openFile(list));
    DialogSeam::queueButton(vbOK); // alpha exists
    DialogSeam::queueButton(vbOK); // Bad/Name
    DialogSeam::queueButton(vbOK); // Bad:Project
    window()->menus().mnuFileImportItem[1]->trigger();
    const QList<ShownDialog>& shown = DialogSeam::shown();
    // The file dialog counts as shown too, hence four entries for three queued buttons.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].title, "Open Previous Version Project file");
    EXPECT_TRUE(shown[1].text.startsWith("A project with the same name"));
    EXPECT_TRUE(shown[2].text.startsWith("The name 'Bad/Name' cannot be imported."));
    EXPECT_TRUE(shown[3].text.startsWith("The name 'Bad:Project' cannot be imported."));
    EXPECT_EQ(rows(), (QStringList{"Alpha", "  Home|Alpha", "New", "  My Site|New", "Next"}));
    EXPECT_EQ(projectFile(), "[Alpha]\r\nHome\r\n[New]\r\nMy Site\r\n[Next]\r\n\r\n");
    // Read through a new object by project and name, so the title comes from what the import
    // stored and not from the window.
    clsProfile imported;
    imported.Project = "New";
    imported.WebSite = "My Site";
    imported.GetSettings();
    EXPECT_EQ(imported.Title, "Old shop");
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "Home"); // the current profile stays
}

// A project import whose list cannot be saved takes back every project it added, with the folders it made;
// a project that was there stays whole.
TEST_F(EditTest, AProjectImportOnAFullDiskTakesBackWhatItAdded) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    writeFile("root/vl/Projects/Alpha/Home/Profile.dat", "[Web Site Info]\r\nTitle=Home\r\n");
    const QString old = writeFile("old/shop.ovs", "[Web Site Info]\r\nTitle=Old shop\r\n");
    // Two profiles in New and a second project without any, so that taking back a single row or
    // folder would not be enough.
    const QString list = writeFile(
        "old/list.ovj", ("[New]\r\n1=My Site|" + old + "\r\n2=Other Site|" + old + "\r\n[Next]\r\n").toLatin1());
    open();
    const QStringList before = rows();
    DialogSeam::queue(DialogAnswer::openFile(list));
    DialogSeam::queueButton(vbOK);
    {
        const orvel::test::FullDisk full([](const QString& path) { return path.endsWith("/project.ovj"); });
        window()->menus().mnuFileImportItem[1]->trigger();
    }
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Cannot save " + g_sProjectFile + ": No space left on device" + kImportTakenBack);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(projectFile(), "[Alpha]\r\nHome\r\n");
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + kImportRecordName));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/New"));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Next"));
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha/Home/Profile.dat"));
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "Home");
}

// File › Exit chosen while a previous version's projects are being imported (it waits in the queue as
// the import runs) is asked only once the import is whole and saved.
TEST_F(EditTest, ExitChosenDuringAProjectImportIsAskedAfterTheImport) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    const QString old = writeFile("old/shop.ovs", "[Web Site Info]\r\nTitle=Old shop\r\n");
    const QString list = writeFile(
        "old/list.ovj", ("[Alpha]\r\n1=Lost|" + old + "\r\n[New]\r\n1=My Site|" + old + "\r\n[Next]\r\n").toLatin1());
    open();
    window()->show();
    DialogSeam::queue(DialogAnswer::openFile(list));
    DialogSeam::queueButton(vbOK); // Alpha exists
    DialogSeam::queueButton(vbNo); // not exiting after all
    // A queued call waits until events are next processed, so Exit comes up inside the import if
    // that processes events, and at the latest in the processEvents below.
    QMetaObject::invokeMethod(window()->menus().mnuFileItem[17], &QAction::trigger, Qt::QueuedConnection);
    window()->menus().mnuFileImportItem[1]->trigger();
    QCoreApplication::processEvents();

    const QList<ShownDialog>& shown = DialogSeam::shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].title, "Open Previous Version Project file");
    EXPECT_TRUE(shown[1].text.startsWith("A project with the same name")) << shown[1].text.toStdString();
    EXPECT_EQ(shown[2].text, "Are you sure you want to exit?");
    EXPECT_EQ(rows(), (QStringList{"Alpha", "  Home|Alpha", "New", "  My Site|New", "Next"}));
    EXPECT_EQ(projectFile(), "[Alpha]\r\nHome\r\n[New]\r\nMy Site\r\n[Next]\r\n\r\n");
    EXPECT_TRUE(window()->isVisible());
}

// The previous version wrote its list on a file system blind to case, with "\": the import opens the
// profile file that is there, as the first run's import does.
TEST_F(EditTest, ProjectImportFindsProfilesWhateverCaseTheListWrote) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    writeFile("old/Shop Files/shop.ovs", "[Web Site Info]\r\nTitle=Old shop\r\n");
    // Every separator is turned round and the letter case of the part under the temporary folder
    // is changed: old/Shop Files/shop.ovs is stored as OLD\shop files\SHOP.OVS behind that
    // folder's path.
    const QString stored = tempPath("OLD/shop files/SHOP.OVS").replace(u'/', u'\\');
    const QString list = writeFile("old/list.ovj", "[New]\r\n1=My Site|" + stored.toLatin1() + "\r\n");
    open();
    DialogSeam::queue(DialogAnswer::openFile(list));
    window()->menus().mnuFileImportItem[1]->trigger();
    EXPECT_EQ(rows(), (QStringList{"Alpha", "  Home|Alpha", "New", "  My Site|New"}));
    clsProfile imported;
    imported.Project = "New";
    imported.WebSite = "My Site";
    imported.GetSettings();
    EXPECT_EQ(imported.Title, "Old shop");
}

TEST_F(EditTest, ProfileImportTakesTheFileNameWithoutItsLastExtension) {
    writeProjectFile("[Alpha]\r\nHome\r\n[Beta]\r\n");
    const QString file = writeFile("in/shop.old.ovs", "[Web Site Info]\r\nTitle=Imported\r\n");
    open();
    // From a project row the import goes directly below it, above Home, and becomes the current
    // profile.
    window()->grdTree->select(0, 0);
    DialogSeam::queue(DialogAnswer::openFile(file));
    window()->menus().mnuFileImportItem[2]->trigger();
    EXPECT_EQ(DialogSeam::lastShown().title, "Open Previous Versions Profile File");
    EXPECT_EQ(rows(), (QStringList{"Alpha", "  shop.old|Alpha", "  Home|Alpha", "Beta"}));
    EXPECT_EQ(window()->grdTree->row(), 1);
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "shop.old");
    EXPECT_EQ(window()->CurrentProfile()->Title, "Imported");
    EXPECT_EQ(projectFile(), "[Alpha]\r\nshop.old\r\nHome\r\n[Beta]\r\n\r\n");
}

TEST_F(EditTest, ProfileImportRefusesExistingAndEmptyNames) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    // HOME.txt gives the name HOME, which counts as the existing Home; .ovs leaves an empty name.
    // Both get the same refusal.
    const QString same = writeFile("in/HOME.txt", "Title: x\r\n");
    const QString empty = writeFile("in/.ovs", "");
    open();
    for (const QString& file : {same, empty}) {
        DialogSeam::queue(DialogAnswer::openFile(file));
        DialogSeam::queueButton(vbOK);
        window()->menus().mnuFileImportItem[4]->trigger();
        EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("A profile with the same name")) << file.toStdString();
    }
    EXPECT_EQ(rows(), (QStringList{"Alpha", "  Home|Alpha"}));
    EXPECT_EQ(projectFile(), "[Alpha]\r\nHome\r\n");
}

} // namespace

namespace {

// The toolbar's Profile button on a project without profiles makes that project's first profile,
// whichever window is in front; it never shows another project's profile.
TEST_F(EditTest, TheProfileButtonOnAnEmptyProjectMakesItsFirstProfile) {
    for (const char* front : {"frmOptimizer", "frmProject", "frmProfile"}) {
        SCOPED_TRACE(front);
        writeProjectFile("[Alpha]\r\nHome\r\n[Beta]\r\n");
        open();
        EXPECT_EQ(window()->CurrentProfile()->WebSite, "Home");
        // After open() frmProfile is in front, so that round needs no step of its own. The ASSERT
        // below stops the test if a round did not start from the window it names.
        if (QLatin1String(front) == QLatin1String("frmOptimizer"))
            window()->menus().mnuToolsItems[1]->trigger();
        else if (QLatin1String(front) == QLatin1String("frmProject"))
            window()->ToolbarMain->clickByKey("Tutorial");
        ASSERT_EQ(activeName(), front);
        // Beta has no profile to show, so the button has to go by the selected row; going by the
        // profile that was current after open() would land in Alpha.
        window()->grdTree->select(findRow("Beta"), 0);
        {
            NameDialogAnswers answers({"Main"});
            DialogSeam::queueButton(vbNo); // no URL now
            window()->ToolbarMain->clickByKey("Website");
        }
        EXPECT_EQ(rows(), (QStringList{"Alpha", "  Home|Alpha", "Beta", "  Main|Beta"}));
        EXPECT_EQ(window()->CurrentProfile()->Project, "Beta");
        EXPECT_EQ(window()->CurrentProfile()->WebSite, "Main");
        EXPECT_EQ(window()->grdTree->row(), findRow("Main"));
        m_window.reset();
    }
}

TEST_F(EditTest, ScriptedAddRenameAndRemoveWriteTheListByteForByte) {
    open();
    EXPECT_EQ(window()->ProfileEditor(), nullptr); // made with the first profile, not at start
    // Used up in this order: project Alpha, profiles Shop and Home, project Beta0, its new name
    // Beta, profile Gone. A step added in between must put its name in the same place here.
    NameDialogAnswers answers({"Alpha", "Shop", "Home", "Beta0", "Beta", "Gone"});
    window()->menus().mnuFileItem[1]->trigger();
    EXPECT_EQ(projectFile(), "[Alpha]\r\n\r\n");
    DialogSeam::queueButton(vbNo); // no URL now
    window()->menus().mnuFileItem[5]->trigger();
    EXPECT_EQ(DialogSeam::lastShown().text, "Do you want to add new URL now?");
    EXPECT_EQ(DialogSeam::lastShown().helpContext, 170);
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "Shop");
    ASSERT_NE(window()->ProfileEditor(), nullptr);
    EXPECT_EQ(window()->ProfileEditor()->Profile(), window()->CurrentProfile());
    window()->grdTree->select(0, 0);
    DialogSeam::queueButton(vbYes);
    window()->menus().mnuFilePopupItems[5]->trigger(); // Home, directly below the project row
    EXPECT_TRUE(calls().contains("frmProfile.AddNewURL"));
    window()->menus().mnuFileItem[1]->trigger(); // Beta0
    window()->menus().mnuFileItem[8]->trigger(); // renamed Beta
    // The rows are now 0 Alpha, 1 Home, 2 Shop, 3 Beta; Home stands above Shop because it was
    // added from the project row.
    window()->grdTree->select(3, 0);
    DialogSeam::queueButton(vbNo);
    window()->menus().mnuFileItem[5]->trigger(); // Gone
    EXPECT_EQ(projectFile(), "[Alpha]\r\nHome\r\nShop\r\n[Beta]\r\nGone\r\n\r\n");
    EXPECT_EQ(window()->CurrentProfile()->Project, "Beta");
    DialogSeam::queueButton(vbYes);
    // Removes Gone, the profile just added and so the current row; the heading of Beta stays in
    // the list without profiles.
    window()->menus().mnuFileItem[6]->trigger();
    EXPECT_EQ(projectFile(), "[Alpha]\r\nHome\r\nShop\r\n[Beta]\r\n\r\n");
}

// The tree as the screen shows it (the window's backing store) against a fresh drawing of it: they
// differ where a change was drawn only in part.
bool treeScreenMatchesRedraw(OutlineGrid* tree) {
    // A few passes, because handling one event can post another, such as a repaint after a layout
    // change.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The screen grab takes window coordinates, so the viewport's corner is mapped from its own
    // (0, 0) to the window first.
    const QPoint at = tree->viewport()->mapTo(tree->window(), QPoint(0, 0));
    const QSize size = tree->viewport()->size();
    const QImage shown = tree->screen()
                             ->grabWindow(tree->window()->winId(), at.x(), at.y(), size.width(), size.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // Both images are brought to the same format, since the comparison would otherwise take a
    // difference in format for one in content.
    const QImage drawn = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A failed grab gives a null image and counts as a mismatch, not as a pass.
    return !shown.isNull() && shown == drawn;
}

// Pixels of `area` that stand out from the colour most of it has: the strokes of a readable text.
int treeVisibleInk(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    // The most frequent colour is taken as the background, so the count works on a plain row and
    // on a highlighted one alike. most starts at -1, so the first colour is accepted whatever its
    // count.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int ink = 0;
    // lightness() runs from 0 to 255. Black on white differs by 255 and counts, while a pale edge
    // pixel of 200 on 255 differs by 55 and does not; the bool is added as 0 or 1. An empty area
    // gives 0.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += std::abs(QColor(image.pixel(x, y)).lightness() - QColor(background).lightness()) > 80;
    return ink;
}

TEST_F(EditTest, NewProjectsShowTheirNamesAtOnceWithinThePane) {
    open();
    window()->show();
    OutlineGrid* tree = window()->grdTree;
    const QString longName = QStringLiteral("A project whose name is far longer than the tree pane is wide");
    NameDialogAnswers answers({"Alpha", longName});
    window()->menus().mnuFileItem[1]->trigger();
    EXPECT_TRUE(treeScreenMatchesRedraw(tree));
    window()->menus().mnuFileItem[1]->trigger();
    ASSERT_EQ(tree->rows(), 2);
    EXPECT_TRUE(treeScreenMatchesRedraw(tree));
    // Both names readable, the new current one too, where they run on from the outline column.
    const QImage drawn = tree->viewport()->grab().toImage();
    // Looks at a strip 30 pixels wide that starts 40 in from the cell's left edge; more than 5
    // contrasting pixels there count as readable text.
    for (int row : {0, 1}) {
        const QRect cell = tree->visualRect(tree->model()->index(row, 0));
        EXPECT_GT(treeVisibleInk(drawn, QRect(cell.left() + 40, cell.top(), 30, cell.height())), 5) << "row " << row;
    }
    // The names run on from the narrow outline column over the names column, which ends at the pane's
    // edge: a name too long ends there with an ellipsis, and nothing lies beyond to scroll to.
    EXPECT_EQ(tree->columnWidth(0) + tree->columnWidth(1), tree->viewport()->width());
    // Makes sure that Alpha with its 40 pixel start fits the pane, so that the short name is not
    // cut because the pane is too narrow.
    EXPECT_GT(tree->viewport()->width(), tree->fontMetrics().horizontalAdvance("Alpha") + 40);
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0);
    for (int row : {0, 1}) {
        const QRect name = tree->visualRect(tree->model()->index(row, 1));
        // The click falls in the names column, beyond the outline, and must make the row current
        // without scrolling the tree sideways.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, name.center());
        EXPECT_EQ(tree->row(), row);
        EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
        EXPECT_TRUE(treeScreenMatchesRedraw(tree)) << "after a click on row " << row;
    }
}

TEST_F(EditTest, RenamingTheCurrentProfilesRowsCarriesTheCurrentProfile) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    // Both folder trees are made beforehand, since a rename can move only what exists; the empty
    // Profile.dat shows that the content goes along.
    for (const char* folder : {"Projects/Alpha/Home", "Reports/Alpha/Home"})
        ASSERT_TRUE(QDir().mkpath(ProgramFolder() + folder));
    QFile profile(ProgramFolder() + "Projects/Alpha/Home/Profile.dat");
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.close();
    open();
    NameDialogAnswers answers({"Site", "Site 2"});
    // Kept to check that renaming changes the names inside the same object rather than putting a
    // newly loaded profile in its place.
    const std::shared_ptr<clsProfile> current = window()->CurrentProfile();
    window()->grdTree->select(0, 0);
    window()->tree().EditWebItem(3); // the project
    window()->grdTree->select(1, 1);
    // Cleared so that the list holds what the profile's rename alone calls: one ResetTitle.
    calls().clear();
    window()->tree().EditWebItem(3); // the profile
    EXPECT_EQ(window()->CurrentProfile(), current);
    EXPECT_EQ(current->Project, "Site");
    EXPECT_EQ(current->WebSite, "Site 2");
    EXPECT_EQ(calls(), QStringList{"frmProfile.ResetTitle"});
    EXPECT_EQ(projectFile(), "[Site]\r\nSite 2\r\n\r\n");
    // The folders went with the names, the profile's file with them.
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + "Projects/Site/Site 2/Profile.dat"));
    EXPECT_TRUE(QFileInfo(ProgramFolder() + "Reports/Site/Site 2").isDir());
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha"));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Reports/Alpha"));
}

TEST_F(EditTest, CancelledNameDialogWritesNothing) {
    writeProjectFile(kList);
    open();
    // The dialog gets an empty answer as the cancel. The file must stay as it was, without the
    // empty line a save would add.
    NameDialogAnswers answers({""});
    window()->tree().EditWebItem(1);
    EXPECT_EQ(projectFile(), kList);
}

} // namespace
