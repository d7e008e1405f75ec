#include "kit/designer/XFBrowser.h"

#include "DesignFixtures.h"
#include "kit/core/KitDir.h"
#include "kit/core/KitUtils.h"
#include "kit/designer/XFObjects.h"
#include "platform/TextFile.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRect>

#include <functional>
#include <map>

namespace {

using designtest::ModelPictures;
using kit::TXFBrowser;
using orvel::test::OrvelTest;

// GoogleTest makes a new fixture for each test, so changes to p or its settings do not reach the
// next one.
class BuildTest : public OrvelTest {
protected:
    void SetUp() override {
        // This has to come first, since the kit folder read below belongs to the per-user world of
        // the test.
        OrvelTest::SetUp();
        // Each source file holds its own path, so a copy shows where it came from.
        for (const char* file : {"a/logo.bmp", "b/logo.bmp", "setup/skin.bmp", "a/unused.bmp", "snd/click.wav",
                                 "add/start.html", "licence.txt", "a/app.ico"})
            writeFile(QStringLiteral("src/") + file, QByteArray("content of ") + file);
        // The project was made before the test's own per-user world existed.
        p.KitDir = kit::KitDir();
        designtest::BuildShippingDesign(p, dir());
        // Stand-ins for the kit's installed programs.
        for (const char* program : {"Builder", "Setter", "Uninstall"}) {
            const QString path = writeFile(QStringLiteral("progs/") + program, QByteArray("content of ") + program);
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        }
        kit::SetKitProgramFolder(tempPath("progs"));
    }
    void TearDown() override {
        // The program folder is set through a free function and not on p, so it would outlast the
        // fixture if it were not reset here.
        kit::SetKitProgramFolder(QString());
        OrvelTest::TearDown();
    }
    QString dir() const { return tempPath("src"); }
    // Golden files cannot hold paths that differ from run to run, so both folders are replaced by
    // fixed marks: a path to a/logo.bmp in the source folder becomes "@DIR@/a/logo.bmp".
    QByteArray placeholders(QByteArray bytes) const {
        bytes.replace(dir().toUtf8(), "@DIR@");
        bytes.replace(kit::KitDir().toUtf8(), "@KIT@");
        return bytes;
    }
    void expectGolden(const QByteArray& actual, const QString& name) const {
        QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/") + name);
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray expected = file.readAll();
        EXPECT_EQ(actual, expected) << name.toStdString();
        if (actual != expected) {
            // On a mismatch the actual bytes are kept for comparison, for example as
            // /tmp/k2-actual-raw.FEL.
            QFile out(QStringLiteral("/tmp/k2-actual-") + name);
            if (out.open(QIODevice::WriteOnly))
                out.write(actual);
        }
    }
    // The design file as the player reads it, obfuscation undone.
    QByteArray designFile(const QString& folder, bool scrambled) const {
        QStringList lines = platform::readTextLines(folder + "/Config.FEL");
        // The first line tells the two forms apart by its final E. value(0) gives an empty string
        // for an empty file, so that case fails the check instead of reading out of range.
        EXPECT_EQ(lines.value(0), scrambled ? "Ostrafel=V2.0E" : "Ostrafel=V2.0");
        if (scrambled)
            kit::UnscrambleLines(lines);
        return placeholders(platform::joinLines(lines).toUtf8());
    }
    // Lists a folder as sorted relative paths, each file followed by its content, so one
    // comparison covers both names and origins. Hidden entries are not asked for, which is why the
    // build marker does not show up in the lists and has to be checked separately.
    QStringList tree(const QString& folder) const {
        QStringList entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString entry = QDir(folder).relativeFilePath(path);
            if (QFileInfo(path).isFile())
                entry += " <- " + QString::fromUtf8(readFile(path)).remove("content of ");
            // With the common prefix removed, a copied picture reads as "Graphics/logo.bmp <-
            // b/logo.bmp".
            entries << entry;
        }
        // QDirIterator promises no order, so sorting is needed before lists can be compared.
        entries.sort();
        return entries;
    }
    TXFBrowser p{ModelPictures()};
};

