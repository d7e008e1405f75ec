/*
 * Gives a pop-out menu its frameless window, its picture buttons and a timer that runs while it is
 * shown and hides it once the pointer is outside its frame.
 */
#include "kit/designer/app/PopOutMenu.h"

#include "kit/designer/app/DesignerSkins.h"
#include "kit/designer/app/MainForm.h"

#include <QCursor>
#include <QTimer>

namespace kit {

TPopOutMenu::TPopOutMenu(TMainForm* main, Qt::WindowFlags flags)
    : TFelForm(main, Qt::Window | Qt::FramelessWindowHint | flags), m_main(main) {
    Timer = new QTimer(this);
    Timer->setInterval(kWatchIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TPopOutMenu::TimerTimer);
}

TFelButton* TPopOutMenu::addItem(const char* name, const QString& folder, const QString& base, int left, int top) {
    return MakePictureButton(this, name, left, top, folder + base, QStringLiteral(".bmp"), QStringLiteral("_g.bmp"),
                             QStringLiteral("_h.bmp"), QStringLiteral("_d.bmp"));
}

void TPopOutMenu::setSkin(const QString& file, int kind, KColor invisible) {
    TakeSkin(this, file, kind, invisible, 100);
}

void TPopOutMenu::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
    Timer->start();
}

void TPopOutMenu::hideEvent(QHideEvent* event) {
    Timer->stop();
    TFelForm::hideEvent(event);
}

void TPopOutMenu::TimerTimer() {
    if (!frameGeometry().contains(QCursor::pos())) {
        Timer->stop();
        hide();
    }
}

} // namespace kit
