/*
 * Keeps a design in memory: its visible objects, their names, its states and its lists of pictures
 * and sounds, and turns the whole into project text and back. Objects are owned by one list in
 * creation order, while a second list and a case-folded index hold them by name. A state is a
 * snapshot of text lines; switching states writes the present look into the current one and reads
 * the next one's lines back into the objects. Loading builds the objects first, then sorts the
 * name list, moves hooks out of the states and enters "Main State". An optional design surface
 * shows the objects and is told after changes.
 */
#include "kit/designer/XFBrowser.h"

#include "kit/core/KitDir.h"
#include "kit/core/KitUtils.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <utility>

namespace kit {

// The main web and main dialog exist from the start, because later code uses both pointers without
// a null test. Both must be made before the web can be placed on the dialog. They are registered
// by hand, as create() and later naming are bypassed here.
TXFBrowser::TXFBrowser(TXFPictureSource& pictures)
    : KitDir(kit::KitDir()), Bitmaps(pictures), m_pictures(&pictures),
      m_session(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    auto mainWeb = std::make_unique<TXFMainWeb>(this);
    auto mainDialog = std::make_unique<TXFMainDialog>(this);
    m_mainWeb = mainWeb.get();
    m_mainDialog = mainDialog.get();
    m_mainWeb->PlaceOn(m_mainDialog); // the web space stands on the surface
    m_components.push_back(std::move(mainWeb));
    m_components.push_back(std::move(mainDialog));
    RegisterObject(m_mainWeb->Name, m_mainWeb);
    RegisterObject(m_mainDialog->Name, m_mainDialog);
    m_setup = std::make_unique<TXFSetup>(this, KitDir);
}

// The surface goes first, while the objects it shows still exist; the states follow, and the
// objects come last.
TXFBrowser::~TXFBrowser() {
    m_surface.reset();
    m_states.clear();
    // Children before holders, so that no holder outlives the objects placed on it unnoticed.
    while (!m_components.empty())
        m_components.pop_back();
}

// A surface that takes the selection reports it through ControlSelected, which stores it and
// raises OnSelect, so going on here would raise the event twice. With no surface, or one that
// returns false, the work is done here. A null object clears the selection.
void TXFBrowser::SelectObject(TXFFel* object) {
    if (m_surface && m_surface->SelectObjectControl(object))
        return; // comes back through ControlSelected
    m_selected = object;
    if (OnSelect)
        OnSelect(object);
}

void TXFBrowser::SetSurface(std::unique_ptr<TDesignSurface> surface) {
    m_surface = std::move(surface);
}

void TXFBrowser::syncSurface() {
    if (m_surface)
        m_surface->SyncControls();
}

void TXFBrowser::HidePanels() {
    if (m_surface)
        m_surface->HidePanels();
}

void TXFBrowser::ShowPanels() {
    if (m_surface)
        m_surface->ShowPanels();
}

void TXFBrowser::RefreshSelection() {
    if (m_surface)
        m_surface->RefreshSelection();
}

// Entry point for the surface. It must not call back into SelectObject, which would ask the
// surface again.
void TXFBrowser::ControlSelected(TXFFel* object) {
    m_selected = object;
    if (OnSelect)
        OnSelect(m_selected);
}

// Names are compared without regard to case; an unknown name gives null. Where two objects share a
// name, the index holds just one of them.
TXFFel* TXFBrowser::FindObject(const QString& name) const {
    return m_byName.value(name.toCaseFolded());
}

void TXFBrowser::RegisterObject(const QString& name, TXFFel* object) {
    // A second registration of one object (a block with two "Name=" lines) keeps one entry.
    if (m_registered.contains(object)) {
        // The entry is changed in place, so a renamed object keeps its position in the list. That
        // position matters, since StoreState writes blocks in list order.
        for (auto& entry : m_objects) {
            if (entry.second == object) {
                m_byName.remove(entry.first.toCaseFolded());
                entry.first = name;
                m_byName.insert(name.toCaseFolded(), object);
                // A rename: every list that names the objects shows the new name.
                if (OnObjectsChanged)
                    OnObjectsChanged();
                return;
            }
        }
    }
    // Two objects may carry one name, as in a damaged text: both stand in the list, but the index
    // keeps the earlier one. With "Box" registered first and "box" second, a search for "BOX"
    // finds the first.
    m_objects.append({name, object});
    m_registered.insert(object);
    if (!m_byName.contains(name.toCaseFolded()))
        m_byName.insert(name.toCaseFolded(), object);
    if (OnObjectsChanged)
        OnObjectsChanged();
}

// Takes the object out of the list, the set and the index, but does not free it; destroy() does
// that afterwards.
void TXFBrowser::unregister(TXFFel* object) {
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].second == object) {
            // The key has to be taken before removeAt, which discards the name.
            const QString key = m_objects[i].first.toCaseFolded();
            m_objects.removeAt(i);
            m_registered.remove(object);
            if (m_byName.value(key) == object) {
                m_byName.remove(key);
                // If the object was the one its name led to, the next object of that name in the
                // list inherits the index entry. Without this, a remaining namesake could no
                // longer be found.
                for (const auto& [name, other] : std::as_const(m_objects)) {
                    if (name.toCaseFolded() == key) {
                        m_byName.insert(key, other);
                        break;
                    }
                }
            }
            break;
        }
    }
    if (OnObjectsChanged)
        OnObjectsChanged();
}

