#pragma once

#include "vl/foundation/clsEngines.h"

#include <QList>
#include <QString>

// The manual engine data "vl2engm.dat" in the Windows folder: the engines a user submits to by hand.
// Lines of a key, "=" and a value; a "Name" line opens a record that runs to the next "Name" line;
// "#" starts a comment; lines without "=" carry nothing. The profile editor's manual lists and the
// manual submission window both read it here.
namespace vl {

inline constexpr const char* kManualEngineFileName = "vl2engm.dat";

// The file in the Windows folder; a file whose name differs only in case is found too.
QString ManualEngineFilePath();

// The two readers differ in small ways that their windows rely on.
enum class ManualEngineReader {
    // The profile editor's lists: keys are trimmed before they are matched; a type other than "PPC" or
    // "PPI" (any case) becomes "Eng"; a record without a type line is not listed; a name met again (any
    // case) is skipped and the reading goes on.
    ProfileEditor,
    // The manual submission window: a key is taken exactly as it stands before "=" (so "Home =x" is no
    // "Home" line); the type stays as written; a name met again continues the first record of that
    // name, its later lines overwriting earlier values.
    SubmissionWindow,
};

// The records of the file at `path`, in the order their names first occur. Each record holds Name,
// EngineType, Home, AddURL, LoginURL, SubmitTips, Description ("Desciption"), BasicCost and
// SupportEngines as the file gives them (values trimmed); other keys, and lines before the first
// "Name" line, are passed over. A missing or unreadable file gives no records. Never throws.
QList<clsEngines> ReadManualEngines(const QString& path, ManualEngineReader reader);

} // namespace vl
