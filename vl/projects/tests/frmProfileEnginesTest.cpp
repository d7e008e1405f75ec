/*
 * Drives the profile editor's category and engine tabs the way a user would, then compares its
 * lists, tree, labels and written files with expected text. Set-up copies fixture data into the
 * Windows and program folders; a test then usually loads the global engine collection, builds the
 * editor on a stub host window and hands it a profile, in that order, because the editor's lists
 * are filled from the collection. Replies to dialogs are queued in DialogSeam before the step that
 * raises them, and its record of shown dialogs is checked afterwards. What was saved is read back
 * from the files or through a second profile object. The engine collection outlives a single test,
 * so it is reset on both sides of each one.
 */
#include "vl/projects/frmProfileEngines.h"
#include "vl/projects/frmProfile.h"
#include "vl/projects/frmProfileCategory.h"
#include "vl/projects/frmProfileURLs.h"

#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/ui/TabbedDialog.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"
#include "vl/projects/frmSelectAutoEngine.h"
#include "vl/projects/modEngineList.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vl;
using platform::ui::DialogAnswer;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;
using platform::ui::ListItem;
using platform::ui::ListView;
using platform::ui::OutlineGrid;

namespace {

// The main window as the editor sees it: only the Engine menu pop-up is recorded.
class EditorHost : public QWidget, public ProfileEditorHost {
public:
    void setStatusText(const QString&) override {}
    void showProgress(int, int, int) override {}
    void setProgressValue(int) override {}
    void hideProgress() override {}
    void popupEngineMenu(const QPoint&) override { ++popups; }
    void openSubmission() override {}
    // The stub is its own host window, so a single object serves the editor as widget and as
    // callback interface.
    QWidget* hostWindow() override { return this; }
    // Counted per host: openEditor builds a new host, so the count starts at zero with it.
    int popups = 0;
};

// The macro is joined to the literal beside it at compile time, so the build must define it as a
// plain narrow string literal.
QString fixture(const char* name) {
    return QStringLiteral(ORVEL_TEST_DATA_DIR "/profile-engines/") + QString::fromLatin1(name);
}

// Every row as its name, "+" when ticked.
QStringList rows(const ListView* list) {
    QStringList out;
    for (int i = 1; i <= list->listItems().count(); ++i) {
        const ListItem* row = list->listItems().item(i);
        out << row->text() + (row->checked() ? "+" : "");
    }
    return out;
}

// A tick or untick as the list's own check box makes it.
void userTick(ListView* list, const QString& key, bool ticked = true) {
    ListItem* row = list->listItems().item(key);
    list->model()->setData(list->indexFromItem(row), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// Builds the whole text of the counter label, with four blanks between its parts. The arguments
// follow the tabs, so counts(2, 1, 2) means two general, one directory and two FFA engines. Manual
// engines have no place in it.
QString counts(int general, int directory, int ffa) {
    return QStringLiteral("Selected General Engines: %1    Selected Directory Engines: %2    Selected FFA Engines: %3")
        .arg(general)
        .arg(directory)
        .arg(ffa);
}

} // namespace

// Gives each test fresh fixture files and an empty engine collection, and holds the host window
// and editor that openEditor makes. A test that needs other data changes the copied files before
// it calls openEditor, since they are read there.
class frmProfileEnginesTest : public orvel::test::OrvelTest {
protected:
    // The base set-up runs first, before the folders are used. A failed copy ends the set-up at
    // once through ASSERT_TRUE, so a test does not go on with half of its data.
    void SetUp() override {
        OrvelTest::SetUp();
        colEngines().reset();
        for (const char* name : {"vl2eng5.dat", "catovs.dat", "vl2engm.dat"})
            ASSERT_TRUE(QFile::copy(fixture(name), WindowsFolder() + QString::fromLatin1(name)));
        // The program folder comes with the shipped country list: the fixture takes its place.
        for (const char* name : {"cat.ovs", "country.ovs"}) {
            // QFile::copy refuses to overwrite, so an existing file has to go first. The result of
            // the removal is not looked at: a file that stayed would make the copy below fail.
            QFile::remove(ProgramFolder() + QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(fixture(name), ProgramFolder() + QString::fromLatin1(name)));
        }
    }
    // The host goes first and takes the editor with it, so the lists are gone before the engine
    // collection they were filled from is emptied. The base class comes last, mirroring the
    // set-up.
    void TearDown() override {
        m_host.reset();
        colEngines().reset();
        platform::setMousePointer(platform::vbDefault);
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Loads the engine collection as the program's start does, then opens the editor in a host window.
    frmProfile* openEditor() {
        // Has to come before the editor is built, because the tab captions and lists already show
        // the engines right after construction. Without engine files this call raises a message,
        // so a test that removes them must queue a reply before calling openEditor.
        CreateEngineCol({});
        m_host = std::make_unique<EditorHost>();
        m_host->resize(900, 650);
        m_editor = new frmProfile(m_host.get());
        m_editor->setGeometry(0, 0, 900, 650);
        m_host->show();
        // Later steps send mouse events and measure geometry, which need a window that is really
        // on screen. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_host.get(), 30000));
        return m_editor;
    }

    // The project name is fixed, so the site name alone tells profiles apart. Two calls with the
    // same site give separate objects for the same stored profile; the tests use that to read a
    // save back. Nothing is read from disk until GetSettings is called.
    static std::shared_ptr<clsProfile> profile(const char* site) {
        auto result = std::make_shared<clsProfile>();
        result->Project = QStringLiteral("Shop");
        result->WebSite = QString::fromLatin1(site);
        return result;
    }

    // Hands a profile over and fills the editor from it, as the main window does.
    void show(const std::shared_ptr<clsProfile>& p) {
        // The order matters: Prepare fills the tabs from the profile handed over just before.
        // Handing one over also arms the FFA question again. openEditor must have run, since
        // m_editor is used unchecked.
        m_editor->setProfile(p);
        m_editor->Prepare();
    }

    std::unique_ptr<EditorHost> m_host;
    // Not owned here: the editor lives and dies with its host. The pointer holds good until m_host
    // is reset or replaced, and openEditor sets it anew.
    frmProfile* m_editor = nullptr;
};

// Checks what the editor shows straight after opening, before a profile is handed over. That is
// why the counter label still holds "-" and not three zeros.
TEST_F(frmProfileEnginesTest, ListsHoldTheEnginesByTypeAndStandByLevelAsNumbers) {
    frmProfile* editor = openEditor();
    // Level 10 stands after level 2; within a level, by name (Echo, a support engine of Delta, has level 1).
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineGen), QStringList({"Alpha", "Delta", "Echo", "Charlie", "Bravo"}));
    // Hotel stands before Golf although its name sorts later, so its level must be the lower one;
    // the name decides only between equal levels.
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineDir), QStringList({"Hotel", "Golf"}));
    // Kilo is the record without a type. It falls into the third list, so it counts in the "FFA /
    // Others (3)" caption and later in the FFA counter too.
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineFFA), QStringList({"Kilo", "India", "Juliet"}))
        << "a record without a type";
    EXPECT_EQ(editor->engines().sstAutoEngine->tabCaption(0), "General (5)");
    EXPECT_EQ(editor->engines().sstAutoEngine->tabCaption(1), "Directory (2)");
    EXPECT_EQ(editor->engines().sstAutoEngine->tabCaption(2), "FFA / Others (3)");
    EXPECT_EQ(editor->engines().Countries(), QStringList({"US", "UK", "DE"}));
    EXPECT_EQ(editor->engines().lblStartus->text(), "-");

    const ListItem* alpha = editor->engines().lvwAutoEngineGen->listItems().item("Alpha");
    QStringList alphaColumns;
    // Sub-items lie one behind the headers, because the first column is the row's own text:
    // sub-item 1, here "US", stands under header 2, "Country".
    for (int i = 1; i <= 5; ++i)
        alphaColumns << alpha->subItem(i);
    EXPECT_EQ(alphaColumns, QStringList({"US", "Crawler", "5", "30", ""}));
    // This hidden column repeats the tick as text: "0" for an unticked row and "-1" for a ticked
    // one. It has to follow each change of the tick, including one that is taken back.
    EXPECT_EQ(alpha->subItem(7), "0");
    // Echo names the engine it supports in this column, while Alpha, which stands on its own, has
    // it blank.
    EXPECT_EQ(editor->engines().lvwAutoEngineGen->listItems().item("Echo")->subItem(5), "Delta");
    // The last two columns carry data for the program, not for the reader; zero width keeps them
    // in the list but out of sight.
    EXPECT_EQ(editor->engines().lvwAutoEngineGen->columnHeaders().item(7)->width(), 0);
    EXPECT_EQ(editor->engines().lvwAutoEngineGen->columnHeaders().item(8)->width(), 0);

    // The manual file's repeated name is skipped and the reading goes on; a record without a type is not listed.
    EXPECT_EQ(rows(editor->engines().lvwFreeEngine), QStringList({"FreeOne", "FreeTwo"}));
    EXPECT_EQ(rows(editor->engines().lvwPayInclusion), QStringList({"PayIn"}));
    EXPECT_EQ(rows(editor->engines().lvwPayClick), QStringList({"PayClick"}));
    const ListItem* freeOne = editor->engines().lvwFreeEngine->listItems().item("FreeOne");
    EXPECT_EQ(freeOne->subItem(1), "Free");
    EXPECT_EQ(freeOne->subItem(2), "Kids");
    EXPECT_EQ(freeOne->tag(), "The first free engine");
}

