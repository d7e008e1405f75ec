/*
 * Styles a label as a link and turns a left press and release over it into clicked(). In hover
 * mode the enter and leave events switch the underline; otherwise it stays on.
 */
#include "platform/ui/LinkLabel.h"

#include <QColor>
#include <QEnterEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPalette>

namespace platform::ui {

LinkLabel::LinkLabel(QWidget* parent) : LinkLabel(QString(), parent) {}

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(p);
    setUnderlined(true);
}

void LinkLabel::setUnderlineOnHoverOnly(bool hoverOnly) {
    m_hoverOnly = hoverOnly;
    // underMouse() keeps the line when hover mode is turned on with the mouse already over the
    // label.
    setUnderlined(!hoverOnly || underMouse());
}

void LinkLabel::setUnderlined(bool underlined) {
    QFont f = font();
    f.setUnderline(underlined);
    setFont(f);
}

void LinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (m_hoverOnly)
        setUnderlined(true);
}

void LinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    if (m_hoverOnly)
        setUnderlined(false);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    // Accepting the press makes the matching release arrive here even when the mouse has moved
    // away, which is why the release checks rect().
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace platform::ui
