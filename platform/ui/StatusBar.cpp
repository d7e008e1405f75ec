/*
 * Lays out a row of text panels, with other widgets optionally placed over them. Panels are
 * addressed from 1, and checked() turns that number into a list position for the accessors.
 * Changes to a panel's width, visibility or spring flag are only stored, then relayout()
 * recomputes the rectangles, as it does after a resize. Overlays follow from those rectangles, so
 * they are positioned last.
 */
#include "platform/ui/StatusBar.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <stdexcept>

namespace platform::ui {

namespace {
constexpr int kGap = 2;   // between panels
constexpr int kInset = 2; // between a panel's edge and a widget placed over it
} // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setControlKind(this, QStringLiteral("StatusBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int StatusBar::addPanel(const QString& text, int width) {
    // Refused before the label is created, so a bad width leaves no stray child widget behind.
    if (width < 0)
        throw std::invalid_argument("StatusBar " + objectName().toStdString() + ": a panel width cannot be negative");
    Panel p;
    p.label = new QLabel(text, this);
    p.label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    p.label->setMargin(1);
    p.label->setTextFormat(Qt::PlainText);
    p.width = width;
    // Below anything placed over the panels; lowering rather than raising the overlays leaves the
    // order of the window's named controls alone.
    p.label->lower();
    m_panels.append(p);
    relayout();
    return panelCount();
}

// Maps 1 to panelCount() onto 0 to panelCount() - 1 and throws for anything else, including 0.
int StatusBar::checked(int index) const {
    if (index < 1 || index > panelCount())
        throw std::out_of_range("StatusBar " + objectName().toStdString() + ": no panel with the index " +
                                std::to_string(index));
    return index - 1;
}

QString StatusBar::panelText(int index) const {
    return m_panels[checked(index)].label->text();
}

void StatusBar::setPanelText(int index, const QString& text) {
    // Needs no relayout(), because panel widths do not depend on the text.
    m_panels[checked(index)].label->setText(text);
}

int StatusBar::panelWidth(int index) const {
    return m_panels[checked(index)].width;
}

void StatusBar::setPanelWidth(int index, int width) {
    const int i = checked(index);
    if (width < 0)
        throw std::invalid_argument("StatusBar " + objectName().toStdString() + ": a panel width cannot be negative");
    m_panels[i].width = width;
    relayout();
}

bool StatusBar::isPanelVisible(int index) const {
    return m_panels[checked(index)].visible;
}

void StatusBar::setPanelVisible(int index, bool visible) {
    m_panels[checked(index)].visible = visible;
    relayout();
}

bool StatusBar::isPanelSpring(int index) const {
    return m_panels[checked(index)].spring;
}

void StatusBar::setPanelSpring(int index, bool spring) {
    m_panels[checked(index)].spring = spring;
    relayout();
}

QRect StatusBar::panelRect(int index) const {
    return m_panels[checked(index)].rect;
}

void StatusBar::placeOver(QWidget* overlay, int index) {
    // Called only for its throw, before anything changes; the overlay keeps the index counted from
    // 1.
    checked(index);
    if (!overlay)
        throw std::invalid_argument("StatusBar " + objectName().toStdString() + ": no widget to place");
    // Forget widgets that are gone, and an earlier placing of this one.
    m_overlays.removeIf([overlay](const Overlay& o) { return !o.widget || o.widget == overlay; });
    // Panel rectangles are in the bar's coordinates, so the overlay must be its child for
    // setGeometry() to fit.
    if (overlay->parentWidget() != this) {
        const bool hidden = overlay->isHidden();
        overlay->setParent(this);
        // setParent hides a widget; keep the visibility its owner chose.
        overlay->setHidden(hidden);
    }
    m_overlays.append({overlay, index});
    relayout();
}

QSize StatusBar::sizeHint() const {
    // Spring panels count with their set width, the least they get in relayout().
    int width = 0;
    for (const Panel& p : m_panels) {
        if (p.visible)
            width += p.width + kGap;
    }
    return {width, fontMetrics().height() + 10};
}

void StatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void StatusBar::relayout() {
    int fixed = 0;
    int springs = 0;
    for (const Panel& p : m_panels) {
        if (!p.visible)
            continue;
        fixed += p.width + kGap;
        if (p.spring)
            ++springs;
    }
    // The room the panels leave is shared by the spring panels; the first ones get the odd pixels.
    const int spare = std::max(0, width() - fixed);
    // In a bar 301 wide with panels of 50, 100 and 60, the last two springs, fixed is 216 and
    // spare 85. Each spring gains 42 and the first takes the odd pixel, giving 143 and 102.
    int extraLeft = springs > 0 ? spare % springs : 0;
    int x = 0;
    for (Panel& p : m_panels) {
        if (!p.visible) {
            p.rect = QRect();
            p.label->hide();
            continue;
        }
        int w = p.width;
        if (p.spring) {
            // Cannot divide by zero: a visible spring panel was counted in the first loop.
            w += spare / springs;
            if (extraLeft > 0) {
                ++w;
                --extraLeft;
            }
        }
        p.rect = QRect(x, 0, w, height());
        p.label->setGeometry(p.rect);
        // A label added once the bar is on screen stays hidden until shown explicitly.
        p.label->show();
        x += w + kGap;
    }
    for (const Overlay& o : m_overlays) {
        if (!o.widget || o.index > panelCount())
            continue;
        const QRect r = m_panels[o.index - 1].rect;
        // A hidden panel has an empty rectangle; its overlay keeps its last geometry and its own
        // visibility.
        if (r.isEmpty())
            continue;
        o.widget->setGeometry(r.adjusted(kInset, kInset, -kInset, -kInset));
    }
}

} // namespace platform::ui
