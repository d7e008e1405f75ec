/*
 * Counts how often one file is opened or replaced by a rename, using inotify. The constructor
 * starts the watch, so the folder must already exist; each take() drains the queued events without
 * waiting and counts those since the previous call.
 */
#include "tests/support/FileEvents.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace orvel::test {

FileEvents::FileEvents(const QString& path) : m_name(QFileInfo(path).fileName().toLocal8Bit()) {
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(m_fd, 0) << std::strerror(errno);
    const QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
    // The folder is watched because a watch on the file would stay with the old inode after a
    // rename over it.
    EXPECT_GE(inotify_add_watch(m_fd, folder.constData(), IN_OPEN | IN_MOVED_TO), 0) << std::strerror(errno);
}

FileEvents::~FileEvents() {
    if (m_fd >= 0)
        close(m_fd);
}

FileEvents::Counts FileEvents::take() {
    Counts counts;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: a 16-byte header with a name padded to 16 advances 32 bytes.
            at += ssize_t(sizeof(inotify_event) + event->len);
            EXPECT_FALSE(event->mask & IN_Q_OVERFLOW) << "too many file events to count";
            if (event->len == 0 || m_name != event->name)
                continue;
            if (event->mask & IN_OPEN)
                ++counts.opened;
            if (event->mask & IN_MOVED_TO)
                ++counts.renamedOver;
        }
    }
    return counts;
}

} // namespace orvel::test
