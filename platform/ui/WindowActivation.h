#pragma once

#include "platform/SingleInstance.h"

#include <QString>

class QWidget;

// "Activate the window titled X" between programs: the program that owns the window listens on the
// local socket named after the title (its SingleInstance) and brings the window forward when asked.
namespace platform::ui {

// Brings `window` to the front: shown, no longer minimised (a maximised window stays maximised),
// raised above the program's other windows and given the focus.
void activateWindow(QWidget* window);

// Asks the program that owns the window titled `title` to bring it to the front. True when a program
// answered; false when none runs under that title.
bool activateWindowTitled(const QString& title, int timeoutMs = SingleInstance::kDefaultTimeoutMs);

// Brings `window` to the front whenever `instance` (acquired under the window's title) receives
// "activate". Ends with the window or the instance.
void serveActivation(QWidget* window, SingleInstance* instance);

} // namespace platform::ui
