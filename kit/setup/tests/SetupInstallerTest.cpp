#include "kit/setup/SetupInstaller.h"

#include "kit/core/KeyValue.h"
#include "kit/core/KitError.h"
#include "kit/core/KitFiles.h"
#include "kit/core/KitUtils.h"
#include "kit/setup/UninstallScope.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/TextFile.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using kit::TSetupInstaller;

namespace {

class SetupInstallerTest : public orvel::test::OrvelTest {
protected:
    // A work folder as the unpacked set leaves it: the program, a picture, a read-me and Uninstall.
    void SetUp() override {
        OrvelTest::SetUp();
        writeFile("work/Browser", "program");
        writeFile("work/Uninstall", "uninstaller");
        platform::registry::deleteKey(platform::RegistryRoot::LocalMachine, kit::UninstallKeyPath("My Browser"));
        writeFile("work/Graphics/Main.bmp", "BM");
        writeFile("work/ReadMe.txt", "read me");
        installer.WorkFolder = tempPath("work") + "/";
        installer.Destination = tempPath("programs/Browser");
        installer.TargetFile = "Browser";
        installer.Title = "My Browser";
        installer.ReadMe = "ReadMe.txt";
        installer.FilesToInstall = {"Browser", "Graphics\\Main.bmp", "ReadMe.txt", "Uninstall"};
    }

    // Another installer of the same set, into the same folder.
    void sameSet(TSetupInstaller& other) const {
        other.WorkFolder = installer.WorkFolder;
        other.Destination = installer.Destination;
        other.TargetFile = installer.TargetFile;
        other.Title = installer.Title;
        other.ReadMe = installer.ReadMe;
        other.FilesToInstall = installer.FilesToInstall;
        other.ProgramFolder = installer.ProgramFolder;
    }

    TSetupInstaller installer{QStringLiteral("/nowhere")};
};

} // namespace

