/*
 * Shows the selected object's properties on one of eight stacked pages and writes the user's edits
 * back into the project. ShowObject picks the page, fills its fields from the object and locks
 * those that may change only in the main state. In the other direction a field's exit, a list
 * choice or a mark's click runs the page's exit routine, which reads the whole page, stores it,
 * refreshes the surface and reports the change through notifyModified. ControlChanged and
 * ColorPicked bring changes made on the surface back into the fields. FormCreate must build all
 * pages before any of this can run.
 */
#include "kit/designer/app/PropertyForm.h"

#include "kit/core/KitDir.h"
#include "kit/designer/CoolBrowser.h"
#include "kit/designer/XFBrowser.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QWindow>

namespace kit {

namespace {

// The check marks' pictures.
const QString kBlank = QStringLiteral("Data\\Buttons\\Blank.bmp");
const QString kBlankOver = QStringLiteral("Data\\Buttons\\Blank_Over.bmp");
const QString kHaken = QStringLiteral("Data\\Buttons\\Haken.bmp");
const QString kHakenOver = QStringLiteral("Data\\Buttons\\Haken_Over.bmp");

// The page backgrounds; the main window page's is also the window's skin.
const QString kFormBG = QStringLiteral("\\Data\\Interface\\BrowserDesign.BMP");
const QString kMainWebBG = QStringLiteral("\\Data\\Interface\\MainWebDesign.BMP");
const QString kButtonBG = QStringLiteral("\\Data\\Interface\\ButtonDesign.BMP");
const QString kLabelBG = QStringLiteral("\\Data\\Interface\\LabelDesign.BMP");
const QString kEditBG = QStringLiteral("\\Data\\Interface\\AddressbarDesign.BMP");
const QString kWebBG = QStringLiteral("\\Data\\Interface\\WebDesign.BMP");
const QString kPanelBG = QStringLiteral("\\Data\\Interface\\PanelDesign.BMP");
const QString kOptionsBG = QStringLiteral("\\Data\\Interface\\OptionsDesign.BMP");

const QString kPictureFilter =
    QStringLiteral("Pictures (*.bmp;*.jpg;*.jpeg;*.png;*.gif)|*.bmp;*.jpg;*.jpeg;*.png;*.gif|All files (*.*)|*.*");
const QString kSoundFilter = QStringLiteral("Wave-files (*.wav)|*.wav");

// This order, top, right, left, bottom, is also the order in which callers list their four marks;
// both have to change together.
const char* const kAlignWords[] = {"top", "right", "left", "bottom"};

QString num(int value) {
    return QString::number(value);
}

// The folder and file name a file dialog starts with: those of `file`, or the kit's library.
void dialogStart(const QString& file, const QString& kitDir, QString& folder, QString& name) {
    // With no file to start from, the dialog opens in the Library folder with an empty name.
    if (file.isEmpty()) {
        folder = kitDir + QStringLiteral("/Library/");
        name.clear();
        return;
    }
    // For C:/Kit/Library/a.bmp the dialog starts in C:/Kit/Library with a.bmp filled in.
    const QFileInfo info(KitPath(file));
    folder = info.absolutePath();
    name = info.fileName();
}

} // namespace

TPropertyForm::TPropertyForm(QWidget* parent) : TFelForm(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("PropertyForm"));
    setWindowTitle(QStringLiteral("Properties"));
    FormCreate();
}

TPropertyForm::~TPropertyForm() = default;

// The order matters: the skin gives the window its size, the pages take that size, the pages'
// context menus use PopupMenu, and the build routines put their controls on pages that already
// exist.
void TPropertyForm::FormCreate() {
    SetKitDir(kit::KitDir());

    Skin()->SetFileName(kFormBG);
    Skin()->SetKind(3);
    SetAlphaThreshold(100);
    SetShape(fsAlpha);
    Skin()->SetInsets({37, 50, 263, 325});
    Skin()->SetUseInsets(true);
    // The window is exactly as large as its skin picture, and the scroll box, the pages and their
    // backgrounds below all take this size.
    resize(Skin()->GetBitmap().size());
    connect(this, &TZLayered::OnMouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { StartMoveItemLayer(button); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    Stayontop1 = PopupMenu->addAction(QStringLiteral("Stay on top"));
    Stayontop1->setObjectName(QStringLiteral("Stayontop1"));
    // A checkable action flips its check before it sends triggered, so Stayontop1Click reads the
    // new state.
    Stayontop1->setCheckable(true);
    connect(Stayontop1, &QAction::triggered, this, [this] { Stayontop1Click(); });

    PropertySound = new TPlayerWave(this);
    PropertySound->setObjectName(QStringLiteral("PropertySound"));
    PropertySound->SetLoop(false);
    PropertySound->SetAsync(true);

    // The pages are as large as the window, so both scroll bars stay off. The box can take the
    // focus, which CommitEditing uses to move it out of a field.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    ScrollBox1->setGeometry(rect());
    // A scroll area takes a single widget, so one holder carries all the pages and becomes their
    // owner.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("PageHolder"));
    ScrollBox1->setWidget(holder);

    // makePage also stores the new background in the member passed to it and adds page and
    // background to m_pages and m_backgrounds, which the loops below go through.
    FormPanel = makePage("FormPanel", DialogBG, "DialogBG");
    MainWebPanel = makePage("MainWebPanel", MainWebBG, "MainWebBG");
    WebPanel = makePage("WebPanel", WebBG, "WebBG");
    ButtonPanel = makePage("ButtonPanel", ButtonBG, "ButtonBG");
    LabelPanel = makePage("LabelPanel", LabelBG, "LabelBG");
    EditPanel = makePage("EditPanel", EditBG, "EditBG");
    PanelPanel = makePage("PanelPanel", PanelBG, "PanelBG");
    OptionsPanel = makePage("OptionsPanel", OptionsBG, "OptionsBG");
    for (QWidget* page : m_pages) {
        page->setParent(holder);
        page->setGeometry(QRect(QPoint(0, 0), size()));
        page->hide();
    }
    // Each page shows its background picture at its own size: the window's.
    for (TPicturePreview* background : m_backgrounds) {
        background->setGeometry(QRect(QPoint(0, 0), size()));
        // The background has to lie beneath the controls of its page, or it would cover them and
        // take their clicks.
        background->lower();
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{ScrollBox1, holder}) {
        // The box and the holder open the same context menu that makePage gives to each page and
        // background, so a right click finds it wherever it lands.
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& at) { PopupMenu->popup(widget->mapToGlobal(at)); });
    }
    holder->resize(size());

    buildFormPage();
    buildMainWebPage();
    buildToolWebPage();
    buildButtonPage();
    buildLabelPage();
    buildEditPage();
    buildPanelPage();
    buildOptionsPage();

    // The window starts docked, so its first FormShow places it by the main window.
    Docked = true;
    FormPanel->show();
    m_visiblePage = FormPanel;
}

// Builds an empty page that has no parent yet; FormCreate moves it into the holder, which then
// owns it. The background is the page's child and goes with it.
QWidget* TPropertyForm::makePage(const char* name, TPicturePreview*& background, const char* backgroundName) {
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    page->setAutoFillBackground(false);
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& at) { PopupMenu->popup(page->mapToGlobal(at)); });
    background = new TPicturePreview(page);
    background->setObjectName(QLatin1String(backgroundName));
    background->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda copies the pointer held by the reference, so it has to be made after the
    // background was assigned.
    connect(background, &QWidget::customContextMenuRequested, this,
            [this, background](const QPoint& at) { PopupMenu->popup(background->mapToGlobal(at)); });
    // The background covers the whole page, so dragging and docking start from it: a left press
    // undocks and moves the window, a double click docks it again.
    background->OnMouseDown = [this](Qt::MouseButton button, int, int) { ButtonBGMouseDown(button); };
    background->OnDoubleClick = [this] { sffddfsfDblClick(); };
    m_pages.push_back(page);
    m_backgrounds.push_back(background);
    return page;
}

// The sound and picture folders are reset together with the kit folder; both serve as the base for
// the file dialogs when there is no earlier file.
void TPropertyForm::SetKitDir(const QString& folder) {
    m_kitDir = folder;
    m_soundFolder = folder;
    m_pictureFolder = folder;
}

// ---- showing ------------------------------------------------------------------------------------

void TPropertyForm::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window
    // returns. The set-up is then still in place and is not run again.
    if (!event->spontaneous())
        FormShow();
}

