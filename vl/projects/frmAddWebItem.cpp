/*
 * Asks for one name and uses it to add a project, add a web site profile or rename the selected
 * item in the host's tree. The first show sets the texts up for m_action, so the action has to be
 * chosen before it. OK runs ValidForm against the tree and the disk, hides the form and then
 * changes the tree; a rename moves the folders and the saved list first. All tree code shares one
 * row layout: a project is at outline level 0 with its name in column 0, a profile has its name in
 * column 1 and its project's name as row data.
 */
#include "vl/projects/frmAddWebItem.h"

#include "platform/Conversion.h"
#include "platform/Folders.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "platform/ui/OutlineGrid.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"
#include "vl/projects/WebItemHost.h"
#include "vl/projects/clsProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <exception>
#include <unistd.h>

namespace vl {

using namespace platform;
using namespace platform::ui;
using platform::describe;

namespace {

const QString kSection = QStringLiteral("frmAddWebItem");
// Built from kSection, so it must stay below it: objects of one source file are constructed in the
// order they are declared.
const LanguageSection text(kSection);
constexpr int kHelpNew = 1440;
constexpr int kHelpRename = 1320;
constexpr int kClientWidthTwips = 5940;
constexpr int kClientHeightTwips = 2700;

// A rename refused for want of rights on the folder that holds the item (the case the message names).
bool accessDenied(const QString& path) {
    // Renaming an entry changes the folder that holds it, so the rights of the parent count and
    // not those of the item. For "/x/Projects/Shop" the folder tested is "/x/Projects". A parent
    // that does not exist also gives true, because access fails for it.
    const QString parent = QFileInfo(path).absolutePath();
    return ::access(QFile::encodeName(parent).constData(), W_OK | X_OK) != 0;
}

} // namespace

// Builds the controls at fixed positions for the two "new" actions. The texts that depend on the
// action and the tighter arrangement of a rename come later, from Form_Load.
frmAddWebItem::frmAddWebItem(WebItemHost& host, QWidget* parent)
    : ResultDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(host) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("Add New Web Item"));
    setFixedSize(twipsToPixels(QSize(kClientWidthTwips, kClientHeightTwips)));

    lblDescription = make<QLabel>(this, "lblDescription");
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblDescription, 120, 120, 5655, 1095);

    lblwebitem = make<QLabel>(this, "lblwebitem");
    lblwebitem->move(twipsToPixels(120), twipsToPixels(1260));

    txtName = make<QLineEdit>(this, "txtName");
    place(txtName, 120, 1620, 5715, 315);

    // The help picture carries the word beside it: alone it read as an ornament, not a button.
    cmdHelp = make<QPushButton>(this, "cmdHelp", QStringLiteral("Help"));
    cmdHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    cmdHelp->setAutoDefault(false);
    place(cmdHelp, 120, 2220, 1275, 375);

    cmdOK = make<QPushButton>(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    place(cmdOK, 3360, 2220, 1215, 375);

    cmdCancel = make<QPushButton>(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdCancel->setAutoDefault(false);
    place(cmdCancel, 4620, 2220, 1215, 375);

    // OK hides only after the name passed its checks, so it is not wired through setOkButton.
    connect(cmdOK, &QPushButton::clicked, this, &frmAddWebItem::cmdOK_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmAddWebItem::cmdHelp_Click);
    setCancelButton(cmdCancel);
}

void frmAddWebItem::showEvent(QShowEvent* event) {
    // The setup runs at the first show only, so a later show keeps the texts and the typed name.
    // It comes before the base class handles the event, so that the window appears complete.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
    }
    ResultDialog::showEvent(event);
}

void frmAddWebItem::done(int result) {
    // Cancel, Esc and the close box all arrive here as a rejection.
    if (result != QDialog::Accepted)
        m_cancelled = true;
    ResultDialog::done(result);
}

