/*
 * Builds and runs an FTP upload window, with local files on the left, a remote folder on the right
 * and a log below. The left side shows either a profile's stored upload list or a local folder,
 * and cmdSendFile_Click hands the selected paths of the page in front to the FTPClient the window
 * owns. That client answers through signals, connected in buildControls, which fill the log,
 * switch buttons and trim the upload list after a complete run. A choice in the profile tree
 * passes through chooseNode to refillUploadList. Form_Unload ends the session and stores the
 * settings, once per showing.
 */
#include "vl/projects/frmFTPClient.h"

#include "platform/BusyPointer.h"
#include "platform/DateTime.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/FTPRemoteSite.h"
#include "vl/net/frmFTPLogin.h"
#include "vl/net/modDSSockets.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/frmProfile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace ui = platform::ui;

namespace vl {

namespace {

// Has to stay above messageText, which is constructed from it: statics of one source file are
// initialised in the order of their definitions.
const QString kSection = QStringLiteral("frmFTPClient");
// Does three jobs: the image key of a profile node, the text of the type column, and the mark by
// which the upload list tells profile rows from file rows. File rows carry "HTML File" or "File"
// there, so the two kinds cannot be confused.
const QString kProfileType = QStringLiteral("Profile");
const LanguageSection messageText(kSection);

QString fileDate(const QFileInfo& info) {
    return platform::formatGeneralDate(info.lastModified());
}

} // namespace

// The bar between the panes that the user drags.
class FTPSplitter : public QFrame {
public:
    explicit FTPSplitter(frmFTPClient* owner) : QFrame(owner), m_owner(owner) {
        setObjectName(QStringLiteral("picSpliter"));
        setAutoFillBackground(true);
        // Without tracking, Qt delivers move events only while a button is held, and
        // mouseMoveEvent could not set the pointer shape on a mere hover.
        setMouseTracking(true);
        setCursor(Qt::SizeHorCursor);
        paint(QPalette::Button);
    }
    // The colour is read from the application's palette and stored in this widget's Window role,
    // the one autoFillBackground paints with. Dark marks a drag in progress; Resize puts Button
    // back.
    void paint(QPalette::ColorRole role) {
        QPalette p = palette();
        p.setColor(QPalette::Window, QApplication::palette().color(role));
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        paint(QPalette::Dark);
        // Tells Resize to keep the bar where it was dropped instead of centring it. Resize clears
        // the flag again at its end.
        m_owner->m_splitterDragged = true;
        m_owner->m_dragStartX = int(event->position().x());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        platform::setMousePointer(platform::vbSizeWE);
        // The event position is relative to the bar, so the grab point is subtracted. With the bar
        // at 300, grabbed at 2 and the pointer now at 12 within it, it moves to 300 + 12 - 2 =
        // 310, which puts the pointer back at 2; the steps therefore don't add up an error.
        if (m_owner->m_splitterDragged && (event->buttons() & Qt::LeftButton))
            move(x() + int(event->position().x()) - m_owner->m_dragStartX, y());
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // During the drag only the bar itself moves; the panes on both sides are fitted to its new
        // place here, on release.
        m_owner->Resize();
        platform::setMousePointer(platform::vbDefault);
    }
    void focusOutEvent(QFocusEvent*) override { platform::setMousePointer(platform::vbDefault); }

private:
    frmFTPClient* m_owner;
};

// grdTree is kept as a plain pointer, not owned, and may be null: LoadProfileTree then builds an
// empty tree. The window isn't deleted on close, so it can be shown again, and showEvent readies
// it for that. buildControls has to run first, as all the loading steps below work on the controls
// it makes.
frmFTPClient::frmFTPClient(const ui::OutlineGrid* grdTree, QWidget* parent)
    : QWidget(parent, Qt::Window), m_grdTree(grdTree), m_client(std::make_unique<FTPClient>()) {
    const platform::BusyPointer busy;
    setObjectName(kSection);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("FTP Upload Client"));
    buildControls();
    // An exception here is logged and the window still opens. The steps after the failing one are
    // skipped, so later code can't count on the lists having columns; Resize tests for them.
    try {
        g_oLanguage().LoadRes(this);
        for (ui::ListView* list : {lsvDirs, lvwUploadFiles, lsvRemote})
            SetupFTPList(*list, m_icons);
        txtFolder->setText(RegistryAPI::GetRegistryString(RegistryAPI::HKEY_CURRENT_USER,
                                                          clsPreference::PreferenceKey(),
                                                          QStringLiteral("FTPLocalFolder"), ProgramFolder()));
        addDirs(txtFolder->text());
        LoadProfileTree();
        selectTab(1);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmFTPClient_Form_Load error: ") + QString::fromLocal8Bit(e.what()));
    }
    resize(ui::twipsToPixels(QSize(8850, 7485)));
    ui::centerForm(this);
}

// Does nothing if a close has already run it. A window destroyed without being closed still ends
// its session and stores its settings, and this is the last point at which both the client and the
// controls Form_Unload reads exist.
frmFTPClient::~frmFTPClient() {
    Form_Unload();
}

