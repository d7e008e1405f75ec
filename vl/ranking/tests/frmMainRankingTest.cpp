// The web ranking window inside the real main window: opened by the toolbar's Ranking button on the current
// profile, driving the main window's progress bar and status text, and saving when another tool replaces it.
#include "vl/mainwindow/tests/MainWindowFixture.h"

#include "platform/EventLoop.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/net/ReportMailOutbox.h"
#include "vl/ranking/RankingReport.h"
#include "vl/ranking/RankingReportMail.h"
#include "vl/ranking/frmZevIdidide.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace vl;
using orvel::test::LocalServer;

namespace {

class MainWindowRankingTest : public vl::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        RegisterFormFactory(QStringLiteral("frmZevIdidide"), [](QWidget* parent) { return new frmZevIdidide(parent); });
        const QString support =
            QFileInfo(orvel::test::supportFile(QStringLiteral("http_test_server.py"))).absolutePath();
        ASSERT_TRUE(m_server.start(orvel::test::python(),
                                   {QStringLiteral(ORVEL_TEST_DATA_DIR "/fake_engine.py"), QStringLiteral("{port}"),
                                    support, QStringLiteral(ORVEL_TEST_DATA_DIR "/engine/")},
                                   0, 60000))
            << m_server.errorString().toStdString();
        g_oPreference().setConnections(10);
        g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
        QDir().mkpath(WindowsFolder());
        QFile engines(g_sRankingEngineFile);
        ASSERT_TRUE(engines.open(QIODevice::WriteOnly));
        engines.write("[Markets]\r\n1=Main\r\n[Main]\r\n1=Fake One\r\n[Fake One]\r\nEngineURL=http://127.0.0.1:" +
                      QByteArray::number(m_server.port()) +
                      "/pages/search.html?\r\nQueryKeyword1=q=\r\nResultStartString=<!--results-->\r\n"
                      "ResultEndString=<!--/results-->\r\nSectionstart=<div class=r>\r\nSectionEnd=</div>\r\n"
                      "beginTitle=<b>\r\nendTitle=</b>\r\nbeginURL=<i>\r\nendURL=</i>\r\n"
                      "beginMatches=<div class=count>\r\nendMatches=</div>\r\nNextPage1=>Next</a>\r\n");
        engines.close();
        clsProfile profile;
        profile.RankingReport = m_mailReports ? 1 : 0;
        profile.SentTo = QStringLiteral("owner@widgets.example");
        profile.Subject = QStringLiteral("Weekly ranking");
        profile.Project = QStringLiteral("Alpha");
        profile.WebSite = QStringLiteral("Home");
        profile.Keywords = QStringLiteral("blue widgets");
        profile.NumLinks = 10;
        profile.URL.emplace();
        clsURL url;
        url.setURL(QStringLiteral("http://www.bluewidgets.example/"));
        profile.URL->add(url, url.URL());
        profile.SaveSettings();
        writeProjectFile("[Alpha]\r\nHome\r\n");
    }
    void TearDown() override {
        m_window.reset();
        m_server.stop();
        MainWindowTest::TearDown();
    }

    LocalServer m_server;
    bool m_mailReports = false;
};

TEST_F(MainWindowRankingTest, ToolbarOpensTheWindowAndItsCheckDrivesTheStatusBar) {
    open();
    window()->show();
    window()->ToolbarMain->clickByKey("Ranking");
    auto* ranking = dynamic_cast<frmZevIdidide*>(window()->ActiveChild());
    ASSERT_TRUE(ranking);
    EXPECT_EQ(ranking->lblFormTitle->text(), QStringLiteral("Web Ranking - Home"));
    EXPECT_EQ(ranking->Keyword(), QStringLiteral("blue widgets"));

    ranking->lvwRanking->listItems().item(1)->setData(0, Qt::CheckStateRole, Qt::Checked);
    int highest = 0;
    QObject::connect(window()->prgProgress, &QProgressBar::valueChanged,
                     [&](int v) { highest = std::max(highest, v); });
    QTest::mouseClick(ranking->cmdStart, Qt::LeftButton);
    ASSERT_TRUE(platform::waitUntil(
        [&] { return window()->staStatus->panelText(1) == QStringLiteral("Look up completed"); }, 60000));
    EXPECT_EQ(window()->prgProgress->maximum(), 2);
    EXPECT_EQ(highest, 2);
    EXPECT_FALSE(window()->prgProgress->isVisible());

    // Another tool replaces the window, which saves as it closes.
    window()->ToolbarMain->clickByKey("MetaTag");
    EXPECT_EQ(activeName(), QStringLiteral("frmMetatag"));
    EXPECT_EQ(window()->ToolForm(QStringLiteral("frmZevIdidide")), nullptr);
    const QString folder = ProgramFolder() + QStringLiteral("Projects/Alpha/Home/");
    // The engine has no EngineKey: its own help link counts too, so the site stands 4th.
    EXPECT_TRUE(readFile(folder + QStringLiteral("blue widgets.wrk")).startsWith("Fake One#;1,234#;4#;#;"));
    EXPECT_TRUE(readFile(folder + QStringLiteral("Profile.dat")).contains("[Web Ranking]\r\nFake One=-1\r\n"));
}

