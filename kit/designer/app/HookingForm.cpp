/*
 * Edits the hooks of one web view in place: the controls show one hook at a time and write changes
 * straight into the view's own list. SetProject, SetTargets and SetHooks bring in the data, and
 * ShowHook fills the fields from it. HookIndex is both the row in HookBox and the position in
 * HookList, so the two must keep the same order. Edits leave through HookEditExit and the two
 * change handlers, which call OnModified. Hooks is borrowed from the web view; SetTargets drops it
 * once the project no longer lists its owner.
 */
#include "kit/designer/app/HookingForm.h"

#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/DesignerSkins.h"
#include "kit/designer/app/MainForm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWindow>

namespace kit {

namespace {

// Used both as a list entry and as the test that sets a hook's Cancel flag, so the two texts can't
// drift apart.
const QString kUrlAndCancel = QStringLiteral("URL and Cancel");

// Selects the entry equal to `value` ignoring case, or nothing.
void selectEntry(QComboBox* list, const QString& value) {
    // findText gives -1 for an unknown text, which clears the selection just as an empty value
    // does.
    list->setCurrentIndex(value.isEmpty() ? -1 : list->findText(value, Qt::MatchFixedString));
}

// A hook's texts are single lines of the project text.
QString oneLine(QString text) {
    // Each character is replaced separately, so a "\r\n" pair becomes two spaces.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QLabel* makeLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #f0f6ff; background: transparent;"));
    // Lets a press on a label reach the window beneath, so the window can be dragged there as
    // well.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

THookingForm::THookingForm(TMainForm* main)
    : TFelForm(main, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_main(main) {
    setObjectName(QStringLiteral("HookingForm"));
    Skin()->SetFileName(main->KitFile(QStringLiteral("\\data\\interface\\Hooking.BMP")));
    Skin()->SetKind(3);
    SetShape(fsAlpha);
    SetAlphaThreshold(100);
    Skin()->SetInsets({85, 26, 120, 28});
    Skin()->SetUseInsets(true);
    connect(this, &TZLayered::OnMouseDown, this, &THookingForm::StartMoveItemLayer);

    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    HookBox = new QListWidget(this);
    HookBox->setObjectName(QStringLiteral("HookBox"));
    HookBox->viewport()->installEventFilter(this);
    HookEdit = new QLineEdit(this);
    HookEdit->setObjectName(QStringLiteral("HookEdit"));
    SourceBox = new QComboBox(this);
    SourceBox->setObjectName(QStringLiteral("SourceBox"));
    // A hook stores the entry's text as its Source, so changing a text here means hooks saved with
    // the old one no longer find their entry.
    SourceBox->addItems({QStringLiteral("Silent Status"), QStringLiteral("Silent URL"), QStringLiteral("Status Change"),
                         QStringLiteral("Title Change"), QStringLiteral("URL"), kUrlAndCancel});
    SourceBox->setCurrentIndex(-1);
    TargetCombo = new QComboBox(this);
    TargetCombo->setObjectName(QStringLiteral("TargetCombo"));
    ActionCombo = new QComboBox(this);
    ActionCombo->setObjectName(QStringLiteral("ActionCombo"));
    ParamEdit = new QLineEdit(this);
    ParamEdit->setObjectName(QStringLiteral("ParamEdit"));
    // The filter sees focus loss and the Enter key in both edits; either one stores the fields.
    for (QWidget* field : {static_cast<QWidget*>(HookEdit), static_cast<QWidget*>(ParamEdit)})
        field->installEventFilter(this);
    // layoutControls relies on this order: the first five labels pair with its five fields, and
    // the sixth stands beside the trigger.
    for (const char* text : {"Text", "Source", "Target", "Action", "Param", "Fuzzy"})
        m_labels << makeLabel(this, QLatin1String(text));

    FuzzyTrigger = new TFelTrigger(this);
    FuzzyTrigger->setObjectName(QStringLiteral("FuzzyTrigger"));
    FuzzyTrigger->SetImageNormal(QStringLiteral("Data\\Buttons\\Blank.bmp"));
    FuzzyTrigger->SetImageOver(QStringLiteral("Data\\Buttons\\Blank_Over.bmp"));
    FuzzyTrigger->SetImagePressed(QStringLiteral("Data\\Buttons\\Haken.bmp"));
    FuzzyTrigger->SetImagePressedOver(QStringLiteral("Data\\Buttons\\Haken_Over.bmp"));
    FuzzyTrigger->ShowState(0);
    const QString small16 = QStringLiteral("Data\\Buttons\\");
    PlusButton = MakePictureButton(this, "PlusButton", 0, 0, small16, QStringLiteral("Plus.bmp"),
                                   QStringLiteral("Plus_Over.bmp"), QStringLiteral("Plus_Press.bmp"),
                                   QStringLiteral("Plus_Dis.bmp"));
    MinusButton = MakePictureButton(this, "MinusButton", 0, 0, small16, QStringLiteral("Minus.bmp"),
                                    QStringLiteral("Minus_Over.bmp"), QStringLiteral("Minus_Press.bmp"),
                                    QStringLiteral("Minus_Dis.bmp"));
    const QString exitFolder = QStringLiteral("data\\buttons\\");
    ExitBut = MakePictureButton(this, "ExitBut", 0, 0, exitFolder, QStringLiteral("miniexit.bmp"),
                                QStringLiteral("miniexitOver.bmp"), QStringLiteral("miniexitPress.bmp"),
                                QStringLiteral("miniexit.bmp"));
    ExitBut->setToolTip(QStringLiteral("Close"));

    // textEdited and activated fire for user input and not for setText or setCurrentIndex.
    // ShowHook can therefore fill the controls without the values being written back as edits.
    connect(HookEdit, &QLineEdit::textEdited, this, &THookingForm::HookEditChange);
    connect(ParamEdit, &QLineEdit::textEdited, this, &THookingForm::ParamEditChange);
    connect(SourceBox, &QComboBox::activated, this, &THookingForm::HookEditExit);
    connect(ActionCombo, &QComboBox::activated, this, &THookingForm::HookEditExit);
    connect(TargetCombo, &QComboBox::activated, this, &THookingForm::TargetComboChange);
    connect(FuzzyTrigger, &TZLayered::OnClick, this, &THookingForm::FuzzyTriggerClick);
    connect(PlusButton, &TZLayered::OnClick, this, &THookingForm::PlusButtonClick);
    connect(MinusButton, &TZLayered::OnClick, this, &THookingForm::MinusButtonClick);
    connect(ExitBut, &TZLayered::OnClick, this, &THookingForm::ExitButClick);

    setMinimumSize(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);
    layoutControls();
    SetHooks(nullptr);
}

// ---- window --------------------------------------------------------------------------------------

void THookingForm::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
    for (TFelButton* button : {static_cast<TFelButton*>(FuzzyTrigger), PlusButton, MinusButton, ExitBut}) {
        button->Skin()->SetKind(3);
        button->SetAlphaThreshold(100);
        button->SetShape(fsAlpha);
    }
    // Adding and removing need hooks to work on: they stay as the selection left them.
    FuzzyTrigger->setEnabled(HookIndex >= 0);
    ExitBut->setEnabled(true);
}

// Qt sends this for moves made by code as well as by the user, so the callback can run while a
// stored place is being restored.
void THookingForm::moveEvent(QMoveEvent* event) {
    TFelForm::moveEvent(event);
    if (OnPlaceChanged)
        OnPlaceChanged(geometry());
}

void THookingForm::resizeEvent(QResizeEvent* event) {
    TFelForm::resizeEvent(event);
    layoutControls();
    if (OnPlaceChanged)
        OnPlaceChanged(geometry());
}

// Places everything from the current size: the hook list takes the spare height, and the value
// rows and buttons keep their distance to the bottom. At 200 by 210 the values start at 70, the
// list is 184 by 40 at (8, 26), the five rows stand at 70, 91, 112, 133 and 154, and the bottom
// row is at 176.
void THookingForm::layoutControls() {
    const int w = width(), h = height();
    const int fieldLeft = 50, fieldWidth = w - fieldLeft - 8, row = 21;
    ExitBut->move(w - 27, 1);
    const int valuesTop = h - 140;
    HookBox->setGeometry(8, 26, w - 16, valuesTop - 30);
    QWidget* fields[] = {HookEdit, SourceBox, TargetCombo, ActionCombo, ParamEdit};
    for (int i = 0; i < 5; ++i) {
        fields[i]->setGeometry(fieldLeft, valuesTop + i * row, fieldWidth, row - 2);
        m_labels[i]->setGeometry(8, valuesTop + i * row, fieldLeft - 8, row - 2);
    }
    const int bottomRow = h - 34;
    m_labels[5]->setGeometry(8, bottomRow, fieldLeft - 8, 21);
    FuzzyTrigger->move(fieldLeft, bottomRow + 2);
    PlusButton->move(w - 82, bottomRow);
    MinusButton->move(w - 57, bottomRow);
}

// A left press near the lower right corner sizes the window, and one elsewhere moves it. At 200 by
// 210 the corner zone is x 171 to 189 and y 181 to 199. The window system carries out the drag,
// which needs a native window handle.
void THookingForm::StartMoveItemLayer(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button != Qt::LeftButton || !windowHandle())
        return;
    const int w = width(), h = height();
    if (x > w - 30 && x < w - 10 && y > h - 30 && y < h - 10)
        windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
    else
        windowHandle()->startSystemMove();
}

void THookingForm::ExitButClick() {
    close();
}

bool THookingForm::eventFilter(QObject* watched, QEvent* event) {
    // Mouse events of a list go to its viewport, which is why the filter sits there and not on
    // HookBox. The event is still passed on, so the list handles it as usual.
    if (watched == HookBox->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        HookBoxMouseUp(mouse->button(), mouse->position().toPoint());
    } else if (watched == HookEdit || watched == ParamEdit) {
        if (event->type() == QEvent::FocusOut) {
            HookEditExit();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Stores the fields and ends the key press here, so the edit doesn't process it
                // further.
                HookEditExit();
                return true;
            }
        }
    }
    return TFelForm::eventFilter(watched, event);
}

// ---- content -------------------------------------------------------------------------------------

bool THookingForm::IsParameterCommand(const QString& command) {
    static const QStringList commands = {QStringLiteral("Navigate Silent"), QStringLiteral("Navigate to Target"),
                                         QStringLiteral("Navigate Local"),  QStringLiteral("Exec Program"),
                                         QStringLiteral("Set State"),       QStringLiteral("Change State"),
                                         QStringLiteral("Set Text"),        QStringLiteral("Zoom")};
    // This comparison is case-sensitive, unlike selectEntry; callers pass the text of the list
    // entry.
    return commands.contains(command);
}

// The hooks shown belong to the previous project, so they are let go without being read. The
// target list stays empty until SetTargets fills it.
void THookingForm::SetProject(TXFBrowser* project) {
    Project = project;
    TargetCombo->clear();
    ActionCombo->clear();
    SetHooks(nullptr);
}

// Compares addresses and doesn't read through Hooks, because the web view that owned them may
// already be gone. The object's Kind decides the cast.
bool THookingForm::hooksListed() const {
    if (!Project || !Hooks)
        return false;
    for (const auto& entry : Project->Objects()) {
        const TXFFel* object = entry.second;
        if (object->Kind() == XFKind::MainWeb && static_cast<const TXFMainWeb*>(object)->Hooks.get() == Hooks)
            return true;
        if (object->Kind() == XFKind::ToolWeb && static_cast<const TXFToolWeb*>(object)->Hooks.get() == Hooks)
            return true;
    }
    return false;
}

void THookingForm::SetTargets(const QStringList& names) {
    // The web view whose hooks are shown may be on its way out of the project.
    if (Hooks && !hooksListed())
        SetHooks(nullptr);
    TargetCombo->clear();
    TargetCombo->addItems(names);
    TargetCombo->setCurrentIndex(-1);
    // The shown hook's target may have been renamed or removed: show what it holds now.
    if (HookIndex >= 0)
        ShowHook(HookIndex);
}

// The common guard of the edit handlers: null when no hooks are set or HookIndex lies outside the
// list. The list keeps ownership, so the pointer must not be used after the hook is erased.
TXFHookAction* THookingForm::shownHook() const {
    if (!Hooks || HookIndex < 0 || HookIndex >= int(Hooks->HookList.size()))
        return nullptr;
    return Hooks->HookList[size_t(HookIndex)].second.get();
}

// Rebuilds the rows in HookList order, which keeps row numbers equal to hook positions. Clearing
// the list also loses its current row, so callers go on to ShowHook.
void THookingForm::fillNames() {
    HookBox->clear();
    if (!Hooks)
        return;
    for (const auto& entry : Hooks->HookList)
        HookBox->addItem(entry.first);
}

// Lists the commands the project offers for `target`, leaving none selected; callers choose the
// entry afterwards. Without a project the list is empty.
void THookingForm::fillActions(const QString& target) {
    QStringList commands;
    if (Project)
        Project->GetActionNames(target, commands);
    commands.sort(Qt::CaseInsensitive);
    ActionCombo->clear();
    ActionCombo->addItems(commands);
    ActionCombo->setCurrentIndex(-1);
}

// Plus stays enabled for an empty hook list, so a first hook can be added. ShowHook(0) then finds
// no row and shows empty, disabled fields.
void THookingForm::SetHooks(TXFHooks* hooks) {
    Hooks = hooks;
    fillNames();
    const bool shown = hooks != nullptr;
    HookBox->setEnabled(shown);
    PlusButton->setEnabled(shown);
    MinusButton->setEnabled(shown);
    ShowHook(shown ? 0 : -1);
}

// Shows hook `n`, or none when `n` is outside the list. The target is selected before the commands
// are filled, because they depend on it, and the command is selected last from the new list.
void THookingForm::ShowHook(int n) {
    if (Hooks && n >= 0 && n < HookBox->count() && n < int(Hooks->HookList.size())) {
        HookIndex = n;
        HookBox->setCurrentRow(n);
        const TXFHookAction* hook = Hooks->GetHook(n);
        HookEdit->setText(Hooks->HookList[size_t(n)].first);
        selectEntry(TargetCombo, hook->Target);
        fillActions(TargetCombo->currentText());
        selectEntry(ActionCombo, hook->Command);
        selectEntry(SourceBox, hook->Source);
        ParamEdit->setText(hook->Parameter);
        FuzzyTrigger->SetChecked(hook->Fuzzy);
        EnableFields(true);
        // Must follow EnableFields, which has just enabled the parameter for every command.
        ParamEdit->setEnabled(IsParameterCommand(ActionCombo->currentText()));
        return;
    }
    // Reset before the fields are cleared and disabled: disabling a focused edit makes it lose
    // focus, and HookEditExit must then find no hook to write the empty values into.
    HookIndex = -1;
    HookBox->setCurrentRow(-1);
    HookBox->clearSelection();
    ClearFields();
    EnableFields(false);
}

void THookingForm::EnableFields(bool enabled) {
    for (QWidget* field :
         {static_cast<QWidget*>(HookEdit), static_cast<QWidget*>(TargetCombo), static_cast<QWidget*>(ActionCombo),
          static_cast<QWidget*>(ParamEdit), static_cast<QWidget*>(FuzzyTrigger), static_cast<QWidget*>(SourceBox)})
        field->setEnabled(enabled);
}

void THookingForm::ClearFields() {
    HookEdit->clear();
    TargetCombo->setCurrentIndex(-1);
    // Commands depend on the target, so their list is emptied, while the target names stay for the
    // next hook.
    ActionCombo->clear();
    ParamEdit->clear();
    FuzzyTrigger->SetChecked(false);
}

void THookingForm::modified() {
    if (OnModified)
        OnModified();
}

// ---- edits ---------------------------------------------------------------------------------------

void THookingForm::HookEditExit() {
    // Stores all fields in the shown hook at once. It also runs on mere focus loss, so OnModified
    // is called only when a value differs.
    TXFHookAction* hook = shownHook();
    if (!hook)
        return;
    auto& entry = Hooks->HookList[size_t(HookIndex)];
    const QString text = oneLine(HookEdit->text());
    const QString source = SourceBox->currentText();
    const bool cancel = source == kUrlAndCancel;
    // The comparison has to be made before the assignments below overwrite the old values. Cancel
    // follows from the source: "URL and Cancel" sets it, any other choice clears it.
    const bool changed = entry.first != text || hook->Target != TargetCombo->currentText() ||
                         hook->Command != ActionCombo->currentText() || hook->Parameter != oneLine(ParamEdit->text()) ||
                         hook->Source != source || hook->Fuzzy != FuzzyTrigger->Checked() || hook->Cancel != cancel;
    entry.first = text;
    if (QListWidgetItem* item = HookBox->item(HookIndex))
        item->setText(text);
    hook->Target = TargetCombo->currentText();
    hook->Command = ActionCombo->currentText();
    hook->Parameter = oneLine(ParamEdit->text());
    hook->Source = source;
    hook->Fuzzy = FuzzyTrigger->Checked();
    hook->Cancel = cancel;
    ParamEdit->setEnabled(IsParameterCommand(hook->Command));
    if (changed)
        modified();
}

// Runs on each keystroke so that the row in HookBox follows the typing. The text is stored at
// once, so a later HookEditExit finds it unchanged.
void THookingForm::HookEditChange() {
    if (!shownHook())
        return;
    const QString text = oneLine(HookEdit->text());
    Hooks->HookList[size_t(HookIndex)].first = text;
    if (QListWidgetItem* item = HookBox->item(HookIndex))
        item->setText(text);
    modified();
}

void THookingForm::ParamEditChange() {
    TXFHookAction* hook = shownHook();
    if (!hook)
        return;
    hook->Parameter = oneLine(ParamEdit->text());
    modified();
}

// Filling the commands clears the selection, so the old command is remembered and selected again.
// If the new target doesn't offer it, nothing is selected and the hook is stored with an empty
// command.
void THookingForm::TargetComboChange() {
    const QString command = ActionCombo->currentText();
    fillActions(TargetCombo->currentText());
    selectEntry(ActionCombo, command);
    HookEditExit();
}

void THookingForm::FuzzyTriggerClick() {
    if (!FuzzyTrigger->isEnabled())
        return;
    // Only the control is switched here; HookEditExit notices the difference from the hook's
    // Fuzzy, stores it and reports it.
    FuzzyTrigger->SetChecked(!FuzzyTrigger->Checked());
    HookEditExit();
}

void THookingForm::PlusButtonClick() {
    if (!Hooks)
        return;
    Hooks->AddHook();
    // The rows must be rebuilt before ShowHook, which rejects an index beyond the rows of HookBox.
    fillNames();
    ShowHook(HookBox->count() - 1);
    modified();
}

void THookingForm::MinusButtonClick() {
    if (!shownHook())
        return;
    Hooks->HookList.erase(Hooks->HookList.begin() + HookIndex);
    fillNames();
    // The same index now holds the hook that followed. With three hooks, removing index 1 shows
    // the former index 2, while removing index 2 leaves the index past the end, so none is shown.
    ShowHook(HookIndex);
    modified();
}

void THookingForm::HookBoxMouseUp(Qt::MouseButton button, const QPoint& at) {
    if (button != Qt::LeftButton)
        return;
    // A click below the last row hits no item and leaves the shown hook as it is.
    QListWidgetItem* item = HookBox->itemAt(at);
    if (!item)
        return;
    ShowHook(HookBox->row(item));
}

} // namespace kit
