/*
 * Shows the open design's build settings in a skinned dialog, stores edits back as they are made
 * and runs the build. The settings are the shared state: the commands for folder, files, colours
 * and font call StoreFields(), change one setting, report it through changed() and call
 * LoadFields() to show the result. LoadFields() also makes m_icon and m_iconPreview, which
 * StampIcon() and writeDesktopEntry() use after a build. A build stores and validates the fields,
 * then runs buildRaw() or buildSetup() within the one click, and a KitError thrown on the way ends
 * it with a message box.
 */
#include "kit/designer/app/BuildDialog.h"

#include "kit/core/KitDir.h"
#include "kit/core/KitUtils.h"
#include "kit/designer/DesignerPictures.h"
#include "kit/designer/ResourceGraphics.h"
#include "kit/designer/ResourceModule.h"
#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/DesignerSkins.h"
#include "kit/designer/app/KitFolders.h"
#include "kit/designer/app/PropertyControls.h"
#include "kit/pictures/ExGraphics.h"
#include "platform/SaveFile.h"
#include "platform/Shell.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace kit {

namespace {

// Eats the user's input: keys, presses and the wheel.
class DropInput : public QObject {
public:
    // Returning true stops an event before its target sees it. ShortcutOverride is in the list
    // because Qt sends it ahead of the key press; paints, timers and mouse moves still pass.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

const QString kSetupSkin = QStringLiteral("\\data\\interface\\BuildDesign2.BMP");
const QString kRawSkin = QStringLiteral("\\data\\interface\\BuildDesign3.BMP");

// The edits' look: dark blue with light grey "Arial" of 9 pixels.
constexpr KColor kEditColor = 8404992;

// The folder of a stored path with its trailing separator, and its file name.
qsizetype lastSeparator(const QString& path) {
    // Stored paths may mix both separators, so the later one counts. Without a separator the
    // result is -1, which gives folderOf() an empty text and nameOf() the whole path: "/out/App"
    // splits into "/out/" and "App", a plain "App" into "" and "App".
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}
QString folderOf(const QString& path) {
    return path.left(lastSeparator(path) + 1);
}
QString nameOf(const QString& path) {
    return path.mid(lastSeparator(path) + 1);
}

void styleEdit(QWidget* edit) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    edit->setFont(font);
    QPalette palette = edit->palette();
    const QColor back = KColorToQColor(kEditColor);
    const QColor ink(211, 211, 211);
    // Both groups get the same colours, so a field keeps its look when the window loses the focus.
    // Base, Button and Window are all set because this one function styles edits, combos and the
    // list, which paint their backgrounds from different roles.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::Button, back);
        palette.setColor(group, QPalette::Window, back);
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::ButtonText, ink);
    }
    // A field of the other mode must still read as disabled.
    palette.setColor(QPalette::Disabled, QPalette::Base, back.darker(160));
    palette.setColor(QPalette::Disabled, QPalette::Button, back.darker(160));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 118, 134));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 118, 134));
    edit->setPalette(palette);
}

TPropertyEdit* makeEdit(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* edit = new TPropertyEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, height);
    edit->setFrame(false);
    styleEdit(edit);
    return edit;
}

TPropertyCombo* makeCombo(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* combo = new TPropertyCombo(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setGeometry(left, top, width, height);
    // The entries are shown sorted, so callers choose by value and not by the position in the list
    // they passed.
    combo->SetSorted(true);
    styleEdit(combo);
    return combo;
}

// A skinned button whose disabled look is its normal one.
TFelButton* makeButton(QWidget* parent, const char* name, int left, int top, const QString& folder,
                       const QString& normal, const QString& over, const QString& pressed,
                       const QString& disabled = QString()) {
    // Build and Close pass a disabled picture of their own; the other buttons leave it empty and
    // keep their normal look when Raw mode disables them.
    return MakePictureButton(parent, name, left, top, folder, normal, over, pressed,
                             disabled.isEmpty() ? normal : disabled);
}

TFelTrigger* makeTrigger(QWidget* parent, const char* name, int left, int top) {
    auto* trigger = new TFelTrigger(parent);
    trigger->setObjectName(QLatin1String(name));
    trigger->move(left, top);
    const QString folder = QStringLiteral("data\\buttons\\");
    trigger->SetImageNormal(folder + QStringLiteral("Blank.bmp"));
    trigger->SetImageOver(folder + QStringLiteral("Blank_Over.bmp"));
    trigger->SetImagePressed(folder + QStringLiteral("Haken.bmp"));
    trigger->SetImagePressedOver(folder + QStringLiteral("Haken_Over.bmp"));
    // The disabled picture is the unchecked one, so a trigger that Raw mode disables looks
    // unchecked whatever its setting. Checked() is still what StoreFields() reads, so the setting
    // itself survives the change of mode.
    trigger->SetImageDisabled(folder + QStringLiteral("Blank.bmp"));
    trigger->ShowState(0);
    return trigger;
}

TColorBox* makeColorBox(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* box = new TColorBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(left, top, width, height);
    box->setToolTip(QStringLiteral("Change invisible color"));
    return box;
}

} // namespace

