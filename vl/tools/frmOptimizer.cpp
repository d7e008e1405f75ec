/*
 * Fetches or reads a web page, has it analysed for a keyword, saves a report and a highlighted
 * copy in the profile's folder and shows both in an embedded browser under tabs. A click starts a
 * short timer that runs Optimize; a local file goes straight on to OptimizePage, a web address by
 * way of m_frmHttp_Completed and fetchCompleted. A Request travels with the run, because pending
 * events are let through and the profile may be renamed, deleted or left meanwhile; followProfile
 * and requestShown settle where the files go and whether they are shown. EndOptimize brings the
 * button, pointer and progress bar back to idle.
 */
#include "vl/tools/frmOptimizer.h"

#include "platform/Conversion.h"
#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TitleLabel.h"
#include "platform/web/Browsers.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/foundation/ProjectList.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/frmProfile.h"
#include "vl/tools/OptimizerReport.h"
#include "vl/tools/PageFile.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>

namespace vl {

using namespace platform::ui;
using platform::describe;

namespace {

// Section under which message() and ReadFailureText look up this window's texts.
const QString kSection = QStringLiteral("frmOptimizer");
constexpr int kHelpTopic = 300;
// Steps of a run on the main window's bar: OptimizePage reports 2 at its start, ComposeReport
// reports its own steps, then come 15 and 16. HighlightPage brings a maximum of its own.
constexpr int kProgressMax = 16;

// Design measures in twips.
constexpr int kTitleHeight = 330;
constexpr int kCornerWidth = 450;
constexpr int kSplitterWidth = 45;
constexpr int kRow1 = 450;
constexpr int kRow2 = 870;
// Leaves 135 twips free under the keyword row, whose box ends at 870 + 315 = 1185.
constexpr int kTabTop = 1320;
constexpr int kPictureWidth = 330;

// A label has no clicked signal, so the parent filters its events: a picture made here does
// nothing until eventFilter of the parent handles it by its pointer.
QLabel* picture(QWidget* parent, const QString& name, const QString& text, const QString& toolTip) {
    auto* label = make<QLabel>(parent, name, text);
    label->setAlignment(Qt::AlignCenter);
    label->setToolTip(toolTip);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(parent);
    return label;
}

// The two pictures of a browser button: enabled and disabled.
void setButtonLook(QLabel* button, bool enabled) {
    // Shows the state only; whether Back or Forward moves is decided in eventFilter by
    // m_bCanGoBack and m_bCanGoForward, which are set along with this.
    button->setEnabled(enabled);
}

} // namespace

frmOptimizer::frmOptimizer(platform::web::WebBrowser* browser, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmOptimizer"));
    // Must be set before buildControls, which makes the browser a child of this window. From then
    // on Qt deletes it with the window, also when the caller passed it in.
    wbsOptimizer = browser ? browser : platform::web::makeWebBrowser();
    // Comes before resize and Form_Load, since resizeEvent places the controls and Form_Load
    // writes texts into them.
    buildControls();
    resize(twipsToPixels(QSize(11400, 7800)));
    Form_Load();
}

frmOptimizer::~frmOptimizer() {
    Form_Unload();
}

void frmOptimizer::buildControls() {
    imgCorner = make<QLabel>(this, QStringLiteral("imgCorner"));
    imgCorner->setAutoFillBackground(true);
    imgCorner->setBackgroundRole(QPalette::Highlight);
    imgTitleBar = make<QLabel>(this, QStringLiteral("imgTitleBar"));
    imgTitleBar->setAutoFillBackground(true);
    imgTitleBar->setBackgroundRole(QPalette::Highlight);
    lblFormTitle = make<platform::ui::TitleLabel>(this, QStringLiteral("lblFormTitle"));
    lblFormTitle->setForegroundRole(QPalette::HighlightedText);
    // The title carries the profile's name; as plain text a name such as "<b>shop" is shown as
    // typed and not taken for markup.
    lblFormTitle->setTextFormat(Qt::PlainText);
    imgHelp = picture(this, QStringLiteral("imgHelp"), QStringLiteral("?"), {});
    imgHelp->setForegroundRole(QPalette::HighlightedText);
    cmdHelp = make<QPushButton>(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    cmdHelp->setFocusPolicy(Qt::NoFocus);
    picSpliterViewer = make<QFrame>(this, QStringLiteral("picSpliterViewer"));
    picSpliterViewer->setAutoFillBackground(true);
    picSpliterViewer->setBackgroundRole(QPalette::Shadow);

    lblURL = make<QLabel>(this, QStringLiteral("lblURL"), QStringLiteral("URL:"));
    cboURL = make<QComboBox>(this, QStringLiteral("cboURL"));
    cboURL->setEditable(true);
    cmdFileLocation = pictureButton(this, QStringLiteral("cmdFileLocation"), QStyle::SP_DirOpenIcon,
                                    QStringLiteral("Open a local HTML file on your PC for renovation"));
    cmdOptimize = make<QPushButton>(this, QStringLiteral("cmdOptimize"), QStringLiteral("&Optimize"));
    cmdOptimize->setToolTip(QStringLiteral("Optimize your web site"));
    lblKeywords = make<QLabel>(this, QStringLiteral("lblKeywords"), QStringLiteral("Keyword:"));
    cboKeywords = make<QComboBox>(this, QStringLiteral("cboKeywords"));
    cboKeywords->setEditable(true);
    imgBack = picture(this, QStringLiteral("imgBack"), QStringLiteral("<"), QStringLiteral("Back to previous page"));
    imgForward =
        picture(this, QStringLiteral("imgForward"), QStringLiteral(">"), QStringLiteral("Forward to next page"));
    setButtonLook(imgBack, false);
    setButtonLook(imgForward, false);

    tbsOptimizer = make<TabStrip>(this, QStringLiteral("tbsOptimizer"));
    // The order of the tabs fixes their numbers, counted from 1: tbsOptimizer_Click switches on 1,
    // 2 and 3, and forgetOtherReport and OptimizePage compare with them. A tab put in between
    // means changing all of these.
    tbsOptimizer->addTab({}, QStringLiteral("Optimizer"));
    tbsOptimizer->addTab({}, QStringLiteral("Highlight"));
    tbsOptimizer->addTab({}, QStringLiteral("Tips"));
    wbsOptimizer->setParent(this);
    wbsOptimizer->setObjectName(QStringLiteral("wbsOptimizer"));
    // The report and the highlight page are local files; the highlight page is a copy of someone's page:
    // shown without its scripts and without reach into other local files.
    wbsOptimizer->SetLocalFiles(true);
    using Setting = platform::web::WebBrowser::PageSetting;
    // Scripts is switched again for each page by setPageScripts; the other three keep the value
    // given here.
    for (Setting setting :
         {Setting::Scripts, Setting::LocalPagesReadFiles, Setting::LocalPagesReachTheWeb, Setting::Plugins})
        wbsOptimizer->SetPageSetting(setting, false);

    // Lets the click return before the run starts. A second click within the 300 ms starts the
    // wait anew, so the two give one run and not a run followed by its cancelling.
    tmrResume = new QTimer(this);
    tmrResume->setObjectName(QStringLiteral("tmrResume"));
    tmrResume->setInterval(300);
    tmrResume->setSingleShot(true);

    connect(cmdOptimize, &QPushButton::clicked, this, [this] { cmdOptimize_Click(); });
    connect(tmrResume, &QTimer::timeout, this, [this] { Optimize(); });
    connect(cmdFileLocation, &QPushButton::clicked, this, [this] { cmdFileLocation_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(tbsOptimizer, &TabStrip::clicked, this, [this] { tbsOptimizer_Click(); });
    // Back and Forward move between local files and the tips as well: each page gets its own setting.
    connect(wbsOptimizer, &platform::web::WebBrowser::BeforeNavigate2, this,
            [this](const QString& url, bool*) { setPageScripts(!QUrl(url).isLocalFile()); });
    // The browser reports here whether its history has a page in either direction. The flags are
    // kept because eventFilter needs them when a picture is clicked.
    connect(wbsOptimizer, &platform::web::WebBrowser::CommandStateChange, this, [this](int command, bool enable) {
        if (command == platform::web::CSC_NAVIGATEFORWARD) {
            m_bCanGoForward = enable;
            setButtonLook(imgForward, enable);
        } else if (command == platform::web::CSC_NAVIGATEBACK) {
            m_bCanGoBack = enable;
            setButtonLook(imgBack, enable);
        }
    });
}

void frmOptimizer::Form_Load() {
    try {
        lblFormTitle->setText(QStringLiteral(" Web Site Optimizer"));
        wbsOptimizer->Navigate(QStringLiteral("about:blank"));
        m_asColor = HighlightColours();
        // The controls were built with English texts; another language replaces them here. The
        // title texts set in code come from message() instead.
        if (!g_oLanguage().isEnglish())
            g_oLanguage().LoadRes(this);
        // Kept apart from the label: it is the title of the message boxes and the part before " -
        // " when ProfileRenamed adds the profile's name.
        m_sFormTitle = message(QStringLiteral("Msg101"), QStringLiteral("Web Site Optimizer"));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmOptimizer_Load_Error: ") + describe(e));
        msgBox(QStringLiteral("frmOptimizer_Load_Error: ") + describe(e), platform::vbOKOnly);
    }
}

void frmOptimizer::Form_Unload() {
    releaseHttp();
    m_oProfile.reset();
}

void frmOptimizer::releaseHttp() {
    if (!m_frmHttp)
        return;
    frmHTTP* pool = m_frmHttp;
    // Cleared before the pool is handed on, so a call that comes back into releaseHttp meanwhile
    // finds nothing left to release.
    m_frmHttp.clear();
    ReleasePool(pool, this);
}

void frmOptimizer::Prepare() {
    // Runs before the test for a profile, so that a window left without one does not go on showing
    // the report of the profile before.
    forgetOtherReport();
    if (!m_oProfile || m_oProfile->WebSite.isEmpty() || m_oProfile->Project.isEmpty())
        return;
    cboKeywords->clear();
    cboURL->clear();
    // "shoes, red shoes" becomes the entries "shoes" and "red shoes", with the first one chosen as
    // the keyword of the next run.
    if (!m_oProfile->Keywords.isEmpty()) {
        for (const QString& keyword : m_oProfile->Keywords.split(u','))
            cboKeywords->addItem(keyword.trimmed());
        cboKeywords->setCurrentIndex(0);
    }
    if (const auto& urls = m_oProfile->URL)
        for (const clsURL& url : *urls)
            cboURL->addItem(url.URL());
    // Filling an empty combo box selects its first entry; this takes the selection back, so the
    // address box starts empty and the user picks or types the page. Optimize asks for an address
    // when it is still empty.
    cboURL->setCurrentIndex(-1);
    ProfileRenamed();
}

void frmOptimizer::ProfileRenamed() {
    if (m_oProfile && !m_oProfile->WebSite.isEmpty() && !m_oProfile->Project.isEmpty())
        lblFormTitle->setText(m_sFormTitle + QStringLiteral(" - ") + m_oProfile->WebSite);
    // The rename moved the shown report's folder with it: the tabs find the two files where they are now.
    if (m_sReportFile.isEmpty())
        return;
    // A copy is followed, and m_reportRequest is replaced only together with both paths. When the
    // method returns early the old names and their rename count stay paired, so the next call can
    // follow the same renames from there.
    Request shown = m_reportRequest;
    if (!followProfile(shown) || !requestShown(shown) ||
        (shown.project == m_reportRequest.project && shown.webSite == m_reportRequest.webSite))
        return;
    // Only the folder changes, the file names stay. With project "Shop" and profile "Old" renamed
    // to "New", the path is built anew from the folder of Shop and New plus the old file name.
    const QString folder = ReportFolder(ProgramFolder(), shown.project, shown.webSite);
    m_sReportFile = folder + QFileInfo(m_sReportFile).fileName();
    if (!m_sHilightFile.isEmpty())
        m_sHilightFile = folder + QFileInfo(m_sHilightFile).fileName();
    m_reportRequest = shown;
}

void frmOptimizer::MoveSpliter(int x) {
    // `x` is in twips: 3000 puts the bar at 3000 - 2 * 45 = 2910. The place is remembered because
    // resizeEvent positions the bar again at each change of size.
    m_splitLeft = x - 2 * kSplitterWidth;
    picSpliterViewer->move(twipsToPixels(m_splitLeft), picSpliterViewer->y());
}

// ---- Texts and the main window ------------------------------------------------------------------------

QString frmOptimizer::message(const QString& key, const QString& english, const QStringList& values) const {
    return g_oLanguage().LoadResMessage(kSection, key, english, values);
}

void frmOptimizer::showMessage(const QString& prompt) const {
    msgBox(prompt, platform::vbInformation, m_sFormTitle);
}

// Climbs the parents to the main window. The host is an interface beside QWidget, hence the
// dynamic_cast. Without such a parent the result is null, which callers must test before use.
ProfileEditorHost* frmOptimizer::host() const {
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* found = dynamic_cast<ProfileEditorHost*>(widget))
            return found;
    return nullptr;
}

// Lets pending events run, with or without a host. After a call the profile, the selected tab and
// the boxes may have changed, so code that relies on them must look again, as OptimizePage does.
void frmOptimizer::progress(int value) const {
    if (ProfileEditorHost* main = host())
        main->showProgress(0, kProgressMax, value);
    platform::doEvents();
}

// ---- The run ------------------------------------------------------------------------------------------

void frmOptimizer::cmdOptimize_Click() {
    try {
        tmrResume->start();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("cmdOptimize_Error: ") + describe(e));
    }
}

// Freezes what the run is about at its start; the boxes and the profile may change while the page
// is fetched. The rename count marks the moment from which followProfile has to apply renames.
// Without a profile, project and web site stay empty.
frmOptimizer::Request frmOptimizer::currentRequest() const {
    Request request;
    request.urlBox = cboURL->currentText();
    request.keyword = cboKeywords->currentText();
    if (m_oProfile) {
        request.project = m_oProfile->Project;
        request.webSite = m_oProfile->WebSite;
    }
    request.renames = ItemRenameCount();
    return request;
}

// Brings the request's project and profile names up to date in place and tells whether that
// profile still exists. The names are updated even when the answer is false, so a message can name
// the profile as it was called last.
bool frmOptimizer::followProfile(Request& request) {
    // A run without a named profile has no profile to follow, nor one that could be gone.
    if (request.project.isEmpty() || request.webSite.isEmpty())
        return true;
    // For "Shop/Old" renamed to "Shop/New" since the request's count, this gives "Shop/New". The
    // count is then moved up to now together with the names; left at the old value, the next call
    // would apply the same renames to names that already have them.
    const QString now = RenamedItemPath(request.project + u'/' + request.webSite, request.renames);
    request.renames = ItemRenameCount();
    // Names hold no "/": the first one parts the project from the profile.
    const qsizetype slash = now.indexOf(u'/');
    request.project = now.left(slash);
    request.webSite = now.mid(slash + 1);
    QString error;
    const std::optional<ProjectList> list = ProjectList::load(g_sProjectFile, &error);
    // A list that cannot be read says nothing about the profile: its own folder does.
    if (!list)
        return QFileInfo(ProgramFolder() + QStringLiteral("Projects/") + now).isDir();
    for (const ProjectListEntry& project : list->projects)
        if (project.name == request.project && project.profiles.contains(request.webSite))
            return true;
    return false;
}

void frmOptimizer::forgetOtherReport() {
    if (m_sReportFile.isEmpty() && m_sHilightFile.isEmpty())
        return;
    // Followed on a copy, as the shown report may belong to the same profile under a new name;
    // coming back to that profile keeps its report.
    Request shown = m_reportRequest;
    if (followProfile(shown) && requestShown(shown))
        return;
    m_sReportFile.clear();
    m_sHilightFile.clear();
    // Tabs 1 and 2 would go on showing the forgotten files, so they are blanked. The Tips tab does
    // not depend on the profile and is left alone.
    if (tbsOptimizer->selectedIndex() == 1 || tbsOptimizer->selectedIndex() == 2)
        showFile({});
}

// Profiles are told apart by their project and name, as the main window's tree does: the window gets a
// new record of the same profile each time the user comes back to it.
bool frmOptimizer::requestShown(const Request& request) const {
    // Without a profile both names are empty, so a run started without one still counts as shown
    // while the window has none.
    const QString project = m_oProfile ? m_oProfile->Project : QString();
    const QString webSite = m_oProfile ? m_oProfile->WebSite : QString();
    return platform::textEquals(project, request.project) && platform::textEquals(webSite, request.webSite);
}

void frmOptimizer::Optimize() {
    // One button serves three states: with a reply waiting to be handled the call does nothing,
    // during a fetch it cancels, otherwise it starts a run with the values taken here.
    const Request request = currentRequest();
    const QString& entered = request.urlBox;
    try {
        // The fetch has ended and its outcome comes next: there is nothing left to cancel, and the next run
        // waits for this one's end.
        if (m_bReplyPending)
            return;
        if (m_bOptimizing) {
            // Stays disabled until EndOptimize, so that a second click cannot ask for the
            // cancelling again while the fetch winds down.
            cmdOptimize->setEnabled(false);
            if (m_frmHttp)
                m_frmHttp->Disconnect();
            return;
        }
        if (entered.isEmpty()) {
            showMessage(
                message(QStringLiteral("Msg102"), QStringLiteral("Please enter a web site URL or a valid local "
                                                                 "HTML file you want to optimize and try again.")));
            return;
        }
        ProfileEditorHost* main = host();
        if (main)
            main->showProgress(0, kProgressMax, 0);
        if (!IsLocalPagePath(entered)) {
            if (main)
                main->setStatusText(message(QStringLiteral("Cap103"),
                                            QStringLiteral("Connecting to : ") + entered + QStringLiteral(" ...."),
                                            {entered}));
            cmdOptimize->setText(message(QStringLiteral("Cap106"), QStringLiteral("&Cancel")));
            // From here on the next click on the button means Cancel. Only a fetch sets this; a
            // run on a local page disables the button instead.
            m_bOptimizing = true;
            platform::setMousePointer(platform::vbHourglass);
            releaseHttp();
            // Set before Connect, since m_frmHttp_Completed takes the request of the run from here
            // and not from the boxes.
            m_request = request;
            auto* pool = new frmHTTP(this);
            m_frmHttp = pool;
            // Both signals are connected before Connect is called, so an outcome reported early is
            // not missed.
            connect(pool, &frmHTTP::Completed, this, [this](qint16 index, qint32 status, const QString& data) {
                m_frmHttp_Completed(index, status, data);
            });
            connect(pool, &frmHTTP::Cancelled, this, [this] { EndOptimize(); });
            pool->setConnections(1);
            pool->Load();
            pool->Connect(1, entered, QStringLiteral("Get"), {});
            return;
        }
        // A local page is read, never fetched.
        const QString path = LocalPagePath(entered);
        const PageRead read = ReadPageFile(path);
        if (read.error == PageReadError::NotFound) {
            showMessage(message(QStringLiteral("Msg103"),
                                QStringLiteral("Invalid path or file name for your local HTML file, please specify a "
                                               "valid HTML file and try again.")));
            EndOptimize();
            return;
        }
        if (read.error != PageReadError::None) {
            const QString reason = ReadFailureText(LanguageSection(kSection), read.error);
            showMessage(
                message(QStringLiteral("Msg111"),
                        QStringLiteral("The page '") + path + QStringLiteral("' cannot be opened: ") + reason + u'.',
                        {path, reason}));
            EndOptimize();
            return;
        }
        platform::setMousePointer(platform::vbHourglass);
        // A local run has no Cancel, and OptimizePage lets events through while it works. The
        // disabled button keeps a click from starting a second run inside the first; EndOptimize
        // enables it again.
        cmdOptimize->setEnabled(false);
        // Kept for OptimizePage, which writes the highlighted copy in the charset the page came
        // in.
        m_pageCharset = read.charset;
        OptimizePage(request, DecodePage(read.bytes, read.charset));
    } catch (const std::exception& e) {
        platform::setMousePointer(platform::vbDefault);
        WriteErrorLog(QStringLiteral("Optimizer_Error: ") + describe(e) + QStringLiteral(" - ") + entered);
        EndOptimize();
    }
}

void frmOptimizer::m_frmHttp_Completed(qint16, qint32 status, const QString& data) {
    // Handled once the pool's callback has returned: the handling shows boxes and lets pending events run.
    // Meanwhile the run goes on, with nothing to cancel.
    m_bReplyPending = true;
    cmdOptimize->setEnabled(false);
    // The request, status and data are copied, because the pool's data and m_request need not last
    // until the timer fires. With the window as context, the call is dropped when the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this, request = m_request, status, data] {
        m_bReplyPending = false;
        fetchCompleted(request, status, data);
    });
}

