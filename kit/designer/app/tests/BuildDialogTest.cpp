#include "kit/designer/app/BuildDialog.h"

#include "kit/designer/CoolBrowser.h"
#include "kit/designer/DesignerPictures.h"
#include "kit/designer/ResourceModule.h"
#include "kit/designer/app/PropertyControls.h"
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "kit/designer/tests/DesignFixtures.h"
#include "kit/pictures/ExGraphics.h"
#include "kit/pictures/IconPicture.h"
#include "kit/pictures/ProgramIcon.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <ostream>

// GoogleTest finds this overload by argument type and prints a QString as quoted text in its
// failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace kit;
using namespace designertest;
using platform::ui::DialogAnswer;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;

namespace {

// Owns a project and a dialog that reaches it through a callback. As the callback reads m_project
// at each call, a test may replace the project and the same dialog works on the new one. Settings
// changed directly reach the fields after shown() or LoadFields().
class BuildDialogTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // The cache is not owned by the fixture, so it is emptied before and after each test to
        // keep pictures of one test out of the next.
        MediaCache().Clear();
        m_project = std::make_unique<TXFBrowser>(DesignerPictures());
        m_dialog = std::make_unique<TBuildDialogForm>(KitDir(), [this] { return m_project.get(); });
        m_dialog->OnModified = [this] { ++m_modified; };
    }
    void TearDown() override {
        SetKitProgramFolder(QString());
        // The dialog goes before the project, because its callback hands out a pointer to that
        // project.
        m_dialog.reset();
        m_project.reset();
        MediaCache().Clear();
        OrvelTest::TearDown();
    }
    TXFSetup& setup() { return m_project->Setup(); }
    // Can be called repeatedly: FormShow is called explicitly, so the fields are loaded again even
    // when the dialog is already visible and show() does nothing.
    TBuildDialogForm* shown() {
        m_dialog->show();
        m_dialog->FormShow();
        return m_dialog.get();
    }
    // Adds a panel the way the dialog needs to find it: named, registered in the project under the
    // same name, and with the given style. The style decides whether it is offered as a control
    // panel.
    TXFPanel* panel(const QString& name, const QString& style) {
        TXFPanel* made = m_project->CreatePanel(10, 10);
        made->SetName(name);
        m_project->RegisterObject(name, made);
        made->SetStyle(style);
        return made;
    }
    // The kit's programs every build copies: small stand-ins, the player and the setup program with the
    // default resource block a linked kit program carries.
    void putPrograms() {
        const QString folder = tempPath("progs");
        SetKitProgramFolder(folder);
        for (const char* name : {"Builder", "Setter", "Uninstall"}) {
            const QString path = writeFile(QStringLiteral("progs/") + name, QByteArray("program ") + name);
            // The execute bits are set by hand, since the tests expect the built programs to be
            // executable.
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
            if (QLatin1String(name) != QLatin1String("Uninstall"))
                WriteProgramResourceBlock(path, DefaultProgramResources());
        }
    }
    // The icon resources of a program's appended block, and its other entries.
    static QList<TResEntry> resources(const QString& program) {
        return ReadResFile(ReadProgramResourceBlock(program), program);
    }
    // Returns the data of the first entry whose type is the number 3, or an empty array if the
    // program has none.
    static QByteArray iconOf(const QString& program) {
        for (const TResEntry& entry : resources(program)) {
            if (entry.Type.IsNumber && entry.Type.Number == 3)
                return entry.Data;
        }
        return {};
    }
    // The raw icon the settings ask for.
    QByteArray chosenIcon() {
        // Computed from the settings as they are at the call. A test that changes the picture or
        // the invisible colour must therefore call it again to get the matching bytes.
        TExIcon icon;
        icon.AssignFromBitmap(IconPictureOf(setup()), ColorToRGB(KColor(setup().AlphaColor)));
        return icon.SaveToBytes();
    }
    // Records the values the progress bar takes while run() works. A progress bar signals a change
    // of value, not each call of setValue, so a repeated value is not seen twice.
    QList<int> progressOf(const std::function<void()>& run) {
        QList<int> seen;
        // As after an earlier build, so that the first step shows too.
        m_dialog->ProgressBar->setValue(100);
        const auto connection =
            QObject::connect(m_dialog->ProgressBar, &QProgressBar::valueChanged, [&seen](int value) { seen << value; });
        run();
        // The lambda holds a reference to a local list, so the connection must end before this
        // function returns.
        QObject::disconnect(connection);
        return seen;
    }

    std::unique_ptr<TXFBrowser> m_project;
    std::unique_ptr<TBuildDialogForm> m_dialog;
    // Counts the dialog's OnModified calls.
    int m_modified = 0;
};

