/*
 * Checks how a web site folder's URL list and its submit results go to disk and come back,
 * comparing exact bytes and the exact error log. The list lives in the [URL] section of
 * "Profile.dat", while the date, counts and engine results of a URL live in a ".web" file named
 * after the converted URL. The fixture supplies one folder path, helpers that plant either file by
 * hand, and builders for result collections, so a test can check writing, reading or the round
 * trip. Dialogs and logs are shared by the whole process, which is why the fixture resets them
 * around each test.
 */
#include "vl/projects/clsURL.h"

#include "platform/DateTime.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace vl;
using platform::ui::DialogSeam;

namespace {

// The helpers write below the same folder that m_folder names, so the relative paths in
// writeProfile and writeSummary must change together with the one in SetUp.
class clsURLTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        // The path ends in a slash because file names are appended to it directly, as in m_folder
        // + "Profile.dat". The folder itself is not made here, so a test can see whether saving
        // makes it.
        m_folder = tempPath("vl/Projects/Shop/My Site/");
    }
    // The unexpected dialogs are read before the reset that would clear them. The logs are closed
    // before the base class finishes, so no log stays open into the next test.
    void TearDown() override {
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    QString profileFile() const { return m_folder + "Profile.dat"; }
    void writeProfile(const QByteArray& bytes) const { writeFile("vl/Projects/Shop/My Site/Profile.dat", bytes); }
    // Builds the file name by the same rule as SubmitResultFile.
    // SaveSubmitResultWritesTheSummaryFileByteForByte pins that rule, so a planted file is found
    // by the code that reads it.
    void writeSummary(const QString& url, const QByteArray& bytes) const {
        writeFile("vl/Projects/Shop/My Site/" + convertURLtoLocalFile(url) + ".web", bytes);
    }
    // A log that was not created reads as an empty string, so "no error" can be checked by
    // comparing with "".
    static QString errorLog() {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }
    static clsSubmitResult result(const QString& engine, const QString& text) {
        clsSubmitResult r;
        r.setEngine(engine);
        r.setResult(text);
        return r;
    }
    // The engine name is both a field of the item and its key, so item("A") finds it. The order of
    // the entries gives the positions, counted from 1.
    static SubmitResultCollection results(const QList<QPair<QString, QString>>& entries) {
        SubmitResultCollection c;
        for (const auto& [engine, text] : entries)
            c.add(result(engine, text), engine);
        return c;
    }

    QString m_folder;
};

TEST_F(clsURLTest, SaveSubmitResultWritesTheSummaryFileByteForByte) {
    clsURL record;
    record.setURL("http://www.example.com/index.html");
    // The record holds the date as text. 7 March 2004 under this pattern becomes "07/March/2004",
    // and the time 15:20 leaves no trace because the pattern has no place for it.
    record.setLastsubmit(platform::formatDate(QDateTime(QDate(2004, 3, 7), QTime(15, 20)), u"dd/mmmm/yyyy"));
    record.setSucessEngine(2);
    record.setUnSucessEngine(0);

    // The folders do not exist yet: saving makes them.
    SaveSubmitResult(m_folder, record, results({{"AltaFind", "Completed"}, {"Search Hut", "Completed"}}));

    const QString file = SubmitResultFile(m_folder, record.URL());
    EXPECT_EQ(file, m_folder + convertURLtoLocalFile(record.URL()) + ".web");
    EXPECT_EQ(readFile(file), QByteArray("[Summary]\r\n"
                                         "Lastsubmit=07/March/2004\r\n"
                                         "SucessEngine=2\r\n"
                                         "UnSucessEngine=0\r\n"
                                         "\r\n"
                                         "[Submit Result]\r\n"
                                         "AltaFind=Completed\r\n"
                                         "Search Hut=Completed\r\n"
                                         "\r\n"));
    EXPECT_EQ(errorLog(), "");
}

// Fields that were not set still get their lines: an empty date and a count of 0. The count -3
// keeps its sign, and the old contents are replaced, not added to.
TEST_F(clsURLTest, SaveSubmitResultWithoutResultsAndWithEmptyDateReplacesTheOldFile) {
    clsURL record;
    record.setURL("http://example.com/");
    record.setUnSucessEngine(-3);
    writeSummary(record.URL(), "old contents that must go\r\n");

    SaveSubmitResult(m_folder, record, SubmitResultCollection());

    EXPECT_EQ(
        readFile(SubmitResultFile(m_folder, record.URL())),
        QByteArray("[Summary]\r\nLastsubmit=\r\nSucessEngine=0\r\nUnSucessEngine=-3\r\n\r\n[Submit Result]\r\n\r\n"));
}

