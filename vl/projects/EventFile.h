#pragma once

#include "platform/ProfileDocument.h"
#include "vl/projects/clsEvent.h"

#include <QDate>
#include <QString>
#include <optional>

// The event file "Event.dat" in the program folder, the only store of the scheduler's events. The main
// program reads it too (the URL keys of the events named on its command line), so its grammar binds both
// and both read it here: this core sits below the scheduler's and the main program's submission alike.
// The events are the scheduler's, hence its namespace.
//
//     [Events]
//     1=<name>            one line per event, in list order
//     NumEvent=<n>
//     [<name>]            one section per event, in the same order
//     LastLookup=dd/mmm/yyyy
//     StartDate=dd/mmm/yyyy
//     Frequency=<frequency>
//     Action=<action>
//     NumURL=<m>
//     1=<URL key>         one line per URL key
//
// UTF-8 text (platform/Text.h), lines ending in CR LF, dates in the fixed English form ("01/Jan/1900").
namespace scheduler {

// A larger event file is not read (a real one stays far below it) and not saved over.
inline constexpr qint64 kMaxEventFileBytes = 4 * 1024 * 1024;

QString EventFilePath();

// "01/Jan/1900", and its reader: the fixed English form, else the user's locale.
QString FormatEventDate(const QDate& date);
std::optional<QDate> ReadDate(const QString& text);

// The event file as the private-profile reader sees it, read once. Nothing, with `problem` empty, when
// there is no file or a blank one; nothing, with `problem` saying why, when it is there but too large,
// unreadable, binary or without its [Events] section.
std::optional<platform::ProfileDocument> OpenEventFile(const QString& path, QString* problem);

// Why the event file cannot hold `name` (trimmed) as an event's name, in words for the user, or "" when it
// can: the index section's own name, in any case; one pair of enclosing quotes, which the reader drops; a
// name longer than the reader's value buffer, which it cuts.
QString EventNameRefusal(const QString& name);

// The URL keys of the event `name` (its section's "NumURL" and keys "1".."n"): empty keys skipped, a key
// listed again dropped (compared without case), a section or count that is missing gives none. A count
// beyond 16 bits throws the run time's overflow error. Keys are read whole, however long.
QStringList ReadEventUrls(const platform::ProfileDocument& file, const QString& name);

// The events of the file at `path` (in its index order) whose URL keys include any of `urlKeys`, compared
// without case, read as the scheduled run reads an event's URLs: a file that cannot be opened names none
// (the scheduled run finds no URLs in it either), an event whose URL count cannot be read is passed over.
QStringList EventsNamingUrls(const QString& path, const QStringList& urlKeys);

// How the last load went: a file that could not be read whole is never saved over, so that what the
// scheduler did not understand is not lost.
struct EventFileState {
    bool readWhole = true;
    QString problem; // why not, for the user and the error log
};

// Reads `path` into the empty `events`. Dates that do not read as dates become `today`. A damaged
// file (too large, unreadable, binary, without its index section, a count out of range, an event named
// in the index without its section or with the index's own name) loads what it can, is logged, and comes
// back as not read whole.
EventFileState LoadEvent(EventCollection& events, const QString& path, const QDate& today);

// The whole file text for `events`.
QByteArray EventFileBytes(const EventCollection& events);

// Writes the whole file in one atomic replacement: a reader sees the old file or the new one. Refused
// (nothing written) when `state` says the file on disk was not read whole. `error` says why.
bool SaveEvents(const EventCollection& events, const QString& path, const EventFileState& state,
                QString* error = nullptr);
// The words of a box for a failed SaveEvents of `path` with `error`: the refusal of a file not read whole as it
// stands (it names the file), else the file and the reason.
QString SaveEventsFailureText(const QString& path, const EventFileState& state, const QString& error);

} // namespace scheduler
