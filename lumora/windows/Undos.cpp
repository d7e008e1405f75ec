/*
 * Keeps the undo and redo stacks and carries out their steps on the shown email. A new change
 * empties the redo stack and then lands on the undo stack, as a record of its own or merged into
 * the top one; undoing or redoing reads the top record, changes the text or calls the window,
 * feeds the opposite stack where the step has a counterpart, and pops the record last. Records for
 * text steps must be built before the edit that they describe, because they copy from the field's
 * current text. A record's text means different things on the two stacks: for an insertion, the
 * undo record holds what was replaced and the redo record what was inserted.
 */
#include "lumora/windows/Undos.h"

#include "lumora/engine/Email.h"
#include "lumora/windows/Editor.h"

#include "platform/MessageBox.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cstdlib>

namespace lumora {

namespace {

void push(std::vector<UndoRecord>& stack, UndoRecord record) {
    // Bounded: the oldest step goes first.
    if (stack.size() >= kMaxUndoSteps)
        stack.erase(stack.begin());
    // The record was taken by value, so its strings and id list can be moved in rather than
    // copied.
    stack.push_back(std::move(record));
}

// Every value other than kFieldSubject counts as the body, so a record with an odd field still
// leads to one of the two texts.
int fieldOf(const UndoRecord& record) {
    return record.field == kFieldSubject ? kFieldSubject : kFieldBody;
}

const QString& textOf(const Email& email, int field) {
    return field == kFieldSubject ? email.subject : email.body;
}

// A stored position may have outlived the text it was taken from (another email shown, a text changed
// since): every position is kept inside the field's text as it is now.
int clampTo(int position, const Email& email, int field) {
    return std::clamp(position, 0, int(textOf(email, field).size()));
}

// Starts from the default values, so the members that a step type doesn't use hold the same
// neutral values in every record.
UndoRecord fresh(int type, int field) {
    UndoRecord record;
    UndoRecord_Init(record);
    record.type = type;
    record.field = field;
    return record;
}

// The pushes proper, shared by a new change and by redo (which must keep the redo stack).
void addInsertion(Undos& pair, int field, int position, int length, const QString& fieldText, int anchor,
                  int selectionEnd, int type) {
    // Typing joins the top record when nothing is selected and the new text begins where the last
    // ended: three letters typed one by one at 5 leave a single record with start 5 and end 8.
    // Typing over a selection opens a new record, and the letters after it join that one, so a
    // single undo removes them all and brings the replaced text back.
    if (type == kUndoTyping && anchor == selectionEnd && !pair.undo.empty()) {
        UndoRecord& top = pair.undo.back();
        if (top.type == kUndoTyping && top.field == field && top.end == position) {
            top.end += length;
            return;
        }
    }
    UndoRecord record = fresh(type, field);
    record.start = position;
    record.end = position + length;
    record.anchor = anchor;
    record.selectionEnd = selectionEnd;
    // The start is clamped because the selection may lie outside the given text. Without a
    // selection the length is 0 and the record's text stays empty.
    const qsizetype low = std::clamp<qsizetype>(std::min(anchor, selectionEnd), 0, fieldText.size());
    record.text = fieldText.mid(low, std::abs(selectionEnd - anchor));
    push(pair.undo, std::move(record));
}

void addRemoval(Undos& pair, int field, const QString& fieldText, int a, int b, int anchor, int selectionEnd,
                int type) {
    // Both ends are put in order and clamped before the merge tests below, which compare these
    // positions with the top record's.
    const int low = std::clamp(std::min(a, b), 0, int(fieldText.size()));
    const int high = std::clamp(std::max(a, b), 0, int(fieldText.size()));
    const QString removed = fieldText.mid(low, high - low);
    if (!pair.undo.empty()) {
        UndoRecord& top = pair.undo.back();
        // Deletes at one caret make one step, their characters in order.
        if (type == kUndoDelete && top.type == kUndoDelete && top.field == field && top.low == low) {
            // The text after the caret moves up after each delete, so low stays the same while the
            // text grows: deleting "b" and then "c" at 1 gives the text "bc", low 1 and high 3.
            top.text += removed;
            top.high = top.low + int(top.text.size());
            return;
        }
        // Backspaces that each end where the last one began.
        if (type == kUndoBackspace && top.type == kUndoBackspace && top.field == field && top.low == high) {
            // Backspacing "d" and then "r" from the end of "word" first records 3 to 4, then
            // extends it to 2 to 4 with the text "rd". High, anchor and selectionEnd stay those of
            // the first backspace, so undo restores the caret from before the whole run.
            top.text.prepend(removed);
            top.low = low;
            return;
        }
    }
    UndoRecord record = fresh(type, field);
    record.low = low;
    record.high = high;
    record.anchor = anchor;
    record.selectionEnd = selectionEnd;
    record.text = removed;
    push(pair.undo, std::move(record));
}

// The old selection keeps its direction: low takes the anchor and may be greater than high, so
// users of the record must take the smaller one as the position.
UndoRecord dragDrop(int field, const QString& text, int oldAnchor, int oldEnd, int newStart, int newEnd) {
    UndoRecord record = fresh(kUndoDragDrop, field);
    record.start = newStart;
    record.end = newEnd;
    record.low = oldAnchor;
    record.high = oldEnd;
    record.text = text;
    return record;
}

// The field is only a filler here, as for the other icon steps and the folder change; just the
// text steps read it.
UndoRecord selectIcon(std::int32_t emailId) {
    UndoRecord record = fresh(kUndoSelectIcon, kFieldSubject);
    record.emailId = emailId;
    return record;
}

UndoRecord changeFolder(int folderIndex) {
    UndoRecord record = fresh(kUndoChangeFolder, kFieldSubject);
    record.folderIndex = folderIndex;
    return record;
}

// Relies on the numbering of UndoType: the text steps run from kUndoDelete (10) to kUndoDragDrop
// (30), and the folder and icon steps lie above. A new text type must get a number within that
// range to pass the editable check.
bool isTextStep(const UndoRecord& record) {
    return record.type >= kUndoDelete && record.type <= kUndoDragDrop;
}

// A text step of another email than the one shown (one not being written) is dropped, not carried out:
// it would change a message that is not the user's to edit.
bool editable(const Email& email, const char* refusal) {
    if (email.state == kStateWriting)
        return true;
    platform::ui::msgBox(QString::fromLatin1(refusal), platform::vbOKOnly | platform::vbInformation,
                         QStringLiteral("Lumora Email"));
    return false;
}

// The anchor may be greater than the end, which restores a selection made backwards with the caret
// at its left. Equal values leave just a caret.
void select(int field, int anchor, int end) {
    Editor_SetActiveField(field);
    Editor_SetSelectionAnchor(anchor);
    Editor_SetCaret(end);
    Editor_SetCaretVisible(1);
}

} // namespace

void UndoRecord_Init(UndoRecord& record) {
    record = UndoRecord{};
}

std::unique_ptr<Undos> Undos_Create() {
    return std::make_unique<Undos>();
}

// Leaves the holder null, so a second call does nothing.
void Undos_Destroy(std::unique_ptr<Undos>& holder) {
    holder.reset();
}

void Undos_Clear(Undos& pair) {
    pair.undo.clear();
    pair.redo.clear();
}

void Redos_Clear(Undos& pair) {
    pair.redo.clear();
}

// The public Undos_Add functions clear the redo stack before recording. Redo must use the inner
// helpers instead, or it would throw away the steps still waiting to be redone.
void Undos_AddInsertion(Undos& pair, int field, int position, int length, const QString& fieldText, int anchor,
                        int selectionEnd, int type) {
    Redos_Clear(pair);
    addInsertion(pair, field, position, length, fieldText, anchor, selectionEnd, type);
}

void Undos_AddRemoval(Undos& pair, int field, const QString& fieldText, int a, int b, int anchor, int selectionEnd,
                      int type) {
    Redos_Clear(pair);
    addRemoval(pair, field, fieldText, a, b, anchor, selectionEnd, type);
}

void Undos_AddDragDrop(Undos& pair, int field, const QString& text, int oldAnchor, int oldEnd, int newStart,
                       int newEnd) {
    Redos_Clear(pair);
    push(pair.undo, dragDrop(field, text, oldAnchor, oldEnd, newStart, newEnd));
}

void Undos_AddSelectIcon(Undos& pair, std::int32_t emailId) {
    Redos_Clear(pair);
    push(pair.undo, selectIcon(emailId));
}

void Undos_AddChangeFolder(Undos& pair, int folderIndex) {
    Redos_Clear(pair);
    push(pair.undo, changeFolder(folderIndex));
}

// The record keeps its own copies of the ids and folder stems, so later changes to the caller's
// list don't reach it.
void Undos_AddMoveIcons(Undos& pair, const QList<std::int32_t>& ids, int count, const QString& sourceStem,
                        const QString& targetStem) {
    Redos_Clear(pair);
    UndoRecord record = fresh(kUndoMoveIcons, kFieldSubject);
    record.count = count;
    record.ids = ids;
    record.sourceStem = sourceStem;
    record.targetStem = targetStem;
    push(pair.undo, std::move(record));
}

void Undos_AddDeleteIcons(Undos& pair, const QList<std::int32_t>& ids, int count) {
    Redos_Clear(pair);
    UndoRecord record = fresh(kUndoDeleteIcons, kFieldSubject);
    record.count = count;
    record.ids = ids;
    push(pair.undo, std::move(record));
}

// Holds the inserted text, read from the field before undo deletes it, together with the selection
// that the insertion had replaced. The range may come in either order.
void Redos_AddInsertion(Undos& pair, int field, const QString& fieldText, int a, int b, int anchor, int selectionEnd,
                        int type) {
    UndoRecord record = fresh(type, field);
    record.start = std::min(a, b);
    record.end = std::max(a, b);
    const qsizetype low = std::clamp<qsizetype>(record.start, 0, fieldText.size());
    record.text = fieldText.mid(low, record.end - record.start);
    record.anchor = anchor;
    record.selectionEnd = selectionEnd;
    push(pair.redo, std::move(record));
}

// Stores no text: redo reads the characters from the email again when it removes them, and that
// gives the new undo record its text.
void Redos_AddRemoval(Undos& pair, int field, int start, int length, int type) {
    UndoRecord record = fresh(type, field);
    record.start = start;
    record.end = start + length;
    record.anchor = record.end;
    record.selectionEnd = record.end;
    push(pair.redo, std::move(record));
}

void Redos_AddDragDrop(Undos& pair, int field, const QString& text, int oldAnchor, int oldEnd, int newStart,
                       int newEnd) {
    push(pair.redo, dragDrop(field, text, oldAnchor, oldEnd, newStart, newEnd));
}

void Redos_AddSelectIcon(Undos& pair, std::int32_t emailId) {
    push(pair.redo, selectIcon(emailId));
}

void Redos_AddChangeFolder(Undos& pair, int folderIndex) {
    push(pair.redo, changeFolder(folderIndex));
}

void Undos_Undo(const UndoIconsSender& window, Undos& pair, Email& email) {
    if (pair.undo.empty())
        return;
    // A copy: the window's side of an icon change may look at the stack while it works.
    const UndoRecord r = pair.undo.back();
    const int field = fieldOf(r);
    if (isTextStep(r) && !editable(email, "Tried to Undo on an email that's not editable!")) {
        pair.undo.pop_back();
        return;
    }
    switch (r.type) {
    case kUndoDelete:
    case kUndoBackspace:
    case kUndoCut:
    case kUndoDeleteSelection: {
        // Low is where the removed text began, for a merged run as well, so one insertion brings
        // the whole run back.
        const int at = clampTo(r.low, email, field);
        // No room to put the text back: the step stays to be tried again.
        if (!Editor_InsertText(email, field, at, r.text))
            return;
        const int length = int(r.text.size());
        // Recorded only after the insertion has succeeded, so a failed undo leaves both stacks as
        // they were.
        Redos_AddRemoval(pair, field, at, length, r.type);
        select(field, clampTo(r.anchor, email, field), clampTo(r.selectionEnd, email, field));
        break;
    }
    case kUndoTyping:
    case kUndoPaste:
    case kUndoSpelling: {
        const int start = clampTo(std::min(r.start, r.end), email, field);
        const int end = clampTo(std::max(r.start, r.end), email, field);
        // The redo record keeps the selection the change replaced, so that redo replaces it again.
        Redos_AddInsertion(pair, field, textOf(email, field), start, end, r.anchor, r.selectionEnd, r.type);
        // The inserted text goes first, then the replaced one returns. With "x" typed over "long"
        // at 4 to 8, the record has start 4, end 5 and the text "long": 4 to 5 is deleted, "long"
        // is inserted at 4, and 4 to 8 is selected again.
        Editor_DeleteRange(email, field, start, end);
        if (r.anchor != r.selectionEnd) {
            Editor_InsertText(email, field, clampTo(std::min(r.anchor, r.selectionEnd), email, field), r.text);
            select(field, clampTo(r.anchor, email, field), clampTo(r.selectionEnd, email, field));
        } else {
            select(field, start, start);
        }
        break;
    }
    case kUndoDragDrop: {
        Redos_AddDragDrop(pair, field, r.text, r.low, r.high, r.start, r.end);
        // The moved text must leave its new place before it returns to the old one, as the old
        // positions belong to the text without it. If "ab" of "abcdef" was moved to give "cdabef",
        // the record has start 2, end 4, low 0 and high 2: deleting 2 to 4 leaves "cdef", and
        // inserting at 0 restores "abcdef".
        Editor_DeleteRange(email, field, clampTo(r.start, email, field), clampTo(r.end, email, field));
        Editor_InsertText(email, field, clampTo(std::min(r.low, r.high), email, field), r.text);
        select(field, clampTo(r.low, email, field), clampTo(r.high, email, field));
        break;
    }
    case kUndoChangeFolder:
        // The window's answer, not the index sent to it, goes onto the redo stack, so that redo
        // can ask for the way back. The icon selection below works alike.
        Redos_AddChangeFolder(pair, int(window(kUndoChangeFolder, r.folderIndex)));
        break;
    case kUndoSelectIcon:
        Redos_AddSelectIcon(pair, std::int32_t(window(kUndoSelectIcon, r.emailId)));
        break;
    // The call doesn't pass the ids or stems; the record is still on top of the undo stack while
    // the window works. Neither this step nor the icon deletion gets a redo record, and the redo
    // steps already there are dropped.
    case kUndoMoveIcons:
        window(kUndoMoveIcons, -1);
        Redos_Clear(pair);
        break;
    case kUndoDeleteIcons:
        window(kUndoDeleteIcons, 0);
        Redos_Clear(pair);
        break;
    default:
        platform::ui::msgBox(QStringLiteral("Didn't recognize the Undo type"),
                             platform::vbOKOnly | platform::vbExclamation, QStringLiteral("Undos_Undo()"));
        return;
    }
    // Checked again because the window may have emptied the stack during its call, and pop_back on
    // an empty vector is undefined.
    if (!pair.undo.empty())
        pair.undo.pop_back();
}

void Redos_Redo(const UndoIconsSender& window, Undos& pair, Email& email) {
    if (pair.redo.empty())
        return;
    // A copy, so the record stays usable whatever the window's call does to the stack.
    const UndoRecord r = pair.redo.back();
    const int field = fieldOf(r);
    if (isTextStep(r) && !editable(email, "Tried to Cut on an email that's not editable!")) {
        pair.redo.pop_back();
        return;
    }
    switch (r.type) {
    case kUndoDelete:
    case kUndoBackspace:
    case kUndoCut:
    case kUndoDeleteSelection: {
        const int start = clampTo(std::min(r.start, r.end), email, field);
        const int end = clampTo(std::max(r.start, r.end), email, field);
        // Uses the inner helper, which leaves the redo stack alone, and runs before the deletion
        // while the characters are still in the text. Redone deletes and backspaces may merge into
        // the top undo record just as new ones do.
        addRemoval(pair, field, textOf(email, field), start, end, end, end, r.type);
        Editor_DeleteRange(email, field, start, end);
        select(field, start, start);
        break;
    }
    case kUndoTyping:
    case kUndoPaste:
    case kUndoSpelling: {
        const int length = int(r.text.size());
        int at = clampTo(r.start, email, field);
        if (r.anchor != r.selectionEnd) {
            // The selection that the change replaced, which undo put back, goes again.
            const int anchor = clampTo(r.anchor, email, field);
            const int selectionEnd = clampTo(r.selectionEnd, email, field);
            // The insertion point follows the restored selection, not the recorded start. In the
            // "long" example at is 4, the new undo record saves "long" before it is deleted, and
            // the caret ends at 5 behind the "x".
            at = std::min(anchor, selectionEnd);
            addInsertion(pair, field, at, length, textOf(email, field), anchor, selectionEnd, r.type);
            Editor_DeleteRange(email, field, anchor, selectionEnd);
        } else {
            // Passing the same value twice marks the step as one without a selection. Undo then
            // puts the caret at the start of the range and doesn't use the value itself.
            addInsertion(pair, field, at, length, textOf(email, field), at + length, at + length, r.type);
        }
        if (!Editor_InsertText(email, field, at, r.text))
            return;
        select(field, at + length, at + length);
        break;
    }
    case kUndoDragDrop: {
        // Nothing goes onto the undo stack for it.
        Editor_DeleteRange(email, field, clampTo(r.low, email, field), clampTo(r.high, email, field));
        // Start counts in the text without the moved characters, so it is clamped after the
        // deletion: "abcdef" loses 0 to 2, "ab" goes in at 2 of "cdef", and the caret lands at 4.
        const int at = clampTo(r.start, email, field);
        Editor_InsertText(email, field, at, r.text);
        const int end = at + int(r.text.size());
        select(field, end, end);
        break;
    }
    case kUndoChangeFolder:
        // The answer is pushed straight onto the undo stack, since Undos_AddChangeFolder would
        // clear the redo stack and with it the steps that remain.
        push(pair.undo, changeFolder(int(window(kUndoChangeFolder, r.folderIndex))));
        break;
    case kUndoSelectIcon:
        push(pair.undo, selectIcon(std::int32_t(window(kUndoSelectIcon, r.emailId))));
        break;
    default:
        platform::ui::msgBox(QStringLiteral("Didn't recognize the Redo type"),
                             platform::vbOKOnly | platform::vbExclamation, QStringLiteral("Redos_Redo()"));
        return;
    }
    // The record goes only now that the step is done; the check covers a window call that emptied
    // the stack.
    if (!pair.redo.empty())
        pair.redo.pop_back();
}

namespace {

// The name of a step in the Edit menu, the same on both stacks for the text steps and a folder change;
// null for the icon steps, which each stack names its own way.
const char* stepName(int type) {
    switch (type) {
    case kUndoDelete:
    case kUndoDeleteSelection:
        return "delete";
    case kUndoBackspace:
        return "backspace";
    case kUndoCut:
        return "cut";
    case kUndoTyping:
        return "typing";
    case kUndoPaste:
        return "paste";
    case kUndoSpelling:
        return "spelling";
    case kUndoDragDrop:
        return "drag and drop";
    case kUndoChangeFolder:
        return "change folder";
    default:
        return nullptr;
    }
}

} // namespace

// In the menu texts the tab sets off the shortcut and the ampersand marks the access key; the text
// for an empty stack has no access key.
QString Undos_MenuText(const Undos& pair) {
    if (pair.undo.empty())
        return QStringLiteral("Undo\tCtrl+Z");
    const UndoRecord& top = pair.undo.back();
    const char* what = stepName(top.type);
    if (top.type == kUndoSelectIcon)
        what = "select new icon";
    else if (top.type == kUndoMoveIcons)
        what = top.count == 1 ? "move icon" : "move icons";
    else if (top.type == kUndoDeleteIcons)
        what = top.count == 1 ? "delete icon" : "delete icons";
    if (!what)
        return QStringLiteral("&Undo\tCtrl+Z");
    return QStringLiteral("&Undo %1\tCtrl+Z").arg(QLatin1String(what));
}

QString Redos_MenuText(const Undos& pair) {
    if (pair.redo.empty())
        return QStringLiteral("Redo\tCtrl+Y");
    const int type = pair.redo.back().type;
    // The selection step reads "select icon" here but "select new icon" under Undo. Types without
    // a name fall back to the bare "Redo".
    const char* what = type == kUndoSelectIcon ? "select icon" : stepName(type);
    if (!what)
        return QStringLiteral("&Redo\tCtrl+Y");
    return QStringLiteral("&Redo %1\tCtrl+Y").arg(QLatin1String(what));
}

} // namespace lumora
