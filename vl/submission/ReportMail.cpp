/*
 * Passes finished reports to a shared mail queue and reads which scheduler events a command line
 * names. Each mail is queued with its ReportMail object as owner, so counting, the idle check and
 * cancelling concern that object's mails alone. Those calls use existing() and treat an absent
 * queue as empty; sending goes through instance(). Errors derived from std::exception that are
 * caught here end in a log entry and do not reach the caller.
 */
#include "vl/submission/ReportMail.h"

#include "platform/DateTime.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/modLog.h"
#include "vl/net/ReportMailOutbox.h"
#include "vl/projects/EventFile.h"
#include "vl/projects/clsProfile.h"

#include <exception>

namespace vl {

ReportMail::ReportMail(QObject* parent) : QObject(parent) {}

// The queue keeps what is left: it goes on without this.
ReportMail::~ReportMail() = default;

int ReportMail::WaitingCount() const {
    const ReportMailOutbox* outbox = ReportMailOutbox::existing();
    if (!outbox)
        return 0;
    // The queue's count includes the mail now being sent, so that one is taken off: three mails
    // with one running give 2 waiting.
    return outbox->CountFor(this) - (outbox->RunningFor(this) ? 1 : 0);
}

bool ReportMail::IsIdle() const {
    const ReportMailOutbox* outbox = ReportMailOutbox::existing();
    // Uses the full count, so a mail still being sent keeps this false even when WaitingCount is
    // already 0.
    return !outbox || outbox->CountFor(this) == 0;
}

void ReportMail::SentEmail(const QString& report, const clsProfile& profile) {
    WriteErrorLog(QStringLiteral("SendMail start..."));
    if (report.isEmpty()) {
        // A report that could not be made is no message for its readers.
        WriteErrorLog(QStringLiteral("frmSubmit_SentEmail error: the report is empty; no mail sent."));
        return;
    }
    ReportMailMessage mail;
    try {
        mail = ReportMailMessage::FromPreferences(profile.SentTo, profile.Subject, report, profile.CC);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_SentEmail error: ") + platform::describe(e));
        return;
    }
    // Counts mails handed to the queue, not mails delivered. Empty reports and mails that could
    // not be built have returned before this point.
    ++m_handed;
    // The sender logs each outcome itself.
    ReportMailOutbox::instance().Send(mail, this, {});
}

void ReportMail::Cancel() {
    ReportMailOutbox* outbox = ReportMailOutbox::existing();
    if (!outbox)
        return;
    // Read before StopFor, while the mails are still queued. A mail already being sent is not in
    // the number, and with none waiting nothing is logged, though StopFor is still called.
    if (const int waiting = WaitingCount())
        WriteErrorLog(QStringLiteral("frmSubmit_SentEmail error: ") + QString::number(waiting) +
                      QStringLiteral(" report mail(s) not sent: the window closed."));
    outbox->StopFor(this, QStringLiteral("the run ended"));
}

bool GetSchedulerEventSetting(const QString& commandLine, const std::function<void(const QString& nodeKey)>& tickNode) {
    // Declared outside the try and set before the event file is opened, so a later failure still
    // returns what the command line asked for.
    bool show = false;
    try {
        show = commandLine.contains(QLatin1String("show=1"), Qt::CaseInsensitive);
        QString problem;
        const std::optional<platform::ProfileDocument> events =
            scheduler::OpenEventFile(scheduler::EventFilePath(), &problem);
        if (!events) {
            // No document and no problem text means there are no events to tick, which is not an
            // error.
            if (problem.isEmpty())
                return show;
            // Said in the event log, where the run's own entries are read, in the form the scheduler gives
            // an event that cannot start.
            WriteEventLog(QStringLiteral("Error: Event '") + commandLine + QStringLiteral("' can not start at: ") +
                          platform::formatDate(QDateTime::currentDateTime(), u"dd/mmm/yyyy hh:mm:ss AMPM") +
                          QStringLiteral(" - ") + problem);
            // Caught by the outer handler of this same function, so the problem also reaches the
            // error log and the caller still gets its answer.
            throw platform::RuntimeError(platform::errors::PathFileAccessError, problem, "GetSchedulerEventSetting");
        }
        // Event names stand before the first slash, separated by semicolons: "Daily;Weekly/show=1"
        // gives "Daily" and "Weekly". They are not trimmed, and without a slash the whole text is
        // taken as names.
        const qsizetype slash = commandLine.indexOf(u'/');
        const QString names = slash < 0 ? commandLine : commandLine.left(slash);
        // Holds only the latest failure; earlier ones are overwritten, so a run logs at most one
        // such line.
        QString lastError;
        for (const QString& event : names.split(u';')) {
            QStringList keys;
            try {
                // A count that is no number counts 0; one beyond 16 bits is an error of this event.
                keys = scheduler::ReadEventUrls(*events, event);
            } catch (const std::exception& e) {
                lastError = platform::describe(e);
                continue;
            }
            for (const QString& key : keys) {
                // Guarded key by key, so one node that cannot be ticked does not keep the event's
                // other nodes from their turn.
                try {
                    tickNode(key);
                } catch (const std::exception& e) {
                    lastError = platform::describe(e);
                }
            }
        }
        if (!lastError.isEmpty())
            WriteErrorLog(QStringLiteral("GetSchedulerEventSetting_Error1: ") + lastError);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("GetSchedulerEventSetting_Error2: ") + platform::describe(e));
    }
    return show;
}

} // namespace vl
