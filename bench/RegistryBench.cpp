#include "platform/Registry.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Reading one value must stay well under a millisecond: the preferences are read value by value and
// every read checks whether another process changed the store.
namespace {

namespace reg = platform::registry;
constexpr auto HKCU = platform::RegistryRoot::CurrentUser;
const QString kPrefs = QStringLiteral("Software\\Korrindale\\Orvel Submission V7\\Preference");

// A store of a realistic size: a few hundred keys with a few dozen values each.
struct Fixture {
    QTemporaryDir dir;
    Fixture() {
        qputenv("ORVEL_ROOT", QFile::encodeName(dir.path()));
        for (int k = 0; k < 200; ++k)
            for (int v = 0; v < 20; ++v)
                reg::setString(HKCU, kPrefs + QStringLiteral("\\Key%1").arg(k), QStringLiteral("Value%1").arg(v),
                               QStringLiteral("some text of a preference %1").arg(v));
        reg::setString(HKCU, kPrefs, QStringLiteral("ProxyServer"), QStringLiteral("proxy.example.com"));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReadOneString(benchmark::State& state) {
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(reg::readString(HKCU, kPrefs, QStringLiteral("proxyserver"), QString()));
}
BENCHMARK(BM_ReadOneString);

void BM_WriteOneString(benchmark::State& state) {
    fixture();
    int i = 0;
    for (auto _ : state)
        reg::setString(HKCU, kPrefs, QStringLiteral("Counter"), QString::number(++i));
}
BENCHMARK(BM_WriteOneString)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
