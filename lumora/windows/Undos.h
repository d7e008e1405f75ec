#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The main window's one pair of undo and redo stacks, for the edits of the email being written and for
// the changes of the icon field. Text changes are taken back here; icon changes are handed to the window,
// which does the mailbox side and answers what the opposite stack must remember.
namespace lumora {

struct Email;

// Record types.
enum UndoType : std::int32_t {
    kUndoNone = -1,
    kUndoDelete = 10,
    kUndoBackspace = 11,
    kUndoCut = 12,
    kUndoDeleteSelection = 13,
    kUndoTyping = 20,
    kUndoPaste = 21,
    kUndoSpelling = 22,
    kUndoDragDrop = 30,
    kUndoChangeFolder = 40,
    kUndoSelectIcon = 50,
    kUndoMoveIcons = 51,
    kUndoDeleteIcons = 52,
};

struct UndoRecord {
    std::int32_t type = kUndoNone;
    std::int32_t field = 1; // 1 the subject, 0 the body
    // The range that the change put into the text.
    std::int32_t start = 0;
    std::int32_t end = 0;
    // What the change took out of the text (drag and drop and redo records: what to put back).
    QString text;
    // Removals: the removed range. Drag and drop: the selection before the move.
    std::int32_t low = 0;
    std::int32_t high = 0;
    // The selection before the change.
    std::int32_t anchor = 0;
    std::int32_t selectionEnd = 0;
    std::int32_t emailId = -1;     // select icon
    std::int32_t folderIndex = -1; // change folder
    std::int32_t count = 0;        // move and delete icons
    QList<std::int32_t> ids;
    QString sourceStem; // move icons: the folder the emails came from
    QString targetStem; // and the one they went to
};

// Each stack keeps at most this many steps; a push past it drops the oldest.
inline constexpr std::size_t kMaxUndoSteps = 1000;

struct Undos {
    std::vector<UndoRecord> undo;
    std::vector<UndoRecord> redo;
};

// What the window's onUndoIcons answers: kind (40, 50, 51, 52) and value in, the value for the
// opposite stack out.
using UndoIconsSender = std::function<std::intptr_t(int kind, std::intptr_t value)>;

void UndoRecord_Init(UndoRecord& record);

std::unique_ptr<Undos> Undos_Create();
void Undos_Destroy(std::unique_ptr<Undos>& holder);
// Empties both stacks.
void Undos_Clear(Undos& pair);
void Redos_Clear(Undos& pair);

// A new change: pushed onto the undo stack (or merged into its top record), and the redo stack emptied,
// since what it would redo no longer follows from the text.
//
// An insertion of `length` characters at `position`; with a selection (anchor != selectionEnd) the record
// keeps the selected text of `fieldText`, which the insertion replaces. `fieldText` is the text before.
void Undos_AddInsertion(Undos& pair, int field, int position, int length, const QString& fieldText, int anchor,
                        int selectionEnd, int type);
// The removal of a to b (either order) of `fieldText`, the text before the removal.
void Undos_AddRemoval(Undos& pair, int field, const QString& fieldText, int a, int b, int anchor, int selectionEnd,
                      int type);
void Undos_AddDragDrop(Undos& pair, int field, const QString& text, int oldAnchor, int oldEnd, int newStart,
                       int newEnd);
void Undos_AddSelectIcon(Undos& pair, std::int32_t emailId);
void Undos_AddChangeFolder(Undos& pair, int folderIndex);
void Undos_AddMoveIcons(Undos& pair, const QList<std::int32_t>& ids, int count, const QString& sourceStem,
                        const QString& targetStem);
void Undos_AddDeleteIcons(Undos& pair, const QList<std::int32_t>& ids, int count);

// Pushing onto the redo stack, as an undo does.
void Redos_AddInsertion(Undos& pair, int field, const QString& fieldText, int a, int b, int anchor, int selectionEnd,
                        int type);
void Redos_AddRemoval(Undos& pair, int field, int start, int length, int type);
void Redos_AddDragDrop(Undos& pair, int field, const QString& text, int oldAnchor, int oldEnd, int newStart,
                       int newEnd);
void Redos_AddSelectIcon(Undos& pair, std::int32_t emailId);
void Redos_AddChangeFolder(Undos& pair, int folderIndex);

// Takes back the top undo record (or carries out the top redo record) on the shown email and the editor's
// caret; icon records go to `window`. The caller lays the text out anew and repaints.
void Undos_Undo(const UndoIconsSender& window, Undos& pair, Email& email);
void Redos_Redo(const UndoIconsSender& window, Undos& pair, Email& email);

// The texts of Edit > Undo and Edit > Redo for the stacks' top records; the items are greyed while their
// stack is empty.
QString Undos_MenuText(const Undos& pair);
QString Redos_MenuText(const Undos& pair);

} // namespace lumora
