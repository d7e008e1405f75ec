#pragma once

#include <QString>

// The dealer (the party that supplied the program) and the web pages the program opens on request.
// Read once at start-up from "vl7.ini" in the Windows folder, which the program never writes; where
// the file names no dealer, the maker's own name and pages stand in.
class clsRegister {
public:
    // The maker's values, used where the file gives none.
    static constexpr const char* kDefaultDealerName = "Korrindale Software";
    static constexpr const char* kDefaultDealerEmail = "sales@korrindale.example";
    static constexpr const char* kDefaultDealerWebSite = "www.korrindale.example";
    static constexpr const char* kDefaultDealerURL = "https://www.korrindale.example/";
    static constexpr const char* kDefaultUpdateURL = "https://www.korrindale.example/update/";
    static constexpr const char* kDefaultSupportURL = "https://www.korrindale.example/support/";
    static constexpr const char* kDefaultTipsURL = "https://www.korrindale.example/kb/";
    static constexpr const char* kDefaultTutorialPage = "https://www.korrindale.example/tutorial/";

    static constexpr const char* kFileName = "vl7.ini";
    static constexpr const char* kSection = "Dealer";

    // Reads the file's "Dealer" section and fills in the defaults. Never fails: a missing or unreadable
    // file reads as empty values.
    void LoadDealerSettings();

    // A let changes this object alone; nothing is written to the file.
    QString Dealername() const { return m_dealerName; }
    void setDealername(const QString& value) { m_dealerName = value; }
    QString DealerEmail() const { return m_dealerEmail; }
    void setDealerEmail(const QString& value) { m_dealerEmail = value; }
    QString DealerURL() const { return m_dealerURL; }
    void setDealerURL(const QString& value) { m_dealerURL = value; }
    QString UpdateURL() const { return m_updateURL; }
    void setUpdateURL(const QString& value) { m_updateURL = value; }
    QString SupportURL() const { return m_supportURL; }
    void setSupportURL(const QString& value) { m_supportURL = value; }
    QString TipsURL() const { return m_tipsURL; }
    void setTipsURL(const QString& value) { m_tipsURL = value; }
    QString SiteStatsURL() const { return m_siteStatsURL; }
    void setSiteStatsURL(const QString& value) { m_siteStatsURL = value; }
    QString SiteStatsLoginURL() const { return m_siteStatsLoginURL; }
    void setSiteStatsLoginURL(const QString& value) { m_siteStatsLoginURL = value; }
    QString TutorialPage() const { return m_tutorialPage; }

private:
    QString m_dealerName;
    QString m_dealerEmail;
    QString m_dealerWebSite; // only tells whether the file names a dealer
    QString m_dealerURL;
    QString m_updateURL;
    QString m_supportURL;
    QString m_tipsURL;
    QString m_siteStatsURL;
    QString m_siteStatsLoginURL;
    QString m_tutorialPage;
};

// The program-wide dealer settings, filled by start-up.
clsRegister& g_oRegister();
