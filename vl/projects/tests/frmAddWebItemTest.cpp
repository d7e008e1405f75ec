/*
 * Drives the add-and-rename dialog through its own widgets and checks what it leaves in the tree,
 * on disk and in message boxes. The fixture owns a host with a two-level grid; open() selects a
 * cell, builds a dialog for one action and shows it, then submit() types a name and clicks OK. The
 * work is done within that click, so the answer to an expected message box must be queued
 * beforehand. Action 1 adds a project, 2 adds a web site profile and 3 renames the current row.
 */
#include "vl/projects/frmAddWebItem.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/OutlineGrid.h"
#include "tests/support/DeniedFolder.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/WebItemHost.h"
#include "vl/projects/clsProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <unistd.h>

using namespace vl;
using platform::ui::DialogSeam;
using platform::ui::MsgBoxIcon;
using platform::ui::OutlineGrid;

namespace {

// The main window's side of the dialog: a real outline grid with the row model of projects and
// profiles, and a record of what the dialog asked of the window.
class TreeHost : public WebItemHost {
public:
    TreeHost() {
        m_projectPicture.fill(Qt::yellow);
        m_sitePicture.fill(Qt::blue);
        grid.setCols(2);
        // With no fixed rows or columns, row 0 is the first project and column 0 holds project
        // names, which is the numbering the tests use.
        grid.setFixedRows(0);
        grid.setFixedCols(0);
        grid.setRows(0);
        // Selection changes are recorded as "row,col" unless the dialog has raised the blocking
        // flag. The list therefore shows what an unblocked main window would react to, not each
        // movement of the current cell.
        QObject::connect(&grid, &OutlineGrid::rowColChange, [this] {
            if (!rowColChangeBlocked)
                rowChangesSeen << QString("%1,%2").arg(grid.row()).arg(grid.col());
        });
    }

    OutlineGrid* grdTree() override { return &grid; }
    QPixmap ImgWebProjectOpen() const override { return m_projectPicture; }
    QPixmap ImgWebSite() const override { return m_sitePicture; }
    // Keeps repeated values too, so a test can check the exact sequence of calls and not just the
    // final state of the flag.
    void setGrdRowColChange(bool value) override {
        rowColChangeBlocked = value;
        flagHistory << value;
    }
    // Notes the current cell at the moment of the call, which shows whether the dialog had already
    // moved the selection when it asked for the reset.
    void ResetChildForm() override { resets << QString("%1,%2").arg(grid.row()).arg(grid.col()); }

    void addProject(const QString& name) {
        grid.addItem(name);
        const int row = grid.rows() - 1;
        // Project rows carry the fixed text "Root" as data, while profile rows carry their
        // project's name. The profiles of a project named "Root" then hold the same data as a
        // project row, so the outline level and the subtotal mark have to tell the two kinds
        // apart.
        grid.setRowData(row, QString("Root"));
        grid.setRowOutlineLevel(row, 0);
        grid.setIsSubtotal(row, true);
        grid.setCellPicture(row, 0, m_projectPicture);
    }
    // Appends at the end of the grid, so it has to follow the addProject() call of its own
    // project. The leading tab leaves column 0 empty and puts the name in column 1; Bakery in Shop
    // reads "|Bakery|Shop|1" in rows().
    void addProfile(const QString& project, const QString& name) {
        grid.addItem("\t" + name);
        const int row = grid.rows() - 1;
        grid.setRowData(row, project);
        grid.setRowOutlineLevel(row, 1);
        grid.setCellPicture(row, 1, m_sitePicture);
    }
    // Each row as "col0|col1|data|level".
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < grid.rows(); ++r)
            out << grid.textMatrix(r, 0) + "|" + grid.textMatrix(r, 1) + "|" + grid.rowData(r).toString() + "|" +
                       QString::number(grid.rowOutlineLevel(r));
        return out;
    }

    OutlineGrid grid;
    bool rowColChangeBlocked = false;
    QList<bool> flagHistory;
    QStringList rowChangesSeen;
    QStringList resets;
    // Copies of a QPixmap share its cache key until one of them is modified. Comparing keys thus
    // shows that a cell holds this very picture, without comparing pixels.
    qint64 projectPictureKey() const { return m_projectPicture.cacheKey(); }
    qint64 sitePictureKey() const { return m_sitePicture.cacheKey(); }

