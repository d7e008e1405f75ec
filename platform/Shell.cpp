#include "platform/Shell.h"

#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <optional>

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

namespace {

// The target as xdg-open's one argument; empty when there is nothing to open.
QString openTarget(const QString& pathOrUrl, QString* error) {
    if (pathOrUrl.trimmed().isEmpty()) {
        setError(error, QStringLiteral("nothing to open"));
        return {};
    }
    // A relative file name beginning with "-" would be read as an option.
    return pathOrUrl.startsWith('-') ? QStringLiteral("./") + pathOrUrl : pathOrUrl;
}

// xdg-open's exit codes, as its manual gives them.
QString openerFailure(int exitCode) {
    switch (exitCode) {
    case 2:
        return QStringLiteral("the file does not exist");
    case 3:
        return QStringLiteral("no program to open it is installed");
    case 4:
        return QStringLiteral("the program to open it failed");
    default:
        return QStringLiteral("the desktop's opener failed (exit code %1)").arg(exitCode);
    }
}

} // namespace

bool openDocument(const QString& pathOrUrl, QString* error) {
    const QString target = openTarget(pathOrUrl, error);
    if (target.isEmpty())
        return false;
    if (findProgram(QStringLiteral("xdg-open"), {}).isEmpty()) {
        setError(error, QStringLiteral("no desktop opener (xdg-open) is installed"));
        return false;
    }
    return startDetached(QStringLiteral("xdg-open"), {target}, {}, nullptr, error);
}

bool openDocument(const QString& pathOrUrl, QString* error, OpenFailure onFailure) {
    const QString target = openTarget(pathOrUrl, error);
    if (target.isEmpty())
        return false;
    const QString opener = findProgram(QStringLiteral("xdg-open"), {});
    if (opener.isEmpty()) {
        setError(error, QStringLiteral("no desktop opener (xdg-open) is installed"));
        return false;
    }
    // Not parented and never destroyed while it runs: destroying a QProcess kills it, and the opener
    // may run the browser in the foreground.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, onFailure](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (onFailure && (status != QProcess::NormalExit || exitCode != 0))
                             onFailure(status == QProcess::NormalExit ? openerFailure(exitCode)
                                                                      : QStringLiteral("the desktop's opener crashed"));
                     });
    process->start();
    if (!process->waitForStarted()) {
        setError(error, QStringLiteral("cannot start \"xdg-open\": %1").arg(process->errorString()));
        delete process;
        return false;
    }
    return true;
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

namespace {

// A value of a desktop entry: backslashes and line ends escaped.
QString desktopValue(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

// The characters an unquoted argument of an Exec line may not hold.
bool isReservedInExec(QChar c) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// The characters a quoted argument escapes with a backslash.
bool isEscapedInExec(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

// One argument of an Exec line: quoted when it holds a reserved character, with the quoted form's
// escapes, and "%" doubled so that it is no field code.
QString execArgument(const QString& argument) {
    const bool needsQuotes = argument.isEmpty() || std::any_of(argument.begin(), argument.end(), isReservedInExec);
    return needsQuotes ? quotedExecArgument(argument)
                       : QString(argument).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

} // namespace

QString quotedExecArgument(const QString& argument) {
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (isEscapedInExec(c))
            out += QLatin1Char('\\');
        out += c;
        if (c == QLatin1Char('%'))
            out += c;
    }
    return out + QLatin1Char('"');
}

QString desktopStringValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            out += next;
        else
            out += QLatin1Char('\\') + QString(next);
    }
    return out;
}

std::optional<QStringList> execCommandArguments(const QString& command) {
    QStringList words;
    qsizetype i = 0;
    const auto blank = [&command](qsizetype at) {
        return command.at(at) == QLatin1Char(' ') || command.at(at) == QLatin1Char('\t');
    };
    while (i < command.size()) {
        if (blank(i)) {
            ++i;
            continue;
        }
        QString word;
        if (command.at(i) == QLatin1Char('"')) {
            bool closed = false;
            for (++i; i < command.size(); ++i) {
                QChar c = command.at(i);
                if (c == QLatin1Char('"')) {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == QLatin1Char('\\')) {
                    // Only the four escapes of the quoted form; any other backslash is no command of this form.
                    if (i + 1 == command.size() || !isEscapedInExec(command.at(i + 1)))
                        return std::nullopt;
                    c = command.at(++i);
                } else if (c == QLatin1Char('`') || c == QLatin1Char('$')) {
                    return std::nullopt;
                }
                word += c;
            }
            // An open quote, or a quote closed inside a word, leaves the argument's end unknown.
            if (!closed || (i < command.size() && !blank(i)))
                return std::nullopt;
        } else {
            for (; i < command.size() && !blank(i); ++i) {
                if (isReservedInExec(command.at(i)))
                    return std::nullopt;
                word += command.at(i);
            }
        }
        // A doubled "%" is one "%"; a field code ("%f", "%U"...) stays for the caller to see.
        words << word.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return words;
}

QString desktopEntryText(const DesktopEntry& entry) {
    QString exec = execArgument(entry.program);
    for (const QString& arg : entry.args)
        exec += QLatin1Char(' ') + execArgument(arg);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + desktopValue(entry.name) +
                   QStringLiteral("\nExec=") + desktopValue(exec);
    if (!entry.workingFolder.isEmpty())
        text += QStringLiteral("\nPath=") + desktopValue(entry.workingFolder);
    if (!entry.comment.isEmpty())
        text += QStringLiteral("\nComment=") + desktopValue(entry.comment);
    if (!entry.icon.isEmpty())
        text += QStringLiteral("\nIcon=") + desktopValue(entry.icon);
    return text + QStringLiteral("\nTerminal=false\n");
}

bool writeDesktopEntry(const QString& path, const DesktopEntry& entry, QString* error) {
    if (!writeFileAtomic(path, desktopEntryText(entry).toUtf8(), error))
        return false;
    if (!QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser)) {
        setError(error, QStringLiteral("cannot make \"%1\" executable").arg(path));
        return false;
    }
    return true;
}

} // namespace platform
