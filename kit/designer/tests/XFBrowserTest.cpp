/*
 * Checks a browser designer's core by driving one TXFBrowser at a time through building, loading,
 * editing and saving designs, then comparing saved text, object fields or error messages with
 * expected values. A design is line-based text of blocks from "Object=" to "end". Loading turns
 * the blocks into objects and states, and switching states moves values between the two. Stored
 * fixtures hold placeholders for the folders, so expected bytes don't depend on where the tests
 * run. Later suites check panels, hooks and failed saves directly, without the fixture helpers.
 */
#include "kit/designer/XFBrowser.h"

#include "DesignFixtures.h"
#include "kit/core/KitDir.h"
#include "kit/core/KitUtils.h"
#include "platform/TextFile.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPoint>

namespace {

using designtest::ModelPictures;
using kit::KitError;
using kit::TXFBrowser;
using orvel::test::OrvelTest;

// Turns a thrown KitError into its message so a test can compare it as a value. An empty result
// means that nothing was thrown. An exception of another type isn't caught here and ends the test
// as a failure.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const KitError& e) {
        return e.message();
    }
    return {};
}

// A failed open is recorded as a test failure but doesn't stop the test: the caller goes on with
// empty bytes. ORVEL_TEST_DATA_DIR has to be a string literal, since it is joined to the "/" at
// compile time.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

class XFBrowserTest : public OrvelTest {
protected:
    // A stored fixture with its placeholders filled in for this test.
    QString placeFixture(const QString& name, const QString& as) {
        // The fixture on disk is never touched; the filled-in copy goes into the test's own file.
        // Tests comparing a save with that copy can therefore compare bytes directly, without
        // turning paths back into placeholders.
        QByteArray bytes = fixture(name);
        bytes.replace("@DIR@", dir().toUtf8());
        bytes.replace("@KIT@", kit::KitDir().toUtf8());
        return writeFile(as, bytes);
    }
    // Saved bytes with this test's folders put back as placeholders.
    QByteArray placeholders(QByteArray bytes) {
        // The order matters if one path contains the other. Were the kit folder a parent of the
        // test folder, replacing it first would break up the longer path, and "@DIR@" would never
        // appear.
        bytes.replace(dir().toUtf8(), "@DIR@");
        bytes.replace(kit::KitDir().toUtf8(), "@KIT@");
        return bytes;
    }
    QString dir() { return tempPath("designs"); }
    void expectFixture(const QByteArray& actual, const QString& name) {
        const QByteArray expected = fixture(name);
        EXPECT_EQ(actual, expected) << name.toStdString();
        // EXPECT_EQ gives no result to branch on, so the comparison is made again. On a mismatch
        // the actual bytes are kept under /tmp for a diff against the fixture; if that file can't
        // be opened, the copy is skipped and the failure above still stands.
        if (actual != expected) {
            QFile out(QStringLiteral("/tmp/k2-actual-") + name);
            if (out.open(QIODevice::WriteOnly))
                out.write(actual);
        }
    }
};

// No reader is involved here, so a mismatch points at the writer or at the code that builds the
// design. The load tests start from the same two fixtures, which ties both directions to one text.
TEST_F(XFBrowserTest, ADesignBuiltInCodeSavesAsTheFixture) {
    TXFBrowser p(ModelPictures());
    designtest::BuildFullDesign(p, dir());
    p.SaveToFile(tempPath("full.XF"));
    expectFixture(placeholders(readFile(tempPath("full.XF"))), "full.XF");
    TXFBrowser q(ModelPictures());
    designtest::BuildRenameDesign(q);
    q.SaveToFile(tempPath("rename.XF"));
    expectFixture(placeholders(readFile(tempPath("rename.XF"))), "rename.XF");
}

TEST_F(XFBrowserTest, LoadThenSaveIsByteIdentical) {
    // Each name gets a new browser, though both reuse in.XF and out.XF. The save is compared with
    // the filled-in input, not with the stored fixture, so the paths in both are real ones.
    for (const char* name : {"full.XF", "rename.XF"}) {
        const QString path = placeFixture(name, QStringLiteral("in.XF"));
        TXFBrowser p(ModelPictures());
        p.LoadFromFile(path);
        EXPECT_EQ(p.CurrentState, "Main State");
        p.SaveToFile(tempPath("out.XF"));
        EXPECT_EQ(readFile(tempPath("out.XF")), readFile(path)) << name;
    }
}

