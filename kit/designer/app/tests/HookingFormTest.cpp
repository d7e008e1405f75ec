/*
 * Works the hook editor of a running designer as a user would, and checks that each edit reaches
 * the hooks of the selected object and marks the project modified. Control also runs the other
 * way: selecting an object hands its hooks to the form, which shows the first one. Most tests
 * start with startWithMainWeb() and press Plus, because the fields stay disabled until a hook is
 * shown. The form keeps a plain pointer to hooks owned by the project, with HookIndex naming the
 * one on show, or -1 for none. Deleting the owner or closing the project must therefore clear that
 * pointer.
 */
#include "kit/designer/app/HookingForm.h"
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "platform/ui/DialogSeam.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

using namespace kit;
using namespace designertest;

namespace {

class HookingFormTest : public DesignerTest {
protected:
    // A new project with the hook editor up, showing the main web view's hooks as a selection of the
    // main web view hands them over.
    THookingForm* startWithMainWeb() {
        // The order counts: the project must exist before its main web view can be selected, and
        // the editor is up before the selection so that it receives the hooks.
        TMainForm* m = start();
        m->NewButClick();
        m->ShowHookEditor();
        THookingForm* h = m->HookingForm();
        m->Project()->SelectObject(m->Project()->MainWeb());
        return h;
    }
    // Borrowed from the main web view, which owns the hooks. It is looked up on each call, so it
    // needs an open project.
    TXFHooks* mainHooks() const { return main()->Project()->MainWeb()->Hooks.get(); }
    // The object gets its name and is also registered under it. After that the tests find the name
    // in the target list without asking the form to refresh.
    TXFToolWeb* addToolWeb(const QString& name) {
        TXFBrowser* p = main()->Project();
        TXFToolWeb* web = p->CreateToolWeb(10, 10);
        web->SetName(name);
        p->RegisterObject(name, web);
        return web;
    }
    TXFPanel* addPanel(const QString& name) {
        TXFBrowser* p = main()->Project();
        TXFPanel* panel = p->CreatePanel(10, 10);
        panel->SetName(name);
        p->RegisterObject(name, panel);
        return panel;
    }
    // A choice from a list, as the user makes it.
    static void choose(QComboBox* list, const QString& text) {
        // The search is exact and case-sensitive. A text that is not in the list ends only this
        // helper, not the calling test, which goes on with the old choice.
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so it
        // is emitted by hand to make the form apply the choice.
        emit list->activated(index);
    }
    static QStringList entries(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
    static QStringList entries(const QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    static QStringList hookBlock(const QStringList& lines) {
        const qsizetype at = lines.indexOf("Object=Hooks");
        if (at < 0)
            return {};
        const qsizetype end = lines.indexOf("end", at);
        return lines.mid(at, end - at + 1);
    }
};

TEST_F(HookingFormTest, AHookToGoBackInTheMainWebOnAUrlIsSavedWithCancel) {
    THookingForm* h = startWithMainWeb();
    TMainForm* m = main();
    ASSERT_FALSE(m->IsModified());
    EXPECT_EQ(h->HookIndex, -1);
    // The main web view has a hook list, though an empty one, so Plus works while the fields wait
    // for a hook.
    EXPECT_TRUE(h->PlusButton->isEnabled());
    EXPECT_FALSE(h->HookEdit->isEnabled());

    emit h->PlusButton->OnClick();
    EXPECT_EQ(entries(h->HookBox), QStringList{"Hook"});
    EXPECT_EQ(h->HookIndex, 0);
    EXPECT_EQ(h->HookEdit->text(), "Hook");
    EXPECT_TRUE(h->HookEdit->isEnabled());
    EXPECT_TRUE(h->SourceBox->isEnabled());
    EXPECT_EQ(h->ActionCombo->count(), 0) << "no commands until a target is chosen";
    EXPECT_TRUE(m->IsModified()) << "adding a hook is an edit of the project";

    // Plus has already marked the project; clearing the mark lets the check below prove that the
    // choices set it again.
    m->SetModified(false);
    choose(h->TargetCombo, "Main Web");
    EXPECT_TRUE(entries(h->ActionCombo).contains("Back"));
    EXPECT_EQ(entries(h->ActionCombo).first(), "Add to Favorites") << "the commands are sorted";
    choose(h->ActionCombo, "Back");
    EXPECT_FALSE(h->ParamEdit->isEnabled()) << "Back takes no parameter";
    choose(h->SourceBox, "URL and Cancel");
    EXPECT_TRUE(m->IsModified());

    // Taken from the project and not from the form, so these checks show that the choices were
    // written through without pressing Enter.
    TXFHookAction* hook = mainHooks()->GetHook(0);
    EXPECT_EQ(hook->Target, "Main Web");
    EXPECT_EQ(hook->Command, "Back");
    EXPECT_EQ(hook->Source, "URL and Cancel");
    EXPECT_TRUE(hook->Cancel);

    // Saved as the user saves.
    const QString file = tempPath("hooks.XF");
    platform::ui::DialogSeam::queue(platform::ui::DialogAnswer::saveFile(file));
    m->SaveButClick();
    EXPECT_FALSE(m->IsModified());
    // Project files end their lines with a carriage return and a line feed, so splitting on both
    // gives clean lines to compare.
    const QStringList saved = QString::fromLatin1(readFile(file)).split("\r\n");
    EXPECT_EQ(hookBlock(saved),
              (QStringList{"Object=Hooks", "Hook=Hook", "Object=Action", "Target=Main Web", "Command=Back",
                           "Parameter=", "Source=URL and Cancel", "Fuzzy=0", "Cancel=1", "end"}));

    // Another source clears Cancel again.
    choose(h->SourceBox, "URL");
    EXPECT_FALSE(hook->Cancel);

    // A panel accepts no "Back": the command empties.
    addPanel("Panel1");
    m->SetModified(false);
    // The command list is filled again for the new target. "Back" is not among a panel's commands,
    // so no entry is selected and the stored command is emptied with it, not left behind unseen.
    choose(h->TargetCombo, "Panel1");
    EXPECT_EQ(entries(h->ActionCombo), (QStringList{"Hide", "Move", "Show"}));
    EXPECT_EQ(h->ActionCombo->currentIndex(), -1);
    EXPECT_EQ(hook->Target, "Panel1");
    EXPECT_EQ(hook->Command, "");
    EXPECT_TRUE(m->IsModified());
    // No dialog answer is queued this time: the project has its file name from the first save.
    m->SaveButClick();
    EXPECT_TRUE(QString::fromLatin1(readFile(file)).split("\r\n").contains("Command="));
}

TEST_F(HookingFormTest, ATargetChangeKeepsTheCommandsTheNewTargetAccepts) {
    THookingForm* h = startWithMainWeb();
    addToolWeb("Web1");
    emit h->PlusButton->OnClick();
    TXFHookAction* hook = mainHooks()->GetHook(0);
    const struct {
        const char* command;
        const char* after; // the command once the target is the tool web
    } cases[] = {{"Back", "Back"}, {"Find", ""}, {"Navigate to Target", "Navigate to Target"}};
    for (const auto& c : cases) {
        // Each round returns to the main web view first, because all three commands are offered
        // there. "Find" is not offered for a tool web, so it alone is lost in the change.
        choose(h->TargetCombo, "Main Web");
        choose(h->ActionCombo, c.command);
        choose(h->TargetCombo, "Web1");
        EXPECT_EQ(hook->Command, c.after) << c.command;
        EXPECT_EQ(h->ActionCombo->currentText(), c.after) << c.command;
    }
}

TEST_F(HookingFormTest, TheParameterFieldServesOnlyTheParameterCommands) {
    THookingForm* h = startWithMainWeb();
    emit h->PlusButton->OnClick();
    choose(h->TargetCombo, "Main Dialog");
    const struct {
        const char* command;
        bool parameter;
    } cases[] = {
        {"Exec Program", true}, {"Exit", false}, {"Set State", true}, {"Change State", true}, {"Minimize", false}};
    for (const auto& c : cases) {
        choose(h->ActionCombo, c.command);
        EXPECT_EQ(h->ParamEdit->isEnabled(), c.parameter) << c.command;
    }
    EXPECT_TRUE(THookingForm::IsParameterCommand("Navigate Silent"));
    EXPECT_TRUE(THookingForm::IsParameterCommand("Zoom"));
    EXPECT_FALSE(THookingForm::IsParameterCommand("zoom")) << "compared exactly";

    // The parameter is written while typing, and marks the project modified.
    choose(h->ActionCombo, "Exec Program");
    // The choice just made has marked the project, so the mark is cleared to test the typing
    // alone.
    main()->SetModified(false);
    // Real key events are sent, because setText() would not count as typing for the field's edit
    // signal.
    QTest::keyClicks(h->ParamEdit, "notes");
    EXPECT_EQ(mainHooks()->GetHook(0)->Parameter, "notes");
    EXPECT_TRUE(main()->IsModified());
}

TEST_F(HookingFormTest, AStoredCommandTheTargetDoesNotOfferShowsNothingAndTheNextApplyEmptiesIt) {
    TMainForm* m = start();
    m->NewButClick();
    // The hook is filled directly, past the form, which lets it hold a combination the lists would
    // not offer: "Show" is no command of the main web view.
    TXFHookAction* stored = mainHooks()->AddHook();
    stored->Target = "main web"; // lists select ignoring case
    stored->Command = "Show";
    stored->Source = "Title Change";
    stored->Fuzzy = true;
    THookingForm* h = m->HookingForm();
    m->ShowHookEditor();
    // The hook was added after the project was made, so the form has to be handed the list to show
    // it.
    h->SetHooks(mainHooks());
    EXPECT_EQ(h->TargetCombo->currentText(), "Main Web");
    // Showing a hook changes nothing in it: the stored command is still "Show" here, even though
    // the list has nothing selected.
    EXPECT_EQ(h->ActionCombo->currentIndex(), -1);
    EXPECT_EQ(h->SourceBox->currentText(), "Title Change");
    EXPECT_TRUE(h->FuzzyTrigger->Checked());

    // Fuzzy flips by a click and applies everything.
    emit h->FuzzyTrigger->OnClick();
    EXPECT_FALSE(stored->Fuzzy);
    EXPECT_EQ(stored->Command, "");
    EXPECT_EQ(stored->Target, "Main Web");
}

TEST_F(HookingFormTest, TheHookTextRenamesTheEntryWhileTypingAndEnterAppliesAll) {
    THookingForm* h = startWithMainWeb();
    emit h->PlusButton->OnClick();
    main()->SetModified(false);
    h->HookEdit->setFocus();
    // With the old text selected, typing replaces it; otherwise the name would contain "Hook" as
    // well as "err".
    h->HookEdit->selectAll();
    QTest::keyClicks(h->HookEdit, "err");
    EXPECT_EQ(h->HookBox->item(0)->text(), "err");
    // The name is the first part of the list's pair, apart from the action that GetHook() returns.
    EXPECT_EQ(mainHooks()->HookList[0].first, "err");
    EXPECT_TRUE(main()->IsModified());

    // Enter runs the apply: a choice made without its own notification is written now.
    h->SourceBox->setCurrentIndex(h->SourceBox->findText("Status Change"));
    QTest::keyClick(h->HookEdit, Qt::Key_Return);
    EXPECT_EQ(mainHooks()->GetHook(0)->Source, "Status Change");
}

TEST_F(HookingFormTest, PlusMinusAndChoosingHooks) {
    THookingForm* h = startWithMainWeb();
    for (int i = 0; i < 3; ++i)
        emit h->PlusButton->OnClick();
    // The names are changed in the data behind the form's back, so SetHooks() must follow to bring
    // its list up to date.
    for (int i = 0; i < 3; ++i)
        mainHooks()->HookList[size_t(i)].first = QString("H%1").arg(i);
    h->SetHooks(mainHooks());
    EXPECT_EQ(entries(h->HookBox), (QStringList{"H0", "H1", "H2"}));
    EXPECT_EQ(h->HookIndex, 0) << "the first hook is shown";

    // A left release over an entry shows it; a right one or the keyboard does not.
    QListWidget* box = h->HookBox;
    // Entry rectangles are in viewport coordinates and the viewport takes the mouse events, so the
    // click goes there and not to the list itself.
    QTest::mouseClick(box->viewport(), Qt::RightButton, {}, box->visualItemRect(box->item(2)).center());
    EXPECT_EQ(h->HookIndex, 0);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(2)).center());
    EXPECT_EQ(h->HookIndex, 2);
    EXPECT_EQ(h->HookEdit->text(), "H2");
    box->setFocus();
    // The key may move the list's own current row, but HookIndex stays. Code that needs the hook
    // on show must go by HookIndex, not by the row.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(h->HookIndex, 2);
    EXPECT_EQ(h->HookEdit->text(), "H2");

