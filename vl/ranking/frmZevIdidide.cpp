/*
 * Runs a ranking check of one keyword for the current profile and shows, saves and reports its
 * results. The engine records in m_colRankingEngines are the shared state: the list is drawn from
 * them, ticks are written back to them, and the check, the saved files and the report use them.
 * setProfile stores a profile and Prepare then fills the window from it. Start goes through a
 * short timer to StartRanking, whose clsRanking answers by signals; m_bRunning marks the time
 * between, and UpdateUI derives the buttons and progress bar from it.
 */
#include "vl/ranking/frmZevIdidide.h"

#include "platform/Conversion.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TitleLabel.h"
#include "platform/web/Browsers.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"
#include "vl/projects/frmProfile.h"
#include "vl/ranking/RankingReport.h"
#include "vl/ranking/RankingReportMail.h"
#include "vl/ranking/RankingResults.h"
#include "vl/ranking/clsRanking.h"
#include "vl/ranking/modRanking.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>

namespace vl {

namespace {

using platform::describe;
using platform::ui::make;
using platform::ui::place;
using platform::ui::setTwLeft;
using platform::ui::setTwTop;
using platform::ui::twBottom;
using platform::ui::twHeight;
using platform::ui::twLeft;
using platform::ui::twRight;
using platform::ui::twWidth;

// Serves both as the object name and as the window's key when message() looks up a translated
// text.
const QString kWindow = QStringLiteral("frmZevIdidide");

// Design measures, in twips.
constexpr int kTitleHeight = 330;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
// Used for the first layout; resizeControl leaves the list's top where it is and changes its
// height.
constexpr int kListTop = 1920;
constexpr int kHelpTopic = 510;

// A width or height in twips; below zero becomes zero.
void fitWidth(QWidget* control, int twips) {
    platform::ui::setTwWidth(control, twips > 0 ? twips : 0);
}
void fitHeight(QWidget* control, int twips) {
    platform::ui::setTwHeight(control, twips > 0 ? twips : 0);
}

// Runs one step of a procedure whose steps the original ran on after an error; the first error is logged.
class Steps {
public:
    explicit Steps(QString entry) : m_entry(std::move(entry)) {}
    // Each call has its own try block, so a step that throws does not keep the next one from
    // running.
    void operator()(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& e) {
            // One Steps object stands for one run of a procedure, so a fault that repeats in
            // several steps gives one log line per run.
            if (!m_logged)
                WriteErrorLog(m_entry + describe(e));
            m_logged = true;
        }
    }

private:
    QString m_entry;
    bool m_logged = false;
};

} // namespace

// The order matters: connectHandlers connects signals of m_mail and of the controls, and Form_Load
// fills the lists, so all of these must exist by then.
frmZevIdidide::frmZevIdidide(QWidget* parent) : QWidget(parent) {
    setObjectName(kWindow);
    m_mail = new RankingReportMail(this);
    buildControls();
    connectHandlers();
    Form_Load();
}

frmZevIdidide::~frmZevIdidide() {
    // The child controls still exist here, which stopCheck needs because it may call UpdateUI;
    // QWidget's destructor deletes them afterwards.
    stopCheck();
}

// ---- Building ----------------------------------------------------------------------------------------

