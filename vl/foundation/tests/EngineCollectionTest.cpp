/*
 * Checks the way from the raw bytes of the category and engine files to the table of engines that
 * colEngines() holds. A test writes the files into the Windows folder, runs CreateEngineCol, one
 * of the two loaders beneath it or the start-up services, and compares dump() with the expected
 * lines. The collection, the dialog seam, the mouse pointer and the error log are reached through
 * free functions and outlive a single test, so the fixture puts them back between tests. An answer
 * to a message box has to be queued before the call that shows the box.
 */
#include "platform/Folders.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/StartUpServices.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/frmSplash.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QStringList>

using namespace vl;
using platform::ui::DialogSeam;
using platform::ui::MsgBoxIcon;

namespace {

// The category sets: entries before the first header, a header without "]", a set without entries, a
// repeated set name, a line without "=", lines after END, a lone CR and a lone LF as line ends, and a
// Windows-1252 letter.
const QByteArray kCategories = "# category sets\r\n"
                               "Orphan=1\r\n"
                               "[Free For All Links]\r\n"
                               "Arts=12\r\n"
                               "  Business = 34  \r\n"
                               "  # a comment\r\n"
                               "no equals here\r\n"
                               "[Broken header\r\n"
                               "Computers=56\r"
                               "Caf\xe9=3\n"
                               "[General For All Links]\r\n"
                               "General=1\r\n"
                               "[EmptySet]\r\n"
                               "\r\n"
                               "[Excite]\r\n"
                               "Search=7\r\n"
                               "[free for all links]\r\n"
                               "Dup=1\r\n"
                               "[Lycos]\r\n"
                               "Web=9\r\n"
                               "end\r\n"
                               "[AfterEnd]\r\n"
                               "Late=1\r\n";

// The engines: a quoted Query holding commas, "Name =", country codes, "MaxTitle=60abc",
// "SupportEngines=B; C;;", the adult filter and the refused names, a name differing only in case,
// categories with and without a set, a comment item followed by a record on the same line.
const QByteArray kEngines =
    "Version=5.1\r\n"
    "Name=Excite,Home=http://www.excite.com,AddURL=http://www.excite.com/add,Country=usa,Type=Search,"
    "Category=Y,Method=Post,Action=http://www.excite.com/cgi/add,\"Query=url=[URL],email=[EMAIL]\",MaxTitle=60abc,"
    "MaxKeywords=abc,MaxDescr=250.5,LimitPerDay=10,Resumitperiod=30,SupportEngines=B; C;;\r\n"
    "Name=excite,Home=http://dup.example\r\n"
    "# old engine, Name=Lycos\r\n"
    "Type=dir,Country=nn,Category=Y,SiteLevel=0,Adult=no,Language=English,Description=not read\r\n"
    "Name =Hidden,Home=http://lycos.example/home\r\n"
    "Name=FFA Site,EngineType=ffa,Category=N,Country= uk ,AdultOnlySite=no,SiteLevel=3,MaxKeyword=2.5,"
    "SubType=Links\r\n"
    "Name=Plain,Category=N,CountryOnly=Yes\r\n"
    "Name=NoSet,Category=C,Country=de\r\n"
    "Name=Odd,Category=X\r\n"
    "Name=Adult Place,AdultOnlySites=yes,SupportEngines=AdultChild\r\n"
    "Name=YAHOO,SupportEngines=YChild\r\n"
    "Name=DMoz\r\n"
    "Name=General,CategoryType=g,MaxTitle=2.5\r\n"
    "Name=B,Home=http://b.example\r\n"
    "Name=Last";

// Every engine as one line: its name, then the fields that differ from their defaults, in declaration
// order.
QStringList dump() {
    // No collection and a collection without engines both give an empty list, so a test has to
    // look at colEngines() itself to tell them apart.
    QStringList lines;
    if (!colEngines())
        return lines;
    for (const clsEngines& e : *colEngines()) {
        // The name stands first without a label, which lets an engine with nothing but defaults
        // still show as a line.
        QStringList parts{e.Name};
        // Empty texts are left out, so a field read as empty looks the same as one that was never
        // set.
        const auto text = [&](const char* name, const QString& value) {
            if (!value.isEmpty())
                parts << QString::fromLatin1(name) + u'=' + value;
        };
        // Zero is left out too: "MaxKeywords=abc" in kEngines reads as 0 and therefore leaves no
        // mark in the expected line of Excite.
        const auto number = [&](const char* name, qint64 value) {
            if (value != 0)
                parts << QString::fromLatin1(name) + u'=' + QString::number(value);
        };
        text("Home", e.Home);
        text("AddURL", e.AddURL);
        text("Country", e.Country);
        text("CountryOnly", e.CountryOnly);
        text("EngineType", e.EngineType);
        text("Category", e.Category);
        text("CategoryData", e.CategoryData);
        text("Method", e.Method);
        text("Action", e.Action);
        text("Query", e.Query);
        text("AdultOnlySites", e.AdultOnlySites);
        text("Adults", e.Adults);
        text("WebType", e.WebType);
        text("Language", e.Language);
        number("MaxTitle", e.MaxTitle);
        number("MaxKeywords", e.MaxKeywords);
        number("MaxDescriptions", e.MaxDescriptions);
        // A level below 1 is stored as 5, so this part shows up in each expected line, even where
        // the file gives no level.
        number("SiteLevel", e.SiteLevel);
        number("Selected", e.Selected);
        text("SubType", e.SubType);
        text("Limidperday", e.Limidperday);
        text("Resumitperiod", e.Resumitperiod);
        text("SupportEngines", e.SupportEngines);
        text("Description", e.Description);
        text("SubmitTips", e.SubmitTips);
        text("BasicCost", e.BasicCost);
        text("LoginURL", e.LoginURL);
        lines << parts.join(u'|');
    }
    return lines;
}

// Only the beginnings are compared. The Msg104 beginning also opens the title text handed to the
// download window, so a test that must tell the two apart looks at how the text ends.
const QString kMsg102Start = QStringLiteral("Engine data file is corrupted");
const QString kMsg103Start = QStringLiteral("Category data file is corrupted");
const QString kMsg104Start = QStringLiteral("Engine Data file was not found or missing.");

} // namespace

