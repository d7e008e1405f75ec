/*
 * Exercises the platform folder functions on a real file system below a temporary folder: finding
 * and creating the root and user folders, seeding a program's folder from installed data, matching
 * names without regard to case, renaming and removing. A typical test lays out files or sets
 * environment variables, calls one function and then checks the disk as well as the returned value
 * and error text. Environment, current folder and data root belong to the whole process, so order
 * matters where a test changes them. The rename cases run against two implementations through a
 * test parameter.
 */
#include "platform/Folders.h"

#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <unistd.h>

namespace {

using orvel::test::OrvelTest;

class FoldersTest : public OrvelTest {
protected:
    void TearDown() override {
        // The data root is process-wide, so an override left behind would reach later tests;
        // DefaultDataFolderIsTheSourceTreesDataFolder sets none and counts on the default being
        // back.
        platform::setDataRoot({});
        OrvelTest::TearDown();
    }

    // isSymLink examines the link itself, so this is true even for a dangling link, for which
    // QFileInfo::exists answers false.
    static bool isLink(const QString& path) { return QFileInfo(path).isSymLink(); }
    static QStringList entriesBelow(const QString& folder) {
        QStringList names;
        // Hidden brings in dot files and System brings in dangling links, which a plain listing
        // would leave out. Links to folders are listed but not entered, because FollowSymlinks is
        // not given.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(folder).relativeFilePath(it.next());
        names.sort();
        return names;
    }
};

TEST_F(FoldersTest, RootFollowsTheEnvironmentOnEachCall) {
    EXPECT_EQ(platform::rootFolder(), root());

    // ORVEL_ROOT wins while it is set. Without it the answer comes from XDG_DATA_HOME and then
    // from .local/share in the home folder, with orvel appended, so no result may be remembered
    // between calls.
    qunsetenv("ORVEL_ROOT");
    EXPECT_EQ(platform::rootFolder(), tempPath("home/.local/share/orvel"));

    qputenv("XDG_DATA_HOME", tempPath("xdg").toLocal8Bit());
    EXPECT_EQ(platform::rootFolder(), tempPath("xdg/orvel"));

    // A relative XDG_DATA_HOME is not valid and falls back to the home folder's default.
    qputenv("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(platform::rootFolder(), tempPath("home/.local/share/orvel"));

    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::rootFolder(), tempPath("home/.local/share/orvel"));
    EXPECT_TRUE(QFileInfo(tempPath("home/.local/share/orvel")).isDir());

    // The value is cleaned as text: /./ goes, x/.. cancels out although the test makes no folder
    // x, and the trailing slash is dropped.
    qputenv("ORVEL_ROOT", (tempPath("other") + "/./x/../").toLocal8Bit());
    EXPECT_EQ(platform::rootFolder(), tempPath("other"));
}

TEST_F(FoldersTest, FoldersUnderTheRootAreCreatedAndEndAsDocumented) {
    // Of these three results only the windows folder ends in a slash; code that joins a name to
    // one of the others has to add its own.
    EXPECT_EQ(platform::windowsFolder(), root() + "/windows/");
    EXPECT_EQ(platform::registryFolder(), root() + "/registry");
    EXPECT_EQ(platform::favoritesFolder(), root() + "/favorites");
    for (const char* sub : {"windows", "registry", "favorites"})
        EXPECT_TRUE(QFileInfo(root() + '/' + sub).isDir()) << sub;
}

TEST_F(FoldersTest, SpecialFoldersMapToXdgFolders) {
    struct Case {
        const char* name;
        std::function<QString()> folder;
        QString expected;
    };
    const Case cases[] = {
        {"desktop", platform::desktopFolder, tempPath("home/Desktop")},
        {"programs", platform::programsFolder, tempPath("home/.local/share/applications")},
        {"program files", platform::programFilesFolder, tempPath("home/.local/share/programs/")},
        {"documents", platform::documentsFolder, tempPath("home/Documents")},
        {"temp", platform::tempFolder, tempPath("tmp/")},
        {"autostart", platform::autostartFolder, tempPath("home/.config/autostart")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.folder(), c.expected) << c.name;
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << c.name;
    }
}

TEST_F(FoldersTest, DesktopAndDocumentsFollowTheUserFolderSettings) {
    // $HOME in the quoted values has to be expanded to the test's home folder. Without these
    // settings the defaults Desktop and Documents apply, as in the test above.
    writeFile("home/.config/user-dirs.dirs",
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(platform::desktopFolder(), tempPath("home/Schreibtisch"));
    EXPECT_EQ(platform::documentsFolder(), tempPath("home/Dokumente"));
}

TEST_F(FoldersTest, ProgramFolderIsSeededWithMissingDataFilesOnly) {
    writeFile("data/vl/project.ovj", "from data\r\n");
    writeFile("data/vl/templates/sub/page.htm", "<html>\r\n");
    // The length is given because the first byte is zero and would otherwise end the string.
    // Together with the CR LF texts this shows a copy byte for byte.
    writeFile("data/vl/.hidden", QByteArray("\x00\xff\x80", 3));
    QDir().mkpath(tempPath("data/vl/empty"));
    writeFile("data/vl/error.log", "data copy");
    // Installed data is read-only; the seeded copy must still be the user's to change.
    QFile::setPermissions(tempPath("data/vl/project.ovj"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    writeFile("root/vl/error.log", "the user's own");
    platform::setDataRoot(tempPath("data"));

    QString error;
    // One call creates root/vl and fills the gaps: error.log is there already and keeps the user's
    // text, while the other entries come from data/vl.
    EXPECT_EQ(platform::programFolder("vl", &error), root() + "/vl");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    EXPECT_EQ(entriesBelow(root() + "/vl"), QStringList({".hidden", "empty", "error.log", "project.ovj", "templates",
                                                         "templates/sub", "templates/sub/page.htm"}));
    EXPECT_EQ(readFile(root() + "/vl/project.ovj"), "from data\r\n");
    EXPECT_EQ(readFile(root() + "/vl/templates/sub/page.htm"), "<html>\r\n");
    EXPECT_EQ(readFile(root() + "/vl/.hidden"), QByteArray("\x00\xff\x80", 3));
    EXPECT_EQ(readFile(root() + "/vl/error.log"), "the user's own");
    // QFile::copy takes the source's permissions along, so a bare copy would stay read-only;
    // seeding has to add the owner's write permission.
    EXPECT_TRUE(QFileInfo(root() + "/vl/project.ovj").isWritable());
    EXPECT_EQ(readFile(tempPath("data/vl/project.ovj")), "from data\r\n");
}

TEST_F(FoldersTest, ProgramFolderWithoutDataIsCreatedEmpty) {
    platform::setDataRoot(tempPath("data"));
    QString error;
    EXPECT_EQ(platform::programFolder("lumora", &error), root() + "/lumora");
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(root() + "/lumora").isDir());
}

TEST_F(FoldersTest, SeedingReportsWhatItCouldNotCopyAndCopiesTheRest) {
    writeFile("data/kit/templates/a.htm", "a");
    writeFile("data/kit/Config.FEL", "config");
    // A file blocks the place where the templates folder has to go, so a.htm cannot be copied. The
    // failure must name templates, leave the file alone and not keep Config.FEL from arriving.
    writeFile("root/kit/templates", "a file where the data has a folder");
    platform::setDataRoot(tempPath("data"));

    QString error;
    platform::programFolder("kit", &error);
    EXPECT_TRUE(error.contains("templates")) << error.toStdString();
    EXPECT_EQ(readFile(root() + "/kit/Config.FEL"), "config");
    EXPECT_EQ(readFile(root() + "/kit/templates"), "a file where the data has a folder");

    // Once the obstacle is gone, the next call seeds what is still missing.
    QFile::remove(root() + "/kit/templates");
    // Emptied by hand so that the check below judges the second call alone.
    error.clear();
    platform::programFolder("kit", &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(readFile(root() + "/kit/templates/a.htm"), "a");
}

TEST_F(FoldersTest, ProgramNameMustBeOneFolderName) {
    // None of these names one folder directly below the root: they lead to the root itself, its
    // parent, a folder beside it or a nested one.
    for (const char* name : {"", ".", "..", "../outside", "vl/sub"}) {
        QString error;
        platform::programFolder(name, &error);
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(tempPath("outside")));
    EXPECT_FALSE(QFileInfo::exists(root() + "/vl/sub"));
}

TEST_F(FoldersTest, DefaultDataFolderIsTheSourceTreesDataFolder) {
    const QString folder = platform::dataFolder("vl");
    EXPECT_TRUE(folder.endsWith("/data/vl")) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}

TEST_F(FoldersTest, ResolvesNamesWithoutCaseExactMatchFirst) {
    const QString folder = tempPath("names");
    writeFile("names/Config.FEL", "");
    writeFile("names/readme.txt", "");
    writeFile("names/README.TXT", "");
    writeFile("names/Templates/Sub/File.HTM", "");
    // The target is missing on purpose: the link has to be found as a directory entry, since an
    // existence test would follow it and miss it.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(folder + "/Dangling").constData()), 0);

    // An exact name wins, so readme.txt and README.TXT each find themselves. ReadMe.Txt fits both;
    // README.TXT, the first by character code, is expected, so the order in which the directory
    // lists them must not matter. A name with no match comes back as given.
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {"config.fel", "Config.FEL"}, {"CONFIG.FEL", "Config.FEL"},   {"readme.txt", "readme.txt"},
        {"README.TXT", "README.TXT"}, {"ReadMe.Txt", "README.TXT"},   {"templates", "Templates"},
        {"dangling", "Dangling"},     {"missing.Txt", "missing.Txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::resolveCaseInsensitive(folder, c.name), folder + '/' + c.expected) << c.name.toStdString();
    }
    EXPECT_EQ(platform::resolveCaseInsensitive(folder + '/', "config.fel"), folder + "/Config.FEL");
    EXPECT_EQ(platform::resolveCaseInsensitive(tempPath("no-such-folder"), "x.TXT"), tempPath("no-such-folder/x.TXT"));
}

TEST_F(FoldersTest, ResolvesWholePathsComponentByComponent) {
    writeFile("names/Templates/Sub/File.HTM", "");
    const QString base = tempPath("names");
    EXPECT_EQ(platform::resolvePathCaseInsensitive(base + "/TEMPLATES/sub/file.htm"), base + "/Templates/Sub/File.HTM");
    // templates is found and corrected; NEW has no match, so it and what follows it keep the given
    // spelling.
    EXPECT_EQ(platform::resolvePathCaseInsensitive(base + "/templates/NEW/Thing.htm"),
              base + "/Templates/NEW/Thing.htm");
    EXPECT_EQ(platform::resolvePathCaseInsensitive(base + "/templates/sub/"), base + "/Templates/Sub/");
    EXPECT_EQ(platform::resolvePathCaseInsensitive(base + "//templates/./sub"), base + "/Templates/./Sub");

    // The current folder is process-wide, so it is put back after the check. The relative path is
    // looked up from there and stays relative in the result.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base));
    EXPECT_EQ(platform::resolvePathCaseInsensitive("templates/SUB/file.htm"), "Templates/Sub/File.HTM");
    QDir::setCurrent(previous);
}

using RenameFunction = bool (*)(const QString&, const QString&, QString*);

class RenameNoReplaceTest : public FoldersTest, public ::testing::WithParamInterface<RenameFunction> {};

TEST_P(RenameNoReplaceTest, MovesFilesAndFoldersToNewNames) {
    const RenameFunction rename = GetParam();
    writeFile("a.txt", "A");
    writeFile("dir/inner/x.txt", "X");
    QString error;
    EXPECT_TRUE(rename(tempPath("a.txt"), tempPath("b.txt"), &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath("a.txt")));
    EXPECT_EQ(readFile(tempPath("b.txt")), "A");

    EXPECT_TRUE(rename(tempPath("dir"), tempPath("moved"), &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath("dir")));
    EXPECT_EQ(readFile(tempPath("moved/inner/x.txt")), "X");
}

TEST_P(RenameNoReplaceTest, FailsWhenTheTargetExistsAndChangesNothing) {
    const RenameFunction rename = GetParam();
    writeFile("a.txt", "A");
    writeFile("b.txt", "B");
    writeFile("full/x.txt", "X");
    QDir().mkpath(tempPath("empty"));
    // A link to nothing still occupies its name, yet QFileInfo::exists denies it. A check made
    // that way would let the rename replace the link.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(tempPath("dangling")).constData()), 0);

    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"a.txt", "b.txt"},    // file over file
        {"a.txt", "dangling"}, // file over a link whose target is missing
        {"full", "empty"},     // plain rename would replace an empty folder
        {"a.txt", "empty"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(rename(tempPath(c.from), tempPath(c.to), &error)) << c.from << " -> " << c.to;
        EXPECT_TRUE(error.contains("already exists")) << error.toStdString();
    }
    EXPECT_EQ(readFile(tempPath("a.txt")), "A");
    EXPECT_EQ(readFile(tempPath("b.txt")), "B");
    EXPECT_EQ(readFile(tempPath("full/x.txt")), "X");
    EXPECT_TRUE(QDir(tempPath("empty")).isEmpty());
    EXPECT_TRUE(isLink(tempPath("dangling")));
}

TEST_P(RenameNoReplaceTest, MissingSourceIsAnError) {
    QString error;
    EXPECT_FALSE(GetParam()(tempPath("missing"), tempPath("target"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempPath("target")));
}

// Three tests times two functions give six runs. The fallback is passed in directly, so it is
// exercised whether or not renameNoReplace would resort to it on this system.
INSTANTIATE_TEST_SUITE_P(KernelAndFallback, RenameNoReplaceTest,
                         ::testing::Values(&platform::renameNoReplace, &platform::detail::renameNoReplaceFallback));

TEST_F(FoldersTest, RemoveRecursivelyNeverFollowsLinks) {
    writeFile("outside/keep.txt", "keep");
    writeFile("tree/a.txt", "a");
    writeFile("tree/.hidden", "h");
    writeFile("tree/sub/deeper/b.txt", "b");
    // Two of the links lead out of the tree, one to a folder and one to a file. Following either
    // while deleting would lose keep.txt.
    const QByteArray outside = QFile::encodeName(tempPath("outside"));
    ASSERT_EQ(::symlink(outside.constData(), QFile::encodeName(tempPath("tree/to-folder")).constData()), 0);
    ASSERT_EQ(
        ::symlink((outside + "/keep.txt").constData(), QFile::encodeName(tempPath("tree/sub/to-file")).constData()), 0);
    // Treating this link as absent, as an existence test does, would leave its folder non-empty
    // and make the removal of tree fail.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(tempPath("tree/sub/deeper/dangling")).constData()), 0);

    QString error;
    EXPECT_TRUE(platform::removeRecursively(tempPath("tree"), &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath("tree")));
    EXPECT_EQ(readFile(tempPath("outside/keep.txt")), "keep");
    EXPECT_EQ(entriesBelow(tempPath("outside")), QStringList{"keep.txt"});
}

TEST_F(FoldersTest, RemoveRecursivelyOfALinkRemovesOnlyTheLink) {
    writeFile("outside/keep.txt", "keep");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(tempPath("outside")).constData(), QFile::encodeName(tempPath("link")).constData()),
        0);
    EXPECT_TRUE(platform::removeRecursively(tempPath("link")));
    EXPECT_FALSE(isLink(tempPath("link")));
    EXPECT_EQ(readFile(tempPath("outside/keep.txt")), "keep");
}

TEST_F(FoldersTest, RemoveRecursivelyOfAMissingPathOrAFile) {
    EXPECT_TRUE(platform::removeRecursively(tempPath("missing")));
    writeFile("single.txt", "x");
    EXPECT_TRUE(platform::removeRecursively(tempPath("single.txt")));
    EXPECT_FALSE(QFileInfo::exists(tempPath("single.txt")));
}

TEST_F(FoldersTest, RemoveRecursivelyReportsWhatItCouldNotRemoveAndRemovesTheRest) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    writeFile("tree/locked/stays.txt", "s");
    writeFile("tree/goes.txt", "g");
    // Deleting a file takes write permission on its folder, not on the file. Read and execute
    // remain, so locked can be listed but stays.txt cannot be removed.
    QFile::setPermissions(tempPath("tree/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    QString error;
    EXPECT_FALSE(platform::removeRecursively(tempPath("tree"), &error));
    EXPECT_TRUE(error.contains("stays.txt")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath("tree/goes.txt")));
    EXPECT_TRUE(QFileInfo::exists(tempPath("tree/locked/stays.txt")));
    // Write permission comes back so that the temporary folder can be cleaned up. The checks above
    // are EXPECTs, which do not leave the test, so this line is reached even when one fails.
    QFile::setPermissions(tempPath("tree/locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
