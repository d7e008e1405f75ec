#pragma once

#include <QString>

namespace platform::ui {

// A title as the desktop shows it. The desktop adds the program's name to every title that does not end
// with it: "<program> - [<child>]" (the main window's title with a maximised child) is shown as
// "<child> - <program>" rather than naming the program twice; any other title is left as it is.
QString desktopTitle(const QString& title);

} // namespace platform::ui
