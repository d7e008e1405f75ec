/*
 * Walks a path one part at a time with openat, holding a descriptor for the folder reached so far,
 * so that a part swapped for a link meanwhile is noticed and not silently followed. Absolute paths
 * start at "/", the calls that take topFd start there and go through openBelow. Both ways of
 * removing meet in removeUnder, which checks and unlinks one name relative to the open folder. The
 * walkers report failures in errno, so it is put aside before a close that could overwrite it.
 */
#include "platform/RemoveUnder.h"

#include <QFile>

#include <QList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void setError(QString* error, int code) {
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
}

// O_PATH needs no read permission on the folder, but its descriptor cannot be read, which is why
// entriesBelow opens "." again. With O_DIRECTORY beside O_NOFOLLOW a link fails and is not opened
// as itself.
constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool plainPart(const QString& part) {
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..");
}

// Splits `relative` into its parts; false for a part that is "." or ".." (or a path that starts with "/").
bool relativeParts(const QString& relative, QStringList* parts) {
    if (relative.startsWith(QLatin1Char('/')))
        return false;
    *parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Empty parts are gone by now: "a//b/" gives a and b, and an empty path gives no parts and
    // true, which openBelow takes as the top folder itself.
    for (const QString& part : std::as_const(*parts)) {
        if (!plainPart(part))
            return false;
    }
    return true;
}

} // namespace

// Works through a list of parts, with a link's text put in front of the parts still to walk. If
// /var/run is another user's link to /run, then /var/run/app goes on as run, app from the root.
int openFolderNoOwnLinks(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
    // The parts still to walk, each with whether it came from a link's text (which may say "." and "..").
    struct Part {
        QString name;
        bool fromLink;
    };
    QList<Part> todo;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        todo.append({part, false});
    int fd = ::open("/", kPathFlags);
    int links = 0;
    while (fd >= 0 && !todo.isEmpty()) {
        const Part part = todo.takeFirst();
        if (!part.fromLink && !plainPart(part.name)) {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        if (part.name == QLatin1String("."))
            continue;
        // Opened as itself: a link is looked at, not followed.
        const int next = ::openat(fd, QFile::encodeName(part.name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        // Type and owner are read from the opened descriptor, not from the name, so they belong to
        // the very object used below.
        struct stat st;
        if (next < 0 || ::fstat(next, &st) != 0) {
            const int code = errno;
            if (next >= 0)
                ::close(next);
            ::close(fd);
            errno = code;
            return -1;
        }
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // The owner is tested first, so a link of the user's own is not read; run as root,
            // this refuses root's links too. Other links are counted over the whole walk: 40 are
            // followed, the 41st refuses.
            const ssize_t size =
                st.st_uid == ::getuid() || ++links > 40 ? -1 : ::readlinkat(next, "", target, sizeof target - 1);
            ::close(next);
            if (size <= 0) {
                ::close(fd);
                errno = ELOOP;
                return -1;
            }
            const QString text = QFile::decodeName(QByteArray(target, int(size)));
            QList<Part> expanded;
            for (const QString& name : text.split(QLatin1Char('/'), Qt::SkipEmptyParts))
                expanded.append({name, true});
            todo = expanded + todo;
            // An absolute target starts over at the root; a relative one goes on from fd, the
            // folder that holds the link.
            if (text.startsWith(QLatin1Char('/'))) {
                ::close(fd);
                fd = ::open("/", kPathFlags);
            }
            continue;
        }
        ::close(fd);
        if (!S_ISDIR(st.st_mode)) {
            ::close(next);
            errno = ENOTDIR;
            return -1;
        }
        fd = next;
    }
    return fd;
}

int openBelow(int topFd, const QString& relative) {
    QStringList parts;
    if (!relativeParts(relative, &parts)) {
        errno = EINVAL;
        return -1;
    }
    // The loop closes each descriptor it leaves, so it works on a copy: topFd stays open, and the
    // caller gets a descriptor of its own even when there are no parts.
    int fd = ::fcntl(topFd, F_DUPFD_CLOEXEC, 0);
    for (const QString& part : std::as_const(parts)) {
        if (fd < 0)
            return -1;
        const int next = ::openat(fd, QFile::encodeName(part).constData(), kPathFlags);
        const int code = errno;
        ::close(fd);
        errno = code;
        fd = next;
    }
    return fd;
}

bool statBelow(int topFd, const QString& relative, struct stat* st) {
    // "a/b/c" gives the folder "a/b" and the name "c"; without a slash the name is the whole text
    // and the folder is topFd. A trailing slash leaves an empty name, which is refused.
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    const QString name = relative.mid(slash + 1);
    if (!plainPart(name)) {
        errno = EINVAL;
        return false;
    }
    const int folder = openBelow(topFd, slash < 0 ? QString() : relative.left(slash));
    if (folder < 0)
        return false;
    const bool found = ::fstatat(folder, QFile::encodeName(name).constData(), st, AT_SYMLINK_NOFOLLOW) == 0;
    const int code = errno;
    ::close(folder);
    errno = code;
    return found;
}

// Names read before a failed readdir are still returned, so a caller needs ok to tell a full list
// from a partial one.
QStringList entriesBelow(int topFd, const QString& relative, bool* ok) {
    QStringList names;
    if (ok)
        *ok = false;
    const int folder = openBelow(topFd, relative);
    if (folder < 0)
        return names;
    // A descriptor that can be read, opened through the one that only names the folder.
    const int readable = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    // Once this succeeds, dir owns readable and closedir closes it; on failure it has to be closed
    // here.
    DIR* dir = readable >= 0 ? ::fdopendir(readable) : nullptr;
    if (!dir) {
        if (readable >= 0)
            ::close(readable);
        return names;
    }
    // readdir gives null both at the end and on an error, and errno alone tells them apart, so it
    // must be zero beforehand.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    const bool read = errno == 0;
    ::closedir(dir);
    if (ok)
        *ok = read;
    return names;
}

RemoveOutcome removeBelow(int topFd, const QString& relative, RemoveKind kind, QString* error) {
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    const int folder = openBelow(topFd, slash < 0 ? QString() : relative.left(slash));
    if (folder < 0) {
        const int code = errno;
        setError(error, code);
        // When a folder on the way does not exist, the name cannot exist either, hence Missing; a
        // link or a file in the folder's place is Refused.
        return code == ENOENT ? RemoveOutcome::Missing : RemoveOutcome::Refused;
    }
    const RemoveOutcome outcome = removeUnder(folder, relative.mid(slash + 1), kind, error);
    ::close(folder);
    return outcome;
}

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
        // Has to be refused by name, since ".." is a real folder that the open flags would let
        // through.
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
    // A slash in the name would make the system walk folders by itself and follow links among
    // them.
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
    // The look did not follow links, so a link counts as no folder: File removes the link itself,
    // EmptyFolder refuses it with ENOTDIR.
    if (S_ISDIR(st.st_mode) != (kind == RemoveKind::EmptyFolder)) {
        setError(error, kind == RemoveKind::File ? EISDIR : ENOTDIR);
        return RemoveOutcome::Refused;
    }
    // Whatever takes the name meanwhile: unlinking never follows a link, and a folder fails it; removing a
    // folder fails on a link or a file.
    if (::unlinkat(folderFd, encoded.constData(), kind == RemoveKind::EmptyFolder ? AT_REMOVEDIR : 0) != 0) {
        // The name can vanish between the look and the unlink, so ENOENT is Missing here too; a
        // folder that is not empty ends as Failed.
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
    // For "/name", left(0) would be empty and refused as not absolute, so the root is given in its
    // place.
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
