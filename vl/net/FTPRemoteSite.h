#pragma once

#include "vl/net/FTPClient.h"

#include <QGroupBox>
#include <QString>

class QLineEdit;
class QListWidget;

namespace platform::ui {
class ColumnHeader;
class ImageList;
class ListView;
} // namespace platform::ui

// The remote side of the FTP upload window: the frame "Remote Site" with the remote path box and the
// remote list, driven by an FTPClient. Texts come from the window's language section "frmFTPClient".
namespace vl {

// The small icons of the FTP window's lists and tree: "Folder", "FolderOpen", "Up", "WebFile",
// "WinFile" and "Profile".
platform::ui::ImageList* CreateFTPImageList(QObject* parent);

// Gives an FTP list its report columns Name (half the list's width), Type, Size and Date, the icons and
// sorting by text.
void SetupFTPList(platform::ui::ListView& list, platform::ui::ImageList* icons);

// A click on a column header: sorts by that column; a second click on the sorted column flips the order.
void SortFTPListByColumn(platform::ui::ListView& list, const platform::ui::ColumnHeader* column);

// Appends one line to the FTP log: a list of 150 lines or more is first cut back to its newest 50;
// one trailing line break is cut; the new line becomes the top visible line.
void DisplayMessage(QListWidget& lstLog, const QString& szMsg);

class FTPRemoteSite : public QGroupBox {
    Q_OBJECT
public:
    FTPRemoteSite(FTPClient& client, platform::ui::ImageList* icons, QWidget* parent = nullptr);

    QLineEdit* txtRemotePath;
    platform::ui::ListView* lsvRemote;

    // The toolbar's Change Dirs and Refresh.
    void PromptRemotePath();
    void RefreshRemoteList();
    // A double-click in the remote list on the up entry or a folder changes to it.
    void OpenRemoteItem();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addEntry(const FTPRemoteEntry& entry);
    QString caption() const;

    FTPClient& m_client;
};

} // namespace vl
