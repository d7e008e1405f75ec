#pragma once

#include "vl/projects/ProfileForm.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace platform::ui {
class ListItem;
class ListView;
class OutlineGrid;
class TabbedDialog;
} // namespace platform::ui

namespace vl {

class frmHTTP;

// What the profile editor needs of the main window it lives in: the status strip and its progress
// bar, the Engine menu, and the automatic submission window. The editor finds it among its parents;
// without one (a window of its own) those calls do nothing.
class ProfileEditorHost {
public:
    virtual ~ProfileEditorHost() = default;
    // The first panel of the main window's status strip.
    virtual void setStatusText(const QString& text) = 0;
    // The main window's progress bar: shown with the given range and value, or hidden.
    virtual void showProgress(int minimum, int maximum, int value) = 0;
    virtual void setProgressValue(int value) = 0;
    virtual void hideProgress() = 0;
    // Pops the main window's "&Engine" menu up at a global position.
    virtual void popupEngineMenu(const QPoint& globalPos) = 0;
    // Saves nothing itself: opens the automatic submission window on all projects (Prepare, then show).
    virtual void openSubmission() = 0;
    // The window that pop-ups such as the meta-tag window are placed against.
    virtual QWidget* hostWindow() = 0;
};

// The profile editor, "Web Site Profile": a six-tab wizard over one web-site profile. The class is
// written in three files: frmProfile.cpp (the window, its fields, the wizard, the save and the layout),
// frmProfileURLs.cpp (the URL list and its online tools) and frmProfileEngines.cpp (the category tree
// and the engine lists).
class frmProfile : public QWidget, public ProfileEditorForm {
    Q_OBJECT
public:
    explicit frmProfile(QWidget* parent = nullptr);
    ~frmProfile() override;

    // ---- ProfileEditorForm ----
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return m_oProfile; }
    void setProfile(std::shared_ptr<clsProfile> profile) override;
    void Prepare() override;
    void MoveSpliter(int x) override;
    void SaveProfile() override;
    void setDirty(bool dirty) override { m_bDirty = dirty; }
    bool Dirty() const { return m_bDirty; }
    void ResetTitle() override;
    void ClearURLs() override;
    void AddNewURL() override;
    void RefreachURL() override;
    void EngineMenuItemClick(int index) override;
    void EngineItemsSortingClick(int index) override;

    // ---- Window, fields, wizard, save, layout (frmProfile.cpp) ----
    void resizeControl();
    void UpdateWizardUI();
    bool validateForm();
    void UpdateReportOptionsUI();
    void CheckForSMTPServer();
    // The main window the editor lives in, or null.
    ProfileEditorHost* host() const;

    QLabel* lblFormTitle = nullptr;
    QLabel* imgHelp = nullptr;
    QFrame* picSpliterViewer = nullptr;
    platform::ui::TabbedDialog* sstProfile = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdSelectEngines = nullptr;
    QPushButton* cmdHelp = nullptr;
    // Tab 0
    QFrame* fraTabSiteInfo = nullptr;
    QFrame* fraSiteInfo = nullptr;
    QLineEdit* txtSiteTitle = nullptr;
    QPlainTextEdit* txtKeywords = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QComboBox* cboWebType = nullptr;
    QComboBox* cboLanguage = nullptr;
    QPushButton* cmdFillMetaTag = nullptr; // "&Load Site Info": its click is the URL tools' (FillMetaTag)
    QFrame* fraURL = nullptr;              // holds the URL list and its five buttons
    // Tab 1
    QFrame* fraContactInfo = nullptr;
    QLineEdit *txtName = nullptr, *txtEmail = nullptr, *txtCompany = nullptr, *txtAddress = nullptr,
              *txtCity = nullptr, *txtState = nullptr, *txtPostcode = nullptr, *txtPhone = nullptr,
              *txtFax = nullptr, *txtPassword = nullptr;
    QComboBox* cboCountry = nullptr;
    // Tabs 2, 3 and 4: the pages that the category and engine code fills
    QWidget* pageCategory = nullptr;
    QWidget* pageAutoEngines = nullptr;
    QWidget* pageManualEngines = nullptr;
    // Tab 5
    QFrame *fraSendReport = nullptr, *fraRanking = nullptr, *fraPageCreater = nullptr;
    QCheckBox* chkSubmitReport = nullptr;
    QCheckBox* chkRankingReport = nullptr;
    QLineEdit *txtSendTo = nullptr, *txtSubject = nullptr, *txtCC = nullptr, *txtLogoURL = nullptr;
    QComboBox* cboLinks = nullptr;

    // The title of the editor's message boxes ("Msg109").
    QString m_sTitle;
    // Armed whenever a profile is handed over; the first FFA engine ticked afterwards asks once.
    bool m_bFFAWarning = true;
    bool m_bResizePending = true;

    // ---- URL list and its tools (frmProfileURLs.cpp) ----
    // Makes lvwURL and the five URL buttons inside fraURL and connects them and cmdFillMetaTag.
    void SetUpURLControls();
    void PopulateURLList();
    void UpdateURLButtonsUI();
    // Replaces Profile()->URL by the list's rows.
    void CollectURLs();
    // Drops the running online command's pool (closing the window).
    void UnloadHttp();

    platform::ui::ListView* lvwURL = nullptr;
    QPushButton *cmdAddURL = nullptr, *cmdVerify = nullptr, *cmdDeleteURL = nullptr, *cmdMetaTag = nullptr,
                *cmdViewReport = nullptr;
    bool m_bBusy = false;

    // ---- Category tree and engine lists (frmProfileEngines.cpp) ----
    // Make the controls of tabs 2, 3 and 4 inside pageCategory, pageAutoEngines and pageManualEngines.
    void SetUpCategoryControls();
    void SetUpEngineControls();
    // Loading: the tree and the lists, once per window.
    void LoadCategoryTree();
    void PopulateAutoEngine();
    void PopulateMenuEngine();
    // Prepare: tick the profile's category and engines.
    void CheckedSelectCategoryX();
    void ResetEngineListView();
    void CheckedSelectAutoEngine();
    void CheckedSelectMenuEngine();
    // SaveProfile: write the category and the engine choices into Profile().
    void CollectCategory();
    void CollectAutoEngines();
    void CollectMenuEngines();
    // "&Select Engines".
    void SelectAutoEngine();
    // Per-tab layout of tabs 2, 3 and 4 (resizeControl calls the one of the shown tab).
    void ResizeCategoryTab();
    void ResizeAutoEngineTab();
    void ResizeMenuEngineTab();

    platform::ui::OutlineGrid* fgTree = nullptr;
    QLabel* lblSelectedCategory = nullptr;
    platform::ui::TabbedDialog* sstAutoEngine = nullptr;
    platform::ui::ListView *lvwAutoEngineGen = nullptr, *lvwAutoEngineDir = nullptr, *lvwAutoEngineFFA = nullptr;
    QCheckBox* chkBlockFFA = nullptr;
    QLabel* lblStartus = nullptr;
    platform::ui::TabbedDialog* sstManualEngine = nullptr;
    platform::ui::ListView *lvwFreeEngine = nullptr, *lvwPayInclusion = nullptr, *lvwPayClick = nullptr;
    QFrame* fraMEngDesc = nullptr;
    QPlainTextEdit* txtMEngDesc = nullptr;
    QStringList m_colCountries;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<clsProfile> m_oProfile;
    bool m_bDirty = false;

    // ---- Window section's own state ----

    // ---- URL section's own state ----
    QPointer<frmHTTP> m_frmHttp;

    // ---- Engine section's own state ----
};

} // namespace vl
