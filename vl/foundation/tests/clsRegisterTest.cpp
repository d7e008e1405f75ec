/*
 * Checks how dealer settings are read from vl7.ini in the Windows folder, and which defaults apply
 * when the file names no dealer. The table test puts down one file per case, loads it into a new
 * clsRegister and compares the getters with the expected values. Two further tests cover letter
 * case and setters that leave the file alone. The file has to be in place before
 * LoadDealerSettings() runs, as that call is what reads it.
 */
#include "vl/foundation/clsRegister.h"
#include "platform/Folders.h"
#include "tests/support/OrvelTest.h"

#include <QFile>

class clsRegisterTest : public orvel::test::OrvelTest {
protected:
    // The file is opened without text translation, so the CRLF line ends in the tests reach the
    // reader as written. The local QFile flushes and closes on return, which makes the file
    // complete before the caller loads it.
    QString writeIni(const QByteArray& bytes, const QString& name = "vl7.ini") {
        const QString path = platform::windowsFolder() + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

namespace {
struct Expected {
    QString name, email, home, update, support, tutorial, siteStats;
};

// What a load must give when no dealer is named. The statistics address has no built-in value, so
// its default is empty.
const Expected kDefaults{clsRegister::kDefaultDealerName,
                         clsRegister::kDefaultDealerEmail,
                         clsRegister::kDefaultDealerURL,
                         clsRegister::kDefaultUpdateURL,
                         clsRegister::kDefaultSupportURL,
                         clsRegister::kDefaultTutorialPage,
                         ""};
} // namespace

// Name and WebSite must both be present for the section to count. With Name=Acme and no WebSite,
// even the given Email and Home give way to the defaults, while SiteStatsURL is still taken.
TEST_F(clsRegisterTest, FileValuesAndDefaults) {
    const QByteArray fullDealer = "[Dealer]\r\nName=Acme Resellers\r\nEmail=shop@acme.test\r\nWebSite=www.acme.test\r\n"
                                  "Home=http://www.acme.test/\r\nUpdateURL=http://www.acme.test/upd\r\n"
                                  "SupportURL=http://www.acme.test/help\r\nTutorialPage=http://www.acme.test/learn\r\n"
                                  "SiteStatsURL=http://stats.acme.test/\r\nTipsURL=http://www.acme.test/tips\r\n";
    const struct {
        const char* what;
        QByteArray file; // empty: no file at all
        Expected expected;
    } cases[] = {
        {"no file", "", kDefaults},
        {"a whole dealer",
         fullDealer,
         {"Acme Resellers", "shop@acme.test", "http://www.acme.test/", "http://www.acme.test/upd",
          "http://www.acme.test/help", "http://www.acme.test/learn", "http://stats.acme.test/"}},
        {"a name without a web site names no dealer; the statistics address stays",
         "[Dealer]\r\nName=Acme\r\nEmail=shop@acme.test\r\nHome=http://www.acme.test/\r\nSiteStatsURL=http://s.test/"
         "\r\n",
         {kDefaults.name, kDefaults.email, kDefaults.home, kDefaults.update, kDefaults.support, kDefaults.tutorial,
          "http://s.test/"}},
        {"a web site without a name names no dealer",
         "[Dealer]\r\nWebSite=www.acme.test\r\nEmail=shop@acme.test\r\nUpdateURL=http://www.acme.test/upd\r\n",
         kDefaults},
        {"a dealer without pages keeps its name and address and gets the maker's pages",
         "[Dealer]\r\nName=Acme\r\nEmail=shop@acme.test\r\nWebSite=www.acme.test\r\n",
         {"Acme", "shop@acme.test", kDefaults.home, kDefaults.update, kDefaults.support, kDefaults.tutorial, ""}},
        {"another section is no dealer", "[Vendor]\r\nName=Acme\r\nWebSite=www.acme.test\r\n", kDefaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so without this the "no file" rule would depend on what an
        // earlier case or run had left there.
        QFile::remove(platform::windowsFolder() + "vl7.ini");
        if (!c.file.isEmpty())
            writeIni(c.file);
        clsRegister r;
        r.LoadDealerSettings();
        EXPECT_EQ(r.Dealername(), c.expected.name);
        EXPECT_EQ(r.DealerEmail(), c.expected.email);
        EXPECT_EQ(r.DealerURL(), c.expected.home);
        EXPECT_EQ(r.UpdateURL(), c.expected.update);
        EXPECT_EQ(r.SupportURL(), c.expected.support);
        EXPECT_EQ(r.TutorialPage(), c.expected.tutorial);
        EXPECT_EQ(r.SiteStatsURL(), c.expected.siteStats);
        EXPECT_EQ(r.TipsURL(), clsRegister::kDefaultTipsURL) << "never read from the file";
        EXPECT_EQ(r.SiteStatsLoginURL(), "") << "never read from the file";
    }
}

// Section and key names are in lower case too, so the lookup inside the file must ignore case as
// well as the search for the file.
TEST_F(clsRegisterTest, FileNameIsFoundWhateverItsCase) {
    writeIni("[dealer]\r\nname=Acme\r\nwebsite=www.acme.test\r\n", "VL7.INI");
    clsRegister r;
    r.LoadDealerSettings();
    EXPECT_EQ(r.Dealername(), "Acme");
}

TEST_F(clsRegisterTest, LetsChangeTheObjectAlone) {
    const QByteArray bytes = "[Dealer]\r\nName=Acme\r\nWebSite=www.acme.test\r\n";
    const QString path = writeIni(bytes);
    clsRegister r;
    r.LoadDealerSettings();
    r.setDealername("Other");
    // An empty address set by hand must stay empty: the getter does not fall back to the default.
    r.setDealerURL("");
    r.setSiteStatsLoginURL("http://login.test/");
    EXPECT_EQ(r.Dealername(), "Other");
    EXPECT_EQ(r.DealerURL(), "");
    EXPECT_EQ(r.SiteStatsLoginURL(), "http://login.test/");
    EXPECT_EQ(readFile(path), bytes);

    clsRegister fresh;
    fresh.LoadDealerSettings();
    EXPECT_EQ(fresh.Dealername(), "Acme");
}
