#include "vl/foundation/InterruptedSaves.h"

#include "platform/SaveFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>

using namespace vl;

namespace {

class InterruptedSavesTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        setItemRenameStepHook(nullptr);
        OrvelTest::TearDown();
    }

    QString program() const { return root() + "/vl/"; }
    QString list() const { return program() + "project.ovj"; }

    // Two projects as a user has them: "P1" with its profile "site1" (a profile file naming its URLs, a
    // ".web" file per URL and a report) and "Other".
    void seed() const {
        const QByteArray profile = "[Web Site Info]\r\nTitle=Harbour\r\n[URL]\r\n1=http://harbour.example/\r\n"
                                   "2=http://harbour.example/menu.html\r\nNumURL=2\r\n";
        writeFile("root/vl/Projects/P1/site1/Profile.dat", profile);
        writeFile("root/vl/Projects/P1/site1/harbour.example.web", "summary\r\n");
        writeFile("root/vl/Reports/P1/site1/index.html", "report");
        writeFile("root/vl/Projects/Other/home/Profile.dat", "[Web Site Info]\r\nTitle=Home\r\n");
        ASSERT_TRUE(listOf("P1", "site1").save(list()));
    }
    static ProjectList listOf(const QString& project, const QString& profile) {
        return ProjectList{{{project, {profile}}, {"Other", {"home"}}}};
    }

    // Every profile the list names has its folder with what was saved, and its report beside it.
    void expectListAndFoldersAgree() const {
        const std::optional<ProjectList> read = ProjectList::load(list());
        ASSERT_TRUE(read);
        ASSERT_EQ(read->projects.size(), 2);
        const ProjectListEntry& moved = read->projects[0];
        ASSERT_EQ(moved.profiles.size(), 1);
        const QString site = moved.name + '/' + moved.profiles[0];
        EXPECT_TRUE(readFile(program() + "Projects/" + site + "/Profile.dat").contains("NumURL=2")) << qPrintable(site);
        EXPECT_EQ(readFile(program() + "Projects/" + site + "/harbour.example.web"), "summary\r\n");
        EXPECT_EQ(readFile(program() + "Reports/" + site + "/index.html"), "report");
        // No second copy elsewhere: the other name's folders are gone.
        const QStringList projects = QDir(program() + "Projects").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(projects.size(), 2) << qPrintable(projects.join(", "));
        EXPECT_FALSE(QFileInfo::exists(program() + kItemRenameRecordName));
    }
};

struct RenameCase {
    const char* oldName;
    const char* newName;
    const char* newProject;
    const char* newProfile;
};
const RenameCase kRenames[] = {
    {"P1", "Anchor Store", "Anchor Store", "site1"},
    {"P1/site1", "P1/Harbour Lights", "P1", "Harbour Lights"},
};

ORVEL_TEST_CHILD(renameKilledBeforeStep) {
    // args: the step before which the process dies, the names of the rename.
    const int stopAt = args[0].toInt();
    setItemRenameStepHook([stopAt](ItemRenameStep step) {
        if (int(step) == stopAt)
            ::raise(SIGKILL);
        return 0;
    });
    const QString program = ProgramFolder();
    RenameItem(program, program + "project.ovj", args[1], args[2],
               ProjectList{{{args[3], {args[4]}}, {"Other", {"home"}}}}, nullptr, nullptr);
    return 0;
}

// A rename killed before any of its steps, then a start: the list and the folders agree, under the old
// name or the new one, and the start says what it found and did.
TEST_F(InterruptedSavesTest, ARenameKilledBetweenAnyStepsIsSetRightAtTheNextStart) {
    for (const RenameCase& c : kRenames) {
        for (int step = int(ItemRenameStep::Noted); step <= int(ItemRenameStep::Done); ++step) {
            SCOPED_TRACE(std::string(c.oldName) + " before step " + std::to_string(step));
            QDir(program()).removeRecursively();
            seed();
            const auto ran = orvel::test::runChild(
                "renameKilledBeforeStep", {QString::number(step), c.oldName, c.newName, c.newProject, c.newProfile});
            ASSERT_TRUE(ran.finished);
            const QString said = SettleItemRename(program(), list());
            expectListAndFoldersAgree();
            const ProjectList read = *ProjectList::load(list());
            const bool renamed = step == int(ItemRenameStep::Done);
            EXPECT_EQ(read, renamed ? listOf(c.newProject, c.newProfile) : listOf("P1", "site1"));
            const QString item = QString(c.oldName).contains('/') ? "profile 'P1/site1'" : "project 'P1'";
            if (step == int(ItemRenameStep::Noted)) {
                EXPECT_EQ(said, ""); // nothing was under way
            } else {
                EXPECT_EQ(said, "A rename of the " + item + " to '" + c.newName +
                                    "' was stopped before it was finished. " +
                                    (renamed ? "It has been finished: its folders now have the new name too."
                                             : "It has been undone: its folders have their old name again."));
            }
        }
    }
}

