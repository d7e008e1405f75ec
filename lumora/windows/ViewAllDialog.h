#pragma once

#include "lumora/engine/Strings.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QRect>

class QPushButton;

namespace lumora {

class HoverText;
class MainWindow;

// The pop-up list of every recipient (command 9003) or every attachment (9004) of the shown email, in as
// many columns as the screen needs, drawn and clicked like the email pane's own lists.
class ViewAllDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPeopleColumn = 250;
    static constexpr int kAttachmentColumn = 160;
    static constexpr int kFootHeight = 40;

    ViewAllDialog(MainWindow& window, int command);

    // Where a list of `items` rows goes: `workArea` the screen's work area, `owner` the main window's
    // frame, `frameExtra` the height the caption and frame add to the client area.
    static QRect placement(int items, int columnWidth, const QRect& workArea, const QRect& owner, int frameExtra);

    bool isPeople() const { return m_people; }
    int itemCount() const { return m_items; }

    // Test seams.
    QPushButton* cmdOK() const { return m_cmdOK; }
    HoverText* hoverText() const { return m_hover; }
    // The clickable rows as the last paint left them.
    const QList<HotArea>& hotAreas() const { return m_hotAreas; }
    int hotAreaCount() const { return m_hotAreaCount; }
    // Draws the list now (as a paint does) and gives the picture of it.
    QImage drawList();
    // What a row's click or its menu's item does; `parameter` is the recipient or attachment number.
    void handleCommand(int command, int parameter);
    void cmdOK_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int hitTest(const QPoint& point) const;
    void hideHover();

    MainWindow& m_window;
    bool m_people = true;
    int m_items = 0;
    QList<HotArea> m_hotAreas;
    int m_hotAreaCount = 0;
    int m_pressed = -1;
    int m_hovered = -1;
    HoverText* m_hover = nullptr;
    QPushButton* m_cmdOK = nullptr;
};

} // namespace lumora
