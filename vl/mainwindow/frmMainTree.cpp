// The project tree m_grid and the project list file.
#include "vl/mainwindow/frmMainTree.h"
#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainMenus.h"

#include "platform/Conversion.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/OutlineGrid.h"
#include "vl/foundation/ProjectList.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"
#include "vl/foundation/modTextFile.h"

#include <QCollator>
#include <QCursor>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <algorithm>
#include <exception>
#include <optional>

namespace vl {

using platform::ui::OutlineGrid;

namespace {

// Shows the project list file as a two-level tree and writes the tree back to that file.
// PopulateTree loads, trims and sorts the list into rows. From then on the rows themselves are the
// data: the names sit in the cells, the row data tells the kind of row, and projectList rebuilds
// the list by reading the grid from top to bottom. Grid events end in the handlers below, or in
// the window's ResetChildForm, which follows the current cell. m_bGrdRowColChange is set around
// row changes made by code, and the window can read it through rowChangeByCode.
constexpr const char* kRootData = "Root";

using platform::describe;

} // namespace

ProjectTreeController::ProjectTreeController(frmMain& window, OutlineGrid* tree) : m_window(window), m_grid(tree) {}

// The pictures are made when a row first needs one: each picture asked of the style is looked up in the icon
// theme and read at several sizes, and the tree may well be empty.
QPixmap ProjectTreeController::treePicture(int which) const {
    // A reference into the mutable cache, so that this const method fills the slot itself and the
    // next call finds the picture there.
    QPixmap& picture = m_pictures[std::size_t(which)];
    if (picture.isNull()) {
        // Indexed by TreePicture, so the order has to match that enum: open project 0, closed
        // project 1, profile 2.
        static constexpr QStyle::StandardPixmap kPictures[] = {QStyle::SP_DirOpenIcon, QStyle::SP_DirClosedIcon,
                                                               QStyle::SP_FileIcon};
        picture = m_window.style()->standardIcon(kPictures[which]).pixmap(16, 16);
    }
    return picture;
}

void ProjectTreeController::ResetChildForm() {
    m_window.ResetChildForm();
}

// Has to run once, before PopulateTree: it sets up the two columns the rows are written to, its
// setRows(0) would empty a filled tree, and a second call would connect every event twice.
void ProjectTreeController::InitGridControls() {
    try {
        m_grid->move(platform::ui::twipsToPixels(50), m_grid->y());
        m_grid->setCols(2);
        m_grid->setFixedRows(0);
        m_grid->setFixedCols(0);
        m_grid->setRows(0);
        m_grid->setColWidth(0, 300);
        // The names column takes exactly the rest of the pane, whatever fits a name to it: a project's
        // name (which runs on from the narrow first column) and a profile's both end at the pane's edge,
        // with an ellipsis when too long, and the tree has nothing to scroll sideways.
        QHeaderView* header = m_grid->horizontalHeader();
        header->setStretchLastSection(true);
        m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QObject::connect(header, &QHeaderView::sectionResized, &m_window, [this](int col) {
            if (col != 1 || m_bFittingNames)
                return;
            // With a viewport 220 wide and a first column of 20, the names column gets 200. A
            // viewport narrower than the first column gives 0, not a negative width.
            const int rest = std::max(0, m_grid->viewport()->width() - m_grid->columnWidth(0));
            if (m_grid->columnWidth(1) == rest)
                return;
            // Setting the width raises sectionResized again from inside this handler; the flag
            // makes that nested call return at once.
            m_bFittingNames = true;
            m_grid->setColumnWidth(1, rest);
            m_bFittingNames = false;
        });
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);

        // Runs for a cell change by code as well as by the user, since m_bGrdRowColChange is not
        // tested here.
        QObject::connect(m_grid, &OutlineGrid::rowColChange, &m_window, [this] { ResetChildForm(); });
        QObject::connect(m_grid, &OutlineGrid::dblClick, &m_window, [this] { grdTree_DblClick(); });
        QObject::connect(m_grid, &OutlineGrid::keyDown, &m_window,
                         [this](int keyCode, int) { grdTree_KeyDown(keyCode); });
        QObject::connect(m_grid, &OutlineGrid::mouseUp, &m_window,
                         [this](int button, int, int, int) { grdTree_MouseUp(button); });
        // `cancel` is a reference to the emitter's variable, so the handler must run and set it
        // before the emit returns. A queued call would come too late to stop the collapse.
        QObject::connect(
            m_grid, &OutlineGrid::beforeCollapse, &m_window,
            [this](int row, OutlineGrid::CollapsedState state, bool& cancel) {
                grdTree_BeforeCollapse(row, static_cast<int>(state), cancel);
            },
            Qt::DirectConnection);
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_InitGridControls error: " + describe(e));
    }
}

