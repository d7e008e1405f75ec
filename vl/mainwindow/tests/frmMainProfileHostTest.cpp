/*
 * Runs the main window with the real profile editor in it and checks what becomes of typed work,
 * status messages and unreadable profile files. The fixture registers the editor's factory, so the
 * window that a test opens builds a real frmProfile. Tests drive the window through its menus,
 * toolbar and tree, with the answers to its boxes queued in DialogSeam beforehand. Results are
 * then read from the window, and where saving matters also from disk, through a fresh clsProfile
 * or the file's bytes.
 */
#include "MainWindowFixture.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "vl/projects/frmProfile.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <functional>

using namespace vl;
using namespace vl::test;

namespace {

class ProfileHostTest : public MainWindowTest {
protected:
    // The base SetUp runs first, so the factory registered here for "frmProfile" is the later one.
    // The country file is closed when its QFile goes out of scope at the end of SetUp, so it is
    // complete on disk before a test opens a window.
    void SetUp() override {
        MainWindowTest::SetUp();
        QFile countries(ProgramFolder() + "country.ovs");
        ASSERT_TRUE(countries.open(QIODevice::WriteOnly));
        countries.write("[Country Name]\r\nUnited States=US\r\n[Country Code]\r\nUS=United States\r\n");
        RegisterFormFactory(QStringLiteral("frmProfile"), [](QWidget* parent) { return new frmProfile(parent); });
    }
    // Null when the window has no profile editor or has one of another class, which is why the
    // tests assert on it before they use its fields.
    frmProfile* editor() const { return dynamic_cast<frmProfile*>(window()->ProfileEditor()); }
    // A project without profiles; the start page closed, File "Show Website Profile" shows the editor on
    // the empty current profile.
    void openUnnamedEditor() {
        writeProjectFile("[Shop]\r\n");
        open()->show();
        // subWindowList() returns a list of its own, so closing a window inside the loop does not
        // disturb the iteration.
        for (QMdiSubWindow* sub : window()->mdiArea->subWindowList())
            if (sub->widget() == window()->StartPage())
                sub->close();
        // Row 0 is the project Shop, the sole entry of the list, so the menu command below runs
        // with a project selected but no profile.
        window()->grdTree->select(0, 0);
        window()->menus().mnuFileItem[4]->trigger();
    }
};

// What is typed into the editor of a profile that has no name yet is kept: Save says the profile needs
// a name, and naming it with a new profile writes the typed work under that name.
TEST_F(ProfileHostTest, WorkTypedIntoAProfileWithoutANameGoesToTheNameGivenItThen) {
    openUnnamedEditor();
    ASSERT_NE(editor(), nullptr);
    ASSERT_EQ(activeName(), "frmProfile");
    EXPECT_EQ(editor()->lblFormTitle->text(), "Web Site Profile - ");
    editor()->txtSiteTitle->setText("Shoes and boots");
    editor()->txtKeywords->setPlainText("shoes, boots");

    // Queued before the click, because the box opens and is answered while the click is still
    // being handled.
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    window()->ToolbarMain->clickByKey("Save");
    EXPECT_TRUE(platform::ui::DialogSeam::lastShown().text.startsWith("This web site profile has no name yet"));
    EXPECT_TRUE(editor()->Dirty());
    // The refused Save must leave nothing on disk, not even the folder that would hold the
    // projects.
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects"));

    {
        // The braces limit the prepared name to this one click; later steps run without it.
        NameDialogAnswers answers({"Main"});
        platform::ui::DialogSeam::queueButton(platform::vbNo); // no URL now
        window()->ToolbarMain->clickByKey("Website");
    }
    EXPECT_EQ(window()->CurrentProfile()->Project, "Shop");
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "Main");
    // Compares pointers: the editor must hold the very object the window calls current, not a
    // second profile with the same names.
    EXPECT_EQ(editor()->Profile(), window()->CurrentProfile());
    EXPECT_EQ(editor()->lblFormTitle->text(), "Web Site Profile - Main");
    EXPECT_EQ(editor()->txtSiteTitle->text(), "Shoes and boots");
    // A separate object loaded from disk shows that the text reached the file; the editor's own
    // fields would look the same without any write.
    clsProfile saved;
    saved.Project = "Shop";
    saved.WebSite = "Main";
    saved.GetSettings();
    EXPECT_EQ(saved.Title, "Shoes and boots");
    EXPECT_EQ(saved.Keywords, "shoes, boots");
    EXPECT_FALSE(editor()->Dirty());
}

