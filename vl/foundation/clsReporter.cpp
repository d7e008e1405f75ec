/*
 * Picks the identity a report carries by looking at the preferences' web site, so that company,
 * name, mail, address and logo come from one source and are not mixed.
 */
#include "vl/foundation/clsReporter.h"

#include "vl/foundation/clsPreference.h"
#include "vl/foundation/clsRegister.h"

namespace vl {

void clsReporter::GetSetting() {
    const clsPreference& preference = g_oPreference();
    if (preference.WebSite().contains(QLatin1Char('.'))) {
        m_reporterCompany = preference.CompanyName();
        m_reporterName = preference.ReporterName();
        m_reporterEmail = preference.Email();
        m_reporterURL = preference.WebSite();
        m_logoURL = preference.LogoURL();
        m_logoPosition = preference.LogoPosition();
    } else {
        const clsRegister& dealer = g_oRegister();
        m_reporterCompany = dealer.Dealername();
        m_reporterName = dealer.Dealername();
        m_reporterEmail = dealer.DealerEmail();
        m_reporterURL = dealer.DealerURL();
        // Without these a logo left by an earlier call would stay beside the dealer's name.
        m_logoURL.clear();
        m_logoPosition.clear();
    }
}

} // namespace vl
