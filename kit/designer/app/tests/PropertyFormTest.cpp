/*
 * Works the property editor on a new project and checks that what is typed, clicked or chosen
 * reaches the selected object, the design surface and the project's modified mark, and that the
 * fields then show what was really stored. An object is selected first, because the editor's
 * handlers write to the selected object. Dialog answers are queued before the call that opens the
 * dialog. The modified mark is cleared just before a step whose effect on it is tested, since
 * creating and changing objects may already have set it.
 */
#include "kit/designer/app/PropertyForm.h"
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "platform/ui/DialogSeam.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

using namespace kit;
using namespace designertest;
using platform::ui::DialogAnswer;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;
using platform::ui::ShownDialog;

namespace {

const QColor kMainStateBack(0x00, 0x40, 0x80); // 0x804000 as the design stores it (blue, green, red)
// The background of a gated field outside the main state. With three equal channels the byte order
// does not matter.
const QColor kOtherStateBack(0xE3, 0xE3, 0xE3);

class PropertyFormTest : public DesignerTest {
protected:
    // The designer with a new project; the editor is shown next to it.
    TPropertyForm* startWithProject() {
        TMainForm* m = start();
        m->NewButClick();
        TPropertyForm* editor = m->PropertyEditor();
        editor->activateWindow();
        // A widget has the keyboard focus only while its window is the active one, and the typing
        // helpers depend on focus, so the window is made active directly instead of waiting for
        // the platform.
        QApplication::setActiveWindow(editor);
        return editor;
    }
    TXFBrowser* project() const { return main()->Project(); }

    // Goes through the project and not the editor, so a page change seen afterwards also shows
    // that the project tells the editor of the selection.
    void select(TXFFel* object) { project()->SelectObject(object); }
    // A new object placed as the main window's object buttons place it (kind 0 button, 1 label, 6 tool web),
    // at (x, y) of the design's window.
    template <class T> T* make(int kind, int x, int y) {
        // The kind must be set before CreateObjectAt, which takes it from the project. The cast is
        // unchecked: T has to be the class that belongs to `kind`.
        project()->NewObjectKind = kind;
        TXFMainDialog* d = project()->MainDialog();
        return static_cast<T*>(project()->CreateObjectAt(d->Left + x, d->Top + y));
    }

    // Types `text` into a field that has the keyboard focus after selecting all of it, as a user does.
    static void type(TPropertyEdit* field, const QString& text) {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        // keyClicks sends nothing for an empty text, which would leave the old text selected but
        // in place; Delete really empties the field.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }
    // Leaves `field` for another control of the editor.
    static void leave(TPropertyEdit* field, QWidget* next) {
        // Fields apply their text on losing the focus, so leaving one that never had it would test
        // nothing. A failed ASSERT here ends this helper but not the calling test.
        ASSERT_TRUE(field->hasFocus());
        next->setFocus(Qt::TabFocusReason);
    }

    // A picture file of w x h.
    QString pictureFile(const QString& name, int w, int h, QColor color = Qt::darkGreen) const {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        const QString path = tempPath(name);
        // Saving under a name used before replaces the picture while its path stays the same,
        // which the test of reading a file again depends on.
        image.save(path, "BMP");
        return path;
    }
};

TEST_F(PropertyFormTest, TheEditorIsTheSecondWindowAndShowsTheSelectedObjectsPage) {
    TPropertyForm* editor = startWithProject();
    EXPECT_EQ(editor->parentWidget(), main());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->size(), QSize(280, 420));
    // New selects the web space: the main web page is shown, and its background alone is held.
    EXPECT_EQ(editor->VisiblePage(), editor->MainWebPanel);
    EXPECT_FALSE(editor->MainWebBG->Picture().isNull());
    EXPECT_TRUE(editor->DialogBG->Picture().isNull());

