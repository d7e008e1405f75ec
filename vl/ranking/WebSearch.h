#pragma once

#include "vl/ranking/clsRankingEngine.h"

#include <QString>

// The web search window's query: what is searched for and the address the engine is asked at.
namespace vl {

// The search types in list order.
enum class SearchType { Keyword = 0, URLVerification = 1, LinkPopularity = 2 };

// The text after the first "://", or the whole text when it holds none.
QString BareURL(const QString& urlBox);

// The text searched for: the keyword unchanged, or the engine's prefix (URLVisibility trimmed;
// LinkPopularity, "link:" when empty) followed by the bare URL.
QString SearchQueryText(SearchType type, const clsRankingEngine& engine, const QString& keyword, const QString& urlBox);

// The engine's URL, QueryKeyword1, the query with every character percent-encoded, QueryKeyword2.
QString SearchAddress(const clsRankingEngine& engine, const QString& query);

// The engine's home page: the scheme, host and port of its URL with the path "/"; empty when the URL
// names no host.
QString EngineHomeAddress(const clsRankingEngine& engine);

} // namespace vl
