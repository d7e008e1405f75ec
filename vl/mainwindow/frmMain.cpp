#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainMenus.h"
#include "vl/mainwindow/frmMainTree.h"

#include "platform/Conversion.h"
#include "platform/DateTime.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/DesktopTitle.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/frmSplash.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/ProgramEnd.h"
#include "vl/net/ReportMailOutbox.h"
#include "vl/projects/frmFTPClient.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdlib>
#include <exception>

Q_LOGGING_CATEGORY(lcMainWindow, "orvel.vl.mainwindow")

namespace vl {

using platform::ui::make;
using platform::ui::place;
using platform::ui::twipsToPixels;

namespace {

QHash<QString, FormFactory>& factories() {
    static QHash<QString, FormFactory> map; // by lower-cased name
    return map;
}

using platform::describe;

// The automatic engine data update runs when the stored date is this many days old; the
// preferences dialog offers the update as one every 30 days.
constexpr qint64 kEngineUpdateDays = 30;

// Twips of the layout.
constexpr int kLeftPaneTwips = 2160;
constexpr int kSplitterTwips = 30;
constexpr int kBottomTwips = 315;
constexpr int kMinLayoutHeightTwips = 7725;

int toTwips(int pixels) {
    return platform::ui::pixelsToTwips(pixels);
}

} // namespace

void RegisterFormFactory(const QString& name, FormFactory factory) {
    if (factory)
        factories().insert(name.toLower(), std::move(factory));
    else
        factories().remove(name.toLower());
}

void ClearFormFactories() {
    factories().clear();
}

bool HasFormFactory(const QString& name) {
    return factories().contains(name.toLower());
}

QWidget* CreateForm(const QString& name, QWidget* parent) {
    const auto it = factories().constFind(name.toLower());
    if (it == factories().constEnd() || !*it) {
        qCInfo(lcMainWindow) << "No window is registered as" << name << "- not opened";
        return nullptr;
    }
    return (*it)(parent);
}

// ---- Opening ---------------------------------------------------------------------------------------

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(appTitle());
    buildControls();
    m_tree = std::make_unique<ProjectTreeController>(*this, grdTree);
    m_menus = std::make_unique<MainMenuController>(*this);
    // The first position: 9990 x 8475 twips, centred. This is a little taller than the old design size,
    // so that the profile editor shows its whole Site Info page, URL buttons included, with this
    // platform's fonts.
    resize(twipsToPixels(9990), twipsToPixels(8475));
    platform::ui::centerForm(this);
    MDIForm_Load();
    // A quit that skips the window's own exit still stops the sessions first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &frmMain::StopSessionsForTheEnd);
    // SIGTERM, the session's end: the sessions stop and what Exit saves is saved, with no question.
    ProgramEnd::AddStep(
        this, [this] { StopSessionsForTheEnd(); }, [this] { SaveForTheEnd(); });
}

frmMain::~frmMain() {
    // The controllers go before the child controls: no event of those reaches them any more.
    grdTree->disconnect(this);
    grdTree->horizontalHeader()->disconnect(this);
    ToolbarMain->disconnect(this);
    mdiArea->disconnect(this);
    // Windows without a parent that the main window made and still holds.
    for (const QPointer<QWidget>& form : std::as_const(m_forms))
        if (form && !form->parentWidget())
            delete form.data();
    if (m_frmProfile && !m_frmProfile->parentWidget())
        delete m_frmProfile.data();
}

QString frmMain::appTitle() const {
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QString::fromLatin1(kAppTitle) : title;
}

QString frmMain::message(const QString& key, const QString& english, const QStringList& values) const {
    return g_oLanguage().LoadResMessage(QStringLiteral("frmMain"), key, english, values);
}