// Walks once through the dialog: settings to fields, fields back to settings, then the change of
// the build mode. The target path is shown in two parts, cut after the last slash: the folder with
// its slash, and the name MyBrowser.
TEST_F(BuildDialogTest, TheFieldsShowTheSettingsAndEveryChangeIsStoredAtOnce) {
    const QString target = tempPath("out");
    QDir().mkpath(target);
    setup().TargetFile = target + "/MyBrowser";
    setup().Method = "Setup";
    setup().AdditionalFiles = {"/a/one.txt", "/b/two.html"};
    setup().SetupName = "Install";
    setup().VistrelTitle = "Title";
    setup().Language = "German";
    setup().LaunchProg = true;
    // The panel must exist with the style "Ignore" before the dialog is shown, otherwise the list
    // would not offer it and could not show it as chosen.
    panel("Control", "Ignore");
    setup().ControlPanel = "Control";
    TBuildDialogForm* d = shown();

    EXPECT_EQ(d->FileDirEdit->text(), target + "/");
    EXPECT_EQ(d->FileNameEdit->text(), "MyBrowser");
    EXPECT_EQ(d->FileNameEdit->toolTip(), "MyBrowser");
    EXPECT_EQ(d->Mode(), "Setup");
    EXPECT_TRUE(d->SetupTrigger->Checked());
    EXPECT_EQ(d->AddFilesBox->count(), 2);
    EXPECT_EQ(d->AddFilesBox->item(1)->text(), "two.html");
    EXPECT_EQ(d->SetupNameEdit->text(), "Install");
    EXPECT_EQ(d->PanelCombo->Value(), "Control");
    EXPECT_EQ(d->LanguageBox->Items(), QStringList({"English", "German"}));
    EXPECT_EQ(d->LanguageBox->Value(), "German");
    EXPECT_TRUE(d->LaunchTrigger->Checked());
    EXPECT_FALSE(d->DeskTopTrigger->Checked());
    EXPECT_EQ(d->IconImage->toolTip(), setup().IconFile);
    EXPECT_EQ(d->size(), QSize(490, 360)) << "the window takes its skin's size";
    EXPECT_TRUE(d->Skin()->FileName().endsWith("BuildDesign2.BMP"));

    // An edit stores when it is left (or on Enter); a trigger stores at once.
    d->FileNameEdit->setText("Other");
    d->FileNameEdit->OnExit();
    EXPECT_EQ(setup().TargetFile, target + "/Other");
    d->TriggerClick(d->DeskTopTrigger);
    EXPECT_TRUE(setup().DesktopIcon);
    // One call for the file name and one for the desktop trigger.
    EXPECT_EQ(m_modified, 2);

    // Raw: the setup skin goes and the setup fields are disabled; "Method" follows.
    d->SetupTriggerClick();
    EXPECT_EQ(setup().Method, "Raw");
    EXPECT_FALSE(d->SetupTrigger->Checked());
    EXPECT_TRUE(d->Skin()->FileName().endsWith("BuildDesign3.BMP"));
    for (QWidget* control : std::initializer_list<QWidget*>{d->SetupNameEdit, d->PanelCombo, d->TitleEdit,
                                                            d->LicenceBut, d->ReadMeBut, d->DeskTopTrigger})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    for (QWidget* control : std::initializer_list<QWidget*>{d->FileNameEdit, d->FelButton4, d->PlusBut, d->CompileBut})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

    // A mode the dialog does not know leaves skin and fields as they are and builds nothing.
    d->SetMode("Other");
    EXPECT_EQ(d->Mode(), "Other");
    EXPECT_TRUE(d->Skin()->FileName().endsWith("BuildDesign3.BMP"));
    // The label stays empty, so the build has not even begun to report, and no file appears.
    d->CompileButClick();
    EXPECT_EQ(d->MessageLabel->text(), "");
    EXPECT_FALSE(QFileInfo::exists(target + "/Other"));
}

