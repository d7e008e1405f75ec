#include "platform/DataProtection.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/clsURL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vl;
using platform::ui::DialogSeam;

namespace {

QString data(const QString& name) {
    return QStringLiteral(ORVEL_TEST_DATA_DIR "/import/") + name;
}

QStringList urls(const clsProfile& p) {
    QStringList out;
    if (p.URL) {
        for (const auto& r : *p.URL)
            out << r.URL();
    }
    return out;
}

clsURL urlRecord(const QString& text) {
    clsURL r;
    r.setURL(text);
    return r;
}

} // namespace

class clsProfileImportTest : public orvel::test::OrvelTest {
protected:
    QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }
    QString profileFile(const QString& project, const QString& site) {
        return ProgramFolder() + "Projects/" + project + "/" + site + "/Profile.dat";
    }
};

// What an importer does for each site: a new profile, its names, the conversion, the save.
TEST_F(clsProfileImportTest, PreviousVersionProfilesConvertSaveAndReadBack) {
    clsProfile bakery;
    bakery.Project = "Cornwall";
    bakery.WebSite = "Harbour Lights";
    bakery.ConvertPreviousProfile(data("bakery.ovs"));
    bakery.SaveSettings();

    clsProfile walks;
    walks.Project = "Cornwall";
    walks.WebSite = "Moor Walks";
    walks.ConvertPreviousProfile(data("walks.ovs"));
    walks.SaveSettings();

    clsProfile back;
    back.Project = "Cornwall";
    back.WebSite = "Harbour Lights";
    back.GetSettings();
    EXPECT_EQ(
        QStringList({back.Title, back.Keywords, back.Description, back.WebType, back.Language, back.MainCategory,
                     back.Category, back.ContactName, back.Email, back.Company, back.Address, back.City, back.Postcode,
                     back.State, back.Country, back.Phone, back.Fax, back.Password}),
        QStringList({"Harbour Lights Bakery", "bread, cakes, harbour",
                     "Fresh bread baked by the harbour every morning.", "Commercial Site", "English", "Business",
                     "Food", "Ada Penrose", "ada@harbour.example", "Harbour Lights Ltd", "3 Quay Street", "Porthleven",
                     "TR13 9JA", "Cornwall", "United Kingdom", "01326 000000", "01326 000001", "crumb&crust"}));
    EXPECT_EQ(back.BlockFFA, 1);
    EXPECT_EQ(back.NumLinks, 0); // not imported: saved and read back as 0 (a ranking check counts it as 10)
    EXPECT_EQ(urls(back), (QStringList{"http://www.harbour.example/", "http://www.harbour.example/cakes.html"}));
    const QString stored = QString::fromLatin1(readFile(profileFile("Cornwall", "Harbour Lights")));
    EXPECT_FALSE(stored.contains("crumb&crust")); // the plain password of the old file is stored protected

    clsProfile moor;
    moor.Project = "Cornwall";
    moor.WebSite = "Moor Walks";
    moor.GetSettings();
    EXPECT_EQ(moor.Title, "Moor Walks");
    EXPECT_EQ(moor.ContactName, "Tom Vell");
    ASSERT_TRUE(moor.URL.has_value()); // "LastURL" 0: the empty list of the new object
    EXPECT_EQ(moor.URL->count(), 0);
    EXPECT_EQ(errorLog(), "");
}

TEST_F(clsProfileImportTest, PreviousVersionImportKeepsOrStopsAsTheFileSays) {
    clsProfile p;
    p.Title = "unchanged";
    p.URL->add(urlRecord("http://kept.example/"), "http://kept.example/");
    p.ConvertPreviousProfile(data("no-such.ovs"));
    EXPECT_EQ(p.Title, "unchanged");
    EXPECT_EQ(urls(p), QStringList{"http://kept.example/"});

    p.ConvertPreviousProfile(data("walks.ovs")); // "LastURL" 0 leaves the list as it was
    EXPECT_EQ(p.Title, "Moor Walks");
    EXPECT_EQ(urls(p), QStringList{"http://kept.example/"});

    p.ConvertPreviousProfile(data("repeated.ovs")); // a repeated URL stops the import; the first stays
    EXPECT_EQ(p.Title, "Echo");
    EXPECT_EQ(urls(p), QStringList{"http://echo.example/a"});
    EXPECT_EQ(errorLog(), "clsProfile_ConvertPreviousProfile: This key is already associated with an element of "
                          "this collection\r\n");
}

