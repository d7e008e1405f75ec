#include "vl/ranking/clsRankingResultProcesser.h"

namespace vl {

void clsRankingResultProcesser::setRankingEngine(RankingEnginePtr engine) {
    m_RankingEngine = std::move(engine);
}

void clsRankingResultProcesser::setProfile(std::shared_ptr<const clsProfile> profile) {
    m_Profile = std::move(profile);
}

void clsRankingResultProcesser::InitializeConnectPara() {}

void clsRankingResultProcesser::GetResult(const QString&) {}

QString clsRankingResultProcesser::getNextURL(const QString&) {
    return QString();
}

QString clsRankingResultProcesser::DecodeHTMLString(const QString& text) {
    return text;
}

void clsRankingResultProcesser::AddMatchURL(const QString&, const QString&) {}

} // namespace vl
