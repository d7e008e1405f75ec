#include "kit/setup/SetupInstaller.h"

#include "kit/core/DesignText.h"
#include "kit/core/KeyValue.h"
#include "kit/core/KitFiles.h"
#include "kit/core/KitUtils.h"
#include "kit/core/ZLBArchive.h"
#include "kit/setup/UninstallScope.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/RemoveUnder.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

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

// The process `pid`'s start time in clock ticks since boot (field 22 of /proc/<pid>/stat); "" when it is gone.
QByteArray installProcessStart(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.read(4096);
    // The command name in parentheses may hold blanks and parentheses: the fields count from the last ')'.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

// The file in a work folder naming the process that unpacked the set there: "<pid> <start time>".
constexpr char kWorkOwnerName[] = ".owner";
constexpr char kWorkPrefix[] = "Setup-";

// Makes a folder of this user's alone in `folder` for the set to be unpacked into, named after this process
// ("Setup-<pid>-XXXXXX") and marked with it, so that a later Setup removes it when this one was ended before it
// could. "" with errno set when the folder refuses.
QString installFreeFolder(const QString& folder) {
    QByteArray name =
        QFile::encodeName(folder) + '/' + kWorkPrefix + QByteArray::number(qint64(::getpid())) + "-XXXXXX";
    if (!::mkdtemp(name.data()))
        return {};
    const QString work = QFile::decodeName(name);
    const QByteArray owner =
        QByteArray::number(qint64(::getpid())) + ' ' + installProcessStart(qint64(::getpid())) + '\n';
    QString error;
    if (!WritePlainFile(work + QLatin1Char('/') + QLatin1String(kWorkOwnerName), owner, 0600, &error)) {
        const int code = errno;
        ::rmdir(name.constData());
        errno = code ? code : EIO;
        return {};
    }
    return work;
}

// True when `path` is a work folder of this user's whose Setup was ended (its process gone, or another process now):
// a folder of the name "Setup-<pid>-XXXXXX", no link, owned by this user. False for anything else.
bool installWorkFolderLeft(const QString& path) {
    static const QRegularExpression pattern(QStringLiteral("^Setup-([0-9]+)-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = pattern.match(QFileInfo(path).fileName());
    if (!match.hasMatch())
        return false;
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    const qint64 pid = match.captured(1).toLongLong();
    QFile ownerFile(path + QLatin1Char('/') + QLatin1String(kWorkOwnerName));
    QByteArray owner;
    if (IsPlainFile(ownerFile.fileName()) && ownerFile.open(QIODevice::ReadOnly))
        owner = ownerFile.read(64).trimmed();
    const QByteArray start = installProcessStart(pid);
    // Without its mark (ended while it made the folder) only a process gone leaves it.
    const bool running =
        owner.isEmpty() ? !start.isEmpty() : !start.isEmpty() && owner == QByteArray::number(pid) + ' ' + start;
    return !running;
}

// Removes the work folders in `folder` that this user's Setups left when they were ended. Nothing else there is
// touched: no link, no folder of another user or of another name, none whose Setup still runs.
void installSweepWorkFolders(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!installWorkFolderLeft(path))
            continue;
        try {
            DeleteDirectory(path);
        } catch (const KitError&) {
            // What cannot be removed now is tried again at the next start.
        }
    }
}

// A temporary file the kit's writer makes beside a file while it writes it: ".<name>.<pid>.<random>".
bool installTemporaryName(const QString& path) {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9]+\\.[0-9a-z]+$"));
    return pattern.match(QFileInfo(path).fileName()).hasMatch();
}

} // namespace

TSetupInstaller::TSetupInstaller(QString programFolder)
    : LogBook(std::make_unique<TSetupLogBook>()), m_programFolder(std::move(programFolder)) {}

TSetupInstaller::~TSetupInstaller() {
    // An install left unfinished is recorded as far as it went.
    StopInstall(nullptr);
    releaseTitleLock();
}

