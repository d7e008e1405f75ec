// The player window on a built browser's folder, with fake browser views.
#include "kit/player/QzObjects.h"
#include "kit/player/XFBuilder.h"
#include "kit/player/tests/PlayerWindowTestSupport.h"
#include "platform/EventLoop.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QtGlobal>

using namespace kit;
using namespace playertest;
using platform::web::WebBrowser;

namespace {

// Collects the player's log lines for the length of a test.
class LogCapture {
public:
    // The list is static, so lines kept by an earlier capture would still be there. Clearing it
    // first lets each capture start empty. For the same reason two captures must not overlap: the
    // second would wipe the lines of the first.
    LogCapture() {
        s_lines.clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and has to
        // reach the lines through a static member. The handler it replaces is kept for the
        // destructor.
        m_old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            // The category may be null, hence the empty fallback. The whole name must match.
            // Messages of other categories are dropped while the capture lives, not passed on to
            // the old handler.
            if (QString(context.category ? context.category : "") == "orvel.kit.player")
                s_lines << text;
        });
    }
    // Puts back the handler that was in force before. Without this the lambda would stay installed
    // after the test and go on collecting.
    ~LogCapture() { qInstallMessageHandler(m_old); }
    QString text() const { return s_lines.join('\n'); }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_old;
};

// The parameter is handed to writeDesign as its second argument, so one set of expectations is
// held against both ways of writing the design file.
class PlayerWindowDesignTest : public PlayerTest, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(PlayerWindowDesignTest, PlaysTheDesignOfItsFolderAtTheDesignSize) {
    writeDesign(kFixtureDesign, GetParam());
    TXFBuilder* player = play();

    EXPECT_EQ(player->size(), QSize(400, 300));
    EXPECT_EQ(player->CurrentState(), "Main State");
    // The list is compared whole, so this also fails if the player navigates twice while starting
    // or goes anywhere before the start page.
    EXPECT_EQ(fake(player->Web())->navigations(), QStringList({m_startPage}));
    // Objects and states are found without regard to case.
    ASSERT_NE(player->FindObject("panel1"), nullptr);
    EXPECT_EQ(player->FindObject("PANEL1"), player->FindObject("Panel1"));
    EXPECT_NE(player->FindState("night"), nullptr);
    EXPECT_EQ(player->FindObject("Main Web"), player->MainWeb());

