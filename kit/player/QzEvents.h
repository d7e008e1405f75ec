#pragma once

#include <QString>

// Where the views' events meet the design's hooks and actions.
namespace kit {

class TXFBuilder;
class TQzFel;
class TQzHooks;

// `text` with its macros replaced, for the object's window.
QString ExpandDesignMacros(TQzFel* object, const QString& text);

// Runs the hooks of the event's source kind against the text (`hooks` may be null).
void RunTitleHooks(TQzHooks* hooks, const QString& title);
// True when a silent status hook fired: the "Status" labels then keep their text.
bool RunStatusHooks(TQzHooks* hooks, const QString& status);
// The firing URL hooks set *cancel, the last one deciding.
void RunUrlHooks(TQzHooks* hooks, const QString& url, bool* cancel);

// Enables or disables the buttons whose action goes to `target` with "Forward" (command 1) or "Back"
// (command 2).
void EnableHistoryButtons(TXFBuilder* window, const QString& target, int command, bool enable);

} // namespace kit
