/*
 * Turns the kit's stored paths and program names into paths on disk, with one process-wide folder
 * override deciding where programs are found.
 */
#include "kit/core/KitDir.h"

#include "platform/Folders.h"

#include <QCoreApplication>

namespace kit {

namespace {
QString& programFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString KitDir() {
    return platform::programFolder(QStringLiteral("kit"));
}

QString KitPath(const QString& stored) {
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Tests `stored`, not the converted `path`: "\a\b.ini" goes below the kit folder, "/a/b.ini"
    // stays absolute.
    if (stored.startsWith(QLatin1Char('\\')))
        return KitDir() + path;
    return path;
}

QString KitProgram(const QString& name) {
    const QString& folder = programFolderOverride();
    return (folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder) + QLatin1Char('/') + name;
}

void SetKitProgramFolder(const QString& path) {
    programFolderOverride() = path;
}

} // namespace kit
