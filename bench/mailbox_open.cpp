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

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEmails = 100000;
constexpr std::int64_t kFirstDate = 133000000000000000LL;
constexpr std::int64_t kHour = 36000000000LL;

class NoWindow : public lumora::MailboxHooks {
public:
    void repaint(int, int) override {}
    void pushUndo(const lumora::IconUndo&) override {}
    void learnJunk(const lumora::Email&, bool) override {}
    void emailShown(lumora::Email&, bool) override {}
    void newMailSeen() override {}
};

// An account whose In folder holds kEmails received emails (a few hundred bytes each, one per hour)
// and an empty Done folder, written straight into the files.
class BigFolder {
public:
    BigFolder() {
        qputenv("ORVEL_ROOT", m_dir.path().toUtf8());
        program = platform::programFolder(QStringLiteral("lumora"));
        user.ownerId = 123456789;
        user.accountFolder = QStringLiteral("Main");
        QDir().mkpath(program + QStringLiteral("/Accounts/Main"));
        lumora::Folders_Load(folders, program, user.accountFolder);

        QByteArray records;
        lumora::Mailbox index;
        index.ownerId = user.ownerId;
        index.markedCount = 1;
        for (int i = 0; i < kEmails; ++i) {
            lumora::Email e;
            e.received = 1;
            e.state = i % 10 ? lumora::kStateRead : lumora::kStateUnread;
            e.date = kFirstDate + i * kHour;
            e.receivedTime = e.date;
            lumora::Email_SetSubject(e, QStringLiteral("Re: Quarterly report number %1").arg(i % 977), 0);
            lumora::Email_SetText(
                e, QStringLiteral("Hello,\r\n\r\nthe figures for this quarter are attached. ").repeated(4));
            e.senderName = QStringLiteral("Sender %1").arg(i % 500);
            e.senderAddress = QStringLiteral("sender%1@example%2.org").arg(i % 500).arg(i % 7);
            const QByteArray record = lumora::Email_Serialize(e);
            lumora::MailboxIcon icon;
            icon.id = i + 1;
            icon.received = 1;
            icon.state = e.state;
            icon.date = e.date;
            icon.recordOffset = std::int32_t(4 + records.size());
            icon.recordSize = std::int32_t(record.size());
            icon.setName(e.senderName);
            icon.setAddress(e.senderAddress);
            icon.setSubject(e.subject);
            index.icons.push_back(icon);
            records += record;
        }
        index.selected = kEmails - 1;
        index.icons.back().marked = 1;
        char head[4];
        qToLittleEndian<std::int32_t>(std::int32_t(4 + records.size()), head);
        QFile file(lumora::Emails_BoxPath(program, user.accountFolder, QStringLiteral("In")));
        m_ok = file.open(QIODevice::WriteOnly) && file.write(head, 4) == 4 && file.write(records) == records.size() &&
               file.write(lumora::Mailbox_SerializeIndex(index)) > 0;
    }
    bool ok() const { return m_ok; }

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

    QString program;
    lumora::UserSettings user;
    lumora::GeneralSettings general;
    lumora::FolderList folders;
    lumora::Mailbox current;
    lumora::Email shown;
    lumora::IconScroll scroll;
    NoWindow hooks;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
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
