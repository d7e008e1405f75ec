/*
 * Tests how TSetupLogBook turns the steps of an install into a log file and an uninstall entry in
 * the registry, and how FindSetupLog and ReadSetupLog get that log back. Tests fill a book, save
 * it or write its key, then compare the raw bytes or registry values with literals. The kill test
 * runs the child defined first in a process of its own, since that process has to die in the
 * middle of a write. The refusal of registry writes is a switch outside the fixture, so it has to
 * be put back after use.
 */
#include "kit/setup/SetupLogBook.h"

#include "platform/Registry.h"
#include "platform/TextFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>

#include <csignal>

using namespace kit;
using platform::RegistryRoot;
namespace registry = platform::registry;

// Writes the uninstall entry of "Surf" and is killed (as a power cut would end it) once the store of
// HKEY_LOCAL_MACHINE has been written and synced the given number of times.
ORVEL_TEST_CHILD(uninstallKeyKilledAtWrite) {
    // Counts from 1: with "2" the first write of the store completes and the process dies in the
    // observer call for the second.
    const int killAt = args.at(0).toInt();
    int writes = 0;
    platform::setSyncObserver([&](platform::SyncKind kind, const QString& path) {
        // The increment stands last in the condition, so syncs of another kind or of another file
        // are not counted. SIGKILL cannot be caught, so no destructor or exit handler gets to tidy
        // up the half-done state.
        if (kind == platform::SyncKind::File && path.contains("HKEY_LOCAL_MACHINE") && ++writes == killAt)
            ::raise(SIGKILL);
    });
    TSetupLogBook book;
    book.SetLogFile("/opt/surf/setup.log");
    book.SetKey("Surf");
    book.SetDisplayName("Surf Board");
    // The parent accepts a kill or exit code 0, so a refused write (2) fails the test instead of
    // passing as a finished run.
    return book.WriteUninstallKey() ? 0 : 2;
}

namespace {

class SetupLogBookTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        // Also reached when an ASSERT leaves a test early, so a refusal set there does not spill
        // over into the next test.
        registry::setWritesRefused(RegistryRoot::LocalMachine, false);
        OrvelTest::TearDown();
    }

    // A log book as the setter fills it for an install with a new Start-menu folder, one file, a
    // read-me and a desktop link.
    TSetupLogBook filledBook(const QString& dest) {
        // Makes six entries: three folders, one file and two links. The log file, key and display
        // name set afterwards are not entries.
        TSetupLogBook book;
        book.LogDirectory(dest);
        book.LogDirectory(dest + "/Graphics");
        book.LogCopyFile(dest + "/Surfer");
        book.LogDirectory("/m/Surf");
        book.LogLink("/m/Surf/Surf.desktop");
        book.LogLink("/d/Surf.desktop");
        book.SetLogFile(dest + "/setup.log");
        book.SetKey("Surf");
        book.SetDisplayName("Surf Board");
        return book;
    }
};

TEST_F(SetupLogBookTest, SaveLogWritesHeadLinesThenEntriesNewestFirstInUtf8WithCrLf) {
    const QString dest = tempPath("Program Files/Surf");
    QDir().mkpath(dest);
    TSetupLogBook book = filledBook(dest);
    book.SetDisplayName(QString::fromUtf8("Surf \xC3\xA9t\xC3\xA9"));
    QString error;
    ASSERT_TRUE(book.SaveLog(&error)) << error.toStdString();

    // The entries stand in reverse order of logging: the desktop link, logged last, comes first,
    // and the install folder, logged first, comes last. So a file or subfolder stands before the
    // folder that holds it.
    const QByteArray expected = "SetupLOG\r\nNAME=Surf \xC3\xA9t\xC3\xA9\r\nKEY=Surf\r\nLINK=/d/Surf.desktop\r\n"
                                "LINK=/m/Surf/Surf.desktop\r\nDIRECTORY=/m/Surf\r\nCOPYFILE=" +
                                dest.toUtf8() + "/Surfer\r\nDIRECTORY=" + dest.toUtf8() +
                                "/Graphics\r\nDIRECTORY=" + dest.toUtf8() + "\r\n";
    EXPECT_EQ(readFile(dest + "/setup.log"), expected);
    // Saving does not change the entries: a second save writes the same file.
    EXPECT_EQ(book.Entries().size(), 6);
    ASSERT_TRUE(book.SaveLog());
    EXPECT_EQ(readFile(dest + "/setup.log"), expected);
}

