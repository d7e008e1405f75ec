#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Marks the scheduler's events whose submission is under way, across processes: the scheduler starts the
// main program for an event while that program may already run it, or while the user submits the event's
// URLs by hand (a run by hand takes the locks of the events whose URL keys name its URLs). One lock file per
// event under the program folder ("EventRuns/"), locked (flock) while the run lasts; the lock goes with the
// process that holds it, however that process ends. The file itself stays; only its lock counts. A lock
// that cannot be taken (a folder that refuses locks) proves nothing about other runs: its event is refused.
namespace scheduler {

class EventRunLock {
public:
    // An event whose lock could not be taken: a run holds it (`error` empty), or its lock file cannot be
    // made or locked (`error` says why: a folder that refuses locks, say). Either way the event is not run.
    struct Refusal {
        QString event;
        QString error;
        bool operator==(const Refusal&) const = default;
    };

    EventRunLock() = default;
    ~EventRunLock();
    EventRunLock(const EventRunLock&) = delete;
    EventRunLock& operator=(const EventRunLock&) = delete;

    // Takes the lock of each of `events` that no run holds (in this process or another) and gives back
    // those it could not take, which are not taken. An event named twice is taken once.
    QList<Refusal> acquire(const QStringList& events);
    // Takes the locks of the events of the event file that name any of `urlKeys` (URL node keys,
    // "URL/<profile>/<URL>"), so that a run of those URLs and a run of such an event never go at once.
    QList<Refusal> acquireForUrls(const QStringList& urlKeys);
    void release();
    // The events this lock holds.
    QStringList events() const;

    // The events of `events` that could not be taken now: a run holds them, or their lock cannot be taken.
    static QList<Refusal> running(const QStringList& events);
    static QString lockPath(const QString& event);
    static QStringList names(const QList<Refusal>& refusals);

    // The events a command line names ("Ev1;Ev2/show=1": Ev1 and Ev2).
    static QStringList eventNames(const QString& commandLine);
    // The command line with its events replaced by `events`, the rest kept.
    static QString withEvents(const QString& commandLine, const QStringList& events);
    // The event log's entry where a run of the refused event is not started at `when`.
    static QString refusal(const Refusal& refused, const QString& when);
    // The same for a box: every refused event, and why.
    static QString refusalText(const QList<Refusal>& refusals);

private:
    std::vector<std::pair<QString, int>> m_held; // event, descriptor
};

} // namespace scheduler
