// The edits of the email being written and their undo steps.
#include "lumora/windows/Editor.h"

#include "lumora/engine/Email.h"
#include "lumora/windows/ScrollBar.h"

namespace lumora {

void Editor_TypeChar(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&, int) {}

void Editor_Enter(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&) {}

void Editor_Delete(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&, int) {}

void Editor_Cut(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&) {}

void Editor_Paste(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&,
                  const QString&, int) {}

void Editor_PasteAsQuotation(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&,
                             const QString&, int) {}

void Editor_DropSelection(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&) {}

void Editor_InsertText(Email&, int, int, const QString&) {}

void Editor_DeleteRange(Email&, int, int, int) {}

bool Editor_GrowSubject(Email&, int) {
    return true;
}

bool Editor_GrowBody(Email&, int) {
    return true;
}

} // namespace lumora
