/*
 * Times reading and writing of INI-style profile files on two shapes of file: very many small
 * sections, and a few keys behind one huge line. Each benchmark builds its own temporary file
 * before its timed loop, and the file goes away with the object that made it. The last two
 * benchmarks read the same 30 keys, once with a separate call on the path for each key and once
 * through a single ProfileDocument, so their times can be compared directly.
 */
#include "platform/PrivateProfile.h"
#include "platform/ProfileDocument.h"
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
            // Values are s * 100 + k, and k stays at 10 or below, so no two are alike: section 12,
            // key 3 ends in 1203, and the last key of the file ends in 100010.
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
        // The last key of the last section is the longest way for a search from the front. The
        // names are in other letter case than in the file, so the lookup must ignore case. No key
        // has an empty value, so empty means not found.
        const QString value = platform::readProfileString(file.path(), "ENGINE 1000", "key10");
        benchmark::DoNotOptimize(value);
        if (value.isEmpty())
            state.SkipWithError("key not found");
    }
}
BENCHMARK(BM_ReadKeyInLastSection)->Unit(benchmark::kMicrosecond);

void BM_WriteKeyInLastSection(benchmark::State& state) {
    LargeProfile file;
    // Starts again at 0 with each run, which also has a fresh file. The first write shortens Key5
    // from a long address to "1"; after that the file's size changes only when the number gains a
    // digit.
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

// A profile whose first section holds one 4 MB line before 30 ordinary keys in three sections, read
// as a profile load reads it: every key once.
class ProfileWithLongLine {
public:
    ProfileWithLongLine() {
        // 4 << 20 is 4,194,304 bytes. The line stands before the sections that are looked up, so a
        // reader going from the front must pass it to reach even the first key.
        QByteArray text = "[Web Site Info]\r\nHistory=" + QByteArray(4 << 20, 'h') + "\r\n";
        for (int s = 0; s < 3; ++s) {
            text += "\r\n[Section " + QByteArray::number(s) + "]\r\n";
            for (int k = 0; k < 10; ++k)
                text += "Key" + QByteArray::number(k) + "=value " + QByteArray::number(s * 10 + k) + "\r\n";
        }
        m_path = m_dir.path() + "/Profile.dat";
        platform::writeFileAtomic(m_path, text);
    }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The bounds must match the sections and keys that ProfileWithLongLine writes, or the benchmark
// reports an error. SkipWithError does not leave the loops: the remaining keys are still read.
template <typename Read> void readEveryKey(benchmark::State& state, const Read& read) {
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 10; ++k)
            if (read("Section " + QString::number(s), "Key" + QString::number(k)).isEmpty())
                state.SkipWithError("key not found");
}

void BM_LoadProfileKeyByKey(benchmark::State& state) {
    ProfileWithLongLine file;
    for (auto _ : state)
        readEveryKey(state, [&](const QString& section, const QString& key) {
            return platform::readProfileString(file.path(), section, key);
        });
}
BENCHMARK(BM_LoadProfileKeyByKey)->Unit(benchmark::kMillisecond);

void BM_LoadProfileThroughDocument(benchmark::State& state) {
    ProfileWithLongLine file;
    for (auto _ : state) {
        // Made inside the loop, so that each iteration pays for one reading of the file as well as
        // for the 30 lookups.
        const platform::ProfileDocument document(file.path());
        readEveryKey(state, [&](const QString& section, const QString& key) { return document.value(section, key); });
    }
}
BENCHMARK(BM_LoadProfileThroughDocument)->Unit(benchmark::kMillisecond);

} // namespace

// The main it supplies creates no Qt application object, so the code timed here must work without
// one.
BENCHMARK_MAIN();