bool TSetupInstaller::RemoveStoppedWorkFolder(const QString& path) {
    if (IsFreeName(path))
        return true;
    const QFileInfo info(path);
    // Only a work folder of a Setup of this user's is one; anything else of that name is not the record's to remove.
    if (!QRegularExpression(QStringLiteral("^Setup-[0-9]+-[A-Za-z0-9]{6}$")).match(info.fileName()).hasMatch() ||
        info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return true;
    if (!installWorkFolderLeft(path))
        return false;
    try {
        DeleteDirectory(path);
    } catch (const KitError&) {
        return false;
    }
    return true;
}

bool TSetupInstaller::IsPlainFolderName(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() || (trimmed != QLatin1String(".") && trimmed != QLatin1String("..") &&
                                 !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
}

QString TSetupInstaller::GetProgramsFolder() {
    return ProgramsFolderPath();
}

QString TSetupInstaller::GetDesktopFolder() {
    return DesktopFolderPath();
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

QString TSetupInstaller::InGerman(const QString& text) {
    // The system's reasons, as the C library words them.
    static const struct {
        int code;
        const char* german;
    } reasons[] = {
        {EACCES, "Keine Berechtigung"},
        {EPERM, "Die Operation ist nicht erlaubt"},
        {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
        {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
        {EDQUOT, "Der zugewiesene Plattenplatz ist überschritten"},
        {EROFS, "Das Dateisystem ist nur lesbar"},
        {EEXIST, "Die Datei existiert bereits"},
        {ENOTDIR, "Ist kein Verzeichnis"},
        {EISDIR, "Ist ein Verzeichnis"},
        {EIO, "Eingabe-/Ausgabefehler"},
        {ELOOP, "Zu viele Ebenen aus symbolischen Verknüpfungen"},
        {ENAMETOOLONG, "Der Dateiname ist zu lang"},
        {EFBIG, "Die Datei ist zu groß"},
        {ENOTEMPTY, "Das Verzeichnis ist nicht leer"},
        {EBUSY, "Das Gerät oder die Ressource ist belegt"},
        {ETXTBSY, "Die Programmdatei ist belegt"},
        {EMFILE, "Zu viele offene Dateien"},
        {EXDEV, "Ungültige Verknüpfung über Gerätegrenzen hinweg"},
    };
    // The sentences of the install and of its file writer, the most particular first.
    static const struct {
        const char* english;
        const char* german;
    } sentences[] = {
        {"^Cannot write (\"[^\"]*\"): (\"[^\"]*\") is a link, not a folder: nothing is written through it\\.$",
         "\\1 kann nicht geschrieben werden: \\2 ist eine Verknüpfung, kein Ordner: Setup schreibt nichts durch sie."},
        {"^Cannot create a file beside (\"[^\"]*\"): (.*)$", "Neben \\1 kann keine Datei angelegt werden: \\2"},
        {"^Cannot write (\"[^\"]*\"): (.*)$", "\\1 kann nicht geschrieben werden: \\2"},
        {"^Cannot read (\"[^\"]*\"): (.*)$", "\\1 kann nicht gelesen werden: \\2"},
        {"^Cannot create folder (\"[^\"]*\"): (.*)$", "Der Ordner \\1 kann nicht angelegt werden: \\2"},
        {"^Cannot create folder (\"[^\"]*\")\\.$", "Der Ordner \\1 kann nicht angelegt werden."},
        {"^Cannot open folder (\"[^\"]*\"): (.*)$", "Der Ordner \\1 kann nicht geöffnet werden: \\2"},
        {"^(\"[^\"]*\") is a link, not a folder: nothing is written through it\\.?$",
         "\\1 ist eine Verknüpfung, kein Ordner: Setup schreibt nichts durch sie."},
        {"^(\"[^\"]*\") is not a folder: Setup installs into an empty or new folder only\\.$",
         "\\1 ist kein Ordner: Setup installiert nur in einen leeren oder neuen Ordner."},
        {"^(\"[^\"]*\") on its way is a link: nothing is written through it$",
         "\\1 auf dem Weg dorthin ist eine Verknüpfung: Setup schreibt nichts durch sie."},
        {"^(\"[^\"]*\") is not a plain file \\(a link or a folder\\): it is not written\\.$",
         "\\1 ist keine einfache Datei (eine Verknüpfung oder ein Ordner): Setup schreibt sie nicht."},
        {"^no menu entry is made: the program is not installed$",
         "Es wird kein Menüeintrag angelegt: Das Programm ist nicht installiert."},
        {"^no desktop entry is made: the program is not installed$",
         "Es wird keine Verknüpfung auf dem Desktop angelegt: Das Programm ist nicht installiert."},
        {"^a link, not a folder: no menu entry is written through it$",
         "Eine Verknüpfung, kein Ordner: Setup schreibt keinen Menüeintrag durch sie."},
        {"^Without Uninstall nothing could remove the install: Setup stops\\.$",
         "Ohne die Deinstallation könnte nichts die Installation entfernen: Setup bricht ab."},
        {"^The setup holds no Uninstall, so nothing could remove what it installs: Setup has written nothing\\.$",
         "Das Setup enthält keine Deinstallation, also könnte nichts entfernen, was es installiert: Setup hat nichts "
         "geschrieben."},
    };
    QString said = text;
    for (const auto& reason : reasons)
        said.replace(QString::fromLocal8Bit(strerror(reason.code)), QString::fromUtf8(reason.german));
    // A failure line is "<path> (<reason>)" (the path may hold " (" itself); an error is the reason alone.
    const auto translated = [](const QString& reason, QString* german) {
        for (const auto& sentence : sentences) {
            const QRegularExpression pattern(QString::fromUtf8(sentence.english));
            if (pattern.match(reason).hasMatch()) {
                *german = QString(reason).replace(pattern, QString::fromUtf8(sentence.german));
                return true;
            }
        }
        return false;
    };
    QStringList lines = said.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QString german;
        if (translated(line, &german)) {
            line = german;
            continue;
        }
        if (!line.endsWith(QLatin1Char(')')))
            continue;
        for (qsizetype at = line.indexOf(QStringLiteral(" (")); at >= 0;
             at = line.indexOf(QStringLiteral(" ("), at + 1)) {
            if (translated(line.mid(at + 2, line.size() - at - 3), &german)) {
                line = line.left(at + 2) + german + QLatin1Char(')');
                break;
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString TSetupInstaller::WorkPath(const QString& relative) const {
    // No name is no file (an empty picture value keeps the button's normal picture), not the work folder.
    if (relative.trimmed().isEmpty())
        return {};
    // A picture of the set (or any of its files) is one inside it, never a file elsewhere.
    if (installLeavesFolder(relative))
        throw KitError(QStringLiteral("The setup names a file outside its folder: \"%1\"").arg(relative));
    return platform::resolvePathCaseInsensitive(WorkFolder + installSlashes(relative));
}

// ---- the setup set ----------------------------------------------------------------------------------

QString TSetupInstaller::MakeWorkFolder(const QString& base) {
    // What Setups ended before they could remove it goes first.
    installSweepWorkFolders(base);
    QString work = installFreeFolder(base);
    // A setup set on read-only media unpacks into the user's temporary folder.
    if (work.isEmpty() && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        installSweepWorkFolders(ExcludeTrailingBackslash(platform::tempFolder()));
        work = installFreeFolder(ExcludeTrailingBackslash(platform::tempFolder()));
    }
    if (work.isEmpty())
        throw KitError(QStringLiteral("Cannot create folder \"%1/%2\": %3")
                           .arg(base, QLatin1String(kWorkPrefix) + QStringLiteral("..."),
                                QString::fromLocal8Bit(strerror(errno))));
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
    // The entries start the program inside the install folder, never a file elsewhere.
    if (key == QLatin1String("TargetFile") && installLeavesFolder(value))
        throw KitError(QStringLiteral("The setup names a program outside its folder: \"%1\"").arg(value));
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

QStringList TSetupInstaller::earlierLines() const {
    const QString folder = ExcludeTrailingBackslash(Destination);
    const auto path = FindSetupLog(folder);
    if (!path || !IsPlainFile(*path) || QFileInfo(folder).isSymLink())
        return {};
    const auto log = ReadSetupLog(*path);
    if (!log || log->name != Title)
        return {};
    QStringList lines;
    for (const QString& line : log->lines) {
        const QString key = GetKey(line);
        if (key == QLatin1String("COPYFILE") || key == QLatin1String("LINK") || key == QLatin1String("DIRECTORY") ||
            key == QLatin1String("FOLDERLINK"))
            lines << line;
    }
    // An earlier install that logged nothing yet is one all the same.
    lines << QStringLiteral("SetupLOG");
    return lines;
}

QStringList TSetupInstaller::earlierInstall() const {
    const QStringList lines = earlierLines();
    if (lines.isEmpty())
        return {};
    QStringList logged;
    for (const QString& line : lines) {
        const QString key = GetKey(line);
        if (key == QLatin1String("COPYFILE") || key == QLatin1String("LINK") || key == QLatin1String("DIRECTORY"))
            logged << GetValue(line);
    }
    // The log itself goes with the install it records.
    if (const std::optional<QString> log = FindSetupLog(ExcludeTrailingBackslash(Destination)))
        logged << *log;
    return logged;
}

bool TSetupInstaller::InstallUnderWay(const QString& folder) {
    const QByteArray path =
        QFile::encodeName(ExcludeTrailingBackslash(folder) + QLatin1Char('/') + QLatin1String(kSetupLockName));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Asked without taking the lock, so that the Setup that takes it meanwhile is not kept off.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool TSetupInstaller::StoppedInstall() const {
    const QString folder = ExcludeTrailingBackslash(Destination);
    if (folder.isEmpty() || QFileInfo(folder).isSymLink() || !QFileInfo(folder).isDir() || InstallUnderWay(folder))
        return false;
    // A log written while the install ran names the temporary file of the next one; the last one does not.
    for (const QString& line : earlierLines()) {
        if (GetKey(line) == QLatin1String("COPYFILE") && installTemporaryName(GetValue(line)) &&
            QFileInfo(GetValue(line))
                .fileName()
                .startsWith(QLatin1Char('.') + QLatin1String(kSetupLogName) + QLatin1Char('.')))
            return true;
    }
    // Killed before its first log: the lock file it left, and the log's temporary files.
    if (FindSetupLog(folder))
        return false;
    bool lock = false;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!IsPlainFile(path))
            return false;
        if (name == QLatin1String(kSetupLockName)) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            lock = fd >= 0 && setupsLockFile(fd);
            if (fd >= 0)
                ::close(fd);
            if (!lock)
                return false;
        } else if (!(installTemporaryName(path) &&
                     name.startsWith(QLatin1Char('.') + QLatin1String(kSetupLogName) + QLatin1Char('.')))) {
            return false;
        }
    }
    return lock;
}

QString TSetupInstaller::StoppedInstallText() const {
    return (Language == QLatin1String("German")
                ? QStringLiteral("Ein Setup von %1 in den Ordner \"%2\" wurde beendet, bevor es fertig war. Setup "
                                 "vervollständigt es jetzt: Was es schon installiert hatte, wird ersetzt und "
                                 "vermerkt, damit die Deinstallation alles entfernt.")
                : QStringLiteral("A Setup of %1 into the folder \"%2\" was ended before it had finished. Setup "
                                 "completes it now: what it had installed is replaced and recorded, so that "
                                 "Uninstall removes all of it."))
        .arg(Title, ExcludeTrailingBackslash(Destination));
}

QString TSetupInstaller::InstalledElsewhere() const {
    using platform::RegistryRoot;
    const QString key = UninstallKeyPath(Title);
    if (Title.isEmpty() || !platform::registry::keyExists(RegistryRoot::LocalMachine, key))
        return {};
    QString folder =
        platform::registry::readString(RegistryRoot::LocalMachine, key, QStringLiteral("InstallLocation"), {});
    // An entry written before it named its folder: its command is the folder's Uninstall in double quotes.
    if (folder.isEmpty()) {
        const QString command =
            platform::registry::readString(RegistryRoot::LocalMachine, key, QStringLiteral("UninstallString"), {});
        const QString suffix = QLatin1Char('/') + QLatin1String(kUninstallProgramName) + QLatin1Char('"');
        if (command.startsWith(QLatin1Char('"')) && command.endsWith(suffix))
            folder = command.mid(1, command.size() - 1 - suffix.size());
    }
    folder = QDir::cleanPath(folder);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || folder == QDir::cleanPath(Destination))
        return {};
    // Installed there still: its log names this program.
    const std::optional<QString> path = FindSetupLog(folder);
    if (!path)
        return {};
    const std::optional<SetupLog> log = ReadSetupLog(*path);
    return log && log->name == Title ? folder : QString();
}

QString TSetupInstaller::InstalledElsewhereText(const QString& folder) const {
    return (Language == QLatin1String("German")
                ? QStringLiteral("%1 ist schon im Ordner \"%2\" installiert. Ein Programm wird nur einmal "
                                 "installiert.\n\nDarüber installieren, in den Ordner \"%2\"? (Nein: Setup "
                                 "bricht ab und schreibt nichts.)")
                : QStringLiteral("%1 is installed already in the folder \"%2\". A program is installed once "
                                 "only.\n\nInstall over it, into the folder \"%2\"? (No: Setup stops and writes "
                                 "nothing.)"))
        .arg(Title, folder);
}

QString TSetupInstaller::UnderWayText() const {
    return (Language == QLatin1String("German")
                ? QStringLiteral("Ein anderes Setup installiert gerade in den Ordner \"%1\". Warten Sie, bis es "
                                 "fertig ist, oder wählen Sie einen anderen Ordner.")
                : QStringLiteral("Another Setup is installing into the folder \"%1\" now. Wait until it has "
                                 "finished, or choose another folder."))
        .arg(Destination);
}

bool TSetupInstaller::takeLock(QString* error) {
    if (m_lockFd >= 0)
        return true;
    const QString path = ExcludeTrailingBackslash(Destination) + QLatin1Char('/') + QLatin1String(kSetupLockName);
    const QByteArray real = QFile::encodeName(throughLinks(path));
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool made = true;
        int fd = ::open(real.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = ::open(real.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        }
        if (fd < 0 && errno == ENOENT)
            continue; // gone between the two opens: its Setup ended
        struct stat opened;
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
            ::close(fd);
            fd = -1;
            errno = EISDIR;
        }
        if (fd < 0) {
            if (error)
                *error = QStringLiteral("Cannot open \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            const int code = errno;
            ::close(fd);
            if (error)
                *error =
                    code == EAGAIN || code == EACCES
                        ? UnderWayText()
                        : QStringLiteral("Cannot lock \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(code)));
            return false;
        }
        // The Setup that held it may have removed it between the open and the lock: the lock counts only on the
        // file that has the name.
        struct stat named;
        if (::lstat(real.constData(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
            ::close(fd);
            continue;
        }
        m_lockFd = fd;
        m_lockMade = made;
        // A file of that name that neither this install nor an earlier one made, nor a Setup that was killed before
        // its log named it, is only held, never written.
        m_lockOurs = made || m_earlier.contains(path) || setupsLockFile(fd);
        if (m_lockOurs) {
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.constData(), size_t(pid.size())) != pid.size()) {
                // The process id is for the reader alone; the lock holds without it.
            }
        }
        return true;
    }
    if (error)
        *error = UnderWayText();
    return false;
}

bool TSetupInstaller::setupsLockFile(int fd) {
    char text[32];
    const ssize_t size = ::pread(fd, text, sizeof text, 0);
    if (size < 2 || size >= ssize_t(sizeof text) || text[size - 1] != '\n')
        return false;
    for (ssize_t i = 0; i + 1 < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

void TSetupInstaller::releaseLock(bool removeFile) {
    if (m_lockFd < 0)
        return;
    if (m_lockOurs && removeFile) {
        const QString path = ExcludeTrailingBackslash(Destination) + QLatin1Char('/') + QLatin1String(kSetupLockName);
        ::unlink(QFile::encodeName(throughLinks(path)).constData());
    }
    ::close(m_lockFd);
    m_lockFd = -1;
    m_lockOurs = false;
}

bool TSetupInstaller::DestinationAccepted() const {
    const QString folder = ExcludeTrailingBackslash(Destination);
    if (folder.isEmpty())
        return false;
    if (IsFreeName(folder))
        return true;
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) ||
           !earlierInstall().isEmpty() || StoppedInstall();
}

QString TSetupInstaller::DestinationNotAFolderText() const {
    const QString folder = ExcludeTrailingBackslash(Destination);
    if (folder.isEmpty() || IsFreeName(folder))
        return {};
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QStringLiteral("\"%1\" is a link, not a folder: nothing is written through it.").arg(folder);
    if (!info.isDir())
        return QStringLiteral("\"%1\" is not a folder: Setup installs into an empty or new folder only.").arg(folder);
    return {};
}

QStringList TSetupInstaller::menuEntries() const {
    if (ProgramFolder.trimmed().isEmpty())
        return {};
    QString menu = GetProgramsFolder();
    if (!menu.endsWith(QLatin1Char('/')))
        menu += QLatin1Char('/');
    menu += installSlashes(ProgramFolder) + QLatin1Char('/');
    QStringList entries{menu + ShortcutFileName(Title), menu + QStringLiteral("Uninstall.desktop")};
    if (!ReadMe.trimmed().isEmpty())
        entries << menu + ShortcutFileName(XFBareName(ReadMe));
    return entries;
}

QString TSetupInstaller::desktopEntry() const {
    QString desktop = GetDesktopFolder();
    // Without a desktop folder of its own the desktop is the home folder: no entry goes among the user's
    // files there (the uninstaller would never remove it).
    if (desktop.isEmpty() || QFileInfo(desktop).canonicalFilePath() == QFileInfo(QDir::homePath()).canonicalFilePath())
        return {};
    if (!desktop.endsWith(QLatin1Char('/')))
        desktop += QLatin1Char('/');
    return desktop + ShortcutFileName(Title);
}

QStringList TSetupInstaller::plannedPaths(bool desktopEntry) const {
    const QString folder = ExcludeTrailingBackslash(Destination) + QLatin1Char('/');
    QStringList paths;
    for (const QString& entry : FilesToInstall)
        paths << folder + installSlashes(entry);
    paths << folder + TargetFile + QStringLiteral(".png") << folder + QLatin1String(kSetupLogName);
    paths += menuEntries();
    if (desktopEntry && !this->desktopEntry().isEmpty())
        paths << this->desktopEntry();
    return paths;
}

QStringList TSetupInstaller::Conflicts(bool desktopEntry) const {
    const QStringList earlier = earlierInstall();
    QStringList conflicts;
    for (const QString& path : plannedPaths(desktopEntry)) {
        if (IsFreeName(path) || conflicts.contains(path))
            continue;
        if (!(earlier.contains(path) && IsPlainFile(path)))
            conflicts << path;
    }
    return conflicts;
}

QStringList TSetupInstaller::FolderLinks(bool desktopEntry) const {
    QStringList links;
    for (const QString& path : plannedPaths(desktopEntry)) {
        for (const QString& link : LinksOnTheWay(QFileInfo(path).absolutePath())) {
            if (!links.contains(link))
                links << link;
        }
    }
    return links;
}

QString TSetupInstaller::unallowedLink(const QString& path) const {
    for (const QString& link : LinksOnTheWay(path)) {
        const auto allowed = m_linkTargets.constFind(link);
        if (allowed == m_linkTargets.constEnd() || QFileInfo(link).canonicalFilePath() != *allowed)
            return link;
    }
    return {};
}

bool TSetupInstaller::isOurName(const QString& path) const {
    return unallowedLink(QFileInfo(path).absolutePath()).isEmpty() && (IsPlainFile(path) || IsFreeName(path));
}

QString TSetupInstaller::throughLinks(const QString& path) const {
    const QString clean = QDir::cleanPath(path);
    QString best;
    for (auto it = m_linkTargets.constBegin(); it != m_linkTargets.constEnd(); ++it) {
        const QString& link = it.key();
        if ((clean == link || clean.startsWith(link + QLatin1Char('/'))) && link.size() > best.size())
            best = link;
    }
    return best.isEmpty() ? clean : m_linkTargets.value(best) + clean.mid(best.size());
}

bool TSetupInstaller::mayWrite(const QString& path) const {
    return IsFreeName(path) || (m_earlier.contains(path) && IsPlainFile(path)) || Replaceable.contains(path);
}

// Writes the file `name` in the folder `to` through the temporary file `stage` in the folder `from`: filled,
// synced and renamed into place, so that the name holds the whole file or what it held before. False with `error`;
// `crossed` when the two folders are on different file systems (nothing was written).
static bool installStagedWrite(const QString& to, const QString& name, const QString& from, const QString& stage,
                               const std::function<bool(int, QString*)>& fill, unsigned permissions, bool* crossed,
                               QString* error) {
    *crossed = false;
    const QString path = to + QLatin1Char('/') + name;
    QString reason;
    const int toFd = OpenFolderNoFollow(to, false, nullptr, &reason);
    if (toFd < 0) {
        *error = reason;
        return false;
    }
    const int fromFd = OpenFolderNoFollow(from, false, nullptr, &reason);
    if (fromFd < 0) {
        ::close(toFd);
        *error = reason;
        return false;
    }
    const QByteArray stageName = QFile::encodeName(stage);
    const QByteArray entryName = QFile::encodeName(name);
    bool written = false;
    const int fd = ::openat(fromFd, stageName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(strerror(errno));
    } else {
        written = fill(fd, &reason);
        if (written && (::fchmod(fd, mode_t(permissions)) != 0 || ::fsync(fd) != 0)) {
            reason = QString::fromLocal8Bit(strerror(errno));
            written = false;
        }
        ::close(fd);
        struct stat st;
        // A name held by anything but a plain file is someone else's.
        if (written && ::fstatat(toFd, entryName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
            reason = QStringLiteral("\"%1\" is not a plain file (a link or a folder): it is not written.").arg(path);
            written = false;
        } else if (written && ::renameat(fromFd, stageName.constData(), toFd, entryName.constData()) != 0) {
            *crossed = errno == EXDEV;
            reason = QString::fromLocal8Bit(strerror(errno));
            written = false;
        }
        if (!written)
            ::unlinkat(fromFd, stageName.constData(), 0);
    }
    if (written) {
        ::fsync(toFd);
        ::fsync(fromFd);
    }
    ::close(toFd);
    ::close(fromFd);
    if (!written)
        *error =
            reason.startsWith(QLatin1Char('"')) ? reason : QStringLiteral("Cannot write \"%1\": %2").arg(path, reason);
    return written;
}

bool TSetupInstaller::writeLogged(const QString& path, const QString& key,
                                  const std::function<bool(int, QString*)>& fill, unsigned permissions,
                                  QString* error) {
    const QString line = key + QLatin1Char('=') + path;
    const bool logged = LogBook->Entries().contains(line);
    const QString folder = ExcludeTrailingBackslash(Destination);
    // Both names are in the log before either is on disk: a run killed meanwhile leaves nothing it does not name. A
    // log that cannot be written stops the write: nothing is made that the log does not name first.
    const auto logAhead = [&](const QString& temporary) {
        const bool named = LogBook->Entries().contains(line);
        if (!named && key == QLatin1String("LINK"))
            LogBook->LogLink(path);
        else if (!named)
            LogBook->LogCopyFile(path);
        LogBook->LogCopyFile(temporary);
        QString reason;
        if (record(&reason))
            return true;
        LogBook->Forget(QStringLiteral("COPYFILE=") + temporary);
        if (!named)
            LogBook->Forget(line);
        if (error)
            *error = reason;
        return false;
    };
    // An entry outside the install folder is filled in the install folder and moved into place whole: none is ever
    // there half written, nor its temporary among the entries, where Uninstall takes only entries that start the
    // install.
    if (!QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'))) {
        const QString stage = PlainFileTempName(folder + QLatin1Char('/') + QFileInfo(path).fileName());
        const QString stageLine = QStringLiteral("COPYFILE=") + stage;
        if (!logAhead(stage))
            return false;
        bool crossed = false;
        QString reason;
        const bool written = installStagedWrite(
            throughLinks(QFileInfo(path).absolutePath()), QFileInfo(path).fileName(), throughLinks(folder),
            QFileInfo(stage).fileName(),
            [&](int fd, QString* why) {
                step(QStringLiteral("fill ") + stage);
                return fill(fd, why);
            },
            permissions, &crossed, &reason);
        LogBook->Forget(stageLine);
        if (written) {
            step(QStringLiteral("placed ") + path);
            return true;
        }
        if (!crossed) {
            if (!logged && !(m_earlier.contains(path) && IsPlainFile(path)))
                LogBook->Forget(line);
            if (error)
                *error = reason;
            return false;
        }
        // Another file system: written beside its name after all.
    }
    const QString temp = PlainFileTempName(path);
    const QString tempLine = QStringLiteral("COPYFILE=") + temp;
    if (!logAhead(temp))
        return false;
    const bool written = WritePlainFileVia(
        throughLinks(path), throughLinks(temp),
        [&](int fd, QString* reason) {
            step(QStringLiteral("fill ") + temp);
            return fill(fd, reason);
        },
        permissions, error);
    if (written)
        step(QStringLiteral("placed ") + path);
    LogBook->Forget(tempLine);
    // A name the install did not come to hold is not its own.
    if (!logged && !(written || (isOurName(path) && !IsFreeName(path) && m_earlier.contains(path))))
        LogBook->Forget(line);
    return written;
}

bool TSetupInstaller::makeLoggedFolder(const QString& folder, QString* error) {
    const QString line = QStringLiteral("DIRECTORY=") + folder;
    if (!IsFreeName(folder)) {
        // Only a folder this install or the earlier one made is logged: the uninstaller removes what is logged.
        if (m_earlier.contains(folder) && !LogBook->Entries().contains(line))
            LogBook->LogDirectory(folder);
        QStringList made;
        return makeFolder(folder, &made, error);
    }
    const bool logged = LogBook->Entries().contains(line);
    if (!logged)
        LogBook->LogDirectory(folder);
    if (!record(error)) {
        if (!logged)
            LogBook->Forget(line);
        return false;
    }
    step(QStringLiteral("folder ") + folder);
    QStringList made;
    const bool ok = makeFolder(folder, &made, error);
    m_madeFolders << made;
    if (!made.contains(QDir::cleanPath(folder)) && !m_earlier.contains(folder))
        LogBook->Forget(line);
    return ok;
}

void TSetupInstaller::copyFile(const QString& entry) {
    const QString target = Destination + QLatin1Char('/') + installSlashes(entry);
    // A file of that name that no install of this program made stays as it is, and is not logged.
    if (!mayWrite(target))
        return;
    // The program and the uninstaller must run; the rest is data.
    const QString name = XFBareName(installSlashes(entry));
    const bool program = name.compare(XFBareName(TargetFile), Qt::CaseInsensitive) == 0 ||
                         name.compare(QLatin1String(kUninstallProgramName), Qt::CaseInsensitive) == 0;
    const bool fresh = IsFreeName(target);
    QString error;
    // A folder on the way that is a link the user did not allow would send the file elsewhere.
    if (const QString link = unallowedLink(QFileInfo(target).absolutePath()); !link.isEmpty()) {
        error = QStringLiteral("\"%1\" on its way is a link: nothing is written through it").arg(link);
    } else {
        // The file is named in the log before its source is opened: that may wait (a pipe, a slow medium).
        const QString source = WorkPath(entry);
        writeLogged(
            target, QStringLiteral("COPYFILE"),
            [&source](int fd, QString* reason) {
                QFile in(source);
                if (!in.open(QIODevice::ReadOnly)) {
                    *reason = QStringLiteral("Cannot read \"%1\": %2").arg(source, in.errorString());
                    return false;
                }
                while (!in.atEnd()) {
                    const QByteArray piece = in.read(1 << 20);
                    if (piece.isEmpty() && in.error() != QFile::NoError) {
                        *reason = in.errorString();
                        return false;
                    }
                    if (!platform::writeAll(fd, piece.constData(), piece.size())) {
                        *reason = QString::fromLocal8Bit(strerror(errno));
                        return false;
                    }
                }
                return true;
            },
            program ? 0755 : 0644, &error);
    }
    if (fresh && !IsFreeName(target))
        m_madeFiles << target;
    if (!error.isEmpty()) {
        Failures << target + QStringLiteral(" (") + error + QLatin1Char(')');
        // Without the program no entry may start it.
        if (QDir::cleanPath(target) == QDir::cleanPath(Destination + QLatin1Char('/') + TargetFile))
            m_programInPlace = false;
    }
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
    if (!mayWrite(file))
        return;
    QString error;
    if (const QString link = unallowedLink(QFileInfo(file).absolutePath()); !link.isEmpty()) {
        error = QStringLiteral("\"%1\" is a link, not a folder: nothing is written through it").arg(link);
    } else {
        // The earlier install's entry, written again, stays with it when this run is taken back.
        const bool earlier = m_earlier.contains(file) && IsPlainFile(file);
        const QByteArray text = platform::desktopEntryText(entry).toUtf8();
        // Executable for its owner, as desktops ask of a launcher they trust.
        if (writeLogged(
                file, QStringLiteral("LINK"),
                [&text](int fd, QString* reason) {
                    if (platform::writeAll(fd, text.constData(), text.size()))
                        return true;
                    *reason = QString::fromLocal8Bit(strerror(errno));
                    return false;
                },
                0744, &error)) {
            m_madeEntries << QStringLiteral("LINK=") + file;
            if (earlier)
                m_earlierEntries << QStringLiteral("LINK=") + file;
        }
    }
    if (!error.isEmpty())
        Failures << file + QStringLiteral(" (") + error + QLatin1Char(')');
}

bool TSetupInstaller::makeFolder(const QString& folder, QStringList* made, QString* error) const {
    const QString clean = QDir::cleanPath(folder);
    const QString real = throughLinks(clean);
    QStringList madeReal;
    const int fd = OpenFolderNoFollow(real, true, &madeReal, error);
    // The folders made are named as the install names them, through the link: each is `real` less a tail that
    // `clean` ends in too (the link's target exists, so nothing above it is made).
    for (const QString& path : std::as_const(madeReal)) {
        if (made)
            *made << clean.left(clean.size() - (real.size() - path.size()));
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString TSetupInstaller::writeProgramIcon(const QString& program) {
    // The desktop reads no icon from inside a program: the one the build stamped in goes beside it.
    const QByteArray png = ProgramIconPng ? ProgramIconPng(program) : QByteArray();
    if (png.isEmpty())
        return {};
    const QString file = program + QStringLiteral(".png");
    if (!mayWrite(file))
        return {};
    if (IsFreeName(file))
        m_madeFiles << file;
    QString error;
    if (!writeLogged(
            file, QStringLiteral("COPYFILE"),
            [&png](int fd, QString* reason) {
                if (platform::writeAll(fd, png.constData(), png.size()))
                    return true;
                *reason = QString::fromLocal8Bit(strerror(errno));
                return false;
            },
            0644, &error)) {
        Failures << file + QStringLiteral(" (") + error + QLatin1Char(')');
        return {};
    }
    return file;
}

bool TSetupInstaller::InstallFiles(QString* error) {
    if (!BeginInstall(error))
        return false;
    while (CopyNext()) {
    }
    if (!m_installing) {
        if (error)
            *error = m_stopReason;
        return false;
    }
    return EndInstall(error);
}

bool TSetupInstaller::BeginInstall(QString* error) {
    Failures.clear();
    m_linkTargets.clear();
    m_madeEntries.clear();
    m_desktopEntries.clear();
    m_earlierEntries.clear();
    m_menuEntriesMade = false;
    m_desktopLinkMade = false;
    m_copied = 0;
    m_copyOrder.clear();
    m_stopReason.clear();
    // Without Uninstall among its files nothing could remove what the set installs.
    const auto isUninstaller = [](const QString& entry) {
        return installSlashes(entry).compare(QLatin1String(kUninstallProgramName), Qt::CaseInsensitive) == 0;
    };
    if (std::none_of(FilesToInstall.cbegin(), FilesToInstall.cend(), isUninstaller)) {
        if (error)
            *error = QStringLiteral("The setup holds no Uninstall, so nothing could remove what it installs: Setup "
                                    "has written nothing.");
        return false;
    }
    // An earlier install there that is under way is another Setup's.
    if (m_lockFd < 0 && InstallUnderWay(Destination)) {
        if (error)
            *error = UnderWayText();
        return false;
    }
    if (!DestinationAccepted()) {
        if (error) {
            *error = DestinationNotAFolderText();
            if (error->isEmpty())
                *error = QStringLiteral("The folder \"%1\" holds files that are not an earlier install of %2: Setup "
                                        "installs into an empty or new folder only.")
                             .arg(Destination, Title);
        }
        return false;
    }
    // A link on the way leads somewhere this install does not know: it goes through one only with the user's
    // word, and then for everything it writes there; else it stops before it writes anything.
    for (const QString& link : FolderLinks(DesktopIcon)) {
        const QString folder = QFileInfo(link).canonicalFilePath();
        if (!AllowedLinks.contains(link) || folder.isEmpty()) {
            m_linkTargets.clear();
            if (error)
                *error = QStringLiteral("\"%1\" is a link to \"%2\", not a folder of its own: Setup has written "
                                        "nothing.")
                             .arg(link, folder.isEmpty() ? QFileInfo(link).symLinkTarget() : folder);
            return false;
        }
        m_linkTargets.insert(link, folder);
    }
    // One install of the title at a time: the title is this run's from here to its end.
    if (!TakeTitleLock(error))
        return false;
    m_earlier = earlierInstall();
    // The uninstaller goes through these links, and only while they lead where they led at install.
    for (auto it = m_linkTargets.constBegin(); it != m_linkTargets.constEnd(); ++it)
        LogBook->LogFolderLink(it.key(), it.value());
    // What stands before this run writes anything: a stopped run without its Uninstall takes back only its own.
    m_madeFiles.clear();
    m_madeFolders.clear();
    m_takenBack = false;
    m_notTakenBack.clear();
    m_logExisted = !IsFreeName(ExcludeTrailingBackslash(Destination) + QLatin1Char('/') + QLatin1String(kSetupLogName));
    if (!m_keyWritten) {
        const QString key = UninstallKeyPath(Title);
        m_keyExisted = platform::registry::keyExists(platform::RegistryRoot::LocalMachine, key);
        m_keyName = platform::registry::readString(platform::RegistryRoot::LocalMachine, key,
                                                   QStringLiteral("DisplayName"), {});
        m_keyCommand = platform::registry::readString(platform::RegistryRoot::LocalMachine, key,
                                                      QStringLiteral("UninstallString"), {});
        m_keyLocation = platform::registry::readString(platform::RegistryRoot::LocalMachine, key,
                                                       QStringLiteral("InstallLocation"), {});
    }
    // The folders made on the way to the install folder are logged too, the outermost first, so that
    // the uninstaller removes them when they are left empty. None is made or entered through a link the
    // user did not allow. They and the lock file are made before the log, which they hold: the title's record names
    // the folders before they are made, so that the next Setup of the title takes them as its own or removes them,
    // and a run killed before its first log is found by the next Setup into the folder (StoppedInstall).
    const QString folder = ExcludeTrailingBackslash(Destination);
    const QString clean = QDir::cleanPath(Destination);
    QStringList toMake;
    for (QString up = clean; !up.isEmpty() && up != QLatin1String("/") && IsFreeName(up); up = QFileInfo(up).path())
        toMake.prepend(up);
    for (const QString& made : std::as_const(toMake)) {
        if (!m_titleLock.Made.contains(made))
            m_titleLock.Made << made;
    }
    if (!toMake.isEmpty()) {
        if (QString reason; !m_titleLock.Save(&reason)) {
            releaseTitleLock();
            if (error)
                *error = reason + QStringLiteral("\nSetup has written nothing.");
            return false;
        }
        step(QStringLiteral("folder ") + clean);
    }
    // Folders a Setup of the title made on the way here and was ended before its log named them are this
    // install's: logged, and removed with it.
    QStringList adopted;
    for (const QString& made : std::as_const(m_titleLock.Made)) {
        if ((made == clean || clean.startsWith(made + QLatin1Char('/'))) && !toMake.contains(made) &&
            !m_earlier.contains(made) && QFileInfo(made).isDir() && !QFileInfo(made).isSymLink())
            adopted << made;
    }
    QStringList missing;
    QString reason;
    m_programInPlace = makeFolder(Destination, &missing, &reason);
    m_madeFolders << adopted << missing;
    if (!m_programInPlace)
        Failures << reason;
    // The install folder is this run's from here on: a second Setup started meanwhile says so.
    if (m_programInPlace) {
        if (IsFreeName(folder + QLatin1Char('/') + QLatin1String(kSetupLockName)))
            step(QStringLiteral("lock ") + folder + QLatin1Char('/') + QLatin1String(kSetupLockName));
        if (!takeLock(error)) {
            releaseTitleLock();
            return false;
        }
    }
    m_installing = true;
    m_subfoldersMade = false;
    m_uninstallEntriesMade = false;
    m_uninstallEntriesPlaced = false;
    const QString lock = folder + QLatin1Char('/') + QLatin1String(kSetupLockName);
    // One temporary file for every write of the log, named in the log, so that a run killed while it writes the
    // log leaves none that no log names.
    LogBook->SetLogFile(Destination + QLatin1Char('/') + QLatin1String(kSetupLogName));
    LogBook->SetLogTemp(PlainFileTempName(LogBook->LogFile()), true);
    LogBook->OnTemporary = [this](const QString& temp) { step(QStringLiteral("fill ") + temp); };
    // A Setup killed here before left its log's temporary files: they are its, and go.
    if (m_lockFd >= 0 && m_lockOurs) {
        for (const QString& name : QDir(throughLinks(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = throughLinks(folder) + QLatin1Char('/') + name;
            if (installTemporaryName(path) &&
                name.startsWith(QLatin1Char('.') + QLatin1String(kSetupLogName) + QLatin1Char('.')) &&
                IsPlainFile(path))
                ::unlink(QFile::encodeName(path).constData());
        }
    }
    // While the install runs, its log lists what an earlier install made that it has not made again: files before
    // its own lines, folders after them. A temporary file an earlier Setup left when it was ended goes.
    QStringList above;
    QStringList below;
    for (const QString& line : earlierLines()) {
        if (line == QLatin1String("SetupLOG") || GetValue(line) == lock)
            continue;
        if (GetKey(line) == QLatin1String("COPYFILE") && installTemporaryName(GetValue(line))) {
            const QString path = GetValue(line);
            if (IsFreeName(path) ||
                (isOurName(path) && ::unlink(QFile::encodeName(throughLinks(path)).constData()) == 0))
                continue;
        }
        (GetKey(line) == QLatin1String("DIRECTORY") ? below : above) << line;
    }
    LogBook->Carry(above, below);
    // The folders this install made or took over, outermost first; the install folder itself only when it is one of
    // them or an earlier install's (a folder that was there before stays at Uninstall).
    QStringList made = adopted + missing;
    std::sort(made.begin(), made.end(), [](const QString& a, const QString& b) { return a.size() < b.size(); });
    for (const QString& one : std::as_const(made)) {
        if (one != clean)
            LogBook->LogDirectory(one);
    }
    if (made.contains(clean) || m_earlier.contains(Destination))
        LogBook->LogDirectory(Destination);
    // The lock file stays with the install, logged; a later Setup takes it again.
    if (m_lockFd >= 0 && m_lockOurs)
        LogBook->LogCopyFile(lock);
    // The uninstaller first: an install stopped anywhere after it can be removed.
    for (qsizetype i = 0; i < FilesToInstall.size(); ++i) {
        if (isUninstaller(FilesToInstall.at(i)))
            m_copyOrder.prepend(i);
        else
            m_copyOrder << i;
    }
    // Once the log names the folders, the title's record need not.
    if (record(nullptr)) {
        for (const QString& one : std::as_const(made))
            m_titleLock.Made.removeAll(one);
        for (const QString& one : std::as_const(toMake)) {
            if (!QFileInfo::exists(one))
                m_titleLock.Made.removeAll(one);
        }
        m_titleLock.Save();
    }
    return true;
}

bool TSetupInstaller::uninstallerInPlace() const {
    const QString uninstaller =
        ExcludeTrailingBackslash(Destination) + QLatin1Char('/') + QLatin1String(kUninstallProgramName);
    return IsPlainFile(uninstaller) && QFileInfo(uninstaller).isExecutable();
}

void TSetupInstaller::uninstallEntries() {
    if (m_uninstallEntriesMade)
        return;
    m_uninstallEntriesMade = true;
    // No entry names an Uninstall that is not there.
    if (!m_programInPlace || !uninstallerInPlace())
        return;
    QString menu;
    QString error;
    if (!ProgramFolder.trimmed().isEmpty() && menuFolder(&menu, &error))
        makeShortcut(menu + QStringLiteral("/Uninstall.desktop"),
                     Destination + QLatin1Char('/') + QLatin1String(kUninstallProgramName), {},
                     QStringLiteral("Uninstall ") + Title, Destination);
    // The uninstall entry last, with the log that names it: a run killed before this is the next Setup's to
    // complete, one killed after it Uninstall's to remove.
    m_uninstallEntriesPlaced = true;
    record(nullptr);
}

void TSetupInstaller::makeSubfolders() {
    if (m_subfoldersMade)
        return;
    m_subfoldersMade = true;
    if (!m_programInPlace)
        return;
    for (const char* sub : {"/Graphics", "/Sounds", "/Additional"}) {
        const QString folder = Destination + QLatin1String(sub);
        QString reason;
        if (!makeLoggedFolder(folder, &reason))
            Failures << folder + QStringLiteral(" (") + reason + QLatin1Char(')');
    }
}

bool TSetupInstaller::CopyNext() {
    if (!m_installing || m_copied >= m_copyOrder.size())
        return false;
    const qsizetype count = m_copyOrder.size();
    const QString& entry = FilesToInstall.at(m_copyOrder.at(m_copied));
    const bool uninstaller =
        installSlashes(entry).compare(QLatin1String(kUninstallProgramName), Qt::CaseInsensitive) == 0;
    // Uninstall and its entries are in place before anything else of the install.
    if (!uninstaller) {
        uninstallEntries();
        makeSubfolders();
    }
    if (OnCopyProgress)
        OnCopyProgress(entry, int(m_copied * (100 / count)));
    const qsizetype failed = Failures.size();
    copyFile(entry);
    ++m_copied;
    if (uninstaller && !uninstallerInPlace()) {
        // Nothing could remove what the install would put in place: it stops, and what it wrote goes again.
        m_stopReason = (Failures.size() > failed ? Failures.at(failed)
                                                 : ExcludeTrailingBackslash(Destination) + QLatin1Char('/') +
                                                       QLatin1String(kUninstallProgramName)) +
                       QStringLiteral("\nWithout Uninstall nothing could remove the install: Setup stops.");
        m_installing = false;
        takeBack();
        return false;
    }
    if (uninstaller)
        uninstallEntries();
    record(nullptr);
    return true;
}

bool TSetupInstaller::EndInstall(QString* error) {
    if (!m_installing) {
        if (error)
            *error = m_stopReason;
        return false;
    }
    uninstallEntries();
    makeSubfolders();
    const QString program = Destination + QLatin1Char('/') + TargetFile;
    m_programIcon = writeProgramIcon(program);
    const bool made = makeMenuEntries(error);
    if (made && DesktopIcon)
        makeDesktopEntry();
    record(nullptr);
    return made;
}

bool TSetupInstaller::StopInstall(QString* error) {
    if (!m_installing) {
        releaseTitleLock();
        return true;
    }
    m_installing = false;
    // What an earlier install made and this one did not make again stays listed.
    // The record would name an Uninstall that is not there: nothing could remove the install.
    if (!uninstallerInPlace()) {
        takeBack();
        return true;
    }
    // The last log names no temporary of a later one (this one's is covered by the log before it).
    LogBook->SetLogTemp(LogBook->LogTemp(), false);
    const bool saved = record(error);
    releaseLock();
    releaseTitleLock();
    return saved;
}

void TSetupInstaller::TakeBack() {
    if (!m_installing)
        return;
    m_installing = false;
    takeBack();
}

void TSetupInstaller::takeBack() {
    m_takenBack = true;
    m_notTakenBack.clear();
    LogBook->SetLogTemp(LogBook->LogTemp(), false);
    // As the earlier install's files this run wrote again stay, so do its entries.
    removeEntries(false, true);
    // Each path through no link but the ones the install went through, as it made it.
    auto reachable = [this](const QString& path) { return unallowedLink(QFileInfo(path).absolutePath()).isEmpty(); };
    for (auto it = m_madeFiles.crbegin(); it != m_madeFiles.crend(); ++it) {
        const QByteArray real = QFile::encodeName(throughLinks(*it));
        if (IsFreeName(*it) || (reachable(*it) && IsPlainFile(*it) && ::unlink(real.constData()) == 0))
            LogBook->Forget(QStringLiteral("COPYFILE=") + *it);
        else
            m_notTakenBack << *it;
    }
    m_madeFiles.clear();
    const QString log = ExcludeTrailingBackslash(Destination) + QLatin1Char('/') + QLatin1String(kSetupLogName);
    if (!m_logExisted) {
        if (!IsFreeName(log) &&
            !(reachable(log) && IsPlainFile(log) && ::unlink(QFile::encodeName(throughLinks(log)).constData()) == 0))
            m_notTakenBack << log;
    }
    // The lock file goes before the folders that hold it; the lock itself is given up last.
    if (m_lockFd >= 0 && m_lockOurs && m_lockMade) {
        const QString lock = ExcludeTrailingBackslash(Destination) + QLatin1Char('/') + QLatin1String(kSetupLockName);
        if (::unlink(QFile::encodeName(throughLinks(lock)).constData()) == 0 || errno == ENOENT)
            LogBook->Forget(QStringLiteral("COPYFILE=") + lock);
        else
            m_notTakenBack << lock;
    }
    // A folder goes only when it is empty: one holding anything else stays.
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it) {
        const QByteArray real = QFile::encodeName(throughLinks(*it));
        if (IsFreeName(*it) || (reachable(*it) && ::rmdir(real.constData()) == 0))
            LogBook->Forget(QStringLiteral("DIRECTORY=") + *it);
        else
            m_notTakenBack << *it;
    }
    m_madeFolders.clear();
    // An earlier install's log stays, listing what is still there of it.
    if (m_logExisted && !IsFreeName(log)) {
        QString error;
        if (!LogBook->SaveLog(&error))
            m_notTakenBack << log;
    }
    // The uninstall entry is as it was before the run.
    if (m_keyWritten) {
        using platform::RegistryRoot;
        using platform::RegistryType;
        using platform::RegistryValue;
        namespace registry = platform::registry;
        const QString key = UninstallKeyPath(LogBook->Key());
        QList<registry::RegistryWrite> writes{
            {key, QStringLiteral("DisplayName"), RegistryValue{RegistryType::String, m_keyName, {}, 0}},
            {key, QStringLiteral("UninstallString"), RegistryValue{RegistryType::String, m_keyCommand, {}, 0}}};
        if (!m_keyLocation.isEmpty())
            writes.append(
                {key, QStringLiteral("InstallLocation"), RegistryValue{RegistryType::String, m_keyLocation, {}, 0}});
        const bool restored =
            m_keyExisted ? (m_keyLocation.isEmpty() && !registry::deleteValue(RegistryRoot::LocalMachine, key,
                                                                              QStringLiteral("InstallLocation"))
                                ? false
                                : registry::setValues(RegistryRoot::LocalMachine, writes))
                         : registry::deleteKey(RegistryRoot::LocalMachine, key);
        if (restored)
            m_keyWritten = false;
        else
            m_notTakenBack << platform::registry::rootName(RegistryRoot::LocalMachine) + QLatin1Char('\\') + key;
    }
    releaseLock();
    releaseTitleLock();
}

bool TSetupInstaller::menuFolder(QString* menuPath, QString* error) {
    QString menu = GetProgramsFolder();
    if (!menu.endsWith(QLatin1Char('/')))
        menu += QLatin1Char('/');
    menu += installSlashes(ProgramFolder);
    *menuPath = menu;
    const QString line = QStringLiteral("DIRECTORY=") + menu;
    if (FolderExists(menu)) {
        // One an earlier install made stays the install's.
        if (m_earlier.contains(menu) && !m_madeEntries.contains(line)) {
            LogBook->LogDirectory(menu);
            m_madeEntries << line;
            m_earlierEntries << line;
        }
        return true;
    }
    // The programs folder is the desktop's own, made as the desktop makes it, and not logged.
    const QString programs = QFileInfo(menu).absolutePath();
    QString reason;
    if (!FolderExists(programs) && !makeFolder(programs, nullptr, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    LogBook->LogDirectory(menu);
    if (!record(error)) {
        LogBook->Forget(line);
        return false;
    }
    step(QStringLiteral("folder ") + menu);
    if (!QDir().mkdir(throughLinks(menu))) {
        LogBook->Forget(line);
        if (error)
            *error = QStringLiteral("Cannot create folder \"%1\".").arg(menu);
        return false;
    }
    m_madeEntries << line;
    return true;
}

bool TSetupInstaller::makeMenuEntries(QString* error) {
    m_menuEntriesMade = true;
    if (ProgramFolder.trimmed().isEmpty())
        return true;
    QString menu = GetProgramsFolder();
    if (!menu.endsWith(QLatin1Char('/')))
        menu += QLatin1Char('/');
    menu += installSlashes(ProgramFolder);
    if (!m_programInPlace) {
        Failures << menu + QStringLiteral(" (no menu entry is made: the program is not installed)");
        return true;
    }
    // A menu folder (or one above it) that is a link would put the entries elsewhere, an autostart folder
    // say: none is written through it without the user's word.
    if (const QString link = unallowedLink(menu); !link.isEmpty()) {
        Failures << link + QStringLiteral(" (a link, not a folder: no menu entry is written through it)");
        return true;
    }
    if (!menuFolder(&menu, error))
        return false;
    const QString program = Destination + QLatin1Char('/') + TargetFile;
    makeShortcut(menu + QLatin1Char('/') + ShortcutFileName(Title), program, {}, Title, Destination, m_programIcon);
    // Uninstall's own entry, made as soon as Uninstall was in place; none names an Uninstall that is not there.
    const QString uninstallEntry = menu + QStringLiteral("/Uninstall.desktop");
    if (uninstallerInPlace() && !m_madeEntries.contains(QStringLiteral("LINK=") + uninstallEntry))
        makeShortcut(uninstallEntry, Destination + QLatin1Char('/') + QLatin1String(kUninstallProgramName), {},
                     QStringLiteral("Uninstall ") + Title, Destination);
    if (!ReadMe.trimmed().isEmpty()) {
        const QString name = XFBareName(ReadMe);
        makeShortcut(menu + QLatin1Char('/') + ShortcutFileName(name), QStringLiteral("xdg-open"),
                     {Destination + QLatin1Char('/') + name}, name, {});
    }
    return true;
}

void TSetupInstaller::removeEntries(bool desktopOnly, bool keepEarlier) {
    QStringList kept;
    for (auto it = m_madeEntries.crbegin(); it != m_madeEntries.crend(); ++it) {
        if ((desktopOnly && !m_desktopEntries.contains(*it)) || (keepEarlier && m_earlierEntries.contains(*it))) {
            kept.prepend(*it);
            continue;
        }
        const QString path = GetValue(*it);
        // Through no link but the ones the install went through, as it made them.
        if (unallowedLink(QFileInfo(path).absolutePath()).isEmpty()) {
            const QByteArray real = QFile::encodeName(throughLinks(path));
            if (GetKey(*it) == QLatin1String("LINK") ? IsPlainFile(path) && ::unlink(real.constData()) == 0
                                                     : ::rmdir(real.constData()) == 0)
                LogBook->Forget(*it);
        }
    }
    m_madeEntries = kept;
    m_desktopEntries.clear();
    if (!desktopOnly)
        m_menuEntriesMade = false;
    m_desktopLinkMade = false;
}

void TSetupInstaller::makeDesktopEntry() {
    // A second finish after a log that could not be written must not make and record the entry again.
    if (m_desktopLinkMade)
        return;
    m_desktopLinkMade = true;
    const QString file = this->desktopEntry();
    const QString desktop = QFileInfo(file).absolutePath();
    const qsizetype before = m_madeEntries.size();
    if (!file.isEmpty() && !m_programInPlace) {
        Failures << file + QStringLiteral(" (no desktop entry is made: the program is not installed)");
    } else if (!file.isEmpty()) {
        // A desktop folder the user lacks is made, as the desktop makes it, through no link the user did
        // not allow; logged, so that the uninstaller removes it when it is left empty.
        if (FolderExists(desktop) && m_earlier.contains(desktop) &&
            !m_madeEntries.contains(QStringLiteral("DIRECTORY=") + desktop)) {
            // One an earlier install made stays the install's.
            LogBook->LogDirectory(desktop);
            m_madeEntries << QStringLiteral("DIRECTORY=") + desktop;
            m_earlierEntries << QStringLiteral("DIRECTORY=") + desktop;
        } else if (!FolderExists(desktop) && unallowedLink(desktop).isEmpty()) {
            const QString line = QStringLiteral("DIRECTORY=") + desktop;
            LogBook->LogDirectory(desktop);
            QStringList made;
            QString reason;
            if (!record(&reason)) {
                Failures << desktop + QStringLiteral(" (") + reason + QLatin1Char(')');
            } else {
                step(QStringLiteral("folder ") + desktop);
                if (!makeFolder(desktop, &made, &reason))
                    Failures << desktop + QStringLiteral(" (") + reason + QLatin1Char(')');
            }
            if (made.contains(QDir::cleanPath(desktop)))
                m_madeEntries << line;
            else
                LogBook->Forget(line);
        }
        makeShortcut(file, Destination + QLatin1Char('/') + TargetFile, {}, Title, Destination, m_programIcon);
    }
    m_desktopEntries += m_madeEntries.mid(before);
}

bool TSetupInstaller::record(QString* error) {
    LogBook->SetLogFile(Destination + QLatin1Char('/') + QLatin1String(kSetupLogName));
    LogBook->SetKey(Title);
    LogBook->SetDisplayName(Title);
    if (const QString link = unallowedLink(Destination); !link.isEmpty()) {
        if (error)
            *error =
                QStringLiteral("Cannot write \"%1\": \"%2\" is a link, not a folder: nothing is written through it.")
                    .arg(LogBook->LogFile(), link);
        return false;
    }
    if (!LogBook->SaveLog(error))
        return false;
    // The uninstall entry names a log that is there and an Uninstall that is in place (a run killed before
    // Uninstall is copied must leave no entry that starts nothing); without the right to write it the program is
    // installed all the same.
    if (!m_keyWritten && m_uninstallEntriesPlaced && uninstallerInPlace())
        m_keyWritten = LogBook->WriteUninstallKey();
    return true;
}

bool TSetupInstaller::FinishInstall(bool desktopEntry, QString* error) {
    // An install taken back has nothing left to finish, and gets no entry.
    if (m_takenBack) {
        if (error)
            *error = m_stopReason;
        return false;
    }
    // Entries removed again after a log that could not be written are made anew.
    if (!m_menuEntriesMade && !makeMenuEntries(error))
        return false;
    if (desktopEntry)
        makeDesktopEntry();
    else if (m_desktopLinkMade)
        removeEntries(true);
    // The finished install's log lists what it made, and nothing else.
    const QStringList above = LogBook->CarriedAbove();
    const QStringList below = LogBook->CarriedBelow();
    LogBook->Carry({}, {});
    // The last log names no temporary of a later one (this one's is covered by the log before it).
    LogBook->SetLogTemp(LogBook->LogTemp(), false);
    QString reason;
    if (!record(&reason)) {
        LogBook->Carry(above, below);
        LogBook->SetLogTemp(LogBook->LogTemp(), true);
        // Nothing may start a program that no uninstall can remove.
        const bool entries = !m_madeEntries.isEmpty();
        removeEntries();
        // Nor may an uninstall entry name a log that is not there.
        if (m_keyWritten && !FindSetupLog(ExcludeTrailingBackslash(Destination))) {
            platform::registry::deleteKey(platform::RegistryRoot::LocalMachine, UninstallKeyPath(LogBook->Key()));
            m_keyWritten = false;
        }
        if (error)
            *error = reason + (entries ? QStringLiteral("\nThe menu and desktop entries Setup had made are removed "
                                                        "again.")
                                       : QString());
        return false;
    }
    // The entry is written again (another install of the title may have taken it meanwhile), and only while
    // Uninstall is there to be started by it.
    if (uninstallerInPlace())
        m_keyWritten = LogBook->WriteUninstallKey() || m_keyWritten;
    m_installing = false;
    releaseLock();
    releaseTitleLock();
    return true;
}

bool TSetupInstaller::TakeTitleLock(QString* error) {
    const QString folder = ExcludeTrailingBackslash(Destination);
    TInstallLock::Holder holder;
    QString reason;
    if (!m_titleLock.Take(Title, InstallRole::Setup, folder, &holder, &reason)) {
        if (error)
            *error = reason.isEmpty() ? TitleHeldText(holder) : reason;
        return false;
    }
    // The work folders of Setups of the title that were ended go once their process is gone; this run's is named,
    // so that Uninstall or the next Setup removes it should this run be ended.
    const QString work = ExcludeTrailingBackslash(WorkFolder);
    QStringList works;
    for (const QString& left : std::as_const(m_titleLock.Work)) {
        if (left != work && !works.contains(left) && !RemoveStoppedWorkFolder(left))
            works << left;
    }
    if (!work.isEmpty())
        works << work;
    m_titleLock.Work = works;
    // The folders a Setup of the title made and was ended before its log named them: those on the way to this
    // install folder are this install's to log; the others go when they are empty.
    const QString clean = QDir::cleanPath(folder);
    QStringList made;
    for (auto it = m_titleLock.Made.crbegin(); it != m_titleLock.Made.crend(); ++it) {
        const bool onTheWay = *it == clean || clean.startsWith(*it + QLatin1Char('/'));
        if (onTheWay || !removedWhenEmpty(*it))
            made.prepend(*it);
    }
    m_titleLock.Made = made;
    return m_titleLock.Save(error);
}

QString TSetupInstaller::TitleHeldText(const TInstallLock::Holder& holder) const {
    const bool german = Language == QLatin1String("German");
    const QString title = holder.title.isEmpty() ? Title : holder.title;
    if (holder.role == InstallRole::Uninstall)
        return (german ? QStringLiteral("Die Deinstallation entfernt %1 gerade aus dem Ordner \"%2\". Warten Sie, "
                                        "bis sie fertig ist.")
                       : QStringLiteral("Uninstall is removing %1 from the folder \"%2\" now. Wait until it has "
                                        "finished."))
            .arg(title, holder.folder);
    return (german ? QStringLiteral("Ein anderes Setup installiert %1 gerade in den Ordner \"%2\". Ein Programm wird "
                                    "nur einmal installiert: Warten Sie, bis jenes Setup fertig ist.")
                   : QStringLiteral("Another Setup is installing %1 into the folder \"%2\" now. A program is installed "
                                    "once only: wait until that Setup has finished."))
        .arg(title, holder.folder);
}

bool TSetupInstaller::removedWhenEmpty(const QString& folder) {
    const platform::RemoveOutcome outcome = platform::removeNoLinks(folder, platform::RemoveKind::EmptyFolder);
    return outcome == platform::RemoveOutcome::Removed || outcome == platform::RemoveOutcome::Missing;
}

void TSetupInstaller::releaseTitleLock() {
    if (!m_titleLock.Held())
        return;
    // This run's work folder goes with its window; what is left of the folders made before a log named them goes
    // when empty.
    m_titleLock.Work.removeAll(ExcludeTrailingBackslash(WorkFolder));
    QStringList made;
    for (auto it = m_titleLock.Made.crbegin(); it != m_titleLock.Made.crend(); ++it) {
        if (!removedWhenEmpty(*it))
            made.prepend(*it);
    }
    m_titleLock.Made = made;
    m_titleLock.Release();
}

} // namespace kit
