#pragma once

#include "vl/ranking/clsRankingEngine.h"

#include <QString>

#include <memory>

// The engine record that the pages of tests/data/engine were written for (the tests' fake engine and
// the benchmark serve them): markers, the engine's own links and the next-page marker. Ticked.
inline vl::RankingEnginePtr fakeEngine(const QString& name, const QString& url) {
    auto e = std::make_shared<vl::clsRankingEngine>();
    e->EngineName = name;
    e->URL = url;
    e->QueryKeyword1 = QStringLiteral("q=");
    e->ResultStartString = QStringLiteral("<!--results-->");
    e->ResultEndString = QStringLiteral("<!--/results-->");
    e->SectionStart = QStringLiteral("<div class=r>");
    e->SectionEnd = QStringLiteral("</div>");
    e->beginTitle = QStringLiteral("<b>");
    e->endTitle = QStringLiteral("</b>");
    e->beginURL = QStringLiteral("<i>");
    e->endURL = QStringLiteral("</i>");
    e->beginMatches = QStringLiteral("<div class=count>");
    e->endMatches = QStringLiteral("</div>");
    e->EngineKey = QStringLiteral("fake-engine.example");
    e->NextPage1 = QStringLiteral(">Next</a>");
    e->Selected = 1;
    return e;
}
