/*
 * Drives the main window through its project tree, menus, toolbar and MDI area, then checks which
 * form is active, which commands are enabled and what an exit does to a running FTP upload. A test
 * that cares about calls into the forms clears the log returned by calls() just before the action
 * and compares what was added, with entries such as "frmOptimizer.Profile:Alpha/Shop". Answers to
 * message boxes are queued in DialogSeam before the action that opens them, and the text shown is
 * read back afterwards. The upload tests start from one shared helper that logs on, then stop the
 * program from a timer while the file is still being sent.
 */
#include "MainWindowFixture.h"

#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/FtpLeftovers.h"
#include "tests/support/LocalServer.h"
#include "tests/support/LoopbackFtp.h"
#include "vl/foundation/clsPreference.h"
#include "vl/net/frmFTPLogin.h"
#include "vl/projects/frmFTPClient.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

using namespace vl;
using namespace vl::test;
using namespace platform;
using namespace platform::ui;

namespace {

// Adds only the FTP setup to the main window fixture. The helper uses ASSERT macros, which return
// from the helper alone, so each caller wraps it in ASSERT_NO_FATAL_FAILURE to stop its own test
// as well.
class FormsTest : public MainWindowTest {
protected:
    // The main window's FTP window, logged on to a slow loopback server whose account's home is `home`, with
    // site/big.html (2,100,000 bytes) selected for the upload.
    void openFtpWithBigFileSelected(orvel::test::LocalServer& server, const QString& home,
                                    QPointer<frmFTPClient>& ftp) {
        // The throttle keeps the transfer going long enough for the callers' timers to interrupt
        // it; with a fast server the file could be complete before the exit begins.
        ASSERT_NO_FATAL_FAILURE(orvel::test::startFtpServerWithAccount(server, home, {"--throttle=65536"}));
        writeFile("site/big.html", QByteArray(2100000, 'x'));
        open();
        window()->menus().mnuToolsItems[9]->trigger();
        // The FTP window is looked up among the top-level widgets because it is not an MDI child.
        // The result goes into the caller's QPointer, which turns null once the window is
        // destroyed; the exit test waits for exactly that.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<frmFTPClient*>(w))
                ftp = found;
        ASSERT_TRUE(ftp);
        // Armed before the Connect click, because the login dialog is modal and the click may not
        // return until it is closed. The timer then fires inside the dialog's own event loop and
        // presses its button.
        QTimer::singleShot(100, [] {
            if (auto* dialog = qobject_cast<frmFTPLogin*>(QApplication::activeModalWidget()))
                dialog->cmdConnect->click();
        });
        ftp->tlbFTP->clickByKey("Connect");
        // A first row in the remote list is the sign that the logon and the listing are through;
        // the local side is prepared only after that.
        ASSERT_TRUE(platform::waitUntil([&] { return ftp->lsvRemote->listItems().count() >= 1; }, 30000));
        ftp->selectTab(2);
        ftp->txtFolder->setText(tempPath("site"));
        ftp->addDirs(tempPath("site"));
        // Rows of the local list are found by full path, so addDirs must have filled the list
        // first.
        ui::ListItem* item = ftp->lsvDirs->listItems().find(tempPath("site/big.html"));
        ASSERT_TRUE(item);
        item->setSelected(true);
    }
};

// Gives five tree rows, counted from 0: Alpha, Home, Shop, Beta, Main. Rows 0 and 3 are projects,
// the others profiles, and open() makes Alpha/Home (row 1) current. The row numbers in the tests
// below depend on this text.
constexpr const char* kTwoProjects = "[Alpha]\r\nHome\r\nShop\r\n[Beta]\r\nMain\r\n";

TEST_F(FormsTest, SelectingTheCurrentProfileAgainRebuildsNothing) {
    writeProjectFile(kTwoProjects);
    open();
    const std::shared_ptr<clsProfile> before = window()->CurrentProfile();
    calls().clear();
    // Row 1 is already current after open(), so both of its cells are selected to show that
    // neither column triggers a reload.
    window()->grdTree->select(1, 0);
    window()->grdTree->select(1, 1);
    // Compares the shared pointers, so a new profile object with the same content would fail here.
    EXPECT_EQ(window()->CurrentProfile(), before);
    EXPECT_TRUE(calls().isEmpty()) << calls().join(", ").toStdString();
}

TEST_F(FormsTest, SelectingAProjectRowChangesOnlyTheSelectedType) {
    writeProjectFile(kTwoProjects);
    open();
    const std::shared_ptr<clsProfile> before = window()->CurrentProfile();
    // Row 3 is the project Beta. The current profile stays Alpha/Home although it belongs to the
    // other project.
    window()->grdTree->select(3, 0);
    EXPECT_EQ(window()->SelectedType(), "Project");
    EXPECT_EQ(window()->CurrentProfile(), before);
    EXPECT_EQ(activeName(), "frmProfile");
}

TEST_F(FormsTest, SelectionHandsANewProfileToTheActiveTool) {
    writeProjectFile(kTwoProjects);
    open();
    window()->menus().mnuToolsItems[1]->trigger(); // the optimizer
    EXPECT_EQ(activeName(), "frmOptimizer");
    calls().clear();
    window()->grdTree->select(2, 1);
    // The whole list is compared, so the order counts (the profile is handed over before Prepare)
    // and an additional call, for instance one to the editor, would fail the test.
    EXPECT_EQ(calls(), (QStringList{"frmOptimizer.Profile:Alpha/Shop", "frmOptimizer.Prepare"}));
    EXPECT_EQ(activeName(), "frmOptimizer");
    // The editor behind it keeps the old profile until it is shown again.
    EXPECT_EQ(window()->ProfileEditor()->Profile()->WebSite, "Home");
    calls().clear();
    window()->menus().mnuFileItem[4]->trigger();
    EXPECT_EQ(activeName(), "frmProfile");
    // Pointer equality again: once shown, the editor holds the very object the main window has as
    // current, not a copy of it.
    EXPECT_EQ(window()->ProfileEditor()->Profile(), window()->CurrentProfile());
    EXPECT_TRUE(calls().contains("frmProfile.Profile:Alpha/Shop"));
    // Either sign of the tool's end is accepted: the recorded unload or the lookup by name finding
    // nothing.
    EXPECT_TRUE(calls().contains("frmOptimizer.unloaded") || window()->ToolForm("frmOptimizer") == nullptr);
}

TEST_F(FormsTest, ToolOpenerRules) {
    writeProjectFile(kTwoProjects);
    open();
    QWidget* editor = window()->ProfileEditor()->form();

    // From the editor: the editor saves and stays loaded behind the tool.
    calls().clear();
    window()->menus().mnuToolsItems[2]->trigger();
    // Saving comes first in the expected list, so edits pending in the editor are stored before
    // the tool receives the profile.
    EXPECT_EQ(calls(),
              (QStringList{"frmProfile.SaveProfile", "frmZevIdidide.Profile:Alpha/Home", "frmZevIdidide.Prepare"}));
    EXPECT_EQ(activeName(), "frmZevIdidide");
    // The same widget pointer as before shows that the editor was kept, not closed and created
    // anew.
    EXPECT_EQ(window()->ProfileEditor()->form(), editor);

    // The active tool again: nothing.
    QWidget* ranking = window()->ToolForm("frmZevIdidide");
    calls().clear();
    window()->menus().mnuToolsItems[2]->trigger();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(window()->ToolForm("frmZevIdidide"), ranking);

    // Another tool replaces it.
    window()->ToolbarMain->clickByKey("MetaTag");
    EXPECT_EQ(activeName(), "frmMetatag");
    EXPECT_EQ(window()->ToolForm("frmZevIdidide"), nullptr);
    int children = 0;
    // subWindowList() also returns hidden subwindows, so only those not hidden are counted.
    for (QMdiSubWindow* sub : window()->mdiArea->subWindowList())
        if (!sub->isHidden())
            ++children;
    EXPECT_EQ(children, 2); // the editor and the meta tag editor
}

TEST_F(FormsTest, ManualSubmitNeedsAProfileRow) {
    writeProjectFile(kTwoProjects);
    open();
    // Row 0 is the project Alpha, which leaves no profile row selected and leads to the message
    // instead of the tool.
    window()->grdTree->select(0, 0);
    DialogSeam::queueButton(vbOK);
    window()->ToolbarMain->clickByKey("ManualSubmit");
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Please select a web site Profile you want to submit to from the project list and try again.");
    EXPECT_EQ(window()->ToolForm("frmSubmitManual"), nullptr);

    window()->grdTree->select(4, 1);
    calls().clear();
    window()->ToolbarMain->clickByKey("ManualSubmit");
    EXPECT_TRUE(calls().contains("frmSubmitManual.Profile:Beta/Main"));
    ASSERT_NE(window()->ToolForm("frmSubmitManual"), nullptr);
    // isWindow() is true only for a top-level widget, so this tool opens as a window of its own
    // and not inside the MDI area like the optimizer.
    EXPECT_TRUE(window()->ToolForm("frmSubmitManual")->isWindow());
}

TEST_F(FormsTest, WindowsWithoutFactoryAreNotOpened) {
    writeProjectFile(kTwoProjects);
    // Must come before open(), which would otherwise create the profile editor. The current
    // profile is still set, as it comes from the tree and needs no form.
    ClearFormFactories();
    open();
    EXPECT_EQ(window()->ProfileEditor(), nullptr);
    EXPECT_EQ(window()->CurrentProfile()->WebSite, "Home");
    // Three openers and commands run with no form to create or reach; each must return quietly and
    // leave no active child.
    window()->menus().mnuToolsItems[1]->trigger();
    window()->menus().mnuFileItem[4]->trigger();
    window()->menus().mnuEngineItems[1]->trigger();
    EXPECT_EQ(window()->ActiveChild(), nullptr);
}

TEST_F(FormsTest, QuickStartAndTutorial) {
    // A project without profiles makes open() show the project page rather than the profile
    // editor.
    writeProjectFile("[Alpha]\r\n");
    open();
    ASSERT_EQ(activeName(), "frmProject");
    calls().clear();
    window()->ToolbarMain->clickByKey("Tutorial"); // the start page is active already
    EXPECT_TRUE(calls().isEmpty());
    window()->grdTree->select(0, 0);
    window()->QuickStart("optimizer"); // disabled for a project row, but the click runs the opener
    EXPECT_EQ(activeName(), "frmOptimizer");
    window()->ToolbarMain->clickByKey("Tutorial");
    EXPECT_EQ(frmProject::Action(), "Tutorial");
    EXPECT_EQ(activeName(), "frmProject");
}

TEST_F(FormsTest, SplitterMovesTheActiveChildsDragLine) {
    writeProjectFile(kTwoProjects);
    open();
    window()->show();
    calls().clear();
    // The position is local to the splitter. Its x of 4 is what moves the drag line: a splitter at
    // x = 200 would put the viewer at 204, while the y of 5 has no part in the check.
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 5), QPointF(4, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window()->picSpliterVertical, &move);
    EXPECT_EQ(calls(), QStringList{"frmProfile.MoveSpliter:60"});
    EXPECT_EQ(window()->picSpliterViewer->x(), window()->picSpliterVertical->x() + 4);
}

