// Start-up of the mail client: from the start (every store read in its order) to the main window shown and
// painted, with an In folder of 100,000 emails. Goal under 1 s, floor 2 s. Runs on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
#include "lumora/engine/Accounts.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "LargeInFolder.h"

namespace {

constexpr int kEmails = 100000;

// A program folder past its first run, in the per-user root the environment names: one account whose In
// folder holds kEmails received emails, the questions of the start already answered (default client
// declined, a Brain on disk, no start-up check).
bool WriteStartedBeforeFolder(int emails = kEmails) {
    const QString program = lumora::programFolder();
    lumora::GeneralSettings general;
    lumora::GeneralSettings_SetDefaults(general, 1280);
    general.defaultClientDeclined = 1;
    general.noStartupCheck = 1;
    lumora::GeneralSettings_Save(general, program);
    lumora::AccountList accounts;
    lumora::Accounts_Add(accounts, QStringLiteral("Main"), QStringLiteral("Main"), QString(),
                         {QStringLiteral("me@example.org")});
    lumora::Accounts_Save(accounts, program);
    lumora::UserSettings user;
    lumora::UserSettings_SetDefaults(user, QStringLiteral("Main"));
    user.ownerId = 123456789;
    user.fullName = QStringLiteral("Me");
    user.emailAddress = QStringLiteral("me@example.org");
    user.lastEmailId = emails;
    lumora::UserSettings_Save(user, program, QStringLiteral("Main"));
    auto brain = lumora::Brain_Create();
    lumora::Brain_Save(*brain, program);
    return bench::WriteLargeInFolder(program, QStringLiteral("Main"), user.ownerId, emails, 1);
}

// That folder in a root of its own for the benchmark below.
class StartedBefore {
public:
    StartedBefore() {
        qputenv("ORVEL_ROOT", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        m_ok = WriteStartedBeforeFolder();
    }
    bool ok() const { return m_ok; }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

void BM_StartToMainWindowShown(benchmark::State& state) {
    static StartedBefore folder;
    if (!folder.ok()) {
        state.SkipWithError("cannot write the program folder");
        return;
    }
    int shown = 0;
    for (auto _ : state) {
        std::unique_ptr<lumora::MainWindow> window = lumora::StartFirstCopy(QString(), lumora::SW_SHOWDEFAULT);
        if (!window) {
            state.SkipWithError("the program ended at start");
            return;
        }
        // Shown and painted once.
        QCoreApplication::processEvents();
        window->clientArea()->repaint();
        shown = window->isVisible() && window->client().mailbox()->count() == kEmails;
        state.PauseTiming();
        // Ended without the closing saves, so that every run starts from the same files.
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (!shown)
        state.SkipWithError("the window did not show the folder");
    state.counters["emails"] = kEmails;
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // "--write-folder [emails]": only writes the program folder into the root the environment names
    // (ORVEL_ROOT and the XDG folders), for the whole-program start-up benchmark (bench/startup.py).
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--write-folder") == 0) {
        QCoreApplication app(argc, argv);
        const int emails = argc == 3 ? std::atoi(argv[2]) : kEmails;
        return emails >= 0 && WriteStartedBeforeFolder(emails) ? 0 : 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