// Every design under tests/data/resave (damaged texts found by fuzzing) is opened and saved, with the objects'
// look stored into the current state first as the designer does and without, three times over: the first save
// already is the design's settled text, and each save opens again. A text the reader refuses is refused at its
// first reading with the reader's error, so nothing of it is ever saved.
TEST_F(XFBrowserTest, ASavedDesignSavesTheSameAgain) {
    // Maps a file name to the exact error its first reading must give. A file not listed here has
    // to load without an error.
    const QMap<QString, QString> refused = {
        // Its state's button block lacks its end, and the button it names is the one without a "Name=" line.
        {"design-own-text-refused.XF", "List index out of bounds (4)"},
    };
    const QDir folder(QStringLiteral(ORVEL_TEST_DATA_DIR "/resave"));
    const QStringList names = folder.entryList({QStringLiteral("*.XF")}, QDir::Files, QDir::Name);
    // Guards against a loop that tests nothing: a missing or empty folder gives no names. With one
    // refused entry, at least two files are needed, so at least one is really saved.
    ASSERT_GT(names.size(), refused.size());
    for (const QString& name : names) {
        for (const bool store : {true, false}) {
            const std::string what = name.toStdString() + (store ? " stored" : " as read");
            QString from = folder.filePath(name);
            QByteArray saves[3];
            // Each pass starts with a new browser, so the only thing carried from one pass to the
            // next is the text on disk.
            for (int n = 0; n < 3; ++n) {
                TXFBrowser p(ModelPictures());
                const QString error = errorOf([&] { p.LoadFromFile(from); });
                // Leaving the loop here keeps all three saves empty, so the two comparisons after
                // it hold trivially for a refused design.
                if (n == 0 && refused.contains(name)) {
                    EXPECT_EQ(error, refused.value(name)) << what;
                    break;
                }
                ASSERT_EQ(error, "") << what << ", opened for save " << n + 1;
                if (store)
                    p.SetCurrentState(p.CurrentState);
                // The next pass reads what this one writes: the stored design gives save1, save1
                // gives save2 and save2 gives save3. Equal bytes in all three show that the text
                // has settled at the first save.
                from = tempPath(QStringLiteral("save%1.XF").arg(n + 1));
                p.SaveToFile(from);
                saves[n] = readFile(from);
            }
            EXPECT_EQ(saves[1], saves[0]) << what;
            EXPECT_EQ(saves[2], saves[1]) << what;
        }
    }
}

// A state named "" (as a damaged text may name one) keeps its values through a load, holds the objects' look
// while it is current, and is saved with them; no state is renamed "".
TEST_F(XFBrowserTest, AStateNamedEmptyKeepsItsValues) {
    const QString path = QStringLiteral(ORVEL_TEST_DATA_DIR "/resave/design-state-empty-name-loses-values.XF");
    TXFBrowser p(ModelPictures());
    p.LoadFromFile(path);
    EXPECT_EQ(p.MainDialog()->ITop, 3);
    // Each switch first stores the objects' values into the state being left, then applies those
    // of the state named. Main Dialog's ITop goes from 3 to 5 here.
    p.SetCurrentState("");
    EXPECT_EQ(p.MainDialog()->ITop, 5);
    // This changes the object alone. The 7 enters the state named "" when the next line switches
    // away, and Main Dialog then shows 3 again.
    p.MainDialog()->ITop = 7;
    p.SetCurrentState("Main State");
    EXPECT_EQ(p.MainDialog()->ITop, 3);
    p.SaveToFile(tempPath("out.XF"));
    const QByteArray saved = readFile(tempPath("out.XF"));
    // The object line directly after the name ties each value to its state. Looking for "ITop=7"
    // alone would also pass if the value had landed in the wrong state.
    EXPECT_TRUE(saved.contains("Name=Main State\r\nObject=MainDialog\r\nITop=3\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Name=\r\nObject=MainDialog\r\nITop=7\r\n")) << saved.toStdString();
    EXPECT_FALSE(p.RenameState("Main State", ""));
    // The state added here also shows that AddState doesn't change the current state, which the
    // next line still finds to be "Main State".
    EXPECT_FALSE(p.RenameState(p.AddState()->Name, ""));
    EXPECT_EQ(p.CurrentState, "Main State");
}

