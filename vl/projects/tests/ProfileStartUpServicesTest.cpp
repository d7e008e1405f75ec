/*
 * Runs the start-up work on profiles against real files in a temporary folder. The import test
 * lays out a previous version's project list, points a registry value at its folder, queues the
 * answer to the prompt and calls AutoConvertPreviousProject; it then checks the project list, the
 * profiles read back, the folders made and the log. The other test saves two profiles, plants a
 * waiting engine selection beside each and checks what settleProfileSaves says and leaves behind.
 * In both, the setup must be complete before the call, since the services work from what is on
 * disk.
 */
#include "vl/projects/ProfileStartUpServices.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"
#include "vl/projects/clsProfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace vl;
using platform::ui::DialogSeam;

class ProfileStartUpServicesTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }
    static QString data(const QString& name) { return QStringLiteral(ORVEL_TEST_DATA_DIR "/import/") + name; }
    static QString errorLog() { return QString::fromUtf8(readFile(ErrorLogPath())); }
    // Every file and folder below the root, relative to it.
    QStringList everything() const {
        // Hidden entries are included so that nothing created goes unseen, and the list is sorted
        // because QDirIterator promises no order.
        QStringList out;
        QDirIterator it(root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(root()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // A new object is given only the two names that identify the profile, so whatever the tests
    // check in it was loaded by GetSettings from what was saved.
    static clsProfile readBack(const QString& project, const QString& webSite) {
        clsProfile profile;
        profile.Project = project;
        profile.WebSite = webSite;
        profile.GetSettings();
        return profile;
    }

    ProfileStartUpServices services;
};

// The first run's import with the program's own services: the previous version's list from the folder
// its settings name, its profiles converted and saved, and names that would leave "Projects" refused.
TEST_F(ProfileStartUpServicesTest, PreviousProjectsAreImportedAndBadNamesRefused) {
    const QString previous = tempPath("previous");
    ASSERT_TRUE(QDir().mkpath(previous));
    ASSERT_TRUE(QFile::copy(data("bakery.ovs"), previous + "/bakery.ovs"));
    ASSERT_TRUE(QFile::copy(data("walks.ovs"), previous + "/walks.ovs"));
    // The previous version wrote "\" and did not mind the case of a name.
    QString bakeryAsWritten = previous + "/BAKERY.OVS";
    // The path now has backslashes and a name in capitals, while the copy on disk is bakery.ovs,
    // so the import has to get past both differences to find it.
    bakeryAsWritten.replace('/', '\\');
    // Each entry is "name|path", numbered within its project's section. The bad names, "../escape"
    // as a web site and "../Evil" and ".." as projects, all point at files that exist, so only the
    // name can be the reason for refusing them.
    const QByteArray list = "[Cornwall]\r\n"
                            "1=Harbour Lights|" +
                            bakeryAsWritten.toUtf8() +
                            "\r\n"
                            "2=Moor Walks|" +
                            previous.toUtf8() +
                            "/walks.ovs\r\n"
                            "3=../escape|" +
                            previous.toUtf8() +
                            "/bakery.ovs\r\n"
                            "[Devon]\r\n"
                            "1=Tors|" +
                            previous.toUtf8() +
                            "/walks.ovs\r\n"
                            "[../Evil]\r\n"
                            "1=Inside|" +
                            previous.toUtf8() +
                            "/bakery.ovs\r\n"
                            "[..]\r\n"
                            "1=Dots|" +
                            previous.toUtf8() + "/bakery.ovs\r\n";
    writeFile("previous/Project.ovj", list);
    // The value holds the folder alone; the import finds Project.ovj inside it.
    RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, AppSettingsKey(kPreviousVersionApp, "Setting"),
                                  "Location", RegistryAPI::REG_SZ, previous);
    // The import adds to the list this global names, so it is set before the call. The file
    // already holds one project, to show that existing entries are kept.
    g_sProjectFile = ProgramFolder() + "project.ovj";
    writeFile("root/vl/project.ovj", "[Existing]\r\nsite\r\n");

    // The answer has to be waiting before the import starts, as nobody is there to press a button.
    DialogSeam::queueButton(platform::vbYes);
    AutoConvertPreviousProject(services);

    // The old content stays in front, and the imported projects follow in the order of the
    // previous list. A refused project leaves no heading and a refused web site no line.
    EXPECT_EQ(readFile(g_sProjectFile),
              "[Existing]\r\nsite\r\n[Cornwall]\r\nHarbour Lights\r\nMoor Walks\r\n[Devon]\r\nTors\r\n\r\n");

    const clsProfile bakery = readBack("Cornwall", "Harbour Lights");
    EXPECT_EQ(bakery.Title, "Harbour Lights Bakery");
    EXPECT_EQ(bakery.Password, "crumb&crust");
    EXPECT_EQ(bakery.BlockFFA, 1);
    clsProfile bakeryUrls = readBack("Cornwall", "Harbour Lights");
    const auto urls = bakeryUrls.loadURLs();
    ASSERT_TRUE(urls.has_value());
    EXPECT_EQ(urls->count(), 2);
    EXPECT_EQ(readBack("Cornwall", "Moor Walks").Title, "Moor Walks");
    EXPECT_EQ(readBack("Devon", "Tors").ContactName, "Tom Vell");

    // Only the three web-site folders were made; nothing named by a refused entry exists anywhere.
    QStringList projectFolders;
    // The trailing slash leaves out the Projects folder itself, and isDir() leaves out the files
    // of each profile. What remains is two project folders and the three web-site folders in them.
    for (const QString& path : everything())
        if (path.startsWith("vl/Projects/") && QFileInfo(root() + "/" + path).isDir())
            projectFolders << path;
    EXPECT_EQ(projectFolders,
              QStringList({"vl/Projects/Cornwall", "vl/Projects/Cornwall/Harbour Lights",
                           "vl/Projects/Cornwall/Moor Walks", "vl/Projects/Devon", "vl/Projects/Devon/Tors"}));
    for (const QString& path : everything())
        for (const char* refused : {"escape", "Evil", "Inside", "Dots"})
            EXPECT_FALSE(path.contains(refused)) << path.toStdString();
    // This path lies beside the root, where everything() does not look.
    EXPECT_FALSE(QFileInfo::exists(tempPath("Evil")));

    // Each refusal is reported.
    const QString log = errorLog();
    EXPECT_TRUE(log.contains("AutoConvertPreviousProject: web site skipped, not a valid name: \"../escape\"\r\n"));
    EXPECT_TRUE(log.contains("AutoConvertPreviousProject: project skipped, not a valid name: \"../Evil\"\r\n"));
    // A web site under a refused project is reported too, although its own name is valid.
    EXPECT_TRUE(log.contains("AutoConvertPreviousProject: web site skipped with its project: \"Inside\"\r\n"));
    EXPECT_TRUE(log.contains("AutoConvertPreviousProject: project skipped, not a valid name: \"..\"\r\n"));
    // A bad name is skipped and logged on its own; it must not end the import as an error.
    EXPECT_FALSE(log.contains("modstartUp_AutoConvertPreviousProject error"));
}

// At start every profile folder is looked at: a selection left waiting beside "eng.dat" by a stopped save is
// settled by the "Profile.dat" it was saved with, and each is said once.
TEST_F(ProfileStartUpServicesTest, StartSettlesEveryProfileSaveStoppedBetweenItsFiles) {
    // Both profiles are really saved first, so each folder has a finished state to go back to.
    // "Shop/Home" splits into project Shop and web site Home.
    for (const char* site : {"Shop/Home", "Blog/Diary"}) {
        clsProfile profile;
        profile.Project = QString(site).section('/', 0, 0);
        profile.WebSite = QString(site).section('/', 1);
        profile.AutoEngine.emplace();
        profile.AutoEngine->add("AltaFind", "AltaFind");
        ASSERT_TRUE(profile.SaveSettings());
    }
    // As a stop leaves it: a selection that waits for a "Profile.dat" that never came.
    writeFile("root/vl/Projects/Shop/Home/eng.dat-next", "profile 00\r\nLookwide\r\n");
    writeFile("root/vl/Projects/Blog/Diary/eng.dat-next", "profile 00\r\nLookwide\r\n");
    QStringList said = services.settleProfileSaves(ProgramFolder());
    // Sorted because the order in which folders are visited is not part of the check; Blog then
    // comes before Shop.
    said.sort();
    const QString end = " was stopped before it was finished. It has been undone: the profile and its engine "
                        "selection are as they were.";
    EXPECT_EQ(said, QStringList({"A save of the profile in " + ProgramFolder() + "Projects/Blog/Diary/" + end,
                                 "A save of the profile in " + ProgramFolder() + "Projects/Shop/Home/" + end}));
    // The first call left nothing waiting, so a second one has nothing to say.
    EXPECT_EQ(services.settleProfileSaves(ProgramFolder()), QStringList());
    EXPECT_EQ(readFile(ProgramFolder() + "Projects/Shop/Home/eng.dat"), "AltaFind\r\n");
}
