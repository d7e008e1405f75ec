/*
 * Moves ranking values between the engine collection in memory and the disk: one text file per
 * keyword for the results, one section of the profile document for the selection. Loading
 * overwrites the engines' fields in place; saving first makes the folder chain and then writes.
 * Inside the load and save functions a failure is thrown, usually through fail(), and ends in the
 * catch block that logs it.
 */
#include "vl/ranking/RankingResults.h"

#include "platform/Conversion.h"
#include "platform/Folders.h"
#include "platform/ProfileDocument.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/modRanking.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <exception>

namespace vl {

namespace {

const QString kSeparator = QStringLiteral("#;");
const QString kWebRanking = QStringLiteral("Web Ranking");

[[noreturn]] void fail(int number, const QString& text) {
    throw platform::RuntimeError(number, text, {});
}

// Makes "Projects", the project's and the web site's folders where missing; gives the web-site folder.
QString makeProfileFolders(const clsProfile& profile) {
    // An empty folder means the project or web-site name is not usable, so this is settled before
    // either name goes into a path to be made.
    const QString folder = profile.WebSiteFolder();
    if (folder.isEmpty())
        fail(platform::errors::BadFileNameOrNumber, QStringLiteral("Bad file name"));
    QString path = ProgramFolder();
    // mkdir makes one level only and its parent must exist, so the order is Projects, then
    // project, then web site. It also fails on a folder that is already there, hence the isDir
    // test before it.
    for (const QString& name : {QStringLiteral("Projects"), profile.Project, profile.WebSite}) {
        path += name;
        if (!QFileInfo(path).isDir() && !QDir().mkdir(path))
            fail(platform::errors::PathFileAccessError, QStringLiteral("Path/File access error: ") + path);
        path += u'/';
    }
    return folder;
}

} // namespace

QString RankingResultFile(const clsProfile& profile, const QString& keyword) {
    // The folder text is taken to end with a slash; chopped(1) cuts it off for the lookup of the
    // file name.
    const QString folder = profile.WebSiteFolder();
    const QString name = KeywordFilePart(keyword);
    if (folder.isEmpty() || name.isEmpty())
        return {};
    // Keywords that differ only in case share a file, as they did where file names ignore case.
    return platform::resolveCaseInsensitive(folder.chopped(1), name + QStringLiteral(".wrk"));
}

void ClearRankingResult(RankingEngineCollection& engines) {
    for (const RankingEnginePtr& engine : engines) {
        engine->Count.clear();
        engine->CurPos.clear();
        engine->LastPosition.clear();
        engine->Status.clear();
    }
}

void LoadRankingResult(const clsProfile& profile, const QString& keyword, RankingEngineCollection& engines) {
    // Values of another keyword must never show under this one, whatever the file holds.
    ClearRankingResult(engines);
    try {
        const QString path = RankingResultFile(profile, keyword);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return;
        // The size is tested before reading, so an oversized file is never taken into memory.
        if (QFileInfo(path).size() > kMaxResultFileBytes)
            fail(platform::errors::PathFileAccessError, QStringLiteral("The results file is too large: ") + path);
        QString error;
        const std::optional<QByteArray> bytes = platform::readFileBytes(path, &error);
        if (!bytes)
            fail(platform::errors::PathFileAccessError, error);
        for (const QString& line : platform::splitLines(platform::text::decodeFile(*bytes))) {
            if (line.isEmpty())
                continue;
            // Each field ends with the separator, the last one included: "A#;12#;3#;5#;ok#;"
            // splits into six parts, the sixth empty. Five are enough to fill an engine, so a line
            // without the final separator is read too.
            const QStringList fields = line.split(kSeparator);
            // After an engine data update a file may name engines that are gone: such lines are skipped.
            if (fields.size() < 5 || !engines.contains(fields[0]))
                continue;
            // The contains test above guarantees that the item exists. If two lines name the same
            // engine, the later one wins.
            clsRankingEngine& engine = *engines.item(fields[0]);
            engine.Count = fields[1];
            engine.CurPos = fields[2];
            engine.LastPosition = fields[3];
            engine.Status = fields[4];
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_LoadRankingResult error: ") + platform::describe(e));
    }
}

bool SaveRankingResult(const clsProfile& profile, const QString& keyword, const RankingEngineCollection& engines,
                       QString* file, QString* error) {
    // Past the checks, a failure is one of the write: the caller says it.
    bool writing = false;
    try {
        if (keyword.isEmpty())
            return true;
        if (engines.isEmpty())
            fail(platform::errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        // Separates the two kinds of failure for the catch block: before this point nothing on
        // disk has been touched.
        writing = true;
        // The path is given out before the folders are made, so a caller has it for its message
        // even when making them fails.
        if (file)
            *file = RankingResultFile(profile, keyword);
        makeProfileFolders(profile);
        QStringList lines;
        lines.reserve(engines.count());
        for (const RankingEnginePtr& engine : engines)
            lines << engine->EngineName + kSeparator + engine->Count + kSeparator + engine->CurPos + kSeparator +
                         engine->LastPosition + kSeparator + engine->Status + kSeparator;
        QString why;
        // The path is worked out again here, after the folders have been made.
        if (!platform::writeTextFile(RankingResultFile(profile, keyword), lines.join(QStringLiteral("\r\n")), &why))
            fail(platform::errors::PathFileAccessError, why);
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_SaveRankingResult error: ") + platform::describe(e));
        if (error)
            *error = platform::describe(e);
        // An empty collection fails before `writing` is set, so it gives true although it was
        // logged and `error` was filled. A failure from making the folders onwards gives false.
        return !writing;
    }
}

void LoadSelectedEngine(const clsProfile& profile, RankingEngineCollection& engines) {
    try {
        const QString path = profile.ProfileFile();
        platform::ProfileDocument file;
        // Without a path the document stays unloaded but is still asked for each engine, so
        // selections of an earlier profile are replaced and not kept.
        if (!path.isEmpty())
            file.load(path);
        for (const RankingEnginePtr& engine : engines) {
            // The inner try keeps a bad number to its own engine: 40000 lies above the 16-bit
            // limit of 32767, the conversion throws, `selected` stays 0 and the loop goes on with
            // the next engine.
            qint16 selected = 0;
            try {
                selected = platform::CInt(platform::Val(file.value(kWebRanking, engine->EngineName)));
            } catch (const platform::RuntimeError&) {
                // A number beyond 16 bits selects nothing.
            }
            engine->Selected = selected;
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_LoadSelectedEngine error: ") + platform::describe(e));
    }
}

void SaveSelectedEngine(const clsProfile& profile, const RankingEngineCollection& engines) {
    try {
        if (profile.WebSiteFolder().isEmpty())
            return;
        makeProfileFolders(profile);
        QString error;
        platform::ProfileDocument file(profile.ProfileFile(), &error);
        // Stops before anything is changed: the document also holds other sections, which a commit
        // after a failed read could lose.
        if (!file.isReadable())
            fail(platform::errors::PathFileAccessError, error);
        // The old section goes first, so that keys of engines no longer in the collection do not
        // stay behind.
        if (!file.removeSection(kWebRanking, &error))
            fail(platform::errors::PathFileAccessError, error);
        for (const RankingEnginePtr& engine : engines)
            if (!file.setValue(kWebRanking, engine->EngineName, QString::number(engine->Selected), &error))
                fail(platform::errors::PathFileAccessError, error);
        // Reached only when the removal and every key succeeded; a failure before it throws past
        // the commit.
        if (!file.commit(&error))
            fail(platform::errors::PathFileAccessError, error);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_SaveSelectedEngine error: ") + platform::describe(e));
    }
}

} // namespace vl