// Hooks are the same in every state: a hook whose only place is a hooks block inside a state's web blocks
// is read into the view's hooks once, saved once with the view, and kept however often the design is
// opened, its state stored (as the designer does before a save), saved and its states applied.
TEST_F(XFBrowserTest, AStatesHookIsKeptOnceInTheViewsHooks) {
    QByteArray bytes = fixture("full.XF");
    // The first "end" closes the Action block and the second closes the Hooks block. With one
    // fewer, the "end" of the surrounding web block would be used up and the rest of the text
    // would shift by a level.
    const QByteArray hooks = "Object=Hooks\r\nHook=stray\r\nObject=Action\r\nTarget=Main Web\r\nCommand=Back\r\n"
                             "Parameter=\r\nSource=URL\r\nFuzzy=0\r\nCancel=0\r\nend\r\nend\r\n";
    // Every state's main web block, and the tool web's block in the first state.
    const QByteArray webEnd = "ZOrder=0\r\nScrollBars=1\r\nend\r\n";
    const qsizetype webs = bytes.count(webEnd);
    ASSERT_GE(webs, 2);
    // The search text includes the web block's own "end", so the hooks go in just before it and
    // stay inside the block.
    bytes.replace(webEnd, "ZOrder=0\r\nScrollBars=1\r\n" + hooks + "end\r\n");
    ASSERT_TRUE(bytes.contains("Name=Web1\r\nTop="));
    bytes.replace("Name=Web1\r\nTop=", "Name=Web1\r\n" + hooks + "Top=");
    // The text has two web views but now holds more than two copies of the hook. Reading has to
    // merge copies for the later counts to come out right.
    ASSERT_GT(bytes.count("Hook=stray"), 2);
    bytes.replace("@DIR@", dir().toUtf8());
    bytes.replace("@KIT@", kit::KitDir().toUtf8());
    const QString original = writeFile("in.XF", bytes);

    QByteArray saved;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TXFBrowser p(ModelPictures());
        // The first round reads the prepared text, and each later round reads the out.XF of the
        // round before, which is overwritten further down.
        p.LoadFromFile(round == 0 ? original : tempPath("out.XF"));
        const auto& mainHooks = p.MainWeb()->Hooks->HookList;
        // An ASSERT, because the lines below index into the list. The fixture's own hook comes
        // first and the stray one is added after it.
        ASSERT_EQ(mainHooks.size(), 2u);
        EXPECT_EQ(mainHooks[0].first, "error=404");
        EXPECT_EQ(mainHooks[1].first, "stray");
        EXPECT_EQ(mainHooks[1].second->Command, "Back");
        EXPECT_EQ(mainHooks[1].second->Source, "URL");
        auto* web1 = dynamic_cast<kit::TXFToolWeb*>(p.FindObject("Web1"));
        ASSERT_TRUE(web1);
        ASSERT_EQ(web1->Hooks->HookList.size(), 2u);
        EXPECT_EQ(web1->Hooks->HookList[1].first, "stray");
        p.SetCurrentState(p.CurrentState);
        p.SaveToFile(tempPath("out.XF"));
        const QByteArray out = readFile(tempPath("out.XF"));
        // One copy belongs to Main Web and one to Web1. The count covers the whole file, so it
        // also shows that no state's blocks still carry the hook, not just those of the current
        // state.
        EXPECT_EQ(out.count("Hook=stray"), 2) << "once for each view";
        // Round 0 has no earlier save to compare with. Its input also held extra copies, so its
        // output can't match that input.
        if (round > 0) {
            EXPECT_EQ(out, saved) << "save, open, save: the same bytes";
        }
        saved = out;
    }

    // Applying the states again and again adds nothing.
    TXFBrowser p(ModelPictures());
    p.LoadFromFile(original);
    for (int i = 0; i < 3; ++i) {
        p.SetCurrentState("Small");
        p.SetCurrentState("Main State");
    }
    EXPECT_EQ(p.MainWeb()->Hooks->HookList.size(), 2u);
}

