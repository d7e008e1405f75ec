// Export of the open design into an export file and its import into another folder.
#include "kit/core/KitUtils.h"
#include "kit/core/ZLBArchive.h"
#include "kit/designer/DesignerPictures.h"
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "kit/designer/tests/DesignFixtures.h"
#include "kit/skin/FolderMan.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

using namespace kit;
using namespace designertest;
using platform::ui::DialogAnswer;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;

namespace {

// Every entry below `folder`, relative to it, sorted.
QStringList entriesBelow(const QString& folder) {
    QStringList names;
    // Hidden entries are included because an import leaves .ostrafel-build in its folder. Folders
    // are listed too, so a stray empty one also shows up in a comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order. The sort is case-sensitive, which puts "Sounds" before
    // "licence.txt" in the expected lists.
    names.sort();
    return names;
}

class ExportImportTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        // Each file holds its own path as content, so a copy that was renamed can still be traced
        // to its source. a/logo.bmp and b/logo.bmp share a file name on purpose: both end up in
        // one Graphics folder, where one of them needs another name.
        for (const char* file : {"a/logo.bmp", "b/logo.bmp", "setup/skin.bmp", "a/unused.bmp", "snd/click.wav",
                                 "add/start.html", "licence.txt", "a/app.ico"})
            writeFile(QStringLiteral("src/") + file, QByteArray("content of ") + file);
        for (const char* program : {"Builder", "Setter", "Uninstall"})
            writeFile(QStringLiteral("progs/") + program, program);
        SetKitProgramFolder(tempPath("progs"));
    }
    void TearDown() override {
        // The program folder is set through a free function and not held by the fixture, so it
        // would carry over into the next test if it were not reset.
        SetKitProgramFolder(QString());
        DesignerTest::TearDown();
    }

    // The designer with the shipping design open, its pictures all in use.
    TMainForm* openShippingDesign() {
        {
            // The design is built and saved by a browser of its own, which is gone at the end of
            // this block, before the designer starts. The designer then knows the design only from
            // Ship.XF.
            TXFBrowser p(DesignerPictures());
            designtest::BuildShippingDesign(p, tempPath("src"));
            p.PurgeBitmaps();
            p.SaveToFile(tempPath("Ship.XF"));
        }
        TMainForm* m = start();
        // The answer must be queued before the click, because the dialog asks for it while
        // OpenButClick() is still running.
        DialogSeam::queue(DialogAnswer::openFile(tempPath("Ship.XF")));
        m->OpenButClick();
        EXPECT_EQ(m->State(), TMainForm::ProjectOpen);
        return m;
    }
    // Answers the folder chooser with `folder`; `proposed` gets the folder it offered.
    static void chooseFolder(TMainForm* m, const QString& folder, QString* proposed) {
        // The import waits in the folder chooser, so the answer has to come from inside its event
        // loop. A zero timer fires once that loop runs, which means this must be called before
        // ImportDesign() and `proposed` must live until the import returns. The offered path is
        // read before it is overwritten.
        QTimer::singleShot(0, m->FolderMan(), [m, folder, proposed] {
            *proposed = m->FolderMan()->PathEdit->text();
            m->FolderMan()->PathEdit->setText(folder);
            m->FolderMan()->PathEditChange();
            m->FolderMan()->OKBut->click();
        });
    }
    // Gives the message of a KitError, or an empty string if the action ran through, so comparing
    // with "" asserts success. Any other exception passes on and fails the test.
    static QString errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const KitError& error) {
            return error.message();
        }
        return {};
    }
};

