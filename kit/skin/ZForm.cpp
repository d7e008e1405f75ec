/*
 * Turns changes to a picture, its scale or the window's size into a repaint, and mouse events into
 * signals. Setters store the value and end in NotifyChange() or Invalidate(), which mark the
 * placement and the back buffer stale through m_mappingReady and m_bufferReady and schedule a
 * paint. The paint event brings the placement up to date first, then either copies the picture
 * straight to the window or fits the buffer, reruns the stages if it is stale, and copies that.
 * Code that edits the stage list directly has to call Invalidate() itself, since nothing watches
 * the list.
 */
#include "kit/skin/ZForm.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace kit {

namespace {

// Rounds to the nearest integer, halves to the even neighbour.
int roundEven(float value) {
    // nearbyint follows the current floating-point rounding mode, which is half-to-even by
    // default: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

// a x b / c on 64 bits, rounded to the nearest integer (halves away from zero).
int mulDiv(qint64 a, qint64 b, qint64 c) {
    if (c == 0)
        return -1;
    const qint64 product = a * b;
    // Integer division truncates towards zero, so half the divisor is added to the magnitude first
    // and the sign is put back last. For 5 x 65536 / 3 this is (327680 + 1) / 3 = 109227.
    const qint64 half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const qint64 magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return int(negative ? -magnitude : magnitude);
}

} // namespace

// AddDefaultStages() is virtual, but during construction the call reaches the version of this
// class; a derived class that wants another list has to change it in its own constructor.
TZLayered::TZLayered(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    // Every pixel of the client area is painted here; nothing is erased underneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    m_color = palette().color(QPalette::Window);
    AddDefaultStages();
}

TZLayered::~TZLayered() {
    BeginChange(); // no notifications from here on
}

// The order of the list is the order of painting, so the background comes before the picture. The
// two frame stages have AtRunTime off and are skipped by RenderBuffer().
void TZLayered::AddDefaultStages() {
    m_stages.append({true, true, PST_CLEAR_BACKGND, 0});
    m_stages.append({true, false, PST_CONTROL_FRAME, 0});
    m_stages.append({true, true, PST_DRAW_BITMAP, 0});
    m_stages.append({true, false, PST_BITMAP_FRAME, 0});
    m_stages.append({true, true, PST_DRAW_LAYERS, 0x80000000u});
}

// The old size is read before the picture is replaced, because BitmapChanged() compares the two to
// decide whether the resize handling runs. A null picture is accepted and leaves the window with
// its colour alone.
void TZLayered::SetBitmap(const QImage& picture) {
    DropMapping();
    const QSize oldSize = m_bitmap.size();
    m_bitmap = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32);
    BitmapChanged(oldSize);
}

void TZLayered::BitmapChanged(const QSize& oldSize) {
    if (m_bitmap.size() != oldSize)
        AfterBitmapResize();
    NotifyChange();
}

void TZLayered::SetScale(float scale) {
    // Clamping comes before the comparison, so zero or a negative scale becomes 0.001 and setting
    // it again counts as no change.
    if (scale < 0.001f)
        scale = 0.001f;
    if (scale == m_scale)
        return;
    DropMapping();
    m_scale = scale;
    ScaleChanged();
    NotifyChange();
}

void TZLayered::SetScaleMode(TScaleMode mode) {
    if (mode == m_scaleMode)
        return;
    DropMapping();
    m_scaleMode = mode;
    NotifyChange();
}

void TZLayered::SetOffsetHorz(float value) {
    if (value == m_offsetHorz)
        return;
    m_offsetHorz = value;
    DropMapping();
    NotifyChange();
}

void TZLayered::SetOffsetVert(float value) {
    if (value == m_offsetVert)
        return;
    m_offsetVert = value;
    DropMapping();
    NotifyChange();
}

void TZLayered::SetColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    // A colour change repaints without raising OnChange, and does so even while a change is open.
    Invalidate();
}

// Takes effect at the next change of the picture's size; the window is not resized here.
void TZLayered::SetAutoSize(bool on) {
    m_autoSize = on;
}

// EndChange() only lowers the counter, so changes made while it was open are announced by a
// NotifyChange() call after the depth is back at 0.
void TZLayered::NotifyChange() {
    if (m_changeDepth != 0)
        return;
    Invalidate();
    emit OnChange();
}