// The project comes through a callback and not as a pointer, since the dialog outlives a single
// showing and the open design may change in between. Controls are only built here; their values
// come with FormShow().
TBuildDialogForm::TBuildDialogForm(const QString& kitDir, std::function<TXFBrowser*()> project, QWidget* parent)
    : TFelForm(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_kitDir(kitDir),
      m_project(std::move(project)), m_resourceModule(std::make_unique<TResourceModule>()),
      m_setupModule(std::make_unique<TResourceModule>()) {
    setObjectName(QStringLiteral("BuildDialogForm"));
    setWindowTitle(QStringLiteral("Build"));

    const QString open = QStringLiteral("Data\\Buttons\\");
    const QString small = QStringLiteral("data\\buttons\\");
    // The target folder is typed here or chosen with the button beside it.
    FileDirEdit = makeEdit(this, "FileDirEdit", 101, 32, 306, 20);
    FelButton4 = makeButton(this, "FelButton4", 409, 33, open, QStringLiteral("Open.bmp"),
                            QStringLiteral("Open_Over.bmp"), QStringLiteral("Open_Press.bmp"));
    FileNameEdit = makeEdit(this, "FileNameEdit", 100, 74, 95, 20);
    SetupTrigger = makeTrigger(this, "SetupTrigger", 270, 67);
    IconImage = new TPicturePreview(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    // The preview is 64 pixels wide and high, twice the 32 of m_iconPreview; IconImageMouseDown()
    // halves the pressed position for that reason, so the two sizes must change together.
    IconImage->setGeometry(31, 74, 64, 64);
    IconImage->setToolTip(QStringLiteral("Open Bitmap"));
    AlphaColorShape = makeColorBox(this, "AlphaColorShape", 101, 112, 76, 26);
    PickAlphaBut = makeButton(this, "PickAlphaBut", 185, 114, open, QStringLiteral("Pick.bmp"),
                              QStringLiteral("Pick_Over.bmp"), QStringLiteral("Pick_Press.bmp"));
    PickAlphaBut->setToolTip(QStringLiteral("Pick Color"));
    EncryptTrigger = makeTrigger(this, "EncryptTrigger", 106, 147);
    AddFilesBox = new QListWidget(this);
    AddFilesBox->setObjectName(QStringLiteral("AddFilesBox"));
    AddFilesBox->setGeometry(31, 190, 146, 102);
    styleEdit(AddFilesBox);
    PlusBut = makeButton(this, "PlusBut", 185, 205, small, QStringLiteral("Plus.bmp"), QStringLiteral("Plus_Over.bmp"),
                         QStringLiteral("Plus_Press.bmp"));
    MinusBut = makeButton(this, "MinusBut", 185, 226, small, QStringLiteral("Minus.bmp"),
                          QStringLiteral("Minus_Over.bmp"), QStringLiteral("Minus_Press.bmp"));

    SetupNameEdit = makeEdit(this, "SetupNameEdit", 239, 96, 94, 20);
    // Its entries depend on the open design and are filled by FillPanelList() at each showing,
    // unlike the fixed languages below.
    PanelCombo = makeCombo(this, "PanelCombo", 239, 132, 94, 20);
    BoxColorShape = makeColorBox(this, "BoxColorShape", 239, 168, 94, 22);
    BoxFontBox = new QWidget(this);
    BoxFontBox->setObjectName(QStringLiteral("BoxFontBox"));
    BoxFontBox->setGeometry(239, 204, 94, 23);
    BoxFontLabel = new QLabel(QStringLiteral("ABC"), BoxFontBox);
    BoxFontLabel->setObjectName(QStringLiteral("BoxFontLabel"));
    BoxFontLabel->setGeometry(0, 0, 94, 23);
    BoxFontLabel->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the text box colour that
    // LoadFields() puts in the palette would not show.
    BoxFontLabel->setAutoFillBackground(true);
    BoxFontLabel->setCursor(Qt::PointingHandCursor);
    // A plain label has no click signal, so its mouse release is caught in eventFilter().
    BoxFontLabel->installEventFilter(this);
    TitleEdit = makeEdit(this, "TitleEdit", 347, 96, 94, 20);
    LanguageBox = makeCombo(this, "LanguageBox", 347, 132, 94, 20);
    LanguageBox->SetItems({QStringLiteral("English"), QStringLiteral("German")});
    LicenceFileEdit = makeEdit(this, "LicenceFileEdit", 347, 168, 84, 20);
    LicenceBut = makeButton(this, "LicenceBut", 433, 168, open, QStringLiteral("Open.bmp"),
                            QStringLiteral("Open_Over.bmp"), QStringLiteral("Open_Press.bmp"));
    DestinationEdit = makeEdit(this, "DestinationEdit", 347, 204, 94, 20);
    ProgramFolderEdit = makeEdit(this, "ProgramFolderEdit", 347, 240, 94, 20);
    ReadMeFileEdit = makeEdit(this, "ReadMeFileEdit", 239, 240, 79, 20);
    ReadMeBut = makeButton(this, "ReadMeBut", 320, 240, open, QStringLiteral("Open.bmp"),
                           QStringLiteral("Open_Over.bmp"), QStringLiteral("Open_Press.bmp"));
    LaunchTrigger = makeTrigger(this, "LaunchTrigger", 320, 268);
    DeskTopTrigger = makeTrigger(this, "DeskTopTrigger", 433, 268);

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setGeometry(46, 329, 258, 13);
    QFont messageFont(QStringLiteral("Arial"));
    messageFont.setPixelSize(11);
    MessageLabel->setFont(messageFont);
    MessageLabel->setStyleSheet(QStringLiteral("color: rgb(240, 246, 255); background: transparent;"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(42, 318, 266, 9);
    // The builds report their steps as percentages, from 0 to 100.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid rgb(96, 134, 196); background: rgb(20, "
                                              "34, 70); } QProgressBar::chunk { background: rgb(150, 186, 240); }"));
    CompileBut = makeButton(this, "CompileBut", 326, 316, small, QStringLiteral("BuiBuild.bmp"),
                            QStringLiteral("BuiBuildOver.bmp"), QStringLiteral("BuiBuildPress.bmp"),
                            QStringLiteral("BuiBuildDis.bmp"));
    CloseBut = makeButton(this, "CloseBut", 395, 316, small, QStringLiteral("BuiClose.bmp"),
                          QStringLiteral("BuiCloseOver.bmp"), QStringLiteral("BuiClosePress.bmp"),
                          QStringLiteral("BuiCloseDis.bmp"));

    // Every field stores on leaving it (and on Enter); the combos on a choice.
    for (TPropertyEdit* edit : {FileDirEdit, FileNameEdit, SetupNameEdit, TitleEdit, LicenceFileEdit, DestinationEdit,
                                ProgramFolderEdit, ReadMeFileEdit})
        edit->OnExit = [this] { fieldChanged(); };
    for (TPropertyCombo* combo : {PanelCombo, LanguageBox})
        combo->OnChange = [this] { fieldChanged(); };
    // These two fields are narrow for a long path, so the tooltip repeats the whole text as it
    // changes.
    for (TPropertyEdit* edit : {FileDirEdit, FileNameEdit})
        connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) { edit->setToolTip(text); });

    // This trigger has its own handler because it switches the mode and with it the skin and the
    // enabled controls; the three others below only turn a setting over.
    connect(SetupTrigger, &TZLayered::OnClick, this, &TBuildDialogForm::SetupTriggerClick);
    connect(FelButton4, &TZLayered::OnClick, this, &TBuildDialogForm::FelButton4Click);
    connect(PlusBut, &TZLayered::OnClick, this, &TBuildDialogForm::PlusButClick);
    connect(MinusBut, &TZLayered::OnClick, this, &TBuildDialogForm::MinusButClick);
    for (TFelTrigger* trigger : {EncryptTrigger, LaunchTrigger, DeskTopTrigger})
        connect(trigger, &TZLayered::OnClick, this, [this, trigger] { TriggerClick(trigger); });
    connect(LicenceBut, &TZLayered::OnClick, this, &TBuildDialogForm::LicenceButClick);
    connect(ReadMeBut, &TZLayered::OnClick, this, &TBuildDialogForm::ReadMeButClick);
    // Typed text is stored before the picking starts: the press on the icon that ends it calls
    // LoadFields(), which fills every field from the settings again.
    connect(PickAlphaBut, &TZLayered::OnClick, this, [this] {
        StoreFields();
        PickAlphaButClick();
    });
    connect(CompileBut, &TZLayered::OnClick, this, &TBuildDialogForm::CompileButClick);
    connect(CloseBut, &TZLayered::OnClick, this, &TBuildDialogForm::CloseButClick);
    AlphaColorShape->OnMouseDown = [this](Qt::MouseButton) { AlphaColorShapeMouseDown(); };
    BoxColorShape->OnMouseDown = [this](Qt::MouseButton) { BoxColorShapeMouseDown(); };
    IconImage->OnMouseDown = [this](Qt::MouseButton, int x, int y) { IconImageMouseDown(x, y); };

    // The resources a stamping loads report here; the first icon image is the one replaced.
    for (TResourceModule* module : {m_resourceModule.get(), m_setupModule.get()})
        module->OnAddResource = [this](TResourceModule*, TResource* resource) { resourceAdded(resource); };

    // The window: the setup skin, cut to its opaque pixels, dragged by a press on the skin.
    TakeSkin(this, kitFile(kSetupSkin), 3, 0, 100);
    Skin()->SetUseInsets(false);
    // windowHandle() is null until the window has been created, hence the test. The window has no
    // frame, so this is what lets the user move it.
    connect(this, &TZLayered::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
    });
    // Every button and trigger: enabled, its bottom-left colour transparent, cut to its opaque pixels.
    for (TFelButton* button : findChildren<TFelButton*>()) {
        button->setEnabled(true);
        button->Skin()->SetKind(3);
        button->SetAlphaThreshold(100);
        button->SetShape(fsAlpha);
    }
    // This matches the setup skin taken above. LoadFields() replaces it with the design's own
    // method.
    m_mode = QStringLiteral("Setup");
}

