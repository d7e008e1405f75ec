#pragma once

#include "kit/core/DesignText.h"
#include "kit/setup/InstallLock.h"
#include "kit/setup/SetupLogBook.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The setter's install steps without a window: the setup set unpacked into a work folder, the install
// keys of "Setup.ini", the files copied, the start-menu folder and its entries, the desktop entry, the
// setup log and the uninstall entry. The setup wizard drives it and shows what it reports.
namespace kit {

// The file in the install folder that a Setup holds locked while it installs there, its process id in it; the
// lock goes with the process, so a file left by one that was ended holds nobody off.
inline constexpr char kSetupLockName[] = "setup.lock";

class TSetupInstaller {
public:
    // `programFolder` holds the setup program and "Data.Fel".
    explicit TSetupInstaller(QString programFolder);
    ~TSetupInstaller();
    TSetupInstaller(const TSetupInstaller&) = delete;
    TSetupInstaller& operator=(const TSetupInstaller&) = delete;

    // The "Setup" block of "Setup.ini" as read, with what the user chose since.
    XFSetupText Setup;
    // The parts of it the install steps use, under their names.
    QStringList& FilesToInstall = Setup.AdditionalFiles; // relative to the work folder
    QString& Destination = Setup.Destination;            // the install folder
    QString& ProgramFolder = Setup.Folder;               // the start-menu folder's name
    QString& Language = Setup.Language;
    bool& LaunchProgram = Setup.LaunchProg;
    QString& Licence = Setup.Licence;
    QString& ReadMe = Setup.ReadMe;
    QString& TargetFile = Setup.TargetFile;
    QString& Title = Setup.VistrelTitle;
    bool& DesktopIcon = Setup.DesktopIcon;
    std::unique_ptr<TSetupLogBook> LogBook;
    QString WorkFolder; // ends in "/"
    // What could not be made during the install, one line each.
    QStringList Failures;
    // Files and entries that were there before and that the user allowed this install to replace (from
    // Conflicts()); every other name held by something this setup did not make is left as it is, neither
    // written nor logged.
    QStringList Replaceable;
    // Links on the way that the user allowed this install to go through (from FolderLinks()). The install
    // writes through each of them everything it puts there, and logs it with the folder it leads to, so that
    // the uninstaller goes the same way; while a link on its way is not allowed, it writes nothing at all.
    QStringList AllowedLinks;

    // Told before each file is copied: its entry and how far the copying is (0 to 100).
    std::function<void(const QString& entry, int percent)> OnCopyProgress;
    // The installed program's icon as PNG bytes (none when it carries no icon); asked once the files are
    // copied, so that the desktop can show it beside the program's entries.
    std::function<QByteArray(const QString& program)> ProgramIconPng;
    // Told before each change the install makes on disk once it is recorded (a folder made, the install folder's
    // lock file, a file's temporary copy filled, a file in place, the log's temporary filled), naming it; for tests
    // that stop the install there.
    std::function<void(const QString& step)> OnStep;

    const QString& ProgramFolderPath() const { return m_programFolder; }

    // A new folder of this user's alone in `base`, "Setup-<pid>-XXXXXX" (mkdtemp), marked with this process,
    // with the sub-folders "Graphics", "Sounds" and "Additional"; the folders of that kind that Setups ended before
    // they could remove them (their process gone) are removed first. When `base` cannot be written to, the user's
    // temporary folder takes its place. Ends in "/". Raises KitError when no folder can be made.
    static QString MakeWorkFolder(const QString& base);
    // Removes `path` when it is such a work folder whose Setup was ended. True when nothing of it is left to remove
    // (removed, gone, or no work folder of this user's); false while its Setup runs or it cannot be removed.
    static bool RemoveStoppedWorkFolder(const QString& path);
    // Unpacks "Data.Fel" of the program folder and the pictures, sounds and additional files inside it.
    void ExtractSetupData(const QString& workFolder);
    // A path of the setup set made usable below the work folder; "" for no name. Raises KitError for a
    // name that could leave the set (a drive, a leading separator, a "..").
    QString WorkPath(const QString& relative) const;
    // One line of the "Setup" block into Setup, and what it was (XFKey::None for a key the block does not
    // have). Raises KitError, taking nothing, for a program folder that is not one name and for a file
    // outside the set.
    XFKey ReadSetupKey(const QString& key, const QString& value);
    // The same; true for a key that concerns the install, false for the others (the wizard's look).
    bool ApplyInstallKey(const QString& key, const QString& value);
    // The install folder the set proposes, below the programs folder; the set's own folder names stay
    // inside it.
    void ProposeDestination();

