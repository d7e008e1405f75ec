// The player's actions, hooks and macros on a played design with fake browser views.
#include "kit/player/QzActions.h"
#include "kit/player/QzMacros.h"
#include "kit/player/QzObjects.h"
#include "kit/player/QzRegistry.h"
#include "kit/player/XFBuilder.h"
#include "kit/player/tests/PlayerWindowTestSupport.h"
#include "platform/EventLoop.h"
#include "platform/ui/DialogSeam.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QUrl>

using namespace kit;
using namespace playertest;
using platform::ui::DialogSeam;

namespace {

// One hook of the main view: match text, source, fuzzy, then the action's target, command and parameter.
struct Hook {
    // The order matters, because the tests fill these fields by position: text, source, fuzzy,
    // target, command, parameter.
    QString text, source;
    bool fuzzy;
    QString target, command, parameter;
};

// "Cancel" is not a field of its own: it is derived from the source, so "URL and Cancel" writes
// Cancel=1 and any other source writes Cancel=0. The result has no line break at its end, so it
// can take the place of "Object=Hooks\nend" inside a larger design.
QString hooksBlock(const QList<Hook>& hooks) {
    QStringList lines{"Object=Hooks"};
    for (const Hook& h : hooks)
        lines << "Hook=" + h.text << "Object=Action"
              << "Target=" + h.target << "Command=" + h.command << "Parameter=" + h.parameter << "Source=" + h.source
              << QString("Fuzzy=") + (h.fuzzy ? "1" : "0")
              << QString("Cancel=") + (h.source == "URL and Cancel" ? "1" : "0") << "end";
    lines << "end";
    return lines.join('\n');
}

// Each test edits a copy of the fixture design as text, writes it and plays it with fake views
// that record their calls. The edits are plain replacements: if the searched text is not in the
// fixture, the design stays as it was without an error, so changes to the fixture's wording must
// be matched here.
class PlayerCommandsTest : public PlayerTest {
protected:
    // The fixture design with `hooks` on the main view, and `edit1Style` for the plain edit.
    TXFBuilder* playWith(const QList<Hook>& hooks = {}, const QString& edit1Style = "Simple") {
        QString design = kFixtureDesign;
        // With no hooks the block is rewritten to the same two lines, so the default call plays
        // the fixture's design as it is.
        design.replace("Object=Hooks\nend", hooksBlock(hooks));
        design.replace("Style=Simple", "Style=" + edit1Style);
        writeDesign(design, false);
        return play();
    }

    // Runs one action on the player as a button or hook would.
    static void run(TXFBuilder* player, const QString& target, const QString& command, const QString& parameter = {}) {
        // A new action for each call keeps the target, command and parameter of one step out of
        // the next.
        TQzAction action(player);
        action.Target = target;
        action.Command = command;
        action.Parameter = parameter;
        action.Execute();
    }

