/*
 * Renders a skin picture into a layered window's bitmap, cuts the window to a shape, and builds
 * picture buttons on top. A change of skin, shape or size normally runs RenderSkin and then
 * ApplyShape, in that order because the fsAlpha region is read from the rendered pixels. Buttons
 * turn their own mouse signals into a state number, ShowState picks the picture name for it, and
 * showPicture loads that file into the skin and gives the button its size.
 */
#include "kit/skin/FelForm.h"
#include "kit/core/KitUtils.h"

#include "kit/core/KitDir.h"

#include <QEvent>
#include <QHash>
#include <QPair>
#include <QRegularExpression>

namespace kit {

namespace {

// Whether `skin` can be shown as it is at `width` x `height`: a stretched copy would be the same pixels.
bool sameSize(const QImage& skin, int width, int height) {
    // The format must match too: a picture in another format goes through ResizeBitmap and
    // StretchCopy instead of being shared.
    return !skin.isNull() && skin.format() == QImage::Format_ARGB32 && skin.width() == width && skin.height() == height;
}

// The region of the opaque pixels of `bitmap`. Skins that show one picture share it (see KGraphic), and
// its region is worked out once for all of them: a picture's cache key changes whenever its pixels may.
QRegion sharedAlphaRegion(const QImage& bitmap, int threshold) {
    // The table lives as long as the program and has no lock, so only one thread may call this.
    static QHash<QPair<qint64, int>, QRegion> regions;
    const QPair<qint64, int> key(bitmap.cacheKey(), threshold);
    const auto found = regions.constFind(key);
    if (found != regions.constEnd())
        return *found;
    // A bound: pictures since changed or gone leave their regions behind.
    if (regions.size() >= 256)
        regions.clear();
    const QRegion region = AlphaToRegion(bitmap, threshold);
    regions.insert(key, region);
    return region;
}

} // namespace

bool RenderSkinInto(QImage& bitmap, KGraphic& skin, const QSize& size, int shape, bool frame) {
    if (skin.FileName().isEmpty())
        return false;
    const QImage& s = skin.GetBitmap();
    const int sw = s.width();
    const int sh = s.height();
    const KRect whole{0, 0, sw, sh};
    const int width = size.width();
    const int height = size.height();
    if (skin.UseInsets()) {
        // Nine slices: corners keep their size, edges stretch along, the centre both ways.
        const int dx = width - sw;
        // Insets are positions in the picture, not margin widths. A skin 100 wide with left 10 and
        // right 90, drawn 250 wide, gives dx = 150: the left slices keep 0 to 10, the centre 10 to
        // 90 stretches to 10 to 240, and the right slices move to 240 to 250.
        const int dy = height - sh;
        ResizeBitmap(bitmap, width, height);
        const KRect in = skin.Insets();
        const int l = in.left, t = in.top, r = in.right, b = in.bottom;
        StretchCopy(bitmap, {0, 0, l, t}, s, {0, 0, l, t});
        StretchCopy(bitmap, {l, 0, r + dx, t}, s, {l, 0, r, t});
        StretchCopy(bitmap, {r + dx, 0, width, t}, s, {r, 0, sw, t});
        StretchCopy(bitmap, {0, t, l, b + dy}, s, {0, t, l, b});
        StretchCopy(bitmap, {l, t, r + dx, b + dy}, s, {l, t, r, b});
        StretchCopy(bitmap, {r + dx, t, width, b + dy}, s, {r, t, sw, b});
        StretchCopy(bitmap, {0, b + dy, l, height}, s, {0, b, l, sh});
        StretchCopy(bitmap, {l, b + dy, r + dx, height}, s, {l, b, r, sh});
        StretchCopy(bitmap, {r + dx, b + dy, width, height}, s, {r, b, sw, sh});
    } else if (frame || shape == fsAlpha) {
        // The region of a shaped window is made from these pixels, so they must match the window.
        if (sameSize(s, width, height)) {
            bitmap = s; // shared: a copy would hold the same pixels
        } else {
            ResizeBitmap(bitmap, width, height);
            StretchCopy(bitmap, {0, 0, width, height}, s, whole);
        }
    } else if (shape >= fsRectangle && shape <= fsNone) {
        // Shown stretched over the client area by the layered window.
        if (sameSize(s, sw, sh)) {
            // The picture was compared with its own size, so only a null picture or another format
            // takes the copy below.
            bitmap = s;
        } else {
            ResizeBitmap(bitmap, sw, sh);
            StretchCopy(bitmap, whole, s, whole);
        }
    }
    return true;
}

QRegion MakeShapeRegion(int shape, const QSize& size, const QImage& bitmap, int threshold, int cornerSize,
                        bool* whole) {
    *whole = false;
    const QRect rect(QPoint(0, 0), size);
    switch (shape) {
    case fsEllipse:
        return QRegion(rect, QRegion::Ellipse);
    case fsRoundRect: {
        const int w = size.width();
        const int h = size.height();
        // The corner cannot exceed the shorter side. For 100 x 40 and corner 10, half is 5: one
        // bar covers x 5 to 95 at full height, the other y 5 to 35 at full width, and four 10 x 10
        // ellipses round off the corners.
        const int c = qMin(cornerSize, qMin(w, h));
        const int half = c / 2;
        QRegion region(QRect(half, 0, qMax(0, w - 2 * half), h));
        region += QRect(0, half, w, qMax(0, h - 2 * half));
        region += QRegion(QRect(0, 0, c, c), QRegion::Ellipse);
        region += QRegion(QRect(w - c, 0, c, c), QRegion::Ellipse);
        region += QRegion(QRect(0, h - c, c, c), QRegion::Ellipse);
        region += QRegion(QRect(w - c, h - c, c, c), QRegion::Ellipse);
        return region;
    }
    case fsNone:
        *whole = true;
        return QRegion(rect);
    case fsAlpha:
        if (bitmap.isNull())
            return QRegion(rect);
        return sharedAlphaRegion(bitmap, threshold);
    default:
        return QRegion(rect);
    }
}

namespace {

// Gives `widget` the region; a window with no opaque pixel at all shows nothing, which an empty mask
// (meaning "no mask") would not do.
void setRegion(QWidget* widget, const QRegion& region, bool whole) {
    // The mask has to be removed explicitly, or that of an earlier shape would stay in force. The
    // single pixel at (-1, -1) used for an empty region lies outside the widget.
    if (whole)
        widget->clearMask();
    else if (region.isEmpty())
        widget->setMask(QRegion(-1, -1, 1, 1));
    else
        widget->setMask(region);
}

} // namespace

// ---- TFelSkinned ---------------------------------------------------------------------------------

template <class Layered>
template <class... Args>
TFelSkinned<Layered>::TFelSkinned(bool frame, Args&&... args)
    : Layered(std::forward<Args>(args)...), m_frame(frame), m_skin(new KGraphic(this)) {
    QObject::connect(m_skin, &KGraphic::OnChange, this, [this] { SkinChanged(); });
}

// The shape also decides the bitmap's size: without slices a window's fsAlpha bitmap is
// window-sized, while other shapes keep the picture's size and rely on smStretch. Hence the new
// rendering before the new region. Sliced bitmaps already fit the window and are shown with
// smNormal.
template <class Layered> void TFelSkinned<Layered>::SetShape(int shape) {
    m_shape = quint8(shape);
    this->SetScaleMode(m_skin->UseInsets() ? smNormal : smStretch);
    RenderSkin();
    ApplyShape();
}

template <class Layered> void TFelSkinned<Layered>::SetAlphaThreshold(int threshold) {
    if (threshold == m_alphaThreshold)
        return;
    // The pixels do not depend on the threshold, so nothing is rendered again.
    m_alphaThreshold = threshold;
    if (m_shape == fsNone || m_shape == fsAlpha)
        ApplyShape();
}

template <class Layered> void TFelSkinned<Layered>::SkinChanged() {
    // Without a file name RenderSkin leaves the bitmap alone, so this is how a picture that has no
    // file gets shown.
    if (this->Bitmap().isNull())
        this->SetBitmap(m_skin->GetBitmap());
    this->SetScaleMode(m_skin->UseInsets() ? smNormal : smStretch);
    RenderSkin();
    ApplyShape();
}

template <class Layered> void TFelSkinned<Layered>::RenderSkin() {
    // Taken first, because RenderSkinInto writes straight into the layer's own bitmap and may
    // change its size.
    const QSize oldSize = this->Bitmap().size();
    if (RenderSkinInto(this->MutableBitmap(), *m_skin, this->size(), m_shape, m_frame))
        this->BitmapChanged(oldSize);
}

template <class Layered> void TFelSkinned<Layered>::ApplyShape() {
    m_region = MakeShapeRegion(m_shape, this->size(), this->Bitmap(), m_alphaThreshold, m_frame ? 4 : 10, &m_whole);
    setRegion(this, m_region, m_whole);
    this->update();
}

template <class Layered> void TFelSkinned<Layered>::resizeSkin() {
    const bool skinned = !m_skin->FileName().isEmpty();
    if (skinned)
        RenderSkin();
    // With fsAlpha and no skin file the region depends only on the bitmap, which a resize did not
    // touch. The other shapes are computed from the window size and must follow it.
    if (m_shape != fsAlpha || skinned)
        ApplyShape();
}

template <class Layered> void TFelSkinned<Layered>::Resized() {
    if (m_frame) {
        this->LayeredResize();
        resizeSkin();
    } else {
        resizeSkin();
        this->LayeredResize();
    }
}

// The member functions are defined in this source file, so another base class needs its own line
// here. The constructor is a member template that these lines do not cover; the two constructors
// below instantiate it.
template class TFelSkinned<TZForm>;
template class TFelSkinned<TZFrame>;

TFelForm::TFelForm(QWidget* parent, Qt::WindowFlags flags) : TFelSkinned(false, parent, flags) {}

TFelFrame::TFelFrame(QWidget* parent) : TFelSkinned(true, parent) {}

// ---- TFelButton ----------------------------------------------------------------------------------

TFelButton::TFelButton(QWidget* parent) : TFelFrame(parent) {
    connect(this, &TZLayered::OnMouseEnter, this, &TFelButton::BEnter);
    connect(this, &TZLayered::OnMouseLeave, this, &TFelButton::BExit);
    connect(this, &TZLayered::OnMouseUp, this, &TFelButton::BUp);
    connect(this, &TZLayered::OnMouseDown, this, &TFelButton::BDown);
    // Buttons made at run time must never share a name.
    setObjectName(NewUniqueName());
}

QString TFelButton::PictureFile(const QString& name) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // Full paths pass unchanged. The double backslash must be tested before the single one below,
    // which marks a stored kit path. Anything else is relative: "data\a.bmp" becomes KitDir()
    // followed by "/data/a.bmp".
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("\\\\")) || drive.match(name).hasMatch())
        return name;
    if (name.startsWith(QLatin1Char('\\')))
        return KitPath(name);
    return KitDir() + QLatin1Char('/') + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void TFelButton::ShowState(int state) {
    m_state = state;
    if (state >= 0 && state <= 3)
        showPicture(m_images[state]);
}