void frmZevIdidide::buildControls() {
    imgCorner = make<QLabel>(this, QStringLiteral("imgCorner"));
    imgCorner->setAutoFillBackground(true);
    imgCorner->setBackgroundRole(QPalette::Highlight);
    imgTitleBar = make<QLabel>(this, QStringLiteral("imgTitleBar"));
    imgTitleBar->setAutoFillBackground(true);
    imgTitleBar->setBackgroundRole(QPalette::Highlight);
    lblFormTitle = make<platform::ui::TitleLabel>(this, QStringLiteral("lblFormTitle"), QStringLiteral("Web Ranking"));
    lblFormTitle->setForegroundRole(QPalette::HighlightedText);
    imgHelp = make<QLabel>(this, QStringLiteral("imgHelp"), QStringLiteral("?"));
    imgHelp->setAlignment(Qt::AlignCenter);
    imgHelp->setForegroundRole(QPalette::HighlightedText);
    imgHelp->setCursor(Qt::PointingHandCursor);

    lblKeywords = make<QLabel>(this, QStringLiteral("lblKeywords"), QStringLiteral("Keyword:"));
    cboKeywords = make<QComboBox>(this, QStringLiteral("cboKeywords"));
    cboKeywords->setEditable(true);
    // Typed keywords are added by the window when the box is left or Enter is pressed.
    cboKeywords->setInsertPolicy(QComboBox::NoInsert);
    lblURLs = make<QLabel>(this, QStringLiteral("lblURLs"), QStringLiteral("URL:"));
    lvwURLs = make<platform::ui::ListView>(this, QStringLiteral("lvwURLs"));
    lvwURLs->setHeaderHidden(true);
    lvwRanking = make<platform::ui::ListView>(this, QStringLiteral("lvwRanking"));
    lvwRanking->setCheckboxes(true);
    chkShowAll = make<QCheckBox>(this, QStringLiteral("chkShowAll"), QStringLiteral("Show all"));
    chkSelectAll = make<QCheckBox>(this, QStringLiteral("chkSelectAll"), QStringLiteral("Select all"));
    cmdStart = platform::ui::button(this, QStringLiteral("cmdStart"), QStringLiteral("Start"));
    cmdReport = platform::ui::button(this, QStringLiteral("cmdReport"), QStringLiteral("Report"));
    cmdHelp = platform::ui::button(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    tmrResume = new QTimer(this);
    tmrResume->setObjectName(QStringLiteral("tmrResume"));
    // Fires once, 300 ms after Start was pressed, and leads to StartRanking.
    tmrResume->setSingleShot(true);
    tmrResume->setInterval(300);
    picSpliterViewer = make<QFrame>(this, QStringLiteral("picSpliterViewer"));
    picSpliterViewer->setAutoFillBackground(true);
    picSpliterViewer->setBackgroundRole(QPalette::WindowText);

    // Positions below are worked out for a window 9600 twips wide. Start, for example, begins at
    // 9600 - 120 - 2430 - 45 = 7005 and ends at 8220, 45 twips before Report at 8265.
    const int design = 9600;
    place(imgCorner, 0, 0, 600, kTitleHeight);
    place(imgTitleBar, 600, 0, design - 600, kTitleHeight);
    place(lblFormTitle, 720, 40, design - 1200, kTitleHeight - 60);
    place(imgHelp, design - 570, 30, 270, 270);
    // The picture lies over the title bar and, from 9030 to 9120, over the title label; it has to
    // be on top to be seen whole and to receive the clicks.
    imgHelp->raise();
    place(lblKeywords, 120, 480, 1000, 255);
    place(cboKeywords, 1200, 450, design - 1320, 315);
    place(lblURLs, 120, 900, 1000, 255);
    place(lvwURLs, 1200, 870, design - 1320, 900);
    place(lvwRanking, 120, kListTop, design - 240, 3600);
    place(chkShowAll, 120, 5620, 1500, kButtonHeight);
    place(chkSelectAll, 1740, 5620, 1500, kButtonHeight);
    place(cmdStart, design - 120 - 2 * kButtonWidth - 45, 5620, kButtonWidth, kButtonHeight);
    place(cmdReport, design - 120 - kButtonWidth, 5620, kButtonWidth, kButtonHeight);
    // Carries the help topic; it stays out of sight where the layout leaves it.
    place(cmdHelp, 0, 0, 0, 0);
    cmdHelp->lower();
    // Lies just outside the left edge, so the line is out of sight until MoveSpliter brings it in.
    place(picSpliterViewer, -15, 0, 15, 7200);
    resize(platform::ui::twipsToPixels(QSize(design, 6300)));
}

void frmZevIdidide::connectHandlers() {
    // QComboBox sends activated for a choice made by the user, not for setCurrentIndex, so code
    // that changes the entry calls KeywordChanged itself.
    connect(cboKeywords, &QComboBox::activated, this, [this] { KeywordChanged(); });
    // In an editable box the line edit and the box are separate objects that receive events; both
    // are filtered, so Enter and loss of focus are noticed in either.
    cboKeywords->lineEdit()->installEventFilter(this);
    cboKeywords->installEventFilter(this);
    imgHelp->installEventFilter(this);
    // Ticks set by code are passed over here; chkSelectAll_Click calls rowTicked itself for the
    // rows it changes.
    connect(lvwRanking, &platform::ui::ListView::itemCheck, this, [this](platform::ui::ListItem* item, bool byUser) {
        if (byUser)
            rowTicked(item);
    });
    // clicked is not sent by setChecked, so Form_Load can set the box without redrawing the list.
    connect(chkShowAll, &QCheckBox::clicked, this, &frmZevIdidide::chkShowAll_Click);
    connect(chkSelectAll, &QCheckBox::clicked, this, &frmZevIdidide::chkSelectAll_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmZevIdidide::cmdStart_Click);
    connect(cmdReport, &QPushButton::clicked, this, &frmZevIdidide::cmdReport_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmZevIdidide::cmdHelp_Click);
    connect(tmrResume, &QTimer::timeout, this, &frmZevIdidide::tmrResume_Timer);
    connect(m_mail, &RankingReportMail::mailFinished, this, &frmZevIdidide::reportMailFinished);
}

QString frmZevIdidide::message(const QString& key, const QString& english) const {
    return g_oLanguage().LoadResMessage(kWindow, key, english);
}

// Looks through the ancestors for the nearest host. The result may be null when the window stands
// alone, and callers then leave out the status text or progress display.
ProfileEditorHost* frmZevIdidide::host() const {
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* found = dynamic_cast<ProfileEditorHost*>(widget))
            return found;
    return nullptr;
}

