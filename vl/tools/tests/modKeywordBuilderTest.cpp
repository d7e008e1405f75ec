// The keyword builder's engine list, queries, reply parsers and files.
#include "vl/tools/modKeywordBuilder.h"

#include "platform/TextFile.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/QtPrintTo.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/ranking/ServiceSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vl;
using namespace vl::modKeywordBuilder;

namespace {

// Each test writes its own engine file through the fixture and hands the path to the functions
// under test. The paths are remembered in m_files so that TearDown can delete them.
class KeywordBuilderTest : public orvel::test::OrvelTest {
protected:
    // The name holds the fixture's own address, so fixtures alive at the same time get different
    // files, while a second call in one test overwrites the first file. The QFile closes when the
    // function returns, so the bytes are on disk before the caller uses the path.
    QString writeEngineFile(const QByteArray& bytes) {
        const QString path = QDir::temp().filePath(QStringLiteral("kwb_%1_ovreng4.dat").arg(quintptr(this)));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        m_files << path;
        return path;
    }
    // The files go before the base class tears down. Only paths in m_files are removed here; files
    // a test writes into the library folder are not among them.
    void TearDown() override {
        for (const QString& f : m_files)
            QFile::remove(f);
        OrvelTest::TearDown();
    }
    // A file that can't be opened gives an empty array, so a missing file and an empty one look
    // the same to the caller.
    static QByteArray bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString errorLog() { return QString::fromLatin1(bytes(ErrorLogPath())); }
    QStringList m_files;
};

// Flattens each row to "keyword|count" so that a whole list compares in one expectation. A row
// without a count ends in the bar, as in "a;b|".
QStringList keywords(const KeywordRows& rows) {
    QStringList out;
    for (const KeywordRow& row : rows.rows())
        out << row.keyword + '|' + row.count;
    return out;
}

// The data is uneven on purpose for the tests: number 3 is absent from the list, "[Finder ]"
// carries a trailing space, key names vary in case, and Poster has a section but no list entry.
const QByteArray kEngines = "[KeywordBuilder-VL7]\r\n1=overTURE\r\n2=Finder \r\n4=Later\r\n"
                            "[overTURE]\r\nQuerySuggest1=http://suggest.old.example/s?term=\r\nQuerySuggest2=&x=1\r\n"
                            "SuggestStartString=<list>\r\nSuggestEndString=</list>\r\n"
                            "SuggestSectionStart=<item>\r\nSuggestSectionEnd=</item>\r\n"
                            "beginCountSection=<c>\r\nendCountSection=</c>\r\n"
                            "begineKeywordSection=<k>\r\nendKeywordSection=</k>\r\n"
                            "[Finder ]\r\nSubmitMethod=get\r\nEngineURL=http://e.example/\r\nQueryKeyword1=find?q=\r\n"
                            "QueryKeyword2=&n=25\r\nResultStartString=<results>\r\nResultEndString=</results>\r\n"
                            "SECTIONSTART=<li>\r\nSectionEnd=</li>\r\nbeginURL=href=\"\r\nendURL=\"\r\n"
                            "[Poster]\r\nSubmitMethod=Post\r\nEngineURL=http://p.example/\r\nQueryKeyword1=go\r\n"
                            "QueryKeyword2=never\r\nPostString=q=[keyword]&again=[KEYWORD]\r\n";

} // namespace

TEST_F(KeywordBuilderTest, EngineListEndsAtTheFirstGapAndKeepsNamesAsRead) {
    const QString file = writeEngineFile(kEngines);
    // Numbers are tried in order from 1, so the missing 3 ends the list and "4=Later" is not
    // reached. "Finder " comes back without its trailing space.
    EXPECT_EQ(PopulateEngine(file), QStringList({"overTURE", "Finder"}));
    EXPECT_TRUE(IsSuggestionService(QStringLiteral("overTURE")));
    EXPECT_FALSE(IsSuggestionService(QStringLiteral("Finder")));

    // A file that isn't there gives an empty list, and the failure shows only in the error log.
    EXPECT_EQ(PopulateEngine(file + ".missing"), QStringList());
    EXPECT_TRUE(errorLog().contains("frmKeywordBulider_PopulateEngine:  - ")) << errorLog().toStdString();
}

