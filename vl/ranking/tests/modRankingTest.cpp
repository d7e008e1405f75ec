/*
 * Checks how the ranking engine list is loaded from a sectioned text file, and how outside text is
 * turned into file and folder names. The loading tests write the fixture, or an altered copy of
 * it, to disk, pass it to LoadRankingEngine, and compare the return value, the engines in the
 * collection and the message boxes. RecordedBoxes has to exist before the call whose boxes it
 * collects. The path tests feed separators and dot names to the helpers and expect single
 * components below the Reports folder.
 */
#include "vl/ranking/modRanking.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/tests/RankingTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

// Compared word for word. A missing file and a duplicate engine are both expected to raise this
// same text.
const QString kMsg106 = QStringLiteral(
    "Engine data file is corrupted or missing, you need to download the new Engine Data file from our web "
    "server by clicking the 'File/Update Engine Data' menu item from the main menu bar and follow the "
    "instructions on the screen.");

QByteArray fixture() {
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/ovreng4.dat"));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. If the file does not open, the failure is recorded and the test goes on
    // with empty data.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Lists the engines in the collection's own iteration order, so the comparisons below check the
// order as well as the names.
QStringList names(const RankingEngineCollection& engines) {
    QStringList out;
    for (const RankingEnginePtr& e : engines)
        out << e->EngineName;
    return out;
}

class RankingEngineFileTest : public orvel::test::OrvelTest {};

} // namespace

// Markets 1, 2 and 4: the gap ends the list; a market without key 1 gives nothing; lower-case key
// names are found; a quoted name with a leading blank is trimmed and still finds its section.
TEST_F(RankingEngineFileTest, ReadsEveryMarketUpToTheFirstGap) {
    const QString path = writeFile("windows/ovreng4.dat", fixture());
    RankingEngineCollection engines;
    RecordedBoxes boxes;
    EXPECT_TRUE(LoadRankingEngine(engines, path));
    EXPECT_TRUE(boxes.boxes.empty());
    // The market listed under key 4 adds nothing here, because key 3 is missing and the numbering
    // is followed only while it is unbroken.
    EXPECT_EQ(names(engines), QStringList({"Alpha", "Beta Search", "Gamma"}));

    // The name is stored as Alpha and asked for as ALPHA, so this also checks that lookup ignores
    // case.
    const clsRankingEngine& a = *engines.item(QStringLiteral("ALPHA"));
    EXPECT_EQ(a.URL, "http://alpha.example/search?");
    EXPECT_EQ(a.SubmitMethod, "GET");
    EXPECT_EQ(a.QueryKeyword1, "q=");
    EXPECT_EQ(a.QueryKeyword2, "&n=10");
    EXPECT_EQ(a.ResultStartString, "<!--results-->");
    EXPECT_EQ(a.ResultEndString, "<!--/results-->");
    EXPECT_EQ(a.SectionStart, "<div class=r>");
    EXPECT_EQ(a.SectionEnd, "</div>");
    EXPECT_EQ(a.beginTitle, "<b>");
    EXPECT_EQ(a.endTitle, "</b>");
    EXPECT_EQ(a.beginURL, "<i>");
    EXPECT_EQ(a.endURL, "</i>");
    EXPECT_EQ(a.beginMatches, "<div class=count>");
    EXPECT_EQ(a.endMatches, "</div>");
    EXPECT_EQ(a.EngineKey, "alpha.example");
    EXPECT_EQ(a.NextPage1, ">Next</a>");
    EXPECT_EQ(a.NextPage2, ">More</a>");
    EXPECT_EQ(a.NextPage3, ">Weiter</a>");
    EXPECT_EQ(a.NextPage4, "");
    EXPECT_EQ(a.LinkType, "Link");
    // Not ranking keys: left for their own readers.
    EXPECT_EQ(a.LinkPopularity, "");
    EXPECT_EQ(a.URLVisibility, "");
    EXPECT_EQ(a.Selected, 0);
    EXPECT_FALSE(a.MatchURLs.has_value());

    const clsRankingEngine& b = *engines.item(QStringLiteral("Beta Search"));
    EXPECT_EQ(b.URL, "http://beta.example/find");
    EXPECT_EQ(b.SubmitMethod, "post");
    EXPECT_EQ(b.PostData, "query=[KEYWORD]&lang=en all");
    EXPECT_EQ(b.QueryKeyword1, "?src=ovr");
    EXPECT_EQ(b.NextPage4, "HREF=");
    EXPECT_EQ(b.SectionStart, "");

    EXPECT_EQ(engines.item(QStringLiteral("Gamma"))->LinkType, "Button");
}