void frmMain::buildControls() {
    auto* central = make<QWidget>(this, QStringLiteral("MDIClient"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ToolbarMain = make<platform::ui::Toolbar>(central, QStringLiteral("ToolbarMain"));
    ToolbarMain->installEventFilter(this);
    outer->addWidget(ToolbarMain);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    outer->addLayout(middle, 1);

    picLeft = make<QWidget>(central, QStringLiteral("picLeft"));
    picLeft->setFixedWidth(twipsToPixels(kLeftPaneTwips));
    middle->addWidget(picLeft);

    Image1 = make<QLabel>(picLeft, QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, twipsToPixels(600), twipsToPixels(300));
    Image1->setAutoFillBackground(true);
    Image1->setBackgroundRole(QPalette::Dark);
    imgTitleBar = make<QLabel>(picLeft, QStringLiteral("imgTitleBar"));
    imgTitleBar->setGeometry(Image1->width(), 0, picLeft->width() - Image1->width(), twipsToPixels(300));
    imgTitleBar->setAutoFillBackground(true);
    imgTitleBar->setBackgroundRole(QPalette::Dark);
    imgEnd = make<QLabel>(picLeft, QStringLiteral("imgEnd"));
    imgEnd->setGeometry(picLeft->width() - twipsToPixels(75), 0, twipsToPixels(75), twipsToPixels(300));
    lblProjectTitle = make<QLabel>(picLeft, QStringLiteral("lblProjectTitle"), QStringLiteral("Project"));
    lblProjectTitle->setGeometry(twipsToPixels(90), 0, twipsToPixels(1200), twipsToPixels(300));
    lblProjectTitle->setAttribute(Qt::WA_TranslucentBackground);

    // The help button lies hidden behind the tree; the icon in the title strip clicks it.
    cmdHelp = make<QPushButton>(picLeft, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    place(cmdHelp, 60, 400, 800, 300);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { m_menus->cmdHelp_Click(); });
    imgHelp = make<QLabel>(picLeft, QStringLiteral("imgHelp"), QStringLiteral("?"));
    imgHelp->setAlignment(Qt::AlignCenter);
    imgHelp->setCursor(Qt::PointingHandCursor);
    imgHelp->resize(twipsToPixels(240), twipsToPixels(240));
    imgHelp->move(picLeft->width() - imgHelp->width() - twipsToPixels(100), twipsToPixels(30));
    imgHelp->installEventFilter(this);

    grdTree = make<platform::ui::OutlineGrid>(picLeft, QStringLiteral("grdTree"));
    grdTree->setGeometry(twipsToPixels(30), imgTitleBar->height() + twipsToPixels(20),
                         picLeft->width() - twipsToPixels(60), twipsToPixels(4000));
    cmdHelp->lower();

    picSpliterViewer = make<QWidget>(picLeft, QStringLiteral("picSpliterViewer"));
    picSpliterViewer->setAutoFillBackground(true);
    picSpliterViewer->setBackgroundRole(QPalette::Shadow);
    picSpliterViewer->setGeometry(picLeft->width(), 0, twipsToPixels(kSplitterTwips), picLeft->height());

    picSpliterVertical = make<QWidget>(central, QStringLiteral("picSpliterVertical"));
    picSpliterVertical->setFixedWidth(twipsToPixels(kSplitterTwips));
    picSpliterVertical->setCursor(Qt::SizeHorCursor);
    picSpliterVertical->setAutoFillBackground(true);
    picSpliterVertical->setBackgroundRole(QPalette::Button);
    picSpliterVertical->setMouseTracking(true);
    picSpliterVertical->installEventFilter(this);
    middle->addWidget(picSpliterVertical);

    mdiArea = make<QMdiArea>(central, QStringLiteral("mdiArea"));
    middle->addWidget(mdiArea, 1);

    picBotton = make<QWidget>(central, QStringLiteral("picBotton"));
    picBotton->setFixedHeight(twipsToPixels(375));
    picBotton->installEventFilter(this);
    outer->addWidget(picBotton);
    staStatus = make<platform::ui::StatusBar>(picBotton, QStringLiteral("staStatus"));
    staStatus->addPanel({}, 300);
    staStatus->setPanelSpring(1, true);
    staStatus->addPanel({}, 160);
    prgProgress = make<QProgressBar>(picBotton, QStringLiteral("prgProgress"));
    prgProgress->setTextVisible(false);
    prgProgress->hide();

    setCentralWidget(central);
}

void frmMain::MDIForm_Load() {
    // Steps 1 to 9 go on after an error; step 9 records that one happened.
    bool failed = false;
    const auto step = [&failed](const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception&) {
            failed = true;
        }
    };
    step([this] {
        if (!g_oLanguage().isEnglish())
            g_oLanguage().LoadRes(this);
    });
    step([this] { SetFormPosition(); });
    step([this] { m_tree->InitGridControls(); });
    // The current profile comes before the first fill, whose selection uses it. The profile editor is made
    // when a profile is first selected or opened: a tree without profiles starts on the start page.
    m_oCurrentProfile = std::make_shared<clsProfile>();
    step([this] { m_tree->PopulateTree(); });
    step([this] {
        picSpliterViewer->move(picLeft->width(), 0);
        picSpliterViewer->resize(picSpliterViewer->width(), picLeft->height());
    });
    step([this] { m_menus->UpdateUI(); });
    // The commands follow whichever child comes to the front (the tutorial page, a tool, none at all),
    // not only the tree's selection.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        if (m_menus)
            m_menus->UpdateUI();
    });
    step([this, &failed] {
        const QString last = g_oPreference().LastUpdate();
        if (const auto date = platform::CDate(last)) {
            if (g_oPreference().UpdateEngineData() > 0 &&
                std::llabs(platform::DateDiff(u"d", *date, QDateTime::currentDateTime())) >= kEngineUpdateDays)
                UpdateEngineData();
            if (failed)
                WriteErrorLog("Error g_oPreference.LastUpdate: " + last);
        } else {
            WriteErrorLog("g_oPreference.LastUpdate: " + last);
            g_oPreference().setLastUpdate(platform::formatShortDate(QDate::currentDate()));
        }
    });

    const auto closeSplash = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* splash = qobject_cast<frmSplash*>(widget))
                splash->close();
    };
    try {
        m_menus->LoadAddIns(m_menus->GetAddIns());
        closeSplash();
    } catch (const std::exception& e) {
        closeSplash();
        platform::setMousePointer(platform::vbDefault);
        WriteErrorLog("frmMain_Form_Load error: " + describe(e));
    }
}

