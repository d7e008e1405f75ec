/*
 * Checks the start page's two views, the tutorial and the quick-start panel, and what its links
 * and buttons set off. The view is chosen by frmProject's program-wide Action when a page is made,
 * so tests set it before showPage(). Help pages are not really opened: the fixture installs an
 * opener that notes each file name in m_opened, and writeHelp() makes one stub page per topic, so
 * a click can be traced to its topic. Quick-start links are followed through the QuickStart
 * signal, warnings through DialogSeam, and online pages through FakeDesktop. The last tests
 * measure the layout at several page sizes.
 */
#include "vl/mainwindow/frmProject.h"

#include "platform/EventLoop.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/LinkLabel.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/modLog.h"
#include "vl/mainwindow/tests/FakeDesktop.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

using namespace vl;
using platform::ui::DialogSeam;
using platform::ui::LinkLabel;

// Action, the help opener and the help folder outlive any single page, so they are put back after
// each test; otherwise one test's choice would reach the next.
class frmProjectTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        frmProject::setAction({});
        platform::ui::Help::setOpener([this](const QUrl& url) {
            // Keeping only the file name makes the record independent of the temporary folder:
            // topic 90 appears as "90.html".
            m_opened << QFileInfo(url.toLocalFile()).fileName();
            return true;
        });
    }
    void TearDown() override {
        m_page.reset();
        frmProject::setAction({});
        // The opener captures this fixture, so it must be removed before the fixture is destroyed.
        platform::ui::Help::setOpener({});
        platform::ui::Help::setFolder({});
        CloseLogs();
        OrvelTest::TearDown();
    }

    // The fixture owns the page. A further call destroys the previous page once the new one has
    // been constructed, so a pointer returned earlier must not be used after it.
    frmProject* showPage() {
        m_page = std::make_unique<frmProject>();
        m_page->resize(800, 600);
        m_page->show();
        return m_page.get();
    }

    // A help folder with a page for every topic, so that each page opened tells which topic it was.
    void writeHelp(const QList<int>& topics) {
        // The index is written whatever the topics are: the help button opens it, and the
        // missing-help warning names it.
        writeFile("help/index.html", "<html></html>");
        for (const int topic : topics)
            writeFile(QString("help/%1.html").arg(topic), "<html></html>");
        platform::ui::Help::setFolder(tempPath("help"));
    }

    // Clicks near the top left corner; without a point QTest would click the widget's centre.
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2)); }

    std::unique_ptr<frmProject> m_page;
    // File names of the help pages opened, in order, since the start of the test or the last
    // clear().
    QStringList m_opened;
};

TEST_F(frmProjectTest, FirstShowingIsTheTutorialViewWithTheBlinkingStep) {
    frmProject* page = showPage();
    EXPECT_EQ(page->windowTitle(), "Tutorial");
    EXPECT_FALSE(page->Picture1->isVisible());
    EXPECT_TRUE(page->cmdHelp->isVisible());
    EXPECT_EQ(page->Timer1->interval(), 500);
    EXPECT_TRUE(page->Timer1->isActive());

    // value() gives a null pointer when there is no step 24, so the next check fails cleanly
    // instead of the test crashing.
    QLabel* step = page->imgStpes.value(24);
    ASSERT_NE(step, nullptr);
    page->Timer1->setInterval(10); // the same ticks, sooner
    // Waiting for on, off and on again shows that the blinking goes on, and the picture is
    // compared with the flag at each turn.
    for (const bool state : {true, false, true}) {
        ASSERT_TRUE(platform::waitUntil([&] { return page->BlinkState() == state; }, 30000));
        EXPECT_EQ(step->isVisible(), state);
    }
}

