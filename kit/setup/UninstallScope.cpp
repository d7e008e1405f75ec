#include "kit/setup/UninstallScope.h"

#include "kit/core/KeyValue.h"
#include "kit/core/KitFiles.h"
#include "kit/setup/SetupLogBook.h"

#include "platform/Registry.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// An absolute path with no "." or ".." parts, cleaned of doubled and trailing separators; "" for any
// other path. "/" itself is refused: no place may be the whole file system.
QString plainAbsolute(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

bool isBelow(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.size() > folder.size() + 1 && path.startsWith(folder) &&
           path.at(folder.size()) == QLatin1Char('/');
}

QString parentOf(const QString& path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// A folder the store's "Shell Folders" key names, as the kit's shell-folder lookup reads it; "" without one.
QString storedShellFolder(const char* name) {
    const platform::RegistryRead read = platform::registry::queryValue(
        platform::RegistryRoot::CurrentUser,
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
        QString::fromLatin1(name));
    if (read.status != platform::RegistryStatus::Ok || read.value.type != platform::RegistryType::String)
        return {};
    return read.value.text;
}

QString xdgFolder(const char* variable, const QString& home, const char* fallback) {
    const QString set = qEnvironmentVariable(variable);
    return !set.isEmpty() && QDir::isAbsolutePath(set) ? QDir::cleanPath(set) : home + QLatin1String(fallback);
}

} // namespace

QStringList LinksOnTheWay(const QString& path) {
    QStringList links;
    if (path.isEmpty())
        return links;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString home = QDir::cleanPath(QDir::homePath());
    const bool inHome = home.size() > 1 && (clean == home || clean.startsWith(home + QLatin1Char('/')));
    QString on = inHome ? home : QString();
    for (const QString& part : clean.mid(inHome ? home.size() : 0).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        on += QLatin1Char('/') + part;
        struct stat st;
        if (::lstat(QFile::encodeName(on).constData(), &st) != 0)
            break;
        if (S_ISLNK(st.st_mode))
            links << on;
    }
    return links;
}

QString DesktopFolderPath() {
    const QString stored = storedShellFolder("Desktop");
    if (!stored.isEmpty())
        return stored;
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString ProgramsFolderPath() {
    const QString stored = storedShellFolder("Programs");
    if (!stored.isEmpty())
        return stored;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = !data.isEmpty() && QDir::isAbsolutePath(data)
                             ? QDir::cleanPath(data)
                             : QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
    return base + QStringLiteral("/applications");
}

// The folders the system and the desktop keep for the user, whatever a log says: the home folder, the XDG data,
// config and cache folders with the menu and autostart folders in them, and the user's named folders (desktop,
// documents...). The per-user programs folder that installs go into is not one of them: made by the install that
// first went there, it goes with that install when left empty. None is ever removed, and no entry is taken as the
// install's right in the home folder or anywhere in the config, data or cache folders but the install's own menu
// folder.
struct TUninstallScope::SystemFolders {
    QStringList exact; // each as given and as it is on disk
    QStringList trees; // folders nothing in which is the install's own entry (as given and on disk)
    QStringList named; // the user's named folders for files (documents, downloads...), as given and on disk
    QString home;

    SystemFolders() {
        home = QDir::cleanPath(QDir::homePath());
        const QString data = xdgFolder("XDG_DATA_HOME", home, "/.local/share");
        const QString config = xdgFolder("XDG_CONFIG_HOME", home, "/.config");
        const QString cache = xdgFolder("XDG_CACHE_HOME", home, "/.cache");
        QStringList folders{home,
                            home + QStringLiteral("/.local"),
                            home + QStringLiteral("/.local/share"),
                            home + QStringLiteral("/.local/share/applications"),
                            home + QStringLiteral("/.config"),
                            home + QStringLiteral("/.config/autostart"),
                            home + QStringLiteral("/.cache"),
                            data,
                            data + QStringLiteral("/applications"),
                            config,
                            config + QStringLiteral("/autostart"),
                            cache,
                            ProgramsFolderPath(),
                            DesktopFolderPath()};
        for (const auto location :
             {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
              QStandardPaths::MusicLocation, QStandardPaths::MoviesLocation, QStandardPaths::PicturesLocation,
              QStandardPaths::PublicShareLocation, QStandardPaths::TemplatesLocation}) {
            const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(location));
            folders << folder;
            if (location != QStandardPaths::DesktopLocation && folder != home)
                addBoth(named, folder);
        }
        for (const QString& folder : {home + QStringLiteral("/.local"), home + QStringLiteral("/.config"),
                                      home + QStringLiteral("/.cache"), data, config, cache})
            addBoth(trees, folder);
        for (const QString& folder : std::as_const(folders))
            addBoth(exact, folder);
    }

    static void addBoth(QStringList& list, const QString& folder) {
        if (folder.isEmpty())
            return;
        list << QDir::cleanPath(folder);
        if (const QString real = QFileInfo(folder).canonicalFilePath(); !real.isEmpty())
            list << real;
    }

    // `path` itself, or where it leads on disk, is one of the system's folders.
    bool isOne(const QString& path) const {
        const QString real = QFileInfo(path).canonicalFilePath();
        return exact.contains(path) || (!real.isEmpty() && exact.contains(real));
    }

    // `folder` (as given or on disk) is one of the user's named folders for files or lies in one.
    bool inNamedFolder(const QString& folder) const {
        const QString real = QFileInfo(folder).canonicalFilePath();
        for (const QString& path : {folder, real}) {
            for (const QString& one : named) {
                if (!path.isEmpty() && (path == one || isBelow(path, one)))
                    return true;
            }
        }
        return false;
    }

    // `folder` (as given or on disk) is the home folder or lies in the config, data or cache folders; a menu
    // folder (one right in an "applications" folder of a data folder) is not when `menu` is true.
    bool keepsNoEntry(const QString& folder, bool menu = false) const {
        const QString real = QFileInfo(folder).canonicalFilePath();
        for (const QString& path : {folder, real}) {
            if (path.isEmpty())
                continue;
            if (path == home || path == QFileInfo(home).canonicalFilePath())
                return true;
            if (menu && parentOf(path).endsWith(QLatin1String("/share/applications")) &&
                !isBelow(path, home + QStringLiteral("/.config")) && !isBelow(path, home + QStringLiteral("/.cache")))
                continue;
            for (const QString& tree : trees) {
                if (path == tree || isBelow(path, tree))
                    return true;
            }
        }
        return false;
    }
};

std::optional<QString> UninstallFolderFromArguments(const QStringList& arguments, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (arguments.size() != 1)
        return fail(
            QStringLiteral("it was given %1 arguments where it takes the install folder as one").arg(arguments.size()));
    QString folder = arguments.first();
    // Earlier runs handed the folder in double quotes: read so only while no quote inside leaves it in doubt.
    if (folder.startsWith(QLatin1Char('"'))) {
        if (folder.size() < 2 || !folder.endsWith(QLatin1Char('"')) || folder.count(QLatin1Char('"')) != 2)
            return fail(QStringLiteral("the quotes in \"%1\" do not hold one folder").arg(folder));
        folder = folder.mid(1, folder.size() - 2);
    }
    if (!folder.startsWith(QLatin1Char('/')))
        return fail(QStringLiteral("\"%1\" is not a folder's full path").arg(folder));
    return folder;
}

QString UninstallCommand(const QString& program) {
    return platform::quotedExecArgument(program);
}

std::optional<QString> UninstallCommandProgram(const QString& command) {
    if (const auto words = platform::execCommandArguments(command); words) {
        if (words->size() != 1 || words->first().isEmpty())
            return std::nullopt;
        return words->first();
    }
    // Earlier installs wrote the path in double quotes and escaped nothing in it.
    if (command.size() > 2 && command.startsWith(QLatin1Char('"')) && command.endsWith(QLatin1Char('"')) &&
        command.count(QLatin1Char('"')) == 2)
        return command.mid(1, command.size() - 2);
    return std::nullopt;
}

QString ShortcutFileName(const QString& name) {
    return QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) + QStringLiteral(".desktop");
}

