#include "kit/core/KeyValue.h"
#include "kit/core/KitFiles.h"
#include "kit/core/KitUtils.h"
#include "kit/setup/SetupInstaller.h"
#include "kit/uninstall/UninstallForm.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QSet>

#include <csignal>

namespace {

using kit::TSetupInstaller;
using platform::RegistryRoot;
using platform::ui::DialogSeam;

const char* const kTitle = "My Browser";

// The set every run installs: Uninstall among the files as the designer lists it, a program, a picture, and a
// large file that takes a while to copy.
void describeSet(TSetupInstaller& installer, const QString& work, const QString& destination) {
    installer.WorkFolder = work;
    installer.Destination = destination;
    installer.TargetFile = "Browser";
    installer.Title = kTitle;
    installer.ProgramFolder = kTitle;
    installer.ReadMe = "ReadMe.txt";
    installer.DesktopIcon = true;
    installer.FilesToInstall = {"Browser", "Graphics\\Main.bmp", "Uninstall", "Additional\\big.dat", "ReadMe.txt"};
}

// Every path below `folder`, the folder itself left out.
QStringList pathsBelow(const QString& folder) {
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    return paths;
}

} // namespace

// A Setup process that is killed (as a power cut would end it) at the given change it makes on disk: the first,
// the second, ... It exits with 0 when it had fewer changes to make.
ORVEL_TEST_CHILD(setupKilledAtStep) {
    TSetupInstaller installer{QStringLiteral("/nowhere")};
    describeSet(installer, args.at(0), args.at(1));
    const int killAt = args.at(2).toInt();
    int steps = 0;
    installer.OnStep = [&](const QString&) {
        if (++steps == killAt)
            ::raise(SIGKILL);
    };
    QString error;
    if (!installer.InstallFiles(&error) || !installer.FinishInstall(true, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    return 0;
}

// A Setup that unpacks its set into a work folder of its own in `args[0]` (the set's files copied from `args[1]`) and
// is killed once the install's program is in place in `args[2]`: its work folder stays behind.
ORVEL_TEST_CHILD(setupKilledWithItsWorkFolder) {
    TSetupInstaller installer{QStringLiteral("/nowhere")};
    const QString work = TSetupInstaller::MakeWorkFolder(args.at(0));
    for (const QString& name : pathsBelow(args.at(1))) {
        const QString relative = name.mid(args.at(1).size() + 1);
        if (QFileInfo(name).isDir())
            QDir().mkpath(work + relative);
        else if (!QFile::copy(name, work + relative))
            return 3;
    }
    describeSet(installer, work, args.at(2));
    installer.OnStep = [&](const QString& step) {
        if (step == "placed " + args.at(2) + "/Browser")
            ::raise(SIGKILL);
    };
    QString error;
    installer.InstallFiles(&error);
    return 2;
}

namespace {

class SetupStoppedTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        writeFile("work/Browser", "program");
        writeFile("work/Uninstall", "uninstaller");
        writeFile("work/Graphics/Main.bmp", "BM");
        writeFile("work/Additional/big.dat", QByteArray(1 << 20, 'x'));
        writeFile("work/ReadMe.txt", "read me");
        work = tempPath("work") + "/";
        dest = kit::GetProgramFilesDir() + "My Browser";
        key = kit::UninstallKeyPath(kTitle);
        DialogSeam::reset();
    }

    void TearDown() override {
        DialogSeam::reset();
        OrvelTest::TearDown();
    }

    // What the install may have put on disk: below the programs folder, in the start menu, on the desktop.
    QStringList onDisk() const {
        QStringList paths = pathsBelow(QDir::cleanPath(kit::GetProgramFilesDir()));
        paths += pathsBelow(QDir::cleanPath(TSetupInstaller::GetProgramsFolder()));
        // The desktop folder is the user's place, made as the desktop makes it: what is in it is the install's.
        paths += pathsBelow(QDir::cleanPath(TSetupInstaller::GetDesktopFolder()));
        return paths;
    }

    // Uninstall as the menu entry starts it; false with what went wrong in `said`.
    void uninstall() {
        DialogSeam::reset();
        DialogSeam::queueButton(platform::vbOK);
        kit::TUninstallForm form({'"' + dest + "/\""});
        EXPECT_EQ(form.CompLabel->text(), "Uninstall completed.");
        for (const auto& box : DialogSeam::shown()) {
            EXPECT_FALSE(box.text.contains("not installed")) << box.text.toStdString();
            EXPECT_FALSE(box.text.contains("not removed")) << box.text.toStdString();
        }
    }

    QString work;
    QString dest;
    QString key;
};

} // namespace

