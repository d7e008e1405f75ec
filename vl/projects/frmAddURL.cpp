/*
 * Runs a dialog that gathers web addresses from four sources into one ticked list. Each source
 * ends in AddListURL, which adds a missing scheme, refuses what is too long and drops duplicates.
 * Refused addresses wait in m_longURLs until the import ends with reportLongURLs. The web source
 * is asynchronous: cmdGetFromWeb_Click stores the settings of the request, raises m_bBusy and
 * connects; m_frmHttp_Completed later picks the links out of the page and lowers the flag.
 * RefreshControls turns that flag into button, progress bar and pointer states, so it must follow
 * each change of it.
 */
#include "vl/projects/frmAddURL.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabbedDialog.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/clsURL.h"
#include "vl/projects/frmDomainManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vl {

using namespace platform;
using namespace platform::ui;

namespace {

const QString kSection = QStringLiteral("frmAddURL");
constexpr int kHelpTopic = 180;
// A twip is 1/1440 inch, so at 96 dots per inch the list measures 560 by 180 pixels. InitURLList
// derives the column width from the same constant.
constexpr int kListWidthTwips = 8400;
constexpr int kListHeightTwips = 2700;

// An https address passes as well, since it begins with the same four letters; nothing after them
// is looked at.
bool beginsWithHttp(const QString& text) {
    return text.startsWith(QLatin1String("http"), Qt::CaseInsensitive);
}

// Cuts `text` before the first `c` and trims it.
QString cutAt(const QString& text, QChar c) {
    // A character that is absent gives -1 and keeps the whole text, so cuts for several characters
    // can be nested without testing for each first.
    const qsizetype at = text.indexOf(c);
    return platform::Trim(at < 0 ? text : text.left(at));
}

} // namespace

