/*
 * Loads and saves one web-site profile: "Profile.dat" holds the settings, manual engines, URLs and
 * accounts, and "eng.dat" the automatic engine selection. Callers set Project and WebSite first,
 * since the folder is derived from them. Reads open a document with openFile; edits go through
 * openFileForEdit, change the document in memory and reach the disk with commitFile. SaveSettings
 * changes both files, so it stages the selection in a waiting file, commits the profile and then
 * places the selection. SettleEngineSelection, run at start-up and before each GetSettings,
 * finishes or undoes a save that stopped between those steps.
 */
#include "vl/projects/clsProfile.h"

#include "platform/Conversion.h"
#include "platform/DataProtection.h"
#include "platform/ProfileDocument.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfileFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace vl {

namespace profilefiles {

// A failed load becomes a RuntimeError, so callers have no result to test. Most methods catch it
// and log; LoadFTPupLoad and DeleteMenuEngine let it pass to their own callers.
platform::ProfileDocument openFile(const QString& file) {
    QString error;
    platform::ProfileDocument document;
    if (!document.load(file, &error))
        throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
    return document;
}

// Gives the reason a file cannot be a profile, or an empty text when it can. An empty or blank
// file passes, so that a new profile can be filled. "hello" fails for want of a section, while "
// [A]" passes because blanks before the bracket leave lineStart set.
QString damageOf(const QByteArray& bytes) {
    bool blank = true;
    bool section = false;
    bool lineStart = true;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 is negative and would pass for a control
        // character below 0x20; the cast keeps accented and UTF-8 text acceptable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n')
            return QStringLiteral("it holds binary data, not text");
        if (byte == '\r' || byte == '\n') {
            lineStart = true;
        } else if (byte != ' ' && byte != '\t') {
            blank = false;
            // A bracket counts only as the first visible character of its line: "a=[x]" does not
            // make a section.
            section = section || (lineStart && byte == '[');
            lineStart = false;
        }
    }
    return blank || section ? QString() : QStringLiteral("it holds no section");
}

// The opening step for edits. A damaged file is refused before anything is changed, because the
// commit that follows would replace contents the user may still want to recover.
platform::ProfileDocument openFileForEdit(const QString& file) {
    platform::ProfileDocument document = openFile(file);
    const QString damage = damageOf(document.bytes());
    if (!damage.isEmpty())
        throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                     file + " is damaged and is left as it is: " + damage, {});
    return document;
}

// The edits reach the disk here. A helper that throws before this call therefore leaves the stored
// file as it was, which the save methods rely on when they write several values.
void commitFile(platform::ProfileDocument& file) {
    QString error;
    if (!file.commit(&error))
        throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
}

// The result is a qint16, so the counts read through it ("NumEngine", "Last") cannot drive a loop
// past 32767 however large the stored number is.
qint16 readNumber(const platform::ProfileDocument& file, const QString& section, const QString& key) {
    return platform::CInt(platform::Val(ReadIniValue(file, section, key)));
}

void writeValue(platform::ProfileDocument& file, const QString& section, const QString& key, const QString& value) {
    if (!file.setValue(section, key, value))
        throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                     "Cannot write [" + section + "] \"" + key + "\" of " + file.path(), {});
}

// Asks for the keys without a length limit, so a long section is not searched in part. Stored keys
// are trimmed before the comparison.
bool hasKey(const platform::ProfileDocument& file, const QString& section, const QString& key) {
    const QStringList keys = file.sectionKeys(section, std::numeric_limits<int>::max());
    return std::any_of(keys.cbegin(), keys.cend(),
                       [&](const QString& k) { return platform::textEquals(k.trimmed(), key); });
}

void writeText(platform::ProfileDocument& file, const QString& section, const QString& key, const QString& value) {
    // A value the file lacks reads as empty: an empty one leaves it lacking, the file as it was.
    if (value.isEmpty() && !hasKey(file, section, key))
        return;
    // An empty value for a key the file does hold is written. Skipping it would bring the old text
    // back at the next load after the user cleared the field.
    writeValue(file, section, key, value);
}

void deleteSection(platform::ProfileDocument& file, const QString& section) {
    if (!file.removeSection(section))
        throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                     "Cannot delete [" + section + "] of " + file.path(), {});
}

QString readPassword(const platform::ProfileDocument& file, const QString& section, const QString& key) {
    const QString stored = ReadIniValue(file, section, key);
    // A plain value is what earlier saves wrote; it is protected at the next save.
    return platform::isProtectedText(stored) ? platform::unprotectText(stored) : stored;
}

// An empty password is stored as empty text, without protection. If protecting a real one fails,
// the error is thrown before the write, since writing the empty result would wipe the password
// already stored.
void writePassword(platform::ProfileDocument& file, const QString& section, const QString& key, const QString& plain) {
    QString stored;
    if (!plain.isEmpty()) {
        QString error;
        stored = platform::protectText(plain, &error);
        if (stored.isEmpty())
            throw platform::RuntimeError(platform::errors::PermissionDenied, "Cannot protect the password: " + error,
                                         {});
    }
    writeValue(file, section, key, stored);
}

// Returns the error instead of throwing it, because callers use it in two ways:
// LoadMEngLoginDetail and SaveMEngLoginDetail throw it, while the list saves just log its
// description.
platform::RuntimeError objectNotSet() {
    return platform::RuntimeError(platform::errors::ObjectNotSet);
}

} // namespace profilefiles

