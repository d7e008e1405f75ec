/*
 * Drives a keyword query as a chain of events: the Get button starts a timer, the timer sends one
 * request to the chosen engine, and the answer either fills the list directly or yields result
 * links. Those links are fetched through a second pool, and their keywords are put into the list
 * once the last page is counted. m_bRunning locks the controls meanwhile, and m_bStop makes late
 * answers fall through. The list on screen belongs to the pair m_sEngine and m_sKeyword, so a
 * change of either box must save the old list first, load the new one next and update the pair
 * last.
 */
#include "vl/tools/frmKeywordBuilder.h"

#include "platform/Conversion.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <exception>

namespace vl {

using namespace platform::ui;
using namespace modKeywordBuilder;
using platform::describe;

namespace {

constexpr int kHelpTopic = 350;
constexpr int kClientWidth = 6825; // twips
constexpr int kClientHeight = 7140;
const QString kSection = QStringLiteral("frmKeywordBuilder");

// Why the engine's answer gave no list, in words: the pool's own codes and HTTP errors.
QString keywordQueryFailure(qint32 status) {
    switch (status) {
    case frmHTTP::kConnectError:
        return QStringLiteral("the engine could not be reached");
    case frmHTTP::kTimeOut:
    case frmHTTP::kTimeOutEmpty:
        return QStringLiteral("the engine did not answer in time");
    case frmHTTP::kCancelEmpty:
        return QStringLiteral("the query was cancelled");
    case frmHTTP::kDataEmpty:
        return QStringLiteral("the engine's answer was empty");
    case frmHTTP::kTooLarge:
        return QStringLiteral("the engine's answer was too large");
    // A status without a case of its own is shown by its number, so 404 gives "the engine answered
    // with HTTP error 404".
    default:
        return QStringLiteral("the engine answered with HTTP error %1").arg(status);
    }
}

} // namespace

frmKeywordBuilder::frmKeywordBuilder(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKeywordBuilder"));
    setWindowTitle(QStringLiteral("Keyword Builder"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The controls are placed once, at constant twip positions, so the dialog must not change its
    // size.
    setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));

    lblKeywordBuilder = make<QLabel>(this, QStringLiteral("lblKeywordBuilder"), QStringLiteral("Keyword Builder"));
    QFont heading = lblKeywordBuilder->font();
    heading.setBold(true);
    lblKeywordBuilder->setFont(heading);
    Frame1 = rule(this, QStringLiteral("Frame1"));
    lblTitle = wrappedLabel(this, QStringLiteral("lblTitle"),
                            QStringLiteral("Not sure what keywords you want to use? Simply enter a keyword or phrase "
                                           "related to your web site and click on the \"Get\" button, and the Keyword "
                                           "Builder will generate a list of related keywords for your web site."));
    lblKeyword = make<QLabel>(this, QStringLiteral("lblKeyword"), QStringLiteral("Master keyword:"));
    cboKeyword = make<QComboBox>(this, QStringLiteral("cboKeyword"));
    cboKeyword->setEditable(true);
    // Enter in the box does not add the typed text to the drop-down. ConnectSearchEngine adds it
    // when a query is really started.
    cboKeyword->setInsertPolicy(QComboBox::NoInsert);
    lblEngine = make<QLabel>(this, QStringLiteral("lblEngine"), QStringLiteral("Select an engine:"));
    cboEngine = make<QComboBox>(this, QStringLiteral("cboEngine"));
    cmdGet = button(this, QStringLiteral("cmdGet"), QStringLiteral("&Get..."),
                    QStringLiteral("Get keywords from serch engines"));
    // cmdGet_Click decides by this property and not by the caption, because the caption goes
    // through the language lookup and may read differently.
    cmdGet->setProperty("Tag", QStringLiteral("Get"));
    lblRelaventKeywords =
        make<QLabel>(this, QStringLiteral("lblRelaventKeywords"), QStringLiteral("Relevant Keyword List:"));
    lblRelaventKeywords->setFont(heading);
    Frame2 = rule(this, QStringLiteral("Frame2"));
    lvwKeywords = make<ListView>(this, QStringLiteral("lvwKeywords"));
    lvwKeywords->setMultiSelect(true);
    cmdAddToList = button(this, QStringLiteral("cmdAddToList"), QStringLiteral("&Add to Library"),
                          QStringLiteral("Add selected keywords to the Keyword Library"));
    cmdClose =
        button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), QStringLiteral("Close Keyword Builder"));
    // The help picture carries the word beside it: alone it read as an ornament, not a button.
    cmdHelp = pictureButton(this, QStringLiteral("cmdHelp"), QStyle::SP_DialogHelpButton,
                            QStringLiteral("help for Keyword Builder"));
    cmdHelp->setText(QStringLiteral("Help"));
    stbStatus = make<StatusBar>(this, QStringLiteral("stbStatus"));
    stbStatus->addPanel(QString(), twipsToPixels(3600));
    stbStatus->addPanel(QString(), twipsToPixels(3000));
    stbStatus->setPanelSpring(2, true);
    pbrSearch = make<QProgressBar>(this, QStringLiteral("pbrSearch"));
    pbrSearch->setTextVisible(false);
    // The progress bar lies over panel 2, so UpdateControls has to show and hide the two together.
    stbStatus->placeOver(pbrSearch, 2);
    tmrResume = new QTimer(this);
    tmrResume->setObjectName(QStringLiteral("tmrResume"));
    tmrResume->setInterval(300);
    // Both timers fire once per start. They let the handler that started them return to the event
    // loop before the next step of the query runs.
    tmrResume->setSingleShot(true);
    tmrSearchMetaTag = new QTimer(this);
    tmrSearchMetaTag->setObjectName(QStringLiteral("tmrSearchMetaTag"));
    tmrSearchMetaTag->setInterval(300);
    tmrSearchMetaTag->setSingleShot(true);

    place(lblKeywordBuilder, 120, 120, 1900, 255);
    place(lblTitle, 120, 450, 6585, 900);
    place(lblKeyword, 120, 1530, 1700, 255);
    place(cboKeyword, 1860, 1470, 3240, 330);
    place(lblEngine, 120, 1980, 1700, 255);
    place(cboEngine, 1860, 1920, 3240, 330);
    place(cmdGet, 5280, 1470, 1425, 375);
    place(lblRelaventKeywords, 120, 2460, 2900, 255);
    place(lvwKeywords, 120, 2820, 6585, 3480);
    place(cmdHelp, 120, 6420, 1035, 375); // wide enough for the word beside the picture
    place(cmdAddToList, 3360, 6420, 1800, 375);
    place(cmdClose, 5280, 6420, 1425, 375);
    place(stbStatus, 0, kClientHeight - 330, kClientWidth, 330);

    connect(cmdGet, &QPushButton::clicked, this, [this] { cmdGet_Click(); });
    connect(cmdAddToList, &QPushButton::clicked, this, [this] { AddToLibrary(); });
    // QDialog::reject ends in done(), so the Close button takes the same saving and releasing path
    // as Esc or the title bar.
    connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] {
        if (CheckHelpFile())
            Help::showTopic(kHelpTopic);
    });
    // QComboBox::activated comes from a choice by the user, not from setCurrentIndex. Code that
    // sets an index therefore calls the handler itself, as the engine setup further down and
    // setSelectedKeyword do.
    connect(cboEngine, &QComboBox::activated, this, [this] { cboEngine_Click(); });
    connect(cboKeyword, &QComboBox::activated, this, [this] { KeywordChanged(); });
    connect(cboKeyword->lineEdit(), &QLineEdit::returnPressed, this, [this] { KeywordChanged(); });
    // Typed text sends no activated signal when the user just moves on to another control, so the
    // filter picks up the loss of focus as well.
    cboKeyword->lineEdit()->installEventFilter(this);
    connect(tmrResume, &QTimer::timeout, this, [this] { ConnectSearchEngine(); });
    connect(tmrSearchMetaTag, &QTimer::timeout, this, [this] { GetMetaTagKeywords(); });

    // Form_Load
    ColumnHeaders& columns = lvwKeywords->columnHeaders();
    // Holds back 350 twips and splits the rest three to one: a list 6585 wide leaves 6235, which
    // gives 4676 for the keyword and 1558 for the count.
    const int width = twWidth(lvwKeywords) - 350;
    columns.add(QStringLiteral("Keyword"), message(QStringLiteral("Cap101"), QStringLiteral("Keywords")),
                width * 3 / 4);
    columns.add(QStringLiteral("Count"), message(QStringLiteral("Cap102"), QStringLiteral("Count")), width / 4);
    // The engine is chosen before the keywords are filled in, because the list file's path needs
    // both and PopulateKeyword loads the list of its first keyword.
    const QStringList engines = PopulateEngine(engineFile());
    cboEngine->addItems(engines);
    if (!engines.isEmpty()) {
        cboEngine->setCurrentIndex(0);
        cboEngine_Click();
    }
    PopulateKeyword();
    g_oLanguage().LoadRes(this);
    // Runs after LoadRes so that the Get caption and the status text, which depend on the state,
    // are the last ones written.
    UpdateControls();
    centerForm(this);
}

