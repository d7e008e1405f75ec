#include "platform/Registry.h"
#include "vl/foundation/clsConnect.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/submission/modEngineBuilder.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Readers of outside text on inputs built to make them search to the end again and again: pages with
// unclosed forms and scripts, texts full of different escapes, a settings key with very many values.
// Each must grow linearly with the input (compare the times of the two sizes of each benchmark).
namespace {

void BM_FormsWithoutEnd(benchmark::State& state) {
    const QString page = QStringLiteral("<form ><input>").repeated(int(state.range(0)) / 14);
    for (auto _ : state)
        benchmark::DoNotOptimize(vl::getDataFromHTML(page));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_FormsWithoutEnd)->Arg(80 * 1024)->Arg(160 * 1024)->Unit(benchmark::kMillisecond);

void BM_ScriptsWithoutEnd(benchmark::State& state) {
    const QString page = QStringLiteral("<script").repeated(int(state.range(0)) / 7);
    for (auto _ : state) {
        QString keywords, description, title, body;
        vl::retrieveMetaTag(page, keywords, description, title, body);
        benchmark::DoNotOptimize(body);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_ScriptsWithoutEnd)->Arg(400 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);

// The boxes' reading of a page's head on its hostile shapes: a tag of ever new attribute names, comments
// full of dashes, titles and scripts whose end tags never come, each repeated to the given size.
void BM_PageMetaTagTextsOfHostileHeads(benchmark::State& state) {
    QString attributes = QStringLiteral("<meta ");
    for (int i = 0; attributes.size() < state.range(0) / 4; ++i)
        attributes += u'a' + QString::number(i) + u' ';
    const QString page = attributes + QStringLiteral(">") +
                         QStringLiteral("<!-- -- - ").repeated(int(state.range(0)) / 40) + QStringLiteral("-->") +
                         QStringLiteral("<script></scrip").repeated(int(state.range(0)) / 60) +
                         QStringLiteral("<title></titl").repeated(int(state.range(0)) / 52);
    for (auto _ : state)
        benchmark::DoNotOptimize(vl::ReadPageMetaTagTexts(page));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_PageMetaTagTextsOfHostileHeads)->Arg(1024 * 1024)->Arg(16 * 1024 * 1024)->Unit(benchmark::kMillisecond);

QString differentEscapes(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += u'a' + QString(u'%') + QChar(char16_t(0x4E00 + i / 300)) + QChar(char16_t(0x4E00 + i % 300));
    return text;
}

void BM_QueryValueWithDifferentEscapes(benchmark::State& state) {
    const QString text = differentEscapes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vl::DecodeQueryValue(text));
}
BENCHMARK(BM_QueryValueWithDifferentEscapes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_PageTextWithDifferentEscapes(benchmark::State& state) {
    const QString text = differentEscapes(int(state.range(0)));
    const clsConnect connect;
    for (auto _ : state)
        benchmark::DoNotOptimize(connect.DecodedHTMLString(text));
}
BENCHMARK(BM_PageTextWithDifferentEscapes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_RegistryKeyWithManyValues(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("ORVEL_ROOT", QFile::encodeName(dir.path()));
    QDir().mkpath(dir.path() + QStringLiteral("/registry"));
    QByteArray file = "Orvel registry store 1\r\n[Software\\Many]\r\n";
    for (int i = 0; i < state.range(0); ++i)
        file += "\"Value" + QByteArray::number(i) + "\"=dword:" + QByteArray::number(i, 16) + "\r\n";
    const QString path = dir.path() + QStringLiteral("/registry/HKEY_CURRENT_USER.txt");
    for (auto _ : state) {
        state.PauseTiming();
        // A new file each time, so that the store is read again.
        QFile::remove(path);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file);
        out.close();
        state.ResumeTiming();
        benchmark::DoNotOptimize(platform::registry::readDWord(
            platform::RegistryRoot::CurrentUser, QStringLiteral("Software\\Many"), QStringLiteral("value7"), 0));
    }
}
BENCHMARK(BM_RegistryKeyWithManyValues)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
