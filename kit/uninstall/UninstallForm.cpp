#include "kit/uninstall/UninstallForm.h"

#include "kit/core/KeyValue.h"
#include "kit/core/KitFiles.h"
#include "kit/setup/SetupInstaller.h"
#include "kit/setup/SetupLogBook.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/RemoveUnder.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kit {

namespace {

QString& programFileOverride() {
    static QString path;
    return path;
}

QString programFile() {
    return programFileOverride().isEmpty() ? QCoreApplication::applicationFilePath() : programFileOverride();
}

std::function<void(const QString&)>& beforeRemoval() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// Removes `path` from `realFolder`, the folder holding it as it was judged on disk, opened without following a
// link: a folder put in its stead since, or a link on its way, is not followed.
void removeIn(const QString& realFolder, const QString& path, platform::RemoveKind kind) {
    if (realFolder.isEmpty())
        return;
    if (beforeRemoval())
        beforeRemoval()(path);
    platform::removeNoLinks(realFolder + QLatin1Char('/') + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), kind);
}

// The folder holding `path` as it is on disk now, with no link in it; "" when it is missing.
QString realFolderOf(const QString& path) {
    return QFileInfo(QDir::cleanPath(path).left(QDir::cleanPath(path).lastIndexOf(QLatin1Char('/'))))
        .canonicalFilePath();
}

// The first run's copy lies in a folder of this name pattern right in the temporary folder, made for that run.
constexpr char kCopyFolderPrefix[] = "Uninstall-";

bool hasLoggedName(const QString& text) {
    // A key or name of blanks and separators only names nothing (a key of no name would name every program's
    // entry).
    return !QString(text).split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QString()).trimmed().isEmpty();
}

} // namespace

TUninstallForm::~TUninstallForm() {
    endRun();
    if (m_installFd >= 0)
        ::close(m_installFd);
}

void TUninstallForm::endRun() {
    if (m_lock.Held()) {
        // The lines recorded ahead are needed only by a run that ended with the log gone and the install not.
        const bool logThere =
            m_installFd >= 0 && (m_logName.isEmpty() ? !FindSetupLogAt(m_installFd).isEmpty() : [this] {
                struct stat st;
                return platform::statBelow(m_installFd, m_logName, &st);
            }());
        if (m_completed || logThere) {
            m_lock.UninstallFolder.clear();
            m_lock.UninstallLines.clear();
        }
        m_lock.Release();
    }
}

void TUninstallForm::SetProgramFile(const QString& path) {
    programFileOverride() = path;
}

void TUninstallForm::SetBeforeRemoval(std::function<void(const QString& path)> hook) {
    beforeRemoval() = std::move(hook);
}

