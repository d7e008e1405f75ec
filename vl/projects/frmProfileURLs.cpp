// The profile editor's URL list and its online tools.
#include "vl/projects/frmProfileURLs.h"
#include "vl/projects/frmProfile.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/frmAddURL.h"
#include "vl/projects/frmShowMetaTag.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace vl {

namespace {

using platform::ui::button;
using platform::ui::ListItem;
using platform::ui::ListItems;
using platform::ui::make;

// The buttons' design width and the room between them, in pixels.
constexpr int kUrlButtonWidth = 100;
constexpr int kUrlButtonGap = 8;

// Lays the buttons out under the list from `top` (pixels): left to right as designed from `left`, each
// narrower than designed where `width` is short, down to what its caption needs, and in further rows
// when even that does not fit. Places them only when `place`; gives the rows' height in pixels.
int layoutUrlButtons(const QList<QPushButton*>& buttons, int left, int width, int top, bool place) {
    int narrowest = 0;
    int height = 0;
    for (const QPushButton* each : buttons) {
        narrowest = std::max(narrowest, each->minimumSizeHint().width());
        height = std::max(height, each->height());
    }
    const int count = int(buttons.size());
    const int shared = count > 0 ? (width - (count - 1) * kUrlButtonGap) / count : 0;
    const int buttonWidth = std::clamp(shared, narrowest, std::max(narrowest, kUrlButtonWidth));
    int x = left;
    int y = top;
    int rows = count > 0 ? 1 : 0;
    for (QPushButton* each : buttons) {
        if (x > left && x + buttonWidth > left + width) {
            x = left;
            y += height + kUrlButtonGap;
            ++rows;
        }
        if (place)
            each->setGeometry(x, y, buttonWidth, height);
        x += buttonWidth + kUrlButtonGap;
    }
    return rows * height + std::max(0, rows - 1) * kUrlButtonGap;
}

const QString kNormal = QStringLiteral("Normal");
const QString kValidURL = QStringLiteral("ValidURL");
const QString kInvalidURL = QStringLiteral("InvalidURL");

const LanguageSection message{QStringLiteral("frmProfile")};

QString connectingText(const QString& url) {
    return message(QStringLiteral("Cap103"), QStringLiteral("Connecting to ") + url + QStringLiteral(" ..."),
                   QStringList{url});
}

QString waitText() {
    return message(QStringLiteral("Cap104"),
                   QStringLiteral("Please wait while retrieving meta tag data from your page ..."));
}

// The row holding `url` (without case), or null.
ListItem* findURLRow(const ListItems& rows, const QString& url) {
    for (int position = 1; position <= rows.count(); ++position)
        if (platform::textEquals(rows.item(position)->text(), url))
            return rows.item(position);
    return nullptr;
}

} // namespace

QList<QPushButton*> ProfileUrlPage::urlButtons() const {
    QList<QPushButton*> buttons;
    for (QPushButton* each : {cmdAddURL, cmdVerify, cmdDeleteURL, cmdMetaTag, cmdViewReport})
        if (each)
            buttons << each;
    return buttons;
}