TEST_F(frmProjectTest, ActionChoosesTheViewWhenThePageIsMade) {
    // "project" in lower case gives the tutorial view: the action is compared with regard to case,
    // and anything but "Project" means the tutorial.
    const struct {
        const char* action;
        bool quickStart;
    } cases[] = {{"Project", true}, {"project", false}, {"Tutorial", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        frmProject::setAction(c.action);
        frmProject* page = showPage();
        EXPECT_EQ(page->Picture1->isVisible(), c.quickStart);
        // Only the tutorial view's title is fixed; for the quick-start view it is enough that the
        // title differs.
        EXPECT_EQ(page->windowTitle() == "Tutorial", !c.quickStart);
    }

    // The value belongs to the program: a page made after another was closed sees it; a page already
    // made keeps its view.
    frmProject::setAction("Project");
    showPage()->close();
    frmProject* next = showPage();
    EXPECT_EQ(frmProject::Action(), "Project");
    EXPECT_TRUE(next->Picture1->isVisible());
    frmProject::setAction("Tutorial");
    EXPECT_TRUE(next->Picture1->isVisible());
}

TEST_F(frmProjectTest, QuickStartLinksAskTheMainWindowForTheirStep) {
    frmProject::setAction("Project");
    frmProject* page = showPage();
    // The spy must be attached before the clicks, since it records only signals emitted from then
    // on.
    QSignalSpy spy(page, &frmProject::QuickStart);
    const QStringList captions = {
        "Click here to create a new Project",
        "Click here to create a new Web Site Profile",
        "Click here to enter your web site URL and details",
        "Click here to optimize your web page",
        "Click here to submit your web site to the search engines",
        "Click here to check your web site ranking",
    };
    // The loop indexes six links, so a wrong count has to stop the test here.
    ASSERT_EQ(page->lblQuickStart.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(page->lblQuickStart[i]->text(), captions[i]);
        EXPECT_TRUE(page->lblQuickStart[i]->isUnderlined());
        EXPECT_EQ(page->lblQuickStart[i]->cursor().shape(), Qt::PointingHandCursor);
        click(page->lblQuickStart[i]);
    }
    QStringList keys;
    for (const QList<QVariant>& call : spy)
        keys << call.at(0).toString();
    // The links were clicked in order, so the position of each key ties it to the caption at the
    // same index: the third, about the web site URL, asks for "SiteURL".
    EXPECT_EQ(keys, QStringList({"Project", "Profile", "SiteURL", "Optimizer", "AutoSubmit", "Ranking"}));
    // These links only emit the signal; none of them opens help.
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(frmProjectTest, PanelAndTutorialViewSwitch) {
    frmProject::setAction("Project");
    frmProject* page = showPage();
    click(page->cmdTutorial);
    EXPECT_FALSE(page->Picture1->isVisible());
    ASSERT_EQ(page->lblQuickStartStep.size(), 1);
    EXPECT_EQ(page->lblQuickStartStep[0]->text(), "Click here for Step-By-Step Quick Start");
    click(page->lblQuickStartStep[0]);
    EXPECT_TRUE(page->Picture1->isVisible());
    // The panel covers the whole page again once it is back.
    EXPECT_EQ(page->Picture1->geometry(), page->rect());
}

TEST_F(frmProjectTest, TutorialLinksOpenTheirHelpTopics) {
    const struct {
        // A pointer to the page's member list lets one loop check all six groups of links.
        QList<LinkLabel*> frmProject::*array;
        QStringList captions;
        QList<int> topics;
    } groups[] = {
        {&frmProject::lblStartUp,
         {"Understanding Search Engines", "Understanding Web Site Profile Structure",
          "Understanding Auto and Manual Submission", "Web Promotion Tips", "Step-By-Step Guide"},
         {1290, 1320, 1330, 690, 740}},
        {&frmProject::lblSetup,
         {"Configure your internet connection", "Download Engine Data File", "Setup and Manage your domain names"},
         {90, 100, 110}},
        {&frmProject::lblProfile,
         {"Create a new Project", "Create a new Web Site Profile", "Enter a web site URL"},
         {130, 140, 160}},
        {&frmProject::lblOptimize,
         {"Optimize Your Web Page", "Create and Modify your Meta Tags", "Get Suggest Keywords", "Create Doorway Page"},
         {300, 310, 350, 320}},
        {&frmProject::lblSubmit, {"Auto-Submission", "Manual Submission", "Schedule Submission"}, {420, 450, 480}},
        {&frmProject::lblMonitorResults,
         {"Check your web site ranking and positioning", "Track your web site traffic",
          "Check your web site link popularity"},
         {510, 520, 550}},
    };
    // Pages for all topics are written before the first click, because a link without help would
    // show a warning instead of opening its topic.
    QList<int> all;
    for (const auto& group : groups)
        all << group.topics;
    writeHelp(all);

    frmProject* page = showPage();
    for (const auto& group : groups) {
        const QList<LinkLabel*>& links = page->*group.array;
        // Captions and topics are read by the link's index, so the counts must agree before the
        // inner loop starts.
        ASSERT_EQ(links.size(), group.captions.size());
        for (int i = 0; i < links.size(); ++i) {
            SCOPED_TRACE(group.captions[i].toStdString());
            EXPECT_EQ(links[i]->text(), group.captions[i]);
            // Cleared for each link, so the comparison below sees this click alone and would
            // notice a page opened twice.
            m_opened.clear();
            click(links[i]);
            EXPECT_EQ(m_opened, QStringList{QString("%1.html").arg(group.topics[i])});
            // The page also remembers the topic of the last link used.
            EXPECT_EQ(page->HelpTopic(), group.topics[i]);
        }
    }
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(frmProjectTest, HelpButtonPressedByMouseOpensTheBeginning) {
    writeHelp({90, 510});
    frmProject* page = showPage();

    click(page->cmdHelp); // no link used yet
    click(page->lblSetup[0]);
    click(page->cmdHelp); // after a link: still the beginning
    click(page->lblMonitorResults[0]);
    click(page->lblSetup[0]);
    // One entry per click. The button gives the index both before and after a link was used, and
    // topic 90 opens again after 510 came between.
    EXPECT_EQ(m_opened, QStringList({"index.html", "90.html", "index.html", "510.html", "90.html"}));
}

TEST_F(frmProjectTest, MissingHelpOnlyWarns) {
    // This folder is never created, so every attempt to open help must end in the warning.
    platform::ui::Help::setFolder(tempPath("nohelp"));
    frmProject* page = showPage();
    // One answer for each of the two clicks, queued beforehand because the box is shown during the
    // click.
    DialogSeam::queueButton(platform::vbOK);
    DialogSeam::queueButton(platform::vbOK);
    click(page->lblSubmit[2]);
    click(page->cmdHelp);
    EXPECT_TRUE(m_opened.isEmpty());
    ASSERT_EQ(DialogSeam::shown().size(), 2);
    // Both boxes name index.html, although the first click asked for a topic.
    for (const platform::ui::ShownDialog& box : DialogSeam::shown())
        EXPECT_EQ(box.text, "The help file '" + tempPath("nohelp") +
                                "/index.html' is missing or does not exist. Please re-install the program and try "
                                "again.");

    // Once help is there, the next link opens its topic: the mouse press was ended with its click.
    writeHelp({480});
    click(page->lblSubmit[2]);
    EXPECT_EQ(m_opened, QStringList{"480.html"});
}

TEST_F(frmProjectTest, OnlineTutorialOpensTheTutorialPage) {
    // Stands in for the desktop, so the pages opened can be read back from it below.
    FakeDesktop desktop(tempPath("bin"));
    g_oRegister().LoadDealerSettings();
    frmProject* page = showPage();
    EXPECT_EQ(page->lblTutorial->text(), "Click here for Interactive Online Tutorial");
    click(page->lblTutorial);
    click(page->imgTutorial);
    const QString tutorial = g_oRegister().TutorialPage();
    // If the address were empty, the comparison below could agree without showing that a real page
    // was opened.
    EXPECT_FALSE(tutorial.isEmpty());
    // The caption and the picture lead to the same page, hence two equal entries.
    EXPECT_EQ(desktop.waitForOpened(2), QStringList({tutorial, tutorial}));
}

TEST_F(frmProjectTest, DragLineStaysOutOfSightAndFollowsTheSplitter) {
    frmProject::setAction("Project");
    frmProject* page = showPage();
    QFrame* line = page->picSpliterViewer;
    EXPECT_EQ(line->width(), 2); // 30 twips
    // An x of -2 puts the line, 2 pixels wide, just outside the page's left edge; its height is
    // the page's.
    EXPECT_EQ(line->geometry(), QRect(-2, 0, 2, 600));
    EXPECT_EQ(page->Picture1->geometry(), QRect(0, 0, 800, 600));

    // Resizing must stretch the line and the panel with the page while the line stays hidden.
    page->resize(1000, 750);
    EXPECT_EQ(line->geometry(), QRect(-2, 0, 2, 750));
    EXPECT_EQ(page->Picture1->geometry(), QRect(0, 0, 1000, 750));

    page->MoveSpliter(3000); // twips: the line goes to 3000 - 2 x 30
    // 3000 - 60 = 2940 twips, which is 196 pixels at 15 twips each.
    EXPECT_EQ(line->x(), platform::ui::twipsToPixels(2940));
}

namespace {

TEST_F(frmProjectTest, ANarrowPageShowsEveryTutorialLinkWholeWithoutScrollingSideways) {
    frmProject* page = showPage();
    QScrollArea* area = page->scrTutorial;
    // From the page the main window's first size gives it down to narrower still.
    for (const int width : {800, 480, 360}) {
        page->resize(width, 500);
        // Lets the layout for the new width take effect before anything is measured.
        QApplication::processEvents();
        const QWidget* view = area->viewport();
        // A scroll bar whose maximum is 0 has nowhere to go, so no content lies beyond the side.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << width;
        EXPECT_LE(area->widget()->width(), view->width()) << width;
        for (const QLabel* label : area->widget()->findChildren<QLabel*>()) {
            // Labels without text have no caption to cut off, and hidden ones take no part in the
            // view shown.
            if (label->text().isEmpty() || !label->isVisibleTo(page))
                continue;
            // The label's place is taken relative to the viewport, because it may sit inside
            // nested widgets.
            const QRect at(label->mapTo(view, QPoint(0, 0)), label->size());
            // QRect::right() is the last column inside the rectangle: a label 100 wide at 0 ends
            // at 99, which just fits a view 100 wide.
            EXPECT_LE(at.right(), view->width() - 1) << width << ": " << label->text().toStdString();
            // Its whole text: the height the text needs at the label's width.
            if (label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << width << ": " << label->text().toStdString();
            else
                EXPECT_GE(label->width(), label->sizeHint().width()) << width << ": " << label->text().toStdString();
            // A wide page has room for every caption on one line: none wraps there.
            if (width == 800) {
                // A height below two line spacings leaves no room for a second line.
                EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing()) << label->text().toStdString();
            }
        }
    }
}

} // namespace