private:
    QPixmap m_projectPicture{16, 16};
    QPixmap m_sitePicture{16, 16};
};

using orvel::test::DeniedFolder;

} // namespace

class frmAddWebItemTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        fillTree();
        host.grid.show();
    }
    // Gives the row numbers used throughout: 0 Shop, 1 Bakery, 2 Main Site, 3 Blog, 4 Diary. The
    // projects are deliberately out of name order, so a test can tell an appended or untouched
    // tree from a sorted one.
    void fillTree() {
        host.grid.setRows(0);
        host.addProject("Shop");
        host.addProfile("Shop", "Bakery");
        host.addProfile("Shop", "Main Site");
        host.addProject("Blog");
        host.addProfile("Blog", "Diary");
    }
    // The dialog goes first because it was built on the host. The preference instance is dropped
    // so that a setting changed by one test does not carry over to the next, and the logs are
    // closed before the base class tears down.
    void TearDown() override {
        dialog.reset();
        SetPreferenceInstance(nullptr);
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Shows a dialog for `action` as the main window does, with the tree's cell (row, col) current.
    frmAddWebItem& open(int action, int row = -1, int col = 0) {
        // A negative row leaves the current cell as it is, which is what a test with an empty tree
        // needs.
        if (row >= 0)
            host.grid.select(row, col);
        // Cleared after the selection above, so the list holds just the changes that come from the
        // dialog. The flag history and the resets are not cleared here; a test that opens several
        // dialogs and checks them has to do that itself.
        host.rowChangesSeen.clear();
        // The new dialog is constructed before the assignment destroys the previous one, so for a
        // moment two dialogs refer to the same host.
        dialog = std::make_unique<frmAddWebItem>(host);
        // The action has to be set before the dialog is shown, as the captions and the prefilled
        // name depend on it.
        dialog->setAction(action);
        dialog->show();
        return *dialog;
    }
    // Types `name` and presses OK.
    void submit(const QString& name) {
        dialog->txtName->setText(name);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    }
    // Plain joining works because ProgramFolder() ends with a separator. The same place is
    // "root/vl/" in the paths given to writeFile(), so "root/vl/Projects/Shop" there is
    // folder("Projects/Shop") here.
    static QString folder(const QString& relative) { return ProgramFolder() + relative; }
    // Has to return void because ASSERT_TRUE leaves the function with a bare return. It ends this
    // helper alone; the calling test runs on after a failure.
    static void makeFolder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(folder(relative))); }
    static QString errorLog() { return QString::fromUtf8(readFile(ErrorLogPath())); }

    // Declared before the dialog: members are destroyed in reverse order, so the host outlives a
    // dialog that is still there.
    TreeHost host;
    std::unique_ptr<frmAddWebItem> dialog;
};

TEST_F(frmAddWebItemTest, LoadingSetsCaptionsByAction) {
    struct Case {
        int action;
        const char* caption;
        const char* prompt;
        // A null description means that the label must be hidden, as it is for a rename.
        const char* description;
    } const cases[] = {
        {1, "Add New Project", "Please enter a project name:",
         "A project is a Folder which may contain one or more 'Website Profiles'. You need to create a Project first "
         "before you create a 'Website Profile'."},
        {2, "Add New Web site", "Please enter a Web Site Profile name:",
         "A web site profile contains your website details information for submission or other web promotion "
         "functions. You need to create a Web Site Profile under the Project folder and enter your web site details "
         "information before you can doing submission or other functions."},
        {3, "Rename", "Please enter a new name:", nullptr},
    };
    for (const Case& c : cases) {
        open(c.action, 2, 1);
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(dialog->lblwebitem->text(), c.prompt);
        EXPECT_EQ(dialog->lblDescription->isVisible(), c.description != nullptr) << c.action;
        if (c.description) {
            EXPECT_EQ(dialog->lblDescription->text(), c.description);
        }
        // Cell (2,1) is Main Site. A rename starts from that name, while both add actions start
        // with an empty box although the same cell is current.
        EXPECT_EQ(dialog->txtName->text(), c.action == 3 ? "Main Site" : "") << c.action;
        EXPECT_TRUE(dialog->cmdOK->isDefault());
        dialog->hideWithCancel();
    }
    // Renaming: the prompt moves to the top and the name box 100 twips below it.
    EXPECT_EQ(dialog->lblwebitem->y(), platform::ui::twipsToPixels(120));
    // QRect::bottom() is the last row inside the rectangle, hence the 1. A label at y 8 with
    // height 20 has bottom 27, and the gap starts at 28.
    EXPECT_EQ(dialog->txtName->y(), dialog->lblwebitem->geometry().bottom() + 1 + platform::ui::twipsToPixels(100));
}

