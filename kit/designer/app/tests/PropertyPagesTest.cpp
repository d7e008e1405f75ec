// The property editor's button, label, edit and panel pages, driven through their controls on real
// widgets (offscreen), against a design model without a surface.
#include "kit/core/KitDir.h"
#include "kit/designer/DesignerPictures.h"
#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/PropertyForm.h"
#include "kit/skin/KGraphic.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

using namespace kit;
using platform::ui::DialogAnswer;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;

namespace {

// Every test gets its own project and form. The usual course is to create objects in the project,
// select one, work its controls, then compare the object's fields, the text the controls show and
// the count of changes. Objects may be altered directly before `select`, because the form reads
// them when it shows them.
class PropertyPagesTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // The cache is reached through a global function and does not belong to the project, so it
        // is emptied before and after each test. Otherwise a picture read under one path could
        // answer for another test's file.
        MediaCache().Clear();
        project = std::make_unique<TXFBrowser>(DesignerPictures());
        project->KitDir = KitDir();
        // A new state comes with a name of its own, so it is renamed first and only then made
        // current under the new name. The style lists are enabled only while "Main State" is
        // current, and most tests here choose from them.
        project->RenameState(project->AddState()->Name, QStringLiteral("Main State"));
        project->SetCurrentState(QStringLiteral("Main State"));
        form = std::make_unique<TPropertyForm>();
        form->SetKitDir(KitDir());
        form->SetProject(project.get());
        // Counts calls, so a test can tell one change from two as well as from none.
        form->OnModified = [this] { ++modified; };
        form->show();
        form->activateWindow();
        // Qt gives keyboard focus only within the active window, and the tests depend on fields
        // gaining and losing it. If the window is not active within 30 seconds, the assertion
        // fails here and the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 30000));
    }
    void TearDown() override {
        // The form holds a plain pointer to the project, so it has to go first.
        form.reset();
        project.reset();
        MediaCache().Clear();
        OrvelTest::TearDown();
    }

    // A picture file of the given size.
    QString pictureFile(const QString& name, int width, int height, const QColor& colour = QColor(10, 200, 30)) {
        // Writing a name a second time replaces the file under the same path. The tests that
        // choose a picture again use this to change its size on disk.
        QDir().mkpath(tempPath(QStringLiteral("pictures")));
        const QString path = tempPath(QStringLiteral("pictures/") + name);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        // An `ASSERT_` macro cannot be used in a function that returns a value, so a failed save
        // is reported and the path is still returned.
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }

    // Selects the object as a press on the surface does (the editor's field loses the focus without
    // being applied) and lets the editor show it.
    void select(TXFFel* object) {
        // The focus is dropped while the old object is still selected. The project's selection
        // then changes before the form shows the object, since an apply for an object that is no
        // longer selected writes nothing.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        project->SelectObject(object);
        form->ShowObject(object);
        // Reset last, so that anything counted during the switch is forgotten and a test's
        // expected count starts from this selection.
        modified = 0;
    }
    // Enters the field, types `text` over its text, presses Enter and lets the focus go.
    static void type(TPropertyEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        // Typing an empty text sends no keys at all, so this Delete is what empties the field for
        // `type(field, "")`.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        field->clearFocus();
    }
    // Enters the field and types `text` after what it holds, then presses Enter.
    static void append(TPropertyEdit* field, const QString& text) {
        field->setFocus();
        // Moves the cursor to the end without selecting, so the old text stays: "12" followed by
        // "a" gives "12a".
        field->end(false);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        field->clearFocus();
    }
    // Gives the object a name in the project.
    void name(TXFFel* object, const QString& text) {
        // The object's own name and the project's register are separate, and both are set here.
        // Lookups by name, as with `FindObject`, go through the project.
        object->SetName(text);
        project->RegisterObject(text, object);
    }
    // The point must not be (0, 0): QTest takes a null point to mean the middle of the widget.
    static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(1, 1)); }
    // Picks an entry the way a user does. The text must match an entry exactly. If it does not,
    // the assertion leaves only this helper and the calling test runs on with the list unchanged.
    static void choose(TPropertyCombo* list, const QString& text) {
        const int entry = list->findText(text);
        ASSERT_GE(entry, 0) << text.toStdString();
        list->setCurrentIndex(entry);
        // Setting the index from code does not emit `activated`, which Qt keeps for choices made
        // by the user, so it is sent by hand.
        emit list->activated(entry);
    }

    // Declared before the form, so that implicit destruction, which runs in reverse order, also
    // takes the form first.
    std::unique_ptr<TXFBrowser> project;
    std::unique_ptr<TPropertyForm> form;
    // Changes reported since the last `select`.
    int modified = 0;
};

