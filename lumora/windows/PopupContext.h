#pragma once

#include "lumora/engine/Dictionary.h"

namespace lumora {

// What the last pop-up menu was opened for. The commands its items send read it here.
struct PopupContext {
    // The item the item menu was opened for: a recipient or attachment index; -1 the sender or none.
    int item = -1;
    // 2 an attachment, 1 a recipient that may be removed, 0 a recipient that may not.
    int kind = 0;
    // The misspelling mark the spelling menu was opened on (also in the high 16 bits of the "Add" command).
    int markIndex = -1;
    // The spelling menu's six suggestion slots (commands 9200 to 9205); an empty slot has no text.
    Suggestions suggestions;
};

} // namespace lumora