    TXFToolWeb* web = make<TXFToolWeb>(6, 10, 10);
    TXFHooks* handed = nullptr;
    int hookCalls = 0;
    // Set after the tool web was made, so the count covers just the three selections that follow.
    editor->OnSetHooks = [&](TXFHooks* hooks) {
        handed = hooks;
        ++hookCalls;
    };
    select(project()->MainWeb());
    EXPECT_EQ(handed, project()->MainWeb()->Hooks.get());
    select(web);
    EXPECT_EQ(editor->VisiblePage(), editor->WebPanel);
    EXPECT_EQ(handed, web->Hooks.get());
    EXPECT_TRUE(editor->MainWebBG->Picture().isNull());
    select(project()->MainDialog());
    EXPECT_EQ(editor->VisiblePage(), editor->FormPanel);
    // The main window has no hooks to offer, yet the callback still runs, with null, so that the
    // previous object's hooks are let go. That is the third call.
    EXPECT_EQ(handed, nullptr);
    EXPECT_EQ(hookCalls, 3);

    // Nothing selected: the page stays, every background is released.
    editor->ShowObject(nullptr);
    EXPECT_EQ(editor->VisiblePage(), editor->FormPanel);
    for (TPicturePreview* bg : {editor->DialogBG, editor->MainWebBG, editor->WebBG, editor->OptionsBG})
        EXPECT_TRUE(bg->Picture().isNull());
    EXPECT_EQ(hookCalls, 3);
}

TEST_F(PropertyFormTest, IntegerFieldsApplyWhenLeftAndRepairWhatIsNoNumber) {
    TPropertyForm* editor = startWithProject();
    TXFMainWeb* web = project()->MainWeb();
    select(web);
    // The rows share one field, so each starts from the result of the row before. An empty text
    // becomes 0. "12a" is no number and 9999999999 is above the int limit of 2147483647, so both
    // fall back to the 12 applied earlier. A position may be negative.
    const struct {
        const char* typed;
        const char* shown;
        int top;
    } cases[] = {
        {"77", "77", 77},         {"", "0", 0},        {"12", "12", 12}, {"12a", "12", 12},
        {"9999999999", "12", 12}, {"-40", "-40", -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared for each row because even a row that ends at the old value, such as "12a", must
        // mark the project as modified.
        main()->SetModified(false);
        type(editor->BrowserTopEdit, QString::fromLatin1(c.typed));
        leave(editor->BrowserTopEdit, editor->BrowserLeftEdit);
        EXPECT_EQ(editor->BrowserTopEdit->text(), c.shown);
        EXPECT_EQ(web->Top, c.top);
        EXPECT_TRUE(main()->IsModified());
    }
    // A letter typed after a number is taken back even when more was typed in between.
    type(editor->BrowserTopEdit, "30");
    leave(editor->BrowserTopEdit, editor->BrowserLeftEdit);
    editor->BrowserTopEdit->setFocus();
    // Typed without selecting the text first, unlike type(). The field must return to the last
    // applied 30 and not keep the digits around the letter.
    QTest::keyClicks(editor->BrowserTopEdit, "5x7");
    leave(editor->BrowserTopEdit, editor->BrowserLeftEdit);
    EXPECT_EQ(editor->BrowserTopEdit->text(), "30");
    EXPECT_EQ(web->Top, 30);

    // A check mark applies the page too: the field with the focus is repaired first.
    type(editor->BrowserTopEdit, "8b");
    // The handler is called directly, so the focus stays in the field holding "8b". Applying the
    // page has to repair that text to 30 before it switches the scroll bars off.
    editor->MainWebTriggerClick(editor->MainWebScrollbarsTrigger);
    EXPECT_EQ(editor->BrowserTopEdit->text(), "30");
    EXPECT_EQ(web->Top, 30);
    EXPECT_FALSE(web->ScrollBars);

    // Enter applies and keeps the focus; a size is never negative.
    web->Width = 420;
    // Width was set on the object without the editor knowing; selecting again loads 420 into the
    // field. That is the value the refused -5 returns to, although -40 was accepted as a position
    // above.
    select(web);
    type(editor->BrowserWidthEdit, "-5");
    QTest::keyClick(editor->BrowserWidthEdit, Qt::Key_Return);
    EXPECT_TRUE(editor->BrowserWidthEdit->hasFocus());
    EXPECT_EQ(editor->BrowserWidthEdit->text(), "420");
    EXPECT_EQ(web->Width, 420);
    type(editor->BrowserWidthEdit, "300");
    // Return is the main key and Enter the one on the keypad; both must apply the field.
    QTest::keyClick(editor->BrowserWidthEdit, Qt::Key_Enter);
    EXPECT_EQ(web->Width, 300);
    EXPECT_EQ(main()->Surface()->WebSpace->width(), 300);
}

TEST_F(PropertyFormTest, TheFieldBeingEditedIsAppliedBeforeTheMainWindowSaves) {
    TPropertyForm* editor = startWithProject();
    select(project()->MainWeb());
    // The field is deliberately not left: the focus stays in it, so 123 can reach the object only
    // if saving applies the pending text first.
    type(editor->BrowserHeightEdit, "123");
    // A new project has no file name yet, so Save asks for one and needs this answer waiting.
    DialogSeam::queue(DialogAnswer::saveFile(tempPath("Saved.XF")));
    main()->SaveButClick();
    EXPECT_EQ(project()->MainWeb()->Height, 123);
    EXPECT_TRUE(QString::fromLatin1(readFile(tempPath("Saved.XF"))).contains("Height=123"));
}

TEST_F(PropertyFormTest, RenamingThroughTheNameFieldRewritesReferencesAndRefusesTakenNames) {
    TPropertyForm* editor = startWithProject();
    TXFToolWeb* first = make<TXFToolWeb>(6, 10, 10);
    TXFToolWeb* second = make<TXFToolWeb>(6, 40, 40);
    // Copies, because the objects' own names change below while the old ones are still needed.
    const QString firstName = first->Name, secondName = second->Name;
    TXFButton* button = make<TXFButton>(0, 5, 5);
    // The button refers to the tool web by name, not by pointer, so a rename that missed it would
    // leave it aiming at an object that no longer exists.
    button->Action->Target = secondName;
    main()->SetModified(false);

    select(second);
    type(editor->WebNameEdit, "Browser");
    leave(editor->WebNameEdit, editor->WebStartPageEdit);
    EXPECT_EQ(second->Name, "Browser");
    EXPECT_EQ(project()->FindObject("Browser"), second);
    EXPECT_EQ(button->Action->Target, "Browser");
    EXPECT_TRUE(main()->IsModified());

    // Another object's name in another case: the field shows the old name again, nothing is renamed.
    editor->WebNameEdit->setFocus();
    main()->SetModified(false);
    // Names are compared without regard to case, so the lower-case form still counts as taken.
    // Unlike a repaired number, a refused name leaves the project unmodified.
    type(editor->WebNameEdit, firstName.toLower());
    QTest::keyClick(editor->WebNameEdit, Qt::Key_Return);
    EXPECT_EQ(editor->WebNameEdit->text(), "Browser");
    EXPECT_EQ(second->Name, "Browser");
    EXPECT_EQ(first->Name, firstName);
    EXPECT_FALSE(main()->IsModified());

    // Blanks only are ignored; a leading blank is kept.
    type(editor->WebNameEdit, "   ");
    QTest::keyClick(editor->WebNameEdit, Qt::Key_Return);
    EXPECT_EQ(second->Name, "Browser");
    type(editor->WebNameEdit, " Side");
    QTest::keyClick(editor->WebNameEdit, Qt::Key_Return);
    // The name is stored as typed, without trimming; blanks matter only when there is nothing
    // else.
    EXPECT_EQ(second->Name, " Side");
}

TEST_F(PropertyFormTest, AnIgnoredPanelStaysOnTheScreenToBeBuiltUpAndItsVisibleMarkGoesOff) {
    TPropertyForm* editor = startWithProject();
    project()->NewObjectKind = 5;
    auto* panel = static_cast<TXFPanel*>(project()->CreateObjectAt(60, 60));
    ASSERT_TRUE(panel);
    QWidget* window = main()->Surface()->ControlOf(panel);
    ASSERT_TRUE(window && window->isVisible());
    select(panel);
    ASSERT_TRUE(editor->PanelVisibleTrigger->Checked());

    const int ignore = editor->PanelStyleCombo->findText("Ignore");
    ASSERT_GE(ignore, 0);
    editor->PanelStyleCombo->setCurrentIndex(ignore);
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so the signal is sent by hand.
    emit editor->PanelStyleCombo->activated(ignore);
    EXPECT_EQ(panel->Style, "Ignore");
    EXPECT_TRUE(window->isVisible()) << "the panel is designed like any other";
    EXPECT_FALSE(editor->PanelVisibleTrigger->Checked()) << "the built program leaves it out";
    // Two things are kept apart here: the design window stays on the screen for editing, while the
    // object's own Visible() turns false.
    EXPECT_FALSE(panel->Visible());

    // Objects go onto it after the style was chosen, and it is back after a check.
    project()->NewObjectKind = 0;
    // The point lies 10 pixels inside the panel, so the new button must get the panel as its
    // holder and not the main window.
    TXFFel* button = project()->CreateObjectAt(panel->Left + 10, panel->Top + 10);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Holder(), panel);
    // The same button starts and ends a check. While checking, the ignored panel is hidden as in
    // the built program; the second click must bring its window back.
    main()->CheckButClick();
    ASSERT_EQ(main()->State(), TMainForm::Checking);
    EXPECT_FALSE(window->isVisible());
    main()->CheckButClick();
    EXPECT_EQ(main()->State(), TMainForm::ProjectOpen);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PropertyFormTest, StructureControlsAreGatedOutsideTheMainState) {
    TPropertyForm* editor = startWithProject();
    TXFToolWeb* web = make<TXFToolWeb>(6, 10, 10);
    project()->StoreState(project()->AddState());
    // The state just added is the last in the list; its name is what SetCurrentState takes.
    const QString other = project()->States().back()->Name;

    // Checks all three pages for one state. `main` is true for the main state, where gated
    // controls are enabled and have the normal background; inside the lambda it hides the
    // fixture's main().
    auto check = [&](bool main) {
        const QColor back = main ? kMainStateBack : kOtherStateBack;
        select(project()->MainDialog());
        for (QWidget* w :
             std::initializer_list<QWidget*>{editor->BrowserStartWidthEdit, editor->BrowserStartHeightEdit,
                                             editor->PositionCombo, editor->StartSoundCombo, editor->ExitSoundCombo,
                                             editor->BrowserNormalCombo, editor->BrowserPoppedCombo}) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_EQ(w->isEnabled(), main);
            EXPECT_EQ(w->palette().color(QPalette::Base), back);
        }
        EXPECT_EQ(editor->BrowserStayOnTopTrigger->isEnabled(), main);
        // Not gated: the insets.
        EXPECT_TRUE(editor->BrowserILeftEdit->isEnabled());
        EXPECT_EQ(editor->BrowserILeftEdit->palette().color(QPalette::Base), kMainStateBack);
        select(project()->MainWeb());
        EXPECT_EQ(editor->BrowserStartpageEdit->isEnabled(), main);
        EXPECT_EQ(editor->BrowserUserAgent->palette().color(QPalette::Base), back);
        EXPECT_TRUE(editor->BrowserTopEdit->isEnabled());
        select(web);
        EXPECT_EQ(editor->WebStartPageEdit->isEnabled(), main);
        EXPECT_EQ(editor->WebStartPageEdit->palette().color(QPalette::Base), back);
        // Gating goes by control, not by page: on the tool web page the scroll bar mark is closed
        // outside the main state while the link mark stays open.
        EXPECT_EQ(editor->WebScrollbarsTrigger->isEnabled(), main);
        EXPECT_TRUE(editor->WebLinkTrigger->isEnabled());
    };
    // The other state comes first, so the second run also proves that the controls are opened
    // again and get their colour back.
    project()->SetCurrentState(other);
    check(false);
    project()->SetCurrentState("Main State");
    check(true);
}