    // True when the install folder may take this install: it is missing, empty, or an earlier install of
    // this program (its setup log, a plain file, names the program's title). A link is none of these.
    bool DestinationAccepted() const;
    // Why DestinationAccepted refuses a folder that is no folder: a link or something else of its name, in words;
    // "" for a real folder (or none), whose refusal is of the files in it.
    QString DestinationNotAFolderText() const;
    // What this install would write over that no install of this program made: each file, menu entry
    // and (with `desktopEntry`) the desktop entry whose name is taken by anything but a plain file that
    // the earlier install's log lists. The wizard asks about them by name before anything is written.
    QStringList Conflicts(bool desktopEntry) const;
    // The links on the way to what this install would write (with `desktopEntry`, the desktop entry too):
    // folders below the home folder that are links to elsewhere, which this install did not make. The wizard
    // names them, with where they lead, before anything is written (see AllowedLinks).
    QStringList FolderLinks(bool desktopEntry) const;

    // True while another Setup installs into `folder` (it holds the lock file there).
    static bool InstallUnderWay(const QString& folder);
    // True when the install folder holds an install of this program that its Setup did not end (its process
    // was killed): this install completes it, replacing what it had made and recording all of it.
    bool StoppedInstall() const;
    // The words for that, in the set's language.
    QString StoppedInstallText() const;
    // The folder where this program (the set's title) is installed already, when it is another than the install
    // folder: its uninstall entry names it and its log there is this program's. "" for none.
    QString InstalledElsewhere() const;
    // The question about it, in the set's language: install over it, into its folder, or stop.
    QString InstalledElsewhereText(const QString& folder) const;
    // The words for that, in the set's language.
    QString UnderWayText() const;

    // Takes the title for this Setup (TInstallLock), naming the install folder, until the install ends (FinishInstall,
    // StopInstall, TakeBack) or the installer goes; again while held, it names the install folder anew. What a Setup
    // of the title that was ended left is settled: its work folder removed once its process is gone, the folders it
    // made off the way to this install folder removed when empty (those on the way are this install's). False, with
    // `error` in the set's language naming the holder and its folder, while another Setup or an Uninstall of the
    // title runs.
    bool TakeTitleLock(QString* error);
    // The words for a title held by `holder`, in the set's language.
    QString TitleHeldText(const TInstallLock::Holder& holder) const;

