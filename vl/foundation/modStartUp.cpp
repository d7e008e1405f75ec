#include "vl/foundation/modStartUp.h"

#include "platform/BusyPointer.h"
#include "platform/Conversion.h"
#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "platform/SingleInstance.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/WindowActivation.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/foundation/ProjectList.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/StartUpServices.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/frmPreference.h"
#include "vl/foundation/frmSplash.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <utility>

namespace vl {

namespace {

using platform::RuntimeError;
namespace ui = platform::ui;

// Errors start-up raises itself; only their descriptions are ever shown.
constexpr int kStartUpError = 1000;

const char* const kSection = "modStartUp";
const char* const kCap101 =
    "If this is the first time you run the program, "
    "you need to download the engine data file from our web site before you can use it. "
    "\r\n\r\n"
    "Please ensure you are connected to the Internet and then press the 'Start' button. This will take a few "
    "minutes depending on Internet connection.";
const char* const kMsg101 = "A previous version of Orvel Submission has been detected on your PC.\r\n\r\n"
                            "Do you want to convert the old Project files to the new version?";

// Set while Main runs a start that nobody watches.
bool g_unattended = false;

// The running copy's claim on the window title; lives as long as the application.
QPointer<platform::SingleInstance> g_instance;
// Deletes itself when closed, also by its own timer.
QPointer<frmSplash> g_splash;

// Scheduled runs that later starts handed to this copy, and where they go. They wait until Main has
// finished (a run must not start inside the first-run dialogs or before the engine data is loaded).
struct HandedRuns {
    StartUpServices* services = nullptr;
    bool startUpDone = false;
    QList<QStringList> pending;
};
HandedRuns g_handedRuns;

QString scheduledRunMessage(const QStringList& arguments) {
    QString message = QString::fromLatin1(kScheduledRunMessage);
    for (const QString& argument : arguments)
        message += QChar(u'\0') + argument;
    return message;
}

// The arguments of a scheduled-run message; none for any other message.
std::optional<QStringList> scheduledRunArguments(const QString& message) {
    QStringList parts = message.split(QChar(u'\0'));
    if (parts.size() < 2 || parts.front() != QLatin1String(kScheduledRunMessage))
        return std::nullopt;
    parts.removeFirst();
    return parts;
}

// Runs the handed-over runs from the event loop, never inside the socket's signal that brought them.
void runHandedRuns() {
    while (g_handedRuns.startUpDone && g_handedRuns.services && !g_handedRuns.pending.isEmpty())
        g_handedRuns.services->startScheduledSubmission(g_handedRuns.pending.takeFirst());
}

void scheduleHandedRuns() {
    if (g_handedRuns.startUpDone && !g_handedRuns.pending.isEmpty())
        QTimer::singleShot(0, g_instance.data(), &runHandedRuns);
}

void acceptHandedRuns(platform::SingleInstance* instance, StartUpServices& services) {
    g_handedRuns = HandedRuns{&services, false, {}};
    QObject::connect(instance, &platform::SingleInstance::messageReceived, instance, [](const QString& message) {
        if (std::optional<QStringList> arguments = scheduledRunArguments(message)) {
            g_handedRuns.pending.append(*arguments);
            scheduleHandedRuns();
        }
    });
}

void unloadSplash() {
    if (g_splash)
        g_splash->close();
}

QString appTitle() {
    return QGuiApplication::applicationDisplayName();
}

QString folderWithoutSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

void trimErrorLog() {
    const QFileInfo log(ErrorLogPath());
    if (!log.exists() || log.size() <= kErrorLogLimit)
        return;
    CloseLogs();
    QFile file(log.filePath());
    if (!file.remove())
        throw RuntimeError(kStartUpError, "Cannot delete " + log.filePath() + ": " + file.errorString(), "Main");
}

QString startBlock(const QString& engineVersion) {
    const QString version = QString::number(kVersionMajor) + u'.' + QString::number(kVersionMinor) + u'.' +
                            QStringLiteral("%1").arg(kVersionRevision, 2, 10, QLatin1Char('0'));
    return QStringLiteral("\r\n") + appTitle() + QStringLiteral(" - Version: ") + version + QStringLiteral("\r\n") +
           QStringLiteral(" Time: ") + platform::formatGeneralDate(QDateTime::currentDateTime()) +
           QStringLiteral("\r\n") + QString(36, u'-') + QStringLiteral("\r\n") + QStringLiteral("EngineVersion: ") +
           engineVersion + QStringLiteral("\r\n") + folderWithoutSlash(ProgramFolder());
}

void markFirstRunDone() {
    RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, g_sVersionKey, QString::fromLatin1(kFirstRunValue),
                                  RegistryAPI::REG_SZ, QStringLiteral("1"));
}

// A desktop entry's Exec argument in double quotes: the characters the quoting reserves get a
// backslash, then the entry's own escapes double every backslash; "%" starts a field code.
QString execArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

// The check the item dialog and the profile make of a project or web-site name: it becomes a folder.
bool isValidItemName(const QString& name) {
    return !name.isEmpty() && IsValidFileName(name);
}

} // namespace

