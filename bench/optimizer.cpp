// The page optimizer's analysis of a 1 MB page against 10 keywords (the keywords tag's items, each
// counted in body and description, plus the keyword phrase's fragments), the whole report composed from
// it, and the keyword highlight page of the same page:
//
//   bench_optimizer --benchmark_repetitions=5
#include "vl/tools/OptimizerReport.h"
#include "vl/tools/PageAnalysis.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

const QStringList kKeywords{"blue widgets", "gadgets",  "widget shop", "hand made", "tools",
                            "blue",         "shipping", "a",           "colour",    "party"};

// About 1 MB: a head with the ten keywords, then paragraphs of ordinary words with keywords among them.
QString page() {
    QString text = QStringLiteral("<html><head><title>Blue widgets and gadgets</title>"
                                  "<meta name=\"keywords\" content=\"") +
                   kKeywords.join(u',') +
                   QStringLiteral("\"><meta name=\"description\" content=\"Hand made blue widgets, gadgets and "
                                  "tools shipped from our shop.\"></head><body>\r\n");
    const QString paragraph =
        QStringLiteral("<p>Our blue widgets are hand made in a small shop. Every widget is "
                       "tested &amp; packed with care, and shipping is free for a party of "
                       "<b>ten</b> gadgets or more; see the <a href=\"t.html\">tools</a>.</p>\r\n");
    while (text.size() < 1024 * 1024)
        text += paragraph;
    return text + QStringLiteral("</body></html>\r\n");
}

void BM_AnalysePage(benchmark::State& state) {
    const QString text = page();
    for (auto _ : state) {
        const vl::PageAnalysis analysis(text, QStringLiteral("http://www.shop.example/"),
                                        QStringLiteral("blue widget"));
        QString fragments = analysis.keywordItems() + analysis.densityVerdict() + analysis.bodyRows() +
                            analysis.descriptionRows() + analysis.problemItems();
        benchmark::DoNotOptimize(fragments);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_AnalysePage)->Unit(benchmark::kMillisecond);

void BM_ComposeReport(benchmark::State& state) {
    const QString text = page();
    for (auto _ : state) {
        const vl::PageAnalysis analysis(text, QStringLiteral("http://www.shop.example/"),
                                        QStringLiteral("blue widget"));
        QString report =
            vl::ComposeReport(analysis, QStringLiteral("http://www.shop.example/"), {}, QDate(2026, 3, 5), {});
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_ComposeReport)->Unit(benchmark::kMillisecond);

void BM_HighlightPage(benchmark::State& state) {
    const QString text = page();
    for (auto _ : state) {
        QString marked =
            vl::HighlightPage(text, QStringLiteral("http://www.shop.example/"), QStringLiteral("blue widget"));
        benchmark::DoNotOptimize(marked);
    }
}
BENCHMARK(BM_HighlightPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
