/*
 * Runs searches in an embedded browser for the profile bound to the window. The constructor builds
 * the controls and Form_Load fills the engine and search type boxes; Prepare fills the keyword and
 * URL boxes from the profile, so it belongs after setProfile. cmdSearch_Click turns the choices
 * into an address and navigates, and control then comes back through the browser's signals, which
 * drive the host window's progress and status text, restore the mouse pointer and record whether
 * Back and Forward are possible. The engine box and m_colRankingEngines are refilled together by
 * loadEngineData, because the box's text is the key that finds the engine.
 */
#include "vl/ranking/frmSearch.h"

#include "platform/Conversion.h"
#include "platform/MousePointer.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/Browsers.h"
#include "platform/web/WebBrowser.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/frmProfile.h"
#include "vl/ranking/WebSearch.h"
#include "vl/ranking/frmToolTitleBar.h"
#include "vl/ranking/modRanking.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace vl {

using namespace platform::ui;
using platform::describe;

namespace {

const QString kSection = QStringLiteral("frmSearch");
constexpr int kHelpTopic = 1590;

// Design measures in twips.
constexpr int kSplitterWidth = 15;
// The tops of the two input rows. Labels are placed 45 twips lower than the boxes beside them, so
// on the first row the boxes start at 450 and the labels at 495.
constexpr int kRow1 = 450;
constexpr int kRow2 = 870;
constexpr int kBoxLeft = 1320;
constexpr int kToolbarTop = 1260;
constexpr int kBrowserTop = 1650;

} // namespace

// A browser passed in is reparented in buildControls and from then on is deleted with the window,
// so the caller must not delete it as well. The controls must exist before Form_Load, which fills
// them.
frmSearch::frmSearch(platform::web::WebBrowser* browser, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSearch"));
    wbsSearch = browser ? browser : platform::web::makeWebBrowser();
    buildControls();
    resize(twipsToPixels(QSize(8220, 7170)));
    Form_Load();
}

frmSearch::~frmSearch() {
    m_oProfile.reset();
}