void frmOptimizer::fetchCompleted(const Request& request, qint32 status, const QString& data) {
    try {
        if (ProfileEditorHost* main = host())
            main->setStatusText({});
        // A reply with status 200 but no content is no page to judge: it falls through to the last
        // branch and is reported as a failure.
        if (status == 200 && !data.isEmpty()) {
            // The reply came decoded through the text table. A binary reply or a page in a character set not
            // read here is not judged; the page's own charset is kept for what is written back into it.
            const QByteArray bytes = platform::text::encode(data);
            PageCharset charset = PageCharset::Western;
            const PageReadError problem = CheckPageBytes(bytes, &charset);
            if (problem == PageReadError::None) {
                m_pageCharset = charset;
                OptimizePage(request, DecodePage(bytes, PageCharset::Utf8));
                // OptimizePage ends the run itself on each of its ways out, so the EndOptimize at
                // the bottom is for the other outcomes.
                return;
            }
            const QString entered = request.urlBox;
            const QString reason = ReadFailureText(LanguageSection(kSection), problem);
            showRunMessage(request, message(QStringLiteral("Msg111"),
                                            QStringLiteral("The page '") + entered +
                                                QStringLiteral("' cannot be opened: ") + reason + u'.',
                                            {entered, reason}));
        } else if (status == frmHTTP::kCancelEmpty) {
            // The user cancelled: nothing failed that a message should tell.
        } else if (status >= 300 && status <= 399) {
            showRunMessage(request, message(QStringLiteral("Msg105"),
                                            QStringLiteral("Your web site is re-directed to another location. Please "
                                                           "enter the direct URL to optimize your web page.")));
        } else {
            // The same words for every failure, then what the program knows of this one.
            const QString reason = frmHTTP::FailureText(status, data);
            showRunMessage(request,
                           message(QStringLiteral("Msg104"), QStringLiteral("Unable to connect to your web site. "
                                                                            "Please verify your web site URL or "
                                                                            "Internet connection then try again.")) +
                               QStringLiteral("\r\n\r\n") +
                               message(QStringLiteral("Msg112"), QStringLiteral("Reason: %1.").arg(reason), {reason}));
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("Module: Optimizer m_frmHttp_Completed error ") + describe(e));
    }
    EndOptimize();
}

