/*
 * Puts up the fixed-size submission window around a SubmitRun: the tree to tick, the progress
 * page, the tips page and the status bar, with the toolbar, splitter, help and closing. The
 * constructor builds the controls, makes the pause timers from the run's pacing, connects the run,
 * and then translates, enables and lays out what exists by that time. The Submit button does not
 * submit by itself; it starts tmrResume, whose handler takes over. Closing is refused while the
 * run still has a connection to give up, and the destructor cuts the run's signals before it
 * releases the run.
 */
#include "vl/submission/frmSubmit.h"

#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/ControlInfo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "vl/foundation/ColorProgress.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmSendMail.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QProgressBar>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace vl {

namespace {

namespace ui = platform::ui;

// The section of the language data under which text() looks up its keys.
constexpr const char* kSection = "frmSubmit";

// The window's size and the fixed parts of its layout, in twips.
constexpr int kWindowWidth = 9600;
constexpr int kWindowHeight = 8700;
constexpr int kSplitterTop = 3300;
constexpr int kSplitterHeight = 60;
// The lowest top edge Resize leaves the splitter. At 4900, a check box 255 twips high puts the
// tabs at 5215, which still gives them 8700 - 5215 - 800 = 2685 twips.
constexpr int kSplitterLowest = 4900;
constexpr int kMargin = 60;
constexpr int kHelpTopic = 420;

// One link on the tips page. Links of a group share the name and are told apart by the index; a
// click hands the topic to OpenHelp.
struct Tip {
    const char* name;
    int index;
    const char* caption;
    int topic;
};
// Links of one group must stay next to each other, because buildTips starts a new heading wherever
// the name changes. The three runs of names here match its three headings; a fourth run would need
// a fourth heading, as the headings are taken by a plain index.
constexpr Tip kTips[] = {
    {"lblEngineTips", 0, "Understanding Search Engines", 1290},
    {"lblEngineTips", 1, "Why aren't my web sites indexed by the search engines ?", 1100},
    {"lblEngineTips", 2, "How long does it take to have my web site indexed ?", 840},
    {"lblEngineTips", 3, "How do I avoid receiving excess spam emails fromm FFA sites ?", 930},
    {"lblEngineTips", 4, "Why are there submission failures on the Submission Report?", 820},
    {"lblOptimize", 0, "Optimize Your Web Page", 300},
    {"lblOptimize", 1, "Create and Modify your Meta Tags", 310},
    {"lblOptimize", 2, "Get Suggest Keywords", 350},
    {"lblOptimize", 3, "Create Doorway Page", 320},
    {"lblMonitorResults", 0, "Check your web site ranking", 510},
    {"lblMonitorResults", 1, "Track your web site traffic", 520},
    {"lblMonitorResults", 2, "Check your web site link popularity", 550},
};

// The parent owns the bar. The 240 twips are 16 pixels at 15 twips to the pixel, and they are a
// minimum, so the grid may still make the bar taller.
ColorProgress* bar(QWidget* parent, const char* name, quint32 color) {
    auto* b = ui::make<ColorProgress>(parent, QString::fromLatin1(name));
    b->setForeColor(color);
    b->setMinimumHeight(ui::twipsToPixels(240));
    return b;
}

} // namespace

// The run is created before the body starts, since the timers below read its pacing. An exception
// during building is logged and goes no further, so the caller gets a window object in that case
// too.
frmSubmit::frmSubmit(QWidget* parent) : QWidget(parent, Qt::Window), m_run(std::make_unique<SubmitRun>()) {
    setObjectName(QStringLiteral("frmSubmit"));
    setWindowTitle(QStringLiteral("Auto Submit"));
    // A fixed window: the layout below the splitter changes only when the splitter is dragged.
    setFixedSize(ui::twipsToPixels(kWindowWidth), ui::twipsToPixels(kWindowHeight));
    // Left to the window manager, the window may open partly below the screen's edge.
    ui::placeInsideScreen(this);
    // Qt hides a window whose flags change, so this has to come before the window is first shown.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    try {
        buildControls();

        // The timers are only made here, none is started. Their intervals are copied from the
        // pacing at this point, so a later change of the pacing does not reach them by itself.
        const SubmitPacing& pacing = m_run->pacing();
        tmrScheduler = oneShot("tmrScheduler", pacing.scheduledStart, &frmSubmit::tmrScheduler_Timer);
        tmrResume = oneShot("tmrResume", pacing.start, &frmSubmit::tmrResume_Timer);
        tmrClose = oneShot("tmrClose", pacing.close, &frmSubmit::tmrClose_Timer);
        connectRun();
        // However the run ends (done, stopped, nothing to send, the window closed), its events may run again.
        connect(this, &frmSubmit::runEnded, this, &frmSubmit::releaseEventLocks);

        // From here on the order counts: the translation needs the finished controls, UpdateUI
        // needs the toolbar's buttons, and Resize measures the toolbar and the check box to place
        // everything below them.
        SSTab1->setTab(0);
        g_oLanguage().LoadRes(this);
        UpdateUI();
        Resize();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_Load_Error:") + describe(e));
    }
}