using namespace profilefiles;

namespace {
constexpr auto kWebSiteInfo = "Web Site Info";
constexpr auto kContactDetails = "Contact Details";
constexpr auto kCategory = "Category";
constexpr auto kReport = "Report";
constexpr auto kMenuEngine = "MenuEngine";
// The leading space belongs to the section name. LoadMetatag and SaveMetatag must use the same
// spelling, or the stored folder is not found; DeleteMenuEngine trims it for its comparison.
constexpr auto kMetatag = " Metatag";
constexpr auto kSiteStats = "SiteStats";
constexpr auto kFtpUpload = "FTP UpLoad";

// A folder of the same name does not count as the file.
bool fileExists(const QString& path) {
    return QFileInfo(path).isFile();
}

QString num(qint16 value) {
    return QString::number(value);
}
} // namespace

// The three lists start present but empty. An absent one (nullopt) has another meaning: the saves
// log it as an object that is not set, although they do not count it as a failure.
clsProfile::clsProfile() : AutoEngine(NameCollection()), MenuEngine(NameCollection()) {
    URL.emplace();
}

// Item names become folder names under "Projects", so they must be valid file names and not empty.
bool clsProfile::IsValidItemName(const QString& name) {
    return !name.isEmpty() && IsValidFileName(name);
}

bool clsProfile::hasNames() const {
    return IsValidItemName(Project) && IsValidItemName(WebSite);
}

// Ends with a slash, so file names are appended directly. With names that are missing or not valid
// the result is empty, and ProfileFile passes that emptiness on.
QString clsProfile::WebSiteFolder() const {
    if (!hasNames())
        return {};
    return ProgramFolder() + "Projects/" + Project + '/' + WebSite + '/';
}

QString clsProfile::ProfileFile() const {
    const QString folder = WebSiteFolder();
    return folder.isEmpty() ? QString() : folder + "Profile.dat";
}

// Has no check of its own: without valid names this would be a bare relative "eng.dat". Callers
// test hasNames or mayWrite first, and a new caller must do the same.
QString clsProfile::engineFile() const {
    return WebSiteFolder() + "eng.dat";
}

namespace {

// The first line of a waiting engine selection: the digest of the "Profile.dat" it goes with.
QByteArray profileStamp(const QByteArray& profileBytes) {
    // "profile " and 64 hex digits make 72 bytes without a line break, so the first "\r\n" in the
    // waiting file ends the stamp. The digest covers the whole profile file, so a change of one
    // byte breaks the match.
    return "profile " + QCryptographicHash::hash(profileBytes, QCryptographicHash::Sha256).toHex();
}

// Writes the selection that waited as `next` to "eng.dat", then lets `next` go.
bool placeEngines(const QString& next, const QString& engines, const QByteArray& bytes, QString* error) {
    // "eng.dat" is written before the waiting file is removed. A stop between the two leaves a
    // waiting file whose stamp still matches, and settling it writes the same bytes once more; the
    // other order could lose the new selection.
    QString why;
    if (!platform::writeFileAtomic(engines, bytes, &why)) {
        *error = QStringLiteral("cannot write %1: %2").arg(engines, why);
        return false;
    }
    // A failed removal is an error only while the file is still there; one that is already gone
    // has the wanted state.
    if (!QFile::remove(next) && QFileInfo::exists(next)) {
        *error = QStringLiteral("cannot remove %1").arg(next);
        return false;
    }
    platform::syncFolderOf(next);
    return true;
}

} // namespace

// Decides what became of an interrupted SaveSettings by comparing the stamp in the waiting file
// with the "Profile.dat" now on disk. The folder must end with a slash. Returns an empty text when
// nothing was waiting, otherwise a sentence for the user or the log, whether the settling worked
// or not.
QString clsProfile::SettleEngineSelection(const QString& webSiteFolder) {
    const QString next = webSiteFolder + QLatin1String(kNextEngineFileName);
    if (!QFileInfo(next).isFile())
        return {};
    QString error;
    // A waiting file that cannot be read is left in place, so a later call can try again.
    const std::optional<QByteArray> waiting = platform::readFileBytes(next, &error);
    if (!waiting)
        return QStringLiteral("A save of the profile in %1 was stopped before it was finished, and %2 cannot be "
                              "read: %3")
            .arg(webSiteFolder, next, error);
    const qsizetype lineEnd = waiting->indexOf("\r\n");
    // A file without a line end has no usable stamp. It is treated like one that does not match,
    // and its selection is dropped.
    const QByteArray stamp = lineEnd < 0 ? QByteArray() : waiting->left(lineEnd);
    const QString profileFile = webSiteFolder + "Profile.dat";
    // If the first save of a profile stopped before its commit there is no "Profile.dat". Empty
    // bytes then stand in for it, the stamp does not match, and the save is undone.
    const QByteArray profileBytes = platform::readFileBytes(profileFile).value_or(QByteArray());
    const QString found =
        QStringLiteral("A save of the profile in %1 was stopped before it was finished.").arg(webSiteFolder);
    // With a 72-byte stamp lineEnd is 72, and the selection starts at byte 74, after the "\r\n".
    if (!stamp.isEmpty() && stamp == profileStamp(profileBytes)) {
        // "Profile.dat" is the new one: the selection saved with it follows it.
        if (!placeEngines(next, webSiteFolder + "eng.dat", waiting->mid(lineEnd + 2), &error))
            return found + QStringLiteral(" Its engine selection could not be put in place: ") + error;
        return found + QStringLiteral(" It has been finished: its engine selection is the one saved with it.");
    }
    // "Profile.dat" is still the old one: so is the selection.
    if (!QFile::remove(next))
        return found + QStringLiteral(" %1 could not be removed.").arg(next);
    platform::syncFolderOf(next);
    return found + QStringLiteral(" It has been undone: the profile and its engine selection are as they were.");
}