// Runs through the checks in their order: folder, file name, and for a setup also control panel,
// title and destination. Each failing case lacks just one of them, so message and focus show which
// check stopped it.
TEST_F(BuildDialogTest, ValidationStopsAtTheFirstMissingFieldAndFocusesIt) {
    const QString folder = tempPath("out") + "/";
    QDir().mkpath(folder);
    panel("Control", "Ignore");
    const QString missing = tempPath("nowhere") + "/";
    // An empty folder gives the bare target "B", which has no directory part. The blank texts of
    // spaces show that these count as missing. The two rows without a message are the smallest
    // valid input of each mode; the raw one needs no panel, title or destination.
    struct Case {
        const char* mode;
        QString folder;
        const char* name;
        const char* panel;
        const char* title;
        const char* destination;
        const char* message; // "" when valid
        const char* focus;
    } cases[] = {
        {"Raw", missing, "B", "", "", "", "Valid directory needed.", "FileDirEdit"},
        {"Setup", "", "B", "Control", "T", "D", "Valid directory needed.", "FileDirEdit"},
        {"Raw", folder, "  ", "", "", "", "Filename needed.", "FileNameEdit"},
        {"Raw", folder, "B", "", "", "", "", ""},
        {"Setup", folder, "B", "", "T", "D", "Control panel needed.", "PanelCombo"},
        {"Setup", folder, "B", "Control", " ", "D", "Title needed.", "TitleEdit"},
        {"Setup", folder, "B", "Control", "T", "", "Destination needed.", "DestinationEdit"},
        {"Setup", folder, "B", "Control", "T", "D", "", ""},
    };
    for (const Case& c : cases) {
        setup().Method = c.mode;
        setup().TargetFile = c.folder + c.name;
        setup().ControlPanel = c.panel;
        setup().VistrelTitle = c.title;
        setup().Destination = c.destination;
        TBuildDialogForm* d = shown();
        // Takes the focus away from the field of the previous case, so that the check below proves
        // that Validate moved it.
        d->setFocus();
        const bool valid = d->Validate();
        EXPECT_EQ(valid, QString(c.message).isEmpty()) << c.message;
        EXPECT_EQ(d->MessageLabel->text(), c.message);
        // The short message carries the way to a control panel; there is one to choose here, so no box.
        EXPECT_EQ(d->MessageLabel->toolTip().contains("\"Ignore\""), QString(c.message) == "Control panel needed.")
            << c.message;
        if (!valid) {
            ASSERT_TRUE(d->focusWidget());
            EXPECT_EQ(d->focusWidget()->objectName(), c.focus) << c.message;
        }
    }
    // A target folder that does not exist is not made.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// The "Ignore" panels are created out of order, with one of another style between them, so both
// the sorting and the filter show.
TEST_F(BuildDialogTest, TheControlPanelListHoldsOnlyIgnorePanelsSorted) {
    panel("Zeta", "Ignore");
    panel("Floating", "Relative");
    panel("Alpha", "Ignore");
    panel("Mid", "Ignore");
    TBuildDialogForm* d = shown();
    EXPECT_EQ(d->PanelCombo->Items(), QStringList({"Alpha", "Mid", "Zeta"}));

    // Without an "Ignore" panel a setup set can never be built.
    m_project = std::make_unique<TXFBrowser>(DesignerPictures());
    panel("Floating", "Relative");
    setup().Method = "Setup";
    setup().TargetFile = tempPath() + "/B";
    setup().ControlPanel = "Floating";
    shown();
    EXPECT_TRUE(d->PanelCombo->Items().isEmpty());
    EXPECT_EQ(d->PanelCombo->Value(), "");
    // The answer must be queued before the click, because the box is opened inside it.
    DialogSeam::queueButton(platform::vbOK);
    d->CompileButClick();
    EXPECT_EQ(d->MessageLabel->text(), "Control panel needed.");
    // A name that is not on offer is also removed from the settings, not just from the field.
    EXPECT_EQ(setup().ControlPanel, "");
    // With nothing to choose, a box tells how a design gets its control panel.
    const auto box = DialogSeam::lastShown();
    EXPECT_EQ(box.kind, DialogKind::MessageBox);
    EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Information);
    for (const char* word : {"\"Ignore\"", "Web", "\"Back\"", "\"Forward\"", "\"Cancel\"", "Control panel"})
        EXPECT_TRUE(box.text.contains(word)) << word << ": " << box.text.toStdString();
}

// Tests which missing target folders the dialog creates when it is shown. Those inside the kit's
// folder are made and pass validation; those elsewhere are left alone and are reported.
TEST_F(BuildDialogTest, TheProposedTargetFolderExistsOrIsMadeInsideTheKitFolderOnly) {
    // A target with a leading backslash counts from the kit's folder, so "\Builds\Mine\Browser"
    // leads to Builds/Mine there. The path with ".." begins with the kit's folder but leaves it
    // once cleaned, so it is not made. The drive path is expected as an ordinary relative name,
    // which puts its folder under the current directory.
    const struct {
        QString target;
        QString folder;
        bool made;
    } cases[] = {
        {KitDir() + "/Build/Browser", KitDir() + "/Build", true},
        {"\\Builds\\Mine\\Browser", KitDir() + "/Builds/Mine", true},
        {tempPath("elsewhere") + "/Browser", tempPath("elsewhere"), false},
        {KitDir() + "/../escaped/Browser", QDir::cleanPath(KitDir() + "/../escaped"), false},
        {"C:\\Build\\Browser", QDir::currentPath() + "/C:/Build", false},
    };
    for (const auto& c : cases) {
        setup().Method = "Raw";
        setup().TargetFile = c.target;
        TBuildDialogForm* d = shown();
        EXPECT_EQ(QFileInfo(c.folder).isDir(), c.made) << c.target.toStdString();
        EXPECT_EQ(d->Validate(), c.made) << c.target.toStdString();
        EXPECT_EQ(d->MessageLabel->text(), c.made ? "" : "Valid directory needed.") << c.target.toStdString();
    }
    // A new design proposes the kit's folder, and a first Build goes there as proposed.
    m_project = std::make_unique<TXFBrowser>(DesignerPictures());
    // An earlier case has made this folder. It is removed so that the last check proves that it
    // was made again for the new design.
    QDir(KitDir() + "/Build").removeRecursively();
    TBuildDialogForm* d = shown();
    EXPECT_EQ(d->FileDirEdit->text(), KitDir() + "/Build/");
    EXPECT_TRUE(QFileInfo(KitDir() + "/Build").isDir());
}