void ProfileUrlPage::ResizeList(int widthTwips) {
    using namespace platform;
    using namespace platform::ui;
    setTwWidth(lvwURL, std::max(0, widthTwips));
    const QList<QPushButton*> buttons = urlButtons();
    const int buttonsHeight = pixelsToTwips(layoutUrlButtons(buttons, lvwURL->x(), lvwURL->width(), 0, false));
    setTwHeight(lvwURL, std::max(0, twHeight(m_fraURL) - twTop(lvwURL) - 180 - buttonsHeight - 120));
    // The columns share the width inside the frame less a vertical scroll bar, so that a list longer
    // than its height shows no horizontal scroll bar either (it would cover a row).
    const int inside = lvwURL->width() - 2 * lvwURL->frameWidth() -
                       lvwURL->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvwURL);
    const int listWidth = pixelsToTwips(std::max(0, inside));
    // Each of the three summary columns takes a sixth, or what its heading and its longest entry need (a
    // date such as "30/September/2026") when that is more, as far as the URLs keep a quarter; the URLs take
    // the rest. The columns never add up to more than the list.
    const QFontMetrics metrics(lvwURL->font());
    std::vector<std::pair<ColumnHeader*, int>> wanted;
    int wantedTotal = 0;
    for (const QString& key :
         {QStringLiteral("LastSubmit"), QStringLiteral("SucessEngines"), QStringLiteral("UnSucessEngines")}) {
        ColumnHeader* header = lvwURL->columnHeaders().find(key);
        if (!header)
            continue;
        const int column = header->subItemIndex();
        int needed = std::max(lvwURL->header()->sectionSizeHint(column),
                              static_cast<QAbstractItemView*>(lvwURL)->sizeHintForColumn(column));
        if (key == QLatin1String("LastSubmit"))
            needed = std::max(needed, metrics.horizontalAdvance(QStringLiteral("30/September/2026")) + 16);
        const int width = std::max(listWidth / 6, pixelsToTwips(needed));
        wanted.emplace_back(header, width);
        wantedTotal += width;
    }
    const int room = std::max(listWidth - listWidth / 4, listWidth / 2);
    int summaries = 0;
    for (const auto& [header, width] : wanted) {
        const int given = wantedTotal <= room ? width : std::max(listWidth / 6, width * room / wantedTotal);
        header->setWidth(given);
        summaries += given;
    }
    if (ColumnHeader* urls = lvwURL->columnHeaders().find(QStringLiteral("URLs")))
        urls->setWidth(std::max(0, listWidth - summaries));
    layoutUrlButtons(buttons, lvwURL->x(), lvwURL->width(), lvwURL->geometry().bottom() + 1 + twipsToPixels(180), true);
}

int ProfileUrlPage::MinimumFrameHeight(int widthTwips) const {
    using namespace platform::ui;
    const int row =
        std::max(lvwURL->fontMetrics().height() + 4, lvwURL->topLevelItemCount() > 0 ? lvwURL->sizeHintForRow(0) : 0);
    const int list = lvwURL->header()->sizeHint().height() + 4 * row + 2 * lvwURL->frameWidth();
    const int buttonsHeight = layoutUrlButtons(urlButtons(), 0, twipsToPixels(widthTwips), 0, false);
    return twTop(lvwURL) + pixelsToTwips(list) + 180 + pixelsToTwips(buttonsHeight) + 120;
}

// ---- The list ------------------------------------------------------------------------------------

ProfileUrlPage::ProfileUrlPage(frmProfile& editor, QFrame* fraURL)
    : QObject(fraURL), m_editor(editor), m_fraURL(fraURL) {
    lvwURL = make<platform::ui::ListView>(fraURL, QStringLiteral("lvwURL"));
    auto* images = new platform::ui::ImageList(lvwURL);
    QStyle* style = QApplication::style();
    images->add(kNormal, style->standardIcon(QStyle::SP_FileLinkIcon));
    images->add(kValidURL, style->standardIcon(QStyle::SP_DialogApplyButton));
    images->add(kInvalidURL, style->standardIcon(QStyle::SP_MessageBoxCritical));
    lvwURL->setSmallIcons(images);
    lvwURL->setMultiSelect(true);
    lvwURL->setLabelEdit(true);
    platform::ui::ColumnHeaders& columns = lvwURL->columnHeaders();
    columns.add(QStringLiteral("URLs"), QStringLiteral("URLs"));
    columns.add(QStringLiteral("LastSubmit"), QStringLiteral("Last Submit"));
    columns.add(QStringLiteral("SucessEngines"), QStringLiteral("Sucess Engines"));
    columns.add(QStringLiteral("UnSucessEngines"), QStringLiteral("UnSucess Engines"));
    // A first place and the load's column widths; the window's layout sizes both from then on.
    lvwURL->setGeometry(8, 8, 600, 200);
    const int width = platform::ui::pixelsToTwips(lvwURL->width());
    columns.item(1)->setWidth(width / 2);
    for (int column = 2; column <= 4; ++column)
        columns.item(column)->setWidth(width / 6);

    cmdAddURL = button(fraURL, QStringLiteral("cmdAddURL"), QStringLiteral("&Add URL"), QStringLiteral("Add new URLs"));
    cmdVerify = button(fraURL, QStringLiteral("cmdVerify"), QStringLiteral("Verify &URL"),
                       QStringLiteral("Verify web site URL to make sure it is online"));
    // The language files name this button "cmdDelete".
    cmdDeleteURL = button(fraURL, QStringLiteral("cmdDelete"), QStringLiteral("&Delete URL"),
                          QStringLiteral("Delete selected URL"));
    cmdMetaTag = button(fraURL, QStringLiteral("cmdMetaTag"), QStringLiteral("&Meta Tag"),
                        QStringLiteral("View Meta Tag details of your selected URL"));
    cmdViewReport = button(fraURL, QStringLiteral("cmdViewReport"), QStringLiteral("View &Report"),
                           QStringLiteral("View submission report for selected URL"));
    // A first place for each; the window's layout moves them under the list and keeps their left edges.
    int left = 8;
    for (QPushButton* button : {cmdAddURL, cmdVerify, cmdDeleteURL, cmdMetaTag, cmdViewReport}) {
        button->setGeometry(left, 220, 100, 25);
        left += 108;
    }
    m_editor.cmdFillMetaTag->setToolTip(QStringLiteral("Load web site details from your web site"));

    connect(cmdAddURL, &QPushButton::clicked, this, [this] { cmdAddURL_Click(); });
    connect(cmdVerify, &QPushButton::clicked, this, [this] { cmdVerify_Click(); });
    connect(cmdDeleteURL, &QPushButton::clicked, this, [this] { cmdDeleteURL_Click(); });
    connect(cmdMetaTag, &QPushButton::clicked, this, [this] { cmdMetaTag_Click(); });
    connect(cmdViewReport, &QPushButton::clicked, this, [this] { cmdViewReport_Click(); });
    connect(m_editor.cmdFillMetaTag, &QPushButton::clicked, this, [this] { cmdFillMetaTag_Click(); });
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), lvwURL);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { cmdDeleteURL_Click(); });
    // Direct: the handler's answer travels back through `cancel`.
    connect(lvwURL, &platform::ui::ListView::afterLabelEdit, this,
            [this](ListItem* item, const QString& newString, bool& cancel) {
                lvwURL_AfterLabelEdit(item, newString, cancel);
            });
    UpdateURLButtonsUI();
}