TEST_F(XFBrowserTest, LoadedDesignHoldsEveryObjectAndState) {
    TXFBrowser p(ModelPictures());
    p.LoadFromFile(placeFixture("full.XF", "in.XF"));
    QStringList names;
    for (const auto& entry : p.Objects())
        names << entry.first;
    // The order is checked as well as the names: the two main objects come first. Deletion relies
    // on this order when it chooses the next selection.
    EXPECT_EQ(names,
              QStringList({"Main Web", "Main Dialog", "Panel1", "Button1", "Button2", "Label1", "Web1", "Edit1"}));
    ASSERT_EQ(p.States().size(), 3u);
    EXPECT_EQ(p.States()[1]->Name, "Small");
    auto* panel = p.GetPanel(0);
    // Needed as an ASSERT: were the panel null, the Holder comparisons below would pass for
    // objects that stand on nothing.
    ASSERT_TRUE(panel);
    // The index counts within one kind of object, not over the whole list. GetButton(0) is Button1
    // on the main dialog, and GetButton(1) is Button2 on the panel.
    EXPECT_EQ(p.GetButton(1)->Holder(), panel);
    EXPECT_EQ(p.GetToolWeb(0)->Holder(), panel);
    EXPECT_EQ(p.GetButton(0)->Holder(), p.MainDialog());
    EXPECT_EQ(p.GetButton(0)->Action->Command, "Back");
    EXPECT_EQ(p.MainWeb()->Hooks->HookList.size(), 1u);
    EXPECT_EQ(p.MainWeb()->Hooks->HookList[0].first, "error=404");
    EXPECT_TRUE(p.MainWeb()->Hooks->GetHook(0)->Cancel);
    EXPECT_EQ(p.GetLabel(0)->Text, "Welcome = home");
    EXPECT_TRUE(p.GetLabel(0)->Font.Bold);
    EXPECT_EQ(p.GetEdit(0)->Height, 23 - 0); // address bar, font height -11
    EXPECT_TRUE(p.Setup().Font.Italic);
    EXPECT_EQ(p.Setup().ControlPanel, "Panel1");

    // Switching states changes what differs between them and nothing else.
    p.SetCurrentState("Small");
    EXPECT_EQ(p.MainWeb()->Height, 300);
    EXPECT_EQ(p.GetButton(0)->Action->Command, "Zoom");
    EXPECT_FALSE(p.GetLabel(0)->Font.Bold);
    // Going back has to restore the height, the font and the action together. A value missed while
    // storing or applying would still show what "Small" left behind.
    p.SetCurrentState("Main State");
    EXPECT_EQ(p.MainWeb()->Height, 500);
    EXPECT_TRUE(p.GetLabel(0)->Font.Bold);
    EXPECT_EQ(p.GetButton(0)->Action->Command, "Back");
}

TEST_F(XFBrowserTest, ATextWithAMissingEndStopsWithTheIndexErrorAndKeepsWhatWasRead) {
    QByteArray bytes = fixture("full.XF");
    // Cut the text inside the first label's block.
    bytes.truncate(bytes.indexOf("Object=Label"));
    bytes += "Object=Label\r\nName=Label1\r\nStyle=Status\r\n";
    const QString path = writeFile("cut.XF", bytes);
    // The reader asks for one line beyond the last. Indexes start at 0, so the number in the
    // message equals the line count: a text of 40 lines fails at index 40.
    const qsizetype lines = kit::ReadDesignLines(path).size();
    TXFBrowser p(ModelPictures());
    EXPECT_EQ(errorOf([&] { p.LoadFromFile(path); }), QStringLiteral("List index out of bounds (%1)").arg(lines));
    EXPECT_TRUE(p.FindObject("Button2"));
    // The label whose block broke off is already registered, and the lower-case name finds it
    // because lookup ignores case.
    EXPECT_TRUE(p.FindObject("label1"));
    EXPECT_TRUE(p.CurrentState.isEmpty());
    EXPECT_TRUE(p.LoadFailed());
    // It never replaces the file it came from.
    EXPECT_FALSE(errorOf([&] { p.SaveToFile(tempPath("cut.XF")); }).isEmpty());
    EXPECT_EQ(readFile(tempPath("cut.XF")), bytes);
}

TEST_F(XFBrowserTest, LoadErrors) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"Ostrafel=V2.0\r\nObject=Button\r\nName=B\r\nTop=1x\r\nend\r\n", "'1x' is not a valid integer value"},
        {"Ostrafel=V2.0\r\nObject=Setup\r\nAlphaColor=99999999999\r\nend\r\n",
         "'99999999999' is not a valid integer value"},
        {"Ostrafel=V2.0\r\nObject=State", "List index out of bounds (2)"},
        {"Ostrafel=V2.0\r\nObject=Bitmaps\r\nFile=a", "List index out of bounds (3)"},
        {"Ostrafel=\r\nObject=Web\r\nObject=Hooks\r\nHook=h\r\n", "List index out of bounds (4)"},
        {"Ostrafel=V2.0\r\nObject=Panel\r\nName=P\r\nend\r\n", ""},
        // Without the header line it is no design, whatever follows.
        {"anything at all\r\nObject=Panel\r\nName=P\r\nend\r\n", "Not a design: @FILE@"},
        {"", "Not a design: @FILE@"},
    };
    for (const Case& c : cases) {
        TXFBrowser p(ModelPictures());
        const QString file = writeFile("bad.XF", c.text);
        EXPECT_EQ(errorOf([&] { p.LoadFromFile(file); }), QString(c.error).replace("@FILE@", file)) << c.text;
    }
    TXFBrowser p(ModelPictures());
    EXPECT_TRUE(errorOf([&] { p.LoadFromFile(tempPath("missing.XF")); }).startsWith("Cannot open file"));
}