// Runs the full circle: a stored profile is loaded, shown, changed by ticks, saved and loaded
// again. Names are matched without regard to case, names without an engine drop out, and account
// sections go only with engines that lost their tick.
TEST_F(frmProfileEnginesTest, PrepareTickAndSaveWriteExactlyTheTickedNames) {
    // A stored profile with one automatic engine and two manual engines, each with an account section.
    {
        auto stored = profile("Corner");
        // The collection may be absent, so an empty one is assigned before names are added through
        // it.
        stored->AutoEngine = NameCollection();
        stored->AutoEngine->add("Bravo", "Bravo");
        stored->AutoEngine->add("Retired", "Retired");
        stored->AutoEngine->add("kilo", "kilo"); // no type, and in other case
        stored->MenuEngine = NameCollection();
        stored->MenuEngine->add("PayIn", "PayIn");
        stored->MenuEngine->add("FreeOne", "FreeOne");
        stored->SaveSettings();
        // The account sections are appended by hand after SaveSettings has written the file. The
        // enclosing block closes the file, and so flushes it, before the editor's profile reads
        // it.
        QFile file(stored->ProfileFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("[PayIn]\r\nLoginName=payer\r\n[FreeOne]\r\nLoginName=freer\r\n");
    }
    frmProfile* editor = openEditor();
    auto p = profile("Corner");
    p->GetSettings();
    show(p);
    // Filling the ticks from the profile is not a user's change, so the profile stays unchanged
    // below. Of the three stored automatic names, "Bravo" and "kilo" find a row and "Retired" does
    // not, which gives counts(1, 0, 1).
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineGen), QStringList({"Alpha", "Delta", "Echo", "Charlie", "Bravo+"}));
    EXPECT_EQ(rows(editor->engines().lvwPayInclusion), QStringList({"PayIn+"}));
    EXPECT_EQ(rows(editor->engines().lvwFreeEngine), QStringList({"FreeOne+", "FreeTwo"}));
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineFFA), QStringList({"Kilo+", "India", "Juliet"}));
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(1, 0, 1)) << "the unknown engine is not counted";
    EXPECT_FALSE(editor->Dirty());

    // Queued before the ticks because the question is raised inside the tick of India, the first
    // FFA engine ticked by hand. The other three changes must pass without a dialog, hence a total
    // of one.
    DialogSeam::queueButton(platform::vbYes);
    userTick(editor->engines().lvwAutoEngineFFA, "India");
    userTick(editor->engines().lvwAutoEngineDir, "Golf");
    userTick(editor->engines().lvwAutoEngineGen, "Alpha");
    userTick(editor->engines().lvwPayInclusion, "PayIn", false);
    EXPECT_TRUE(editor->Dirty());
    // From 1, 0, 1 the ticks add Alpha, Golf and India, which makes 2, 1, 2. PayIn is a manual
    // engine, so unticking it leaves the label alone but still marks the profile as changed.
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(2, 1, 2));
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("If you choose to submit to FFA link sites"));

    editor->SaveProfile();
    // General, then directory, then FFA, each in the list's order; the unknown name is gone.
    EXPECT_EQ(readFile(p->WebSiteFolder() + "eng.dat"), "Alpha\r\nBravo\r\nGolf\r\nKilo\r\nIndia\r\n");
    const QByteArray profileFile = readFile(p->ProfileFile());
    EXPECT_FALSE(profileFile.contains("[PayIn]")) << "the unticked engine's account is removed";
    EXPECT_TRUE(profileFile.contains("[FreeOne]\r\nLoginName=freer\r\n"));
    // A second object loads from disk, so the names below prove what was written and not what the
    // first object still holds in memory.
    auto reread = profile("Corner");
    reread->GetSettings();
    ASSERT_TRUE(reread->MenuEngine);
    EXPECT_EQ(QStringList(reread->MenuEngine->begin(), reread->MenuEngine->end()), QStringList({"FreeOne"}));
    ASSERT_TRUE(reread->AutoEngine);
    EXPECT_EQ(QStringList(reread->AutoEngine->begin(), reread->AutoEngine->end()),
              QStringList({"Alpha", "Bravo", "Golf", "Kilo", "India"}));
}

