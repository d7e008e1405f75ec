/*
 * Shows either the objects or the states of the open project in one skinned window and turns
 * clicks there into changes of the project and the design surface. Both views use the same area:
 * the two view buttons hide one set of controls, show the other and swap the skin. Mouse releases
 * on the lists and loss of focus in the name field arrive through eventFilter, which hands them to
 * the handlers. Handlers that work on the project fetch it anew through m_main and return when
 * there is none. After a state is added, renamed or removed, the list is refilled before
 * OnStatesChanged and OnModified are called.
 */
#include "kit/designer/app/SelectForm.h"

#include "kit/core/KitError.h"
#include "kit/designer/CoolBrowser.h"
#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/DesignerSkins.h"
#include "kit/designer/app/MainForm.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace kit {

namespace {

// MinusButClick refuses to delete an entry with exactly this text; the comparison respects case.
const QString kMainState = QStringLiteral("Main State");
const QString kObjectsSkin = QStringLiteral("\\data\\interface\\Selectordesigner1.BMP");
const QString kStatesSkin = QStringLiteral("\\data\\interface\\Selectordesigner.BMP");

} // namespace

// Builds both views at once and starts in the objects view: the four state controls are hidden at
// the end, which matches the initial false of m_statesView. layoutControls comes last because it
// moves every child and reads the width of ObjectsBut, so the children must exist by then.
TSelectForm::TSelectForm(TMainForm* main)
    : TFelForm(main, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_main(main) {
    setObjectName(QStringLiteral("SelectForm"));
    Skin()->SetFileName(main->KitFile(kObjectsSkin));
    Skin()->SetKind(3);
    SetShape(fsAlpha);
    SetAlphaThreshold(100);
    Skin()->SetInsets({20, 60, 30, 165});
    Skin()->SetUseInsets(true);
    connect(this, &TZLayered::OnMouseDown, this, &TSelectForm::StartMoveItemLayer);

    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    // The filter sits on the viewport because an item view receives its mouse events there, not on
    // the list widget itself.
    ListBox->viewport()->installEventFilter(this);
    StatesBox = new QListWidget(this);
    StatesBox->setObjectName(QStringLiteral("StatesBox"));
    StatesBox->viewport()->installEventFilter(this);
    StateEdit = new QLineEdit(this);
    StateEdit->setObjectName(QStringLiteral("StateEdit"));
    StateEdit->installEventFilter(this);

    const QString small23 = QStringLiteral("data\\buttons\\");
    PlusBut =
        MakePictureButton(this, "PlusBut", 0, 0, small23, QStringLiteral("Plus.bmp"), QStringLiteral("Plus_Over.bmp"),
                          QStringLiteral("Plus_Press.bmp"), QStringLiteral("Plus_Dis.bmp"));
    MinusBut = MakePictureButton(this, "MinusBut", 0, 0, small23, QStringLiteral("Minus.bmp"),
                                 QStringLiteral("Minus_Over.bmp"), QStringLiteral("Minus_Press.bmp"),
                                 QStringLiteral("Minus_Dis.bmp"));
    const QString views = QStringLiteral("data\\interface\\buttons\\Select\\");
    ObjectsBut = MakePictureButton(this, "ObjectsBut", 0, 0, views, QStringLiteral("Objects1.bmp"),
                                   QStringLiteral("Objects1.bmp"), QStringLiteral("Objects1.bmp"),
                                   QStringLiteral("Objects1.bmp"));
    StatesBut =
        MakePictureButton(this, "StatesBut", 0, 0, views, QStringLiteral("States1.bmp"), QStringLiteral("States1.bmp"),
                          QStringLiteral("States1.bmp"), QStringLiteral("States1.bmp"));
    ExitBut = MakePictureButton(this, "ExitBut", 0, 0, small23, QStringLiteral("miniexit.bmp"),
                                QStringLiteral("miniexitOver.bmp"), QStringLiteral("miniexitPress.bmp"),
                                QStringLiteral("miniexit.bmp"));
    ExitBut->setToolTip(QStringLiteral("Close"));

    connect(ObjectsBut, &TZLayered::OnClick, this, &TSelectForm::ObjectsButClick);
    connect(StatesBut, &TZLayered::OnClick, this, &TSelectForm::StatesButClick);
    connect(PlusBut, &TZLayered::OnClick, this, &TSelectForm::PlusButClick);
    connect(MinusBut, &TZLayered::OnClick, this, &TSelectForm::MinusButClick);
    connect(ExitBut, &TZLayered::OnClick, this, &TSelectForm::ExitButClick);

    // The width is the skin's; only the height follows the user.
    setFixedWidth(Skin()->GetBitmap().width());
    setMinimumHeight(kMinHeight);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), kMinHeight);
    StateEdit->hide();
    PlusBut->hide();
    MinusBut->hide();
    StatesBox->hide();
    layoutControls();
}

TXFBrowser* TSelectForm::project() const {
    return m_main->Project();
}

