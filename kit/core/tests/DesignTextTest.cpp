#include "kit/core/DesignText.h"

#include "kit/core/KeyValue.h"
#include "kit/core/KitError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/TextSamples.h"

using namespace kit;

namespace {

// A control kind whose width follows its picture, as the designer's buttons do.
struct DesignTextPictureControl : XFControlText {
    DesignTextPictureControl() { m_readsWidth = false; }
};

XFRead readControlLine(XFControlText& record, const QString& line) {
    return record.ReadControlKey(GetKey(line), GetValue(line));
}

} // namespace

// Every key the designer and the player both read lands in its record's field, and the reader names it.
TEST(DesignTextTest, EachKindReadsItsKeysIntoItsRecord) {
    XFMainDialogText dialog;
    const QStringList dialogLines = {"Top=10",
                                     "Left=-20",
                                     "OTop=3",
                                     "OLeft=4",
                                     "Width=640",
                                     "Height=480",
                                     "ILeft=1",
                                     "ITop=2",
                                     "IRight=5",
                                     "IBottom=6",
                                     "AlwaysOnTop=1",
                                     "Bitmap=\\gfx\\Main.bmp",
                                     "Position=Maximized",
                                     "InvisibleColor=16711935",
                                     "StartSound=a.wav",
                                     "ExitSound=b.wav",
                                     "NormalState=Small",
                                     "PoppedState=Big"};
    for (const QString& line : dialogLines)
        EXPECT_NE(dialog.ReadMainDialogKey(GetKey(line), GetValue(line)), XFKey::None) << line.toStdString();
    EXPECT_EQ(dialog.Top, 10);
    EXPECT_EQ(dialog.Left, -20);
    EXPECT_EQ(dialog.OTop + dialog.OLeft + dialog.ILeft + dialog.ITop + dialog.IRight + dialog.IBottom, 21);
    EXPECT_EQ(dialog.Width, 640);
    EXPECT_EQ(dialog.Height, 480);
    EXPECT_TRUE(dialog.AlwaysOnTop);
    EXPECT_EQ(dialog.Bitmap, "\\gfx\\Main.bmp");
    EXPECT_EQ(dialog.Position, "Maximized");
    EXPECT_EQ(dialog.InvisibleColor, 16711935);
    EXPECT_EQ(dialog.StartSound, "a.wav");
    EXPECT_EQ(dialog.ExitSound, "b.wav");
    EXPECT_EQ(dialog.NormalState, "Small");
    EXPECT_EQ(dialog.PoppedState, "Big");

    XFButtonText button;
    EXPECT_EQ(button.ReadButtonKey("Mask", "m.bmp"), XFKey::Mask);
    EXPECT_EQ(button.ReadButtonKey("Sound", "s.wav"), XFKey::Sound);
    EXPECT_EQ(button.ReadButtonKey("InvisibleColor", "7"), XFKey::InvisibleColor);
    EXPECT_EQ(button.Mask, "m.bmp");
    EXPECT_EQ(button.Sound, "s.wav");
    EXPECT_EQ(button.InvisibleColor, 7);

    XFLabelText label;
    EXPECT_EQ(label.ReadLabelKey("Fontname", "Tahoma"), XFKey::Font);
    EXPECT_EQ(label.ReadLabelKey("Fontstyle", "Bold"), XFKey::Font);
    EXPECT_EQ(label.ReadLabelKey("Transparent", "1"), XFKey::Transparent);
    EXPECT_EQ(label.Font.Name, "Tahoma");
    EXPECT_TRUE(label.Font.Bold);
    EXPECT_TRUE(label.Transparent);

    XFToolWebText toolWeb;
    EXPECT_EQ(toolWeb.ReadToolWebKey("ScrollBars", "0"), XFKey::ScrollBars);
    EXPECT_EQ(toolWeb.ReadToolWebKey("Reload", "30"), XFKey::Reload);
    EXPECT_FALSE(toolWeb.ScrollBars);
    EXPECT_EQ(toolWeb.Reload, 30);

    XFHookText hook;
    XFActionText action;
    EXPECT_EQ(action.ReadActionKey("Command", "Navigate"), XFKey::Command);
    EXPECT_EQ(hook.ReadHookKey("Fuzzy", "1"), XFKey::Fuzzy);
    EXPECT_EQ(hook.ReadHookKey("Cancel", "yes"), XFKey::Cancel); // only "1" is set
    EXPECT_EQ(action.Command, "Navigate");
    EXPECT_TRUE(hook.Fuzzy);
    EXPECT_FALSE(hook.Cancel);
}

