/*
 * Drives the engine data update window against local HTTP servers and checks what it leaves on
 * disk, in the log, in the preferences and on screen. A test puts files under the web folder,
 * points the stored server address at a port, clicks Start or invokes AutoUpdate, and waits until
 * the window shows how it ended. The rule behind most checks is all or nothing: files are staged
 * first and take their places only when the whole set has arrived, so a failure or a cancel must
 * leave the old bytes. The server address, the preference object and the error log are shared by a
 * test's dialogs, so loops over cases have to reset what the case before changed.
 */
#include "vl/submission/frmUpdateEngines.h"

#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/HttpControl.h"
#include "platform/ui/ControlInfo.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace vl;
using orvel::test::ClosedPort;
using orvel::test::LocalServer;

namespace {

// Hands back whether the condition came true within the timeout in milliseconds. Callers have to
// check it, because the code after a wait relies on the state waited for.
bool wait(const std::function<bool()>& condition, int timeoutMs = 60000) {
    return platform::waitUntil(condition, timeoutMs);
}

// Only the beginning of the failure text, since the end varies with the cause; it is matched with
// startsWith, while the two texts below are compared whole.
const QString kFailureStart = QStringLiteral("An Error occur while updating the engine data.");
const QString kCancelled =
    QStringLiteral("The update was cancelled. Your engine data has not been changed; press 'Start' to update it.");
const QString kSuccess = QStringLiteral("Engine files have been successfully updated. Restart the program to load "
                                        "them.\r\n\r\n"
                                        "We recommend that you update your Engine Data at least once per month to keep "
                                        "the Engine Data fresh.");

// The body the server gives for file `index`: several lines, LF and CR LF, and a Windows-1252 letter.
QByteArray bodyOf(int index) {
    // Ends in "END" with no line break, so the break added on saving can be seen. The space after
    // \xE9 also ends the hex escape; a hex digit directly behind it would be read as part of the
    // same character.
    QByteArray body =
        "# engine data " + QByteArray::number(index) + "\nName=Caf\xE9 " + QByteArray::number(index) + "\r\nEND";
    // The fifth file is an INI text instead. Its Version value comes back as the last log line of
    // a successful interactive update, so changing it here breaks that log check.
    if (index == 4)
        body = "[EngineData]\r\nVersion=2024.07\r\n";
    return body;
}

// File `index` as stored: the server's text (Windows-1252, not UTF-8) in UTF-8, and a line break.
QByteArray storedOf(int index) {
    // Latin-1 and Windows-1252 agree on the one letter used: byte E9 becomes C3 A9, so the stored
    // text is one byte longer before the break. File 4 already ends in CR LF and therefore ends in
    // two of them once stored.
    return QString::fromLatin1(bodyOf(index)).toUtf8() + "\r\n";
}

QPushButton* startButton(frmUpdateEngines& dialog) {
    // Both buttons carry the same object name, and only the control index tells them apart; 1 is
    // the one that starts and cancels. This stands outside the fixture because the child process
    // below has no fixture.
    for (auto* b : dialog.findChildren<QPushButton*>(QStringLiteral("cmdUpdateEngine")))
        if (platform::ui::controlIndex(b) == 1)
            return b;
    return nullptr;
}

} // namespace

// Runs an interactive update with no file allowed past args[0] bytes; prints how it ended.
ORVEL_TEST_CHILD(update_engines_under_a_size_limit) {
    // By default this signal ends the process when a write passes the limit. Once it is ignored,
    // the write fails with an error instead, which the dialog can handle as it would a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes. It holds for every file this process writes, which is why the
    // scenario has a process of its own. A missing argument would read as 0 and forbid any growth
    // of a file.
    limit.rlim_cur = args.value(0).toULong();
    setrlimit(RLIMIT_FSIZE, &limit);
    // The fixture's SetUp does not run here, so the preference object has to be installed before
    // the dialog is made.
    SetPreferenceInstance(std::make_shared<clsPreference>());
    frmUpdateEngines dialog;
    dialog.show();
    QTest::mouseClick(startButton(dialog), Qt::LeftButton);
    const auto title = [&] { return dialog.lblTitle()->text(); };
    // Either outcome ends the wait. Exit code 2 means that neither came in time, so the parent can
    // tell a stuck update from one that failed as expected.
    if (!wait([&] { return title() == kSuccess || title().startsWith(kFailureStart); }))
        return 2;
    std::printf("%s\n", title() == kSuccess ? "updated" : "failed");
    return 0;
}

