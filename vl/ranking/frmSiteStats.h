#pragma once

#include "vl/projects/ProfileForm.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/SiteStats.h"
#include "vl/ranking/frmToolTitleBar.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;

namespace platform::ui {
class ImageList;
class ListItem;
class ListView;
class OutlineGrid;
class TabStrip;
} // namespace platform::ui
namespace platform::web {
class WebBrowser;
}

namespace vl {

// "Site Stats": a child window of the main window bound to the current web-site profile. Tab "My Account"
// logs in to the statistics service in the embedded browser (the login is kept per profile, the password
// protected); tab "Add Tracking Code" browses the local folders and inserts or removes the service's
// tracking code in the ticked page files (SiteStats.h does the editing).
class frmSiteStats : public QWidget, public ProfileForm {
    Q_OBJECT
public:
    // The browser becomes the window's; without one the window makes one on the web engine.
    explicit frmSiteStats(platform::web::WebBrowser* browser = nullptr, QWidget* parent = nullptr);
    ~frmSiteStats() override;

    // ProfileForm
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return m_oProfile; }
    // Saves the login boxes into the profile held so far, then takes the new one.
    void setProfile(std::shared_ptr<clsProfile> profile) override;
    void Prepare() override;
    // Captions the window with the profile's name of now.
    void ProfileRenamed() override;
    void MoveSpliter(int x) override;
    bool validateForm() const { return true; }

    void cmdLogin_Click();
    void cmdSignup_Click();
    void cmdInsert_Click();
    void cmdRemove_Click();
    void imgBack_Click();
    void imgForward_Click();
    void imgHome_Click();
    // The tree's folder rows: shows the sub-folders of `row` (ShowFolders) and the files of the current row.
    void ShowDrives();
    QString BuildTrackingCode() const;

    // ---- Controls ----
    QLabel* imgCorner;
    QLabel* imgTitleBar;
    QLabel* lblFormTitle;
    platform::ui::TabStrip* sstSiteStats;
    QWidget* tabAccount;
    QWidget* tabTracking;
    QLabel* lblUserName;
    QLineEdit* txtUsername;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QPushButton* cmdLogin;
    QPushButton* cmdSignup;
    QCheckBox* chkAutoLogin;
    QLabel* imgBack;
    QLabel* imgHome;
    QLabel* imgForward;
    QFrame* fraDescription;
    QLabel* lblDescription;
    QLabel* imgSiteStats;
    platform::web::WebBrowser* wbsSiteStats;
    QFrame* fraAddTracking;
    QLabel* lblCodeInstallerTitle;
    QLabel* lblSiteNumber;
    QLineEdit* txtSiteNumber;
    QLabel* Label1;
    QLineEdit* txtDomain;
    QPushButton* cmdInsert;
    QPushButton* cmdRemove;
    QFrame* fraFolder;
    platform::ui::OutlineGrid* fgTree;
    QFrame* picSpliterVertical;
    QLabel* lblDir;
    platform::ui::ListView* lvwFiles;
    QLabel* imgHelp;
    QPushButton* cmdHelp;
    QFrame* picSpliterViewer;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void InitFolderViews();
    void ShowFolders(int row);
    void ShowFiles();
    void fgTree_BeforeCollapse(int row, bool collapsing, bool& cancel);
    void fgTree_DblClick();
    void sstSiteStats_Click();
    void cmdHelp_Click();
    void saveLogin();
    void Resize();
    bool ConfirmWebPage(const QString& path);
    void InsertCode(platform::ui::ListItem* row);
    void RemoveCode(platform::ui::ListItem* row);
    void reportEdit(TrackingEdit result, const QString& path, const QString& error);

    QString message(const QString& key, const QString& english, const QStringList& values = {}) const;
    void showMessage(const QString& prompt) const;

    std::shared_ptr<clsProfile> m_oProfile;
    ToolTitleBar m_titleBar;
    QString m_sTitle;
    bool m_bCanGoBack = false;
    bool m_bCanGoForward = false;
    bool m_bMoving = false;
    int m_splitLeft = 0;
    int m_dragStartX = 0;
    QPixmap m_imgFolderOpen;
    QPixmap m_imgFolderClose;
    QPixmap m_imgComputer;
    QPixmap m_imgDrive;
    platform::ui::ImageList* m_fileIcons = nullptr;
};

} // namespace vl
