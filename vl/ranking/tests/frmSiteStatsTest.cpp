// The site statistics window on the offscreen platform with a scripted browser: the login per profile, the
// folder tree and file list, the tracking code in ticked pages; one test with the real browser engine
// against a local web server (run under xvfb-run by the vl_ranking_display test).
#include "vl/ranking/frmSiteStats.h"

#include "platform/DataProtection.h"
#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ListView.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/ranking/ServiceSettings.h"
#include "vl/ranking/tests/ToolWindowHost.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace vl;
using platform::ui::DialogSeam;
using platform::ui::ListItem;
using platform::ui::OutlineGrid;

namespace {

// The closing body tag is in capitals here, while the pages expected after Insert end in
// "</body></html>". So the tests also see that the tag is found whatever its case and written back
// in lower case.
const QByteArray kPage = "<html><body>\r\nHello\r\n</BODY></html>";

// Ownership runs in a chain: m_host is the parent of the window, and the window owns the browser.
// A test stores the login with SaveSiteStats before it calls open(), because Prepare fills the
// boxes from the profile and may log in at once.
class frmSiteStatsTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        // These three values come back in the expected login address: scheme and host at its
        // front, 42 as "resid". They must be set before the window is opened.
        setSetting(ServiceSettings::kStatsHostValue, QStringLiteral("127.0.0.1:8"));
        setSetting(ServiceSettings::kResellerNumberValue, QStringLiteral("42"));
        setSetting(ServiceSettings::kLoginSchemeValue, QStringLiteral("http"));
        m_first = profile(QStringLiteral("Blue"));
        m_second = profile(QStringLiteral("Green"));
    }
    void TearDown() override {
        // The window goes first, since its end still saves the boxes and a message shown by that
        // has to be counted by the checks below. Deleting null is harmless for a test that opened
        // no window or has deleted the host itself.
        delete m_host;
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        // An answer left in the queue means that a message the test expected was never shown.
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    static void setSetting(const char* name, const QString& value) {
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                      QString::fromLatin1(name), RegistryAPI::REG_SZ, value);
    }
    // Both profiles share one project and differ in the web site alone, which keeps their stored
    // logins apart.
    static std::shared_ptr<clsProfile> profile(const QString& site) {
        auto p = std::make_shared<clsProfile>();
        p->Project = QStringLiteral("Stats");
        p->WebSite = site;
        return p;
    }
    // Meant for one call per test: m_host keeps only the last host, and TearDown deletes just that
    // one. With realBrowser m_browser stays null and the window is handed no fake, so such a test
    // cannot look at recorded navigations.
    frmSiteStats* open(std::shared_ptr<clsProfile> profile, bool realBrowser = false) {
        m_host = new test::ToolWindowHost;
        m_host->resize(1000, 720);
        if (!realBrowser)
            m_browser = new platform::web::FakeWebBrowser;
        auto* window = new frmSiteStats(m_browser, m_host);
        window->setProfile(std::move(profile));
        window->Prepare();
        window->resize(1000, 720);
        m_host->show();
        window->show();
        return window;
    }
    // The text goes through QUrl because toString() gives the readable form: "%20" turns into a
    // space, while "%26" stays, as a bare "&" would split the query. The expected address then has
    // the same form as a recorded one.
    static QString loginAddress(const char* query) {
        return QUrl(QStringLiteral("http://127.0.0.1:8/action/Login?") + QLatin1String(query)).toString();
    }
    // Expands the home folder's row and makes the row of its sub-folder `name` current.
    static void showFolder(frmSiteStats* w, const QString& name) {
        OutlineGrid* tree = w->fgTree;
        // Row 0 is "My Computer" and row 1 the home folder, which is why the search below starts
        // at row 2. A fatal failure ends only this helper; the calling test runs on.
        ASSERT_EQ(tree->textMatrix(1, 0), QStringLiteral("Home (") + QDir::homePath() + u')');
        // The sub-folders get their rows when the folder is expanded, so this has to come before
        // the search.
        tree->setIsCollapsed(1, OutlineGrid::CollapsedState::Expanded);
        for (int row = 2; row < tree->rows(); ++row) {
            if (tree->textMatrix(row, 0) == name) {
                // Making the row current is what fills the file list and the folder label.
                tree->setRow(row);
                return;
            }
        }
        FAIL() << "no row " << name.toStdString();
    }
    // List items are found by their full path, not by the name shown. The folder "site" must
    // already be current, or the list does not hold the file.
    static void tick(frmSiteStats* w, const QString& name) {
        ListItem* item = w->lvwFiles->listItems().find(QDir::homePath() + "/site/" + name);
        ASSERT_TRUE(item) << name.toStdString();
        item->setChecked(true);
    }

    std::shared_ptr<clsProfile> m_first;
    std::shared_ptr<clsProfile> m_second;
    test::ToolWindowHost* m_host = nullptr;
    platform::web::FakeWebBrowser* m_browser = nullptr; // owned by the window
};

} // namespace

