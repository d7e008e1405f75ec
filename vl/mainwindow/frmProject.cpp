/*
 * Builds a start page with two views in one widget: a scrolling tutorial laid out from constant
 * tables, and a quick-start panel that lies over it and is shown or hidden as a whole. Tutorial
 * links do not open help themselves; they store a topic and press the Help button in code, and the
 * button's handler chooses between that topic and the contents page. Quick-start links just emit
 * QuickStart with their key. The action text is shared by all pages and read while a page is being
 * made, so it has to be set before the constructor runs. A timer blinks the icon beside the link
 * that leads back to the panel.
 */
#include "vl/mainwindow/frmProject.h"

#include "platform/ui/ControlInfo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/LinkLabel.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/modCommonWindows.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace vl {

using platform::ui::LinkLabel;
using platform::ui::pixelsToTwips;
using platform::ui::twipsToPixels;

namespace {

// In twips, so the line keeps its size across screen resolutions; at 15 twips to the pixel it is 2
// pixels wide.
constexpr int kSpliterWidthTwips = 30;
// Index of the blinking icon in imgStpes. The 21 tutorial links take 0 to 20, so 24 is clear of
// them; a 25th link would reach this key and replace the icon in the map.
constexpr int kBlinkingStep = 24;
// Time between two toggles, so a full on-and-off cycle takes one second.
constexpr int kBlinkIntervalMs = 500;

struct QuickStartLink {
    const char* caption;
    // The key emitted with QuickStart when the link is clicked; changing it changes what the
    // receiver of the signal has to recognise.
    const char* action;
};

const std::array<QuickStartLink, 6> kQuickStartLinks = {{
    {"Click here to create a new Project", "Project"},
    {"Click here to create a new Web Site Profile", "Profile"},
    {"Click here to enter your web site URL and details", "SiteURL"},
    {"Click here to optimize your web page", "Optimizer"},
    {"Click here to submit your web site to the search engines", "AutoSubmit"},
    {"Click here to check your web site ranking", "Ranking"},
}};

// Looked up by position from TutorialGroup::title, so the order matters although it is not the
// page's: the introduction is number 5 yet stands first. Number 6 belongs to no group and is
// placed by the constructor.
const std::array<const char*, 7> kTitles = {
    "Setup and Configuration:",
    "Create your web site Profile:",
    "Optimize your web site",
    "Submit your web site",
    "Monitor your promotion results",
    "Introduction:",
    "Quick Start:",
};

struct TutorialLink {
    const char* caption;
    // Help topic number passed on by the click. It must not be 0, which cmdHelp_Click takes as no
    // topic chosen.
    int topic;
};

struct TutorialGroup {
    const char* name; // the control array
    int title;        // its heading in lblTitle
    std::vector<TutorialLink> links;
};

// In the order they stand on the page.
const std::array<TutorialGroup, 6> kTutorialGroups = {{
    {"lblStartUp",
     5,
     {{"Understanding Search Engines", 1290},
      {"Understanding Web Site Profile Structure", 1320},
      {"Understanding Auto and Manual Submission", 1330},
      {"Web Promotion Tips", 690},
      {"Step-By-Step Guide", 740}}},
    {"lblSetup",
     0,
     {{"Configure your internet connection", 90},
      {"Download Engine Data File", 100},
      {"Setup and Manage your domain names", 110}}},
    {"lblProfile",
     1,
     {{"Create a new Project", 130}, {"Create a new Web Site Profile", 140}, {"Enter a web site URL", 160}}},
    {"lblOptimize",
     2,
     {{"Optimize Your Web Page", 300},
      {"Create and Modify your Meta Tags", 310},
      {"Get Suggest Keywords", 350},
      {"Create Doorway Page", 320}}},
    {"lblSubmit", 3, {{"Auto-Submission", 420}, {"Manual Submission", 450}, {"Schedule Submission", 480}}},
    {"lblMonitorResults",
     4,
     {{"Check your web site ranking and positioning", 510},
      {"Track your web site traffic", 520},
      {"Check your web site link popularity", 550}}},
}};

// Outlives the pages. Form_Load reads it once, so a change does not switch the view of a page that
// already exists.
QString g_sAction;

// A negative index marks a single control that gets no control index; 0 and up number the members
// of a control array. The same rule holds for makeLink and makeHeading.
QLabel* makeIcon(QWidget* parent, const char* name, int index, QStyle::StandardPixmap picture) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QLatin1String(name));
    if (index >= 0)
        platform::ui::setControlIndex(icon, index);
    icon->setPixmap(parent->style()->standardIcon(picture).pixmap(16, 16));
    icon->setFixedSize(16, 16);
    return icon;
}