// Places are given in twips for the 8850 by 7485 window that the constructor asks for; Resize
// recomputes most of them for other sizes. The signals are connected last, when every control they
// touch has been made.
void frmFTPClient::buildControls() {
    m_icons = CreateFTPImageList(this);
    m_toolbarImages = new ui::ToolbarImages(this);
    QStyle* style = QApplication::style();
    const auto image = [&](const char* key, QStyle::StandardPixmap pixmap) {
        m_toolbarImages->add(QLatin1String(key), style->standardIcon(pixmap).pixmap(24, 24));
    };
    image("Connect", QStyle::SP_DriveNetIcon);
    image("Disconnect", QStyle::SP_BrowserStop);
    image("Refresh", QStyle::SP_BrowserReload);
    image("ChangeFolder", QStyle::SP_DirOpenIcon);
    image("Help", QStyle::SP_DialogHelpButton);
    image("Close", QStyle::SP_DialogCloseButton);

    tlbFTP = ui::make<ui::Toolbar>(this, "tlbFTP");
    tlbFTP->setImageList(m_toolbarImages);
    tlbFTP->addButton(QStringLiteral("Connect"), QStringLiteral("Connect"), QStringLiteral("Connect"),
                      QStringLiteral("Connect"));
    tlbFTP->addButton(QStringLiteral("Disconnect"), QStringLiteral("Disconnect"), QStringLiteral("Disconnect"),
                      QStringLiteral("Disconnect"));
    tlbFTP->addButton(QStringLiteral("Refresh"), QStringLiteral("Refresh"), QStringLiteral("Refresh"),
                      QStringLiteral("Refresh"));
    tlbFTP->addButton(QStringLiteral("ChangeFolder"), QStringLiteral("Change Dirs"), QStringLiteral("Change Dirs"),
                      QStringLiteral("ChangeFolder"));
    tlbFTP->addButton(QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help"));
    tlbFTP->addButton(QStringLiteral("Close"), QStringLiteral("Close"), QStringLiteral("Close"),
                      QStringLiteral("Close"));
    ui::place(tlbFTP, 0, 0, 8850, 690);

    fraLocal = ui::make<QGroupBox>(this, "fraLocal", QStringLiteral("Local System"));
    ui::place(fraLocal, 120, 720, 4000, 4200);
    SSTab1 = ui::make<QWidget>(fraLocal, "SSTab1");
    ui::place(SSTab1, 90, 270, 3820, 3800);
    tabStrip = ui::make<ui::TabStrip>(SSTab1, "tabStrip");
    tabStrip->addTab(QStringLiteral("UploadManager"), QStringLiteral("Upload Manager"));
    tabStrip->addTab(QStringLiteral("LocalFolder"), QStringLiteral("Local Folder"));
    ui::place(tabStrip, 0, 0, 3820, 390);

    fraUploadFile = ui::make<QGroupBox>(SSTab1, "fraUploadFile");
    ui::place(fraUploadFile, 50, 400, 3720, 3350);
    picCombo = ui::make<QFrame>(fraUploadFile, "picCombo");
    picCombo->setFrameShape(QFrame::StyledPanel);
    picCombo->setAutoFillBackground(true);
    ui::place(picCombo, 90, 240, 3620, 330);
    imgCombo = ui::make<QLabel>(picCombo, "imgCombo");
    ui::place(imgCombo, 0, 0, 300, 330);
    lblCombo = ui::make<QLabel>(picCombo, "lblCombo");
    ui::place(lblCombo, 300, 0, 3050, 330);
    cmdCombo = ui::make<QToolButton>(picCombo, "cmdCombo");
    cmdCombo->setArrowType(Qt::DownArrow);
    ui::place(cmdCombo, 3350, 0, 270, 330);
    lvwUploadFiles = ui::make<ui::ListView>(fraUploadFile, "lvwUploadFiles");
    lvwUploadFiles->setMultiSelect(true);
    ui::place(lvwUploadFiles, 60, 630, 3660, 2600);
    // Serves as the drop-down part of the combo. Qt stacks later siblings on top, so the tree has
    // to be created after lvwUploadFiles in order to open over the list and not behind it.
    tvwCombo = ui::make<ui::TreeView>(fraUploadFile, "tvwCombo");
    tvwCombo->setImageList(m_icons);
    tvwCombo->setHeaderHidden(true);
    ui::place(tvwCombo, 90, 570, 3620, 2000);
    tvwCombo->hide();

    fraLocalFolder = ui::make<QGroupBox>(SSTab1, "fraLocalFolder");
    ui::place(fraLocalFolder, 50, 400, 3720, 3350);
    txtFolder = ui::make<QLineEdit>(fraLocalFolder, "txtFolder");
    ui::place(txtFolder, 90, 240, 3245, 330);
    cmdOpenFolder = ui::make<QPushButton>(fraLocalFolder, "cmdOpenFolder", QStringLiteral("..."));
    cmdOpenFolder->setToolTip(QStringLiteral("Open a local HTML file"));
    ui::place(cmdOpenFolder, 3335, 240, 375, 330);
    lsvDirs = ui::make<ui::ListView>(fraLocalFolder, "lsvDirs");
    lsvDirs->setMultiSelect(true);
    ui::place(lsvDirs, 60, 630, 3660, 2600);

    cmdSendFile = ui::make<QPushButton>(this, "cmdSendFile", QStringLiteral(">>"));
    cmdSendFile->setToolTip(QStringLiteral("send files to remote server"));
    ui::place(cmdSendFile, 4170, 2500, 375, 390);

    picSpliter = new FTPSplitter(this);
    ui::place(picSpliter, 4625, 720, 50, 4200);

    // txtRemotePath and lsvRemote are second pointers to the frame's own controls, taken so that
    // this window can lay them out, fill the path and watch for clicks.
    fraRemote = new FTPRemoteSite(*m_client, m_icons, this);
    txtRemotePath = fraRemote->txtRemotePath;
    lsvRemote = fraRemote->lsvRemote;
    ui::place(fraRemote, 4675, 720, 3975, 4200);
    ui::place(txtRemotePath, 100, 240, 3775, 330);
    ui::place(lsvRemote, 100, 630, 3775, 3470);
    // The send button reaches to the remote frame's edge: it stays above the frame rather than under its border.
    cmdSendFile->raise();

    lstLog = ui::make<QListWidget>(this, "lstLog");
    QFont logFont(QStringLiteral("Courier New"));
    logFont.setPointSizeF(8.25);
    lstLog->setFont(logFont);
    QPalette logPalette = lstLog->palette();
    logPalette.setColor(QPalette::Text, Qt::blue);
    logPalette.setColor(QPalette::Base, Qt::white);
    lstLog->setPalette(logPalette);
    ui::place(lstLog, 100, 4950, 8650, 900);

    stbStatus = ui::make<QStatusBar>(this, "stbStatus");

    connect(tlbFTP, &ui::Toolbar::buttonClick, this, &frmFTPClient::toolbarClick);
    connect(tabStrip, &ui::TabStrip::clicked, this, [this] { selectTab(tabStrip->selectedIndex()); });
    connect(cmdCombo, &QToolButton::clicked, this, [this] { tvwCombo->setVisible(!tvwCombo->isVisible()); });
    // A frame and labels have no clicked signal, so presses on the three parts are caught in
    // eventFilter, which makes them open the tree just as cmdCombo does.
    for (QWidget* w :
         {static_cast<QWidget*>(picCombo), static_cast<QWidget*>(imgCombo), static_cast<QWidget*>(lblCombo)})
        w->installEventFilter(this);
    // Mouse presses on an item view arrive at its viewport, not at the view, so the filter goes on
    // the viewports. A press on one of these closes an open profile tree.
    for (QWidget* w : {static_cast<QWidget*>(fraLocal), static_cast<QWidget*>(fraLocalFolder),
                       static_cast<QWidget*>(lsvDirs->viewport()), static_cast<QWidget*>(lvwUploadFiles->viewport()),
                       static_cast<QWidget*>(lsvRemote->viewport())})
        w->installEventFilter(this);
    // Key presses, unlike mouse presses, go to the view itself: this second filter is what lets
    // eventFilter see the Delete key.
    lvwUploadFiles->installEventFilter(this);
    txtFolder->installEventFilter(this);
    connect(tvwCombo, &ui::TreeView::nodeClick, this, &frmFTPClient::chooseNode);
    // The folder image follows the open or closed state. The test for the present image leaves
    // nodes with another one, such as profiles, untouched.
    connect(tvwCombo, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (auto* node = dynamic_cast<ui::Node*>(item); node && node->image() == QLatin1String("FolderOpen"))
            node->setImage(QStringLiteral("Folder"));
    });
    connect(tvwCombo, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        if (auto* node = dynamic_cast<ui::Node*>(item); node && node->image() == QLatin1String("Folder"))
            node->setImage(QStringLiteral("FolderOpen"));
    });
    connect(lsvDirs, &QTreeWidget::itemDoubleClicked, this, &frmFTPClient::localItemDoubleClicked);
    connect(lvwUploadFiles, &QTreeWidget::itemDoubleClicked, this, &frmFTPClient::uploadItemDoubleClicked);
    connect(lsvDirs, &ui::ListView::columnClick, this,
            [this](ui::ColumnHeader* column) { SortFTPListByColumn(*lsvDirs, column); });
    connect(cmdOpenFolder, &QPushButton::clicked, this, [this] {
        clsFileController files;
        txtFolder->setText(files.SelectFold(this, QStringLiteral("Select Folder")));
        addDirs(txtFolder->text());
    });
    connect(cmdSendFile, &QPushButton::clicked, this, &frmFTPClient::cmdSendFile_Click);

    connect(m_client.get(), &FTPClient::message, this, [this](const QString& text) { DisplayMessage(*lstLog, text); });
    // lstLog as the context object makes Qt drop the connection together with the list. The text
    // is added just as it comes, while the one above goes through DisplayMessage.
    connect(m_client.get(), &FTPClient::rawMessage, lstLog, [this](const QString& text) { lstLog->addItem(text); });
    connect(m_client.get(), &FTPClient::connectButtonEnabled, this,
            [this](bool on) { tlbFTP->setButtonEnabled(QStringLiteral("Connect"), on); });
    connect(m_client.get(), &FTPClient::disconnectButtonEnabled, this,
            [this](bool on) { tlbFTP->setButtonEnabled(QStringLiteral("Disconnect"), on); });
    connect(m_client.get(), &FTPClient::sendButtonEnabled, cmdSendFile, &QWidget::setEnabled);
    connect(m_client.get(), &FTPClient::uploadFinished, this, &frmFTPClient::uploadFinished);
    connect(m_client.get(), &FTPClient::logonFinished, this, &frmFTPClient::logonFinished);
}

