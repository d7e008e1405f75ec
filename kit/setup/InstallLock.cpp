/*
 * Serializes work on one title between processes with a flock'd file, and keeps beside it a record
 * of unfinished work that outlives a killed holder. Take locks the file named by the title's
 * digest, loads what the last record left into the public lists and writes the record anew under
 * the new holder. Callers then change the lists and call Save before the disk change they name.
 * Release either keeps the record, when a list still holds work, or removes it, and gives the lock
 * up last.
 */
#include "kit/setup/InstallLock.h"

#include "kit/core/KeyValue.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// Save writes this line and readRecord compares it exactly, so changing it makes records already
// on disk read as empty.
constexpr char kRecordHead[] = "Orvel install record 1";
// A record holds a setup log at most (kMaxSetupLogBytes) and a few lines more.
constexpr qint64 kMaxRecordBytes = 8 * 1024 * 1024;

// The title as the uninstall entry's key compares it: without case, empty key parts ignored.
QString lockName(const QString& title) {
    // "\My Browser\" and "my browser" both become "my browser" here and so share one lock. The hex
    // digest keeps separators in a title out of the file name.
    const QString key = title.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\')).toCaseFolded();
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

struct Record {
    TInstallLock::Holder holder;
    QStringList made;
    QStringList work;
    QString uninstallFolder;
    QStringList uninstallLines;
};

// A record that is absent, too large or has another first line gives an empty Record, the same as
// nothing left to do. Keys not listed here, such as PID, are skipped.
Record readRecord(const QString& path) {
    Record record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes)
        return record;
    const QStringList lines = platform::splitLines(platform::text::decode(file.read(kMaxRecordBytes)));
    if (lines.value(0) != QLatin1String(kRecordHead))
        return record;
    for (const QString& line : lines.mid(1)) {
        const QString key = GetKey(line);
        const QString value = GetValue(line);
        if (key == QLatin1String("HOLDER"))
            record.holder.role = value == QLatin1String("Uninstall") ? InstallRole::Uninstall : InstallRole::Setup;
        else if (key == QLatin1String("TITLE"))
            record.holder.title = value;
        else if (key == QLatin1String("FOLDER"))
            record.holder.folder = value;
        else if (key == QLatin1String("MADE") && !value.isEmpty())
            record.made << value;
        else if (key == QLatin1String("WORK") && !value.isEmpty())
            record.work << value;
        else if (key == QLatin1String("UNINSTALL"))
            record.uninstallFolder = value;
        else if (key == QLatin1String("LINE"))
            record.uninstallLines << value;
    }
    return record;
}

} // namespace

QString TInstallLock::Folder() {
    return platform::rootFolder() + QStringLiteral("/kit/installs");
}

QString TInstallLock::recordPath() const {
    // Drops the five characters of ".lock", so "ab12.lock" gives "ab12.record"; m_path must be set
    // first.
    return m_path.chopped(5) + QStringLiteral(".record");
}

