/*
 * Tests the browser extension object inside this process, against a fake browser that records
 * every password write. The fixture creates the object through the class factory, gives it the
 * browser with SetSite and keeps a command interface to it; a test then sets the page address and
 * documents and calls click(). The dialog, its master password and the last site belong to the
 * library, not to the object, so they carry over between clicks until shutDownLibrary. Tests use
 * that to tell the road with a dialog from the silent one.
 */
#include "quilk/QuilkObj.h"
#include "quilk/QuilkFrm.h"
#include "quilk/QuilkScramble.h"

#include "platform/Cp1252.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/web/BrowserExtensions.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/OrvelTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace platform::com;
using platform::ui::DialogSeam;
using platform::web::FakeWebBrowser;
using platform::web::PageDocument;
using quilk::TMainForm;

namespace {

// A browser whose page address the test chooses, also ones the browser itself would never open.
class PageBrowser : public FakeWebBrowser {
public:
    QString location;
    // Returns the chosen text without any navigation, so assigning location is enough to move to
    // another site.
    QString LocationURL() const override { return location; }
};

// The ordinary derivation. Callers pass 12 where the page's fields give no usable shorter length.
QString derived(const QString& master, const QString& site, int wanted) {
    return quilk::scramblePassword(platform::cp1252::encode(master), platform::cp1252::encode(site), false, wanted);
}

class QuilkObjTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // The callback holds a pointer to this fixture, so TearDown has to replace it before the
        // fixture is destroyed.
        quilk::setBeeper([this] { ++m_beeps; });
        QGuiApplication::clipboard()->setText("before");
        m_browser.location = "http://shop.example.org/login";
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(quilk::getClassObject(quilk::CLSID_Quillock, IID_IClassFactory, factory.put()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IObjectWithSite, m_object.put()), S_OK);
        // This reference ends with SetUp, so the object itself must keep whatever it needs from
        // the site.
        ComPtr<IUnknown> site(platform::web::createBrowserSite(&m_browser));
        ASSERT_EQ(m_object->SetSite(site.get()), S_OK);
        m_command = m_object.query<IOleCommandTarget>(IID_IOleCommandTarget);
        ASSERT_TRUE(m_command);
    }
    // Releases both references to the object before shutting the library down, while the browser
    // they work on is still alive as a member.
    void TearDown() override {
        m_command.reset();
        m_object.reset();
        quilk::shutDownLibrary();
        quilk::setBeeper({});
        OrvelTest::TearDown();
    }

    // One click. When the dialog shows, `onDialog` runs on it (it must close it); `shown` tells whether it did.
    void click(const std::function<void(TMainForm*)>& onDialog = {}) {
        m_shown = false;
        // Exec doesn't return while the dialog is open, so this timer watches for it and runs the
        // test's actions from inside. It dies with this call, which keeps the captured references
        // valid.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TMainForm* dialog = quilk::passwordDialog();
            // On the silent road the dialog may be absent or hidden. Then nothing runs and m_shown
            // stays false.
            if (!dialog || !dialog->isVisible())
                return;
            m_shown = true;
            if (onDialog)
                onDialog(dialog);
            // Closes a dialog that the action left open; otherwise Exec would wait forever.
            if (dialog->isVisible())
                dialog->close();
        });
        watch.start();
        ASSERT_EQ(m_command->Exec(nullptr, 0, 0, nullptr, nullptr), S_OK);
    }
    // Copies the text into the returned function, so the function doesn't depend on the caller's
    // string.
    static std::function<void(TMainForm*)> typeMaster(const QString& master) {
        return [master](TMainForm* dialog) {
            dialog->txtMasterPassword->setText(master);
            dialog->btnOK->click();
        };
    }

    PageBrowser m_browser;
    ComPtr<IObjectWithSite> m_object;
    ComPtr<IOleCommandTarget> m_command;
    // Reset at every click, unlike the beep count, which adds up over a whole test.
    bool m_shown = false;
    int m_beeps = 0;
};

TEST_F(QuilkObjTest, SiteNamesOfAddresses) {
    const QList<QPair<QString, QString>> cases = {
        {"http://mail.example.org/inbox", "example.org"},
        {"https://a.b.example.co.uk/", "example.co.uk"},
        {"http://shop.ab.com/x", "shop.ab.com"},
        {"http://localhost/", "localhost"},
        {"http://192.168.0.1/admin", "168.0.1"},
        {"http://a.verylongname/", "a.verylongname"},
        {"http://shop.example.org:8080/cart/a.b.c.d", "example.org:8080"},
        {"http://user@mail.example.org/", "example.org"},
        {"http://Mail.Example.ORG/", "Example.ORG"},
        {"about:blank", ""},
        {"C:\\pages\\login.htm", "C:\\pages\\login.htm"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"file:///home/user/login.html", ""},
        {"http:///path", ""},
        {"http://" + QString(5000, 'a') + ".com/", QString(1000, 'a')},
    };
    // The message shows the first 80 characters, because the last address has more than 5000.
    for (const auto& [address, site] : cases)
        EXPECT_EQ(quilk::SiteNameFromUrl(address), site) << address.left(80).toStdString();
}

