// The ranking check against the fake search engine of the ranking tests on loopback: one keyword on
// 100 engines of 3 result pages each (300 requests) with 10 connections, next to curl fetching the same
// 300 URLs with the same parallelism; and the parse of one result page of 1 MB (positions, count,
// page file and summary, next link). Compare the two network figures within one run:
//
//   bench_ranking --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "platform/EventLoop.h"
#include "vl/foundation/clsPreference.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/clsRanking.h"
#include "vl/ranking/clsRankingResultProcesser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchServer.h"

namespace {

// Both network benchmarks count kEngines * 3 items per iteration, so a change here keeps their
// rates comparable, while a change in pages per engine means editing that 3 and checkUrls().
constexpr int kEngines = 100;
constexpr qint16 kConnections = 10;
const QString kTestData = QStringLiteral(ORVEL_SOURCE_DIR "/vl/ranking/tests/data");

// Set by startFakeEngine() before any benchmark runs; base() reads it on each call, so no URL may
// be built earlier.
quint16 g_port = 0;

QString base() {
    return QStringLiteral("http://127.0.0.1:%1").arg(g_port);
}

// The start and end strings must match the markup of the fixture pages in kTestData. The url has
// to end in "?" or "&", because the query "q=" follows it.
vl::RankingEnginePtr engine(const QString& name, const QString& url) {
    auto e = std::make_shared<vl::clsRankingEngine>();
    e->EngineName = name;
    e->URL = url;
    e->QueryKeyword1 = QStringLiteral("q=");
    e->ResultStartString = QStringLiteral("<!--results-->");
    e->ResultEndString = QStringLiteral("<!--/results-->");
    e->SectionStart = QStringLiteral("<div class=r>");
    e->SectionEnd = QStringLiteral("</div>");
    e->beginTitle = QStringLiteral("<b>");
    e->endTitle = QStringLiteral("</b>");
    e->beginURL = QStringLiteral("<i>");
    e->endURL = QStringLiteral("</i>");
    e->beginMatches = QStringLiteral("<div class=count>");
    e->endMatches = QStringLiteral("</div>");
    e->EngineKey = QStringLiteral("fake-engine.example");
    e->NextPage1 = QStringLiteral(">Next</a>");
    e->Selected = 1;
    return e;
}

std::shared_ptr<vl::clsProfile> profile() {
    auto p = std::make_shared<vl::clsProfile>();
    p->Project = QStringLiteral("Widgets");
    p->WebSite = QStringLiteral("Blue Site");
    p->NumLinks = 30;
    // URL holds no collection until emplace() creates one, and the add() below needs it.
    p->URL.emplace();
    vl::clsURL url;
    url.setURL(QStringLiteral("http://www.bluewidgets.example/"));
    p->URL->add(url, url.URL());
    return p;
}

// The URLs a check fetches: each engine's first page, then the two pages its links lead to.
QStringList checkUrls() {
    QStringList urls;
    for (int n = 1; n <= kEngines; ++n) {
        // Only the first page carries the engine number: for n = 7 it is
        // search.html?e=7&q=blue+widgets, while pages two and three are the same addresses for
        // every engine.
        urls << base() + QStringLiteral("/pages/search.html?e=%1&q=blue+widgets").arg(n)
             << base() + QStringLiteral("/pages/page2.html?q=blue+widgets&start=11")
             << base() + QStringLiteral("/pages/page3.html?start=21&q=blue+widgets");
    }
    return urls;
}

// Times whole checks, from building the clsRanking to its Completed signal. The engines and the
// profile are built once, outside the timed loop, and shared by all iterations.
void BM_RankingCheck(benchmark::State& state) {
    g_oPreference().setConnections(kConnections);
    vl::RankingEngineCollection engines;
    for (int n = 1; n <= kEngines; ++n) {
        auto e = engine(QStringLiteral("Engine %1").arg(n), base() + QStringLiteral("/pages/search.html?e=%1&").arg(n));
        engines.add(e, e->EngineName);
    }
    const auto site = profile();
    for (auto _ : state) {
        vl::clsRanking ranking;
        ranking.setEngineRankingResult(engines);
        ranking.setKeyword(QStringLiteral("blue widgets"));
        ranking.setProfile(site);
        bool done = false;
        // Connected before Initialize() and Connect(), so the signal cannot be missed; the lambda
        // refers to done, which lives until the end of this iteration.
        QObject::connect(&ranking, &vl::clsRanking::Completed, [&] { done = true; });
        ranking.Initialize();
        ranking.Connect();
        if (!platform::waitUntil([&] { return done; }, 120000)) {
            state.SkipWithError("the check did not end");
            return;
        }
        for (const auto& e : engines) {
            // Guards against timing a check that ended early. The fixture's first page has ten
            // entries, so position 17 can only come from a later page.
            if (e->CurPos != QLatin1String("3,17")) {
                state.SkipWithError("an engine missed its pages");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kEngines * 3);
}
// Real time, because the work is mostly waiting for the network; in BM_Curl it even happens in
// another process, whose CPU time would not be counted here.
BENCHMARK(BM_RankingCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl(benchmark::State& state) {
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("urls.txt")));
    if (!config.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the URL list");
        return;
    }
    for (const QString& url : checkUrls())
        config.write(QStringLiteral("url = \"%1\"\noutput = \"/dev/null\"\n").arg(url).toLatin1());
    // Closing flushes the list to disk before curl, a separate process, reads it.
    config.close();
    for (auto _ : state) {
        QProcess curl;
        // A new curl starts in each iteration, so its start-up is part of the figure. The
        // --noproxy option keeps proxy settings of the environment from diverting the loopback
        // requests.
        curl.start(QStringLiteral("curl"), {"--silent", "--noproxy", "*", "--parallel", "--parallel-max",
                                            QString::number(kConnections), "--config", config.fileName()});
        // waitForFinished() is also false when curl could not be started; the exit code is read
        // only once the process has ended.
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kEngines * 3);
}
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime();

// A result page of about 1 MB. Dense: the fixture's entries repeated (some 15,000 entries, the most
// work a megabyte can ask for). Typical: the fixture's page with its ten entries, behind 1 MB of the
// scripts and markup that fill a real result page.
QString bigPage(bool dense) {
    QFile file(kTestData + QStringLiteral("/engine/search.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString page = QString::fromLatin1(file.readAll());
    // 14 is the length of "<!--results-->", so from points just behind the start marker and to at
    // the end marker. Both markers must be in the fixture.
    const qsizetype from = page.indexOf(QLatin1String("<!--results-->")) + 14;
    const qsizetype to = page.indexOf(QLatin1String("<!--/results-->"));
    if (!dense) {
        const QString filler =
            QStringLiteral("<script>var a = [1, 2, 3]; function f(x) { return x < 2 && x > 0; }</script>"
                           "<div style=\"color: #333\"><span>menu</span></div>\n");
        QString padding;
        while (padding.size() < 1024 * 1024)
            padding += filler;
        // from - 14 steps back to the start marker, so the padding lands before it and the results
        // section stays whole.
        return page.left(from - 14) + padding + page.mid(from - 14);
    }
    // Must not be empty, or the loop below would never reach its size.
    const QString entries = page.mid(from, to - from);
    QString big = page.left(from);
    while (big.size() < 1024 * 1024)
        big += entries;
    // The tail begins with the end marker, so the enlarged page still has one results section.
    return big + page.mid(to);
}

// Builds the page once, then parses it with a new processer in each iteration; no request is sent
// for it.
void BM_ParseResultPage(benchmark::State& state) {
    const bool dense = state.range(0) == 1;
    const QString page = bigPage(dense);
    auto e = engine(QStringLiteral("Big Engine"), base() + QStringLiteral("/pages/search.html?"));
    const auto site = profile();
    for (auto _ : state) {
        vl::clsRankingResultProcesser p;
        p.Keyword = QStringLiteral("blue widgets");
        p.setProfile(site);
        p.setRankingEngine(e);
        p.InitializeConnectPara();
        p.GetResult(page);
        benchmark::DoNotOptimize(p.getNextURL(page));
        // Proves that entries were really parsed: all ten of the typical page, or at least 1000 of
        // the dense one, far below its real number so that the exact count does not matter.
        if (p.LinksCount < (dense ? 1000 : 10)) {
            state.SkipWithError("the page was not parsed");
            return;
        }
    }
    // The page was decoded from Latin-1, one character per byte, so its length in characters is
    // its size in bytes.
    state.SetBytesProcessed(state.iterations() * page.size());
}
// 0: typical, 1: dense.
BENCHMARK(BM_ParseResultPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Launches the Python server on a free port and returns true once it is ready. A started process
// may not be listening yet, hence the wait on the port after waitForStarted().
bool startFakeEngine(QProcess& server) {
    g_port = bench::freePort();
    server.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
                 {kTestData + QStringLiteral("/fake_engine.py"), QString::number(g_port),
                  QStringLiteral(ORVEL_SOURCE_DIR "/tests/support"), kTestData + QStringLiteral("/engine")});
    return g_port != 0 && server.waitForStarted() && bench::waitForServer(g_port);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Preferences, page files and summaries go to a folder of their own.
    QTemporaryDir root;
    // Set before the benchmarks run, since BM_RankingCheck uses the preferences. The folder is
    // removed when root goes out of scope, after the last benchmark.
    qputenv("ORVEL_ROOT", QFile::encodeName(root.path()));
    QProcess server;
    if (!startFakeEngine(server)) {
        std::fprintf(stderr, "cannot start the fake engine\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.terminate();
    // Gives the server three seconds to stop; if it is still running then, the QProcess destructor
    // kills it.
    server.waitForFinished(3000);
    return 0;
}