// After done() the pools are already gone and this finds nothing to release. It matters when the
// dialog is destroyed without having been closed.
frmKeywordBuilder::~frmKeywordBuilder() {
    ReleasePools();
}

QString frmKeywordBuilder::message(const QString& key, const QString& english, const QStringList& values) const {
    return g_oLanguage().LoadResMessage(kSection, key, english, values);
}

// A file named in g_sRankingEngineFile wins over the default. The name is read again at each call,
// so a changed setting takes effect with the next query.
QString frmKeywordBuilder::engineFile() const {
    return g_sRankingEngineFile.isEmpty() ? WindowsFolder() + QStringLiteral("ovreng4.dat") : g_sRankingEngineFile;
}

// An empty result means "no file": loading then leaves the list empty and saving does nothing.
// Otherwise the engine is the folder and the keyword the file, so engine A with keyword shoes
// gives A/shoes.dat below BuilderFolder().
QString frmKeywordBuilder::listFilePath(const QString& engine, const QString& keyword) const {
    if (!IsKeywordFileName(engine) || !IsKeywordFileName(keyword))
        return QString();
    return BuilderFolder() + engine + QLatin1Char('/') + keyword + QStringLiteral(".dat");
}

// The keyword is remembered even if the box does not offer it, in which case the current choice
// stays. The search ignores case, since MatchFixedString does so unless told otherwise.
void frmKeywordBuilder::setSelectedKeyword(const QString& keyword) {
    m_sSelectedKeyword = keyword;
    const int index = cboKeyword->findText(keyword, Qt::MatchFixedString);
    if (keyword.isEmpty() || index < 0)
        return;
    cboKeyword->setCurrentIndex(index);
    KeywordChanged();
}

