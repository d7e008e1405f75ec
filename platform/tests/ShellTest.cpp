/*
 * Runs the platform's program-starting and desktop-entry functions against files in the test's
 * temporary folder. Small shell scripts stand in for real programs: the fixture puts the temporary
 * bin folder at the front of PATH, a test installs a script there, and the function under test
 * starts it. The recorder script writes its working folder and arguments to a file named out,
 * which the test polls for, since a detached process gives nothing back directly. The error tests
 * check the return value and message, and the desktop-entry tests compare text without starting a
 * program.
 */
#include "platform/Shell.h"

#include "tests/support/OrvelTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

using orvel::test::OrvelTest;

// Records its arguments, one "[argument]" line each, into `out` beside the script's folder.
const QByteArray kRecorder = "#!/bin/sh\n"
                             "out=\"$(dirname \"$0\")/../out\"\n"
                             "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$out.part\"\n"
                             "mv \"$out.part\" \"$out\"\n";

// PATH belongs to the whole process, so it is saved before each test and put back afterwards; a
// test may therefore replace it freely.
class ShellTest : public OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_path = qgetenv("PATH");
        // The temporary folder comes first so that a script installed there is found before a real
        // tool of the same name. The old entries stay because the recorder itself needs dirname
        // and mv.
        qputenv("PATH", (tempPath("bin") + ':' + QString::fromLocal8Bit(m_path)).toLocal8Bit());
    }
    void TearDown() override {
        qputenv("PATH", m_path);
        OrvelTest::TearDown();
    }

    // The recorder finds its output from its own path, so bin/recorder writes to bin/../out, which
    // is tempPath("out"). This holds for a relative start too: "./recorder" run inside bin gives
    // ./../out.
    void installTool(const QString& name) {
        const QString path = writeFile("bin/" + name, kRecorder);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // What the detached tool recorded, once it has finished.
    QByteArray waitForRecord() {
        const QDeadlineTimer deadline(30000);
        // The existence of the file is enough to know that the record is complete: the recorder
        // writes out.part and renames it to out as its last step.
        while (!QFile::exists(tempPath("out")) && !deadline.hasExpired())
            QThread::msleep(10);
        return readFile(tempPath("out"));
    }

private:
    QByteArray m_path;
};

TEST_F(ShellTest, OpenDocumentHandsTheTargetToXdgOpenAsOneArgument) {
    installTool("xdg-open");
    // The spaces, ampersand, semicolon, dollar sign, quotes and backquotes would be split or
    // expanded if a shell read the target. A target that starts with a dash gets "./" in front, so
    // -rf reaches the opener as a file name and not as options.
    const struct {
        QString target;
        QByteArray recorded;
    } cases[] = {
        {"/home/user/My Documents/report 1.htm", "[/home/user/My Documents/report 1.htm]\n"},
        {"http://example.com/a?b=1&c=2;d=$HOME", "[http://example.com/a?b=1&c=2;d=$HOME]\n"},
        {"it's \"quoted\" `ls`", "[it's \"quoted\" `ls`]\n"},
        {"-rf", "[./-rf]\n"},
    };
    for (const auto& c : cases) {
        // Without this, waitForRecord would return the previous case's record at once.
        QFile::remove(tempPath("out"));
        QString error;
        ASSERT_TRUE(platform::openDocument(c.target, &error)) << error.toStdString();
        const QByteArray record = waitForRecord();
        // The record's first line is the working folder, which does not matter here, so the
        // comparison starts after the first line break.
        EXPECT_EQ(record.mid(record.indexOf('\n') + 1), c.recorded) << c.target.toStdString();
    }
}

TEST_F(ShellTest, OpenDocumentErrors) {
    QString error;
    EXPECT_FALSE(platform::openDocument("  ", &error));
    EXPECT_FALSE(error.isEmpty());

    // This test installs no tool, so a PATH of the bin folder alone offers no opener. TearDown
    // brings the old PATH back.
    qputenv("PATH", tempPath("bin").toLocal8Bit()); // no xdg-open anywhere
    error.clear();
    EXPECT_FALSE(platform::openDocument("/etc/hosts", &error));
    // In words a user can act on, as the watched form says it.
    EXPECT_EQ(error, "no desktop opener (xdg-open) is installed");
}

