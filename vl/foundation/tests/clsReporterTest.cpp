/*
 * Checks whose identity a report carries: the user's from the preferences, or the dealer's from
 * the register. GetSetting() decides by one thing, whether the preference web site contains a
 * point, and then fills name, company, mail, address and logo together. Both sources are
 * program-wide objects, so the fixture fills them before a test and resets them afterwards.
 */
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/clsPreference.h"

#include "vl/foundation/clsRegister.h"

#include <gtest/gtest.h>

using vl::clsReporter;

namespace {

class clsReporterTest : public ::testing::Test {
protected:
    // The old preference object is dropped first, so nothing set by an earlier test shows through.
    // The dealer values are made up and differ from the user's, which lets a mismatch tell which
    // source was used.
    void SetUp() override {
        SetPreferenceInstance(nullptr);
        setPreferences("http://", "", "", "", "http://", "Top");
        g_oRegister().setDealername("Dealer Co");
        g_oRegister().setDealerEmail("sales@dealer.example");
        g_oRegister().setDealerURL("http://www.dealer.example/");
    }
    // Both objects outlive the test; left as they are, the dealer name would leak into later tests
    // in the same process.
    void TearDown() override {
        SetPreferenceInstance(nullptr);
        g_oRegister() = clsRegister();
    }

    static void setPreferences(const QString& webSite, const QString& company, const QString& name,
                               const QString& email, const QString& logo, const QString& position) {
        clsPreference& p = g_oPreference();
        p.setWebSite(webSite);
        p.setCompanyName(company);
        p.setReporterName(name);
        p.setEmail(email);
        p.setLogoURL(logo);
        p.setLogoPosition(position);
    }

    // Fills in a complete user, so that only the web site varies between calls.
    static void setUser(const QString& webSite) {
        setPreferences(webSite, "My Company", "Ann Reporter", "ann@my.example", "http://my.example/logo.gif",
                       "Top&Bottom");
    }
};

struct Identity {
    QString name, company, email, url, logo, position;
};

Identity read(const clsReporter& r) {
    return {r.ReporterName(), r.ReporterCompany(), r.ReporterEmail(), r.ReporterURL(), r.LogoURL(), r.LogoPosition()};
}

// The label names the case in the failure text, since the callers run this in a loop.
void expectIdentity(const clsReporter& r, const Identity& want, const QString& label) {
    const Identity got = read(r);
    EXPECT_EQ(got.name, want.name) << label.toStdString();
    EXPECT_EQ(got.company, want.company) << label.toStdString();
    EXPECT_EQ(got.email, want.email) << label.toStdString();
    EXPECT_EQ(got.url, want.url) << label.toStdString();
    EXPECT_EQ(got.logo, want.logo) << label.toStdString();
    EXPECT_EQ(got.position, want.position) << label.toStdString();
}

} // namespace

// The user's data is complete here, yet none of it may appear. The dealer name serves as both name
// and company, and the logo fields are filled beforehand to prove that GetSetting() clears them.
TEST_F(clsReporterTest, WebSiteWithoutAPointNamesTheDealerWithoutLogo) {
    const Identity dealer{"Dealer Co", "Dealer Co", "sales@dealer.example", "http://www.dealer.example/", "", ""};
    for (const QString webSite : {"http://", "", "localhost", "http://intranet/"}) {
        setUser(webSite);
        clsReporter reporter;
        reporter.setLogoURL("left over");
        reporter.setLogoPosition("Top");
        reporter.GetSetting();
        expectIdentity(reporter, dealer, webSite);
    }
}

TEST_F(clsReporterTest, WebSiteWithAPointNamesTheUserAsEntered) {
    for (const QString webSite : {"http://my.example", ".", "my.example", " http://my.example/ "}) {
        setUser(webSite);
        clsReporter reporter;
        reporter.GetSetting();
        expectIdentity(
            reporter,
            {"Ann Reporter", "My Company", "ann@my.example", webSite, "http://my.example/logo.gif", "Top&Bottom"},
            webSite);
    }

    // Empty preferences are copied too: nothing falls back field by field.
    setPreferences("http://my.example", "", "", "", "", "");
    clsReporter reporter;
    reporter.GetSetting();
    expectIdentity(reporter, {"", "", "", "http://my.example", "", ""}, "empty fields");
}
