// Adding, renaming, removing and importing projects and profiles.
#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainMenus.h"
#include "vl/mainwindow/frmMainTree.h"

#include "platform/BusyPointer.h"
#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/OutlineGrid.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/foundation/ProjectList.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace vl {

using namespace platform;
using namespace platform::ui;

namespace {

using platform::describe;

// The busy pointer for the import; the tree's drawing and the pointer come back however the import ends.
class ImportScope {
public:
    // The grid is not owned and must outlive the scope. Turning drawing off is left to the caller;
    // the scope only promises to turn it on again.
    explicit ImportScope(OutlineGrid* tree) : m_grid(tree) {}
    ~ImportScope() { m_grid->setRedraw(true); }
    // A copy would turn drawing on at its own end, while the import was still filling the tree.
    ImportScope(const ImportScope&) = delete;
    ImportScope& operator=(const ImportScope&) = delete;

private:
    OutlineGrid* m_grid;
    const platform::BusyPointer m_busy; // restored after the drawing
};

// What a box says, shown once the import's pass is over.
struct Said {
    QString text;
    QString title;
    // The msgBox flags, buttons and icon together, passed through as they are.
    int style;
};

// The folders under "Projects" that an import of `profiles` of `project` makes: the project's when it is not
// there yet, and each profile's. They are noted ahead, so that whatever stops the import can be taken back.
QStringList importFolders(const QString& project, const QStringList& profiles) {
    // A project without profiles notes no folder at all, not even its own.
    if (profiles.isEmpty())
        return {};
    // Paths are relative to "Projects" and use a forward slash. For a new project "Shop" with
    // profiles "A" and "B" the list is "Shop", "Shop/A", "Shop/B"; when the folder of "Shop" is
    // there already, the list holds just the last two. A project folder that was there before is
    // thus not counted as made by the import.
    QStringList folders;
    if (!QFileInfo::exists(ProgramFolder() + QStringLiteral("Projects/") + project))
        folders << project;
    for (const QString& profile : profiles)
        folders << project + u'/' + profile;
    return folders;
}

// The words of an import that could not be finished and was taken back, and what could not be taken back.
QString importFailureText(const QString& failure, const QStringList& problems) {
    QString text =
        failure + QStringLiteral("\r\n\r\nNothing of the import has been kept: what it had written is removed.");
    // The problems are what TakeBackImport returned. An empty list means that the first sentence
    // stands alone.
    if (!problems.isEmpty())
        text += QStringLiteral(" Not all of it could be removed (%1); the next start tries again.")
                    .arg(problems.join(QStringLiteral("; ")));
    return text;
}

// Call it right after SaveSettings has failed, on the same object, since the reason is read from
// its LastError. The three values go into one arg call, so a "%1" inside a name is not taken for a
// placeholder.
QString profileFailureText(const clsProfile& profile) {
    return QStringLiteral("The web site profile '%1' of the project '%2' could not be saved: %3")
        .arg(profile.WebSite, profile.Project, profile.LastError());
}

} // namespace

