// The optimizer inside the real main window, its page fetched from a scripted server on loopback whose
// reply the test holds: a rename or a delete of the profile meanwhile, made through the main window's own
// commands, and a click on another profile after a report is shown.
#include "vl/mainwindow/tests/MainWindowFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/modGlobals.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/frmSiteStats.h"
#include "vl/ranking/frmZevIdidide.h"
#include "vl/tools/frmMetatag.h"
#include "vl/tools/frmOptimizer.h"
#include "vl/tools/frmPageCreater.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using namespace vl;
using platform::ui::DialogSeam;

namespace {

class MainWindowOptimizerTest : public vl::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        RegisterFormFactory(QStringLiteral("frmOptimizer"), [](QWidget* parent) {
            return new frmOptimizer(new platform::web::FakeWebBrowser, parent);
        });
        ASSERT_TRUE(orvel::test::startScriptedHttpServer(m_server)) << m_server.errorString().toStdString();
        writeProjectFile("[P1]\r\nsite1\r\nsite2\r\n");
        for (const auto& [site, keywords] : {std::pair{"site1", "blue widget"}, std::pair{"site2", "gadgets"}}) {
            clsProfile profile;
            profile.Project = "P1";
            profile.WebSite = site;
            profile.Keywords = keywords;
            profile.SaveSettings();
        }
        open()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window(), 30000));
        window()->grdTree->select(findRow("site1"), 1);
        window()->ToolbarMain->clickByKey("Optimizer");
        ASSERT_NE(optimizer(), nullptr);
        ASSERT_EQ(optimizer()->lblFormTitle->text(), "Web Site Optimizer - site1");
    }

    frmOptimizer* optimizer() const {
        return qobject_cast<frmOptimizer*>(window()->ToolForm(QStringLiteral("frmOptimizer")));
    }
    platform::web::FakeWebBrowser* browser() const {
        return static_cast<platform::web::FakeWebBrowser*>(optimizer()->wbsOptimizer);
    }
    // A page about a blue widget, its reply held under `hold` when one is named.
    QString address(const char* hold = nullptr) const {
        const QByteArray body = QByteArray("<html><head><title>A blue widget</title></head><body>blue widget</body>"
                                           "</html>")
                                    .toPercentEncoding();
        return QStringLiteral("http://127.0.0.1:%1/reply?").arg(m_server.port()) +
               (hold ? QStringLiteral("hold=%1&").arg(QLatin1String(hold)) : QString()) +
               "body=" + QString::fromLatin1(body);
    }
    void optimize(const QString& url) {
        optimizer()->cboURL->setCurrentText(url);
        optimizer()->cmdOptimize->click();
    }
    bool waitForTheFetch() const {
        return QTest::qWaitFor([&] { return orvel::test::serverGet(m_server.port(), "/stats").contains("active=1"); },
                               30000);
    }
    bool waitForTheEnd() const {
        return QTest::qWaitFor(
            [this] {
                return !optimizer()->tmrResume->isActive() && !optimizer()->optimizing() &&
                       optimizer()->cmdOptimize->isEnabled();
            },
            30000);
    }
    // Runs `act` once from the event loop while the fetched page's report is made, which lets pending
    // events through between its steps, as a click of the user's would come then.
    void whileTheReportIsMade(std::function<void()> act) {
        QProgressBar* bar = window()->prgProgress;
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(bar, &QProgressBar::valueChanged, bar, [connection, act](int value) {
            if (value != 2)
                return;
            QObject::disconnect(*connection);
            QTimer::singleShot(0, act);
        });
    }
    static QStringList reports(const QString& site) {
        return QDir(ProgramFolder() + "Reports/P1/" + site).entryList({"*.html"}, QDir::Files, QDir::Name);
    }

    orvel::test::LocalServer m_server;
};

// The profile on screen is renamed while its page is fetched: the report goes to the renamed profile's
// folder, beside the older report the rename moved there, no folder of the old name comes back, and the
// report is shown under the new name.
TEST_F(MainWindowOptimizerTest, AReportFollowsARenameMadeWhileItsPageWasFetched) {
    optimize(address());
    ASSERT_TRUE(waitForTheEnd());
    ASSERT_EQ(reports("site1").size(), 2) << errorLog().toStdString();

    optimize(address("optimizer") + "&again=1");
    ASSERT_TRUE(waitForTheFetch());
    {
        vl::test::NameDialogAnswers answers({"site1r"});
        window()->menus().mnuFileItem[8]->trigger();
    }
    ASSERT_EQ(rows(), (QStringList{"P1", "  site1r|P1", "  site2|P1"}));
    ASSERT_EQ(orvel::test::serverGet(m_server.port(), "/release?name=optimizer"), "released");
    ASSERT_TRUE(waitForTheEnd());

    EXPECT_FALSE(QDir(ProgramFolder() + "Reports/P1/site1").exists()) << "an orphan folder of the old name";
    EXPECT_EQ(reports("site1r").size(), 4);
    const QString folder = ProgramFolder() + "Reports/P1/site1r/";
    ASSERT_TRUE(optimizer()->reportFile().startsWith(folder)) << optimizer()->reportFile().toStdString();
    EXPECT_TRUE(QString::fromUtf8(readFile(optimizer()->reportFile())).contains("again=1"));
    EXPECT_EQ(browser()->calls().last(), "Navigate " + QUrl::fromLocalFile(optimizer()->reportFile()).toString());
    EXPECT_EQ(optimizer()->lblFormTitle->text(), "Web Site Optimizer - site1r");
}

