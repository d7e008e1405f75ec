/*
 * Reads the engine data file, an ini-style text, into a collection of engine records, and derives
 * the folder and file names that ranking reports use. The read walks two levels of numbered keys:
 * the "Markets" section lists market names, each market's section lists engine names, and
 * readEngine fills one record from the section an engine name leads to. LoadRankingEngine adds the
 * user's message to ReadRankingEngines, which reports by result value alone. RankingReportFolder
 * and MakeRankingReportFolder spell out the same path separately, so a change to one has to be
 * made in the other.
 */
#include "vl/ranking/modRanking.h"

#include "platform/Conversion.h"
#include "platform/MessageBox.h"
#include "platform/ProfileDocument.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"

#include <QDir>
#include <QFileInfo>

namespace vl {

namespace {

void showCorruptEngineFile() {
    const LanguageSection text(QStringLiteral("frmZevIdidide"));
    platform::messageBox(text(QStringLiteral("Msg106"),
                              QStringLiteral("Engine data file is corrupted or missing, you need to download the "
                                             "new Engine Data file from our web server by clicking the "
                                             "'File/Update Engine Data' menu item from the main menu bar and "
                                             "follow the instructions on the screen.")),
                         platform::vbInformation, QStringLiteral("Error"));
}

// The section is looked up by the name exactly as listed, while EngineName takes the trimmed form.
// Every value is trimmed as well, so blanks around a marker string in the file are not part of the
// marker.
RankingEnginePtr readEngine(const platform::ProfileDocument& file, const QString& listedName, bool searchPrefixes) {
    auto e = std::make_shared<clsRankingEngine>();
    e->EngineName = platform::Trim(listedName);
    const auto value = [&](const char* key) {
        return platform::Trim(ReadIniValue(file, listedName, QLatin1String(key)));
    };
    e->EngineKey = value("EngineKey");
    e->URL = value("EngineURL");
    e->PostData = value("PostString");
    e->SubmitMethod = value("SubmitMethod");
    e->ResultStartString = value("ResultStartString");
    e->ResultEndString = value("ResultEndString");
    e->SectionStart = value("Sectionstart");
    e->SectionEnd = value("SectionEnd");
    e->LinkType = value("LinkType");
    e->NextPage1 = value("NextPage1");
    e->NextPage2 = value("NextPage2");
    e->NextPage3 = value("NextPage3");
    e->NextPage4 = value("NextPage4");
    e->beginTitle = value("beginTitle");
    e->endTitle = value("endTitle");
    e->beginURL = value("beginURL");
    e->endURL = value("endURL");
    e->beginMatches = value("beginMatches");
    e->endMatches = value("endMatches");
    e->QueryKeyword1 = value("QueryKeyword1");
    e->QueryKeyword2 = value("QueryKeyword2");
    if (searchPrefixes) {
        e->URLVisibility = value("URLVisibility");
        e->LinkPopularity = value("LinkPopularity");
    }
    return e;
}

} // namespace

EngineFileResult ReadRankingEngines(RankingEngineCollection& engines, const QString& engineFile, bool searchPrefixes) {
    const QString path = engineFile.isEmpty() ? g_sRankingEngineFile : engineFile;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return EngineFileResult::Missing;
    // Cleared only once the file is known to exist. Without this, a second load into the same
    // collection would meet its own old names as duplicates and end as Broken.
    engines = RankingEngineCollection();
    try {
        QString error;
        const platform::ProfileDocument file(path, &error);
        if (!file.isReadable())
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
        // Lists end at their first empty key: a gap in the numbering ends them.
        for (int a = 1;; ++a) {
            const QString market = ReadIniValue(file, QStringLiteral("Markets"), QString::number(a));
            // The one way to Complete. If key 1 already reads as empty, the result is Complete
            // with an empty collection.
            if (market.isEmpty())
                return EngineFileResult::Complete;
            for (int b = 1;; ++b) {
                const QString name = ReadIniValue(file, market, QString::number(b));
                if (name.isEmpty())
                    break;
                RankingEnginePtr engine = readEngine(file, name, searchPrefixes);
                // Copied before the call: function arguments have no fixed order, so the name
                // might otherwise be read from a pointer already moved away.
                const QString key = engine->EngineName;
                engines.add(std::move(engine), key); // a name met twice throws: the file is corrupt
            }
        }
    } catch (const std::exception&) {
        return EngineFileResult::Broken;
    }
}

bool LoadRankingEngine(RankingEngineCollection& engines, const QString& engineFile) {
    if (ReadRankingEngines(engines, engineFile) == EngineFileResult::Complete)
        return true;
    showCorruptEngineFile();
    return false;
}

QString SafePathComponent(const QString& name) {
    QString safe = name;
    for (QChar& c : safe) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    // "..": 2 dots of 2 characters, so it becomes "__"; "a..": 2 of 3, so it stays. An empty name
    // stays empty.
    if (!safe.isEmpty() && safe.count(u'.') == safe.size())
        safe.fill(u'_');
    return safe;
}

QString KeywordFilePart(const QString& keyword) {
    // Cut first, then replaced: 50 dots followed by a word are cut to dots only and become 50
    // underscores, which the other order would miss.
    return SafePathComponent(keyword.left(50));
}

qint16 LinksPerEngine(const clsProfile& profile) {
    return profile.NumLinks > 0 ? profile.NumLinks : qint16(10);
}

QString RankingReportFolder(const clsProfile& profile) {
    return ProgramFolder() + QStringLiteral("Reports/") + SafePathComponent(profile.Project) + u'/' +
           SafePathComponent(profile.WebSite) + QStringLiteral("/ZevIdidide/");
}

QString MakeRankingReportFolder(const clsProfile& profile) {
    QString folder = ProgramFolder();
    for (const QString& name : {QStringLiteral("Reports"), SafePathComponent(profile.Project),
                                SafePathComponent(profile.WebSite), QStringLiteral("ZevIdidide")}) {
        folder += name;
        // mkdir makes a single level and also fails for a folder that is already there, hence the
        // walk from the top down and the isDir test before it.
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            throw platform::RuntimeError(platform::errors::PathNotFound, QStringLiteral("Path not found: ") + folder,
                                         {});
        folder += u'/';
    }
    return folder;
}

} // namespace vl
