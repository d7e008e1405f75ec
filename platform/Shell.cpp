#include "platform/Shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// The program as it will be run: a path when one is given (relative to the working folder, as the
// started process would see it), else the first match on PATH; empty when there is none.
QString findProgram(const QString& program, const QString& workingFolder) {
    if (program.contains('/')) {
        const QFileInfo info(
            QFileInfo(program).isAbsolute() || workingFolder.isEmpty() ? program : workingFolder + '/' + program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

} // namespace

bool openDocument(const QString& pathOrUrl, QString* error) {
    if (pathOrUrl.trimmed().isEmpty()) {
        setError(error, QStringLiteral("nothing to open"));
        return false;
    }
    QString target = pathOrUrl;
    // A relative file name beginning with "-" would be read as an option.
    if (target.startsWith('-'))
        target.prepend(QStringLiteral("./"));
    return startDetached(QStringLiteral("xdg-open"), {target}, {}, nullptr, error);
}

bool startDetached(const QString& program, const QStringList& args, const QString& workingFolder, qint64* pid,
                   QString* error) {
    if (program.isEmpty()) {
        setError(error, QStringLiteral("no program to start"));
        return false;
    }
    if (!workingFolder.isEmpty() && !QFileInfo(workingFolder).isDir()) {
        setError(error,
                 QStringLiteral("cannot start \"%1\": the folder \"%2\" does not exist").arg(program, workingFolder));
        return false;
    }
    const QString executable = findProgram(program, workingFolder);
    if (executable.isEmpty()) {
        setError(error, QStringLiteral("cannot start \"%1\": no such program").arg(program));
        return false;
    }
    QProcess process;
    process.setProgram(executable);
    process.setArguments(args);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    if (!process.startDetached(pid)) {
        setError(error, QStringLiteral("cannot start \"%1\": %2").arg(program, process.errorString()));
        return false;
    }
    return true;
}

} // namespace platform
