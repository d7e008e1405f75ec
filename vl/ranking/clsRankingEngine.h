#pragma once

#include "platform/Collection.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace vl {

// The result links of one check that belong to the profile's sites: "<link> (Pos: <n>)" keyed by the
// link; the first position of a link wins.
using MatchURLCollection = platform::Collection<QString>;

// One search engine of the ranking engine file "ovreng4.dat": its query texts and result-page markers
// (from the file), and the results of its last check and its selection (run time). A plain record:
// the window's collection and a running check share the same records, so results written during a
// check are seen by the window at once.
class clsRankingEngine {
public:
    QString EngineName;        // trimmed; also the collection key
    QString URL;               // start of every query URL
    QString SubmitMethod;      // "POST" (any case) posts the query, anything else gets it
    QString PostData;          // POST body template; "[KEYWORD]" marks the query
    QString ResultStartString; // opens the result area
    QString ResultEndString;   // closes it
    QString SectionStart;      // opens one result entry
    QString SectionEnd;        // closes it
    QString beginTitle;
    QString endTitle;
    QString beginURL;
    QString endURL;
    QString beginMatches; // around the engine's total number of results
    QString endMatches;
    QString EngineKey; // a link holding it is the engine's own page, not a result
    QString NextPage1; // markers that follow the next-page link, tried in order
    QString NextPage2;
    QString NextPage3;
    QString NextPage4; // precedes the next-page address; "" becomes "href=" when first needed
    QString QueryKeyword1;
    QString QueryKeyword2;
    QString Count;        // results the engine reported in the last check; "" when not a number
    QString Status;       // short date of the last finished check, or "Failed"
    QString CurPos;       // positions of the profile's sites in the last check, "3,17"
    QString LastPosition; // CurPos of the check before
    qint16 Selected = 0;  // nonzero: takes part in the next check
    QString LinkType;     // "Button": the next page is reached through a form
    std::optional<MatchURLCollection> MatchURLs;
    QString LinkPopularity;
    QString URLVisibility;
};

using RankingEnginePtr = std::shared_ptr<clsRankingEngine>;
// Engine records keyed by EngineName (without regard to case), in file order.
using RankingEngineCollection = platform::Collection<RankingEnginePtr>;

} // namespace vl
