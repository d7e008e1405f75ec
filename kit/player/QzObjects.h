#pragma once

#include "kit/core/DesignText.h"
#include "kit/player/QzActions.h"
#include "kit/player/QzFel.h"
#include "kit/player/QzPlacement.h"
#include "kit/skin/FelForm.h"
#include "platform/web/WebBrowser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QTimer;

// The player's run-time objects: each turns its block of the design text into a live control of the
// player window and places it when a state is applied.
namespace kit {

class TPlayerWave;

// Keys every object with a control shares: "Alignment" (anchors), "ZOrder", "Visible". The designed place
// is "Top", "Left" and "Width"; the kinds that have a height keep it themselves. A control stays hidden
// until "Visible" shows it.
class TQzControlFel : public TQzFel, public XFControlText {
    Q_OBJECT
public:
    TQzControlFel(TXFBuilder* window, QObject* owner);

    // The control the shared keys act on (null while there is none).
    virtual QWidget* Control() const = 0;
    QzAnchors Anchors() const { return m_anchors; }

protected:
    // "Name" (structure mode): keep and register; "Top", "Left", "Width", "Alignment", "ZOrder",
    // "Visible". Names the key when the line was one of them.
    XFKey ReadSharedProperty(const QString& key, const QString& value, int mode);

    // Shows the control as "Visible" said once it has a parent; a control without one stays hidden.
    virtual void applyVisible();
    // `parent` becomes the control's parent (null: none, hidden).
    void setParentControl(QWidget* parent);
    // "Parent" (structure mode): the control stands on the control of the object named, never on itself.
    void placeOnParent(const QString& name, int mode);

    QzAnchors m_anchors;
};

// Stands for the player window itself ("Main Dialog").
class TQzMainDialog : public TQzFel, public XFMainDialogText {
    Q_OBJECT
public:
    TQzMainDialog(TXFBuilder* window, QObject* owner);
    void ReadProperty(const QString& line, int mode) override;
};

// Stands for the main view ("Main Web") inside the window's web panel.
class TQzMainWeb : public TQzFel, public XFMainWebText {
    Q_OBJECT
public:
    TQzMainWeb(TXFBuilder* window, QObject* owner);
    ~TQzMainWeb() override;
    void ReadProperty(const QString& line, int mode) override;
    // Places the web panel (after a state's block).
    void Place();

    TQzHooks* Hooks() const { return m_hooks.get(); }
    platform::web::WebBrowser* View() const;

    QString LastTitle, LastStatus;

protected:
    // A line exactly "Object=Hooks" hands the lines after it to the hooks up to their own "end"; a
    // state's hooks block is passed over (hooks are the same in every state).
    bool ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode) override;

private:
    std::unique_ptr<TQzHooks> m_hooks;
};

// A skinned picture button with its action.
class TQzButton : public TQzControlFel, public XFButtonText {
    Q_OBJECT
public:
    TQzButton(TXFBuilder* window, QObject* owner);
    ~TQzButton() override;
    // After the block the button is wired to its action.
    void ReadObject(const QStringList& lines, qsizetype& index, int mode) override;
    void ReadProperty(const QString& line, int mode) override;
    QWidget* Control() const override;
    TFelButton* Button() const { return m_button; }
    // The action of the last block read; null before one.
    TQzAction* Action() const { return m_action.get(); }

    // Runs the action, then plays the sound.
    void Click();
    // Plays the sound, then runs the action (the "Move" and "Resize" commands).
    void MouseDown();
    // Skin settings, enabling and placement after a state's block.
    void Finish();

protected:
    // A line exactly "Object=Action" hands the lines after it to the button's action up to its "end".
    bool ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode) override;
    // While a state's block is read a button is hidden at once but shown only once Finish has placed it.
    void applyVisible() override;

private:
    QPointer<TFelButton> m_button;
    std::unique_ptr<TQzAction> m_action;
    TPlayerWave* m_wave;
    bool m_onMouseDown = false;
    bool m_awaitingPlace = false;
};

