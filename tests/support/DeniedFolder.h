#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel::test {

// Makes writes inside a folder (new files, renames) fail with a denied access for as long as it lives:
// the folder loses its write permission, and when that does not stop this user (root), it is made
// immutable.
class DeniedFolder {
public:
    explicit DeniedFolder(const QString& path) : m_path(QFile::encodeName(path)) {
        ::chmod(m_path.constData(), 0555);
        if (::access(m_path.constData(), W_OK) == 0)
            m_immutable = setImmutable(true);
    }
    ~DeniedFolder() { lift(); }
    DeniedFolder(const DeniedFolder&) = delete;
    DeniedFolder& operator=(const DeniedFolder&) = delete;

    bool denied() const { return ::access(m_path.constData(), W_OK) != 0; }
    // Gives the folder back before the end of the scope.
    void lift() {
        if (m_immutable)
            setImmutable(false);
        m_immutable = false;
        ::chmod(m_path.constData(), 0755);
    }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    QByteArray m_path;
    bool m_immutable = false;
};

} // namespace orvel::test
