/*
 * Drives the designer's selector, its list of object states and the Object menu through a running
 * main window, then checks the widgets, the project and the surface against each other. A test
 * starts the window, usually with a new project, acts by emitting button signals or sending mouse
 * and key events, and reads the outcome back from several places, since one change has to reach
 * them all. Answers for dialogs are queued before the action that opens the dialog, and the
 * modified flag is cleared before a step whose effect on it is checked. ObjectMenuTest builds on
 * the first fixture and uses its helpers.
 */
#include "kit/designer/app/SelectForm.h"
#include "kit/designer/app/HookingForm.h"
#include "kit/designer/app/ObjectMenuForm.h"
#include "kit/designer/app/PropertyControls.h"
#include "kit/designer/app/PropertyForm.h"
#include "kit/designer/app/ViewMenuForm.h"
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

using namespace kit;
using namespace designertest;
using platform::ui::DialogAnswer;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;

namespace {

class SelectFormTest : public DesignerTest {
protected:
    // For tests that need a project. Those that check the window before New, or only its stored
    // places, call start() themselves.
    TMainForm* startNew() {
        TMainForm* m = start();
        m->NewButClick();
        return m;
    }
    // Builds a button straight through the project, without the designer's own placing, so the
    // design still counts as unmodified afterwards. The button is registered under the same name
    // it was given, because tests look it up with FindObject. SyncControls comes last: it gives
    // the surface a control for the finished object, which ControlOf then returns. A project has
    // to exist already.
    TXFButton* addButton(const QString& name, int left, int top) {
        TXFBrowser* p = main()->Project();
        TXFButton* button = p->CreateButton(left, top);
        button->SetName(name);
        p->RegisterObject(name, button);
        button->PlaceOn(p->MainDialog());
        main()->Surface()->SyncControls();
        return button;
    }
    // Returns the texts in row order, so a comparison checks the order of the list as well as its
    // content.
    static QStringList entries(const QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // A left (or other) release over the entry `text`, as the mouse gives it.
    static void clickEntry(QListWidget* list, const QString& text, Qt::MouseButton button = Qt::LeftButton) {
        // Exactly one row must match, or the click could land on the wrong one. A failed ASSERT
        // returns from this helper only, so the calling test goes on without the click.
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // A row scrolled out of sight has a rectangle outside the viewport, where a click would
        // miss it. The event goes to the viewport because an item view takes its mouse input there
        // and visualItemRect is in its coordinates.
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(found.first()).center());
    }
    // Types a new state name and leaves the field.
    static void renameTo(TSelectForm* s, const QString& name) {
        s->StateEdit->setFocus();
        // With the old name selected, the typed text replaces it instead of being added to it. The
        // exit handler is then called directly, so the result does not hang on when a focus change
        // is delivered.
        s->StateEdit->selectAll();
        QTest::keyClicks(s->StateEdit, name);
        s->StateEditExit();
    }
};

TEST_F(SelectFormTest, AClickInTheObjectListSelectsOnTheSurface) {
    TMainForm* m = startNew();
    addButton("Button1", 40, 40);
    TSelectForm* s = m->SelectForm();
    emit m->ViewMenu()->SelectBut->OnClick();
    ASSERT_TRUE(s->isVisible());
    EXPECT_TRUE(s->ListBox->isVisible());
    EXPECT_FALSE(s->StatesBox->isVisible());
    // Button1 was added last and still comes first, so the list is not in order of creation.
    EXPECT_EQ(entries(s->ListBox), (QStringList{"Button1", "Main Dialog", "Main Web"}));

    TCoolBrowser* surface = m->Surface();
    TXFBrowser* p = m->Project();
    clickEntry(s->ListBox, "Main Dialog");
    // The main dialog has no separate control on the surface: the surface itself stands for it,
    // while the main web view has its own widget, WebSpace.
    EXPECT_EQ(surface->Selected, static_cast<QWidget*>(surface));
    EXPECT_EQ(p->Selected(), p->MainDialog());
    clickEntry(s->ListBox, "Main Web");
    EXPECT_EQ(surface->Selected, static_cast<QWidget*>(surface->WebSpace));
    EXPECT_EQ(p->Selected(), p->MainWeb());
    // The main web view is still selected from the step before, so a right click that did select
    // would show up as Button1.
    clickEntry(s->ListBox, "Button1", Qt::RightButton);
    EXPECT_EQ(p->Selected(), p->MainWeb()) << "only the left button selects";
    clickEntry(s->ListBox, "Button1");
    EXPECT_EQ(p->Selected(), p->FindObject("Button1"));
    EXPECT_EQ(surface->Selected, surface->ControlOf(p->FindObject("Button1")));

    // A selection made elsewhere is marked in the list; the keyboard selects nothing on the surface.
    p->SelectObject(p->MainWeb());
    EXPECT_EQ(s->ListBox->currentItem()->text(), "Main Web");
    s->ListBox->setFocus();
    // The key moves the list's row from "Main Web" (row 2) up to "Main Dialog" (row 1), yet the
    // project's selection has to stay where it was.
    QTest::keyClick(s->ListBox, Qt::Key_Up);
    EXPECT_EQ(p->Selected(), p->MainWeb());

    // Closing the project empties and hides the selector.
    m->Close1Click();
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->ListBox->count(), 0);
}

