/*
 * Moves a web site's URL list between memory and "Profile.dat", and joins each URL with the counts
 * and engine results kept in its own ".web" file. Loading reads the numbered list first, then
 * opens a summary per URL, whose path is derived from the URL text. Saving the list edits a
 * document in memory and commits it once, while a submission summary is built as one text and
 * written whole. Small helpers turn failed calls into RuntimeError; the load and save entry points
 * log these errors, but WriteURLList and GetSubmitResult let them reach the caller.
 */
#include "vl/projects/clsURL.h"

#include "platform/Conversion.h"
#include "platform/DateTime.h"
#include "platform/ProfileDocument.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace vl {

namespace {

const QString kProfileFile = QStringLiteral("Profile.dat");
const QString kURLSection = QStringLiteral("URL");
const QString kSummarySection = QStringLiteral("Summary");
// SaveSubmitResult writes this line and GetSubmitResult searches for it, so both must keep using
// the same text or stored results are no longer found.
const QString kResultHeader = QStringLiteral("[Submit Result]");
const QString kCrLf = QStringLiteral("\r\n");

// A stored number: the leading number of the text, rounded to a 16-bit integer; Overflow beyond it.
qint16 readNumber(const QString& text) {
    // Text without a leading number gives 0, so a missing count reads as zero; "12 abc" gives 12.
    return platform::CInt(platform::Val(text));
}

// Makes the web-site folder and the folders above it, each only where none exists.
void makeFolders(const QString& webSiteFolder) {
    // mkpath also succeeds when the folder already exists, so this can run before each save.
    if (!QDir().mkpath(webSiteFolder))
        throw platform::RuntimeError(platform::errors::PathNotFound,
                                     QStringLiteral("Path not found: ") + QDir::toNativeSeparators(webSiteFolder),
                                     QString());
}

// An absent key stands for the whole section, which is how WriteURLList clears the old list. A
// refused write becomes an exception, so callers can write in a loop without testing each result.
void writeIni(platform::ProfileDocument& file, const QString& section, const std::optional<QString>& key,
              const std::optional<QString>& value) {
    if (!file.write(section, key, value))
        throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                     QStringLiteral("Path/File access error: ") + QDir::toNativeSeparators(file.path()),
                                     QString());
}

platform::ProfileDocument openIni(const QString& path) {
    QString error;
    platform::ProfileDocument file;
    if (!file.load(path, &error))
        throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                     QStringLiteral("Path/File access error: ") + error, QString());
    return file;
}

bool holdsLineBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

bool FitsProfileValue(const QString& value) {
    // The cut counts characters while size() counts UTF-16 units, but both sizes are taken in the
    // same unit, so they are equal only when nothing was cut off. A value of exactly
    // kMaxProfileValue characters fits, and so does an empty one.
    return platform::text::leftChars(value, kMaxProfileValue).size() == value.size();
}

QString ShortForDisplay(const QString& text) {
    constexpr int kShown = 80;
    const QString shown = platform::text::leftChars(text, kShown);
    // A text of 80 characters is returned unchanged; one of 81 becomes its first 80 followed by
    // the dots.
    return shown.size() == text.size() ? text : shown + QStringLiteral("...");
}

QString LongURLsNotAdded(const QStringList& urls) {
    if (urls.isEmpty())
        return {};
    // With 7 URLs, five are listed and the last line reads "... and 2 more"; with exactly 5 there
    // is no such line.
    constexpr int kNamed = 5;
    QStringList named;
    for (const QString& url : urls.mid(0, kNamed))
        named << ShortForDisplay(url);
    QString text = urls.size() == 1
                       ? QStringLiteral("1 URL longer than %1 characters was not added:").arg(kMaxProfileValue)
                       : QStringLiteral("%1 URLs longer than %2 characters were not added:")
                             .arg(urls.size())
                             .arg(kMaxProfileValue);
    text += QStringLiteral("\r\n\r\n") + named.join(QStringLiteral("\r\n"));
    if (urls.size() > kNamed)
        text += QStringLiteral("\r\n... and %1 more").arg(urls.size() - kNamed);
    return text;
}