// ---- Layout -----------------------------------------------------------------------------------------

void frmFTPClient::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Resize();
}

// Works outward from picSpliter, and each step reads sizes set just before it, so the order
// matters. At W = 8850 the bar stands at 8850 / 2 + 200 = 4625, which gives fraLocal 4195, SSTab1
// 4015, the page frames 3915 and the combo 3815 in width. fraRemote starts at 4675 and gets 8850 -
// 4675 - 200 = 3975. Pixel rounding can shift these a little.
void frmFTPClient::Resize() {
    try {
        const int W = ui::pixelsToTwips(width());
        const int H = ui::pixelsToTwips(height());
        ui::setTwWidth(tlbFTP, W);
        ui::setTwTop(picSpliter, ui::twTop(fraLocal));
        // The 2300 twips taken off cover the 720 above the panes, the 900 of the log and 680 below
        // it for the status bar. At H = 7485 the bar becomes 5185 tall, and the log then runs from
        // 720 + 5185 = 5905 to 6805.
        if (H > 2000)
            ui::setTwHeight(picSpliter, H - 2300);
        // Without a drag the bar goes back to just right of the middle. As the drag flag is
        // cleared below, a position set by dragging lasts until the window is next resized.
        if (!m_splitterDragged)
            ui::setTwLeft(picSpliter, W / 2 + 200);

        ui::setTwWidth(fraLocal, ui::twLeft(picSpliter) - 430);
        ui::setTwHeight(fraLocal, ui::twHeight(picSpliter) - 50);
        ui::setTwWidth(SSTab1, ui::twWidth(fraLocal) - 180);
        ui::setTwHeight(SSTab1, ui::twHeight(fraLocal) - 400);
        ui::setTwWidth(tabStrip, ui::twWidth(SSTab1));
        for (QWidget* frame : {static_cast<QWidget*>(fraUploadFile), static_cast<QWidget*>(fraLocalFolder)}) {
            ui::setTwWidth(frame, ui::twWidth(SSTab1) - 100);
            ui::setTwHeight(frame, ui::twHeight(SSTab1) - 450);
        }

        const int comboWidth = ui::twWidth(fraUploadFile) - 100;
        // Below this width the icon and the arrow would no longer fit side by side, so the combo
        // keeps the width it has. The parts inside are then laid out from that kept width.
        if (comboWidth >= ui::twWidth(imgCombo) + ui::twWidth(cmdCombo))
            ui::setTwWidth(picCombo, comboWidth);
        ui::setTwLeft(imgCombo, 0);
        ui::setTwLeft(lblCombo, ui::twWidth(imgCombo));
        ui::setTwWidth(lblCombo, std::max(0, ui::twWidth(picCombo) - ui::twWidth(imgCombo) - ui::twWidth(cmdCombo)));
        ui::setTwLeft(cmdCombo, ui::twLeft(lblCombo) + ui::twWidth(lblCombo));
        ui::setTwWidth(tvwCombo, ui::twWidth(picCombo));
        ui::setTwTop(tvwCombo, ui::twTop(picCombo) + ui::twHeight(picCombo));

        ui::setTwLeft(lvwUploadFiles, ui::twLeft(picCombo) - 30);
        ui::setTwWidth(lvwUploadFiles, ui::twWidth(picCombo) + 40);
        ui::setTwHeight(lvwUploadFiles, ui::twHeight(fraUploadFile) - ui::twHeight(picCombo) - 150);

        ui::setTwWidth(txtFolder, ui::twWidth(picCombo) - ui::twWidth(cmdOpenFolder));
        ui::setTwLeft(cmdOpenFolder, ui::twLeft(txtFolder) + ui::twWidth(txtFolder));
        ui::setTwLeft(lsvDirs, ui::twLeft(txtFolder) - 30);
        ui::setTwWidth(lsvDirs, ui::twWidth(picCombo) + 40);
        // Column headers count from 1. The test covers a list whose columns were not set up; the
        // name column otherwise gets half the list's width.
        if (lsvDirs->columnHeaders().count() > 0)
            lsvDirs->columnHeaders().item(1)->setWidth(ui::twWidth(lsvDirs) / 2);
        ui::setTwHeight(lsvDirs, ui::twHeight(lvwUploadFiles));
        // Both local lists get the same name column, so it doesn't jump when the user changes
        // pages.
        if (lvwUploadFiles->columnHeaders().count() > 0 && lsvDirs->columnHeaders().count() > 0)
            lvwUploadFiles->columnHeaders().item(1)->setWidth(lsvDirs->columnHeaders().item(1)->width());

        // At W = 8850 this is 120 + 4195 + 50 = 4365. The button is 375 wide and so ends at 4740,
        // past the remote frame's left edge at 4675, which is the overlap buildControls raises it
        // for.
        ui::setTwLeft(cmdSendFile, ui::twLeft(fraLocal) + ui::twWidth(fraLocal) + 50);

        ui::setTwTop(fraRemote, ui::twTop(fraLocal));
        ui::setTwLeft(fraRemote, ui::twLeft(picSpliter) + 50);
        if (W - ui::twLeft(fraRemote) - 200 > 0)
            ui::setTwWidth(fraRemote, W - ui::twLeft(fraRemote) - 200);
        ui::setTwHeight(fraRemote, ui::twHeight(fraLocal));
        if (ui::twWidth(fraRemote) - ui::twLeft(lsvRemote) - 100 > 0) {
            ui::setTwWidth(lsvRemote, ui::twWidth(fraRemote) - ui::twLeft(lsvRemote) - 100);
            if (lsvRemote->columnHeaders().count() > 0)
                lsvRemote->columnHeaders().item(1)->setWidth(ui::twWidth(lsvRemote) / 2);
        }
        if (ui::twHeight(fraRemote) - ui::twTop(lsvRemote) - 200 > 0)
            ui::setTwHeight(lsvRemote, ui::twHeight(fraRemote) - ui::twTop(lsvRemote) - 100);
        ui::setTwWidth(txtRemotePath, ui::twWidth(lsvRemote));

        if (H > 1550)
            ui::setTwTop(lstLog, ui::twTop(picSpliter) + ui::twHeight(picSpliter));
        if (W > 300)
            ui::setTwWidth(lstLog, W - 200);
        // Set in pixels from the bar's own size hint, unlike the twips above. The window is a
        // plain QWidget, not a QMainWindow, so nothing else would keep the status bar at the
        // bottom.
        stbStatus->setGeometry(0, height() - stbStatus->sizeHint().height(), width(), stbStatus->sizeHint().height());
    } catch (const std::exception&) {
        // A window too small for its parts keeps the layout it has.
    }
    // Stands after the try block so that a layout broken off by an exception still ends the drag
    // and restores the bar's colour.
    m_splitterDragged = false;
    static_cast<FTPSplitter*>(picSpliter)->paint(QPalette::Button);
}

