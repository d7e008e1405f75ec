#include "kit/designer/CoolBrowser.h"

#include "kit/designer/XFBrowser.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace kit {

static QPointer<TNewShape> g_frame;

TNewShape::TNewShape(QWidget* parent) : QWidget(parent) {
    g_frame = this;
}
TNewShape::~TNewShape() = default;
TNewShape* TNewShape::Instance() {
    if (!g_frame)
        g_frame = new TNewShape;
    return g_frame;
}
void TNewShape::SetColor(KColor color) {
    m_color = color;
}
void TNewShape::SetStayOnTop(bool) {}
bool TNewShape::StayOnTop() const {
    return false;
}
void TNewShape::paintEvent(QPaintEvent*) {}
void TNewShape::resizeEvent(QResizeEvent*) {}
void TNewShape::keyPressEvent(QKeyEvent*) {}
void TNewShape::mousePressEvent(QMouseEvent*) {}
void TNewShape::mouseMoveEvent(QMouseEvent*) {}
void TNewShape::mouseReleaseEvent(QMouseEvent*) {}

TAddCursor::TAddCursor(QWidget* parent) : TFelForm(parent), Timer(new QTimer(this)) {}
void TAddCursor::TimerTimer() {}
bool TAddCursor::Execute() {
    return false;
}
void TAddCursor::showEvent(QShowEvent*) {}
void TAddCursor::mouseReleaseEvent(QMouseEvent*) {}

TCoolBrowser::TCoolBrowser(TXFBrowser* project, QWidget* parent)
    : TFelForm(parent), LeftShape(new QWidget(this)), RightShape(new QWidget(this)), TopShape(new QWidget(this)),
      BottomShape(new QWidget(this)), WebSpace(new QLabel(this)), m_project(project) {}
TCoolBrowser::~TCoolBrowser() = default;
void TCoolBrowser::FrameControl(QWidget*) {}
void TCoolBrowser::SelectControl(QWidget* control) {
    Selected = control;
}
void TCoolBrowser::SetInsets(const KRect& rect) {
    Insets = rect;
}
void TCoolBrowser::SetHelperColor(KColor) {}
QWidget* TCoolBrowser::ControlOf(const TXFFel* object) const {
    return m_controls.value(object);
}
TXFFel* TCoolBrowser::ObjectOf(const QWidget* control) const {
    return m_objects.value(control);
}
void TCoolBrowser::SyncControls() {}
void TCoolBrowser::UpdateControl(TXFFel*) {}
void TCoolBrowser::ShowPanels() {}
void TCoolBrowser::HidePanels() {}
void TCoolBrowser::FormKeyDown(QWidget*, int, Qt::KeyboardModifiers) {}
void TCoolBrowser::ControlMouseDown(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCoolBrowser::ControlMouseDownLayer(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCoolBrowser::ControlMouseMove(QWidget*, Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TCoolBrowser::ControlMouseMoveLayer(QWidget*, Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TCoolBrowser::StartMoveItemLayer(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCoolBrowser::ShapeMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCoolBrowser::ShapeMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TCoolBrowser::ShapeMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCoolBrowser::InnerDown(QWidget*, Qt::MouseButton, int, int) {}
void TCoolBrowser::InnerMove(QWidget*, int, int) {}
void TCoolBrowser::InnerUp() {}
void TCoolBrowser::WMMove() {}
void TCoolBrowser::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
}
void TCoolBrowser::keyPressEvent(QKeyEvent* event) {
    TFelForm::keyPressEvent(event);
}
void TCoolBrowser::moveEvent(QMoveEvent* event) {
    TFelForm::moveEvent(event);
}
bool TCoolBrowser::event(QEvent* event) {
    return TFelForm::event(event);
}

} // namespace kit
