#include "kit/uninstall/UninstallForm.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

using platform::ui::DialogSeam;

// A program file as the installed Uninstall would be: bigger than the file size a full folder still takes.
QString writeProgram(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\nexit 0\n");
    file.write(QByteArray(64 * 1024, '#'));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// Uninstall's first run with no room for its copy: the file system refuses more than a few bytes (as a full
// temporary folder does); the box it shows goes into the file named second.
ORVEL_TEST_CHILD(uninstallFirstRunWithoutRoom) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    DialogSeam::setArmed(true);
    DialogSeam::queueButton(platform::vbOK);
    kit::TUninstallForm::SetProgramFile(args.at(0));
    { kit::TUninstallForm form({}); }
    QFile out(args.at(1));
    if (!out.open(QIODevice::WriteOnly))
        return 4;
    out.write(DialogSeam::lastShown().text.toUtf8());
    return 0;
}

namespace {

class UninstallCopyTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        kit::TUninstallForm::SetProgramFile({});
        OrvelTest::TearDown();
    }

    // What is in `folder` now, the folder itself left out.
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

} // namespace

// TMPDIR naming a folder that is not there: the box names TMPDIR with its value and the cause, never "/", and no
// copy is made anywhere else (the root folder, say).
TEST_F(UninstallCopyTest, AMissingTemporaryFolderIsNamedAsTmpdirWithItsValue) {
    const QString program = writeProgram(tempPath("Uninstall"));
    ASSERT_FALSE(program.isEmpty());
    const QString missing = tempPath("gone/tmp");
    qputenv("TMPDIR", missing.toLocal8Bit());
    const QStringList rootBefore = entries("/");
    kit::TUninstallForm::SetProgramFile(program);
    DialogSeam::queueButton(platform::vbOK);
    {
        kit::TUninstallForm form({});
        EXPECT_TRUE(form.Ended());
        EXPECT_EQ(form.ExitCode(), 1);
    }
    EXPECT_EQ(DialogSeam::lastShown().text, "Unable to make a folder in the temporary folder TMPDIR=\"" + missing +
                                                "\": " + QString::fromLocal8Bit(strerror(ENOENT)));
    EXPECT_EQ(entries("/"), rootBefore);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// TMPDIR set to a relative path would name a folder below wherever the copy is started: refused in words, and no
// copy is made anywhere.
TEST_F(UninstallCopyTest, ARelativeTemporaryFolderIsRefusedInWords) {
    const QString program = writeProgram(tempPath("Uninstall"));
    ASSERT_FALSE(program.isEmpty());
    const QString current = QDir::currentPath();
    QDir::setCurrent(tempPath());
    qputenv("TMPDIR", "tmp");
    const QStringList before = entries(tempPath("tmp"));
    kit::TUninstallForm::SetProgramFile(program);
    DialogSeam::queueButton(platform::vbOK);
    {
        kit::TUninstallForm form({});
        EXPECT_TRUE(form.Ended());
        EXPECT_EQ(form.ExitCode(), 1);
    }
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The temporary folder TMPDIR=\"tmp\" is not a full path: Uninstall copies itself only into a folder "
              "named from \"/\". Set TMPDIR to a full path, or leave it unset.\n\nNothing was removed.");
    EXPECT_EQ(entries(tempPath("tmp")), before);
    QDir::setCurrent(current);
}

// A temporary folder that takes no more: the box says which copy failed, in which temporary folder (as TMPDIR names
// it) and why, and nothing is left there.
TEST_F(UninstallCopyTest, AFullTemporaryFolderSaysTheCopyAndItsCause) {
    const QString program = writeProgram(tempPath("Uninstall"));
    ASSERT_FALSE(program.isEmpty());
    const QStringList before = entries(tempPath("tmp"));
    const QString box = tempPath("box.txt");
    const orvel::test::ChildResult result = orvel::test::runChild("uninstallFirstRunWithoutRoom", {program, box});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QString said = QString::fromUtf8(readFile(box));
    const QString copyFolder = tempPath("tmp") + "/Uninstall-";
    EXPECT_TRUE(said.startsWith("Unable to copy " + program + " to " + copyFolder)) << said.toStdString();
    EXPECT_TRUE(said.endsWith("/Uninstall in the temporary folder TMPDIR=\"" + qEnvironmentVariable("TMPDIR") +
                              "\": " + QString::fromLocal8Bit(strerror(EFBIG))))
        << said.toStdString();
    EXPECT_EQ(entries(tempPath("tmp")), before);
}