void frmKeywordBuilder::PopulateKeyword() {
    if (!QFileInfo(LibraryFolder()).isDir())
        return;
    cboKeyword->clear();
    cboKeyword->addItems(MasterKeywords(LibraryFolder()));
    if (cboKeyword->count() > 0) {
        cboKeyword->setCurrentIndex(0);
        // setCurrentIndex does not trigger the activated handler, so the list of the first keyword
        // is loaded by hand.
        KeywordChanged();
    } else {
        cmdAddToList->setEnabled(false);
    }
}

// The box already shows the new engine here while m_sEngine still names the old one. Going from A
// to B, SaveListView writes to A's folder, the load reads B from the box, and then m_sEngine
// becomes B. Setting it earlier would save A's rows under B.
void frmKeywordBuilder::cboEngine_Click() {
    SaveListView();
    LoadRelaventKeywordsFile();
    m_sEngine = platform::Trim(cboEngine->currentText());
}

// Called on a choice, on Enter, on loss of focus and at the start of a query, often with the same
// keyword. The early return then keeps the rows on screen; a reload would wipe a list that has no
// file, as when the keyword cannot be a file name. As with the engine, m_sKeyword changes last.
void frmKeywordBuilder::KeywordChanged() {
    SaveListView();
    const QString keyword = platform::Trim(cboKeyword->currentText());
    if (platform::textEquals(keyword, m_sKeyword))
        return;
    LoadRelaventKeywordsFile();
    m_sKeyword = keyword;
}

