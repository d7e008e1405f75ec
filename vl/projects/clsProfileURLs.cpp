#include "platform/DateTime.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/clsProfileFiles.h"
#include "vl/projects/clsProfileURLRecord.h"

#include <QFileInfo>

namespace vl {

using namespace profilefiles;

void clsProfile::SaveURLs() {
    if (Project.isEmpty() || WebSite.isEmpty())
        return;
    if (!hasNames()) {
        WriteErrorLog("clsProfile_SaveURLs error: Invalid project or web-site name: \"" + Project + "\" / \"" +
                      WebSite + "\"");
        return;
    }
    try {
        makeFolders();
        const QString file = ProfileFile();
        deleteSection(file, "URL");
        if (!URL)
            throw objectNotSet();
        int i = 0;
        for (const auto& record : *URL) {
            if (!record)
                throw objectNotSet();
            writeValue(file, "URL", QString::number(++i), record->URL);
        }
        writeValue(file, "URL", "NumURL", QString::number(i));
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_SaveURLs error: " + e.description());
    }
}

std::optional<URLCollection> clsProfile::loadURLs() {
    if (!hasNames() || !QFileInfo(ProfileFile()).isFile())
        return std::nullopt;
    try {
        const QString file = ProfileFile();
        URLCollection records;
        const int count = readNumber(file, "URL", "NumURL");
        for (int i = 1; i <= count; ++i) {
            const QString url = ReadIniValue(file, "URL", QString::number(i));
            if (url.isEmpty() || records.contains(url))
                continue;
            auto record = std::make_shared<clsURL>();
            record->URL = url;
            const QString summary = WebSiteFolder() + convertURLtoLocalFile(url) + ".web";
            const QString last = ReadIniValue(summary, "Summary", "Lastsubmit");
            record->Lastsubmit = platform::IsDate(last) ? last : QString();
            record->SucessEngine = readNumber(summary, "Summary", "SucessEngine");
            record->UnSucessEngine = readNumber(summary, "Summary", "UnSucessEngine");
            records.add(record, url);
        }
        return records;
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_loadURLs error: " + e.description());
        return std::nullopt;
    }
}

} // namespace vl
