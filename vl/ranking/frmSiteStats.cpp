/*
 * Logs in to a site statistics service in an embedded browser on one tab, and on the other walks
 * the local folders to insert or remove a tracking code in ticked files. The login boxes belong to
 * the bound profile: setProfile saves them under the old one and Prepare loads the new one's, so
 * Prepare must follow before anything saves again; the destructor saves a last time. The folder
 * tree is read lazily: an empty placeholder row stands for unread subfolders until
 * fgTree_BeforeCollapse has ShowFolders replace it. The current tree row decides the file list,
 * whose item keys are the paths that the insert and remove commands work on.
 */
#include "vl/ranking/frmSiteStats.h"

#include "platform/BusyPointer.h"
#include "platform/DataProtection.h"
#include "platform/DateTime.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TextLimit.h"
#include "platform/web/Browsers.h"
#include "platform/web/WebBrowser.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsURL.h"
#include "vl/projects/frmProfile.h"
#include "vl/ranking/ServiceSettings.h"
#include "vl/ranking/frmToolTitleBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace vl {

using namespace platform::ui;
using platform::describe;
using CollapsedState = OutlineGrid::CollapsedState;

namespace {

// Counts characters. buildControls sets a byte limit beside it, and a password has to keep to
// both.
constexpr int kMaxSiteStatsPassword = 127;

const QString kSection = QStringLiteral("frmSiteStats");
constexpr int kHelpTopic = 520;

// Design measures in twips.
constexpr int kViewerWidth = 15;
constexpr int kPictureWidth = 330;
// The tab bar ends at 450 + 360 = 810 twips, which is where Resize starts the two tab pages.
constexpr int kTabTop = 450;
constexpr int kTabBarHeight = 360;
constexpr int kSplitterBarWidth = 50;
constexpr int kTrackingHeight = 1950;

// One entry per line of the description, an empty string being a blank line; Form_Load joins them.
// They are read as Latin-1, so other characters would come out wrong.
const char* const kDescription[] = {
    "To run a successful web site, you need to know... ",
    "",
    "   Where are my web visitors coming from?",
    "   What are they searching for?",
    "   How are they using my site?",
    "",
    "Orvel SiteStats allows you to track your web site statistics by getting the information you need, including:",
    "",
    "   Reliable web traffic reporting, live on the web",
    "   Real-time traffic monitoring, 24 hours a day",
    "   Reporting weekly and monthly traffic, by email",
};

// Makes a label that serves as a picture button. A label has no clicked signal, so the click
// exists only if the eventFilter of `filter` handles the mouse release: a new picture needs its
// own branch there.
QLabel* picture(QWidget* parent, QObject* filter, const QString& name, QStyle::StandardPixmap icon,
                const QString& toolTip) {
    auto* label = make<QLabel>(parent, name);
    label->setPixmap(QApplication::style()->standardIcon(icon).pixmap(20, 20));
    label->setAlignment(Qt::AlignCenter);
    label->setToolTip(toolTip);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(filter);
    return label;
}

QPixmap standardPicture(QStyle::StandardPixmap icon) {
    return QApplication::style()->standardIcon(icon).pixmap(16, 16);
}

} // namespace

// The pictures come first because Form_Load puts them into the tree through ShowDrives. A browser
// passed in is reparented in buildControls and is then deleted with the window.
frmSiteStats::frmSiteStats(platform::web::WebBrowser* browser, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSiteStats"));
    wbsSiteStats = browser ? browser : platform::web::makeWebBrowser();
    // Kept as members rather than made on demand: fgTree_BeforeCollapse recognises an open or
    // closed folder by the picture's cacheKey, which copies of one pixmap share but a newly made
    // pixmap need not.
    m_imgFolderOpen = standardPicture(QStyle::SP_DirOpenIcon);
    m_imgFolderClose = standardPicture(QStyle::SP_DirClosedIcon);
    m_imgComputer = standardPicture(QStyle::SP_ComputerIcon);
    m_imgDrive = standardPicture(QStyle::SP_DriveHDIcon);
    buildControls();
    resize(twipsToPixels(QSize(8235, 7215)));
    Form_Load();
}

frmSiteStats::~frmSiteStats() {
    // The text boxes can still be read here, since Qt deletes child widgets only later, in the
    // base class destructor. It must come before the profile is released, because saveLogin does
    // nothing without one.
    saveLogin();
    m_oProfile.reset();
}