// "Name", "Parent" and "ZOrder" are named but kept by no record: what they do is the reader's own.
TEST(DesignTextTest, ControlKeysNameWhatTheRecordDoesNotKeep) {
    XFControlText control;
    EXPECT_EQ(readControlLine(control, "Name=Button3").Key, XFKey::Name);
    EXPECT_EQ(readControlLine(control, "Parent=Panel1").Key, XFKey::Parent);
    const XFRead order = readControlLine(control, "ZOrder=12");
    EXPECT_EQ(order.Key, XFKey::ZOrder);
    EXPECT_EQ(order.Number, 12);
    EXPECT_EQ(readControlLine(control, "Width=90").Key, XFKey::Width);
    EXPECT_EQ(control.Width, 90);

    // A kind whose width follows its picture passes "Width" over, even a malformed one.
    DesignTextPictureControl picture;
    EXPECT_EQ(readControlLine(picture, "Width=abc").Key, XFKey::None);
    EXPECT_EQ(picture.Width, 0);
}

// A key a record does not hold leaves it as it was (and is not parsed); a malformed number of a key it
// holds raises the reader's error and changes nothing.
TEST(DesignTextTest, UnknownKeysPassAndBadNumbersRaise) {
    XFMainWebText web;
    web.Top = 5;
    EXPECT_EQ(web.ReadMainWebKey("Bitmap", "x").Key, XFKey::None);
    EXPECT_EQ(web.ReadMainWebKey("Mask", "12x").Key, XFKey::None);
    const struct {
        const char* key;
        const char* value;
    } bad[] = {{"Top", "12x"}, {"Top", " 12"}, {"Width", ""}, {"ZOrder", "9999999999"}};
    for (const auto& c : bad) {
        try {
            web.ReadMainWebKey(c.key, c.value);
            ADD_FAILURE() << c.key << "=" << c.value << " was taken";
        } catch (const KitError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(c.value));
        }
    }
    EXPECT_EQ(web.Top, 5);
    EXPECT_EQ(web.Width, 0);
}