TEST_F(BuildTest, RawLeavesOutTheIgnorePanelAndItsOwnPictures) {
    const QString out = tempPath("raw");
    p.Build(out + "/MyBrowser", "Raw");
    const QByteArray scrambled = readFile(out + "/Config.FEL");
    // The object lines must not be readable in the file as shipped; the golden comparison below
    // works on the unscrambled text.
    EXPECT_FALSE(scrambled.contains("Object=Button"));
    expectGolden(designFile(out, true), "raw.FEL");
    // Two sources are called logo.bmp, so the second one collected is stored as logo1.bmp. The
    // entry for Config.FEL is built from the file's own bytes, since its content has been checked
    // above.
    EXPECT_EQ(tree(out), QStringList({"Additional", "Additional/start.html <- add/start.html",
                                      "Config.FEL <- " + QString::fromUtf8(scrambled), "Graphics",
                                      "Graphics/logo.bmp <- b/logo.bmp", "Graphics/logo1.bmp <- a/logo.bmp",
                                      "MyBrowser <- Builder", "Sounds", "Sounds/click.wav <- snd/click.wav"}));
    EXPECT_TRUE(QFileInfo(out + "/MyBrowser").isExecutable());
}

TEST_F(BuildTest, SetupShipsTheIgnorePanelsPicturesAndWritesSetupIni) {
    const QString out = tempPath("work");
    p.Build(out + "/MyBrowser", "Setup");
    expectGolden(designFile(out, true), "setup.FEL");
    // Pictures come first, then sounds, then additional files. The names keep backslashes as the
    // design format writes them, while the files on disk lie in ordinary subfolders.
    EXPECT_EQ(p.CollectedNames, QStringList({"Graphics\\logo.bmp", "Graphics\\logo1.bmp", "Graphics\\skin.bmp",
                                             "Sounds\\click.wav", "Additional\\start.html"}));
    EXPECT_TRUE(QFileInfo::exists(out + "/Graphics/skin.bmp"));
    EXPECT_FALSE(QFileInfo::exists(out + "/Graphics/unused.bmp"));
    // Build has to run first, because paths it collected are written here by their names in the
    // set.
    p.WriteSetupIni(out);
    expectGolden(placeholders(readFile(out + "/Setup.ini")), "Setup.ini");
}

