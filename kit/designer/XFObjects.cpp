#include "kit/designer/XFObjects.h"

#include "kit/core/KitUtils.h"
#include "kit/designer/XFBrowser.h"
#include "kit/skin/KGraphic.h"

namespace kit {

namespace {

QString line(const char* key, const QString& value) {
    return QLatin1String(key) + QLatin1Char('=') + value;
}
QString line(const char* key, int value) {
    return QLatin1String(key) + QLatin1Char('=') + QString::number(value);
}
QString flagLine(const char* key, bool value) {
    return line(key, XFFlag(value));
}

QSize pictureSize(const QString& file) {
    return MediaCache().GetBitmap(file).size();
}

} // namespace

// Actions and hooks.

void TXFAction::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=Action") << line("Target", Target) << line("Command", Command)
          << line("Parameter", Parameter) << QStringLiteral("end");
}

void TXFAction::ReadProperty(const QString& text, int) {
    const QString key = GetKey(text);
    if (key == QLatin1String("Target"))
        Target = GetValue(text);
    else if (key == QLatin1String("Command"))
        Command = GetValue(text);
    else if (key == QLatin1String("Parameter"))
        Parameter = GetValue(text);
}

void TXFHookAction::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=Action") << line("Target", Target) << line("Command", Command)
          << line("Parameter", Parameter) << line("Source", Source) << flagLine("Fuzzy", Fuzzy)
          << flagLine("Cancel", Cancel) << QStringLiteral("end");
}

void TXFHookAction::ReadProperty(const QString& text, int mode) {
    TXFAction::ReadProperty(text, mode);
    const QString key = GetKey(text);
    if (key == QLatin1String("Fuzzy"))
        Fuzzy = XFIsSet(GetValue(text));
    else if (key == QLatin1String("Cancel"))
        Cancel = XFIsSet(GetValue(text));
    else if (key == QLatin1String("Source"))
        Source = GetValue(text);
}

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

void TXFHooks::WriteState(QStringList& lines, int mode) const {
    lines << QStringLiteral("Object=Hooks");
    for (const auto& [text, hook] : HookList) {
        lines << QStringLiteral("Hook=") + text;
        hook->WriteState(lines, mode);
    }
    lines << QStringLiteral("end");
}

void TXFHooks::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    for (;;) {
        ++index;
        const QString& text = XFLineAt(lines, index);
        if (text == QLatin1String("end"))
            return;
        if (GetKey(text) == QLatin1String("Hook")) {
            auto hook = std::make_unique<TXFHookAction>(m_owner);
            hook->Name = QStringLiteral("Hook");
            TXFHookAction* added = hook.get();
            HookList.emplace_back(GetValue(text), std::move(hook));
            ++index; // the hook's "Object=Action" line, whatever it holds
            XFLineAt(lines, index);
            added->ReadObject(lines, index, mode);
        }
    }
}

void TXFHooks::ReadProperty(const QString&, int) {}

// Placed objects.

bool TXFPlaced::readPlacement(const QString& key, const QString& value, int mode) {
    if (key == QLatin1String("Name")) {
        if (mode == kReadText) {
            SetName(value);
            m_owner->RegisterObject(value, this);
        }
        return true;
    }
    if (key == QLatin1String("Parent")) {
        if (mode == kReadText) {
            if (TXFFel* holder = m_owner->FindParentControl(value))
                PlaceOn(holder);
        }
        return true;
    }
    return false;
}

QString TXFPlaced::parentName() const {
    return m_owner->ParentName(this);
}

// Buttons.

TXFButton::TXFButton(TXFBrowser* owner) : TXFPlaced(owner), Action(std::make_unique<TXFAction>(owner)) {
    Action->Command = QStringLiteral("Nothing");
}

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
        return;
    }
    SetView(View);
}

void TXFButton::writeStateKeys(QStringList& lines, int mode) const {
    lines << line("Top", Top) << line("Left", Left) << line("Mask", Mask) << line("Touched", Touched)
          << line("Pressed", Pressed) << line("Disabled", Disabled) << line("InvisibleColor", InvisibleColor)
          << line("View", View) << line("Alignment", Alignment) << line("Sound", Sound) << line("Hint", Hint)
          << line("ZOrder", ZOrder()) << flagLine("Visible", Visible) << flagLine("DesignVis", DesignVis);
    Action->WriteState(lines, mode);
    lines << QStringLiteral("end");
}

void TXFButton::WriteState(QStringList& lines, int mode) const {
    lines << QStringLiteral("Object=Button") << line("Name", Name);
    writeStateKeys(lines, mode);
}