TEST_F(SelectFormTest, StatesAreAddedRenamedAndRemovedWithTheMainLookBack) {
    TMainForm* m = startNew();
    TXFButton* button = addButton("Button1", 40, 40);
    TXFBrowser* p = m->Project();
    TSelectForm* s = m->SelectForm();
    emit m->ViewMenu()->VStatesBut->OnClick();
    ASSERT_TRUE(s->StatesBox->isVisible());
    EXPECT_FALSE(s->ListBox->isVisible());
    EXPECT_TRUE(s->PlusBut->isVisible());
    EXPECT_EQ(entries(s->StatesBox), QStringList{"Main State"});
    EXPECT_EQ(s->StateEdit->text(), "Main State");
    EXPECT_TRUE(s->StateEdit->isReadOnly()) << "\"Main State\" cannot be renamed";
    // A baseline: the added button has not marked the design as modified, so the flag checked
    // after the two Plus clicks comes from adding states.
    ASSERT_FALSE(m->IsModified());

    emit s->PlusBut->OnClick();
    emit s->PlusBut->OnClick();
    // Each Plus takes the next number and makes the new state current, so after two clicks State2
    // is current and State1 is only listed.
    EXPECT_EQ(entries(s->StatesBox), (QStringList{"Main State", "State1", "State2"}));
    EXPECT_EQ(p->CurrentState, "State2");
    EXPECT_EQ(s->StatesBox->currentItem()->text(), "State2");
    EXPECT_EQ(s->StateEdit->text(), "State2");
    EXPECT_FALSE(s->StateEdit->isReadOnly());
    EXPECT_EQ(QPoint(button->Left, button->Top), QPoint(40, 40)) << "a new state keeps the look";
    EXPECT_TRUE(m->IsModified());

    // Outside the main state the property editor's state-gated controls are disabled and grey.
    TPropertyForm* editor = m->PropertyEditor();
    p->SelectObject(p->MainDialog());
    ASSERT_EQ(editor->VisiblePage(), editor->FormPanel);
    // Puts two enabled flags and one background colour into a single string, read afresh at each
    // call. "0 0 #e3e3e3" means both controls are disabled on grey. The same lambda serves again
    // at the end, once the main state is back.
    auto gatedLook = [&] {
        const QColor back = editor->BrowserStartWidthEdit->palette().color(QPalette::Base);
        return QString("%1 %2 %3")
            .arg(editor->BrowserStartWidthEdit->isEnabled())
            .arg(editor->BrowserNormalCombo->isEnabled())
            .arg(back.name());
    };
    EXPECT_EQ(gatedLook(), "0 0 #e3e3e3");
    EXPECT_TRUE(editor->BrowserNormalCombo->Items().contains("State2"));

    // The button stands elsewhere in State2.
    button->Left = 200;
    // The 200 belongs to State2 alone. The test follows it through the rename and the switches:
    // Left reads 40 in the main state, 200 when the renamed state is entered again, and 40 after
    // that state is removed.
    m->Surface()->SyncControls();

    // A rename onto another state's name (any case) or a blank is undone in the field.
    for (const char* taken : {"State1", "state1", "   "}) {
        // Both the field and the project are checked after each refused name, as either could
        // change without the other.
        renameTo(s, taken);
        EXPECT_EQ(s->StateEdit->text(), "State2") << taken;
        EXPECT_EQ(p->CurrentState, "State2") << taken;
    }
    // Cleared so that the flag checked below can only come from the accepted rename.
    m->SetModified(false);
    renameTo(s, "Night");
    EXPECT_EQ(p->CurrentState, "Night");
    // The renamed state keeps its third place in the list, and the property editor's combo box
    // follows with the same order.
    EXPECT_EQ(entries(s->StatesBox), (QStringList{"Main State", "State1", "Night"}));
    EXPECT_EQ(s->StatesBox->currentItem()->text(), "Night");
    EXPECT_TRUE(m->IsModified());
    EXPECT_EQ(editor->BrowserNormalCombo->Items(), (QStringList{"Main State", "State1", "Night"}));

    // Minus with the main state current does nothing.
    clickEntry(s->StatesBox, "Main State");
    EXPECT_EQ(p->CurrentState, "Main State");
    EXPECT_EQ(button->Left, 40) << "the main look";
    EXPECT_EQ(p->StateColor(), 0x804000);
    emit s->MinusBut->OnClick();
    EXPECT_EQ(p->States().size(), 3u);

    // Night made current by a click, then removed: the main state comes back with its look.
    clickEntry(s->StatesBox, "Night");
    EXPECT_EQ(button->Left, 200);
    // Here the chosen row and the current state are the same, so the removal also has to put back
    // the main state's look, its row and the read-only name field.
    emit s->MinusBut->OnClick();
    EXPECT_EQ(entries(s->StatesBox), (QStringList{"Main State", "State1"}));
    EXPECT_EQ(p->CurrentState, "Main State");
    EXPECT_EQ(button->Left, 40);
    EXPECT_EQ(s->StatesBox->currentRow(), 0);
    EXPECT_EQ(s->StateEdit->text(), "Main State");
    EXPECT_TRUE(s->StateEdit->isReadOnly());
    // The high byte 0x80 is blue, 0x40 green and the low byte 0x00 red. QColor::name writes red
    // first, which gives #004080. The leading "1 1" shows that both controls are enabled again.
    EXPECT_EQ(gatedLook(), "1 1 #004080") << "the main state's colour 0x804000 (blue, green, red)";

    // The saved design holds the states that are left.
    const QString file = tempPath("states.XF");
    p->SaveToFile(file);
    // Split into lines so that contains compares whole lines: "Name=State1" would not be found
    // inside a longer name.
    const QStringList saved = QString::fromLatin1(readFile(file)).split("\r\n");
    EXPECT_TRUE(saved.contains("Name=State1"));
    EXPECT_FALSE(saved.contains("Name=Night"));
}

