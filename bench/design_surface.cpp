/*
 * Measures what one mouse move costs while an object is dragged across a crowded design surface.
 * The setup writes two pictures, builds a project with one state, places and registers the
 * objects, and then lets the surface make a control for each of them. The timed loop calls the
 * surface's mouse handler directly and runs the event loop until the repaints are done, while
 * PaintCounter tallies them. The widgets need a QApplication, which main creates before any
 * benchmark runs.
 */
#include "kit/designer/CoolBrowser.h"
#include "kit/designer/DesignerPictures.h"
#include "kit/designer/XFBrowser.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

// Dragging one object on a design surface that holds 500 objects (buttons with pictures, labels,
// edits and tool webs, overlapping): one mouse move, the object and the frame follow, and the windows
// repaint. Floor: 16 ms per move (one frame at 60 Hz).
namespace {

constexpr int kObjects = 500;

// Counts the paint events the surface's controls get, to show that each move really repaints.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Called before the watched widget gets the event; returning false lets it go on, so the
    // widget still paints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_DragOneOfFiveHundred(benchmark::State& state) {
    QTemporaryDir dir;
    const QString surfacePicture = dir.filePath(QStringLiteral("MainDialog.bmp"));
    QImage skin(800, 600, QImage::Format_RGB32);
    skin.fill(QColor(200, 180, 160));
    skin.save(surfacePicture, "BMP");
    const QString buttonPicture = dir.filePath(QStringLiteral("Button.bmp"));
    QImage button(60, 24, QImage::Format_RGB32);
    button.fill(QColor(40, 90, 200));
    button.save(buttonPicture, "BMP");

    auto project = std::make_unique<kit::TXFBrowser>(kit::DesignerPictures());
    // The state gets its name before it is made current by that name.
    project->RenameState(project->AddState()->Name, QStringLiteral("Main State"));
    project->CurrentState = QStringLiteral("Main State");
    kit::TXFMainDialog* main = project->MainDialog();
    main->SetBitmap(surfacePicture);
    main->Left = 50;
    main->Top = 50;
    project->MainWeb()->Width = 400;
    project->MainWeb()->Height = 300;
    for (int i = 0; i < kObjects; ++i) {
        // 740 is 20 * 37, so there are 20 columns, 37 pixels apart; the tops do not repeat before
        // 560 objects, so no two share a position. Object 20 is back at left 0, but at top 460.
        // All start inside the 800 x 600 picture.
        const int left = (i * 37) % 740, top = (i * 23) % 560;
        kit::TXFPlaced* made = nullptr;
        switch (i % 4) {
        case 0: {
            auto* b = project->CreateButton(left, top);
            b->SetLook(0, buttonPicture);
            b->InvisibleColor = 255;
            made = b;
            break;
        }
        case 1:
            made = project->CreateLabel(left, top);
            break;
        case 2:
            made = project->CreateEdit(left, top);
            static_cast<kit::TXFEdit*>(made)->Height = 21;
            break;
        default: {
            auto* web = project->CreateToolWeb(left, top);
            web->Width = 80;
            web->Height = 40;
            made = web;
            break;
        }
        }
        made->PlaceOn(main);
        // The object is registered under the same name it carries; the drag below finds its object
        // by such a name.
        const QString name = project->UniqueObjectName(QStringLiteral("Object"));
        made->SetName(name);
        project->RegisterObject(name, made);
    }
    kit::TCoolBrowser* surface = kit::SurfaceOf(project.get());
    // The controls must exist before ControlOf can give one, and the first showing is finished
    // before anything is timed.
    surface->SyncControls();
    surface->Visible(true);
    QApplication::processEvents();

    kit::TXFFel* dragged = project->FindObject(QStringLiteral("Object250"));
    QWidget* control = surface->ControlOf(dragged);
    surface->SelectControl(control);
    // With the press point at 0, 0 the coordinates passed to ControlMouseMove are the distance
    // dragged.
    surface->DownX = 0;
    surface->DownY = 0;
    PaintCounter counter;
    surface->installEventFilter(&counter);
    // Only the surface and its direct children are watched; paints of widgets nested deeper are
    // not counted.
    for (QObject* child : surface->children())
        child->installEventFilter(&counter);
    // Paints still waiting from the selection are worked off first, then the count starts from
    // zero.
    QApplication::processEvents();
    counter.paints = 0;

    int step = 1;
    long moves = 0;
    for (auto _ : state) {
        // Back and forth over 40 pixels, as a hand drags.
        if (control->x() > 400)
            step = -1;
        else if (control->x() < 360)
            step = 1;
        // In C++ -1 % 2 is -1, so the object goes down with each step right and up with each step
        // left, and does not drift away.
        surface->ControlMouseMove(control, Qt::LeftButton, Qt::NoModifier, step, step % 2);
        // Part of the measured time: without it the repaints would only be queued.
        QApplication::processEvents();
        ++moves;
    }
    // The maximum keeps the division valid when the loop made no move.
    state.counters["paints_per_move"] = double(counter.paints) / double(std::max(1L, moves));
    surface->removeEventFilter(&counter);
}
BENCHMARK(BM_DragOneOfFiveHundred)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is made, which picks its platform then. A platform
    // chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