// Finds an object by name but passes on just the kinds listed; an unknown name and any other kind
// both give null, so callers can't tell the two apart.
TXFFel* TXFBrowser::FindParentControl(const QString& name) const {
    TXFFel* object = FindObject(name);
    if (!object)
        return nullptr;
    switch (object->Kind()) {
    case XFKind::Button:
    case XFKind::Label:
    case XFKind::Edit:
    case XFKind::ToolWeb:
    case XFKind::Panel:
    case XFKind::MainWeb:
    case XFKind::MainDialog:
        return object;
    default:
        return nullptr;
    }
}

// The name of the object's holder, if that is the main dialog or a panel; empty for no holder or
// another kind. The object itself must not be null.
QString TXFBrowser::ParentName(const TXFFel* object) const {
    const TXFFel* holder = object->Holder();
    if (holder == m_mainDialog)
        return m_mainDialog->Name;
    if (holder && holder->Kind() == XFKind::Panel)
        return holder->Name;
    return {};
}

// Panels are tried from the last created back to the first, so where two overlap the newer one
// wins, whatever their stacking order. The right and bottom edges are exclusive: a panel with Left
// 10 and Width 100 covers x from 10 to 109. The main dialog is tried last, and a point outside
// everything gives null.
TXFFel* TXFBrowser::FormAt(int x, int y) const {
    const QList<TXFFel*> panels = ComponentsOf(XFKind::Panel);
    for (auto it = panels.crbegin(); it != panels.crend(); ++it) {
        const auto* panel = static_cast<const TXFPanel*>(*it);
        if (QRect(panel->Left, panel->Top, panel->Width, panel->Height).contains(x, y))
            return *it;
    }
    const TXFMainDialog* main = m_mainDialog;
    if (QRect(main->Left, main->Top, main->SurfaceWidth, main->SurfaceHeight).contains(x, y))
        return m_mainDialog;
    return nullptr;
}

// Returns borrowed pointers in creation order. The list is a copy, so objects may be created while
// a caller walks it, but a deleted object leaves a dangling entry in it.
QList<TXFFel*> TXFBrowser::ComponentsOf(XFKind kind) const {
    QList<TXFFel*> found;
    for (const auto& component : m_components) {
        if (component->Kind() == kind)
            found.append(component.get());
    }
    return found;
}

int TXFBrowser::countOf(XFKind kind) const {
    return int(
        std::count_if(m_components.cbegin(), m_components.cend(), [kind](const auto& c) { return c->Kind() == kind; }));
}

// Counts from 0 among objects of this kind. The countdown runs only on a match because the kind is
// tested first; an n past the last one gives null.
TXFFel* TXFBrowser::nthOf(XFKind kind, int n) const {
    for (const auto& component : m_components) {
        if (component->Kind() == kind && n-- == 0)
            return component.get();
    }
    return nullptr;
}

// Reads up to ten characters after the base as a number. For base "Button", the names "Button1",
// "Button7" and "ButtonOK" give 7: text that is no number counts as -1 and loses to the starting
// 0. An empty base gives 0. The prefix is matched with regard to case.
static int highestNumberAfter(const QString& base, const QStringList& names) {
    int highest = 0;
    for (const QString& name : names) {
        if (!base.isEmpty() && name.startsWith(base))
            highest = std::max(highest, XFStrToIntDef(name.mid(base.size(), 10), -1));
    }
    return highest;
}

