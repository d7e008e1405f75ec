/*
 * Turns a piece of text, or a kind of client program, into something started or opened on the
 * desktop. ExecProgram sorts its text into an address, a bare name or a path, and hands files it
 * finds to openTarget, which chooses between running and opening. The current folder belongs to
 * the caller and carries over from one call to the next. OpenClientProgram instead takes its
 * command from the registry and falls back to an address scheme.
 */
#include "kit/player/QzPrograms.h"

#include "kit/core/KitUtils.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace kit {

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// "scheme:..." with a scheme of two letters or more, so that a drive ("C:\x") is not taken for one.
bool isAddress(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

// Only an executable file is run, with the working folder; anything else, a folder included, is
// opened as a document and the working folder plays no part.
bool openTarget(const QString& target, const QString& workingFolder, QString* error) {
    const QFileInfo info(target);
    if (info.isFile() && info.isExecutable())
        return platform::startDetached(info.absoluteFilePath(), {}, workingFolder, nullptr, error);
    return platform::openDocument(info.absoluteFilePath(), error);
}

} // namespace

bool ExecProgram(const QString& text, QString& currentFolder, QString* error) {
    if (text.trimmed().isEmpty()) {
        setError(error, QStringLiteral("nothing to start"));
        return false;
    }
    // Tested before backslashes are replaced, so an address is passed on exactly as written and
    // leaves the current folder alone.
    if (isAddress(text))
        return platform::openDocument(text, error);
    if (currentFolder.isEmpty())
        currentFolder = QDir::currentPath();
    const QString path = QString(text).replace('\\', '/');
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        // A bare name: a file of the current folder, else a program on PATH.
        const QString local = platform::resolveCaseInsensitive(currentFolder, path);
        if (QFileInfo::exists(local))
            return openTarget(local, currentFolder, error);
        return platform::startDetached(path, {}, currentFolder, nullptr, error);
    }
    // For "Tools\Read.txt" the slash is at 5, giving folder "Tools" and name "Read.txt". For "/x"
    // it is at 0, where left(0) would be empty and lose the root.
    const QString folderPart = slash == 0 ? QStringLiteral("/") : path.left(slash);
    // Designs come from a desktop whose file names ignore case.
    const QString folder =
        platform::resolvePathCaseInsensitive(QDir::cleanPath(QDir(currentFolder).absoluteFilePath(folderPart)));
    if (!QFileInfo(folder).isDir()) {
        setError(error, QStringLiteral("cannot start \"%1\": the folder \"%2\" does not exist").arg(text, folder));
        return false;
    }
    // Kept even when the file turns out to be missing below: a later bare name is looked for here
    // first.
    currentFolder = folder;
    const QString name = path.mid(slash + 1);
    // Text ending in a separator, such as "Docs\", has no name and opens the folder itself.
    const QString target = name.isEmpty() ? folder : platform::resolveCaseInsensitive(folder, name);
    if (!QFileInfo::exists(target)) {
        setError(error, QStringLiteral("cannot start \"%1\": no such file").arg(text));
        return false;
    }
    return openTarget(target, folder, error);
}

// Two lookups: the first yields the client's name, the second the command stored under that name.
// Without a name the result is empty.
QString ClientProgramCommand(const QString& kind) {
    using platform::RegistryRoot;
    namespace reg = platform::registry;
    const QString clients = QStringLiteral("Software\\Clients\\") + kind;
    const QString name = reg::readString(RegistryRoot::LocalMachine, clients, QString(), QString());
    if (name.isEmpty())
        return {};
    return reg::readString(RegistryRoot::LocalMachine, clients + '\\' + name + QStringLiteral("\\shell\\open\\command"),
                           QString(), QString());
}

bool OpenClientProgram(const QString& kind, bool programFiles) {
    const QString command = ClientProgramCommand(kind);
    if (command.trimmed().isEmpty()) {
        static const QList<QPair<QString, QString>> schemes = {
            {QStringLiteral("Mail"), QStringLiteral("mailto:")},
            {QStringLiteral("News"), QStringLiteral("news:")},
            {QStringLiteral("Internet Call"), QStringLiteral("callto:")},
        };
        for (const auto& [schemeKind, scheme] : schemes) {
            if (schemeKind == kind)
                return platform::openDocument(scheme);
        }
        return false;
    }
    QStringList args = QProcess::splitCommand(command);
    if (args.isEmpty())
        return false;
    QString program = args.takeFirst();
    // Done before the separators are converted, so backslashes in the inserted folder are
    // converted too. Only the first marker in the program is replaced; arguments stay as stored.
    if (programFiles) {
        static const QString marker = QStringLiteral("%ProgramFiles%");
        const qsizetype at = program.indexOf(marker);
        if (at >= 0)
            program.replace(at, marker.size(), GetProgramFilesDir());
    }
    // A stored command may hold Windows separators; the file system wants "/".
    program.replace('\\', '/');
    platform::startDetached(program, args);
    return true;
}

} // namespace kit