// ---- Enabled commands ----

struct UiState {
    // The order of these fields is the order of the values in uiState() and in each expected row
    // of the table test. All are bool, so a field inserted or moved in one place only still
    // compiles and shifts the meaning of the rest.
    bool deleteProject, showProfile, newProfile, deleteProfile, importProfile, domain, autoSubmit, tools, engine, save;
    // The default lets the expected rows stop after ten values; each of them thereby also demands
    // that these lists are enabled.
    bool engineLists = true; // Engine 7, 8, 10 and Sorting: never switched off
};

// Reads the live state in field order. Where several commands share a field they are joined with
// &&: true means that each one is enabled, false only that at least one is not.
UiState uiState(frmMain* w) {
    return {w->menus().mnuFileItem[2]->isEnabled(),
            w->menus().mnuFileItem[4]->isEnabled(),
            w->menus().mnuFileItem[5]->isEnabled() && w->ToolbarMain->isButtonEnabled("Website"),
            w->menus().mnuFileItem[6]->isEnabled(),
            w->menus().mnuFileImportItem[2]->isEnabled(),
            w->menus().mnuFileItem[11]->isEnabled(),
            w->ToolbarMain->isButtonEnabled("AutoSubmit"),
            w->menus().mnuToolsItems[1]->isEnabled() && w->ToolbarMain->isButtonEnabled("Optimizer") &&
                w->ToolbarMain->isButtonEnabled("ManualSubmit"),
            w->menus().mnuEngineItems[1]->isEnabled() && w->menus().mnuEngineItems[2]->isEnabled() &&
                w->menus().mnuEngineItems[4]->isEnabled() && w->menus().mnuEngineItems[5]->isEnabled(),
            w->ToolbarMain->isButtonEnabled("Save"),
            w->menus().mnuEngineItems[7]->isEnabled() && w->menus().mnuEngineItems[8]->isEnabled() &&
                w->menus().mnuEngineItems[10]->isEnabled() && w->menus().mnuEngineItems[12]->isEnabled()};
}