// Sets up a static web server over the "site" folder and a fresh preference object for each test,
// with the stored server address pointing at that server. Tests may redirect the address, but
// m_server keeps running and can be returned to through its port.
class frmUpdateEnginesTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        SetPreferenceInstance(std::make_shared<clsPreference>());
        g_oPreference().setHTTPAgent(QStringLiteral("Orvel Update Test"));
        QDir().mkpath(tempPath(QStringLiteral("site/enginedata")));
        // The port is read only after the server has started. If the start fails, the assertion
        // leaves SetUp and GoogleTest skips the test body.
        ASSERT_TRUE(orvel::test::startStaticHttpServer(m_server, tempPath(QStringLiteral("site"))))
            << m_server.errorString().toStdString();
        setServer(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port()));
    }
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Writes the same registry value that ServerAddress() reads. A dialog picks it up when an
    // update starts, so a test can redirect a window that is already open between two clicks.
    static void setServer(const QString& address) {
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                      QString::fromLatin1(frmUpdateEngines::kServerValueName), RegistryAPI::REG_SZ,
                                      address);
    }
    // Puts the six files on the server, leaving out `missing` (-1: none).
    void serveFiles(int missing = -1, int empty = -1) {
        // File `empty` is served with zero bytes; -1 matches no index in either parameter. A
        // missing file is merely not written: a copy from an earlier call stays on the server, so
        // a test that needs it gone clears the folder first.
        for (int i = 0; i < frmUpdateEngines::kFileCount; ++i) {
            if (i == missing)
                continue;
            writeFile("site/enginedata/" + QString::fromLatin1(frmUpdateEngines::kEngineFiles[i].name),
                      i == empty ? QByteArray() : bodyOf(i));
        }
    }
    // Old engine data in place, one file per target.
    static void writeOldFiles() {
        // The text, such as "old 3" and a line break for index 3, differs from anything bodyOf()
        // serves, so a later comparison shows whether a file was replaced. The assertion leaves
        // only this helper, not the calling test.
        for (int i = 0; i < frmUpdateEngines::kFileCount; ++i) {
            QFile file(frmUpdateEngines::EngineFilePath(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old " + QByteArray::number(i) + "\r\n");
        }
    }
    static QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }
    // Every entry of the two folders that is not one of the engine data files or the log.
    static QStringList strayFiles() {
        // Looks for leftovers named after a known file with something appended: "cat.ovs.tmp" is
        // reported because its first two dot-separated parts give "cat.ovs". Unrelated files are
        // ignored, and so are folders. A temporary file named in another pattern would not be
        // noticed here.
        QStringList known;
        for (const auto& file : frmUpdateEngines::kEngineFiles)
            known << QString::fromLatin1(file.name);
        known << QString::fromLatin1(kErrorLogName);
        QStringList stray;
        for (const QString& folder : {ProgramFolder(), WindowsFolder()})
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                if (!known.contains(name) && name.contains(QLatin1Char('.')) &&
                    known.contains(name.section(QLatin1Char('.'), 0, 1)))
                    stray << folder + name;
        return stray;
    }

    // Index 1 is the button that switches between Start and Cancel, index 0 is Close. The result
    // is null when no button has the index.
    static QPushButton* button(frmUpdateEngines& dialog, int index) {
        for (auto* b : dialog.findChildren<QPushButton*>(QStringLiteral("cmdUpdateEngine")))
            if (platform::ui::controlIndex(b) == index)
                return b;
        return nullptr;
    }
    static QString title(frmUpdateEngines& dialog) { return dialog.lblTitle()->text(); }
    // The title alone is not enough. The button must also be enabled and back to "&Start", so that
    // a click after waiting for this begins a new update rather than cancelling the old one.
    static bool failureShown(frmUpdateEngines& dialog) {
        return title(dialog).startsWith(kFailureStart) && button(dialog, 1)->isEnabled() &&
               button(dialog, 1)->property("Tag").toString() == "&Start";
    }

    LocalServer m_server;
};

