// Opening a mail folder of 100,000 emails: reading its index, showing the selected email and arranging
// every icon for the first screen; then sorting it again by date and by subject. Goals: opening under
// 1 s (floor 3 s), sorting by date under 1 s. The counter "index_bytes_per_email" is the memory one
// stored email takes in the index.
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Settings.h"

#include "platform/Folders.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "LargeInFolder.h"

namespace {

constexpr int kEmails = 100000;

using NoWindow = bench::NoWindowHooks;

// An account whose In folder holds kEmails received emails (a few hundred bytes each, one per hour)
// and an empty Done folder, written straight into the files.
class BigFolder : public bench::LargeInAccount {
public:
    BigFolder() : LargeInAccount(kEmails, 4) {}

    // The Done folder is shown; In is about to be opened.
    void showDone(lumora::MailboxView& view) {
        folders.current = lumora::kDoneFolder;
        lumora::Mailbox_LoadIndex(current, program, user, QStringLiteral("Done"));
        lumora::Email_Clear(shown);
        view = {};
        view.programFolder = program;
        view.user = &user;
        view.general = &general;
        view.folders = &folders;
        view.current = &current;
        view.shown = &shown;
        view.iconScroll = &scroll;
        view.clientWidth = 1024;
        view.clientHeight = 768;
        view.hooks = &hooks;
    }

    lumora::Mailbox current;
    lumora::Email shown;
    lumora::IconScroll scroll;
    NoWindow hooks;
};

BigFolder& bigFolder() {
    static BigFolder folder;
    return folder;
}

void BM_OpenFolderOf100000(benchmark::State& state) {
    BigFolder& f = bigFolder();
    if (!f.ok()) {
        state.SkipWithError("cannot write the folder");
        return;
    }
    lumora::MailboxView view;
    for (auto _ : state) {
        state.PauseTiming();
        f.showDone(view);
        state.ResumeTiming();
        lumora::Mailbox_OpenFolder(view, lumora::kInFolder);
        benchmark::DoNotOptimize(f.current.icons.data());
    }
    if (f.current.count() != kEmails || f.shown.state == lumora::kStateNone)
        state.SkipWithError("the folder did not open");
    state.counters["emails"] = f.current.count();
    state.counters["index_bytes_per_email"] = double(sizeof(lumora::MailboxIcon));
}
BENCHMARK(BM_OpenFolderOf100000)->Unit(benchmark::kMillisecond);

void BM_ReadIndexOf100000(benchmark::State& state) {
    BigFolder& f = bigFolder();
    lumora::Mailbox m;
    for (auto _ : state)
        lumora::Mailbox_LoadIndex(m, f.program, f.user, QStringLiteral("In"));
    if (m.count() != kEmails)
        state.SkipWithError("the index did not load");
}
BENCHMARK(BM_ReadIndexOf100000)->Unit(benchmark::kMillisecond);

void arrange(benchmark::State& state, int sortCode) {
    BigFolder& f = bigFolder();
    lumora::Mailbox m;
    lumora::Mailbox_LoadIndex(m, f.program, f.user, QStringLiteral("In"));
    lumora::IconScroll scroll;
    int direction = 0;
    for (auto _ : state) {
        lumora::Mailbox_ArrangeIcons(&scroll, m, 1024, 768, sortCode, direction);
        direction ^= 1;
    }
    state.counters["labels"] = double(m.labels.size());
}

void BM_SortByDate(benchmark::State& state) {
    arrange(state, lumora::kSortByDate);
}
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond);

void BM_SortBySubject(benchmark::State& state) {
    arrange(state, lumora::kSortBySubject);
}
BENCHMARK(BM_SortBySubject)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
