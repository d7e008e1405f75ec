/*
 * Skins a frameless top-level window and centres it on the primary screen; the position is worked
 * out after TakeSkin, from the width and height the window has then.
 */
#include "kit/designer/app/MainAbout.h"

#include "kit/core/KitDir.h"
#include "kit/designer/app/DesignerSkins.h"

#include <QGuiApplication>
#include <QScreen>

namespace kit {

TMainAbout::TMainAbout(QWidget* parent) : TFelForm(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MainAbout"));
    TakeSkin(this, KitPath(QStringLiteral("\\data\\interface\\MainAbout.BMP")), 4, 255, 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
}

} // namespace kit