TEST_F(frmUpdateEnginesTest, SavesTheSixFilesEachWithALineBreakAdded) {
    serveFiles();
    writeOldFiles();
    frmUpdateEngines dialog;
    dialog.show();
    QPushButton* start = button(dialog, 1);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), "&Start");
    EXPECT_FALSE(dialog.findChild<QProgressBar*>("ProgressBar1")->isVisible());

    QTest::mouseClick(start, Qt::LeftButton);
    // Checked without a wait: the click returns with the window already in its running state, and
    // the download goes on in later events.
    EXPECT_EQ(start->text(), "&Cancel");
    EXPECT_FALSE(button(dialog, 0)->isEnabled());
    // Waiting for failure as well lets a broken update end the test at once, with its text,
    // instead of after the full timeout.
    ASSERT_TRUE(wait([&] { return title(dialog) == kSuccess || title(dialog).startsWith(kFailureStart); }))
        << title(dialog).toStdString();
    ASSERT_EQ(title(dialog), kSuccess) << errorLog().toStdString();

    for (int i = 0; i < frmUpdateEngines::kFileCount; ++i) {
        const QString name = QString::fromLatin1(frmUpdateEngines::kEngineFiles[i].name);
        // The flag in the file table decides the folder. Both folder strings end in a separator,
        // so the name is simply appended.
        const QString expected =
            (frmUpdateEngines::kEngineFiles[i].inProgramFolder ? ProgramFolder() : WindowsFolder()) + name;
        EXPECT_EQ(frmUpdateEngines::EngineFilePath(i), expected);
        EXPECT_EQ(readFile(expected), storedOf(i)) << name.toStdString();
    }
    EXPECT_EQ(strayFiles(), QStringList());
    // The log numbers files from 1 while the indexes here start at 0. The closing 2024.07 is the
    // Version value from file 4.
    EXPECT_EQ(errorLog(), "Update Engine Data file ...\r\nEngineFileSaved: 1\r\nEngineFileSaved: 2\r\n"
                          "EngineFileSaved: 3\r\nEngineFileSaved: 4\r\nEngineFileSaved: 5\r\n"
                          "EngineFileSaved: 6\r\n2024.07\r\n");
    // Done: Start stays off until the dialog is opened again; an interactive update records no date.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->text(), "&Start");
    EXPECT_TRUE(button(dialog, 0)->isEnabled());
    EXPECT_FALSE(dialog.findChild<QProgressBar*>("ProgressBar1")->isVisible());
    EXPECT_FALSE(dialog.findChild<QLabel*>("lblProgress")->isVisible());
    EXPECT_EQ(g_oPreference().LastUpdate(), "");
}