// Another state's text is read only when it is entered: a damaged one says why in a box, and the design
// stays in the state it was in, as it was.
TEST_F(SelectFormTest, EnteringADamagedStateSaysWhyAndKeepsTheStateAndTheLook) {
    // Each case names itself for the trace, damages the saved lines given the index of State1's
    // "Left=" line, and holds the text the message must contain. The second text stops at the
    // opening bracket, so the index that follows it is not checked.
    const struct {
        const char* name;
        std::function<void(QStringList&, qsizetype)> damage;
        QString error;
    } cases[] = {
        {"a bad number", [](QStringList& lines, qsizetype left) { lines[left] = "Left=high"; },
         "'high' is not a valid integer value"},
        {"no end",
         [](QStringList& lines, qsizetype left) {
             // The search starts at State1's own "Left=" line, so an end mark standing earlier in
             // the file cannot be taken for this state's.
             const qsizetype end = lines.indexOf("endState", left);
             lines.remove(end - 1); // the block's own "end", the state's last line
         },
         "List index out of bounds ("},
    };
    // Every case runs a whole session, from a new window to quit(), so the second starts from an
    // undamaged design.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm* m = startNew();
        addButton("Button1", 40, 40);
        emit m->SelectForm()->PlusBut->OnClick();
        const QString file = tempPath("damaged.XF");
        m->Project()->SaveToFile(file);
        QStringList lines = QString::fromLatin1(readFile(file)).split("\r\n");
        // The button stands at 40 in the main state too, so the search for "Left=40" begins at
        // State1's name line and not at the top of the file. A line that is not found gives -1,
        // which the check below stops before the damage function indexes the list with it.
        const qsizetype left = lines.indexOf("Left=40", lines.indexOf("Name=State1"));
        ASSERT_GT(left, 0);
        c.damage(lines, left);
        writeFile("damaged.XF", lines.join("\r\n").toLatin1());

        // Plus left the design modified. The flag is cleared before opening, as the one answer
        // queued here is for the file dialog, and it is checked again after the failed switch.
        m->SetModified(false);
        DialogSeam::queue(DialogAnswer::openFile(file));
        m->OpenButClick();
        // The project and its button are fetched after the file has been opened, so they are the
        // ones read from the damaged design. Opening succeeds, since the damage shows only when
        // State1 is entered.
        TXFBrowser* p = m->Project();
        ASSERT_TRUE(p);
        auto* button = static_cast<TXFButton*>(p->FindObject("Button1"));
        ASSERT_TRUE(button);
        TSelectForm* s = m->SelectForm();
        emit m->ViewMenu()->VStatesBut->OnClick();
        ASSERT_EQ(entries(s->StatesBox), (QStringList{"Main State", "State1"}));

        // The answer has to be waiting before the click, because the click is what brings up the
        // box.
        DialogSeam::queueButton(platform::vbOK);
        clickEntry(s->StatesBox, "State1");
        QCoreApplication::processEvents();
        const auto shown = DialogSeam::lastShown();
        EXPECT_EQ(shown.kind, DialogKind::MessageBox);
        EXPECT_EQ(shown.icon, platform::ui::MsgBoxIcon::Critical);
        EXPECT_TRUE(shown.text.contains(c.error)) << shown.text.toStdString();
        // The failed switch must leave no trace: the project's state, the name field, the marked
        // row, the button's position and the modified flag are each checked, since the click had
        // already touched the list.
        EXPECT_EQ(p->CurrentState, "Main State");
        EXPECT_EQ(s->StateEdit->text(), "Main State");
        EXPECT_EQ(s->StatesBox->currentItem()->text(), "Main State");
        EXPECT_EQ(QPoint(button->Left, button->Top), QPoint(40, 40));
        EXPECT_FALSE(m->IsModified());
        // The main state goes on as before, and the design saves as it was read.
        clickEntry(s->StatesBox, "Main State");
        const QString again = tempPath("again.XF");
        p->SaveToFile(again);
        // Compared byte for byte with the damaged text, so State1 has to be written back just as
        // it was read, neither repaired nor dropped.
        EXPECT_EQ(readFile(again), lines.join("\r\n").toLatin1());
        // Dropping what the dialog seam still holds and ending the session keep one case from
        // affecting the next.
        DialogSeam::reset();
        quit();
    }
}

