#pragma once

#include "platform/ui/ControlInfo.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;

namespace platform::ui {

// A bar of text panels along the bottom of a window. Panels are numbered from 1 and laid out left to
// right with their widths in pixels; a spring panel also takes a share of the room the others leave.
// A widget such as a progress bar can be placed over a panel: it then follows the panel's rectangle
// whenever the bar is laid out again, while showing and hiding it stays with its owner.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Appends a panel and gives its index. A negative width throws std::invalid_argument.
    int addPanel(const QString& text = {}, int width = 100);
    int panelCount() const { return static_cast<int>(m_panels.size()); }

    // By index; an index outside 1..panelCount() throws std::out_of_range.
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    int panelWidth(int index) const;
    void setPanelWidth(int index, int width);
    bool isPanelVisible(int index) const;
    void setPanelVisible(int index, bool visible);
    bool isPanelSpring(int index) const;
    void setPanelSpring(int index, bool spring);
    // In the bar's coordinates; empty while the panel is hidden.
    QRect panelRect(int index) const;

    // Makes overlay a child of the bar standing over the inside of the panel's rectangle, in front of
    // it. Placing the same widget again moves it to the new panel.
    void placeOver(QWidget* overlay, int index);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Panel {
        QLabel* label = nullptr;
        int width = 0;
        bool visible = true;
        bool spring = false;
        QRect rect;
    };
    struct Overlay {
        QPointer<QWidget> widget;
        int index = 0;
    };

    int checked(int index) const;
    void relayout();

    QList<Panel> m_panels;
    QList<Overlay> m_overlays;
};

} // namespace platform::ui