// Tests the two meanings of a click on the icon preview. The preview is twice the size of the 32
// by 32 picture, so a click at 63,63 reads pixel 31,31, the last one, as 63 / 2 is 31 in whole
// numbers.
TEST_F(BuildDialogTest, PickingOnThePreviewReadsTheIconPixelAtHalfTheClickAndOtherwiseAPictureIsChosen) {
    QImage picture = IconPictureOf(setup());
    ASSERT_EQ(picture.size(), QSize(32, 32));
    // The format matters, since in an indexed image fill and setPixel take palette indexes and not
    // colours.
    ASSERT_EQ(picture.format(), QImage::Format_Indexed8);
    picture.fill(0);
    picture.setPixel(31, 31, NearestPaletteIndex(qRgb(0, 255, 0)));
    IconPictureOf(setup()) = picture;
    TBuildDialogForm* d = shown();

    d->PickAlphaButClick();
    EXPECT_TRUE(d->Picking());
    d->IconImageMouseDown(63, 63);
    EXPECT_FALSE(d->Picking());
    // Pure green has the same value in RGB and BGR order, so this check does not depend on the
    // byte order of the setting.
    EXPECT_EQ(setup().AlphaColor, 0x00FF00);
    EXPECT_EQ(d->AlphaColorShape->Color(), 0x00FF00u);
    // The picked colour is invisible in the preview; the rest shows.
    EXPECT_EQ(qAlpha(d->IconPreview().pixel(31, 31)), 0);
    // qRgb yields a fully opaque colour, so this compares the alpha value as well.
    EXPECT_EQ(d->IconPreview().pixel(0, 0), qRgb(0, 0, 0));

    // Without picking, a click opens the picture dialog at the icon file; a chosen picture becomes the icon.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const QString file = tempPath("red.bmp");
    ASSERT_TRUE(red.save(file, "BMP"));
    const QString before = setup().IconFile;
    DialogSeam::queue(DialogAnswer::openFile(file));
    d->IconImageMouseDown(10, 10);
    const auto dialog = DialogSeam::lastShown();
    EXPECT_EQ(dialog.kind, DialogKind::OpenFile);
    EXPECT_EQ(dialog.nameFilters.value(0), "All (*.gif *.jpg *.jpeg *.jpg *.jpeg *.bmp *.ico *.emf *.wmf)");
    EXPECT_EQ(dialog.nameFilters.size(), 8);
    EXPECT_EQ(dialog.defaultText, before);
    EXPECT_EQ(setup().IconFile, file);
    EXPECT_EQ(QColor(IconPictureOf(setup()).pixel(5, 5)), QColor(255, 0, 0));
    EXPECT_EQ(d->IconImage->toolTip(), file);
}

// Adds the same file twice and then removes it. The second attempt changes neither the settings
// nor the list, and the message names the file without its folder.
TEST_F(BuildDialogTest, AnAdditionalFileChosenTwiceIsReportedAndTheListStays) {
    const QString file = writeFile("extra/notes.txt", "x");
    TBuildDialogForm* d = shown();
    DialogSeam::queue(DialogAnswer::openFile(file));
    d->PlusButClick();
    EXPECT_EQ(DialogSeam::lastShown().nameFilters, QStringList({"All Files (*)"}));
    EXPECT_EQ(setup().AdditionalFiles, QStringList({file}));
    EXPECT_EQ(d->MessageLabel->text(), "");

    DialogSeam::queue(DialogAnswer::openFile(file));
    d->PlusButClick();
    EXPECT_EQ(setup().AdditionalFiles, QStringList({file}));
    EXPECT_EQ(d->AddFilesBox->count(), 1);
    EXPECT_EQ(d->MessageLabel->text(), "notes.txt does already exist.");

    // Minus removes the selected entry; nothing selected, nothing removed.
    d->AddFilesBox->setCurrentRow(-1);
    d->MinusButClick();
    EXPECT_EQ(setup().AdditionalFiles.size(), 1);
    d->AddFilesBox->setCurrentRow(0);
    d->MinusButClick();
    EXPECT_TRUE(setup().AdditionalFiles.isEmpty());
    EXPECT_EQ(d->AddFilesBox->count(), 0);
}