// One above the highest number in use, so gaps are not refilled: with "Edit1" and "Edit3" present
// the next name is "Edit4".
QString TXFBrowser::UniqueObjectName(const QString& base) const {
    QStringList names;
    for (const auto& entry : m_objects)
        names << entry.first;
    return base + QString::number(highestNumberAfter(base, names) + 1);
}

QString TXFBrowser::UniqueStateName(const QString& base) const {
    QStringList names;
    for (const auto& state : m_states)
        names << state->Name;
    return base + QString::number(highestNumberAfter(base, names) + 1);
}

// The new object is owned by m_components but has no entry in the name list yet; the caller must
// see that it is registered, or StoreState and FindObject will miss it. The returned pointer stays
// valid as the list grows, since the list holds owning pointers and not the objects themselves.
template <class T> T* TXFBrowser::create() {
    auto object = std::make_unique<T>(this);
    T* made = object.get();
    m_components.push_back(std::move(object));
    return made;
}

template <class T> T* TXFBrowser::createAt(int left, int top) {
    T* made = create<T>();
    made->Left = left;
    made->Top = top;
    return made;
}

TXFButton* TXFBrowser::CreateButton(int left, int top) {
    return createAt<TXFButton>(left, top);
}
TXFLabel* TXFBrowser::CreateLabel(int left, int top) {
    return createAt<TXFLabel>(left, top);
}
TXFEdit* TXFBrowser::CreateEdit(int left, int top) {
    return createAt<TXFEdit>(left, top);
}
TXFToolWeb* TXFBrowser::CreateToolWeb(int left, int top) {
    return createAt<TXFToolWeb>(left, top);
}
TXFPanel* TXFBrowser::CreatePanel(int left, int top) {
    return createAt<TXFPanel>(left, top);
}
TXFImage* TXFBrowser::CreateImage(int left, int top) {
    return createAt<TXFImage>(left, top);
}

// NewObjectKind chooses what is made: 5 a panel, 0 a button, 1 a label, 2 an image, 3 an edit
// field, 6 a web. Any other value gives null, and so does a click outside all forms for anything
// but a panel.
TXFFel* TXFBrowser::CreateObjectAt(int x, int y) {
    TXFFel* made = nullptr;
    QString base;
    if (NewObjectKind == 5) {
        auto* panel = CreatePanel(x, y);
        panel->Alignment = QStringLiteral("topleft");
        panel->SetStyle(QStringLiteral("Free"));
        panel->VisibleFlag = true;
        const QString skin = KitDir + QStringLiteral("/data/interface/buttons/BPanel1.BMP");
        Bitmaps.Add(skin);
        panel->SetBitmap(skin);
        panel->InvisibleColor = 255;
        panel->DesignVis = true;
        made = panel;
        base = QStringLiteral("Panel");
    } else if (NewObjectKind == 0 || NewObjectKind == 1 || NewObjectKind == 2 || NewObjectKind == 3 ||
               NewObjectKind == 6) {
        TXFFel* form = FormAt(x, y);
        if (!form)
            return nullptr;
        const int formLeft = form == m_mainDialog ? m_mainDialog->Left : static_cast<TXFPanel*>(form)->Left;
        const int formTop = form == m_mainDialog ? m_mainDialog->Top : static_cast<TXFPanel*>(form)->Top;
        // Positions are relative to the form that was hit: a click at x 130 on a panel whose Left
        // is 100 gives a left of 30. A panel, by contrast, takes the click's coordinates
        // unchanged.
        const int left = x - formLeft;
        const int top = y - formTop;
        switch (NewObjectKind) {
        case 0: {
            auto* button = CreateButton(left, top);
            button->Alignment = QStringLiteral("topleft");
            const char* looks[] = {"/Library/Button.BMP", "/Library/ButtonOver.BMP", "/Library/ButtonPress.BMP",
                                   "/Library/ButtonDis.BMP"};
            for (int look = 0; look < 4; ++look) {
                const QString file = KitDir + QLatin1String(looks[look]);
                Bitmaps.Add(file);
                button->SetLook(look, file);
            }
            button->InvisibleColor = 255;
            button->SetView(0);
            made = button;
            base = QStringLiteral("Button");
            break;
        }
        case 1:
            made = CreateLabel(left, top);
            static_cast<TXFLabel*>(made)->Alignment = QStringLiteral("topleft");
            base = QStringLiteral("Label");
            break;
        case 2:
            made = CreateImage(left, top);
            static_cast<TXFImage*>(made)->SetPicture(KitDir + QStringLiteral("/Image.bmp"));
            base = QStringLiteral("Image");
            break;
        case 3:
            made = CreateEdit(left, top);
            static_cast<TXFEdit*>(made)->Alignment = QStringLiteral("topleft");
            base = QStringLiteral("Edit");
            break;
        // Only kind 6 gets here, since the condition outside the switch admits no other value
        // beyond 0 to 3.
        default: {
            auto* web = CreateToolWeb(left, top);
            web->Alignment = QStringLiteral("topleft");
            // As large as the picture the user dragged onto the window, so that it can be seen and sized.
            web->Width = kNewToolWebWidth;
            web->Height = kNewToolWebHeight;
            made = web;
            base = QStringLiteral("Web");
            break;
        }
        }
        made->PlaceOn(form);
    } else {
        return nullptr;
    }
    // The name is chosen before the object is registered, so it can't collide with itself. The
    // surface is then synchronised before the selection, because SelectObject asks it to select a
    // control for an object it has not met until now.
    const QString name = UniqueObjectName(base);
    made->SetName(name);
    RegisterObject(name, made);
    syncSurface();
    SelectObject(made);
    return made;
}

