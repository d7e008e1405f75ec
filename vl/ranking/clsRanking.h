#pragma once

#include "vl/ranking/clsRankingEngine.h"
#include "vl/ranking/clsRankingResultProcesser.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class frmHTTP;

namespace vl {

class clsProfile;

// One ranking check: for one keyword of one profile it queries every selected engine of
// EngineRankingResult over a pool of parallel HTTP connections of its own (as many as the preference
// Connections allows), follows each engine's result pages until the profile's LinksPerEngine results are
// seen, and leaves the outcome in the shared engine records (Count, CurPos, LastPosition, Status,
// MatchURLs) and in the report files.
//
// The driver sets EngineRankingResult, Keyword and Profile, calls Initialize and, when it answers true,
// sets up its progress bar (minimum 0, maximum ProcessorCount() + 1) and calls Connect from the message
// loop (not inside a handler of its own). Progress is raised once at the start and once per engine that
// ends; Completed when every engine has ended; Disconnect stops the check: no request starts after it,
// and Cancelled follows once the pool has stopped (Completed is then not raised). The driver lets go of
// the object with deleteLater, never from inside one of its signals.
//
// Bounds on what the engines send: a reply body is capped by the HTTP pool (16 MB; a longer one ends as
// frmHTTP::kTooLarge and the engine is "Failed"), an engine reads at most NumLinks pages (every further
// page must add a counted entry), and a next link back to the page just read ends the engine.
class clsRanking : public QObject {
    Q_OBJECT
public:
    explicit clsRanking(QObject* parent = nullptr);
    ~clsRanking() override;

    // The engines to choose from (the window's collection); the records are shared, not copied.
    void setEngineRankingResult(const RankingEngineCollection& engines) { m_EngineRankingResult = engines; }
    void setProfile(std::shared_ptr<const clsProfile> profile) { m_Profile = std::move(profile); }
    QString Keyword() const { return m_Keyword; }
    void setKeyword(const QString& keyword) { m_Keyword = keyword; }

    // Makes one processor per selected engine, in collection order. True when there is at least one.
    bool Initialize();
    // Starts the check.
    void Connect();
    // Asks the check to stop.
    void Disconnect();

    // The processors Initialize made (the engines taking part).
    int ProcessorCount() const { return static_cast<int>(m_colProcesser.size()); }
    // True after Disconnect.
    bool isCancelled() const { return m_bCancel; }

signals:
    void Completed();
    void Progress();
    void Cancelled();

private:
    void m_frmRanking_Completed(qint16 Index, qint32 Status, const QString& Data);
    void m_frmRanking_Cancelled();
    // Sends the request of processor `number` (1-based) on slot `index`, unless the check was stopped.
    void sendRequest(qint16 index, int number);

    int m_iNextEngine = 0;
    std::vector<std::unique_ptr<clsRankingResultProcesser>> m_colProcesser;
    RankingEngineCollection m_EngineRankingResult;
    QString m_Keyword;
    bool m_bCancel = false;
    std::vector<int> m_aSlotEngine; // slot i (from 1) at i - 1: the processor number it carries
    int m_iDoneEngines = 0;
    std::shared_ptr<const clsProfile> m_Profile;
    frmHTTP* m_frmRanking = nullptr;
};

} // namespace vl