// A failure at any file replaces none: the old data stays whole and no temporary file is left.
TEST_F(frmUpdateEnginesTest, AFailedDownloadReplacesNothing) {
    // `missing` and `empty` are indexes, while `logged` counts saved files: with index 2 missing,
    // files 0 and 1 were saved, so the log reaches "EngineFileSaved: 2". A null `cause` means that
    // the log must end with `logged` itself, with no line about the address after it.
    const struct {
        const char* what;
        int missing;
        int empty;
        bool serverDown;
        const char* logged;
        const char* cause; // the last line names the file and what went wrong
        const char* shown; // and the window says it after its own text
    } cases[] = {
        {"third file missing (404)", 2, -1, false, "EngineFileSaved: 2\r\n", "top.ovs: HTTP status 404",
         "top.ovs: HTTP status 404"},
        {"fourth file empty", -1, 3, false,
         "EngineFileSaved: 3\r\nsaveEngineData: data empty\r\nSaveEngineFileError:\r\n", nullptr,
         "cat.ovs: the server sent an empty file"},
        {"last file missing", 5, -1, false, "EngineFileSaved: 5\r\n", "vl2engm.dat: HTTP status 404",
         "vl2engm.dat: HTTP status 404"},
        {"server unreachable", -1, -1, true, "Update Engine Data file ...\r\n", "vl2eng5.dat: Connection refused",
         "vl2eng5.dat: Connection refused"},
    };
    const ClosedPort closed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files served for the previous case would otherwise remain and hide the one that is meant
        // to be missing.
        QDir(tempPath("site/enginedata")).removeRecursively();
        QDir().mkpath(tempPath("site/enginedata"));
        serveFiles(c.missing, c.empty);
        writeOldFiles();
        // The log is closed before it is removed. A handle left open would keep writing to the
        // deleted file, and errorLog() would see nothing of this case.
        CloseLogs();
        QFile::remove(ErrorLogPath());
        if (c.serverDown)
            setServer(QStringLiteral("http://127.0.0.1:%1").arg(closed.port()));

        frmUpdateEngines dialog;
        dialog.show();
        QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
        ASSERT_TRUE(wait([&] { return failureShown(dialog); })) << title(dialog).toStdString();
        EXPECT_TRUE(title(dialog).endsWith("please contact 'support@korrindale.example' for help.\r\n\r\nWhat went "
                                           "wrong: " +
                                           QString::fromLatin1(c.shown)))
            << title(dialog).toStdString();
        // The reason is shown whole: the label is as high as its wrapped text.
        QApplication::processEvents();
        EXPECT_GE(dialog.lblTitle()->height(), dialog.lblTitle()->heightForWidth(dialog.lblTitle()->width()));
        EXPECT_EQ(dialog.lblTitle()->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_TRUE(button(dialog, 0)->isEnabled());
        // Nothing says it still runs: the step's text and the bar are gone.
        EXPECT_FALSE(dialog.findChild<QLabel*>("lblProgress")->isVisible());
        EXPECT_FALSE(dialog.findChild<QProgressBar*>("ProgressBar1")->isVisible());

        for (int i = 0; i < frmUpdateEngines::kFileCount; ++i)
            EXPECT_EQ(readFile(frmUpdateEngines::EngineFilePath(i)), "old " + QByteArray::number(i) + "\r\n") << i;
        EXPECT_EQ(strayFiles(), QStringList());
        const QString log = errorLog();
        if (!c.cause) {
            EXPECT_TRUE(log.endsWith(QString::fromLatin1(c.logged))) << log.toStdString();
        } else {
            // The log ends in a line break, so field -1 is empty and field -2 is the last full
            // line. The next check then demands that `logged` stands directly before it.
            const QString lastLine = log.section(QStringLiteral("\r\n"), -2, -2);
            EXPECT_TRUE(log.endsWith(QString::fromLatin1(c.logged) + lastLine + "\r\n")) << log.toStdString();
            EXPECT_TRUE(lastLine.startsWith("frmUpdateEngines: http://127.0.0.1:")) << lastLine.toStdString();
            EXPECT_TRUE(lastLine.contains("/enginedata/" + QString::fromLatin1(c.cause), Qt::CaseInsensitive))
                << lastLine.toStdString();
        }
        EXPECT_FALSE(errorLog().contains("EngineFileSaved: 6"));
        // The unreachable case redirected the address; this returns it to the running server.
        // SetUp stores the address with a closing slash and this one has none; both forms work.
        setServer(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
    }
}

// Start after a failure begins again with the first file and, with the data now there, completes.
TEST_F(frmUpdateEnginesTest, StartAgainAfterAFailureBeginsWithTheFirstFile) {
    serveFiles(2);
    frmUpdateEngines dialog;
    dialog.show();
    QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return failureShown(dialog); }));
    // File 0 had been downloaded when file 2 failed, yet it must not be in place. No old files
    // were written in this test, so its mere existence would show a partial replacement.
    EXPECT_FALSE(QFileInfo::exists(frmUpdateEngines::EngineFilePath(0)));

    serveFiles();
    QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return title(dialog) == kSuccess; })) << title(dialog).toStdString();
    EXPECT_EQ(dialog.lblTitle()->palette().color(QPalette::WindowText), QColor(Qt::black));
    for (int i = 0; i < frmUpdateEngines::kFileCount; ++i)
        EXPECT_EQ(readFile(frmUpdateEngines::EngineFilePath(i)), storedOf(i)) << i;
}

