#pragma once

#include "vl/projects/WebItemHost.h"

#include <QPixmap>
#include <QString>

#include <array>
#include <memory>

namespace platform::ui {
class OutlineGrid;
}

namespace vl {

class frmMain;
class clsProfile;

// The project tree grdTree of the main window: its rows, the project list file behind them, the tree's
// events, and the adding, renaming, removing and importing of projects and profiles.
//
// Rows: a project row has its name in column 0 and row data "Root"; a profile row has its name in
// column 1 and its project's name as row data. The tree is written whole to the project list
// (g_sProjectFile) after every change of its rows.
class ProjectTreeController : public WebItemHost {
public:
    ProjectTreeController(frmMain& window, platform::ui::OutlineGrid* tree);
    ProjectTreeController(const ProjectTreeController&) = delete;
    ProjectTreeController& operator=(const ProjectTreeController&) = delete;

    // The grid's columns and its event connections (the window's opening).
    void InitGridControls();

    // ---- Reading and writing the project list ----
    void PopulateTree();
    // Writes the tree, without the rows `leaving`, to the project list. A failure is said in a box naming
    // the list and the reason, and gives false; the old list stays whole.
    bool SaveProjects(const QList<int>& leaving = {});
    // The same without the box: a failure is logged and its reason given in `error`.
    bool WriteProjects(const QList<int>& leaving, QString* error);

    // Where the current cell is, by names, so that it can be found again after rows come and go.
    struct RowPlace {
        int row = -1;
        int col = 0;
        bool project = false;
        QString projectName;
        QString name;
        std::shared_ptr<clsProfile> profile; // the current profile then
    };
    RowPlace currentPlace() const;
    // A row just added that the list could not take goes again, so that the tree names nothing the list
    // does not: the current profile no longer names it, and the cell goes back to `before`.
    void TakeBackAddedRow(int added, const RowPlace& before);
    ProjectList TreeProjectList() override { return projectList({}); }

    // ---- Rows ----
    bool isProjectRow(int row) const;
    // A project row's project name or a profile row's profile name.
    QString rowName(int row) const;
    QString rowProject(int row) const;
    int GetFirstWebSiteRow() const;
    bool WebSiteExists(const QString& sWebSite, const QString& sProject) const;
    bool ProjectExists(const QString& sProject) const;
    // Selects a cell without the current profile following it.
    void selectRowQuietly(int row, int col);
    // True while the tree's rows change by code: the current profile stays.
    bool rowChangeByCode() const { return m_bGrdRowColChange; }
    // The last profile row made current (0 when none).
    int ProfileRow() const { return m_iProfileRow; }
    void setProfileRow(int row) { m_iProfileRow = row; }

    // ---- Adding, renaming, removing, importing ----
    void EditWebItem(int action); // 1 new project, 2 new profile, 3 rename the current row
    // While the name dialog of a new profile runs: the row it adds is a profile being named now.
    bool namingNewProfile() const { return m_bNamingProfile; }
    // The project row has profile rows under it.
    bool hasProfiles(int projectRow) const;
    void RemoveWebProject();
    void CovertPreviousProjects();
    void Import(const QString& kind); // "Profile" or "WebForm"

    // The pictures of project rows (expanded, collapsed) and profile rows.
    QPixmap ImgWebProjectClose() const { return treePicture(kProjectClosed); }

    // ---- WebItemHost: what the name dialog works on ----
    platform::ui::OutlineGrid* grdTree() override { return m_grid; }
    QPixmap ImgWebProjectOpen() const override { return treePicture(kProjectOpen); }
    QPixmap ImgWebSite() const override { return treePicture(kWebSite); }
    void setGrdRowColChange(bool value) override { m_bGrdRowColChange = value; }
    void ResetChildForm() override;

private:
    enum TreePicture { kProjectOpen, kProjectClosed, kWebSite };
    bool m_bNamingProfile = false;
    QPixmap treePicture(int which) const;
    int addProjectRow(const QString& name, int index = -1);
    int addProfileRow(const QString& project, const QString& name, int index = -1);
    void grdTree_DblClick();
    void grdTree_KeyDown(int keyCode);
    void grdTree_MouseUp(int button);
    void grdTree_BeforeCollapse(int row, int state, bool& cancel);
    QString invalidNameText(const QString& name) const;
    void reportInvalidName(const QString& name);
    bool runNameDialog(int action);

    frmMain& m_window;
    ProjectList projectList(const QList<int>& leaving) const;

    platform::ui::OutlineGrid* m_grid;
    mutable std::array<QPixmap, 3> m_pictures;
    bool m_bGrdRowColChange = false;
    bool m_bFittingNames = false; // the names column is being fitted to the pane
    int m_iProfileRow = 0;
};

} // namespace vl
