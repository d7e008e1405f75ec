#include "kit/uninstall/UninstallForm.h"

#include "kit/core/KeyValue.h"
#include "kit/core/KitFiles.h"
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
    if (const std::optional<QString> folder = UninstallFolderFromArguments(arguments, &error); folder)
        secondRun(*folder);
    else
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
    const QString temp = named.isEmpty() ? platform::tempFolder() : QDir::cleanPath(named) + QLatin1Char('/');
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
                    QStringLiteral(": ") + cause;
        } else if (::access(QFile::encodeName(copy).constData(), X_OK) != 0) {
            // A temporary folder on a file system mounted without the right to run programs refuses the copy.
            const int code = errno;
            struct statvfs system;
            error = code == EACCES && ::statvfs(made.constData(), &system) == 0 && (system.f_flag & ST_NOEXEC) != 0
                        ? QStringLiteral("Cannot start \"%1\": the temporary folder \"%2\" does not allow programs "
                                         "to run.")
                              .arg(copy, temp)
                        : QStringLiteral("Cannot start \"%1\": %2.").arg(copy, qt_error_string(code));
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
    // Without its log the install cannot be told from the user's files: nothing is removed, and the user is told
    // why.
    QString reason;
    std::optional<SetupLog> log;
    if (const auto logFile = FindSetupLog(folder); !logFile) {
        reason = QFileInfo(folder).isDir()
                     ? QStringLiteral("there is no setup log (\"%1\") in it").arg(QLatin1String(kSetupLogName))
                     : QStringLiteral("the folder does not exist");
    } else {
        m_logFile = *logFile;
        QFile file(m_logFile);
        QString error;
        if (QFileInfo(m_logFile).size() > kMaxSetupLogBytes)
            reason = QStringLiteral("its setup log \"%1\" is larger than %2 MB, more than any install writes")
                         .arg(m_logFile)
                         .arg(kMaxSetupLogBytes / (1024 * 1024));
        else if (!file.open(QIODevice::ReadOnly))
            reason = QStringLiteral("its setup log \"%1\" cannot be read (%2)").arg(m_logFile, file.errorString());
        else if (log = ReadSetupLog(m_logFile, &error); !log)
            reason = error;
    }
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

void TUninstallForm::RunUninstall() {
    // The log goes first, so that an interrupted removal is not started again on half a tree. One that cannot
    // be deleted (a read-only install folder) is left as it is, and named with what else is left.
    removeIn(realFolderOf(m_logFile), m_logFile, platform::RemoveKind::File);
    const bool logKept = QFileInfo::exists(m_logFile) || QFileInfo(m_logFile).isSymLink();
    if (logKept)
        m_files << m_logFile;
    RemoveAll(m_lines);
    const QStringList left = leftBehind();
    if (left.isEmpty()) {
        if (hasLoggedName(m_key))
            deleteUninstallKey();
        CompLabel->setText(QStringLiteral("Uninstall completed."));
        if (!m_unreadableCommand.isEmpty())
            platform::ui::msgBox(
                QStringLiteral("%1 is removed, but its uninstall entry \"%2\" is kept: its command (%3) "
                               "cannot be read whole, so it may start another install's Uninstall.")
                    .arg(m_displayName, UninstallKeyPath(m_key), m_unreadableCommand),
                platform::ui::vbOKOnly | platform::ui::vbExclamation, QStringLiteral("Uninstall"));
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
        // What the install made stays: the log goes back as the setter wrote it, and the entry and Uninstall
        // itself stay, so that Uninstall can be run again once that is put right.
        QString error;
        const bool kept =
            logKept || WritePlainFile(m_logFile, platform::text::encode(platform::joinLines(m_lines)), 0644, &error);
        CompLabel->setText(QStringLiteral("Uninstall not completed."));
        const QString program =
            m_scope ? m_scope->InstallFolder() + QLatin1Char('/') + QLatin1String(kUninstallProgramName) : QString();
        const bool runnable = !program.isEmpty() && QFileInfo(program).isFile();
        platform::ui::msgBox(
            QStringLiteral("Uninstall has not removed all of %1:\n\n%2\n\n")
                    .arg(m_displayName, left.join(QLatin1Char('\n'))) +
                (!kept ? QStringLiteral("The uninstall entry is kept, but the setup log could not be written back: ") +
                             error
                 : runnable ? QStringLiteral("The setup log, the uninstall entry and Uninstall itself (\"%1\") are "
                                             "kept, so that Uninstall can be run again once that is put right.")
                                  .arg(program)
                            : QStringLiteral("The setup log and the uninstall entry are kept, but Uninstall itself is "
                                             "no longer in \"%1\": what is named above is left to be removed by "
                                             "hand.")
                                  .arg(m_scope ? m_scope->InstallFolder() : m_folder)),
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
    // leaves the user the way to run it again.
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
            const QFileInfo info(folder);
            if (info.isDir() && !info.isSymLink())
                removeIn(m_realFolders.value(folder), folder, platform::RemoveKind::EmptyFolder);
        }
    };
    if (!last.isEmpty() && leftBehind().isEmpty()) {
        removeLast(true);
        removeEmptied();
        if (leftBehind().isEmpty()) {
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

void TUninstallForm::deleteUninstallKey() {
    using platform::RegistryRoot;
    namespace registry = platform::registry;
    QString path = UninstallKeyPath(m_key);
    // Another install of a set with the same title may have written the entry since: it goes only while it
    // still starts this install's Uninstall.
    const platform::RegistryRead command =
        registry::queryValue(RegistryRoot::LocalMachine, path, QStringLiteral("UninstallString"));
    if (command.status != platform::RegistryStatus::Ok || command.value.type != platform::RegistryType::String)
        return;
    // Read whole by the rules it is written by; one that cannot be read is no proof of this install, and stays.
    const std::optional<QString> started = UninstallCommandProgram(command.value.text);
    if (!started) {
        m_unreadableCommand = command.value.text;
        return;
    }
    const QString program = QDir::cleanPath(*started);
    const auto names = [&program](const QString& folder) {
        return !folder.isEmpty() &&
               program == QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(kUninstallProgramName));
    };
    if (!names(m_folder) && !(m_scope && names(m_scope->InstallFolder())))
        return;
    registry::deleteKey(RegistryRoot::LocalMachine, path);
    // The keys above it that the setter made on the way and that now hold nothing go too.
    for (qsizetype cut = path.lastIndexOf(QLatin1Char('\\')); cut > 0; cut = path.lastIndexOf(QLatin1Char('\\'))) {
        path.truncate(cut);
        if (path.isEmpty() || !registry::keyExists(RegistryRoot::LocalMachine, path) ||
            !registry::subKeys(RegistryRoot::LocalMachine, path).isEmpty() ||
            !registry::valueNames(RegistryRoot::LocalMachine, path).isEmpty())
            break;
        registry::deleteKey(RegistryRoot::LocalMachine, path);
    }
}

QStringList TUninstallForm::keptForLaterFiles() const {
    // Each logged folder still there holds only what the install did not put there (else the run would not have
    // completed): named with what it holds beside the logged folders kept in it.
    QStringList kept;
    const QSet<QString> folders(m_folders.cbegin(), m_folders.cend());
    QSet<QString> named;
    for (const QString& folder : m_folders) {
        const QFileInfo info(folder);
        // A folder above the install folder holds what was there before it; the desktop is the user's place.
        if (named.contains(folder) || !m_scope || !m_scope->Allows(folder) || folder == m_scope->DesktopFolder() ||
            !info.isDir() || info.isSymLink())
            continue;
        named.insert(folder);
        qsizetype files = 0;
        for (const QString& entry :
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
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
    // there, something else in the stead of a file or folder it made, and the folders that hold such.
    QStringList left;
    QSet<QString> named;
    for (const QString& path : m_files) {
        const QFileInfo info(path);
        if ((!info.exists() && !info.isSymLink()) || named.contains(path))
            continue;
        named.insert(path);
        left << (info.isDir() && !info.isSymLink() ? QStringLiteral("\"%1\" is now a folder.")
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
        const QFileInfo info(path);
        if (named.contains(path) || !(info.isSymLink() || (info.exists() && !info.isDir())))
            continue;
        named.insert(path);
        left << (info.isSymLink() ? QStringLiteral("\"%1\" is now a link to \"%2\".").arg(path, info.symLinkTarget())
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
        const QFileInfo info(path);
        if (named.contains(path) || !info.isDir() || info.isSymLink() ||
            !QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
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
        const QFileInfo info(folder);
        if (!holding.remove(folder) || !info.isDir() || info.isSymLink())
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
