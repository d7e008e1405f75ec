/*
 * Checks how clsPreference reads the program's settings from the registry store and writes them
 * back, including defaults, bad numbers, password protection and the replacing of the store file.
 * Reading tests put raw values into the store, call GetSettings on a new object and look at its
 * members. Saving tests set members, call SaveSettings and look at the stored values, often
 * reading them back through a second object so that a value has to survive the store itself. The
 * current user's store is a text file, which lets tests compare its bytes, and failures are
 * checked in the error log.
 */
#include "vl/foundation/clsPreference.h"

#include "platform/DataProtection.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "tests/support/FileEvents.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QDate>
#include <QFile>
#include <QStringList>

namespace registry = platform::registry;
using platform::RegistryRoot;

namespace {

constexpr RegistryRoot HKCU = RegistryRoot::CurrentUser;
const QString kPrefs = QStringLiteral("Software\\Korrindale\\Orvel Submission V7\\Preference");
const QString kVersion = QStringLiteral("Software\\Korrindale\\Orvel Submission V7\\Version");

class clsPreferenceTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        vl::CloseLogs();
        OrvelTest::TearDown();
    }

    static void store(const QString& name, const QString& value) {
        ASSERT_TRUE(registry::setString(HKCU, kPrefs, name, value));
    }
    // The marker default tells a value that is absent from one stored as empty text.
    static QString stored(const QString& name) { return registry::readString(HKCU, kPrefs, name, "<missing>", -1); }
    QByteArray errorLog() const {
        return QFile::exists(vl::ErrorLogPath()) ? readFile(vl::ErrorLogPath()) : QByteArray();
    }
    // Raw bytes of the current user's store, for checks that no plain password is in it and that
    // reading has not rewritten it.
    QByteArray registryFile() const { return readFile(platform::registryFolder() + "/HKEY_CURRENT_USER.txt"); }
    static QString today() { return QDate::currentDate().toString("dd/MM/yyyy"); }
};

// A new object has neither stored values nor defaults; those come only with GetSettings.
// Connections, for example, is 0 here and 10 after reading an empty store.
TEST_F(clsPreferenceTest, NewInstanceHoldsEmptyTextsAndZeros) {
    clsPreference pref;
    EXPECT_EQ(pref.TimeOut(), "");
    EXPECT_EQ(pref.HTTPAgent(), "");
    EXPECT_EQ(pref.Connections(), 0);
    EXPECT_EQ(pref.AccessType(), 0);
}

TEST_F(clsPreferenceTest, WithNoKeyEveryMemberTakesItsDefault) {
    clsPreference pref;
    pref.GetSettings();

    EXPECT_EQ(pref.Proxy(), "");
    EXPECT_EQ(pref.TimeOut(), "30");
    EXPECT_EQ(pref.Port(), "8080");
    EXPECT_EQ(pref.HTTPUserName(), "");
    EXPECT_EQ(pref.HTTPPassword(), "");
    EXPECT_EQ(pref.HTTPLogin(), "");
    EXPECT_EQ(pref.SMTPServer(), "");
    EXPECT_EQ(pref.SMTPPort(), "25");
    EXPECT_EQ(pref.ReporterName(), "");
    EXPECT_EQ(pref.CompanyName(), "");
    EXPECT_EQ(pref.Email(), "");
    EXPECT_EQ(pref.LogoURL(), "http://");
    EXPECT_EQ(pref.WebSite(), "http://");
    EXPECT_EQ(pref.LogoPosition(), "Top");
    EXPECT_EQ(pref.AccessType(), 1);
    EXPECT_EQ(pref.Authentication(), 0);
    EXPECT_EQ(pref.UpdateEngineData(), 0);
    EXPECT_EQ(pref.KeepProfileData(), 0);
    EXPECT_EQ(pref.LastUpdate(), today());
    EXPECT_EQ(pref.AcceptAdultSite(), "");
    EXPECT_EQ(pref.SMTPAuthentication(), 0);
    EXPECT_EQ(pref.SMTPUsername(), "");
    EXPECT_EQ(pref.SMTPPassword(), "");
    EXPECT_EQ(pref.Connections(), 10);
    EXPECT_EQ(pref.LoadScheduler(), 0);
    EXPECT_EQ(pref.HTTPAgent(), "Orvel Submission v7.0");
    EXPECT_EQ(pref.OWRLocation(), "");
    EXPECT_EQ(pref.OLPLocation(), "");
    EXPECT_EQ(pref.OTMLocation(), "");
    EXPECT_EQ(pref.OTMOTLocation(), "");

    // Only today's date is written; Connections of 10 is not below 1 and stays unwritten.
    EXPECT_EQ(registry::valueNames(HKCU, kPrefs), QStringList{"LastUpdate"});
    // GetSettings writes as well as reads: it stores today's date when LastUpdate is missing, and
    // the program version under the Version key. The other defaults exist only in the object.
    EXPECT_EQ(stored("LastUpdate"), today());
    EXPECT_EQ(registry::readString(HKCU, kVersion, "Version", ""), "7.0.5");
    EXPECT_EQ(errorLog(), "");
}