TEST_F(clsURLTest, WithoutAWebSiteFolderNothingIsReadOrWritten) {
    clsURL record;
    record.setURL("http://example.com/");
    SaveSubmitResult(QString(), record, results({{"A", "Completed"}}));
    SaveURLs(QString(), URLCollection());
    EXPECT_FALSE(loadURLs(QString()).has_value());
    // Starts with a result in place, so a read that cleared the collection before noticing the
    // empty folder would show up.
    SubmitResultCollection kept = results({{"A", "old"}});
    GetSubmitResult(QString(), record.URL(), kept);
    EXPECT_EQ(kept.item("A").Result(), "old");
    EXPECT_TRUE(QDir(tempPath()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempPath("vl/Projects")));
}

TEST_F(clsURLTest, GetSubmitResultRestoresWhatSaveSubmitResultWrote) {
    clsURL record;
    record.setURL("http://www.example.com/");
    record.setLastsubmit("07/March/2004");
    record.setSucessEngine(1);
    record.setUnSucessEngine(1);
    SaveSubmitResult(m_folder, record,
                     results({{"AltaFind", "Completed"}, {"Search Hut", "Skip-Last submit success"}, {"Gone", "x"}}));

    // The run's own collection: other spelling of the names, an engine without a line, no "Gone".
    SubmitResultCollection run = results({{"search hut", ""}, {"ALTAFIND", ""}, {"NewEngine", "before"}});
    // The URL is passed as text, without the record that was saved, so the file name derived from
    // it is the link between the two calls.
    GetSubmitResult(m_folder, "http://www.example.com/", run);

    // "search hut" is first in this collection but second in the file, so the results are matched
    // by name without regard to case, and not by position.
    EXPECT_EQ(run.item(1).Result(), "Skip-Last submit success");
    EXPECT_EQ(run.item(2).Result(), "Completed");
    EXPECT_EQ(run.item(3).Result(), "before");
    // The file has a line for "Gone", which this run lacks. The count staying at 3 shows that
    // reading fills items that exist and adds none.
    EXPECT_EQ(run.count(), 3);
}

// Lines are taken once the result header has been seen. A line without "=" is passed over, blanks
// around name and value are trimmed, and a later line for the same name replaces the earlier one.
TEST_F(clsURLTest, GetSubmitResultScansOnlyTheLinesAfterTheResultHeader) {
    writeSummary("http://a.example/", "[Summary]\r\n"
                                      "Lastsubmit=01/May/2003\r\n"
                                      "Early=set too soon\r\n"
                                      "-- [SUBMIT result] --\n" // found anywhere in the line, any case, LF alone
                                      "no separator here\r\n"
                                      "\r\n"
                                      "  Spaced  =  Done  \r\n"
                                      "Name=With=Equals\r\n"
                                      "Twice=first\r\n"
                                      "twice=second\r\n"
                                      "Empty=\r\n");
    // Each engine starts with "-", so a result left alone ("-") can be told from one set to
    // nothing, as "Empty=" does.
    SubmitResultCollection run =
        results({{"Early", "-"}, {"Spaced", "-"}, {"Name=With", "-"}, {"Name", "-"}, {"Twice", "-"}, {"Empty", "-"}});

    GetSubmitResult(m_folder, "http://a.example/", run);

    EXPECT_EQ(run.item("Early").Result(), "-");
    EXPECT_EQ(run.item("Spaced").Result(), "Done");
    EXPECT_EQ(run.item("Name=With").Result(), "-"); // split at the first "="
    EXPECT_EQ(run.item("Name").Result(), "With=Equals");
    EXPECT_EQ(run.item("Twice").Result(), "second");
    EXPECT_EQ(run.item("Empty").Result(), "");
}

// A missing file is the normal state of a URL that was not submitted yet and passes silently. A
// file that is there but cannot be read throws to the caller, where the saving functions write to
// the error log instead.
TEST_F(clsURLTest, GetSubmitResultWithoutAFileChangesNothingAndAnUnreadableFileIsAnError) {
    SubmitResultCollection run = results({{"A", "kept"}});
    GetSubmitResult(m_folder, "http://nothing.example/", run);
    EXPECT_EQ(run.item("A").Result(), "kept");

    // A folder in the file's place cannot be read, whatever rights the process has.
    QDir().mkpath(SubmitResultFile(m_folder, "http://folder.example/"));
    EXPECT_THROW(GetSubmitResult(m_folder, "http://folder.example/", run), platform::RuntimeError);
    EXPECT_EQ(run.item("A").Result(), "kept");
}