void frmZevIdidide::setStatus(const QString& text) const {
    if (ProfileEditorHost* main = host())
        main->setStatusText(text);
}

// An error in any step is logged and ends the loading there; the window itself stays usable with
// its controls already built.
void frmZevIdidide::Form_Load() {
    try {
        LoadRankingEngine();
        InitRankingList();
        lvwURLs->columnHeaders().clear();
        lvwURLs->columnHeaders().add(QString(), QString(), std::max(0, twWidth(lvwURLs) - 350));
        chkShowAll->setChecked(true);
        m_bShowAll = true;
        setTwLeft(picSpliterViewer, -twWidth(picSpliterViewer));
        fitHeight(picSpliterViewer, twHeight(this));
        if (!g_oLanguage().isEnglish())
            g_oLanguage().LoadRes(this);
        // Comes after the language resources are loaded. m_sTitle is also the caption of the
        // message boxes and the first part of the text ProfileRenamed sets.
        m_sTitle = message(QStringLiteral("Msg101"), QStringLiteral("Web Ranking"));
        setWindowTitle(m_sTitle);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_Form_Load error: ") + describe(e));
    }
}

void frmZevIdidide::InitRankingList() {
    platform::ui::ColumnHeaders& columns = lvwRanking->columnHeaders();
    columns.clear();
    // The 350 twips are held back from the columns. A list 9360 wide leaves 9010: 3003 for Engine
    // and 1501 for each of the next four.
    const int width = std::max(0, twWidth(lvwRanking) - 350);
    columns.add(QStringLiteral("Engine"), QStringLiteral("Engine"), width / 3);
    for (const char* caption : {"Count", "CurPos", "LastPos", "Status"})
        columns.add(QLatin1String(caption), QLatin1String(caption), width / 6);
    // A column of width zero: it carries the Selected value as the sort key without showing it.
    columns.add(QStringLiteral("Selected"), QStringLiteral("Selected"), 0);
}

// The Engine column holds its longest name, tick box and picture included; the other four take a sixth each.
void frmZevIdidide::SizeRankingColumns() {
    platform::ui::ColumnHeaders& columns = lvwRanking->columnHeaders();
    // Column widths are set by position, so nothing is done unless the six columns of
    // InitRankingList are there.
    if (columns.count() != 6)
        return;
    const int width = std::max(0, twWidth(lvwRanking) - 350);
    int needed = 0;
    const QAbstractItemModel* rows = lvwRanking->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        needed = std::max(needed, lvwRanking->sizeHintForIndex(rows->index(row, 0)).width());
    // The size hints are in pixels and the columns in twips, hence the conversion. With 9000 twips
    // to share and a longest name needing 3600, Engine gets 3600 instead of 3000; the other four
    // keep 1500 each, so the columns together become wider than the space.
    columns.item(1)->setWidth(std::max(width / 3, platform::ui::pixelsToTwips(needed)));
    for (int i = 2; i <= 5; ++i)
        columns.item(i)->setWidth(width / 6);
    columns.item(6)->setWidth(0);
}

// ---- Profile -----------------------------------------------------------------------------------------

void frmZevIdidide::setProfile(std::shared_ptr<clsProfile> profile) {
    // A check of the old profile must not write into the new one's files.
    stopCheck();
    // The records still hold the old profile's ticks at this point, so they are saved before the
    // pointer changes. The new profile's selection is not read here; Prepare does that.
    if (m_Profile)
        SaveSelectedEngine(*m_Profile, m_colRankingEngines);
    m_Profile = std::move(profile);
}

void frmZevIdidide::ProfileRenamed() {
    if (m_Profile)
        lblFormTitle->setText(m_sTitle + QStringLiteral(" - ") + m_Profile->WebSite);
}

void frmZevIdidide::Prepare() {
    // While this is set, KeywordChanged does not save. Otherwise the results left from the
    // previous profile would be written under the new one.
    m_bPreparing = true;
    if (m_Profile) {
        ProfileRenamed();
        // Precedes LoadKeywords, because that ends in KeywordChanged, which draws the list with
        // the ticks of these records.
        LoadSelectedEngine(*m_Profile, m_colRankingEngines);
        LoadKeywords();
        LoadURLs();
    }
    m_bPreparing = false;
}