// Every pointer kept here must be dropped before the object is freed: the selection first, then
// the surface's control. The caller has already taken it out of the name list.
void TXFBrowser::destroy(TXFFel* object) {
    if (m_selected == object)
        m_selected = nullptr;
    if (m_surface)
        m_surface->DropControl(object);
    auto it =
        std::find_if(m_components.begin(), m_components.end(), [object](const auto& c) { return c.get() == object; });
    if (it != m_components.end())
        m_components.erase(it);
}

// Null and the two built-in objects are ignored. A panel takes its contents with it, last child
// first, by recursion, so that nothing is left standing on a freed holder. The states are cleared
// by name, which must happen while the object still exists.
void TXFBrowser::DeleteObject(TXFFel* object) {
    if (!object || object == m_mainDialog || object == m_mainWeb)
        return;
    if (object->Kind() == XFKind::Panel) {
        const QList<TXFFel*> children = object->Children();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            DeleteObject(*it);
    }
    for (const auto& state : m_states)
        state->RemoveObject(object->Name);
    unregister(object);
    destroy(object);
}

void TXFBrowser::DeleteSelectedObject() {
    if (!m_selected)
        return;
    // Remembers where the object stood, so that its successor can be selected. With five entries
    // and the last one (4) deleted, four remain and the position is cut to 3, the new last one.
    qsizetype position = 0;
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].second == m_selected)
            position = i;
    }
    DeleteObject(m_selected);
    syncSurface();
    position = std::min(position, m_objects.size() - 1);
    SelectObject(position >= 0 ? m_objects[position].second : nullptr);
    // Going to the current state again stores a new snapshot without the deleted object and
    // reapplies it.
    SetCurrentState(CurrentState);
}

// Changes the name wherever it is used as a reference before the object itself: in the states, in
// the actions of buttons and hooks, and in address bar styles. The object comes last, because it
// is still looked up by its old name.
void TXFBrowser::RenameObject(const QString& oldName, const QString& newName) {
    for (const auto& state : m_states)
        state->RenameReferences(oldName, newName);
    auto renameAction = [&](TXFAction* action) {
        if (action->Target == oldName)
            action->Target = newName;
        if (action->Parameter == oldName)
            action->Parameter = newName;
    };
    for (TXFFel* button : ComponentsOf(XFKind::Button))
        renameAction(static_cast<TXFButton*>(button)->Action.get());
    // An edit field names the web it serves inside its style text, so "Addressbar Web1" becomes
    // "Addressbar News" when "Web1" is renamed "News".
    const QString oldBar = QStringLiteral("Addressbar ") + oldName;
    for (TXFFel* edit : ComponentsOf(XFKind::Edit)) {
        auto* e = static_cast<TXFEdit*>(edit);
        if (e->Style == oldBar)
            e->Style = QStringLiteral("Addressbar ") + newName;
    }
    for (const auto& hook : m_mainWeb->Hooks->HookList)
        renameAction(hook.second.get());
    for (TXFFel* web : ComponentsOf(XFKind::ToolWeb)) {
        for (const auto& hook : static_cast<TXFToolWeb*>(web)->Hooks->HookList)
            renameAction(hook.second.get());
    }
    if (TXFFel* object = FindObject(oldName)) {
        object->SetName(newName);
        RegisterObject(newName, object);
    }
    SetCurrentState(CurrentState);
}