void TZLayered::Invalidate() {
    m_bufferReady = false;
    m_mappingReady = false;
    update();
}

// Only smScale alters the size. The stretching modes take their size from the window, so they
// cannot also determine it.
QSize TZLayered::scaledSize(const QSize& size) const {
    if (m_scaleMode != smScale)
        return size;
    return {roundEven(size.width() * m_scale), roundEven(size.height() * m_scale)};
}

void TZLayered::AfterBitmapResize() {
    if (m_autoSize) {
        const QSize size = scaledSize(m_bitmap.size());
        // A null picture, or one scaled down to nothing, leaves the window's size as it was.
        if (size.width() > 0 && size.height() > 0)
            resize(size);
    }
    // Nobody in the kit listens; raised while a change is open, as the picture's users expect.
    if (m_changeDepth != 0)
        emit OnBitmapResize();
    DropMapping();
    Invalidate();
}

QSize TZLayered::ScaledBitmapSize() const {
    if (m_bitmap.isNull() || width() == 0 || height() == 0)
        return {0, 0};
    const int bw = m_bitmap.width();
    const int bh = m_bitmap.height();
    switch (m_scaleMode) {
    case smNormal:
        return {bw, bh};
    case smStretch:
        return {width(), height()};
    case smScale:
        return {roundEven(bw * m_scale), roundEven(bh * m_scale)};
    // The smaller ratio wins, so the whole picture fits and keeps its proportions. A 200 x 100
    // picture in a 300 x 300 window has ratios 1.5 and 3 and becomes 300 x 150. The deciding side
    // takes the window's length directly and so escapes rounding.
    case smResize: {
        const float rx = float(width()) / float(bw);
        const float ry = float(height()) / float(bh);
        if (rx >= ry)
            return {roundEven(bw * ry), height()};
        return {width(), roundEven(rx * bh)};
    }
    }
    return {bw, bh};
}

KRect TZLayered::ScaledBitmapRect() const {
    if (m_bitmap.isNull())
        return {};
    const QSize size = ScaledBitmapSize();
    return {0, 0, size.width(), size.height()};
}

void TZLayered::UpdateMapping() {
    if (m_mappingReady)
        return;
    m_bitmapArea = ScaledBitmapRect();
    // An empty area gets the identity mapping, which also keeps zero out of the divisors below.
    if (m_bitmapArea.isEmpty() || m_bitmap.isNull()) {
        m_mapping = ZMapping();
    } else {
        const int aw = m_bitmapArea.width();
        const int ah = m_bitmapArea.height();
        const int bw = m_bitmap.width();
        const int bh = m_bitmap.height();
        m_mapping.shiftX = m_bitmapArea.left;
        m_mapping.shiftY = m_bitmapArea.top;
        // A picture 200 wide shown 300 wide gives scaleX = 98304 (1.5 x 65536) and revScaleX =
        // 43691 (two thirds, rounded).
        m_mapping.scaleX = mulDiv(aw, 65536, bw);
        m_mapping.scaleY = mulDiv(ah, 65536, bh);
        m_mapping.revScaleX = mulDiv(bw, 65536, aw);
        m_mapping.revScaleY = mulDiv(bh, 65536, ah);
    }
    m_mappingReady = true;
}

// Growing adds the slack, and shrinking waits until more than the slack is unused. A window 100
// wide gets a buffer of 140, which then serves widths from 100 to 140; at 99 it shrinks to exactly
// 99.
void TZLayered::FitBuffer() {
    const KRect view = ClientViewRect();
    const int w = qMax(0, view.width());
    const int h = qMax(0, view.height());
    const int oldW = m_buffer.width();
    const int oldH = m_buffer.height();
    if (oldW == w && oldH == h)
        return;
    int newW = oldW;
    int newH = oldH;
    if (oldW < w)
        newW = w + kBufferSlack;
    else if (w < oldW - kBufferSlack)
        newW = w;
    if (oldH < h)
        newH = h + kBufferSlack;
    else if (h < oldH - kBufferSlack)
        newH = h;
    if (newW == oldW && newH == oldH)
        return;
    ResizeBitmap(m_buffer, newW, newH);
    m_bufferReady = false;
}

