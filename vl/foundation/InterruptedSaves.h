#pragma once

#include "vl/foundation/ProjectList.h"

#include <QString>
#include <QStringList>
#include <functional>

// Changes that span more than one file or folder, made so that a stop at any moment (a kill, a power cut,
// a full disk) leaves a state the next start reads whole, and the start-up that sets such a state right.
namespace vl {

// The steps of a project or profile rename, in the order they are made.
enum class ItemRenameStep {
    Noted,         // the rename is noted in the rename record (ItemRenameRecordName)
    ProjectsMoved, // the item's folder under "Projects" has its new name
    ReportsMoved,  // the item's folder under "Reports" has its new name
    ListSaved,     // the project list names the item by its new name
    Done,          // the record is gone
};

// The record of a rename in flight, in the program folder: three lines, "rename", the item's path under
// "Projects" and "Reports" before and after ("<project>" or "<project>/<profile>"). Our own file, read
// only by SettleItemRename.
inline constexpr char kItemRenameRecordName[] = "project.ovj-rename";

// Renames the project or profile at `relativeOld` (under "Projects" and "Reports" of `programFolder`) to
// `relativeNew` and saves `list` (which names it by its new name) to `listFile`. The rename is noted
// first; a step that fails undoes those before it, and false is returned with `failedFile` and `error`
// naming the file or folder and the reason. A stop between the steps is set right at the next start by
// SettleItemRename. A folder that is not there is not renamed; a folder whose new name is taken is a failure.
// An empty `listFile` saves no list.
bool RenameItem(const QString& programFolder, const QString& listFile, const QString& relativeOld,
                const QString& relativeNew, const ProjectList& list, QString* failedFile, QString* error);

// The renames RenameItem has made in this process, counted from its start: a result asked for under an
// item's name (a fetch under way while the user renames) follows the renames made since to where the item
// is now. `since` is the count when it was asked for; ItemRenameCount() is the count now.
qint64 ItemRenameCount();
// `relativePath` ("<project>/<profile>", or a project) as the renames after the first `since` made it.
QString RenamedItemPath(const QString& relativePath, qint64 since);

// Tests: hears of each step just after it is made; a step for which it gives an errno other than 0 fails
// with it (the step is not made). nullptr for none.
void setItemRenameStepHook(std::function<int(ItemRenameStep)> hook);

// Finds a rename that a stop left between its steps and finishes it, or undoes it, whichever the project
// list says: a list that names the new name keeps it and the folders follow it; otherwise the folders
// get their old names back. Gives what it found and did, in words ("" when there was nothing to do).
QString SettleItemRename(const QString& programFolder, const QString& listFile);

// Finds a project that the list names but that has no folder under "Projects", while one folder there that
// the list does not name holds its profiles and nothing else (as a rename stopped between moving the folder
// and saving the list leaves it, with no record of it): the folder takes the project's name again, under
// "Reports" too. Gives what it found and did, one text each.
QStringList PairProjectFolders(const QString& programFolder, const QString& listFile);

// The engine selection a profile's save has written but not yet put in place as "eng.dat" (see clsProfile).
inline constexpr char kNextEngineFileName[] = "eng.dat-next";

// Removes the new copies that writes stopped before their rename left beside the files the program
// writes in `programFolder`, its profile folders, `windowsFolder` and the registry store's `registryFolder`
// (see platform::removeSaveLeftovers). Gives the paths removed.
QStringList RemoveSaveLeftovers(const QString& programFolder, const QString& windowsFolder,
                                const QString& registryFolder);
// The same for the scheduler's own saves: "Event.dat" in `programFolder` and the registry store's files.
QStringList RemoveSchedulerSaveLeftovers(const QString& programFolder, const QString& registryFolder);

} // namespace vl