// The list is emptied first, so an unknown target, or one of a kind without actions such as a
// label, leaves it empty and not with the names of the previous target.
void TXFBrowser::GetActionNames(const QString& target, QStringList& list) const {
    list.clear();
    const TXFFel* object = FindObject(target);
    if (!object)
        return;
    switch (object->Kind()) {
    case XFKind::MainWeb:
        list << "Add to Favorites"
             << "Back"
             << "Cancel"
             << "Copy"
             << "Favorites"
             << "Find"
             << "Forward"
             << "Navigate Local"
             << "Navigate to Target"
             << "Open"
             << "Options"
             << "Organize Favorites"
             << "Page Setup"
             << "Print"
             << "Print Setup"
             << "Properties"
             << "Refresh"
             << "Save as"
             << "Select all"
             << "Zoom";
        break;
    case XFKind::MainDialog:
        list << "Change State"
             << "Exec Program"
             << "Exit"
             << "Maximize"
             << "Minimize"
             << "Move"
             << "Resize"
             << "Set State"
             << "Show Addressbook"
             << "Show Calendar"
             << "Show Internet Call"
             << "Show Mail Client"
             << "Show News Client";
        break;
    case XFKind::ToolWeb:
        list << "Back"
             << "Cancel"
             << "Forward"
             << "Navigate Local"
             << "Navigate to Target"
             << "Open"
             << "Print"
             << "Refresh"
             << "Save as";
        break;
    case XFKind::Panel:
        list << "Move"
             << "Show"
             << "Hide";
        break;
    case XFKind::Edit:
        list << "Navigate"
             << "Set Text";
        break;
    default:
        break;
    }
}

// Drops the pictures that the design no longer mentions. The search uses designText because
// ProjectText also lists every picture in its "Bitmaps" block, so each would count as used. The
// loop runs backwards, as a deletion shifts the entries behind it.
void TXFBrowser::PurgeBitmaps() {
    CollectFiles(designText());
    for (qsizetype i = Bitmaps.Count() - 1; i >= 0; --i) {
        if (!CollectedPaths.contains(Bitmaps.GetFileName(i), Qt::CaseInsensitive))
            Bitmaps.Delete(i);
    }
}

void TXFBrowser::PurgeSounds() {
    CollectFiles(designText());
    for (qsizetype i = Sounds.Count() - 1; i >= 0; --i) {
        if (!CollectedPaths.contains(Sounds.GetFileName(i), Qt::CaseInsensitive))
            Sounds.Delete(i);
    }
}

// States.

TXFState* TXFBrowser::FindState(const QString& name) const {
    for (const auto& state : m_states) {
        if (state->Name.compare(name, Qt::CaseInsensitive) == 0)
            return state.get();
    }
    return nullptr;
}

// The new state starts as a copy of the look on screen, but it does not become the current one.
// "Main State" does not begin with "State", so the first name given beside it is "State1".
TXFState* TXFBrowser::AddState() {
    auto state = std::make_unique<TXFState>(this);
    state->Name = UniqueStateName(QStringLiteral("State"));
    TXFState* made = state.get();
    m_states.push_back(std::move(state));
    StoreState(made);
    return made;
}

// Replaces the snapshot with the present look. The order of the blocks, dialog and web first and
// then list order, is what ApplyState relies on to tell namesakes apart.
void TXFBrowser::StoreState(TXFState* state) {
    state->Snapshot.clear();
    m_mainDialog->WriteState(state->Snapshot, kWriteState);
    m_mainWeb->WriteState(state->Snapshot, kWriteState);
    for (const auto& [name, object] : std::as_const(m_objects)) {
        if (object != m_mainDialog && object != m_mainWeb)
            object->WriteState(state->Snapshot, kWriteState);
    }
}

// Collects stacking numbers for the ApplyState call in progress. That method empties the list at
// its start and end, so an entry added at another time has no effect.
void TXFBrowser::AddZOrder(TXFFel* object, int number) {
    m_zorder.append({object, number});
}

