/*
 * Works out the folders the programs use, creates them on the way, and holds the file operations
 * that go with them: seeding, renaming without replacing, deleting a tree and looking names up
 * regardless of case. A program's folder is filled by programFolder(), which takes the read-only
 * files from dataFolder() and copies the missing ones through seedFolder() and copyMissingFile(),
 * each put in place by renameNoReplace(). Two function-local statics are shared by these calls:
 * the data root override and the set of folders already seeded. setDataRoot() therefore has to run
 * before the first programFolder() call for a program, since a seeded folder that still exists is
 * not seeded again. Failures are reported as text through an optional QString pointer, which may
 * be null.
 */
#include "platform/Folders.h"

#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef ORVEL_SOURCE_DATA_DIR
// dataFolder() wraps this macro in QStringLiteral, so a value given by the build must be a quoted
// string literal.
#define ORVEL_SOURCE_DATA_DIR ""
#endif

namespace platform {

namespace {

// Empty means no override. It is returned by reference so that setDataRoot() can write to it.
QString& dataRootOverride() {
    static QString folder;
    return folder;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Takes the code as a value, so a caller can save errno before later calls change it.
QString errnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// A relative path is taken from the current folder at the time of the call; ".." is then resolved
// in the text alone, without looking at links: "data/../x" in /home/u becomes /home/u/x.
QString cleanAbsolute(const QString& path) {
    return QDir::cleanPath(QDir(path).absolutePath());
}

// Creates the folder when missing; the path is returned either way (see the header).
QString ensured(const QString& folder) {
    QDir().mkpath(folder);
    return folder;
}

// `fallback` is relative to the home folder. It is used when the variable is unset or empty as
// well as when it holds a relative path.
QString homeSubfolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // XDG says a relative value is invalid and must be ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + '/' + fallback);
}

QString xdgDataHome() {
    return homeSubfolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString xdgConfigHome() {
    return homeSubfolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

// An empty folder leaves the name relative, and a folder ending in "/" (the root above all) gets
// no second one: "/" and "etc" give "/etc".
QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Present as an entry, even a symbolic link whose target is missing.
bool entryExists(const QString& path) {
    // A failure of any kind counts as absent, so a path that may not be looked at gives false too.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Keeps a name from leading out of its parent folder. A null character is refused because the
// system calls would take the name as ending there.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains(QChar(0));
}

// Copies one file so that a reader never sees it half written: into a temporary file beside the
// target, then renamed into place unless the target appeared meanwhile (another process seeding too).
bool copyMissingFile(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read \"%1\": %2").arg(source, in.errorString()));
        return false;
    }
    // The copy has to lie beside the target because a rename cannot cross file systems.
    QString copy;
    const int fd = createSaveCopy(target, 0600, &copy);
    if (fd < 0) {
        setError(error, QStringLiteral("cannot write beside \"%1\": %2").arg(target, errnoText(errno)));
        return false;
    }
    QFile out;
    // From here `out` owns the descriptor and closes it; closing `fd` separately would close it
    // twice.
    out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    // Ends a failed copy without leaving the temporary file behind. Callers build the message
    // first, while errorString() still describes the failure, as close() may reset it.
    const auto fail = [&](const QString& why) {
        out.close();
        QFile::remove(copy);
        setError(error, why);
        return false;
    };
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // read() returns nothing both at the end and on an error; the error state tells the two
        // apart.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(QStringLiteral("cannot read \"%1\": %2").arg(source, in.errorString()));
        if (out.write(chunk) != chunk.size())
            return fail(QStringLiteral("cannot write \"%1\": %2").arg(target, out.errorString()));
    }
    // QFile buffers its writes, so a full disk may show up only here. Without this check a
    // truncated copy could be renamed into place.
    if (!out.flush())
        return fail(QStringLiteral("cannot write \"%1\": %2").arg(target, out.errorString()));
    out.close();
    // Installed data is read-only; the program's copy is the user's to change.
    QFileDevice::Permissions permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (in.permissions() & QFileDevice::ExeOwner)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Set before the rename, so the target appears with its final permissions.
    QFile::setPermissions(copy, permissions);
    QString renameError;
    if (renameNoReplace(copy, target, &renameError))
        return true;
    // The rename failed, so the copy is useless whatever the reason. The target's presence then
    // decides whether this counts as success.
    QFile::remove(copy);
    if (entryExists(target))
        return true; // someone else put it there first; theirs stays
    setError(error, renameError);
    return false;
}

