// The edits of the email being written and their undo steps.
#include "lumora/windows/Editor.h"

#include "lumora/engine/Email.h"
#include "lumora/windows/ScrollBar.h"
#include "lumora/windows/Undos.h"

#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>

namespace lumora {

namespace {

const QString kTitle = QStringLiteral("Lumora Email");

QString& fieldText(Email& email, int field) {
    return field == kFieldSubject ? email.subject : email.body;
}

int maxEditedLength(int field) {
    return field == kFieldSubject ? kMaxEditedSubjectLength : kMaxEditedBodyLength;
}

int clampTo(int position, const QString& text) {
    return std::clamp(position, 0, int(text.size()));
}

// The selection of the caret field, kept inside its text.
struct Range {
    int anchor;
    int end;
    int low;
    int high;
    bool empty() const { return low == high; }
};

Range selection(const QString& text) {
    Range range;
    range.anchor = clampTo(Editor_GetSelectionAnchor(), text);
    range.end = clampTo(Editor_GetSelectionEnd(), text);
    range.low = std::min(range.anchor, range.end);
    range.high = std::max(range.anchor, range.end);
    return range;
}

// The caret with no selection, shown.
void placeCaret(int position) {
    Editor_SetSelectionAnchor(position);
    Editor_SetCaret(position);
    Editor_SetCaretVisible(1);
}

// The subject is one line.
void flattenSubject(Email& email) {
    for (QChar& c : email.subject)
        if (c == u'\r' || c == u'\n')
            c = u' ';
}

bool grow(Email& email, int field, int extra) {
    return field == kFieldSubject ? Editor_GrowSubject(email, extra) : Editor_GrowBody(email, extra);
}

// The insertion itself, with no question whether the email may be edited.
bool insertAt(Email& email, int field, int position, const QString& text) {
    if (text.isEmpty())
        return true;
    if (!grow(email, field, int(std::min<qsizetype>(text.size(), kMaxEmailTextBytes + 1))))
        return false;
    QString& target = fieldText(email, field);
    target.insert(clampTo(position, target), text);
    if (field == kFieldSubject)
        flattenSubject(email);
    email.modified = 1;
    return true;
}

void removeRange(Email& email, int field, int a, int b) {
    QString& target = fieldText(email, field);
    const int low = clampTo(std::min(a, b), target);
    const int high = clampTo(std::max(a, b), target);
    target.remove(low, high - low);
    placeCaret(low);
    email.modified = 1;
}

void showTooLong() {
    platform::ui::msgBox(QStringLiteral("Sorry, but that text is too long to paste: an email's text can hold up to "
                                        "8 MB and its subject up to 64 KB.\nNothing was changed."),
                         platform::vbOKOnly | platform::vbExclamation, kTitle);
}

// Whether replacing the selection by `length` characters keeps the field within its edit limit.
bool fitsAfter(const QString& text, const Range& range, qsizetype length, int field) {
    return text.size() - (range.high - range.low) + length <= maxEditedLength(field);
}

void toBody() {
    Editor_SetActiveField(kFieldBody);
    placeCaret(0);
}

// A pasted text's line breaks as the body keeps them, CR LF (what Return types, and what the layout, the caret and
// Backspace take as one break): the clipboard's text ends its lines in LF, or in CR alone (LF CR, as the quoting
// reads it, is one break too).
QString withCrLf(const QString& text) {
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != c)
            ++i;
        out += QStringLiteral("\r\n");
    }
    return out;
}

// The quoted form of a pasted text: every line begins with "> " and long lines are broken before the
// word that reaches column 76.
QString quoted(const QString& text) {
    static const QString kPrefix = QStringLiteral("> ");
    static const QString kBreak = QStringLiteral("\r\n> ");
    QString out;
    out.reserve(text.size() * 4 + 3);
    out += kPrefix;
    int column = 2;
    qsizetype wordStart = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        ++column;
        // Compared as a signed byte: codes 128 to 255 count as below 'A' too.
        const auto byte = static_cast<signed char>(platform::cp1252::encodeChar(c));
        if (byte >= 'A' && i != n - 1)
            continue;
        if (column >= 76) {
            out += kBreak;
            column = 2;
        }
        out += QStringView(text).mid(wordStart, i - wordStart);
        if (c == u'\n') {
            out += kBreak;
            column = 2;
            if (i + 1 < n && text[i + 1] == u'\r')
                ++i;
        } else if (c != u'\r') {
            out += c;
        }
        wordStart = i + 1;
    }
    return out;
}

} // namespace