TEST_F(SelectFormTest, MinusRemovesTheStateChosenWithTheKeyboardButNeverTheMainState) {
    TMainForm* m = startNew();
    TXFBrowser* p = m->Project();
    TSelectForm* s = m->SelectForm();
    m->ShowSelector(true);
    emit s->PlusBut->OnClick(); // State1
    emit s->PlusBut->OnClick(); // State2, current
    s->StatesBox->setFocus();
    // Setting the row stands in for the keyboard: it moves the choice in the list while State2
    // stays current. Minus goes by the row, so with row 0 chosen it must do nothing even though
    // the current state could be removed.
    s->StatesBox->setCurrentRow(0);
    emit s->MinusBut->OnClick();
    EXPECT_EQ(p->States().size(), 3u) << "\"Main State\" is never removed";
    EXPECT_EQ(p->CurrentState, "State2");

    s->StatesBox->setCurrentRow(1); // State1, by the keyboard: it is not made current
    EXPECT_EQ(p->CurrentState, "State2");
    emit s->MinusBut->OnClick();
    EXPECT_EQ(entries(s->StatesBox), (QStringList{"Main State", "State2"}));
    // State1 was removed, not the current State2, and still the project returns to the main state.
    EXPECT_EQ(p->CurrentState, "Main State");
}

