#include "vl/ranking/clsRankingResultProcesser.h"

#include "platform/Cp1252.h"
#include "platform/Text.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"

#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

std::shared_ptr<clsProfile> bakeryProfile() {
    auto profile = std::make_shared<clsProfile>();
    profile->Project = QStringLiteral("Bakeries");
    profile->WebSite = QStringLiteral("Harbour Lights");
    profile->URL.emplace();
    for (const char* url :
         {"http://www.bakery.example/", "http://WWW.BAKERY.example/cakes.html", "", "http://shop.bakery.example/a"}) {
        clsURL record;
        record.setURL(QString::fromLatin1(url));
        profile->URL->add(record, QString::fromLatin1(url));
    }
    return profile;
}

RankingEnginePtr listEngine(const QString& name = QStringLiteral("List Engine")) {
    auto e = std::make_shared<clsRankingEngine>();
    e->EngineName = name;
    e->ResultStartString = QStringLiteral("<ol>");
    e->ResultEndString = QStringLiteral("</ol>");
    e->SectionStart = QStringLiteral("<li>");
    e->SectionEnd = QStringLiteral("</li>");
    e->beginTitle = QStringLiteral("<t>");
    e->endTitle = QStringLiteral("</t>");
    e->beginURL = QStringLiteral("<u>");
    e->endURL = QStringLiteral("</u>");
    e->beginMatches = QStringLiteral("<c>");
    e->endMatches = QStringLiteral("</c>");
    e->EngineKey = QStringLiteral("engine.example");
    return e;
}

QString entry(const QString& title, const QString& link) {
    return QStringLiteral("<li><t>") + title + QStringLiteral("</t><u>") + link + QStringLiteral("</u></li>\n");
}

class ResultProcesserTest : public orvel::test::OrvelTest {
protected:
    clsRankingResultProcesser processor(RankingEnginePtr engine, const QString& keyword = QStringLiteral("cakes")) {
        clsRankingResultProcesser p;
        p.Keyword = keyword;
        p.setProfile(bakeryProfile());
        p.setRankingEngine(std::move(engine));
        return p;
    }
    QString reportFolder() const { return ProgramFolder() + "Reports/Bakeries/Harbour Lights/ZevIdidide/"; }
};

} // namespace

TEST_F(ResultProcesserTest, QueryRequestForGetAndPost) {
    auto get = listEngine();
    get->URL = QStringLiteral("http://e.example/s?");
    get->QueryKeyword1 = QStringLiteral("q=");
    get->QueryKeyword2 = QStringLiteral("&n=10");
    get->PostData = QStringLiteral("x=[keyword]");
    get->SubmitMethod = QStringLiteral("get");
    auto p = processor(get, QStringLiteral("fresh apple pie"));
    p.InitializeConnectPara();
    EXPECT_EQ(p.URL, "http://e.example/s?q=fresh+apple+pie&n=10");
    EXPECT_EQ(p.PostData, "x=fresh%20apple%20pie");
    EXPECT_EQ(p.SubmitMethod, "get");

    auto post = listEngine();
    post->URL = QStringLiteral("http://e.example/find");
    post->QueryKeyword1 = QStringLiteral("?src=1");
    post->QueryKeyword2 = QStringLiteral("&never");
    post->PostData = QStringLiteral("query=[KEYWORD]&lang=en all");
    post->SubmitMethod = QStringLiteral("Post");
    auto q = processor(post, QStringLiteral("fresh apple pie"));
    q.InitializeConnectPara();
    EXPECT_EQ(q.URL, "http://e.example/find?src=1");
    EXPECT_EQ(q.PostData, "query=fresh%20apple%20pie&lang=en%20all");
    EXPECT_EQ(q.SubmitMethod, "Post");
}