bool frmKeywordBuilder::eventFilter(QObject* watched, QEvent* event) {
    // Starting a run disables the box, which can take the focus from it, and closing the dialog
    // can do the same. Neither counts as taking a new keyword. The event still goes on to QDialog,
    // as the line edit needs it.
    if (watched == cboKeyword->lineEdit() && event->type() == QEvent::FocusOut && !m_bRunning && !m_bUnloaded)
        KeywordChanged();
    return QDialog::eventFilter(watched, event);
}

void frmKeywordBuilder::ShowRows(const KeywordRows& rows) {
    // The rows come unique (without case) from KeywordRows.
    lvwKeywords->listItems().clear();
    // The keyword serves as both key and text. A row for which tryAdd returns nothing is left out
    // and the others still go in.
    for (const KeywordRow& row : rows.rows())
        if (ListItem* item = lvwKeywords->listItems().tryAdd(row.keyword, row.keyword))
            item->setSubItem(1, row.count);
}

// Reads engine and keyword from the boxes, because the callers update m_sEngine and m_sKeyword
// after this call. The list is cleared first, so a pair without a file shows no rows instead of
// those of the previous pair. An error is logged and not shown.
void frmKeywordBuilder::LoadRelaventKeywordsFile() {
    try {
        lvwKeywords->listItems().clear();
        const QString path =
            listFilePath(platform::Trim(cboEngine->currentText()), platform::Trim(cboKeyword->currentText()));
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            ShowRows(ParseKeywordListFile(clsFileController().openTextFile(path)));
        }
        // List items count from 1, so item(1) is the first row.
        if (lvwKeywords->listItems().count() > 0)
            lvwKeywords->setSelectedItem(lvwKeywords->listItems().item(1));
        cmdAddToList->setEnabled(lvwKeywords->listItems().count() > 0);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordBuilder_LoadRelaventKeywordsFile: ") + describe(e));
    }
}

// Writes the rows to the file of the remembered pair, not of what the boxes show now. It is cheap
// to call at any time, as it returns at once while nothing has changed. A list emptied by
// AddToLibrary is written too, so the moved rows do not come back with the next load.
void frmKeywordBuilder::SaveListView() {
    try {
        if (!m_bListChanged)
            return;
        std::vector<KeywordRow> rows;
        for (int i = 1; i <= lvwKeywords->listItems().count(); ++i) {
            const ListItem* row = lvwKeywords->listItems().item(i);
            rows.push_back({row->text(), row->subItem(1)});
        }
        const QString path = listFilePath(m_sEngine, m_sKeyword);
        if (path.isEmpty())
            return;
        if (!QDir().mkpath(BuilderFolder() + m_sEngine))
            throw platform::RuntimeError(76);
        clsFileController().saveTextFile(path, KeywordListFileText(rows));
        // Cleared after the write, so a save that throws leaves the change marked and a later call
        // tries again.
        m_bListChanged = false;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordBuilder_SaveListView error:  ") + describe(e));
    }
}

