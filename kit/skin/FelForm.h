#pragma once

#include "kit/skin/KGraphic.h"
#include "kit/skin/ZForm.h"

#include <QString>

// Skinned windows, panels and buttons: a layered window that shows a skin picture, stretched whole
// or by nine slices, and is cut to a shape down to the skin's opaque pixels.
namespace kit {

// Window shapes.
enum TFelShape : quint8 {
    fsRectangle = 0,
    fsEllipse = 1,
    fsRoundRect = 2,
    fsNone = 3,  // no region: the whole window
    fsAlpha = 4, // the opaque pixels of Bitmap
};

// Paints the finished skin into `bitmap`, sized for a window of `size`. `frame` selects the panel's
// rules where they differ from a window's (without slices a panel always stretches the skin to its
// own size). Returns false when there is no skin file and `bitmap` was left alone.
bool RenderSkinInto(QImage& bitmap, KGraphic& skin, const QSize& size, int shape, bool frame);

// The region of `shape` for a window of `size` showing `bitmap`; `cornerSize` is the rounded
// corners' ellipse. `whole` is set when the window takes no region at all.
QRegion MakeShapeRegion(int shape, const QSize& size, const QImage& bitmap, int threshold, int cornerSize, bool* whole);

// The skin, shape and re-rendering that the skinned window and the skinned panel share. A panel
// differs in three points: without slices it always stretches the skin to its own size, its rounded
// corners are 4 x 4 instead of 10 x 10, and it fits its back buffer before re-rendering on a resize.
template <class Layered> class TFelSkinned : public Layered {
public:
    KGraphic* Skin() const { return m_skin; }
    int Shape() const { return m_shape; }
    void SetShape(int shape);
    int AlphaThreshold() const { return m_alphaThreshold; }
    void SetAlphaThreshold(int threshold);

    // The region last given to the window; `ShapeIsWhole()` when it has none.
    QRegion ShapeRegion() const { return m_region; }
    bool ShapeIsWhole() const { return m_whole; }

    virtual void RenderSkin();
    virtual void ApplyShape();

protected:
    template <class... Args> explicit TFelSkinned(bool frame, Args&&... args);

    void Resized() override;

private:
    void SkinChanged();
    void resizeSkin();

    const bool m_frame;
    quint8 m_shape = fsRectangle;
    KGraphic* m_skin;
    int m_alphaThreshold = 0;
    QRegion m_region;
    bool m_whole = false;
};

// The skinned top-level window.
class TFelForm : public TFelSkinned<TZForm> {
    Q_OBJECT
public:
    explicit TFelForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::FramelessWindowHint);
};

// The skinned child panel.
class TFelFrame : public TFelSkinned<TZFrame> {
    Q_OBJECT
public:
    explicit TFelFrame(QWidget* parent = nullptr);
};

// A picture button: one picture each for normal (0), mouse over (1), pressed (2) and disabled (3);
// the button always takes the size of the picture it shows. Picture names are full paths, stored
// kit paths ("\" first), or names relative to the kit folder.
class TFelButton : public TFelFrame {
    Q_OBJECT
public:
    explicit TFelButton(QWidget* parent = nullptr);

    QString ImageNormal() const { return m_images[0]; }
    void SetImageNormal(const QString& name) { m_images[0] = name; }
    QString ImageOver() const { return m_images[1]; }
    void SetImageOver(const QString& name) { m_images[1] = name; }
    QString ImagePressed() const { return m_images[2]; }
    void SetImagePressed(const QString& name) { m_images[2] = name; }
    QString ImageDisabled() const { return m_images[3]; }
    void SetImageDisabled(const QString& name) { m_images[3] = name; }

    // Shows the picture of state `state`: 0 normal, 1 over, 2 pressed, 3 disabled.
    virtual void ShowState(int state);
    // The state last shown (-1 before the first).
    int State() const { return m_state; }

    // The file a picture name stands for.
    static QString PictureFile(const QString& name);

    void BEnter();
    void BExit();
    void BDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void BUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void changeEvent(QEvent* event) override;
    // Shows the picture `name` (nothing when it is empty or already shown) and takes its size.
    void showPicture(const QString& name);

    int m_state = -1;

private:
    QString m_images[4];
    bool m_leftDown = false;
};

// A two-state picture button (a check box drawn with pictures). Its owner flips Checked, normally
// from the OnClick handler; the trigger never changes it by itself.
class TFelTrigger : public TFelButton {
    Q_OBJECT
public:
    explicit TFelTrigger(QWidget* parent = nullptr);

    QString ImagePressedOver() const { return m_pressedOver; }
    void SetImagePressedOver(const QString& name) { m_pressedOver = name; }
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);

    void ShowState(int state) override;

private:
    QString m_pressedOver;
    bool m_checked = false;
};

} // namespace kit