TBuildDialogForm::~TBuildDialogForm() {
    if (m_loop)
        m_loop->quit();
    // The modules report nothing while they go.
    for (TResourceModule* module : {m_resourceModule.get(), m_setupModule.get()})
        module->OnAddResource = nullptr;
}

// Only a leading backslash means the kit folder. With the kit in "/kit", "\data\a.bmp" becomes
// "/kit/data/a.bmp", "data\a.bmp" becomes the relative "data/a.bmp", and "/out/App" stays as it
// is.
QString TBuildDialogForm::kitFile(const QString& stored) const {
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return stored.startsWith(QLatin1Char('\\')) ? m_kitDir + path : path;
}

// The callback is asked at each call, so no pointer to a design is kept between commands. It gives
// null when no callback is set or no design is open.
TXFBrowser* TBuildDialogForm::project() const {
    return m_project ? m_project() : nullptr;
}

// Null stands for no open design, and the commands return early on it. The pointer belongs to the
// browser and is fetched anew by each method.
TXFSetup* TBuildDialogForm::setup() const {
    TXFBrowser* open = project();
    return open ? &open->Setup() : nullptr;
}

int TBuildDialogForm::Execute() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.center() - rect().center());
    // The fields are filled before the window appears, so old values do not flash up.
    FormShow();
    QEventLoop loop;
    // The loop lives on this stack frame; m_loop lends it to hideEvent() and closeEvent() and is
    // valid only until exec() returns.
    m_loop = &loop;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // If showing the window already led to its hiding, the quit has come and gone, and a quit
    // before exec() has no effect. Starting the loop then would wait for an end that no longer
    // comes.
    if (isVisible())
        loop.exec();
    // Cleared before hide(), so that the hide event finds no loop to end.
    m_loop = nullptr;
    hide();
    // The result is the same however the dialog was closed; changes are reported through
    // OnModified instead.
    return 2;
}

