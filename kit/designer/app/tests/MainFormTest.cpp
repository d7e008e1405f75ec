/*
 * Drives the designer's main window through its click handlers and through mouse and key events,
 * then checks the project, the design surface, the stored options and the dialogs that result.
 * Dialogs are answered ahead of time: a test queues answers in DialogSeam, triggers the command
 * and reads back what was shown, so the answers must be queued in the order the command will ask.
 * Some tests end the designer and start it again to see what was really stored. The placing tests
 * at the end arm a timer before they press the mouse, because the press returns only once the
 * object has been dropped.
 */
#include "kit/core/DesignText.h"
#include "kit/designer/app/HookingForm.h"
#include "kit/designer/app/MainAbout.h"
#include "kit/designer/app/PropertyForm.h"
#include "kit/designer/app/SelectForm.h"
#include "kit/designer/app/ViewMenuForm.h"
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "kit/player/QzActions.h"
#include "kit/player/QzObjects.h"
#include "kit/skin/FelMessage.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/Registry.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace kit;
using namespace designertest;
using platform::RegistryRoot;
using platform::ui::DialogAnswer;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;
namespace registry = platform::registry;

namespace {

class MainFormTest : public DesignerTest {
protected:
    // A project with unsaved changes.
    TMainForm* startModified() {
        TMainForm* m = start();
        m->NewButClick();
        // A new project counts as unmodified, so the flag is set by hand; without it New and close
        // would not ask about saving.
        m->MarkModified();
        return m;
    }
    // The stored text has placeholders for what differs between machines: the kit folder and the
    // centred window position. 240 and 180 are half of the new surface's 480 by 360, so a 1920 by
    // 1080 screen gives 960 - 240 = 720 for the left and 540 - 180 = 360 for the top.
    QString golden() const {
        QString text = QString::fromLatin1(readFile(ORVEL_TEST_DATA_DIR "/new.XF"));
        text.replace("@KIT@", KitDir());
        text.replace("@LEFT@", QString::number(screen().width() / 2 - 240));
        text.replace("@TOP@", QString::number(screen().height() / 2 - 180));
        return text;
    }
};

TEST_F(MainFormTest, TheFirstRunPlacesTheWindowAtTheRightEdgeAndOpenStartsInProjects) {
    TMainForm* m = start();
    // The window starts 278 pixels in from the right edge: x is 1642 on a screen 1920 wide.
    EXPECT_EQ(m->pos(), QPoint(screen().width() - 278, 10));
    EXPECT_EQ(m->windowTitle(), "Ostrafel's Construction Kit");
    EXPECT_TRUE(m->Filename().isEmpty());
    EXPECT_EQ(m->State(), TMainForm::NoProject);
    EXPECT_EQ(m->KitDir(), KitDir());
    // The helper windows are placed from the main window's own position. The selector begins 180
    // pixels to its left and is 168 wide, which leaves a gap of 12 between the two.
    EXPECT_EQ(m->PropertyPlace.topLeft(), QPoint(m->x(), m->y() + 150));
    EXPECT_EQ(m->SelectPlace, QRect(m->x() - 180, 10, 168, 100));
    EXPECT_EQ(m->HookingPlace, QRect(20, 10, THookingForm::kMinWidth, 210));
    EXPECT_TRUE(m->About()->isVisible());

    // A cancelled dialog is still recorded, so its folder and filters can be checked without
    // opening a design.
    DialogSeam::queueCancel(DialogKind::OpenFile);
    m->OpenButClick();
    const auto shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::OpenFile);
    EXPECT_EQ(shown.folder, KitDir() + "/Projects/");
    EXPECT_EQ(shown.nameFilters, QStringList{"Ostrafel Files *.XF (*.XF)"});
    EXPECT_EQ(m->State(), TMainForm::NoProject);
}

TEST_F(MainFormTest, AKeyWithAnEmptyFilenameGivesTheDefaultProject) {
    DesignerOptions options;
    options.MainLeft = 40;
    options.MainTop = 50;
    // Here the options key exists but its Filename was left empty, and that reads back as the
    // default project. In the first-run test nothing was written before the start, and the name
    // stays empty.
    ASSERT_TRUE(WriteDesignerOptions(options));
    TMainForm* m = start();
    EXPECT_EQ(m->Filename(), "\\Projects\\Browser.XF");
    EXPECT_EQ(m->pos(), QPoint(40, 50));

    // Open then starts in the default project's folder, with its name.
    DialogSeam::queueCancel(DialogKind::OpenFile);
    m->OpenButClick();
    // The default name is relative to the kit folder and uses backslashes. Open has to split
    // \Projects\Browser.XF into a real folder below KitDir() and the bare file name.
    EXPECT_EQ(DialogSeam::lastShown().folder, KitDir() + "/Projects");
    EXPECT_EQ(DialogSeam::lastShown().defaultText, "Browser.XF");
}