// A link whose caption wraps only where the page is narrower than the caption: a wrapping label
// would otherwise ask for a fraction of its one-line width and wrap on a wide page too.
class TutorialPageLink : public LinkLabel {
public:
    using LinkLabel::LinkLabel;
    QSize sizeHint() const override {
        const QSize wrapped = LinkLabel::sizeHint();
        const QMargins around = contentsMargins();
        // Width of the caption on one line with the label's margin and contents margins on both
        // sides, plus one spare pixel. A 200-pixel caption without margins gives 201; if the
        // wrapping hint were 120, the label would ask for 201 and the height that belongs to that
        // width.
        const int oneLine = fontMetrics().horizontalAdvance(text()) + 2 * margin() + around.left() + around.right() + 1;
        return {std::max(wrapped.width(), oneLine), heightForWidth(std::max(wrapped.width(), oneLine))};
    }
};

LinkLabel* makeLink(QWidget* parent, const char* name, int index, const QString& caption) {
    auto* link = new TutorialPageLink(caption, parent);
    link->setObjectName(QLatin1String(name));
    // A narrow page wraps a long caption instead of cutting it off.
    link->setWordWrap(true);
    if (index >= 0)
        platform::ui::setControlIndex(link, index);
    return link;
}

// The size is relative to the label's default font: growPoints 6 turns a 9-point font into a bold
// 15-point one.
QLabel* makeHeading(QWidget* parent, const char* name, int index, const QString& caption, int growPoints) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    if (index >= 0)
        platform::ui::setControlIndex(label, index);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + growPoints);
    label->setFont(font);
    return label;
}

// The row has no parent yet; the layout it is added to takes it over. The stretch at the end takes
// up spare width, so the link stays next to its icon.
QHBoxLayout* linkRow(QWidget* icon, QWidget* link) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(twipsToPixels(300), 0, 0, 0);
    row->addWidget(icon);
    row->addWidget(link);
    row->addStretch();
    return row;
}

} // namespace

QString frmProject::Action() {
    return g_sAction;
}

void frmProject::setAction(const QString& action) {
    g_sAction = action;
}

