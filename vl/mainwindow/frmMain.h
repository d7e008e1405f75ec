#pragma once

#include "vl/projects/ProfileForm.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/frmProfile.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QCloseEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QResizeEvent;

namespace platform::ui {
class OutlineGrid;
class StatusBar;
class Toolbar;
class ToolbarImages;
} // namespace platform::ui

namespace vl {

// ---- Windows of other modules, made by name ------------------------------------------------------
// The main window opens the profile editor, the tool windows, the submission windows and the other
// top-level windows by their names ("frmProfile", "frmZevIdidide", "frmSubmit", "frmFTPClient", ...).
// The program registers a factory per window at start; a window without one is not opened (the
// opener logs it and does nothing). A factory makes the window with the given parent; windows that
// work on a profile implement ProfileForm (the profile editor ProfileEditorForm).
using FormFactory = std::function<QWidget*(QWidget* parent)>;
// An empty factory removes the name.
void RegisterFormFactory(const QString& name, FormFactory factory);
void ClearFormFactories();
bool HasFormFactory(const QString& name);
// The new window, or null (logged) when no factory is registered under the name.
QWidget* CreateForm(const QString& name, QWidget* parent);

class AddInMenu;

// The main program's multiple-document window: the toolbar, the tree of projects and web-site
// profiles on the left, the child windows on the right, the status strip at the bottom. It keeps the
// one current profile and hands it to the active child window through ProfileForm.
//
// Rows of grdTree: a project row has its name in column 0 and row data "Root"; a profile row has its
// name in column 1 and its project's name as row data. The tree is written whole to the project list
// (g_sProjectFile) after every change of its rows.
class frmMain : public QMainWindow, public ProfileEditorHost {
    Q_OBJECT
public:
    // Builds the window and runs its opening: position, tree, current profile, menus, engine data age,
    // add-ins, splash.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Current profile and child windows ----
    // Never null while the window is open; replaced, never changed in place, when another profile
    // becomes current.
    std::shared_ptr<clsProfile> CurrentProfile() const { return m_oCurrentProfile; }
    // "Project", "Profile" or "" (empty tree).
    QString SelectedType() const { return m_sSelectedType; }
    int ProfileRow() const { return m_iProfileRow; }
    // While true, a change of the tree's current cell leaves the current profile alone.
    bool m_bGrdRowColChange = false;

    // The profile editor object; null when no editor window is registered.
    ProfileEditorForm* ProfileEditor() const;
    // The active child window (its widget), or null.
    QWidget* ActiveChild() const;
    // The start page while it is loaded.
    QWidget* StartPage() const { return m_startPage; }
    // The window of a tool ("frmZevIdidide", "frmOptimizer", "frmPageCreater", "frmMetatag",
    // "frmSiteStats", "frmSearch") made by its last opening and still loaded; or of a one-instance
    // window ("frmSubmit", "frmFTPClient", ...).
    QWidget* ToolForm(const QString& name) const;

    // Makes the selected profile row's profile current and hands it to the active child window.
    void ResetChildForm();
    // The start page's quick-start links: "Project", "Profile", "SiteURL" or a toolbar button's key.
    void QuickStart(const QString& sAction);
    // The submission window's end of a run: the editor holding that profile reads its URLs again.
    void RefreachURLs(const QString& sProject, const QString& sWebsite);

    // ---- Project tree (project.ovj) ----
    void PopulateTree();
    void SaveProjects();
    int GetFirstWebSiteRow() const;
    bool WebSiteExists(const QString& sWebSite, const QString& sProject) const;
    bool ProjectExists(const QString& sProject) const;

    // ---- Adding, renaming, removing, importing ----
    void EditWebItem(int action); // 1 new project, 2 new profile, 3 rename the current row
    void RemoveWebProject();
    void CovertPreviousProjects();
    void Import(const QString& kind); // "Profile" or "WebForm"

    // ---- Menus, toolbar, add-ins, engine data ----
    void UpdateUI();
    void UpdateEngineData();
    QString GetAddIns();
    void LoadAddIns(const QString& codes);

    // ---- Controls ----
    platform::ui::Toolbar* ToolbarMain;
    QWidget* picLeft;
    QLabel* Image1;
    QLabel* imgTitleBar;
    QLabel* imgEnd;
    QLabel* lblProjectTitle;
    QLabel* imgHelp;
    QPushButton* cmdHelp;
    platform::ui::OutlineGrid* grdTree;
    QWidget* picSpliterViewer;
    QWidget* picSpliterVertical;
    QWidget* picBotton;
    platform::ui::StatusBar* staStatus;
    QProgressBar* prgProgress;
    QMdiArea* mdiArea;