TEST_F(PropertyFormTest, ASkinPictureOfTheStartSizeTakesTheStartSizeAlongAndSetsTheMarginsToTheMiddleThird) {
    TPropertyForm* editor = startWithProject();
    TXFMainDialog* d = project()->MainDialog();
    // A new design starts at the size of its skin, so a new skin takes the start size along.
    EXPECT_EQ(QSize(d->Width, d->Height), QSize(480, 360));
    const QString big = pictureFile("big.bmp", 640, 480);
    // The list on the page has the same order as the project's bitmaps, so an index from one
    // serves for the other. The picture is added before select() so that the page can list it.
    project()->Bitmaps.Add(big);
    select(d);
    EXPECT_EQ(editor->BrowserStartWidthEdit->text(), "480");
    main()->SetModified(false);
    editor->BitmapEdit->setCurrentIndex(int(project()->Bitmaps.IndexOf(big)));
    editor->BitmapEditChange();
    EXPECT_EQ(d->Bitmap, big);
    EXPECT_EQ(d->Width, 640);
    EXPECT_EQ(d->Height, 480);
    // The margins are edges, not sizes: a third of 640 x 480 is 213 and 160, two thirds are 427
    // (426.67 rounded) and 320. The field named for the width therefore shows the right edge, 427.
    EXPECT_EQ(main()->Surface()->Insets, (KRect{213, 160, 427, 320}));
    EXPECT_EQ(editor->BrowserIWidthEdit->text(), "427");
    EXPECT_EQ(editor->SizeLabel->text(), "640 x 480");
    EXPECT_EQ(main()->Surface()->size(), QSize(640, 480));
    EXPECT_TRUE(main()->IsModified());

    // A start size of its own stays; the margins are only clamped to the smaller picture.
    d->Width = 500;
    const QString small = pictureFile("small.bmp", 300, 200);
    project()->Bitmaps.Add(small);
    select(d);
    editor->BitmapEdit->setCurrentIndex(int(project()->Bitmaps.IndexOf(small)));
    editor->BitmapEditChange();
    EXPECT_EQ(d->Width, 500);
    EXPECT_EQ(d->Height, 480);
    // In a 300 x 200 picture the right edge is pulled in from 427 to 298 and the bottom from 320
    // to 198, each 2 short of the size. Left 213 and top 160 still fit and stay.
    EXPECT_EQ(main()->Surface()->Insets, (KRect{213, 160, 298, 198}));
}

