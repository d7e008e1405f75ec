/*
 * Tests the folder dialog and its directory tree against real folders made below the home
 * directory. Tests that run the dialog post a zero timer first; its lambda runs inside the
 * dialog's event loop, checks the state and clicks a button to end it. The other tests call the
 * tree's or the dialog's methods directly and compare the selected directory and the captions of
 * its children. Directories reported by the tree end in a slash, so the path helpers build theirs
 * the same way.
 */
#include "kit/skin/FolderMan.h"

#include "kit/core/KitUtils.h"
#include "kit/skin/DirTree.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {

using kit::TDirTree;
using kit::TFolderMan;
using orvel::test::OrvelTest;

class FolderManTest : public OrvelTest {
protected:
    QString home() const { return QDir::homePath() + QLatin1Char('/'); }
    // Creates the folder with any missing parents and returns its path with exactly one slash
    // added if it had none, so that the result can be compared directly with GetDirectory.
    QString folder(const QString& relative) const {
        const QString path = home() + relative;
        EXPECT_TRUE(QDir().mkpath(path));
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    }
    // Takes direct children only, in tree order, so a comparison with a list also checks the
    // sorting.
    static QStringList captions(const QTreeWidgetItem* node) {
        QStringList names;
        for (int i = 0; i < node->childCount(); ++i)
            names << node->child(i)->text(0);
        return names;
    }
};

TEST_F(FolderManTest, AProposalThatDoesNotExistShowsTheProgramsFolderAndComesBackOnOk) {
    TFolderMan dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Folder"));
    EXPECT_TRUE(dialog.NewBut->isHidden());
    const QString proposal = home() + QStringLiteral("no/such/Vistrel");
    // The folder the tree falls back to has to exist, or there would be nothing to select.
    QDir().mkpath(kit::GetProgramFilesDir());
    dialog.SetFolder(proposal);
    QString selected;
    bool expanded = false;
    // Has to be posted before Execute, which returns only once the dialog is closed. The lambda
    // may capture locals by reference because they outlive that call.
    QTimer::singleShot(0, &dialog, [&] {
        selected = dialog.DirTree->GetDirectory();
        expanded = dialog.DirTree->currentItem() && dialog.DirTree->currentItem()->isExpanded();
        EXPECT_EQ(dialog.PathEdit->text(), proposal);
        dialog.OKBut->click();
    });
    EXPECT_TRUE(dialog.Execute());
    // Only the tree falls back to the existing folder; the edit field and Folder keep the proposal
    // as it was given.
    EXPECT_EQ(selected, kit::GetProgramFilesDir());
    EXPECT_TRUE(expanded);
    EXPECT_EQ(dialog.Folder(), proposal);
}

TEST_F(FolderManTest, AClickInTheTreeOrTypingChangesTheFolderAndCancelSaysSo) {
    const QString projects = folder(QStringLiteral("Projects"));
    TFolderMan dialog;
    dialog.SetFolder(projects);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.DirTree->GetDirectory(), projects);
        dialog.DirTree->SetDirectory(home());
        // Called by hand in place of a mouse click: it carries the tree's directory over to the
        // path field.
        dialog.DirTreeClick();
        EXPECT_EQ(dialog.PathEdit->text(), home());
        dialog.CancelBut->click();
    });
    EXPECT_FALSE(dialog.Execute());
    // Cancel shows only in the result of Execute. The folder chosen before it is not rolled back
    // to the one passed to SetFolder.
    EXPECT_EQ(dialog.Folder(), home());
    dialog.PathEdit->setText(QStringLiteral("/typed"));
    dialog.PathEditChange();
    EXPECT_EQ(dialog.Folder(), QStringLiteral("/typed"));
}

TEST_F(FolderManTest, HiddenFoldersFollowDirTypes) {
    folder(QStringLiteral("base/.hidden"));
    folder(QStringLiteral("base/Visible"));
    struct Case {
        kit::TDirTypes types;
        QStringList listed;
    };
    for (const Case& c : {Case{kit::dtNormal, {"Visible"}}, Case{kit::dtNormal | kit::dtHidden, {".hidden", "Visible"}},
                          Case{kit::dtAll, {".hidden", "Visible"}}}) {
        TDirTree tree;
        tree.SetDirTypes(c.types);
        tree.SetDirectory(home() + QStringLiteral("base"));
        // Stops the test here, since captions would dereference a null item.
        ASSERT_NE(tree.currentItem(), nullptr);
        EXPECT_EQ(captions(tree.currentItem()), c.listed) << c.types;
    }
    // Changing the kinds reads the tree again and keeps the selection.
    TDirTree tree;
    tree.SetDirTypes(kit::dtNormal);
    tree.SetDirectory(home() + QStringLiteral("base"));
    // The directory is not set again after this call, so the selection checked below has survived
    // the new reading.
    tree.SetDirTypes(kit::dtNormal | kit::dtHidden);
    EXPECT_EQ(tree.GetDirectory(), home() + QStringLiteral("base/"));
    EXPECT_EQ(captions(tree.currentItem()), (QStringList{".hidden", "Visible"}));
}