// Without a window: every file is copied byte for byte below the install folder (only the program may
// run), each copy is announced before it starts, and the log holds the folders, files and start-menu
// entries the uninstaller removes.
TEST_F(SetupInstallerTest, InstallsTheFilesAndLogsWhatItMade) {
    installer.ProgramFolder = "My Browser";
    QStringList announced;
    installer.OnCopyProgress = [&](const QString& entry, int percent) {
        announced << entry + "@" + QString::number(percent);
    };
    QString error;
    ASSERT_TRUE(installer.InstallFiles(&error)) << error.toStdString();
    EXPECT_TRUE(installer.Failures.isEmpty()) << installer.Failures.join('\n').toStdString();
    EXPECT_EQ(announced, QStringList({"Uninstall@0", "Browser@25", "Graphics\\Main.bmp@50", "ReadMe.txt@75"}));

    const QString destination = installer.Destination;
    EXPECT_EQ(readFile(destination + "/Browser"), "program");
    EXPECT_EQ(readFile(destination + "/Graphics/Main.bmp"), "BM");
    EXPECT_TRUE(QFileInfo(destination + "/Browser").isExecutable());
    EXPECT_FALSE(QFileInfo(destination + "/Graphics/Main.bmp").isExecutable());

    const QStringList& log = installer.LogBook->Entries();
    EXPECT_TRUE(log.contains("DIRECTORY=" + tempPath("programs"))) << "a folder made on the way";
    EXPECT_TRUE(log.contains("DIRECTORY=" + destination));
    EXPECT_TRUE(log.contains("COPYFILE=" + destination + "/ReadMe.txt"));
    const QString menu = TSetupInstaller::GetProgramsFolder();
    ASSERT_FALSE(menu.isEmpty());
    for (const char* entry : {"My Browser.desktop", "Uninstall.desktop", "ReadMe.txt.desktop"}) {
        const QString link = QDir::cleanPath(menu + "/My Browser/" + QLatin1String(entry));
        EXPECT_TRUE(QFileInfo::exists(link)) << link.toStdString();
        EXPECT_TRUE(log.contains("LINK=" + link)) << link.toStdString();
    }

    ASSERT_TRUE(installer.FinishInstall(false, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(destination + "/setup.log"));
}

// A start-menu folder that cannot be made stops the install with the reason; the files are in.
TEST_F(SetupInstallerTest, AStartMenuFolderThatCannotBeMadeStopsTheInstall) {
    const QString menu = TSetupInstaller::GetProgramsFolder();
    ASSERT_FALSE(menu.isEmpty());
    ASSERT_TRUE(QDir().mkpath(menu));
    writeFile("blocker", "a file where a folder belongs");
    installer.ProgramFolder = "Blocked";
    // A file of that name where the folder should be.
    ASSERT_TRUE(QFile::copy(tempPath("blocker"), QDir::cleanPath(menu + "/Blocked")));
    QString error;
    EXPECT_FALSE(installer.InstallFiles(&error));
    EXPECT_EQ(error, QStringLiteral("Cannot create folder \"%1\".").arg(QDir::cleanPath(menu + "/Blocked")));
    EXPECT_EQ(readFile(installer.Destination + "/Browser"), "program");
}

// The set's install keys: a program folder must be one name and every file must stay inside the set;
// keys that are not the installer's are left to the wizard.
TEST_F(SetupInstallerTest, InstallKeysRefuseWhatCouldLeaveTheirFolder) {
    TSetupInstaller fresh{QStringLiteral("/nowhere")};
    for (const auto& [key, value] : {std::pair{"Folder", "a/b"},
                                     {"Folder", ".."},
                                     {"Addfile", "..\\..\\etc\\passwd"},
                                     {"Addfile", "/etc/passwd"},
                                     {"Addfile", "C:\\x"},
                                     {"TargetFile", "../../../.bashrc"},
                                     {"TargetFile", "/home/someone/.bashrc"}}) {
        EXPECT_THROW(fresh.ApplyInstallKey(key, value), kit::KitError) << key << "=" << value;
    }
    EXPECT_TRUE(fresh.FilesToInstall.isEmpty());
    EXPECT_TRUE(fresh.ProgramFolder.isEmpty());
    EXPECT_TRUE(fresh.TargetFile.isEmpty());
    EXPECT_TRUE(fresh.ApplyInstallKey("Addfile", "Graphics\\a.bmp"));
    EXPECT_TRUE(fresh.ApplyInstallKey("LaunchProg", "1"));
    EXPECT_FALSE(fresh.ApplyInstallKey("Fontname", "Arial"));
    EXPECT_EQ(fresh.FilesToInstall, QStringList({"Graphics\\a.bmp"}));
    EXPECT_TRUE(fresh.LaunchProgram);
}

// An install goes into a missing or empty folder, or over an earlier install of the same program; a folder
// of the user's own (with files of the install's names, or the home folder) is refused before anything
// is written.
TEST_F(SetupInstallerTest, AnInstallFolderMustBeMissingEmptyOrAnEarlierInstallOfThisProgram) {
    const QString dest = installer.Destination;
    writeFile("programs/Browser/Browser", "the user's program");
    writeFile("programs/Browser/ReadMe.txt", "the user's notes");
    EXPECT_FALSE(installer.DestinationAccepted());
    QString error;
    EXPECT_FALSE(installer.InstallFiles(&error));
    EXPECT_EQ(error, "The folder \"" + dest +
                         "\" holds files that are not an earlier install of My Browser: Setup installs into an empty "
                         "or new folder only.");
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Browser", "ReadMe.txt"}));
    EXPECT_EQ(readFile(dest + "/Browser"), "the user's program");
    EXPECT_EQ(readFile(dest + "/ReadMe.txt"), "the user's notes");
    EXPECT_TRUE(installer.LogBook->Entries().isEmpty());

    writeFile("home/notes.txt", "the user's");
    QDir().mkpath(tempPath("empty"));
    QFile::link(tempPath("empty"), tempPath("link"));
    writeFile("other/setup.log", "SetupLOG\r\nNAME=Another Program\r\nKEY=Another Program\r\n");
    const struct {
        QString folder;
        bool accepted;
    } cases[] = {{QDir::homePath(), false},         {tempPath("link"), false}, {tempPath("other"), false},
                 {tempPath("work/Browser"), false}, {tempPath("empty"), true}, {tempPath("missing/Browser"), true}};
    for (const auto& c : cases) {
        installer.Destination = c.folder;
        EXPECT_EQ(installer.DestinationAccepted(), c.accepted) << c.folder.toStdString();
    }
}

// A link or a file where the install folder would be is refused for what it is, never as a folder holding files
// (a link to an empty folder holds none), and nothing is written through or beside it.
TEST_F(SetupInstallerTest, ALinkOrAFileNamedAsTheInstallFolderIsRefusedForWhatItIs) {
    QDir().mkpath(tempPath("empty"));
    ASSERT_TRUE(QFile::link(tempPath("empty"), tempPath("link")));
    writeFile("file", "the user's");
    const struct {
        QString folder;
        QString english;
        QString german;
    } cases[] = {
        {tempPath("link"), "is a link, not a folder: nothing is written through it.",
         "ist eine Verknüpfung, kein Ordner: Setup schreibt nichts durch sie."},
        {tempPath("file"), "is not a folder: Setup installs into an empty or new folder only.",
         "ist kein Ordner: Setup installiert nur in einen leeren oder neuen Ordner."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        installer.Destination = c.folder;
        QString error;
        EXPECT_FALSE(installer.InstallFiles(&error));
        EXPECT_EQ(error, '"' + c.folder + "\" " + c.english);
        EXPECT_EQ(TSetupInstaller::InGerman(error), '"' + c.folder + "\" " + c.german);
        EXPECT_TRUE(installer.LogBook->Entries().isEmpty());
    }
    EXPECT_TRUE(QDir(tempPath("empty")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(readFile(tempPath("file")), "the user's");

    // A folder of other files is still said to be one.
    writeFile("full/notes.txt", "the user's");
    installer.Destination = tempPath("full");
    QString error;
    EXPECT_FALSE(installer.InstallFiles(&error));
    EXPECT_TRUE(error.contains("holds files that are not an earlier install")) << error.toStdString();
}

// Over an earlier install of this program its own files are replaced; a file of the user's of a name the
// install uses is named in the conflicts and left as it is (not logged) unless the user allows it.
TEST_F(SetupInstallerTest, OverAnEarlierInstallOnlyItsOwnFilesAreReplacedWithoutAsking) {
    const QString dest = installer.Destination;
    QString error;
    ASSERT_TRUE(installer.InstallFiles(&error)) << error.toStdString();
    ASSERT_TRUE(installer.FinishInstall(false, &error)) << error.toStdString();
    writeFile("work/Browser", "program 2");
    writeFile("work/Notes.txt", "the set's notes");
    writeFile("programs/Browser/Notes.txt", "the user's notes");
    writeFile("programs/Browser/mine.txt", "mine");

    TSetupInstaller again{QStringLiteral("/nowhere")};
    sameSet(again);
    again.FilesToInstall << "Notes.txt";
    EXPECT_TRUE(again.DestinationAccepted());
    EXPECT_EQ(again.Conflicts(false), QStringList({dest + "/Notes.txt"}));
    ASSERT_TRUE(again.InstallFiles(&error)) << error.toStdString();
    ASSERT_TRUE(again.FinishInstall(false, &error)) << error.toStdString();
    EXPECT_EQ(readFile(dest + "/Browser"), "program 2");
    EXPECT_EQ(readFile(dest + "/Notes.txt"), "the user's notes");
    EXPECT_EQ(readFile(dest + "/mine.txt"), "mine");
    const QStringList log = again.LogBook->Entries();
    EXPECT_TRUE(log.contains("COPYFILE=" + dest + "/Browser"));
    EXPECT_TRUE(log.contains("DIRECTORY=" + dest));
    EXPECT_FALSE(log.contains("COPYFILE=" + dest + "/Notes.txt"));

    // Allowed by the user, it is replaced, and is the install's from then on.
    TSetupInstaller allowed{QStringLiteral("/nowhere")};
    sameSet(allowed);
    allowed.FilesToInstall << "Notes.txt";
    allowed.Replaceable = allowed.Conflicts(false);
    ASSERT_TRUE(allowed.InstallFiles(&error)) << error.toStdString();
    EXPECT_EQ(readFile(dest + "/Notes.txt"), "the set's notes");
    EXPECT_TRUE(allowed.LogBook->Entries().contains("COPYFILE=" + dest + "/Notes.txt"));

    // Another program's earlier install is not this one's.
    TSetupInstaller other{QStringLiteral("/nowhere")};
    sameSet(other);
    other.Title = "Other Browser";
    EXPECT_FALSE(other.DestinationAccepted());
}

// Menu entries of another program in the chosen menu folder and the user's own desktop entry of the
// program's name are named in the conflicts and left as they are, not logged; a link there is never
// written through, even when allowed.
TEST_F(SetupInstallerTest, EntriesItDidNotMakeAreLeftAloneAndNotLogged) {
    installer.ProgramFolder = "Games";
    const QString menu = QDir::cleanPath(TSetupInstaller::GetProgramsFolder() + "/Games");
    const QString desktop = QDir::cleanPath(kit::GetShellFolder(0));
    ASSERT_FALSE(desktop.isEmpty());
    const QString mine = desktop + "/My Browser.desktop";
    const QString others = menu + "/Uninstall.desktop";
    const QString victim = writeFile("victim.txt", "the user's own");
    ASSERT_TRUE(QDir().mkpath(menu));
    ASSERT_TRUE(QDir().mkpath(desktop));
    writeFile(QDir(tempPath()).relativeFilePath(mine), "the user's own entry");
    writeFile(QDir(tempPath()).relativeFilePath(others), "another program's uninstaller");
    ASSERT_TRUE(QFile::link(victim, menu + "/My Browser.desktop"));

    EXPECT_EQ(installer.Conflicts(true), QStringList({menu + "/My Browser.desktop", others, mine}));
    EXPECT_EQ(installer.Conflicts(false), QStringList({menu + "/My Browser.desktop", others}));
    installer.Replaceable = {menu + "/My Browser.desktop"};
    QString error;
    ASSERT_TRUE(installer.InstallFiles(&error)) << error.toStdString();
    ASSERT_TRUE(installer.FinishInstall(true, &error)) << error.toStdString();
    EXPECT_EQ(readFile(mine), "the user's own entry");
    EXPECT_EQ(readFile(others), "another program's uninstaller");
    EXPECT_EQ(readFile(victim), "the user's own");
    EXPECT_TRUE(QFileInfo(menu + "/My Browser.desktop").isSymLink());
    EXPECT_EQ(installer.Failures.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(menu + "/ReadMe.txt.desktop"));
    const QStringList log = installer.LogBook->Entries();
    EXPECT_EQ(log.filter("LINK="), QStringList({"LINK=" + menu + "/ReadMe.txt.desktop"}));
}

// A menu folder, a desktop folder or a folder on the way to the install folder that is a link (to the
// autostart folder, say) is named among the folder links, not the conflicts: allowing the conflicts does not
// allow it, and without the user's word for it the install stops before it writes anything, naming it.
TEST_F(SetupInstallerTest, ALinkOnTheWayStopsTheInstallBeforeAnythingIsWrittenUnlessAllowed) {
    installer.ProgramFolder = "My Browser";
    installer.DesktopIcon = true;
    const QString menu = QDir::cleanPath(TSetupInstaller::GetProgramsFolder() + "/My Browser");
    const QString desktop = QDir::cleanPath(TSetupInstaller::GetDesktopFolder());
    const QString autostart = QDir::homePath() + "/.config/autostart";
    const QString elsewhere = tempPath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(autostart));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(menu).absolutePath()));
    QDir(desktop).removeRecursively();
    ASSERT_TRUE(QFile::link(autostart, menu));
    ASSERT_TRUE(QFile::link(elsewhere, desktop));
    auto nothingWritten = [&] {
        EXPECT_EQ(QDir(autostart).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_FALSE(QFileInfo::exists(tempPath("programs")));
    };

    EXPECT_EQ(installer.Conflicts(true), QStringList());
    EXPECT_EQ(installer.FolderLinks(true), QStringList({menu, desktop}));
    installer.Replaceable = {menu, desktop};
    installer.AllowedLinks = {desktop};
    QString error;
    EXPECT_FALSE(installer.InstallFiles(&error));
    EXPECT_EQ(error, "\"" + menu + "\" is a link to \"" + autostart +
                         "\", not a folder of its own: Setup has written nothing.");
    nothingWritten();
    EXPECT_TRUE(installer.LogBook->Entries().isEmpty());

    // A folder on the way to the install folder that is a link is not gone through either.
    TSetupInstaller linked{QStringLiteral("/nowhere")};
    sameSet(linked);
    linked.ProgramFolder.clear();
    ASSERT_TRUE(QFile::link(elsewhere, tempPath("through")));
    linked.Destination = tempPath("through/Browser");
    EXPECT_EQ(linked.FolderLinks(false), QStringList({tempPath("through")}));
    EXPECT_FALSE(linked.InstallFiles(&error));
    EXPECT_TRUE(error.startsWith("\"" + tempPath("through") + "\" is a link")) << error.toStdString();
    nothingWritten();
}

// No menu or desktop entry starts a program that is not in place or that no uninstall could remove: without
// the program none is made, and a log that cannot be written takes back the entries made, says so, and
// writes no uninstall entry; a later finish makes them anew.
TEST_F(SetupInstallerTest, NoEntryStaysForAProgramWithoutItsFilesOrItsLog) {
    installer.ProgramFolder = "My Browser";
    const QString menu = QDir::cleanPath(TSetupInstaller::GetProgramsFolder() + "/My Browser");
    const QString desktop = QDir::cleanPath(TSetupInstaller::GetDesktopFolder()) + "/My Browser.desktop";
    QString error;

    TSetupInstaller missing{QStringLiteral("/nowhere")};
    sameSet(missing);
    QFile::remove(tempPath("work/Browser"));
    ASSERT_TRUE(missing.InstallFiles(&error)) << error.toStdString();
    ASSERT_TRUE(missing.FinishInstall(true, &error)) << error.toStdString();
    // Only Uninstall's own entry, which starts what is in place.
    EXPECT_EQ(QDir(menu).entryList(QDir::Files), QStringList({"Uninstall.desktop"}));
    EXPECT_FALSE(QFileInfo::exists(desktop));
    EXPECT_TRUE(missing.Failures.contains(menu + " (no menu entry is made: the program is not installed)"))
        << missing.Failures.join('\n').toStdString();
    EXPECT_EQ(missing.LogBook->Entries().filter("LINK="), QStringList({"LINK=" + menu + "/Uninstall.desktop"}));
    QDir(menu).removeRecursively();
    QDir(installer.Destination).removeRecursively();

    writeFile("work/Browser", "program");
    platform::registry::deleteKey(platform::RegistryRoot::LocalMachine, kit::UninstallKeyPath("My Browser"));
    ASSERT_TRUE(installer.InstallFiles(&error)) << error.toStdString();
    ASSERT_TRUE(QFileInfo(menu + "/My Browser.desktop").isFile());
    // A folder where the log file should be.
    ASSERT_TRUE(QFile::remove(installer.Destination + "/setup.log"));
    ASSERT_TRUE(QDir().mkpath(installer.Destination + "/setup.log"));
    EXPECT_FALSE(installer.FinishInstall(true, &error));
    EXPECT_TRUE(error.endsWith("\nThe menu and desktop entries Setup had made are removed again."))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(menu));
    EXPECT_FALSE(QFileInfo::exists(desktop));
    EXPECT_FALSE(
        platform::registry::keyExists(platform::RegistryRoot::LocalMachine, kit::UninstallKeyPath("My Browser")));

    ASSERT_TRUE(QDir().rmdir(installer.Destination + "/setup.log"));
    ASSERT_TRUE(installer.FinishInstall(true, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(menu + "/My Browser.desktop").isFile());
    EXPECT_TRUE(QFileInfo(desktop).isFile());
    const QStringList log = installer.LogBook->Entries();
    EXPECT_EQ(log.filter("LINK=").size(), 4) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("LINK=" + menu + "/Uninstall.desktop"));
    EXPECT_EQ(log.count("DIRECTORY=" + menu), 1);
    EXPECT_TRUE(
        platform::registry::keyExists(platform::RegistryRoot::LocalMachine, kit::UninstallKeyPath("My Browser")));
}

// An install stopped part way over an earlier install of the program (its window closed, its process ended): the log
// lists what it made and what the earlier one made that it had not made again, every file and entry before its
// folder, so that Uninstall removes all of it. The log lists the lock file, which stays with the install.
TEST_F(SetupInstallerTest, AnInstallStoppedOverAnEarlierOneKeepsTheEarlierOnesFilesRecorded) {
    installer.ProgramFolder = "My Browser";
    const QString dest = installer.Destination;
    QString error;
    ASSERT_TRUE(installer.InstallFiles(&error)) << error.toStdString();
    ASSERT_TRUE(installer.FinishInstall(false, &error)) << error.toStdString();
    const QStringList earlier = platform::readTextLines(dest + "/setup.log");
    ASSERT_GT(earlier.size(), 3);

    TSetupInstaller again{QStringLiteral("/nowhere")};
    sameSet(again);
    ASSERT_TRUE(again.BeginInstall(&error)) << error.toStdString();
    EXPECT_TRUE(TSetupInstaller::InstallUnderWay(dest));
    ASSERT_TRUE(again.CopyNext());
    EXPECT_TRUE(platform::readTextLines(dest + "/setup.log").contains("COPYFILE=" + dest + "/setup.lock"));
    ASSERT_TRUE(again.StopInstall(&error)) << error.toStdString();
    EXPECT_FALSE(TSetupInstaller::InstallUnderWay(dest));
    // The lock file stays with the install that made it, logged.
    EXPECT_TRUE(kit::IsPlainFile(dest + "/setup.lock"));

    const QStringList log = platform::readTextLines(dest + "/setup.log");
    EXPECT_EQ(log.mid(0, 3), earlier.mid(0, 3));
    for (const QString& line : earlier.mid(3))
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
    EXPECT_EQ(log.filter("setup.lock").size(), 1);
    EXPECT_EQ(log.size(), QSet<QString>(log.cbegin(), log.cend()).size()) << "each line once";
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (!log.at(i).startsWith("DIRECTORY="))
            continue;
        const QString folder = kit::GetValue(log.at(i)) + '/';
        for (qsizetype later = i + 1; later < log.size(); ++later)
            EXPECT_FALSE(kit::GetValue(log.at(later)).startsWith(folder))
                << log.at(later).toStdString() << " after its folder";
    }
}

