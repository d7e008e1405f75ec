// Imports, removals and new items that a full disk or a kill stops half way, and what the next start does.
#include "MainWindowFixture.h"

#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FullDisk.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/projects/ProfileStartUpServices.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

using namespace vl;
using namespace vl::test;
using namespace platform;
using namespace platform::ui;

namespace {

using InterruptedTest = MainWindowTest;

constexpr const char* kAlphaList = "[Alpha]\r\nHome\r\n";

// A previous version's list of one project with two web sites, and their profile files.
QString writePreviousProject(const std::function<QString(const QString&, const QByteArray&)>& write) {
    const QString oldA =
        write("old/a.ovs", "[Web Site Info]\r\nTitle=Site A\r\nLastURL=1\r\n[URL]\r\nURL1=http://a.example/\r\n");
    const QString oldB = write("old/b.ovs", "[Web Site Info]\r\nTitle=Site B\r\n");
    return write("old/list.ovj", ("[OldProj]\r\n1=oldA|" + oldA + "\r\n2=oldB|" + oldB + "\r\n").toUtf8());
}

// The main window as a test child has it: the same program folder as the test, the stand-in editor.
std::unique_ptr<frmMain> openInChild() {
    g_sProjectFile = ProgramFolder() + QStringLiteral("project.ovj");
    ClearFormFactories();
    RegisterFormFactory(QStringLiteral("frmProfile"), [](QWidget* parent) { return new TestEditor(parent); });
    RegisterFormFactory(QStringLiteral("frmProject"), [](QWidget* parent) { return new TestStartPage(parent); });
    return std::make_unique<frmMain>();
}

// Dies while the list is written (before its new copy is renamed into place), or just after it was.
void killAtTheList(const QString& when) {
    if (when == QLatin1String("before"))
        platform::setSyncFault([](platform::SyncKind kind, const QString& path) {
            if (kind == platform::SyncKind::File && path.endsWith(QLatin1String("/project.ovj")))
                ::raise(SIGKILL);
            return 0;
        });
    else
        platform::setSyncObserver([](platform::SyncKind kind, const QString& path) {
            if (kind == platform::SyncKind::Folder && path.endsWith(QLatin1String("/project.ovj")))
                ::raise(SIGKILL);
        });
}

ORVEL_TEST_CHILD(importKilledAtTheList) {
    // args: "before" or "after", the menu item (1 project, 2 profile), the file to import.
    auto window = openInChild();
    window->grdTree->select(0, 0);
    DialogSeam::queue(DialogAnswer::openFile(args[2]));
    killAtTheList(args[0]);
    window->menus().mnuFileImportItem[args[1].toInt()]->trigger();
    return 3; // not killed
}

ORVEL_TEST_CHILD(removalKilledAtTheList) {
    // args: "before" or "after".
    auto window = openInChild();
    window->grdTree->select(2, 0); // the project P2
    DialogSeam::queueButton(vbYes);
    killAtTheList(args[0]);
    window->tree().RemoveWebProject();
    return 3;
}

// What a start does first: the program folder's stopped changes are set right and said in a box, when
// `saying` (a box that comes unasked fails the test).
QString startAgain(bool saying) {
    ProfileStartUpServices services;
    if (saying)
        DialogSeam::queueButton(vbOK);
    const qsizetype shown = DialogSeam::shown().size();
    SettleInterruptedSaves(services, ProgramFolder());
    return DialogSeam::shown().size() > shown ? DialogSeam::lastShown().text : QString();
}

// An import that a full disk stops at a profile's file takes back every profile it wrote and its rows, and
// says in a box which file could not be written and why; the list stays as it was.
TEST_F(InterruptedTest, AnImportOnAFullDiskTakesBackWhatItWroteAndNamesTheFile) {
    const QString list =
        writePreviousProject([this](const QString& p, const QByteArray& b) { return writeFile(p, b); });
    const QString single = writeFile("old/Delta.ovs", "[Web Site Info]\r\nTitle=Delta\r\n");
    struct Case {
        const char* what;
        int menuItem;
        const QString& file;
        const char* failing; // the profile whose file cannot be written
        const char* project;
    };
    for (const Case& c : {Case{"project import, second profile", 1, list, "oldB", "OldProj"},
                          Case{"project import, first profile", 1, list, "oldA", "OldProj"},
                          Case{"profile import", 2, single, "Delta", "Alpha"}}) {
        SCOPED_TRACE(c.what);
        QDir(ProgramFolder() + "Projects").removeRecursively();
        writeProjectFile(kAlphaList);
        writeFile("root/vl/Projects/Alpha/Home/Profile.dat", "[Web Site Info]\r\nTitle=Home\r\n");
        open();
        window()->grdTree->select(0, 0);
        const QStringList before = rows();
        const QString failing = ProgramFolder() + "Projects/" + c.project + "/" + c.failing + "/Profile.dat";
        DialogSeam::queue(DialogAnswer::openFile(c.file));
        DialogSeam::queueButton(vbOK);
        {
            const orvel::test::FullDisk full([&](const QString& path) { return path == failing; });
            window()->menus().mnuFileImportItem[c.menuItem]->trigger();
        }
        const ShownDialog box = DialogSeam::lastShown();
        EXPECT_EQ(box.text, QStringLiteral("The web site profile '%1' of the project '%2' could not be saved: cannot "
                                           "write %3: No space left on device\r\n\r\nNothing of the import has been "
                                           "kept: what it had written is removed.")
                                .arg(c.failing, c.project, failing));
        EXPECT_EQ(box.icon, MsgBoxIcon::Exclamation);
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(projectFile(), kAlphaList);
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/OldProj"));
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha/Delta"));
        EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha/Home/Profile.dat"));
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + kImportRecordName));
        EXPECT_EQ(window()->CurrentProfile()->WebSite, "Home");
        m_window.reset();
    }
}