// ---- Tabs and the profile chooser ---------------------------------------------------------------------

void frmFTPClient::selectTab(int index) {
    if (tabStrip->selectedIndex() != index)
        tabStrip->setSelectedIndex(index);
    // Tab 1 is the upload list and tab 2 the local folder; another index falls back to the upload
    // list. cmdSendFile_Click and DeleteUploadFiles rely on the same numbers.
    const bool upload = index != 2;
    fraUploadFile->setVisible(upload);
    fraLocalFolder->setVisible(!upload);
    // Only the shown page's controls take part in the Tab-key order.
    for (QWidget* w : {static_cast<QWidget*>(cmdCombo), static_cast<QWidget*>(lvwUploadFiles)})
        w->setFocusPolicy(upload ? Qt::StrongFocus : Qt::NoFocus);
    for (QWidget* w :
         {static_cast<QWidget*>(cmdOpenFolder), static_cast<QWidget*>(txtFolder), static_cast<QWidget*>(lsvDirs)})
        w->setFocusPolicy(upload ? Qt::NoFocus : Qt::StrongFocus);
}

// Turns the grid into a tree of two levels. A row with text in column 0 is a project, keyed by
// that text; a row with column 0 empty is a profile, with its project's key in the row data and
// its name in column 1. A project row has to come before its profiles, as a child is only taken
// under a parent already there.
void frmFTPClient::LoadProfileTree() {
    tvwCombo->nodes().clear();
    QString firstProfile;
    if (m_grdTree) {
        for (int row = m_grdTree->fixedRows(); row < m_grdTree->rows(); ++row) {
            // A row the tree cannot take (a repeated key, no project above it) is skipped.
            const QString project = m_grdTree->textMatrix(row, 0);
            if (!project.isEmpty()) {
                if (ui::Node* node = tvwCombo->nodes().tryAdd(project, project, QStringLiteral("FolderOpen")))
                    node->setExpanded(true);
            } else {
                // A profile's key is the project key and the profile name run together without a
                // separator: "Shop" and "Main" give "ShopMain". uploadItemDoubleClicked builds the
                // same key and Form_Unload stores it, so the form must change in all of them
                // together.
                const QString owner = m_grdTree->rowData(row).toString();
                const QString profile = m_grdTree->textMatrix(row, 1);
                if (tvwCombo->nodes().tryAddChild(owner, owner + profile, profile, kProfileType) &&
                    firstProfile.isEmpty())
                    firstProfile = owner + profile;
            }
        }
    }
    // The empty label is the signal by which refillUploadList shows the combo as empty, so it has
    // to be set before that call.
    if (tvwCombo->nodes().count() == 0) {
        lblCombo->setText({});
        m_profileChosen = false;
        refillUploadList();
        return;
    }
    // The choice falls on the remembered node if it still exists, then on the first profile, then
    // on the first node, which is a project without profiles. The remembered key can be a
    // project's as well as a profile's, since Form_Unload stores whichever is selected.
    const QString remembered = RegistryAPI::GetRegistryString(
        RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(), QStringLiteral("FTPUpload"), {});
    ui::Node* node = remembered.isEmpty() ? nullptr : tvwCombo->nodes().find(remembered);
    if (!node && !firstProfile.isEmpty())
        node = tvwCombo->nodes().find(firstProfile);
    if (!node)
        node = tvwCombo->nodes().item(1);
    tvwCombo->setSelectedItem(node);
    chooseNode(node);
}

