#include "vl/ranking/clsRanking.h"

#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/tests/FakeEngine.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace vl;
using orvel::test::LocalServer;
using orvel::test::serverGet;
using orvel::test::serverRequests;

namespace {

const QString kPages = QStringLiteral(ORVEL_TEST_DATA_DIR "/engine/");

// The fake engine of tests/data on a free loopback port.
bool startFakeEngine(LocalServer& server) {
    const QString support = QFileInfo(orvel::test::supportFile(QStringLiteral("http_test_server.py"))).absolutePath();
    return server.start(
        orvel::test::python(),
        {QStringLiteral(ORVEL_TEST_DATA_DIR "/fake_engine.py"), QStringLiteral("{port}"), support, kPages}, 0, 60000);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString today() {
    return platform::formatShortDate(QDate::currentDate());
}

class RankingCheckTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        ASSERT_TRUE(startFakeEngine(m_server)) << m_server.errorString().toStdString();
        g_oPreference().setConnections(10);
        m_profile = std::make_shared<clsProfile>();
        m_profile->Project = QStringLiteral("Widgets");
        m_profile->WebSite = QStringLiteral("Blue Site");
        m_profile->NumLinks = 30;
        m_profile->URL.emplace();
        for (const char* address : {"http://www.bluewidgets.example/", "http://shop.bluewidgets.example/"}) {
            clsURL url;
            url.setURL(QString::fromLatin1(address));
            m_profile->URL->add(url, url.URL());
        }
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }
    QString reportFolder() const { return ProgramFolder() + "Reports/Widgets/Blue Site/ZevIdidide/"; }
    QString errorLog() const {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(fileBytes(ErrorLogPath())) : QString();
    }

    // Runs a check of `engines` for `keyword` to its end; false when it did not end in time.
    bool run(clsRanking& ranking, const RankingEngineCollection& engines,
             const QString& keyword = QStringLiteral("blue widgets")) {
        ranking.setEngineRankingResult(engines);
        ranking.setKeyword(keyword);
        ranking.setProfile(m_profile);
        QObject::connect(&ranking, &clsRanking::Completed, [this] { ++completed; });
        QObject::connect(&ranking, &clsRanking::Progress, [this] { ++progress; });
        QObject::connect(&ranking, &clsRanking::Cancelled, [this] { ++cancelled; });
        if (!ranking.Initialize())
            return false;
        ranking.Connect();
        return platform::waitUntil([this] { return completed + cancelled > 0; }, 60000);
    }

    LocalServer m_server;
    std::shared_ptr<clsProfile> m_profile;
    int completed = 0;
    int progress = 0;
    int cancelled = 0;
};

} // namespace

// Three pages of ten counted entries: the positions over all pages, the count of the first page, the
// page files as received and the summary, and no fourth request once NumLinks results are seen.
TEST_F(RankingCheckTest, FollowsResultPagesUpToNumLinks) {
    RankingEngineCollection engines;
    auto e = fakeEngine(QStringLiteral("Fake One"), base() + QStringLiteral("/pages/search.html?"));
    e->CurPos = QStringLiteral("8");
    engines.add(e, e->EngineName);
    clsRanking ranking;
    ASSERT_TRUE(run(ranking, engines));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(progress, 2);
    EXPECT_EQ(e->CurPos, "3,17");
    EXPECT_EQ(e->LastPosition, "8");
    EXPECT_EQ(e->Count, "1,234");
    EXPECT_EQ(e->Status, today());
    ASSERT_TRUE(e->MatchURLs.has_value());
    ASSERT_EQ(e->MatchURLs->count(), 1);
    EXPECT_EQ(e->MatchURLs->item(1), "http://www.bluewidgets.example/index.html (Pos: 3)");

    const auto requests = serverRequests(m_server.port());
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/pages/search.html?q=blue+widgets");
    EXPECT_EQ(requests[1].target, "/pages/page2.html?q=blue+widgets&start=11");
    EXPECT_EQ(requests[2].target, "/pages/page3.html?start=21&q=blue+widgets");

    const QByteArray port = QByteArray::number(m_server.port());
    const char* pages[] = {"search.html", "page2.html", "page3.html"};
    for (int i = 0; i < 3; ++i) {
        QByteArray expected = fileBytes(kPages + pages[i]);
        expected.replace("{PORT}", port);
        EXPECT_EQ(fileBytes(reportFolder() + QStringLiteral("Fake_One_blue_widgets_p%1.html").arg(i + 1)),
                  expected + "\r\n")
            << pages[i];
    }
    EXPECT_EQ(fileBytes(reportFolder() + "Fake_One_blue_widgets.html"), fileBytes(kPages + "summary.html"));
    EXPECT_EQ(errorLog(), "");
}

