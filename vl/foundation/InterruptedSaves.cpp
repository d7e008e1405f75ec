/*
 * Makes changes that touch several folders and the project list recoverable after a stop halfway.
 * A rename or an import first writes a record file, then does its work, and removes the record
 * last; a record found later means the work was cut off, and the project list decides whether to
 * complete it or take it back. Finished renames are also logged in memory so that a path held from
 * before can be brought up to date. The rest pairs projects with folders whose names no longer
 * match, reports folders that block a new name, and clears leftovers of interrupted saves.
 */
#include "vl/foundation/InterruptedSaves.h"

#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <utility>

namespace vl {

namespace {

// One hook for the whole process, empty until a test sets it; while empty, no step is made to
// fail.
std::function<int(ItemRenameStep)>& stepHook() {
    static std::function<int(ItemRenameStep)> hook;
    return hook;
}

// True, with `error` set, when a test has the step fail.
bool stepFails(ItemRenameStep step, QString* error) {
    // The hook answers with an errno value, 0 letting the step go ahead, and its system text
    // becomes the error message.
    const int e = stepHook() ? stepHook()(step) : 0;
    if (e != 0 && error)
        *error = QString::fromLocal8Bit(std::strerror(e));
    return e != 0;
}

// Old and new relative paths of each rename made, oldest first.
QList<std::pair<QString, QString>>& renamesMade() {
    // Held in memory only, so the log and the count start at nothing with each run.
    static QList<std::pair<QString, QString>> made;
    return made;
}

// The order matters: RenameItem pairs these by index with its ProjectsMoved and ReportsMoved
// steps.
const QStringList& areas() {
    static const QStringList names{QStringLiteral("Projects"), QStringLiteral("Reports")};
    return names;
}

// The list names the item at `relative` ("<project>" or "<project>/<profile>") exactly so.
bool listNames(const ProjectList& list, const QString& relative) {
    // Without a slash the whole text is the project name; "A/b" asks for profile "b" in project
    // "A". The comparison is by case, and the search goes on past an entry of the right name that
    // lacks the profile.
    const qsizetype slash = relative.indexOf(u'/');
    const QString project = slash < 0 ? relative : relative.left(slash);
    for (const ProjectListEntry& entry : list.projects) {
        if (entry.name != project)
            continue;
        if (slash < 0 || entry.profiles.contains(relative.mid(slash + 1)))
            return true;
    }
    return false;
}

QString itemWords(const QString& relative) {
    return relative.contains(u'/') ? QStringLiteral("profile '%1'").arg(relative)
                                   : QStringLiteral("project '%1'").arg(relative);
}

// True means the record is gone, also when there was none to begin with. False leaves it in place,
// to be found by a later settling.
bool removeRecord(const QString& record) {
    if (!QFile::remove(record) && QFileInfo::exists(record))
        return false;
    platform::syncFolderOf(record);
    return true;
}

} // namespace

// Serves as a mark in time: a caller that keeps a path can take the count with it and later pass
// it as `since` to RenamedItemPath.
qint64 ItemRenameCount() {
    return renamesMade().size();
}

// Replays the logged renames from number `since` on over the path. With A to B and then B/x to
// B/y, "A/x" becomes "B/x" and then "B/y". A negative `since` counts as 0, and one at or past the
// end returns the path unchanged.
QString RenamedItemPath(const QString& relativePath, qint64 since) {
    QString path = relativePath;
    const QList<std::pair<QString, QString>>& made = renamesMade();
    // Oldest first is needed, as each rename is written in the names that held after those before
    // it.
    for (qsizetype i = std::max<qint64>(since, 0); i < made.size(); ++i) {
        // The slash added to `from` keeps a rename of "Shop" away from "Shop2/x"; the rest of the
        // path is copied from its slash on.
        const auto& [from, to] = made.at(i);
        // Names are kept exactly as the list holds them; a project's rename moves its profiles with it.
        if (path == from)
            path = to;
        else if (path.startsWith(from + u'/'))
            path = to + path.mid(from.size());
    }
    return path;
}

void setItemRenameStepHook(std::function<int(ItemRenameStep)> hook) {
    stepHook() = std::move(hook);
}

// Runs in a fixed order: record, Projects folder, Reports folder, list file, removal of the
// record, log entry. `list` must already carry the new name, since it is saved as given and
// SettleItemRename later judges by it. On false the moved folders have been put back as far as
// possible, and `failedFile` and `error`, either of which may be null, tell where and why. A
// record that cannot be removed at the end does not turn success into failure.
bool RenameItem(const QString& programFolder, const QString& listFile, const QString& relativeOld,
                const QString& relativeNew, const ProjectList& list, QString* failedFile, QString* error) {
    const QString record = programFolder + QLatin1String(kItemRenameRecordName);
    const auto fail = [&](const QString& file, const QString& why) {
        if (failedFile)
            *failedFile = file;
        if (error)
            *error = why;
        return false;
    };
    QString why;
    // Noted before anything moves: whatever stops the program from here on, the next start knows what was
    // under way.
    const QByteArray noted =
        platform::text::encode(platform::joinLines({QStringLiteral("rename"), relativeOld, relativeNew}));
    // Nothing has moved yet, so a failure here needs no undo.
    if (stepFails(ItemRenameStep::Noted, &why) || !platform::writeFileAtomic(record, noted, &why))
        return fail(record, why);

    // The folders moved so far, to be moved back when a later step fails.
    QList<std::pair<QString, QString>> moved;
    // Moves back in reverse order, from the new path (`second`) to the old one (`first`). It goes
    // on after a failure, so that as much as possible returns to its place.
    const auto undo = [&] {
        bool whole = true;
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            if (platform::renameNoReplace(it->second, it->first))
                platform::syncFolderOf(it->first);
            else
                whole = false;
        }
        // A move that could not be undone is the next start's to set right: the record stays.
        if (whole)
            removeRecord(record);
    };
    // Same order as areas(): index 0 is Projects, index 1 is Reports.
    const ItemRenameStep steps[] = {ItemRenameStep::ProjectsMoved, ItemRenameStep::ReportsMoved};
    for (int i = 0; i < 2; ++i) {
        const QString base = programFolder + areas()[i] + u'/';
        const QString from = base + relativeOld;
        const QString to = base + relativeNew;
        // An item need not have a folder in both areas; a missing one is passed over and is not a
        // failure.
        if (!QFileInfo(from).isDir())
            continue;
        // When the Reports move fails, `moved` holds the Projects move, which undo() then reverses
        // before the error is returned.
        if (stepFails(steps[i], &why) || !platform::renameNoReplace(from, to, &why)) {
            undo();
            return fail(from, why);
        }
        platform::syncFolderOf(to);
        // Added only after the move succeeded, so undo() never touches a folder that stayed where
        // it was.
        moved.append({from, to});
    }
    // Without a list file (no program folder set up) there is no list to keep in step.
    if (!listFile.isEmpty() && (stepFails(ItemRenameStep::ListSaved, &why) || !list.save(listFile, &why))) {
        // The new list was not saved, so the folders go back to the names the old list has.
        undo();
        return fail(listFile, why);
    }
    // The list and the folders agree; a record that stays is settled (and said) at the next start.
    if (!stepFails(ItemRenameStep::Done, &why))
        removeRecord(record);
    // Logged only once the whole rename holds; RenamedItemPath must not follow one that was
    // undone.
    renamesMade().append({relativeOld, relativeNew});
    return true;
}

