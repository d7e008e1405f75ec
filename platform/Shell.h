#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Handing things to the desktop and starting programs. Arguments always travel as separate argv
// elements; nothing is ever run through a shell.
namespace platform {

// Opens a document, folder or URL with the desktop's handler (xdg-open, started detached). True when
// the handler was started; whether it then finds a program for the target is the desktop's business.
// An empty target, or no xdg-open on PATH, gives false and `error`.
bool openDocument(const QString& pathOrUrl, QString* error = nullptr);

// The same, but the handler is watched: when it ends unsuccessfully (no program for the target, no
// browser) `onFailure` receives its reason later, from the event loop. The handler's output goes
// nowhere and it outlives this process, so a browser that it runs in the foreground stays open.
using OpenFailure = std::function<void(const QString& reason)>;
bool openDocument(const QString& pathOrUrl, QString* error, OpenFailure onFailure);

// Starts `program` (a path, or a name looked up on PATH) detached from this process, with `args` as its
// argv elements and `workingFolder` (when not empty) as its current folder. `pid` receives the new
// process's id. False, with `error`, when the program or the working folder is missing or the start fails.
bool startDetached(const QString& program, const QStringList& args = {}, const QString& workingFolder = {},
                   qint64* pid = nullptr, QString* error = nullptr);

// A desktop entry (the desktop's shortcut) that starts `program` with `args`, in `workingFolder` when
// that is not empty. `comment` and `icon` are left out of the file when empty.
struct DesktopEntry {
    QString name;
    QString program;
    QStringList args;
    QString workingFolder;
    QString comment;
    QString icon;
};

// The entry's text: values escaped as the format wants, each argument of the Exec line quoted where it
// holds a reserved character and with "%" doubled, so that the launcher passes it on unchanged.
QString desktopEntryText(const DesktopEntry& entry);

// One argument of an Exec line in the quoted form, whatever it holds: in double quotes, with each '"', '`',
// '$' and backslash escaped by a backslash and each "%" doubled. (In a desktop entry the line is then a string value,
// whose own escapes double each backslash again.)
QString quotedExecArgument(const QString& argument);

// A desktop entry's string value with its escapes (\s, \n, \t, \r, and \\ for a backslash) undone.
QString desktopStringValue(const QString& value);

// The arguments of an Exec command line (a desktop entry's Exec value with its string escapes undone, or a
// command written with quotedExecArgument) as a launcher hands them to the program: split at blanks, a quoted
// argument taken whole with its escapes undone, "%%" read as "%" (a field code such as "%U" is left as it
// is). nullopt for a line that cannot be read whole by those rules: an open quote, a quote closed inside a
// word, a backslash before any other character in quotes, an unescaped "`" or "$" in quotes, a reserved
// character outside quotes.
std::optional<QStringList> execCommandArguments(const QString& command);

// Writes the entry to `path` atomically (the folder must exist), executable for its owner as desktops
// ask of a launcher they trust. False, with `error`, when it cannot be written.
bool writeDesktopEntry(const QString& path, const DesktopEntry& entry, QString* error = nullptr);

} // namespace platform