// What a setup build writes into "Setup.ini" the setup program's reader takes back: the Setup block written
// again from what was read is the block the build wrote, byte for byte, and the window, its page area and
// its three buttons read back as the design holds them, their pictures by their names in the set.
TEST_F(BuildTest, TheSetupProgramsReaderTakesBackTheSetupIniTheBuildWrites) {
    kit::TXFSetup& settings = p.Setup();
    // Two styles are switched on and Italic is left alone, so the check after reading can tell the
    // styles apart.
    settings.Font.Bold = settings.Font.StrikeOut = true;
    settings.ReadMe = dir() + "/add/start.html";
    settings.LaunchProg = true;
    const QString out = tempPath("work");
    p.Build(out + "/MyBrowser", "Setup");
    p.WriteSetupIni(out);

    kit::XFSetupText setup;
    kit::XFPanelText panel;
    kit::XFSetupPageText page;
    // Keyed by button, so the final size shows how many different buttons were reported, however
    // many keys each one had.
    std::map<kit::XFSetupButton, kit::XFSetupButtonText> buttons;
    kit::XFSetupIniReader reader;
    // The handlers must be in place before Read is called. They capture the local variables by
    // reference, and each later call for the panel, the page or the same button replaces the
    // earlier value, so the last one counts.
    reader.SetupKey = [&](const QString& key, const QString& value) { setup.ReadSetupKey(key, value); };
    reader.PanelKey = [&](kit::XFKey, const kit::XFPanelText& text) { panel = text; };
    reader.PageKey = [&](kit::XFKey, const kit::XFSetupPageText& text) { page = text; };
    reader.ButtonKey = [&](kit::XFSetupButton button, kit::XFKey, const kit::XFSetupButtonText& text) {
        buttons[button] = text;
    };
    reader.Read(kit::ReadDesignLines(out + "/Setup.ini"));

    // The block is put together again in the order of the file: title line, head, one Addfile line
    // per additional file, tail.
    QStringList again{"Ostrafel 2.0 Setup.ini"};
    setup.WriteSetupHead(again, setup.TargetFile);
    for (const QString& file : setup.AdditionalFiles)
        again << "Addfile=" + file;
    setup.WriteSetupTail(again);
    const QByteArray written = readFile(out + "/Setup.ini");
    // Including the "Object=Panel" line in the prefix proves that the block ends exactly there,
    // with no extra line before the panel.
    EXPECT_TRUE(written.startsWith(platform::joinLines(again).toLatin1() + "Object=Panel\r\n"))
        << written.toStdString();
    EXPECT_TRUE(setup.Font.Bold && setup.Font.StrikeOut && !setup.Font.Italic);

    // A path the build collected is written by its name in the set.
    auto inSet = [this](const QString& path) {
        for (qsizetype i = 0; i < p.CollectedPaths.size(); ++i) {
            if (p.CollectedPaths.at(i).compare(path, Qt::CaseInsensitive) == 0)
                return p.CollectedNames.at(i);
        }
        return path;
    };
    const kit::TXFToolWeb* web = nullptr;
    for (kit::TXFFel* object : p.ComponentsOf(kit::XFKind::ToolWeb)) {
        if (object->Name == "Web1")
            web = static_cast<kit::TXFToolWeb*>(object);
    }
    // The pointer is used right below, so the test must stop here if the design has no such
    // object.
    ASSERT_TRUE(web);
    EXPECT_EQ(QRect(page.Left, page.Top, page.Width, page.Height), QRect(web->Left, web->Top, web->Width, web->Height));
    const kit::TXFPanel* window = nullptr;
    for (kit::TXFFel* object : p.ComponentsOf(kit::XFKind::Panel)) {
        if (object->Name == "Panel1")
            window = static_cast<kit::TXFPanel*>(object);
    }
    ASSERT_TRUE(window);
    EXPECT_EQ(panel.Bitmap, inSet(window->Bitmap));
    EXPECT_EQ(panel.InvisibleColor, window->InvisibleColor);
    // Ties the command text of a designed button to the button the reader reports, so the two
    // sides can be matched without relying on their order.
    const std::map<QString, kit::XFSetupButton> byCommand{{"Back", kit::XFSetupButton::Back},
                                                          {"Forward", kit::XFSetupButton::Forward},
                                                          {"Cancel", kit::XFSetupButton::Cancel}};
    EXPECT_EQ(buttons.size(), 3u);
    for (kit::TXFFel* object : p.ComponentsOf(kit::XFKind::Button)) {
        const auto* designed = static_cast<kit::TXFButton*>(object);
        const auto which = byCommand.find(designed->Action->Command);
        // Buttons that aim at another object or carry another command are not part of the wizard
        // and have no counterpart in the file.
        if (designed->Action->Target != "Web1" || which == byCommand.end())
            continue;
        SCOPED_TRACE(designed->Name.toStdString());
        // Checked before at(), which would throw for a missing key and hide which button was
        // lacking.
        ASSERT_EQ(buttons.count(which->second), 1u);
        const kit::XFSetupButtonText& text = buttons.at(which->second);
        EXPECT_EQ(QPoint(text.Left, text.Top), QPoint(designed->Left, designed->Top));
        EXPECT_EQ(QStringList({text.Mask, text.Touched, text.Pressed, text.Disabled}),
                  QStringList({inSet(designed->Mask), inSet(designed->Touched), inSet(designed->Pressed),
                               inSet(designed->Disabled)}));
        EXPECT_EQ(text.InvisibleColor, designed->InvisibleColor);
    }
}