// ---- Report mail while the SMTP server holds its reply to the end of the data ----------------------

// Ranking reports mailed over the loopback SMTP server, whose reply to the end of each message's data
// is held while the hold file exists.
class MainWindowRankingMailTest : public MainWindowRankingTest {
protected:
    void SetUp() override {
        m_mailReports = true;
        MainWindowRankingTest::SetUp();
        m_record = tempPath(QStringLiteral("smtp.jsonl"));
        m_hold = tempPath(QStringLiteral("hold"));
        QFile hold(m_hold);
        ASSERT_TRUE(hold.open(QIODevice::WriteOnly));
        hold.close();
        ASSERT_TRUE(m_smtp.start(orvel::test::python(),
                                 {QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../net/tests/data/smtp_test_server.py"),
                                  QStringLiteral("{port}"), m_record, QStringLiteral("robot"), QStringLiteral("pw"),
                                  QStringLiteral("--hold"), m_hold},
                                 0, 60000))
            << m_smtp.errorString().toStdString();
        clsPreference& preference = g_oPreference();
        preference.setReporterName(QStringLiteral("Rank Robot"));
        preference.setEmail(QStringLiteral("robot@widgets.example"));
        preference.setSMTPServer(QStringLiteral("127.0.0.1"));
        preference.setSMTPPort(QString::number(m_smtp.port()));
        preference.setSMTPAuthentication(1);
        preference.setSMTPUsername(QStringLiteral("robot"));
        preference.setSMTPPassword(QStringLiteral("pw"));
        QDir().mkpath(ProgramFolder() + QStringLiteral("templates"));
    }
    void TearDown() override {
        QFile::remove(m_hold);
        // The program's queue lives on between tests: what one left is given up (and logged) here.
        delete ReportMailOutbox::existing();
        m_smtp.stop();
        MainWindowRankingTest::TearDown();
    }

    // The report's text comes from the template as it is when the check completes.
    static void useTemplate(const QByteArray& body) {
        QFile templ(RankingReport::TemplatePath());
        ASSERT_TRUE(templ.open(QIODevice::WriteOnly | QIODevice::Truncate));
        templ.write("<HTML><body>" + body + "</body></HTML>");
    }

    int heldCount() const { return int(readFile(m_hold + QStringLiteral(".log")).count('\n')); }

    // Ticks the engine and presses Start; true once the check has completed.
    bool runCheck(frmZevIdidide* ranking) {
        const QString done = QStringLiteral("Look up completed");
        if (window()->staStatus->panelText(1) == done)
            window()->staStatus->setPanelText(1, QString());
        ranking->lvwRanking->listItems().item(1)->setData(0, Qt::CheckStateRole, Qt::Checked);
        QTest::mouseClick(ranking->cmdStart, Qt::LeftButton);
        return platform::waitUntil([&] { return window()->staStatus->panelText(1) == done; }, 60000);
    }

    // Start, Start again while the first report's reply is held, then the ranking window closed: one report
    // is on its way, the other waits.
    void twoReportsHeldAndWindowClosed() {
        open();
        window()->show();
        window()->ToolbarMain->clickByKey("Ranking");
        auto* ranking = dynamic_cast<frmZevIdidide*>(window()->ActiveChild());
        ASSERT_TRUE(ranking);
        useTemplate("first report");
        ASSERT_TRUE(runCheck(ranking));
        ASSERT_TRUE(platform::waitUntil([&] { return heldCount() == 1; }, 30000));
        useTemplate("second report");
        ASSERT_TRUE(runCheck(ranking));
        ASSERT_TRUE(ReportMailOutbox::existing());
        ReportMailOutbox& outbox = *ReportMailOutbox::existing();
        EXPECT_TRUE(outbox.isSending());
        EXPECT_EQ(outbox.WaitingCount(), 1);
        EXPECT_EQ(ranking->reportMail()->WaitingCount(), 1);

        // Another tool replaces the ranking window, which closes and goes.
        const QPointer<frmZevIdidide> gone(ranking);
        window()->ToolbarMain->clickByKey("MetaTag");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(gone);
        // The window's close neither cancels nor drops them.
        EXPECT_TRUE(outbox.isSending());
        EXPECT_EQ(outbox.WaitingCount(), 1);
        EXPECT_EQ(heldCount(), 1);
    }

    // The messages the server took, in the order their connections ended.
    QStringList delivered() const {
        QStringList contents;
        for (const QByteArray& line : readFile(m_record).split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            for (const QJsonValue value : QJsonDocument::fromJson(line).object()[QStringLiteral("messages")].toArray())
                contents << value.toObject()[QStringLiteral("content")].toString();
        }
        return contents;
    }
    int connectionsEnded() const { return int(readFile(m_record).count('\n')); }