void TBuildDialogForm::hideEvent(QHideEvent* event) {
    // Whatever hides the window must also end the waiting in Execute(), or its caller would stay
    // blocked behind a window that is gone.
    if (m_loop)
        m_loop->quit();
    TFelForm::hideEvent(event);
}

void TBuildDialogForm::closeEvent(QCloseEvent* event) {
    TFelForm::closeEvent(event);
    if (m_loop)
        m_loop->quit();
}

void TBuildDialogForm::CloseButClick() {
    // Text in a field that still has the focus may not have been stored yet, so it is taken over
    // before the window closes.
    StoreFields();
    close();
}

QString TBuildDialogForm::SetupPanelHowTo() {
    return QStringLiteral(
        "A setup set shows its pages in a control panel of the design: a panel whose Style is \"Ignore\" "
        "(the built browser leaves it out).\n\n"
        "1. Drag a Panel onto the design surface, give it a picture and set its Style to \"Ignore\".\n"
        "2. Drag a Web onto that panel: the setup shows its pages in it.\n"
        "3. Drag three Buttons onto the panel; give each the Web as its Target and the Command \"Back\", "
        "\"Forward\" or \"Cancel\".\n"
        "4. Choose the panel under \"Control panel\" here, fill in Title and Destination, and build.\n\n"
        "The tutorial's page \"Building a browser and a setup set\" (Help) shows it step by step.");
}

void TBuildDialogForm::setMessage(const QString& text) {
    // Validate() hangs the long how-to on this label as a tooltip. Each new message removes it, so
    // a tooltip has to be set after the message it belongs to.
    MessageLabel->setToolTip(QString());
    MessageLabel->setText(text);
    // A build does not return to the event loop between its steps, so a plain update() would show
    // the text only when the build is over. setProgress() repaints at once for the same reason.
    MessageLabel->repaint();
}

void TBuildDialogForm::setProgress(int value) {
    ProgressBar->setValue(value);
    ProgressBar->repaint();
}

void TBuildDialogForm::showError(const QString& text) {
    platform::ui::msgBox(text, platform::vbCritical, QString(), 0, this);
}

void TBuildDialogForm::changed() {
    if (OnModified)
        OnModified();
}

void TBuildDialogForm::fieldChanged() {
    // Filling the controls in LoadFields() can fire their change handlers. Storing at that moment
    // would write the controls not yet filled over the design's settings.
    if (!m_loading)
        StoreFields();
}

// ---- showing the settings --------------------------------------------------------------------------

void TBuildDialogForm::FormShow() {
    // The folder is made first so that the default target passes Validate(). The panels are listed
    // before LoadFields() because it selects one of them by name.
    MakeKitTargetFolder();
    FillPanelList();
    LoadFields();
    setMessage(QString());
}

void TBuildDialogForm::MakeKitTargetFolder() {
    TXFSetup* s = setup();
    if (!s || s->TargetFile.trimmed().isEmpty())
        return;
    // Both paths are cleaned before they are compared, so a ".." that leads out of the kit folder
    // is resolved and does not count as inside.
    const QString folder = QDir::cleanPath(kitFile(folderOf(s->TargetFile)));
    const QString kit = QDir::cleanPath(m_kitDir);
    // Only folders within the kit are made; one chosen elsewhere is left to the user. The added
    // "/" keeps a neighbour out: with the kit in "/kit", "/kit/Build" matches but "/kit2/Build"
    // does not.
    if (!QFileInfo(folder).isAbsolute() || !folder.startsWith(kit + QLatin1Char('/')) || QFileInfo::exists(folder))
        return;
    // A folder that cannot be made shows as "Valid directory needed." on Build.
    QDir().mkpath(folder);
}

