/*
 * Builds the client's folder paths and seeds the program folder with the built dictionary. The
 * account paths are plain string work, while programFolder looks at the disk on each call and may
 * write there.
 */
#include "lumora/engine/Paths.h"

#include "lumora/engine/Dictionary.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Folders.h"

#include <QFileInfo>

#ifndef LUMORA_BUILT_DATA_DIR
#define LUMORA_BUILT_DATA_DIR ""
#endif

namespace lumora {

namespace {
// Like the read-only data, a built file is copied in when missing; a present file is never replaced.
void seedBuiltFiles(const QString& folder) {
    for (const QString& name : {kDictionaryFile}) {
        const QString target = folder + u'/' + name;
        const QString source = builtDataFile(name);
        QByteArray bytes;
        // Once the target exists, later calls stop here without reading the source again.
        if (source.isEmpty() || QFileInfo::exists(target) ||
            loadStoreBounded(source, bytes, kDictionaryMaxStoreBytes) != StoreLoad::Read)
            continue;
        saveStore(target, bytes);
    }
}
} // namespace

QString programFolder() {
    const QString folder = platform::programFolder(QStringLiteral("lumora"));
    seedBuiltFiles(folder);
    return folder;
}

QString builtDataFile(const QString& name) {
    const QString installed = platform::dataFolder(QStringLiteral("lumora")) + u'/' + name;
    if (QFileInfo::exists(installed))
        return installed;
    const QString built = QStringLiteral(LUMORA_BUILT_DATA_DIR "/") + name;
    // With no build folder set, the path above would start at the file system's root, so it is
    // dropped.
    return QStringLiteral(LUMORA_BUILT_DATA_DIR).isEmpty() || !QFileInfo::exists(built) ? QString() : built;
}

QString accountsFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("/Accounts");
}

QString accountFolderPath(const QString& programFolder, const QString& accountFolder) {
    // A zero character would end the path early in system calls. Test for the empty result before
    // appending a file name, or the path starts at the root.
    if (accountFolder.isEmpty() || accountFolder == u"." || accountFolder == u".." || accountFolder.contains(u'/') ||
        accountFolder.contains(u'\\') || accountFolder.contains(QChar(0)))
        return {};
    return accountsFolder(programFolder) + u'/' + accountFolder;
}

} // namespace lumora
