/*
 * Drives the preference dialog as a user would and compares its boxes, its messages and the stored
 * settings. A typical test stores values in the registry, opens the dialog, types or clicks,
 * presses OK and reads the registry back. Message boxes go through DialogSeam, where a test queues
 * the answer before the action that asks for it and then inspects what was shown. OK checks the
 * boxes before it stores anything, so a refused entry must leave the registry as it was and the
 * dialog open on the box at fault.
 */
#include "vl/foundation/frmPreference.h"

#include "platform/DataProtection.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/ui/ControlInfo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "platform/ui/TabbedDialog.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <memory>

namespace registry = platform::registry;
using platform::RegistryRoot;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;
using platform::ui::MsgBoxIcon;
using platform::ui::ShownDialog;

namespace {

constexpr RegistryRoot HKCU = RegistryRoot::CurrentUser;
const QString kPrefs = QStringLiteral("Software\\Korrindale\\Orvel Submission V7\\Preference");

class frmPreferenceTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
    }
    // The dialog goes first, while the objects it works with still exist. The check on the seam
    // then makes a test fail if a message came up that it had not prepared for, even when the test
    // itself looked at nothing but the registry.
    void TearDown() override {
        m_dialog.reset();
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        DialogSeam::reset();
        SetPreferenceInstance(nullptr);
        vl::CloseLogs();
        OrvelTest::TearDown();
    }

    // The new dialog is built before the assignment destroys the old one. Pointers and references
    // to controls from an earlier opening are dead after this call, so tests that open repeatedly
    // look their controls up again.
    frmPreference& open() {
        m_dialog = std::make_unique<frmPreference>();
        m_dialog->show();
        return *m_dialog;
    }

    // Controls of one array share an object name and differ only in their index; a control outside
    // an array is found with -1. Thus optProxy needs 1 or 2, while txtProxy needs no index.
    template <typename T> T* find(const QString& name, int index = -1) const {
        for (T* control : m_dialog->findChildren<T*>(name))
            if (platform::ui::controlIndex(control) == index)
                return control;
        ADD_FAILURE() << "no control " << name.toStdString() << " " << index;
        return nullptr;
    }
    QLineEdit* edit(const QString& name) const { return find<QLineEdit>(name); }
    QCheckBox* check(const QString& name, int index = -1) const { return find<QCheckBox>(name, index); }
    platform::ui::TabbedDialog* tabs() const { return find<platform::ui::TabbedDialog>("sstPreference"); }

    // Types into a box as a user does: what was there is replaced.
    static void type(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // Clicks instead of setting the state directly, so that the dialog's click handling runs as it
    // does for a user. A box already in the wanted state is left alone, since a click would turn
    // it over.
    void setChecked(QCheckBox* box, bool on) const {
        if (box->isChecked() != on)
            box->click();
    }
    void pressOK() const { QTest::mouseClick(find<QPushButton>("cmdOK"), Qt::LeftButton); }

    static void store(const QString& name, const QString& value) {
        ASSERT_TRUE(registry::setString(HKCU, kPrefs, name, value));
    }
    // The marker tells a value that was never stored from one stored as empty text. Direct access,
    // for example, stores Proxy as "", which must not pass for missing.
    static QString stored(const QString& name) { return registry::readString(HKCU, kPrefs, name, "<missing>", -1); }
    // A log that was never created counts as empty, so a test can compare with "" whether or not
    // the file exists.
    QByteArray errorLog() const {
        return QFile::exists(vl::ErrorLogPath()) ? readFile(vl::ErrorLogPath()) : QByteArray();
    }

    // The one message shown since the seam was last cleared, checked for the dialog's common layout.
    static ShownDialog onlyMessage() {
        EXPECT_EQ(DialogSeam::shown().size(), 1);
        return DialogSeam::lastShown();
    }
    // Covers a refused entry as a whole: one critical message with a single OK button, then the
    // dialog still open with the right tab and box in front. The texts are the built-in English
    // ones, so a test with another language compares the message itself.
    void expectCriticalMessage(const QString& text, int tab, const QString& focusName) const {
        const ShownDialog box = onlyMessage();
        EXPECT_EQ(box.kind, DialogKind::MessageBox);
        EXPECT_EQ(box.title, "Configuration");
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, MsgBoxIcon::Critical);
        EXPECT_EQ(box.buttons, QList<int>{platform::vbOK});
        expectStillOpenOn(tab, focusName);
    }
    // Asks the dialog for its own focus child instead of the application's focus widget, so the
    // result does not depend on the test window being active. The ASSERT keeps the last line from
    // reading through a null pointer.
    void expectStillOpenOn(int tab, const QString& focusName) const {
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(tabs()->tab(), tab);
        ASSERT_NE(m_dialog->focusWidget(), nullptr);
        EXPECT_EQ(m_dialog->focusWidget()->objectName(), focusName);
    }
    // Also demands that no message was shown since the seam was last reset. A case in which a
    // question was answered with Yes therefore can't use it and checks the visibility itself.
    void expectClosedWithOk() const {
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_TRUE(m_dialog->okPressed());
        EXPECT_TRUE(DialogSeam::shown().isEmpty());
    }

    std::unique_ptr<frmPreference> m_dialog;
};