TEST_F(SelectFormTest, TheSelectorKeepsItsWidthAndItsPlaceIsStored) {
    DesignerOptions options;
    options.SelectLeft = 30;
    options.SelectTop = 40;
    options.SelectHeight = 260;
    options.HookingLeft = 300;
    options.HookingTop = 20;
    options.HookingWidth = 240;
    options.HookingHeight = 320;
    // The options have to be on disk before start(), which is where the windows take their places
    // from.
    ASSERT_TRUE(WriteDesignerOptions(options));
    TMainForm* m = start();
    TSelectForm* s = m->SelectForm();
    // The width of 160 comes from no option: the selector stores only left, top and height, while
    // the hook editor stores its width as well.
    EXPECT_EQ(s->geometry(), QRect(30, 40, 160, 260));
    EXPECT_EQ(m->HookingForm()->geometry(), QRect(300, 20, 240, 320));

    m->NewButClick();
    m->ShowSelector(false);
    m->ShowHookEditor();
    s->resize(300, 180);
    EXPECT_EQ(s->width(), 160) << "only the height changes";
    EXPECT_EQ(s->height(), 180);
    // The list stays 47 pixels shorter than the window, so at a height of 180 it is 133 high.
    EXPECT_EQ(s->ListBox->height() + 47, 180);
    s->resize(160, 40);
    // A height of 40 is raised to the lower limit of 100, and 100 is also the value expected in
    // the stored options.
    EXPECT_EQ(s->height(), 100);
    s->move(70, 80);
    m->HookingForm()->setGeometry(10, 10, 200, 300);
    // Quitting writes the options, so it has to come before they are read back.
    quit();

    DesignerOptions stored;
    ASSERT_TRUE(ReadDesignerOptions(stored));
    EXPECT_EQ(stored.SelectLeft, 70);
    EXPECT_EQ(stored.SelectTop, 80);
    EXPECT_EQ(stored.SelectHeight, 100);
    EXPECT_EQ(QRect(stored.HookingLeft, stored.HookingTop, stored.HookingWidth, stored.HookingHeight),
              QRect(10, 10, 200, 300));
}

TEST_F(SelectFormTest, ACheckHidesTheVisibleEditorsAndBringsThemBack) {
    TMainForm* m = startNew();
    // Opens the selector but not the hook editor, so that after the check one window must return
    // and the other stay hidden.
    m->ShowSelector(false);
    m->CheckButClick();
    ASSERT_EQ(m->State(), TMainForm::Checking);
    EXPECT_FALSE(m->SelectForm()->isVisible());
    EXPECT_FALSE(m->HookingForm()->isVisible());
    // Closing the player ends the check, and that is what brings the editors back.
    m->Player()->close();
    EXPECT_TRUE(m->SelectForm()->isVisible());
    EXPECT_FALSE(m->HookingForm()->isVisible()) << "it was not visible before";
}

