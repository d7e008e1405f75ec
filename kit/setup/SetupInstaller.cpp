#include "kit/setup/SetupInstaller.h"

#include "kit/core/DesignText.h"
#include "kit/core/KitUtils.h"
#include "kit/core/ZLBArchive.h"
#include "kit/setup/UninstallScope.h"
#include "platform/Folders.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// Files are copied in pieces of this size, so that a large program is never held whole.
constexpr qint64 kInstallCopyChunk = 1 << 20;

QString installSlashes(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// An "Addfile" entry that could leave the folder it is taken from or written to.
bool installLeavesFolder(const QString& entry) {
    const QString path = installSlashes(entry);
    if (path.startsWith(QLatin1Char('/')) || (path.size() >= 2 && path.at(1) == QLatin1Char(':')))
        return true;
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

// The install folder a set proposes, relative to the programs folder: its plain parts alone, so that a
// drive, a leading separator or a ".." cannot put it anywhere else. "" when no part is left.
QString installPlainRelativeFolder(const QString& path) {
    QStringList kept;
    const QStringList parts = installSlashes(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            (i == 0 && part.size() == 2 && part.at(1) == QLatin1Char(':')))
            continue;
        kept << parts.at(i);
    }
    return kept.join(QLatin1Char('/'));
}

// Creates the first free folder "temp", "tempx", "tempxx", ... in `folder`, for this process alone (the
// setup set is unpacked there). "" with errno set when the folder refuses.
QString installFreeFolder(const QString& folder) {
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return {};
    QString work = folder + QStringLiteral("/temp");
    for (;;) {
        struct stat st;
        // A name taken by anything, a dangling link included, is passed over.
        if (::lstat(QFile::encodeName(work).constData(), &st) == 0) {
            work += QLatin1Char('x');
            continue;
        }
        if (::mkdir(QFile::encodeName(work).constData(), 0700) == 0)
            return work;
        if (errno != EEXIST)
            return {};
    }
}

} // namespace

TSetupInstaller::TSetupInstaller(QString programFolder)
    : LogBook(std::make_unique<TSetupLogBook>()), m_programFolder(std::move(programFolder)) {}

TSetupInstaller::~TSetupInstaller() = default;

