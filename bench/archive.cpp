#include "kit/core/ZLBArchive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>
#include <zlib.h>

// Packing and unpacking about 100 MB of mixed files at the maximum level, next to zlib doing the same
// compression with the same reads and writes. The archive is zlib plus its framing, so the archive's
// throughput should come within a few per cent of zlib's (goal 0.95, floor 0.8).
namespace {

constexpr int kFilesPerKind = 6;
constexpr int kFileSize = 4 << 20; // 4 kinds x 6 files x 4 MiB = 96 MiB

QByteArray makeFile(int kind, std::mt19937& random) {
    QByteArray bytes;
    bytes.reserve(kFileSize);
    switch (kind) {
    case 0: { // text: words from a small vocabulary
        std::vector<QByteArray> words;
        for (int i = 0; i < 2000; ++i) {
            QByteArray word;
            for (int n = 3 + int(random() % 8); n > 0; --n)
                word += char('a' + random() % 26);
            words.push_back(word);
        }
        while (bytes.size() < kFileSize)
            bytes += words[random() % words.size()] + (random() % 12 == 0 ? "\r\n" : " ");
        break;
    }
    case 1: // records with numbers, as in a design or a data file
        while (bytes.size() < kFileSize)
            bytes += "Object=Button\r\nTop=" + QByteArray::number(int(random() % 800)) +
                     "\r\nLeft=" + QByteArray::number(int(random() % 1200)) +
                     "\r\nColor=" + QByteArray::number(quint32(random())) + "\r\nend\r\n";
        break;
    case 2: // already compressed pictures and sounds: random bytes
        while (bytes.size() < kFileSize) {
            const quint32 v = quint32(random());
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        }
        break;
    default: // bitmaps: long runs with some noise
        while (bytes.size() < kFileSize)
            bytes += QByteArray(1 + int(random() % 64), char(random() % 4 == 0 ? random() : 0));
        break;
    }
    bytes.truncate(kFileSize);
    return bytes;
}

struct Fixture {
    QTemporaryDir dir{QDir::tempPath() + "/orvel-bench-archive-XXXXXX"};
    QStringList files;
    qint64 total = 0;
    Fixture() {
        qputenv("ORVEL_ROOT", QFile::encodeName(dir.path() + "/root"));
        QDir().mkpath(dir.path() + "/in");
        std::mt19937 random(2026);
        for (int i = 0; i < 4 * kFilesPerKind; ++i) {
            const QString path = dir.path() + QStringLiteral("/in/file%1.dat").arg(i);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(makeFile(i % 4, random));
            total += f.size();
            files << path;
        }
    }
    QString path(const char* name) const { return dir.path() + '/' + name; }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// One zlib stream of all the bytes at level 9.
QByteArray deflateWhole(const QByteArray& data) {
    uLongf length = compressBound(uLong(data.size()));
    QByteArray packed(qsizetype(length), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    packed.truncate(qsizetype(length));
    return packed;
}

// zlib alone: read each file, deflate it whole at level 9, append the stream to one output file.
void BM_ZlibPack(benchmark::State& state) {
    Fixture& fx = fixture();
    for (auto _ : state) {
        QFile out(fx.path("zlib.out"));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QString& file : fx.files) {
            out.write(deflateWhole(readAll(file)));
        }
    }
    state.SetBytesProcessed(state.iterations() * fx.total);
}

void BM_ArchivePack(benchmark::State& state) {
    Fixture& fx = fixture();
    for (auto _ : state) {
        QFile::remove(fx.path("Data.Fel"));
        kit::TZLBArchive zlb;
        zlb.CompressionLevel = kit::TFileCompressionLevel::fcMaximum;
        zlb.CreateArchive(fx.path("Data.Fel"));
        for (const QString& file : fx.files)
            zlb.AddFile(file);
    }
    state.SetBytesProcessed(state.iterations() * fx.total);
}

// zlib alone: inflate every stream of the packed output into its own file.
void BM_ZlibUnpack(benchmark::State& state) {
    Fixture& fx = fixture();
    // The same streams the pack benchmark writes, kept apart.
    static QList<QByteArray> streams;
    if (streams.isEmpty()) {
        for (const QString& file : fx.files) {
            streams << deflateWhole(readAll(file));
        }
        QFile out(fx.path("zlib.streams"));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QByteArray& s : std::as_const(streams))
            out.write(s);
    }
    QDir().mkpath(fx.path("zlib-out"));
    for (auto _ : state) {
        QFile in(fx.path("zlib.streams"));
        in.open(QIODevice::ReadOnly);
        for (int i = 0; i < streams.size(); ++i) {
            const QByteArray packed = in.read(streams[i].size());
            uLongf length = kFileSize;
            QByteArray data(kFileSize, Qt::Uninitialized);
            uncompress(reinterpret_cast<Bytef*>(data.data()), &length,
                       reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size()));
            QFile out(fx.path("zlib-out") + QStringLiteral("/file%1.dat").arg(i));
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(data.constData(), qint64(length));
        }
    }
    state.SetBytesProcessed(state.iterations() * fx.total);
}

void BM_ArchiveUnpack(benchmark::State& state) {
    Fixture& fx = fixture();
    if (!QFile::exists(fx.path("Data.Fel"))) {
        kit::TZLBArchive zlb;
        zlb.CompressionLevel = kit::TFileCompressionLevel::fcMaximum;
        zlb.CreateArchive(fx.path("Data.Fel"));
        for (const QString& file : fx.files)
            zlb.AddFile(file);
    }
    for (auto _ : state) {
        kit::TZLBArchive zlb;
        zlb.OpenArchive(fx.path("Data.Fel"));
        zlb.ExtractFiles(fx.path("archive-out"));
    }
    state.SetBytesProcessed(state.iterations() * fx.total);
}

// Each pair runs back to back so that both see the same load on the machine.
BENCHMARK(BM_ZlibPack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ArchivePack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ZlibUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ArchiveUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
