/*
 * Reads an account's store file whole within a size bound, and writes one back over the old file.
 * The reader only reports Missing, Refused or Read; it neither parses nor shows a box, so the
 * caller calls showStoreCorrupt itself. The write takes an optional flag telling it that the file
 * on disk was refused and must be copied aside first.
 */
#include "lumora/engine/AccountStore.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/StoreIO.h"

#include <QFile>
#include <QFileInfo>

namespace lumora {

QString accountFilePath(const QString& programFolder, const QString& accountFolder, const QString& fileName) {
    return programFolder + QStringLiteral("/Accounts/") + accountFolder + QLatin1Char('/') + fileName;
}

StoreFileRead readAccountStore(const QString& path) {
    StoreFileRead result;
    const QFileInfo info(path);
    // Missing is the default state, so an absent file is no error and stays apart from a refused
    // one.
    if (!info.exists())
        return result;
    // A folder, or a file too large to be one of ours, is never read into memory.
    if (!info.isFile() || info.size() > kMaxAccountStoreBytes) {
        result.state = StoreFileRead::State::Refused;
        return result;
    }
    auto bytes = loadStore(path);
    if (!bytes) {
        result.state = StoreFileRead::State::Refused;
        return result;
    }
    if (bytes->size() > kMaxAccountStoreBytes) { // grew between the look and the read
        result.state = StoreFileRead::State::Refused;
        return result;
    }
    result.state = StoreFileRead::State::Read;
    result.bytes = std::move(*bytes);
    return result;
}

void showStoreCorrupt(const QString& fileName) {
    showMessage(QStringLiteral("Lumora Email"),
                QStringLiteral("This file appears to be out of date or corrupt:\n\n    ") + fileName,
                MessageIcon::Warning);
}

bool writeAccountStore(const QString& path, const QByteArray& bytes, bool* keepRefused) {
    if (keepRefused && *keepRefused && QFileInfo(path).isFile()) {
        const QString copy = path + QStringLiteral(".damaged");
        QFile::remove(copy);
        // Without the copy the write stops here, before saveStore can replace the only version of
        // the refused file.
        if (!QFile::copy(path, copy))
            return false;
    }
    if (!saveStore(path, bytes))
        return false;
    // The flag drops only once the new file is saved; after a failure the next write copies again.
    if (keepRefused)
        *keepRefused = false;
    return true;
}

} // namespace lumora
