/*
 * Turns design objects into "Key=value" lines and back. Writers come in several forms: WriteState
 * for the look within a state, WriteStructure for the fixed part, WriteObject for copied text and
 * WriteSetupBlock for a reduced block. Reading arrives from TXFFel::ReadObject, which offers a
 * line to readNestedBlock and then to ReadProperty; placed objects try the shared placement keys
 * before their own. Key readers store the value, and a setter follows where a value has
 * consequences, such as a picture that fixes the size. Registration, parents, saved z-order and
 * picture sizes go through the owning browser, so the owner must be alive during these calls.
 */
#include "kit/designer/XFObjects.h"

#include "kit/core/KitUtils.h"
#include "kit/designer/XFBrowser.h"

namespace kit {

namespace {

QString line(const char* key, const QString& value) {
    return QLatin1String(key) + QLatin1Char('=') + value;
}
QString line(const char* key, int value) {
    return QLatin1String(key) + QLatin1Char('=') + QString::number(value);
}
// A bool given straight to line() would pick the int overload, so flags take this way through
// XFFlag.
QString flagLine(const char* key, bool value) {
    return line(key, XFFlag(value));
}

} // namespace

// Defined here rather than beside the rest of TXFFel because it needs the full TXFBrowser, which
// XFFel.h only declares.
QSize TXFFel::pictureSize(const QString& file) const {
    return m_owner->Pictures().PictureSize(file);
}

// Actions and hooks.

void TXFAction::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=Action") << line("Target", Target) << line("Command", Command)
          << line("Parameter", Parameter) << QStringLiteral("end");
}

void TXFAction::ReadProperty(const QString& text, int) {
    ReadActionKey(GetKey(text), GetValue(text));
}

void TXFHookAction::WriteState(QStringList& lines, int) const {
    // The block opens with the same "Object=Action" line as a plain action. What tells them apart
    // on reading is the place: TXFHooks makes a TXFHookAction for the block after a "Hook=" line.
    lines << QStringLiteral("Object=Action") << line("Target", Target) << line("Command", Command)
          << line("Parameter", Parameter) << line("Source", Source) << flagLine("Fuzzy", Fuzzy)
          << flagLine("Cancel", Cancel) << QStringLiteral("end");
}

// Each line is offered to both key readers, so the action part keeps working unchanged when hook
// keys are added.
void TXFHookAction::ReadProperty(const QString& text, int mode) {
    TXFAction::ReadProperty(text, mode);
    ReadHookKey(GetKey(text), GetValue(text));
}

// The list owns the hook, and the caller gets a plain pointer. The hook lives on the heap, so the
// pointer survives growth of the list but not removal of its entry.
TXFHookAction* TXFHooks::AddHook() {
    auto hook = std::make_unique<TXFHookAction>(m_owner);
    hook->Name = QStringLiteral("Hook");
    HookList.emplace_back(QStringLiteral("Hook"), std::move(hook));
    return HookList.back().second.get();
}

TXFHookAction* TXFHooks::GetHook(qsizetype n) const {
    if (n < 0 || n >= qsizetype(HookList.size()))
        XFIndexError(n);
    return HookList[size_t(n)].second.get();
}

// Each hook's text stands on a "Hook=" line ahead of its action block, because the block itself
// has no line for it. The order is "Object=Hooks", then "Hook=" and an action block per hook, then
// the closing "end".
void TXFHooks::WriteState(QStringList& lines, int mode) const {
    lines << QStringLiteral("Object=Hooks");
    for (const auto& [text, hook] : HookList) {
        lines << QStringLiteral("Hook=") + text;
        hook->WriteState(lines, mode);
    }
    lines << QStringLiteral("end");
}