TEST_F(MainFormTest, ExitWritesTheEighteenValuesAndTheNextStartRestoresThem) {
    TMainForm* m = start();
    m->move(111, 222);
    m->PropertyPlace = QRect(300, 400, 250, 300);
    m->SelectPlace = QRect(10, 20, 168, 333);
    m->HookingPlace = QRect(30, 40, 230, 280);
    m->ShapeColor = 0x00FF00;
    m->HelperColor = 0x0000FF;
    m->SoundsOn = false;
    m->SetGraphicname("/pictures/a.bmp");
    m->SetSoundname("/sounds/b.wav");
    m->ExitBut->setEnabled(true);
    m->Exit1Click();
    EXPECT_FALSE(m->isVisible());
    // The first window has to go before the next start, and m must not be used again until start()
    // assigns it below. What the new window shows then comes from the registry.
    m_main.reset();

    EXPECT_EQ(registry::valueNames(RegistryRoot::CurrentUser, kOptionsKey).size(), 18);
    EXPECT_EQ(registry::readDWord(RegistryRoot::CurrentUser, kOptionsKey, "MainLeft", 0), 111u);
    EXPECT_EQ(registry::readDWord(RegistryRoot::CurrentUser, kOptionsKey, "SelectHeight", 0), 333u);
    EXPECT_EQ(registry::readString(RegistryRoot::CurrentUser, kOptionsKey, "Filename", "?"), "");

    m = start();
    EXPECT_EQ(m->pos(), QPoint(111, 222));
    // For the property window only the corner is compared, and for the selector the corner and the
    // height; the hooking window has to come back with its whole rectangle.
    EXPECT_EQ(m->PropertyPlace.topLeft(), QPoint(300, 400));
    EXPECT_EQ(m->SelectPlace.topLeft(), QPoint(10, 20));
    EXPECT_EQ(m->SelectPlace.height(), 333);
    EXPECT_EQ(m->HookingPlace, QRect(30, 40, 230, 280));
    EXPECT_EQ(m->ShapeColor, 0x00FF00u);
    EXPECT_EQ(m->HelperColor, 0x0000FFu);
    EXPECT_FALSE(m->SoundsOn);
    EXPECT_EQ(m->Graphicname(), "/pictures/a.bmp");
    EXPECT_EQ(m->Soundname(), "/sounds/b.wav");
    // The empty name written at exit does not come back as empty: with the key present, it turns
    // into the default project.
    EXPECT_EQ(m->Filename(), "\\Projects\\Browser.XF");
}

TEST_F(MainFormTest, CommandStatesFollowTheProject) {
    TMainForm* m = start();
    TFileMenuForm* f = m->FileMenu();
    TViewMenuForm* v = m->ViewMenu();
    const struct {
        const char* name;
        TFelButton* control;
        // Indexed by the number given to SetCommandState: 0 without a project, 1 with one open, 2
        // while a check plays. Check stays enabled in state 2 because pressing it again is what
        // ends the check.
        bool on[3];
    } rows[] = {
        {"New", f->NewBut, {true, true, false}},
        {"Open", f->OpenBut, {true, true, false}},
        {"Import", f->ImportBut, {true, true, false}},
        {"Save", f->SaveBut, {false, true, false}},
        {"Save as", f->SaveAsBut, {false, true, false}},
        {"Export", f->ExportBut, {false, true, false}},
        {"Check", m->CheckBut, {false, true, true}},
        {"Build", f->BuildBut, {false, true, false}},
        {"Button", m->ButtonBut, {false, true, false}},
        {"Web", m->WebBut, {false, true, false}},
        {"Exit", m->ExitBut, {true, true, false}},
        {"File menu Exit", f->ExitBut, {true, true, false}},
        {"Link", m->LinkBut, {false, true, false}},
        {"Options", v->OptionsBut, {false, true, false}},
        {"Scanning", v->ScanningBut, {false, true, false}},
        {"Minimize", m->MinBut, {true, true, true}},
        {"Help", v->HelpBut, {true, true, true}},
        {"Homepage", v->HomepageBut, {true, true, true}},
        {"View", m->ViewBut, {true, true, true}},
    };
    for (int state = 0; state < 3; ++state) {
        m->SetCommandState(state);
        for (const auto& row : rows)
            EXPECT_EQ(row.control->isEnabled(), row.on[state]) << row.name << " in state " << state;
    }
    // Entering State 1 enables Save as, which is the unsaved-changes flag.
    m->SetCommandState(TMainForm::ProjectOpen);
    EXPECT_TRUE(m->IsModified());
    // The link works the other way as well: clearing the flag disables the button. A command that
    // enters state 1 with an unchanged project, such as New or Open, therefore has to end with the
    // flag cleared.
    m->SetModified(false);
    EXPECT_FALSE(f->SaveAsBut->isEnabled());
}

TEST_F(MainFormTest, NewGivesTheSurfaceWithItsInsetsAndWebSpace) {
    TMainForm* m = start();
    m->NewButClick();
    ASSERT_EQ(m->State(), TMainForm::ProjectOpen);
    TCoolBrowser* surface = m->Surface();
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->isVisible());
    EXPECT_EQ(surface->size(), QSize(480, 360));
    // The surface is centred, by the same arithmetic that golden() uses for its placeholders.
    EXPECT_EQ(surface->pos(), QPoint(screen().width() / 2 - 240, screen().height() / 2 - 180));
    EXPECT_EQ(surface->Insets, (KRect{160, 120, 330, 240}));
    // Inside the 480 by 360 surface this leaves 30 pixels at the left, the right (480 - 30 - 420)
    // and the bottom (360 - 60 - 270), and 60 at the top.
    EXPECT_EQ(surface->WebSpace->geometry(), QRect(30, 60, 420, 270));
    EXPECT_EQ(surface->Selected, surface->WebSpace);
    EXPECT_EQ(surface->Skin()->Kind(), 4);
    EXPECT_EQ(surface->Skin()->InvisibleColor(), 255u);
    TXFBrowser* p = m->Project();
    EXPECT_EQ(p->CurrentState, "Main State");
    EXPECT_EQ(p->States().size(), 1u);
    EXPECT_EQ(p->MainDialog()->NormalState, "Main State");
    EXPECT_EQ(p->MainDialog()->PoppedState, "Main State");
    EXPECT_EQ(p->MainWeb()->NewWindow, "Allow");
    EXPECT_EQ(p->KitDir, KitDir());
    // Entering state 1 raises the flag, so this holds only if New clears it after the state
    // change.
    EXPECT_FALSE(m->IsModified());
    EXPECT_TRUE(m->Filename().isEmpty());
}