TUninstallScope::TUninstallScope(const QString& installFolder, const QStringList& logLines,
                                 const QString& programsFolder, const QString& desktopFolder)
    : m_install(plainAbsolute(installFolder)), m_desktop(plainAbsolute(desktopFolder)),
      m_system(std::make_shared<const SystemFolders>()) {
    // Where the desktop is the home folder, an entry there is beside the user's own files: none goes.
    const QString home = plainAbsolute(QDir::cleanPath(QDir::homePath()));
    if (!m_desktop.isEmpty() &&
        (m_desktop == home || QFileInfo(m_desktop).canonicalFilePath() == QFileInfo(home).canonicalFilePath()))
        m_desktop.clear();
    for (const QString& line : logLines) {
        QString link;
        QString folder;
        if (GetKey(line) == QLatin1String("FOLDERLINK") && ParseFolderLink(GetValue(line), &link, &folder) &&
            !plainAbsolute(link).isEmpty() && !plainAbsolute(folder).isEmpty())
            m_folderLinks.insert(plainAbsolute(link), plainAbsolute(folder));
    }
    // The uninstaller is handed its folder as the system names it (links resolved); the log may name the same
    // folder through a link. The log's spelling is the one its entries and the links it records go by. A logged
    // folder that is now a link (the install moved and linked back, say) is still the install folder: the link
    // keeps the install out of reach (UnreachableLinks) unless the install went through it ("FOLDERLINK=") and
    // it still leads there, and as the user's own it is never removed.
    const auto logged = [&logLines](const QString& folder) {
        for (const QString& line : logLines) {
            const QString key = GetKey(line);
            const QString path = plainAbsolute(GetValue(line));
            if ((key == QLatin1String("COPYFILE") || key == QLatin1String("DIRECTORY")) &&
                (path == folder || isBelow(path, folder)))
                return true;
        }
        return false;
    };
    if (!m_install.isEmpty() && !logged(m_install)) {
        const QString real = canonical(m_install);
        for (const QString& line : logLines) {
            const QString key = GetKey(line);
            const QString path = plainAbsolute(GetValue(line));
            const QString folder = key == QLatin1String("DIRECTORY")                     ? path
                                   : key == QLatin1String("COPYFILE") && !path.isEmpty() ? parentOf(path)
                                                                                         : QString();
            if (!real.isEmpty() && !folder.isEmpty() && canonical(folder) == real) {
                m_install = folder;
                break;
            }
        }
    }
    QStringList links;
    QStringList made;
    const QString programs = plainAbsolute(programsFolder);
    for (const QString& line : logLines) {
        const QString key = GetKey(line);
        if (key == QLatin1String("NAME") && m_name.isEmpty()) {
            m_name = GetValue(line);
            continue;
        }
        const QString path = plainAbsolute(GetValue(line));
        if (programs.isEmpty() || !isBelow(path, programs))
            continue;
        // The setter's menu folder is one name right in the programs folder, its entries right in it.
        if (key == QLatin1String("DIRECTORY") && parentOf(path) == programs)
            made << path;
        else if (key == QLatin1String("LINK") && parentOf(parentOf(path)) == programs)
            links << path;
    }
    // The menu folder is the one holding the install's entries: a folder the log records as made comes
    // first, and one whose entries really start the install beats one a log merely names.
    for (const bool checked : {true, false}) {
        for (const bool logged : {true, false}) {
            for (const QString& link : std::as_const(links)) {
                const QString folder = parentOf(link);
                if (made.contains(folder) != logged || (checked && !startsInstall(link)))
                    continue;
                m_startMenu = folder;
                m_startMenuMade = logged;
                return;
            }
        }
    }
    // The programs folder may be another now than at install (the data folder set elsewhere since): the menu
    // folder is then the one the log records Uninstall's own entry in, or the program's (the user may have
    // removed the other), while that entry still starts this install. Never the home folder, nor a folder right
    // in today's programs folder.
    for (const QString& line : logLines) {
        const QString path = plainAbsolute(GetValue(line));
        const QString folder = parentOf(path);
        const QString name = path.mid(folder.size() + 1);
        if (GetKey(line) != QLatin1String("LINK") || path.isEmpty() || folder.isEmpty() ||
            m_system->keepsNoEntry(folder, true) ||
            (!programs.isEmpty() && (folder == programs || parentOf(folder) == programs)) ||
            (name != QLatin1String(kUninstallProgramName) + QStringLiteral(".desktop") &&
             (m_name.isEmpty() || name != ShortcutFileName(m_name))) ||
            !logLines.contains(QStringLiteral("LINK=") + folder + QStringLiteral("/") +
                               QLatin1String(kUninstallProgramName) + QStringLiteral(".desktop")) ||
            !startsInstall(path))
            continue;
        m_startMenu = folder;
        m_startMenuMade = logLines.contains(QStringLiteral("DIRECTORY=") + folder);
        return;
    }
}