// Follows the single tick through the tree by mouse. At most one category is ticked at a time, and
// the bold cells and the label must move with it, or vanish when it is removed.
TEST_F(frmProfileEnginesTest, CategoryTreeKeepsOneTickWithItsBoldMarksAndLabel) {
    frmProfile* editor = openEditor();
    OutlineGrid* tree = editor->category().fgTree;
    // Lines before the first main category and under an empty bracket line are not shown; names are trimmed.
    QStringList shown;
    // Tree rows count from 0, unlike list rows. Column 0 holds a main category and column 1 a
    // category under it, so "|Shopping" is a category row. Row 6 has two blank cells and still
    // takes up a row, and "Empty" keeps its row without a single category.
    for (int row = 0; row < tree->rows(); ++row)
        shown << tree->textMatrix(row, 0) + "|" + tree->textMatrix(row, 1);
    EXPECT_EQ(shown, QStringList({"Business|", "|Shopping", "|Services", "Computers|", "|Internet", "|Shopping", "|",
                                  "Empty|"}));
    EXPECT_EQ(tree->isCollapsed(0), OutlineGrid::CollapsedState::Collapsed);
    EXPECT_EQ(tree->cellChecked(0, 1), OutlineGrid::CellCheck::None) << "a main category has no tick box";
    EXPECT_EQ(tree->cellChecked(1, 1), OutlineGrid::CellCheck::Unchecked);

    // Mouse clicks need visible rows: the category tab is brought to the front and the nodes,
    // collapsed at first, are opened. A row folded away has no tick box to hit.
    editor->sstProfile->setTab(2);
    tree->outline(-1);
    // Asks the tree for the place of the box, so the click does not depend on fonts or style. The
    // ASSERT leaves only this lambda; the test itself goes on and its later checks show the
    // missing tick.
    const auto clickTick = [&](int row) {
        const QRect box = tree->checkBoxRect(row, 1);
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
    };
    // Collects the bold cells as "row,column". With Shopping under Business ticked that is "0,0"
    // for the main category and "1,1" for the category itself.
    const auto bold = [&] {
        QStringList cells;
        for (int row = 0; row < tree->rows(); ++row)
            for (int col = 0; col < 2; ++col)
                if (tree->cellFontBold(row, col))
                    cells << QStringLiteral("%1,%2").arg(row).arg(col);
        return cells;
    };

    clickTick(1);
    EXPECT_EQ(editor->category().CheckedCategoryRow(), 1);
    EXPECT_EQ(editor->category().lblSelectedCategory->text(), "Selected category: Business / Shopping");
    EXPECT_EQ(bold(), QStringList({"0,0", "1,1"}));
    EXPECT_TRUE(editor->Dirty());

    // A second category, under another main category, takes the tick, the bold marks and the label.
    clickTick(4);
    EXPECT_EQ(tree->cellChecked(1, 1), OutlineGrid::CellCheck::Unchecked);
    EXPECT_EQ(editor->category().lblSelectedCategory->text(), "Selected category: Computers / Internet");
    EXPECT_EQ(bold(), QStringList({"3,0", "4,1"}));

    // Clicking the ticked box again removes the tick, so having no category at all is a valid
    // state, reported as row -1.
    clickTick(4);
    EXPECT_EQ(editor->category().CheckedCategoryRow(), -1);
    EXPECT_EQ(editor->category().lblSelectedCategory->text(), "Not category selected");
    EXPECT_TRUE(bold().isEmpty());

    // Double clicks: a main category's name folds its node; a category's name toggles its tick; the right
    // button does nothing.
    const auto doubleClick = [&](int row, int col, Qt::MouseButton button) {
        const QRect cell = tree->visualRect(tree->model()->index(row, col));
        const QPoint at(cell.right() - 3, cell.center().y());
        QTest::mousePress(tree->viewport(), button, {}, at);
        QTest::mouseRelease(tree->viewport(), button, {}, at);
        QTest::mouseDClick(tree->viewport(), button, {}, at);
    };
    doubleClick(0, 0, Qt::LeftButton);
    EXPECT_EQ(tree->isCollapsed(0), OutlineGrid::CollapsedState::Collapsed);
    // The second double click opens the node again, which the next step needs: row 2 lies under it
    // and could not be clicked while folded.
    doubleClick(0, 0, Qt::LeftButton);
    EXPECT_EQ(tree->isCollapsed(0), OutlineGrid::CollapsedState::Expanded);
    doubleClick(2, 1, Qt::LeftButton);
    EXPECT_EQ(tree->cellChecked(2, 1), OutlineGrid::CellCheck::Checked);
    EXPECT_EQ(editor->category().lblSelectedCategory->text(), "Selected category: Business / Services");
    doubleClick(5, 1, Qt::RightButton);
    EXPECT_EQ(tree->cellChecked(5, 1), OutlineGrid::CellCheck::Unchecked);
    // The category cell of a main category's row is blank and has no box, so the double click
    // changes nothing and the tick stays on row 2.
    doubleClick(0, 1, Qt::LeftButton);
    EXPECT_EQ(editor->category().CheckedCategoryRow(), 2);
}