TEST_F(BuildTest, ExportKeepsEverythingPlainAndEndsWithTheSetupBlock) {
    const QString out = tempPath("export");
    p.Build(out + "/MyDesign", "Export");
    // An export is written unscrambled, so designFile expects the first line without the E.
    expectGolden(designFile(out, false), "export.FEL");
    // The icon travels only with an export here; the listing of the raw build does not contain it.
    EXPECT_EQ(readFile(out + "/Graphics/app.ico"), "content of a/app.ico");
}

TEST_F(BuildTest, ABuildReplacesTheFilesOfTheLastOne) {
    const QString out = tempPath("raw");
    p.Build(out + "/MyBrowser", "Raw");
    // The source changes between the builds, so an old copy left in the folder would be noticed.
    writeFile("src/b/logo.bmp", "changed");
    // Turning encryption off makes the second Config.FEL plain, so its first lines can be compared
    // directly and must differ from those of the first build.
    p.Setup().Encrypted = false;
    p.Build(out + "/MyBrowser", "Raw");
    EXPECT_EQ(readFile(out + "/Graphics/logo.bmp"), "changed");
    EXPECT_TRUE(
        readFile(out + "/Config.FEL").startsWith("Ostrafel=V2.0\r\nObject=Bitmaps\r\nFile=Graphics\\logo1.bmp"));
    // No partly written file may stay behind under the temporary name.
    EXPECT_FALSE(QFileInfo::exists(out + "/Config.FEL.part"));
}

TEST_F(BuildTest, UniqueFileNamesCountUp) {
    p.CollectedNames = {"Graphics\\logo.bmp", "Graphics\\logo1.bmp", "Sounds\\a"};
    // The number goes before the last dot and counts up past names already collected: logo1 is
    // taken, so logo2 is returned. A name without a dot gets it at the end.
    EXPECT_EQ(p.UniqueFileName("Graphics\\logo.bmp"), "Graphics\\logo2.bmp");
    EXPECT_EQ(p.UniqueFileName("Sounds\\a"), "Sounds\\a1");
    // This name is not in the list, yet it still gets a 1. The method does not test the bare name,
    // so it should be called only once that name is known to be taken.
    EXPECT_EQ(p.UniqueFileName("Graphics\\x.y.bmp"), "Graphics\\x.y1.bmp");
}

TEST_F(BuildTest, PurgeDropsPicturesNoObjectUses) {
    p.PurgeBitmaps();
    EXPECT_EQ(p.Bitmaps.IndexOf(dir() + "/a/unused.bmp"), -1);
    // The entry is asked for as A/LOGO.bmp although the file was written as a/logo.bmp. Only its
    // presence matters, not its position.
    EXPECT_GE(p.Bitmaps.IndexOf(dir() + "/A/LOGO.bmp"), 0);
    p.PurgeSounds();
    EXPECT_EQ(p.Sounds.Count(), 1); // <NoSound> is never collected
}

// Runs the independent archive reader over archives and the files each must hold, in order.
QString checkArchives(const QStringList& args) {
    QProcess python;
    // Error output is merged in, so a Python failure shows up in the failed comparison instead of
    // being lost.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("python3", QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../core/tests/data/zlb_tool.py"),
                                        QStringLiteral("check")} +
                                args);
    // Also reached when python3 cannot be started, so a missing interpreter fails the test with a
    // readable text.
    if (!python.waitForFinished(60000))
        return "python3 did not finish";
    return QString::fromUtf8(python.readAll()).trimmed();
}

// Returns the message of a KitError, or an empty string when the action succeeds. Other exceptions
// pass through and fail the test.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const kit::KitError& error) {
        return error.message();
    }
    return {};
}