void TXFBrowser::ApplyState(TXFState* state) {
    m_zorder.clear();
    // StoreState writes a block for every object in list order, so where a damaged text gave two objects one
    // name, the second block of that name is the second object's; a block past them reads into the last.
    QHash<QString, QList<TXFFel*>> named;
    for (const auto& [name, object] : std::as_const(m_objects))
        named[name.toCaseFolded()].append(object);
    QHash<QString, qsizetype> blocksRead;
    const auto objectOfBlock = [&](const QString& name) -> TXFFel* {
        const QString key = name.toCaseFolded();
        const auto found = named.constFind(key);
        if (found == named.cend())
            return nullptr;
        // With two objects named "Ok", the first block goes to entry 0, the second to entry 1, and
        // a third is held at entry 1 by the min.
        const qsizetype n = blocksRead[key]++;
        return found->at(std::min(n, found->size() - 1));
    };
    const QStringList& lines = state->Snapshot;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (GetKey(lines.at(i)) != QLatin1String("Object"))
            continue;
        const QString type = GetValue(lines.at(i));
        if (type == QLatin1String("MainDialog")) {
            m_mainDialog->ReadObject(lines, i, kReadState);
        } else if (type == QLatin1String("Web")) {
            m_mainWeb->ReadObject(lines, i, kReadState);
        } else if (type == QLatin1String("Panel") || type == QLatin1String("Toolweb") ||
                   type == QLatin1String("Button") || type == QLatin1String("Label") || type == QLatin1String("Edit")) {
            // The name is expected on the line right after "Object="; a block cut off before it is
            // passed over.
            if (i + 1 >= lines.size())
                continue;
            if (TXFFel* object = objectOfBlock(GetValue(lines.at(i + 1))))
                object->ReadObject(lines, i, kReadState);
        }
    }
    // Sorted only after all blocks are read, as the right order isn't known earlier. Equal numbers
    // keep the order in which they were read: A 2, B 1, C 2 becomes B, A, C.
    std::stable_sort(m_zorder.begin(), m_zorder.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    QList<TXFFel*> forward;
    forward.reserve(m_zorder.size());
    for (const auto& entry : std::as_const(m_zorder))
        forward << entry.first;
    TXFFel::BringToFrontInOrder(forward);
    m_zorder.clear();
    if (m_surface) {
        m_surface->SyncControls();
        RefreshSelection();
    }
}

// Saves the look into the current state before entering another. Given the current state's own
// name, it stores and reapplies that state, which other methods use as a refresh.
void TXFBrowser::SetCurrentState(const QString& name) {
    if (m_current)
        StoreState(m_current);
    // The current state's own name stays on it, even where a damaged text gave another state that name.
    TXFState* next = m_current && m_current->Name.compare(name, Qt::CaseInsensitive) == 0 ? m_current : FindState(name);
    // An unknown name changes nothing on screen; the current state has merely been stored again.
    if (!next)
        return;
    try {
        ApplyState(next);
    } catch (const KitError&) {
        // Another state's text is read only when it is entered; the look just stored comes back whole.
        if (m_current)
            ApplyState(m_current);
        throw;
    }
    // Set only after the state was applied in full, so after an error the old state is still the
    // current one.
    m_current = next;
    CurrentState = next->Name;
}

// Refuses an unknown state, an empty name and a name already in use. Names are compared without
// regard to case, so "menu" is refused while "Menu" exists.
bool TXFBrowser::RenameState(const QString& oldName, const QString& newName) {
    TXFState* state = FindState(oldName);
    if (!state || newName.isEmpty() || FindState(newName))
        return false;
    state->Name = newName;
    if (state == m_current)
        CurrentState = newName;
    return true;
}

void TXFBrowser::DeleteState(qsizetype n) {
    SetCurrentState(QStringLiteral("Main State"));
    if (n < 0 || n >= qsizetype(m_states.size()))
        XFIndexError(n);
    // If the state to be erased is still the current one, the pointer must be cleared, or the next
    // SetCurrentState would store the look into freed memory.
    if (m_states[size_t(n)].get() == m_current)
        m_current = nullptr;
    m_states.erase(m_states.begin() + n);
}

// The project text.

QStringList TXFBrowser::designText() const {
    QStringList lines;
    lines << QStringLiteral("Ostrafel=V2.0");
    m_mainDialog->WriteStructure(lines);
    m_mainWeb->WriteStructure(lines);
    for (XFKind kind : {XFKind::Panel, XFKind::Button, XFKind::Label, XFKind::ToolWeb, XFKind::Edit}) {
        for (TXFFel* object : ComponentsOf(kind))
            object->WriteStructure(lines);
    }
    for (const auto& state : m_states)
        state->WriteState(lines, 0);
    return lines;
}