// Sets up caption, explanation and prompt for the action. An exception is logged and the form
// still opens with what was set until then.
void frmAddWebItem::Form_Load() {
    try {
        g_oLanguage().LoadRes(this);
        switch (m_action) {
        case NewProject:
            setWindowTitle(text("Cap101", QStringLiteral("Add New Project")));
            lblDescription->setText(
                text("Cap104", QStringLiteral("A project is a Folder which may contain one or more 'Website Profiles'. "
                                              "You need to create a Project first before you create a 'Website "
                                              "Profile'.")));
            lblwebitem->setText(text("Cap106", QStringLiteral("Please enter a project name:")));
            txtName->clear();
            break;
        case NewWebSite:
            setWindowTitle(text("Cap102", QStringLiteral("Add New Web site")));
            lblDescription->setText(text(
                "Cap105", QStringLiteral("A web site profile contains your website details information for submission "
                                         "or other web promotion functions. You need to create a Web Site Profile "
                                         "under the Project folder and enter your web site details information "
                                         "before you can doing submission or other functions.")));
            lblwebitem->setText(text("Cap107", QStringLiteral("Please enter a Web Site Profile name:")));
            txtName->clear();
            break;
        case RenameSelected: {
            setWindowTitle(text("Cap103", QStringLiteral("Rename")));
            // A rename has no explanation, so the prompt and the name box move up into its place.
            lblDescription->setVisible(false);
            lblwebitem->setText(text("Cap108", QStringLiteral("Please enter a new name:")));
            // The label must have its final size here, because the name box is placed below its
            // lower edge. The 1 added there is needed since the bottom of a QRect is the last row
            // inside it.
            lblwebitem->adjustSize();
            lblwebitem->move(twipsToPixels(120), twipsToPixels(120));
            txtName->move(txtName->x(), lblwebitem->geometry().bottom() + 1 + twipsToPixels(100));
            // Starts from the present name, so the user can edit it. A row below 0 means that
            // nothing is selected, and the box is left alone.
            const OutlineGrid* tree = m_host.grdTree();
            const int row = tree->row();
            if (row >= 0)
                txtName->setText(tree->textMatrix(row, isProjectRow(row) ? 0 : 1));
            break;
        }
        default:
            break;
        }
        // Fits the prompts of the two new-item actions as well, as their texts were only just set.
        lblwebitem->adjustSize();
        txtName->selectAll();
    } catch (const std::exception& e) {
        WriteErrorLog("frmAddWebItem_Formload_Error: " + describe(e));
    }
}

// The outline level alone decides, so a new row has to get its level before anything here asks
// about it.
bool frmAddWebItem::isProjectRow(int row) const {
    return m_host.grdTree()->rowOutlineLevel(row) == 0;
}

// A project row answers with its own name, since its row data holds a marker and not a name. The
// row must be a valid one; callers test for a negative row first.
QString frmAddWebItem::projectOf(int row) const {
    const OutlineGrid* tree = m_host.grdTree();
    return isProjectRow(row) ? tree->textMatrix(row, 0) : tree->rowData(row).toString();
}

// Returns the first matching row or -1, leaving out the fixed rows at the top. A profile must
// match in both name and project, so two projects may each have a profile of the same name. When
// projects are searched, `project` is ignored.
int frmAddWebItem::findItem(bool projects, const QString& project, const QString& name) const {
    const OutlineGrid* tree = m_host.grdTree();
    for (int row = tree->fixedRows(); row < tree->rows(); ++row) {
        if (isProjectRow(row) != projects)
            continue;
        if (projects ? platform::textEquals(tree->textMatrix(row, 0), name)
                     : platform::textEquals(tree->textMatrix(row, 1), name) &&
                           platform::textEquals(tree->rowData(row).toString(), project))
            return row;
    }
    return -1;
}

void frmAddWebItem::showNameMessage(const char* key, const QString& message, int style) {
    msgBox(text(key, message), style, windowTitle(), 0, this);
}

