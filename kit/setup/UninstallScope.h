#pragma once

#include <QString>
#include <QStringList>

// Which paths of a setup log an uninstall may remove. A log is a plain file in the install folder, so
// anyone who can write there can make it name any file; the uninstaller therefore removes only what
// lies where the setter puts things: the install folder (itself and below), the Start-menu folder the
// log records (itself and below) and, for the desktop link, the entries directly in the desktop folder.
namespace kit {

// The install folder handed to the uninstaller: everything between the first double quote and the next
// one (a "/" or "\" before the closing quote belongs to the folder); an argument without quotes is
// taken whole.
QString UninstallFolderFromArgument(const QString& argument);

class TUninstallScope {
public:
    // `logLines` are the setup log's lines; the Start-menu folder is taken from them: the first
    // "DIRECTORY=" entry below `programsFolder`, else the folder of the first "LINK=" entry below it.
    TUninstallScope(const QString& installFolder, const QStringList& logLines, const QString& programsFolder,
                    const QString& desktopFolder);

    // True when `path` is absolute, holds no "." or ".." part and lies in one of the three places.
    // Only the text is judged: see AllowsOnDisk for what the file system adds.
    bool Allows(const QString& path) const;

    // Allows(path), and the folder holding `path` really lies in that place: a symbolic link to
    // elsewhere on the way (not as the last part, which is removed as a link) makes it false. A path
    // whose folder does not exist is allowed (there is nothing to remove).
    bool AllowsOnDisk(const QString& path) const;

    const QString& InstallFolder() const { return m_install; }
    const QString& StartMenuFolder() const { return m_startMenu; } // "" when the log records none
    const QString& DesktopFolder() const { return m_desktop; }

private:
    enum class Place { None, Install, StartMenu, Desktop };
    Place placeOf(const QString& path) const;

    QString m_install;   // cleaned, no trailing "/"; "" when unusable
    QString m_startMenu; // the same
    QString m_desktop;   // the same
};

} // namespace kit