// Gives each test an armed dialog seam and no engine collection. While the seam is armed, a test
// queues the answer to a message box beforehand and reads the box's text, icon and buttons
// afterwards.
class EngineCollectionTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::setArmed(true);
        colEngines().reset();
    }
    void TearDown() override {
        // The fixture's own state goes first and the base class's clean-up last, the reverse of
        // SetUp. The pointer is put back because a test may leave the hourglass on when it stops
        // early.
        colEngines().reset();
        platform::setMousePointer(platform::vbDefault);
        CloseLogs();
        OrvelTest::TearDown();
    }

    // The name is appended to the folder as it is, so windowsFolder() has to end with a separator.
    // An existing file is replaced, and the bytes are on disk on return because the QFile closes
    // when it goes out of scope. A failed ASSERT_TRUE leaves only this helper; the calling test
    // runs on.
    static void writeWindowsFile(const char* name, const QByteArray& bytes) {
        QFile file(platform::windowsFolder() + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static void writeBoth(const QByteArray& categories, const QByteArray& engines) {
        writeWindowsFile(kCategoryFileName, categories);
        writeWindowsFile(kEngineFileName, engines);
    }
    static QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }

    // Runs CreateEngineCol answering one message box with OK; gives the download window's title texts.
    QStringList createExpectingMessage() {
        // The answer is queued first because CreateEngineCol shows its box before it returns.
        DialogSeam::queueButton(platform::vbOK);
        QStringList downloads;
        CreateEngineCol([&](const QString& title) { downloads << title; });
        return downloads;
    }
};

