/*
 * Fills a browser model with known designs through its own create, register and state methods, for
 * tests to start from. Each builder changes the model passed in and works on objects that the
 * model hands out. The order matters: an object is created, named, registered under that name and
 * placed if it has a holder, and the states are added last, when the objects they cover exist.
 * Objects refer to one another by name strings, so renaming one here means changing each target,
 * style or setting that mentions it.
 */
#pragma once

#include "kit/designer/XFBrowser.h"

#include <QString>

// Designs built in code, the same ones the fixture files under tests/data hold.
namespace designtest {

// The model's own tests read no picture: every file measures nothing and the icon is no picture. The
// sizes that pictures give are the designer's to test, with its picture cache.
class NoPictures : public kit::TXFPictureSource {
public:
    QSize PictureSize(const QString&) override { return {}; }
    std::unique_ptr<kit::TXFPicture> IconPicture(const QString&) override {
        // The result is an object with no picture in it, not a null pointer.
        return std::make_unique<kit::TXFPicture>();
    }
};

inline kit::TXFPictureSource& ModelPictures() {
    // One instance serves the whole test program. Being static, it outlives the call, so the
    // returned reference stays valid for models that are built later.
    static NoPictures pictures;
    return pictures;
}

// Every object type, hooks on both kinds of web view, three states and the setup settings. File paths
// begin with `dir` (a folder of the test, or "@DIR@" in the stored fixtures).
inline void BuildFullDesign(kit::TXFBrowser& p, const QString& dir) {
    using namespace kit;
    // The dialog and the main web view already belong to the model, so they are filled in place
    // and neither created nor registered here.
    TXFMainDialog* main = p.MainDialog();
    main->Top = 100;
    main->Left = 120;
    main->Width = 800;
    main->Height = 600;
    // Both names refer to states that do not exist yet. They are created at the end of this
    // function, and the strings there must match these two exactly.
    main->NormalState = QStringLiteral("Main State");
    main->PoppedState = QStringLiteral("Small");
    main->StartSound = dir + QStringLiteral("/Sounds/start.wav");
    main->InvisibleColor = 255;
    main->ITop = 30;
    main->ILeft = 10;
    main->IRight = 790;
    main->IBottom = 580;
    // The pictures and sounds that the objects below use are also entered in these lists, under
    // the same full paths.
    p.Bitmaps.Add(dir + QStringLiteral("/Graphics/logo.bmp"));
    p.Bitmaps.Add(dir + QStringLiteral("/Graphics/main.bmp"));
    main->Bitmap = dir + QStringLiteral("/Graphics/main.bmp");
    p.Sounds.Add(dir + QStringLiteral("/Sounds/start.wav"));
    p.Sounds.Add(dir + QStringLiteral("/Sounds/click.wav"));

    TXFMainWeb* web = p.MainWeb();
    web->Top = 40;
    web->Left = 12;
    web->Width = 760;
    web->Height = 500;
    // The value has an equals sign of its own, and so does the label's text further down, where it
    // stands between spaces.
    web->Startpage = QStringLiteral("http://localhost/start.html?a=b");
    web->UserAgent = QStringLiteral("Vistrel/2.0");
    web->NewWindow = QStringLiteral("Allow");
    TXFHookAction* hook = web->Hooks->AddHook();
    // AddHook returns the action, while the text that the hook matches is the first half of the
    // newest list entry. Reading it with back() works because no other hook has been added in
    // between.
    web->Hooks->HookList.back().first = QStringLiteral("error=404");
    hook->Target = QStringLiteral("Main Dialog");
    hook->Command = QStringLiteral("Set State");
    hook->Parameter = QStringLiteral("Small");
    hook->Source = QStringLiteral("URL and Cancel");
    hook->Cancel = true;
    hook->Fuzzy = true;

    TXFPanel* panel = p.CreatePanel(500, 300);
    panel->SetName(QStringLiteral("Panel1"));
    // The name must be set before this call, since the object is registered under the name it has
    // at this moment. The same pair of steps is repeated for each object below.
    p.RegisterObject(panel->Name, panel);
    panel->SetStyle(QStringLiteral("Relative"));
    panel->Bitmap = dir + QStringLiteral("/Graphics/logo.bmp");
    panel->VisibleFlag = true;
    panel->DesignVis = true;
    panel->Alignment = QStringLiteral("topleft");

    TXFButton* button = p.CreateButton(20, 10);
    button->SetName(QStringLiteral("Button1"));
    p.RegisterObject(button->Name, button);
    button->PlaceOn(main);
    button->Mask = dir + QStringLiteral("/Graphics/logo.bmp");
    button->Sound = dir + QStringLiteral("/Sounds/click.wav");
    button->Hint = QStringLiteral("Go back");
    button->Alignment = QStringLiteral("topleft");
    button->Action->Target = QStringLiteral("Main Web");
    button->Action->Command = QStringLiteral("Back");

    TXFButton* onPanel = p.CreateButton(5, 6);
    onPanel->SetName(QStringLiteral("Button2"));
    p.RegisterObject(onPanel->Name, onPanel);
    // The panel has to exist by now: this button sits on it, and its action hides that same panel
    // by name. The first button sits on the dialog instead, so both kinds of holder occur.
    onPanel->PlaceOn(panel);
    onPanel->Action->Target = QStringLiteral("Panel1");
    onPanel->Action->Command = QStringLiteral("Hide");

    TXFLabel* label = p.CreateLabel(300, 8);
    label->SetName(QStringLiteral("Label1"));
    p.RegisterObject(label->Name, label);
    label->PlaceOn(main);
    label->Style = QStringLiteral("Custom Text");
    label->Text = QStringLiteral("Welcome = home");
    label->Font.Bold = true;
    label->Transparent = true;

    TXFEdit* edit = p.CreateEdit(60, 8);
    edit->SetName(QStringLiteral("Edit1"));
    p.RegisterObject(edit->Name, edit);
    edit->PlaceOn(main);
    // The link to the web view is a name inside the style text, here "Main Web" after "Addressbar
    // ".
    edit->Style = QStringLiteral("Addressbar Main Web");
    edit->SetThreeD(false);

    TXFToolWeb* tool = p.CreateToolWeb(10, 40);
    tool->SetName(QStringLiteral("Web1"));
    p.RegisterObject(tool->Name, tool);
    tool->PlaceOn(panel);
    tool->Width = 200;
    tool->Height = 150;
    tool->Startpage = dir + QStringLiteral("/Additional/help.html");
    tool->Reload = 30;
    // Unlike the hook on the main web view, this one keeps the match text that AddHook gave it.
    TXFHookAction* toolHook = tool->Hooks->AddHook();
    toolHook->Target = QStringLiteral("Web1");
    toolHook->Command = QStringLiteral("Navigate to Target");
    toolHook->Parameter = QStringLiteral("http://localhost/");
    toolHook->Source = QStringLiteral("Status Change");

    TXFSetup& setup = p.Setup();
    setup.TargetFile = dir + QStringLiteral("/Out/MyBrowser");
    setup.Description = QStringLiteral("A test browser");
    setup.AdditionalFiles << dir + QStringLiteral("/Additional/help.html");
    // The setup finds its panel by name, so this must stay equal to the name registered above.
    setup.ControlPanel = QStringLiteral("Panel1");
    setup.Font.Italic = true;
    setup.LaunchProg = true;

    TXFState* first = p.AddState();
    // AddState chooses a name itself, so the rename starts from whatever name the new state
    // carries instead of assuming one.
    p.RenameState(first->Name, QStringLiteral("Main State"));
    p.SetCurrentState(QStringLiteral("Main State"));
    TXFState* small = p.AddState();
    p.RenameState(small->Name, QStringLiteral("Small"));
    p.SetCurrentState(QStringLiteral("Small"));
    // These edits are made while Small is the current state and set it apart from Main State:
    // height 300 against 500, Zoom against Back, and a plain label against a bold one. Moved above
    // the switch to Small, they would change the common starting point instead.
    web->Height = 300;
    button->Action->Command = QStringLiteral("Zoom");
    label->Font.Bold = false;
    // Going back first matters, because the state added next starts from the look of the current
    // one.
    p.SetCurrentState(QStringLiteral("Main State"));
    p.AddState(); // State1, as Main State looks
    // The design is left in Main State whatever state the last AddState made current.
    p.SetCurrentState(QStringLiteral("Main State"));
}

// Button1 and Button10 with references to both: an action's target and parameter, an address-bar
// edit, a hook, and a second state.
inline void BuildRenameDesign(kit::TXFBrowser& p) {
    using namespace kit;
    // Does the naming, registering and placing in the required order. Everything in this design
    // sits on the main dialog.
    auto add = [&p](TXFFel* object, const char* name) {
        object->SetName(QString::fromLatin1(name));
        p.RegisterObject(object->Name, object);
        object->PlaceOn(p.MainDialog());
    };
    // One name is the beginning of the other, so a rename has to compare whole names. Replacing
    // the text "Button1" by "Go" everywhere would turn "Button10" into "Go0" and break the
    // reference to the second button.
    TXFButton* b1 = p.CreateButton(1, 2);
    add(b1, "Button1");
    b1->Action->Target = QStringLiteral("Button10");
    TXFButton* b10 = p.CreateButton(3, 4);
    add(b10, "Button10");
    b10->Action->Target = QStringLiteral("Button1");
    b10->Action->Command = QStringLiteral("Set Text");
    // The same name is now both target and parameter of one action, so a rename has two separate
    // fields to deal with.
    b10->Action->Parameter = QStringLiteral("Button1");
    TXFEdit* e1 = p.CreateEdit(5, 6);
    add(e1, "Edit1");
    e1->Style = QStringLiteral("Addressbar Button1");
    TXFEdit* e2 = p.CreateEdit(7, 8);
    add(e2, "Edit2");
    // Here the longer name ends a style text. Renaming Button1 must leave this one alone while
    // changing the style of the edit before it.
    e2->Style = QStringLiteral("Addressbar Button10");
    TXFHookAction* hook = p.MainWeb()->Hooks->AddHook();
    hook->Target = QStringLiteral("Button1");
    // The trailing space makes this differ from the object's name in an exact comparison, although
    // the name is contained in it.
    hook->Parameter = QStringLiteral("Button1 ");
    TXFState* first = p.AddState();
    p.RenameState(first->Name, QStringLiteral("Main State"));
    p.SetCurrentState(QStringLiteral("Main State"));
    // The second state keeps the name it was given. It is added after the references are set, so
    // they exist in both states.
    p.AddState();
    p.SetCurrentState(QStringLiteral("Main State"));
}

// A design to build: two pictures named logo.bmp from different folders (the second one added first), a
// sound, an additional file, a setup panel of style "Ignore" with its page area and buttons, and
// obfuscation switched on. Files live under `dir`.
inline void BuildShippingDesign(kit::TXFBrowser& p, const QString& dir) {
    using namespace kit;
    // The two paths differ in the folder alone. Anything that goes by file name would take them
    // for one picture, so the full path must decide.
    const QString logoB = dir + QStringLiteral("/b/logo.bmp");
    const QString logoA = dir + QStringLiteral("/a/logo.bmp");
    const QString skin = dir + QStringLiteral("/setup/skin.bmp");
    const QString unused = dir + QStringLiteral("/a/unused.bmp");
    const QString click = dir + QStringLiteral("/snd/click.wav");
    p.Bitmaps.Add(logoB);
    p.Bitmaps.Add(logoA);
    p.Bitmaps.Add(skin);
    // No object in this design refers to this picture; it is in the list and nowhere else.
    p.Bitmaps.Add(unused);
    p.Sounds.Add(click);
    TXFMainDialog* main = p.MainDialog();
    main->Bitmap = logoA;
    auto add = [&p](TXFFel* object, const char* name, TXFFel* holder) {
        object->SetName(QString::fromLatin1(name));
        p.RegisterObject(object->Name, object);
        object->PlaceOn(holder);
    };
    TXFPanel* panel = p.CreatePanel(50, 60);
    // The panel has no holder, so null is passed on to PlaceOn. The buttons and the page area
    // below are then placed on the panel.
    add(panel, "Panel1", nullptr);
    panel->SetStyle(QStringLiteral("Ignore"));
    panel->Bitmap = skin;
    panel->InvisibleColor = 255;
    TXFButton* go = p.CreateButton(10, 10);
    add(go, "Button1", main);
    go->Mask = logoB;
    go->Sound = click;
    go->Action->Target = QStringLiteral("Main Web");
    go->Action->Command = QStringLiteral("Navigate Local");
    // The same path is entered in the additional files below; the two strings have to stay equal
    // for the action to point at a listed file.
    go->Action->Parameter = dir + QStringLiteral("/add/start.html");
    TXFToolWeb* pages = p.CreateToolWeb(20, 30);
    add(pages, "Web1", panel);
    pages->Width = 300;
    pages->Height = 200;
    // The two arrays are read in step and the loop runs to 3, so a new button needs an entry in
    // both and a higher limit.
    const char* commands[] = {"Back", "Forward", "Cancel"};
    const char* names[] = {"Button2", "Button3", "Button4"};
    for (int i = 0; i < 3; ++i) {
        // The buttons stand in a row at x = 20, 80 and 140. For i = 1 this gives Button3 at 80
        // with the command Forward.
        TXFButton* b = p.CreateButton(20 + 60 * i, 240);
        add(b, names[i], panel);
        b->Mask = skin;
        b->Touched = logoA;
        b->Action->Target = QStringLiteral("Web1");
        b->Action->Command = QString::fromLatin1(commands[i]);
    }
    // This button differs from the three before it: it acts on the panel instead of the page area
    // and has no pictures.
    TXFButton* other = p.CreateButton(250, 240);
    add(other, "Button5", panel);
    other->Action->Target = QStringLiteral("Panel1");
    other->Action->Command = QStringLiteral("Hide");
    TXFSetup& setup = p.Setup();
    setup.Encrypted = true;
    setup.Method = QStringLiteral("Setup");
    setup.TargetFile = dir + QStringLiteral("/out/MyBrowser");
    setup.AdditionalFiles << dir + QStringLiteral("/add/start.html");
    setup.ControlPanel = QStringLiteral("Panel1");
    setup.Licence = dir + QStringLiteral("/licence.txt");
    setup.Icon(dir + QStringLiteral("/a/app.ico"));
    // A single state is enough here, and it is added after the objects are complete.
    TXFState* first = p.AddState();
    p.RenameState(first->Name, QStringLiteral("Main State"));
    p.SetCurrentState(QStringLiteral("Main State"));
}

} // namespace designtest