// Shopping exists under two main categories, at rows 1 and 5, so both names are needed to find the
// right row. They are matched without regard to case, and a save replaces them with the tree's
// spelling.
TEST_F(frmProfileEnginesTest, ProfileCategoryIsTickedUnderItsOwnMainCategoryAndSaved) {
    frmProfile* editor = openEditor();
    auto first = profile("First");
    first->MainCategory = "computers";
    first->Category = "SHOPPING";
    show(first);
    EXPECT_EQ(editor->category().CheckedCategoryRow(), 5) << "the Shopping under Computers, not under Business";
    EXPECT_EQ(editor->category().lblSelectedCategory->text(), "Selected category: Computers / Shopping");
    EXPECT_FALSE(editor->Dirty());

    // Filling the editor left the profile unchanged, so it is marked as changed by hand before the
    // save.
    editor->setDirty(true);
    editor->SaveProfile();
    EXPECT_EQ(first->Category, "Shopping");
    EXPECT_EQ(first->MainCategory, "Computers");

    // The next profile has no category: nothing stays ticked or bold.
    show(profile("Second"));
    // The same editor is used again, so the tick on row 5 and the bold marks on rows 3 and 5 must
    // be cleared by the new profile.
    EXPECT_EQ(editor->category().CheckedCategoryRow(), -1);
    EXPECT_EQ(editor->category().lblSelectedCategory->text(), "Not category selected");
    EXPECT_EQ(editor->category().fgTree->cellChecked(5, 1), OutlineGrid::CellCheck::Unchecked);
    EXPECT_FALSE(editor->category().fgTree->cellFontBold(3, 0));
    EXPECT_FALSE(editor->category().fgTree->cellFontBold(5, 1));
}

// The category is taken from the ticked row when saving. With an empty tree no row can be ticked,
// so both names come out blank even though the profile brought them along. The file must be
// removed before the editor opens.
TEST_F(frmProfileEnginesTest, WithoutCategoryFileTheTreeIsEmptyAndSavingClearsTheCategory) {
    QFile::remove(ProgramFolder() + "cat.ovs");
    frmProfile* editor = openEditor();
    EXPECT_EQ(editor->category().fgTree->rows(), 0);
    auto p = profile("Bare");
    p->MainCategory = "Business";
    p->Category = "Shopping";
    show(p);
    editor->setDirty(true);
    editor->SaveProfile();
    EXPECT_EQ(p->Category, "");
    EXPECT_EQ(p->MainCategory, "");
}

