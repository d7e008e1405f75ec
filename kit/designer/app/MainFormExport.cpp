// The designer's export of a design into an export file and its import into a folder.
#include "kit/core/KitUtils.h"
#include "kit/core/ZLBArchive.h"
#include "kit/designer/CoolBrowser.h"
#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/KitFolders.h"
#include "kit/designer/app/MainForm.h"
#include "kit/skin/FolderMan.h"
#include "platform/Folders.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kit {

namespace {

const QString kExportFilter = QStringLiteral("XF Export File *.QEX|*.QEX");

// What an export file may hold: its own entries (the design file, three archives, the licence and the
// read-me), the files of each inner archive, and the bytes all of them unpack to together.
constexpr int kMaxExportEntries = 6;
// Applies to each inner archive by itself, while the byte limit below is shared by the outer
// archive and all inner ones.
constexpr int kMaxArchiveEntries = 10000;
constexpr qint64 kMaxImportBytes = qint64(1) << 30;

// Opens an archive of an export file and checks it against the bounds; gives what it unpacks to.
qint64 openBounded(TZLBArchive& archive, const QString& path, int maxEntries, qint64 budget) {
    archive.OpenArchive(path);
    // Both bounds are checked from the archive's own entry list, before the caller extracts
    // anything. The archive stays open on return, so the caller can go straight on to
    // ExtractFiles.
    if (archive.FileCount() > maxEntries)
        throw KitError(QStringLiteral("\"%1\" holds %2 files, more than an export file may hold (%3).")
                           .arg(QFileInfo(path).fileName())
                           .arg(archive.FileCount())
                           .arg(maxEntries));
    qint64 total = 0;
    for (int i = 0; i < archive.FileCount(); ++i) {
        const qint64 size = archive.GetEntry(i).FileSize;
        // A negative size is refused before it is added, since it would lower the total and make
        // room for later entries. The sum is compared after each entry with what is left of the
        // budget, while the message names the whole limit: 1 << 30 bytes shifted by 20 gives 1024
        // MB.
        if (size < 0 || (total += size) > budget)
            throw KitError(QStringLiteral("\"%1\" unpacks to more than an export file may hold (%2 MB).")
                               .arg(QFileInfo(path).fileName())
                               .arg(kMaxImportBytes >> 20));
    }
    return total;
}

// Moves every file of `from` into `to`, replacing files of the same names there.
void moveFiles(const QString& from, const QString& to) {
    // Without Hidden and System such files would be left out of the list and be lost with the
    // scratch folder. Subfolders are not listed, so a call on the scratch folder itself moves its
    // top-level files only.
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        const QString target = to + QLatin1Char('/') + file.fileName();
        // rename() replaces an existing target file but cannot cross file systems; the scratch
        // folder is made inside the target folder, so files are moved rather than copied.
        if (::rename(QFile::encodeName(file.filePath()).constData(), QFile::encodeName(target).constData()) != 0)
            throw KitError(
                QStringLiteral("Cannot write \"%1\": %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

} // namespace

// Runs only with an open project, not during a check. Build comes before Export, and a KitError
// from either ends in the same error message.
void TMainForm::ExportDesign() {
    if (m_state != ProjectOpen)
        return;
    // The focus moves first, so that a property field still being edited has its value in place
    // before the current state is stored.
    commitEditing();
    storeCurrentState();
    if (m_exportFolder.isEmpty()) {
        m_exportFolder = KitFile(QStringLiteral("\\Exports"));
        QDir().mkpath(m_exportFolder);
    }
    platform::ui::FileDialogOptions options;
    options.title = QStringLiteral("Export");
    options.filter = kExportFilter;
    options.defaultExtension = QStringLiteral("QEX");
    options.initialFolder = m_exportFolder;
    options.flags = platform::ui::fdOverwritePrompt | platform::ui::fdPathMustExist;
    options.parent = this;
    const platform::ui::FileDialogResult chosen = platform::ui::showSave(options);
    if (chosen.cancelled)
        return;
    try {
        RenewKitFolder(m_kitDir, QStringLiteral("temp"));
        nameDesignForBuild();
        const QString name = QFileInfo(chosen.path).fileName();
        // Cuts the last four characters, the dot and a three-letter extension: "House.QEX" gives
        // "House" in the work folder. The max keeps the length from going negative for a shorter
        // name.
        m_project->Build(m_project->WorkDir() + QLatin1Char('/') + name.left(std::max<qsizetype>(0, name.size() - 4)),
                         QStringLiteral("Export"));
        m_project->Export(chosen.path);
    } catch (const KitError& error) {
        showError(error.message());
    }
}

// Unpacks the export file, turns its design file into a project file, then loads that, corrects
// its setup paths and saves it again. The open project is closed before the dialogs, so cancelling
// one of them leaves no project open.
void TMainForm::ImportDesign() {
    if (m_state == Checking)
        return;
    if (m_state == ProjectOpen) {
        if (!AskToSave())
            return;
        Close1Click();
    }
    platform::ui::FileDialogOptions options;
    options.title = QStringLiteral("Import");
    options.filter = kExportFilter;
    options.defaultExtension = QStringLiteral("QEX");
    options.flags = platform::ui::fdFileMustExist | platform::ui::fdPathMustExist;
    options.parent = this;
    const platform::ui::FileDialogResult chosen = platform::ui::showOpen(options);
    if (chosen.cancelled)
        return;
    // Only the last extension is dropped, so "My.House.QEX" gives "My.House". The stem names both
    // the suggested folder and the project file in it.
    const QString stem = QFileInfo(chosen.path).completeBaseName();
    m_folderMan->SetFolder(m_kitDir + QStringLiteral("/Imports/") + stem);
    if (!m_folderMan->Execute())
        return;
    QString folder = m_folderMan->Folder().trimmed();
    if (folder.isEmpty()) {
        showError(QStringLiteral("No folder was chosen to import into."));
        return;
    }
    // The names below are appended directly to the folder, so it must end in a slash.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    setActionLabel(QStringLiteral("Loading"));
    try {
        ExtractImport(chosen.path, folder);
        // The name is set before the relocation, which writes to KitFile(m_filename). A failure up
        // to here has no loaded project to undo, so clearing the label and the name is enough;
        // later failures go through dropFailedLoad.
        SetFilename(folder + stem + QStringLiteral(".xf"));
        RelocateImportedDesign(platform::resolveCaseInsensitive(folder, QStringLiteral("config.fel")),
                               KitFile(m_filename));
    } catch (const KitError& error) {
        setActionLabel(QString());
        SetFilename(QString());
        showError(error.message());
        return;
    }
    hookUpProject();
    SetCommandState(ProjectOpen);
    RefreshLists();
    try {
        m_project->LoadFromFile(KitFile(m_filename));
        // The licence and the read-me belong to the export file's own entries, so they land
        // directly in the import folder and keep only their bare names. An empty entry stays
        // empty; otherwise it would turn into the path of the folder itself.
        TXFSetup& setup = m_project->Setup();
        setup.TargetFile.clear();
        if (!setup.Licence.trimmed().isEmpty())
            setup.Licence = folder + XFBareName(setup.Licence);
        if (!setup.ReadMe.trimmed().isEmpty())
            setup.ReadMe = folder + XFBareName(setup.ReadMe);
        // Saved at once, so that the project file on disk carries the corrected setup before the
        // project is shown as unmodified.
        m_project->SaveToFile(KitFile(m_filename));
    } catch (const KitError& error) {
        dropFailedLoad(error);
        return;
    }
    showOpenedProject();
}

void TMainForm::ExtractImport(const QString& archive, const QString& folder) {
    // cleanPath also drops a trailing slash, so the slashes added below do not double.
    const QString target = QDir::cleanPath(KitFile(folder));
    const QString mark = QStringLiteral("Import=") + QFileInfo(archive).fileName();
    CheckTargetFolder(target, m_kitDir, {mark});
    if (!QDir().mkpath(target))
        throw KitError(QStringLiteral("Cannot create folder \"%1\".").arg(target));
    // Pairs each inner archive with the folder for its files. A missing optional archive is
    // skipped; a missing "gfx.x" is not, and goes on to be opened.
    const struct {
        const char* archive;
        const char* folder;
        bool needed;
    } inner[] = {{"gfx.x", "Graphics", true}, {"snd.x", "Sounds", false}, {"add.x", "Additional", false}};
    for (const auto& part : inner) {
        // The files go into the folders that the user chose, never through a link to somewhere else.
        if (QFileInfo(target + QLatin1Char('/') + QLatin1String(part.folder)).isSymLink())
            throw KitError(QStringLiteral("\"%1\" is a link: an import writes only into the folder chosen.")
                               .arg(target + QLatin1Char('/') + QLatin1String(part.folder)));
    }

    // Everything is unpacked and checked in a scratch folder first, so that a bad file leaves nothing.
    QTemporaryDir scratch(target + QStringLiteral("/.import-XXXXXX"));
    // The scratch folder is removed when this object goes out of scope, also when a KitError
    // leaves the function.
    if (!scratch.isValid())
        throw KitError(QStringLiteral("Cannot create a folder in \"%1\".").arg(target));
    const QString work = scratch.path();
    qint64 budget = kMaxImportBytes;
    {
        TZLBArchive outer;
        // Each archive opened lowers the budget for the next: if the outer one unpacks to 300 MB,
        // 724 MB remain for "gfx.x", and what that takes is missing for "snd.x".
        budget -= openBounded(outer, KitFile(archive), kMaxExportEntries, budget);
        outer.ExtractFiles(work);
        outer.CloseArchive();
    }
    if (!QFileInfo(platform::resolveCaseInsensitive(work, QStringLiteral("Config.FEL"))).isFile())
        throw KitError(QStringLiteral("\"%1\" is no export file: it holds no design file \"Config.FEL\".")
                           .arg(QFileInfo(archive).fileName()));
    for (const auto& part : inner) {
        const QString path = platform::resolveCaseInsensitive(work, QLatin1String(part.archive));
        if (!part.needed && !QFileInfo(path).isFile())
            continue;
        const QString files = work + QLatin1Char('/') + QLatin1String(part.folder);
        TZLBArchive archiveOf;
        budget -= openBounded(archiveOf, path, kMaxArchiveEntries, budget);
        if (!QDir().mkpath(files))
            throw KitError(QStringLiteral("Cannot create folder \"%1\".").arg(files));
        archiveOf.ExtractFiles(files);
        archiveOf.CloseArchive();
        // The inner archive is deleted once unpacked, or the move of the top-level files would
        // carry it into the import folder.
        QFile::remove(path);
    }

    // All three folders are made, even when the optional archive for one of them was absent.
    for (const auto& part : inner) {
        const QString files = target + QLatin1Char('/') + QLatin1String(part.folder);
        if (!QFileInfo(files).isDir() && !QDir().mkpath(files))
            throw KitError(QStringLiteral("Cannot create folder \"%1\".").arg(files));
    }
    // Checked whole: from here on the folder holds the import's files.
    MarkTargetFolder(target, mark);
    moveFiles(work, target);
    // The top-level files have gone first; now each inner archive's files follow into their
    // folder. A skipped archive has no folder in the scratch area.
    for (const auto& part : inner) {
        const QString files = work + QLatin1Char('/') + QLatin1String(part.folder);
        if (QFileInfo(files).isDir())
            moveFiles(files, target + QLatin1Char('/') + QLatin1String(part.folder));
    }
}

void TMainForm::RelocateImportedDesign(const QString& design, const QString& project) {
    const QStringList lines = ReadDesignLines(design);
    const QString folder = QFileInfo(project).absolutePath() + QLatin1Char('/');
    QString text = lines.join(QLatin1Char('\n'));
    for (const char* part : {"Graphics", "Sounds", "Additional"}) {
        const QString name = QLatin1String(part);
        // Only a value that starts with the folder name and a backslash is changed: with the
        // project in "/home/u/House", "=Graphics\door.bmp" becomes
        // "=/home/u/House/Graphics/door.bmp". The leading "=" keeps the same words in the middle
        // of a value untouched, and upper or lower case does not matter.
        text.replace(QLatin1Char('=') + name + QLatin1Char('\\'), QLatin1Char('=') + folder + name + QLatin1Char('/'),
                     Qt::CaseInsensitive);
    }
    WriteDesignLines(project, text.split(QLatin1Char('\n')));
    // The design file goes only after the project file has been written from it.
    QFile::remove(design);
}

} // namespace kit