TEST_F(BuildTest, SetupSetPacksDataFelInItsOrderBesideTheSetupProgram) {
    const QString work = p.WorkDir();
    // The tests create the work folder themselves before building into it.
    ASSERT_TRUE(QDir().mkpath(work));
    p.Setup().SetupName = "Install Me";
    p.Build(work + "/MyBrowser", "Setup");
    // Packs what Build left in the work folder. WriteSetupIni is not called by the test, yet
    // Setup.ini is expected in the archive below, so BuildSetup has to provide it.
    p.BuildSetup();

    const QString out = dir() + "/out";
    // The setup program takes its name from SetupName, not from the target file. Hidden files are
    // not listed.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"Data.Fel", "Install Me"}));
    EXPECT_EQ(readFile(out + "/Install Me"), "content of Setter");
    EXPECT_TRUE(QFileInfo(out + "/Install Me").isExecutable());
    // The archive is present both in the work folder and beside the setup program, with the same
    // bytes.
    EXPECT_EQ(readFile(out + "/Data.Fel"), readFile(work + "/Data.Fel"));
    EXPECT_EQ(readFile(work + "/licence.txt"), "content of licence.txt");
    const QString g = work + "/Graphics/", level = "3", paths = "0";
    // The first group is the outer archive, which contains the three inner ones; the following
    // groups check each of those against the files of its own folder. Order counts: pictures must
    // appear in the order in which the build collected them.
    EXPECT_EQ(checkArchives({out + "/Data.Fel",
                             level,
                             paths,
                             work + "/MyBrowser",
                             work + "/Uninstall",
                             work + "/Config.FEL",
                             work + "/Setup.ini",
                             work + "/gfx.x",
                             work + "/snd.x",
                             work + "/add.x",
                             dir() + "/licence.txt",
                             "--",
                             work + "/gfx.x",
                             level,
                             paths,
                             g + "logo.bmp",
                             g + "logo1.bmp",
                             g + "skin.bmp",
                             "--",
                             work + "/snd.x",
                             level,
                             paths,
                             work + "/Sounds/click.wav",
                             "--",
                             work + "/add.x",
                             level,
                             paths,
                             work + "/Additional/start.html"}),
              "OK");
}