TEST_F(frmProfileEnginesTest, WithoutEngineDataTheEmptyListsSayWhereToGetIt) {
    // An absent label and a hidden one both give an empty text, so "" stands for no notice.
    // isVisibleTo asks about visibility relative to the list, so lists on tabs that are not in
    // front can be checked too.
    const auto notice = [](QAbstractScrollArea* list) {
        const auto* label = list->viewport()->findChild<QLabel*>("lblEmptyNotice");
        return label && label->isVisibleTo(list) ? label->text() : QString();
    };
    // With the engine data the lists carry no notice.
    {
        frmProfile* editor = openEditor();
        show(profile("One"));
        EXPECT_EQ(notice(editor->category().fgTree), "");
        EXPECT_EQ(notice(editor->engines().lvwAutoEngineGen), "");
        EXPECT_EQ(notice(editor->engines().lvwFreeEngine), "");
        // The first editor has to be gone before the collection is emptied and a second one is
        // opened in the same test.
        m_host.reset();
    }
    // A first run without network: no engine file, no category file.
    colEngines().reset();
    for (const char* name : {"vl2eng5.dat", "catovs.dat", "vl2engm.dat"})
        QFile::remove(WindowsFolder() + QString::fromLatin1(name));
    QFile::remove(ProgramFolder() + "cat.ovs");
    DialogSeam::queueButton(platform::vbOK); // the start's message that the engine data is missing
    frmProfile* editor = openEditor();
    show(profile("Bare"));
    // The element type is spelled out because the tree and the lists are different classes; the
    // scroll area is the base they share, and its viewport carries the label.
    for (QAbstractScrollArea* list : std::initializer_list<QAbstractScrollArea*>{
             editor->category().fgTree, editor->engines().lvwAutoEngineGen, editor->engines().lvwAutoEngineDir,
             editor->engines().lvwAutoEngineFFA, editor->engines().lvwFreeEngine, editor->engines().lvwPayClick})
        // The data is read as the program starts: the notice says so, or a user who downloaded it waits
        // in vain.
        EXPECT_EQ(notice(list), "No engine data is loaded. Choose \"Update Engine Data\" in the File menu to download "
                                "it, then restart the program to load it.")
            << list->objectName().toStdString();
}

// The question is armed by each profile handed over and is spent after one showing, whichever
// answer is given. The seam's count of dialogs runs on through the whole test, so an unchanged
// number proves that a step asked nothing.
TEST_F(frmProfileEnginesTest, FFAQuestionComesOncePerProfileHandedOver) {
    frmProfile* editor = openEditor();
    show(profile("One"));

    // No: the tick is taken back and the count stays; the next FFA tick asks nothing.
    DialogSeam::queueButton(platform::vbNo);
    userTick(editor->engines().lvwAutoEngineFFA, "India");
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineFFA), QStringList({"Kilo", "India", "Juliet"}));
    // Taking the tick back must also reset the hidden column, not just the box.
    EXPECT_EQ(editor->engines().lvwAutoEngineFFA->listItems().item("India")->subItem(7), "0");
    EXPECT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().title, "Web Site Profile");
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Information);
    userTick(editor->engines().lvwAutoEngineFFA, "Juliet");
    userTick(editor->engines().lvwAutoEngineGen, "Alpha");
    userTick(editor->engines().lvwAutoEngineGen, "Delta");
    userTick(editor->engines().lvwAutoEngineGen, "Charlie");
    userTick(editor->engines().lvwAutoEngineGen, "Delta", false);
    EXPECT_EQ(DialogSeam::shown().size(), 1);
    // Alpha, Delta and Charlie were ticked and Delta was unticked again, which leaves 2 general
    // engines. Juliet is the 1 FFA engine, since India was refused.
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(2, 0, 1));
    EXPECT_EQ(editor->engines().lvwAutoEngineFFA->listItems().item("Juliet")->subItem(7), "-1");
    EXPECT_EQ(editor->engines().lvwAutoEngineGen->listItems().item("Delta")->subItem(7), "0");

    // Another profile arms the question again: Select Highlighted Engines on the FFA tab asks, No first.
    show(profile("Two"));
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(0, 0, 0));
    // The command works on the highlighted rows of the tab in front, so the FFA tab is chosen and
    // Kilo highlighted first. Highlighting alone does not tick anything.
    editor->engines().sstAutoEngine->setTab(2);
    editor->engines().lvwAutoEngineFFA->listItems().item("Kilo")->setSelected(true);
    DialogSeam::queueButton(platform::vbNo);
    editor->EngineMenuItemClick(7);
    EXPECT_EQ(DialogSeam::shown().size(), 2);
    EXPECT_EQ(DialogSeam::lastShown().defaultButton, platform::vbNo);
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineFFA), QStringList({"Kilo", "India", "Juliet"}));
    // The refusal above used the question up, so the same command now ticks Kilo without a dialog
    // and the total stays at 2.
    editor->EngineMenuItemClick(7);
    EXPECT_EQ(DialogSeam::shown().size(), 2);
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineFFA), QStringList({"Kilo+", "India", "Juliet"}));
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(0, 0, 1));
    editor->EngineMenuItemClick(8);
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(0, 0, 0));
}

TEST_F(frmProfileEnginesTest, SelectByCountriesTicksThoseAndCountryLessEngines) {
    frmProfile* editor = openEditor();
    show(profile("Abroad"));
    // The user picks "By Countries", ticks the United States and the United Kingdom and presses OK.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<frmSelectAutoEngine*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->optCountry->setChecked(true);
        for (int i = 0; i < dialog->lstCountry->count(); ++i) {
            QListWidgetItem* entry = dialog->lstCountry->item(i);
            // Entries end in a hyphen and the country code, so they are picked by that ending
            // whatever name stands before it.
            if (entry->text().endsWith("-US") || entry->text().endsWith("-UK"))
                entry->setCheckState(Qt::Checked);
        }
        dialog->cmdOK->click();
    });
    editor->EngineMenuItemClick(5);
    // Alpha and Bravo match a chosen country, while Delta and Echo have none and are taken along.
    // Charlie belongs to neither country and stays out, as Hotel does in the next list. With Golf
    // that makes counts(4, 1, 0).
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineGen),
              QStringList({"Alpha+", "Delta+", "Echo+", "Charlie", "Bravo+"}));
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineDir), QStringList({"Hotel", "Golf+"}));
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineFFA), QStringList({"Kilo", "India", "Juliet"}))
        << "FFA was not chosen";
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(4, 1, 0));
    EXPECT_TRUE(editor->Dirty());
}