// Settles a record left by RenameItem and returns a text for the user, empty when there is no
// record. It can be run again: the record stays until both areas are right, and an area already in
// order is passed over.
QString SettleItemRename(const QString& programFolder, const QString& listFile) {
    const QString record = programFolder + QLatin1String(kItemRenameRecordName);
    bool exists = false;
    const QStringList lines = platform::readTextLines(record, &exists);
    if (!exists)
        return {};
    // A record is exactly three lines: the word, the old name and the new name. Anything else
    // cannot tell which folders to move, and removing it keeps the same message from coming back
    // at each start.
    if (lines.size() != 3 || lines[0] != QLatin1String("rename") || lines[1].isEmpty() || lines[2].isEmpty()) {
        removeRecord(record);
        return QStringLiteral("The record of a rename (%1) could not be read; it has been removed.").arg(record);
    }
    const QString& oldName = lines[1];
    const QString& newName = lines[2];
    QString error;
    const std::optional<ProjectList> list = ProjectList::load(listFile, &error);
    // No list but an error text means that the list could not be read; nothing is moved then and
    // the record stays. No list and no error falls through, and the rename is undone.
    if (!list && !error.isEmpty())
        return QStringLiteral("A rename of the %1 to '%2' was stopped before it was finished, and the project "
                              "list cannot be read to set it right: %3")
            .arg(itemWords(oldName), newName, error);
    // The list decides: once it names the new name, the rename goes through; before, it is undone.
    const bool forward = list && listNames(*list, newName) && !listNames(*list, oldName);
    // Suppose the stop came after the Projects move and before the list was saved. The list still
    // has the old name, so `from` is the new name: Projects/new goes back to Projects/old, while
    // Reports/new does not exist and is skipped. A list that names both also leads to undoing.
    const QString& from = forward ? oldName : newName;
    const QString& to = forward ? newName : oldName;
    QStringList problems;
    for (const QString& area : areas()) {
        const QString base = programFolder + area + u'/';
        if (!QFileInfo(base + from).isDir())
            continue;
        if (platform::renameNoReplace(base + from, base + to, &error))
            platform::syncFolderOf(base + to);
        else
            problems << QStringLiteral("%1 cannot be renamed to %2: %3").arg(base + from, base + to, error);
    }
    const QString found = QStringLiteral("A rename of the %1 to '%2' was stopped before it was finished.")
                              .arg(itemWords(oldName), newName);
    // The record is kept here, so a later call tries the remaining moves again.
    if (!problems.isEmpty())
        return found + u' ' + problems.join(QStringLiteral("; ")) + u'.';
    removeRecord(record);
    return found + (forward ? QStringLiteral(" It has been finished: its folders now have the new name too.")
                            : QStringLiteral(" It has been undone: its folders have their old name again."));
}