// NumLinks 10: the first page is enough.
TEST_F(RankingCheckTest, OnePageWhenItHoldsNumLinksResults) {
    m_profile->NumLinks = 10;
    RankingEngineCollection engines;
    auto e = fakeEngine(QStringLiteral("Fake One"), base() + QStringLiteral("/pages/search.html?"));
    engines.add(e, e->EngineName);
    clsRanking ranking;
    ASSERT_TRUE(run(ranking, engines));
    EXPECT_EQ(serverRequests(m_server.port()).size(), 1u);
    EXPECT_EQ(e->CurPos, "3");
}

// Twelve engines on ten connections: never more than ten at once, each engine ends once, and the
// failures are told apart: a 404 is logged, an empty 200 is not.
TEST_F(RankingCheckTest, TwelveEnginesOnTenConnections) {
    m_profile->NumLinks = 10;
    RankingEngineCollection engines;
    for (int i = 1; i <= 12; ++i) {
        QString url = base() + QStringLiteral("/pages/search.html?delay=300&n=%1&").arg(i);
        if (i == 4)
            url = base() + QStringLiteral("/reply?status=404&");
        if (i == 7)
            url = base() + QStringLiteral("/reply?status=200&delay=300&");
        auto e = fakeEngine(QStringLiteral("Engine %1").arg(i), url);
        engines.add(e, e->EngineName);
    }
    // An engine not ticked takes no part.
    auto idle = fakeEngine(QStringLiteral("Idle"), base() + QStringLiteral("/pages/search.html?"));
    idle->Selected = 0;
    engines.add(idle, idle->EngineName);

    clsRanking ranking;
    ASSERT_TRUE(run(ranking, engines));
    EXPECT_EQ(ranking.ProcessorCount(), 12);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(progress, 13);
    // What the server saw when each request arrived: the requests in progress and the connections open.
    const auto requests = serverRequests(m_server.port());
    int active = 0;
    int connections = 0;
    for (const auto& r : requests) {
        active = std::max(active, r.active);
        connections = std::max(connections, r.connections);
    }
    EXPECT_LE(connections, 10);
    EXPECT_LE(active, 10);
    EXPECT_GE(active, 5); // the engines really ran side by side
    EXPECT_EQ(requests.size(), 12u);
    for (const RankingEnginePtr& e : engines) {
        if (e == idle)
            EXPECT_EQ(e->Status, "");
        else if (e->EngineName == "Engine 4" || e->EngineName == "Engine 7")
            EXPECT_EQ(e->Status, "Failed") << e->EngineName.toStdString();
        else
            EXPECT_EQ(e->Status, today()) << e->EngineName.toStdString();
    }
    EXPECT_EQ(errorLog(), "Look up 'Engine 4' Fail. errorcode=404\r\n");
}

// Replies that are no result page end their engine without hanging: a page past the HTTP pool's cap,
// binary garbage, a next link that points back at its own page.
TEST_F(RankingCheckTest, HostileRepliesEndTheirEngine) {
    RankingEngineCollection engines;
    auto big = fakeEngine(QStringLiteral("Big"), base() + QStringLiteral("/big?size=20000000&"));
    auto self = fakeEngine(QStringLiteral("Self"), base() + QStringLiteral("/pages/self.html?"));
    auto garbage = fakeEngine(QStringLiteral("Garbage"),
                              base() + QStringLiteral("/reply?body=%00%FF%3C%21--results--%3E%01<div class=r><b>x&"));
    for (const auto& e : {big, self, garbage})
        engines.add(e, e->EngineName);
    clsRanking ranking;
    ASSERT_TRUE(run(ranking, engines));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(big->Status, "Failed");
    EXPECT_TRUE(errorLog().contains("Look up 'Big' Fail. errorcode=60030\r\n")) << errorLog().toStdString();
    EXPECT_EQ(self->Status, today());
    EXPECT_EQ(self->CurPos, "");
    EXPECT_EQ(garbage->Status, today());
    int selfRequests = 0;
    for (const auto& r : serverRequests(m_server.port()))
        selfRequests += r.target.startsWith("/pages/self.html") ? 1 : 0;
    EXPECT_EQ(selfRequests, 1);
}

