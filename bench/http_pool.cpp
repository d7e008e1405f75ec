// Requests per second of the HTTP connection pool against the scripted local server, next to curl
// fetching the same URLs with the same parallelism, and the memory a loaded slot costs. Both clients
// also report the processor time they and the server spend per request (client_us, server_us), which
// load on the machine hardly changes: the rates move with the load, so compare them within one run,
// interleaved and repeated:
//
//   bench_http_pool --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//
//   bench_http_pool [--benchmark_filter=...]
// Set HTTP_POOL_BENCH_SERVER to the server script when the source tree is not where it was built.
#include "platform/EventLoop.h"
#include "vl/net/frmHTTP.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "BenchServer.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kRequests = 2000; // per iteration, spread over the slotCount

quint16 g_port = 0;
qint64 g_serverPid = 0;

QString requestUrl(int n) {
    return QStringLiteral("http://127.0.0.1:%1/reply?body=answer-%2").arg(g_port).arg(n);
}

// The URLs both clients fetch, made before any timing, as curl gets them in its config file.
const QStringList& requestUrls() {
    static const QStringList urls = [] {
        QStringList list;
        for (int n = 0; n < kRequests; ++n)
            list << requestUrl(n);
        return list;
    }();
    return urls;
}

long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Processor time in microseconds: of this process (all its threads), of its waited-for children (curl), and
// of the server.
qint64 microseconds(const timeval& t) {
    return qint64(t.tv_sec) * 1000000 + t.tv_usec;
}

qint64 ownCpuUs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
}

qint64 serverCpuUs() {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(g_serverPid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command name, which ends with the last ')': utime and stime are the 12th and 13th.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000000 / sysconf(_SC_CLK_TCK);
}

// Measures the processor time of one benchmark's iterations, per request.
class CpuPerRequest {
public:
    explicit CpuPerRequest(int who) : m_who(who), m_client(ownCpuUs(who)), m_server(serverCpuUs()) {}
    void report(benchmark::State& state) const {
        const double requests = double(state.iterations()) * kRequests;
        state.counters["client_us"] = double(ownCpuUs(m_who) - m_client) / requests;
        state.counters["server_us"] = double(serverCpuUs() - m_server) / requests;
    }

private:
    int m_who;
    qint64 m_client;
    qint64 m_server;
};

// Runs kRequests GETs through a pool of `slotCount`; each slot starts its next request from Completed.
bool runPool(qint16 slotCount) {
    const QStringList& urls = requestUrls();
    const QString get = QStringLiteral("GET");
    frmHTTP pool;
    pool.setConnections(slotCount);
    int started = 0;
    int done = 0;
    bool allOk = true;
    // The program runs the pool under its main event loop: so does the benchmark.
    QEventLoop loop;
    QObject::connect(&pool, &frmHTTP::Completed, [&](qint16 index, qint32 status, const QString&) {
        ++done;
        allOk = allOk && status == 200;
        if (started < kRequests)
            pool.Connect(index, urls[started++], get);
        else if (done == kRequests)
            loop.quit();
    });
    for (qint16 i = 1; i <= slotCount && started < kRequests; ++i)
        pool.Connect(i, urls[started++], get);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (done < kRequests)
        loop.exec();
    return done == kRequests && allOk;
}

void BM_Pool(benchmark::State& state) {
    const auto slotCount = static_cast<qint16>(state.range(0));
    const CpuPerRequest cpu(RUSAGE_SELF);
    for (auto _ : state) {
        if (!runPool(slotCount)) {
            state.SkipWithError("the pool did not finish every request with 200");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    cpu.report(state);
}
BENCHMARK(BM_Pool)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl(benchmark::State& state) {
    const int parallel = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("urls.txt")));
    if (!config.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the URL list");
        return;
    }
    for (const QString& url : requestUrls())
        config.write(QStringLiteral("url = \"%1\"\noutput = \"/dev/null\"\n").arg(url).toLatin1());
    config.close();
    const CpuPerRequest cpu(RUSAGE_CHILDREN);
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {"--silent", "--noproxy", "*", "--parallel", "--parallel-max",
                                            QString::number(parallel), "--config", config.fileName()});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    cpu.report(state);
}
BENCHMARK(BM_Curl)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory of a loaded pool whose every slot has run one request, per slot.
void BM_MemoryPerSlot(benchmark::State& state) {
    const auto slotCount = static_cast<qint16>(state.range(0));
    double perSlotKiB = 0;
    for (auto _ : state) {
        platform::doEvents();
        const long before = residentKiB();
        auto pool = std::make_unique<frmHTTP>();
        pool->setConnections(slotCount);
        int done = 0;
        QObject::connect(pool.get(), &frmHTTP::Completed, [&](qint16, qint32, const QString&) { ++done; });
        for (qint16 i = 1; i <= slotCount; ++i)
            pool->Connect(i, requestUrl(i), QStringLiteral("GET"));
        if (!platform::waitUntil([&] { return done == slotCount; }, 120000)) {
            state.SkipWithError("the requests did not finish");
            return;
        }
        perSlotKiB = double(residentKiB() - before) / slotCount;
        pool.reset();
        platform::doEvents();
    }
    state.counters["KiB_per_slot"] = perSlotKiB;
}
BENCHMARK(BM_MemoryPerSlot)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The pool reads the program-wide preferences: keep them away from the user's own.
    QTemporaryDir root;
    qputenv("ORVEL_ROOT", QFile::encodeName(root.path()));
    QProcess server;
    g_port = bench::startTestServer(server);
    if (g_port == 0)
        return 1;
    g_serverPid = server.processId();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.terminate();
    server.waitForFinished(3000);
    return 0;
}