void frmMain::UpdateEngineData() {
    // The update window runs by itself from its network events and unloads itself when done.
    if (QWidget* window = CreateForm(QStringLiteral("frmUpdateEngines"), nullptr))
        QMetaObject::invokeMethod(window, "AutoUpdate");
}

void frmMain::SetFormPosition() {
    try {
        const QString value = platform::registry::readString(
            platform::RegistryRoot::CurrentUser, clsPreference::PreferenceKey(), QStringLiteral("MainFormPos"), {});
        if (isMaximized() || isMinimized() || value.isEmpty())
            return;
        const QStringList parts = value.split(QLatin1Char(','));
        if (parts.size() != 4)
            return;
        double numbers[4];
        for (int i = 0; i < 4; ++i)
            numbers[i] = platform::CDbl(parts[i]);
        const double left = std::max(0.0, numbers[0]);
        const double top = std::max(0.0, numbers[1]);
        // The value holds what closing stored: the frame's corner and the size inside the frame. The
        // frame's own size is not known before the window manager has framed the window, so the
        // size inside it is the one that comes back unchanged.
        move(twipsToPixels(left), twipsToPixels(top));
        resize(twipsToPixels(numbers[2]), twipsToPixels(numbers[3]));
    } catch (const std::exception& e) {
        WriteErrorLog("SetFormPosition_Error: " + describe(e));
    }
}

// ---- Layout ----------------------------------------------------------------------------------------

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A change of the modified mark also writes the title anew.
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange)
        showNativeTitle();
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    showNativeTitle();
}

// A maximised child makes the title "<program> - [<child>]", and the desktop adds the program's name
// to every title that does not end with it; the title bar would name the program twice. It shows
// "<child> - <program>" instead, which the desktop leaves alone.
void frmMain::showNativeTitle() {
    QWindow* native = windowHandle();
    if (!native)
        return;
    const QString title = platform::ui::desktopTitle(windowTitle());
    if (title != windowTitle())
        native->setTitle(title);
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    resizeControl();
}