TEST_F(KeywordBuilderTest, QueriesOfTheThreeKinds) {
    const QString file = writeEngineFile(kEngines);
    // Outer spaces are trimmed, but the two inner ones are both kept: they become "++" in an
    // address and "%20%20" in post data.
    const QString keyword = QStringLiteral("  blue  widgets ");

    QueryData q = GetQueryData(file, QStringLiteral("Finder"), keyword);
    EXPECT_EQ(q.URL, "http://e.example/find?q=blue++widgets&n=25");
    EXPECT_EQ(q.method, "get");
    EXPECT_EQ(q.postData, "");

    // With the Post method the keyword goes into PostString, at both placeholders and whatever
    // their case. The address is EngineURL plus QueryKeyword1; QueryKeyword2 is not used.
    q = GetQueryData(file, QStringLiteral("Poster"), keyword);
    EXPECT_EQ(q.URL, "http://p.example/go");
    EXPECT_EQ(q.method, "Post");
    EXPECT_EQ(q.postData, "q=blue%20%20widgets&again=blue%20%20widgets");

    // The suggestion service: the setting's address, the engine data's path and query.
    q = GetQueryData(file, QStringLiteral("overture"), keyword);
    EXPECT_EQ(q.URL, "http://suggest.korrindale.example/s?term=blue++widgets&x=1");
    EXPECT_EQ(q.method, "Get");
    // The setting is changed between two queries, so the next one must read it afresh. Its
    // trailing slash must not be doubled when the path "s?term=" is joined on.
    RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                  QString::fromLatin1(ServiceSettings::kSuggestionServiceValue), RegistryAPI::REG_SZ,
                                  QStringLiteral("http://127.0.0.1:8123/"));
    EXPECT_EQ(GetQueryData(file, QStringLiteral("OVERTURE"), QStringLiteral("a")).URL,
              "http://127.0.0.1:8123/s?term=a&x=1");

    // A missing section: only what is there.
    EXPECT_EQ(GetQueryData(file, QStringLiteral("Nowhere"), keyword).URL, "blue++widgets");
}

TEST_F(KeywordBuilderTest, SuggestionsAreReadAfterTheirCount) {
    const QString file = writeEngineFile(kEngines);
    // The item ahead of <list> and the last one, which has no </item>, must give no row. A count
    // stays text, so " 1,234 " is trimmed but keeps its comma.
    const EngineMarkers m = ReadEngineFileData(file, QStringLiteral("overTURE"));
    EXPECT_EQ(m.m_sCountStart, "<c>");
    KeywordRows rows;
    // Each cut goes on one character past its end marker, as the engine data expects: items stand on
    // lines of their own.
    GetResultOverture("junk<item><c>1</c> <k>before</k></item><list>\n"
                      "<item><c> 1,234 </c>\n<k>blue widgets</k></item>\n"
                      "<ITEM><k>too early</k> <c>7</c></ITEM>\n"
                      "<item><c><b>12</b></c> <k> Blue Widgets </k></item>\n"
                      "<item><c>3</c> <k>red</k></item>\n"
                      "<item><c>9</c> <k>never ends</k>\n"
                      "</list>",
                      m, rows);
    // The keyword before its count is not found; the same keyword in another case stands once.
    EXPECT_EQ(keywords(rows), QStringList({"blue widgets|1,234", "red|3"}));
}

TEST_F(KeywordBuilderTest, ResultLinksArePrefixedDecodedFilteredAndCapped) {
    const QString file = writeEngineFile(kEngines);
    const EngineMarkers m = ReadEngineFileData(file, QStringLiteral("Finder"));
    const QString page = "<li><a href=\"http://outside.example/\"></a></li><results>"
                         "<li><a href=\"www.a.example/x%2Ehtml\">A</a></li>\n"
                         "<li><a href=\"http://www.b.example/?u=1\">B</a></li>\n"
                         "<li><a href=\"http://FINDER.example/own\">own</a></li>\n"
                         "<li><a href=\"go?next=http\">C</a></li>\n"
                         "<li><a href=\"http://www.b.example/?u=1\">B again</a></li>\n"
                         "<li></li>\n<li><a href=\"http://open.example/\">no end"
                         "</results>";
    EXPECT_EQ(GetResult(page, m, QStringLiteral("Finder")),
              QStringList({"http://www.a.example/x.html", "http://www.b.example/?u=1", "http://www.b.example/?u=1"}));

    // Thousands of results: the links stop at the cap.
    QString many = QStringLiteral("<results>");
    for (int i = 0; i < 10000; ++i)
        many += QStringLiteral("<li><a href=\"http://h%1.example/\">x</a></li>\n").arg(i);
    const QStringList links = GetResult(many + "</results>", m, QStringLiteral("Finder"));
    // The size is asserted because last() needs a list that isn't empty. Hosts count up from h0,
    // so a last link of h24 means the cap is 25.
    ASSERT_EQ(links.size(), kMaxResultLinks);
    EXPECT_EQ(links.last(), "http://h24.example/");

    // Markers that were not read from an engine file find nothing, even in a page that gave links
    // above.
    EngineMarkers none;
    EXPECT_EQ(GetResult(page, none, QStringLiteral("Finder")), QStringList());
}

