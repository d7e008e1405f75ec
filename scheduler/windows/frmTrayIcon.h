#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QMenu;

namespace platform::ui {
class TrayIcon;
}

namespace scheduler {

class frmScheduler;

// The never-shown window that owns the scheduler's icon in the notification area and its popup menu:
// Open Scheduler, About, run the main program, Exit.
class frmTrayIcon : public QWidget {
    Q_OBJECT

public:
    explicit frmTrayIcon(frmScheduler& scheduler);
    ~frmTrayIcon() override;

    // Puts the icon in place; false where the desktop has no notification area.
    bool Form_Load();
    bool hasIcon() const;

    platform::ui::TrayIcon* cTray;
    QMenu* mnuPopup;
    QList<QAction*> mnuPopupItem; // index 1..6 as the menu shows them (0 unused)

    void mnuPopupItem_Click(int index);
    void OnIcon(int code);

private:
    frmScheduler& m_scheduler;
};

} // namespace scheduler