// Used for clicks in the tree and for choices made by code. The project, the profile flag and the
// label have to be set before refillUploadList, which decides from them what to show. A null node
// just closes the tree.
void frmFTPClient::chooseNode(ui::Node* node) {
    tvwCombo->hide();
    if (!node)
        return;
    if (tvwCombo->selectedItem() != node)
        tvwCombo->setSelectedItem(node);
    // Only profiles have a parent in this tree, so having one is what tells a profile from a
    // project.
    if (ui::Node* project = node->parent()) {
        imgCombo->setPixmap(m_icons->icon(kProfileType).pixmap(16, 16));
        m_chosenProject = project->key();
        m_profileChosen = true;
        lblCombo->setText(project->text() + u'\\' + node->text());
    } else {
        imgCombo->setPixmap(m_icons->icon(QStringLiteral("Folder")).pixmap(16, 16));
        m_chosenProject = node->key();
        m_profileChosen = false;
        lblCombo->setText(node->text());
    }
    refillUploadList();
}

void frmFTPClient::hideTree() {
    tvwCombo->hide();
}

// Has three outcomes: an empty label leaves the list empty, a chosen project lists its profiles,
// and a chosen profile lists its queued files. m_profile is dropped first and made again only in
// the last case; SaveUploadFile does nothing without it, so no stored list is written while a
// project is shown.
void frmFTPClient::refillUploadList() {
    try {
        lvwUploadFiles->listItems().clear();
        m_profile.reset();
        QPalette palette = picCombo->palette();
        if (lblCombo->text().isEmpty()) {
            imgCombo->hide();
            palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Highlight));
            picCombo->setPalette(palette);
            return;
        }
        imgCombo->show();
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::HighlightedText));
        picCombo->setPalette(palette);
        ui::Node* selected = tvwCombo->selectedItem();
        if (!m_profileChosen) {
            if (ui::Node* project = tvwCombo->nodes().find(m_chosenProject)) {
                for (ui::Node* child = project->child(); child; child = child->next()) {
                    ui::ListItem* item = lvwUploadFiles->listItems().add(child->key(), child->text(), kProfileType);
                    item->setSubItem(1, kProfileType);
                }
            }
            return;
        }
        m_profile = std::make_unique<clsProfile>();
        m_profile->Project = m_chosenProject;
        m_profile->WebSite = selected ? selected->text() : QString();
        // Paths whose files no longer exist are left out of the view only; the stored list isn't
        // changed by showing it.
        for (const QString& path : m_profile->LoadFTPupLoad()) {
            const QFileInfo info(path);
            if (path.isEmpty() || !info.exists())
                continue;
            const bool page = IsWebPageFile(path);
            // The image key and the tag are more than display: setFileList picks the rows to send
            // by "WebFile" or "WinFile" and takes the path from the tag.
            ui::ListItem* item = lvwUploadFiles->listItems().add(path, path, page ? "WebFile" : "WinFile");
            item->setTag(path);
            item->setSubItem(1, page ? QStringLiteral("HTML File") : QStringLiteral("File"));
            // Whole kilobytes, rounded down but shown as at least 1: 5000 bytes give 4 and " 4Kb",
            // while 2047 bytes and an empty file both give "1Kb".
            const qint64 kb = info.size() / 1024;
            item->setSubItem(2, (kb > 1 ? u' ' + QString::number(kb) : QStringLiteral("1")) + QStringLiteral("Kb"));
            item->setSubItem(3, fileDate(info));
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmFTPClient_lblCombo_chnage error: ") + QString::fromLocal8Bit(e.what()));
    }
}

void frmFTPClient::uploadItemDoubleClicked() {
    // Only a profile row, present while a project is shown, leads anywhere: it opens that profile
    // as if it had been chosen in the tree. On a file row the double click does nothing.
    ui::ListItem* item = lvwUploadFiles->selectedItem();
    if (!item || item->subItem(1) != kProfileType)
        return;
    if (ui::Node* node = tvwCombo->nodes().find(m_chosenProject + item->text())) {
        tvwCombo->setSelectedItem(node);
        chooseNode(node);
    }
}