// An import killed while its list is written leaves profiles the list does not name; the next start takes them
// back and says so. Killed once the list names them, the start finishes it and says that.
TEST_F(InterruptedTest, AnImportKilledAtItsListIsTakenBackOrFinishedAtTheNextStart) {
    const QString list =
        writePreviousProject([this](const QString& p, const QByteArray& b) { return writeFile(p, b); });
    const QString single = writeFile("old/Delta.ovs", "[Web Site Info]\r\nTitle=Delta\r\n");
    struct Case {
        const char* when;
        int menuItem;
        const QString& file;
        QStringList profiles;
        QByteArray listAfter;
        QString said;
    };
    const QString stopped = "An import of profiles was stopped before it was finished.";
    const Case cases[] = {
        {"before",
         1,
         list,
         {"OldProj/oldA", "OldProj/oldB"},
         kAlphaList,
         stopped + " It has been taken back: the profiles it had written before the project list named them are "
                   "removed ('OldProj/oldA', 'OldProj/oldB')."},
        {"after",
         1,
         list,
         {"OldProj/oldA", "OldProj/oldB"},
         "[Alpha]\r\nHome\r\n[OldProj]\r\noldA\r\noldB\r\n\r\n",
         stopped + " It has been finished: the project list names the profiles it wrote ('OldProj/oldA', "
                   "'OldProj/oldB')."},
        {"before",
         2,
         single,
         {"Alpha/Delta"},
         kAlphaList,
         stopped + " It has been taken back: the profiles it had written before the project list named them are "
                   "removed ('Alpha/Delta')."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + " " + std::to_string(c.menuItem));
        QDir(ProgramFolder() + "Projects").removeRecursively();
        writeProjectFile(kAlphaList);
        writeFile("root/vl/Projects/Alpha/Home/Profile.dat", "[Web Site Info]\r\nTitle=Home\r\n");
        const auto run = orvel::test::runChild("importKilledAtTheList", {c.when, QString::number(c.menuItem), c.file});
        ASSERT_TRUE(run.finished);
        ASSERT_NE(run.exitCode, 3) << run.output.toStdString();
        // Killed: the profiles' files are written, the record names them.
        for (const QString& profile : c.profiles)
            EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + "Projects/" + profile + "/Profile.dat"))
                << qPrintable(profile);
        EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + kImportRecordName));
        EXPECT_EQ(projectFile(), c.listAfter);

        EXPECT_EQ(startAgain(true), c.said);
        const bool kept = QLatin1String(c.when) == QLatin1String("after");
        for (const QString& profile : c.profiles)
            EXPECT_EQ(QFileInfo::exists(ProgramFolder() + "Projects/" + profile), kept) << qPrintable(profile);
        EXPECT_EQ(QFileInfo::exists(ProgramFolder() + "Projects/OldProj"), kept);
        EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + "Projects/Alpha/Home/Profile.dat"));
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + kImportRecordName));
        EXPECT_EQ(projectFile(), c.listAfter);
        EXPECT_EQ(startAgain(false), "") << "said once";
    }
}