// An install over an earlier install of the program, taken back once it has run to its end: the earlier install stays
// as it was, its files, its menu and desktop entries (which this run wrote again), its log naming all of them and its
// uninstall entry, so that its Uninstall still removes all of it.
TEST_F(SetupInstallerTest, AnInstallOverAnEarlierOneTakenBackLeavesTheEarlierOnesEntries) {
    installer.ProgramFolder = "My Browser";
    installer.DesktopIcon = true;
    const QString menu = QDir::cleanPath(TSetupInstaller::GetProgramsFolder() + "/My Browser");
    const QString desktop = QDir::cleanPath(TSetupInstaller::GetDesktopFolder()) + "/My Browser.desktop";
    const QString dest = installer.Destination;
    QString error;
    ASSERT_TRUE(installer.InstallFiles(&error)) << error.toStdString();
    ASSERT_TRUE(installer.FinishInstall(true, &error)) << error.toStdString();
    const QStringList entries = QDir(menu).entryList(QDir::Files);
    ASSERT_EQ(entries.size(), 3);
    ASSERT_TRUE(QFileInfo(desktop).isFile());
    const QStringList earlier = platform::readTextLines(dest + "/setup.log");
    const QString key = kit::UninstallKeyPath("My Browser");
    const QString command =
        platform::registry::readString(platform::RegistryRoot::LocalMachine, key, "UninstallString", {});

    TSetupInstaller again{QStringLiteral("/nowhere")};
    sameSet(again);
    again.DesktopIcon = true;
    ASSERT_TRUE(again.InstallFiles(&error)) << error.toStdString();
    again.TakeBack();
    EXPECT_TRUE(again.TakenBack());
    EXPECT_EQ(again.NotTakenBack(), QStringList());

    EXPECT_EQ(QDir(menu).entryList(QDir::Files), entries);
    EXPECT_TRUE(QFileInfo(desktop).isFile());
    const QStringList log = platform::readTextLines(dest + "/setup.log");
    for (const QString& line : earlier)
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
    for (const QString& line : log.filter("LINK="))
        EXPECT_TRUE(kit::IsPlainFile(kit::GetValue(line))) << line.toStdString() << " logged, not there";
    EXPECT_EQ(platform::registry::readString(platform::RegistryRoot::LocalMachine, key, "UninstallString", {}),
              command);
    EXPECT_EQ(readFile(dest + "/Browser"), "program");
}