TEST_F(clsPreferenceTest, ConnectionsBelowOneReadAsTenAndAreWrittenBack) {
    for (const QString value : {"0", "-5"}) {
        // Both 0 and -5 lie below 1, so each becomes 10 in the object and in the store. The
        // HTTPAgent check shows that reading goes on afterwards, since an aborted read would leave
        // it empty.
        store("Connections", value);
        clsPreference pref;
        pref.GetSettings();
        EXPECT_EQ(pref.Connections(), 10) << value.toStdString();
        EXPECT_EQ(stored("Connections"), "10") << value.toStdString();
        EXPECT_EQ(pref.HTTPAgent(), "Orvel Submission v7.0");
    }
    EXPECT_EQ(errorLog(), "");
}

// GetSettings reads in a fixed order and stops at the first number it cannot convert, "abc" for
// its form and "40000" for its size. Members read earlier keep what they got, while later ones
// stay as in a new object, without even their defaults.
TEST_F(clsPreferenceTest, StoredNumberThatIsNotANumberStopsTheReadingThere) {
    const struct {
        QString connections;
        QByteArray entry;
    } cases[] = {
        {"abc", "clsPreference_GetsettingType mismatch\r\n"},
        {"40000", "clsPreference_GetsettingOverflow\r\n"},
    };
    ASSERT_TRUE(
        registry::setString(HKCU, "Software\\Korrindale\\Orvel ZevIdidide V4\\Preference", "Location", "/opt/owr"));
    store("ReporterName", "Ann");
    // LoadScheduler, HTTPAgent and the Location above are read after Connections. They are filled
    // here so that 0 and empty texts later prove that they were not reached.
    store("LoadScheduler", "1");
    store("HTTPAgent", "Agent/1");
    for (const auto& c : cases) {
        // Removing and closing the log gives each case a log of its own, so the comparison is with
        // one entry and not with the sum.
        QFile::remove(vl::ErrorLogPath());
        vl::CloseLogs();
        store("Connections", c.connections);
        clsPreference pref;
        pref.GetSettings();
        EXPECT_EQ(errorLog(), c.entry);
        // Read before the failing value ...
        EXPECT_EQ(pref.ReporterName(), "Ann");
        EXPECT_EQ(pref.LastUpdate(), today());
        // ... and not after it.
        EXPECT_EQ(pref.Connections(), 0);
        EXPECT_EQ(pref.LoadScheduler(), 0);
        EXPECT_EQ(pref.HTTPAgent(), "");
        EXPECT_EQ(pref.OWRLocation(), "");
        // Unlike a number below 1, a value that cannot be converted is left in the store as it
        // was.
        EXPECT_EQ(stored("Connections"), c.connections);
    }
}