TEST_F(KeywordBuilderTest, PageKeywordsComeFromTheFirstKeywordsTagOfTheHead) {
    // An empty expectation stands for no result: the tag lies in the body, there is no head, the
    // value is never closed, or the page is empty.
    const struct {
        const char* page;
        const char* keywords;
    } cases[] = {
        {"<html><HEAD><meta name=\"description\" content=\"d\">\n<META NAME=\"Keywords\" CONTENT=\"a, b\">\n"
         "<meta name=keywords content=second></HEAD></html>",
         "a, b"},
        {"<html><head><title>t</title></head><body><meta name=\"keywords\" content=\"body\"></body>", ""},
        {"<html><meta name=\"keywords\" content=\"no head\">", ""},
        {"<head><meta name=\"keywords\" content=\"open", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPageKeywords(QString::fromLatin1(c.page)), QString::fromLatin1(c.keywords)) << c.page;
}

TEST_F(KeywordBuilderTest, PageKeywordsAreSplitAtTheirSeparator) {
    KeywordRows rows;
    rows.AddListItem(QStringLiteral("  first "), QStringLiteral(" 5 "));
    // The separator is chosen for each entry: a comma if there is one, else a semicolon, else
    // spaces. So "a;b, c;d" gives "a;b" and "c;d", "e; f g" gives "e" and "f g", and "h  i" gives
    // two words with no empty one between. "First" and the second "c;d" are already listed, so the
    // row "first" keeps its count of 5.
    FillKeywordList({"a;b, c;d", "", "e; f g", "h  i", "First, c;d"}, rows);
    EXPECT_EQ(keywords(rows), QStringList({"first|5", "a;b|", "c;d|", "e|", "f g|", "h|", "i|"}));
}

TEST_F(KeywordBuilderTest, SavedListTextRoundTrips) {
    KeywordRows rows;
    rows.AddListItem(QStringLiteral("blue"), QStringLiteral("12"));
    rows.AddListItem(QStringLiteral("semi;colon"), QString());
    const QString text = KeywordListFileText(rows.rows());
    EXPECT_EQ(text, "blue;12\r\nsemi;colon;\r\n");
    EXPECT_EQ(KeywordListFileText({}), "");
    // Reading takes the text up to the first semicolon as the keyword and the text up to the next
    // as the count, so "semi;colon;" comes back as "semi" with count "colon". Blank lines, lines
    // without a semicolon and lines with an empty keyword are skipped, and a bare line feed ends a
    // line too.
    const KeywordRows back = ParseKeywordListFile(text + "\r\nnosemicolon\r\n;empty\nlf;1;extra\n");
    EXPECT_EQ(keywords(back), QStringList({"blue|12", "semi|colon", "lf|1"}));
}

TEST_F(KeywordBuilderTest, FileNamesWithPathPartsAreRefused) {
    // Two dots in a row are refused anywhere in the name, as in "x..y", and so is a lone dot.
    for (const char* bad : {"", "a/b", "a\\b", "..", "...", ".", "x..y", "a:b", "a*b", "a?b", "a\"b", "a<b", "a|b"})
        EXPECT_FALSE(IsKeywordFileName(QString::fromLatin1(bad))) << bad;
    // A single dot is allowed, even in front.
    for (const char* good : {"blue widgets", ".hidden", "a.b", "semi;colon"})
        EXPECT_TRUE(IsKeywordFileName(QString::fromLatin1(good))) << good;
}

TEST_F(KeywordBuilderTest, LibraryFilesListReadSaveAndAppend) {
    const QString folder = LibraryFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // File names are appended straight to the folder, so LibraryFolder() has to end in a
    // separator.
    for (const char* name : {"zeta.dat", "Alpha.DAT.bak", "notes.txt", ".dat", "beta.dat"})
        ASSERT_TRUE(platform::writeTextFile(folder + name, u"x\r\n"));
    // The name is cut at ".dat" in either case, even when more follows, so "Alpha.DAT.bak" is
    // listed as "Alpha". The bare ".dat" leaves no name and is left out.
    EXPECT_EQ(MasterKeywords(folder), QStringList({"Alpha", "beta", "zeta"}));
    EXPECT_EQ(MasterKeywords(folder + "missing/"), QStringList());

    const QString path = folder + "blue.dat";
    ASSERT_TRUE(platform::writeTextFile(path, u"one\r\n\r\ntwo\n\r\n"));
    // Blank lines are dropped and every line ends in CR LF, whichever ending the file used.
    EXPECT_EQ(ReadLibraryKeywords(path), "one\r\ntwo\r\n");
    // The separator after the last keyword is converted as well, which is why the text comes back
    // whole with 0.
    const QString joined = ChangeSeparator(ReadLibraryKeywords(path), 1);
    EXPECT_EQ(joined, "one,two,");
    EXPECT_EQ(ChangeSeparator(joined, 0), "one\r\ntwo\r\n");

    // The first call has to create the file and the second has to add to it. With blue.dat and the
    // five files above, that makes the seven counted at the end.
    ASSERT_TRUE(AppendLibraryKeywords(folder + "made.dat", {"a", "b"}));
    ASSERT_TRUE(AppendLibraryKeywords(folder + "made.dat", {"c"}));
    EXPECT_EQ(bytes(folder + "made.dat"), "a\r\nb\r\nc\r\n");
    // Written through a temporary file: nothing else is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 7);
}