frmProject::frmProject(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmProject"));
    setWindowTitle(QStringLiteral("Quick Start"));
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, Qt::white);
    setPalette(page);

    // ---- The tutorial view ----
    Label1 = makeHeading(this, "Label1", -1, QStringLiteral("Tutorials"), 6);
    // Besides being a visible button, this is the route by which tutorial links reach the help, so
    // it is needed even if nobody presses it.
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    cmdHelp->setVisible(false);
    // The filter sees the mouse press before the click is emitted, which lets cmdHelp_Click tell a
    // real press from a click made in code.
    cmdHelp->installEventFilter(this);

    for (int i = 0; i < int(kTitles.size()); ++i)
        lblTitle << makeHeading(this, "lblTitle", i, QLatin1String(kTitles[size_t(i)]), 1);

    // Each section: its heading, then its links with their icons.
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Must stand in the same order as kTutorialGroups, since both are indexed by g; a swap would
    // put links into the wrong list.
    const std::array<QList<LinkLabel*>*, 6> arrays = {&lblStartUp,  &lblSetup,  &lblProfile,
                                                      &lblOptimize, &lblSubmit, &lblMonitorResults};
    // Runs on across the groups, unlike i: the introduction's five links use icons 0 to 4, so the
    // first setup link has icon 5 but link index 0.
    int step = 0;
    for (size_t g = 0; g < kTutorialGroups.size(); ++g) {
        const TutorialGroup& group = kTutorialGroups[g];
        // Groups 0 to 2 (introduction, setup, profile) fill the left column, 3 to 5 the right one.
        QVBoxLayout* column = g < 3 ? left : right;
        column->addWidget(lblTitle[group.title]);
        for (int i = 0; i < int(group.links.size()); ++i) {
            const TutorialLink& entry = group.links[size_t(i)];
            LinkLabel* link = makeLink(this, group.name, i, QLatin1String(entry.caption));
            *arrays[g] << link;
            QLabel* icon = makeIcon(this, "imgStpes", step, QStyle::SP_ArrowRight);
            imgStpes.insert(step++, icon);
            column->addLayout(linkRow(icon, link));
            const int topic = entry.topic;
            connect(link, &LinkLabel::clicked, this, [this, topic] { TutorialLink_Click(topic); });
        }
        column->addSpacing(twipsToPixels(240));
        // Done inside the loop because the column is filled from top to bottom; after the loop
        // this block would land below the profile section.
        if (g == 0) {
            // The way back to the quick-start panel follows the introduction.
            column->addWidget(lblTitle[6]);
            lblQuickStartStep << makeLink(this, "lblQuickStartStep", 0,
                                          QStringLiteral("Click here for Step-By-Step Quick Start"));
            QLabel* icon = makeIcon(this, "imgStpes", kBlinkingStep, QStyle::SP_MediaPlay);
            imgStpes.insert(kBlinkingStep, icon);
            column->addLayout(linkRow(icon, lblQuickStartStep[0]));
            column->addSpacing(twipsToPixels(240));
        }
    }
    lblTutorial = makeLink(this, "lblTutorial", -1, QStringLiteral("Click here for Interactive Online Tutorial"));
    imgTutorial = makeIcon(this, "imgTutorial", -1, QStyle::SP_ComputerIcon);
    imgTutorial->setCursor(Qt::PointingHandCursor);
    // A plain QLabel has no clicked signal, so eventFilter opens the tutorial page for the
    // picture.
    imgTutorial->installEventFilter(this);
    right->addLayout(linkRow(imgTutorial, lblTutorial));
    left->addStretch();
    right->addStretch();

    auto* header = new QHBoxLayout;
    header->addWidget(Label1);
    header->addStretch();
    header->addWidget(cmdHelp, 0, Qt::AlignTop);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // The columns share the page's width, their captions wrapping where it is narrow; a page too low
    // for them scrolls up and down, never sideways.
    auto* tutorial = new QWidget;
    tutorial->setObjectName(QStringLiteral("picTutorial"));
    tutorial->setAutoFillBackground(true);
    tutorial->setPalette(page);
    auto* view = new QVBoxLayout(tutorial);
    view->setContentsMargins(twipsToPixels(360), twipsToPixels(240), twipsToPixels(360), twipsToPixels(240));
    // The widgets were made as children of the page; adding their layouts to one that is installed
    // on the tutorial widget moves them there, so they scroll with it.
    view->addLayout(header);
    view->addSpacing(twipsToPixels(240));
    view->addLayout(columns, 1);
    scrTutorial = new QScrollArea(this);
    scrTutorial->setObjectName(QStringLiteral("scrTutorial"));
    scrTutorial->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, without which the captions would not wrap to a
    // narrow page.
    scrTutorial->setWidgetResizable(true);
    scrTutorial->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrTutorial->setWidget(tutorial);
    // Manages the scroll area alone. Picture1 and picSpliterViewer stay outside the layout and are
    // placed by hand in Form_Resize.
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scrTutorial);

    // ---- The quick-start panel, over the whole window ----
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    lblQuickStartTitle = makeHeading(Picture1, "lblQuickStartTitle", -1, QStringLiteral("Quick Start"), 6);
    cmdTutorial = new QPushButton(QStringLiteral("Tutorial"), Picture1);
    cmdTutorial->setObjectName(QStringLiteral("cmdTutorial"));
    auto* panel = new QVBoxLayout(Picture1);
    panel->setContentsMargins(twipsToPixels(360), twipsToPixels(240), twipsToPixels(360), twipsToPixels(240));
    auto* panelHeader = new QHBoxLayout;
    panelHeader->addWidget(lblQuickStartTitle);
    panelHeader->addStretch();
    panelHeader->addWidget(cmdTutorial, 0, Qt::AlignTop);
    panel->addLayout(panelHeader);
    panel->addSpacing(twipsToPixels(360));
    for (int i = 0; i < int(kQuickStartLinks.size()); ++i) {
        imgQuickStart << makeIcon(Picture1, "imgQuickStart", i, QStyle::SP_ArrowRight);
        lblQuickStart << makeLink(Picture1, "lblQuickStart", i, QLatin1String(kQuickStartLinks[size_t(i)].caption));
        panel->addLayout(linkRow(imgQuickStart[i], lblQuickStart[i]));
        panel->addSpacing(twipsToPixels(180));
        // Held by value in the lambda below, as it is used long after this loop pass has ended.
        const QString action = QLatin1String(kQuickStartLinks[size_t(i)].action);
        connect(lblQuickStart[i], &LinkLabel::clicked, this, [this, action] { emit QuickStart(action); });
    }
    panel->addStretch();

    picSpliterViewer = new QFrame(this);
    picSpliterViewer->setObjectName(QStringLiteral("picSpliterViewer"));
    picSpliterViewer->setFrameShape(QFrame::NoFrame);
    picSpliterViewer->setAutoFillBackground(true);
    QPalette line = picSpliterViewer->palette();
    line.setColor(QPalette::Window, Qt::darkGray);
    picSpliterViewer->setPalette(line);
    picSpliterViewer->raise();

    connect(cmdTutorial, &QPushButton::clicked, this, [this] { Picture1->hide(); });
    connect(lblQuickStartStep[0], &LinkLabel::clicked, this, [this] {
        Picture1->show();
        Picture1->raise();
        // Raising the panel would leave the drag line beneath it, so the line is raised again
        // afterwards.
        picSpliterViewer->raise();
    });
    // The address is asked for at each click, not stored when the page is made.
    connect(lblTutorial, &LinkLabel::clicked, this, [] { ShellOpen(g_oRegister().TutorialPage(), 1); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kBlinkIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();

    // Comes last because it works on the panel, the Help button and the drag line, which have to
    // exist by then.
    Form_Load();
}

// The constructor's title "Quick Start" stays for the panel view and is replaced for the tutorial.
// The title and view are settled before the language resources are loaded.
void frmProject::Form_Load() {
    placeSpliterViewer();
    if (g_sAction == QLatin1String("Project")) {
        Picture1->show();
    } else {
        setWindowTitle(QStringLiteral("Tutorial"));
        Picture1->hide();
    }
    cmdHelp->setVisible(true);
    g_oLanguage().LoadRes(this);
}

// Just left of the page's left edge, where it stays until the splitter is dragged. The page is
// maximised in the main window, so its own left is 0 whatever frame holds it.
void frmProject::placeSpliterViewer() {
    const int width = twipsToPixels(kSpliterWidthTwips);
    // With a width of 2 pixels the line covers x from -2 to -1, just out of sight.
    picSpliterViewer->setGeometry(-width, 0, width, height());
}

// Also puts a dragged line back to its place at the left. The panel has no layout to size it, so
// it is given the full page here.
void frmProject::Form_Resize() {
    placeSpliterViewer();
    Picture1->setGeometry(rect());
}

// Qt holds back the resize of a hidden widget until it is shown, so the controls used by
// Form_Resize exist when this runs.
void frmProject::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmProject::MoveSpliter(int x) {
    // The line goes two of its own widths left of x. At 15 twips to the pixel a 2-pixel line is 30
    // twips, so x = 3000 gives 2940 twips, or 196 pixels.
    const int left = x - 2 * pixelsToTwips(picSpliterViewer->width());
    picSpliterViewer->move(twipsToPixels(left), picSpliterViewer->y());
}

bool frmProject::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmdHelp && event->type() == QEvent::MouseButtonPress)
        m_bHelpButton = true;
    else if (watched == imgTutorial && event->type() == QEvent::MouseButtonRelease)
        ShellOpen(g_oRegister().TutorialPage(), 1);
    // The event is passed on in both cases, so the button still handles the press and emits its
    // click.
    return QWidget::eventFilter(watched, event);
}

// The topic has to be stored first: click() runs cmdHelp_Click before it returns. No mouse press
// is involved, so m_bHelpButton is not set on this route.
void frmProject::TutorialLink_Click(int topic) {
    m_iHelpTopic = topic;
    cmdHelp->setFocus();
    cmdHelp->click();
}

void frmProject::cmdHelp_Click() {
    using platform::ui::Help;
    if (CheckHelpFile()) {
        // After the link for topic 1290, a mouse click on Help shows the contents, while the link
        // itself shows 1290. Pressing the button by keyboard sets no flag either and so repeats
        // the last topic.
        if (m_iHelpTopic == 0 || m_bHelpButton)
            Help::showContents();
        else
            Help::showTopic(m_iHelpTopic);
    }
    // Cleared even when the help file check fails, or the next tutorial link would open the
    // contents instead of its topic.
    m_bHelpButton = false;
}

// m_bBlink starts false while the icon starts visible, so the first tick, after half a second,
// leaves it shown and the second hides it. The lookup gives null for a missing key, so the
// constructor must have put the icon into the map.
void frmProject::Timer1_Timer() {
    m_bBlink = !m_bBlink;
    imgStpes.value(kBlinkingStep)->setVisible(m_bBlink);
}

} // namespace vl
