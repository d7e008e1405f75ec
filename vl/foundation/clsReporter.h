#pragma once

#include <QString>

namespace vl {

// Whose identity a report names: the user's own from the preferences, or the dealer's. A report writer
// makes one, calls GetSetting and puts the fields into its template's placeholders.
class clsReporter {
public:
    QString ReporterName() const { return m_reporterName; }
    void setReporterName(const QString& value) { m_reporterName = value; }
    QString ReporterEmail() const { return m_reporterEmail; }
    void setReporterEmail(const QString& value) { m_reporterEmail = value; }
    QString ReporterURL() const { return m_reporterURL; }
    void setReporterURL(const QString& value) { m_reporterURL = value; }
    QString ReporterCompany() const { return m_reporterCompany; }
    void setReporterCompany(const QString& value) { m_reporterCompany = value; }
    QString LogoURL() const { return m_logoURL; }
    void setLogoURL(const QString& value) { m_logoURL = value; }
    QString LogoPosition() const { return m_logoPosition; }
    void setLogoPosition(const QString& value) { m_logoPosition = value; }

    // The user's identity when the preferences' web site holds a "." anywhere (the default "http://"
    // does not); otherwise the dealer's, with no logo. Values are copied as they stand.
    void GetSetting();

private:
    QString m_reporterName;
    QString m_reporterEmail;
    QString m_reporterURL;
    QString m_reporterCompany;
    QString m_logoURL;
    QString m_logoPosition;
};

} // namespace vl