// The "Setup" block as a setup build writes it: every line lands in the record, and the record writes
// the same lines back, so what the designer writes is what the setup program reads.
TEST(DesignTextTest, SetupBlockReadsBackTheLinesItWrites) {
    const QStringList block = {"Object=Setup",
                               "TargetFile=Vistrel",
                               "Method=Setup",
                               "Description=A browser",
                               "Encrypted=1",
                               "Icon=\\gfx\\Fel.ico",
                               "AlphaColor=255",
                               "Addfile=Graphics\\a.bmp",
                               "Addfile=Config.FEL",
                               "SetupName=Install",
                               "ControlPanel=Vistrel 1.0",
                               "TextBoxColor=16777215",
                               "Fontname=Tahoma",
                               "Fontcolor=128",
                               "Fontheight=-12",
                               "Fontstyle=Bold",
                               "Fontstyle=Underline",
                               "VistrelTitle=My Vistrel",
                               "Language=German",
                               "Licence=licence.txt",
                               "Destination=Vistrel",
                               "Folder=Vistrel",
                               "ReadMe=readme.txt",
                               "LaunchProg=1",
                               "DesktopIcon=0",
                               "end"};
    XFSetupText setup;
    for (qsizetype i = 1; i + 1 < block.size(); ++i)
        EXPECT_NE(setup.ReadSetupKey(GetKey(block[i]), GetValue(block[i])), XFKey::None) << block[i].toStdString();
    EXPECT_EQ(setup.AdditionalFiles, QStringList({"Graphics\\a.bmp", "Config.FEL"}));
    EXPECT_TRUE(setup.Font.Bold && setup.Font.Underline && !setup.Font.Italic);
    QStringList written;
    setup.WriteSetupHead(written, setup.TargetFile);
    for (const QString& file : setup.AdditionalFiles)
        written << "Addfile=" + file;
    setup.WriteSetupTail(written);
    EXPECT_EQ(written, block);

    // The font's parts are named apart; a key of another block passes; a bad number raises.
    EXPECT_EQ(setup.ReadSetupKey("Fontheight", "0"), XFKey::FontHeight);
    EXPECT_EQ(setup.ReadSetupKey("Fontstyle", "Wavy"), XFKey::FontStyle);
    EXPECT_EQ(setup.ReadSetupKey("Bitmap", "x.bmp"), XFKey::None);
    EXPECT_THROW(setup.ReadSetupKey("TextBoxColor", "12a"), KitError);
    EXPECT_EQ(setup.TextBoxColor, 16777215);
}

// A block is read up to its end line, a nested block by the object it names; a block without its end
// raises the list index error.
TEST(DesignTextTest, BlocksEndAtTheirEndLineAndAMissingEndRaises) {
    struct Nested {
        QStringList seen;
        void ReadObject(const QStringList& lines, qsizetype& index, int) {
            XFReadBlock(lines, index, QLatin1StringView("end"), [this](const QString& line) { seen << line; });
        }
    } hooks;
    const QStringList lines = {"Object=Web", "Top=1", "Object=Hooks", "Hook=a", "end", "Left=2", "end", "after"};
    QStringList outer;
    qsizetype index = 0;
    XFReadBlock(lines, index, QLatin1StringView("end"), [&](const QString& line) {
        if (!XFReadNestedBlock(lines, index, QLatin1StringView("Object=Hooks"), hooks, 0))
            outer << line;
    });
    EXPECT_EQ(index, 6);
    EXPECT_EQ(outer, QStringList({"Top=1", "Left=2"}));
    EXPECT_EQ(hooks.seen, QStringList({"Hook=a"}));

    const QStringList open = {"Object=State", "Top=1"};
    qsizetype at = 0;
    try {
        XFReadBlock(open, at, QLatin1StringView("endState"), [](const QString&) {});
        ADD_FAILURE() << "a block without its end was taken";
    } catch (const KitError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("List index out of bounds (2)"));
    }
}

// The designer and the player refuse a design past one limit: every control block of the design counts,
// a state's entries (which place those objects) do not; the refusal says the count.
TEST(DesignTextTest, TheObjectLimitCountsTheObjectsThePlayerMakes) {
    const QStringList kinds = {"Object=Button", "Object=Label", "Object=Edit", "Object=Panel", "Object=Toolweb"};
    QStringList lines = {"Ostrafel=V2.0", "Object=MainDialog", "end", "Object=Web", "Object=Hooks", "end", "end"};
    QStringList state = {"Object=State", "Name=Main State"};
    for (int i = 0; i < kMaxDesignObjects; ++i) {
        lines << kinds.at(i % kinds.size()) << "end";
        state << kinds.at(i % kinds.size()) << "end";
    }
    EXPECT_NO_THROW(CheckDesignObjectCount("/designs/big.XF", lines + state + QStringList{"endState"}, "opened"));
    lines << "Object=Button"
          << "end"
          << "Object=Label"
          << "end";
    try {
        CheckDesignObjectCount("/designs/big.XF", lines + state + QStringList{"endState"}, "played");
        ADD_FAILURE() << "20002 objects passed";
    } catch (const KitError& error) {
        EXPECT_EQ(error.message(),
                  "The design \"/designs/big.XF\" makes 20002 objects, more than 20000: it cannot be played.");
    }
}