// A label: custom text, or the page title or status of the views.
class TQzLabel : public TQzControlFel, public XFLabelText {
    Q_OBJECT
public:
    TQzLabel(TXFBuilder* window, QObject* owner);
    ~TQzLabel() override;
    void ReadProperty(const QString& line, int mode) override;
    QWidget* Control() const override;
    QLabel* Label() const { return m_label; }
    void Place();

private:
    void applyFont();
    QPointer<QLabel> m_label;
};

// An edit: a plain line ("Simple", "Registry Buffered") or an address bar ("Addressbar <view>").
class TQzEdit : public TQzControlFel, public XFEditText {
    Q_OBJECT
public:
    TQzEdit(TXFBuilder* window, QObject* owner);
    ~TQzEdit() override;
    void ReadProperty(const QString& line, int mode) override;
    QWidget* Control() const override;
    void Place();

    // The edit's line (an address bar's own line); null before "Style" made a control.
    QLineEdit* LineEdit() const;
    bool IsAddressBar() const { return m_comboBox != nullptr; }
    QString Text() const;
    void SetText(const QString& text);
    // The view an address bar navigates; null for plain edits and unknown targets.
    platform::web::WebBrowser* TargetView() const;
    // An address bar shows `url` unless it already does.
    void ShowAddress(const QString& url);

    // The text kept for a "Registry Buffered" edit in the program's registry key, under the edit's name.
    void LoadFromRegistry();
    void SaveToRegistry();

    int Height = 0;

private:
    void makeControl(const QString& style);
    void applyFont();
    void navigateTarget(const QString& url);
    QPointer<QLineEdit> m_lineEdit;
    QPointer<QComboBox> m_comboBox;
    // The holder "Parent" named, kept for a control that "Style" makes later.
    QPointer<QWidget> m_holder;
    QString m_targetName;
};

// A skinned panel: a window of its own that may float free, follow the player window or act as a menu.
class TQzPanel : public TQzControlFel, public XFPanelText {
    Q_OBJECT
public:
    TQzPanel(TXFBuilder* window, QObject* owner);
    ~TQzPanel() override;
    void ReadProperty(const QString& line, int mode) override;
    QWidget* Control() const override;
    TFelForm* PanelWindow() const { return m_panel; }
    void Finish();
    // Relative to the player window ("Relative" and "Menu" only).
    void Place();
    bool FollowsWindow() const;
    // Shows or hides the panel window as "Visible" says, once the player window is shown.
    void ApplyVisible();

protected:
    // A panel is a window of its own: "Visible" shows it with the player window.
    void applyVisible() override { ApplyVisible(); }

private:
    void PanelShow();
    void TimerTimer();
    void MovePanelLayer(Qt::MouseButton button);
    void applyStyle();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QPointer<TFelForm> m_panel;
    QTimer* m_timer;
};

// A browser view of its own with its hooks.
class TQzToolWeb : public TQzControlFel, public XFToolWebText {
    Q_OBJECT
public:
    TQzToolWeb(TXFBuilder* window, QObject* owner);
    ~TQzToolWeb() override;
    void ReadProperty(const QString& line, int mode) override;
    QWidget* Control() const override;
    platform::web::WebBrowser* View() const { return m_view; }
    TQzHooks* Hooks() const { return m_hooks.get(); }
    void Place();
    // Navigates the start page at show (marks the first navigation).
    void NavigateStartpage(const QString& url);

    QString LastTitle, LastStatus;

protected:
    // Hooks as for the main web.
    bool ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode) override;

private:
    void WebBeforeNavigate2(const QString& url, bool* cancel);
    void WebTitleChange(const QString& text);
    void WebStatusTextChange(const QString& text);
    void WebCommandStateChange(int command, bool enable);
    QPointer<platform::web::WebBrowser> m_view;
    std::unique_ptr<TQzHooks> m_hooks;
    QTimer* m_reload;
    bool m_firstNavigation = false;
};

} // namespace kit