// Covers saving the ticked names to a file, loading names from one, and ticking the major engines.
// Both file commands end on tab 3, where the automatic engines are.
TEST_F(frmProfileEnginesTest, EngineFilesRoundTrip) {
    frmProfile* editor = openEditor();
    show(profile("Files"));
    const QString engines = ProgramFolder() + "Engines";

    // Nothing ticked: the save says so, writes nothing and turns to "Auto Engines".
    DialogSeam::queueButton(platform::vbOK);
    editor->EngineMenuItemClick(1);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("There are no engine(s) selected."));
    EXPECT_EQ(editor->sstProfile->tab(), 3);
    // The folder exists even after the save that wrote nothing; the save dialog further down
    // starts in it.
    EXPECT_TRUE(QDir(engines).exists());

    userTick(editor->engines().lvwAutoEngineDir, "Golf");
    userTick(editor->engines().lvwAutoEngineGen, "Bravo");
    userTick(editor->engines().lvwAutoEngineGen, "Alpha");
    const QString saved = engines + "/mine.eng";
    DialogSeam::queue(DialogAnswer::saveFile(saved));
    editor->EngineMenuItemClick(1);
    EXPECT_EQ(DialogSeam::lastShown().title, "Save selected engines to File.");
    EXPECT_EQ(DialogSeam::lastShown().folder, engines);
    EXPECT_EQ(DialogSeam::lastShown().defaultExtension, "eng");
    // The names follow the lists, general before directory, and not the order of ticking, which
    // was Golf, Bravo, Alpha.
    EXPECT_EQ(readFile(saved), "Alpha\r\nBravo\r\nGolf\r\n");

    // Loading adds to the ticks: of an unknown name, a known name in other case and one with a trailing
    // blank only the second counts.
    show(profile("Other"));
    userTick(editor->engines().lvwAutoEngineDir, "Hotel");
    const QString loaded = writeFile("other.eng", "Nobody\r\nalpha\r\nGolf \r\n");
    DialogSeam::queue(DialogAnswer::openFile(loaded));
    // Leaves the engine tab on purpose, so that the check for tab 3 below shows that loading
    // turned to it.
    editor->sstProfile->setTab(0);
    editor->EngineMenuItemClick(2);
    EXPECT_EQ(DialogSeam::lastShown().title, "Load Selected Engine from File");
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineGen), QStringList({"Alpha+", "Delta", "Echo", "Charlie", "Bravo"}));
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineDir), QStringList({"Hotel+", "Golf"}));
    // Alpha came from the file and Hotel was ticked before, hence 1 and 1. "Golf " with its blank
    // is taken as it stands and finds no engine.
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(1, 1, 0));
    EXPECT_EQ(editor->sstProfile->tab(), 3);

    // Load Major Engines ticks the level-1 engines and keeps the others as they are.
    editor->EngineMenuItemClick(4);
    EXPECT_EQ(rows(editor->engines().lvwAutoEngineGen), QStringList({"Alpha+", "Delta+", "Echo+", "Charlie", "Bravo"}));
    // Delta and Echo join Alpha at level 1, which makes 3. Hotel's earlier tick stays and Golf
    // gets none.
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(3, 1, 0));
}

// Saving the ticked engines to a file on a full disk says why, and leaves the file as it was.
TEST_F(frmProfileEnginesTest, SavingEnginesToAFileOnAFullDiskIsSaid) {
    frmProfile* editor = openEditor();
    show(profile("Files"));
    userTick(editor->engines().lvwAutoEngineGen, "Alpha");
    // The old content differs from the "Alpha" that would be saved, so a file that was emptied or
    // partly overwritten would show.
    const QString saved = writeFile("mine.eng", "Bravo\r\n");
    // Replies are used in the order they are queued: first the file name for the save dialog, then
    // OK for the message about the failure.
    DialogSeam::queue(DialogAnswer::saveFile(saved));
    DialogSeam::queueButton(platform::vbOK);
    {
        // The disk counts as full only while this object lives, so the block limits it to the
        // save.
        const orvel::test::FullDisk full;
        editor->EngineMenuItemClick(1);
    }
    EXPECT_EQ(DialogSeam::lastShown().text, "Cannot save " + saved + ": No space left on device");
    EXPECT_EQ(readFile(saved), "Bravo\r\n");
}

TEST_F(frmProfileEnginesTest, CountLabelShowsThreeZeroAndTwelve) {
    QByteArray engines;
    for (int i = 1; i <= 3; ++i)
        engines += QStringLiteral("Name=Gen%1,Type=Search,SiteLevel=1,Category=N\r\n").arg(i).toLatin1();
    for (int i = 1; i <= 12; ++i)
        engines += QStringLiteral("Name=Links%1,Type=FFA,SiteLevel=1,Category=F\r\n").arg(i).toLatin1();
    QFile file(WindowsFolder() + kEngineFileName);
    // Truncating replaces the fixture's engines completely, so the totals come from the fifteen
    // records above. The file is closed before openEditor reads it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(engines);
    file.close();

    frmProfile* editor = openEditor();
    show(profile("Many"));
    // The records are all at level 1, so the command for the major engines ticks 3 general and 12
    // FFA engines. The label is spelled out here instead of built by counts, which checks its
    // wording independently.
    editor->EngineMenuItemClick(4);
    EXPECT_EQ(editor->engines().lblStartus->text(),
              "Selected General Engines: 3    Selected Directory Engines: 0    Selected FFA Engines: 12");
}

