#pragma once

#include "platform/Collection.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/modGlobals.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vl {

class StartUpServices;

// An error log larger than this is deleted at start-up.
inline constexpr qint64 kErrorLogLimit = 32000;

// The first-run mark: this value under g_sVersionKey, absent until the first start has run its
// first-run steps.
inline constexpr const char* kFirstRunValue = "FirstRunDone";

// The scheduler's log-on start: the registry value and the desktop entry in the autostart folder.
inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kSchedulerRunValue = "VLScheduler";
inline constexpr const char* kSchedulerAutostartFile = "VLScheduler.desktop";
// The scheduler starts minimised to the notification area when its whole command line is this.
inline constexpr const char* kSchedulerMinimisedSwitch = "/1";

// Where the previous version kept its program folder.
inline constexpr const char* kPreviousVersionApp = "Orvel Submission 2000";

// A second start hands its command line to the running copy: with no arguments it sends "activate";
// with arguments it sends this word, then every argument, each after a NUL (no argument can hold one).
inline constexpr const char* kScheduledRunMessage = "schedule";

enum class StartUpResult {
    Running,        // a window (or a scheduled run) goes on; the caller runs the event loop
    AlreadyRunning, // another copy runs and took over: it brings its window forward, or runs the
                    // scheduled events of this command line
    Failed,         // start-up failed, said so, logged it and closed every window
};

// The program's start-up: one copy only, the error log kept small, the start block, the language,
// the dealer settings, the splash, the preferences, the first run, the engine data, then the main
// window, or the scheduled submission when `arguments` (the command line without the program) holds
// anything at all.
//
// A scheduled run must not be lost because the user is working in the program: when another copy
// runs, a start with arguments hands them to it, and the running copy passes them to
// `services.startScheduledSubmission` from its event loop, once its own start-up is complete (runs
// handed over earlier wait until then, in the order they came). `services` must therefore live as
// long as the program's event loop runs.
StartUpResult Main(StartUpServices& services, const QStringList& arguments);

// Offers to import the previous version's project list and profiles, and imports them. Logs its own
// failures; never throws.
void AutoConvertPreviousProject(StartUpServices& services);

// Start-up's first work on the program folder: removes the copies that stopped saves left, settles a
// rename stopped between its steps and the profile saves stopped between their files, and says in one
// box what it found and did (in the error log alone for a start nobody watches).
void SettleInterruptedSaves(StartUpServices& services, const QString& programFolder);

// True writes the scheduler's log-on start (the registry value and the autostart desktop entry),
// false removes both. Failures are logged; the caller never sees them.
void SetSchedulerStartUp(bool enable);

// The scheduler program beside the running program, and its log-on start command.
QString SchedulerProgramPath();
QString SchedulerStartUpCommand();
QString SchedulerAutostartPath();

// The "Version" of section "EngineData" of an engine data file; "" on any failure.
QString GetEngineDataVersion(const QString& path);

// ---- The engine collection ----------------------------------------------------------------------
// The submission engines and their category sets, read from the Windows folder at start-up.
inline constexpr const char* kEngineFileName = "vl2eng5.dat";
inline constexpr const char* kCategoryFileName = "catovs.dat";

// The two files in the Windows folder; a file whose name differs only in case is found too.
QString EngineFilePath();
QString CategoryFilePath();

// Category sets by set name (compared without case): each text holds the set's "key=value" entries,
// each followed by ">".
using CategorySets = platform::Collection<QString>;

// Fills colEngines() from both files. When either file is missing, closes the splash and calls
// `showUpdateEngines` (may be empty) with the download window's title text first. A file still
// missing, an unusable category file or a broken engine file is reported in a message box through
// ShowStartUpError; colEngines() keeps what was read. Never throws.
void CreateEngineCol(const std::function<void(const QString&)>& showUpdateEngines);

// The category sets of "catovs.dat"; nothing when the file is empty or cannot be read.
std::optional<CategorySets> LoadEngineCategories();

// Reads "vl2eng5.dat" and hands every record to AddEngineToCol. `categories` may be null (no sets).
// False when the file is missing or empty, or a record is broken (a field before the first "Name", a
// number out of range); the records read before stay in colEngines().
bool LoadSubmitEngines(const CategorySets* categories);

// Adds a complete record and its support engines to colEngines() (created on the first add). Adult-only
// engines and the names "", "Yahoo" and "dmoz" are refused with their support engines; a name already
// present is kept as it was. Never throws.
void AddEngineToCol(clsEngines engine);

// The text of the set `setName`; "" when there are no sets or no such set.
QString GetCategoryData(const QString& setName, const CategorySets* categories);

// Closes the splash window, restores the normal pointer and shows the message box; an unattended start
// (see IsUnattendedStart) writes the prompt to the error log instead.
void ShowStartUpError(const QString& prompt, int style, const QString& title);

// True until the first start has run its first-run steps. A settings store that cannot be read says
// nothing about that and never counts as a first run.
bool IsFirstRun();

// Why the settings store (the registry root HKEY_CURRENT_USER) cannot be read, or is damaged; "" when
// it is sound or not there yet.
QString SettingsStoreProblem();

// True for a start nobody watches: a scheduled run whose window stays hidden (a command line without
// "show=1", compared without case). Such a start never waits on a dialog: it logs what it would have
// shown, and where it cannot go on without a user it ends as Failed.
bool IsUnattendedStart(const QStringList& arguments);
// Whether the start under way (a call of Main not yet returned) is unattended.
bool UnattendedStart();

// The per-user application settings store of the old forms run time, kept in the registry store:
// key "Software\Program Settings\<app>\<section>" under HKEY_CURRENT_USER, one text value per key.
QString AppSettingsKey(const QString& app, const QString& section);
QString GetAppSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue = {});

} // namespace vl