// Brings the controls in line with m_bRunning, so the flag must be set before the call. The idle
// branch also replaces the status text with the row count, so any other closing text has to be
// written afterwards.
void frmKeywordBuilder::UpdateControls() {
    const bool running = m_bRunning;
    cmdClose->setEnabled(!running);
    cboEngine->setEnabled(!running);
    cboKeyword->setEnabled(!running);
    // While idle the status text has the whole bar: the progress bar has nothing to show then.
    stbStatus->setPanelSpring(1, !running);
    stbStatus->setPanelVisible(2, running);
    pbrSearch->setVisible(running);
    if (running) {
        cmdAddToList->setEnabled(false);
        cmdGet->setText(message(QStringLiteral("Cap103"), QStringLiteral("S&top")));
        cmdGet->setProperty("Tag", QStringLiteral("Stop"));
        return;
    }
    cmdAddToList->setEnabled(lvwKeywords->listItems().count() > 0);
    cmdGet->setText(message(QStringLiteral("Cap104"), QStringLiteral("&Get...")));
    cmdGet->setProperty("Tag", QStringLiteral("Get"));
    pbrSearch->setValue(0);
    const QString count = QString::number(lvwKeywords->listItems().count());
    stbStatus->setPanelText(
        1, message(QStringLiteral("Status103"), count + QStringLiteral(" Relavent Keywords"), {count}));
}

// Ends a run that came to its own end. A run stopped by the user ends in Cancelled, which also
// resets the stop flag and the mouse pointer.
void frmKeywordBuilder::EndRun() {
    m_bRunning = false;
    UpdateControls();
}

// Acts when the button's Tag and m_bRunning agree. Until the timer fires the button still says
// Get, so a second click restarts the 300 ms wait and does not start a second query.
void frmKeywordBuilder::cmdGet_Click() {
    try {
        const QString tag = cmdGet->property("Tag").toString();
        if (tag == QLatin1String("Stop") && m_bRunning)
            StopSearch();
        else if (tag == QLatin1String("Get") && !m_bRunning)
            tmrResume->start();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordBuilder_cmdGet_Click error:  ") + describe(e));
    }
}

void frmKeywordBuilder::ReleasePools() {
    for (QPointer<frmHTTP>* pool : {&m_frmSearchEngine, &m_frmMetatag}) {
        if (frmHTTP* p = pool->data()) {
            // The member is emptied before the pool is handed on, so code running during the
            // release already finds no pool here. With no pool left the whole method does nothing.
            pool->clear();
            ReleasePool(p, this);
        }
    }
}

void frmKeywordBuilder::ConnectSearchEngine() {
    try {
        if (cboKeyword->currentText().isEmpty()) {
            msgBox(message(QStringLiteral("Msg102"), QStringLiteral("Please enter a Keyword.")), vbExclamation,
                   windowTitle(), 0, this);
            cboKeyword->setFocus();
            return;
        }
        if (cboEngine->currentText().isEmpty()) {
            msgBox(message(QStringLiteral("Msg103"), QStringLiteral("Please select a Search Engine.")), vbExclamation,
                   windowTitle(), 0, this);
            cboEngine->setFocus();
            return;
        }
        // A keyword typed and not yet taken (its box kept the focus) is taken now, so that the list
        // belongs to the keyword it is built for.
        KeywordChanged();
        const QString engine = cboEngine->currentText();
        // Read anew for each run, as the markers belong to the chosen engine. They are kept in a
        // member because the answer is parsed in a later event.
        m_markers = ReadEngineFileData(engineFile(), engine);
        // Set before UpdateControls, which reads it, and before the keyword box is disabled, so
        // that the focus it loses is ignored by eventFilter.
        m_bRunning = true;
        m_bStop = false;
        UpdateControls();
        const QString keyword = cboKeyword->currentText();
        if (cboKeyword->findText(keyword, Qt::MatchFixedString) < 0)
            cboKeyword->addItem(keyword);
        // The shown list stays until results arrive: a failed or empty query keeps it and its file.
        pbrSearch->setMaximum(IsSuggestionService(engine) ? 2 : kMaxResultLinks + 2);
        pbrSearch->setValue(1);
        stbStatus->setPanelText(
            1, message(QStringLiteral("Status102"), QStringLiteral("Retrieving data from the search engine ...")));
        const QueryData query = GetQueryData(engineFile(), engine, keyword);
        // The pointers are about to be reused. A pool left from an earlier run would otherwise
        // live on as a child of the dialog with nothing here to reach it.
        ReleasePools();
        m_frmSearchEngine = new frmHTTP(this);
        connect(m_frmSearchEngine, &frmHTTP::Completed, this, [this](qint16 slot, qint32 status, const QString& page) {
            m_frmSearchEngine_Completed(slot, status, page);
        });
        connect(m_frmSearchEngine, &frmHTTP::Cancelled, this, [this] { Cancelled(); });
        // The number of connections is set before Load, and the signals are connected before the
        // request goes out, so its answer finds a handler. One slot is enough, as there is a
        // single query.
        m_frmSearchEngine->setConnections(1);
        m_frmSearchEngine->Load();
        m_frmSearchEngine->Connect(1, query.URL, query.method, query.postData);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordBuilder_ConnectSearchEngine: ") + describe(e));
    }
}

