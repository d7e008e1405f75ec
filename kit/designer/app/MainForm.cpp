/*
 * Runs the designer's main window: a skinned toolbar that creates, opens, saves, checks and builds
 * one design at a time. The constructor makes the controls and helper windows, and the first show
 * reads the options and places them. A design starts in hookUpProject, which ties the project and
 * its surface to the editors, and ends in freeProject, which cuts those ties before deleting it.
 * m_state (NoProject, ProjectOpen or Checking) decides which commands are enabled, and AskToSave
 * stands before the steps that would drop unsaved changes.
 */
#include "kit/designer/app/MainForm.h"

#include "kit/core/KitDir.h"
#include "kit/core/KitUtils.h"
#include "kit/designer/CoolBrowser.h"
#include "kit/designer/DesignerPictures.h"
#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/BuildDialog.h"
#include "kit/designer/app/DesignerSkins.h"
#include "kit/designer/app/FileMenuForm.h"
#include "kit/designer/app/HookingForm.h"
#include "kit/designer/app/InfoForm.h"
#include "kit/designer/app/KitFolders.h"
#include "kit/designer/app/MainAbout.h"
#include "kit/designer/app/ObjectMenuForm.h"
#include "kit/designer/app/PropertyForm.h"
#include "kit/designer/app/SelectForm.h"
#include "kit/designer/app/ViewMenuForm.h"
#include "kit/player/QzObjects.h"
#include "kit/player/XFBuilder.h"
#include "kit/skin/FelMessage.h"
#include "kit/skin/FolderMan.h"
#include "platform/BusyPointer.h"
#include "platform/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace kit {