// Creates the missing levels one at a time, since mkdir makes a single level and needs its parent.
// The names are not checked here; callers run mayWrite first, so that nothing is made outside
// "Projects".
void clsProfile::makeFolders(QString* path) const {
    QString folder = ProgramFolder();
    for (const QString& name : {QStringLiteral("Projects"), Project, WebSite}) {
        folder += name;
        // Tells the caller which folder is being worked on before it is tried, so that
        // SaveSettings can name it in the log if the creation throws.
        if (path)
            *path = folder;
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            throw platform::RuntimeError(platform::errors::PathFileAccessError, "Cannot create the folder " + folder,
                                         {});
        folder += '/';
    }
}

namespace {
// A set name that is not a valid item name is refused with a log entry, so that nothing is ever
// written outside the web-site folder; empty names stay the quiet "nothing to do".
bool mayWrite(const clsProfile& profile, const QString& logPrefix, QString& lastError) {
    if (profile.Project.isEmpty() || profile.WebSite.isEmpty()) {
        // This case is not logged, but the reason is still kept, so a caller that gets false can
        // read why from LastError.
        lastError = QStringLiteral("the profile has no project or web-site name");
        return false;
    }
    if (clsProfile::IsValidItemName(profile.Project) && clsProfile::IsValidItemName(profile.WebSite))
        return true;
    lastError = "Invalid project or web-site name: \"" + profile.Project + "\" / \"" + profile.WebSite + "\"";
    WriteErrorLog(logPrefix + lastError);
    return false;
}
} // namespace

// Returns false so that a save can record, log and give back its failure in one statement.
// GetSettings has no result and ignores it.
bool clsProfile::failed(const QString& logPrefix, const QString& description) {
    m_lastError = description;
    WriteErrorLog(logPrefix + description);
    return false;
}

namespace {
// The value reads back shorter than the file holds it.
bool readsCut(const platform::ProfileDocument& file, const QString& section, const QString& key) {
    // Reads the value once without a limit and once with the reader's default limit; they differ
    // when the default one cut the text.
    return file.value(section, key, {}, std::numeric_limits<int>::max()) != file.value(section, key);
}
} // namespace

// Collects what loading this file will shorten, so that the user can be told before a save writes
// the shorter text back. It adds to m_cutKeys and m_cutURLs, which GetSettings empties beforehand;
// without that, a second load would list the values twice.
void clsProfile::noteCutValues(const platform::ProfileDocument& file) {
    // The single values SaveSettings writes back; the lists are rewritten whole.
    static const char* const written[][2] = {
        {kWebSiteInfo, "Title"},       {kWebSiteInfo, "Keywords"},    {kWebSiteInfo, "Description"},
        {kWebSiteInfo, "WebType"},     {kWebSiteInfo, "Language"},    {kWebSiteInfo, "LocalFileURL"},
        {kWebSiteInfo, "NumLinks"},    {kWebSiteInfo, "LogoURL"},     {kContactDetails, "ContactName"},
        {kContactDetails, "Email"},    {kContactDetails, "Company"},  {kContactDetails, "Address"},
        {kContactDetails, "City"},     {kContactDetails, "postcode"}, {kContactDetails, "State"},
        {kContactDetails, "Country"},  {kContactDetails, "Phone"},    {kContactDetails, "Fax"},
        {kContactDetails, "Password"}, {kContactDetails, "BlockFFA"}, {kCategory, "MainCategory"},
        {kCategory, "Category"},       {kReport, "SubmitReport"},     {kReport, "RankingReport"},
        {kReport, "SentTo"},           {kReport, "Subject"},          {kReport, "CC"},
    };
    for (const auto& [section, key] : written) {
        // The editor's boxes keep less of some values than the file reads back. Counted in characters, as
        // the boxes and the file count them; a cut that would part a character from its marks keeps less.
        int most = kMaxProfileValue;
        // The unlimited read is needed here: the default one may already have shortened the text,
        // and its length would say nothing about the loss.
        QString whole = file.value(section, key, {}, std::numeric_limits<int>::max());
        if (qstrcmp(key, "Keywords") == 0 || qstrcmp(key, "Description") == 0) {
            most = qstrcmp(key, "Keywords") == 0 ? kMaxProfileKeywords : kMaxProfileDescription;
        } else if (qstrcmp(key, "Password") == 0) {
            most = kMaxProfilePassword;
            // The limit applies to the password as typed. The stored form may be protected text of
            // another length, so it is turned back into plain text before it is counted.
            whole = readPassword(file, section, key);
        }
        // Either cut is enough: by the file reader or by the editor's box. The number recorded is
        // what really remains after cutChars, which can be less than the limit. A text exactly at
        // the limit is not listed.
        if (readsCut(file, section, key) || platform::text::charCount(whole) > most)
            m_cutKeys.append({QStringLiteral("[%1] %2").arg(QLatin1String(section), QLatin1String(key)),
                              int(platform::text::charCount(platform::text::cutChars(whole, most)))});
    }
    for (const QString& key : file.sectionKeys(kMenuEngine, std::numeric_limits<int>::max())) {
        const QString named = QStringLiteral("[%1] %2").arg(QLatin1String(kMenuEngine), key.trimmed());
        // The second test keeps a key that the section holds twice from being named twice.
        if (readsCut(file, kMenuEngine, key) &&
            std::none_of(m_cutKeys.cbegin(), m_cutKeys.cend(), [&](const auto& cut) { return cut.name == named; }))
            m_cutKeys.append({named, kMaxProfileValue});
    }
    const QString urlSection = QStringLiteral("URL");
    for (const QString& key : file.sectionKeys(urlSection, std::numeric_limits<int>::max())) {
        // "NumURL" is left out because it is not a URL. The text is stored as it reads back,
        // already cut, since that is the form CutOnReading looks for in the loaded list.
        if (!platform::textEquals(key.trimmed(), QStringLiteral("NumURL")) && readsCut(file, urlSection, key))
            m_cutURLs << ReadIniValue(file, urlSection, key);
    }
}

