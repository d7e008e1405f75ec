// A mail folder of 1,000,000 emails, each figure run side by side with its anchor in the same process,
// the two taking turns (which goes first alternates), one pair per iteration:
//   BM_Sort/<code>   arranging the icons by that sort code against a plain std::sort of the same keys,
//                    computed beforehand (the folded text key and the time as a QString and an int64,
//                    the number and the time, or the time alone);
//   BM_ReadIndex     reading the folder's index against reading the index's bytes into a fresh buffer the
//                    way the reader fills its icons: in huge pages, the memory mapped ahead by the same
//                    helper threads (like for like);
//   BM_ReadIndexAgainstPlainRead  the same against one thread reading into a fresh buffer of 4 KiB pages (a
//                    yardstick of the machine, not like for like: the reader has help the anchor has not);
//   BM_OpenFolder    opening the folder (index, shown email, arrangement) against the same byte read.
// Counters: ours_ms and anchor_ms are the medians of the pairs, ratio the median of the pairs' ratios.
// Goals: every sort and the index read within 4x their anchors, opening under 0.5 s.
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Settings.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include "LargeInFolder.h"

namespace {

constexpr int kEmails = 1000000;
constexpr int kPairs = 7;

using LargeNoWindow = bench::NoWindowHooks;

class LargeFolder : public bench::LargeInAccount {
public:
    LargeFolder() : LargeInAccount(kEmails, 0) {
        if (m_ok)
            m_ok = lumora::Mailbox_ReadIndex(loaded, inPath(), user.ownerId) == lumora::IndexRead::Read &&
                   loaded.count() == kEmails;
        // Pictures and junk scores vary as in a real folder, so that those sorts have work to do.
        for (int i = 0; i < loaded.count(); ++i) {
            lumora::MailboxIcon& icon = loaded.icons[std::size_t(i)];
            icon.pictureColumn = i * 7 % 12;
            icon.pictureRow = i * 13 % 18;
            icon.junkScore = i * 37 % 101;
        }
    }