// Killed at every change it makes on disk in turn, Setup leaves a log that names all it made (its hidden
// temporary copies and the log's own included) and an Uninstall with its entries in place that removes all of it,
// calling nothing the user's; killed before its first log, the next Setup of the title finds the install and
// completes it, taking the folders the first made on the way as its own, and Uninstall then removes all of it.
// Nothing of the install is left, and a folder of the user's that was there before, empty, stays.
TEST_F(SetupStoppedTest, KilledAtAnyStepTheLogNamesAllOnDiskAndAllOfItIsRemoved) {
    for (const bool folderThere : {false, true}) {
        SCOPED_TRACE(folderThere ? "into the user's empty folder" : "into a new folder");
        // What stays: the user's folder, and the programs folder that holds it.
        const QStringList stays = folderThere ? QStringList{dest} : QStringList{};
        int killed = 0;
        for (int step = 1; step < 200; ++step) {
            SCOPED_TRACE("killed at change " + std::to_string(step));
            if (folderThere) {
                ASSERT_TRUE(QDir().mkpath(dest));
            }
            auto child = orvel::test::startChild("setupKilledAtStep", {work, dest, QString::number(step)});
            ASSERT_TRUE(child->waitForFinished(120000));
            const bool wasKilled = child->exitStatus() == QProcess::CrashExit;
            ASSERT_TRUE(wasKilled || child->exitCode() == 0) << child->readAll().toStdString();

            const std::optional<QString> log = kit::FindSetupLog(dest);
            QSet<QString> named;
            if (log) {
                for (const QString& line : platform::readTextLines(*log))
                    named.insert(kit::GetValue(line));
                named.insert(*log);
                for (const QString& path : onDisk())
                    EXPECT_TRUE(named.contains(path) || stays.contains(path))
                        << path.toStdString() << " is on disk and not in the log";
            }
            const bool uninstallInPlace = log && kit::IsPlainFile(dest + "/Uninstall") &&
                                          named.contains(dest + "/Uninstall") &&
                                          platform::registry::keyExists(RegistryRoot::LocalMachine, key);
            if (!uninstallInPlace) {
                // Before Uninstall and its entries are in place the next Setup into the folder completes the install.
                TSetupInstaller next{QStringLiteral("/nowhere")};
                describeSet(next, work, dest);
                EXPECT_TRUE(next.DestinationAccepted()) << pathsBelow(dest).join(' ').toStdString();
                if (!pathsBelow(dest).isEmpty()) {
                    EXPECT_TRUE(next.StoppedInstall() || log) << pathsBelow(dest).join(' ').toStdString();
                }
                QString error;
                ASSERT_TRUE(next.InstallFiles(&error)) << error.toStdString();
                ASSERT_TRUE(next.FinishInstall(true, &error)) << error.toStdString();
                EXPECT_TRUE(next.Failures.isEmpty()) << next.Failures.join('\n').toStdString();
                const QStringList lines = platform::readTextLines(dest + "/setup.log");
                const QSet<QString> completed(lines.cbegin(), lines.cend());
                for (const QString& path : pathsBelow(dest)) {
                    if (path != dest + "/setup.log") {
                        EXPECT_TRUE(completed.contains("COPYFILE=" + path) || completed.contains("DIRECTORY=" + path))
                            << path.toStdString() << " not in the completed log";
                    }
                }
                EXPECT_EQ(completed.contains("DIRECTORY=" + dest), !folderThere);
            }
            const QStringList logLines = log ? platform::readTextLines(*log) : QStringList();
            uninstall();
            if (onDisk() != stays) {
                for (const auto& box : DialogSeam::shown())
                    ADD_FAILURE() << box.text.toStdString();
                ADD_FAILURE() << logLines.join('\n').toStdString();
            }
            EXPECT_EQ(onDisk().join(' ').toStdString(), stays.join(' ').toStdString());
            EXPECT_FALSE(platform::registry::keyExists(RegistryRoot::LocalMachine, key));
            // Nothing of the title is left to settle.
            EXPECT_EQ(QDir(kit::TInstallLock::Folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
            if (!wasKilled)
                break;
            ++killed;
            if (HasFailure())
                return;
        }
        EXPECT_GT(killed, 20) << "a kill at each change";
        QDir(dest).removeRecursively();
    }
}

// A Setup killed while it copies leaves its work folder (the unpacked set, large); Uninstall of that install removes
// it with the install, so that it does not wait for a later Setup to start.
TEST_F(SetupStoppedTest, TheWorkFolderOfAKilledSetupGoesWithItsInstall) {
    const QString base = tempPath("set");
    QDir().mkpath(base);
    auto child = orvel::test::startChild("setupKilledWithItsWorkFolder", {base, tempPath("work"), dest});
    ASSERT_TRUE(child->waitForFinished(120000));
    ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();
    const QStringList works = QDir(base).entryList({"Setup-*"}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(works.size(), 1);
    ASSERT_TRUE(QFileInfo(base + "/" + works.first() + "/Additional/big.dat").isFile());
    uninstall();
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(onDisk().join(' ').toStdString(), "");
    EXPECT_EQ(QDir(kit::TInstallLock::Folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