void frmOptimizer::showRunMessage(const Request& request, const QString& prompt) {
    // The user may have moved to another profile while the page was fetched. The box then carries
    // the name of the profile the run belongs to, for example "Web Site Optimizer - Shop". A run
    // without a profile, or one whose profile is gone, gets the plain title.
    Request asked = request;
    const bool known = followProfile(asked);
    const bool elsewhere = known && !asked.webSite.isEmpty() && !requestShown(asked);
    msgBox(prompt, platform::vbInformation,
           elsewhere ? m_sFormTitle + QStringLiteral(" - ") + asked.webSite : m_sFormTitle);
}

// Analyses the page, composes both files in memory and writes them only after that, so a profile
// deleted during the work gets no folder made for it. The profile is followed twice: before the
// work, and again after the steps that let events run.
void frmOptimizer::OptimizePage(const Request& asked, const QString& page) {
    // The profile may have been renamed while the page was fetched: the report goes where it is now. One
    // deleted meanwhile gets nothing written for it, and that is said.
    Request request = asked;
    const auto sayGone = [this](const Request& gone) {
        EndOptimize();
        const QString said =
            message(QStringLiteral("Msg119"),
                    QStringLiteral("The web site profile '") + gone.webSite + QStringLiteral("' of the project '") +
                        gone.project + QStringLiteral("' no longer exists, so the report on ") + gone.urlBox +
                        QStringLiteral(" is not saved."),
                    {gone.webSite, gone.project, gone.urlBox});
        // Said once the reply's own handling is over.
        QTimer::singleShot(0, this, [this, said] { showMessage(said); });
    };
    if (!followProfile(request)) {
        sayGone(request);
        return;
    }
    QString reportPath;
    QString hilightPath;
    bool saved = false;
    bool shown = false;
    try {
        platform::setMousePointer(platform::vbHourglass);
        progress(2);
        clsPreference preference;
        preference.GetSettings();
        const QString& urlBox = request.urlBox;
        const QString& keyword = request.keyword;
        const QString address = ReportAddress(urlBox);
        ReportIdentity identity;
        identity.LogoURL = preference.LogoURL();
        identity.LogoPosition = preference.LogoPosition();
        identity.WebSite = preference.WebSite();
        identity.CompanyName = preference.CompanyName();
        identity.Email = preference.Email();
        identity.ReporterName = preference.ReporterName();
        identity.DealerURL = g_oRegister().DealerURL();
        identity.DealerEmail = g_oRegister().DealerEmail();
        if (ProfileEditorHost* main = host())
            main->setStatusText(
                message(QStringLiteral("Cap104"), QStringLiteral("Please wait while optimizing your web page ...")));
        // Loaded once and given to both the analysis and the report, so that the two judge the
        // page by the same settings.
        const OptimizerSettings settings = OptimizerSettings::load();
        const PageAnalysis analysis(page, urlBox, keyword, settings);
        const QString report = ComposeReport(analysis, address, identity, QDate::currentDate(), settings,
                                             [this](int value) { progress(value); });
        progress(15);
        // Empty when the highlighting failed; the report is then written without a highlighted
        // copy.
        const std::optional<QString> marked = HighlightPage(request, page);
        progress(16);

        // Making the two pages let pending events through: the profile may have been renamed, deleted or
        // left for another meanwhile. The files go to it as it is now, and are shown only while it is; from
        // here to the showing nothing lets events through.
        if (!followProfile(request)) {
            sayGone(request);
            return;
        }
        // Decided before the writing and used after it; this holds because no events run in
        // between. A call to progress() or a message box put between them would make the value
        // stale.
        shown = requestShown(request);
        const QString folder = ReportFolder(ProgramFolder(), request.project, request.webSite);
        // mkpath also succeeds when the folder is there already, so a failure means that it could
        // not be made. The catch below tells the user.
        if (!QDir().mkpath(folder))
            throw platform::RuntimeError(platform::errors::PathNotFound);
        const ReportFileNames names = ReportFileNamesFor(address);
        reportPath = folder + names.report;
        hilightPath = folder + names.hilight;
        QString error;
        if (!WriteReportText(reportPath, report + QStringLiteral("\r\n"), &error))
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, QStringLiteral("OptimizePage"));
        if (marked) {
            // A highlight page that cannot be written leaves the report saved.
            try {
                if (!WriteHighlightText(hilightPath, *marked, m_pageCharset, &error))
                    throw platform::RuntimeError(platform::errors::PathFileAccessError, error,
                                                 QStringLiteral("HighlightPage"));
            } catch (const std::exception& e) {
                WriteErrorLog(QStringLiteral("HighlightPage_Error: ") + describe(e));
            }
        }
        // Set as soon as the report is on the disk, whatever became of the highlighted copy. With
        // `shown` false it leads to the note in the status line at the end.
        saved = true;
        if (shown) {
            // The two paths and the request belong together: ProfileRenamed and forgetOtherReport
            // use the request to decide what becomes of the paths. It must be set before
            // ProfileRenamed is called here.
            m_sReportFile = reportPath;
            m_sHilightFile = hilightPath;
            m_reportRequest = request;
            // Shown under its profile's name as it is now.
            ProfileRenamed();
            // Selecting the first tab shows the report; when it is selected already the report is shown here.
            if (tbsOptimizer->selectedIndex() != 1)
                tbsOptimizer->setSelectedIndex(1);
            else
                showFile(m_sReportFile);
        }
    } catch (const std::exception& e) {
        // `reportPath` is still empty when the failure came before the files were named. The
        // button is still disabled while the box is open, as the run ends only after it.
        showRunMessage(request,
                       QStringLiteral("Module: OptimizePage\r\n") + describe(e) + QStringLiteral("\r\n") + reportPath);
        WriteErrorLog(QStringLiteral("Module: Optimizer ") + describe(e) + QStringLiteral("\r\nFile: ") + reportPath);
    }
    // EndOptimize empties the status line, so the note on a report saved for another profile has
    // to be written after it.
    EndOptimize();
    if (saved && !shown)
        if (ProfileEditorHost* main = host())
            main->setStatusText(message(QStringLiteral("Msg118"),
                                        QStringLiteral("The report on ") + request.urlBox +
                                            QStringLiteral(" for the web site profile '") + request.webSite +
                                            QStringLiteral("' was saved as ") + reportPath + u'.',
                                        {request.urlBox, request.webSite, reportPath}));
}

