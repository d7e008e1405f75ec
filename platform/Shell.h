#pragma once

#include <QString>
#include <QStringList>

// Handing things to the desktop and starting programs. Arguments always travel as separate argv
// elements; nothing is ever run through a shell.
namespace platform {

// Opens a document, folder or URL with the desktop's handler (xdg-open, started detached). True when
// the handler was started; whether it then finds a program for the target is the desktop's business.
// An empty target, or no xdg-open on PATH, gives false and `error`.
bool openDocument(const QString& pathOrUrl, QString* error = nullptr);

// Starts `program` (a path, or a name looked up on PATH) detached from this process, with `args` as its
// argv elements and `workingFolder` (when not empty) as its current folder. `pid` receives the new
// process's id. False, with `error`, when the program or the working folder is missing or the start fails.
bool startDetached(const QString& program, const QStringList& args = {}, const QString& workingFolder = {},
                   qint64* pid = nullptr, QString* error = nullptr);

} // namespace platform
