#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace platform::ui {

// A program's icon in the desktop's notification area. Picture and tool tip are set first and take
// effect with Add or Modify. Mouse activity on the icon arrives as OnIcon with the codes below.
// Where the desktop has no notification area, Add returns false: the owner must then stay visible
// instead of hiding itself into a tray that is not there.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxToolTipLength = 63;
    // OnIcon codes.
    static constexpr int kLeftButtonUp = 2;
    static constexpr int kLeftDoubleClick = 3;
    static constexpr int kRightButtonUp = 5; // asks for the icon's popup menu
    static constexpr int kMiddleButtonUp = 8;

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override; // removes the icon

    // Whether the desktop has a notification area at all.
    static bool isAvailable();

    QIcon Icon() const { return m_picture; }
    void setIcon(const QIcon& icon) { m_picture = icon; }
    QString ToolTipText() const { return m_toolTipText; }
    // Kept whole; the icon shows the first 63 characters.
    void setToolTipText(const QString& text) { m_toolTipText = text; }

    // Puts the icon into the notification area; false (and nothing shown) where there is none.
    bool Add();
    // Gives the icon the current picture and tool tip; false when it is not in the notification area.
    bool Modify();
    // Takes the icon out of the notification area.
    void Delete();
    bool isAdded() const { return m_added; }

    // Pops `menu` up for the icon at `position` (the mouse position by default), `defaultItem` (may be
    // null) shown in bold. Returns at once; the menu's actions report the choice.
    void CallPopupMenu(QMenu* menu, QAction* defaultItem);
    void CallPopupMenu(QMenu* menu, QAction* defaultItem, const QPoint& position);

signals:
    void OnIcon(int code);

private:
    void apply();

    QSystemTrayIcon* m_icon = nullptr;
    QIcon m_picture;
    QString m_toolTipText;
    bool m_added = false;
};

} // namespace platform::ui