void frmZevIdidide::LoadKeywords() {
    cboKeywords->clear();
    if (m_Profile->Keywords.isEmpty()) {
        // Runs without a keyword too, so results and rows of the previous profile do not stay on
        // show.
        KeywordChanged();
        return;
    }
    // Keywords are held as one text separated by commas; "shoes,,boots" gives two entries, the
    // empty piece between the commas being skipped.
    for (const QString& item : m_Profile->Keywords.split(u',')) {
        if (!item.isEmpty())
            cboKeywords->addItem(platform::Trim(item));
    }
    if (cboKeywords->count() > 0)
        cboKeywords->setCurrentIndex(0);
    // Needed because setCurrentIndex does not send activated; this call loads the results of the
    // first keyword.
    KeywordChanged();
}

void frmZevIdidide::LoadURLs() {
    lvwURLs->listItems().clear();
    // A profile without a URL collection leaves the list empty, and cmdStart_Click then refuses to
    // start.
    if (!m_Profile->URL)
        return;
    for (const clsURL& url : *m_Profile->URL) {
        const QString hostName = GetHostName(url.URL());
        // A second URL of the same host adds no row.
        lvwURLs->listItems().tryAdd(hostName, hostName);
    }
}

// ---- Keyword and list --------------------------------------------------------------------------------

void frmZevIdidide::KeywordChanged() {
    // Saves under the old m_sKeyword, so it must come before the next assignment. Going from
    // "shoes" to "boots" writes the records to the results of "shoes", then reads those of "boots"
    // into the same records.
    if (!m_bPreparing)
        SaveRankingResult();
    m_sKeyword = cboKeywords->currentText();
    LoadRankingResult();
    ShowRankingResult();
}

// Called on Enter and again when the box loses the focus. The comparison with m_sKeyword makes the
// second call do nothing, as KeywordChanged has already taken over the text.
void frmZevIdidide::keywordTyped() {
    const QString text = cboKeywords->currentText();
    if (text == m_sKeyword)
        return; // an entry's click has run already, or nothing was typed
    if (!text.isEmpty() && IsNewComboItem(cboKeywords, text))
        cboKeywords->addItem(text);
    // MatchFixedString ignores case, so "Shoes" finds an entry "shoes". An empty text that matches
    // no entry gives -1, which selects none.
    cboKeywords->setCurrentIndex(cboKeywords->findText(text, Qt::MatchFixedString));
    // Selecting an entry puts that entry's spelling in the box; this restores what was typed, and
    // KeywordChanged reads it from there.
    cboKeywords->setEditText(text);
    KeywordChanged();
}

void frmZevIdidide::LoadRankingResult() {
    if (m_Profile)
        vl::LoadRankingResult(*m_Profile, m_sKeyword, m_colRankingEngines);
    else
        ClearRankingResult(m_colRankingEngines);
}

void frmZevIdidide::SaveRankingResult() {
    QString file;
    QString error;
    // The file name and error text are copied into the lambda and qApp is its context, so the
    // message still appears if this window is destroyed first.
    if (m_Profile && !vl::SaveRankingResult(*m_Profile, m_sKeyword, m_colRankingEngines, &file, &error))
        // Said after the event that asked for the save (a check's end, a closing window), not inside it.
        QTimer::singleShot(0, qApp, [file, error] { ShowSaveFailure(file, error); });
}

void frmZevIdidide::ShowRankingResult() {
    // Sorting stays off while rows are added and their cells filled, and is turned on again once
    // the sort column is complete.
    lvwRanking->setSorted(false);
    lvwRanking->listItems().clear();
    for (const RankingEnginePtr& engine : m_colRankingEngines) {
        // With "Show all" off, engines that are not selected get no row; their records stay in the
        // collection.
        if (engine->Selected == 0 && !m_bShowAll)
            continue;
        try {
            // The engine name is both key and text of the row. rowTicked and SelectedEngines use
            // that text to find the record again.
            platform::ui::ListItem* row = lvwRanking->listItems().add(engine->EngineName, engine->EngineName);
            row->setSubItem(1, engine->Count);
            row->setSubItem(2, engine->CurPos);
            row->setSubItem(3, engine->LastPosition);
            row->setSubItem(4, engine->Status);
            row->setSubItem(5, QString::number(engine->Selected));
            row->setChecked(engine->Selected != 0);
        } catch (const std::exception&) {
            // A row that cannot be shown is left out; the others are listed.
        }
    }
    // Selected engines ("1" or "-1") before the others ("0").
    lvwRanking->setSortKey(5);
    lvwRanking->setSortOrder(platform::ui::ListView::SortOrder::Descending);
    lvwRanking->setSorted(true);
    SizeRankingColumns();
}

