#include "platform/TextFile.h"

#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::function<void(SyncKind, const QString&)>& syncObserver() {
    static std::function<void(SyncKind, const QString&)> observer;
    return observer;
}

std::function<int(SyncKind, const QString&)>& syncFault() {
    static std::function<int(SyncKind, const QString&)> fault;
    return fault;
}

// True, with errno set, when a test has this sync fail.
bool injectedFault(SyncKind kind, const QString& path) {
    const int error = syncFault() ? syncFault()(kind, path) : 0;
    if (error != 0)
        errno = error;
    return error != 0;
}

} // namespace

void setSyncObserver(std::function<void(SyncKind, const QString&)> observer) {
    syncObserver() = std::move(observer);
}

void setSyncFault(std::function<int(SyncKind, const QString&)> fault) {
    syncFault() = std::move(fault);
}

bool syncFile(QFileDevice& file) {
    if (file.handle() < 0 || injectedFault(SyncKind::File, file.fileName()) || ::fdatasync(file.handle()) != 0)
        return false;
    if (syncObserver())
        syncObserver()(SyncKind::File, file.fileName());
    return true;
}

bool syncFolderOf(const QString& path) {
    if (injectedFault(SyncKind::Folder, path))
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced (no read right, a file system without folder syncs) loses
    // nothing by it; only a sync that failed writing is a failure.
    if (fd < 0)
        return true;
    const int synced = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    if (synced != 0) {
        errno = e;
        return e != EIO && e != ENOSPC && e != EDQUOT;
    }
    if (syncObserver())
        syncObserver()(SyncKind::Folder, path);
    return true;
}

namespace {

// writeFileAtomic; with `claim`, the new file is the user's alone and locked before its name appears, the lock
// handed to *claim.
bool writeAtomic(const QString& path, QByteArrayView bytes, QString* error, int* claim) {
    SaveFile file(path);
    // Unbuffered: a failing write shows here, with its reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    int lock = -1;
    if (claim) {
        // The descriptor outlives the save file's own, which its commit closes: the lock stays on the file.
        lock = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
        if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0 || lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            if (lock >= 0)
                ::close(lock);
            file.cancelWriting();
            return false;
        }
    }
    const auto failed = [&] {
        if (lock >= 0)
            ::close(lock);
        return false;
    };
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return failed();
    }
    // On the disk before the rename names it (the commit syncs too, out of our sight), and the rename itself
    // after it.
    if (!syncFile(file)) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return failed();
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return failed();
    }
    if (!syncFolderOf(path)) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return failed();
    }
    if (claim)
        *claim = lock;
    return true;
}

} // namespace

bool writeFileAtomic(const QString& path, QByteArrayView bytes, QString* error) {
    return writeAtomic(path, bytes, error, nullptr);
}

int writeFileAtomicClaimed(const QString& path, QByteArrayView bytes, QString* error) {
    int claim = -1;
    return writeAtomic(path, bytes, error, &claim) ? claim : -1;
}

std::optional<QByteArray> readFileBytes(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

QString readTextFile(const QString& path, bool* exists) {
    const auto bytes = readFileBytes(path);
    if (exists)
        *exists = bytes.has_value();
    return bytes ? text::decodeLines(*bytes) : QString();
}

bool writeTextFile(const QString& path, QStringView text, QString* error) {
    return writeFileAtomic(path, text::encode(text), error);
}

QStringList splitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n')
            continue;
        qsizetype end = i;
        if (end > start && text[end - 1] == u'\r')
            --end;
        lines.append(text.mid(start, end - start).toString());
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start).toString());
    return lines;
}

QString joinLines(const QStringList& lines) {
    QString out;
    for (const QString& line : lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

QStringList readTextLines(const QString& path, bool* exists) {
    return splitLines(readTextFile(path, exists));
}

bool writeTextLines(const QString& path, const QStringList& lines, QString* error) {
    return writeTextFile(path, joinLines(lines), error);
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace platform