TEST_F(ExportImportTest, AnImportedDesignIsTheExportedOneWithItsPathsInTheNewFolder) {
    TMainForm* m = openShippingDesign();
    QDir().mkpath(tempPath("out"));
    const QString file = tempPath("out/MyDesign.QEX");
    DialogSeam::queue(DialogAnswer::saveFile(file));
    m->ExportDesign();
    const auto shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.title, "Export");
    EXPECT_EQ(shown.folder, KitDir() + "/Exports");
    ASSERT_TRUE(QFileInfo(file).isFile());
    // Besides the export file the user chose, the export leaves a build of the same base name in
    // the kit's temp folder.
    EXPECT_TRUE(QFileInfo(KitDir() + "/temp/MyDesign").isFile()) << "the export's own build";
    EXPECT_EQ(m->State(), TMainForm::ProjectOpen);
    EXPECT_FALSE(m->IsModified());

    // Everything needed from the original is taken here, since the import below replaces the open
    // project and this pointer must not be used afterwards. The two lists run in parallel: the
    // name at index i is the shipped name of the path at index i, written with backslashes.
    TXFBrowser* original = m->Project();
    const QStringList paths = original->CollectedPaths, names = original->CollectedNames;
    original->SaveToFile(tempPath("Original.XF"));
    QString expected = QString::fromLatin1(readFile(tempPath("Original.XF")));
    // A raw build lays the shipped files out in a folder; its listing is the measure for the same
    // build of the imported design at the end.
    original->Build(tempPath("raw1/MyBrowser"), "Raw");
    const QStringList shipped = entriesBelow(tempPath("raw1"));

    const QString folder = tempPath("imp/Mine");
    QString proposed;
    DialogSeam::queue(DialogAnswer::openFile(file));
    chooseFolder(m, folder, &proposed);
    m->ImportDesign();
    EXPECT_EQ(DialogSeam::lastShown().title, "Import");
    // The proposed folder takes its name from the export file: MyDesign.QEX gives
    // Imports/MyDesign.
    EXPECT_EQ(proposed, KitDir() + "/Imports/MyDesign");
    ASSERT_EQ(m->State(), TMainForm::ProjectOpen);
    EXPECT_EQ(m->Filename(), folder + "/MyDesign.xf");
    EXPECT_FALSE(m->IsModified());
    EXPECT_EQ(entriesBelow(folder),
              QStringList({".ostrafel-build", "Additional", "Additional/start.html", "Graphics", "Graphics/app.ico",
                           "Graphics/logo.bmp", "Graphics/logo1.bmp", "Graphics/skin.bmp", "MyDesign.xf", "Sounds",
                           "Sounds/click.wav", "licence.txt"}));
    // The content shows which of the two pictures was renamed: a/logo.bmp became logo1.bmp, while
    // the other kept its name.
    EXPECT_EQ(readFile(folder + "/Graphics/logo1.bmp"), "content of a/logo.bmp");

    // The project text is the original's with every shipped file in the new folder, no build target and
    // the licence beside the project. Reading a project puts its objects and lists in the reader's order.
    for (qsizetype i = 0; i < paths.size(); ++i)
        expected.replace(paths.at(i), folder + "/" + QString(names.at(i)).replace('\\', '/'));
    // The licence goes straight into the import folder and not into one of its subfolders, so it
    // is replaced on its own.
    expected.replace(tempPath("src/licence.txt"), folder + "/licence.txt");
    expected.replace("TargetFile=" + tempPath("src/out/MyBrowser"), "TargetFile=");
    QStringList imported = QString::fromLatin1(readFile(folder + "/MyDesign.xf")).split("\r\n");
    QStringList wanted = expected.split("\r\n");
    // Sorting both sides leaves the order out of the comparison, but a missing, extra or repeated
    // line still shows.
    imported.sort();
    wanted.sort();
    EXPECT_EQ(imported.join('\n').toStdString(), wanted.join('\n').toStdString());

    m->Project()->Build(tempPath("raw2/MyBrowser"), "Raw");
    EXPECT_EQ(entriesBelow(tempPath("raw2")), shipped);
}

TEST_F(ExportImportTest, HostileExportFilesAreRefusedWholeAndWriteNothing) {
    const QString tool = QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../../core/tests/data/zlb_tool.py");
    // Builds an archive with a script, for contents the normal archive writer is not used to make.
    // A script that can't be started or fails gives a code other than 0, so the test needs python3
    // on the path.
    auto make = [&](const QString& name, const QString& kind, const QString& arg) {
        const QString out = tempPath(name);
        const int code = QProcess::execute("python3", {tool, "make", out, kind, arg});
        EXPECT_EQ(code, 0) << kind.toStdString();
        return out;
    };
    // An export file of the given files (each a file of the test folder).
    auto pack = [&](const QString& name, const QStringList& files) {
        const QString out = tempPath(name);
        TZLBArchive archive;
        archive.CreateArchive(out);
        for (const QString& f : files)
            archive.AddFile(tempPath(f));
        // The archive is closed before its path is returned, so that callers get a finished file.
        archive.CloseArchive();
        return out;
    };
    writeFile("parts/Config.FEL", "Ostrafel=V2.0\r\n");
    writeFile("parts/logo.bmp", "picture");
    // The packing order matters: this archive and evil/gfx.x go into export files of the table
    // below, so both must exist by then. They share the file name gfx.x, which lets the second
    // stand in for the picture archive.
    pack("parts/gfx.x", {"parts/logo.bmp"});
    QDir().mkpath(tempPath("evil"));
    // Passed as hex digits, so the separators and dots reach the script unchanged by the command
    // line.
    const QString upAndOut = QString("../../evil/x").toLatin1().toHex();
    make("evil/gfx.x", "name", upAndOut);

    // The initialisers call make() and pack(), so all the export files are on disk before the
    // designer starts.
    const struct {
        const char* what;
        QString file;
        const char* message;
    } cases[] = {
        {"a name leaving the folder", make("up.QEX", "name", upAndOut), "is corrupt"},
        {"an inner archive with a name leaving the folder", pack("inner.QEX", {"parts/Config.FEL", "evil/gfx.x"}),
         "is corrupt"},
        {"a huge count", make("count.QEX", "count", "0x7fffffff"), "Unable to read archive file list"},
        {"no design file", pack("nodesign.QEX", {"parts/gfx.x"}), "no design file"},
        {"no pictures", pack("nogfx.QEX", {"parts/Config.FEL"}), "Archive file not found"},
        {"a bomb", make("bomb.QEX", "bomb", "-"), "more than an export file may hold"},
    };
    TMainForm* m = start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = tempPath("imp/F");
        const QString message = errorOf([&] { m->ExtractImport(c.file, folder); });
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        // The target folder may be created, but it must stay empty. All cases use the same folder,
        // so a leftover from one would also show in the next.
        EXPECT_EQ(entriesBelow(tempPath("imp")), QStringList({"F"}));
        EXPECT_FALSE(QFileInfo::exists(tempPath("x")));
        EXPECT_FALSE(QFileInfo::exists(tempPath("imp/x")));
    }

    // Through the File menu: the error box, and no project.
    QString proposed;
    DialogSeam::queue(DialogAnswer::openFile(tempPath("nodesign.QEX")));
    chooseFolder(m, tempPath("imp/G"), &proposed);
    // The button is queued up front as well, since the error box opens inside ImportDesign().
    // Called directly, ExtractImport() throws; through the menu the same message arrives in a box.
    DialogSeam::queueButton(platform::vbOK);
    m->ImportDesign();
    EXPECT_EQ(DialogSeam::lastShown().kind, DialogKind::MessageBox);
    EXPECT_TRUE(DialogSeam::lastShown().text.contains("no design file"));
    EXPECT_EQ(m->State(), TMainForm::NoProject);
    EXPECT_EQ(entriesBelow(tempPath("imp/G")), QStringList());
}