// Asks, saves the list without the leaving rows, and only then takes them out of the grid.
// Afterwards an empty profile becomes current until the remaining rows offer another one to
// select. Each early return before the grid changes leaves both tree and current profile as they
// were.
void ProjectTreeController::RemoveWebProject() {
    try {
        const int row = m_grid->row();
        if (row < 0 || row >= m_grid->rows())
            return;
        const QString title = m_window.windowTitle();
        if (isProjectRow(row)) {
            const QString question = m_window.message(
                QStringLiteral("Msg104"),
                QStringLiteral("Are you sure you want to remove this project and all its web site profiles?"));
            if (msgBox(question, vbYesNo + vbQuestion, title, 0, &m_window) != vbYes)
                return;
            // Read before any removal, because afterwards this index holds whatever row moved up
            // into it.
            const QString project = m_grid->textMatrix(row, 0);
            // The project's own row and the run of profile rows directly below it. With the
            // project at row 2, its profiles at 3 and 4 and another project at 5, the list becomes
            // 2, 3, 4.
            QList<int> leaving{row};
            for (int r = row + 1;
                 r < m_grid->rows() && !isProjectRow(r) && platform::textEquals(m_grid->rowData(r).toString(), project);
                 ++r)
                leaving << r;
            // The list first: a list that cannot be saved keeps the rows, as the file keeps them.
            if (!SaveProjects(leaving))
                return;
            // Removing rows moves the current cell; that is no selection of the user's.
            m_bGrdRowColChange = true;
            // The project's row goes first, so its first profile moves up to the same index. The
            // loop therefore keeps testing and removing at `row` without counting up, and stops at
            // the next project, at a row of another project or at the end of the grid.
            m_grid->removeItem(row);
            while (row < m_grid->rows() && !isProjectRow(row) &&
                   platform::textEquals(m_grid->rowData(row).toString(), project)) {
                if (row == m_iProfileRow)
                    m_iProfileRow = 0;
                m_grid->removeItem(row);
            }
            m_bGrdRowColChange = false;
        } else {
            const QString question = m_window.message(QStringLiteral("Msg103"),
                                                      QStringLiteral("Are you sure you want to remove this profile?"));
            if (msgBox(question, vbYesNo + vbQuestion, title, 0, &m_window) != vbYes)
                return;
            if (!SaveProjects({row}))
                return;
            m_iProfileRow = 0;
            m_bGrdRowColChange = true;
            m_grid->removeItem(row);
            m_bGrdRowColChange = false;
        }

        // A new empty object, not null, as CurrentProfile promises. The old one is not altered, so
        // a window still holding it keeps its data.
        m_window.m_oCurrentProfile = std::make_shared<clsProfile>();
        // With no rows left there is nothing to select, so the start page is shown and the menus
        // are brought up to date directly.
        if (m_grid->rows() == 0) {
            m_window.showStartPage();
            m_window.menus().UpdateUI();
            return;
        }
        const int current = m_grid->row();
        // Prefers the row where the grid's cell came to rest, if that is a profile; otherwise the
        // first profile row of the tree. If the cell rests on a project's row, for example, the
        // choice falls to GetFirstWebSiteRow.
        const int chosen = current >= 0 && !isProjectRow(current) ? current : GetFirstWebSiteRow();
        if (chosen < 0) {
            // Only projects are left. The first row is selected; if the cell is already there,
            // select would move nothing, so the reset is called directly.
            m_window.showStartPage();
            if (current == 0 && m_grid->col() == 0)
                ResetChildForm();
            else
                m_grid->select(0, 0);
            return;
        }
        // The same distinction as above: a cell already in the chosen row needs the reset called
        // by hand, any other row is reached by selecting it.
        if (chosen == current)
            ResetChildForm();
        else
            m_grid->select(chosen, 1);
    } catch (const std::exception& e) {
        // An exception between setting and clearing the flag skips the clearing line, and later
        // selections would still count as the program's own.
        m_bGrdRowColChange = false;
        WriteErrorLog("frmMain_RemoveWebProject error: " + describe(e));
    }
}