QString SchedulerProgramPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/scheduler");
}

QString SchedulerStartUpCommand() {
    QString program = SchedulerProgramPath();
    if (program.contains(u' '))
        program = u'"' + program + u'"';
    return program + u' ' + QString::fromLatin1(kSchedulerMinimisedSwitch);
}

QString SchedulerAutostartPath() {
    return platform::autostartFolder() + u'/' + QString::fromLatin1(kSchedulerAutostartFile);
}

void SetSchedulerStartUp(bool enable) {
    const QString runKey = QString::fromLatin1(kRunKey);
    const QString valueName = QString::fromLatin1(kSchedulerRunValue);
    const QString entryPath = SchedulerAutostartPath();
    QString error;
    if (enable) {
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_LOCAL_MACHINE, runKey, valueName, RegistryAPI::REG_SZ,
                                      SchedulerStartUpCommand());
        const QString entry = QStringLiteral("[Desktop Entry]\r\nType=Application\r\nName=") + valueName +
                              QStringLiteral("\r\nExec=") + execArgument(SchedulerProgramPath()) + u' ' +
                              QString::fromLatin1(kSchedulerMinimisedSwitch) + QStringLiteral("\r\nTerminal=false\r\n");
        if (!platform::writeFileAtomic(entryPath, entry.toUtf8(), &error))
            WriteErrorLog("modStartUp_SetSchedulerStartUp error: " + error);
    } else {
        RegistryAPI::DeleteRegistryValue(RegistryAPI::HKEY_LOCAL_MACHINE, runKey, valueName);
        QFile entry(entryPath);
        if (entry.exists() && !entry.remove())
            WriteErrorLog("modStartUp_SetSchedulerStartUp error: " + entry.errorString() + "\r\nFile: " + entryPath);
    }
}

QString GetEngineDataVersion(const QString& path) {
    try {
        return ReadIniValue(path, QStringLiteral("EngineData"), QStringLiteral("Version"));
    } catch (...) {
        return {};
    }
}

bool IsFirstRun() {
    const platform::RegistryRead mark = platform::registry::queryValue(
        platform::RegistryRoot::CurrentUser, g_sVersionKey, QString::fromLatin1(kFirstRunValue));
    return mark.status == platform::RegistryStatus::Missing && mark.error.isEmpty();
}

QString SettingsStoreProblem() {
    return platform::registry::queryValue(platform::RegistryRoot::CurrentUser, g_sVersionKey,
                                          QString::fromLatin1(kFirstRunValue))
        .error;
}

bool IsUnattendedStart(const QStringList& arguments) {
    return !arguments.isEmpty() && !arguments.join(u' ').contains(QLatin1String("show=1"), Qt::CaseInsensitive);
}

bool UnattendedStart() {
    return g_unattended;
}

QString AppSettingsKey(const QString& app, const QString& section) {
    return QStringLiteral("Software\\Program Settings\\") + app + u'\\' + section;
}

QString GetAppSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue) {
    return RegistryAPI::GetRegistryString(RegistryAPI::HKEY_CURRENT_USER, AppSettingsKey(app, section), key,
                                          defaultValue);
}