// A "Hook=" line starts a two-part entry: its value becomes the entry's text, and the block after
// it fills the new hook. New entries are appended, so reading into hooks that already hold some
// adds to them.
bool TXFHooks::readNestedBlock(const QStringList& lines, qsizetype& index, int mode) {
    const QString& text = lines.at(index);
    if (GetKey(text) != QLatin1String("Hook"))
        return false;
    auto hook = std::make_unique<TXFHookAction>(m_owner);
    hook->Name = QStringLiteral("Hook");
    TXFHookAction* added = hook.get();
    HookList.emplace_back(GetValue(text), std::move(hook));
    ++index; // the hook's "Object=Action" line, whatever it holds
    // The result is dropped; the call only makes sure that a line follows "Hook=" before the block
    // is read.
    XFLineAt(lines, index);
    // This leaves `index` on the action's "end", so the hooks block goes on with the next "Hook="
    // line or its own "end".
    added->ReadObject(lines, index, mode);
    return true;
}

// Entries come in through readNestedBlock; other lines of a hooks block, its opening line among
// them, carry nothing to keep.
void TXFHooks::ReadProperty(const QString&, int) {}

// Placed objects.

bool TXFPlaced::readPlacement(const QString& key, const QString& value, int mode) {
    // The return value tells the caller whether the key was used up: false means that it should
    // try the keys of its own kind. A key counts as used even where the mode makes it have no
    // effect.
    const XFRead read = ReadControlKey(key, value);
    switch (read.Key) {
    case XFKey::None:
        return false;
    case XFKey::Name:
        // Name and parent are taken only from design text. In other modes the object already has
        // both, and reading must not register it again.
        if (mode == kReadText) {
            SetName(value);
            m_owner->RegisterObject(value, this);
        }
        break;
    case XFKey::Parent:
        // "Parent=" is how an object that stands nowhere is saved, whatever bears the name ""; nor does an
        // object stand on itself.
        if (mode == kReadText && !value.isEmpty()) {
            // When no holder is found, the object stays where it stands.
            if (TXFFel* holder = m_owner->FindParentControl(value); holder && holder != this)
                PlaceOn(holder);
        }
        break;
    case XFKey::ZOrder:
        // The position is handed to the browser rather than applied here, as it is a place among
        // siblings and not a value of this object alone.
        m_owner->AddZOrder(this, read.Number);
        break;
    default:
        break;
    }
    return true;
}

QString TXFPlaced::parentName() const {
    return m_owner->ParentName(this);
}

// Buttons.

TXFButton::TXFButton(TXFBrowser* owner) : TXFPlaced(owner), Action(std::make_unique<TXFAction>(owner)) {
    Action->Command = QStringLiteral("Nothing");
    // A button's size comes from the picture of its current view, and writeStateKeys saves neither
    // width nor height.
    m_readsWidth = false;
}

// Views 0 to 3 choose one of the four pictures, whose size the button takes. Another value is
// stored but leaves the size as it was.
void TXFButton::SetView(int view) {
    View = view;
    const QString* file = view == 0   ? &Mask
                          : view == 1 ? &Touched
                          : view == 2 ? &Pressed
                          : view == 3 ? &Disabled
                                      : nullptr;
    if (!file)
        return;
    const QSize size = pictureSize(*file);
    Width = size.width();
    Height = size.height();
}

void TXFButton::SetLook(int look, const QString& file) {
    switch (look) {
    case 0:
        Mask = file;
        break;
    case 1:
        Touched = file;
        break;
    case 2:
        Pressed = file;
        break;
    case 3:
        Disabled = file;
        break;
    default:
        // An unknown look leaves before SetView, so nothing changes.
        return;
    }
    // Fits the size to the view being shown, not to the look just set: with View 0, a new Pressed
    // picture leaves the button at the size of Mask.
    SetView(View);
}