// Works in stages: load the file, plan what may go in, note the folders, write all profile files,
// add the rows, save the list. A refused name only drops its own project or profile, while a
// failed save undoes the whole import. Messages are gathered in `said` and shown by `show` at the
// end.
void ProjectTreeController::CovertPreviousProjects() {
    try {
        clsFileController files;
        QString folder;
        const QString path = files.GetFileName(
            0, QStringLiteral("Orvel Website Files (*.ovj)|*.ovj|Text Files(*.txt)|*.txt|All Files(*.*)|*.*"),
            &m_window, folder, {}, {}, 1, QStringLiteral("Open Previous Version Project file"));
        // A cancelled dialog and a path that is no file end the same way, without a message.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            setMousePointer(vbDefault);
            return;
        }
        // From here on drawing and pointer are restored on each way out, the exceptions thrown
        // below included.
        ImportScope scope(m_grid);
        // Taken before any row is added, so that TakeBackAddedRow can be given the place the user
        // was at.
        const RowPlace before = currentPlace();
        QString error;
        const std::optional<PreviousProjectList> list = PreviousProjectList::load(path, &error);
        if (!list) {
            // A failed load without a text is reported as a missing file, one with a text as an
            // access error. Both go to the catch below, which writes them to the error log.
            if (error.isEmpty())
                throw platform::RuntimeError(platform::errors::FileNotFound);
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
        }
        m_grid->setRedraw(false);
        // One pass with no events run in between: a command the user gives meanwhile (Exit, another
        // import, a removal) waits until the list is whole and saved. A box runs events, so what the pass has
        // to say is shown after it, in order.
        QList<Said> said;
        const auto show = [&] {
            // Drawing comes back before the first box, since the events a box runs would otherwise
            // meet a tree that does not paint.
            m_grid->setRedraw(true);
            for (const Said& box : std::as_const(said))
                msgBox(box.text, box.style, box.title, 0, &m_window);
        };
        const auto invalidName = [&](const QString& name) {
            said.append({invalidNameText(name), m_window.windowTitle(), vbInformation});
        };
        // What goes in: the projects and profiles the file names that may, in its order.
        struct Planned {
            QString project;
            // Pointers into `list`, which must stay alive and unchanged until the files are
            // written. `sites` and `names` are filled together and have the same order and length.
            QList<const PreviousProfile*> sites;
            QStringList names;
        };
        QList<Planned> plan;
        QStringList folders;
        // Used twice: to refuse a project that the file names a second time, and after a failed
        // list save to find the rows this import added.
        const auto planned = [&](const QString& project) {
            return std::any_of(plan.cbegin(), plan.cend(),
                               [&](const Planned& p) { return platform::textEquals(p.project, project); });
        };
        for (const PreviousProject& previous : list->projects) {
            const QString& project = previous.name;
            // If the file names "Shop" twice, the first goes into the plan and the second gets the
            // same message as a project already in the tree. This check also guarantees that a
            // planned name belongs to no earlier row, which the taking back below relies on.
            if (ProjectExists(project) || planned(project)) {
                said.append(
                    {m_window.message(QStringLiteral("Msg111"),
                                      QStringLiteral("A project with the same name as the one you are trying to import "
                                                     "already exists, please rename the project name and try again.")),
                     m_window.windowTitle(), vbInformation});
                continue;
            }
            if (!clsProfile::IsValidItemName(project)) {
                invalidName(project);
                continue;
            }
            // What a removed project of the name left is never taken for the imported one.
            if (const QString left = LeftItemFolder(ProgramFolder(), project); !left.isEmpty()) {
                said.append({LeftItemFolderText(project, left), m_window.windowTitle(), vbExclamation});
                continue;
            }
            Planned next{project, {}, {}};
            for (const PreviousProfile& site : previous.profiles) {
                if (!clsProfile::IsValidItemName(site.webSite)) {
                    // Only this profile is left out; the project and its other profiles still go
                    // in.
                    invalidName(site.webSite);
                    continue;
                }
                if (std::any_of(next.names.cbegin(), next.names.cend(),
                                [&](const QString& name) { return platform::textEquals(name, site.webSite); }))
                    continue; // a repeated line of the same profile
                // The first line of a name wins; repeats are dropped without a message.
                next.sites << &site;
                next.names << site.webSite;
            }
            folders += importFolders(project, next.names);
            // A project is planned even if none of its profiles was accepted. It then gets a row
            // but no noted folder.
            plan << next;
        }

        // Noted ahead; then every profile's files, before the list names any of them.
        if (!NoteImport(ProgramFolder(), folders, &error)) {
            // Put in front of the refusals gathered so far, so the user reads first why nothing
            // was imported. No profile file has been written yet, so there is nothing to take
            // back.
            said.prepend({SaveFailureText(ProgramFolder() + QLatin1String(kImportRecordName), error),
                          QStringLiteral("Save File"), vbExclamation});
            show();
            return;
        }
        // Kept apart from `said`, because notices about converted profiles matter only if those
        // profiles stay. They are joined to it once the list is saved.
        QList<Said> notices;
        QString failure;
        for (const Planned& p : std::as_const(plan)) {
            for (const PreviousProfile* site : p.sites) {
                clsProfile profile;
                profile.Project = p.project;
                profile.WebSite = site->webSite;
                QString notice;
                profile.ConvertPreviousProfile(site->profileFile, &notice);
                if (!notice.isEmpty())
                    notices.append({notice, QString::fromLatin1(kPreviousImportTitle), vbOKOnly | vbExclamation});
                if (!profile.SaveSettings()) {
                    // The first failed save ends both loops: this break leaves the project's
                    // profiles, and the test after the inner loop leaves the plan.
                    failure = profileFailureText(profile);
                    break;
                }
            }
            if (!failure.isEmpty())
                break;
        }
        if (!failure.isEmpty()) {
            // TakeBackImport runs while the text is being built, so the files are dealt with
            // before the box appears and its problems can be named in it. No rows exist yet, so
            // the tree needs no repair.
            said.prepend({importFailureText(failure, TakeBackImport(ProgramFolder(), g_sProjectFile)),
                          QStringLiteral("Save File"), vbExclamation});
            show();
            return;
        }

        for (const Planned& p : std::as_const(plan)) {
            // Rows are added only now that every planned profile has been saved, the project's row
            // ahead of its profiles.
            addProjectRow(p.project);
            for (const QString& name : p.names)
                addProfileRow(p.project, name);
        }
        m_grid->outline(-1);
        m_grid->autoSize(1);
        if (m_grid->row() >= 0) {
            // Moving to column 1 is the program's doing, so the flag keeps it from counting as a
            // selection.
            m_bGrdRowColChange = true;
            m_grid->setCol(1);
            m_bGrdRowColChange = false;
        }
        m_grid->setRedraw(true);
        // This save decides the import. If it fails, the rows are walked from the bottom up, so
        // that a removal does not shift rows still to be visited; the row count is tested again
        // each time because one call may take out more than one row.
        if (WriteProjects({}, &error)) {
            // The note made ahead is closed only after the list naming the profiles is saved;
            // until then the import still counts as unfinished.
            EndImport(ProgramFolder());
            said += notices;
        } else {
            // The list keeps what it had: the imported projects go from the tree and the disk before that is said.
            for (int row = m_grid->rows() - 1; row >= 0; --row)
                if (row < m_grid->rows() && planned(rowProject(row)))
                    TakeBackAddedRow(row, before);
            // The rows are already gone here, and the files go while this text is built. The
            // conversion notices are left out, as their profiles no longer exist.
            said.prepend({importFailureText(SaveFailureText(g_sProjectFile, error),
                                            TakeBackImport(ProgramFolder(), g_sProjectFile)),
                          QStringLiteral("Save File"), vbExclamation});
        }
        show();
    } catch (const std::exception& e) {
        m_bGrdRowColChange = false;
        m_grid->setRedraw(true);
        WriteErrorLog("frmMain_CovertPreviousProjects error" + describe(e));
    }
}