// The profile is deleted while its page is fetched: that is said, and no report is written anywhere.
TEST_F(MainWindowOptimizerTest, AReportOfAProfileDeletedMeanwhileIsSaidAndNotSaved) {
    const QString url = address("optimizer");
    optimize(url);
    ASSERT_TRUE(waitForTheFetch());
    DialogSeam::queueButton(platform::vbYes);
    window()->menus().mnuFileItem[6]->trigger();
    ASSERT_EQ(rows(), (QStringList{"P1", "  site2|P1"}));
    DialogSeam::queueButton(platform::vbOK);
    ASSERT_EQ(orvel::test::serverGet(m_server.port(), "/release?name=optimizer"), "released");
    ASSERT_TRUE(waitForTheEnd());
    ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingAnswers() == 0; }, 30000));

    EXPECT_EQ(DialogSeam::lastShown().text, "The web site profile 'site1' of the project 'P1' no longer exists, so "
                                            "the report on " +
                                                url + " is not saved.");
    EXPECT_EQ(DialogSeam::lastShown().title, "Web Site Optimizer");
    EXPECT_TRUE(reports("site1").isEmpty());
    EXPECT_TRUE(reports("site2").isEmpty());
    EXPECT_TRUE(optimizer()->reportFile().isEmpty());
}

// A report is shown only under its own profile's title: after a click on another profile the window shows
// that profile's name and keywords, and none of the report of the first, on any tab.
TEST_F(MainWindowOptimizerTest, AnotherProfileClickedShowsNoneOfTheFirstProfilesReport) {
    optimize(address());
    ASSERT_TRUE(waitForTheEnd());
    ASSERT_FALSE(optimizer()->reportFile().isEmpty());
    ASSERT_EQ(browser()->calls().last(), "Navigate " + QUrl::fromLocalFile(optimizer()->reportFile()).toString());

    window()->grdTree->select(findRow("site2"), 1);
    ASSERT_EQ(optimizer()->lblFormTitle->text(), "Web Site Optimizer - site2");
    EXPECT_EQ(optimizer()->cboKeywords->currentText(), "gadgets");
    EXPECT_TRUE(optimizer()->reportFile().isEmpty());
    EXPECT_TRUE(optimizer()->hilightFile().isEmpty());
    EXPECT_EQ(browser()->calls().last().toLower(), "navigate about:blank");
    for (int tab : {2, 1}) {
        optimizer()->tbsOptimizer->setSelectedIndex(tab);
        EXPECT_EQ(browser()->calls().last().toLower(), "navigate about:blank") << tab;
    }
}

// Another profile clicked while the report is made: the report is saved for the profile it was asked for,
// and the window, now showing the other, shows none of it.
TEST_F(MainWindowOptimizerTest, AProfileClickedWhileTheReportIsMadeShowsNoneOfIt) {
    whileTheReportIsMade([this] { window()->grdTree->select(findRow("site2"), 1); });
    optimize(address());
    ASSERT_TRUE(waitForTheEnd());
    EXPECT_EQ(reports("site1").size(), 2) << errorLog().toStdString();
    EXPECT_EQ(optimizer()->lblFormTitle->text(), "Web Site Optimizer - site2");
    EXPECT_TRUE(optimizer()->reportFile().isEmpty()) << optimizer()->reportFile().toStdString();
    EXPECT_TRUE(optimizer()->hilightFile().isEmpty());
    EXPECT_EQ(browser()->calls().last().toLower(), "navigate about:blank");
}

// The profile renamed while its report is made: both files go to the renamed profile's folder, no folder of
// the old name comes back, and the report is shown from there.
TEST_F(MainWindowOptimizerTest, AReportFollowsARenameMadeWhileItWasMade) {
    whileTheReportIsMade([this] {
        vl::test::NameDialogAnswers answers({"site1r"});
        window()->menus().mnuFileItem[8]->trigger();
    });
    optimize(address());
    ASSERT_TRUE(waitForTheEnd());
    ASSERT_EQ(rows(), (QStringList{"P1", "  site1r|P1", "  site2|P1"}));
    EXPECT_FALSE(QDir(ProgramFolder() + "Reports/P1/site1").exists()) << "an orphan folder of the old name";
    EXPECT_EQ(reports("site1r").size(), 2) << errorLog().toStdString();
    const QString folder = ProgramFolder() + "Reports/P1/site1r/";
    EXPECT_TRUE(optimizer()->reportFile().startsWith(folder)) << optimizer()->reportFile().toStdString();
    EXPECT_TRUE(optimizer()->hilightFile().startsWith(folder)) << optimizer()->hilightFile().toStdString();
    EXPECT_EQ(optimizer()->lblFormTitle->text(), "Web Site Optimizer - site1r");
}