// The order of the kinds here has to match orderObjectsAsSaved, so that a design has the same
// object order after loading as after saving and loading again. Panels come before the objects
// that can stand on them.
QStringList TXFBrowser::ProjectText() const {
    QStringList lines;
    lines << QStringLiteral("Ostrafel=V2.0") << QStringLiteral("Object=Bitmaps");
    for (const QString& path : Bitmaps.Paths())
        lines << QStringLiteral("File=") + path;
    lines << QStringLiteral("end") << QStringLiteral("Object=Sounds");
    for (const QString& path : Sounds.Paths())
        lines << QStringLiteral("File=") + path;
    lines << QStringLiteral("end");
    m_mainDialog->WriteStructure(lines);
    m_mainWeb->WriteStructure(lines);
    m_setup->WriteStructure(lines);
    for (XFKind kind : {XFKind::Panel, XFKind::Button, XFKind::Label, XFKind::ToolWeb, XFKind::Edit}) {
        for (TXFFel* object : ComponentsOf(kind))
            object->WriteStructure(lines);
    }
    for (const auto& state : m_states)
        state->WriteState(lines, 0);
    return lines;
}

// After a load that broke off, the browser holds just part of the design, and saving that would
// overwrite a good file with it.
void TXFBrowser::SaveToFile(const QString& path) const {
    if (m_loadFailed)
        throw KitError(QStringLiteral("The design was not loaded completely and cannot be saved."));
    WriteDesignLines(path, ProjectText());
}

// Makes the object for a type word, which must match exactly. Null means the word names no such
// object, and LoadFromFile then goes on to test for a state.
TXFFel* TXFBrowser::createOfType(const QString& type) {
    if (type == QLatin1String("Toolweb"))
        return create<TXFToolWeb>();
    if (type == QLatin1String("Panel"))
        return create<TXFPanel>();
    if (type == QLatin1String("Label"))
        return create<TXFLabel>();
    if (type == QLatin1String("Button"))
        return create<TXFButton>();
    if (type == QLatin1String("Edit"))
        return create<TXFEdit>();
    return nullptr;
}

namespace {

bool sameHook(const QString& text, const TXFHookAction& action, const QString& otherText, const TXFHookAction& other) {
    return text == otherText && action.Target == other.Target && action.Command == other.Command &&
           action.Parameter == other.Parameter && action.Source == other.Source && action.Fuzzy == other.Fuzzy &&
           action.Cancel == other.Cancel;
}

} // namespace

// Moves hooks found in a state's snapshot to the web they belong to and keeps the rest of the
// lines. The webs are found by name, so all objects must have been loaded and indexed before.
void TXFBrowser::takeStateHooks(TXFState* state) {
    const QStringList& lines = state->Snapshot;
    if (!lines.contains(QLatin1String("Object=Hooks")))
        return;
    QStringList kept;
    TXFHooks* hooks = nullptr; // the hooks of the web whose block the line stands in
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line == QLatin1String("Object=Hooks")) {
            TXFHooks read(this);
            read.ReadObject(lines, i, kReadText);
            for (auto& [text, action] : read.HookList) {
                if (!hooks)
                    break;
                // Several states may repeat the same hook: one that stands in three states is
                // added once, because the second and third are found to match in all fields.
                const bool held = std::any_of(hooks->HookList.begin(), hooks->HookList.end(), [&](const auto& entry) {
                    return sameHook(entry.first, *entry.second, text, *action);
                });
                if (!held)
                    hooks->HookList.emplace_back(text, std::move(action));
            }
            continue;
        }
        if (GetKey(line) == QLatin1String("Object")) {
            const QString type = GetValue(line);
            // Each new block ends the previous web's reach. Hooks that follow a block of another
            // type, or a web whose name isn't found, have no owner and are dropped.
            hooks = nullptr;
            if (type == QLatin1String("Web")) {
                hooks = m_mainWeb->Hooks.get();
            } else if (type == QLatin1String("Toolweb") && i + 1 < lines.size()) {
                if (auto* web = dynamic_cast<TXFToolWeb*>(FindObject(GetValue(lines.at(i + 1)))))
                    hooks = web->Hooks.get();
            }
        }
        kept << line;
    }
    state->Snapshot = kept;
}