// Looks for projects in the list whose folder is missing and gives each the one unnamed folder
// that holds just its profiles. Returns one text per project renamed or failed; without a list
// that loads it does nothing.
QStringList PairProjectFolders(const QString& programFolder, const QString& listFile) {
    const std::optional<ProjectList> list = ProjectList::load(listFile);
    if (!list)
        return {};
    const QString projects = programFolder + QStringLiteral("Projects/");
    // Only folders are listed, hidden ones included and links left out. Loose files therefore have
    // no say in whether a folder matches, while a hidden subfolder that is no profile rules it
    // out.
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden;
    QStringList named;
    for (const ProjectListEntry& entry : list->projects)
        named << entry.name;
    // Folders that no project in the list names; only these may be taken.
    QStringList unnamed;
    for (const QString& folder : QDir(projects).entryList(folders))
        if (!named.contains(folder))
            unnamed << folder;
    QStringList said;
    for (const ProjectListEntry& entry : list->projects) {
        // A project without profiles must be skipped, because the test below would find every
        // folder without subfolders a match for it. An empty name would mean the Projects folder
        // itself.
        if (entry.profiles.isEmpty() || entry.name.isEmpty() || QFileInfo::exists(projects + entry.name))
            continue;
        // Only a folder that holds every profile of this project and nothing else: a left folder of another
        // project, or one that holds only some of this one's, is never taken for it.
        QStringList matches;
        for (const QString& folder : std::as_const(unnamed)) {
            const QStringList inside = QDir(projects + folder).entryList(folders);
            // The two tests together demand equal sets. For profiles a and b, a folder with a, b
            // and c fails the first, and one with only a fails the second.
            if (std::all_of(inside.cbegin(), inside.cend(),
                            [&](const QString& f) { return entry.profiles.contains(f); }) &&
                std::all_of(entry.profiles.cbegin(), entry.profiles.cend(),
                            [&](const QString& p) { return inside.contains(p); }))
                matches << folder;
        }
        // With two or more matches there is no telling which is the right one, so none is touched.
        if (matches.size() != 1)
            continue;
        const QString& folder = matches.first();
        QString error;
        if (!platform::renameNoReplace(projects + folder, projects + entry.name, &error)) {
            said << QStringLiteral(
                        "The project '%1' has no folder, and the folder %2 holds its profiles, but it cannot "
                        "be renamed: %3")
                        .arg(entry.name, projects + folder, error);
            continue;
        }
        platform::syncFolderOf(projects + entry.name);
        // Taken out of the candidates so that a later project with the same profile names cannot
        // claim it too. `folder` refers into `matches`, so it stays valid after the removal.
        unnamed.removeAll(folder);
        const QString reports = programFolder + QStringLiteral("Reports/");
        // The reports follow only when nothing stands at the new name. This part is optional: if
        // the move fails, the project folder keeps its new name and no message is added.
        if (QFileInfo(reports + folder).isDir() && !named.contains(folder) &&
            !QFileInfo::exists(reports + entry.name) &&
            platform::renameNoReplace(reports + folder, reports + entry.name))
            platform::syncFolderOf(reports + entry.name);
        said << QStringLiteral("The project '%1' had no folder, and the folder '%2', which no project names, held its "
                               "profiles: it has been renamed to '%1'.")
                    .arg(entry.name, folder);
    }
    return said;
}

