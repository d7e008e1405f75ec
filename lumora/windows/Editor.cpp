#include "lumora/windows/Editor.h"

#include "lumora/engine/Email.h"
#include "lumora/windows/ScrollBar.h"

namespace lumora {

namespace {

struct EditorState {
    int field = kFieldSubject;
    int caret = 0;
    int selectionEnd = 0;
    int anchor = 0;
    int caretVisible = 1;
};

EditorState& state() {
    static EditorState s;
    return s;
}

} // namespace

void Editor_ResetCaret() {
    state() = EditorState{};
}

int Editor_GetActiveField() {
    return state().field;
}

void Editor_SetActiveField(int field) {
    state().field = field;
}

int Editor_GetCaret() {
    return state().caret;
}

void Editor_SetCaret(int position) {
    state().caret = position;
    state().selectionEnd = position;
}

int Editor_GetSelectionAnchor() {
    return state().anchor;
}

void Editor_SetSelectionAnchor(int position) {
    state().anchor = position;
}

int Editor_GetSelectionEnd() {
    return state().selectionEnd;
}

int Editor_GetCaretVisible() {
    return state().caretVisible;
}

void Editor_SelectAllBody(Email& email) {
    EditorState& s = state();
    s.field = kFieldBody;
    s.anchor = 0;
    s.caret = int(email.body.size());
    s.selectionEnd = s.caret;
}

void Editor_ToggleCaretBlink() {
    state().caretVisible = state().caretVisible ? 0 : 1;
}

void Editor_RecalculateLayout(QWidget*, Email&, const PaneFonts&, ScrollBar&, int, int, int) {}

void Editor_ScrollToCaret(Email&, ScrollBar&, int) {}

void Editor_MoveCaret(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, int, int, int,
                      ScrollBar&) {}

void Editor_Home(Email&, ScrollBar&, int, int, int) {}

void Editor_End(Email&, ScrollBar&, int, int, int) {}

int Editor_SubjectIndexAt(const Email&, int) {
    return -1;
}

int Editor_BodyIndexAt(const Email&, int, int) {
    return -1;
}

void Editor_PressInSubject(Email&, int, int) {}

void Editor_DragInSubject(Email&, int, int) {}

void Editor_PressInBody(Email&, int, int) {}

void Editor_DragInBody(Email&, int, int) {}

void Editor_PlaceDropCaret(Email&, int, int) {}

void Editor_SelectWord(Email&, int, int) {}

int Editor_IsInSelection(const Email&, int, int) {
    return 0;
}

int Editor_SubjectLinkAt(const Email&, int, int) {
    return -1;
}

int Editor_BodyLinkAt(const Email&, int, int) {
    return -1;
}

int Editor_AddressAt(const Email&, int, int) {
    return -1;
}

int Editor_MisspellingAt(const Email&, int, int) {
    return -1;
}

void Editor_TypeChar(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&, int) {}

void Editor_Enter(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&) {}

void Editor_Delete(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&, int) {}

void Editor_Cut(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&) {}

void Editor_Paste(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&,
                  const QString&, int) {}

void Editor_PasteAsQuotation(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&,
                             const QString&, int) {}

void Editor_DropSelection(Email&, const SpellingLookup*, const GeneralSettings&, const QString&, Undos*, ScrollBar&) {}

} // namespace lumora
