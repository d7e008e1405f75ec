#include "vl/foundation/ColorProgress.h"

#include "platform/RuntimeError.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QFrame>
#include <QPalette>
#include <algorithm>

namespace vl {

namespace {

using platform::ui::pixelsToTwips;
using platform::ui::twipsToPixels;

constexpr quint32 kSystemColorFlag = 0x80000000;

// The palette role that stands in for each system colour index (0 scroll bars .. 24 tool-tip back).
constexpr QPalette::ColorRole kSystemColorRoles[] = {
    QPalette::Button,          // 0 scroll bar
    QPalette::Dark,            // 1 desktop
    QPalette::Highlight,       // 2 active caption
    QPalette::Mid,             // 3 inactive caption
    QPalette::Window,          // 4 menu
    QPalette::Base,            // 5 window background
    QPalette::Shadow,          // 6 window frame
    QPalette::WindowText,      // 7 menu text
    QPalette::Text,            // 8 window text
    QPalette::HighlightedText, // 9 caption text
    QPalette::Button,          // 10 active border
    QPalette::Button,          // 11 inactive border
    QPalette::Dark,            // 12 application workspace
    QPalette::Highlight,       // 13 highlight
    QPalette::HighlightedText, // 14 highlighted text
    QPalette::Button,          // 15 button face
    QPalette::Dark,            // 16 button shadow
    QPalette::PlaceholderText, // 17 grey text
    QPalette::ButtonText,      // 18 button text
    QPalette::Mid,             // 19 inactive caption text
    QPalette::Light,           // 20 button highlight
    QPalette::Shadow,          // 21 3D dark shadow
    QPalette::Midlight,        // 22 3D light
    QPalette::ToolTipText,     // 23 tool-tip text
    QPalette::ToolTipBase,     // 24 tool-tip background
};

void fillWith(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

} // namespace

QColor ColorProgress::toQColor(quint32 color) {
    if (color & kSystemColorFlag) {
        const quint32 index = color & ~kSystemColorFlag;
        const QPalette palette = QApplication::palette();
        if (index < std::size(kSystemColorRoles))
            return palette.color(kSystemColorRoles[index]);
        return palette.color(QPalette::Window);
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

ColorProgress::ColorProgress(QWidget* parent) : QWidget(parent) {
    m_picBack = new QFrame(this);
    m_picBack->setObjectName(QStringLiteral("picBack"));
    m_picBack->setAutoFillBackground(true);
    m_picFront = new QWidget(m_picBack);
    m_picFront->setObjectName(QStringLiteral("picFront"));
    m_picFront->setAutoFillBackground(true);

    // The control never gets less than 100 twips of inner width or height.
    const int least = twipsToPixels(100);
    setMinimumSize(least, least);

    applyFrame();
    fillWith(m_picBack, toQColor(m_backColor));
    fillWith(m_picFront, toQColor(m_foreColor));
    layoutBar();
}

void ColorProgress::setBackColor(quint32 color) {
    m_backColor = color;
    fillWith(m_picBack, toQColor(color));
}

void ColorProgress::setForeColor(quint32 color) {
    m_foreColor = color;
    fillWith(m_picFront, toQColor(color));
}

void ColorProgress::setBorderStyle(int style) {
    m_borderStyle = style;
    applyFrame();
}

void ColorProgress::setAppearance(int appearance) {
    m_appearance = appearance;
    applyFrame();
}

void ColorProgress::applyFrame() {
    if (m_borderStyle == 0) {
        m_picBack->setFrameStyle(QFrame::NoFrame);
    } else if (m_appearance == 0) {
        m_picBack->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_picBack->setLineWidth(1);
    } else {
        m_picBack->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_picBack->setLineWidth(2);
    }
    layoutBar();
}

void ColorProgress::setValue(int value) {
    const QString source = QStringLiteral("ColorProgress");
    if (value > m_max)
        throw platform::RuntimeError(kErrOverMax, QStringLiteral("The value of Color Progress is over Max Limit"),
                                     source);
    if (value < m_min)
        throw platform::RuntimeError(
            kErrUnderMin, QStringLiteral("The value of Color Progress is small than the Min limit."), source);
    m_value = value;
    setBarWidth(value > m_min ? shareTwips() : 0);
}

void ColorProgress::setMax(int max) {
    m_max = max;
    if (m_value == m_min) {
        setBarWidth(0);
        return;
    }
    if (max < m_value)
        m_value = max;
    setBarWidth(shareTwips() + kBarOverlap);
}

void ColorProgress::setMin(int min) {
    m_min = min;
    if (min < m_value) {
        setBarWidth(shareTwips() + kBarOverlap);
    } else {
        m_value = min;
        setBarWidth(0);
    }
}

void ColorProgress::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_picBack->setGeometry(rect());
    setBarWidth(m_value == m_min ? 0 : shareTwips() + kBarOverlap);
}

double ColorProgress::innerWidthTwips() const {
    return pixelsToTwips(m_picBack->contentsRect().width());
}

double ColorProgress::shareTwips() const {
    const double w = innerWidthTwips();
    const double range = double(m_max) - double(m_min); // in double: Max - Min can leave 32 bits
    const double done = double(m_value) - double(m_min);
    // An empty or reversed range has no share to show: the bar is full whenever Value is above Min.
    if (range <= 0)
        return done > 0 ? w : 0;
    return std::clamp(w / range * done, 0.0, w);
}

void ColorProgress::setBarWidth(double twips) {
    m_barWidth = twips;
    layoutBar();
}

void ColorProgress::layoutBar() {
    // picFront starts 10 twips left of the inner edge; only the part inside the inner area shows, so it
    // is placed as that visible part.
    const QRect inner = m_picBack->contentsRect();
    const int visible = std::clamp(twipsToPixels(kBarLeft + m_barWidth), 0, inner.width());
    const int height = std::max(0, twipsToPixels(pixelsToTwips(inner.height()) - kBarHeightLoss));
    m_picFront->setGeometry(inner.left(), inner.top(), visible, height);
    m_picFront->setVisible(visible > 0 && height > 0);
}

} // namespace vl
