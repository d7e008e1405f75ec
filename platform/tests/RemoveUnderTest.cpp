#include "platform/RemoveUnder.h"

#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace
