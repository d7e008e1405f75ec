#pragma once

#include "vl/projects/ProfileForm.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/frmProfile.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QCloseEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QPushButton;
class QResizeEvent;

namespace platform::ui {
class OutlineGrid;
class StatusBar;
class Toolbar;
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

class MainMenuController;
class ProjectTreeController;

// The main program's multiple-document window: the toolbar, the tree of projects and web-site
// profiles on the left, the child windows on the right, the status strip at the bottom. It keeps the
// one current profile and hands it to the active child window through ProfileForm. The tree
// (ProjectTreeController, frmMainTree.cpp) and the menus and toolbar (MainMenuController,
// frmMainMenus.cpp) are controllers of their own; the window keeps the child windows and the layout.
class frmMain : public QMainWindow, public ProfileEditorHost {
    Q_OBJECT
public:
    // Builds the window and runs its opening: position, tree, current profile, menus, engine data age,
    // add-ins, splash.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    ProjectTreeController& tree() const { return *m_tree; }
    MainMenuController& menus() const { return *m_menus; }

    // ---- Current profile and child windows (frmMainForms.cpp) ----
    // Never null while the window is open; replaced, never changed in place, when another profile
    // becomes current.
    std::shared_ptr<clsProfile> CurrentProfile() const { return m_oCurrentProfile; }
    // The program ends without a question (SIGTERM, the session's end): a running upload stops as at Exit, its
    // part noted, and the error log says what was stopped.
    void StopSessionsForTheEnd();
    // Then what Exit saves is saved, with no question: the child windows close (the profile editor saves its
    // pending edits) and the window's unload runs. What only Exit's questions could save is named in the error
    // log.
    void SaveForTheEnd();
    // "Project", "Profile" or "" (empty tree).
    QString SelectedType() const { return m_sSelectedType; }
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
    void UpdateEngineData();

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
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The title as the window manager shows it (see frmMain.cpp).
    void showNativeTitle();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controllers run the window's openers and share its current profile.
    friend class MainMenuController;
    friend class ProjectTreeController;

    // frmMain.cpp: opening, layout, closing
    void buildControls();
    void MDIForm_Load();
    void SetFormPosition();
    void resizeControl();
    bool MDIForm_QueryUnload();
    // Report mail still waiting or on its way: asks whether to exit without it or to stay. True to go on
    // exiting; `abandon` is set when the user chose to exit without it (it is given up, in words, once every
    // other question has let the program go).
    bool settleReportMail(bool* abandon);
    void MDIForm_Unload();
    QString ftpUploadAtExit() const;
    void stopFTPUploadForExit();
    void splitterMouseDown();
    void splitterMouseMove(int xPixels);
    void splitterMouseUp();
    QString message(const QString& key, const QString& english, const QStringList& values = {}) const;
    QString appTitle() const;

    // frmMainForms.cpp: the current profile and the openers
    void makeCurrentProfile(const QString& project, const QString& webSite);
    // The current profile's names were changed in place: the editor and every window that holds the profile
    // caption themselves again.
    void currentProfileRenamed();
    // A profile row that the name dialog has just added takes the edits typed into a profile without a
    // name, whichever window is in front and wherever the user went since: the profile gets the names,
    // becomes current and is shown in the editor. False when there are none such.
    bool adoptUnnamedEdits(const QString& project, const QString& webSite);
    // The editor holds unsaved edits of a profile without a name.
    bool editorHasUnnamedEdits() const;
    // Before the editor takes another profile or closes: its unnamed edits are kept for the next name.
    void keepUnnamedEdits();
    // At exit, edits of a profile without a name are asked about: Save (name it now), Don't save, Cancel.
    // False when the program is to stay.
    bool settleUnnamedEdits();
    // That question; empty when there are no such edits.
    QString unnamedEditsQuestion() const;
    // At exit, the work the tools keep beyond their windows (KeptWork) is asked about in the same way: Yes
    // saves it, No drops it, Cancel keeps the program. False when the program is to stay.
    bool settleKeptWork();
    // A tool window just made takes the work its earlier windows kept; the first one's is held from then on.
    void shareKeptWork(const QString& name, ProfileForm& tool);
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

    std::unique_ptr<ProjectTreeController> m_tree;
    std::unique_ptr<MainMenuController> m_menus;
    std::shared_ptr<clsProfile> m_oCurrentProfile;
    std::shared_ptr<clsProfile> m_unnamedEdits; // typed into a profile without a name, kept for its name
    QPointer<QWidget> m_frmProfile;             // a ProfileEditorForm
    QPointer<QWidget> m_startPage;
    QMap<QString, QPointer<QWidget>> m_forms;            // tool references and one-instance windows by name
    QMap<QString, std::shared_ptr<KeptWork>> m_keptWork; // by tool name, while the program runs
    QString m_sSelectedType;
    bool m_bSplitterDown = false;
    bool m_bClosing = false;
};

} // namespace vl
