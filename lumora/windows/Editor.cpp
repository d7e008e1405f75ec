#include "lumora/windows/Editor.h"

#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Settings.h"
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

void Editor_SetCaretVisible(int visible) {
    state().caretVisible = visible;
}

void Editor_MarksAnew(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                      const QString& programFolder) {
    if (email.received != 0)
        return;
    LayoutOptions options;
    options.dictionary = dictionary;
    options.checkSpelling = general.underlineSpelling != 0;
    options.programFolder = programFolder;
    // The word being typed in the body is not checked until the caret leaves it.
    options.caretPosition = state().field == kFieldBody ? state().caret : -1;
    options.warnBySound = general.spellingWarningSound != 0;
    Email_LayoutText(email, options);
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

} // namespace lumora