// A record runs from one Name to the next, across line ends. "# old engine" is a comment only up
// to the comma, so the Lycos record starts on that same line and takes the fields of the two lines
// below. "Name =Hidden" is not the key Name: it neither renames Lycos nor starts a record, and the
// Home after it still goes to Lycos.
TEST_F(EngineCollectionTest, FixtureLoadsIntoTheExpectedTable) {
    writeBoth(kCategories, kEngines);
    QStringList downloads;
    CreateEngineCol([&](const QString& title) { downloads << title; });

    EXPECT_TRUE(downloads.isEmpty());
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    // Numbers are read from the front: 60abc gives 60, 250.5 gives 250 and 2.5 gives 2. "B; C;;"
    // makes two records right after Excite, the empty names being skipped; they take its country,
    // type and resubmit period, and carry its name in AddURL and SupportEngines. Category=Y finds
    // the set named like the engine, N the free-for-all set for an FFA engine, and g the general
    // set.
    const QStringList expected = {
        "Excite|Home=http://www.excite.com|AddURL=http://www.excite.com/add|Country=US|EngineType=Eng|Category=Y|"
        "CategoryData=Search=7>|Method=Post|Action=http://www.excite.com/cgi/add|Query=url=[URL],email=[EMAIL]|"
        "MaxTitle=60|MaxDescriptions=250|SiteLevel=5|Limidperday=10|Resumitperiod=30",
        "B|AddURL=Excite|Country=US|EngineType=Eng|SiteLevel=5|Resumitperiod=30|SupportEngines=Excite",
        "C|AddURL=Excite|Country=US|EngineType=Eng|SiteLevel=5|Resumitperiod=30|SupportEngines=Excite",
        "Lycos|Home=http://lycos.example/home|Country=US|EngineType=DIR|Category=Y|CategoryData=Web=9>|Adults=N|"
        "Language=English|SiteLevel=5",
        "FFA Site|Country=UK|EngineType=FFA|Category=N|CategoryData=Arts=12>Business = 34>Computers=56>"
        "Caf\u00e9=3>|AdultOnlySites=N|MaxKeywords=2|SiteLevel=3|SubType=Links",
        "Plain|CountryOnly=Yes|Category=N|SiteLevel=5",
        "NoSet|Country=DE|Category=C|SiteLevel=5",
        "Odd|Category=X|SiteLevel=5",
        "General|Category=g|CategoryData=General=1>|MaxTitle=2|SiteLevel=5",
        "Last|SiteLevel=5",
    };
    // Absence counts here as well. The second "excite" and the later record of B are dropped
    // because those names are already taken, and the refused engines leave neither themselves nor
    // their support engines AdultChild and YChild.
    EXPECT_EQ(dump(), expected);
    // Only the categories C and X without a set are logged. Plain has Category=N without being an
    // FFA engine and stays without data silently.
    EXPECT_EQ(errorLog(), "CategoryData missing. Engine: NoSet\r\n"
                          "CategoryData missing. Engine: Odd\r\n");
    // Look-ups by name ignore case.
    ASSERT_TRUE(colEngines());
    EXPECT_EQ(colEngines()->item(QStringLiteral("ffa site")).Name, "FFA Site");
}

// Of the headers only four sets remain. "[Broken header" starts no set, so Computers and the entry
// after it still belong to the free-for-all set. EmptySet is not stored, the repeated name adds
// nothing to the first set, and "end" in small letters stops the reading before AfterEnd.
TEST_F(EngineCollectionTest, CategorySets) {
    writeWindowsFile(kCategoryFileName, kCategories);
    const std::optional<CategorySets> sets = LoadEngineCategories();
    ASSERT_TRUE(sets);
    QStringList texts;
    // Items are counted from 1, so the loop runs up to and including count().
    for (int i = 1; i <= sets->count(); ++i)
        texts << sets->item(i);
    EXPECT_EQ(texts,
              QStringList({"Arts=12>Business = 34>Computers=56>Caf\u00e9=3>", "General=1>", "Search=7>", "Web=9>"}));
    // GetCategoryData takes a plain pointer into the optional, so the sets must live as long as
    // the look-ups. Case is ignored, and an unknown name or a null pointer gives an empty text.
    EXPECT_EQ(GetCategoryData("FREE FOR ALL LINKS", &*sets), "Arts=12>Business = 34>Computers=56>Caf\u00e9=3>");
    for (const char* absent : {"EmptySet", "AfterEnd", "Broken header", ""})
        EXPECT_EQ(GetCategoryData(absent, &*sets), "") << absent;
    EXPECT_EQ(GetCategoryData("Excite", nullptr), "");
}

TEST_F(EngineCollectionTest, CategoryFileWithoutSetsGivesAnEmptyCollection) {
    writeWindowsFile(kCategoryFileName, "# nothing yet\r\nArts=1\r\n");
    const std::optional<CategorySets> sets = LoadEngineCategories();
    // Text without a usable set still counts as a successful load: the optional holds a value and
    // the collection in it is empty.
    ASSERT_TRUE(sets);
    EXPECT_TRUE(sets->isEmpty());
}

