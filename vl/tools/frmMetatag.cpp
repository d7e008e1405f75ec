/*
 * Edits the title, keywords, description, author, robots and charset tags of web pages on disk,
 * one page at a time. Selecting a file in the folder list reads it, fills the boxes and remembers
 * what they showed; an edit is then kept as a draft under the page's path, holding the text fields
 * that differ from that. The drafts live in a shared object that can pass from one window to the
 * next and be written at exit, so leaving a page does not lose typing. Text set by code fires the
 * same signals as typing, so m_bFilling has to be on while a page or a draft is put into the
 * boxes. Update writes the fields of the selected page, and an import fills the boxes from another
 * page as if the user had typed.
 */
#include "vl/tools/frmMetatag.h"

#include "platform/BusyPointer.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/TitleLabel.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/frmInput.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/clsURL.h"
#include "vl/projects/frmProfile.h"
#include "vl/tools/FetchedFields.h"
#include "vl/tools/FolderList.h"
#include "vl/tools/PageFile.h"
#include "vl/tools/modMetaTag.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>

#include <functional>

namespace vl {

using namespace platform::ui;
using platform::describe;

namespace {

// The language section under which this window and the kept work look up their messages; the text
// for each key has to stand in this section.
const QString kSection = QStringLiteral("frmMetatag");
constexpr int kHelpTopic = 310;
// The boxes hold whatever a page holds: no value of a page is longer than the largest page read.
constexpr int kMaxFieldLength = int(kMaxPageBytes);

// Design measures in twips.
constexpr int kTitleHeight = 330;
// The first row under the title bar: its height of 330 plus a gap of 60. A change of kTitleHeight
// or kGap needs the same change here.
constexpr int kTop = 390;
constexpr int kGap = 60;
constexpr int kBoxHeight = 315;
constexpr int kButtonHeight = 375;
constexpr int kSplitterWidth = 60;
constexpr int kViewerWidth = 45;
constexpr int kLabelColumn = 1080;
constexpr int kOptionHeight = 1500;

// Built on the first call and handed out by reference, which stays valid as long as the program
// runs. A page with another robots value, such as "NOINDEX", matches no entry and leaves the box
// without a choice.
const QStringList& robotsEntries() {
    static const QStringList entries{"INDEX, FOLLOW", "INDEX, NOFOLLOW"};
    return entries;
}

// The entries are matched as whole texts, so a page that spells its character set differently,
// such as "UTF8", shows no choice.
const QStringList& charsetEntries() {
    static const QStringList entries{"ISO-8859-1",    "ISO-8859-2",  "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
                                     "ISO-8859-6",    "ISO-8859-7",  "ISO-8859-8", "ISO-8859-9", "ISO-2022-JP",
                                     "ISO-2022-JP-2", "ISO-2022-KR", "BIG5",       "GB2312",     "KHZ-GB-2312",
                                     "EUC-KR",        "KOI8-R",      "KSC_5601",   "JIS_X0208",  "SHIFT_JIS",
                                     "US-ASCII",      "UTF-8"};
    return entries;
}

// Tab moves on to the next control instead of putting a tab character into the text, so the user
// can walk through the form by keyboard. The scroll bar is shown at all times, so the width left
// for text does not jump as the text grows.
QPlainTextEdit* multiLineBox(QWidget* parent, const QString& name, const QString& toolTip) {
    auto* box = make<QPlainTextEdit>(parent, name);
    box->setToolTip(toolTip);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    return box;
}

// A combo box selects its first entry when entries are added to an empty one. The index goes back
// to -1 afterwards, or a page without the tag would seem to have the first value.
QComboBox* listBox(QWidget* parent, const QString& name, const QStringList& entries) {
    auto* box = make<QComboBox>(parent, name);
    box->setEditable(false);
    box->addItems(entries);
    box->setCurrentIndex(-1);
    return box;
}

// The list's entry equal to `text` without case, or no choice.
void chooseEntry(QComboBox* box, const QString& text) {
    // MatchFixedString compares the whole text without case and gives -1 when nothing fits.
    // "index, follow" picks entry 0, while "INDEX,FOLLOW" without the space picks none.
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchFixedString));
}

QIcon standardIcon(QStyle::StandardPixmap picture) {
    return QApplication::style()->standardIcon(picture);
}

// The profile a page shown last is kept under.
QString profileKey(const clsProfile& profile) {
    // Case is folded, so "Shop" and "shop" give one key. The line break between the parts keeps
    // them apart: "ab" with "c" and "a" with "bc" would otherwise both give "abc". The last shown
    // page and the target of an import are both told apart by this key.
    return profile.Project.toLower() + u'\n' + profile.WebSite.toLower();
}

} // namespace

namespace {

// Puts a written page into the profile's FTP upload list; a list that cannot be read is not written back
// (it would lose its entries), one that cannot be written is said in a box, and so is a path the profile
// would read back cut (it is not added).
void addToUpload(clsProfile& profile, const QString& path, const QString& caption, QWidget* parent) {
    // The length is checked before the list is read, so a path that does not fit costs no file
    // access and leaves the stored list alone.
    if (!FitsProfileValue(path)) {
        const QString shown = ShortForDisplay(path);
        const QString most = QString::number(kMaxProfileValue);
        platform::ui::msgBox(
            g_oLanguage().LoadResMessage(kSection, QStringLiteral("Msg126"),
                                         QStringLiteral("The page '") + shown +
                                             QStringLiteral("' was not added to the FTP upload list of the web "
                                                            "site profile '") +
                                             profile.WebSite +
                                             QStringLiteral("': its path is longer than the "
                                                            "profile holds (") +
                                             most + QStringLiteral(" characters)."),
                                         {shown, profile.WebSite, most}),
            platform::vbExclamation, caption, 0, parent);
        return;
    }
    // Held in an optional so that it outlives the try block: a failed read returns from the catch,
    // and the code below it can rely on a loaded list.
    std::optional<NameCollection> upload;
    try {
        upload = profile.LoadFTPupLoad();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetatag_EditFileMetaTag error: ") + describe(e));
        return;
    }
    // The path serves as key and as value. A page updated twice is queued once, and in that case
    // the profile is not written again.
    if (upload->contains(path))
        return;
    AddToCollection(*upload, path, path);
    if (!profile.SaveFTPupLoad(*upload))
        ShowProfileSaveFailure(profile, QStringLiteral("The FTP upload list"), caption, parent);
}

} // namespace

// The editor's typing as the main window keeps it: the exit's Yes writes each page as Update does, puts
// it on the upload list when asked for, and says in one box which pages could not be written (they stay
// kept).
class MetaTagKeptWork : public KeptWork, public MetaTagDrafts {
public:
    // The qualified name is needed: a plain exitQuestion() here would call this same function
    // again without end.
    QString exitQuestion() const override { return MetaTagDrafts::exitQuestion(); }
    // Drops the typed texts but leaves the two check box settings and the last page of each
    // profile as they are.
    void discard() override { drafts.clear(); }
    // True means that no page was left out. On false the skipped pages have been named in a box
    // and the caller can still keep the program open.
    bool save(QWidget* parent) override {
        const QString caption =
            g_oLanguage().LoadResMessage(kSection, QStringLiteral("Cap101"), QStringLiteral("Meta Tag Editor"));
        // The upload list is the one of the profile each draft was typed under, which need not be
        // the profile shown now. A draft typed without a profile is written but queued nowhere.
        // The one addToFTP setting holds for all the pages of this run.
        const QStringList skipped = writeKept([&](const QString& path, const MetaTagDraft& draft) {
            if (addToFTP && draft.profile)
                addToUpload(*draft.profile, path, caption, parent);
        });
        if (skipped.isEmpty())
            return true;
        const QString list = skipped.join(QStringLiteral("\r\n"));
        platform::ui::msgBox(g_oLanguage().LoadResMessage(kSection, QStringLiteral("Msg110"),
                                                          QStringLiteral("These pages were not changed:\r\n") + list,
                                                          {list}),
                             platform::vbExclamation, caption, 0, parent);
        return false;
    }
};

// The order matters. The kept work exists before a handler can write to it, the controls exist
// before they are connected, and Form_Load comes last since it fills controls whose handlers are
// already live. A hidden widget gets no resize event until it is shown, so Form_Load lays the
// window out itself.
frmMetatag::frmMetatag(QWidget* parent) : QWidget(parent), m_kept(std::make_shared<MetaTagKeptWork>()) {
    setObjectName(QStringLiteral("frmMetatag"));
    buildControls();
    connectHandlers();
    resize(twipsToPixels(QSize(11400, 7800)));
    Form_Load();
}

frmMetatag::~frmMetatag() {
    // The list empties itself as it goes, after this window's part of it is gone.
    lvwDirs->disconnect(this);
    // Covers a window destroyed without having been closed. After a close this does nothing,
    // because Form_Unload runs its work once.
    Form_Unload();
}