TEST_F(PropertyFormTest, ThePictureDialogReadsTheSameFileAgainAndMarksTheProjectModified) {
    TPropertyForm* editor = startWithProject();
    TXFMainDialog* d = project()->MainDialog();
    const QString file = pictureFile("skin.bmp", 200, 100);
    DialogSeam::queue(DialogAnswer::openFile(file));
    select(d);
    editor->FormImageClick();
    // No picture chosen before: the dialog starts in the kit's library.
    EXPECT_EQ(DialogSeam::lastShown().folder, kit::KitDir() + "/Library/");
    EXPECT_EQ(d->Bitmap, file);
    EXPECT_EQ(main()->Graphicname(), file);
    EXPECT_GE(project()->Bitmaps.IndexOf(file), 0);
    EXPECT_EQ(editor->BitmapEdit->currentText(), "skin.bmp");

    // The file changes on disk; choosing it again shows the new picture.
    pictureFile("skin.bmp", 320, 240, Qt::blue);
    main()->SetModified(false);
    DialogSeam::queue(DialogAnswer::openFile(file));
    editor->FormImageClick();
    const ShownDialog shown = DialogSeam::lastShown();
    // Now that a picture is set, the dialog opens in its folder with its name filled in.
    EXPECT_EQ(shown.folder, tempPath());
    EXPECT_EQ(shown.defaultText, "skin.bmp");
    EXPECT_EQ(editor->SizeLabel->text(), "320 x 240");
    EXPECT_EQ(main()->Surface()->size(), QSize(320, 240));
    EXPECT_TRUE(main()->IsModified());

    // Cancel changes nothing.
    DialogSeam::queueCancel(DialogKind::OpenFile);
    editor->FormImageClick();
    EXPECT_EQ(d->Bitmap, file);
}

