#include "kit/core/KitUtils.h"

#include "platform/Folders.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kit {

namespace {

using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryType;

// A string value of the store, or nothing when it is missing or not a string.
std::optional<QString> storedString(RegistryRoot root, const QString& key, const QString& name) {
    const platform::RegistryRead read = platform::registry::queryValue(root, key, name);
    if (read.status != RegistryStatus::Ok || read.value.type != RegistryType::String)
        return std::nullopt;
    return read.value.text;
}

struct ShellFolder {
    const char* valueName;
    QString (*desktopDefault)();
};

QString noFolder() {
    return {};
}

QString fontsFolder() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::FontsLocation));
}

const ShellFolder kShellFolders[] = {
    {"Desktop", platform::desktopFolder},
    {"Favorites", platform::favoritesFolder},
    {"Fonts", fontsFolder},
    {"NetHood", noFolder},
    {"Programs", platform::programsFolder},
    {"Recent", noFolder},
    {"SendTo", noFolder},
    {"Start Menu", platform::programsFolder},
    {"Startup", platform::autostartFolder},
    {"Templates", noFolder},
};

[[noreturn]] void abortDeleting(const QString& folder, const QString& entry) {
    throw KitError(QStringLiteral("Aborted deleting Directory: ") + folder + QStringLiteral("file: ") + entry);
}

// Deletes what the open folder `fd` (on device `device`) holds. Entries are looked at without
// following links and sub-folders are opened relative to their parent with O_NOFOLLOW, so nothing
// swapped for a link meanwhile is entered.
void deleteContents(int fd, dev_t device, const QString& folder) {
    const int listFd = ::dup(fd);
    DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        abortDeleting(folder, {});
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);

    for (const QByteArray& name : names) {
        const QString entryName = QFile::decodeName(name);
        struct stat st;
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            abortDeleting(folder, entryName);
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(fd, name.constData(), 0) != 0)
                abortDeleting(folder, entryName);
            continue;
        }
        if (st.st_dev != device)
            abortDeleting(folder, entryName);
        const int child = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            abortDeleting(folder, entryName);
        const QString childPath = folder + QLatin1Char('/') + entryName;
        try {
            deleteContents(child, device, childPath);
        } catch (...) {
            ::close(child);
            throw;
        }
        ::close(child);
        if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0)
            abortDeleting(childPath, {});
    }
}

// Shifts a printable character by `shift` (positive or negative, |shift| below the range's size)
// within space..tilde.
constexpr int kFirstPrintable = 0x20;
constexpr int kPrintableCount = 0x7F - 0x20;
static_assert(2 * (kScrambleModulus - 1) < kPrintableCount, "one wrap must always suffice");

void shiftLines(QStringList& lines, int direction) {
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString& line = lines[i];
        const int lineOffset = int(i % kScrambleModulus);
        QChar* chars = line.data();
        for (qsizetype p = 1; p <= line.size(); ++p) {
            const char16_t c = chars[p - 1].unicode();
            if (c < kFirstPrintable || c >= kFirstPrintable + kPrintableCount)
                continue;
            int shifted = c - kFirstPrintable + direction * (lineOffset + int(p % kScrambleModulus));
            if (shifted >= kPrintableCount)
                shifted -= kPrintableCount;
            else if (shifted < 0)
                shifted += kPrintableCount;
            chars[p - 1] = QChar(char16_t(shifted + kFirstPrintable));
        }
    }
}

int& uniqueNameCounter() {
    static int counter = 0;
    return counter;
}

} // namespace

QString GetShellFolder(unsigned index) {
    if (index >= std::size(kShellFolders))
        return {};
    const ShellFolder& folder = kShellFolders[index];
    if (auto stored =
            storedString(RegistryRoot::CurrentUser,
                         QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                         QString::fromLatin1(folder.valueName)))
        return *stored;
    return folder.desktopDefault();
}

QString GetProgramFilesDir() {
    // The store's value when someone set one; without it the per-user programs folder, never the root
    // of the file system that an empty value followed by a separator would name.
    const auto stored =
        storedString(RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                     QStringLiteral("ProgramFilesDir"));
    if (stored && !stored->isEmpty())
        return stored->endsWith(QLatin1Char('/')) ? *stored : *stored + QLatin1Char('/');
    // The per-user folder is made by the install that puts a program there, not by asking for its name.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = !data.isEmpty() && QDir::isAbsolutePath(data)
                             ? QDir::cleanPath(data)
                             : QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
    return base + QStringLiteral("/programs/");
}

void DeleteDirectory(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st;
    if (path.isEmpty() || ::lstat(encoded.constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        // A link given as the folder goes as a link; its target stays.
        if (S_ISLNK(st.st_mode) && ::unlink(encoded.constData()) != 0)
            abortDeleting(path, {});
        return;
    }
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        abortDeleting(path, {});
    try {
        deleteContents(fd, st.st_dev, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (::rmdir(encoded.constData()) != 0)
        abortDeleting(path, {});
}

QString NewUniqueName() {
    return QStringLiteral("Ostrafel") + QString::number(++uniqueNameCounter());
}

void ScrambleLines(QStringList& lines) {
    shiftLines(lines, +1);
}

void UnscrambleLines(QStringList& lines) {
    shiftLines(lines, -1);
}

} // namespace kit
