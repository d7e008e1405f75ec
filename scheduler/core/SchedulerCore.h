#pragma once

#include "scheduler/core/clsOption.h"
#include "vl/projects/EventFile.h"
#include "vl/projects/clsEvent.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace scheduler {

inline constexpr const char* kSchedulerTitle = "Orvel Submission Scheduler";
// An event log larger than this is deleted at start-up.
inline constexpr qint64 kEventLogLimit = 60000;

// What the scheduler window owns without being a window: the events, the options, the last due check,
// the timer's gates, the due check, "Run Now" and the start of the main program. The window shows the
// events and forwards its timer's ticks here; list rows it must change arrive as rowChanged.
class SchedulerCore : public QObject {
    Q_OBJECT

public:
    explicit SchedulerCore(QObject* parent = nullptr);

    // Start-up without windows: trims the event log, writes the start block, reads the events, the
    // options and the day of the last check.
    void StartUp();

    EventCollection& events() { return m_colEvents; }
    clsOption& option() { return m_oOption; }
    QDateTime checkDate() const { return m_dCheckDate; }
    const EventFileState& eventFileState() const { return m_fileState; }

    // Writes the event file whole; refused when it could not be read whole at start-up. `error` says why.
    bool SaveEvents(QString* error = nullptr);

    // One tick of the 10-second timer: a due check once the day's scheduler time has passed and at
    // least two full-hour boundaries lie between the last check and now. True when a check ran.
    bool Tick();
    void DueDateCheck();
    // Starts the main program for the event named by a list row's text, window shown, and marks the
    // event run today (in memory; the file gets it with its next write). False when nothing started;
    // `refusal` then says why in words for a box (a run of it goes on, its lock cannot be taken, the main
    // program cannot start), or stays as it was for a row that names no event.
    bool RunNow(const QString& rowText, QString* refusal = nullptr);
    // Starts the main program with `arguments` as its one argument. False (logged) when it cannot start.
    bool ProcessEvent(const QString& arguments);

    // The main program: `vl` beside this program, unless set otherwise (tests).
    static QString MainProgramPath();
    static void setMainProgramPath(const QString& path);

    // The process id of the main program this scheduler started last; 0 before the first start.
    qint64 lastStartedProcess() const { return m_lastProcess; }

    static void CleanLogFile();
    static QString EventLogPath();

signals:
    // A due or started event's list row: its next and last run.
    void rowChanged(const QString& name, const QString& nextRun, const QString& lastRun);
    // The due check's save of the event file `file` failed for `reason`. The checks go on every few hours:
    // a failure that lasts is told once, and again only after a save has succeeded in between.
    void saveFailed(const QString& file, const QString& reason);

private:
    QDateTime schedulerStart(const QDateTime& now);
    void markRun(clsEvent& event, const QDateTime& now);

    EventCollection m_colEvents;
    clsOption m_oOption;
    QDateTime m_dCheckDate;
    EventFileState m_fileState;
    bool m_badTimeLogged = false;
    bool m_saveFailureTold = false;
    qint64 m_lastProcess = 0;
    QString m_lastStartError; // why the last start of the main program failed
};

} // namespace scheduler