// Writes the rest of the block, closing "end" included, so callers must first write the "Object="
// and "Name=" lines and whatever else belongs ahead of the look.
void TXFButton::writeStateKeys(QStringList& lines, int mode) const {
    lines << line("Top", Top) << line("Left", Left) << line("Mask", Mask) << line("Touched", Touched)
          << line("Pressed", Pressed) << line("Disabled", Disabled) << line("InvisibleColor", InvisibleColor)
          << line("View", View) << line("Alignment", Alignment) << line("Sound", Sound) << line("Hint", Hint)
          << line("ZOrder", ZOrder()) << flagLine("Visible", Visible) << flagLine("DesignVis", DesignVis);
    // The action is a block inside the button's block; its own "end" comes first and the button's
    // after it.
    Action->WriteState(lines, mode);
    lines << QStringLiteral("end");
}

void TXFButton::WriteState(QStringList& lines, int mode) const {
    lines << QStringLiteral("Object=Button") << line("Name", Name);
    writeStateKeys(lines, mode);
}

// Holds what stays the same across states: the name and the holder. The look is left to
// WriteState, which in turn writes no "Parent=" line.
void TXFButton::WriteStructure(QStringList& lines) const {
    lines << QStringLiteral("Object=Button") << line("Name", Name) << line("Parent", parentName())
          << QStringLiteral("end");
}

void TXFButton::WriteObject(QStringList& lines, int mode, bool topLevel) const {
    lines << QStringLiteral("Object=Button") << line("Name", Name);
    // A top-level object is placed by whoever reads it, as PasteObject does with its target, so
    // naming its old holder would be wrong there.
    if (!topLevel)
        lines << line("Parent", parentName());
    writeStateKeys(lines, mode);
}

// Here "Action=" carries just the command; the nested action block with its target and parameter
// is not written.
void TXFButton::WriteSetupBlock(QStringList& lines) const {
    lines << QStringLiteral("Object=Button") << line("Name", Name) << line("Action", Action->Command)
          << line("Top", Top) << line("Left", Left) << line("Mask", Mask) << line("Touched", Touched)
          << line("Pressed", Pressed) << line("Disabled", Disabled) << line("InvisibleColor", InvisibleColor)
          << line("Sound", Sound) << line("ZOrder", ZOrder()) << QStringLiteral("end");
}

bool TXFButton::readNestedBlock(const QStringList& lines, qsizetype& index, int mode) {
    // The lines are read into the action the constructor made, so pointers to it stay good.
    return XFReadNestedBlock(lines, index, QLatin1StringView("Object=Action"), *Action, mode);
}

void TXFButton::ReadProperty(const QString& text, int mode) {
    const QString key = GetKey(text);
    const QString value = GetValue(text);
    // Must come before the button's own keys, since it handles the name, parent and z-order that
    // placed objects share.
    if (readPlacement(key, value, mode))
        return;
    // The key reader has already stored the file name. SetLook is called with that same field for
    // its second effect, fitting the size to the current view.
    switch (ReadButtonKey(key, value)) {
    case XFKey::Mask:
        SetLook(0, Mask);
        break;
    case XFKey::Touched:
        SetLook(1, Touched);
        break;
    case XFKey::Pressed:
        SetLook(2, Pressed);
        break;
    case XFKey::Disabled:
        SetLook(3, Disabled);
        break;
    default:
        break;
    }
}

// Labels.

TXFLabel::TXFLabel(TXFBrowser* owner) : TXFPlaced(owner) {
    Style = QStringLiteral("Page Title");
    Text = QStringLiteral("Hello");
    Width = 65;
    Height = 13;
    Color = -16777201; // the system's button-face colour
}

// Style is missing on purpose of the split: WriteStructure and WriteObject write it themselves, so
// a state block from WriteState does not carry it.
void TXFLabel::writeStateKeys(QStringList& lines) const {
    lines << line("Top", Top) << line("Left", Left) << line("Width", Width) << line("Height", Height)
          << line("Color", Color) << line("Text", Text) << flagLine("Transparent", Transparent)
          << line("Alignment", Alignment);
    Font.Write(lines);
    lines << line("Hint", Hint) << line("ZOrder", ZOrder()) << flagLine("Visible", Visible)
          << flagLine("DesignVis", DesignVis) << QStringLiteral("end");
}