// Builds the whole window in code. The tabs are added in the order of their indexes, and
// sstAddURL_Click relies on the typed URL being on tab 0. Widgets come first, then the
// connections, then Form_Load, which uses both.
frmAddURL::frmAddURL(QWidget* parent)
    : ResultDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("Add URL"));

    sstAddURL = make<TabbedDialog>(this, "sstAddURL");

    // Tab 0: one typed URL.
    auto* page0 = new QWidget;
    lblAddURLText = wrappedLabel(page0, "lblAddURLText",
                                 QStringLiteral("This option allows you to add a single URL one by one manually. "
                                                "(http://www.yourdomain.com/index.html)"));
    lblEnterURL =
        make<QLabel>(page0, "lblEnterURL", QStringLiteral("Please enter your web site URL and click Add button:"));
    txtEnterURL = make<QLineEdit>(page0, "txtEnterURL", QStringLiteral("http://"));
    cmdAddEnterURL = button(page0, "cmdAddEnterURL", QStringLiteral("&Add"), QStringLiteral("Add a new URL"));
    auto* grid0 = new QGridLayout(page0);
    grid0->addWidget(lblAddURLText, 0, 0, 1, 2);
    grid0->addWidget(lblEnterURL, 1, 0, 1, 2);
    grid0->addWidget(txtEnterURL, 2, 0);
    grid0->addWidget(cmdAddEnterURL, 2, 1);
    grid0->setRowStretch(3, 1);
    sstAddURL->addTab(page0, QStringLiteral("Add URL"));

    // Tab 1: a text file of URLs.
    auto* page1 = new QWidget;
    lblImportText = wrappedLabel(page1, "lblImportText",
                                 QStringLiteral("This option allows you to import the web site URL from a text file. "
                                                "The URLs are stored in a text with one URL per line."));
    lblFileLocation =
        make<QLabel>(page1, "lblFileLocation",
                     QStringLiteral("Please select the file that contains the URL and click the Import button:"));
    txtFileLocation = make<QLineEdit>(page1, "txtFileLocation");
    cmdOpenFile = pictureButton(page1, "cmdOpenFile", QStyle::SP_DialogOpenButton, QStringLiteral("Browse a file"));
    cmdImport = button(page1, "cmdImport", QStringLiteral("&Import"), QStringLiteral("Import URLs from a file"));
    auto* grid1 = new QGridLayout(page1);
    grid1->addWidget(lblImportText, 0, 0, 1, 3);
    grid1->addWidget(lblFileLocation, 1, 0, 1, 3);
    grid1->addWidget(txtFileLocation, 2, 0);
    grid1->addWidget(cmdOpenFile, 2, 1);
    grid1->addWidget(cmdImport, 2, 2);
    grid1->setRowStretch(3, 1);
    sstAddURL->addTab(page1, QStringLiteral("Import From File"));

    // Tab 2: the links of one web page.
    auto* page2 = new QWidget;
    lblWebText =
        wrappedLabel(page2, "lblWebText",
                     QStringLiteral("This option allows you to retrieve all the URLs from your web site "
                                    "automatically. Simply enter your web site URL and click the 'Get' button:"));
    lblWebURL = make<QLabel>(page2, "lblWebURL", QStringLiteral("Website URL (http://www.yourdomain.com):"));
    txtWebURL = make<QLineEdit>(page2, "txtWebURL");
    lblFilterKeyword = make<QLabel>(page2, "lblFilterKeyword",
                                    QStringLiteral("Don't add URL which contains the words below (separat by \",\"):"));
    txtFilterKeyword = make<QLineEdit>(page2, "txtFilterKeyword");
    chkSomeDomain = make<QCheckBox>(page2, "chkSomeDomain", QStringLiteral("Get URLs from the same domain only"));
    chkSomeDomain->setChecked(true);
    cmdGetFromWeb = button(page2, "cmdGetFromWeb", QStringLiteral("&Get"), QStringLiteral("Get URLs from a web site"));
    prgProgress = make<QProgressBar>(page2, "prgProgress");
    // A request moves the bar to 1 and its answer moves it to 2; RefreshControls shows the bar
    // only while m_bBusy is set.
    prgProgress->setRange(0, 3);
    prgProgress->setTextVisible(false);
    auto* grid2 = new QGridLayout(page2);
    grid2->addWidget(lblWebText, 0, 0, 1, 2);
    grid2->addWidget(lblWebURL, 1, 0, 1, 2);
    grid2->addWidget(txtWebURL, 2, 0);
    grid2->addWidget(cmdGetFromWeb, 2, 1);
    grid2->addWidget(lblFilterKeyword, 3, 0, 1, 2);
    grid2->addWidget(txtFilterKeyword, 4, 0);
    grid2->addWidget(chkSomeDomain, 5, 0);
    grid2->addWidget(prgProgress, 5, 1);
    grid2->setRowStretch(6, 1);
    sstAddURL->addTab(page2, QStringLiteral("Import From Web"));

    // Tab 3: the web-page files of a local folder under a domain.
    auto* page3 = new QWidget;
    lblFolderText = wrappedLabel(
        page3, "lblFolderText",
        QStringLiteral("This option allows you to create web site URLs from a local folder with your specified "
                       "domain. Simply select a local folder which contains your HTML files and specify a domain name "
                       "to associate with your HTML file, then click the \"Get\" button."));
    lblDomain = make<QLabel>(page3, "lblDomain", QStringLiteral("Domain (www.yourdomain.com):"));
    txtDomain = make<QLineEdit>(page3, "txtDomain");
    lblFolder = make<QLabel>(page3, "lblFolder", QStringLiteral("Select a folder:"));
    txtFolder = make<QLineEdit>(page3, "txtFolder");
    cmdOpenFolder =
        pictureButton(page3, "cmdOpenFolder", QStyle::SP_DirOpenIcon, QStringLiteral("Open a local HTML file"));
    lblExtention = make<QLabel>(page3, "lblExtention", QStringLiteral("File extention:"));
    const QString types[] = {QStringLiteral(".HTML"), QStringLiteral(".ASP"), QStringLiteral(".CGI")};
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(lblExtention);
    // The index is the meaning of the box: cmdGetFromFolder_Click reads 0 as the HTML family, 1 as
    // ASP and 2 as CGI, so `types` must keep this order. Only the first starts ticked.
    for (int i = 0; i < 3; ++i) {
        chkExtention[i] = make<QCheckBox>(page3, "chkExtention", types[i], i);
        chkExtention[i]->setChecked(i == 0);
        typeRow->addWidget(chkExtention[i]);
    }
    typeRow->addStretch();
    chkSubDirectory = make<QCheckBox>(page3, "chkSubDirectory", QStringLiteral("Includes sub-directory"));
    cmdGetFromFolder = button(page3, "cmdGetFromFolder", QStringLiteral("&Create"),
                              QStringLiteral("Create URLs from a local folder with your specify domain"));
    auto* grid3 = new QGridLayout(page3);
    grid3->addWidget(lblFolderText, 0, 0, 1, 3);
    grid3->addWidget(lblDomain, 1, 0, 1, 3);
    grid3->addWidget(txtDomain, 2, 0, 1, 2);
    grid3->addWidget(lblFolder, 3, 0, 1, 3);
    grid3->addWidget(txtFolder, 4, 0);
    grid3->addWidget(cmdOpenFolder, 4, 1);
    grid3->addLayout(typeRow, 5, 0, 1, 3);
    grid3->addWidget(chkSubDirectory, 6, 0);
    grid3->addWidget(cmdGetFromFolder, 6, 2);
    grid3->setRowStretch(7, 1);
    sstAddURL->addTab(page3, QStringLiteral("Create From Folder"));

    lvwURLs = make<ListView>(this, "lvwURLs");
    lvwURLs->setCheckboxes(true);
    lvwURLs->setFixedSize(twipsToPixels(QSize(kListWidthTwips, kListHeightTwips)));
    // Lets eventFilter see the Delete key before the list does.
    lvwURLs->installEventFilter(this);

    // The help picture carries the word beside it: alone it read as an ornament, not a button.
    cmdHelp = pictureButton(this, "cmdHelp", QStyle::SP_DialogHelpButton, QStringLiteral("Help for adding URL"));
    cmdHelp->setText(QStringLiteral("Help"));
    cmdDomainManager =
        button(this, "cmdDomainManager", QStringLiteral("&Domain Manager"), QStringLiteral("Manage your domains"));
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdDomainManager);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sstAddURL);
    layout->addWidget(lvwURLs);
    layout->addLayout(buttons);
    // The dialog keeps to the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtEnterURL, &QLineEdit::textChanged, this, [this] { RefreshControls(); });
    connect(cmdAddEnterURL, &QPushButton::clicked, this, [this] { cmdAddEnterURL_Click(); });
    connect(cmdOpenFile, &QPushButton::clicked, this, [this] { cmdOpenFile_Click(); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    connect(cmdGetFromWeb, &QPushButton::clicked, this, [this] { cmdGetFromWeb_Click(); });
    connect(cmdOpenFolder, &QPushButton::clicked, this, [this] { cmdOpenFolder_Click(); });
    connect(cmdGetFromFolder, &QPushButton::clicked, this, [this] { cmdGetFromFolder_Click(); });
    connect(lvwURLs, &ListView::itemClick, this, [this](ListItem* item) { lvwURLs_Click(item); });
    connect(sstAddURL, &TabbedDialog::clicked, this, [this] { sstAddURL_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(cmdDomainManager, &QPushButton::clicked, this, [this] { cmdDomainManager_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { hideWithOk(); });
    setCancelButton(cmdCancel);

    // Last, because it fills and refreshes widgets that must all exist by now.
    Form_Load();
}

frmAddURL::~frmAddURL() {
    // A form deleted during a retrieval never gets to the RefreshControls call that would take the
    // hourglass away, so it is done here.
    if (m_bBusy)
        setMousePointer(vbDefault);
    releasePool();
}

void frmAddURL::releasePool() {
    if (!m_frmHttp)
        return;
    // The member is emptied before the object is handed over, so a second call finds null and
    // returns. The object was created without a parent, so Qt's parent-child deletion does not
    // cover it.
    ReleasePool(std::exchange(m_frmHttp, nullptr), this);
}

void frmAddURL::Form_Load() {
    InitURLList();
    txtWebURL->setText(m_DefultWebsite);
    txtFolder->setText(ProgramFolder());
    lvwURLs->setSorted(true);

    // Created once and used for each retrieval of this form; releasePool gives it up in the
    // destructor. The connection is made here, ahead of any Connect, so that no Completed is
    // missed.
    m_frmHttp = new frmHTTP;
    connect(m_frmHttp, &frmHTTP::Completed, this,
            [this](qint16 index, qint32 status, const QString& data) { m_frmHttp_Completed(index, status, data); });
    prgProgress->hide();

    sstAddURL->setTab(0);
    // Called by hand so that the Add button is the default from the start, whether or not setTab
    // reports a click.
    sstAddURL_Click();
    RefreshControls();
    // The language texts go in before the window is measured, and the window is measured before it
    // is centred; in another order the position would be worked out from an outdated size.
    g_oLanguage().LoadRes(this);
    adjustSize();
    CenterForm(this);
}

void frmAddURL::setDefultWebsite(const QString& url) {
    m_DefultWebsite = url;
    // The window is loaded as it is made, so the box takes the address whenever the caller sets it.
    txtWebURL->setText(url);
}

// Leaves the list with no rows and its single column, whatever it held before.
void frmAddURL::InitURLList() {
    lvwURLs->listItems().clear();
    lvwURLs->columnHeaders().clear();
    lvwURLs->columnHeaders().add(QStringLiteral("URLs"), QStringLiteral("URLs"), kListWidthTwips - 335);
}

// The result tells only whether the length was refused. An empty text and a duplicate both return
// true without adding a row, so blank lines in an imported file are passed over in silence and a
// typed duplicate still clears its box.
bool frmAddURL::AddListURL(const QString& url) {
    if (url.isEmpty())
        return true;
    const QString address = beginsWithHttp(url) ? url : QStringLiteral("http://") + url;
    // The profile would read it back cut and later save the cut one over it.
    if (!FitsProfileValue(address)) {
        m_longURLs << address;
        return false;
    }
    ListItems& rows = lvwURLs->listItems();
    // The profile keys its URLs without case, so two spellings of one URL would clash there.
    for (int row = 1; row <= rows.count(); ++row) {
        // Rows are numbered from 1. The scheme belongs to the key, so the http and the https form
        // of one address are two different rows.
        if (rows.item(row)->key().compare(address, Qt::CaseInsensitive) == 0)
            return true;
    }
    // The address is both key and text: the key serves the comparison above, the text is what
    // lvwURLs_Click and the caller read. A new row starts ticked, so it is taken unless the user
    // unticks it.
    if (ListItem* row = rows.tryAdd(address, address))
        row->setChecked(true);
    return true;
}

void frmAddURL::reportLongURLs() {
    if (m_longURLs.isEmpty())
        return;
    // Taking the list out first leaves the member empty before the message box opens, so the next
    // import starts its own count of refusals.
    const QStringList urls = std::exchange(m_longURLs, {});
    msgBox(g_oLanguage().LoadResMessage(kSection, QStringLiteral("Msg109"), LongURLsNotAdded(urls)), vbExclamation,
           windowTitle(), 0, this);
}

// Sets the controls from the typed text and m_bBusy alone, so it can be called at any time. While
// a page is on its way it keeps the hourglass up and the Get button disabled, even when typing on
// tab 0 triggers the call.
void frmAddURL::RefreshControls() {
    cmdAddEnterURL->setEnabled(!txtEnterURL->text().isEmpty());
    prgProgress->setVisible(m_bBusy);
    setMousePointer(m_bBusy ? vbHourglass : vbDefault);
    cmdGetFromWeb->setEnabled(!m_bBusy);
}

void frmAddURL::sstAddURL_Click() {
    // Enter presses Add only while the typed-URL tab is in front; on the other tabs the button
    // gives up its default state.
    cmdAddEnterURL->setDefault(sstAddURL->tab() == 0);
}

void frmAddURL::cmdAddEnterURL_Click() {
    // AddListURL has put a refused address into m_longURLs. It is reported right here, so the list
    // is emptied, or the next import would name this address again.
    if (!AddListURL(txtEnterURL->text())) {
        // The typed text stays in its box to be shortened.
        m_longURLs.clear();
        msgBox(g_oLanguage().LoadResMessage(
                   kSection, QStringLiteral("Msg108"),
                   QStringLiteral("The URL you entered is longer than %1 characters, which is more than a web site "
                                  "profile can hold. It was not added.")
                       .arg(kMaxProfileValue),
                   {kMaxProfileValue}),
               vbExclamation, windowTitle(), 0, this);
        return;
    }
    txtEnterURL->clear();
    RefreshControls();
}

void frmAddURL::cmdOpenFile_Click() {
    try {
        clsFileController controller;
        QString folder;
        const QString path = controller.GetFileName(0, QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"),
                                                    this, folder, QString(), QString(), 0, QString());
        // An empty path leaves the file chosen earlier in its box.
        if (!path.isEmpty())
            txtFileLocation->setText(path);
    } catch (const std::exception& error) {
        WriteErrorLog(QStringLiteral("frmAddURL_cmdOpenFile_click error: ") + QString::fromUtf8(error.what()));
    }
}

void frmAddURL::cmdImport_Click() {
    setMousePointer(vbHourglass);
    const QString file = txtFileLocation->text();
    // A folder's name fails isFile and is refused like a missing file. The pointer goes back to
    // normal before the message appears.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        setMousePointer(vbDefault);
        showMessage(QStringLiteral("Msg107"), QStringLiteral("InValid file location."));
        return;
    }
    QString error;
    const std::optional<QByteArray> bytes = platform::readFileBytes(file, &error);
    if (!bytes) {
        // A file that cannot be read is only logged; the list stays as it was.
        WriteErrorLog(QStringLiteral("frmAddURL error: ") + error);
    } else {
        for (const QString& line : platform::splitLines(platform::text::decodeFile(*bytes)))
            AddListURL(line);
    }
    setMousePointer(vbDefault);
    // One report for the whole file, after the pointer is back to normal, however many lines were
    // too long.
    reportLongURLs();
}

void frmAddURL::cmdGetFromWeb_Click() {
    if (m_bBusy)
        return;
    // The address is tested before any state changes, so an invalid one leaves the settings of the
    // last request, the progress bar and the flag alone.
    const QString url = txtWebURL->text();
    if (!IsValidURL(url)) {
        showMessage(QStringLiteral("Msg104"),
                    QStringLiteral("The URL you entered is invalid. Please enter a correct URL."));
        txtWebURL->setFocus();
        return;
    }
    try {
        // Kept for getURL, which resolves the relative links against this address and takes the
        // host to compare from it.
        m_sPageURL = url;
        // The links are chosen as the boxes say now, whatever they say when the page has come.
        m_sPageFilter = txtFilterKeyword->text();
        m_bPageSameDomain = chkSomeDomain->isChecked();
        prgProgress->setValue(1);
        m_frmHttp->setConnections(1);
        m_frmHttp->Load();
        // Raised ahead of Connect: a Completed that arrives inside that call lowers the flag, and
        // raising it afterwards would leave the Get button disabled with no answer still to come.
        m_bBusy = true;
        RefreshControls();
        // Completed may arrive before Connect returns (a request that cannot start).
        m_frmHttp->Connect(1, m_sPageURL, QStringLiteral("Get"));
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmAddURL_cmdGetFromWeb_click error: ") + error.description());
        // The request did not start, so the flag is lowered here to make the Get button usable
        // again.
        m_bBusy = false;
        RefreshControls();
    }
}

// Ends the retrieval begun by cmdGetFromWeb_Click, whether it worked or not. The links are listed
// first, then the controls are freed, and only then do the messages open, so no box appears under
// the hourglass.
void frmAddURL::m_frmHttp_Completed(qint16 index, qint32 status, const QString& data) {
    prgProgress->setValue(2);
    // Index 1 is the connection cmdGetFromWeb_Click asked for. An empty body or a status other
    // than 200 counts as no page, and nothing is listed from it.
    const bool page = !data.isEmpty() && index == 1 && status == 200;
    if (page)
        getURL(data);
    m_bBusy = false;
    RefreshControls();
    if (!page)
        showMessage(QStringLiteral("Msg106"), QStringLiteral("Invalid web site URL."));
    reportLongURLs();
}

// Scans the text for "href=" and does not parse the HTML. Each hit passes through the mailto test,
// MakeAbsoluteURL, the host test and the word filter, and what remains goes to AddListURL. On an
// exception the links listed so far stay, and the caller still lowers m_bBusy.
void frmAddURL::getURL(const QString& page) {
    static const QString kHref = QStringLiteral("href=");
    try {
        // The host of the page requested, not of whatever the page box holds by now: a click on a row
        // may have changed the box while the page was on its way.
        const QString pageHost = GetHostName(m_sPageURL);
        // An empty filter box splits into one empty word, which the test below has to ignore.
        const QStringList words = m_sPageFilter.split(u',');
        const bool sameDomain = m_bPageSameDomain;
        qsizetype at = platform::textIndexOf(page, kHref);
        while (at >= 0) {
            const qsizetype start = at + kHref.size();
            // The value runs to the end of the tag, further attributes included; MakeAbsoluteURL
            // cuts them off. With no ">" left, the scan stops, since the page breaks off inside a
            // tag.
            const qsizetype end = page.indexOf(u'>', start);
            if (end < 0)
                break;
            const QString value = page.mid(start, end - start);
            // The search moves on before the tests below, because each `continue` relies on `at`
            // already standing at the next hit; moved later, a skipped link would be found again
            // without end.
            at = platform::textIndexOf(page, kHref, end + 1);
            if (value.isEmpty() || value.contains(QLatin1String("mailto:"), Qt::CaseInsensitive))
                continue;
            const QString link = MakeAbsoluteURL(value, m_sPageURL);
            if (link.isEmpty())
                continue;
            // The host is taken from the resolved link, so a relative link counts as belonging to
            // the page's own site.
            if (sameDomain && !platform::textEquals(GetHostName(link), pageHost))
                continue;
            // One matching word is enough to drop the link. Empty words are skipped because every
            // text contains the empty string, and a filter such as "a,,b" would otherwise drop all
            // links.
            const bool filtered = std::any_of(words.begin(), words.end(), [&link](const QString& word) {
                return !word.isEmpty() && link.contains(word, Qt::CaseInsensitive);
            });
            if (!filtered)
                AddListURL(link);
        }
    } catch (const std::exception& error) {
        WriteErrorLog(QStringLiteral("frmAddURL_getURL_Error: ") + QString::fromUtf8(error.what()));
    }
}

// Works in two stages: it first isolates the address from the text of the tag, then joins it to
// the page's scheme, host or folder according to how it begins. The order of the tests matters, as
// "//" also begins with "/".
QString frmAddURL::MakeAbsoluteURL(const QString& link, const QString& pageURL) {
    // The attribute value: a quoted one ends at its closing quote, single or double; an unquoted one at
    // the first blank or line break.
    QString value = platform::Trim(link);
    // For a link text of "a.html" class="x" the opening quote is removed and the cut falls at the
    // next quote of the same kind, which leaves a.html.
    if (value.startsWith(u'"') || value.startsWith(u'\'')) {
        const QChar quote = value.front();
        value.remove(0, 1);
        value = cutAt(value, quote);
    }
    // For an unquoted a.html class=x the cut at the blank leaves a.html.
    value = cutAt(cutAt(cutAt(value, u' '), u'\r'), u'\n');
    // Removes a quote left at the end of a value that did not open with one.
    if (value.endsWith(u'"') || value.endsWith(u'\'')) {
        value.chop(1);
        value = platform::Trim(value);
    }

    if (beginsWithHttp(value))
        return value;

    // The page's own scheme: a page fetched over https links to https addresses.
    const qsizetype schemeEnd = pageURL.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd > 0 ? pageURL.left(schemeEnd) : QStringLiteral("http");
    const QString root = scheme + QStringLiteral("://") + GetHostName(pageURL);
    const QString folder = scheme + QStringLiteral("://") + GetBaseURL(pageURL) + u'/';

    if (value.startsWith(QLatin1String("//")))
        return scheme + u':' + value;
    if (value.startsWith(u'/'))
        return root + value;
    // "./x" is "x": both name a file in the page's own folder.
    if (value.startsWith(QLatin1String("./")))
        return folder + value.mid(2);
    if (!value.startsWith(QLatin1String("../")))
        return folder + value;

    // Each "../" climbs one folder above the page's folder, never above the site's root.
    static const QString kUp = QStringLiteral("../");
    // The number of climbs and the part after the last "../" are taken separately: "../../q.html"
    // gives 2 and "q.html".
    const qsizetype ups = value.count(kUp);
    const QString rest = value.mid(value.lastIndexOf(kUp) + kUp.size());
    QString page = pageURL;
    // Slashes in a query or a fragment are not folders, so both are cut off before slashes are
    // counted.
    for (const QChar end : {u'?', u'#'}) {
        const qsizetype at = page.indexOf(end);
        if (at >= 0)
            page.truncate(at);
    }
    // The search starts behind the "://", whose own slashes would otherwise pass for the start of
    // the path. A page address without a path has nothing to climb, so the rest goes straight
    // under the root.
    const qsizetype pathStart = schemeEnd > 0 ? page.indexOf(u'/', schemeEnd + 3) : page.indexOf(u'/');
    if (pathStart < 0)
        return root + u'/' + rest;
    // The default when the slashes run out: the cut stays at the start of the path, which is the
    // site's root.
    qsizetype cut = pathStart;
    qsizetype passed = 0;
    for (qsizetype i = page.size() - 1; i >= pathStart; --i) {
        if (page.at(i) == u'/' && ++passed == ups + 1) {
            cut = i;
            break;
        }
    }
    return page.left(cut) + u'/' + rest;
}

void frmAddURL::cmdOpenFolder_Click() {
    clsFileController controller;
    txtFolder->setText(controller.SelectFold(this, QStringLiteral("Select a folder.")));
}

void frmAddURL::cmdGetFromFolder_Click() {
    const QString domainText = txtDomain->text();
    // A domain needs at least one dot; an empty box and a name without a dot get different
    // messages.
    if (domainText.isEmpty() || !domainText.contains(u'.')) {
        if (domainText.isEmpty())
            showMessage(
                QStringLiteral("Msg101"),
                QStringLiteral("Please specify a domain name that you want to merge with your local HTML file."));
        else
            showMessage(QStringLiteral("Msg102"),
                        QStringLiteral("The domain name you entered is invalid. Please enter a correct domain name."));
        txtDomain->setFocus();
        return;
    }
    const QString folder = txtFolder->text();
    // A folder is mapped; a file's name is as wrong here as a missing one.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showMessage(QStringLiteral("Msg103"),
                    QStringLiteral("Invalid path name. Please specify a correct path and try again."));
        txtFolder->setFocus();
        return;
    }

    QString domain = beginsWithHttp(domainText) ? domainText : QStringLiteral("http://") + domainText;
    if (!domain.endsWith(u'/'))
        domain += u'/';
    QStringList patterns;
    // A pattern has to match the whole name, so "*.htm" does not cover "x.html" and each ending
    // needs its own entry.
    if (chkExtention[0]->isChecked())
        patterns << QStringLiteral("*.htm") << QStringLiteral("*.html") << QStringLiteral("*.shtml");
    if (chkExtention[1]->isChecked())
        patterns << QStringLiteral("*.asp");
    if (chkExtention[2]->isChecked())
        patterns << QStringLiteral("*.cgi");

    QString current;
    try {
        // `current` follows the folder being read, so that the log entry below can name the one
        // that failed.
        current = folder;
        AddFolderFiles(folder, domain, QString(), patterns);
        if (chkSubDirectory->isChecked()) {
            const QDir dir(folder);
            // Only the folders directly inside the chosen one are visited, not the ones below
            // them; each name becomes one segment of the URL.
            for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
                current = dir.filePath(sub);
                AddFolderFiles(current, domain, sub, patterns);
            }
        }
    } catch (const std::exception& error) {
        // A folder that cannot be read ends the loop, and the folders after it are not visited.
        // URLs listed before stay, and the report below still covers them.
        WriteErrorLog(QStringLiteral("AddURL_Error: ") + QString::fromUtf8(error.what()) +
                      QStringLiteral("\r\nFolder: ") + current);
    }
    reportLongURLs();
}

