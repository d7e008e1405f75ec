#pragma once

#include "platform/Collection.h"
#include "platform/PrivateProfile.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// A profile's URLs and the summaries of their last automatic submission.
//
// The profile keeps its URL list in the section "URL" of its "Profile.dat" and one ".web" file per
// URL beside it. The functions here work on the web-site folder that the profile hands them (the
// program folder's "Projects/<project>/<web site>/"); an empty folder stands for a profile without a
// project or a web site, for which nothing is read or written.
namespace platform {
class ProfileDocument;
}

namespace vl {

// One URL of a profile. A new record has empty texts and zero counts.
class clsURL {
public:
    QString URL() const { return m_url; }
    void setURL(const QString& url) { m_url = url; }
    // The date of the last automatic submission as stored ("dd/mmmm/yyyy"), or "".
    QString Lastsubmit() const { return m_lastSubmit; }
    void setLastsubmit(const QString& date) { m_lastSubmit = date; }
    // Engines counted successful in that submission (successful plus skipped).
    qint16 SucessEngine() const { return m_sucessEngine; }
    void setSucessEngine(qint16 count) { m_sucessEngine = count; }
    qint16 UnSucessEngine() const { return m_unSucessEngine; }
    void setUnSucessEngine(qint16 count) { m_unSucessEngine = count; }
    // The profile's file holds the URL longer than it reads back: URL() is its beginning.
    bool ReadCut() const { return m_readCut; }
    void setReadCut(bool cut) { m_readCut = cut; }

private:
    QString m_url;
    QString m_lastSubmit;
    qint16 m_sucessEngine = 0;
    qint16 m_unSucessEngine = 0;
    bool m_readCut = false;
};

// A profile's URLs in list order, keyed by URL text (without regard to case).
using URLCollection = platform::Collection<clsURL>;

// The most characters a value of "Profile.dat" reads back as: a longer URL or field would come back cut,
// and the next save would write the cut one over the whole one.
inline constexpr int kMaxProfileValue = platform::kProfileValueBuffer - 1;

// `value` reads back whole from "Profile.dat" (characters counted whole).
bool FitsProfileValue(const QString& value);

// `text` as a box names it: longer texts are cut to their first characters and "...".
QString ShortForDisplay(const QString& text);

// The words for URLs refused because they are longer than a profile holds: their number, then the first
// few of them, each cut for display. "" when there are none.
QString LongURLsNotAdded(const QStringList& urls);

// One engine's result of a submission run for one URL ("Completed", "Skip-Last submit success", ...).
class clsSubmitResult {
public:
    QString Engine() const { return m_engine; }
    void setEngine(const QString& engine) { m_engine = engine; }
    QString Result() const { return m_result; }
    void setResult(const QString& result) { m_result = result; }

private:
    QString m_engine;
    QString m_result;
};

// A run's results, keyed by engine name.
using SubmitResultCollection = platform::Collection<clsSubmitResult>;

// "<web-site folder>/<convertURLtoLocalFile(url)>.web": the summary file of a URL.
QString SubmitResultFile(const QString& webSiteFolder, const QString& url);

// Reads the URLs of section "URL" of the folder's "Profile.dat" with each URL's summary from its
// ".web" file. Absent when the folder is empty, there is no "Profile.dat", or on a failure (logged as
// "clsProfile_loadURLs error: "). A URL repeated in the section (in any case) is read once, the first.
std::optional<URLCollection> loadURLs(const QString& webSiteFolder);
// The same from the folder's "Profile.dat" already read.
std::optional<URLCollection> loadURLs(const QString& webSiteFolder, const platform::ProfileDocument& profile);

// Makes the web-site folder and rewrites section "URL" of its "Profile.dat": keys "1" to n, then
// "NumURL". Absent `urls` only deletes the section. Failures are logged as "clsProfile_SaveURLs error: ".
void SaveURLs(const QString& webSiteFolder, const std::optional<URLCollection>& urls);
// The same edits made in a profile document that a larger save commits (absent `urls` only deletes the
// section); failures are thrown (platform::RuntimeError). A URL that cannot stand on one line is refused
// before the section changes.
void WriteURLList(platform::ProfileDocument& profile, const std::optional<URLCollection>& urls);

// Makes the web-site folder and writes the URL's ".web" file whole: its summary, then one line per
// result in collection order. Failures before the write are logged as
// "clsProfile_SaveSubmitResult error: "; a failed write is reported by the whole-text writer and leaves
// the old file.
void SaveSubmitResult(const QString& webSiteFolder, const clsURL& record, const SubmitResultCollection& results);

// Sets the Result of each record of `results` whose engine has a line after "[Submit Result]" in the
// URL's ".web" file; the others keep theirs. A missing file changes nothing. A file that cannot be read
// throws platform::RuntimeError.
void GetSubmitResult(const QString& webSiteFolder, const QString& url, SubmitResultCollection& results);

} // namespace vl
