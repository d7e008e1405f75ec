/*
 * Sends the URLs of one site to its engines, one URL at a time over several parallel connections.
 * Initialise prepares result rows and query templates; NextURL decides for each engine between a
 * request and a skip; SendQueue hands the first requests to the HTTP pool, and onHttpCompleted
 * reports the answers. The object does not move on by itself: it emits SubmitNextURL or
 * SubmitNextEngine, and the owner answers with NextURL or SubmitNextEngineOn. Signal handlers may
 * stop the run, so m_bStop is tested again after many of the signals.
 */
#include "vl/submission/clsSubmit.h"

#include "platform/Conversion.h"
#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/clsProfile.h"

#include <QDateTime>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace vl {

using platform::describe;

namespace {

constexpr qint16 kDefaultConnections = 10;

platform::RuntimeError objectNotSet() {
    return platform::RuntimeError(platform::errors::ObjectNotSet);
}

// The two texts are those SubmitRun::JudgeStatus stores for a success and for a skip after one. A
// skip for the resubmit period is not among them, so such an engine is tried again when just the
// failed ones are submitted.
bool isSuccess(const QString& result) {
    return result.compare(QLatin1String("Completed"), Qt::CaseInsensitive) == 0 ||
           result.compare(QLatin1String("Skip-Last submit success"), Qt::CaseInsensitive) == 0;
}

// Day boundaries from `lastSubmit` to today. Held in 16 bits; a date further away than that is
// clamped rather than failing the URL, as either end of the range decides the rule the same way.
qint16 daysSince(const QDateTime& lastSubmit) {
    const qint64 days = platform::DateDiff(u"d", lastSubmit, QDateTime::currentDateTime());
    return static_cast<qint16>(
        std::clamp<qint64>(days, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

} // namespace

clsSubmit::clsSubmit(QObject* parent) : QObject(parent) {
    pool();
}

clsSubmit::~clsSubmit() {
    try {
        CloseHTTPForm();
    } catch (...) {
        // Releasing never fails the owner.
    }
}

// Makes the pool when there is none, so one closed by CloseHTTPForm is replaced at the next use.
// The signals are connected here, once per pool; connecting them elsewhere as well would report
// answers twice.
frmHTTP& clsSubmit::pool() {
    if (!m_frmHttp) {
        m_frmHttp = new frmHTTP(this);
        connect(m_frmHttp, &frmHTTP::Completed, this, &clsSubmit::onHttpCompleted);
        connect(m_frmHttp, &frmHTTP::Cancelled, this, &clsSubmit::onHttpCancelled);
    }
    return *m_frmHttp;
}

// The pointer is cleared before the release starts, so a second call does nothing and pool()
// cannot hand out the one being released.
void clsSubmit::CloseHTTPForm() {
    if (!m_frmHttp)
        return;
    // Busy, the pool cancels its requests and unloads itself; it outlives this run until then.
    ReleasePool(std::exchange(m_frmHttp, nullptr), this);
}

// Points into the shared engine table, so use it at once and do not keep it; nullptr when the
// table is not loaded or lacks the name.
const clsEngines* clsSubmit::GetEngineObject(const QString& name) {
    const auto& engines = colEngines();
    if (!engines || !engines->contains(name))
        return nullptr;
    return &engines->item(name);
}

// Prepares the run in two passes over the engines and then asks for the first URL. A stop in
// between returns without Completed or SubmitNextURL; the end is then reported through Cancelled.
void clsSubmit::Initialise() {
    if (m_bStop)
        return;
    // Kept for the log entry: it stays empty when the failure came before the templates.
    QString engine;
    try {
        if (!m_oProfile || !m_oProfile->AutoEngine)
            throw objectNotSet();
        // A copy, because pending events are run inside the loops and may change the profile's
        // list.
        const platform::Collection<QString> names = *m_oProfile->AutoEngine;
        m_colSubmitResult = {};
        for (const QString& name : names) {
            clsSubmitResult result;
            result.setEngine(name);
            m_colSubmitResult.add(result, name);
            emit Progress();
            // Lets the window repaint and take a Stop click, which is why the flag is tested right
            // after it.
            platform::doEvents();
            if (m_bStop)
                return;
        }
        // Has to come before AddQuery, which fills the templates from these encoded fields.
        m_requests.EncodeProfileInfo(*m_oProfile);
        emit Progress();

        // Every template is filled once here; each URL then only puts itself in.
        m_requests.ClearQueries();
        for (const QString& name : names) {
            engine = name;
            m_requests.AddQuery(*m_oProfile, name);
            emit Progress();
            platform::doEvents();
            if (m_bStop)
                return;
        }
        emit SubmitNextURL();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("clsSumit_Initialise error:  ") + describe(e) + QStringLiteral(" - Engine: ") +
                      engine);
        emit Completed(kInitialiseFailed);
    }
}

// Expects the index already advanced by NextURL and counted from 1: with 3 URLs, index 3 is
// accepted and 4 ends the run. A profile that has lost its engines ends it too.
bool clsSubmit::HasMoreURLs() const {
    try {
        if (!m_colURLs || m_colURLs->isEmpty())
            return false;
        if (!m_oProfile || !m_oProfile->AutoEngine || m_oProfile->AutoEngine->isEmpty())
            return false;
        return m_iURLIndex <= m_colURLs->size();
    } catch (...) {
        return false;
    }
}

// Emits the same pair of signals as a real request, so the owner needs no special case.
// m_iCompleted stays untouched, as it counts queued requests.
void clsSubmit::skip(const QString& engine, qint32 code, const QString& text) {
    emit EngineConnect(m_sURL, engine);
    emit EngineCompleted(m_sURL, engine, code, text);
}

void clsSubmit::NextURL() {
    // After a stop the run starts nothing and reports nothing but the end of what was running.
    if (m_bStop)
        return;
    try {
        ++m_iURLIndex;
        if (!HasMoreURLs()) {
            emit Completed(kAllDone);
            return;
        }
        m_sURL = m_colURLs->at(m_iURLIndex - 1);
        const clsProfile& profile = *m_oProfile;
        // The URL has left the profile since the run was set up. It is opened and closed without
        // any engine, so the owner still sees a full cycle and goes on.
        if (!profile.URL || !profile.URL->contains(m_sURL)) {
            emit StartNewURL(m_sURL);
            emit URLCompleted(m_sURL);
            emit SubmitNextURL();
            return;
        }
        m_oURL = profile.URL->item(m_sURL);
        emit StartNewURL(m_sURL);

        if (m_bSubmitFailEngineOnly) {
            // The rows still hold the previous URL's results; without clearing them, an engine
            // missing from this URL's stored file would be judged by the wrong URL.
            for (clsSubmitResult& result : m_colSubmitResult)
                result.setResult({});
            try {
                GetSubmitResult(profile.WebSiteFolder(), m_sURL, m_colSubmitResult);
            } catch (const platform::RuntimeError&) {
                // An unreadable result file counts as no stored results.
            }
        }

        // CreatesubmitData puts this URL into the templates, so it must be set before the loop.
        m_requests.setURL(m_sURL);
        m_colSubmitData.clear();
        QString parentsUsed;
        const auto& engines = colEngines();
        // The handlers of the skip events may change the profile: walk a copy of the list.
        const platform::Collection<QString> names = *profile.AutoEngine;
        for (const QString& name : names) {
            // The handlers called by skip() may have stopped the run.
            if (m_bStop)
                return;
            // An engine that is no longer loaded is passed over without any signal.
            if (!engines || !engines->contains(name))
                continue;
            const clsEngines& engine = engines->item(name);
            // AddURL has two meanings: a valid URL is the engine's own form address, anything else
            // is taken as the name of the parent engine whose form serves this one.
            if (IsValidURL(engine.AddURL)) {
                if (m_bSubmitFailEngineOnly && m_colSubmitResult.contains(name) &&
                    isSuccess(m_colSubmitResult.item(name).Result())) {
                    skip(name, kSkipLastSuccess, QStringLiteral("Skip"));
                    continue;
                }
                const QString lastSubmit = m_oURL.Lastsubmit();
                // Without a last date or without a period there is no limit, and a date that CDate
                // cannot read is treated the same way.
                if (!lastSubmit.isEmpty() && !engine.Resumitperiod.isEmpty()) {
                    if (const auto date = platform::CDate(lastSubmit)) {
                        // With a period of 30, a URL sent 12 days ago is skipped and one sent 30
                        // days ago goes out. A last date in the future gives negative days, so
                        // even a period of 0 skips.
                        if (platform::Val(engine.Resumitperiod) > daysSince(*date)) {
                            skip(name, kSkipResubmitPeriod, QStringLiteral("In resubmit period limit"));
                            continue;
                        }
                    }
                }
                // Without a stored template there is no request, and the engine gets no signal for
                // this URL.
                if (auto request = m_requests.CreatesubmitData(engine, name))
                    m_colSubmitData.push_back(std::move(*request));
                continue;
            }
            const QString parent = engine.AddURL;
            if (parent.isEmpty() || !engines->contains(parent)) {
                skip(name, kSkipNoParent, QStringLiteral("Error: support engine not found"));
            } else if (profile.AutoEngine->contains(parent) || parentsUsed.contains(parent, Qt::CaseInsensitive)) {
                // The parent's form goes out for this URL already, and with it this engine.
                skip(name, kSkipByParent, QStringLiteral("Skip submit by ") + parent);
            } else {
                // The first support engine carries the parent's form under its own name. If A and
                // B both name P and P itself is not chosen, A is sent with P's form and B is
                // skipped.
                parentsUsed += QStringLiteral("\r\n") + parent;
                if (auto request = m_requests.CreatesubmitData(engines->item(parent), name))
                    m_colSubmitData.push_back(std::move(*request));
            }
        }
        SendQueue();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("clsSumit_NextURL_error: ") + describe(e) + QStringLiteral("-"));
        emit Completed(kNextURLFailed);
    }
}

// Starts as many requests as there are connections; the rest of the queue waits for
// SubmitNextEngineOn. An empty queue, such as after skipping every engine, completes the URL at
// once.
void clsSubmit::SendQueue() {
    if (m_colSubmitData.empty()) {
        emit URLCompleted(m_sURL);
        emit SubmitNextURL();
        return;
    }
    if (m_bStop)
        return;
    try {
        clsPreference& preference = g_oPreference();
        if (preference.Connections() <= 0)
            preference.setConnections(kDefaultConnections);
        // Not more slots than requests: 3 requests with a preference of 10 open 3.
        const auto n = static_cast<qint16>(
            std::min<qsizetype>(static_cast<qsizetype>(m_colSubmitData.size()), preference.Connections()));

        // Maps a pool connection to its queue item. Both count from 1, so element 0 is unused, and
        // the value 0 marks a connection without a request.
        m_iSlotItem.assign(static_cast<size_t>(n) + 1, 0);
        m_iCompleted = 0;
        frmHTTP& http = pool();
        // A pool loaded for an earlier URL keeps its slots and grows when this URL needs more.
        if (http.isLoaded())
            http.ResetForm(n);
        else
            http.setConnections(n);
        http.setLogError(false);
        http.Load();

        for (qint16 i = 1; i <= n; ++i) {
            // EngineConnect goes first, as for every later request: a request that fails inside Connect
            // completes at once, and its owner must not hear of its start after its end.
            const clsSubmitData request = m_colSubmitData[static_cast<size_t>(i) - 1];
            emit EngineConnect(m_sURL, request.EngineName());
            // A handler may have stopped the run.
            if (m_bStop)
                break;
            // Recorded before Connect, because a request that fails inside it completes at once
            // and onHttpCompleted looks the item up here.
            m_iSlotItem[static_cast<size_t>(i)] = i;
            http.Connect(i, request.URL(), request.SubmitMethod(), request.PostData());
        }
        // Set after the loop, although a request may already have completed inside it. The owner
        // must therefore answer SubmitNextEngine later, as SubmitRun does with a timer, and not
        // from within the signal.
        m_iNextItem = n + 1;
    } catch (const std::exception& e) {
        emit Completed(kSendFailed);
        WriteErrorLog(QStringLiteral("clsSumit_connect_Error: ") + describe(e));
    }
}

// Finds the engine from the connection through m_iSlotItem, reports the answer and then asks for
// the next step. An index without a request is logged and not counted.
void clsSubmit::onHttpCompleted(qint16 index, qint32 status, const QString& data) {
    if (m_bCancelled)
        return;
    try {
        if (index < 1 || static_cast<size_t>(index) >= m_iSlotItem.size())
            throw platform::RuntimeError::subscriptOutOfRange();
        const int item = m_iSlotItem[static_cast<size_t>(index)];
        if (item < 1 || static_cast<size_t>(item) > m_colSubmitData.size())
            throw platform::RuntimeError::subscriptOutOfRange();
        emit EngineCompleted(m_sURL, m_colSubmitData[static_cast<size_t>(item) - 1].EngineName(), status, data);
        ++m_iCompleted;
        if (m_bStop)
            return;
        const int queued = static_cast<int>(m_colSubmitData.size());
        // Counts answers, not starts. With 5 requests on 2 connections, answers 1 to 4 each free
        // their connection; the fourth finds the queue used up in SubmitNextEngineOn, and the
        // fifth completes the URL.
        if (m_iCompleted < queued) {
            emit SubmitNextEngine(index);
        } else if (m_iCompleted == queued) {
            // This order lets the owner write the report and store the results before the next URL
            // is asked for.
            emit URLCompleted(m_sURL);
            emit SubmitNextURL();
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("clsSumit_m_frmHttp_Completed error:  ") + describe(e));
    }
}

void clsSubmit::SubmitNextEngineOn(qint16 Index) {
    // The stop is tested here too: a driver's timer armed before the stop must start nothing.
    if (m_bStop)
        return;
    try {
        // The normal end of the queue: other connections are still waiting for their answers, and
        // this one stays idle.
        if (m_iNextItem < 1 || static_cast<size_t>(m_iNextItem) > m_colSubmitData.size())
            return;
        if (Index < 1 || static_cast<size_t>(Index) >= m_iSlotItem.size())
            throw platform::RuntimeError::subscriptOutOfRange();
        const clsSubmitData request = m_colSubmitData[static_cast<size_t>(m_iNextItem) - 1];
        emit EngineConnect(m_sURL, request.EngineName());
        // The handler of EngineConnect may have stopped the run.
        if (m_bStop)
            return;
        // The slot and the next item are both settled before Connect, since the answer may arrive
        // while Connect is still running.
        m_iSlotItem[static_cast<size_t>(Index)] = m_iNextItem;
        ++m_iNextItem;
        pool().Connect(Index, request.URL(), request.SubmitMethod(), request.PostData());
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("clsSubmit_SubmitNextEngine error: ") + describe(e));
    }
}

// The flag goes first, so answers that arrive while the pool is stopping start nothing new. No
// method here clears it again: a stopped object is finished, and another run needs a new one.
void clsSubmit::Disconnect() {
    m_bStop = true;
    pool().Disconnect();
}

void clsSubmit::onHttpCancelled() {
    if (m_bCancelled)
        return;
    // Set before the signal: a repeated report from the pool, or an answer that still comes in, is
    // then ignored and the owner hears of the end once.
    m_bCancelled = true;
    emit Cancelled();
}

} // namespace vl