void TXFButton::WriteStructure(QStringList& lines) const {
    lines << QStringLiteral("Object=Button") << line("Name", Name) << line("Parent", parentName())
          << QStringLiteral("end");
}

void TXFButton::WriteObject(QStringList& lines, int mode, bool topLevel) const {
    lines << QStringLiteral("Object=Button") << line("Name", Name);
    if (!topLevel)
        lines << line("Parent", parentName());
    writeStateKeys(lines, mode);
}

void TXFButton::WriteSetupBlock(QStringList& lines) const {
    lines << QStringLiteral("Object=Button") << line("Name", Name) << line("Action", Action->Command)
          << line("Top", Top) << line("Left", Left) << line("Mask", Mask) << line("Touched", Touched)
          << line("Pressed", Pressed) << line("Disabled", Disabled) << line("InvisibleColor", InvisibleColor)
          << line("Sound", Sound) << line("ZOrder", ZOrder()) << QStringLiteral("end");
}

void TXFButton::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    for (;;) {
        ++index;
        const QString& text = XFLineAt(lines, index);
        if (text == QLatin1String("end"))
            return;
        if (text == QLatin1String("Object=Action"))
            Action->ReadObject(lines, index, mode);
        else
            ReadProperty(text, mode);
    }
}

void TXFButton::ReadProperty(const QString& text, int mode) {
    const QString key = GetKey(text);
    const QString value = GetValue(text);
    if (readPlacement(key, value, mode))
        return;
    if (key == QLatin1String("Top"))
        Top = XFStrToInt(value);
    else if (key == QLatin1String("Left"))
        Left = XFStrToInt(value);
    else if (key == QLatin1String("Mask"))
        SetLook(0, value);
    else if (key == QLatin1String("Touched"))
        SetLook(1, value);
    else if (key == QLatin1String("Pressed"))
        SetLook(2, value);
    else if (key == QLatin1String("Disabled"))
        SetLook(3, value);
    else if (key == QLatin1String("Alignment"))
        Alignment = value;
    else if (key == QLatin1String("InvisibleColor"))
        InvisibleColor = XFStrToInt(value);
    else if (key == QLatin1String("Sound"))
        Sound = value;
    else if (key == QLatin1String("Hint"))
        Hint = value;
    else if (key == QLatin1String("ZOrder"))
        m_owner->AddZOrder(this, XFStrToInt(value));
    else if (key == QLatin1String("Visible"))
        Visible = XFIsSet(value);
    else if (key == QLatin1String("DesignVis"))
        DesignVis = XFIsSet(value);
}

// Labels.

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
    if (readPlacement(key, value, mode))
        return;
    if (key == QLatin1String("Top"))
        Top = XFStrToInt(value);
    else if (key == QLatin1String("Left"))
        Left = XFStrToInt(value);
    else if (key == QLatin1String("Width"))
        Width = XFStrToInt(value);
    else if (key == QLatin1String("Height"))
        Height = XFStrToInt(value);
    else if (key == QLatin1String("Color"))
        Color = XFStrToInt(value);
    else if (key == QLatin1String("Style"))
        Style = value;
    else if (key == QLatin1String("Text"))
        Text = value;
    else if (key == QLatin1String("Transparent"))
        Transparent = XFIsSet(value);
    else if (key == QLatin1String("Alignment"))
        Alignment = value;
    else if (key == QLatin1String("Hint"))
        Hint = value;
    else if (Font.Read(key, value, true))
        return;
    else if (key == QLatin1String("ZOrder"))
        m_owner->AddZOrder(this, XFStrToInt(value));
    else if (key == QLatin1String("Visible"))
        Visible = XFIsSet(value);
    else if (key == QLatin1String("DesignVis"))
        DesignVis = XFIsSet(value);
}

// Edits.

TXFEdit::TXFEdit(TXFBrowser* owner) : TXFPlaced(owner) {
    FitHeight();
}

void TXFEdit::SetFont(const XFFont& font) {
    Font = font;
    FitHeight();
}

void TXFEdit::SetThreeD(bool flag) {
    ThreeD = flag;
    FitHeight();
}