// Cut URLs are checked against the current list, so one the user has removed since loading is no
// longer reported. Two long URLs with the same shortened form are named once.
QList<ProfileCutValue> clsProfile::CutOnReading() const {
    QList<ProfileCutValue> cut = m_cutKeys;
    QStringList named;
    for (const QString& url : m_cutURLs) {
        if (URL && URL->contains(url) && !named.contains(ShortForDisplay(url))) {
            named << ShortForDisplay(url);
            cut.append({ShortForDisplay(url), kMaxProfileValue});
        }
    }
    return cut;
}

QStringList clsProfile::ValuesCutOnReading() const {
    QStringList named;
    for (const ProfileCutValue& cut : CutOnReading())
        named << cut.name;
    return named;
}

// Lists up to ten values and sums up the rest: 12 values give ten lines and "... and 2 more".
QString NameCutValues(const QList<ProfileCutValue>& values) {
    constexpr int kNamed = 10;
    QStringList lines;
    for (const ProfileCutValue& value : values.mid(0, kNamed))
        lines << QStringLiteral("%1: cut to %2 characters").arg(value.name).arg(value.keptAt);
    if (values.size() > kNamed)
        lines << QStringLiteral("... and %1 more").arg(values.size() - kNamed);
    return lines.join(QStringLiteral("\r\n"));
}

void clsProfile::GetSettings() {
    if (!hasNames())
        return;
    // A save stopped between its two files is set right before anything is read (start-up says it).
    if (const QString settled = SettleEngineSelection(WebSiteFolder()); !settled.isEmpty())
        WriteErrorLog("clsProfile_GetSettings: " + settled);
    // Emptied before the test for the file, so a profile without one does not keep the notes of an
    // earlier load.
    m_cutKeys.clear();
    m_cutURLs.clear();
    // Without a file the fields keep the values they had; nothing is reset.
    if (!fileExists(ProfileFile()))
        return;
    try {
        const platform::ProfileDocument file = openFile(ProfileFile());
        const QString damage = damageOf(file.bytes());
        // Set before the throw, so the object still knows about the damage after the error has
        // been logged. The throw also comes before the first field is read, so no field takes its
        // value from a damaged file.
        m_damaged = !damage.isEmpty();
        if (m_damaged)
            throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                         ProfileFile() + " is damaged: " + damage, {});
        noteCutValues(file);
        Title = ReadIniValue(file, kWebSiteInfo, "Title");
        Keywords = ReadIniValue(file, kWebSiteInfo, "Keywords");
        Description = ReadIniValue(file, kWebSiteInfo, "Description");
        WebType = ReadIniValue(file, kWebSiteInfo, "WebType");
        Language = ReadIniValue(file, kWebSiteInfo, "Language");
        LocalFileURL = ReadIniValue(file, kWebSiteInfo, "LocalFileURL");
        LogoURL = ReadIniValue(file, kWebSiteInfo, "LogoURL");
        // Kept as the file holds it, so that the editor shows and saves back what is there; a ranking check
        // counts 0 (missing, empty or no number) as 10 (LinksPerEngine).
        NumLinks = readNumber(file, kWebSiteInfo, "NumLinks");

        ContactName = ReadIniValue(file, kContactDetails, "ContactName");
        Email = ReadIniValue(file, kContactDetails, "Email");
        Company = ReadIniValue(file, kContactDetails, "Company");
        Address = ReadIniValue(file, kContactDetails, "Address");
        City = ReadIniValue(file, kContactDetails, "City");
        Postcode = ReadIniValue(file, kContactDetails, "postcode");
        State = ReadIniValue(file, kContactDetails, "State");
        Country = ReadIniValue(file, kContactDetails, "Country");
        Phone = ReadIniValue(file, kContactDetails, "Phone");
        Fax = ReadIniValue(file, kContactDetails, "Fax");
        Password = readPassword(file, kContactDetails, "Password");
        BlockFFA = readNumber(file, kContactDetails, "BlockFFA");

        MainCategory = ReadIniValue(file, kCategory, "MainCategory");
        Category = ReadIniValue(file, kCategory, "Category");
        SubmitReport = readNumber(file, kReport, "SubmitReport");
        RankingReport = readNumber(file, kReport, "RankingReport");
        SentTo = ReadIniValue(file, kReport, "SentTo");
        Subject = ReadIniValue(file, kReport, "Subject");
        CC = ReadIniValue(file, kReport, "CC");

        // The selection comes from "eng.dat", not from the open document. A missing or unreadable
        // file gives nullopt, and the rest of the load continues.
        AutoEngine = loadAuToEngine();
        MenuEngine = loadMenuEngine(file);
        // The qualifier is needed: the class has a loadURLs of its own, which would hide the free
        // function here. The document already open is passed on, so settings and URLs come from
        // the same reading of the file.
        URL = vl::loadURLs(WebSiteFolder(), file);
    } catch (const platform::RuntimeError& e) {
        // The fields read before the error keep their new values, and the rest their old ones.
        failed("clsProfile_GetSettings error: ", e.description());
    }
}

