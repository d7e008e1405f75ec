#include "kit/designer/app/MainAbout.h"

#include "kit/skin/KitDir.h"

#include <QGuiApplication>
#include <QScreen>

namespace kit {

TMainAbout::TMainAbout(QWidget* parent) : TFelForm(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MainAbout"));
    Skin()->SetFileName(KitPath(QStringLiteral("\\data\\interface\\MainAbout.BMP")));
    Skin()->SetKind(4);
    Skin()->SetInvisibleColor(255);
    SetShape(fsAlpha);
    const QImage& skin = Skin()->GetBitmap();
    resize(skin.size());
    if (testAttribute(Qt::WA_PendingResizeEvent))
        Resized();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
}

} // namespace kit