void frmMain::resizeControl() {
    try {
        // Where a value comes out at 0 or less, the control keeps its previous one.
        const auto positive = [](double twips, int current) {
            const int px = twipsToPixels(twips);
            return px > 0 ? px : current;
        };
        staStatus->setGeometry(0, 0, positive(toTwips(width()) - 100, staStatus->width()), twipsToPixels(kBottomTwips));
        const int staTop = toTwips(staStatus->y());
        const int staHeight = toTwips(staStatus->height());
        prgProgress->move(prgProgress->x(), twipsToPixels(staTop + 65));
        prgProgress->resize(prgProgress->width(), positive(staHeight - 90, prgProgress->height()));
        const QRect panel2 = staStatus->panelRect(2);
        prgProgress->move(twipsToPixels(toTwips(panel2.left()) + 50), prgProgress->y());
        prgProgress->resize(positive(toTwips(panel2.width()) - 100, prgProgress->width()), prgProgress->height());

        if (toTwips(height()) < kMinLayoutHeightTwips)
            return;
        const int h = toTwips(height()) - toTwips(ToolbarMain->height()) - toTwips(picBotton->height());
        picSpliterViewer->resize(picSpliterViewer->width(), picLeft->height());
        imgTitleBar->move(Image1->x() + Image1->width(), imgTitleBar->y());
        imgTitleBar->resize(positive(toTwips(picLeft->width()) - 25 - toTwips(Image1->width()), imgTitleBar->width()),
                            imgTitleBar->height());
        imgEnd->move(imgTitleBar->x() + imgTitleBar->width() - twipsToPixels(50), imgEnd->y());
        imgHelp->move(imgTitleBar->x() + imgTitleBar->width() - imgHelp->width() - twipsToPixels(100), imgHelp->y());
        const int treeTop = imgTitleBar->y() + imgTitleBar->height() + twipsToPixels(20);
        grdTree->setGeometry(twipsToPixels(30), treeTop, Image1->width() + imgTitleBar->width(),
                             positive(h - toTwips(treeTop) - 700, grdTree->height()));
        picBotton->setFixedHeight(twipsToPixels(kBottomTwips));
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_resizeControl error : " + describe(e));
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picSpliterVertical) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            splitterMouseDown();
            break;
        case QEvent::MouseMove:
            splitterMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint().x());
            break;
        case QEvent::MouseButtonRelease:
            splitterMouseUp();
            break;
        default:
            break;
        }
    } else if (watched == imgHelp && event->type() == QEvent::MouseButtonRelease) {
        cmdHelp->setFocus();
        cmdHelp->click();
    } else if (event->type() == QEvent::Close && !m_bClosing && m_frmProfile && qobject_cast<QMdiSubWindow*>(watched) &&
               static_cast<QMdiSubWindow*>(watched)->widget() == m_frmProfile) {
        // The editor closed by its own close box: typing in a profile without a name waits for its name.
        keepUnnamedEdits();
    } else if ((watched == picBotton && event->type() == QEvent::MouseButtonPress) ||
               (watched == ToolbarMain && event->type() == QEvent::MouseButtonPress)) {
        // A way to clear an hourglass that a tool left behind.
        platform::setMousePointer(platform::vbDefault);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::splitterMouseDown() {
    m_bSplitterDown = true;
    picSpliterVertical->setBackgroundRole(QPalette::Shadow);
}

void frmMain::splitterMouseMove(int xPixels) {
    picSpliterViewer->move(picSpliterVertical->x() + xPixels, 0);
    picSpliterViewer->raise();
    QWidget* active = ActiveChild();
    if (!active)
        return;
    // The child windows that draw a drag line of their own follow the splitter.
    auto* follower = dynamic_cast<SplitterFollower*>(active);
    if (follower)
        follower->MoveSpliter(toTwips(xPixels));
}

void frmMain::splitterMouseUp() {
    m_bSplitterDown = false;
    picSpliterVertical->setBackgroundRole(QPalette::Button);
    if (picSpliterViewer->x() <= 0) {
        // The collapsed pane is marked by the shaded bar.
        picLeft->setFixedWidth(twipsToPixels(10) > 0 ? twipsToPixels(10) : 1);
        picSpliterVertical->setBackgroundRole(QPalette::Shadow);
    } else {
        picLeft->setFixedWidth(picSpliterViewer->x());
    }
    picSpliterViewer->move(picLeft->width(), 0);
    resizeControl();
}

// ---- Closing ---------------------------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* event) {
    // The program ends without a question: what Exit saves is saved already, and nothing is asked.
    if (ProgramEnd::IsEnding()) {
        event->accept();
        return;
    }
    // Every question that can keep the program open comes before those that act on their answers at once.
    bool abandonMail = false;
    if (!MDIForm_QueryUnload() || !settleReportMail(&abandonMail) || !settleUnnamedEdits() || !settleKeptWork()) {
        event->ignore();
        return;
    }
    if (abandonMail) {
        // What is stopped is logged and kept for the next start.
        ReportMailOutbox::StopForEnd(QStringLiteral("the program exited"));
    }
    m_bClosing = true;
    // Children close first; the profile editor saves its pending edits as it closes.
    mdiArea->closeAllSubWindows();
    MDIForm_Unload();
    event->accept();
}