void ProfileUrlPage::PopulateURLList() {
    lvwURL->listItems().clear();
    if (!m_editor.Profile() || !m_editor.Profile()->URL)
        return;
    for (const clsURL& record : *m_editor.Profile()->URL)
        AddURLItem(record);
}

void ProfileUrlPage::AddURLItem(const clsURL& record) {
    ListItems& rows = lvwURL->listItems();
    // A row without a URL could never be saved; one already listed would be saved once.
    if (!record.URL().isEmpty() && !findURLRow(rows, record.URL())) {
        ListItem* row = rows.add(record.URL(), record.URL(), kNormal);
        row->setSubItem(1, record.Lastsubmit());
        row->setSubItem(2, QString::number(record.SucessEngine()));
        row->setSubItem(3, QString::number(record.UnSucessEngine()));
    }
    m_editor.setDirty(true);
}

QString ProfileUrlPage::SelectedURL() const {
    const ListItems& rows = lvwURL->listItems();
    for (int position = 1; position <= rows.count(); ++position)
        if (rows.item(position)->selected())
            return rows.item(position)->text();
    return {};
}

void ProfileUrlPage::CollectURLs() {
    if (!m_editor.Profile())
        return;
    URLCollection urls;
    const ListItems& rows = lvwURL->listItems();
    for (int position = 1; position <= rows.count(); ++position) {
        const ListItem* row = rows.item(position);
        const QString url = row->text();
        clsURL record;
        if (CollectionHasKey(m_editor.Profile()->URL, url)) {
            record = m_editor.Profile()->URL->item(url);
        } else {
            record.setURL(url);
            record.setLastsubmit(platform::Trim(row->subItem(1)));
            // A count that does not fit stays 0; the record is kept all the same.
            try {
                record.setSucessEngine(platform::CInt(platform::Val(row->subItem(2))));
            } catch (const platform::RuntimeError&) {
            }
            try {
                record.setUnSucessEngine(platform::CInt(platform::Val(row->subItem(3))));
            } catch (const platform::RuntimeError&) {
            }
        }
        AddToCollection(urls, record, url);
    }
    m_editor.Profile()->URL = std::move(urls);
}

void ProfileUrlPage::ClearURLs() {
    lvwURL->listItems().clear();
    UpdateURLButtonsUI();
}

void ProfileUrlPage::RefreachURL() {
    if (!m_editor.Profile())
        return;
    m_editor.Profile()->URL = m_editor.Profile()->loadURLs();
    PopulateURLList();
    UpdateURLButtonsUI();
}

