/*
 * Creates a window's widgets and places them in twips. The creators go through make(), which names
 * the control and sets its caption and index, and then add what sets the kind apart, such as
 * wrapping, a tool tip or a frame shape. The placing functions convert between twips and the
 * pixels Qt stores, and keep no record of the twips given, so a measure read back is derived from
 * pixels. An empty-list notice is a label on the list's viewport, paired with an event filter that
 * recentres it when the viewport is resized.
 */
#include "platform/ui/Build.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace platform::ui {

QLabel* wrappedLabel(QWidget* parent, const QString& name, const QString& caption, int index) {
    auto* label = make<QLabel>(parent, name, caption, index);
    label->setWordWrap(true);
    return label;
}

namespace {

// Keeps a notice across the middle of a scroll area's viewport.
class NoticePlacer : public QObject {
public:
    // The placer is a child of the notice, and the notice a child of the viewport, so both go when
    // the viewport does and nobody has to delete them. The first place() is needed because no
    // resize event may follow.
    NoticePlacer(QWidget* viewport, QLabel* notice) : QObject(notice), m_viewport(viewport), m_notice(notice) {
        viewport->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_viewport && event->type() == QEvent::Resize)
            place();
        // Returning false lets the viewport still handle its own resize.
        return false;
    }

private:
    // Centres the notice vertically, but never above the margin. In a viewport of 300 by 200 a
    // notice 40 high gets width 300 - 24 = 276 and top (200 - 40) / 2 = 80; in one only 30 high
    // the sum gives -5, so the top stays at 12.
    void place() {
        const int margin = 12;
        const int width = std::max(0, m_viewport->width() - 2 * margin);
        // QLabel gives -1 here when its height does not depend on its width, hence the lower bound
        // of 0 on the height below.
        const int height = m_notice->heightForWidth(width);
        m_notice->setGeometry(margin, std::max(margin, (m_viewport->height() - height) / 2), width,
                              std::max(height, 0));
    }
    QWidget* m_viewport;
    QLabel* m_notice;
};

} // namespace

QLabel* emptyNotice(QAbstractScrollArea* list, const QString& name, const QString& text) {
    auto* notice = wrappedLabel(list->viewport(), name, text);
    notice->setAlignment(Qt::AlignCenter);
    notice->setForegroundRole(QPalette::PlaceholderText);
    new NoticePlacer(list->viewport(), notice);
    return notice;
}

void showEmptyNotice(QAbstractScrollArea* list, const QString& text, bool show) {
    const QString name = QStringLiteral("lblEmptyNotice");
    // Only the viewport's own children are searched, so a label of that name deeper inside, say in
    // a widget placed on a row, is not taken for the notice.
    QLabel* notice = list->viewport()->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
    if (!notice && !show)
        return;
    if (!notice)
        notice = emptyNotice(list, name, text);
    notice->setText(text);
    // Needed even for a notice just made: a child added to a parent already on screen stays hidden
    // until it is shown.
    notice->setVisible(show);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& toolTip, int index) {
    auto* result = make<QPushButton>(parent, name, caption, index);
    result->setToolTip(toolTip);
    result->setAutoDefault(false);
    return result;
}

QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture,
                           const QString& toolTip) {
    QPushButton* result = button(parent, name, QString(), toolTip);
    // The style is taken from the parent, so parent must not be null here.
    result->setIcon(parent->style()->standardIcon(picture));
    return result;
}

QFrame* captionedFrame(QWidget* parent, const QString& name, const QString& caption) {
    auto* frame = make<QFrame>(parent, name);
    frame->setFrameShape(QFrame::StyledPanel);
    if (!caption.isEmpty()) {
        auto* title = make<QLabel>(frame, name + QStringLiteral("Caption"), caption);
        // These are pixels, unlike the twips that place() takes.
        title->move(8, 2);
    }
    return frame;
}

QFrame* rule(QWidget* parent, const QString& name) {
    auto* line = make<QFrame>(parent, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void setColour(QWidget* control, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

void place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

void placeAt(QWidget* control, int left, int top) {
    control->adjustSize();
    control->move(twipsToPixels(left), twipsToPixels(top));
}

int twLeft(const QWidget* control) {
    return pixelsToTwips(control->x());
}
int twTop(const QWidget* control) {
    return pixelsToTwips(control->y());
}
int twWidth(const QWidget* control) {
    return pixelsToTwips(control->width());
}
int twHeight(const QWidget* control) {
    return pixelsToTwips(control->height());
}
// Adds the two converted measures instead of converting the pixel edge, so it agrees exactly with
// twLeft() and twWidth(), however the conversion rounds.
int twRight(const QWidget* control) {
    return twLeft(control) + twWidth(control);
}
int twBottom(const QWidget* control) {
    return twTop(control) + twHeight(control);
}

namespace {

// Called before the resize, so the throw leaves the control untouched. Left and top have no such
// check, since a control may lie partly outside its parent.
void refuseNegative(const QWidget* control, int twips) {
    if (twips < 0)
        throw RuntimeError(errors::InvalidPropertyValue, control->objectName());
}

} // namespace

// The other coordinate is passed on in pixels, so it takes no trip through twips that could shift
// it.
void setTwLeft(QWidget* control, int twips) {
    control->move(twipsToPixels(twips), control->y());
}
void setTwTop(QWidget* control, int twips) {
    control->move(control->x(), twipsToPixels(twips));
}
void setTwWidth(QWidget* control, int twips) {
    refuseNegative(control, twips);
    control->resize(twipsToPixels(twips), control->height());
}
void setTwHeight(QWidget* control, int twips) {
    refuseNegative(control, twips);
    control->resize(control->width(), twipsToPixels(twips));
}

} // namespace platform::ui