    QMap<int, QAction*> mnuFileItem;
    QMap<int, QAction*> mnuFileImportItem;
    QMenu* mnuFilePopup;
    QMap<int, QAction*> mnuFilePopupItems;
    QMenu* mnuEngine;
    QMap<int, QAction*> mnuEngineItems;
    QMap<int, QAction*> mnuEngineItemsSorting;
    QMap<int, QAction*> mnuKeywordItems;
    QMap<int, QAction*> mnuToolsItems;
    QMap<int, QAction*> mnuAddInsItems;
    QMap<int, QAction*> mnuHelpItems;

    // The pictures of project rows (expanded, collapsed) and profile rows.
    QPixmap ImgWebProjectOpen;
    QPixmap ImgWebProjectClose;
    QPixmap ImgWebSite;

    // Location of each add-in's program as read at opening: "OWR", "OLP", "OTM", "OTMOT".

    // ---- ProfileEditorHost: what the profile editor uses of the window (frmMainProfileHost.cpp) ----
    void setStatusText(const QString& text) override;
    void showProgress(int minimum, int maximum, int value) override;
    void setProgressValue(int value) override;
    void hideProgress() override;
    void popupEngineMenu(const QPoint& globalPos) override;
    void openSubmission() override;
    QWidget* hostWindow() override { return this; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // frmMain.cpp: opening, layout, closing
    void buildControls();
    void buildMenus();
    void buildToolbar();
    void MDIForm_Load();
    void checkEngineDataAge();
    void SetFormPosition();
    void resizeControl();
    bool MDIForm_QueryUnload();
    void MDIForm_Unload();
    void splitterMouseDown();
    void splitterMouseMove(int xPixels);
    void splitterMouseUp();
    QString message(const QString& key, const QString& english, const QStringList& values = {}) const;
    QString appTitle() const;

    // frmMainTree.cpp
    void InitGridControls();
    int addProjectRow(const QString& name, int index = -1);
    int addProfileRow(const QString& project, const QString& name, int index = -1);
    bool isProjectRow(int row) const;
    QString rowName(int row) const;
    QString rowProject(int row) const;
    void grdTree_DblClick();
    void grdTree_KeyDown(int keyCode);
    void grdTree_MouseUp(int button);
    void grdTree_BeforeCollapse(int row, int state, bool& cancel);
    void selectRowQuietly(int row, int col);

    // frmMainForms.cpp: the current profile and the openers
    void makeCurrentProfile(const QString& project, const QString& webSite);
    bool isProfileEditorActive() const;
    bool isStartPageActive() const;
    ProfileEditorForm* newProfileEditor();
    void showChild(QWidget* form);
    void closeChild(QWidget* form);
    void showStartPage(const QString& action = {});
    void Profile();
    void AutoSubmit();
    void ManualSubmit();
    void openTool(const QString& name);
    void UnloadToolForm(QWidget* form);
    void showSingle(const QString& name, bool modal);
    void openDomainManager();

    // frmMainEdit.cpp
    void reportInvalidName(const QString& name);

    // frmMainMenus.cpp
    void mnuFileItem_Click(int index);
    void mnuFileImportItem_Click(int index);
    void mnuEngineItems_Click(int index);
    void mnuEngineItemsSorting_Click(int index);
    void mnuKeywordItems_Click(int index);
    void mnuToolsItems_Click(int index);
    void mnuAddInsItems_Click(int index);
    void mnuHelpItems_Click(int index);
    void ToolbarMain_ButtonClick(const QString& key);
    void cmdHelp_Click();
    void startScheduler();
    void UpdateEngineItemsMenuUI();

    std::shared_ptr<clsProfile> m_oCurrentProfile;
    QPointer<QWidget> m_frmProfile; // a ProfileEditorForm
    QPointer<QWidget> m_startPage;
    QMap<QString, QPointer<QWidget>> m_forms; // tool references and one-instance windows by name
    QString m_sSelectedType;
    int m_iProfileRow = 0;
    AddInMenu* m_addInMenu = nullptr;
    platform::ui::ToolbarImages* imgSmallIcons;
    platform::ui::ToolbarImages* imgIconDisable;
    bool m_bSplitterDown = false;
    bool m_bClosing = false;
};

} // namespace vl
