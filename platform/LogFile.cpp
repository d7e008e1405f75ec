#include "platform/LogFile.h"

#include "platform/Text.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

LogFile::LogFile(QString path) : m_path(std::move(path)) {}

LogFile::~LogFile() {
    close();
}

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

bool LogFile::ensureOpen() {
    const QByteArray name = QFile::encodeName(m_path);
    if (m_fd >= 0) {
        // Still the file that stands under the name? Another process may have removed an oversized log.
        struct stat open {
        }, named{};
        if (::fstat(m_fd, &open) == 0 && ::stat(name.constData(), &named) == 0 && open.st_dev == named.st_dev &&
            open.st_ino == named.st_ino)
            return true;
        close();
    }
    if (m_path.isEmpty())
        return false;
    m_fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    return m_fd >= 0;
}

bool LogFile::append(QStringView entry) {
    if (!ensureOpen())
        return false;
    // One write per entry: entries of several processes never interleave. Only this log's own cut-off
    // entry is closed here: reading how the file ends would race with other processes' entries.
    QByteArray bytes;
    if (m_cutOff)
        bytes.append("\r\n", 2);
    bytes += text::encode(entry);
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