namespace {

// The outcome shared by TakeBackImport, which passes on only the problems, and SettleImport, which
// words all of it. `found` false means there was no record, and the lists are then empty.
struct ImportSettlement {
    bool found = false;
    QStringList kept;      // profiles the list names
    QStringList takenBack; // profiles removed
    QStringList problems;
};

// Reads the record of an import and lets the list decide for each profile: one it names is kept,
// any other has its folder removed. The record goes only when no problem came up, so a later call
// can work through it again.
ImportSettlement settleImport(const QString& programFolder, const QString& listFile) {
    ImportSettlement result;
    const QString record = programFolder + QLatin1String(kImportRecordName);
    bool exists = false;
    QStringList lines = platform::readTextLines(record, &exists);
    if (!exists)
        return result;
    result.found = true;
    // takeFirst also strips the heading, so that the lines left are paths relative to Projects.
    if (lines.isEmpty() || lines.takeFirst() != QLatin1String("import")) {
        removeRecord(record);
        result.problems
            << QStringLiteral("the record of the import (%1) could not be read; it has been removed").arg(record);
        return result;
    }
    QString error;
    const std::optional<ProjectList> read = ProjectList::load(listFile, &error);
    // Without the list, profiles to keep cannot be told from those to remove, so this returns
    // before anything is deleted.
    if (!read && !error.isEmpty()) {
        result.problems << QStringLiteral("the project list cannot be read to set it right: %1").arg(error);
        return result;
    }
    // A list that is absent without an error counts as empty: it names no profile, so all the
    // noted ones are taken back.
    const ProjectList list = read.value_or(ProjectList{});
    const QString projects = programFolder + QStringLiteral("Projects/");
    QStringList projectFolders;
    for (const QString& line : std::as_const(lines)) {
        // Only what an import makes: one name, or two, never a way out of "Projects".
        const QStringList parts = line.split(u'/');
        // "A/b/c" has three parts and is passed over, as are "../x" and an empty line, which
        // splits into one empty part. This must come before any removal, since the line is joined
        // to a path that is deleted with all its contents.
        if (parts.size() > 2 || std::any_of(parts.cbegin(), parts.cend(), [](const QString& part) {
                return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
            }))
            continue;
        // Project folders wait until the loop is over, because rmdir removes only an empty folder
        // and their profiles may still be inside.
        if (parts.size() == 1) {
            projectFolders << line;
            continue;
        }
        if (listNames(list, line)) {
            result.kept << line;
            continue;
        }
        if (platform::removeRecursively(projects + line, &error))
            result.takenBack << line;
        else
            result.problems << error;
    }
    // A project folder the import made goes once nothing is left in it.
    for (const QString& project : std::as_const(projectFolders))
        if (QDir().rmdir(projects + project))
            platform::syncFolderOf(projects + project);
    if (!result.takenBack.isEmpty())
        platform::syncFolderOf(projects);
    if (result.problems.isEmpty())
        removeRecord(record);
    return result;
}

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'\'' + name + u'\'';
    return quoted.join(QStringLiteral(", "));
}