// ---- window --------------------------------------------------------------------------------------

void TSelectForm::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
    // The size limits are set again on each show, so the width follows the skin bitmap as it is
    // now and the height stays free from kMinHeight upwards.
    setFixedWidth(Skin()->GetBitmap().width());
    setMinimumHeight(kMinHeight);
    setMaximumHeight(QWIDGETSIZE_MAX);
    for (TFelButton* button : {PlusBut, MinusBut, ObjectsBut, StatesBut, ExitBut}) {
        button->setEnabled(true);
        button->Skin()->SetKind(3);
        button->SetAlphaThreshold(100);
        button->SetShape(fsAlpha);
    }
}

void TSelectForm::moveEvent(QMoveEvent* event) {
    TFelForm::moveEvent(event);
    // The callback is optional; calling an empty std::function would throw.
    if (OnPlaceChanged)
        OnPlaceChanged(geometry());
}

void TSelectForm::resizeEvent(QResizeEvent* event) {
    TFelForm::resizeEvent(event);
    layoutControls();
    if (OnPlaceChanged)
        OnPlaceChanged(geometry());
}

// Places the controls of both views, hidden ones included, so switching views needs no new layout.
// With a height of 100 the object list gets 100 - 25 - 22 = 53 pixels and the state list, which
// starts below the name field, 100 - 48 - 22 = 30. With a width of 200 the name field ends at 8 +
// 132 = 140, just left of PlusBut at 143.
void TSelectForm::layoutControls() {
    const int w = width(), h = height();
    ObjectsBut->move(6, 2);
    StatesBut->move(6 + ObjectsBut->width() + 3, 2);
    ExitBut->move(w - 27, 1);
    ListBox->setGeometry(8, 25, w - 16, h - 25 - 22);
    StateEdit->setGeometry(8, 26, w - 16 - 52, 19);
    PlusBut->move(w - 57, 25);
    MinusBut->move(w - 32, 25);
    StatesBox->setGeometry(8, 48, w - 16, h - 48 - 22);
}

void TSelectForm::setSkin(const QString& file) {
    Skin()->SetFileName(m_main->KitFile(file));
    Invalidate();
}

// Lets the window system move or resize the frameless window. A press strictly between 30 and 10
// pixels above the bottom edge resizes: at height 100 that is y from 71 to 89, and any other y
// moves the window. Without a native window handle there is nothing to drag.
void TSelectForm::StartMoveItemLayer(Qt::MouseButton button, Qt::KeyboardModifiers, int, int y) {
    if (button != Qt::LeftButton || !windowHandle())
        return;
    const int h = height();
    if (y > h - 30 && y < h - 10)
        windowHandle()->startSystemResize(Qt::BottomEdge);
    else
        windowHandle()->startSystemMove();
}

void TSelectForm::ExitButClick() {
    close();
}

// Calls the handlers but does not consume the event: the base class decides that. On a mouse
// release the handler therefore runs before the list's own treatment of it.
bool TSelectForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == ListBox->viewport())
            ListBoxMouseUp(mouse->button(), mouse->position().toPoint());
        else if (watched == StatesBox->viewport())
            StatesBoxMouseUp(mouse->button(), mouse->position().toPoint());
    } else if (watched == StateEdit && event->type() == QEvent::FocusOut) {
        StateEditExit();
    }
    return TFelForm::eventFilter(watched, event);
}

// ---- views ---------------------------------------------------------------------------------------

void TSelectForm::ObjectsButClick() {
    m_statesView = false;
    StateEdit->hide();
    PlusBut->hide();
    MinusBut->hide();
    StatesBox->hide();
    ListBox->show();
    setSkin(kObjectsSkin);
}

void TSelectForm::StatesButClick() {
    m_statesView = true;
    ListBox->hide();
    setSkin(kStatesSkin);
    StateEdit->show();
    PlusBut->show();
    MinusBut->show();
    StatesBox->show();
}

// ---- objects -------------------------------------------------------------------------------------

void TSelectForm::SetObjects(const QStringList& names) {
    // Sorts a copy, since the caller's list is const.
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    ListBox->clear();
    ListBox->addItems(sorted);
    // Refilling the list has dropped its mark, so the entry of the project's selected object is
    // marked again.
    if (TXFBrowser* p = project())
        MarkObject(p->Selected());
}

// Finds the entry by the object's exact name. Any old mark is removed first, so a null object or a
// name missing from the list leaves nothing marked.
void TSelectForm::MarkObject(const TXFFel* object) {
    ListBox->clearSelection();
    ListBox->setCurrentRow(-1);
    if (!object)
        return;
    const QList<QListWidgetItem*> found = ListBox->findItems(object->Name, Qt::MatchExactly);
    if (!found.isEmpty())
        ListBox->setCurrentItem(found.first());
}