// Tells the user itself when it finds the name, so callers just stop. In a rename the selected row
// takes part in the search too, so OK with the unchanged name is answered as already existing. An
// exception is logged and counts as not found.
bool frmAddWebItem::NameExist(bool projects, const QString& project, const QString& name) {
    try {
        if (findItem(projects, project, name) < 0)
            return false;
        showNameMessage("Msg105", QStringLiteral("The name you entered already exists. Please re-enter a new name."),
                        vbInformation);
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("frmAddWebItem_NameExist error: " + describe(e));
        return false;
    }
}

// True means that the name is blocked and the user has been told. `relative` is "Project" or
// "Project/Profile"; `renamedFrom` is the old path in the same form and stays empty for a new
// item.
bool frmAddWebItem::FolderLeft(const QString& relative, const QString& renamedFrom) {
    // A new item never takes over what an item of its name, no longer listed, left on disk.
    const QString folder = LeftItemFolder(ProgramFolder(), relative);
    if (folder.isEmpty())
        return false;
    // A renamed item with a folder of its own there: the rename refuses to move it onto the left one, and says
    // so. With none, the item would be given the left folder's files.
    if (!renamedFrom.isEmpty() && QFileInfo(folder.left(folder.size() - relative.size()) + renamedFrom).isDir())
        return false;
    msgBox(LeftItemFolderText(relative, folder), vbExclamation, windowTitle(), 0, this);
    txtName->setFocus();
    return true;
}