// Creates the controls as children of the window or of a frame or tab page. Later siblings lie
// above earlier ones, so the two title bar labels have to be made before the caption and the help
// picture drawn on them. Positions are left to Resize and the two page layouts.
void frmMetatag::buildControls() {
    Image1 = make<QLabel>(this, QStringLiteral("Image1"));
    Image1->setAutoFillBackground(true);
    Image1->setBackgroundRole(QPalette::Highlight);
    imgTitleBar = make<QLabel>(this, QStringLiteral("imgTitleBar"));
    imgTitleBar->setAutoFillBackground(true);
    imgTitleBar->setBackgroundRole(QPalette::Highlight);
    lblFormTitle =
        make<platform::ui::TitleLabel>(this, QStringLiteral("lblFormTitle"), QStringLiteral("Meta Tag Editor"));
    lblFormTitle->setForegroundRole(QPalette::HighlightedText);
    lblFormTitle->setTextFormat(Qt::PlainText);
    imgHelp = make<QLabel>(this, QStringLiteral("imgHelp"), QStringLiteral("?"));
    imgHelp->setAlignment(Qt::AlignCenter);
    imgHelp->setForegroundRole(QPalette::HighlightedText);
    imgHelp->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the help picture's mouse release is picked up in
    // eventFilter.
    imgHelp->installEventFilter(this);
    // Present to carry the help topic; the help picture clicks it.
    cmdHelp = make<QPushButton>(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    // Resize gives this button no size; without NoFocus the Tab key would stop on a control the
    // user cannot see. Setting the focus from code still works.
    cmdHelp->setFocusPolicy(Qt::NoFocus);
    picSpliterViewer = make<QFrame>(this, QStringLiteral("picSpliterViewer"));
    picSpliterViewer->setAutoFillBackground(true);
    picSpliterViewer->setBackgroundRole(QPalette::Shadow);
    picSpliter = make<QFrame>(this, QStringLiteral("picSpliter"));
    picSpliter->setAutoFillBackground(true);
    picSpliter->setBackgroundRole(QPalette::Button);
    picSpliter->setCursor(Qt::SplitHCursor);
    // Presses, moves and releases on the bar reach the window through eventFilter, which does the
    // dragging.
    picSpliter->installEventFilter(this);

    txtFolder = make<QLineEdit>(this, QStringLiteral("txtFolder"));
    cmdOpenFolder = pictureButton(this, QStringLiteral("cmdOpenFolder"), QStyle::SP_DirOpenIcon,
                                  QStringLiteral("Open a local HTML file"));
    // Rows name their picture by these keys: PopulateListView passes the icon name that comes with
    // each folder entry. A renamed key has to be renamed where the entries are made as well.
    ImageList1 = new ImageList(this);
    ImageList1->add(QStringLiteral("Up"), standardIcon(QStyle::SP_FileDialogToParent));
    ImageList1->add(QStringLiteral("FolderClose"), standardIcon(QStyle::SP_DirClosedIcon));
    ImageList1->add(QStringLiteral("WebFile"), standardIcon(QStyle::SP_FileLinkIcon));
    ImageList1->add(QStringLiteral("WinFile"), standardIcon(QStyle::SP_FileIcon));
    lvwDirs = make<ListView>(this, QStringLiteral("lvwDirs"));
    lvwDirs->setSmallIcons(ImageList1);
    // Update writes the one page whose values the fields show.
    lvwDirs->setMultiSelect(false);

    sstMetaTag = make<TabbedDialog>(this, QStringLiteral("sstMetaTag"));
    auto* page0 = new QWidget;
    page0->setObjectName(QStringLiteral("sstMetaTagPage0"));
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("sstMetaTagPage1"));
    // The order of the tabs is relied on elsewhere: page 0 is laid out as the editor and page 1 as
    // the source view, and tab() == 1 means that the source text has to be rebuilt.
    sstMetaTag->addTab(page0, QStringLiteral("Meta Tag Editor"));
    sstMetaTag->addTab(page1, QStringLiteral("HTML Source"));
    // The tab control sizes its pages on its own, so their contents are laid out again when a page
    // itself reports a new size.
    page0->installEventFilter(this);
    page1->installEventFilter(this);

    fraMetaTag = captionedFrame(page0, QStringLiteral("fraMetaTag"), QStringLiteral("Meta Tag"));
    lblTitle = make<QLabel>(fraMetaTag, QStringLiteral("lblTitle"), QStringLiteral("Title:"));
    txtTitle = make<QLineEdit>(fraMetaTag, QStringLiteral("txtTitle"));
    // A QLineEdit takes 32767 characters by default and cuts a longer text. A cut title would then
    // pass for the page's own value, so the limit is raised to the size of the largest page read.
    txtTitle->setMaxLength(kMaxFieldLength);
    txtTitle->setToolTip(QStringLiteral("Title of the HTML file"));
    lblNumCharTitle = make<QLabel>(fraMetaTag, QStringLiteral("lblNumCharTitle"));
    lblKeywords = make<QLabel>(fraMetaTag, QStringLiteral("lblKeywords"), QStringLiteral("Keywords:"));
    txtKeyword =
        multiLineBox(fraMetaTag, QStringLiteral("txtKeyword"), QStringLiteral("Meta Tag Keyowrds of your HTML file"));
    lblNumCharKeyword = make<QLabel>(fraMetaTag, QStringLiteral("lblNumCharKeyword"));
    lblDescription = make<QLabel>(fraMetaTag, QStringLiteral("lblDescription"), QStringLiteral("Description:"));
    txtDescription = multiLineBox(fraMetaTag, QStringLiteral("txtDescription"),
                                  QStringLiteral("Meta Tag Description of your HTML file"));
    lblNumCharDescription = make<QLabel>(fraMetaTag, QStringLiteral("lblNumCharDescription"));
    chkReorder = make<QCheckBox>(fraMetaTag, QStringLiteral("chkReorder"),
                                 QStringLiteral("Make sure above Meta Tags stay on the top of the page"));
    cmdGetMetaTag = button(fraMetaTag, QStringLiteral("cmdGetMetaTag"), QStringLiteral("&Import Meta Tag"),
                           QStringLiteral("Import Meta Tags from a web site"));

    fraOption = captionedFrame(page0, QStringLiteral("fraOption"), QStringLiteral("Option"));
    lblRobots = make<QLabel>(fraOption, QStringLiteral("lblRobots"), QStringLiteral("Robots"));
    // Both lists are made empty and get their entries in Form_Load; adding them here too would
    // show each one twice.
    cboRobots = listBox(fraOption, QStringLiteral("cboRobots"), {});
    lblAuthor = make<QLabel>(fraOption, QStringLiteral("lblAuthor"), QStringLiteral("Author:"));
    txtAuthor = make<QLineEdit>(fraOption, QStringLiteral("txtAuthor"));
    txtAuthor->setMaxLength(kMaxFieldLength);
    lblCharset = make<QLabel>(fraOption, QStringLiteral("lblCharset"), QStringLiteral("Charset:"));
    cboCharset = listBox(fraOption, QStringLiteral("cboCharset"), {});

    chkddFTP = make<QCheckBox>(page0, QStringLiteral("chkddFTP"), QStringLiteral("Add to FTP Upload Manager"));
    cmdUpdate =
        button(page0, QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), QStringLiteral("Update your meta tags"));

    lblMetaTagSource = make<QLabel>(page1, QStringLiteral("lblMetaTagSource"), QStringLiteral("Meta Tag Source Code:"));
    txtMetaTagSource = make<QPlainTextEdit>(page1, QStringLiteral("txtMetaTagSource"));
    // The source is built from the tags and is for viewing; nothing reads it back. Without
    // wrapping, a line on screen is a line of the head text.
    txtMetaTagSource->setReadOnly(true);
    txtMetaTagSource->setLineWrapMode(QPlainTextEdit::NoWrap);

    for (QLabel* counter : {lblNumCharTitle, lblNumCharKeyword, lblNumCharDescription})
        counter->setTextFormat(Qt::PlainText);
}