TEST_F(frmAddWebItemTest, RefusedNamesShowTheirMessageAndKeepTheDialogOpen) {
    struct Case {
        int action;
        int row, col;
        const char* name;
        const char* message;
        MsgBoxIcon icon;
    } const cases[] = {
        {1, 0, 0, "", "Please enter a name.", MsgBoxIcon::Information},
        {1, 0, 0, "a\\b", "The name cannot contain any of the following characters:\r\n\r\n\\ / : * ? < > |",
         MsgBoxIcon::Critical},
        {2, 0, 0, "a|b", "The name cannot contain any of the following characters:\r\n\r\n\\ / : * ? < > |",
         MsgBoxIcon::Critical},
        {3, 0, 0, "say \"hi\"", "The name cannot contain any of the following characters:\r\n\r\n\\ / : * ? < > |",
         MsgBoxIcon::Critical},
        {1, 0, 0, "..", "The name cannot be \".\" or \"..\" and cannot begin with \"[\".", MsgBoxIcon::Critical},
        {2, 0, 0, "[Shop]", "The name cannot be \".\" or \"..\" and cannot begin with \"[\".", MsgBoxIcon::Critical},
        {1, 0, 0, "bLOG", "The name you entered already exists. Please re-enter a new name.", MsgBoxIcon::Information},
        // A profile row selected: the name is checked within its project.
        {2, 1, 1, "MAIN site", "The name you entered already exists. Please re-enter a new name.",
         MsgBoxIcon::Information},
        // A rename to the item's own name, in another case, finds the item itself.
        {3, 2, 1, "main SITE", "The name you entered already exists. Please re-enter a new name.",
         MsgBoxIcon::Information},
        {3, 3, 0, "shop", "The name you entered already exists. Please re-enter a new name.", MsgBoxIcon::Information},
    };
    // One snapshot serves the whole loop, since no refused name may alter the tree.
    const QStringList before = host.rows();
    for (const Case& c : cases) {
        open(c.action, c.row, c.col);
        // Queued before the click because the message box appears while OK is being handled.
        DialogSeam::queueButton(platform::vbOK);
        submit(QString::fromUtf8(c.name));
        const auto shown = DialogSeam::lastShown();
        EXPECT_EQ(shown.text, c.message) << c.name;
        EXPECT_EQ(shown.icon, c.icon) << c.name;
        EXPECT_EQ(shown.title, dialog->windowTitle()) << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        // A refusal is not a cancel: the user can correct the name and press OK again in the same
        // dialog.
        EXPECT_FALSE(dialog->Cancelled());
        EXPECT_EQ(host.rows(), before) << c.name;
    }
    // A case that put up a second box would push the total above the number of cases, which
    // looking at the last box alone would not reveal.
    EXPECT_EQ(DialogSeam::shown().size(), std::size(cases));
}

TEST_F(frmAddWebItemTest, NewWebSiteInAnEmptyTreeAsksForAProjectFirst) {
    host.grid.setRows(0);
    open(2);
    DialogSeam::queueButton(platform::vbOK);
    // The name itself is acceptable, so the refusal can come only from the lack of a project to
    // put it in.
    submit("Site");
    EXPECT_EQ(DialogSeam::lastShown().text, "Please create a Project folder first before adding a web site profile.");
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(host.grid.rows(), 0);
}