void TXFLabel::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=Label") << line("Name", Name);
    writeStateKeys(lines);
}

void TXFLabel::WriteStructure(QStringList& lines) const {
    lines << QStringLiteral("Object=Label") << line("Name", Name) << line("Parent", parentName())
          << line("Style", Style) << QStringLiteral("end");
}

void TXFLabel::WriteObject(QStringList& lines, int, bool topLevel) const {
    lines << QStringLiteral("Object=Label") << line("Name", Name);
    if (!topLevel)
        lines << line("Parent", parentName());
    lines << line("Style", Style);
    writeStateKeys(lines);
}

void TXFLabel::ReadProperty(const QString& text, int mode) {
    const QString key = GetKey(text);
    const QString value = GetValue(text);
    // The order matters: the label's own reader is asked only when the placement keys did not
    // match, and "Hint" below is reached only when neither knew the key.
    if (readPlacement(key, value, mode) || ReadLabelKey(key, value) != XFKey::None)
        return;
    if (key == QLatin1String("Hint"))
        Hint = value;
}

// Edits.

TXFEdit::TXFEdit(TXFBrowser* owner) : TXFPlaced(owner) {
    Style = QStringLiteral("Simple");
    ThreeD = true;
    Width = 92;
    Color = 16777215;
    // Comes last because the height is worked out from the font and the style set above.
    FitHeight();
}

// The height depends on the font, so a font assigned directly, without this setter, would leave
// the old height.
void TXFEdit::SetFont(const XFFont& font) {
    Font = font;
    FitHeight();
}

void TXFEdit::SetThreeD(bool flag) {
    ThreeD = flag;
    FitHeight();
}

void TXFEdit::FitHeight() {
    // Font.Height is negative for the usual fonts, hence the sign change. Multiplying before
    // dividing keeps the precision: -11 gives 110 / 7 = 15, so the edit is 19 high, or 23 with
    // "Add" in its style; 11 / 7 first would give only 10.
    const int h = (-Font.Height * 10) / 7;
    Height = h + (Style.contains(QLatin1String("Add")) ? 8 : 4);
}

// "ThreeD=" follows "Height=" and the font lines. ReadProperty depends on this order, because
// reading "ThreeD=" works out the height anew.
void TXFEdit::writeStateKeys(QStringList& lines) const {
    lines << line("Top", Top) << line("Left", Left) << line("Width", Width) << line("Height", Height)
          << line("Alignment", Alignment) << line("Color", Color);
    Font.Write(lines);
    lines << line("ZOrder", ZOrder()) << flagLine("Visible", Visible) << flagLine("ThreeD", ThreeD)
          << flagLine("DesignVis", DesignVis) << QStringLiteral("end");
}

void TXFEdit::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=Edit") << line("Name", Name);
    writeStateKeys(lines);
}

void TXFEdit::WriteStructure(QStringList& lines) const {
    lines << QStringLiteral("Object=Edit") << line("Name", Name) << line("Style", Style) << line("Parent", parentName())
          << QStringLiteral("end");
}

void TXFEdit::WriteObject(QStringList& lines, int, bool topLevel) const {
    lines << QStringLiteral("Object=Edit") << line("Name", Name) << line("Style", Style);
    if (!topLevel)
        lines << line("Parent", parentName());
    writeStateKeys(lines);
}

void TXFEdit::ReadProperty(const QString& text, int mode) {
    const QString key = GetKey(text);
    const QString value = GetValue(text);
    // SetThreeD is called with the value just stored so that FitHeight runs. By then the font
    // lines have been read, and the fitted height replaces whatever "Height=" gave.
    if (!readPlacement(key, value, mode) && ReadEditKey(key, value) == XFKey::ThreeD)
        SetThreeD(ThreeD);
}

// Images.