TUninstallScope::Place TUninstallScope::placeOf(const QString& path) const {
    const QString plain = plainAbsolute(path);
    if (plain.isEmpty())
        return Place::None;
    if (!m_install.isEmpty() && (plain == m_install || isBelow(plain, m_install)))
        return Place::Install;
    if (!m_startMenu.isEmpty() && ((plain == m_startMenu && m_startMenuMade) || parentOf(plain) == m_startMenu))
        return Place::StartMenu;
    if (!m_desktop.isEmpty() && !m_name.isEmpty() && plain == m_desktop + QLatin1Char('/') + ShortcutFileName(m_name))
        return Place::Desktop;
    // The entry named after the program elsewhere (on a desktop that has moved since the install, say) is the one
    // the setter wrote when it still starts this install (AllowsOnDisk); never one right in the home folder, beside
    // the user's own files, nor one among the desktop's own settings and data (an autostart entry, say).
    if (!m_name.isEmpty() && plain.mid(parentOf(plain).size() + 1) == ShortcutFileName(m_name) &&
        !m_system->keepsNoEntry(parentOf(plain)))
        return Place::Entry;
    return Place::None;
}

bool TUninstallScope::Allows(const QString& path) const {
    return placeOf(path) != Place::None;
}

bool TUninstallScope::startsInstall(const QString& entry) const {
    // The setter's entries are a few hundred bytes; a bigger file is not one of them.
    constexpr qint64 kMaxEntryBytes = 64 * 1024;
    const QFileInfo info(entry);
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxEntryBytes)
        return false;
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Its command is what it starts: a program in the install folder, or the desktop's opener with a file there
    // (the read-me's entry). The working folder ("Path=") says nothing of what starts: an entry the user made start
    // another program keeps it. Every command line must start the install; one at least is there.
    const auto inInstall = [this](const QString& path) {
        const QString plain = plainAbsolute(path);
        return !m_install.isEmpty() && plain == QDir::cleanPath(path) && isBelow(plain, m_install);
    };
    bool starts = false;
    // Read within the cap: the file may have grown since it was looked at.
    const QByteArray bytes = file.read(kMaxEntryBytes + 1);
    if (bytes.size() > kMaxEntryBytes)
        return false;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(QLatin1String("Exec=")))
            continue;
        // A command that cannot be read whole by the desktop's rules starts nothing known.
        const std::optional<QStringList> words =
            platform::execCommandArguments(platform::desktopStringValue(trimmed.mid(5)));
        if (!words)
            return false;
        const QStringList& command = *words;
        if (command.isEmpty() ||
            !(inInstall(command.first()) ||
              (command.size() == 2 && command.first() == QLatin1String("xdg-open") && inInstall(command.at(1)))))
            return false;
        starts = true;
    }
    return starts;
}

