/*
 * Cuts a caption to the label's width, with painting and the automatic tool tip both asking
 * shownText(), so that the whole text pops up just when the painted one is cut.
 */
#include "platform/ui/TitleLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace platform::ui {

TitleLabel::TitleLabel(QWidget* parent) : QLabel(parent) {
    // With the default format QLabel may take a caption for rich text, while shownText() measures
    // it as literal characters.
    setTextFormat(Qt::PlainText);
}

QString TitleLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool TitleLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void TitleLabel::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // QLabel would draw the whole text(), so the cut one is drawn here, its alignment mirrored for
    // right-to-left layouts.
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

} // namespace platform::ui