namespace {

const QString kButtons = QStringLiteral("data\\interface\\buttons\\");
const QString kFrameButtons = QStringLiteral("data\\interface\\buttons\\maindialogbuttons\\");

// The form is passed as the parent and so owns the sound. The two sounds of leaving, EndSound and
// ExitButSound, are the ones made with async off.
TPlayerWave* makeSound(TMainForm* form, const char* name, const char* file, bool async) {
    auto* sound = new TPlayerWave(form);
    sound->setObjectName(QLatin1String(name));
    sound->SetWaveName(QLatin1String(file));
    sound->SetAsync(async);
    return sound;
}

// The full area of the screen, including what a taskbar covers. It serves the first-run place, the
// question box and the place of a new design.
QRect primaryScreen() {
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : TFelForm(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Ostrafel's Construction Kit"));

    CheckBut = MakePictureButton(this, "CheckBut", 205, 38, kButtons, QStringLiteral("Check.bmp"),
                                 QStringLiteral("Check_o.bmp"), QStringLiteral("Check_p.bmp"),
                                 QStringLiteral("Check_dis.bmp"));
    ButtonBut = MakePictureButton(this, "ButtonBut", 23, 83, kButtons, QStringLiteral("Button1.bmp"),
                                  QStringLiteral("Button1Over.bmp"), QStringLiteral("Button1Over.bmp"),
                                  QStringLiteral("Button1dis.bmp"));
    LabelBut = MakePictureButton(this, "LabelBut", 73, 83, kButtons, QStringLiteral("Label2.bmp"),
                                 QStringLiteral("Label2Over.bmp"), QStringLiteral("Label2Over.bmp"),
                                 QStringLiteral("Label2dis.bmp"));
    PanelBut = MakePictureButton(this, "PanelBut", 133, 83, kButtons, QStringLiteral("Panel.bmp"),
                                 QStringLiteral("PanelOver.bmp"), QStringLiteral("PanelOver.bmp"),
                                 QStringLiteral("Paneldis.bmp"));
    EditBut = MakePictureButton(this, "EditBut", 187, 84, kButtons, QStringLiteral("Edit1.bmp"),
                                QStringLiteral("Edit1Over.bmp"), QStringLiteral("Edit1Over.bmp"),
                                QStringLiteral("Edit1dis.bmp"));
    WebBut =
        MakePictureButton(this, "WebBut", 195, 117, kButtons, QStringLiteral("Web.bmp"), QStringLiteral("WebOver.bmp"),
                          QStringLiteral("WebOver.bmp"), QStringLiteral("Webdis.bmp"));
    LinkBut = MakePictureButton(this, "LinkBut", 187, 7, kFrameButtons, QStringLiteral("lock_n.bmp"),
                                QStringLiteral("lock_sel.bmp"), QStringLiteral("lock_press.bmp"),
                                QStringLiteral("lock_dis.bmp"));
    LinkBut->setToolTip(QStringLiteral("Link"));
    MinBut = MakePictureButton(this, "MinBut", 211, 7, kFrameButtons, QStringLiteral("min_n.bmp"),
                               QStringLiteral("min_sel.bmp"), QStringLiteral("min_press.bmp"),
                               QStringLiteral("min_dis.bmp"));
    MinBut->setToolTip(QStringLiteral("Minimize"));
    ExitBut = MakePictureButton(this, "ExitBut", 235, 7, kFrameButtons, QStringLiteral("exit_n.bmp"),
                                QStringLiteral("exit_sel.bmp"), QStringLiteral("exit_press.bmp"),
                                QStringLiteral("exit_dis.bmp"));
    ExitBut->setToolTip(QStringLiteral("Exit"));
    // The three menu buttons use one picture for all four states. They open their menus when the
    // pointer enters them, and no click is connected to them here.
    FileBut = MakePictureButton(this, "FileBut", 14, 51, kButtons, QStringLiteral("File.bmp"),
                                QStringLiteral("File.bmp"), QStringLiteral("File.bmp"), QStringLiteral("File.bmp"));
    ObjectBut =
        MakePictureButton(this, "ObjectBut", 75, 51, kButtons, QStringLiteral("Object.bmp"),
                          QStringLiteral("Object.bmp"), QStringLiteral("Object.bmp"), QStringLiteral("Object.bmp"));
    ViewBut = MakePictureButton(this, "ViewBut", 136, 51, kButtons, QStringLiteral("View.bmp"),
                                QStringLiteral("View.bmp"), QStringLiteral("View.bmp"), QStringLiteral("View.bmp"));

    // "Loading" and "Saving" stand in the free strip left of the Web button, where the window shows them.
    Actionlabel = new QLabel(this);
    Actionlabel->setObjectName(QStringLiteral("Actionlabel"));
    Actionlabel->setGeometry(28, 117, 155, 23);
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(16);
    font.setItalic(true);
    Actionlabel->setFont(font);
    Actionlabel->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
    // Presses on the label go through to the form beneath, so the strip it covers still drags the
    // window.
    Actionlabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    StartSound = makeSound(this, "StartSound", "data\\sounds\\NewStart.wav", true);
    EndSound = makeSound(this, "EndSound", "data\\sounds\\NewExit.wav", false);
    ExitButSound = makeSound(this, "ExitButSound", "data\\sounds\\NewButton.wav", false);
    NewSound = makeSound(this, "NewSound", "data\\sounds\\NewButton.wav", true);
    SaveSound = makeSound(this, "SaveSound", "data\\sounds\\NewButton.wav", true);
    OpenSound = makeSound(this, "OpenSound", "data\\sounds\\NewButton.wav", true);
    ButtonSound = makeSound(this, "ButtonSound", "data\\sounds\\NewButton.wav", true);
    LabelSound = makeSound(this, "LabelSound", "data\\sounds\\NewButton.wav", true);
    EditSound = makeSound(this, "EditSound", "data\\sounds\\NewButton.wav", true);
    KillSound = makeSound(this, "KillSound", "data\\sounds\\NewButton.wav", true);
    BuildSound = makeSound(this, "BuildSound", "data\\sounds\\NewButton.wav", true);
    CheckSound = makeSound(this, "CheckSound", "data\\sounds\\NewButton.wav", true);
    OptionsSound = makeSound(this, "OptionsSound", "data\\sounds\\NewButton.wav", true);

    connect(CheckBut, &TZLayered::OnClick, this, &TMainForm::CheckButClick);
    connect(ButtonBut, &TZLayered::OnClick, this, [this] { BuildButtonsClick(0); });
    connect(LabelBut, &TZLayered::OnClick, this, [this] { BuildButtonsClick(1); });
    connect(EditBut, &TZLayered::OnClick, this, [this] { BuildButtonsClick(3); });
    // A click goes to BuildButtonsClick and only notes the kind, while a left press starts the
    // drag in ObjectButMouseDown. The numbers must match the picture table there and the tests in
    // ObjectSelected: 0 button, 1 label, 3 edit, 5 panel, 6 web.
    const std::pair<TFelButton*, int> objectButtons[] = {
        {ButtonBut, 0}, {LabelBut, 1}, {EditBut, 3}, {PanelBut, 5}, {WebBut, 6}};
    for (const auto& [button, kind] : objectButtons) {
        // The init-captures copy both values: C++17 does not let a lambda capture a structured
        // binding by name, and the array and the loop's variables are gone by the time the signal
        // fires.
        connect(button, &TZLayered::OnMouseDown, this,
                [this, button = button, kind = kind](Qt::MouseButton pressed, Qt::KeyboardModifiers, int, int) {
                    if (pressed == Qt::LeftButton)
                        ObjectButMouseDown(button, kind);
                });
    }
    connect(LinkBut, &TZLayered::OnClick, this, &TMainForm::LinkButClick);
    connect(MinBut, &TZLayered::OnClick, this, [this] { showMinimized(); });
    connect(ExitBut, &TZLayered::OnClick, this, &TMainForm::Exit1Click);
    connect(FileBut, &TZLayered::OnMouseEnter, this, &TMainForm::FileButMouseEnter);
    connect(ObjectBut, &TZLayered::OnMouseEnter, this, &TMainForm::ObjectButMouseEnter);
    connect(ViewBut, &TZLayered::OnMouseEnter, this, &TMainForm::ViewButMouseEnter);

    // FormCreate has to run first: it fills m_kitDir, which createWindows hands to the build
    // dialog.
    FormCreate();
    createWindows();
}

// The order matters. The application filter goes first, so closing windows no longer call back
// into a half-destroyed form. WriteOptions still needs the property editor for its position, and
// freeProject hides m_shape, so the shape can be deleted only after it.
TMainForm::~TMainForm() {
    QCoreApplication::instance()->removeEventFilter(this);
    WriteOptions();
    freePlayer();
    freeProject();
    delete m_addCursor;
    delete m_shape;
}

// Turns a stored name into a usable path. With the kit in C:/Kit, "\Projects\Browser.XF" becomes
// C:/Kit/Projects/Browser.XF, while "C:\Work\a.XF" has no leading backslash and only gets its
// slashes turned. An empty name stays empty.
QString TMainForm::KitFile(const QString& stored) const {
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (stored.startsWith(QLatin1Char('\\')))
        return m_kitDir + path;
    return path;
}

void TMainForm::FormCreate() {
    m_kitDir = kit::KitDir();

    m_about = new TMainAbout(this);
    m_about->show();
    // Lets the picture paint now; otherwise it would wait for the event loop, which gets its turn
    // only after the rest of the construction.
    QCoreApplication::processEvents();

    // Starting values, which ReadOptions passes on through CurrentOptions before the stored
    // options are read.
    ShapeColor = 255;
    HelperColor = 0xFFFFFF;
    SoundsOn = true;
    MessageSoundsOn = true;

    // Top-level windows of their own: the designer deletes them itself.
    m_addCursor = new TAddCursor();

    // The place for a run without stored options; ReadOptions moves the window again when it finds
    // some.
    move(primaryScreen().width() - kFirstRunRightOffset, 10);

    TakeSkin(this, KitFile(QStringLiteral("\\Data\\Interface\\MainDialog.BMP")), 3, 0, 100);

    // A press on the skin itself (not on a control) drags the window.
    connect(this, &TZLayered::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        // windowHandle() is null until the native window exists. From startSystemMove on, the
        // window system carries the drag, and this form hears of it through moveEvent.
        if (button == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
    });
}

void TMainForm::createWindows() {
    m_property = new TPropertyForm(this);
    // The editor reaches the form through these callbacks. The last picture and sound names are
    // kept in this form, not in the editor, so CurrentOptions can store them with the other
    // options.
    m_property->MainWindowRect = [this] { return geometry(); };
    m_property->Graphicname = [this] { return m_graphicname; };
    m_property->SetGraphicname = [this](const QString& name) { m_graphicname = name; };
    m_property->Soundname = [this] { return m_soundname; };
    m_property->SetSoundname = [this](const QString& name) { m_soundname = name; };
    m_message = new TFelMessage(this);
    m_fileMenu = new TFileMenuForm(this);
    m_shape = new TNewShape();
    m_select = new TSelectForm(this);
    m_hooking = new THookingForm(this);
    m_objectMenu = new TObjectMenuForm(this);
    m_select->OnModified = [this] { MarkModified(); };
    m_hooking->OnModified = [this] { MarkModified(); };
    // Only the position and the height are taken over. The width stays as FormShow set it, since
    // the options do not store one.
    m_select->OnPlaceChanged = [this](const QRect& place) {
        SelectPlace = QRect(place.topLeft(), QSize(SelectPlace.width(), place.height()));
    };
    m_hooking->OnPlaceChanged = [this](const QRect& place) { HookingPlace = place; };
    // The property editor's state lists follow the states.
    m_select->OnStatesChanged = [this] {
        if (m_property && m_project)
            m_property->ShowObject(m_project->Selected());
    };
    m_viewMenu = new TViewMenuForm(this);
    m_info = new TInfoForm(this);
    m_folderMan = new TFolderMan(this);
    // Made once and reused: its two resource components keep the file of their last stamping.
    m_build = new TBuildDialogForm(
        m_kitDir, [this] { return m_project.get(); }, this);
    m_build->OnModified = [this] { MarkModified(); };
    // The current state is stored for a build when the build starts: with a large design that takes long, and
    // the dialog shows at once.
    m_build->OnBuildStarting = [this] { storeCurrentState(); };
    // The menus' Save as item holds the unsaved-changes flag: it starts off.
    m_fileMenu->SaveAsBut->setEnabled(false);
    // Watches for modal windows (see modalShown).
    QCoreApplication::instance()->installEventFilter(this);
}

// FormShow must run once, at the first show the program itself asks for. Spontaneous show events
// come from the window system, for instance when a minimized window is restored. The flag is set
// before the call, so a show event raised inside FormShow cannot start it again.
void TMainForm::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
    if (!m_optionsRead && !event->spontaneous()) {
        m_optionsRead = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    m_folderMan->setWindowTitle(QStringLiteral("Choose directory"));
    m_folderMan->Head->setText(QStringLiteral("Choose directory to create files in."));
    // Every kind of root is listed: the chooser's tree shows "/" and the home folder.

    const QImage& skin = Skin()->GetBitmap();
    resize(skin.size());

    // Default places, reckoned from the main window. With that at (1000, 10) the property editor
    // goes to (1000, 160), and the selector to (820, 10) with a width of 168, which leaves a gap
    // of 12 pixels before the main window.
    PropertyPlace.moveTo(x(), y() + 150);
    SelectPlace = QRect(x() - 180, y(), 168, 100);
    HookingPlace = QRect(20, y(), THookingForm::kMinWidth, THookingForm::kMinHeight);

    // The stored options replace the defaults just set, so this stands after them and before
    // placeSelectorAndHooks, which applies the result to the windows.
    ReadOptions();
    placeSelectorAndHooks();
    play(StartSound);
    SetCommandState(NoProject);
}

// ---- options ------------------------------------------------------------------------------------

DesignerOptions TMainForm::CurrentOptions() const {
    // The main window's position is read from the window itself, but the helpers' places come from
    // the remembered rectangles. These must be up to date before the call, as WriteOptions sees to
    // for the property editor.
    DesignerOptions o;
    o.ShapeColor = ShapeColor;
    o.HelperColor = HelperColor;
    o.SoundsOn = SoundsOn;
    o.MessageSoundsOn = MessageSoundsOn;
    o.MainLeft = x();
    o.MainTop = y();
    o.PropLeft = PropertyPlace.x();
    o.PropTop = PropertyPlace.y();
    o.SelectLeft = SelectPlace.x();
    o.SelectTop = SelectPlace.y();
    o.SelectHeight = SelectPlace.height();
    o.HookingLeft = HookingPlace.x();
    o.HookingTop = HookingPlace.y();
    o.HookingHeight = HookingPlace.height();
    o.HookingWidth = HookingPlace.width();
    o.Filename = m_filename;
    o.Graphicname = m_graphicname;
    o.Soundname = m_soundname;
    return o;
}

void TMainForm::ReadOptions() {
    // Starts from the current values, so the reader is given a complete set. When it returns false
    // the form stays as it was, without even the fallback design name below.
    DesignerOptions o = CurrentOptions();
    if (!ReadDesignerOptions(o))
        return;
    ShapeColor = o.ShapeColor;
    HelperColor = o.HelperColor;
    SoundsOn = o.SoundsOn;
    MessageSoundsOn = o.MessageSoundsOn;
    move(o.MainLeft, o.MainTop);
    PropertyPlace.moveTo(o.PropLeft, o.PropTop);
    SelectPlace = QRect(o.SelectLeft, o.SelectTop, SelectPlace.width(), o.SelectHeight);
    HookingPlace = QRect(o.HookingLeft, o.HookingTop, o.HookingWidth, o.HookingHeight);
    SetFilename(o.Filename);
    m_graphicname = o.Graphicname;
    m_soundname = o.Soundname;
    // Nothing is loaded here: the name only gives dialogStart a folder and a file to offer in the
    // first Open dialog.
    if (m_filename.isEmpty())
        SetFilename(QStringLiteral("\\Projects\\Browser.XF"));
}

void TMainForm::WriteOptions() {
    // hidePropertyEditor notes the place when the editor goes away; one that is still on screen
    // has to be asked for it now.
    if (m_property && m_property->isVisible())
        PropertyPlace.moveTo(m_property->pos());
    // A failed write leaves the options of the last run; nothing is worth stopping the exit for.
    WriteDesignerOptions(CurrentOptions());
}

// The user's Homepage value in the registry wins over the tutorial page. A value that is missing,
// empty or made of spaces alone counts as not set, and the kit's own start page is returned as a
// local path.
QString TMainForm::HomepageAddress() const {
    const QString page = platform::registry::readString(platform::RegistryRoot::CurrentUser, kOptionsKey,
                                                        QStringLiteral("Homepage"), QString());
    if (!page.trimmed().isEmpty())
        return page.trimmed();
    return KitFile(QStringLiteral("\\Tutorial\\start_tutorial.html"));
}

// Copies the option controls into the form's fields; ApplyOptions then passes the fields on to the
// windows that use them. A new option needs a line in both methods, and in CurrentOptions and
// ReadOptions to last beyond this run.
void TMainForm::OptionsChanged() {
    if (m_property) {
        ShapeColor = m_property->ShapeColor->Color();
        HelperColor = m_property->HelperColor->Color();
        SoundsOn = m_property->SoundsOn->Checked();
        MessageSoundsOn = m_property->MessageSoundsOn->isChecked();
    }
    if (m_message)
        m_message->SetSoundOn(MessageSoundsOn);
    ApplyOptions();
}

void TMainForm::ApplyOptions() {
    if (m_property) {
        m_property->ShapeColor->SetColor(ShapeColor);
        m_property->HelperColor->SetColor(HelperColor);
        m_property->SoundsOn->SetChecked(SoundsOn);
        m_property->MessageSoundsOn->setChecked(MessageSoundsOn);
    }
    if (m_shape)
        m_shape->SetColor(ShapeColor);
    // There is a surface only while a project is open, so a colour changed without one is handed
    // over by hookUpProject later.
    if (m_surface)
        m_surface->SetHelperColor(HelperColor);
    if (m_message)
        m_message->SetSoundOn(MessageSoundsOn);
}

void TMainForm::OptionsButClick() {
    play(OptionsSound);
    if (!m_property)
        return;
    m_property->OptionsBG->SetPicture(MediaCache().GetBitmap(QStringLiteral("\\Data\\Interface\\OptionsDesign.BMP")));
    m_property->ShowPage(m_property->OptionsPanel);
}

// ---- command states -------------------------------------------------------------------------------

void TMainForm::SetModified(bool modified) {
    if (modified == IsModified())
        return;
    m_fileMenu->SaveAsBut->setEnabled(modified);
}

// WA_Disabled is the attribute behind isEnabled(). As SetCommandState disables this button in
// NoProject and in Checking, the answer is false in both, and the flag can be trusted to say
// something only while the state is ProjectOpen.
bool TMainForm::IsModified() const {
    return !m_fileMenu->SaveAsBut->testAttribute(Qt::WA_Disabled);
}

void TMainForm::SetCommandState(int state) {
    m_state = state;
    const bool open = state == ProjectOpen;
    const bool idle = state != Checking;
    TFileMenuForm* f = m_fileMenu;
    // New, Open and Import work with or without a project, but not during a check, which still
    // needs the project that they would replace.
    for (TFelButton* b : {f->NewBut, f->OpenBut, f->ImportBut})
        b->setEnabled(idle);
    // Save as carries the unsaved-changes flag, so entering ProjectOpen also raises that flag.
    // NewButClick and showOpenedProject therefore call SetModified(false) after the state is set,
    // not before.
    for (TFelButton* b : {f->SaveBut, f->SaveAsBut, f->ExportBut})
        b->setEnabled(open);
    // Check stays enabled while a check runs, because a second click on it ends the check.
    CheckBut->setEnabled(state != NoProject);
    for (TFelButton* b : {f->BuildBut, ButtonBut, LabelBut, PanelBut, EditBut, WebBut})
        b->setEnabled(open);
    ExitBut->setEnabled(idle);
    f->ExitBut->setEnabled(ExitBut->isEnabled());
    LinkBut->setEnabled(open);
    TViewMenuForm* v = m_viewMenu;
    for (TFelButton* b : {v->OptionsBut, v->SelectBut, v->VStatesBut, v->ScanningBut})
        b->setEnabled(open);
    for (TFelButton* b : {MinBut, v->HelpBut, v->HomepageBut, FileBut, ObjectBut, ViewBut})
        b->setEnabled(true);
    setObjectMenuState(state);
    update();
}

// ---- the unsaved-change question ------------------------------------------------------------------

QString TMainForm::SaveQuestion() {
    const QString lineBreak = QStringLiteral("\n\r");
    return QStringLiteral("There is still a Project") + lineBreak + QStringLiteral("opened. Do you like to") +
           lineBreak + QStringLiteral("save it first?");
}

bool TMainForm::AskToSave() {
    // True tells the caller to go on: nothing is open, nothing has changed, the user said No, or
    // the save worked. False means the caller must stop and leave the project as it is.
    if (m_state == NoProject || !IsModified())
        return true;
    const QRect screen = primaryScreen();
    switch (m_message->Execute(screen.width() / 2, screen.height() / 2, SaveQuestion())) {
    case TFelMessage::Yes:
        // A save that was cancelled or failed keeps the project and stops the command: the changes
        // the user just asked to keep are not thrown away.
        storeCurrentState();
        return m_filename.isEmpty() ? saveAs() : saveTo(m_filename);
    case TFelMessage::No:
        return true;
    default:
        return false;
    }
}

// ---- project life ---------------------------------------------------------------------------------

void TMainForm::freeProject() {
    // Takes the project away from the windows that point into it, then deletes it. It can be
    // called without a project. The state and the file name are left alone, so the caller has to
    // set them.
    if (m_project)
        m_project->HidePanels();
    if (m_shape)
        m_shape->hide();
    if (m_property)
        m_property->SetProject(nullptr);
    // Before the project goes: a field left while its windows close must find nothing to write into.
    releaseSelectorAndHooks();
    // The project owns its surface.
    m_surface = nullptr;
    m_project.reset();
}

void TMainForm::freePlayer() {
    // May be called with no player. The pointer is cleared afterwards, so CheckButClick and the
    // destructor can call this without knowing whether a check ever ran.
    if (!m_player)
        return;
    m_player->removeEventFilter(this);
    delete m_player;
    m_player = nullptr;
}

// Keeps m_filename, so the Open dialog that follows in OpenButClick starts in the folder of the
// design just closed.
void TMainForm::Close1Click() {
    freeProject();
    hidePropertyEditor();
    hideSelectorAndHooks();
    SetCommandState(NoProject);
}

void TMainForm::hookUpProject() {
    // The caller must have freed the old project first. This assignment would delete it too, but
    // with the editors and m_surface still pointing into it.
    m_project = std::make_unique<TXFBrowser>(DesignerPictures());
    m_project->KitDir = m_kitDir;
    m_surface = SurfaceOf(m_project.get());
    m_project->OnObjectsChanged = [this] { RefreshLists(); };
    setEditorsProject(m_project.get());
    m_project->OnSelect = [this](TXFFel* object) { ObjectSelected(object); };
    m_surface->OnObjectMenu = [this](QWidget*) { m_objectMenu->Popup(); };
    // ReadOptions only fills the fields. This call takes them to the editor, the shape and the
    // message window, and to the new surface, so m_surface must be set by now.
    ApplyOptions();
}

void TMainForm::NewButClick() {
    play(NewSound);
    if (!AskToSave())
        return;
    if (m_state != NoProject)
        freeProject();

    hookUpProject();
    TXFBrowser* project = m_project.get();
    const QString skin = KitFile(QStringLiteral("\\Data\\Interface\\MainDing.Bmp"));
    project->Bitmaps.Add(skin);
    TXFMainDialog* main = project->MainDialog();
    main->SetBitmap(skin);
    // The program built from a new design opens at the size of its skin, where the controls stand.
    main->Width = main->SurfaceWidth;
    main->Height = main->SurfaceHeight;
    main->InvisibleColor = 255;

    const QRect screen = primaryScreen();
    // Half of the 480 by 360 surface set below is taken off the screen's middle, which centres the
    // design: on a 1920 by 1080 screen it stands at (720, 360).
    main->Left = screen.width() / 2 - 240;
    main->Top = screen.height() / 2 - 180;
    // These stand after Width and Height were copied from the same two fields; set earlier, they
    // would change the size copied above.
    main->SurfaceWidth = 480;
    main->SurfaceHeight = 360;
    main->NormalState = QStringLiteral("Main State");
    main->PoppedState = QStringLiteral("Main State");
    TXFMainWeb* web = project->MainWeb();
    web->NewWindow = QStringLiteral("Allow");
    // The web area leaves 30 pixels free at the left, right and bottom of the 480 by 360 surface
    // and 60 at the top: 30 + 420 = 450 and 60 + 270 = 330.
    web->Left = 30;
    web->Top = 60;
    web->Width = 420;
    web->Height = 270;

    TCoolBrowser* surface = m_surface;
    surface->Skin()->SetKind(4);
    surface->SetAlphaThreshold(100);
    surface->SetShape(fsAlpha);
    surface->Skin()->SetInvisibleColor(255);
    surface->SyncControls();
    surface->SetInsets({160, 120, 330, 240});

    SurfaceOf(project)->Visible(true);
    // The new state arrives with a name of its own and is renamed to the one that NormalState and
    // PoppedState already hold. The four spellings must stay the same, or the dialog would name a
    // state that does not exist.
    TXFState* state = project->AddState();
    project->RenameState(state->Name, QStringLiteral("Main State"));
    project->StoreState(state);
    project->SetCurrentState(QStringLiteral("Main State"));

    showPropertyEditor();
    SetCommandState(ProjectOpen);
    // Must follow SetCommandState, which has just enabled Save as and with it the unsaved-changes
    // flag.
    SetModified(false);
    RefreshLists();
    surface->SelectControl(surface->WebSpace);
    // A new design has no file: the empty name makes the first save ask for one, and makes
    // dialogStart offer the Projects folder.
    SetFilename(QString());
}

// Splits the design's path for the file dialogs: "\Projects\Browser.XF" gives the kit's Projects
// folder and the name Browser.XF. Without a design name the folder is still Projects, and the name
// is empty.
void TMainForm::dialogStart(QString& folder, QString& name) const {
    if (!m_filename.isEmpty()) {
        const QFileInfo file(KitFile(m_filename));
        folder = file.absolutePath();
        name = file.fileName();
    } else {
        folder = KitFile(QStringLiteral("\\Projects\\"));
        name.clear();
    }
}

void TMainForm::OpenButClick() {
    play(OpenSound);
    if (!AskToSave())
        return;
    // The old project is closed before the dialog opens, so cancelling the dialog leaves no
    // project open.
    if (m_state != NoProject)
        Close1Click();

    platform::ui::FileDialogOptions options;
    options.filter = QStringLiteral("Ostrafel Files *.XF|*.XF");
    options.defaultExtension = QStringLiteral("XF");
    options.flags = platform::ui::fdFileMustExist | platform::ui::fdPathMustExist;
    options.parent = this;
    dialogStart(options.initialFolder, options.fileName);
    const platform::ui::FileDialogResult chosen = platform::ui::showOpen(options);
    if (chosen.cancelled)
        return;

    setActionLabel(QStringLiteral("Loading"));
    SetFilename(chosen.path);
    // The error is copied out of the handler and reported after the block, when the busy pointer
    // has been destroyed, so the message box does not appear under it.
    std::optional<KitError> failed;
    {
        // A large design takes a moment to open: the busy pointer shows it is under way.
        platform::BusyPointer busy;
        // The project is connected before it loads, so its callbacks and the surface are already
        // in place while LoadFromFile fills it. If loading fails, dropFailedLoad undoes this
        // through Close1Click.
        hookUpProject();
        SetCommandState(ProjectOpen);
        RefreshLists();
        try {
            m_project->LoadFromFile(KitFile(m_filename));
        } catch (const KitError& error) {
            failed = error;
        }
        if (!failed)
            showOpenedProject();
    }
    if (failed)
        dropFailedLoad(*failed);
}

void TMainForm::showOpenedProject() {
    m_surface->SyncControls();
    SurfaceOf(m_project.get())->Visible(true);
    m_project->ShowPanels();
    showPropertyEditor();
    // Lowers the flag that SetCommandState(ProjectOpen) raised in OpenButClick, so a design just
    // opened counts as unchanged.
    SetModified(false);
    setActionLabel(QString());
    RefreshLists();
}

void TMainForm::dropFailedLoad(const KitError& error) {
    // A file that reads but does not load is a damaged design; the reader's error says where.
    const bool damaged =
        m_project && m_project->LoadFailed() && !error.message().startsWith(QLatin1String("Not a design"));
    // The path is taken now because the name is cleared below. In the same way, LoadFailed is
    // asked above, while the project still exists.
    const QString file = QDir::toNativeSeparators(KitFile(m_filename));
    // Nothing of a design that does not load stays open, and its name is forgotten: nothing can save
    // over the file, and the options do not offer it again.
    setActionLabel(QString());
    Close1Click();
    SetFilename(QString());
    showError(damaged ? QStringLiteral("Damaged design: %1\n%2").arg(file, error.message()) : error.message());
}

// Selecting the current state once more is how the design on screen gets stored into that state.
// It belongs before each write of the design, and after commitEditing where both are called, so
// that a value just typed is included.
void TMainForm::storeCurrentState() {
    if (m_project)
        m_project->SetCurrentState(m_project->CurrentState);
}

void TMainForm::commitEditing() {
    // A property field being edited commits its value when it loses the focus.
    if (m_property)
        m_property->CommitEditing();
    // This covers fields outside the property editor. clearFocus delivers the focus-out event at
    // once, so such a field has done its work before the caller goes on to store or save.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
}

// Needs an open project. The name may be relative to the kit, hence KitFile. On failure the error
// is shown here and the unsaved-changes flag stays up, so callers only need the result to decide
// whether to go on.
bool TMainForm::saveTo(const QString& file) {
    setActionLabel(QStringLiteral("Saving"));
    try {
        m_project->SaveToFile(KitFile(file));
    } catch (const KitError& error) {
        setActionLabel(QString());
        showError(error.message());
        return false;
    }
    SetModified(false);
    setActionLabel(QString());
    return true;
}

bool TMainForm::saveAs() {
    platform::ui::FileDialogOptions options;
    options.filter = QStringLiteral("Ostrafel File *.XF|*.XF");
    options.defaultExtension = QStringLiteral("XF");
    options.flags = platform::ui::fdOverwritePrompt | platform::ui::fdPathMustExist;
    options.parent = this;
    dialogStart(options.initialFolder, options.fileName);
    const platform::ui::FileDialogResult chosen = platform::ui::showSave(options);
    // A cancelled dialog leaves the design's name and its flag untouched. The false makes
    // AskToSave stop the command that asked.
    if (chosen.cancelled)
        return false;
    SetFilename(chosen.path);
    return saveTo(m_filename);
}

void TMainForm::SaveButClick() {
    play(SaveSound);
    if (m_state != ProjectOpen)
        return;
    // First the field being edited, then the state, then the file: each step takes in what the one
    // before has written.
    commitEditing();
    storeCurrentState();
    if (m_filename.isEmpty())
        saveAs();
    else
        saveTo(m_filename);
}

void TMainForm::SaveAsButClick() {
    play(SaveSound);
    if (m_state != ProjectOpen)
        return;
    commitEditing();
    Saveas1Click();
}

void TMainForm::Saveas1Click() {
    if (m_state != ProjectOpen)
        return;
    storeCurrentState();
    saveAs();
}

void TMainForm::BuildButClick() {
    play(BuildSound);
    if (m_state != ProjectOpen)
        return;
    commitEditing();
    nameDesignForBuild();
    showBuildDialog();
    // modalHidden brings back a shape that was visible before a dialog; this puts it away again
    // once the build dialog has returned.
    if (m_shape)
        m_shape->hide();
}

// A design never saved has no file to name, so DesignFile is emptied then and does not keep the
// name from an earlier build.
void TMainForm::nameDesignForBuild() {
    // A build folder's marker names the design it was built from.
    m_project->DesignFile = m_filename.isEmpty() ? QString() : QFileInfo(KitFile(m_filename)).absoluteFilePath();
}

void TMainForm::showBuildDialog() {
    m_build->Execute();
}

void TMainForm::setActionLabel(const QString& text) {
    Actionlabel->setText(text);
    // repaint() draws at once. Loading and saving keep the event loop waiting, so with update()
    // the text would show only after the work is done.
    Actionlabel->repaint();
}

void TMainForm::play(TPlayerWave* sound) {
    if (SoundsOn)
        sound->Play();
}

void TMainForm::showError(const QString& text) {
    platform::ui::msgBox(text, platform::vbCritical, QString(), 0, this);
}

// ---- check ---------------------------------------------------------------------------------------

void TMainForm::CheckButClick() {
    play(CheckSound);
    // The second click of the pair. close() sends the close event that eventFilter turns into
    // EndCheck, which brings the editors back and sets ProjectOpen; only then is the player
    // deleted. Freeing it first would leave the form in the Checking state.
    if (m_state == Checking) {
        if (m_player) {
            m_player->close();
            freePlayer();
        }
        // The shape was hidden when the check began; selecting the same control again renews the
        // selection on the surface that is back on screen.
        if (m_surface)
            m_surface->SelectControl(m_surface->Selected);
        return;
    }
    if (m_state != ProjectOpen)
        return;
    // A player whose window the user closed is still there: EndCheck runs inside that window's own
    // close event and does not delete it. It goes here, before the next one is made.
    freePlayer();
    commitEditing();
    storeCurrentState();
    SetCommandState(Checking);

    // The check plays a copy in the kit's temp folder, so the user's own file, the design's name
    // and unsaved work are not touched. RenewKitFolder empties that folder first, and what an
    // earlier check left there is gone.
    const QString design = KitFile(QStringLiteral("\\temp\\Felcheck.XF"));
    try {
        RenewKitFolder(m_kitDir, QStringLiteral("temp"));
        m_project->SaveToFile(design);
        m_player = new TXFBuilder(true, this);
        m_player->setObjectName(QStringLiteral("CheckPlayer"));
        m_player->installEventFilter(this);
        m_player->LoadDesign(design);
    } catch (const KitError& error) {
        // The player may be missing or half loaded here, depending on which step failed;
        // freePlayer takes both.
        freePlayer();
        SetCommandState(ProjectOpen);
        showError(error.message());
        return;
    }
    // Set before show(), because changing a window flag on a visible window makes Qt hide it.
    if (m_project->MainDialog()->AlwaysOnTop)
        m_player->setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // The designer's windows are put away only after the design has loaded, so the error path
    // above has nothing to bring back.
    hidePropertyEditor();
    hideEditorsForCheck();
    m_surface->hide();
    m_project->HidePanels();
    m_shape->hide();
    m_player->show();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_player && event->type() == QEvent::Close)
        EndCheck();
    // The filter sits on the application and sees the events of all its objects. isWidgetType
    // makes the cast below valid, since other objects such as QWindow get show events too.
    // Spontaneous events are left out: minimizing a dialog does not end it.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous() &&
        watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window->isModal()) {
            if (event->type() == QEvent::Show)
                modalShown(window);
            else
                modalHidden(window);
        }
    }
    return TFelForm::eventFilter(watched, event);
}

