#pragma once

#include "kit/skin/KGraphic.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>

class QPaintEvent;
class QMouseEvent;
class QResizeEvent;

// The layered window and panel under every skinned window of the kit: the whole client area is
// painted from one 32-bit picture, Bitmap, through a back buffer built by an ordered list of paint
// stages (a picture that the stages would copy whole, pixel for pixel, is painted without one). The
// picture is always anchored at the top-left corner and placed by the scale mode.
namespace kit {

enum TScaleMode : quint8 { smNormal = 0, smStretch = 1, smScale = 2, smResize = 3 };

// One entry of the paint-stage list.
struct PaintStage {
    bool InDesign = false;
    bool AtRunTime = true;
    quint32 Kind = 0;
    quint32 Parameter = 0;
};

// Stage kinds.
enum : quint32 {
    PST_CUSTOM = 1,
    PST_CLEAR_BUFFER = 2,
    PST_CLEAR_BACKGND = 3,
    PST_DRAW_BITMAP = 4,
    PST_DRAW_LAYERS = 5,
    PST_CONTROL_FRAME = 6,
    PST_BITMAP_FRAME = 7,
};

// Bitmap to client and back, in 16.16 fixed point.
struct ZMapping {
    int scaleX = 65536;
    int scaleY = 65536;
    int shiftX = 0;
    int shiftY = 0;
    int revScaleX = 65536;
    int revScaleY = 65536;
    friend bool operator==(const ZMapping&, const ZMapping&) = default;
};

// The shared body of TZForm (a top-level window) and TZFrame (a child panel).
class TZLayered : public QWidget {
    Q_OBJECT
public:
    // The back buffer grows this much beyond the client size, so that dragging a window's edge does
    // not reallocate it on every step.
    static constexpr int kBufferSlack = 40;

    // The picture shown. SetBitmap copies the given picture. Code that draws into MutableBitmap()
    // calls BitmapChanged() afterwards (that is the picture's change notification).
    const QImage& Bitmap() const { return m_bitmap; }
    void SetBitmap(const QImage& picture);
    QImage& MutableBitmap() { return m_bitmap; }
    // The picture's change notification; `oldSize` is its size before the change, so that a new
    // size also runs the resize notification.
    void BitmapChanged(const QSize& oldSize);

    float Scale() const { return m_scale; }
    void SetScale(float scale);
    TScaleMode ScaleMode() const { return m_scaleMode; }
    void SetScaleMode(TScaleMode mode);
    float OffsetHorz() const { return m_offsetHorz; }
    void SetOffsetHorz(float value);
    float OffsetVert() const { return m_offsetVert; }
    void SetOffsetVert(float value);
    // The window's colour: stages that clear or fill use it, opaque.
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    // When on, a new picture size becomes the window's size.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);

    QList<PaintStage>& PaintStages() { return m_stages; }

    // Change counting: while a change is open no OnChange is raised and nothing is repainted.
    void BeginChange() { ++m_changeDepth; }
    void NotifyChange();
    void EndChange() { --m_changeDepth; }
    int ChangeDepth() const { return m_changeDepth; }

    // Marks the back buffer and the placement stale and asks for a repaint.
    void Invalidate();

    // Where Bitmap lands in the client area, and the matching mapping (valid after a paint or
    // UpdateMapping()).
    KRect BitmapArea() const { return m_bitmapArea; }
    ZMapping Mapping() const { return m_mapping; }
    bool MappingReady() const { return m_mappingReady; }
    bool BufferReady() const { return m_bufferReady; }
    QSize BufferSize() const { return m_buffer.size(); }
    const QImage& BackBuffer() const { return m_buffer; }

    QSize ScaledBitmapSize() const;
    KRect ScaledBitmapRect() const;
    KRect ClientViewRect() const { return {0, 0, width(), height()}; }
    void UpdateMapping();
    void DropMapping() { m_mappingReady = false; }
    // Keeps the back buffer at least as large as the client area, with slack.
    void FitBuffer();
    // Runs the paint stages into the back buffer.
    void RenderBuffer();

signals:
    void OnBitmapResize();
    void OnChange();
    void OnGDIOverlay();
    void OnPaintStage(QImage* buffer, quint32 stageNum);
    // The kit adds no layers, so these carry no layer: nothing could be hit.
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseEnter();
    void OnMouseLeave();
    // A left press and release over the window.
    void OnClick();

protected:
    explicit TZLayered(QWidget* parent, Qt::WindowFlags flags);
    ~TZLayered() override;

    virtual void AddDefaultStages();
    virtual void AfterBitmapResize();
    virtual void ScaleChanged() {}
    virtual void PaintOverlay();
    // The resize handling of the window, called from resizeEvent: LayeredResize() here; skinned
    // windows add their own before or after it.
    virtual void Resized() { LayeredResize(); }
    // Drops the placement and marks the back buffer stale.
    void LayeredResize();

    virtual void StageBitmapFrame(QImage& buffer, quint32 stageNum);
    virtual void StageClearBackground(QImage& buffer, quint32 stageNum);
    virtual void StageClearBuffer(QImage& buffer, quint32 stageNum);
    virtual void StageControlFrame(QImage& buffer, quint32 stageNum);
    virtual void StageCustom(QImage& buffer, quint32 stageNum);
    virtual void StageDrawBitmap(QImage& buffer, quint32 stageNum);
    virtual void StageDrawLayers(QImage& buffer, quint32 stageNum);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Whether the back buffer would hold Bitmap alone, pixel for pixel (the mapping is brought up to date).
    bool bitmapIsWholeView();
    void fillRect(QImage& buffer, const KRect& rect) const;
    void dottedFrame(QImage& buffer, const KRect& rect) const;
    QSize scaledSize(const QSize& size) const;

    QImage m_buffer;
    bool m_bufferReady = false;
    QImage m_bitmap;
    float m_offsetHorz = 0;
    float m_offsetVert = 0;
    QList<PaintStage> m_stages;
    float m_scale = 1.0f;
    TScaleMode m_scaleMode = smNormal;
    int m_changeDepth = 0;
    KRect m_bitmapArea;
    ZMapping m_mapping;
    bool m_mappingReady = false;
    QColor m_color = Qt::white;
    bool m_autoSize = false;
    bool m_leftPressed = false;
};

// The layered top-level window: borderless by default.
class TZForm : public TZLayered {
    Q_OBJECT
public:
    explicit TZForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::FramelessWindowHint);
};

// The layered child panel.
class TZFrame : public TZLayered {
    Q_OBJECT
public:
    explicit TZFrame(QWidget* parent = nullptr);
};

} // namespace kit