QStringList removeRegistryLeftovers(const QString& registryFolder) {
    if (registryFolder.isEmpty())
        return {};
    // Restricts the clearing to the names of the three registry store files; other names in that
    // folder are refused.
    return platform::removeSaveLeftovers(registryFolder, [](const QString& name) {
        using platform::RegistryRoot;
        for (const RegistryRoot root :
             {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine, RegistryRoot::ClassesRoot})
            if (name == platform::registry::storeFileName(root))
                return true;
        return false;
    });
}

} // namespace

// Call this before the import makes its first folder, as only noted folders can be taken back.
// `folders` are relative to Projects: "project" for a project folder the import makes,
// "project/profile" for a profile. An empty list writes no record and counts as success.
bool NoteImport(const QString& programFolder, const QStringList& folders, QString* error) {
    if (folders.isEmpty())
        return true;
    const QByteArray noted =
        platform::text::encode(platform::joinLines(QStringList{QStringLiteral("import")} + folders));
    return platform::writeFileAtomic(programFolder + QLatin1String(kImportRecordName), noted, error);
}

// Belongs after the project list is saved; earlier, a stop would leave folders that neither the
// list nor a record knows. If the removal fails, a later settling finds the profiles in the list
// and keeps them.
void EndImport(const QString& programFolder) {
    removeRecord(programFolder + QLatin1String(kImportRecordName));
}

// For an import that fails while the program runs. It follows the same rule as SettleImport, so
// profiles the saved list already names stay. An empty result means no problem, or no record.
QStringList TakeBackImport(const QString& programFolder, const QString& listFile) {
    return settleImport(programFolder, listFile).problems;
}

// Words the outcome for the user; an empty text means there was no record. Kept and removed
// profiles can both occur in one import, so the sentences are added independently.
QString SettleImport(const QString& programFolder, const QString& listFile) {
    const ImportSettlement settled = settleImport(programFolder, listFile);
    if (!settled.found)
        return {};
    QString said = QStringLiteral("An import of profiles was stopped before it was finished.");
    if (!settled.kept.isEmpty())
        said += QStringLiteral(" It has been finished: the project list names the profiles it wrote (%1).")
                    .arg(quotedList(settled.kept));
    if (!settled.takenBack.isEmpty())
        said += QStringLiteral(" It has been taken back: the profiles it had written before the project list named "
                               "them are removed (%1).")
                    .arg(quotedList(settled.takenBack));
    if (settled.kept.isEmpty() && settled.takenBack.isEmpty() && settled.problems.isEmpty())
        said += QStringLiteral(" It had written nothing yet; nothing is left of it.");
    if (!settled.problems.isEmpty())
        said += QStringLiteral(" It could not be set right: %1.").arg(settled.problems.join(QStringLiteral("; ")));
    return said;
}