bool TInstallLock::Take(const QString& title, InstallRole role, const QString& folder, Holder* holder, QString* error) {
    if (error)
        error->clear();
    // A second Take of the held title keeps the lists in memory and does not read the record
    // again. If this Save fails, the lock stays held.
    if (m_fd >= 0 && lockName(title) == lockName(m_title)) {
        m_role = role;
        m_folder = folder;
        return Save(error);
    }
    // One object holds one title at a time, so another title's lock is given up before the new one
    // is tried.
    Release();
    const QString dir = Folder();
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create folder \"%1\".").arg(dir);
        return false;
    }
    const QString path = dir + QLatin1Char('/') + lockName(title) + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (error)
                *error = QStringLiteral("Cannot open \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved at once, because close may change errno.
            const int code = errno;
            ::close(fd);
            if (code == EWOULDBLOCK) {
                // Read without the lock, so the holder's fields can be blank when it has not
                // written its record yet. The error stays empty, which tells the caller that this
                // is a refusal and not a failure.
                if (holder)
                    *holder = readRecord(path.chopped(5) + QStringLiteral(".record")).holder;
                return false;
            }
            if (error)
                *error = QStringLiteral("Cannot lock \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(code)));
            return false;
        }
        // A holder that gave the lock up removed its file under the lock: the lock counts only on the file that has
        // the name.
        struct stat opened;
        struct stat named;
        if (::fstat(fd, &opened) != 0 || ::lstat(name.constData(), &named) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev) {
            ::close(fd);
            // Closing drops the lock on the file that lost its name; the next round opens or
            // creates the one that has it now.
            continue;
        }
        m_fd = fd;
        m_path = path;
        m_title = title;
        m_role = role;
        m_folder = folder;
        // The old record is loaded before Save, which replaces the file whole and would otherwise
        // lose the work an ended holder left.
        const Record left = readRecord(recordPath());
        Made = left.made;
        Work = left.work;
        UninstallFolder = left.uninstallFolder;
        UninstallLines = left.uninstallLines;
        if (Save(error))
            return true;
        Release();
        return false;
    }
    if (error)
        *error = QStringLiteral("Cannot lock \"%1\".").arg(path);
    return false;
}

bool TInstallLock::Save(QString* error) {
    // Without the lock nothing is written, and this counts as success.
    if (m_fd < 0)
        return true;
    QStringList lines{QLatin1String(kRecordHead),
                      QStringLiteral("HOLDER=") +
                          (m_role == InstallRole::Setup ? QStringLiteral("Setup") : QStringLiteral("Uninstall")),
                      QStringLiteral("TITLE=") + m_title, QStringLiteral("PID=") + QString::number(::getpid()),
                      QStringLiteral("FOLDER=") + m_folder};
    for (const QString& folder : std::as_const(Made))
        lines << QStringLiteral("MADE=") + folder;
    for (const QString& folder : std::as_const(Work))
        lines << QStringLiteral("WORK=") + folder;
    // Log lines are stored only together with their folder; with UninstallFolder empty,
    // UninstallLines is not written.
    if (!UninstallFolder.isEmpty()) {
        lines << QStringLiteral("UNINSTALL=") + UninstallFolder;
        for (const QString& line : std::as_const(UninstallLines))
            lines << QStringLiteral("LINE=") + line;
    }
    return platform::writeFileAtomic(recordPath(), platform::text::encode(platform::joinLines(lines)), error);
}

// The order matters: the record is settled while the lock is still held, so the next holder cannot
// read it half way through the change. The destructor calls this too, and the check of m_fd makes
// a second call do nothing.
void TInstallLock::Release() {
    if (m_fd < 0)
        return;
    // What is left to do stays recorded; a record with nothing in it goes, and the lock file with it (under the
    // lock, so that a Setup that opened it meanwhile tries the name again).
    if (!Made.isEmpty() || !Work.isEmpty() || !UninstallFolder.isEmpty())
        Save();
    else
        QFile::remove(recordPath());
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    Made.clear();
    Work.clear();
    UninstallFolder.clear();
    UninstallLines.clear();
}

QString TInstallLock::StoppedUninstallTitle(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    const QDir dir(Folder());
    // A few records at most: one for each title whose work was left unfinished.
    for (const QString& name : dir.entryList({QStringLiteral("*.record")}, QDir::Files | QDir::Hidden)) {
        // Read without taking the lock. Both paths are cleaned, so "/opt/a/" matches "/opt/a", but
        // links are not resolved. A record without a title is passed over, since the caller needs
        // the title to take its lock.
        const Record record = readRecord(dir.filePath(name));
        if (record.uninstallFolder.isEmpty() || QDir::cleanPath(record.uninstallFolder) != clean ||
            record.holder.title.isEmpty())
            continue;
        return record.holder.title;
    }
    return {};
}

} // namespace kit
