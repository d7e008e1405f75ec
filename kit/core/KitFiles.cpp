#include "kit/core/KitFiles.h"

#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>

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

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Anything but a plain file at `name` (nothing there is fine).
bool heldByOther(const QByteArray& name) {
    struct stat st;
    return ::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

bool IsPlainFile(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFreeName(const QString& path) {
    struct stat st;
    // A folder on the way that is missing or a file: nothing can have the name.
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool WritePlainFile(const QString& path, const std::function<bool(int fd, QString* error)>& fill, unsigned permissions,
                    QString* error) {
    const QByteArray name = QFile::encodeName(path);
    const QString notPlain = QStringLiteral("\"%1\" is not a plain file (a link or a folder): it is not written.");
    if (heldByOther(name))
        return fail(error, notPlain.arg(path));
    const QFileInfo info(path);
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    // mkostemp creates the file anew (O_EXCL): it never opens a link or a file that was there.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("Cannot create a file beside \"%1\": %2").arg(path, errnoText(errno)));
    QString reason;
    bool written = fill(fd, &reason);
    if (written && (::fchmod(fd, mode_t(permissions)) != 0 || ::fsync(fd) != 0)) {
        reason = errnoText(errno);
        written = false;
    }
    ::close(fd);
    if (written && heldByOther(name)) {
        reason = notPlain.arg(path);
        written = false;
    } else if (written && ::rename(temp.constData(), name.constData()) != 0) {
        reason = errnoText(errno);
        written = false;
    }
    if (!written) {
        ::unlink(temp.constData());
        return fail(error, reason.startsWith(QLatin1Char('"'))
                               ? reason
                               : QStringLiteral("Cannot write \"%1\": %2").arg(path, reason));
    }
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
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
    return WritePlainFile(
        path,
        [&in](int fd, QString* reason) {
            while (!in.atEnd()) {
                const QByteArray piece = in.read(kCopyPiece);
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
