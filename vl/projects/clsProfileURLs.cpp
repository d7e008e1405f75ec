#include "platform/DateTime.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/clsProfileFiles.h"
#include "vl/projects/clsURL.h"

#include <QFileInfo>

namespace vl {

using namespace profilefiles;

// The list and its ".web" summaries are kept by the URL module; the profile hands it its folder.
void clsProfile::SaveURLs() {
    if (Project.isEmpty() || WebSite.isEmpty())
        return;
    if (!hasNames()) {
        WriteErrorLog("clsProfile_SaveURLs error: Invalid project or web-site name: \"" + Project + "\" / \"" +
                      WebSite + "\"");
        return;
    }
    makeFolders();
    vl::SaveURLs(WebSiteFolder(), URL);
}

std::optional<URLCollection> clsProfile::loadURLs() {
    if (!hasNames())
        return std::nullopt;
    return vl::loadURLs(WebSiteFolder());
}

} // namespace vl
