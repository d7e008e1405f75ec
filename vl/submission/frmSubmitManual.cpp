/*
 * Lets the user submit a site to search engines by hand: a tree of engines on the left, tabs with
 * the account and the site's data below it, and a browser on the right that opens the chosen
 * engine's page. Prepare loads the profile's accounts, completes their engines with page addresses
 * and tips, and fills the tree from them. A click on a node first writes the edited boxes back to
 * the engine shown so far, then shows the new one; the page mode, set by the toolbar, decides
 * which of its addresses is opened. The accounts reach the profile's file on Save and on closing.
 */
#include "vl/submission/frmSubmitManual.h"

#include "platform/DataProtection.h"
#include "platform/ui/Build.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TextLimit.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "platform/web/BrowserExtensions.h"
#include "platform/web/Browsers.h"
#include "platform/web/WebBrowser.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsURL.h"
#include "vl/projects/frmProfile.h"
#include "vl/projects/modManualEngines.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <type_traits>

namespace vl {

using platform::describe;
using platform::ui::make;
using platform::ui::Node;
using platform::ui::pixelsToTwips;
using platform::ui::twipsToPixels;

namespace {

constexpr int kMaxAccountPassword = 127;

constexpr int kHelpToolbar = 450;
constexpr int kHelpPicture = 1290;
// ReszieForm enlarges a lower window to this height before it lays anything out.
constexpr int kMinHeightTwips = 2500;
// Panels count from 1. This one shows the address or the reason for a blank page; the progress bar
// lies over panel 2.
constexpr int kStatusAddress = 1;

// The design size and the splitters' start places, in twips.
constexpr int kDesignWidth = 10800;
constexpr int kDesignHeight = 7800;
constexpr int kVerticalSplitterLeft = 3900;
constexpr int kSplitterThickness = 60;
constexpr int kHorizontalSplitterTop = 2800;

// The tree's group of an engine kind, "" for a kind the tree knows no group for.
QString groupCaption(const QString& engineType) {
    // The caption doubles as the group's key in the tree, so two kinds with the same caption would
    // share one group.
    if (engineType.compare(QStringLiteral("Eng"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Free Manual Submit Engines");
    if (engineType.compare(QStringLiteral("PPC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Pay Per Click Engines");
    if (engineType.compare(QStringLiteral("PPI"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Pay Per Inclusion Engines");
    return {};
}

// Read-only boxes keep the button face, as the original's locked boxes did; their text stays selectable.
void makeReadOnly(QWidget* box) {
    // Qt paints the inside of text boxes in the Base colour, so giving it the button colour makes
    // the box look locked. The two box classes have no common setReadOnly, hence the casts below;
    // another kind of widget would get the colour alone.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setReadOnly(true);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(box))
        text->setReadOnly(true);
}

// The frame is filled with its Window colour because autoFillBackground is set on it. The role is
// read from the frame's own palette, where Dark and Button stay untouched, so painting with Button
// after a drag brings the usual look back.
void paintSplitter(QFrame* splitter, QPalette::ColorRole role) {
    QPalette palette = splitter->palette();
    palette.setColor(QPalette::Window, palette.color(role));
    splitter->setPalette(palette);
}

} // namespace

// ---- Building ---------------------------------------------------------------------------------------

frmSubmitManual::frmSubmitManual(platform::web::WebBrowser* browser, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmSubmitManual"));
    setWindowTitle(QStringLiteral("Manual Submit"));
    // Without tracking, Qt reports mouse moves only while a button is held, and mouseMoveEvent
    // could not reset the pointer.
    setMouseTracking(true);
    // A browser passed in is used as it is, and null makes a new one; either way the window
    // becomes its parent and owns it. It must exist before buildControls, because the toolbar's
    // extension buttons are given the browser.
    wbsSubmit = browser ? browser : platform::web::makeWebBrowser();
    wbsSubmit->setParent(this);
    wbsSubmit->setObjectName(QStringLiteral("wbsSubmit"));
    buildControls();
    connectBrowser();
    // A resize event that comes before Form_Load is done has no effect on the layout, since
    // ReszieForm waits for m_bLoaded.
    resize(twipsToPixels(kDesignWidth), twipsToPixels(kDesignHeight));
    platform::ui::centerForm(this);
    Form_Load();
}

frmSubmitManual::~frmSubmitManual() = default;

// Creates the controls, most of them with provisional places. Final positions come from
// ReszieForm, which reads the two splitters' positions, so those are the start values that matter
// here.
void frmSubmitManual::buildControls() {
    buildToolbar();

    // Behind the left pane: it only takes the focus for help.
    cmdHelp = make<QPushButton>(this, "cmdHelp");
    // The width counts even though the button is hidden: ResizeLeftForm uses it to set the
    // question mark 16 pixels in from the right.
    cmdHelp->setGeometry(0, 0, 16, 16);
    cmdHelp->setFocusPolicy(Qt::ClickFocus);

    fraLeft = make<QFrame>(this, "fraLeft");
    fraLeft->setAutoFillBackground(true);

    lblEngine = make<QLabel>(fraLeft, "lblEngine", QStringLiteral("Manual Submit Engines:"));
    imgHelp = make<QLabel>(fraLeft, "imgHelp");
    imgHelp->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16));
    imgHelp->setCursor(Qt::PointingHandCursor);
    // A label sends no click signal, so the press on the picture is caught in eventFilter.
    imgHelp->installEventFilter(this);

    tvwEngine = make<platform::ui::TreeView>(fraLeft, "tvwEngine");
    connect(tvwEngine, &platform::ui::TreeView::nodeClick, this, [this](Node* node) { tvwEngine_NodeClick(node); });

    picSpliterHorizon = make<QFrame>(fraLeft, "picSpliterHorizon");
    picSpliterHorizon->setAutoFillBackground(true);
    picSpliterHorizon->setCursor(Qt::SizeVerCursor);
    // The top edge set here decides how the left pane is divided between tree and tabs. Layout
    // adjusts the width and leaves the top alone, which then changes by dragging.
    picSpliterHorizon->setGeometry(0, twipsToPixels(kHorizontalSplitterTop), twipsToPixels(kVerticalSplitterLeft),
                                   twipsToPixels(kSplitterThickness));
    picSpliterHorizon->installEventFilter(this);

    buildTabs();

    picSpliterVertical = make<QFrame>(this, "picSpliterVertical");
    picSpliterVertical->setAutoFillBackground(true);
    picSpliterVertical->setCursor(Qt::SizeHorCursor);
    // The left edge is the width of the left pane; the height of 100 lasts until the first layout.
    picSpliterVertical->setGeometry(twipsToPixels(kVerticalSplitterLeft), 0, twipsToPixels(kSplitterThickness), 100);
    picSpliterVertical->installEventFilter(this);

    staManualSubmit = make<platform::ui::StatusBar>(this, "staManualSubmit");
    staManualSubmit->addPanel({}, 200);
    staManualSubmit->setPanelSpring(kStatusAddress, true);
    staManualSubmit->addPanel({}, 160);
    pgrManual = new QProgressBar;
    pgrManual->setObjectName(QStringLiteral("pgrManual"));
    pgrManual->setTextVisible(false);
    staManualSubmit->placeOver(pgrManual, 2);
}

void frmSubmitManual::buildToolbar() {
    tlbManu = make<platform::ui::Toolbar>(this, "tlbManu");
    // The key is what tlbManu_ButtonClick tests, and it may differ from the caption: the button
    // that reads "Submit" has the key "New".
    struct Button {
        const char* key;
        const char* caption;
        const char* toolTip;
    };
    static const Button kButtons[] = {
        {"New", "Submit", "Submit a new web site"},     {"Login", "Login", "Login to your account for update or renew"},
        {"Save", "Save", "Save Login Details"},         {"Home", "Home", "Go to search engine home page"},
        {"Back", "Back", "Back to previous page"},      {"Forward", "Forward", "Forward to next page"},
        {"Stop", "Stop", "Stop current connection"},    {"Refresh", "Refresh", "Refresh current page"},
        {"Help", "Help", "Help for manual submission"}, {"Close", "Close", "Close Submit Window"},
    };
    for (const Button& b : kButtons)
        tlbManu->addButton(QString::fromLatin1(b.key), QString::fromLatin1(b.caption), QString::fromLatin1(b.toolTip));
    connect(tlbManu, &platform::ui::Toolbar::buttonClick, this,
            [this](const QString& key) { tlbManu_ButtonClick(key); });
    // The registered browser extensions' buttons follow the window's own.
    platform::web::addExtensionButtons(tlbManu, wbsSubmit);
}

void frmSubmitManual::buildTabs() {
    // The strip draws just the tabs. The contents are four separate frames, and TabEngine_Click
    // shows the one with the same position, so tabs and frames must be added in the same order.
    TabEngine = make<platform::ui::TabStrip>(fraLeft, "TabEngine");
    TabEngine->addTab(QStringLiteral("Login"), QStringLiteral("Login"));
    TabEngine->addTab(QStringLiteral("siteInfo"), QStringLiteral("SiteInfo"));
    TabEngine->addTab(QStringLiteral("SiteURL"), QStringLiteral("SiteURL"));
    TabEngine->addTab(QStringLiteral("SubmitTips"), QStringLiteral("SubmitTips"));
    // The strip receives its own mouse moves, so the window has to watch them here to reset the
    // pointer; tracking makes them arrive without a pressed button.
    TabEngine->installEventFilter(this);
    TabEngine->setMouseTracking(true);

    static const char* const kFrameCaptions[] = {"Login", "Title", "SiteURLs", "Submit Tips"};
    for (int i = 0; i < 4; ++i) {
        auto* frame = make<QFrame>(fraLeft, "fraTab", {}, i + 1);
        frame->setAccessibleName(QString::fromLatin1(kFrameCaptions[i]));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setAutoFillBackground(true);
        fraTab[i] = frame;
    }

    int row = 0;
    // Puts a caption and its box on the next row of a frame, stores both in the members passed in,
    // and advances the shared row number. At 15 twips to the pixel, row 2 starts at 8 + 2 * 26 =
    // 60, with the caption 3 pixels lower to line up with the text in the box.
    auto addRow = [&row](QFrame* frame, QLabel*& label, const char* labelName, const char* caption, auto*& box,
                         const char* boxName) {
        label = make<QLabel>(frame, QString::fromLatin1(labelName), QString::fromLatin1(caption));
        // The box gets the type its member is declared with. The expression inside decltype is not
        // evaluated, so the pointer need not be set yet.
        box = make<std::remove_reference_t<decltype(*box)>>(frame, QString::fromLatin1(boxName));
        const int top = twipsToPixels(120) + row * 26;
        label->setGeometry(twipsToPixels(120), top + 3, twipsToPixels(1200), 20);
        box->setGeometry(twipsToPixels(1320), top, twipsToPixels(1800), 22);
        ++row;
    };
    addRow(fraTab[0], lblLoginName, "lblLoginName", "Login Name:", txtLoginName, "txtLoginName");
    addRow(fraTab[0], lblPassword, "lblPassword", "Password:", txtPassword, "txtPassword");
    addRow(fraTab[0], lblLastUpdate, "lblLastUpdate", "Last Update:", txtLastUpdate, "txtLastUpdate");
    addRow(fraTab[0], lblExpireDate, "lblExpireDate", "Expire Date:", txtEpireDate, "txtEpireDate");
    addRow(fraTab[0], lblRenewal, "lblRenewal", "Renewal Status:", txtRenewwal, "txtRenewwal");
    addRow(fraTab[0], lblCost, "lblCost", "Cost:", txtCost, "txtCost");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    // The account is saved into the profile's file, which reads a value back as at most kMaxProfileValue
    // characters; a password is stored protected, which a 127-character one still fits (fewer characters
    // beyond the Basic Multilingual Plane, which take more bytes).
    for (QLineEdit* box : {txtLoginName, txtLastUpdate, txtEpireDate, txtRenewwal, txtCost})
        platform::ui::limitCharacters(box, kMaxProfileValue);
    platform::ui::limitCharacters(txtPassword, kMaxAccountPassword, platform::kMaxProtectedPasswordBytes);
    // The captions keep their column, as wide as the longest of them needs in the screen's font.
    int captionWidth = twipsToPixels(1200);
    // Starts from the design width and grows to the widest caption, so all six boxes stay in line.
    // At 15 twips to the pixel, a caption that needs 96 pixels instead of 80 moves the boxes from
    // 88 to 104; ResizeLeftForm reads that left edge when it sets their widths.
    for (QLabel* label : {lblLoginName, lblPassword, lblLastUpdate, lblExpireDate, lblRenewal, lblCost})
        captionWidth = std::max(captionWidth, label->sizeHint().width());
    for (QLabel* label : {lblLoginName, lblPassword, lblLastUpdate, lblExpireDate, lblRenewal, lblCost})
        label->resize(captionWidth, label->height());
    for (QLineEdit* box : {txtLoginName, txtPassword, txtLastUpdate, txtEpireDate, txtRenewwal, txtCost})
        box->move(twipsToPixels(120) + captionWidth, box->y());

    // The second tab has its own rows, so counting starts at the top again.
    row = 0;
    addRow(fraTab[1], lblCategory, "lblCategory", "Category:", txtCategory, "txtCategory");
    addRow(fraTab[1], lblTitle, "lblTitle", "Title:", txtTitle, "txtTitle");
    makeReadOnly(txtCategory);
    makeReadOnly(txtTitle);
    lblKeywords = new QLabel(QStringLiteral("Keywords:"), fraTab[1]);
    lblKeywords->setObjectName(QStringLiteral("lblKeywords"));
    // Skips the two rows above, Category and Title: 8 + 52 + 3 = 63. QRect's bottom is the last
    // row inside, so the label ends at 82, the keywords run from 84 to 131, the next label from
    // 135 to 154, and the description starts at 156.
    lblKeywords->setGeometry(twipsToPixels(120), twipsToPixels(120) + 2 * 26 + 3, twipsToPixels(1200), 20);
    txtKeywords = new QPlainTextEdit(fraTab[1]);
    txtKeywords->setObjectName(QStringLiteral("txtKeywords"));
    txtKeywords->setGeometry(twipsToPixels(120), lblKeywords->geometry().bottom() + 2, twipsToPixels(3000), 48);
    lblDescription = new QLabel(QStringLiteral("Description:"), fraTab[1]);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setGeometry(twipsToPixels(120), txtKeywords->geometry().bottom() + 4, twipsToPixels(1200), 20);
    txtDescription = new QPlainTextEdit(fraTab[1]);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setGeometry(twipsToPixels(120), lblDescription->geometry().bottom() + 2, twipsToPixels(3000), 60);
    makeReadOnly(txtKeywords);
    makeReadOnly(txtDescription);

    // The list and the tips box get no size here; ResizeLeftForm stretches them over their frames.
    lvwSiteURL = new platform::ui::ListView(fraTab[2]);
    lvwSiteURL->setObjectName(QStringLiteral("lvwSiteURL"));
    txtSubmitTips = new QPlainTextEdit(fraTab[3]);
    txtSubmitTips->setObjectName(QStringLiteral("txtSubmitTips"));
    makeReadOnly(txtSubmitTips);

    connect(TabEngine, &platform::ui::TabStrip::clicked, this, [this] { TabEngine_Click(); });
}

void frmSubmitManual::connectBrowser() {
    using platform::web::WebBrowser;
    // The signal's bool pointer is left unwritten: the window reports where the browser goes and
    // does not step in.
    connect(wbsSubmit, &WebBrowser::BeforeNavigate2, this,
            [this](const QString& url, bool*) { wbsSubmit_BeforeNavigate2(url); });
    connect(wbsSubmit, &WebBrowser::ProgressChange, this,
            [this](int progress, int progressMax) { wbsSubmit_ProgressChange(progress, progressMax); });
    connect(wbsSubmit, &WebBrowser::CommandStateChange, this,
            [this](int command, bool enable) { wbsSubmit_CommandStateChange(command, enable); });
    connect(wbsSubmit, &WebBrowser::DownloadBegin, this, [this] { wbsSubmit_DownloadBegin(); });
    connect(wbsSubmit, &WebBrowser::DownloadComplete, this, [this] { wbsSubmit_DownloadComplete(); });
}

// Runs once, at the end of the constructor, when the controls and the browser's connections are in
// place.
void frmSubmitManual::Form_Load() {
    // The casts give the list one element type, which the loop over differing widget classes
    // needs.
    for (QWidget* w : {static_cast<QWidget*>(lblEngine), static_cast<QWidget*>(tvwEngine),
                       static_cast<QWidget*>(TabEngine), static_cast<QWidget*>(picSpliterHorizon)})
        w->move(0, w->y());
    lvwSiteURL->columnHeaders().add(QStringLiteral("URLs"), QStringLiteral("URLs"),
                                    pixelsToTwips(lvwSiteURL->width()) * 9 / 10);
    TabEngine->setSelectedIndex(TabEngine->indexOfKey(QStringLiteral("Login")));
    wbsSubmit->Navigate(QStringLiteral("about:blank"));
    m_pageMode = PageMode::Login;
    g_oLanguage().LoadRes(this);
    // Must be set before ReszieForm below, which returns at once without it.
    m_bLoaded = true;
    // Called directly so that one frame is in front from the start, without waiting for a click on
    // a tab.
    TabEngine_Click();
    ReszieForm();
}

// ---- The profile --------------------------------------------------------------------------------------

void frmSubmitManual::Prepare() {
    if (!m_profile)
        return;
    // Loads the profile set beforehand and shows the window; without a profile the window stays as
    // it was. The accounts come first, then their engine data, then the tree, since each step
    // reads what the one before it stored.
    try {
        // Holds back layout while the contents change. Both ways out clear it, as a flag left set
        // would stop the window from ever laying itself out again.
        m_bPreparing = true;
        // The first node click below calls UpdateLoginDetail. With the old name still set, it
        // would write the boxes of the previous profile into the new profile's account for the
        // engine of that name.
        m_sCurrentEngine.clear();
        txtCategory->setText(m_profile->MainCategory + QStringLiteral("-") + m_profile->Category);
        txtTitle->setText(m_profile->Title);
        txtDescription->setPlainText(m_profile->Description);
        txtKeywords->setPlainText(m_profile->Keywords);
        LoadSiteURLs();
        m_colAccounts = m_profile->LoadMEngLoginDetail();
        LoadManualEngineData();
        PopulateEngineTree();
        m_bPreparing = false;
        ReszieForm();
        show();
    } catch (const std::exception& e) {
        m_bPreparing = false;
        WriteErrorLog(QStringLiteral("frmSubmitManual_Prepare error: ") + describe(e));
    }
}

void frmSubmitManual::LoadSiteURLs() {
    // Cleared before the check, so a profile without URLs leaves an empty list rather than the
    // previous profile's addresses.
    lvwSiteURL->listItems().clear();
    if (!m_profile->URL)
        return;
    for (const clsURL& url : *m_profile->URL)
        lvwSiteURL->listItems().add({}, url.URL());
}

void frmSubmitManual::LoadManualEngineData() {
    if (!m_colAccounts)
        return;
    const QList<clsEngines> records = ReadManualEngines(ManualEngineFilePath(), ManualEngineReader::SubmissionWindow);
    for (const clsEngines& record : records) {
        // The accounts decide which engines appear. A record without an account is passed over,
        // and the check also has to come before item(), whose result is used straight away.
        if (!MenuEngineExists(record.Name))
            continue;
        // The account's own engine object is changed in place, so the tree and the node click find
        // the addresses there. An engine with no record keeps what the account was loaded with.
        clsEngines& engine = *m_colAccounts->item(record.Name)->EngineObject;
        engine.Home = record.Home;
        engine.AddURL = record.AddURL;
        engine.LoginURL = record.LoginURL;
        engine.EngineType = record.EngineType;
        engine.SubmitTips = record.SubmitTips;
    }
}

bool frmSubmitManual::MenuEngineExists(const QString& name) const {
    return CollectionHasKey(m_colAccounts, name);
}

void frmSubmitManual::PopulateEngineTree() {
    // Groups appear in the order their first engine comes. With A of kind "Eng", B of an unknown
    // kind and C of kind "PPC", A and B go under the free engines and C under pay per click; were
    // B the first, it would stand at the top level by itself.
    platform::ui::Nodes& nodes = tvwEngine->nodes();
    nodes.clear();
    if (!m_colAccounts)
        return;
    // An engine of no known kind stays in the group of the engine before it; first of all, it stands alone.
    QString group;
    for (const auto& account : *m_colAccounts) {
        const QString name = account->EngineObject->Name;
        const QString caption = groupCaption(account->EngineObject->EngineType);
        if (!caption.isEmpty()) {
            group = caption;
            // A group that is there already gives back no node, so sorting and expanding are set
            // once, when it is created.
            if (Node* node = nodes.tryAdd(group, group)) {
                node->setSorted(true);
                node->setExpanded(true);
            }
        }
        // A name the tree holds already (a repeated key) is left out.
        if (group.isEmpty())
            nodes.tryAdd(name, name);
        else
            nodes.tryAddChild(group, name, name);
    }
    if (nodes.count() == 0)
        return;
    // Nodes count from 1, so this is the first one added. If it is a group, its first engine is
    // opened straight away with its account and page; a node without children is selected and no
    // more.
    Node* first = nodes.item(1);
    if (first->children() > 0) {
        Node* child = first->child();
        tvwEngine_NodeClick(child);
        tvwEngine->setSelectedItem(child);
    } else {
        tvwEngine->setSelectedItem(first);
    }
}

// ---- Engines and accounts ----------------------------------------------------------------------------

void frmSubmitManual::tvwEngine_NodeClick(Node* node) {
    if (!node)
        return;
    // Has to come before the name changes, because the boxes are written to the account that
    // m_sCurrentEngine names.
    UpdateLoginDetail();
    // On a group this becomes the group's caption. When no account has that name, the next
    // UpdateLoginDetail writes nothing.
    m_sCurrentEngine = node->text();
    if (node->children() > 0)
        return;
    if (!MenuEngineExists(m_sCurrentEngine))
        return;
    const auto& account = m_colAccounts->item(m_sCurrentEngine);
    txtLoginName->setText(account->LoginName);
    txtPassword->setText(account->Password);
    txtLastUpdate->setText(account->LastUpdate);
    txtEpireDate->setText(account->ExpireDate);
    txtRenewwal->setText(account->RenewalStatus);
    txtCost->setText(account->Cost);
    const clsEngines& engine = *account->EngineObject;
    txtSubmitTips->setPlainText(engine.SubmitTips);
    QString address;
    QString page;
    // The mode outlives the click: after the Login button, a click on another engine opens its
    // login page as well. The word in page is used for the message below and nothing else.
    switch (m_pageMode) {
    case PageMode::Login:
        address = engine.LoginURL;
        page = QStringLiteral("login");
        break;
    case PageMode::AddURL:
        address = engine.AddURL;
        page = QStringLiteral("submit");
        break;
    case PageMode::Home:
        address = engine.Home;
        page = QStringLiteral("home");
        break;
    }
    // An engine without this page, or with an address the browser refuses, shows a blank page rather
    // than the page of the engine before (whose form would be filled in for this one), and the status bar
    // says why.
    QString missing;
    // An address of blanks counts as missing. Both values go in through one arg call, so a percent
    // sign in an engine's name is not taken for a placeholder.
    if (address.trimmed().isEmpty())
        missing = QStringLiteral("%1 has no %2 page address. Try the other page buttons.").arg(m_sCurrentEngine, page);
    else if (!wbsSubmit->Navigate(address))
        missing = QStringLiteral("The %2 page address of %1 cannot be opened here.").arg(m_sCurrentEngine, page);
    if (!missing.isEmpty()) {
        // Neither the navigation handler nor the download handler touches the status text for a
        // blank page, so the reason set next remains readable after the page has loaded.
        wbsSubmit->Navigate(QStringLiteral("about:blank"));
        staManualSubmit->setPanelText(kStatusAddress, missing);
    }
}

void frmSubmitManual::UpdateLoginDetail() {
    try {
        // Nothing is written before an engine has been chosen, or when the current name is that of
        // a group without an account.
        if (m_sCurrentEngine.isEmpty() || !MenuEngineExists(m_sCurrentEngine))
            return;
        const auto& account = m_colAccounts->item(m_sCurrentEngine);
        // The account in memory changes here; the file does not. SaveLoginDetail does the writing.
        account->LoginName = txtLoginName->text();
        account->Password = txtPassword->text();
        account->LastUpdate = txtLastUpdate->text();
        account->ExpireDate = txtEpireDate->text();
        account->RenewalStatus = txtRenewwal->text();
        account->Cost = txtCost->text();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmitManual_UpdateLoginDetail error: ") + describe(e));
    }
}

// Takes in the boxes first, since the engine on screen may have edits that no node click has
// stored yet. It serves both the Save button and closeEvent, and a failed save is reported to the
// user.
void frmSubmitManual::SaveLoginDetail() {
    UpdateLoginDetail();
    if (m_profile && !m_profile->SaveMEngLoginDetail(m_colAccounts))
        ShowProfileSaveFailure(*m_profile, QStringLiteral("The engine accounts"), windowTitle(), this);
}

// ---- Toolbar, tabs and help ----------------------------------------------------------------------------

void frmSubmitManual::tlbManu_ButtonClick(const QString& key) {
    auto is = [&key](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    try {
        // The mode is set before the node is opened again, because tvwEngine_NodeClick picks the
        // address by it.
        if (is("New")) {
            m_pageMode = PageMode::AddURL;
            reopenSelectedNode();
        } else if (is("Login")) {
            m_pageMode = PageMode::Login;
            reopenSelectedNode();
        } else if (is("Save")) {
            SaveLoginDetail();
        } else if (is("Home")) {
            m_pageMode = PageMode::Home;
            reopenSelectedNode();
        } else if (is("Back")) {
            // The flags follow the browser's CommandStateChange signal, so a click with no page to
            // go back or forward to is ignored.
            if (m_bCanGoBack)
                wbsSubmit->GoBack();
        } else if (is("Forward")) {
            if (m_bCanGoForward)
                wbsSubmit->GoForward();
        } else if (is("Stop")) {
            wbsSubmit->Stop();
        } else if (is("Refresh")) {
            RefreshPage();
        } else if (is("Help")) {
            showHelp(kHelpToolbar);
        } else if (is("Close")) {
            close();
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("tlbManu_ButtonClick error: ") + describe(e));
    }
}

// Repeats the node's click, which also stores the boxes and fills them again from the same
// account, so unsaved typing survives a change of page. With a group selected no page opens, but
// the new mode applies to the next engine.
void frmSubmitManual::reopenSelectedNode() {
    if (Node* node = tvwEngine->selectedItem())
        tvwEngine_NodeClick(node);
}

void frmSubmitManual::RefreshPage() {
    wbsSubmit->Refresh();
}

void frmSubmitManual::showHelp(int topic) {
    m_iHelpTopic = topic;
    cmdHelp->setFocus();
    if (CheckHelpFile())
        platform::ui::Help::showTopic(m_iHelpTopic);
}

void frmSubmitManual::TabEngine_Click() {
    // The strip counts from 1 and the array from 0: tab 2 shows fraTab[1]. The frames share one
    // rectangle, so the others must be hidden; an index outside 1 to 4 hides all of them.
    const int selected = TabEngine->selectedIndex();
    for (int i = 0; i < int(fraTab.size()); ++i) {
        fraTab[i]->setVisible(i + 1 == selected);
        if (i + 1 == selected)
            fraTab[i]->raise();
    }
}

// ---- Browser events ----------------------------------------------------------------------------------

void frmSubmitManual::wbsSubmit_BeforeNavigate2(const QString& url) {
    // A blank page stands in for a missing one, so the message already in the status bar is left
    // there.
    if (platform::web::isBlankPage(url))
        return;
    // A query may carry what a login form sent; the address alone tells where the browser goes.
    const QString shown = QUrl(url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toString();
    staManualSubmit->setPanelText(kStatusAddress, shown);
}

void frmSubmitManual::wbsSubmit_ProgressChange(int progress, int progressMax) {
    // A maximum at or below the minimum is ignored, since a QProgressBar with both at 0 turns into
    // a busy indicator. A report of 50 of 200 sets the maximum to 200 and the value to 50; a
    // following 0 of 0 keeps the 200 and empties the bar.
    if (pgrManual->maximum() != progressMax && progressMax > pgrManual->minimum())
        pgrManual->setMaximum(progressMax);
    if (progress <= 0)
        pgrManual->setValue(pgrManual->minimum());
    else if (progress <= pgrManual->maximum())
        pgrManual->setValue(progress);
}

void frmSubmitManual::wbsSubmit_CommandStateChange(int command, bool enable) {
    // Keeps the two flags that the Back and Forward buttons ask; other commands are ignored.
    if (command == platform::web::CSC_NAVIGATEFORWARD)
        m_bCanGoForward = enable;
    else if (command == platform::web::CSC_NAVIGATEBACK)
        m_bCanGoBack = enable;
}

void frmSubmitManual::wbsSubmit_DownloadBegin() {
    pgrManual->setValue(pgrManual->minimum());
}

void frmSubmitManual::wbsSubmit_DownloadComplete() {
    pgrManual->setValue(pgrManual->minimum());
    // The blank page stands for a page the engine lacks: the status bar keeps saying why.
    if (!platform::web::isBlankPage(wbsSubmit->LocationURL()))
        staManualSubmit->setPanelText(kStatusAddress, {});
}

// ---- Layout ------------------------------------------------------------------------------------------

void frmSubmitManual::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ReszieForm();
}

void frmSubmitManual::ReszieForm() {
    // Before loading ends the controls are not ready, while preparing Prepare lays out once at its
    // end, and a minimized window has no useful size to divide.
    if (!m_bLoaded || m_bPreparing || isMinimized())
        return;
    try {
        if (height() < twipsToPixels(kMinHeightTwips)) {
            resize(width(), twipsToPixels(kMinHeightTwips)); // lays out again through resizeEvent
            return;
        }
        tlbManu->setGeometry(0, 0, width(), tlbManu->sizeHint().height());
        const int statusHeight = staManualSubmit->sizeHint().height();
        staManualSubmit->setGeometry(0, height() - statusHeight, width(), statusHeight);

        // The bars at the top and bottom are placed first, because the panes get what is left
        // between them.
        const int top = tlbManu->height() + twipsToPixels(90);
        fraLeft->move(0, top);
        // The help button only takes the focus; it lies behind the left pane, not over the toolbar.
        cmdHelp->move(0, top);
        cmdHelp->stackUnder(fraLeft);
        const int paneHeight = std::max(0, height() - top - statusHeight - twipsToPixels(40));
        // The left edge is kept as it is: it is the user's choice of how wide the left pane should
        // be.
        picSpliterVertical->setGeometry(picSpliterVertical->x(), top, picSpliterVertical->width(), paneHeight);
        fraLeft->resize(fraLeft->width(), paneHeight);
        picSpliterHorizon->resize(fraLeft->width(), picSpliterHorizon->height());
        // ResizeBrowser takes its top from the left pane and its height from the vertical
        // splitter, so both have to be set before it runs.
        ResizeLeftForm();
        ResizeBrowser();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmitManual_ReszieForm error: ") + describe(e));
    }
}

void frmSubmitManual::ResizeLeftForm() {
    try {
        // The splitter's left edge is the pane's width: 3900 twips give 260 pixels at 15 to the
        // pixel. Dragged past the window's edge it would be negative, hence the floor of 0.
        fraLeft->resize(std::max(0, picSpliterVertical->x()), fraLeft->height());
        const int paneWidth = fraLeft->width();
        const int paneHeight = fraLeft->height();
        lblEngine->setGeometry(0, 0, std::max(0, paneWidth - twipsToPixels(10)),
                               std::max(lblEngine->sizeHint().height(), 20));
        // The picture sits at the right end of the heading, on top of the label, so it has to be
        // raised to be seen and clicked.
        imgHelp->setGeometry(lblEngine->width() - cmdHelp->width(), lblEngine->y() + twipsToPixels(10), 16, 16);
        imgHelp->raise();

        const int innerWidth = std::max(0, lblEngine->width() - twipsToPixels(10));
        // QRect's bottom is the last row inside the rectangle, so one more is the first free row:
        // a label of 20 rows at 0 ends at 19 and the tree starts at 20.
        const int treeTop = lblEngine->geometry().bottom() + 1;
        // The tree fills the space down to the horizontal splitter, so moving the splitter is all
        // it takes to change its height.
        tvwEngine->setGeometry(0, treeTop, innerWidth, std::max(0, picSpliterHorizon->y() - treeTop));
        picSpliterHorizon->resize(lblEngine->width(), picSpliterHorizon->height());

        const int tabTop = picSpliterHorizon->geometry().bottom() + 1 + twipsToPixels(20);
        const int tabBarHeight = TabEngine->sizeHint().height();
        TabEngine->setGeometry(0, tabTop, innerWidth, tabBarHeight);
        // The frames fill the tab strip's client area: below its row of tabs, down to the pane's bottom.
        const QRect client(0, tabTop + tabBarHeight, innerWidth, std::max(0, paneHeight - tabTop - tabBarHeight));
        for (QFrame* frame : fraTab)
            frame->setGeometry(client);

        const int frameWidth = client.width();
        const int frameHeight = client.height();
        for (QLineEdit* box :
             {txtLoginName, txtPassword, txtLastUpdate, txtEpireDate, txtRenewwal, txtCost, txtCategory, txtTitle}) {
            // Leaves the same margin on the right as on the left. In a frame 258 pixels wide, a
            // box at 88 gets 258 - 8 - 88 = 162; where nothing would be left, the box keeps its
            // last width.
            const int width = frameWidth - twipsToPixels(120) - box->x();
            if (width > 0)
                box->resize(width, box->height());
        }
        const int wide = std::max(0, frameWidth - twipsToPixels(240));
        txtKeywords->setGeometry(twipsToPixels(120), txtKeywords->y(), wide, txtKeywords->height());
        int descriptionHeight = frameHeight - txtDescription->y() - twipsToPixels(50);
        // In a frame too low for the description, the box keeps a small height and is cut off at
        // the frame's edge.
        if (descriptionHeight <= 0)
            descriptionHeight = twipsToPixels(315);
        txtDescription->setGeometry(twipsToPixels(120), txtDescription->y(), wide, descriptionHeight);
        const int high = std::max(0, frameHeight - twipsToPixels(240));
        lvwSiteURL->setGeometry(twipsToPixels(120), twipsToPixels(120), wide, high);
        txtSubmitTips->setGeometry(twipsToPixels(120), twipsToPixels(120), wide, high);
        // Keeps the column at nine tenths of the list, as Form_Load set it up: a list of 3600
        // twips gets a column of 3240. The count is checked because the column is added later than
        // the list is created.
        if (lvwSiteURL->columnHeaders().count() > 0)
            lvwSiteURL->columnHeaders().item(1)->setWidth(pixelsToTwips(lvwSiteURL->width()) * 9 / 10);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmitManual_ResizeLeftForm error: ") + describe(e));
    }
}

void frmSubmitManual::ResizeBrowser() {
    // The browser begins just right of the splitter and leaves 200 twips free at the window's
    // right edge; a splitter dragged far to the right gives it a width of 0, not a negative one.
    const int left = picSpliterVertical->x() + picSpliterVertical->width() + twipsToPixels(10);
    wbsSubmit->setGeometry(left, fraLeft->y(), std::max(0, width() - left - twipsToPixels(200)),
                           picSpliterVertical->height());
}

// ---- Mouse, splitters, closing ----------------------------------------------------------------------------

void frmSubmitManual::mouseMoveEvent(QMouseEvent* event) {
    // Puts the pointer back to its default once the mouse is over the window's own surface.
    platform::setMousePointer(platform::vbDefault);
    QWidget::mouseMoveEvent(event);
}

bool frmSubmitManual::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgHelp && event->type() == QEvent::MouseButtonPress) {
        showHelp(kHelpPicture);
        return true;
    }
    // The event is not consumed, so the strip still handles the move itself.
    if (watched == TabEngine && event->type() == QEvent::MouseMove)
        platform::setMousePointer(platform::vbDefault);
    auto* splitter = qobject_cast<QFrame*>(watched);
    // The comparison is needed besides the cast, because a QLabel is a QFrame too and the help
    // picture would pass the cast alone.
    if (splitter && (splitter == picSpliterVertical || splitter == picSpliterHorizon)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            paintSplitter(splitter, QPalette::Dark);
            // One flag serves both splitters, since the mouse can hold just one of them at a time.
            m_bDragging = true;
            return true;
        case QEvent::MouseMove:
            if (m_bDragging) {
                // Only a mouse event is one: the filter sees every event of the splitter.
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // The position is turned into the parent's coordinates, so the bar's edge goes to
                // the pointer: at 5 inside a vertical bar standing at 260, the bar moves to 265.
                // One coordinate is taken and the other kept, so the bar slides along a single
                // axis.
                const QPoint at = splitter->mapToParent(mouse->position().toPoint());
                if (splitter == picSpliterVertical)
                    splitter->move(at.x(), splitter->y());
                else
                    splitter->move(splitter->x(), at.y());
            }
            return true;
        case QEvent::MouseButtonRelease:
            m_bDragging = false;
            paintSplitter(splitter, QPalette::Button);
            // The vertical bar changes both the left pane and the browser, so the whole window is
            // laid out again; the horizontal one divides the left pane alone.
            if (splitter == picSpliterVertical)
                ReszieForm();
            else
                ResizeLeftForm();
            return true;
        // Painting, resizing and the like go on to the base class, so the splitter otherwise
        // behaves as a normal frame.
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Closing saves the accounts without asking. A failed save is shown but does not hold the window
// open, as the base class accepts the event afterwards.
void frmSubmitManual::closeEvent(QCloseEvent* event) {
    SaveLoginDetail();
    QWidget::closeEvent(event);
}

} // namespace vl