TEST_F(ResultProcesserTest, EngineAndProfileSettersPrepareTheRecord) {
    auto e = listEngine();
    e->CurPos = QStringLiteral("4,9");
    e->LastPosition = QStringLiteral("1");
    e->Count = QStringLiteral("77");
    e->Status = QStringLiteral("Failed");
    auto p = processor(e);
    EXPECT_EQ(e->LastPosition, "4,9");
    EXPECT_EQ(e->CurPos, "4,9");
    EXPECT_EQ(e->Count, "77");
    EXPECT_EQ(e->Status, "Failed");
    ASSERT_TRUE(e->MatchURLs.has_value());
    EXPECT_EQ(e->MatchURLs->count(), 0);
    // Hosts without repeats (in any case), the empty one kept once: it matches nothing.
    EXPECT_EQ(p.Hosts(), QStringList({"www.bakery.example", "", "shop.bakery.example"}));
}

// Positions, skips and the summary lines, on a page of the list engine.
TEST_F(ResultProcesserTest, ResultPagePositionsAndSummary) {
    auto e = listEngine(QStringLiteral("List Engine"));
    auto p = processor(e, QStringLiteral("cakes & more"));
    const QString page =
        QStringLiteral("<c>Results 1-8 of about 12.345</c><ol>\n") + entry("Other bakery", "http://other.example/") +
        entry("Engine's own", "http://ENGINE.example/more") + entry("No link", "") +
        entry("", "http://untitled.example/") + entry("Ours <b>home</b>", "www.bakery.example/%7Eann/%20x") +
        entry("Script <x", "http://x.example/?a=1&b=<c d") + entry("Ours again", "http://www.bakery.example/~ann/x") +
        QStringLiteral("</ol>");
    p.GetResult(page);
    EXPECT_EQ(p.Pages, 1);
    EXPECT_EQ(p.LinksCount, 4);
    EXPECT_EQ(e->Count, "12.345");
    EXPECT_EQ(e->CurPos, "2,4");
    ASSERT_EQ(e->MatchURLs->count(), 1);
    EXPECT_EQ(e->MatchURLs->item(1), "http://www.bakery.example/~ann/x (Pos: 2)");

    const QString stem = reportFolder() + "List_Engine_cakes_&_more";
    EXPECT_EQ(readFile(stem + "_p1.html"), platform::text::encode(page + "\r\n"));
    EXPECT_EQ(QString::fromLatin1(readFile(stem + ".html")),
              "<br><b>Page 1: </b><a href=\"List_Engine_cakes_&amp;_more_p1.html\">View full search results for "
              "this page</a><br><br>\r\n\r\n"
              "<li><a href=\"http://other.example/\">Other bakery</a> <font color=#999999>(http://other.example/)"
              "</font><br></li>\r\n\r\n"
              "<li>No link <font color=#999999>()</font><br></li>\r\n\r\n"
              "<font color=#c12457><b>Position: 2</b></font><br>\r\n"
              "<li><a href=\"http://www.bakery.example/~ann/x\">Ours home</a> <font color=#999999>"
              "(http://www.bakery.example/~ann/x)</font><br></li>\r\n\r\n"
              "<li><a href=\"http://x.example/?a=1&amp;b=&lt;c d\">Script &lt;x</a> <font color=#999999>"
              "(http://x.example/?a=1&amp;b=&lt;c d)</font><br></li>\r\n\r\n"
              "<font color=#c12457><b>Position: 4</b></font><br>\r\n"
              "<li><a href=\"http://www.bakery.example/~ann/x\">Ours again</a> <font color=#999999>"
              "(http://www.bakery.example/~ann/x)</font><br></li>\r\n\r\n");

    // A second search of the same engine and keyword starts a new summary.
    auto again = processor(e, QStringLiteral("cakes & more"));
    again.GetResult(QStringLiteral("<ol>") + entry("Only", "http://only.example/") + QStringLiteral("</ol>"));
    EXPECT_TRUE(QString::fromLatin1(readFile(stem + ".html")).startsWith("<br><b>Page 1: </b>"));
    EXPECT_EQ(QString::fromLatin1(readFile(stem + ".html")).count("<li>"), 1);
    EXPECT_EQ(e->CurPos, "");
    EXPECT_EQ(e->LastPosition, "2,4");
}