TEST_F(MainFormTest, SaveOfANewProjectAsksForTheFileAndWritesTheGoldenText) {
    TMainForm* m = start();
    m->NewButClick();
    m->MarkModified();
    const QString file = tempPath("Mine.XF");
    // The project has no file name yet, so Save asks for one just as Save as does, and the answer
    // must be waiting before the click.
    DialogSeam::queue(DialogAnswer::saveFile(file));
    m->SaveButClick();
    const auto shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::SaveFile);
    EXPECT_EQ(shown.folder, KitDir() + "/Projects/");
    EXPECT_EQ(shown.defaultExtension, "XF");
    EXPECT_EQ(m->Filename(), file);
    EXPECT_FALSE(m->IsModified());
    EXPECT_TRUE(m->Actionlabel->text().isEmpty());
    const QString saved = QString::fromLatin1(readFile(file));
    // Both sides are turned into std::string so that a mismatch prints as readable text.
    EXPECT_EQ(saved.toStdString(), golden().toStdString());

    // Save as offers the file's own folder and name.
    DialogSeam::queueCancel(DialogKind::SaveFile);
    // Raised again so that the end of the test can show that a cancelled Save as leaves it
    // standing.
    m->SetModified(true);
    m->SaveAsButClick();
    EXPECT_EQ(DialogSeam::lastShown().folder, tempPath());
    EXPECT_EQ(DialogSeam::lastShown().defaultText, "Mine.XF");
    EXPECT_TRUE(m->IsModified());
}

// Takes the question through its outcomes. The last row matters most: answering Yes and then
// cancelling Save as must count as cancelling New, or the changes would be lost although the user
// asked to keep them.
TEST_F(MainFormTest, TheUnsavedChangeQuestionBeforeNew) {
    const struct {
        const char* name;
        int answer;
        bool saveDialog; // Yes: the project has no file yet, so Save as asks
        bool saveChosen; // ... and the user picks a file (else cancels)
        bool replaced;   // a new project took the old one's place
        bool saved;
    } cases[] = {
        {"Cancel", platform::vbCancel, false, false, false, false},
        {"No", platform::vbNo, false, false, true, false},
        {"Yes, saved", platform::vbYes, true, true, true, true},
        {"Yes, Save as cancelled", platform::vbYes, true, false, false, false},
    };
    for (const auto& c : cases) {
        TMainForm* m = startModified();
        TXFBrowser* old = m->Project();
        // A named object marks the old project. Looking for "Kept" afterwards tells whether the
        // project was replaced, which a pointer comparison could not do reliably, since a new
        // project may be allocated at the old address.
        old->CreateButton(10, 10)->SetName("Kept");
        old->RegisterObject("Kept", old->GetButton(0));
        const QString file = tempPath(QString("%1.XF").arg(c.name));
        // The question comes first and the file dialog second, so the answers are queued in that
        // order.
        DialogSeam::queueButton(c.answer);
        if (c.saveDialog)
            DialogSeam::queue(c.saveChosen ? DialogAnswer::saveFile(file) : DialogAnswer::cancel(DialogKind::SaveFile));
        m->NewButClick();
        // The question is the first dialog shown; after a Yes the last one is the file dialog.
        const QStringList texts = {DialogSeam::shown().first().text};
        EXPECT_EQ(texts.first(), "There is still a Project\n\ropened. Do you like to\n\rsave it first?") << c.name;
        EXPECT_EQ(m->Project()->FindObject("Kept") != nullptr, !c.replaced) << c.name;
        EXPECT_EQ(QFileInfo::exists(file), c.saved) << c.name;
        EXPECT_EQ(m->State(), TMainForm::ProjectOpen) << c.name;
        quit();
        // Empties the record of shown dialogs, so that first() in the next round finds that
        // round's own question.
        DialogSeam::reset();
    }
}

TEST_F(MainFormTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow) {
    TMainForm* m = startModified();
    DialogSeam::queueButton(platform::vbCancel);
    // A refused close returns false and must leave both the window and the project as they were.
    EXPECT_FALSE(m->close());
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->State(), TMainForm::ProjectOpen);
    DialogSeam::queueButton(platform::vbNo);
    // Closing lets the project go but not the form itself, which is why m can still be asked for
    // its project on the next line.
    EXPECT_TRUE(m->close());
    EXPECT_FALSE(m->Project());
}