TEST_F(frmProfileEnginesTest, SortingByHeaderLevelAndSelection) {
    frmProfile* editor = openEditor();
    show(profile("Sorted"));
    ListView* general = editor->engines().lvwAutoEngineGen;
    // Emits the list's own signal with the header, so the test needs no header position on screen.
    const auto clickHeader = [&](int column) { emit general->columnClick(general->columnHeaders().item(column)); };

    clickHeader(2); // "Country": ascending, then descending
    // Delta and Echo have no country, so they come first when ascending. Being equal they keep
    // their order in both directions, which is why the descending list ends in Delta, Echo and is
    // not an exact reversal.
    EXPECT_EQ(rows(general), QStringList({"Delta", "Echo", "Charlie", "Bravo", "Alpha"}));
    clickHeader(2);
    EXPECT_EQ(rows(general), QStringList({"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));

    // By Selected Engines puts the ticked rows first; By Major Engines goes back to the levels.
    userTick(general, "Bravo");
    userTick(general, "Charlie");
    editor->engines().sstAutoEngine->setTab(0);
    editor->EngineItemsSortingClick(2);
    // Only the two ticked rows are compared, which leaves the order of the unticked rest open.
    EXPECT_EQ(rows(general).mid(0, 2), QStringList({"Bravo+", "Charlie+"}));
    editor->EngineItemsSortingClick(1);
    EXPECT_EQ(rows(general), QStringList({"Alpha", "Delta", "Echo", "Charlie+", "Bravo+"}));
}

// The description pane follows either a click on a row or a change of tab. Looking at descriptions
// must not mark the profile as changed; a tick must.
TEST_F(frmProfileEnginesTest, ManualEngineDescriptionFollowsClicksAndTabs) {
    frmProfile* editor = openEditor();
    show(profile("Manual"));
    editor->sstProfile->setTab(4);
    // The click is emitted as a signal, so the pane is updated without the row being selected by a
    // mouse.
    emit editor->engines().lvwPayClick->itemClick(editor->engines().lvwPayClick->listItems().item("PayClick"));
    EXPECT_EQ(editor->engines().lblMEngDesc->text(), "Description - PayClick");
    EXPECT_EQ(editor->engines().txtMEngDesc->toPlainText(), "Pay per click");

    // A pay tab shows its first engine without selecting it; the free tab selects its first row.
    editor->engines().sstManualEngine->setTab(1);
    EXPECT_EQ(editor->engines().lblMEngDesc->text(), "Description - PayIn");
    EXPECT_EQ(editor->engines().txtMEngDesc->toPlainText(), "Pay to be listed");
    EXPECT_EQ(editor->engines().lvwPayInclusion->selectedItem(), nullptr);
    editor->engines().sstManualEngine->setTab(0);
    EXPECT_EQ(editor->engines().lblMEngDesc->text(), "Description - FreeOne");
    EXPECT_EQ(editor->engines().lvwFreeEngine->selectedItem(), editor->engines().lvwFreeEngine->listItems().item(1));

    // Manual ticks by the user mark the profile changed.
    EXPECT_FALSE(editor->Dirty());
    userTick(editor->engines().lvwFreeEngine, "FreeTwo");
    EXPECT_TRUE(editor->Dirty());
}

TEST_F(frmProfileEnginesTest, RightButtonOnAnAutomaticListPopsTheEngineMenuUp) {
    frmProfile* editor = openEditor();
    editor->sstProfile->setTab(3);
    QWidget* viewport = editor->engines().lvwAutoEngineGen->viewport();
    // The left click at the same spot is the counter-check: it shows that the pop-up answers to
    // the right button and not to just any click. Events go to the viewport, because that is where
    // a scroll area receives them.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(m_host->popups, 0);
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(150, 10));
    EXPECT_EQ(m_host->popups, 1);
}

// Checks the layout arithmetic of the engine and category tabs. Sizes are reckoned in twips and
// placed in pixels, so the expected values pass through the same conversions, where rounding could
// otherwise make them differ.
TEST_F(frmProfileEnginesTest, EngineTabsFollowTheEditorsSize) {
    frmProfile* editor = openEditor();
    // The editor lays its tab control out itself whenever it is resized or changes tab.
    editor->resize(900, 640);
    editor->resizeControl();
    editor->sstProfile->setTab(3);
    editor->engines().ResizeAutoEngineTab();
    ListView* general = editor->engines().lvwAutoEngineGen;
    const int width = platform::ui::pixelsToTwips(general->width());
    EXPECT_EQ(width, platform::ui::pixelsToTwips(editor->engines().fraAutoEngineGeneral->width()) - 240);
    // The division comes first and drops the remainder, so the order counts: a width of 5003 gives
    // 625 * 3 = 1875, whereas 5003 * 3 / 8 would give 1876.
    EXPECT_EQ(general->columnHeaders().item("Name")->width(), width / 8 * 3);
    EXPECT_EQ(general->columnHeaders().item("Country")->width(), width / 8);
    EXPECT_EQ(general->columnHeaders().item("SiteLevel")->width(), 0);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first one
    // below it, and then the gap of 3. With a top of 10 and a height of 100, bottom is 109 and the
    // label starts at 113.
    EXPECT_EQ(editor->engines().lblStartus->y(), editor->engines().sstAutoEngine->geometry().bottom() + 1 + 3);

    // Only the FFA list leaves room under it for the box that blocks FFA mail.
    editor->engines().sstAutoEngine->setTab(2);
    ListView* ffa = editor->engines().lvwAutoEngineFFA;
    EXPECT_EQ(editor->engines().chkBlockFFA->y(), ffa->geometry().bottom() + 1 + 6);
    EXPECT_LE(editor->engines().chkBlockFFA->geometry().bottom(), editor->engines().fraAutoEngineFFA->height());
    EXPECT_LT(ffa->height(), general->height());

    editor->sstProfile->setTab(2);
    editor->category().ResizeCategoryTab();
    using platform::ui::pixelsToTwips;
    using platform::ui::twipsToPixels;
    EXPECT_EQ(editor->category().fraTabCategory->width(),
              twipsToPixels(pixelsToTwips(editor->sstProfile->width()) - 100));
    const int frameWidth = pixelsToTwips(editor->category().fraTabCategory->width());
    EXPECT_EQ(editor->category().fgTree->width(), twipsToPixels(frameWidth - 240));
    EXPECT_EQ(editor->category().lblSelectedCategory->y(),
              editor->category().fgTree->geometry().bottom() + 1 + twipsToPixels(90));
    // A left margin of 120 and a width of 240 less than the frame leave 120 on the right as well:
    // in a frame of 6000 the label runs from 120 to 5880.
    EXPECT_EQ(pixelsToTwips(editor->category().lblSelectedCategory->x()), 120);
    EXPECT_EQ(editor->category().lblSelectedCategory->width(), twipsToPixels(frameWidth - 240))
        << "ends 120 inside the frame";

    editor->sstProfile->setTab(4);
    editor->engines().ResizeMenuEngineTab();
    EXPECT_EQ(editor->engines().fraMEngDesc->y(), editor->engines().sstManualEngine->geometry().bottom() + 1 + 6);
    EXPECT_EQ(editor->engines().fraMEngDesc->width(), editor->engines().sstManualEngine->width());
    EXPECT_LE(editor->engines().lvwFreeEngine->geometry().bottom(),
              editor->engines().lvwFreeEngine->parentWidget()->height());
}

TEST_F(frmProfileEnginesTest, EngineListExportAsksFirst) {
    // A desktop handler that records what it was asked to open.
    const QByteArray path = qgetenv("PATH");
    const QString tool =
        writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + tempPath("opened.txt").toUtf8() + "\"\n");
    // Without the execute right the script could not be started and the wait further down would
    // run out.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The path holds nothing but the script's folder, so the desktop's real handler cannot be
    // found. The script still works, since it names its shell by full path and printf is built
    // into the shell.
    qputenv("PATH", tempPath("bin").toLocal8Bit());
    frmProfile* editor = openEditor();

    DialogSeam::queueButton(platform::vbNo);
    editor->EngineMenuItemClick(10);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("This will export all the search engines to a HTML file."));
    EXPECT_FALSE(QFile::exists(EngineListPath()));

    DialogSeam::queueButton(platform::vbYes);
    editor->EngineMenuItemClick(10);
    // The handler is a separate process that may finish after the command returns, so its output
    // is awaited for up to five seconds. A new QFileInfo is made on each try because an existing
    // one may keep a cached size.
    platform::waitUntil([&] { return QFileInfo(tempPath("opened.txt")).size() > 0; }, 5000);
    EXPECT_TRUE(readFile(EngineListPath()).contains("<li>Alpha</li>"));
    EXPECT_EQ(readFile(tempPath("opened.txt")), EngineListPath().toUtf8() + "\n");

    // A page that cannot be written (a full disk) is said, naming the file and why; the page there stays.
    const QByteArray page = readFile(EngineListPath());
    // Two replies are needed: Yes to the export itself, then OK to the message that it failed.
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbOK);
    {
        const orvel::test::FullDisk full;
        editor->EngineMenuItemClick(10);
    }
    qputenv("PATH", path);
    EXPECT_EQ(DialogSeam::lastShown().text, "Cannot save " + EngineListPath() + ": No space left on device");
    EXPECT_EQ(readFile(EngineListPath()), page);
}