void TXFImage::SetPicture(const QString& file) {
    Picture = file;
    // The image takes its picture's size, so Width and Height set earlier are lost with each new
    // picture.
    const QSize size = pictureSize(file);
    Width = size.width();
    Height = size.height();
}

// The main window.

TXFMainDialog::TXFMainDialog(TXFBrowser* owner) : TXFFel(owner) {
    Name = QStringLiteral("Main Dialog");
    Position = QStringLiteral("Screencenter");
}

// The picture sets the size of the design surface only. Width and Height, which WriteStructure
// saves, are separate values and stay untouched.
void TXFMainDialog::SetBitmap(const QString& file) {
    Bitmap = file;
    const QSize size = pictureSize(file);
    SurfaceWidth = size.width();
    SurfaceHeight = size.height();
}

// The window's current Top and Left are saved as "OTop=" and "OLeft=", the reference against which
// panels that follow the window correct their saved positions on reading.
void TXFMainDialog::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=MainDialog") << line("ITop", ITop) << line("ILeft", ILeft) << line("IRight", IRight)
          << line("IBottom", IBottom) << line("OTop", Top) << line("OLeft", Left) << line("Bitmap", Bitmap)
          << line("InvisibleColor", InvisibleColor) << QStringLiteral("end");
}

void TXFMainDialog::WriteStructure(QStringList& lines) const {
    lines << QStringLiteral("Object=MainDialog") << line("Top", Top) << line("Left", Left) << line("Height", Height)
          << line("Width", Width) << line("Position", Position) << line("NormalState", NormalState)
          << line("StartSound", StartSound) << line("NormalState", NormalState) << line("PoppedState", PoppedState)
          << line("StartSound", StartSound) << line("ExitSound", ExitSound) << flagLine("AlwaysOnTop", AlwaysOnTop)
          << QStringLiteral("end");
}

void TXFMainDialog::ReadProperty(const QString& text, int) {
    // The key reader stores the file name; SetBitmap is then needed to bring the surface size into
    // line with it.
    if (ReadMainDialogKey(GetKey(text), GetValue(text)) == XFKey::Bitmap)
        SetBitmap(Bitmap);
}

// The main web view.

TXFMainWeb::TXFMainWeb(TXFBrowser* owner) : TXFFel(owner), Hooks(std::make_unique<TXFHooks>(owner)) {
    Name = QStringLiteral("Main Web");
}

// The block has no "Name=" line: the main web view keeps the fixed name from its constructor and
// is recognised by "Object=Web".
void TXFMainWeb::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=Web") << line("Top", Top) << line("Left", Left) << line("Height", Height)
          << line("Width", Width) << flagLine("Visible", Visible) << flagLine("DesignVis", DesignVis)
          << line("NewWindow", NewWindow) << line("ZOrder", ZOrder()) << flagLine("ScrollBars", ScrollBars)
          << QStringLiteral("end");
}

// The hooks belong to the structure and not to a state, so switching states does not touch them.
// Their block is nested ahead of the closing "end".
void TXFMainWeb::WriteStructure(QStringList& lines) const {
    lines << QStringLiteral("Object=Web") << line("Startpage", Startpage) << line("UserAgent", UserAgent);
    Hooks->WriteState(lines, 0);
    lines << QStringLiteral("end");
}

bool TXFMainWeb::readNestedBlock(const QStringList& lines, qsizetype& index, int mode) {
    return XFReadHooksBlock(lines, index, *Hooks, mode);
}

void TXFMainWeb::ReadProperty(const QString& text, int) {
    const XFRead read = ReadMainWebKey(GetKey(text), GetValue(text));
    // The z-order is the one key with work left after the key reader, since it has to reach the
    // browser.
    if (read.Key == XFKey::ZOrder)
        m_owner->AddZOrder(this, read.Number);
}

// Tool webs.

