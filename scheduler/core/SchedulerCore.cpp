#include "scheduler/core/SchedulerCore.h"

#include "platform/DateTime.h"
#include "platform/Folders.h"
#include "platform/RuntimeError.h"
#include "platform/Shell.h"
#include "scheduler/core/Clock.h"
#include "scheduler/core/Schedule.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/EventRunLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace scheduler {

namespace {

QString g_mainProgram;

QString nowText(const QDateTime& now) {
    return platform::formatGeneralDate(now);
}

QString dashes(int count) {
    return QString(count, u'-');
}

} // namespace

SchedulerCore::SchedulerCore(QObject* parent) : QObject(parent) {}

QString SchedulerCore::MainProgramPath() {
    return g_mainProgram.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/vl") : g_mainProgram;
}

void SchedulerCore::setMainProgramPath(const QString& path) {
    g_mainProgram = path;
}

QString SchedulerCore::EventLogPath() {
    return vl::EventLogPath();
}

// The main program's log stays open between its entries, but it checks before each entry that the
// file it holds is still the one under the name, so deleting the log never cuts an entry of a running
// copy: its next entry starts a new file.
void SchedulerCore::CleanLogFile() {
    QFile log(EventLogPath());
    if (!log.exists() || log.size() <= kEventLogLimit)
        return;
    if (!log.remove())
        vl::WriteErrorLog(QStringLiteral("CleanLogFile_Error: ") + log.errorString());
}

void SchedulerCore::StartUp() {
    CleanLogFile();
    const QDateTime now = Now();
    vl::WriteEventLog(QStringLiteral("\r\n%1 version %2.%3.%4\r\nStart at %5\r\n%6")
                          .arg(QString::fromLatin1(kSchedulerTitle))
                          .arg(vl::kVersionMajor)
                          .arg(vl::kVersionMinor)
                          .arg(vl::kVersionRevision)
                          .arg(nowText(now), dashes(60)));
    // Copies that a stopped save of this program left; vl sweeps its own files at its start.
    for (const QString& removed : vl::RemoveSchedulerSaveLeftovers(vl::ProgramFolder(), platform::registryFolder()))
        vl::WriteErrorLog(QStringLiteral("Start-up: removed ") + removed +
                          QStringLiteral(", left by a save that was stopped"));
    m_colEvents = EventCollection();
    const QString path = EventFilePath();
    m_fileState = LoadEvent(m_colEvents, path, now.date());
    m_oOption = LoadOption(QFileInfo::exists(path));
    m_dCheckDate = QDateTime(StoredCheckDate(now.date()), QTime(0, 0));
    m_badTimeLogged = false;
}

bool SchedulerCore::SaveEvents(QString* error) {
    if (!scheduler::SaveEvents(m_colEvents, EventFilePath(), m_fileState, error))
        return false;
    m_saveFailureTold = false;
    return true;
}

// A scheduler time that does not read as a time of day counts as noon; it is said once per start-up.
QDateTime SchedulerCore::schedulerStart(const QDateTime& now) {
    QTime time(0, 0);
    if (!m_oOption.SchedulerTime.isEmpty()) {
        const std::optional<QDateTime> value = platform::CDate(m_oOption.SchedulerTime);
        if (value && value->date() == platform::zeroDate()) {
            time = value->time();
        } else {
            time = QTime(12, 0);
            if (!m_badTimeLogged)
                vl::WriteErrorLog(QStringLiteral("frmScheduler_tmrScheduler_Timer error: Type mismatch\r\n"
                                                 "m_dCheckDate=") +
                                  nowText(m_dCheckDate) + QStringLiteral(", m_oOption.SchedulerTime=") +
                                  m_oOption.SchedulerTime);
            m_badTimeLogged = true;
        }
    }
    return QDateTime(now.date(), time);
}

bool SchedulerCore::Tick() {
    try {
        const QDateTime now = Now();
        if (now < schedulerStart(now))
            return false;
        if (platform::DateDiff(u"h", m_dCheckDate, now) < 2)
            return false;
        vl::WriteEventLog(QStringLiteral("DueDateCheck at ") + nowText(now));
        DueDateCheck();
        m_dCheckDate = now;
        StoreCheckDate(now.date());
        return true;
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("frmScheduler_tmrScheduler_Timer error: ") + platform::describe(e) +
                          QStringLiteral("\r\nm_dCheckDate=") + nowText(m_dCheckDate) +
                          QStringLiteral(", m_oOption.SchedulerTime=") + m_oOption.SchedulerTime);
        return false;
    }
}

