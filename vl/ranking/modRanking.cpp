#include "vl/ranking/modRanking.h"

namespace vl {

bool LoadRankingEngine(RankingEngineCollection& engines, const QString& engineFile) {
    Q_UNUSED(engines);
    Q_UNUSED(engineFile);
    return false;
}

QString SafePathComponent(const QString& name) {
    return name;
}

QString KeywordFilePart(const QString& keyword) {
    return SafePathComponent(keyword.left(50));
}

QString MakeRankingReportFolder(const clsProfile&) {
    return QString();
}

} // namespace vl
