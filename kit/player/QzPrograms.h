#pragma once

#include <QString>

// Programs the player's actions start: a program or document named by a design ("Exec Program"), and
// the desktop's default mail, news, calendar, call and contacts programs.
namespace kit {

// Starts the program, or opens the document or address, that `text` names, as the action "Exec
// Program" does. A path ("\" or "/" between folders) that is not absolute is taken from
// `currentFolder`, the player's own current folder, which then becomes the path's folder; the
// process's current folder is never changed. A program runs detached in its own folder, with no
// arguments and no shell; a bare name without folder is looked up in `currentFolder`, then on PATH.
// Documents and addresses ("scheme:...") go to the desktop's handler. False, with `error`, when
// nothing could be started; `currentFolder` has changed all the same.
bool ExecProgram(const QString& text, QString& currentFolder, QString* error = nullptr);

// The command registered for the default program of `kind` ("Mail", "News", "Calendar", "Internet
// Call", "Contacts"): the default value of HKEY_LOCAL_MACHINE "Software\Clients\<kind>" names the
// program, whose "shell\open\command" default value is the command. "" when there is none.
QString ClientProgramCommand(const QString& kind);

// Starts the default program of `kind`: the registered command (its program and arguments split as
// argv, quotes honoured, never through a shell; with `programFiles` a first "%ProgramFiles%" in the
// program becomes the programs folder); without one, the desktop's handler for the kind's address
// scheme ("mailto:", "news:", "callto:"). True when a command or a handler was found, whether or not the
// program then started.
bool OpenClientProgram(const QString& kind, bool programFiles = true);

} // namespace kit