// Goes from the cheapest check to the disk: empty, not allowed, already in the tree, folder left
// behind. The first failure ends it, so at most one message appears. An exception refuses the
// name.
bool frmAddWebItem::ValidForm() {
    try {
        const QString name = txtName->text();
        if (name.isEmpty()) {
            showNameMessage("Msg102", QStringLiteral("Please enter a name."), vbInformation);
            txtName->setFocus();
            return false;
        }
        // Checked before any path is formed: the name is joined to its project with "/" below, and
        // a slash inside it would point to another folder.
        if (!clsProfile::IsValidItemName(name)) {
            // The characters first; the remaining refusals (".", "..", a leading "[") have their own text.
            static const QString reserved = QStringLiteral("\\/:*?\"<>|");
            const bool hasReserved =
                std::any_of(name.cbegin(), name.cend(), [](QChar c) { return reserved.contains(c); });
            if (hasReserved)
                showNameMessage("Msg103",
                                QStringLiteral("The name cannot contain any of the following characters:\r\n\r\n"
                                               "\\ / : * ? < > |"),
                                vbCritical);
            else
                showNameMessage("Msg106",
                                QStringLiteral("The name cannot be \".\" or \"..\" and cannot begin with \"[\"."),
                                vbCritical);
            txtName->setFocus();
            return false;
        }
        const OutlineGrid* tree = m_host.grdTree();
        switch (m_action) {
        case NewProject:
            return !NameExist(true, {}, name) && !FolderLeft(name);
        case NewWebSite:
            // A profile needs a project to go under, and the selected row supplies it, whether
            // that row is the project itself or one of its profiles.
            if (tree->row() < 0) {
                showNameMessage(
                    "Msg104", QStringLiteral("Please create a Project folder first before adding a web site profile."),
                    vbExclamation);
                return false;
            }
            return !NameExist(false, projectOf(tree->row()), name) && !FolderLeft(projectOf(tree->row()) + u'/' + name);
        case RenameSelected: {
            const int row = tree->row();
            if (row < 0)
                return false;
            const bool project = isProjectRow(row);
            if (NameExist(project, projectOf(row), name))
                return false;
            // The old path goes along so that FolderLeft can tell an item that has a folder of its
            // own from one that has none.
            return project
                       ? !FolderLeft(name, tree->textMatrix(row, 0))
                       : !FolderLeft(projectOf(row) + u'/' + name, projectOf(row) + u'/' + tree->textMatrix(row, 1));
        }
        default:
            return false;
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmAddWebItem_ValidForm error: " + describe(e));
        return false;
    }
}

void frmAddWebItem::cmdOK_Click() {
    if (!ValidForm())
        return;
    // The form is hidden and not destroyed, so the name and the selected action can still be read
    // below.
    hideWithOk();
    try {
        OutlineGrid* tree = m_host.grdTree();
        const QString name = txtName->text();
        switch (m_action) {
        case NewProject: {
            tree->addItem(name);
            // The new row is the last one and stays there, as this branch does not sort.
            const int row = tree->rows() - 1;
            // The row data has to be set for a project too, because TreeProjectList leaves out
            // rows whose data is empty.
            tree->setRowData(row, QString::fromLatin1(kRootMarker));
            tree->setRowOutlineLevel(row, 0);
            tree->setIsSubtotal(row, true);
            tree->setCellPicture(row, 0, m_host.ImgWebProjectOpen());
            tree->setIsCollapsed(row, OutlineGrid::CollapsedState::Expanded);
            tree->select(row, 0);
            break;
        }
        case NewWebSite: {
            const int current = tree->row();
            // Must be read from the selected row, which may be a profile; its row data then names
            // the project.
            const QString project = projectOf(current);
            // The leading tab leaves column 0 empty and puts the name into column 1. The row goes
            // directly below the selected one, so it stays inside its project: with row 3 selected
            // it becomes row 4.
            tree->addItem(u'\t' + name, current + 1);
            const int row = current + 1;
            // Links the profile to its project; projectOf and findItem read the project's name
            // from here.
            tree->setRowData(row, project);
            tree->setRowOutlineLevel(row, 1);
            tree->setIsSubtotal(row, false);
            tree->setCellPicture(row, 1, m_host.ImgWebSite());

            // Raised while setCol and sort disturb the current cell. Each way out of this branch,
            // the exception included, must lower it again.
            m_host.setGrdRowColChange(true);
            tree->setCol(1);
            tree->autoSize(1);
            tree->sort(Qt::AscendingOrder);
            // With the preference on, the owner keeps its profile object and re-targets it itself.
            const bool keepProfileData = g_oPreference().KeepProfileData() != 0;
            m_host.setGrdRowColChange(keepProfileData);
            // The sort may have moved the new row, so its old index is of no use and it is looked
            // up again by project and name.
            const int added = findItem(false, project, name);
            if (added >= 0) {
                tree->select(added, 1);
                if (!keepProfileData)
                    m_host.ResetChildForm();
            }
            m_host.setGrdRowColChange(false);
            break;
        }
        case RenameSelected:
            RenameItem();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // Lowers the flag when an exception left one of the branches before it got that far.
        m_host.setGrdRowColChange(false);
        WriteErrorLog("frmAddWebItem_cmdOK_Clcik error: " + describe(e));
    }
}

void frmAddWebItem::cmdHelp_Click() {
    if (CheckHelpFile())
        Help::showTopic(m_action == RenameSelected ? kHelpRename : kHelpNew);
}

// Turns the rows back into projects with their profiles, in the order of the tree. A profile is
// added to the last project met, so this depends on each project standing above its own profiles.
// Rows with empty row data are skipped, and so is a profile that comes before any project.
ProjectList WebItemHost::TreeProjectList() {
    const OutlineGrid* tree = grdTree();
    ProjectList list;
    for (int row = 0; row < tree->rows(); ++row) {
        if (tree->rowData(row).toString().isEmpty())
            continue;
        if (tree->rowOutlineLevel(row) == 0)
            list.projects.append({tree->textMatrix(row, 0), {}});
        else if (!list.projects.isEmpty())
            list.projects.last().profiles.append(tree->textMatrix(row, 1));
    }
    return list;
}

// Chooses the message by where the failed path lies: outside "Projects/" and "Reports/" it was a
// file being saved, inside them a folder that could not be moved. The technical text is logged in
// each case.
void frmAddWebItem::showRenameFailure(bool project, const QString& currentName, const QString& failedFile,
                                      const QString& error) {
    WriteErrorLog("frmAddWebItem_RenameItem error: " + error);
    const QString base = ProgramFolder();
    const bool projectsFolder = failedFile.startsWith(base + QStringLiteral("Projects/"));
    const bool reportsFolder = failedFile.startsWith(base + QStringLiteral("Reports/"));
    if (!projectsFolder && !reportsFolder) {
        // The list or the rename's record: nothing was renamed.
        msgBox(SaveFailureText(failedFile, error), vbExclamation, QStringLiteral("Save File"), 0, this);
        return;
    }
    const QString start =
        project ? QStringLiteral("Can not rename project '") : QStringLiteral("Can not rename profile '");
    const QString title = project && projectsFolder ? QStringLiteral("Rename") : windowTitle();
    // Asked now, after the failure, to choose between the two wordings; the second one carries the
    // error text itself.
    if (accessDenied(failedFile)) {
        const QString message =
            text("Msg101",
                 start + currentName + QStringLiteral("'. There are some opened files under the folder ") + failedFile +
                     QStringLiteral(". Please close all opened files then try again."),
                 {currentName, failedFile});
        msgBox(message, vbExclamation, title, 0, this);
        return;
    }
    msgBox(start + currentName + QStringLiteral("'. The folder ") + failedFile +
               QStringLiteral(" cannot be renamed: ") + error,
           vbExclamation, title, 0, this);
}

// Works from the disk to the tree: first the new list is prepared, then folders and list are
// changed together, and the visible rows come last. ValidForm has already accepted the name.
void frmAddWebItem::RenameItem() {
    OutlineGrid* tree = m_host.grdTree();
    const int current = tree->row();
    if (current < 0)
        return;
    const bool project = isProjectRow(current);
    const int col = project ? 0 : 1;
    const QString oldName = tree->textMatrix(current, col);
    const QString newName = txtName->text();
    const QString projectName = projectOf(current);
    // Paths are relative to the folder that holds the projects: "Shop" for a project, "Shop/Main"
    // for a profile. A renamed profile stays in its project, so only the last part differs.
    const QString relativeOld = project ? oldName : projectName + u'/' + oldName;
    const QString relativeNew = project ? newName : projectName + u'/' + newName;

    // The list as it will stand: the tree's, with the new name. The tree follows once the folders and the
    // list have moved together; a rename that fails leaves all three as they were.
    ProjectList list = m_host.TreeProjectList();
    // For a profile only the entry of its own project is searched, so a profile of the same name
    // in another project keeps its name.
    for (ProjectListEntry& entry : list.projects) {
        if (project && entry.name == oldName)
            entry.name = newName;
        else if (!project && entry.name == projectName)
            for (QString& profile : entry.profiles)
                if (profile == oldName)
                    profile = newName;
    }
    QString failedFile;
    QString error;
    // The qualifier is needed: inside this method a plain RenameItem would find the method itself
    // and not the function of the namespace.
    if (!vl::RenameItem(ProgramFolder(), g_sProjectFile, relativeOld, relativeNew, list, &failedFile, &error)) {
        showRenameFailure(project, oldName, failedFile, error);
        return;
    }

    if (project) {
        // Profile rows carry their project's name as row data. Left at the old name, they would no
        // longer be found under the renamed project, and new profiles added beside them would be
        // given the old one.
        for (int row = current + 1; row < tree->rows(); ++row) {
            if (!isProjectRow(row) && platform::textEquals(tree->rowData(row).toString(), oldName))
                tree->setRowData(row, newName);
        }
    }
    tree->setTextMatrix(current, col, newName);

    m_host.setGrdRowColChange(true);
    tree->setCol(col);
    tree->autoSize(1);
    tree->sort(Qt::AscendingOrder);
    // Sorting may have moved the row, so it is searched for again. projectName still holds the old
    // name after a project rename, which does no harm because findItem ignores it for projects.
    const int renamed = findItem(project, projectName, newName);
    if (renamed >= 0)
        tree->select(renamed, col);
    m_host.setGrdRowColChange(false);
}

} // namespace vl
