/*
 * Returns the entry point from the first candidate that loads and has it; failures are reported
 * only when none does.
 */
#include "platform/Modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace platform {

QFunctionPointer loadModuleEntry(const QString& fileName, const char* entry, const QString& builtPath, QString* error) {
    // For a program in /opt/bin the cleaned path is /opt/lib/orvel/ plus `fileName`.
    QStringList candidates{
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/orvel/") + fileName)};
    if (!builtPath.isEmpty())
        candidates << builtPath;
    QStringList reasons;
    for (const QString& path : candidates) {
        // A missing file leaves no reason, so an empty list below means no candidate exists.
        if (!QFileInfo(path).isFile())
            continue;
        // Destroying a QLibrary does not unload the module, so the returned pointer outlives this
        // object.
        QLibrary library(path);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            reasons << library.errorString();
            continue;
        }
        if (QFunctionPointer function = library.resolve(entry))
            return function;
        reasons << QStringLiteral("%1 has no entry point %2").arg(path, QLatin1String(entry));
    }
    if (error)
        *error = reasons.isEmpty() ? QStringLiteral("%1 is not installed").arg(fileName) : reasons.join(u'\n');
    return nullptr;
}

} // namespace platform