TEST_F(QuilkObjTest, FillsTheSmallestLengthIntoSameSiteDocumentsOnly) {
    // The 9 in the first document wins: -1, 4 and 0 don't count as lengths, and the 8 belongs to
    // another site. Were the 8 counted, the password would be one character shorter.
    m_browser.setPageDocuments({
        {"http://shop.example.org/login", {10, 9, -1}},
        {"http://www.example.org/frame.html", {4, 0}}, // too short to count, filled all the same
        {"http://tracker.other.net/frame.html", {8}},  // another site: left alone, its length ignored
        {"about:blank", {12}},
    });
    click(typeMaster("secret"));
    EXPECT_TRUE(m_shown) << "no master password yet: the dialog asks";

    const QString password = derived("secret", "example.org", 9);
    ASSERT_EQ(password.size(), 9);
    EXPECT_EQ(m_browser.passwordValues(0), QStringList(3, password));
    EXPECT_EQ(m_browser.passwordValues(1), QStringList(2, password));
    EXPECT_EQ(m_browser.passwordValues(2), QStringList{""});
    EXPECT_EQ(m_browser.passwordValues(3), QStringList{""});
    // Both passes go through the documents in order and skip the tracker and about:blank
    // altogether, so those aren't even emptied.
    EXPECT_EQ(m_browser.passwordCalls(), (QStringList{"0:", "1:", "0:" + password, "1:" + password}))
        << "the first pass empties, the second fills";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << "copying is off by default";
    EXPECT_EQ(m_beeps, 0);

    // A kept master password fills another site silently; the same site again asks.
    m_browser.location = "https://login.other.net/";
    m_browser.setPageDocuments({{"https://login.other.net/", {}}, {"https://login.other.net/a", {20}}});
    click();
    EXPECT_FALSE(m_shown);
    // The field takes 20 characters, but the password stays at 12.
    EXPECT_EQ(m_browser.passwordValues(1), QStringList{derived("secret", "other.net", 12)});
    click([](TMainForm* dialog) { dialog->btnOK->click(); });
    EXPECT_TRUE(m_shown) << "a second click on the same site shows the dialog";
}

TEST_F(QuilkObjTest, ClipboardFollowsTheOptionAndUnloadTakesOnlyTheToolsText) {
    struct Case {
        bool userCopiedAfterwards;
        QString clipboardAfterUnload;
    };
    // Unloading empties the clipboard while it still holds the tool's password, and leaves text
    // copied since then alone.
    for (const Case& c : {Case{false, ""}, Case{true, "mine"}}) {
        m_browser.setPageDocuments({{"http://shop.example.org/login", {20}}});
        click([](TMainForm* dialog) {
            dialog->txtMasterPassword->setText("secret");
            if (!dialog->cbCopyToClipboard->isChecked()) // the option is stored: the second round finds it on
                dialog->cbCopyToClipboard->click();
            dialog->btnOK->click();
        });
        EXPECT_EQ(QGuiApplication::clipboard()->text(), derived("secret", "example.org", 12));
        if (c.userCopiedAfterwards)
            QGuiApplication::clipboard()->setText("mine");
        quilk::shutDownLibrary();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboardAfterUnload);
        EXPECT_EQ(quilk::passwordDialog(), nullptr) << "unloading closes the dialog";
        ComPtr<IUnknown> site(platform::web::createBrowserSite(&m_browser));
        // The object outlives the shutdown because the fixture still holds it. It gets the browser
        // again so that the next round starts from the same state.
        m_object->SetSite(site.get());
    }
}

TEST_F(QuilkObjTest, NoFieldsOnTheDialogRoadBeepsAndTellsButTheSilentRoadStaysSilent) {
    // Queued before the click, because the message box appears while Exec is still running and
    // needs its answer by then.
    DialogSeam::queueButton(platform::vbOK);
    m_browser.setPageDocuments({{"http://shop.example.org/", {}}});
    click(typeMaster("secret"));
    EXPECT_EQ(m_beeps, 1);
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    const auto shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.text, "Could not find any password fields to AutoFill on this page.  If the page does have\r\n"
                          "a password field, consider using the Copy To Clipboard option instead.");
    EXPECT_EQ(shown.title, "Quillock");
    EXPECT_EQ(shown.icon, platform::ui::MsgBoxIcon::Exclamation);

    // A different site with the master password remembered takes the silent road. The counts are
    // totals, so staying at 1 means no second beep and no second message.
    m_browser.location = "http://www.another.org/";
    m_browser.setPageDocuments({{"http://www.another.org/", {}}});
    click();
    EXPECT_FALSE(m_shown);
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(DialogSeam::shown().size(), 1);
}