TEST_F(XFBrowserTest, RenameRewritesExactlyTheReferences) {
    const QString path = placeFixture("rename.XF", "in.XF");
    TXFBrowser p(ModelPictures());
    p.LoadFromFile(path);
    p.RenameObject("Button1", "Go");
    p.SaveToFile(tempPath("out.XF"));
    const QStringList before = platform::readTextLines(path);
    const QStringList after = platform::readTextLines(tempPath("out.XF"));
    // The loop below compares lines by index, so one added or lost line would make all later pairs
    // differ and could read past the shorter list.
    ASSERT_EQ(before.size(), after.size());
    QStringList changed;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Line numbers in the list start at 1. Passing both texts to one arg() call fills them in
        // together, so a "%" followed by a digit inside the first text isn't taken for a
        // placeholder.
        if (before[i] != after[i])
            changed << QStringLiteral("%1: %2 -> %3").arg(i + 1).arg(before[i], after[i]);
    }
    const QStringList expected = platform::readTextLines(QStringLiteral(ORVEL_TEST_DATA_DIR "/rename.diff"));
    // Compares the complete list of changes, so a reference left unchanged fails the test just as
    // a line changed by mistake does.
    EXPECT_EQ(changed, expected) << changed.join('\n').toStdString();
    EXPECT_EQ(p.FindObject("go"), p.GetButton(0));
    EXPECT_FALSE(p.FindObject("Button1"));
}

TEST_F(XFBrowserTest, PastingACopyTwiceCountsUpAndMovesOn) {
    TXFBrowser p(ModelPictures());
    // A surface for the button to stand on (the model's tests measure no picture).
    p.MainDialog()->SurfaceWidth = 100;
    p.MainDialog()->SurfaceHeight = 100;
    p.NewObjectKind = 0;
    kit::TXFFel* made = p.CreateObjectAt(30, 40);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Name, "Button1");
    // Pasted objects are stored into the current state, so one has to exist before the paste.
    // AddState names it "State1", and it becomes current only through SetCurrentState.
    p.AddState();
    p.RenameState("State1", "Main State");
    p.SetCurrentState("Main State");
    // No SelectObject call comes before this: the object just created is the selected one, and
    // that is what gets copied.
    p.CopyObject(p.CopyBuffer);
    EXPECT_EQ(p.CopyBuffer.value(0), "FelObject=simple");
    p.Paste();
    p.Paste();
    auto* b2 = dynamic_cast<kit::TXFButton*>(p.FindObject("Button2"));
    auto* b3 = dynamic_cast<kit::TXFButton*>(p.FindObject("Button3"));
    ASSERT_TRUE(b2 && b3);
    // Each paste moves on by 4 in both directions from the one before: 30,40 gives 34,44 and then
    // 38,48. Measured from the original each time, the second copy would cover the first.
    EXPECT_EQ(QPoint(b2->Left, b2->Top), QPoint(34, 44));
    EXPECT_EQ(QPoint(b3->Left, b3->Top), QPoint(38, 48));
    EXPECT_EQ(b3->Holder(), p.MainDialog());
    EXPECT_EQ(b3->Mask, p.KitDir + "/Library/Button.BMP");
    // The current state holds the new objects.
    EXPECT_TRUE(p.FindState("Main State")->Snapshot.contains("Name=Button3"));
}