TEST_F(frmAddWebItemTest, NewProjectIsAppendedUnsortedAndSelected) {
    // A profile of Blog is current, yet the project goes after the last row: the five rows 0 to 4
    // become six and the new one is row 5. Name order would have put Diary between Blog and Shop.
    open(1, 4, 1);
    submit("Diary"); // a project may bear a profile's name
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Cancelled());
    EXPECT_EQ(host.rows().last(), "Diary||Root|0");
    const int row = host.grid.rows() - 1;
    EXPECT_EQ(row, 5);
    EXPECT_TRUE(host.grid.isSubtotal(row));
    EXPECT_EQ(host.grid.isCollapsed(row), OutlineGrid::CollapsedState::Expanded);
    EXPECT_EQ(host.grid.cellPicture(row, 0).cacheKey(), host.projectPictureKey());
    // The selection reaches the main window as any selection does.
    EXPECT_EQ(host.rowChangesSeen, QStringList({"5,0"}));
    EXPECT_TRUE(host.resets.isEmpty());
}

TEST_F(frmAddWebItemTest, NewWebSiteLandsInNameOrderWithinTheSelectedRowsProject) {
    struct Case {
        int row, col;
        bool keepProfileData;
        QStringList resets;
        // The first true blocks selection events while the row goes in and the last false lifts
        // the block. The middle value decides whether the final selection is heard: true with the
        // preference on, so the move from (0,0) to (2,1) goes unrecorded, and false with it off,
        // so the move from (1,1) is recorded as "2,1".
        QList<bool> flags;
        QStringList rowChanges;
    } const cases[] = {
        // A profile row selected: into its project; the new, empty profile becomes current. The new row
        // sorts into the selected row's place, so the selection does not move.
        {2, 1, false, {"2,1"}, {true, false, false}, {}},
        // The project row selected, with the preference on: the main window re-targets its profile itself.
        {0, 0, true, {}, {true, true, false}, {}},
        // With the preference off the final selection reaches the main window as any selection does.
        {1, 1, false, {"2,1"}, {true, false, false}, {"2,1"}},
    };
    for (const Case& c : cases) {
        // Each pass adds Cakes, so the tree is rebuilt first; otherwise the second pass would be
        // refused for a duplicate name.
        fillTree();
        g_oPreference().setKeepProfileData(c.keepProfileData ? 1 : 0);
        host.flagHistory.clear();
        host.resets.clear();
        open(2, c.row, c.col);
        submit("Cakes");
        EXPECT_EQ(host.rows(), QStringList({"Shop||Root|0", "|Bakery|Shop|1", "|Cakes|Shop|1", "|Main Site|Shop|1",
                                            "Blog||Root|0", "|Diary|Blog|1"}));
        EXPECT_EQ(host.grid.row(), 2);
        EXPECT_EQ(host.grid.col(), 1);
        EXPECT_EQ(host.grid.cellPicture(2, 1).cacheKey(), host.sitePictureKey());
        // The picture belongs in column 1 beside the profile name. Column 0 is where projects have
        // theirs.
        EXPECT_TRUE(host.grid.cellPicture(2, 0).isNull());
        EXPECT_FALSE(host.grid.isSubtotal(2));
        EXPECT_EQ(host.resets, c.resets);
        EXPECT_EQ(host.flagHistory, c.flags);
        // Only the final selection may reach the main window, and only with the preference off.
        EXPECT_EQ(host.rowChangesSeen, c.rowChanges);
    }
}

TEST_F(frmAddWebItemTest, NewWebSiteMayReuseANameOfAnotherProject) {
    // Column 0 of a profile row is empty, so the project has to be found from the row and not from
    // the current cell's text.
    open(2, 4, 0);
    submit("bakery");
    EXPECT_FALSE(dialog->isVisible());
    // The order ignores case: by character code "bakery" (b is 98) would come after "Diary" (D is
    // 68), but it is expected before it.
    EXPECT_EQ(host.rows().mid(3), QStringList({"Blog||Root|0", "|bakery|Blog|1", "|Diary|Blog|1"}));
}