void TPropertyForm::FormShow() {
    resize(Skin()->GetBitmap().size());
    // A window the user has dragged away is no longer docked and keeps its place when shown again.
    if (Docked)
        moveToDock();
    for (TFelButton* button : findChildren<TFelButton*>()) {
        // This enables every button, including those locked for the present state, so the
        // ShowObject call at the end has to stay after the loop.
        button->setEnabled(true);
        button->Skin()->SetKind(3);
        button->SetAlphaThreshold(100);
        button->SetShape(fsAlpha);
    }
    if (BrowserHLTrigger)
        BrowserHLTrigger->SetChecked(true);
    // The gated controls follow the state again.
    if (Project && m_visiblePage && m_visiblePage != OptionsPanel && Project->Selected())
        ShowObject(Project->Selected());
}

// Adds nothing to the base class's filtering.
bool TPropertyForm::eventFilter(QObject* watched, QEvent* event) {
    return TFelForm::eventFilter(watched, event);
}

void TPropertyForm::moveToDock() {
    // Without the callback the window stays where it is.
    if (MainWindowRect) {
        const QRect main = MainWindowRect();
        move(main.x(), main.y() + kDockedOffset);
    }
}

// Chooses the page by object, fills it, and then locks fields by state. The main dialog and the
// main web are recognised by pointer before the kinds are tried. An object whose kind has no page,
// or a null object, leaves the present page in front.
void TPropertyForm::ShowObject(TXFFel* object) {
    if (!Project)
        return;
    QWidget* page = nullptr;
    TPicturePreview* background = nullptr;
    QString backgroundFile;
    TXFHooks* hooks = nullptr;
    const bool main = Project->IsMainState();
    // A null object is treated as an image, a kind that no branch below handles, so the later
    // tests need no null check of their own.
    const XFKind kind = object ? object->Kind() : XFKind::Image;
    if (object && object == Project->MainDialog()) {
        page = FormPanel, background = DialogBG, backgroundFile = kFormBG;
        background->SetPicture(picture(backgroundFile));
        ShowDialog();
        // These values can be edited only in the main state; in another state they are shown but
        // disabled.
        gate({BrowserStartWidthEdit, BrowserStartHeightEdit, PositionCombo, StartSoundCombo, ExitSoundCombo,
              BrowserNormalCombo, BrowserPoppedCombo});
        if (BrowserStayOnTopTrigger)
            BrowserStayOnTopTrigger->setEnabled(main);
    } else if (object && object == Project->MainWeb()) {
        page = MainWebPanel, background = MainWebBG, backgroundFile = kMainWebBG;
        background->SetPicture(picture(backgroundFile));
        ShowMainWeb();
        gate({BrowserStartpageEdit, BrowserUserAgent});
        // Only the two web pages have hooks to pass on. For other pages the pointer stays null,
        // which OnSetHooks receives as well.
        hooks = Project->MainWeb()->Hooks.get();
    } else if (kind == XFKind::Button) {
        page = ButtonPanel, background = ButtonBG, backgroundFile = kButtonBG;
        background->SetPicture(picture(backgroundFile));
        ShowButton();
    } else if (kind == XFKind::Label) {
        page = LabelPanel, background = LabelBG, backgroundFile = kLabelBG;
        background->SetPicture(picture(backgroundFile));
        ShowLabel();
        gate({LabelStyleCombo});
    } else if (kind == XFKind::Edit) {
        page = EditPanel, background = EditBG, backgroundFile = kEditBG;
        background->SetPicture(picture(backgroundFile));
        ShowEdit();
        gate({EditStyleCombo});
    } else if (kind == XFKind::ToolWeb) {
        page = WebPanel, background = WebBG, backgroundFile = kWebBG;
        background->SetPicture(picture(backgroundFile));
        ShowToolWeb();
        gate({WebStartPageEdit});
        if (WebScrollbarsTrigger)
            WebScrollbarsTrigger->setEnabled(main);
        // The cast rests on the kind tested in this branch.
        hooks = static_cast<TXFToolWeb*>(object)->Hooks.get();
    } else if (kind == XFKind::Panel) {
        page = PanelPanel, background = PanelBG, backgroundFile = kPanelBG;
        background->SetPicture(picture(backgroundFile));
        ShowPanel();
        gate({PanelStyleCombo});
    }
    if (page) {
        ShowPage(page);
        // The hooks are reported after the new page is in front, and not at all when no page was
        // chosen.
        if (OnSetHooks)
            OnSetHooks(hooks);
        if (page == FormPanel)
            update();
    }
    // Only the page shown keeps its background picture in memory.
    for (TPicturePreview* other : m_backgrounds) {
        if (other != background)
            other->ReleasePicture();
    }
}

// The new page is shown and raised before the others are hidden, so there is no moment without a
// page.
void TPropertyForm::ShowPage(QWidget* page) {
    if (!page)
        return;
    page->show();
    page->raise();
    for (QWidget* other : m_pages) {
        if (other != page)
            other->hide();
    }
    m_visiblePage = page;
    // The page itself gets the focus rather than one of its fields, so no value is being edited
    // yet.
    if (isVisible())
        page->setFocus();
}

// Enables the controls only in the main state and tints the fields with the state's colour.
// Without a project they are disabled and get 0x804000, the colour makeEdit and makeCombo start
// with.
void TPropertyForm::gate(std::initializer_list<QWidget*> controls) {
    const bool main = Project && Project->IsMainState();
    const KColor color = KColor(Project ? Project->StateColor() : 0x804000);
    for (QWidget* control : controls) {
        // Null entries are skipped, so a caller may list controls that do not exist.
        if (!control)
            continue;
        control->setEnabled(main);
        // Controls that are neither a text field nor a list are switched on or off but keep their
        // look.
        if (auto* edit = qobject_cast<TPropertyEdit*>(control))
            edit->SetBackColor(color);
        else if (auto* combo = qobject_cast<TPropertyCombo*>(control))
            combo->SetBackColor(color);
    }
}

// Fills the page through SetValue, SelectValue and SetChecked, where the fields and lists report
// no change, so showing a dialog does not write it back.
void TPropertyForm::ShowDialog() {
    if (!Project)
        return;
    TXFMainDialog* d = Project->MainDialog();
    const QImage skin = picture(d->Bitmap);
    FormImage->SetPicture(skin);
    SizeLabel->setText(SizeText(skin));
    fillPictureList(BitmapEdit, d->Bitmap);
    BrowserILeftEdit->SetValue(num(d->ILeft));
    BrowserITopEdit->SetValue(num(d->ITop));
    // The fields named Width and Height hold the right and bottom margins as positions, not as
    // sizes.
    BrowserIWidthEdit->SetValue(num(d->IRight));
    BrowserIHeightEdit->SetValue(num(d->IBottom));
    BrowserStartWidthEdit->SetValue(num(d->Width));
    BrowserStartHeightEdit->SetValue(num(d->Height));
    fillSoundList(StartSoundCombo, d->StartSound);
    fillSoundList(ExitSoundCombo, d->ExitSound);
    PositionCombo->SelectValue(d->Position);
    DialodIColorShape->SetColor(KColor(d->InvisibleColor));
    BrowserStayOnTopTrigger->SetChecked(d->AlwaysOnTop);
    // The state names are collected anew on each call, so both lists follow the project's present
    // states.
    QStringList states;
    for (const auto& state : Project->States())
        states << state->Name;
    BrowserNormalCombo->SetItems(states);
    BrowserPoppedCombo->SetItems(states);
    // The selection comes after SetItems, which clears it. A stored name that matches no state
    // leaves the list with nothing selected.
    BrowserNormalCombo->SelectValue(d->NormalState);
    BrowserPoppedCombo->SelectValue(d->PoppedState);
}

// The main web belongs to the project, so this needs no selection, unlike ShowToolWeb.
void TPropertyForm::ShowMainWeb() {
    if (!Project)
        return;
    TXFMainWeb* w = Project->MainWeb();
    BrowserStartpageEdit->SetValue(w->Startpage);
    BrowserUserAgent->SetValue(w->UserAgent);
    BrowserTopEdit->SetValue(num(w->Top));
    BrowserLeftEdit->SetValue(num(w->Left));
    BrowserWidthEdit->SetValue(num(w->Width));
    BrowserHeightEdit->SetValue(num(w->Height));
    BrowserNewWindowCombo->SelectValue(w->NewWindow);
    MainWebVisibleTrigger->SetChecked(w->Visible);
    MainWebVisibleDesignTrigger->SetChecked(w->DesignVis);
    MainWebScrollbarsTrigger->SetChecked(w->ScrollBars);
}