void frmZevIdidide::rowTicked(platform::ui::ListItem* item) {
    // A row whose text names no record is ignored, which keeps the lookup below valid.
    if (!item || !m_colRankingEngines.contains(item->text()))
        return;
    clsRankingEngine& engine = *m_colRankingEngines.item(item->text());
    // A ticked engine gets 1 here and -1 in SelectedEngines. Code that reads the value must test
    // for zero or not zero, as ShowRankingResult does.
    engine.Selected = item->checked() ? 1 : 0;
    item->setSubItem(5, QString::number(engine.Selected));
}

void frmZevIdidide::chkShowAll_Click() {
    const bool showAll = chkShowAll->isChecked();
    // A click that leaves the state as it was does not rebuild the list.
    if (showAll == m_bShowAll)
        return;
    m_bShowAll = showAll;
    ShowRankingResult();
}

void frmZevIdidide::chkSelectAll_Click() {
    const bool tick = chkSelectAll->isChecked();
    // Rows count from 1. Engines without a row are not touched, so ticking with "Show all" off
    // does not select the hidden ones.
    for (int i = 1; i <= lvwRanking->listItems().count(); ++i) {
        platform::ui::ListItem* row = lvwRanking->listItems().item(i);
        row->setChecked(tick);
        // The itemCheck handler reacts to the user's own ticks, so the record has to be updated
        // here.
        rowTicked(row);
    }
}