// HTTPLogin is the Base64 form of user name, colon and password in UTF-8, worked out in
// GetSettings: "a" and "b" give "a:b" and so "YTpi". If either part is empty there is no login
// text. A colon inside the password is kept as it is.
TEST_F(clsPreferenceTest, HTTPLoginNeedsBothUserNameAndPassword) {
    const struct {
        QString user, password, login;
    } cases[] = {
        {"", "", ""},       {"joe", "", ""},
        {"", "s3cret", ""}, {"joe", "s3cret", "am9lOnMzY3JldA=="},
        {"a", "b", "YTpi"}, {QString::fromUtf8("jörg"), "pa:ss", "asO2cmc6cGE6c3M="}, // UTF-8
    };
    for (const auto& c : cases) {
        clsPreference writer;
        writer.setHTTPUserName(c.user);
        writer.setHTTPPassword(c.password);
        writer.SaveSettings();
        EXPECT_EQ(writer.HTTPLogin(), ""); // saving does not compute it

        clsPreference pref;
        pref.GetSettings();
        EXPECT_EQ(pref.HTTPLogin(), c.login) << c.user.toStdString() << ":" << c.password.toStdString();
        pref.setHTTPUserName("other");
        EXPECT_EQ(pref.HTTPLogin(), c.login); // nor does a let
    }
}

TEST_F(clsPreferenceTest, SaveSettingsWritesEveryStoredValueInItsOrder) {
    clsPreference pref;
    pref.setAccessType(2);
    pref.setConnections(25);
    pref.setProxy("proxy.local");
    pref.setPort("3128");
    pref.setTimeOut("45");
    pref.setSMTPServer("mail.local");
    pref.setSMTPPort("2525");
    pref.setHTTPUserName("pu");
    pref.setHTTPPassword("proxy-pw");
    pref.setAuthentication(1);
    pref.setSMTPAuthentication(1);
    pref.setSMTPUsername("su");
    pref.setSMTPPassword("smtp-pw");
    pref.setReporterName("Ann");
    pref.setCompanyName("Ann & Co");
    pref.setEmail("ann@example.com");
    pref.setWebSite("http://ann.example");
    pref.setLogoURL("http://ann.example/logo.png");
    pref.setLogoPosition("Bottom");
    pref.setUpdateEngineData(1);
    pref.setKeepProfileData(1);
    pref.setLastUpdate("01/02/2026");
    pref.setLoadScheduler(1);
    pref.setHTTPAgent("Agent/2");
    // This member and AcceptAdultSite have no place in the store. They are set all the same, to
    // show that they are left out of the 24 names below.
    pref.setHTTPLogin("not stored");
    pref.setAcceptAdultSite("not stored");
    pref.SaveSettings();

    // The store keeps values in the order they were first written.
    const QStringList order = {"AccessType",
                               "Connections",
                               "Proxy",
                               "Port",
                               "TimeOut",
                               "SMTPServer",
                               "SMTPPort",
                               "Auth_Username",
                               "Auth_Password",
                               "Authentication",
                               "SMTPAuthentication",
                               "SMTPUsername",
                               "SMTPPassword",
                               "ReporterName",
                               "CompanyName",
                               "Email",
                               "WebSite",
                               "LogoURL",
                               "LogoPosition",
                               "UpdateEngineData",
                               "KeepProfileData",
                               "LastUpdate",
                               "LoadScheduler",
                               "HTTPAgent"};
    // Compared as a list, so a name added, dropped or moved in SaveSettings fails here.
    // HTTPUserName and HTTPPassword are stored as Auth_Username and Auth_Password.
    EXPECT_EQ(registry::valueNames(HKCU, kPrefs), order);
    // SaveSettings records only the program folder under this key; the Version value comes from
    // GetSettings, which has not run yet.
    EXPECT_EQ(registry::valueNames(HKCU, kVersion), QStringList{"Location"});
    QString folder = vl::ProgramFolder();
    folder.chop(1);
    EXPECT_EQ(registry::readString(HKCU, kVersion, "Location", ""), folder);

    // These match the first eight names of the order, stopping before Auth_Password, whose stored
    // form is protected and so differs from what was set.
    const QStringList texts = {"2", "25", "proxy.local", "3128", "45", "mail.local", "2525", "pu"};
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(stored(order[i]), texts[i]) << order[i].toStdString();
    EXPECT_EQ(stored("Authentication"), "1");
    EXPECT_EQ(stored("LogoPosition"), "Bottom");
    EXPECT_EQ(stored("LastUpdate"), "01/02/2026");
    EXPECT_EQ(stored("HTTPAgent"), "Agent/2");

    // Passwords rest protected; the registry file never holds them in plain text.
    EXPECT_TRUE(platform::isProtectedText(stored("Auth_Password")));
    EXPECT_TRUE(platform::isProtectedText(stored("SMTPPassword")));
    EXPECT_FALSE(registryFile().contains("proxy-pw"));
    EXPECT_FALSE(registryFile().contains("smtp-pw"));

    // A second object has to get both passwords back in plain form from the protected store. The
    // login text is then built from "pu:proxy-pw".
    clsPreference back;
    back.GetSettings();
    EXPECT_EQ(back.HTTPPassword(), "proxy-pw");
    EXPECT_EQ(back.SMTPPassword(), "smtp-pw");
    EXPECT_EQ(back.Connections(), 25);
    EXPECT_EQ(back.AccessType(), 2);
    EXPECT_EQ(back.CompanyName(), "Ann & Co");
    EXPECT_EQ(back.LoadScheduler(), 1);
    EXPECT_EQ(back.HTTPLogin(), "cHU6cHJveHktcHc=");
    EXPECT_EQ(errorLog(), "");
}