// The lambdas drop the signal's arguments and call the window's operations. Passing this as the
// context ends each connection when the window is destroyed, so no handler runs on a dead one.
void frmMetatag::connectHandlers() {
    connect(txtFolder, &QLineEdit::returnPressed, this, [this] { PopulateListView(); });
    connect(cmdOpenFolder, &QPushButton::clicked, this, [this] { cmdOpenFolder_Click(); });
    // The first click of a double-click has already changed the selection, so
    // lvwDirs_SelectionChanged has run for the row by the time this is called.
    connect(lvwDirs, &QTreeWidget::itemDoubleClicked, this, [this] { lvwDirs_DblClick(); });
    connect(lvwDirs, &QTreeWidget::itemSelectionChanged, this, [this] { lvwDirs_SelectionChanged(); });
    connect(lvwDirs, &ListView::columnClick, this, [this](ColumnHeader* column) {
        // An unsorted list sorts ascending; a sorted one turns its direction, whichever column is clicked.
        const auto order = !lvwDirs->sorted()                                       ? ListView::SortOrder::Ascending
                           : lvwDirs->sortOrder() == ListView::SortOrder::Ascending ? ListView::SortOrder::Descending
                                                                                    : ListView::SortOrder::Ascending;
        // Form_Load leaves the list sorted ascending by name, so the first click on "Type" sorts
        // by type in descending order, and the next click on either column turns it to ascending.
        lvwDirs->setSortKey(column->subItemIndex());
        lvwDirs->setSortOrder(order);
        lvwDirs->setSorted(true);
    });
    // textChanged fires for text set by code as well as for typing. Filling a page therefore
    // updates the counter too, and m_bFilling keeps it from being stored as a draft.
    connect(txtTitle, &QLineEdit::textChanged, this,
            [this] { fieldChanged(lblNumCharTitle, int(platform::text::charCount(txtTitle->text()))); });
    connect(txtKeyword, &QPlainTextEdit::textChanged, this,
            [this] { fieldChanged(lblNumCharKeyword, int(platform::text::charCount(typedText(txtKeyword)))); });
    connect(txtDescription, &QPlainTextEdit::textChanged, this,
            [this] { fieldChanged(lblNumCharDescription, int(platform::text::charCount(typedText(txtDescription)))); });
    connect(txtAuthor, &QLineEdit::textChanged, this, [this] { fieldEdited(); });
    for (QComboBox* box : {cboRobots, cboCharset}) {
        // currentIndexChanged stays silent when the user picks the entry already chosen, while
        // activated reports the pick. A pick of a new entry fires both, which is harmless: the
        // second call stores the same draft again.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { fieldEdited(); });
        connect(box, &QComboBox::activated, this, [this] { fieldEdited(); });
    }
    // The settings are kept in the shared object, where the save at exit can read them and a later
    // window finds them again through ShareKeptWork.
    connect(chkReorder, &QCheckBox::toggled, this, [this](bool on) { m_kept->reorder = on; });
    connect(chkddFTP, &QCheckBox::toggled, this, [this](bool on) { m_kept->addToFTP = on; });
    connect(sstMetaTag, &TabbedDialog::clicked, this, [this] { sstMetaTag_Click(); });
    connect(cmdGetMetaTag, &QPushButton::clicked, this, [this] { cmdGetMetaTag_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { EditFileMetaTag(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
}

// A failure part of the way is logged, and the window still comes up: the last two steps lie
// outside the try, so the fields are locked and the controls laid out in either case.
void frmMetatag::Form_Load() {
    try {
        // Two fifths of the width until the user drags the bar (m_splitLeft < 0): the main window gives
        // the window its size only after loading it.
        m_splitLeft = -1;
        // At the width of 11400 twips set in the constructor this puts the bar at 4560.
        setTwLeft(picSpliter, twWidth(this) * 2 / 5);
        // Parks the viewer bar out of sight at -90, twice its width left of the edge.
        // MoveSpliter(0) gives the same place.
        place(picSpliterViewer, -kViewerWidth * 2, 0, kViewerWidth, twHeight(this));
        lvwDirs->columnHeaders().add(QStringLiteral("Name"), QStringLiteral("Name"), twWidth(lvwDirs));
        lvwDirs->columnHeaders().add(QStringLiteral("Type"), QStringLiteral("Type"), 800);
        lvwDirs->setSortKey(0);
        lvwDirs->setSortOrder(ListView::SortOrder::Ascending);
        lvwDirs->setSorted(true);
        cboRobots->addItems(robotsEntries());
        cboRobots->setCurrentIndex(-1);
        cboCharset->addItems(charsetEntries());
        cboCharset->setCurrentIndex(-1);
        for (QLabel* counter : {lblNumCharTitle, lblNumCharKeyword, lblNumCharDescription})
            counter->clear();
        // Read before anything can show a message or a counter: showMessage uses m_sCaption as its
        // title and fieldChanged puts m_sCharacters behind the number.
        m_sCaption = message(QStringLiteral("Cap101"), QStringLiteral("Meta Tag Editor"));
        m_sCharacters = message(QStringLiteral("Cap102"), QStringLiteral("characters"));
        // The controls were built with their English texts, so only another language has to go
        // over them.
        if (!g_oLanguage().isEnglish())
            g_oLanguage().LoadRes(this);
        // Adding entries to the two lists above changed their index and so ran fieldEdited.
        // Nothing has been typed yet, and the flag says so again.
        m_bChanged = false;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetaTag_FormLoad_Error: ") + describe(e));
    }
    // No page yet: the fields take nothing.
    setShownPage({});
    Resize();
}

// Runs from closeEvent and from the destructor, and does its work the first time. The folder is
// saved first, while the profile it goes into is still held; a failure there is logged and the
// rest is released all the same. The drafts are not touched: they belong to the kept work, which
// others may share.
void frmMetatag::Form_Unload() {
    if (m_bUnloaded)
        return;
    m_bUnloaded = true;
    try {
        saveFolder();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetaTag_FormUnload error: ") + describe(e));
    }
    releaseHttp();
    m_oProfile.reset();
    m_colMetaTag.reset();
}

void frmMetatag::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmMetatag::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Resize();
}

// ---- Profile ------------------------------------------------------------------------------------------

void frmMetatag::setProfile(std::shared_ptr<clsProfile> profile) {
    // The folder has to be saved before the pointer is replaced, or the old profile's folder would
    // be written into the new profile. Nothing is loaded here: the new profile's folder and pages
    // appear with Prepare.
    try {
        saveFolder();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetaTag_Profile error: ") + describe(e));
    }
    m_oProfile = std::move(profile);
    // The folder shown belongs to the profile that left: the next one starts from its own, with no page
    // shown (what was typed for a page stays with that page).
    lvwDirs->setProperty("folder", QString());
    // With the current folder and this one both empty, saveFolder has nothing to write until
    // Prepare has loaded the new profile's folder.
    m_sLoadedFolder.clear();
    // Clearing the selection reports a change if a row was selected; the leavePage after it covers
    // the case of none, so the boxes end up empty either way. Neither step removes a draft.
    lvwDirs->clearSelection();
    leavePage();
}

// Writes the folder the user went to, into the profile it was chosen for; a folder that is only shown
// (the profile's own, or the program folder standing in for none) is not written, nor one the profile would
// read back cut (that is said).
void frmMetatag::saveFolder() {
    // The comparison with m_sLoadedFolder is by exact text. Going into a subfolder and back to the
    // loaded folder therefore writes nothing, while staying in the subfolder does. A profile
    // without a project or web site name is left unwritten too.
    const QString folder = currentFolder();
    if (!m_oProfile || m_oProfile->Project.isEmpty() || m_oProfile->WebSite.isEmpty() || folder.isEmpty() ||
        folder == m_sLoadedFolder)
        return;
    if (!FitsProfileValue(folder)) {
        const QString shown = ShortForDisplay(folder);
        const QString most = QString::number(kMaxProfileValue);
        showMessage(message(QStringLiteral("Msg125"),
                            QStringLiteral("The meta tag folder '") + shown +
                                QStringLiteral("' is not kept in the web site profile '") + m_oProfile->WebSite +
                                QStringLiteral("': it is longer than the profile holds (") + most +
                                QStringLiteral(" characters)."),
                            {shown, m_oProfile->WebSite, most}),
                    platform::vbExclamation);
        return;
    }
    if (!m_oProfile->SaveMetatag(folder))
        ShowProfileSaveFailure(*m_oProfile, QStringLiteral("The meta tag folder"), m_sCaption, this);
}

// Puts the profile's current web site name behind the window caption. Prepare uses it as well, so
// a first show and a rename give the same title; without a profile the title stays as it is.
void frmMetatag::ProfileRenamed() {
    if (m_oProfile)
        lblFormTitle->setText(m_sCaption + QStringLiteral(" - ") + m_oProfile->WebSite);
}

// Shows the profile given to setProfile. The loaded folder is noted before the list is filled, so
// that saveFolder can tell it from one the user goes to. The list has to be filled before
// showLastPage, which looks for its page among the rows. Setting the text of the folder box does
// not list it, hence the direct call.
void frmMetatag::Prepare() {
    if (!m_oProfile)
        return;
    m_sLoadedFolder = m_oProfile->LoadMetatag();
    txtFolder->setText(m_sLoadedFolder);
    ProfileRenamed();
    PopulateListView();
    showLastPage();
}

// Takes over the drafts and settings of an earlier window when they are of this editor's kind;
// null or another kind fails the cast and this window keeps its own. The pointer is replaced
// before the boxes are set, so their toggled handlers write into the adopted object, and there the
// value it already holds.
std::shared_ptr<KeptWork> frmMetatag::ShareKeptWork(std::shared_ptr<KeptWork> earlier) {
    if (auto kept = std::dynamic_pointer_cast<MetaTagKeptWork>(earlier)) {
        m_kept = std::move(kept);
        chkReorder->setChecked(m_kept->reorder);
        chkddFTP->setChecked(m_kept->addToFTP);
    }
    return m_kept;
}

// Goes back to the profile's last page when typing is still kept for it. A last page without a
// draft, or one in a folder other than the listed one, is left alone and nothing is selected.
void frmMetatag::showLastPage() {
    if (!m_oProfile)
        return;
    const QString last = m_kept->lastPages.value(profileKey(*m_oProfile));
    if (last.isEmpty() || !m_kept->drafts.contains(last))
        return;
    ListItems& items = lvwDirs->listItems();
    // ListItems counts from 1, unlike Qt's own lists.
    for (int i = 1; i <= items.count(); ++i) {
        ListItem* item = items.item(i);
        if (entryPath(item) != last)
            continue;
        // Selecting the row is enough to open the page: the selection signal leads to openPage,
        // which reads the file and puts the draft on top.
        lvwDirs->setCurrentItem(item);
        item->setSelected(true);
        lvwDirs->scrollToItem(item);
        return;
    }
}

void frmMetatag::MoveSpliter(int x) {
    // Keeps the viewer bar two of its widths left of x. With the 45 twips it is given, x = 1000
    // puts it at 910.
    setTwLeft(picSpliterViewer, x - 2 * twWidth(picSpliterViewer));
}

// ---- Layout -------------------------------------------------------------------------------------------

void frmMetatag::Resize() {
    // A step whose measure would not come out positive leaves its control as it was.
    auto step = [](const std::function<void()>& action) {
        // Each group of controls is placed in a step of its own, so an exception in one ends that
        // step and the following groups are still laid out.
        try {
            action();
        } catch (const std::exception&) {
        }
    };
    const int width = twWidth(this);
    const int height = twHeight(this);
    step([&] { setTwHeight(picSpliterViewer, height); });
    step([&] {
        place(Image1, 0, 0, 600, kTitleHeight);
        place(imgTitleBar, 600, 0, qMax(0, width - 600), kTitleHeight);
        place(lblFormTitle, 720, 40, qMax(0, width - 720 - 600), kTitleHeight - 80);
        // The picture is 270 wide and starts 570 from the right edge, which leaves 300 free beside
        // it.
        place(imgHelp, width - 300 - 270, 30, 270, 270);
        // The button stays in the form with no size: the user cannot see it, but its handler and
        // its focus still serve the help picture.
        place(cmdHelp, 0, 0, 0, 0);
        imgHelp->raise();
    });
    // The bar keeps the place it was given; a window too narrow for it only lays out around a nearer one.
    if (m_bMoving)
        m_splitLeft = twLeft(picSpliter);
    // The tabs keep the width their widest row needs; the list gives way first.
    const int tabsWidth = chkReorder->sizeHint().width() * 15 + 900;
    // A negative m_splitLeft means that the bar was not dragged yet, so its place follows the
    // window width.
    const int wanted = m_splitLeft < 0 ? width * 2 / 5 : m_splitLeft;
    // The inner qMax keeps the upper bound from falling below 1500, as qBound needs its bounds in
    // order. For example, at width 11400 with a check box 400 pixels wide, tabsWidth is 6900, the
    // bound 4500, and the wanted 4560 becomes 4500. m_splitLeft is not changed by this, so a wider
    // window brings the bar back to where it was dragged.
    const int split = qBound(1500, wanted, qMax(1500, width - tabsWidth));
    step([&] { place(picSpliter, split, kTop, kSplitterWidth, qMax(0, height - kTitleHeight - 320)); });
    step([&] {
        const int buttonWidth = 375;
        // Three gaps are taken off: left of the box, between box and button, and before the bar.
        // With split at 4500 the box is 3945 wide, the button starts at 4065 and ends at 4440, 60
        // before the bar.
        place(txtFolder, kGap, kTop, qMax(300, split - kGap * 3 - buttonWidth), kBoxHeight);
        place(cmdOpenFolder, twRight(txtFolder) + kGap, kTop - 15, buttonWidth, kBoxHeight + 30);
        const int listTop = kTop + kBoxHeight + kGap;
        place(lvwDirs, kGap, listTop, qMax(300, split - kGap * 2), qMax(300, height - listTop - kGap));
        fitListColumns();
    });
    step([&] {
        const int left = split + kSplitterWidth + kGap;
        place(sstMetaTag, left, kTop, qMax(3000, width - left - kGap), qMax(3000, height - kTop - kGap));
    });
    // Called directly as well as from eventFilter, because a page whose size did not change sends
    // no resize event although the texts on it may need other places.
    layoutMetaTagPage();
    layoutSourcePage();
    // Ends a drag, so it has to come after m_splitLeft was read from the bar above. A later resize
    // then uses the kept place and no longer asks the bar where it is.
    m_bMoving = false;
    picSpliter->setBackgroundRole(QPalette::Button);
}

// "Type" is as wide as its longest entry ("HTML File") needs, at least its 800 twips; "Name" takes the
// rest of the list beside a vertical scroll bar, or what its longest entry needs when that is more: the
// list then scrolls sideways instead of cutting names short.
void frmMetatag::fitListColumns() {
    // The columns are added in Form_Load; until both exist there is nothing to fit.
    ColumnHeaders& columns = lvwDirs->columnHeaders();
    if (columns.count() < 2)
        return;
    const QFontMetrics metrics(lvwDirs->font());
    // sizeHintForColumn is protected in QTreeView but public in QAbstractItemView, hence the cast.
    // The call is virtual, so it is still the tree's own measure that answers.
    const int typeNeeded = qMax(
        qMax(lvwDirs->header()->sectionSizeHint(1), static_cast<QAbstractItemView*>(lvwDirs)->sizeHintForColumn(1)),
        metrics.horizontalAdvance(QStringLiteral("HTML File")) + 16);
    const int typeWidth = qMax(800, pixelsToTwips(typeNeeded));
    // The headers count from 1 while Qt's columns count from 0: item(2) is Qt's column 1, "Type".
    columns.item(2)->setWidth(typeWidth);
    // Room for the vertical scroll bar is taken off whether it shows or not, so the columns still
    // fit when it appears. A list 300 pixels wide with a frame of 1 and a bar of 17 leaves 281
    // pixels, or 4215 twips; with "Type" at 800, "Name" gets 3415.
    const int inside = lvwDirs->width() - 2 * lvwDirs->frameWidth() -
                       lvwDirs->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvwDirs);
    columns.item(1)->setWidth(qMax(pixelsToTwips(inside) - typeWidth,
                                   pixelsToTwips(static_cast<QAbstractItemView*>(lvwDirs)->sizeHintForColumn(0))));
}

// Works from the bottom up: the Update row, above it the option frame with its fixed height, and
// the meta tag frame takes what is left. A page 6750 high puts the row at 6315 and the option
// frame at 4755.
void frmMetatag::layoutMetaTagPage() {
    QWidget* page = sstMetaTag->widget(0);
    const int width = twWidth(page);
    const int height = twHeight(page);
    // A page that has not got a useful size yet is left alone; it is laid out when its resize
    // event comes.
    if (width <= 600 || height <= 600)
        return;
    const int inner = width - 2 * kGap;
    const int bottomRow = height - kButtonHeight - kGap;
    // Centres the check box on the height of the Update button. sizeHint is in pixels, and 15
    // twips make one.
    placeAt(chkddFTP, kGap * 2, bottomRow + (kButtonHeight - chkddFTP->sizeHint().height() * 15) / 2);
    place(cmdUpdate, width - kGap - 1215, bottomRow, 1215, kButtonHeight);
    const int optionTop = bottomRow - kGap - kOptionHeight;
    place(fraOption, kGap, optionTop, inner, kOptionHeight);
    const int boxWidth = qMax(600, inner - kLabelColumn - 120);
    const int rows[] = {300, 700, 1100};
    placeAt(lblRobots, 120, rows[0] + 30);
    place(cboRobots, kLabelColumn, rows[0], qMin(boxWidth, 3000), kBoxHeight);
    placeAt(lblAuthor, 120, rows[1] + 30);
    place(txtAuthor, kLabelColumn, rows[1], boxWidth, kBoxHeight);
    placeAt(lblCharset, 120, rows[2] + 30);
    place(cboCharset, kLabelColumn, rows[2], qMin(boxWidth, 3000), kBoxHeight);

    // One gap lies above the frame and one between it and the options. In the example of a page
    // 6750 high this leaves 4635.
    const int frameHeight = optionTop - kGap - kGap;
    place(fraMetaTag, kGap, kGap, inner, qMax(2400, frameHeight));
    const int boxLeft = 120;
    const int fullWidth = qMax(600, inner - 240);
    placeAt(lblTitle, boxLeft, 300);
    placeAt(lblNumCharTitle, twRight(lblTitle) + 120, 300);
    place(txtTitle, boxLeft, 540, fullWidth, kBoxHeight);
    // The bottom rows: the stay-on-top box, then the import button on the right.
    const int importTop = twHeight(fraMetaTag) - kButtonHeight - 90;
    place(cmdGetMetaTag, twWidth(fraMetaTag) - 120 - 1695, importTop, 1695, kButtonHeight);
    placeAt(chkReorder, boxLeft, importTop - 360);
    // The keywords and description boxes share what is left between the title and those rows.
    const int labelsHeight = 2 * 300;
    // Takes the rows below, the title rows above and the two label rows off the frame. With the
    // frame 4635 high, importTop is 4170, and 4170 - 360 - 90 - 945 - 600 leaves 2175 for both
    // boxes. They share at least 660, so neither shrinks away in a low window.
    const int shared = qMax(2 * 330, importTop - 360 - 90 - (540 + kBoxHeight + 90) - labelsHeight);
    int y = 540 + kBoxHeight + 90;
    placeAt(lblKeywords, boxLeft, y);
    placeAt(lblNumCharKeyword, twRight(lblKeywords) + 120, y);
    place(txtKeyword, boxLeft, y + 240, fullWidth, shared / 2);
    // Continues from where the box really ended, since its place was rounded to whole pixels.
    y = twBottom(txtKeyword) + 90;
    placeAt(lblDescription, boxLeft, y);
    placeAt(lblNumCharDescription, twRight(lblDescription) + 120, y);
    // Takes the remainder instead of a second half, so an odd amount is used up: 2175 gives 1087
    // and 1088.
    place(txtDescription, boxLeft, y + 240, fullWidth, shared - shared / 2);
    for (QLabel* counter : {lblNumCharTitle, lblNumCharKeyword, lblNumCharDescription})
        counter->adjustSize();
}

// The source box fills the page below its label: 420 above it and 120 below make the 540 taken off
// the height.
void frmMetatag::layoutSourcePage() {
    QWidget* page = sstMetaTag->widget(1);
    const int width = twWidth(page);
    const int height = twHeight(page);
    if (width <= 600 || height <= 900)
        return;
    placeAt(lblMetaTagSource, 120, 120);
    place(txtMetaTagSource, 120, 420, width - 240, height - 540);
}

// Handles what has no signal of its own: the sizes of the tab pages, the click on the help picture
// and the dragging of the bar. True marks an event as dealt with; the page resizes go on to the
// base class, so the pages still get them.
bool frmMetatag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sstMetaTag->widget(0) && event->type() == QEvent::Resize) {
        layoutMetaTagPage();
    } else if (watched == sstMetaTag->widget(1) && event->type() == QEvent::Resize) {
        layoutSourcePage();
    } else if (watched == imgHelp && event->type() == QEvent::MouseButtonRelease) {
        // Moves the focus off the field being edited, as a click on a real button would.
        cmdHelp->setFocus();
        cmdHelp_Click();
        return true;
    } else if (watched == picSpliter) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            picSpliter->setBackgroundRole(QPalette::Dark);
            m_bMoving = true;
            // Where inside the bar it was grabbed, so that it does not jump to put its edge under
            // the pointer.
            m_pressX = int(static_cast<QMouseEvent*>(event)->position().x());
            return true;
        case QEvent::MouseMove:
            // Positions come relative to the bar itself, so the distance from the grabbed point is
            // the step to make. A bar at pixel 300 grabbed at 2 and now reporting 12 moves to 310.
            // The other controls stay put until the button is released.
            if (m_bMoving)
                picSpliter->move(picSpliter->x() + int(static_cast<QMouseEvent*>(event)->position().x()) - m_pressX,
                                 picSpliter->y());
            return true;
        case QEvent::MouseButtonRelease:
            // Resize sees m_bMoving still on, takes the bar's place as the new split, lays
            // everything out around it and then ends the drag.
            Resize();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Texts --------------------------------------------------------------------------------------------

QString frmMetatag::message(const QString& key, const QString& english, const QStringList& values) const {
    // Callers build the English text with the values already in it and pass the same values again
    // as a list, in the order they appear. A message that gains or loses a value needs both
    // changed.
    return g_oLanguage().LoadResMessage(kSection, key, english, values);
}

int frmMetatag::showMessage(const QString& prompt, int style) const {
    return platform::ui::msgBox(prompt, style, m_sCaption);
}

// Climbs the parents until one offers the host interface. The result is null when the editor
// stands on its own, so callers check it before using the status line or the progress bar.
ProfileEditorHost* frmMetatag::host() const {
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* found = dynamic_cast<ProfileEditorHost*>(widget))
            return found;
    return nullptr;
}