// Brings one profile into the project of the selected row, named after the chosen file. It keeps
// the same order as CovertPreviousProjects: note, write the files, add the row, save the list. As
// there is just one item, each message is shown at once and ends the import.
void ProjectTreeController::Import(const QString& kind) {
    try {
        const bool webForm = platform::textEquals(kind, u"WebForm");
        const QString title =
            webForm ? QStringLiteral("Open Web Form Data File") : QStringLiteral("Open Previous Versions Profile File");
        const QString filter =
            webForm ? QStringLiteral("Text Files(*.txt)|*.txt|Data Files(*.dat)|*.dat|All Files(*.*)|*.*")
                    : QStringLiteral("Orvel Website Files (*.ovs)|*.ovs|Text Files(*.txt)|*.txt|All Files(*.*)|*.*");
        clsFileController files;
        QString folder;
        const QString path = files.GetFileName(0, filter, &m_window, folder, {}, {}, 1, title);
        if (path.isEmpty())
            return;
        const QString fileName = QFileInfo(path).fileName();
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        // Only the last extension is cut: "shop.old.ovs" gives "shop.old", and a name without a
        // dot is used whole.
        const QString name = dot < 0 ? fileName : fileName.left(dot);
        const int row = m_grid->row();
        // Without a selected row there is no project to import into, so the command ends silently.
        if (row < 0 || row >= m_grid->rows())
            return;
        // The selected row may be the project's own or one of its profiles.
        const QString project = rowProject(row);
        if (WebSiteExists(name, project)) {
            msgBox(m_window.message(
                       QStringLiteral("Msg112"),
                       QStringLiteral("A profile with the same name as the one you are trying to import already "
                                      "exists, please rename the profile name and try again.")),
                   vbInformation, m_window.windowTitle(), 0, &m_window);
            return;
        }
        if (!clsProfile::IsValidItemName(name)) {
            reportInvalidName(name);
            return;
        }
        // What a removed profile of the name left is never taken for the imported one.
        if (const QString left = LeftItemFolder(ProgramFolder(), project + u'/' + name); !left.isEmpty()) {
            msgBox(LeftItemFolderText(project + u'/' + name, left), vbExclamation, m_window.windowTitle(), 0,
                   &m_window);
            return;
        }
        // Must come before addProfileRow and the select below, which both change the place it
        // records.
        const RowPlace before = currentPlace();
        QString error;
        // Noted ahead, the profile's files written, and only then the list names it.
        if (!NoteImport(ProgramFolder(), importFolders(project, {name}), &error)) {
            // Nothing is written without a note of it, so the import stops here with disk and tree
            // untouched.
            ShowSaveFailure(ProgramFolder() + QLatin1String(kImportRecordName), error);
            return;
        }
        clsProfile profile;
        profile.Project = project;
        profile.WebSite = name;
        if (webForm)
            profile.SetWebFormProfile(path);
        else
            profile.ConvertPreviousProfile(path);
        if (!profile.SaveSettings()) {
            // The files are taken back while the text is built, before the box opens. The tree has
            // no row for the profile yet.
            msgBox(importFailureText(profileFailureText(profile), TakeBackImport(ProgramFolder(), g_sProjectFile)),
                   vbExclamation, QStringLiteral("Save File"), 0, &m_window);
            return;
        }

        // Asks for the place right after the selected row: directly under the project's row, or
        // behind the selected profile.
        addProfileRow(project, name, row + 1);
        m_bGrdRowColChange = true;
        m_grid->setCol(1);
        m_grid->autoSize(1);
        m_bGrdRowColChange = false;
        // The new row is looked up by name and project together, since another project may have a
        // profile of the same name.
        for (int r = 0; r < m_grid->rows(); ++r)
            if (!isProjectRow(r) && platform::textEquals(m_grid->textMatrix(r, 1), name) &&
                platform::textEquals(m_grid->rowData(r).toString(), project)) {
                // Done with the flag cleared, so this counts as a real selection, unlike the
                // column move above. It also leaves the new row current, which the taking back
                // below depends on.
                m_grid->select(r, 1);
                break;
            }
        if (WriteProjects({}, &error)) {
            // Closed only once the saved list names the profile, as in the import of whole
            // projects.
            EndImport(ProgramFolder());
            return;
        }
        // The list keeps what it had: the profile goes from the tree and the disk before that is said.
        TakeBackAddedRow(m_grid->row(), before);
        msgBox(
            importFailureText(SaveFailureText(g_sProjectFile, error), TakeBackImport(ProgramFolder(), g_sProjectFile)),
            vbExclamation, QStringLiteral("Save File"), 0, &m_window);
    } catch (const std::exception& e) {
        m_bGrdRowColChange = false;
        WriteErrorLog("frmMain_Import error: " + describe(e));
    }
}

// Only builds the text, so that CovertPreviousProjects can keep it for later while Import shows it
// at once through reportInvalidName. The name is both joined into the English text and handed over
// as a value for the message.
QString ProjectTreeController::invalidNameText(const QString& name) const {
    return m_window.message(
        QStringLiteral("Msg113"),
        "The name '" + name +
            "' cannot be imported. A project or profile name cannot contain any of the following characters:\r\n\r\n"
            "\\ / : * ? \" < > |\r\n\r\nnor be \".\" or \"..\", nor begin with \"[\".",
        {name});
}

void ProjectTreeController::reportInvalidName(const QString& name) {
    msgBox(invalidNameText(name), vbInformation, m_window.windowTitle(), 0, &m_window);
}

} // namespace vl
