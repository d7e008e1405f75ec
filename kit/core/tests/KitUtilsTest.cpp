/*
 * Exercises the kit helpers for splitting lines, making names, scrambling text, finding folders
 * and deleting trees, comparing their results with fixed values. The first tests work on values
 * held in memory or put in the registry. The deletion tests build real trees under the test
 * folder, lock or mount parts of them, and look at what is left on disk. Name counting runs in a
 * child process, because its expected numbers hold only where no name was taken before.
 */
#include "kit/core/KitUtils.h"

#include "platform/Folders.h"
#include "platform/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using orvel::test::OrvelTest;
using platform::RegistryRoot;

class KitUtilsTest : public OrvelTest {};

TEST_F(KitUtilsTest, KeyAndValueSplitAtTheFirstEquals) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // Without an equals sign the whole line is the value and the key is empty, as "abc" shows.
    // Blanks are kept on both sides: " k = v " gives " k " and " v ".
    const Case cases[] = {
        {"Name=", "Name", ""}, {"=x", "", "x"}, {"a=b=c", "a", "b=c"},   {"abc", "", "abc"},
        {"", "", ""},          {"=", "", ""},   {"Top=12", "Top", "12"}, {" k = v ", " k ", " v "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::GetKey(c.line), c.key) << c.line;
        EXPECT_EQ(kit::GetValue(c.line), c.value) << c.line;
    }
}

// Runs as a program of its own, started by the test below through its name. That test compares the
// output as a whole, so nothing else may be written to stdout here.
ORVEL_TEST_CHILD(threeUniqueNames) {
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    for (int i = 0; i < 3; ++i)
        out.write((kit::NewUniqueName() + '\n').toUtf8());
    return 0;
}

TEST_F(KitUtilsTest, UniqueNamesCountFromOneInAFreshProgram) {
    const orvel::test::ChildResult result = orvel::test::runChild("threeUniqueNames");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "Ostrafel1\nOstrafel2\nOstrafel3\n");
}

QStringList randomPrintableLines(QRandomGenerator& random, int count) {
    QStringList lines{QStringLiteral("Ostrafel=V2.0E")};
    for (int i = 1; i < count; ++i) {
        QString line;
        // The upper bounds are exclusive: lengths run from 0 to 119, so empty lines occur, and the
        // characters below run from 0x20 to 0x7E.
        const int length = random.bounded(0, 120);
        for (int p = 0; p < length; ++p)
            line += QChar(char16_t(random.bounded(0x20, 0x7F)));
        lines << line;
    }
    return lines;
}

TEST_F(KitUtilsTest, ScramblingIsUndoneExactlyAndKeepsLinesPrintable) {
    // A fixed seed gives the same lines on each run, so a failure can be repeated.
    QRandomGenerator random(4711);
    // The untouched copy is needed because both scrambling calls change their list in place.
    const QStringList original = randomPrintableLines(random, 400);
    QStringList lines = original;
    kit::ScrambleLines(lines);
    ASSERT_EQ(lines.size(), original.size());
    EXPECT_EQ(lines[0], original[0]);
    int changed = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), original[i].size());
        for (QChar c : std::as_const(lines[i]))
            ASSERT_TRUE(c.unicode() >= 0x20 && c.unicode() <= 0x7E) << "line " << i;
        changed += lines[i] != original[i];
    }
    // An empty line has nothing to shift and stays equal, so the bound lies below the 399 lines
    // that follow the header.
    EXPECT_GT(changed, 300);
    kit::UnscrambleLines(lines);
    EXPECT_EQ(lines, original);
}

