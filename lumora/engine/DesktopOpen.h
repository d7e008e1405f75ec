#pragma once

#include <QString>

// Handing an attachment, a folder or a web address to the desktop, and saying so when the desktop cannot
// open it.
namespace lumora {

// Hands `pathOrUrl` to the desktop's opener. When there is no opener, or the opener finds no program for it
// (which it tells only later, when it ends), a box names `shownName` and the reason. The later box is shown
// from the event loop once the opener's report has been taken, never inside it. True when the opener was
// started.
bool Desktop_Open(const QString& pathOrUrl, const QString& shownName);

// The text of that box.
QString Desktop_NotOpenedText(const QString& shownName, const QString& reason);

} // namespace lumora