// Edits one document in memory, stages the engine selection, commits the document and places the
// selection, in that order. The result is true only when every part succeeded. False does not mean
// that nothing was written: if the manual engines are refused, the other settings are still
// committed. LastError holds the reason.
bool clsProfile::SaveSettings() {
    if (!mayWrite(*this, "clsProfile_SaveSettings error: ", m_lastError))
        return false;
    // The settings, the manual engines and the URL list are one write of "Profile.dat": whatever stops
    // the program, the file holds the old profile or the new one, never part of each.
    QString path;
    // Declared outside the try block because the engine list, the URL list and the commit below go
    // on with the same document.
    platform::ProfileDocument file;
    try {
        makeFolders(&path);
        path = ProfileFile();
        if (ReplaceDamaged) {
            // The user chose to start a damaged file anew: nothing of it is read back.
            file = openFile(path);
            // Only a damaged document is emptied. With the flag set on a sound file, sections this
            // save does not touch, such as the accounts, are kept.
            if (!damageOf(file.bytes()).isEmpty())
                file.clear();
        } else {
            file = openFileForEdit(path);
        }
        writeText(file, kWebSiteInfo, "Title", Title);
        // A value takes one line of the file, so line breaks in these two texts are flattened
        // before they are written.
        writeText(file, kWebSiteInfo, "Keywords", FlattenLineBreaks(Keywords));
        writeText(file, kWebSiteInfo, "Description", FlattenLineBreaks(Description));
        writeText(file, kWebSiteInfo, "WebType", WebType);
        writeText(file, kWebSiteInfo, "Language", Language);
        writeText(file, kWebSiteInfo, "LocalFileURL", LocalFileURL);
        // Numbers are written even when they are 0. A new profile with empty texts therefore still
        // gets a section, and damageOf accepts the file at the next load.
        writeValue(file, kWebSiteInfo, "NumLinks", num(NumLinks));
        writeText(file, kWebSiteInfo, "LogoURL", LogoURL);

        writeText(file, kContactDetails, "ContactName", ContactName);
        writeText(file, kContactDetails, "Email", Email);
        writeText(file, kContactDetails, "Company", Company);
        writeText(file, kContactDetails, "Address", Address);
        writeText(file, kContactDetails, "City", City);
        writeText(file, kContactDetails, "postcode", Postcode);
        writeText(file, kContactDetails, "State", State);
        writeText(file, kContactDetails, "Country", Country);
        writeText(file, kContactDetails, "Phone", Phone);
        writeText(file, kContactDetails, "Fax", Fax);
        writePassword(file, kContactDetails, "Password", Password);
        writeValue(file, kContactDetails, "BlockFFA", num(BlockFFA));

        writeText(file, kCategory, "MainCategory", MainCategory);
        writeText(file, kCategory, "Category", Category);

        writeValue(file, kReport, "SubmitReport", num(SubmitReport));
        writeValue(file, kReport, "RankingReport", num(RankingReport));
        writeText(file, kReport, "SentTo", SentTo);
        writeText(file, kReport, "Subject", Subject);
        writeText(file, kReport, "CC", CC);
    } catch (const platform::RuntimeError& e) {
        // Nothing has been staged or committed yet, so both files are unchanged when this returns.
        m_lastError = e.description();
        WriteErrorLog("clsProfile_SaveSettings error: " + e.description() + " - " + path);
        return false;
    }
    // Each part is tried whatever became of the others; the first failure is the one reported.
    QString firstError;
    const auto note = [&firstError](const QString& description) {
        if (firstError.isEmpty())
            firstError = description;
    };
    try {
        // A name with a line break is refused before the old list is deleted from the document.
        // The commit below then keeps the old manual engines beside the new settings, and the
        // method returns false.
        writeMenuEngines(file);
        if (!MenuEngine)
            WriteErrorLog("clsProfile_SaveMenuEngines error: " + objectNotSet().description());
    } catch (const platform::RuntimeError& e) {
        note(e.description());
        WriteErrorLog("clsProfile_SaveMenuEngines error: " + e.description());
    }
    try {
        WriteURLList(file, URL);
        if (!URL)
            WriteErrorLog("clsProfile_SaveURLs error: " + objectNotSet().description());
    } catch (const platform::RuntimeError& e) {
        note(e.description());
        WriteErrorLog("clsProfile_SaveURLs error: " + e.description());
    }
    // "eng.dat" and "Profile.dat" change together: the new selection waits beside "eng.dat", stamped with the
    // "Profile.dat" it goes with, until that file is in place; a stop in between is settled by
    // SettleEngineSelection, to both old or both new.
    const QString next = WebSiteFolder() + QLatin1String(kNextEngineFileName);
    // Taken once and used twice, so that the staged copy and the final "eng.dat" hold the same
    // bytes.
    const QByteArray engines = autoEngineBytes();
    QString stageError;
    // The stamp is made from the finished document. An edit of the document between this line and
    // the commit would make the stamp differ from the file on disk, and settling would then drop
    // the new selection.
    if (!platform::writeFileAtomic(next, profileStamp(file.bytes()) + "\r\n" + engines, &stageError)) {
        // Nothing of the two files changed.
        m_lastError = QStringLiteral("cannot write %1 and %2: %3").arg(path, engineFile(), stageError);
        WriteErrorLog("clsProfile_SaveSettings error: " + m_lastError);
        return false;
    }
    try {
        // From here the new profile counts. A stop before this commit is settled by dropping the
        // waiting selection, a stop after it by putting that selection in place.
        commitFile(file);
        QString placeError;
        // A failure here is noted, not thrown, because "Profile.dat" is already the new one. If
        // "eng.dat" could not be written, the waiting file stays with a matching stamp, and the
        // next GetSettings tries again.
        if (!placeEngines(next, engineFile(), engines, &placeError)) {
            note(placeError);
            WriteErrorLog("clsProfile_SaveAutoEngine error: " + placeError);
        }
        // Reset only after the commit: if that fails, the user's decision to replace the damaged
        // file still holds for another attempt.
        ReplaceDamaged = false;
        m_damaged = false;
        // What was cut is now what the file holds.
        m_cutKeys.clear();
        m_cutURLs.clear();
    } catch (const platform::RuntimeError& e) {
        // The old profile stays, and with it the old selection.
        QFile::remove(next);
        // The file's own failure says most: it is reported before any part's.
        firstError = e.description();
        WriteErrorLog("clsProfile_SaveSettings error: " + e.description() + " - " + path);
    }
    // Also empties the message after a success, so an old failure is not reported again.
    m_lastError = firstError;
    return firstError.isEmpty();
}