TEST_F(KitUtilsTest, ScramblingShiftsByLineAndPositionAndLeavesOtherCharactersAlone) {
    // Line 1: positions 1, 2 and 5 shift by 1+1, 1+2 and 1+5; "~" wraps to the start of the range.
    QStringList lines{"Header", QStringLiteral("a~\t\u00e9b"), ""};
    kit::ScrambleLines(lines);
    EXPECT_EQ(lines[0], "Header");
    // The tab and the accented letter keep their value but still take positions 3 and 4, which is
    // why "b" is at 5 and becomes "h". For "~", 0x7E + 3 = 0x81 lies past the range of 95
    // characters, and 0x81 - 95 = 0x22 is the quote.
    EXPECT_EQ(lines[1], QStringLiteral("c\"\t\u00e9h"));
    EXPECT_EQ(lines[2], "");

    // Line 14 (14 mod 13 = 1), position 13 (offset 0): shift 1.
    QStringList far(15);
    // Positions count from one, so twelve blanks put the "A" at position 13.
    far[14] = QString(12, ' ') + "A";
    kit::ScrambleLines(far);
    EXPECT_EQ(far[14].back(), QChar('B'));

    // With the header alone there is no line to shift, and both calls have to leave the list as it
    // is.
    QStringList headerOnly{"Ostrafel=V2.0E"};
    kit::ScrambleLines(headerOnly);
    kit::UnscrambleLines(headerOnly);
    EXPECT_EQ(headerOnly, QStringList{"Ostrafel=V2.0E"});
}

TEST_F(KitUtilsTest, ShellFoldersComeFromTheStoreElseFromTheDesktop) {
    const QString key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // Only two values are stored, so the numbers asked for below show both sources. The trailing
    // backslash has to come back unchanged, which shows that a stored path is not tidied.
    ASSERT_TRUE(platform::registry::setString(RegistryRoot::CurrentUser, key, "Favorites", "/srv/favs\\"));
    ASSERT_TRUE(platform::registry::setString(RegistryRoot::CurrentUser, key, "Templates", "/srv/templates"));
    EXPECT_EQ(kit::GetShellFolder(1), "/srv/favs\\");
    EXPECT_EQ(kit::GetShellFolder(9), "/srv/templates");
    EXPECT_EQ(kit::GetShellFolder(0), platform::desktopFolder());
    EXPECT_EQ(kit::GetShellFolder(4), platform::programsFolder());
    EXPECT_EQ(kit::GetShellFolder(8), platform::autostartFolder());
    // Numbers with no folder behind them give an empty string instead of an error. The last one is
    // what -1 becomes as an unsigned 32-bit number.
    EXPECT_EQ(kit::GetShellFolder(3), "");
    EXPECT_EQ(kit::GetShellFolder(10), "");
    EXPECT_EQ(kit::GetShellFolder(0xFFFFFFFFu), "");
}

TEST_F(KitUtilsTest, ProgramFilesFolderEndsInASeparator) {
    // Asking for the folder makes nothing: an install that uses it makes it.
    const QString folder = kit::GetProgramFilesDir();
    // This check follows the first call on purpose: it would fail if asking for the folder had
    // created it.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(folder, platform::programFilesFolder());
    EXPECT_TRUE(kit::GetProgramFilesDir().endsWith('/'));
    const QString key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    // The stored path has no separator at its end, so the one expected below must have been added
    // by the call.
    ASSERT_TRUE(platform::registry::setString(RegistryRoot::LocalMachine, key, "ProgramFilesDir", "/opt/programs"));
    EXPECT_EQ(kit::GetProgramFilesDir(), "/opt/programs/");
}

class DeleteDirectoryTest : public OrvelTest {
protected:
    // Builds a tree with a hidden file, two nested levels and an empty folder, and returns its
    // path without a trailing slash. The empty folder needs its own mkpath, as no file is written
    // into it.
    QString tree() {
        writeFile("tree/a.txt", "a");
        writeFile("tree/.hidden", "h");
        writeFile("tree/sub/b.txt", "b");
        writeFile("tree/sub/deeper/c.txt", "c");
        QDir().mkpath(tempPath("tree/empty"));
        return tempPath("tree");
    }
};