void TMainForm::modalShown(QWidget* window) {
    // The list holds guarded pointers, which turn null when a dialog is deleted without a hide
    // event. Such entries must go, or the list would never become empty and the helpers would stay
    // hidden.
    m_modals.removeAll(nullptr);
    if (m_modals.contains(window))
        return;
    m_modals.append(window);
    if (m_shape)
        m_shape->Held = true;
    // Only the first of several nested dialogs hides the helpers, as they are already away for the
    // next ones.
    if (m_modals.size() > 1)
        return;
    // Stay-on-top windows would stand over the dialog and hide its buttons and fields. The menus
    // come back only when the pointer enters their buttons again.
    const QList<QWidget*> helpers = {m_select, m_hooking, m_shape, m_fileMenu, m_objectMenu};
    for (QWidget* helper : helpers) {
        if (helper && helper != window && helper->isVisible()) {
            helper->hide();
            // The list remembers just what modalHidden has to show again, so a helper that was
            // closed before the dialog stays closed.
            if (helper != m_fileMenu && helper != m_objectMenu)
                m_hiddenForModal.append(helper);
        }
    }
}

void TMainForm::modalHidden(QWidget* window) {
    m_modals.removeAll(nullptr);
    // removeAll returns the number removed, so a window that was not on the list changes nothing.
    // With a message box over the build dialog, closing the box leaves one entry and the helpers
    // stay away until the dialog closes too.
    if (!m_modals.removeAll(window) || !m_modals.isEmpty())
        return;
    if (m_shape)
        m_shape->Held = false;
    // Empties the member before the state is tested, so the list is fresh for the next dialog even
    // when nothing is shown again.
    const QList<QPointer<QWidget>> hidden = std::exchange(m_hiddenForModal, {});
    // A command run meanwhile (Close, a check) may have put them away for good.
    if (m_state != ProjectOpen)
        return;
    for (const QPointer<QWidget>& helper : hidden) {
        if (helper)
            helper->show();
    }
}