// Reads one engine name per line, each stored under itself as the key. Gives nullopt when there is
// no file or it cannot be read, and an empty collection when the file holds no names, so the two
// cases stay apart.
std::optional<NameCollection> clsProfile::loadAuToEngine() {
    if (!hasNames() || !fileExists(engineFile()))
        return std::nullopt;
    try {
        bool exists = false;
        const QStringList lines = platform::readTextLines(engineFile(), &exists);
        // The file was there at the test above; if it has gone by the time it is read, that counts
        // as an error and not as an empty selection.
        if (!exists)
            throw platform::RuntimeError(platform::errors::PathFileAccessError);
        NameCollection names;
        for (const QString& line : lines) {
            if (!line.isEmpty())
                names.add(line, line);
        }
        return names;
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_loadAuToEngine error: " + e.description());
        return std::nullopt;
    }
}

// Builds the contents of "eng.dat" for both SaveSettings and SaveAutoEngine, so the two write the
// same form. Empty names are left out, as the reader skips empty lines.
QByteArray clsProfile::autoEngineBytes() const {
    QStringList lines;
    if (AutoEngine) {
        for (const QString& name : *AutoEngine) {
            if (!name.isEmpty())
                lines << name;
        }
    } else {
        // An absent list is written empty, as asked: logged, not a failed save.
        WriteErrorLog("clsProfile_SaveAutoEngine error: " + objectNotSet().description());
    }
    return platform::text::encode(platform::joinLines(lines));
}

bool clsProfile::SaveAutoEngine() {
    if (!mayWrite(*this, "clsProfile_SaveAutoEngine error: ", m_lastError))
        return false;
    try {
        makeFolders();
        QString error;
        // Goes straight to "eng.dat" without a waiting file: "Profile.dat" does not change here,
        // so there are no two files to keep in step.
        if (!platform::writeFileAtomic(engineFile(), autoEngineBytes(), &error))
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
        return true;
    } catch (const platform::RuntimeError& e) {
        return failed("clsProfile_SaveAutoEngine error: ", e.description());
    }
}

// Opens the file itself. GetSettings uses the overload with a document instead, so that the
// engines come from the same reading as the settings.
std::optional<NameCollection> clsProfile::loadMenuEngine() {
    if (!hasNames() || !fileExists(ProfileFile()))
        return std::nullopt;
    try {
        return loadMenuEngine(openFile(ProfileFile()));
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_loadMenuEngine error: " + e.description());
        return std::nullopt;
    }
}

std::optional<NameCollection> clsProfile::loadMenuEngine(const platform::ProfileDocument& file) {
    try {
        NameCollection names;
        // "NumEngine" sets how far the numbered keys are read, and gaps are passed over: a count
        // of 3 with the keys 1 and 3 gives two names, and a key 4 is ignored.
        const int count = readNumber(file, kMenuEngine, "NumEngine");
        for (int i = 1; i <= count; ++i) {
            const QString name = ReadIniValue(file, kMenuEngine, QString::number(i));
            if (!name.isEmpty())
                names.add(name, name);
        }
        return names;
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_loadMenuEngine error: " + e.description());
        return std::nullopt;
    }
}