    // Copies the files and makes the start-menu folder with its entries, and the desktop entry when the set
    // offers one (DesktopIcon). False (and `error`) when another Setup installs into the install folder, the
    // folder is not accepted or a link on the way (FolderLinks(DesktopIcon)) is not allowed: nothing is
    // written; or when the start-menu folder could not be made: the install stops there, what it made
    // recorded. A program that could not be put in place gets no menu or desktop entry. The same as
    // BeginInstall, CopyNext until it gives false, and EndInstall.
    bool InstallFiles(QString* error);
    // The install in steps, so that a window stays live while it copies. BeginInstall takes the install
    // folder for this run (its lock), makes its folders and records them; CopyNext copies the next file (the
    // uninstaller first, so that whatever is installed can be removed) and gives false once none is left;
    // EndInstall makes the program's icon and the entries. When Uninstall cannot be put in place, CopyNext takes the
    // install back (as StopInstall does without Uninstall) and gives false with Installing() false and
    // StopReason() saying why: no entry is made for a program that nothing could remove. BeginInstall refuses a
    // set without Uninstall. Nothing is written that the log cannot name first. After each step "setup.log" is
    // written whole,
    // the uninstall entry with the first one, so that an install ended anywhere (its window closed, its
    // process killed) is recorded as far as it went; while the install runs, the files and folders an
    // earlier install there logged and this one has not made again are listed too.
    bool BeginInstall(QString* error);
    bool CopyNext();
    bool EndInstall(QString* error);
    // Ends an install begun and not finished where it is: what it made stays, recorded in the log and the
    // uninstall entry, and the install folder is left to the next Setup. False with `error` when the log
    // cannot be written. Nothing to do when no install runs. When Uninstall is not in place (its copy failed or
    // was not reached), nothing could remove what would be recorded: the run takes back what it made itself
    // instead (the files it copied, the folders it made, the log and the uninstall entry it wrote; never what
    // it did not make, nor a folder holding anything else), and TakenBack() says so.
    bool StopInstall(QString* error);
    // Why CopyNext stopped the install; "" when it did not.
    const QString& StopReason() const { return m_stopReason; }
    // Takes back the install begun (after EndInstall too, when the user would rather not keep what installed part
    // way): what this run made goes, the log and the uninstall entry are as they were before it, and TakenBack()
    // and NotTakenBack() say how far that went. Nothing to do when no install runs.
    void TakeBack();
    // True when the last StopInstall took the run back; what it could not remove, by its path, in NotTakenBack().
    bool TakenBack() const { return m_takenBack; }
    const QStringList& NotTakenBack() const { return m_notTakenBack; }
    // True from BeginInstall until FinishInstall or StopInstall.
    bool Installing() const { return m_installing; }
    // The setup log, with the desktop entry made or removed as `desktopEntry` says, and then the uninstall
    // entry; the install folder is left to the next Setup. False (and `error`) when the log cannot be
    // written: the menu and desktop entries made are removed again (the error says so) and no uninstall
    // entry stays without a log; a later call makes them anew.
    bool FinishInstall(bool desktopEntry, QString* error);

    // A reason the install gives (its own words, the file writer's and the system's, as in Failures) in German,
    // for a German set's boxes; words it does not know stay as they are.
    static QString InGerman(const QString& text);