// Goes through the four kinds of object in turn. Each `select` must bring up the page for that
// kind and sets the count back to zero, so each expected number covers one object only.
TEST_F(PropertyPagesTest, EachPageWritesItsFieldsIntoItsObjectAndMarksTheProjectModified) {
    TXFButton* button = project->CreateButton(10, 20);
    select(button);
    EXPECT_EQ(form->VisiblePage(), form->ButtonPanel);
    // The create calls take left before top, so the 20 is the top.
    EXPECT_EQ(form->ButtonTopedit->text(), "20");
    type(form->ButtonTopedit, "33");
    type(form->ButtonLeftEdit, "-4");
    EXPECT_EQ(button->Top, 33);
    EXPECT_EQ(button->Left, -4);
    EXPECT_EQ(modified, 2);
    // The hint is written while it is typed.
    form->ButtonHintEdit->setFocus();
    // No Enter follows and the focus stays in the field, so the hint can only have arrived through
    // the typing itself.
    QTest::keyClicks(form->ButtonHintEdit, "Go");
    EXPECT_EQ(button->Hint, "Go");

    TXFLabel* label = project->CreateLabel(5, 6);
    select(label);
    EXPECT_EQ(form->VisiblePage(), form->LabelPanel);
    type(form->LabelWidthEdit, "120");
    type(form->LabelTopEdit, "7");
    EXPECT_EQ(label->Width, 120);
    EXPECT_EQ(label->Top, 7);
    EXPECT_EQ(modified, 2);

    // The edit page's apply marks the project modified too.
    TXFEdit* edit = project->CreateEdit(1, 2);
    select(edit);
    EXPECT_EQ(form->VisiblePage(), form->EditPanel);
    type(form->EditWidthEdit, "150");
    choose(form->EditStyleCombo, "Registry Buffered");
    EXPECT_EQ(edit->Width, 150);
    EXPECT_EQ(edit->Style, "Registry Buffered");
    // One for the width and one for the style. The click on the 3D mark comes after this check and
    // is not in the number.
    EXPECT_EQ(modified, 2);
    click(form->EditThreeDTrigger);
    EXPECT_FALSE(edit->ThreeD);
    EXPECT_EQ(edit->Height, 15 + 4) << "the height follows the font and the style";

    TXFPanel* panel = project->CreatePanel(300, 200);
    select(panel);
    EXPECT_EQ(form->VisiblePage(), form->PanelPanel);
    type(form->PanelLeftEdit, "310");
    type(form->PanelTopEdit, "220");
    choose(form->PanelStyleCombo, "Menu");
    EXPECT_EQ(panel->Left, 310);
    EXPECT_EQ(panel->Top, 220);
    EXPECT_EQ(panel->Style, "Menu");
    EXPECT_EQ(modified, 3);
}