void expectState(frmMain* w, const UiState& want, const char* label) {
    const UiState got = uiState(w);
    // Adds the label to each failure below, since the same lines run for every row of the table.
    SCOPED_TRACE(label);
    EXPECT_EQ(got.deleteProject, want.deleteProject);
    EXPECT_EQ(got.showProfile, want.showProfile);
    EXPECT_EQ(got.newProfile, want.newProfile);
    EXPECT_EQ(got.deleteProfile, want.deleteProfile);
    EXPECT_EQ(got.importProfile, want.importProfile);
    EXPECT_EQ(got.domain, want.domain);
    EXPECT_EQ(got.autoSubmit, want.autoSubmit);
    EXPECT_EQ(got.tools, want.tools);
    EXPECT_EQ(got.engine, want.engine);
    EXPECT_EQ(got.save, want.save);
    EXPECT_EQ(got.engineLists, want.engineLists);
    // These two File items have no field because they are expected to be enabled in every state
    // checked.
    EXPECT_TRUE(w->menus().mnuFileItem[8]->isEnabled() && w->menus().mnuFileItem[9]->isEnabled());
}

TEST_F(FormsTest, UpdateUIEnablingTable) {
    //                      delP   show   newPr  delPr  impPr  domain auto   tools  engine save
    open();
    expectState(window(), {false, true, false, false, false, false, true, false, false, false}, "empty tree");
    // The first window is destroyed before the project file is written, so that the second open()
    // starts afresh and reads it.
    m_window.reset();

    writeProjectFile(kTwoProjects);
    open();
    expectState(window(), {false, true, true, true, true, true, true, true, true, true}, "profile, editor active");

    window()->grdTree->select(3, 0);
    // Against the row before, only three values change: deleting a project becomes possible,
    // deleting a profile and the tools do not. Engine and Save stay on because the editor is still
    // the active child.
    expectState(window(), {true, true, true, false, true, true, true, false, true, true},
                "project row, profile still current");

    // Back to a profile row first, since the tools are disabled on a project row.
    window()->grdTree->select(1, 1);
    window()->menus().mnuToolsItems[1]->trigger();
    expectState(window(), {false, true, true, true, true, true, true, true, false, false}, "tool window active");
    calls().clear();
    window()->menus().mnuEngineItems[1]->trigger();
    window()->menus().mnuEngineItemsSorting[1]->trigger();
    EXPECT_EQ(calls(), QStringList{"frmProfile.EngineItemsSortingClick:1"})
        << "the file commands wait for the editor; the list commands reach it behind the tool";

    // Only the activation of the page changes the states here (no selection in the tree).
    window()->ToolbarMain->clickByKey("Tutorial");
    EXPECT_EQ(activeName(), "frmProject");
    // Row 1 is still selected, so the values that follow the tree keep their state; showing the
    // profile and AutoSubmit are what the active page switches off.
    expectState(window(), {false, false, true, true, true, true, false, true, false, false}, "tutorial page active");

    window()->grdTree->select(3, 0);
    // Both influences together: the project row flips the project, profile and tool values, and
    // the page keeps the other four off.
    expectState(window(), {true, false, true, false, true, true, false, false, false, false},
                "tutorial page active, project row");

    window()->mdiArea->closeAllSubWindows();
    // Lets the closing and the change of activation finish before the states are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(activeName(), "");
    // With no child left, showing the profile and AutoSubmit come back, while Engine and Save stay
    // off for want of an active editor. Row 3 is still selected, hence the first and fourth
    // values.
    expectState(window(), {true, true, true, false, true, true, true, false, false, false}, "no child window");
}

