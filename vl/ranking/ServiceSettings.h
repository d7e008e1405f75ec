#pragma once

#include <QString>

// The outside statistics service, the support address and the keyword suggestion service: settings under the preference
// key of the registry. The defaults below are reserved example names; a deployment sets the real values in the
// registry.
namespace ServiceSettings {

// Registry value names under the preference key.
inline constexpr const char* kStatsHostValue = "SiteStatsHost";
inline constexpr const char* kStatsHomePageValue = "SiteStatsHomePage";
inline constexpr const char* kResellerNumberValue = "SiteStatsResellerNumber";
inline constexpr const char* kLoginSchemeValue = "SiteStatsLoginScheme";
inline constexpr const char* kSupportAddressValue = "SupportEmail";
inline constexpr const char* kSuggestionServiceValue = "SuggestionServiceAddress";

// The one place of the defaults.
inline constexpr const char* kDefaultStatsHost = "stats.korrindale.example";
inline constexpr const char* kDefaultStatsHomePage = "https://stats.korrindale.example/";
inline constexpr const char* kDefaultResellerNumber = "0";
inline constexpr const char* kDefaultLoginScheme = "https";
inline constexpr const char* kDefaultSupportAddress = "support@korrindale.example";
inline constexpr const char* kDefaultSuggestionService = "http://suggest.korrindale.example";

// The service's host (may carry ":port"), used by the login address and the tracking image.
QString StatsHost();
// The address that Sign-up and Home open.
QString StatsHomePage();
// The reseller number of the login address.
QString ResellerNumber();
// "http" or "https" (lower case); anything else reads as the default.
QString LoginScheme();
// The e-mail address users are asked to report errors to.
QString SupportAddress();
// The scheme and host (may carry ":port") of the keyword builder's suggestion service, without a final "/".
QString SuggestionServiceAddress();

} // namespace ServiceSettings