TEST_F(clsURLTest, LoadURLsReadsTheListAndEachSummary) {
    writeProfile("[Web Site Info]\r\nTitle=Shop\r\n\r\n"
                 "[URL]\r\n1=http://www.example.com/\r\n2=\r\n3=example.com/page.htm\r\n"
                 "4=HTTP://WWW.EXAMPLE.COM/\r\n5=http://other.example/\r\n6=http://beyond.example/\r\nNumURL=5\r\n");
    writeSummary("http://www.example.com/",
                 "[Summary]\r\nLastsubmit=07/March/2004\r\nSucessEngine=12\r\nUnSucessEngine=3\r\n\r\n"
                 "[Submit Result]\r\nA=Completed\r\n\r\n");
    // Written under other date rules: no longer a date, the counts still count.
    writeSummary("example.com/page.htm", "[Summary]\r\nLastsubmit=2004.13.45x\r\nSucessEngine=4\r\n");

    const std::optional<URLCollection> urls = loadURLs(m_folder);

    ASSERT_TRUE(urls.has_value());
    ASSERT_EQ(urls->count(), 3); // the empty key, the repeat in capitals and key 6 (beyond NumURL) are left out
    EXPECT_EQ(urls->item(1).URL(), "http://www.example.com/");
    EXPECT_EQ(urls->item(1).Lastsubmit(), "07/March/2004");
    EXPECT_EQ(urls->item(1).SucessEngine(), 12);
    EXPECT_EQ(urls->item(1).UnSucessEngine(), 3);
    // Skipped keys leave no gap: key 3 of the file becomes item 2, and key 5 becomes item 3.
    EXPECT_EQ(urls->item(2).URL(), "example.com/page.htm");
    // A date that cannot be read is dropped without touching the count beside it and without a
    // line in the error log. The missing UnSucessEngine line gives 0.
    EXPECT_EQ(urls->item(2).Lastsubmit(), "");
    EXPECT_EQ(urls->item(2).SucessEngine(), 4);
    EXPECT_EQ(urls->item(2).UnSucessEngine(), 0);
    EXPECT_EQ(urls->item(3).URL(), "http://other.example/"); // no ".web" file
    EXPECT_EQ(urls->item(3).Lastsubmit(), "");
    EXPECT_EQ(urls->item(3).SucessEngine(), 0);
    EXPECT_TRUE(urls->contains("http://WWW.example.com/"));
    EXPECT_EQ(errorLog(), "");
}

// A present but empty list means the profile was read and held no usable URL. No value means there
// was no file or reading failed, and the failure also leaves a line in the log.
TEST_F(clsURLTest, LoadURLsTellsAnEmptyListFromNone) {
    // NumURL decides how many keys are read: "many" counts as 0, so key 1 is ignored, and 1.5
    // becomes 2, so both keys are read. 40000 ends in an overflow, and the whole list is given up.
    const struct {
        const char* name;
        const char* profile; // nullptr: no "Profile.dat"
        bool present;
        int count;
        const char* log;
    } cases[] = {
        {"no file", nullptr, false, 0, ""},
        {"no section", "[Web Site Info]\r\nTitle=x\r\n", true, 0, ""},
        {"NumURL 0", "[URL]\r\n1=http://a.example/\r\nNumURL=0\r\n", true, 0, ""},
        {"NumURL not a number", "[URL]\r\n1=http://a.example/\r\nNumURL=many\r\n", true, 0, ""},
        {"NumURL 1.5 rounds to 2", "[URL]\r\n1=http://a.example/\r\n2=http://b.example/\r\nNumURL=1.5\r\n", true, 2,
         ""},
        {"NumURL too large", "[URL]\r\n1=http://a.example/\r\nNumURL=40000\r\n", false, 0,
         "clsProfile_loadURLs error: Overflow\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(profileFile());
        QFile::remove(ErrorLogPath());
        // Closing makes the next error start a new log file. A log still open would keep writing
        // to the one just removed, and the case would read an empty log.
        CloseLogs();
        if (c.profile)
            writeProfile(c.profile);
        const std::optional<URLCollection> urls = loadURLs(m_folder);
        EXPECT_EQ(urls.has_value(), c.present);
        if (urls) {
            EXPECT_EQ(urls->count(), c.count);
        }
        EXPECT_EQ(errorLog(), c.log);
    }
}

// The old section is removed whole and the new one goes to the end of the file, after [Report].
// Three stored URLs become two, so "3=oldest" must not survive the shorter list.
TEST_F(clsURLTest, SaveURLsRewritesTheSectionAndLeavesTheRest) {
    writeProfile("[URL]\r\n1=old\r\n2=older\r\n3=oldest\r\nNumURL=3\r\n\r\n[Report]\r\nCC=x\r\n");
    URLCollection urls;
    for (const QString url : {"http://www.example.com/", "example.com/b.htm"}) {
        clsURL record;
        record.setURL(url);
        urls.add(record, url);
    }

    SaveURLs(m_folder, urls);

    EXPECT_EQ(readFile(profileFile()), QByteArray("[Report]\r\nCC=x\r\n\r\n"
                                                  "[URL]\r\n1=http://www.example.com/\r\n2=example.com/b.htm\r\n"
                                                  "NumURL=2\r\n"));
    const std::optional<URLCollection> back = loadURLs(m_folder);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->count(), 2);
    EXPECT_EQ(back->item(2).URL(), "example.com/b.htm");
}