void ProfileUrlPage::UpdateURLButtonsUI() {
    const bool rows = lvwURL->listItems().count() > 0;
    cmdAddURL->setEnabled(!m_bBusy);
    for (QPushButton* button : {cmdVerify, cmdDeleteURL, cmdMetaTag, cmdViewReport})
        button->setEnabled(rows && !m_bBusy);
    lvwURL->setEnabled(!m_bBusy);
    // Load Site Info may take over a verify, never a page fetch that waits for its reply.
    m_editor.cmdFillMetaTag->setEnabled(!m_bBusy || m_iHttpAction == VerifyAction);
}

// ---- Adding, deleting, editing -------------------------------------------------------------------

void ProfileUrlPage::cmdAddURL_Click() {
    AddURLFromLocalFolder();
    UpdateURLButtonsUI();
    m_editor.setDirty(true);
}

void ProfileUrlPage::AddURLFromLocalFolder() {
    try {
        frmAddURL dialog(m_editor.window());
        dialog.setDefultWebsite(SelectedURL());
        dialog.showModal();
        if (dialog.Cancelled())
            return;
        const ListItems& found = dialog.lvwURLs->listItems();
        for (int position = 1; position <= found.count(); ++position) {
            if (!found.item(position)->checked())
                continue;
            clsURL record;
            record.setURL(found.item(position)->text());
            AddURLItem(record);
        }
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmProfile_AddURLFromLocalFolder error: ") + error.description());
    }
}

void ProfileUrlPage::cmdDeleteURL_Click() {
    using namespace platform;
    using namespace platform::ui;
    if (m_bBusy || lvwURL->listItems().count() == 0)
        return;
    const int answer =
        msgBox(message(QStringLiteral("Msg103"), QStringLiteral("Are you sure you want to delete the selected URL?")),
               vbYesNo + vbInformation, m_editor.m_sTitle, 0, m_editor.window());
    if (answer != vbYes)
        return;
    const QString folder = m_editor.Profile() ? m_editor.Profile()->WebSiteFolder() : QString();
    ListItems& rows = lvwURL->listItems();
    // Chosen before any goes: removing a row can move the selection to its neighbour.
    QList<ListItem*> chosen;
    for (int position = 1; position <= rows.count(); ++position)
        if (rows.item(position)->selected())
            chosen << rows.item(position);
    for (ListItem* row : chosen) {
        // Without a project and a web site there is no folder, hence no summary file.
        if (!folder.isEmpty()) {
            const QString summary = SubmitResultFile(folder, row->text());
            if (QFileInfo(summary).isFile())
                QFile::remove(summary); // a file that will not go is left; the row goes all the same
        }
        rows.remove(row->index());
    }
    UpdateURLButtonsUI();
    m_editor.setDirty(true);
}

void ProfileUrlPage::lvwURL_AfterLabelEdit(ListItem* item, const QString& newString, bool& cancel) {
    m_editor.setDirty(true);
    const QString oldURL = item->text();
    if (newString == oldURL)
        return;
    // A row must keep a URL, and a URL is listed once: such an edit is not taken.
    if (newString.trimmed().isEmpty()) {
        cancel = true;
        return;
    }
    // The profile would read a longer one back cut and later save the cut one over it.
    if (!FitsProfileValue(newString)) {
        cancel = true;
        platform::ui::msgBox(
            message(QStringLiteral("Msg120"),
                    QStringLiteral("The URL you entered is longer than %1 characters, which is more than a web site "
                                   "profile can hold. The URL was not changed.")
                        .arg(kMaxProfileValue),
                    {kMaxProfileValue}),
            platform::vbExclamation, m_editor.m_sTitle, 0, m_editor.window());
        return;
    }
    const ListItem* other = findURLRow(lvwURL->listItems(), newString);
    if (other && other != item) {
        cancel = true;
        // The URL itself is not logged: its query may carry a password.
        WriteErrorLog(QStringLiteral("frmProfile_lvwURL_AfterLabelEdit error: The URL is listed already"));
        return;
    }
    try {
        const QString folder = m_editor.Profile() ? m_editor.Profile()->WebSiteFolder() : QString();
        const QString from = folder.isEmpty() ? QString() : SubmitResultFile(folder, oldURL);
        if (!from.isEmpty() && QFileInfo(from).isFile()) {
            const QString to = SubmitResultFile(folder, newString);
            if (to != from) {
                // Renaming would replace the other URL's summary on this system: refuse, as the original did.
                if (QFileInfo::exists(to))
                    throw platform::RuntimeError(58, QStringLiteral("File already exists"));
                if (!QFile::rename(from, to))
                    throw platform::RuntimeError(75, QStringLiteral("Path/File access error"));
            }
        }
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmProfile_lvwURL_AfterLabelEdit error: ") + error.description());
    }
    // The row is found again under its new URL (no other row holds it, as checked above).
    try {
        item->setKey(newString);
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmProfile_lvwURL_AfterLabelEdit error: ") + error.description());
    }
}