TXFToolWeb::TXFToolWeb(TXFBrowser* owner) : TXFPlaced(owner), Hooks(std::make_unique<TXFHooks>(owner)) {}

// Shared by the three writers that save a position, so that the four bounds keep the same order in
// each.
void TXFToolWeb::writeBounds(QStringList& lines) const {
    lines << line("Top", Top) << line("Left", Left) << line("Height", Height) << line("Width", Width);
}

// Hooks and "ScrollBars=" are absent here; WriteStructure and WriteObject carry them.
void TXFToolWeb::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=Toolweb") << line("Name", Name);
    writeBounds(lines);
    lines << line("Startpage", Startpage) << line("Alignment", Alignment) << flagLine("Forward", Forward)
          << line("Reload", Reload) << line("ZOrder", ZOrder()) << flagLine("Visible", Visible)
          << flagLine("DesignVis", DesignVis) << QStringLiteral("end");
}

void TXFToolWeb::WriteStructure(QStringList& lines) const {
    lines << QStringLiteral("Object=Toolweb") << line("Name", Name) << line("Parent", parentName())
          << line("Startpage", Startpage) << flagLine("ScrollBars", ScrollBars);
    Hooks->WriteState(lines, 0);
    lines << QStringLiteral("end");
}

// Joins look and structure in one block, since copied text has to rebuild the tool web by itself.
// The hooks come last, as a nested block before the closing "end".
void TXFToolWeb::WriteObject(QStringList& lines, int mode, bool topLevel) const {
    lines << QStringLiteral("Object=Toolweb") << line("Name", Name);
    if (!topLevel)
        lines << line("Parent", parentName());
    lines << line("Startpage", Startpage);
    writeBounds(lines);
    lines << line("Startpage", Startpage) << line("Alignment", Alignment) << flagLine("Forward", Forward)
          << line("Reload", Reload) << line("ZOrder", ZOrder()) << flagLine("Visible", Visible)
          << flagLine("DesignVis", DesignVis) << flagLine("ScrollBars", ScrollBars);
    Hooks->WriteState(lines, mode);
    lines << QStringLiteral("end");
}

void TXFToolWeb::WriteSetupBlock(QStringList& lines) const {
    lines << QStringLiteral("Object=Toolweb") << line("Name", Name);
    writeBounds(lines);
    lines << line("ZOrder", ZOrder()) << QStringLiteral("end");
}

bool TXFToolWeb::readNestedBlock(const QStringList& lines, qsizetype& index, int mode) {
    // Fills the existing hooks object, so a tool web has one from its construction on, even when
    // its text holds no hooks block.
    return XFReadHooksBlock(lines, index, *Hooks, mode);
}

void TXFToolWeb::ReadProperty(const QString& text, int mode) {
    const QString key = GetKey(text);
    const QString value = GetValue(text);
    // The result of the key reader is not needed: no key of a tool web calls for a follow-up step
    // here.
    if (!readPlacement(key, value, mode))
        ReadToolWebKey(key, value);
}

// Panels.

void TXFPanel::SetBitmap(const QString& file) {
    Bitmap = file;
    // A panel is as large as its picture, which is why its text holds no width or height.
    const QSize size = pictureSize(file);
    Width = size.width();
    Height = size.height();
}

// "Free" and "Menu" turn StayOnTop off, while "Relative" and both spellings of "Free and Stay on
// Top" turn it on. Another style is stored but leaves the flag as it was.
void TXFPanel::SetStyle(const QString& style) {
    Style = style;
    if (style == QLatin1String("Free") || style == QLatin1String("Menu"))
        StayOnTop = false;
    else if (style == QLatin1String("Relative") || style == QLatin1String("Free and Stay on Top") ||
             style == QLatin1String("Free and stay on top"))
        StayOnTop = true;
}

// Following is not the same as staying on top: a "Menu" panel follows without staying on top, and
// a "Free and Stay on Top" panel does the opposite.
bool TXFPanel::FollowsMainWindow() const {
    return Style == QLatin1String("Relative") || Style == QLatin1String("Menu");
}