void TXFEdit::FitHeight() {
    const int h = (-Font.Height * 10) / 7;
    Height = h + (Style.contains(QLatin1String("Add")) ? 8 : 4);
}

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
    if (readPlacement(key, value, mode))
        return;
    if (key == QLatin1String("Top"))
        Top = XFStrToInt(value);
    else if (key == QLatin1String("Left"))
        Left = XFStrToInt(value);
    else if (key == QLatin1String("Width"))
        Width = XFStrToInt(value);
    else if (key == QLatin1String("Color"))
        Color = XFStrToInt(value);
    else if (key == QLatin1String("Style"))
        Style = value;
    else if (key == QLatin1String("Alignment"))
        Alignment = value;
    else if (Font.Read(key, value, true))
        return;
    else if (key == QLatin1String("ZOrder"))
        m_owner->AddZOrder(this, XFStrToInt(value));
    else if (key == QLatin1String("Visible"))
        Visible = XFIsSet(value);
    else if (key == QLatin1String("ThreeD"))
        SetThreeD(XFIsSet(value));
    else if (key == QLatin1String("DesignVis"))
        DesignVis = XFIsSet(value);
}

// Images.

void TXFImage::SetPicture(const QString& file) {
    Picture = file;
    const QSize size = pictureSize(file);
    Width = size.width();
    Height = size.height();
}

// The main window.

TXFMainDialog::TXFMainDialog(TXFBrowser* owner) : TXFFel(owner) {
    Name = QStringLiteral("Main Dialog");
}

void TXFMainDialog::SetBitmap(const QString& file) {
    Bitmap = file;
    const QSize size = pictureSize(file);
    SurfaceWidth = size.width();
    SurfaceHeight = size.height();
}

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
    const QString key = GetKey(text);
    const QString value = GetValue(text);
    if (key == QLatin1String("Top"))
        Top = XFStrToInt(value);
    else if (key == QLatin1String("Left"))
        Left = XFStrToInt(value);
    else if (key == QLatin1String("OTop"))
        OTop = XFStrToInt(value);
    else if (key == QLatin1String("OLeft"))
        OLeft = XFStrToInt(value);
    else if (key == QLatin1String("Width"))
        Width = XFStrToInt(value);
    else if (key == QLatin1String("Height"))
        Height = XFStrToInt(value);
    else if (key == QLatin1String("ILeft"))
        ILeft = XFStrToInt(value);
    else if (key == QLatin1String("ITop"))
        ITop = XFStrToInt(value);
    else if (key == QLatin1String("IRight"))
        IRight = XFStrToInt(value);
    else if (key == QLatin1String("IBottom"))
        IBottom = XFStrToInt(value);
    else if (key == QLatin1String("AlwaysOnTop"))
        AlwaysOnTop = XFIsSet(value);
    else if (key == QLatin1String("Bitmap"))
        SetBitmap(value);
    else if (key == QLatin1String("Position"))
        Position = value;
    else if (key == QLatin1String("InvisibleColor"))
        InvisibleColor = XFStrToInt(value);
    else if (key == QLatin1String("StartSound"))
        StartSound = value;
    else if (key == QLatin1String("ExitSound"))
        ExitSound = value;
    else if (key == QLatin1String("NormalState"))
        NormalState = value;
    else if (key == QLatin1String("PoppedState"))
        PoppedState = value;
}

// The main web view.

TXFMainWeb::TXFMainWeb(TXFBrowser* owner) : TXFFel(owner), Hooks(std::make_unique<TXFHooks>(owner)) {
    Name = QStringLiteral("Main Web");
}

void TXFMainWeb::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=Web") << line("Top", Top) << line("Left", Left) << line("Height", Height)
          << line("Width", Width) << flagLine("Visible", Visible) << flagLine("DesignVis", DesignVis)
          << line("NewWindow", NewWindow) << line("ZOrder", ZOrder()) << flagLine("ScrollBars", ScrollBars)
          << QStringLiteral("end");
}

void TXFMainWeb::WriteStructure(QStringList& lines) const {
    lines << QStringLiteral("Object=Web") << line("Startpage", Startpage) << line("UserAgent", UserAgent);
    Hooks->WriteState(lines, 0);
    lines << QStringLiteral("end");
}

void TXFMainWeb::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    for (;;) {
        ++index;
        const QString& text = XFLineAt(lines, index);
        if (text == QLatin1String("end"))
            return;
        if (text == QLatin1String("Object=Hooks"))
            Hooks->ReadObject(lines, index, mode);
        else
            ReadProperty(text, mode);
    }
}