void frmAddURL::AddFolderFiles(const QString& folder, const QString& domain, const QString& segment,
                               const QStringList& patterns) {
    // With no file type ticked there is nothing to list.
    if (patterns.isEmpty())
        return;
    const QDir dir(folder);
    // Thrown because entryList gives just an empty list for an unreadable folder, which would look
    // like a folder without pages.
    if (!dir.isReadable())
        throw platform::RuntimeError(platform::errors::PathFileAccessError);
    const QString prefix = segment.isEmpty() ? domain : domain + segment + u'/';
    // The patterns match without case, as the file types are named in capitals.
    for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase))
        AddListURL(prefix + name);
}

void frmAddURL::lvwURLs_Click(ListItem* /*item*/) {
    if (lvwURLs->listItems().count() == 0)
        return;
    // Copies the row into the page box of the web tab, ready to be searched for links. With no row
    // selected the box keeps its text.
    if (const ListItem* selected = lvwURLs->selectedItem())
        txtWebURL->setText(selected->text());
}

bool frmAddURL::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvwURLs && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedURLs(lvwURLs);
        // Reports the key as handled, so the list itself does not act on it too. Other keys and
        // events go on to the base class.
        return true;
    }
    return ResultDialog::eventFilter(watched, event);
}

void frmAddURL::cmdHelp_Click() {
    Help::showTopic(kHelpTopic);
}

void frmAddURL::cmdDomainManager_Click() {
    frmDomainManager manager(this);
    // The mode has to be set before exec, which returns only when the manager is closed.
    manager.SetAddMode();
    manager.exec();
}

void frmAddURL::done(int result) {
    // Written at each closing, so the flag describes the latest one even when the same form is
    // shown again.
    m_bCancelled = result != QDialog::Accepted;
    ResultDialog::done(result);
}

// Shared by the notices whose text is fixed; `text` is the English wording that goes along with
// the language key.
void frmAddURL::showMessage(const QString& key, const QString& text) {
    msgBox(g_oLanguage().LoadResMessage(kSection, key, text), vbInformation, windowTitle(), 0, this);
}

} // namespace vl