// Choosing a folder replaces the directory part of the target and keeps "Name". The folder dialog
// starts at the old directory, and cancelling it leaves the target as it was.
TEST_F(BuildDialogTest, TheTargetFolderIsChosenKeepingTheFileName) {
    setup().TargetFile = tempPath() + "/old/Name";
    QDir().mkpath(tempPath("new"));
    TBuildDialogForm* d = shown();
    DialogSeam::queue(DialogAnswer::folderChosen(tempPath("new")));
    d->FelButton4Click();
    EXPECT_EQ(DialogSeam::lastShown().folder, tempPath() + "/old/");
    EXPECT_EQ(setup().TargetFile, tempPath("new") + "/Name");
    EXPECT_EQ(d->FileDirEdit->text(), tempPath("new") + "/");

    DialogSeam::queueCancel(DialogKind::Folder);
    d->FelButton4Click();
    EXPECT_EQ(setup().TargetFile, tempPath("new") + "/Name");
}

// Builds a plain browser program and checks what stands in the target folder afterwards. The
// folder and the file name both contain a space, which makes the desktop entry quote its Exec
// line.
TEST_F(BuildDialogTest, ARawBuildMakesTheProgramItsFoldersAndADesktopEntryAndSaysReady) {
    putPrograms();
    const QString out = tempPath("my out");
    QDir().mkpath(out);
    setup().Method = "Raw";
    setup().TargetFile = out + "/My Browser";
    TBuildDialogForm* d = shown();

    const QList<int> steps = progressOf([d] { d->CompileButClick(); });
    // A raw build reports four steps; a setup build has an additional one at 10.
    EXPECT_EQ(steps, QList<int>({0, 5, 50, 100}));
    EXPECT_EQ(d->MessageLabel->text(), "Ready!");
    const QFileInfo program(out + "/My Browser");
    EXPECT_TRUE(program.isFile());
    EXPECT_TRUE(program.isExecutable());
    for (const char* entry : {"Config.FEL", "Graphics", "Sounds", "Additional"})
        EXPECT_TRUE(QFileInfo::exists(out + "/" + entry)) << entry;

    const QImage icon(out + "/My Browser.png");
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // The icon file is compared with the preview, so the invisible colour must be transparent in
    // the file too.
    EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32), d->IconPreview());
    // Quotes appear in the Exec line alone; Path and Icon take the same folder with its space
    // unquoted.
    EXPECT_EQ(QString::fromUtf8(readFile(out + "/My Browser.desktop")),
              "[Desktop Entry]\nType=Application\nName=My Browser\nExec=\"" + out + "/My Browser\"\nPath=" + out +
                  "\nIcon=" + out + "/My Browser.png\nTerminal=false\n");
}