// A setup's wizard needs its three buttons on the control panel, for the panel's Web: a set without them
// could neither be gone through nor left, so the build names what is missing.
TEST_F(BuildTest, AControlPanelWithoutTheWizardsButtonsIsRefusedNamingThem) {
    const QString advice = " the setup cannot be gone through or left. Give a button on the panel the panel's Web as "
                           "its Target and the Command \"Back\", \"Forward\" or \"Cancel\".";
    // The ending depends on the number of missing buttons: one gives "it", two or three give
    // "them".
    const QString one = "\nWithout it" + advice;
    const QString several = "\nWithout them" + advice;
    const struct {
        const char* change;
        std::function<void(TXFBrowser&)> apply;
        // Empty when the panel must pass, as in the unchanged design of the first case.
        QString error;
    } cases[] = {
        {"none", [](TXFBrowser&) {}, ""},
        {"Next does another thing", [](TXFBrowser& b) { b.GetButton(2)->Action->Command = "Hide"; },
         "The control panel \"Panel1\" lacks the setup's button \"Forward\"." + one},
        {"Back and Cancel aim elsewhere",
         [](TXFBrowser& b) {
             // Either change alone disqualifies a button: the command stays right here, but the
             // target is no longer the panel's Web.
             b.GetButton(1)->Action->Target = "Main Web";
             b.GetButton(3)->Action->Target = "Panel1";
         },
         "The control panel \"Panel1\" lacks the setup's buttons \"Back\" and \"Cancel\"." + several},
        {"the Web is off the panel", [](TXFBrowser& b) { b.FindObject("Web1")->PlaceOn(b.MainDialog()); },
         "The control panel \"Panel1\" holds no Web, so it lacks the setup's buttons \"Back\", \"Forward\" and "
         "\"Cancel\"." +
             several},
        {"no such panel", [](TXFBrowser& b) { b.Setup().ControlPanel = "Panel9"; },
         "The control panel \"Panel9\" is no panel of the design."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case starts from a new design, so one case's change cannot affect the next.
        TXFBrowser b{ModelPictures()};
        b.KitDir = kit::KitDir();
        designtest::BuildShippingDesign(b, dir());
        c.apply(b);
        EXPECT_EQ(errorOf([&] { b.CheckSetupButtons(); }), c.error);
    }
}

TEST_F(BuildTest, ExportPacksTheDesignAndItsFilesIntoTheChosenFile) {
    const QString work = p.WorkDir();
    ASSERT_TRUE(QDir().mkpath(work));
    p.Build(work + "/MyDesign", "Export");
    const QString file = tempPath("MyDesign.QEX");
    // Packs the work folder filled by the Build call above, so the two calls cannot change places.
    p.Export(file);
    EXPECT_TRUE(QFileInfo(work + "/MyDesign").isFile());
    const QString g = work + "/Graphics/", level = "3", paths = "0";
    // An export carries neither the program nor Uninstall and Setup.ini, but does contain the
    // licence. Its picture archive ends with app.ico, which the setup set lacks.
    EXPECT_EQ(checkArchives({file, level, paths, work + "/Config.FEL", work + "/gfx.x", work + "/snd.x",
                             work + "/add.x", dir() + "/licence.txt", "--", work + "/gfx.x", level, paths,
                             g + "logo.bmp", g + "logo1.bmp", g + "skin.bmp", g + "app.ico"}),
              "OK");
}

TEST_F(BuildTest, EveryFailedCopyEndsTheBuildNamingTheFile) {
    const QString work = p.WorkDir();
    ASSERT_TRUE(QDir().mkpath(work));
    const struct {
        const char* remove;
        // Chooses the build that needs the removed file: Setter and Uninstall are tested through a
        // setup, the others through a raw build.
        bool setup;
        const char* named;
    } cases[] = {{"progs/Builder", false, "Builder"},
                 {"src/snd/click.wav", false, "click.wav"},
                 {"progs/Setter", true, "Setter"},
                 {"progs/Uninstall", true, "Uninstall"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remove);
        const QString removed = tempPath(QString::fromLatin1(c.remove));
        // The bytes are put back at the end of the round, or every later case would fail on this
        // file too.
        const QByteArray kept = readFile(removed);
        ASSERT_TRUE(QFile::remove(removed));
        // A folder of its own for each case, such as raw-Builder, so no Config.FEL from another
        // case can be mistaken for this one's.
        const QString out = tempPath("raw-") + QFileInfo(removed).fileName();
        const QString message = errorOf([&] {
            if (c.setup) {
                p.Build(work + "/MyBrowser", "Setup");
                p.BuildSetup();
            } else {
                p.Build(out + "/MyBrowser", "Raw");
            }
        });
        EXPECT_TRUE(message.contains(c.named)) << message.toStdString();
        // A failed build must not leave behind the file that would make the set look complete:
        // Config.FEL for a raw build, Data.Fel for a setup.
        if (!c.setup)
            EXPECT_FALSE(QFileInfo::exists(out + "/Config.FEL"));
        else
            EXPECT_FALSE(QFileInfo::exists(dir() + "/out/Data.Fel"));
        writeFile(QString::fromLatin1(c.remove), kept);
    }
}

TEST_F(BuildTest, ASetupSetWithoutPicturesFailsWithTheArchiveError) {
    // Made after SetUp, so unlike p it needs no new KitDir.
    kit::TXFBrowser empty(designtest::ModelPictures());
    empty.Setup().TargetFile = dir() + "/out/Plain";
    const QString work = empty.WorkDir();
    ASSERT_TRUE(QDir().mkpath(work));
    empty.Build(work + "/Plain", "Setup");
    // Build succeeds without pictures but leaves no gfx.x, so the error appears only when
    // BuildSetup tries to pack it.
    EXPECT_EQ(errorOf([&] { empty.BuildSetup(); }), "Unable to open file (" + work + "/gfx.x)");
}

TEST_F(BuildTest, RefusesTheHomeTheRootAndTheKitFolderAsTargets) {
    const QString kitDir = p.KitDir;
    // The path through "/temp/.." is the kit folder in another spelling, so comparing the plain
    // text of the paths would not catch it.
    for (const QString& folder : {QDir::homePath(), QString("/"), kitDir, kitDir + "/temp/..", QString()}) {
        SCOPED_TRACE(folder.toStdString());
        // The empty entry stands for no target at all; the checks below then look in the root
        // folder.
        const QString target = folder.isEmpty() ? QString() : folder + "/MyBrowser";
        EXPECT_FALSE(errorOf([&] { p.Build(target, "Raw"); }).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder + "/MyBrowser"));
        EXPECT_FALSE(QFileInfo::exists(folder + "/Config.FEL"));
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + "/Graphics"));
    p.Setup().TargetFile = QDir::homePath() + "/MyBrowser";
    EXPECT_TRUE(errorOf([&] { p.BuildSetup(); }).contains("cannot be used"));
    // The target is valid again, so the next refusal can come only from the setup name.
    p.Setup().TargetFile = dir() + "/out/MyBrowser";
    // Taken as a path from the out folder, this name would land one level up, at the place checked
    // below.
    p.Setup().SetupName = "../Setup";
    EXPECT_TRUE(errorOf([&] { p.BuildSetup(); }).contains("not a file name"));
    EXPECT_FALSE(QFileInfo::exists(dir() + "/Setup"));
}

