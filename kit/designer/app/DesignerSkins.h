#pragma once

#include "kit/skin/FelForm.h"

#include <QString>

// What the designer's skinned windows share: a picture button made in one call, and a window that
// takes its skin picture's size and is cut to the picture's opaque pixels.
namespace kit {

// A picture button at (left, top) showing `folder` + each picture name for normal, pointer over,
// pressed and disabled.
TFelButton* MakePictureButton(QWidget* parent, const char* name, int left, int top, const QString& folder,
                              const QString& normal, const QString& over, const QString& pressed,
                              const QString& disabled);

// Gives `form` the skin `file` of transparency `kind` (with `invisible` for kind 4), cut to the pixels
// whose alpha is above `threshold`, and the picture's size.
void TakeSkin(TFelForm* form, const QString& file, int kind, KColor invisible, int threshold);

} // namespace kit