// The folder whose entries are listed, kept as a property of the list and not read from txtFolder:
// what is being typed there counts once PopulateListView takes it. Row keys are joined to this
// folder to make a path.
QString frmMetatag::currentFolder() const {
    return lvwDirs->property("folder").toString();
}

// Twelve characters show as "(12 characters)". The label is resized at once, as the new text may
// need more room than the old.
void frmMetatag::fieldChanged(QLabel* counter, int length) {
    counter->setText(QStringLiteral("(") + QString::number(length) + u' ' + m_sCharacters + u')');
    counter->adjustSize();
    fieldEdited();
}

// m_bChanged is set even while code fills the boxes, because the head text then has to be rebuilt.
// The draft is kept only for the user's own changes and imports; otherwise just looking at a page
// would leave it with unsaved work.
void frmMetatag::fieldEdited() {
    m_bChanged = true;
    if (!m_bFilling)
        keepDraft();
    cmdUpdate->setEnabled(true);
}

void frmMetatag::cmdHelp_Click() {
    if (CheckHelpFile())
        Help::showTopic(kHelpTopic);
}

// ---- The folder list ----------------------------------------------------------------------------------

void frmMetatag::PopulateListView() {
    // Lists the folder named in txtFolder. An empty name is refused with the former folder still
    // current, while a name that is typed becomes current before it is looked up. Callers that
    // change folder set the box first and then call this.
    try {
        const QString folder = txtFolder->text();
        if (folder.isEmpty()) {
            showMessage(message(QStringLiteral("Msg102"),
                                QStringLiteral("Path: '") + folder + QStringLiteral("' not found."), {folder}),
                        platform::vbInformation);
            txtFolder->setFocus();
            WriteErrorLog(QStringLiteral("frmMataTag_PopulateListView: Path ") + folder +
                          QStringLiteral(" not found."));
            return;
        }
        // The typed text is the current folder even when it turns out not to exist.
        lvwDirs->setProperty("folder", folder);
        const FolderListing listing = ListFolder(folder);
        if (!listing.exists) {
            showMessage(message(QStringLiteral("Msg102"), QStringLiteral("Path not found: ") + folder, {folder}),
                        platform::vbCritical);
            return;
        }
        // Drawing is off while the rows are replaced, and the catch below turns it on again;
        // otherwise an exception would leave a list that no longer repaints.
        lvwDirs->setRedraw(false);
        lvwDirs->listItems().clear();
        QString failure = listing.error;
        for (const FolderEntry& entry : listing.entries) {
            // An entry whose key is already in the list gets no row, and the loop goes on with the
            // next one. The failure is told once after the list is filled, with the last one
            // found; it takes the place of an error from the listing itself.
            ListItem* item = lvwDirs->listItems().tryAdd(entry.key, entry.text, entry.icon);
            if (!item) {
                failure = QStringLiteral("Key is not unique in collection");
                continue;
            }
            item->setSubItem(1, entry.type);
            // The tag carries the kind of entry: "Up", "Folder", "File" or "HTML File". Opening,
            // moving between folders and the question before an update all go by it, not by the
            // translated text or the picture.
            item->setTag(entry.kind);
        }
        lvwDirs->setRedraw(true);
        fitListColumns();
        // Nothing is selected in the new list: no page is shown.
        lvwDirs_SelectionChanged();
        if (!failure.isEmpty()) {
            showMessage(message(QStringLiteral("Msg103"),
                                QStringLiteral("An error occurred while populating folder list: ") + failure,
                                {failure}),
                        platform::vbCritical);
            WriteErrorLog(QStringLiteral("frmMataTag_PopulateListView: Error occur while populate folder list - 0 - ") +
                          failure + QStringLiteral("\r\n") + listing.trace);
        }
    } catch (const std::exception& e) {
        lvwDirs->setRedraw(true);
        WriteErrorLog(QStringLiteral("PopulateListView_Error: ") + describe(e));
    }
}

