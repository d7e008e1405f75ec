#pragma once

#include "kit/setup/InstallLock.h"
#include "kit/setup/UninstallScope.h"
#include "platform/RemoveUnder.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
struct stat;

namespace kit {

// The uninstaller's one window. Creating it runs the program: without an argument it copies its own
// program file into a folder it makes for the run in the temporary folder, starts that copy with the install
// folder as its one argument, as it is, and is done;
// with the folder it opens the folder once (refusing a link of the user's on the way), reads the setup log in it,
// takes the title (TInstallLock: no Setup or other Uninstall of it runs meanwhile, and its run is recorded ahead),
// asks, and removes what the log lists, newest first, then the log, Uninstall itself and the uninstall entry. Only
// paths where the setter puts things are removed (TUninstallScope): those in the install folder through the folder
// opened, the others from the folder judged to hold them, opened without following a link; the others are counted
// and left alone. What it made and could not remove it names, an entry left alone that still starts the install
// too, and then keeps the log, the uninstall entry and Uninstall itself with its menu entry, so that it can be run
// again. A run stopped anywhere (its process killed) can run again and finish, the log gone or not.
class TUninstallForm : public QWidget {
    Q_OBJECT
public:
    // `arguments`: the program's arguments after its own name.
    explicit TUninstallForm(const QStringList& arguments, QWidget* parent = nullptr);
    ~TUninstallForm() override;

    // True when creating the window already did all there was to do (first run, no readable log, Cancel): the
    // program ends without showing it.
    bool Ended() const { return m_ended; }
    // The program's exit code when it ends that way: 0, or 1 when the first run failed.
    int ExitCode() const { return m_exitCode; }

    void RunUninstall();
    virtual void RemoveAll(const QStringList& lines);
    virtual void RemoveEntry(const QString& line);
    void OKButClick();

    // Logged paths left alone because they lie outside the places an install uses.
    int SkippedCount() const { return m_skipped; }

    // Where the first run takes the program file from; the running program's own file when empty.
    static void SetProgramFile(const QString& path);
    // Called with each path after it is judged and before it is removed, and with the uninstall entry's key before
    // it is deleted (for tests: what changes on disk in between is not followed; a run killed there).
    static void SetBeforeRemoval(std::function<void(const QString& path)> hook);

    QLabel* HeadLabel;
    QLabel* MessageLabel;
    QProgressBar* ProgressBar;
    QLabel* CompLabel;
    QPushButton* OKBut;

private:
    void firstRun();
    void secondRun(const QString& folder);
    // Gives the title up, its record keeping the run's lines only when the log is gone and the install is not.
    void endRun();
    // Says in a box why nothing is removed; the program then ends, or with `showStatus` shows the window
    // saying "Uninstall not completed." until the user ends it.
    void refuse(const QString& text, bool showStatus);
    // Gives the head text the height its wrapped lines need.
    void fitHeadLabel();
    // What the run was to remove and left, each with why, in the words of the box; empty when nothing.
    QStringList leftBehind() const;
    // True for the log's line of Uninstall itself in the install folder or of its menu entry.
    bool isUninstallItself(const QString& line) const;
    // The uninstall entry's key, and the keys above it that are left empty; what stays of it, in the box's words.
    QStringList deleteUninstallKey();
    // The words for a title held by `holder`.
    QString heldText(const TInstallLock::Holder& holder) const;
    // What stands at a logged path: in the install folder as the folder opened holds it (a link on the way there
    // holds nothing of it), elsewhere as lstat says. Other: the install folder's name holds another folder.
    enum class Kind { None, File, Folder, Link, Other };
    Kind kindOf(const QString& path) const;
    // The path's part below the install folder ("" for the folder itself); nullopt for a path elsewhere.
    std::optional<QString> belowInstall(const QString& path) const;
    bool isOpenedFolder(const struct stat& st) const;
    // The names in a logged folder; nullopt when it cannot be read.
    std::optional<QStringList> entriesOf(const QString& folder) const;
    bool isEmptyFolder(const QString& folder) const;
    // Removes a logged path: in the install folder through the folder opened, elsewhere from `realFolder`.
    void removePath(const QString& path, platform::RemoveKind kind, const QString& realFolder = {});
    // The logged folders kept because they hold what the install did not put there, each with a count.
    QStringList keptForLaterFiles() const;

    QString m_key;
    QString m_displayName;
    QStringList m_lines;
    QString m_folder;
    QString m_logFile;
    std::optional<TUninstallScope> m_scope;
    int m_skipped = 0;
    QStringList m_files;          // logged files and links the run went to remove
    QStringList m_folders;        // logged folders the run went to remove
    QStringList m_unproven;       // the empty menu folder the log records, kept as no entry shows it the install's
    QStringList m_skippedEntries; // logged entries left alone as outside the places of the install
    QMap<QString, QString> m_realFolders; // logged folder -> the folder holding it as judged on disk
    int m_installFd = -1;                 // the install folder, opened once
    QString m_logName;                    // the setup log's name in it; "" when the run's record stands for it
    TInstallLock m_lock;
    bool m_completed = false;
    bool m_ended = false;
    int m_exitCode = 0;
};

} // namespace kit