// Returns the first thing, in Projects and then in Reports, that stands in the way of a new item
// of this name, or an empty text. An empty folder does not count, but a plain file of that name
// does.
QString LeftItemFolder(const QString& programFolder, const QString& relative) {
    for (const QString& area : areas()) {
        const QString folder = programFolder + area + u'/' + relative;
        // Hidden and system entries are asked for as well, so a folder holding nothing but a
        // hidden file still counts as occupied.
        const QFileInfo info(folder);
        if (info.exists() && (!info.isDir() || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                     QDir::Hidden | QDir::System)))
            return folder;
    }
    return {};
}

// The slash decides the wording: "A/b" is told as profile 'b' of project 'A', a text without a
// slash as a project.
QString LeftItemFolderText(const QString& relative, const QString& folder) {
    const qsizetype slash = relative.indexOf(u'/');
    const QString start =
        slash < 0 ? QStringLiteral("The name '%1' cannot be used for a new project: the folder %2 is left from a "
                                   "project of that name that is no longer in the list")
                        .arg(relative, folder)
                  : QStringLiteral("The name '%1' cannot be used for a new profile of the project '%2': the folder %3 "
                                   "is left from a profile of that name that is no longer in the list")
                        .arg(relative.mid(slash + 1), relative.left(slash), folder);
    return start +
           QStringLiteral(", and it still holds its files. Choose another name, or move that folder away first.");
}

// Clears the leftovers of interrupted saves in the program folder, the Windows folder, the
// registry folder and each profile folder, and returns what was removed. The name lists below
// limit this to files the program itself saves, so a new kind of saved file needs its name added
// to the list for its folder.
QStringList RemoveSaveLeftovers(const QString& programFolder, const QString& windowsFolder,
                                const QString& registryFolder) {
    static const QStringList programFiles{QStringLiteral("project.ovj"),
                                          QStringLiteral("Event.dat"),
                                          QStringLiteral("FTP.dat"),
                                          QStringLiteral("top.ovs"),
                                          QStringLiteral("cat.ovs"),
                                          QString::fromLatin1(kItemRenameRecordName),
                                          QString::fromLatin1(kImportRecordName)};
    static const QStringList windowsFiles{QStringLiteral("vl2eng5.dat"), QStringLiteral("catovs.dat"),
                                          QStringLiteral("ovreng4.dat"), QStringLiteral("vl2engm.dat")};
    static const QStringList profileFiles{QStringLiteral("Profile.dat"), QStringLiteral("eng.dat"),
                                          QString::fromLatin1(kNextEngineFileName)};
    QStringList removed =
        platform::removeSaveLeftovers(programFolder, [](const QString& name) { return programFiles.contains(name); });
    if (!windowsFolder.isEmpty())
        removed += platform::removeSaveLeftovers(windowsFolder,
                                                 [](const QString& name) { return windowsFiles.contains(name); });
    removed += removeRegistryLeftovers(registryFolder);
    // The length test asks for something before the ending: "a.web" passes, a bare ".web" does
    // not.
    const auto ourProfileFile = [](const QString& name) {
        return profileFiles.contains(name) || (name.size() > 4 && name.endsWith(QLatin1String(".web")));
    };
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden;
    const QDir projects(programFolder + QStringLiteral("Projects"));
    // Goes exactly two levels down, Projects/project/profile. Files lying directly in a project
    // folder are not looked at, and links are not followed.
    for (const QFileInfo& project : projects.entryInfoList(folders))
        for (const QFileInfo& site : QDir(project.filePath()).entryInfoList(folders))
            removed += platform::removeSaveLeftovers(site.filePath(), ourProfileFile);
    return removed;
}

// The narrow form of RemoveSaveLeftovers: just "Event.dat" in the program folder and the registry
// stores, leaving project and profile files alone.
QStringList RemoveSchedulerSaveLeftovers(const QString& programFolder, const QString& registryFolder) {
    return platform::removeSaveLeftovers(programFolder,
                                         [](const QString& name) { return name == QLatin1String("Event.dat"); }) +
           removeRegistryLeftovers(registryFolder);
}

} // namespace vl
