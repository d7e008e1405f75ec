/*
 * Keeps two runs of the same event from going on at once, by holding an exclusive flock on one
 * file per event. acquire keeps the locked descriptors in m_held until release or the destructor
 * closes them, while running takes the same locks only to see whether it can and drops them at
 * once. Both report what they could not lock as refusals, where an empty error means that the lock
 * is held elsewhere. The remaining code words those refusals for the user and takes the event
 * names out of a command line or puts them back.
 */
#include "vl/projects/EventRunLock.h"

#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/EventFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace scheduler {

namespace {

enum class Take { Taken, Held, Failed };

// Opens and locks the event's file without waiting. Taken: `fd` holds the lock. Failed: `error` says why
// (logged); a lock that cannot be taken proves nothing about another run, so the caller does not run.
Take take(const QString& event, int& fd, QString& error) {
    const QString path = EventRunLock::lockPath(event);
    const auto failed = [&](int code) {
        error = path + QStringLiteral(" - ") + QString::fromLocal8Bit(std::strerror(code));
        vl::WriteErrorLog(QStringLiteral("EventRunLock error: ") + error);
        return Take::Failed;
    };
    // O_CREAT makes the file but not its folder. If the folder cannot be made, the open below
    // fails and reports it.
    QDir().mkpath(QFileInfo(path).path());
    // A flock belongs to the open file, which a child program would inherit: without O_CLOEXEC it
    // could keep the lock after this process closes its descriptor.
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Take::Taken;
    // Saved first, as close may overwrite errno.
    const int code = errno;
    ::close(fd);
    fd = -1;
    if (code == EWOULDBLOCK)
        return Take::Held;
    return failed(code);
}

bool listed(const QStringList& names, const QString& name) {
    for (const QString& other : names)
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The event's lock taken: its descriptor; or -1, with the event added to `refused` (held, or why it cannot
// be taken).
int lockOrRefuse(const QString& event, QList<EventRunLock::Refusal>& refused) {
    int fd = -1;
    QString error;
    switch (take(event, fd, error)) {
    case Take::Taken:
        return fd;
    case Take::Held:
        // The empty error is what marks the event as held; refusal and refusalText choose their
        // words by it.
        refused.append({event, QString()});
        break;
    case Take::Failed:
        refused.append({event, error});
        break;
    }
    return -1;
}

QString quotedNames(const QList<EventRunLock::Refusal>& refusals) {
    // Two refusals A and B give 'A', 'B'. An empty list would give a bare pair of quotes, so
    // refusalText asks only when there is a name.
    return QStringLiteral("'") + EventRunLock::names(refusals).join(QStringLiteral("', '")) + QStringLiteral("'");
}

} // namespace

EventRunLock::~EventRunLock() {
    release();
}

QList<EventRunLock::Refusal> EventRunLock::acquire(const QStringList& events) {
    QList<Refusal> refused;
    for (const QString& event : events) {
        // flock sets two opens of one file against each other even within a process, so locking an
        // event again would refuse it as held by another run. "Daily" and "DAILY" are locked once.
        if (listed(this->events(), event) || listed(names(refused), event))
            continue;
        // A refusal does not undo the locks already taken: the other events stay held.
        if (const int fd = lockOrRefuse(event, refused); fd >= 0)
            m_held.emplace_back(event, fd);
    }
    return refused;
}

QList<EventRunLock::Refusal> EventRunLock::acquireForUrls(const QStringList& urlKeys) {
    // No refusals also come back when no event lists these keys or the event file cannot be
    // opened; nothing is locked then.
    return acquire(EventsNamingUrls(EventFilePath(), urlKeys));
}

void EventRunLock::release() {
    // Closing drops the lock, but the file stays: were it deleted, one run could hold the removed
    // file while another locks a new one at the same path.
    for (const auto& [event, fd] : m_held)
        ::close(fd);
    m_held.clear();
}

QStringList EventRunLock::events() const {
    QStringList out;
    for (const auto& held : m_held)
        out << held.first;
    return out;
}

// The answer is true only for the moment of asking, since a run may start right after; acquire is
// what reserves an event. Events locked by this process itself are reported too.
QList<EventRunLock::Refusal> EventRunLock::running(const QStringList& events) {
    QList<Refusal> refused;
    for (const QString& event : events)
        if (const int fd = lockOrRefuse(event, refused); fd >= 0)
            ::close(fd);
    return refused;
}

QStringList EventRunLock::names(const QList<Refusal>& refusals) {
    QStringList out;
    for (const Refusal& r : refusals)
        out << r.event;
    return out;
}

// Events are told apart without case, and a name may hold any character: the file is named by a digest.
QString EventRunLock::lockPath(const QString& event) {
    // " Daily " and "DAILY" give the same path, and the digest keeps it at a fixed length.
    // Processes exclude each other only while they derive the same path.
    const QByteArray digest =
        QCryptographicHash::hash(event.trimmed().toCaseFolded().toUtf8(), QCryptographicHash::Sha1).toHex();
    return vl::ProgramFolder() + QStringLiteral("EventRuns/") + QString::fromLatin1(digest) + QStringLiteral(".lock");
}

QStringList EventRunLock::eventNames(const QString& commandLine) {
    const qsizetype slash = commandLine.indexOf(u'/');
    const QString names = slash < 0 ? commandLine : commandLine.left(slash);
    QStringList out;
    // "A;;B /x" gives "A" and "B ": empty pieces are dropped, blanks around a name are kept.
    for (const QString& name : names.split(u';'))
        if (!name.trimmed().isEmpty())
            out << name;
    return out;
}

QString EventRunLock::withEvents(const QString& commandLine, const QStringList& events) {
    const qsizetype slash = commandLine.indexOf(u'/');
    // The tail is kept from the slash on: "A;B /x" with the single event "B " becomes "B /x".
    return events.join(u';') + (slash < 0 ? QString() : commandLine.mid(slash));
}

QString EventRunLock::refusal(const Refusal& refused, const QString& when) {
    const QString head =
        QStringLiteral("Error: Event '") + refused.event + QStringLiteral("' can not start at: ") + when;
    if (refused.error.isEmpty())
        return head + QStringLiteral(" - a run of it is still going on; it is not submitted twice.");
    return head + QStringLiteral(" - its run cannot be marked as going on (") + refused.error +
           QStringLiteral("), so another run could send its URLs at the same time; it is not submitted.");
}

QString EventRunLock::refusalText(const QList<Refusal>& refusals) {
    QList<Refusal> held;
    QStringList said;
    for (const Refusal& r : refusals) {
        if (r.error.isEmpty())
            held << r;
        else
            said << QStringLiteral("The run of the event '") + r.event +
                        QStringLiteral("' cannot be marked as going on: ") + r.error +
                        QStringLiteral(". It is not started, so that another run cannot send its URLs at the same "
                                       "time.");
    }
    // Held events share one paragraph, put first; each failed one has its own, as its reason may
    // differ.
    if (!held.isEmpty())
        said.prepend((held.size() == 1 ? QStringLiteral("The event ") : QStringLiteral("The events ")) +
                     quotedNames(held) + u' ' + (held.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")) +
                     QStringLiteral(" being submitted already. A run of an event is not started again while its "
                                    "run goes on, so its URLs are not sent twice."));
    return said.join(QStringLiteral("\r\n\r\n"));
}

} // namespace scheduler