// On a file system that tells capitals from small letters, opening the names exactly as spelled in
// the constants could miss these files, so the loader has to match them without regard to case.
TEST_F(EngineCollectionTest, FilesAreFoundWhateverTheCaseOfTheirNames) {
    writeWindowsFile("CATOVS.DAT", kCategories);
    writeWindowsFile("Vl2Eng5.dat", "Name=Solo,Category=F\r\n");
    // An empty callback is enough because both files are there and the download step is not
    // reached.
    CreateEngineCol({});
    EXPECT_EQ(dump(), QStringList({"Solo|Category=F|CategoryData=Arts=12>Business = 34>Computers=56>Caf\u00e9=3>|"
                                   "SiteLevel=5"}));
}

TEST_F(EngineCollectionTest, MissingFileAsksForTheDownloadThenReportsMsg104) {
    writeWindowsFile(kCategoryFileName, kCategories);
    // QPointer does not own the window; it turns null if the window is deleted, which is why the
    // callback tests it before asking for its visibility.
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    platform::setMousePointer(platform::vbHourglass);

    // Both start with values that fail the checks below, so a callback that never ran could not
    // pass for a hidden splash and a default pointer.
    bool splashShownDuringDownload = true;
    int pointerDuringDownload = -1;
    DialogSeam::queueButton(platform::vbOK);
    QStringList downloads;
    // This callback delivers nothing, so the files are still incomplete when it returns and the
    // message box follows. The splash and the pointer are looked at inside it because they must
    // already be put away while the download window is open.
    CreateEngineCol([&](const QString& title) {
        downloads << title;
        splashShownDuringDownload = splash && splash->isVisible();
        pointerDuringDownload = platform::mousePointer();
    });

    // ASSERT rather than EXPECT, since the next check reads downloads[0].
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_TRUE(downloads[0].startsWith("Engine Data file was not found or missing. If this is the first time you run "
                                        "the program, you need to download the engine data file from our web site "
                                        "before you can use it. \r\n\r\nPlease ensure"));
    EXPECT_FALSE(splashShownDuringDownload);
    EXPECT_EQ(pointerDuringDownload, platform::vbDefault);

    ASSERT_EQ(DialogSeam::shown().size(), 1);
    const platform::ui::ShownDialog box = DialogSeam::lastShown();
    EXPECT_TRUE(box.text.startsWith(kMsg104Start));
    EXPECT_TRUE(box.text.endsWith("Please re-start the program once the engine data file has been updated."));
    EXPECT_EQ(box.icon, MsgBoxIcon::Critical);
    EXPECT_EQ(box.buttons, QList<int>({platform::vbOK}));
    EXPECT_EQ(box.title, QGuiApplication::applicationDisplayName());
    EXPECT_FALSE(colEngines());
}

// No file exists at first. The callback writes both, and CreateEngineCol looks again after it
// returns, so no button is queued and no box may appear.
TEST_F(EngineCollectionTest, DownloadThatDeliversTheFilesLoadsThemWithoutAMessage) {
    QStringList downloads;
    CreateEngineCol([&](const QString& title) {
        downloads << title;
        writeBoth(kCategories, "Name=Fresh,Home=http://fresh.example\r\n");
    });
    EXPECT_EQ(downloads.size(), 1);
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    EXPECT_EQ(dump(), QStringList({"Fresh|Home=http://fresh.example|SiteLevel=5"}));
}

// The engine file is valid in both passes. That no engine is loaded shows that unusable categories
// stop the start-up before the engines are kept.
TEST_F(EngineCollectionTest, UnusableCategoryFileReportsMsg103AndLoadsNoEngine) {
    const QByteArray engines = "Name=A\r\n";
    for (const bool asFolder : {false, true}) {
        SCOPED_TRACE(asFolder ? "a folder in its place" : "empty");
        colEngines().reset();
        // Each pass begins like a fresh test: no collection, and a seam that is reset and then
        // armed again.
        DialogSeam::reset();
        DialogSeam::setArmed(true);
        // Clears away a folder of that name so that a file can take its place; the other branch
        // removes the file before it makes the folder.
        QDir(platform::windowsFolder()).rmdir(kCategoryFileName);
        if (asFolder) {
            QFile::remove(platform::windowsFolder() + kCategoryFileName);
            ASSERT_TRUE(QDir(platform::windowsFolder()).mkdir(kCategoryFileName));
            writeWindowsFile(kEngineFileName, engines);
        } else {
            writeBoth("", engines);
        }
        QPointer<frmSplash> splash = new frmSplash;
        splash->show();

        // No download is asked for: a file that is empty or cannot be read still counts as
        // present.
        EXPECT_TRUE(createExpectingMessage().isEmpty());
        EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(kMsg103Start));
        EXPECT_TRUE(DialogSeam::lastShown().text.endsWith("following the instruction on the screen."));
        EXPECT_FALSE(splash && splash->isVisible());
        EXPECT_FALSE(colEngines());
    }
}

