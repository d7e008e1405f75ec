/*
 * Loads and saves one account's store files by name. Loading and writing both get their path from
 * checkedPath, whose empty result stands for an unusable account folder name and ends the call
 * before any file is touched. A refused load leaves the file in place; the caller carries that
 * fact in keepRefused to the next write, which sets the old file aside before replacing it.
 */
#include "lumora/engine/AccountFiles.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/StoreIO.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace lumora {

namespace {
QString checkedPath(const QString& programFolder, const QString& accountFolder, const QString& fileName) {
    const QString folder = accountFolderPath(programFolder, accountFolder);
    return folder.isEmpty() ? QString() : folder + u'/' + fileName;
}
} // namespace

QString accountFilePath(const QString& programFolder, const QString& accountFolder, const QString& fileName) {
    return accountsFolder(programFolder) + u'/' + accountFolder + u'/' + fileName;
}

StoreFileLoad loadAccountStore(const QString& programFolder, const QString& accountFolder, const QString& fileName,
                               const std::function<bool(const QByteArray&)>& parse) {
    const QString path = checkedPath(programFolder, accountFolder, fileName);
    if (path.isEmpty())
        return StoreFileLoad::Missing;
    QByteArray bytes;
    const StoreLoad load = loadStoreBounded(path, bytes);
    if (load == StoreLoad::Missing)
        return StoreFileLoad::Missing;
    // The parser runs only on bytes that were read whole; a failed read and a rejected parse both
    // fall through to the same box.
    if (load == StoreLoad::Read && parse(bytes))
        return StoreFileLoad::Read;
    showOutOfDateOrCorrupt(fileName);
    return StoreFileLoad::Refused;
}

bool writeAccountStore(const QString& programFolder, const QString& accountFolder, const QString& fileName,
                       const QByteArray& bytes, bool& keepRefused) {
    const QString path = checkedPath(programFolder, accountFolder, fileName);
    if (path.isEmpty())
        return false;
    if (keepRefused && QFileInfo(path).isFile()) {
        const QString copy = path + QStringLiteral(".damaged");
        // QFile::copy does not overwrite, so an earlier copy has to go first or the copy would
        // fail and block the save.
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            return false;
    }
    if (!saveStore(path, bytes))
        return false;
    // Cleared only after a successful save, so a failed attempt still makes the copy next time.
    keepRefused = false;
    return true;
}

int saveAccountStore(const QString& programFolder, const QString& accountFolder, const QString& fileName,
                     const QByteArray& bytes, bool& keepRefused) {
    // Reset so that the box is not given an error number left by an earlier, unrelated call.
    errno = 0;
    if (writeAccountStore(programFolder, accountFolder, fileName, bytes, keepRefused))
        return 1;
    showCouldntSave(accountFilePath(programFolder, accountFolder, fileName), errno);
    return 0;
}

} // namespace lumora