void TBuildDialogForm::FillPanelList() {
    QStringList names;
    if (TXFBrowser* open = project()) {
        for (int n = 0; n < open->PanelCount(); ++n) {
            const TXFPanel* panel = open->GetPanel(n);
            // Panels of another style are part of the built browser and cannot serve as the
            // setup's control panel.
            if (panel->Style == QLatin1String("Ignore"))
                names << panel->Name;
        }
    }
    PanelCombo->SetItems(names);
}

void TBuildDialogForm::LoadFields() {
    TXFSetup* s = setup();
    if (!s)
        return;
    // From here until the flag is cleared the fields may disagree with the settings, so an early
    // return added in between must clear it too, or later edits would no longer be stored.
    m_loading = true;
    m_icon = std::make_unique<TExIcon>();
    try {
        // The alpha colour is applied while the icon is made. A change of colour or picture
        // therefore needs LoadFields() again before a build can stamp the new icon.
        m_icon->AssignFromBitmap(IconPictureOf(*s), ColorToRGB(KColor(s->AlphaColor)));
    } catch (const KitError&) {
        // A picture of another format (never made by the settings) shows no icon.
        m_icon = std::make_unique<TExIcon>();
    }
    m_iconPreview = QImage(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before the icon, which may leave parts
    // transparent, is drawn on it.
    m_iconPreview.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is handed on; m_iconPreview is also
        // what writeDesktopEntry() saves as the program's picture.
        QPainter painter(&m_iconPreview);
        m_icon->Draw(painter, QRect(0, 0, 32, 32));
    }
    IconImage->SetPicture(m_iconPreview);
    AlphaColorShape->SetColor(KColor(s->AlphaColor));
    IconImage->setToolTip(s->IconFile);
    // This also sets m_mode, which StoreFields() later writes back as the method.
    SetMode(s->Method);
    FileDirEdit->SetValue(folderOf(s->TargetFile));
    FileNameEdit->SetValue(nameOf(s->TargetFile));
    EncryptTrigger->SetChecked(s->Encrypted);
    AddFilesBox->clear();
    // One row is added for each file in the same order, since MinusButClick() uses the row as the
    // index into AdditionalFiles. Two files of the same name in different folders look alike here
    // but keep separate rows.
    for (const QString& file : std::as_const(s->AdditionalFiles))
        AddFilesBox->addItem(XFBareName(file));
    SetupNameEdit->SetValue(s->SetupName);
    PanelCombo->SelectValue(s->ControlPanel);
    // The stored panel may have been deleted, renamed or given another style. The combo then shows
    // no choice instead of one the design does not name.
    if (PanelCombo->Value() != s->ControlPanel)
        PanelCombo->setCurrentIndex(-1);
    BoxColorShape->SetColor(KColor(s->TextBoxColor));
    BoxFontLabel->setFont(toQFont(s->Font));
    QPalette palette = BoxFontLabel->palette();
    palette.setColor(QPalette::Window, KColorToQColor(KColor(s->TextBoxColor)));
    palette.setColor(QPalette::WindowText, KColorToQColor(KColor(s->Font.Color)));
    BoxFontLabel->setPalette(palette);
    TitleEdit->SetValue(s->VistrelTitle);
    LanguageBox->SelectValue(s->Language);
    if (LanguageBox->Value() != s->Language)
        LanguageBox->setCurrentIndex(-1);
    LicenceFileEdit->SetValue(s->Licence);
    DestinationEdit->SetValue(s->Destination);
    ProgramFolderEdit->SetValue(s->Folder);
    ReadMeFileEdit->SetValue(s->ReadMe);
    LaunchTrigger->SetChecked(s->LaunchProg);
    DeskTopTrigger->SetChecked(s->DesktopIcon);
    m_loading = false;
    update();
}

// Copies the fields into the settings and calls changed() only if their joined text differs, so
// merely leaving a field does not mark the design as modified. Colours, font, icon and added files
// are not touched here; their own commands store and report them.
void TBuildDialogForm::StoreFields() {
    TXFSetup* s = setup();
    if (!s)
        return;
    const QString before = s->Method + s->TargetFile + QString::number(s->Encrypted) + s->SetupName + s->ControlPanel +
                           s->VistrelTitle + s->Language + s->Licence + s->Destination + s->Folder + s->ReadMe +
                           QString::number(s->LaunchProg) + QString::number(s->DesktopIcon);
    s->Method = m_mode;
    // Folder and name are one setting, split in two only on the dialog: "/out" and "App" are
    // stored as "/out/App".
    s->TargetFile = typedFolder() + FileNameEdit->text();
    s->Encrypted = EncryptTrigger->Checked();
    s->SetupName = SetupNameEdit->text();
    s->ControlPanel = PanelCombo->Value();
    s->VistrelTitle = TitleEdit->text();
    s->Language = LanguageBox->Value();
    s->Licence = LicenceFileEdit->text();
    s->Destination = DestinationEdit->text();
    s->Folder = ProgramFolderEdit->text();
    s->ReadMe = ReadMeFileEdit->text();
    s->LaunchProg = LaunchTrigger->Checked();
    s->DesktopIcon = DeskTopTrigger->Checked();
    // Storing clears the message line. Code that wants to show a message must therefore call
    // StoreFields() first and setMessage() afterwards.
    setMessage(QString());
    const QString after = s->Method + s->TargetFile + QString::number(s->Encrypted) + s->SetupName + s->ControlPanel +
                          s->VistrelTitle + s->Language + s->Licence + s->Destination + s->Folder + s->ReadMe +
                          QString::number(s->LaunchProg) + QString::number(s->DesktopIcon);
    if (after != before)
        changed();
}