// A build holds the window while it runs: Build is greyed meanwhile, and a press that came during the build does not
// run it again, nor does a key typed blind meanwhile land in a field.
TEST_F(BuildDialogTest, BuildIsGreyedWhileABuildRunsAndAnExtraPressDoesNotRunItAgain) {
    putPrograms();
    const QString out = tempPath("out");
    QDir().mkpath(out);
    setup().Method = "Raw";
    setup().TargetFile = out + "/My Browser";
    TBuildDialogForm* d = shown();
    // As after an earlier build, so that the first step shows too.
    d->ProgressBar->setValue(100);
    QList<bool> enabledDuring;
    int builds = 0;
    bool pressed = false;
    const QString name = d->FileNameEdit->text();
    // The handler runs inside the dialog's setValue calls, so it sees the button as it is at each
    // step of the build. Value 0 marks the start of a build and serves to count them.
    const auto connection = QObject::connect(d->ProgressBar, &QProgressBar::valueChanged, d, [&](int value) {
        enabledDuring << d->CompileBut->isEnabled();
        if (value == 0)
            ++builds;
        if (value == 50 && !pressed) {
            // Build pressed again while the build holds the window: the press waits until it ends.
            pressed = true;
            const QPoint at = d->CompileBut->rect().center();
            // The events are posted and not sent, so they wait in the queue like input that
            // arrives while the window is busy. The release reports no button held, as a real one
            // does.
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    d->CompileBut,
                    new QMouseEvent(type, QPointF(at), QPointF(d->CompileBut->mapToGlobal(at)), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
            QCoreApplication::postEvent(
                d->FileNameEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        }
    });
    QTest::mouseClick(d->CompileBut, Qt::LeftButton, {}, d->CompileBut->rect().center());
    // Delivers whatever is still waiting. Without it, a second build started by the late press
    // might go unnoticed by the checks below.
    QCoreApplication::processEvents();
    QObject::disconnect(connection);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(builds, 1);
    // One entry for each of the steps 0, 5, 50 and 100.
    EXPECT_EQ(enabledDuring, QList<bool>({false, false, false, false}));
    EXPECT_TRUE(d->CompileBut->isEnabled()) << "greyed only while the build runs";
    EXPECT_EQ(d->FileNameEdit->text(), name);
    EXPECT_EQ(d->MessageLabel->text(), "Ready!");
}

// Types a folder and goes straight to Build. The test does not call the field's OnExit, so the
// click itself must get the typed text into the settings before the build reads them.
TEST_F(BuildDialogTest, AFolderTypedIntoTheTargetFieldIsWhereTheBuildGoes) {
    putPrograms();
    const QString typed = tempPath("typed out");
    QDir().mkpath(typed);
    setup().Method = "Raw";
    TBuildDialogForm* d = shown();
    ASSERT_EQ(d->FileDirEdit->text(), KitDir() + "/Build/") << "a new design proposes the kit's folder";
    const QString name = d->FileNameEdit->text();
    ASSERT_FALSE(name.isEmpty());

    // Typed as a user types a folder: without the closing separator, then Build clicked.
    d->FileDirEdit->setFocus();
    // Selecting everything makes the typed text replace the proposed folder instead of being added
    // to it.
    d->FileDirEdit->selectAll();
    QTest::keyClicks(d->FileDirEdit, typed);
    QTest::mouseClick(d->CompileBut, Qt::LeftButton, {}, d->CompileBut->rect().center());
    EXPECT_EQ(d->MessageLabel->text(), "Ready!") << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(setup().TargetFile, typed + "/" + name);
    EXPECT_TRUE(QFileInfo(typed + "/" + name).isFile());
    EXPECT_TRUE(QFileInfo(typed + "/Config.FEL").isFile());
    // The proposed folder was valid too, so a build that used the old setting would succeed there;
    // these checks rule that out.
    EXPECT_FALSE(QFileInfo::exists(KitDir() + "/Build/" + name));
    EXPECT_FALSE(QFileInfo::exists(KitDir() + "/Build/Config.FEL"));
}

// Checks the escaping of the Exec line in its two layers. Inside quotes a dollar sign, a quote or
// a backslash gets a backslash before it, and then each backslash is doubled as in any string of
// the format. A dollar sign thus ends up behind two backslashes, and a single backslash becomes
// four. A percent sign is doubled but needs no quotes.
TEST_F(BuildDialogTest, DesktopEntriesQuoteTheProgramAsTheirFormatAsks) {
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/opt/b/Browser", "/opt/b/Browser"},         {"/opt/my b/Browser", "\"/opt/my b/Browser\""},
        {"/opt/$x/a\"b", "\"/opt/\\\\$x/a\\\\\"b\""}, {"/opt/100%/b", "/opt/100%%/b"},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
    };
    for (const auto& c : cases) {
        const QString text = TBuildDialogForm::DesktopEntryText("N", c.program, "/i.png");
        EXPECT_TRUE(text.contains("\nExec=" + QString(c.exec) + "\n")) << text.toStdString();
    }
    // The other values have just the string layer: the line break in the name is written as a
    // backslash and the letter n, so it cannot start a new line, and the backslash in the icon
    // path is doubled once. Path is the program's folder, here the root.
    EXPECT_TRUE(TBuildDialogForm::DesktopEntryText("a\nb", "/p", "/i\\x.png")
                    .contains("Name=a\\nb\nExec=/p\nPath=/\nIcon=/i\\\\x.png\n"));
}

// Makes the build fail after it has started. The label keeps the text of the running step and the
// bar stops at 5, so neither suggests success, and no desktop entry is written.
TEST_F(BuildDialogTest, AFailedBuildShowsAnErrorBoxAndNeverReady) {
    putPrograms();
    const QString out = tempPath("out");
    // "Config.FEL" cannot be written where a folder of that name stands.
    QDir().mkpath(out + "/Config.FEL");
    setup().Method = "Raw";
    setup().TargetFile = out + "/Browser";
    TBuildDialogForm* d = shown();
    DialogSeam::queueButton(platform::vbOK);
    d->CompileButClick();
    const auto box = DialogSeam::lastShown();
    EXPECT_EQ(box.kind, DialogKind::MessageBox);
    EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Critical);
    EXPECT_FALSE(box.text.isEmpty());
    EXPECT_EQ(d->MessageLabel->text(), "Compiling...");
    EXPECT_EQ(d->ProgressBar->value(), 5);
    EXPECT_FALSE(QFileInfo::exists(out + "/Browser.desktop"));
}

TEST_F(BuildDialogTest, AMissingPlayerEndsTheBuildWithAnErrorBox) {
    // A folder in which no kit programs were put, so the build cannot find the player.
    SetKitProgramFolder(tempPath("empty"));
    const QString out = tempPath("out");
    QDir().mkpath(out);
    setup().Method = "Raw";
    setup().TargetFile = out + "/Browser";
    TBuildDialogForm* d = shown();
    DialogSeam::queueButton(platform::vbOK);
    d->CompileButClick();
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Critical);
    // The box names the program that is missing.
    EXPECT_TRUE(DialogSeam::lastShown().text.contains("Builder")) << DialogSeam::lastShown().text.toStdString();
    EXPECT_NE(d->MessageLabel->text(), "Ready!");
    EXPECT_EQ(d->ProgressBar->value(), 5);
    EXPECT_FALSE(QFileInfo::exists(out + "/Browser"));
}