// ---- Report --------------------------------------------------------------------------------------

void ProfileUrlPage::cmdViewReport_Click() {
    ViewReport();
}

void ProfileUrlPage::ViewReport() {
    using namespace platform;
    using namespace platform::ui;
    try {
        const QString project = m_editor.Profile() ? m_editor.Profile()->Project : QString();
        const QString webSite = m_editor.Profile() ? m_editor.Profile()->WebSite : QString();
        const QString report = AppendPath(
            ProgramFolder(), QStringLiteral("Reports/") + project + QLatin1Char('/') + webSite + QLatin1Char('/') +
                                 convertURLtoLocalFile(SelectedURL()) + QStringLiteral(".html"));
        if (QFileInfo(report).isFile()) {
            ShellOpen(report, 1);
            return;
        }
        msgBox(message(QStringLiteral("Msg106"),
                       QStringLiteral("The submission report for this web site does not exist or is missing. Please "
                                      "submit this URL before viewing submission report.")),
               vbExclamation, m_editor.m_sTitle, 0, m_editor.window());
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmProfile_ViewReport error: ") + error.description());
    }
}

// ---- The online commands -------------------------------------------------------------------------

void ProfileUrlPage::releaseHttp() {
    if (!m_frmHttp)
        return;
    frmHTTP* pool = m_frmHttp;
    m_frmHttp.clear();
    ReleasePool(pool, this);
}

void ProfileUrlPage::newHttp(int connections, HttpAction action, const QString& url) {
    releaseHttp();
    m_iHttpAction = action;
    // A reply fills only the profile it was asked for: the user may open another one while it waits.
    const std::shared_ptr<clsProfile> profile = m_editor.Profile();
    m_sRequestProject = profile ? profile->Project : QString();
    m_sRequestSite = profile ? profile->WebSite : QString();
    // Owned by the editor, so that one still stopping when the editor goes goes with it.
    auto* pool = new frmHTTP(this);
    m_frmHttp = pool;
    connect(pool, &frmHTTP::Completed, this, [this, action, url](qint16, qint32 status, const QString& data) {
        switch (action) {
        case VerifyAction:
            NextVerify(status, data);
            break;
        case MetaTagAction:
            getMetaTag(url, status, data);
            break;
        case LoadSiteInfoAction:
            FillMetaTag(url, status, data);
            break;
        }
    });
    pool->setConnections(qint16(qMin(connections, 32767)));
    pool->Load();
}

void ProfileUrlPage::beginRequest(const QString& url, int progressMax) {
    if (ProfileEditorHost* main = m_editor.host()) {
        main->setStatusText(connectingText(url));
        main->showProgress(0, progressMax, 1);
    }
    m_iProgressValue = 1;
    platform::setMousePointer(platform::vbHourglass);
    m_bBusy = true;
}

void ProfileUrlPage::endRequest() {
    platform::setMousePointer(platform::vbDefault);
    m_bBusy = false;
    m_iProgressValue = 0;
    if (ProfileEditorHost* main = m_editor.host()) {
        main->setStatusText(QString());
        main->setProgressValue(0);
        main->hideProgress();
    }
    UpdateURLButtonsUI();
}

void ProfileUrlPage::UnloadHttp() {
    releaseHttp();
    // The request's completion will not come: the main window's bar and pointer are put back here.
    if (m_bBusy)
        endRequest();
}