void TPropertyForm::ShowToolWeb() {
    // The kind is checked before the cast; with no selection or another kind selected the page
    // keeps its present contents.
    auto* w = Project && Project->Selected() && Project->Selected()->Kind() == XFKind::ToolWeb
                  ? static_cast<TXFToolWeb*>(Project->Selected())
                  : nullptr;
    if (!w)
        return;
    WebNameEdit->SetValue(w->Name);
    WebStartPageEdit->SetValue(w->Startpage);
    WebReloadEdit->SetValue(num(w->Reload));
    WebTopEdit->SetValue(num(w->Top));
    WebLeftEdit->SetValue(num(w->Left));
    WebWidthEdit->SetValue(num(w->Width));
    WebHeightEdit->SetValue(num(w->Height));
    ShowAlignment({WebTopAlign, WebRightAlign, WebLeftAlign, WebBottomAlign}, w->Alignment);
    WebLinkTrigger->SetChecked(w->Forward);
    WebVisibleTrigger->SetChecked(w->Visible);
    WebVisibleDesignTrigger->SetChecked(w->DesignVis);
    WebScrollbarsTrigger->SetChecked(w->ScrollBars);
}

// ---- shared rules -------------------------------------------------------------------------------

void TPropertyForm::IntegerEditsCheck(TPropertyEdit* field) {
    // Leaves an integer field with a number it accepts, and leaves text fields and null alone. If
    // a field held 40 and now reads 12x, it goes back to 40; if it is blank, it becomes 0.
    if (!field || !field->IsInteger())
        return;
    if (field->text().trimmed().isEmpty()) {
        field->SetValue(QStringLiteral("0"));
        return;
    }
    // The remembered text can itself be invalid, for example after SetRange narrowed the range, so
    // the field is tested again afterwards.
    if (!field->IsValidInteger(field->text()))
        field->UndoLastChange();
    // A field that never held a number (or whose number is outside its range now) is not written
    // broken: it falls back to 0, or to the nearest value it accepts.
    if (!field->IsValidInteger(field->text())) {
        // The tries go 0, 1, -1: a range of 0 to 32767 takes 0, one that starts at 1 takes 1, and
        // one that ends at -1 takes -1. A range therefore has to hold one of these three for the
        // fallback to work.
        for (int fallback : {0, 1, -1}) {
            if (field->IsValidInteger(num(fallback))) {
                field->SetValue(num(fallback));
                break;
            }
        }
    }
}

// Reading also repairs: a broken text is replaced in the field before the number is taken. A
// missing field counts as 0.
int TPropertyForm::IntegerValue(TPropertyEdit* field) {
    if (!field)
        return 0;
    IntegerEditsCheck(field);
    return field->IntValue();
}

void TPropertyForm::checkLeftField() {
    // With no focus, or the focus on something other than a text field, the cast gives null and
    // the check does nothing.
    IntegerEditsCheck(qobject_cast<TPropertyEdit*>(QApplication::focusWidget()));
}

void TPropertyForm::CommitEditing() {
    // The field keeps the focus inside its window while another window is active, so it is applied
    // here rather than through a focus change.
    QWidget* focus = focusWidget();
    if (auto* edit = qobject_cast<TPropertyEdit*>(focus); edit && edit->OnExit)
        edit->OnExit();
    // In an active window this takes the focus from the field, whose focus-out then runs OnExit a
    // second time; the exit routines store the same values again.
    ScrollBox1->setFocus();
}

void TPropertyForm::notifyModified() {
    if (OnModified)
        OnModified();
}

void TPropertyForm::refreshObject(TXFFel* object) {
    if (!Project)
        return;
    // A null object, or a project without a surface, skips the control update but still refreshes
    // the selection.
    if (object && Project->HasSurface())
        SurfaceOf(Project)->UpdateControl(object);
    Project->RefreshSelection();
}

void TPropertyForm::ShowAlignment(const std::vector<TFelTrigger*>& marks, const QString& alignment) {
    // The text is searched for each word, so "topleft" and "LeftTop" both check top and left, and
    // an empty text clears all four marks.
    const QString lower = alignment.toLower();
    for (size_t i = 0; i < marks.size() && i < 4; ++i) {
        if (marks[i])
            marks[i]->SetChecked(lower.contains(QLatin1String(kAlignWords[i])));
    }
}

// The reverse of ShowAlignment: the words are joined in table order without a separator, so right
// and bottom give "rightbottom" whichever was clicked first. No mark gives an empty text.
QString TPropertyForm::AlignmentText(const std::vector<TFelTrigger*>& marks) {
    QString text;
    for (size_t i = 0; i < marks.size() && i < 4; ++i) {
        if (marks[i] && marks[i]->Checked())
            text += QLatin1String(kAlignWords[i]);
    }
    return text;
}

void TPropertyForm::AlignClick(TFelTrigger* clicked, const std::vector<TFelTrigger*>& marks, bool leftRightExclusive,
                               bool topBottomExclusive) {
    if (!clicked || marks.size() < 4)
        return;
    // The click does not flip the mark by itself, so it is done here, before the exclusions look
    // at it.
    clicked->SetChecked(!clicked->Checked());
    // Of two opposite marks that are both on, the one just clicked wins: with left on, a click on
    // right turns left off.
    auto exclude = [clicked](TFelTrigger* a, TFelTrigger* b) {
        if (a->Checked() && b->Checked())
            (clicked == a ? b : a)->SetChecked(false);
    };
    if (leftRightExclusive)
        exclude(marks[2], marks[1]);
    if (topBottomExclusive)
        exclude(marks[0], marks[3]);
}

// On false the box is unchanged, so callers write its colour into the design only after true.
bool TPropertyForm::chooseBoxColor(TColorBox* box) {
    if (!box)
        return false;
    const platform::ui::ColourResult result = platform::ui::chooseColour(KColorToQColor(box->Color()), {}, this);
    if (result.cancelled)
        return false;
    box->SetColor(QColorToKColor(result.colour));
    return true;
}

bool TPropertyForm::choosePicture(QString& file) {
    if (!Project)
        return false;
    platform::ui::FileDialogOptions options;
    // The dialog starts at the picture last chosen, when the owner has set the Graphicname
    // callback, or else in the Library folder.
    dialogStart(Graphicname ? Graphicname() : QString(), m_pictureFolder, options.initialFolder, options.fileName);
    options.filter = kPictureFilter;
    options.flags = platform::ui::fdFileMustExist;
    options.parent = this;
    const platform::ui::FileDialogResult result = platform::ui::showOpen(options);
    if (result.cancelled || result.path.isEmpty())
        return false;
    file = result.path;
    if (SetGraphicname)
        SetGraphicname(file);
    // The file joins the project's pictures here, so that fillPictureList can find its index
    // afterwards.
    Project->Bitmaps.Add(file);
    return true;
}

// Unlike choosePicture this does not add the file to the project; chooseMainSound does so once it
// knows the choice stands.
bool TPropertyForm::chooseSound(const QString& start, QString& file) {
    platform::ui::FileDialogOptions options;
    dialogStart(start, m_soundFolder, options.initialFolder, options.fileName);
    options.filter = kSoundFilter;
    options.defaultExtension = QStringLiteral("wav");
    options.flags = platform::ui::fdFileMustExist;
    options.parent = this;
    const platform::ui::FileDialogResult result = platform::ui::showOpen(options);
    if (result.cancelled || result.path.isEmpty())
        return false;
    file = result.path;
    return true;
}

void TPropertyForm::fillPictureList(TPropertyCombo* list, const QString& file) {
    if (!list || !Project)
        return;
    // The entries stand in the order of Project->Bitmaps, and BitmapEditChange turns the chosen
    // index straight back into a file. The list must therefore stay unsorted.
    list->SetItems(Project->Bitmaps.Names());
    // The index is set by code here, so the list's signals are held back.
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(file.isEmpty() ? -1 : int(Project->Bitmaps.IndexOf(file)));
}

void TPropertyForm::fillSoundList(TPropertyCombo* list, const QString& file) {
    if (!list || !Project)
        return;
    // As with the pictures, index and sound must match, because selectedSoundFile looks the file
    // up by index; a sorted list would play or store the wrong sound.
    list->SetItems(Project->Sounds.Names());
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(int(Project->Sounds.IndexOf(file)));
}

// Gives an empty text when nothing is selected or the index lies beyond the sounds the project
// holds now. BrowserEditExit takes that as no change.
QString TPropertyForm::selectedSoundFile(TPropertyCombo* list) const {
    if (!list || !Project || list->currentIndex() < 0 || list->currentIndex() >= Project->Sounds.Count())
        return {};
    return Project->Sounds.GetFileName(list->currentIndex());
}