void frmMetatag::cmdOpenFolder_Click() {
    clsFileController files;
    const QString folder = files.SelectFold(this, QStringLiteral("Select Folder"));
    if (folder.isEmpty())
        return;
    txtFolder->setText(folder);
    PopulateListView();
}

// A page marked "HTML File" was already opened by its selection; the double-click opens it again
// as asked for, so a failure appears in a box and the editor tab comes to the front. For a plain
// "File" this is the step that reads it.
void frmMetatag::lvwDirs_DblClick() {
    try {
        if (lvwDirs->listItems().count() == 0)
            return;
        ListItem* item = lvwDirs->selectedItem();
        if (!item)
            return;
        const QString kind = item->tag();
        if (kind == QLatin1String("File") || kind == QLatin1String("HTML File"))
            RetrieveFileMetaTag();
        else if (kind == QLatin1String("Folder"))
            DownOneLevel();
        else if (kind == QLatin1String("Up"))
            UpOneLevel();
    } catch (const std::exception& e) {
        showMessage(describe(e), platform::vbCritical);
    }
}

void frmMetatag::DownOneLevel() {
    try {
        ListItem* item = lvwDirs->selectedItem();
        if (!item)
            return;
        const QString path = AppendPath(currentFolder(), item->key());
        // The folder may have gone since it was listed. It is checked before the box is changed,
        // so the list and the current folder stay as they were when it has.
        if (FolderExists(path)) {
            txtFolder->setText(path);
            PopulateListView();
            return;
        }
        showMessage(message(QStringLiteral("Msg101"), QStringLiteral("Invalid folder name: ") + currentFolder(),
                            {currentFolder()}),
                    platform::vbCritical);
        WriteErrorLog(QStringLiteral("frmMetaTag_DownOneLevel: Invalid folder name - ") + path +
                      QStringLiteral(", Tag:") + currentFolder() + QStringLiteral(", Key:") + item->key());
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetaTag_DownOneLevel error: ") + describe(e));
    }
}

void frmMetatag::UpOneLevel() {
    try {
        const QString folder = currentFolder();
        // At a root there is nothing above, and a missing folder has no sure parent; the
        // double-click then has no effect and says nothing.
        if (folder.isEmpty() || !FolderExists(folder) || IsRootFolder(folder))
            return;
        txtFolder->setText(ParentFolder(folder));
        PopulateListView();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetaTag_UpOneLevel error: ") + describe(e));
    }
}

// ---- Reading a page -----------------------------------------------------------------------------------

