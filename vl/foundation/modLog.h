#pragma once

#include <QString>

// The main program's two logs in its program folder. Each entry is the caller's text followed by
// CR LF, appended without a time stamp; the file stays open from the first entry to the end of the run.
namespace vl {

inline constexpr const char* kErrorLogName = "error.log";
inline constexpr const char* kEventLogName = "Events.log";

QString ErrorLogPath();
QString EventLogPath();

// Never fails towards the caller: a lost entry is lost.
void WriteErrorLog(const QString& text);
// When the event log cannot be written, the entry goes to the error log instead, with its path.
void WriteEventLog(const QString& text);

// Closes both logs (the next entry opens them again); start-up uses it before trimming the error log.
void CloseLogs();

} // namespace vl