void TPropertyForm::playSound(const QString& file) {
    // Neither an empty name nor the kNoSound entry names a file to play.
    if (file.isEmpty() || file == kNoSound)
        return;
    PropertySound->SetWaveName(file);
    PropertySound->Play();
}

QImage TPropertyForm::picture(const QString& file) const {
    // Pictures come from the shared cache, which is why changeSkin asks for a reload when the same
    // file is chosen again.
    return MediaCache().GetBitmap(file);
}

QString TPropertyForm::SizeText(const QImage& picture) {
    // An image that could not be loaded has no size and reads "0 x 0".
    return QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height());
}

// ---- window handlers ----------------------------------------------------------------------------

void TPropertyForm::Stayontop1Click() {
    // The action flips its own check.
    const bool onTop = Stayontop1->isChecked();
    // Qt hides a window when its flags change, so its visibility is noted first and restored
    // afterwards. That show also runs FormShow again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown)
        show();
}

void TPropertyForm::StartMoveItemLayer(Qt::MouseButton button) {
    // The window handle is null until the native window exists. The window system carries out the
    // move itself, so no mouse tracking is needed here.
    if (button == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
}

void TPropertyForm::ButtonBGMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    // Docked is cleared before the move, so the next FormShow does not pull the window back.
    Docked = false;
    StartMoveItemLayer(button);
}

// Undoes what ButtonBGMouseDown did: the first press of the double click has already undocked the
// window.
void TPropertyForm::sffddfsfDblClick() {
    Docked = true;
    moveToDock();
}

// Renames the selected object when the name field is left. An unchanged or blank text ends it
// without a rename, and a name already in use puts the old one back.
void TPropertyForm::NameExit(TPropertyEdit* field) {
    if (!Project || !field)
        return;
    TXFFel* object = Project->Selected();
    if (!object)
        return;
    // Just these five kinds can be renamed here; the main dialog, the main web and other kinds are
    // left alone.
    switch (object->Kind()) {
    case XFKind::Button:
    case XFKind::ToolWeb:
    case XFKind::Edit:
    case XFKind::Panel:
    case XFKind::Label:
        break;
    default:
        return;
    }
    const QString text = field->text();
    if (text == object->Name || text.trimmed().isEmpty())
        return;
    for (const auto& entry : Project->Objects()) {
        // Case is ignored, so "Button1" counts as taken when "BUTTON1" exists.
        if (entry.first.compare(text, Qt::CaseInsensitive) == 0) {
            field->SetValue(object->Name);
            return;
        }
    }
    Project->RenameObject(object->Name, text);
    // The field takes the name from the object, so it shows what RenameObject stored.
    field->SetValue(object->Name);
    notifyModified();
}

void TPropertyForm::DialogPickButClick() {
    // This only switches the project to picking; the chosen colour comes in later through
    // ColorPicked.
    if (Project)
        Project->ColorPicking = true;
}

void TPropertyForm::SoundStopButClick() {
    // Stop is static and needs no player object, so the stop buttons of the start and exit sounds
    // share this handler.
    TPlayerWave::Stop();
}

// Brings a move or resize made on the surface into the fields. SetValue reports nothing, so the
// new numbers do not run the page's exit routine and come back to the surface.
void TPropertyForm::ControlChanged(QWidget* control) {
    if (!Project)
        return;
    if (control && Project->HasSurface()) {
        // The four handles stand for the margins: the left and right ones give their x, the top
        // and bottom ones their y. A right handle at x 534 puts 534 into BrowserIWidthEdit.
        TCoolBrowser* surface = SurfaceOf(Project);
        if (control == surface->LeftShape)
            BrowserILeftEdit->SetValue(num(control->x()));
        else if (control == surface->RightShape)
            BrowserIWidthEdit->SetValue(num(control->x()));
        else if (control == surface->TopShape)
            BrowserITopEdit->SetValue(num(control->y()));
        else if (control == surface->BottomShape)
            BrowserIHeightEdit->SetValue(num(control->y()));
    }
    // Fields that do not exist are skipped.
    auto set = [](TPropertyEdit* field, int value) {
        if (field)
            field->SetValue(num(value));
    };
    if (TXFFel* selected = Project->Selected()) {
        // Each kind updates just the values its page offers: buttons and panels the position,
        // labels and edits also the width, both web kinds position and size.
        switch (selected->Kind()) {
        case XFKind::MainWeb: {
            auto* w = static_cast<TXFMainWeb*>(selected);
            set(BrowserTopEdit, w->Top), set(BrowserLeftEdit, w->Left);
            set(BrowserWidthEdit, w->Width), set(BrowserHeightEdit, w->Height);
            break;
        }
        case XFKind::Button: {
            auto* b = static_cast<TXFButton*>(selected);
            set(ButtonTopedit, b->Top), set(ButtonLeftEdit, b->Left);
            break;
        }
        case XFKind::Label: {
            auto* l = static_cast<TXFLabel*>(selected);
            set(LabelTopEdit, l->Top), set(LabelLeftEdit, l->Left), set(LabelWidthEdit, l->Width);
            break;
        }
        case XFKind::Edit: {
            auto* e = static_cast<TXFEdit*>(selected);
            set(EditTopEdit, e->Top), set(EditLeftEdit, e->Left), set(EditWidthEdit, e->Width);
            break;
        }
        case XFKind::Panel: {
            auto* p = static_cast<TXFPanel*>(selected);
            set(PanelTopEdit, p->Top), set(PanelLeftEdit, p->Left);
            break;
        }
        case XFKind::ToolWeb: {
            auto* w = static_cast<TXFToolWeb*>(selected);
            set(WebTopEdit, w->Top), set(WebLeftEdit, w->Left);
            set(WebWidthEdit, w->Width), set(WebHeightEdit, w->Height);
            break;
        }
        default:
            break;
        }
    }
    notifyModified();
}

// Stores a picked colour as the invisible colour of the selected object. This works for the main
// dialog, buttons and panels; any other selection returns before the project counts as modified.
void TPropertyForm::ColorPicked(QWidget*, quint32 color) {
    if (!Project || !Project->Selected())
        return;
    TXFFel* selected = Project->Selected();
    if (selected == Project->MainDialog()) {
        DialodIColorShape->SetColor(color);
        Project->MainDialog()->InvisibleColor = int(color);
        // The main dialog is drawn as the surface's own skin, so the colour goes there instead of
        // through refreshObject.
        if (Project->HasSurface())
            SurfaceOf(Project)->Skin()->SetInvisibleColor(color);
    } else if (selected->Kind() == XFKind::Button) {
        if (ButtonIColorShape)
            ButtonIColorShape->SetColor(color);
        static_cast<TXFButton*>(selected)->InvisibleColor = int(color);
        refreshObject(selected);
    } else if (selected->Kind() == XFKind::Panel) {
        if (PanelIColorShape)
            PanelIColorShape->SetColor(color);
        static_cast<TXFPanel*>(selected)->InvisibleColor = int(color);
        refreshObject(selected);
    } else {
        return;
    }
    notifyModified();
}

// ---- main window page ---------------------------------------------------------------------------

void TPropertyForm::BrowserEditExit() {
    // Applies the whole page at once, whichever field was left, so every control on it must
    // already show the dialog's values.
    if (!Project)
        return;
    TXFMainDialog* d = Project->MainDialog();
    // The order is left, top, right, bottom; the last two come from the fields named Width and
    // Height.
    const KRect insets{IntegerValue(BrowserILeftEdit), IntegerValue(BrowserITopEdit), IntegerValue(BrowserIWidthEdit),
                       IntegerValue(BrowserIHeightEdit)};
    SurfaceOf(Project)->SetInsets(insets);
    d->Width = IntegerValue(BrowserStartWidthEdit);
    d->Height = IntegerValue(BrowserStartHeightEdit);
    d->Position = PositionCombo->Value();
    Project->RefreshSelection();
    // A list with nothing selected gives an empty text and leaves the stored sound as it is,
    // instead of wiping it.
    if (const QString sound = selectedSoundFile(StartSoundCombo); !sound.isEmpty())
        d->StartSound = sound;
    if (const QString sound = selectedSoundFile(ExitSoundCombo); !sound.isEmpty())
        d->ExitSound = sound;
    d->AlwaysOnTop = BrowserStayOnTopTrigger->Checked();
    d->NormalState = BrowserNormalCombo->Value();
    d->PoppedState = BrowserPoppedCombo->Value();
    // The inset fields show the margins as the surface clamped them.
    BrowserILeftEdit->SetValue(num(d->ILeft));
    BrowserITopEdit->SetValue(num(d->ITop));
    BrowserIWidthEdit->SetValue(num(d->IRight));
    BrowserIHeightEdit->SetValue(num(d->IBottom));
    notifyModified();
}