TEST_F(MainFormTest, ASaveThatFailsShowsTheErrorAndKeepsTheChanges) {
    TMainForm* m = startModified();
    // A folder stands where the file should go: it cannot be written.
    const QString file = tempPath("Taken.XF");
    ASSERT_TRUE(QDir().mkpath(file));
    // Two dialogs follow one after the other: the choice of the file, then the error box that the
    // failed write brings up.
    DialogSeam::queue(DialogAnswer::saveFile(file));
    DialogSeam::queueButton(platform::vbOK);
    m->SaveButClick();
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Critical);
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_TRUE(m->IsModified());
    EXPECT_TRUE(m->Actionlabel->text().isEmpty());
    // The question before New then stops when its save fails too.
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbOK);
    TXFBrowser* p = m->Project();
    TXFLabel* label = p->CreateLabel(5, 5);
    label->SetName("Kept");
    p->RegisterObject("Kept", label);
    m->NewButClick();
    EXPECT_TRUE(m->Project()->FindObject("Kept"));
}

TEST_F(MainFormTest, NoQuestionWithoutUnsavedChanges) {
    TMainForm* m = start();
    m->NewButClick();
    TXFBrowser* old = m->Project();
    TXFLabel* label = old->CreateLabel(5, 5);
    label->SetName("Gone");
    // Objects made directly on the project do not raise the modified flag. New may therefore drop
    // this one without asking, and since no answer is queued, the list of shown dialogs must stay
    // empty.
    old->RegisterObject("Gone", label);
    m->NewButClick();
    EXPECT_FALSE(m->Project()->FindObject("Gone"));
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(MainFormTest, OpenReadsTheDesignAndShowsItsSurface) {
    TMainForm* m = start();
    m->NewButClick();
    TXFBrowser* p = m->Project();
    TXFLabel* label = p->CreateLabel(40, 50);
    label->SetName("Label1");
    p->RegisterObject("Label1", label);
    // These insets differ from the 160, 120, 330, 240 of a new design, so finding them after the
    // reopening proves that they came from the file.
    m->Surface()->SetInsets({150, 110, 320, 230});
    m->Surface()->SyncControls();
    const QString file = tempPath("design/Two.XF");
    QDir().mkpath(tempPath("design"));
    DialogSeam::queue(DialogAnswer::saveFile(file));
    m->SaveAsButClick();
    ASSERT_TRUE(QFileInfo::exists(file));
    // Ends this designer so that the design is read by a new one, with nothing left over in
    // memory.
    quit();

    m = start();
    DialogSeam::queue(DialogAnswer::openFile(file));
    m->OpenButClick();
    ASSERT_EQ(m->State(), TMainForm::ProjectOpen);
    EXPECT_EQ(m->Filename(), file);
    // Registered as "Label1" and looked up as "label1": object names are found whatever their
    // case.
    ASSERT_TRUE(m->Project()->FindObject("label1"));
    EXPECT_TRUE(m->Surface()->isVisible());
    EXPECT_EQ(m->Surface()->Insets, (KRect{150, 110, 320, 230}));
    EXPECT_FALSE(m->IsModified());
    EXPECT_TRUE(m->Actionlabel->text().isEmpty());
}

// A large design takes a moment to open: the busy pointer shows from the choice of the file until the
// design stands, and the normal one is back after it, and before a refusal's box.
TEST_F(MainFormTest, OpeningADesignShowsTheBusyPointerUntilItStands) {
    TMainForm* m = start();
    m->NewButClick();
    const QString file = tempPath("design/Busy.XF");
    QDir().mkpath(tempPath("design"));
    DialogSeam::queue(DialogAnswer::saveFile(file));
    m->SaveAsButClick();
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString broken = writeFile("Broken.XF", "Ostrafel=V2.0\r\nObject=MainDialog\r\nTop=high\r\nend\r\n");
    QList<int> shown;
    // Records the pointer changes in place of the normal display. The lambda holds a reference to
    // the local list, so installWindowDisplays() below has to put the normal display back before
    // the list goes out of scope.
    platform::setMousePointerDisplay([&shown](int pointer) { shown << pointer; });
    DialogSeam::queue(DialogAnswer::openFile(file));
    m->OpenButClick();
    // Copied and then cleared, so the good opening and the refused one are judged separately; both
    // must give the hourglass once and the default pointer once, in that order.
    const QList<int> opening = shown;
    shown.clear();
    DialogSeam::queue(DialogAnswer::openFile(broken));
    DialogSeam::queueButton(platform::vbOK);
    m->OpenButClick();
    platform::ui::installWindowDisplays();
    // The good design was open before the refused one, and it is gone as well: a failed open does
    // not return to the project before it.
    EXPECT_EQ(m->State(), TMainForm::NoProject);
    EXPECT_EQ(opening, (QList<int>{platform::vbHourglass, platform::vbDefault}));
    EXPECT_EQ(shown, (QList<int>{platform::vbHourglass, platform::vbDefault}));
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
}

TEST_F(MainFormTest, OpeningADamagedDesignShowsTheErrorAndLeavesNothingOpen) {
    // The file has the expected first line and object layout; only the value of Top cannot be read
    // as a number, so the failure comes while the object's properties are being read.
    const QString file = writeFile("Broken.XF", "Ostrafel=V2.0\r\nObject=MainDialog\r\nTop=high\r\nend\r\n");
    TMainForm* m = start();
    // A project is opened first to show that the failed open takes it down too, surface included,
    // instead of leaving it half replaced.
    m->NewButClick();
    DialogSeam::queue(DialogAnswer::openFile(file));
    DialogSeam::queueButton(platform::vbOK);
    m->OpenButClick();
    const auto shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::MessageBox);
    EXPECT_EQ(shown.icon, platform::ui::MsgBoxIcon::Critical);
    EXPECT_TRUE(shown.text.contains("'high' is not a valid integer value")) << shown.text.toStdString();
    EXPECT_EQ(m->State(), TMainForm::NoProject);
    EXPECT_FALSE(m->Project());
    EXPECT_FALSE(m->Surface());
    EXPECT_TRUE(m->Actionlabel->text().isEmpty());
    EXPECT_FALSE(m->FileMenu()->SaveBut->isEnabled());
    EXPECT_TRUE(m->FileMenu()->NewBut->isEnabled());
}

