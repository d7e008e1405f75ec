#include "kit/player/QzEvents.h"

#include "kit/player/QzObjects.h"
#include "kit/player/XFBuilder.h"

namespace kit {

QString ExpandDesignMacros(TQzFel* object, const QString& text) {
    Q_UNUSED(object);
    return text;
}

void RunTitleHooks(TQzHooks* hooks, const QString& title) {
    Q_UNUSED(hooks);
    Q_UNUSED(title);
}

bool RunStatusHooks(TQzHooks* hooks, const QString& status) {
    Q_UNUSED(hooks);
    Q_UNUSED(status);
    return false;
}

void RunUrlHooks(TQzHooks* hooks, const QString& url, bool* cancel) {
    Q_UNUSED(hooks);
    Q_UNUSED(url);
    Q_UNUSED(cancel);
}

void EnableHistoryButtons(TXFBuilder* window, const QString& target, int command, bool enable) {
    Q_UNUSED(window);
    Q_UNUSED(target);
    Q_UNUSED(command);
    Q_UNUSED(enable);
}

} // namespace kit