TEST_F(SelectFormTest, EveryPictureOfTheEditorsIsShippedAndTheirControlsStandApart) {
    TMainForm* m = start();
    const QList<TFelForm*> windows = {m->SelectForm(), m->HookingForm(), m->ObjectMenu()};
    for (TFelForm* window : windows) {
        // The path is resolved without regard to case, because a name in the code may differ in
        // case from the file on disk, which matters on a case-sensitive file system.
        EXPECT_TRUE(QFile::exists(platform::resolvePathCaseInsensitive(window->Skin()->FileName())))
            << window->Skin()->FileName().toStdString();
        for (TFelButton* button : window->findChildren<TFelButton*>()) {
            // The check mark's pictures are the property editor's.
            if (qobject_cast<TFelTrigger*>(button))
                continue;
            for (const QString& name :
                 {button->ImageNormal(), button->ImageOver(), button->ImagePressed(), button->ImageDisabled()}) {
                const QString file = TFelButton::PictureFile(name);
                EXPECT_TRUE(QFile::exists(platform::resolvePathCaseInsensitive(file))) << file.toStdString();
            }
        }
    }
    // The loop above sees only the skin each window wears at that moment. The Object menu's free
    // skin and the selector's other skin are therefore checked by name.
    for (const QString& skin : {TObjectMenuForm::FreeSkin(), QString("\\data\\interface\\Selectordesigner.BMP")})
        EXPECT_TRUE(QFile::exists(platform::resolvePathCaseInsensitive(m->KitFile(skin)))) << skin.toStdString();

    // Both views of the selector: what shows stands inside the window and apart.
    TSelectForm* s = m->SelectForm();
    for (bool states : {false, true}) {
        m->ShowSelector(states);
        QList<QWidget*> shown;
        // Only direct children are compared: their geometry is in the window's own coordinates,
        // whereas a deeper widget lies within its parent and would count as an overlap.
        for (QWidget* child : s->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                shown << child;
        // Hidden controls were left out above, as the two views may use the same place for
        // controls that do not show together.
        for (QWidget* control : shown) {
            EXPECT_TRUE(s->rect().contains(control->geometry())) << control->objectName().toStdString();
            for (QWidget* other : shown)
                if (other != control) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << control->objectName().toStdString() << " " << other->objectName().toStdString();
                }
        }
    }
    // The menu's items stand wholly inside its shape (QRegion::contains would take an overlap).
    for (TFelButton* item : m->ObjectMenu()->findChildren<TFelButton*>())
        EXPECT_TRUE((QRegion(item->geometry()) - m->ObjectMenu()->ShapeRegion()).isEmpty())
            << item->objectName().toStdString();
}

// ---- the Object menu ------------------------------------------------------------------------------

class ObjectMenuTest : public SelectFormTest {
protected:
    // This order fixes what each digit of enabled() stands for, so the expected strings below
    // depend on it.
    static QList<TFelButton*> buttons(TObjectMenuForm* o) {
        return {o->CutBut, o->CopyBut, o->PasteBut, o->KillBut, o->BTFBut, o->STBBut, o->LoadBut, o->SaveBut};
    }
    // The enabled commands, in menu order: Cut, Copy, Paste, Delete, front, back, Load, Save.
    static QString enabled(TObjectMenuForm* o) {
        // One digit for each button, 1 when enabled. "11011111", for example, has a 0 in third
        // place: everything but Paste can be used.
        QString flags;
        for (TFelButton* b : buttons(o))
            flags += b->isEnabled() ? '1' : '0';
        return flags;
    }
};