// An engine listed a second time: the box, false, and the engines before it kept.
TEST_F(RankingEngineFileTest, DuplicateEngineStopsWithTheBoxAndKeepsWhatWasRead) {
    QByteArray text = fixture();
    // Renumbering key 4 to 3 closes the gap, so this market is now read. QByteArray::replace does
    // nothing when there is no match, so the fixture must keep these exact bytes, including the
    // CRLF line ends used in the next replacement.
    text.replace("4=Never Read", "3=News");
    // Key 2 repeats Alpha in lower case and collides because names ignore case. Zeta comes after
    // it to show that reading stops at the duplicate: Epsilon is kept and Zeta never arrives.
    text.replace("1=Epsilon\r\n", "1=Epsilon\r\n2=alpha\r\n3=Zeta\r\n");
    const QString path = writeFile("windows/ovreng4.dat", text);
    RankingEngineCollection engines;
    RecordedBoxes boxes;
    EXPECT_FALSE(LoadRankingEngine(engines, path));
    // ASSERT ends the test here on a wrong count, since indexing an empty list in the next lines
    // would be undefined behaviour.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].prompt, kMsg106);
    EXPECT_EQ(boxes.boxes[0].title, "Error");
    EXPECT_EQ(boxes.boxes[0].style, platform::vbInformation);
    EXPECT_EQ(names(engines), QStringList({"Alpha", "Beta Search", "Gamma", "Epsilon"}));
}

TEST_F(RankingEngineFileTest, MissingFileKeepsTheCollectionAndEmptyMarketsGiveNone) {
    RankingEngineCollection engines;
    // An engine from an earlier load. It must survive the failed load and be gone after the
    // successful one, even though that one finds no engines.
    engines.add(std::make_shared<clsRankingEngine>(), QStringLiteral("Old"));
    {
        RecordedBoxes boxes;
        EXPECT_FALSE(LoadRankingEngine(engines, tempPath("windows/none.dat")));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].prompt, kMsg106);
    }
    EXPECT_EQ(engines.count(), 1);

    // The program-wide path is the default.
    g_sRankingEngineFile = writeFile("windows/ovreng4.dat", "[Markets]\r\n[Alpha]\r\nEngineURL=x\r\n");
    EXPECT_TRUE(LoadRankingEngine(engines));
    EXPECT_EQ(engines.count(), 0);
}

TEST_F(RankingEngineFileTest, PathComponentsFromOutsideTextStayOneComponent) {
    // Separators and control characters each become one underscore, so the tab, CR and LF in
    // "tab\there\r\n" give "tab_here__". Dots are replaced only when they are the whole name: ".."
    // becomes "__", but "../../etc/passwd" keeps its dots as ".._.._etc_passwd". Wildcards and
    // angle brackets stay.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"blue widgets", "blue widgets"},
        {"Tom's *best* <deals>?", "Tom's *best* <deals>?"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"a\\b", "a_b"},
        {"..", "__"},
        {".", "_"},
        {"tab\there\r\n", "tab_here__"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafePathComponent(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // 60 characters: the cut comes after 50, so all ten digits are dropped.
    const QString sixty = QString(50, u'k') + QStringLiteral("0123456789");
    EXPECT_EQ(KeywordFilePart(sixty), QString(50, u'k'));
    EXPECT_EQ(KeywordFilePart(QStringLiteral("a/b c")), "a_b c");
}

TEST_F(RankingEngineFileTest, ReportFolderIsMadeLevelByLevelUnderTheProgramFolder) {
    clsProfile profile;
    profile.Project = QStringLiteral("Bakeries");
    profile.WebSite = QStringLiteral("Harbour Lights");
    const QString folder = MakeRankingReportFolder(profile);
    EXPECT_EQ(folder, ProgramFolder() + "Reports/Bakeries/Harbour Lights/ZevIdidide/");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Made once, found the next time.
    EXPECT_EQ(MakeRankingReportFolder(profile), folder);

    // Names that would climb out of Reports if used as they are: ".." becomes "__" and "../x"
    // becomes ".._x", so each still makes exactly one folder level.
    profile.Project = QStringLiteral("..");
    profile.WebSite = QStringLiteral("../x");
    EXPECT_EQ(MakeRankingReportFolder(profile), ProgramFolder() + "Reports/__/.._x/ZevIdidide/");
}