void frmKeywordBuilder::m_frmSearchEngine_Completed(qint16, qint32 status, const QString& page) {
    try {
        // After Stop the run is ended by Cancelled, so an answer still arriving is dropped without
        // touching the list.
        if (m_bStop)
            return;
        pbrSearch->setValue(2);
        if (status < 200 || status > 299) {
            // EndRun comes first because it writes the row count to panel 1, which would cover the
            // failure text.
            EndRun();
            // The pool's own codes and HTTP errors: said so, and the saved list stays.
            const QString failure = keywordQueryFailure(status);
            stbStatus->setPanelText(
                1, message(QStringLiteral("Status104"), QStringLiteral("Query failed: ") + failure + u'.', {failure}));
            return;
        }
        if (page.isEmpty()) {
            EndRun();
            return;
        }
        const QString engine = cboEngine->currentText();
        if (IsSuggestionService(engine)) {
            KeywordRows rows;
            GetResultOverture(page, m_markers, rows);
            // An answer without keywords leaves the old rows in place and unmarked, so nothing is
            // written over their file.
            if (rows.count() > 0) {
                ShowRows(rows);
                m_bListChanged = true;
            }
            EndRun();
            return;
        }
        m_colLinks = GetResult(page, m_markers, engine);
        if (m_colLinks.isEmpty())
            EndRun();
        else
            tmrSearchMetaTag->start();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("m_frmSearchEngine_Completed_Error: ") + describe(e));
    }
}

// Opens one slot for each link up to the preferred number of connections and sends the first
// batch. The completion handler passes out the remaining links.
void frmKeywordBuilder::GetMetaTagKeywords() {
    try {
        if (m_bStop)
            return;
        ReleasePools();
        m_frmMetatag = new frmHTTP(this);
        connect(m_frmMetatag, &frmHTTP::Completed, this, [this](qint16 slot, qint32 status, const QString& page) {
            m_frmMetatag_Completed(slot, status, page);
        });
        connect(m_frmMetatag, &frmHTTP::Cancelled, this, [this] { Cancelled(); });
        const int links = static_cast<int>(m_colLinks.size());
        int connections = g_oPreference().Connections();
        if (connections <= 0)
            connections = 10;
        // With 10 connections, 4 links open 4 slots and the next link is number 5, past the end;
        // 25 links open 10 slots and the next is number 11.
        const int pool = std::min(connections, links);
        m_asPageKeywords = QStringList(links, QString());
        m_frmMetatag->setConnections(static_cast<qint16>(pool));
        m_frmMetatag->Load();
        // Both counters and the result list are set before the first Connect, because the
        // completion handler relies on them. m_iNextLink counts from 1.
        m_iDone = 0;
        m_iNextLink = pool + 1;
        for (int slot = 1; slot <= pool; ++slot)
            m_frmMetatag->Connect(static_cast<qint16>(slot), m_colLinks[slot - 1], QStringLiteral("Get"));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordBuilder_GetMetaTagKeywords error: ") + describe(e));
    }
}

