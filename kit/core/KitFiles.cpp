/*
 * Writes whole files by filling a temporary file beside the target and renaming it over the name,
 * and walks folder paths without following links. The WritePlainFile forms and CopyToPlainFile
 * only supply a fill callback; they all end in WritePlainFileVia, which owns the descriptors, the
 * checks and the cleanup. Its work is done relative to one open folder descriptor, so the checks,
 * the temporary file and the rename concern the same folder even if its path is changed meanwhile.
 * LinkOnTheWay and OpenFolderNoFollow share the same starting point and splitting of a path, so
 * they look at the same parts.
 */
#include "kit/core/KitFiles.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// Files are copied in pieces of this size, so that a large program is never held whole.
constexpr qint64 kCopyPiece = 1 << 20;

QString errnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Returns false in every case so that a caller can report and leave in one statement; a null
// `error` drops the text.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Anything but a plain file at `name` in `folder` (nothing there is fine).
bool heldByOther(int folder, const QByteArray& name) {
    struct stat st;
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode);
}

// The folder the parts of `path` (absolute, cleaned) are looked at below: the home folder for a path in
// it, else the root.
QString linkAnchor(const QString& path) {
    const QString home = QDir::cleanPath(QDir::homePath());
    // The added "/" keeps "/home/u2" from counting as inside "/home/u". A home folder of "/" falls
    // through to the root case below.
    if (home.size() > 1 && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return home;
    return QStringLiteral("/");
}

QString absoluteClean(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The parts of `path` below `anchor`.
QStringList partsBelow(const QString& path, const QString& anchor) {
    return path.mid(anchor.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

bool IsPlainFile(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A failure such as EACCES gives false: the name could not be looked at, so it is not reported as
// free.
bool IsFreeName(const QString& path) {
    struct stat st;
    // A folder on the way that is missing or a file: nothing can have the name.
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

QString LinkOnTheWay(const QString& path) {
    if (path.isEmpty())
        return {};
    const QString clean = absoluteClean(path);
    const QString anchor = linkAnchor(clean);
    // The root anchor starts as an empty string because each part adds its own "/": "/usr/lib" is
    // looked at as "/usr", then "/usr/lib", without a doubled slash.
    QString on = anchor == QLatin1String("/") ? QString() : anchor;
    for (const QString& part : partsBelow(clean, anchor)) {
        on += QLatin1Char('/') + part;
        struct stat st;
        // A part that cannot be looked at, such as one that does not exist yet, ends the walk with
        // no link found.
        if (::lstat(QFile::encodeName(on).constData(), &st) != 0)
            return {};
        if (S_ISLNK(st.st_mode))
            return on;
    }
    return {};
}

int OpenFolderNoFollow(const QString& path, bool make, QStringList* made, QString* error) {
    const QString clean = absoluteClean(path);
    const QString anchor = linkAnchor(clean);
    int fd = ::open(QFile::encodeName(anchor).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, QStringLiteral("Cannot open folder \"%1\": %2").arg(anchor, errnoText(errno)));
        return -1;
    }
    QString on = anchor == QLatin1String("/") ? QString() : anchor;
    for (const QString& part : partsBelow(clean, anchor)) {
        on += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(part);
        // Each part is opened relative to the descriptor of the one before, so renaming or
        // replacing a folder already passed cannot redirect the rest of the walk.
        int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && make) {
            if (::mkdirat(fd, name.constData(), 0755) == 0) {
                if (made)
                    *made << on;
            } else if (errno != EEXIST) {
                // EEXIST means another process made the part after the first open failed. It is
                // then not added to `made`, and the second open decides whether it is a usable
                // folder.
                const int code = errno;
                ::close(fd);
                fail(error, QStringLiteral("Cannot create folder \"%1\": %2").arg(on, errnoText(code)));
                return -1;
            }
            next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // Saved before close, which may change errno; it has meaning only when `next` is negative.
        const int code = errno;
        ::close(fd);
        if (next < 0) {
            struct stat st;
            // This look only chooses the wording of the message; the open has already refused the
            // part.
            const bool link = ::lstat(QFile::encodeName(on).constData(), &st) == 0 && S_ISLNK(st.st_mode);
            fail(error, link ? QStringLiteral("\"%1\" is a link, not a folder: nothing is written through it.").arg(on)
                             : QStringLiteral("Cannot open folder \"%1\": %2").arg(on, errnoText(code)));
            return -1;
        }
        fd = next;
    }
    return fd;
}

QString PlainFileTempName(const QString& path) {
    const QFileInfo info(path);
    // For "/d/a.txt" and process 4242 this gives "/d/.a.txt.4242." and a random number in base 36.
    // Staying in the same folder lets the rename work within one file system.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
           QString::number(quint64(::getpid())) + QLatin1Char('.') +
           QString::number(QRandomGenerator::global()->generate64(), 36);
}

bool WritePlainFile(const QString& path, const std::function<bool(int fd, QString* error)>& fill, unsigned permissions,
                    QString* error) {
    return WritePlainFileVia(path, {}, fill, permissions, error);
}

bool WritePlainFileVia(const QString& path, const QString& given,
                       const std::function<bool(int fd, QString* error)>& fill, unsigned permissions, QString* error) {
    const QString notPlain = QStringLiteral("\"%1\" is not a plain file (a link or a folder): it is not written.");
    const QFileInfo info(path);
    const QByteArray base = QFile::encodeName(info.fileName());
    QString reason;
    // The folder itself is opened without following a link: one that is a link leads elsewhere.
    const int folder =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        const int code = errno;
        // With O_DIRECTORY a link can be reported as ENOTDIR, the same code as for a plain file,
        // so LinkOnTheWay tells the two apart.
        return fail(error, code == ELOOP || (code == ENOTDIR && !LinkOnTheWay(info.absolutePath()).isEmpty())
                               ? QStringLiteral("Cannot write \"%1\": \"%2\" is a link, not a folder: nothing is "
                                                "written through it.")
                                     .arg(path, info.absolutePath())
                               : QStringLiteral("Cannot write \"%1\": %2").arg(path, errnoText(code)));
    }
    if (heldByOther(folder, base)) {
        ::close(folder);
        return fail(error, notPlain.arg(path));
    }
    // A new name beside the file, created anew (O_EXCL, O_NOFOLLOW): never a link or a file that was there.
    QByteArray temp;
    int fd = -1;
    // A generated name that is taken is replaced by a fresh one, up to 100 tries. A given name
    // gets one try, since its caller may have recorded it.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = QFile::encodeName(QFileInfo(given.isEmpty() ? PlainFileTempName(path) : given).fileName());
        // Only the owner can open the file while it is being filled; the final permissions come
        // from fchmod, which the umask does not reduce.
        fd = ::openat(folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if ((fd < 0 && errno != EEXIST) || !given.isEmpty())
            break;
    }
    if (fd < 0) {
        const int code = errno;
        ::close(folder);
        return fail(error, QStringLiteral("Cannot create a file beside \"%1\": %2").arg(path, errnoText(code)));
    }
    bool written = fill(fd, &reason);
    // Synced before the rename, so that after a crash the name does not lead to a file whose
    // contents never reached the disk.
    if (written && (::fchmod(fd, mode_t(permissions)) != 0 || ::fsync(fd) != 0)) {
        reason = errnoText(errno);
        written = false;
    }
    ::close(fd);
    // Looked at again because `fill` may have run for a long time since the first check.
    if (written && heldByOther(folder, base)) {
        reason = notPlain.arg(path);
        written = false;
    } else if (written && ::renameat(folder, temp.constData(), folder, base.constData()) != 0) {
        reason = errnoText(errno);
        written = false;
    }
    if (!written) {
        ::unlinkat(folder, temp.constData(), 0);
        ::close(folder);
        // A reason that begins with a quote is taken as a complete message, as `notPlain` gives;
        // any other is wrapped with the path.
        return fail(error, reason.startsWith(QLatin1Char('"'))
                               ? reason
                               : QStringLiteral("Cannot write \"%1\": %2").arg(path, reason));
    }
    ::fsync(folder);
    ::close(folder);
    return true;
}

bool WritePlainFile(const QString& path, QByteArrayView bytes, unsigned permissions, QString* error) {
    return WritePlainFile(
        path,
        [bytes](int fd, QString* reason) {
            if (platform::writeAll(fd, bytes.data(), bytes.size()))
                return true;
            *reason = errnoText(errno);
            return false;
        },
        permissions, error);
}

bool CopyToPlainFile(const QString& from, const QString& path, unsigned permissions, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Cannot read \"%1\": %2").arg(from, in.errorString()));
    // The source is already open here, so an unreadable one fails before a temporary file is made.
    return WritePlainFile(
        path,
        [&in](int fd, QString* reason) {
            while (!in.atEnd()) {
                const QByteArray piece = in.read(kCopyPiece);
                // An empty piece alone is no failure; the file's error state tells a failed read
                // from the end of the data.
                if (piece.isEmpty() && in.error() != QFile::NoError) {
                    *reason = in.errorString();
                    return false;
                }
                if (!platform::writeAll(fd, piece.constData(), piece.size())) {
                    *reason = errnoText(errno);
                    return false;
                }
            }
            return true;
        },
        permissions, error);
}

} // namespace kit