void ProfileUrlPage::cmdVerify_Click() {
    if (m_bBusy)
        return;
    try {
        int selected = 0;
        const ListItems& rows = lvwURL->listItems();
        for (int position = 1; position <= rows.count(); ++position) {
            if (!rows.item(position)->selected())
                continue;
            if (++selected == 1) {
                m_sVerifyURL = rows.item(position)->text();
                m_iVerifyIndex = position;
            }
        }
        if (selected == 0)
            return;
        newHttp(selected, VerifyAction);
        beginRequest(m_sVerifyURL, selected + 1);
        // The answer may come before Connect returns (a request that cannot start).
        m_frmHttp->Connect(1, m_sVerifyURL, QStringLiteral("Get"));
        UpdateURLButtonsUI();
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmProfile_cmdVerify_Click error: ") + error.description());
        endRequest();
    }
}

// The profile, not the record: the main window reads a new record of it each time the user comes back.
bool ProfileUrlPage::requestedProfileShown() const {
    const std::shared_ptr<clsProfile> shown = m_editor.Profile();
    return shown && platform::textEquals(shown->Project, m_sRequestProject) &&
           platform::textEquals(shown->WebSite, m_sRequestSite);
}

void ProfileUrlPage::endForProfileLeft(const QString& id, const QString& what, const QString& url,
                                       const QString& outcome) {
    endRequest();
    const QString shown = ShortForDisplay(url);
    const QString site = m_sRequestSite;
    if (ProfileEditorHost* main = m_editor.host())
        main->setStatusText(message(id,
                                    what + shown + QStringLiteral(" was for the web site profile '") + site +
                                        QStringLiteral("', which is no longer shown: ") + outcome,
                                    {shown, site}));
}

void ProfileUrlPage::NextVerify(qint32 status, const QString& data) {
    if (!requestedProfileShown()) {
        // The rows shown now are another profile's: none of them was asked about.
        endForProfileLeft(QStringLiteral("Msg124"), QStringLiteral("The check of "), m_sVerifyURL,
                          QStringLiteral("nothing was marked."));
        return;
    }
    try {
        ++m_iProgressValue;
        if (ProfileEditorHost* main = m_editor.host())
            main->setProgressValue(m_iProgressValue);
        const ListItems& rows = lvwURL->listItems();
        ListItem* row = m_iVerifyIndex >= 1 && m_iVerifyIndex <= rows.count() ? rows.item(m_iVerifyIndex) : nullptr;
        if (!row || row->text() != m_sVerifyURL)
            row = rows.item(m_sVerifyURL);
        const bool online = !data.isEmpty() && status >= 200 && status <= 399;
        row->setSmallIcon(online ? kValidURL : kInvalidURL);
        for (int position = m_iVerifyIndex + 1; position <= rows.count(); ++position) {
            if (!rows.item(position)->selected())
                continue;
            m_iVerifyIndex = position;
            m_sVerifyURL = rows.item(position)->text();
            if (ProfileEditorHost* main = m_editor.host())
                main->setStatusText(connectingText(m_sVerifyURL));
            m_frmHttp->Connect(1, m_sVerifyURL, QStringLiteral("Get"));
            return;
        }
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmProfile_NextVerify error: ") + error.description());
    }
    endRequest();
}

void ProfileUrlPage::requestPage(HttpAction action, const QString& url) {
    newHttp(1, action, url);
    beginRequest(url, 2);
    m_frmHttp->Connect(1, url, QStringLiteral("Get"));
    UpdateURLButtonsUI();
}

bool ProfileUrlPage::pageArrived(qint32 status, const QString& data) {
    if (ProfileEditorHost* main = m_editor.host())
        main->setProgressValue(2);
    if (data.isEmpty() || status != 200)
        return false;
    platform::setMousePointer(platform::vbHourglass);
    if (ProfileEditorHost* main = m_editor.host())
        main->setStatusText(waitText());
    return true;
}

void ProfileUrlPage::cmdMetaTag_Click() {
    if (m_bBusy)
        return;
    try {
        const QString url = SelectedURL();
        if (url.isEmpty())
            return;
        requestPage(MetaTagAction, url);
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmProfile_cmdMetaTag_Click error: ") + error.description());
        endRequest();
    }
}