void frmSearch::buildControls() {
    fraSearch = make<QFrame>(this, QStringLiteral("fraSearch"));
    fraSearch->setFrameShape(QFrame::NoFrame);
    m_titleBar = BuildToolTitleBar(this, QStringLiteral("Web Search"));
    imgCorner = m_titleBar.imgCorner;
    imgTitleBar = m_titleBar.imgTitleBar;
    lblFormTitle = m_titleBar.lblFormTitle;
    imgHelp = m_titleBar.imgHelp;
    cmdHelp = m_titleBar.cmdHelp;
    picSpliterViewer = m_titleBar.picSpliterViewer;

    lblEngine = make<QLabel>(this, QStringLiteral("lblEngine"), QStringLiteral("Engine:"));
    cboEngine = make<QComboBox>(this, QStringLiteral("cboEngine"));
    lblSearchType = make<QLabel>(this, QStringLiteral("lblSearchType"), QStringLiteral("Search Type:"));
    cboSearchType = make<QComboBox>(this, QStringLiteral("cboSearchType"));
    lblKeywords = make<QLabel>(this, QStringLiteral("lblKeywords"), QStringLiteral("Search For:"));
    cboKeywords = make<QComboBox>(this, QStringLiteral("cboKeywords"));
    cboKeywords->setEditable(true);
    // Enter in the edit field adds nothing to the list. Keywords enter it through Prepare, and
    // after a search through AddComboMRU; URLs come from Prepare alone.
    cboKeywords->setInsertPolicy(QComboBox::NoInsert);
    cboURL = make<QComboBox>(this, QStringLiteral("cboURL"));
    cboURL->setEditable(true);
    cboURL->setInsertPolicy(QComboBox::NoInsert);
    cmdSearch =
        pictureButton(this, QStringLiteral("cmdSearch"), QStyle::SP_ArrowForward, QStringLiteral("Start Search"));

    tlbManu = make<Toolbar>(fraSearch, QStringLiteral("tlbManu"));
    tlbManu->addButton(QStringLiteral("Home"), QStringLiteral("Home"), QStringLiteral("Go to search engine home page"));
    tlbManu->addButton(QStringLiteral("Back"), QStringLiteral("Back"), QStringLiteral("Back to previous page"));
    tlbManu->addButton(QStringLiteral("Forward"), QStringLiteral("Forward"), QStringLiteral("Forward to next page"));
    tlbManu->addButton(QStringLiteral("Stop"), QStringLiteral("Stop"), QStringLiteral("Stop current connection"));
    tlbManu->addButton(QStringLiteral("Refresh"), QStringLiteral("Refresh"), QStringLiteral("Refresh current page"));
    wbsSearch->setParent(fraSearch);
    wbsSearch->setObjectName(QStringLiteral("wbsSearch"));

    // The frame covers the whole client area, while the labels and boxes are its siblings, not its
    // children. Lowering it last keeps them visible above it.
    fraSearch->lower();

    using platform::web::WebBrowser;
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    // activated reports a choice made by the user, not a call of setCurrentIndex, so Form_Load has
    // to call the handler itself after choosing the first type.
    connect(cboSearchType, QOverload<int>::of(&QComboBox::activated), this, [this] { cboSearchType_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(tlbManu, &Toolbar::buttonClick, this, [this](const QString& key) { tlbManu_ButtonClick(key); });
    connect(wbsSearch, &WebBrowser::BeforeNavigate2, this,
            [this](const QString& url, bool*) { wbsSearch_BeforeNavigate2(url); });
    connect(wbsSearch, &WebBrowser::ProgressChange, this,
            [this](int progress, int progressMax) { wbsSearch_ProgressChange(progress, progressMax); });
    connect(wbsSearch, &WebBrowser::DownloadBegin, this, [this] {
        if (ProfileEditorHost* main = host())
            main->setProgressValue(0);
    });
    connect(wbsSearch, &WebBrowser::DownloadComplete, this, [this] { wbsSearch_DownloadComplete(); });
    // The browser reports changes of its Back and Forward state here. Both flags start false, so
    // those buttons do nothing until the first report arrives.
    connect(wbsSearch, &WebBrowser::CommandStateChange, this, [this](int command, bool enable) {
        if (command == platform::web::CSC_NAVIGATEFORWARD)
            m_bCanGoForward = enable;
        else if (command == platform::web::CSC_NAVIGATEBACK)
            m_bCanGoBack = enable;
    });
}

// An exception in the middle is logged and the window stays open with what was filled until then.
// A failed engine load does not stop the rest: loadEngineData has already told the user, and its
// result is not needed here.
void frmSearch::Form_Load() {
    try {
        if (!g_oLanguage().isEnglish())
            g_oLanguage().LoadRes(this);
        loadEngineData();
        wbsSearch->Navigate(QStringLiteral("about:blank"));
        cboSearchType->clear();
        // The order of the three items is part of the logic: cmdSearch_Click casts the index to
        // SearchType, and cboSearchType_Click takes index 0 as the keyword search.
        cboSearchType->addItem(message(QStringLiteral("Type101"), QStringLiteral("General Keyword Search")));
        cboSearchType->addItem(message(QStringLiteral("Type102"), QStringLiteral("URL Verification Search")));
        cboSearchType->addItem(message(QStringLiteral("Type103"), QStringLiteral("Link Popularity Search")));
        cboSearchType->setCurrentIndex(0);
        cboSearchType_Click();
        // With a splitter 15 twips wide, a left of -15 ends exactly at the window's edge, so it
        // stays out of view until MoveSpliter gives another position.
        m_splitLeft = -kSplitterWidth;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSearch_Form_Load error: ") + describe(e));
    }
}

// Without a profile, or with one lacking a project or web site name, the boxes keep what they
// show. Otherwise both lists are replaced.
void frmSearch::Prepare() {
    if (!m_oProfile || m_oProfile->Project.isEmpty() || m_oProfile->WebSite.isEmpty())
        return;
    cboKeywords->clear();
    if (!m_oProfile->Keywords.isEmpty()) {
        // The keywords are one comma-separated string: "red, blue" gives the items "red" and
        // "blue", because each part is trimmed. An empty part between two commas still becomes an
        // empty item.
        for (const QString& keyword : m_oProfile->Keywords.split(u','))
            cboKeywords->addItem(platform::Trim(keyword));
        cboKeywords->setCurrentIndex(0);
    }
    // The edit text stays as the user left it.
    const QString typed = cboURL->currentText();
    // Clearing an editable box also empties its edit text, and the first item added becomes the
    // current one. That is why the typed text is read before this and put back only after the last
    // item.
    cboURL->clear();
    if (const auto& urls = m_oProfile->URL)
        for (const clsURL& url : *urls)
            cboURL->addItem(url.URL());
    cboURL->setCurrentText(typed);
}

// Takes x in twips and puts the splitter two of its widths to the left: 3000 gives 2970. The value
// is kept in m_splitLeft so that the next resizeEvent uses the same place.
void frmSearch::MoveSpliter(int x) {
    m_splitLeft = x - 2 * kSplitterWidth;
    picSpliterViewer->move(twipsToPixels(m_splitLeft), picSpliterViewer->y());
}

void frmSearch::showCorruptEngineFile() const {
    showMessage(message(QStringLiteral("Msg103"), QStringLiteral("Engine data file is corrupted or missing, you need "
                                                                 "to download the new Engine Data file from our web "
                                                                 "server by clicking the 'File/Update Engine Data' "
                                                                 "menu item from the main menu bar and following the "
                                                                 "instruction on the screen.")));
}

bool frmSearch::loadEngineData() {
    // Reading goes into a separate collection, so when the file is missing the engines loaded
    // earlier and the box's list stay usable.
    RankingEngineCollection fresh;
    const EngineFileResult result = ReadRankingEngines(fresh, QString(), true);
    if (result == EngineFileResult::Missing) {
        showCorruptEngineFile();
        return false;
    }
    cboEngine->clear();
    m_colRankingEngines = std::move(fresh);
    for (const RankingEnginePtr& engine : m_colRankingEngines)
        cboEngine->addItem(engine->EngineName);
    // The index has to be reset explicitly, since adding items to an empty box selects the first
    // one. With -1, cmdSearch_Click asks for an engine before it does anything else.
    if (result == EngineFileResult::Broken) {
        // What was read before the fault stays usable; nothing is chosen for the user.
        cboEngine->setCurrentIndex(-1);
        showCorruptEngineFile();
        return false;
    }
    cboEngine->setCurrentIndex(cboEngine->count() > 0 ? 0 : -1);
    return true;
}

void frmSearch::cboSearchType_Click() {
    // An index of -1, no selection, counts as a keyword search too. The two boxes are placed on
    // the same spot in resizeEvent, so exactly one of them may be shown.
    const bool keyword = cboSearchType->currentIndex() <= 0;
    cboKeywords->setVisible(keyword);
    cboURL->setVisible(!keyword);
}

void frmSearch::cmdSearch_Click() {
    try {
        if (cboEngine->currentIndex() < 0 || cboEngine->currentText().isEmpty()) {
            showMessage(message(QStringLiteral("Msg101"),
                                QStringLiteral("Please select an engine you would like to search for and try again.")));
            cboEngine->setFocus();
            return;
        }
        // From here on, each way out that starts no navigation must restore the pointer: the empty
        // keyword, a refused Navigate and an exception. After a successful start
        // wbsSearch_DownloadComplete does it.
        platform::setMousePointer(platform::vbHourglass);
        const clsRankingEngine& engine = *m_colRankingEngines.item(cboEngine->currentText());
        // qMax lifts the index -1 to 0, which matches how cboSearchType_Click treats a missing
        // selection.
        const auto type = static_cast<SearchType>(qMax(0, cboSearchType->currentIndex()));
        if (type == SearchType::Keyword) {
            const QString keyword = cboKeywords->currentText();
            if (keyword.isEmpty()) {
                showMessage(message(QStringLiteral("Msg102"),
                                    QStringLiteral("Please enter the keywords you would like to search for.")));
                platform::setMousePointer(platform::vbDefault);
                return;
            }
            AddComboMRU(cboKeywords, keyword);
        }
        const QString query = SearchQueryText(type, engine, cboKeywords->currentText(), cboURL->currentText());
        // The hourglass stays until the browser reports the download complete.
        if (!wbsSearch->Navigate(SearchAddress(engine, query)))
            platform::setMousePointer(platform::vbDefault);
    } catch (const std::exception& e) {
        platform::setMousePointer(platform::vbDefault);
        WriteErrorLog(QStringLiteral("frmSearch_cmdSearch_Error: ") + describe(e));
    }
}

// The keys are the first arguments given to addButton in buildControls, not the captions, so a key
// changed there must be changed here too.
void frmSearch::tlbManu_ButtonClick(const QString& key) {
    if (key == QLatin1String("Back")) {
        if (m_bCanGoBack)
            wbsSearch->GoBack();
    } else if (key == QLatin1String("Forward")) {
        if (m_bCanGoForward)
            wbsSearch->GoForward();
    } else if (key == QLatin1String("Stop")) {
        wbsSearch->Stop();
    } else if (key == QLatin1String("Refresh")) {
        try {
            wbsSearch->Refresh();
        } catch (const std::exception&) {
            // A reload that fails leaves the page as it is.
        }
    } else if (key == QLatin1String("Home")) {
        // The engine's own home: its search address without the path and query.
        if (m_colRankingEngines.contains(cboEngine->currentText())) {
            const QString home = EngineHomeAddress(*m_colRankingEngines.item(cboEngine->currentText()));
            if (!home.isEmpty())
                wbsSearch->Navigate(home);
        }
    }
}

void frmSearch::wbsSearch_BeforeNavigate2(const QString& url) {
    // Skipping the blank page keeps Form_Load's own about:blank from replacing the host's status
    // text.
    if (platform::web::isBlankPage(url))
        return;
    if (ProfileEditorHost* main = host())
        main->setStatusText(url);
}

// A progress below 1 shows an empty bar, and one above the maximum is ignored, so 120 of 100
// leaves the bar where it was. A negative maximum is stored as 0.
void frmSearch::wbsSearch_ProgressChange(int progress, int progressMax) {
    ProfileEditorHost* main = host();
    if (!main)
        return;
    if (progressMax != m_progressMax)
        m_progressMax = qMax(0, progressMax);
    if (progress < 1)
        main->showProgress(0, m_progressMax, 0);
    else if (progress <= progressMax)
        main->showProgress(0, m_progressMax, progress);
}

void frmSearch::wbsSearch_DownloadComplete() {
    if (ProfileEditorHost* main = host()) {
        main->setProgressValue(0);
        main->setStatusText({});
    }
    // Outside the host check on purpose: the hourglass set by cmdSearch_Click must go even when no
    // host window is found.
    platform::setMousePointer(platform::vbDefault);
}

void frmSearch::cmdHelp_Click() {
    if (CheckHelpFile())
        Help::showTopic(kHelpTopic);
}

// The help picture is a label without a clicked signal, so releasing the mouse on it stands in for
// pressing cmdHelp. Returning true ends the event's handling here.
bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgHelp && event->type() == QEvent::MouseButtonRelease) {
        cmdHelp->setFocus();
        cmdHelp_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString frmSearch::message(const QString& key, const QString& english) const {
    return g_oLanguage().LoadResMessage(kSection, key, english);
}

void frmSearch::showMessage(const QString& prompt) const {
    msgBox(prompt, platform::vbInformation, lblFormTitle->text());
}

// May be null, so callers test the result before they use it.
ProfileEditorHost* frmSearch::host() const {
    return ToolHost(this);
}

void frmSearch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = pixelsToTwips(this->width());
    const int height = pixelsToTwips(this->height());
    PlaceToolTitleBar(m_titleBar, width, height, m_splitLeft, kSplitterWidth);

    place(lblEngine, 120, kRow1 + 45, 1150, 255);
    place(cboEngine, kBoxLeft, kRow1, 2600, 315);
    place(lblSearchType, 4080, kRow1 + 45, 1150, 255);
    place(cboSearchType, 5280, kRow1, 2700, 315);
    place(lblKeywords, 120, kRow2 + 45, 1150, 255);
    const int searchWidth = 375;
    // Below 1895 twips of window width there is no room to compute a box width, and the present
    // one is kept. At 8220 the box gets 8220 - 1320 - 375 - 200 = 6325, and the button runs from
    // 7665 to 8040.
    int boxWidth = twWidth(cboKeywords);
    if (width - kBoxLeft - searchWidth - 200 > 0)
        boxWidth = width - kBoxLeft - searchWidth - 200;
    place(cboKeywords, kBoxLeft, kRow2, boxWidth, 315);
    place(cboURL, kBoxLeft, kRow2, boxWidth, 315);
    place(cmdSearch, kBoxLeft + boxWidth + 20, kRow2, searchWidth, 315);

    place(fraSearch, 0, 0, width, height);
    // The toolbar fills the band between the input rows and the browser less 30 twips: 1650 - 1260
    // - 30 = 360.
    place(tlbManu, 0, kToolbarTop, width, kBrowserTop - kToolbarTop - 30);
    // The browser keeps 50 twips free at the left, right and bottom: a height of 7170 gives it
    // 5470, ending at 7120. When the window is too small for a positive size, it keeps its last
    // one.
    if (width - 100 > 0 && height - 1700 > 0)
        place(wbsSearch, 50, kBrowserTop, width - 100, height - 1700);
}

} // namespace vl
