/*
 * Shows a server folder in a sortable list and turns the user's actions there into requests to the
 * FTP client. Double-clicks, Enter in the path field, the path prompt and a refresh end in
 * ChangeRemotePath or ListFile, which queue work and return without a result. What comes of it
 * arrives later through the client's signals, which the constructor ties to the list and the path
 * field. The folder asked for is handed over as the pending path before the change is requested,
 * because the client adopts it once the server agrees. The free functions set up the icons,
 * columns, sorting and log and depend on no client.
 */
#include "vl/net/FTPRemoteSite.h"

#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modDSSock.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>

#include <algorithm>

namespace ui = platform::ui;

namespace vl {

namespace {

const QString kSection = QStringLiteral("frmFTPClient");
// Built from kSection, so it has to stay below it: namespace-scope objects of one source file are
// initialized in the order they are defined.
const LanguageSection text(kSection);

QString notConnectedText() {
    return text(QStringLiteral("Msg101"),
                QStringLiteral("FTP Connection seems closed, Please re-connect and try again !"));
}

} // namespace

// The keys are a contract with FTPRemoteEntry::icon, which names its picture by "Up", "Folder",
// "WebFile" or "WinFile"; renaming one here leaves those entries without a match.
ui::ImageList* CreateFTPImageList(QObject* parent) {
    auto* images = new ui::ImageList(parent);
    QStyle* style = QApplication::style();
    images->add(QStringLiteral("Folder"), style->standardIcon(QStyle::SP_DirClosedIcon));
    images->add(QStringLiteral("FolderOpen"), style->standardIcon(QStyle::SP_DirOpenIcon));
    images->add(QStringLiteral("Up"), style->standardIcon(QStyle::SP_FileDialogToParent));
    images->add(QStringLiteral("WebFile"), style->standardIcon(QStyle::SP_FileLinkIcon));
    images->add(QStringLiteral("WinFile"), style->standardIcon(QStyle::SP_FileIcon));
    images->add(QStringLiteral("Profile"), style->standardIcon(QStyle::SP_DriveNetIcon));
    return images;
}

void SetupFTPList(ui::ListView& list, ui::ImageList* icons) {
    auto& columns = list.columnHeaders();
    columns.clear();
    // A column is at least as wide as its caption with the sort arrow, and as a long entry of its kind.
    QStyle* style = list.style();
    const int captionRoom =
        2 * style->pixelMetric(QStyle::PM_HeaderMargin) + style->pixelMetric(QStyle::PM_HeaderMarkSize);
    // Takes the wider of caption and sample entry, both with room for margins and sort arrow, and
    // treats `twips` as a minimum. With a minimum of 800, a text that needs 700 twips gives 800
    // and one that needs 1300 gives 1300.
    const auto fit = [&](const QString& caption, const QString& entry, int twips) {
        const int pixels = std::max(list.header()->fontMetrics().horizontalAdvance(caption) + captionRoom,
                                    list.fontMetrics().horizontalAdvance(entry) + captionRoom);
        return std::max(twips, ui::pixelsToTwips(pixels));
    };
    const QString type = text(QStringLiteral("Cap102"), QStringLiteral("Type"));
    const QString size = text(QStringLiteral("Cap103"), QStringLiteral("Size"));
    const QString date = text(QStringLiteral("Cap104"), QStringLiteral("Date"));
    // Half of the width the list has at this moment; nothing here adjusts the column when the list
    // is resized later.
    columns.add({}, text(QStringLiteral("Cap101"), QStringLiteral("Name")), ui::pixelsToTwips(list.width()) / 2);
    // The kinds an FTP list shows in its Type column; the longest sets the width.
    QString longestType;
    for (const char* kind : {"Folder", "HTML File", "File", "Profile"})
        if (list.fontMetrics().horizontalAdvance(QLatin1String(kind)) >
            list.fontMetrics().horizontalAdvance(longestType))
            longestType = QLatin1String(kind);
    columns.add({}, type, fit(type, longestType, 800));
    columns.add({}, size, fit(size, QStringLiteral(" 9999999Kb"), 800));
    columns.add({}, date, fit(date, QStringLiteral("28/12/2026 10:58:58 PM"), 1000));
    list.setSmallIcons(icons);
    list.setSortKey(0);
    list.setSortOrder(ui::ListView::SortOrder::Ascending);
    list.setSorted(true);
}

// A click on the column already sorted by flips the direction; another column starts ascending.
// From Name ascending, a first click on Size sorts it ascending and a second one descending. A
// null column changes nothing.
void SortFTPListByColumn(ui::ListView& list, const ui::ColumnHeader* column) {
    if (!column)
        return;
    const int key = column->subItemIndex();
    if (list.sorted() && list.sortKey() == key) {
        list.setSortOrder(list.sortOrder() == ui::ListView::SortOrder::Ascending ? ui::ListView::SortOrder::Descending
                                                                                 : ui::ListView::SortOrder::Ascending);
    } else {
        list.setSortKey(key);
        list.setSortOrder(ui::ListView::SortOrder::Ascending);
    }
    list.setSorted(true);
}

// Keeps the log bounded: when it holds 150 lines, the oldest go until 50 are left, and the new
// line makes 51. Trimming in bulk means most calls only append.
void DisplayMessage(QListWidget& lstLog, const QString& szMsg) {
    if (lstLog.count() >= 150) {
        // Painting is held back while the items go, so the list isn't redrawn for the removals one
        // by one. takeItem gives up ownership, hence the delete.
        lstLog.setUpdatesEnabled(false);
        while (lstLog.count() > 50)
            delete lstLog.takeItem(0);
        lstLog.setUpdatesEnabled(true);
    }
    lstLog.addItem(TrimTrailingNewline(szMsg));
    lstLog.scrollToItem(lstLog.item(lstLog.count() - 1), QAbstractItemView::PositionAtTop);
}

FTPRemoteSite::FTPRemoteSite(FTPClient& client, ui::ImageList* icons, QWidget* parent)
    : QGroupBox(QStringLiteral("Remote Site"), parent), m_client(client) {
    setObjectName(QStringLiteral("fraRemote"));
    txtRemotePath = ui::make<QLineEdit>(this, "txtRemotePath");
    // Routes the field's key presses through eventFilter, which acts on Enter.
    txtRemotePath->installEventFilter(this);
    lsvRemote = ui::make<ui::ListView>(this, "lsvRemote");
    SetupFTPList(*lsvRemote, icons);

    connect(&m_client, &FTPClient::remoteListStarted, this, [this](const FTPRemoteEntry& up) {
        // The old entries must go before the up entry is added, since tryAdd refuses a key that is
        // still in the list.
        lsvRemote->listItems().clear();
        addEntry(up);
    });
    connect(&m_client, &FTPClient::remoteListCleared, this, [this] { lsvRemote->listItems().clear(); });
    connect(&m_client, &FTPClient::remoteEntry, this, &FTPRemoteSite::addEntry);
    connect(&m_client, &FTPClient::remoteListDone, this, [] { QApplication::beep(); });
    connect(&m_client, &FTPClient::remotePathShown, txtRemotePath, &QLineEdit::setText);
    connect(lsvRemote, &QTreeWidget::itemDoubleClicked, this, [this] { OpenRemoteItem(); });
    connect(lsvRemote, &ui::ListView::columnClick, this,
            [this](ui::ColumnHeader* column) { SortFTPListByColumn(*lsvRemote, column); });
}

// Read at the time of the call, so message boxes carry the current title of the window this group
// box sits in.
QString FTPRemoteSite::caption() const {
    return window()->windowTitle();
}

void FTPRemoteSite::addEntry(const FTPRemoteEntry& entry) {
    // A second entry with the same key (a link to a listed folder) is left out.
    ui::ListItem* item = lsvRemote->listItems().tryAdd(entry.key, entry.text, entry.icon);
    if (!item)
        return;
    // The tag is the path OpenRemoteItem later asks the client for. The sub-item numbers follow
    // the column order of SetupFTPList: 1 is Type, 2 Size, 3 Date.
    item->setTag(entry.tag);
    item->setSubItem(1, entry.type);
    item->setSubItem(2, entry.size);
    item->setSubItem(3, entry.date);
}

void FTPRemoteSite::PromptRemotePath() {
    if (!m_client.isConnected()) {
        ui::msgBox(notConnectedText(), platform::vbInformation, QStringLiteral("FTP Client"), 0, this);
        return;
    }
    // The prompt then offers the root as its default. The assignment is to the client's own
    // current folder, so it remains after the prompt is cancelled.
    if (m_client.gszRemotePath.isEmpty())
        m_client.gszRemotePath = QStringLiteral("/");
    const QString folder = ui::inputBox(text(QStringLiteral("Msg102"), QStringLiteral("Enter remote path:")), caption(),
                                        m_client.gszRemotePath, this);
    m_client.setPendingRemotePath(folder);
    if (!folder.isEmpty())
        m_client.ChangeRemotePath(folder);
}

void FTPRemoteSite::RefreshRemoteList() {
    // During the logon the listing waits for it, and lists the folder the logon lands in.
    if (m_client.isLoggingOn()) {
        m_client.ListFile({});
        return;
    }
    if (!m_client.isConnected()) {
        ui::msgBox(notConnectedText(), platform::vbInformation, caption(), 0, this);
        return;
    }
    if (!m_client.gszRemotePath.isEmpty())
        m_client.ListFile(m_client.gszRemotePath);
}

void FTPRemoteSite::OpenRemoteItem() {
    ui::ListItem* item = lsvRemote->selectedItem();
    // Both file icons, "WebFile" and "WinFile", contain "File" and stop here; "Folder" and "Up"
    // pass and are opened as folders.
    if (!item || item->smallIcon().contains(QLatin1String("File")))
        return;
    m_client.setPendingRemotePath(item->tag());
    m_client.ChangeRemotePath(item->tag().trimmed());
}

bool FTPRemoteSite::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtRemotePath && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_client.setPendingRemotePath(txtRemotePath->text());
            m_client.ChangeRemotePath(txtRemotePath->text());
            // Consumes the key press, so neither the line edit nor a default button of the window
            // reacts to the same Enter. Key_Return is the main key, Key_Enter the one on the
            // keypad.
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace vl