void TMainForm::EndCheck() {
    // The player's close can arrive twice, through the application's filter and through the one on
    // the player itself. The first call sets ProjectOpen at its end, and the second stops here.
    if (m_state != Checking)
        return;
    if (m_player) {
        // The player's panels have windows of their own, which do not go with its main window and
        // are closed one by one.
        for (TQzPanel* panel : m_player->Panels())
            if (panel->PanelWindow())
                panel->PanelWindow()->close();
    }
    showPropertyEditor();
    if (m_project) {
        m_surface->show();
        m_project->ShowPanels();
    }
    showEditorsAfterCheck();
    SetCommandState(ProjectOpen);
}

// ---- objects ---------------------------------------------------------------------------------------

void TMainForm::BuildButtonsClick(int kind) {
    play(kind == 0 ? ButtonSound : kind == 3 ? EditSound : LabelSound);
    if (m_project)
        m_project->NewObjectKind = kind;
    for (TFelButton* button : {ButtonBut, LabelBut, EditBut})
        button->update();
}

void TMainForm::ObjectButMouseDown(TFelButton* button, int kind) {
    // The press is checked against the button itself, so a disabled one starts no drag even if it
    // reports the press.
    if (!m_project || m_state != ProjectOpen || !button->isEnabled())
        return;
    // The states count in the order the pictures were given: 0 normal, 1 pointer over, 2 pressed,
    // 3 disabled. The button is held at 2 during the drag and gets 0 or 3 afterwards.
    button->ShowState(2);
    static const QHash<int, QString> pictures = {
        {0, QStringLiteral("\\Library\\Button.BMP")},
        {1, QStringLiteral("\\data\\interface\\buttons\\BLabel.BMP")},
        {3, QStringLiteral("\\data\\interface\\buttons\\BEdit.BMP")},
        {5, QStringLiteral("\\data\\interface\\buttons\\BPanel.BMP")},
        {6, QStringLiteral("\\data\\interface\\buttons\\BWeb.BMP")},
    };
    m_project->NewObjectKind = kind;
    TAddCursor* cursor = m_addCursor;
    cursor->Skin()->SetFileName(KitFile(pictures.value(kind)));
    cursor->Skin()->SetInvisibleColor(255);
    cursor->Skin()->SetKind(4);
    cursor->SetAlphaThreshold(100);
    cursor->SetShape(fsAlpha);
    // The drag window takes the size of the picture just loaded, so this has to follow
    // SetFileName.
    cursor->resize(cursor->Skin()->GetBitmap().size());
    cursor->TimerTimer();
    const bool dropped = cursor->Execute();
    button->ShowState(button->isEnabled() ? 0 : 3);
    // The project is tested again because it may have been closed while Execute was running.
    if (!dropped || !m_project)
        return;
    TXFFel* made = m_project->CreateObjectAt(cursor->x(), cursor->y());
    if (!made)
        return;
    // The controls are brought in line with the objects first, so that ControlOf can find one for
    // the new object.
    m_surface->SyncControls();
    MarkModified();
    if (QWidget* control = m_surface->ControlOf(made))
        m_surface->SelectControl(control);
}