// Takes the selected entries off the list, not the files off the disk. It needs a chosen profile
// and the upload page in front.
void frmFTPClient::DeleteUploadFiles() {
    if (!m_profileChosen || tabStrip->selectedIndex() != 1)
        return;
    ui::ListItems& items = lvwUploadFiles->listItems();
    int lastRemoved = 0;
    QStringList removed;
    // Runs from the end because each removal renumbers the rows behind it. lastRemoved thus ends
    // as the lowest index removed: with rows 2 and 4 of 5 selected, 4 goes first, then 2, and the
    // row then selected at 2 is the former third. When only the last row, 5 of 5, goes, 5 exceeds
    // the 4 left and row 1 is selected.
    for (int i = items.count(); i >= 1; --i) {
        ui::ListItem* item = items.item(i);
        if (item->selected() && item->subItem(1) != kProfileType) {
            removed << item->text();
            items.remove(i);
            lastRemoved = i;
        }
    }
    if (items.count() > 0 && lastRemoved > 0) {
        // The entry now standing where the last removed one stood, else the first.
        const int index = lastRemoved <= items.count() ? lastRemoved : 1;
        lvwUploadFiles->clearSelection();
        items.item(index)->setSelected(true);
    }
    // Runs even if nothing was selected; the stored list is then still rewritten without the
    // entries whose files are gone.
    SaveUploadFile(removed, true);
}

// The stored list is read again and written without `removed`: what another window (the page creator, the meta tag
// editor) queued since the list was shown stays queued. `dropMissing` drops the entries whose files are gone too,
// as the list shows none of them.
void frmFTPClient::SaveUploadFile(const QStringList& removed, bool dropMissing) {
    if (!m_profile)
        return;
    try {
        NameCollection files;
        // The order of the stored list is kept, and a path stored twice is written back once,
        // because files already contains it the second time.
        for (const QString& path : m_profile->LoadFTPupLoad()) {
            const bool gone = dropMissing && (path.isEmpty() || !QFileInfo::exists(path));
            if (!gone && !removed.contains(path) && !files.contains(path))
                files.add(path, path);
        }
        if (!m_profile->SaveFTPupLoad(files))
            ShowProfileSaveFailure(*m_profile, QStringLiteral("The FTP upload list"), QStringLiteral("FTP Client"),
                                   this);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmFTPClient_SaveUploadFile error: ") + QString::fromLocal8Bit(e.what()));
    }
}

// ---- Local folder -------------------------------------------------------------------------------------

void frmFTPClient::addDirs(const QString& StartingDir) {
    QString folder = StartingDir;
    if (folder.isEmpty())
        return;
    if (const qsizetype bracket = folder.indexOf(u'['); bracket >= 0)
        folder = folder.left(bracket).trimmed();
    const auto notAccessible = [&] {
        ui::msgBox(messageText("Msg104", folder + QStringLiteral(" is not accessible.\r\n\r\nThe device is not ready."),
                               {folder}),
                   platform::vbCritical, QStringLiteral("Error"), 0, this);
    };
    // Tested before the list is touched, so a folder that can't be opened leaves the former
    // listing and its tag in place. An empty argument has already returned without a message.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        notAccessible();
        return;
    }
    try {
        // Entry paths are made by plain joining, so the slash has to be there. The tag holds the
        // folder really listed, and Form_Unload stores that rather than what may stand typed but
        // unopened in txtFolder.
        if (!folder.endsWith(u'/'))
            folder += u'/';
        // Paired with the call after the catch block, which runs after an exception too; otherwise
        // a failed listing would leave the control without repainting.
        lsvDirs->setRedraw(false);
        lsvDirs->setProperty("tag", folder);
        lsvDirs->listItems().clear();
        const QDir dir(folder);
        // NoDot drops "." but lets ".." through, which becomes the row for going up. Hidden and
        // system entries are listed as well.
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDot, QDir::Name);
        for (const QFileInfo& info : entries) {
            if (info.fileName() == QLatin1String("..")) {
                // cleanPath resolves the "..": "/srv/site/" gives "/srv", which then gets its
                // slash back. From "/srv/" it gives "/", which already ends in one and is left
                // alone.
                QString parent = QDir::cleanPath(folder + QStringLiteral(".."));
                if (!parent.endsWith(u'/'))
                    parent += u'/';
                ui::ListItem* item = lsvDirs->listItems().add(parent, QStringLiteral(" .."), QStringLiteral("Up"));
                item->setTag(parent);
                // The type "Folder" makes a double click open the row like other folders, while
                // its image "Up" keeps it out of what setFileList collects.
                item->setSubItem(1, QStringLiteral("Folder"));
            } else if (info.isDir()) {
                const QString path = folder + info.fileName();
                ui::ListItem* item = lsvDirs->listItems().add(path, u' ' + info.fileName(), QStringLiteral("Folder"));
                item->setTag(path);
                item->setSubItem(1, QStringLiteral("Folder"));
                item->setSubItem(3, fileDate(info));
            } else {
                const QString path = folder + info.fileName();
                const bool page = IsWebPageFile(info.fileName());
                ui::ListItem* item = lsvDirs->listItems().add(path, info.fileName(), page ? "WebFile" : "WinFile");
                item->setTag(path);
                item->setSubItem(1, page ? QStringLiteral("HTML File") : QStringLiteral("File"));
                const qint64 kb = info.size() / 1024;
                item->setSubItem(2,
                                 kb <= 1 ? QStringLiteral("1KB") : u' ' + QString::number(kb) + QStringLiteral("KB"));
                item->setSubItem(3, fileDate(info));
            }
        }
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("addDirs_Error: ") + QString::fromLocal8Bit(e.what());
        ui::msgBox(text, platform::vbCritical, QStringLiteral("Error"), 0, this);
        WriteErrorLog(text);
    }
    lsvDirs->setRedraw(true);
}

