#include "vl/foundation/ProjectList.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/resource.h>

using namespace vl;
using orvel::test::OrvelTest;

namespace {

class ProjectListTest : public OrvelTest {};

ProjectList alphaBeta() {
    return ProjectList{{{"Alpha", {"Home", "Shop"}}, {"Beta", {}}}};
}

TEST_F(ProjectListTest, WritesTheFileByteForByte) {
    EXPECT_EQ(alphaBeta().toBytes(), QByteArray("[Alpha]\r\nHome\r\nShop\r\n[Beta]\r\n\r\n"));
    EXPECT_EQ(ProjectList{}.toBytes(), QByteArray("\r\n"));
    // Names are written as they are, in Windows-1252; a character outside it becomes "?".
    const ProjectList odd{{{QString::fromUtf8(" Caf\u00e9 "), {QString::fromUtf8("Shop \u20ac"), "\u4e2d"}}}};
    EXPECT_EQ(odd.toBytes(), QByteArray("[ Caf\xE9 ]\r\nShop \x80\r\n?\r\n\r\n"));

    const QString path = tempPath("project.ovj");
    QString error;
    ASSERT_TRUE(alphaBeta().save(path, &error)) << error.toStdString();
    EXPECT_EQ(readFile(path), alphaBeta().toBytes());
    EXPECT_EQ(ProjectList::load(path), alphaBeta());
}

TEST_F(ProjectListTest, ReadsEveryLineForm) {
    struct Case {
        const char* name;
        QByteArray bytes;
        ProjectList expected;
    };
    const Case cases[] = {
        {"written form", "[Alpha]\r\nHome\r\nShop\r\n[Beta]\r\n\r\n", alphaBeta()},
        {"LF alone, no final line end", "[Alpha]\nHome\nShop\n[Beta]", alphaBeta()},
        {"empty lines anywhere", "\r\n[Alpha]\r\n\r\nHome\r\n\r\n\r\nShop\r\n[Beta]\r\n\r\n\r\n", alphaBeta()},
        {"blanks kept", "[ Alpha ]\r\n  Home \r\n", ProjectList{{{" Alpha ", {"  Home "}}}}},
        {"profiles before any project passed over", "Stray\r\n[Alpha]\r\nHome\r\n", ProjectList{{{"Alpha", {"Home"}}}}},
        {"project name is the line without its first and last character", "[Alpha\r\n[\r\n[]\r\nx]\r\n",
         ProjectList{{{"Alph", {}}, {"", {}}, {"", {"x]"}}}}},
        {"the same name twice stays twice", "[A]\r\nP\r\nP\r\n[A]\r\n", ProjectList{{{"A", {"P", "P"}}, {"A", {}}}}},
        {"a lone CR is part of a name", "[A]\r\nx\ry\r\n", ProjectList{{{"A", {"x\ry"}}}}},
        {"Windows-1252", "[Caf\xE9]\r\n\x80 Shop\r\n",
         ProjectList{{{QString::fromUtf8("Caf\u00e9"), {"\u20ac Shop"}}}}},
        {"empty file", "", ProjectList{}},
        {"only line ends", "\r\n\r\n", ProjectList{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile("project.ovj", c.bytes);
        QString error = "unchanged";
        const std::optional<ProjectList> list = ProjectList::load(path, &error);
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(*list, c.expected);
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST_F(ProjectListTest, MissingFileIsNoListAndNoError) {
    QString error = "unchanged";
    EXPECT_FALSE(ProjectList::load(tempPath("project.ovj"), &error).has_value());
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(ProjectListTest, RefusesAFileLargerThanTheCap) {
    const QString path = tempPath("project.ovj");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(ProjectList::kMaxFileBytes + 1)); // sparse: costs no disk
    }
    QString error;
    EXPECT_FALSE(ProjectList::load(path, &error).has_value());
    EXPECT_FALSE(error.isEmpty());

    // Exactly at the cap is still read.
    QByteArray atCap = "[A]\r\n";
    atCap.append(QByteArray(ProjectList::kMaxFileBytes - atCap.size() - 2, 'p')).append("\r\n");
    ASSERT_EQ(atCap.size(), ProjectList::kMaxFileBytes);
    const std::optional<ProjectList> list = ProjectList::load(writeFile("cap.ovj", atCap), &error);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->projects.size(), 1);
    EXPECT_EQ(list->projects[0].name, "A");
    ASSERT_EQ(list->projects[0].profiles.size(), 1);
    EXPECT_EQ(list->projects[0].profiles[0].size(), ProjectList::kMaxFileBytes - 7);
}

ORVEL_TEST_CHILD(saveProjectListBeyondFileSizeLimit) {
    // A file-size limit makes the write itself fail, whatever rights the process has.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    QString error;
    const bool ok = ProjectList{{{"A long project name", {"and a profile"}}}}.save(args.value(0), &error);
    return ok ? 1 : (error.isEmpty() ? 2 : 0);
}

// The import appends its lines behind the file's bytes, whatever form they have, and writes its lines as
// they come: a profile line before any project, a project line without its "]".
TEST_F(ProjectListTest, AppendKeepsTheFileAndWritesTheLinesAsTheyCome) {
    const QString path = writeFile("vl/project.ovj", "[Old]\nSite\n\n\nLast line without end");
    const QStringList lines{"Orphan", "[Shop]", "Main Site", "[Caf\u00e9", ""};
    ASSERT_TRUE(ProjectList::append(path, lines));
    EXPECT_EQ(readFile(path), QByteArray("[Old]\nSite\n\n\nLast line without end") +
                                  "Orphan\r\n[Shop]\r\nMain Site\r\n[Caf\xe9\r\n\r\n\r\n");

    const QString fresh = tempPath("vl/new/project.ovj");
    QDir().mkpath(tempPath("vl/new"));
    ASSERT_TRUE(ProjectList::append(fresh, {}));
    EXPECT_EQ(readFile(fresh), "\r\n");

    QString error;
    EXPECT_FALSE(ProjectList::append(tempPath("no/such/folder/project.ovj"), lines, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ProjectListTest, FailedSaveLeavesTheOldListWhole) {
    const QString path = writeFile("vl/project.ovj", "[Old]\r\nSite\r\n\r\n");
    const auto result = orvel::test::runChild("saveProjectListBeyondFileSizeLimit", {path});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(readFile(path), "[Old]\r\nSite\r\n\r\n");
    EXPECT_EQ(QDir(tempPath("vl")).entryList(QDir::Files | QDir::Hidden), QStringList{"project.ovj"});

    QString error;
    EXPECT_FALSE(alphaBeta().save(tempPath("no/such/folder/project.ovj"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
