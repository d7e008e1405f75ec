#pragma once

#include <QString>

class QPlainTextEdit;

namespace platform::ui {

// What a text area holds, as typed: lines end in "\n", as QPlainTextEdit::toPlainText gives them, but a
// non-breaking space stays one (toPlainText makes it a blank, which a value written into a page or a
// record would then hold instead of what was typed or read).
QString typedText(const QPlainTextEdit* box);

} // namespace platform::ui
