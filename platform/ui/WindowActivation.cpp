/*
 * Brings a window to the front, directly or on request from another program:
 * activateWindowTitled() sends the activate message to the instance named by the title, and
 * serveActivation() answers it there.
 */
#include "platform/ui/WindowActivation.h"

#include <QWidget>

namespace platform::ui {

void activateWindow(QWidget* window) {
    if (!window)
        return;
    // Removes just the minimised bit, since show() alone would leave the window minimised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

bool activateWindowTitled(const QString& title, int timeoutMs) {
    return SingleInstance::send(title, QString::fromLatin1(SingleInstance::kActivate), timeoutMs);
}

void serveActivation(QWidget* window, SingleInstance* instance) {
    if (!window || !instance)
        return;
    // The window is the connection's context: once it is gone, nothing is called.
    QObject::connect(instance, &SingleInstance::messageReceived, window, [window](const QString& message) {
        if (message == QLatin1String(SingleInstance::kActivate))
            activateWindow(window);
    });
}

} // namespace platform::ui
