#include "vl/submission/ReportMail.h"

#include "platform/DateTime.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmSendMail.h"
#include "vl/projects/EventFile.h"
#include "vl/projects/clsProfile.h"

#include <QCoreApplication>

#include <exception>

namespace vl {

namespace {

constexpr int kPollMs = 100;

} // namespace

ReportMail::ReportMail(QObject* parent) : QObject(parent) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &ReportMail::dispatch);
}

ReportMail::~ReportMail() {
    if (ReportMailOutbox* outbox = ReportMailOutbox::existing())
        outbox->Leave(this);
    // Only the program's end takes this while mail is left (KeepUntilSent waits for the rest).
    if (!IsIdle())
        GiveUp(QStringLiteral("the program exited before it went out."));
}

frmSendMail& ReportMail::makeSender(std::unique_ptr<frmSendMail>& sender) {
    if (!sender) {
        sender = std::make_unique<frmSendMail>();
        // Queued: this may go once the socket's handler that ended the mail has returned.
        connect(sender.get(), &frmSendMail::ended, this, &ReportMail::settle, Qt::QueuedConnection);
    }
    return *sender;
}

frmSendMail* ReportMail::Sender(int which) const {
    return which == 1 ? m_frmSendMail.get() : which == 2 ? m_frmSendMail2.get() : nullptr;
}

bool ReportMail::busy(const frmSendMail* sender) {
    return sender && sender->SendStatus() != 0;
}

bool ReportMail::IsIdle() const {
    return m_waiting.empty() && !busy(m_frmSendMail.get()) && !busy(m_frmSendMail2.get());
}

void ReportMail::SentEmail(const QString& report, const clsProfile& profile) {
    WriteErrorLog(QStringLiteral("SendMail start..."));
    if (report.isEmpty()) {
        // A report that could not be made is no message for its readers.
        WriteErrorLog(QStringLiteral("frmSubmit_SentEmail error: the report is empty; no mail sent."));
        return;
    }
    try {
        m_waiting.push_back(ReportMailMessage::FromPreferences(profile.SentTo, profile.Subject, report, profile.CC));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_SentEmail error: ") + platform::describe(e));
        return;
    }
    // The program's exit question names this mail too.
    ReportMailOutbox::instance().Join(this);
    dispatch();
}

void ReportMail::dispatch() {
    while (!m_waiting.empty()) {
        int which = 0;
        if (!busy(&makeSender(m_frmSendMail)))
            which = 1;
        else if (!busy(&makeSender(m_frmSendMail2)))
            which = 2;
        if (which == 0)
            break;
        const ReportMailMessage mail = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_sending[which - 1] = ReportMailOutbox::describe(mail);
        mail.SendWith(*Sender(which));
    }
    if (m_waiting.empty())
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
    // The last one may have been refused before any connection, with no end to wait for.
    settle();
}

void ReportMail::Cancel() {
    if (!m_waiting.empty())
        WriteErrorLog(QStringLiteral("frmSubmit_SentEmail error: ") + QString::number(m_waiting.size()) +
                      QStringLiteral(" report mail(s) not sent: the window closed."));
    GiveUp(QStringLiteral("the run ended before it went out."));
}

QStringList ReportMail::ReportsSending() const {
    QStringList sending;
    for (int which : {1, 2})
        if (busy(Sender(which)))
            sending << m_sending[which - 1];
    return sending;
}

QStringList ReportMail::ReportsWaiting() const {
    QStringList waiting;
    for (const ReportMailMessage& mail : m_waiting)
        waiting << ReportMailOutbox::describe(mail);
    return waiting;
}

void ReportMail::GiveUp(const QString& reason) {
    m_poll.stop();
    const QStringList given = ReportsSending() + ReportsWaiting();
    m_waiting.clear();
    for (frmSendMail* sender : {m_frmSendMail.get(), m_frmSendMail2.get()})
        if (busy(sender))
            sender->SendCancel();
    for (const QString& report : given)
        ReportMailOutbox::LogNotSent(report, reason);
    settle();
}

void ReportMail::KeepUntilSent() {
    m_kept = true;
    setParent(QCoreApplication::instance());
    settle();
}

void ReportMail::settle() {
    if (m_kept && IsIdle())
        deleteLater();
}

bool GetSchedulerEventSetting(const QString& commandLine, const std::function<void(const QString& nodeKey)>& tickNode) {
    bool show = false;
    try {
        show = commandLine.contains(QLatin1String("show=1"), Qt::CaseInsensitive);
        QString problem;
        const std::optional<platform::ProfileDocument> events =
            scheduler::OpenEventFile(scheduler::EventFilePath(), &problem);
        if (!events) {
            if (problem.isEmpty())
                return show;
            // Said in the event log, where the run's own entries are read, in the form the scheduler gives
            // an event that cannot start.
            WriteEventLog(QStringLiteral("Error: Event '") + commandLine + QStringLiteral("' can not start at: ") +
                          platform::formatDate(QDateTime::currentDateTime(), u"dd/mmm/yyyy hh:mm:ss AMPM") +
                          QStringLiteral(" - ") + problem);
            throw platform::RuntimeError(platform::errors::PathFileAccessError, problem, "GetSchedulerEventSetting");
        }
        const qsizetype slash = commandLine.indexOf(u'/');
        const QString names = slash < 0 ? commandLine : commandLine.left(slash);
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
