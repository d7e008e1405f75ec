#include "lumora/engine/AccountFiles.h"

#include "lumora/engine/Paths.h"
#include "lumora/engine/StoreIO.h"

#include <QFile>
#include <QFileInfo>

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

StoreFileRead readAccountStore(const QString& programFolder, const QString& accountFolder, const QString& fileName) {
    StoreFileRead result;
    const QString path = checkedPath(programFolder, accountFolder, fileName);
    if (path.isEmpty())
        return result;
    switch (loadStoreBounded(path, result.bytes)) {
    case StoreLoad::Read:
        result.state = StoreFileRead::State::Read;
        break;
    case StoreLoad::Missing:
        break;
    case StoreLoad::TooLarge:
    case StoreLoad::Unreadable:
        result.state = StoreFileRead::State::Refused;
        break;
    }
    return result;
}

bool writeAccountStore(const QString& programFolder, const QString& accountFolder, const QString& fileName,
                       const QByteArray& bytes, bool& keepRefused) {
    const QString path = checkedPath(programFolder, accountFolder, fileName);
    if (path.isEmpty())
        return false;
    if (keepRefused && QFileInfo(path).isFile()) {
        const QString copy = path + QStringLiteral(".damaged");
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            return false;
    }
    if (!saveStore(path, bytes))
        return false;
    keepRefused = false;
    return true;
}

} // namespace lumora
