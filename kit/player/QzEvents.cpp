#include "kit/player/QzEvents.h"

#include "kit/player/QzActions.h"
#include "kit/player/QzMacros.h"
#include "kit/player/QzObjects.h"
#include "kit/player/XFBuilder.h"

namespace kit {

QString ExpandDesignMacros(TQzFel* object, const QString& text) {
    return ExpandMacros(object, text);
}

void RunTitleHooks(TQzHooks* hooks, const QString& title) {
    if (hooks)
        hooks->Run(HookSource::Title, title);
}

bool RunStatusHooks(TQzHooks* hooks, const QString& status) {
    return hooks && hooks->Run(HookSource::Status, status).silent;
}

void RunUrlHooks(TQzHooks* hooks, const QString& url, bool* cancel) {
    if (hooks)
        *cancel = hooks->Run(HookSource::Url, url, *cancel).cancel;
}

void EnableHistoryButtons(TXFBuilder* window, const QString& target, int command, bool enable) {
    const QString name = command == 1 ? QStringLiteral("Forward") : command == 2 ? QStringLiteral("Back") : QString();
    if (name.isEmpty())
        return;
    for (TQzButton* button : window->Buttons()) {
        const TQzAction* action = button->Action();
        if (action && button->Button() && action->Target == target && action->Command == name)
            button->Button()->setEnabled(enable);
    }
}

} // namespace kit