TEST_F(FormsTest, TheTitleBarNamesTheProgramOnce) {
    writeProjectFile(kTwoProjects);
    open();
    // windowHandle() is null until the native window exists, so the window has to be shown before
    // its title can be read.
    window()->show();
    window()->ActiveChild()->setWindowTitle("Web Site Profile"); // the editor, maximised
    QCoreApplication::processEvents();
    const QString program = QGuiApplication::applicationDisplayName();
    ASSERT_EQ(window()->windowTitle(), program + " - [Web Site Profile]");
    // The widget's title puts the program first, the native one puts it last. With a program
    // called P these are "P - [Web Site Profile]" and "Web Site Profile - P", each naming P once.
    EXPECT_EQ(window()->windowHandle()->title(), "Web Site Profile - " + program);

    window()->mdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    EXPECT_EQ(window()->windowHandle()->title(), window()->windowTitle());
}

TEST_F(FormsTest, EngineMenuReachesTheActiveEditor) {
    writeProjectFile(kTwoProjects);
    open();
    calls().clear();
    // The menu index travels on as the argument: Engine item 7 arrives as EngineMenuItemClick:7
    // and Sorting item 2 as EngineItemsSortingClick:2.
    window()->menus().mnuEngineItems[7]->trigger();
    window()->menus().mnuEngineItemsSorting[2]->trigger();
    window()->ToolbarMain->clickByKey("Save");
    EXPECT_EQ(calls(), (QStringList{"frmProfile.EngineMenuItemClick:7", "frmProfile.EngineItemsSortingClick:2",
                                    "frmProfile.SaveProfile"}));
}

