#pragma once

#include "vl/ranking/clsLinkPopularity.h"
#include "vl/ranking/clsRankingEngine.h"
#include "vl/ranking/clsRankingResultProcesser.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class frmHTTP;

namespace vl {

// One link-popularity check: domain after domain of the selected ones, an online test of the domain
// (a GET of the domain, "http://" put in front) and one link query per engine, over a pool of parallel
// HTTP connections as large as the preference Connections allows (one at least). The online state and
// the counts go into the shared domain records as the replies come; a failed query keeps the count the
// record had.
//
// The driver sets the engines and the domains and calls Start from the message loop. Progress is raised
// once per finished request; Finished once no selected domain is left, or, after Stop, once the pool
// has stopped (no request is sent after Stop). The pool is made at the first check and kept.
class LinkPopularityCheck : public QObject {
    Q_OBJECT
public:
    explicit LinkPopularityCheck(QObject* parent = nullptr);
    ~LinkPopularityCheck() override;

    // Shared records, not copies.
    void setEngines(const RankingEngineCollection& engines) { m_colRankingEngines = engines; }
    void setDomains(const LinkPopularityCollection& domains) { m_colLinkPopularity = domains; }

    // The number of domains whose Selected is nonzero.
    static int SelectedCount(const LinkPopularityCollection& domains);
    // The progress bar's maximum for a check of `selected` domains on `engines` engines.
    static int ProgressMaximum(int engines, int selected) { return (engines + 1) * selected + 1; }

    // Checks the selected domains, from the first on.
    void Start();
    // Sends nothing more; Finished(true) follows once the pool has stopped.
    void Stop();
    bool isRunning() const { return m_bRunning; }
    // The pool, once the first check made it.
    frmHTTP* pool() const { return m_frmRanking; }
    // Whether the last check asked `engine` about `domain` and got no page (an error status, no answer);
    // the record then still holds the count from before. A query cut short by Stop did not fail.
    bool QueryFailed(const QString& domain, const QString& engine) const;

signals:
    void Progress();
    void Finished(bool cancelled);

private:
    // The next selected domain from m_nDomain on, or the end of the check.
    void Ranking();
    bool CreateResultProcess();
    void Connect();
    void send(qint16 slot, int position);
    void m_frmRanking_Completed(qint16 Index, qint32 Status, const QString& Data);
    void m_frmRanking_Cancelled();
    void finish(bool cancelled);

    RankingEngineCollection m_colRankingEngines;
    LinkPopularityCollection m_colLinkPopularity;
    std::vector<std::unique_ptr<clsRankingResultProcesser>> m_colProcessers;
    std::vector<int> m_aSlot; // slot i (from 1) at i - 1: the position (from 1) of the request it carries
    int m_nDomain = 0;        // position (from 1) of the domain under check
    int m_nNextIndex = 0;     // position of the next request to send
    int m_nCompleted = 0;
    bool m_bCancel = false;
    bool m_bRunning = false;
    frmHTTP* m_frmRanking = nullptr;
    QSet<QString> m_failedQueries; // failedQueryKey of domain and engine
};

} // namespace vl
