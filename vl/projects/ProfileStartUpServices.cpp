#include "vl/projects/ProfileStartUpServices.h"

#include "vl/projects/clsProfile.h"

namespace vl {

void ProfileStartUpServices::convertPreviousProfile(const QString& project, const QString& webSite,
                                                    const QString& previousFile) {
    clsProfile profile;
    profile.Project = project;
    profile.WebSite = webSite;
    profile.ConvertPreviousProfile(previousFile);
    profile.SaveSettings();
}

} // namespace vl
