/*
 * Edits the doorway pages of one web-site profile in a window, previews them and writes them out
 * as HTML files. The profile's records live in m_colPages, while the boxes show one of them, the
 * page named by m_sCurrentPage. Edits travel in two stages: SaveObject copies the boxes into the
 * record when m_bDirty is set, then SaveFile writes the records to the page file when
 * m_bPagesChanged is set or the user asked for it. A profile is changed by setProfile first, which
 * saves the old pages and empties the state, and Prepare second; SaveFile writes nothing in
 * between. The HTML tab, the preview and Create take their text from GetPageHTML, and a page
 * fetched from the web reaches the boxes later, through m_frmHttp_Completed.
 */
#include "vl/tools/frmPageCreater.h"

#include "platform/BusyPointer.h"
#include "platform/Conversion.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/web/Browsers.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/frmProfile.h"
#include "vl/ranking/frmToolTitleBar.h"
#include "vl/tools/DoorwayPage.h"
#include "vl/tools/FetchedFields.h"
#include "vl/tools/PageCreatorFile.h"
#include "vl/tools/modMetaTag.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vl {

using namespace platform::ui;
using platform::describe;

namespace {

// The section handed to the language object by message(), so the Msg and Cap keys used below are
// looked up under this name.
const QString kSection = QStringLiteral("frmPageCreater");
constexpr int kHelpTopic = 320;
constexpr int kTipsHelpTopic = 1120;
// This and the body limit are counted in characters and bind what the user types or pastes, not
// what toBox puts in.
constexpr int kMaxDescription = 1000;
constexpr int kMaxBody = 6400;

// Design measures in twips.
constexpr int kTitleHeight = 330;
constexpr int kGap = 60;
constexpr int kBoxHeight = 315;
constexpr int kButtonHeight = 375;
constexpr int kButtonWidth = 1095;
constexpr int kTipsWidth = 3000;

// Form_Load stores this text in the "tag" property of cboName, and showTips reads it back from
// there when a page is selected.
const char* const kPageNameTag =
    "This is the name of the doorway page file will be saved to. Please use a keyword as your "
    "doorway page name.";

// The multi-line boxes hold "\n"; records and pages hold CR LF.
QString fromBox(const QPlainTextEdit* box) {
    // Expects bare "\n" from the box: a text that still held CR LF would come out as CR CR LF.
    // Together with toBox it makes a round trip, "a\r\nb" being shown as "a\nb" and read back as
    // "a\r\nb".
    return platform::ui::typedText(box).replace(u'\n', QStringLiteral("\r\n"));
}
// Set while the window itself fills a box: what it puts there (a page read, a fetched page, the profile's
// text) is kept whole, as the page file holds it.
const char* const kFilling = "orvelFilling";

void toBox(QPlainTextEdit* box, QString text) {
    // Has to be set before setPlainText, which emits textChanged before it returns, so
    // limitLength's handler sees the mark. It is taken off straight afterwards, as the limit would
    // otherwise no longer apply to typing.
    box->setProperty(kFilling, true);
    box->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box->setProperty(kFilling, false);
}

// A plain-text box takes typing up to `maximum` characters, as a one-line box does: what is typed or
// pasted past it is dropped where it went in, with the box showing what it kept. A longer text the window
// put there stays whole, so that saving the page never writes less than the page file held.
// Counted in characters, as every stored value is: a cut keeps each character whole with its marks.
void limitLength(QPlainTextEdit* box, int maximum) {
    // textChanged does not tell what the box held before, so the handler keeps the last text
    // itself. The shared pointer lets the stored lambda change it and keeps it alive as long as
    // the connection.
    auto before = std::make_shared<QString>();
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maximum, before] {
        const QString text = box->toPlainText();
        // The new text is remembered before the early return below, so fills and deletions count
        // as well. Otherwise the next text that is too long would be compared with one the box no
        // longer holds.
        const QString previous = std::exchange(*before, text);
        const qsizetype length = platform::text::charCount(text);
        const qsizetype previousLength = platform::text::charCount(previous);
        // Growth past the limit is what gets cut. With a maximum of 1000, a filled text of 1200
        // characters may be shortened to 1150 freely; typing then meets a limit of 1150, the
        // larger of 1000 and the previous length, so the new characters go and the old text stays.
        if (box->property(kFilling).toBool() || length <= maximum || length <= previousLength)
            return;
        // A text the window put there longer than the limit loses only what was typed into it.
        const platform::text::LimitedEdit kept = platform::text::limitEdit(previous, text, box->textCursor().position(),
                                                                           qMax<qsizetype>(maximum, previousLength));
        *before = kept.text;
        // Emits textChanged again and so enters this handler a second time. The kept text has
        // already been stored as the previous one, so the inner call finds no growth and returns,
        // which ends the recursion.
        box->setPlainText(kept.text);
        // setPlainText leaves the cursor at the start of the text. It is put back where the edit
        // happened, so that the user can go on typing there.
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(int(kept.cursor));
        box->setTextCursor(cursor);
    });
}

// Text from a fetched page goes into the page's HTML as the page meant it, never as markup of its own.
QString fetchedText(const QString& text) {
    // Decoding has to come before escaping. "A &amp; B" becomes "A & B" and then "A &amp; B"
    // again; escaping first would give "A &amp;amp; B".
    return modMetaTag::DecodeEntities(text).toHtmlEscaped();
}

// Runs one action and drops a std::exception it throws, without logging it. It is used for rows of
// independent actions, so that one control that fails does not keep the following ones from being
// filled or placed. An action whose failure matters to the user has to report it itself.
void step(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception&) {
    }
}

} // namespace

// The order matters: buildControls puts the browser into the Preview tab, so wbsPage is set before
// it, and Form_Load fills and lays out controls that must exist by then.
frmPageCreater::frmPageCreater(platform::web::WebBrowser* browser, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPageCreater"));
    wbsPage = browser ? browser : platform::web::makeWebBrowser();
    buildControls();
    connectHandlers();
    resize(twipsToPixels(QSize(11400, 7800)));
    Form_Load();
}

// Covers a window destroyed without having been closed: its pages are still saved, but a failure
// goes to the log instead of a message box. After a close this call returns at once.
frmPageCreater::~frmPageCreater() {
    Form_Unload(false);
}