bool TUninstallScope::AllowsOnDisk(const QString& path, QString* realFolder) const {
    if (realFolder)
        realFolder->clear();
    const Place place = placeOf(path);
    if (place == Place::None)
        return false;
    const QString plain = plainAbsolute(path);
    const QString root = place == Place::Install     ? m_install
                         : place == Place::StartMenu ? m_startMenu
                         : place == Place::Desktop   ? m_desktop
                                                     : parentOf(plain);
    const QString folder = parentOf(plain);
    // Nothing is removed through a link the install did not go through: a menu or desktop folder that is one
    // leads elsewhere (an autostart folder, say), whatever the entries there name.
    if (!UnreachableLink(folder).isEmpty())
        return false;
    // The desktop, the menu and programs folders and the rest the system keeps for the user are never removed.
    if (m_system->isOne(plain))
        return false;
    // A folder is removed with rmdir, which never follows a link as its last part; a link in a place's own
    // stead is the user's and is never removed, whatever the log calls it.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (plain == root) {
        if (QFileInfo(plain).isSymLink())
            return false;
        if (realFolder)
            *realFolder = real;
        return true;
    }
    if (!QFileInfo::exists(folder))
        return true;
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (realRoot.isEmpty() || !(real == realRoot || isBelow(real, realRoot)))
        return false;
    // The entry named after the program elsewhere than today's desktop is taken only from a folder of the user's
    // own that none of the user's named folders holds (a desktop folder set elsewhere since the install): never
    // from the documents, say, nor from a folder another user may write to.
    if (place == Place::Entry) {
        struct stat st;
        if (::stat(QFile::encodeName(real).constData(), &st) != 0 || st.st_uid != ::getuid() ||
            (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || m_system->inNamedFolder(folder))
            return false;
    }
    if (realFolder)
        *realFolder = real;
    // An entry outside the install folder is the setter's only when it starts something of the install.
    if (place != Place::Install && (QFileInfo::exists(plain) || QFileInfo(plain).isSymLink()))
        return startsInstall(plain);
    return true;
}