TEST_F(clsURLTest, SaveURLsWithAnEmptyOrAbsentList) {
    SaveURLs(m_folder, URLCollection()); // makes the folders and the file
    EXPECT_EQ(readFile(profileFile()), QByteArray("[URL]\r\nNumURL=0\r\n"));

    // With no list at all, the old section is already gone when the error arises. The file is
    // therefore left empty, and the error goes to the log, not to the caller.
    SaveURLs(m_folder, std::nullopt);
    EXPECT_EQ(readFile(profileFile()), QByteArray(""));
    EXPECT_EQ(errorLog(), "clsProfile_SaveURLs error: Object variable or With block variable not set\r\n");
}

// Written as it is, this URL would put a "[Report]" line of its own into the profile and so open
// another section. The refusal comes before anything is removed, so the stored list stays byte for
// byte.
TEST_F(clsURLTest, SaveURLsRefusesAURLWithALineBreakAndKeepsTheStoredList) {
    const QByteArray before = "[URL]\r\n1=http://a.example/\r\nNumURL=1\r\n";
    writeProfile(before);
    URLCollection urls;
    clsURL record;
    record.setURL("http://a.example/\r\n[Report]");
    urls.add(record, record.URL());

    SaveURLs(m_folder, urls);

    EXPECT_EQ(readFile(profileFile()), before);
    EXPECT_TRUE(errorLog().startsWith("clsProfile_SaveURLs error: URL holds a line break"));
}

// A plain file named "Shop" blocks the making of "Shop/My Site" whatever rights the process has.
// The failure is logged, not thrown, and the blocking file keeps its contents.
TEST_F(clsURLTest, SaveSubmitResultReportsAFolderItCannotMake) {
    // A file where the project folder should be.
    writeFile("vl/Projects/Shop", "not a folder");
    clsURL record;
    record.setURL("http://a.example/");
    SaveSubmitResult(m_folder, record, results({{"A", "Completed"}}));
    EXPECT_TRUE(errorLog().startsWith("clsProfile_SaveSubmitResult error: Path not found: "));
    EXPECT_EQ(readFile(tempPath("vl/Projects/Shop")), "not a folder");
}

TEST_F(clsURLTest, TwoURLsWithTheSameFileNameShareOneSummary) {
    // The file name ends before a page extension, so these two share one name.
    const QString first = "http://www.example.com/page.htm?id=1";
    const QString second = "http://www.example.com/page.html";
    // The rest proves nothing if the two names differ, so the test stops here in that case.
    ASSERT_EQ(SubmitResultFile(m_folder, first), SubmitResultFile(m_folder, second));
    clsURL record;
    record.setURL(first);
    record.setSucessEngine(5);
    SaveSubmitResult(m_folder, record, results({{"A", "Completed"}}));
    record.setURL(second);
    record.setSucessEngine(6);
    SaveSubmitResult(m_folder, record, results({{"A", "Time Out"}}));

    SubmitResultCollection run = results({{"A", ""}});
    GetSubmitResult(m_folder, first, run);
    // The second save replaced the shared file, so asking for the first URL gives the result
    // stored for the second.
    EXPECT_EQ(run.item("A").Result(), "Time Out");
}

} // namespace