TEST_F(MainFormTest, AFileThatIsNoDesignIsRefusedLeftAsItIsAndForgotten) {
    QByteArray noise(3000, Qt::Uninitialized);
    // A fixed seed gives the same noise on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits by design, and the top byte is taken because the low bits of
    // such a generator repeat after short cycles.
    quint32 seed = 2718;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    const QString file = writeFile("Thesis.XF", noise);
    const QString damaged = writeFile("Damaged.XF", "Ostrafel=V2.0\r\nObject=Button\r\nName=B\r\nTop=x\r\nend\r\n");
    // More objects than the player plays: refused in words before any is made, not loaded for minutes.
    QByteArray objects = "Ostrafel=V2.0\r\n";
    // The <= makes one object more than the limit: with a maximum of 20000 the file holds B0 to
    // B20000, which is the 20001 that the message names.
    for (int i = 0; i <= kit::kMaxDesignObjects; ++i)
        objects += "Object=Button\r\nName=B" + QByteArray::number(i) + "\r\nend\r\n";
    const QString big = writeFile("Big.XF", objects);
    const struct {
        QString file;
        QString message;
    } cases[] = {{file, "Not a design: " + file},
                 {damaged, "Damaged design: " + damaged + "\n'x' is not a valid integer value"},
                 {big, "The design \"" + big + "\" makes 20001 objects, more than 20000: it cannot be opened."}};
    TMainForm* m = start();
    // The same window takes the files one after the other, so a refusal must also leave it fit for
    // the next open. The file's bytes are compared before and after to show that opening never
    // writes to it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray before = readFile(c.file);
        DialogSeam::queue(DialogAnswer::openFile(c.file));
        DialogSeam::queueButton(platform::vbOK);
        m->OpenButClick();
        EXPECT_EQ(DialogSeam::lastShown().text, c.message);
        EXPECT_EQ(m->State(), TMainForm::NoProject);
        EXPECT_FALSE(m->FileMenu()->SaveBut->isEnabled());
        EXPECT_EQ(m->Filename(), "");
        EXPECT_EQ(readFile(c.file), before);
    }
    // The options at the end do not offer the file again.
    quit();
    EXPECT_EQ(registry::readString(RegistryRoot::CurrentUser, kOptionsKey, "Filename", "?"), "");
    EXPECT_EQ(readFile(file), noise);
}

TEST_F(MainFormTest, CheckHidesTheSurfaceAndPlaysTheDesignUntilThePlayerCloses) {
    // A "temp" folder where the designer was started is none of the designer's business.
    const QString foreign = writeFile("cwd/temp/keep.txt", "keep");
    const QString started = QDir::currentPath();
    // The kit's temp folder is emptied for a check. Starting from a folder that has a temp of its
    // own shows that the path is built from KitDir() and not from the current directory.
    ASSERT_TRUE(QDir::setCurrent(tempPath("cwd")));
    TMainForm* m = start();
    m->NewButClick();
    m->CheckButClick();
    // Put back before the assertions that follow: a failed ASSERT leaves the test at once, and
    // later tests would then run in the wrong folder.
    QDir::setCurrent(started);
    ASSERT_EQ(m->State(), TMainForm::Checking);
    ASSERT_TRUE(m->Player());
    EXPECT_TRUE(m->Player()->isVisible());
    // A new design plays at the size of its skin, its page where the surface shows it.
    EXPECT_EQ(m->Player()->size(), QSize(480, 360));
    EXPECT_EQ(m->Player()->WebPanel()->geometry(), QRect(30, 60, 420, 270));
    EXPECT_FALSE(m->Surface()->isVisible());
    EXPECT_FALSE(m->Shape()->isVisible());
    EXPECT_TRUE(QFile::exists(foreign));
    const QString design = KitDir() + "/temp/Felcheck.XF";
    ASSERT_TRUE(QFile::exists(design));
    // The played design is the project as it stands.
    EXPECT_EQ(readFile(design), m->Project()->ProjectText().join("\r\n").toLatin1() + "\r\n");
    EXPECT_FALSE(m->FileMenu()->NewBut->isEnabled());
    EXPECT_TRUE(m->CheckBut->isEnabled());

    m->Player()->close();
    EXPECT_EQ(m->State(), TMainForm::ProjectOpen);
    EXPECT_TRUE(m->Surface()->isVisible());
    EXPECT_TRUE(m->IsModified()) << "after a check the project counts as modified";
    ASSERT_TRUE(m->Player()) << "the player stays until the next check";

    // Check again, and again: the second press ends the check.
    m->CheckButClick();
    EXPECT_EQ(m->State(), TMainForm::Checking);
    m->CheckButClick();
    EXPECT_EQ(m->State(), TMainForm::ProjectOpen);
    EXPECT_FALSE(m->Player());
    EXPECT_TRUE(m->Surface()->isVisible());

    // Closing the designer now asks about the changes the check implied.
    DialogSeam::queueButton(platform::vbNo);
    EXPECT_TRUE(m->close());
    EXPECT_EQ(DialogSeam::lastShown().text, TMainForm::SaveQuestion());
}