// The run lives until the members are destroyed, after this body. Its signals are cut first, so
// nothing it emits while releasing the submission can call into a window that is going away.
frmSubmit::~frmSubmit() {
    m_run->disconnect(this);
    m_run->releaseSubmit();
    if (m_run->Mail().HasSent())
        WriteErrorLog(QStringLiteral("frmSubmit_unload: unload frmSendMail"));
}

// Makes an idle timer owned by the window. It fires once for each start, and starting it again
// while it waits begins the pause anew, so two quick clicks on Submit lead to one call of the
// handler.
QTimer* frmSubmit::oneShot(const char* name, int ms, void (frmSubmit::*handler)()) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setSingleShot(true);
    timer->setInterval(ms);
    connect(timer, &QTimer::timeout, this, handler);
    return timer;
}

// Creates the controls and settles their horizontal places and widths; the heights and tops that
// depend on the splitter are left to Resize. It reads width() and height(), so the fixed size must
// be set before it is called.
void frmSubmit::buildControls() {
    m_images = new ui::ImageList(this);
    QStyle* s = style();
    // One image list serves both the project tree and the engine list, so a key renamed here has
    // to be renamed wherever either of them asks for a picture.
    const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
        {"Project", QStyle::SP_DirIcon},           {"Profile", QStyle::SP_DriveNetIcon},
        {"URL", QStyle::SP_FileLinkIcon},          {"Submitting", QStyle::SP_BrowserReload},
        {"Connect", QStyle::SP_ArrowRight},        {"Success", QStyle::SP_DialogApplyButton},
        {"Failed", QStyle::SP_DialogCancelButton}, {"Timeout", QStyle::SP_MessageBoxWarning},
        {"Skip", QStyle::SP_MediaSkipForward},
    };
    for (const auto& [key, icon] : pictures)
        m_images->add(QString::fromLatin1(key), s->standardIcon(icon));

    Toolbar1 = ui::make<ui::Toolbar>(this, "Toolbar1");
    // The first argument is the key that Toolbar1_ButtonClick compares and UpdateUI uses to enable
    // a button. Those keys must stay the same in all three places; captions and tool tips may
    // change freely.
    Toolbar1->addButton(QStringLiteral("Submit"), QStringLiteral("Submit"), QStringLiteral("Start submitting"));
    Toolbar1->addButton(QStringLiteral("Stop"), QStringLiteral("Stop"),
                        QStringLiteral("Stop current submission process"));
    Toolbar1->addButton(QStringLiteral("Report"), QStringLiteral("Report"), QStringLiteral("View submission report"));
    Toolbar1->addButton(QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help for submission"));
    Toolbar1->addButton(QStringLiteral("Close"), QStringLiteral("Close"), QStringLiteral("Close"));
    connect(Toolbar1, &ui::Toolbar::buttonClick, this, &frmSubmit::Toolbar1_ButtonClick);

    tvwProject = ui::make<ui::TreeView>(this, "tvwProject");
    tvwProject->setImageList(m_images);
    tvwProject->setCheckboxes(true);
    // A tick on a project or a site is carried down to the nodes below it. Nodes of another kind,
    // such as a single URL, change nothing but themselves.
    connect(tvwProject, &ui::TreeView::nodeCheck, this, [this](ui::Node* node, bool) {
        const auto kind = SubmitSelection::kindOf(node->key());
        if (kind == SubmitSelection::Kind::Project || kind == SubmitSelection::Kind::Site)
            CheckAllChildNode(node);
    });

    picSpliter = ui::make<QFrame>(this, "picSpliter");
    picSpliter->setCursor(Qt::SizeVerCursor);
    picSpliter->setAutoFillBackground(true);
    // A plain frame has no dragging of its own, so the window watches its mouse events in
    // eventFilter.
    picSpliter->installEventFilter(this);
    picSpliter->setGeometry(0, ui::twipsToPixels(kSplitterTop), width(), ui::twipsToPixels(kSplitterHeight));

    chkSubmitFailEngineOnly =
        ui::make<QCheckBox>(this, "chkSubmitFailEngineOnly", QStringLiteral("Re-submit last fail engine only"));
    // Qt sends clicked for the user's clicks but not for setChecked, so code that ticks the box
    // must set m_bSubmitFailEngineOnly as well.
    connect(chkSubmitFailEngineOnly, &QCheckBox::clicked, this,
            [this] { m_bSubmitFailEngineOnly = chkSubmitFailEngineOnly->isChecked(); });

    SSTab1 = ui::make<ui::TabbedDialog>(this, "SSTab1");
    // Both pages start without a parent; addTab makes them children of the tab control, which then
    // owns them.
    auto* submitPage = new QWidget;
    auto* tipsPage = new QWidget;
    SSTab1->addTab(submitPage, QStringLiteral("Submit"));
    SSTab1->addTab(tipsPage, QStringLiteral("Tips"));
    // Opening the tips puts their own headline back into lblCompleted. That label is created
    // further down, in buildTips, which works because the first page stays current while the
    // window is built.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1)
            lblCompleted->setText(text("Cap101", QStringLiteral("Search Engine Submission Tips")));
    });

    auto* grid = new QGridLayout(submitPage);
    lblNoURL = ui::make<QLabel>(submitPage, "lblNoURL", QStringLiteral("0"));
    lblTotalURL = ui::make<QLabel>(submitPage, "lblTotalURL", QStringLiteral("0"));
    ColprgURL = bar(submitPage, "ColprgURL", 0x0080FF80);
    lblRemaintime = ui::make<QLabel>(submitPage, "lblRemaintime", FormatRemainTime(0));
    ColprgTime = bar(submitPage, "ColprgTime", 0x000000FF);
    lblNoEngine = ui::make<QLabel>(submitPage, "lblNoEngine", QStringLiteral("0"));
    lblTotalEngines = ui::make<QLabel>(submitPage, "lblTotalEngines", QStringLiteral("0"));
    colPrgEngine = bar(submitPage, "colPrgEngine", 0x00FF8080);
    lblSucessfulEng = ui::make<QLabel>(submitPage, "lblSucessfulEng", QStringLiteral("0"));
    lblFailedEng = ui::make<QLabel>(submitPage, "lblFailedEng", QStringLiteral("0"));
    lblSkipEng = ui::make<QLabel>(submitPage, "lblSkipEng", QStringLiteral("0"));
    lblWebsite = ui::make<QLabel>(submitPage, "lblWebsite");
    lblURL = ui::make<QLabel>(submitPage, "lblURL");
    // Names and addresses from profiles are shown as they are, never read as markup.
    lblWebsite->setTextFormat(Qt::PlainText);
    lblURL->setTextFormat(Qt::PlainText);

    int row = 0;
    // Fills one grid row with caption, "done / total" and bar, then moves the shared row number
    // on. The rows come out as URLs 0, remaining time 1, engines 2, result counts 3, web site 4,
    // URL 5 and the engine list 6, so a line added in between shifts the rest by itself.
    auto counter = [&](const QString& caption, QLabel* done, QLabel* total, ColorProgress* progress) {
        grid->addWidget(new QLabel(caption, submitPage), row, 0);
        auto* pair = new QHBoxLayout;
        pair->addWidget(done);
        pair->addWidget(new QLabel(QStringLiteral("/"), submitPage));
        pair->addWidget(total);
        pair->addStretch();
        grid->addLayout(pair, row, 1);
        grid->addWidget(progress, row, 2);
        ++row;
    };
    counter(QStringLiteral("URLs:"), lblNoURL, lblTotalURL, ColprgURL);
    grid->addWidget(new QLabel(QStringLiteral("Remaining time:"), submitPage), row, 0);
    grid->addWidget(lblRemaintime, row, 1);
    grid->addWidget(ColprgTime, row, 2);
    ++row;
    counter(QStringLiteral("Engines:"), lblNoEngine, lblTotalEngines, colPrgEngine);
    auto* counts = new QHBoxLayout;
    for (const auto& [caption, value] : {std::pair{"Successful:", lblSucessfulEng}, std::pair{"Failed:", lblFailedEng},
                                         std::pair{"Skipped:", lblSkipEng}}) {
        counts->addWidget(new QLabel(QString::fromLatin1(caption), submitPage));
        counts->addWidget(value);
        counts->addSpacing(ui::twipsToPixels(300));
    }
    counts->addStretch();
    // The counts sit in one layout across all three columns, so their widths do not push the
    // columns of the rows above apart.
    grid->addLayout(counts, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Web site:"), submitPage), row, 0);
    grid->addWidget(lblWebsite, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("URL:"), submitPage), row, 0);
    grid->addWidget(lblURL, row++, 1, 1, 2);

    lvwEngines = ui::make<ui::ListView>(submitPage, "lvwEngines");
    lvwEngines->setSmallIcons(m_images);
    // Two equal columns: (9600 - 120 - 350) / 2 = 4565 twips each.
    const int columnWidth = (kWindowWidth - 2 * kMargin - 350) / 2;
    lvwEngines->columnHeaders().add(QStringLiteral("Engines"), QStringLiteral("Engines"), columnWidth);
    lvwEngines->columnHeaders().add(QStringLiteral("Status"), QStringLiteral("Status"), columnWidth);
    lvwEngines->setSortKey(0);
    lvwEngines->setSortOrder(ui::ListView::SortOrder::Ascending);
    lvwEngines->setSorted(true);
    grid->addWidget(lvwEngines, row, 0, 1, 3);
    // The list's row takes all spare height and the bars' column all spare width, so the counter
    // rows stay compact when the splitter moves.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    buildTips(tipsPage);

    stbStatus = ui::make<ui::StatusBar>(this, "stbStatus");
    stbStatus->addPanel({}, ui::twipsToPixels(6000));
    // Panels are numbered from 1 in the order they were added, unlike the tabs, which count from
    // 0. Panel 1 carries the status text and stretches; panel 2 is hidden until showPrepare needs
    // it for the progress bar.
    stbStatus->setPanelSpring(1, true);
    stbStatus->addPanel({}, ui::twipsToPixels(3000));
    stbStatus->setPanelVisible(2, false);
    prgPrepare = ui::make<QProgressBar>(stbStatus, "prgPrepare");
    prgPrepare->setTextVisible(false);
    prgPrepare->hide();

    const int toolbarHeight = Toolbar1->sizeHint().height();
    Toolbar1->setGeometry(0, 0, width(), toolbarHeight);
    tvwProject->move(ui::twipsToPixels(kMargin), toolbarHeight + ui::twipsToPixels(kMargin));
    tvwProject->resize(width() - 2 * ui::twipsToPixels(kMargin), tvwProject->height());
    const int statusHeight = stbStatus->sizeHint().height();
    stbStatus->setGeometry(0, height() - statusHeight, width(), statusHeight);
    // The top of 0 is provisional: Resize moves the tabs below the check box once the splitter's
    // place is known.
    SSTab1->move(ui::twipsToPixels(kMargin), 0);
    SSTab1->resize(width() - 2 * ui::twipsToPixels(kMargin), SSTab1->height());
    // Resize adds the check box's height to find the top of the tabs, so the box needs its real
    // size before that.
    chkSubmitFailEngineOnly->adjustSize();
}