TEST_F(BuildTest, AFolderHoldingFilesNoBuildOfThisDesignMadeIsRefused) {
    // The user's own folder: a thesis and a design file of the same name as the build's.
    writeFile("Documents/thesis.odt", "three years of work");
    writeFile("Documents/Config.FEL", "the user's own");
    writeFile("Documents/Graphics/logo.bmp", "the user's picture");
    const QString documents = tempPath("Documents");
    // Taken with contents, so overwriting a file would be noticed as well as adding or removing
    // one.
    const QStringList before = tree(documents);
    const QString work = p.WorkDir();
    ASSERT_TRUE(QDir().mkpath(work));
    p.Setup().TargetFile = documents + "/MyBrowser";

    const QString raw = errorOf([&] { p.Build(documents + "/MyBrowser", "Raw"); });
    EXPECT_TRUE(raw.contains("did not make for this design")) << raw.toStdString();
    // Building into the work folder succeeds; it is BuildSetup that must refuse the folder of the
    // target file.
    p.Build(work + "/MyBrowser", "Setup");
    const QString setup = errorOf([&] { p.BuildSetup(); });
    EXPECT_TRUE(setup.contains("did not make for this design")) << setup.toStdString();
    EXPECT_EQ(tree(documents), before);
    // The marker is hidden from the listing, so its absence needs a check of its own.
    EXPECT_FALSE(QFileInfo::exists(documents + "/" + kit::kBuildMarkerName));

    // Another design's build folder is refused too; this design's own, and an empty folder, are not.
    p.Build(tempPath("other/Other"), "Raw");
    const QStringList other = tree(tempPath("other"));
    // Both builds come from p; only the program name differs, Other against MyBrowser, and that is
    // enough for the folder to count as another's.
    EXPECT_FALSE(errorOf([&] { p.Build(tempPath("other/MyBrowser"), "Raw"); }).isEmpty());
    EXPECT_EQ(tree(tempPath("other")), other);
    ASSERT_TRUE(QDir().mkpath(tempPath("empty")));
    // The first round finds an empty folder, the second one that already holds the marker and
    // files of this build.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(errorOf([&] { p.Build(tempPath("empty/MyBrowser"), "Raw"); }), "");
    // A setup for the same program may follow a raw build in the same folder.
    p.Setup().TargetFile = tempPath("empty/MyBrowser");
    EXPECT_EQ(errorOf([&] { p.BuildSetup(); }), "");
    EXPECT_TRUE(QFileInfo::exists(tempPath("empty/Data.Fel")));
}