bool clsProfile::SaveMenuEngines() {
    if (!mayWrite(*this, "clsProfile_SaveMenuEngines error: ", m_lastError))
        return false;
    // Without a profile file nothing is written and the result is true: the engine list alone does
    // not create a profile.
    if (!fileExists(ProfileFile()))
        return true;
    try {
        platform::ProfileDocument file = openFileForEdit(ProfileFile());
        writeMenuEngines(file);
        commitFile(file);
        if (!MenuEngine)
            WriteErrorLog("clsProfile_SaveMenuEngines error: " + objectNotSet().description());
        return true;
    } catch (const platform::RuntimeError& e) {
        return failed("clsProfile_SaveMenuEngines error: ", e.description());
    }
}

void clsProfile::writeMenuEngines(platform::ProfileDocument& file) const {
    // A name that cannot be written would stop the list half way: refuse it before the old list is gone.
    if (MenuEngine) {
        for (const QString& name : *MenuEngine) {
            if (name.contains(u'\r') || name.contains(u'\n'))
                throw platform::RuntimeError(
                    platform::errors::PathFileAccessError,
                    "Cannot write [" + QString::fromLatin1(kMenuEngine) + "] \"" + name + "\" of " + file.path(), {});
        }
    }
    // The whole section goes first, so that a shorter list leaves no old entries: when three names
    // replace five, the keys 4 and 5 disappear with it. An absent list stops after this and reads
    // back as empty.
    deleteSection(file, kMenuEngine);
    if (!MenuEngine)
        return;
    int i = 0;
    for (const QString& name : *MenuEngine)
        writeValue(file, kMenuEngine, QString::number(++i), name);
    // Written last, when i equals the number of names written. loadMenuEngine depends on this
    // count matching the keys 1 to i.
    writeValue(file, kMenuEngine, "NumEngine", QString::number(i));
}

// Falls back to the program folder when no folder is stored or the stored one no longer exists, so
// the caller normally gets a folder that can be opened. An empty text is returned after a read
// error.
QString clsProfile::LoadMetatag() {
    try {
        QString folder;
        if (hasNames() && fileExists(ProfileFile()))
            folder = ReadIniValue(ProfileFile(), kMetatag, "defaultPath");
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return ProgramFolder();
        return folder;
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_LoadMetatag error: " + e.description());
        return {};
    }
}

// Stores the folder without testing that it exists; LoadMetatag makes that test when it reads it
// back.
bool clsProfile::SaveMetatag(const QString& folder) {
    if (!mayWrite(*this, "clsProfile_SaveMetatag error: ", m_lastError))
        return false;
    try {
        makeFolders();
        platform::ProfileDocument file = openFileForEdit(ProfileFile());
        writeValue(file, kMetatag, "defaultPath", folder);
        commitFile(file);
        return true;
    } catch (const platform::RuntimeError& e) {
        return failed("clsProfile_SaveMetatag error: ", e.description());
    }
}

void clsProfile::LoadSiteStats(QString& loginName, QString& password, QString& siteNumber, qint16& autoLogin,
                               QString* trackingSite) {
    // The caller's variables are left untouched here, and likewise when the file cannot be opened,
    // so they should hold usable defaults before the call.
    if (!hasNames() || !fileExists(ProfileFile()))
        return;
    try {
        const platform::ProfileDocument file = openFile(ProfileFile());
        // The spelling of this key is part of the file format: SaveSiteStats writes the same one,
        // and changing it in one place would lose the stored login names.
        loginName = ReadIniValue(file, kSiteStats, "LogineName");
        password = readPassword(file, kSiteStats, "Password");
        siteNumber = ReadIniValue(file, kSiteStats, "Site Number");
        autoLogin = readNumber(file, kSiteStats, "Auto Login");
        if (trackingSite)
            *trackingSite = ReadIniValue(file, kSiteStats, "Tracking Web Site");
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_LoadSiteStats error: " + e.description());
    }
}

// Writes all the values into one document and commits once, so a password that cannot be protected
// leaves the earlier login details complete.
bool clsProfile::SaveSiteStats(const QString& loginName, const QString& password, const QString& siteNumber,
                               qint16 autoLogin, const std::optional<QString>& trackingSite) {
    if (!mayWrite(*this, "clsProfile_SaveSiteStats error: ", m_lastError))
        return false;
    try {
        makeFolders();
        platform::ProfileDocument file = openFileForEdit(ProfileFile());
        writeValue(file, kSiteStats, "LogineName", loginName);
        writePassword(file, kSiteStats, "Password", password);
        writeValue(file, kSiteStats, "Site Number", siteNumber);
        writeValue(file, kSiteStats, "Auto Login", num(autoLogin));
        // nullopt leaves the stored site as it is, whereas an empty text is written and clears it.
        if (trackingSite)
            writeValue(file, kSiteStats, "Tracking Web Site", *trackingSite);
        commitFile(file);
        return true;
    } catch (const platform::RuntimeError& e) {
        return failed("clsProfile_SaveSiteStats error: ", e.description());
    }
}

// Missing names or a missing file give an empty list. Unlike the other loaders this one does not
// catch read errors, so the caller has to.
NameCollection clsProfile::LoadFTPupLoad() {
    NameCollection files;
    if (!hasNames() || !fileExists(ProfileFile()))
        return files;
    const platform::ProfileDocument file = openFile(ProfileFile());
    const int count = readNumber(file, kFtpUpload, "Last");
    for (int i = 1; i <= count; ++i) {
        const QString path = ReadIniValue(file, kFtpUpload, QString::number(i));
        // The path serves as its own key. Empty entries and repeats are passed over, so the result
        // can be shorter than "Last".
        if (!path.isEmpty() && !files.contains(path))
            files.add(path, path);
    }
    return files;
}