TEST_F(frmSiteStatsTest, AutoLoginAsksForTheExactQueryAndShowsTheBrowserButtons) {
    m_first->SaveSiteStats(QStringLiteral("Tom & Jerry"), QStringLiteral("p w"), QStringLiteral("77"), 1);
    frmSiteStats* w = open(m_first);
    EXPECT_EQ(w->lblFormTitle->text(), "Site Stats - Blue");
    EXPECT_EQ(w->txtUsername->text(), "Tom & Jerry");
    EXPECT_EQ(w->txtSiteNumber->text(), "77");
    EXPECT_TRUE(w->chkAutoLogin->isChecked());
    EXPECT_EQ(w->txtDomain->text(), "http://");
    // Only the last navigation counts, because the window loads blank pages before it sends the
    // login.
    EXPECT_EQ(m_browser->navigations().last().toStdString(),
              loginAddress("userid=Tom%20%26%20Jerry&password=p%20w&bspid=1000&resid=42&eventSubmit_doLogin=Login")
                  .toStdString());
    EXPECT_TRUE(w->fraDescription->isHidden());
    EXPECT_FALSE(w->imgBack->isHidden());
    EXPECT_FALSE(w->imgHome->isHidden());

    // Back and forward wait for the browser's word; home goes to the service's home page.
    m_browser->clearRecords();
    QTest::mouseClick(w->imgForward, Qt::LeftButton);
    EXPECT_TRUE(m_browser->calls().isEmpty());
    QTest::mouseClick(w->imgBack, Qt::LeftButton);
    EXPECT_EQ(m_browser->calls(), QStringList({"GoBack"}));
    QTest::mouseClick(w->imgHome, Qt::LeftButton);
    EXPECT_EQ(m_browser->navigations().last(), "https://stats.korrindale.example/");
    // No secret in the error log.
    EXPECT_FALSE(QFile::exists(ErrorLogPath()) && readFile(ErrorLogPath()).contains("p w"));
}

