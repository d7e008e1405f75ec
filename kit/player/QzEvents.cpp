/*
 * Connects the events of the web views to the design: title, status and address events go to the
 * view's hook list, and a change of the browser's history state goes to the buttons that carry
 * "Back" or "Forward".
 */
#include "kit/player/QzEvents.h"

#include "kit/player/QzActions.h"
#include "kit/player/QzMacros.h"
#include "kit/player/QzObjects.h"
#include "kit/player/XFBuilder.h"
#include "platform/web/WebBrowser.h"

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
    // The flag goes in as it stands and comes back from Run, so it keeps its value when no hook
    // matches.
    if (hooks)
        *cancel = hooks->Run(HookSource::Url, url, *cancel).cancel;
}

void EnableHistoryButtons(TXFBuilder* window, const QString& target, int command, bool enable) {
    QString wanted;
    if (command == platform::web::CSC_NAVIGATEFORWARD)
        wanted = QStringLiteral("Forward");
    else if (command == platform::web::CSC_NAVIGATEBACK)
        wanted = QStringLiteral("Back");
    else
        return;
    for (TQzButton* button : window->Buttons()) {
        const TQzAction* action = button->Action();
        // Target and command are compared with case.
        if (action && action->Target == target && action->Command == wanted && button->Button())
            button->Button()->setEnabled(enable);
    }
}

} // namespace kit
