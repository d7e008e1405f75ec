#include "platform/LogFile.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

LogFile::LogFile(QString path) : m_path(std::move(path)) {}

LogFile::~LogFile() { close(); }

void LogFile::setPath(const QString& path) {
    if (path == m_path)
        return;
    close();
    m_path = path;
}

void LogFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool LogFile::ensureOpen(qint64& size) {
    const QByteArray name = QFile::encodeName(m_path);
    struct stat open {};
    if (m_fd >= 0) {
        // Still the file that stands under the name? Another process may have removed an oversized log.
        struct stat named {};
        if (::fstat(m_fd, &open) == 0 && ::stat(name.constData(), &named) == 0 && open.st_dev == named.st_dev &&
            open.st_ino == named.st_ino) {
            size = open.st_size;
            return true;
        }
        close();
    }
    if (m_path.isEmpty())
        return false;
    // Readable too, to see how the file ends; a log that may only be written is still written.
    m_fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        m_fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0 || ::fstat(m_fd, &open) != 0)
        return false;
    size = open.st_size;
    return true;
}

bool LogFile::endsInsideLine(qint64 size) const {
    if (size <= 0)
        return false;
    char last = '\n';
    if (::pread(m_fd, &last, 1, size - 1) != 1)
        return m_cutOff; // cannot be read: what this log knows of its own entries
    return last != '\n';
}

bool LogFile::append(QStringView entry) {
    qint64 size = 0;
    if (!ensureOpen(size))
        return false;
    // One write per entry: entries of several processes never interleave.
    QByteArray bytes;
    if (endsInsideLine(size))
        bytes.append("\r\n", 2);
    bytes += cp1252::encode(entry);
    bytes.append("\r\n", 2);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_cutOff = m_cutOff || left < bytes.size();
            return false;
        }
        p += n;
        left -= n;
    }
    m_cutOff = false;
    return true;
}

} // namespace platform