TEST_F(FolderManTest, TheTrashIsListedButNotWhatLiesInIt) {
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/");
    // Two levels are made, so that "files" is there to be listed once the tree may go below the
    // trash.
    QDir().mkpath(trash + QStringLiteral("files/old"));
    TDirTree tree;
    tree.SetDirectory(trash);
    ASSERT_EQ(tree.GetDirectory(), trash);
    EXPECT_TRUE(captions(tree.currentItem()).isEmpty());
    tree.SetGoBelowRecycleBin(true);
    // Selects the trash again after the switch, before its children are read.
    tree.SetDirectory(trash);
    EXPECT_EQ(captions(tree.currentItem()), QStringList{"files"});

    // A volume's trash likewise; a folder whose name merely begins alike is an ordinary folder.
    folder(QStringLiteral("volume/.Trash-1000/files"));
    folder(QStringLiteral("volume/.trashy/keep"));
    tree.SetGoBelowRecycleBin(false);
    tree.SetDirectory(home() + QStringLiteral("volume/.Trash-1000"));
    EXPECT_TRUE(captions(tree.currentItem()).isEmpty());
    tree.SetDirectory(home() + QStringLiteral("volume/.trashy"));
    EXPECT_EQ(captions(tree.currentItem()), QStringList{"keep"});
}

TEST_F(FolderManTest, PathsAreFoundWhateverTheirLetterCase) {
    const QString programs = folder(QStringLiteral("Program Files/Vistrel"));
    TDirTree tree;
    tree.SetDirectory(home() + QStringLiteral("program files"));
    // Linux tells the spellings apart: a path that does not exist as typed selects the root.
    EXPECT_EQ(tree.GetDirectory(), QStringLiteral("/"));
    tree.SetDirectory(programs);
    EXPECT_EQ(tree.GetDirectory(), programs);
    // FindNode searches the nodes the tree already has and ignores case, while SetDirectory wants
    // a path that exists as spelled.
    EXPECT_EQ(tree.FindNode(home() + QStringLiteral("PROGRAM FILES/vistrel")), tree.currentItem());

    // A level that is missing from the tree leaves the selection alone.
    const QString later = folder(QStringLiteral("Program Files/Later"));
    // The folder exists on disk but was made after the tree had read its parent. This keeps the
    // old selection, unlike a path missing from the disk, which selects the root.
    tree.SetDirectory(later);
    EXPECT_EQ(tree.GetDirectory(), programs);
    tree.AddPath(home() + QStringLiteral("program files/later"));
    ASSERT_NE(tree.FindNode(later), nullptr);
    // The new node is captioned "Later" although the path was added in lower case, and it is
    // sorted in before "Vistrel".
    EXPECT_EQ(captions(tree.FindNode(home() + QStringLiteral("Program Files"))), (QStringList{"Later", "Vistrel"}));
    // Neither the letter case nor the closing slash has to match for the node to be found and
    // dropped.
    tree.RemovePath(home() + QStringLiteral("PROGRAM FILES/LATER/"));
    EXPECT_EQ(tree.FindNode(later), nullptr);

    // An empty path is an error, while the "?" below is ignored and leaves the selection where it
    // was.
    EXPECT_THROW(tree.SetDirectory(QString()), kit::KitError);
    tree.SetDirectory(QStringLiteral("?"));
    EXPECT_EQ(tree.GetDirectory(), programs);
}

TEST_F(FolderManTest, NewFolderTakesTheNextFreeNumber) {
    const QString base = folder(QStringLiteral("target"));
    folder(QStringLiteral("target/New Folder"));
    // The plain name counts as the first and numbering goes on from 2, so with both taken the next
    // folder is number 3.
    folder(QStringLiteral("target/New Folder 2"));
    TFolderMan dialog;
    dialog.SetFolder(base);
    // The dialog is never executed in this test; its steps are called directly.
    dialog.Prepare();
    dialog.NewButClick();
    EXPECT_TRUE(QDir(base + QStringLiteral("New Folder 3")).exists());
    // Folder gives the new path without a closing slash, whereas the tree reports the same folder
    // with one.
    EXPECT_EQ(dialog.Folder(), base + QStringLiteral("New Folder 3"));
    EXPECT_EQ(dialog.DirTree->GetDirectory(), base + QStringLiteral("New Folder 3/"));

    // A new folder can't be made inside a parent that does not exist, so the click throws.
    dialog.SetFolder(home() + QStringLiteral("missing/deeper"));
    EXPECT_THROW(dialog.NewButClick(), kit::KitError);
}

} // namespace
