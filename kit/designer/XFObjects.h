#pragma once

#include "kit/designer/XFFel.h"

#include <memory>
#include <utility>
#include <vector>

// The design object types: actions and hooks, buttons, labels, edits, images, the main window, the
// web views and the panels. Each writes its state, structure and object-text blocks and reads them
// back line by line; their controls are modelled by position, size and holder.
namespace kit {

class TXFAction : public TXFFel {
public:
    using TXFFel::TXFFel;
    XFKind Kind() const override { return XFKind::Action; }
    QString Target, Command, Parameter;
    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
};

class TXFHookAction : public TXFAction {
public:
    using TXFAction::TXFAction;
    XFKind Kind() const override { return XFKind::HookAction; }
    bool Fuzzy = false;
    bool Cancel = false;
    QString Source;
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
    void ReadObject(const QStringList& lines, qsizetype& index, int mode) override;
    void ReadProperty(const QString& line, int mode) override;
};

// The common handling of "Name=" and "Parent=" lines of objects that stand in a holder.
class TXFPlaced : public TXFFel {
public:
    using TXFFel::TXFFel;
    int Left = 0, Top = 0;

protected:
    // Handles "Name" and "Parent" (mode 0 only); true when the key was one of them.
    bool readPlacement(const QString& key, const QString& value, int mode);
    QString parentName() const;
};

class TXFButton : public TXFPlaced {
public:
    explicit TXFButton(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::Button; }

    QString Pressed, Mask, Touched, Disabled;
    QString Sound = kNoSound;
    QString Hint;
    QString Alignment;
    int View = 0;
    bool DesignVis = true;
    bool Visible = true;
    int InvisibleColor = 0;
    int Width = 0, Height = 0; // the frame measures the picture of the current look
    std::unique_ptr<TXFAction> Action;

    void SetView(int view);
    void SetLook(int look, const QString& file); // 0 Mask, 1 Touched, 2 Pressed, 3 Disabled

    void WriteState(QStringList& lines, int mode) const override;
    void ReadObject(const QStringList& lines, qsizetype& index, int mode) override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    void WriteObject(QStringList& lines, int mode, bool topLevel) const override;
    // The button's block of "Setup.ini".
    void WriteSetupBlock(QStringList& lines) const;

private:
    void writeStateKeys(QStringList& lines, int mode) const;
};

class TXFLabel : public TXFPlaced {
public:
    using TXFPlaced::TXFPlaced;
    XFKind Kind() const override { return XFKind::Label; }

    QString Style = QStringLiteral("Page Title");
    QString Text = QStringLiteral("Hello");
    QString Alignment;
    QString Hint;
    bool DesignVis = true;
    bool Visible = true;
    int Width = 65, Height = 13;
    int Color = -16777201; // the system's button-face colour
    bool Transparent = false;
    XFFont Font;

    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    void WriteObject(QStringList& lines, int mode, bool topLevel) const override;

private:
    void writeStateKeys(QStringList& lines) const;
};

class TXFEdit : public TXFPlaced {
public:
    explicit TXFEdit(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::Edit; }

    QString Style = QStringLiteral("Simple");
    QString Alignment;
    bool DesignVis = true;
    bool Visible = true;
    bool ThreeD = true;
    int Width = 92, Height = 0;
    int Color = 16777215;
    XFFont Font;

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
    int Width = 0, Height = 0;
    void SetPicture(const QString& file);
};

class TXFMainDialog : public TXFFel {
public:
    explicit TXFMainDialog(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::MainDialog; }

    QString Bitmap;
    QString Position = QStringLiteral("Screencenter");
    QString StartSound = kNoSound, ExitSound = kNoSound;
    bool AlwaysOnTop = false;
    int Height = 0, Width = 0; // start size of the built program's window
    QString NormalState, PoppedState;
    int OTop = 0, OLeft = 0;
    int ILeft = 0, ITop = 0, IRight = 0, IBottom = 0;
    // The design surface.
    int Left = 0, Top = 0, SurfaceWidth = 0, SurfaceHeight = 0;
    int InvisibleColor = 0;

    void SetBitmap(const QString& file);

    void WriteState(QStringList& lines, int mode) const override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
};

class TXFMainWeb : public TXFFel {
public:
    explicit TXFMainWeb(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::MainWeb; }

    int Left = 0, Top = 0, Width = 0, Height = 0;
    QString Startpage, UserAgent;
    bool DesignVis = true, Visible = true, ScrollBars = true;
    std::unique_ptr<TXFHooks> Hooks;
    QString NewWindow;

    void WriteState(QStringList& lines, int mode) const override;
    void ReadObject(const QStringList& lines, qsizetype& index, int mode) override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
};

class TXFToolWeb : public TXFPlaced {
public:
    explicit TXFToolWeb(TXFBrowser* owner);
    XFKind Kind() const override { return XFKind::ToolWeb; }

    int Width = 0, Height = 0;
    QString Startpage;
    QString Alignment;
    bool Forward = false;
    int Reload = 0;
    bool DesignVis = true, Visible = true, ScrollBars = true;
    std::unique_ptr<TXFHooks> Hooks;

    void WriteState(QStringList& lines, int mode) const override;
    void ReadObject(const QStringList& lines, qsizetype& index, int mode) override;
    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    void WriteObject(QStringList& lines, int mode, bool topLevel) const override;
    // The page area's block of "Setup.ini".
    void WriteSetupBlock(QStringList& lines) const;

private:
    void writeBounds(QStringList& lines) const;
};

class TXFPanel : public TXFFel {
public:
    using TXFFel::TXFFel;
    XFKind Kind() const override { return XFKind::Panel; }

    QString Alignment;
    QString Bitmap;
    QString Style;
    bool VisibleFlag = false;
    bool DesignVis = false;
    int OffsetX = 0, OffsetY = 0;
    // The panel's window on the screen.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int InvisibleColor = 0;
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
