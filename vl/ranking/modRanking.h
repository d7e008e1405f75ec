#pragma once

#include "vl/ranking/clsRankingEngine.h"

#include <QString>

namespace vl {

class clsProfile;

// Reads the ranking engines of every market of the engine data file into `engines`, keyed by
// EngineName. True when the market list was read to its end. A missing file, a duplicate engine name
// or any other failure shows the "frmZevIdidide" Msg106 box (title "Error") and gives false; a missing
// file leaves `engines` as it was, any later failure keeps the engines read before it.
// `engineFile` defaults to the program-wide g_sRankingEngineFile.
bool LoadRankingEngine(RankingEngineCollection& engines, const QString& engineFile = QString());

// The same reading without any message: Missing leaves `engines` as it was; Broken keeps the engines read
// before the failure. `searchPrefixes` also reads the web search's URLVisibility and LinkPopularity.
enum class EngineFileResult { Complete, Missing, Broken };
EngineFileResult ReadRankingEngines(RankingEngineCollection& engines, const QString& engineFile = QString(),
                                    bool searchPrefixes = false);

// A name made from outside text (an engine name, a keyword) that is safe as one component of a path:
// "/", "\" and control characters become "_", and a name of dots only ("." or "..") has its dots
// replaced too. Anything else stays as it is, so ordinary names keep their stored spelling.
QString SafePathComponent(const QString& name);

// The first 50 characters of a keyword, as every file named after a keyword takes it (path-safe).
QString KeywordFilePart(const QString& keyword);

// How many result links a ranking check reads per engine: the profile's NumLinks, where a count that is
// not positive (0 is what a profile holds for a count its file lacks, leaves empty or holds as no number)
// counts as 10.
qint16 LinksPerEngine(const clsProfile& profile);

// "<program folder>/Reports/<Project>/<WebSite>/ZevIdidide/", each missing level made in turn; the
// folder of the ranking reports and the engines' result pages. Throws platform::RuntimeError when a
// level cannot be made.
QString MakeRankingReportFolder(const clsProfile& profile);
// The same folder's path; nothing is made.
QString RankingReportFolder(const clsProfile& profile);

} // namespace vl
