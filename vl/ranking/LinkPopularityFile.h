#pragma once

#include "vl/ranking/clsLinkPopularity.h"
#include "vl/ranking/clsRankingEngine.h"

#include <QString>

namespace vl {

// The link-popularity tool's data on disk: its engines from the engine data file, its domains from the
// user's domain list and their state in "LinkPopularity.dat" in the program folder.

// "vlsysdmf.dmc" in the Windows folder.
QString DomainListFile();
// "LinkPopularity.dat" in the program folder.
QString LinkPopularityFile();

// The engines named by section "LinkPopularity" (keys 1, 2, ...; the first empty one ends the list) of
// `engineFile`, in that order, keyed by their trimmed names. A missing file, or a name met twice, is
// logged as "frmLinkPopularity_LoadEngineData: <name> - <description>"; the engines read before stay.
RankingEngineCollection LoadLinkPopularityEngines(const QString& engineFile);

// One record per non-empty entry of the domain list `domainFile` (section "Domain", keys 1 to "Last"),
// in list order, with an empty count per engine of `engines`, unselected and online. A domain met twice
// is logged as "frmLinkPopularity_LoadDomains error: <description>" and ends the list there.
LinkPopularityCollection LoadDomains(const RankingEngineCollection& engines, const QString& domainFile);

// Takes the selection, online state and counts that `path` keeps into the records of `domains`. Blocks
// of domains, and lines of engines, that the records do not hold are passed over; so is a missing,
// unreadable or oversized file, and any line that cannot be read. Reports nothing.
void LoadLinkPopularity(LinkPopularityCollection& domains, const QString& path);

// Writes every record of `domains` to `path` in one atomic write. A failure leaves the old file as it
// was and is logged as "frmLinkPopularity_SaveLinkPopularity error: <description>"; false then, with the
// description in `error` when given.
bool SaveLinkPopularity(const LinkPopularityCollection& domains, const QString& path, QString* error = nullptr);

// The file is our own, but a file of this size is not one we wrote: it is passed over.
constexpr qint64 kMaxLinkPopularityFileBytes = 16 * 1024 * 1024;

} // namespace vl