TEST_F(MainFormTest, ClosingAPlayedDesignWithAPanelClosesThePanelAndTheNextCheckLetsThePlayerGo) {
    TMainForm* m = start();
    m->NewButClick();
    // NewObjectKind decides what CreateObjectAt makes, and 5 gives a panel. The static_cast is not
    // checked at run time, so the kind and the type must agree.
    m->Project()->NewObjectKind = 5;
    auto* panel = static_cast<TXFPanel*>(m->Project()->CreateObjectAt(40, 40));
    ASSERT_TRUE(panel);
    // The played panel's window, shown with the player.
    auto playedPanel = [m]() -> QPointer<QWidget> {
        const QList<TQzPanel*> played = m->Player() ? m->Player()->Panels() : QList<TQzPanel*>();
        return played.size() == 1 ? played.first()->PanelWindow() : nullptr;
    };

    m->CheckButClick();
    // A QPointer turns null when its object is deleted, so the checks below can tell a window that
    // is only hidden from one that is gone.
    QPointer<TXFBuilder> first = m->Player();
    QPointer<QWidget> firstPanel = playedPanel();
    ASSERT_TRUE(first && firstPanel);
    EXPECT_TRUE(firstPanel->isVisible());
    // The user closes the played browser: its panel goes with it, the designer's comes back.
    first->close();
    EXPECT_EQ(m->State(), TMainForm::ProjectOpen);
    EXPECT_FALSE(firstPanel->isVisible());
    // This is the designer's own window for the panel, not the played one; it has to return after
    // the check however the check ended.
    EXPECT_TRUE(m->Surface()->ControlOf(panel)->isVisible());

    // The next check lets the closed player and its panel window go; the Check button ends it.
    m->CheckButClick();
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstPanel);
    QPointer<QWidget> secondPanel = playedPanel();
    ASSERT_TRUE(secondPanel);
    EXPECT_TRUE(secondPanel->isVisible());
    m->CheckButClick();
    EXPECT_FALSE(m->Player());
    EXPECT_FALSE(secondPanel);
    EXPECT_TRUE(m->Surface()->ControlOf(panel)->isVisible());
}

TEST_F(MainFormTest, TheCheckAsksBeforeADesignStartsAProgram) {
    const QString marker = tempPath("started.txt");
    // The script leaves a file behind when it runs, so the marker's existence shows whether the
    // program was really started.
    const QString program = writeFile("tools/prog", QString("#!/bin/sh\necho run > '%1'\n").arg(marker).toUtf8());
    // The script needs the owner's execute permission, or the Yes case could not start it.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    TMainForm* m = start();
    m->NewButClick();
    m->CheckButClick();
    ASSERT_TRUE(m->Player());
    // Each run builds a new action for the current player and carries it out, so the question has
    // to come again the second time instead of the earlier answer being remembered.
    auto run = [&] {
        TQzAction action(m->Player());
        action.Target = "Main Dialog";
        action.Command = "Exec Program";
        action.Parameter = program;
        action.Execute();
    };
    DialogSeam::queueButton(platform::vbNo);
    run();
    EXPECT_TRUE(DialogSeam::lastShown().text.contains(program));
    EXPECT_EQ(DialogSeam::lastShown().defaultButton, platform::vbNo);
    // The condition never comes true, so this waits the full 500 ms and gives a wrongly started
    // program time to write its marker. The wait after Yes ends as soon as the marker appears, and
    // its 30000 ms are only an upper limit.
    platform::waitUntil([] { return false; }, 500);
    EXPECT_FALSE(QFile::exists(marker));

    DialogSeam::queueButton(platform::vbYes);
    run();
    EXPECT_TRUE(platform::waitUntil([&] { return QFile::exists(marker); }, 30000));
}

TEST_F(MainFormTest, TheEditStyleAndTargetListsFollowTheObjects) {
    TMainForm* m = start();
    m->NewButClick();
    TXFBrowser* p = m->Project();
    for (const char* name : {"Web1", "Web2"}) {
        TXFToolWeb* web = p->CreateToolWeb(10, 10);
        web->SetName(name);
        p->RegisterObject(name, web);
    }
    // The button is there to be left out: only the main dialog and the web views are targets. The
    // edit styles are the two fixed ones and an address bar for each web view, here 2 + 3 = 5
    // entries.
    TXFButton* button = p->CreateButton(5, 5);
    button->SetName("Button1");
    p->RegisterObject("Button1", button);
    EXPECT_EQ(m->EditStyleList(), (QStringList{"Simple", "Registry Buffered", "Addressbar Main Web", "Addressbar Web1",
                                               "Addressbar Web2"}));
    EXPECT_EQ(m->TargetList(), (QStringList{"Main Dialog", "Main Web", "Web1", "Web2"}));
}

