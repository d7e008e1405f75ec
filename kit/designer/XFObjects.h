#pragma once

#include "kit/designer/XFFel.h"

#include <memory>
#include <utility>
#include <vector>

// The design object types: actions and hooks, buttons, labels, edits, images, the main window, the
// web views and the panels. Each writes its state, structure and object-text blocks and reads them
// back line by line; their controls are modelled by position, size and holder.
namespace kit {

class TXFAction : public TXFFel, public XFActionText {
public:
    using TXFFel::TXFFel;
    XFKind Kind() const override { return XFKind::Action; }
    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
};

class TXFHookAction : public TXFAction, public XFHookText {
public:
    using TXFAction::TXFAction;
    XFKind Kind() const override { return XFKind::HookAction; }
    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
};

class TXFHooks : public TXFFel {
public:
    using TXFFel::TXFFel;
    XFKind Kind() const override { return XFKind::Hooks; }
    // The entries in order: the hook text and its action.
    std::vector<std::pair<QString, std::unique_ptr<TXFHookAction>>> HookList;

    TXFHookAction* AddHook();
    TXFHookAction* GetHook(qsizetype n) const;
    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;

protected:
    // A "Hook=" line adds a hook under its value; the line after it is the hook action's "Object=Action"
    // line, and the action reads on to its own end. Other lines are passed over.
    bool readNestedBlock(const QStringList& lines, qsizetype& index, int mode) override;
};

// Objects that stand in a holder: the keys every control holds, with "Name" and "Parent" registering
// and placing the object (mode 0 only) and "ZOrder" ordering it.
class TXFPlaced : public TXFFel, public XFControlText {
public:
    using TXFFel::TXFFel;

protected:
    // True when the key was one of the controls' keys.
    bool readPlacement(const QString& key, const QString& value, int mode);
    QString parentName() const;
};

class TXFButton : public TXFPlaced, public XFButtonText {
public:
    explicit TXFButton(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::Button; }

    int View = 0;
    int Height = 0; // the frame measures the picture of the current look, as the width does
    std::unique_ptr<TXFAction> Action;

    void SetView(int view);
    void SetLook(int look, const QString& file); // 0 Mask, 1 Touched, 2 Pressed, 3 Disabled

    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    void WriteObject(QStringList& lines, int mode, bool topLevel) const override;
    // The button's block of "Setup.ini".
    void WriteSetupBlock(QStringList& lines) const;

protected:
    // "Object=Action": the button's action.
    bool readNestedBlock(const QStringList& lines, qsizetype& index, int mode) override;

private:
    void writeStateKeys(QStringList& lines, int mode) const;
};

class TXFLabel : public TXFPlaced, public XFLabelText {
public:
    explicit TXFLabel(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::Label; }

    QString Hint;

    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    void WriteObject(QStringList& lines, int mode, bool topLevel) const override;

private:
    void writeStateKeys(QStringList& lines) const;
};

class TXFEdit : public TXFPlaced, public XFEditText {
public:
    explicit TXFEdit(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::Edit; }

    int Height = 0; // follows the font, never read

    void SetFont(const XFFont& font);
    void SetThreeD(bool flag);
    // The height follows the font, with more room for the address-bar styles.
    void FitHeight();

    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    void WriteObject(QStringList& lines, int mode, bool topLevel) const override;

private:
    void writeStateKeys(QStringList& lines) const;
};

// A plain picture; it is neither written nor read.
class TXFImage : public TXFPlaced {
public:
    using TXFPlaced::TXFPlaced;
    XFKind Kind() const override { return XFKind::Image; }
    QString Picture;
    int Height = 0;
    void SetPicture(const QString& file);
};

// Height and Width are the start size of the built program's window; Left and Top the design surface's place.
class TXFMainDialog : public TXFFel, public XFMainDialogText {
public:
    explicit TXFMainDialog(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::MainDialog; }

    // The design surface's size.
    int SurfaceWidth = 0, SurfaceHeight = 0;

    void SetBitmap(const QString& file);

    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
};

class TXFMainWeb : public TXFFel, public XFMainWebText {
public:
    explicit TXFMainWeb(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::MainWeb; }

    std::unique_ptr<TXFHooks> Hooks;

    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;

protected:
    // "Object=Hooks": the view's hooks; a state's hooks block is passed over.
    bool readNestedBlock(const QStringList& lines, qsizetype& index, int mode) override;
};

class TXFToolWeb : public TXFPlaced, public XFToolWebText {
public:
    explicit TXFToolWeb(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::ToolWeb; }

    std::unique_ptr<TXFHooks> Hooks;

    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    void WriteObject(QStringList& lines, int mode, bool topLevel) const override;
    // The page area's block of "Setup.ini".
    void WriteSetupBlock(QStringList& lines) const;

protected:
    // "Object=Hooks": the view's hooks; a state's hooks block is passed over.
    bool readNestedBlock(const QStringList& lines, qsizetype& index, int mode) override;

private:
    void writeBounds(QStringList& lines) const;
};

// A panel's "Top" and "Left" keep its distance to the main window for the styles that follow it.
class TXFPanel : public TXFFel, public XFPanelText {
public:
    using TXFFel::TXFFel;
    XFKind Kind() const override { return XFKind::Panel; }

    QString Alignment;
    bool VisibleFlag = false;
    bool DesignVis = false;
    int OffsetX = 0, OffsetY = 0;
    // The panel's window on the screen.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool StayOnTop = false;

    bool Visible() const { return VisibleFlag && Style != QLatin1String("Ignore"); }
    void SetBitmap(const QString& file);
    void SetStyle(const QString& style);
    // "Relative" and "Menu" panels keep their distance to the main window.
    bool FollowsMainWindow() const;
    void RememberOffset();
    void FollowSurface();

    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    void WriteObject(QStringList& lines, int mode, bool topLevel) const override;
    void WriteSetupBlock(QStringList& lines) const;

private:
    void writeStateKeys(QStringList& lines) const;
};

} // namespace kit
