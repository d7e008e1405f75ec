#include "vl/ranking/clsLinkPopularity.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/modLog.h"
#include "vl/ranking/clsRankingResultProcesser.h"

using namespace vl;

namespace {

LinkPopularityPtr record(const QString& domain) {
    auto r = std::make_shared<clsLinkPopularity>();
    r->Domain = domain;
    r->LinkPopularity.emplace();
    for (const char* name : {"Finder", "Other"})
        r->LinkPopularity->add(clsField{QLatin1String(name), QStringLiteral("old")}, QLatin1String(name));
    return r;
}

RankingEnginePtr engine(const QString& method) {
    auto e = std::make_shared<clsRankingEngine>();
    e->EngineName = QStringLiteral("Finder");
    e->URL = QStringLiteral("http://finder.example/s?");
    e->SubmitMethod = method;
    e->QueryKeyword1 = QStringLiteral("q=");
    e->QueryKeyword2 = QStringLiteral("&n=1");
    e->PostData = QStringLiteral("find=[keyword] now");
    e->LinkPopularity = QStringLiteral("link:");
    e->beginMatches = QStringLiteral("<c>");
    e->endMatches = QStringLiteral("</c>");
    return e;
}

class LinkPopularityProcesserTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }
};

} // namespace

// The link query is the engine's LinkPopularity text and the domain without a leading "www." (any case).
TEST_F(LinkPopularityProcesserTest, TheLinkQueryStripsWwwFromTheDomain) {
    struct Case {
        const char* method;
        const char* domain;
        const char* url;
        const char* body;
    };
    const Case cases[] = {
        {"GET", "www.bakery.example", "http://finder.example/s?q=link:bakery.example&n=1",
         "find=link:bakery.example%20now"},
        {"get", "WWW.Bakery.example", "http://finder.example/s?q=link:Bakery.example&n=1",
         "find=link:Bakery.example%20now"},
        {"GET", "shop.www.example", "http://finder.example/s?q=link:shop.www.example&n=1",
         "find=link:shop.www.example%20now"},
        {"GET", "127.0.0.1:8080", "http://finder.example/s?q=link:127.0.0.1:8080&n=1",
         "find=link:127.0.0.1:8080%20now"},
        {"POST", "www.my site.example", "http://finder.example/s?q=", "find=link:my%20site.example%20now"},
    };
    for (const Case& c : cases) {
        clsRankingResultProcesser p;
        p.setRankingEngine(engine(QLatin1String(c.method)));
        p.setLinkPopularity(record(QLatin1String(c.domain)));
        p.GetLinkPopularityConnectPara();
        EXPECT_EQ(p.URL, QLatin1String(c.url)) << c.domain;
        EXPECT_EQ(p.PostData, QLatin1String(c.body)) << c.domain;
        EXPECT_EQ(p.SubmitMethod, QLatin1String(c.method));
    }
}

TEST_F(LinkPopularityProcesserTest, TheCountGoesIntoTheEnginesFieldOnly) {
    const LinkPopularityPtr r = record(QStringLiteral("bakery.example"));
    clsRankingResultProcesser p;
    p.setRankingEngine(engine(QStringLiteral("GET")));
    p.setLinkPopularity(r);
    p.GetLinkPopularity(QStringLiteral("<p>Results <c>1 - 10 of about <b>12,345</b> pages</c>"));
    EXPECT_EQ(r->LinkPopularity->item("Finder").Value, "12,345");
    EXPECT_EQ(r->LinkPopularity->item("Other").Value, "old");

    p.GetLinkPopularity(QStringLiteral("<c>1.2.3</c>")); // not a number
    EXPECT_EQ(r->LinkPopularity->item("Finder").Value, "");
    p.GetLinkPopularity(QStringLiteral("no markers, no number"));
    EXPECT_EQ(r->LinkPopularity->item("Finder").Value, "");

    // An engine the record does not hold changes nothing.
    RankingEnginePtr stranger = engine(QStringLiteral("GET"));
    stranger->EngineName = QStringLiteral("Stranger");
    p.setRankingEngine(stranger);
    p.GetLinkPopularity(QStringLiteral("<c>5</c>"));
    EXPECT_EQ(r->LinkPopularity->item("Other").Value, "old");

    // Without a record the failure is logged, not raised.
    clsRankingResultProcesser bare;
    bare.setRankingEngine(engine(QStringLiteral("GET")));
    bare.GetLinkPopularity(QStringLiteral("<c>5</c>"));
    bare.GetLinkPopularityConnectPara();
    const QString log = QString::fromLatin1(readFile(ErrorLogPath()));
    EXPECT_TRUE(log.startsWith("GetLinkPopularity error: ")) << log.toStdString();
    EXPECT_TRUE(log.contains("\r\nclsRankingResultProcesser_GetLinkPopularityConnectPara error: "));
}