TEST_F(MainFormTest, ARenamedObjectIsRenamedInEveryListThatNamesObjects) {
    TMainForm* m = start();
    m->NewButClick();
    TXFBrowser* p = m->Project();
    // Kind 6 is a web view. CreateObjectAt names and registers it by itself, unlike CreateToolWeb
    // above, where the test has to do both.
    p->NewObjectKind = 6;
    TXFFel* web = p->CreateObjectAt(p->MainDialog()->Left + 40, p->MainDialog()->Top + 80);
    ASSERT_TRUE(web);
    ASSERT_EQ(web->Name, "Web1");
    auto listed = [](const QListWidget* list) {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    };
    auto offered = [](const QComboBox* combo) {
        QStringList names;
        for (int i = 0; i < combo->count(); ++i)
            names << combo->itemText(i);
        return names;
    };

    // One rename has to reach four lists in three windows. The edit styles hold the name inside a
    // longer text, so "Addressbar Web1" must be built again and not just matched against the old
    // name.
    p->RenameObject("Web1", "Side");
    EXPECT_EQ(listed(m->SelectForm()->ListBox), (QStringList{"Main Dialog", "Main Web", "Side"}));
    EXPECT_EQ(m->PropertyEditor()->ButtonTargetCombo->Items(), (QStringList{"Main Dialog", "Main Web", "Side"}));
    EXPECT_EQ(m->PropertyEditor()->EditStyleCombo->Items(),
              (QStringList{"Simple", "Registry Buffered", "Addressbar Main Web", "Addressbar Side"}));
    EXPECT_EQ(offered(m->HookingForm()->TargetCombo), (QStringList{"Main Dialog", "Main Web", "Side"}));
}

TEST_F(MainFormTest, StayOnTopWindowsStepAsideWhileAModalWindowIsUp) {
    TMainForm* m = start();
    m->NewButClick();
    m->ShowSelector(false);
    m->ShowHookEditor();
    m->FileButMouseEnter();
    QCursor::setPos(m->FileMenu()->frameGeometry().center());
    // These are the windows that would cover a dialog. All of them must be visible before it
    // opens, or finding them hidden later would prove nothing.
    const QList<QWidget*> helpers = {m->SelectForm(), m->HookingForm(), m->Shape(), m->FileMenu()};
    for (QWidget* helper : helpers)
        ASSERT_TRUE(helper->isVisible()) << helper->objectName().toStdString();

    QDialog dialog(m);
    QStringList shownOverIt;
    // exec() blocks, so the look at the helpers is queued beforehand and runs inside the dialog's
    // own event loop. It must end with reject(), or exec() would not return. Collecting names lets
    // a failure say which window stayed up.
    QTimer::singleShot(0, &dialog, [&] {
        for (QWidget* helper : helpers)
            if (helper->isVisible())
                shownOverIt << helper->objectName();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(shownOverIt, QStringList());
    // They are back once it closed; the menu waits for the pointer to enter its button again.
    EXPECT_TRUE(m->SelectForm()->isVisible());
    EXPECT_TRUE(m->HookingForm()->isVisible());
    EXPECT_TRUE(m->Shape()->isVisible());
    EXPECT_FALSE(m->FileMenu()->isVisible());
}

TEST_F(MainFormTest, TheMainWebViewAndMainWindowAreNeverDeleted) {
    TMainForm* m = start();
    m->NewButClick();
    TXFBrowser* p = m->Project();
    // The casts give both objects the common base type, which the braced list needs.
    for (TXFFel* object : {static_cast<TXFFel*>(p->MainWeb()), static_cast<TXFFel*>(p->MainDialog())}) {
        p->SelectObject(object);
        EXPECT_FALSE(m->CanDeleteSelected());
        // The handler is called directly, past any disabled button, so it has to refuse by itself.
        // The count stays at 2, the main web view and the main dialog.
        m->KillButClick();
        EXPECT_EQ(p->Objects().size(), 2);
    }
}

} // namespace

namespace {

// Gives the placing tests a suite name of their own while they keep the fixture's helpers.
class PlacingTest : public MainFormTest {};

// Releases the mouse over the drag window once it follows the mouse.
void dropSoon(TAddCursor* cursor) {
    // Must be called before the press, since the press does not return until the release has
    // arrived. The position is worked out when the timer fires, because the drag window has moved
    // with the mouse by then.
    QTimer::singleShot(60, cursor, [cursor] {
        const QPointF at(cursor->width() / 2.0, cursor->height() / 2.0);
        QMouseEvent release(QEvent::MouseButtonRelease, at, cursor->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(cursor, &release);
    });
}

TEST_F(PlacingTest, DragPlacingAButtonCreatesButton1AtTheDropPointThenKeysNudgeCopyAndPasteIt) {
    TMainForm* m = start();
    m->NewButClick();
    TCoolBrowser* surface = m->Surface();
    const QPoint mouse = surface->mapToGlobal(QPoint(200, 150));
    QCursor::setPos(mouse);
    dropSoon(m->AddCursor());
    emit m->ButtonBut->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5);

    TXFBrowser* p = m->Project();
    auto* button = static_cast<TXFButton*>(p->FindObject("Button1"));
    ASSERT_TRUE(button);
    const QPoint drop = m->AddCursor()->pos();
    // The drag window is centred on the mouse and moved 3 pixels to the right. With the mouse at
    // 500, 400 and a window of 40 by 20, its corner would be at 500 - 20 + 3 = 483 and 400 - 10 =
    // 390.
    EXPECT_EQ(drop, QPoint(mouse.x() - m->AddCursor()->width() / 2 + 3, mouse.y() - m->AddCursor()->height() / 2));
    // The drag window's position is on the screen, while a button's is counted from the surface's
    // corner, hence the subtraction.
    EXPECT_EQ(QPoint(button->Left, button->Top), drop - surface->pos());
    EXPECT_EQ(p->Selected(), button);
    EXPECT_EQ(p->NewObjectKind, 4);
    EXPECT_TRUE(m->IsModified());
    QWidget* control = surface->ControlOf(button);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->pos(), QPoint(button->Left, button->Top));

    // An arrow key moves the selected object by one pixel, and both the control on the surface and
    // the stored Left and Top have to follow.
    surface->FormKeyDown(surface, Qt::Key_Right, Qt::NoModifier);
    surface->FormKeyDown(surface, Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(control->pos(), drop - surface->pos() + QPoint(1, 1));
    EXPECT_EQ(QPoint(button->Left, button->Top), control->pos());

    surface->FormKeyDown(surface, Qt::Key_C, Qt::ControlModifier);
    surface->FormKeyDown(surface, Qt::Key_V, Qt::ControlModifier);
    auto* copy = static_cast<TXFButton*>(p->FindObject("Button2"));
    ASSERT_TRUE(copy);
    // The copy is offset by 4 pixels each way from the position after the nudges, so it does not
    // hide the original, and it takes the next free name.
    EXPECT_EQ(QPoint(copy->Left, copy->Top), QPoint(button->Left + 4, button->Top + 4));
}

TEST_F(PlacingTest, AnObjectDraggedFromTheMainWindowIsPlacedWhereTheButtonIsLetGo) {
    TMainForm* m = start();
    m->NewButClick();
    TCoolBrowser* surface = m->Surface();
    TAddCursor* cursor = m->AddCursor();
    QWindow* window = m->windowHandle();
    ASSERT_TRUE(window);
    // The size an object has on the surface; empty where its picture decides.
    const struct {
        TFelButton* button;
        const char* name;
        QSize size;
    } cases[] = {{m->WebBut, "Web1", QSize(120, 90)}, {m->ButtonBut, "Button1", QSize()}};
    for (const auto& c : cases) {
        const QPoint mouse = surface->mapToGlobal(QPoint(150, 140));
        QCursor::setPos(mouse);
        // The hand lets go over the surface, but the main window's button holds the mouse since the press,
        // so the window system hands the release to the main window.
        QTimer letGo;
        letGo.setSingleShot(true);
        QObject::connect(&letGo, &QTimer::timeout, [&] {
            // The point lies over the surface, so in the main window's coordinates it may well be
            // outside that window.
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(mouse));
        });
        // Only a placement that never ends gets here: the drop is then made on the drag window itself.
        bool hung = false;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [&] {
            hung = true;
            const QPointF at(cursor->width() / 2.0, cursor->height() / 2.0);
            QMouseEvent release(QEvent::MouseButtonRelease, at, cursor->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(cursor, &release);
        });
        // Both timers start before the press, because mousePress() returns only when the placement
        // is over. The one of 0 ms fires as soon as the placement handles events; the other keeps
        // a stuck placement from blocking the whole run.
        letGo.start(0);
        bound.start(30000);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, c.button->mapTo(m, c.button->rect().center()));
        bound.stop();

        EXPECT_FALSE(hung) << c.name << ": the release did not end the placement";
        EXPECT_FALSE(cursor->isVisible()) << c.name;
        auto* made = m->Project()->FindObject(c.name);
        ASSERT_TRUE(made) << c.name;
        QWidget* control = surface->ControlOf(made);
        ASSERT_TRUE(control) << c.name;
        EXPECT_EQ(surface->mapToGlobal(control->pos()),
                  QPoint(mouse.x() - cursor->width() / 2 + 3, mouse.y() - cursor->height() / 2))
            << c.name;
        // A default QSize counts as empty, so the button, whose size comes from its picture, skips
        // this check.
        if (!c.size.isEmpty()) {
            EXPECT_EQ(control->size(), c.size) << c.name;
        }
        EXPECT_EQ(m->Project()->Selected(), made) << c.name;
    }
}