// Builds the page from kTips in table order, inside one widget that can scroll as a whole.
void frmSubmit::buildTips(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    fraTips = ui::make<QWidget>(page, "fraTips");
    auto* tips = new QVBoxLayout(fraTips);
    lblCompleted =
        ui::make<QLabel>(fraTips, "lblCompleted", text("Cap101", QStringLiteral("Search Engine Submission Tips")));
    QFont headline = lblCompleted->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.3);
    lblCompleted->setFont(headline);
    tips->addWidget(lblCompleted);
    const char* const headings[] = {"Understanding Search Engines", "Optimize your web site",
                                    "Monitor your promotion results"};
    const char* group = nullptr;
    int heading = 0;
    for (const Tip& tip : kTips) {
        // A changed name opens the next heading. The five lblEngineTips links come under the first
        // one, the first lblOptimize link opens the second, and the first lblMonitorResults link
        // the third.
        if (!group || qstrcmp(group, tip.name) != 0) {
            group = tip.name;
            QLabel* h = ui::make<QLabel>(fraTips, {}, QString::fromLatin1(headings[heading++]));
            QFont bold = h->font();
            bold.setBold(true);
            h->setFont(bold);
            tips->addWidget(h);
        }
        auto* link = ui::make<ui::LinkLabel>(fraTips, QString::fromLatin1(tip.name), QString::fromLatin1(tip.caption),
                                             tip.index);
        // The click comes long after the loop has ended, so the handler keeps its own copy of the
        // topic number.
        const int topic = tip.topic;
        connect(link, &ui::LinkLabel::clicked, this, [this, topic] { OpenHelp(topic); });
        tips->addWidget(link);
    }
    tips->addStretch();
    // The tips keep their lines' heights; a tab too low for all of them scrolls.
    scrTips = ui::make<QScrollArea>(page, "scrTips");
    scrTips->setFrameShape(QFrame::NoFrame);
    // The scroll area takes over fraTips as its child and fits it to the visible width. Its height
    // is fixed later by Resize, from the room left in the tab.
    scrTips->setWidgetResizable(true);
    scrTips->setWidget(fraTips);
    layout->addWidget(scrTips);
}

