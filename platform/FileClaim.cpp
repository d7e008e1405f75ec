#include "platform/FileClaim.h"

#include "platform/TextFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void FileClaim::release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

FileClaim FileClaim::claim(const QString& path, Outcome* outcome, QString* error) {
    const auto result = [&](Outcome value) {
        if (outcome)
            *outcome = value;
    };
    const QByteArray name = QFile::encodeName(path);
    // Without waiting: a FIFO or a device of that name would hold the open until a peer came.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result(errno == ENOENT ? Outcome::Gone : Outcome::Failed);
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        result(e == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Failed);
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(e));
        return {};
    }
    // The holder may have removed or replaced the file between the open and the lock: only the file the name
    // still gives counts.
    struct stat held = {};
    struct stat named = {};
    if (::fstat(fd, &held) != 0 || ::stat(name.constData(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        ::close(fd);
        result(Outcome::Gone);
        return {};
    }
    result(Outcome::Claimed);
    return FileClaim(fd);
}

FileClaim FileClaim::write(const QString& path, QByteArrayView bytes, QString* error) {
    return FileClaim(writeFileAtomicClaimed(path, bytes, error));
}

} // namespace platform