TEST_F(ObjectMenuTest, TheCommandsFollowTheProjectTheSelectionAndTheCopyBuffer) {
    TMainForm* m = start();
    TObjectMenuForm* o = m->ObjectMenu();
    // Without a project no command is enabled, not even Load.
    EXPECT_EQ(enabled(o), "00000000");
    m->NewButClick();
    TXFBrowser* p = m->Project();
    // New selects the web space: the main web view is neither cut, copied, deleted nor saved.
    EXPECT_EQ(p->Selected(), p->MainWeb());
    EXPECT_EQ(enabled(o), "00001110");
    TXFButton* button = addButton("Button1", 40, 40);
    p->SelectObject(button);
    // A button can be cut, copied, deleted and saved. Paste is still off because nothing has been
    // copied yet, and the Copy below turns that digit to 1.
    EXPECT_EQ(enabled(o), "11011111");
    emit o->CopyBut->OnClick();
    EXPECT_EQ(enabled(o), "11111111");
    p->SelectObject(p->MainDialog());
    // The main dialog, like the main web view, cannot be cut, copied, deleted or saved. Paste
    // stays on, since it depends on the copy and not on the selection.
    EXPECT_EQ(enabled(o), "00101110");

    // No paste while a check runs; after it the copy is still there to paste.
    m->CheckButClick();
    EXPECT_EQ(enabled(o), "00000000");
    m->Player()->close();
    EXPECT_TRUE(o->PasteBut->isEnabled());
    emit o->PasteBut->OnClick();
    // The name Button1 is taken, so the pasted copy becomes Button2. After the cut below that name
    // is free again, and the next paste gets it once more.
    EXPECT_TRUE(p->FindObject("Button2"));

    // Cut copies and deletes.
    p->SelectObject(p->FindObject("Button2"));
    emit o->CutBut->OnClick();
    EXPECT_FALSE(p->FindObject("Button2"));
    emit o->PasteBut->OnClick();
    EXPECT_TRUE(p->FindObject("Button2"));
}

