/*
 * Fills the dealer's details and web addresses in two passes: first from the ini file in the
 * Windows folder, if there is one, then from the built-in values wherever something is still
 * empty. The single shared object is created on first use but stays blank until LoadDealerSettings
 * has run.
 */
#include "vl/foundation/clsRegister.h"

#include "platform/Folders.h"
#include "vl/foundation/modIni.h"

#include <QFileInfo>

namespace {
void defaultWhenEmpty(QString& value, const char* fallback) {
    if (value.isEmpty())
        value = QString::fromLatin1(fallback);
}
} // namespace

void clsRegister::LoadDealerSettings() {
    // The folder was a case-blind file system where users put this file by hand.
    const QString path = platform::resolveCaseInsensitive(vl::GetWindowsFolder(), QString::fromLatin1(kFileName));
    const QString section = QString::fromLatin1(kSection);
    // Without the file the members are left as they are, empty on a new object, and the test below
    // then brings in the maker's values.
    if (QFileInfo(path).isFile()) {
        // Opened once and used for all the reads that follow.
        const platform::ProfileDocument file(path);
        m_dealerName = vl::ReadIniValue(file, section, QStringLiteral("Name"));
        m_dealerEmail = vl::ReadIniValue(file, section, QStringLiteral("Email"));
        m_dealerWebSite = vl::ReadIniValue(file, section, QStringLiteral("WebSite"));
        m_dealerURL = vl::ReadIniValue(file, section, QStringLiteral("Home"));
        m_updateURL = vl::ReadIniValue(file, section, QStringLiteral("UpdateURL"));
        m_supportURL = vl::ReadIniValue(file, section, QStringLiteral("SupportURL"));
        m_tutorialPage = vl::ReadIniValue(file, section, QStringLiteral("TutorialPage"));
        m_siteStatsURL = vl::ReadIniValue(file, section, QStringLiteral("SiteStatsURL"));
    }

    // A dealer needs both a name and a web site; half a dealer is none, and the maker stands in whole.
    if (m_dealerWebSite.isEmpty() || m_dealerName.isEmpty()) {
        m_dealerName = QString::fromLatin1(kDefaultDealerName);
        m_dealerEmail = QString::fromLatin1(kDefaultDealerEmail);
        m_dealerWebSite = QString::fromLatin1(kDefaultDealerWebSite);
        m_dealerURL = QString::fromLatin1(kDefaultDealerURL);
        m_updateURL = QString::fromLatin1(kDefaultUpdateURL);
        m_supportURL = QString::fromLatin1(kDefaultSupportURL);
        m_tutorialPage = QString::fromLatin1(kDefaultTutorialPage);
    }

    // Fills gaps left by a valid dealer: one with Name and WebSite but no UpdateURL keeps its name
    // and gets the maker's update page. An empty e-mail address stays empty.
    defaultWhenEmpty(m_dealerURL, kDefaultDealerURL);
    defaultWhenEmpty(m_updateURL, kDefaultUpdateURL);
    defaultWhenEmpty(m_supportURL, kDefaultSupportURL);
    // The tips page has no entry in the file, so it takes the default unless it was set
    // beforehand.
    defaultWhenEmpty(m_tipsURL, kDefaultTipsURL);
    defaultWhenEmpty(m_tutorialPage, kDefaultTutorialPage);
}

clsRegister& g_oRegister() {
    static clsRegister settings;
    return settings;
}
