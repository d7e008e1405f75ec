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

class frmHTTP; // the HTTP pool (vl/net) is declared outside namespace vl

namespace vl {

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
    // The fixed choice lists, filled once when the window loads.
    void loadWebType();
    void loadLanguage();
    // From "country.ovs" in the program folder: the names ahead of its "[Country Code]" line.
    void loadCountry();
    void loadNumLinks();
    // Per-tab layout of tabs 0, 1 and 5 (frmProfileLayout.cpp).
    void ResizeSiteInfoTab();
    void ResizeContactTab();
    void ResizeSettingTab();
    // The help topic of a tab (160, 200, 210, 220, 230, 240 for tabs 0 to 5).
    static int helpTopic(int tab);

    QLabel* Image1 = nullptr;
    QLabel* imgTitleBar = nullptr;
    QLabel *lblTitle = nullptr, *lblKeywords = nullptr, *lblDescription = nullptr, *lblWebType = nullptr,
           *lblLanguage = nullptr;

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

    // What the pool of the running online command serves.
    enum HttpAction { VerifyAction = 0, MetaTagAction = 1, LoadSiteInfoAction = 2 };
    HttpAction m_iHttpAction = VerifyAction;
    // The URL being verified and its row (from 1).
    QString m_sVerifyURL;
    int m_iVerifyIndex = 0;

    // One row per URL (a URL the list holds already, compared without case, is not added again);
    // marks the editor changed in every case.
    void AddURLItem(const clsURL& record);
    // The text of the first selected row, "" when none.
    QString SelectedURL() const;
    // Runs the Add URL dialog and lists the URLs ticked there.
    void AddURLFromLocalFolder();
    // Opens the first selected URL's submission report, or warns that there is none.
    void ViewReport();
    // The completions of the three online commands.
    void NextVerify(qint32 status, const QString& data);
    void getMetaTag(qint32 status, const QString& data);
    void FillMetaTag(qint32 status, const QString& data);
    // The URL commands, as their buttons (and the Delete key, and the in-place edit) run them.
    void cmdAddURL_Click();
    void cmdVerify_Click();
    void cmdDeleteURL_Click();
    void cmdMetaTag_Click();
    void cmdViewReport_Click();
    void cmdFillMetaTag_Click();
    void lvwURL_AfterLabelEdit(platform::ui::ListItem* item, const QString& newString, bool& cancel);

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

    // The frames that hold the tree and the automatic lists (each automatic frame is its tab's page),
    // and the caption of fraMEngDesc.
    QFrame* fraTabCategory = nullptr;
    QFrame *fraAutoEngineGeneral = nullptr, *fraAutoEngineDirectory = nullptr, *fraAutoEngineFFA = nullptr;
    QLabel* lblMEngDesc = nullptr;
    // The tree's after-edit rule: keeps at most one category ticked, bold and named in lblSelectedCategory.
    void fgTree_AfterEdit(int row, int col);
    // The row of the ticked category, -1 when none.
    int CheckedCategoryRow() const { return m_iCheckedCategoryRow; }
    // Writes the three counts of ticked automatic engines into lblStartus.
    void ShowSelectedCount();
    // A right button (2) pops the main window's Engine menu up at the pointer.
    void ShowEngineMenu(int button);
    // Shows the row's description under the manual lists.
    void ShowMenuEngineDescription(platform::ui::ListItem* row);
    void ResizeAutoEngineType(int index);
    void ResizeMenuEngineList(int index);
    // Ticks (true) or clears the highlighted rows of the shown automatic list.
    void SelectHighlightEngines(bool bSelect);
    void LoadMajorEngines();
    void LoadEngineFile(const QString& path);
    void SaveEngineFile(const QString& path);
    bool IsMenuEngineCleared(const QString& name) const;
    // Ticks the engine's row unless it is ticked already; null marks the profile changed only.
    void CheckEngine(const clsEngines* engine);
    // The automatic list that holds engines of this type: "Eng" general, "Dir" directory, any other FFA.
    platform::ui::ListView* AutoEngineList(const QString& engineType) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<clsProfile> m_oProfile;
    bool m_bDirty = false;

    // ---- Window section's own state ----
    // Builds the controls of the title band, tabs 0, 1 and 5 and the wizard buttons (frmProfile.cpp) and
    // gives them their design places (frmProfileLayout.cpp).
    void buildControls();
    void SetDesignLayout();
    void connectHandlers();
    void Form_Load();
    void cmdNext_Click();
    void cmdBack_Click();
    void sstProfile_Click();
    void cmdHelp_Click();
    void chkSubmitReport_Click();
    void chkRankingReport_Click();
    // Armed by a mouse press on chkSubmitReport: only a box checked by the user's mouse asks for an SMTP
    // server.
    bool m_bSubmitReportMouseDown = false;

    // ---- URL section's own state ----
    QPointer<frmHTTP> m_frmHttp;
    // The URL that the meta-tag or site-info request fetches.
    QString m_sRequestURL;
    // The host's progress value, which the verification advances.
    int m_iProgressValue = 0;
    // Lets go of the pool; a busy one goes once its request has stopped.
    void releaseHttp();
    // A new loaded pool of `connections` slots whose completions reach this editor.
    void newHttp(int connections);
    // Host status, progress bar, pointer and busy flag for a request starting on `url`.
    void beginRequest(const QString& url, int progressMax);
    // Back to idle: status emptied, progress hidden, pointer normal, busy cleared, buttons updated.
    void endRequest();
    // One page for the meta-tag pop-up or the site fields.
    void requestPage(HttpAction action, const QString& url);
    // Moves the progress on; true when the page came (status 200 and a body), with the wait text shown.
    bool pageArrived(qint32 status, const QString& data);

    // ---- Engine section's own state ----
    void SetUpAutoEngineList(platform::ui::ListView* list);
    void SetUpManualEngineList(platform::ui::ListView* list);
    qint16& SelectedCount(const platform::ui::ListView* list);
    // The tick and mark of an automatic row set by program; keeps the list's count.
    void SetAutoEngineRow(platform::ui::ListItem* row, bool ticked);
    void AutoEngineItemCheck(platform::ui::ListItem* row, bool byUser);
    void SortListByColumn(platform::ui::ListView* list, int column);
    void ManualEngineTabClick();
    void fgTree_DblClick();
    bool AskFFAWarning(int style);

    int m_iCheckedCategoryRow = -1;
    int m_iTreeMouseButton = 0;
    qint16 m_iSelectedGeneral = 0, m_iSelectedDirectory = 0, m_iSelectedFFA = 0;
    // Per automatic list: the next header click sorts descending.
    bool m_bSortDescending[3] = {false, false, false};
};

} // namespace vl