// The list was saved but the process died before the record went: the new name stays, and the folders too.
TEST_F(InterruptedSavesTest, ARenameWhoseListWasSavedIsFinished) {
    seed();
    // As a kill leaves it after the list: the record, the list with the new name, one folder not yet moved
    // (the file system lost its rename).
    ASSERT_TRUE(QDir().rename(program() + "Projects/P1", program() + "Projects/Anchor"));
    writeFile("root/vl/" + QString(kItemRenameRecordName), "rename\r\nP1\r\nAnchor\r\n");
    ASSERT_TRUE(listOf("Anchor", "site1").save(list()));
    EXPECT_EQ(SettleItemRename(program(), list()),
              "A rename of the project 'P1' to 'Anchor' was stopped before it was finished. It has been finished: its "
              "folders now have the new name too.");
    expectListAndFoldersAgree();
    EXPECT_EQ(*ProjectList::load(list()), listOf("Anchor", "site1"));
}

// A step that fails (a full disk, a folder that cannot move) undoes the steps before it: the old list, the
// old folders, no record; the failure names its file and the reason.
TEST_F(InterruptedSavesTest, ARenameWhoseStepFailsIsUndoneWholeAndSaysWhere) {
    const struct {
        ItemRenameStep step;
        const char* failedFile;
    } cases[] = {
        {ItemRenameStep::Noted, "project.ovj-rename"},
        {ItemRenameStep::ProjectsMoved, "Projects/P1"},
        {ItemRenameStep::ReportsMoved, "Reports/P1"},
        {ItemRenameStep::ListSaved, "project.ovj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failedFile);
        QDir(program()).removeRecursively();
        seed();
        const QByteArray listBefore = readFile(list());
        setItemRenameStepHook([&](ItemRenameStep step) { return step == c.step ? ENOSPC : 0; });
        QString failedFile, error;
        EXPECT_FALSE(RenameItem(program(), list(), "P1", "Anchor", listOf("Anchor", "site1"), &failedFile, &error));
        setItemRenameStepHook(nullptr);
        EXPECT_EQ(failedFile, program() + c.failedFile);
        EXPECT_EQ(error, "No space left on device");
        EXPECT_EQ(readFile(list()), listBefore);
        expectListAndFoldersAgree();
        EXPECT_TRUE(QFileInfo(program() + "Projects/P1/site1").isDir());
        EXPECT_EQ(SettleItemRename(program(), list()), "");
    }
}

// A name asked for before renames follows those made since, a project's rename taking its profiles along;
// a rename that failed moves nothing.
TEST_F(InterruptedSavesTest, ANameAskedForBeforeRenamesFollowsThem) {
    seed();
    const qint64 before = ItemRenameCount();
    QString failedFile, error;
    ASSERT_TRUE(RenameItem(program(), list(), "P1/site1", "P1/harbour", listOf("P1", "harbour"), &failedFile, &error));
    const qint64 between = ItemRenameCount();
    ASSERT_TRUE(RenameItem(program(), list(), "P1", "Anchor", listOf("Anchor", "harbour"), &failedFile, &error));
    setItemRenameStepHook([](ItemRenameStep step) { return step == ItemRenameStep::ListSaved ? ENOSPC : 0; });
    EXPECT_FALSE(RenameItem(program(), list(), "Anchor", "Lost", listOf("Lost", "harbour"), &failedFile, &error));
    EXPECT_EQ(RenamedItemPath("P1/site1", before), "Anchor/harbour");
    EXPECT_EQ(RenamedItemPath("P1/harbour", between), "Anchor/harbour");
    EXPECT_EQ(RenamedItemPath("P1x/site1", before), "P1x/site1") << "a project whose name only begins alike";
    EXPECT_EQ(RenamedItemPath("Other/home", before), "Other/home");
    EXPECT_EQ(RenamedItemPath("Anchor/harbour", ItemRenameCount()), "Anchor/harbour");
}

// The import record is the next start's to settle: only folders under "Projects" that it names and the list
// does not are removed, never a way out of "Projects"; a record that is not one is removed and said.
TEST_F(InterruptedSavesTest, AStoppedImportsRecordTakesBackOnlyWhatItNamesUnderProjects) {
    seed();
    writeFile("root/vl/Projects/New/made/Profile.dat", "[Web Site Info]\r\n");
    writeFile("root/vl/outside/Profile.dat", "mine");
    writeFile("root/vl/Projects/P1/site1/keep.txt", "mine");
    writeFile("root/vl/project.ovj-import", "import\r\nNew\r\nNew/made\r\n../outside\r\nP1/..\r\nP1/site1\r\n");
    EXPECT_EQ(SettleImport(program(), list()),
              "An import of profiles was stopped before it was finished. It has been finished: the project list names "
              "the profiles it wrote ('P1/site1'). It has been taken back: the profiles it had written before the "
              "project list named them are removed ('New/made').");
    EXPECT_FALSE(QFileInfo::exists(program() + "Projects/New"));
    EXPECT_EQ(readFile(program() + "outside/Profile.dat"), "mine");
    EXPECT_EQ(readFile(program() + "Projects/P1/site1/keep.txt"), "mine");
    EXPECT_FALSE(QFileInfo::exists(program() + kImportRecordName));
    EXPECT_EQ(SettleImport(program(), list()), "");

    writeFile("root/vl/project.ovj-import", "rename\r\nP1\r\n");
    EXPECT_EQ(SettleImport(program(), list()),
              "An import of profiles was stopped before it was finished. It could not be set right: the record of the "
              "import (" +
                  program() + kImportRecordName + ") could not be read; it has been removed.");
    EXPECT_TRUE(QFileInfo::exists(program() + "Projects/P1/site1/Profile.dat"));
    EXPECT_FALSE(QFileInfo::exists(program() + kImportRecordName));
}

// Copies of our files that a stopped save left (named as platform::SaveFile names them) go at the next start;
// a user's files that look alike, names an earlier version's saves gave, and a copy another program may be
// writing now, stay.
TEST_F(InterruptedSavesTest, LeftoverCopiesOfOurFilesAreRemovedAndLookAlikesKept) {
    const QString windows = root() + "/windows/";
    const auto copyOf = [](const QString& path) {
        const qsizetype slash = path.lastIndexOf('/');
        return path.left(slash + 1) + platform::makeSaveCopyName(path.mid(slash + 1));
    };
    const QStringList leftovers{
        writeFile(copyOf("root/vl/Event.dat"), "e"),
        writeFile(copyOf("root/vl/project.ovj"), "p"),
        writeFile(copyOf("root/vl/FTP.dat"), "f"),
        writeFile(copyOf("root/vl/project.ovj-rename"), "r"),
        writeFile(copyOf("root/vl/Projects/P1/site1/eng.dat"), "g"),
        writeFile(copyOf("root/vl/Projects/P1/site1/Profile.dat"), "d"),
        writeFile(copyOf("root/vl/Projects/P1/site1/eng.dat-next"), "n"),
        writeFile(copyOf("root/vl/Projects/P1/site1/harbour.example.web"), "w"),
        writeFile(copyOf("root/windows/vl2eng5.dat"), "v"),
        writeFile(copyOf("root/registry/HKEY_CURRENT_USER.txt"), "r"),
        writeFile(copyOf("root/registry/HKEY_CLASSES_ROOT.txt"), "r"),
    };
    const QStringList kept{
        writeFile("root/vl/project.ovj", "list"),
        writeFile("root/vl/Event.dat.backup", "user"),
        writeFile("root/vl/project.ovj.backup", "user"),
        writeFile("root/vl/FTP.dat.old123", "user"),
        writeFile("root/vl/Projects/P1/site1/Profile.dat.backup", "user"),
        writeFile("root/vl/Projects/P1/site1/eng.dat.orig12", "user"),
        writeFile("root/registry/HKEY_CURRENT_USER.txt.backup", "user"),
        writeFile("root/vl/project.ovj.bak", "user"),
        writeFile("root/vl/project.ovj.backup7", "user"),
        // Named as an earlier version's saves named their copies: they cannot be told from a user's file.
        writeFile("root/vl/project.ovj.fFpXqE", "earlier"),
        writeFile("root/vl/Projects/P1/site1/harbour.example.web.ZZZZZZ", "earlier"),
        writeFile("root/registry/HKEY_CURRENT_USER.txt.k2LmN9", "earlier"),
        writeFile(copyOf("root/vl/notes.txt"), "user"),   // not a file we write
        writeFile(copyOf("root/vl/Profile.dat"), "user"), // ours only inside a profile folder
        writeFile(copyOf("root/vl/Projects/P1/Event.dat"), "user"),
        writeFile(copyOf("root/vl/myproject.ovj"), "user"),
        writeFile("root/registry/HKEY_CURRENT_USER.txt", "store"),
        writeFile("root/registry/HKEY_CURRENT_USER.txt.lock", ""),
        writeFile(copyOf("root/registry/HKEY_CURRENT_USERS.txt"), "user"),
        writeFile(copyOf("root/registry/notes.txt"), "user"),
    };
    const QString folder = copyOf(program() + "Event.dat");
    QDir().mkpath(folder);
    const QString link = copyOf(program() + "project.ovj");
    ASSERT_TRUE(QFile::link(program() + "project.ovj", link));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-10 * 60);
    for (const QString& path : leftovers + kept) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Written a moment ago: possibly the scheduler's save in flight.
    const QString young = writeFile(copyOf("root/vl/Event.dat"), "now");

    QStringList removed = RemoveSaveLeftovers(program(), windows, root() + "/registry");
    removed.sort();
    QStringList expected = leftovers;
    expected.sort();
    EXPECT_EQ(removed, expected);
    for (const QString& path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    for (const QString& path : kept + QStringList{young, folder})
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(program() + "project.ovj"), "list");
}

} // namespace