void frmMetatag::showOpenFailure(const QString& path, PageReadError error) const {
    const QString reason = ReadFailureText(LanguageSection(kSection), error);
    showMessage(message(QStringLiteral("Msg111"),
                        QStringLiteral("The page '") + path + QStringLiteral("' cannot be opened: ") + reason + u'.',
                        {path, reason}),
                platform::vbExclamation);
}

void frmMetatag::RetrieveFileMetaTag() {
    try {
        ListItem* item = lvwDirs->selectedItem();
        if (!item || item->tag() == QLatin1String("Folder"))
            return;
        // The second argument says that the user asked for this page, which allows questions and
        // error boxes.
        openPage(item, true);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("Module: RetrieveFileMetaTag\r\n") + describe(e));
    }
}

// Asks for what is selected, which in Qt can differ from the current row. It gives null when
// nothing is selected, so no page is written that the user does not see marked.
ListItem* frmMetatag::selectedEntry() const {
    const QList<QTreeWidgetItem*> selected = lvwDirs->selectedItems();
    return selected.size() == 1 ? dynamic_cast<ListItem*>(selected.first()) : nullptr;
}

// The path of a file entry; "" for the parent entry, a folder or none.
QString frmMetatag::entryPath(const ListItem* item) const {
    if (!item || (item->tag() != QLatin1String("HTML File") && item->tag() != QLatin1String("File")))
        return {};
    return AppendPath(currentFolder(), item->key());
}

void frmMetatag::lvwDirs_SelectionChanged() {
    try {
        ListItem* item = selectedEntry();
        const QString path = entryPath(item);
        // The page already shown is not read again when it is reported selected once more; what is
        // in the boxes stays untouched.
        if (!path.isEmpty() && path == m_sShownPage)
            return;
        sayStatus({});
        if (item && item->tag() == QLatin1String("HTML File")) {
            // Passing false keeps boxes away: someone walking through the list with the arrow keys
            // would have to close one for each unreadable page. The reason goes to the status line
            // instead.
            openPage(item, false);
            // Opening the page emptied the source box, so it has to be filled again if that tab is
            // the one in view.
            if (sstMetaTag->tab() == 1)
                txtMetaTagSource->setPlainText(CreateHTMLText());
            return;
        }
        leavePage();
        // A file that is no web page is read only when the user says so (a double-click); what is typed
        // now is for it.
        setShownPage(path);
        if (!path.isEmpty())
            restoreDraft();
        // A page that could not be read switched Update off; choosing another entry brings it
        // back.
        cmdUpdate->setEnabled(true);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("Module: RetrieveFileMetaTag\r\n") + describe(e));
    }
}

// Empties the window without losing typing. The shown path goes first, so the clearing that
// follows has no page to be kept under. The page values are taken after the boxes are empty: for a
// file not read, the text typed later is then compared with "". m_bChanged is reset last because
// the clearing itself sets it.
void frmMetatag::leavePage() {
    setShownPage({});
    m_bFilling = true;
    ClearControls();
    m_bFilling = false;
    m_colMetaTag = MetaTagCollection();
    m_pageTags = MetaTagCollection();
    takePageValues();
    m_bChanged = false;
}

// The fields and the import button accept input just while a page is shown, since a draft needs a
// path to be stored under. An empty path does not erase the profile's last page, which is how
// showLastPage still finds it after a change of profile.
void frmMetatag::setShownPage(const QString& path) {
    m_sShownPage = path;
    const bool shown = !path.isEmpty();
    for (QWidget* field : std::initializer_list<QWidget*>{txtTitle, txtKeyword, txtDescription, txtAuthor, cboRobots,
                                                          cboCharset, cmdGetMetaTag})
        field->setEnabled(shown);
    if (shown && m_oProfile)
        m_kept->lastPages.insert(profileKey(*m_oProfile), path);
}

// Tells typed text from text that was there. With "Home" read from the page, "Home" in the box
// gives no value and the page keeps its own, while an emptied box gives an empty text, a real
// change. Robots and charset are carried as they stand, with an empty text for no choice. The
// profile goes along so that a later save knows whose upload list to use.
MetaTagDraft frmMetatag::typedFields() const {
    const auto typed = [](const QString& shown, const QString& fromPage) {
        return shown == fromPage ? std::nullopt : std::optional<QString>(shown);
    };
    MetaTagDraft fields;
    fields.title = typed(txtTitle->text(), m_pageValues.title);
    fields.keywords = typed(typedText(txtKeyword), m_pageValues.keywords);
    fields.description = typed(typedText(txtDescription), m_pageValues.description);
    fields.author = typed(txtAuthor->text(), m_pageValues.author);
    fields.robots = cboRobots->currentIndex() >= 0 ? cboRobots->currentText() : QString();
    fields.charset = cboCharset->currentIndex() >= 0 ? cboCharset->currentText() : QString();
    fields.profile = m_oProfile;
    return fields;
}

// Taken from the boxes and not from the tags read, because a text box can hand line breaks back in
// another form than it was given. Comparing box with box keeps such a difference from counting as
// typing.
void frmMetatag::takePageValues() {
    m_pageValues = {txtTitle->text(), typedText(txtKeyword), typedText(txtDescription), txtAuthor->text()};
}

// Replaces the page's whole draft on each change, so it holds the latest state of all the fields.
// Text typed back to the page's value keeps its entry in the map, with that field marked as not
// typed.
void frmMetatag::keepDraft() {
    if (m_sShownPage.isEmpty())
        return;
    m_kept->drafts.insert(m_sShownPage, typedFields());
}

void frmMetatag::restoreDraft() {
    const auto found = m_kept->drafts.constFind(m_sShownPage);
    if (found == m_kept->drafts.constEnd())
        return;
    // A copy, because setting the boxes runs their handlers and the entry should not be able to
    // change underneath.
    const MetaTagDraft draft = *found;
    m_bFilling = true;
    // A field not typed shows the page's own value already.
    if (draft.title)
        txtTitle->setText(*draft.title);
    if (draft.keywords)
        txtKeyword->setPlainText(*draft.keywords);
    if (draft.description)
        txtDescription->setPlainText(*draft.description);
    if (draft.author)
        txtAuthor->setText(*draft.author);
    // These two are set without a check: a draft holds what the lists showed, and an empty text
    // means that no entry was chosen.
    chooseEntry(cboRobots, draft.robots);
    chooseEntry(cboCharset, draft.charset);
    m_bFilling = false;
    // The tags still hold what the file says, so the next head text has to be rebuilt with the
    // draft in it.
    m_bChanged = true;
}

void frmMetatag::openPage(ListItem* item, bool asked) {
    // The question comes before anything is cleared, so No leaves the window as it was. A plain
    // selection does not ask.
    if (asked && item->tag() != QLatin1String("HTML File") &&
        showMessage(message(QStringLiteral("Msg107"),
                            QStringLiteral("This is not a valid web page file, do you want to continue?")),
                    platform::vbYesNo | platform::vbInformation) == platform::vbNo)
        return;
    const QString path = entryPath(item);
    // Opened again, a page keeps what was typed for it.
    leavePage();
    // leavePage has already cleared the shown path, so if the read fails the fields stay locked
    // and no draft can be made for this page. A draft kept earlier remains in the map.
    PageRead read = ReadPageFile(path);
    // Stays without a value for an empty file, which opens with empty boxes and can be typed for.
    std::optional<MetaTagCollection> tags;
    if (read.error == PageReadError::None && !read.bytes.isEmpty()) {
        // A head the reader refuses is a page that cannot be opened.
        tags = modMetaTag::ParseHeadMetaTags(PageText(read.bytes), read.charset, &read.error);
    }
    // The parser can set the error too, so this check has to follow it. NotFound is let through:
    // such a path is shown with empty boxes and its draft, if there is one.
    if (read.error != PageReadError::None && read.error != PageReadError::NotFound) {
        // Nothing of another page stays to be written into this one, and nothing is written into a page
        // that could not be read.
        cmdUpdate->setEnabled(false);
        if (asked) {
            showOpenFailure(path, read.error);
        } else {
            const QString reason = ReadFailureText(LanguageSection(kSection), read.error);
            sayStatus(
                message(QStringLiteral("Msg111"),
                        QStringLiteral("The page '") + path + QStringLiteral("' cannot be opened: ") + reason + u'.',
                        {path, reason}));
        }
        return;
    }
    setShownPage(path);
    cmdUpdate->setEnabled(true);
    if (tags) {
        // The boxes are about to be filled from the file; without this flag each page looked at
        // would be stored as a draft and written at exit.
        m_bFilling = true;
        showPageTags(std::move(*tags));
        m_bFilling = false;
        sayRepeatedTags();
    }
    // What the boxes show of the page: a field left so is not the user's, and is written as the page holds it.
    takePageValues();
    // Has to follow takePageValues. The other way round, the draft's text would be taken for the
    // page's own, and typedFields would report it as not typed.
    restoreDraft();
    if (asked)
        sstMetaTag->setTab(0);
}

void frmMetatag::sayStatus(const QString& text) {
    // Clears the status line only when this window wrote the last text through here, so choosing a
    // row does not wipe a message of someone else.
    if (text.isEmpty() && !m_bStatusSaid)
        return;
    m_bStatusSaid = !text.isEmpty();
    if (ProfileEditorHost* main = host())
        main->setStatusText(text);
}