TEST_F(ExportImportTest, TheHomeTheRootAndTheKitFolderAreNoImportFolders) {
    TMainForm* m = start();
    for (const QString& folder : {QDir::homePath(), QString("/"), KitDir()}) {
        SCOPED_TRACE(folder.toStdString());
        // Only the top level is compared, as walking the whole home folder or the root would take
        // far too long.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // none.QEX is never made. A complaint about the folder rather than the file shows that the
        // folder is judged before the archive is needed.
        EXPECT_TRUE(errorOf([&] { m->ExtractImport(tempPath("none.QEX"), folder); }).contains("cannot be used"));
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

TEST_F(ExportImportTest, AFolderOfTheUsersOwnFilesIsNoImportFolder) {
    TMainForm* m = openShippingDesign();
    const QString file = tempPath("MyDesign.QEX");
    DialogSeam::queue(DialogAnswer::saveFile(file));
    m->ExportDesign();
    ASSERT_TRUE(QFileInfo(file).isFile());
    writeFile("Documents/thesis.odt", "three years of work");
    // Graphics/logo.bmp is also a path this design's import writes, so an import that went ahead
    // would replace the user's picture.
    writeFile("Documents/Graphics/logo.bmp", "the user's picture");
    const QStringList before = entriesBelow(tempPath("Documents"));
    const QString message = errorOf([&] { m->ExtractImport(file, tempPath("Documents")); });
    EXPECT_TRUE(message.contains("did not make for this design")) << message.toStdString();
    EXPECT_EQ(entriesBelow(tempPath("Documents")), before);
    // The listing compares names only; an overwritten file would pass it, so the content is
    // checked too.
    EXPECT_EQ(readFile(tempPath("Documents/Graphics/logo.bmp")), "the user's picture");
    // The folder of an earlier import of the same file takes it again.
    EXPECT_EQ(errorOf([&] { m->ExtractImport(file, tempPath("imp/Mine")); }), "");
    EXPECT_EQ(errorOf([&] { m->ExtractImport(file, tempPath("imp/Mine")); }), "");
}

TEST_F(ExportImportTest, RelocationPutsTheFolderBeforeEveryShippedNameWhateverItsCase) {
    TMainForm* m = start();
    // The folder name is matched whatever its case and comes out in its standard spelling, while
    // the file name keeps its own: graphics\Back.bmp becomes Graphics/Back.bmp below F. "My
    // Graphics\kept" stays as it is, because the folder name does not start the value.
    const QString design = writeFile("F/Config.FEL", "Ostrafel=V2.0\r\nBitmap=graphics\\Back.bmp\r\n"
                                                     "Sound=SOUNDS\\a.wav\r\nFile=Additional\\x.html\r\n"
                                                     "Text=My Graphics\\kept\r\n");
    m->RelocateImportedDesign(design, tempPath("F/D.xf"));
    const QString f = tempPath("F/");
    const QString expected = "Ostrafel=V2.0\r\nBitmap=" + f + "Graphics/Back.bmp\r\nSound=" + f +
                             "Sounds/a.wav\r\nFile=" + f + "Additional/x.html\r\nText=My Graphics\\kept\r\n";
    EXPECT_EQ(QString::fromLatin1(readFile(tempPath("F/D.xf"))).toStdString(), expected.toStdString());
    // The extracted design file is used up: only the relocated project remains.
    EXPECT_FALSE(QFileInfo::exists(design));
}

} // namespace