// Copies the ticks of the listed rows into the records and tells whether one of them is ticked.
// After an error it is logged and the answer rests on the rows read so far.
bool frmZevIdidide::SelectedEngines() {
    bool any = false;
    try {
        for (int i = 1; i <= lvwRanking->listItems().count(); ++i) {
            platform::ui::ListItem* row = lvwRanking->listItems().item(i);
            clsRankingEngine& engine = *m_colRankingEngines.item(row->text());
            engine.Selected = row->checked() ? qint16(-1) : qint16(0);
            any = any || row->checked();
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_SelectedEngines_Error: ") + describe(e));
    }
    return any;
}

// ---- Engines -----------------------------------------------------------------------------------------

bool frmZevIdidide::LoadRankingEngine() {
    RankingEngineCollection fresh;
    // Reads into a separate collection, so a failed read cannot damage the records in use.
    const bool complete = vl::LoadRankingEngine(fresh);
    // A file that gave nothing (missing or broken at once) leaves the collection as it was; otherwise the
    // new records take over the selection and results of the engines that are still there, so that the
    // next save keeps them.
    if (!complete && fresh.isEmpty())
        return false;
    // Records are matched by engine name. An engine that is no longer in the file loses its
    // record, and with it its selection and results; a new engine keeps the values it was read
    // with.
    for (const RankingEnginePtr& engine : fresh) {
        if (!m_colRankingEngines.contains(engine->EngineName))
            continue;
        const clsRankingEngine& old = *m_colRankingEngines.item(engine->EngineName);
        engine->Selected = old.Selected;
        engine->Count = old.Count;
        engine->CurPos = old.CurPos;
        engine->LastPosition = old.LastPosition;
        engine->Status = old.Status;
        engine->MatchURLs = old.MatchURLs;
    }
    // Replaces the collection even after a partial read, as long as it gave some records; the
    // return value still reports the file as incomplete. The references to old records end here.
    m_colRankingEngines = std::move(fresh);
    return complete;
}

void frmZevIdidide::ReloadEngineData() {
    if (m_bRunning) {
        // The running check was given the present records, so they are not exchanged under it. The
        // Completed and Cancelled handlers look at this flag and load the data then.
        m_bReloadPending = true;
        return;
    }
    LoadRankingEngine();
}

// ---- Check -------------------------------------------------------------------------------------------

void frmZevIdidide::cmdStart_Click() {
    try {
        // One button starts and stops, and its caption, set by UpdateUI, decides which. A text
        // other than "Start", in whatever case, means stop.
        if (cmdStart->text().compare(QLatin1String("Start"), Qt::CaseInsensitive) != 0) {
            // Keeps a second press from asking again; UpdateUI enables the button when the check
            // reports its end.
            cmdStart->setEnabled(false);
            Disconnect();
            return;
        }
        const auto warn = [this](const char* key, const char* english) {
            platform::ui::msgBox(message(QLatin1String(key), QLatin1String(english)), platform::vbExclamation, m_sTitle,
                                 0, this);
        };
        // The tests run in this order and the first that fails gives the message. SelectedEngines
        // comes last and does more than test: it also stores the ticks in the records that the
        // check will use.
        if (cboKeywords->currentText().isEmpty())
            warn("Msg102", "Please enter a keyword you want to search.");
        else if (lvwURLs->listItems().count() == 0)
            warn("Msg103", "No URL to be ranked. Please enter the web site URLs in the profile and try again.");
        else if (!SelectedEngines())
            warn("Msg104",
                 "There are no engine(s) selected. Please select the engines you want to rank and try again.");
        else
            tmrResume->start();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_cmdStart_Click error: ") + describe(e));
    }
}

void frmZevIdidide::tmrResume_Timer() {
    tmrResume->stop();
    // Blocks the button while the check is being set up; UpdateUI at the end of StartRanking
    // enables it again.
    cmdStart->setEnabled(false);
    StartRanking();
}

void frmZevIdidide::StartRanking() {
    try {
        if (m_bRunning)
            return;
        // The previous check object is kept until the next start, so ranking() can still return it
        // after the check has ended.
        if (m_oRanking)
            m_oRanking->deleteLater();
        m_oRanking = new clsRanking(this);
        connect(m_oRanking, &clsRanking::Progress, this, &frmZevIdidide::m_oRanking_Progress);
        connect(m_oRanking, &clsRanking::Completed, this, &frmZevIdidide::m_oRanking_Completed);
        connect(m_oRanking, &clsRanking::Cancelled, this, &frmZevIdidide::m_oRanking_Cancelled);
        // Engines, keyword and profile are handed over before Initialize, which decides whether
        // there is a check to run.
        m_oRanking->setEngineRankingResult(m_colRankingEngines);
        m_oRanking->setKeyword(m_sKeyword);
        m_oRanking->setProfile(m_Profile);
        if (m_oRanking->Initialize()) {
            m_progressValue = 0;
            // One step more than there are processors: with four of them the bar runs from 0 to 5.
            m_progressMax = m_oRanking->ProcessorCount() + 1;
            if (ProfileEditorHost* main = host())
                main->showProgress(0, m_progressMax, 0);
            // Set before Connect. If a check ended within that call, its handler would clear the
            // flag, and setting it afterwards would leave the window marked as running.
            m_bRunning = true;
            // The keyword names the files the check writes: it stays as it is until the check ends.
            cboKeywords->setEnabled(false);
            m_oRanking->Connect();
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("Ranking Error: ") + describe(e) + QStringLiteral("\r\n"));
    }
    // Also reached when Initialize returned false or an error was logged, so the button disabled
    // by tmrResume_Timer comes back as "Start".
    UpdateUI();
}

void frmZevIdidide::UpdateUI() {
    try {
        ProfileEditorHost* main = host();
        // Everything shown here follows from m_bRunning, so callers change the flag first and then
        // call this.
        if (m_bRunning) {
            if (main)
                main->showProgress(0, m_progressMax, m_progressValue);
        } else {
            m_progressValue = 0;
            if (main)
                main->hideProgress();
        }
        // More than a label: cmdStart_Click reads this text to choose between starting and
        // stopping.
        cmdStart->setText(m_bRunning ? QStringLiteral("Stop") : QStringLiteral("Start"));
        cmdStart->setEnabled(true);
        cboKeywords->setEnabled(!m_bRunning);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_UpdateUI error: ") + describe(e));
    }
}

void frmZevIdidide::Disconnect() {
    try {
        // Asks the check to stop and leaves m_bRunning as it is; the Cancelled or Completed
        // handler clears it. stopCheck, by contrast, does not wait for a signal.
        if (m_bRunning && m_oRanking)
            m_oRanking->Disconnect();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_Disconnect error :  ") + describe(e));
    }
}

void frmZevIdidide::stopCheck() {
    // A start still waiting in the 300 ms delay is dropped as well.
    tmrResume->stop();
    if (!m_oRanking)
        return;
    clsRanking* check = m_oRanking;
    m_oRanking.clear();
    // Cut before the check is told to stop, so a signal sent from that call does not run the
    // handlers here; the state is reset below instead.
    check->disconnect(this);
    if (m_bRunning)
        check->Disconnect();
    // Its destruction unloads the pool, so no late reply reaches the records.
    check->deleteLater();
    // A check that had already ended has had its status and buttons set by its own handler, so
    // there is nothing to reset.
    if (m_bRunning) {
        m_bRunning = false;
        setStatus(message(QStringLiteral("Cap102"), QStringLiteral("stop")));
        UpdateUI();
    }
}

void frmZevIdidide::m_oRanking_Progress() {
    // Signals beyond the maximum are ignored: with a maximum of 5, a sixth one changes neither the
    // bar nor the status text.
    if (m_progressValue >= m_progressMax)
        return;
    setStatus(message(QStringLiteral("Cap104"),
                      QStringLiteral("Please wait while retrieving search results from the internet ...")));
    ++m_progressValue;
    if (ProfileEditorHost* main = host())
        main->setProgressValue(m_progressValue);
}

void frmZevIdidide::m_oRanking_Completed() {
    try {
        // Cleared first, so that UpdateUI below shows the idle state even if saving or reporting
        // throws.
        m_bRunning = false;
        // m_sKeyword is still the keyword the check was started with, because the box was disabled
        // meanwhile; the results therefore go to the right file.
        SaveRankingResult();
        ShowRankingResult();
        CreateHTMLReport();
        setStatus(message(QStringLiteral("Cap103"), QStringLiteral("Look up completed")));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide m_oRanking_Completed: ") + describe(e));
    }
    UpdateUI();
    // The delayed engine update waits until results and report have been made from the records of
    // this check.
    if (m_bReloadPending) {
        m_bReloadPending = false;
        LoadRankingEngine();
    }
}

void frmZevIdidide::m_oRanking_Cancelled() {
    try {
        m_bRunning = false;
        // Shows what the records hold after the stop. Nothing is saved and no report is made here;
        // a later change of keyword or closing the window saves the records.
        ShowRankingResult();
        setStatus(message(QStringLiteral("Cap102"), QStringLiteral("stop")));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_m_oRanking_Cancelled error: ") + describe(e));
    }
    UpdateUI();
    // The update held back by ReloadEngineData is due after a cancelled check too.
    if (m_bReloadPending) {
        m_bReloadPending = false;
        LoadRankingEngine();
    }
}

// ---- Report ------------------------------------------------------------------------------------------

void frmZevIdidide::CreateHTMLReport() {
    if (!m_Profile)
        return;
    // The report gets the host names as listed, one for each host, not the full URLs of the
    // profile.
    QStringList urls;
    for (int i = 1; i <= lvwURLs->listItems().count(); ++i)
        urls << lvwURLs->listItems().item(i)->text();
    RankingReport report(*m_Profile, m_sKeyword, m_colRankingEngines, urls);
    report.CreateHTMLReport(m_mail);
}

// The texts are fetched now and copied into the returned function, so it does not depend on this
// window. closeEvent relies on that for mails that finish after the window has closed.
std::function<QString(bool, const QString&)> frmZevIdidide::mailOutcomeText() const {
    const QString mailed = message(QStringLiteral("Cap105"), QStringLiteral("The ranking report was mailed."));
    const QString failed = message(QStringLiteral("Cap106"), QStringLiteral("The ranking report was not mailed: "));
    // A mail sent with some recipients refused says which, with the server's words.
    return [mailed, failed](bool sent, const QString& error) {
        if (!sent)
            return failed + error;
        return error.isEmpty() ? mailed : mailed + u' ' + error;
    };
}

void frmZevIdidide::reportMailFinished(bool sent, const QString& error) {
    setStatus(mailOutcomeText()(sent, error));
}

void frmZevIdidide::cmdReport_Click() {
    if (!m_Profile)
        return;
    const QString path = RankingReport::ReportFilePath(*m_Profile, m_sKeyword);
    // Without a report file for this profile and keyword the button does nothing.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        platform::web::showLocalPage(path, window());
}

void frmZevIdidide::cmdHelp_Click() {
    if (CheckHelpFile())
        platform::ui::Help::showTopic(kHelpTopic);
}

void frmZevIdidide::MoveSpliter(int x) {
    // Shows the line two of its own widths left of x: with a width of 15 and x = 3000 it stands at
    // 2970. The next resizeControl moves it out of sight again.
    setTwLeft(picSpliterViewer, x - 2 * twWidth(picSpliterViewer));
    picSpliterViewer->raise();
}

// ---- Window events -----------------------------------------------------------------------------------

bool frmZevIdidide::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgHelp && event->type() == QEvent::MouseButtonRelease) {
        cmdHelp->setFocus();
        cmdHelp_Click();
    } else if (watched == cboKeywords->lineEdit() || watched == cboKeywords) {
        if (event->type() == QEvent::FocusOut) {
            keywordTyped();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                keywordTyped();
                // Enter is used up here and does not reach the box. A loss of focus, in contrast,
                // goes on to the base class after keywordTyped, so the control still handles it.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmZevIdidide::closeEvent(QCloseEvent* event) {
    // First of all, so the check no longer changes the records while they are saved below.
    stopCheck();
    if (m_Profile) {
        SaveRankingResult();
        SaveSelectedEngine(*m_Profile, m_colRankingEngines);
    }
    // A report mail still on its way or waiting goes on after the window: the program's report mail queue
    // holds it. Its outcome is shown by the main window, which keeps this window's announcer meanwhile.
    if (m_mail->isBusy()) {
        ProfileEditorHost* main = host();
        // Guards against the main window going away first. Without a host the sender stays this
        // window's child.
        QPointer<QWidget> keeper = main ? main->hostWindow() : nullptr;
        if (keeper) {
            // The sender must no longer report to this window, and with the new parent it is not
            // deleted together with it.
            m_mail->disconnect(this);
            m_mail->setParent(keeper);
            // keeper is the context object, so the connection ends with the main window. The
            // lambda holds its own copies of the sender and the texts and uses nothing of this
            // window.
            connect(m_mail, &RankingReportMail::mailFinished, keeper,
                    [mail = m_mail, main, keeper, text = mailOutcomeText()](bool sent, const QString& error) {
                        if (keeper)
                            main->setStatusText(text(sent, error));
                        // With two mails outstanding the first outcome leaves the sender busy; it
                        // is deleted after the last one.
                        if (!mail->isBusy())
                            mail->deleteLater();
                    });
            // m_mail must go on pointing to a sender of this window, since reportMail() and a
            // further closeEvent use it.
            m_mail = new RankingReportMail(this);
        }
    }
    // Emptied after the saves. With no profile held, a second close or a late change of keyword
    // writes nothing.
    m_colRankingEngines = RankingEngineCollection();
    m_Profile.reset();
    QWidget::closeEvent(event);
}

void frmZevIdidide::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resizeControl();
}

