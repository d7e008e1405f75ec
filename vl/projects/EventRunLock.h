#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Marks the scheduler's events whose submission is under way, across processes: the scheduler starts the
// main program for an event while that program may already run it. One lock file per event under the
// program folder ("EventRuns/"), locked (flock) while the run lasts; the lock goes with the process that
// holds it, however that process ends. The file itself stays; only its lock counts.
namespace scheduler {

class EventRunLock {
public:
    EventRunLock() = default;
    ~EventRunLock();
    EventRunLock(const EventRunLock&) = delete;
    EventRunLock& operator=(const EventRunLock&) = delete;

    // Takes the lock of each of `events` that no run holds (in this process or another) and gives back
    // those a run holds, which are not taken. An event named twice is taken once. A lock file that cannot
    // be made at all is logged and does not stop its event.
    QStringList acquire(const QStringList& events);
    void release();
    // The events this lock holds.
    QStringList events() const;

    // The events of `events` a run holds now.
    static QStringList running(const QStringList& events);
    static QString lockPath(const QString& event);

    // The events a command line names ("Ev1;Ev2/show=1": Ev1 and Ev2).
    static QStringList eventNames(const QString& commandLine);
    // The command line with its events replaced by `events`, the rest kept.
    static QString withEvents(const QString& commandLine, const QStringList& events);
    // The words said where a run of `event` is refused: "a run of it is still going on".
    static QString refusal(const QString& event, const QString& when);

private:
    std::vector<std::pair<QString, int>> m_held; // event, descriptor
};

} // namespace scheduler
