/*
 * Moves the user's settings between the registry store of the current user and a clsPreference
 * object, and owns the one program-wide object. Loading reads value by value, supplies defaults
 * and at once writes back the few values it had to repair; saving collects everything into a batch
 * and hands it over in a single write. Passwords pass through platform protection in both
 * directions, and numbers are kept as decimal text. The object starts empty, so GetSettings has to
 * run before the values mean anything, and before SaveSettings, which would otherwise store the
 * empty ones.
 */
#include "vl/foundation/clsPreference.h"

#include "platform/Conversion.h"
#include "platform/DataProtection.h"
#include "platform/DateTime.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/modBase64Encode.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QDate>

using RegistryAPI::GetRegistryString;
using RegistryAPI::HKEY_CURRENT_USER;
using RegistryAPI::REG_SZ;

namespace {

// Where the per-user settings of the forms run time live in the registry store: one key per
// application and section below it, one text value per setting.
const QString kRunTimeSettingsKey = QStringLiteral("Software\\Program Settings");

// The default stands in for a value that is not in the store; it is not written back here.
QString readText(const QString& name, const QString& defaultValue) {
    return GetRegistryString(HKEY_CURRENT_USER, clsPreference::PreferenceKey(), name, defaultValue);
}

// The default is text because it goes through the same conversion as a stored value. "10" gives
// 10, while "40000" is beyond the 16-bit limit of 32767 and throws, which ends GetSettings at that
// setting.
qint16 readNumber(const QString& name, const QString& defaultValue) {
    return platform::CInt(readText(name, defaultValue));
}

// A protected value is unprotected (empty when that fails); any other value is the plain password an
// earlier version stored, taken as it is and protected at the next save.
QString readPassword(const QString& name) {
    const QString stored = readText(name, QString());
    return platform::isProtectedText(stored) ? platform::unprotectText(stored) : stored;
}

// Writes immediately and on its own, for the values GetSettings repairs while loading. Saving uses
// the batch helpers below instead.
void writeText(const QString& name, const QString& value) {
    RegistryAPI::SetRegistryValue(HKEY_CURRENT_USER, clsPreference::PreferenceKey(), name, REG_SZ, value);
}

void writeNumber(const QString& name, qint16 value) {
    writeText(name, QString::number(value));
}

// The values of one save, written to the store together.
using PreferenceBatch = QList<platform::registry::RegistryWrite>;

// Only appends to the batch; the store is untouched until setValues runs. The key path travels
// with each entry, which lets one batch cover both the version key and the preferences key.
void addValue(PreferenceBatch& batch, const QString& keyPath, const QString& name, const QString& value) {
    platform::RegistryValue v;
    v.type = platform::RegistryType::String;
    v.text = value;
    batch.append({keyPath, name, v});
}

void addText(PreferenceBatch& batch, const QString& name, const QString& value) {
    addValue(batch, clsPreference::PreferenceKey(), name, value);
}

// Stored as decimal text, the form readNumber converts back: 10 becomes "10".
void addNumber(PreferenceBatch& batch, const QString& name, qint16 value) {
    addText(batch, name, QString::number(value));
}

// An empty password holds no secret and stays an empty value. When protection fails nothing is written:
// a password never reaches the store in plain text.
void addPassword(PreferenceBatch& batch, const QString& name, const QString& plain) {
    if (plain.isEmpty()) {
        addText(batch, name, QString());
        return;
    }
    QString error;
    // The plain text is known to be non-empty here, so an empty result can only mean failure. The
    // exception leaves SaveSettings before setValues is reached, so the values already in the
    // batch are dropped with it.
    const QString stored = platform::protectText(plain, &error);
    if (stored.isEmpty())
        throw platform::RuntimeError(platform::errors::PermissionDenied,
                                     QStringLiteral("Cannot protect the value \"%1\": %2").arg(name, error),
                                     QStringLiteral("clsPreference"));
    addText(batch, name, stored);
}

// The program file in `folder`, or "" when the folder is not known.
QString programIn(const QString& folder, const QString& program) {
    return folder.isEmpty() ? QString() : vl::AppendPath(folder, program);
}

// Gives "" when the companion program has left no "Location" value, which programIn then passes on
// as "not installed".
QString companionFolder(const QString& keyPath) {
    return GetRegistryString(HKEY_CURRENT_USER, keyPath, QStringLiteral("Location"), QString());
}

} // namespace

QString clsPreference::PreferenceKey() {
    return QStringLiteral("Software\\Korrindale\\") + QLatin1String(vl::kRegistryProduct) +
           QStringLiteral("\\Preference");
}

QString clsPreference::VersionKey() {
    return QStringLiteral("Software\\Korrindale\\") + QLatin1String(vl::kRegistryProduct) + QStringLiteral("\\Version");
}

// The plain decimal form matters because GetSettings compares this text for equality with the
// stored version.
QString clsPreference::ProgramVersion() {
    return QStringLiteral("%1.%2.%3").arg(vl::kVersionMajor).arg(vl::kVersionMinor).arg(vl::kVersionRevision);
}

