#include "kit/setup/UninstallScope.h"

#include "kit/setup/SetupLogBook.h"
#include "kit/skin/KeyValue.h"

#include <QDir>
#include <QFileInfo>

namespace kit {

namespace {

// An absolute path with no "." or ".." parts, cleaned of doubled and trailing separators; "" for any
// other path. "/" itself is refused: no place may be the whole file system.
QString plainAbsolute(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

bool isBelow(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.size() > folder.size() + 1 && path.startsWith(folder) &&
           path.at(folder.size()) == QLatin1Char('/');
}

QString parentOf(const QString& path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

} // namespace

QString UninstallFolderFromArgument(const QString& argument) {
    const qsizetype open = argument.indexOf(QLatin1Char('"'));
    if (open < 0)
        return argument;
    const qsizetype close = argument.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? argument.mid(open + 1) : argument.mid(open + 1, close - open - 1);
}

TUninstallScope::TUninstallScope(const QString& installFolder, const QStringList& logLines,
                                 const QString& programsFolder, const QString& desktopFolder)
    : m_install(plainAbsolute(installFolder)), m_desktop(plainAbsolute(desktopFolder)) {
    const QString programs = plainAbsolute(programsFolder);
    if (programs.isEmpty())
        return;
    QString fromLink;
    for (const QString& line : logLines) {
        const QString key = GetKey(line);
        const QString path = plainAbsolute(GetValue(line));
        if (!isBelow(path, programs))
            continue;
        if (key == QLatin1String("DIRECTORY")) {
            m_startMenu = path;
            return;
        }
        if (key == QLatin1String("LINK") && fromLink.isEmpty() && isBelow(parentOf(path), programs))
            fromLink = parentOf(path);
    }
    m_startMenu = fromLink;
}

TUninstallScope::Place TUninstallScope::placeOf(const QString& path) const {
    const QString plain = plainAbsolute(path);
    if (plain.isEmpty())
        return Place::None;
    if (!m_install.isEmpty() && (plain == m_install || isBelow(plain, m_install)))
        return Place::Install;
    if (!m_startMenu.isEmpty() && (plain == m_startMenu || isBelow(plain, m_startMenu)))
        return Place::StartMenu;
    if (!m_desktop.isEmpty() && parentOf(plain) == m_desktop)
        return Place::Desktop;
    return Place::None;
}

bool TUninstallScope::Allows(const QString& path) const {
    return placeOf(path) != Place::None;
}

bool TUninstallScope::AllowsOnDisk(const QString& path) const {
    const Place place = placeOf(path);
    if (place == Place::None)
        return false;
    const QString plain = plainAbsolute(path);
    const QString root = place == Place::Install ? m_install : place == Place::StartMenu ? m_startMenu : m_desktop;
    // A folder is removed with rmdir, which never follows a link: the root itself needs no check.
    if (plain == root)
        return true;
    const QString folder = parentOf(plain);
    if (!QFileInfo::exists(folder))
        return true;
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    return !realRoot.isEmpty() && (realFolder == realRoot || isBelow(realFolder, realRoot));
}

} // namespace kit