QString TBuildDialogForm::typedFolder() const {
    // A folder typed without its closing separator is still that folder, not a prefix of the file name.
    QString folder = FileDirEdit->text();
    // An empty field stays empty, so a name without a folder does not turn into a path at the
    // root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

void TBuildDialogForm::SetMode(const QString& name) {
    const bool raw = name == QLatin1String("Raw");
    if (raw || name == QLatin1String("Setup")) {
        TakeSkin(this, kitFile(raw ? kRawSkin : kSetupSkin), 3, 0, 100);
        SetupTrigger->SetChecked(!raw);
        // Exactly the controls that matter to a setup set are listed. A new setup field has to be
        // added here, or it stays open for input in Raw mode.
        for (QWidget* control : std::initializer_list<QWidget*>{SetupNameEdit, PanelCombo, BoxColorShape, BoxFontBox,
                                                                TitleEdit, LanguageBox, LicenceFileEdit, LicenceBut,
                                                                DestinationEdit, ProgramFolderEdit, ReadMeFileEdit,
                                                                ReadMeBut, LaunchTrigger, DeskTopTrigger})
            control->setEnabled(!raw);
        update();
    }
    // An unknown name changes neither skin nor controls but is still kept, so StoreFields() writes
    // back what the design held.
    m_mode = name;
}

// ---- field commands --------------------------------------------------------------------------------

void TBuildDialogForm::SetupTriggerClick() {
    // SetMode() comes first because StoreFields() takes the method from m_mode. It also sets the
    // trigger's look, so the trigger is not turned over here.
    SetMode(m_mode != QLatin1String("Raw") ? QStringLiteral("Raw") : QStringLiteral("Setup"));
    StoreFields();
}

void TBuildDialogForm::FelButton4Click() {
    StoreFields();
    TXFSetup* s = setup();
    if (!s)
        return;
    const QString chosen =
        platform::ui::selectFolder(QStringLiteral("Target Directory"), kitFile(folderOf(s->TargetFile)), this);
    if (chosen.isEmpty())
        return;
    QString folder = chosen;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    // Only the folder is replaced: choosing "/new" for "/old/App" gives "/new/App".
    s->TargetFile = folder + nameOf(s->TargetFile);
    changed();
    LoadFields();
}

void TBuildDialogForm::PlusButClick() {
    StoreFields();
    TXFSetup* s = setup();
    if (!s)
        return;
    platform::ui::FileDialogOptions options;
    options.filter = QStringLiteral("All Files ( *.* )|*.*");
    options.flags = platform::ui::fdFileMustExist;
    options.parent = this;
    const platform::ui::FileDialogResult chosen = platform::ui::showOpen(options);
    if (chosen.cancelled)
        return;
    // The comparison respects case and covers the whole path, so "/a/x.txt" and "/b/x.txt" can
    // both be added.
    if (!s->AdditionalFiles.contains(chosen.path, Qt::CaseSensitive)) {
        s->AdditionalFiles << chosen.path;
        changed();
    } else {
        // This stands after StoreFields(), which would clear it; the LoadFields() below leaves the
        // message alone.
        setMessage(XFBareName(chosen.path) + QStringLiteral(" does already exist."));
    }
    LoadFields();
}

void TBuildDialogForm::MinusButClick() {
    StoreFields();
    TXFSetup* s = setup();
    if (!s)
        return;
    const int row = AddFilesBox->currentRow();
    // With no row selected currentRow() is -1, and the command then changes nothing.
    if (row >= 0 && row < s->AdditionalFiles.size()) {
        s->AdditionalFiles.removeAt(row);
        changed();
    }
    LoadFields();
}

void TBuildDialogForm::TriggerClick(TFelTrigger* trigger) {
    // The new state is set before storing, because StoreFields() reads it from the trigger.
    trigger->SetChecked(!trigger->Checked());
    StoreFields();
}

void TBuildDialogForm::AlphaColorShapeMouseDown() {
    StoreFields();
    TXFSetup* s = setup();
    if (!s)
        return;
    const platform::ui::ColourResult chosen =
        platform::ui::chooseColour(KColorToQColor(KColor(s->AlphaColor)), QString(), this);
    if (chosen.cancelled)
        return;
    s->AlphaColor = int(QColorToKColor(chosen.colour));
    changed();
    LoadFields();
}

void TBuildDialogForm::BoxColorShapeMouseDown() {
    StoreFields();
    TXFSetup* s = setup();
    // Raw mode disables the box, and its colour then stays as it is.
    if (!s || !BoxColorShape->isEnabled())
        return;
    const platform::ui::ColourResult chosen =
        platform::ui::chooseColour(KColorToQColor(KColor(s->TextBoxColor)), QString(), this);
    if (chosen.cancelled)
        return;
    s->TextBoxColor = int(QColorToKColor(chosen.colour));
    changed();
    LoadFields();
}

void TBuildDialogForm::BoxFontLabelClick() {
    StoreFields();
    TXFSetup* s = setup();
    if (!s)
        return;
    const platform::ui::FontResult chosen = platform::ui::chooseFont(toQFont(s->Font), QString(), this);
    if (chosen.cancelled)
        return;
    s->Font = fromQFont(chosen.font, s->Font);
    changed();
    LoadFields();
}

// Licence and read-me differ only in the edit and the setting, so the setting comes as a pointer
// to a member. The edit just supplies the name the dialog starts with; LoadFields() shows the
// chosen path in it.
void TBuildDialogForm::chooseTextFile(TPropertyEdit* edit, QString TXFSetup::*setting) {
    StoreFields();
    TXFSetup* s = setup();
    if (!s)
        return;
    platform::ui::FileDialogOptions options;
    options.filter = QStringLiteral("Text (*.txt)|*.txt");
    options.flags = platform::ui::fdFileMustExist;
    options.parent = this;
    if (!edit->text().isEmpty())
        options.fileName = edit->text();
    const platform::ui::FileDialogResult chosen = platform::ui::showOpen(options);
    if (chosen.cancelled)
        return;
    s->*setting = chosen.path;
    changed();
    LoadFields();
}

void TBuildDialogForm::LicenceButClick() {
    chooseTextFile(LicenceFileEdit, &TXFSetup::Licence);
}

void TBuildDialogForm::ReadMeButClick() {
    chooseTextFile(ReadMeFileEdit, &TXFSetup::ReadMe);
}

void TBuildDialogForm::IconImageMouseDown(int x, int y) {
    TXFSetup* s = setup();
    if (!s)
        return;
    if (m_picking) {
        const QImage& picture = IconPictureOf(*s);
        // The preview shows the picture at twice its size, so a press at 41, 10 reads the pixel
        // 20, 5. The picture is asked and not the preview, where the invisible colour has already
        // been taken out.
        const int px = x / 2, py = y / 2;
        // A picture smaller than the preview has no pixel under some positions. Such a press sets
        // no colour but still ends the picking.
        if (picture.valid(px, py)) {
            s->AlphaColor = int(QColorToKColor(QColor(picture.pixel(px, py))));
            changed();
        }
        m_picking = false;
    } else {
        platform::ui::FileDialogOptions options;
        options.filter = QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|"
                                        "*.gif;*.jpg;*.jpeg;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
                                        "CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|"
                                        "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
                                        "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
        options.fileName = s->IconFile;
        options.flags = platform::ui::fdFileMustExist;
        options.parent = this;
        const platform::ui::FileDialogResult chosen = platform::ui::showOpen(options);
        if (!chosen.cancelled) {
            // Icon() also loads the picture and adds the file to the design's pictures, which
            // setting IconFile alone would not do.
            s->Icon(chosen.path);
            changed();
        }
    }
    LoadFields();
}

bool TBuildDialogForm::eventFilter(QObject* watched, QEvent* event) {
    // SetMode() disables the holder BoxFontBox and through it the label, so in Raw mode a release
    // opens no font dialog. Returning true ends the event here.
    if (watched == BoxFontLabel && event->type() == QEvent::MouseButtonRelease && BoxFontLabel->isEnabled()) {
        BoxFontLabelClick();
        return true;
    }
    return TFelForm::eventFilter(watched, event);
}

// ---- validation and the builds -------------------------------------------------------------------------

bool TBuildDialogForm::Validate() {
    auto fail = [this](QWidget* control, const char* text) {
        // The focus moves first: leaving another field stores the settings, which clears the
        // message line. In the other order the reason for the failure could vanish at once.
        control->setFocus();
        setMessage(QLatin1String(text));
        return false;
    };
    const QString folder = kitFile(FileDirEdit->text());
    if (FileDirEdit->text().isEmpty() || !QFileInfo(folder).isDir())
        return fail(FileDirEdit, "Valid directory needed.");
    if (FileNameEdit->text().trimmed().isEmpty())
        return fail(FileNameEdit, "Filename needed.");
    // Raw needs only the folder and the file name; the checks below concern the setup fields,
    // which are disabled in this mode.
    if (m_mode == QLatin1String("Raw"))
        return true;
    if (PanelCombo->Value().trimmed().isEmpty()) {
        fail(PanelCombo, "Control panel needed.");
        // Set after fail(), because the message it shows clears the tooltip.
        MessageLabel->setToolTip(SetupPanelHowTo());
        // With no panel to choose the short message alone leaves the user nowhere to go.
        if (PanelCombo->count() == 0)
            platform::ui::msgBox(SetupPanelHowTo(), platform::vbInformation, QStringLiteral("Control panel needed."), 0,
                                 this);
        return false;
    }
    if (TitleEdit->text().trimmed().isEmpty())
        return fail(TitleEdit, "Title needed.");
    if (DestinationEdit->text().trimmed().isEmpty())
        return fail(DestinationEdit, "Destination needed.");
    return true;
}

void TBuildDialogForm::CompileButClick() {
    // A second start while a build is under way is ignored, even if it does not come through the
    // greyed button.
    if (m_building)
        return;
    // Stored before Validate(), whose message would otherwise be cleared again. The builds read
    // the settings, not the fields.
    StoreFields();
    TXFSetup* s = setup();
    if (!s || !Validate())
        return;
    // One build at a time: Build is greyed while it runs (shown so now: the build holds the window).
    m_building = true;
    CompileBut->setEnabled(false);
    CompileBut->repaint();
    // The build ends at the step that fails; what was written stays, the progress and message too.
    try {
        if (OnBuildStarting)
            OnBuildStarting();
        if (s->Method == QLatin1String("Raw"))
            buildRaw();
        else if (s->Method == QLatin1String("Setup"))
            buildSetup();
    } catch (const KitError& error) {
        showError(error.message());
    }
    // The presses and keys that came while the build held the window are dropped now, Build still greyed: an
    // extra press does not run the build again, and nothing typed blind lands in a field.
    {
        DropInput drop;
        // Installed on the application, the filter sees the events of every window.
        // processEvents() then delivers the waiting input to it, and it is removed before normal
        // use goes on.
        QCoreApplication::instance()->installEventFilter(&drop);
        QCoreApplication::processEvents();
        QCoreApplication::instance()->removeEventFilter(&drop);
    }
    CompileBut->setEnabled(true);
    m_building = false;
}

void TBuildDialogForm::buildRaw() {
    TXFSetup* s = setup();
    setProgress(0);
    // Storing comes before the message, which it would clear, and before the target path is read
    // from the settings.
    StoreFields();
    setMessage(QStringLiteral("Compiling..."));
    setProgress(5);
    const QString target = kitFile(s->TargetFile);
    project()->Build(target, QStringLiteral("Raw"));
    setProgress(50);
    // The icon is written into the finished program, so the stamping has to follow Build(). The
    // desktop entry comes last and names the program at its final place.
    StampIcon(m_resourceModule.get(), target);
    writeDesktopEntry(target);
    setProgress(100);
    setMessage(QStringLiteral("Ready!"));
}

void TBuildDialogForm::buildSetup() {
    // A set whose wizard has no way on or out is refused before anything is built.
    project()->CheckSetupButtons();
    TXFSetup* s = setup();
    setProgress(0);
    StoreFields();
    setMessage(QStringLiteral("Compiling..."));
    setProgress(5);
    const QString work = m_kitDir + QStringLiteral("/temp");
    RenewKitFolder(m_kitDir, QStringLiteral("temp"));
    // The program is built in the emptied work folder and not in the target folder. With the kit
    // in "/kit", the target "/out/App" and the setup name "Setup", the program is "/kit/temp/App"
    // and the setup program stamped below is "/out/Setup".
    const QString program = work + QLatin1Char('/') + nameOf(s->TargetFile);
    project()->Build(program, QStringLiteral("Setup"));
    setProgress(10);
    // The program gets its icon before BuildSetup() runs. The setup program is stamped after it,
    // through a module of its own.
    StampIcon(m_resourceModule.get(), program);
    setProgress(50);
    project()->BuildSetup();
    StampIcon(m_setupModule.get(), kitFile(folderOf(s->TargetFile)) + s->SetupName);
    setProgress(100);
    setMessage(QStringLiteral("Ready!"));
}

// ---- the icon ------------------------------------------------------------------------------------------

void TBuildDialogForm::resourceAdded(TResource* resource) {
    // The modules call this for each resource they load. The first icon is kept and later ones are
    // passed over.
    if (m_foundIcon)
        return;
    if (auto* icon = dynamic_cast<TIconResource*>(resource))
        m_foundIcon = icon;
}

void TBuildDialogForm::StampIcon(TResourceModule* module, const QString& file) {
    // Without this reset resourceAdded() would hold on to the icon of the last stamping and ignore
    // the one in this file.
    m_foundIcon = nullptr;
    // Loading a new file name reports its resources through OnAddResource, so m_foundIcon may
    // already be set when this returns.
    module->SetFileName(file);
    // The same name again loads nothing: the program was made anew, so its resources are read now.
    if (!m_foundIcon)
        module->LoadResources();
    // A program without an icon resource is left as it was, and nothing is saved.
    if (!m_foundIcon)
        return;
    m_foundIcon->SetPicture(*m_icon);
    module->SaveResources();
}

void TBuildDialogForm::writeDesktopEntry(const QString& program) {
    const QFileInfo info(program);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    // The full file name is kept, with any extension: "/out/App" gets "/out/App.png" and
    // "/out/App.desktop".
    const QString icon = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    auto writeFile = [](const QString& path, const QByteArray& bytes) {
        // A short write counts as a failure just like a failed open or commit. The error travels
        // up to CompileButClick(), which shows it.
        platform::SaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw KitError(QStringLiteral("Unable to write file (%1)").arg(path));
    };
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        m_iconPreview.save(&buffer, "PNG");
    }
    // The picture is written first, so if that fails there is no entry naming it.
    writeFile(icon, png);
    writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".desktop"),
              DesktopEntryText(name, info.absoluteFilePath(), icon).toUtf8());
}

// `program` has to be a full path, because the starting folder is cut from it: "/out/App" starts
// in "/out".
QString TBuildDialogForm::DesktopEntryText(const QString& name, const QString& program, const QString& icon) {
    platform::DesktopEntry entry;
    entry.name = name;
    entry.program = program;
    // Started in its own folder, as the setup program starts an installed browser.
    entry.workingFolder = QFileInfo(program).absolutePath();
    entry.icon = icon;
    return platform::desktopEntryText(entry);
}

} // namespace kit
