#pragma once

#include "vl/ranking/clsLinkPopularity.h"
#include "vl/ranking/clsRankingEngine.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace vl {

class clsProfile;

// One engine's share of a ranking search: the query request, the parsing of each result page (the
// profile's positions, the engine's result count, the report files) and the address of the next page.
// For a link-popularity search it builds the engine's link query for a domain and reads the engine's
// count of linking pages into the domain's record. It sends nothing itself: its driver passes URL,
// SubmitMethod and PostData to the HTTP pool and hands every page back to it.
class clsRankingResultProcesser {
public:
    RankingEnginePtr RankingEngine() const { return m_RankingEngine; }
    // Stores the engine, moves its CurPos to LastPosition, gives it an empty MatchURLs and empties the
    // positions found so far.
    void setRankingEngine(RankingEnginePtr engine);
    // Stores the profile and rebuilds the list of its URLs' hosts.
    void setProfile(std::shared_ptr<const clsProfile> profile);
    // The domain's record of a link-popularity search, shared with the link-popularity window.
    LinkPopularityPtr LinkPopularity() const { return m_LinkPopularity; }
    void setLinkPopularity(LinkPopularityPtr record) { m_LinkPopularity = std::move(record); }

    QString Keyword;
    qint16 Pages = 0;          // result pages parsed in this search
    qint16 LinksCount = 0;     // entries with a link counted over all pages: the last one's position
    qint16 LastLinksCount = 0; // LinksCount when the last next page was asked for
    QString URL;               // address of the next request
    QString PostData;          // body of the next request
    QString SubmitMethod;      // method of the next request
    // The link-popularity check's online test of the domain.
    bool DomainOnlineCheck = false;

    // Removes the summary of the engine's last search of the keyword, so that an engine that reads no page
    // in this one shows no list of that search as this one's. False when it is there still.
    bool RemoveLastSummary(QString* error = nullptr) const;
    // URL, PostData and SubmitMethod of the first request of a ranking search.
    void InitializeConnectPara();
    // Parses one result page of a ranking search: positions, count, the page file and the summary.
    void GetResult(const QString& sResult);
    // The address of the page that follows `sResult`, or "" when there is none.
    QString getNextURL(const QString& sResult);

    // URL, PostData and SubmitMethod of the engine's link query for the domain: the engine's
    // LinkPopularity text followed by the domain without a leading "www.".
    void GetLinkPopularityConnectPara();
    // Stores the engine's count of linking pages found in `sResult` ("" when it is not a number) in the
    // domain's record.
    void GetLinkPopularity(const QString& sResult);

    // The host names of the profile's URLs, in order, without repeats.
    const QStringList& Hosts() const { return m_colHosts; }

private:
    static QString DecodeHTMLString(const QString& text);
    // URL, PostData and SubmitMethod of a query for `query` on the engine.
    void setConnectPara(const QString& query);
    void AddMatchURL(const QString& item, const QString& key);

    RankingEnginePtr m_RankingEngine;
    std::shared_ptr<const clsProfile> m_Profile;
    LinkPopularityPtr m_LinkPopularity;
    QStringList m_colHosts;
    QString m_sPositions;
};

} // namespace vl