QString frmSubmit::describe(const std::exception& e) {
    return platform::describe(e);
}

QString frmSubmit::text(const char* key, const QString& english, const QStringList& values) const {
    return g_oLanguage().LoadResMessage(QString::fromLatin1(kSection), QString::fromLatin1(key), english, values);
}

void frmSubmit::setStatus(const QString& text) {
    stbStatus->setPanelText(1, text);
}

// The panel is made visible before the bar is placed over it, so that the bar is laid on a panel
// that is on show. Hiding needs no placing.
void frmSubmit::showPrepare(bool visible) {
    stbStatus->setPanelVisible(2, visible);
    if (visible)
        stbStatus->placeOver(prgPrepare, 2);
    prgPrepare->setVisible(visible);
}

void frmSubmit::OpenHelp(int context) {
    m_lHelpContextID = context;
    if (CheckHelpFile())
        ui::Help::showTopic(m_lHelpContextID);
}

// Submit and Close belong to an idle window, Stop to a running site.
void frmSubmit::UpdateUI() {
    try {
        // The buttons follow the run's state at this moment, so this has to be called again
        // whenever that state changes. Report and Help are left as they are.
        const bool submitting = m_run->isSubmitting();
        Toolbar1->setButtonEnabled(QStringLiteral("Submit"), !submitting);
        Toolbar1->setButtonEnabled(QStringLiteral("Close"), !submitting);
        Toolbar1->setButtonEnabled(QStringLiteral("Stop"), submitting);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_UpdateUI error: ") + describe(e));
    }
}