// Cancel aborts the running request, whether the server has not answered yet or is part-way through the
// file; the window says it was cancelled, never that something went wrong; nothing is replaced, and the
// aborted request's end does not count as an answer.
TEST_F(frmUpdateEnginesTest, CancelStopsTheDownloadSaysSoAndKeepsTheOldData) {
    // A second server that can hold a request open; the static one answers too quickly to be
    // cancelled reliably.
    LocalServer held;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(held)) << held.errorString().toStdString();
    const auto active = [&] {
        // Takes the number between "active=" and the next space, so "active=1 " gives 1. Text
        // without that field gives 0, the same as no open request.
        const QString stats = QString::fromLatin1(orvel::test::serverGet(held.port(), "/stats"));
        return stats.section(QStringLiteral("active="), 1).section(u' ', 0, 0).toInt();
    };
    writeOldFiles();
    frmUpdateEngines dialog;
    dialog.show();
    QPushButton* start = button(dialog, 1);
    const struct {
        const char* name;
        const char* path; // every file's address leads here
    } cases[] = {
        {"no answer yet", "/hang?file="},
        {"part of the file sent, the rest held", "/partial?body=half+a+file&file="},
    };
    // The log is not cleared between the cases, so the expected text grows by one line per start.
    // Comparing it whole also proves that a cancel logs nothing.
    QString log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog appends "/enginedata/" and the file name to the address. As the address ends
        // in "file=", that part becomes a query value, and every request reaches the same held
        // path.
        setServer(QStringLiteral("http://127.0.0.1:%1%2").arg(held.port()).arg(QLatin1String(c.path)));
        QTest::mouseClick(start, Qt::LeftButton);
        log += "Update Engine Data file ...\r\n";
        ASSERT_EQ(start->property("Tag").toString(), "&Cancel");
        // Cancelling before the server has the request would not test an abort, so the second
        // click waits until it is counted as active.
        ASSERT_TRUE(wait([&] { return active() == 1; }));

        QTest::mouseClick(start, Qt::LeftButton);
        // The server sees the request go; by then its end has reached the window too.
        ASSERT_TRUE(wait([&] { return active() == 0; }));
        platform::doEvents();
        EXPECT_EQ(title(dialog), kCancelled);
        EXPECT_FALSE(title(dialog).contains("proxy server"));
        EXPECT_EQ(dialog.lblTitle()->palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(start->property("Tag").toString(), "&Start");
        EXPECT_TRUE(start->isEnabled());
        EXPECT_TRUE(button(dialog, 0)->isEnabled()) << "Close";
        EXPECT_FALSE(dialog.findChild<QProgressBar*>("ProgressBar1")->isVisible());
        EXPECT_EQ(dialog.state(), 0);
        for (int i = 0; i < frmUpdateEngines::kFileCount; ++i)
            EXPECT_EQ(readFile(frmUpdateEngines::EngineFilePath(i)), "old " + QByteArray::number(i) + "\r\n") << i;
        EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
        EXPECT_EQ(errorLog(), log);
    }

    // Start again after a cancel: the download runs to its end.
    serveFiles();
    // The static server is used for the restart, because the held one would not finish a file.
    setServer(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port()));
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return title(dialog) == kSuccess; })) << title(dialog).toStdString();

    // Closing during a download stops it too.
    setServer(QStringLiteral("http://127.0.0.1:%1/hang?file=").arg(held.port()));
    frmUpdateEngines second;
    second.show();
    QTest::mouseClick(button(second, 1), Qt::LeftButton);
    ASSERT_EQ(button(second, 1)->property("Tag").toString(), "&Cancel");
    ASSERT_TRUE(wait([&] { return active() == 1; }));
    second.close();
    ASSERT_TRUE(wait([&] { return active() == 0; }));
    platform::doEvents();
    EXPECT_FALSE(second.isVisible());
    // The expected content is now the new data: the update before this one completed, and the
    // closed one must not have touched its result.
    for (int i = 0; i < frmUpdateEngines::kFileCount; ++i)
        EXPECT_EQ(readFile(frmUpdateEngines::EngineFilePath(i)), storedOf(i)) << i;
}

// Unattended: success records today's date and saves it; either way the hidden dialog goes by itself.
TEST_F(frmUpdateEnginesTest, UnattendedUpdateRecordsTheDateAndUnloadsItself) {
    // Failure has to come first. A successful run leaves file 5 in place, and the check that it
    // does not exist after a failure would then be wrong.
    for (const bool succeeds : {false, true}) {
        SCOPED_TRACE(succeeds);
        QDir(tempPath("site/enginedata")).removeRecursively();
        QDir().mkpath(tempPath("site/enginedata"));
        serveFiles(succeeds ? -1 : 0);
        g_oPreference().setLastUpdate(QStringLiteral("01/01/2020"));
        g_oPreference().SaveSettings();

        // Created on the heap because the dialog deletes itself; a local object would be destroyed
        // twice. The QPointer turns null on deletion, which is what the wait looks for.
        QPointer<frmUpdateEngines> dialog = new frmUpdateEngines;
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "AutoUpdate"));
        ASSERT_TRUE(wait([&] { return dialog.isNull(); })) << errorLog().toStdString();
        EXPECT_EQ(QFileInfo::exists(frmUpdateEngines::EngineFilePath(5)), succeeds);

        // A fresh object reads the store again, so the date is checked both in memory and as
        // saved.
        clsPreference stored;
        stored.GetSettings();
        const QString expected = succeeds ? platform::formatShortDate(QDate::currentDate()) : "01/01/2020";
        EXPECT_EQ(g_oPreference().LastUpdate(), expected);
        EXPECT_EQ(stored.LastUpdate(), expected);
    }
}

