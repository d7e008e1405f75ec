#include "vl/projects/ProfileStartUpServices.h"

#include "platform/Folders.h"
#include "vl/projects/clsProfile.h"

namespace vl {

void ProfileStartUpServices::convertPreviousProfile(const QString& project, const QString& webSite,
                                                    const QString& previousFile) {
    QString path = previousFile;
    path.replace(u'\\', u'/');
    path = platform::resolvePathCaseInsensitive(path);

    clsProfile profile;
    profile.Project = project;
    profile.WebSite = webSite;
    profile.ConvertPreviousProfile(path);
    profile.SaveSettings();
}

} // namespace vl