// A project removal killed at any moment leaves the list naming the project with its folder, or not naming it
// (its folder stays, as a removal keeps its files); a new project of that name is then refused in words and
// never given the removed project's profiles.
TEST_F(InterruptedTest, AKilledRemovalLeavesAWholeStateAndItsFolderIsNeverTakenForANewProject) {
    for (const char* when : {"before", "after"}) {
        SCOPED_TRACE(when);
        QDir(ProgramFolder() + "Projects").removeRecursively();
        writeProjectFile("[Alpha]\r\nHome\r\n[P2]\r\nsite1\r\n");
        writeFile("root/vl/Projects/Alpha/Home/Profile.dat", "[Web Site Info]\r\nTitle=Home\r\n");
        writeFile("root/vl/Projects/P2/site1/Profile.dat",
                  "[Web Site Info]\r\nTitle=Old\r\n[URL]\r\n1=http://old.example/\r\nNumURL=1\r\n");
        const auto run = orvel::test::runChild("removalKilledAtTheList", {when});
        ASSERT_TRUE(run.finished);
        ASSERT_NE(run.exitCode, 3) << run.output.toStdString();
        EXPECT_EQ(startAgain(false), "");
        const bool removed = QLatin1String(when) == QLatin1String("after");
        EXPECT_EQ(projectFile(), removed ? "[Alpha]\r\nHome\r\n\r\n" : "[Alpha]\r\nHome\r\n[P2]\r\nsite1\r\n");
        EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + "Projects/P2/site1/Profile.dat"));
        open();
        EXPECT_EQ(rows(), removed ? QStringList({"Alpha", "  Home|Alpha"})
                                  : QStringList({"Alpha", "  Home|Alpha", "P2", "  site1|P2"}));
        if (removed) {
            DialogSeam::queueButton(vbOK);
            NameDialogAnswers answers({"P2", ""});
            window()->menus().mnuFileItem[1]->trigger();
            EXPECT_EQ(DialogSeam::lastShown().text, LeftItemFolderText("P2", ProgramFolder() + "Projects/P2"));
            EXPECT_EQ(rows(), QStringList({"Alpha", "  Home|Alpha"}));
            EXPECT_EQ(projectFile(), "[Alpha]\r\nHome\r\n\r\n");
        }
        m_window.reset();
        DialogSeam::reset();
        DialogSeam::setArmed(true);
    }
}

// A new project or profile whose name is a folder no listed item has is refused in words when the folder holds
// anything; an empty folder may be taken. Nothing is added or written for a refused name.
TEST_F(InterruptedTest, ANewItemIsNeverGivenTheFilesOfAnUnlistedFolder) {
    writeProjectFile(kAlphaList);
    writeFile("root/vl/Projects/Alpha/Home/Profile.dat", "[Web Site Info]\r\nTitle=Home\r\n");
    writeFile("root/vl/Projects/Gone/site/Profile.dat", "[Web Site Info]\r\nTitle=Gone\r\n");
    writeFile("root/vl/Reports/Reported/site/index.html", "report");
    writeFile("root/vl/Projects/Alpha/Removed/Profile.dat", "[Web Site Info]\r\nTitle=Removed\r\n");
    QDir().mkpath(ProgramFolder() + "Projects/Empty");
    struct Case {
        const char* name;
        int menuItem;   // 1 new project, 5 new profile (of Alpha)
        QString folder; // "" when the name is taken
    };
    const Case cases[] = {
        {"Gone", 1, ProgramFolder() + "Projects/Gone"},
        {"Reported", 1, ProgramFolder() + "Reports/Reported"},
        {"Removed", 5, ProgramFolder() + "Projects/Alpha/Removed"},
        {"Empty", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProjectFile(kAlphaList);
        open();
        window()->grdTree->select(0, 0);
        const QStringList before = rows();
        if (c.folder.isEmpty()) {
            NameDialogAnswers answers({c.name});
            window()->menus().mnuFileItem[c.menuItem]->trigger();
            EXPECT_EQ(rows(), before + QStringList{c.name});
        } else {
            DialogSeam::queueButton(vbOK);
            NameDialogAnswers answers({c.name, ""});
            window()->menus().mnuFileItem[c.menuItem]->trigger();
            const QString relative = c.menuItem == 1 ? QString(c.name) : "Alpha/" + QString(c.name);
            EXPECT_EQ(DialogSeam::lastShown().text, LeftItemFolderText(relative, c.folder));
            EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
            EXPECT_EQ(rows(), before);
            EXPECT_EQ(projectFile(), kAlphaList);
        }
        m_window.reset();
    }
    EXPECT_EQ(readFile(ProgramFolder() + "Projects/Alpha/Removed/Profile.dat"), "[Web Site Info]\r\nTitle=Removed\r\n");
}

} // namespace