    EXPECT_EQ(player->WebPanel()->geometry(), QRect(20, 40, 360, 200));
    auto* label = qobject_cast<TQzLabel*>(player->FindObject("Label1"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Label()->text(), "Day");
    EXPECT_TRUE(label->Label()->font().bold());
    EXPECT_TRUE(label->Label()->font().italic());
    EXPECT_TRUE(label->Label()->isVisible());
    EXPECT_EQ(label->Label()->geometry(), QRect(100, 10, 200, 16));

    auto* button = qobject_cast<TQzButton*>(player->FindObject("Button1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Button()->parentWidget(), player);
    EXPECT_EQ(button->Button()->geometry(), QRect(20, 250, 40, 20));
    EXPECT_EQ(button->Button()->toolTip(), "Night");
    // The edits' "Parent" comes before their "Style", which makes the control.
    for (const char* name : {"Edit1", "Address"}) {
        auto* edit = qobject_cast<TQzEdit*>(player->FindObject(name));
        ASSERT_TRUE(edit && edit->Control()) << name;
        EXPECT_EQ(edit->Control()->parentWidget(), player) << name;
        EXPECT_TRUE(edit->Control()->isVisible()) << name;
    }
    EXPECT_EQ(qobject_cast<TQzEdit*>(player->FindObject("Edit1"))->Control()->geometry(), QRect(100, 250, 100, 20));
    // Button2 sits on the panel and not on the player: its parent must be the panel's own window,
    // or it would not move and hide with that panel.
    auto* onPanel = qobject_cast<TQzButton*>(player->FindObject("Button2"));
    auto* panel = qobject_cast<TQzPanel*>(player->FindObject("Panel1"));
    ASSERT_TRUE(onPanel && panel);
    EXPECT_EQ(onPanel->Button()->parentWidget(), panel->PanelWindow());
    EXPECT_TRUE(panel->PanelWindow()->isVisible());
    EXPECT_EQ(panel->PanelWindow()->size(), QSize(120, 80));

    // The skin is the design's picture, keyed and cut to its opaque pixels: the corners are not the window's.
    EXPECT_EQ(QFileInfo(player->Skin()->FileName()).fileName(), "skin.png");
    EXPECT_EQ(player->Shape(), fsAlpha);
    // The shape is read once and probed at single points: the middle of the window, and a point
    // only 5 pixels below the top edge, which shows that the cut takes the corners and not a whole
    // strip.
    const QRegion shape = player->ShapeRegion();
    EXPECT_TRUE(shape.contains(QPoint(200, 150)));
    EXPECT_TRUE(shape.contains(QPoint(25, 5)));
    // The window is 400 by 300, so its last pixel is (399, 299), and each of these points lies 2
    // pixels in from its corner, as 399 - 2 = 397 and 299 - 2 = 297.
    for (const QPoint corner : {QPoint(2, 2), QPoint(397, 2), QPoint(2, 297), QPoint(397, 297)})
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
}

// Bool() yields false and true, so each test of the suite runs twice.
INSTANTIATE_TEST_SUITE_P(PlainAndObfuscated, PlayerWindowDesignTest, ::testing::Bool());

// The state text may carry a size after the name. The window grows from 400x300 to 640x480, by 240
// across and 180 down, and the sums below add these two numbers to the designed geometry according
// to each control's anchors.
TEST_F(PlayerTest, SetStateWithASizeAppliesTheStateAndResizesTheWindow) {
    writeDesign(kFixtureDesign, false);
    TXFBuilder* player = play();
    auto* label = qobject_cast<TQzLabel*>(player->FindObject("Label1"));
    auto* button = qobject_cast<TQzButton*>(player->FindObject("Button1"));
    ASSERT_TRUE(label && button);

    player->SetState("Night,640,480");
    EXPECT_EQ(player->size(), QSize(640, 480));
    EXPECT_EQ(player->CurrentState(), "Night");
    EXPECT_EQ(label->Label()->text(), "Night");
    // The state's font lines name only "Underline": the earlier bold italic is gone.
    EXPECT_TRUE(label->Label()->font().underline());
    EXPECT_FALSE(label->Label()->font().bold());
    EXPECT_FALSE(label->Label()->font().italic());
    // The label is anchored left and right: it stretches; the button is anchored to the bottom.
    EXPECT_EQ(label->Label()->width(), 200 + 240);
    // Anchored to the bottom only, the button keeps its left edge at 20 and moves down by the full
    // growth: 250 + 180 = 430.
    EXPECT_EQ(button->Button()->geometry().topLeft(), QPoint(20, 250 + 180));
    // The main view is anchored on every side.
    EXPECT_EQ(player->WebPanel()->geometry(), QRect(20, 40, 360 + 240, 200 + 180));
}

// The name and the size in a request are judged apart. A size that cannot be used does not hold
// back a known state, and an unknown state does not hold back a usable size.
TEST_F(PlayerTest, StateRequestsThatCannotResizeLeaveTheSizeAndUnknownStatesChangeNothing) {
    writeDesign(kFixtureDesign, false);
    TXFBuilder* player = play();
    auto* label = qobject_cast<TQzLabel*>(player->FindObject("Label1"));
    ASSERT_TRUE(label);
    // Three ways for a size to be unusable: the height is left out, the width is zero, or the
    // height is not a number. In none of them is the usable half applied alone, so the window
    // stays at 400x300.
    for (const char* text : {"Night,640", "Night,0,480", "Night,640,4x0"}) {
        // Going back to the main state first makes each round prove the change anew; otherwise the
        // second and third texts would pass on what the first one left behind.
        player->ChangeState("Main State");
        player->ChangeState(text);
        EXPECT_EQ(player->size(), QSize(400, 300)) << text;
        EXPECT_EQ(player->CurrentState(), "Night") << text;
        EXPECT_EQ(label->Label()->text(), "Night") << text;
    }
    player->ChangeState("Main State");
    // No state has this name, so the current state and the label's text stay, yet the size behind
    // the name is still applied.
    player->SetState("Dusk,500,350");
    EXPECT_EQ(player->CurrentState(), "Main State");
    EXPECT_EQ(label->Label()->text(), "Day");
    EXPECT_EQ(player->size(), QSize(500, 350));
}

// A relative panel is a window of its own, placed at the player's position plus the panel's
// designed offset of (420, 10). With the player at (100, 50) it stands at (520, 60).
TEST_F(PlayerTest, RelativePanelsFollowTheWindowAndTakeTheirStatesTop) {
    writeDesign(kFixtureDesign, false);
    TXFBuilder* player = play();
    auto* panel = qobject_cast<TQzPanel*>(player->FindObject("Panel1"));
    ASSERT_TRUE(panel);
    for (const QPoint to : {QPoint(100, 50), QPoint(7, 300), QPoint(0, 0)}) {
        player->move(to);
        // Lets pending events run, so that the panel's place is read only after the player's move
        // has been handled.
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->PanelWindow()->pos(), to + QPoint(420, 10));
    }
    player->move(30, 40);
    // The new state changes only the panel's top offset, from 10 to 30. With the player at (30,
    // 40) the panel goes to (450, 70).
    player->ChangeState("Night");
    EXPECT_EQ(panel->PanelWindow()->pos(), QPoint(30 + 420, 40 + 30));
}

// ChangeState and SetState differ for free panels: the first leaves the panel where it stands, the
// second moves it to the top given in the state. Relative panels take the new top on ChangeState
// already.
TEST_F(PlayerTest, FreePanelsKeepTheirTopOnChangeStateAndTakeItOnSetState) {
    QString design = kFixtureDesign;
    design.replace("Style=Relative", "Style=Free");
    writeDesign(design, false);
    TXFBuilder* player = play();
    auto* panel = qobject_cast<TQzPanel*>(player->FindObject("Panel1"));
    ASSERT_TRUE(panel);
    // A plain "Free" panel is a normal window, not one that stays on top.
    EXPECT_FALSE(panel->PanelWindow()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel->PanelWindow()->pos(), QPoint(420, 10));
    player->ChangeState("Night");
    EXPECT_EQ(panel->PanelWindow()->pos(), QPoint(420, 10));
    // The player is already in this state, so asking for the current state again must still apply
    // its values: the top goes from 10 to 30.
    player->SetState("Night");
    EXPECT_EQ(panel->PanelWindow()->pos(), QPoint(420, 30));
    // Moving the player leaves a free panel where it is.
    player->move(200, 100);
    EXPECT_EQ(panel->PanelWindow()->pos(), QPoint(420, 30));
}

// The order matters: the pointer is put outside before the player is made, because the first check
// needs the panel to be shown while the pointer is away from it.
TEST_F(PlayerTest, MenuPanelsHideOnceThePointerIsOutside) {
    QString design = kFixtureDesign;
    design.replace("Style=Relative", "Style=Menu");
    writeDesign(design, false);
    const QPoint outside(700, 400); // the window covers 0..400 x 0..300, the panel 420..540 x 10..90
    QCursor::setPos(outside);
    // The position is read back because some platforms ignore a request to move the pointer. The
    // rest would then prove nothing, so the test is skipped and not failed.
    if (QCursor::pos() != outside)
        GTEST_SKIP() << "this platform cannot place the pointer";
    TXFBuilder* player = play();
    auto* panel = qobject_cast<TQzPanel*>(player->FindObject("Panel1"));
    ASSERT_TRUE(panel);
    TFelForm* menu = panel->PanelWindow();
    EXPECT_TRUE(menu->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Shown with the pointer outside: it hides at once.
    EXPECT_TRUE(platform::waitUntil([&] { return !menu->isVisible(); }, 30000));
    // Shown with the pointer on it: it stays until the pointer leaves.
    QCursor::setPos(QPoint(480, 50));
    menu->show();
    // Keeps the event loop running for a while, so that a panel that hides wrongly has time to do
    // so. Checked straight after show(), it would be visible in any case.
    QTest::qWait(150);
    EXPECT_TRUE(menu->isVisible());
    QCursor::setPos(outside);
    EXPECT_TRUE(platform::waitUntil([&] { return !menu->isVisible(); }, 30000));
}

TEST_F(PlayerTest, PageRequestsForNewWindowsFollowTheDesignsChoice) {
    // Each row gives the NewWindow value of the design and the two answers the page's request
    // gets. "Cancel" refuses it and "Allow" hands over a browser. The last three rows do neither:
    // cancel stays false and no player window is made here.
    struct Case {
        const char* choice;
        bool cancel;
        bool window;
    } cases[] = {{"Allow", false, true},
                 {"Cancel", true, false},
                 {"New Process", false, false},
                 {"Explorer", false, false},
                 {"", false, false}};
    for (const Case& c : cases) {
        QString design = kFixtureDesign;
        design.replace("NewWindow=Allow", QString("NewWindow=") + c.choice);
        writeDesign(design, false);
        // The count is shared by all players of the process. It starts over in each round, so that
        // the opened window brings it to exactly 2.
        TXFBuilder::ResetPlayerCount();
        TXFBuilder* player = play();
        QSignalSpy opened(player, &TXFBuilder::NewPlayerWindow);
        bool cancel = false;
        WebBrowser* browser = nullptr;
        // The answers come back through the two pointers while the signal is being emitted, so
        // both variables can be read on the next line.
        emit player->Web()->NewWindow2(&cancel, &browser);
        EXPECT_EQ(cancel, c.cancel) << c.choice;
        EXPECT_EQ(browser != nullptr, c.window) << c.choice;
        // An assertion and not an expectation, since the block below takes the first recorded
        // signal and must not run on an empty spy.
        ASSERT_EQ(opened.size(), c.window ? 1 : 0) << c.choice;
        if (c.window) {
            // The signal's only argument read here is the new window, and the test takes ownership
            // of it.
            std::unique_ptr<TXFBuilder> second(opened.first().first().value<TXFBuilder*>());
            EXPECT_EQ(browser, second->Web());
            EXPECT_TRUE(second->isVisible());
            // Standing off the first, not hiding behind or over it.
            EXPECT_EQ(second->pos(),
                      player->pos() + QPoint(TXFBuilder::kNewWindowOffset, TXFBuilder::kNewWindowOffset));
            EXPECT_EQ(second->size(), QSize(400, 300));
            EXPECT_EQ(TXFBuilder::PlayerCount(), 2);
            // The second window shows what the page opens, not the start page.
            EXPECT_TRUE(fake(second->Web())->navigations().isEmpty());
            // The unique_ptr deletes this window at the end of the block. With delete on close
            // still set, closing it would ask for a second deletion.
            second->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        m_players.clear();
    }
}

// The new window is placed by the offset d in both directions if it then still fits the area. If
// it would pass the right or the bottom edge, both coordinates go to the area's corner, even the
// one that would have fitted.
TEST(PlayerNewWindowPlacementTest, ANewWindowStandsOffItsOpenerAndWrapsToTheAreaBeforeLeavingIt) {
    const QRect area(0, 0, 1000, 800);
    const int d = TXFBuilder::kNewWindowOffset;
    // In the second row the offset brings the opener's left to 600, and 600 + 400 = 1000 just
    // touches the edge, which still counts as fitting. In the third, 700 + 400 is already 1100,
    // past 1000 before any offset is added.
    const struct {
        QRect opener;
        QPoint expected;
    } cases[] = {
        {{100, 50, 400, 300}, {100 + d, 50 + d}},
        {{1000 - 400 - d, 800 - 300 - d, 400, 300}, {1000 - 400, 800 - 300}}, // ends exactly on the edges
        {{700, 50, 400, 300}, {0, 0}},                                        // would pass the right edge
        {{100, 600, 400, 300}, {0, 0}},                                       // would pass the bottom edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(TXFBuilder::NewWindowPosition(c.opener, area), c.expected) << c.opener.x() << "," << c.opener.y();
    // An area left of the main screen has negative coordinates. The window must be measured
    // against the area's own edges, here -1280 to 0 across and 100 to 1000 down; it fits, so only
    // the offset is added.
    const QRect shifted(-1280, 100, 1280, 900);
    EXPECT_EQ(TXFBuilder::NewWindowPosition({-1200, 150, 400, 300}, shifted), QPoint(-1200 + d, 150 + d));
}

// With a program file set, the design, its pictures and the window's title come from that file's
// place and name, whatever the current folder is. With none set, the player finds its design in
// the current folder.
TEST_F(PlayerTest, AStandAlonePlayerPlaysTheDesignBesideItsProgramFromAnyFolderAndBearsItsName) {
    writeDesign(kFixtureDesign, false);
    // Started from elsewhere, as a desktop entry without a working folder or a terminal in the home folder do.
    QDir().mkpath(tempPath("home"));
    QDir::setCurrent(tempPath("home"));
    TXFBuilder::SetProgramFile(folder() + "/Surf Board");
    TXFBuilder* player = play();
    EXPECT_EQ(player->CurrentState(), "Main State");
    EXPECT_EQ(QFileInfo(player->Skin()->FileName()).fileName(), "skin.png");
    EXPECT_EQ(player->CurrentFolder(), folder());
    EXPECT_EQ(player->windowTitle(), "Surf Board");

    // Its design gone, the player says so in words and where it looked.
    m_players.clear();
    // The folder exists but holds no design, so the failure is about the file alone, and the
    // message must carry the full path that was tried.
    QDir().mkpath(tempPath("bare"));
    TXFBuilder::SetProgramFile(tempPath("bare") + "/Surf Board");
    try {
        TXFBuilder missing(false);
        ADD_FAILURE() << "no error for a missing design";
    } catch (const KitError& error) {
        EXPECT_TRUE(error.message().contains("is missing")) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(tempPath("bare") + "/Config.FEL")) << error.message().toStdString();
        EXPECT_FALSE(error.message().contains("Unknown error")) << error.message().toStdString();
    }

    // Without a program file (the designer's own player) the window keeps its form's name.
    TXFBuilder::SetProgramFile({});
    // The process still stands in the "home" folder, which has no design, so it has to move to the
    // design's folder before a player without a program file can start.
    QDir::setCurrent(folder());
    EXPECT_EQ(play()->windowTitle(), "XFBuilder");
}

// The design says NewWindow=Allow, yet a player made with `true` cancels the request and hands
// over no browser: the in-process rule goes before the design's choice.
TEST_F(PlayerTest, AnInProcessPlayerRefusesNewWindowsAndAlwaysShowsItsStartPage) {
    writeDesign(kFixtureDesign, false);
    TXFBuilder::ResetPlayerCount();
    // Makes the preview the second player of the process, so the test shows that the start page
    // does not depend on being the first.
    play(); // a stand-alone first window
    TXFBuilder preview(true);
    EXPECT_TRUE(preview.IsInProcess());
    preview.LoadDesign(folder() + "/Config.FEL");
    preview.show();
    EXPECT_EQ(fake(preview.Web())->navigations(), QStringList({m_startPage}));
    bool cancel = false;
    WebBrowser* browser = nullptr;
    emit preview.Web()->NewWindow2(&cancel, &browser);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(browser, nullptr);
}

// The panel is a separate window, so closing the player must hide it as well; otherwise it would
// be left alone on the screen.
TEST_F(PlayerTest, APageThatClosesItsWindowClosesThePlayer) {
    writeDesign(kFixtureDesign, false);
    TXFBuilder* player = play();
    auto* panel = qobject_cast<TQzPanel*>(player->FindObject("Panel1"));
    ASSERT_TRUE(panel && panel->PanelWindow()->isVisible());
    emit player->Web()->WindowClosing();
    EXPECT_FALSE(player->isVisible());
    EXPECT_FALSE(panel->PanelWindow()->isVisible());
}

// The page asks for a size of its view, not of the window. The view takes 360x200 of the 400x300
// window, leaving 40 across and 100 down for the rest, so a request for 460x250 makes the window
// 500x350.
TEST_F(PlayerTest, PagesMoveAndSizeThePlayerSoThatTheViewGetsTheAskedSize) {
    writeDesign(kFixtureDesign, false);
    TXFBuilder* player = play();
    ASSERT_EQ(player->Web()->size(), QSize(360, 200));
    emit player->Web()->WindowSetGeometry(QRect(50, 60, 460, 250));
    // The position is applied to the window itself, without taking off the view's offset of (20,
    // 40) inside it.
    EXPECT_EQ(player->pos(), QPoint(50, 60));
    EXPECT_EQ(player->size(), QSize(500, 350));
    EXPECT_EQ(player->Web()->size(), QSize(460, 250));
    // Full screen and back.
    emit player->Web()->FullScreen(true);
    EXPECT_TRUE(player->isMaximized());
    emit player->Web()->FullScreen(false);
    EXPECT_FALSE(player->isMaximized());
}

// The command line counts only from two arguments on, and then its first one is the address: a
// single argument leaves the design's page in force. A start page that is empty or only spaces
// becomes about:blank.
TEST_F(PlayerTest, TheStartPageComesFromTheCommandLineOrTheDesignOrIsBlank) {
    struct Case {
        QStringList arguments;
        QString startPage;
        QString expected;
    } cases[] = {
        {{}, "http://127.0.0.1:9/start.html", "http://127.0.0.1:9/start.html"},
        {{"http://127.0.0.1:9/other.html"}, "http://127.0.0.1:9/start.html", "http://127.0.0.1:9/start.html"},
        {{"http://127.0.0.1:9/other.html", "x"}, "http://127.0.0.1:9/start.html", "http://127.0.0.1:9/other.html"},
        {{}, "   ", "about:blank"},
        {{}, "", "about:blank"},
    };
    for (const Case& c : cases) {
        // Everything the start page depends on is set before play(), because the player navigates
        // while it starts.
        m_startPage = c.startPage;
        writeDesign(kFixtureDesign, false);
        TXFBuilder::ResetPlayerCount();
        TXFBuilder::SetCommandLine(c.arguments);
        TXFBuilder* player = play();
        EXPECT_EQ(fake(player->Web())->navigations(), QStringList({c.expected})) << c.arguments.join(' ').toStdString();
        m_players.clear();
    }
}

// The bar is tied to one view in both directions: the view's navigation changes its text, and
// Enter sends its text to the view. Edit1, which is no address bar, stays empty throughout.
TEST_F(PlayerTest, AddressBarsShowTopFrameAddressesOfTheirView) {
    writeDesign(kFixtureDesign, false);
    TXFBuilder* player = play();
    auto* address = qobject_cast<TQzEdit*>(player->FindObject("Address"));
    auto* edit = qobject_cast<TQzEdit*>(player->FindObject("Edit1"));
    ASSERT_TRUE(address && edit);
    EXPECT_TRUE(address->IsAddressBar());
    EXPECT_FALSE(edit->IsAddressBar());
    EXPECT_EQ(address->TargetView(), player->Web());
    EXPECT_EQ(address->Text(), m_startPage);
    player->Web()->Navigate("http://127.0.0.1:9/next.html");
    EXPECT_EQ(address->Text(), "http://127.0.0.1:9/next.html");
    EXPECT_EQ(edit->Text(), "");
    // Enter in the bar navigates its view.
    address->SetText("http://127.0.0.1:9/typed.html");
    QTest::keyClick(address->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(fake(player->Web())->navigations().last(), "http://127.0.0.1:9/typed.html");
}

// The player keeps the last title and the last status of a view apart. A status label follows only
// the status, so the title change at the end is stored in LastTitle and leaves the label alone.
TEST_F(PlayerTest, LabelsShowTitlesAndStatusTextsOfTheViews) {
    QString design = kFixtureDesign;
    design.replace("Style=Custom Text", "Style=Status");
    writeDesign(design, false);
    TXFBuilder* player = play();
    auto* label = qobject_cast<TQzLabel*>(player->FindObject("Label1"));
    ASSERT_TRUE(label);
    // Until the first status text the label shows its style's name; a "Text" line does not change that.
    EXPECT_EQ(label->Label()->text(), "Status");
    emit player->Web()->StatusTextChange("http://127.0.0.1:9/link.html");
    EXPECT_EQ(label->Label()->text(), "http://127.0.0.1:9/link.html");
    EXPECT_EQ(player->MainWeb()->LastStatus, "http://127.0.0.1:9/link.html");
    emit player->Web()->TitleChange("A title");
    EXPECT_EQ(player->MainWeb()->LastTitle, "A title");
    EXPECT_EQ(label->Label()->text(), "http://127.0.0.1:9/link.html");
}

TEST_F(PlayerTest, MissingPicturesAndUnknownObjectKindsStillStartThePlayerAndAreLogged) {
    QString design = kFixtureDesign;
    // Puts an object of an unknown kind directly before the label. That the label is still found
    // shows that the reader passed over the whole unknown block and went on with the next one.
    design.replace("Object=Label\nName=Label1\nParent=Main Dialog\nend\n",
                   "Object=Gizmo\nName=Gizmo1\nParent=Main Dialog\nend\n"
                   "Object=Label\nName=Label1\nParent=Main Dialog\nend\n");
    design.replace("StartSound=<NoSound>", "StartSound=Sounds\\missing.wav");
    // Must exist before play(), since the messages looked for are written while the player loads
    // its design.
    LogCapture log;
    writeDesign(design, false, /*pictures=*/false);
    TXFBuilder* player = play();
    EXPECT_EQ(player->size(), QSize(400, 300));
    EXPECT_EQ(player->FindObject("Gizmo1"), nullptr);
    ASSERT_NE(player->FindObject("Label1"), nullptr);
    EXPECT_TRUE(log.text().contains("Gizmo")) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("skin.png")) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("missing.wav")) << log.text().toStdString();
}

// An error in the design leaves the constructor as an exception, so no half-built player remains.
// The message is checked too, which is why the calls are caught here and not just expected to
// throw.
TEST_F(PlayerTest, BrokenDesignsRaiseTheErrorOutOfTheConstruction) {
    // Cuts inside the panel's block. "Object=Panel" and its line end are 13 characters, so 20
    // leaves 7 of the next line, "Name=Pa", and the block's "end" never comes.
    const QString cutBlock =
        QString(kFixtureDesign).left(QString(kFixtureDesign).indexOf("Object=Panel\nName=Panel1\nend") + 20);
    // The zeros are replaced by the letter o, so the value starts with a digit but is not a number
    // as a whole.
    QString badNumber = kFixtureDesign;
    badNumber.replace("Height=300", "Height=3oo");
    // Takes the closing line off the end of the design, so the last state is still open when the
    // lines run out.
    QString noStateEnd = kFixtureDesign;
    noStateEnd.chop(QString("endState\n").size());
    struct Case {
        QString text;
        const char* message;
    } cases[] = {{"", "List index out of bounds"},
                 {cutBlock, "List index out of bounds"},
                 {badNumber, "'3oo' is not a valid integer value"},
                 {noStateEnd, "List index out of bounds"}};
    for (const Case& c : cases) {
        writeDesign(c.text, false);
        try {
            TXFBuilder player(false);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const KitError& error) {
            EXPECT_TRUE(error.message().contains(c.message)) << error.message().toStdString();
        }
    }
    QFile::remove(folder() + "/Config.FEL");
    EXPECT_THROW(TXFBuilder(false), KitError);
}

// The refusal names the full count, so the objects are counted to the end before the limit of
// 20000 is applied, and none is built on the way.
TEST_F(PlayerTest, ADesignOfAMillionObjectsIsRefusedBeforeAnyIsMade) {
    // A design file within the size the player reads, naming far more objects than a browser has.
    QByteArray text = "Ostrafel=V2.0\r\n";
    // One block is 20 bytes with its line ends, so a million of them make a file of about 20 MB.
    // The space is reserved at once to spare the repeated growing.
    const QByteArray button = "Object=Button\r\nend\r\n";
    text.reserve(text.size() + button.size() * 1000000);
    for (int i = 0; i < 1000000; ++i)
        text += button;
    QDir().mkpath(folder());
    QFile file(folder() + "/Config.FEL");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
    file.close();
    text.clear();
    QDir::setCurrent(folder());
    // Counted before the construction and compared after the exception, so widgets that the failed
    // player made for itself must be gone as well.
    const int widgets = QApplication::allWidgets().size();
    try {
        TXFBuilder player(false);
        ADD_FAILURE() << "the design was played";
    } catch (const KitError& error) {
        EXPECT_TRUE(error.message().contains("makes 1000000 objects, more than 20000:"))
            << error.message().toStdString();
    }
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
}

TEST_F(PlayerTest, AForwardingToolWebShowsItsStartPageAndHandsLaterAddressesToTheMainView) {
    QString design = kFixtureDesign;
    // An object is named twice in a design: once ahead of the states, with what stays fixed, and
    // again inside a state, with its place and visibility. The insertion therefore puts one block
    // before the state's heading and one after it.
    design.replace("Object=State\nName=Main State\n",
                   "Object=Toolweb\nName=Web1\nParent=Main Dialog\nStartpage=http://127.0.0.1:9/tool.html\n"
                   "Forward=1\nend\n"
                   "Object=State\nName=Main State\n"
                   "Object=Toolweb\nName=Web1\nTop=250\nLeft=300\nWidth=80\nHeight=40\nAlignment=\nVisible=1\nend\n");
    design.replace("Style=Addressbar Main Web", "Style=Addressbar Web1");
    // Turns Button1 into a "Back" button for the tool web, so that the history checks below have a
    // button to watch.
    design.replace("Target=Main Dialog\nCommand=Set State\nParameter=Night,640,480",
                   "Target=Web1\nCommand=Back\nParameter=");
    writeDesign(design, false);
    TXFBuilder* player = play();
    auto* tool = qobject_cast<TQzToolWeb*>(player->FindObject("web1"));
    auto* address = qobject_cast<TQzEdit*>(player->FindObject("Address"));
    auto* back = qobject_cast<TQzButton*>(player->FindObject("Button1"));
    ASSERT_TRUE(tool && address && back);
    EXPECT_EQ(tool->View()->parentWidget(), player);
    EXPECT_TRUE(tool->View()->isVisible());
    EXPECT_EQ(tool->View()->geometry(), QRect(300, 250, 80, 40));
    EXPECT_EQ(player->ToolWebs(), QList<TQzToolWeb*>({tool}));

    EXPECT_EQ(fake(tool->View())->navigations(), QStringList({"http://127.0.0.1:9/tool.html"}));
    EXPECT_EQ(address->TargetView(), tool->View());
    EXPECT_EQ(address->Text(), "http://127.0.0.1:9/tool.html");
    // A followed link goes to the main view; the tool web keeps its page.
    tool->View()->Navigate("http://127.0.0.1:9/link.html");
    EXPECT_EQ(fake(tool->View())->navigations(), QStringList({"http://127.0.0.1:9/tool.html"}));
    EXPECT_EQ(fake(player->Web())->navigations().last(), "http://127.0.0.1:9/link.html");

    // Buttons whose action goes "Back" on the tool web follow its history.
    emit tool->View()->CommandStateChange(platform::web::CSC_NAVIGATEBACK, false);
    EXPECT_FALSE(back->Button()->isEnabled());
    emit tool->View()->CommandStateChange(platform::web::CSC_NAVIGATEBACK, true);
    EXPECT_TRUE(back->Button()->isEnabled());
    // The main view reports that it cannot go back, but the button's target is the tool web, so it
    // must stay enabled.
    emit player->Web()->CommandStateChange(platform::web::CSC_NAVIGATEBACK, false);
    EXPECT_TRUE(back->Button()->isEnabled());
    // A tool web opens no windows.
    bool cancel = false;
    platform::web::WebBrowser* browser = nullptr;
    emit tool->View()->NewWindow2(&cancel, &browser);
    EXPECT_TRUE(cancel);
}

TEST_F(PlayerTest, ButtonsRunTheirActionOnTheClickNotOnThePress) {
    writeDesign(kFixtureDesign, false);
    TXFBuilder* player = play();
    auto* night = qobject_cast<TQzButton*>(player->FindObject("Button1"));
    ASSERT_TRUE(night && night->Action());
    // The press alone must change nothing. The point lies inside the 40x20 button for both events,
    // so press and release together make one click, and that runs the action "Night,640,480".
    QTest::mousePress(night->Button(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(player->CurrentState(), "Main State");
    QTest::mouseRelease(night->Button(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(player->CurrentState(), "Night");
    EXPECT_EQ(player->size(), QSize(640, 480));
}

TEST_F(PlayerTest, TheDesignsPositionAndStayOnTopPlaceTheWindow) {
    struct Case {
        const char* position;
        bool onTop;
        QPoint expected; // (-1, -1): centred on the screen
    } cases[] = {{"Upper Left", false, {0, 0}}, {"Like Designed", true, {70, 40}}, {"Screencenter", false, {-1, -1}}};
    for (const Case& c : cases) {
        QString design = kFixtureDesign;
        design.replace("Position=Upper Left", QString("Position=") + c.position);
        // The designed place is moved away from the corner for all three cases, so "Upper Left"
        // has to ignore it to arrive at (0, 0), while "Like Designed" has to use it.
        design.replace("Top=0\nLeft=0\nHeight=300", "Top=40\nLeft=70\nHeight=300");
        design.replace("AlwaysOnTop=0", c.onTop ? "AlwaysOnTop=1" : "AlwaysOnTop=0");
        writeDesign(design, false);
        TXFBuilder::ResetPlayerCount();
        TXFBuilder* player = play();
        EXPECT_EQ(player->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop) << c.position;
        QPoint expected = c.expected;
        // The centre is known only once the player has a screen. QRect::center() rounds down: an
        // area of 800x600 at the origin has its centre at (399, 299), which puts the 400x300
        // window at (199, 149).
        if (expected == QPoint(-1, -1)) {
            const QRect area = player->screen()->availableGeometry();
            expected = area.center() - QPoint(400 / 2, 300 / 2);
        }
        EXPECT_EQ(player->pos(), expected) << c.position;
        m_players.clear();
    }
}

// Many buttons cost what showing their pictures needs: each picture file is decoded once for all of them,
// no button is a native window, and a button without a picture is as large as its picture, nothing, so it
// paints nothing and holds no back buffer (not a window's default size).
TEST_F(PlayerTest, ManyButtonsShareTheirPicturesAndHoldNothingBeyondThem) {
    // Odd numbers get the picture and even ones an empty name, so 20 buttons share one file and 20
    // have none. Each button needs a block ahead of the states and another, with its place and
    // action, inside the main state.
    QString structure, state;
    for (int n = 1; n <= 40; ++n) {
        const QString name = QStringLiteral("Many%1").arg(n);
        structure += QStringLiteral("Object=Button\nName=%1\nParent=Main Dialog\nend\n").arg(name);
        state += QStringLiteral("Object=Button\nName=%1\nTop=%2\nLeft=%3\nMask=%4\nTouched=%4\nVisible=1\n"
                                "Object=Action\nTarget=Main Web\nCommand=Refresh\nParameter=\nend\nend\n")
                     .arg(name)
                     .arg(40 + n)
                     .arg(10 + n)
                     .arg(n % 2 ? QStringLiteral("Graphics\\button.png") : QString());
    }
    QString design = kFixtureDesign;
    design.replace("Object=State\nName=Main State\n", structure + "Object=State\nName=Main State\n" + state);
    writeDesign(design, false);
    TXFBuilder* player = play();
    QApplication::processEvents();
    const QImage shown = player->grab().toImage(); // every button painted
    TFelButton* first = qobject_cast<TQzButton*>(player->FindObject(QStringLiteral("Many1")))->Button();
    for (int n = 1; n <= 40; ++n) {
        auto* button = qobject_cast<TQzButton*>(player->FindObject(QStringLiteral("Many%1").arg(n)));
        ASSERT_TRUE(button) << n;
        TFelButton* control = button->Button();
        EXPECT_EQ(control->parentWidget(), player) << n;
        EXPECT_FALSE(control->testAttribute(Qt::WA_NativeWindow)) << n;
        // internalWinId() only reports a window handle, while winId() would create one and so
        // spoil the check.
        EXPECT_EQ(control->internalWinId(), 0u) << n;
        // A button holds no back buffer: its finished picture, shared, is what it paints.
        EXPECT_TRUE(control->BufferSize().isEmpty()) << n;
        if (n % 2) {
            EXPECT_EQ(control->size(), QSize(40, 20)) << n;
            EXPECT_TRUE(control->isVisible()) << n;
            EXPECT_EQ(shown.pixel(control->geometry().center()), 0xFF00A000u) << n;
            // One finished picture and one window shape for every button of the same file and key.
            EXPECT_EQ(control->Skin()->GetBitmap().cacheKey(), first->Skin()->GetBitmap().cacheKey()) << n;
            // Equal cache keys mean that the two pictures are the same shared data and not merely
            // equal pixels.
            EXPECT_EQ(control->Bitmap().cacheKey(), first->Bitmap().cacheKey()) << n;
            // Compares addresses, not rectangles: the regions must share one stored list.
            EXPECT_EQ(control->ShapeRegion().begin(), first->ShapeRegion().begin()) << n;
        } else {
            EXPECT_TRUE(control->size().isEmpty()) << n;
        }
    }
    // As many decodes as pictures held means that none of them was decoded a second time.
    EXPECT_EQ(MediaCache().Decodes(), MediaCache().Count());
}
