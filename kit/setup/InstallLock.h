#pragma once

#include <QString>
#include <QStringList>

// One install of a title at a time for the user: a Setup holds the title's lock from its destination page to its
// end, an Uninstall for its whole run, and the second is refused in words naming the first and its folder. The lock
// is a file in the per-user root ("kit/installs/<title's digest>.lock", flock'd, the title compared as the uninstall
// entry's key is: without case, empty key parts ignored). Beside it the holder keeps a record, written whole before
// the change it names, of what no setup log covers yet, so that whoever takes the lock next after a holder was ended
// (killed) completes it or takes it back:
//     Orvel install record 1
//     HOLDER=Setup|Uninstall        TITLE=<title>        PID=<process id>        FOLDER=<install folder>
//     MADE=<folder>       a folder a Setup is making on the way to its install folder before its log names it
//     WORK=<folder>       a Setup's work folder ("Setup-<pid>-XXXXXX"), removed once its process is gone
//     UNINSTALL=<folder>  the install folder an Uninstall is removing, followed by the setup log's lines it removes
//     LINE=<log line>     (so that a run stopped once the log is gone can run again and finish)
namespace kit {

enum class InstallRole { Setup, Uninstall };

class TInstallLock {
public:
    TInstallLock() = default;
    ~TInstallLock() { Release(); }
    TInstallLock(const TInstallLock&) = delete;
    TInstallLock& operator=(const TInstallLock&) = delete;

    // Who holds the lock, as its record says (when Take was refused).
    struct Holder {
        InstallRole role = InstallRole::Setup;
        QString title;
        QString folder;
    };

    // Takes the lock of `title` for `role`, working on `folder`, and reads what the record holds (left by a holder
    // that was ended, or kept by one whose work it could not finish); while it is held already, it names the new
    // folder. False when another holds it (`holder` says who, `error` is empty) or when the lock cannot be taken
    // (`error` says why).
    bool Take(const QString& title, InstallRole role, const QString& folder, Holder* holder, QString* error);
    bool Held() const { return m_fd >= 0; }
    const QString& Title() const { return m_title; }

    // Writes the record whole (synced) with the holder and the lists below; false with `error`.
    bool Save(QString* error = nullptr);
    // Gives the lock up. The record goes, unless something in it is left to do (a folder made and not yet
    // removed or recorded, a work folder, an Uninstall's run), which stays for the next holder.
    void Release();

    // Folders that Setups of this title made and that no setup log names yet, outermost first.
    QStringList Made;
    // Work folders of Setups of this title that may still be there.
    QStringList Work;
    // The install folder an Uninstall of this title is removing, and the setup log's lines it removes; "" for none.
    QString UninstallFolder;
    QStringList UninstallLines;

    // The title whose record says that an Uninstall of `folder` (as it was handed the folder) was under way there; ""
    // for none. Taking that title's lock tells whether it is still running.
    static QString StoppedUninstallTitle(const QString& folder);

    // The folder of the locks and records: <root>/kit/installs.
    static QString Folder();

private:
    QString recordPath() const;

    int m_fd = -1;
    QString m_title;
    QString m_path; // the lock file
    InstallRole m_role = InstallRole::Setup;
    QString m_folder;
};

} // namespace kit