// Each broken engine file gives Msg102; the records read before the fault stay.
TEST_F(EngineCollectionTest, BrokenEngineFileReportsMsg102AndKeepsWhatWasRead) {
    // A record is stored once the next Name or the end of the file is reached, so the one being
    // read at the fault is lost. With SiteLevel=32768, one above the largest 16-bit value, A and B
    // stay, C is dropped and D is never reached. 2147483648 is likewise one above the largest
    // 32-bit value and costs B.
    const struct {
        const char* what;
        QByteArray engines;
        QStringList kept;
    } cases[] = {
        {"empty", "", {}},
        {"a field before the first Name", "Home=http://a.example\r\nName=A\r\n", {}},
        {"a field after Name =", "Name =A,Home=http://a.example\r\n", {}},
        {"a level beyond 16 bits part way",
         "Name=A\r\nName=B,Country=uk\r\nName=C,SiteLevel=32768\r\nName=D\r\n",
         {"A|SiteLevel=5", "B|Country=UK|SiteLevel=5"}},
        {"a title limit beyond 32 bits", "Name=A\r\nName=B,MaxTitle=2147483648\r\n", {"A|SiteLevel=5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        colEngines().reset();
        DialogSeam::reset();
        DialogSeam::setArmed(true);
        writeBoth(kCategories, c.engines);
        createExpectingMessage();
        EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(kMsg102Start));
        // An empty expected list only says that no engine was kept, not whether a collection
        // exists.
        EXPECT_EQ(dump(), c.kept);
    }
}

// A folder under the engine file's name is found but cannot be read, so the report is Msg102 and
// not the Msg104 of a missing file.
TEST_F(EngineCollectionTest, EngineFileThatCannotBeReadReportsMsg102) {
    writeWindowsFile(kCategoryFileName, kCategories);
    ASSERT_TRUE(QDir(platform::windowsFolder()).mkdir(kEngineFileName));
    createExpectingMessage();
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(kMsg102Start));
    EXPECT_FALSE(colEngines());
}