// Must run before the main window moves, and FollowSurface after. With the window at Left 100, Top
// 50 and the panel at 130, 90 the offset is 30, 40; once the window is at 200, 60, the panel goes
// to 230, 100.
void TXFPanel::RememberOffset() {
    OffsetX = Left - m_owner->MainDialog()->Left;
    OffsetY = Top - m_owner->MainDialog()->Top;
}

// Does not look at the style, so the caller decides, for example with FollowsMainWindow, which
// panels to move.
void TXFPanel::FollowSurface() {
    Left = m_owner->MainDialog()->Left + OffsetX;
    Top = m_owner->MainDialog()->Top + OffsetY;
}

void TXFPanel::writeStateKeys(QStringList& lines) const {
    lines << line("Top", Top) << line("Left", Left) << line("Bitmap", Bitmap) << line("InvisibleColor", InvisibleColor)
          << line("Alignment", Alignment) << flagLine("Visible", Visible()) << flagLine("DesignVis", DesignVis)
          << QStringLiteral("end");
}

void TXFPanel::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=Panel") << line("Name", Name);
    writeStateKeys(lines);
}

void TXFPanel::WriteStructure(QStringList& lines) const {
    lines << QStringLiteral("Object=Panel") << line("Name", Name) << line("Style", Style) << QStringLiteral("end");
}

// The topLevel flag is ignored: a panel's text never names a parent. Style stands ahead of the
// position because reading "Top=" and "Left=" depends on it.
void TXFPanel::WriteObject(QStringList& lines, int, bool) const {
    lines << QStringLiteral("Object=Panel") << line("Name", Name) << line("Style", Style);
    writeStateKeys(lines);
}

void TXFPanel::WriteSetupBlock(QStringList& lines) const {
    lines << QStringLiteral("Object=Panel") << line("Name", Name) << line("Bitmap", Bitmap)
          << line("InvisibleColor", InvisibleColor) << QStringLiteral("end");
}

void TXFPanel::ReadProperty(const QString& text, int mode) {
    const QString key = GetKey(text);
    const QString value = GetValue(text);
    // Panels have their own reader in place of readPlacement. Keys known to ReadPanelKey end here,
    // Bitmap and Style after their setter has run for its side effects; only None goes on to the
    // keys below.
    switch (ReadPanelKey(key, value)) {
    case XFKey::Bitmap:
        SetBitmap(Bitmap);
        return;
    case XFKey::Style:
        SetStyle(Style);
        return;
    case XFKey::None:
        break;
    default:
        return;
    }
    const TXFMainDialog* main = m_owner->MainDialog();
    if (key == QLatin1String("Name")) {
        // As with other placed objects, the name counts only in design text; a state must not
        // rename or register the panel.
        if (mode == kReadText) {
            SetName(value);
            m_owner->RegisterObject(value, this);
        }
    } else if (key == QLatin1String("Top")) {
        // For a panel that follows the main window, the saved position is shifted by how far the
        // window now stands from its saved place. With OTop 100 and Top now 140, a saved 160
        // becomes 200. The style and the window's OTop must therefore be known before this line is
        // read.
        Top = XFStrToInt(value) + (FollowsMainWindow() ? main->Top - main->OTop : 0);
    } else if (key == QLatin1String("Left")) {
        Left = XFStrToInt(value) + (FollowsMainWindow() ? main->Left - main->OLeft : 0);
    } else if (key == QLatin1String("Alignment")) {
        Alignment = value;
    } else if (key == QLatin1String("ZOrder")) {
        m_owner->AddZOrder(this, XFStrToInt(value));
    } else if (key == QLatin1String("Visible")) {
        VisibleFlag = XFIsSet(value);
    } else if (key == QLatin1String("DesignVis")) {
        DesignVis = XFIsSet(value);
    }
}

} // namespace kit