TEST_F(QuilkObjTest, CancelEmptiesTheResultAndFillsNothing) {
    m_browser.setPageDocuments({{"http://shop.example.org/login", {12}}});
    click([](TMainForm* dialog) {
        dialog->txtMasterPassword->setText("secret");
        // Turns copying on. Without it the clipboard would keep "before" and the check for an
        // empty text would fail.
        dialog->cbCopyToClipboard->click();
        dialog->btnCancel->click();
    });
    EXPECT_EQ(m_browser.passwordCalls(), QStringList{"0:"}) << "only the first pass, which empties";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "") << "the empty result is copied";
    EXPECT_EQ(quilk::passwordDialog()->txtMasterPassword->text(), "secret") << "remembered for the session";
}

TEST_F(QuilkObjTest, PagesWithoutAWebSiteGetNothing) {
    // More than an empty site name is at stake: SiteNameFromUrl returns a javascript: address
    // unchanged, yet the dialog must open with an empty target for it.
    for (const QString address : {"about:blank", "javascript:document.write('x')", "file:///home/user/login.html",
                                  "http:///login", "", "data:text/html,<input type=password>"}) {
        m_browser.location = address;
        m_browser.setPageDocuments({{address, {10}}});
        // Drops the calls recorded for the previous address, so the check for none covers this
        // round alone.
        m_browser.clearRecords();
        click([](TMainForm* dialog) {
            dialog->txtMasterPassword->setText("secret");
            EXPECT_EQ(dialog->txtTarget->text(), "");
            EXPECT_FALSE(dialog->btnOK->isEnabled());
            dialog->close();
        });
        EXPECT_TRUE(m_shown);
        EXPECT_TRUE(m_browser.passwordCalls().isEmpty()) << address.toStdString();
        EXPECT_EQ(m_beeps, 0);
        // Ends the dialog together with the typed master password, so the next address starts
        // without one and asks again.
        quilk::shutDownLibrary();
    }
}

TEST_F(QuilkObjTest, MasterPasswordsOfNoneAndTenThousandCharacters) {
    m_browser.setPageDocuments({{"http://shop.example.org/login", {}}});
    click([](TMainForm* dialog) {
        EXPECT_FALSE(dialog->btnOK->isEnabled());
        dialog->close();
    });
    // Emptying happens even though the dialog is closed without a master password. The record
    // appears for a document without fields too.
    EXPECT_EQ(m_browser.passwordCalls(), QStringList{"0:"});

    const QString longMaster(10000, QLatin1Char('m'));
    m_browser.setPageDocuments({{"http://shop.example.org/login", {20}}});
    click(typeMaster(longMaster));
    EXPECT_EQ(m_browser.passwordValues(0), QStringList{derived(longMaster, "example.org", 12)});
}

TEST_F(QuilkObjTest, CommandStatusAndSite) {
    OleCmd commands[2] = {{7, 0}, {8, 0}};
    EXPECT_EQ(m_command->QueryStatus(nullptr, 2, commands, nullptr), S_OK);
    EXPECT_EQ(commands[0].cmdf, OLECMDF_SUPPORTED | OLECMDF_ENABLED);
    EXPECT_EQ(commands[1].cmdf, 0u) << "only the first command receives flags";

    // Non-null at first, so the null below shows that GetSite wrote to it while still returning
    // S_OK.
    void* site = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_object->GetSite(IID_IUnknown, &site), S_OK);
    EXPECT_EQ(site, nullptr) << "the kept browser is never handed out";

    // A site that offers no browser leaves the object without one: a click fills nothing.
    ComPtr<IClassFactory> notASite;
    // A class factory serves as a valid COM object that has no browser to offer.
    quilk::getClassObject(quilk::CLSID_Quillock, IID_IClassFactory, notASite.put());
    EXPECT_EQ(m_object->SetSite(notASite.get()), S_OK);
    // Even a document without fields records a call when the browser is reached, so an empty
    // record proves the earlier browser was let go.
    m_browser.setPageDocuments({{"http://shop.example.org/login", {}}});
    click(typeMaster("secret"));
    EXPECT_TRUE(m_browser.passwordCalls().isEmpty());
}

} // namespace
