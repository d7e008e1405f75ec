// The project tree grdTree and the project list file.
#include "vl/mainwindow/frmMain.h"

#include "platform/Conversion.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "platform/TextFile.h"
#include "platform/ui/Forms.h"
#include "platform/ui/OutlineGrid.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"

#include <QCollator>
#include <QCursor>
#include <QLocale>
#include <QMenu>
#include <algorithm>
#include <exception>

namespace vl {

using platform::ui::OutlineGrid;

namespace {

constexpr const char* kRootData = "Root";

QString describe(const std::exception& e) {
    if (const auto* runtime = dynamic_cast<const platform::RuntimeError*>(&e))
        return runtime->description();
    return QString::fromLocal8Bit(e.what());
}

struct ProjectEntry {
    QString name;
    QStringList profiles;
};

} // namespace

void frmMain::InitGridControls() {
    try {
        grdTree->move(platform::ui::twipsToPixels(50), grdTree->y());
        grdTree->setCols(2);
        grdTree->setFixedRows(0);
        grdTree->setFixedCols(0);
        grdTree->setRows(0);
        grdTree->setColWidth(0, 300);
        grdTree->setSelectionMode(QAbstractItemView::SingleSelection);

        connect(grdTree, &OutlineGrid::rowColChange, this, [this] { ResetChildForm(); });
        connect(grdTree, &OutlineGrid::dblClick, this, [this] { grdTree_DblClick(); });
        connect(grdTree, &OutlineGrid::keyDown, this, [this](int keyCode, int) { grdTree_KeyDown(keyCode); });
        connect(grdTree, &OutlineGrid::mouseUp, this, [this](int button, int, int, int) { grdTree_MouseUp(button); });
        connect(
            grdTree, &OutlineGrid::beforeCollapse, this,
            [this](int row, OutlineGrid::CollapsedState state, bool& cancel) {
                grdTree_BeforeCollapse(row, static_cast<int>(state), cancel);
            },
            Qt::DirectConnection);
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_InitGridControls error: " + describe(e));
    }
}

bool frmMain::isProjectRow(int row) const {
    return platform::textEquals(grdTree->rowData(row).toString(), QString::fromLatin1(kRootData));
}

QString frmMain::rowName(int row) const {
    return grdTree->textMatrix(row, isProjectRow(row) ? 0 : 1);
}

QString frmMain::rowProject(int row) const {
    return isProjectRow(row) ? grdTree->textMatrix(row, 0) : grdTree->rowData(row).toString();
}

int frmMain::addProjectRow(const QString& name, int index) {
    grdTree->addItem(name + QLatin1Char('\t'), index);
    const int row = index < 0 ? grdTree->rows() - 1 : index;
    grdTree->setRowData(row, QString::fromLatin1(kRootData));
    grdTree->setIsSubtotal(row, true);
    grdTree->setRowOutlineLevel(row, 0);
    grdTree->setCellPicture(row, 0, ImgWebProjectOpen);
    return row;
}

int frmMain::addProfileRow(const QString& project, const QString& name, int index) {
    grdTree->addItem(QLatin1Char('\t') + name, index);
    const int row = index < 0 ? grdTree->rows() - 1 : index;
    grdTree->setRowData(row, project);
    grdTree->setRowOutlineLevel(row, 1);
    grdTree->setCellPicture(row, 1, ImgWebSite);
    return row;
}

void frmMain::selectRowQuietly(int row, int col) {
    m_bGrdRowColChange = true;
    grdTree->select(row, col);
    m_bGrdRowColChange = false;
}

void frmMain::PopulateTree() {
    try {
        using platform::RegistryRoot;
        const QString key = clsPreference::PreferenceKey();
        const QString lastProject = platform::registry::readString(RegistryRoot::CurrentUser, key, "LastProject", {});
        const QString lastWebSite = platform::registry::readString(RegistryRoot::CurrentUser, key, "LastWebSite", {});

        bool exists = false;
        const QStringList lines = platform::readTextLines(g_sProjectFile, &exists);
        if (!exists)
            return;
        QList<ProjectEntry> projects;
        for (const QString& line : lines) {
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                projects.append({platform::Trim(line.mid(1, line.size() - 2)), {}});
            } else if (!projects.isEmpty()) {
                projects.last().profiles.append(platform::Trim(line));
            }
        }
        // The order of a sorted list: the English locale's, without regard to case. Each profile stays
        // under its own project, whatever a plain sorted list of all names would give.
        QCollator collator{QLocale(QLocale::English)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto less = [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; };
        std::stable_sort(projects.begin(), projects.end(),
                         [&less](const ProjectEntry& a, const ProjectEntry& b) { return less(a.name, b.name); });

        grdTree->setRedraw(false);
        m_bGrdRowColChange = true;
        grdTree->setRows(0);
        m_bGrdRowColChange = false;
        int first = -1;
        int remembered = -1;
        for (ProjectEntry& project : projects) {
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
        if (remembered < 0) {
            showStartPage();
            if (grdTree->rows() > 0)
                grdTree->select(0, 0);
            grdTree->setRedraw(true);
            return;
        }
        grdTree->outline(-1);
        grdTree->autoSize(1);
        grdTree->outline(0);
        grdTree->select(remembered, 1);
        grdTree->setRedraw(true);
    } catch (const std::exception& e) {
        grdTree->setRedraw(true);
        WriteErrorLog("frmMain_PopulateTree error: " + describe(e));
    }
}

void frmMain::SaveProjects() {
    try {
        QString text;
        for (int row = 0; row < grdTree->rows(); ++row) {
            if (grdTree->rowData(row).toString().isEmpty())
                continue;
            if (isProjectRow(row))
                text += QLatin1Char('[') + grdTree->textMatrix(row, 0) + QStringLiteral("]\r\n");
            else
                text += grdTree->textMatrix(row, 1) + QStringLiteral("\r\n");
        }
        // Written atomically: a failed write leaves the previous list whole (and says so).
        clsFileController files;
        files.saveTextFile(g_sProjectFile, text, false);
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_SaveProjects error:  " + describe(e));
    }
}

int frmMain::GetFirstWebSiteRow() const {
    for (int row = 0; row < grdTree->rows(); ++row)
        if (!isProjectRow(row))
            return row;
    return -1;
}

bool frmMain::WebSiteExists(const QString& sWebSite, const QString& sProject) const {
    if (sWebSite.isEmpty())
        return true;
    for (int row = 0; row < grdTree->rows(); ++row)
        if (!isProjectRow(row) && platform::textEquals(grdTree->textMatrix(row, 1), sWebSite) &&
            platform::textEquals(grdTree->rowData(row).toString(), sProject))
            return true;
    return false;
}

bool frmMain::ProjectExists(const QString& sProject) const {
    for (int row = 0; row < grdTree->rows(); ++row)
        if (platform::textEquals(grdTree->textMatrix(row, 0), sProject))
            return true;
    return false;
}

void frmMain::RefreachURLs(const QString& sProject, const QString& sWebsite) {
    ProfileEditorForm* editor = ProfileEditor();
    if (!editor)
        return;
    const std::shared_ptr<clsProfile> profile = editor->Profile();
    if (profile && platform::textEquals(profile->Project, sProject) && platform::textEquals(profile->WebSite, sWebsite))
        editor->RefreachURL();
}

// ---- Tree events -----------------------------------------------------------------------------------

void frmMain::grdTree_DblClick() {
    try {
        const int row = grdTree->row();
        if (row < 0)
            return;
        if (isProjectRow(row)) {
            const bool collapsed = grdTree->isCollapsed(row) == OutlineGrid::CollapsedState::Collapsed;
            grdTree->setIsCollapsed(row, collapsed ? OutlineGrid::CollapsedState::Expanded
                                                   : OutlineGrid::CollapsedState::Collapsed);
            showStartPage(QStringLiteral("Project"));
        } else if (grdTree->col() == 1 && !isProfileEditorActive()) {
            mnuFileItem_Click(4);
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_grdTree_DblClick error " + describe(e));
    }
}

void frmMain::grdTree_KeyDown(int keyCode) {
    const int row = grdTree->row();
    if (keyCode == 46) {
        RemoveWebProject();
    } else if (row >= 0 && isProjectRow(row) && (keyCode == 37 || keyCode == 39)) {
        grdTree->setIsCollapsed(row, keyCode == 37 ? OutlineGrid::CollapsedState::Collapsed
                                                   : OutlineGrid::CollapsedState::Expanded);
    }
}

void frmMain::grdTree_MouseUp(int button) {
    if (button == 2)
        mnuFilePopup->popup(QCursor::pos());
}

void frmMain::grdTree_BeforeCollapse(int row, int state, bool& cancel) {
    try {
        if (!grdTree->redraw())
            return;
        if (row < 0 || row >= grdTree->rows()) {
            cancel = true;
            return;
        }
        if (isProjectRow(row))
            grdTree->setCellPicture(row, 0,
                                    state == static_cast<int>(OutlineGrid::CollapsedState::Collapsed)
                                        ? ImgWebProjectClose
                                        : ImgWebProjectOpen);
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_grdTree_BeforeCollapse error: " + describe(e));
    }
}

} // namespace vl
