#include "vl/projects/EventRunLock.h"

#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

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

// Opens and locks the event's file without waiting. Taken: `fd` holds the lock.
Take take(const QString& event, int& fd) {
    const QString path = EventRunLock::lockPath(event);
    QDir().mkpath(QFileInfo(path).path());
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        vl::WriteErrorLog(QStringLiteral("EventRunLock error: ") + path + QStringLiteral(" - ") +
                          QString::fromLocal8Bit(std::strerror(errno)));
        return Take::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Take::Taken;
    const int error = errno;
    ::close(fd);
    fd = -1;
    if (error == EWOULDBLOCK)
        return Take::Held;
    vl::WriteErrorLog(QStringLiteral("EventRunLock error: ") + path + QStringLiteral(" - ") +
                      QString::fromLocal8Bit(std::strerror(error)));
    return Take::Failed;
}

bool listed(const QStringList& names, const QString& name) {
    for (const QString& other : names)
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

EventRunLock::~EventRunLock() {
    release();
}

QStringList EventRunLock::acquire(const QStringList& events) {
    QStringList busy;
    for (const QString& event : events) {
        if (listed(this->events(), event) || listed(busy, event))
            continue;
        int fd = -1;
        switch (take(event, fd)) {
        case Take::Taken:
            m_held.emplace_back(event, fd);
            break;
        case Take::Held:
            busy << event;
            break;
        case Take::Failed:
            break;
        }
    }
    return busy;
}

void EventRunLock::release() {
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

QStringList EventRunLock::running(const QStringList& events) {
    QStringList busy;
    for (const QString& event : events) {
        int fd = -1;
        if (take(event, fd) == Take::Held)
            busy << event;
        else if (fd >= 0)
            ::close(fd);
    }
    return busy;
}

// Events are told apart without case, and a name may hold any character: the file is named by a digest.
QString EventRunLock::lockPath(const QString& event) {
    const QByteArray digest =
        QCryptographicHash::hash(event.trimmed().toCaseFolded().toUtf8(), QCryptographicHash::Sha1).toHex();
    return vl::ProgramFolder() + QStringLiteral("EventRuns/") + QString::fromLatin1(digest) + QStringLiteral(".lock");
}

QStringList EventRunLock::eventNames(const QString& commandLine) {
    const qsizetype slash = commandLine.indexOf(u'/');
    const QString names = slash < 0 ? commandLine : commandLine.left(slash);
    QStringList out;
    for (const QString& name : names.split(u';'))
        if (!name.trimmed().isEmpty())
            out << name;
    return out;
}

QString EventRunLock::withEvents(const QString& commandLine, const QStringList& events) {
    const qsizetype slash = commandLine.indexOf(u'/');
    return events.join(u';') + (slash < 0 ? QString() : commandLine.mid(slash));
}

QString EventRunLock::refusal(const QString& event, const QString& when) {
    return QStringLiteral("Error: Event '") + event + QStringLiteral("' can not start at: ") + when +
           QStringLiteral(" - a run of it is still going on; it is not submitted twice.");
}

} // namespace scheduler