void TPropertyForm::BitmapEditChange() {
    // Nothing selected has no file to look up.
    if (!Project || BitmapEdit->currentIndex() < 0)
        return;
    // The false says that the file comes from the list, so it is taken from the cache without
    // being read again.
    changeSkin(Project->Bitmaps.GetFileName(BitmapEdit->currentIndex()), false);
}

void TPropertyForm::FormImageClick() {
    QString file;
    if (choosePicture(file))
        changeSkin(file, true);
}

// Changes the main dialog's picture together with what depends on it: the preview, the start size,
// the surface's skin, the margins and the page's fields.
void TPropertyForm::changeSkin(const QString& file, bool fromDialog) {
    TXFMainDialog* d = Project->MainDialog();
    const QImage present = picture(d->Bitmap);
    // A start size equal to the present picture's follows the new one: 640 x 480 becomes 800 x 600
    // with a picture of that size, while 700 x 480 stays. This has to be settled before the dialog
    // gets the new file.
    const bool follows = d->Width == present.width() && d->Height == present.height();
    // A picture edited on disk since it was first shown is read again when chosen again.
    if (fromDialog && KitPath(file).compare(KitPath(d->Bitmap), Qt::CaseInsensitive) == 0)
        MediaCache().Reload(file);
    // Taken after the reload, so that an edited file shows its new contents and size.
    const QImage chosen = picture(file);
    FormImage->SetPicture(chosen);
    SizeLabel->setText(SizeText(chosen));
    if (follows) {
        d->Width = chosen.width();
        d->Height = chosen.height();
    }
    d->SetBitmap(file);
    TCoolBrowser* surface = SurfaceOf(Project);
    // The surface holds its own skin, which has to read the file again too.
    if (fromDialog)
        surface->Skin()->Reload();
    surface->SyncControls();
    if (follows) {
        const int w = chosen.width(), h = chosen.height();
        // The margins start at one and two thirds of the picture: 800 x 600 gives 266, 200, 534,
        // 400. Subtracting the third from the full size keeps both outer parts equal in spite of
        // the rounding.
        surface->SetInsets({w / 3, h / 3, w - w / 3, h - h / 3});
    } else {
        // The old margins are set again so that the surface fits them to the new picture.
        surface->SetInsets(surface->Insets);
    }
    // Size, margins and picture list may all have changed, so the page is filled again from the
    // dialog.
    ShowDialog();
    Project->RefreshSelection();
    notifyModified();
}

void TPropertyForm::DialodIColorShapeMouseDown(Qt::MouseButton button) {
    // chooseBoxColor comes last in the test, so the colour dialog opens only for a left press with
    // a project.
    if (button != Qt::LeftButton || !Project || !chooseBoxColor(DialodIColorShape))
        return;
    Project->MainDialog()->InvisibleColor = int(DialodIColorShape->Color());
    if (Project->HasSurface())
        SurfaceOf(Project)->Skin()->SetInvisibleColor(DialodIColorShape->Color());
    notifyModified();
}

void TPropertyForm::StartSoundPlayButClick() {
    // The list is asked just whether it shows no sound; the file played is the one stored in the
    // dialog.
    if (Project && StartSoundCombo->Value() != kNoSound)
        playSound(Project->MainDialog()->StartSound);
}

void TPropertyForm::EndSoundStartButClick() {
    if (Project && ExitSoundCombo->Value() != kNoSound)
        playSound(Project->MainDialog()->ExitSound);
}

void TPropertyForm::StartsoundMouseDown(Qt::MouseButton button) {
    chooseMainSound(true, button);
}

void TPropertyForm::EndSoundButMouseDown(Qt::MouseButton button) {
    chooseMainSound(false, button);
}

// Serves both open buttons. A left press starts from the sound last chosen and remembers the new
// one; a right press starts from the sound this dialog has now and leaves the remembered one
// alone. Other buttons do nothing more.
void TPropertyForm::chooseMainSound(bool start, Qt::MouseButton button) {
    if (!Project)
        return;
    TXFMainDialog* d = Project->MainDialog();
    (start ? StartSoundOpenBut : ExitSoundOpenBut)->ShowState(2);
    QString file;
    if (button == Qt::LeftButton) {
        if (!chooseSound(Soundname ? Soundname() : QString(), file))
            return;
        if (SetSoundname)
            SetSoundname(file);
    } else if (button == Qt::RightButton) {
        const QString present = start ? d->StartSound : d->ExitSound;
        // kNoSound is not a file, so the dialog then starts in the Library folder.
        if (!chooseSound(present == kNoSound ? QString() : present, file))
            return;
    } else {
        return;
    }
    // The sound must be in the project before the lists are filled, or they would not find its
    // index.
    Project->Sounds.Add(file);
    (start ? d->StartSound : d->ExitSound) = file;
    fillSoundList(StartSoundCombo, d->StartSound);
    fillSoundList(ExitSoundCombo, d->ExitSound);
    notifyModified();
}

void TPropertyForm::BrowserStayOnTopTriggerClick() {
    // The mark is flipped first, because BrowserEditExit stores what it shows.
    BrowserStayOnTopTrigger->SetChecked(!BrowserStayOnTopTrigger->Checked());
    BrowserEditExit();
}

void TPropertyForm::BrowserHLTriggerClick() {
    BrowserHLTrigger->SetChecked(!BrowserHLTrigger->Checked());
    if (!Project || !Project->HasSurface())
        return;
    TCoolBrowser* surface = SurfaceOf(Project);
    // The handles are a design aid, so showing or hiding them does not mark the project as
    // modified.
    for (QWidget* handle : {surface->LeftShape, surface->RightShape, surface->TopShape, surface->BottomShape})
        handle->setVisible(BrowserHLTrigger->Checked());
}

// ---- main web page ------------------------------------------------------------------------------

void TPropertyForm::MainWebEditExit() {
    // Applies the whole page to the main web; as with the main window page, each call stores every
    // field.
    if (!Project)
        return;
    TXFMainWeb* w = Project->MainWeb();
    w->Top = IntegerValue(BrowserTopEdit);
    w->Left = IntegerValue(BrowserLeftEdit);
    w->Height = IntegerValue(BrowserHeightEdit);
    w->Width = IntegerValue(BrowserWidthEdit);
    w->Startpage = BrowserStartpageEdit->text();
    // The surface is updated once with the new place and start page, and again below when the
    // remaining settings are stored.
    refreshObject(w);
    w->UserAgent = BrowserUserAgent->text();
    w->NewWindow = BrowserNewWindowCombo->Value();
    w->Visible = MainWebVisibleTrigger->Checked();
    w->DesignVis = MainWebVisibleDesignTrigger->Checked();
    w->ScrollBars = MainWebScrollbarsTrigger->Checked();
    refreshObject(w);
    notifyModified();
}

void TPropertyForm::BrowserStartpageEditChange() {
    if (!Project)
        return;
    // Each keystroke goes into the design, so the address is kept even if the field is never left.
    // The surface follows in MainWebEditExit.
    Project->MainWeb()->Startpage = BrowserStartpageEdit->text();
    notifyModified();
}

void TPropertyForm::BrowserUserAgentChange() {
    if (!Project)
        return;
    Project->MainWeb()->UserAgent = BrowserUserAgent->text();
    notifyModified();
}

// Shared by the three marks of the page; the flip has to come before the page is read.
void TPropertyForm::MainWebTriggerClick(TFelTrigger* trigger) {
    trigger->SetChecked(!trigger->Checked());
    MainWebEditExit();
}

// ---- tool web page ------------------------------------------------------------------------------