// Typing in a profile without a name, left by any way out: a way that stays in the program keeps the
// typing for the name given next; closing the program asks Save (name it) / Don't save / Cancel.
TEST_F(ProfileHostTest, TypingInAProfileWithoutANameIsKeptOrAskedForOnEveryWayOut) {
    using platform::ui::DialogSeam;
    // Named: the typed title ends up in the file of Shop/Main. Stays: the window remains open with
    // the text still unsaved. Dropped: the program closes and no title is found under Main.
    enum class End { Named, Stays, Dropped };
    struct Way {
        const char* name;
        std::function<void(frmMain&)> leave;
        QList<int> answers; // the boxes the way out shows, answered in turn
        QStringList names;  // the name dialogs it shows
        End end;
    };
    // Both ways of closing get vbYes for their first box; the second answer decides the outcome:
    // Cancel stays, No drops the typing, Yes saves it. After that Yes come the name "Main" and a
    // last vbNo.
    const auto exitByMenu = [](frmMain& w) { w.menus().mnuFileItem[17]->trigger(); };
    const auto closeBox = [](frmMain& w) { w.close(); };
    const Way ways[] = {
        {"toolbar Tutorial", [](frmMain& w) { w.ToolbarMain->clickByKey("Tutorial"); }, {}, {}, End::Named},
        {"menu File, Refresh", [](frmMain& w) { w.menus().mnuFileItem[9]->trigger(); }, {}, {}, End::Named},
        {"the editor's own close box", [](frmMain& w) { w.mdiArea->activeSubWindow()->close(); }, {}, {}, End::Named},
        {"tree: another project, then back",
         [this](frmMain& w) {
             // Adds a second project, Home, so that there is another row to move to; the selection
             // then returns to Shop, where the nameless typing has to be found again.
             NameDialogAnswers answers({"Home"});
             w.menus().mnuFileItem[1]->trigger();
             w.grdTree->select(findRow("Home"), 0);
             w.grdTree->select(findRow("Shop"), 0);
         },
         {},
         {},
         End::Named},
        {"close box, Cancel", closeBox, {platform::vbYes, platform::vbCancel}, {}, End::Stays},
        {"File Exit, Don't save", exitByMenu, {platform::vbYes, platform::vbNo}, {}, End::Dropped},
        {"File Exit, Save", exitByMenu, {platform::vbYes, platform::vbYes, platform::vbNo}, {"Main"}, End::Named},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The window of the previous way goes before its folder is removed, so each way starts
        // with no saved profile that could satisfy the title check at the end.
        m_window.reset();
        QDir(ProgramFolder() + "Projects").removeRecursively();
        openUnnamedEditor();
        ASSERT_NE(editor(), nullptr);
        editor()->txtSiteTitle->setText("Shoes and boots");

        // Done after the editor is open and before the answers are queued, so the checks below on
        // pending answers and shown boxes concern this way out alone.
        DialogSeam::reset();
        for (int answer : way.answers)
            DialogSeam::queueButton(answer);
        {
            NameDialogAnswers answers(way.names);
            way.leave(*window());
        }
        // An answer left over means that a box expected on this way out never came.
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        for (const auto& shown : DialogSeam::shown())
            EXPECT_FALSE(shown.text.contains("could not be saved")) << shown.text.toStdString();

        if (way.end == End::Stays) {
            EXPECT_TRUE(window()->isVisible());
            EXPECT_TRUE(editor()->Dirty());
            // Visibility separates the two kinds of Named: after "File Exit, Save" the window is
            // gone and the name was already given on the way out, so only the ways that stay in
            // the program are given one here.
            EXPECT_EQ(editor()->txtSiteTitle->text(), "Shoes and boots");
        } else if (way.end == End::Named && window()->isVisible()) {
            // Still in the program: the next name given takes the typing.
            NameDialogAnswers answers({"Main"});
            DialogSeam::queueButton(platform::vbNo); // no URL now
            // The way out may have moved the selection; choosing Shop again puts the new profile
            // under the project that is read back below.
            window()->grdTree->select(findRow("Shop"), 0);
            window()->menus().mnuFileItem[5]->trigger();
            EXPECT_EQ(activeName(), "frmProfile");
            EXPECT_EQ(editor()->txtSiteTitle->text(), "Shoes and boots");
            EXPECT_EQ(editor()->Profile(), window()->CurrentProfile());
        }
        if (way.end != End::Stays) {
            EXPECT_FALSE(errorLog().contains("frmMain"));
        }
        // Also run for Stays and Dropped: no Main was created there, so the load has to give an
        // empty title.
        clsProfile saved;
        saved.Project = "Shop";
        saved.WebSite = "Main";
        saved.GetSettings();
        EXPECT_EQ(saved.Title, way.end == End::Named ? "Shoes and boots" : "");
        DialogSeam::reset();
    }
}