TUninstallForm::TUninstallForm(const QStringList& arguments, QWidget* parent) : QWidget(parent) {
    using platform::ui::make;
    setObjectName(QStringLiteral("UninstallForm"));
    setWindowTitle(QStringLiteral("UninstallForm"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(312, 186);

    HeadLabel = platform::ui::wrappedLabel(this, QStringLiteral("HeadLabel"), {});
    HeadLabel->setGeometry(16, 16, 258, 39);
    HeadLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The name and the paths come from the log: shown as they are, never as markup.
    HeadLabel->setTextFormat(Qt::PlainText);
    MessageLabel = make<QLabel>(this, QStringLiteral("MessageLabel"));
    MessageLabel->setGeometry(96, 72, 193, 13);
    MessageLabel->setTextFormat(Qt::PlainText);
    ProgressBar = make<QProgressBar>(this, QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(16, 96, 281, 16);
    ProgressBar->setTextVisible(false);
    CompLabel = make<QLabel>(this, QStringLiteral("CompLabel"));
    CompLabel->setGeometry(48, 128, 161, 13);
    OKBut = platform::ui::button(this, QStringLiteral("OKBut"), QStringLiteral("OK"));
    OKBut->setGeometry(224, 128, 75, 25);
    OKBut->setEnabled(false);
    connect(OKBut, &QPushButton::clicked, this, &TUninstallForm::OKButClick);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Nothing shows before the question is answered: the program shows the window only when it stays.

    if (arguments.isEmpty()) {
        firstRun();
        return;
    }
    // The folder comes whole or not at all: a part of it would name another install.
    QString error;
    if (const std::optional<QString> folder = UninstallFolderFromArguments(arguments, &error); folder) {
        secondRun(*folder);
        // The run is over (the window only shows how it ended): the title is free again.
        endRun();
    } else
        refuse(QStringLiteral("Uninstall cannot tell which install to remove: %1.\n\nNothing was removed.").arg(error),
               false);
}

// Copies the program file `from` to the new file `to`, runnable by its owner; "" or the cause it failed with (a
// full temporary folder, say).
static QString copyProgram(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const int fd =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return qt_error_string(errno);
    QString cause;
    while (cause.isEmpty() && !in.atEnd()) {
        const QByteArray piece = in.read(1 << 20);
        if (piece.isEmpty() && in.error() != QFile::NoError)
            cause = in.errorString();
        else if (!platform::writeAll(fd, piece.constData(), piece.size()))
            cause = qt_error_string(errno);
    }
    if (cause.isEmpty() && ::fsync(fd) != 0)
        cause = qt_error_string(errno);
    ::close(fd);
    return cause;
}

// The installed uninstaller cannot remove its own folder while it runs from it: a copy in the
// temporary folder does the work. The copy goes into a folder made for this run, private to the user under a
// name no one else can take (the temporary folder may be shared by every user), so that nothing of the user's
// or of another user's there is touched; the copy removes its file and that folder when it starts.
void TUninstallForm::firstRun() {
    m_ended = true;
    const QFileInfo self(programFile());
    // The temporary folder the user named (TMPDIR) as named: one that is missing is said, never stood in for.
    const QString named = qEnvironmentVariable("TMPDIR");
    // A relative TMPDIR names a folder below whatever folder the copy would be started in: refused.
    if (!named.isEmpty() && !QDir::isAbsolutePath(named)) {
        platform::ui::msgBox(QStringLiteral("The temporary folder TMPDIR=\"%1\" is not a full path: Uninstall copies "
                                            "itself only into a folder named from \"/\". Set TMPDIR to a full path, "
                                            "or leave it unset.\n\nNothing was removed.")
                                 .arg(named),
                             platform::ui::vbCritical, QStringLiteral("Uninstall"));
        m_exitCode = 1;
        return;
    }
    const QString temp = named.isEmpty() ? platform::tempFolder() : QDir::cleanPath(named) + QLatin1Char('/');
    // Every box about the temporary folder names it as the user set it.
    const QString shownTemp = named.isEmpty() ? QStringLiteral("the temporary folder \"%1\"").arg(temp)
                                              : QStringLiteral("the temporary folder TMPDIR=\"%1\"").arg(named);
    QByteArray made = QFile::encodeName(temp + QLatin1String(kCopyFolderPrefix)) + "XXXXXX";
    QString error;
    QString folder;
    QString copy;
    if (::mkdtemp(made.data()) == nullptr) {
        const QString cause = qt_error_string(errno);
        error =
            named.isEmpty()
                ? QStringLiteral("Unable to make a folder in %1: %2").arg(temp, cause)
                : QStringLiteral("Unable to make a folder in the temporary folder TMPDIR=\"%1\": %2").arg(named, cause);
    } else {
        folder = QFile::decodeName(made);
        copy = folder + QLatin1Char('/') + self.fileName();
        if (const QString cause = copyProgram(self.filePath(), copy); !cause.isEmpty()) {
            error = QStringLiteral("Unable to copy ") + self.filePath() + QStringLiteral(" to ") + copy +
                    QStringLiteral(" in ") + shownTemp + QStringLiteral(": ") + cause;
        } else if (::access(QFile::encodeName(copy).constData(), X_OK) != 0) {
            // A temporary folder on a file system mounted without the right to run programs refuses the copy.
            const int code = errno;
            struct statvfs system;
            error = code == EACCES && ::statvfs(made.constData(), &system) == 0 && (system.f_flag & ST_NOEXEC) != 0
                        ? QStringLiteral("Cannot start \"%1\": the temporary folder \"%2\" does not allow programs "
                                         "to run.")
                              .arg(copy, temp)
                        : QStringLiteral("Cannot start \"%1\" in %2: %3.").arg(copy, shownTemp, qt_error_string(code));
        } else {
            // The folder goes as one argument, as it is: nothing on the way reads quotes in it.
            if (!platform::startDetached(copy, {self.absolutePath()}, temp, nullptr, &error) &&
                error.startsWith(QLatin1Char('c')))
                error[0] = QLatin1Char('C');
        }
    }
    if (!error.isEmpty()) {
        // The folder is this run's own: it goes whole.
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
        platform::ui::msgBox(error, platform::ui::vbCritical, QStringLiteral("Uninstall"));
        m_exitCode = 1;
    }
}

void TUninstallForm::refuse(const QString& text, bool showStatus) {
    platform::ui::msgBox(text, platform::ui::vbOKOnly | platform::ui::vbExclamation, QStringLiteral("Uninstall"));
    if (!showStatus) {
        m_ended = true;
        return;
    }
    // The install stays whole: the window says so until the user ends it.
    CompLabel->setText(QStringLiteral("Uninstall not completed."));
    OKBut->setEnabled(true);
}

void TUninstallForm::secondRun(const QString& folder) {
    // The copy the first run left in its folder in the temporary folder is needed only while it runs: its file
    // and that folder go now (the running program stays whole), so that no run leaves one behind.
    const QFileInfo self(programFile());
    const QFileInfo copyFolder(self.absolutePath());
    if (copyFolder.fileName().startsWith(QLatin1String(kCopyFolderPrefix)) && !copyFolder.isSymLink() &&
        copyFolder.ownerId() == ::getuid() &&
        QFileInfo(copyFolder.absolutePath()).canonicalFilePath() ==
            QFileInfo(platform::tempFolder()).canonicalFilePath() &&
        QFile::remove(self.filePath()))
        QDir().rmdir(copyFolder.filePath());
    m_folder = folder;
    const QString shownFolder = QDir::cleanPath(folder);
    // The install folder is opened once, refusing a link of the user's on the way: its log is read from it and
    // everything in it is removed through it, so that a folder put in its stead later is never followed.
    m_installFd = platform::openFolderNoOwnLinks(shownFolder);
    const int openError = errno;
    // Without its log the install cannot be told from the user's files: nothing is removed, and the user is told
    // why.
    QString reason;
    std::optional<SetupLog> log;
    QString logName;
    if (m_installFd >= 0 && (logName = FindSetupLogAt(m_installFd), !logName.isEmpty())) {
        m_logName = logName;
        m_logFile = shownFolder + QLatin1Char('/') + logName;
        bool tooLarge = false;
        QString error;
        log = ReadSetupLogAt(m_installFd, logName, m_logFile, &error, &tooLarge);
        if (tooLarge)
            reason = QStringLiteral("its setup log \"%1\" is larger than %2 MB, more than any install writes")
                         .arg(m_logFile)
                         .arg(kMaxSetupLogBytes / (1024 * 1024));
        else if (!log)
            reason = error;
    } else if (const QString title = m_installFd >= 0 || openError == ENOENT
                                         ? TInstallLock::StoppedUninstallTitle(shownFolder)
                                         : QString();
               !title.isEmpty()) {
        // An Uninstall of this folder was stopped after the log had gone (the folder too, perhaps): the lines its
        // record kept are the log.
        TInstallLock::Holder holder;
        QString error;
        if (!m_lock.Take(title, InstallRole::Uninstall, shownFolder, &holder, &error)) {
            refuse(error.isEmpty() ? heldText(holder) : error, false);
            return;
        }
        if (QDir::cleanPath(m_lock.UninstallFolder) == shownFolder && !m_lock.UninstallLines.isEmpty()) {
            log = ParseSetupLog(m_lock.UninstallLines);
            m_logFile = shownFolder + QLatin1Char('/') + QLatin1String(kSetupLogName);
        } else {
            m_lock.Release();
        }
    }
    if (!log && reason.isEmpty())
        reason =
            m_installFd >= 0 ? QStringLiteral("there is no setup log (\"%1\") in it").arg(QLatin1String(kSetupLogName))
            : openError == ENOENT || openError == ENOTDIR ? QStringLiteral("the folder does not exist")
            : openError == ELOOP
                ? QStringLiteral("it, or a folder on its way, is a link, and Uninstall removes nothing through one")
                : QStringLiteral("the folder cannot be opened (%1)").arg(qt_error_string(openError));
    if (!log) {
        refuse(QStringLiteral("Uninstall cannot tell what to remove from \"%1\": %2.\n\nNothing was removed.")
                   .arg(shownFolder, reason),
               false);
        return;
    }
    m_lines = log->lines;
    m_displayName = log->name;
    m_key = log->key;
    // The question names the program, and the uninstall entry is found by its key: a log without them is no
    // whole log of an install.
    QStringList lacks;
    if (!hasLoggedName(m_displayName))
        lacks << QStringLiteral("the program's name (a \"NAME=\" line)");
    if (!hasLoggedName(m_key))
        lacks << QStringLiteral("the uninstall entry's key (a \"KEY=\" line)");
    if (!lacks.isEmpty()) {
        refuse(QStringLiteral("The setup log \"%1\" lacks %2, so it is not the log of an install that Uninstall can "
                              "remove.\n\nNothing was removed.")
                   .arg(m_logFile, lacks.join(QStringLiteral(" and "))),
               true);
        return;
    }
    m_scope.emplace(folder, m_lines, ProgramsFolderPath(), DesktopFolderPath());
    // What the install put where a link now leads elsewhere than at install is out of reach: nothing is
    // removed, and the log and the uninstall entry stay for a run once the folders are as they were.
    const QStringList unreachable = m_scope->UnreachableLinks(m_lines);
    if (!unreachable.isEmpty()) {
        const auto target = [](const QString& link) { return QFileInfo(link).symLinkTarget(); };
        const QString links =
            unreachable.size() == 1
                ? QStringLiteral("\"%1\" on the way is a link to \"%2\" that was")
                      .arg(unreachable.first(), target(unreachable.first()))
                : [&] {
                      QStringList each;
                      for (const QString& link : unreachable)
                          each << QStringLiteral("\"%1\" (a link to \"%2\")").arg(link, target(link));
                      return each.join(QStringLiteral(", ")) + QStringLiteral(" on the way are links that were");
                  }();
        refuse(
            QStringLiteral("Uninstall cannot reach what %1 installed: %2 not on its way when it was "
                           "installed, or %3 elsewhere now.\n\nNothing was removed. The setup log "
                           "and the uninstall entry are kept, so that Uninstall can remove %1 once "
                           "the folders are as they were.")
                .arg(m_displayName, links, unreachable.size() == 1 ? QStringLiteral("leads") : QStringLiteral("lead")),
            true);
        return;
    }

    // The log of an install that was moved away names another folder: nothing of it is here to remove, and the
    // log and the entry must stay for that install.
    if (const QString elsewhere = m_scope->InstalledElsewhere(m_lines); !elsewhere.isEmpty()) {
        refuse(QStringLiteral("The setup log in \"%1\" is the log of %2 as it was installed in "
                              "\"%3\", and nothing it names is in \"%1\".\n\nNothing was removed. "
                              "The setup log and the uninstall entry are kept, so that Uninstall can "
                              "remove %2 once it is back in \"%3\".")
                   .arg(m_scope->InstallFolder(), m_displayName, elsewhere),
               true);
        return;
    }

    // A log that records Uninstall in another folder is another install's, whatever else it names here.
    if (const QString elsewhere = m_scope->UninstallElsewhere(m_lines); !elsewhere.isEmpty()) {
        refuse(QStringLiteral(
                   "The setup log in \"%1\" is the log of %2 with its Uninstall in \"%3\", not of the install in "
                   "\"%1\".\n\nNothing was removed.")
                   .arg(m_scope->InstallFolder(), m_displayName, elsewhere),
               true);
        return;
    }

    // One install of a title at a time: nothing is removed while a Setup or another Uninstall of it runs, and the
    // title stays this run's until it ends.
    if (!m_lock.Held()) {
        TInstallLock::Holder holder;
        QString error;
        if (!m_lock.Take(m_key, InstallRole::Uninstall, shownFolder, &holder, &error)) {
            refuse(error.isEmpty() ? heldText(holder) : error + QStringLiteral("\n\nNothing was removed."), false);
            return;
        }
    }
    if (TSetupInstaller::InstallUnderWay(shownFolder)) {
        refuse(QStringLiteral("A Setup is installing into the folder \"%1\" now: Uninstall removes nothing while it "
                              "runs. Run Uninstall again once that Setup has ended.\n\nNothing was removed.")
                   .arg(shownFolder),
               false);
        return;
    }
    // What a Setup of the title that was ended left outside any log: its work folder once its process is gone, and
    // the folders it made before its log named them, when they are empty.
    QStringList work;
    for (const QString& left : std::as_const(m_lock.Work)) {
        if (!TSetupInstaller::RemoveStoppedWorkFolder(left))
            work << left;
    }
    m_lock.Work = work;
    QStringList made;
    for (auto it = m_lock.Made.crbegin(); it != m_lock.Made.crend(); ++it) {
        const platform::RemoveOutcome outcome = platform::removeNoLinks(*it, platform::RemoveKind::EmptyFolder);
        if (outcome != platform::RemoveOutcome::Removed && outcome != platform::RemoveOutcome::Missing)
            made.prepend(*it);
    }
    m_lock.Made = made;
    // The run is recorded ahead with the lines it removes: stopped once the log is gone, it can run again and
    // finish.
    m_lock.UninstallFolder = shownFolder;
    m_lock.UninstallLines = m_lines;
    if (QString error; !m_lock.Save(&error)) {
        refuse(QStringLiteral("Uninstall cannot record what it removes: %1\n\nNothing was removed.").arg(error), false);
        return;
    }

    HeadLabel->setText(QStringLiteral("The Unistall Wizard will remove ") + m_displayName +
                       QStringLiteral(" from your computer. Please wait while each of the following components "
                                      "is removed..."));
    fitHeadLabel();
    const int answer = platform::ui::msgBox(QStringLiteral("Are you sure to remove ") + m_displayName +
                                                QStringLiteral(" from your computer?"),
                                            platform::ui::vbOKCancel | platform::ui::vbQuestion);
    if (answer == platform::ui::vbOK)
        RunUninstall();
    else
        m_ended = true;
}

void TUninstallForm::fitHeadLabel() {
    // The font the window asks for may be stood in for by a wider one, and a long name wraps to more lines:
    // the text keeps every line, and what stands below it moves down by as much.
    const int grow = HeadLabel->heightForWidth(HeadLabel->width()) - HeadLabel->height();
    if (grow <= 0)
        return;
    HeadLabel->resize(HeadLabel->width(), HeadLabel->height() + grow);
    for (QWidget* below : {static_cast<QWidget*>(MessageLabel), static_cast<QWidget*>(ProgressBar),
                           static_cast<QWidget*>(CompLabel), static_cast<QWidget*>(OKBut)})
        below->move(below->x(), below->y() + grow);
    setFixedSize(width(), height() + grow);
}

std::optional<QString> TUninstallForm::belowInstall(const QString& path) const {
    if (m_installFd < 0 || !m_scope || m_scope->InstallFolder().isEmpty())
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    const QString& top = m_scope->InstallFolder();
    if (clean == top)
        return QString();
    if (clean.startsWith(top + QLatin1Char('/')))
        return clean.mid(top.size() + 1);
    return std::nullopt;
}

bool TUninstallForm::isOpenedFolder(const struct stat& st) const {
    struct stat opened;
    return S_ISDIR(st.st_mode) && ::fstat(m_installFd, &opened) == 0 && opened.st_dev == st.st_dev &&
           opened.st_ino == st.st_ino;
}

TUninstallForm::Kind TUninstallForm::kindOf(const QString& path) const {
    struct stat st;
    const std::optional<QString> below = belowInstall(path);
    // Below the install folder, as it is in the folder opened; a link on the way there holds nothing of it.
    const bool found = below && !below->isEmpty()
                           ? platform::statBelow(m_installFd, *below, &st)
                           : ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &st) == 0;
    if (!found)
        return Kind::None;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (!S_ISDIR(st.st_mode))
        return Kind::File;
    // The install folder's name holding another folder than the one opened is no longer the install folder.
    if (below && below->isEmpty() && !isOpenedFolder(st))
        return Kind::Other;
    return Kind::Folder;
}

std::optional<QStringList> TUninstallForm::entriesOf(const QString& folder) const {
    const std::optional<QString> below = belowInstall(folder);
    bool ok = false;
    QStringList names;
    if (below) {
        names = platform::entriesBelow(m_installFd, *below, &ok);
    } else {
        const QDir dir(folder);
        ok = dir.exists();
        names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    if (!ok)
        return std::nullopt;
    return names;
}

bool TUninstallForm::isEmptyFolder(const QString& folder) const {
    const std::optional<QStringList> names = entriesOf(folder);
    return names && names->isEmpty();
}

void TUninstallForm::removePath(const QString& path, platform::RemoveKind kind, const QString& realFolder) {
    const QString clean = QDir::cleanPath(path);
    const std::optional<QString> below = belowInstall(clean);
    if (!below) {
        removeIn(realFolder, clean, kind);
        return;
    }
    if (beforeRemoval())
        beforeRemoval()(clean);
    if (!below->isEmpty()) {
        platform::removeBelow(m_installFd, *below, kind);
        return;
    }
    // The install folder itself goes from the folder that holds it (found from the folder opened, never by its path
    // again), and only while its name still holds the folder opened: rmdir never removes a link in its stead.
    const int parent = ::openat(m_installFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    const QString name = clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
    struct stat st;
    if (::fstatat(parent, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && isOpenedFolder(st))
        platform::removeUnder(parent, name, platform::RemoveKind::EmptyFolder);
    ::close(parent);
}

QString TUninstallForm::heldText(const TInstallLock::Holder& holder) const {
    const QString title = holder.title.isEmpty() ? m_displayName : holder.title;
    if (holder.role == InstallRole::Setup)
        return QStringLiteral("Setup is installing %1 into the folder \"%2\" now: Uninstall removes nothing while it "
                              "runs. Run Uninstall again once that Setup has ended.\n\nNothing was removed.")
            .arg(title, holder.folder);
    return QStringLiteral("Another Uninstall is removing %1 from the folder \"%2\" now.\n\nNothing was removed.")
        .arg(title, holder.folder);
}

void TUninstallForm::RunUninstall() {
    // The install folder's name must still hold the folder whose log was read: one swapped for a link or another
    // folder since is not the install, and nothing is removed.
    if (m_installFd >= 0 && m_scope && !m_scope->InstallFolder().isEmpty() &&
        kindOf(m_scope->InstallFolder()) != Kind::Folder) {
        const QString folder = m_scope->InstallFolder();
        const QFileInfo info(folder);
        refuse(QStringLiteral("\"%1\" is no longer the folder whose setup log Uninstall read: %2.\n\nNothing was "
                              "removed. The setup log and the uninstall entry are kept, so that Uninstall can remove "
                              "%3 once the folder is back.")
                   .arg(folder,
                        info.isSymLink() ? QStringLiteral("it is a link to \"%1\" now").arg(info.symLinkTarget())
                        : info.exists()  ? QStringLiteral("another folder or file has its name now")
                                         : QStringLiteral("it is gone"),
                        m_displayName),
               true);
        return;
    }
    RemoveAll(m_lines);
    QStringList left = leftBehind();
    // Completed only with the uninstall entry gone too (unless it is another install's).
    if (left.isEmpty() && hasLoggedName(m_key))
        left = deleteUninstallKey();
    if (left.isEmpty()) {
        m_completed = true;
        CompLabel->setText(QStringLiteral("Uninstall completed."));
        if (const QStringList kept = keptForLaterFiles(); !kept.isEmpty())
            platform::ui::msgBox(QStringLiteral("%1 is removed. %2\n\n%3")
                                     .arg(m_displayName,
                                          kept.size() == 1 ? QStringLiteral("This folder is kept because it holds "
                                                                            "files that were not installed:")
                                                           : QStringLiteral("These folders are kept because they hold "
                                                                            "files that were not installed:"),
                                          kept.join(QLatin1Char('\n'))),
                                 platform::ui::vbOKOnly | platform::ui::vbInformation, QStringLiteral("Uninstall"));
    } else {
        CompLabel->setText(QStringLiteral("Uninstall not completed."));
        const QString program =
            m_scope ? m_scope->InstallFolder() + QLatin1Char('/') + QLatin1String(kUninstallProgramName) : QString();
        const bool logKept = !m_logName.isEmpty() && kindOf(m_logFile) == Kind::File;
        const bool runnable = !program.isEmpty() && kindOf(program) == Kind::File;
        // What the install made stays as far as it is named: the log, the entry and Uninstall itself stay, so that
        // Uninstall can be run again once that is put right; once they are gone, only the entry is left.
        platform::ui::msgBox(
            QStringLiteral("Uninstall has not removed all of %1:\n\n%2\n\n")
                    .arg(m_displayName, left.join(QLatin1Char('\n'))) +
                (logKept && runnable
                     ? QStringLiteral("The setup log, the uninstall entry and Uninstall itself (\"%1\") are "
                                      "kept, so that Uninstall can be run again once that is put right.")
                           .arg(program)
                 : logKept ? QStringLiteral("The setup log and the uninstall entry are kept, but Uninstall itself is "
                                            "no longer in \"%1\": what is named above is left to be removed by "
                                            "hand.")
                                 .arg(m_scope ? m_scope->InstallFolder() : m_folder)
                           : QStringLiteral("All else that Setup installed is removed.")),
            platform::ui::vbOKOnly | platform::ui::vbExclamation, QStringLiteral("Uninstall"));
    }
    if (m_skipped > 0) {
        MessageLabel->setGeometry(16, MessageLabel->y(), 281, MessageLabel->height());
        MessageLabel->setText(
            m_skipped == 1 ? QStringLiteral("1 logged item outside the install was left alone.")
                           : QStringLiteral("%1 logged items outside the install were left alone.").arg(m_skipped));
    }
    OKBut->setEnabled(true);
}

void TUninstallForm::RemoveAll(const QStringList& lines) {
    // Uninstall itself and its menu entry go last, and only when all else has gone: a run that cannot complete
    // leaves the user the way to run it again. The log goes just before Uninstall itself, so that a run stopped
    // anywhere before finds it again (and after it, the lines the run recorded ahead).
    QStringList last;
    ProgressBar->setRange(0, std::max<qsizetype>(lines.size() - 1, 0));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        ProgressBar->setValue(int(i));
        if (isUninstallItself(lines.at(i)))
            last << lines.at(i);
        else
            RemoveEntry(lines.at(i));
        repaint();
    }
    // Its menu entry first: Uninstall itself goes only once that is gone too, so that a run that could not
    // delete it (a read-only menu folder) leaves Uninstall where that entry and the box say it is.
    const auto removeLast = [&](bool menuEntry) {
        for (const QString& line : std::as_const(last)) {
            if ((GetKey(line) == QLatin1String("LINK")) == menuEntry)
                RemoveEntry(line);
        }
    };
    // The folders that held them, emptied now (rmdir never follows a link).
    const auto removeEmptied = [this] {
        for (const QString& folder : std::as_const(m_folders)) {
            if (kindOf(folder) == Kind::Folder)
                removePath(folder, platform::RemoveKind::EmptyFolder, m_realFolders.value(folder));
        }
    };
    if (leftBehind().isEmpty()) {
        removeLast(true);
        removeEmptied();
        if (leftBehind().isEmpty()) {
            if (!m_logName.isEmpty()) {
                m_files << m_logFile;
                if (beforeRemoval())
                    beforeRemoval()(m_logFile);
                platform::removeUnder(m_installFd, m_logName, platform::RemoveKind::File);
            }
            removeLast(false);
            removeEmptied();
        }
    }
    MessageLabel->clear();
}

bool TUninstallForm::isUninstallItself(const QString& line) const {
    if (!m_scope)
        return false;
    const QString key = GetKey(line);
    const QString path = QDir::cleanPath(GetValue(line));
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    const QString name = path.mid(folder.size() + 1);
    if (key == QLatin1String("COPYFILE"))
        return folder == m_scope->InstallFolder() &&
               name.compare(QLatin1String(kUninstallProgramName), Qt::CaseInsensitive) == 0;
    return key == QLatin1String("LINK") && !m_scope->StartMenuFolder().isEmpty() &&
           folder == m_scope->StartMenuFolder() &&
           name == QLatin1String(kUninstallProgramName) + QStringLiteral(".desktop");
}

QStringList TUninstallForm::deleteUninstallKey() {
    using platform::RegistryRoot;
    namespace registry = platform::registry;
    QString path = UninstallKeyPath(m_key);
    const QString shown = registry::rootName(RegistryRoot::LocalMachine) + QLatin1Char('\\') + path;
    if (!registry::keyExists(RegistryRoot::LocalMachine, path))
        return {};
    // Another install of a set with the same title may have written the entry since: it goes only while it
    // still starts this install's Uninstall, or while it holds nothing at all (a run ended as it made it).
    const bool empty = registry::valueNames(RegistryRoot::LocalMachine, path).isEmpty() &&
                       registry::subKeys(RegistryRoot::LocalMachine, path).isEmpty();
    if (!empty) {
        const platform::RegistryRead command =
            registry::queryValue(RegistryRoot::LocalMachine, path, QStringLiteral("UninstallString"));
        if (command.status != platform::RegistryStatus::Ok || command.value.type != platform::RegistryType::String)
            return {};
        // Read whole by the rules it is written by; one that cannot be read is no proof of this install, and stays.
        const std::optional<QString> started = UninstallCommandProgram(command.value.text);
        if (!started)
            return {QStringLiteral("Its uninstall entry \"%1\" is kept: its command (%2) cannot be read whole, so it "
                                   "may start another install's Uninstall. Remove the entry by hand once you are sure "
                                   "it is this one's.")
                        .arg(shown, command.value.text)};
        const QString program = QDir::cleanPath(*started);
        const auto names = [&program](const QString& folder) {
            return !folder.isEmpty() &&
                   program == QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(kUninstallProgramName));
        };
        if (!names(m_folder) && !(m_scope && names(m_scope->InstallFolder())))
            return {};
    }
    if (beforeRemoval())
        beforeRemoval()(shown);
    if (QString error; !registry::deleteKey(RegistryRoot::LocalMachine, path, &error))
        return {QStringLiteral("Its uninstall entry \"%1\" could not be deleted: %2").arg(shown, error)};
    // The keys above it that the setter made on the way and that now hold nothing go too.
    for (qsizetype cut = path.lastIndexOf(QLatin1Char('\\')); cut > 0; cut = path.lastIndexOf(QLatin1Char('\\'))) {
        path.truncate(cut);
        if (path.isEmpty() || !registry::keyExists(RegistryRoot::LocalMachine, path) ||
            !registry::subKeys(RegistryRoot::LocalMachine, path).isEmpty() ||
            !registry::valueNames(RegistryRoot::LocalMachine, path).isEmpty())
            break;
        registry::deleteKey(RegistryRoot::LocalMachine, path);
    }
    return {};
}

QStringList TUninstallForm::keptForLaterFiles() const {
    // Each logged folder still there holds only what the install did not put there (else the run would not have
    // completed): named with what it holds beside the logged folders kept in it.
    QStringList kept;
    const QSet<QString> folders(m_folders.cbegin(), m_folders.cend());
    QSet<QString> named;
    for (const QString& folder : m_folders) {
        // A folder above the install folder holds what was there before it; the desktop is the user's place.
        if (named.contains(folder) || !m_scope || !m_scope->Allows(folder) || folder == m_scope->DesktopFolder() ||
            kindOf(folder) != Kind::Folder)
            continue;
        named.insert(folder);
        qsizetype files = 0;
        for (const QString& entry : entriesOf(folder).value_or(QStringList())) {
            if (!folders.contains(folder + QLatin1Char('/') + entry))
                ++files;
        }
        if (files > 0)
            kept << (files == 1 ? QStringLiteral("\"%1\" (1 item)").arg(folder)
                                : QStringLiteral("\"%1\" (%2 items)").arg(folder).arg(files));
    }
    return kept;
}

void TUninstallForm::RemoveEntry(const QString& line) {
    const QString key = GetKey(line);
    const QString value = GetValue(line);
    const bool file = key == QLatin1String("COPYFILE") || key == QLatin1String("LINK");
    const bool folder = key == QLatin1String("DIRECTORY");
    if (key == QLatin1String("KEY"))
        m_key = value;
    else if (key == QLatin1String("NAME"))
        m_displayName = value;
    if (!file && !folder)
        return;
    // The system's own folders (the desktop, the programs folder above the install folder) stay, even where the
    // install made them as the desktop makes them: they are the user's places, not the install's, and not counted
    // as left alone.
    if (folder && m_scope && m_scope->IsSystemFolder(value)) {
        const QString clean = QDir::cleanPath(value);
        if (clean == m_scope->DesktopFolder() || m_scope->InstallFolder().startsWith(clean + QLatin1Char('/')))
            return;
    }
    // What lies in the install folder goes from the folder opened, whatever stands at its path now: a link on the
    // way there is never followed, and a swapped folder is never taken for it.
    if (m_scope && m_scope->Allows(value) && belowInstall(value) && !m_scope->IsSystemFolder(value)) {
        const QString clean = QDir::cleanPath(value);
        (file ? m_files : m_folders) << clean;
        const Kind kind = kindOf(clean);
        if (file && (kind == Kind::File || kind == Kind::Link)) {
            MessageLabel->setText(QStringLiteral("deleting ") + value);
            removePath(clean, platform::RemoveKind::File);
        } else if (folder && kind == Kind::Folder) {
            MessageLabel->setText(QStringLiteral("deleting ") + value);
            removePath(clean, platform::RemoveKind::EmptyFolder);
        }
        return;
    }
    // A folder above the install folder goes only as a folder the install made and left empty. Where it goes is
    // the folder judged here, as it is on disk.
    QString realFolder;
    bool allowed = m_scope && m_scope->AllowsOnDisk(value, &realFolder);
    if (!allowed && folder && m_scope && m_scope->AllowsFolderAbove(value)) {
        allowed = true;
        realFolder = realFolderOf(value);
    }
    if (!allowed) {
        // The empty menu folder the log records making, with Uninstall's own entry in it, where no entry is left to
        // show it the install's (the data folder moved since, and the user removed its entries): it stays, but the
        // run is not called complete while it does.
        const QString clean = QDir::cleanPath(value);
        const QFileInfo info(clean);
        if (folder && m_scope && info.isDir() && !info.isSymLink() && !m_scope->IsSystemFolder(clean) &&
            QDir(clean).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) &&
            m_lines.contains(QStringLiteral("LINK=") + clean + QLatin1Char('/') + QLatin1String(kUninstallProgramName) +
                             QStringLiteral(".desktop"))) {
            m_unproven << clean;
            return;
        }
        ++m_skipped;
        if (key == QLatin1String("LINK"))
            m_skippedEntries << QDir::cleanPath(value);
        return;
    }
    (file ? m_files : m_folders) << QDir::cleanPath(value);
    if (folder)
        m_realFolders.insert(QDir::cleanPath(value), realFolder);
    const QFileInfo info(value);
    // A link is removed as a link; a folder only when empty (never through a link).
    if (file && (info.isSymLink() || (info.exists() && !info.isDir()))) {
        MessageLabel->setText(QStringLiteral("deleting ") + value);
        removeIn(realFolder, QDir::cleanPath(value), platform::RemoveKind::File);
    } else if (folder && info.isDir() && !info.isSymLink()) {
        MessageLabel->setText(QStringLiteral("deleting ") + value);
        removeIn(realFolder, QDir::cleanPath(value), platform::RemoveKind::EmptyFolder);
    }
}

QStringList TUninstallForm::leftBehind() const {
    // A folder that keeps only what came after the install is no install's: what is left of it is a file still
    // there, something else in the stead of a file or folder it made, and the folders that hold such. What lies in
    // the install folder is looked at in the folder opened.
    QStringList left;
    QSet<QString> named;
    for (const QString& path : m_files) {
        const Kind kind = kindOf(path);
        if (kind == Kind::None || named.contains(path))
            continue;
        named.insert(path);
        left << (kind == Kind::Folder ? QStringLiteral("\"%1\" is now a folder.")
                                      : QStringLiteral("\"%1\" could not be deleted."))
                    .arg(path);
    }
    // A logged entry left alone, as it lies where Setup makes no entries, that still starts the install: it starts
    // what is gone, and the run is not complete while it stays.
    for (const QString& path : m_skippedEntries) {
        const QFileInfo info(path);
        if (named.contains(path) || !m_scope || info.isSymLink() || !info.isFile() || !m_scope->StartsInstall(path))
            continue;
        named.insert(path);
        left << QStringLiteral("\"%1\" still starts %2; it was left alone, as it is not where Setup puts entries.")
                    .arg(path, m_displayName);
    }
    for (const QString& path : m_folders) {
        const Kind kind = kindOf(path);
        if (named.contains(path) || kind == Kind::None || kind == Kind::Folder)
            continue;
        named.insert(path);
        const QFileInfo info(path);
        left << (kind == Kind::Link ? QStringLiteral("\"%1\" is now a link to \"%2\".").arg(path, info.symLinkTarget())
                 : kind == Kind::Other
                     ? QStringLiteral("\"%1\" is no longer the folder Uninstall was started for.").arg(path)
                     : QStringLiteral("\"%1\" is no longer a folder.").arg(path));
    }
    for (const QString& path : m_unproven) {
        const QFileInfo info(path);
        if (named.contains(path) || !info.isDir() || info.isSymLink())
            continue;
        named.insert(path);
        left << QStringLiteral("\"%1\" is kept because nothing in it shows that it is the menu folder the install "
                               "made.")
                    .arg(path);
    }
    // A logged folder still there and empty could not be removed (its parent folder read-only, say).
    for (const QString& path : m_folders) {
        if (named.contains(path) || kindOf(path) != Kind::Folder || !isEmptyFolder(path))
            continue;
        named.insert(path);
        left << QStringLiteral("\"%1\" could not be removed.").arg(path);
    }
    if (named.isEmpty())
        return left;
    // Each logged folder above what is named, found by walking up from each (a log may be long).
    const QSet<QString> folders(m_folders.cbegin(), m_folders.cend());
    QSet<QString> holding;
    for (const QString& path : std::as_const(named)) {
        for (QString up = path.left(path.lastIndexOf(QLatin1Char('/'))); !up.isEmpty();
             up = up.left(up.lastIndexOf(QLatin1Char('/')))) {
            if (folders.contains(up))
                holding.insert(up);
        }
    }
    for (const QString& folder : m_folders) {
        if (!holding.remove(folder) || kindOf(folder) != Kind::Folder)
            continue;
        left << (m_scope && folder == m_scope->InstallFolder()
                     ? QStringLiteral("The install folder \"%1\" is kept because it is not empty.")
                     : QStringLiteral("\"%1\" is kept because it is not empty."))
                    .arg(folder);
    }
    return left;
}

void TUninstallForm::OKButClick() {
    close();
}

} // namespace kit