void TXFMainWeb::ReadProperty(const QString& text, int) {
    const QString key = GetKey(text);
    const QString value = GetValue(text);
    if (key == QLatin1String("Top"))
        Top = XFStrToInt(value);
    else if (key == QLatin1String("Left"))
        Left = XFStrToInt(value);
    else if (key == QLatin1String("Width"))
        Width = XFStrToInt(value);
    else if (key == QLatin1String("Height"))
        Height = XFStrToInt(value);
    else if (key == QLatin1String("Startpage"))
        Startpage = value;
    else if (key == QLatin1String("UserAgent"))
        UserAgent = value;
    else if (key == QLatin1String("ZOrder"))
        m_owner->AddZOrder(this, XFStrToInt(value));
    else if (key == QLatin1String("Visible"))
        Visible = XFIsSet(value);
    else if (key == QLatin1String("DesignVis"))
        DesignVis = XFIsSet(value);
    else if (key == QLatin1String("ScrollBars"))
        ScrollBars = XFIsSet(value);
    else if (key == QLatin1String("NewWindow"))
        NewWindow = value;
}

// Tool webs.

TXFToolWeb::TXFToolWeb(TXFBrowser* owner) : TXFPlaced(owner), Hooks(std::make_unique<TXFHooks>(owner)) {}

void TXFToolWeb::writeBounds(QStringList& lines) const {
    lines << line("Top", Top) << line("Left", Left) << line("Height", Height) << line("Width", Width);
}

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

void TXFToolWeb::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    for (;;) {
        ++index;
        const QString& text = XFLineAt(lines, index);
        if (text == QLatin1String("end"))
            return;
        if (text == QLatin1String("Object=Hooks"))
            Hooks->ReadObject(lines, index, mode);
        else
            ReadProperty(text, mode);
    }
}

void TXFToolWeb::ReadProperty(const QString& text, int mode) {
    const QString key = GetKey(text);
    const QString value = GetValue(text);
    if (readPlacement(key, value, mode))
        return;
    if (key == QLatin1String("Top"))
        Top = XFStrToInt(value);
    else if (key == QLatin1String("Left"))
        Left = XFStrToInt(value);
    else if (key == QLatin1String("Width"))
        Width = XFStrToInt(value);
    else if (key == QLatin1String("Height"))
        Height = XFStrToInt(value);
    else if (key == QLatin1String("Alignment"))
        Alignment = value;
    else if (key == QLatin1String("Reload"))
        Reload = XFStrToInt(value);
    else if (key == QLatin1String("Startpage"))
        Startpage = value;
    else if (key == QLatin1String("ZOrder"))
        m_owner->AddZOrder(this, XFStrToInt(value));
    else if (key == QLatin1String("Forward"))
        Forward = XFIsSet(value);
    else if (key == QLatin1String("Visible"))
        Visible = XFIsSet(value);
    else if (key == QLatin1String("ScrollBars"))
        ScrollBars = XFIsSet(value);
    else if (key == QLatin1String("DesignVis"))
        DesignVis = XFIsSet(value);
}

// Panels.

void TXFPanel::SetBitmap(const QString& file) {
    Bitmap = file;
    const QSize size = pictureSize(file);
    Width = size.width();
    Height = size.height();
}

void TXFPanel::SetStyle(const QString& style) {
    Style = style;
    if (style == QLatin1String("Free") || style == QLatin1String("Menu"))
        StayOnTop = false;
    else if (style == QLatin1String("Relative") || style == QLatin1String("Free and Stay on Top") ||
             style == QLatin1String("Free and stay on top"))
        StayOnTop = true;
}

bool TXFPanel::FollowsMainWindow() const {
    return Style == QLatin1String("Relative") || Style == QLatin1String("Menu");
}

void TXFPanel::RememberOffset() {
    OffsetX = Left - m_owner->MainDialog()->Left;
    OffsetY = Top - m_owner->MainDialog()->Top;
}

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
    const TXFMainDialog* main = m_owner->MainDialog();
    if (key == QLatin1String("Name")) {
        if (mode == kReadText) {
            SetName(value);
            m_owner->RegisterObject(value, this);
        }
    } else if (key == QLatin1String("Top")) {
        Top = XFStrToInt(value) + (FollowsMainWindow() ? main->Top - main->OTop : 0);
    } else if (key == QLatin1String("Left")) {
        Left = XFStrToInt(value) + (FollowsMainWindow() ? main->Left - main->OLeft : 0);
    } else if (key == QLatin1String("Bitmap")) {
        SetBitmap(value);
    } else if (key == QLatin1String("Style")) {
        SetStyle(value);
    } else if (key == QLatin1String("InvisibleColor")) {
        InvisibleColor = XFStrToInt(value);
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