// A stored password without the protection marker is taken as plain text, so older settings still
// work, and the next save replaces it with the protected form.
TEST_F(clsPreferenceTest, PlainPasswordsOfEarlierVersionsAreReadAndProtectedAtTheNextSave) {
    store("Auth_Username", "pu");
    store("Auth_Password", "old-proxy-pw");
    store("SMTPPassword", "old-smtp-pw");
    clsPreference pref;
    pref.GetSettings();
    EXPECT_EQ(pref.HTTPPassword(), "old-proxy-pw");
    EXPECT_EQ(pref.SMTPPassword(), "old-smtp-pw");
    EXPECT_EQ(pref.HTTPLogin(), "cHU6b2xkLXByb3h5LXB3");

    pref.SaveSettings();
    EXPECT_TRUE(platform::isProtectedText(stored("Auth_Password")));
    EXPECT_TRUE(platform::isProtectedText(stored("SMTPPassword")));
    EXPECT_FALSE(registryFile().contains("old-proxy-pw"));
    clsPreference back;
    back.GetSettings();
    EXPECT_EQ(back.HTTPPassword(), "old-proxy-pw");
    EXPECT_EQ(back.SMTPPassword(), "old-smtp-pw");

    // A marked value that cannot be unprotected (another user's key) reads as empty, never as its bytes.
    store("Auth_Password", QString(platform::kProtectedMarker) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    clsPreference damaged;
    damaged.GetSettings();
    EXPECT_EQ(damaged.HTTPPassword(), "");
    // The user name "pu" is still stored, yet without a password no login text is made.
    EXPECT_EQ(damaged.HTTPLogin(), "");
}

TEST_F(clsPreferenceTest, PasswordThatCannotBeProtectedEndsTheSavingWithoutPlainText) {
    // A key file of the wrong size is never replaced, so protection fails.
    writeFile("root/protect.key", "short");
    clsPreference pref;
    // Auth_Username comes before Auth_Password in the saving order, so finding no values
    // afterwards shows that nothing is written until the password has been protected.
    pref.setHTTPUserName("pu");
    pref.setHTTPPassword("secret-pw");
    pref.setReporterName("Ann");
    pref.SaveSettings();

    const QByteArray log = errorLog();
    EXPECT_TRUE(log.startsWith("clsPreference_SaveSettings: Cannot protect the value \"Auth_Password\": "))
        << log.toStdString();
    EXPECT_EQ(log.count("\r\n"), 1);
    // The save is all or nothing: no value of it reached the store.
    EXPECT_TRUE(registry::valueNames(HKCU, kPrefs).isEmpty());
    EXPECT_FALSE(registryFile().contains("secret-pw"));
}

TEST_F(clsPreferenceTest, SaveSettingsReplacesTheStoreOnce) {
    ASSERT_TRUE(registry::setString(HKCU, kPrefs, "Proxy", "old.proxy"));
    clsPreference pref;
    pref.setProxy("new.proxy");
    pref.setReporterName("Ann");
    pref.setSMTPPassword("smtp-pw");

    // The watch starts after the first value has created the file and before the save, so only the
    // save is counted.
    orvel::test::FileEvents events(platform::registryFolder() + "/HKEY_CURRENT_USER.txt");
    pref.SaveSettings();
    // All 24 values arrive in one rename over the old file, so a reader finds either the old store
    // or the complete new one.
    EXPECT_EQ(events.take().renamedOver, 1); // never a store holding half a save
    EXPECT_EQ(stored("Proxy"), "new.proxy");
    EXPECT_EQ(stored("ReporterName"), "Ann");
    EXPECT_EQ(registry::valueNames(HKCU, kPrefs).size(), 24);
    EXPECT_EQ(errorLog(), QByteArray());
}

TEST_F(clsPreferenceTest, CompanionProgramsAreFoundByTheirFolders) {
    ASSERT_TRUE(
        registry::setString(HKCU, "Software\\Korrindale\\Orvel ZevIdidide V4\\Preference", "Location", "/opt/owr"));
    // One folder is stored with a trailing slash and the one above without it; the result has
    // exactly one separator in both cases.
    ASSERT_TRUE(
        registry::setString(HKCU, "Software\\Korrindale\\Orvel Tollspire Zuzozevod\\Version", "Location", "/opt/otm/"));
    // Present but empty, and missing altogether: no bare file name either way.
    ASSERT_TRUE(registry::setString(HKCU, "Software\\Korrindale\\Orvel Tollspire Zuzozevod For Overture\\Version",
                                    "Location", ""));
    clsPreference pref;
    pref.GetSettings();
    EXPECT_EQ(pref.OWRLocation(), "/opt/owr/ovr");
    EXPECT_EQ(pref.OTMLocation(), "/opt/otm/otm20");
    EXPECT_EQ(pref.OTMOTLocation(), "");
    EXPECT_EQ(pref.OLPLocation(), "");

    ASSERT_TRUE(
        registry::setString(HKCU, "Software\\Program Settings\\Orvel Devo Zedovazu\\Version", "Location", "/opt/olp"));
    // The locations are worked out in GetSettings, so a new object is read to pick up the entry
    // just added.
    clsPreference again;
    again.GetSettings();
    EXPECT_EQ(again.OLPLocation(), "/opt/olp/ovlp");
}

TEST_F(clsPreferenceTest, UnknownLogoPositionIsKeptAsItIs) {
    // The text passes unchanged in both directions, in contrast to Connections, where a number
    // below 1 is replaced.
    store("LogoPosition", "middle");
    clsPreference pref;
    pref.GetSettings();
    EXPECT_EQ(pref.LogoPosition(), "middle");
    pref.SaveSettings();
    EXPECT_EQ(stored("LogoPosition"), "middle");
}

TEST_F(clsPreferenceTest, VersionIsRewrittenOnlyWhenItDiffers) {
    store("LastUpdate", "01/02/2026"); // nothing else to write while reading
    ASSERT_TRUE(registry::setString(HKCU, kVersion, "Version", "7.0.5"));
    const QByteArray before = registryFile();
    clsPreference pref;
    pref.GetSettings();
    EXPECT_EQ(registryFile(), before);

    // "7.0.50" begins with "7.0.5", so only a comparison of the whole text notices the difference.
    // The stored version is set to the program's own even when it looks newer.
    ASSERT_TRUE(registry::setString(HKCU, kVersion, "Version", "7.0.50"));
    clsPreference older;
    older.GetSettings();
    EXPECT_EQ(registry::readString(HKCU, kVersion, "Version", ""), "7.0.5");
}

TEST_F(clsPreferenceTest, ProgramWideInstanceCanBeReplaced) {
    // With the instance set to null, g_oPreference() still has to supply a usable object, so one
    // is made on demand.
    SetPreferenceInstance(nullptr);
    g_oPreference().setProxy("first");
    // This shared pointer keeps the replaced object alive, along with its proxy text, after the
    // program has moved on to another instance.
    const std::shared_ptr<clsPreference> kept = g_oPreferenceInstance();
    SetPreferenceInstance(std::make_shared<clsPreference>());
    EXPECT_EQ(g_oPreference().Proxy(), "");
    EXPECT_EQ(kept->Proxy(), "first");
    SetPreferenceInstance(nullptr);
}

} // namespace