void TMainForm::ObjectSelected(TXFFel* object) {
    if (m_project) {
        if (m_project->NewObjectKind == 0)
            ButtonBut->update();
        else if (m_project->NewObjectKind == 1)
            LabelBut->update();
        // 4 is none of the kinds the buttons set (0, 1, 3, 5 and 6), so the repaints above do not
        // run again until a button sets a new kind.
        m_project->NewObjectKind = 4;
    }
    m_objectMenu->ObjectSelected();
    m_select->MarkObject(object);
    showObjectPage(object);
}

// The main dialog and the main web area belong to the design and can be neither deleted nor
// copied. Both KillButClick and CopySelected rely on this test, which also covers the case of
// nothing selected.
bool TMainForm::CanDeleteSelected() const {
    if (!m_project || !m_project->Selected())
        return false;
    const XFKind kind = m_project->Selected()->Kind();
    return kind != XFKind::MainWeb && kind != XFKind::MainDialog;
}

void TMainForm::KillButClick() {
    play(KillSound);
    if (!CanDeleteSelected())
        return;
    m_project->DeleteSelectedObject();
    m_surface->SyncControls();
    MarkModified();
}

void TMainForm::CopySelected() {
    if (CanDeleteSelected())
        m_project->CopyObject(m_project->CopyBuffer);
    m_objectMenu->UpdatePaste();
}

