/*
 * Shows a window with one row per domain and one column per search engine, and lets the user count
 * linking pages, test whether sites answer, and write a report. The records in m_colLinkPopularity
 * are the lasting data: the list is rebuilt from them, ticks go back into them, and closing saves
 * them. A check is handed to LinkPopularityCheck and comes back through its signals, while a
 * verification steps through the ticked domains with its own frmHTTP, one request at a time. Both
 * set m_bRunning, which keeps them from overlapping, and m_bVerifying tells which of the two is
 * under way. Engines must be loaded before domains, because the records are built from them.
 */
#include "vl/ranking/frmLinkPopularity.h"

#include "platform/BusyPointer.h"
#include "platform/DateTime.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/Browsers.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"
#include "vl/net/frmHTTP.h"
#include "vl/ranking/LinkPopularityCheck.h"
#include "vl/ranking/LinkPopularityFile.h"
#include "vl/ranking/LinkPopularityReport.h"
#include "vl/ranking/ServiceSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace vl {

namespace {

using platform::describe;
namespace ui = platform::ui;

// Serves both as the window's object name and as the name under which message() looks up its
// texts.
const QString kWindow = QStringLiteral("frmLinkPopularity");
constexpr int kHelpTopic = 550;
constexpr int kToolbarHeight = 690; // twips
// Also in twips; the status panel under the bar gets 120 more, 2520 in all.
constexpr int kProgressWidth = 2400;

bool isKey(const QString& key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// m_check has to exist before Form_Load, since filling the list asks it about failed queries. The
// controls come before Form_Load for the same reason: it adds columns and rows to them.
frmLinkPopularity::frmLinkPopularity(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("Link Popularity"));
    m_check = new LinkPopularityCheck(this);
    connect(m_check, &LinkPopularityCheck::Progress, this, &frmLinkPopularity::UpdateProgress);
    connect(m_check, &LinkPopularityCheck::Finished, this, &frmLinkPopularity::checkFinished);
    buildControls();
    resize(ui::twipsToPixels(QSize(9015, 6600)));
    Form_Load();
}

// Covers a window destroyed without having been closed. After a normal close m_bUnloaded is
// already set and this does nothing, so the records are saved once.
frmLinkPopularity::~frmLinkPopularity() {
    Form_Unload();
}

int frmLinkPopularity::progressMaximum() const {
    return prgProgress->maximum();
}

// ---- Building ----------------------------------------------------------------------------------------

void frmLinkPopularity::buildControls() {
    QStyle* style = QApplication::style();
    ImageList1 = new ui::ToolbarImages(this);
    // Each key must equal the key of its button below, because addButton passes the button's key
    // as the picture's name too.
    const auto picture = [&](const char* key, QStyle::StandardPixmap pixmap) {
        ImageList1->add(QLatin1String(key), style->standardIcon(pixmap).pixmap(24, 24));
    };
    picture("Start", QStyle::SP_MediaPlay);
    picture("Verify", QStyle::SP_DialogApplyButton);
    picture("Stop", QStyle::SP_MediaStop);
    picture("Report", QStyle::SP_FileDialogDetailedView);
    picture("ShowAll", QStyle::SP_FileDialogListView);
    picture("SelectedOnly", QStyle::SP_DialogYesButton);
    picture("Help", QStyle::SP_DialogHelpButton);
    picture("Close", QStyle::SP_DialogCloseButton);

    // Row icons: Online and Offline reflect a record's stored state, and Offline is also the mark
    // for a failed verification. Active comes from a verification alone.
    ImageList2 = new ui::ImageList(this);
    ImageList2->add(QStringLiteral("Online"), style->standardIcon(QStyle::SP_DriveNetIcon));
    ImageList2->add(QStringLiteral("Offline"), style->standardIcon(QStyle::SP_MessageBoxCritical));
    ImageList2->add(QStringLiteral("Active"), style->standardIcon(QStyle::SP_DialogApplyButton));

    tlbLinkPopularity = ui::make<ui::Toolbar>(this, QStringLiteral("tlbLinkPopularity"));
    tlbLinkPopularity->setImageList(ImageList1);
    const struct {
        const char* key;
        const char* caption;
        const char* tip;
    } buttons[] = {
        {"Start", "Start", "Start link popularity Checking"},
        {"Verify", "Verify URL", "Verify web site URL"},
        {"Stop", "Stop", "Stop"},
        {"Report", "Report", "Generate Link Popularity Report"},
        {"ShowAll", "Show All", "Show all web sites"},
        {"SelectedOnly", "Selected Only", "Show selected web site only"},
        {"Help", "Help", "Help for Link Popularity"},
        {"Close", "Close", "Close Link Popularity"},
    };
    // b.key is passed twice, first as the key that tlbLinkPopularity_ButtonClick compares and last
    // as the picture's key.
    for (const auto& b : buttons)
        tlbLinkPopularity->addButton(QLatin1String(b.key), QLatin1String(b.caption), QLatin1String(b.tip),
                                     QLatin1String(b.key));
    // Nothing runs yet; from here on EnableButtons switches this button.
    tlbLinkPopularity->setButtonEnabled(QStringLiteral("Stop"), false);

    lvwLinkPopularity = ui::make<ui::ListView>(this, QStringLiteral("lvwLinkPopularity"));
    lvwLinkPopularity->setCheckboxes(true);
    lvwLinkPopularity->setSmallIcons(ImageList2);

    stbStatus = ui::make<ui::StatusBar>(this, QStringLiteral("stbStatus"));
    // Panels count from 1. The first stretches and holds the text of setStatus, the second has a
    // fixed width and carries the progress bar.
    stbStatus->addPanel(QString(), 0);
    stbStatus->setPanelSpring(1, true);
    stbStatus->addPanel(QString(), ui::twipsToPixels(kProgressWidth + 120));
    prgProgress = ui::make<QProgressBar>(this, QStringLiteral("prgProgress"));
    prgProgress->setTextVisible(false);
    prgProgress->setRange(0, 100);
    prgProgress->setValue(0);
    stbStatus->placeOver(prgProgress, 2);

    // Puts 300 ms between the click on Start and the call of Start(). Another click within that
    // time begins the wait anew, so it still leads to a single check.
    tmrResume = new QTimer(this);
    tmrResume->setObjectName(QStringLiteral("tmrResume"));
    tmrResume->setSingleShot(true);
    tmrResume->setInterval(300);

    connect(tlbLinkPopularity, &ui::Toolbar::buttonClick, this, &frmLinkPopularity::tlbLinkPopularity_ButtonClick);
    // Only ticks made by the user change a record; a tick set by code, as when the list is filled,
    // is passed over.
    connect(lvwLinkPopularity, &ui::ListView::itemCheck, this, [this](ui::ListItem* item, bool byUser) {
        if (byUser)
            rowTicked(item);
    });
    connect(tmrResume, &QTimer::timeout, this, [this] {
        tmrResume->stop();
        if (m_bRunning)
            return;
        m_nNextIndex = 0;
        Start();
    });
}

// Callers pass `english` as a finished sentence with the values already in it, and the same values
// separately in `values`. For Cap106 that could be "Stopped: 2 of 5 web sites were not verified."
// together with "2" and "5".
QString frmLinkPopularity::message(const QString& key, const QString& english, const QStringList& values) const {
    return g_oLanguage().LoadResMessage(kWindow, key, english, values);
}

void frmLinkPopularity::setStatus(const QString& text) {
    stbStatus->setPanelText(1, text);
}

// The order matters: the Domain column goes in first so that the engines' columns follow it, then
// the engines, then the domains built from them, then their stored counts, and the list last. An
// exception is logged and the window goes on with what was loaded up to then.
void frmLinkPopularity::Form_Load() {
    const platform::BusyPointer busy;
    try {
        CenterForm(this);
        lvwLinkPopularity->columnHeaders().add(QStringLiteral("Domain"),
                                               message(QStringLiteral("Cap104"), QStringLiteral("Domain")),
                                               ui::twWidth(lvwLinkPopularity) / 4);
        LoadEngineData();
        m_colLinkPopularity = LoadDomains(m_colRankingEngines, DomainListFile());
        LoadLinkPopularity(m_colLinkPopularity, LinkPopularityFile());
        showAll(true);
        // Comes after the columns and rows exist.
        if (!g_oLanguage().isEnglish())
            g_oLanguage().LoadRes(this);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_Form_Load: ") + describe(e));
    }
}

// Adds one column per engine in the order of the collection. The list puts field i of a record
// into column i after Domain by its place, not by its name, so leaving out an engine here would
// shift the counts of those after it.
void frmLinkPopularity::LoadEngineData() {
    m_colRankingEngines = LoadLinkPopularityEngines(g_sRankingEngineFile);
    // Only a starting width; fitColumns widens the column when its contents need more.
    const int width = ui::twWidth(lvwLinkPopularity) / 15;
    ui::ColumnHeaders& columns = lvwLinkPopularity->columnHeaders();
    for (const RankingEnginePtr& engine : m_colRankingEngines) {
        const QString& name = engine->EngineName;
        // The caption ends before the first bracket, so "Engine (UK)" is shown as "Engine ". The
        // key remains the full name, which keeps engines that differ only inside the brackets
        // apart.
        const qsizetype bracket = name.indexOf(u'(');
        const QString caption = bracket >= 0 ? name.left(bracket) : name;
        // An engine called "Domain" still gets its column, without a key, so that every engine keeps its place.
        if (columns.find(name))
            columns.add(QString(), caption, width);
        else
            columns.add(name, caption, width);
    }
    // Here the user is only told; setVisible is what keeps the window from opening.
    if (m_colRankingEngines.isEmpty())
        ui::msgBox(message(QStringLiteral("Msg103"), QStringLiteral("Engine Data file is missing or corrupted, please "
                                                                    "update your Engine Data file and try again.")),
                   platform::vbCritical, windowTitle(), 0, this);
}

// ---- The list ----------------------------------------------------------------------------------------

void frmLinkPopularity::PopulataLinkPopularity() {
    // Rebuilds all rows from the records, so whatever a row shows must come from the record,
    // m_verifyMarks or m_check, or it is lost at the next fill.
    lvwLinkPopularity->listItems().clear();
    try {
        for (const LinkPopularityPtr& record : m_colLinkPopularity) {
            // With Selected Only, records that are not ticked are left out of the list but stay in
            // the collection and are still saved.
            if (!m_bShowAll && record->Selected == 0)
                continue;
            // The domain is the row's key as well as its text. rowTicked, Verify and markVerified
            // find their way between row and record by it.
            ui::ListItem* row = lvwLinkPopularity->listItems().add(record->Domain, record->Domain,
                                                                   record->Online != 0 ? QStringLiteral("Online")
                                                                                       : QStringLiteral("Offline"));
            row->setChecked(record->Selected != 0);
            // A mark from the last verification takes precedence over the stored state. The marks
            // are kept under the lower-case domain, so the lookup has to lower it too.
            const auto mark = m_verifyMarks.constFind(record->Domain.toLower());
            if (mark != m_verifyMarks.cend())
                row->setSmallIcon(*mark);
            if (record->LinkPopularity) {
                // The count includes the Domain column. With three engines it is 4, so i runs from
                // 1 to 3, and a record with more fields than there are engine columns has the
                // surplus ignored.
                const int columns = lvwLinkPopularity->columnHeaders().count();
                for (int i = 1; i <= record->LinkPopularity->count() && i < columns; ++i) {
                    const clsField& field = record->LinkPopularity->item(i);
                    // A count that the last check could not renew is the old one: said so.
                    if (m_check->QueryFailed(record->Domain, field.Name))
                        row->setSubItem(i, field.Value.isEmpty() ? QStringLiteral("failed")
                                                                 : field.Value + QStringLiteral(" (failed)"));
                    else
                        row->setSubItem(i, field.Value);
                }
            }
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_PopulataLinkPopularity error:") + describe(e));
    }
    // Stands after the try block so that the columns also fit a list whose filling broke off.
    fitColumns();
}

// Writes a tick to the record at once, as -1 for ticked and 0 for not. The list is not refilled,
// so under Selected Only a row just unticked stays visible until the next fill.
void frmLinkPopularity::rowTicked(ui::ListItem* item) {
    if (item && m_colLinkPopularity.contains(item->key()))
        m_colLinkPopularity.item(item->key())->Selected = item->checked() ? qint16(-1) : qint16(0);
}

// The two buttons act as a pair, so exactly one of them is set as pressed.
void frmLinkPopularity::showAll(bool all) {
    m_bShowAll = all;
    tlbLinkPopularity->setButtonPressed(QStringLiteral("ShowAll"), all);
    tlbLinkPopularity->setButtonPressed(QStringLiteral("SelectedOnly"), !all);
    PopulataLinkPopularity();
}

void frmLinkPopularity::tlbLinkPopularity_ButtonClick(const QString& key) {
    // After Form_Unload m_check is null, and refilling the list or stopping a check would go
    // through it.
    if (m_bUnloaded)
        return;
    if (isKey(key, "Start")) {
        // Only arms the timer; its handler calls Start() if nothing else is running by then.
        if (!m_bRunning)
            tmrResume->start();
    } else if (isKey(key, "Verify")) {
        // Refused during the 300 ms wait as well: the timer would find m_bRunning set and drop the
        // check the user had asked for.
        if (m_bRunning || tmrResume->isActive())
            return;
        // The ticked rows as listed now are the ones asked about, even if the list is refilled or a row
        // unticked before their answers come. The last verification's marks go: a row shows its stored state
        // until its new answer.
        m_verifyTargets.clear();
        // Cleared along with the rows' icons below, so that a refill during the verification does
        // not bring old marks back.
        m_verifyMarks.clear();
        const ui::ListItems& rows = lvwLinkPopularity->listItems();
        for (int i = 1; i <= rows.count(); ++i) {
            ui::ListItem* row = rows.item(i);
            if (m_colLinkPopularity.contains(row->key()))
                row->setSmallIcon(m_colLinkPopularity.item(row->key())->Online != 0 ? QStringLiteral("Online")
                                                                                    : QStringLiteral("Offline"));
            // Keeps the domain with its row number, counted from 1. The number is used for the
            // progress bar alone; answers are matched by domain.
            if (row->checked())
                m_verifyTargets.append({row->key(), i});
        }
        // The bar's scale is the number of rows, ticked or not, as listed at this moment.
        m_nVerifyRows = rows.count();
        m_nVerified = 0;
        // VerifyURL raises the index before using it, so 0 makes it begin with the first target.
        m_nNextIndex = 0;
        // Must be set before EnableButtons, which reads it.
        m_bRunning = true;
        m_bVerifying = true;
        m_bStopVerify = false;
        EnableButtons();
        VerifyURL();
    } else if (isKey(key, "Stop")) {
        StopCheck();
    } else if (isKey(key, "Report")) {
        CreateLinkPopularityReport();
    } else if (isKey(key, "ShowAll")) {
        showAll(true);
    } else if (isKey(key, "SelectedOnly")) {
        showAll(false);
    } else if (isKey(key, "Help")) {
        if (CheckHelpFile())
            ui::Help::showTopic(kHelpTopic);
    } else if (isKey(key, "Close")) {
        // This test is needed here because close() called by the program is not spontaneous, and
        // closeEvent would let it through during a run.
        if (!m_bRunning)
            close();
    }
}

// ---- The check ---------------------------------------------------------------------------------------

void frmLinkPopularity::Start() {
    // Runs from the timer, not straight from the click. The early returns come before m_bRunning
    // is set, so they leave the buttons as they were.
    try {
        if (m_bRunning)
            return;
        if (m_colLinkPopularity.isEmpty()) {
            setStatus(message(QStringLiteral("Cap105"), QStringLiteral("There are no domains to check.")));
            return;
        }
        // Counts over all records, not over the rows shown, so the view chosen in the list does
        // not affect what is checked.
        const int n = LinkPopularityCheck::SelectedCount(m_colLinkPopularity);
        if (n == 0) {
            ui::msgBox(message(QStringLiteral("Msg104"),
                               QStringLiteral("No web site has been selected. Please select the web site you want to "
                                              "check for link popularity and try again.")),
                       platform::vbInformation, windowTitle(), 0, this);
            return;
        }
        // The range has to be set and the value reset first, since UpdateProgress does nothing
        // once the bar is at its maximum. The call below then puts the bar one step on before the
        // check reports anything.
        prgProgress->setRange(0, LinkPopularityCheck::ProgressMaximum(m_colRankingEngines.count(), n));
        prgProgress->setValue(0);
        UpdateProgress();
        // Set before m_check->Start(). If Finished arrived during that call, checkFinished would
        // clear the flag, and setting it afterwards would leave the window busy.
        m_bRunning = true;
        // The check's online states replace the last verification's marks when it refills the list.
        m_verifyMarks.clear();
        EnableButtons();
        m_check->setEngines(m_colRankingEngines);
        m_check->setDomains(m_colLinkPopularity);
        m_check->Start();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_Start error: ") + describe(e));
    }
}

// Moves the bar by one step for each Progress signal. Signals beyond the computed maximum are
// ignored, so the bar neither overruns nor starts again.
void frmLinkPopularity::UpdateProgress() {
    if (prgProgress->value() >= prgProgress->maximum())
        return;
    setStatus(message(QStringLiteral("Cap101"),
                      QStringLiteral("Please wait while retrieving search results from the internet ...")));
    prgProgress->setValue(prgProgress->value() + 1);
}

// Derives the buttons from m_bRunning, so callers change the flag first. When idle it also resets
// the bar and empties the status text; a closing message must therefore be set after this call.
// Report, the two views and Help stay usable during a run.
void frmLinkPopularity::EnableButtons() {
    for (const char* key : {"Start", "Verify", "Close"})
        tlbLinkPopularity->setButtonEnabled(QLatin1String(key), !m_bRunning);
    tlbLinkPopularity->setButtonEnabled(QStringLiteral("Stop"), m_bRunning);
    if (!m_bRunning) {
        prgProgress->setValue(prgProgress->minimum());
        setStatus(QString());
    }
}

// Only asks for the stop. A verification ends when the pool's Cancelled arrives, a check when
// Finished does, and until then m_bRunning stays set.
void frmLinkPopularity::StopCheck() {
    if (m_bVerifying) {
        if (!m_bStopVerify && m_frmVerifyURL) {
            // Set before Disconnect, so that a Cancelled arriving during that call already finds
            // it and ends the run instead of asking for the next domain. It also makes a second
            // click on Stop do nothing.
            m_bStopVerify = true;
            m_frmVerifyURL->Disconnect();
        }
        return;
    }
    if (m_bRunning)
        m_check->Stop();
}

// Refills the list because the new counts, online states and failed queries show only after a
// fill.
void frmLinkPopularity::checkFinished() {
    m_bRunning = false;
    EnableButtons();
    PopulataLinkPopularity();
}

// ---- The verification --------------------------------------------------------------------------------

void frmLinkPopularity::VerifyURL() {
    // Takes one step: it asks about the next target and returns, and the pool's answer calls it
    // again. When the targets are used up, Stop was pressed or an exception was caught, it falls
    // through to endVerification. With no row ticked, index 1 exceeds the count 0 and the run ends
    // at once.
    try {
        ++m_nNextIndex;
        if (!m_bStopVerify && m_nNextIndex <= m_verifyTargets.count()) {
            const VerifyTarget& target = m_verifyTargets.at(m_nNextIndex - 1);
            // Made at the first verification and kept for later ones, so the signals are connected
            // only once; a second connection would handle each answer twice. A single connection
            // is required, because an answer is matched to its domain by m_nNextIndex alone.
            if (!m_frmVerifyURL) {
                m_frmVerifyURL = new frmHTTP(this);
                m_frmVerifyURL->setConnections(1);
                m_frmVerifyURL->Load();
                connect(m_frmVerifyURL, &frmHTTP::Completed, this, &frmLinkPopularity::m_frmVerifyURL_Completed);
                connect(m_frmVerifyURL, &frmHTTP::Cancelled, this, &frmLinkPopularity::m_frmVerifyURL_Cancelled);
            }
            if (m_nNextIndex == 1)
                prgProgress->setRange(0, m_nVerifyRows);
            // The row from which the search for this one began, as the list stood at Verify.
            const int from = m_nNextIndex == 1 ? 1 : m_verifyTargets.at(m_nNextIndex - 2).row + 1;
            // With rows 3 and 7 ticked out of 10, the bar stands at 1 during the first request and
            // at 4 during the second.
            prgProgress->setValue(std::min(from, prgProgress->maximum()));
            setStatus(message(QStringLiteral("Cap102"),
                              QStringLiteral("Please wait while verifying web site: ") + target.domain +
                                  QStringLiteral(" ..."),
                              {target.domain}));
            m_frmVerifyURL->Connect(1, target.domain, QStringLiteral("Get"), QString());
            // The run goes on in m_frmVerifyURL_Completed or m_frmVerifyURL_Cancelled.
            return;
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_VerifyURL error: ") + describe(e));
    }
    endVerification();
}

// The flags go down before EnableButtons reads them, and the final text is set after it, because
// it empties the status panel.
void frmLinkPopularity::endVerification() {
    m_bRunning = false;
    m_bVerifying = false;
    m_bStopVerify = false;
    EnableButtons();
    // "Done" only when every domain asked about got its answer or its mark; after Stop the rest are named.
    const int left = int(m_verifyTargets.count()) - m_nVerified;
    // With five targets and three marked, left is 2 and the text names 2 of 5. With no targets
    // left is 0, which counts as done.
    if (left <= 0)
        setStatus(message(QStringLiteral("Cap103"), QStringLiteral("Done")));
    else
        setStatus(message(QStringLiteral("Cap106"),
                          QStringLiteral("Stopped: ") + QString::number(left) + QStringLiteral(" of ") +
                              QString::number(m_verifyTargets.count()) +
                              QStringLiteral(" web sites were not verified."),
                          {QString::number(left), QString::number(m_verifyTargets.count())}));
    prgProgress->setValue(0);
}

// The rows may have been refilled meanwhile (Show All, Selected Only): the answer marks the domain asked
// about, wherever it is now; a domain not listed now keeps its mark for when the list shows it again.
void frmLinkPopularity::markVerified(const QString& icon) {
    // One mark a domain: the pool's Cancelled after Stop does not undo the answer that came before it.
    if (m_nNextIndex < 1 || m_nNextIndex > m_verifyTargets.count() || m_nVerified >= m_nNextIndex)
        return;
    // While the third domain is being asked about, m_nNextIndex is 3 and m_nVerified is 2. The
    // mark raises the latter to 3, and a further call for the same domain is turned away above.
    const QString& domain = m_verifyTargets.at(m_nNextIndex - 1).domain;
    // The record's Online is left alone, so the result of a verification is not saved with the
    // records and lasts until the next check or verification starts.
    m_verifyMarks.insert(domain.toLower(), icon);
    ++m_nVerified;
    if (ui::ListItem* row = lvwLinkPopularity->listItems().find(domain))
        row->setSmallIcon(icon);
}

void frmLinkPopularity::m_frmVerifyURL_Completed(qint16, qint32 Status, const QString&) {
    // A signal that comes after the verification has ended must not mark a domain or start another
    // step.
    if (!m_bVerifying)
        return;
    // Statuses from 200 to 399 count as reachable: 302 gives Active, 404 and 0 give Offline. The
    // page itself is not looked at.
    markVerified(Status < 200 || Status >= 400 ? QStringLiteral("Offline") : QStringLiteral("Active"));
    // After Stop the verification ends when the pool reports that it has stopped.
    if (!m_bStopVerify)
        VerifyURL();
}

void frmLinkPopularity::m_frmVerifyURL_Cancelled() {
    if (!m_bVerifying)
        return;
    // A domain whose request was cut off before an answer is marked Offline, also after Stop, and
    // so is not among those endVerification reports as left.
    markVerified(QStringLiteral("Offline"));
    if (m_bStopVerify)
        endVerification();
    else
        VerifyURL();
}

// ---- The report --------------------------------------------------------------------------------------

void frmLinkPopularity::CreateLinkPopularityReport() {
    // Declared outside the try block so that the log entry can name the file concerned: the
    // template at first, the report once its path is set.
    QString path;
    try {
        clsReporter reporter;
        reporter.GetSetting();
        path = LinkPopularityReport::TemplatePath();
        if (!QFileInfo(path).isFile()) {
            ui::msgBox(message(QStringLiteral("Msg101"),
                               QStringLiteral("Link Popularity template file is missing. Please run the installation "
                                              "again or report this error to '") +
                                   ServiceSettings::SupportAddress() + QStringLiteral("' for help.")),
                       platform::vbInformation, windowTitle(), 0, this);
            return;
        }
        // Checked before reading, since the whole template is held in memory.
        if (QFileInfo(path).size() > LinkPopularityReport::kMaxTemplateBytes)
            throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                         QStringLiteral("The template is larger than 4 MB"), {});
        clsFileController files;
        const QString templateText = files.openTextFile(path);

        // The report is taken from the list as displayed, not from the records. It therefore
        // follows Selected Only and carries the "failed" notes along.
        QStringList captions;
        const ui::ColumnHeaders& columns = lvwLinkPopularity->columnHeaders();
        for (int i = 1; i <= columns.count(); ++i)
            captions << columns.item(i)->text();
        QList<QStringList> rows;
        const ui::ListItems& items = lvwLinkPopularity->listItems();
        for (int r = 1; r <= items.count(); ++r) {
            const ui::ListItem* item = items.item(r);
            // The domain is the row's text and the counts are subitems 1 to the column count less
            // one, which gives each row as many cells as there are captions.
            QStringList row{item->text()};
            for (int i = 1; i < columns.count(); ++i)
                row << item->subItem(i);
            rows << row;
        }
        const QString page = LinkPopularityReport::Fill(templateText, LinkPopularityReport::ResultTable(captions, rows),
                                                        platform::formatShortDate(QDate::currentDate()), reporter);
        path = LinkPopularityReport::ReportPath();
        QString error;
        // Written in UTF-8, as the page says, ending with a line break as every text file we write.
        if (!platform::writeFileAtomic(path, platform::text::encode(page + QStringLiteral("\r\n")), &error))
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
        if (QFileInfo(path).isFile())
            platform::web::showLocalPage(path, this);
    } catch (const std::exception& e) {
        ui::msgBox(QStringLiteral("CreateLinkPopularityReport_Error: ") + describe(e), platform::vbCritical,
                   windowTitle(), 0, this);
        WriteErrorLog(QStringLiteral("CreateLinkPopularityReport_Error: ") + describe(e) + u'-' + path);
    }
}

// ---- Window events -----------------------------------------------------------------------------------

void frmLinkPopularity::setVisible(bool visible) {
    // Without engine data there is nothing to check: once the box has said so, the window does not open.
    if (visible && m_colRankingEngines.isEmpty()) {
        // Qt delivers the close event to a window that is not visible too, so Form_Unload runs in
        // this case as well.
        close();
        return;
    }
    QWidget::setVisible(visible);
}

void frmLinkPopularity::closeEvent(QCloseEvent* event) {
    // The user's close is refused while a check or verification runs; the program's own close goes ahead.
    if (m_bRunning && event->spontaneous()) {
        event->ignore();
        return;
    }
    // Comes before the base class handles the event, and sets m_bUnloaded so that the destructor
    // does not save a second time.
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmLinkPopularity::Form_Unload() {
    if (m_bUnloaded)
        return;
    // Set first, so that toolbar clicks and a second call are turned away from here on.
    m_bUnloaded = true;
    // Otherwise Start() could still run after m_check is gone.
    tmrResume->stop();
    // The lambda below takes a copy and is tied to qApp instead of this window, which may be
    // destroyed before the message appears.
    QString error;
    if (!SaveLinkPopularity(m_colLinkPopularity, LinkPopularityFile(), &error))
        // Said once the closing is over, not inside it.
        QTimer::singleShot(0, qApp, [error] { ShowSaveFailure(LinkPopularityFile(), error); });
    // A running check ends here: its pool lets go of the records and sends nothing more.
    m_check->disconnect(this);
    // The disconnect above has to come first: a signal sent during deletion would reach slots that
    // refill the list through m_check.
    delete m_check;
    m_check = nullptr;
    if (m_frmVerifyURL) {
        ReleasePool(m_frmVerifyURL, this);
        m_frmVerifyURL = nullptr;
    }
    // With both flags down, the verification slots ignore a late signal from the pool.
    m_bRunning = false;
    m_bVerifying = false;
}

// Stacks toolbar, list and status bar from top to bottom. All sizes are in twips, so the status
// bar's pixel height is converted first.
void frmLinkPopularity::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    try {
        const int width = ui::twWidth(this);
        const int height = ui::twHeight(this);
        const int barHeight = ui::pixelsToTwips(stbStatus->sizeHint().height());
        ui::place(tlbLinkPopularity, 0, 0, width, kToolbarHeight);
        ui::place(stbStatus, 0, std::max(0, height - barHeight), width, barHeight);
        const int listHeight = height - kToolbarHeight - barHeight;
        ui::setTwTop(lvwLinkPopularity, kToolbarHeight);
        ui::setTwLeft(lvwLinkPopularity, 0);
        ui::setTwWidth(lvwLinkPopularity, width);
        // In a very low window the list keeps its last height. With a height of 900 and a status
        // bar of 300, 900 - 690 - 300 gives -90, which is no usable height.
        if (listHeight > 0)
            ui::setTwHeight(lvwLinkPopularity, listHeight);
        fitColumns();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("Form_Resize_Error: ") + describe(e));
    }
}

// Recomputes all widths at every fill and resize, so a width the user dragged does not last.
// Redrawing is off meanwhile, so the list is not painted at each step.
void frmLinkPopularity::fitColumns() {
    lvwLinkPopularity->setRedraw(false);
    ui::ColumnHeaders& columns = lvwLinkPopularity->columnHeaders();
    const ui::ListItems& rows = lvwLinkPopularity->listItems();
    const QFontMetrics metrics = lvwLinkPopularity->fontMetrics();
    const int padding = 12;
    // The first column also holds the tick box and the icon.
    const int lead = lvwLinkPopularity->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                     std::max(lvwLinkPopularity->iconSize().width(), 16) + 3 * padding;
    const int listWidth = ui::twWidth(lvwLinkPopularity);
    for (int i = 1; i <= columns.count(); ++i) {
        // A domain or a count is never cut: a column is at least as wide as what it shows.
        int needed = lvwLinkPopularity->header()->sectionSizeHint(i - 1);
        // Header sections count from 0 and columns from 1, hence the i - 1 above. For the cells, i
        // - 1 is the subitem number, because column 1 is the row's own text.
        for (int r = 1; r <= rows.count(); ++r) {
            const ui::ListItem* row = rows.item(r);
            needed = std::max(needed, i == 1 ? metrics.horizontalAdvance(row->text()) + lead
                                             : metrics.horizontalAdvance(row->subItem(i - 1)) + padding);
        }
        // The share is in twips while `needed` is in pixels, so the latter is converted before
        // comparing. With a list 9000 twips wide, Domain gets at least 2250 and an engine 600; at
        // 15 twips to the pixel, a count needing 50 pixels widens its column to 750.
        const int share = i == 1 ? listWidth / 4 : qRound(listWidth / 15.0);
        columns.item(i)->setWidth(std::max(share, ui::pixelsToTwips(needed)));
    }
    lvwLinkPopularity->setRedraw(true);
}

} // namespace vl
