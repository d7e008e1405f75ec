/*
 * Runs a submission without a window as a chain of single-shot timers. start loads the project
 * list and arms the first timer, whose step ticks the URLs of the events on the command line. The
 * second step counts the ticked URLs and starts the run, and the third stops leftover mails and
 * emits finished. The selection holds the ticks, and the run pulls its work from there, profile by
 * profile, through a callback set in the constructor.
 */
#include "vl/submission/ScheduledSubmission.h"

#include "platform/RuntimeError.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <algorithm>

namespace vl {

ScheduledSubmission::ScheduledSubmission(const QString& commandLine, QObject* parent)
    : QObject(parent), m_sCommandLine(commandLine) {
    const SubmitPacing& pacing = m_run.pacing();
    for (auto [timer, ms, handler] :
         {std::tuple{&m_tmrScheduler, pacing.scheduledStart, &ScheduledSubmission::tmrScheduler_Timer},
          std::tuple{&m_tmrResume, pacing.start, &ScheduledSubmission::tmrResume_Timer},
          std::tuple{&m_tmrClose, pacing.close, &ScheduledSubmission::tmrClose_Timer}}) {
        // Single-shot, so a step happens again only if something starts its timer again, as the
        // close step does for itself.
        timer->setSingleShot(true);
        timer->setInterval(ms);
        connect(timer, &QTimer::timeout, this, handler);
    }
    m_run.setScheduler(true);
    // The run asks for its next profile here; nullopt tells it that the list is used up.
    m_run.setSites([this]() -> std::optional<SubmitSite> {
        if (m_nextSite >= m_selection.sites().size())
            return std::nullopt;
        const SubmitSelection::Site& site = m_selection.sites()[m_nextSite++];
        SubmitSite next{site.project, site.webSite, {}};
        // ticked runs parallel to urls: with the second of three ticked, one URL is handed over.
        for (int i = 0; i < site.urls.size(); ++i)
            if (site.ticked[i])
                next.urls << site.urls[i];
        return next;
    });
    connect(&m_run, &SubmitRun::ended, this, [this] { m_tmrClose.start(); });
}

ScheduledSubmission::~ScheduledSubmission() = default;

bool ScheduledSubmission::ShowsWindow(const QString& commandLine) {
    return commandLine.contains(QLatin1String("show=1"), Qt::CaseInsensitive);
}

void ScheduledSubmission::start() {
    m_selection.load();
    m_tmrScheduler.start();
}

QStringList ScheduledSubmission::urlKeys(bool tickedOnly) const {
    return m_selection.urlKeys(tickedOnly);
}

void ScheduledSubmission::tmrScheduler_Timer() {
    try {
        GetSchedulerEventSetting(m_sCommandLine, [this](const QString& key) { m_selection.tick(key); });
    } catch (const std::exception&) {
    }
    // Started even after an error, since the ticks made before it still count.
    m_tmrResume.start();
}

void ScheduledSubmission::tmrResume_Timer() {
    qint32 totalURLs = 0;
    double remainSeconds = 0;
    if (!CalculateTimeURL(totalURLs, remainSeconds)) {
        // With nothing to submit the run never starts, yet finished must still be emitted, so the
        // close step is entered directly.
        m_tmrClose.start();
        return;
    }
    m_nextSite = 0;
    m_run.start(totalURLs, remainSeconds);
}

// The window's start check without its questions: profiles without engines are passed over.
bool ScheduledSubmission::CalculateTimeURL(qint32& totalURLs, double& remainSeconds) const {
    // Declared outside the try block so that the error log can still read its connection count.
    SubmitEstimate estimate;
    try {
        for (const SubmitSelection::Site& site : m_selection.sites())
            estimate.addSite(site.project, site.webSite, std::count(site.ticked.begin(), site.ticked.end(), true));
        totalURLs = estimate.totalURLs;
        remainSeconds = estimate.seconds;
        return totalURLs > 0;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_CalculateTimeURL error: ") + platform::describe(e) +
                      QStringLiteral(" - iConnection: ") + QString::number(estimate.connections));
        return false;
    }
}

// Mails still being sent are cancelled, each logged not sent; the end comes a pause later.
void ScheduledSubmission::tmrClose_Timer() {
    if (!m_run.Mail().IsIdle()) {
        m_run.Mail().Cancel();
        // The queue is looked at again after another interval, and finished waits until it is
        // idle.
        m_tmrClose.start();
        return;
    }
    emit finished();
}

} // namespace vl