// Gives the page with its marks, or nothing when the marking throws; that is logged and does not
// stop the run. It lets events through, so the caller has to check the profile again.
std::optional<QString> frmOptimizer::HighlightPage(const Request& request, const QString& page) {
    ProfileEditorHost* main = host();
    const QString& urlBox = request.urlBox;
    std::optional<QString> marked;
    try {
        if (main)
            main->setStatusText(message(QStringLiteral("Cap101"),
                                        QStringLiteral("Please wait while highlighting web site: ") + urlBox,
                                        {urlBox}));
        platform::setMousePointer(platform::vbHourglass);
        // No step is -1, so the first call is reported in any case.
        int shown = -1;
        marked = vl::HighlightPage(page, urlBox, request.keyword, [&](int value, int maximum) {
            // Pending events run at each hundredth of the way, not at every tag of a large page.
            const int step = maximum >= 100 ? value / (maximum / 100) : value;
            if (step == shown)
                return;
            shown = step;
            if (main)
                main->showProgress(0, maximum, value);
            platform::doEvents();
        });
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("HighlightPage_Error: ") + describe(e));
    }
    if (main)
        main->setProgressValue(0);
    platform::setMousePointer(platform::vbDefault);
    return marked;
}

// The common end of a run, whether it succeeded, failed or was cancelled. It sets fixed values, so
// a second call for the same run changes nothing more. A way out of a run that skips it leaves the
// button disabled or reading Cancel.
void frmOptimizer::EndOptimize() {
    platform::setMousePointer(platform::vbDefault);
    if (ProfileEditorHost* main = host()) {
        main->setStatusText({});
        main->setProgressValue(0);
        main->hideProgress();
    }
    cmdOptimize->setText(message(QStringLiteral("Cap105"), QStringLiteral("&Optimize")));
    m_bOptimizing = false;
    cmdOptimize->setEnabled(true);
}

