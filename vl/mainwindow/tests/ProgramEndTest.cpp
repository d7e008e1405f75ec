#include "MainWindowFixture.h"
#include "SigtermInABox.h"

#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FtpLeftovers.h"
#include "tests/support/LocalServer.h"
#include "tests/support/LoopbackFtp.h"
#include "tests/support/ReportMailPreferences.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/net/ProgramEnd.h"
#include "vl/net/ReportMailOutbox.h"
#include "vl/net/frmFTPLogin.h"
#include "vl/projects/frmFTPClient.h"

#include <QAction>
#include <QProcess>
#include <QTimer>

#include <cstdio>

using namespace vl;
using namespace vl::test;
using namespace platform;

namespace {

constexpr const char* kProjectsAtTheEnd = "[Alpha]\r\nHome\r\nShop\r\n[Beta]\r\nMain\r\n";

void tellParent(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Starts the upload of `file` (in `folder`) in the main window's FTP window, logged on to the account "Test";
// `sending` runs once the file is on its way.
bool startBigUpload(frmMain& window, const QString& folder, const QString& file, std::function<void()> sending) {
    window.menus().mnuToolsItems[9]->trigger();
    QPointer<frmFTPClient> ftp;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<frmFTPClient*>(w))
            ftp = found;
    if (!ftp)
        return false;
    QTimer::singleShot(100, [] {
        if (auto* dialog = qobject_cast<frmFTPLogin*>(QApplication::activeModalWidget()))
            dialog->cmdConnect->click();
    });
    ftp->tlbFTP->clickByKey("Connect");
    if (!platform::waitUntil([&] { return ftp && ftp->lsvRemote->listItems().count() >= 1; }, 30000))
        return false;
    ftp->selectTab(2);
    ftp->txtFolder->setText(folder);
    ftp->addDirs(folder);
    ui::ListItem* item = ftp->lsvDirs->listItems().find(file);
    if (!item)
        return false;
    item->setSelected(true);
    bool once = false;
    QObject::connect(&ftp->client(), &FTPClient::message, &window, [once, sending](const QString& text) mutable {
        if (!once && text.startsWith("Sending ")) {
            once = true;
            sending();
        }
    });
    ftp->cmdSendFile_Click();
    return true;
}

} // namespace

// vl as the program runs it, its main window up: args[0] "idle", "busy" (an upload of args[2] from the folder
// args[1] runs and a report to the SMTP server on args[3] is on its way) or "mail" (only the report). It says
// "ready" once so, runs until something ends it, then names every box it was asked to show.
ORVEL_TEST_CHILD(mainWindowUntilEnded) {
    const QString mode = args.value(0);
    setUpMainWindowStandIns();
    orvel::test::useLoopbackReportServer(args.value(3));
    ProgramEnd::Install();
    auto* window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    const auto queueReport = [] {
        ReportMailOutbox::instance().Send(ReportMailMessage::FromPreferences(QStringLiteral("owner@bakers.example"),
                                                                             QStringLiteral("Weekly"),
                                                                             QStringLiteral("weekly report"), {}),
                                          nullptr, {});
        tellParent("ready");
    };
    if (mode == "busy") {
        if (!startBigUpload(*window, args.value(1), args.value(2), queueReport)) {
            tellParent("the upload did not start");
            return 2;
        }
    } else if (mode == "mail") {
        queueReport();
    } else {
        tellParent("ready");
    }
    const int code = ProgramEnd::Exec();
    for (const ui::ShownDialog& shown : ui::DialogSeam::shown())
        std::printf("box: %s\n", qPrintable(shown.text));
    CloseLogs();
    return code;
}