TEST_F(PlacingTest, APanelDroppedAnywhereBecomesAWindowOfItsOwnWithAShippedSkin) {
    TMainForm* m = start();
    m->NewButClick();
    QCursor::setPos(QPoint(60, 60)); // off the surface: a panel is a window anywhere on the screen
    dropSoon(m->AddCursor());
    emit m->PanelBut->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5);
    auto* panel = static_cast<TXFPanel*>(m->Project()->FindObject("Panel1"));
    ASSERT_TRUE(panel);
    // A panel is a window of its own, so its Left and Top are screen coordinates and equal the
    // drag window's position with nothing subtracted, unlike a button's.
    EXPECT_EQ(QPoint(panel->Left, panel->Top), m->AddCursor()->pos());
    // The path is resolved without regard to case, so a skin whose name is spelled differently on
    // disk is still found on a case-sensitive file system.
    EXPECT_TRUE(QFile::exists(platform::resolvePathCaseInsensitive(panel->Bitmap))) << panel->Bitmap.toStdString();
    EXPECT_EQ(MediaCache().GetBitmap(m->AddCursor()->Skin()->FileName()).size(), QSize(120, 90));
}

TEST_F(PlacingTest, ObjectButtonsDoNothingWithoutAProject) {
    TMainForm* m = start();
    // No release is scheduled here: without a project the handler must return at once and never
    // begin to wait for a drop.
    emit m->ButtonBut->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5);
    EXPECT_FALSE(m->AddCursor()->isVisible());
    EXPECT_FALSE(m->Project());
}

} // namespace
