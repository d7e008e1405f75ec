#include "kit/setup/SetupInstaller.h"

#include "kit/core/KitError.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using kit::TSetupInstaller;

namespace {

class SetupInstallerTest : public orvel::test::OrvelTest {
protected:
    // A work folder as the unpacked set leaves it: the program, a picture and a read-me.
    void SetUp() override {
        OrvelTest::SetUp();
        writeFile("work/Browser", "program");
        writeFile("work/Graphics/Main.bmp", "BM");
        writeFile("work/ReadMe.txt", "read me");
        installer.WorkFolder = tempPath("work") + "/";
        installer.Destination = tempPath("programs/Browser");
        installer.TargetFile = "Browser";
        installer.Title = "My Browser";
        installer.ReadMe = "ReadMe.txt";
        installer.FilesToInstall = {"Browser", "Graphics\\Main.bmp", "ReadMe.txt"};
    }

    TSetupInstaller installer{QStringLiteral("/nowhere")};
};

} // namespace

// Without a window: every file is copied byte for byte below the install folder (only the program may
// run), each copy is announced before it starts, and the log holds the folders, files and start-menu
// entries the uninstaller removes.
TEST_F(SetupInstallerTest, InstallsTheFilesAndLogsWhatItMade) {
    installer.ProgramFolder = "My Browser";
    QStringList announced;
    installer.OnCopyProgress = [&](const QString& entry, int percent) {
        announced << entry + "@" + QString::number(percent);
    };
    QString error;
    ASSERT_TRUE(installer.InstallFiles(&error)) << error.toStdString();
    EXPECT_TRUE(installer.Failures.isEmpty()) << installer.Failures.join('\n').toStdString();
    EXPECT_EQ(announced, QStringList({"Browser@0", "Graphics\\Main.bmp@33", "ReadMe.txt@66"}));

    const QString destination = installer.Destination;
    EXPECT_EQ(readFile(destination + "/Browser"), "program");
    EXPECT_EQ(readFile(destination + "/Graphics/Main.bmp"), "BM");
    EXPECT_TRUE(QFileInfo(destination + "/Browser").isExecutable());
    EXPECT_FALSE(QFileInfo(destination + "/Graphics/Main.bmp").isExecutable());

    const QStringList& log = installer.LogBook->Entries();
    EXPECT_TRUE(log.contains("DIRECTORY=" + tempPath("programs"))) << "a folder made on the way";
    EXPECT_TRUE(log.contains("DIRECTORY=" + destination));
    EXPECT_TRUE(log.contains("COPYFILE=" + destination + "/ReadMe.txt"));
    const QString menu = TSetupInstaller::GetProgramsFolder();
    ASSERT_FALSE(menu.isEmpty());
    for (const char* entry : {"My Browser.desktop", "Uninstall.desktop", "ReadMe.txt.desktop"}) {
        const QString link = QDir::cleanPath(menu + "/My Browser/" + QLatin1String(entry));
        EXPECT_TRUE(QFileInfo::exists(link)) << link.toStdString();
        EXPECT_TRUE(log.contains("LINK=" + link)) << link.toStdString();
    }

    ASSERT_TRUE(installer.FinishInstall(false, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(destination + "/setup.log"));
}

// A start-menu folder that cannot be made stops the install with the reason; the files are in.
TEST_F(SetupInstallerTest, AStartMenuFolderThatCannotBeMadeStopsTheInstall) {
    const QString menu = TSetupInstaller::GetProgramsFolder();
    ASSERT_FALSE(menu.isEmpty());
    ASSERT_TRUE(QDir().mkpath(menu));
    writeFile("blocker", "a file where a folder belongs");
    installer.ProgramFolder = "Blocked";
    // A file of that name where the folder should be.
    ASSERT_TRUE(QFile::copy(tempPath("blocker"), QDir::cleanPath(menu + "/Blocked")));
    QString error;
    EXPECT_FALSE(installer.InstallFiles(&error));
    EXPECT_EQ(error, QStringLiteral("Cannot create folder \"%1\".").arg(QDir::cleanPath(menu + "/Blocked")));
    EXPECT_EQ(readFile(installer.Destination + "/Browser"), "program");
}

// The set's install keys: a program folder must be one name and every file must stay inside the set;
// keys that are not the installer's are left to the wizard.
TEST_F(SetupInstallerTest, InstallKeysRefuseWhatCouldLeaveTheirFolder) {
    TSetupInstaller fresh{QStringLiteral("/nowhere")};
    for (const auto& [key, value] : {std::pair{"Folder", "a/b"},
                                     {"Folder", ".."},
                                     {"Addfile", "..\\..\\etc\\passwd"},
                                     {"Addfile", "/etc/passwd"},
                                     {"Addfile", "C:\\x"}}) {
        EXPECT_THROW(fresh.ApplyInstallKey(key, value), kit::KitError) << key << "=" << value;
    }
    EXPECT_TRUE(fresh.FilesToInstall.isEmpty());
    EXPECT_TRUE(fresh.ProgramFolder.isEmpty());
    EXPECT_TRUE(fresh.ApplyInstallKey("Addfile", "Graphics\\a.bmp"));
    EXPECT_TRUE(fresh.ApplyInstallKey("LaunchProg", "1"));
    EXPECT_FALSE(fresh.ApplyInstallKey("Fontname", "Arial"));
    EXPECT_EQ(fresh.FilesToInstall, QStringList({"Graphics\\a.bmp"}));
    EXPECT_TRUE(fresh.LaunchProgram);
}
