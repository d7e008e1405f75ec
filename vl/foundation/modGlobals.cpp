/*
 * Holds the shared paths, empty until assigned, and registry keys; the folder functions ask the
 * platform layer on each call.
 */
#include "vl/foundation/modGlobals.h"

#include "platform/Folders.h"
#include "vl/foundation/clsPreference.h"

namespace vl {

QString g_sProjectFile;
QString g_sWindowsFolder;
QString g_sRankingEngineFile;
// Initialised before main, so these calls must not rely on globals another source file initialises
// dynamically.
QString g_sPreferenceKey = clsPreference::PreferenceKey();
QString g_sVersionKey = clsPreference::VersionKey();

QString ProgramFolder() {
    const QString folder = platform::programFolder(QStringLiteral("vl"));
    // Avoids a doubled slash.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString WindowsFolder() {
    return platform::windowsFolder();
}

} // namespace vl
