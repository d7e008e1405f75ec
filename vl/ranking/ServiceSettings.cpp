#include "vl/ranking/ServiceSettings.h"

#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsPreference.h"

namespace ServiceSettings {
namespace {

// A missing, blank or unreadable value gives the default.
QString setting(const char* valueName, const char* defaultValue) {
    const QString value =
        RegistryAPI::GetRegistryString(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                       QString::fromLatin1(valueName), QString::fromLatin1(defaultValue))
            .trimmed();
    return value.isEmpty() ? QString::fromLatin1(defaultValue) : value;
}

} // namespace

QString StatsHost() {
    QString host = setting(kStatsHostValue, kDefaultStatsHost);
    // The host goes between a scheme and a path: a slash of its own would double them.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host.isEmpty() ? QString::fromLatin1(kDefaultStatsHost) : host;
}

QString StatsHomePage() {
    return setting(kStatsHomePageValue, kDefaultStatsHomePage);
}

QString ResellerNumber() {
    return setting(kResellerNumberValue, kDefaultResellerNumber);
}

QString LoginScheme() {
    const QString scheme = setting(kLoginSchemeValue, kDefaultLoginScheme).toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return scheme;
    return QString::fromLatin1(kDefaultLoginScheme);
}

QString SupportAddress() {
    return setting(kSupportAddressValue, kDefaultSupportAddress);
}

QString SuggestionServiceAddress() {
    QString address = setting(kSuggestionServiceValue, kDefaultSuggestionService);
    // The engine data's path follows the address: a slash of its own would double it.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address.isEmpty() ? QString::fromLatin1(kDefaultSuggestionService) : address;
}

} // namespace ServiceSettings
