#include "vl/projects/clsProfile.h"
#include "platform/DataProtection.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileEvents.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/TextSamples.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsURL.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <random>

using namespace vl;

namespace {

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(ORVEL_TEST_DATA_DIR "/profile/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

NameCollection names(const QStringList& list) {
    NameCollection c;
    for (const QString& n : list)
        c.add(n, n);
    return c;
}

QStringList toList(const std::optional<NameCollection>& c) {
    QStringList out;
    if (c) {
        for (const QString& n : *c)
            out << n;
    }
    return out;
}

clsURL urlRecord(const QString& text) {
    clsURL r;
    r.setURL(text);
    return r;
}

QStringList filesUnder(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class clsProfileTest : public orvel::test::OrvelTest {
protected:
    clsProfile profile(const QString& project = "Bakeries", const QString& site = "Harbour Lights") {
        clsProfile p;
        p.Project = project;
        p.WebSite = site;
        return p;
    }
    QString folder(const QString& project = "Bakeries", const QString& site = "Harbour Lights") {
        return ProgramFolder() + "Projects/" + project + "/" + site + "/";
    }
    QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }
    // Writes a Profile.dat of the given lines (CR LF) for a profile that was never saved by us.
    void seedProfile(const QByteArray& text) {
        QDir().mkpath(folder());
        QFile f(folder() + "Profile.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

// Every password line is protected and unprotects to its password; the file otherwise matches the
// reviewed fixture byte for byte.
TEST_F(clsProfileTest, FullProfileSavedMatchesFixtureAndReadsBack) {
    clsProfile p = profile();
    p.Title = "Harbour Lights Bakery";
    p.Keywords = "bread\r\ncakes\r\nharbour";
    p.Description = QString(550, 'd') + "0123456789abcdefghij"; // 570 characters
    p.WebType = "Commercial Site";
    p.Language = "English";
    p.LocalFileURL = "/home/ada/site";
    p.NumLinks = 0;
    p.LogoURL = "http://www.harbour.example/logo.gif";
    p.ContactName = "Ada Penrose";
    p.Email = "ada@harbour.example";
    p.Company = QString::fromUtf8("Müller & Söhne");
    p.Address = "3 Quay Street";
    p.City = "Porthleven";
    p.Postcode = "TR13 9JA";
    p.State = "Cornwall";
    p.Country = "United Kingdom";
    p.Phone = "01326 000000";
    p.Fax = "01326 000001";
    p.Password = "crumb&crust";
    p.BlockFFA = 1;
    p.MainCategory = "Business";
    p.Category = "Food";
    p.SubmitReport = 1;
    p.RankingReport = 0;
    p.SentTo = "ada@harbour.example";
    p.Subject = "Report";
    p.CC = "tom@harbour.example";
    p.AutoEngine = names({"AltaFind", "", "Lookwide"});
    p.MenuEngine = names({"PaySearch", "ClickList"});
    p.URL.emplace();
    p.URL->add(urlRecord("http://www.harbour.example/"), "http://www.harbour.example/");
    p.URL->add(urlRecord("http://www.harbour.example/cakes.html"), "http://www.harbour.example/cakes.html");

    p.SaveSettings();
    p.SaveMetatag("/tmp");
    p.SaveSiteStats("ada", "stats-pass", "4711", 1);
    p.SaveFTPupLoad(names({"/home/ada/site/index.html", "/home/ada/site/cakes.html"}));
    AccountCollection accounts;
    auto pay = std::make_shared<clsWebSiteMenuEngine>();
    pay->EngineObject->Name = "PaySearch";
    pay->ExpireDate = "31/12/2004";
    pay->LoginName = "adap";
    pay->Password = "pay-pass";
    pay->RenewalStatus = "Auto";
    pay->Cost = "10.00";
    pay->LastUpdate = "01/01/2004";
    accounts.add(pay, "PaySearch");
    p.SaveMEngLoginDetail(accounts);

    const QByteArray saved = readFile(folder() + "Profile.dat");
    QList<QByteArray> lines = saved.split('\n');
    const QStringList passwords{"crumb&crust", "stats-pass", "pay-pass"};
    int seen = 0;
    for (QByteArray& line : lines) {
        if (!line.startsWith("Password="))
            continue;
        const QString stored = QString::fromLatin1(line.mid(9).chopped(1));
        EXPECT_TRUE(platform::isProtectedText(stored)) << line.constData();
        ASSERT_LT(seen, passwords.size());
        EXPECT_EQ(platform::unprotectText(stored), passwords[seen++]);
        line = "Password=<protected>\r";
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(lines.join('\n').toStdString(), fixture("Profile.dat").toStdString());
    EXPECT_EQ(readFile(folder() + "eng.dat"), QByteArray("AltaFind\r\nLookwide\r\n"));

    clsProfile back = profile();
    back.GetSettings();
    EXPECT_EQ(back.Title, p.Title);
    EXPECT_EQ(back.Keywords, "bread cakes harbour");
    EXPECT_EQ(back.Description, p.Description.left(559));
    EXPECT_EQ(back.NumLinks, 0);
    EXPECT_EQ(back.Company, p.Company);
    EXPECT_EQ(back.Postcode, "TR13 9JA");
    EXPECT_EQ(back.Password, "crumb&crust");
    EXPECT_EQ(back.BlockFFA, 1);
    EXPECT_EQ(back.Category, "Food");
    EXPECT_EQ(back.SubmitReport, 1);
    EXPECT_EQ(back.CC, p.CC);
    EXPECT_EQ(back.LocalFileURL, p.LocalFileURL);
    EXPECT_EQ(back.LogoURL, p.LogoURL);
    EXPECT_EQ(toList(back.AutoEngine), (QStringList{"AltaFind", "Lookwide"}));
    EXPECT_EQ(toList(back.MenuEngine), (QStringList{"PaySearch", "ClickList"}));
    ASSERT_TRUE(back.URL.has_value());
    ASSERT_EQ(back.URL->count(), 2);
    EXPECT_EQ(back.URL->item(2).URL(), "http://www.harbour.example/cakes.html");

    QString name, password, number;
    qint16 autoLogin = 0;
    back.LoadSiteStats(name, password, number, autoLogin);
    EXPECT_EQ(QStringList({name, password, number}), QStringList({"ada", "stats-pass", "4711"}));
    EXPECT_EQ(autoLogin, 1);
    EXPECT_EQ(back.LoadMetatag(), "/tmp");
    EXPECT_EQ(toList(back.LoadFTPupLoad()), (QStringList{"/home/ada/site/index.html", "/home/ada/site/cakes.html"}));
    const auto loaded = back.LoadMEngLoginDetail();
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->count(), 2);
    const auto& account = loaded->item("paysearch");
    EXPECT_EQ(account->EngineObject->Name, "PaySearch");
    EXPECT_EQ(QStringList({account->ExpireDate, account->LoginName, account->Password, account->RenewalStatus,
                           account->Cost, account->LastUpdate}),
              QStringList({"31/12/2004", "adap", "pay-pass", "Auto", "10.00", "01/01/2004"}));
    EXPECT_EQ(loaded->item("ClickList")->LoginName, ""); // no section: empty fields
    EXPECT_EQ(errorLog(), "");
}

// A profile's texts in every script: saved, read back and saved again, the same bytes.
TEST_F(clsProfileTest, TextInEveryScriptIsKeptWhole) {
    for (const orvel::test::TextSample& s : orvel::test::textSamples()) {
        SCOPED_TRACE(s.name);
        clsProfile p = profile();
        p.Title = s.text;
        p.Keywords = s.text;
        p.Description = s.text.repeated(40); // beyond the 559-character cap in some scripts
        p.Company = s.text;
        p.City = s.text;
        p.SaveSettings();
        // A protected password differs at each save (a fresh nonce): every other line is compared.
        const auto stored = [this] {
            QList<QByteArray> lines = readFile(folder() + "Profile.dat").split('\n');
            lines.removeIf([](const QByteArray& line) { return line.startsWith("Password="); });
            return lines.join('\n').toStdString();
        };
        const std::string first = stored();

        clsProfile back = profile();
        back.GetSettings();
        EXPECT_EQ(back.Title, s.text);
        EXPECT_EQ(back.Keywords, s.text);
        EXPECT_EQ(back.Company, s.text);
        EXPECT_EQ(back.City, s.text);
        EXPECT_EQ(back.Description, platform::text::leftChars(p.Description, 559));
        back.Description = p.Description;
        back.SaveSettings();
        EXPECT_EQ(stored(), first);
    }
}

// Empty names make every operation a no-op; names that would leave the web-site folder are refused the
// same way, and the savers say so in the error log.
TEST_F(clsProfileTest, MissingOrUnsafeNamesTouchNothing) {
    struct Case {
        QString project, site;
        bool logged;
    };
    const Case cases[] = {{"", "Site", false},       {"Project", "", false},   {"..", "Site", true},
                          {"Project", "../x", true}, {"[Web", "Site", true},   {"Project", ".", true},
                          {"a/b", "Site", true},     {"Project", "a\\b", true}};
    seedProfile("[FTP UpLoad]\r\nLast=1\r\n1=/keep\r\n"); // a real profile the unsafe names could reach
    const QStringList before = filesUnder(root());
    for (const Case& c : cases) {
        SCOPED_TRACE((c.project + " / " + c.site).toStdString());
        clsProfile p = profile(c.project, c.site);
        p.Title = "changed";
        p.SaveSettings();
        p.SaveAutoEngine();
        p.SaveMenuEngines();
        p.SaveURLs();
        p.SaveMetatag("/tmp");
        p.SaveSiteStats("n", "p", "1", 1);
        p.SaveFTPupLoad(names({"/a"}));
        p.SaveMEngLoginDetail(AccountCollection());
        p.DeleteMenuEngine("FTP UpLoad");
        p.GetSettings();
        EXPECT_EQ(p.Title, "changed");
        EXPECT_FALSE(p.loadAuToEngine().has_value());
        EXPECT_FALSE(p.loadMenuEngine().has_value());
        EXPECT_FALSE(p.loadURLs().has_value());
        EXPECT_FALSE(p.LoadMEngLoginDetail().has_value());
        EXPECT_EQ(p.LoadFTPupLoad().count(), 0);
        EXPECT_EQ(p.LoadMetatag(), ProgramFolder());
        QString name = "n0", password = "p0", number = "s0";
        qint16 autoLogin = 7;
        p.LoadSiteStats(name, password, number, autoLogin);
        EXPECT_EQ(QStringList({name, password, number}), QStringList({"n0", "p0", "s0"}));
        EXPECT_EQ(autoLogin, 7);
        EXPECT_EQ(errorLog().contains("Invalid project or web-site name"), c.logged);
        QFile::remove(ErrorLogPath());
        CloseLogs();
    }
    QStringList after = filesUnder(root());
    after.removeAll("vl/error.log");
    EXPECT_EQ(after, before);
}

// The count reads as the file holds it, so that the editor shows and saves back a stored 0; a count that
// is empty or no number reads 0 too. A ranking check counts 0 as 10 (modRanking's LinksPerEngine).
TEST_F(clsProfileTest, NumLinksReadsAsTheFileHoldsIt) {
    clsProfile fresh = profile();
    fresh.GetSettings(); // no Profile.dat yet: nothing read
    EXPECT_EQ(fresh.NumLinks, 0);

    const std::pair<const char*, qint16> cases[] = {{"0", 0}, {"", 0}, {"many", 0}, {"25", 25}, {"7 links", 7}};
    for (const auto& [stored, expected] : cases) {
        seedProfile("[Web Site Info]\r\nNumLinks=" + QByteArray(stored) + "\r\n");
        clsProfile p = profile();
        p.GetSettings();
        EXPECT_EQ(p.NumLinks, expected) << stored;
    }
}

TEST_F(clsProfileTest, NumberOutOfRangeStopsTheReadAndIsLogged) {
    seedProfile("[Web Site Info]\r\nTitle=Read\r\nNumLinks=40000\r\n[Contact Details]\r\nEmail=late@x\r\n");
    clsProfile p = profile();
    p.Email = "old@x";
    p.GetSettings();
    EXPECT_EQ(p.Title, "Read");
    EXPECT_EQ(p.Email, "old@x");
    EXPECT_EQ(errorLog(), "clsProfile_GetSettings error: Overflow\r\n");
}

TEST_F(clsProfileTest, EngDatEdgeCases) {
    clsProfile p = profile();
    QDir().mkpath(folder());
    auto writeEng = [&](const QByteArray& bytes) {
        QFile f(folder() + "eng.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    EXPECT_FALSE(p.loadAuToEngine().has_value()); // no file

    writeEng("AltaFind\r\n\r\n Lookwide \r\n\nLast\n");
    EXPECT_EQ(toList(p.loadAuToEngine()), (QStringList{"AltaFind", " Lookwide ", "Last"}));

    writeEng("AltaFind\r\nLookwide\r\nALTAFIND\r\n");
    EXPECT_FALSE(p.loadAuToEngine().has_value());
    EXPECT_EQ(errorLog(), "clsProfile_loadAuToEngine error: This key is already associated with an element of "
                          "this collection\r\n");

    p.AutoEngine.reset(); // saving nothing leaves an empty file, which reads as an empty list
    p.SaveAutoEngine();
    EXPECT_EQ(readFile(folder() + "eng.dat"), QByteArray());
    const auto empty = p.loadAuToEngine();
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->count(), 0);
    EXPECT_TRUE(errorLog().contains("clsProfile_SaveAutoEngine error: Object variable or With block variable not set"));
}

TEST_F(clsProfileTest, MenuEnginesSkipMissingKeysAndRefuseRepeats) {
    clsProfile p = profile();
    p.MenuEngine = names({"A"});
    p.SaveMenuEngines(); // no Profile.dat: writes nothing, makes no folder
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects"));

    seedProfile("[MenuEngine]\r\n1=PaySearch\r\n3=ClickList\r\nNumEngine=3\r\n");
    EXPECT_EQ(toList(p.loadMenuEngine()), (QStringList{"PaySearch", "ClickList"}));
    seedProfile("[MenuEngine]\r\n1=PaySearch\r\n2=paysearch\r\nNumEngine=2\r\n");
    EXPECT_FALSE(p.loadMenuEngine().has_value());
    EXPECT_TRUE(errorLog().startsWith("clsProfile_loadMenuEngine error: "));

    // Rewritten whole at the end of the file; absent deletes it and is logged.
    seedProfile("[MenuEngine]\r\n1=Old\r\n2=Older\r\nNumEngine=2\r\n\r\n[Report]\r\nCC=x\r\n");
    p.MenuEngine = names({"New"});
    p.SaveMenuEngines();
    EXPECT_EQ(readFile(folder() + "Profile.dat"), "[Report]\r\nCC=x\r\n\r\n[MenuEngine]\r\n1=New\r\nNumEngine=1\r\n");
    p.MenuEngine.reset();
    p.SaveMenuEngines();
    EXPECT_EQ(readFile(folder() + "Profile.dat"), "[Report]\r\nCC=x\r\n\r\n");
    EXPECT_TRUE(errorLog().contains("clsProfile_SaveMenuEngines error: Object variable"));
}

TEST_F(clsProfileTest, AccountsNeedASavedProfileAndDeleteTakesOnlyTheirSection) {
    clsProfile p = profile();
    AccountCollection accounts;
    auto a = std::make_shared<clsWebSiteMenuEngine>();
    a->EngineObject->Name = "PaySearch";
    a->LoginName = "adap";
    accounts.add(a, "PaySearch");
    p.SaveMEngLoginDetail(accounts);
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_FALSE(p.LoadMEngLoginDetail().has_value());

    const QByteArray text = "[Report]\r\nCC=x\r\n\r\n[PaySearch]\r\nLoginName=adap\r\n\r\n[ClickList]\r\nCost=5\r\n";
    seedProfile(text);
    p.DeleteMenuEngine("paysearch");
    EXPECT_EQ(readFile(folder() + "Profile.dat"), "[Report]\r\nCC=x\r\n\r\n[ClickList]\r\nCost=5\r\n");
    // An engine name that is one of the profile's own sections is refused, not deleted.
    for (const char* own : {"Report", " metatag", "URL", ""}) {
        EXPECT_THROW(p.DeleteMenuEngine(own), platform::RuntimeError) << own;
    }
    EXPECT_EQ(readFile(folder() + "Profile.dat"), "[Report]\r\nCC=x\r\n\r\n[ClickList]\r\nCost=5\r\n");

    p.MenuEngine.reset();
    EXPECT_FALSE(p.LoadMEngLoginDetail().has_value());
    EXPECT_TRUE(errorLog().startsWith("clsProfile_LoadMEngLoginDetail: Object variable"));
}

// Plain passwords of earlier files read as they are and are stored protected by the next save; a value
// protected under another key reads as empty.
TEST_F(clsProfileTest, PlainLegacyPasswordsAreReadAndProtectedOnSave) {
    const QString foreign = QString(platform::kProtectedMarker) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    seedProfile("[Contact Details]\r\nPassword=plain one\r\n\r\n[SiteStats]\r\nPassword=" + foreign.toLatin1() +
                "\r\n\r\n[MenuEngine]\r\n1=PaySearch\r\nNumEngine=1\r\n\r\n[PaySearch]\r\nPassword=plain two\r\n");
    clsProfile p = profile();
    p.GetSettings();
    EXPECT_EQ(p.Password, "plain one");
    QString name, password = "x", number;
    qint16 autoLogin = 0;
    p.LoadSiteStats(name, password, number, autoLogin);
    EXPECT_EQ(password, "");
    auto accounts = p.LoadMEngLoginDetail();
    ASSERT_TRUE(accounts.has_value());
    EXPECT_EQ(accounts->item(1)->Password, "plain two");

    p.SaveSettings();
    p.SaveMEngLoginDetail(accounts);
    p.SaveSiteStats(name, "", number, autoLogin);
    const QString text = QString::fromLatin1(readFile(folder() + "Profile.dat"));
    EXPECT_FALSE(text.contains("plain")) << text.toStdString();
    clsProfile back = profile();
    back.GetSettings();
    EXPECT_EQ(back.Password, "plain one");
    EXPECT_EQ(back.LoadMEngLoginDetail()->item(1)->Password, "plain two");
    back.LoadSiteStats(name, password, number, autoLogin);
    EXPECT_EQ(password, "");
}

TEST_F(clsProfileTest, MetatagFolderFallsBackToTheProgramFolder) {
    clsProfile p = profile();
    EXPECT_EQ(p.LoadMetatag(), ProgramFolder()); // no file
    const QString pages = tempPath("pages");
    QDir().mkpath(pages);
    p.SaveMetatag(pages);
    EXPECT_EQ(p.LoadMetatag(), pages);
    QDir(pages).removeRecursively();
    EXPECT_EQ(p.LoadMetatag(), ProgramFolder());
}

TEST_F(clsProfileTest, FtpUploadListLoadsEachFileOnceAndIsRewrittenAtTheEnd) {
    seedProfile("[FTP UpLoad]\r\n1=/site/a.html\r\n2=/SITE/A.HTML\r\n4=/site/b.html\r\nLast=4\r\n\r\n"
                "[Report]\r\nCC=x\r\n");
    clsProfile p = profile();
    EXPECT_EQ(toList(p.LoadFTPupLoad()), (QStringList{"/site/a.html", "/site/b.html"}));
    p.SaveFTPupLoad(names({"/site/c.html"}));
    EXPECT_EQ(readFile(folder() + "Profile.dat"),
              "[Report]\r\nCC=x\r\n\r\n[FTP UpLoad]\r\nLast=1\r\n1=/site/c.html\r\n");

    seedProfile("[FTP UpLoad]\r\nLast=99999\r\n");
    EXPECT_THROW(p.LoadFTPupLoad(), platform::RuntimeError);
}

// A write the INI engine refuses (a line break in a section name) stops the save with a log entry and
// keeps what was written before.
TEST_F(clsProfileTest, RefusedWriteIsLoggedAndKeepsEarlierSections) {
    clsProfile p = profile();
    p.Title = "kept";
    p.SaveSettings();
    AccountCollection accounts;
    for (const char* engine : {"Good", "Bad\r\nName", "After"}) {
        auto a = std::make_shared<clsWebSiteMenuEngine>();
        a->EngineObject->Name = engine;
        a->LoginName = "login";
        accounts.add(a, engine);
    }
    p.SaveMEngLoginDetail(accounts);
    clsProfile back = profile();
    back.MenuEngine = names({"Good", "After"});
    const auto loaded = back.LoadMEngLoginDetail();
    EXPECT_EQ(loaded->item("Good")->LoginName, "login");
    EXPECT_EQ(loaded->item("After")->LoginName, "");
    EXPECT_TRUE(errorLog().startsWith("clsProfile_SaveMEngLoginDetail error: Cannot write [Bad"));
    back.GetSettings();
    EXPECT_EQ(back.Title, "kept");
}

// A "Profile.dat" that no save of ours could have written is damaged: reading it is logged and changes
// nothing, and no saver writes into it (it stays byte for byte) until the user asks to replace it.
TEST_F(clsProfileTest, ADamagedProfileFileIsLoggedAndNeverWrittenOverUnasked) {
    const struct {
        const char* what;
        QByteArray bytes;
        const char* damage; // nullptr: a readable file
    } cases[] = {
        {"binary bytes", QByteArray::fromHex("00ff3c2a1b5b5d0a9e"), "it holds binary data, not text"},
        {"text without a section", "Title=Shop\r\nKeywords=shoes\r\n", "it holds no section"},
        {"lines before the first section", "; kept by hand\r\n\r\n[Web Site Info]\r\nTitle=Shop\r\n", nullptr},
        {"empty", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        QFile::remove(ErrorLogPath());
        seedProfile(c.bytes);
        clsProfile read = profile();
        read.Title = "as it was";
        read.GetSettings();
        EXPECT_EQ(read.IsDamaged(), c.damage != nullptr);
        if (!c.damage) {
            EXPECT_FALSE(QFileInfo::exists(ErrorLogPath())) << errorLog().toStdString();
            continue;
        }
        const QString description = folder() + "Profile.dat is damaged: " + QString::fromLatin1(c.damage);
        EXPECT_EQ(read.Title, "as it was");
        EXPECT_EQ(read.LastError(), description);
        EXPECT_EQ(errorLog(), "clsProfile_GetSettings error: " + description + "\r\n");

        clsProfile writer = profile();
        writer.Title = "new";
        EXPECT_FALSE(writer.SaveSettings());
        EXPECT_TRUE(writer.LastError().endsWith("Profile.dat is damaged and is left as it is: " +
                                                QString::fromLatin1(c.damage)))
            << writer.LastError().toStdString();
        EXPECT_FALSE(writer.SaveMetatag(ProgramFolder()));
        EXPECT_FALSE(writer.SaveSiteStats("n", "p", "1", 1));
        EXPECT_FALSE(writer.SaveFTPupLoad(names({"/tmp/a.htm"})));
        EXPECT_EQ(readFile(folder() + "Profile.dat"), c.bytes);

        writer.ReplaceDamaged = true;
        EXPECT_TRUE(writer.SaveSettings());
        clsProfile back = profile();
        back.GetSettings();
        EXPECT_FALSE(back.IsDamaged());
        EXPECT_EQ(back.Title, "new");
        EXPECT_TRUE(readFile(folder() + "Profile.dat").startsWith("[Web Site Info]\r\nTitle=new\r\n"));
    }
}

// The URL list keeps the stored order, skips empty and repeated keys and takes each URL's summary from
// its ".web" file, where a "Lastsubmit" that is no date reads as empty.
TEST_F(clsProfileTest, UrlListReadsSummariesAndDropsRepeats) {
    clsProfile p = profile();
    EXPECT_FALSE(p.loadURLs().has_value()); // no Profile.dat
    seedProfile("[URL]\r\n1=http://a.example/\r\n3=http://b.example/page.html\r\n4=HTTP://A.EXAMPLE/\r\nNumURL=4\r\n");
    auto writeWeb = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    writeWeb(convertURLtoLocalFile("http://a.example/") + ".web",
             "[Summary]\r\nLastsubmit=07/March/2004\r\nSucessEngine=2\r\nUnSucessEngine=1\r\n");
    writeWeb(convertURLtoLocalFile("http://b.example/page.html") + ".web",
             "[Summary]\r\nLastsubmit=sometime\r\nSucessEngine=5\r\n");
    const auto list = p.loadURLs();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->count(), 2);
    const auto& a = list->item(1);
    const auto& b = list->item(2);
    EXPECT_EQ(a.URL(), "http://a.example/");
    EXPECT_EQ(a.Lastsubmit(), "07/March/2004");
    EXPECT_EQ(a.SucessEngine(), 2);
    EXPECT_EQ(a.UnSucessEngine(), 1);
    EXPECT_EQ(b.URL(), "http://b.example/page.html");
    EXPECT_EQ(b.Lastsubmit(), "");
    EXPECT_EQ(b.SucessEngine(), 5);
    EXPECT_EQ(b.UnSucessEngine(), 0);

    p.URL.emplace(); // an empty list leaves only the count
    p.SaveURLs();
    EXPECT_EQ(readFile(folder() + "Profile.dat"), "[URL]\r\nNumURL=0\r\n");
}

namespace {

// A profile whose every saved field says which of two saves wrote it.
clsProfile taggedProfile(const QString& tag) {
    clsProfile p;
    p.Project = "Bakeries";
    p.WebSite = "Harbour Lights";
    for (QString* field :
         {&p.Title, &p.Keywords, &p.Description,  &p.WebType,  &p.Language, &p.LocalFileURL, &p.LogoURL, &p.ContactName,
          &p.Email, &p.Company,  &p.Address,      &p.City,     &p.Postcode, &p.State,        &p.Country, &p.Phone,
          &p.Fax,   &p.Password, &p.MainCategory, &p.Category, &p.SentTo,   &p.Subject,      &p.CC})
        *field = tag;
    p.NumLinks = p.BlockFFA = p.SubmitReport = p.RankingReport = tag == "old" ? 1 : 2;
    p.AutoEngine = names({tag + " search"}); // "eng.dat", a file of its own
    p.MenuEngine = names({tag + " engine 1", tag + " engine 2"});
    p.URL.emplace();
    p.URL->add(urlRecord("http://" + tag + ".example/"), "http://" + tag + ".example/");
    return p;
}

// The tags that a profile read back holds, one per field that holds one.
QSet<QString> tagsOf(const clsProfile& p) {
    QSet<QString> tags;
    for (const QString& field :
         {p.Title, p.Keywords, p.Description,  p.WebType,  p.Language, p.LocalFileURL, p.LogoURL, p.ContactName,
          p.Email, p.Company,  p.Address,      p.City,     p.Postcode, p.State,        p.Country, p.Phone,
          p.Fax,   p.Password, p.MainCategory, p.Category, p.SentTo,   p.Subject,      p.CC})
        tags << field;
    for (const qint16 number : {p.NumLinks, p.BlockFFA, p.SubmitReport, p.RankingReport})
        tags << (number == 1 ? "old" : number == 2 ? "new" : "number " + QString::number(number));
    for (const QString& engine : toList(p.MenuEngine))
        tags << engine.section(' ', 0, 0);
    if (p.URL)
        for (const clsURL& url : *p.URL)
            tags << QUrl(url.URL()).host().section('.', 0, 0);
    return tags;
}

} // namespace

ORVEL_TEST_CHILD(profileSavesUntilKilled) {
    // Saves the two profiles in turn; the parent kills it at some moment of some save.
    for (int round = 0;; ++round) {
        clsProfile p = taggedProfile(round % 2 ? "old" : "new");
        p.SaveSettings();
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
}

// Killed at any moment of a save, "Profile.dat" holds the whole old profile or the whole new one.
TEST_F(clsProfileTest, SaveKilledAtAnyMomentLeavesTheOldOrTheNewProfile) {
    taggedProfile("old").SaveSettings();
    std::mt19937 random(18);
    std::uniform_int_distribution<int> delayMs(0, 40);
    // The kill follows a save of either kind, whatever the speed of the machine: without that, a slow one
    // would kill every child in its second save.
    std::uniform_int_distribution<int> savesFirst(0, 1);
    QMap<QString, int> outcomes;
    for (int attempt = 0; attempt < 40; ++attempt) {
        auto child = orvel::test::startChild("profileSavesUntilKilled");
        ASSERT_TRUE(child->waitForStarted());
        const QByteArray saved = "saved " + QByteArray::number(savesFirst(random)) + "\n";
        QByteArray said;
        while (!said.contains(saved)) {
            ASSERT_TRUE(child->waitForReadyRead(30000)) << "attempt " << attempt;
            said += child->readAllStandardOutput();
        }
        QThread::msleep(delayMs(random));
        child->kill();
        ASSERT_TRUE(child->waitForFinished(30000));

        clsProfile back = profile();
        back.GetSettings();
        const QSet<QString> tags = tagsOf(back);
        ASSERT_EQ(tags.size(), 1) << "attempt " << attempt << ": "
                                  << QStringList(tags.values()).join(", ").toStdString();
        // The engine selection ("eng.dat") goes with the rest.
        EXPECT_EQ(toList(back.AutoEngine), QStringList{*tags.begin() + " search"}) << "attempt " << attempt;
        ++outcomes[*tags.begin()];
    }
    EXPECT_EQ(outcomes.keys(), QStringList({"new", "old"})) << "the kills did not fall into saves of both kinds";
    // A kill between the two files is set right by the next reading, which says so in the log; nothing else
    // is logged.
    QStringList logged = errorLog().split("\r\n", Qt::SkipEmptyParts);
    logged.removeIf([](const QString& line) {
        return line.startsWith("clsProfile_GetSettings: A save of the profile in ") &&
               line.contains(" was stopped before it was finished. It has been ");
    });
    EXPECT_EQ(logged, QStringList());
}

// A profile with one very long line is read once for all its fields and written in one replacement.
TEST_F(clsProfileTest, LargeProfileIsReadOnceAndSavedInOneWrite) {
    seedProfile("[Web Site Info]\r\nTitle=Harbour\r\nHistory=" + QByteArray(8 << 20, 'h') +
                "\r\n\r\n[Contact Details]\r\nCity=Porthleven\r\n\r\n[MenuEngine]\r\nNumEngine=1\r\n1=PaySearch\r\n"
                "\r\n[URL]\r\n1=http://www.harbour.example/\r\nNumURL=1\r\n");
    const QString file = folder() + "Profile.dat";
    orvel::test::FileEvents events(file);
    clsProfile p = profile();
    p.GetSettings();
    EXPECT_EQ(p.Title, "Harbour");
    EXPECT_EQ(p.City, "Porthleven");
    EXPECT_EQ(toList(p.MenuEngine), QStringList{"PaySearch"});
    ASSERT_TRUE(p.URL.has_value());
    EXPECT_EQ(p.URL->count(), 1);
    EXPECT_EQ(events.take().opened, 1);

    p.City = "Helston";
    p.AutoEngine = names({"AltaFind"});
    p.SaveSettings();
    const auto counts = events.take();
    EXPECT_EQ(counts.opened, 1);
    EXPECT_EQ(counts.renamedOver, 1);
    clsProfile back = profile();
    back.GetSettings();
    EXPECT_EQ(back.City, "Helston");
    EXPECT_EQ(ReadIniValue(file, "Web Site Info", "History"), QString(559, 'h'));
    EXPECT_EQ(errorLog(), "");
}

ORVEL_TEST_CHILD(profileSaveKilledAtFolderSync) {
    // Dies just after the folder sync made for the file named args[0]: a kill at that logged step.
    const QString at = args.value(0);
    platform::setSyncObserver([at](platform::SyncKind kind, const QString& path) {
        if (kind == platform::SyncKind::Folder && QFileInfo(path).fileName() == at)
            ::raise(SIGKILL);
    });
    clsProfile p = taggedProfile("new");
    p.SaveSettings();
    return 0;
}

// The engine selection ("eng.dat") and the rest of the profile ("Profile.dat") are two files: a save killed
// between them is set right at the next start, to both old or both new, and the start says so.
TEST_F(clsProfileTest, SaveKilledBetweenItsTwoFilesIsSetRightAtTheNextStart) {
    const struct {
        const char* killedAfter;
        const char* tag;
        const char* said;
    } cases[] = {
        {"eng.dat-next", "old", "It has been undone: the profile and its engine selection are as they were."},
        {"Profile.dat", "new", "It has been finished: its engine selection is the one saved with it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killedAfter);
        QDir(ProgramFolder() + "Projects").removeRecursively();
        ASSERT_TRUE(taggedProfile("old").SaveSettings());
        const auto ran = orvel::test::runChild("profileSaveKilledAtFolderSync", {c.killedAfter});
        ASSERT_TRUE(ran.finished);

        EXPECT_EQ(clsProfile::SettleEngineSelection(folder()),
                  "A save of the profile in " + folder() + " was stopped before it was finished. " + c.said);
        EXPECT_EQ(clsProfile::SettleEngineSelection(folder()), "") << "said once";
        clsProfile back = profile();
        back.GetSettings();
        EXPECT_EQ(tagsOf(back), QSet<QString>{c.tag});
        EXPECT_EQ(toList(back.AutoEngine), QStringList{QString(c.tag) + " search"});
        EXPECT_EQ(QDir(folder()).entryList({"eng.dat*"}, QDir::Files), QStringList{"eng.dat"});
    }
}

// A save that cannot write the engine selection (a disk that fills up under it) keeps nothing of the save:
// both files stay the old ones, and the failure names them and says why.
TEST_F(clsProfileTest, ASaveWhoseEngineSelectionCannotBeWrittenKeepsBothFilesOld) {
    ASSERT_TRUE(taggedProfile("old").SaveSettings());
    const QByteArray profileBefore = readFile(folder() + "Profile.dat");
    const QByteArray enginesBefore = readFile(folder() + "eng.dat");
    clsProfile p = taggedProfile("new");
    {
        const orvel::test::FullDisk full([](const QString& path) { return path.contains("/eng.dat"); });
        EXPECT_FALSE(p.SaveSettings());
    }
    EXPECT_EQ(p.LastError(),
              "cannot write " + folder() + "Profile.dat and " + folder() + "eng.dat: No space left on device");
    EXPECT_EQ(readFile(folder() + "Profile.dat"), profileBefore);
    EXPECT_EQ(readFile(folder() + "eng.dat"), enginesBefore);
    EXPECT_EQ(QDir(folder()).entryList({"eng.dat*"}, QDir::Files), QStringList{"eng.dat"});
}