void TPropertyForm::WebEditExit() {
    // The selection can have changed since the page was filled, so its kind is checked before the
    // cast.
    if (!Project || !Project->Selected() || Project->Selected()->Kind() != XFKind::ToolWeb)
        return;
    auto* w = static_cast<TXFToolWeb*>(Project->Selected());
    w->Top = IntegerValue(WebTopEdit);
    w->Left = IntegerValue(WebLeftEdit);
    w->Width = IntegerValue(WebWidthEdit);
    w->Height = IntegerValue(WebHeightEdit);
    w->Reload = IntegerValue(WebReloadEdit);
    w->Startpage = WebStartPageEdit->text();
    // The marks are listed in the order of kAlignWords; another order would store the wrong sides.
    w->Alignment = AlignmentText({WebTopAlign, WebRightAlign, WebLeftAlign, WebBottomAlign});
    w->Forward = WebLinkTrigger->Checked();
    w->Visible = WebVisibleTrigger->Checked();
    w->DesignVis = WebVisibleDesignTrigger->Checked();
    w->ScrollBars = WebScrollbarsTrigger->Checked();
    refreshObject(w);
    notifyModified();
}

void TPropertyForm::WebStartPageEditChange() {
    if (!Project || !Project->Selected() || Project->Selected()->Kind() != XFKind::ToolWeb)
        return;
    // As on the main web page, typing is stored at once and the surface is left to the exit
    // routine.
    static_cast<TXFToolWeb*>(Project->Selected())->Startpage = WebStartPageEdit->text();
    notifyModified();
}

void TPropertyForm::WebAlignClick(TFelTrigger* mark) {
    // Neither pair excludes its opposite here, so left and right may both be on and are stored as
    // "rightleft".
    AlignClick(mark, {WebTopAlign, WebRightAlign, WebLeftAlign, WebBottomAlign}, false, false);
    WebEditExit();
}

void TPropertyForm::WebTriggerClick(TFelTrigger* trigger) {
    trigger->SetChecked(!trigger->Checked());
    WebEditExit();
}

// ---- options page -------------------------------------------------------------------------------

void TPropertyForm::ShapeColorMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton || !chooseBoxColor(ShapeColor))
        return;
    // The frame colour belongs to one shared TNewShape, not to the project, so the owner is told
    // through OnOptionsChanged and the project is not marked as modified.
    TNewShape::Instance()->SetColor(ShapeColor->Color());
    if (OnOptionsChanged)
        OnOptionsChanged(ShapeColor);
}

void TPropertyForm::HelperColorMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton || !chooseBoxColor(HelperColor))
        return;
    // Without a surface the colour stays in the box and is still reported to the owner.
    if (Project && Project->HasSurface())
        SurfaceOf(Project)->SetHelperColor(HelperColor->Color());
    if (OnOptionsChanged)
        OnOptionsChanged(HelperColor);
}

void TPropertyForm::SoundsOnClick(QWidget* control) {
    // SoundsOn has to be flipped by hand, while MessageSoundsOn is a Qt check box that has already
    // flipped itself.
    if (control == SoundsOn)
        SoundsOn->SetChecked(!SoundsOn->Checked());
    // Changes are reported only while the options page is the one in front.
    if (m_visiblePage == OptionsPanel && OnOptionsChanged)
        OnOptionsChanged(control);
}

void TPropertyForm::SpeedButton10Click() {
    if (Project)
        Project->PurgeBitmaps();
}

void TPropertyForm::SpeedButton11Click() {
    if (Project)
        Project->PurgeSounds();
}

// ---- building the pages -------------------------------------------------------------------------

void TPropertyForm::buildFormPage() {
    QWidget* p = FormPanel;
    // The fields and most lists of the page share this one routine, so any of them applies the
    // complete page.
    auto exit = [this] { BrowserEditExit(); };
    makeText(p, "SkinCaption", 14, 44, 70, QStringLiteral("Skin"));
    // The false keeps the list unsorted, which BitmapEditChange relies on when it looks a picture
    // up by index.
    BitmapEdit = makeCombo(p, "BitmapEdit", 90, 42, 176, false, {}, [this] { BitmapEditChange(); });
    FormImage =
        makePreview(p, "FormImage", 14, 68, 80, 60, QStringLiteral("Open Bitmap"), [this] { FormImageClick(); });
    SizeLabel = makeText(p, "SizeLabel", 104, 68, 120, QStringLiteral("640 x 480"));
    makeText(p, "InvisibleCaption", 104, 92, 70, QStringLiteral("Invisible"));
    DialodIColorShape = makeColorBox(p, "DialodIColorShape", 170, 92, 22, 16, QStringLiteral("Change invisible color"),
                                     [this](Qt::MouseButton button) { DialodIColorShapeMouseDown(button); });
    DialogPickBut = makePushButton(p, "DialogPickBut", 200, 90, QStringLiteral("pick"), QStringLiteral("Pick Color"),
                                   [this] { DialogPickButClick(); });
    makeText(p, "PositionCaption", 14, 138, 70, QStringLiteral("Position"));
    // This list has fixed texts and is read by text, so it can be sorted without harm.
    PositionCombo = makeCombo(p, "PositionCombo", 90, 136, 176, true,
                              {QStringLiteral("Default"), QStringLiteral("Like Designed"), QStringLiteral("Maximized"),
                               QStringLiteral("Screencenter"), QStringLiteral("Upper Left")},
                              exit);
    makeText(p, "InsetLeftCaption", 14, 164, 70, QStringLiteral("Inner left"));
    // Margins and start sizes use size fields, which refuse negative numbers.
    BrowserILeftEdit = makeSizeEdit(p, "BrowserILeftEdit", 90, 164, 50, exit);
    makeText(p, "InsetTopCaption", 160, 164, 50, QStringLiteral("top"));
    BrowserITopEdit = makeSizeEdit(p, "BrowserITopEdit", 216, 164, 50, exit);
    makeText(p, "InsetRightCaption", 14, 188, 70, QStringLiteral("Inner right"));
    BrowserIWidthEdit = makeSizeEdit(p, "BrowserIWidthEdit", 90, 188, 50, exit);
    makeText(p, "InsetBottomCaption", 160, 188, 50, QStringLiteral("bottom"));
    BrowserIHeightEdit = makeSizeEdit(p, "BrowserIHeightEdit", 216, 188, 50, exit);
    makeText(p, "StartWidthCaption", 14, 212, 70, QStringLiteral("Start width"));
    BrowserStartWidthEdit = makeSizeEdit(p, "BrowserStartWidthEdit", 90, 212, 50, exit);
    makeText(p, "StartHeightCaption", 160, 212, 50, QStringLiteral("height"));
    BrowserStartHeightEdit = makeSizeEdit(p, "BrowserStartHeightEdit", 216, 212, 50, exit);

    makeText(p, "StartSoundCaption", 14, 240, 70, QStringLiteral("Start sound"));
    // Unsorted, because the chosen index has to match the project's sounds.
    StartSoundCombo = makeCombo(p, "StartSoundCombo", 90, 238, 110, false, {}, exit);
    StartSoundPlayBut = makePushButton(p, "StartSoundPlayBut", 204, 238, QStringLiteral("play"), QStringLiteral("Play"),
                                       [this] { StartSoundPlayButClick(); });
    StartSoundStopBut = makePushButton(p, "StartSoundStopBut", 225, 238, QStringLiteral("stop"), QStringLiteral("Stop"),
                                       [this] { SoundStopButClick(); });
    StartSoundOpenBut =
        makePushButton(p, "StartSoundOpenBut", 246, 238, QStringLiteral("open"), QStringLiteral("Open sound"), nullptr);
    // The open button has no click handler: it listens to the press instead, because the left and
    // right buttons lead to different start files.
    connect(StartSoundOpenBut, &TZLayered::OnMouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { StartsoundMouseDown(button); });
    makeText(p, "ExitSoundCaption", 14, 266, 70, QStringLiteral("Exit sound"));
    ExitSoundCombo = makeCombo(p, "ExitSoundCombo", 90, 264, 110, false, {}, exit);
    ExitSoundPlayBut = makePushButton(p, "ExitSoundPlayBut", 204, 264, QStringLiteral("play"), QStringLiteral("Play"),
                                      [this] { EndSoundStartButClick(); });
    ExitSoundStopBut = makePushButton(p, "ExitSoundStopBut", 225, 264, QStringLiteral("stop"), QStringLiteral("Stop"),
                                      [this] { SoundStopButClick(); });
    ExitSoundOpenBut =
        makePushButton(p, "ExitSoundOpenBut", 246, 264, QStringLiteral("open"), QStringLiteral("Open sound"), nullptr);
    connect(ExitSoundOpenBut, &TZLayered::OnMouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { EndSoundButMouseDown(button); });

    makeText(p, "NormalStateCaption", 14, 294, 76, QStringLiteral("Normal state"));
    BrowserNormalCombo = makeCombo(p, "BrowserNormalCombo", 100, 292, 166, false, {}, exit);
    makeText(p, "PoppedStateCaption", 14, 320, 76, QStringLiteral("Popped state"));
    BrowserPoppedCombo = makeCombo(p, "BrowserPoppedCombo", 100, 318, 166, false, {}, exit);
    BrowserStayOnTopTrigger =
        makeTrigger(p, "BrowserStayOnTopTrigger", 14, 350, [this] { BrowserStayOnTopTriggerClick(); });
    makeText(p, "StayOnTopCaption", 34, 350, 90, QStringLiteral("Stay on top"));
    BrowserHLTrigger = makeTrigger(p, "BrowserHLTrigger", 140, 350, [this] { BrowserHLTriggerClick(); });
    makeText(p, "HandlesCaption", 160, 350, 106, QStringLiteral("Margin handles"));
}

