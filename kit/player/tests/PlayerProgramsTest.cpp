#include "kit/player/QzFavorites.h"
#include "kit/player/QzPrograms.h"
#include "kit/player/QzRegistry.h"

#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using orvel::test::OrvelTest;
using platform::RegistryRoot;
namespace reg = platform::registry;

class PlayerProgramsTest : public OrvelTest {
protected:
    // A program that writes its working folder and its arguments, one a line, to `report`. The lines go
    // to a scratch file that is renamed when whole, so that a reader never sees part of the report.
    QString writeProgram(const QString& relative, const QString& report) {
        const QString path =
            writeFile(relative, QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '%1.part' "
                                               "&& mv -f '%1.part' '%1'\n")
                                    .arg(report)
                                    .toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    // The report's lines once the program wrote all of it.
    QStringList waitForReport(const QString& report) {
        platform::waitUntil([&] { return QFileInfo(report).size() > 0; }, 10000);
        return QString::fromUtf8(readFile(report)).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(PlayerProgramsTest, ExecProgramStartsTheProgramInItsOwnFolderAndKeepsOursAlone) {
    const QString report = tempPath("report.txt");
    writeProgram("tools/prog", report);
    const QString before = QDir::currentPath();
    QString current = tempPath();

    // A folder part with Windows separators, relative to the player's current folder.
    ASSERT_TRUE(kit::ExecProgram("tools\\prog", current));
    EXPECT_EQ(waitForReport(report), QStringList{tempPath("tools")});
    EXPECT_EQ(current, tempPath("tools"));
    EXPECT_EQ(QDir::currentPath(), before);

    // A bare name is found in the player's current folder, which now is "tools"; names ignore case.
    QFile::remove(report);
    ASSERT_TRUE(kit::ExecProgram("PROG", current));
    EXPECT_EQ(waitForReport(report), QStringList{tempPath("tools")});
    QFile::remove(report);
    current = tempPath();
    ASSERT_TRUE(kit::ExecProgram("Tools\\Prog", current));
    EXPECT_EQ(current, tempPath("tools"));
    EXPECT_EQ(waitForReport(report), QStringList{tempPath("tools")});
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(PlayerProgramsTest, ExecProgramRunsNoShell) {
    // A file name full of shell syntax is one program name; nothing it says is run.
    const QString report = tempPath("report.txt");
    const QString name = "a b;touch pwned $(touch pwned2)";
    writeProgram("tools/" + name, report);
    QString current = tempPath();
    ASSERT_TRUE(kit::ExecProgram("tools/" + name, current));
    EXPECT_EQ(waitForReport(report), QStringList{tempPath("tools")});
    EXPECT_FALSE(QFileInfo::exists(tempPath("tools/pwned")));
    EXPECT_FALSE(QFileInfo::exists(tempPath("tools/pwned2")));
}

TEST_F(PlayerProgramsTest, ExecProgramFailsForWhatIsMissing) {
    QDir().mkpath(tempPath("tools"));
    struct Case {
        const char* text;
        const char* currentAfter; // relative to the temporary folder
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"missing/prog", ""},             // no such folder: the current folder stays
        {"tools/missing", "tools"},       // the folder exists and becomes current
        {"orvel-no-such-program-xyz", ""} // neither in the folder nor on PATH
    };
    for (const Case& c : cases) {
        QString current = tempPath();
        QString error;
        EXPECT_FALSE(kit::ExecProgram(c.text, current, &error)) << c.text;
        EXPECT_FALSE(error.isEmpty()) << c.text;
        EXPECT_EQ(current, QDir::cleanPath(tempPath(c.currentAfter))) << c.text;
    }
}

TEST_F(PlayerProgramsTest, ClientProgramsStartTheirRegisteredCommandAsArgv) {
    const QString report = tempPath("report.txt");
    writeProgram("programs/Mail Client/mail", report);
    ASSERT_TRUE(reg::setString(RegistryRoot::LocalMachine, "Software\\Clients\\Mail", "", "Test Mail"));
    ASSERT_TRUE(reg::setString(RegistryRoot::LocalMachine, "Software\\Clients\\Mail\\Test Mail\\shell\\open\\command",
                               "", "\"%ProgramFiles%Mail Client\\mail\" /mail \"two words\" $(touch pwned)"));
    ASSERT_TRUE(reg::setString(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                               "ProgramFilesDir", tempPath("programs") + '/'));
    EXPECT_TRUE(kit::OpenClientProgram("Mail"));
    const QStringList lines = waitForReport(report);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.mid(1), (QStringList{"/mail", "two words", "$(touch", "pwned)"}));
    EXPECT_FALSE(QFileInfo::exists(QDir(lines.at(0)).filePath("pwned")));
}

TEST_F(PlayerProgramsTest, ContactsKeepTheProgramFilesMarkerAndUnregisteredKindsStartNothing) {
    const QString report = tempPath("report.txt");
    writeProgram("programs/book", report);
    ASSERT_TRUE(reg::setString(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                               "ProgramFilesDir", tempPath("programs") + '/'));
    ASSERT_TRUE(reg::setString(RegistryRoot::LocalMachine, "Software\\Clients\\Contacts", "", "Book"));
    ASSERT_TRUE(reg::setString(RegistryRoot::LocalMachine, "Software\\Clients\\Contacts\\Book\\shell\\open\\command",
                               "", "%ProgramFiles%book"));
    EXPECT_EQ(kit::ClientProgramCommand("Contacts"), "%ProgramFiles%book");
    // Found, though the program named literally does not exist.
    EXPECT_TRUE(kit::OpenClientProgram("Contacts", false));
    EXPECT_FALSE(QFileInfo::exists(report));
    // Registered under another name only, and not at all.
    ASSERT_TRUE(reg::setString(RegistryRoot::LocalMachine, "Software\\Clients\\Calendar", "", "Nothing"));
    EXPECT_FALSE(kit::OpenClientProgram("Calendar"));
    EXPECT_EQ(kit::ClientProgramCommand("News"), "");
    // With the substitution the same command finds the program.
    EXPECT_TRUE(kit::OpenClientProgram("Contacts", true));
    EXPECT_FALSE(waitForReport(report).isEmpty());
}

TEST_F(PlayerProgramsTest, FavouriteNamesBecomeSafeFileNames) {
    struct Case {
        QString name;
        QString file;
    };
    const Case cases[] = {
        {"Home page", "Home page.url"}, {"  a/b\\c:d*e?f\"g<h>i|j\tk  ", "a_b_c_d_e_f_g_h_i_j_k.url"},
        {"", "Untitled.url"},           {"   ", "Untitled.url"},
        {"..", "Untitled.url"},         {"../../etc/x", "_.._etc_x.url"},
        {".hidden", "hidden.url"},      {QString(300, 'x'), QString(kit::kMaxFavoriteName, 'x') + ".url"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::FavoriteFileName(c.name), c.file) << c.name.toStdString();

    EXPECT_TRUE(kit::AddFavorite(tempPath("fav"), "../up", "http://127.0.0.1/"));
    EXPECT_EQ(QDir(tempPath("fav")).entryList(QDir::Files), QStringList{"_up.url"});
    QString error;
    EXPECT_FALSE(kit::AddFavorite(tempPath("fav"), "x", "http://127.0.0.1/\r\n[Other]", &error));
    EXPECT_FALSE(kit::AddFavorite(tempPath("fav"), "x", "", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(PlayerProgramsTest, EditTextsAreKeptUnderTheProgramsKey) {
    EXPECT_EQ(kit::PlayerRegistryKey(), "Software\\Vovivero\\kit_player_tests\\");
    EXPECT_FALSE(kit::LoadEditText("Edit1").has_value());
    // Loading creates the key.
    EXPECT_TRUE(reg::keyExists(RegistryRoot::CurrentUser, kit::PlayerRegistryKey()));
    ASSERT_TRUE(kit::SaveEditText("Edit1", "some text = \"quoted\""));
    ASSERT_TRUE(kit::SaveEditText("Edit2", ""));
    EXPECT_EQ(kit::LoadEditText("edit1"), "some text = \"quoted\"");
    EXPECT_EQ(kit::LoadEditText("Edit2"), "");

    reg::setWritesRefused(RegistryRoot::CurrentUser, true);
    QString error;
    EXPECT_FALSE(kit::SaveEditText("Edit1", "lost", &error));
    EXPECT_FALSE(error.isEmpty());
    reg::setWritesRefused(RegistryRoot::CurrentUser, false);
    EXPECT_EQ(kit::LoadEditText("Edit1"), "some text = \"quoted\"");
}

} // namespace
