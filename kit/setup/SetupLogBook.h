#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The record of an install: every folder, file and shortcut the setter made, written into the install
// folder as "setup.log", and the uninstall entry under HKEY_LOCAL_MACHINE that announces the program.
//
// "setup.log" is UTF-8 text (platform/Text.h), every line ended by CR LF:
//     SetupLOG
//     NAME=<display name>
//     KEY=<key>
//     LINK=|COPYFILE=|DIRECTORY=<full path>     one per line, newest first
//     FOLDERLINK=<link>/<folder>                 a link on the way that the user let the install go through,
//                                                and the folder it led to (FolderLinkValue)
// Readers pass over a kind of line they do not know.
namespace kit {

// The file name the setter writes; readers find it whatever its case.
inline constexpr char kSetupLogName[] = "setup.log";
// The uninstaller's file name in the install folder.
inline constexpr char kUninstallProgramName[] = "Uninstall";
// Logs bigger than this are not read: an install logs a few hundred lines.
inline constexpr qint64 kMaxSetupLogBytes = 4 * 1024 * 1024;

// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\" followed by `key`: the uninstall entry's key
// under HKEY_LOCAL_MACHINE. A key holding "\" names a nested key.
QString UninstallKeyPath(const QString& key);

// The value of a "FOLDERLINK=" line: the link and the folder it leads to, both absolute and clean, joined by a
// "/" (so a doubled "/", which no clean path holds, parts them).
QString FolderLinkValue(const QString& link, const QString& folder);
// The link and its folder from such a value; false for a value that is not one.
bool ParseFolderLink(const QString& value, QString* link, QString* folder);

class TSetupLogBook {
public:
    // Insert "DIRECTORY=", "COPYFILE=" or "LINK=" followed by the path at the top of the entries.
    void LogDirectory(const QString& path);
    void LogCopyFile(const QString& path);
    void LogLink(const QString& path);
    // Insert "FOLDERLINK=" with FolderLinkValue(link, folder) at the top of the entries.
    void LogFolderLink(const QString& link, const QString& folder);
    // Drops an entry (a whole line, "LINK=..." say) of something made and removed again.
    void Forget(const QString& line) { m_entries.removeAll(line); }
    // Lines written with the entries while an install runs, so that a log written before its end lists all
    // that is on disk: `above` before the entries (files, and an earlier install's files not made again
    // yet), `below` after them (an earlier install's folders, which go after everything inside them). A
    // carried line that is an entry too is written once, as the entry.
    void Carry(const QStringList& above, const QStringList& below) {
        m_above = above;
        m_below = below;
    }
    const QStringList& CarriedAbove() const { return m_above; }
    const QStringList& CarriedBelow() const { return m_below; }
    void Uncarry(const QString& line) {
        m_above.removeAll(line);
        m_below.removeAll(line);
    }

    // The full path of the log file to write (the install folder followed by "/setup.log").
    void SetLogFile(const QString& path) { m_logFile = path; }
    // The temporary file beside the log that SaveLog writes the log into before it takes the log's name, one
    // for the whole install; with `listed`, the log names it ("COPYFILE="), so that a log written while the
    // install runs covers the temporary of the next one, whenever it is stopped. "" for one of SaveLog's own.
    void SetLogTemp(const QString& path, bool listed) {
        m_logTemp = path;
        m_logTempListed = listed;
    }
    const QString& LogTemp() const { return m_logTemp; }
    // Told once the log's temporary file is there and before it takes the log's name (for tests that stop the
    // install there).
    std::function<void(const QString& temporary)> OnTemporary;
    const QString& LogFile() const { return m_logFile; }
    void SetKey(const QString& key) { m_key = key; }
    const QString& Key() const { return m_key; }
    void SetDisplayName(const QString& name) { m_displayName = name; }
    const QString& DisplayName() const { return m_displayName; }

    // The logged entries, newest first, without the three head lines.
    const QStringList& Entries() const { return m_entries; }

    // The head lines followed by the entries (with the carried lines around them): what SaveLog writes.
    QStringList LogLines() const;

    // Writes the uninstall entry whole, its key made with it: "DisplayName" = the display name, "UninstallString" = the
    // uninstaller beside the log file, quoted as UninstallCommand quotes it, "InstallLocation" = the folder of the log.
    // False when the key cannot be created or written (a user without the right to write under HKEY_LOCAL_MACHINE);
    // callers stay silent about it.
    bool WriteUninstallKey() const;

    // Writes LogLines() to the log file in one atomic write, replacing any file of that name. False with
    // `error` when it cannot be written (no log file set, a missing folder, no right to write).
    bool SaveLog(QString* error = nullptr) const;

private:
    QStringList m_entries;
    QStringList m_above;
    QStringList m_below;
    QString m_logFile;
    QString m_logTemp;
    bool m_logTempListed = false;
    QString m_key;
    QString m_displayName;
};

// The path of `folder`'s setup log, the name compared without case; nullopt when there is none.
std::optional<QString> FindSetupLog(const QString& folder);

struct SetupLog {
    QStringList lines; // every line of the file, the head lines included, in file order
    QString name;      // value of the line "NAME=", "" without one
    QString key;       // value of the line "KEY=", "" without one
};

// Reads a setup log. nullopt, with `error`, when it is missing, unreadable or bigger than
// kMaxSetupLogBytes.
std::optional<SetupLog> ReadSetupLog(const QString& path, QString* error = nullptr);

// The log's lines with its name and key, as ReadSetupLog takes them from the file.
SetupLog ParseSetupLog(const QStringList& lines);

// The name of the setup log in the folder open as `folderFd` (compared without case; a plain file, never a link);
// "" when there is none.
QString FindSetupLogAt(int folderFd);
// Reads the setup log `name` right in the folder open as `folderFd`, opened without following a link. nullopt, with
// `error` (the file named as `shownPath`), when it is unreadable or bigger than kMaxSetupLogBytes (`tooLarge` then
// true).
std::optional<SetupLog> ReadSetupLogAt(int folderFd, const QString& name, const QString& shownPath, QString* error,
                                       bool* tooLarge = nullptr);

} // namespace kit
