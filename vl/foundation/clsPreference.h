#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// The user's program-wide settings of the main program, kept as text values in the registry under the
// preferences key. An instance holds what GetSettings read; a let changes the instance alone, nothing is
// stored until SaveSettings. Flags and counts are 16-bit as stored numbers are read back by integer
// conversion. A new instance holds empty texts and zeros.
class clsPreference {
public:
    // HKEY_CURRENT_USER key paths of the preferences and of the program's version and folder.
    static QString PreferenceKey();
    static QString VersionKey();
    // "7.0.5": major, minor and revision as plain decimal numbers.
    static QString ProgramVersion();
    // The file that holds the settings: the registry store of the current user.
    static QString StoreFile();

    QString Proxy() const { return m_Proxy; }
    void setProxy(const QString& value) { m_Proxy = value; }
    QString TimeOut() const { return m_TimeOut; }
    void setTimeOut(const QString& value) { m_TimeOut = value; }
    QString Port() const { return m_Port; }
    void setPort(const QString& value) { m_Port = value; }
    QString HTTPUserName() const { return m_HTTPUserName; }
    void setHTTPUserName(const QString& value) { m_HTTPUserName = value; }
    QString HTTPPassword() const { return m_HTTPPassword; }
    void setHTTPPassword(const QString& value) { m_HTTPPassword = value; }
    // Base64 of user name, ":" and password when both were set at GetSettings; a let or SaveSettings
    // does not recompute it.
    QString HTTPLogin() const { return m_HTTPLogin; }
    void setHTTPLogin(const QString& value) { m_HTTPLogin = value; }
    QString SMTPServer() const { return m_SMTPServer; }
    void setSMTPServer(const QString& value) { m_SMTPServer = value; }
    QString SMTPPort() const { return m_SMTPPort; }
    void setSMTPPort(const QString& value) { m_SMTPPort = value; }
    QString ReporterName() const { return m_ReporterName; }
    void setReporterName(const QString& value) { m_ReporterName = value; }
    QString CompanyName() const { return m_CompanyName; }
    void setCompanyName(const QString& value) { m_CompanyName = value; }
    QString Email() const { return m_Email; }
    void setEmail(const QString& value) { m_Email = value; }
    QString LogoURL() const { return m_LogoURL; }
    void setLogoURL(const QString& value) { m_LogoURL = value; }
    QString WebSite() const { return m_WebSite; }
    void setWebSite(const QString& value) { m_WebSite = value; }
    QString LogoPosition() const { return m_LogoPosition; }
    void setLogoPosition(const QString& value) { m_LogoPosition = value; }
    qint16 AccessType() const { return m_AccessType; }
    void setAccessType(qint16 value) { m_AccessType = value; }
    qint16 Authentication() const { return m_Authentication; }
    void setAuthentication(qint16 value) { m_Authentication = value; }
    qint16 UpdateEngineData() const { return m_UpdateEngineData; }
    void setUpdateEngineData(qint16 value) { m_UpdateEngineData = value; }
    qint16 KeepProfileData() const { return m_KeepProfileData; }
    void setKeepProfileData(qint16 value) { m_KeepProfileData = value; }
    QString LastUpdate() const { return m_LastUpdate; }
    void setLastUpdate(const QString& value) { m_LastUpdate = value; }
    // Held in memory only.
    QString AcceptAdultSite() const { return m_AcceptAdultSite; }
    void setAcceptAdultSite(const QString& value) { m_AcceptAdultSite = value; }
    qint16 SMTPAuthentication() const { return m_SMTPAuthentication; }
    void setSMTPAuthentication(qint16 value) { m_SMTPAuthentication = value; }
    QString SMTPUsername() const { return m_SMTPUsername; }
    void setSMTPUsername(const QString& value) { m_SMTPUsername = value; }
    QString SMTPPassword() const { return m_SMTPPassword; }
    void setSMTPPassword(const QString& value) { m_SMTPPassword = value; }
    qint16 Connections() const { return m_Connections; }
    void setConnections(qint16 value) { m_Connections = value; }
    // Program files of the four companion programs; "" when not installed.
    QString OWRLocation() const { return m_OWRLocation; }
    QString OLPLocation() const { return m_OLPLocation; }
    QString OTMLocation() const { return m_OTMLocation; }
    QString OTMOTLocation() const { return m_OTMOTLocation; }
    qint16 LoadScheduler() const { return m_LoadScheduler; }
    void setLoadScheduler(qint16 value) { m_LoadScheduler = value; }
    QString HTTPAgent() const { return m_HTTPAgent; }
    void setHTTPAgent(const QString& value) { m_HTTPAgent = value; }

    // Fills the instance from the registry. A stored number that is not a 16-bit number ends the reading
    // there with the entry "clsPreference_Getsetting<description>" in the error log; the members not yet
    // read keep their contents.
    void GetSettings();
    // Writes the instance to the registry (passwords protected for the current user) in one write. A failure
    // writes nothing, is logged as "clsPreference_SaveSettings: <description>" and gives false with `error`
    // (when given) naming the store's file and the reason, for the caller to say.
    bool SaveSettings(QString* error = nullptr);

private:
    QString m_Proxy;
    QString m_TimeOut;
    QString m_Port;
    QString m_HTTPUserName;
    QString m_HTTPPassword;
    QString m_HTTPLogin;
    QString m_SMTPServer;
    QString m_SMTPPort;
    QString m_ReporterName;
    QString m_CompanyName;
    QString m_Email;
    QString m_LogoURL;
    QString m_WebSite;
    QString m_LogoPosition;
    qint16 m_AccessType = 0;
    qint16 m_Authentication = 0;
    qint16 m_UpdateEngineData = 0;
    qint16 m_KeepProfileData = 0;
    QString m_LastUpdate;
    QString m_AcceptAdultSite;
    qint16 m_SMTPAuthentication = 0;
    QString m_SMTPUsername;
    QString m_SMTPPassword;
    qint16 m_Connections = 0;
    QString m_OWRLocation;
    QString m_OLPLocation;
    QString m_OTMLocation;
    QString m_OTMOTLocation;
    qint16 m_LoadScheduler = 0;
    QString m_HTTPAgent;
};

// The program-wide instance, created empty on first use.
clsPreference& g_oPreference();
// The same instance as a shared handle: whoever keeps it across a replacement keeps the earlier values.
std::shared_ptr<clsPreference> g_oPreferenceInstance();
// Makes `fresh` the program-wide instance (the preferences dialog does when it loads).
void SetPreferenceInstance(std::shared_ptr<clsPreference> fresh);
