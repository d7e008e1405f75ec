/*
 * Turns stored kit paths with backslashes into slash paths, reading a leading backslash as the kit
 * folder itself.
 */
#include "kit/skin/KitDir.h"

#include "platform/Folders.h"

namespace kit {

QString KitDir() {
    return platform::programFolder(QStringLiteral("kit"));
}

QString KitPath(const QString& stored) {
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (stored.startsWith(QLatin1Char('\\')))
        return KitDir() + path;
    return path;
}

} // namespace kit
