#pragma once

#include "vl/projects/ProfileForm.h"
#include "vl/projects/clsProfile.h"
#include "vl/tools/PageCreatorFile.h"
#include "vl/tools/clsPageCreater.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class frmHTTP;

namespace platform::ui {
class TabbedDialog;
}
namespace platform::web {
class WebBrowser;
}

namespace vl {

class ProfileEditorHost;

// "Page Creator": a child window of the main window that keeps the doorway pages of the current web-site
// profile in "PageCreator.dat", lets the user edit them, fills them from the profile or the live site,
// writes each as an HTML page from the template, previews it and keeps the written pages that are
// marked for upload on the profile's FTP upload list.
class frmPageCreater : public QWidget, public ProfileForm {
    Q_OBJECT
public:
    // The browser becomes the window's; without one the window makes one on the web engine.
    explicit frmPageCreater(platform::web::WebBrowser* browser = nullptr, QWidget* parent = nullptr);
    ~frmPageCreater() override;

    // ProfileForm
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return m_oProfile; }
    // Stores the fields and writes the page file of the profile held so far, then takes the new one.
    void setProfile(std::shared_ptr<clsProfile> profile) override;
    void Prepare() override;
    // Captions the window with the profile's name of now and finds its page file where the profile's folder
    // is now.
    void ProfileRenamed() override;
    void MoveSpliter(int x) override;

    // ---- Operations the controls call ----
    void cmdNew_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdCreate_Click();
    void cmdFromProfile_Click();
    void cmdFromWebSite_Click();
    void cmdOpenFolder_Click();
    QString GetPageHTML();
    QString GetPageLocation();
    void CreatePage();
    QString CreateTemplateFile();

    const PageCollection& pages() const { return m_colPages; }
    QString pageFile() const { return m_sPageFile; }
    bool dirty() const { return m_bDirty; }

    // ---- Controls ----
    QLabel* imgCorner;
    QLabel* imgTitleBar;
    QLabel* lblFormTitle;
    QLabel* imgHelp;
    QPushButton* cmdHelp;
    QPushButton* cmdTipsHelp;
    QFrame* picSpliterViewer;
    QLabel* lblName;
    QComboBox* cboName;
    QPushButton* cmdNew;
    QPushButton* cmdSave;
    QPushButton* cmdDelete;
    QPushButton* cmdCreate;
    QLabel* lblFileLocation;
    QLineEdit* txtFileLocation;
    QPushButton* cmdOpenFolder;
    platform::ui::TabbedDialog* sstPageCreater;
    QFrame* fraDetails;
    QLabel* lblLinkedURL;
    QComboBox* cboLinkedURL;
    QLabel* lblTitle;
    QLineEdit* txtTitle;
    QLabel* lblHeader;
    QLineEdit* txtHeader;
    QLabel* lblKeyword;
    QLineEdit* txtKeyword;
    QLabel* lblDescription;
    QPlainTextEdit* txtDescription;
    QLabel* lblBody;
    QPlainTextEdit* txtBody;
    QCheckBox* chkAddToFTP;
    QCheckBox* chkClearAll;
    QPushButton* cmdFromProfile;
    QPushButton* cmdFromWebSite;
    QFrame* fraTips;
    QLabel* lblTipsTitle;
    QLabel* lblTips;
    QPlainTextEdit* txtHTML;
    platform::web::WebBrowser* wbsPage;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    void Form_Load();
    // `tell`: the user closes the window, and may be told what could not be saved.
    void Form_Unload(bool tell);
    void ResizeControls();

    void cboName_Click();
    void sstPageCreater_Click();
    void LoadPageCreaterFile();
    // Asked: the user saves, and is told why the file cannot be written. Unasked (closing, another
    // profile): only what changed is written, and the user is told only what would be lost. Quiet: as
    // unasked, but while the window is destroyed, so the log alone hears of it.
    enum class SaveMode { Asked, Unasked, Quiet };
    void SaveFile(SaveMode mode);
    void SaveObject();
    void ShowPageFields();
    void FillLinkedURLs();
    void showLinkedURL(bool fromStart);
    void FillPageNames();
    void EnablePageControls();
    // `tell`: a list that cannot be saved is said in a box (not while the window goes quietly).
    void UpdateFTPUploadList(bool tell);
    bool ValidForm();
    void UpdateSaveButton();
    void fieldChanged();
    void showTips(QWidget* field);
    void m_frmHttp_Completed(qint16 index, qint32 status, const QString& data);
    // The page's values into the boxes; a field the page lacks is emptied only at the user's word.
    void fillFetched(const QString& page);
    void releaseHttp();

    QString message(const QString& key, const QString& english, const QStringList& values = {}) const;
    ProfileEditorHost* host() const;
    bool hasNames() const;

    std::shared_ptr<clsProfile> m_oProfile;
    PageCollection m_colPages;
    QString m_sPageFile;
    QString m_sCurrentPage;
    QString m_sNewName; // the name asked for the last time in New
    bool m_bDirty = false;
    bool m_bNewPage = false;
    bool m_bLoading = false;
    bool m_bPreparing = false;
    // The page file of this profile has been read (Prepare); before that nothing is written to it.
    bool m_bFileLoaded = false;
    // The page file could not be read whole: writing it back would lose the pages it holds.
    bool m_bFileIncomplete = false;
    QString m_sFileFailure; // why, for the user
    // Lines of the page file that hold no page shown here (a second record of a name, say), written
    // back as they were.
    PageCreatorKeptLines m_kept;
    // The pages differ from the page file.
    bool m_bPagesChanged = false;
    bool m_bUnloaded = false;
    QString m_sTitle;
    QString m_sTips;
    QString m_sIntro;
    QPointer<frmHTTP> m_frmHttp;
    // What a fetch from the web site was asked for: its address, the page and the profile then shown.
    QString m_sFetchURL;
    QString m_sFetchPage;
    QString m_sFetchSite;
    QString m_sFetchProject;
};

} // namespace vl
