#pragma once

#include "vl/foundation/clsEngines.h"

#include <QString>

#include <optional>

// The engine list page "englist.htm": every engine of the engine collection by type, for the user to
// read or print in a browser.
namespace vl {

inline constexpr const char* kEngineListFileName = "englist.htm";

// "englist.htm" in the program folder.
QString EngineListPath();

// The page for `engines` (no collection lists nothing): the sections "General Engines" ("Eng"),
// "Directories" ("DIR") and "Free For All Links" ("FFA"), always shown, then "Miscellenous" for every
// other type, shown only when it has an engine. Types compare without case; engines keep the
// collection's order; names are HTML-escaped. Lines end in CR LF where the page breaks them.
QString BuildEngineListPage(const std::optional<EngineCollection>& engines);

// Writes the page of colEngines() to EngineListPath(), replacing the old page, and opens it with the
// desktop's handler, showing the hourglass meanwhile. A page that cannot be written leaves the old one
// to be opened; false then, with `error` naming the file and the reason, for the window to say.
bool ExportEngineList(QString* error = nullptr);

} // namespace vl
