// Wall time of one submission run, 1 URL to 1,000 engines on 50 connections against the scripted local
// server, next to curl fetching the same 1,000 request URLs with the same parallelism. The driver makes
// the NextURL and SubmitNextEngineOn calls from the message loop without the submission window's pacing.
//
//   bench_submit_run [--benchmark_filter=...]
// Set HTTP_POOL_BENCH_SERVER to the server script when the source tree is not where it was built.
#include "platform/EventLoop.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/clsPreference.h"
#include "vl/projects/clsProfile.h"
#include "vl/submission/SubmitRequests.h"
#include "vl/submission/clsSubmit.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "BenchServer.h"

namespace {

constexpr int kEngines = 1000;
constexpr qint16 kConnections = 50;
const QString kSite = QStringLiteral("http://www.bakery.example/");

quint16 g_port = 0;

std::shared_ptr<vl::clsProfile> makeProfile() {
    auto profile = std::make_shared<vl::clsProfile>();
    profile->Title = QStringLiteral("Caf\u00e9 Ol\u00e9 bakery");
    profile->Email = QStringLiteral("ann@example.org");
    profile->ContactName = QStringLiteral("Ann Lee Smith");
    profile->URL.emplace();
    vl::clsURL record;
    record.setURL(kSite);
    profile->URL->add(record, kSite);
    profile->AutoEngine.emplace();
    for (int i = 1; i <= kEngines; ++i)
        profile->AutoEngine->add(QStringLiteral("E%1").arg(i), QStringLiteral("E%1").arg(i));
    return profile;
}

void makeEngines() {
    auto& engines = vl::colEngines();
    engines.emplace();
    for (int i = 1; i <= kEngines; ++i) {
        vl::clsEngines e;
        e.Name = QStringLiteral("E%1").arg(i);
        e.AddURL = QStringLiteral("http://add.example/");
        e.Method = QStringLiteral("GET");
        e.Action = QStringLiteral("http://127.0.0.1:%1/reply").arg(g_port);
        e.Query = QStringLiteral("body=answer-%1&t=<title>&e=<email>&n=<name>&u=<url>").arg(i);
        engines->add(e, e.Name);
    }
}

// One whole run; false when it did not end with every engine answered 200.
bool runSubmission(const std::shared_ptr<vl::clsProfile>& profile) {
    vl::clsSubmit run;
    int answered = 0;
    bool allOk = true;
    qint32 completed = 0;
    QObject::connect(&run, &vl::clsSubmit::EngineCompleted,
                     [&](const QString&, const QString&, qint32 status, const QString&) {
                         ++answered;
                         allOk = allOk && status == 200;
                     });
    QObject::connect(&run, &vl::clsSubmit::SubmitNextURL,
                     [&] { QTimer::singleShot(0, &run, [&run] { run.NextURL(); }); });
    QObject::connect(&run, &vl::clsSubmit::SubmitNextEngine, [&](qint16 index) {
        QTimer::singleShot(0, &run, [&run, index] { run.SubmitNextEngineOn(index); });
    });
    QObject::connect(&run, &vl::clsSubmit::Completed, [&](qint32 code) { completed = code; });
    run.setProfile(profile);
    run.setURLs(QStringList{kSite});
    run.Initialise();
    const bool finished = platform::waitUntil([&] { return completed != 0; }, 300000);
    return finished && completed == vl::clsSubmit::kAllDone && answered == kEngines && allOk;
}

void BM_SubmitRun(benchmark::State& state) {
    const auto profile = makeProfile();
    for (auto _ : state) {
        if (!runSubmission(profile)) {
            state.SkipWithError("the run did not end with every engine answered 200");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kEngines);
}
BENCHMARK(BM_SubmitRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 1,000 request URLs as the run sends, fetched by one curl with the same parallelism.
void BM_Curl(benchmark::State& state) {
    const auto profile = makeProfile();
    vl::SubmitRequests requests;
    requests.EncodeProfileInfo(*profile);
    requests.setURL(kSite);
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("urls.txt")));
    if (!config.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the URL list");
        return;
    }
    for (const vl::clsEngines& e : *vl::colEngines()) {
        requests.AddQuery(*profile, e.Name);
        const auto data = requests.CreatesubmitData(e, e.Name);
        config.write(QStringLiteral("url = \"%1\"\noutput = \"/dev/null\"\n").arg(data->URL()).toLatin1());
    }
    config.close();
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {"--silent", "--noproxy", "*", "--parallel", "--parallel-max",
                                            QString::number(kConnections), "--config", config.fileName()});
        if (!curl.waitForFinished(300000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kEngines);
}
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The run reads and logs under the per-user root: keep it away from the user's own.
    QTemporaryDir root;
    qputenv("ORVEL_ROOT", root.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    SetPreferenceInstance(std::make_shared<clsPreference>());
    g_oPreference().setConnections(kConnections);
    g_oPreference().setAccessType(1);
    g_oPreference().setTimeOut(QStringLiteral("60"));

    QProcess server;
    g_port = bench::startTestServer(server);
    if (g_port == 0)
        return 1;
    makeEngines();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vl::colEngines().reset();
    server.terminate();
    server.waitForFinished(3000);
    return 0;
}
