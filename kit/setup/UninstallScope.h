#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Which paths of a setup log an uninstall may remove. A log is a plain file in the install folder, so
// anyone who can write there can make it name any file; the uninstaller therefore removes only what
// the setter makes: everything in the install folder (itself and below); in the Start-menu folder the
// entries the setter writes there and the folder itself when the log records its making; on the desktop
// the one entry named after the program, never when the desktop is the home folder; that entry elsewhere
// while it still starts this install (the desktop folder may have moved since), but only in a folder of the
// user's own that no one else may write to, never right in the home folder (compared as it is on disk), in the
// user's named folders for files (documents, downloads...) nor in the config, data or cache folders other than
// the menu folder; and the empty folders above the install folder that the install made. An entry outside the install
// folder goes only when its command (its "Exec=" line) starts a program of the install folder. The folders the system
// keeps for the user (the home, desktop, menu, programs, autostart and XDG folders) are never removed, whatever the log
// says. Nothing is removed through a link on the way unless the log records that the install went through it
// ("FOLDERLINK=") and it still leads to the folder it led to then.
namespace kit {

// Every symbolic link on the way to `path`, the path itself included, outermost first. The parts are looked
// at as LinkOnTheWay looks at them (below the home folder for a path in it, else below the root), each
// without following it but through the links before it; the walk stops at the first part that is missing.
QStringList LinksOnTheWay(const QString& path);

// The current user's desktop folder and start-menu programs folder, as the setter puts entries there (the
// store's "Shell Folders" value when someone set one, else the XDG folder), found without making them: a
// folder made on the way would land wherever a link leads.
QString DesktopFolderPath();
QString ProgramsFolderPath();

// The install folder handed to the uninstaller as its one argument, taken whole (the first run hands it so, and
// a launcher hands a quoted one unquoted). An argument in double quotes, as earlier runs handed it, is read
// without them where no other quote is in it. nullopt with `error` for anything else: no argument or more than
// one, a path that is not absolute, quotes that do not hold one path; nothing is ever cut from it.
std::optional<QString> UninstallFolderFromArguments(const QStringList& arguments, QString* error = nullptr);

// The uninstall entry's command for the Uninstall program `program`: its path as one quoted argument by the
// desktop entry's Exec rules.
QString UninstallCommand(const QString& program);
// The Uninstall program an uninstall entry's command starts, read by the same rules; a command of earlier
// installs (the path in double quotes, nothing escaped) where that reading is the only one. nullopt for a
// command that cannot be read whole as one program.
std::optional<QString> UninstallCommandProgram(const QString& command);

// The file name of the menu or desktop entry the setter writes for `name`: a "/" in the name must not
// put it into another folder.
QString ShortcutFileName(const QString& name);

class TUninstallScope {
public:
    // `logLines` are the setup log's lines. The program's name is the "NAME=" line's. The install folder is
    // `installFolder` as the log spells it: when no logged path lies in it, the logged folder that is the same
    // folder on disk (reached through a link, say; see UnreachableLink), never a link itself unless the log
    // records that the install went through it and it still leads there. The Start-menu
    // folder is a folder right in `programsFolder` that a "LINK=" entry lies in: one that a "DIRECTORY="
    // entry records as made before one that was there before the install, and among those first one
    // whose entry on disk starts the install; without one there (the programs folder set elsewhere since), the
    // folder the log records Uninstall's own entry in while that entry, or the program's there, starts the install.
    TUninstallScope(const QString& installFolder, const QStringList& logLines, const QString& programsFolder,
                    const QString& desktopFolder);

    // True when `path` is absolute, holds no "." or ".." part and is the install folder or below it, the
    // Start-menu folder (when the log records its making) or an entry right in it, the desktop entry
    // "<name>.desktop", or an entry of that name elsewhere but right in the home folder or in the config, data
    // or cache folders. Only the path is judged: see AllowsOnDisk for what the file system adds (for an entry
    // elsewhere, a folder of the user's own, writable by no one else, outside the user's named folders).
    bool Allows(const QString& path) const;

    // Allows(path), and the folder holding `path` really lies in that place: a symbolic link on the way that
    // UnreachableLink names (not as the last part, which is removed as a link) makes it false. A menu or
    // desktop entry must be a plain file whose command starts a program of the install folder. A folder the
    // system keeps for the user (desktop, menu, programs, autostart, XDG folders) is refused. A link standing as the
    // install, Start-menu or desktop folder itself is refused. A path that does not exist is allowed (there is nothing
    // to remove).
    // `realFolder` receives the folder holding `path` as it was judged on disk, with no link in it ("" where
    // there is nothing to remove): what is removed is removed there, so that a link put on the way later is not
    // followed.
    bool AllowsOnDisk(const QString& path, QString* realFolder = nullptr) const;

    // A folder above the install folder (never the home folder nor one above it, nor another folder the system
    // keeps for the user), not a link, and outside the home folder the user's own and not right in the root: one
    // the install may have made on the way, removed only when empty.
    bool AllowsFolderAbove(const QString& path) const;

    // True for a folder the system keeps for the user (home, desktop, menu, programs, autostart, XDG folders),
    // as given or where it leads on disk: never removed, whoever made it.
    bool IsSystemFolder(const QString& path) const;

    // The first link on the way to `path` (itself included) that the install did not go through, or that
    // leads elsewhere now than it did then; "" when there is none.
    QString UnreachableLink(const QString& path) const;
    // The links that keep logged entries of the install's places from being reached as at install, each once.
    QStringList UnreachableLinks(const QStringList& logLines) const;

    // The folder of the Uninstall program the log records when nothing the log records lies in the install
    // folder (the install was moved away from it, without a link left behind); "" otherwise.
    QString InstalledElsewhere(const QStringList& logLines) const;
    // The folder of the Uninstall program the log records when it records one and none in the install folder:
    // the log is another install's; "" otherwise.
    QString UninstallElsewhere(const QStringList& logLines) const;

    // The entry's command (its "Exec=" lines) starts a program of the install folder (or opens a file there).
    bool StartsInstall(const QString& entry) const { return startsInstall(entry); }

    const QString& InstallFolder() const { return m_install; }
    const QString& StartMenuFolder() const { return m_startMenu; } // "" when the log records none
    const QString& DesktopFolder() const { return m_desktop; }     // "" when the desktop is the home folder

private:
    struct SystemFolders; // the folders the system keeps for the user, as they are when the scope is made
    enum class Place { None, Install, StartMenu, Desktop, Entry };
    Place placeOf(const QString& path) const;
    // The entry's command starts a program of the install folder (or opens a file there).
    bool startsInstall(const QString& entry) const;

    QString m_install;   // cleaned, no trailing "/"; "" when unusable
    QString m_startMenu; // the same
    QString m_desktop;   // the same
    QString m_name;      // the program's name from the log
    bool m_startMenuMade = false;
    QMap<QString, QString> m_folderLinks; // link -> the folder it led to at install
    std::shared_ptr<const SystemFolders> m_system;
};

} // namespace kit
