#include "platform/PrivateProfile.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A data file of 1,000 sections of ten keys each, about 500 KB.
class LargeProfile {
public:
    LargeProfile() {
        QByteArray text;
        for (int s = 1; s <= 1000; ++s) {
            text += "[Engine " + QByteArray::number(s) + "]\r\n";
            for (int k = 1; k <= 10; ++k)
                text += "Key" + QByteArray::number(k) + "=http://www.example.com/search?q=value" +
                        QByteArray::number(s * 100 + k) + "\r\n";
            text += "\r\n";
        }
        m_path = m_dir.path() + "/large.ini";
        platform::writeFileAtomic(m_path, text);
    }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void BM_ReadKeyInLastSection(benchmark::State& state) {
    LargeProfile file;
    for (auto _ : state) {
        const QString value = platform::readProfileString(file.path(), "ENGINE 1000", "key10");
        benchmark::DoNotOptimize(value);
        if (value.isEmpty())
            state.SkipWithError("key not found");
    }
}
BENCHMARK(BM_ReadKeyInLastSection)->Unit(benchmark::kMicrosecond);

void BM_WriteKeyInLastSection(benchmark::State& state) {
    LargeProfile file;
    int n = 0;
    for (auto _ : state) {
        // A new value every time, so that every write really replaces the file.
        if (!platform::writeProfileString(file.path(), "Engine 1000", QString("Key5"), QString::number(++n)))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteKeyInLastSection)->Unit(benchmark::kMicrosecond);

void BM_ReadSectionNames(benchmark::State& state) {
    LargeProfile file;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::readSectionNames(file.path()));
}
BENCHMARK(BM_ReadSectionNames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
