/*
 * Lays out the subject and body of an email and keeps the caret and selection that work on that
 * layout. One shared state record holds the field, caret, anchor and selection end; keys, mouse
 * and layout code all go through it. Layout entries are left, top, right and bottom, one for each
 * character and one more for the end position. Hit tests and line moves search these entries, so
 * after a change of text, font or width Editor_RecalculateLayout must run before them. It also
 * sets the scroll range and brings the caret into view.
 */
#include "lumora/windows/Editor.h"

#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/ScrollBar.h"

#include "platform/Cp1252.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace lumora {

namespace {

// Positions are character indexes into the text of `field`, from 0 to its length. The selection
// runs between `anchor` and `selectionEnd` in either order; when they are equal nothing is
// selected.
struct EditorState {
    int field = kFieldSubject;
    int caret = 0;
    int selectionEnd = 0;
    int anchor = 0;
    int caretVisible = 1;
};

// One record serves whichever email is passed in. After a change of email the positions may lie
// beyond the new text until they are reset, which is why the caret moves clamp them first.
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

// The positions are left alone and from now on count in the other text, so the caller has to set
// them as well.
void Editor_SetActiveField(int field) {
    state().field = field;
}

int Editor_GetCaret() {
    return state().caret;
}

// The anchor stays, so this can stretch a selection from the old anchor to `position`. To leave
// nothing selected, set the anchor to the same place.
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

// Received emails are left without new marks; the layout of marks is for texts being written.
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

namespace {

// A run of word characters longer than this is placed in pieces of this length.
constexpr qsizetype kWordBufferSize = 1024;
constexpr int kTabStop = 40;
// Where x stops growing: a line of tens of millions of tabs or blanks must not run past the int range.
constexpr int kMaxX = 1 << 30;

// The 8-bit code of a text character: the texts are Windows-1252 bytes decoded one to one.
inline int charCode(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // Through unsigned char, because a code from 128 up could otherwise turn negative, and the
    // result is used as an index into kWrapWord.
    return static_cast<unsigned char>(platform::cp1252::encodeChar(c));
}

// The width of a character outside ASCII and Latin-1: the table's for the rest of the 8-bit characters, the
// font's for others, a surrogate pair measured whole by its first unit and the second taking none. Out of line,
// so that the layout's loops stay small for the common characters.
[[gnu::noinline]] int otherCharWidth(const std::array<int, 256>& widths, const QFont& font, const QChar* text,
                                     qsizetype k, qsizetype n) {
    const QChar c = text[k];
    const char code = platform::cp1252::encodeChar(c);
    // "?" is also the answer for a character that has no 8-bit code, so it is believed only when
    // the character really is a question mark.
    if (code != '?' || c == u'?')
        return widths[static_cast<unsigned char>(code)];
    if (c.isLowSurrogate() && k > 0 && text[k - 1].isHighSurrogate())
        return 0;
    const qsizetype length = c.isHighSurrogate() && k + 1 < n && text[k + 1].isLowSurrogate() ? 2 : 1;
    return Fonts_WideCharWidth(font, QStringView(text + k, length));
}

// The width of character k of the n of `text` in the layout: the table's for the 8-bit characters, the font's for
// the rest.
inline int layoutCharWidth(const std::array<int, 256>& widths, const QFont& font, const QChar* text, qsizetype k,
                           qsizetype n) {
    const char16_t u = text[k].unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) [[likely]]
        return widths[u];
    return otherCharWidth(widths, font, text, k, n);
}

// The characters that hold a word together for the word wrap.
constexpr std::array<bool, 256> makeWrapWordTable() {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[std::size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[std::size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[std::size_t(c)] = true;
    for (const int c : {int('\''), int('$'), 163, int('@'), int('('), int(')'), int('"')})
        table[std::size_t(c)] = true;
    return table;
}
// Whatever is not in the table ends a word and may be followed by a wrap: blanks, but also
// hyphens, slashes, full stops and accented letters.
constexpr std::array<bool, 256> kWrapWord = makeWrapWordTable();

// The widths the layout uses: the font's advances, control characters as wide as a blank (a TAB's width
// depends on where it stands). Measured once per font, so that a relayout on every keystroke does not ask
// the font again for every character.
std::array<int, 256> layoutWidths(const QFont& font) {
    struct Entry {
        QString key;
        std::array<int, 256> widths;
    };
    // Looked up by the font's key. When 32 fonts are held the whole cache is dropped, which is
    // harmless, since callers get a copy of the widths and not a reference into it.
    static std::vector<Entry> cache;
    const QString key = font.key();
    for (const Entry& entry : cache)
        if (entry.key == key)
            return entry.widths;
    std::array<int, 256> widths = Fonts_CharWidths(font);
    // Entry 0 is among these, so the end position of a text, which is laid out with widths[0], is
    // as wide as a blank.
    for (int c = 0; c < 32; ++c)
        widths[std::size_t(c)] = widths[' '];
    if (cache.size() >= 32)
        cache.clear();
    cache.push_back(Entry{key, widths});
    return widths;
}

// The number of entries of a layout that belong to a text of `length` characters (the end position
// included), as far as the array holds them.
inline qsizetype entryCount(const std::vector<CharLayout>& layout, qsizetype length) {
    // Layout arrays grow but are not shrunk with the text, so entries past length + 1 are left
    // from a longer text. A text that has grown since the last layout has fewer entries than it
    // needs. The smaller number covers both.
    return std::min<qsizetype>(length + 1, qsizetype(layout.size()));
}

const CharLayout* bodyEntry(const Email& email, int index) {
    if (index < 0 || index >= entryCount(email.bodyLayout, email.body.size()))
        return nullptr;
    return &email.bodyLayout[std::size_t(index)];
}

int fieldLength(const Email& email, int field) {
    return int(field == kFieldSubject ? email.subject.size() : email.body.size());
}

int clampToField(const Email& email, int field, int position) {
    return std::clamp(position, 0, fieldLength(email, field));
}

// The first index from `from` to `to` (exclusive) whose top is not below `top`; the tops of a layout
// never decrease along the text.
qsizetype firstWithTopAtLeast(const Email& email, qsizetype from, qsizetype to, int top) {
    const auto begin = email.bodyLayout.begin();
    return std::partition_point(begin + from, begin + to, [top](const CharLayout& e) { return e[1] < top; }) - begin;
}

// The index among 0 to `count` - 1 on the line whose top is `top` with the left x nearest `left` (the first
// on equal distance), LF excluded; -1 when no character stands on that line.
int nearestOnLine(const Email& email, qsizetype count, int top, int left) {
    const qsizetype first = firstWithTopAtLeast(email, 0, count, top);
    int best = -1;
    std::int64_t bestDistance = 0;
    for (qsizetype i = first; i < count && email.bodyLayout[std::size_t(i)][1] == top; ++i) {
        // A caret on the LF would stand between the two halves of a line end; the CR before it
        // serves as the end of the line. The index is tested first because the end position has no
        // character.
        if (i < email.body.size() && email.body.at(i) == QLatin1Char('\n'))
            continue;
        const std::int64_t distance = std::abs(std::int64_t(email.bodyLayout[std::size_t(i)][0]) - left);
        if (best < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Body word characters for a double click: codes 65 to 255, digits and the apostrophe.
bool isBodyWordChar(int c) {
    return c >= 65 || (c >= '0' && c <= '9') || c == '\'';
}

// Gives the first mark that holds the index. A mark from 5 to 9 covers 5 to 8, and 9 as well when
// `endIncluded`. An index of -1, as the hit tests return it for "nothing there", gives -1.
int markAt(const QList<TextMark>& marks, int index, bool endIncluded) {
    if (index < 0)
        return -1;
    for (int i = 0; i < marks.size(); ++i) {
        const TextMark& mark = marks.at(i);
        if (index >= mark.start && (index < mark.end || (endIncluded && index == mark.end)))
            return i;
    }
    return -1;
}

// The anchor and selection end are left for Editor_MoveCaret, which sets them once it sees that
// the field has changed.
void moveToSubjectEnd(const Email& email) {
    EditorState& s = state();
    s.field = kFieldSubject;
    s.caret = int(email.subject.size());
}

} // namespace

// Returns the top of the body's last line, which is the scroll range: two line breaks at a line
// height of 16 give 32. Without an email or a rectangle it returns -1 and leaves the layout as it
// was. Characters of a word are first only measured; they get their entries when the word ends, as
// until then the word may still move to the next line.
int Email_CalculateCharacterPositions(Email* email, const QFont& subjectFont, const QFont& bodyFont,
                                      const PaneRect* textRect, int wrapColumn, int lineHeight) {
    if (!email || !textRect)
        return -1;
    const int width = textRect->right - textRect->left;
    const int b = lineHeight;

    // The subject: one line.
    {
        const std::array<int, 256> widths = layoutWidths(subjectFont);
        const qsizetype n = email->subject.size();
        if (email->subjectLayout.size() < std::size_t(n + 1))
            email->subjectLayout.resize(std::size_t(n + 1));
        const QChar* text = email->subject.constData();
        CharLayout* entries = email->subjectLayout.data();
        int x = 0;
        for (qsizetype i = 0; i <= n; ++i) {
            const int w = i < n ? layoutCharWidth(widths, subjectFont, text, i, n) : widths[0];
            entries[i] = CharLayout{x, 0, x + w, b};
            x = std::min(x + w, kMaxX);
        }
    }

    // The body, word-wrapped.
    const std::array<int, 256> widths = layoutWidths(bodyFont);
    const qsizetype n = email->body.size();
    const std::size_t needed = std::size_t(n + 1);
    // Grown to the body's capacity at once where that is larger, so that typing does not enlarge
    // the array for each character.
    if (email->bodyLayout.size() < needed)
        email->bodyLayout.resize(std::max<std::size_t>(needed, std::size_t(std::max(email->bodyCapacity, 0))));
    const QChar* text = email->body.constData();
    CharLayout* entries = email->bodyLayout.data();
    int x = 0;  // where the pending word starts
    int xw = 0; // x reached with the pending word
    int top = 0;
    int bottom = b;
    int breaks = 0;
    int lineCount = 0;
    qsizetype next = 0; // the next entry to place: the pending word runs from here
    auto placeUpTo = [&](qsizetype last) {
        // Locals, so that the stores into the entries need not be assumed to change them.
        int px = x;
        const int pt = top;
        const int pb = bottom;
        for (qsizetype k = next; k <= last; ++k) {
            // A tab reaches to the next multiple of 40: at 90 it is 30 wide and ends at 120, at 80
            // it is a full 40. That needs the final x, so it can be worked out only here, when the
            // characters are placed.
            const int w = k == n             ? widths[0]
                          : text[k] == u'\t' ? kTabStop - px % kTabStop
                                             : layoutCharWidth(widths, bodyFont, text, k, n);
            entries[k] = CharLayout{px, pt, px + w, pb};
            px = std::min(px + w, kMaxX);
        }
        next = last + 1;
        x = px;
        xw = px;
    };
    for (qsizetype i = 0; i <= n; ++i) {
        const int c = i < n ? charCode(text[i]) : 0;
        // Only CR LF breaks a line. The CR is no word character and has already placed the word
        // before it and itself; a lone LF falls to the last branch and is as wide as a blank.
        if (c == '\n' && i > 0 && text[i - 1] == QLatin1Char('\r')) {
            if (next < i)
                placeUpTo(i - 1);
            // The line end reaches to the right edge, so that a selected line end shows.
            entries[i] = CharLayout{xw, top, width, bottom};
            next = i + 1;
            top += b;
            bottom += b;
            x = 0;
            xw = 0;
            lineCount = 0;
            ++breaks;
        } else if (kWrapWord[std::size_t(c)]) {
            if (i - next >= kWordBufferSize)
                placeUpTo(i - 1);
            xw = std::min(xw + layoutCharWidth(widths, bodyFont, text, i, n), kMaxX);
            // Tested for word characters only, so blanks and punctuation may run past the right
            // edge without a wrap. With a width of 100, a word starting at 70 and letters 10 wide,
            // the fourth letter reaches 110 and the whole word moves down. A wrapColumn of 0
            // leaves the width as the only limit.
            if (xw > width || (wrapColumn > 0 && lineCount > wrapColumn)) {
                // The pending word goes to the start of the next line.
                top += b;
                // Nothing placed so far has to be moved: the pending entries are written later by
                // placeUpTo, from x = 0 and with the new top.
                bottom += b;
                x = 0;
                xw = 0;
                lineCount = 0;
                ++breaks;
            }
        } else {
            // At i == n the code is 0, which is no word character, so this also places the last
            // word together with the end position.
            placeUpTo(i);
        }
        ++lineCount;
    }
    return breaks * b;
}

void Editor_RecalculateLayout(QWidget* window, Email& email, const PaneFonts& fonts, ScrollBar& textScrollBar,
                              int wrapColumn, int split, int lineHeight) {
    PaneRect rect;
    // Stays null without a window; the layout then keeps its old entries, and the range below
    // becomes 0, which turns the scroll bar off.
    const PaneRect* textRect = nullptr;
    if (window) {
        const auto* main = qobject_cast<MainWindow*>(window);
        const int clientWidth = main ? main->clientWidth() : window->width();
        const int clientHeight = main ? main->clientHeight() : window->height();
        rect = PaneRect{kTextLeft, split + kTextHeaderHeight, clientWidth - 24, clientHeight};
        textRect = &rect;
    }
    const int range =
        Email_CalculateCharacterPositions(&email, fonts.subject, fonts.body, textRect, wrapColumn, lineHeight);
    ScrollBar& bar = textScrollBar;
    bar.range = std::max(range, 0);
    // A text whose last line starts within the first page needs no scrolling.
    bar.enabled = email.state != kStateNone && bar.range > 0 && bar.page < bar.range ? 1 : 0;
    ScrollBar_ScrollBy(bar, 0);
    Editor_ScrollToCaret(email, bar, lineHeight);
}

void Editor_ScrollToCaret(Email& email, ScrollBar& textScrollBar, int step) {
    const EditorState& s = state();
    if (s.field == kFieldSubject)
        return;
    ScrollBar& bar = textScrollBar;
    // With scrolling off the view must stand at the top, or a text that has become short would
    // stay scrolled out of sight.
    if (!bar.enabled) {
        bar.position = 0;
        bar.positionEnd = bar.page;
        return;
    }
    const CharLayout* entry = bodyEntry(email, s.caret);
    if (!entry)
        return;
    const std::int64_t top = (*entry)[1];
    const std::int64_t by = std::max(step, 1);
    std::int64_t position = bar.position;
    // Step by step, as far as it takes: up while the caret is above the view, then down while it is below.
    if (top < position)
        position = std::max<std::int64_t>(0, position - (position - top + by - 1) / by * by);
    // Whole steps, rounded up. With steps of 16, a page of 160 and the view at 0, a caret line at
    // 200 is 200 - 176 = 24 too low and takes two steps, to 32. Upwards, from 64 to a line at 40,
    // it is also two steps, to 32.
    const std::int64_t below = top - (position + bar.page + by);
    if (below > 0)
        position += (below + by - 1) / by * by;
    bar.position = std::int32_t(position);
    bar.positionEnd = bar.position + bar.page;
}

// Each case only finds the new field and caret; the shared end then scrolls, settles the selection
// and renews the marks. With `extend` the anchor stays where it was, so the selection grows or
// shrinks with the caret. The vertical moves read the body's layout, which must match the text.
void Editor_MoveCaret(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                      const QString& programFolder, int kind, int extend, int byWord, ScrollBar& textScrollBar) {
    EditorState& s = state();
    const int startField = s.field;
    const int b = general.fontSize;
    if (s.field == kFieldSubject) {
        const QString& text = email.subject;
        const int length = int(text.size());
        int caret = clampToField(email, kFieldSubject, s.caret);
        switch (kind) {
        case kCaretLeft:
            if (caret > 0) {
                --caret;
                while (caret > 0 && text.at(caret) == QLatin1Char('\n'))
                    --caret;
            }
            s.caret = caret;
            break;
        case kCaretRight:
            if (caret < length) {
                ++caret;
                while (caret < length && text.at(caret) == QLatin1Char('\n'))
                    ++caret;
                // At the end of the subject a plain move goes on into the body, but an extending
                // one stays, as the selection cannot follow it there.
                s.caret = caret;
            } else if (!extend) {
                s.field = kFieldBody;
                s.caret = 0;
                s.anchor = 0;
            }
            break;
        case kCaretDown:
        case kCaretPageDown:
            if (!extend) {
                s.field = kFieldBody;
                s.caret = 0;
                s.anchor = 0;
            }
            break;
        default:
            break;
        }
    } else {
        const QString& text = email.body;
        const int length = int(text.size());
        const qsizetype count = entryCount(email.bodyLayout, length);
        int caret = clampToField(email, kFieldBody, s.caret);
        // One line up or down from the caret: false when there is no such line. Lines left empty before an
        // overlong word (a long link) are passed over, so that the caret never sticks above them.
        auto lineStep = [&](int direction) {
            const CharLayout* entry = bodyEntry(email, caret);
            if (!entry)
                return false;
            const int caretTop = (*entry)[1];
            const qsizetype candidates = direction < 0 ? std::min<qsizetype>(count, length) : count;
            // The target line is read from the nearest entry above or below and not reckoned from
            // the line height, which is how empty lines are skipped. The x comes from the caret's
            // present place; no column is remembered, so passing a short line can shift the caret
            // to the left for good.
            qsizetype next = 0;
            if (direction < 0) {
                next = firstWithTopAtLeast(email, 0, candidates, caretTop) - 1;
                if (next < 0)
                    return false;
            } else {
                next = firstWithTopAtLeast(email, 0, candidates, caretTop + 1);
                if (next >= candidates)
                    return false;
            }
            const int found = nearestOnLine(email, candidates, email.bodyLayout[std::size_t(next)][1], (*entry)[0]);
            if (found < 0)
                return false;
            caret = found;
            return true;
        };
        switch (kind) {
        case kCaretLeft:
            if (byWord) {
                int found = 0;
                // Starts two back, so that the blank right before the caret is not found again. In
                // "one two three" a caret at 8 skips the blank at 7, finds the one at 3 and lands
                // on 4. With no blank or line end before it the caret goes to 0, and it does not
                // enter the subject.
                for (int i = caret - 2; i >= 0; --i) {
                    if (text.at(i) == QLatin1Char(' ')) {
                        found = i + 1;
                        break;
                    }
                    if (text.at(i) == QLatin1Char('\r')) {
                        found = i;
                        break;
                    }
                }
                caret = found;
            } else if (caret == 0) {
                // Leaves before the store below, which would put the body's index into the
                // subject's caret.
                moveToSubjectEnd(email);
                break;
            } else {
                --caret;
                // Passes over the LF to the CR: from 7, behind a line end at 5 and 6, the caret
                // goes to 5.
                while (caret > 0 && text.at(caret) == QLatin1Char('\n'))
                    --caret;
            }
            s.caret = caret;
            break;
        case kCaretRight:
            if (byWord) {
                int found = length;
                for (int i = caret + 1; i < length; ++i) {
                    if (text.at(i) == QLatin1Char(' ')) {
                        found = i + 1;
                        break;
                    }
                    if (text.at(i) == QLatin1Char('\r')) {
                        found = i;
                        break;
                    }
                }
                caret = found;
            } else if (caret < length) {
                ++caret;
                while (caret < length && text.at(caret) == QLatin1Char('\n'))
                    ++caret;
            }
            s.caret = caret;
            break;
        case kCaretUp:
            if (lineStep(-1))
                s.caret = caret;
            else if (email.state == kStateWriting)
                moveToSubjectEnd(email);
            else
                s.caret = 0;
            break;
        case kCaretDown:
            // The result is not needed: without a line below, `caret` is unchanged.
            lineStep(1);
            s.caret = caret;
            break;
        case kCaretPageDown:
        case kCaretPageUp: {
            // A page is as many line moves as steps fit into it; a step of 0 gives no move instead
            // of a division by zero.
            const int steps = textScrollBar.step > 0 ? textScrollBar.page / textScrollBar.step : 0;
            for (int i = 0; i < steps; ++i) {
                if (lineStep(kind == kCaretPageDown ? 1 : -1))
                    continue;
                // Page up that runs out of lines goes to the start of the text, while page down
                // stays on the last line reached.
                if (kind == kCaretPageUp)
                    caret = 0;
                break;
            }
            s.caret = caret;
            break;
        }
        default:
            break;
        }
    }
    Editor_ScrollToCaret(email, textScrollBar, b);
    // A selection never spans the subject and the body.
    if (!extend || s.field != startField)
        s.anchor = s.caret;
    s.selectionEnd = s.caret;
    s.caretVisible = 1;
    // Comes after the caret is settled, because the word at the caret is left out of the spelling
    // check.
    if (email.received == 0)
        Editor_MarksAnew(email, dictionary, general, programFolder);
}

namespace {

// With `wholeText` the caret goes to the body even from the subject. The field has then changed,
// so the anchor follows the caret and nothing is selected, even with `extend`.
void homeOrEnd(Email& email, ScrollBar& textScrollBar, int extend, int wholeText, int lineHeight, bool home) {
    EditorState& s = state();
    const int startField = s.field;
    if (wholeText) {
        s.field = kFieldBody;
        s.caret = home ? 0 : int(email.body.size());
    } else if (s.field == kFieldSubject) {
        s.caret = home ? 0 : int(email.subject.size());
    } else {
        // The line as typed, not as wrapped.
        const QString& text = email.body;
        int caret = clampToField(email, kFieldBody, s.caret);
        if (home) {
            while (caret > 0 && text.at(caret - 1) != QLatin1Char('\n'))
                --caret;
        } else {
            while (caret < text.size() && text.at(caret) != QLatin1Char('\r'))
                ++caret;
        }
        s.caret = caret;
    }
    if (!extend || s.field != startField)
        s.anchor = s.caret;
    s.selectionEnd = s.caret;
    Editor_ScrollToCaret(email, textScrollBar, lineHeight);
    s.caretVisible = 1;
}

} // namespace

void Editor_Home(Email& email, ScrollBar& textScrollBar, int extend, int wholeText, int lineHeight) {
    homeOrEnd(email, textScrollBar, extend, wholeText, lineHeight, true);
}

void Editor_End(Email& email, ScrollBar& textScrollBar, int extend, int wholeText, int lineHeight) {
    homeOrEnd(email, textScrollBar, extend, wholeText, lineHeight, false);
}

int Editor_SubjectIndexAt(const Email& email, int x) {
    const qsizetype count = entryCount(email.subjectLayout, email.subject.size());
    // A character can be hit from two pixels left of its edge: with left edges at 0, 10 and 20, x
    // = 8 gives index 1 and x = 7 gives index 0. The search relies on the left edges not
    // decreasing along the line.
    const int limit = std::max(x, 0) + 2;
    const auto begin = email.subjectLayout.begin();
    qsizetype i =
        std::partition_point(begin, begin + count, [limit](const CharLayout& e) { return e[0] <= limit; }) - begin - 1;
    while (i >= 0 && i < email.subject.size() && email.subject.at(i) == QLatin1Char('\n'))
        --i;
    return int(i);
}

// Finds the line by its top first, then the character in it by its left edge. A point right of a
// line gives its last character, or the CR where the line ends with CR LF. The result is -1
// without a layout and on a line the wrap left empty.
int Editor_BodyIndexAt(const Email& email, int x, int y) {
    const qsizetype length = email.body.size();
    const qsizetype count = entryCount(email.bodyLayout, length);
    if (count <= 0)
        return -1;
    y = std::max(y, 0);
    const int limit = std::max(x, 0) + 2;
    const auto begin = email.bodyLayout.begin();
    // Only the last line whose top is not below y can hold y.
    const qsizetype lineEnd =
        std::partition_point(begin, begin + count, [y](const CharLayout& e) { return e[1] <= y; }) - begin;
    if (lineEnd > 0) {
        const int top = email.bodyLayout[std::size_t(lineEnd - 1)][1];
        const qsizetype lineStart = firstWithTopAtLeast(email, 0, lineEnd, top);
        qsizetype i = std::partition_point(begin + lineStart, begin + lineEnd,
                                           [limit](const CharLayout& e) { return e[0] <= limit; }) -
                      begin - 1;
        for (; i >= lineStart; --i) {
            const CharLayout& e = email.bodyLayout[std::size_t(i)];
            if (y < e[3] && (i >= length || email.body.at(i) != QLatin1Char('\n')))
                return int(i);
        }
    }
    // Below the last line the end of the text is meant, but only if the layout reaches that far.
    if (count == length + 1 && y >= email.bodyLayout[std::size_t(length)][3])
        return int(length);
    return -1;
}

// Sets where a selection starts and in which field; the caret and selection end do not move until
// Editor_DragInSubject is called.
void Editor_PressInSubject(Email& email, int x, int) {
    const int index = Editor_SubjectIndexAt(email, x);
    if (index >= 0) {
        state().anchor = index;
        state().field = kFieldSubject;
    }
}

void Editor_DragInSubject(Email& email, int x, int) {
    EditorState& s = state();
    const int index = Editor_SubjectIndexAt(email, x);
    // Where nothing is hit the last end stays. The caret then follows the selection end, so it
    // sits on the moving side of the selection.
    if (index >= 0)
        s.selectionEnd = index;
    s.caret = s.selectionEnd;
    s.caretVisible = 1;
}

void Editor_PressInBody(Email& email, int x, int y) {
    const int index = Editor_BodyIndexAt(email, x, y);
    if (index >= 0) {
        state().anchor = index;
        state().field = kFieldBody;
    }
}

void Editor_DragInBody(Email& email, int x, int y) {
    EditorState& s = state();
    const int index = Editor_BodyIndexAt(email, x, y);
    if (index >= 0)
        s.selectionEnd = index;
    s.caret = s.selectionEnd;
    s.caretVisible = 1;
}

// The anchor and selection end are kept, so the selected text stays selected while the caret shows
// where it would be dropped.
void Editor_PlaceDropCaret(Email& email, int x, int y) {
    EditorState& s = state();
    const int index = Editor_BodyIndexAt(email, x, y);
    if (index < 0)
        return;
    s.caret = index;
    s.field = kFieldBody;
    s.caretVisible = 1;
}

// Works in the field that is active, so that must be set before, as a press does. The caret stays
// where it is; only the anchor and selection end change.
void Editor_SelectWord(Email& email, int x, int y) {
    EditorState& s = state();
    const bool subject = s.field == kFieldSubject;
    const QString& text = subject ? email.subject : email.body;
    const int length = int(text.size());
    const int c = subject ? Editor_SubjectIndexAt(email, x) : Editor_BodyIndexAt(email, x, y);
    if (c < 0)
        return;
    // Past the end the code is 0, which belongs to no word and so ends the search.
    auto code = [&](int i) { return i < length ? charCode(text.at(i)) : 0; };
    auto wordBack = [&](int ch) { return subject ? (ch >= 65 && ch <= 127) || ch == '\'' : isBodyWordChar(ch); };
    auto wordForward = [&](int ch) { return subject ? ch >= 65 || ch == '\'' : isBodyWordChar(ch); };
    int anchor = c;
    while (anchor > 0 && wordBack(code(anchor - 1)))
        --anchor;
    int end = std::min(c + 1, length);
    // A blank stops the search even right at the start: in "one two" a click on the blank at 3
    // selects 0 to 4, the word before it with the blank, and not the next word.
    while (end < length && wordForward(code(end)) && code(end - 1) != ' ')
        ++end;
    s.anchor = anchor;
    s.selectionEnd = end;
}

int Editor_IsInSelection(const Email& email, int x, int y) {
    const EditorState& s = state();
    if (s.field != kFieldBody || s.anchor == s.selectionEnd)
        return 0;
    const int index = Editor_BodyIndexAt(email, x, y);
    // Both ends count, so the character just behind the selection is taken as inside it, whichever
    // way the selection was made.
    return index >= 0 && index >= std::min(s.anchor, s.selectionEnd) && index <= std::max(s.anchor, s.selectionEnd) ? 1
                                                                                                                    : 0;
}

int Editor_SubjectLinkAt(const Email& email, int x, int y) {
    // Editor_SubjectIndexAt looks at x alone and would find a character at any height, so y has to
    // be checked here.
    if (y < 0 || y >= kTextHeaderHeight)
        return -1;
    return markAt(email.subjectLinks, Editor_SubjectIndexAt(email, x), false);
}

int Editor_BodyLinkAt(const Email& email, int x, int y) {
    return markAt(email.bodyLinks, Editor_BodyIndexAt(email, x, y), false);
}

int Editor_AddressAt(const Email& email, int x, int y) {
    return markAt(email.bodyAddresses, Editor_BodyIndexAt(email, x, y), false);
}

int Editor_MisspellingAt(const Email& email, int x, int y) {
    // The end is included, so a click just behind the last letter still finds the word.
    return markAt(email.misspeltWords, Editor_BodyIndexAt(email, x, y), true);
}

} // namespace lumora