QString SubmitResultFile(const QString& webSiteFolder, const QString& url) {
    // Reading and writing both get the path here, so a summary is found again only through the URL
    // text it was saved under.
    return AppendPath(webSiteFolder, convertURLtoLocalFile(url) + QStringLiteral(".web"));
}

std::optional<URLCollection> loadURLs(const QString& webSiteFolder) {
    if (webSiteFolder.isEmpty())
        return std::nullopt;
    const QString profile = AppendPath(webSiteFolder, kProfileFile);
    // A profile not yet written is an ordinary case and returns absent without a log entry, unlike
    // a file that fails to open.
    if (!QFileInfo(profile).isFile())
        return std::nullopt;
    try {
        // The overload catches its own errors, so the handler below deals with a failure to open
        // the profile.
        return loadURLs(webSiteFolder, openIni(profile));
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("clsProfile_loadURLs error: ") + error.description());
        return std::nullopt;
    }
}

std::optional<URLCollection> loadURLs(const QString& webSiteFolder, const platform::ProfileDocument& profile) {
    // The handler encloses the whole loop: a number out of range, in the list or in one summary,
    // gives an absent list, not a partial one.
    try {
        URLCollection urls;
        // A zero or negative count skips the loop and yields an empty list, which is distinct from
        // an absent one.
        const int count = readNumber(ReadIniValue(profile, kURLSection, QStringLiteral("NumURL")));
        for (int i = 1; i <= count; ++i) {
            const QString text = ReadIniValue(profile, kURLSection, QString::number(i));
            // Gaps in the numbering are tolerated and closed by the next save: keys 1 and 3 with
            // NumURL=3 load as two records, which are written back as 1 and 2 with NumURL=2.
            if (text.isEmpty())
                continue;
            if (urls.contains(text))
                continue; // one URL cannot stand twice: the first one read stays
            clsURL record;
            record.setURL(text);
            // The same key is read twice, once with practically no length limit and once with the
            // default one; a difference means the record holds only the beginning of the stored
            // URL.
            record.setReadCut(profile.value(kURLSection, QString::number(i), {}, std::numeric_limits<int>::max()) !=
                              profile.value(kURLSection, QString::number(i)));
            // A summary that cannot be read reads as empty, as a missing one does.
            const platform::ProfileDocument summary(SubmitResultFile(webSiteFolder, text));
            const QString lastSubmit = ReadIniValue(summary, kSummarySection, QStringLiteral("Lastsubmit"));
            // Stored text that is not a date is dropped, so a loaded record holds either a date or
            // "".
            record.setLastsubmit(platform::IsDate(lastSubmit) ? lastSubmit : QString());
            record.setSucessEngine(readNumber(ReadIniValue(summary, kSummarySection, QStringLiteral("SucessEngine"))));
            record.setUnSucessEngine(
                readNumber(ReadIniValue(summary, kSummarySection, QStringLiteral("UnSucessEngine"))));
            urls.add(record, text);
        }
        return urls;
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("clsProfile_loadURLs error: ") + error.description());
        return std::nullopt;
    }
}

void WriteURLList(platform::ProfileDocument& profile, const std::optional<URLCollection>& urls) {
    // A URL that cannot stand on one line would stop the writing half-way; refuse before the old
    // section is gone.
    if (urls) {
        for (const clsURL& record : *urls) {
            if (holdsLineBreak(record.URL()))
                throw platform::RuntimeError(platform::errors::InvalidProcedureCall,
                                             QStringLiteral("URL holds a line break: ") + record.URL(), QString());
        }
    }
    // The section is removed first because a shorter list would otherwise leave old keys behind:
    // going from 5 URLs to 3 would keep keys 4 and 5.
    writeIni(profile, kURLSection, std::nullopt, std::nullopt);
    if (!urls)
        return;
    int i = 0;
    // Numbering starts at 1 to match the loop in loadURLs, which reads keys 1 to NumURL.
    for (const clsURL& record : *urls)
        writeIni(profile, kURLSection, QString::number(++i), record.URL());
    writeIni(profile, kURLSection, QStringLiteral("NumURL"), QString::number(urls->count()));
}