    lumora::Mailbox loaded; // the In folder, read once for the sorts
};

LargeFolder& largeFolder() {
    static LargeFolder folder;
    return folder;
}

double millisecondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One pair per iteration: `prepare` (untimed) readies both, then `ours` and `anchor` run in turns.
void interleave(benchmark::State& state, const char* what, const auto& prepare, const auto& ours, const auto& anchor) {
    std::vector<double> oursMs, anchorMs, ratios;
    for (auto _ : state) {
        prepare();
        double o = 0, a = 0;
        if (oursMs.size() % 2 == 0) {
            o = millisecondsOf(ours);
            a = millisecondsOf(anchor);
        } else {
            a = millisecondsOf(anchor);
            o = millisecondsOf(ours);
        }
        oursMs.push_back(o);
        anchorMs.push_back(a);
        ratios.push_back(a > 0 ? o / a : 0);
        state.SetIterationTime(o / 1000);
    }
    state.counters["ours_ms"] = median(oursMs);
    state.counters["anchor_ms"] = median(anchorMs);
    state.counters["ratio"] = median(ratios);
    std::fprintf(stderr, "%s: ours %.1f ms, anchor %.1f ms, ratio %.2f (median of %zu pairs; ratios", what,
                 median(oursMs), median(anchorMs), median(ratios), ratios.size());
    for (double r : ratios)
        std::fprintf(stderr, " %.2f", r);
    std::fprintf(stderr, ")\n");
}

// The key the sort orders by, as the plain sort is given it.
struct AnchorTextKey {
    QString folded;
    std::int64_t time = 0;
};
struct AnchorNumberKey {
    std::int64_t number = 0;
    std::int64_t time = 0;
};

std::int64_t anchorTime(const lumora::MailboxIcon& icon) {
    return icon.received == 1 ? icon.date : icon.createdTime;
}

QString anchorText(const lumora::MailboxIcon& icon, int code) {
    switch (code) {
    case lumora::kSortBySubject:
        return lumora::Mailbox_SubjectSortKey(icon.subject());
    case lumora::kSortByName:
        return icon.name();
    case lumora::kSortByAddress:
        return icon.address();
    default: {
        const QString address = icon.address();
        const qsizetype at = address.indexOf(u'@');
        return at < 0 ? address : address.mid(at);
    }
    }
}

std::int64_t anchorNumber(const lumora::MailboxIcon& icon, int code) {
    switch (code) {
    case lumora::kSortByPicture:
        return lumora::Mailbox_PictureNumber(icon);
    case lumora::kSortByStatus:
        return icon.state == 101                        ? 1
               : icon.state == 102 || icon.state == 103 ? 2
               : icon.state == 104 || icon.state == 105 ? 3
                                                        : 0;
    default:
        return icon.junkScore;
    }
}

const char* sortName(int code) {
    switch (code) {
    case lumora::kSortBySubject:
        return "sort by subject";
    case lumora::kSortByName:
        return "sort by name";
    case lumora::kSortByAddress:
        return "sort by address";
    case lumora::kSortByDomain:
        return "sort by domain";
    case lumora::kSortByPicture:
        return "sort by picture";
    case lumora::kSortByStatus:
        return "sort by status";
    case lumora::kSortByJunkScore:
        return "sort by junk score";
    default:
        return "sort by date";
    }
}

void BM_Sort(benchmark::State& state) {
    LargeFolder& f = largeFolder();
    if (!f.ok()) {
        state.SkipWithError("cannot write the folder");
        return;
    }
    const int code = int(state.range(0));
    lumora::Mailbox& m = f.loaded;
    lumora::IconScroll scroll;
    const auto ours = [&] { lumora::Mailbox_ArrangeIcons(&scroll, m, 1024, 768, code, 0); };

    if (code == lumora::kSortBySubject || code == lumora::kSortByName || code == lumora::kSortByAddress ||
        code == lumora::kSortByDomain) {
        std::vector<AnchorTextKey> keys;
        keys.reserve(m.icons.size());
        for (const lumora::MailboxIcon& icon : m.icons)
            keys.push_back({anchorText(icon, code).toCaseFolded(), anchorTime(icon)});
        std::vector<AnchorTextKey> work;
        interleave(
            state, sortName(code), [&] { work = keys; }, ours,
            [&] {
                std::sort(work.begin(), work.end(), [](const AnchorTextKey& a, const AnchorTextKey& b) {
                    const int c = a.folded.compare(b.folded);
                    return c != 0 ? c > 0 : a.time < b.time;
                });
            });
    } else if (code == lumora::kSortByPicture || code == lumora::kSortByStatus || code == lumora::kSortByJunkScore) {
        std::vector<AnchorNumberKey> keys;
        keys.reserve(m.icons.size());
        for (const lumora::MailboxIcon& icon : m.icons)
            keys.push_back({anchorNumber(icon, code), anchorTime(icon)});
        std::vector<AnchorNumberKey> work;
        interleave(
            state, sortName(code), [&] { work = keys; }, ours,
            [&] {
                std::sort(work.begin(), work.end(), [](const AnchorNumberKey& a, const AnchorNumberKey& b) {
                    return a.number != b.number ? a.number > b.number : a.time < b.time;
                });
            });
    } else {
        std::vector<std::int64_t> keys;
        keys.reserve(m.icons.size());
        for (const lumora::MailboxIcon& icon : m.icons)
            keys.push_back(anchorTime(icon));
        std::vector<std::int64_t> work;
        interleave(
            state, sortName(code), [&] { work = keys; }, ours, [&] { std::sort(work.begin(), work.end()); });
    }
    state.counters["labels"] = double(m.labels.size());
}
BENCHMARK(BM_Sort)
    ->ArgName("code")
    ->Arg(lumora::kSortByDate)
    ->Arg(lumora::kSortBySubject)
    ->Arg(lumora::kSortByName)
    ->Arg(lumora::kSortByAddress)
    ->Arg(lumora::kSortByDomain)
    ->Arg(lumora::kSortByPicture)
    ->Arg(lumora::kSortByStatus)
    ->Arg(lumora::kSortByJunkScore)
    ->Iterations(kPairs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The index's bytes, offset to the file's end, read into a fresh buffer: what no reader of it can beat.
qsizetype readIndexBytes(const QString& path) {
    QFile file(path);
    char head[4];
    if (!file.open(QIODevice::ReadOnly) || file.read(head, 4) != 4)
        return -1;
    const qint64 offset = qFromLittleEndian<std::int32_t>(head);
    if (!file.seek(offset))
        return -1;
    QByteArray bytes(file.size() - offset, Qt::Uninitialized);
    const qint64 got = file.read(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(bytes.data());
    return got;
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The same into fresh memory as the reader fills its icons: huge pages asked for, and all but the first quarter
// mapped ahead by up to three helper threads while this one reads (lumora/engine/Mailbox.cpp, mapAhead).
qsizetype readIndexBytesLikeTheReader(const QString& path) {
    QFile file(path);
    char head[4];
    if (!file.open(QIODevice::ReadOnly) || file.read(head, 4) != 4)
        return -1;
    const qint64 offset = qFromLittleEndian<std::int32_t>(head);
    const std::size_t size = std::size_t(file.size() - offset);
    void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED)
        return -1;
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kWorthThreads = std::size_t(8) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + size) & ~(kHuge - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    std::vector<std::thread> threads;
    const std::size_t parts = std::min<std::size_t>(4, std::max(1U, std::thread::hardware_concurrency()));
    if (size >= kWorthThreads && parts >= 2) {
        const std::uintptr_t end = (begin + size) & ~(kPage - 1);
        const std::size_t part = (size / parts) & ~(kPage - 1);
        for (std::size_t i = 1; i < parts; ++i) {
            const std::uintptr_t from = begin + i * part;
            const std::uintptr_t to = i + 1 == parts ? end : from + part;
            if (to > from)
                threads.emplace_back(
                    [from, to] { ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE); });
        }
    }
    const qint64 got = file.seek(offset) ? file.read(static_cast<char*>(bytes), qint64(size)) : -1;
    for (std::thread& thread : threads)
        thread.join();
    benchmark::DoNotOptimize(bytes);
    ::munmap(bytes, size);
    return got;
}

// Reading the index against `anchor`, a read of its bytes.
void readIndexAgainst(benchmark::State& state, const char* what, const auto& anchor) {
    LargeFolder& f = largeFolder();
    if (!f.ok()) {
        state.SkipWithError("cannot write the folder");
        return;
    }
    const QString path = f.inPath();
    std::unique_ptr<lumora::Mailbox> m;
    bool read = true;
    interleave(
        state, what, [&] { m = std::make_unique<lumora::Mailbox>(); },
        [&] { read = read && lumora::Mailbox_ReadIndex(*m, path, f.user.ownerId) == lumora::IndexRead::Read; },
        [&] { benchmark::DoNotOptimize(anchor(path)); });
    if (!read || m->count() != kEmails)
        state.SkipWithError("the index did not read");
}

void BM_ReadIndex(benchmark::State& state) {
    readIndexAgainst(state, "read index (anchor in huge pages, mapped ahead alike)", readIndexBytesLikeTheReader);
}
BENCHMARK(BM_ReadIndex)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadIndexAgainstPlainRead(benchmark::State& state) {
    readIndexAgainst(state, "read index (anchor: one thread, 4 KiB pages)", readIndexBytes);
}
BENCHMARK(BM_ReadIndexAgainstPlainRead)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenFolder(benchmark::State& state) {
    LargeFolder& f = largeFolder();
    if (!f.ok()) {
        state.SkipWithError("cannot write the folder");
        return;
    }
    const QString path = f.inPath();
    lumora::Mailbox current;
    lumora::Email shown;
    lumora::IconScroll scroll;
    LargeNoWindow hooks;
    lumora::MailboxView view;
    const auto showDone = [&] {
        f.folders.current = lumora::kDoneFolder;
        lumora::Mailbox_LoadIndex(current, f.program, f.user, QStringLiteral("Done"));
        lumora::Email_Clear(shown);
        view = {};
        view.programFolder = f.program;
        view.user = &f.user;
        view.general = &f.general;
        view.folders = &f.folders;
        view.current = &current;
        view.shown = &shown;
        view.iconScroll = &scroll;
        view.clientWidth = 1024;
        view.clientHeight = 768;
        view.hooks = &hooks;
    };
    interleave(
        state, "open folder", showDone, [&] { lumora::Mailbox_OpenFolder(view, lumora::kInFolder); },
        [&] { benchmark::DoNotOptimize(readIndexBytes(path)); });
    if (current.count() != kEmails || shown.state == lumora::kStateNone)
        state.SkipWithError("the folder did not open");
}
BENCHMARK(BM_OpenFolder)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