TEST_F(FormsTest, AddInsMenuShowsTheEntriesOfTheCodes) {
    open();
    EXPECT_FALSE(window()->menus().mnuAddInsItems[2]->isVisible());
    // The codes come as one comma-separated string in mixed case. Items 3 and 4 must stay hidden,
    // which shows that loading codes does not simply reveal the whole menu.
    window()->menus().LoadAddIns("olp,OTMOT");
    EXPECT_TRUE(window()->menus().mnuAddInsItems[2]->isVisible());
    EXPECT_TRUE(window()->menus().mnuAddInsItems[6]->isVisible());
    EXPECT_TRUE(window()->menus().mnuAddInsItems[5]->isVisible());
    EXPECT_FALSE(window()->menus().mnuAddInsItems[3]->isVisible());
    EXPECT_FALSE(window()->menus().mnuAddInsItems[4]->isVisible());

    DialogSeam::queueButton(vbOK);
    window()->menus().mnuAddInsItems[6]->trigger(); // not installed: its location is empty
    EXPECT_EQ(DialogSeam::lastShown().text, "File not found for ''. Please re-install the program and try again");
    EXPECT_EQ(DialogSeam::lastShown().title, "Run Add Ins");
}

// File > Exit while the FTP window uploads: the question names the upload and what becomes of it; Yes closes
// the FTP window (its deferred delete) without a crash or another box, and the part is noted for the next logon.
TEST_F(FormsTest, ExitDuringAnFTPUploadNamesItAndNotesItsPart) {
    const QString home = tempPath("ftphome");
    orvel::test::LocalServer server;
    QPointer<frmFTPClient> ftp;
    ASSERT_NO_FATAL_FAILURE(openFtpWithBigFileSelected(server, home, ftp));

    // Boxes are counted from here, so whatever the setup may have shown does not matter.
    const int shown = DialogSeam::shown().size();
    bool closed = false;
    // Connected before the upload starts, so that its first message is not missed. The close runs
    // 200 ms later from the event loop, not inside the client's signal, which gives the server
    // time to receive a part of the file.
    QObject::connect(&ftp->client(), &FTPClient::message, window(), [&](const QString& text) {
        if (text.startsWith("Sending "))
            QTimer::singleShot(200, window(), [&] {
                DialogSeam::queueButton(vbYes);
                closed = window()->close();
            });
    });
    ftp->cmdSendFile_Click();
    // Waits for two things: close() was accepted, and the FTP window is really destroyed, which
    // happens later through its deferred delete.
    ASSERT_TRUE(platform::waitUntil([&] { return closed && !ftp; }, 60000));
    ASSERT_EQ(DialogSeam::shown().size(), shown + 1) << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(DialogSeam::lastShown().text,
              QStringLiteral("The file \"big.html\" is being sent to user@127.0.0.1:%1. Exiting stops it; what went up "
                             "of it stays on the server and is deleted at the next logon to this account.\r\n\r\nAre "
                             "you sure you want to exit?")
                  .arg(server.port()));
    // The middle of the part's name varies, so it is matched by pattern; exactly one must be left
    // in the account's home.
    const QStringList parts = QDir(home).entryList({"big.html.*.part"}, QDir::Files);
    ASSERT_EQ(parts.size(), 1);
    // Each noted part has a subkey of its own under this key. Its Path is as the server sees it:
    // the account's home is "/", so a file big.html.1.part there is noted as "/big.html.1.part".
    const QString leftovers = clsPreference::PreferenceKey() + "\\FTPLeftovers";
    const QStringList keys = registry::subKeys(RegistryRoot::CurrentUser, leftovers);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(registry::queryValue(RegistryRoot::CurrentUser, leftovers + '\\' + keys[0], "Path").value.text,
              "/" + parts[0]);
}