    LocalServer m_smtp;
    QString m_record;
    QString m_hold;
};

// Exit answered No: vl stays and the question named both reports; released, the first report goes, then
// the one that waited, and the main window shows the outcome although the ranking window is gone.
TEST_F(MainWindowRankingMailTest, ExitRefusedTheQueuedReportGoesAfterTheFirst) {
    twoReportsHeldAndWindowClosed();
    if (HasFatalFailure())
        return;
    platform::ui::DialogSeam::queueButton(platform::vbYes);
    platform::ui::DialogSeam::queueButton(platform::vbNo);
    window()->menus().mnuFileItem[17]->trigger();
    EXPECT_TRUE(window()->isVisible());
    const platform::ui::ShownDialog question = platform::ui::DialogSeam::lastShown();
    EXPECT_EQ(question.text, QStringLiteral("A report mail is being sent and 1 more is waiting:\n"
                                            "\"Weekly ranking\" to owner@widgets.example (may have been delivered)\n"
                                            "\"Weekly ranking\" to owner@widgets.example\n\n"
                                            "Exit now and stop them? They are kept and offered again at the next "
                                            "start."));
    // Return keeps them going.
    EXPECT_EQ(question.defaultButton, platform::vbNo);
    EXPECT_EQ(ReportMailOutbox::existing()->WaitingCount(), 1);

    QFile::remove(m_hold);
    ASSERT_TRUE(platform::waitUntil([&] { return delivered().size() == 2; }, 30000)) << connectionsEnded();
    const QStringList contents = delivered();
    EXPECT_TRUE(contents[0].contains(QStringLiteral("first report"))) << contents[0].toStdString();
    EXPECT_TRUE(contents[1].contains(QStringLiteral("second report"))) << contents[1].toStdString();
    ASSERT_TRUE(platform::waitUntil([&] { return !ReportMailOutbox::existing()->isBusy(); }, 30000));
    EXPECT_EQ(window()->staStatus->panelText(1), QStringLiteral("The ranking report was mailed."));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("not sent")));
}

// Exit answered Yes, by the menu or by the close box: the question named both reports; vl exits, and error.log
// names the one whose data the server holds "may have been delivered" and the other "not sent", both kept for
// the next start. The server took neither.
TEST_F(MainWindowRankingMailTest, ExitAcceptedNamesEachReportStoppedAndKeepsIt) {
    const struct {
        const char* name;
        std::function<void(frmMain&)> exit;
    } ways[] = {
        {"File Exit", [](frmMain& w) { w.menus().mnuFileItem[17]->trigger(); }},
        {"close box", [](frmMain& w) { w.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QFile::remove(ErrorLogPath());
        QFile::remove(m_record);
        QFile::remove(m_hold + QStringLiteral(".log"));
        QDir(ReportMailOutbox::StoreFolder()).removeRecursively();
        QFile hold(m_hold);
        ASSERT_TRUE(hold.open(QIODevice::WriteOnly));
        hold.close();
        twoReportsHeldAndWindowClosed();
        if (HasFatalFailure())
            return;
        platform::ui::DialogSeam::queueButton(platform::vbYes);
        platform::ui::DialogSeam::queueButton(platform::vbYes);
        way.exit(*window());
        EXPECT_FALSE(window()->isVisible());
        EXPECT_TRUE(platform::ui::DialogSeam::lastShown().text.startsWith(
            QStringLiteral("A report mail is being sent and 1 more is waiting:\n")));
        EXPECT_FALSE(ReportMailOutbox::existing()->isBusy());
        // The server holds the whole first one: it may have been delivered; the second never went out. Both
        // are kept for the next start.
        EXPECT_EQ(errorLog().count(QStringLiteral(
                      "Report mail may have been delivered: \"Weekly ranking\" to owner@widgets.example: the program "
                      "exited while the server's answer was awaited; it is kept and offered again at the next "
                      "start.\r\n")),
                  1)
            << errorLog().toStdString();
        EXPECT_EQ(errorLog().count(QStringLiteral(
                      "Report mail not sent: \"Weekly ranking\" to owner@widgets.example: the program exited before "
                      "it went out; it is kept and offered again at the next start.\r\n")),
                  1)
            << errorLog().toStdString();
        EXPECT_EQ(QDir(ReportMailOutbox::StoreFolder()).entryList({QStringLiteral("*.mail")}, QDir::Files).size(), 2);

        // The held connection ends without the message: released now, nothing more goes out.
        QFile::remove(m_hold);
        ASSERT_TRUE(platform::waitUntil([&] { return connectionsEnded() == 1; }, 30000));
        EXPECT_TRUE(delivered().isEmpty());
        m_window.reset();
    }
}

} // namespace
