/*
 * Turns Qt's events on the client area into calls of the main window's handlers, with keys as
 * virtual-key numbers and the mouse as whole-pixel points. It keeps no input state of its own, so
 * things like held keys or a running drag are for the window to track. A key press can give two
 * calls, first the key-down and then its characters. File drags are judged by localFiles at each
 * stage, and the paths reach the window only on the drop.
 */
#include "lumora/windows/MainClientArea.h"

#include "lumora/windows/MainWindow.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>
#include <QWheelEvent>

#include <cstdint>

namespace lumora {

namespace {

// Web addresses in the data are skipped, so a drag of one file and one http link gives one path.
// An empty result means there is nothing to take, and the drag handlers then leave the event
// unaccepted.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

} // namespace

MainClientArea::MainClientArea(MainWindow& window) : QWidget(&window), m_window(window) {
    setObjectName(QStringLiteral("clientArea"));
    setMouseTracking(true);
    // A plain QWidget takes no focus, and without it no key events would arrive here.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Every pixel comes from the panes' back buffers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

int MainClientArea::virtualKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; both are the same key to the window, which learns of
    // Shift from its own key-down.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        // For digits and capital letters Qt's key codes equal the virtual-key numbers, for example
        // 65 for A, so they pass unchanged. Other keys, such as F1, give 0 and cause no onKeyDown
        // or onKeyUp.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return qtKey; // '0' to '9'
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            return qtKey; // 'A' to 'Z'
        return 0;
    }
}

void MainClientArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The painter lives only for this call, so onPaint must not keep the context's pointer.
    PaintContext context{&painter, event->rect()};
    m_window.onPaint(context);
}

void MainClientArea::resizeEvent(QResizeEvent*) {
    m_window.onSize();
}

void MainClientArea::keyPressEvent(QKeyEvent* event) {
    // Pressing A without Shift gives onKeyDown(65) and then onChar(97). Auto-repeated presses are
    // not filtered, so a held key repeats both calls.
    if (const int key = virtualKey(event->key()))
        m_window.onKeyDown(key);
    // The characters a key types follow its key-down, as the platform translates them. Delete types
    // nothing (some platforms give it the DEL character).
    if (event->key() == Qt::Key_Delete)
        return;
    // Characters go out one UTF-16 unit at a time, so one beyond U+FFFF arrives as two onChar
    // calls.
    for (const QChar c : event->text())
        if (c.unicode() != 0)
            m_window.onChar(c.unicode());
}

void MainClientArea::keyReleaseEvent(QKeyEvent* event) {
    // While a key is held, Qt can send a release before each repeated press. Only the real release
    // may count, or a held key would seem to be let go again and again.
    if (event->isAutoRepeat())
        return;
    if (const int key = virtualKey(event->key()))
        m_window.onKeyUp(key);
}

void MainClientArea::mouseMoveEvent(QMouseEvent* event) {
    m_window.onMouseMove(event->position().toPoint());
}

void MainClientArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_window.onLButtonDown(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        m_window.onRButtonDown(event->position().toPoint());
}

void MainClientArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_window.onLButtonUp(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        m_window.onRButtonUp(event->position().toPoint());
}

// Qt sends this event in place of the second press. The right button has no double-click handler,
// so its second press goes on as an ordinary button-down and the release that follows still has
// its partner.
void MainClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_window.onLButtonDblClk(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        m_window.onRButtonDown(event->position().toPoint());
}

void MainClientArea::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A purely horizontal scroll has no vertical part and is dropped.
    if (delta == 0)
        return;
    // A distance past what 16 bits hold wraps as it always has.
    m_window.onMouseWheel(std::int16_t(delta));
}

// Qt sends no move or drop for a drag that is refused here.
void MainClientArea::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainClientArea::dragMoveEvent(QDragMoveEvent* event) {
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainClientArea::dropEvent(QDropEvent* event) {
    QStringList files = localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    m_window.onDropFiles(files);
    event->acceptProposedAction();
}

bool MainClientArea::focusNextPrevChild(bool) {
    // Tab is a character of the email being written, never a focus move.
    return false;
}

} // namespace lumora