// Folders are opened in place and the box follows. A file goes through cmdSendFile_Click, with its
// connection checks, and so sends whatever is selected in the list.
void frmFTPClient::localItemDoubleClicked() {
    ui::ListItem* item = lsvDirs->selectedItem();
    if (!item)
        return;
    if (item->subItem(1) == QLatin1String("Folder") && !item->tag().isEmpty()) {
        const QString folder = item->tag();
        txtFolder->setText(folder);
        addDirs(folder);
    } else {
        cmdSendFile_Click();
    }
}

// ---- Sending ------------------------------------------------------------------------------------------

bool frmFTPClient::setFileList(ui::ListView* source, QStringList* files) {
    // Replaces the contents of files and returns whether it found something to send. Selected
    // folders, the ".." row and profile rows are passed over, because their images are not file
    // images; a selection of these alone sends nothing.
    files->clear();
    const ui::ListItems& items = source->listItems();
    for (int i = 1; i <= items.count(); ++i) {
        const ui::ListItem* item = items.item(i);
        if (item->selected() &&
            (item->smallIcon() == QLatin1String("WebFile") || item->smallIcon() == QLatin1String("WinFile")))
            *files << item->tag();
    }
    return !files->isEmpty();
}

void frmFTPClient::cmdSendFile_Click() {
    // Pressed during the logon, the upload waits for its end (and goes where its folder change lands).
    const bool loggingOn = m_client->isLoggingOn();
    if (!m_client->isConnected() && !loggingOn) {
        ui::msgBox(
            messageText("Msg101", QStringLiteral("FTP Connection seems closed, Please re-connect and try again !")),
            platform::vbInformation, QStringLiteral("FTP Client"), 0, this);
        return;
    }
    // During a logon the path isn't tested, as the folder is only settled when the logon ends.
    if (!loggingOn && m_client->gszRemotePath.isEmpty()) {
        ui::msgBox(
            messageText("Msg103", QStringLiteral("Invalid remote path, please change the remote path and try again.")),
            platform::vbInformation, QStringLiteral("FTP Client"), 0, this);
        return;
    }
    ui::ListView* source = tabStrip->selectedIndex() == 2 ? lsvDirs : lvwUploadFiles;
    QStringList files;
    if (!setFileList(source, &files))
        return;
    if (source == lvwUploadFiles) {
        // Keeps the user from choosing another profile in the combo while the run is on, since
        // removeSentFromUploadList works on the profile then shown. uploadFinished enables it
        // again, whether the run completed or not.
        picCombo->setEnabled(false);
        // Added to rather than replaced, so files from more than one send before the next
        // uploadFinished are all remembered. That handler empties the list.
        m_runFromUploadList << files;
    }
    // Comes last so that the combo and m_runFromUploadList are already in order should the client
    // report the end from within this call.
    m_client->StartUpload(files);
}

// After a run that sent every file: the files it sent from the upload list leave the list and the profile's stored
// list, whatever is selected now.
void frmFTPClient::removeSentFromUploadList() {
    // Only files that were sent from the upload page count. A file sent from the local folder page
    // stays queued, even if the profile's list holds the same path.
    QStringList sent;
    for (const QString& path : m_client->sentFiles())
        if (m_runFromUploadList.contains(path))
            sent << path;
    if (sent.isEmpty() || !m_profileChosen)
        return;
    ui::ListItems& items = lvwUploadFiles->listItems();
    for (int i = items.count(); i >= 1; --i) {
        const ui::ListItem* item = items.item(i);
        if (item->subItem(1) != kProfileType && sent.contains(item->tag()))
            items.remove(i);
    }
    // Passing false keeps entries whose files are missing at the moment; only the sent ones leave
    // the stored list here.
    SaveUploadFile(sent, false);
}

// The sent files are removed before m_runFromUploadList is cleared, as the removal depends on it.
// A run that did not complete removes nothing, not even files that had gone up before it stopped,
// so the whole selection can be sent again.
void frmFTPClient::uploadFinished(bool completed) {
    if (completed)
        removeSentFromUploadList();
    m_runFromUploadList.clear();
    picCombo->setEnabled(true);
    updateButtons();
    // The box comes after the client's step is over; a window that closed meanwhile said it already.
    if (!completed && !m_client->uploadError().isEmpty() && !m_unloaded)
        QTimer::singleShot(0, this, [this, error = m_client->uploadError()] {
            // Asked a second time because the window can be closed between the end of the upload
            // and the timer's turn. The error was captured by value, so later changes in the
            // client don't alter the text shown.
            if (!m_unloaded)
                ui::msgBox(error, platform::vbExclamation, QStringLiteral("FTP Client"), 0, this);
        });
}

void frmFTPClient::ConnectSite() {
    // One session at a time: Connect is greyed while one is there or starting.
    if (m_client->isConnected() || m_client->isLoggingOn())
        return;
    {
        // The inner block destroys the dialog before the logon begins. The answers are read from
        // the client's own fields afterwards, so nothing is needed from the dialog itself.
        frmFTPLogin login(*m_client, this);
        login.showModal();
    }
    if (m_client->m_sLogin != QLatin1String("OK"))
        return;
    // Reached only when the login was confirmed, so a cancelled dialog leaves the log of the last
    // session readable.
    lstLog->clear();
    m_client->setConnected(false);
    m_client->setPendingRemotePath(m_client->gszRemotePath);
    txtRemotePath->setText(m_client->gszRemotePath);
    m_client->FTPLogon(m_client->m_sFTPHost, m_client->m_sFTPUserName, m_client->m_sFTPPassword, 15,
                       m_client->m_nFTPPort);
    updateButtons();
}