namespace {

class ProgramEndTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        writeProjectFile(kProjectsAtTheEnd);
        m_record = tempPath(QStringLiteral("smtp-record.jsonl"));
        m_hold = tempPath(QStringLiteral("hold"));
        writeFile(QStringLiteral("hold"), {});
        ASSERT_TRUE(m_smtp.start(
            orvel::test::python(),
            {QDir::cleanPath(QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../net/tests/data/smtp_test_server.py")),
             QStringLiteral("{port}"), m_record, QStringLiteral("robot"), QStringLiteral("pw"),
             QStringLiteral("--hold"), m_hold}))
            << m_smtp.errorString().toStdString();
    }
    void TearDown() override {
        QFile::remove(m_hold);
        m_smtp.stop();
        MainWindowTest::TearDown();
    }

    int heldCount() const { return int(readFile(m_hold + QStringLiteral(".log")).count('\n')); }
    static QStringList kept() {
        return QDir(ReportMailOutbox::StoreFolder()).entryList({QStringLiteral("*.mail")}, QDir::Files, QDir::Name);
    }
    static QString preference(const char* name) {
        return registry::readString(RegistryRoot::CurrentUser, clsPreference::PreferenceKey(),
                                    QString::fromLatin1(name), {});
    }

    // Starts the child in `mode` and waits until it is ready (and, with a report, until the server holds its
    // answer to the report's data).
    std::unique_ptr<QProcess> startProgram(const QString& mode, const QStringList& upload = {"", ""}) {
        std::unique_ptr<QProcess> child =
            orvel::test::startChild(QStringLiteral("mainWindowUntilEnded"),
                                    {mode, upload.value(0), upload.value(1), QString::number(m_smtp.port())});
        QByteArray output;
        const bool ready = platform::waitUntil(
            [&] {
                output += child->readAll();
                return output.contains("ready\n") && (mode == "idle" || heldCount() == 1);
            },
            60000);
        m_output = output;
        EXPECT_TRUE(ready) << output.toStdString() << errorLog().toStdString();
        return child;
    }

    orvel::test::LocalServer m_smtp;
    QString m_record;
    QString m_hold;
    QByteArray m_output;
};

// SIGTERM (a logout, a shutdown) with the main window up, idle and during an FTP upload with a report on its
// way: vl ends by itself with no question, the upload stopped and its part noted, the report kept and marked, and
// the window's settings saved as Exit saves them.
TEST_F(ProgramEndTest, SigtermEndsTheProgramWithTheMainWindowUpAndLosesNothing) {
    for (const QString& mode : {QStringLiteral("idle"), QStringLiteral("busy")}) {
        SCOPED_TRACE(mode.toStdString());
        registry::setString(RegistryRoot::CurrentUser, clsPreference::PreferenceKey(), "MainFormPos", {});
        orvel::test::LocalServer ftpServer;
        const QString home = tempPath("ftphome-" + mode);
        QStringList upload;
        if (mode == "busy") {
            ASSERT_NO_FATAL_FAILURE(orvel::test::startFtpServerWithAccount(ftpServer, home, {"--throttle=65536"}));
            writeFile("site/big.html", QByteArray(2100000, 'x'));
            upload = {tempPath("site"), tempPath("site/big.html")};
        }
        std::unique_ptr<QProcess> child = startProgram(mode, upload);
        ASSERT_FALSE(HasFailure());

        child->terminate();
        ASSERT_TRUE(child->waitForFinished(30000)) << "vl stays after SIGTERM: " << errorLog().toStdString();
        const QString output = QString::fromUtf8(m_output + child->readAll());
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains("box: ")) << output.toStdString();
        EXPECT_FALSE(errorLog().contains("Not shown")) << errorLog().toStdString();

        // As Exit saves.
        EXPECT_EQ(preference("LastProject"), "Alpha");
        EXPECT_EQ(preference("LastWebSite"), "Home");
        EXPECT_FALSE(preference("MainFormPos").isEmpty());
        if (mode == "idle") {
            EXPECT_TRUE(errorLog().contains("The program was ended by SIGTERM: 0 report mail(s) stopped.\r\n"))
                << errorLog().toStdString();
            continue;
        }
        const QString log = errorLog();
        EXPECT_TRUE(log.contains("The program was ended by SIGTERM: 1 report mail(s) stopped.\r\n"))
            << log.toStdString();
        EXPECT_TRUE(log.contains("Report mail may have been delivered: \"Weekly\" to owner@bakers.example: the program "
                                 "was ended by SIGTERM while the server's answer was awaited; it is kept and offered "
                                 "again at the next start.\r\n"))
            << log.toStdString();
        EXPECT_TRUE(log.contains("FTP upload stopped as the program ended: ") && log.contains("big.html"))
            << log.toStdString();
        const QStringList parts = QDir(home).entryList({"big.html.*.part"}, QDir::Files);
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{"/" + parts[0]});
        ASSERT_EQ(kept().size(), 1);
        EXPECT_TRUE(kept()[0].endsWith(".maybe-delivered.mail")) << kept()[0].toStdString();
    }
}