void frmZevIdidide::resizeControl() {
    const int clientWidth = twWidth(this);
    const int clientHeight = twHeight(this);
    // Later steps build on positions set by earlier ones, so their order counts; an error in one
    // is logged and the rest still run.
    Steps step(QStringLiteral("frmZevIdidide_ResizeControl error: "));
    step([&] {
        // Each resize puts the splitter line back outside the left edge.
        setTwLeft(picSpliterViewer, -twWidth(picSpliterViewer));
        fitHeight(picSpliterViewer, clientHeight);
    });
    step([&] {
        // At a client width of 12000, with the corner ending at 600, the bar becomes 11400 wide,
        // the title 12000 - 720 - 600 = 10680, and the 270 wide help picture moves to 11430.
        setTwLeft(imgTitleBar, twRight(imgCorner));
        fitWidth(imgTitleBar, clientWidth - twRight(imgCorner));
        fitWidth(lblFormTitle, clientWidth - twLeft(lblFormTitle) - 600);
        setTwLeft(imgHelp, clientWidth - twWidth(imgHelp) - 300);
    });
    step([&] {
        // The left edges stay fixed and the widths grow, leaving a margin of 120 twips on the
        // right.
        fitWidth(cboKeywords, clientWidth - 120 - twLeft(cboKeywords));
        fitWidth(lvwURLs, clientWidth - 120 - twLeft(lvwURLs));
        if (lvwURLs->columnHeaders().count() > 0)
            lvwURLs->columnHeaders().item(1)->setWidth(std::max(0, twWidth(lvwURLs) - 350));
    });
    step([&] {
        fitWidth(lvwRanking, clientWidth - 120 - twLeft(lvwRanking));
        // Leaves room for the button row. A client height of 6300 gives 6300 - 375 - 200 - 1920 =
        // 3805; the buttons then start at 1920 + 3805 + 100 = 5825 and end at 6200, 100 above the
        // lower edge.
        fitHeight(lvwRanking, clientHeight - twHeight(cmdReport) - 200 - twTop(lvwRanking));
        // Follows the change of width, from which the column widths are worked out.
        SizeRankingColumns();
    });
    step([&] {
        // Read after the list has its new height, so the row of buttons and boxes follows its
        // lower edge.
        const int top = twBottom(lvwRanking) + 100;
        setTwTop(cmdReport, top);
        setTwLeft(cmdReport, std::max(0, clientWidth - 120 - twWidth(cmdReport)));
        setTwTop(cmdStart, top);
        // Start is placed from Report's new left edge, so Report has to be moved first. In a very
        // narrow window both stop at 0.
        setTwLeft(cmdStart, std::max(0, twLeft(cmdReport) - 45 - twWidth(cmdStart)));
        setTwTop(chkShowAll, top);
        setTwTop(chkSelectAll, top);
    });
}

} // namespace vl