// Stop while engines wait: the engines not yet started never start, Cancelled follows and Completed
// does not.
TEST_F(RankingCheckTest, StopStartsNothingMore) {
    g_oPreference().setConnections(2);
    RankingEngineCollection engines;
    auto fast = fakeEngine(QStringLiteral("Fast"), base() + QStringLiteral("/pages/search.html?"));
    engines.add(fast, fast->EngineName);
    for (int i = 1; i <= 4; ++i) {
        auto e = fakeEngine(QStringLiteral("Slow %1").arg(i),
                            base() + QStringLiteral("/pages/search.html?delay=3000&slow=%1&").arg(i));
        engines.add(e, e->EngineName);
    }
    clsRanking ranking;
    // Stop when the fast engine has ended and its slot would take the next engine.
    QObject::connect(&ranking, &clsRanking::Progress, &ranking, [&] {
        if (progress == 1 && !ranking.isCancelled())
            ranking.Disconnect();
    });
    m_profile->NumLinks = 10;
    ASSERT_TRUE(run(ranking, engines));
    platform::waitUntil([] { return false; }, 500);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(fast->Status, today());
    // Slow 1 was under way (it may not have reached the server before it was aborted): stopped, not
    // failed, and no failure in the log.
    EXPECT_EQ(engines.item(QStringLiteral("Slow 1"))->Status, "Stopped");
    EXPECT_FALSE(errorLog().contains("Fail.")) << errorLog().toStdString();
    for (const auto& r : serverRequests(m_server.port()))
        EXPECT_FALSE(r.target.contains("slow=2") || r.target.contains("slow=3") || r.target.contains("slow=4"))
            << r.target.toStdString();
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(engines.item(QStringLiteral("Slow %1").arg(i))->Status, "");
}

// A page that arrives after Stop is still read, but the next page it links to is not asked for. (The
// late page is handed to the check as its pool would hand it: that moment cannot be timed from here.)
TEST_F(RankingCheckTest, LatePageAfterStopAsksForNothing) {
    m_profile->NumLinks = 30;
    RankingEngineCollection engines;
    auto e = fakeEngine(QStringLiteral("Late"), base() + QStringLiteral("/hang?"));
    engines.add(e, e->EngineName);
    clsRanking ranking;
    ranking.setEngineRankingResult(engines);
    ranking.setKeyword(QStringLiteral("blue widgets"));
    ranking.setProfile(m_profile);
    QObject::connect(&ranking, &clsRanking::Completed, [this] { ++completed; });
    QObject::connect(&ranking, &clsRanking::Cancelled, [this] { ++cancelled; });
    ASSERT_TRUE(ranking.Initialize());
    ranking.Connect();
    ASSERT_TRUE(platform::waitUntil([&] { return serverRequests(m_server.port()).size() == 1; }, 30000));

    auto* pool = ranking.findChild<frmHTTP*>();
    ASSERT_NE(pool, nullptr);
    ranking.Disconnect();
    QByteArray page = fileBytes(kPages + "search.html");
    emit pool->Completed(1, 200, QString::fromLatin1(page));
    ASSERT_TRUE(platform::waitUntil([this] { return cancelled > 0; }, 30000));
    platform::waitUntil([] { return false; }, 300);
    EXPECT_EQ(serverRequests(m_server.port()).size(), 1u);
    EXPECT_NE(pool->SlotState(1), frmHTTP::Busy);
    EXPECT_EQ(e->CurPos, "3");
    EXPECT_EQ(completed, 0);
}

TEST_F(RankingCheckTest, NoSelectedEngineOrNoConnections) {
    RankingEngineCollection engines;
    auto e = fakeEngine(QStringLiteral("Fake"), base() + QStringLiteral("/pages/search.html?"));
    e->Selected = 0;
    engines.add(e, e->EngineName);
    clsRanking ranking;
    ranking.setEngineRankingResult(engines);
    EXPECT_FALSE(ranking.Initialize());
    int done = 0;
    QObject::connect(&ranking, &clsRanking::Completed, [&] { ++done; });
    ranking.Connect();
    EXPECT_EQ(done, 1);

    e->Selected = -1;
    g_oPreference().setConnections(0);
    clsRanking broken;
    broken.setEngineRankingResult(engines);
    broken.setProfile(m_profile);
    QObject::connect(&broken, &clsRanking::Completed, [&] { ++done; });
    ASSERT_TRUE(broken.Initialize());
    broken.Connect();
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(errorLog().startsWith("clsRanking_connect_Error: ")) << errorLog().toStdString();
    EXPECT_TRUE(serverRequests(m_server.port()).empty());
}