void frmSiteStats::buildControls() {
    m_titleBar = BuildToolTitleBar(this, QStringLiteral("Site Stats"));
    imgCorner = m_titleBar.imgCorner;
    imgTitleBar = m_titleBar.imgTitleBar;
    lblFormTitle = m_titleBar.lblFormTitle;
    imgHelp = m_titleBar.imgHelp;
    cmdHelp = m_titleBar.cmdHelp;
    picSpliterViewer = m_titleBar.picSpliterViewer;

    sstSiteStats = make<TabStrip>(this, QStringLiteral("sstSiteStats"));
    // Tabs are numbered from 1 in the order they are added: Account is 1 and Tracking is 2, the
    // number sstSiteStats_Click tests for.
    sstSiteStats->addTab(QStringLiteral("Account"), QStringLiteral("My Account"));
    sstSiteStats->addTab(QStringLiteral("Tracking"), QStringLiteral("Add Tracking Code"));
    // The pages are siblings of the tab strip, not its children, so the strip does not switch
    // them; sstSiteStats_Click shows one and hides the other.
    tabAccount = make<QWidget>(this, QStringLiteral("tabAccount"));
    tabTracking = make<QWidget>(this, QStringLiteral("tabTracking"));

    // ---- My Account ----
    lblUserName = make<QLabel>(tabAccount, QStringLiteral("lblUserName"), QStringLiteral("User name:"));
    txtUsername = make<QLineEdit>(tabAccount, QStringLiteral("txtUsername"));
    lblPassword = make<QLabel>(tabAccount, QStringLiteral("lblPassword"), QStringLiteral("Password:"));
    txtPassword = make<QLineEdit>(tabAccount, QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdLogin = button(tabAccount, QStringLiteral("cmdLogin"), QStringLiteral("&Log In"),
                      QStringLiteral("Login to your account"));
    cmdSignup = button(tabAccount, QStringLiteral("cmdSignup"), QStringLiteral("&Free Trial"),
                       QStringLiteral("Sign up an account for free trial"));
    chkAutoLogin =
        make<QCheckBox>(tabAccount, QStringLiteral("chkAutoLogin"), QStringLiteral("Auto Login to my account"));
    imgBack = picture(tabAccount, this, QStringLiteral("imgBack"), QStyle::SP_ArrowBack,
                      QStringLiteral("Move to previous page"));
    imgHome = picture(tabAccount, this, QStringLiteral("imgHome"), QStyle::SP_DirHomeIcon,
                      QStringLiteral("Go to Orvel Site Stats home page"));
    imgForward = picture(tabAccount, this, QStringLiteral("imgForward"), QStyle::SP_ArrowForward,
                         QStringLiteral("Forward to next page"));
    // The browser and fraDescription get the same rectangle in Resize. The frame is created after
    // the browser joins the page, so it lies on top, and its filled background covers the browser
    // until the frame is hidden.
    wbsSiteStats->setParent(tabAccount);
    wbsSiteStats->setObjectName(QStringLiteral("wbsSiteStats"));
    fraDescription = make<QFrame>(tabAccount, QStringLiteral("fraDescription"));
    fraDescription->setFrameShape(QFrame::Box);
    fraDescription->setAutoFillBackground(true);
    lblDescription = make<QLabel>(fraDescription, QStringLiteral("lblDescription"));
    lblDescription->setTextFormat(Qt::PlainText);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgSiteStats = make<QLabel>(fraDescription, QStringLiteral("imgSiteStats"));
    imgSiteStats->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(48, 48));

    // ---- Add Tracking Code ----
    fraAddTracking = make<QFrame>(tabTracking, QStringLiteral("fraAddTracking"));
    fraAddTracking->setFrameShape(QFrame::Box);
    lblCodeInstallerTitle = wrappedLabel(
        fraAddTracking, QStringLiteral("lblCodeInstallerTitle"),
        QStringLiteral("Once you've sign up your account, you need to insert the SiteStats tracking code script to "
                       "the web pages for which you wish to track the traffic statistics. Please enter your Site "
                       "Tracking Code and the web site you want to track  below, browse your file folder, and check "
                       "the web page file you want to track then click the 'Insert Code' button."));
    lblSiteNumber = make<QLabel>(fraAddTracking, QStringLiteral("lblSiteNumber"), QStringLiteral("Site Number:"));
    txtSiteNumber = make<QLineEdit>(fraAddTracking, QStringLiteral("txtSiteNumber"));
    Label1 = make<QLabel>(fraAddTracking, QStringLiteral("Label1"), QStringLiteral("Web Site:"));
    txtDomain = make<QLineEdit>(fraAddTracking, QStringLiteral("txtDomain"), QStringLiteral("http://"));
    txtDomain->setText(QStringLiteral("http://"));
    // The boxes are saved into the profile's file, which reads a value back as at most kMaxProfileValue
    // characters; a password is stored protected, which a 127-character one still fits (fewer characters
    // beyond the Basic Multilingual Plane, which take more bytes).
    for (QLineEdit* box : {txtUsername, txtSiteNumber, txtDomain})
        platform::ui::limitCharacters(box, kMaxProfileValue);
    // Two limits at once, characters and bytes: characters that take more bytes can reach the
    // second limit before the first.
    platform::ui::limitCharacters(txtPassword, kMaxSiteStatsPassword, platform::kMaxProtectedPasswordBytes);
    cmdInsert = button(fraAddTracking, QStringLiteral("cmdInsert"), QStringLiteral("&Insert Code"),
                       QStringLiteral("Insert tracking code to your web page"));
    cmdRemove = button(fraAddTracking, QStringLiteral("cmdRemove"), QStringLiteral("&Remove Code"),
                       QStringLiteral("Remove tracking code to your web page"));
    fraFolder = make<QFrame>(tabTracking, QStringLiteral("fraFolder"));
    fraFolder->setFrameShape(QFrame::Box);
    fgTree = make<OutlineGrid>(fraFolder, QStringLiteral("fgTree"));
    picSpliterVertical = make<QFrame>(fraFolder, QStringLiteral("picSpliterVertical"));
    picSpliterVertical->setCursor(Qt::SizeHorCursor);
    picSpliterVertical->setAutoFillBackground(true);
    // The splitter is a plain frame; its dragging is done entirely in eventFilter.
    picSpliterVertical->installEventFilter(this);
    lblDir = make<QLabel>(fraFolder, QStringLiteral("lblDir"));
    // Plain text keeps a folder name that contains markup characters from being read as rich text.
    lblDir->setTextFormat(Qt::PlainText);
    lvwFiles = make<ListView>(fraFolder, QStringLiteral("lvwFiles"));
    m_fileIcons = new ImageList(this);
    // The two keys are the icon names ShowFiles gives its rows.
    m_fileIcons->add(QStringLiteral("HTMLFile"), QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon));
    m_fileIcons->add(QStringLiteral("WinFile"), QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    lvwFiles->setSmallIcons(m_fileIcons);
    lvwFiles->setCheckboxes(true);

    using platform::web::WebBrowser;
    connect(sstSiteStats, &TabStrip::clicked, this, [this] { sstSiteStats_Click(); });
    connect(cmdLogin, &QPushButton::clicked, this, [this] { cmdLogin_Click(); });
    connect(txtUsername, &QLineEdit::returnPressed, this, [this] { cmdLogin_Click(); });
    connect(txtPassword, &QLineEdit::returnPressed, this, [this] { cmdLogin_Click(); });
    connect(cmdSignup, &QPushButton::clicked, this, [this] { cmdSignup_Click(); });
    connect(cmdInsert, &QPushButton::clicked, this, [this] { cmdInsert_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(wbsSiteStats, &WebBrowser::CommandStateChange, this, [this](int command, bool enable) {
        if (command == platform::web::CSC_NAVIGATEFORWARD)
            m_bCanGoForward = enable;
        else if (command == platform::web::CSC_NAVIGATEBACK)
            m_bCanGoBack = enable;
    });
    // `cancel` is a reference into the grid's own call, so the handler has to run inside the emit.
    // A queued call would come too late to refuse the change.
    connect(
        fgTree, &OutlineGrid::beforeCollapse, this,
        [this](int row, CollapsedState state, bool& cancel) {
            fgTree_BeforeCollapse(row, state == CollapsedState::Collapsed, cancel);
        },
        Qt::DirectConnection);
    connect(fgTree, &OutlineGrid::rowColChange, this, [this] { ShowFiles(); });
    connect(fgTree, &OutlineGrid::dblClick, this, [this] { fgTree_DblClick(); });
    // Ticking a row also makes it the only selected one: the loop selects the ticked row and
    // deselects the others. List items are counted from 1.
    connect(lvwFiles, &ListView::itemCheck, this, [this](ListItem* item, bool) {
        for (int i = 1; i <= lvwFiles->listItems().count(); ++i)
            lvwFiles->listItems().item(i)->setSelected(lvwFiles->listItems().item(i) == item);
    });
}

// The order matters: InitFolderViews sets up the column that ShowDrives fills, and the language is
// loaded before m_sTitle is read. An exception is logged and skips the remaining steps, but the
// window stays open.
void frmSiteStats::Form_Load() {
    try {
        sstSiteStats->setSelectedIndex(1);
        // Called directly so that the visible page and the focus policies agree with the tab from
        // the start, without relying on a click.
        sstSiteStats_Click();
        m_splitLeft = -kViewerWidth;
        picSpliterVertical->setBackgroundRole(QPalette::Button);
        QStringList lines;
        for (const char* line : kDescription)
            lines << QString::fromLatin1(line);
        lblDescription->setText(lines.join(QStringLiteral("\r\n")));
        InitFolderViews();
        ShowDrives();
        if (!g_oLanguage().isEnglish())
            g_oLanguage().LoadRes(this);
        m_sTitle = message(QStringLiteral("Msg101"), QStringLiteral("Site Stats"));
        wbsSiteStats->Navigate(QStringLiteral("about:blank"));
        // The navigation pictures stay hidden until cmdLogin_Click shows them.
        imgBack->hide();
        imgHome->hide();
        imgForward->hide();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSiteStats_Form_Load error: ") + describe(e));
    }
}

void frmSiteStats::InitFolderViews() {
    // Without fixed rows and columns the numbering starts with the data, so row 0 is the "My
    // Computer" row and column 0 holds the texts and pictures.
    fgTree->setFixedRows(0);
    fgTree->setFixedCols(0);
    fgTree->setCols(1);
    fgTree->setRows(0);
    lvwFiles->columnHeaders().clear();
    // Starting widths only. Resize shares out the list's width again once it finds these three
    // columns, so a fourth one would need a change there.
    lvwFiles->columnHeaders().add(QStringLiteral("Name"), QStringLiteral("Name"), 2400);
    lvwFiles->columnHeaders().add(QStringLiteral("Size"), QStringLiteral("Size"), 1200);
    lvwFiles->columnHeaders().add(QStringLiteral("Modified"), QStringLiteral("Modified"), 1200);
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setBold(true);
    lblDir->setFont(font);
    lblDir->setFrameShape(QFrame::Box);
    QPalette palette = lblDir->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    // The window colour is what autoFillBackground paints, so the path label gets the same
    // background as the tree.
    palette.setColor(QPalette::Window, fgTree->palette().color(QPalette::Base));
    lblDir->setPalette(palette);
    lblDir->setAutoFillBackground(true);
    lblDir->clear();
}

// ---- Profile and login --------------------------------------------------------------------------------

void frmSiteStats::saveLogin() {
    if (!m_oProfile || m_oProfile->Project.isEmpty() || m_oProfile->WebSite.isEmpty())
        return;
    if (!m_oProfile->SaveSiteStats(txtUsername->text(), txtPassword->text(), txtSiteNumber->text(),
                                   chkAutoLogin->isChecked() ? 1 : 0, txtDomain->text()))
        ShowProfileSaveFailure(*m_oProfile, QStringLiteral("The site statistics login"), m_sTitle, this);
}

void frmSiteStats::setProfile(std::shared_ptr<clsProfile> profile) {
    // The boxes still show the old profile's login: it is saved there, not under the new one.
    saveLogin();
    m_oProfile = std::move(profile);
}

// Rebuilds the caption from m_sTitle and the profile's web site, for example "Site Stats -
// mysite". Prepare uses it as well, so the caption is right after a change of profile too.
void frmSiteStats::ProfileRenamed() {
    if (m_oProfile)
        lblFormTitle->setText(m_sTitle + QStringLiteral(" - ") + m_oProfile->WebSite);
}

// Fills the boxes from the bound profile and then either logs in or blanks the browser. An
// exception is logged, and the boxes not yet reached keep their old text.
void frmSiteStats::Prepare() {
    if (!m_oProfile)
        return;
    try {
        // These start empty so that a profile without a project or web site name clears the boxes,
        // instead of leaving the previous profile's login in them.
        QString userName;
        QString password;
        QString siteNumber;
        QString trackingSite;
        qint16 autoLogin = 0;
        if (!m_oProfile->Project.isEmpty() && !m_oProfile->WebSite.isEmpty())
            m_oProfile->LoadSiteStats(userName, password, siteNumber, autoLogin, &trackingSite);
        txtDomain->setText(trackingSite.isEmpty() ? QStringLiteral("http://") : trackingSite);
        txtUsername->setText(userName);
        txtPassword->setText(password);
        txtSiteNumber->setText(siteNumber);
        // saveLogin writes 1 or 0; on the way back any value above 0 counts as ticked.
        chkAutoLogin->setChecked(autoLogin > 0);
        ProfileRenamed();
        // Both values are tested first because cmdLogin_Click answers an empty box with a message
        // and moves the focus, which must not happen merely by opening a profile. In the other
        // case the blank page takes away what the previous profile had open.
        if (chkAutoLogin->isChecked() && !userName.isEmpty() && !password.isEmpty())
            cmdLogin_Click();
        else
            wbsSiteStats->Navigate(QStringLiteral("about:blank"));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSiteStats_Prepare error: ") + describe(e));
    }
}

void frmSiteStats::MoveSpliter(int x) {
    // The bar stands two of its widths left of x, in twips: 3000 gives 2970. Resize passes the
    // stored value on, so the position survives a change of size.
    m_splitLeft = x - 2 * kViewerWidth;
    picSpliterViewer->move(twipsToPixels(m_splitLeft), picSpliterViewer->y());
}

// Reached from the button, from Enter in either box and from Prepare's automatic login. The user
// name is checked first, so with both boxes empty only that message appears.
void frmSiteStats::cmdLogin_Click() {
    if (txtUsername->text().isEmpty()) {
        showMessage(message(QStringLiteral("Msg102"), QStringLiteral("Please enter your user name.")));
        txtUsername->setFocus();
        return;
    }
    if (txtPassword->text().isEmpty()) {
        showMessage(message(QStringLiteral("Msg103"), QStringLiteral("Please enter your password.")));
        txtPassword->setFocus();
        return;
    }
    // Hiding the description uncovers the browser, which has the same rectangle underneath.
    fraDescription->hide();
    imgBack->show();
    imgHome->show();
    imgForward->show();
    // The address holds the password: it goes to the browser and nowhere else.
    wbsSiteStats->Navigate(SiteStatsLoginAddress(txtUsername->text(), txtPassword->text()));
}

void frmSiteStats::cmdSignup_Click() {
    fraDescription->hide();
    wbsSiteStats->Navigate(ServiceSettings::StatsHomePage());
}

// Home and the trial button lead to the same page, so a change to cmdSignup_Click changes both.
void frmSiteStats::imgHome_Click() {
    cmdSignup_Click();
}

void frmSiteStats::imgBack_Click() {
    // The flag is the last state the browser reported through CommandStateChange; it is false
    // until the first report.
    if (m_bCanGoBack)
        wbsSiteStats->GoBack();
}

void frmSiteStats::imgForward_Click() {
    if (m_bCanGoForward)
        wbsSiteStats->GoForward();
}

void frmSiteStats::sstSiteStats_Click() {
    // Any index other than 2, including no selection, shows the account page, so one of the two
    // pages is always visible.
    const bool account = sstSiteStats->selectedIndex() != 2;
    tabAccount->setVisible(account);
    tabTracking->setVisible(!account);
    // Controls of the hidden page give up the keyboard focus altogether and get it back when their
    // tab is chosen.
    const Qt::FocusPolicy trackingFocus = account ? Qt::NoFocus : Qt::StrongFocus;
    for (QWidget* control : std::initializer_list<QWidget*>{fgTree, lvwFiles, cmdInsert, cmdRemove, txtSiteNumber})
        control->setFocusPolicy(trackingFocus);
    // The browser may take the focus only on its own tab and once the description no longer covers
    // it. isHidden asks about the frame's own state; isVisible would also be false merely because
    // a parent is hidden.
    wbsSiteStats->setFocusPolicy(account && fraDescription->isHidden() ? Qt::StrongFocus : Qt::NoFocus);
}

// ---- Folder tree and file list ------------------------------------------------------------------------

void frmSiteStats::ShowDrives() {
    try {
        // Besides saving repaints, this tells fgTree_BeforeCollapse to ignore what happens during
        // the filling. Without it, collapsing the new rows could already start reading folders.
        fgTree->setRedraw(false);
        fgTree->setRows(0);
        fgTree->addItem(QStringLiteral("My Computer"));
        fgTree->setIsSubtotal(0, true);
        fgTree->setRowOutlineLevel(0, 0);
        fgTree->setCellPicture(0, 0, m_imgComputer);
        for (const LocalDrive& drive : LocalDrives()) {
            // Taken before the row is added, the row count is the index the new row will get.
            const int row = fgTree->rows();
            fgTree->addItem(drive.text);
            fgTree->setIsSubtotal(row, true);
            fgTree->setRowOutlineLevel(row, 1);
            fgTree->setCellPicture(row, 0, m_imgDrive);
            fgTree->setRowData(row, drive.path);
            // The placeholder gives the drive a child, so that it can be expanded before its
            // folders are read. It must have neither text nor row data, since
            // fgTree_BeforeCollapse knows it by exactly that.
            fgTree->addItem(QString());
            fgTree->setIsSubtotal(row + 1, true);
            fgTree->setRowOutlineLevel(row + 1, 2);
        }
        fgTree->outline(1);
        fgTree->setRow(0);
        fgTree->setRedraw(true);
    } catch (const std::exception& e) {
        // Needed on the failure path as well: with redrawing left off, fgTree_BeforeCollapse would
        // return at once for each row and no folder would ever load.
        fgTree->setRedraw(true);
        WriteErrorLog(QStringLiteral("frmSiteStas_ShowDrives error: ") + describe(e));
    }
}

// Runs before a row opens or closes. It swaps the folder picture and, on the first opening, puts
// the real subfolders in place of the placeholder.
void frmSiteStats::fgTree_BeforeCollapse(int row, bool collapsing, bool& cancel) {
    // The program's own filling runs with redrawing off and must not load folders.
    if (!fgTree->redraw())
        return;
    try {
        // No row belongs to this event, so there is nothing to open or close.
        if (row < 0) {
            cancel = true;
            return;
        }
        // Comparing cache keys tells which picture the row carries. The computer and drive
        // pictures match neither folder picture, so those rows keep theirs.
        const qint64 picture = fgTree->cellPicture(row, 0).cacheKey();
        // Closing changes the picture only; the rows below stay in the tree, and the next opening
        // finds them without reading the disk.
        if (collapsing) {
            if (picture == m_imgFolderOpen.cacheKey())
                fgTree->setCellPicture(row, 0, m_imgFolderClose);
            return;
        }
        if (picture == m_imgFolderClose.cacheKey())
            fgTree->setCellPicture(row, 0, m_imgFolderOpen);
        // True only while the row directly below is the placeholder, as a row for a real folder
        // has both a name and a path. Once it has been replaced, opening the row again reads
        // nothing.
        if (row + 1 < fgTree->rows() && fgTree->isSubtotal(row) && fgTree->textMatrix(row + 1, 0).isEmpty() &&
            fgTree->rowData(row + 1).toString().isEmpty()) {
            // Removed first, because ShowFolders inserts from row + 1 on and the placeholder would
            // otherwise end up after the new folders.
            fgTree->removeItem(row + 1);
            ShowFolders(row);
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSiteStats_fgTree_BeforeCollapse error: ") + describe(e));
    }
}

// Inserts the folders of `row` directly below it, one level deeper. For row 1 with A, which has
// subfolders, and B, which has none, A goes to row 2, A's placeholder to row 3 and B to row 4;
// `nodes` then holds 2 and 4.
void frmSiteStats::ShowFolders(int row) {
    const QString path = fgTree->rowData(row).toString();
    bool ok = false;
    const QStringList folders = SubFolders(path, &ok);
    if (!ok)
        return;
    // Keeps fgTree_BeforeCollapse from reacting when the new rows are collapsed below, which would
    // otherwise call back into the loading.
    fgTree->setRedraw(false);
    {
        const platform::BusyPointer busy;
        const int level = fgTree->rowOutlineLevel(row) + 1;
        int at = row + 1;
        QList<int> nodes;
        for (const QString& name : folders) {
            try {
                // A root path already ends with a slash: "/" and "home" give "/home", while
                // "/home" and "docs" give "/home/docs".
                const QString full = path.endsWith(u'/') ? path + name : path + u'/' + name;
                fgTree->addItem(name, at);
                fgTree->setIsSubtotal(at, true);
                fgTree->setRowOutlineLevel(at, level);
                fgTree->setCellPicture(at, 0, m_imgFolderClose);
                fgTree->setRowData(at, full);
                nodes << at;
                ++at;
                // Looks only one level further, to decide whether the folder can be opened. A
                // folder without subfolders gets no child row.
                if (HasSubFolders(full)) {
                    fgTree->addItem(QString(), at);
                    fgTree->setIsSubtotal(at, true);
                    fgTree->setRowOutlineLevel(at, level + 1);
                    ++at;
                }
            } catch (const std::exception&) {
                // A folder that cannot be shown is left out; the others still are.
            }
        }
        // Done in a second pass, when all rows and their levels are in place. The stored indices
        // are still right, because each insertion went below the rows already noted.
        for (const int node : nodes)
            fgTree->setIsCollapsed(node, CollapsedState::Collapsed);
    }
    fgTree->setRedraw(true);
    fgTree->setRow(row);
}

// Opens a closed row or closes an open one. Rows without a path, such as "My Computer", are left
// alone.
void frmSiteStats::fgTree_DblClick() {
    const int row = fgTree->row();
    if (row < 0 || fgTree->rowData(row).toString().isEmpty())
        return;
    fgTree->setIsCollapsed(row, fgTree->isCollapsed(row) == CollapsedState::Collapsed ? CollapsedState::Expanded
                                                                                      : CollapsedState::Collapsed);
}

void frmSiteStats::ShowFiles() {
    // Cleared before any test, so a row without a path or a folder that cannot be read leaves an
    // empty list and not the files of the previous folder.
    lvwFiles->listItems().clear();
    const int row = fgTree->row();
    if (row < 0)
        return;
    const QString path = fgTree->rowData(row).toString();
    if (path.isEmpty())
        return;
    lblDir->setText(u' ' + (path.endsWith(u'/') ? path : path + u'/'));
    bool ok = false;
    const QList<FolderFile> files = FolderFiles(path, &ok);
    if (!ok)
        return;
    const platform::BusyPointer busy;
    for (const FolderFile& file : files) {
        try {
            // The last five characters cover both endings: "a.htm" and "a.html" match in any case,
            // while "a.shtml" ends in "shtml" and does not. This chooses the icon only; what may
            // be edited without a question is decided by ConfirmWebPage.
            const bool page = file.path.right(5).contains(QLatin1String(".htm"), Qt::CaseInsensitive);
            // The full path is the item's key, and InsertCode and RemoveCode open the file by it.
            // The displayed name would not be enough.
            ListItem* item = lvwFiles->listItems().add(file.path, file.name,
                                                       page ? QStringLiteral("HTMLFile") : QStringLiteral("WinFile"));
            item->setSubItem(1, FileSizeText(file.size));
            item->setSubItem(2, platform::formatShortDate(file.modified.date()));
        } catch (const std::exception&) {
            // A file that cannot be listed is left out.
        }
    }
}

// ---- Tracking code ------------------------------------------------------------------------------------

QString frmSiteStats::BuildTrackingCode() const {
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the namespace's function.
    return vl::BuildTrackingCode(txtDomain->text(), txtSiteNumber->text());
}

// Returns true for a web page file without asking; for others the user's Yes decides. Only
// insertion asks, removal does not.
bool frmSiteStats::ConfirmWebPage(const QString& path) {
    if (IsWebPageFile(path))
        return true;
    const QString question = message(QStringLiteral("Msg104"),
                                     QStringLiteral("File '") + path +
                                         QStringLiteral("' is not a valid web page file, do you want to continue?"),
                                     {path});
    return msgBox(question, platform::vbYesNo | platform::vbInformation, m_sTitle) == platform::vbYes;
}

// Tells the user why a file was not changed. Results without a case of their own, success among
// them, pass silently, so a new failure value in TrackingEdit needs a case here to be noticed.
void frmSiteStats::reportEdit(TrackingEdit result, const QString& path, const QString& error) {
    // Passes the path and the error along with each text, so that a translated message can use
    // them even where the English one names no error.
    const auto tell = [&](const char* key, const QString& english) {
        showMessage(message(QLatin1String(key), english, {path, error}));
    };
    const QString file = QStringLiteral("File '") + path + QStringLiteral("' was left unchanged: ");
    switch (result) {
    case TrackingEdit::OrphanStart:
        tell("Msg105", file + QStringLiteral("it holds the start of a tracking code block without its end. Please "
                                             "mend or remove that part by hand and try again."));
        break;
    case TrackingEdit::TooLarge:
        // arg applies to the literal alone, before the path is joined on, so a "%1" within a file
        // name is not replaced. The division drops any fraction of a megabyte.
        tell("Msg106", file + QStringLiteral("it is larger than %1 MB.").arg(kMaxTrackedPageBytes / (1024 * 1024)));
        break;
    case TrackingEdit::NotText:
        tell("Msg107", file + QStringLiteral("it is not a text page in the Western (Windows-1252) character set."));
        break;
    case TrackingEdit::ReadOnly:
        tell("Msg108", file + QStringLiteral("it is read-only."));
        break;
    case TrackingEdit::ReadFailed:
    case TrackingEdit::WriteFailed:
        tell("Msg109", file + error + u'.');
        break;
    default:
        break;
    }
}

// Handles its own exceptions, so that one bad file does not end the loop in cmdInsert_Click.
void frmSiteStats::InsertCode(ListItem* row) {
    try {
        QString error;
        const QString path = row->key();
        // `error` is filled by the inner call and received by reportEdit as a reference, so the
        // order in which the arguments are evaluated does not matter. Taken by value, it could be
        // copied while still empty.
        reportEdit(InsertTrackingCodeInFile(path, BuildTrackingCode(), &error), path, error);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSiteStats_InsertCode error: ") + describe(e));
    }
}

void frmSiteStats::RemoveCode(ListItem* row) {
    try {
        QString error;
        const QString path = row->key();
        reportEdit(RemoveTrackingCodeFromFile(path, &error), path, error);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSiteStats_RemoveCode error: ") + describe(e));
    }
}

// Goes through the listed files of the current folder only, since ShowFiles empties the list on a
// change of row. Answering No skips that one file and the loop goes on.
void frmSiteStats::cmdInsert_Click() {
    const platform::BusyPointer busy;
    for (int i = 1; i <= lvwFiles->listItems().count(); ++i) {
        ListItem* row = lvwFiles->listItems().item(i);
        // The question comes only for ticked rows, as the right side is not evaluated for the
        // others.
        if (row->checked() && ConfirmWebPage(row->key()))
            InsertCode(row);
    }
}

// Unlike insertion it starts without a question, whatever the file's type.
void frmSiteStats::cmdRemove_Click() {
    const platform::BusyPointer busy;
    for (int i = 1; i <= lvwFiles->listItems().count(); ++i) {
        ListItem* row = lvwFiles->listItems().item(i);
        if (row->checked())
            RemoveCode(row);
    }
}

// ---- Texts, help, mouse -------------------------------------------------------------------------------

QString frmSiteStats::message(const QString& key, const QString& english, const QStringList& values) const {
    return g_oLanguage().LoadResMessage(kSection, key, english, values);
}

void frmSiteStats::showMessage(const QString& prompt) const {
    msgBox(prompt, platform::vbInformation, m_sTitle);
}

void frmSiteStats::cmdHelp_Click() {
    if (CheckHelpFile())
        Help::showTopic(kHelpTopic);
}

// Serves the splitter between tree and files and the picture labels. True means the event was used
// up here; the rest goes to the base class.
bool frmSiteStats::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picSpliterVertical) {
        // The filter sees every event of the splitter; only the mouse events below use this.
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        // The event type is tested first: for anything but a mouse event the cast above gives
        // null, and `mouse` must not be touched.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_bMoving = true;
            picSpliterVertical->setBackgroundRole(QPalette::Dark);
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_bMoving) {
            // The position is relative to the bar itself, so it is added to the bar's own x: a bar
            // at 200 with the pointer at 15 moves to 215. Only the bar moves during the drag.
            picSpliterVertical->move(picSpliterVertical->x() + mouse->position().toPoint().x(),
                                     picSpliterVertical->y());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_bMoving) {
            picSpliterVertical->setBackgroundRole(QPalette::Button);
            // Now the tree and the file list follow: Resize reads the bar's position and lays out
            // both sides around it.
            Resize();
            m_bMoving = false;
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // The pictures act on release, so their other events go straight to the base class.
    if (event->type() != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    if (watched == imgHelp) {
        cmdHelp->setFocus();
        cmdHelp_Click();
    } else if (watched == imgBack) {
        imgBack_Click();
    } else if (watched == imgForward) {
        imgForward_Click();
    } else if (watched == imgHome) {
        imgHome_Click();
    } else {
        return QWidget::eventFilter(watched, event);
    }
    return true;
}

// ---- Layout -------------------------------------------------------------------------------------------

void frmSiteStats::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Resize();
}

// Lays out the whole window in twips, after a change of size and at the end of a splitter drag. An
// exception is logged, and the controls not yet reached keep their old places.
void frmSiteStats::Resize() {
    try {
        int width = pixelsToTwips(this->width());
        int height = pixelsToTwips(this->height());
        // Gets the real size, before the minimum is applied, so the title bar follows the window
        // even when it is very small.
        PlaceToolTitleBar(m_titleBar, width, height, m_splitLeft, kViewerWidth);
        // Below the smallest size the rest keeps the places it had there.
        width = qMax(width, 8115 + 200);
        height = qMax(height, 4500);

        // For a window of 8235 by 7215 the width is raised to 8315, which makes the pages 8115
        // wide; they start at 810 and are 7215 - 150 - 810 = 6255 high.
        const int tabWidth = width - 200;
        const int pageTop = kTabTop + kTabBarHeight;
        const int pageHeight = height - 150 - pageTop;
        place(sstSiteStats, 100, kTabTop, tabWidth, kTabBarHeight);
        place(tabAccount, 100, pageTop, tabWidth, pageHeight);
        place(tabTracking, 100, pageTop, tabWidth, pageHeight);

        // My Account: the login rows, then the description frame over the browser.
        place(lblUserName, 140, 165, 1150, 255);
        place(txtUsername, 1320, 120, 2000, 315);
        place(lblPassword, 3480, 165, 1000, 255);
        place(txtPassword, 4500, 120, 1800, 315);
        place(cmdLogin, 1320, 540, 1300, 375);
        place(cmdSignup, 2720, 540, 1300, 375);
        place(chkAutoLogin, 4500, 580, 2700, 300);
        const int frameWidth = tabWidth - 280;
        const int frameTop = 1050;
        const int frameHeight = qMax(0, pageHeight - 150 - frameTop);
        // Leaves room at the right for the three pictures and their gaps. With a frame 7835 wide
        // this is 140 + 7835 - 1320 = 6655, and the last picture ends at 7945, inside the frame's
        // right edge at 7975.
        int backLeft = 140 + frameWidth - 4 * kPictureWidth;
        // The password box ends at 4500 + 1800 = 6300; the pictures never start closer to it than
        // 50 twips.
        backLeft = qMax(backLeft, 4500 + 1800 + 50);
        place(imgBack, backLeft, 120, kPictureWidth, 315);
        place(imgHome, backLeft + kPictureWidth + 150, 120, kPictureWidth, 315);
        place(imgForward, backLeft + 2 * (kPictureWidth + 150), 120, kPictureWidth, 315);
        place(fraDescription, 140, frameTop, frameWidth, frameHeight);
        place(lblDescription, 150, 150, qMax(0, frameWidth - 300), 3000);
        place(imgSiteStats, 150, 3250, 900, 900);
        // The same rectangle as fraDescription, so the page appears exactly where the description
        // was.
        place(wbsSiteStats, 140, frameTop, frameWidth, frameHeight);

        // Add Tracking Code: the code frame, then the folder frame below it.
        place(fraAddTracking, 140, 120, frameWidth, kTrackingHeight);
        place(lblCodeInstallerTitle, 100, 90, qMax(0, frameWidth - 200), 960);
        place(lblSiteNumber, 100, 1160, 1250, 255);
        place(txtSiteNumber, 1400, 1120, 1500, 315);
        place(Label1, 3100, 1160, 900, 255);
        place(txtDomain, 4050, 1120, qMax(1500, frameWidth - 4150), 315);
        place(cmdInsert, 1400, 1500, 1500, 345);
        place(cmdRemove, 3050, 1500, 1500, 345);
        // The folder frame starts at 120 + 1950 + 50 = 2120. With a page 6255 high, 6255 - 150 -
        // 2120 = 3985 remain for it.
        const int folderTop = 120 + kTrackingHeight + 50;
        const int folderHeight = pageHeight - 150 - folderTop;
        if (folderHeight > 0)
            place(fraFolder, 140, folderTop, frameWidth, folderHeight);
        // Read back from the frame, so the controls inside fit the height it really has.
        const int folderBottom = pixelsToTwips(fraFolder->height());
        // The bar's own position is the only record of where the user dragged it. Zero or less
        // means it was never placed or was dragged past the left edge, and the default 2800
        // applies.
        int splitLeft = pixelsToTwips(picSpliterVertical->x());
        if (splitLeft <= 0)
            splitLeft = 2800;
        const int treeHeight = qMax(0, folderBottom - 100 - 100);
        // With the bar at 2800 the tree runs from 100 to 2780, which leaves 20 twips before the
        // bar. The list starts 20 after it, at 2870.
        place(fgTree, 100, 100, qMax(0, splitLeft - 120), treeHeight);
        place(picSpliterVertical, splitLeft, 100, kSplitterBarWidth, treeHeight);
        const int listLeft = splitLeft + kSplitterBarWidth + 20;
        const int listWidth = qMax(0, frameWidth - 100 - listLeft);
        place(lblDir, listLeft, 100, listWidth, 285);
        // Starts below the path label, at 100 + 285 + 50 = 435, and like the tree ends 100 twips
        // above the frame's bottom.
        place(lvwFiles, listLeft, 100 + 285 + 50, listWidth, qMax(0, folderBottom - 100 - 435));
        // Holds back 350 twips of the list's width. A list of 4865 leaves 4515, which is split
        // into 2257, 1128 and 1128.
        const int nameWidth = qMax(0, listWidth - 350);
        // The columns exist only after InitFolderViews, so a layout that runs earlier must not ask
        // for them.
        if (lvwFiles->columnHeaders().count() == 3) {
            // Half, a quarter and a quarter: all three columns fit the list.
            lvwFiles->columnHeaders().item(1)->setWidth(nameWidth / 2);
            lvwFiles->columnHeaders().item(2)->setWidth(nameWidth / 4);
            lvwFiles->columnHeaders().item(3)->setWidth(nameWidth / 4);
        }
        // 80 twips narrower than the grid itself, which was given splitLeft - 120; the limit at 0
        // covers a bar dragged close to the left edge.
        fgTree->setColWidth(0, qMax(0, splitLeft - 200));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSiteStats_resize_Error: ") + describe(e));
    }
}

} // namespace vl
