#pragma once

#include "platform/Collection.h"
#include "vl/projects/clsURL.h"
#include "vl/projects/clsWebSiteMenuEngine.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace platform {
class ProfileDocument;
}

namespace vl {

// The most characters the profile editor's boxes keep of these values; the other single values keep
// what "Profile.dat" reads back (kMaxProfileValue).
inline constexpr int kMaxProfileKeywords = 200;
inline constexpr int kMaxProfileDescription = 250;
inline constexpr int kMaxProfilePassword = 10;

// The title of the box in which a previous-version profile's import names what it could not keep whole.
inline constexpr char kPreviousImportTitle[] = "Import Previous Versions Profile";

// A value of the profile that is kept shorter than it was: its name ("[section] key", a URL by itself cut
// for display, or a box's caption) and the characters kept.
struct ProfileCutValue {
    QString name;
    int keptAt = 0;
    bool operator==(const ProfileCutValue&) const = default;
};

// One line per value, "<name>: cut to <N> characters", the first ten of them and then how many more.
QString NameCutValues(const QList<ProfileCutValue>& values);

// Engine names or file paths, each keyed by itself.
using NameCollection = platform::Collection<QString>;
// Manual-engine accounts keyed by engine name.
using AccountCollection = platform::Collection<std::shared_ptr<clsWebSiteMenuEngine>>;

// One web-site profile of a project and the owner of its files in the web-site folder
// <program folder>/Projects/<Project>/<WebSite>/: "Profile.dat" (INI), "eng.dat" (one automatic engine a
// line) and the URLs' ".web" summaries. Set Project and WebSite, then load or fill and save. Every
// operation but the imports does nothing (or gives its empty result) while either name is empty or is
// not a valid item name. Failures are caught and logged to the error log unless said otherwise.
// Absent collections are std::nullopt.
class clsProfile {
public:
    clsProfile();

    qint16 SubmitReport = 0;
    qint16 RankingReport = 0;
    QString SentTo;
    QString Subject;
    QString CC;
    std::optional<URLCollection> URL;
    std::optional<NameCollection> AutoEngine;
    std::optional<NameCollection> MenuEngine;
    QString WebSite;
    QString Project;
    QString Title;
    QString Keywords;
    QString Description;
    QString WebType;
    QString Language;
    QString LocalFileURL;
    QString ContactName;
    QString Email;
    QString Company;
    QString Address;
    QString City;
    QString Postcode;
    QString State;
    QString Country;
    QString Phone;
    QString Fax;
    QString Password; // plain in memory only; protected on disk
    qint16 BlockFFA = 0;
    QString MainCategory;
    QString Category;
    QString EntryBy;     // not stored
    QString EntryURL;    // not stored
    qint16 NumLinks = 0; // as the file holds it: 0 for none, which a ranking check counts as 10
    QString LogoURL;

    // True for a name that may stand as a project or web-site folder: not empty and accepted by
    // IsValidFileName (no \ / : * ? " < > |, not "." or "..", no leading "["). Importers skip and report
    // names that fail it.
    static bool IsValidItemName(const QString& name);

    // The web-site folder, ending in "/", and its "Profile.dat"; "" while a name is empty or invalid.
    QString WebSiteFolder() const;
    QString ProfileFile() const;