bool ProjectTreeController::isProjectRow(int row) const {
    return platform::textEquals(m_grid->rowData(row).toString(), QString::fromLatin1(kRootData));
}

// Looks only at the next row, so it relies on profiles standing directly below their project. For
// the last row, or a project followed by another project, the answer is false.
bool ProjectTreeController::hasProfiles(int projectRow) const {
    // A project's profile rows follow its row.
    return projectRow + 1 < m_grid->rows() && !isProjectRow(projectRow + 1);
}

QString ProjectTreeController::rowName(int row) const {
    return m_grid->textMatrix(row, isProjectRow(row) ? 0 : 1);
}

QString ProjectTreeController::rowProject(int row) const {
    return isProjectRow(row) ? m_grid->textMatrix(row, 0) : m_grid->rowData(row).toString();
}

// The tab parts the two columns, so the name lands in column 0 and column 1 stays empty. A
// negative index appends: a tree of 5 rows gets the new one as row 5, while index 2 puts it at row
// 2. The row number is returned.
int ProjectTreeController::addProjectRow(const QString& name, int index) {
    m_grid->addItem(name + QLatin1Char('\t'), index);
    const int row = index < 0 ? m_grid->rows() - 1 : index;
    m_grid->setRowData(row, QString::fromLatin1(kRootData));
    m_grid->setIsSubtotal(row, true);
    m_grid->setRowOutlineLevel(row, 0);
    m_grid->setCellPicture(row, 0, ImgWebProjectOpen());
    return row;
}

// The leading tab leaves column 0 empty and puts the name in column 1. An `index` has to lie
// within the project's own block, because the list is saved by row order and not by the project
// name kept as row data.
int ProjectTreeController::addProfileRow(const QString& project, const QString& name, int index) {
    m_grid->addItem(QLatin1Char('\t') + name, index);
    const int row = index < 0 ? m_grid->rows() - 1 : index;
    m_grid->setRowData(row, project);
    m_grid->setRowOutlineLevel(row, 1);
    m_grid->setCellPicture(row, 1, ImgWebSite());
    return row;
}

// The flag ends as false whatever it was before, so a caller that had set it must set it again
// after this call.
void ProjectTreeController::selectRowQuietly(int row, int col) {
    m_bGrdRowColChange = true;
    m_grid->select(row, col);
    m_bGrdRowColChange = false;
}