bool frmMain::MDIForm_QueryUnload() {
    QString question = message(QStringLiteral("Msg106"), QStringLiteral("Are you sure you want to exit?"));
    if (const QString upload = ftpUploadAtExit(); !upload.isEmpty())
        question = upload + QStringLiteral("\r\n\r\n") + question;
    using namespace platform;
    using namespace platform::ui;
    return msgBox(question, vbYesNo + vbInformation, appTitle(), 0, this) == vbYes;
}

bool frmMain::settleReportMail(bool* abandon) {
    ReportMailOutbox* outbox = ReportMailOutbox::existing();
    if (!outbox || !outbox->isBusy())
        return true;
    using namespace platform;
    using namespace platform::ui;
    // Stopping them is never what Return does.
    if (msgBox(outbox->ExitQuestion(), vbYesNo + vbExclamation + vbDefaultButton2, appTitle(), 0, this) != vbYes)
        return false;
    *abandon = true;
    return true;
}

void frmMain::MDIForm_Unload() {
    using platform::RegistryRoot;
    namespace registry = platform::registry;
    // The upload stops first, whatever the steps below throw: its part is noted, or said.
    try {
        stopFTPUploadForExit();
    } catch (const std::exception& e) {
        WriteErrorLog("MDIForm_Unload_Error: " + describe(e));
    }
    try {
        QString project;
        QString webSite;
        if (m_oCurrentProfile) {
            project = m_oCurrentProfile->Project;
            webSite = m_oCurrentProfile->WebSite;
            m_oCurrentProfile.reset();
        }
        const QString key = clsPreference::PreferenceKey();
        QString error;
        const auto set = [&](const char* name, const QString& value) {
            if (!registry::setString(RegistryRoot::CurrentUser, key, QString::fromLatin1(name), value, &error))
                throw platform::RuntimeError(0, error, QStringLiteral("frmMain"));
        };
        set("LastProject", project);
        set("LastWebSite", webSite);
        // The frame's corner (what move() takes) and the size inside the frame (what resize() takes),
        // so that the next start restores exactly this window.
        set("MainFormPos", QStringLiteral("%1,%2,%3,%4")
                               .arg(toTwips(pos().x()))
                               .arg(toTwips(pos().y()))
                               .arg(toTwips(width()))
                               .arg(toTwips(height())));
        colEngines().reset();
        if (m_frmProfile && !m_frmProfile->parentWidget())
            delete m_frmProfile.data();
        m_frmProfile.clear();
        for (const char* name : {"frmKeywordLibrary", "frmLinkPopularity", "frmFTPClient"}) {
            // One that stays open (its box closed without an answer) keeps what it holds, and lives on.
            const QPointer<QWidget> form = m_forms.take(QString::fromLatin1(name));
            if (form && form->close())
                form->deleteLater();
        }
    } catch (const std::exception& e) {
        WriteErrorLog("MDIForm_Unload_Error: " + describe(e));
    }
}

// What exiting does to an upload the FTP window runs; empty when none runs.
QString frmMain::ftpUploadAtExit() const {
    const auto* ftp = qobject_cast<const frmFTPClient*>(m_forms.value(QStringLiteral("frmFTPClient")).data());
    return ftp ? ftp->exitNotice() : QString();
}

// The upload stops before the window closes, its part noted: the exit question has said so already.
void frmMain::StopSessionsForTheEnd() {
    if (auto* ftp = qobject_cast<frmFTPClient*>(m_forms.value(QStringLiteral("frmFTPClient")).data()))
        ftp->stopForTheEnd();
}

void frmMain::SaveForTheEnd() {
    if (m_bClosing)
        return;
    // Exit would ask about these; only an answer can save them, so the error log says what was not saved.
    const auto notSaved = [](const QString& question) {
        WriteErrorLog(QStringLiteral("Not saved, as the program ended without a question: ") +
                      QString(question).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    };
    if (const QString question = unnamedEditsQuestion(); !question.isEmpty())
        notSaved(question);
    for (const std::shared_ptr<KeptWork>& kept : std::as_const(m_keptWork))
        if (const QString question = kept->exitQuestion(); !question.isEmpty())
            notSaved(question);
    // As Exit: the children close first (the profile editor saves its pending edits), then the window's unload.
    m_bClosing = true;
    mdiArea->closeAllSubWindows();
    MDIForm_Unload();
}

void frmMain::stopFTPUploadForExit() {
    if (auto* ftp = qobject_cast<frmFTPClient*>(m_forms.value(QStringLiteral("frmFTPClient")).data()))
        ftp->stopForExit();
}

} // namespace vl