    // Reads the files. A "Profile.dat" that holds what no profile file holds (binary bytes, no section)
    // is damaged: it is logged, the properties stay as they were and IsDamaged() tells.
    void GetSettings();
    // The savers give true when the files were written and false when a failure (logged) stopped them,
    // or when there was nothing to write to (a name empty or invalid); LastError() then says why.
    // A damaged "Profile.dat" is never written over unless ReplaceDamaged was set, which starts the file
    // anew with this profile.
    bool SaveSettings();
    std::optional<NameCollection> loadAuToEngine();
    std::optional<NameCollection> loadMenuEngine();
    // Always an existing folder: the stored one, else the program folder.
    QString LoadMetatag();
    bool SaveMetatag(const QString& folder);
    // `trackingSite`: the web site the tracking code is made for ("" when none was kept).
    void LoadSiteStats(QString& loginName, QString& password, QString& siteNumber, qint16& autoLogin,
                       QString* trackingSite = nullptr);
    bool SaveSiteStats(const QString& loginName, const QString& password, const QString& siteNumber, qint16 autoLogin,
                       const std::optional<QString>& trackingSite = std::nullopt);
    // Never absent. A failure before the entries is thrown (platform::RuntimeError); bad entries are skipped.
    NameCollection LoadFTPupLoad();
    bool SaveFTPupLoad(const NameCollection& files);
    // Rewrites the "URL" section from URL.
    void SaveURLs();
    // The URL records of the "URL" section with their ".web" summaries; absent without "Profile.dat".
    std::optional<URLCollection> loadURLs();
    std::optional<AccountCollection> LoadMEngLoginDetail();
    bool SaveMEngLoginDetail(const std::optional<AccountCollection>& accounts);
    // Removes the engine's account section; a failure is thrown (platform::RuntimeError).
    void DeleteMenuEngine(const QString& name);
    // Fills the profile from a previous-version ".ovs" file; writes nothing. Of values longer than the
    // profile holds, URLs are left out and fields cut (a password left out), and a box says which; with
    // `notice`, the box's text goes there instead, for the caller to show once its work is done.
    void ConvertPreviousProfile(const QString& path, QString* notice = nullptr);
    // Fills the profile from a web-form data file of "key: value" lines; writes nothing. Long values go as
    // ConvertPreviousProfile says. Failures are shown in a message box and logged.
    void SetWebFormProfile(const QString& path);
    bool SaveMenuEngines();
    bool SaveAutoEngine();
    // A save that was stopped between "Profile.dat" and "eng.dat" in the web-site folder `webSiteFolder`
    // (ending in "/") is set right: both files become the new ones when "Profile.dat" is the new one, else
    // both stay the old ones. Gives what was found and done in words ("" when nothing was to do).
    static QString SettleEngineSelection(const QString& webSiteFolder);

    // Why the last saver that failed failed, and what the last read of a damaged file met.
    const QString& LastError() const { return m_lastError; }
    // The last GetSettings found "Profile.dat" damaged.
    bool IsDamaged() const { return m_damaged; }
    // Set by a window whose user agreed to replace the damaged file with this profile.
    bool ReplaceDamaged = false;

    // The values SaveSettings would write back cut: values of "Profile.dat" longer than the file reads
    // back, which the last GetSettings read cut, and Keywords, Description and Password longer than the
    // editor's boxes keep. A key is named "[section] key", a URL (still listed) by itself, cut for
    // display. Empty again after a save that went through.
    QStringList ValuesCutOnReading() const;
    // The same with the characters each is kept at: what the next save writes of it.
    QList<ProfileCutValue> CutOnReading() const;

private:
    QString m_lastError;
    bool m_damaged = false;
    // What GetSettings read cut: "[section] key" of the keys SaveSettings writes, and the URLs as read.
    QList<ProfileCutValue> m_cutKeys;
    QStringList m_cutURLs;
    void noteCutValues(const platform::ProfileDocument& file);
    // Records the failure for LastError() and logs it; gives false for the saver to return.
    bool failed(const QString& logPrefix, const QString& description);
    // The names are set and valid.
    bool hasNames() const;
    // Creates Projects, the project folder and the web-site folder where missing; `path` follows the
    // folders made so far. Throws on failure.
    void makeFolders(QString* path = nullptr) const;
    QString engineFile() const;
    // What "eng.dat" holds for AutoEngine.
    QByteArray autoEngineBytes() const;
    std::optional<NameCollection> loadMenuEngine(const platform::ProfileDocument& file);
    // Rewrites the "MenuEngine" section from MenuEngine (only deletes it when absent); throws on failure.
    void writeMenuEngines(platform::ProfileDocument& file) const;
};

} // namespace vl
