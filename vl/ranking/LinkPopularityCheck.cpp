/*
 * Checks link popularity for the selected domains, one domain after another, with several requests
 * of a domain under way at once. Start resets the state, Ranking moves to the next selected
 * domain, CreateResultProcess lists its requests and Connect hands the first of them to the slots
 * of an HTTP pool. Answers arrive in m_frmRanking_Completed, which gives the freed slot the next
 * request or, after the domain's last answer, returns to Ranking. Domains, request positions and
 * slots count from 1, the vectors behind them from 0.
 */
#include "vl/ranking/LinkPopularityCheck.h"

#include "platform/RuntimeError.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"

namespace vl {

LinkPopularityCheck::LinkPopularityCheck(QObject* parent) : QObject(parent) {}

LinkPopularityCheck::~LinkPopularityCheck() {
    // A busy pool finishes its aborted requests on its own and is deleted then.
    if (m_frmRanking)
        ReleasePool(m_frmRanking, this);
}

// Selected is a numeric flag: any value but 0 counts as selected.
int LinkPopularityCheck::SelectedCount(const LinkPopularityCollection& domains) {
    int n = 0;
    for (const LinkPopularityPtr& record : domains)
        n += record->Selected != 0 ? 1 : 0;
    return n;
}

namespace {

// Domains and engine names compare without regard to case, as their collections do.
QString failedQueryKey(const QString& domain, const QString& engine) {
    // The line break keeps the parts apart, so "ab" with "c" and "a" with "bc" give different
    // keys.
    return domain.toCaseFolded() + u'\n' + engine.toCaseFolded();
}

} // namespace

// Tells about the current or latest run, since Start clears the set.
bool LinkPopularityCheck::QueryFailed(const QString& domain, const QString& engine) const {
    return m_failedQueries.contains(failedQueryKey(domain, engine));
}

void LinkPopularityCheck::Start() {
    if (m_bRunning)
        return;
    m_failedQueries.clear();
    m_bCancel = false;
    // Set before Ranking, which may already call finish if there is nothing to do; setting it
    // afterwards would leave a finished check marked as running.
    m_bRunning = true;
    m_nDomain = 1;
    Ranking();
}

void LinkPopularityCheck::Ranking() {
    try {
        // Skips unselected domains: if 1 is unselected and 2 selected, m_nDomain becomes 2. If
        // none is left it ends at count() + 1.
        while (m_nDomain <= m_colLinkPopularity.count() && m_colLinkPopularity.item(m_nDomain)->Selected == 0)
            ++m_nDomain;
        if (m_nDomain <= m_colLinkPopularity.count() && CreateResultProcess()) {
            // From here the answers drive the run, so this returns without finishing.
            Connect();
            return;
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_Ranking error: ") + platform::describe(e));
    }
    // Reached when no selected domain is left, when there are no engines, or after an error. In
    // each case the run ends as not cancelled.
    finish(false);
}

bool LinkPopularityCheck::CreateResultProcess() {
    try {
        // Destroys the last domain's processers, so m_frmRanking_Completed must not use its
        // reference to one after calling Ranking.
        m_colProcessers.clear();
        if (m_colRankingEngines.isEmpty())
            return false;
        const LinkPopularityPtr& domain = m_colLinkPopularity.item(m_nDomain);
        // The online check takes position 1 and the engines follow: three engines make four
        // requests.
        auto online = std::make_unique<clsRankingResultProcesser>();
        online->setLinkPopularity(domain);
        online->DomainOnlineCheck = true;
        m_colProcessers.push_back(std::move(online));
        for (const RankingEnginePtr& engine : m_colRankingEngines) {
            auto query = std::make_unique<clsRankingResultProcesser>();
            query->setRankingEngine(engine);
            query->setLinkPopularity(domain);
            // Called once engine and domain are set. What send later passes on, URL, SubmitMethod
            // and PostData, is read from this same object.
            query->GetLinkPopularityConnectPara();
            m_colProcessers.push_back(std::move(query));
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_CreateResultProcess error: ") + platform::describe(e));
        return false;
    }
    return !m_colProcessers.empty();
}

void LinkPopularityCheck::Connect() {
    const int count = static_cast<int>(m_colProcessers.size());
    // No slot at all would leave the check waiting for ever: a preference of 0 or less counts as one.
    const int connections = std::max<int>(g_oPreference().Connections(), 1);
    // 6 requests with 4 connections use 4 slots; 3 requests with 10 connections use 3.
    const auto k = static_cast<qint16>(std::min(count, connections));
    // Entry i - 1 holds the position of the request that slot i is working on, or 0 for none yet.
    m_aSlot.assign(static_cast<size_t>(k), 0);
    m_nCompleted = 0;
    // Kept to notice below that an answer has already moved the check to another domain.
    const int domain = m_nDomain;
    try {
        // The pool is made once and reused for later domains and runs. Connecting its signals
        // here, and not on each call, keeps an answer from being handled twice.
        if (!m_frmRanking) {
            m_frmRanking = new frmHTTP(this);
            connect(m_frmRanking, &frmHTTP::Completed, this, &LinkPopularityCheck::m_frmRanking_Completed);
            connect(m_frmRanking, &frmHTTP::Cancelled, this, &LinkPopularityCheck::m_frmRanking_Cancelled);
        }
        // A loaded pool only grows; slots above k stay idle.
        if (m_frmRanking->isLoaded())
            m_frmRanking->ResetForm(k);
        else
            m_frmRanking->setConnections(k);
        m_frmRanking->Load();
    } catch (const std::exception&) {
        // Connect reports nothing: the sends below fail on their own.
    }
    // Set before the first request: a request that cannot start is answered inside Connect, and that
    // answer may already hand its slot to the next request.
    m_nNextIndex = k + 1;
    for (qint16 i = 1; i <= k; ++i) {
        // An answer given inside a send may have ended the domain (or the check) already.
        if (m_nDomain != domain || !m_bRunning)
            return;
        // Stored before sending, since an answer given inside send looks the request up here.
        m_aSlot[static_cast<size_t>(i - 1)] = i;
        try {
            send(i, i);
        } catch (const std::exception&) {
        }
    }
}

// Once a stop is asked for, no further request goes out. The position counts from 1, and at()
// throws if it is out of range.
void LinkPopularityCheck::send(qint16 slot, int position) {
    if (m_bCancel)
        return;
    const clsRankingResultProcesser& p = *m_colProcessers.at(static_cast<size_t>(position - 1));
    if (p.DomainOnlineCheck)
        m_frmRanking->Connect(slot, AddHTTPToURL(p.LinkPopularity()->Domain), QStringLiteral("Get"), QString());
    else
        m_frmRanking->Connect(slot, p.URL, p.SubmitMethod, p.PostData);
}

void LinkPopularityCheck::m_frmRanking_Completed(qint16 Index, qint32 Status, const QString& Data) {
    try {
        // An answer that comes after the run has ended, or for a slot not in use, is logged by the
        // catch below and changes nothing.
        if (!m_bRunning || Index < 1 || Index > static_cast<int>(m_aSlot.size()))
            throw platform::RuntimeError::subscriptOutOfRange();
        const int count = static_cast<int>(m_colProcessers.size());
        const int position = m_aSlot[static_cast<size_t>(Index - 1)];
        if (position < 1 || position > count)
            throw platform::RuntimeError::subscriptOutOfRange();
        clsRankingResultProcesser& p = *m_colProcessers[static_cast<size_t>(position - 1)];
        // 200 to 399 counts as success, so a redirect status passes and 404 does not.
        const bool bad = Status < 200 || Status >= 400;
        // Online is -1 for yes and 0 for no: status 200 with a body gives -1, while 200 without
        // one or a 404 gives 0. For an engine query an empty or bad answer is noted as failed,
        // unless its status is kCancelEmpty.
        if (p.DomainOnlineCheck)
            p.LinkPopularity()->Online = Data.isEmpty() || bad ? qint16(0) : qint16(-1);
        else if (!bad && !Data.isEmpty())
            p.GetLinkPopularity(Data);
        else if (Status != frmHTTP::kCancelEmpty && p.RankingEngine())
            m_failedQueries.insert(failedQueryKey(p.LinkPopularity()->Domain, p.RankingEngine()->EngineName));
        // Failed answers count too; otherwise the domain would never reach its full count.
        ++m_nCompleted;
        emit Progress();
        if (m_bCancel)
            return;
        // With 4 requests on 2 slots the next index is 5 once all are handed out. The third answer
        // then leaves its slot idle, and the fourth moves on to the next domain.
        if (m_nNextIndex > count) {
            if (m_nCompleted == count) {
                ++m_nDomain;
                Ranking();
            }
            return;
        }
        const int next = m_nNextIndex++;
        // As in Connect, the slot is updated before sending, because the answer may come inside
        // send.
        m_aSlot[static_cast<size_t>(Index - 1)] = next;
        send(Index, next);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_m_frmRanking_Completed error:  ") + platform::describe(e));
    }
}

void LinkPopularityCheck::Stop() {
    if (!m_bRunning)
        return;
    // Set before Disconnect, because m_frmRanking_Cancelled ignores a signal that finds the flag
    // clear. With a pool the run ends in that handler; without one it ends here.
    m_bCancel = true;
    if (m_frmRanking)
        m_frmRanking->Disconnect();
    else
        finish(true);
}

void LinkPopularityCheck::m_frmRanking_Cancelled() {
    try {
        if (m_bRunning && m_bCancel)
            finish(true);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_m_frmRanking_Cancelled error: ") + platform::describe(e));
    }
}

// Both flags are cleared before the signal, so a receiver may call Start again directly from its
// handler.
void LinkPopularityCheck::finish(bool cancelled) {
    m_bRunning = false;
    m_bCancel = false;
    emit Finished(cancelled);
}

} // namespace vl