void TPropertyForm::buildMainWebPage() {
    QWidget* p = MainWebPanel;
    auto exit = [this] { MainWebEditExit(); };
    makeText(p, "StartpageCaption", 14, 44, 70, QStringLiteral("Start page"));
    BrowserStartpageEdit = makeEdit(p, "BrowserStartpageEdit", 90, 44, 176, exit);
    // The field reports twice: while typing through OnChange and on leaving through OnExit.
    BrowserStartpageEdit->OnChange = [this] { BrowserStartpageEditChange(); };
    makeText(p, "UserAgentCaption", 14, 70, 70, QStringLiteral("User agent"));
    BrowserUserAgent = makeEdit(p, "BrowserUserAgent", 90, 70, 176, exit);
    BrowserUserAgent->OnChange = [this] { BrowserUserAgentChange(); };
    makeText(p, "TopCaption", 14, 100, 70, QStringLiteral("Top"));
    // Top and left may be negative, down to -32768, while width and height below start at 0.
    BrowserTopEdit = makeIntegerEdit(p, "BrowserTopEdit", 90, 100, 50, exit);
    makeText(p, "LeftCaption", 160, 100, 50, QStringLiteral("Left"));
    BrowserLeftEdit = makeIntegerEdit(p, "BrowserLeftEdit", 216, 100, 50, exit);
    makeText(p, "WidthCaption", 14, 124, 70, QStringLiteral("Width"));
    BrowserWidthEdit = makeSizeEdit(p, "BrowserWidthEdit", 90, 124, 50, exit);
    makeText(p, "HeightCaption", 160, 124, 50, QStringLiteral("Height"));
    BrowserHeightEdit = makeSizeEdit(p, "BrowserHeightEdit", 216, 124, 50, exit);
    makeText(p, "NewWindowCaption", 14, 154, 76, QStringLiteral("New window"));
    BrowserNewWindowCombo =
        makeCombo(p, "BrowserNewWindowCombo", 100, 152, 120, true,
                  {QStringLiteral("Allow"), QStringLiteral("Cancel"), QStringLiteral("Explorer")}, exit);
    // The marks are made without a handler because theirs needs the mark itself as an argument;
    // the loop below connects them once they exist.
    MainWebVisibleTrigger = makeTrigger(p, "MainWebVisibleTrigger", 14, 184, nullptr);
    makeText(p, "VisibleCaption", 34, 184, 150, QStringLiteral("Visible"));
    MainWebVisibleDesignTrigger = makeTrigger(p, "MainWebVisibleDesignTrigger", 14, 208, nullptr);
    makeText(p, "VisibleDesignCaption", 34, 208, 150, QStringLiteral("Visible while designing"));
    MainWebScrollbarsTrigger = makeTrigger(p, "MainWebScrollbarsTrigger", 14, 232, nullptr);
    makeText(p, "ScrollbarsCaption", 34, 232, 150, QStringLiteral("Scroll bars"));
    for (TFelTrigger* trigger : {MainWebVisibleTrigger, MainWebVisibleDesignTrigger, MainWebScrollbarsTrigger})
        connect(trigger, &TZLayered::OnClick, this, [this, trigger] { MainWebTriggerClick(trigger); });
}

void TPropertyForm::buildToolWebPage() {
    QWidget* p = WebPanel;
    auto exit = [this] { WebEditExit(); };
    makeText(p, "NameCaption", 14, 44, 70, QStringLiteral("Name"));
    WebNameEdit = makeEdit(p, "WebNameEdit", 90, 44, 176, nullptr);
    // The name has its own exit routine, as a rename can be refused; WebEditExit does not touch
    // the name.
    WebNameEdit->OnExit = [this] { NameExit(WebNameEdit); };
    makeText(p, "StartpageCaption", 14, 70, 70, QStringLiteral("Start page"));
    WebStartPageEdit = makeEdit(p, "WebStartPageEdit", 90, 70, 176, exit);
    WebStartPageEdit->OnChange = [this] { WebStartPageEditChange(); };
    makeText(p, "ReloadCaption", 14, 96, 70, QStringLiteral("Reload"));
    // A size field keeps the reload value from going below 0.
    WebReloadEdit = makeSizeEdit(p, "WebReloadEdit", 90, 96, 50, exit);
    makeText(p, "TopCaption", 14, 124, 70, QStringLiteral("Top"));
    WebTopEdit = makeIntegerEdit(p, "WebTopEdit", 90, 124, 50, exit);
    makeText(p, "LeftCaption", 160, 124, 50, QStringLiteral("Left"));
    WebLeftEdit = makeIntegerEdit(p, "WebLeftEdit", 216, 124, 50, exit);
    makeText(p, "WidthCaption", 14, 148, 70, QStringLiteral("Width"));
    WebWidthEdit = makeSizeEdit(p, "WebWidthEdit", 90, 148, 50, exit);
    makeText(p, "HeightCaption", 160, 148, 50, QStringLiteral("Height"));
    WebHeightEdit = makeSizeEdit(p, "WebHeightEdit", 216, 148, 50, exit);
    makeText(p, "AlignCaption", 14, 178, 70, QStringLiteral("Alignment"));
    WebTopAlign = makeTrigger(p, "WebTopAlign", 90, 178, nullptr);
    makeText(p, "TopAlignCaption", 110, 178, 50, QStringLiteral("top"));
    WebRightAlign = makeTrigger(p, "WebRightAlign", 170, 178, nullptr);
    makeText(p, "RightAlignCaption", 190, 178, 50, QStringLiteral("right"));
    WebLeftAlign = makeTrigger(p, "WebLeftAlign", 90, 200, nullptr);
    makeText(p, "LeftAlignCaption", 110, 200, 50, QStringLiteral("left"));
    WebBottomAlign = makeTrigger(p, "WebBottomAlign", 170, 200, nullptr);
    makeText(p, "BottomAlignCaption", 190, 200, 50, QStringLiteral("bottom"));
    // The loop only connects the marks; the order that matters for the stored text is the one in
    // WebAlignClick, WebEditExit and ShowToolWeb.
    for (TFelTrigger* mark : {WebTopAlign, WebRightAlign, WebLeftAlign, WebBottomAlign})
        connect(mark, &TZLayered::OnClick, this, [this, mark] { WebAlignClick(mark); });
    WebLinkTrigger = makeTrigger(p, "WebLinkTrigger", 14, 232, nullptr);
    makeText(p, "LinkCaption", 34, 232, 200, QStringLiteral("Forward"));
    WebVisibleTrigger = makeTrigger(p, "WebVisibleTrigger", 14, 256, nullptr);
    makeText(p, "VisibleCaption", 34, 256, 200, QStringLiteral("Visible"));
    WebVisibleDesignTrigger = makeTrigger(p, "WebVisibleDesignTrigger", 14, 280, nullptr);
    makeText(p, "VisibleDesignCaption", 34, 280, 200, QStringLiteral("Visible while designing"));
    WebScrollbarsTrigger = makeTrigger(p, "WebScrollbarsTrigger", 14, 304, nullptr);
    makeText(p, "ScrollbarsCaption", 34, 304, 200, QStringLiteral("Scroll bars"));
    for (TFelTrigger* trigger : {WebLinkTrigger, WebVisibleTrigger, WebVisibleDesignTrigger, WebScrollbarsTrigger})
        connect(trigger, &TZLayered::OnClick, this, [this, trigger] { WebTriggerClick(trigger); });
}

