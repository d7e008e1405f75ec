#pragma once

#include <QLabel>
#include <QString>

class QEvent;
class QPaintEvent;

namespace platform::ui {

// The caption of a window's own title strip: a single line of plain text that, when it is wider than the
// strip (a long profile name), ends in "…" where it is cut, never in half a letter, and shows itself whole
// as its tool tip. text() is always the whole caption.
class TitleLabel : public QLabel {
    Q_OBJECT
public:
    explicit TitleLabel(QWidget* parent = nullptr);

    // The caption as it is painted at the label's present width.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform::ui
