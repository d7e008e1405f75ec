#include "kit/setup/UninstallScope.h"

#include "kit/setup/SetupLogBook.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>

using namespace kit;

namespace {

class UninstallScopeTest : public orvel::test::OrvelTest {};

TEST_F(UninstallScopeTest, TheFolderArgumentIsWhatLiesBetweenTheQuotes) {
    const struct {
        const char* argument;
        const char* folder;
    } cases[] = {
        {"\"/home/u/Program Files/Surf Board/\"", "/home/u/Program Files/Surf Board/"},
        {"\"C:\\Surf\\\"", "C:\\Surf\\"}, // a backslash before the closing quote escapes nothing
        {"\"/opt/surf/", "/opt/surf/"},
        {"/opt/surf/", "/opt/surf/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UninstallFolderFromArgument(c.argument), c.folder) << c.argument;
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
    const TUninstallScope below(home + "/.local/share/programs/Surf", {}, tempPath("apps"), tempPath("Desktop"));
    EXPECT_TRUE(below.AllowsFolderAbove(home + "/.local/share/programs"));
    EXPECT_FALSE(below.AllowsFolderAbove(home));
    EXPECT_FALSE(below.AllowsFolderAbove("/"));
    EXPECT_FALSE(below.AllowsFolderAbove(home + "/.config"));
    EXPECT_FALSE(below.AllowsFolderAbove(home + "/.local/share/programs/Surf/x"));
}

} // namespace