// Copies what is missing from `target` and goes on after a failure, so one unreadable file does
// not hold back the others. The result is then false and `error` describes the first failure.
bool seedFolder(const QString& source, const QString& target, QString* error) {
    if (!QFileInfo(source).isDir())
        return true; // a program without read-only data
    const QDir sourceDir(source);
    bool ok = true;
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // With source /s/data and target /t, the entry /s/data/a/b.txt goes to /t/a/b.txt.
        const QString destination = target + '/' + sourceDir.relativeFilePath(path);
        if (info.isDir()) {
            if (!QDir().mkpath(destination)) {
                if (ok)
                    setError(error, QStringLiteral("cannot create the folder \"%1\"").arg(destination));
                ok = false;
            }
            continue;
        }
        // An existing entry stays as it is, even a link without a target, so the user's changes
        // survive later seeding.
        if (entryExists(destination))
            continue;
        QString fileError;
        if (!copyMissingFile(path, destination, &fileError)) {
            if (ok)
                setError(error, fileError);
            ok = false;
        }
    }
    return ok;
}

// Holds full paths rather than program names, so the same program under another root is seeded
// separately.
QSet<QString>& seededFolders() {
    static QSet<QString> folders;
    return folders;
}

// A rename onto a folder that is not empty may answer ENOTEMPTY instead of EEXIST; both mean that
// the target is taken.
QString renameErrorText(const QString& from, const QString& to, int code) {
    if (code == EEXIST || code == ENOTEMPTY)
        return QStringLiteral("cannot rename \"%1\" to \"%2\": the target already exists").arg(from, to);
    return QStringLiteral("cannot rename \"%1\" to \"%2\": %3").arg(from, to, errnoText(code));
}

// Deletes everything inside the open folder `fd`; entries are looked at without following links, and
// sub-folders are opened relative to their parent with O_NOFOLLOW, so a folder swapped for a link
// while we work is not entered either.
bool removeContents(int fd, const QString& path, QString* error) {
    // closedir() closes the descriptor given to fdopendir(). The duplicate takes that part, as
    // `fd` is still needed for the calls below and belongs to the caller.
    const int listFd = ::dup(fd);
    if (listFd < 0) {
        setError(error, QStringLiteral("cannot list \"%1\": %2").arg(path, errnoText(errno)));
        return false;
    }
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        setError(error, QStringLiteral("cannot list \"%1\": %2").arg(path, errnoText(errno)));
        ::close(listFd);
        return false;
    }
    // The names are gathered before anything is deleted, so the listing is not read while it
    // changes. It also frees the duplicate before going deeper, leaving one open descriptor per
    // level during the recursion.
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);

    bool ok = true;
    // Keeps the first message and lets the loop go on, so as much as possible is removed.
    auto fail = [&](const QString& entryPath, int code) {
        if (ok)
            setError(error, QStringLiteral("cannot remove \"%1\": %2").arg(entryPath, errnoText(code)));
        ok = false;
    };
    for (const QByteArray& name : names) {
        const QString entryPath = path + '/' + QFile::decodeName(name);
        struct stat st;
        // ENOENT here and below means that someone else removed the entry first, which is the
        // wanted result.
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(entryPath, errno);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                fail(entryPath, errno);
                continue;
            }
            // The nested call starts with its own `ok` and would overwrite an earlier message if
            // it were given `error` directly.
            QString childError;
            if (!removeContents(child, entryPath, &childError)) {
                if (ok)
                    setError(error, childError);
                ok = false;
            }
            ::close(child);
            // Tried even when the contents could not all be removed; the failure that follows does
            // not replace the first message.
            if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                fail(entryPath, errno);
        } else if (::unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT) {
            fail(entryPath, errno);
        }
    }
    return ok;
}

} // namespace

