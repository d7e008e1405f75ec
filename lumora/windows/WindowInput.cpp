#include "lumora/windows/MainWindow.h"

// Resizing, painting from the back buffers, keys, mouse, wheel and dropped files.
namespace lumora {

LRESULT MainWindow::onSize() {
    return 0;
}

LRESULT MainWindow::onPaint(const PaintContext& context) {
    Q_UNUSED(context);
    return 0;
}

LRESULT MainWindow::onPaintIconField(int kind) {
    Q_UNUSED(kind);
    return 0;
}

LRESULT MainWindow::onPaintTextPane() {
    return 0;
}

LRESULT MainWindow::onPaintEmailPane(int kind) {
    Q_UNUSED(kind);
    return 0;
}

LRESULT MainWindow::onKeyDown(int virtualKey) {
    Q_UNUSED(virtualKey);
    return 0;
}

LRESULT MainWindow::onKeyUp(int virtualKey) {
    Q_UNUSED(virtualKey);
    return 0;
}

LRESULT MainWindow::onChar(int character) {
    Q_UNUSED(character);
    return 0;
}

LRESULT MainWindow::onMouseMove(LPARAM point) {
    Q_UNUSED(point);
    return 0;
}

LRESULT MainWindow::onLButtonDown(LPARAM point) {
    Q_UNUSED(point);
    return 0;
}

LRESULT MainWindow::onLButtonUp(LPARAM point) {
    Q_UNUSED(point);
    return 0;
}

LRESULT MainWindow::onLButtonDblClk(LPARAM point) {
    Q_UNUSED(point);
    return 0;
}

LRESULT MainWindow::onRButtonDown(LPARAM point) {
    Q_UNUSED(point);
    return 0;
}

LRESULT MainWindow::onRButtonUp(LPARAM point) {
    Q_UNUSED(point);
    return 0;
}

LRESULT MainWindow::onMouseWheel(int delta) {
    Q_UNUSED(delta);
    return 0;
}

LRESULT MainWindow::onDropFiles(const QStringList& files) {
    Q_UNUSED(files);
    return 0;
}

int MainWindow::Folders_CanDropEmail(int folderIndex) const {
    Q_UNUSED(folderIndex);
    return 0;
}

} // namespace lumora