// Builds the editor without openEditor, so the engine collection stays as empty as the set-up left
// it and the window is never shown. The show helper cannot be used, because m_editor is not set.
TEST_F(frmProfileEnginesTest, WithoutEnginesTheListsAreEmptyAndCountedZero) {
    m_host = std::make_unique<EditorHost>();
    auto* editor = new frmProfile(m_host.get());
    EXPECT_EQ(editor->engines().sstAutoEngine->tabCaption(0), "General (0)");
    EXPECT_EQ(editor->engines().sstAutoEngine->tabCaption(1), "Directory (0)");
    EXPECT_EQ(editor->engines().sstAutoEngine->tabCaption(2), "FFA / Others (0)");
    EXPECT_TRUE(editor->engines().Countries().isEmpty());
    // The columns are set up even when there is no engine to list.
    EXPECT_EQ(editor->engines().lvwAutoEngineGen->columnHeaders().count(), 8);

    // A stored choice of engines that no longer exist ticks nothing and saves as empty.
    auto p = profile("Empty");
    p->AutoEngine = NameCollection();
    p->AutoEngine->add("Alpha", "Alpha");
    editor->setProfile(p);
    editor->Prepare();
    EXPECT_EQ(editor->engines().lblStartus->text(), counts(0, 0, 0));
    editor->setDirty(true);
    editor->SaveProfile();
    // The save leaves an empty collection in place, not an absent one, so the two states have to
    // be checked separately.
    ASSERT_TRUE(p->AutoEngine);
    EXPECT_TRUE(p->AutoEngine->isEmpty());
}