void Editor_TypeChar(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                     const QString& programFolder, Undos* undos, ScrollBar&, int character) {
    const int field = Editor_GetActiveField();
    if (character == '\t' && field == kFieldSubject) {
        toBody();
        return;
    }
    const QString typed = QString(QChar(char16_t(character)));
    QString& text = fieldText(email, field);
    const Range range = selection(text);
    // A full field takes no more: the key does nothing.
    if (!fitsAfter(text, range, 1, field))
        return;
    if (undos)
        Undos_AddInsertion(*undos, field, range.low, 1, text, range.anchor, range.end, kUndoTyping);
    if (!range.empty())
        removeRange(email, field, range.low, range.high);
    if (!insertAt(email, field, range.low, typed))
        return;
    placeCaret(range.low + 1);
    if (character != '\r')
        Editor_MarksAnew(email, dictionary, general, programFolder);
}

void Editor_Enter(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                  const QString& programFolder, Undos* undos, ScrollBar& textScrollBar) {
    if (Editor_GetActiveField() == kFieldSubject) {
        toBody();
        return;
    }
    Editor_TypeChar(email, dictionary, general, programFolder, undos, textScrollBar, '\r');
    Editor_TypeChar(email, dictionary, general, programFolder, undos, textScrollBar, '\n');
}

void Editor_Delete(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                   const QString& programFolder, Undos* undos, ScrollBar&, int mode) {
    const int field = Editor_GetActiveField();
    QString& text = fieldText(email, field);
    const Range range = selection(text);
    int caret = clampTo(Editor_GetCaret(), text);
    if (!range.empty()) {
        if (undos)
            Undos_AddRemoval(*undos, field, text, range.low, range.high, range.anchor, range.end, kUndoDeleteSelection);
        removeRange(email, field, range.low, range.high);
        caret = range.low;
    } else if (mode == kDeleteBackward && caret > 0) {
        // CR LF goes in one step.
        const int from = caret >= 2 && text[caret - 2] == u'\r' && text[caret - 1] == u'\n' ? caret - 2 : caret - 1;
        if (undos)
            Undos_AddRemoval(*undos, field, text, from, caret, range.anchor, range.end, kUndoBackspace);
        removeRange(email, field, from, caret);
        caret = from;
    } else if (mode == kDeleteForward && caret < text.size()) {
        const int to = text[caret] == u'\r' ? std::min(caret + 2, int(text.size())) : caret + 1;
        if (undos)
            Undos_AddRemoval(*undos, field, text, caret, to, range.anchor, range.end, kUndoDelete);
        removeRange(email, field, caret, to);
    }
    placeCaret(caret);
    Editor_MarksAnew(email, dictionary, general, programFolder);
}

void Editor_Cut(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                const QString& programFolder, Undos* undos, ScrollBar&) {
    const int field = Editor_GetActiveField();
    QString& text = fieldText(email, field);
    const Range range = selection(text);
    if (range.empty())
        return;
    if (undos)
        Undos_AddRemoval(*undos, field, text, range.low, range.high, range.anchor, range.end, kUndoCut);
    removeRange(email, field, range.low, range.high);
    placeCaret(range.low);
    Editor_MarksAnew(email, dictionary, general, programFolder);
}

void Editor_Paste(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                  const QString& programFolder, Undos* undos, ScrollBar&, const QString& pasted, int undoType) {
    if (pasted.isEmpty())
        return;
    const int field = Editor_GetActiveField();
    QString& text = fieldText(email, field);
    const Range range = selection(text);
    // The subject makes its line breaks blanks.
    const QString inserted = field == kFieldBody ? withCrLf(pasted) : pasted;
    if (!fitsAfter(text, range, inserted.size(), field)) {
        showTooLong();
        return;
    }
    if (undos)
        Undos_AddInsertion(*undos, field, range.low, int(inserted.size()), text, range.anchor, range.end, undoType);
    if (!range.empty())
        removeRange(email, field, range.low, range.high);
    if (!insertAt(email, field, range.low, inserted))
        return;
    placeCaret(range.low + int(inserted.size()));
    Editor_MarksAnew(email, dictionary, general, programFolder);
}

