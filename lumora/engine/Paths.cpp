#include "lumora/engine/Paths.h"

#include "platform/Folders.h"

namespace lumora {

QString programFolder() {
    return platform::programFolder(QStringLiteral("lumora"));
}

QString accountsFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("/Accounts");
}

QString accountFolderPath(const QString& programFolder, const QString& accountFolder) {
    if (accountFolder.isEmpty() || accountFolder == u"." || accountFolder == u".." || accountFolder.contains(u'/') ||
        accountFolder.contains(u'\\') || accountFolder.contains(QChar(0)))
        return {};
    return accountsFolder(programFolder) + u'/' + accountFolder;
}

} // namespace lumora
