#pragma once

#include <QString>
#include <functional>

// Macros in the parameters of the player's actions and in start pages: "<_name_>" is replaced by what
// `name` stands for at the moment the action runs ("state", "currentdir", "<object>.text",
// "<object>.url").
namespace kit {

class TQzFel;

// What a macro's name stands for; "" for a name that stands for nothing.
using MacroResolver = std::function<QString(const QString& name)>;

// `text` with its macros replaced through `resolve`. The search goes on after each inserted text, so
// an inserted text that holds "<_" or "_>" itself (a page address, an edit's text) is never expanded
// again and expansion always ends; the work is linear in the length of the text and of the insertions.
// The search stops at the first "<_" without a "_>" after it, and when the next "_>" comes before the
// next "<_" (both looked for from where the search stands): the rest of the text stays as it is.
QString ExpandMacroText(const QString& text, const MacroResolver& resolve);

// `text` with its macros replaced from the player window that owns `object`: "state" is the window's
// current state, "currentdir" its current folder (both names in any case); "<object>.text" an edit's
// text or a label's caption, "<object>.url" a tool web's or the main web's address (object names and
// properties in any case). Other names stand for nothing.
QString ExpandMacros(const TQzFel* object, const QString& text);

} // namespace kit