TEST_F(SetupLogBookTest, SaveLogReplacesAnEarlierLogAndReportsAFolderItCannotWriteTo) {
    const QString dest = tempPath("Surf");
    writeFile("Surf/setup.log", "SetupLOG\r\nNAME=Old\r\nKEY=Old\r\nCOPYFILE=/old/file\r\n");
    TSetupLogBook book;
    book.LogDirectory(dest);
    book.SetLogFile(dest + "/setup.log");
    book.SetKey("New");
    book.SetDisplayName("New");
    ASSERT_TRUE(book.SaveLog());
    EXPECT_EQ(readFile(dest + "/setup.log"), "SetupLOG\r\nNAME=New\r\nKEY=New\r\nDIRECTORY=" + dest.toUtf8() + "\r\n");

    // The parent folder does not exist here; saving has to fail with a message and must not create
    // it.
    book.SetLogFile(tempPath("missing/setup.log"));
    QString error;
    EXPECT_FALSE(book.SaveLog(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(tempPath("missing/setup.log")));

    // `error` still holds the message of the failed save above, so only the return value says
    // anything here.
    TSetupLogBook unset;
    EXPECT_FALSE(unset.SaveLog(&error));
}

TEST_F(SetupLogBookTest, UninstallEntryNamesTheQuotedUninstallerBesideTheLog) {
    const struct {
        const char* key;
        const char* folder;
    } cases[] = {
        {"Surf", "/home/u/Program Files/Surf Board"}, // blanks stay inside the one quoted path
        {"Surf\\Beta", "/opt/surf"},                  // a "\" nests the key
    };
    for (const auto& c : cases) {
        TSetupLogBook book;
        book.SetLogFile(QString(c.folder) + "/setup.log");
        book.SetKey(c.key);
        book.SetDisplayName("Surf Board");
        ASSERT_TRUE(book.WriteUninstallKey()) << c.key;
        const QString path = UninstallKeyPath(c.key);
        // The default "-" differs from both expected values, so a missing value fails the
        // comparison.
        EXPECT_EQ(registry::readString(RegistryRoot::LocalMachine, path, "DisplayName", "-"), "Surf Board");
        EXPECT_EQ(registry::readString(RegistryRoot::LocalMachine, path, "UninstallString", "-"),
                  "\"" + QString(c.folder) + "/Uninstall\"");
    }
    EXPECT_TRUE(registry::keyExists(RegistryRoot::LocalMachine,
                                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Surf\\Beta"));
}

// Killed at any write of the store, the uninstall entry is there whole or not at all: never a key without the values
// that tell Uninstall it is the install's.
TEST_F(SetupLogBookTest, UninstallEntryKilledWhileItIsWrittenIsWholeOrNone) {
    const QString path = UninstallKeyPath("Surf");
    // Has no fixed end because the number of writes is not known here. If an entry took two
    // writes, runs 1 and 2 would be killed and run 3 would finish and end the loop.
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE("killed at write " + std::to_string(killAt));
        // Clears the whole tree, not just the entry, because parent keys left by the previous run
        // would fail the check below that SOFTWARE is absent.
        registry::deleteKey(RegistryRoot::LocalMachine, "SOFTWARE");
        auto child = orvel::test::startChild("uninstallKeyKilledAtWrite", {QString::number(killAt)});
        ASSERT_TRUE(child->waitForFinished(60000));
        const bool killed = child->exitStatus() == QProcess::CrashExit;
        ASSERT_TRUE(killed || child->exitCode() == 0) << child->readAll().toStdString();
        if (registry::keyExists(RegistryRoot::LocalMachine, path)) {
            EXPECT_EQ(registry::readString(RegistryRoot::LocalMachine, path, "DisplayName", "-"), "Surf Board");
            EXPECT_EQ(registry::readString(RegistryRoot::LocalMachine, path, "UninstallString", "-"),
                      "\"/opt/surf/Uninstall\"");
            EXPECT_EQ(registry::readString(RegistryRoot::LocalMachine, path, "InstallLocation", "-"), "/opt/surf");
        } else {
            EXPECT_FALSE(registry::keyExists(RegistryRoot::LocalMachine, "SOFTWARE"))
                << "no parent of the entry without it";
        }
        if (!killed)
            break;
        // Keeps the loop finite: a child still killed at the tenth write fails the test.
        ASSERT_LT(killAt, 10);
    }
}

TEST_F(SetupLogBookTest, UninstallEntryRefusedWritesNothing) {
    registry::setWritesRefused(RegistryRoot::LocalMachine, true);
    TSetupLogBook book = filledBook("/opt/surf");
    EXPECT_FALSE(book.WriteUninstallKey());
    registry::setWritesRefused(RegistryRoot::LocalMachine, false);
    EXPECT_FALSE(registry::keyExists(RegistryRoot::LocalMachine, UninstallKeyPath("Surf")));
}

TEST_F(SetupLogBookTest, TheLogIsFoundWhateverItsCaseAndReadWithNameAndKey) {
    const QString dest = tempPath("Surf");
    // The NAME line ends in a bare LF and the others in CRLF; both endings have to be read, and
    // neither may leave a trace in the values or lines.
    writeFile("Surf/Setup.Log", "SetupLOG\r\nNAME=Surf Board\nKEY=Surf\r\nLINK=/d/Surf.desktop\r\n");
    const auto path = FindSetupLog(dest);
    ASSERT_TRUE(path.has_value());
    // The path comes back as the file is spelled on disk, not as "setup.log".
    EXPECT_EQ(*path, dest + "/Setup.Log");
    const auto log = ReadSetupLog(*path);
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(log->name, "Surf Board");
    EXPECT_EQ(log->key, "Surf");
    EXPECT_EQ(log->lines, QStringList({"SetupLOG", "NAME=Surf Board", "KEY=Surf", "LINK=/d/Surf.desktop"}));

    EXPECT_FALSE(FindSetupLog(tempPath("nowhere")).has_value());
    EXPECT_FALSE(FindSetupLog(QString()).has_value());
}

TEST_F(SetupLogBookTest, AnOversizedLogIsNotRead) {
    // One byte over the limit, the smallest size that has to be refused.
    const QString path = writeFile("big/setup.log", QByteArray(kMaxSetupLogBytes + 1, 'x'));
    QString error;
    EXPECT_FALSE(ReadSetupLog(path, &error).has_value());
    EXPECT_TRUE(error.contains("too large"));
}

} // namespace