// Rebuilds the name list in the order in which saved text would create the objects, so that state
// blocks of namesakes meet the same objects after every load. Taking an object erases it from the
// hash, so none is listed twice; whatever is left over follows in its old order.
void TXFBrowser::orderObjectsAsSaved() {
    QHash<const TXFFel*, QString> names;
    for (const auto& [name, object] : std::as_const(m_objects))
        names.insert(object, name);
    QList<std::pair<QString, TXFFel*>> ordered;
    ordered.reserve(m_objects.size());
    const auto take = [&](TXFFel* object) {
        const auto found = names.constFind(object);
        if (found == names.cend())
            return;
        ordered.append({*found, object});
        names.erase(found);
    };
    take(m_mainWeb);
    take(m_mainDialog);
    for (XFKind kind : {XFKind::Panel, XFKind::Button, XFKind::Label, XFKind::ToolWeb, XFKind::Edit}) {
        for (TXFFel* object : ComponentsOf(kind))
            take(object);
    }
    for (const auto& entry : std::as_const(m_objects)) {
        if (names.contains(entry.second))
            ordered.append(entry);
    }
    m_objects = std::move(ordered);
    // Of two objects of one name, the first in the list is the one the name finds.
    m_byName.clear();
    for (const auto& [name, object] : std::as_const(m_objects)) {
        if (!m_byName.contains(name.toCaseFolded()))
            m_byName.insert(name.toCaseFolded(), object);
    }
}

// Adds what the text describes to the objects, states and files already held; nothing is cleared
// first. The name list is sorted and the hooks are moved only after the last line, since states
// may refer to any object.
void TXFBrowser::LoadFromFile(const QString& path) {
    const QStringList lines = ReadDesignLines(path);
    // A design too big to play is refused before it costs anything, as the player refuses it.
    CheckDesignObjectCount(path, lines, QStringLiteral("opened"));
    // The lists that name the objects are filled once the design is read, not again for every object
    // (which made opening cost the square of the objects).
    struct Quiet {
        std::function<void()>& told;
        std::function<void()> held;
        // Takes the callback away for as long as this object lives. The destructor puts it back,
        // also when an exception leaves the load halfway.
        explicit Quiet(std::function<void()>& changed) : told(changed), held(std::exchange(changed, nullptr)) {}
        ~Quiet() { told = std::move(held); }
    };
    std::optional<Quiet> quiet(std::in_place, OnObjectsChanged);
    // Set before the first change and cleared only at the very end, so an error anywhere between
    // leaves saving blocked. Errors raised above this line have changed nothing and leave the flag
    // as it was.
    m_loadFailed = true;
    // Every design text begins with its header line; anything else is some other file.
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("Ostrafel=")))
        throw KitError(QStringLiteral("Not a design: %1").arg(QDir::toNativeSeparators(path)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (GetKey(lines.at(i)) != QLatin1String("Object"))
            continue;
        const QString type = GetValue(lines.at(i));
        if (type == QLatin1String("Bitmaps") || type == QLatin1String("Sounds")) {
            const bool pictures = type == QLatin1String("Bitmaps");
            for (;;) {
                ++i;
                const QString& line = XFLineAt(lines, i);
                if (line == QLatin1String("end"))
                    break;
                if (pictures)
                    Bitmaps.Add(GetValue(line));
                else
                    Sounds.Add(GetValue(line));
            }
        } else if (type == QLatin1String("MainDialog")) {
            m_mainDialog->ReadObject(lines, i, kReadText);
        } else if (type == QLatin1String("Web")) {
            m_mainWeb->ReadObject(lines, i, kReadText);
        } else if (type == QLatin1String("Setup")) {
            m_setup->ReadObject(lines, i, kReadText);
        } else if (TXFFel* object = createOfType(type)) {
            object->ReadObject(lines, i, kReadText);
            // A block without a "Name=" line is saved with an empty one: it is the object named "" now, as
            // it is when the saved text is read again.
            if (!m_registered.contains(object))
                RegisterObject(object->Name, object);
        } else if (type == QLatin1String("State")) {
            auto state = std::make_unique<TXFState>(this);
            // The name is read ahead from the next line, so that the state has it before its own
            // reader starts.
            state->Name = GetValue(XFLineAt(lines, i + 1));
            TXFState* added = state.get();
            m_states.push_back(std::move(state));
            ++i; // the reader starts on the "Name=" line
            added->ReadObject(lines, i, kReadText);
        }
    }
    orderObjectsAsSaved();
    // Done before any state is entered, so that ApplyState gets snapshots without hook blocks.
    for (const auto& state : m_states)
        takeStateHooks(state.get());
    // A text without a state of this name is accepted: the call then returns and the objects keep
    // the look read from their own blocks.
    SetCurrentState(QStringLiteral("Main State"));
    m_loadFailed = false;
    // The callback has to be back in place before the single notice below, which stands for all
    // the registrations made during the load.
    quiet.reset();
    if (OnObjectsChanged)
        OnObjectsChanged();
}

} // namespace kit