TEST_F(PropertyPagesTest, IntegerFieldsTakeEmptyAsZeroAndRevertWhatIsNoNumber) {
    TXFButton* button = project->CreateButton(0, 0);
    TXFLabel* label = project->CreateLabel(0, 0);
    TXFEdit* edit = project->CreateEdit(0, 0);
    TXFPanel* panel = project->CreatePanel(0, 0);
    // Ties a field to the object it edits and to a way of reading the number behind it. The value
    // is a function because it is read again after every entry.
    struct Case {
        TXFFel* object;
        TPropertyEdit* field;
        std::function<int()> value;
    };
    const std::vector<Case> cases = {
        {button, form->ButtonTopedit, [&] { return button->Top; }},
        {button, form->ButtonLeftEdit, [&] { return button->Left; }},
        {label, form->LabelTopEdit, [&] { return label->Top; }},
        {label, form->LabelLeftEdit, [&] { return label->Left; }},
        {label, form->LabelWidthEdit, [&] { return label->Width; }},
        {edit, form->EditTopEdit, [&] { return edit->Top; }},
        {edit, form->EditLeftEdit, [&] { return edit->Left; }},
        {edit, form->EditWidthEdit, [&] { return edit->Width; }},
        {panel, form->PanelLeftEdit, [&] { return panel->Left; }},
        {panel, form->PanelTopEdit, [&] { return panel->Top; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        select(c.object);
        type(c.field, "12");
        EXPECT_EQ(c.value(), 12);
        type(c.field, "");
        EXPECT_EQ(c.field->text(), "0");
        EXPECT_EQ(c.value(), 0);
        // The field stood at 0 after the empty entry. Putting 12 back lets the next checks tell a
        // revert to the last good value from a fall to zero.
        type(c.field, "12");
        append(c.field, "a");
        EXPECT_EQ(c.field->text(), "12");
        EXPECT_EQ(c.value(), 12);
        // Twelve digits make no number a field takes.
        append(c.field, "9999999999");
        // The field held "129999999999", far above 2147483647, the largest 32-bit integer. It goes
        // back to 12 and is not cut down to some other number.
        EXPECT_EQ(c.field->text(), "12");
        EXPECT_EQ(c.value(), 12);
        // Positions may be negative, sizes may not.
        type(c.field, "-5");
        // The kind of field is told from its object name, so a new size field added to the cases
        // needs "Width" in its name or must be handled here. After "-5" a width keeps its 12,
        // while a top or left becomes -5.
        const bool size = c.field->objectName().contains("Width");
        EXPECT_EQ(c.value(), size ? 12 : -5);
        EXPECT_EQ(c.field->text(), size ? "12" : "-5");
    }
}

TEST_F(PropertyPagesTest, LeavingAFieldForAnotherControlAppliesIt) {
    TXFLabel* label = project->CreateLabel(0, 0);
    select(label);
    form->LabelTopEdit->setFocus();
    // With the old text selected, the first key replaces it, so the field holds just "41".
    form->LabelTopEdit->selectAll();
    QTest::keyClicks(form->LabelTopEdit, "41");
    EXPECT_EQ(label->Top, 0) << "typed values wait for the field to be left";
    // Moving the focus is the only trigger here, as Enter is never pressed. It applies the field
    // being left, once.
    form->LabelLeftEdit->setFocus();
    EXPECT_EQ(label->Top, 41);
    EXPECT_EQ(modified, 1);
}

// On every page top and bottom exclude each other. Left and right do so for buttons and panels,
// but labels and edits may carry both, which gives "rightleft".
TEST_F(PropertyPagesTest, AlignmentMarksFollowTheExclusionRulesOfEachPage) {
    TXFButton* button = project->CreateButton(0, 0);
    TXFLabel* label = project->CreateLabel(0, 0);
    TXFEdit* edit = project->CreateEdit(0, 0);
    TXFPanel* panel = project->CreatePanel(0, 0);
    struct Marks {
        // The order matters, because the four sets below are filled by position: top, right, left,
        // bottom.
        TFelTrigger *top, *right, *left, *bottom;
    };
    const Marks buttonMarks{form->ButtonTopAlign, form->ButtonRightAlign, form->ButtonLeftAlign,
                            form->ButtonBottomAlign};
    const Marks labelMarks{form->LabelTopAlign, form->LabelRightAlign, form->LabelLeftAlign, form->LabelBottomAlign};
    const Marks editMarks{form->EditTopAlign, form->EditRightAlign, form->EditLeftAlign, form->EditBottomAlign};
    const Marks panelMarks{form->PanelTopAlign, form->PanelRightAlign, form->PanelLeftAlign, form->PanelBottomAlign};
    // `Alignment` is read through each concrete type, so the kind decides the cast. Whatever is
    // not a button, label or edit is taken for a panel, so a further kind would need a case of its
    // own here and in `setAlignment`.
    auto alignmentOf = [&](TXFFel* o) -> QString {
        switch (o->Kind()) {
        case XFKind::Button:
            return static_cast<TXFButton*>(o)->Alignment;
        case XFKind::Label:
            return static_cast<TXFLabel*>(o)->Alignment;
        case XFKind::Edit:
            return static_cast<TXFEdit*>(o)->Alignment;
        default:
            return static_cast<TXFPanel*>(o)->Alignment;
        }
    };
    auto setAlignment = [&](TXFFel* o, const QString& text) {
        switch (o->Kind()) {
        case XFKind::Button:
            static_cast<TXFButton*>(o)->Alignment = text;
            break;
        case XFKind::Label:
            static_cast<TXFLabel*>(o)->Alignment = text;
            break;
        case XFKind::Edit:
            static_cast<TXFEdit*>(o)->Alignment = text;
            break;
        default:
            static_cast<TXFPanel*>(o)->Alignment = text;
            break;
        }
    };
    struct Case {
        TXFFel* object;
        Marks marks;
        QString stored;
        QString clicks; // t r l b
        QString written;
    };
    // The words are written in a fixed order, whatever the order of the clicks: "lt" and "tl" both
    // give "topleft". For the panel that starts with "bottom", the click on top removes bottom and
    // the click on right adds right, giving "topright". A click on a mark already set clears it,
    // so "left" becomes empty.
    const std::vector<Case> cases = {
        {button, buttonMarks, "right", "l", "left"},
        {button, buttonMarks, "", "lt", "topleft"},
        {button, buttonMarks, "", "tl", "topleft"},
        {button, buttonMarks, "top", "b", "bottom"},
        {panel, panelMarks, "right", "l", "left"},
        {panel, panelMarks, "bottom", "tr", "topright"},
        {label, labelMarks, "right", "l", "rightleft"},
        {label, labelMarks, "top", "b", "bottom"},
        {edit, editMarks, "right", "l", "rightleft"},
        {edit, editMarks, "bottom", "t", "top"},
        {edit, editMarks, "left", "l", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.marks.top->objectName() + " " + c.stored + " " + c.clicks).toStdString());
        // Stored before the selection, because the marks take their starting state from the object
        // when it is shown.
        setAlignment(c.object, c.stored);
        select(c.object);
        for (const QChar mark : c.clicks) {
            click(mark == 't'   ? c.marks.top
                  : mark == 'r' ? c.marks.right
                  : mark == 'l' ? c.marks.left
                                : c.marks.bottom);
        }
        EXPECT_EQ(alignmentOf(c.object), c.written);
        // None of the four words is part of another, so a plain search tells which marks should be
        // set.
        EXPECT_EQ(c.marks.top->Checked(), c.written.contains("top"));
        EXPECT_EQ(c.marks.right->Checked(), c.written.contains("right"));
        EXPECT_EQ(c.marks.left->Checked(), c.written.contains("left"));
        EXPECT_EQ(c.marks.bottom->Checked(), c.written.contains("bottom"));
        // The number of clicks differs between cases, so only the presence of a change is checked.
        EXPECT_GT(modified, 0);
    }

    // A stored text shows its words whatever their case, exclusive or not.
    button->Alignment = "TOPbottomLeft";
    select(button);
    EXPECT_TRUE(form->ButtonTopAlign->Checked());
    EXPECT_TRUE(form->ButtonBottomAlign->Checked());
    EXPECT_TRUE(form->ButtonLeftAlign->Checked());
    EXPECT_FALSE(form->ButtonRightAlign->Checked());
}

TEST_F(PropertyPagesTest, AClickOnAnotherLookShowsItAndAClickOnTheShownLookChoosesItsPicture) {
    const QString mask = pictureFile("Mask.bmp", 40, 20);
    const QString touched = pictureFile("Touched.bmp", 42, 22);
    project->Bitmaps.Add(mask);
    TXFButton* button = project->CreateButton(0, 0);
    // Looks are numbered 0 for Mask, 1 for Touched and 2 for Pressed, and `View` holds the number
    // of the one shown.
    button->SetLook(0, mask);
    button->SetLook(2, touched);
    select(button);
    EXPECT_EQ(form->ButtonMaskCombo->Value(), "Mask.bmp");
    EXPECT_EQ(form->ButtonMaskLabel->text(), "40 x 20");
    EXPECT_EQ(form->ButtonPressedLabel->text(), "42 x 22");

    click(form->ButtonTouchedImage);
    EXPECT_EQ(button->View, 1);
    EXPECT_TRUE(DialogSeam::shown().isEmpty()) << "the first click only switches the look";
    EXPECT_EQ(modified, 0);
    // The frame reaches 2 pixels beyond the image at the left and top and 3 at the right and
    // bottom. An image at (10, 10) of 50 by 50 is framed from (8, 8) with 55 by 55.
    EXPECT_EQ(form->ButtonViewShape->geometry(), form->ButtonTouchedImage->geometry().adjusted(-2, -2, 3, 3));
    EXPECT_EQ(form->ButtonMaskCombo->currentIndex(), -1) << "the Touched look has no picture yet";

    // The answer has to be waiting before the click, because the dialog is opened and answered
    // while the click is handled.
    DialogSeam::queue(DialogAnswer::openFile(touched));
    click(form->ButtonTouchedImage);
    EXPECT_EQ(DialogSeam::lastShown().kind, DialogKind::OpenFile);
    EXPECT_EQ(button->Touched, touched);
    EXPECT_EQ(button->Mask, mask);
    EXPECT_EQ(button->Width, 42);
    // A file picked in the dialog also joins the project's pictures, which lets the list name it.
    EXPECT_GE(project->Bitmaps.IndexOf(touched), 0);
    EXPECT_EQ(form->ButtonMaskCombo->Value(), "Touched.bmp");
    EXPECT_EQ(form->ButtonTouchedLabel->text(), "42 x 22");
    EXPECT_EQ(modified, 1) << "a picture chosen through the dialog is a change";

    // The same file, changed on disk, chosen again is read again.
    pictureFile("Touched.bmp", 50, 30);
    DialogSeam::queue(DialogAnswer::openFile(touched));
    click(form->ButtonTouchedImage);
    EXPECT_EQ(button->Width, 50);
    EXPECT_EQ(form->ButtonMaskLabel->text(), "50 x 30");

    // A cancelled dialog changes nothing.
    DialogSeam::queueCancel(DialogKind::OpenFile);
    click(form->ButtonTouchedImage);
    EXPECT_EQ(button->Touched, touched);
    // The two pictures chosen count, the second although its path was unchanged. The cancelled
    // dialog adds nothing.
    EXPECT_EQ(modified, 2);
}

TEST_F(PropertyPagesTest, ThePictureListChangesThePictureOfTheShownLook) {
    const QString mask = pictureFile("Mask.bmp", 40, 20);
    const QString other = pictureFile("Other.bmp", 30, 10);
    project->Bitmaps.Add(mask);
    project->Bitmaps.Add(other);
    TXFButton* button = project->CreateButton(0, 0);
    button->SetLook(0, mask);
    // Set on the object before it is shown, so the page opens with the Pressed look framed.
    button->View = 2;
    select(button);
    // After showing, the list stands for the Mask picture; the shown look is Pressed.
    EXPECT_EQ(form->ButtonMaskCombo->Value(), "Mask.bmp");
    EXPECT_EQ(form->ButtonViewShape->geometry(), form->ButtonPressedImage->geometry().adjusted(-2, -2, 3, 3));
    choose(form->ButtonMaskCombo, "Other.bmp");
    EXPECT_EQ(button->Pressed, other);
    EXPECT_EQ(button->Mask, mask);
    EXPECT_EQ(form->ButtonMaskLabel->text(), "30 x 10");
    EXPECT_EQ(modified, 1);
}

TEST_F(PropertyPagesTest, TheCommandListFollowsTheTargetAndTheParameterFieldTheCommand) {
    TXFPanel* panel = project->CreatePanel(0, 0);
    name(panel, "Panel1");
    form->ButtonTargetCombo->SetItems({"Main Web", "Main Dialog", panel->Name});
    // The names were handed over with "Main Web" first; the list keeps them sorted.
    EXPECT_EQ(form->ButtonTargetCombo->Items(), (QStringList{"Main Dialog", "Main Web", panel->Name}));

    TXFButton* back = project->CreateButton(0, 0);
    back->Action->Target = "main web"; // looked up ignoring case
    back->Action->Command = "Back";
    select(back);
    EXPECT_EQ(form->ButtonTargetCombo->Value(), "Main Web");
    EXPECT_EQ(form->ButtonActionCombo->Value(), "Back");
    // The parameter field depends on the command: "Back" leaves it disabled and "Navigate to
    // Target" enables it.
    EXPECT_FALSE(form->ButtonParamEdit->isEnabled());
    choose(form->ButtonActionCombo, "Navigate to Target");
    EXPECT_TRUE(form->ButtonParamEdit->isEnabled());
    EXPECT_EQ(back->Action->Command, "Navigate to Target");
    form->ButtonParamEdit->setFocus();
    QTest::keyClicks(form->ButtonParamEdit, "http://x/");
    EXPECT_EQ(back->Action->Parameter, "http://x/");
    choose(form->ButtonActionCombo, "Back");
    choose(form->ButtonTargetCombo, panel->Name);
    // Choosing a target refills the command list with what that target offers. The chosen command
    // survives only if the new list has it too.
    EXPECT_EQ(form->ButtonActionCombo->Items(), (QStringList{"Hide", "Move", "Show"}));
    EXPECT_EQ(back->Action->Target, panel->Name);
    EXPECT_EQ(back->Action->Command, "") << "a panel has no Back";

    TXFButton* move = project->CreateButton(0, 0);
    move->Action->Target = "Main Dialog";
    move->Action->Command = "Move";
    select(move);
    choose(form->ButtonTargetCombo, panel->Name);
    // Both the dialog and the panel offer "Move", so it is kept, and the whole switch counts as a
    // single change.
    EXPECT_EQ(move->Action->Command, "Move");
    EXPECT_EQ(modified, 1);

    // A stored command that the target does not offer shows nothing, and the next apply drops it.
    TXFButton* silent = project->CreateButton(0, 0);
    silent->Action->Target = "Main Web";
    silent->Action->Command = "Navigate Silent";
    select(silent);
    EXPECT_EQ(form->ButtonActionCombo->currentIndex(), -1);
    EXPECT_FALSE(form->ButtonParamEdit->isEnabled());
    // An apply writes the page as a whole, not just the field that was edited. Entering a top is
    // therefore enough to store the empty choice of the command list.
    type(form->ButtonTopedit, "1");
    EXPECT_EQ(silent->Action->Command, "");
}

TEST_F(PropertyPagesTest, TheLabelTextFieldIsEnabledExactlyForCustomText) {
    TXFLabel* label = project->CreateLabel(0, 0);
    select(label);
    EXPECT_EQ(form->LabelStyleCombo->Value(), "Page Title");
    EXPECT_EQ(form->LabelStyleCombo->Items(), (QStringList{"Page Title", "Custom Text", "Status"}));
    EXPECT_FALSE(form->LabelTextEdit->isEnabled());
    choose(form->LabelStyleCombo, "Custom Text");
    EXPECT_EQ(label->Style, "Custom Text");
    EXPECT_TRUE(form->LabelTextEdit->isEnabled());
    form->LabelTextEdit->setFocus();
    form->LabelTextEdit->selectAll();
    QTest::keyClicks(form->LabelTextEdit, "Welcome");
    EXPECT_EQ(label->Text, "Welcome") << "the text is written while it is typed";
    choose(form->LabelStyleCombo, "Status");
    EXPECT_FALSE(form->LabelTextEdit->isEnabled());

    label->Style = "custom text"; // selected ignoring case, but the field wants the exact style
    select(label);
    EXPECT_EQ(label->Style, "custom text") << "showing writes nothing";
    EXPECT_EQ(form->LabelStyleCombo->Value(), "Custom Text");
    EXPECT_FALSE(form->LabelTextEdit->isEnabled());
}

TEST_F(PropertyPagesTest, AnIgnoredPanelShowsItsVisibleMarkUncheckedAndListsMatchIgnoringCase) {
    TXFPanel* panel = project->CreatePanel(0, 0);
    panel->VisibleFlag = true;
    panel->SetStyle("Ignore");
    select(panel);
    // The style overrides the flag in what is shown: the flag is true, yet the mark is clear. The
    // first click therefore sets the mark and writes true, and the second writes false.
    EXPECT_FALSE(form->PanelVisibleTrigger->Checked());
    click(form->PanelVisibleTrigger);
    EXPECT_TRUE(panel->VisibleFlag);
    click(form->PanelVisibleTrigger);
    EXPECT_FALSE(panel->VisibleFlag);

    panel->SetStyle("Free and stay on top");
    select(panel);
    EXPECT_EQ(form->PanelStyleCombo->Value(), "Free and Stay on Top");
    EXPECT_EQ(form->PanelStyleCombo->Items(),
              (QStringList{"Free", "Free and Stay on Top", "Ignore", "Menu", "Relative"}));
    type(form->PanelTopEdit, "5");
    // Only the top was entered, but the apply also writes the style, now in the list's own
    // spelling.
    EXPECT_EQ(panel->Style, "Free and Stay on Top");
    EXPECT_TRUE(panel->StayOnTop);
}

TEST_F(PropertyPagesTest, ASoundThatIsNotInTheListStaysTheButtonsSound) {
    const QString known = tempPath("known.wav");
    project->Sounds.Add(known);
    TXFButton* button = project->CreateButton(0, 0);
    button->Sound = tempPath("elsewhere.wav");
    select(button);
    EXPECT_EQ(form->ButtonSoundCombo->Items(), (QStringList{"<NoSound>", "known.wav"}));
    // Nothing is selected for an unknown sound, and an apply in that state leaves the button's
    // sound alone. The command list differs here: there, no selection clears the stored command.
    EXPECT_EQ(form->ButtonSoundCombo->currentIndex(), -1);
    type(form->ButtonTopedit, "9");
    EXPECT_EQ(button->Top, 9);
    EXPECT_EQ(button->Sound, tempPath("elsewhere.wav"));
    choose(form->ButtonSoundCombo, "known.wav");
    // The list shows bare file names, while the button gets the full path of the project's entry.
    EXPECT_EQ(button->Sound, known);
}

TEST_F(PropertyPagesTest, ThePanelPictureComesFromTheListOrTheDialogAndTheSameFileIsReadAgain) {
    const QString skin = pictureFile("Skin.bmp", 120, 80);
    const QString other = pictureFile("Other.bmp", 60, 40);
    // Only this picture is known to the project beforehand. "Skin.bmp" can appear in the list only
    // by way of the dialog.
    project->Bitmaps.Add(other);
    TXFPanel* panel = project->CreatePanel(0, 0);
    select(panel);
    choose(form->PanelFilenameCombo, "Other.bmp");
    EXPECT_EQ(panel->Bitmap, other);
    EXPECT_EQ(panel->Width, 60);
    EXPECT_EQ(modified, 1);

    DialogSeam::queue(DialogAnswer::openFile(skin));
    click(form->PanelImage);
    EXPECT_EQ(panel->Bitmap, skin);
    EXPECT_EQ(panel->Width, 120);
    EXPECT_EQ(form->PanelFilenameCombo->Value(), "Skin.bmp");
    EXPECT_EQ(modified, 2) << "a picture chosen through the dialog is a change";

    // Overwrites the file under the path the panel already holds. Choosing it again must bring the
    // new size to the panel and the new picture to the page.
    pictureFile("Skin.bmp", 130, 90);
    DialogSeam::queue(DialogAnswer::openFile(skin));
    click(form->PanelImage);
    EXPECT_EQ(panel->Width, 130);
    EXPECT_EQ(panel->Height, 90);
    EXPECT_EQ(form->PanelImage->Picture().size(), QSize(130, 90));
}

TEST_F(PropertyPagesTest, AFontChosenForALabelGivesItTheFontsHeightAndKeepsItsWidth) {
    TXFLabel* label = project->CreateLabel(0, 0);
    label->Width = 90;
    select(label);
    QFont big(QStringLiteral("Liberation Serif"));
    big.setPixelSize(24);
    big.setBold(true);
    DialogSeam::queue(DialogAnswer::fontChosen(big));
    click(form->LabelFontLabel);
    EXPECT_EQ(label->Font.Name, "Liberation Serif");
    // The pixel size is stored as a negative height, so 24 becomes -24.
    EXPECT_EQ(label->Font.Height, -24);
    EXPECT_TRUE(label->Font.Bold);
    EXPECT_EQ(label->Width, 90);
    // The exact height depends on the metrics of the installed font, so only the lower bound is
    // checked.
    EXPECT_GE(label->Height, 24);
    EXPECT_EQ(form->LabelFontLabel->font().pixelSize(), 24);
    EXPECT_EQ(modified, 1);

    DialogSeam::queueCancel(DialogKind::Font);
    // A scroll area receives its mouse events on the viewport, so the click is sent there and not
    // to the box.
    click(form->ScrollBox2->viewport());
    EXPECT_EQ(label->Font.Height, -24);
    EXPECT_EQ(modified, 1);

    TXFEdit* edit = project->CreateEdit(0, 0);
    select(edit);
    // The same font object is used again and stays bold; only its size changes.
    big.setPixelSize(14);
    DialogSeam::queue(DialogAnswer::fontChosen(big));
    click(form->EditFontLabel);
    EXPECT_EQ(edit->Font.Height, -14);
    EXPECT_EQ(edit->Height, 20 + 4);
    EXPECT_EQ(modified, 1);
}

TEST_F(PropertyPagesTest, ColourBoxesSetTheirPropertyOnALeftPressOnly) {
    TXFLabel* label = project->CreateLabel(0, 0);
    select(label);
    QTest::mouseClick(form->LabelColorShape, Qt::RightButton, {}, QPoint(1, 1));
    // No answer was queued for the right click, and none is needed as long as no dialog opens.
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    DialogSeam::queue(DialogAnswer::colourChosen(QColor(0x11, 0x22, 0x33)));
    click(form->LabelColorShape);
    // Colours are stored with red in the lowest byte and blue in the highest: red 0x11, green 0x22
    // and blue 0x33 give 0x332211.
    EXPECT_EQ(label->Color, 0x332211);
    EXPECT_EQ(form->LabelFontLabel->palette().color(QPalette::Window), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(modified, 1);

    TXFButton* button = project->CreateButton(0, 0);
    select(button);
    DialogSeam::queue(DialogAnswer::colourChosen(QColor(255, 0, 255)));
    click(form->ButtonIColorShape);
    EXPECT_EQ(button->InvisibleColor, 0xFF00FF);
    TXFPanel* panel = project->CreatePanel(0, 0);
    select(panel);
    DialogSeam::queue(DialogAnswer::colourChosen(QColor(0, 0, 255)));
    click(form->PanelIColorShape);
    // Pure blue shows the byte order, which the magenta above cannot, since it reads the same both
    // ways.
    EXPECT_EQ(panel->InvisibleColor, 0xFF0000);
    TXFEdit* edit = project->CreateEdit(0, 0);
    select(edit);
    DialogSeam::queueCancel(DialogKind::Colour);
    click(form->EditColorShape);
    // 16777215 is 0xFFFFFF, white, which the new edit already had; the cancelled dialog leaves it.
    EXPECT_EQ(edit->Color, 16777215);
    EXPECT_EQ(modified, 0);
}

TEST_F(PropertyPagesTest, AnApplyAfterTheSelectionMovedOnWritesNothing) {
    TXFLabel* label = project->CreateLabel(3, 4);
    TXFButton* button = project->CreateButton(5, 6);
    select(label);
    form->LabelTopEdit->SetValue("99");
    // Only the project's selection moves. The form is not told to show the button, so its label
    // page still holds the typed 99.
    project->SelectObject(button);
    // Called directly to stand for a late exit from the field. The selected object is no longer a
    // label, so neither the label nor the count may change.
    form->LabelEditExit();
    EXPECT_EQ(label->Top, 4);
    EXPECT_EQ(modified, 0);
}

} // namespace

namespace {

TEST_F(PropertyPagesTest, TheStyleListsAreGatedOutsideTheMainState) {
    TXFLabel* label = project->CreateLabel(0, 0);
    TXFEdit* edit = project->CreateEdit(0, 0);
    TXFPanel* panel = project->CreatePanel(0, 0);
    TXFButton* button = project->CreateButton(0, 0);
    const std::vector<std::pair<TXFFel*, TPropertyCombo*>> gated = {
        {label, form->LabelStyleCombo}, {edit, form->EditStyleCombo}, {panel, form->PanelStyleCombo}};
    // The added state keeps the name it was given, which is enough to differ from "Main State".
    const QString night = project->AddState()->Name;
    // The other state comes first, so the second round also shows that the same form enables its
    // lists again and restores their background.
    for (const auto& [state, enabled, back] :
         {std::tuple{night, false, QColor(0xE3, 0xE3, 0xE3)},
          std::tuple{QStringLiteral("Main State"), true, QColor(0x00, 0x40, 0x80)}}) {
        // The state changes before the objects are selected, so that each page is shown under the
        // new state.
        project->SetCurrentState(state);
        for (const auto& [object, list] : gated) {
            SCOPED_TRACE((state + " " + list->objectName()).toStdString());
            select(object);
            EXPECT_EQ(list->isEnabled(), enabled);
            EXPECT_EQ(list->palette().color(QPalette::Base), back);
        }
        // Nothing of the button page is gated.
        select(button);
        // The parameter field is left out because its command decides whether it is enabled, and
        // this button has no command that takes a parameter.
        for (QWidget* control : form->ButtonPanel->findChildren<QWidget*>())
            EXPECT_TRUE(control->isEnabled() || control == form->ButtonParamEdit)
                << control->objectName().toStdString();
    }
}

TEST_F(PropertyPagesTest, TheNameFieldsRenameAndRefuseANameTakenInAnotherCase) {
    TXFButton* button = project->CreateButton(0, 0);
    TXFLabel* label = project->CreateLabel(0, 0);
    TXFEdit* edit = project->CreateEdit(0, 0);
    TXFPanel* panel = project->CreatePanel(0, 0);
    name(button, "Button1");
    name(label, "Label1");
    name(edit, "Edit1");
    name(panel, "Panel1");
    // This button holds the name the others will try to take, and its action points at the panel
    // so that a rename can be followed.
    TXFButton* user = project->CreateButton(0, 0);
    name(user, "Button2");
    user->Action->Target = "Panel1";
    for (const auto& [object, field] : std::vector<std::pair<TXFFel*, TPropertyEdit*>>{{button, form->ButtonNameEdit},
                                                                                       {label, form->LabelNameEdit},
                                                                                       {edit, form->EditNameEdit},
                                                                                       {panel, form->PanelNameEdit}}) {
        SCOPED_TRACE(field->objectName().toStdString());
        // A copy, because the object's name changes further down and the old one is still needed
        // to build the new name.
        const QString old = object->Name;
        select(object);
        // Differs from "Button2" only in case and is still refused, whatever the kind of object.
        // The field goes back to the old name.
        type(field, "button2");
        EXPECT_EQ(object->Name, old);
        EXPECT_EQ(field->text(), old);
        type(field, "New" + old);
        EXPECT_EQ(object->Name, "New" + old);
        // The project has to find the object under its new name, so changing the object's own name
        // alone would not pass.
        EXPECT_EQ(project->FindObject("New" + old), object);
    }
    EXPECT_EQ(user->Action->Target, "NewPanel1") << "references follow the rename";
}

} // namespace