TEST_F(BuildTest, AMarkerThatIsALinkIsNotTheKitsAndNothingIsWrittenThroughIt) {
    // The user's file outside, and folders holding nothing but a link of the marker's name to it.
    const QString victim = writeFile("victim.txt", "the user's own");
    const QString work = p.WorkDir();
    ASSERT_TRUE(QDir().mkpath(work));
    // Done before the cases, because the setup case packs this folder and should fail on the link
    // alone.
    p.Build(work + "/MyBrowser", "Setup");
    const struct {
        const char* folder;
        std::function<void(const QString& folder)> build;
    } cases[] = {
        {"raw", [this](const QString& folder) { p.Build(folder + "/MyBrowser", "Raw"); }},
        {"setup",
         [this](const QString& folder) {
             p.Setup().TargetFile = folder + "/MyBrowser";
             p.BuildSetup();
         }},
        {"marked", [this](const QString& folder) { kit::MarkTargetFolder(folder, kit::BuildMark("B", "D")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = tempPath(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::link(victim, folder + "/" + kit::kBuildMarkerName));
        EXPECT_FALSE(errorOf([&] { c.build(folder); }).isEmpty());
        EXPECT_EQ(readFile(victim), "the user's own");
        // The link must also remain a link: replacing it with a real marker would leave the
        // outside file intact but still change the folder.
        EXPECT_TRUE(QFileInfo(folder + "/" + kit::kBuildMarkerName).isSymLink());
        // QDir::Hidden is needed to see the marker; as the only entry it shows that nothing else
        // was written.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({kit::kBuildMarkerName}));
    }
}

TEST_F(BuildTest, AnotherDesignsBuildOfTheSameProgramIsRefusedNamingThatDesign) {
    const QString out = tempPath("out");
    p.DesignFile = tempPath("designs/A.XF");
    p.Build(out + "/MyBrowser", "Raw");
    // The marker is one line with two fields divided by a tab: the file name of the target and the
    // path of the design.
    EXPECT_EQ(readFile(out + "/" + kit::kBuildMarkerName),
              "Program=MyBrowser\tDesign=" + tempPath("designs/A.XF").toUtf8() + "\n");
    // Kept so that after each refusal the first design's file can be shown to be unchanged.
    const QByteArray design = readFile(out + "/Config.FEL");

    TXFBrowser other{ModelPictures()};
    other.KitDir = p.KitDir;
    other.DesignFile = tempPath("designs/B.XF");
    // Program name and folder are the same, so only the design path in the marker can cause this
    // refusal.
    const QString message = errorOf([&] { other.Build(out + "/MyBrowser", "Raw"); });
    EXPECT_EQ(message, "The folder \"" + out + "\" holds the build of \"" + tempPath("designs/A.XF") +
                           "\": choose an empty folder or a new one for this design.");
    EXPECT_EQ(readFile(out + "/Config.FEL"), design);
    // An unsaved design is another design too.
    other.DesignFile.clear();
    EXPECT_FALSE(errorOf([&] { other.Build(out + "/MyBrowser", "Raw"); }).isEmpty());
    EXPECT_EQ(readFile(out + "/Config.FEL"), design);

    // The same design opened again builds there; so does a design that was unsaved at its first build.
    TXFBrowser again{ModelPictures()};
    again.KitDir = p.KitDir;
    // A design is recognised by its path, not by the browser object, so a new object with the same
    // path is accepted.
    again.DesignFile = tempPath("designs/A.XF");
    EXPECT_EQ(errorOf([&] { again.Build(out + "/MyBrowser", "Raw"); }), "");
    const QString fresh = tempPath("fresh");
    // With DesignFile still empty, this build marks the folder without a design path. The next
    // build, now with a path, is accepted there and rewrites the marker with it. The reverse was
    // refused above: an unsaved design may not take a folder marked with a path.
    EXPECT_EQ(errorOf([&] { other.Build(fresh + "/MyBrowser", "Raw"); }), "");
    other.DesignFile = tempPath("designs/C.XF");
    EXPECT_EQ(errorOf([&] { other.Build(fresh + "/MyBrowser", "Raw"); }), "");
    EXPECT_EQ(readFile(fresh + "/" + kit::kBuildMarkerName),
              "Program=MyBrowser\tDesign=" + tempPath("designs/C.XF").toUtf8() + "\n");
}

} // namespace