TEST_F(PropertyFormTest, ASoundListWithoutSelectionKeepsThePresentSound) {
    TPropertyForm* editor = startWithProject();
    TXFMainDialog* d = project()->MainDialog();
    d->StartSound = "/elsewhere/start.wav"; // not in the project's sounds
    select(d);
    EXPECT_EQ(editor->StartSoundCombo->currentIndex(), -1);
    EXPECT_EQ(editor->ExitSoundCombo->currentText(), "<NoSound>");
    // Leaving the width field applies the whole page, sound lists included. An index of -1 must
    // then mean "leave the sound as it is", or the start sound would be lost.
    type(editor->BrowserStartWidthEdit, "333");
    leave(editor->BrowserStartWidthEdit, editor->BrowserStartHeightEdit);
    EXPECT_EQ(d->Width, 333);
    EXPECT_EQ(d->StartSound, "/elsewhere/start.wav");
    EXPECT_EQ(d->ExitSound, "<NoSound>");

    // A sound chosen through the open button's dialog is added and selected.
    const QString wave = writeFile("ding.wav", "RIFF");
    DialogSeam::queue(DialogAnswer::openFile(wave));
    editor->StartsoundMouseDown(Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().defaultExtension, "wav");
    EXPECT_EQ(d->StartSound, wave);
    EXPECT_EQ(main()->Soundname(), wave);
    EXPECT_EQ(editor->StartSoundCombo->currentText(), "ding.wav");
    EXPECT_EQ(editor->ExitSoundCombo->currentText(), "<NoSound>");
    // The right button starts at the present sound and leaves the last sound chosen alone.
    main()->SetSoundname("/other/x.wav");
    DialogSeam::queue(DialogAnswer::openFile(wave));
    editor->EndSoundButMouseDown(Qt::RightButton);
    // The exit sound is still "<NoSound>", which names no folder, so the dialog falls back to the
    // kit's library.
    EXPECT_EQ(DialogSeam::lastShown().folder, kit::KitDir() + "/Library/");
    EXPECT_EQ(d->ExitSound, wave);
    EXPECT_EQ(main()->Soundname(), "/other/x.wav");
}

