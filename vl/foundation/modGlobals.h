#pragma once

#include <QString>

// Program-wide values of the main program, fixed once at start-up and read everywhere.
namespace vl {

// The program folder of vl (and the scheduler), ending in "/". Created and seeded on first use.
QString ProgramFolder();

// The Windows directory stand-in that holds the engine data and "vl7.ini", ending in "/".
QString WindowsFolder();

// Program-wide values fixed by Main (modStartUp). The two registry keys hold their values from the start;
// the paths follow the root folder that Main finds.
extern QString g_sProjectFile;       // the project list "project.ovj" in the program folder
extern QString g_sWindowsFolder;     // the Windows folder stand-in, ending in "/"
extern QString g_sRankingEngineFile; // g_sWindowsFolder followed by "ovreng4.dat"
extern QString g_sPreferenceKey;     // HKEY_CURRENT_USER key of the preferences
extern QString g_sVersionKey;        // HKEY_CURRENT_USER key of "Version", "Location" and the first-run mark

inline constexpr const char* kAppTitle = "Orvel Submission";
inline constexpr const char* kRegistryProduct = "Orvel Submission V7";
inline constexpr int kVersionMajor = 7;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 5;

} // namespace vl
