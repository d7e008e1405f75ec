// Start-up's engine step as the user sees it: the splash closes, the download window is offered, and a
// missing or broken engine data file is reported.

#include "platform/MousePointer.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/frmSplash.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

namespace vl {

namespace {

using platform::RuntimeError;
namespace ui = platform::ui;

const char* const kSection = "modStartUp";

// Title text for the download window; the three Msg texts below go to the error box instead, one
// for each way the load can fail.
const char* const kCap102 = "Engine Data file was not found or missing. If this is the first time you run the program, "
                            "you need to download the engine data file from our web site before you can use it. "
                            "\r\n\r\n"
                            "Please ensure you are connected to the Internet and then press the 'Start' button. "
                            "This will take a few minutes depending on Internet connection.";
const char* const kMsg102 = "Engine data file is corrupted, you need to download the "
                            "engine submission data file from our web site by clicking on the "
                            "'File/Update Engine Data' menu item from the menu bar and "
                            "follow the instructions on the screen.";
const char* const kMsg103 = "Category data file is corrupted, you need to download the "
                            "engine submission data file from our web site by click on the "
                            "'File/Update Engine Data' menu item from the menu bar and "
                            "following the instruction on the screen.";
const char* const kMsg104 = "Engine Data file was not found or missing. If this is the first time you run the program, "
                            "you need to download the engine data file from our web server "
                            "to make Orvel Submission work correctly. "
                            "\r\n\r\n"
                            "Please click on the 'File/Update Engine Data' "
                            "menu item from the menu bar and follow the instructions on the screen. "
                            "Please re-start the program once the engine data file has been updated.";

// One file without the other counts as missing, since engine records take their category text from
// the category file. Both paths are resolved afresh on each call, so files that arrive through the
// download window are seen by the second check.
bool engineFilesExist() {
    return QFileInfo::exists(CategoryFilePath()) && QFileInfo::exists(EngineFilePath());
}

// Finds the splash by type among the top-level windows, so no pointer to it is kept here. Without
// a splash nothing happens, which lets CreateEngineCol and ShowStartUpError both call this in one
// start.
void closeSplash() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<frmSplash*>(window))
            splash->close();
    }
}

} // namespace

void ShowStartUpError(const QString& prompt, int style, const QString& title) {
    closeSplash();
    platform::setMousePointer(platform::vbDefault);
    // Nobody would answer the box in an unattended start, so only the prompt is logged; style and
    // title are dropped.
    if (UnattendedStart()) {
        WriteErrorLog(QStringLiteral("ShowStartUpError: ") + prompt);
        return;
    }
    platform::ui::msgBox(prompt, style, title);
}

void CreateEngineCol(const std::function<void(const QString&)>& showUpdateEngines) {
    try {
        clsLanguage& language = g_oLanguage();
        if (!engineFilesExist()) {
            closeSplash();
            platform::setMousePointer(platform::vbDefault);
            // The download window waits for its user; a start nobody watches goes on without it.
            if (showUpdateEngines && !UnattendedStart())
                showUpdateEngines(language.LoadResMessage(kSection, "Cap102", kCap102));
        }

        QString message;
        // Checked again because the window may have been skipped, or may have returned without
        // both files in place. An unattended start with a file missing therefore ends with Msg104
        // in the log.
        if (!engineFilesExist()) {
            message = language.LoadResMessage(kSection, "Msg104", kMsg104);
        } else {
            // Categories come first because LoadSubmitEngines copies their text into the records
            // while reading. A file of only '#' lines still gives a collection, though an empty
            // one, and loading goes on; no collection at all leaves the engine file unread.
            const std::optional<CategorySets> categories = LoadEngineCategories();
            if (!categories)
                message = language.LoadResMessage(kSection, "Msg103", kMsg103);
            else if (!LoadSubmitEngines(&*categories))
                message = language.LoadResMessage(kSection, "Msg102", kMsg102);
            else
                return;
        }
        ShowStartUpError(message, platform::vbCritical + platform::vbOKOnly, QGuiApplication::applicationDisplayName());
    } catch (const RuntimeError& e) {
        // Errors thrown by the download callback land here too: they are logged without a box, and
        // the caller carries on with the engines added so far.
        WriteErrorLog("modStartUp_CreateEngineCol error: " + e.description());
    } catch (const std::exception& e) {
        WriteErrorLog("modStartUp_CreateEngineCol error: " + QString::fromUtf8(e.what()));
    }
}

} // namespace vl