// A status message belongs to the window in front: another view in front clears it.
TEST_F(ProfileHostTest, AStatusMessageGoesWhenAnotherViewComesToTheFront) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    open()->show();
    // The status text is set through the host interface, the same route the editor uses, and read
    // back from panel 1 of the status bar.
    ProfileEditorHost* host = window();
    host->setStatusText("Connecting to http://example.org ...");
    window()->menus().mnuToolsItems[1]->trigger(); // the optimizer
    EXPECT_EQ(activeName(), "frmOptimizer");
    EXPECT_EQ(window()->staStatus->panelText(1), "");
    host->setStatusText("Optimizing ...");
    window()->menus().mnuToolsItems[1]->trigger(); // the same view again: its message stays
    EXPECT_EQ(window()->staStatus->panelText(1), "Optimizing ...");
}

// A damaged profile file is said so when the profile is opened, and left as it is.
TEST_F(ProfileHostTest, ADamagedProfileFileIsSaidWhenTheProfileOpens) {
    writeProjectFile("[Alpha]\r\nHome\r\n");
    const QString file = ProgramFolder() + "Projects/Alpha/Home/Profile.dat";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    const QByteArray garbage = QByteArray::fromHex("c3a90011ff5b0d0a7f80") + QByteArray(300, '\x01');
    {
        // The inner scope closes the file, so the bytes are on disk before the window reads them.
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(garbage);
    }
    // Has to be queued before open(), since the box appears while the window is opening the
    // profile.
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    open();
    const platform::ui::ShownDialog box = platform::ui::DialogSeam::lastShown();
    EXPECT_EQ(box.text, "The web site profile 'Home' could not be read: " + file +
                            " is damaged: it holds binary data, not text.\r\n\r\nIt is shown empty, and its file is "
                            "left as it is.");
    EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_TRUE(errorLog().contains("clsProfile_GetSettings error: " + file + " is damaged"));
    EXPECT_EQ(editor()->txtSiteTitle->text(), "");
    // The window is destroyed before the file is compared, so a write made on closing would be
    // caught as well.
    m_window.reset();
    EXPECT_EQ(readFile(file), garbage);
}

// Two profiles without files: editing Home and then selecting Shop must save Home by itself, with
// no Save command. The second half calls the host interface as the editor would and looks at the
// window's status bar and progress bar.
TEST_F(ProfileHostTest, TheRealEditorWritesItsEditsWhenTheTreeSwitchesProfile) {
    writeProjectFile("[Alpha]\r\nHome\r\nShop\r\n");
    open()->show();

    auto* editor = dynamic_cast<frmProfile*>(window()->ProfileEditor());
    ASSERT_NE(editor, nullptr);
    // The cast turns the window into its host base, so both sides of the comparison have the same
    // pointer type.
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
    // Shop was only shown, not edited, so the switch must not create a file for it.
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
