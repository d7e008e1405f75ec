#pragma once

#include "lumora/engine/Strings.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QWidget>

#include <array>

namespace lumora {

// The hover text window: a borderless pale-yellow strip under the pointer with the text of the clickable
// line it is over. It never takes the focus; moving or clicking on it hides it, and so does its owner
// window being minimised, hidden or left inactive.
class HoverText : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 16;

    // `owner` is the window whose lines it describes; `font` the hover font.
    HoverText(QWidget* owner, const QFont& font);

    // Shows area `index` of `areas` for the pointer at `mouse`, a point of `client` (the widget whose
    // coordinates the areas' rectangles are in, so that a menu bar above it is allowed for).
    void showArea(int index, const QList<HotArea>& areas, QWidget* client, const QPoint& mouse);
    // Hides it and forgets the area.
    void hideText();

    int shownIndex() const { return m_index; }
    QString text() const { return m_text; }
    // The strip's width for a text: the sum of its characters' widths in the hover font, plus 12.
    int widthFor(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFont m_font;
    std::array<int, 256> m_widths{};
    int m_index = -1;
    QString m_text;
};

} // namespace lumora
