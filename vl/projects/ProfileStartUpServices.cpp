/*
 * Turns an earlier profile file into a saved profile and settles the saves that were interrupted,
 * folder by folder. Both jobs rest on clsProfile, whose false result is turned here into a thrown
 * error.
 */
#include "vl/projects/ProfileStartUpServices.h"

#include "platform/RuntimeError.h"
#include "vl/projects/clsProfile.h"

#include <QDir>
#include <QFileInfo>

namespace vl {

void ProfileStartUpServices::convertPreviousProfile(const QString& project, const QString& webSite,
                                                    const QString& previousFile) {
    clsProfile profile;
    profile.Project = project;
    profile.WebSite = webSite;
    profile.ConvertPreviousProfile(previousFile);
    // SaveSettings reports failure by its result, with the reason in LastError; the throw carries
    // that reason on to the start-up code.
    if (!profile.SaveSettings())
        throw platform::RuntimeError(
            platform::errors::PathFileAccessError,
            QStringLiteral("the web site profile '%1' of the project '%2' could not be saved: %3")
                .arg(webSite, project, profile.LastError()),
            {});
}

QStringList ProfileStartUpServices::settleProfileSaves(const QString& programFolder) {
    QStringList said;
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden;
    // "Projects" is appended directly, so the folder passed in must end with a separator. Links
    // are not followed.
    for (const QFileInfo& project : QDir(programFolder + QStringLiteral("Projects")).entryInfoList(folders))
        for (const QFileInfo& site : QDir(project.filePath()).entryInfoList(folders))
            if (const QString settled = clsProfile::SettleEngineSelection(site.filePath() + u'/'); !settled.isEmpty())
                said << settled;
    return said;
}

} // namespace vl
