/*
 * Replaces a file whole: the bytes go to a copy in the target's folder, which takes the target's
 * name only in commit. open finds the target and makes the copy, writeData remembers a failed
 * write, and commit flushes, syncs and then links or renames. m_copy is empty while the copy has
 * no name, and removeCopy then has nothing to unlink. The functions that make and read copy names
 * share one pattern, by which removeSaveLeftovers finds what stopped saves left.
 */
#include "platform/SaveFile.h"

#include "platform/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr qsizetype kRandomChars = 6;
constexpr qsizetype kMaxNameBytes = 255;

const QString& marker() {
    static const QString text = QString::fromLatin1(kSaveCopyMarker);
    return text;
}

bool isRandomChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// The part of `fileName` that a new copy's name keeps.
QString keptPart(QStringView fileName) {
    // The marker is ASCII, so its 12 characters are 12 bytes, and 255 - 12 - 6 leaves 237 bytes
    // for the name.
    return text::cutToBytes(fileName, kMaxNameBytes - marker().size() - kRandomChars);
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString makeSaveCopyName(QStringView fileName) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = keptPart(fileName) + marker();
    for (qsizetype i = 0; i < kRandomChars; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return name;
}

QString saveCopyNameOf(QStringView name) {
    // For "a.txt.orvel-save~Ab3xY9", 23 characters long, at is 23 - 6 - 12 = 5 and the result is
    // "a.txt". An at of 0 or less means no name before the marker, and must be turned away before
    // the slicing.
    const qsizetype at = name.size() - kRandomChars - marker().size();
    if (at <= 0 || name.sliced(at, marker().size()) != marker())
        return {};
    for (const QChar c : name.last(kRandomChars))
        if (!isRandomChar(c))
            return {};
    return name.first(at).toString();
}

bool isSaveCopyName(QStringView name, QStringView fileName) {
    const QString of = saveCopyNameOf(name);
    // The file name is cut the same way first, or one over 237 bytes would not match its own
    // copies.
    return !of.isEmpty() && !fileName.isEmpty() && of == keptPart(fileName);
}

int createSaveCopy(const QString& path, mode_t mode, QString* copyPath) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + u'/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString copy = folder + makeSaveCopyName(info.fileName());
        // O_EXCL makes a name already taken fail with EEXIST, the one failure that another random
        // name can cure.
        const int fd =
            ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            if (copyPath)
                *copyPath = copy;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

SaveFile::SaveFile(const QString& path) : m_path(path) {}

SaveFile::~SaveFile() {
    if (isOpen())
        cancelWriting();
}

// The order matters: closing clears the error string, and unlinking or closing can change errno,
// so both are set last.
bool SaveFile::fail(int error, const QString& what) {
    removeCopy();
    if (QFile::isOpen())
        QFile::close();
    setErrorString(what);
    errno = error;
    return false;
}

void SaveFile::removeCopy() {
    if (!m_copy.isEmpty())
        ::unlink(QFile::encodeName(m_copy).constData());
    m_copy.clear();
}

bool SaveFile::open(OpenMode mode) {
    if (isOpen() || (mode & ~(WriteOnly | Unbuffered | Text | Truncate)) != 0 || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("a save is opened for writing only, once"));
        errno = EINVAL;
        return false;
    }
    m_writeFailed = false;
    m_writeErrno = 0;
    m_copy.clear();
    const QFileInfo given(m_path);
    // A rename over a link would replace the link itself, so the copy is made beside what the link
    // points to.
    m_target = given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath();
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR, QStringLiteral("%1 is a folder").arg(m_path));
    // An old file's copy is the user's alone until it has the old file's permissions.
    const mode_t mode0 = exists ? 0600 : 0666;
    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    // The copy lies in the target's own folder because neither a link nor a rename crosses file
    // systems. O_EXCL is left out since it would forbid naming the unnamed file later.
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode0);
    // A file system without unnamed files: a named copy.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd = createSaveCopy(m_target, mode0, &m_copy);
    if (fd < 0) {
        const int e = errno;
        return fail(e, errnoText(e));
    }
    // fchmod is not subject to the umask. Only the nine permission bits are carried over, and a
    // failure here does not stop the save.
    if (exists)
        (void)::fchmod(fd, st.st_mode & 0777);
    if (!QFile::open(fd, mode, AutoCloseHandle)) {
        const QString why = QFile::errorString();
        ::close(fd);
        return fail(EIO, why);
    }
    return true;
}

