/*
 * Times loading and saving of a large generated design. The first benchmark that asks for
 * savedDesign() builds the design and saves it; later calls get the same path, so every benchmark
 * works from one file. Everything is written under one temporary folder that lasts until the
 * process ends. Building and the first load are outside the timed loops.
 */
#include "kit/designer/DesignerPictures.h"
#include "kit/designer/XFBrowser.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Loading and saving a design of 2,000 objects (buttons, labels, edits, tool webs with hooks, panels
// holding a share of them) in three states. Floor: 200 ms each for loading and for saving.
namespace {

// Divided by i % 8 this gives 250 panels, 750 buttons, 500 labels, 250 edits and 250 tool webs.
constexpr int kObjects = 2000;

QString designFolder() {
    // Static, so that all callers share one folder and it is not deleted between benchmarks.
    static QTemporaryDir dir;
    return dir.path();
}

void buildLargeDesign(kit::TXFBrowser& p) {
    using namespace kit;
    QList<TXFPanel*> panels;
    for (int i = 0; i < kObjects; ++i) {
        // 50 different paths, each used by 40 objects. They are only names: no picture is created
        // for them here.
        const QString picture = QStringLiteral("/designs/pictures/p%1.bmp").arg(i % 50);
        p.Bitmaps.Add(picture);
        // Every third object goes on the main window, the others on the newest panel: 9 on the
        // main window, 10 on Panel8. The cast gives both branches of the choice one type.
        TXFFel* holder = panels.isEmpty() || i % 3 == 0 ? static_cast<TXFFel*>(p.MainDialog()) : panels.last();
        TXFFel* made = nullptr;
        QString base;
        switch (i % 8) {
        case 0: {
            auto* panel = p.CreatePanel(i, i);
            panel->Style = QStringLiteral("Free");
            panel->Bitmap = picture;
            panels << panel;
            made = panel;
            // Panels are not placed on anything, which the check before PlaceOn relies on.
            holder = nullptr;
            base = QStringLiteral("Panel");
            break;
        }
        case 1:
        case 2:
        case 3: {
            auto* button = p.CreateButton(i % 700, i % 500);
            button->Mask = picture;
            button->Action->Target = QStringLiteral("Main Web");
            button->Action->Command = QStringLiteral("Back");
            made = button;
            base = QStringLiteral("Button");
            break;
        }
        case 4:
        case 5:
            made = p.CreateLabel(i % 700, i % 500);
            base = QStringLiteral("Label");
            break;
        case 6:
            made = p.CreateEdit(i % 700, i % 500);
            base = QStringLiteral("Edit");
            break;
        default: {
            auto* web = p.CreateToolWeb(i % 700, i % 500);
            web->Hooks->AddHook()->Command = QStringLiteral("Back");
            made = web;
            base = QStringLiteral("Web");
            break;
        }
        }
        // The index makes the name unique whatever the kind: Panel0, Button1, Web7.
        const QString name = base + QString::number(i);
        made->SetName(name);
        p.RegisterObject(name, made);
        if (holder)
            made->PlaceOn(holder);
    }
    // Only the first state is renamed; the other two keep the names AddState gave them. The rename
    // comes before SetCurrentState, which looks for the new name.
    TXFState* main = p.AddState();
    p.RenameState(main->Name, QStringLiteral("Main State"));
    p.AddState();
    p.AddState();
    p.SetCurrentState(QStringLiteral("Main State"));
}

const QString& savedDesign() {
    // The lambda runs once, at the first call, and its project is gone before the path is
    // returned.
    static const QString path = [] {
        kit::TXFBrowser p(kit::DesignerPictures());
        buildLargeDesign(p);
        const QString file = designFolder() + QStringLiteral("/large.XF");
        p.SaveToFile(file);
        return file;
    }();
    return path;
}

void BM_LoadDesign(benchmark::State& state) {
    // Fetched before the loop, so that building the design is not counted as loading.
    const QString path = savedDesign();
    for (auto _ : state) {
        // A new project each time, so that no load finds objects of the one before. Making and
        // destroying it is part of the measured time.
        kit::TXFBrowser p(kit::DesignerPictures());
        p.LoadFromFile(path);
        benchmark::DoNotOptimize(p.Objects().size());
    }
}

void BM_SaveDesign(benchmark::State& state) {
    kit::TXFBrowser p(kit::DesignerPictures());
    // Saves a design that came from a file, as after opening one; each iteration overwrites the
    // same output.
    p.LoadFromFile(savedDesign());
    const QString out = designFolder() + QStringLiteral("/saved.XF");
    for (auto _ : state)
        p.SaveToFile(out);
}

// The designer commits the current state before it saves: the two together.
void BM_CommitStateAndSave(benchmark::State& state) {
    kit::TXFBrowser p(kit::DesignerPictures());
    p.LoadFromFile(savedDesign());
    const QString out = designFolder() + QStringLiteral("/saved.XF");
    for (auto _ : state) {
        // The state is already current, so the design stays the same from one iteration to the
        // next.
        p.SetCurrentState(p.CurrentState);
        p.SaveToFile(out);
    }
}

} // namespace

// Real time is reported, so waiting for the disk counts too. Each of the three repetitions runs
// the whole function again, with its setup outside the timing.
BENCHMARK(BM_LoadDesign)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(BM_SaveDesign)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(BM_CommitStateAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);

int main(int argc, char** argv) {
    // Set before any project is made, so that settings are kept out of the user's own root.
    qputenv("ORVEL_ROOT", QFile::encodeName(designFolder() + QStringLiteral("/root")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmarks use the design model without widgets, so a QGuiApplication is enough.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
