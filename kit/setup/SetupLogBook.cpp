/*
 * Keeps the record of an install and reads it back: logged steps become the lines of the setup
 * log, the log is put on disk, and an uninstall entry pointing at the uninstaller beside it goes
 * into the registry store. New entries are put in front of the older ones, so the log runs
 * backwards and a folder logged before its files comes after them, the order in which they can be
 * removed. Reading starts from a folder path or from an open folder descriptor, finding the log
 * first and then loading it; both ways end in ParseSetupLog.
 */
#include "kit/setup/SetupLogBook.h"

#include "kit/setup/UninstallScope.h"

#include "kit/core/KeyValue.h"
#include "kit/core/KitFiles.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/RemoveUnder.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

QString UninstallKeyPath(const QString& key) {
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + key;
}

// `folder` must be absolute: its leading slash makes the "//" that ParseFolderLink splits at.
// "/home/a/menu" leading to "/data/menu" gives "/home/a/menu//data/menu".
QString FolderLinkValue(const QString& link, const QString& folder) {
    return link + QLatin1Char('/') + folder;
}

// Splits at the first "//", so the link's own path must not hold one. The second slash stays with
// the folder, which keeps it absolute. No "//" (-1) or one at the very start (0, an empty link) is
// refused, and the outputs are then left untouched.
bool ParseFolderLink(const QString& value, QString* link, QString* folder) {
    const qsizetype split = value.indexOf(QStringLiteral("//"));
    if (split <= 0 || !value.startsWith(QLatin1Char('/')))
        return false;
    *link = value.left(split);
    *folder = value.mid(split + 1);
    return true;
}

void TSetupLogBook::LogFolderLink(const QString& link, const QString& folder) {
    m_entries.prepend(QStringLiteral("FOLDERLINK=") + FolderLinkValue(link, folder));
}

void TSetupLogBook::LogDirectory(const QString& path) {
    m_entries.prepend(QStringLiteral("DIRECTORY=") + path);
}

void TSetupLogBook::LogCopyFile(const QString& path) {
    m_entries.prepend(QStringLiteral("COPYFILE=") + path);
}

void TSetupLogBook::LogLink(const QString& path) {
    m_entries.prepend(QStringLiteral("LINK=") + path);
}