void Editor_PasteAsQuotation(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                             const QString& programFolder, Undos* undos, ScrollBar& textScrollBar, const QString& text,
                             int undoType) {
    if (text.isEmpty())
        return;
    // The quoted text is never shorter than the text: a text past the limit is refused before it is built.
    if (text.size() > maxEditedLength(Editor_GetActiveField())) {
        showTooLong();
        return;
    }
    // Each of the text's lines is quoted, however it ends.
    Editor_Paste(email, dictionary, general, programFolder, undos, textScrollBar, quoted(withCrLf(text)), undoType);
}

void Editor_DropSelection(Email& email, const SpellingLookup* dictionary, const GeneralSettings& general,
                          const QString& programFolder, Undos* undos, ScrollBar&) {
    if (Editor_GetActiveField() != kFieldBody)
        return;
    QString& text = email.body;
    const Range range = selection(text);
    if (range.empty())
        return;
    const int n = range.high - range.low;
    const QString moved = text.mid(range.low, n);
    int drop = clampTo(Editor_GetCaret(), text);
    if (drop >= range.low)
        drop -= n;
    drop = std::clamp(drop, 0, int(text.size()) - n);
    text.remove(range.low, n);
    text.insert(drop, moved);
    if (undos)
        Undos_AddDragDrop(*undos, kFieldBody, moved, range.anchor, range.end, drop, drop + n);
    email.modified = 1;
    // The caret stands after the moved text.
    placeCaret(drop + n);
    Editor_MarksAnew(email, dictionary, general, programFolder);
}

// An email that is not being written (a step left over from another email) keeps its text: the box says
// so and nothing changes.
bool Editor_InsertText(Email& email, int field, int position, const QString& text) {
    if (email.state != kStateWriting) {
        platform::ui::msgBox(QStringLiteral("Tried to Undo on an email that's not editable!"),
                             platform::vbOKOnly | platform::vbInformation, kTitle);
        return false;
    }
    return insertAt(email, field, position, text);
}

void Editor_DeleteRange(Email& email, int field, int from, int to) {
    if (email.state != kStateWriting) {
        platform::ui::msgBox(QStringLiteral("Tried to Cut on an email that's not editable!"),
                             platform::vbOKOnly | platform::vbInformation, kTitle);
        return;
    }
    removeRange(email, field, from, to);
}

// The hard limit is what a stored record may hold; the edits keep to the lower limits above. The layout
// array grows with the text, so that it always has an entry for every position.
bool Editor_GrowSubject(Email& email, int extra) {
    const qint64 needed = qint64(email.subject.size()) + std::max(extra, 0);
    const qint64 capacity = qint64(email.subjectLayout.size());
    if (needed < capacity - 1)
        return true;
    if (extra < 0 || needed > kMaxEmailTextBytes)
        return false;
    const qint64 grown = std::max({capacity + std::max(extra, 64), needed + 2, needed + needed / 2});
    email.subject.reserve(qsizetype(grown));
    email.subjectLayout.resize(std::size_t(grown));
    return true;
}

bool Editor_GrowBody(Email& email, int extra) {
    const qint64 needed = qint64(email.body.size()) + std::max(extra, 0);
    const qint64 capacity = email.bodyCapacity;
    if (needed < capacity - 1 && email.bodyLayout.size() >= std::size_t(capacity))
        return true;
    if (extra < 0 || needed > kMaxEmailTextBytes)
        return false;
    // Half as much again at least: a new buffer is costly for a long text, so it is made seldom.
    const qint64 grown = std::max({capacity + std::max(extra, 1024), needed + 2, needed + needed / 2});
    email.body.reserve(qsizetype(grown));
    email.bodyLayout.resize(std::size_t(grown));
    email.bodyCapacity = std::int32_t(grown);
    return true;
}

} // namespace lumora