void frmPageCreater::buildControls() {
    const ToolTitleBar bar = BuildToolTitleBar(this, QStringLiteral("Page Creator"));
    imgCorner = bar.imgCorner;
    imgTitleBar = bar.imgTitleBar;
    lblFormTitle = bar.lblFormTitle;
    imgHelp = bar.imgHelp;
    // Outside the visible area; the help picture and the tips title press them.
    cmdHelp = bar.cmdHelp;
    cmdTipsHelp = make<QPushButton>(this, QStringLiteral("cmdTipsHelp"), QStringLiteral("Help"));
    cmdTipsHelp->setFocusPolicy(Qt::NoFocus);
    picSpliterViewer = bar.picSpliterViewer;

    lblName = make<QLabel>(this, QStringLiteral("lblName"), QStringLiteral("Page Name:"));
    cboName = make<QComboBox>(this, QStringLiteral("cboName"));
    cboName->setEditable(false);
    cmdNew = button(this, QStringLiteral("cmdNew"), QStringLiteral("&New"));
    cmdSave = button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdDelete = button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdCreate = button(this, QStringLiteral("cmdCreate"), QStringLiteral("&Create"));
    lblFileLocation = make<QLabel>(this, QStringLiteral("lblFileLocation"), QStringLiteral("Output Location:"));
    txtFileLocation = make<QLineEdit>(this, QStringLiteral("txtFileLocation"));
    cmdOpenFolder = pictureButton(this, QStringLiteral("cmdOpenFolder"), QStyle::SP_DirOpenIcon,
                                  QStringLiteral("Please select a folder to save your web page."));

    sstPageCreater = make<TabbedDialog>(this, QStringLiteral("sstPageCreater"));
    auto* page0 = new QWidget;
    page0->setObjectName(QStringLiteral("sstPageCreaterPage0"));
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("sstPageCreaterPage1"));
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("sstPageCreaterPage2"));
    sstPageCreater->addTab(page0, QStringLiteral("Page Details"));
    sstPageCreater->addTab(page1, QStringLiteral("HTML"));
    sstPageCreater->addTab(page2, QStringLiteral("Preview"));
    // The tab control sizes these pages, which can happen apart from a resize of the window.
    // eventFilter watches for it and lays the controls out again.
    for (QWidget* page : {page0, page1, page2})
        page->installEventFilter(this);

    fraDetails = captionedFrame(page0, QStringLiteral("fraDetails"));
    lblLinkedURL = make<QLabel>(fraDetails, QStringLiteral("lblLinkedURL"), QStringLiteral("Linked URL:"));
    cboLinkedURL = make<QComboBox>(fraDetails, QStringLiteral("cboLinkedURL"));
    cboLinkedURL->setEditable(true);
    // Pressing Enter in an editable combo box would by default add the typed text to the list.
    // Here the list stays the profile's URLs, and a typed one belongs to the page alone.
    cboLinkedURL->setInsertPolicy(QComboBox::NoInsert);
    lblTitle = make<QLabel>(fraDetails, QStringLiteral("lblTitle"), QStringLiteral("Page Title:"));
    txtTitle = make<QLineEdit>(fraDetails, QStringLiteral("txtTitle"));
    lblHeader = make<QLabel>(fraDetails, QStringLiteral("lblHeader"), QStringLiteral("Header:"));
    txtHeader = make<QLineEdit>(fraDetails, QStringLiteral("txtHeader"));
    lblKeyword = make<QLabel>(fraDetails, QStringLiteral("lblKeyword"),
                              QStringLiteral("Keywords (Maximum 10 keywords separated by comma):"));
    txtKeyword = make<QLineEdit>(fraDetails, QStringLiteral("txtKeyword"));
    lblDescription = make<QLabel>(fraDetails, QStringLiteral("lblDescription"), QStringLiteral("Description:"));
    txtDescription = make<QPlainTextEdit>(fraDetails, QStringLiteral("txtDescription"));
    // Lets the Tab key go on to the next field instead of putting a tab character into the text.
    txtDescription->setTabChangesFocus(true);
    // Connected before connectHandlers adds fieldChanged. Qt calls slots in the order they were
    // connected, so the text has already been cut when fieldChanged runs.
    limitLength(txtDescription, kMaxDescription);
    lblBody = make<QLabel>(fraDetails, QStringLiteral("lblBody"), QStringLiteral("Body Contents:"));
    txtBody = make<QPlainTextEdit>(fraDetails, QStringLiteral("txtBody"));
    txtBody->setTabChangesFocus(true);
    limitLength(txtBody, kMaxBody);
    chkAddToFTP =
        make<QCheckBox>(fraDetails, QStringLiteral("chkAddToFTP"), QStringLiteral("Add to FTP Upload Manager"));
    chkClearAll = make<QCheckBox>(fraDetails, QStringLiteral("chkClearAll"),
                                  QStringLiteral("Clean all fields when creating a new page"));
    cmdFromProfile = button(fraDetails, QStringLiteral("cmdFromProfile"), QStringLiteral("Load From &Profile"));
    cmdFromWebSite = button(fraDetails, QStringLiteral("cmdFromWebSite"), QStringLiteral("Load From &Website"));
    fraTips = make<QFrame>(fraDetails, QStringLiteral("fraTips"));
    fraTips->setFrameShape(QFrame::StyledPanel);
    fraTips->setAutoFillBackground(true);
    fraTips->setBackgroundRole(QPalette::ToolTipBase);
    lblTipsTitle = make<QLabel>(fraTips, QStringLiteral("lblTipsTitle"), QStringLiteral("Tips"));
    lblTipsTitle->setTextFormat(Qt::PlainText);
    lblTipsTitle->setWordWrap(true);
    QFont bold = lblTipsTitle->font();
    bold.setBold(true);
    lblTipsTitle->setFont(bold);
    lblTipsTitle->setCursor(Qt::PointingHandCursor);
    lblTipsTitle->installEventFilter(this);
    lblTips = make<QLabel>(fraTips, QStringLiteral("lblTips"));
    lblTips->setTextFormat(Qt::PlainText);
    lblTips->setWordWrap(true);
    lblTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Read-only because the text is generated from the fields whenever the HTML tab is opened;
    // anything typed here would be lost.
    txtHTML = make<QPlainTextEdit>(page1, QStringLiteral("txtHTML"));
    txtHTML->setReadOnly(true);
    txtHTML->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtHTML->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtHTML->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Reparenting makes the browser a child of the Preview page, so Qt deletes it with the window,
    // including one passed in by the caller.
    wbsPage->setParent(page2);
    wbsPage->setObjectName(QStringLiteral("wbsPage"));
    // The preview shows the user's own page from a local file; it reaches no other local file.
    wbsPage->SetLocalFiles(true);
    wbsPage->SetPageSetting(platform::web::WebBrowser::PageSetting::LocalPagesReadFiles, false);

    // These fields report FocusIn to eventFilter, which lets showTips explain them. A field added
    // here needs its own branch in showTips, or the tips stay as they were.
    for (QWidget* field : std::initializer_list<QWidget*>{cboName, txtFileLocation, cboLinkedURL, txtTitle, txtHeader,
                                                          txtKeyword, txtDescription, txtBody, chkAddToFTP})
        field->installEventFilter(this);
}

void frmPageCreater::connectHandlers() {
    // activated comes from a choice made by the user, not from setCurrentIndex. Code that selects
    // a page itself therefore has to call cboName_Click afterwards, as FillPageNames, cmdNew_Click
    // and cmdDelete_Click do.
    connect(cboName, &QComboBox::activated, this, [this] { cboName_Click(); });
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdCreate, &QPushButton::clicked, this, [this] { cmdCreate_Click(); });
    connect(cmdOpenFolder, &QPushButton::clicked, this, [this] { cmdOpenFolder_Click(); });
    connect(cmdFromProfile, &QPushButton::clicked, this, [this] { cmdFromProfile_Click(); });
    connect(cmdFromWebSite, &QPushButton::clicked, this, [this] { cmdFromWebSite_Click(); });
    connect(txtFileLocation, &QLineEdit::returnPressed, this, [this] { sstPageCreater_Click(); });
    for (QLineEdit* box : {txtFileLocation, txtTitle, txtHeader, txtKeyword})
        connect(box, &QLineEdit::textChanged, this, [this] { fieldChanged(); });
    for (QPlainTextEdit* box : {txtDescription, txtBody})
        connect(box, &QPlainTextEdit::textChanged, this, [this] { fieldChanged(); });
    // Arrives for each typed change and also when code sets the text, in which case m_bLoading
    // keeps fieldChanged quiet. The cursor is left alone, since moving it would disturb the
    // typing.
    connect(cboLinkedURL, &QComboBox::editTextChanged, this, [this] {
        showLinkedURL(false);
        fieldChanged();
    });
    // A picked URL is shown from its beginning. The page is marked as edited directly, because
    // picking the text that is already shown changes nothing and so sends no editTextChanged.
    connect(cboLinkedURL, &QComboBox::activated, this, [this] {
        showLinkedURL(true);
        m_bDirty = true;
        UpdateSaveButton();
    });
    connect(chkAddToFTP, &QCheckBox::toggled, this, [this] { fieldChanged(); });
    connect(sstPageCreater, &TabbedDialog::clicked, this, [this] { sstPageCreater_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] {
        if (CheckHelpFile())
            Help::showTopic(kHelpTopic);
    });
    connect(cmdTipsHelp, &QPushButton::clicked, this, [] {
        if (CheckHelpFile())
            Help::showTopic(kTipsHelpTopic);
    });
}

void frmPageCreater::Form_Load() {
    try {
        cboName->setProperty("tag", QString::fromLatin1(kPageNameTag));
        m_sIntro = QStringLiteral("Page Creator will help you to create doorway page(or information page) easily. "
                                  "Doorway page is specifically designed to rank high in Search Engines for a specific "
                                  "keyword or keyword phrase. Please click the '?' at the top right of this "
                                  "screen for more information.");
        lblTips->setText(m_sIntro);
        wbsPage->Navigate(QStringLiteral("about:blank"));
        if (!g_oLanguage().isEnglish())
            g_oLanguage().LoadRes(this);
        m_sTitle = message(QStringLiteral("Msg101"), QStringLiteral("Page Creator"));
        m_sTips = message(QStringLiteral("Cap101"), QStringLiteral("Tips"));
        lblTipsTitle->setText(m_sTips);
        chkClearAll->setChecked(true);
        EnablePageControls();
        // Whatever was set up above is no edit of the user's, so the window starts with Save
        // disabled.
        m_bDirty = false;
        UpdateSaveButton();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreater_Form_Load error: ") + describe(e));
    }
    // Stands outside the try, so that the controls are laid out even when the set-up above failed
    // part way.
    ResizeControls();
}