// Built from the same root that the reads and writes here use, so it names the file that really
// holds these settings.
QString clsPreference::StoreFile() {
    return platform::registryFolder() + u'/' + platform::registry::storeFileName(platform::RegistryRoot::CurrentUser);
}

// The order of the reads counts: an exception ends the loading at that point, so settings further
// down keep what the instance held before. Nothing is thrown on to the caller for exceptions
// derived from std::exception; the error log is the only sign.
void clsPreference::GetSettings() {
    try {
        const QString version = ProgramVersion();
        // Written only when it differs, so an ordinary start does not touch the store for it.
        if (GetRegistryString(HKEY_CURRENT_USER, VersionKey(), QStringLiteral("Version"), QString()) != version)
            RegistryAPI::SetRegistryValue(HKEY_CURRENT_USER, VersionKey(), QStringLiteral("Version"), REG_SZ, version);

        m_AccessType = readNumber(QStringLiteral("AccessType"), QStringLiteral("1"));
        m_Proxy = readText(QStringLiteral("Proxy"), QString());
        m_Port = readText(QStringLiteral("Port"), QStringLiteral("8080"));
        m_TimeOut = readText(QStringLiteral("TimeOut"), QStringLiteral("30"));
        m_SMTPServer = readText(QStringLiteral("SMTPServer"), QString());
        m_SMTPPort = readText(QStringLiteral("SMTPPort"), QStringLiteral("25"));
        m_SMTPAuthentication = readNumber(QStringLiteral("SMTPAuthentication"), QStringLiteral("0"));
        m_SMTPUsername = readText(QStringLiteral("SMTPUsername"), QString());
        m_SMTPPassword = readPassword(QStringLiteral("SMTPPassword"));
        m_Authentication = readNumber(QStringLiteral("Authentication"), QStringLiteral("0"));
        m_HTTPUserName = readText(QStringLiteral("Auth_Username"), QString());
        m_HTTPPassword = readPassword(QStringLiteral("Auth_Password"));

        // Both passwords and user names must be loaded by now. With the user name "user" and the
        // password "pass" the encoded text is "user:pass", giving "dXNlcjpwYXNz"; if either half
        // is missing, a login left from an earlier load is cleared.
        if (!m_HTTPUserName.isEmpty() && !m_HTTPPassword.isEmpty())
            m_HTTPLogin = vl::Base64Encode(m_HTTPUserName + u':' + m_HTTPPassword);
        else
            m_HTTPLogin.clear();

        m_ReporterName = readText(QStringLiteral("ReporterName"), QString());
        m_CompanyName = readText(QStringLiteral("CompanyName"), QString());
        m_Email = readText(QStringLiteral("Email"), QString());
        m_WebSite = readText(QStringLiteral("WebSite"), QStringLiteral("http://"));
        m_LogoURL = readText(QStringLiteral("LogoURL"), QStringLiteral("http://"));
        m_LogoPosition = readText(QStringLiteral("LogoPosition"), QStringLiteral("Top"));
        m_UpdateEngineData = readNumber(QStringLiteral("UpdateEngineData"), QStringLiteral("0"));
        m_KeepProfileData = readNumber(QStringLiteral("KeepProfileData"), QStringLiteral("0"));
        m_LastUpdate = readText(QStringLiteral("LastUpdate"), QString());
        // The first load records today as the last update, and storing it at once keeps that date
        // fixed for later starts instead of moving with each day.
        if (m_LastUpdate.isEmpty()) {
            m_LastUpdate = platform::formatShortDate(QDate::currentDate());
            writeText(QStringLiteral("LastUpdate"), m_LastUpdate);
        }

        m_Connections = readNumber(QStringLiteral("Connections"), QStringLiteral("10"));
        // At least one connection is needed. A stored "0" or "-3" becomes 10 and is corrected in
        // the store too, while a missing value already reads as 10 and is not written.
        if (m_Connections < 1) {
            m_Connections = 10;
            writeNumber(QStringLiteral("Connections"), m_Connections);
        }

        m_LoadScheduler = readNumber(QStringLiteral("LoadScheduler"), QStringLiteral("0"));
        m_HTTPAgent = readText(QStringLiteral("HTTPAgent"), QStringLiteral("Orvel Submission v7.0"));

        // The companion programs are found through the folder each one recorded in its own key.
        // Only the path is put together here; whether the program file exists is not checked.
        m_OWRLocation =
            programIn(companionFolder(QStringLiteral("Software\\Korrindale\\Orvel ZevIdidide V4\\Preference")),
                      QStringLiteral("ovr"));
        m_OTMLocation =
            programIn(companionFolder(QStringLiteral("Software\\Korrindale\\Orvel Tollspire Zuzozevod\\Version")),
                      QStringLiteral("otm20"));
        m_OTMOTLocation = programIn(
            companionFolder(QStringLiteral("Software\\Korrindale\\Orvel Tollspire Zuzozevod For Overture\\Version")),
            QStringLiteral("otmot20"));
        // This companion keeps its folder below the run time's settings key, unlike the three
        // above.
        m_OLPLocation =
            programIn(companionFolder(kRunTimeSettingsKey + QStringLiteral("\\Orvel Devo Zedovazu\\Version")),
                      QStringLiteral("ovlp"));
    } catch (const platform::RuntimeError& e) {
        vl::WriteErrorLog(QStringLiteral("clsPreference_Getsetting") + e.description());
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("clsPreference_Getsetting") + QString::fromUtf8(e.what()));
    }
}