    // Removing the first of three shows the former second.
    h->ShowHook(0);
    main()->SetModified(false);
    // The index stays 0, and what was H1 at index 1 has moved down into its place.
    emit h->MinusButton->OnClick();
    EXPECT_EQ(entries(h->HookBox), (QStringList{"H1", "H2"}));
    EXPECT_EQ(h->HookIndex, 0);
    EXPECT_EQ(h->HookEdit->text(), "H1");
    EXPECT_TRUE(main()->IsModified());
    // Removing the last one leaves nothing shown.
    h->ShowHook(1);
    // Index 1 was the end of a list of two. After the removal nothing follows it, so the form
    // shows no hook instead of falling back to H1.
    emit h->MinusButton->OnClick();
    EXPECT_EQ(h->HookIndex, -1);
    emit h->MinusButton->OnClick();
    EXPECT_EQ(mainHooks()->HookList.size(), 1u) << "Minus with no hook shown removes nothing";
    // H1 is still there but not on show, so it must be shown before Minus can remove it.
    h->ShowHook(0);
    emit h->MinusButton->OnClick();
    EXPECT_EQ(h->HookBox->count(), 0);
    EXPECT_EQ(h->HookIndex, -1);
    EXPECT_FALSE(h->HookEdit->isEnabled());
    EXPECT_FALSE(h->SourceBox->isEnabled());
}

TEST_F(HookingFormTest, WithoutHooksEverythingIsEmptyAndDisabled) {
    THookingForm* h = startWithMainWeb();
    emit h->PlusButton->OnClick();
    choose(h->TargetCombo, "Main Web");
    h->SetHooks(nullptr); // a button was selected
    EXPECT_EQ(h->HookBox->count(), 0);
    EXPECT_EQ(h->HookIndex, -1);
    // The casts give the list a single element type; pointers to different widget classes would
    // not let the compiler deduce one.
    for (QWidget* control : {static_cast<QWidget*>(h->HookBox), static_cast<QWidget*>(h->PlusButton),
                             static_cast<QWidget*>(h->MinusButton), static_cast<QWidget*>(h->HookEdit),
                             static_cast<QWidget*>(h->SourceBox), static_cast<QWidget*>(h->TargetCombo),
                             static_cast<QWidget*>(h->ActionCombo), static_cast<QWidget*>(h->ParamEdit),
                             static_cast<QWidget*>(h->FuzzyTrigger)})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(h->HookEdit->text().isEmpty());
    EXPECT_EQ(h->TargetCombo->currentIndex(), -1);
    // Nothing is applied or added without hooks.
    main()->SetModified(false);
    // The handlers are called directly, which gets round the disabled controls and shows that they
    // themselves do nothing without hooks.
    h->HookEditExit();
    h->PlusButtonClick();
    EXPECT_FALSE(main()->IsModified());
    // The one hook is from the Plus at the start: taking the hooks away from the form leaves them
    // in the project.
    EXPECT_EQ(mainHooks()->HookList.size(), 1u);

    // Closing the project lets the hooks go and hides the window.
    main()->Close1Click();
    // The hooks belong to the project that was just closed, so a pointer kept here would dangle.
    EXPECT_EQ(h->Hooks, nullptr);
    EXPECT_FALSE(h->isVisible());
}

TEST_F(HookingFormTest, TheSelectionDecidesWhichHooksAreShown) {
    THookingForm* h = startWithMainWeb();
    EXPECT_EQ(h->Hooks, mainHooks()) << "New selects the main web view";
    TXFBrowser* p = main()->Project();
    TXFToolWeb* web = addToolWeb("Web1");
    web->PlaceOn(p->MainDialog());
    // Added before the tool web is selected, so the selection finds a hook to show and HookIndex
    // becomes 0.
    web->Hooks->AddHook()->Command = "Back";
    TXFButton* button = p->CreateButton(5, 5);
    button->SetName("Button1");
    p->RegisterObject("Button1", button);
    button->PlaceOn(p->MainDialog());
    main()->Surface()->SyncControls();

    p->SelectObject(web);
    EXPECT_EQ(h->Hooks, web->Hooks.get());
    EXPECT_EQ(h->HookIndex, 0) << "the first hook is shown";
    p->SelectObject(button);
    // A button brings no hooks. The null pointer differs from an empty list, for which Plus would
    // stay enabled.
    EXPECT_EQ(h->Hooks, nullptr);
    EXPECT_FALSE(h->HookBox->isEnabled());
    EXPECT_FALSE(h->PlusButton->isEnabled());
    p->SelectObject(p->MainWeb());
    EXPECT_EQ(h->Hooks, mainHooks());
    EXPECT_TRUE(h->PlusButton->isEnabled());
}

TEST_F(HookingFormTest, RemovingTheToolWebWhoseHooksAreShownLetsThemGo) {
    TMainForm* m = start();
    m->NewButClick();
    m->ShowHookEditor();
    THookingForm* h = m->HookingForm();
    TXFToolWeb* web = addToolWeb("Web1");
    web->Hooks->AddHook();
    // Handed over directly, without selecting the tool web, so the form shows hooks of an object
    // that is not the selected one.
    h->SetHooks(web->Hooks.get());
    ASSERT_EQ(h->HookIndex, 0);
    // The tool web owns its hooks, so they go with it; the form has to drop its pointer and empty
    // its fields as part of the deletion.
    m->Project()->DeleteObject(web);
    EXPECT_EQ(h->Hooks, nullptr);
    EXPECT_EQ(h->HookBox->count(), 0);
    EXPECT_FALSE(h->HookEdit->isEnabled());
}

TEST_F(HookingFormTest, EverySourceAndCommandReadsWholeInItsList) {
    THookingForm* h = startWithMainWeb();
    // A tool web and a panel are added so that the target list also holds these kinds, each with
    // its own commands.
    addToolWeb("Web1");
    addPanel("Panel1");
    emit h->PlusButton->OnClick();
    ASSERT_GE(h->HookIndex, 0);
    // The text a closed list shows of its choice: the edit field of the box at its present size.
    auto fits = [](const QComboBox* box, const QString& text) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        // The style is asked for the text area alone, since the arrow and the frame take part of
        // the box's width.
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        return box->fontMetrics().horizontalAdvance(text) <= field.width();
    };
    for (const QString& source : entries(h->SourceBox))
        EXPECT_TRUE(fits(h->SourceBox, source)) << source.toStdString();
    // Copied before the loop, so the choices made inside it can't disturb the list being walked.
    const QStringList targets = entries(h->TargetCombo);
    ASSERT_TRUE(targets.contains("Web1") && targets.contains("Panel1") && targets.contains("Main Dialog"));
    for (const QString& target : targets) {
        choose(h->TargetCombo, target);
        // An empty command list would let the inner loop pass without checking anything.
        ASSERT_GT(h->ActionCombo->count(), 0) << target.toStdString();
        for (const QString& command : entries(h->ActionCombo))
            EXPECT_TRUE(fits(h->ActionCombo, command)) << target.toStdString() << ": " << command.toStdString();
    }
}