namespace {

// The names of the keys the setup program's reader tells.
QString setupIniKeyName(XFKey key) {
    switch (key) {
    case XFKey::Top:
        return "Top";
    case XFKey::Left:
        return "Left";
    case XFKey::Width:
        return "Width";
    case XFKey::Height:
        return "Height";
    case XFKey::Bitmap:
        return "Bitmap";
    case XFKey::Mask:
        return "Mask";
    case XFKey::Touched:
        return "Touched";
    case XFKey::Pressed:
        return "Pressed";
    case XFKey::Disabled:
        return "Disabled";
    case XFKey::InvisibleColor:
        return "InvisibleColor";
    default:
        return "?";
    }
}

// What the setup program's reader tells, one line an event: "setup" as a Setup block begins, its lines
// as they stand, the other blocks' keys with the value their record took; the error where one raises.
QStringList setupIniEvents(const QStringList& lines) {
    QStringList events;
    XFSetupIniReader reader;
    reader.SetupBlock = [&] { events << "setup"; };
    reader.SetupKey = [&](const QString& key, const QString& value) { events << key + '=' + value; };
    reader.PageKey = [&](XFKey key, const XFSetupPageText& page) {
        const int value = key == XFKey::Top     ? page.Top
                          : key == XFKey::Left  ? page.Left
                          : key == XFKey::Width ? page.Width
                                                : page.Height;
        events << "page " + setupIniKeyName(key) + '=' + QString::number(value);
    };
    reader.PanelKey = [&](XFKey key, const XFPanelText& panel) {
        events << "panel " + setupIniKeyName(key) + '=' +
                      (key == XFKey::Bitmap ? panel.Bitmap : QString::number(panel.InvisibleColor));
    };
    reader.ButtonKey = [&](XFSetupButton button, XFKey key, const XFSetupButtonText& text) {
        const QString value = key == XFKey::Top              ? QString::number(text.Top)
                              : key == XFKey::Left           ? QString::number(text.Left)
                              : key == XFKey::Mask           ? text.Mask
                              : key == XFKey::Touched        ? text.Touched
                              : key == XFKey::Pressed        ? text.Pressed
                              : key == XFKey::Disabled       ? text.Disabled
                              : key == XFKey::InvisibleColor ? QString::number(text.InvisibleColor)
                                                             : QStringLiteral("?");
        const char* name = button == XFSetupButton::Back      ? "Back"
                           : button == XFSetupButton::Forward ? "Forward"
                                                              : "Cancel";
        events << QLatin1String(name) + ' ' + setupIniKeyName(key) + '=' + value;
    };
    try {
        reader.Read(lines);
    } catch (const KitError& error) {
        events << "error " + error.message();
    }
    return events;
}

} // namespace

