#include "vl/tools/PageFile.h"
#include "vl/tools/modMetaTag.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>

// The meta tag editor opening (and updating) a page of 16 MB, the largest it reads, built to make an HTML
// parser slow: thousands of unclosed elements, a comment full of tags before them, a template of such
// markup in the head, a tag of a million attributes, a head of a hundred thousand tags and more. Each
// must answer in well under a second: the parser is given only what the head needs (vl/tools/HeadScanner.h).
namespace {

constexpr qsizetype kPage = 16 * 1024 * 1024;

const QByteArray kHead = "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n"
                         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
                         "<title>Blue Widgets</title>\r\n<meta name=\"keywords\" content=\"widgets, blue\">\r\n"
                         "<meta name=\"description\" content=\"Widgets of every blue.\">\r\n</head>\r\n<body>\r\n";

// `before`, then `unit` again and again up to 16 MB.
QByteArray filled(const QByteArray& before, const QByteArray& unit, const QByteArray& after = {}) {
    QByteArray page = before;
    page.reserve(kPage);
    while (page.size() + unit.size() + after.size() <= kPage)
        page += unit;
    return page + after;
}

QByteArray distinctAttributes() {
    QByteArray page = "<html><head><meta name=\"keywords\" content=\"k\"";
    page.reserve(kPage);
    for (int i = 0; page.size() < kPage - 16; ++i)
        page += " a" + QByteArray::number(i);
    return page + "></head><body></body></html>";
}

QByteArray commentOfTags() {
    QByteArray comment = "<!-- ";
    for (int i = 0; i < 200; ++i)
        comment += "<p class=x>";
    comment += " -->\r\n";
    return filled(kHead.left(kHead.indexOf("</head>")) + comment + "</head><body>", "<div>");
}

QByteArray pageOf(int which) {
    switch (which) {
    case 0:
        return filled(kHead, "<b>");
    case 1:
        return filled(kHead, "<div>");
    case 2:
        return commentOfTags();
    case 3:
        return filled("<html><head><title>T</title><template>", "<div>");
    case 4:
        return distinctAttributes();
    case 5:
        return filled("Warning: headers already sent<br>\r\n" + kHead, "<b>");
    case 6:
        return filled("<html><head><title>T</title><!-- ", "<div>x</div>");
    case 7:
        // No title in the head: the body is looked through for one.
        return filled("<html><head><meta name=\"keywords\" content=\"k\"></head><body>", "<div><b>");
    case 8:
        return filled("<html><head>", "<meta name=\"n\" content=\"v\">");
    case 9:
        return filled("<html><head><title>", "Blue widgets, green widgets ");
    case 10:
        return filled("<html><head><script>", "if (a<b) { s = '<!--<script>'; }\r\n");
    case 11:
        return filled("<html><head><title>", "Blue &amp; green &#8364; ");
    case 12:
        return filled("<html><head><meta name=\"keywords\" content=\"", "blue, green &amp; red, ", "\"></head>");
    }
    return {};
}

const char* const kNames[] = {"bold x 5,600,000",
                              "div x 3,300,000",
                              "200 tags in a comment, then divs",
                              "template of divs in the head",
                              "one tag of 1,800,000 attributes",
                              "text before <html>, then bold",
                              "unclosed comment in the head",
                              "no title in the head, div and bold",
                              "head of 690,000 meta tags (refused)",
                              "unclosed title of 16 MB",
                              "unclosed script of 16 MB",
                              "unclosed title of references",
                              "keywords of 16 MB"};

void BM_OpenHostilePage(benchmark::State& state) {
    const QString text = vl::PageText(pageOf(int(state.range(0))));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        vl::PageReadError error = vl::PageReadError::None;
        benchmark::DoNotOptimize(vl::modMetaTag::ParseHeadMetaTags(text, vl::PageCharset::Western, &error));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_OpenHostilePage)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

void BM_UpdateHostilePage(benchmark::State& state) {
    const QByteArray page = pageOf(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(vl::modMetaTag::EditPageHead(page, {{"Keywords", "new, words"}}, true));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_UpdateHostilePage)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
