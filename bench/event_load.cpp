// Loading the scheduler's event file, "Event.dat", at sizes up to the 4 MB the scheduler reads: the
// time must grow with the file's size alone (the fitted complexity shows it), and the largest file
// loads in well under a second.
#include "platform/TextFile.h"
#include "vl/projects/EventFile.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEvents = 24000;    // at scale 8
constexpr int kSections = 100000; // short sections between the index and the events, at scale 8

int eventsAt(int scale) {
    return kEvents * scale / 8;
}

// At scale 8 near the largest file the scheduler reads (4 MB): 24,000 events, each with its section of
// dates, frequency, action and a URL, behind 100,000 short sections. Scale n holds n/8 of each.
QByteArray eventFile(int scale) {
    const int events = eventsAt(scale);
    const int sections = kSections * scale / 8;
    QByteArray text = "[Events]\r\n";
    for (int i = 1; i <= events; ++i)
        text += QByteArray::number(i) + "=E" + QByteArray::number(i) + "\r\n";
    text += "NumEvent=" + QByteArray::number(events) + "\r\n";
    for (int i = 0; i < sections; ++i)
        text += "[s]\r\n";
    for (int i = 1; i <= events; ++i)
        text += "[E" + QByteArray::number(i) +
                "]\r\nLastLookup=01/Jan/1900\r\nStartDate=10/Dec/2026\r\n"
                "Frequency=Daily\r\nAction=Auto Submit\r\nNumURL=1\r\n1=URL/S/http://e.x/\r\n";
    return text;
}

void BM_LoadEventFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Event.dat");
    const QByteArray bytes = eventFile(int(state.range(0)));
    if (bytes.size() > scheduler::kMaxEventFileBytes || !platform::writeFileAtomic(path, bytes)) {
        state.SkipWithError("the event file cannot be written");
        return;
    }
    for (auto _ : state) {
        scheduler::EventCollection events;
        const scheduler::EventFileState loaded = scheduler::LoadEvent(events, path, QDate(2026, 12, 17));
        if (!loaded.readWhole || events.count() != eventsAt(int(state.range(0))))
            state.SkipWithError("the event file did not load whole");
        benchmark::DoNotOptimize(events);
    }
    state.SetComplexityN(bytes.size());
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadEventFile)->DenseRange(1, 8, 1)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