// Lays the tree, the check box and the tabs out around the splitter's position.
void frmSubmit::Resize() {
    try {
        // All sums here are in twips. With the splitter at 3300, a toolbar of 540 and a check box
        // of 255, the tree gets 3300 - 540 - 400 = 2360, the check box starts at 3360, the tabs
        // start at 3615 with 8700 - 3615 - 800 = 4285, and the tips scroll within 3905.
        int splitterTop = ui::pixelsToTwips(picSpliter->y());
        if (splitterTop > kSplitterLowest) {
            splitterTop = kSplitterLowest;
            picSpliter->move(0, ui::twipsToPixels(splitterTop));
        }
        const int toolbarHeight = ui::pixelsToTwips(Toolbar1->height());
        // With the splitter close below the toolbar no height would be left; the tree then keeps
        // the one it had.
        if (splitterTop - toolbarHeight - 400 > 0)
            tvwProject->resize(tvwProject->width(), ui::twipsToPixels(splitterTop - toolbarHeight - 400));
        chkSubmitFailEngineOnly->move(ui::twipsToPixels(kMargin), ui::twipsToPixels(splitterTop + kMargin));
        // The check box starts kMargin below the splitter's top edge, so the same margin plus its
        // height puts the tabs right at its lower edge.
        const int tabTop = splitterTop + ui::pixelsToTwips(chkSubmitFailEngineOnly->height()) + kMargin;
        SSTab1->move(SSTab1->x(), ui::twipsToPixels(tabTop));
        const int tabHeight = kWindowHeight - tabTop - 800;
        if (tabHeight > 0)
            SSTab1->resize(SSTab1->width(), ui::twipsToPixels(tabHeight));
        if (tabHeight > 200)
            scrTips->setFixedHeight(ui::twipsToPixels(tabHeight - 380));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("Resize_Error: ") + describe(e));
    }
}

