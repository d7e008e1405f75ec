/*
 * Holds the installed display and the ending state for the whole process; messageBox() does not
 * look at the ending state, so a display has to ask endingWithoutBoxes() itself.
 */
#include "platform/MessageBox.h"

#include <utility>

namespace platform {

namespace {

// Built on the first call, so even another file's static initialiser can install a display.
MessageBoxDisplay& display() {
    static MessageBoxDisplay d;
    return d;
}

struct Ending {
    bool on = false;
    EndingBoxLog log;
};

Ending& ending() {
    static Ending e;
    return e;
}

} // namespace

int messageBox(const QString& prompt, int style, const QString& title, int helpContext) {
    return display() ? display()(prompt, style, title, helpContext) : 0;
}

void setMessageBoxDisplay(MessageBoxDisplay d) {
    display() = std::move(d);
}

void endWithoutBoxes(EndingBoxLog log, bool on) {
    ending().on = on;
    ending().log = std::move(log);
}

bool endingWithoutBoxes() {
    return ending().on;
}

void logBoxAtTheEnd(const QString& title, const QString& prompt) {
    if (ending().log)
        ending().log(title, prompt);
}

} // namespace platform