// The profile deleted while its report is made: that is said, and nothing is written for it.
TEST_F(MainWindowOptimizerTest, AReportOfAProfileDeletedWhileItWasMadeIsSaidAndNotSaved) {
    whileTheReportIsMade([this] {
        DialogSeam::queueButton(platform::vbYes);
        window()->menus().mnuFileItem[6]->trigger();
    });
    const QString url = address();
    optimize(url);
    ASSERT_TRUE(waitForTheEnd());
    DialogSeam::queueButton(platform::vbOK);
    ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
    ASSERT_EQ(rows(), (QStringList{"P1", "  site2|P1"}));
    EXPECT_EQ(DialogSeam::lastShown().text, "The web site profile 'site1' of the project 'P1' no longer exists, so "
                                            "the report on " +
                                                url + " is not saved.");
    EXPECT_FALSE(QDir(ProgramFolder() + "Reports/P1/site1").exists());
    EXPECT_TRUE(optimizer()->reportFile().isEmpty());
}

// The profile renamed after its report is shown: the tabs show the report and the highlight page from the
// renamed folder, where the rename moved them.
TEST_F(MainWindowOptimizerTest, TheTabsShowTheReportWhereARenameMovedIt) {
    optimize(address());
    ASSERT_TRUE(waitForTheEnd());
    {
        vl::test::NameDialogAnswers answers({"site1r"});
        window()->menus().mnuFileItem[8]->trigger();
    }
    ASSERT_EQ(rows(), (QStringList{"P1", "  site1r|P1", "  site2|P1"}));
    const QString folder = ProgramFolder() + "Reports/P1/site1r/";
    for (int tab : {2, 1}) {
        optimizer()->tbsOptimizer->setSelectedIndex(tab);
        const QString file = tab == 1 ? optimizer()->reportFile() : optimizer()->hilightFile();
        EXPECT_TRUE(file.startsWith(folder)) << file.toStdString();
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        EXPECT_EQ(browser()->calls().last(), "Navigate " + QUrl::fromLocalFile(file).toString()) << tab;
    }
}

// The profile on screen renamed through the main window's rename dialog: each tool window that shows it
// takes the new name into its title at once, without waiting for a report or a profile switch; the page
// creator finds its page file in the renamed folder.
TEST_F(MainWindowOptimizerTest, ARenameRetitlesTheToolWindowThatShowsTheProfile) {
    RegisterFormFactory(QStringLiteral("frmMetatag"), [](QWidget* parent) { return new frmMetatag(parent); });
    RegisterFormFactory(QStringLiteral("frmPageCreater"),
                        [](QWidget* parent) { return new frmPageCreater(new platform::web::FakeWebBrowser, parent); });
    RegisterFormFactory(QStringLiteral("frmZevIdidide"), [](QWidget* parent) { return new frmZevIdidide(parent); });
    RegisterFormFactory(QStringLiteral("frmSiteStats"),
                        [](QWidget* parent) { return new frmSiteStats(new platform::web::FakeWebBrowser, parent); });
    // The ranking window reads its engines: one is enough.
    g_sRankingEngineFile = WindowsFolder() + "ovreng4.dat";
    QDir().mkpath(WindowsFolder());
    QFile engines(g_sRankingEngineFile);
    ASSERT_TRUE(engines.open(QIODevice::WriteOnly));
    engines.write("[Markets]\r\n1=Main\r\n[Main]\r\n1=Engine\r\n[Engine]\r\nEngineURL=http://127.0.0.1:1/?\r\n");
    engines.close();
    struct Tool {
        const char* button;
        const char* form;
        const char* title;
    };
    const Tool tools[] = {
        {"Optimizer", "frmOptimizer", "Web Site Optimizer"},
        {"MetaTag", "frmMetatag", "Meta Tag Editor"},
        {"PageGenerator", "frmPageCreater", "Page Creator"},
        {"Ranking", "frmZevIdidide", "Web Ranking"},
        {"Stats", "frmSiteStats", "Site Stats"},
    };
    QString name = "site1";
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.form);
        window()->ToolbarMain->clickByKey(tool.button);
        auto* form = window()->ToolForm(QLatin1String(tool.form));
        ASSERT_NE(form, nullptr);
        auto* title = form->findChild<QLabel*>("lblFormTitle");
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(title->text(), QLatin1String(tool.title) + " - " + name);
        const QString renamed = name + "r";
        {
            vl::test::NameDialogAnswers answers({renamed});
            window()->menus().mnuFileItem[8]->trigger();
        }
        ASSERT_TRUE(rows().contains("  " + renamed + "|P1")) << rows().join(", ").toStdString();
        EXPECT_EQ(title->text(), QLatin1String(tool.title) + " - " + renamed);
        if (auto* creator = qobject_cast<frmPageCreater*>(form)) {
            EXPECT_EQ(creator->pageFile(),
                      ProgramFolder() + "Projects/P1/" + renamed + "/" + QFileInfo(creator->pageFile()).fileName());
        }
        name = renamed;
    }
}

} // namespace
