#pragma once

#include "kit/skin/FelForm.h"

// The picture the designer shows at start until the user first reaches for the File menu.
namespace kit {

class TMainAbout : public TFelForm {
    Q_OBJECT
public:
    explicit TMainAbout(QWidget* parent = nullptr);
};

} // namespace kit