// Calls LoadSubmitEngines directly, without the search for files and the message boxes of
// CreateEngineCol, so each case is about the text of the engine file alone.
TEST_F(EngineCollectionTest, ItemsOfTheEngineFile) {
    // Fields are handled in file order, which is why Category=N finds the free-for-all set only
    // when the type came before it. A value starts after the first "=", so "Query=a=1,b=2" keeps
    // "a=1" and leaves "b=2" as an item with an unknown key. An adult mark is cut to its first
    // letter in capitals: maybe becomes M. A Country that is present but empty becomes US, while a
    // missing one stays empty.
    const struct {
        const char* what;
        QByteArray engines;
        QStringList expected;
    } cases[] = {
        {"a comma splits an unquoted value", "Name=A,Query=a=1,b=2", {"A|Query=a=1|SiteLevel=5"}},
        {"text after a closing quote is dropped",
         "Name=A,\"Query=a,b\" tail,Method=Post",
         {"A|Method=Post|Query=a,b|SiteLevel=5"}},
        {"an unclosed quote ends with its line",
         "Name=A,\"Query=a,b\r\nName=B",
         {"A|Query=a,b|SiteLevel=5", "B|SiteLevel=5"}},
        {"blanks and tabs around items", "  Name= A ,\tHome = x, Method=  Post  \n", {"A|Method=Post|SiteLevel=5"}},
        {"keys ignore case",
         "NAME=A,ADDURL=http://a.example,maxtitle=12",
         {"A|AddURL=http://a.example|MaxTitle=12|"
          "SiteLevel=5"}},
        {"lone CR and lone LF end lines",
         "Name=A\rName=B\nName=C",
         {"A|SiteLevel=5", "B|SiteLevel=5", "C|SiteLevel=5"}},
        {"a level below 1 becomes 5, others stay",
         "Name=A,SiteLevel=-3\r\nName=B,SiteLevel=1\r\nName=C,SiteLevel=0",
         {"A|SiteLevel=5", "B|SiteLevel=1", "C|SiteLevel=5"}},
        {"empty country is US",
         "Name=A,Country=\r\nName=B,Country=Fr",
         {"A|Country=US|SiteLevel=5", "B|Country=FR|SiteLevel=5"}},
        {"an empty name is refused", "Name=,Home=x\r\nName=A", {"A|SiteLevel=5"}},
        {"the manual engine file's keys are no keys here, not even before the first Name",
         "LoginURL=x,Desciption=d\r\nName=A,BasicCost=3,SubmitTips=t",
         {"A|SiteLevel=5"}},
        {"dmoz in any case and its support engines are refused",
         "Name=dMOZ,SupportEngines=K\r\nName=K2",
         {"K2|SiteLevel=5"}},
        {"adults only is refused, other adult marks are kept",
         "Name=X,AdultOnlySites=Y,SupportEngines=K\r\nName=A,AdultOnlySites=maybe,AdultSites=yes",
         {"A|AdultOnlySites=M|Adults=Y|SiteLevel=5"}},
        {"a support engine already present keeps its first record",
         "Name=K,Home=h\r\nName=A,SupportEngines= k ;L",
         {"K|Home=h|SiteLevel=5", "A|SiteLevel=5", "L|AddURL=A|SiteLevel=5|SupportEngines=A"}},
        {"Category=N after Type=FFA takes the free-for-all set, before it none",
         "Name=A,Category=N,Type=FFA\r\nName=B,Type=FFA,Category=n",
         {"A|EngineType=FFA|Category=N|SiteLevel=5",
          "B|EngineType=FFA|Category=n|CategoryData=Arts=12>Business = 34>Computers=56>Caf\u00e9=3>|SiteLevel=5"}},
    };
    // The sets are loaded once for all cases, and the optional stays alive through the loop
    // because the loader is handed a pointer into it.
    const auto categories = [] {
        writeWindowsFile(kCategoryFileName, kCategories);
        return LoadEngineCategories();
    }();
    ASSERT_TRUE(categories);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        colEngines().reset();
        writeWindowsFile(kEngineFileName, c.engines);
        EXPECT_TRUE(LoadSubmitEngines(&*categories));
        EXPECT_EQ(dump(), c.expected);
    }
    // Checked once for all cases: none of them may log, not even the one whose Category=N comes
    // before its type.
    EXPECT_EQ(errorLog(), "");
}

// Refusing all records is no failure: the loader returns true but leaves colEngines() unset. Null
// category sets are accepted as well.
TEST_F(EngineCollectionTest, NoAcceptedRecordLeavesNoCollection) {
    writeWindowsFile(kEngineFileName, "# only refused engines\r\nName=Yahoo\r\nName=A,AdultOnlySite=yes\r\n");
    EXPECT_TRUE(LoadSubmitEngines(nullptr));
    EXPECT_FALSE(colEngines());
}

TEST_F(EngineCollectionTest, TheDownloadWindowIsShownOncePerStart) {
    // Records the title texts instead of opening a window. Twenty characters are enough to tell
    // the first-run text from the one for missing files.
    struct Services : DefaultStartUpServices {
        QStringList shown;
        void showUpdateEngines(const QString& titleText) override { shown << titleText.left(20); }
    } services;
    // The first run's download window was closed without engine data: loading them does not show
    // the same window again, but says where to get them.
    services.showUpdateEnginesOnce("If this is the first time");
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    // No file was written, so the engines are missing, yet the list of shown windows must not
    // grow; only the message box appears.
    services.createEngineCol();
    EXPECT_EQ(services.shown, QStringList{"If this is the first"});
    EXPECT_TRUE(platform::ui::DialogSeam::lastShown().text.startsWith("Engine Data file was not found"));

    // A start without the first run's window shows it when the files are missing.
    Services later;
    // Whether the window was shown is remembered per services object, so this new one shows it
    // again and then needs its own answer for the box.
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    later.createEngineCol();
    EXPECT_EQ(later.shown, QStringList{"Engine Data file was"});
}

// Goes through the services with both files in place, so neither a window nor a box is expected;
// Category=G takes the general set.
TEST_F(EngineCollectionTest, DefaultServicesLoadTheEngines) {
    writeBoth(kCategories, "Name=A,Category=G\r\n");
    DefaultStartUpServices services;
    services.createEngineCol();
    EXPECT_EQ(dump(), QStringList({"A|Category=G|CategoryData=General=1>|SiteLevel=5"}));
}
