#pragma once

class QLineEdit;
class QPlainTextEdit;

// Length limits of text boxes counted as every stored value is counted: in characters, a surrogate pair
// as one (platform::text::charCount), never in UTF-16 units as QLineEdit::maxLength counts. Text typed,
// pasted or set past the limit loses the end of what went in, at a grapheme boundary, so that no
// character is cut in two or parted from its combining marks and what the box shows is what is saved.
namespace platform::ui {

// A one-line box of at most `maxChars` characters, text set by the program included; with `maxBytes` >= 0
// also at most that many bytes encoded (a value stored in a form that grows with its bytes: a protected
// password).
void limitCharacters(QLineEdit* box, int maxChars, int maxBytes = -1);

// A text area of at most `maxChars` characters, text set by the program included.
void limitCharacters(QPlainTextEdit* box, int maxChars);

// The limit given to a box by limitCharacters, or -1 when it has none.
int characterLimit(const QLineEdit* box);

} // namespace platform::ui