TEST_F(PropertyFormTest, MarginHandlesAndMovesOnTheSurfaceFillThePositionFields) {
    TPropertyForm* editor = startWithProject();
    TCoolBrowser* surface = main()->Surface();
    TXFToolWeb* web = make<TXFToolWeb>(6, 10, 10);
    select(web);
    surface->SetInsets({100, 90, 300, 250});
    main()->SetModified(false);
    // The insets are set first and the moved handle is reported by hand, as after a drag. The
    // margin fields belong to the main window's page, yet they are filled while the tool web's
    // page is showing.
    editor->ControlChanged(surface->RightShape);
    editor->ControlChanged(surface->TopShape);
    EXPECT_EQ(editor->BrowserIWidthEdit->text(), "300");
    EXPECT_EQ(editor->BrowserITopEdit->text(), "90");
    EXPECT_TRUE(main()->IsModified());
    web->Left = 66, web->Width = 150;
    // With null no handle was moved, and the editor reads the position of the selected object
    // again.
    editor->ControlChanged(nullptr);
    EXPECT_EQ(editor->WebLeftEdit->text(), "66");
    EXPECT_EQ(editor->WebWidthEdit->text(), "150");
}

TEST_F(PropertyFormTest, PickedColoursGoToTheSelectedObjectOnly) {
    TPropertyForm* editor = startWithProject();
    TXFMainDialog* d = project()->MainDialog();
    select(d);
    editor->DialogPickButClick();
    EXPECT_TRUE(project()->ColorPicking);
    main()->SetModified(false);
    editor->ColorPicked(main()->Surface(), 0x00FF00);
    EXPECT_EQ(d->InvisibleColor, 0x00FF00);
    EXPECT_EQ(editor->DialodIColorShape->Color(), 0x00FF00u);
    EXPECT_TRUE(main()->IsModified());

    TXFLabel* label = make<TXFLabel>(1, 5, 5);
    select(label);
    main()->SetModified(false);
    // With a label selected, the pick must not reach the main window's invisible colour, and a
    // pick that changes nothing must not mark the project.
    editor->ColorPicked(main()->Surface(), 0x0000FF);
    EXPECT_EQ(d->InvisibleColor, 0x00FF00);
    EXPECT_FALSE(main()->IsModified());

    // A colour box opens the dialog for the left button only.
    select(d);
    editor->DialodIColorShape->OnMouseDown(Qt::RightButton);
    EXPECT_EQ(DialogSeam::shown().size(), 0);
    DialogSeam::queue(DialogAnswer::colourChosen(QColor(0x11, 0x22, 0x33)));
    editor->DialodIColorShape->OnMouseDown(Qt::LeftButton);
    // Colours are stored blue, green, red: 0x11, 0x22, 0x33 becomes 0x332211.
    EXPECT_EQ(d->InvisibleColor, 0x332211);
}