TEST_F(clsProfileImportTest, WebFormLinesSetTheirProperties) {
    clsProfile p;
    p.Title = "old";
    p.WebType = "kept";
    p.SetWebFormProfile(data("webform.txt"));
    EXPECT_EQ(p.Title, "Harbour Lights Bakery");
    EXPECT_EQ(p.Keywords, "bread, cakes");
    EXPECT_EQ(p.Description, "Fresh bread: baked daily"); // split at the first ":"
    EXPECT_EQ(p.MainCategory, "Business");
    EXPECT_EQ(p.Category, "Food");
    EXPECT_EQ(p.ContactName, "Ada P. Penrose"); // a later line wins
    EXPECT_EQ(p.Postcode, "TR13 9JA");
    EXPECT_EQ(p.Phone, "01326 000000");
    EXPECT_EQ(p.Country, "United Kingdom");
    EXPECT_EQ(p.Password, "crumb&crust");
    EXPECT_EQ(p.Email, "ada@harbour.example"); // last line ends in LF alone
    EXPECT_EQ(p.WebType, "kept");
    EXPECT_EQ(p.Language, "");
    // URL1 is empty, "URL5=http://..." splits at the scheme's colon, URL6 is no URL key.
    EXPECT_EQ(urls(p), (QStringList{"http://www.harbour.example/", "http://www.harbour.example/cakes.html",
                                    "http://www.harbour.example/3", "http://www.harbour.example/4"}));

    writeFile("plain.txt", "Title: Only a title\r\n");
    p.SetWebFormProfile(tempPath("plain.txt"));
    ASSERT_TRUE(p.URL.has_value());
    EXPECT_EQ(p.URL->count(), 0); // no URL line: the earlier list is replaced by an empty one
}

// A URL longer than "Profile.dat" reads back (559 characters) would be saved whole and read back cut: the
// import leaves it out and says so; one of 559 characters is taken.
TEST_F(clsProfileImportTest, WebFormURLsLongerThanTheProfileHoldsAreLeftOutInWords) {
    const QString fits = "http://a.example/" + QString(559 - 17, u'f');
    const QString over = "http://b.example/" + QString(1100 - 17, u'o');
    writeFile("long.txt", ("Title: Long\r\nURL: " + fits + "\r\nURL1: " + over + "\r\n").toUtf8());
    clsProfile p;
    DialogSeam::queueButton(platform::vbOK);
    p.SetWebFormProfile(tempPath("long.txt"));
    const auto shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.text, "1 URL longer than 559 characters was not added:\r\n\r\n" + over.left(80) + "...");
    EXPECT_EQ(shown.title, "Import Web Form Data");
    EXPECT_EQ(shown.icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_EQ(urls(p), QStringList{fits});
    EXPECT_EQ(p.Title, "Long");
}

TEST_F(clsProfileImportTest, WebFormFailuresAreShownAndLogged) {
    struct Case {
        QString file;
        QByteArray bytes; // written when not empty
        QString message;
    };
    const Case cases[] = {
        {"missing.txt", {}, "SetWebFormProfile_Error: File not found"},
        {"repeat.txt", "Title: Set before\r\nURL: http://a.example/\r\nURL1: HTTP://A.EXAMPLE/\r\nEmail: never\r\n",
         "SetWebFormProfile_Error: This key is already associated with an element of this collection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        if (!c.bytes.isEmpty())
            writeFile(c.file, c.bytes);
        clsProfile p;
        p.URL->add(urlRecord("http://kept.example/"), "http://kept.example/");
        DialogSeam::queueButton(platform::vbOK);
        p.SetWebFormProfile(tempPath(c.file));
        const auto shown = DialogSeam::lastShown();
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(shown.title, "Import Web Form Data");
        EXPECT_EQ(shown.icon, platform::ui::MsgBoxIcon::Critical);
        EXPECT_EQ(shown.buttons, QList<int>{platform::vbOK});
        EXPECT_TRUE(errorLog().endsWith(c.message + "\r\n"));
        EXPECT_EQ(urls(p), QStringList{"http://kept.example/"}); // list not replaced
        EXPECT_EQ(p.Email, "");
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(p.Title, "Set before");
        }
    }
}

// Names that come from imported files pass the item-name check; a profile that still carries a
// refused name writes nothing anywhere.
TEST_F(clsProfileImportTest, ImportedNamesPassTheItemNameCheck) {
    const std::pair<const char*, bool> cases[] = {
        {"Harbour Lights", true}, {"", false},      {".", false},     {"..", false},  {"../evil", false},
        {"a/b", false},           {"a\\b", false},  {"[Sec]", false}, {"x]", true},   {"q?", false},
        {"a:b", false},           {"\"q\"", false}, {"...", true},    {"Sec[", true},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(clsProfile::IsValidItemName(QString::fromUtf8(name)), valid) << name;

    clsProfile p;
    p.Project = "Cornwall";
    p.WebSite = "../../../escape";
    p.ConvertPreviousProfile(data("bakery.ovs"));
    p.SaveSettings();
    EXPECT_EQ(p.WebSiteFolder(), "");
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects"));
    EXPECT_FALSE(QFileInfo::exists(root() + "/escape"));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "escape"));
    EXPECT_TRUE(errorLog().startsWith("clsProfile_SaveSettings error: Invalid project or web-site name"));
}
