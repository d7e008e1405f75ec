#pragma once

#include "kit/designer/app/PopOutMenu.h"

// The File menu of the designer's main window.
namespace kit {

class TFileMenuForm : public TPopOutMenu {
    Q_OBJECT
public:
    explicit TFileMenuForm(TMainForm* main);

    TFelButton* NewBut;
    TFelButton* OpenBut;
    TFelButton* SaveBut;
    TFelButton* SaveAsBut;
    TFelButton* ImportBut;
    TFelButton* ExportBut;
    TFelButton* BuildBut;
    TFelButton* ExitBut;

    void OptionsButClick();

private:
    // Hides the menu and repaints the main window before one of its commands runs.
    void hideFirst();
};

} // namespace kit
