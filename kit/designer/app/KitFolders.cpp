/*
 * Empties a folder under the kit folder: both paths are made absolute and cleaned, then compared
 * as text, before anything is deleted.
 */
#include "kit/designer/app/KitFolders.h"

#include "kit/core/KitUtils.h"

#include <QDir>
#include <QFileInfo>

namespace kit {

bool IsInsideKitFolder(const QString& kitDir, const QString& path) {
    if (kitDir.isEmpty() || path.isEmpty())
        return false;
    const QString kit = QDir::cleanPath(QFileInfo(kitDir).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps neighbours out: for the kit C:/Kit, neither C:/Kit2/a nor C:/Kit
    // itself starts with C:/Kit/, but C:/Kit/temp does.
    return target.startsWith(kit + QLatin1Char('/'));
}

void RenewKitFolder(const QString& kitDir, const QString& name) {
    const QString folder = QDir::cleanPath(kitDir + QLatin1Char('/') + name);
    // Deleting never follows a link (a linked folder goes as a link), so the spelling decides.
    if (QDir::isAbsolutePath(name) || !IsInsideKitFolder(kitDir, folder))
        throw KitError(QStringLiteral("Refused to delete a folder outside the kit folder: ") + folder);
    DeleteDirectory(folder);
    if (!QDir().mkpath(folder))
        throw KitError(QStringLiteral("Cannot create the folder ") + folder);
}

} // namespace kit
