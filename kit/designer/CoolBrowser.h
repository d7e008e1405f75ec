#pragma once

#include "kit/designer/DesignSurface.h"
#include "kit/skin/FelForm.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QEventLoop;
class QLabel;
class QTimer;

// The design surface: the window on which a design is laid out and arranged with the mouse and the
// keyboard, the one selection frame of the designer, and the window that follows the mouse while a
// new object is placed.
namespace kit {

class TXFBrowser;
class TXFFel;
class TCoolBrowser;

// `file`'s picture with the pixels of colour `key` made transparent, made once per file and key and
// made again when the file was read again. How many the surface keeps: tests see that it stays bounded.
QImage KeyedPicture(const QString& file, int key);
qsizetype KeyedPictureCount();

// The selection frame: a borderless stay-on-top window of which only a 3-pixel ring shows. Its mouse
// events size the selected control; its keys go to the surface of the open project.
class TNewShape : public QWidget {
    Q_OBJECT
public:
    explicit TNewShape(QWidget* parent = nullptr);
    ~TNewShape() override;

    // The designer's one frame: the one made last that still lives, else a new one.
    static TNewShape* Instance();

    // 0x00BBGGRR.
    void SetColor(KColor color);
    KColor Color() const { return m_color; }
    void SetStayOnTop(bool on);
    bool StayOnTop() const;

    // The surface whose keys and sizing this frame serves (set when a surface is shown).
    QPointer<TCoolBrowser> Surface;
    // While set, a modal window (the Build dialog, say) stands over the design: the frame is not shown, whatever
    // is selected meanwhile, since as a stay-on-top window it would be drawn across that window.
    bool Held = false;

signals:
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KColor m_color = 255;
};

// The window that follows the mouse while a new object is placed: Execute shows it modally until a
// mouse button is released over it, then its left and top are the drop point.
class TAddCursor : public TFelForm {
    Q_OBJECT
public:
    explicit TAddCursor(QWidget* parent = nullptr);

    QTimer* Timer;

    // Centres the window on the mouse, shifted 3 pixels to the right.
    void TimerTimer();
    // Places the window once under the mouse and shows it modally; true when a button was released.
    bool Execute();

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends the placement with the result OK.
    void drop();
    QEventLoop* m_loop = nullptr;
    bool m_result = false;
};

// The design surface of one project. Its controls stand for the design objects: the project's
// objects keep positions and sizes, the surface shows them and writes every move back.
class TCoolBrowser : public TFelForm, public TDesignSurface {
    Q_OBJECT
public:
    explicit TCoolBrowser(TXFBrowser* project, QWidget* parent = nullptr);
    ~TCoolBrowser() override;

    TXFBrowser* Project() const { return m_project; }

    // The margin handles and the panel standing for the main web view.
    QWidget* LeftShape;
    QWidget* RightShape;
    QWidget* TopShape;
    QWidget* BottomShape;
    QLabel* WebSpace;

    int DownX = 0, DownY = 0;
    int ShapeDownX = 0, ShapeDownY = 0;
    QWidget* Selected = nullptr;
    std::function<void(QWidget*)> OnSelectControl;
    std::function<void(QWidget*)> OnChangeControl;
    quint8 SizeMode = 0;
    KRect Insets;
    QWidget* DraggedHandle = nullptr;

    void FrameControl(QWidget* control);
    void SelectControl(QWidget* control);
    void SetInsets(const KRect& rect);
    // The colour of the four margin handles (0x00BBGGRR).
    void SetHelperColor(KColor color);

    // The control of a design object (the web space for the main web, the surface for the main
    // window, a panel's window), and back.
    QWidget* ControlOf(const TXFFel* object) const;
    TXFFel* ObjectOf(const QWidget* control) const;
    // Makes the controls match the project: creates the missing ones, drops those of deleted objects,
    // and places, sizes, stacks and paints every one from its object.
    void SyncControls() override;
    bool SelectObjectControl(const TXFFel* object) override;
    // Drops the control of an object that is being deleted.
    void DropControl(const TXFFel* object) override;
    // Re-reads one object's position, size and look.
    void UpdateControl(TXFFel* object);
    // The panel windows (shown while the surface is).
    void ShowPanels() override;
    void HidePanels() override;
    void RefreshSelection() override;
    // Shows the surface and selects its top-most control, or hides it.
    void Visible(bool flag);

    // The selection and change events: fired with the control that changed, or nullptr after a command
    // (create, paste, delete).
    void Changed(QWidget* control);
    std::function<void(QWidget*)> OnChange;
    // The control and the colour picked (0x00BBGGRR) while the project's ColorPicking was set.
    std::function<void(QWidget*, quint32)> OnColorPicked;

    // Input.
    void FormKeyDown(QWidget* sender, int key, Qt::KeyboardModifiers shift);
    void ControlMouseDown(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ControlMouseDownLayer(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ControlMouseMove(QWidget* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void ControlMouseMoveLayer(QWidget* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void StartMoveItemLayer(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ShapeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ShapeMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void ShapeMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void InnerDown(QWidget* handle, Qt::MouseButton button, int x, int y);
    void InnerMove(QWidget* handle, int x, int y);
    void InnerUp();
    // Called after the window moved: following panels and the frame come along.
    void WMMove();

    // The Object menu's pop-up on a right press (bound by the main window).
    std::function<void(QWidget*)> OnObjectMenu;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TNewShape* frame() const;
    QRect screenRect(const QWidget* control) const;
    KRect skinSize() const;
    void placeHandles();
    bool isLayered(const QWidget* control) const;
    bool isPanelControl(const QWidget* control) const;
    // Stores a control's position (and size where the object keeps one) into its object.
    void writeBack(QWidget* control);
    void keyDown(QWidget* sender, QKeyEvent* event);
    void pickColor(QWidget* control, int x, int y);
    void pressControl(QWidget* sender, Qt::MouseButtons held, int x, int y, bool layered);
    bool sizeable() const;
    quint8 zoneAt(int x, int y) const;

    bool m_syncing = false;
    TXFBrowser* m_project;
    QHash<const TXFFel*, QWidget*> m_controls;
    QHash<const QWidget*, TXFFel*> m_objects;
};

// The project's design surface, made on first use and owned by the project.
TCoolBrowser* SurfaceOf(TXFBrowser* project);

} // namespace kit