TEST_F(frmPreferenceTest, OpensOnTheStoredValuesInAFreshProgramWideInstance) {
    store("AccessType", "2");
    store("Proxy", "proxy.local");
    store("Port", "3128");
    store("Auth_Username", "pu");
    // One password is stored as plain text and the other protected, as the dialog has to show both
    // correctly.
    store("Auth_Password", "legacy-pw");
    store("SMTPServer", "mail.local");
    store("SMTPAuthentication", "1");
    store("SMTPUsername", "su");
    store("SMTPPassword", platform::protectText("smtp-pw"));
    store("ReporterName", "Ann");
    store("WebSite", "http://ann.example");
    store("Connections", "25");
    store("TimeOut", "45");
    store("UpdateEngineData", "1");
    store("LoadScheduler", "1");
    store("HTTPAgent", "Agent/3");
    g_oPreference().setProxy("earlier");
    // Holding the shared pointer keeps the old object alive. Its address can't be reused for the
    // new one, which makes the later comparison of the two pointers reliable, and its old proxy
    // can still be read.
    const std::shared_ptr<clsPreference> earlier = g_oPreferenceInstance();

    frmPreference& dialog = open();
    EXPECT_EQ(dialog.windowTitle(), "Configuration");
    EXPECT_EQ(tabs()->tab(), 0);
    EXPECT_EQ(tabs()->tabCount(), 4);
    EXPECT_TRUE(find<QRadioButton>("optProxy", 2)->isChecked());
    for (const QString name : {"txtProxy", "txtPort", "txtHTTPUsername", "txtHTTPPassword"})
        EXPECT_TRUE(edit(name)->isEnabled()) << name.toStdString();
    EXPECT_EQ(edit("txtProxy")->text(), "proxy.local");
    EXPECT_EQ(edit("txtPort")->text(), "3128");
    EXPECT_EQ(edit("txtHTTPUsername")->text(), "pu");
    EXPECT_EQ(edit("txtHTTPPassword")->text(), "legacy-pw");
    EXPECT_EQ(edit("txtHTTPPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("txtMailServer")->text(), "mail.local");
    EXPECT_EQ(edit("txtSMTPPort")->text(), "25");
    EXPECT_TRUE(check("chkSMTPAuth")->isChecked());
    EXPECT_EQ(edit("txtSMTPUsername")->text(), "su");
    EXPECT_EQ(edit("txtSMTPPassword")->text(), "smtp-pw");
    EXPECT_TRUE(edit("txtSMTPPassword")->isEnabled());
    EXPECT_EQ(edit("txtReporterName")->text(), "Ann");
    EXPECT_EQ(edit("txtReporterWeb")->text(), "http://ann.example");
    EXPECT_EQ(edit("txtLogoURL")->text(), "http://");
    EXPECT_EQ(edit("txtConnections")->text(), "25");
    EXPECT_EQ(edit("txtTimeOut")->text(), "45");
    EXPECT_TRUE(check("chkUpdateEngineData")->isChecked());
    EXPECT_FALSE(check("chkKeepProfileField")->isChecked());
    EXPECT_TRUE(check("chkSchedulerStartUp")->isChecked());
    EXPECT_EQ(edit("txtHTTPAgent")->text(), "Agent/3");

    EXPECT_NE(g_oPreferenceInstance(), earlier);
    EXPECT_EQ(g_oPreference().Proxy(), "proxy.local");
    EXPECT_EQ(earlier->Proxy(), "earlier");
    EXPECT_EQ(errorLog(), "");
}

// A stored login is left out of the boxes while authentication is off, and not merely greyed out.
// The clicks then show that the check box alone switches the two boxes on and off.
TEST_F(frmPreferenceTest, SmtpLoginIsShownOnlyWhenAuthenticationIsOn) {
    store("SMTPAuthentication", "0");
    store("SMTPUsername", "su");
    store("SMTPPassword", "pw");
    open();
    QCheckBox* auth = check("chkSMTPAuth");
    EXPECT_FALSE(auth->isChecked());
    EXPECT_EQ(edit("txtSMTPUsername")->text(), "");
    EXPECT_EQ(edit("txtSMTPPassword")->text(), "");
    EXPECT_FALSE(edit("txtSMTPUsername")->isEnabled());
    EXPECT_FALSE(edit("txtSMTPPassword")->isEnabled());
    auth->click();
    EXPECT_TRUE(edit("txtSMTPUsername")->isEnabled());
    EXPECT_TRUE(edit("txtSMTPPassword")->isEnabled());
    auth->click();
    EXPECT_FALSE(edit("txtSMTPUsername")->isEnabled());
}

// With nothing stored, option 1, direct access, is chosen and the four proxy boxes are closed.
// Both directions are tested, so the boxes must close again and not just open.
TEST_F(frmPreferenceTest, ProxyBoxesFollowTheChosenAccess) {
    open();
    EXPECT_TRUE(find<QRadioButton>("optProxy", 1)->isChecked());
    const QStringList boxes = {"txtProxy", "txtPort", "txtHTTPUsername", "txtHTTPPassword"};
    for (const QString& name : boxes)
        EXPECT_FALSE(edit(name)->isEnabled()) << name.toStdString();
    // The point matters: a click without one lands in the middle of the widget, and a radio button
    // reacts only on its indicator and label. In a wide button with a short label the middle can
    // miss both.
    QTest::mouseClick(find<QRadioButton>("optProxy", 2), Qt::LeftButton, {}, QPoint(6, 6));
    for (const QString& name : boxes)
        EXPECT_TRUE(edit(name)->isEnabled()) << name.toStdString();
    QTest::mouseClick(find<QRadioButton>("optProxy", 1), Qt::LeftButton, {}, QPoint(6, 6));
    for (const QString& name : boxes)
        EXPECT_FALSE(edit(name)->isEnabled()) << name.toStdString();
}

// The stored word is matched without regard to case. Each case gets a new dialog, so "Middle"
// after "TOP&BOTTOM" shows the initial state, top on and bottom off, and not the state of the case
// before.
TEST_F(frmPreferenceTest, LogoPositionIsShownByItsTwoBoxes) {
    const struct {
        QString stored;
        bool top, bottom;
    } cases[] = {
        {"Top", true, false},
        {"bottom", false, true},
        {"TOP&BOTTOM", true, true},
        {"Middle", true, false}, // no match: the boxes keep their designer state
    };
    for (const auto& c : cases) {
        store("LogoPosition", c.stored);
        open();
        EXPECT_EQ(check("chkLogoPosition", 0)->isChecked(), c.top) << c.stored.toStdString();
        EXPECT_EQ(check("chkLogoPosition", 1)->isChecked(), c.bottom) << c.stored.toStdString();
    }
}

// Only options 1 and 2 exist, so 3 and 0 raise an error while the boxes are being filled. The
// error is logged, the dialog still appears, and the boxes not yet reached keep their initial
// values: port 80, 10 connections, time out 30.
TEST_F(frmPreferenceTest, AccessTypeWithoutAnOptionStopsTheFilling) {
    for (const QString accessType : {"3", "0"}) {
        // The second round compares the whole log, so the line from the first has to go. Closing
        // the logs afterwards keeps the next entry from going to a handle on the deleted file.
        QFile::remove(vl::ErrorLogPath());
        vl::CloseLogs();
        store("AccessType", accessType);
        store("Proxy", "proxy.local");
        store("Connections", "25");
        store("TimeOut", "45");
        store("WebSite", "http://ann.example");
        store("LogoPosition", "Bottom");
        open();
        EXPECT_EQ(errorLog(), "frmPrefence_Form_Load error:  Control array element '" + accessType.toUtf8() +
                                  "' doesn't exist\r\n");
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_TRUE(find<QRadioButton>("optProxy", 1)->isChecked());
        EXPECT_EQ(edit("txtProxy")->text(), "");
        EXPECT_EQ(edit("txtPort")->text(), "80");
        EXPECT_EQ(edit("txtConnections")->text(), "10");
        EXPECT_EQ(edit("txtTimeOut")->text(), "30");
        EXPECT_EQ(edit("txtReporterWeb")->text(), "http://");
        EXPECT_TRUE(check("chkLogoPosition", 0)->isChecked());
        EXPECT_FALSE(check("chkLogoPosition", 1)->isChecked());
        // The instance itself was read in full.
        EXPECT_EQ(g_oPreference().Connections(), 25);
    }
}

TEST_F(frmPreferenceTest, OkStoresEveryBoxAndCloses) {
    open();
    // Must come before the typing, because the proxy boxes are disabled under direct access and a
    // disabled box takes no keys. The click on chkSMTPAuth further down does the same for the SMTP
    // login.
    find<QRadioButton>("optProxy", 2)->click();
    type(edit("txtProxy"), "proxy.local");
    type(edit("txtPort"), "3128");
    type(edit("txtHTTPUsername"), "pu");
    type(edit("txtHTTPPassword"), "proxy-pw");
    type(edit("txtMailServer"), "mail.local");
    type(edit("txtSMTPPort"), "587");
    check("chkSMTPAuth")->click();
    type(edit("txtSMTPUsername"), "su");
    type(edit("txtSMTPPassword"), "smtp-pw");
    type(edit("txtReporterName"), "Ann");
    type(edit("txtCompanyName"), "Ann & Co");
    type(edit("txtReporterEmail"), "ann@example.com");
    type(edit("txtReporterWeb"), "ann.example");
    type(edit("txtLogoURL"), "https://ann.example/logo.png");
    setChecked(check("chkLogoPosition", 1), true);
    type(edit("txtConnections"), "20");
    type(edit("txtTimeOut"), "60");
    check("chkUpdateEngineData")->click();
    check("chkKeepProfileField")->click();
    type(edit("txtHTTPAgent"), "Agent/4");
    pressOK();

    expectClosedWithOk();
    const struct {
        const char* name;
        const char* value;
    } expected[] = {
        {"AccessType", "2"},
        {"Proxy", "proxy.local"},
        {"Port", "3128"},
        {"Auth_Username", "pu"},
        {"SMTPServer", "mail.local"},
        {"SMTPPort", "587"},
        {"SMTPAuthentication", "1"},
        {"SMTPUsername", "su"},
        {"ReporterName", "Ann"},
        {"CompanyName", "Ann & Co"},
        {"Email", "ann@example.com"},
        {"WebSite", "http://ann.example"},
        {"LogoURL", "https://ann.example/logo.png"},
        {"LogoPosition", "Top&Bottom"},
        {"Connections", "20"},
        {"TimeOut", "60"},
        {"UpdateEngineData", "1"},
        {"KeepProfileData", "1"},
        {"LoadScheduler", "0"},
        {"HTTPAgent", "Agent/4"},
        {"Authentication", "0"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(stored(e.name), e.value) << e.name;
    // The protected form is not compared with a fixed text; it only has to be recognised as
    // protected. The object in memory keeps the plain password, and reopening the dialog proves
    // that the stored form can be turned back.
    EXPECT_TRUE(platform::isProtectedText(stored("Auth_Password")));
    EXPECT_TRUE(platform::isProtectedText(stored("SMTPPassword")));
    EXPECT_EQ(g_oPreference().HTTPPassword(), "proxy-pw");

    // The next opening shows what was stored.
    open();
    EXPECT_EQ(edit("txtHTTPPassword")->text(), "proxy-pw");
    EXPECT_EQ(edit("txtSMTPPassword")->text(), "smtp-pw");
    EXPECT_EQ(edit("txtReporterWeb")->text(), "http://ann.example");
    EXPECT_TRUE(check("chkLogoPosition", 0)->isChecked());
    EXPECT_TRUE(check("chkLogoPosition", 1)->isChecked());
    EXPECT_EQ(errorLog(), "");
}

// A failed write must not pass for success: OK is not recorded, the typed name stays in its box,
// and the registry still gives the old one. The message has to name the file and the system's
// reason.
TEST_F(frmPreferenceTest, OkOnAFullDiskSaysWhyAndStaysOpenOnWhatWasTyped) {
    store("ReporterName", "Old");
    open();
    type(edit("txtReporterName"), "Ann");
    DialogSeam::queueButton(platform::vbOK);
    {
        // The inner block ends the full disk right after OK, so that the checks and the teardown
        // run under normal conditions.
        const orvel::test::FullDisk full;
        pressOK();
    }

    const ShownDialog box = onlyMessage();
    EXPECT_EQ(box.title, "Configuration");
    EXPECT_EQ(box.icon, MsgBoxIcon::Exclamation);
    EXPECT_TRUE(box.text.contains(platform::registryFolder() + "/HKEY_CURRENT_USER.txt")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("No space left on device")) << box.text.toStdString();
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_FALSE(m_dialog->okPressed());
    EXPECT_EQ(edit("txtReporterName")->text(), "Ann");
    EXPECT_EQ(stored("ReporterName"), "Old");
}

// Checks the outcome as well as the registry, since a caller learns from it that the dialog was
// cancelled.
TEST_F(frmPreferenceTest, CancelStoresNothing) {
    open();
    type(edit("txtReporterName"), "Ann");
    QTest::mouseClick(find<QPushButton>("cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->outcome(), platform::ui::ResultDialog::Outcome::Cancel);
    EXPECT_EQ(stored("ReporterName"), "<missing>");
}

TEST_F(frmPreferenceTest, ProxyAddressAndPort) {
    const struct {
        QString proxy, port;
        QString storedProxy, storedPort; // empty storedProxy: refused with `message` and its focus
        QString message, focus;
    } cases[] = {
        {"http://proxy.local", "8080", "proxy.local", "8080", {}, {}},
        {"HTTP://Proxy.Local", "8080", "Proxy.Local", "8080", {}, {}},
        {"abc http://x", "8080", "p://x", "8080", {}, {}}, // the first 7 characters go, whatever they are
        {"proxy.local", " 81 ", "proxy.local", " 81 ", {}, {}},
        {"", "8080", {}, {}, "Invalid Proxy Server address.", "txtProxy"},
        {"proxy.local", "80a", {}, {}, "Invalid Proxy port number.", "txtPort"},
        {"proxy.local", "", {}, {}, "Invalid Proxy port number.", "txtPort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy.toStdString() + " / " + c.port.toStdString());
        // Without this, the settings stored by an accepted case would still be there when a
        // refused one expects them to be missing.
        registry::deleteKey(HKCU, kPrefs);
        DialogSeam::reset();
        open();
        find<QRadioButton>("optProxy", 2)->click();
        type(edit("txtProxy"), c.proxy);
        type(edit("txtPort"), c.port);
        // Moves away from the proxy tab, so that a refusal has to bring tab 0 back by itself.
        tabs()->setTab(2);
        if (!c.message.isEmpty())
            DialogSeam::queueButton(platform::vbOK);
        pressOK();
        if (c.message.isEmpty()) {
            expectClosedWithOk();
            EXPECT_EQ(stored("AccessType"), "2");
            EXPECT_EQ(stored("Proxy"), c.storedProxy);
            EXPECT_EQ(stored("Port"), c.storedPort);
        } else {
            expectCriticalMessage(c.message, 0, c.focus);
            // AccessType is looked at although Proxy or Port was at fault: one refused box must
            // keep the others from being stored too.
            EXPECT_EQ(stored("AccessType"), "<missing>");
        }
    }
}

// Proxy and Port are emptied, but the login survives, although its boxes are disabled when OK is
// pressed. The password is compared after unprotecting, because OK stores it protected even though
// it was plain before.
TEST_F(frmPreferenceTest, DirectAccessStoresNoProxyButKeepsItsLogin) {
    store("AccessType", "2");
    store("Proxy", "proxy.local");
    store("Port", "3128");
    store("Auth_Username", "pu");
    store("Auth_Password", "pw");
    open();
    find<QRadioButton>("optProxy", 1)->click();
    EXPECT_FALSE(edit("txtProxy")->isEnabled());
    pressOK();
    expectClosedWithOk();
    EXPECT_EQ(stored("AccessType"), "1");
    EXPECT_EQ(stored("Proxy"), "");
    EXPECT_EQ(stored("Port"), "");
    EXPECT_EQ(stored("Auth_Username"), "pu");
    EXPECT_EQ(platform::unprotectText(stored("Auth_Password")), "pw");
}

TEST_F(frmPreferenceTest, ConnectionCount) {
    const QString question = "More connections will use more system resources and internet bandwidth. Maximum 50 "
                             "connections recommended.Are you sure you want to open %1 connections at a time?";
    const struct {
        QString typed;
        int answer;         // queued answer to the question, 0 when none is asked
        QString storedText; // empty: not stored
        bool refused;       // the count message
    } cases[] = {
        {"0", 0, {}, true},
        {"-3", 0, {}, true},
        {"abc", 0, {}, true},
        {"0.4", 0, {}, true},
        {"99", 0, "99", false},
        {"12abc", 0, "12", false},
        {"2.5", 0, "2", false},
        {"3.5", 0, "4", false},
        {" 7 ", 0, "7", false},
        {"100", platform::vbYes, "100", false},
        {"100", platform::vbNo, {}, false},
        {"250", platform::vbYes, "250", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        registry::deleteValue(HKCU, kPrefs, "Connections");
        DialogSeam::reset();
        open();
        type(edit("txtConnections"), c.typed);
        // An answer is queued only where a message is due. If one appears in the other cases, it
        // is left for the teardown's check on unexpected messages.
        if (c.refused || c.answer)
            DialogSeam::queueButton(c.refused ? platform::vbOK : c.answer);
        pressOK();
        if (c.refused) {
            expectCriticalMessage("Invalid connection number. Please specify a digit number greater than 0.", 3,
                                  "txtConnections");
        } else if (c.answer) {
            const ShownDialog box = onlyMessage();
            EXPECT_EQ(box.title, "Configuration");
            // After No there is no stored text to put into the question, so the typed 100 stands
            // in.
            EXPECT_EQ(box.text, question.arg(c.storedText.isEmpty() ? "100" : c.storedText));
            EXPECT_EQ(box.icon, MsgBoxIcon::Question);
            EXPECT_EQ(box.buttons, (QList<int>{platform::vbYes, platform::vbNo}));
        }
        // Reached by refused counts and by the answer No. For a refused count,
        // expectCriticalMessage() has already checked the tab and the focus, so only the No case
        // checks them here.
        if (c.storedText.isEmpty()) {
            EXPECT_EQ(stored("Connections"), "<missing>");
            if (!c.refused)
                expectStillOpenOn(3, "txtConnections");
        } else {
            EXPECT_FALSE(m_dialog->isVisible());
            EXPECT_EQ(stored("Connections"), c.storedText);
        }
    }
}

// A signed 16-bit number ends at 32767, so 40000 fails in the conversion, before the question
// about many connections can be asked. The error goes to the log alone: no message appears, the
// dialog stays open and nothing is stored.
TEST_F(frmPreferenceTest, ConnectionCountBeyondSixteenBitsIsLogged) {
    open();
    type(edit("txtConnections"), "40000");
    pressOK();
    EXPECT_EQ(errorLog(), "frmPrefence_cmdOK_Click error:  Overflow\r\n");
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    EXPECT_EQ(stored("Connections"), "<missing>");
}

// Unlike the connection count, the time out is only tested for being a number and then stored
// exactly as typed: " 45 " keeps its blanks and "1E2" is not turned into 100. A blank between
// digits, as in "4 5", makes it invalid.
TEST_F(frmPreferenceTest, TimeOutMustBeANumber) {
    const struct {
        QString typed;
        bool taken;
    } cases[] = {
        {"45", true}, {" 45 ", true}, {"1E2", true}, {"2.5", true}, {"abc", false}, {"", false}, {"4 5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        registry::deleteValue(HKCU, kPrefs, "TimeOut");
        DialogSeam::reset();
        open();
        type(edit("txtTimeOut"), c.typed);
        if (!c.taken)
            DialogSeam::queueButton(platform::vbOK);
        pressOK();
        if (c.taken) {
            expectClosedWithOk();
            EXPECT_EQ(stored("TimeOut"), c.typed);
        } else {
            expectCriticalMessage("Invaid time out value. ", 3, "txtTimeOut");
            EXPECT_EQ(stored("TimeOut"), "<missing>");
        }
    }
}

TEST_F(frmPreferenceTest, WebAddressesGetHttpInFront) {
    const struct {
        QString typed, expected;
    } cases[] = {
        {"ann.example", "http://ann.example"},
        {"HTTPS://secure.example", "HTTPS://secure.example"},
        {"http://ann.example", "http://ann.example"},
        {"httpbin.example", "httpbin.example"}, // only the first four characters are looked at
        {"", "http://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        open();
        type(edit("txtReporterWeb"), c.typed);
        type(edit("txtLogoURL"), c.typed);
        pressOK();
        expectClosedWithOk();
        EXPECT_EQ(stored("WebSite"), c.expected);
        EXPECT_EQ(stored("LogoURL"), c.expected);
    }

    // A later check that fails leaves the added "http://" in the boxes, and stores nothing.
    registry::deleteKey(HKCU, kPrefs);
    open();
    type(edit("txtReporterWeb"), "ann.example");
    type(edit("txtTimeOut"), "soon");
    DialogSeam::queueButton(platform::vbOK);
    pressOK();
    EXPECT_EQ(edit("txtReporterWeb")->text(), "http://ann.example");
    EXPECT_EQ(stored("WebSite"), "<missing>");
    EXPECT_EQ(DialogSeam::lastShown().text, "Invaid time out value. ");
}

// A setting reads back through a buffer of 1,024 bytes: a longer one would come back empty at the next
// start. OK names the box, in the form the setting is stored (with "http://", a password protected), shows
// its tab and stores nothing; one that just fits is stored whole.
TEST_F(frmPreferenceTest, ASettingLongerThanItsReadBufferIsRefusedByName) {
    const struct {
        const char* box;
        QString typed;
        const char* refused; // the box's words, or none when it is stored
        int tab;
        const char* key;
    } cases[] = {
        {"txtCompanyName", QString(1023, u'c'), nullptr, 2, "CompanyName"},
        {"txtCompanyName", QString(1024, u'c'),
         "Company name (Report tab) is longer than a setting can keep: at "
         "most 1023 bytes of text, and it needs 1024.",
         2, "CompanyName"},
        {"txtCompanyName", QString(512, QChar(0x00E9)),
         "Company name (Report tab) is longer than a setting can "
         "keep: at most 1023 bytes of text, and it needs 1024.",
         2, "CompanyName"},
        {"txtLogoURL", QString(1016, u'l'), nullptr, 2, "LogoURL"},
        {"txtLogoURL", QString(1017, u'l'),
         "Logo URL (Report tab) is longer than a setting can keep: at most 1023 "
         "bytes of text, and it needs 1024.",
         2, "LogoURL"},
        {"txtHTTPAgent", QString(2000, u'a'),
         "Customize HTTP Agent (Option tab) is longer than a setting can "
         "keep: at most 1023 bytes of text, and it needs 2000.",
         3, "HTTPAgent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.typed.size()));
        registry::deleteKey(HKCU, kPrefs);
        DialogSeam::reset();
        open();
        // Sets the text directly, because sending up to 2000 single key strokes would only slow
        // the test down.
        edit(c.box)->setText(c.typed);
        if (c.refused)
            DialogSeam::queueButton(platform::vbOK);
        pressOK();
        if (!c.refused) {
            expectClosedWithOk();
            EXPECT_EQ(stored(c.key), c.box == QLatin1String("txtLogoURL") ? "http://" + c.typed : c.typed);
            continue;
        }
        expectCriticalMessage(QString::fromUtf8(c.refused) + " Please shorten it and try again.", c.tab, c.box);
        EXPECT_EQ(edit(c.box)->text(), c.typed) << "nothing is added to a box that is refused";
        EXPECT_EQ(stored(c.key), "<missing>");
    }

    // A password is stored protected, which takes more room than the password itself.
    registry::deleteKey(HKCU, kPrefs);
    DialogSeam::reset();
    open();
    // 800 characters are well below 1023, so the refusal can only come from the longer protected
    // form. Direct setting also reaches the box while authentication is off and typing would not.
    edit("txtSMTPPassword")->setText(QString(800, u'p'));
    DialogSeam::queueButton(platform::vbOK);
    pressOK();
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Password (SMTP Server tab) is longer than a setting can keep"))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(stored("SMTPPassword"), "<missing>");
}

// With neither box on, the position is stored as "Bottom", so there is no way to store none.
TEST_F(frmPreferenceTest, LogoPositionFromItsBoxes) {
    const struct {
        bool top, bottom;
        QString expected;
    } cases[] = {
        {true, true, "Top&Bottom"},
        {true, false, "Top"},
        {false, true, "Bottom"},
        {false, false, "Bottom"},
    };
    for (const auto& c : cases) {
        open();
        // Each opening starts from the position stored by the case before, so both boxes are
        // brought to a wanted state and not simply clicked.
        setChecked(check("chkLogoPosition", 0), c.top);
        setChecked(check("chkLogoPosition", 1), c.bottom);
        pressOK();
        expectClosedWithOk();
        EXPECT_EQ(stored("LogoPosition"), c.expected);
    }
}

// The row is laid out from the label's real width, so a longer translated label pushes the box and
// the word after it to the right. At 15 twips to the pixel, 200 twips are 13.3 and 100 are 6.7,
// rounded to the 13 and 7 below.
TEST_F(frmPreferenceTest, TimeOutRowIsPlacedAfterItsLabel) {
    open();
    const QLabel* label = find<QLabel>("lblTimeOut");
    const QLineEdit* box = edit("txtTimeOut");
    const QLabel* seconds = find<QLabel>("lblSeconds");
    EXPECT_EQ(label->width(), label->sizeHint().width());
    EXPECT_EQ(box->x(), label->x() + label->width() + 13); // 200 twips
    EXPECT_EQ(seconds->x(), box->x() + box->width() + 7);  // 100 twips
}

TEST_F(frmPreferenceTest, HelpOpensItsTopicWhenTheHelpIsThere) {
    QList<QUrl> opened;
    // Takes the place of the real opener, so no browser starts and the address can be examined. It
    // holds a reference to the local list, which is why it has to be taken out again before the
    // test ends.
    platform::ui::Help::setOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // The folder has no help in it yet. The first click must therefore end in the message and must
    // not reach the opener.
    platform::ui::Help::setFolder(tempPath("help"));
    open();
    DialogSeam::queueButton(platform::vbOK);
    QTest::mouseClick(find<QPushButton>("cmdHelp"), Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(onlyMessage().text, "The help file '" + tempPath("help") +
                                      "/index.html' is missing or does not exist. Please re-install the program and "
                                      "try again.");
    // Clears the first message, so that one shown by the second click would stand out as
    // unexpected.
    DialogSeam::reset();

    writeFile("help/index.html", "<html></html>");
    // The topic page is what must open; index.html only shows that the help is installed, and its
    // absence is what the message reports.
    writeFile("help/90.html", "<html></html>");
    QTest::mouseClick(find<QPushButton>("cmdHelp"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toLocalFile(), tempPath("help/90.html"));
    EXPECT_TRUE(m_dialog->isVisible());
    platform::ui::Help::setOpener({});
    platform::ui::Help::setFolder({});
}

// Each case has one box at fault, so the message shown must come from that check and its key.
// Msg104 carries a %s that is replaced by the count: 120 gives "120 Verbindungen?". The caption
// from the file also becomes the title of the messages.
TEST_F(frmPreferenceTest, MessagesComeFromTheLanguageFileUnderTheirKeys) {
    QFile lan(vl::ProgramFolder() + "Testish.lan");
    ASSERT_TRUE(lan.open(QIODevice::WriteOnly));
    lan.write("[frmPreference]\r\nCaption=Konfig\r\nMsg101=Proxy?\r\nMsg102=Port?\r\nMsg103=Anzahl?\r\n"
              "Msg104=%s Verbindungen?\r\nMsg106=Zeit?\r\n");
    // Closing writes the buffered text to disk; the language is selected only after that, so that
    // it finds the whole file.
    lan.close();
    g_oLanguage().setLanguage("Testish");
    // Proves that the language file is really in use before the dialog is tested. If it were not
    // found, the fallback "x" would come back and the test would stop here.
    ASSERT_EQ(g_oLanguage().LoadResMessage("frmPreference", "Msg101", "x"), "Proxy?");
    const struct {
        QString proxy, port, connections, timeOut;
        int answer;
        QString text;
    } cases[] = {
        {"", "80", "10", "30", platform::vbOK, "Proxy?"},
        {"proxy", "x", "10", "30", platform::vbOK, "Port?"},
        {"proxy", "80", "0", "30", platform::vbOK, "Anzahl?"},
        {"proxy", "80", "120", "30", platform::vbNo, "120 Verbindungen?"},
        {"proxy", "80", "10", "x", platform::vbOK, "Zeit?"},
    };
    for (const auto& c : cases) {
        DialogSeam::reset();
        open();
        EXPECT_EQ(m_dialog->windowTitle(), "Konfig");
        find<QRadioButton>("optProxy", 2)->click();
        type(edit("txtProxy"), c.proxy);
        type(edit("txtPort"), c.port);
        type(edit("txtConnections"), c.connections);
        type(edit("txtTimeOut"), c.timeOut);
        DialogSeam::queueButton(c.answer);
        pressOK();
        EXPECT_EQ(onlyMessage().text, c.text);
        EXPECT_EQ(onlyMessage().title, "Konfig");
    }
    // The language object is shared by the whole program, so the made-up language must not stay
    // selected for the tests that follow.
    g_oLanguage().setLanguage("English");
}

} // namespace