void frmFTPClient::logonFinished(bool loggedOn) {
    updateButtons();
    // A failed logon is said in the server's words; the parts the logon could not delete are named, and the user
    // may end the tries for them (only a Yes does).
    const QString error = loggedOn ? QString() : m_client->logonError();
    const QString notice = m_client->leftoverNotice();
    if (m_unloaded || (error.isEmpty() && notice.isEmpty()))
        return;
    // Error and notice are copied into the lambda and shown once this handler has returned, so no
    // modal box runs inside the client's signal. The notice can appear after a successful logon
    // too, on its own.
    QTimer::singleShot(0, this, [this, error, notice] {
        if (m_unloaded)
            return;
        if (!error.isEmpty())
            ui::msgBox(error, platform::vbExclamation, QStringLiteral("FTP Client"), 0, this);
        if (notice.isEmpty())
            return;
        const int answer = ui::msgBox(notice + QStringLiteral("\r\n\r\nStop trying to delete them?"),
                                      platform::vbYesNo + platform::vbExclamation + platform::vbDefaultButton2,
                                      QStringLiteral("FTP Client"), 0, this);
        if (answer == platform::vbYes)
            m_client->forgetLeftovers();
    });
}

void frmFTPClient::updateButtons() {
    // A logon under way counts as a session: Connect is greyed and Disconnect can break the logon
    // off.
    const bool session = m_client->isConnected() || m_client->isLoggingOn();
    tlbFTP->setButtonEnabled(QStringLiteral("Connect"), !session);
    tlbFTP->setButtonEnabled(QStringLiteral("Disconnect"), session);
    // Depends on uploading alone, not on a connection. Pressed without one, the button leads to
    // the message in cmdSendFile_Click that explains what is missing.
    cmdSendFile->setEnabled(!m_client->isUploading());
}

QString frmFTPClient::exitNotice() const {
    // An empty result means that no file is on its way and there is nothing to warn of.
    if (m_client->uploadingFile().isEmpty())
        return {};
    // Both values go into a single arg call. With chained calls, a file name that itself contains
    // "%2" would have the account put into it.
    return QStringLiteral("The file \"%1\" is being sent to %2. Exiting stops it; what went up of it stays on the "
                          "server and is deleted at the next logon to this account.")
        .arg(RemoteFileName(m_client->uploadingFile()), m_client->account());
}

void frmFTPClient::stopForExit() {
    Form_Unload();
    // The exit question promised a deletion at the next logon; where the part could not be noted, say so now.
    if (m_client->partLeftUnnoted())
        ui::msgBox(m_client->uploadError(), platform::vbOKOnly | platform::vbExclamation, QStringLiteral("FTP Client"),
                   0, this);
}

void frmFTPClient::stopForTheEnd() {
    // Read before Form_Unload, which closes the connections and so ends the upload, while the
    // error text is read after it. The outcome goes to the error log without a box that would wait
    // for an answer.
    const bool uploading = m_client->isUploading();
    Form_Unload();
    if (uploading && !m_client->uploadError().isEmpty())
        WriteErrorLog(QStringLiteral("FTP upload stopped as the program ended: ") + m_client->uploadError());
}

void frmFTPClient::toolbarClick(const QString& key) {
    if (key == QLatin1String("Connect")) {
        ConnectSite();
    } else if (key == QLatin1String("Disconnect")) {
        m_client->DisconnectSite();
    } else if (key == QLatin1String("ChangeDir") || key == QLatin1String("ChangeFolder")) {
        fraRemote->PromptRemotePath();
    } else if (key == QLatin1String("Refresh")) {
        fraRemote->RefreshRemoteList();
    } else if (key == QLatin1String("Help")) {
        if (CheckHelpFile())
            ui::Help::showTopic(380);
    } else if (key == QLatin1String("Close")) {
        close();
    }
}

// ---- Events -------------------------------------------------------------------------------------------

bool frmFTPClient::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on the combo is consumed either way, but opens or closes the tree only while the
        // combo is enabled, so an upload from the list can't be disturbed here. A press on another
        // watched widget closes the tree and then goes on to that widget.
        if (watched == picCombo || watched == imgCombo || watched == lblCombo) {
            if (picCombo->isEnabled())
                tvwCombo->setVisible(!tvwCombo->isVisible());
            return true;
        }
        hideTree();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == lvwUploadFiles && key == Qt::Key_Delete) {
            DeleteUploadFiles();
            return true;
        }
        // Key_Return is the main key and Key_Enter the one on the number pad. The event ends here,
        // so the key only lists the typed folder.
        if (watched == txtFolder && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            addDirs(txtFolder->text());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmFTPClient::showEvent(QShowEvent* event) {
    // Shown again after a close: the connection is as that close left it, and the next close ends it again.
    m_unloaded = false;
    updateButtons();
    QWidget::showEvent(event);
}

void frmFTPClient::closeEvent(QCloseEvent* event) {
    // Has to be read first, because Form_Unload stops the upload and sets m_unloaded. With
    // m_unloaded already set, an earlier call has done the work and no box is due.
    const bool stopping = !m_unloaded && m_client->isUploading();
    Form_Unload();
    // Closing stopped the upload: the user is told what stayed of it.
    if (stopping && !m_client->uploadError().isEmpty())
        ui::msgBox(m_client->uploadError(), platform::vbExclamation, QStringLiteral("FTP Client"), 0, this);
    QWidget::closeEvent(event);
}

// Reached from closeEvent, stopForExit, stopForTheEnd and the destructor, often more than once for
// one window; the flag lets the first call do the work until showEvent clears it.
void frmFTPClient::Form_Unload() {
    if (m_unloaded)
        return;
    // Set before the connections are closed, so that uploadFinished and logonFinished, if
    // signalled by the closing, hold back their own boxes. The callers report what is left to say.
    m_unloaded = true;
    // The upload stops before anything else is stored: its part is noted, whatever the settings' writes do.
    m_client->CloseConnections();
    // An empty key is stored when nothing is selected, and LoadProfileTree treats that as nothing
    // remembered.
    ui::Node* selected = tvwCombo->selectedItem();
    RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                  QStringLiteral("FTPLocalFolder"), RegistryAPI::REG_SZ,
                                  lsvDirs->property("tag").toString());
    RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                  QStringLiteral("FTPUpload"), RegistryAPI::REG_SZ,
                                  selected ? selected->key() : QString());
}

} // namespace vl