void AutoConvertPreviousProject(StartUpServices& services) {
    try {
        WriteErrorLog(QStringLiteral("AutoConvertPreviousProject ..."));
        const platform::BusyPointer busy;

        const QString location = GetAppSetting(QString::fromLatin1(kPreviousVersionApp), QStringLiteral("Setting"),
                                               QStringLiteral("Location"));
        if (location.isEmpty())
            return;

        const QString question = g_oLanguage().LoadResMessage(kSection, "Msg101", kMsg101);
        if (ui::msgBox(question, platform::vbYesNo + platform::vbQuestion, appTitle()) == platform::vbNo)
            return;

        // The previous version ran on a case-blind file system and may have stored "\" separators.
        QString previousList = AppendPath(location, QStringLiteral("Project.ovj"));
        previousList.replace(u'\\', u'/');
        previousList = platform::resolvePathCaseInsensitive(previousList);
        if (QFileInfo(previousList).isFile()) {
            QString error;
            const std::optional<PreviousProjectList> list = PreviousProjectList::load(previousList, &error);
            if (!list)
                throw RuntimeError(platform::errors::PathFileAccessError, error, "AutoConvertPreviousProject");

            // What goes in, in the file's order; the folders it makes are noted ahead, so that a stop at any
            // moment is finished or taken back at the next start, and a failure is taken back at once.
            QStringList collected;
            QList<std::pair<QString, const PreviousProfile*>> converted;
            QStringList folders;
            const QString projects = ProgramFolder() + QStringLiteral("Projects/");
            for (const PreviousProject& project : list->projects) {
                // The list gets the line trimmed of blanks, and reads the name back from that: the profiles
                // go under the same name, or a line "[Shop] " would write them where "Shop" never looks.
                const QString line = platform::Trim(project.line);
                const QString name = line.mid(1, line.size() - 2);
                // Names from the file become folder names: a refused project takes its web sites with it,
                // so nothing of it is listed or written.
                if (!isValidItemName(name)) {
                    WriteErrorLog("AutoConvertPreviousProject: project skipped, not a valid name: \"" + name + "\"");
                    for (const PreviousProfile& profile : project.profiles)
                        WriteErrorLog("AutoConvertPreviousProject: web site skipped with its project: \"" +
                                      profile.webSite + "\"");
                    continue;
                }
                collected << line;
                for (const PreviousProfile& profile : project.profiles) {
                    if (!isValidItemName(profile.webSite)) {
                        WriteErrorLog("AutoConvertPreviousProject: web site skipped, not a valid name: \"" +
                                      profile.webSite + "\"");
                        continue;
                    }
                    collected << profile.webSite;
                    converted.append({name, &profile});
                    for (const QString& folder : {name, name + u'/' + profile.webSite})
                        if (!folders.contains(folder) && !QFileInfo::exists(projects + folder))
                            folders << folder;
                }
            }
            if (!NoteImport(ProgramFolder(), folders, &error))
                throw RuntimeError(platform::errors::PathFileAccessError, error, "AutoConvertPreviousProject");
            QString failure;
            try {
                for (const auto& [project, profile] : std::as_const(converted))
                    services.convertPreviousProfile(project, profile->webSite, profile->profileFile);
                if (!ProjectList::append(g_sProjectFile, collected, &error))
                    failure = SaveFailureText(g_sProjectFile, error);
            } catch (const RuntimeError& e) {
                failure = e.description();
            }
            if (failure.isEmpty()) {
                EndImport(ProgramFolder());
                return;
            }
            // Nothing of it is kept: no profile stays that the list does not name.
            const QStringList problems = TakeBackImport(ProgramFolder(), g_sProjectFile);
            QString said = QStringLiteral("The projects of the previous version could not be imported: ") + failure +
                           QStringLiteral("\r\n\r\nNothing of the import has been kept.");
            if (!problems.isEmpty())
                said += QStringLiteral(" Not all of it could be removed (%1); the next start tries again.")
                            .arg(problems.join(QStringLiteral("; ")));
            WriteErrorLog("modstartUp_AutoConvertPreviousProject error: " + said);
            if (!g_unattended)
                ui::msgBox(said, platform::vbExclamation, appTitle());
        }
    } catch (const RuntimeError& e) {
        WriteErrorLog("modstartUp_AutoConvertPreviousProject error: " + e.description());
    } catch (const std::exception& e) {
        WriteErrorLog("modstartUp_AutoConvertPreviousProject error: " + QString::fromUtf8(e.what()));
    }
}

void SettleInterruptedSaves(StartUpServices& services, const QString& programFolder) {
    for (const QString& removed : RemoveSaveLeftovers(programFolder, g_sWindowsFolder, platform::registryFolder()))
        WriteErrorLog(QStringLiteral("Start-up: removed ") + removed +
                      QStringLiteral(", left by a save that was stopped"));
    QStringList said;
    if (const QString settled = SettleItemRename(programFolder, g_sProjectFile); !settled.isEmpty())
        said << settled;
    // Before the profiles' own saves are settled: a profile the import takes back is not spoken of.
    if (const QString settled = SettleImport(programFolder, g_sProjectFile); !settled.isEmpty())
        said << settled;
    said += PairProjectFolders(programFolder, g_sProjectFile);
    said += services.settleProfileSaves(programFolder);
    if (said.isEmpty())
        return;
    const QString text = said.join(QStringLiteral("\r\n\r\n"));
    WriteErrorLog(QStringLiteral("Start-up: ") + text);
    // Nobody could close the box of a start nobody watches; the log says it.
    if (!g_unattended)
        ui::msgBox(text, platform::vbInformation, appTitle());
}

