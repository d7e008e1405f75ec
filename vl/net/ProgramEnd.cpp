#include "vl/net/ProgramEnd.h"

#include "platform/MessageBox.h"
#include "platform/TerminationSignal.h"
#include "vl/foundation/modLog.h"
#include "vl/net/ReportMailOutbox.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstdlib>
#include <vector>

namespace vl::ProgramEnd {

namespace {

struct Step {
    QPointer<QObject> owner;
    std::function<void()> stopSessions;
    std::function<void()> save;
};

struct State {
    std::vector<Step> steps;
    bool ending = false;
    bool inEventLoop = false; // the application's loop runs: an exit() now comes from within it
};

State& state() {
    static State s;
    return s;
}

// The end, with the windows still there (`windows`) or gone with the display.
void run(const QString& cause, bool windows) {
    State& s = state();
    if (s.ending)
        return;
    s.ending = true;
    platform::endWithoutBoxes([](const QString& title, const QString& prompt) {
        WriteErrorLog(QStringLiteral("Not shown, as the program ended: ") + title + QStringLiteral(": ") +
                      QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' '));
    });
    // The sessions first, whatever their state; then what Exit saves.
    const int stopped = ReportMailOutbox::StopForEnd(cause);
    QString head = cause;
    if (!head.isEmpty())
        head[0] = head[0].toUpper();
    WriteErrorLog(head + QStringLiteral(": %1 report mail(s) stopped.").arg(stopped));
    const std::vector<Step> steps(s.steps.rbegin(), s.steps.rend());
    for (const Step& step : steps)
        if (step.owner && step.stopSessions)
            step.stopSessions();
    if (!windows)
        return;
    for (const Step& step : steps)
        if (step.owner && step.save)
            step.save();
    // Every event loop ends, a box's or a dialog's too, and none starts again: the program leaves its main loop.
    QCoreApplication::exit(0);
}

void onExit() {
    // Qt ends the process from within its event loop when the display's connection breaks: what is under way is
    // still stopped and said. A return from the loop has cleared the flag.
    if (state().inEventLoop)
        run(QStringLiteral("the program lost its display"), false);
}

} // namespace

void Install() {
    QCoreApplication* app = QCoreApplication::instance();
    auto* termination = new platform::TerminationSignal(app);
    // Nothing of this runs in the signal's handler: the bridge hands it to the event loop.
    QObject::connect(termination, &platform::TerminationSignal::received, app,
                     [] { End(QStringLiteral("the program was ended by SIGTERM")); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        state().inEventLoop = false;
        ReportMailOutbox::StopForEnd(QStringLiteral("the program exited"));
    });
}

int Exec() {
    // What the handler uses is made before it is registered: handlers and static objects end in the reverse
    // order of their making, so these are still there when it runs.
    state();
    ReportMailOutbox::existing();
    CloseLogs();
    static bool registered = false;
    if (!registered)
        registered = std::atexit(onExit) == 0;
    // Ended before its loop ran (SIGTERM during the start): the loop's start would forget that.
    if (state().ending)
        return 0;
    state().inEventLoop = true;
    const int code = QCoreApplication::exec();
    state().inEventLoop = false;
    return code;
}

void AddStep(QObject* owner, std::function<void()> stopSessions, std::function<void()> save) {
    std::vector<Step>& steps = state().steps;
    std::erase_if(steps, [](const Step& step) { return !step.owner; });
    steps.push_back({owner, std::move(stopSessions), std::move(save)});
}

void End(const QString& cause) {
    run(cause, true);
}

bool IsEnding() {
    return state().ending;
}

} // namespace vl::ProgramEnd