TEST_F(frmAddWebItemTest, CancelEscAndTheCloseBoxLeaveCancelledAndTheTree) {
    const QStringList before = host.rows();
    for (int way = 0; way < 3; ++way) {
        open(1, 0, 0);
        // A usable name is typed first, so a way of closing that wrongly accepted it would show up
        // as an extra row.
        dialog->txtName->setText("New");
        if (way == 0)
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(dialog->txtName, Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_TRUE(dialog->Cancelled()) << way;
        EXPECT_FALSE(dialog->isVisible()) << way;
        EXPECT_EQ(host.rows(), before) << way;
    }
}

TEST_F(frmAddWebItemTest, RenamingAProjectRenamesItsFoldersAndItsProfileRows) {
    clsProfile saved;
    saved.Project = "Shop";
    saved.WebSite = "Main Site";
    saved.Title = "Harbour shop";
    // Saving through the profile class puts real settings under the old project name, which the
    // end of the test reads back under the new one.
    saved.SaveSettings();
    writeFile("root/vl/Reports/Shop/Main Site/index.html", "report");

    open(3, 0, 0);
    EXPECT_EQ(dialog->txtName->text(), "Shop");
    submit("Anchor Store");

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder("Projects/Shop")));
    EXPECT_FALSE(QFileInfo::exists(folder("Reports/Shop")));
    EXPECT_EQ(readFile(folder("Reports/Anchor Store/Main Site/index.html")), "report");
    // Sorted by project name; the profile rows follow their project.
    EXPECT_EQ(host.rows(), QStringList({"Anchor Store||Root|0", "|Bakery|Anchor Store|1", "|Main Site|Anchor Store|1",
                                        "Blog||Root|0", "|Diary|Blog|1"}));
    EXPECT_EQ(host.grid.row(), 0);
    EXPECT_EQ(host.grid.col(), 0);
    // The project was at row 0 and sorts to row 0 again, so the main window must hear of no
    // selection change, whatever happened while the rows were rearranged.
    EXPECT_TRUE(host.rowChangesSeen.isEmpty());

    // The profile under its new project name reads what was saved under the old one.
    clsProfile moved;
    // Both names are taken from the tree instead of being written out, so this also proves that
    // the tree and the folders on disk agree after the rename.
    moved.Project = host.grid.rowData(2).toString();
    moved.WebSite = host.grid.textMatrix(2, 1);
    moved.GetSettings();
    EXPECT_EQ(moved.Title, "Harbour shop");
}

TEST_F(frmAddWebItemTest, RenamingAProfileRenamesItsFoldersInsideItsProject) {
    makeFolder("Projects/Shop/Bakery");
    makeFolder("Reports/Shop/Bakery");
    makeFolder("Projects/Blog/Bakery"); // the same name in another project stays

    open(3, 1, 1);
    submit("Rolls");

    EXPECT_TRUE(QFileInfo(folder("Projects/Shop/Rolls")).isDir());
    EXPECT_TRUE(QFileInfo(folder("Reports/Shop/Rolls")).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder("Projects/Shop/Bakery")));
    EXPECT_TRUE(QFileInfo(folder("Projects/Blog/Bakery")).isDir());
    EXPECT_EQ(host.rows(),
              QStringList({"Shop||Root|0", "|Main Site|Shop|1", "|Rolls|Shop|1", "Blog||Root|0", "|Diary|Blog|1"}));
    // Rolls sorts after Main Site, so the row moves from 1 to 2 and the selection has to follow
    // the renamed item, not stay at its old position.
    EXPECT_EQ(host.grid.row(), 2);
    EXPECT_EQ(host.grid.col(), 1);
}