void ProjectTreeController::PopulateTree() {
    try {
        using platform::RegistryRoot;
        const QString key = clsPreference::PreferenceKey();
        const QString lastProject = platform::registry::readString(RegistryRoot::CurrentUser, key, "LastProject", {});
        const QString lastWebSite = platform::registry::readString(RegistryRoot::CurrentUser, key, "LastWebSite", {});

        QString error;
        // On failure the tree keeps the rows it has. A load that gives neither a list nor an error
        // text returns without a log entry.
        std::optional<ProjectList> list = ProjectList::load(g_sProjectFile, &error);
        if (!list) {
            if (!error.isEmpty())
                WriteErrorLog("frmMain_PopulateTree error: " + error);
            return;
        }
        // The tree shows the names without the blanks around them.
        QList<ProjectListEntry>& projects = list->projects;
        // Trimmed before sorting, so that leading blanks don't affect the order, and before the
        // comparison with the remembered names.
        for (ProjectListEntry& project : projects) {
            project.name = platform::Trim(project.name);
            for (QString& profile : project.profiles)
                profile = platform::Trim(profile);
        }
        // The order of a sorted list: the English locale's, without regard to case. Each profile stays
        // under its own project, whatever a plain sorted list of all names would give.
        QCollator collator{QLocale(QLocale::English)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto less = [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; };
        // Stable, so names that differ only in case, such as "Alpha" and "ALPHA", keep the order
        // they have in the file.
        std::stable_sort(
            projects.begin(), projects.end(),
            [&less](const ProjectListEntry& a, const ProjectListEntry& b) { return less(a.name, b.name); });

        m_grid->setRedraw(false);
        // Emptying the grid can move the current cell; the flag marks that as a change by code, so
        // the current profile stays.
        m_bGrdRowColChange = true;
        m_grid->setRows(0);
        m_bGrdRowColChange = false;
        // Row numbers, -1 for none. Project A with x and y, then B with z, gives rows A 0, x 1, y
        // 2, B 3, z 4. `first` is 1; a last project B with profile z makes `remembered` 4, and
        // names no longer in the list fall back to 1.
        int first = -1;
        int remembered = -1;
        for (ProjectListEntry& project : projects) {
            addProjectRow(project.name);
            std::stable_sort(project.profiles.begin(), project.profiles.end(), less);
            for (const QString& profile : std::as_const(project.profiles)) {
                const int row = addProfileRow(project.name, profile);
                if (first < 0)
                    first = row;
                if (platform::textEquals(project.name, lastProject) && platform::textEquals(profile, lastWebSite))
                    remembered = row;
            }
        }
        if (remembered < 0)
            remembered = first;
        // Still negative only when no project has a profile. The start page is shown, and the cell
        // goes to the first project if there is one.
        if (remembered < 0) {
            m_window.showStartPage();
            if (m_grid->rows() > 0)
                m_grid->select(0, 0);
            m_grid->setRedraw(true);
            return;
        }
        m_grid->outline(-1);
        m_grid->autoSize(1);
        m_grid->outline(0);
        // Selected with the flag clear, unlike in selectRowQuietly, so that the current profile
        // can follow the cell.
        m_grid->select(remembered, 1);
        m_grid->setRedraw(true);
    } catch (const std::exception& e) {
        // An exception may come while redraw is off; without this the tree would stay frozen.
        m_grid->setRedraw(true);
        WriteErrorLog("frmMain_PopulateTree error: " + describe(e));
    }
}

// A profile goes to the last project row read above it; its own row data isn't consulted. To leave
// out a project, `leaving` must therefore name its profile rows too. With rows A 0, x 1, B 2, y 3,
// leaving {2} would put y under A, while {2, 3} gives A with x alone. The numbers are those of the
// rows before any removal.
ProjectList ProjectTreeController::projectList(const QList<int>& leaving) const {
    ProjectList list;
    for (int row = 0; row < m_grid->rows(); ++row) {
        if (m_grid->rowData(row).toString().isEmpty() || leaving.contains(row))
            continue;
        if (isProjectRow(row))
            list.projects.append({m_grid->textMatrix(row, 0), {}});
        else if (!list.projects.isEmpty())
            list.projects.last().profiles.append(m_grid->textMatrix(row, 1));
    }
    return list;
}

// `error` must not be null: both a failed save and an exception are reported through it and then
// logged at the end.
bool ProjectTreeController::WriteProjects(const QList<int>& leaving, QString* error) {
    try {
        // With no project file set there is nothing to write, and that counts as success.
        if (g_sProjectFile.isEmpty())
            return true;
        // Written atomically: a failed write leaves the previous list whole.
        if (projectList(leaving).save(g_sProjectFile, error))
            return true;
    } catch (const std::exception& e) {
        *error = describe(e);
    }
    WriteErrorLog("frmMain_SaveProjects error:  " + *error);
    return false;
}

bool ProjectTreeController::SaveProjects(const QList<int>& leaving) {
    QString error;
    if (WriteProjects(leaving, &error))
        return true;
    ShowSaveFailure(g_sProjectFile, error);
    return false;
}

ProjectTreeController::RowPlace ProjectTreeController::currentPlace() const {
    RowPlace place;
    place.profile = m_window.m_oCurrentProfile;
    place.row = m_grid->row();
    place.col = m_grid->col();
    // Without a valid cell the row is -1, which TakeBackAddedRow takes as nowhere to go back to.
    // The current profile is still recorded.
    if (place.row < 0 || place.row >= m_grid->rows())
        return {-1, 0, false, {}, {}, place.profile};
    place.project = isProjectRow(place.row);
    place.projectName = rowProject(place.row);
    place.name = rowName(place.row);
    return place;
}

// The caller takes `before` from currentPlace ahead of adding the row. The steps are: remove the
// row, unname the profile that took its name, put back the earlier profile, and find the earlier
// cell again. An `added` outside the tree does nothing.
void ProjectTreeController::TakeBackAddedRow(int added, const RowPlace& before) {
    if (added < 0 || added >= m_grid->rows())
        return;
    // Read before removeItem, after which this number belongs to another row or to none.
    const bool profile = !isProjectRow(added);
    const QString project = rowProject(added);
    const QString name = rowName(added);
    m_bGrdRowColChange = true;
    m_grid->removeItem(added);
    // Keeps the remembered profile row on the same profile. With row 4 removed, 6 becomes 5, 3
    // stays, and 4 itself becomes 0 for none.
    if (m_iProfileRow == added)
        m_iProfileRow = 0;
    else if (m_iProfileRow > added)
        --m_iProfileRow;
    // A profile made current under the new name (or unnamed edits that took it) is unnamed again, and the
    // profile that was current before is so again.
    const std::shared_ptr<clsProfile> current = m_window.m_oCurrentProfile;
    if (profile && current && platform::textEquals(current->Project, project) &&
        platform::textEquals(current->WebSite, name)) {
        current->Project.clear();
        current->WebSite.clear();
        ProfileEditorForm* editor = m_window.ProfileEditor();
        if (editor && editor->Profile() == current)
            editor->ResetTitle();
        m_window.keepUnnamedEdits();
        // The earlier profile returns only if it is a different object. When the unnamed edits
        // themselves took the new name, `current` is that same object and stays current, now
        // without a name.
        if (before.profile && before.profile != current) {
            m_window.m_oCurrentProfile = before.profile;
            if (editor && editor->Profile() == current) {
                editor->setProfile(before.profile);
                editor->Prepare();
            }
        }
    }
    // Searched by kind, project and name, since the row number may have shifted. Taking the
    // project into account keeps profiles of the same name in different projects apart.
    int back = -1;
    for (int row = 0; before.row >= 0 && row < m_grid->rows() && back < 0; ++row)
        if (isProjectRow(row) == before.project && platform::textEquals(rowProject(row), before.projectName) &&
            platform::textEquals(rowName(row), before.name))
            back = row;
    // Still under the flag, so the profile put back above stays current. ResetChildForm is called
    // at the end, once the flag is clear and the tree is settled.
    if (back >= 0)
        m_grid->select(back, before.col);
    m_bGrdRowColChange = false;
    // The row taken back was the only one, so there is no cell to follow; the start page and the
    // commands are brought up to date instead.
    if (m_grid->rows() == 0) {
        m_window.showStartPage();
        m_window.menus().UpdateUI();
        return;
    }
    if (back >= 0)
        ResetChildForm();
}

int ProjectTreeController::GetFirstWebSiteRow() const {
    for (int row = 0; row < m_grid->rows(); ++row)
        if (!isProjectRow(row))
            return row;
    return -1;
}

// An empty name counts as taken. The same profile name may stand in two projects, so both names
// have to match.
bool ProjectTreeController::WebSiteExists(const QString& sWebSite, const QString& sProject) const {
    if (sWebSite.isEmpty())
        return true;
    for (int row = 0; row < m_grid->rows(); ++row)
        if (!isProjectRow(row) && platform::textEquals(m_grid->textMatrix(row, 1), sWebSite) &&
            platform::textEquals(m_grid->rowData(row).toString(), sProject))
            return true;
    return false;
}

// Needs no test of the row's kind: profile rows have an empty column 0, so a project name that
// isn't empty cannot match one.
bool ProjectTreeController::ProjectExists(const QString& sProject) const {
    for (int row = 0; row < m_grid->rows(); ++row)
        if (platform::textEquals(m_grid->textMatrix(row, 0), sProject))
            return true;
    return false;
}

// ---- Tree events -----------------------------------------------------------------------------------

void ProjectTreeController::grdTree_DblClick() {
    // A project row toggles and brings up the start page. A profile row runs its command only from
    // the names column, and not while the profile editor is already the active child.
    try {
        const int row = m_grid->row();
        if (row < 0)
            return;
        if (isProjectRow(row)) {
            const bool collapsed = m_grid->isCollapsed(row) == OutlineGrid::CollapsedState::Collapsed;
            m_grid->setIsCollapsed(row, collapsed ? OutlineGrid::CollapsedState::Expanded
                                                  : OutlineGrid::CollapsedState::Collapsed);
            m_window.showStartPage(QStringLiteral("Project"));
        } else if (m_grid->col() == 1 && !m_window.isProfileEditorActive()) {
            m_window.menus().mnuFileItem_Click(4);
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_grdTree_DblClick error " + describe(e));
    }
}

// Code 46 calls RemoveWebProject whatever the current row is, even with none. Codes 37 and 39
// collapse and expand, and do so on project rows only.
void ProjectTreeController::grdTree_KeyDown(int keyCode) {
    const int row = m_grid->row();
    if (keyCode == 46) {
        RemoveWebProject();
    } else if (row >= 0 && isProjectRow(row) && (keyCode == 37 || keyCode == 39)) {
        m_grid->setIsCollapsed(row, keyCode == 37 ? OutlineGrid::CollapsedState::Collapsed
                                                  : OutlineGrid::CollapsedState::Expanded);
    }
}

void ProjectTreeController::grdTree_MouseUp(int button) {
    if (button == 2)
        m_window.menus().popupFileMenu();
}

void ProjectTreeController::grdTree_BeforeCollapse(int row, int state, bool& cancel) {
    try {
        // While redraw is off, as during PopulateTree, the event is let through with neither a
        // veto nor a change of picture.
        if (!m_grid->redraw())
            return;
        if (row < 0 || row >= m_grid->rows()) {
            cancel = true;
            return;
        }
        // The picture is chosen by `state`, the state being entered, because the row itself hasn't
        // changed yet when this runs.
        if (isProjectRow(row))
            m_grid->setCellPicture(row, 0,
                                   state == static_cast<int>(OutlineGrid::CollapsedState::Collapsed)
                                       ? ImgWebProjectClose()
                                       : ImgWebProjectOpen());
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_grdTree_BeforeCollapse error: " + describe(e));
    }
}

} // namespace vl