void ProfileUrlPage::getMetaTag(const QString& url, qint32 status, const QString& data) {
    using namespace platform;
    using namespace platform::ui;
    bool unreadable = false;
    QString charset; // one the text table does not read: no window of what it would have misread
    try {
        const bool arrived = pageArrived(status, data);
        unreadable = arrived && !IsReadablePage(data); // no window of empty boxes for a page that is no text
        if (arrived && !unreadable)
            charset = UnreadableDeclaredCharset(data);
        unreadable = unreadable || !charset.isEmpty();
        if (arrived && !unreadable) {
            // The values as Load Site Info would fill them in.
            const PageMetaTags read = ReadPageMetaTagTexts(data);
            // A window of its own per request; it outlives the editor.
            auto* popup = new frmShowMetaTag(m_editor.host() ? m_editor.host()->hostWindow() : nullptr);
            // A window of its own, named by the page it shows: it fills nothing of the profile.
            popup->lblHeader->setText(QStringLiteral("Meta Tag For : ") + url);
            popup->txtSiteTitle->setText(read.title.value_or(QString()));
            popup->txtKeywords->setPlainText(read.keywords.value_or(QString()));
            popup->txtDescription->setPlainText(read.description.value_or(QString()));
        } else if (!unreadable) {
            msgBox(
                message(QStringLiteral("Msg110"),
                        QStringLiteral("Unable to retrieve meta tag(s) from this web site.\r\n\r\nPlease verify your "
                                       "web site URL and be sure it is correct then try again.")),
                vbInformation, m_editor.m_sTitle, 0, m_editor.window());
        }
    } catch (const platform::RuntimeError& error) {
        setMousePointer(vbDefault);
        WriteErrorLog(QStringLiteral("Module: getMetaTag\r\n") + error.description());
    }
    endRequest();
    if (unreadable)
        sayUnreadable(url, charset);
}

void ProfileUrlPage::sayUnreadable(const QString& url, const QString& charset) {
    // Said once the reply's handling is over.
    const QString shown = ShortForDisplay(url);
    QTimer::singleShot(0, this, [this, shown, charset] {
        const QString text =
            charset.isEmpty()
                ? message(QStringLiteral("Msg131"),
                          QStringLiteral("The page %1 cannot be read: it is not a text page (UTF-16 text needs its "
                                         "byte-order mark). Nothing was filled.")
                              .arg(shown),
                          {shown})
                : message(QStringLiteral("Msg133"),
                          QStringLiteral("The page %1 cannot be read: its character set (%2) is neither Western "
                                         "(ISO-8859-1) nor UTF-8. Nothing was filled.")
                              .arg(shown, charset),
                          {shown, charset});
        platform::ui::msgBox(text, platform::vbExclamation, m_editor.m_sTitle, 0, m_editor.window());
    });
}

void ProfileUrlPage::cmdFillMetaTag_Click() {
    using namespace platform;
    using namespace platform::ui;
    if (m_bBusy && m_iHttpAction != VerifyAction)
        return;
    try {
        const ListItem* current = lvwURL->selectedItem();
        const QString url =
            inputBox(message(QStringLiteral("Msg101"),
                             QStringLiteral("Please enter the URL you want to retrieve the meta tag from:")),
                     message(QStringLiteral("Msg102"), QStringLiteral("Retrieve Meta Tag")),
                     current ? current->text() : QString(), m_editor.window());
        if (url.isEmpty())
            return;
        requestPage(LoadSiteInfoAction, url);
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmProfile_cmdFillMetaTag_Click error: ") + error.description());
        endRequest();
    }
}