TEST_F(frmAddWebItemTest, RenamingWithoutFoldersChangesOnlyTheTree) {
    open(3, 3, 0);
    submit("Anchor");
    // The project moves from row 3 to row 0 and takes Diary along; a sort of single rows would
    // tear the two apart.
    EXPECT_EQ(host.rows(), QStringList({"Anchor||Root|0", "|Diary|Anchor|1", "Shop||Root|0", "|Bakery|Shop|1",
                                        "|Main Site|Shop|1"}));
    EXPECT_EQ(host.grid.row(), 0);
    // A rename has nothing to move here and must not create a folder for the new name.
    EXPECT_FALSE(QFileInfo::exists(folder("Projects/Anchor")));
}

TEST_F(frmAddWebItemTest, RenameOntoAnExistingFolderChangesNothing) {
    // "Projects": the folder of the new name is there (not in the tree); it is neither replaced nor merged.
    writeFile("root/vl/Projects/Shop/Main Site/Profile.dat", "old");
    writeFile("root/vl/Projects/Store/keep.txt", "other");
    open(3, 0, 0);
    DialogSeam::queueButton(platform::vbOK);
    submit("Store");
    // Unlike a refused name, a rename that fails on disk closes the dialog, so the message is what
    // tells the user that nothing changed.
    EXPECT_FALSE(dialog->isVisible());
    // Said, not only logged.
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Can not rename project 'Shop'. The folder " +
                                                        folder("Projects/Shop") + " cannot be renamed: "))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(readFile(folder("Projects/Shop/Main Site/Profile.dat")), "old");
    EXPECT_EQ(readFile(folder("Projects/Store/keep.txt")), "other");
    EXPECT_EQ(host.grid.textMatrix(0, 0), "Shop");
    EXPECT_EQ(host.grid.rowData(1).toString(), "Shop");
    EXPECT_TRUE(errorLog().startsWith("frmAddWebItem_RenameItem error: "));
}

// An item with no folder of its own in "Projects" or "Reports" is never renamed onto a folder there that an
// unlisted item of the new name left with its files: it would be given them. The rename is refused in words
// and the dialog stays open; an item whose own folder is there keeps the rename's own refusal.
TEST_F(frmAddWebItemTest, ARenameIsNeverGivenTheFilesOfAnUnlistedFolder) {
    // Gone and Old exist on disk but not in the tree, so the check for duplicate names in the tree
    // cannot catch them.
    writeFile("root/vl/Projects/Shop/Gone/Profile.dat", "[Web Site Info]\r\nTitle=Gone\r\n");
    writeFile("root/vl/Reports/Old/Diary/index.html", "old report");
    makeFolder("Projects/Blog/Diary");
    struct Case {
        int row, col;
        const char* name;
        const char* relative; // the new item's path
        const char* left;     // the left folder named
    } const cases[] = {
        {2, 1, "Gone", "Shop/Gone", "Projects/Shop/Gone"}, // a profile with no folder
        {3, 0, "Old", "Old", "Reports/Old"},               // a project with a folder in "Projects" alone
    };
    const QStringList before = host.rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(3, c.row, c.col);
        DialogSeam::queueButton(platform::vbOK);
        submit(QString::fromUtf8(c.name));
        EXPECT_EQ(DialogSeam::lastShown().text, LeftItemFolderText(c.relative, folder(c.left)));
        EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(host.rows(), before);
    }
    // The Blog project does have a folder under "Projects" that could have been moved. It must
    // still be in place, as the conflict under "Reports" has to stop the rename as a whole.
    EXPECT_TRUE(QFileInfo(folder("Projects/Blog/Diary")).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder("Projects/Old")));
    EXPECT_EQ(readFile(folder("Projects/Shop/Gone/Profile.dat")), "[Web Site Info]\r\nTitle=Gone\r\n");
    EXPECT_EQ(readFile(folder("Reports/Old/Diary/index.html")), "old report");
}