void TZLayered::RenderBuffer() {
    // Must come before the stages, which read m_bitmapArea.
    UpdateMapping();
    // No form designer hosts these windows, so only the run-time stages run.
    for (int i = 0; i < m_stages.size(); ++i) {
        // The entry is copied and the list's size is read again on each turn, because a handler of
        // OnPaintStage may edit the list while it is being walked.
        const PaintStage stage = m_stages.at(i);
        if (!stage.AtRunTime)
            continue;
        const auto index = quint32(i);
        switch (stage.Kind) {
        case PST_CUSTOM:
            StageCustom(m_buffer, index);
            break;
        case PST_CLEAR_BUFFER:
            StageClearBuffer(m_buffer, index);
            break;
        case PST_CLEAR_BACKGND:
            StageClearBackground(m_buffer, index);
            break;
        case PST_DRAW_BITMAP:
            StageDrawBitmap(m_buffer, index);
            break;
        case PST_DRAW_LAYERS:
            StageDrawLayers(m_buffer, index);
            break;
        case PST_CONTROL_FRAME:
            StageControlFrame(m_buffer, index);
            break;
        case PST_BITMAP_FRAME:
            StageBitmapFrame(m_buffer, index);
            break;
        default:
            break;
        }
    }
    m_bufferReady = true;
}

void TZLayered::fillRect(QImage& buffer, const KRect& rect) const {
    const QRect clipped = rect.toQRect().intersected(buffer.rect());
    if (clipped.isEmpty())
        return;
    // The alpha is forced to opaque, whatever the window colour carries.
    const QRgb colour = m_color.rgb() | 0xFF000000u;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(buffer.scanLine(y));
        // QRect's right() and bottom() are inclusive: for columns 0 to 9 right() is 9, and the
        // fill has to end at 10.
        std::fill(row + clipped.left(), row + clipped.right() + 1, colour);
    }
}

void TZLayered::dottedFrame(QImage& buffer, const KRect& rect) const {
    if (buffer.isNull() || rect.isEmpty())
        return;
    QPainter painter(&buffer);
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // A one-pixel pen draws one column and row beyond the given width and height, so 30 x 20 is
    // passed as 29 x 19 to stay inside.
    painter.drawRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1);
}

void TZLayered::StageClearBackground(QImage& buffer, quint32) {
    if (m_bitmap.isNull()) {
        fillRect(buffer, {0, 0, buffer.width(), buffer.height()});
        return;
    }
    const int w = width();
    const int h = height();
    const KRect& a = m_bitmapArea;
    // Fills the strips above, below, left and right of the picture, not what lies under it. A 120
    // x 60 picture in a 200 x 100 window leaves (0, 60, 200, 100) and (120, 0, 200, 60). If the
    // area is empty at the origin, the strip below covers the whole window.
    if (a.left > 0 || a.right < w || a.top > 0 || a.bottom < h) {
        fillRect(buffer, {0, 0, w, a.top});
        fillRect(buffer, {0, a.bottom, w, h});
        fillRect(buffer, {0, a.top, a.left, a.bottom});
        fillRect(buffer, {a.right, a.top, w, a.bottom});
    }
}

void TZLayered::StageClearBuffer(QImage& buffer, quint32) {
    fillRect(buffer, {0, 0, buffer.width(), buffer.height()});
}

void TZLayered::StageDrawBitmap(QImage& buffer, quint32) {
    if (m_bitmap.isNull() || m_bitmapArea.isEmpty())
        return;
    StretchCopy(buffer, m_bitmapArea, m_bitmap, {0, 0, m_bitmap.width(), m_bitmap.height()});
}

// `stageNum` is the position in the stage list, not the kind, so a handler can tell several custom
// stages apart. The buffer may be larger than the client area.
void TZLayered::StageCustom(QImage& buffer, quint32 stageNum) {
    emit OnPaintStage(&buffer, stageNum);
}

void TZLayered::StageDrawLayers(QImage&, quint32) {
    // The kit never adds a layer.
}

void TZLayered::StageControlFrame(QImage& buffer, quint32) {
    dottedFrame(buffer, ClientViewRect());
}