// Unattended on a full disk: the engine files are in, but the date cannot be stored; that is said once the
// dialog's network event is over, naming the store and the reason, and the stored date stays.
TEST_F(frmUpdateEnginesTest, UnattendedUpdateSaysADateThatCannotBeSaved) {
    serveFiles(-1);
    g_oPreference().setLastUpdate(QStringLiteral("01/01/2020"));
    ASSERT_TRUE(g_oPreference().SaveSettings());
    // The answer is queued before the update runs, since the message box opens while the test is
    // inside its wait.
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    {
        // Only the preference store meets a full disk, so the engine files can still be written.
        // The block ends the simulation before the store is read again below.
        const orvel::test::FullDisk full([](const QString& path) { return path.endsWith("/HKEY_CURRENT_USER.txt"); });
        QPointer<frmUpdateEngines> dialog = new frmUpdateEngines;
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "AutoUpdate"));
        // Both conditions are needed: the dialog being gone does not prove that the message has
        // appeared, and a used-up answer does.
        ASSERT_TRUE(wait([&] { return dialog.isNull() && platform::ui::DialogSeam::pendingAnswers() == 0; }))
            << errorLog().toStdString();
    }
    ASSERT_EQ(platform::ui::DialogSeam::shown().size(), 1);
    const platform::ui::ShownDialog box = platform::ui::DialogSeam::lastShown();
    EXPECT_EQ(box.text, "Cannot save " + clsPreference::StoreFile() + ": No space left on device");
    EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_TRUE(QFileInfo::exists(frmUpdateEngines::EngineFilePath(5)));
    clsPreference stored;
    stored.GetSettings();
    EXPECT_EQ(stored.LastUpdate(), "01/01/2020");
}

// A file that cannot be written whole (a full disk, here a file-size limit) fails the update, and no
// file is replaced, the cut-off one least of all.
TEST_F(frmUpdateEnginesTest, AFileCutOffByAFullDiskFailsTheUpdateAndReplacesNothing) {
    serveFiles();
    // Past the limit, yet small enough to sit whole in a write buffer.
    writeFile("site/enginedata/cat.ovs", QByteArray(12000, 'c'));
    writeOldFiles();
    const auto result = orvel::test::runChild("update_engines_under_a_size_limit", {"8000"}, 60000);
    ASSERT_TRUE(result.finished) << result.output.toStdString();
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    // Only the last line is compared, because the child may print other output before its verdict.
    EXPECT_EQ(result.output.trimmed().split('\n').last(), "failed") << result.output.toStdString();
    for (int i = 0; i < frmUpdateEngines::kFileCount; ++i)
        EXPECT_EQ(readFile(frmUpdateEngines::EngineFilePath(i)), "old " + QByteArray::number(i) + "\r\n") << i;
    EXPECT_EQ(strayFiles(), QStringList());
    EXPECT_TRUE(errorLog().contains("saveEngineData_Error:")) << errorLog().toStdString();
    EXPECT_FALSE(errorLog().contains("EngineFileSaved: 4")) << errorLog().toStdString();
}

