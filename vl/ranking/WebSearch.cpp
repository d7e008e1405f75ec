/*
 * Builds search strings without keeping state or sending anything: SearchQueryText composes the
 * plain query, with BareURL for both URL searches, and SearchAddress does the encoding, so a query
 * encoded beforehand would be encoded twice.
 */
#include "vl/ranking/WebSearch.h"

#include "platform/Conversion.h"
#include "vl/foundation/modDSSock.h"

#include <QUrl>

namespace vl {

QString BareURL(const QString& urlBox) {
    const qsizetype at = urlBox.indexOf(QLatin1String("://"));
    return at < 0 ? urlBox : urlBox.mid(at + 3);
}

QString SearchQueryText(SearchType type, const clsRankingEngine& engine, const QString& keyword,
                        const QString& urlBox) {
    switch (type) {
    case SearchType::Keyword:
        return keyword;
    case SearchType::URLVerification:
        return platform::Trim(engine.URLVisibility) + BareURL(urlBox);
    case SearchType::LinkPopularity:
        // Unlike URLVisibility, this prefix is not trimmed, so one made of blanks does not fall
        // back to "link:".
        return (engine.LinkPopularity.isEmpty() ? QStringLiteral("link:") : engine.LinkPopularity) + BareURL(urlBox);
    }
    return {};
}

QString SearchAddress(const clsRankingEngine& engine, const QString& query) {
    return engine.URL + engine.QueryKeyword1 + EncodedString(query) + engine.QueryKeyword2;
}

QString EngineHomeAddress(const clsRankingEngine& engine) {
    const QUrl url(engine.URL.trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString() +
           u'/';
}

} // namespace vl