void ProfileUrlPage::FillMetaTag(const QString& url, qint32 status, const QString& data) {
    using namespace platform;
    using namespace platform::ui;
    if (!requestedProfileShown()) {
        endForProfileLeft(QStringLiteral("Msg125"), QStringLiteral("The site info from "), url,
                          QStringLiteral("nothing was filled."));
        return;
    }
    QList<ProfileCutValue> cut;
    bool unreadable = false;
    QString charset;                     // one the text table does not read: nothing of the page is filled
    QStringList lacking;                 // the fields the page lacks whose boxes hold something
    QList<QPair<QString, QString>> kept; // and what each of those boxes holds
    try {
        const bool arrived = pageArrived(status, data);
        unreadable = arrived && !IsReadablePage(data); // nothing of such a page is filled
        if (arrived && !unreadable)
            charset = UnreadableDeclaredCharset(data);
        unreadable = unreadable || !charset.isEmpty();
        if (arrived && !unreadable) {
            // The boxes hold text, as a browser shows it: the page's character references are decoded.
            const PageMetaTags read = ReadPageMetaTagTexts(data);
            // A value longer than its box is cut to its first characters, and the user is told which.
            // Counted in characters, as the boxes and the profile's file count them.
            const auto fit = [&cut](const QString& value, int most, const char* name) {
                const QString kept = platform::text::cutChars(value, most);
                if (kept.size() != value.size())
                    cut.append({QString::fromLatin1(name), int(platform::text::charCount(kept))});
                return kept;
            };
            struct Field {
                const char* name;
                std::optional<QString> value;
                int most;
                QString shown;
            };
            const Field fields[] = {
                {"Title", read.title, kMaxProfileValue, m_editor.txtSiteTitle->text()},
                {"Keywords", read.keywords, kMaxProfileKeywords, platform::ui::typedText(m_editor.txtKeywords)},
                {"Description", read.description, kMaxProfileDescription,
                 platform::ui::typedText(m_editor.txtDescription)},
            };
            // A field the page lacks keeps what its box holds until the user says otherwise.
            bool filled = false;
            for (const Field& field : fields) {
                if (!field.value) {
                    if (!field.shown.isEmpty()) {
                        lacking << QLatin1String(field.name);
                        kept.append({QLatin1String(field.name), field.shown});
                    }
                    continue;
                }
                const QString value = fit(*field.value, field.most, field.name);
                if (field.name == QLatin1String("Title"))
                    m_editor.txtSiteTitle->setText(value);
                else if (field.name == QLatin1String("Keywords"))
                    m_editor.txtKeywords->setPlainText(value);
                else
                    m_editor.txtDescription->setPlainText(value);
                filled = true;
            }
            if (filled)
                m_editor.setDirty(true);
        } else if (!arrived) {
            msgBox(message(QStringLiteral("Msg110"),
                           QStringLiteral("Unable to retrieve meta tag from this web site. Please verify your web site "
                                          "URL and make sure it is correct and try again.")),
                   vbInformation, m_editor.m_sTitle, 0, m_editor.window());
            WriteErrorLog(QStringLiteral("FillMetaTag_URL: "));
        }
    } catch (const platform::RuntimeError& error) {
        setMousePointer(vbDefault);
        WriteErrorLog(QStringLiteral("FillMetaTag_Error: ") + error.description());
    }
    endRequest();
    const QString shown = ShortForDisplay(url);
    // Said once the reply's handling is over, and before anything can be saved.
    if (unreadable) {
        sayUnreadable(url, charset);
        return;
    }
    if (!cut.isEmpty()) {
        const QString names = NameCutValues(cut);
        QTimer::singleShot(0, this, [this, names, shown] {
            msgBox(message(QStringLiteral("Msg123"),
                           QStringLiteral("The page %1 holds values longer than the web site profile keeps; they "
                                          "were filled in cut:\r\n\r\n%2")
                               .arg(shown, names),
                           {shown, names}),
                   vbExclamation, m_editor.m_sTitle, 0, m_editor.window());
        });
    }
    if (lacking.isEmpty())
        return;
    // The answer empties only a box that still holds what it held, in the profile the page was fetched for.
    const QString names = lacking.join(QStringLiteral(" and "));
    const QString project = m_sRequestProject, site = m_sRequestSite;
    QTimer::singleShot(0, this, [this, names, shown, project, site, kept] {
        const int answer =
            msgBox(message(QStringLiteral("Msg132"),
                           QStringLiteral("The page %1 has no %2.\r\n\r\nDo you want to empty these boxes? No "
                                          "keeps what they hold.")
                               .arg(shown, names),
                           {shown, names}),
                   vbYesNo | vbQuestion | vbDefaultButton2, m_editor.m_sTitle, 0, m_editor.window());
        const std::shared_ptr<clsProfile> now = m_editor.Profile();
        if (answer != vbYes || !now || !platform::textEquals(now->Project, project) ||
            !platform::textEquals(now->WebSite, site))
            return;
        bool emptied = false;
        for (const auto& [name, was] : kept) {
            if (name == QLatin1String("Title") && m_editor.txtSiteTitle->text() == was)
                m_editor.txtSiteTitle->clear();
            else if (name == QLatin1String("Keywords") && platform::ui::typedText(m_editor.txtKeywords) == was)
                m_editor.txtKeywords->clear();
            else if (name == QLatin1String("Description") && platform::ui::typedText(m_editor.txtDescription) == was)
                m_editor.txtDescription->clear();
            else
                continue;
            emptied = true;
        }
        if (emptied)
            m_editor.setDirty(true);
    });
}

} // namespace vl