StartUpResult Main(StartUpServices& services, const QStringList& arguments) {
    services.beginStart();
    // The project's own title; a language file may replace it below.
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kAppTitle));
    const QString windowTitle = QString::fromLatin1(kAppTitle);
    g_unattended = IsUnattendedStart(arguments);
    struct EndOfStart {
        ~EndOfStart() { g_unattended = false; }
    } endOfStart;
    try {
        delete g_instance.data();
        auto* instance = new platform::SingleInstance(windowTitle, QCoreApplication::instance());
        if (!instance->acquire()) {
            delete instance;
            // The running copy activates its window, or runs this start's scheduled events itself.
            const bool scheduled = !arguments.isEmpty();
            const QString message =
                scheduled ? scheduledRunMessage(arguments) : QString::fromLatin1(platform::SingleInstance::kActivate);
            QString error;
            if (!platform::SingleInstance::send(windowTitle, message, platform::SingleInstance::kDefaultTimeoutMs,
                                                &error))
                throw RuntimeError(kStartUpError,
                                   (scheduled ? "Cannot hand the scheduled run to the running copy: "
                                              : "Cannot activate the running copy: ") +
                                       error,
                                   "Main");
            return StartUpResult::AlreadyRunning;
        }
        g_instance = instance;
        acceptHandedRuns(instance, services);

        trimErrorLog();

        const QString programFolder = ProgramFolder();
        ui::Help::setProgramFolder(folderWithoutSlash(programFolder));

        g_sProjectFile = programFolder + QStringLiteral("project.ovj");
        g_sWindowsFolder = GetWindowsFolder();
        g_sRankingEngineFile = g_sWindowsFolder + QStringLiteral("ovreng4.dat");
        const QString engineVersion = GetEngineDataVersion(g_sRankingEngineFile);

        g_sPreferenceKey = clsPreference::PreferenceKey();
        g_sVersionKey = clsPreference::VersionKey();

        WriteErrorLog(startBlock(engineVersion));

        SettleInterruptedSaves(services, programFolder);

        clsLanguage& language = g_oLanguage();
        if (!language.isEnglish())
            language.LoadAppTitle();

        g_oRegister().LoadDealerSettings();

        unloadSplash();
        g_splash = new frmSplash;
        g_splash->show();
        platform::setMousePointer(platform::vbHourglass);
        platform::doEvents();

        clsPreference& preferences = g_oPreference();
        preferences.GetSettings();
        WriteErrorLog("Proxy: " + preferences.Proxy() + "|SMTP: " + preferences.SMTPServer() + "\r\n" +
                      QString(20, u'-'));

        // A store that cannot be read holds settings that are not lost: it is reported, never taken for
        // a first run, and a start nobody watches does not go on without them.
        const QString storeProblem = SettingsStoreProblem();
        if (!storeProblem.isEmpty()) {
            const QString text = QStringLiteral("The settings cannot be read: ") + storeProblem;
            if (g_unattended)
                throw RuntimeError(kStartUpError, text, "Main");
            WriteErrorLog(QStringLiteral("Main: ") + text);
            unloadSplash();
            platform::setMousePointer(platform::vbDefault);
            ui::msgBox(text, platform::vbExclamation, appTitle());
        }

        if (IsFirstRun()) {
            if (g_unattended)
                throw RuntimeError(kStartUpError,
                                   "The first start asks for the preferences; a scheduled run cannot answer. "
                                   "Start the program once by itself.",
                                   "Main");
            platform::setMousePointer(platform::vbDefault);
            {
                frmPreference dialog;
                dialog.showModal();
            }
            services.showUpdateEnginesOnce(language.LoadResMessage(kSection, "Cap101", kCap101));
            platform::doEvents();
            AutoConvertPreviousProject(services);
            markFirstRunDone();
        }

        services.createEngineCol();

        if (!arguments.isEmpty())
            services.startScheduledSubmission(arguments);
        else if (QWidget* window = services.showMainWindow())
            ui::serveActivation(window, instance);

        unloadSplash();
        platform::setMousePointer(platform::vbDefault);
        g_handedRuns.startUpDone = true;
        scheduleHandedRuns();
        return StartUpResult::Running;
    } catch (const std::exception& e) {
        const auto* runtime = dynamic_cast<const RuntimeError*>(&e);
        const QString text =
            QStringLiteral("Main_Error: ") + (runtime ? runtime->description() : QString::fromUtf8(e.what()));
        unloadSplash();
        platform::setMousePointer(platform::vbDefault);
        // Nobody could close the box of a start nobody watches; the log says why it ended.
        if (!g_unattended)
            ui::msgBox(text, platform::vbCritical, appTitle());
        WriteErrorLog(text);
        QApplication::closeAllWindows();
        return StartUpResult::Failed;
    }
}

} // namespace vl