TEST_F(ObjectMenuTest, ARightPressPopsItUpAtTheCursorAndLeavingItDocksItAgain) {
    TMainForm* m = startNew();
    m->move(300, 40);
    TObjectMenuForm* o = m->ObjectMenu();
    const QSize size = o->size();
    m->ObjectButMouseEnter();
    EXPECT_TRUE(o->isVisible());
    // The docked place follows the main window, moved to (300, 40) above: the menu stands 75
    // pixels to the right of that and 51 below.
    EXPECT_EQ(o->pos(), QPoint(375, 91));
    EXPECT_TRUE(o->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(o->Timer->isActive());
    // bottomRight() of a QRect is the last pixel inside, at left + width - 1, so one more in each
    // direction is the first point outside. The handler is then called directly instead of waiting
    // for the timer.
    QCursor::setPos(o->frameGeometry().bottomRight() + QPoint(1, 1));
    o->TimerTimer();
    EXPECT_FALSE(o->isVisible()) << "the right and bottom edges are outside";

    TXFButton* button = addButton("Button1", 40, 40);
    TCoolBrowser* surface = m->Surface();
    QWidget* control = surface->ControlOf(button);
    QCursor::setPos(QPoint(500, 400));
    surface->ControlMouseDown(control, Qt::RightButton, Qt::NoModifier, 3, 3);
    EXPECT_TRUE(o->isVisible());
    // The menu opens 10 pixels left of and above the cursor at (500, 400). The pointer is thus
    // already inside it, and the next timer tick does not hide it.
    EXPECT_EQ(o->pos(), QPoint(490, 390));
    EXPECT_EQ(o->size(), size);
    EXPECT_EQ(o->Skin()->FileName(), m->KitFile(TObjectMenuForm::FreeSkin()));
    EXPECT_EQ(m->Project()->Selected(), button);
    EXPECT_TRUE(o->KillBut->isEnabled());

    o->TimerTimer();
    EXPECT_TRUE(o->isVisible()) << "the mouse is over it";
    // The menu's own timer hides it once the mouse has left.
    QCursor::setPos(QPoint(490 + size.width() + 5, 400));
    // On a busy machine the menu's timer comes due before the window system has reported where the
    // menu was shown; that late report must not undo the docking.
    QThread::msleep(TPopOutMenu::kWatchIntervalMs * 3);
    // The sleep above handles no events, so the timer is overdue when this wait begins to process
    // them. The 30000 ms are an upper bound, and the wait ends as soon as the menu is hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !o->isVisible(); }, 30000));
    EXPECT_FALSE(o->Timer->isActive());
    EXPECT_EQ(o->pos(), QPoint(375, 91));
    EXPECT_EQ(o->size(), size);
    EXPECT_EQ(o->Skin()->FileName(), m->KitFile(TObjectMenuForm::DockedSkin()));
}

TEST_F(ObjectMenuTest, FrontAndBackRestackTheSelectedControlAmongItsSiblings) {
    TMainForm* m = startNew();
    TXFButton* a = addButton("Button1", 40, 40);
    TXFButton* b = addButton("Button2", 50, 50);
    TXFButton* c = addButton("Button3", 60, 60);
    TXFBrowser* p = m->Project();
    TObjectMenuForm* o = m->ObjectMenu();
    p->SelectObject(a);
    // Button3 was added last and is on top, so its number is the highest. Button1 must take
    // exactly that number and Button3 drop by one, with no gap left and no number used twice.
    const int top = c->ZOrder();
    m->SetModified(false);
    emit o->BTFBut->OnClick();
    EXPECT_EQ(a->ZOrder(), top);
    EXPECT_EQ(c->ZOrder(), top - 1);
    EXPECT_TRUE(m->IsModified());
    // The surface stacks the controls the same way: the last child is on top.
    QWidget* control = m->Surface()->ControlOf(a);
    EXPECT_EQ(control->parentWidget()->children().last(), control);

    p->SelectObject(c);
    emit o->STBBut->OnClick();
    EXPECT_EQ(c->ZOrder(), 0);
    EXPECT_LT(b->ZOrder(), a->ZOrder()) << "the others keep their order";

    // The next storing of the state records the stacking: it survives a state switch.
    m->ShowSelector(true);
    emit m->SelectForm()->PlusBut->OnClick();
    // Plus has left the main state, which stores it, and going back reads it again. Button1 still
    // has the top number because sending Button3 to the back moved up only those that stood below
    // Button3.
    p->SetCurrentState("Main State");
    EXPECT_EQ(c->ZOrder(), 0);
    EXPECT_EQ(a->ZOrder(), top);
}

TEST_F(ObjectMenuTest, LoadAndSaveGoThroughObjectFiles) {
    TMainForm* m = startNew();
    TXFButton* button = addButton("Button1", 40, 40);
    TXFBrowser* p = m->Project();
    TObjectMenuForm* o = m->ObjectMenu();
    p->SelectObject(button);
    const QString file = tempPath("one.fof");
    DialogSeam::queue(DialogAnswer::saveFile(file));
    emit o->SaveBut->OnClick();
    auto shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::SaveFile);
    EXPECT_EQ(shown.title, "Save Object");
    EXPECT_EQ(shown.folder, KitDir() + "/Library");
    ASSERT_TRUE(QFile::exists(file));

    m->SetModified(false);
    // A cancel is queued for the kind of dialog expected. The modified flag was cleared just
    // before, so any change made despite the cancel would show.
    DialogSeam::queueCancel(DialogKind::OpenFile);
    emit o->LoadBut->OnClick();
    EXPECT_EQ(DialogSeam::lastShown().title, "Load Object");
    EXPECT_FALSE(m->IsModified()) << "a cancelled dialog changes nothing";
    DialogSeam::queue(DialogAnswer::openFile(file));
    emit o->LoadBut->OnClick();
    // The file holds an object saved as Button1. That name is in use, so the loaded one is added
    // as Button2 and the original stays.
    EXPECT_TRUE(p->FindObject("Button2"));
    EXPECT_TRUE(m->IsModified());

    // A damaged (here empty) object file shows its error and adds nothing.
    const QString bad = writeFile("bad.fof", "");
    const qsizetype objects = p->Objects().size();
    // Two answers are queued in the order they are needed: the file for the open dialog, then OK
    // for the error box that follows.
    DialogSeam::queue(DialogAnswer::openFile(bad));
    DialogSeam::queueButton(platform::vbOK);
    emit o->LoadBut->OnClick();
    EXPECT_EQ(DialogSeam::lastShown().kind, DialogKind::MessageBox);
    EXPECT_EQ(p->Objects().size(), objects);
}

} // namespace