// Drags the splitter. The bar alone follows the mouse; the controls around it are laid out once,
// on release. Returning true keeps the event from the frame itself.
bool frmSubmit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picSpliter)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        QPalette palette = picSpliter->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Dark));
        picSpliter->setPalette(palette);
        // Remembers where inside the bar it was gripped, so that it does not jump to the pointer
        // on the first move.
        m_splitterGrab = static_cast<QMouseEvent*>(event)->position().toPoint().y();
        m_bSplitterMoving = true;
        return true;
    }
    case QEvent::MouseMove:
        if (m_bSplitterMoving) {
            // The position is relative to the bar, which moves along. Gripped at 2 and now at 9,
            // the bar at 220 goes to 227, and the pointer is at 2 within it again.
            const int offset = static_cast<QMouseEvent*>(event)->position().toPoint().y() - m_splitterGrab;
            picSpliter->move(0, picSpliter->y() + offset);
        }
        return true;
    case QEvent::MouseButtonRelease:
        // Takes the window's own palette, which undoes the dark colour set on press.
        picSpliter->setPalette(palette());
        // Also pulls a bar that was dragged too low back to kSplitterLowest.
        Resize();
        m_bSplitterMoving = false;
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Keys are compared without regard to case, and an unknown key does nothing. Exceptions end here
// in the log instead of passing through Qt's signal delivery.
void frmSubmit::Toolbar1_ButtonClick(const QString& key) {
    try {
        if (key.compare(QLatin1String("Submit"), Qt::CaseInsensitive) == 0) {
            SSTab1->setTab(0);
            // The run starts after the timer's pause, not inside the click.
            tmrResume->start();
        } else if (key.compare(QLatin1String("Stop"), Qt::CaseInsensitive) == 0) {
            StopRun();
        } else if (key.compare(QLatin1String("Report"), Qt::CaseInsensitive) == 0) {
            ViewReport();
        } else if (key.compare(QLatin1String("Help"), Qt::CaseInsensitive) == 0) {
            OpenHelp(kHelpTopic);
        } else if (key.compare(QLatin1String("Close"), Qt::CaseInsensitive) == 0) {
            // Goes through closeEvent like the window's own close button, so a running submission
            // is disconnected first.
            close();
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_Toolbar1_ButtonClick error: ") + describe(e));
    }
}

// A running site is stopped first; the window stays open meanwhile. Report mail on its way or waiting
// goes on after the window (the run hands it over as it goes).
void frmSubmit::closeEvent(QCloseEvent* event) {
    if (m_run->canDisconnect()) {
        setStatus(text("Status102", QStringLiteral("Please wait while closing submission connection ...")));
        m_run->Disconnect();
        event->ignore();
        return;
    }
    // A run waiting between two steps ends with the window.
    for (QTimer* timer : {tmrScheduler, tmrResume})
        timer->stop();
    // The timers are stopped before this, so no pending step can start the run again. When Halt
    // reports a run that it ended, runEnded goes out and the event locks are released through the
    // connection made in the constructor.
    if (m_run->Halt())
        emit runEnded();
    event->accept();
}

// An ordinary close: if the run can still be disconnected by then, closeEvent refuses again and
// the window stays.
void frmSubmit::tmrClose_Timer() {
    close();
}

} // namespace vl
