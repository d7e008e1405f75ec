#pragma once

#include "vl/ranking/clsRankingEngine.h"

#include <QString>

namespace vl {

class clsProfile;

// What the web ranking window keeps of its engines between runs of the program: the results of each
// keyword in a ".wrk" file of the profile's folder, and the engine selection in the section
// "Web Ranking" of "Profile.dat". Each function catches its own failures and writes one entry to the
// error log; nothing is shown.

// Cap of a results file: larger files are not read (logged; the engines are left cleared).
inline constexpr qint64 kMaxResultFileBytes = 4 * 1024 * 1024;

// "<profile folder>/<first 50 characters of the keyword, path-safe>.wrk", or the file there whose name
// differs from that only in case; "" when the profile has no valid project and web-site names or the
// keyword is empty.
QString RankingResultFile(const clsProfile& profile, const QString& keyword);

// Count, CurPos, LastPosition and Status of every engine become "".
void ClearRankingResult(RankingEngineCollection& engines);

// Clears every engine's four values, then reads the keyword's results file into them. A line naming an
// engine that is not in the collection, or with fewer than five fields, is passed over and the next line
// read. An empty keyword or a missing file leaves the values cleared.
void LoadRankingResult(const clsProfile& profile, const QString& keyword, RankingEngineCollection& engines);

// Writes one line per engine (selected or not), in collection order, as the whole results file:
// name, Count, CurPos, LastPosition and Status, each followed by "#;", lines joined by CR LF without one
// after the last. Nothing for an empty keyword; an empty collection writes nothing (logged). False, with the
// results file in `file` and the reason in `error` (when given), when the file could not be written.
bool SaveRankingResult(const clsProfile& profile, const QString& keyword, const RankingEngineCollection& engines,
                       QString* file = nullptr, QString* error = nullptr);

// Every engine's Selected becomes the leading number of its key in "Web Ranking" (0 when missing).
void LoadSelectedEngine(const clsProfile& profile, RankingEngineCollection& engines);

// Replaces the section "Web Ranking" by one key per engine with its Selected in decimal, in one write of
// "Profile.dat" (the profile's folders are made first). Nothing without project and web-site names.
void SaveSelectedEngine(const clsProfile& profile, const RankingEngineCollection& engines);

} // namespace vl