// Builds twice to the same file with different icons and reads the icon back from the program each
// time. Comparing with chosenIcon() alone would not be enough, so the test also checks that the
// icon differs from the player's default and that the second differs from the first.
TEST_F(BuildDialogTest, TheFirstAndARepeatedBuildBothCarryTheChosenIcon) {
    putPrograms();
    const QString out = tempPath("out");
    QDir().mkpath(out);
    setup().Method = "Raw";
    setup().TargetFile = out + "/Browser";
    // A picture of its own: the design's default icon is the player's default one.
    QImage own = IconPictureOf(setup());
    ASSERT_FALSE(own.isNull());
    // Fills the picture with one palette entry, not with a colour value.
    own.fill(3);
    IconPictureOf(setup()) = own;
    TBuildDialogForm* d = shown();
    // The entries before the build, as a measure: the first holds the icon and the second the icon
    // group. The build must replace the first and keep the second.
    const QList<TResEntry> before = resources(KitProgram("Builder"));
    ASSERT_EQ(before.size(), 2);

    d->CompileButClick();
    ASSERT_EQ(d->MessageLabel->text(), "Ready!");
    const QString program = out + "/Browser";
    const QByteArray first = chosenIcon();
    EXPECT_EQ(iconOf(program), first);
    EXPECT_NE(iconOf(program), before[0].Data);
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    const QList<TResEntry> after = resources(program);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[1].Data, before[1].Data) << "the group stays as it was";
    EXPECT_EQ(after[0].Language, 0);
    // The program's own bytes stay in front; the resources are in the block appended after them.
    EXPECT_TRUE(readFile(program).startsWith("program Builder"));

    // Again to the same file, with another invisible colour: the module has that name already and
    // reads the new copy all the same.
    QImage picture = IconPictureOf(setup());
    picture.fill(5);
    IconPictureOf(setup()) = picture;
    // The invisible colour is set to the one that fills the picture, so the new icon is entirely
    // transparent and differs from the first.
    setup().AlphaColor = int(QColorToKColor(QColor(picture.color(5))));
    // The settings were changed behind the dialog's back, so the fields are loaded again before
    // the next build.
    d->LoadFields();
    d->CompileButClick();
    ASSERT_EQ(d->MessageLabel->text(), "Ready!");
    EXPECT_EQ(iconOf(program), chosenIcon());
    EXPECT_NE(chosenIcon(), first);
}

// Builds a complete setup set. The source files are written before the design that is based on the
// same folder is put together.
TEST_F(BuildDialogTest, ASetupBuildRunsItsStepsInOrderAndStampsBothPrograms) {
    putPrograms();
    for (const char* file :
         {"a/logo.bmp", "b/logo.bmp", "setup/skin.bmp", "snd/click.wav", "add/start.html", "licence.txt"})
        writeFile(QStringLiteral("src/") + file, QByteArray("content of ") + file);
    designtest::BuildShippingDesign(*m_project, tempPath("src"));
    const QString out = tempPath("src/out");
    QDir().mkpath(out);
    setup().TargetFile = out + "/Browser";
    setup().SetupName = "Install";
    // Whatever the work folder held goes.
    QDir().mkpath(KitDir() + "/temp");
    // A leftover in the work folder, whose absence after the build shows that the folder was
    // emptied.
    QFile left(KitDir() + "/temp/left.txt");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    TBuildDialogForm* d = shown();

    const QList<int> steps = progressOf([d] { d->CompileButClick(); });
    ASSERT_EQ(d->MessageLabel->text(), "Ready!") << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(steps, QList<int>({0, 5, 10, 50, 100}));
    const QString work = KitDir() + "/temp";
    EXPECT_FALSE(QFileInfo::exists(work + "/left.txt"));
    // In a setup build the browser program is made in the work folder and gets its icon there; the
    // installer in the target folder carries the same icon.
    EXPECT_EQ(iconOf(work + "/Browser"), chosenIcon());
    EXPECT_EQ(iconOf(out + "/Install"), chosenIcon());
    EXPECT_TRUE(QFileInfo(out + "/Install").isExecutable());
    EXPECT_TRUE(QFileInfo(out + "/Data.Fel").isFile());
    // A setup set is no browser program: no desktop entry beside it.
    EXPECT_FALSE(QFileInfo::exists(out + "/Browser.desktop"));
}