void frmMetatag::sayRepeatedTags() {
    if (!m_colMetaTag)
        return;
    QStringList repeated;
    for (const QString& field : {QStringLiteral("Title"), QStringLiteral("Keywords"), QStringLiteral("Description"),
                                 QStringLiteral("Author"), QStringLiteral("Robots"), QStringLiteral("charset")}) {
        // Two keywords tags and three author tags read "2 Keywords tags and 3 Author tags". A
        // field found once or not at all is left out.
        if (m_colMetaTag->contains(field) && m_colMetaTag->item(field).Count > 1)
            repeated << QString::number(m_colMetaTag->item(field).Count) + u' ' + field + QStringLiteral(" tags");
    }
    if (repeated.isEmpty())
        return;
    const QString list = repeated.join(QStringLiteral(" and "));
    sayStatus(message(QStringLiteral("Msg130"),
                      QStringLiteral("The page holds ") + list +
                          QStringLiteral(": the boxes show the first of each, and Update changes only that one."),
                      {list}));
}

// Keeps the tags twice: m_pageTags stays as read, and m_colMetaTag is the working copy that edits
// and the reordering change. ShowMetaTags reads the working copy, so it is set first. The caller
// switches m_bFilling on around this.
void frmMetatag::showPageTags(MetaTagCollection tags) {
    m_colMetaTag = std::move(tags);
    m_pageTags = *m_colMetaTag;
    ShowMetaTags();
}

void frmMetatag::ShowMetaTags() {
    auto content = [this](const QString& key) {
        return m_colMetaTag && m_colMetaTag->contains(key) ? m_colMetaTag->item(key).Content : QString();
    };
    txtTitle->setText(content(QStringLiteral("Title")));
    txtKeyword->setPlainText(content(QStringLiteral("Keywords")));
    txtDescription->setPlainText(content(QStringLiteral("Description")));
    txtAuthor->setText(content(QStringLiteral("Author")));
    chooseEntry(cboRobots, content(QStringLiteral("Robots")));
    chooseEntry(cboCharset, content(QStringLiteral("charset")));
    // Called directly because a box set to the text it already holds sends no signal. An empty
    // title in an empty box would leave the counter blank, where "(0 characters)" is wanted for a
    // page that was read.
    fieldChanged(lblNumCharTitle, int(platform::text::charCount(txtTitle->text())));
    fieldChanged(lblNumCharKeyword, int(platform::text::charCount(typedText(txtKeyword))));
    fieldChanged(lblNumCharDescription, int(platform::text::charCount(typedText(txtDescription))));
}

void frmMetatag::ClearControls() {
    // A box that is empty already stays untouched: its counter stays blank until it changes.
    for (QLineEdit* box : {txtTitle, txtAuthor})
        if (!box->text().isEmpty())
            box->clear();
    for (QPlainTextEdit* box : {txtKeyword, txtDescription, txtMetaTagSource})
        if (!box->document()->isEmpty())
            box->clear();
    cboRobots->setCurrentIndex(-1);
    cboCharset->setCurrentIndex(-1);
}

// ---- The head text ------------------------------------------------------------------------------------

void frmMetatag::UpdateMetaTagCol() {
    try {
        // Gives the callers a collection to work on even when there is no page, so an empty one
        // and not a missing one is the usual case of no tags.
        if (!m_colMetaTag)
            m_colMetaTag = MetaTagCollection();
        if (!m_bChanged)
            return;
        // From the records as read, so that a field set back to the page's value shows that value.
        MetaTagCollection tags = m_pageTags;
        // The changes are laid on a copy, which is put in place when it is complete. If this
        // throws, the former tags remain and m_bChanged stays on, so the next call tries again.
        MetaTagDrafts::apply(tags, typedFields());
        m_colMetaTag = std::move(tags);
        m_bChanged = false;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetatag_UpdateMetaTagCol error: ") + describe(e));
    }
}

QString frmMetatag::CreateHTMLText() {
    try {
        UpdateMetaTagCol();
        // A failed reordering is logged and the head text is still built from the tags. The order
        // is changed in m_colMetaTag itself, after the typed values have gone in.
        try {
            if (chkReorder->isChecked() && m_colMetaTag)
                modMetaTag::ReorderMetaTagCol(*m_colMetaTag);
        } catch (const std::exception& e) {
            WriteErrorLog(QStringLiteral("frmMetatag_ReorderMetaTagCol error: ") + describe(e));
        }
        // An empty text is the answer for a page without tags and also after a failure; the log
        // tells the two apart.
        if (!m_colMetaTag || m_colMetaTag->isEmpty())
            return {};
        return modMetaTag::HeadText(*m_colMetaTag);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetatag_CreateHTMLText error: ") + describe(e));
        return {};
    }
}

void frmMetatag::sstMetaTag_Click() {
    // The text is built when the source tab comes into view, not on each keystroke, so typing
    // costs no rebuild.
    if (sstMetaTag->tab() == 1)
        txtMetaTagSource->setPlainText(CreateHTMLText());
}

// ---- Writing pages ------------------------------------------------------------------------------------

bool frmMetatag::ConfirmWebPageFile(ListItem* item) {
    // An "HTML File" passes without a question and a "File" passes if the user agrees. Other
    // kinds, such as a folder or the parent entry, are refused without a word.
    const QString kind = item->tag();
    if (kind == QLatin1String("HTML File"))
        return true;
    if (kind != QLatin1String("File"))
        return false;
    return showMessage(message(QStringLiteral("Msg108"),
                               QStringLiteral("File '") + item->text() +
                                   QStringLiteral("' is not a valid web page file. Do you want to continue?"),
                               {item->text()}),
                       platform::vbYesNo | platform::vbInformation) == platform::vbYes;
}

// Writes the fields into the selected page. The questions come first, then the writing, and the
// result is told at the end. A page that was not written keeps its draft, so nothing typed is lost
// and Update can be tried again.
void frmMetatag::EditFileMetaTag() {
    try {
        ListItem* item = selectedEntry();
        if (entryPath(item).isEmpty()) {
            showMessage(message(QStringLiteral("Msg121"),
                                QStringLiteral("No page is selected. Please select the page to update in the "
                                               "folder list and try again.")),
                        platform::vbInformation);
            return;
        }
        // Yes takes the page's title, keywords and description away: No is the answer offered.
        if (txtTitle->text().isEmpty() && typedText(txtKeyword).isEmpty() && typedText(txtDescription).isEmpty() &&
            showMessage(message(QStringLiteral("Msg104"),
                                QStringLiteral(
                                    "The title, keywords and description are empty. Are you sure you want to update?")),
                        platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2) != platform::vbYes)
            return;
        if (!ConfirmWebPageFile(item))
            return;
        QString skipped;
        bool written = false;
        {
            // The inner block ends the busy pointer before the result is shown, so those boxes
            // open with the normal one.
            const platform::BusyPointer busy;
            // The records match the fields, as the source tab shows them.
            CreateHTMLText();
            const QString path = entryPath(item);
            // Gives an empty text on success and otherwise the reason. It gets the typed fields
            // and not the text of the source tab, so a field left alone is passed as not typed.
            skipped = MetaTagDrafts::WritePage(path, typedFields(), chkReorder->isChecked());
            written = skipped.isEmpty();
            if (written) {
                // What was typed for the page is in it now.
                m_kept->drafts.remove(path);
                // The written tags become the new starting point, together with the page values
                // below. After "A" was changed to "B" and written, "B" counts as the page's title,
                // and typing "A" again is a new change.
                if (m_colMetaTag)
                    m_pageTags = *m_colMetaTag;
                takePageValues();
            }
            if (written && chkddFTP->isChecked() && m_oProfile)
                addToUpload(*m_oProfile, path, m_sCaption, this);
        }
        if (!skipped.isEmpty()) {
            const QString list = item->key() + QStringLiteral(": ") + skipped;
            showMessage(
                message(QStringLiteral("Msg110"), QStringLiteral("These pages were not changed:\r\n") + list, {list}),
                platform::vbExclamation);
        }
        if (written)
            showMessage(message(QStringLiteral("Msg105"), QStringLiteral("Update Completed.")),
                        platform::vbExclamation);
    } catch (const std::exception& e) {
        // Brings the normal pointer back in case the work was broken off while it was busy.
        platform::setMousePointer(platform::vbDefault);
        WriteErrorLog(QStringLiteral("frmMetatag_EditFileMetaTag error: ") + describe(e));
    }
}

// ---- Import -------------------------------------------------------------------------------------------

void frmMetatag::cmdGetMetaTag_Click() {
    try {
        // Without a profile or its address list this stays without a value, and the dialog is
        // given no addresses to offer.
        std::optional<NameCollection> urls;
        if (m_oProfile && m_oProfile->URL) {
            urls.emplace();
            for (const clsURL& url : *m_oProfile->URL)
                urls->add(url.URL());
        }
        auto* input = new frmInput(this);
        input->setCombOItems(urls);
        input->setTitle(message(QStringLiteral("Msg109"), QStringLiteral("Please enter a Web site URL:")));
        input->showModal();
        // Read before the dialog is deleted. An empty answer starts no import.
        m_sURL = input->Value();
        delete input;
        if (!m_sURL.isEmpty())
            GetMetaTagFromWeb(m_sURL);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetatag_cmdGetMetaTag_Click error: ") + describe(e));
    }
}