TEST_F(HookingFormTest, TheWindowGrowsWithItsListAndKeepsItsFieldsAtTheBottom) {
    THookingForm* h = startWithMainWeb();
    EXPECT_GE(h->minimumWidth(), 162);
    EXPECT_GE(h->minimumHeight(), 210);
    EXPECT_TRUE(h->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(h->ExitBut->toolTip(), "Close");
    // The distances are measured before resizing, so the test holds for whatever size the window
    // opens with. The list must take up all 80 added pixels of height, while the parameter field
    // keeps its distance from the bottom and Minus its distance from the right edge.
    const int listHeight = h->HookBox->height();
    const int fromBottom = h->height() - h->ParamEdit->y();
    const int fromRight = h->width() - h->MinusButton->x();
    h->resize(h->width() + 60, h->height() + 80);
    EXPECT_EQ(h->HookBox->height(), listHeight + 80);
    EXPECT_EQ(h->height() - h->ParamEdit->y(), fromBottom);
    EXPECT_EQ(h->width() - h->MinusButton->x(), fromRight);
    // Only direct children are taken, because geometry() is relative to the parent and can be
    // compared with the window's rectangle for these alone.
    for (QWidget* control : h->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            EXPECT_TRUE(h->rect().contains(control->geometry()))
                << control->objectName().toStdString() << " " << control->geometry().x() << ","
                << control->geometry().y() << " " << control->width() << "x" << control->height();
        }
    }
    // The grip at the bottom right is free of controls.
    const QRect grip(h->width() - 29, h->height() - 29, 18, 18);
    // The grip is 18 pixels square and starts 29 from each edge, which leaves 29 - 18 = 11 pixels
    // outside it. Unlike the check above, this one covers hidden controls too.
    for (QWidget* control : h->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(control->geometry().intersects(grip)) << control->objectName().toStdString();
    emit h->ExitBut->OnClick();
    EXPECT_FALSE(h->isVisible());
    // The exit button only hides the window and keeps its hooks, whereas closing the project also
    // clears the pointer.
    EXPECT_EQ(h->Hooks, mainHooks()) << "closing keeps the content";
}

} // namespace