// Uses the design of the previous test, but with two of the wizard's buttons made useless. The
// refusal must come before any work, so that no half-finished set is left behind.
TEST_F(BuildDialogTest, ASetupWhoseControlPanelLacksWizardButtonsIsRefusedInWordsBeforeAnythingIsBuilt) {
    putPrograms();
    for (const char* file :
         {"a/logo.bmp", "b/logo.bmp", "setup/skin.bmp", "snd/click.wav", "add/start.html", "licence.txt"})
        writeFile(QStringLiteral("src/") + file, QByteArray("content of ") + file);
    designtest::BuildShippingDesign(*m_project, tempPath("src"));
    // The panel keeps only its Next button.
    m_project->GetButton(1)->Action->Command = "Nothing";
    m_project->GetButton(3)->Action->Target = "Main Web";
    const QString out = tempPath("src/out");
    QDir().mkpath(out);
    setup().TargetFile = out + "/Browser";
    setup().SetupName = "Install";
    TBuildDialogForm* d = shown();

    DialogSeam::queueButton(platform::vbOK);
    const QList<int> steps = progressOf([d] { d->CompileButClick(); });
    const auto box = DialogSeam::lastShown();
    EXPECT_EQ(box.kind, DialogKind::MessageBox);
    EXPECT_TRUE(box.text.startsWith("The control panel \"Panel1\" lacks the setup's buttons \"Back\" and \"Cancel\"."))
        << box.text.toStdString();
    // Not even the step at 0 is reported, so the check comes before the progress starts.
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_NE(d->MessageLabel->text(), "Ready!");
    EXPECT_FALSE(QFileInfo::exists(out + "/Install"));
    EXPECT_FALSE(QFileInfo::exists(out + "/Data.Fel"));
}

// ---- in the designer ---------------------------------------------------------------------------------

class BuildDialogInDesignerTest : public DesignerTest {};

// Opens the dialog through the designer's own Build button. The new file name is put into the
// field without leaving it, so closing the dialog must store the pending edit.
TEST_F(BuildDialogInDesignerTest, BuildOpensTheDialogModallyOnTheOpenProjectAndStoresItsChanges) {
    TMainForm* m = start();
    TBuildDialogForm* d = m->BuildDialog();
    ASSERT_TRUE(d);
    m->NewButClick();
    bool wasModal = false;
    // BuildButClick does not return while the modal dialog is open. The steps are therefore queued
    // beforehand and run inside the dialog's event loop; the last one closes the dialog and lets
    // the test continue.
    QTimer::singleShot(0, d, [&] {
        wasModal = d->isVisible() && d->isModal();
        d->FileNameEdit->setText("Renamed");
        d->CloseButClick();
    });
    m->BuildButClick();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(m->Project()->Setup().TargetFile.endsWith("/Renamed"));
    EXPECT_TRUE(m->IsModified());
    // The project is modified now, so an answer has to be waiting for the question that comes on
    // quitting.
    DialogSeam::queueButton(platform::vbNo);
    quit();
}

// A click on the design while a build runs selects what it hits, but draws no frame across the Build dialog, which
// stays in front until it is closed; afterwards the frame shows the selection again.
TEST_F(BuildDialogInDesignerTest, NoSelectionFrameIsDrawnAcrossTheBuildDialog) {
    const QString folder = tempPath("progs");
    SetKitProgramFolder(folder);
    for (const char* name : {"Builder", "Setter", "Uninstall"}) {
        const QString path = writeFile(QStringLiteral("progs/") + name, QByteArray("program ") + name);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        if (QLatin1String(name) != QLatin1String("Uninstall"))
            WriteProgramResourceBlock(path, DefaultProgramResources());
    }
    TMainForm* m = start();
    TBuildDialogForm* d = m->BuildDialog();
    ASSERT_TRUE(d);
    m->NewButClick();
    kit::TCoolBrowser* surface = m->Surface();
    ASSERT_TRUE(surface);
    surface->SelectControl(surface);
    // The frame must be visible beforehand, otherwise its absence later would prove nothing.
    ASSERT_TRUE(m->Shape()->isVisible());
    QDir().mkpath(tempPath("out"));
    m->Project()->Setup().Method = "Raw";
    m->Project()->Setup().TargetFile = tempPath("out") + "/My Browser";
    // The click lands while the build runs, as it starts.
    const auto starting = d->OnBuildStarting;
    d->OnBuildStarting = [&] {
        surface->SelectControl(surface);
        if (starting)
            starting();
    };
    // Starts as true, so the test fails if the queued steps never run.
    bool frameOverTheDialog = true;
    QString message;
    QTimer::singleShot(0, d, [&] {
        d->CompileButClick();
        message = d->MessageLabel->text();
        // Gives a frame that is shown with a delay the chance to appear before its visibility is
        // read.
        QCoreApplication::processEvents();
        frameOverTheDialog = m->Shape()->isVisible();
        d->CloseButClick();
    });
    m->BuildButClick();
    EXPECT_EQ(message, "Ready!") << DialogSeam::lastShown().text.toStdString();
    EXPECT_FALSE(frameOverTheDialog);
    surface->SelectControl(surface);
    EXPECT_TRUE(m->Shape()->isVisible()) << "the frame shows again once the dialog is closed";
    quit();
}

} // namespace
