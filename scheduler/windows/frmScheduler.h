#pragma once

#include "scheduler/core/SchedulerCore.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class QPushButton;

namespace platform {
class SingleInstance;
}
namespace platform::ui {
class ListView;
class Toolbar;
class ToolbarImages;
class ImageList;
} // namespace platform::ui

namespace scheduler {

class frmTrayIcon;

// "Orvel Submission Scheduler": the list of events with the commands New, Edit, Delete, Run Now,
// View Log, Option, Help and Close. Minimising it hides it into the notification area; closing it
// leaves the program running there without due checks until it is opened again. Where the desktop has
// no notification area the window stays visible, and closing it asks whether to end the program.
class frmScheduler : public QWidget {
    Q_OBJECT

public:
    // `arguments`: the command line without the program; "/1" alone starts the program in the tray.
    // `instance`: the program's single-instance guard under the window's title (none in tests).
    explicit frmScheduler(const QStringList& arguments, platform::SingleInstance* instance = nullptr,
                          QWidget* parent = nullptr);
    ~frmScheduler() override;

    // Start-up, run at the first start and whenever the window is opened again after a close. False
    // when another copy runs: this one said so and is to end.
    bool Form_Load();

    SchedulerCore& core() { return m_core; }
    frmTrayIcon* trayIcon() const { return m_tray.get(); }
    // Hidden in the notification area after a minimise.
    bool isInTray() const { return m_inTray; }
    bool isLoaded() const { return m_loaded; }

    void FillEventList();
    void EditEvent(const QString& key);
    void DaletedEvent();
    void RunNow();
    void ViewLog();
    void EditOption();
    void cmdHelp_Click();
    // The tray's Open Scheduler.
    void OpenScheduler();
    // The tray's Exit after its question: ends the program.
    void ExitProgram();

    bool bExit = false;
    int WindowStateX = 0;
    bool m_bPrevInstance = false;

    platform::ui::Toolbar* tbrScheduler;
    platform::ui::ListView* lvwEvents;
    QTimer tmrScheduler;
    QTimer tmrTrayIcon;
    QPushButton* cmdHelp;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tbrScheduler_ButtonClick(const QString& key);
    void tmrTrayIcon_Timer();
    void reportEventFileNotRead();
    void reportSaveFailure(const QString& file, const QString& reason);
    void reportLogNotOpened(const QString& path, const QString& reason);
    void setEditEnabled(bool enabled);
    void showRow(const QString& name, const QString& nextRun, const QString& lastRun);
    void fitDateColumns();

    SchedulerCore m_core;
    platform::SingleInstance* m_instance;
    std::unique_ptr<frmTrayIcon> m_tray;
    platform::ui::ToolbarImages* m_images;
    platform::ui::ImageList* m_rowImages;
    bool m_startInTray = false;
    bool m_firstLoad = true;
    bool m_loaded = false;
    bool m_inTray = false;
};

} // namespace scheduler