bool TSetupInstaller::IsPlainFolderName(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() || (trimmed != QLatin1String(".") && trimmed != QLatin1String("..") &&
                                 !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
}

QString TSetupInstaller::GetProgramsFolder() {
    return GetShellFolder(4);
}

bool TSetupInstaller::FolderExists(const QString& path) {
    const QString folder = ExcludeTrailingBackslash(path);
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

QString TSetupInstaller::ExcludeTrailingBackslash(const QString& path) {
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        return path.left(path.size() - 1);
    return path;
}

QString TSetupInstaller::WorkPath(const QString& relative) const {
    // No name is no file (an empty picture value keeps the button's normal picture), not the work folder.
    if (relative.trimmed().isEmpty())
        return {};
    return platform::resolvePathCaseInsensitive(WorkFolder + installSlashes(relative));
}

// ---- the setup set ----------------------------------------------------------------------------------

QString TSetupInstaller::MakeWorkFolder(const QString& base) {
    QString work = installFreeFolder(base);
    // A setup set on read-only media unpacks into the user's temporary folder.
    if (work.isEmpty() && (errno == EACCES || errno == EPERM || errno == EROFS))
        work = installFreeFolder(ExcludeTrailingBackslash(platform::tempFolder()));
    if (work.isEmpty())
        throw KitError(
            QStringLiteral("Cannot create folder \"%1/temp\": %2").arg(base, QString::fromLocal8Bit(strerror(errno))));
    for (const char* sub : {"Graphics", "Sounds", "Additional"}) {
        const QString path = work + QLatin1Char('/') + QLatin1String(sub);
        if (!QDir().mkdir(path))
            throw KitError(QStringLiteral("Cannot create folder \"%1\".").arg(path));
    }
    return work + QLatin1Char('/');
}

void TSetupInstaller::ExtractSetupData(const QString& workFolder) {
    TZLBArchive archive;
    archive.OpenArchive(platform::resolveCaseInsensitive(m_programFolder, QStringLiteral("Data.Fel")));
    archive.ExtractFiles(workFolder);
    archive.CloseArchive();
    const struct {
        const char* archive;
        const char* folder;
        bool required;
    } inner[] = {{"gfx.x", "Graphics", true}, {"snd.x", "Sounds", false}, {"add.x", "Additional", false}};
    for (const auto& part : inner) {
        const QString path = platform::resolveCaseInsensitive(workFolder, QLatin1String(part.archive));
        if (!part.required && !QFileInfo::exists(path))
            continue;
        archive.OpenArchive(path);
        archive.ExtractFiles(workFolder + QLatin1String(part.folder));
        archive.CloseArchive();
    }
}

XFKey TSetupInstaller::ReadSetupKey(const QString& key, const QString& value) {
    if (key == QLatin1String("Folder") && !IsPlainFolderName(value))
        throw KitError(QStringLiteral("The setup names a program folder that is not one name: \"%1\"").arg(value));
    // A file list naming paths outside the setup set is not one the designer wrote.
    if (key == QLatin1String("Addfile") && installLeavesFolder(value))
        throw KitError(QStringLiteral("The setup names a file outside its folder: \"%1\"").arg(value));
    return Setup.ReadSetupKey(key, value);
}

bool TSetupInstaller::ApplyInstallKey(const QString& key, const QString& value) {
    switch (ReadSetupKey(key, value)) {
    case XFKey::TargetFile:
    case XFKey::VistrelTitle:
    case XFKey::Language:
    case XFKey::Licence:
    case XFKey::Destination:
    case XFKey::Folder:
    case XFKey::ReadMe:
    case XFKey::Addfile:
    case XFKey::LaunchProg:
    case XFKey::DesktopIcon:
        return true;
    default:
        return false;
    }
}

void TSetupInstaller::ProposeDestination() {
    QString relative = installPlainRelativeFolder(Destination);
    if (relative.isEmpty())
        relative = installPlainRelativeFolder(ShortcutFileName(Title).chopped(8));
    if (relative.isEmpty())
        relative = QStringLiteral("Program");
    Destination = ExcludeTrailingBackslash(GetProgramFilesDir()) + QLatin1Char('/') + relative;
}

// ---- installing -------------------------------------------------------------------------------------

void TSetupInstaller::copyFile(const QString& entry) {
    const QString source = WorkPath(entry);
    const QString target = Destination + QLatin1Char('/') + installSlashes(entry);
    QString error;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
    } else {
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            error = out.errorString();
        } else {
            while (!in.atEnd() && error.isEmpty()) {
                const QByteArray chunk = in.read(kInstallCopyChunk);
                if (chunk.isEmpty() && in.error() != QFile::NoError)
                    error = in.errorString();
                else if (out.write(chunk) != chunk.size())
                    error = out.errorString();
            }
            if (error.isEmpty() && !out.commit())
                error = out.errorString();
            if (!error.isEmpty())
                out.cancelWriting();
        }
    }
    if (error.isEmpty()) {
        // The program and the uninstaller must run; the rest is data.
        const QString name = XFBareName(installSlashes(entry));
        const bool program = name.compare(XFBareName(TargetFile), Qt::CaseInsensitive) == 0 ||
                             name.compare(QLatin1String(kUninstallProgramName), Qt::CaseInsensitive) == 0;
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                         QFile::ReadGroup | QFile::ReadOther;
        if (program)
            permissions |= QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
        if (!QFile::setPermissions(target, permissions))
            error = QStringLiteral("cannot set its permissions");
    }
    LogBook->LogCopyFile(target);
    if (!error.isEmpty())
        Failures << target + QStringLiteral(" (") + error + QLatin1Char(')');
}

void TSetupInstaller::makeShortcut(const QString& file, const QString& program, const QStringList& args,
                                   const QString& description, const QString& workingFolder, const QString& icon) {
    platform::DesktopEntry entry;
    entry.name = description;
    entry.program = program;
    entry.args = args;
    entry.workingFolder = workingFolder;
    entry.comment = description;
    entry.icon = icon;
    QString error;
    if (!platform::writeDesktopEntry(file, entry, &error))
        Failures << file + QStringLiteral(" (") + error + QLatin1Char(')');
    LogBook->LogLink(file);
}