namespace {

// As an earlier version left a rename stopped after the folder moved: no record, the list naming the old
// project, its profiles under a folder the list does not name. The folder takes the listed name again (under
// "Reports" too) and that is said; a folder that is not the project's (another profile in it, only some of its
// profiles, or one of two that would fit) stays where it is.
TEST_F(InterruptedSavesTest, AProjectWithoutItsFolderGetsTheFolderThatHoldsItsProfiles) {
    writeFile("root/vl/Projects/P2/site1/Profile.dat", "[URL]\r\n1=http://harbour.example/\r\nNumURL=1\r\n");
    writeFile("root/vl/Reports/P2/site1/index.html", "report");
    writeFile("root/vl/Projects/Old/elsewhere/Profile.dat", "x"); // a removed project's folder
    writeFile("root/vl/Projects/Mixed/site2/Profile.dat", "x");   // holds more than Q's profiles
    writeFile("root/vl/Projects/Mixed/other/Profile.dat", "x");
    writeFile("root/vl/Projects/Twin1/site3/Profile.dat", "x"); // two folders would fit R
    writeFile("root/vl/Projects/Twin2/site3/Profile.dat", "x");
    writeFile("root/vl/Projects/Other/home/Profile.dat", "x");
    writeFile("root/vl/Projects/Partial/s1/Profile.dat", "x"); // one of S's two profiles
    ASSERT_TRUE((ProjectList{{{"P1", {"site1"}},
                              {"Q", {"site2"}},
                              {"R", {"site3"}},
                              {"S", {"s1", "s2"}},
                              {"Other", {"home"}},
                              {"New", {"fresh"}}}})
                    .save(list()));

    EXPECT_EQ(PairProjectFolders(program(), list()),
              QStringList{"The project 'P1' had no folder, and the folder 'P2', which no project names, held its "
                          "profiles: it has been renamed to 'P1'."});
    EXPECT_TRUE(readFile(program() + "Projects/P1/site1/Profile.dat").contains("NumURL=1"));
    EXPECT_EQ(readFile(program() + "Reports/P1/site1/index.html"), "report");
    for (const char* kept : {"Old", "Mixed", "Twin1", "Twin2", "Other", "Partial"})
        EXPECT_TRUE(QFileInfo(program() + "Projects/" + kept).isDir()) << kept;
    EXPECT_FALSE(QFileInfo::exists(program() + "Projects/P2"));
    EXPECT_EQ(PairProjectFolders(program(), list()), QStringList()) << "said once";
}

} // namespace
