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

std::function<int(ItemRenameStep)>& stepHook() {
    static std::function<int(ItemRenameStep)> hook;
    return hook;
}

// True, with `error` set, when a test has the step fail.
bool stepFails(ItemRenameStep step, QString* error) {
    const int e = stepHook() ? stepHook()(step) : 0;
    if (e != 0 && error)
        *error = QString::fromLocal8Bit(std::strerror(e));
    return e != 0;
}

// Old and new relative paths of each rename made, oldest first.
QList<std::pair<QString, QString>>& renamesMade() {
    static QList<std::pair<QString, QString>> made;
    return made;
}

const QStringList& areas() {
    static const QStringList names{QStringLiteral("Projects"), QStringLiteral("Reports")};
    return names;
}

// The list names the item at `relative` ("<project>" or "<project>/<profile>") exactly so.
bool listNames(const ProjectList& list, const QString& relative) {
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

bool removeRecord(const QString& record) {
    if (!QFile::remove(record) && QFileInfo::exists(record))
        return false;
    platform::syncFolderOf(record);
    return true;
}

} // namespace

qint64 ItemRenameCount() {
    return renamesMade().size();
}

QString RenamedItemPath(const QString& relativePath, qint64 since) {
    QString path = relativePath;
    const QList<std::pair<QString, QString>>& made = renamesMade();
    for (qsizetype i = std::max<qint64>(since, 0); i < made.size(); ++i) {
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
    if (stepFails(ItemRenameStep::Noted, &why) || !platform::writeFileAtomic(record, noted, &why))
        return fail(record, why);

    // The folders moved so far, to be moved back when a later step fails.
    QList<std::pair<QString, QString>> moved;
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
    const ItemRenameStep steps[] = {ItemRenameStep::ProjectsMoved, ItemRenameStep::ReportsMoved};
    for (int i = 0; i < 2; ++i) {
        const QString base = programFolder + areas()[i] + u'/';
        const QString from = base + relativeOld;
        const QString to = base + relativeNew;
        if (!QFileInfo(from).isDir())
            continue;
        if (stepFails(steps[i], &why) || !platform::renameNoReplace(from, to, &why)) {
            undo();
            return fail(from, why);
        }
        platform::syncFolderOf(to);
        moved.append({from, to});
    }
    // Without a list file (no program folder set up) there is no list to keep in step.
    if (!listFile.isEmpty() && (stepFails(ItemRenameStep::ListSaved, &why) || !list.save(listFile, &why))) {
        undo();
        return fail(listFile, why);
    }
    // The list and the folders agree; a record that stays is settled (and said) at the next start.
    if (!stepFails(ItemRenameStep::Done, &why))
        removeRecord(record);
    renamesMade().append({relativeOld, relativeNew});
    return true;
}

QString SettleItemRename(const QString& programFolder, const QString& listFile) {
    const QString record = programFolder + QLatin1String(kItemRenameRecordName);
    bool exists = false;
    const QStringList lines = platform::readTextLines(record, &exists);
    if (!exists)
        return {};
    if (lines.size() != 3 || lines[0] != QLatin1String("rename") || lines[1].isEmpty() || lines[2].isEmpty()) {
        removeRecord(record);
        return QStringLiteral("The record of a rename (%1) could not be read; it has been removed.").arg(record);
    }
    const QString& oldName = lines[1];
    const QString& newName = lines[2];
    QString error;
    const std::optional<ProjectList> list = ProjectList::load(listFile, &error);
    if (!list && !error.isEmpty())
        return QStringLiteral("A rename of the %1 to '%2' was stopped before it was finished, and the project "
                              "list cannot be read to set it right: %3")
            .arg(itemWords(oldName), newName, error);
    // The list decides: once it names the new name, the rename goes through; before, it is undone.
    const bool forward = list && listNames(*list, newName) && !listNames(*list, oldName);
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
    if (!problems.isEmpty())
        return found + u' ' + problems.join(QStringLiteral("; ")) + u'.';
    removeRecord(record);
    return found + (forward ? QStringLiteral(" It has been finished: its folders now have the new name too.")
                            : QStringLiteral(" It has been undone: its folders have their old name again."));
}

QStringList PairProjectFolders(const QString& programFolder, const QString& listFile) {
    const std::optional<ProjectList> list = ProjectList::load(listFile);
    if (!list)
        return {};
    const QString projects = programFolder + QStringLiteral("Projects/");
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden;
    QStringList named;
    for (const ProjectListEntry& entry : list->projects)
        named << entry.name;
    QStringList unnamed;
    for (const QString& folder : QDir(projects).entryList(folders))
        if (!named.contains(folder))
            unnamed << folder;
    QStringList said;
    for (const ProjectListEntry& entry : list->projects) {
        if (entry.profiles.isEmpty() || entry.name.isEmpty() || QFileInfo::exists(projects + entry.name))
            continue;
        // Only a folder whose every profile folder is one of this project's: a left folder of another
        // project is never taken for it.
        QStringList matches;
        for (const QString& folder : std::as_const(unnamed)) {
            const QStringList inside = QDir(projects + folder).entryList(folders);
            if (!inside.isEmpty() && std::all_of(inside.cbegin(), inside.cend(),
                                                 [&](const QString& f) { return entry.profiles.contains(f); }))
                matches << folder;
        }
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
        unnamed.removeAll(folder);
        const QString reports = programFolder + QStringLiteral("Reports/");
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

QStringList removeRegistryLeftovers(const QString& registryFolder) {
    if (registryFolder.isEmpty())
        return {};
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

QStringList RemoveSaveLeftovers(const QString& programFolder, const QString& windowsFolder,
                                const QString& registryFolder) {
    static const QStringList programFiles{QStringLiteral("project.ovj"), QStringLiteral("Event.dat"),
                                          QStringLiteral("FTP.dat"),     QStringLiteral("top.ovs"),
                                          QStringLiteral("cat.ovs"),     QString::fromLatin1(kItemRenameRecordName)};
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
    const auto ourProfileFile = [](const QString& name) {
        return profileFiles.contains(name) || (name.size() > 4 && name.endsWith(QLatin1String(".web")));
    };
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden;
    const QDir projects(programFolder + QStringLiteral("Projects"));
    for (const QFileInfo& project : projects.entryInfoList(folders))
        for (const QFileInfo& site : QDir(project.filePath()).entryInfoList(folders))
            removed += platform::removeSaveLeftovers(site.filePath(), ourProfileFile);
    return removed;
}

QStringList RemoveSchedulerSaveLeftovers(const QString& programFolder, const QString& registryFolder) {
    return platform::removeSaveLeftovers(programFolder,
                                         [](const QString& name) { return name == QLatin1String("Event.dat"); }) +
           removeRegistryLeftovers(registryFolder);
}

} // namespace vl