    // A start-menu folder name: one name, never a path that could lead to another folder. Blank means none.
    static bool IsPlainFolderName(const QString& name);
    // The current user's start-menu programs folder and desktop folder (neither is made by asking).
    static QString GetProgramsFolder();
    static QString GetDesktopFolder();
    static bool FolderExists(const QString& path);
    static QString ExcludeTrailingBackslash(const QString& path);

private:
    // The paths the earlier install of this program in the install folder logged; none without one.
    QStringList earlierInstall() const;
    // The lines of what it logged ("COPYFILE=", "LINK=", "DIRECTORY=", "FOLDERLINK="), in its order.
    QStringList earlierLines() const;
    // The menu entries and the desktop entry this install makes, by their paths.
    QStringList menuEntries() const;
    QString desktopEntry() const;
    // Every path this install would write, the desktop entry with `desktopEntry`.
    QStringList plannedPaths(bool desktopEntry) const;
    // True when the install may write `path`: nothing has the name, the earlier install made it, or the
    // user allowed it.
    bool mayWrite(const QString& path) const;
    // The first link on the way to `path` (itself included) that the install may not go through: one the
    // user did not allow, or one that leads elsewhere now than when the install started; "" for none.
    QString unallowedLink(const QString& path) const;
    // True when `path` is the install's to log: nothing but a plain file has the name, and no folder on
    // its way is a link the install may not go through.
    bool isOurName(const QString& path) const;
    // `path` with the allowed link on its way (the longest) replaced by the folder it leads to: the
    // install's writes go there part by part without following any further link.
    QString throughLinks(const QString& path) const;
    // Makes the folder and those missing on its way (added to `made` as the install names them, outermost
    // first), going through the allowed links and no other; false with `error` naming the link or the
    // folder that could not be made.
    bool makeFolder(const QString& folder, QStringList* made, QString* error) const;
    void copyFile(const QString& entry);
    void makeShortcut(const QString& file, const QString& program, const QStringList& args, const QString& description,
                      const QString& workingFolder, const QString& icon = {});
    QString writeProgramIcon(const QString& program);
    // The start-menu folder and its entries; false (and `error`) when the folder cannot be made.
    bool makeMenuEntries(QString* error);
    // Removes the menu and desktop entries (and the menu and desktop folders) this install made, from the
    // disk and the log book; with `desktopOnly` the desktop's alone; with `keepEarlier` none that an earlier
    // install had made and this one wrote again.
    void removeEntries(bool desktopOnly = false, bool keepEarlier = false);
    void makeDesktopEntry();
    // Writes the log (with the carried lines), then the uninstall entry once; false with `error`.
    bool record(QString* error);
    // Takes the lock file of the install folder; false with `error` when another Setup holds it or it
    // cannot be opened.
    bool takeLock(QString* error);
    // Gives the lock up. Its file stays, logged, when it is the install's: a Setup killed after the log no longer
    // named it would leave it unrecorded. With `removeFile` (a run taken back) it goes first.
    void releaseLock(bool removeFile = false);
    // The lock file `fd` (not held by anyone) as a Setup writes it, its process id alone: one a Setup left.
    static bool setupsLockFile(int fd);
    // Writes `path` through its temporary file, both logged (with `key`, "COPYFILE" or "LINK") before either is
    // made; the temporary's line goes once the file is in place, and the file's when it could not be made.
    bool writeLogged(const QString& path, const QString& key, const std::function<bool(int, QString*)>& fill,
                     unsigned permissions, QString* error);
    // Makes `folder` (its parent is there), logged before it is made; false with `error`. Nothing is logged for a
    // folder that is there already unless an earlier install made it (`earlier`).
    bool makeLoggedFolder(const QString& folder, QString* error);
    // The folders "Graphics", "Sounds" and "Additional", once.
    void makeSubfolders();
    // Uninstall's own menu entry and the uninstall entry, once Uninstall is in place, before anything else.
    void uninstallEntries();
    // The start-menu folder, made and logged when missing; "" (and `error`) when it cannot be made.
    bool menuFolder(QString* menu, QString* error);
    bool uninstallerInPlace() const;
    void step(const QString& what) const {
        if (OnStep)
            OnStep(what);
    }
    // Removes what this run made, for StopInstall when no Uninstall is in place to do it.
    void takeBack();
    // Gives the title up: this run's work folder leaves its record, and the folders made before a log named them
    // that are empty go (the rest stays recorded for the next holder).
    void releaseTitleLock();
    // Removes the empty folder `folder` (through no link); true when it is gone.
    static bool removedWhenEmpty(const QString& folder);

    QString m_programFolder;
    QString m_programIcon;
    QStringList m_earlier;                // what the earlier install logged, read when the install starts
    QMap<QString, QString> m_linkTargets; // allowed link -> the folder it led to when the install started
    QStringList m_madeEntries;            // log lines of the entries and their folders made, newest last
    QStringList m_desktopEntries;         // those of them that are the desktop's
    QStringList m_earlierEntries;         // those of them that an earlier install had made
    QList<qsizetype> m_copyOrder;         // indexes into FilesToInstall, in the order they are copied
    qsizetype m_copied = 0;               // how many of them CopyNext has copied
    int m_lockFd = -1;
    bool m_lockMade = false; // the lock file was made by this run
    bool m_lockOurs = false; // the lock file is the install's: made by it or logged by an earlier one
    bool m_installing = false;
    bool m_keyWritten = false; // the uninstall entry was written by this install
    // What this run found before it wrote anything, and what it made, so that it can take itself back.
    bool m_logExisted = false;
    bool m_keyExisted = false;
    QString m_keyName;         // the uninstall entry's display name before the run
    QString m_keyCommand;      // and its command
    QString m_keyLocation;     // and its install folder
    QStringList m_madeFiles;   // files whose name was free before this run copied them
    QStringList m_madeFolders; // folders this run made, outermost first
    bool m_takenBack = false;
    QStringList m_notTakenBack;
    bool m_programInPlace = false;
    bool m_menuEntriesMade = false;
    bool m_desktopLinkMade = false;
    bool m_subfoldersMade = false;
    bool m_uninstallEntriesMade = false;
    bool m_uninstallEntriesPlaced = false; // Uninstall's menu entry is made (or could not be): the key may follow
    TInstallLock m_titleLock;
    QString m_stopReason;
};

} // namespace kit
