#include "kit/setup/UninstallScope.h"

#include "kit/setup/SetupLogBook.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>

using namespace kit;

namespace {

class UninstallScopeTest : public orvel::test::OrvelTest {};

// The folder comes as the one argument, whole, whatever it holds; an earlier run's argument in quotes is read
// where nothing else can be meant. Anything else is refused, never cut to a folder it does not name.
TEST_F(UninstallScopeTest, TheFolderArgumentIsTakenWholeOrRefused) {
    const struct {
        QStringList arguments;
        std::optional<QString> folder;
    } cases[] = {
        {{"/home/u/programs/My\"Browser"}, "/home/u/programs/My\"Browser"},
        {{"/home/u/programs/My Browser/"}, "/home/u/programs/My Browser/"},
        {{"/p/a\\b$c`d%e"}, "/p/a\\b$c`d%e"},
        {{"/p/-My"}, "/p/-My"},
        {{"/p/Мой браузер"}, "/p/Мой браузер"},
        {{"/p/My\"Browser\""}, "/p/My\"Browser\""},
        {{"\"/home/u/Program Files/Surf Board/\""}, "/home/u/Program Files/Surf Board/"},
        {{"\"/p/a\\b$c\""}, "/p/a\\b$c"},
        {{"\"/home/u/programs/My\"Browser/\""}, std::nullopt},
        {{"\"/opt/surf/"}, std::nullopt},
        {{"\""}, std::nullopt},
        {{"opt/surf"}, std::nullopt},
        {{""}, std::nullopt},
        {{"/home/u/programs/My", "Browser"}, std::nullopt},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(UninstallFolderFromArguments(c.arguments, &error), c.folder) << c.arguments.join('|').toStdString();
        EXPECT_EQ(error.isEmpty(), c.folder.has_value()) << error.toStdString();
    }
}

// The uninstall entry's command names its Uninstall whole, whatever the folder holds, and reads back so; a command of
// earlier installs (plain quotes) is read where that is its only reading, and one that names no one program is
// not read at all.
TEST_F(UninstallScopeTest, TheUninstallCommandNamesItsProgramWholeAndEarlierOnesAreReadWhereUnambiguous) {
    for (const char* folder : {"/p/My\"Browser", "/p/My Browser", "/p/My\\Browser", "/p/My$Browser", "/p/My`Browser",
                               "/p/My%Browser", "/p/-My", "/p/Мой браузер"}) {
        const QString program = QString(folder) + "/Uninstall";
        EXPECT_EQ(UninstallCommandProgram(UninstallCommand(program)), program)
            << UninstallCommand(program).toStdString();
    }
    EXPECT_EQ(UninstallCommand("/p/My\"B%/Uninstall"), "\"/p/My\\\"B%%/Uninstall\"");
    const struct {
        const char* command;
        std::optional<QString> program;
    } cases[] = {
        {"\"/home/u/Program Files/Surf Board/Uninstall\"", "/home/u/Program Files/Surf Board/Uninstall"},
        {"\"/p/a$b/Uninstall\"", "/p/a$b/Uninstall"},   // earlier form: "$" unescaped
        {"\"/p/a\\b/Uninstall\"", "/p/a\\b/Uninstall"}, // earlier form: a backslash escaping nothing
        {"/p/Uninstall", "/p/Uninstall"},
        {"\"/p/My\"Browser/Uninstall\"", std::nullopt},
        {"\"/p/My Browser/Uninstall", std::nullopt},
        {"\"/p/x/Uninstall\" --all", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UninstallCommandProgram(c.command), c.program) << c.command;
}

TEST_F(UninstallScopeTest, OnlyTheInstallFolderTheStartMenuFolderAndDesktopEntriesAreAllowed) {
    const QStringList log{"SetupLOG",
                          "NAME=Surf",
                          "KEY=Surf",
                          "LINK=/d/Surf.desktop",
                          "LINK=/m/apps/Surf/Surf.desktop",
                          "DIRECTORY=/m/apps/Surf",
                          "COPYFILE=/p/Surf Board/Surfer",
                          "DIRECTORY=/p/Surf Board"};
    const TUninstallScope scope("/p/Surf Board/", log, "/m/apps", "/d");
    EXPECT_EQ(scope.InstallFolder(), "/p/Surf Board");
    EXPECT_EQ(scope.StartMenuFolder(), "/m/apps/Surf");
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"/p/Surf Board", true},
        {"/p/Surf Board/", true},
        {"/p/Surf Board/Graphics/a.png", true},
        {"/p/Surf Board/../x", false},
        {"/p/Surf Board/./x", false},
        {"/p/Surf Boardx/file", false},
        {"/p", false},
        {"/m/apps/Surf", true},
        {"/m/apps/Surf/Uninstall.desktop", true},
        {"/m/apps/Surf/sub/x.desktop", false}, // the setter's entries lie right in its folder
        {"/m/apps/other.desktop", false},
        {"/m/apps", false},
        {"/d/Surf.desktop", true},
        {"/d/thesis.odt", false}, // on the desktop only the entry named after the program
        {"/d/Other.desktop", false},
        {"/d/sub/file", false},
        {"/d", false},
        {"/etc/passwd", false},
        {"~/Documents/x", false},
        {"Documents/x", false},
        {"", false},
        {"/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scope.Allows(c.path), c.allowed) << c.path;
}

TEST_F(UninstallScopeTest, AStartMenuFolderThatExistedBeforeIsTakenFromItsLinks) {
    const QStringList log{"LINK=/d/Surf.desktop", "LINK=/m/apps/Games/Surf.desktop", "LINK=/m/apps/x.desktop",
                          "DIRECTORY=/p/Surf"};
    EXPECT_EQ(TUninstallScope("/p/Surf", log, "/m/apps", "/d").StartMenuFolder(), "/m/apps/Games");
    // Its entries go, the folder itself stays: the setter did not make it.
    EXPECT_TRUE(TUninstallScope("/p/Surf", log, "/m/apps", "/d").Allows("/m/apps/Games/Surf.desktop"));
    EXPECT_FALSE(TUninstallScope("/p/Surf", log, "/m/apps", "/d").Allows("/m/apps/Games"));
    // A folder the log names without an entry of the install in it is another program's.
    const QStringList foreign{"LINK=/m/apps/Games/Surf.desktop", "DIRECTORY=/m/apps/Other"};
    const TUninstallScope other("/p/Surf", foreign, "/m/apps", "/d");
    EXPECT_EQ(other.StartMenuFolder(), "/m/apps/Games");
    EXPECT_FALSE(other.Allows("/m/apps/Other"));
    EXPECT_FALSE(other.Allows("/m/apps/Other/Other.desktop"));
    // Links straight in the programs folder make no Start-menu folder.
    EXPECT_EQ(TUninstallScope("/p/Surf", {"LINK=/m/apps/x.desktop"}, "/m/apps", "/d").StartMenuFolder(), "");
    // A log that names the programs folder itself, or something above it, does not widen the scope.
    EXPECT_EQ(TUninstallScope("/p/Surf", {"DIRECTORY=/m/apps", "DIRECTORY=/m"}, "/m/apps", "/d").StartMenuFolder(), "");
    // An install folder that is the root, or relative, allows nothing.
    EXPECT_FALSE(TUninstallScope("/", {}, "/m/apps", "/d").Allows("/etc/passwd"));
    EXPECT_FALSE(TUninstallScope("p/Surf", {}, "/m/apps", "/d").Allows("p/Surf/x"));
}

TEST_F(UninstallScopeTest, ALinkOnTheWayOutOfThePlaceIsRefusedOnDisk) {
    const QString install = tempPath("Program Files/Surf");
    QDir().mkpath(install + "/Graphics");
    QDir().mkpath(tempPath("elsewhere"));
    writeFile("elsewhere/precious", "keep");
    ASSERT_TRUE(QFile::link(tempPath("elsewhere"), install + "/escape"));
    const TUninstallScope scope(install + "/", {}, tempPath("apps"), tempPath("Desktop"));

    EXPECT_TRUE(scope.Allows(install + "/escape/precious"));
    EXPECT_FALSE(scope.AllowsOnDisk(install + "/escape/precious"));
    EXPECT_TRUE(scope.AllowsOnDisk(install + "/escape")); // the link itself goes, not its target
    EXPECT_TRUE(scope.AllowsOnDisk(install + "/Graphics/a.png"));
    EXPECT_TRUE(scope.AllowsOnDisk(install + "/missing/a.png"));
    EXPECT_TRUE(scope.AllowsOnDisk(install));
    EXPECT_FALSE(scope.AllowsOnDisk(tempPath("elsewhere/precious")));
}

// The folder the log names is now a link to the folder Uninstall was started in (the install moved and linked
// back, say): it is the install folder as the log spells it, out of reach unless the install went through
// that link, and as the user's own it is never removed.
TEST_F(UninstallScopeTest, ALoggedInstallFolderNowALinkIsOutOfReachUnlessGoneThroughAndNeverGoes) {
    QDir().mkpath(tempPath("Program Files/Surf"));
    const QString install = QFileInfo(tempPath("Program Files/Surf")).canonicalFilePath();
    const QString link = tempPath("Surf");
    ASSERT_TRUE(QFile::link(install, link));
    const struct {
        const char* what;
        QStringList log;
        bool reached; // the install went through the link
    } cases[] = {
        {"logged as a folder and an entry", {"LINK=" + link, "DIRECTORY=" + link}, false},
        {"logged as a file's folder", {"COPYFILE=" + link + "/Surfer"}, false},
        {"recorded as gone through at install",
         {"FOLDERLINK=" + FolderLinkValue(link, install), "LINK=" + link, "COPYFILE=" + link + "/Surfer"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TUninstallScope scope(install + "/", c.log, tempPath("apps"), tempPath("Desktop"));
        EXPECT_EQ(scope.InstallFolder(), link);
        EXPECT_FALSE(scope.AllowsOnDisk(link));
        EXPECT_EQ(scope.AllowsOnDisk(link + "/Surfer"), c.reached);
        EXPECT_EQ(scope.UnreachableLinks(c.log), c.reached ? QStringList() : QStringList{link});
    }
}

TEST_F(UninstallScopeTest, MenuAndDesktopEntriesGoOnlyWhenTheyStartTheInstall) {
    const QString install = tempPath("programs/Surf");
    const QString menu = tempPath("apps/Surf");
    QDir().mkpath(install);
    QDir().mkpath(menu);
    writeFile("apps/Surf/Surf.desktop",
              ("[Desktop Entry]\nExec=\"" + install + "/Surf\"\nPath=" + install + "\n").toUtf8());
    writeFile("apps/Surf/Other.desktop", "[Desktop Entry]\nExec=/usr/bin/other\n");
    writeFile("Desktop/Surf.desktop", "[Desktop Entry]\nExec=/usr/bin/other\n");
    const TUninstallScope scope(install, {"NAME=Surf", "LINK=" + menu + "/Surf.desktop", "DIRECTORY=" + menu},
                                tempPath("apps"), tempPath("Desktop"));
    EXPECT_TRUE(scope.AllowsOnDisk(menu + "/Surf.desktop"));
    EXPECT_FALSE(scope.AllowsOnDisk(menu + "/Other.desktop"));
    EXPECT_FALSE(scope.AllowsOnDisk(tempPath("Desktop/Surf.desktop")));
    EXPECT_TRUE(scope.AllowsOnDisk(menu));
    // Elsewhere (a desktop that has moved since the install) an entry goes only while it starts the install,
    // and never one right in the home folder.
    writeFile("Old Desktop/Surf.desktop",
              ("[Desktop Entry]\nExec=\"" + install + "/Surf\"\nPath=" + install + "\n").toUtf8());
    writeFile("Old Desktop/Notes.desktop", "[Desktop Entry]\nExec=/usr/bin/other\n");
    EXPECT_TRUE(scope.AllowsOnDisk(tempPath("Old Desktop/Surf.desktop")));
    EXPECT_FALSE(scope.AllowsOnDisk(tempPath("Old Desktop/Notes.desktop")));
    EXPECT_FALSE(scope.AllowsOnDisk(tempPath("Old Desktop/Surf.txt")));
    // A desktop that is the home folder allows nothing.
    const QString home = QDir::homePath();
    EXPECT_EQ(TUninstallScope(install, {"NAME=.bashrc"}, tempPath("apps"), home).DesktopFolder(), "");
    EXPECT_FALSE(TUninstallScope(install, {"NAME=Surf"}, tempPath("apps"), home).Allows(home + "/Surf.desktop"));
    // Folders above the install folder: below the home folder only.
    const TUninstallScope below(home + "/.local/share/programs/Vendor/Surf", {}, tempPath("apps"), tempPath("Desktop"));
    EXPECT_TRUE(below.AllowsFolderAbove(home + "/.local/share/programs/Vendor"));
    // The programs folder is the installs' own, removed when one made it and left it empty; the data folder that
    // holds it is the system's.
    EXPECT_TRUE(below.AllowsFolderAbove(home + "/.local/share/programs"));
    EXPECT_FALSE(below.AllowsFolderAbove(home + "/.local/share"));
    EXPECT_FALSE(below.AllowsFolderAbove(home));
    EXPECT_FALSE(below.AllowsFolderAbove("/"));
    EXPECT_FALSE(below.AllowsFolderAbove(home + "/.config"));
    EXPECT_FALSE(below.AllowsFolderAbove(home + "/.local/share/programs/Vendor/Surf/x"));
}

// An entry outside the install folder is the install's only when its command starts a program of the install
// folder (or opens a file there, as the read-me's entry does); its working folder says nothing of what it starts.
TEST_F(UninstallScopeTest, AnEntryIsTheInstallsOnlyWhenItsCommandStartsTheInstall) {
    const QString install = tempPath("programs/Surf Board");
    const QString menu = tempPath("apps/Surf Board");
    QDir().mkpath(install);
    QDir().mkpath(menu);
    const QString quoted = "\"" + install + "/Surfer\"";
    const struct {
        const char* what;
        QString text;
        bool taken;
    } cases[] = {
        {"as the setter writes it", "Exec=" + quoted + "\nPath=" + install + "\n", true},
        {"the read-me's entry", "Exec=xdg-open \"" + install + "/readme.txt\"\n", true},
        {"a name with a quote, escaped", "Exec=\"" + install + "/Sur\\\\\"fer\"\n", true},
        {"edited to start another program, the working folder kept", "Exec=/usr/bin/xterm\nPath=" + install + "\n",
         false},
        {"another program given the install's program", "Exec=/usr/bin/xterm -e " + quoted + "\n", false},
        {"a path that leaves the install folder", "Exec=\"" + install + "/../../bin/sh\"\n", false},
        {"the install folder's name as a prefix", "Exec=\"" + install + "x/Surfer\"\n", false},
        {"a second command line that starts another program", "Exec=" + quoted + "\nExec=/usr/bin/xterm\n", false},
        {"no command, the working folder only", "Path=" + install + "\n", false},
        {"the opener given another file", "Exec=xdg-open /etc/passwd " + quoted + "\n", false},
    };
    const QStringList log{"NAME=Surf Board", "LINK=" + menu + "/Surf Board.desktop", "DIRECTORY=" + menu};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("apps/Surf Board/Surf Board.desktop", ("[Desktop Entry]\nType=Application\n" + c.text).toUtf8());
        writeFile("Desktop/Surf Board.desktop", ("[Desktop Entry]\nType=Application\n" + c.text).toUtf8());
        const TUninstallScope scope(install, log, tempPath("apps"), tempPath("Desktop"));
        EXPECT_EQ(scope.AllowsOnDisk(menu + "/Surf Board.desktop"), c.taken);
        EXPECT_EQ(scope.AllowsOnDisk(tempPath("Desktop/Surf Board.desktop")), c.taken);
    }

    // A "%" in the install's path stands doubled in the entry, as the setter writes it, and is read back single.
    const QString percent = tempPath("programs/100% Surf");
    QDir().mkpath(percent);
    writeFile(
        "apps/Surf Board/Surf Board.desktop",
        ("[Desktop Entry]\nType=Application\nExec=\"" + QString(percent).replace("%", "%%") + "/Surfer\"\n").toUtf8());
    const TUninstallScope scope(percent, log, tempPath("apps"), tempPath("Desktop"));
    EXPECT_TRUE(scope.AllowsOnDisk(menu + "/Surf Board.desktop"));
}

// The entry named after the program outside today's desktop and menu folders (a desktop that has moved since) is
// never one in the home folder, compared as it is on disk, nor one among the desktop's settings and data (its
// autostart folder), even while it starts the install; and the folders the system keeps for the user never go,
// whatever the log says.
TEST_F(UninstallScopeTest, TheEntryElsewhereIsNeverInTheHomeOrSystemFoldersAndThoseFoldersNeverGo) {
    const QString home = QDir::homePath();
    const QString install = home + "/.local/share/programs/Surf Board";
    QDir().mkpath(install);
    const QByteArray entry = ("[Desktop Entry]\nExec=\"" + install + "/Surfer\"\n").toUtf8();
    const QStringList places{home + "/.config/autostart", home, home + "/.local/share", home + "/.cache/x",
                             tempPath("Old Desktop")};
    QStringList log{"NAME=Surf Board", "COPYFILE=" + install + "/Surfer", "DIRECTORY=" + install};
    for (const QString& place : places) {
        QDir().mkpath(place);
        writeFile(QDir(tempPath()).relativeFilePath(place + "/Surf Board.desktop"), entry);
        log << "LINK=" + place + "/Surf Board.desktop";
    }
    // The home folder reached through a link: its entries are judged as they are on disk.
    ASSERT_TRUE(QFile::link(home, tempPath("home link")));
    qputenv("HOME", tempPath("home link").toLocal8Bit());
    const TUninstallScope throughLink(tempPath("home link/.local/share/programs/Surf Board"), log,
                                      tempPath("home link/.local/share/applications"), tempPath("Desktop"));
    EXPECT_FALSE(throughLink.AllowsOnDisk(home + "/Surf Board.desktop"));
    qputenv("HOME", home.toLocal8Bit());

    const TUninstallScope scope(install, log, home + "/.local/share/applications", home + "/Desktop");
    for (const QString& place : places)
        EXPECT_EQ(scope.AllowsOnDisk(place + "/Surf Board.desktop"), place == tempPath("Old Desktop"))
            << place.toStdString();

    // Each there and empty: not one is removed as a folder of the install or one it made above its folder.
    for (const QString& folder :
         {home + "/Desktop", home + "/.local/share/applications", home + "/.local/share", home + "/.local",
          home + "/.config/autostart", home + "/.config", home + "/Documents"}) {
        QDir().mkpath(folder);
        const TUninstallScope made(install, log + QStringList{"DIRECTORY=" + folder},
                                   home + "/.local/share/applications", home + "/Desktop");
        EXPECT_FALSE(made.AllowsOnDisk(folder)) << folder.toStdString();
        EXPECT_FALSE(made.AllowsFolderAbove(folder)) << folder.toStdString();
    }
    // A folder the install made above its folder still goes.
    EXPECT_TRUE(
        TUninstallScope(home + "/Apps/Vendor/Surf Board", {}, home + "/.local/share/applications", home + "/Desktop")
            .AllowsFolderAbove(home + "/Apps/Vendor"));
}

} // namespace
