#include "platform/RemoveUnder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void setError(QString* error, int code) {
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

int openFolderNoLinks(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
    // O_PATH: a folder the user may pass through but not list is opened all the same.
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open("/", kFlags);
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (fd < 0)
            return -1;
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        int next = ::openat(fd, QFile::encodeName(part).constData(), kFlags);
        int code = errno;
        // A link opened as itself is no folder.
        struct stat st;
        if (next >= 0 && (::fstat(next, &st) != 0 || !S_ISDIR(st.st_mode))) {
            ::close(next);
            next = -1;
            code = ELOOP;
        }
        ::close(fd);
        errno = code;
        fd = next;
    }
    return fd;
}

RemoveOutcome removeUnder(int folderFd, const QString& name, RemoveKind kind, QString* error) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        setError(error, EINVAL);
        return RemoveOutcome::Refused;
    }
    const QByteArray encoded = QFile::encodeName(name);
    struct stat st;
    if (::fstatat(folderFd, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int code = errno;
        setError(error, code);
        return code == ENOENT ? RemoveOutcome::Missing : RemoveOutcome::Failed;
    }
    if (S_ISDIR(st.st_mode) != (kind == RemoveKind::EmptyFolder)) {
        setError(error, kind == RemoveKind::File ? EISDIR : ENOTDIR);
        return RemoveOutcome::Refused;
    }
    // Whatever takes the name meanwhile: unlinking never follows a link, and a folder fails it; removing a
    // folder fails on a link or a file.
    if (::unlinkat(folderFd, encoded.constData(), kind == RemoveKind::EmptyFolder ? AT_REMOVEDIR : 0) != 0) {
        const int code = errno;
        setError(error, code);
        return code == ENOENT ? RemoveOutcome::Missing : RemoveOutcome::Failed;
    }
    return RemoveOutcome::Removed;
}

RemoveOutcome removeNoLinks(const QString& path, RemoveKind kind, QString* error) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        setError(error, EINVAL);
        return RemoveOutcome::Refused;
    }
    const int fd = openFolderNoLinks(slash == 0 ? QStringLiteral("/") : path.left(slash));
    if (fd < 0) {
        const int code = errno;
        setError(error, code);
        return code == ENOENT ? RemoveOutcome::Missing : RemoveOutcome::Refused;
    }
    const RemoveOutcome outcome = removeUnder(fd, path.mid(slash + 1), kind, error);
    ::close(fd);
    return outcome;
}

} // namespace platform