TEST_F(XFBrowserTest, PastingAPanelReparentsItsObjectsAndRewritesReferences) {
    TXFBrowser p(ModelPictures());
    p.LoadFromFile(placeFixture("full.XF", "in.XF"));
    p.SelectObject(p.FindObject("Panel1"));
    p.CopyObject(p.CopyBuffer);
    EXPECT_EQ(p.CopyBuffer.value(0), "FelObject=complex");
    // The panel's own parent isn't written to the buffer.
    EXPECT_FALSE(p.CopyBuffer.contains("Parent=Main Dialog"));
    p.Paste();
    auto* panel = dynamic_cast<kit::TXFPanel*>(p.FindObject("Panel2"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(p.PanelCount(), 2);
    // Button2 exists, so the copy of it is Button3; Web1's copy is Web2.
    auto* button = dynamic_cast<kit::TXFButton*>(p.FindObject("Button3"));
    auto* web = dynamic_cast<kit::TXFToolWeb*>(p.FindObject("Web2"));
    ASSERT_TRUE(button && web);
    EXPECT_EQ(button->Holder(), panel);
    EXPECT_EQ(web->Holder(), panel);
    // References between copied objects follow the new names: the copied button acts on Panel2,
    // and the copied web's hook on Web2. Otherwise the copies would go on controlling the
    // originals.
    EXPECT_EQ(button->Action->Target, "Panel2");
    EXPECT_EQ(web->Hooks->GetHook(0)->Target, "Web2");
    EXPECT_EQ(p.GetButton(0)->Action->Target, "Main Web"); // outside the text: untouched
    EXPECT_EQ(panel->Children().size(), 2);
    // Only the panel moved; the objects keep their places on it.
    EXPECT_EQ(panel->Left, p.GetPanel(0)->Left + 4);
    EXPECT_EQ(QPoint(button->Left, button->Top), QPoint(5, 6));
}

TEST_F(XFBrowserTest, ObjectFilesAddTheirPicturesAndSounds) {
    TXFBrowser source(ModelPictures());
    source.LoadFromFile(placeFixture("full.XF", "in.XF"));
    source.SelectObject(source.FindObject("Button1"));
    source.SaveObjectToFile(tempPath("b.fof"));
    EXPECT_TRUE(
        readFile(tempPath("b.fof")).startsWith("FelObject=simple\r\nObject=Button\r\nName=Button1\r\nTop=10\r\n"));

    TXFBrowser p(ModelPictures());
    // The new browser has no Button1 yet, so the object keeps its name. It also keeps its saved
    // position of 20,10, without the shift that a paste makes.
    p.LoadObjectFromFile(tempPath("b.fof"));
    auto* button = dynamic_cast<kit::TXFButton*>(p.FindObject("Button1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(QPoint(button->Left, button->Top), QPoint(20, 10));
    EXPECT_GE(p.Bitmaps.IndexOf(dir() + "/Graphics/logo.bmp"), 0);
    EXPECT_GE(p.Sounds.IndexOf(dir() + "/Sounds/click.wav"), 0);
    // Even an empty file is asked for its first line, so it fails with an index error rather than
    // adding nothing in silence.
    EXPECT_TRUE(errorOf([&] { p.LoadObjectFromFile(writeFile("empty.fof", "")); }).startsWith("List index"));
}

TEST_F(XFBrowserTest, RemoveObjectTakesWholeBlocksAndLeavesAnUnendedOneAlone) {
    // The nested "end" closes only the Action, so the first block runs to the second "end". Names
    // have to match whole, which keeps Button10, while the label goes because the kind of object
    // isn't considered. Its " end" counts despite the leading space; otherwise the Edit block
    // behind it would be drawn in.
    const QStringList snapshot = {"Object=Button", "Name=Button1", "Top=1",         "Object=Action", "Target=Button10",
                                  "end",           "end",          "Object=Button", "Name=Button10", "Top=2",
                                  "end",           "Object=Label", "Name=Button1",  " end",          "Object=Edit",
                                  "Name=E",        "end"};
    kit::TXFState state(nullptr);
    state.Snapshot = snapshot;
    state.RemoveObject("Button1");
    EXPECT_EQ(state.Snapshot,
              QStringList({"Object=Button", "Name=Button10", "Top=2", "end", "Object=Edit", "Name=E", "end"}));

    state.Snapshot = {"Object=Button", "Name=Button10", "end", "Object=Button", "Name=Button1", "Top=1"};
    const QStringList unended = state.Snapshot;
    // The six lines have indexes 0 to 5, so the search for the closing "end" fails at 6. That
    // happens before anything is removed, so the snapshot stays complete.
    EXPECT_EQ(errorOf([&] { state.RemoveObject("Button1"); }), "List index out of bounds (6)");
    EXPECT_EQ(state.Snapshot, unended);

    state.Snapshot = {"Name=Button1", "Target=Button1", "Target=Button12", "Parameter=Button1", "Parent=Button1"};
    // A value is replaced only when it equals the old name, so Button12 stays. Name, Target and
    // Parameter lines are rewritten, but a Parent line is left as it is.
    state.RenameReferences("Button1", "Go");
    EXPECT_EQ(state.Snapshot,
              QStringList({"Name=Go", "Target=Go", "Target=Button12", "Parameter=Go", "Parent=Button1"}));
}

TEST_F(XFBrowserTest, NamesCountUpFromTheHighestNumberWithCase) {
    TXFBrowser p(ModelPictures());
    EXPECT_EQ(p.UniqueObjectName("Button"), "Button1");
    for (const char* name : {"Button1", "Button7", "button30", "Buttonx", "Button"}) {
        auto* b = p.CreateButton(0, 0);
        b->SetName(name);
        // Creating the button and setting its name don't enter it in the object list. Only
        // registered names count when the next number is chosen.
        p.RegisterObject(name, b);
    }
    // The highest number among names starting with "Button" is 7, so the next is 8. "button30"
    // differs in case, and "Buttonx" and "Button" have no number to count.
    EXPECT_EQ(p.UniqueObjectName("Button"), "Button8");
    // Names already given out during the same paste count too. "Button3" is reduced to "Button",
    // and the 9 in the list beats the registered 7, which gives 10. "42" is digits alone, so
    // nothing remains in front and counting starts at 1.
    EXPECT_EQ(p.UniquePasteName("Button3", {"Button9"}), "Button10");
    EXPECT_EQ(p.UniquePasteName("42", {}), "1");
    EXPECT_EQ(p.AddState()->Name, "State1");
    EXPECT_TRUE(p.RenameState("State1", "Main State"));
    EXPECT_EQ(p.AddState()->Name, "State1");
    // State names are compared without case here, so "main state" clashes with the existing "Main
    // State" and the rename is refused.
    EXPECT_FALSE(p.RenameState("State1", "main state"));
}

TEST_F(XFBrowserTest, ActionNamesPerTarget) {
    TXFBrowser p(ModelPictures());
    // The old entry shows that the list is replaced, not extended: the exact counts would
    // otherwise be off, and an unknown target has to leave it empty.
    QStringList list{"stale"};
    p.GetActionNames("Main Web", list);
    EXPECT_EQ(list.size(), 20);
    EXPECT_EQ(list.last(), "Zoom");
    p.GetActionNames("main dialog", list);
    EXPECT_EQ(list.size(), 13);
    p.GetActionNames("Nobody", list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(XFBrowserTest, DeletingAPanelDeletesWhatStandsOnIt) {
    TXFBrowser p(ModelPictures());
    p.LoadFromFile(placeFixture("full.XF", "in.XF"));
    p.SelectObject(p.FindObject("Panel1"));
    p.DeleteSelectedObject();
    EXPECT_FALSE(p.FindObject("Panel1") || p.FindObject("Button2") || p.FindObject("Web1"));
    // Eight objects less the panel and the two standing on it leaves five.
    EXPECT_EQ(p.Objects().size(), 5);
    for (const auto& state : p.States()) {
        EXPECT_FALSE(state->Snapshot.contains("Name=Button2"));
        EXPECT_FALSE(state->Snapshot.contains("Name=Panel1"));
    }
    // The panel was at index 2, behind the two main objects. Once its group is gone, Button1 has
    // moved up to that index and becomes the selection.
    EXPECT_EQ(p.Selected(), p.FindObject("Button1")); // now at the panel's position
}

TEST_F(XFBrowserTest, NewProjectSetupBlockAndFontStyles) {
    TXFBrowser p(ModelPictures());
    QStringList lines;
    p.Setup().WriteStructure(lines);
    const QString kitDir = p.KitDir;
    EXPECT_EQ(lines, QStringList({"Object=Setup",
                                  "TargetFile=" + kitDir + "/Build/Browser",
                                  "Method=Raw",
                                  "Description=",
                                  "Encrypted=0",
                                  "Icon=" + kitDir + "/data/Graphics/Fel.ico",
                                  "AlphaColor=0",
                                  "SetupName=Setup",
                                  "ControlPanel=",
                                  "TextBoxColor=8421504",
                                  "Fontname=Arial",
                                  "Fontcolor=-16777208",
                                  "Fontheight=-11",
                                  "VistrelTitle=My Vistrel",
                                  "Language=English",
                                  "Licence=",
                                  "Destination=Destination",
                                  "Folder=Folder",
                                  "ReadMe=",
                                  "LaunchProg=0",
                                  "DesktopIcon=0",
                                  "end"}));
    EXPECT_EQ(p.Sounds.Paths(), QStringList({"<NoSound>"}));

    // Repeated "Fontstyle=" lines add up, so the second must not clear what the first set. "yes"
    // doesn't count as true for a flag.
    QStringList block = {"Object=Setup", "Fontstyle=Bold", "Fontstyle=Italic", "Encrypted=yes", "end"};
    qsizetype i = 0;
    p.Setup().ReadObject(block, i, 0);
    EXPECT_TRUE(p.Setup().Font.Bold && p.Setup().Font.Italic);
    EXPECT_FALSE(p.Setup().Encrypted);
}

TEST_F(XFBrowserTest, EditHeightFollowsFontAndStyle) {
    TXFBrowser p(ModelPictures());
    kit::TXFEdit* edit = p.CreateEdit(0, 0);
    EXPECT_EQ(edit->Height, 19);
    edit->Style = "Addressbar Main Web";
    // Each style is set before the setter call whose resulting height is checked. Three-D stays on
    // for the later font change, and both results are the font's height plus 12: 11 gives 23 and
    // 20 gives 32.
    edit->SetThreeD(true);
    EXPECT_EQ(edit->Height, 23);
    kit::XFFont font;
    font.Height = -20;
    edit->Style = "Simple";
    edit->SetFont(font);
    EXPECT_EQ(edit->Height, 32);
}

} // namespace

namespace {

class XFObjectTest : public orvel::test::OrvelTest {};

TEST_F(XFObjectTest, RelativePanelsKeepTheirDistanceToTheMainWindow) {
    struct Case {
        const char* style;
        int top;
        bool onTop;
    } cases[] = {{"Relative", 350, true},
                 {"Menu", 350, false},
                 {"Free", 150, false},
                 {"Free and Stay on Top", 150, true},
                 {"Ignore", 150, false}};
    for (const Case& c : cases) {
        kit::TXFBrowser p(designtest::ModelPictures());
        // The main window stands 200 below its OTop, so a panel that follows it moves from 150 to
        // 350, while the others stay at 150. Both values have to be set before the panel is read,
        // since the shift is worked out then.
        p.MainDialog()->Top = 300;
        p.MainDialog()->OTop = 100;
        kit::TXFPanel* panel = p.CreatePanel(0, 0);
        const QStringList block = {"Object=Panel", "Name=P",    QStringLiteral("Style=") + c.style,
                                   "Top=150",      "Visible=1", "end"};
        qsizetype i = 0;
        panel->ReadObject(block, i, kit::kReadText);
        EXPECT_EQ(panel->Top, c.top) << c.style;
        EXPECT_EQ(panel->StayOnTop, c.onTop) << c.style;
        QStringList lines;
        panel->WriteState(lines, kit::kWriteState);
        // The block read says "Visible=1", yet a panel with the style "Ignore" is written as
        // hidden. The other styles must not produce that line.
        EXPECT_EQ(lines.contains("Visible=0"), QString(c.style) == "Ignore") << c.style;
    }
}

TEST_F(XFObjectTest, HooksReadAfterTheirTextAndAppend) {
    kit::TXFBrowser p(designtest::ModelPictures());
    kit::TXFHooks& hooks = *p.MainWeb()->Hooks;
    // The hook's name is everything after the first "=", so "a=b=c" stays whole. The line after it
    // is passed over whatever it says, the first "end" closes that hook's action, and "Stray=1" is
    // ignored.
    const QStringList block = {"Object=Hooks", "Hook=a=b=c", "anything", "Target=T", "Fuzzy=yes",
                               "Cancel=1",     "end",        "Stray=1",  "end"};
    qsizetype i = 0;
    hooks.ReadObject(block, i, kit::kReadText);
    // Starting over at the first line reads the same block again, which adds a second hook instead
    // of replacing the first. The index ends on the closing "end" at 8, not behind it, so the
    // caller has to step on.
    i = 0;
    hooks.ReadObject(block, i, kit::kReadText);
    EXPECT_EQ(i, 8);
    ASSERT_EQ(hooks.HookList.size(), 2u);
    EXPECT_EQ(hooks.HookList[0].first, "a=b=c");
    EXPECT_EQ(hooks.GetHook(1)->Target, "T");
    EXPECT_FALSE(hooks.GetHook(1)->Fuzzy);
    EXPECT_TRUE(hooks.GetHook(1)->Cancel);
    kit::TXFHooks empty(&p);
    QStringList lines;
    empty.WriteState(lines, 0);
    EXPECT_EQ(lines, QStringList({"Object=Hooks", "end"}));
}

} // namespace

namespace {

class XFSaveTest : public orvel::test::OrvelTest {};

TEST_F(XFSaveTest, AFailedSaveLeavesNothingBehind) {
    kit::TXFBrowser p(designtest::ModelPictures());
    const QString path = tempPath("no/such/folder/d.XF");
    try {
        p.SaveToFile(path);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const kit::KitError& e) {
        EXPECT_TRUE(e.message().startsWith("Cannot create file")) << e.message().toStdString();
    }
    // A save doesn't create missing folders on the way to its path, not even the topmost one.
    EXPECT_FALSE(QFileInfo::exists(tempPath("no")));
    // Over an existing file, the old bytes stay until the new ones are complete.
    const QString old = writeFile("d.XF", "old design");
    p.SaveToFile(old);
    EXPECT_TRUE(readFile(old).startsWith("Ostrafel=V2.0\r\nObject=Bitmaps\r\n"));
    // The pattern also matches names that merely begin with "d.XF", so a leftover working file
    // named that way beside the design would show up here.
    EXPECT_EQ(QDir(tempPath()).entryList({"d.XF*"}, QDir::Files), QStringList({"d.XF"}));
}

} // namespace
