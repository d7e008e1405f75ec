/*
 * Writes project lists to disk, reads them back and compares both the values and the exact bytes.
 * ProjectList is checked in both directions, PreviousProjectList only for reading, because its
 * tests feed it text or files written by hand. Every test builds its own files in the test folder,
 * so none depends on another having run. The one save that has to fail in mid-write runs in a
 * child process, since the limit that breaks it applies to the whole process.
 */
#include "vl/foundation/ProjectList.h"

#include "platform/Cp1252.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/TextSamples.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/resource.h>

using namespace vl;
using orvel::test::OrvelTest;

namespace {

class ProjectListTest : public OrvelTest {};

// The list that several tests share. Beta has no profiles on purpose: its header is followed
// directly by the closing empty line, which shows that a project without profiles is kept.
ProjectList alphaBeta() {
    return ProjectList{{{"Alpha", {"Home", "Shop"}}, {"Beta", {}}}};
}

TEST_F(ProjectListTest, WritesTheFileByteForByte) {
    EXPECT_EQ(alphaBeta().toBytes(), QByteArray("[Alpha]\r\nHome\r\nShop\r\n[Beta]\r\n\r\n"));
    // The closing empty line does not depend on there being a project, so an empty list gives two
    // bytes and not an empty file.
    EXPECT_EQ(ProjectList{}.toBytes(), QByteArray("\r\n"));
    // Names are written as they are, in UTF-8.
    const ProjectList odd{{{QString::fromUtf8(" Caf\u00e9 "), {QString::fromUtf8("Shop \u20ac"), "\u4e2d"}}}};
    // The blanks inside the brackets survive, and the profiles show UTF-8 sequences of three
    // bytes: the euro sign becomes E2 82 AC.
    EXPECT_EQ(odd.toBytes(), QByteArray("[ Caf\xC3\xA9 ]\r\nShop \xE2\x82\xAC\r\n\xE4\xB8\xAD\r\n\r\n"));

    const QString path = tempPath("project.ovj");
    QString error;
    ASSERT_TRUE(alphaBeta().save(path, &error)) << error.toStdString();
    EXPECT_EQ(readFile(path), alphaBeta().toBytes());
    EXPECT_EQ(ProjectList::load(path), alphaBeta());
}

// Project and web site names in every script, and those of a file of an earlier run: written, read and
// written again, the same bytes.
TEST_F(ProjectListTest, TextInEveryScriptIsKeptWhole) {
    ProjectList list;
    for (const orvel::test::TextSample& s : orvel::test::textSamples())
        list.projects.append({s.text, {s.text + " site", s.text}});
    const QString path = tempPath("project.ovj");
    ASSERT_TRUE(list.save(path));
    // Kept before the second save overwrites the same path. Comparing the lists alone would miss a
    // change in the bytes that still reads back as the same names.
    const QByteArray first = readFile(path);
    const std::optional<ProjectList> read = ProjectList::load(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, list);
    ASSERT_TRUE(read->save(path));
    EXPECT_EQ(readFile(path), first);

    // These bytes are not made by save(), so this covers only the reading of older text; the
    // result is compared with the text they stand for.
    const QString old = writeFile("old.ovj", "[" + orvel::test::earlierRunBytes() + "]\r\nsite\r\n");
    const std::optional<ProjectList> earlier = ProjectList::load(old);
    ASSERT_TRUE(earlier.has_value());
    EXPECT_EQ(*earlier, (ProjectList{{{orvel::test::earlierRunText(), {"site"}}}}));
}

TEST_F(ProjectListTest, ReadsEveryLineForm) {
    struct Case {
        const char* name;
        QByteArray bytes;
        ProjectList expected;
    };
    // A line that begins with "[" opens a project and loses its first and last character, whatever
    // the last one is. "[Alpha" thus becomes "Alph", while "[" and "[]" both become an empty name.
    // "x]" does not begin with "[", so it is a profile of the project opened last.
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
        // Starts out filled so that the check below proves a successful load empties it; an
        // untouched string would still read "unchanged".
        QString error = "unchanged";
        const std::optional<ProjectList> list = ProjectList::load(path, &error);
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(*list, c.expected);
        EXPECT_TRUE(error.isEmpty());
    }
}

