#pragma once

#include <QString>

// Program-wide values of the main program, fixed once at start-up and read everywhere.
namespace vl {

// The program folder of vl (and the scheduler), ending in "/". Created and seeded on first use.
QString ProgramFolder();

// The Windows directory stand-in that holds the engine data and "vl7.ini", ending in "/".
QString WindowsFolder();

inline constexpr const char* kAppTitle = "Orvel Submission";
inline constexpr const char* kRegistryProduct = "Orvel Submission V7";
inline constexpr int kVersionMajor = 7;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 5;

} // namespace vl
