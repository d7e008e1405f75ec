/*
 * Gives the selected object's commands a window of their own and passes most of them on to the
 * main window, which owns the project, the surface and the selection. The main window reports its
 * state through SetCommandState and a new selection through ObjectSelected, and both only switch
 * buttons on or off. Popup shows the menu at the pointer in its free look; the inherited timer
 * then runs TimerTimer, which docks and hides it once the pointer is outside. Stacking and file
 * commands work on the surface or project directly and finish by marking the project modified,
 * except saving.
 */
#include "kit/designer/app/ObjectMenuForm.h"

#include "kit/core/KitUtils.h"
#include "kit/designer/CoolBrowser.h"
#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/MainForm.h"
#include "platform/ui/Dialogs.h"

#include <QCursor>
#include <QTimer>
#include <QWindow>

namespace kit {

namespace {

const QString kObjectFilter = QStringLiteral("Fel Object Format (*.fof)|*.fof");

} // namespace

// The stay-on-top flag is added to the frameless window flags that the base constructor sets.
TObjectMenuForm::TObjectMenuForm(TMainForm* main) : TPopOutMenu(main, Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ObjectMenuForm"));
    setWindowTitle(QString());
    setSkin(main->KitFile(DockedSkin()), 3, 0);
    // This menu also goes back to its docked place and look when it hides.
    disconnect(Timer, &QTimer::timeout, this, nullptr);
    // TimerTimer is not virtual, so the base class's connection would run its plain hide. The old
    // connection has to go first, or both handlers would run on each tick.
    connect(Timer, &QTimer::timeout, this, &TObjectMenuForm::TimerTimer);

    const QString folder = QStringLiteral("data\\interface\\ObjectMenu\\");
    // The eight items stand 11 pixels apart, from 27 for Cut down to 27 + 7 * 11 = 104 for Save.
    CutBut = addItem("CutBut", folder, QStringLiteral("Cut"), 3, 27);
    CopyBut = addItem("CopyBut", folder, QStringLiteral("Copy"), 3, 38);
    PasteBut = addItem("PasteBut", folder, QStringLiteral("Paste"), 3, 49);
    KillBut = addItem("KillBut", folder, QStringLiteral("Delete"), 3, 60);
    BTFBut = addItem("BTFBut", folder, QStringLiteral("BTF"), 3, 71);
    STBBut = addItem("STBBut", folder, QStringLiteral("STB"), 3, 82);
    LoadBut = addItem("LoadBut", folder, QStringLiteral("Load"), 3, 93);
    SaveBut = addItem("SaveBut", folder, QStringLiteral("Save"), 3, 104);

    connect(CutBut, &TZLayered::OnClick, this, &TObjectMenuForm::CutButClick);
    connect(CopyBut, &TZLayered::OnClick, this, &TObjectMenuForm::CopyButClick);
    connect(PasteBut, &TZLayered::OnClick, this, &TObjectMenuForm::PasteButClick);
    connect(KillBut, &TZLayered::OnClick, this, &TObjectMenuForm::KillButClick);
    connect(BTFBut, &TZLayered::OnClick, this, &TObjectMenuForm::BTFButClick);
    connect(STBBut, &TZLayered::OnClick, this, &TObjectMenuForm::STBButClick);
    connect(LoadBut, &TZLayered::OnClick, this, &TObjectMenuForm::LoadButClick);
    connect(SaveBut, &TZLayered::OnClick, this, &TObjectMenuForm::SaveButClick);
    // This needs all eight buttons to exist, and through UpdatePaste it already asks the main
    // window for its project.
    SetCommandState(TMainForm::NoProject);
}

QPoint TObjectMenuForm::DockedPlace() const {
    return {m_main->x() + 75, m_main->y() + 51};
}

// ---- showing and hiding ------------------------------------------------------------------------------

void TObjectMenuForm::Popup() {
    // The size is taken before the skin file changes and put back after it, so the menu keeps its
    // size whatever the new picture measures.
    const QSize size = this->size();
    Skin()->SetFileName(m_main->KitFile(FreeSkin()));
    resize(size);
    Invalidate();
    // The corner lies 10 pixels up and left of the pointer, so the pointer starts inside the menu.
    // For a pointer at (400, 300) the menu stands at (390, 290); without the overlap the first
    // timer tick could hide it again.
    move(QCursor::pos() - QPoint(10, 10));
    UpdatePaste();
    show();
    raise();
    // A widget that still holds the mouse grab would keep the mouse events from reaching this
    // menu's buttons.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

void TObjectMenuForm::TimerTimer() {
    if (frameGeometry().contains(QCursor::pos()))
        return;
    Timer->stop();
    // Docked again before hiding: a move of a hidden window can be undone by the window system's late
    // report of where it was shown, while a move of a shown one is reported after that report.
    const QString docked = m_main->KitFile(DockedSkin());
    // The skin is swapped only when the free look is on; a menu opened docked skips this and is
    // just moved and hidden.
    if (Skin()->FileName() != docked) {
        const QSize size = this->size();
        Skin()->SetFileName(docked);
        resize(size);
        Invalidate();
    }
    move(DockedPlace());
    hide();
}

// ---- enabled states ----------------------------------------------------------------------------------

void TObjectMenuForm::SetCommandState(int state) {
    // Cut, Copy and Save go off in every state, even with a project open, until ObjectSelected
    // finds a selection they can work on. A caller that needs both therefore calls this one first.
    const bool open = state == TMainForm::ProjectOpen;
    for (TFelButton* b : {KillBut, BTFBut, STBBut, LoadBut})
        b->setEnabled(open);
    for (TFelButton* b : {CutBut, CopyBut, SaveBut})
        b->setEnabled(false);
    // Paste follows its own rule, so that a copy survives a check.
    UpdatePaste();
}

void TObjectMenuForm::ObjectSelected() {
    const bool deletable = m_main->CanDeleteSelected();
    for (TFelButton* b : {KillBut, CutBut, CopyBut, SaveBut})
        b->setEnabled(deletable);
    for (TFelButton* b : {BTFBut, STBBut, LoadBut})
        b->setEnabled(true);
}

void TObjectMenuForm::UpdatePaste() {
    const TXFBrowser* project = m_main->Project();
    PasteBut->setEnabled(m_main->State() == TMainForm::ProjectOpen && project && !project->CopyBuffer.isEmpty());
}

// ---- commands ------------------------------------------------------------------------------------

void TObjectMenuForm::CutButClick() {
    // The copy comes first because the deletion takes away the selection it reads.
    m_main->CopySelected();
    m_main->KillButClick();
}

void TObjectMenuForm::CopyButClick() {
    m_main->CopySelected();
}

void TObjectMenuForm::PasteButClick() {
    m_main->PasteClipboard();
}

void TObjectMenuForm::KillButClick() {
    m_main->KillButClick();
}

// Gives null without a surface, without a selection, and when the surface itself is selected, so
// the stacking commands leave the surface alone.
QWidget* TObjectMenuForm::selectedControl() const {
    TCoolBrowser* surface = m_main->Surface();
    if (!surface || !surface->Selected || surface->Selected == surface)
        return nullptr;
    return surface->Selected;
}

void TObjectMenuForm::BTFButClick() {
    QWidget* control = selectedControl();
    if (!control)
        return;
    TCoolBrowser* surface = m_main->Surface();
    // An object inside a holder is reordered in the design and SyncControls carries the order to
    // the controls. A control without such an object has just its widget raised.
    if (TXFFel* object = surface->ObjectOf(control); object && object->Holder()) {
        object->BringToFront();
        surface->SyncControls();
    } else {
        control->raise();
    }
    surface->FrameControl(control);
    m_main->MarkModified();
}

void TObjectMenuForm::STBButClick() {
    QWidget* control = selectedControl();
    if (!control)
        return;
    TCoolBrowser* surface = m_main->Surface();
    if (TXFFel* object = surface->ObjectOf(control); object && object->Holder()) {
        // The others come to the front in their order, which leaves this one at the back.
        const QList<TXFFel*> siblings = object->Holder()->Children();
        // With A, B, C in the holder and B selected, A and then C come to the front, which gives
        // B, A, C. The loop runs over its own list, so the reordering cannot disturb it.
        for (TXFFel* sibling : siblings)
            if (sibling != object)
                sibling->BringToFront();
        surface->SyncControls();
    } else {
        control->lower();
    }
    surface->FrameControl(control);
    m_main->MarkModified();
}

void TObjectMenuForm::LoadButClick() {
    TXFBrowser* project = m_main->Project();
    if (!project)
        return;
    if (OpenFolder.isEmpty())
        OpenFolder = m_main->KitFile(QStringLiteral("\\Library"));
    platform::ui::FileDialogOptions options;
    options.title = QStringLiteral("Load Object");
    options.filter = kObjectFilter;
    options.defaultExtension = QStringLiteral("fof");
    options.initialFolder = OpenFolder;
    options.flags = platform::ui::fdFileMustExist | platform::ui::fdPathMustExist;
    options.parent = this;
    const platform::ui::FileDialogResult chosen = platform::ui::showOpen(options);
    if (chosen.cancelled)
        return;
    try {
        // A KitError ends the command before MarkModified, so a failed load does not mark the
        // project as changed.
        project->LoadObjectFromFile(chosen.path);
    } catch (const KitError& error) {
        platform::ui::msgBox(error.message(), platform::vbCritical, QString(), 0, m_main);
        return;
    }
    if (TCoolBrowser* surface = m_main->Surface())
        surface->SyncControls();
    m_main->MarkModified();
}

void TObjectMenuForm::SaveButClick() {
    TXFBrowser* project = m_main->Project();
    // This is the same test by which ObjectSelected enables Save, made again at the click.
    if (!project || !m_main->CanDeleteSelected())
        return;
    if (SaveFolder.isEmpty())
        SaveFolder = m_main->KitFile(QStringLiteral("\\Library"));
    platform::ui::FileDialogOptions options;
    options.title = QStringLiteral("Save Object");
    options.filter = kObjectFilter;
    options.defaultExtension = QStringLiteral("fof");
    options.initialFolder = SaveFolder;
    options.flags = platform::ui::fdOverwritePrompt | platform::ui::fdPathMustExist;
    options.parent = this;
    const platform::ui::FileDialogResult chosen = platform::ui::showSave(options);
    if (chosen.cancelled)
        return;
    try {
        project->SaveObjectToFile(chosen.path);
    } catch (const KitError& error) {
        platform::ui::msgBox(error.message(), platform::vbCritical, QString(), 0, m_main);
    }
}

} // namespace kit