void TZLayered::StageBitmapFrame(QImage& buffer, quint32) {
    dottedFrame(buffer, m_bitmapArea);
}

void TZLayered::PaintOverlay() {
    emit OnGDIOverlay();
}

// Judges by stage kinds alone. When it answers true, the paint event calls none of the Stage
// methods, so overrides of them do not run either.
bool TZLayered::bitmapIsWholeView() {
    UpdateMapping();
    if (m_bitmap.isNull() || m_bitmap.size() != size() || !(m_bitmapArea == ClientViewRect()))
        return false;
    // Clearing the background leaves a covered area alone, and the kit adds no layers.
    bool draws = false;
    for (const PaintStage& stage : std::as_const(m_stages)) {
        if (!stage.AtRunTime)
            continue;
        if (stage.Kind == PST_DRAW_BITMAP)
            draws = true;
        else if (stage.Kind != PST_CLEAR_BACKGND && stage.Kind != PST_DRAW_LAYERS)
            return false;
    }
    return draws;
}

void TZLayered::paintEvent(QPaintEvent*) {
    // A picture of the window's own size, with nothing painted over it, is its own back buffer: windows
    // and buttons that show one keep no copy of it.
    const bool direct = bitmapIsWholeView();
    if (direct) {
        // Frees the buffer's memory; the cleared flag makes the stages run again once the picture
        // no longer fits the window exactly.
        m_buffer = QImage();
        m_bufferReady = false;
    } else {
        // Comes before the test of m_bufferReady, because a reallocation clears that flag.
        FitBuffer();
        if (!m_bufferReady)
            RenderBuffer();
    }
    {
        // The inner block ends this painter before PaintOverlay(), so a handler can open its own
        // painter on the widget; Qt allows one at a time.
        QPainter painter(this);
        // Copies pixels with their alpha instead of blending them with old content, which nothing
        // has erased.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (direct)
            painter.drawImage(QPoint(0, 0), m_bitmap);
        else
            painter.drawImage(QPoint(0, 0), m_buffer, QRect(0, 0, width(), height()));
    }
    PaintOverlay();
}

void TZLayered::LayeredResize() {
    // The back buffer is fitted when it is painted, if the window needs one at all.
    DropMapping();
    m_bufferReady = false;
}

void TZLayered::resizeEvent(QResizeEvent* event) {
    Resized();
    QWidget::resizeEvent(event);
}

// The placement depends on sizes only, so a move leaves it valid and just has the stages run
// again.
void TZLayered::moveEvent(QMoveEvent* event) {
    m_bufferReady = false;
    QWidget::moveEvent(event);
}

void TZLayered::enterEvent(QEnterEvent* event) {
    emit OnMouseEnter();
    QWidget::enterEvent(event);
}

void TZLayered::leaveEvent(QEvent* event) {
    emit OnMouseLeave();
    QWidget::leaveEvent(event);
}

void TZLayered::mousePressEvent(QMouseEvent* event) {
    // Qt grabs the mouse for the pressed widget by itself.
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    const QPoint at = event->position().toPoint();
    emit OnMouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

// Since m_leftPressed stays false here, the release that follows gives OnMouseUp but no second
// OnClick.
void TZLayered::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is a press that starts no click.
    const QPoint at = event->position().toPoint();
    emit OnMouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TZLayered::mouseMoveEvent(QMouseEvent* event) {
    // The base class ignores the event, so moves also travel on to the parent; presses and
    // releases do not call it and stay here.
    QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    emit OnMouseMove(event->modifiers(), at.x(), at.y());
}

// Qt keeps sending the mouse to the pressed widget, so the release can lie outside and has to be
// tested against the rectangle. OnClick is raised before OnMouseUp.
void TZLayered::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        if (rect().contains(at))
            emit OnClick();
    }
    emit OnMouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

// Qt::Window is added to whatever flags are given, so the form stays a top-level window even with
// a parent. Flags passed by the caller replace the borderless default.
TZForm::TZForm(QWidget* parent, Qt::WindowFlags flags) : TZLayered(parent, flags | Qt::Window) {}

TZFrame::TZFrame(QWidget* parent) : TZLayered(parent, Qt::Widget) {}

} // namespace kit
