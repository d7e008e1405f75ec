#include "vl/foundation/modLog.h"

#include "platform/LogFile.h"
#include "vl/foundation/modGlobals.h"

namespace vl {

namespace {
// The event writer's file number, as the entry of a failed event log names it.
constexpr int kEventLogFileNumber = 2;

platform::LogFile& errorLog() {
    static platform::LogFile log;
    return log;
}

platform::LogFile& eventLog() {
    static platform::LogFile log;
    return log;
}
} // namespace

QString ErrorLogPath() {
    return ProgramFolder() + kErrorLogName;
}
QString EventLogPath() {
    return ProgramFolder() + kEventLogName;
}

void WriteErrorLog(const QString& text) {
    // The folder follows ORVEL_ROOT, which tests change between runs of the same process.
    errorLog().setPath(ErrorLogPath());
    errorLog().append(text);
}

void WriteEventLog(const QString& text) {
    eventLog().setPath(EventLogPath());
    if (!eventLog().append(text))
        WriteErrorLog("WriteEventLog_Error: " + QString::number(kEventLogFileNumber) + " - " + EventLogPath() + "\r\n" +
                      text);
}

void CloseLogs() {
    errorLog().close();
    eventLog().close();
}

} // namespace vl