TEST_F(DeleteDirectoryTest, DeletesTheWholeTreeAndIgnoresAMissingFolder) {
    const QString folder = tree();
    // Read-only files and folders' contents go when the folder above them is writable.
    QFile::setPermissions(folder + "/a.txt", QFile::ReadOwner);
    kit::DeleteDirectory(folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The folder is gone by now, so this call meets a missing path. The empty path after it must
    // count as nothing to delete too, though to a QDir an empty path means the working directory.
    EXPECT_NO_THROW(kit::DeleteDirectory(folder));
    EXPECT_NO_THROW(kit::DeleteDirectory(QString()));
}

TEST_F(DeleteDirectoryTest, RemovesLinksNeverTheirTargets) {
    const QString folder = tree();
    const QString outside = writeFile("outside/keep.txt", "keep");
    QDir().mkpath(tempPath("outside/dir"));
    writeFile("outside/dir/keep2.txt", "keep");
    // Three links are tried: one to a file, one to a folder deeper in the tree, and one that is
    // itself the path to delete.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(folder + "/file-link").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(tempPath("outside/dir")).constData(),
                        QFile::encodeName(folder + "/sub/dir-link").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(tempPath("outside")).constData(),
                        QFile::encodeName(tempPath("top-link")).constData()),
              0);

    kit::DeleteDirectory(tempPath("top-link"));
    // isSymLink looks at the link itself, whereas exists would follow it and also report false for
    // a link whose target is gone.
    EXPECT_FALSE(QFileInfo(tempPath("top-link")).isSymLink());
    kit::DeleteDirectory(folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(readFile(outside), "keep");
    EXPECT_EQ(readFile(tempPath("outside/dir/keep2.txt")), "keep");
}

// Makes a file impossible to delete for anyone: a read-only folder stops a normal user, the immutable
// flag stops root.
class Undeletable {
public:
    explicit Undeletable(const QString& file) : m_file(file), m_folder(QFileInfo(file).absolutePath()) {
        // Removing an entry needs write permission on its folder, not on the file, so the folder
        // is the one locked. Read and execute stay, so that it can still be listed and entered.
        if (::geteuid() != 0) {
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
            m_ok = true;
            return;
        }
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        int flags = 0;
        // Permission bits do not stop root, hence the flag. The present flags are read first so
        // that the others survive. Where the file system has no such flags, m_ok stays false and
        // the test skips.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Releases the lock however the test ends, since a locked file would also defeat a later
    // clean-up of the test folder.
    ~Undeletable() {
        if (::geteuid() != 0) {
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return;
        }
        const int fd = ::open(QFile::encodeName(m_file).constData(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    bool ok() const { return m_ok; }

private:
    QString m_file, m_folder;
    bool m_ok = false;
};

TEST_F(DeleteDirectoryTest, AFailureStopsWithTheFolderAndTheEntryNamed) {
    const QString folder = tempPath("stuck");
    const QString file = writeFile("stuck/inner/locked.txt", "x");
    // Declared outside the try block, so the lock still holds when the last check looks for the
    // file.
    Undeletable lock(file);
    if (!lock.ok())
        GTEST_SKIP() << "this file system cannot make a file undeletable";
    try {
        kit::DeleteDirectory(folder);
        FAIL() << "no error";
    } catch (const kit::KitError& e) {
        // The folder named is the one holding the entry, not the one passed in. No separator
        // precedes "file: ", so "/inner" and "file: locked.txt" run together.
        EXPECT_EQ(e.message(), "Aborted deleting Directory: " + folder + "/innerfile: locked.txt");
    }
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(DeleteDirectoryTest, NeverEntersAnotherFileSystem) {
    const QString folder = tree();
    const QString mountPoint = folder + "/sub/mounted";
    QDir().mkpath(mountPoint);
    if (::mount("none", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no right to mount a file system here";
    // Created after the mount, so the file lies on the mounted file system and not hidden beneath
    // it.
    QFile keep(mountPoint + "/keep.txt");
    keep.open(QIODevice::WriteOnly);
    keep.close();
    try {
        kit::DeleteDirectory(folder);
        // ADD_FAILURE lets the test run on to the unmount at its end; FAIL would return here and
        // leave the file system mounted.
        ADD_FAILURE() << "no error";
    } catch (const kit::KitError& e) {
        EXPECT_EQ(e.message(), "Aborted deleting Directory: " + folder + "/subfile: mounted");
    }
    // Has to come before the unmount, as the file can be seen only while its file system is
    // attached.
    EXPECT_TRUE(QFileInfo::exists(mountPoint + "/keep.txt"));
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
}

} // namespace