// Stops one short of the maximum: with a maximum of 12 the bar rests at 11 until UpdateControls
// sets it back to 0.
void frmKeywordBuilder::StepProgress() {
    if (pbrSearch->value() < pbrSearch->maximum() - 1)
        pbrSearch->setValue(pbrSearch->value() + 1);
}

// Counts a finished page and gives its slot the next link. With 12 links and 10 slots, the first
// two completions send links 11 and 12, the next nine send nothing, and the twelfth fills the
// list.
void frmKeywordBuilder::m_frmMetatag_Completed(qint16 slot, qint32 status, const QString& page) {
    try {
        const int links = static_cast<int>(m_colLinks.size());
        // A completion beyond the number of links would write past the end of m_asPageKeywords.
        if (m_iDone >= links)
            return;
        ++m_iDone;
        StepProgress();
        // Texts are stored in order of arrival, not by link. A failed or empty page adds an empty
        // text but still counts, otherwise the run would never reach its last page.
        m_asPageKeywords[m_iDone - 1] = (status == 200 && !page.isEmpty()) ? GetPageKeywords(page) : QString();
        if (m_bStop)
            return;
        if (m_iDone == links) {
            KeywordRows rows;
            FillKeywordList(m_asPageKeywords, rows);
            if (rows.count() > 0) {
                ShowRows(rows);
                m_bListChanged = true;
            }
            EndRun();
            return;
        }
        if (m_iNextLink <= links && m_frmMetatag) {
            const QString link = m_colLinks[m_iNextLink - 1];
            ++m_iNextLink;
            m_frmMetatag->Connect(slot, link, QStringLiteral("Get"));
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordBuilder_m_frmMetatag_Completed error: ") + describe(e));
    }
}

void frmKeywordBuilder::StopSearch() {
    platform::setMousePointer(platform::vbHourglass);
    // Set before Disconnect, so that a completion arriving while the pools shut down neither fills
    // the list nor sends another link.
    m_bStop = true;
    tmrResume->stop();
    tmrSearchMetaTag->stop();
    // Without a pool there is nobody to send the Cancelled signal, so the run is ended here.
    if (!m_frmSearchEngine && !m_frmMetatag) {
        Cancelled();
        return;
    }
    for (frmHTTP* pool : {m_frmSearchEngine.data(), m_frmMetatag.data()})
        if (pool)
            pool->Disconnect();
}

// Handles the signal of both pools and the direct call from StopSearch. The stop flag is cleared
// for the next run, and the list keeps the rows it had.
void frmKeywordBuilder::Cancelled() {
    m_bStop = false;
    m_bRunning = false;
    platform::setMousePointer(platform::vbDefault);
    UpdateControls();
}

// Writes the selected rows to the library file first and removes them from the list afterwards, so
// a failed write loses nothing. Known failures put their text in failure before they throw; the
// catch block logs them and supplies a text for the rest.
void frmKeywordBuilder::AddToLibrary() {
    // What went wrong, in words for the user; nothing moves out of the list then.
    QString failure;
    try {
        const QString master = platform::Trim(cboKeyword->currentText());
        if (master.isEmpty())
            return;
        if (!IsKeywordFileName(master)) {
            failure = message(QStringLiteral("Msg105"),
                              QStringLiteral("the keyword '") + master +
                                  QStringLiteral("' cannot name a library file (it may not contain .. or any of "
                                                 "\\ / : * ? \" < > |)"),
                              {master});
            throw platform::RuntimeError(52);
        }
        // A fresh install has no library folder yet: the first keywords added make it.
        if (!QDir().mkpath(LibraryFolder())) {
            failure = message(QStringLiteral("Msg106"),
                              QStringLiteral("the folder '") + LibraryFolder() + QStringLiteral("' cannot be created"),
                              {LibraryFolder()});
            throw platform::RuntimeError(76, QStringLiteral("Path not found: ") + LibraryFolder(), QString());
        }
        ListItems& items = lvwKeywords->listItems();
        QStringList moved;
        QList<int> movedAt;
        for (int i = 1; i <= items.count(); ++i)
            if (items.item(i)->selected()) {
                moved << items.item(i)->text();
                movedAt << i;
            }
        QString error;
        const QString file = LibraryFolder() + master + QStringLiteral(".dat");
        if (!AppendLibraryKeywords(file, moved, &error)) {
            failure =
                message(QStringLiteral("Msg107"),
                        QStringLiteral("the file '") + file + QStringLiteral("' cannot be written (") + error + u')',
                        {file, error});
            throw platform::RuntimeError(75, error, QString());
        }
        // Removes from the bottom up, because taking out a row shifts the numbers of the rows
        // below it. movedAt is in ascending order from the loop above.
        for (int k = static_cast<int>(movedAt.size()) - 1; k >= 0; --k)
            items.remove(movedAt[k]);
        if (items.count() > 0) {
            // The row that now stands where the last moved row stood, else the first.
            const int place = movedAt.isEmpty() ? 1 : movedAt.last() - static_cast<int>(movedAt.size()) + 1;
            lvwKeywords->setSelectedItem(items.item(place <= items.count() ? place : 1));
        }
        m_bListChanged = true;
        // The count and Add to Library follow the rows that are left.
        if (!m_bRunning)
            UpdateControls();
        // The rows just vanish from the list: say where they went.
        const QString count = QString::number(moved.size());
        msgBox(
            moved.isEmpty()
                ? message(QStringLiteral("Msg108"),
                          QStringLiteral("No keyword was selected: nothing was added to the Keyword Library."))
                : message(QStringLiteral("Msg109"),
                          QStringLiteral("%1 keyword(s) added to the Keyword Library under '%2'.").arg(count, master),
                          {count, master}),
            vbInformation, windowTitle(), 0, this);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordBuilder_AddToLibrary error:  ") + describe(e));
        if (failure.isEmpty())
            failure = describe(e);
    }
    // Shown after the try block, so the log entry is written before the message box waits for the
    // user.
    if (!failure.isEmpty())
        msgBox(message(QStringLiteral("Msg104"),
                       QStringLiteral("The keywords were not added to the Keyword Library: ") + failure + u'.',
                       {failure}),
               vbExclamation, windowTitle(), 0, this);
}

// The closing work runs once, even if done() is called again. The flag goes up first so that a
// loss of focus while closing loads nothing. The timers stop before the pools are released, or one
// of them could open a new pool afterwards, and the list is saved last.
void frmKeywordBuilder::done(int result) {
    if (!m_bUnloaded) {
        m_bUnloaded = true;
        tmrResume->stop();
        tmrSearchMetaTag->stop();
        ReleasePools();
        m_colLinks.clear();
        SaveListView();
    }
    QDialog::done(result);
}

// Draws the two rules from 100 twips right of their heading to 100 short of the edge. A heading
// ending at 2020 in a width of 6825 gives a rule from 2120, 4605 long, ending at 6725. Qt holds
// back the resize event of a hidden widget until it is shown, so the headings exist by then.
void frmKeywordBuilder::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int inner = twWidth(this);
    for (const auto& [heading, frame] : {std::pair{lblKeywordBuilder, Frame1}, std::pair{lblRelaventKeywords, Frame2}})
        place(frame, twRight(heading) + 100, twTop(heading) + 120, inner - twRight(heading) - 200, 30);
}

} // namespace vl