// Exit during an upload while the registry store cannot be written (a folder in its place): the settings the
// exit writes fail, yet the upload is stopped first, and its part, which cannot be noted, is said in a box
// naming it, its folder and its account.
TEST_F(FormsTest, ExitWithAnUnwritableStoreStillStopsTheUploadAndSaysItsPart) {
    const QString home = tempPath("ftphome");
    orvel::test::LocalServer server;
    QPointer<frmFTPClient> ftp;
    ASSERT_NO_FATAL_FAILURE(openFtpWithBigFileSelected(server, home, ftp));

    const QString store = platform::registryFolder() + "/HKEY_CURRENT_USER.txt";
    const int shown = DialogSeam::shown().size();
    bool closed = false;
    QObject::connect(&ftp->client(), &FTPClient::message, window(), [&](const QString& text) {
        if (text.startsWith("Sending "))
            QTimer::singleShot(200, window(), [&] {
                // Two answers in the order of the boxes: Yes to the exit question, OK to the
                // message about the part.
                DialogSeam::queueButton(vbYes);
                DialogSeam::queueButton(vbOK);
                // A folder under the store's file name makes writing that file fail. It is done
                // only now, so that the logon and the start of the upload still have a working
                // store.
                QFile::rename(store, store + ".aside");
                QDir().mkpath(store);
                closed = window()->close();
            });
    });
    ftp->cmdSendFile_Click();
    const bool exited = platform::waitUntil([&] { return closed; }, 60000);
    // The store is put back before the first ASSERT after the wait, because a failing ASSERT
    // leaves the test at once and would leave the folder in place. The result of the wait is kept
    // in a variable for that reason.
    QDir(store).removeRecursively();
    QFile::rename(store + ".aside", store);
    ASSERT_TRUE(exited);
    ASSERT_EQ(DialogSeam::shown().size(), shown + 2) << DialogSeam::lastShown().text.toStdString();
    const QStringList parts = QDir(home).entryList({"big.html.*.part"}, QDir::Files);
    ASSERT_EQ(parts.size(), 1);
    const QString box = DialogSeam::lastShown().text;
    // Only the beginning is compared, as the text in the parentheses gives the reason of the
    // failure.
    EXPECT_TRUE(box.startsWith(QStringLiteral("The file \"big.html\" was not sent: it was stopped before the server "
                                              "confirmed it. Its part \"%1\" stayed in / on the server of "
                                              "user@127.0.0.1:%2 and could not be noted for deletion (")
                                   .arg(parts[0])
                                   .arg(server.port())))
        << box.toStdString();
}

// The program ended without a question (SIGTERM, the session's end) during an upload: the upload stops as at
// Exit, its part is noted for the next logon, no box is shown, and the error log says what was stopped.
TEST_F(FormsTest, AnEndWithoutAQuestionStopsTheUploadNotesItsPartAndLogsIt) {
    const QString home = tempPath("ftphome");
    orvel::test::LocalServer server;
    QPointer<frmFTPClient> ftp;
    ASSERT_NO_FATAL_FAILURE(openFtpWithBigFileSelected(server, home, ftp));

    const int shown = DialogSeam::shown().size();
    bool ended = false;
    QObject::connect(&ftp->client(), &FTPClient::message, window(), [&](const QString& text) {
        if (text.startsWith("Sending "))
            QTimer::singleShot(200, window(), [&] {
                // No answer is queued here, since no box may appear. The window itself is not
                // closed, so the FTP window still exists and its client can be asked below whether
                // it is uploading.
                window()->StopSessionsForTheEnd();
                ended = true;
            });
    });
    ftp->cmdSendFile_Click();
    ASSERT_TRUE(platform::waitUntil([&] { return ended; }, 60000));
    // Whatever the event loop still held of the stop shows nothing.
    platform::doEvents();
    EXPECT_EQ(DialogSeam::shown().size(), shown) << DialogSeam::lastShown().text.toStdString();
    EXPECT_FALSE(ftp->client().isUploading());
    const QStringList parts = QDir(home).entryList({"big.html.*.part"}, QDir::Files);
    ASSERT_EQ(parts.size(), 1);
    // Compares the whole list, so the part must be noted exactly once and nothing else beside it.
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{"/" + parts[0]});
    const QString log = errorLog();
    EXPECT_TRUE(log.contains("FTP upload stopped as the program ended: ") && log.contains("big.html"))
        << log.toStdString();
}

} // namespace
