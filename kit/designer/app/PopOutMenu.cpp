#include "kit/designer/app/PopOutMenu.h"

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
    auto* item = new TFelButton(this);
    item->setObjectName(QLatin1String(name));
    item->move(left, top);
    const QString stem = folder + base;
    item->SetImageNormal(stem + QStringLiteral(".bmp"));
    item->SetImageOver(stem + QStringLiteral("_g.bmp"));
    item->SetImagePressed(stem + QStringLiteral("_h.bmp"));
    item->SetImageDisabled(stem + QStringLiteral("_d.bmp"));
    item->ShowState(0);
    return item;
}

void TPopOutMenu::setSkin(const QString& file, int kind, KColor invisible) {
    Skin()->SetFileName(file);
    Skin()->SetKind(kind);
    Skin()->SetInvisibleColor(invisible);
    SetAlphaThreshold(100);
    SetShape(fsAlpha);
    const QImage& skin = Skin()->GetBitmap();
    resize(skin.size());
    // A window not shown yet gets its resize event only when shown; its shape must fit now.
    if (testAttribute(Qt::WA_PendingResizeEvent))
        Resized();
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
