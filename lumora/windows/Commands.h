#pragma once

#include <QString>

class QWidget;

namespace lumora {

// Puts the text on the clipboard as 8-bit text: a character outside the code page becomes "?".
void Clipboard_SetText(QWidget* window, const QString& text);

// Moves a dialog so that its centre lies on its owner's centre, in whole pixels.
void centreOnOwner(QWidget& dialog, const QWidget* owner);

} // namespace lumora