void SchedulerCore::markRun(clsEvent& event, const QDateTime& now) {
    event.LastLookup = now.date();
    emit rowChanged(event.Name, GetNextRunDate(event),
                    FormatEventDate(event.LastLookup) + u' ' + now.time().toString(QStringLiteral("HH:mm:ss")));
}

// The due events are marked run only once the main program has started: when it cannot start, they
// stay due and run at the next check.
void SchedulerCore::DueDateCheck() {
    try {
        const QDateTime now = Now();
        const QDate today = now.date();
        QString report = QStringLiteral("Events List:\r\n") + dashes(40) + QStringLiteral("\r\n");
        QString names;
        QList<EventPtr> due;
        QList<EventRunLock::Refusal> refused;
        int i = 0;
        for (const EventPtr& event : m_colEvents) {
            ++i;
            const QString next = GetNextRunDate(*event);
            report += QStringLiteral("Event%1: '%2', next_run_time: %3\r\n").arg(i).arg(event->Name, next);
            const std::optional<QDate> nextDate = ReadDate(next);
            if (!next.isEmpty() && nextDate && nextDate->daysTo(today) >= 0) {
                // A run of it still going on (the main program may run it from an earlier start, or the
                // user its URLs by hand) is not started again, nor one whose lock cannot be taken: it stays due.
                if (const QList<EventRunLock::Refusal> busy = EventRunLock::running({event->Name}); !busy.isEmpty()) {
                    refused += busy;
                    continue;
                }
                names = names.isEmpty() ? event->Name : names + u';' + event->Name;
                due << event;
            }
        }
        report += dashes(40) + QStringLiteral("\r\n");
        for (const EventRunLock::Refusal& event : refused)
            report += EventRunLock::refusal(event, nowText(now)) + QStringLiteral("\r\n");
        if (names.isEmpty()) {
            vl::WriteEventLog(report + QStringLiteral("RunEvent: no task to be run at this time: ") + nowText(now));
        } else {
            vl::WriteEventLog(report + QStringLiteral("RunEvent: '") + names + QStringLiteral("' start at: ") +
                              nowText(now));
            if (names.startsWith(u';'))
                names.remove(0, 1);
            if (names.endsWith(u';'))
                names.chop(1);
            if (ProcessEvent(names + QStringLiteral("/show=") + QString::number(m_oOption.ScreenShow ? 1 : 0)))
                for (const EventPtr& event : due)
                    markRun(*event, now);
        }
        QString error;
        if (!SaveEvents(&error)) {
            vl::WriteErrorLog(QStringLiteral("frmScheduler_SaveEvents error: ") + error);
            // A file not read whole is never saved over; the window said so at start.
            if (m_fileState.readWhole && !m_saveFailureTold) {
                m_saveFailureTold = true;
                emit saveFailed(EventFilePath(), error);
            }
        }
    } catch (const std::exception& e) {
        const QString entry = QStringLiteral("frmScheduler_DueDateCheck error :") + platform::describe(e);
        vl::WriteEventLog(entry);
        vl::WriteErrorLog(entry);
    }
}

bool SchedulerCore::RunNow(const QString& rowText, QString* refusal) {
    const QString name = rowText.trimmed();
    if (!m_colEvents.contains(name)) {
        vl::WriteErrorLog(QStringLiteral("Event: ") + rowText + QStringLiteral(" is not in the collection."));
        return false;
    }
    if (const QList<EventRunLock::Refusal> refused = EventRunLock::running({name}); !refused.isEmpty()) {
        vl::WriteEventLog(EventRunLock::refusal(refused.first(), nowText(Now())));
        if (refusal)
            *refusal = EventRunLock::refusalText(refused);
        return false;
    }
    if (!ProcessEvent(rowText + QStringLiteral("/show=1"))) {
        if (refusal)
            *refusal = QStringLiteral("The event '") + name + QStringLiteral("' cannot start: ") + m_lastStartError;
        return false;
    }
    markRun(*m_colEvents.item(name), Now());
    return true;
}

bool SchedulerCore::ProcessEvent(const QString& arguments) {
    if (arguments.isEmpty())
        return false;
    const QString program = MainProgramPath();
    QString error;
    // The command line travels as one argument, never through a shell.
    if (platform::startDetached(program, {arguments}, QFileInfo(program).path(), &m_lastProcess, &error))
        return true;
    m_lastStartError = error;
    const QString now = nowText(Now());
    vl::WriteEventLog(QStringLiteral("Error: Event '") + arguments + QStringLiteral("' can not start at: ") + now);
    vl::WriteErrorLog(QStringLiteral("ProcessEvent_Error: ") + error + QStringLiteral(" - '") + arguments +
                      QStringLiteral("' at: ") + now);
    return false;
}

} // namespace scheduler