// ---- Tabs, browser buttons, file dialog, help ---------------------------------------------------------

// The report and the highlight page (a copy of someone's page) are shown without scripts. The tips are
// a page of the web, like Web Search's pages, and so is the engine's page that says it cannot reach
// them, which is blank without its scripts.
void frmOptimizer::setPageScripts(bool enabled) {
    wbsOptimizer->SetPageSetting(platform::web::WebBrowser::PageSetting::Scripts, enabled);
}

void frmOptimizer::showFile(const QString& path) {
    setPageScripts(false);
    // A report not made yet, or a file removed from the disk since, gives a blank page.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        wbsOptimizer->Navigate(QUrl::fromLocalFile(path).toString());
    else
        wbsOptimizer->Navigate(QStringLiteral("About:blank"));
}

void frmOptimizer::tbsOptimizer_Click() {
    try {
        switch (tbsOptimizer->selectedIndex()) {
        case 1:
            showFile(m_sReportFile);
            break;
        case 2:
            showFile(m_sHilightFile);
            break;
        case 3:
            setPageScripts(true);
            wbsOptimizer->Navigate(g_oRegister().TipsURL());
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
        // A tab that cannot be shown leaves the browser as it is.
    }
    platform::doEvents();
}

void frmOptimizer::cmdFileLocation_Click() {
    // Keeps clicks and keys from this window while the dialog runs its own event loop. Each way
    // out of the dialog has to reach the setEnabled(true) below.
    setEnabled(false);
    int filterIndex = 1;
    const QString chosen = ShowFileDialog(
        CommonDialog1, false,
        QStringLiteral("HTML Files (*.html;*.htm)|*.htm;*.html|Text Files (*.txt)|*.txt|All Files (*.*)|*.*"), {},
        filterIndex);
    // With no file chosen the address typed before stays in the box.
    if (!chosen.isEmpty())
        cboURL->setCurrentText(chosen);
    setEnabled(true);
}

void frmOptimizer::cmdHelp_Click() {
    if (CheckHelpFile())
        Help::showTopic(kHelpTopic);
}

bool frmOptimizer::eventFilter(QObject* watched, QEvent* event) {
    // The pictures act on release, like a button. Returning true ends the event there; events of
    // other kinds or other widgets go on to QWidget.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == imgHelp) {
            cmdHelp->setFocus();
            cmdHelp_Click();
            return true;
        }
        if (watched == imgBack) {
            if (m_bCanGoBack)
                wbsOptimizer->GoBack();
            else
                showFile(m_sReportFile);
            // Handled in both cases: with no page to go back to, the click shows the report
            // instead.
            return true;
        }
        if (watched == imgForward) {
            if (m_bCanGoForward)
                wbsOptimizer->GoForward();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Layout -------------------------------------------------------------------------------------------

void frmOptimizer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout is reckoned in twips; place() is given twips throughout, so the design measures
    // above can be used as they stand.
    const int width = pixelsToTwips(this->width());
    const int height = pixelsToTwips(this->height());
    place(picSpliterViewer, qMax(0, m_splitLeft), 0, kSplitterWidth, height);
    place(imgCorner, 0, 0, kCornerWidth, kTitleHeight);
    if (width > kCornerWidth)
        place(imgTitleBar, kCornerWidth, 0, width - kCornerWidth, kTitleHeight);
    place(lblFormTitle, kCornerWidth, 45, qMax(0, width - kCornerWidth - 900), kTitleHeight - 90);
    place(imgHelp, width - kPictureWidth - 300, 0, kPictureWidth, kTitleHeight);
    // The Help button gets no size and so is not seen; the "?" picture at the same spot takes the
    // click for it.
    place(cmdHelp, width - kPictureWidth - 300, 0, 0, 0);
    place(lblURL, 120, kRow1 + 45, 900, 255);
    // The boxes take what is left beside the label and the buttons but keep at least 1500 twips.
    // At a width of 11400 they are 7500 wide and end at 8580; the folder button follows at 8640
    // and Optimize at 9120.
    place(cboURL, 1080, kRow1, qMax(1500, width - 3900), 315);
    place(cmdFileLocation, qMax(1500, width - 3900) + 1140, kRow1, 375, 315);
    place(cmdOptimize, qMax(1500, width - 3900) + 1620, kRow1, 1215, 375);
    place(lblKeywords, 120, kRow2 + 45, 900, 255);
    place(cboKeywords, 1080, kRow2, qMax(1500, width - 3900), 315);
    const int stripWidth = width > 200 ? width - 200 : pixelsToTwips(tbsOptimizer->width());
    const int keywordsRight = 1080 + qMax(1500, width - 3900);
    // Back stands 50 twips right of the keyword box: at a width of 11400 that is 8580 + 50 = 8630.
    // In a window too narrow for that both pictures are counted from the strip's right end: at
    // 3000 the strip is 2800 wide, Back starts at 2800 - 990 = 1810 and Forward ends at 2620.
    const int backLeft =
        keywordsRight >= stripWidth - 2 * kPictureWidth ? stripWidth - 3 * kPictureWidth : keywordsRight + 50;
    place(imgBack, backLeft, kRow2, kPictureWidth, 315);
    place(imgForward, backLeft + kPictureWidth + 150, kRow2, kPictureWidth, 315);
    const int stripHeight = height - kTabTop - 150;
    place(tbsOptimizer, 100, kTabTop, stripWidth, 360);
    // At a height of 7800 the browser gets 7800 - 1680 - 550 = 5570 twips. In a window too low for
    // it the result is zero or negative, and the browser keeps the place it had.
    const int browserHeight = height - (kTabTop + 360) - 550;
    if (stripHeight > 0 && browserHeight > 0)
        place(wbsOptimizer, 100, kTabTop + 360, width > 300 ? width - 300 : stripWidth, browserHeight);
}

} // namespace vl
