/*
 * Drives the manual submission window with a fake browser in place of a real one, and checks what
 * it shows, opens and stores. SetUp writes the engine data and a profile to disk; open() loads
 * that profile, builds the window and leaves it in the fixture, where the helpers act on it by
 * node signals and toolbar keys. Edits go from the boxes to the window's account collection when
 * another node is clicked, and to Profile.dat on Save or Close, so tests compare the file's bytes
 * as well as the collection. The helpers dereference the window unchecked, so open() comes first.
 */
#include "vl/submission/frmSubmitManual.h"

#include "platform/DataProtection.h"
#include "platform/Folders.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QUrl>

using platform::ui::Node;
using platform::web::FakeWebBrowser;
using vl::frmSubmitManual;

namespace {

// A fixture that cannot be opened is recorded as a failure and yields an empty array; EXPECT is
// used because ASSERT cannot return from a function with a result.
QByteArray manualFixture(const QString& name) {
    QFile f(QStringLiteral(ORVEL_TEST_DATA_DIR "/manual/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// The tree as shown: a line per node, children indented by two blanks, in the order the tree shows them.
QStringList shownTree(platform::ui::TreeView* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        // The casts hold as long as the tree contains Node items alone. Two levels are walked, a
        // group and its engines, so a deeper node would not appear in the result.
        auto* top = static_cast<Node*>(tree->topLevelItem(i));
        out << top->text();
        for (Node* child = top->child(); child; child = child->next())
            out << "  " + child->text();
    }
    return out;
}

class frmSubmitManualTest : public orvel::test::OrvelTest {
protected:
    // The files must be in place before open() runs, because its default argument loads the
    // profile from disk at the moment of the call. A test that wants another profile seeds it
    // again before open().
    void SetUp() override {
        OrvelTest::SetUp();
        writeEngines(manualFixture("vl2engm.dat"));
        seedProfile(manualFixture("Profile.dat"));
    }

    // Deleting through the QPointer does nothing when no window is left. The help opener and
    // folder are static and outlast a test; the opener set by the help test refers to a list on
    // that test's stack, so it has to be taken out here.
    void TearDown() override {
        delete m_window.data();
        platform::ui::Help::setOpener({});
        platform::ui::Help::setFolder({});
        OrvelTest::TearDown();
    }

    // The path ends in a slash, so callers append the file name directly.
    static QString profileFolder(const QString& site = "Harbour Lights") {
        return vl::ProgramFolder() + "Projects/Bakeries/" + site + "/";
    }
    // A failing ASSERT in this helper leaves the helper alone; the test that called it goes on
    // with the failure recorded. The same holds for seedProfile.
    static void writeEngines(const QByteArray& bytes) {
        QFile f(platform::windowsFolder() + "vl2engm.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static void seedProfile(const QByteArray& bytes, const QString& site = "Harbour Lights") {
        // QFile creates a file but no folders, so the path has to exist before the open.
        QDir().mkpath(profileFolder(site));
        QFile f(profileFolder(site) + "Profile.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static std::shared_ptr<vl::clsProfile> loadProfile(const QString& site = "Harbour Lights") {
        auto profile = std::make_shared<vl::clsProfile>();
        // Project and site say which stored profile is meant, so both are set before GetSettings
        // reads it. Each call gives a fresh object, which is how tests read back what the window
        // wrote.
        profile->Project = "Bakeries";
        profile->WebSite = site;
        profile->GetSettings();
        return profile;
    }

    // Opens the window as the main window does: profile, Prepare, show.
    frmSubmitManual& open(std::shared_ptr<vl::clsProfile> profile = loadProfile()) {
        // A second open() in one test replaces the window, and a reference kept from the first
        // call is then dangling. The browser is also new, so its records start empty.
        delete m_window.data();
        m_browser = new FakeWebBrowser;
        m_window = new frmSubmitManual(m_browser);
        // Prepare builds the tree from the profile and opens the first engine's page, so the
        // profile has to be set before it.
        m_window->setProfile(std::move(profile));
        m_window->Prepare();
        m_window->show();
        return *m_window;
    }

    // The key is the shown name, both for an engine and for a group.
    Node* node(const QString& key) { return m_window->tvwEngine->nodes().item(key); }
    // Emits the signal alone and leaves the tree's selection as it was. The click handler works
    // from the node it is given, but the page buttons reopen the selected node, so a test that
    // goes on to press one also sets the selection.
    void click(const QString& key) { emit m_window->tvwEngine->nodeClick(node(key)); }
    void press(const QString& button) { m_window->tlbManu->clickByKey(button); }
    // The order is login name, password, last update, expiry, renewal status, cost; the expected
    // lists in the tests depend on it.
    QStringList loginBoxes() const {
        const frmSubmitManual& w = *m_window;
        return {w.txtLoginName->text(), w.txtPassword->text(), w.txtLastUpdate->text(),
                w.txtEpireDate->text(), w.txtRenewwal->text(), w.txtCost->text()};
    }
    // This panel shows the page's address, or the reason why no page could be opened.
    QString statusAddress() const { return m_window->staManualSubmit->panelText(1); }
    static QString errorLog() { return QString::fromLatin1(readFile(vl::ErrorLogPath())); }

    // The pointer turns null when the window is deleted, which lets TearDown and open() delete
    // without asking first.
    QPointer<frmSubmitManual> m_window;
    FakeWebBrowser* m_browser = nullptr;
};

// The profile lists Zeta, ClickMax, Alpha, IncludeNow and Mystery. Zeta is a free engine, so the
// free group comes first although Alpha, its first child after sorting, is third in the profile.
TEST_F(frmSubmitManualTest, GroupsEnginesByKindAndOpensTheFirstEnginesLoginPage) {
    frmSubmitManual& w = open();
    EXPECT_EQ(w.windowTitle(), "Manual Submit");
    EXPECT_TRUE(w.isVisible());

    // Groups in the order of their first account; engines sorted within a group. "ppc" in lower case is
    // still a pay-per-click engine; "Mystery Engine" has no record and stays with the engine before it.
    EXPECT_EQ(shownTree(w.tvwEngine),
              (QStringList{"Free Manual Submit Engines", "  Alpha Search", "  Zeta Directory", "Pay Per Click Engines",
                           "  ClickMax", "Pay Per Inclusion Engines", "  IncludeNow", "  Mystery Engine"}));
    for (const char* group : {"Free Manual Submit Engines", "Pay Per Click Engines", "Pay Per Inclusion Engines"})
        EXPECT_TRUE(node(group)->expanded()) << group;

    // The engine records as this window reads them.
    const vl::AccountCollection& accounts = *w.accounts();
    struct Expected {
        QString name, type, home, addURL, loginURL, tips;
    };
    // The rows follow the profile's account order, not the tree's. IncludeNow's script address is
    // read as it stands; it is refused later, when the page is to be opened.
    const Expected expected[] = {
        {"Zeta Directory", "Eng", "http://zeta.example/", "http://zeta.example/add", "http://zeta.example/members",
         "Choose the deepest category that fits."},
        {"ClickMax", "ppc", "http://clickmax.example/", "http://clickmax.example/signup",
         "https://clickmax.example/account", "Bid on your main keywords first."},
        {"Alpha Search", "Eng", "http://alpha.example/", "http://alpha.example/add", "http://alpha.example/login",
         "Alpha reviews sites by hand."},
        {"IncludeNow", "PPI", "http://includenow.example/", "javascript:alert(document.cookie)",
         "http://includenow.example/login", ""},
        {"Mystery Engine", "", "", "", "", ""},
    };
    // A wrong count has to stop the test, since the loop goes on to fetch accounts 1 to 5. The
    // collection counts from one, hence i + 1 below.
    ASSERT_EQ(accounts.count(), 5);
    for (int i = 0; i < 5; ++i) {
        const vl::clsEngines& e = *accounts.item(i + 1)->EngineObject;
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(QStringList({e.Name, e.EngineType, e.Home, e.AddURL, e.LoginURL, e.SubmitTips}),
                  QStringList({expected[i].name, expected[i].type, expected[i].home, expected[i].addURL,
                               expected[i].loginURL, expected[i].tips}));
        EXPECT_EQ(e.Description, "") << "read by the profile editor only";
    }

    // The first engine as shown is selected and its login page opened.
    EXPECT_EQ(w.tvwEngine->selectedItem(), node("Alpha Search"));
    EXPECT_EQ(w.currentEngine(), "Alpha Search");
    // The window loads a blank page before the first engine's page. The back and forward test
    // relies on these two history entries.
    EXPECT_EQ(m_browser->navigations(), (QStringList{"about:blank", "http://alpha.example/login"}));
    EXPECT_EQ(loginBoxes(), (QStringList{"ada", "alpha-old", "01/02/2004", "31/12/2004", "Manual", "25.00"}));
    EXPECT_EQ(w.txtSubmitTips->toPlainText(), "Alpha reviews sites by hand.");
    EXPECT_EQ(w.txtPassword->echoMode(), QLineEdit::Password);

    // The profile's site data to copy by hand.
    EXPECT_EQ(w.txtCategory->text(), "Business-Food");
    EXPECT_EQ(w.txtTitle->text(), "Harbour Lights Bakery");
    EXPECT_EQ(w.txtKeywords->toPlainText(), "bread cakes harbour");
    EXPECT_EQ(w.txtDescription->toPlainText(), "Fresh bread every morning.");
    EXPECT_TRUE(w.txtTitle->isReadOnly());
    EXPECT_TRUE(w.txtDescription->isReadOnly());
    // Stops here on a wrong count, because the next lines fetch items 1 and 2.
    ASSERT_EQ(w.lvwSiteURL->listItems().count(), 2);
    EXPECT_EQ(w.lvwSiteURL->listItems().item(1)->text(), "http://www.harbour.example/");
    EXPECT_EQ(w.lvwSiteURL->listItems().item(2)->text(), "http://www.harbour.example/cakes.html");
    EXPECT_EQ(w.TabEngine->tabKey(w.TabEngine->selectedIndex()), "Login");
    EXPECT_EQ(errorLog(), "");
}

// Clicking another node moves the edits of the engine being left into the account collection. The
// lookup by "alpha search" also shows that account keys ignore case.
TEST_F(frmSubmitManualTest, EditedRenewalStatusIsKeptAndSavedWithAProtectedPassword) {
    frmSubmitManual& w = open();
    w.txtRenewwal->setText("Renewed by phone");
    w.txtPassword->setText("n3w&secret");
    click("Zeta Directory");

    const auto& alpha = w.accounts()->item("alpha search");
    EXPECT_EQ(alpha->RenewalStatus, "Renewed by phone");
    EXPECT_EQ(alpha->ExpireDate, "31/12/2004");
    EXPECT_EQ(alpha->Password, "n3w&secret");
    EXPECT_EQ(loginBoxes(), (QStringList{"", "", "", "", "", ""})) << "Zeta has no account details yet";
    EXPECT_EQ(m_browser->navigations().last(), "http://zeta.example/members");
    // Byte equality shows that leaving an engine touches memory alone.
    EXPECT_EQ(readFile(profileFolder() + "Profile.dat"), manualFixture("Profile.dat")) << "nothing written before Save";

    // No click follows this edit, so Save itself has to take over the boxes of the current engine
    // before it writes; the read back at the end finds "zeta-user".
    w.txtLoginName->setText("zeta-user");
    press("Save");

    // Every password that is set is protected; with them masked the file is the reviewed one.
    QList<QByteArray> lines = readFile(profileFolder() + "Profile.dat").split('\n');
    QStringList passwords;
    for (QByteArray& line : lines) {
        if (!line.startsWith("Password="))
            continue;
        // "Password=" is nine characters long, and splitting at the line feed leaves the carriage
        // return: "Password=abc\r" gives "abc".
        const QString stored = QString::fromLatin1(line.mid(9).chopped(1));
        if (stored.isEmpty()) { // nothing to protect
            passwords << "";
            continue;
        }
        EXPECT_TRUE(platform::isProtectedText(stored)) << line.constData();
        passwords << platform::unprotectText(stored);
        // The loop variable is a reference, so the mask replaces the line in the list and the
        // comparison does not depend on the protected form of the text.
        line = "Password=<protected>\r";
    }
    // Joining with the separator used for the split restores the file, so apart from the masked
    // passwords each byte is compared.
    EXPECT_EQ(lines.join('\n').toStdString(), manualFixture("Profile.saved.dat").toStdString());
    EXPECT_EQ(passwords, (QStringList{"n3w&secret", "", "", "", ""}));

    // Read back through the profile.
    const auto back = loadProfile()->LoadMEngLoginDetail();
    // The load gives an optional, so it is checked before the arrow operator is used on it.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->item("Alpha Search")->Password, "n3w&secret");
    EXPECT_EQ(back->item("Alpha Search")->RenewalStatus, "Renewed by phone");
    EXPECT_EQ(back->item("Zeta Directory")->LoginName, "zeta-user");
    EXPECT_EQ(errorLog(), "");
}

// The account boxes are saved into the profile's file: what they take is what comes back, never more than
// the file reads back (a password is stored protected).
TEST_F(frmSubmitManualTest, WhatTheAccountBoxesTakeComesBackWhole) {
    // 600 letters, and 200 euro signs of three bytes or 600 bytes, are more than the boxes are
    // expected to keep.
    frmSubmitManual& w = open();
    for (QLineEdit* box : {w.txtLoginName, w.txtLastUpdate, w.txtEpireDate, w.txtRenewwal, w.txtCost}) {
        box->clear();
        box->insert(QString(600, u'a')); // as a paste puts it in
    }
    w.txtPassword->clear();
    w.txtPassword->insert(QString(200, QChar(0x20AC))); // three bytes each
    // Read after the boxes have applied their limits: the stored values are compared with what the
    // boxes kept, not with what was put in.
    const QStringList shown = loginBoxes();
    press("Save");
    const auto back = loadProfile()->LoadMEngLoginDetail();
    ASSERT_TRUE(back.has_value());
    const auto& alpha = back->item("Alpha Search");
    EXPECT_EQ(QStringList({alpha->LoginName, alpha->Password, alpha->LastUpdate, alpha->ExpireDate,
                           alpha->RenewalStatus, alpha->Cost}),
              shown);
    // An empty password box would match an empty stored password, so the comparison above needs
    // this check to mean something.
    EXPECT_FALSE(alpha->Password.isEmpty());
}

TEST_F(frmSubmitManualTest, GroupNodeStoresThePreviousEditsAndOpensNothing) {
    frmSubmitManual& w = open();
    // Counted before the click, so that a page opened for the group node would show as a
    // difference.
    const int opened = int(m_browser->navigations().size());
    w.txtCost->setText("30.00");
    click("Pay Per Click Engines");
    EXPECT_EQ(w.accounts()->item("Alpha Search")->Cost, "30.00");
    EXPECT_EQ(w.txtCost->text(), "30.00") << "the Login tab keeps showing them";
    EXPECT_EQ(m_browser->navigations().size(), opened);
    EXPECT_EQ(w.currentEngine(), "Pay Per Click Engines");

    // Edits typed while a group is current go nowhere.
    w.txtCost->setText("99.99");
    click("ClickMax");
    // Still 30.00: leaving the group node must not write the typed 99.99 back to Alpha, the engine
    // shown before it.
    EXPECT_EQ(w.accounts()->item("Alpha Search")->Cost, "30.00");
    EXPECT_EQ(w.accounts()->item("ClickMax")->Cost, "0.10 a click");
    EXPECT_EQ(w.txtCost->text(), "0.10 a click");
}

TEST_F(frmSubmitManualTest, PageButtonsChooseThePageAndReopenTheSelectedEngine) {
    frmSubmitManual& w = open();
    struct Step {
        const char* button;
        frmSubmitManual::PageMode mode;
        QString opened;
    };
    // The window starts in Login mode, so each press, beginning with New, changes the mode. Alpha
    // stays selected throughout, and the last step returns to Login.
    const Step steps[] = {
        {"New", frmSubmitManual::PageMode::AddURL, "http://alpha.example/add"},
        {"Home", frmSubmitManual::PageMode::Home, "http://alpha.example/"},
        {"Login", frmSubmitManual::PageMode::Login, "http://alpha.example/login"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        m_browser->clearRecords();
        press(s.button);
        EXPECT_EQ(w.pageMode(), s.mode);
        EXPECT_EQ(m_browser->navigations(), QStringList{s.opened});
    }

    // The mode stays for the next engine clicked.
    press("New");
    // Drops the record of Alpha's page, which pressing New has just reopened, so that ClickMax's
    // page alone is compared.
    m_browser->clearRecords();
    click("ClickMax");
    EXPECT_EQ(m_browser->navigations(), QStringList{"http://clickmax.example/signup"});

    // An address of another scheme from the engine data never reaches the browser; the window says so.
    m_browser->clearRecords();
    click("IncludeNow");
    // The blank page takes the place of the previous engine's, so no form of ClickMax stays up
    // under IncludeNow's name.
    EXPECT_EQ(m_browser->calls(), QStringList{"Navigate about:blank"});
    EXPECT_EQ(w.currentEngine(), "IncludeNow");
    EXPECT_EQ(statusAddress(), "The submit page address of IncludeNow cannot be opened here.");
    m_browser->clearRecords();

    // With a group selected only the mode changes.
    w.tvwEngine->setSelectedItem(node("Pay Per Click Engines"));
    press("Home");
    EXPECT_EQ(w.pageMode(), frmSubmitManual::PageMode::Home);
    // Covers both the change of selection and the button, since the records were cleared before
    // either.
    EXPECT_TRUE(m_browser->calls().isEmpty());
}

// The window opens in Login mode: an engine without a login page says so in the window, and shows a
// blank page in place of the previous engine's form; its other pages still open.
TEST_F(frmSubmitManualTest, AnEngineWithoutTheChosenPageSaysSo) {
    // Replaces the profile from SetUp before open() loads it. "Not Chosen" has a home page in the
    // engine data but no login page.
    seedProfile("[MenuEngine]\r\n1=Alpha Search\r\n2=Not Chosen\r\nNumEngine=2\r\n");
    frmSubmitManual& w = open();
    EXPECT_EQ(w.pageMode(), frmSubmitManual::PageMode::Login);
    // The selection is set along with the click signal because press("Home") further down reopens
    // the selected node.
    w.tvwEngine->setSelectedItem(node("Alpha Search"));
    click("Alpha Search");
    EXPECT_EQ(m_browser->LocationURL(), "http://alpha.example/login");
    m_browser->clearRecords();
    w.tvwEngine->setSelectedItem(node("Not Chosen"));
    click("Not Chosen");
    EXPECT_EQ(m_browser->navigations(), QStringList{"about:blank"});
    EXPECT_EQ(m_browser->LocationURL(), "about:blank");
    EXPECT_EQ(statusAddress(), "Not Chosen has no login page address. Try the other page buttons.");
    // The blank page loaded: the status bar still says why it is blank.
    emit m_browser->DownloadComplete();
    EXPECT_EQ(statusAddress(), "Not Chosen has no login page address. Try the other page buttons.");
    m_browser->clearRecords();
    press("Home");
    EXPECT_EQ(m_browser->navigations(), QStringList{"http://notchosen.example/"});
    emit m_browser->DownloadComplete();
    // Once a real page has loaded the panel is emptied; the message is held for the blank page
    // alone.
    EXPECT_EQ(statusAddress(), "");
}

TEST_F(frmSubmitManualTest, BackAndForwardFollowTheBrowsersCommandState) {
    frmSubmitManual& w = open();
    // about:blank, then Alpha's login page: one page behind.
    EXPECT_TRUE(w.canGoBack());
    EXPECT_FALSE(w.canGoForward());

    m_browser->clearRecords();
    press("Forward");
    EXPECT_TRUE(m_browser->calls().isEmpty()) << "nothing ahead";
    press("Back");
    EXPECT_EQ(m_browser->calls(), QStringList{"GoBack"});
    EXPECT_FALSE(w.canGoBack());
    EXPECT_TRUE(w.canGoForward());
    press("Back");
    EXPECT_EQ(m_browser->calls(), QStringList{"GoBack"}) << "nothing behind";
    press("Forward");
    press("Stop");
    press("Refresh");
    // The calls add up since clearRecords, so the Back and Forward pressed with nowhere to go are
    // seen to have left no entry.
    EXPECT_EQ(m_browser->calls(), (QStringList{"GoBack", "GoForward", "Stop", "Refresh"}));
    EXPECT_EQ(m_browser->LocationURL(), "http://alpha.example/login");

    // Other commands are ignored.
    emit m_browser->CommandStateChange(-1, false);
    EXPECT_TRUE(w.canGoBack());
}

TEST_F(frmSubmitManualTest, BrowserEventsDriveTheStatusBarAndProgress) {
    frmSubmitManual& w = open();
    EXPECT_EQ(statusAddress(), "http://alpha.example/login");
    bool cancel = false;
    // The blank page is recognised whatever its letter case, and the address in the panel stays.
    emit m_browser->BeforeNavigate2("About:Blank", &cancel);
    EXPECT_EQ(statusAddress(), "http://alpha.example/login");
    emit m_browser->BeforeNavigate2("http://alpha.example/signin?user=ada&pass=secret", &cancel);
    EXPECT_EQ(statusAddress(), "http://alpha.example/signin") << "a query may carry a password";
    // The window may veto a navigation through this flag; here it must leave it alone.
    EXPECT_FALSE(cancel);

    QProgressBar* bar = w.pgrManual;
    struct Case {
        int progress, max, value, maximum;
    };
    // The cases run in order on one bar and build on each other: 250 of 100 leaves the 30 from the
    // case before, -1 gives 0, and 10 with maximum 0 moves the value but keeps the 200 taken
    // earlier.
    const Case cases[] = {
        {30, 100, 30, 100}, {250, 100, 30, 100}, // beyond the maximum: stays
        {0, 100, 0, 100},   {50, 200, 50, 200},  // a new maximum is taken
        {-1, 200, 0, 200},  {10, 0, 10, 200},    // a maximum the bar refuses is passed over
    };
    for (const Case& c : cases) {
        emit m_browser->ProgressChange(c.progress, c.max);
        EXPECT_EQ(bar->value(), c.value) << c.progress << "/" << c.max;
        EXPECT_EQ(bar->maximum(), c.maximum) << c.progress << "/" << c.max;
    }
    emit m_browser->DownloadBegin();
    EXPECT_EQ(bar->value(), 0);
    // Gives the bar a value other than zero, so that the reset at the end of the download can be
    // seen.
    emit m_browser->ProgressChange(40, 200);
    emit m_browser->DownloadComplete();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(statusAddress(), "");
}

TEST_F(frmSubmitManualTest, HelpOpensTheToolbarsAndThePicturesTopics) {
    QList<QUrl> opened;
    // Collects the addresses in place of a real viewer. The lambda refers to a local list, so it
    // must not be called after this test; TearDown removes it.
    platform::ui::Help::setOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    platform::ui::Help::setFolder(tempPath("help"));
    writeFile("help/index.html", "<html></html>");
    writeFile("help/450.html", "<html></html>");
    writeFile("help/1290.html", "<html></html>");
    frmSubmitManual& w = open();

    press("Help");
    EXPECT_EQ(w.helpTopic(), 450);
    QTest::mouseClick(w.imgHelp, Qt::LeftButton);
    EXPECT_EQ(w.helpTopic(), 1290);
    // Checked first because both entries are indexed next.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toLocalFile(), tempPath("help/450.html"));
    EXPECT_EQ(opened[1].toLocalFile(), tempPath("help/1290.html"));
}

TEST_F(frmSubmitManualTest, ProfileWithoutEnginesOrFileShowsAnEmptyTree) {
    frmSubmitManual& w = open();
    // The window is first filled from the full profile, so the loop can show that Prepare empties
    // the tree yet leaves the typed name and the tips as they were.
    w.txtLoginName->setText("typed");
    const QString tips = w.txtSubmitTips->toPlainText();

    // A profile whose file does not exist, then one without manual engines.
    seedProfile("[Web Site Info]\r\nTitle=Empty\r\n", "No Engines");
    for (const QString& site : {QString("Never Saved"), QString("No Engines")}) {
        SCOPED_TRACE(site.toStdString());
        m_browser->clearRecords();
        w.setProfile(loadProfile(site));
        w.Prepare();
        EXPECT_EQ(w.tvwEngine->nodes().count(), 0);
        EXPECT_TRUE(m_browser->calls().isEmpty());
        EXPECT_EQ(w.txtLoginName->text(), "typed");
        EXPECT_EQ(w.txtSubmitTips->toPlainText(), tips);
    }
    EXPECT_EQ(errorLog(), "");
}

TEST_F(frmSubmitManualTest, PrepareAgainDropsUnsavedEdits) {
    frmSubmitManual& w = open();
    w.txtRenewwal->setText("unsaved");
    // Moves the edit into the window's account collection, so Prepare has to replace the
    // collection and not just refill the boxes.
    click("Zeta Directory");
    w.setProfile(loadProfile());
    w.Prepare();
    EXPECT_EQ(w.accounts()->item("Alpha Search")->RenewalStatus, "Manual");
    EXPECT_EQ(w.txtRenewwal->text(), "Manual");
    EXPECT_EQ(readFile(profileFolder() + "Profile.dat"), manualFixture("Profile.dat"));
}

TEST_F(frmSubmitManualTest, ClosingSavesTheAccounts) {
    frmSubmitManual& w = open();
    w.txtLastUpdate->setText("14/12/2026");
    press("Close");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(loadProfile()->LoadMEngLoginDetail()->item("Alpha Search")->LastUpdate, "14/12/2026");

    // Without its engine data the accounts still save; their engines open nothing.
    QFile::remove(platform::windowsFolder() + "vl2engm.dat");
    // open() deletes the first window here, so w must not be used from this point on.
    frmSubmitManual& again = open();
    EXPECT_EQ(again.tvwEngine->nodes().count(), 5) << "no kind: every engine stands alone";
    EXPECT_EQ(m_browser->navigations(), QStringList{"about:blank"});
    again.close();
    EXPECT_EQ(errorLog(), "");
}

TEST_F(frmSubmitManualTest, LayoutKeepsAMinimumHeightAndFollowsTheSplitters) {
    frmSubmitManual& w = open();
    // Asks for far less than the minimum, so the height that results is the window's own limit.
    w.resize(w.width(), 40);
    EXPECT_EQ(w.height(), platform::ui::twipsToPixels(2500));

    w.resize(900, 600);
    // The offsets are rounded to whole pixels: at fifteen twips a pixel, 10 twips are 0.67 and
    // become 1, and 200 are 13.33 and become 13.
    const int left = w.picSpliterVertical->x() + w.picSpliterVertical->width() + 1; // 10 twips
    EXPECT_EQ(w.wbsSubmit->x(), left);
    EXPECT_EQ(w.wbsSubmit->width(), 900 - left - 13); // 200 twips
    EXPECT_EQ(w.fraLeft->width(), w.picSpliterVertical->x());

    // Dragging the vertical splitter moves the pane's edge and the browser with it.
    QWidget* splitter = w.picSpliterVertical;
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 10));
    // Built by hand so that the event carries the left button as held down. The pointer goes from
    // 1 to 61, sixty pixels to the right.
    QMouseEvent move(QEvent::MouseMove, QPointF(61, 10), splitter->mapToGlobal(QPointF(61, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(splitter, &move);
    // Taken before the release, so the later checks show that the pane and the browser settle
    // where the splitter was dropped.
    const int dropped = splitter->x();
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(1, 10));
    EXPECT_GT(dropped, left);
    EXPECT_EQ(w.fraLeft->width(), dropped);
    EXPECT_EQ(w.wbsSubmit->x(), dropped + w.picSpliterVertical->width() + 1);
}

} // namespace