QString TSetupInstaller::writeProgramIcon(const QString& program) {
    // The desktop reads no icon from inside a program: the one the build stamped in goes beside it.
    const QByteArray png = ProgramIconPng ? ProgramIconPng(program) : QByteArray();
    if (png.isEmpty())
        return {};
    const QString file = program + QStringLiteral(".png");
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit()) {
        Failures << file + QStringLiteral(" (") + out.errorString() + QLatin1Char(')');
        return {};
    }
    LogBook->LogCopyFile(file);
    return file;
}

bool TSetupInstaller::InstallFiles(QString* error) {
    Failures.clear();
    // The folders made on the way to the install folder are logged too, the outermost first, so that
    // the uninstaller removes them when they are left empty.
    QStringList missing;
    for (QString folder = QDir::cleanPath(Destination); folder.size() > 1 && !QFileInfo::exists(folder);
         folder = QFileInfo(folder).absolutePath())
        missing.prepend(folder);
    // A folder that cannot be made shows in the failures of its subfolders below.
    QDir().mkpath(Destination);
    for (const QString& folder : std::as_const(missing)) {
        if (folder != QDir::cleanPath(Destination) && QFileInfo(folder).isDir())
            LogBook->LogDirectory(folder);
    }
    LogBook->LogDirectory(Destination);
    for (const char* sub : {"/Graphics", "/Sounds", "/Additional"}) {
        const QString folder = Destination + QLatin1String(sub);
        if (!QDir().mkpath(folder))
            Failures << folder + QStringLiteral(" (the folder cannot be created)");
        LogBook->LogDirectory(folder);
    }
    const qsizetype count = FilesToInstall.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& entry = FilesToInstall.at(i);
        if (OnCopyProgress)
            OnCopyProgress(entry, int(i * (100 / count)));
        copyFile(entry);
    }
    const QString program = Destination + QLatin1Char('/') + TargetFile;
    m_programIcon = writeProgramIcon(program);

    if (ProgramFolder.trimmed().isEmpty())
        return true;
    QString menu = GetProgramsFolder();
    if (!menu.endsWith(QLatin1Char('/')))
        menu += QLatin1Char('/');
    menu += installSlashes(ProgramFolder);
    if (!FolderExists(menu)) {
        if (!QDir().mkdir(menu)) {
            if (error)
                *error = QStringLiteral("Cannot create folder \"%1\".").arg(menu);
            return false;
        }
        LogBook->LogDirectory(menu);
    }
    makeShortcut(menu + QLatin1Char('/') + ShortcutFileName(Title), program, {}, Title, Destination, m_programIcon);
    makeShortcut(menu + QStringLiteral("/Uninstall.desktop"),
                 Destination + QLatin1Char('/') + QLatin1String(kUninstallProgramName), {},
                 QStringLiteral("Uninstall ") + Title, Destination);
    if (!ReadMe.trimmed().isEmpty()) {
        const QString name = XFBareName(ReadMe);
        makeShortcut(menu + QLatin1Char('/') + ShortcutFileName(name), QStringLiteral("xdg-open"),
                     {Destination + QLatin1Char('/') + name}, name, {});
    }
    return true;
}

bool TSetupInstaller::FinishInstall(bool desktopEntry, QString* error) {
    // A second finish after a log that could not be written must not make and record the entry again.
    if (desktopEntry && !m_desktopLinkMade) {
        m_desktopLinkMade = true;
        QString desktop = GetShellFolder(0);
        // Without a desktop folder of its own the desktop is the home folder: no entry goes among the
        // user's files there (the uninstaller would never remove it).
        const bool homeIsDesktop =
            QFileInfo(desktop).canonicalFilePath() == QFileInfo(QDir::homePath()).canonicalFilePath();
        if (!desktop.endsWith(QLatin1Char('/')))
            desktop += QLatin1Char('/');
        if (!homeIsDesktop)
            makeShortcut(desktop + ShortcutFileName(Title), Destination + QLatin1Char('/') + TargetFile, {}, Title,
                         Destination, m_programIcon);
    }
    LogBook->SetLogFile(Destination + QLatin1Char('/') + QLatin1String(kSetupLogName));
    LogBook->SetKey(Title);
    LogBook->SetDisplayName(Title);
    // Without the right to write the entry the program is installed all the same.
    LogBook->WriteUninstallKey();
    return LogBook->SaveLog(error);
}

} // namespace kit