void TPropertyForm::buildOptionsPage() {
    QWidget* p = OptionsPanel;
    const QString hint = QStringLiteral("Change color of selection-frame");
    makeText(p, "ShapeColorCaption", 14, 46, 120, QStringLiteral("Selection frame"));
    ShapeColor = makeColorBox(p, "ShapeColor", 140, 46, 40, 16, hint,
                              [this](Qt::MouseButton button) { ShapeColorMouseDown(button); });
    makeText(p, "HelperColorCaption", 14, 72, 120, QStringLiteral("Margin handles"));
    HelperColor = makeColorBox(p, "HelperColor", 140, 72, 40, 16, hint,
                               [this](Qt::MouseButton button) { HelperColorMouseDown(button); });
    // SoundsOn passes itself along, so that SoundsOnClick can tell the two sound controls apart.
    SoundsOn = makeTrigger(p, "SoundsOn", 14, 102, [this] { SoundsOnClick(SoundsOn); });
    makeText(p, "SoundsOnCaption", 34, 102, 150, QStringLiteral("Sounds"));
    MessageSoundsOn = new QCheckBox(QStringLiteral("Message Sounds"), p);
    MessageSoundsOn->setObjectName(QStringLiteral("MessageSoundsOn"));
    MessageSoundsOn->setGeometry(13, 126, 200, 18);
    // The signal connected below is clicked, which setChecked does not send, so this start value
    // is not reported as a change.
    MessageSoundsOn->setChecked(true);
    MessageSoundsOn->setStyleSheet(QStringLiteral("QCheckBox { color: rgb(240, 246, 255); background: transparent; }"));
    connect(MessageSoundsOn, &QCheckBox::clicked, this, [this] { SoundsOnClick(MessageSoundsOn); });
    const QString buttons = QStringLiteral("data\\interface\\buttons\\");
    SpeedButton10 = new TFelButton(p);
    SpeedButton11 = new TFelButton(p);
    // Both buttons are set up from one small table. The stem "bitmaps" gives bitmaps_n.bmp,
    // bitmaps_sel.bmp, bitmaps_press.bmp and bitmaps_dis.bmp in the buttons folder.
    const struct {
        TFelButton* button;
        const char* name;
        const char* stem;
        int top;
    } purges[] = {{SpeedButton10, "SpeedButton10", "bitmaps", 160}, {SpeedButton11, "SpeedButton11", "sounds", 192}};
    for (const auto& purge : purges) {
        purge.button->setObjectName(QLatin1String(purge.name));
        purge.button->move(14, purge.top);
        const QString stem = buttons + QLatin1String(purge.stem);
        purge.button->SetImageNormal(stem + QStringLiteral("_n.bmp"));
        purge.button->SetImageOver(stem + QStringLiteral("_sel.bmp"));
        purge.button->SetImagePressed(stem + QStringLiteral("_press.bmp"));
        purge.button->SetImageDisabled(stem + QStringLiteral("_dis.bmp"));
        purge.button->ShowState(0);
    }
    SpeedButton10->setToolTip(QStringLiteral("Remove unused pictures"));
    SpeedButton11->setToolTip(QStringLiteral("Remove unused sounds"));
    connect(SpeedButton10, &TZLayered::OnClick, this, [this] { SpeedButton10Click(); });
    connect(SpeedButton11, &TZLayered::OnClick, this, [this] { SpeedButton11Click(); });
}

// ---- the control kit ----------------------------------------------------------------------------

TPropertyEdit* TPropertyForm::makeEdit(QWidget* page, const char* name, int left, int top, int width,
                                       std::function<void()> onExit) {
    // The page is the parent and deletes the field with itself; the same holds for the controls
    // made by the routines below.
    auto* edit = new TPropertyEdit(page);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 18);
    // Red is the lowest byte, so this is red 0, green 64, blue 128. gate replaces it with the
    // state's colour on the fields it handles.
    edit->SetBackColor(0x804000);
    edit->OnExit = std::move(onExit);
    return edit;
}

TPropertyEdit* TPropertyForm::makeIntegerEdit(QWidget* page, const char* name, int left, int top, int width,
                                              std::function<void()> onExit) {
    // The exit routine is held back here and wrapped below, so that it cannot run before the
    // check.
    auto* edit = makeEdit(page, name, left, top, width, nullptr);
    edit->SetInteger(true);
    // The text is checked first, so the page's routine reads a number the field accepts. The field
    // owns this lambda, so the captured pointer lives as long as the lambda does.
    edit->OnExit = [this, edit, onExit = std::move(onExit)] {
        IntegerEditsCheck(edit);
        if (onExit)
            onExit();
    };
    return edit;
}

TPropertyEdit* TPropertyForm::makeSizeEdit(QWidget* page, const char* name, int left, int top, int width,
                                           std::function<void()> onExit) {
    auto* edit = makeIntegerEdit(page, name, left, top, width, std::move(onExit));
    // The range replaces the default of -32768 to 32767. It contains 0, so a broken text without a
    // usable earlier value falls back to 0.
    edit->SetRange(0, TPropertyEdit::kPositionLimit);
    return edit;
}

TPropertyCombo* TPropertyForm::makeCombo(QWidget* page, const char* name, int left, int top, int width, bool sorted,
                                         const QStringList& items, std::function<void()> onChange) {
    auto* combo = new TPropertyCombo(page);
    combo->setObjectName(QLatin1String(name));
    combo->setGeometry(left, top, width, 20);
    combo->SetBackColor(0x804000);
    // Sorting must be set before the items go in, because SetItems does the sorting.
    combo->SetSorted(sorted);
    combo->SetItems(items);
    combo->OnChange = std::move(onChange);
    return combo;
}

TFelTrigger* TPropertyForm::makeTrigger(QWidget* page, const char* name, int left, int top,
                                        std::function<void()> onClick) {
    auto* trigger = new TFelTrigger(page);
    trigger->setObjectName(QLatin1String(name));
    trigger->move(left, top);
    trigger->SetImageNormal(kBlank);
    trigger->SetImageOver(kBlankOver);
    // Blank serves the normal and disabled states and Haken the pressed one, each with its own
    // picture for the pointer being over it.
    trigger->SetImagePressed(kHaken);
    trigger->SetImagePressedOver(kHakenOver);
    trigger->SetImageDisabled(kBlank);
    trigger->ShowState(0);
    // Without a handler nothing is connected here, and the build routines connect the mark
    // afterwards.
    if (onClick)
        connect(trigger, &TZLayered::OnClick, this, std::move(onClick));
    return trigger;
}

TColorBox* TPropertyForm::makeColorBox(QWidget* page, const char* name, int left, int top, int width, int height,
                                       const QString& hint, std::function<void(Qt::MouseButton)> onMouseDown) {
    auto* box = new TColorBox(page);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(left, top, width, height);
    box->setToolTip(hint);
    // The box passes on every mouse button; the handlers given to it pick out the left one.
    box->OnMouseDown = std::move(onMouseDown);
    return box;
}

TPicturePreview* TPropertyForm::makePreview(QWidget* page, const char* name, int left, int top, int width, int height,
                                            const QString& hint, std::function<void()> onClick) {
    auto* preview = new TPicturePreview(page);
    preview->setObjectName(QLatin1String(name));
    preview->setGeometry(left, top, width, height);
    preview->setToolTip(hint);
    // Only a full click is handed on here; the preview's press and double-click callbacks stay
    // empty.
    preview->OnClick = std::move(onClick);
    return preview;
}

QLabel* TPropertyForm::makeText(QWidget* page, const char* name, int left, int top, int width, const QString& text) {
    auto* label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(left, top, width, 16);
    // The clear background lets the page's picture show through behind the light text.
    label->setStyleSheet(QStringLiteral("color: rgb(240, 246, 255); background: transparent;"));
    return label;
}

TFelButton* TPropertyForm::makePushButton(QWidget* page, const char* name, int left, int top, const QString& kind,
                                          const QString& hint, std::function<void()> onClick) {
    const QString folder = QStringLiteral("data\\interface\\buttons\\property\\");
    auto* button = new TFelButton(page);
    button->setObjectName(QLatin1String(name));
    button->move(left, top);
    button->SetImageNormal(folder + kind + QStringLiteral("_n.bmp"));
    button->SetImageOver(folder + kind + QStringLiteral("_o.bmp"));
    button->SetImagePressed(folder + kind + QStringLiteral("_p.bmp"));
    // The disabled state reuses the normal picture: for the kind "play" that is play_n.bmp, next
    // to play_o.bmp and play_p.bmp for the other two states.
    button->SetImageDisabled(folder + kind + QStringLiteral("_n.bmp"));
    button->ShowState(0);
    button->setToolTip(hint);
    // The open buttons pass no handler, since they react to the press instead.
    if (onClick)
        connect(button, &TZLayered::OnClick, this, std::move(onClick));
    return button;
}

} // namespace kit