TEST_F(frmAddWebItemTest, ARenameWhoseListCannotBeSavedIsUndoneWholeAndSaid) {
    writeFile("root/vl/Projects/Shop/Main Site/Profile.dat", "data");
    writeFile("root/vl/Reports/Shop/Main Site/r.html", "r");
    g_sProjectFile = ProgramFolder() + "project.ovj";
    // Saves the starting list while writing still works, so there are known bytes to compare with
    // after each failed save.
    ASSERT_TRUE(host.TreeProjectList().save(g_sProjectFile));
    const QByteArray listBefore = readFile(g_sProjectFile);
    // Finds a row by its name in the given column, so the test does not depend on row numbers. If
    // the name is missing it gives -1, which open() takes as keeping the current cell.
    const auto rowOf = [this](const QString& name, int col) {
        for (int row = 0; row < host.grid.rows(); ++row)
            if (host.grid.textMatrix(row, col) == name)
                return row;
        return -1;
    };
    const struct {
        const char* name;
        int col;
    } cases[] = {{"Shop", 0}, {"Main Site", 1}};
    for (const auto& c : cases) {
        const QStringList before = host.rows();
        open(3, rowOf(c.name, c.col), c.col);
        DialogSeam::queueButton(platform::vbOK);
        {
            // Only the project list meets the full disk; the folder renames can still succeed and
            // so have to be undone. The block ends before the checks, which read the list again.
            const orvel::test::FullDisk full([](const QString& path) { return path.endsWith("/project.ovj"); });
            submit("Anchor Store");
        }
        const auto shown = DialogSeam::lastShown();
        EXPECT_EQ(shown.text, "Cannot save " + g_sProjectFile + ": No space left on device");
        EXPECT_EQ(shown.title, "Save File");
        EXPECT_EQ(shown.icon, MsgBoxIcon::Exclamation);
        EXPECT_EQ(host.rows(), before);
        EXPECT_EQ(readFile(g_sProjectFile), listBefore);
        EXPECT_EQ(readFile(folder("Projects/Shop/Main Site/Profile.dat")), "data");
        EXPECT_EQ(readFile(folder("Reports/Shop/Main Site/r.html")), "r");
        // Listing the directories also catches a leftover "Anchor Store" folder, which reading the
        // old files alone would miss.
        EXPECT_EQ(QDir(folder("Projects")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Shop"});
        EXPECT_EQ(QDir(folder("Projects/Shop")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Main Site"});
        // Once the rename is undone, its record must be gone from the program folder as well.
        EXPECT_FALSE(QFileInfo::exists(folder(kItemRenameRecordName)));
    }
    // With room on the disk the same rename goes through, list and folders together.
    open(3, rowOf("Main Site", 1), 1);
    submit("Anchor Store");
    // The saved list keeps the renamed profile in its old place after Bakery, although Anchor
    // Store would come first by name.
    EXPECT_EQ(readFile(g_sProjectFile), "[Shop]\r\nBakery\r\nAnchor Store\r\n[Blog]\r\nDiary\r\n\r\n");
    EXPECT_EQ(readFile(folder("Projects/Shop/Anchor Store/Profile.dat")), "data");
}

TEST_F(frmAddWebItemTest, FailedReportsRenameUndoesTheProjectsRename) {
    writeFile("root/vl/Projects/Shop/Main Site/Profile.dat", "data");
    writeFile("root/vl/Reports/Shop/r.html", "a");
    writeFile("root/vl/Reports/Store/r.html", "b");
    open(3, 0, 0);
    DialogSeam::queueButton(platform::vbOK);
    // Shop has folders in both places, but Store exists under "Reports" alone. The rename under
    // "Projects" can therefore succeed before the second one fails, and has to be taken back.
    submit("Store");
    // Said, not only logged.
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Can not rename project 'Shop'. The folder " +
                                                        folder("Reports/Shop") + " cannot be renamed: "))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(readFile(folder("Projects/Shop/Main Site/Profile.dat")), "data");
    EXPECT_FALSE(QFileInfo::exists(folder("Projects/Store")));
    EXPECT_EQ(readFile(folder("Reports/Shop/r.html")), "a");
    EXPECT_EQ(readFile(folder("Reports/Store/r.html")), "b");
    EXPECT_EQ(host.grid.textMatrix(0, 0), "Shop");
}

TEST_F(frmAddWebItemTest, AProjectCalledRootIsAnOrdinaryProject) {
    host.addProject("Root");
    host.addProfile("Root", "Home");
    // The added rows are 5 for the project and 6 for Home, so this starts from a profile whose row
    // data is the same text that marks project rows.
    open(2, 6, 1);
    submit("Away");
    EXPECT_EQ(host.rows().mid(5), QStringList({"Root||Root|0", "|Away|Root|1", "|Home|Root|1"}));
    open(3, 5, 0);
    submit("Base");
    // Renaming this project must change the data of its two profiles to "Base" and leave the
    // "Root" of the project rows alone. Replacing the data wherever it matches would damage Shop
    // and Blog.
    EXPECT_EQ(host.rows(), QStringList({"Base||Root|0", "|Away|Base|1", "|Home|Base|1", "Blog||Root|0", "|Diary|Blog|1",
                                        "Shop||Root|0", "|Bakery|Shop|1", "|Main Site|Shop|1"}));
}

TEST_F(frmAddWebItemTest, DeniedFolderRenameIsShownAndChangesNothing) {
    struct Case {
        int row, col;
        const char* denied; // the folder whose entries cannot be renamed
        const char* oldFolder;
        const char* message;
    } const cases[] = {
        {0, 0, "Projects", "Projects/Shop",
         "Can not rename project 'Shop'. There are some opened files under the folder "},
        {1, 1, "Reports/Shop", "Reports/Shop/Bakery",
         "Can not rename profile 'Bakery'. There are some opened files under the folder "},
    };
    for (const Case& c : cases) {
        writeFile("root/vl/Projects/Shop/Bakery/Profile.dat", "p");
        writeFile("root/vl/Reports/Shop/Bakery/r.html", "r");
        const QStringList before = host.rows();
        {
            // The inner block limits the denial to the rename itself, so it has ended when the
            // files are read back.
            DeniedFolder denied(folder(c.denied));
            // Some users and file systems are not held back by folder permissions. The rename
            // would then succeed and the expectations below would not apply, so the test is
            // skipped.
            if (!denied.denied())
                GTEST_SKIP() << "this file system cannot deny a rename to this user";
            open(3, c.row, c.col);
            DialogSeam::queueButton(platform::vbOK);
            submit("Renamed");
        }
        const auto shown = DialogSeam::lastShown();
        EXPECT_EQ(shown.text, c.message + folder(c.oldFolder) + ". Please close all opened files then try again.");
        EXPECT_EQ(shown.icon, MsgBoxIcon::Exclamation);
        EXPECT_EQ(shown.title, "Rename");
        // A failure after the folder under "Projects" was renamed takes that rename back.
        EXPECT_EQ(readFile(folder("Projects/Shop/Bakery/Profile.dat")), "p");
        EXPECT_EQ(readFile(folder("Reports/Shop/Bakery/r.html")), "r");
        EXPECT_FALSE(QFileInfo::exists(folder("Projects/Renamed")));
        EXPECT_FALSE(QFileInfo::exists(folder("Projects/Shop/Renamed")));
        EXPECT_EQ(host.rows(), before);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(frmAddWebItemTest, HelpOpensTheTopicOfTheAction) {
    using platform::ui::Help;
    const QString help = tempPath("help");
    writeFile("help/index.html", "contents");
    writeFile("help/1440.html", "new item");
    writeFile("help/1320.html", "rename");
    Help::setFolder(help);
    QStringList opened;
    // The opener notes the file name of the address it is given, so the test sees which topic was
    // asked for.
    Help::setOpener([&opened](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    });
    for (int action : {1, 2, 3}) {
        open(action, 0, 0);
        QTest::mouseClick(dialog->cmdHelp, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
    }
    // The opener holds a reference to the local list and is set on Help itself, not on the dialog.
    // It has to be removed before the test returns, or a later call would write to a list that no
    // longer exists.
    Help::setOpener({});
    Help::setFolder({});
    // Both add actions share one topic, and renaming has its own.
    EXPECT_EQ(opened, QStringList({"1440.html", "1440.html", "1320.html"}));
}