bool clsProfile::SaveFTPupLoad(const NameCollection& files) {
    if (!mayWrite(*this, "clsProfile_SaveFTPupLoad error: ", m_lastError))
        return false;
    try {
        makeFolders();
        // The list is replaced whole: a path that cannot be written leaves the old list as it was.
        platform::ProfileDocument file = openFileForEdit(ProfileFile());
        // Removing the section first keeps paths of a longer old list from staying behind the new
        // ones.
        deleteSection(file, kFtpUpload);
        writeValue(file, kFtpUpload, "Last", QString::number(files.count()));
        int i = 0;
        for (const QString& path : files)
            writeValue(file, kFtpUpload, QString::number(++i), path);
        commitFile(file);
        return true;
    } catch (const platform::RuntimeError& e) {
        return failed("clsProfile_SaveFTPupLoad error: ", e.description());
    }
}

// Reads one account for each name in MenuEngine, from the section that bears the engine's name, so
// the manual engines must be loaded first. An engine without such a section still gets an account,
// with empty fields.
std::optional<AccountCollection> clsProfile::LoadMEngLoginDetail() {
    if (!hasNames() || !fileExists(ProfileFile()))
        return std::nullopt;
    try {
        // Thrown to the catch below, which logs it and returns nullopt, as for a file that cannot
        // be read.
        if (!MenuEngine)
            throw objectNotSet();
        const platform::ProfileDocument file = openFile(ProfileFile());
        AccountCollection accounts;
        for (const QString& name : *MenuEngine) {
            auto account = std::make_shared<clsWebSiteMenuEngine>();
            account->EngineObject->Name = name;
            account->ExpireDate = ReadIniValue(file, name, "ExpireDate");
            account->LastUpdate = ReadIniValue(file, name, "LastUpdate");
            account->LoginName = ReadIniValue(file, name, "LoginName");
            account->Password = readPassword(file, name, "Password");
            account->RenewalStatus = ReadIniValue(file, name, "RenewalStatus");
            account->Cost = ReadIniValue(file, name, "Cost");
            accounts.add(account, name);
        }
        return accounts;
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_LoadMEngLoginDetail: " + e.description());
        return std::nullopt;
    }
}

bool clsProfile::SaveMEngLoginDetail(const std::optional<AccountCollection>& accounts) {
    // An absent collection means there is nothing to save and counts as success, even for a
    // profile without names.
    if (!accounts)
        return true;
    if (!mayWrite(*this, "clsProfile_SaveMEngLoginDetail error: ", m_lastError))
        return false;
    if (!fileExists(ProfileFile()))
        return true;
    try {
        platform::ProfileDocument file = openFileForEdit(ProfileFile());
        // Each account is a section of its own: the accounts before one that cannot be written are still
        // saved, in the same one write.
        std::optional<platform::RuntimeError> failure;
        try {
            for (const auto& account : *accounts) {
                // An empty entry ends the loop: the accounts after it are not written, those
                // before it are.
                if (!account || !account->EngineObject)
                    throw objectNotSet();
                const QString section = account->EngineObject->Name;
                writeValue(file, section, "ExpireDate", account->ExpireDate);
                writeValue(file, section, "LoginName", account->LoginName);
                writePassword(file, section, "Password", account->Password);
                writeValue(file, section, "RenewalStatus", account->RenewalStatus);
                writeValue(file, section, "Cost", account->Cost);
                writeValue(file, section, "LastUpdate", account->LastUpdate);
            }
        } catch (const platform::RuntimeError& e) {
            failure = e;
        }
        // Commits even after a failure in the loop, which keeps the earlier accounts and also the
        // values of the failing account that were set before the error.
        commitFile(file);
        // Thrown again only after the commit, so that the outer catch logs it and the caller gets
        // false although part of the accounts was saved.
        if (failure)
            throw *failure;
        return true;
    } catch (const platform::RuntimeError& e) {
        return failed("clsProfile_SaveMEngLoginDetail error: ", e.description());
    }
}

// Removes the section with an engine's account details. The name itself stays in MenuEngine and in
// the stored list until those are saved without it. Errors are thrown to the caller, not logged
// here.
void clsProfile::DeleteMenuEngine(const QString& name) {
    if (!hasNames() || !fileExists(ProfileFile()))
        return;
    // An engine never shares a name with the profile's own sections; deleting one of those would lose data.
    for (const char* own : {kWebSiteInfo, kContactDetails, kCategory, kReport, kMenuEngine, "URL", kMetatag, kSiteStats,
                            kFtpUpload, "Web Ranking"}) {
        // Both sides are trimmed, because one of the profile's own names starts with a space:
        // "Metatag" must be refused as well. A blank name is refused too. The check comes before
        // the file is opened, so a refusal changes nothing.
        if (name.trimmed().isEmpty() || platform::textEquals(name.trimmed(), QString::fromLatin1(own).trimmed()))
            throw platform::RuntimeError(platform::errors::InvalidProcedureCall,
                                         "\"" + name + "\" is no manual engine's section", {});
    }
    platform::ProfileDocument file = openFileForEdit(ProfileFile());
    deleteSection(file, name);
    commitFile(file);
}

} // namespace vl