void TMainForm::PasteClipboard() {
    if (!m_project || m_project->CopyBuffer.isEmpty())
        return;
    // The offset is written into the buffer itself, so pasting twice puts the second copy one step
    // beyond the first and not on top of it.
    TXFBrowser::OffsetObjectText(m_project->CopyBuffer);
    m_project->PasteObject(m_project->CopyBuffer);
    m_surface->SyncControls();
    MarkModified();
}

// Three fixed styles, then one for each tool web: a tool web named Web1 adds "Addressbar Web1".
// The text holds the object's name, so the list has to be built anew when objects change.
QStringList TMainForm::EditStyleList() const {
    QStringList styles = {QStringLiteral("Simple"), QStringLiteral("Registry Buffered"),
                          QStringLiteral("Addressbar Main Web")};
    if (m_project) {
        for (int n = 0; n < m_project->ToolWebCount(); ++n)
            styles << QStringLiteral("Addressbar ") + m_project->GetToolWeb(n)->Name;
    }
    return styles;
}

QStringList TMainForm::TargetList() const {
    QStringList names;
    if (!m_project)
        return names;
    for (const auto& [name, object] : m_project->Objects()) {
        // Buttons and labels cannot be targets; all other objects of the project are offered.
        if (object->Kind() != XFKind::Button && object->Kind() != XFKind::Label)
            names << name;
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

void TMainForm::RefreshLists() {
    setEditorLists(EditStyleList(), TargetList());
}

// ---- windows -------------------------------------------------------------------------------------

void TMainForm::LinkButClick() {
    // Docking is kept in two places. PropertyDocked lets the remembered place follow the main
    // window even while the editor is hidden; the editor's own Docked makes moveEvent carry the
    // visible window along.
    PropertyDocked = true;
    PropertyPlace.moveTo(x(), y() + 150);
    if (m_property) {
        m_property->Docked = true;
        m_property->move(PropertyPlace.topLeft());
    }
}

void TMainForm::SelectButClick() {
    m_select->setVisible(!m_select->isVisible());
    if (m_select->isVisible())
        m_select->raise();
}

void TMainForm::moveEvent(QMoveEvent* event) {
    TFelForm::moveEvent(event);
    if (PropertyDocked)
        PropertyPlace.moveTo(x(), y() + 150);
    if (m_property && m_property->isVisible() && m_property->Docked)
        m_property->move(x(), y() + TPropertyForm::kDockedOffset);
}

// ---- the property editor -------------------------------------------------------------------------

void TMainForm::showPropertyEditor() {
    if (!m_property || !m_project)
        return;
    // A visible editor is not moved, so it does not jump when a new design replaces the open one.
    // A hidden one returns to its remembered place, unless it is docked.
    if (!m_property->isVisible() && !m_property->Docked)
        m_property->move(PropertyPlace.topLeft());
    m_property->show();
}

void TMainForm::hidePropertyEditor() {
    // Leaving early for a hidden editor also keeps PropertyPlace from being overwritten by a
    // second call.
    if (!m_property || !m_property->isVisible())
        return;
    PropertyPlace.moveTo(m_property->pos());
    m_property->hide();
}

// Needs a real project, because it takes the surface from it; freeProject cuts the ties by other
// calls. The surface belongs to one project, so its callbacks have to be set again for each new
// one.
void TMainForm::setEditorsProject(TXFBrowser* project) {
    if (m_property) {
        m_property->SetProject(project);
        m_property->OnOptionsChanged = [this](QWidget*) { OptionsChanged(); };
        m_property->OnModified = [this] { MarkModified(); };
        TCoolBrowser* surface = SurfaceOf(project);
        surface->OnColorPicked = [this](QWidget* control, quint32 color) { m_property->ColorPicked(control, color); };
        surface->OnChange = [this](QWidget* control) { m_property->ControlChanged(control); };
        m_property->OnSetHooks = [this](TXFHooks* hooks) { m_hooking->SetHooks(hooks); };
    }
    m_hooking->SetProject(project);
    m_objectMenu->UpdatePaste();
}

void TMainForm::showObjectPage(TXFFel* object) {
    if (m_property)
        m_property->ShowObject(object);
}

void TMainForm::setEditorLists(const QStringList& editStyles, const QStringList& targets) {
    if (m_property) {
        // The entry shown stays selected.
        for (auto [list, items] :
             {std::pair{m_property->EditStyleCombo, &editStyles}, std::pair{m_property->ButtonTargetCombo, &targets}}) {
            if (!list)
                continue;
            const QString shown = list->Value();
            list->SetItems(*items);
            list->SelectValue(shown);
        }
    }
    QStringList names;
    if (m_project) {
        for (const auto& entry : m_project->Objects())
            names << entry.first;
    }
    // The selector lists every object by name, buttons and labels included, while the hook editor
    // below gets only the possible targets.
    m_select->SetObjects(names);
    m_select->StatesChanged();
    m_hooking->SetTargets(targets);
}

void TMainForm::FileButMouseEnter() {
    if (m_about && m_about->isVisible())
        m_about->hide();
    // The same offset as FileBut has in the window, so the menu opens with its corner on the
    // button, already under the pointer. ViewButMouseEnter does the same with the place of
    // ViewBut.
    m_fileMenu->move(x() + 14, y() + 51);
    m_fileMenu->show();
    m_fileMenu->raise();
}

void TMainForm::ObjectButMouseEnter() {
    m_objectMenu->move(m_objectMenu->DockedPlace());
    // The Paste item is brought up to date before the menu is seen, since the copy buffer may have
    // changed since it last opened.
    m_objectMenu->UpdatePaste();
    m_objectMenu->show();
    m_objectMenu->raise();
}

void TMainForm::ViewButMouseEnter() {
    m_viewMenu->move(x() + 136, y() + 51);
    m_viewMenu->show();
    m_viewMenu->raise();
}

void TMainForm::Exit1Click() {
    play(ExitButSound);
    close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The check has to end before the question: while it runs, Save as is disabled, so AskToSave
    // would see no changes and let the window close without asking.
    if (m_state == Checking)
        CheckButClick();
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    freeProject();
    // Also notes the editor's place, which the destructor writes with the options.
    hidePropertyEditor();
    m_fileMenu->hide();
    m_viewMenu->hide();
    m_objectMenu->hide();
    hideSelectorAndHooks();
    m_info->hide();
    m_about->hide();
    EndSound->Play();
    TFelForm::closeEvent(event);
    emit Closed();
}

// ---- the selector, the hook editor and the Object menu ------------------------------------------------

void TMainForm::ShowSelector(bool states) {
    m_select->show();
    if (states)
        m_select->StatesButClick();
    else
        m_select->ObjectsButClick();
    m_select->raise();
}

void TMainForm::ShowHookEditor() {
    m_hooking->show();
    m_hooking->raise();
}

// Applies the remembered places. A stored height or width below a window's minimum is raised to
// it; the positions are used as they are.
void TMainForm::placeSelectorAndHooks() {
    // The selector's width is its skin's; the options keep its left, top and height.
    m_select->setGeometry(SelectPlace.x(), SelectPlace.y(), m_select->width(),
                          std::max(SelectPlace.height(), int(TSelectForm::kMinHeight)));
    m_hooking->setGeometry(HookingPlace.x(), HookingPlace.y(),
                           std::max(HookingPlace.width(), int(THookingForm::kMinWidth)),
                           std::max(HookingPlace.height(), int(THookingForm::kMinHeight)));
}

void TMainForm::hideSelectorAndHooks() {
    m_select->hide();
    m_hooking->hide();
}

// Drops what the two windows know of the project but leaves them on screen. Close1Click and
// closeEvent hide them as well, while NewButClick goes on to fill them from the new project.
void TMainForm::releaseSelectorAndHooks() {
    m_hooking->SetProject(nullptr);
    m_select->Clear();
}

void TMainForm::hideEditorsForCheck() {
    // The flags record which of the two were open, so that showEditorsAfterCheck brings back only
    // those.
    m_selectHidden = m_select->isVisible();
    m_hookingHidden = m_hooking->isVisible();
    if (m_selectHidden)
        m_select->hide();
    if (m_hookingHidden)
        m_hooking->hide();
}

void TMainForm::showEditorsAfterCheck() {
    if (m_selectHidden)
        m_select->show();
    if (m_hookingHidden)
        m_hooking->show();
    // Cleared after use, so the flags hold only between the start and the end of one check.
    m_selectHidden = m_hookingHidden = false;
}

void TMainForm::setObjectMenuState(int state) {
    m_objectMenu->SetCommandState(state);
}

} // namespace kit