// Titles and links of a result page are HTML: the summary shows them as the page did, escaped once.
TEST_F(ResultProcesserTest, SummaryTextIsDecodedOnceAndEscapedOnce) {
    auto e = listEngine();
    auto p = processor(e);
    p.GetResult(QStringLiteral("<ol>") +
                entry("Smith &amp; co &lt;b&gt; caf&eacute; &amp;amp;", "http://a.example/?x=1&amp;y=2") +
                entry("Ours &#8211; home &#128512;", "http://www.bakery.example/?p=1&amp;q=2") +
                QStringLiteral("</ol>"));
    EXPECT_EQ(e->CurPos, "2");
    ASSERT_EQ(e->MatchURLs->count(), 1);
    EXPECT_EQ(e->MatchURLs->item(1), "http://www.bakery.example/?p=1&q=2 (Pos: 2)");
    const QString summary = platform::text::decode(readFile(reportFolder() + "List_Engine_cakes.html"));
    EXPECT_TRUE(summary.contains(QString::fromUtf8("<li><a href=\"http://a.example/?x=1&amp;y=2\">Smith &amp; co "
                                                   "&lt;b&gt; caf\xc3\xa9 &amp;amp;</a> <font color=#999999>"
                                                   "(http://a.example/?x=1&amp;y=2)</font>")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QString::fromUtf8("Ours \xe2\x80\x93 home \xf0\x9f\x98\x80</a>")))
        << summary.toStdString();
}

TEST_F(ResultProcesserTest, EmptyEngineKeyCountsEveryLinkAndNamesAreSafe) {
    auto e = listEngine(QStringLiteral("../Up Engine"));
    e->EngineKey.clear();
    auto p = processor(e, QStringLiteral("a/b\\c"));
    p.Pages = 1;
    p.GetResult(QStringLiteral("<ol>") + entry("One", "http://one.example/") +
                entry("Two", "http://www.bakery.example/") + QStringLiteral("</ol>"));
    EXPECT_EQ(p.LinksCount, 2);
    EXPECT_EQ(e->CurPos, "2");
    // The count is read from the first page only.
    EXPECT_EQ(e->Count, "");
    EXPECT_TRUE(QFileInfo::exists(reportFolder() + ".._Up_Engine_a_b_c_p2.html"));
    EXPECT_TRUE(QFileInfo::exists(reportFolder() + ".._Up_Engine_a_b_c.html"));
}

// The entry loop's corner cases: an empty start marker, a last entry without its end marker, an end
// marker found inside the start marker (which once read the same entry for ever).
TEST_F(ResultProcesserTest, EntryLoopCornerCases) {
    auto noStart = listEngine();
    noStart->SectionStart.clear();
    auto p = processor(noStart);
    p.GetResult(QStringLiteral("<ol><t>A</t><u>http://a.example/</u></li>x<t>B</t><u>http://b.example/</u></li></ol>"));
    EXPECT_EQ(p.LinksCount, 2);

    auto open = listEngine();
    auto q = processor(open);
    q.GetResult(QStringLiteral("<ol>") + entry("A", "http://a.example/") +
                QStringLiteral("</li><li><t>B</t><u>http://www.bakery.example/</u> no end</ol>"));
    EXPECT_EQ(q.LinksCount, 2);
    EXPECT_EQ(open->CurPos, "2");

    auto inner = listEngine();
    inner->SectionStart = QStringLiteral("<td>");
    inner->SectionEnd = QStringLiteral("td>");
    auto r = processor(inner);
    r.GetResult(QStringLiteral("<ol><td><t>A</t><u>http://a.example/</u></ol>"));
    EXPECT_EQ(r.LinksCount, 1);
}

// Result blocks written edge to edge (as minified pages are) are each read, as are blocks apart: a site
// third on the page is at position 3.
TEST_F(ResultProcesserTest, ResultBlocksThatTouchAreEachRead) {
    const auto block = [](const char* host) {
        return QStringLiteral("<div class=r><t>") + QString::fromLatin1(host) + QStringLiteral("</t><u>http://") +
               QString::fromLatin1(host) + QStringLiteral("/</u></div>");
    };
    struct Case {
        const char* name;
        QString separator;
    };
    for (const Case& c : {Case{"touching", QString()}, Case{"apart", QStringLiteral("\n  ")}}) {
        SCOPED_TRACE(c.name);
        auto e = listEngine();
        e->SectionStart = QStringLiteral("<div class=r>");
        e->SectionEnd = QStringLiteral("</div>");
        auto p = processor(e);
        p.GetResult(QStringLiteral("<ol>") + block("a.example") + c.separator + block("b.example") + c.separator +
                    block("www.bakery.example") + c.separator + block("d.example") + QStringLiteral("</ol>"));
        EXPECT_EQ(p.LinksCount, 4);
        EXPECT_EQ(e->CurPos, "3");
    }
}

