#pragma once

#include <QWidget>

namespace lumora {

class MainWindow;

// The main window's client area. It holds no controls: it hands Qt's paint, size, key, mouse, wheel and
// drop events to the window's handlers (onPaint, onSize, onKeyDown, ...).
class MainClientArea : public QWidget {
    Q_OBJECT
public:
    explicit MainClientArea(MainWindow& window);

    // The virtual-key number of a Qt key; 0 for keys the window does not take.
    static int virtualKey(int qtKey);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    MainWindow& m_window;
};

} // namespace lumora