// The environment is read again on each call, so a changed ORVEL_ROOT takes effect at once. A
// relative value is made absolute against the current folder.
QString rootFolder() {
    QString root = qEnvironmentVariable("ORVEL_ROOT");
    if (root.isEmpty())
        root = xdgDataHome() + QStringLiteral("/orvel");
    return ensured(cleanAbsolute(root));
}

QString windowsFolder() {
    return ensured(rootFolder() + QStringLiteral("/windows")) + '/';
}

QString registryFolder() {
    return ensured(rootFolder() + QStringLiteral("/registry"));
}

// Returns the path even on failure, so a caller that must know whether the folder is usable has to
// look at `error`.
QString programFolder(const QString& program, QString* error) {
    const QString folder = rootFolder() + '/' + program;
    if (!isPlainName(program)) {
        setError(error, QStringLiteral("\"%1\" is not a program folder name").arg(program));
        return folder;
    }
    // Seeded once per process; a folder removed since then is made and seeded again.
    if (seededFolders().contains(folder) && QFileInfo(folder).isDir())
        return folder;
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("cannot create the folder \"%1\"").arg(folder));
        return folder;
    }
    // A folder whose seeding failed is not remembered, so the next call tries again and copies
    // just the files still missing.
    if (seedFolder(dataFolder(program), folder, error))
        seededFolders().insert(folder);
    return folder;
}

// Tries the override, then the installed data, then the folder set at build time. The result may
// not exist; seedFolder() takes that as nothing to copy.
QString dataFolder(const QString& program) {
    if (!dataRootOverride().isEmpty())
        return dataRootOverride() + '/' + program;
    // applicationDirPath() needs the application object. A program in /usr/bin looks in
    // /usr/share/orvel/data, and that place counts only if it has a folder for this program.
    if (QCoreApplication::instance()) {
        const QString installed =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orvel/data"));
        if (QFileInfo(installed + '/' + program).isDir())
            return installed + '/' + program;
    }
    return QDir::cleanPath(QStringLiteral(ORVEL_SOURCE_DATA_DIR)) + '/' + program;
}

// Stored as an absolute path, so a later change of the current folder does not move it. An empty
// string removes the override.
void setDataRoot(const QString& folder) {
    dataRootOverride() = folder.isEmpty() ? QString() : cleanAbsolute(folder);
}

QString desktopFolder() {
    return ensured(QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
}

QString programsFolder() {
    return ensured(xdgDataHome() + QStringLiteral("/applications"));
}

QString favoritesFolder() {
    return ensured(rootFolder() + QStringLiteral("/favorites"));
}

QString programFilesFolder() {
    return ensured(xdgDataHome() + QStringLiteral("/programs")) + '/';
}

QString documentsFolder() {
    return ensured(QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}

QString tempFolder() {
    const QString temp = ensured(QDir::tempPath());
    // The temporary path can be the root itself, which already ends in "/".
    return temp.endsWith('/') ? temp : temp + '/';
}

QString autostartFolder() {
    return ensured(xdgConfigHome() + QStringLiteral("/autostart"));
}

// The exact spelling wins, and without a match the name comes back unchanged, ready for creating a
// new file.
QString resolveCaseInsensitive(const QString& folder, const QString& name) {
    const QString asGiven = joinPath(folder, name);
    if (name.isEmpty() || name == "." || name == ".." || entryExists(asGiven))
        return asGiven;
    // An empty folder means the current one, yet joinPath() below still returns a relative name.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The list is sorted, so the choice among several matches is stable: for "readme.txt",
    // "README.TXT" comes before "Readme.txt".
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return joinPath(folder, entry);
    }
    return asGiven;
}

// Resolves one part at a time, each inside the folder found so far: with /data/log on disk,
// "/Data/LOG/New.txt" gives "/data/log/New.txt". Once a part is missing, the rest is appended as
// written, since nothing below it can be looked up.
QString resolvePathCaseInsensitive(const QString& path) {
    if (path.isEmpty())
        return path;
    QString current = path.startsWith('/') ? QStringLiteral("/") : QString();
    bool missing = false;
    for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
        if (missing || part == "." || part == "..") {
            current = joinPath(current, part);
            continue;
        }
        current = resolveCaseInsensitive(current, part);
        missing = !entryExists(current);
    }
    // Splitting drops empty parts, and with them a closing "/", which is put back here; for "/"
    // alone it is already there.
    if (path.endsWith('/') && !current.endsWith('/'))
        current += '/';
    return current;
}

