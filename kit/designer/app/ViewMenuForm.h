#pragma once

#include "kit/designer/app/PopOutMenu.h"

// The View menu of the designer's main window.
namespace kit {

class TViewMenuForm : public TPopOutMenu {
    Q_OBJECT
public:
    explicit TViewMenuForm(TMainForm* main);

    TFelButton* SelectBut;
    TFelButton* VStatesBut;
    TFelButton* ScanningBut;
    TFelButton* HomepageBut;
    TFelButton* OptionsBut;
    TFelButton* HelpBut;
};

} // namespace kit