// Goes from the clicked text to the object, from there to its control on the surface, and selects
// that. A click below the last entry hits no item and does nothing, as does a name the project
// cannot resolve.
void TSelectForm::ListBoxMouseUp(Qt::MouseButton button, const QPoint& at) {
    TXFBrowser* p = project();
    QListWidgetItem* item = ListBox->itemAt(at);
    if (button != Qt::LeftButton || !item || !p)
        return;
    TXFFel* object = p->FindParentControl(item->text());
    TCoolBrowser* surface = m_main->Surface();
    if (!object || !surface)
        return;
    if (QWidget* control = surface->ControlOf(object))
        surface->SelectControl(control);
}

// ---- states --------------------------------------------------------------------------------------

void TSelectForm::StatesChanged() {
    // The entries are added in the order of States(), and MinusButClick relies on that when it
    // passes a row number to DeleteState.
    StatesBox->clear();
    if (TXFBrowser* p = project()) {
        for (const auto& state : p->States())
            StatesBox->addItem(state->Name);
    }
    MarkCurrentState();
}

void TSelectForm::Clear() {
    ListBox->clear();
    StatesBox->clear();
    StateEdit->clear();
    // Read-only also makes StateEditExit return early, so the emptied field is not taken for a new
    // name when it loses focus.
    StateEdit->setReadOnly(true);
}

void TSelectForm::MarkCurrentState() {
    TXFBrowser* p = project();
    const QString current = p ? p->CurrentState : QString();
    StatesBox->setCurrentRow(-1);
    // MatchFixedString ignores case, so the current state is found even if its spelling differs in
    // case from the entry. An empty name skips the search.
    const QList<QListWidgetItem*> found =
        current.isEmpty() ? QList<QListWidgetItem*>() : StatesBox->findItems(current, Qt::MatchFixedString);
    if (!found.isEmpty())
        StatesBox->setCurrentItem(found.first());
    StateEdit->setText(current);
    StateEdit->setReadOnly(!p || p->IsMainState());
}

void TSelectForm::reselect() {
    if (TCoolBrowser* surface = m_main->Surface())
        surface->SelectControl(surface->Selected);
}

// Makes the clicked state current, then marks it and has the surface select its control again. If
// the project refuses with a KitError, the mark goes back to the state that is still current and
// the surface is left alone.
void TSelectForm::StatesBoxMouseUp(Qt::MouseButton button, const QPoint& at) {
    TXFBrowser* p = project();
    QListWidgetItem* item = StatesBox->itemAt(at);
    if (button != Qt::LeftButton || !item || !p)
        return;
    try {
        p->SetCurrentState(item->text());
    } catch (const KitError& error) {
        // The design stays in the state it was in; the box comes once the mouse's own event is over.
        MarkCurrentState();
        // The text is copied into the lambda because the error object is gone when the timer
        // fires. With m_main as context, the call is dropped if the main window is destroyed
        // first.
        QTimer::singleShot(0, m_main, [main = m_main, text = error.message()] {
            platform::ui::msgBox(text, platform::vbCritical, QString(), 0, main);
        });
        return;
    }
    MarkCurrentState();
    reselect();
}

void TSelectForm::PlusButClick() {
    TXFBrowser* p = project();
    if (!p)
        return;
    const TXFState* state = p->AddState();
    // The new state becomes current before the list is refilled, so that StatesChanged marks it
    // and puts its name into the field.
    p->SetCurrentState(state->Name);
    StatesChanged();
    reselect();
    if (OnStatesChanged)
        OnStatesChanged();
    if (OnModified)
        OnModified();
}

// Renames the current state when the name field is left. An unchanged name ends here without any
// callback, so merely passing through the field does not mark the project as modified. A refused
// name is replaced by the old one.
void TSelectForm::StateEditExit() {
    TXFBrowser* p = project();
    if (!p || StateEdit->isReadOnly())
        return;
    const QString name = StateEdit->text();
    if (name == p->CurrentState)
        return;
    // A blank name would leave a state that nothing can name again.
    if (name.trimmed().isEmpty() || !p->RenameState(p->CurrentState, name)) {
        StateEdit->setText(p->CurrentState);
        return;
    }
    StatesChanged();
    if (OnStatesChanged)
        OnStatesChanged();
    if (OnModified)
        OnModified();
}

// Deletes the marked state. Nothing happens while the main state is current, when the marked entry
// is the main state, or when the current item is not selected, since a list can have a current
// item without a selection.
void TSelectForm::MinusButClick() {
    TXFBrowser* p = project();
    QListWidgetItem* item = StatesBox->currentItem();
    if (!p || !item || !item->isSelected() || p->IsMainState() || item->text() == kMainState)
        return;
    // The row must be read before StatesChanged, which deletes the items.
    p->DeleteState(StatesBox->row(item));
    StatesChanged();
    StatesBox->setCurrentRow(0);
    reselect();
    if (OnStatesChanged)
        OnStatesChanged();
    if (OnModified)
        OnModified();
}

} // namespace kit
