/*
 * Passes calls from the engine's three window interfaces to the main window, which does the work
 * and holds the state. The calls go straight through on the caller's thread, except the new-mail
 * tray update, which is queued to the window's event loop.
 */
#include "lumora/windows/WindowHosts.h"

#include "lumora/engine/Mailbox.h"
#include "lumora/windows/MainWindow.h"

#include <QMetaObject>

namespace lumora {

void WindowAccountHost::setWaitCursor(bool wait) {
    m_window.setWaitCursor(wait);
}

void WindowAccountHost::setMenuItemChecked(int submenuPosition, bool checked) {
    m_window.setAccountMenuItemChecked(submenuPosition, checked);
}

void WindowAccountHost::openInFolder() {
    m_window.openInFolder();
}

void WindowAccountHost::setWindowIcon(int resource) {
    m_window.setWindowIconResource(resource);
}

void WindowAccountHost::setTrayIcon(bool unread) {
    m_window.setTrayIconUnread(unread);
}

void WindowAccountHost::setCaption(const QString& caption) {
    m_window.setCaptionText(caption);
}

void WindowAccountHost::redraw() {
    m_window.redrawPanes();
}

void WindowFilingHost::setClassIcon(int resource) {
    m_window.setWindowIconResource(resource);
}

void WindowFilingHost::postTrayNewMail() {
    // The queued call returns at once and runs later on the window's thread. Naming the window as
    // context makes Qt drop the call if the window is destroyed first, and capturing the window's
    // pointer instead of this lets the host itself be gone by then.
    QMetaObject::invokeMethod(
        &m_window, [window = &m_window] { window->updateTrayIcon(TrayOperation::Change, true); }, Qt::QueuedConnection);
}

void WindowFilingHost::queueSound(const QString& path) {
    m_window.queueSound(path);
}

void WindowMailboxHooks::repaint(int pane, int kind) {
    m_window.repaintPane(pane, kind);
}

void WindowMailboxHooks::pushUndo(const IconUndo& record) {
    m_window.pushIconUndo(record);
}

void WindowMailboxHooks::learnJunk(const Email& email, bool junk) {
    m_window.learnJunkMove(email, junk);
}

void WindowMailboxHooks::emailShown(Email& email, bool inSearchFolder) {
    m_window.onEmailShown(email, inSearchFolder);
}

void WindowMailboxHooks::newMailSeen() {
    m_window.onNewMailSeen();
}

} // namespace lumora