void frmMetatag::releaseHttp() {
    if (!m_frmHttp)
        return;
    frmHTTP* pool = m_frmHttp;
    // The member is cleared before the pool is given back, so a call that comes in during the
    // release finds none and does not release it twice.
    m_frmHttp.clear();
    ReleasePool(pool, this);
}

void frmMetatag::GetMetaTagFromWeb(const QString& entered) {
    // The messages about an unreadable page, missing fields or a failed connection name this
    // address.
    m_sURL = entered;
    if (IsLocalPagePath(entered)) {
        // A local page is read, never fetched.
        const QString path = LocalPagePath(entered);
        const PageRead read = ReadPageFile(path);
        if (read.error != PageReadError::None) {
            showOpenFailure(path, read.error);
            return;
        }
        fillImported(DecodePage(read.bytes, read.charset));
        return;
    }
    ProfileEditorHost* main = host();
    try {
        const QString url = AddHTTPToURL(entered);
        if (url.isEmpty())
            return;
        // An earlier import may still be waiting: choosing another page enables the import button
        // again through setShownPage. Its pool is given up first, so one request at a time belongs
        // to this window.
        releaseHttp();
        auto* pool = new frmHTTP(this);
        m_frmHttp = pool;
        // Connected before the request starts, so a reply cannot arrive unheard.
        connect(pool, &frmHTTP::Completed, this,
                [this](qint16 index, qint32 status, const QString& data) { m_frmHttp_Completed(index, status, data); });
        pool->setConnections(1);
        pool->Load();
        if (main) {
            main->setStatusText(QStringLiteral("Connecting to ") + url + QStringLiteral(" ..."));
            main->showProgress(0, 2, 1);
        }
        platform::setMousePointer(platform::vbHourglass);
        cmdGetMetaTag->setEnabled(false);
        // The list stays usable while the reply is awaited: the reply is for the page shown now.
        m_sImportPage = m_sShownPage;
        // The name is kept as text because the profile can be replaced while the reply is awaited,
        // and the message then has to name the old one.
        m_sImportProfile = m_oProfile ? m_oProfile->WebSite : QString();
        // Page and profile together, compared again when the reply comes. This has to be noted
        // before Connect below, which can bring the reply.
        m_sImportTarget = importTarget();
        pool->Connect(1, url, QStringLiteral("Get"), {});
    } catch (const std::exception& e) {
        // No reply will come after a failed start, so the status line, the progress, the pointer
        // and the button are put back here as endImport would do it.
        if (main) {
            main->setStatusText({});
            main->setProgressValue(0);
            main->hideProgress();
        }
        platform::setMousePointer(platform::vbDefault);
        cmdGetMetaTag->setEnabled(!m_sShownPage.isEmpty());
        WriteErrorLog(QStringLiteral("frmMetatag_GetMetaTagFromWeb error: ") + describe(e));
    }
}

void frmMetatag::fillImported(const QString& page) {
    // The fields take values only for a page (the user left the page while the import ran).
    if (m_sShownPage.isEmpty())
        return;
    if (!IsReadablePage(page)) {
        // Said once the reply's handling is over.
        const QString address = m_sURL;
        // A zero timer runs when control is back in the event loop, after endImport has restored
        // the pointer and the status line. The address is copied since m_sURL may name another
        // page by then, and with this as its context the call is dropped if the window goes first.
        QTimer::singleShot(0, this, [this, address] {
            showMessage(message(QStringLiteral("Msg127"),
                                QStringLiteral("The page '") + address +
                                    QStringLiteral("' cannot be read: it is not a text page (UTF-16 text needs its "
                                                   "byte-order mark). Nothing was filled."),
                                {address}),
                        platform::vbExclamation);
        });
        return;
    }
    // The boxes take the page's values read as a browser reads them (its character references decoded),
    // since what they hold is written as it is.
    const PageMetaTags read = ReadPageMetaTagTexts(page);
    // Each entry pairs the name and the value found with a way to read and to set its box.
    // m_bFilling is off here, so imported text counts as typed: it is kept as a draft and written
    // with Update, not before. Author, robots and charset are not imported.
    const std::vector<FetchedField> fields{
        {"Title", read.title, [this] { return txtTitle->text(); }, [this](const QString& v) { txtTitle->setText(v); }},
        {"Keywords", read.keywords, [this] { return typedText(txtKeyword); },
         [this](const QString& v) { txtKeyword->setPlainText(v); }},
        {"Description", read.description, [this] { return typedText(txtDescription); },
         [this](const QString& v) { txtDescription->setPlainText(v); }},
    };
    const LackingFields lacking = FillFetchedFields(fields);
    if (lacking.isEmpty())
        return;
    // Asked once the reply's handling is over; the answer empties only a box still holding what it held
    // then, on the page the import was for.
    const QString target = importTarget();
    // The address and the target are copied now, because both can change before the question is
    // answered.
    const QString address = m_sURL;
    QTimer::singleShot(0, this, [this, target, address, fields, lacking] {
        const int answer = showMessage(
            message(QStringLiteral("Msg128"),
                    QStringLiteral("The page '") + address + QStringLiteral("' has no ") + lacking.joined() +
                        QStringLiteral(".\r\n\r\nDo you want to empty these boxes? No keeps what they hold."),
                    {address, lacking.joined()}),
            platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2);
        // The target is compared again after the answer; if the window has moved on to another
        // page or profile, Yes empties nothing.
        if (answer == platform::vbYes && importTarget() == target)
            EmptyLackingFields(fields, lacking);
    });
}

// Three parts on three lines, such as "shop", "main" and the page's path. Without a profile the
// first line is empty. The same page shown under two profiles gives two targets.
QString frmMetatag::importTarget() const {
    return (m_oProfile ? profileKey(*m_oProfile) : QString()) + u'\n' + m_sShownPage;
}

void frmMetatag::m_frmHttp_Completed(qint16, qint32 status, const QString& data) {
    ProfileEditorHost* main = host();
    bool left = false;
    try {
        if (main)
            main->setProgressValue(2);
        // Checked before anything is read from the reply, so a page the user has gone to since
        // gets nothing from it. The later branches can rely on the target being the right one when
        // a good reply came.
        if (!data.isEmpty() && status == 200 && importTarget() != m_sImportTarget) {
            // The user went to another page or profile meanwhile: the tags belong to neither.
            left = true;
        } else if (const QString charset =
                       !data.isEmpty() && status == 200 ? UnreadableDeclaredCharset(data) : QString();
                   !charset.isEmpty()) {
            // The text table would have read it as another character set: nothing of it is filled.
            const QString address = m_sURL;
            QTimer::singleShot(0, this, [this, address, charset] {
                showMessage(message(QStringLiteral("Msg133"),
                                    QStringLiteral("The page '") + address +
                                        QStringLiteral("' cannot be read: its character set (") + charset +
                                        QStringLiteral(") is neither Western (ISO-8859-1) nor UTF-8. Nothing was "
                                                       "filled."),
                                    {address, charset}),
                            platform::vbExclamation);
            });
        } else if (!data.isEmpty() && status == 200) {
            platform::setMousePointer(platform::vbHourglass);
            // The reply came decoded by its byte-order mark or through the text table.
            fillImported(data);
        } else {
            // A status other than 200 and an empty reply both end here, since neither has tags to
            // take.
            showMessage(message(QStringLiteral("Msg106"),
                                QStringLiteral("Unable to connect to web site '") + m_sURL +
                                    QStringLiteral(
                                        "'. Please verify your web site and make sure it is correct then try again."),
                                {m_sURL}),
                        platform::vbInformation);
            WriteErrorLog(QStringLiteral("frmMetaTag_Http_Completed_InvalidURL: ") + m_sURL);
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmMetaTag_Http_Completed error: ") + describe(e));
    }
    // Runs after success, failure and exception alike, or the button and the pointer would stay as
    // they were during the wait. It has to come before the messages below, because it clears the
    // status line they write to.
    endImport();
    if (!left)
        return;
    // The page is the same, so the profile must have changed: naming just the page would puzzle a
    // user who still sees it.
    if (m_sShownPage == m_sImportPage) {
        // The same file is shown for another profile: the words name the profile the tags were for.
        sayStatus(message(QStringLiteral("Msg124"),
                          QStringLiteral("The imported tags were for ") + m_sImportPage +
                              QStringLiteral(" of the web site profile '") + m_sImportProfile +
                              QStringLiteral("', which is no longer shown: nothing was filled."),
                          {m_sImportPage, m_sImportProfile}));
        return;
    }
    sayStatus(message(QStringLiteral("Msg123"),
                      QStringLiteral("The imported tags were for ") + m_sImportPage +
                          QStringLiteral(", which is no longer shown: nothing was filled."),
                      {m_sImportPage}));
}

void frmMetatag::endImport() {
    if (ProfileEditorHost* main = host()) {
        main->setProgressValue(0);
        main->hideProgress();
        main->setStatusText({});
    }
    platform::setMousePointer(platform::vbDefault);
    // The page may have been left while the reply was awaited, so the button comes back only if
    // there is one to fill.
    cmdGetMetaTag->setEnabled(!m_sShownPage.isEmpty());
}

} // namespace vl
