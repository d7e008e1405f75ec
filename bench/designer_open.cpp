#include "kit/designer/DesignerPictures.h"
#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/BuildDialog.h"
#include "kit/designer/app/MainForm.h"
#include "kit/player/XFBuilder.h"
#include "platform/ui/DialogSeam.h"
#include "platform/web/FakeWebBrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

// Opening a design of 10,000 buttons (each with its pictures, placed on the main window, one state
// naming each again), as a generator or a patient user makes it: the designer's own path (its main
// window's Open with the file dialog answered: the file read, the model and the surface's controls made,
// the state applied, the lists filled) beside the player's load of the same design as a built browser's
// "Config.FEL" (its objects made and shown). Target: the designer under 5 s.
namespace {

constexpr int kButtons = 10000;

QString benchFolder() {
    static QTemporaryDir dir;
    return dir.path();
}

// The design, saved by the designer; its pictures beside it, where the player looks for them too.
const QString& savedDesign() {
    static const QString path = [] {
        const QString folder = benchFolder() + QStringLiteral("/browser");
        QDir().mkpath(folder);
        QStringList pictures;
        for (int i = 0; i < 8; ++i) {
            QImage image(60, 24, QImage::Format_RGB32);
            image.fill(QColor(40 + 20 * i, 90, 200 - 10 * i));
            pictures << folder + QStringLiteral("/b%1.bmp").arg(i);
            image.save(pictures.last(), "BMP");
        }
        kit::TXFBrowser p(kit::DesignerPictures());
        p.RenameState(p.AddState()->Name, QStringLiteral("Main State"));
        p.CurrentState = QStringLiteral("Main State");
        for (int i = 0; i < kButtons; ++i) {
            auto* button = p.CreateButton((i * 37) % 740, (i * 23) % 560);
            button->SetLook(0, pictures.at(i % pictures.size()));
            button->Action->Target = QStringLiteral("Main Web");
            button->Action->Command = QStringLiteral("Back");
            button->PlaceOn(p.MainDialog());
            const QString name = QStringLiteral("Button%1").arg(i);
            button->SetName(name);
            p.RegisterObject(name, button);
        }
        p.SetCurrentState(QStringLiteral("Main State"));
        const QString file = folder + QStringLiteral("/") + kit::TXFBuilder::kDesignFile;
        p.SaveToFile(file);
        return file;
    }();
    return path;
}

void BM_DesignerOpens10000Buttons(benchmark::State& state) {
    const QString path = savedDesign();
    kit::TMainForm designer;
    designer.show();
    QApplication::processEvents();
    for (auto _ : state) {
        platform::ui::DialogSeam::queue(platform::ui::DialogAnswer::openFile(path));
        designer.OpenButClick();
        QApplication::processEvents();
        if (designer.State() != kit::TMainForm::ProjectOpen)
            state.SkipWithError("the design did not open");
        state.PauseTiming();
        designer.Close1Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["objects"] = kButtons;
}

void BM_PlayerLoads10000Buttons(benchmark::State& state) {
    const QString path = savedDesign();
    const QString before = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).absolutePath());
    kit::TXFBuilder::SetBrowserFactory([](QWidget* parent) { return new platform::web::FakeWebBrowser(parent); });
    for (auto _ : state) {
        kit::TXFBuilder player(false);
        player.show();
        QApplication::processEvents();
        state.PauseTiming();
        player.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    kit::TXFBuilder::SetBrowserFactory({});
    QDir::setCurrent(before);
    state.counters["objects"] = kButtons;
}

// File > Build on the open design, to the Build dialog shown and taking input (its own event loop running). The
// dialog is closed from there; its closing is not measured.
void BM_DesignerShowsTheBuildDialogFor10000Buttons(benchmark::State& state) {
    const QString path = savedDesign();
    kit::TMainForm designer;
    designer.show();
    QApplication::processEvents();
    platform::ui::DialogSeam::queue(platform::ui::DialogAnswer::openFile(path));
    designer.OpenButClick();
    QApplication::processEvents();
    if (designer.State() != kit::TMainForm::ProjectOpen)
        state.SkipWithError("the design did not open");
    kit::TBuildDialogForm* dialog = designer.BuildDialog();
    for (auto _ : state) {
        QElapsedTimer clock;
        double shownAfter = 0;
        QTimer::singleShot(0, dialog, [dialog, &clock, &shownAfter] {
            shownAfter = double(clock.nsecsElapsed()) / 1e9;
            if (dialog->isVisible())
                dialog->close();
        });
        clock.start();
        designer.BuildButClick();
        state.SetIterationTime(shownAfter);
    }
    state.counters["objects"] = kButtons;
}

} // namespace

BENCHMARK(BM_DesignerShowsTheBuildDialogFor10000Buttons)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

// The two sides alternate, one round each at a time.
BENCHMARK(BM_DesignerOpens10000Buttons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PlayerLoads10000Buttons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DesignerOpens10000Buttons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PlayerLoads10000Buttons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DesignerOpens10000Buttons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PlayerLoads10000Buttons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    qputenv("ORVEL_ROOT", QFile::encodeName(benchFolder() + QStringLiteral("/root")));
    qputenv("HOME", QFile::encodeName(benchFolder() + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(benchFolder() + QStringLiteral("/home/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(benchFolder() + QStringLiteral("/home/.local/share")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The designer's file dialog takes the queued answer; no box waits for a hand.
    platform::ui::DialogSeam::setArmed(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
