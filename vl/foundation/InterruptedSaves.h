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
// the list does not name holds every one of its profiles and nothing else (as a rename stopped between moving the
// folder and saving the list leaves it, with no record of it): the folder takes the project's name again, under
// "Reports" too. Gives what it found and did, one text each.
QStringList PairProjectFolders(const QString& programFolder, const QString& listFile);

// The record of an import in flight, in the program folder: "import", then each folder under "Projects" that
// the import makes, "<project>" or "<project>/<profile>", one a line. Our own file, read only by SettleImport.
inline constexpr char kImportRecordName[] = "project.ovj-import";

// Notes ahead the folders an import is about to make under "Projects" ("<project>" for a project's folder,
// "<project>/<profile>" for a profile's): written before the first of them, so that a stop at any moment
// leaves a record naming at least what is on disk. False, with `error` saying why, when the record cannot be
// written; nothing is noted for an import that makes no folder.
bool NoteImport(const QString& programFolder, const QStringList& folders, QString* error);
// The import's list is saved: the record goes.
void EndImport(const QString& programFolder);
// Takes back the noted import's profiles that the list at `listFile` does not name: their folders go with all
// in them, and a project folder it made goes when it is empty then; what the list names stays. The record
// goes unless something could not be removed. Gives the problems, one text each.
QStringList TakeBackImport(const QString& programFolder, const QString& listFile);
// At start-up: finishes an import that a stop left between its steps, or takes it back, whichever the project
// list says (TakeBackImport). Gives what it found and did, in words ("" when there was nothing to do).
QString SettleImport(const QString& programFolder, const QString& listFile);

// The folder under "Projects" or "Reports" of `programFolder` that a new project or profile at `relative`
// ("<project>" or "<project>/<profile>") would be given, when one is there and holds anything: left by an item
// of that name that the list no longer names. "" when there is none.
QString LeftItemFolder(const QString& programFolder, const QString& relative);
// Why the name of the project or profile at `relative` cannot be taken while `folder` is left.
QString LeftItemFolderText(const QString& relative, const QString& folder);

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