// Saves and lets go of the profile, once. tell is true when the user closes the window, and a
// failed save is then shown in a box; the destructor passes false and gets a log entry.
void frmPageCreater::Form_Unload(bool tell) {
    if (m_bUnloaded)
        return;
    // closeEvent and the destructor both come here. After a failed save m_bPagesChanged is still
    // set, so a second run would write the collection emptied below over the page file.
    m_bUnloaded = true;
    SaveObject();
    SaveFile(tell ? SaveMode::Unasked : SaveMode::Quiet);
    releaseHttp();
    m_oProfile.reset();
    m_colPages = PageCollection();
}

void frmPageCreater::closeEvent(QCloseEvent* event) {
    Form_Unload(true);
    QWidget::closeEvent(event);
}

void frmPageCreater::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeControls();
}

// Turns a click on the help picture or the tips title into a press of the matching hidden button,
// focus into tips, and a resized tab page into a new layout. The base class's answer is returned,
// so the watched control still gets its event.
bool frmPageCreater::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == imgHelp)
            cmdHelp->click();
        else if (watched == lblTipsTitle)
            cmdTipsHelp->click();
    } else if (event->type() == QEvent::FocusIn) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            showTips(widget);
    } else if (event->type() == QEvent::Resize && qobject_cast<QWidget*>(watched) &&
               watched->parent() == sstPageCreater->widget(0)->parent()) {
        // A tab page is recognised by having the same parent as the first one. The watched input
        // fields have other parents, so their own resizing does not start a layout.
        ResizeControls();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Profile ------------------------------------------------------------------------------------------

bool frmPageCreater::hasNames() const {
    // A profile counts as usable when both its project and its web site are named. The New button,
    // reading the page file and updating the FTP list depend on this.
    return m_oProfile && !m_oProfile->Project.isEmpty() && !m_oProfile->WebSite.isEmpty();
}

void frmPageCreater::setProfile(std::shared_ptr<clsProfile> profile) {
    // Both saves must come before m_oProfile and m_sPageFile change: SaveFile writes to the path
    // held now, and its FTP update goes to the profile held now.
    SaveObject();
    SaveFile(SaveMode::Unasked);
    m_oProfile = std::move(profile);
    m_sPageFile.clear();
    // Nothing of the profile held so far may reach the new one's file; Prepare reads it.
    m_colPages = PageCollection();
    m_sCurrentPage.clear();
    m_bFileLoaded = false;
    m_bFileIncomplete = false;
    m_sFileFailure.clear();
    m_kept = {};
    m_bPagesChanged = false;
    if (!m_oProfile)
        return;
    // A name that cannot stand as a folder gives no page file at all.
    const QString folder = m_oProfile->WebSiteFolder();
    if (folder.isEmpty())
        return;
    // m_sPageFile is still empty here and is set last. If the folder cannot be made, the window
    // holds the new profile without a page file, and neither LoadPageCreaterFile nor SaveFile goes
    // to the disk for it.
    if (!QDir().mkpath(folder))
        throw platform::RuntimeError(76, QStringLiteral("Path not found: ") + folder, QStringLiteral("frmPageCreater"));
    m_sPageFile = folder + QLatin1String(kPageCreatorFileName);
}

// Also called at the end of Prepare, which uses it to put the profile's name into the caption. A
// profile that has no page file gets none here; that takes setProfile.
void frmPageCreater::ProfileRenamed() {
    if (!m_oProfile)
        return;
    lblFormTitle->setText(m_sTitle + QStringLiteral(" - ") + m_oProfile->WebSite);
    // The rename moved the profile's folder, and the page file with it.
    if (!m_sPageFile.isEmpty()) {
        const QString folder = m_oProfile->WebSiteFolder();
        m_sPageFile = folder.isEmpty() ? QString() : folder + QLatin1String(kPageCreatorFileName);
    }
}

// Shows the profile given to setProfile. The linked URLs have to be filled before the page names:
// filling them puts the profile's first URL into the box, and the first page then replaces it with
// its own. The other way round, that page would show a URL it does not hold.
void frmPageCreater::Prepare() {
    if (!m_oProfile)
        return;
    try {
        // While this is set cboName_Click skips SaveObject, so what the boxes still hold from
        // before is not stored as an edit.
        m_bPreparing = true;
        FillLinkedURLs();
        LoadPageCreaterFile();
        FillPageNames();
        sstPageCreater->setTab(0);
        m_bDirty = false;
        UpdateSaveButton();
        ProfileRenamed();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreater_Prepare error: ") + describe(e));
    }
    // Reset after the catch, so that a failed Prepare does not leave later page changes unsaved.
    m_bPreparing = false;
}

// Puts the splitter two of its own widths left of x. At the 45 twips ResizeControls gives it, an x
// of 5000 places it at 4910.
void frmPageCreater::MoveSpliter(int x) {
    setTwLeft(picSpliterViewer, x - 2 * twWidth(picSpliterViewer));
}

void frmPageCreater::FillLinkedURLs() {
    // Clearing and filling the list changes the edit text. With the signals let through,
    // fieldChanged would take that for an edit of the current page.
    const QSignalBlocker blocker(cboLinkedURL);
    cboLinkedURL->clear();
    if (!m_oProfile || (m_oProfile->Project.isEmpty() && m_oProfile->WebSite.isEmpty()))
        return;
    if (m_oProfile->URL)
        for (const clsURL& url : *m_oProfile->URL)
            cboLinkedURL->addItem(url.URL());
    if (cboLinkedURL->count() > 0)
        cboLinkedURL->setCurrentIndex(0);
    // The list opens as wide as its longest URL, never wider than the screen.
    QAbstractItemView* list = cboLinkedURL->view();
    // Room for the frame on both sides and a vertical scroll bar, added to the longest entry so
    // that neither covers its end. An entry of 300 pixels with 20 for these gives a list 320 wide.
    const int frame = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QScreen* screen = cboLinkedURL->screen();
    // Without a screen the bound equals the width wanted, so the qMin below changes nothing.
    const int room = screen ? screen->availableGeometry().width() : list->sizeHintForColumn(0) + frame;
    list->setMinimumWidth(qMin(list->sizeHintForColumn(0) + frame, room));
    showLinkedURL(true);
}

// A URL put in the box shows from its start; one still cut is told whole in the tool tip.
void frmPageCreater::showLinkedURL(bool fromStart) {
    // Cursor position 0 scrolls a long URL back to its beginning. Callers pass false while the
    // user types or when just the width has changed, so that the cursor stays where it is.
    QLineEdit* edit = cboLinkedURL->lineEdit();
    if (fromStart)
        edit->setCursorPosition(0);
    const QString url = cboLinkedURL->currentText();
    const QMargins margins = edit->textMargins();
    // The width the text can really use. With 200 pixels inside the frame and no margins this is
    // 196: a URL 210 pixels wide gets a tool tip, while one of 190 gets an empty one, which
    // removes the tip of an earlier URL.
    const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
    cboLinkedURL->setToolTip(edit->fontMetrics().horizontalAdvance(url) > room ? url : QString());
}

// Reads the profile's records afresh; everything known about the former file is reset first, so
// that an early return leaves an empty but consistent state.
void frmPageCreater::LoadPageCreaterFile() {
    m_colPages = PageCollection();
    m_bFileIncomplete = false;
    m_sFileFailure.clear();
    m_kept = {};
    m_bPagesChanged = false;
    // Set even when there is no file to read: it says that this profile has had its turn at
    // loading, which SaveFile waits for.
    m_bFileLoaded = true;
    if (!hasNames() || m_sPageFile.isEmpty())
        return;
    // The qualifier is needed, since inside the class the plain name means this method, which
    // takes no argument.
    PageCreatorLoad load = vl::LoadPageCreaterFile(m_sPageFile);
    for (const QString& problem : load.problems)
        WriteErrorLog(problem);
    // An incomplete read still shows the pages it yielded, but the flag makes SaveFile refuse to
    // write them over the file. The failure text is kept for the message the user then gets.
    m_bFileIncomplete = !load.complete;
    m_sFileFailure = load.failure;
    // Held unchanged and handed back to SavePageCreaterFile along with the pages at the next save.
    m_kept = std::move(load.kept);
    m_colPages = std::move(load.pages);
}

void frmPageCreater::FillPageNames() {
    {
        const QSignalBlocker blocker(cboName);
        cboName->clear();
        for (const clsPageCreater& page : m_colPages)
            cboName->addItem(page.Name());
        // Adding to an empty combo box selects its first item by itself. The selection is taken
        // back here and made below, together with the call that shows the page.
        cboName->setCurrentIndex(-1);
    }
    // No page is being edited at this point. A name left over from before would let SaveObject
    // store the boxes under it.
    m_sCurrentPage.clear();
    if (cboName->count() > 0) {
        {
            const QSignalBlocker blocker(cboName);
            cboName->setCurrentIndex(0);
        }
        cboName_Click();
    }
    // Runs last because it goes by the selection: with no page in the list it empties and disables
    // the fields.
    EnablePageControls();
}

// ---- Records ------------------------------------------------------------------------------------------

void frmPageCreater::cboName_Click() {
    // Leaves one page and shows another. The combo box already shows the new name here, while
    // m_sCurrentPage still names the page being left, so SaveObject stores the boxes under the
    // right one.
    try {
        if (!m_bPreparing)
            SaveObject();
        if (m_bNewPage) {
            // With the box unticked the fields keep the former page's contents, and the new page
            // starts as a copy of them.
            if (chkClearAll->isChecked()) {
                txtFileLocation->clear();
                cboLinkedURL->setEditText(QString());
                for (QLineEdit* box : {txtTitle, txtHeader, txtKeyword})
                    box->clear();
                txtDescription->clear();
                txtBody->clear();
            }
            // SaveObject stores nothing unless this is set, so it is forced here: a new page gets
            // its record at once, even with every field left as it was.
            m_bDirty = true;
            m_bNewPage = false;
            m_sCurrentPage = cboName->currentText();
            SaveObject();
        } else {
            ShowPageFields();
        }
        // Brings an open HTML or Preview tab up to date with the page now selected.
        sstPageCreater_Click();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreater_cboName_Click error: ") + describe(e));
    }
}

void frmPageCreater::ShowPageFields() {
    const QString name = cboName->currentText();
    // Keeps fieldChanged from counting the fills below as edits. It is taken off before m_bDirty
    // is reset, so the page starts out unedited.
    m_bLoading = true;
    if (m_colPages.contains(name)) {
        // The fields are filled in separate steps, so a value that cannot be shown does not hold
        // back the rest.
        const clsPageCreater& page = m_colPages.item(name);
        step([&] { txtFileLocation->setText(page.FileLocation()); });
        step([&] {
            cboLinkedURL->setEditText(page.LinkedURL());
            showLinkedURL(true);
        });
        step([&] { txtTitle->setText(page.Title()); });
        step([&] { txtHeader->setText(page.Header()); });
        step([&] { txtKeyword->setText(page.Keyword()); });
        step([&] { toBox(txtDescription, page.Description()); });
        step([&] { toBox(txtBody, page.Body()); });
        step([&] { chkAddToFTP->setChecked(page.AddToFTP() != 0); });
    }
    m_bLoading = false;
    m_bDirty = false;
    UpdateSaveButton();
    // From here on SaveObject stores the boxes under this name, so it is set after they have been
    // filled.
    m_sCurrentPage = name;
}

// Copies the boxes into the record of m_sCurrentPage, in memory alone; SaveFile is what reaches
// the disk. It does nothing without a current page or an edit, which lets callers use it freely
// before they change page or profile.
void frmPageCreater::SaveObject() {
    try {
        if (!m_sCurrentPage.isEmpty() && m_bDirty) {
            const bool known = m_colPages.contains(m_sCurrentPage);
            clsPageCreater added;
            // A known record is changed in place through the reference. A new one is filled in
            // `added` first and enters the collection below under its name, so it is never in
            // there half filled.
            clsPageCreater& page = known ? m_colPages.item(m_sCurrentPage) : added;
            page.setPath(m_sPageFile);
            page.setName(m_sCurrentPage);
            page.setFileLocation(txtFileLocation->text());
            page.setAddToFTP(chkAddToFTP->isChecked() ? 1 : 0);
            page.setBody(fromBox(txtBody));
            page.setDescription(fromBox(txtDescription));
            page.setHeader(txtHeader->text());
            page.setKeyword(txtKeyword->text());
            page.setLinkedURL(cboLinkedURL->currentText());
            page.setTitle(txtTitle->text());
            if (!known)
                m_colPages.add(added, m_sCurrentPage);
            m_bPagesChanged = true;
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreator_SaveObject_Error: ") + describe(e) + QStringLiteral(" - ") +
                      m_sCurrentPage);
    }
    m_bDirty = false;
    UpdateSaveButton();
}

// The mode decides when to write and how to report. Asked writes even without changes, while
// Unasked and Quiet write when m_bPagesChanged is set. A failure is shown in a box for the first
// two and logged for Quiet.
void frmPageCreater::SaveFile(SaveMode mode) {
    // Between setProfile and Prepare the collection is empty although the file was never read.
    // Writing then would replace the stored pages with nothing.
    if (m_sPageFile.isEmpty() || !m_bFileLoaded)
        return;
    const bool asked = mode == SaveMode::Asked;
    const auto tell = [&](const QString& text) {
        if (mode == SaveMode::Quiet)
            WriteErrorLog(QStringLiteral("frmPageCreater_SaveFile error: ") + text);
        else
            msgBox(text, platform::vbExclamation, m_sTitle);
    };
    try {
        if (m_bFileIncomplete) {
            WriteErrorLog(QStringLiteral("frmPageCreater_SaveFile error: the page file was not read whole and is "
                                         "not written - ") +
                          m_sPageFile);
            // The refusal is logged in any case, but the user is told just when a save was asked
            // for or there are changes that stay unwritten.
            if (asked || m_bPagesChanged)
                tell(message(QStringLiteral("Msg115"),
                             QStringLiteral("The pages cannot be saved: the page file '") + m_sPageFile +
                                 QStringLiteral("' could not be read whole (") + m_sFileFailure +
                                 QStringLiteral("), and writing it would lose the pages it holds."),
                             {m_sPageFile, m_sFileFailure}));
        } else if (asked || m_bPagesChanged) {
            QString error;
            // The flag is cleared on success alone. After a failure it keeps the Save button
            // enabled, and the next save tries again.
            if (SavePageCreaterFile(m_sPageFile, m_colPages, m_kept, &error))
                m_bPagesChanged = false;
            else
                tell(message(QStringLiteral("Msg116"),
                             QStringLiteral("The pages cannot be saved to '") + m_sPageFile + QStringLiteral("': ") +
                                 error + u'.',
                             {m_sPageFile, error}));
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreater_SaveFile error: ") + describe(e));
    }
    UpdateSaveButton();
    UpdateFTPUploadList(mode != SaveMode::Quiet);
}

// Brings the profile's upload list in line with the pages. A ticked page is added once its HTML
// file exists, an unticked one is removed whether or not the file exists, and the list is stored
// when something changed.
void frmPageCreater::UpdateFTPUploadList(bool tell) {
    if (!hasNames())
        return;
    NameCollection upload;
    try {
        upload = m_oProfile->LoadFTPupLoad();
    } catch (const std::exception& e) {
        // A list that cannot be read is not written back: it would lose its entries.
        WriteErrorLog(QStringLiteral("frmPageCreater_UpdateFTPUploadList error: ") + describe(e));
        return;
    }
    bool changed = false;
    for (const clsPageCreater& page : m_colPages) {
        // The return inside leaves this page's step and the loop goes on. A page without a usable
        // path is passed over, and one that throws does not stop the others.
        step([&] {
            const QString path = PageFilePath(page.FileLocation(), page.Name());
            if (path.isEmpty())
                return;
            if (page.AddToFTP() != 0) {
                // A page that was ticked but not yet created is left out for now. It joins the
                // list at the first save after its file has been written.
                if (QFileInfo(path).isFile() && !upload.contains(path)) {
                    upload.add(path, path);
                    changed = true;
                }
            } else if (upload.contains(path)) {
                upload.remove(path);
                changed = true;
            }
        });
    }
    if (changed)
        step([&] {
            if (!m_oProfile->SaveFTPupLoad(upload) && tell)
                ShowProfileSaveFailure(*m_oProfile, QStringLiteral("The FTP upload list"), m_sTitle, this);
        });
}

// ---- Commands -----------------------------------------------------------------------------------------

void frmPageCreater::cmdNew_Click() {
    // Asks until a usable name is given or the answer is empty. A name passes three checks: spaces
    // replaced with the user's consent, no forbidden characters, and not in the list yet. A name
    // that fails is offered again for correction.
    try {
        QString suggested = m_sNewName;
        for (;;) {
            QString name = inputBox(message(QStringLiteral("Msg111"),
                                            QStringLiteral("Please specify a new file name for your doorway page:")),
                                    m_sTitle, suggested, this);
            // Kept as typed, before spaces are replaced, and offered when New is next pressed. An
            // empty answer ends the loop and clears it too.
            m_sNewName = name;
            if (name.isEmpty()) {
                sstPageCreater->setTab(0);
                return;
            }
            suggested = name;
            if (name.contains(u' ')) {
                // "red shoes" is offered as "red_shoes". If the user declines, the loop starts
                // again with "red shoes" in the input box.
                const QString replaced = QString(name).replace(u' ', u'_');
                if (msgBox(message(QStringLiteral("Msg112"),
                                   QStringLiteral("A page name can not contain any spaces. Do you want to use the "
                                                  "following name instead: ")) +
                               QStringLiteral("\r\n") + replaced,
                           platform::vbYesNo | platform::vbInformation, m_sTitle) != platform::vbYes)
                    continue;
                name = replaced;
            }
            if (!IsValidPageName(name)) {
                msgBox(message(QStringLiteral("Msg113"),
                               QStringLiteral("A filename cannot contain any of the following characters:\r\n"
                                              "\\ / : * ? \" < > |")),
                       platform::vbCritical, m_sTitle);
                continue;
            }
            if (!IsNewComboItem(cboName, name)) {
                msgBox(message(QStringLiteral("Msg114"),
                               QStringLiteral("A doorway page filename '") + name +
                                   QStringLiteral("' already exists, please specify a different name and try again."),
                               {name}),
                       platform::vbInformation, QString::fromLatin1(kAppTitle));
                continue;
            }
            // Tells the next cboName_Click to create a record instead of showing one, so it is set
            // before that call; cboName_Click takes it off again.
            m_bNewPage = true;
            {
                // The new name is selected without signals and cboName_Click is then called by
                // hand. It first saves the page being left, which m_sCurrentPage still names.
                const QSignalBlocker blocker(cboName);
                cboName->insertItem(0, name);
                cboName->setCurrentIndex(0);
            }
            cboName_Click();
            // Needed for the first page of a profile, as the fields were disabled while nothing
            // was selected.
            EnablePageControls();
            sstPageCreater->setTab(0);
            return;
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreator_New_Error: ") + describe(e));
    }
}

void frmPageCreater::cmdSave_Click() {
    SaveObject();
    SaveFile(SaveMode::Asked);
}

void frmPageCreater::cmdDelete_Click() {
    if (msgBox(message(QStringLiteral("Msg109"), QStringLiteral("Are you sure you want to delete this page?")),
               platform::vbYesNo | platform::vbInformation, m_sTitle) != platform::vbYes)
        return;
    const QString name = cboName->currentText();
    step([&] {
        if (m_colPages.contains(name)) {
            // The record goes first and the file is written without it straight away. If that
            // write fails, m_bPagesChanged stays set and Save stays enabled.
            m_colPages.remove(name);
            m_bPagesChanged = true;
            SaveFile(SaveMode::Asked);
        }
    });
    step([&] {
        const QSignalBlocker blocker(cboName);
        cboName->removeItem(cboName->currentIndex());
        cboName->setCurrentIndex(-1);
    });
    // Must happen before cboName_Click below. With the old name and an edit still pending, its
    // SaveObject would add the deleted page again from the boxes.
    m_sCurrentPage.clear();
    m_bDirty = false;
    UpdateSaveButton();
    if (cboName->count() > 0) {
        {
            const QSignalBlocker blocker(cboName);
            cboName->setCurrentIndex(0);
        }
        cboName_Click();
    } else {
        EnablePageControls();
    }
}

void frmPageCreater::cmdCreate_Click() {
    try {
        if (cboName->currentText().isEmpty()) {
            msgBox(message(
                       QStringLiteral("Msg108"),
                       QStringLiteral("Please enter or select a Page profile first before creating the doorway page.")),
                   platform::vbInformation, m_sTitle);
            cboName->setFocus();
            return;
        }
        if (!ValidForm())
            return;
        // Comes before SaveFile, whose FTP update adds a ticked page just when its HTML file
        // exists. In the other order a first Create would leave the page out of the upload list.
        CreatePage();
        SaveObject();
        SaveFile(SaveMode::Asked);
        wbsPage->Refresh();
        sstPageCreater->setTab(2);
        sstPageCreater_Click();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreator_cmdCreate_Error: ") + describe(e));
    }
}

// Checks the fields in order and stops at the first one that fails, telling the user and moving
// the focus there. CreatePage counts on this for a folder that exists.
bool frmPageCreater::ValidForm() {
    try {
        // Returns false so that a check can report and leave in one statement.
        auto fail = [this](QWidget* field, const char* key, const char* text, const QString& title) {
            msgBox(message(QString::fromLatin1(key), QString::fromLatin1(text)), platform::vbExclamation, title);
            field->setFocus();
            return false;
        };
        const QString folder = txtFileLocation->text();
        if (folder.isEmpty())
            return fail(txtFileLocation, "Msg102",
                        "Invalid file path location. Please specify a valid file location and try again.", m_sTitle);
        if (!QFileInfo(folder).isDir())
            return fail(txtFileLocation, "Msg103",
                        "The file location you specified does not exist. Please specify a valid folder where you "
                        "want to save the doorway page to.",
                        windowTitle());
        if (cboLinkedURL->currentText().isEmpty())
            return fail(cboLinkedURL, "Msg104",
                        "Please specify a web site URL that you want the doorway page to link to.", windowTitle());
        if (txtTitle->text().isEmpty())
            return fail(txtTitle, "Msg105", "Please enter a site Title for this page.", windowTitle());
        // Counts the parts between commas: "a,b,c,d,e" gives 5 and passes, "a,b" gives 2 and
        // fails. Empty parts count as well.
        if (txtKeyword->text().split(u',').size() < 5)
            return fail(txtKeyword, "Msg106",
                        "Please provide at least 5 keywords or keyword phrases that best describe your website.",
                        windowTitle());
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreator_ValidForm_Error: ") + describe(e));
        return false;
    }
}

// Overwrites the three boxes with the profile's values. m_bLoading is not set, so this counts as
// an edit and enables Save; the description goes through toBox and is kept whole even past the
// limit.
void frmPageCreater::cmdFromProfile_Click() {
    if (!m_oProfile)
        return;
    txtKeyword->setText(m_oProfile->Keywords);
    toBox(txtDescription, m_oProfile->Description);
    txtTitle->setText(m_oProfile->Title);
}

void frmPageCreater::cmdOpenFolder_Click() {
    clsFileController files;
    txtFileLocation->setText(files.SelectFold(this, QStringLiteral("Please select a folder to save your web page.")));
    sstPageCreater_Click();
}

// ---- Load from the web site ---------------------------------------------------------------------------

ProfileEditorHost* frmPageCreater::host() const {
    return ToolHost(this);
}

// The member is cleared before the pool is released, so anything that runs during the release
// already finds no fetch in progress.
void frmPageCreater::releaseHttp() {
    if (!m_frmHttp)
        return;
    frmHTTP* pool = m_frmHttp;
    m_frmHttp.clear();
    ReleasePool(pool, this);
}

// Starts fetching the linked page and returns at once; the reply comes to m_frmHttp_Completed. The
// pool stays after its reply until the next fetch or Form_Unload releases it.
void frmPageCreater::cmdFromWebSite_Click() {
    try {
        const QString linked = cboLinkedURL->currentText();
        if (linked.isEmpty()) {
            msgBox(message(QStringLiteral("Msg104"),
                           QStringLiteral("Please enter a web site URL in the 'Linked URL' box and try again.")),
                   platform::vbExclamation, m_sTitle);
            cboLinkedURL->setFocus();
            return;
        }
        if (!IsValidURL(linked)) {
            msgBox(message(QStringLiteral("Msg110"), QStringLiteral("Invalid Linked URL. Please specify a valid web "
                                                                    "site URL in the 'Linked URL' box and try again.")),
                   platform::vbExclamation, m_sTitle);
            cboLinkedURL->setFocus();
            return;
        }
        const QString url = AddHTTPToURL(linked);
        if (url.isEmpty())
            return;
        // An earlier fetch is given up first. The m_sFetch members describe a single fetch, and a
        // late reply to the old one would be judged by the new one's page and address.
        releaseHttp();
        auto* pool = new frmHTTP(this);
        m_frmHttp = pool;
        connect(pool, &frmHTTP::Completed, this,
                [this](qint16 index, qint32 status, const QString& data) { m_frmHttp_Completed(index, status, data); });
        pool->setConnections(1);
        pool->Load();
        if (ProfileEditorHost* main = host()) {
            main->setStatusText(message(QStringLiteral("Cap102"),
                                        QStringLiteral("Connecting to ") + url + QStringLiteral(" ..."), {url}));
            main->showProgress(0, 2, 1);
        }
        platform::setMousePointer(platform::vbHourglass);
        // These four record what the fetch was for. They are set before Connect, because the reply
        // is compared with them and has to find them in place.
        m_sFetchURL = url;
        m_sFetchPage = cboName->currentText();
        m_sFetchSite = m_oProfile ? m_oProfile->WebSite : QString();
        m_sFetchProject = m_oProfile ? m_oProfile->Project : QString();
        pool->Connect(1, url, QStringLiteral("Get"), {});
    } catch (const std::exception& e) {
        // No reply will come after a failure here, so the hourglass has to be taken off on the
        // spot.
        platform::setMousePointer(platform::vbDefault);
        WriteErrorLog(QStringLiteral("frmPageCreater_cmdFromWebSite_Click error: ") + describe(e));
    }
}

// Sorts the reply into cases, of which just one fills the boxes: the page asked for is still
// shown, the status is 200, and the data is readable text in a supported character set. The order
// matters, as a reply for a page the user has left must not raise any box.
void frmPageCreater::m_frmHttp_Completed(qint16, qint32 status, const QString& data) {
    ProfileEditorHost* main = host();
    // The reply fills only the page it was asked for: the user may have gone to another page or profile.
    // The profile, not its record: coming back to a profile gives the window a new record of it.
    const bool left = !m_oProfile || !platform::textEquals(m_oProfile->Project, m_sFetchProject) ||
                      !platform::textEquals(m_oProfile->WebSite, m_sFetchSite) ||
                      cboName->currentText() != m_sFetchPage;
    try {
        if (main)
            main->setProgressValue(2);
        if (left) {
            // Nothing is filled; the status line says so below.
        } else if (!data.isEmpty() && status == 200 && !IsReadablePage(data)) {
            // Nothing of a page that is no text is filled; said once the reply's handling is over.
            const QString address = m_sFetchURL;
            // The message box runs an event loop of its own, so it waits until the pool's signal
            // has returned. The address is copied because another fetch may replace m_sFetchURL by
            // then; with the window as context, the call is dropped if the window is gone.
            QTimer::singleShot(0, this, [this, address] {
                msgBox(message(QStringLiteral("Msg117"),
                               QStringLiteral("The page '") + address +
                                   QStringLiteral("' cannot be read: it is not a text page (UTF-16 text needs its "
                                                  "byte-order mark). Nothing was filled."),
                               {address}),
                       platform::vbExclamation, m_sTitle);
            });
        } else if (const QString charset =
                       !data.isEmpty() && status == 200 ? UnreadableDeclaredCharset(data) : QString();
                   !charset.isEmpty()) {
            // The text table would have read it as another character set: nothing of it is filled.
            const QString address = m_sFetchURL;
            QTimer::singleShot(0, this, [this, address, charset] {
                msgBox(message(QStringLiteral("Msg119"),
                               QStringLiteral("The page '") + address +
                                   QStringLiteral("' cannot be read: its character set (") + charset +
                                   QStringLiteral(") is neither Western (ISO-8859-1) nor UTF-8. Nothing was filled."),
                               {address, charset}),
                       platform::vbExclamation, m_sTitle);
            });
        } else if (!data.isEmpty() && status == 200) {
            platform::setMousePointer(platform::vbHourglass);
            fillFetched(data);
        } else {
            // The address asked for, whatever the box holds by now.
            const QString& linked = m_sFetchURL;
            // Reached by an empty reply as well as by any status other than 200. The text of a 404
            // page, for instance, is never put into the boxes.
            msgBox(
                message(QStringLiteral("Msg107"),
                        QStringLiteral("Unable to connect to web site '") + linked +
                            QStringLiteral(". Please verify your web site URL and Internet connection then try again."),
                        {linked}),
                platform::vbCritical, m_sTitle);
            WriteErrorLog(QStringLiteral("frmPageCreater_Http_compelte: URL - ") + linked);
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreater_m_frmHttp_Completed error: ") + describe(e));
    }
    // The clean-up stands after the catch, so the progress bar and the hourglass go away whichever
    // case applied. The note about an unused reply comes after the status line is emptied, or it
    // would be wiped at once.
    if (main) {
        main->setProgressValue(0);
        main->hideProgress();
        main->setStatusText({});
        if (left)
            main->setStatusText(QStringLiteral("The page fetched from %1 was for the page %2 of %3, which is no "
                                               "longer shown: nothing was filled.")
                                    .arg(m_sFetchURL, m_sFetchPage, m_sFetchSite));
    }
    platform::setMousePointer(platform::vbDefault);
}

// Puts a fetched page into the boxes. The body is replaced in any case; title, keywords and
// description go through FillFetchedFields, which reports those the page does not have so that the
// user can decide about them.
void frmPageCreater::fillFetched(const QString& page) {
    // The values as a browser reads them, in the boxes as the page's HTML (they hold markup).
    const PageMetaTags read = ReadPageMetaTagTexts(page);
    toBox(txtBody, fetchedText(read.body));
    // Each entry ties a value to the reading and the writing of its box. The writers escape, so a
    // title "Cats & Dogs" stands in the box as "Cats &amp; Dogs" and goes into the page's HTML as
    // text.
    const std::vector<FetchedField> fields{
        {"Title", read.title, [this] { return txtTitle->text(); },
         [this](const QString& v) { txtTitle->setText(v.toHtmlEscaped()); }},
        {"Keywords", read.keywords, [this] { return txtKeyword->text(); },
         [this](const QString& v) { txtKeyword->setText(v.toHtmlEscaped()); }},
        {"Description", read.description, [this] { return fromBox(txtDescription); },
         [this](const QString& v) { toBox(txtDescription, v.toHtmlEscaped()); }},
    };
    const LackingFields lacking = FillFetchedFields(fields);
    if (lacking.isEmpty())
        return;
    // Asked once the reply's handling is over; the answer empties only a box still holding what it held
    // then, on the page the fetch was for.
    const QString address = m_sFetchURL, pageName = m_sFetchPage;
    // The fields and the list are captured by copy, since this method has returned by the time the
    // question is asked.
    QTimer::singleShot(0, this, [this, address, pageName, fields, lacking] {
        // The second button, No, is the default, so pressing Enter keeps what the boxes hold.
        const int answer =
            msgBox(message(QStringLiteral("Msg118"),
                           QStringLiteral("The page '") + address + QStringLiteral("' has no ") + lacking.joined() +
                               QStringLiteral(".\r\n\r\nDo you want to empty these boxes? No keeps what they hold."),
                           {address, lacking.joined()}),
                   platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2, m_sTitle);
        if (answer == platform::vbYes && cboName->currentText() == pageName)
            EmptyLackingFields(fields, lacking);
    });
}

// ---- Pages --------------------------------------------------------------------------------------------

QString frmPageCreater::CreateTemplateFile() {
    // Writes the built-in template to the program's template folder and returns its text. A failed
    // write is shown, but the text is still returned and the page can be built; a folder that
    // cannot be made gives an empty text.
    const QString folder = ProgramFolder() + QLatin1String(kPageTemplateFolder);
    if (!QDir().mkpath(folder)) {
        WriteErrorLog(QStringLiteral("frmPageCreater_CreateTemplateFile error: Path not found: ") + folder);
        return {};
    }
    const QString text = BuiltInPageTemplate();
    QString error;
    if (!platform::writeTextFile(PageTemplatePath(), text, &error))
        msgBox(error, platform::vbExclamation, QStringLiteral("Save File"));
    return text;
}

// Builds the page from the boxes rather than from the stored record, so edits not yet saved show
// in the HTML tab. The template is read on each call, so a change to its file takes effect the
// next time.
QString frmPageCreater::GetPageHTML() {
    try {
        clsReporter reporter;
        reporter.GetSetting();
        QString templateText;
        const QFileInfo info(PageTemplatePath());
        if (info.exists()) {
            // The size is tested before the file is read into memory. The exception ends in the
            // catch below, which tells the user and returns an empty text.
            if (info.size() > kMaxPageTemplateBytes)
                throw platform::RuntimeError(
                    7,
                    QStringLiteral("The template is larger than %1 bytes: ").arg(kMaxPageTemplateBytes) +
                        info.filePath(),
                    QStringLiteral("frmPageCreater"));
            templateText = platform::text::decodeFile(platform::readFileBytes(info.filePath()).value_or(QByteArray()));
        } else {
            templateText = CreateTemplateFile();
        }
        DoorwayFields fields;
        fields.title = txtTitle->text();
        fields.keywords = txtKeyword->text();
        fields.description = fromBox(txtDescription);
        fields.linkedURL = cboLinkedURL->currentText();
        fields.header = txtHeader->text();
        fields.body = fromBox(txtBody);
        fields.company = m_oProfile ? m_oProfile->Company : QString();
        return FillDoorwayPage(templateText, fields, reporter);
    } catch (const std::exception& e) {
        msgBox(QStringLiteral("GetPageHTML_Error: ") + describe(e), platform::vbCritical, windowTitle());
        WriteErrorLog(QStringLiteral("GetPageHTML_Error: ") + describe(e) + QStringLiteral("\r\nKeywords: ") +
                      txtKeyword->text());
        return {};
    }
}

// Gives the path of the current page's HTML file, or an empty string when there is none. A blank
// folder is passed over silently, as for a page still being filled in; a folder that does not
// exist is shown to the user.
QString frmPageCreater::GetPageLocation() {
    try {
        const QString folder = txtFileLocation->text();
        if (folder.isEmpty())
            return {};
        if (!QFileInfo(folder).isDir()) {
            msgBox(message(QStringLiteral("Msg102"), QStringLiteral("Invalid file path location. Please specify a "
                                                                    "valid file location and try again.")),
                   platform::vbCritical, m_sTitle);
            txtFileLocation->selectAll();
            txtFileLocation->setFocus();
            return {};
        }
        return PageFilePath(folder, cboName->currentText());
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreater_GetPageLocation error: ") + describe(e));
        return {};
    }
}

void frmPageCreater::CreatePage() {
    // Declared outside the try so that the log entry in the catch can name the file.
    QString path;
    try {
        path = GetPageLocation();
        // Nothing is written without a path. When the folder does not exist, GetPageLocation has
        // already said so.
        if (path.isEmpty())
            return;
        QString error;
        if (!platform::writeFileAtomic(path, platform::text::encode(GetPageHTML()), &error))
            msgBox(error, platform::vbExclamation, QStringLiteral("Save File"));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreator_CreatePage_Error: ") + describe(e) + QStringLiteral(" - ") + path);
    }
}

// Brings the shown tab up to date. Besides clicks on the tabs, a page change, a new output folder
// and Create call it, so it must be able to run repeatedly for the same tab.
void frmPageCreater::sstPageCreater_Click() {
    try {
        const platform::BusyPointer busy;
        const int tab = sstPageCreater->tab();
        const bool details = tab == 0;
        // The fields of the details tab take the focus just while that tab is shown, and txtHTML
        // while the HTML tab is.
        for (QWidget* field :
             std::initializer_list<QWidget*>{cboLinkedURL, txtTitle, txtHeader, txtKeyword, txtDescription, txtBody,
                                             chkAddToFTP, chkClearAll, cmdFromProfile, cmdFromWebSite})
            field->setFocusPolicy(details ? Qt::StrongFocus : Qt::NoFocus);
        txtHTML->setFocusPolicy(tab == 1 ? Qt::StrongFocus : Qt::NoFocus);
        if (tab == 1) {
            txtHTML->setPlainText(cboName->currentText().isEmpty() ? QString() : GetPageHTML());
        } else if (tab == 2) {
            QString path = GetPageLocation();
            // An HTML file already created is shown as it stands on disk, so later edits appear
            // after the next Create. Without one, the boxes are written to a preview file in the
            // program folder and that is shown.
            if (path.isEmpty() || !QFileInfo(path).isFile()) {
                path = ProgramFolder() + QLatin1String(kPreviewFileName);
                QString error;
                if (!platform::writeFileAtomic(path, platform::text::encode(GetPageHTML()), &error))
                    msgBox(error, platform::vbExclamation, QStringLiteral("Save File"));
            }
            // A path has to become a file URL for the browser; fromLocalFile also takes care of
            // characters that have a meaning in a URL.
            wbsPage->Navigate(QUrl::fromLocalFile(path).toString());
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmPageCreater_sstPageCreater_Click error: ") + describe(e));
    }
}

// ---- Control state ------------------------------------------------------------------------------------

void frmPageCreater::EnablePageControls() {
    // New depends on the profile having both names; the other controls handled here depend on a
    // page being selected. With none selected the text fields are emptied too, so nothing of the
    // former page stays visible.
    step([&] { cmdNew->setEnabled(hasNames()); });
    const bool selected = !cboName->currentText().isEmpty();
    // The old value is put back afterwards instead of false, so a call made during a fill does not
    // end that fill's protection. Without the flag, clearing the boxes would count as an edit.
    const bool loading = m_bLoading;
    m_bLoading = true;
    for (QLineEdit* box : {txtFileLocation, txtTitle, txtHeader, txtKeyword})
        step([&] {
            if (!selected)
                box->clear();
            box->setEnabled(selected);
        });
    for (QPlainTextEdit* box : {txtDescription, txtBody})
        step([&] {
            if (!selected)
                box->clear();
            box->setEnabled(selected);
        });
    step([&] {
        if (!selected)
            cboLinkedURL->setEditText(QString());
        cboLinkedURL->setEnabled(selected);
    });
    m_bLoading = loading;
    for (QPushButton* button : {cmdDelete, cmdCreate, cmdOpenFolder, cmdFromProfile, cmdFromWebSite})
        step([&] { button->setEnabled(selected); });
}

void frmPageCreater::UpdateSaveButton() {
    // Pages kept but not yet written (a save that failed) still wait for Save.
    cmdSave->setEnabled(m_bDirty || m_bPagesChanged);
}

// The common end of the change signals. ShowPageFields and EnablePageControls set m_bLoading while
// they fill the boxes, and such changes are passed over here.
void frmPageCreater::fieldChanged() {
    if (m_bLoading)
        return;
    m_bDirty = true;
    UpdateSaveButton();
}

// Explains the field that has just received the focus. Titles built from a label take its current
// text, so they follow the language in use.
void frmPageCreater::showTips(QWidget* field) {
    auto labelled = [this](const QLabel* label) { return m_sTips + QStringLiteral(" - ") + label->text(); };
    // For fields whose title is looked up under a key of its own, the keyword label being too long
    // for a title. The colon is added here, while `labelled` relies on the one in the label's
    // text.
    auto named = [this](const char* key, const char* english) {
        return m_sTips + QStringLiteral(" - ") + message(QString::fromLatin1(key), QString::fromLatin1(english)) + u':';
    };
    QString title;
    QString text;
    if (field == cboName) {
        title = labelled(lblName);
        // With no page selected the introduction is shown; otherwise the advice on page names from
        // the "tag" property.
        text = (cboName->currentText().isEmpty() ? m_sIntro : cboName->property("tag").toString()) +
               QStringLiteral("\r\n\r\nPlease click the 'New' button to create a new doorway page, or select an "
                              "existing doorway page from the list to edit a doorway page.");
    } else if (field == txtFileLocation) {
        title = labelled(lblFileLocation);
        text = QStringLiteral("This is the file location where you want to save the doorway page on your PC. Please "
                              "click the 'Open' button to browse a file folder.");
    } else if (field == cboLinkedURL) {
        title = labelled(lblLinkedURL);
        text = QStringLiteral("This is the web site URL which the doorway page will link to. You need to set up your "
                              "web site URLs under the 'Site Profile' window first before you can select an URL from "
                              "the drop down list.");
    } else if (field == txtTitle) {
        title = labelled(lblTitle);
        text = QStringLiteral("This is the Title of your doorway page. Please write a descriptive TITLE that best "
                              "describe your page and that includes your important KEYWORDS.");
    } else if (field == txtHeader) {
        title = labelled(lblHeader);
        text = QStringLiteral("This is the header of your doorway page. Place you next important title phrase here and "
                              "includes some of your keywords.");
    } else if (field == txtKeyword) {
        title = named("Cap103", "Keywords");
        text = QStringLiteral("This is the keywords you want to target for the search engines. Please select 10 of the "
                              "most important specific keywords of keyword phrases that best describe your website. "
                              "Separete each keyword by a comma ','.");
    } else if (field == txtDescription) {
        title = named("Cap104", "Description");
        text = QStringLiteral("A short description of your web site. Write a descriptive sentence about your website "
                              "packed with your keywords for your DESCRIPTION Meta tag.");
    } else if (field == txtBody) {
        title = named("Cap105", "Body Contents");
        text = QStringLiteral("A long description of your web site. Provide your visitors with a 300-350 word article "
                              "includes your keywords in every couple of sentences.");
    } else if (field == chkAddToFTP) {
        title = QStringLiteral("Tips for Add To FTP:");
        text = QStringLiteral("Add this page to FTP sreen?");
    } else {
        // A control without tips leaves the former ones standing.
        return;
    }
    lblTipsTitle->setText(title);
    lblTips->setText(text);
}

// Callers join the values into the English text themselves and pass them again as a list, in the
// order in which they appear there.
QString frmPageCreater::message(const QString& key, const QString& english, const QStringList& values) const {
    return g_oLanguage().LoadResMessage(kSection, key, english, values);
}

// ---- Layout -------------------------------------------------------------------------------------------

void frmPageCreater::ResizeControls() {
    // Lays out the whole window in twips, from the outside in: title bar, button rows, tab
    // control, then the contents of its pages. It reads back sizes and positions it has just set,
    // so the order of the placements matters.
    const int width = twWidth(this);
    const int height = twHeight(this);
    step([&] { place(picSpliterViewer, qMax(0, width - 45), 0, 45, height); });
    step([&] {
        place(imgCorner, 0, 0, 600, kTitleHeight);
        place(imgTitleBar, 600, 0, qMax(0, width - 600), kTitleHeight);
        place(lblFormTitle, 720, 40, qMax(0, width - 720 - 600), kTitleHeight - 80);
        place(imgHelp, qMax(0, width - 300 - 270), 30, 270, 270);
        // The title bar picture reaches to the right edge and lies under the help picture, which
        // has to be on top to be seen and clicked.
        imgHelp->raise();
        place(cmdHelp, -2000, -2000, 100, 100);
        place(cmdTipsHelp, -2000, -2000, 100, 100);
    });
    // Below this width the splitter and the title bar are placed, and the other controls keep the
    // places they had.
    if (width < 7800)
        return;
    // The labels' column and the Load buttons take what their captions need, in any language.
    int labelWidth = 1200;
    // Size hints are in pixels and count 15 twips each, with 120 added as a margin. A label of 90
    // pixels needs 1470 and widens the column; one of 60 needs 1020 and leaves it at 1200.
    // lblKeyword is left out because it stands above its box.
    for (const QLabel* label : {lblName, lblFileLocation, lblLinkedURL, lblTitle, lblHeader, lblDescription, lblBody})
        labelWidth = qMax(labelWidth, label->sizeHint().width() * 15 + 120);
    // Both buttons get the width of the longer caption: 130 pixels give 2070 twips, while 100
    // pixels give 1620 and so the minimum of 1700.
    const int loadWidth =
        qMax(1700, qMax(cmdFromProfile->sizeHint().width(), cmdFromWebSite->sizeHint().width()) * 15 + 120);
    const int rowName = kTitleHeight + kGap + 30;
    const int rowFolder = rowName + kButtonHeight + kGap;
    step([&] {
        int right = width - 120;
        // Placed from the right edge inwards, each button 45 twips left of the one before. At a
        // width of 11400, Create starts at 10185 and New at 6765, and `right` ends at 6720, where
        // the name box has to stop.
        for (QPushButton* command : {cmdCreate, cmdDelete, cmdSave, cmdNew}) {
            place(command, right - kButtonWidth, rowName, kButtonWidth, kButtonHeight);
            right = twLeft(command) - 45;
        }
        placeAt(lblName, 120, rowName + 60);
        place(cboName, 120 + labelWidth, rowName + 30, qMax(0, right - 120 - labelWidth), kBoxHeight);
        placeAt(lblFileLocation, 120, rowFolder + 30);
        place(cmdOpenFolder, width - 120 - 375, rowFolder - 15, 375, kBoxHeight + 30);
        place(txtFileLocation, 120 + labelWidth, rowFolder, qMax(0, twLeft(cmdOpenFolder) - 45 - 120 - labelWidth),
              kBoxHeight);
    });
    // The rows above add up to the top of the tab control: the name row is at 420, the folder row
    // at 855, and the tabs start at 1290.
    const int tabTop = rowFolder + kBoxHeight + kGap * 2;
    step([&] { place(sstPageCreater, 60, tabTop, width - 120, qMax(0, height - tabTop - 50)); });
    QWidget* page = sstPageCreater->widget(0);
    // Measured after the tab control has been placed, since its pages take their size from it.
    // Should they change later, eventFilter calls this method again.
    const int pageWidth = twWidth(page);
    const int pageHeight = twHeight(page);
    step([&] { place(fraDetails, 60, 60, qMax(0, pageWidth - 120), qMax(0, pageHeight - 120)); });
    const int frameWidth = twWidth(fraDetails);
    const int frameHeight = twHeight(fraDetails);
    step([&] {
        // The bottom rows: the two check boxes on the left, the Load buttons on the right.
        const int loadTop = frameHeight - kButtonHeight - 120;
        place(cmdFromWebSite, frameWidth - 100 - loadWidth, loadTop, loadWidth, kButtonHeight);
        place(cmdFromProfile, twLeft(cmdFromWebSite) - 45 - loadWidth, loadTop, loadWidth, kButtonHeight);
        const int checkHeight = chkClearAll->sizeHint().height() * 15;
        placeAt(chkClearAll, 120, frameHeight - checkHeight - 120);
        // Placed by the other check box's position, so it has to follow it; its own top then
        // bounds the body box below.
        placeAt(chkAddToFTP, 120, twTop(chkClearAll) - checkHeight - 90);
        const int tipsLeft = frameWidth - 60 - kTipsWidth;
        place(fraTips, tipsLeft, 240, kTipsWidth, qMax(0, loadTop - 240 - 240));
        place(lblTipsTitle, 90, 90, kTipsWidth - 180, 600);
        place(lblTips, 90, 720, kTipsWidth - 180, qMax(0, twHeight(fraTips) - 810));
        const int fieldLeft = 120 + labelWidth;
        // The fields end 60 twips before the tips panel. In a frame 10000 wide the panel starts at
        // 6940, so with a label column of 1200 the fields start at 1320 and are 5560 wide.
        const int fieldWidth = qMax(0, tipsLeft - 60 - fieldLeft);
        int top = 240;
        for (const auto& [label, field] : std::initializer_list<std::pair<QLabel*, QWidget*>>{
                 {lblLinkedURL, cboLinkedURL}, {lblTitle, txtTitle}, {lblHeader, txtHeader}}) {
            placeAt(label, 120, top + 30);
            place(field, fieldLeft, top, fieldWidth, kBoxHeight);
            top += kBoxHeight + kGap * 2;
        }
        placeAt(lblKeyword, 120, top);
        // The keyword caption takes a line of its own, as high as its font needs, and the box
        // below it also uses the label column's width.
        top += lblKeyword->sizeHint().height() * 15 + 30;
        place(txtKeyword, 120, top, qMax(0, tipsLeft - 60 - 120), kBoxHeight);
        top += kBoxHeight + kGap * 2;
        const int bodyBottom = twTop(chkAddToFTP) - 120;
        // The height left for description and body, less the gap between them; the description
        // takes a third. From a top of 2000 to a bottom of 5000 this is 2880: the description gets
        // 960, the body starts at 3080 and gets the remaining 1920.
        const int shared = qMax(0, bodyBottom - top - 2 * 60);
        placeAt(lblDescription, 120, top + 30);
        place(txtDescription, fieldLeft, top, fieldWidth, shared / 3);
        top += shared / 3 + kGap * 2;
        placeAt(lblBody, 120, top + 30);
        place(txtBody, fieldLeft, top, fieldWidth, qMax(0, bodyBottom - top));
        // The URL box may have a new width, so whether its text is cut is judged again, without
        // moving the cursor.
        showLinkedURL(false);
    });
    // These two pages are measured on their own, and a failure in laying out the details tab does
    // not keep them from being placed.
    step([&] {
        QWidget* htmlPage = sstPageCreater->widget(1);
        place(txtHTML, 60, 60, qMax(0, twWidth(htmlPage) - 120), qMax(0, twHeight(htmlPage) - 120));
        QWidget* previewPage = sstPageCreater->widget(2);
        place(wbsPage, 60, 60, qMax(0, twWidth(previewPage) - 120), qMax(0, twHeight(previewPage) - 120));
    });
}

} // namespace vl