// The display server goes away (the X session ends) while the server holds its answer to a report's data: Qt ends
// vl from within its event loop, and what was under way is still said in error.log; the report's kept copy is
// marked, so the next start says it may have been delivered.
TEST_F(ProgramEndTest, TheDisplayGoneStillSaysWhatWasStoppedAndLeavesTheReportMarked) {
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
    if (!xvfb.waitForStarted(10000))
        GTEST_SKIP() << "needs Xvfb";
    QByteArray display;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            display += xvfb.readAllStandardOutput();
            return display.contains('\n');
        },
        30000));
    const QByteArray oldPlatform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", ":" + display.trimmed());
    std::unique_ptr<QProcess> child = startProgram(QStringLiteral("mail"));
    qputenv("QT_QPA_PLATFORM", oldPlatform);
    qputenv("DISPLAY", oldDisplay);
    if (oldPlatform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    if (oldDisplay.isEmpty())
        qunsetenv("DISPLAY");
    ASSERT_FALSE(HasFailure());

    xvfb.terminate();
    ASSERT_TRUE(xvfb.waitForFinished(30000));
    ASSERT_TRUE(child->waitForFinished(30000)) << errorLog().toStdString();
    const QString output = QString::fromUtf8(m_output + child->readAll());
    EXPECT_TRUE(output.contains("The X11 connection broke")) << output.toStdString();
    const QString log = errorLog();
    EXPECT_TRUE(log.contains("The program lost its display: 1 report mail(s) stopped.\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Report mail may have been delivered: \"Weekly\" to owner@bakers.example: the program "
                             "lost its display while the server's answer was awaited; it is kept and offered again at "
                             "the next start.\r\n"))
        << log.toStdString();
    ASSERT_EQ(kept().size(), 1);
    EXPECT_TRUE(kept()[0].endsWith(".maybe-delivered.mail")) << kept()[0].toStdString();
}

} // namespace

// The FTP upload window opened from the Tools menu, its remembered local folder `args[0]` gone (a drive taken
// away): its making says so in a box, and the program is ended while that box is open.
ORVEL_TEST_CHILD(sigtermInTheFtpFolderBox) {
    setUpMainWindowStandIns();
    registry::setString(RegistryRoot::CurrentUser, clsPreference::PreferenceKey(), "FTPLocalFolder", args.value(0));
    return endBySigtermInTheBoxOf([](frmMain& window) { window.menus().mnuToolsItems[9]->trigger(); });
}

// SIGTERM while the FTP upload window says its folder is gone: vl ends by itself with nothing more shown; the
// window's making that the end interrupted touches nothing the end let go.
TEST_F(SigtermInABoxTest, SigtermWhileTheFtpWindowSaysItsFolderIsGoneEndsCleanly) {
    const QString gone = tempPath("drive/site");
    expectCleanEnd("sigtermInTheFtpFolderBox", {gone}, gone + " is not accessible.");
}