TEST_F(PropertyFormTest, ToolWebMarksExcludeNothingAndAreWrittenInOrder) {
    TPropertyForm* editor = startWithProject();
    TXFToolWeb* web = make<TXFToolWeb>(6, 10, 10);
    web->Alignment.clear();
    select(web);
    for (TFelTrigger* mark : {editor->WebLeftAlign, editor->WebTopAlign, editor->WebRightAlign, editor->WebBottomAlign})
        editor->WebAlignClick(mark);
    // Clicked as left, top, right, bottom but written as top, right, left, bottom: the text
    // follows a fixed order, not the order of the clicks. Clicking a mark again takes it out.
    EXPECT_EQ(web->Alignment, "toprightleftbottom");
    editor->WebAlignClick(editor->WebRightAlign);
    editor->WebAlignClick(editor->WebBottomAlign);
    EXPECT_EQ(web->Alignment, "topleft");
    // Reading is more lenient than writing: capitals and another order are accepted.
    web->Alignment = "BottomRight";
    select(web);
    EXPECT_TRUE(editor->WebBottomAlign->Checked());
    EXPECT_TRUE(editor->WebRightAlign->Checked());
    EXPECT_FALSE(editor->WebTopAlign->Checked());

    // The exclusive pairs of the other pages: the mark not clicked gives way.
    const std::vector<TFelTrigger*> marks = {editor->WebTopAlign, editor->WebRightAlign, editor->WebLeftAlign,
                                             editor->WebBottomAlign};
    TPropertyForm::ShowAlignment(marks, "right");
    // The first flag makes left and right exclude each other: clicking left turns "right" into
    // "left". With the flag off, as below, both stay and the text follows the order of `marks`,
    // giving "rightleft".
    TPropertyForm::AlignClick(editor->WebLeftAlign, marks, true, true);
    EXPECT_EQ(TPropertyForm::AlignmentText(marks), "left");
    TPropertyForm::ShowAlignment(marks, "right");
    TPropertyForm::AlignClick(editor->WebLeftAlign, marks, false, true);
    EXPECT_EQ(TPropertyForm::AlignmentText(marks), "rightleft");
}