// With a callback, openDocument returns true once the opener has started, and the opener's exit
// code is turned into a reason afterwards: 3 means no program is installed for the target, 4 means
// that program failed, and 0 reports nothing.
TEST_F(ShellTest, AWatchedOpenReportsTheOpenersFailureLater) {
    const struct {
        QByteArray script;
        QString reason; // empty: no failure reported
    } cases[] = {
        {"#!/bin/sh\nexit 3\n", "no program to open it is installed"},
        {"#!/bin/sh\nexit 4\n", "the program to open it failed"},
        // Last: on a slow machine its opener may still be starting when the wait for it ends, and must not
        // find the next case's script.
        {"#!/bin/sh\nexit 0\n", {}},
    };
    for (const auto& c : cases) {
        const QString path = writeFile("bin/xdg-open", c.script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        bool finished = false;
        QString reported;
        QString error;
        ASSERT_TRUE(platform::openDocument("http://127.0.0.1/page.html?x=1", &error, [&](const QString& reason) {
            reported = reason;
            finished = true;
        })) << error.toStdString();
        // Success is silent, so wait a moment for a report that does not come.
        const QDeadlineTimer deadline(c.reason.isEmpty() ? 500 : 30000);
        // The report arrives through this thread's event loop, so the wait has to process events;
        // a plain sleep would never see it.
        while (!finished && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(reported, c.reason) << c.script.constData();
    }

    // Here the opener cannot be started at all, so the failure comes back at once through the
    // return value and the error text, even though a callback was given.
    qputenv("PATH", tempPath("nothing").toLocal8Bit());
    QString error;
    EXPECT_FALSE(platform::openDocument("/etc/hosts", &error, [](const QString&) {}));
    EXPECT_TRUE(error.contains("xdg-open")) << error.toStdString();
}

TEST_F(ShellTest, StartDetachedPassesEachArgumentAndTheWorkingFolder) {
    installTool("recorder");
    QDir().mkpath(tempPath("work folder"));
    // Each value would change if the arguments were joined into a command line and read by a
    // shell: split at the space or semicolon, expanded, dropped because it is empty, or stripped
    // of its quotes.
    const QStringList args = {"two words", "semi;colon", "$HOME", "", "new\nline", "'single'"};
    qint64 pid = 0;
    QString error;
    ASSERT_TRUE(platform::startDetached("recorder", args, tempPath("work folder"), &pid, &error))
        << error.toStdString();
    EXPECT_GT(pid, 0);
    // The record opens with the working folder, whose name has a space. The empty argument appears
    // as [], and the one with a line break covers two lines, "[new" and "line]".
    EXPECT_EQ(waitForRecord(), (tempPath("work folder") + "\n[two words]\n[semi;colon]\n[$HOME]\n[]\n[new\nline]\n"
                                                          "['single']\n")
                                   .toLocal8Bit());
}

TEST_F(ShellTest, StartDetachedFindsARelativeProgramInItsWorkingFolder) {
    installTool("recorder");
    QString error;
    // The slash in the name rules out a PATH search, so the script is found only if the name is
    // resolved against the working folder passed in, not the test's own. The null pointer shows
    // that the process id is optional.
    ASSERT_TRUE(platform::startDetached("./recorder", {"x"}, tempPath("bin"), nullptr, &error)) << error.toStdString();
    EXPECT_EQ(waitForRecord(), (tempPath("bin") + "\n[x]\n").toLocal8Bit());
}

TEST_F(ShellTest, StartDetachedErrors) {
    installTool("recorder");
    // Left without the execute permission that installTool adds, so the file exists but counts as
    // no program.
    writeFile("bin/not-executable", "#!/bin/sh\n");
    // The last case names a recorder that can be found, so its missing working folder is the sole
    // reason to fail.
    const struct {
        QString program;
        QString folder;
        const char* expected;
    } cases[] = {
        {"", "", "no program"},
        {"no-such-program", "", "no such program"},
        {tempPath("bin/missing"), "", "no such program"},
        {tempPath("bin/not-executable"), "", "no such program"},
        {"recorder", tempPath("missing folder"), "does not exist"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(platform::startDetached(c.program, {}, c.folder, nullptr, &error)) << c.program.toStdString();
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
    }
    // Gives a recorder started by mistake time to write its file before the check that nothing
    // ran.
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(tempPath("out")));
}

TEST_F(ShellTest, ADesktopEntryQuotesEachArgumentAndEscapesItsValues) {
    platform::DesktopEntry entry;
    entry.name = QStringLiteral("My \\ Browser");
    entry.program = QStringLiteral("/opt/My Apps/browser");
    entry.args = {QStringLiteral("100%"), QStringLiteral("a\"b$c"), QStringLiteral("plain"), QString()};
    entry.workingFolder = QStringLiteral("/opt/My Apps");
    entry.comment = QStringLiteral("two\nlines");
    // Exec values pass through two layers. Quoting turns a"b$c into "a\"b\$c", then the escaping
    // of the entry's string values doubles each backslash, giving "a\\"b\\$c". A percent sign is
    // doubled so that it does not begin a field code, a plain word stays bare, and an empty
    // argument must be written as "" or it would vanish.
    EXPECT_EQ(platform::desktopEntryText(entry),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=My \\\\ Browser\n"
                             "Exec=\"/opt/My Apps/browser\" 100%% \"a\\\\\"b\\\\$c\" plain \"\"\n"
                             "Path=/opt/My Apps\nComment=two\\nlines\nTerminal=false\n"));
}

TEST_F(ShellTest, AWrittenDesktopEntryIsExecutableAndAMissingFolderIsAnError) {
    // The fields left empty produce no Path or Comment line, and a program path without special
    // characters is written unquoted.
    platform::DesktopEntry entry{QStringLiteral("B"), QStringLiteral("/bin/true"), {}, {}, {}, {}};
    const QString path = tempPath("b.desktop");
    QString error;
    ASSERT_TRUE(platform::writeDesktopEntry(path, entry, &error)) << error.toStdString();
    EXPECT_EQ(readFile(path),
              QByteArray("[Desktop Entry]\nType=Application\nName=B\nExec=/bin/true\nTerminal=false\n"));
    EXPECT_TRUE(QFile::permissions(path) & QFile::ExeOwner);
    // The parent folder does not exist, and writing the entry does not create it.
    EXPECT_FALSE(platform::writeDesktopEntry(tempPath("none/b.desktop"), entry, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Exec command lines as a launcher reads them: as written by hand, by earlier installs, or with characters a shell
// or a field code would take; a line that cannot be read whole gives nothing rather than a part.
TEST_F(ShellTest, AnExecCommandIsReadWholeByTheQuotingRulesOrNotAtAll) {
    // An empty list and nullopt mean different things: an empty command is valid and has no
    // arguments, while nullopt marks a line that breaks the rules. In "/p/a\" the backslash
    // escapes the closing quote, so the quote stays open. A doubled percent sign becomes one, but
    // a field code such as %U is passed through for the caller to deal with.
    const struct {
        QString command;
        std::optional<QStringList> arguments;
    } cases[] = {
        {"/opt/b/browser", QStringList{"/opt/b/browser"}},
        {"\"/opt/My Apps/browser\"  --new\tplain", QStringList{"/opt/My Apps/browser", "--new", "plain"}},
        {R"("/p/My\"Browser/Uninstall")", QStringList{"/p/My\"Browser/Uninstall"}},
        {R"("/p/a\\b\$c\`d")", QStringList{"/p/a\\b$c`d"}},
        {R"("/p/100%%" 50%%)", QStringList{"/p/100%", "50%"}},
        {"browser %U", QStringList{"browser", "%U"}},
        {"\"-x/Uninstall\" \"\"", QStringList{"-x/Uninstall", ""}},
        {"\"/p/Мой браузер/程序\"", QStringList{"/p/Мой браузер/程序"}},
        {"", QStringList{}},
        {R"("/p/My"Browser/Uninstall")", std::nullopt}, // a quote closed inside a word
        {R"("/p/My Browser)", std::nullopt},            // a quote left open
        {R"("/p/a\b")", std::nullopt},                  // an escape the quoted form does not have
        {R"("/p/a\")", std::nullopt},
        {R"("/p/a$b")", std::nullopt},
        {R"("/p/a`b`")", std::nullopt},
        {R"(/p/a\ b)", std::nullopt}, // reserved outside quotes
        {"sh -c 'rm x'", std::nullopt},
        {"/p/x;rm", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::execCommandArguments(c.command), c.arguments) << c.command.toStdString();
}

} // namespace