void TFelButton::showPicture(const QString& name) {
    if (name.isEmpty())
        return;
    const QString file = PictureFile(name);
    // Compared after resolving, so two spellings of one file count as the same picture. The
    // geometry is then left as it is, too.
    if (file == Skin()->FileName())
        return;
    Skin()->SetFileName(file);
    const QImage& picture = Skin()->GetBitmap();
    const QSize old = size();
    setGeometry(x(), y(), picture.width(), picture.height());
    // A hidden button gets its resize event only when shown; its picture must fit now.
    if (size() != old && testAttribute(Qt::WA_PendingResizeEvent))
        Resized();
}

void TFelButton::BEnter() {
    if (isEnabled())
        ShowState(1);
}

void TFelButton::BExit() {
    if (isEnabled())
        ShowState(m_leftDown ? 2 : 0);
}

void TFelButton::BDown(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    if (!isEnabled())
        return;
    // Any mouse button shows the pressed picture, but only the left one is remembered, so BExit
    // keeps state 2 only while the left button is held.
    if (button == Qt::LeftButton)
        m_leftDown = true;
    ShowState(2);
}

void TFelButton::BUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (!isEnabled())
        return;
    if (button == Qt::LeftButton)
        m_leftDown = false;
    ShowState(rect().contains(x, y) ? 1 : 0);
}

void TFelButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // BUp ignores a disabled button, so a release during that time would leave the flag set.
        m_leftDown = false;
        ShowState(isEnabled() ? 0 : 3);
    }
    TFelFrame::changeEvent(event);
}

// ---- TFelTrigger ---------------------------------------------------------------------------------

TFelTrigger::TFelTrigger(QWidget* parent) : TFelButton(parent) {}

void TFelTrigger::SetChecked(bool checked) {
    m_checked = checked;
    ShowState(0);
}

void TFelTrigger::ShowState(int state) {
    m_state = state;
    QString name;
    switch (state) {
    case 0:
        name = m_checked ? ImagePressed() : ImageNormal();
        break;
    case 1:
        name = m_checked ? ImagePressedOver() : ImageOver();
        break;
    case 2:
        // Pressing previews the other value: an unchecked trigger shows the mouse-over picture of
        // the checked one, and the reverse. Checked itself is unchanged until the owner calls
        // SetChecked.
        name = m_checked ? ImageOver() : ImagePressedOver();
        break;
    case 3:
        // The disabled state reuses the mouse-over pictures; ImageDisabled is not consulted.
        name = m_checked ? ImagePressedOver() : ImageOver();
        break;
    default:
        return;
    }
    showPicture(name);
}

} // namespace kit
