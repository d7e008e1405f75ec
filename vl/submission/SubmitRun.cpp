/*
 * Takes the sites of a run one after another, gives each its own clsSubmit and turns that object's
 * signals into counters, stored results, reports and mail. NextSubmit starts a site; clsSubmit
 * then asks by signal for its next URL or request, and a one-shot timer here calls back into it.
 * When the site completes, another timer runs NextSubmit again, until the site source has nothing
 * left or the run is stopped. The handlers share one set of counters, and m_bRunActive tells
 * whether the run may still go on.
 */
#include "vl/submission/SubmitRun.h"

#include "platform/DateTime.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/submission/SubmitReport.h"
#include "vl/submission/clsSubmit.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

// The pool's own codes (beside the HTTP ones).
constexpr qint32 kCannotConnect = 10000;
constexpr qint32 kIdleTimeOut = 20000;
constexpr qint32 kCancelled = 60000;
constexpr qint32 kEmptyAfterTimeOut = 60010;
constexpr qint32 kEmptyAnswer = 60020;

// Seconds counted for one request of a URL to one engine.
constexpr qint64 kSecondsPerRequest = 10;
constexpr qint16 kDefaultConnections = 10;

} // namespace

// Adds one site to the estimate. With 3 ticked URLs, 25 engines and 10 connections it adds 3 * 25
// * 10 / 10 = 75 seconds. A site without ticked URLs returns true before its profile is loaded, so
// its missing engines are not reported.
bool SubmitEstimate::addSite(const QString& project, const QString& webSite, qint64 ticked) {
    if (ticked == 0)
        return true;
    clsProfile profile;
    profile.WebSite = webSite;
    profile.Project = project;
    const std::optional<NameCollection> engines = profile.loadAuToEngine();
    const qint64 e = engines ? engines->count() : 0;
    if (e == 0)
        return false;
    // Done before the division below: with at least one connection and at least one engine the
    // divisor cannot be zero. The shared preferences object is changed, not a local copy.
    if (g_oPreference().Connections() < 1)
        g_oPreference().setConnections(kDefaultConnections);
    connections = std::min<qint64>(g_oPreference().Connections(), e);
    // The division is in whole numbers, before the conversion to double: 1 URL, 7 engines and 4
    // connections give 70 / 4 = 17.
    seconds += double(ticked * e * kSecondsPerRequest / connections);
    totalURLs += qint32(ticked);
    return true;
}

// One object for the whole program, made at the first call. The SubmitRun constructor copies it,
// so a change reaches runs built afterwards; an existing run needs setPacing.
SubmitPacing& SubmitPacing::standard() {
    static SubmitPacing pacing;
    return pacing;
}

// 2xx and 3xx answers (and a normal empty answer) are a submission the engine took; a 4xx answer is the
// engine refusing the request, so it is a failure with its own text.
SubmitRun::Judgement SubmitRun::JudgeStatus(qint32 status, const QString& data) {
    const QString success = QStringLiteral("Success");
    const QString failed = QStringLiteral("Failed");
    const QString skip = QStringLiteral("Skip");
    // For these cases the row text is also the stored result. A success differs: it stores
    // "Completed", the word isSuccess in clsSubmit.cpp looks for.
    auto same = [](const QString& text, const QString& picture, Counter counter) {
        return Judgement{text, picture, text, counter};
    };
    if ((status >= 200 && status <= 399) || status == kEmptyAnswer)
        return {success, success, QStringLiteral("Completed"), Counter::Successful};
    if (status >= 400 && status <= 499)
        return same(QStringLiteral("Client error"), failed, Counter::Failed);
    if (status >= 500 && status <= 599)
        return same(QStringLiteral("Server error"), failed, Counter::Failed);
    if (status == kCannotConnect)
        return same(QStringLiteral("Can not connect to server"), failed, Counter::Failed);
    if (status == kIdleTimeOut || status == kEmptyAfterTimeOut)
        return same(QStringLiteral("Time Out"), QStringLiteral("Timeout"), Counter::Failed);
    // isSuccess in clsSubmit.cpp compares stored results with this very text, so both places must
    // change together.
    if (status == clsSubmit::kSkipLastSuccess)
        return same(QStringLiteral("Skip-Last submit success"), skip, Counter::Skipped);
    if (status == clsSubmit::kSkipResubmitPeriod)
        return same(QStringLiteral("Skip-in resubmit period limit"), skip, Counter::Skipped);
    // The text comes from clsSubmit::NextURL and names the parent engine, so it is shown and
    // stored as it is.
    if (status == clsSubmit::kSkipByParent)
        return same(data, skip, Counter::Skipped);
    // No request went out here either, but a missing parent counts as a failure, not as a skip.
    if (status == clsSubmit::kSkipNoParent)
        return same(data, failed, Counter::Failed);
    if (status == kCancelled)
        return same(QStringLiteral("Connection Error"), failed, Counter::Failed);
    return same(QStringLiteral("Error"), failed, Counter::Failed);
}

