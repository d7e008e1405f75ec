#pragma once

#include "vl/net/FTPClient.h"

#include <QWidget>

#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace platform::ui {
class ImageList;
class ListView;
class OutlineGrid;
class TabStrip;
class Toolbar;
class ToolbarImages;
class TreeView;
class Node;
} // namespace platform::ui

namespace vl {

class clsProfile;
class FTPRemoteSite;

// "FTP Upload Client": uploads a profile's queued files ("Upload Manager") or any local files ("Local
// Folder") to the remote folder of an FTP account. The profile chooser copies the main window's project
// tree, handed in as its outline grid (project rows: the name in column 0; profile rows: the name in
// column 1 and the project's name as row data). Closing the window stores the local folder and the
// chosen entry under the preferences key ("FTPLocalFolder", "FTPUpload") and drops the connection.
class frmFTPClient : public QWidget {
    Q_OBJECT
public:
    explicit frmFTPClient(const platform::ui::OutlineGrid* grdTree, QWidget* parent = nullptr);
    ~frmFTPClient() override;

    FTPClient& client() { return *m_client; }

    platform::ui::Toolbar* tlbFTP;
    QGroupBox* fraLocal;
    QWidget* SSTab1;
    platform::ui::TabStrip* tabStrip;
    QGroupBox* fraUploadFile;
    QGroupBox* fraLocalFolder;
    QFrame* picCombo;
    QLabel* imgCombo;
    QLabel* lblCombo;
    QToolButton* cmdCombo;
    platform::ui::TreeView* tvwCombo;
    platform::ui::ListView* lvwUploadFiles;
    QLineEdit* txtFolder;
    QPushButton* cmdOpenFolder;
    platform::ui::ListView* lsvDirs;
    QPushButton* cmdSendFile;
    QFrame* picSpliter;
    FTPRemoteSite* fraRemote;
    QLineEdit* txtRemotePath;
    platform::ui::ListView* lsvRemote;
    QListWidget* lstLog;
    QStatusBar* stbStatus;

    // Lists a local folder into lsvDirs.
    void addDirs(const QString& StartingDir);
    void LoadProfileTree();
    // Chooses a node of the profile chooser as a click would.
    void chooseNode(platform::ui::Node* node);
    void DeleteUploadFiles();
    // Writes the profile's stored upload list without `removed`.
    void SaveUploadFile(const QStringList& removed, bool dropMissing);
    // The button ">>".
    void cmdSendFile_Click();
    void ConnectSite();
    // The layout of the window's parts for its present size.
    void Resize();
    // Shows the tab "Upload Manager" (1) or "Local Folder" (2).
    void selectTab(int index);
    // What exiting now does to a running upload, for the exit question; empty when none runs.
    QString exitNotice() const;
    // Exit: the connection ends and a running upload stops, its part noted; the exit question said so.
    void stopForExit();
    // The program ends without a question (SIGTERM, the session's end): the same stop, with no box; what was
    // stopped goes to the error log.
    void stopForTheEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FTPSplitter;
    void buildControls();
    void refillUploadList();
    bool setFileList(platform::ui::ListView* source, QStringList* files);
    void toolbarClick(const QString& key);
    void localItemDoubleClicked();
    void uploadItemDoubleClicked();
    void uploadFinished(bool completed);
    void removeSentFromUploadList();
    void logonFinished(bool loggedOn);
    void updateButtons();
    void hideTree();
    void Form_Unload();

    const platform::ui::OutlineGrid* m_grdTree;
    std::unique_ptr<FTPClient> m_client;
    platform::ui::ImageList* m_icons = nullptr;
    platform::ui::ToolbarImages* m_toolbarImages = nullptr;
    std::unique_ptr<clsProfile> m_profile;
    QString m_chosenProject; // the project of the chosen entry
    bool m_profileChosen = false;
    // The files the run sends from the upload list.
    QStringList m_runFromUploadList;
    bool m_splitterDragged = false;
    int m_dragStartX = 0;
    bool m_unloaded = false;
};

} // namespace vl
