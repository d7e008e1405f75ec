#include "platform/RemoveUnder.h"

#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::RemoveKind;
using platform::RemoveOutcome;

class RemoveUnderTest : public orvel::test::OrvelTest {};

// What stands at the name, or on the way to it, decides: a file or link goes as itself, an empty folder as a
// folder, and nothing is removed through a link on the way or of the other kind.
TEST_F(RemoveUnderTest, ANameGoesOnlyAsWhatItIsAndNeverThroughALink) {
    const QString top = tempPath("top");
    const QString outside = tempPath("outside");
    const struct {
        const char* what;
        QString path;
        RemoveKind kind;
        RemoveOutcome outcome;
        QString stays; // what must still be there after it
    } cases[] = {
        {"a file", top + "/file", RemoveKind::File, RemoveOutcome::Removed, outside + "/file"},
        {"a link named as the file goes, not what it leads to", top + "/link", RemoveKind::File, RemoveOutcome::Removed,
         outside + "/file"},
        {"a file below a folder that is a link", top + "/via/file", RemoveKind::File, RemoveOutcome::Refused,
         outside + "/file"},
        {"an empty folder below a folder that is a link", top + "/via/empty", RemoveKind::EmptyFolder,
         RemoveOutcome::Refused, outside + "/empty"},
        {"a link to a folder, as a folder", top + "/folderlink", RemoveKind::EmptyFolder, RemoveOutcome::Refused,
         top + "/folderlink"},
        {"a folder, as a file", top + "/empty", RemoveKind::File, RemoveOutcome::Refused, top + "/empty"},
        {"a folder that is not empty", top + "/full", RemoveKind::EmptyFolder, RemoveOutcome::Failed,
         top + "/full/file"},
        {"an empty folder", top + "/empty", RemoveKind::EmptyFolder, RemoveOutcome::Removed, outside + "/empty"},
        {"nothing", top + "/none", RemoveKind::File, RemoveOutcome::Missing, top},
        {"below a missing folder", top + "/gone/file", RemoveKind::File, RemoveOutcome::Missing, top},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(top).removeRecursively();
        QDir(outside).removeRecursively();
        writeFile("outside/file", "theirs");
        QDir().mkpath(outside + "/empty");
        writeFile("top/file", "ours");
        writeFile("top/full/file", "ours");
        QDir().mkpath(top + "/empty");
        ASSERT_TRUE(QFile::link(outside + "/file", top + "/link"));
        ASSERT_TRUE(QFile::link(outside, top + "/via"));
        ASSERT_TRUE(QFile::link(outside + "/empty", top + "/folderlink"));
        QString error;
        EXPECT_EQ(platform::removeNoLinks(c.path, c.kind, &error), c.outcome);
        EXPECT_EQ(error.isEmpty(), c.outcome == RemoveOutcome::Removed) << error.toStdString();
        EXPECT_EQ(QFileInfo::exists(c.path) || QFileInfo(c.path).isSymLink(),
                  c.outcome != RemoveOutcome::Removed && c.outcome != RemoveOutcome::Missing);
        EXPECT_TRUE(QFileInfo::exists(c.stays)) << c.stays.toStdString();
    }
}

// A folder opened once by its path: a link of the user's on the way refuses, one another user owns (the system's)
// is followed; what is then looked at or removed below the folder opened is that folder's, whatever its path names
// later, and a link on the way below it is never followed.
TEST_F(RemoveUnderTest, AFolderOpenedOnceRefusesTheUsersLinksAndRemovesOnlyBelowItself) {
    writeFile("top/sub/file", "ours");
    writeFile("outside/sub/file", "theirs");
    ASSERT_TRUE(QFile::link(tempPath("top"), tempPath("mine")));
    EXPECT_LT(platform::openFolderNoOwnLinks(tempPath("mine/sub")), 0);
    EXPECT_EQ(errno, ELOOP);
    if (::geteuid() == 0) {
        // A link of another user's: root gives it away.
        ASSERT_TRUE(QFile::link(tempPath("top"), tempPath("system")));
        ASSERT_EQ(::lchown(QFile::encodeName(tempPath("system")).constData(), 65534, 65534), 0);
        const int fd = platform::openFolderNoOwnLinks(tempPath("system/sub"));
        ASSERT_GE(fd, 0);
        struct stat st;
        EXPECT_TRUE(platform::statBelow(fd, "file", &st));
        ::close(fd);
    }

    const int top = platform::openFolderNoOwnLinks(tempPath("top"));
    ASSERT_GE(top, 0);
    // The folder's name now leads elsewhere: what goes is still the folder opened's.
    ASSERT_TRUE(QDir().rename(tempPath("top"), tempPath("top.moved")));
    ASSERT_TRUE(QFile::link(tempPath("outside"), tempPath("top")));
    EXPECT_EQ(platform::entriesBelow(top, "sub"), QStringList({"file"}));
    EXPECT_EQ(platform::removeBelow(top, "sub/file", RemoveKind::File), RemoveOutcome::Removed);
    EXPECT_EQ(readFile(tempPath("outside/sub/file")), "theirs");
    EXPECT_FALSE(QFileInfo::exists(tempPath("top.moved/sub/file")));
    // A link on the way below it is refused.
    ASSERT_TRUE(QFile::link(tempPath("outside/sub"), tempPath("top.moved/via")));
    EXPECT_EQ(platform::removeBelow(top, "via/file", RemoveKind::File), RemoveOutcome::Refused);
    EXPECT_EQ(readFile(tempPath("outside/sub/file")), "theirs");
    struct stat st;
    EXPECT_FALSE(platform::statBelow(top, "via/file", &st));
    EXPECT_EQ(errno, ENOTDIR);
    ::close(top);
}

} // namespace