// The kernel checks the target and renames in one step, so a target created by another process at
// that moment is not overwritten.
bool renameNoReplace(const QString& from, const QString& to, QString* error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int code = errno;
    // Kernels or file systems without the flag answer EINVAL (or ENOSYS from an old kernel).
    if (code == EINVAL || code == ENOSYS || code == EOPNOTSUPP)
        return detail::renameNoReplaceFallback(from, to, error);
    setError(error, renameErrorText(from, to, code));
    return false;
}

namespace detail {

// Gives a file its new name with link() and then removes the old one, so both names exist for a
// moment. Folders cannot be hard-linked and go straight to the check and rename further down.
bool renameNoReplaceFallback(const QString& from, const QString& to, QString* error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat st;
    if (::lstat(source.constData(), &st) != 0) {
        setError(error, renameErrorText(from, to, errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        // link() fails atomically when the target exists, so no other process can slip in between.
        if (::link(source.constData(), target.constData()) == 0) {
            if (::unlink(source.constData()) == 0)
                return true;
            // The old name could not be removed, so the new one is taken away again and the file
            // stays where it was. errno is saved first because this unlink() may change it.
            const int code = errno;
            ::unlink(target.constData());
            setError(error, renameErrorText(from, to, code));
            return false;
        }
        const int code = errno;
        // These codes say that this file cannot get another link here. Others, such as EEXIST for
        // a taken target, are final.
        if (code != EPERM && code != EOPNOTSUPP && code != EMLINK) {
            setError(error, renameErrorText(from, to, code));
            return false;
        }
        // No hard links here: check, then rename.
    }
    // lstat() makes a link with a missing target count as taken too; rename() would replace it.
    if (::lstat(target.constData(), &st) == 0) {
        setError(error, renameErrorText(from, to, EEXIST));
        return false;
    }
    // Only ENOENT shows that the name is free. After another error, such as a denied permission,
    // the rename is not attempted.
    if (errno != ENOENT) {
        setError(error, renameErrorText(from, to, errno));
        return false;
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        setError(error, renameErrorText(from, to, errno));
        return false;
    }
    return true;
}

} // namespace detail

// A path that does not exist counts as removed. A symbolic link is deleted itself and its target
// left alone.
bool removeRecursively(const QString& path, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        setError(error, QStringLiteral("cannot remove \"%1\": %2").arg(path, errnoText(errno)));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(name.constData()) == 0 || errno == ENOENT)
            return true;
        setError(error, QStringLiteral("cannot remove \"%1\": %2").arg(path, errnoText(errno)));
        return false;
    }
    // O_NOFOLLOW makes the open fail if the folder was swapped for a link since the lstat() above.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setError(error, QStringLiteral("cannot remove \"%1\": %2").arg(path, errnoText(errno)));
        return false;
    }
    QString contentsError;
    const bool contentsRemoved = removeContents(fd, path, &contentsError);
    ::close(fd);
    if (!contentsRemoved) {
        setError(error, contentsError);
        return false;
    }
    // rmdir() takes only an empty folder, so an entry added by another process in the meantime
    // makes this fail instead of being lost.
    if (::rmdir(name.constData()) != 0 && errno != ENOENT) {
        setError(error, QStringLiteral("cannot remove \"%1\": %2").arg(path, errnoText(errno)));
        return false;
    }
    return true;
}

} // namespace platform