void SaveURLs(const QString& webSiteFolder, const std::optional<URLCollection>& urls) {
    if (webSiteFolder.isEmpty())
        return;
    try {
        makeFolders(webSiteFolder);
        // The whole profile is loaded before the edit so that its other sections are still there
        // when the document is committed.
        platform::ProfileDocument profile = openIni(AppendPath(webSiteFolder, kProfileFile));
        WriteURLList(profile, urls);
        QString error;
        if (!profile.commit(&error))
            throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                         QStringLiteral("Path/File access error: ") + error, QString());
        // Raised after the commit, so for an absent list the section is already deleted on disk
        // and the error only adds a log entry.
        if (!urls)
            throw platform::RuntimeError(platform::errors::ObjectNotSet);
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("clsProfile_SaveURLs error: ") + error.description());
    }
}

void SaveSubmitResult(const QString& webSiteFolder, const clsURL& record, const SubmitResultCollection& results) {
    if (webSiteFolder.isEmpty())
        return;
    // Both are declared outside the try block because the write happens after it, once the
    // complete text has been built.
    QString file;
    QString text;
    try {
        makeFolders(webSiteFolder);
        file = SubmitResultFile(webSiteFolder, record.URL());
        text = QStringLiteral("[") + kSummarySection + QStringLiteral("]") + kCrLf;
        text += QStringLiteral("Lastsubmit=") + record.Lastsubmit() + kCrLf;
        text += QStringLiteral("SucessEngine=") + QString::number(record.SucessEngine()) + kCrLf;
        text += QStringLiteral("UnSucessEngine=") + QString::number(record.UnSucessEngine()) + kCrLf;
        text += kCrLf;
        text += kResultHeader + kCrLf;
        for (const clsSubmitResult& result : results)
            text += result.Engine() + u'=' + result.Result() + kCrLf;
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("clsProfile_SaveSubmitResult error: ") + error.description());
        return;
    }
    // The whole-text writer adds the final CR LF, which leaves the file ending in an empty line.
    SaveTextFile(file, text, false);
}

void GetSubmitResult(const QString& webSiteFolder, const QString& url, SubmitResultCollection& results) {
    if (webSiteFolder.isEmpty())
        return;
    const QString file = SubmitResultFile(webSiteFolder, url);
    // A missing file is handled before the read, so a failed read below means a file that exists
    // but cannot be opened, and that is thrown.
    if (!QFileInfo::exists(file))
        return;
    QString error;
    const std::optional<QByteArray> bytes = platform::readFileBytes(file, &error);
    if (!bytes)
        throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                     QStringLiteral("Path/File access error: ") + error, QString());
    // Lines up to and including the result header are skipped; otherwise summary lines such as
    // "Lastsubmit=" would be taken for engines. Once set, the flag stays set to the end of the
    // file.
    bool inResults = false;
    for (const QString& line : platform::splitLines(platform::text::decodeFile(*bytes))) {
        if (!inResults) {
            inResults = line.contains(kResultHeader, Qt::CaseInsensitive);
            continue;
        }
        // The line is split at its first equals sign, so a result may itself contain one: "X=a=b"
        // gives engine "X" and result "a=b".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString engine = platform::Trim(line.left(equals));
        // The caller's collection decides which engines are wanted; stored lines for others are
        // ignored and no record is added. If an engine has several lines, the last one wins.
        if (!results.contains(engine))
            continue;
        results.item(engine).setResult(platform::Trim(line.mid(equals + 1)));
    }
}

} // namespace vl
