#pragma once

#include "vl/projects/ProfileForm.h"
#include "vl/projects/clsProfile.h"

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace platform::ui {
class ListView;
class Node;
class StatusBar;
class TabStrip;
class Toolbar;
class TreeView;
} // namespace platform::ui

namespace platform::web {
class WebBrowser;
}

namespace vl {

// "Manual Submit": the profile's manual engines in a tree grouped by kind; a click opens the engine's
// login, add-URL or home page in the embedded browser. Beside it the profile's site data to copy by
// hand, the engine's submission tips and the profile's account on the engine, which the window keeps
// and saves to "Profile.dat" on "Save" and when it closes. The window never fills in the engine's form.
//
// A top-level window, one for the whole program: the main window sets the profile and calls Prepare.
// Closing saves the accounts; the factory makes it delete itself on close.
class frmSubmitManual : public QWidget, public ProfileForm {
    Q_OBJECT
public:
    enum class PageMode { Login, AddURL, Home };

    // The browser becomes the window's; without one the window makes one on the web engine.
    explicit frmSubmitManual(platform::web::WebBrowser* browser = nullptr, QWidget* parent = nullptr);
    ~frmSubmitManual() override;

    // ProfileForm
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return m_profile; }
    void setProfile(std::shared_ptr<clsProfile> profile) override { m_profile = std::move(profile); }
    void Prepare() override;

    // The window's state, for its tests.
    const std::optional<AccountCollection>& accounts() const { return m_colAccounts; }
    QString currentEngine() const { return m_sCurrentEngine; }
    PageMode pageMode() const { return m_pageMode; }
    bool canGoBack() const { return m_bCanGoBack; }
    bool canGoForward() const { return m_bCanGoForward; }
    int helpTopic() const { return m_iHelpTopic; }

    // The toolbar's and the tree's handlers, as a click runs them.
    void tlbManu_ButtonClick(const QString& key);
    void tvwEngine_NodeClick(platform::ui::Node* node);

    platform::ui::Toolbar* tlbManu;
    QFrame* fraLeft;
    QLabel* lblEngine;
    QLabel* imgHelp;
    platform::ui::TreeView* tvwEngine;
    QFrame* picSpliterHorizon;
    platform::ui::TabStrip* TabEngine;
    std::array<QFrame*, 4> fraTab; // fraTab(1) to fraTab(4)
    QLabel* lblLoginName;
    QLineEdit* txtLoginName;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QLabel* lblLastUpdate;
    QLineEdit* txtLastUpdate;
    QLabel* lblExpireDate;
    QLineEdit* txtEpireDate;
    QLabel* lblRenewal;
    QLineEdit* txtRenewwal;
    QLabel* lblCost;
    QLineEdit* txtCost;
    QLabel* lblCategory;
    QLineEdit* txtCategory;
    QLabel* lblTitle;
    QLineEdit* txtTitle;
    QLabel* lblKeywords;
    QPlainTextEdit* txtKeywords;
    QLabel* lblDescription;
    QPlainTextEdit* txtDescription;
    platform::ui::ListView* lvwSiteURL;
    QPlainTextEdit* txtSubmitTips;
    QFrame* picSpliterVertical;
    platform::web::WebBrowser* wbsSubmit;
    platform::ui::StatusBar* staManualSubmit;
    QProgressBar* pgrManual;
    QPushButton* cmdHelp;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildToolbar();
    void buildTabs();
    void Form_Load();
    void connectBrowser();

    void LoadSiteURLs();
    void LoadManualEngineData();
    bool MenuEngineExists(const QString& name) const;
    void PopulateEngineTree();
    void UpdateLoginDetail();
    void SaveLoginDetail();
    void ReszieForm();
    void ResizeLeftForm();
    void ResizeBrowser();
    void RefreshPage();
    void reopenSelectedNode();
    void showHelp(int topic);
    void TabEngine_Click();

    void wbsSubmit_BeforeNavigate2(const QString& url);
    void wbsSubmit_ProgressChange(int progress, int progressMax);
    void wbsSubmit_CommandStateChange(int command, bool enable);
    void wbsSubmit_DownloadBegin();
    void wbsSubmit_DownloadComplete();

    std::shared_ptr<clsProfile> m_profile;
    std::optional<AccountCollection> m_colAccounts;
    QString m_sCurrentEngine;
    PageMode m_pageMode = PageMode::Login;
    bool m_bCanGoBack = false;
    bool m_bCanGoForward = false;
    bool m_bPreparing = false;
    bool m_bDragging = false;
    bool m_bLoaded = false;
    int m_iHelpTopic = 0;
};

} // namespace vl