// Text that is no result page at all, large and full of half markers, is read once and ends.
TEST_F(ResultProcesserTest, GarbageAndHalfMarkersEnd) {
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char(static_cast<unsigned char>(unsigned(i) * 239u));
    QString garbage = platform::cp1252::decode(bytes);
    garbage += QStringLiteral("<ol>") + QString(QStringLiteral("</li>")).repeated(100000) + QStringLiteral("<li>");
    auto e = listEngine();
    auto p = processor(e);
    p.GetResult(garbage);
    EXPECT_EQ(p.LinksCount, 0);
    EXPECT_EQ(p.getNextURL(garbage), "");
}

TEST_F(ResultProcesserTest, NextPageAddresses) {
    const struct {
        const char* current;
        const char* page;
        const char* next;
    } cases[] = {
        // Relative to the folder of the current address, "&amp;" made "&".
        {"http://e.example/dir/search.cgi?q=a", "<ol></ol><a href=\"page2.html?q=a&amp;s=11\">Next</a>",
         "http://e.example/dir/page2.html?q=a&s=11"},
        // A leading "/" goes to the host; ":80" is dropped.
        {"http://e.example:80/dir/s?q=a", "<ol></ol><a href='/s?q=a&amp;p=2' class=n>Next</a>",
         "http://e.example/s?q=a&p=2"},
        {"http://e.example/s?q=a", "<ol></ol><A HREF=http://e.example:80/s?p=3>next</a>", "http://e.example/s?p=3"},
        // The second and third markers, searched when the first is missing.
        {"http://e.example/s", "<ol></ol><a href=\"more.html\">More</a>", "http://e.example/s/more.html"},
        {"http://e.example/s/", "<ol></ol><a href=\"w.html\">Weiter</a>", "http://e.example/s/w.html"},
        // No marker, or no link text in front of it.
        {"http://e.example/s", "<ol></ol><a>Previous</a>", ""},
        {"http://e.example/s", "<ol></ol>Next</a>", ""},
    };
    for (const auto& c : cases) {
        auto e = listEngine();
        e->NextPage1 = QStringLiteral(">Next</a>");
        e->NextPage2 = QStringLiteral(">More</a>");
        e->NextPage3 = QStringLiteral(">Weiter</a>");
        auto p = processor(e);
        p.URL = QString::fromLatin1(c.current);
        EXPECT_EQ(p.getNextURL(QString::fromLatin1(c.page)), QString::fromLatin1(c.next)) << c.page;
        EXPECT_EQ(e->NextPage4, "href=");
    }

    auto button = listEngine();
    button->NextPage1 = QStringLiteral(">Next</a>");
    button->LinkType = QStringLiteral("BUTTON");
    auto b = processor(button);
    EXPECT_EQ(b.getNextURL(QStringLiteral("<a href=x.html>Next</a>")), "");

    auto yahoo = listEngine(QStringLiteral("Yahoo Web"));
    yahoo->NextPage1 = QStringLiteral(">Next</a>");
    auto y = processor(yahoo);
    EXPECT_EQ(y.getNextURL(QStringLiteral("<a href=http://r.example/**http://y.example/p2>Next</a>")),
              "*http://y.example/p2");

    // Without a first marker the search cannot run: logged, no next page.
    auto none = listEngine();
    auto n = processor(none);
    EXPECT_EQ(n.getNextURL(QStringLiteral("<a href=x.html>Next</a>")), "");
    EXPECT_TRUE(QString::fromLatin1(readFile(ErrorLogPath())).startsWith("getNextURL_Error:"));
}