TEST_F(frmSiteStatsTest, WithoutAFullLoginNothingIsSentAndMissingBoxesAreTold) {
    // Auto login is on, but the password is empty, so the login may not be sent.
    m_first->SaveSiteStats(QStringLiteral("me"), {}, {}, 1);
    frmSiteStats* w = open(m_first);
    // Both entries are blank pages loaded while the window opens. The count of 2 is also the base
    // for the check after the two clicks below, which must add nothing.
    EXPECT_EQ(m_browser->navigations(), QStringList({"about:blank", "about:blank"}));
    EXPECT_FALSE(w->fraDescription->isHidden());
    EXPECT_TRUE(w->imgBack->isHidden());

    // The answer is queued before the click, because the message is answered while the click is
    // still being handled.
    DialogSeam::queueButton(platform::vbOK);
    QTest::mouseClick(w->cmdLogin, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Please enter your password.");
    EXPECT_EQ(DialogSeam::lastShown().title, "Site Stats");
    // Now both boxes are empty, and the message names the user name: it is checked before the
    // password. The empty site number is not asked for.
    w->txtUsername->clear();
    DialogSeam::queueButton(platform::vbOK);
    QTest::mouseClick(w->cmdLogin, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Please enter your user name.");
    EXPECT_EQ(m_browser->navigations().size(), 2);

    // A profile without a web-site name: empty boxes and the title with nothing after it.
    w->setProfile(profile({}));
    w->Prepare();
    EXPECT_EQ(w->lblFormTitle->text(), "Site Stats - ");
    EXPECT_EQ(w->txtUsername->text(), "");
}

TEST_F(frmSiteStatsTest, SwitchingProfilesSavesTheBoxesUnderTheOldProfileProtected) {
    m_first->SaveSiteStats(QStringLiteral("blue"), {}, QStringLiteral("1"), 0);
    m_second->SaveSiteStats(QStringLiteral("green"), QStringLiteral("green pw"), QStringLiteral("2"), 0);
    frmSiteStats* w = open(m_first);
    // These changes exist only in the boxes so far; nothing but the change of profile below can
    // bring them into the first profile.
    w->txtPassword->setText(QStringLiteral("typed secret"));
    w->chkAutoLogin->setChecked(true);
    // The boxes have to be saved before the new profile takes the old one's place. Saved later,
    // Blue's login would land in Green's file.
    w->setProfile(m_second);
    w->Prepare();
    EXPECT_EQ(w->txtUsername->text(), "green");
    EXPECT_EQ(w->txtPassword->text(), "green pw");

    QString user, password, site;
    qint16 autoLogin = 0;
    m_first->LoadSiteStats(user, password, site, autoLogin);
    EXPECT_EQ(user, "blue");
    EXPECT_EQ(password, "typed secret");
    EXPECT_EQ(site, "1");
    EXPECT_EQ(autoLogin, 1);
    // The password must be readable through LoadSiteStats, yet stand in the file only in its
    // protected form, behind the marker.
    const QByteArray stored = readFile(m_first->ProfileFile());
    EXPECT_FALSE(stored.contains("typed secret"));
    EXPECT_TRUE(stored.contains(QByteArray("Password=") + platform::kProtectedMarker)) << stored.toStdString();
    // Green's own password is unchanged, so nothing of Blue's boxes was written to it.
    m_second->LoadSiteStats(user, password, site, autoLogin);
    EXPECT_EQ(password, "green pw");

    // Closing saves the boxes of the profile shown.
    w->txtSiteNumber->setText(QStringLiteral("3"));
    // Deleting the host destroys the window, so w must not be used after this. The pointer is set
    // to null because TearDown deletes it again.
    delete m_host;
    m_host = nullptr;
    m_second->LoadSiteStats(user, password, site, autoLogin);
    EXPECT_EQ(site, "3");
}

// The boxes are saved into the profile's file when the user leaves the profile: what they take is what
// comes back, never more than the file reads back.
TEST_F(frmSiteStatsTest, WhatTheLoginBoxesTakeComesBackWhole) {
    frmSiteStats* w = open(m_first);
    const struct {
        QLineEdit* box;
        QString typed;
    } cases[] = {
        {w->txtUsername, QString(600, u'u')},
        {w->txtPassword, QString(200, QChar(0x20AC))}, // three bytes each, stored protected
        {w->txtSiteNumber, QString(600, u'7')},
        {w->txtDomain, "http://" + QString(600, u'd')},
    };
    for (const auto& c : cases) {
        c.box->clear();
        c.box->insert(c.typed); // as a paste puts it in
    }
    // Taken after the insert, so a box may have cut its text. The test fixes no limit; it asks
    // that what was left comes back unchanged.
    const QStringList shown = {w->txtUsername->text(), w->txtPassword->text(), w->txtSiteNumber->text(),
                               w->txtDomain->text()};
    // Leaving the first profile writes its boxes to the file, and coming back reads them from
    // there.
    w->setProfile(m_second);
    w->Prepare();
    w->setProfile(m_first);
    w->Prepare();
    EXPECT_EQ(
        QStringList({w->txtUsername->text(), w->txtPassword->text(), w->txtSiteNumber->text(), w->txtDomain->text()}),
        shown);
    // A password box that took nothing would pass the comparison above, empty against empty.
    EXPECT_FALSE(w->txtPassword->text().isEmpty());
}

// The login boxes count characters as the profile's file does: emoji and CJK beyond the Basic Multilingual
// Plane are kept whole up to the limit, and a password only as far as its protected form fits the file.
TEST_F(frmSiteStatsTest, LoginBoxesKeepCharactersBeyondTheBasicPlaneWhole) {
    frmSiteStats* w = open(m_first);
    // Each of these characters takes two UTF-16 units in a QString. A limit of 559 units would cut
    // in the middle of a pair, after 279 whole characters; a limit of 559 characters keeps them
    // all.
    const QString emoji = QStringLiteral(u"😀"), cjk = QStringLiteral(u"\U00020000");
    const struct {
        QLineEdit* box;
        QString typed;
        QString kept;
    } cases[] = {
        {w->txtUsername, emoji.repeated(600), emoji.repeated(559)},
        {w->txtPassword, emoji.repeated(127), emoji.repeated(95)}, // four bytes each, stored protected
        {w->txtSiteNumber, cjk.repeated(559), cjk.repeated(559)},
        {w->txtDomain, "http://" + cjk.repeated(600), "http://" + cjk.repeated(552)},
    };
    for (const auto& c : cases) {
        c.box->clear();
        c.box->insert(c.typed); // as a paste puts it in
        EXPECT_EQ(c.box->text(), c.kept) << c.box->objectName().toStdString();
    }
    w->setProfile(m_second);
    w->Prepare();
    w->setProfile(m_first);
    w->Prepare();
    for (const auto& c : cases)
        EXPECT_EQ(c.box->text(), c.kept) << c.box->objectName().toStdString();
}

TEST_F(frmSiteStatsTest, TheTreeAndFileListShowTheFolders) {
    // The two sizes lie halfway between whole kilobytes and show that a half is rounded to the
    // even number: 2560 bytes are 2.5 KB and give "2 KB", 3584 bytes are 3.5 KB and give "4 KB".
    writeFile("home/site/page.htm", QByteArray(2560, 'x'));
    writeFile("home/site/notes.txt", QByteArray(3584, 'y'));
    writeFile("home/site/sub/deeper/a.htm", "a");
    // Hidden files stay out of the list, which therefore counts two files below.
    writeFile("home/site/.hidden", "h");
    frmSiteStats* w = open(m_first);
    OutlineGrid* tree = w->fgTree;
    EXPECT_EQ(tree->textMatrix(0, 0), "My Computer");
    EXPECT_EQ(w->lvwFiles->listItems().count(), 0);
    showFolder(w, QStringLiteral("site"));
    EXPECT_EQ(w->lblDir->text(), u' ' + QDir::homePath() + "/site/");
    ASSERT_EQ(w->lvwFiles->listItems().count(), 2);
    // Items are counted from 1 and stand in order of name, so "notes.txt" comes before "page.htm".
    ListItem* notes = w->lvwFiles->listItems().item(1);
    EXPECT_EQ(notes->text(), "notes.txt");
    EXPECT_EQ(notes->subItem(1), "4 KB");
    EXPECT_EQ(notes->smallIcon(), "WinFile");
    ListItem* page = w->lvwFiles->listItems().item(2);
    EXPECT_EQ(page->subItem(1), "2 KB");
    EXPECT_EQ(page->smallIcon(), "HTMLFile");
    // "sub" has a folder of its own: it can be expanded and then shows it.
    const int site = tree->row();
    // The empty row is a placeholder that makes a collapsed folder expandable. Expanding the
    // folder puts the real sub-folders in its place.
    EXPECT_TRUE(tree->textMatrix(site + 1, 0).isEmpty());
    tree->setIsCollapsed(site, OutlineGrid::CollapsedState::Expanded);
    ASSERT_EQ(tree->textMatrix(site + 1, 0), "sub");
    EXPECT_TRUE(tree->textMatrix(site + 2, 0).isEmpty());
    tree->setIsCollapsed(site + 1, OutlineGrid::CollapsedState::Expanded);
    EXPECT_EQ(tree->textMatrix(site + 2, 0), "deeper");
    // "deeper" has no sub-folders: no placeholder below it.
    EXPECT_TRUE(site + 3 >= tree->rows() || tree->rowOutlineLevel(site + 3) <= tree->rowOutlineLevel(site + 1));
    // The first row shows no files and leaves the folder label.
    tree->setRow(0);
    EXPECT_EQ(w->lvwFiles->listItems().count(), 0);
    // The label names "sub" although "site" was the row chosen: expanding "sub" moved the label
    // there, and row 0 did not change it.
    EXPECT_EQ(w->lblDir->text(), u' ' + QDir::homePath() + "/site/sub/");
}

TEST_F(frmSiteStatsTest, InsertAndRemoveRunOverTheTickedPages) {
    writeFile("home/site/a.htm", kPage);
    writeFile("home/site/b.php", kPage);
    // This page has the start mark of a block but no end mark, so the end of the old code cannot
    // be told.
    writeFile("home/site/c.html", "<body><!-- Start of Orvel Site Stats Code -->half\r\n</body>");
    writeFile("home/site/d.htm", kPage);
    writeFile("home/site/e.htm", kPage);
    QFile::setPermissions(tempPath("home/site/e.htm"), QFile::ReadOwner);
    frmSiteStats* w = open(m_first);
    showFolder(w, QStringLiteral("site"));
    // "d.htm" is left unticked and must come through unchanged.
    for (const char* name : {"a.htm", "b.php", "c.html", "e.htm"})
        tick(w, QLatin1String(name));
    // The spaces around the number must not reach the page: the block is compared with one built
    // for plain "5".
    w->txtSiteNumber->setText(QStringLiteral(" 5 "));
    w->txtDomain->setText(QStringLiteral("http://www.blue.example/index.html"));

    // The answers are used in the order of the list: No for "b.php", then OK for "c.html" and for
    // "e.htm". "a.htm" is changed without a message.
    DialogSeam::queueButton(platform::vbNo);
    DialogSeam::queueButton(platform::vbOK);
    DialogSeam::queueButton(platform::vbOK);
    QTest::mouseClick(w->cmdInsert, Qt::LeftButton);
    ASSERT_EQ(DialogSeam::shown().size(), 3);
    const QString folder = QDir::homePath() + "/site/";
    EXPECT_EQ(DialogSeam::shown().at(0).text,
              "File '" + folder + "b.php' is not a valid web page file, do you want to continue?");
    EXPECT_TRUE(DialogSeam::shown().at(1).text.startsWith("File '" + folder +
                                                          "c.html' was left unchanged: it holds the start"));
    EXPECT_EQ(DialogSeam::shown().at(2).text, "File '" + folder + "e.htm' was left unchanged: it is read-only.");

    const QByteArray block =
        vl::BuildTrackingCode(QStringLiteral("http://www.blue.example/index.html"), QStringLiteral("5")).toLatin1();
    // The expected block comes from the program's own BuildTrackingCode, so these two lines check
    // its content separately: the script address keeps the site's host but drops "index.html", and
    // the image address carries the site number.
    EXPECT_TRUE(block.contains("src=\"http://www.blue.example/tracking.js\""));
    EXPECT_TRUE(block.contains("<img src=\"http://127.0.0.1:8/p.pl?a=5&js=no\""));
    // The block goes straight before the closing body tag, after the line break that was already
    // there.
    EXPECT_EQ(readFile(folder + "a.htm"), "<html><body>\r\nHello\r\n" + block + "</body></html>");
    EXPECT_EQ(readFile(folder + "b.php"), kPage);
    EXPECT_EQ(readFile(folder + "c.html"), "<body><!-- Start of Orvel Site Stats Code -->half\r\n</body>");
    EXPECT_EQ(readFile(folder + "d.htm"), kPage);
    EXPECT_EQ(readFile(folder + "e.htm"), kPage);

    // Yes to the other page; then Remove takes the blocks out of both again.
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbOK);
    DialogSeam::queueButton(platform::vbOK);
    QTest::mouseClick(w->cmdInsert, Qt::LeftButton);
    EXPECT_EQ(readFile(folder + "b.php"), "<html><body>\r\nHello\r\n" + block + "</body></html>");
    // The half block is told again; the read-only page holds no block and is passed over.
    DialogSeam::queueButton(platform::vbOK);
    // One answer is enough here: unlike Insert, Remove does not ask about "b.php".
    QTest::mouseClick(w->cmdRemove, Qt::LeftButton);
    // Each removed block leaves its last line break.
    EXPECT_EQ(readFile(folder + "a.htm"), "<html><body>\r\nHello\r\n\r\n\r\n</body></html>");
    EXPECT_EQ(readFile(folder + "b.php"), "<html><body>\r\nHello\r\n\r\n</body></html>");
}

// The real browser engine logs in at the local server.
TEST_F(frmSiteStatsTest, EngineTestTheLoginReachesTheServer) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the xcb platform (run by the vl_ranking_display test under xvfb-run)";
    // The served folder stays empty. The test looks only at the request in the server's log, not
    // at the page that comes back.
    QDir().mkpath(tempPath("service"));
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startStaticHttpServer(server, tempPath("service"))) << server.errorString().toStdString();
    // Replaces the host from SetUp with the port the server really got. It must come before
    // open(), which sends the login at once.
    setSetting(ServiceSettings::kStatsHostValue, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    m_first->SaveSiteStats(QStringLiteral("Tom & Jerry"), QStringLiteral("pw"), {}, 1);
    open(m_first, true);
    QByteArray log;
    // The wait runs for at most 30 seconds and leaves the text it last read in log for the check
    // below.
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            log = server.output();
            return log.contains("GET /action/Login");
        },
        30000));
    // The request line holds the address as sent, so the spaces are still "%20" here. The blank
    // after "Login" shows that the query ends there.
    EXPECT_TRUE(log.contains(
        "GET /action/Login?userid=Tom%20%26%20Jerry&password=pw&bspid=1000&resid=42&eventSubmit_doLogin=Login "))
        << log.toStdString();
}