qint64 SaveFile::writeData(const char* data, qint64 size) {
    // After one failure later writes are refused, as a success would leave a gap in the copy;
    // commit then fails with the errno kept here.
    if (m_writeFailed)
        return -1;
    errno = 0;
    const qint64 written = QFile::writeData(data, size);
    if (written != size) {
        m_writeFailed = true;
        m_writeErrno = errno != 0 ? errno : EIO;
        // A write cut short (a disk that fills up part way) leaves QFile's own reason "Unknown error".
        setErrorString(errnoText(m_writeErrno));
    }
    return written;
}

bool SaveFile::commit() {
    if (!isOpen()) {
        setErrorString(QStringLiteral("the save of %1 was not opened").arg(m_path));
        errno = EINVAL;
        return false;
    }
    // The reason is the failed write's errno: a buffered write that fails inside QFile's flush leaves it
    // "Unknown error".
    errno = 0;
    if (!m_writeFailed && !flush()) {
        m_writeFailed = true;
        m_writeErrno = errno != 0 ? errno : EIO;
    }
    if (m_writeFailed)
        return fail(m_writeErrno, errnoText(m_writeErrno));
    const int fd = handle();
    // The data must be on disk before the name points to it, or a crash could leave the name on a
    // file without its contents.
    if (::fdatasync(fd) != 0) {
        const int e = errno;
        return fail(e, errnoText(e));
    }
    const QByteArray target = QFile::encodeName(m_target);
    if (m_copy.isEmpty()) {
        // Linking through /proc names the open file itself, but linkat does not replace an
        // existing name, so EEXIST leads to a temporary name and the rename below.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        // A file that is not there yet takes the copy's name at once; one that is gets it by a rename.
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0) {
            QFile::close();
            return true;
        }
        if (errno != EEXIST) {
            const int e = errno;
            return fail(e, errnoText(e));
        }
        const QString folder = QFileInfo(m_target).absolutePath() + u'/';
        const QString name = QFileInfo(m_target).fileName();
        for (int attempt = 0; attempt < 100 && m_copy.isEmpty(); ++attempt) {
            const QString copy = folder + makeSaveCopyName(name);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(copy).constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                m_copy = copy;
            else if (errno != EEXIST) {
                const int e = errno;
                return fail(e, errnoText(e));
            }
        }
        if (m_copy.isEmpty())
            return fail(EEXIST, errnoText(EEXIST));
    }
    // QFile::close by name: this class's own close() would remove the copy that is about to be
    // renamed.
    QFile::close();
    if (::rename(QFile::encodeName(m_copy).constData(), target.constData()) != 0) {
        const int e = errno;
        return fail(e, errnoText(e));
    }
    // Left set, it would make a later removeCopy unlink whatever has that name by then.
    m_copy.clear();
    return true;
}

void SaveFile::cancelWriting() {
    removeCopy();
    if (QFile::isOpen())
        QFile::close();
}

// A plain close, even through a QIODevice pointer, throws the save away, so a half-written file
// does not take the target's place.
void SaveFile::close() {
    cancelWriting();
}

QStringList removeSaveLeftovers(const QString& folder, const std::function<bool(const QString& fileName)>& ours) {
    QStringList removed;
    const QDir dir(folder);
    const time_t now = ::time(nullptr);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // For a file name over 237 bytes this is the cut start, and that is what ours gets to
        // judge.
        const QString of = saveCopyNameOf(entry.fileName());
        if (of.isEmpty() || !ours(of))
            continue;
        // Never a link (QFileInfo follows it), only what is there.
        struct stat st {};
        if (::lstat(QFile::encodeName(entry.filePath()).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // At 59 seconds a copy stays, at 60 it may go; a time in the future gives a negative age
        // and stays too.
        if (now - st.st_mtim.tv_sec < kSaveLeftoverAgeSeconds)
            continue;
        if (QFile::remove(entry.filePath()))
            removed << entry.filePath();
    }
    return removed;
}

} // namespace platform
