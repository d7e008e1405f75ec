/*
 * Drives the password dialog on its own, without a browser or a loaded library, and checks what it
 * shows, stores in the registry and opens. A form reads its options while it is being built, so a
 * test that needs stored values writes them before it creates the form. Expected passwords come
 * from calling scramblePassword directly, which ties the dialog's output to the same derivation
 * without going through its fields. The page-opening test puts a script named xdg-open first on
 * PATH, so no real browser starts.
 */
#include "quilk/QuilkFrm.h"
#include "quilk/QuilkScramble.h"
#include "quilk/about.h"

#include "platform/Cp1252.h"
#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "tests/support/OrvelTest.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <memory>

using platform::RegistryRoot;
using quilk::TMainForm;
namespace registry = platform::registry;

namespace {

const QString kKey = "Software\\Quillock";
// The order is shared: states(), the stored and expected lists of the cases, and the value names
// expected after "Version" all pair up with this list by index.
const QStringList kOptions = {"HideMaster", "HideScrambled", "AutoFill", "RememberMaster", "CopyToClipboard"};

// The false asks for the ordinary derivation, not the marked one. The length is this function's
// own copy, so nothing the call does to it can reach the caller.
QString derived(const QString& master, const QString& site, int wanted = 12) {
    return quilk::scramblePassword(platform::cp1252::encode(master), platform::cp1252::encode(site), false, wanted);
}

class QuilkFrmTest : public orvel::test::OrvelTest {
protected:
    // Must list the boxes in the order of kOptions, since the cases compare by position.
    QList<bool> states(const TMainForm& form) const {
        return {form.cbHideMaster->isChecked(), form.cbHideScrambled->isChecked(), form.cbAutoFill->isChecked(),
                form.cbRememberMaster->isChecked(), form.cbCopyToClipboard->isChecked()};
    }
    // The text file behind the current user's registry root. Comparing its bytes reveals any
    // write, even one that stores the same settings in another form.
    QString storeFile() const { return root() + "/registry/HKEY_CURRENT_USER.txt"; }
};

TEST_F(QuilkFrmTest, FreshSettingsTakeTheDesignStatesAndTheFirstClickWritesAllSix) {
    TMainForm form;
    // Hide master, auto-fill and remember start on; hide scrambled and copy start off. Building
    // the form creates the key but leaves it without values.
    EXPECT_EQ(states(form), (QList<bool>{true, false, true, true, false}));
    EXPECT_TRUE(registry::keyExists(RegistryRoot::CurrentUser, kKey));
    EXPECT_TRUE(registry::valueNames(RegistryRoot::CurrentUser, kKey).isEmpty());
    EXPECT_EQ(form.txtMasterPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.txtScrambledPassword->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(form.btnOK->isEnabled());

    form.cbHideScrambled->click();
    EXPECT_EQ(form.txtScrambledPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(registry::valueNames(RegistryRoot::CurrentUser, kKey), QStringList{"Version"} + kOptions);
    EXPECT_EQ(registry::readString(RegistryRoot::CurrentUser, kKey, "Version", {}), "1.0");
    // The design states 1, 0, 1, 1, 0 with the second one flipped by the click. The four untouched
    // options are written as well.
    const QList<quint32> stored = {1, 1, 1, 1, 0};
    for (int i = 0; i < kOptions.size(); ++i)
        EXPECT_EQ(registry::queryValue(RegistryRoot::CurrentUser, kKey, kOptions[i]).value.number, stored[i]);
}

TEST_F(QuilkFrmTest, StoredOptionsLoadWithoutWritingAndStopAtTheFirstBadValue) {
    struct Case {
        QList<int> stored; // -1: a text value in place of the number, -2: missing
        QList<bool> expected;
    };
    // Loading runs in list order and gives up at the first unusable value. In the third case 0 and
    // 1 load, the text at AutoFill stops it, and the last three boxes keep their design states
    // true, true, false although 0 and 1 are stored behind it. In the fourth the gap at
    // HideScrambled leaves just HideMaster loaded. A 7 counts as checked.
    const QList<Case> cases = {
        {{0, 1, 0, 0, 1}, {false, true, false, false, true}}, {{1, 0, 1, 1, 0}, {true, false, true, true, false}},
        {{0, 1, -1, 0, 1}, {false, true, true, true, false}}, {{0, -2, 0, 0, 1}, {false, false, true, true, false}},
        {{7, 1, 1, 0, 1}, {true, true, true, false, true}},
    };
    for (const Case& c : cases) {
        // Without this a -2 entry would find the value left by the previous case instead of none.
        registry::deleteKey(RegistryRoot::CurrentUser, kKey);
        for (int i = 0; i < kOptions.size(); ++i) {
            if (c.stored[i] == -1)
                registry::setString(RegistryRoot::CurrentUser, kKey, kOptions[i], "1");
            else if (c.stored[i] >= 0)
                registry::setDWord(RegistryRoot::CurrentUser, kKey, kOptions[i], quint32(c.stored[i]));
        }
        // Taken after the case's values are in place and before the form exists, so a difference
        // can come from the form alone.
        const QByteArray before = readFile(storeFile());
        TMainForm form;
        EXPECT_EQ(states(form), c.expected);
        EXPECT_EQ(readFile(storeFile()), before) << "loading writes nothing";
        EXPECT_EQ(form.txtMasterPassword->echoMode() == QLineEdit::Password, c.expected[0]);
        EXPECT_EQ(form.txtScrambledPassword->echoMode() == QLineEdit::Password, c.expected[1]);
    }
}

TEST_F(QuilkFrmTest, DerivesOnEveryChangeAndHonoursTheMarker) {
    TMainForm form;
    // Far out of range on purpose: the first derivation below must bring it to 12.
    form.setWantedLength(1000);
    form.txtTarget->setText("example.org");
    EXPECT_EQ(form.txtScrambledPassword->text(), "");
    EXPECT_FALSE(form.btnOK->isEnabled()) << "no master password yet";
    form.txtMasterPassword->setText("secret");
    EXPECT_EQ(form.txtScrambledPassword->text(), derived("secret", "example.org"));
    EXPECT_EQ(form.wantedLength(), 12) << "brought into range";
    EXPECT_TRUE(form.btnOK->isEnabled());

    form.setWantedLength(8);
    // The leading *0* is removed from the field and selects the marked derivation for this one
    // result.
    form.txtTarget->setText("*0*example.org");
    EXPECT_EQ(form.txtTarget->text(), "example.org");
    // The marked result has 12 characters although 0 is passed here and the form wants 8, and the
    // form's own 8 must survive it.
    int unused = 0;
    const QString marked =
        quilk::scramblePassword(platform::cp1252::encode(QStringLiteral("secret")), "example.org", true, unused);
    EXPECT_EQ(form.txtScrambledPassword->text(), marked);
    EXPECT_EQ(marked.size(), 12);
    EXPECT_EQ(form.wantedLength(), 8);
    // The marker has left the field, so the next change derives in the ordinary way at length 8.
    form.txtMasterPassword->setText("secret2");
    EXPECT_EQ(form.txtScrambledPassword->text(), derived("secret2", "example.org", 8)) << "ordinary again";

    // An incomplete marker, or one that isn't at the start, is plain site text and stays in the
    // field.
    for (const QString site : {"*0example.org", "example*0*.org"}) {
        form.txtTarget->setText(site);
        EXPECT_EQ(form.txtTarget->text(), site);
        EXPECT_EQ(form.txtScrambledPassword->text(), derived("secret2", site, 8));
    }
    // A marker with nothing behind it leaves an empty site, which gives no password and a disabled
    // OK.
    form.txtTarget->setText("*0*");
    EXPECT_EQ(form.txtTarget->text(), "");
    EXPECT_EQ(form.txtScrambledPassword->text(), "");
    EXPECT_FALSE(form.btnOK->isEnabled());

    form.txtTarget->setText("example.org");
    form.txtMasterPassword->clear();
    EXPECT_EQ(form.txtScrambledPassword->text(), "");
    EXPECT_FALSE(form.btnOK->isEnabled());
}

// A master password in another script is as strong as its characters, not only as its length.
TEST_F(QuilkFrmTest, MasterPasswordsOfTheSameLengthInAnotherScriptDeriveApart) {
    TMainForm form;
    form.txtTarget->setText("example.org");
    QStringList results;
    // Neighbouring pairs share script and length but no Windows-1252 characters. An encoding that
    // turned each foreign character into the same substitute would make a pair derive alike, and
    // the check against earlier results would catch it.
    for (const char16_t* master :
         {u"αβγδεζ", u"ωψχφυτ", u"пароль", u"секрет", u"ひみつのこ", u"あいうえお", u"😀😀", u"🙂🙂"}) {
        form.txtMasterPassword->setText(QString::fromUtf16(master));
        EXPECT_FALSE(results.contains(form.txtScrambledPassword->text())) << QString::fromUtf16(master).toStdString();
        results.append(form.txtScrambledPassword->text());
    }
    // The same demand for the site: two Greek names of equal length must give different passwords.
    form.txtTarget->setText(QStringLiteral(u"δοκιμή.gr"));
    const QString greekSite = form.txtScrambledPassword->text();
    form.txtTarget->setText(QStringLiteral(u"ελλάδα.gr"));
    EXPECT_NE(form.txtScrambledPassword->text(), greekSite);
    // A text wholly in Windows-1252 derives as it always did.
    form.txtMasterPassword->setText(QStringLiteral(u"pässwörd€"));
    form.txtTarget->setText(QStringLiteral(u"bücher.de"));
    EXPECT_EQ(form.txtScrambledPassword->text(), derived(QStringLiteral(u"pässwörd€"), QStringLiteral(u"bücher.de")));
}

TEST_F(QuilkFrmTest, OkAndCancelForgetTheMasterPasswordOnlyWhenAsked) {
    struct Case {
        bool remember;
        bool ok;
        QString master;
        QString result;
    };
    const QString result = derived("secret", "example.org");
    // The two answers are independent: remembering alone decides whether the master password
    // stays, and OK alone decides whether the result stays.
    for (const Case& c : {Case{true, true, "secret", result}, Case{false, true, "", result},
                          Case{true, false, "secret", ""}, Case{false, false, "", ""}}) {
        TMainForm form;
        form.cbRememberMaster->setChecked(c.remember);
        form.txtTarget->setText("example.org");
        form.txtMasterPassword->setText("secret");
        // exec() blocks until the dialog closes, so the click is queued first and runs inside its
        // event loop.
        QTimer::singleShot(0, &form, [&] { (c.ok ? form.btnOK : form.btnCancel)->click(); });
        form.exec();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.txtMasterPassword->text(), c.master);
        EXPECT_EQ(form.txtScrambledPassword->text(), c.result);
    }
}

TEST_F(QuilkFrmTest, HelpAndTheWebSiteOpenTheMakersPages) {
    const QString opened = tempPath("opened.txt");
    writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + opened.toUtf8() + "\"\n");
    QFile::setPermissions(tempPath("bin/xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    qputenv("PATH", tempPath("bin").toLocal8Bit() + ":" + path);

    TMainForm form;
    form.txtTarget->setText("example.org");
    form.txtMasterPassword->setText("secret");
    form.show();
    form.btnHelp->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.txtScrambledPassword->text(), "");
    EXPECT_EQ(form.txtMasterPassword->text(), "secret");

    form.show();
    // Queued before the About button is clicked, because the box has to be found and used while it
    // is open. The ASSERT in here leaves the lambda, not the test.
    QTimer::singleShot(0, &form, [&] {
        auto* about = form.findChild<quilk::TAboutForm*>();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->lVersion->text(), "Version 1.0  [Build 1284]");
        about->bWebsite->click();
    });
    form.btnAbout->click();
    EXPECT_FALSE(form.isVisible()) << "visiting the web site closes the dialog too";

    // The opener runs as a separate process, so its lines may arrive after the click returns. Two
    // complete lines mean both pages were requested.
    ASSERT_TRUE(platform::waitUntil(
        [&] { return QString::fromUtf8(readFile(opened)).split('\n', Qt::SkipEmptyParts).size() == 2; }, 30000));
    EXPECT_EQ(QString::fromUtf8(readFile(opened)), "https://www.tresswick.com/quillet/?help&ver=1284\n"
                                                   "https://www.tresswick.com/quillet/?about&ver=1284\n");
}

} // namespace
