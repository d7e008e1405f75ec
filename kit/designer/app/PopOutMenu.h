#pragma once

#include "kit/skin/FelForm.h"

#include <QString>

class QTimer;

// The designer's pop-out menus: small skinned windows of picture buttons that the main window's File
// and View buttons open, and that hide as soon as the mouse pointer leaves them.
namespace kit {

class TMainForm;

class TPopOutMenu : public TFelForm {
    Q_OBJECT
public:
    // The menus check where the pointer is this often.
    static constexpr int kWatchIntervalMs = 30;

    QTimer* Timer;

    // Hides the menu when the pointer stands outside it (the timer's tick).
    void TimerTimer();

protected:
    TPopOutMenu(TMainForm* main, Qt::WindowFlags flags);
    // An item: a picture button at (left, top) with the pictures `folder` + base + ".bmp", "_g.bmp"
    // (pointer over it), "_h.bmp" (pressed) and "_d.bmp" (disabled).
    TFelButton* addItem(const char* name, const QString& folder, const QString& base, int left, int top);
    // Takes the skin picture's size, cut to its opaque pixels.
    void setSkin(const QString& file, int kind, KColor invisible);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    TMainForm* m_main;
};

} // namespace kit