TEST_F(PropertyFormTest, TheOptionsPagePassesItsChangesToTheMainWindowWhileShown) {
    TPropertyForm* editor = startWithProject();
    EXPECT_EQ(editor->ShapeColor->Color(), main()->ShapeColor);
    EXPECT_TRUE(editor->MessageSoundsOn->isChecked());
    main()->OptionsButClick();
    EXPECT_EQ(editor->VisiblePage(), editor->OptionsPanel);
    EXPECT_FALSE(editor->OptionsBG->Picture().isNull());

    editor->SoundsOnClick(editor->SoundsOn);
    EXPECT_FALSE(editor->SoundsOn->Checked());
    EXPECT_FALSE(main()->SoundsOn);
    QTest::mouseClick(editor->MessageSoundsOn, Qt::LeftButton);
    EXPECT_FALSE(main()->MessageSoundsOn);
    DialogSeam::queue(DialogAnswer::colourChosen(QColor(0, 0, 255)));
    editor->ShapeColorMouseDown(Qt::LeftButton);
    // Pure blue lands in the highest byte, 0xFF0000, and the pure red chosen below in the lowest,
    // 0x0000FF.
    EXPECT_EQ(main()->ShapeColor, 0xFF0000u);
    EXPECT_EQ(main()->Shape()->Color(), 0xFF0000u);
    DialogSeam::queue(DialogAnswer::colourChosen(QColor(255, 0, 0)));
    editor->HelperColorMouseDown(Qt::LeftButton);
    EXPECT_EQ(main()->HelperColor, 0x0000FFu);
    editor->HelperColorMouseDown(Qt::RightButton);
    // The two left presses opened one dialog each; the right press must not add a third.
    EXPECT_EQ(DialogSeam::shown().size(), 2);

    // Another page shown: the sounds mark still flips but the main window is not told.
    select(project()->MainDialog());
    // The handler flips the mark in any case but passes it on only while the options page is
    // showing, so the mark and the main window now differ.
    editor->SoundsOnClick(editor->SoundsOn);
    EXPECT_TRUE(editor->SoundsOn->Checked());
    EXPECT_FALSE(main()->SoundsOn);
}

TEST_F(PropertyFormTest, TheEditorDocksBelowTheMainWindowAndFollowsIt) {
    TPropertyForm* editor = startWithProject();
    EXPECT_TRUE(editor->Docked);
    main()->move(200, 100);
    // Docked means the same left edge and 150 pixels further down: (200, 100) gives (200, 250),
    // and later (220, 120) gives (220, 270).
    EXPECT_EQ(editor->pos(), QPoint(200, 250));
    // A left press on this background undocks the editor, so the next move of the main window must
    // leave it at (10, 10). The double click docks it again and moves it back at once.
    editor->ButtonBGMouseDown(Qt::LeftButton);
    EXPECT_FALSE(editor->Docked);
    editor->move(10, 10);
    main()->move(220, 120);
    EXPECT_EQ(editor->pos(), QPoint(10, 10));
    editor->sffddfsfDblClick();
    EXPECT_TRUE(editor->Docked);
    EXPECT_EQ(editor->pos(), QPoint(220, 270));

    // The context menu's item keeps the editor above other windows while checked.
    editor->Stayontop1->trigger();
    EXPECT_TRUE(editor->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags are changed, so the editor has to be shown again after the
    // switch.
    EXPECT_TRUE(editor->isVisible());
    editor->Stayontop1->trigger();
    EXPECT_FALSE(editor->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

} // namespace
