#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace vl {

// The program's ends without a question take one path. SIGTERM (what a logout or a shutdown sends), the session
// manager's end and the loss of the display end the program whatever window is open: the sessions stop (an
// upload's part is noted, report mail stays kept, marked when the server may have it), what Exit saves is saved,
// and the process ends. No box is shown or waited for from then on: each is answered as its close box answers it
// and its text goes to error.log, and so does what the end stopped.
namespace ProgramEnd {

// Installs the ways in: SIGTERM and the application's quit (its report mail stopped and kept). Once, when the
// program starts; the program adds the session manager's end (End from its commit request).
void Install();

// Runs the application's event loop (QCoreApplication::exec). An exit() from within it (Qt's display connection
// ends the process so when the display server goes away) still stops the sessions and says what it stopped.
int Exec();

// What a part of the program does at the end. `stopSessions` runs at every end, also when the display is gone
// (then nothing of the windows can be used any more); `save` only when the windows are still there. Each runs
// once, the last added first (as objects end); the steps go with `owner`.
void AddStep(QObject* owner, std::function<void()> stopSessions, std::function<void()> save);

// Ends the program now, as `cause` says ("the program was ended by SIGTERM"): no question, nothing lost. A second
// end while one runs does nothing.
void End(const QString& cause);

// The program is ending without a question.
bool IsEnding();

} // namespace ProgramEnd

} // namespace vl