// Works in two stages: the batch is filled completely, then written once. A password that cannot
// be protected therefore stops the save while the store is still unchanged. The derived HTTPLogin
// is not stored, since GetSettings builds it again from user name and password.
bool clsPreference::SaveSettings(QString* error) {
    // Each failure leaves through here, so the log entry and the caller's text always agree. It
    // returns false to let callers write "return fail(...)".
    const auto fail = [error](const QString& description) {
        vl::WriteErrorLog(QStringLiteral("clsPreference_SaveSettings: ") + description);
        if (error)
            *error = description;
        return false;
    };
    try {
        // The program folder as other programs expect a folder: without a trailing separator.
        QString folder = vl::ProgramFolder();
        // The size test keeps the root folder "/" from being cut to an empty text; "/opt/vl//"
        // becomes "/opt/vl".
        while (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        // Every value in one write of the store: a save stopped half way never leaves half of them old.
        PreferenceBatch batch;
        // The folder belongs to the version key, not to the preferences, hence the explicit key
        // path.
        addValue(batch, VersionKey(), QStringLiteral("Location"), folder);

        addNumber(batch, QStringLiteral("AccessType"), m_AccessType);
        addNumber(batch, QStringLiteral("Connections"), m_Connections);
        addText(batch, QStringLiteral("Proxy"), m_Proxy);
        addText(batch, QStringLiteral("Port"), m_Port);
        addText(batch, QStringLiteral("TimeOut"), m_TimeOut);
        addText(batch, QStringLiteral("SMTPServer"), m_SMTPServer);
        addText(batch, QStringLiteral("SMTPPort"), m_SMTPPort);
        addText(batch, QStringLiteral("Auth_Username"), m_HTTPUserName);
        addPassword(batch, QStringLiteral("Auth_Password"), m_HTTPPassword);
        addNumber(batch, QStringLiteral("Authentication"), m_Authentication);
        addNumber(batch, QStringLiteral("SMTPAuthentication"), m_SMTPAuthentication);
        addText(batch, QStringLiteral("SMTPUsername"), m_SMTPUsername);
        addPassword(batch, QStringLiteral("SMTPPassword"), m_SMTPPassword);
        addText(batch, QStringLiteral("ReporterName"), m_ReporterName);
        addText(batch, QStringLiteral("CompanyName"), m_CompanyName);
        addText(batch, QStringLiteral("Email"), m_Email);
        addText(batch, QStringLiteral("WebSite"), m_WebSite);
        addText(batch, QStringLiteral("LogoURL"), m_LogoURL);
        addText(batch, QStringLiteral("LogoPosition"), m_LogoPosition);
        addNumber(batch, QStringLiteral("UpdateEngineData"), m_UpdateEngineData);
        addNumber(batch, QStringLiteral("KeepProfileData"), m_KeepProfileData);
        addText(batch, QStringLiteral("LastUpdate"), m_LastUpdate);
        addNumber(batch, QStringLiteral("LoadScheduler"), m_LoadScheduler);
        addText(batch, QStringLiteral("HTTPAgent"), m_HTTPAgent);
        QString failure;
        if (!platform::registry::setValues(HKEY_CURRENT_USER, batch, &failure))
            return fail(failure);
        return true;
    } catch (const platform::RuntimeError& e) {
        return fail(e.description());
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

namespace {
// Returns a reference to the static handle itself, not a copy, so that SetPreferenceInstance can
// assign through it. The check on each call means the handle is never null for the functions
// below.
std::shared_ptr<clsPreference>& currentPreference() {
    static std::shared_ptr<clsPreference> instance;
    if (!instance)
        instance = std::make_shared<clsPreference>();
    return instance;
}
} // namespace

// The reference is good only while some handle owns the object. Code that may run across
// SetPreferenceInstance should hold g_oPreferenceInstance instead.
clsPreference& g_oPreference() {
    return *currentPreference();
}

std::shared_ptr<clsPreference> g_oPreferenceInstance() {
    return currentPreference();
}

// A null handle gives a new empty instance rather than none. GetSettings is not called here, so
// the caller has to load `fresh` itself. The earlier object is destroyed unless someone still
// holds a handle to it.
void SetPreferenceInstance(std::shared_ptr<clsPreference> fresh) {
    currentPreference() = fresh ? std::move(fresh) : std::make_shared<clsPreference>();
}