// When one file cannot be put in place, the ones already replaced get their old data back.
TEST_F(frmUpdateEnginesTest, AFileThatCannotBePutInPlacePutsTheOthersBack) {
    serveFiles();
    writeOldFiles();
    frmUpdateEngines dialog;
    const QString blocked = frmUpdateEngines::EngineFilePath(4);
    // The dialog's own HTTP control serves as a hook: its progress signal fires in the middle of
    // the update, when the test can still disturb the target.
    auto* http = dialog.findChild<platform::HttpControl*>();
    ASSERT_NE(http, nullptr);
    QObject::connect(http, &platform::HttpControl::progress, [&] {
        // The fifth file is staged by now; a folder takes the place where it goes.
        if (dialog.state() == 5 && QFileInfo(blocked).isFile()) {
            QFile::remove(blocked);
            // The subfolder keeps the blocking folder from being empty, so it can be neither
            // replaced by a rename nor removed by a plain directory delete.
            QDir().mkpath(blocked + "/inside");
        }
    });
    dialog.show();
    QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return title(dialog) == kSuccess || failureShown(dialog); }));
    EXPECT_TRUE(failureShown(dialog)) << title(dialog).toStdString();
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    for (int i = 0; i < frmUpdateEngines::kFileCount; ++i) {
        // The handler above deleted the old file 4 itself, so there is no old content to compare
        // for it.
        if (i != 4) {
            EXPECT_EQ(readFile(frmUpdateEngines::EngineFilePath(i)), "old " + QByteArray::number(i) + "\r\n") << i;
        }
    }
    EXPECT_EQ(strayFiles(), QStringList());
    EXPECT_TRUE(errorLog().contains("saveEngineData_Error:")) << errorLog().toStdString();
}

TEST_F(frmUpdateEnginesTest, TheServerAddressIsASettingWithAnHttpsDefault) {
    // SetUp has stored an address, so the value has to be deleted before the default can show.
    RegistryAPI::DeleteRegistryValue(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                     QString::fromLatin1(frmUpdateEngines::kServerValueName));
    EXPECT_EQ(frmUpdateEngines::ServerAddress(), "https://www.korrindale.example");
    // Outer blanks and both closing slashes are dropped. The path appended later starts with a
    // slash of its own, so the result has exactly one at the join.
    setServer(QStringLiteral(" http://data.example/base// "));
    EXPECT_EQ(frmUpdateEngines::ServerAddress(), "http://data.example/base");
}

// Adds a real proxy that demands a login in front of the static server, which the base SetUp has
// started by then.
class frmUpdateEnginesProxyTest : public frmUpdateEnginesTest {
protected:
    void SetUp() override {
        frmUpdateEnginesTest::SetUp();
        // The port is picked beforehand because it must be written into the configuration that the
        // proxy reads on starting.
        m_proxyPort = LocalServer::freePort();
        writeFile(QStringLiteral("tinyproxy.conf"),
                  QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 60\nMaxClients 100\nAllow 127.0.0.1\n"
                                 "BasicAuth orvel s3cret\nLogLevel Critical\n")
                      .arg(m_proxyPort)
                      .toLatin1());
        // The -d option keeps tinyproxy in the foreground, so m_proxy holds the serving process
        // itself and not a parent that exits at once.
        ASSERT_TRUE(m_proxy.start(QStringLiteral("/usr/bin/tinyproxy"), {"-d", "-c", tempPath("tinyproxy.conf")},
                                  m_proxyPort, 30000))
            << m_proxy.errorString().toStdString();
    }
    quint16 m_proxyPort = 0;
    LocalServer m_proxy;
};

TEST_F(frmUpdateEnginesProxyTest, GoesThroughTheProxyWithItsCredentials) {
    serveFiles();
    const struct {
        // The failing logins come first, because the successful run leaves file 0 in place and the
        // existence check would then no longer fit a failure.
        QString user, password;
        bool succeeds;
    } cases[] = {{"", "", false}, {"orvel", "wrong", false}, {"orvel", "s3cret", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        g_oPreference().setAccessType(2);
        // The blanks around the host must be dropped before use. The web server can also be
        // reached directly, so the two refused logins show that the request really goes through
        // the proxy.
        g_oPreference().setProxy(QStringLiteral(" 127.0.0.1 "));
        g_oPreference().setPort(QString::number(m_proxyPort));
        g_oPreference().setHTTPUserName(c.user);
        g_oPreference().setHTTPPassword(c.password);
        frmUpdateEngines dialog;
        dialog.show();
        QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
        ASSERT_TRUE(wait([&] { return title(dialog) == kSuccess || failureShown(dialog); }));
        EXPECT_EQ(title(dialog) == kSuccess, c.succeeds) << title(dialog).toStdString();
        EXPECT_EQ(QFileInfo::exists(frmUpdateEngines::EngineFilePath(0)), c.succeeds);
    }
}