// 3725 seconds give " 01 : 02 : 05". Hours are not wrapped at 24, and a negative rest, possible
// because each answer takes a fixed step off an estimate, shows as zero.
QString SubmitRun::FormatRemainTime(double seconds) {
    const qint64 t = std::llround(std::max(0.0, seconds));
    auto two = [](qint64 n) { return QStringLiteral(" %1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(t / 3600) + QStringLiteral(" :") + two(t / 60 % 60) + QStringLiteral(" :") + two(t % 60);
}

SubmitRun::SubmitRun(QObject* parent)
    : QObject(parent), m_pacing(SubmitPacing::standard()), m_mail(std::make_unique<ReportMail>()) {
    // The signal goes out first and its handler may release the clsSubmit, hence the test after
    // it.
    oneShot(m_tmrNextURL, m_pacing.nextURL, [this] {
        emit urlResuming();
        if (m_oSumit)
            m_oSumit->NextURL();
    });
    oneShot(m_tmrNextWebSite, m_pacing.nextSite, [this] { NextSubmit(); });
}

SubmitRun::~SubmitRun() {
    releaseSubmit();
}

// Only sets the timer up; the handlers below start it. Call it once per timer, as a second call
// would connect a second handler.
void SubmitRun::oneShot(QTimer& timer, int ms, const std::function<void()>& handler) {
    timer.setSingleShot(true);
    timer.setInterval(ms);
    connect(&timer, &QTimer::timeout, this, handler);
}

// Timers made later take their interval from m_pacing in tmrEngine. Qt restarts a timer that is
// already running when its interval is set.
void SubmitRun::setPacing(const SubmitPacing& pacing) {
    m_pacing = pacing;
    m_tmrNextURL.setInterval(pacing.nextURL);
    m_tmrNextWebSite.setInterval(pacing.nextSite);
    for (auto& entry : m_tmrEngine)
        entry.second->setInterval(pacing.nextEngine);
}

// Each connection index has its own timer, because several connections can be pausing at once and
// restarting a shared timer would lose the earlier request.
QTimer* SubmitRun::tmrEngine(qint16 index) {
    auto found = m_tmrEngine.find(index);
    if (found != m_tmrEngine.end())
        return found->second;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(m_pacing.nextEngine);
    // The timers outlive a site, so the handler uses whichever clsSubmit is current when it fires
    // instead of capturing one.
    connect(timer, &QTimer::timeout, this, [this, index] {
        if (m_oSumit)
            m_oSumit->SubmitNextEngineOn(index);
    });
    m_tmrEngine.emplace(index, timer);
    return timer;
}

// The run is marked active before NextSubmit, which gives up after sitePreparing when the mark is
// off. NextSubmit is called directly, so with no site to submit, ended is emitted before this
// returns.
void SubmitRun::start(qint32 totalURLs, double remainSeconds) {
    m_counters.totalURLs = totalURLs;
    m_counters.doneURLs = 0;
    m_counters.remainSeconds = remainSeconds;
    m_bRunActive = true;
    NextSubmit();
}

// Loops until a site has started, the source is empty or the run was stopped. A site without URLs
// or engines, or one that throws, is passed over and the next one is asked for.
void SubmitRun::NextSubmit() {
    for (;;) {
        try {
            // The source has to move on at every call, also at one that throws, or this loop would
            // not end.
            const std::optional<SubmitSite> site = m_sites ? m_sites() : std::nullopt;
            if (!site) {
                EndRun();
                return;
            }
            if (site->urls.isEmpty())
                continue;

            // A new profile object per site: whoever still holds the last one through profile()
            // keeps it unchanged.
            m_oProfile = std::make_shared<clsProfile>();
            m_oProfile->Project = site->project;
            m_oProfile->WebSite = site->webSite;
            m_oProfile->GetSettings();
            m_counters.totalEngines = m_oProfile->AutoEngine ? qint16(m_oProfile->AutoEngine->count()) : qint16(0);
            if (m_counters.totalEngines == 0)
                continue;

            // The previous site's object is released here and not in its Completed handler,
            // because that signal is emitted from inside the object's own methods.
            releaseSubmit();
            m_oSumit = std::make_unique<clsSubmit>();
            clsSubmit* run = m_oSumit.get();
            // All connections are made before Initialise, which already emits Progress and then
            // either SubmitNextURL or, on failure, Completed.
            connect(run, &clsSubmit::Completed, this, &SubmitRun::m_oSumit_Completed);
            connect(run, &clsSubmit::Cancelled, this, &SubmitRun::m_oSumit_Cancelled);
            connect(run, &clsSubmit::EngineConnect, this,
                    [this](const QString&, const QString& engine) { emit engineConnected(engine); });
            connect(run, &clsSubmit::EngineCompleted, this, &SubmitRun::m_oSumit_EngineCompleted);
            connect(run, &clsSubmit::StartNewURL, this, &SubmitRun::m_oSumit_StartNewURL);
            connect(run, &clsSubmit::URLCompleted, this, &SubmitRun::m_oSumit_URLCompleted);
            // Initialise asks for the first URL with this same signal, so the first one also waits
            // for the pause.
            connect(run, &clsSubmit::SubmitNextURL, this, [this] { m_tmrNextURL.start(); });
            connect(run, &clsSubmit::SubmitNextEngine, this, [this](qint16 index) { tmrEngine(index)->start(); });
            connect(run, &clsSubmit::Progress, this, &SubmitRun::preparedStep);

            // The window lets pending events run here: a Stop meanwhile ends the run before the site starts.
            emit sitePreparing(2 * m_counters.totalEngines + 2);
            if (!m_bRunActive)
                return;

            m_oSumit->setProfile(m_oProfile);
            m_oSumit->setURLs(site->urls);
            m_oSumit->setSubmitFailEngineOnly(m_bSubmitFailEngineOnly);
            // Not more connections than engines: a preference of 10 with 4 engines gives 4. The
            // preference may still be below 1 here, as SendQueue corrects it later, hence the
            // lower bound.
            m_counters.connections =
                std::max<qint16>(1, std::min(g_oPreference().Connections(), m_counters.totalEngines));
            // Set first, so that a preparation that fails (Completed 1001 inside Initialise) clears it.
            m_bSubmitting = true;
            m_oSumit->Initialise();
            emit siteStarted();
            return;
        } catch (const std::exception& e) {
            WriteErrorLog(QStringLiteral("frmSubmit_NextSubmit error: ") + platform::describe(e) +
                          QStringLiteral("\r\n"));
        }
    }
}

// The flags are cleared before the signal, so a handler of ended already finds the run over. The
// rest time is set to zero because the countdown need not arrive there by itself.
void SubmitRun::EndRun() {
    WriteErrorLog(QStringLiteral("frmSubmit_NextSubmit all web site completed."));
    m_bSubmitting = false;
    m_bRunActive = false;
    m_counters.remainSeconds = 0;
    emit ended(End::Done);
}

// The object stays alive after its site has completed, so its existence alone does not mean that a
// site is running.
bool SubmitRun::canDisconnect() const {
    return m_bSubmitting && m_oSumit;
}

// Leaves the flags alone; m_oSumit_Cancelled clears them when the cancelled requests have ended.
void SubmitRun::Disconnect() {
    if (m_oSumit)
        m_oSumit->Disconnect();
}

// A second call returns false, as the first one cleared the mark. Clearing it also makes a
// NextSubmit that is waiting in sitePreparing return without starting the site.
bool SubmitRun::Halt() {
    m_tmrNextURL.stop();
    m_tmrNextWebSite.stop();
    const bool wasActive = m_bRunActive;
    m_bRunActive = false;
    return wasActive;
}

void SubmitRun::releaseSubmit() {
    if (!m_oSumit)
        return;
    // Disconnected first, so that whatever closing the pool raises no longer reaches this run's
    // handlers. This covers the lambdas too, since they were connected with this run as their
    // context.
    m_oSumit->disconnect(this);
    m_oSumit->CloseHTTPForm();
    m_oSumit.reset();
}

void SubmitRun::m_oSumit_StartNewURL(const QString& URL) {
    WriteErrorLog(QStringLiteral("m_oSumit_StartNewURL:  URL=") + URL);
    if (m_bScheduler)
        WriteEventLog(QStringLiteral("Submit URL ") + URL + QStringLiteral("at: ") +
                      platform::formatDate(QDateTime::currentDateTime(), u"dd/mmm/yyyy hh:mm:ss AMPM"));
    // These four belong to one URL. The finished URLs and the remaining time run on through the
    // whole run.
    m_counters.answered = 0;
    m_counters.successful = 0;
    m_counters.failed = 0;
    m_counters.skipped = 0;
    emit urlStarted(URL);
}

// Every step passes over its own failure, so a missing row or result never stops the rest.
void SubmitRun::m_oSumit_EngineCompleted(const QString&, const QString& EngineName, qint32 Status,
                                         const QString& Data) {
    // Tested before the increment: with 3 engines the fourth answer is still counted and the fifth
    // is not.
    const bool counted = m_counters.answered <= m_counters.totalEngines;
    // The ten seconds of a request shared by the parallel connections, in whole numbers: 4
    // connections take off 2 seconds per answer, 10 take off 1 and more than 10 take off none.
    const int step = 10 / std::max<int>(1, m_counters.connections);
    if (counted) {
        ++m_counters.answered;
        m_counters.remainSeconds -= step;
    }
    const Judgement judged = JudgeStatus(Status, Data);
    // An engine without a result row is still judged and announced; it just stores nothing.
    if (m_oSumit && m_oSumit->SubmitResult().contains(EngineName))
        m_oSumit->SubmitResult().item(EngineName).setResult(judged.stored);
    switch (judged.counter) {
    case Counter::Successful:
        ++m_counters.successful;
        break;
    case Counter::Failed:
        if (counted)
            ++m_counters.failed;
        break;
    case Counter::Skipped:
        if (counted)
            ++m_counters.skipped;
        break;
    }
    // Sent last, so a handler that reads counters() sees this answer included.
    emit engineAnswered(EngineName, judged, counted, step);
}

// The URL's report, then its results in its ".web" file, then the mail. A URL that is no longer one of
// the profile's stores nothing.
void SubmitRun::m_oSumit_URLCompleted(const QString& URL) {
    // An exception in any step skips the steps after it: the URL is then not counted as done and
    // urlSubmitted is not sent. The run still goes on, because clsSubmit emits SubmitNextURL
    // separately.
    try {
        WriteErrorLog(QStringLiteral("m_oSumit_URLCompleted - URL=") + URL + QStringLiteral("\r\n") +
                      QString(40, u'-'));
        if (!m_oProfile || !m_oProfile->URL || !m_oSumit)
            throw platform::RuntimeError(platform::errors::ObjectNotSet);
        // A reference, so the date and counts set below land in the profile's own entry.
        clsURL& oURL = m_oProfile->URL->item(URL);

        SubmitReport report(*m_oProfile, m_oSumit->SubmitResult(),
                            {m_counters.totalEngines, QString::number(m_counters.successful),
                             QString::number(m_counters.failed), QString::number(m_counters.skipped)});
        report.setProgress([this](int value, int maximum) { emit reportProgress(value, maximum); });
        QString sReport;
        report.CreateReport(oURL, sReport);
        emit reportCreated();

        const QDate today = QDate::currentDate();
        WriteErrorLog(QStringLiteral("Lastsubmit=") + platform::formatShortDate(today));
        // clsSubmit::NextURL reads this text back with CDate for the resubmit period, so it must
        // stay a form that CDate can parse.
        oURL.setLastsubmit(platform::formatDate(QDateTime(today, QTime()), u"dd/mmmm/yyyy"));
        // Skipped engines count as successful.
        oURL.setSucessEngine(qint16(m_counters.successful + m_counters.skipped));
        oURL.setUnSucessEngine(qint16(m_counters.failed));
        // Comes after the setters, because oURL is passed on with the results, and before the
        // mail, so an exception while mailing leaves the results stored.
        SaveSubmitResult(m_oProfile->WebSiteFolder(), oURL, m_oSumit->SubmitResult());

        if (m_oProfile->SubmitReport)
            m_mail->SentEmail(sReport, *m_oProfile);
        else
            WriteErrorLog(QStringLiteral("Send email report option did not check."));

        ++m_counters.doneURLs;
        emit urlSubmitted(URL);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_m_oSumit_URLCompleted error: ") + platform::describe(e));
    }
}

// A failed site is handled like a finished one: it is logged with its code, and the timer leads on
// to the next site.
void SubmitRun::m_oSumit_Completed(qint32 Code) {
    const QString project = m_oProfile ? m_oProfile->Project : QString();
    const QString webSite = m_oProfile ? m_oProfile->WebSite : QString();
    if (Code == clsSubmit::kAllDone)
        WriteErrorLog(QStringLiteral("m_oSumit_Completed:(WebProfile) ") + project + u'/' + webSite);
    else
        WriteErrorLog(QStringLiteral("m_oSumit_Completed: An error occur while submit your web site. ") +
                      QString::number(Code));
    m_bSubmitting = false;
    emit siteCompleted(Code, project, webSite);
    m_tmrNextWebSite.start();
}

// Ends the whole run, not just the site. All timers are stopped, so no step that was waiting
// starts later. The clsSubmit emitting this signal is kept until releaseSubmit.
void SubmitRun::m_oSumit_Cancelled() {
    m_bSubmitting = false;
    m_bRunActive = false;
    m_tmrNextURL.stop();
    m_tmrNextWebSite.stop();
    for (auto& entry : m_tmrEngine)
        entry.second->stop();
    emit ended(End::Cancelled);
}

} // namespace vl