    static QString editText(TXFBuilder* player, const QString& name) {
        auto* edit = qobject_cast<TQzEdit*>(player->FindObject(name));
        // The marker tells a missing object, or one that is no edit, from an edit whose text is
        // empty.
        return edit ? edit->Text() : QString("<no edit>");
    }
    static void setEditText(TXFBuilder* player, const QString& name, const QString& text) {
        auto* edit = qobject_cast<TQzEdit*>(player->FindObject(name));
        // A failed assertion leaves only this helper, before the null pointer is used; the calling
        // test goes on.
        ASSERT_TRUE(edit);
        edit->SetText(text);
    }
};

TEST_F(PlayerCommandsTest, AUrlAndCancelHookKeepsTheViewFromItsAddress) {
    TXFBuilder* player = playWith({{"blocked.html", "URL and Cancel", true, "Edit1", "Set Text", "stopped"}});
    platform::web::FakeWebBrowser* web = fake(player->Web());
    // Starting the design may already have recorded calls, so the records are emptied before the
    // navigations that are compared.
    web->clearRecords();
    web->Navigate("http://127.0.0.1:9/blocked.html");
    web->Navigate("http://127.0.0.1:9/other.html");
    // The fake lists a navigation only if no hook cancelled it, so the blocked address is missing
    // although Navigate was called for it.
    EXPECT_EQ(web->navigations(), QStringList{"http://127.0.0.1:9/other.html"});
    EXPECT_EQ(editText(player, "Edit1"), "stopped");
}

// Hooks are the same in every state: a hooks block in a state's web block never adds to the view's hooks,
// however often the state is made current.
TEST_F(PlayerCommandsTest, AStatesHooksBlockNeverAddsHooks) {
    QString design = kFixtureDesign;
    // The parameter appends to the edit's own text, which makes firings countable: from an empty
    // edit one firing leaves "x" and two leave "xx". The state's hook appends "y" instead, so its
    // firing would show too.
    design.replace("Object=Hooks\nend", hooksBlock({{"count", "URL", true, "Edit1", "Set Text", "<_Edit1.text_>x"}}));
    design.replace("Name=Night\n", "Name=Night\nObject=Web\n" +
                                       hooksBlock({{"count", "URL", true, "Edit1", "Set Text", "<_Edit1.text_>y"}}) +
                                       "\nend\n");
    writeDesign(design, false);
    TXFBuilder* player = play();
    // If making the state current added its hook, three rounds would leave four hooks in the list
    // instead of one.
    for (int i = 0; i < 3; ++i) {
        player->SetState("Night");
        player->SetState("Main State");
    }
    ASSERT_EQ(player->MainWeb()->Hooks()->HookList().size(), 1);
    // The hook appends, so the edit has to be empty for "x" to mean exactly one firing.
    setEditText(player, "Edit1", "");
    player->Web()->Navigate("http://127.0.0.1:9/count.html");
    EXPECT_EQ(editText(player, "Edit1"), "x") << "the hook fired once";
}

TEST_F(PlayerCommandsTest, FuzzyHooksFireOnASubstringAndExactHooksOnlyOnTheSameAddress) {
    // Both hooks write to the same edit, so its text names the one that fired, and an empty text
    // means that neither did.
    TXFBuilder* player = playWith({
        {"part", "URL", true, "Edit1", "Set Text", "fuzzy"},
        {"http://127.0.0.1:9/Exact.html", "URL", false, "Edit1", "Set Text", "exact"},
    });
    struct Case {
        const char* url;
        const char* edit1;
    };
    // "/PART.html" misses because the substring is compared with case. "Exact.html?x" misses
    // because an exact hook needs the whole address, and "exact.html" because of its first letter.
    const Case cases[] = {
        {"http://127.0.0.1:9/a/part/b.html", "fuzzy"}, {"http://127.0.0.1:9/PART.html", ""},
        {"http://127.0.0.1:9/Exact.html?x", ""},       {"http://127.0.0.1:9/exact.html", ""},
        {"http://127.0.0.1:9/Exact.html", "exact"},
    };
    for (const Case& c : cases) {
        // Without this the "fuzzy" left by the first case would still be there in the second,
        // which expects an empty edit.
        setEditText(player, "Edit1", "");
        player->Web()->Navigate(c.url);
        EXPECT_EQ(editText(player, "Edit1"), c.edit1) << c.url;
    }
}

TEST_F(PlayerCommandsTest, TheLastFiringUrlHookDecidesWhetherTheNavigationGoes) {
    // Without a target the actions do nothing, which leaves the cancel decision as the only
    // effect. Hooks run in the order of the block, so the exact hook, with Cancel=0, has the last
    // word when both fire.
    TXFBuilder* player = playWith({
        {"blocked", "URL and Cancel", true, "", "", ""},
        {"http://127.0.0.1:9/blocked.html", "URL", false, "", "", ""},
    });
    platform::web::FakeWebBrowser* web = fake(player->Web());
    web->clearRecords();
    web->Navigate("http://127.0.0.1:9/blocked.html");   // both fire: the second lets it go
    web->Navigate("http://127.0.0.1:9/blocked.html?x"); // only the first: cancelled
    EXPECT_EQ(web->navigations(), QStringList{"http://127.0.0.1:9/blocked.html"});
}

TEST_F(PlayerCommandsTest, ATitleHookPutsTheViewsAddressIntoAnEdit) {
    TXFBuilder* player = playWith({{"Welcome", "Title Change", true, "Edit1", "Set Text", "<_Main Web.url_>"}});
    // The macro is expanded when the hook fires and not when the design is read, so the address
    // reached here, with its query, is what lands in the edit.
    player->Web()->Navigate("http://127.0.0.1:9/welcome.html?a=1");
    emit player->Web()->TitleChange("Not yet");
    EXPECT_EQ(editText(player, "Edit1"), "");
    emit player->Web()->TitleChange("Welcome home");
    EXPECT_EQ(editText(player, "Edit1"), "http://127.0.0.1:9/welcome.html?a=1");
}

TEST_F(PlayerCommandsTest, SilentStatusHooksKeepTheStatusLabels) {
    QString design = kFixtureDesign;
    design.replace("Style=Custom Text", "Style=Status");
    // Neither hook has a target, so the label can change only through the view's status text and
    // not through an action.
    design.replace("Object=Hooks\nend", hooksBlock({{"quiet", "Silent Status", true, "", "", ""},
                                                    {"loud", "Status Change", true, "", "", ""}}));
    writeDesign(design, false);
    TXFBuilder* player = play();
    QLabel* label = qobject_cast<TQzLabel*>(player->FindObject("Label1"))->Label();
    emit player->Web()->StatusTextChange("loud one");
    EXPECT_EQ(label->text(), "loud one");
    // This text contains "quiet", so the silent hook fires and the label keeps the earlier "loud
    // one".
    emit player->Web()->StatusTextChange("a quiet one");
    EXPECT_EQ(label->text(), "loud one");
}

TEST_F(PlayerCommandsTest, TheSetStateButtonSizesTheWindowAndAppliesTheState) {
    TXFBuilder* player = playWith();
    auto* button = qobject_cast<TQzButton*>(player->FindObject("Button1"));
    ASSERT_TRUE(button && button->Button());
    // The click goes through the real widget instead of run(), so it also covers the way from the
    // button to the action the fixture gives it.
    QTest::mouseClick(button->Button(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(player->size(), QSize(640, 480));
    EXPECT_EQ(player->CurrentState(), "Night");
    EXPECT_EQ(qobject_cast<TQzLabel*>(player->FindObject("Label1"))->Label()->text(), "Night");

    // A name that is no state changes nothing; its size part still applies.
    run(player, "Main Dialog", "Change State", "Nowhere,500,400");
    EXPECT_EQ(player->CurrentState(), "Night");
    EXPECT_EQ(player->size(), QSize(500, 400));
    // Macros are expanded before the state is looked up. Edit1 is empty here, so the parameter
    // becomes plain "Main State"; it carries no size.
    run(player, "Main Dialog", "Set State", "<_Edit1.text_>Main State");
    EXPECT_EQ(player->CurrentState(), "Main State");
}

TEST_F(PlayerCommandsTest, ARegistryBufferedEditKeepsItsTextAcrossStarts) {
    {
        TXFBuilder* player = playWith({}, "Registry Buffered");
        auto* edit = qobject_cast<TQzEdit*>(player->FindObject("Edit1"));
        ASSERT_TRUE(edit && edit->LineEdit());
        EXPECT_EQ(edit->Text(), "");
        edit->LineEdit()->setFocus();
        // The text contains spaces and an equals sign, which must come back unchanged from the
        // store.
        QTest::keyClicks(edit->LineEdit(), "typed = text");
        player->close();
        // The first player is closed and dropped before the text is looked up, so the next one can
        // get it only from what was stored.
        m_players.clear();
    }
    EXPECT_EQ(LoadEditText("Edit1"), "typed = text");
    TXFBuilder* again = playWith({}, "Registry Buffered");
    EXPECT_EQ(editText(again, "Edit1"), "typed = text");
    // A plain edit of the same name is not kept.
    m_players.clear();
    TXFBuilder* plain = playWith({}, "Simple");
    EXPECT_EQ(editText(plain, "Edit1"), "");
}

TEST_F(PlayerCommandsTest, MacrosReadTheWindowsStateFolderAndObjects) {
    TXFBuilder* player = playWith();
    // The typed text looks like a macro itself. The cases below expect it back as it stands,
    // because text a macro brings in is not expanded again.
    setEditText(player, "Edit1", "typed <_state_>");
    player->Web()->Navigate("http://127.0.0.1:9/here.html");
    struct Case {
        const char* text;
        QString expanded;
    };
    // Object and property names are matched without case. In the last case an unknown object, a
    // property the object does not have, an unknown name and an empty object name each become
    // nothing, while the brackets around them stay.
    const Case cases[] = {
        {"<_state_>/<_STATE_>", "Main State/Main State"},
        {"<_CurrentDir_>", QDir::currentPath()},
        {"<_Edit1.text_>", "typed <_state_>"},
        {"<_edit1.TEXT_>!", "typed <_state_>!"},
        {"<_Label1.text_>", "Day"},
        {"<_Main Web.url_>", "http://127.0.0.1:9/here.html"},
        {"<_main web.URL_>", "http://127.0.0.1:9/here.html"},
        {"[<_Nobody.text_>][<_Edit1.url_>][<_Label1.caption_>][<_other_>][<_.state_>]", "[][][][][]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandMacros(player->MainWeb(), c.text), c.expanded) << c.text;
}

TEST_F(PlayerCommandsTest, TheMainViewsCommands) {
    TXFBuilder* player = playWith();
    platform::web::FakeWebBrowser* web = fake(player->Web());
    setEditText(player, "Edit1", "page");
    web->clearRecords();
    // A local path starts at the program's folder and its backslash becomes a slash. With "page"
    // in Edit1 this gives "/Additional/page.html" below that folder; the empty path after it gives
    // the folder with a closing slash.
    run(player, "Main Web", "Navigate Local", "Additional\\<_Edit1.text_>.html");
    run(player, "Main Web", "Navigate Local", "");
    run(player, "Main Web", "Navigate to Target", "http://127.0.0.1:9/<_Edit1.text_>.html");
    run(player, "Main Web", "Navigate Silent", "http://127.0.0.1:9/silent.html");
    run(player, "Main Web", "Back");
    run(player, "Main Web", "Forward");
    run(player, "Main Web", "Refresh");
    run(player, "Main Web", "Cancel");
    // Targets and commands are compared with case.
    run(player, "main web", "Back");
    run(player, "Main Web", "back");
    const QString programFolder = QUrl::fromLocalFile(QCoreApplication::applicationDirPath()).toString();
    const QStringList expected{"Navigate " + programFolder + "/Additional/page.html",
                               "Navigate " + programFolder + "/",
                               "Navigate http://127.0.0.1:9/page.html",
                               "Navigate http://127.0.0.1:9/silent.html",
                               "GoBack",
                               "GoForward",
                               "Refresh",
                               "Stop"};
    // Comparing the joined list checks order and number as well, so a call made by one of the two
    // wrongly cased commands would show as an extra line.
    EXPECT_EQ(web->calls().join('\n').toStdString(), expected.join('\n').toStdString());

    // The command is a switch: the first run opens the list, giving it a width, and the second
    // closes it to width 0.
    run(player, "Main Web", "Favorites");
    EXPECT_GT(player->FavoritesWidth(), 0);
    run(player, "Main Web", "Favorites");
    EXPECT_EQ(player->FavoritesWidth(), 0);
}

TEST_F(PlayerCommandsTest, AToolWebRunsItsOwnCommandsOnItsView) {
    QString design = kFixtureDesign;
    // The tool web is put in front of the first state, among the objects of the design, with a
    // hooks block that is empty.
    design.replace("Object=State\nName=Main State",
                   "Object=Toolweb\nName=Tool1\nParent=Main Dialog\nObject=Hooks\nend\n"
                   "end\nObject=State\nName=Main State");
    writeDesign(design, false);
    TXFBuilder* player = play();
    auto* tool = qobject_cast<TQzToolWeb*>(player->FindObject("Tool1"));
    ASSERT_TRUE(tool && tool->View());
    platform::web::FakeWebBrowser* view = fake(tool->View());
    platform::web::FakeWebBrowser* web = fake(player->Web());
    // Both views are recorded from here on, so a command that reached the main view instead of the
    // tool's would be noticed at the end.
    view->clearRecords();
    web->clearRecords();
    // "tool1" finds Tool1, so object names are matched without case, unlike the fixed target "Main
    // Web".
    run(player, "tool1", "Navigate to Target", "http://127.0.0.1:9/tool.html");
    EXPECT_EQ(ExpandMacros(player->MainWeb(), "<_TOOL1.url_>"), "http://127.0.0.1:9/tool.html");
    run(player, "Tool1", "Back");
    run(player, "Tool1", "Refresh");
    // Not a tool web's command: nothing.
    run(player, "Tool1", "Favorites");
    run(player, "Tool1", "Navigate Silent", "http://127.0.0.1:9/silent.html");
    const QString page = writeFile("local/page.html", "<html></html>");
    // The answer has to wait in the queue before "Open" runs, because the command shows its dialog
    // while it executes.
    DialogSeam::queue(platform::ui::DialogAnswer::openFile(page));
    run(player, "Tool1", "Open");
    EXPECT_EQ(DialogSeam::lastShown().title, "Open");
    EXPECT_EQ(view->calls().join('\n').toStdString(),
              QStringList({"Navigate http://127.0.0.1:9/tool.html", "GoBack", "Refresh",
                           "Navigate " + QUrl::fromLocalFile(page).toString()})
                  .join('\n')
                  .toStdString());
    EXPECT_TRUE(web->calls().isEmpty());
    EXPECT_EQ(player->FavoritesWidth(), 0);
}

TEST_F(PlayerCommandsTest, AddToFavoritesAsksForTheNameAndKeepsTheAddress) {
    TXFBuilder* player = playWith();
    player->Web()->Navigate("http://127.0.0.1:9/fav.html");
    emit player->Web()->TitleChange("Fav: page");
    // The typed name differs from the page title, which is only offered as the default, so the
    // file name below shows which of the two was used. Its colon becomes an underscore: "My: page"
    // is kept as "My_ page.url".
    DialogSeam::queueInput("My: page");
    run(player, "Main Web", "Add to Favorites");
    EXPECT_EQ(DialogSeam::lastShown().defaultText, "Fav: page");
    EXPECT_EQ(readFile(TXFBuilder::FavoritesFolder() + "/My_ page.url"),
              "[InternetShortcut]\r\nURL=http://127.0.0.1:9/fav.html\r\n");
    // Cancelled: nothing more.
    DialogSeam::queueCancel(platform::ui::DialogKind::InputBox);
    run(player, "Main Web", "Add to Favorites");
    // The count is still one, so the cancelled dialog left no second file.
    EXPECT_EQ(QDir(TXFBuilder::FavoritesFolder()).entryList(QDir::Files).size(), 1);
    run(player, "Main Web", "Favorites");
    ASSERT_EQ(player->FavoritesListView()->count(), 1);
    EXPECT_EQ(player->FavoritesListView()->item(0)->text(), "My_ page");
}

TEST_F(PlayerCommandsTest, PanelAndEditCommands) {
    TXFBuilder* player = playWith();
    auto* panel = qobject_cast<TQzPanel*>(player->FindObject("Panel1"));
    ASSERT_TRUE(panel && panel->PanelWindow());
    run(player, "panel1", "Hide");
    EXPECT_FALSE(panel->PanelWindow()->isVisible());
    run(player, "Panel1", "Show");
    EXPECT_TRUE(panel->PanelWindow()->isVisible());
    run(player, "Panel1", "Move");
    EXPECT_TRUE(panel->PanelWindow()->isVisible());

    // The command expands macros in its parameter, whereas setEditText puts text in as it is.
    run(player, "Edit1", "Set Text", "in <_state_>");
    EXPECT_EQ(editText(player, "Edit1"), "in Main State");

    platform::web::FakeWebBrowser* web = fake(player->Web());
    web->clearRecords();
    run(player, "Edit1", "Navigate"); // a plain edit navigates nothing
    setEditText(player, "Address", "http://127.0.0.1:9/typed.html");
    // This edit sends its own text as the address, and the main view is the one that navigates.
    run(player, "Address", "Navigate");
    EXPECT_EQ(web->navigations(), QStringList{"http://127.0.0.1:9/typed.html"});
}

TEST_F(PlayerCommandsTest, ExecProgramMovesOnlyThePlayersOwnFolder) {
    const QString report = tempPath("report.txt");
    // The script reports the folder it was started in, which shows the working folder the player
    // gave it.
    const QString program = writeFile("browser/tools/prog", QString("#!/bin/sh\npwd > '%1'\n").arg(report).toUtf8());
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    TXFBuilder* player = playWith();
    const QString started = QDir::currentPath();
    run(player, "Main Dialog", "Exec Program", "tools\\prog");
    // The shell creates the report before pwd writes to it, so waiting for the file to exist could
    // read it while still empty; its size is tested instead.
    EXPECT_TRUE(platform::waitUntil([&] { return QFileInfo(report).size() > 0; }, 30000));
    EXPECT_EQ(readFile(report).trimmed(), folder() + "/tools");
    // The player keeps a current folder of its own: it moves to the program's folder, while that
    // of the process, which other code may rely on, stays.
    EXPECT_EQ(QDir::currentPath(), started);
    EXPECT_EQ(player->CurrentFolder(), folder() + "/tools");
    EXPECT_EQ(ExpandMacros(player->MainWeb(), "<_currentdir_>"), folder() + "/tools");
    // The design's files are still found where the design is.
    EXPECT_EQ(player->ResolveDesignPath("Graphics\\skin.png"), folder() + "/Graphics/skin.png");
}

TEST_F(PlayerCommandsTest, ActionsThatCannotRunDoNothing) {
    TXFBuilder* player = playWith();
    platform::web::FakeWebBrowser* web = fake(player->Web());
    web->clearRecords();
    // Each of these steps has something that does not fit: no target, an unknown one, a command
    // its target does not have, or a parameter that cannot be used. The checks afterwards cover
    // the state, the window and the view's calls together.
    run(player, "", "Exit");
    run(player, "Nobody", "Show");
    run(player, "Label1", "Set Text", "x");
    run(player, "Button1", "Set State", "Night");
    run(player, "Main Dialog", "Nothing");
    run(player, "Main Dialog", "Back");
    run(player, "Main Web", "Zoom", "not a number");
    run(player, "Main Web", "Zoom", "99");
    run(player, "Main Web", "Copy");
    run(player, "Main Web", "Options");
    run(player, "Main Web", "Properties");
    run(player, "Main Dialog", "Exec Program", "missing/nothing");
    EXPECT_EQ(player->CurrentState(), "Main State");
    EXPECT_TRUE(player->isVisible());
    EXPECT_TRUE(web->calls().isEmpty());
    // With its proper target the same command closes the window, so the first "Exit" did nothing
    // only because its target was empty.
    run(player, "Main Dialog", "Exit");
    EXPECT_FALSE(player->isVisible());
}

} // namespace
