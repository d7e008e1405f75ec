#pragma once

#include <QString>

class QFont;
class QWidget;

// The text editor of the main window's text pane: the caret and the selection of the shown email's subject
// and body, the layout of both texts, the mapping of mouse points to characters, caret movement, and the
// edits with their undo steps. The window turns keys and mouse events into these calls and repaints the
// text pane after each.
namespace lumora {

struct Email;
struct GeneralSettings;
struct PaneFonts;
struct PaneRect;
struct ScrollBar;
class SpellingLookup;
struct Undos;

// Caret fields.
inline constexpr int kFieldBody = 0;
inline constexpr int kFieldSubject = 1;

// Caret movement kinds.
enum CaretMove : int {
    kCaretLeft = 0,
    kCaretRight = 1,
    kCaretUp = 2,
    kCaretDown = 3,
    kCaretPageDown = 4,
    kCaretPageUp = 5,
};

// Delete modes.
inline constexpr int kDeleteForward = 1;
inline constexpr int kDeleteBackward = 2;

// Where the text starts across the window, and the body below the split line.
inline constexpr int kTextLeft = 248;

// State: the caret field, the caret position, the selection's moving end and fixed anchor, the blink phase.
void Editor_ResetCaret();
int Editor_GetActiveField();
void Editor_SetActiveField(int field);
int Editor_GetCaret();
// The caret and the selection end.
void Editor_SetCaret(int position);
int Editor_GetSelectionAnchor();
void Editor_SetSelectionAnchor(int position);
int Editor_GetSelectionEnd();
int Editor_GetCaretVisible();
// Every caret movement shows the caret (1).
void Editor_SetCaretVisible(int visible);
void Editor_SelectAllBody(Email& email);
void Editor_ToggleCaretBlink();

// The marks of an email written here, computed anew after a caret move or an edit: spelling marks when
// "Underline incorrect spelling" is on, the body word at the caret left unchecked, no search text.
void Editor_MarksAnew(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                      const QString& programFolder);

// Layout. Every character of the subject and of the body, and the position after each text's end, gets its
// box (left, top, right, bottom) in text coordinates: x from the text's left edge, y from the top of the
// subject strip or of the body. The body wraps at the rectangle's width and, when `wrapColumn` is above 0,
// before a word once a line holds more than that many characters; lines are `lineHeight` apart. A run of
// more than 1024 word characters is placed in pieces of 1024, each of which may start a line. The result
// is the height of the body above its last line; -1 without an email or a rectangle.
int Email_CalculateCharacterPositions(Email* email, const QFont& subjectFont, const QFont& bodyFont,
                                      const PaneRect* textRect, int wrapColumn, int lineHeight);
// Lays the shown email out for the window's text pane (from x 248 to the client width - 24, the body
// from y split + 36), sets the text scroll bar's range from it and scrolls the caret into view.
void Editor_RecalculateLayout(QWidget* window, Email& email, const PaneFonts& fonts, ScrollBar& textScrollBar,
                              int wrapColumn, int split, int lineHeight);
void Editor_ScrollToCaret(Email& email, ScrollBar& textScrollBar, int step);

// Keys.
void Editor_MoveCaret(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                      const QString& programFolder, int kind, int extend, int byWord, ScrollBar& textScrollBar);
void Editor_Home(Email& email, ScrollBar& textScrollBar, int extend, int wholeText, int lineHeight);
void Editor_End(Email& email, ScrollBar& textScrollBar, int extend, int wholeText, int lineHeight);

// Points, in text coordinates (x from the text's left edge; y from the top of the subject strip or of the
// scrolled body). The look-ups give an index or a mark index, -1 for none.
int Editor_SubjectIndexAt(const Email& email, int x);
int Editor_BodyIndexAt(const Email& email, int x, int y);
void Editor_PressInSubject(Email& email, int x, int y);
void Editor_DragInSubject(Email& email, int x, int y);
void Editor_PressInBody(Email& email, int x, int y);
void Editor_DragInBody(Email& email, int x, int y);
void Editor_PlaceDropCaret(Email& email, int x, int y);
void Editor_SelectWord(Email& email, int x, int y);
int Editor_IsInSelection(const Email& email, int x, int y);
int Editor_SubjectLinkAt(const Email& email, int x, int y);
int Editor_BodyLinkAt(const Email& email, int x, int y);
int Editor_AddressAt(const Email& email, int x, int y);
int Editor_MisspellingAt(const Email& email, int x, int y);

// The longest texts that typing and pasting make: a paste past them is refused with a box (nothing
// changes) and typing stops there, so that the layout of every keystroke stays quick.
inline constexpr int kMaxEditedBodyLength = 8 * 1024 * 1024;
inline constexpr int kMaxEditedSubjectLength = 64 * 1024;

// Edits of the email being written, each with its undo step on `undos` (none recorded when null).
void Editor_TypeChar(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                     const QString& programFolder, Undos* undos, ScrollBar& textScrollBar, int character);
void Editor_Enter(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                  const QString& programFolder, Undos* undos, ScrollBar& textScrollBar);
void Editor_Delete(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                   const QString& programFolder, Undos* undos, ScrollBar& textScrollBar, int mode);
void Editor_Cut(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                const QString& programFolder, Undos* undos, ScrollBar& textScrollBar);
// A text pasted into the body has its line breaks (LF, CR, CR LF) made CR LF, as Return types them.
void Editor_Paste(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                  const QString& programFolder, Undos* undos, ScrollBar& textScrollBar, const QString& text,
                  int undoType);
void Editor_PasteAsQuotation(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                             const QString& programFolder, Undos* undos, ScrollBar& textScrollBar, const QString& text,
                             int undoType);
void Editor_DropSelection(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                          const QString& programFolder, Undos* undos, ScrollBar& textScrollBar);

// The building blocks of the edits. Positions are character indexes in the field's text (kFieldBody or
// kFieldSubject). The grow calls make room for `extra` more characters; false when the buffer cannot grow.
// Both change only an email being written (otherwise a box says so); Editor_InsertText is false when it
// inserted nothing.
bool Editor_InsertText(Email& email, int field, int position, const QString& text);
void Editor_DeleteRange(Email& email, int field, int from, int to);
bool Editor_GrowSubject(Email& email, int extra);
bool Editor_GrowBody(Email& email, int extra);

} // namespace lumora