// "Setup.ini" is read the setup program's way: of the window's blocks only the keys it uses, each into
// the record of its kind; the design text's other keys pass unread, whatever their values, where the
// design text's own readers would refuse a number that is not one. A case's file and events are written
// one a line.
TEST(DesignTextTest, SetupIniIsReadTheSetupProgramsWay) {
    const struct {
        const char* what;
        const char* file;
        const char* events;
    } cases[] = {
        {"the blocks the designer writes",
         "Ostrafel 2.0 Setup.ini\nObject=Setup\nTargetFile=Vistrel\nFontstyle=Bold\nBogus=1\nend\n"
         "Object=Panel\nName=Panel1\nBitmap=Graphics\\skin.bmp\nInvisibleColor=255\nend\n"
         "Object=Toolweb\nName=Web1\nTop=30\nLeft=20\nHeight=200\nWidth=300\nZOrder=0\nend\n"
         "Object=Button\nName=Button2\nAction=Back\nTop=240\nLeft=-5\nMask=Graphics\\b.bmp\nTouched=\nPressed=\n"
         "Disabled=\nInvisibleColor=7\nSound=<NoSound>\nZOrder=1\nend",
         "setup\nTargetFile=Vistrel\nFontstyle=Bold\nBogus=1\npanel Bitmap=Graphics\\skin.bmp\n"
         "panel InvisibleColor=255\npage Top=30\npage Left=20\npage Height=200\npage Width=300\nBack Top=240\n"
         "Back Left=-5\nBack Mask=Graphics\\b.bmp\nBack Touched=\nBack Pressed=\nBack Disabled=\n"
         "Back InvisibleColor=7"},
        {"keys the setup program does not use pass unread",
         "h\nObject=Toolweb\nZOrder=x\nReload=y\nVisible=0\nStartpage=p\nAlignment=Top\nTop=1\nend\n"
         "Object=Panel\nStyle=Ignore\nWidth=w\nend\n"
         "Object=Button\nName=B\nAction=Cancel\nZOrder=z\nSound=s\nWidth=w\nHint=h\nVisible=v\nLeft=2\nend",
         "page Top=1\nCancel Left=2"},
        {"the button is the third line's value, whatever its key",
         "h\nObject=Button\nAction=Back\nName=Forward\nTop=3\nend\nObject=Button\nName=B\nCancel\nTop=4\nend",
         "Forward Top=3\nCancel Top=4"},
        {"another block or action is passed over line by line, its end or not",
         "h\nObject=Button\nName=B\nAction=Help\nTop=x\nObject=Label\nTop=y\nend\nObject=Toolweb\nWidth=9\nend",
         "page Width=9"},
        {"the header line is passed over", "Object=Toolweb\nTop=1\nend", ""},
        {"a number it uses that is not one raises", "h\nObject=Toolweb\nTop=1\nHeight=2x\nend",
         "page Top=1\nerror '2x' is not a valid integer value"},
        {"a button's colour that is not one raises", "h\nObject=Button\nN\nAction=Forward\nInvisibleColor= 5\nend",
         "error ' 5' is not a valid integer value"},
        {"a block without its end raises", "h\nObject=Panel\nBitmap=a",
         "panel Bitmap=a\nerror List index out of bounds (3)"},
        {"a button block cut before its third line raises", "h\nObject=Button\nName=B",
         "error List index out of bounds (3)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setupIniEvents(QString::fromLatin1(c.file).split('\n')).join('\n').toStdString(), c.events) << c.what;
}

// A design text or "Setup.ini" that cannot be read says why.
// A design's texts in every script: written, read and written again, the same bytes; a design of an earlier
// run reads as it did.
TEST(DesignTextTest, TextInEveryScriptIsKeptWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Design.txt");
    QStringList lines{QStringLiteral("Object=Label")};
    for (const orvel::test::TextSample& s : orvel::test::textSamples())
        lines << QStringLiteral("Caption=") + s.text;
    WriteDesignLines(path, lines);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    EXPECT_EQ(ReadDesignLines(path), lines);
    WriteDesignLines(path, ReadDesignLines(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), first);
    file.close();

    const QString old = dir.filePath("Old.txt");
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
    oldFile.write("Caption=" + orvel::test::earlierRunBytes() + "\r\n");
    oldFile.close();
    EXPECT_EQ(ReadDesignLines(old), QStringList{"Caption=" + orvel::test::earlierRunText()});
}

TEST(DesignTextTest, AFileThatIsNoneSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Setup.ini"));
    const struct {
        QString path;
        QString reason;
    } cases[] = {{dir.filePath("missing.XF"), "The file does not exist."},
                 {dir.filePath("Setup.ini"), "It is not a file."}};
    for (const auto& c : cases) {
        try {
            ReadDesignLines(c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const KitError& error) {
            EXPECT_EQ(error.message().toStdString(),
                      ("Cannot open file \"" + c.path + "\". " + c.reason).toStdString());
        }
    }
}