// No value together with an empty error is how a caller tells a list that does not exist yet from
// one that could not be read, where the error has text.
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
    // The header takes 5 bytes and the final line end 2, so one profile name fills the other
    // kMaxFileBytes - 7. The letter is ASCII, so bytes and characters count alike when the name's
    // size is checked below.
    atCap.append(QByteArray(ProjectList::kMaxFileBytes - atCap.size() - 2, 'p')).append("\r\n");
    ASSERT_EQ(atCap.size(), ProjectList::kMaxFileBytes);
    const std::optional<ProjectList> list = ProjectList::load(writeFile("cap.ovj", atCap), &error);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->projects.size(), 1);
    EXPECT_EQ(list->projects[0].name, "A");
    ASSERT_EQ(list->projects[0].profiles.size(), 1);
    EXPECT_EQ(list->projects[0].profiles[0].size(), ProjectList::kMaxFileBytes - 7);
}

// The previous version's list, read alike by the first run's import and the main window's import.
TEST_F(ProjectListTest, ReadsThePreviousVersionsListLineByLine) {
    using P = PreviousProject;
    struct Case {
        const char* name;
        QByteArray bytes;
        PreviousProjectList expected;
    };
    // Each expected project holds its name, its header line as read, and its profiles as name and
    // path. "[Shop] " loses the "[" and the trailing blank, which leaves "Shop]".
    // "10=A=B|D:\b|log.ovs" is cut at the first "=" and then at the first "|", giving "A=B" and
    // "D:\b|log.ovs". A line counts as a profile only if it starts with a number and its "=" comes
    // before a bar.
    const Case cases[] = {
        {"written form",
         "[Shop]\r\n1=Main Site|C:\\Old\\main.ovs\r\n2=Blog|b.ovs\r\n",
         {{P{"Shop", "[Shop]", {{"Main Site", "C:\\Old\\main.ovs"}, {"Blog", "b.ovs"}}}}}},
        // The first run's import once listed and converted these under no project.
        {"web sites before any project passed over",
         "1=Orphan|o.ovs\r\n[Shop]\r\n2=Main|m.ovs\r\n",
         {{P{"Shop", "[Shop]", {{"Main", "m.ovs"}}}}}},
        {"a project is the line without its first and last character; blanks kept",
         "[Shop] \r\n[\r\n[A\n",
         {{P{"Shop]", "[Shop] ", {}}, P{"", "[", {}}, P{"", "[A", {}}}}},
        {"lines passed over",
         "[S]\r\n2=No bar\r\n3|before=equals\r\nx=Letter|y\r\n  1=Blank|b\r\n; c\r\n\r\n",
         {{P{"S", "[S]", {}}}}},
        {"first = and first |; the path keeps the rest",
         "[S]\r\n10=A=B|D:\\b|log.ovs\n",
         {{P{"S", "[S]", {{"A=B", "D:\\b|log.ovs"}}}}}},
        {"an empty name", "[S]\r\n1=|e.ovs\r\n", {{P{"S", "[S]", {{"", "e.ovs"}}}}}},
        {"Windows-1252", "[Caf\xE9]\r\n1=\x80|p\r\n", {{P{"Caf\u00e9", "[Caf\u00e9]", {{"\u20ac", "p"}}}}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // parse() takes text, not bytes, so the Windows-1252 decoding happens here; byte 80
        // becomes the euro sign before any line is split.
        EXPECT_EQ(PreviousProjectList::parse(platform::cp1252::decode(c.bytes)), c.expected);
    }
}

// The stored paths were written with "\" on a file system blind to case: both imports open the file
// that is there (the main window's import once looked for the path as spelled, and found nothing).
TEST_F(ProjectListTest, PreviousListGivesProfilePathsOfThisFileSystem) {
    const QString profile = writeFile("old/Shop Files/main.ovs", "[Web Site Info]\r\n");
    // Differs from the real file in the case of its folders and name, and after the next line in
    // its separators too, so it opens only if load() looks the path up without regard to case.
    QString stored = tempPath("OLD/shop files/MAIN.OVS");
    stored.replace(u'/', u'\\');
    const QString path =
        writeFile("old/list.ovj", "[Shop]\r\n1=Main|" + stored.toLatin1() + "\r\n2=Gone|" +
                                      tempPath("old/gone.ovs").replace(u'/', u'\\').toLatin1() + "\r\n");
    QString error = "unchanged";
    const std::optional<PreviousProjectList> list = PreviousProjectList::load(path, &error);
    ASSERT_TRUE(list.has_value()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(list->projects.size(), 1);
    // "Main" comes back spelled as it is on disk. "Gone" has no file to match, yet it stays in the
    // list with its separators turned round; a missing profile does not drop the entry.
    EXPECT_EQ(list->projects[0].profiles,
              (QList<PreviousProfile>{{"Main", profile}, {"Gone", tempPath("old/gone.ovs")}}));

    EXPECT_FALSE(PreviousProjectList::load(tempPath("none.ovj"), &error).has_value());
    EXPECT_TRUE(error.isEmpty()) << "a missing list is no error";
    {
        QFile file(tempPath("huge.ovj"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(PreviousProjectList::kMaxFileBytes + 1)); // sparse: costs no disk
    }
    EXPECT_FALSE(PreviousProjectList::load(tempPath("huge.ovj"), &error).has_value());
    EXPECT_TRUE(error.contains("larger than")) << error.toStdString();
}

// Exit code 0 means the save failed and gave a reason, 1 that it succeeded in spite of the limit,
// 2 that it failed without a reason.
ORVEL_TEST_CHILD(saveProjectListBeyondFileSizeLimit) {
    // A file-size limit makes the write itself fail, whatever rights the process has.
    std::signal(SIGXFSZ, SIG_IGN);
    // Eight bytes are too few even for the header line, which needs 23. The hard limit is lowered
    // as well as the soft one.
    rlimit limit{8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    QString error;
    const bool ok = ProjectList{{{"A long project name", {"and a profile"}}}}.save(args.value(0), &error);
    return ok ? 1 : (error.isEmpty() ? 2 : 0);
}

// The import appends its lines behind the file's bytes, whatever form they have, and writes its lines as
// they come: a profile line before any project, a project line without its "]".
TEST_F(ProjectListTest, AppendKeepsTheFileAndWritesTheLinesAsTheyCome) {
    // The last line has no line end and append() puts none in between, so "Orphan" continues that
    // line. The empty string at the end of the lines gives one line end of its own, and the
    // closing empty line adds another.
    const QString path = writeFile("vl/project.ovj", "[Old]\nSite\n\n\nLast line without end");
    const QStringList lines{"Orphan", "[Shop]", "Main Site", "[Caf\u00e9", ""};
    ASSERT_TRUE(ProjectList::append(path, lines));
    EXPECT_EQ(readFile(path), QByteArray("[Old]\nSite\n\n\nLast line without end") +
                                  "Orphan\r\n[Shop]\r\nMain Site\r\n[Caf\xc3\xa9\r\n\r\n\r\n");

    const QString fresh = tempPath("vl/new/project.ovj");
    // append() creates a missing file but not a missing folder, as the failing call at the end of
    // this test shows.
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
    // Hidden files are listed too, so a partly written copy left beside the list would be noticed.
    EXPECT_EQ(QDir(tempPath("vl")).entryList(QDir::Files | QDir::Hidden), QStringList{"project.ovj"});

    QString error;
    EXPECT_FALSE(alphaBeta().save(tempPath("no/such/folder/project.ovj"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
