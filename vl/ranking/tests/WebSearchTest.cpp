// The web search's query text and address.
#include "vl/ranking/WebSearch.h"

#include <gtest/gtest.h>

using namespace vl;

TEST(WebSearchTest, TheQueryIsEncodedCharacterByCharacterBetweenTheQueryKeywords) {
    clsRankingEngine engine;
    engine.URL = QStringLiteral("http://127.0.0.1:81/search?");
    engine.QueryKeyword1 = QStringLiteral("q=");
    engine.QueryKeyword2 = QStringLiteral("&num=10");
    EXPECT_EQ(SearchAddress(engine, SearchQueryText(SearchType::Keyword, engine, QStringLiteral("seo tools"), {})),
              "http://127.0.0.1:81/search?q=%73%65%6F%20%74%6F%6F%6C%73&num=10");

    struct Case {
        SearchType type;
        const char* linkPopularity;
        const char* urlVisibility;
        const char* urlBox;
        const char* query;
    };
    const Case cases[] = {
        {SearchType::LinkPopularity, "", "", "http://www.a.example/x", "link:www.a.example/x"},
        {SearchType::LinkPopularity, "linkdomain:", "", "https://b.example", "linkdomain:b.example"},
        {SearchType::URLVerification, "", "  url: ", "http://c.example/", "url:c.example/"},
        {SearchType::URLVerification, "", "site:", "d.example/page", "site:d.example/page"},
        {SearchType::LinkPopularity, "", "", "", "link:"},
        {SearchType::Keyword, "", "", "http://ignored.example", "kw"},
    };
    for (const Case& c : cases) {
        engine.LinkPopularity = QLatin1String(c.linkPopularity);
        engine.URLVisibility = QLatin1String(c.urlVisibility);
        EXPECT_EQ(SearchQueryText(c.type, engine, QStringLiteral("kw"), QLatin1String(c.urlBox)), c.query) << c.query;
    }
    engine.LinkPopularity.clear();
    EXPECT_EQ(SearchAddress(
                  engine, SearchQueryText(SearchType::LinkPopularity, engine, {}, QStringLiteral("http://e.example"))),
              "http://127.0.0.1:81/search?q=%6C%69%6E%6B%3A%65%2E%65%78%61%6D%70%6C%65&num=10");
}

TEST(WebSearchTest, TheHomePageIsTheEnginesSchemeHostAndPort) {
    const struct {
        const char* url;
        const char* home;
    } cases[] = {
        {"http://127.0.0.1:81/search?", "http://127.0.0.1:81/"},
        {"https://www.find.example/cgi-bin/query.pl?lang=en&", "https://www.find.example/"},
        {"  http://user:secret@find.example/s#top", "http://find.example/"},
        {"", ""},
        {"search?q=", ""},
    };
    for (const auto& c : cases) {
        clsRankingEngine engine;
        engine.URL = QLatin1String(c.url);
        EXPECT_EQ(EngineHomeAddress(engine), QLatin1String(c.home)) << c.url;
    }
}