// The order is the three heading lines, the carried lines of m_above, the log's temporary, this
// run's entries newest first, and last the folders that must wait for carried ones.
QStringList TSetupLogBook::LogLines() const {
    QStringList lines;
    lines.reserve(m_entries.size() + m_above.size() + m_below.size() + 3);
    lines << QStringLiteral("SetupLOG") << QStringLiteral("NAME=") + m_displayName << QStringLiteral("KEY=") + m_key;
    // A carried line that this run has logged again is written once, at the place of the new
    // entry.
    const QSet<QString> entries(m_entries.cbegin(), m_entries.cend());
    for (const QString& line : m_above) {
        if (!entries.contains(line))
            lines << line;
    }
    if (m_logTempListed && !m_logTemp.isEmpty() && !entries.contains(QStringLiteral("COPYFILE=") + m_logTemp))
        lines << QStringLiteral("COPYFILE=") + m_logTemp;
    // Every folder after what it holds: a folder of the entries that holds a carried folder (the install folder,
    // logged when the install starts, holding an earlier install's "Graphics" not made again yet) follows it.
    QStringList carried;
    for (const QString& line : m_below) {
        if (!entries.contains(line))
            carried << line;
    }
    const auto holdsCarried = [&carried](const QString& line) {
        if (!line.startsWith(QLatin1String("DIRECTORY=")) || carried.isEmpty())
            return false;
        // The added slash keeps "/opt/app" from matching "/opt/app2/Graphics". The 10 is the
        // length of "DIRECTORY=", cut from the carried lines as well, so this counts on m_below
        // holding lines of that key.
        const QString folder = line.mid(10) + QLatin1Char('/');
        return std::any_of(carried.cbegin(), carried.cend(),
                           [&folder](const QString& inner) { return inner.mid(10).startsWith(folder); });
    };
    QStringList tail = carried;
    // With "/opt/app/Graphics" carried, the entry "DIRECTORY=/opt/app" moves to the tail, while
    // the files copied into "/opt/app" stay in front of both.
    for (const QString& line : m_entries)
        (holdsCarried(line) ? tail : lines) << line;
    // Folders alone: the deeper ones first, each keeping its place among those as deep.
    std::stable_sort(tail.begin(), tail.end(), [](const QString& a, const QString& b) {
        // Slashes measure depth: "/opt/app/Graphics" has three and "/opt/app" two, so the inner
        // folder comes first. A folder has fewer slashes than anything inside it.
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    lines += tail;
    return lines;
}

bool TSetupLogBook::WriteUninstallKey() const {
    using platform::RegistryRoot;
    namespace registry = platform::registry;
    const QString path = UninstallKeyPath(m_key);
    // The uninstaller lies beside the log.
    const qsizetype slash = m_logFile.lastIndexOf(QLatin1Char('/'));
    // Keeps the trailing slash so that the program name can be appended; InstallLocation drops it
    // again. A log "/opt/app/setup.log" gives "/opt/app/" here and "/opt/app" there.
    const QString folder = slash < 0 ? QString() : m_logFile.left(slash + 1);
    const QString command = UninstallCommand(folder + QLatin1String(kUninstallProgramName));
    using platform::RegistryType;
    using platform::RegistryValue;
    const QList<registry::RegistryWrite> writes{
        {path, QStringLiteral("DisplayName"), RegistryValue{RegistryType::String, m_displayName, {}, 0}},
        {path, QStringLiteral("UninstallString"), RegistryValue{RegistryType::String, command, {}, 0}},
        // Where the program is installed, for a later Setup of the same title to find it.
        {path, QStringLiteral("InstallLocation"), RegistryValue{RegistryType::String, folder.chopped(1), {}, 0}},
    };
    // The key, its parents and its values in one write of the store: a run ended meanwhile leaves the entry whole or
    // not at all.
    return registry::setValues(RegistryRoot::LocalMachine, writes);
}

// The lines are put together and encoded before any file is touched, so the temporary's own line
// is already among the bytes written when m_logTempListed is set.
bool TSetupLogBook::SaveLog(QString* error) const {
    if (m_logFile.isEmpty()) {
        if (error)
            *error = QStringLiteral("No log file given");
        return false;
    }
    // Never written through a link of its name: the log is a plain file of the install's own.
    const QByteArray bytes = platform::text::encode(platform::joinLines(LogLines()));
    // The short way serves only when nobody needs the temporary's name, neither the log's lines
    // nor a listener.
    if (m_logTemp.isEmpty() && !OnTemporary)
        return WritePlainFile(m_logFile, bytes, 0644, error);
    // A temporary left by an earlier write of this log that was stopped is this log's own.
    if (!m_logTemp.isEmpty() && IsPlainFile(m_logTemp))
        ::unlink(QFile::encodeName(m_logTemp).constData());
    const QString temp = m_logTemp.isEmpty() ? PlainFileTempName(m_logFile) : m_logTemp;
    return WritePlainFileVia(
        m_logFile, temp,
        [&](int fd, QString* reason) {
            // Told once the temporary is open but before any byte is in it.
            if (OnTemporary)
                OnTemporary(temp);
            if (platform::writeAll(fd, bytes.constData(), bytes.size()))
                return true;
            *reason = QString::fromLocal8Bit(strerror(errno));
            return false;
        },
        0644, error);
}

std::optional<QString> FindSetupLog(const QString& folder) {
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = platform::resolveCaseInsensitive(folder, QLatin1String(kSetupLogName));
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return path;
}

std::optional<SetupLog> ReadSetupLog(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("No setup log: ") + path;
        return std::nullopt;
    }
    if (info.size() > kMaxSetupLogBytes) {
        if (error)
            *error = QStringLiteral("The setup log is too large: ") + path;
        return std::nullopt;
    }
    bool exists = false;
    SetupLog log;
    log.lines = platform::readTextLines(path, &exists);
    if (!exists) {
        if (error)
            *error = QStringLiteral("Unable to read ") + path;
        return std::nullopt;
    }
    return ParseSetupLog(log.lines);
}

// The first NAME and the first KEY count, even when empty: "NAME=" followed by "NAME=Foo" leaves
// the name empty, which is why flags are kept instead of testing the text. A missing key leaves
// its field empty; parsing itself never fails.
SetupLog ParseSetupLog(const QStringList& lines) {
    SetupLog log;
    log.lines = lines;
    bool haveName = false;
    bool haveKey = false;
    for (const QString& line : std::as_const(log.lines)) {
        const QString key = GetKey(line);
        if (!haveName && key == QLatin1String("NAME")) {
            log.name = GetValue(line);
            haveName = true;
        } else if (!haveKey && key == QLatin1String("KEY")) {
            log.key = GetValue(line);
            haveKey = true;
        }
    }
    return log;
}

QString FindSetupLogAt(int folderFd) {
    bool ok = false;
    QStringList names = platform::entriesBelow(folderFd, {}, &ok);
    // Sorting makes the choice among several spellings the same on each call, whatever order the
    // folder lists them in.
    names.sort();
    // The exact name first, then one that differs only in case (as resolveCaseInsensitive takes them).
    names.removeIf([](const QString& name) { return name.compare(QLatin1String(kSetupLogName), Qt::CaseInsensitive); });
    if (!ok || names.isEmpty())
        return {};
    const QString name = names.contains(QLatin1String(kSetupLogName)) ? QLatin1String(kSetupLogName) : names.first();
    struct stat st;
    // Only the chosen name is tested. When the exact name belongs to a folder, the result is empty
    // even if a plain file of another spelling lies beside it.
    return platform::statBelow(folderFd, name, &st) && S_ISREG(st.st_mode) ? name : QString();
}

// Opens `name` relative to the folder descriptor, so the folder read is the one the caller holds
// open even if its path has since been renamed. A link of that name fails to open. `shownPath`
// serves the messages alone.
std::optional<SetupLog> ReadSetupLogAt(int folderFd, const QString& name, const QString& shownPath, QString* error,
                                       bool* tooLarge) {
    if (tooLarge)
        *tooLarge = false;
    const int fd = ::openat(folderFd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // Saved at once, since the close below may change errno. The descriptor is closed here
        // because the QFile takes it over only when its open succeeds.
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = QStringLiteral("its setup log \"%1\" cannot be read (%2)")
                         .arg(shownPath, QString::fromLocal8Bit(strerror(code)));
        return std::nullopt;
    }
    // Reported through `tooLarge` alone; `error` stays as it was, so the caller must look at both.
    if (file.size() > kMaxSetupLogBytes) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so that a log that grew after the size check
    // shows itself instead of being cut off unnoticed.
    const QByteArray bytes = file.read(kMaxSetupLogBytes + 1);
    if (bytes.size() > kMaxSetupLogBytes || file.error() != QFileDevice::NoError) {
        if (tooLarge)
            *tooLarge = bytes.size() > kMaxSetupLogBytes;
        if (error)
            *error = QStringLiteral("its setup log \"%1\" cannot be read (%2)").arg(shownPath, file.errorString());
        return std::nullopt;
    }
    return ParseSetupLog(platform::splitLines(platform::text::decodeLines(bytes)));
}

} // namespace kit