bool TUninstallScope::AllowsFolderAbove(const QString& path) const {
    const QString plain = plainAbsolute(path);
    const QString home = plainAbsolute(QDir::cleanPath(QDir::homePath()));
    if (plain.isEmpty() || m_install.isEmpty() || home.isEmpty() || !isBelow(m_install, plain) || plain == home ||
        isBelow(home, plain) || m_system->isOne(plain) || !UnreachableLink(plain).isEmpty())
        return false;
    if (isBelow(plain, home))
        return true;
    // Outside the home folder (an install folder chosen elsewhere) only a folder of the user's own, never one
    // right in the root.
    struct stat st;
    return plain.count(QLatin1Char('/')) > 1 && ::lstat(QFile::encodeName(plain).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool TUninstallScope::IsSystemFolder(const QString& path) const {
    const QString plain = plainAbsolute(path);
    return !plain.isEmpty() && m_system->isOne(plain);
}

QString TUninstallScope::UnreachableLink(const QString& path) const {
    for (const QString& link : LinksOnTheWay(path)) {
        const QString folder = m_folderLinks.value(link);
        if (folder.isEmpty() || canonical(link) != folder)
            return link;
    }
    return {};
}

QStringList TUninstallScope::UnreachableLinks(const QStringList& logLines) const {
    QStringList links;
    bool inInstall = false;
    for (const QString& line : logLines) {
        const QString key = GetKey(line);
        if (key != QLatin1String("COPYFILE") && key != QLatin1String("LINK") && key != QLatin1String("DIRECTORY"))
            continue;
        const QString path = plainAbsolute(GetValue(line));
        if (!Allows(path))
            continue;
        inInstall = inInstall || placeOf(path) == Place::Install;
        const QString link = UnreachableLink(parentOf(path));
        if (!link.isEmpty() && !links.contains(link))
            links << link;
    }
    // An install folder that is itself a link the install did not go through keeps everything logged in it out
    // of reach, its own entry included.
    if (inInstall) {
        if (const QString link = UnreachableLink(m_install); !link.isEmpty() && !links.contains(link))
            links.prepend(link);
    }
    return links;
}

QString TUninstallScope::InstalledElsewhere(const QStringList& logLines) const {
    QString elsewhere;
    for (const QString& line : logLines) {
        const QString key = GetKey(line);
        if (key != QLatin1String("COPYFILE") && key != QLatin1String("DIRECTORY"))
            continue;
        const QString path = plainAbsolute(GetValue(line));
        if (path.isEmpty())
            continue;
        if (path == m_install || isBelow(path, m_install))
            return {};
        const QString folder = parentOf(path);
        if (key == QLatin1String("COPYFILE") && elsewhere.isEmpty() &&
            path.mid(folder.size() + 1).compare(QLatin1String(kUninstallProgramName), Qt::CaseInsensitive) == 0)
            elsewhere = folder;
    }
    return elsewhere;
}

QString TUninstallScope::UninstallElsewhere(const QStringList& logLines) const {
    QString elsewhere;
    for (const QString& line : logLines) {
        const QString path = plainAbsolute(GetValue(line));
        const QString folder = parentOf(path);
        if (GetKey(line) != QLatin1String("COPYFILE") || path.isEmpty() ||
            path.mid(folder.size() + 1).compare(QLatin1String(kUninstallProgramName), Qt::CaseInsensitive) != 0)
            continue;
        if (folder == m_install)
            return {};
        if (elsewhere.isEmpty())
            elsewhere = folder;
    }
    return elsewhere;
}

} // namespace kit
