#pragma once

#include "vl/projects/ProfileForm.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QPushButton;

namespace platform::ui {
class TabbedDialog;
}

namespace vl {

class ProfileCategoryPage;
class ProfileEnginePage;
class ProfileUrlPage;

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

// Tells the user that `what` ("The meta tag folder", ...) of the profile was not saved, with the reason
// the profile's last failed save gives. For the windows that keep their own data in a profile's files.
void ShowProfileSaveFailure(const clsProfile& profile, const QString& what, const QString& title, QWidget* parent);

// The profile editor, "Web Site Profile": a six-tab wizard over one web-site profile. The window
// (frmProfile.cpp, its layout in frmProfileLayout.cpp) keeps the site, contact and settings fields, the
// wizard and the save; the URL list (ProfileUrlPage), the category tree (ProfileCategoryPage) and the
// engine lists (ProfileEnginePage) are pages owning their controls and state.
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
    bool Dirty() const override { return m_bDirty; }
    void CollectEdits() override;
    void ResetTitle() override;
    void ClearURLs() override;
    void AddNewURL() override;
    void RefreachURL() override;
    void EngineMenuItemClick(int index) override;
    void EngineItemsSortingClick(int index) override;

    // ---- Window, fields, wizard, save, layout (frmProfile.cpp) ----
    void resizeControl();
    // The main window the editor lives in, or null.
    ProfileEditorHost* host() const;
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
    QScrollArea* scrSiteInfo = nullptr;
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
    QLineEdit *txtName = nullptr, *txtEmail = nullptr, *txtCompany = nullptr, *txtAddress = nullptr, *txtCity = nullptr,
              *txtState = nullptr, *txtPostcode = nullptr, *txtPhone = nullptr, *txtFax = nullptr,
              *txtPassword = nullptr;
    QComboBox* cboCountry = nullptr;
    // Tab 5
    QFrame *fraSendReport = nullptr, *fraRanking = nullptr, *fraPageCreater = nullptr;
    QCheckBox* chkSubmitReport = nullptr;
    QCheckBox* chkRankingReport = nullptr;
    QLineEdit *txtSendTo = nullptr, *txtSubject = nullptr, *txtCC = nullptr, *txtLogoURL = nullptr;
    QComboBox* cboLinks = nullptr;

    // The title of the editor's message boxes ("Msg109").
    QString m_sTitle;
    bool m_bResizePending = true;

    // The pages of the URL list (tab 0), the category tree (tab 2) and the engine lists (tabs 3 and 4).
    ProfileUrlPage& urls() const { return *m_urls; }
    ProfileCategoryPage& category() const { return *m_category; }
    ProfileEnginePage& engines() const { return *m_engines; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<clsProfile> m_oProfile;
    bool m_bDirty = false;
    // The logo URL the user was last told is saved without "http://" (it would not fit with it).
    QString m_sLogoURLToldOf;
    // The logo URL box's text as Prepare showed it.
    QString m_sLogoURLShown;

    // The save behind SaveProfile; `leaving`: what the window shows is about to go (another profile
    // comes, or the window closes). A save that cannot be made says why in a box and keeps the changed
    // flag; true when nothing is left unsaved.
    bool saveProfile(bool leaving);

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
    void UpdateWizardUI();
    bool validateForm();
    void UpdateReportOptionsUI();
    void CheckForSMTPServer();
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
    // Tabs 2, 3 and 4: the pages that the category and engine pages fill.
    QWidget* pageCategory = nullptr;
    QWidget* pageAutoEngines = nullptr;
    QWidget* pageManualEngines = nullptr;
    // Armed by a mouse press on chkSubmitReport: only a box checked by the user's mouse asks for an SMTP
    // server.
    bool m_bSubmitReportMouseDown = false;

    ProfileUrlPage* m_urls = nullptr;
    ProfileCategoryPage* m_category = nullptr;
    ProfileEnginePage* m_engines = nullptr;
};

} // namespace vl
