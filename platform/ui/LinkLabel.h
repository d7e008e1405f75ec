#pragma once

#include <QLabel>
#include <QString>

class QEnterEvent;

namespace platform::ui {

// A label that looks and acts like a link: blue text, a hand pointer, and clicked on a left click that
// is pressed and released over it. It is underlined always, or only while the mouse is over it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    bool underlineOnHoverOnly() const { return m_hoverOnly; }
    void setUnderlineOnHoverOnly(bool hoverOnly);
    bool isUnderlined() const { return font().underline(); }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUnderlined(bool underlined);

    bool m_hoverOnly = false;
    bool m_pressed = false;
};

} // namespace platform::ui
