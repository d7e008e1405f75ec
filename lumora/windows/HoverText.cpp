/*
 * Shows the hover text of one clickable line in a small tool-tip window near the pointer. showArea
 * copies the text out of the caller's list and keeps the index, and paintEvent draws from that
 * kept state. hideText clears both, and is reached from an index out of range, from the mouse
 * touching the strip and from the filter on the owner.
 */
#include "lumora/windows/HoverText.h"

#include "lumora/windows/PaneGraphics.h"

#include <QColor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace lumora {

namespace {
const QColor kHoverBackground(255, 255, 180);
} // namespace

HoverText::HoverText(QWidget* owner, const QFont& font)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_font(font),
      m_widths(Fonts_CharWidths(font)) {
    setObjectName(QStringLiteral("HoverText"));
    // If showing the strip activated it, the owner would get WindowDeactivate and eventFilter
    // would hide the strip again.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Lets a move with no button held reach mouseMoveEvent.
    setMouseTracking(true);
    resize(88, kHeight);
    if (owner)
        owner->installEventFilter(this);
}

int HoverText::widthFor(const QString& text) const {
    return Fonts_TextWidth(m_widths, m_font, text) + 12;
}

void HoverText::showArea(int index, const QList<HotArea>& areas, QWidget* client, const QPoint& mouse) {
    if (index < 0 || index >= areas.size() || !client) {
        hideText();
        return;
    }
    const HotArea& area = areas[index];
    m_index = index;
    m_text = area.hoverText;
    // Just right of and below the pointer, never left of the line's end nor above the line's foot.
    const QPoint at(std::min(area.right - 20, mouse.x()) + 12, std::max(mouse.y(), area.bottom) + 4);
    // With area.right 200, area.bottom 60 and the mouse at (300, 50), the corner is (180 + 12, 60
    // + 4) = (192, 64) in the client, mapped to the screen because this is a top-level window.
    setGeometry(QRect(client->mapToGlobal(at), QSize(widthFor(m_text), kHeight)));
    if (!isVisible())
        show();
    update();
    repaint();
}

void HoverText::hideText() {
    m_index = -1;
    m_text.clear();
    hide();
}

void HoverText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kHoverBackground);
    if (m_index < 0)
        return;
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignHCenter | Qt::AlignTop, m_text);
}

void HoverText::mouseMoveEvent(QMouseEvent*) {
    hideText();
}

void HoverText::mousePressEvent(QMouseEvent*) {
    hideText();
}

bool HoverText::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            if (isVisible())
                hideText();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lumora
