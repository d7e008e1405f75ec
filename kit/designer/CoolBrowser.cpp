/*
 * Runs the design surface on which the parts of a browser design are placed, selected, moved and
 * sized with mouse and keyboard. Two maps tie each design object to its widget: SyncControls
 * creates, drops and restacks widgets to match the project, UpdateControl copies an object to its
 * widget, and writeBack copies a moved widget back. Mouse input on controls, panels and margin
 * handles arrives through the surface's event filter. One selection frame is shared by the
 * surfaces; it attaches to a surface when that surface is shown and sends it its mouse signals and
 * keys.
 */
#include "kit/designer/CoolBrowser.h"

#include "kit/core/KitUtils.h"
#include "kit/designer/XFBrowser.h"
#include "platform/MessageBox.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace kit {

namespace {

// Distance from the selected control to the outer edge of the frame on each side. FrameControl
// adds it and ShapeMouseMove takes it off again, so both must use the same value.
constexpr int kFrameMargin = 8;
// Width in pixels of the visible band of the frame; the rest of the frame is cut out by its mask.
constexpr int kRing = 3;
// Depth in pixels of the strip along the frame's edge where a press starts a resize. It is wider
// than the ring, but the mask lets only the ring itself receive the mouse.
constexpr int kZone = 4;
constexpr int kSurfaceAlphaThreshold = 100;

QColor toQColor(KColor color) {
    return QColor::fromRgb(ColorToRGB(color));
}

// Kinds that cannot be resized through the frame and that are selected anew at every press.
bool isLayeredKind(XFKind kind) {
    return kind == XFKind::Button || kind == XFKind::Panel;
}

// The keyed pictures: one per file and key, each remembering the decoded picture it was made from.
struct KeyedEntry {
    // The cacheKey of the decoded picture. Qt gives another key to an image that is loaded again
    // or altered, so a mismatch shows that the keying is stale.
    qint64 source = 0;
    QImage picture;
};

QHash<QPair<QString, int>, KeyedEntry>& keyedCache() {
    static QHash<QPair<QString, int>, KeyedEntry> cache;
    return cache;
}

// Distinct files and keys a run may key before the cache starts again; a design uses far fewer.
constexpr qsizetype kMaxKeyedPictures = 1024;

} // namespace

// A picture with the pixels of one colour made transparent; shared by every control showing the same
// picture with the same key, so that a design with hundreds of buttons keys each picture once.
QImage KeyedPicture(const QString& file, int key) {
    // The cache is an unguarded static, so calls must come from one thread.
    auto& cache = keyedCache();
    const QImage source = MediaCache().GetBitmap(file);
    // A picture read again from disk is keyed again, in the place of its older keying.
    const QPair<QString, int> id(file.toCaseFolded(), key);
    auto it = cache.find(id);
    if (it != cache.end() && it->source == source.cacheKey())
        return it->picture;
    // The loop below reads each pixel as one 32-bit QRgb, which needs this format. A null picture
    // stays null with height 0, so the loop is skipped and the null result is cached like any
    // other.
    QImage picture = source.convertToFormat(QImage::Format_ARGB32);
    // ColorToRGB brings the key into QRgb channel order, and the mask drops the alpha byte so that
    // only red, green and blue are compared.
    const QRgb transparent = ColorToRGB(KColor(key)) & 0xFFFFFFu;
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // A match becomes 0, which is transparent black; other pixels keep their own alpha.
            if ((row[x] & 0xFFFFFFu) == transparent)
                row[x] = 0;
        }
    }
    // Only a new key can make the cache grow, so a picture that is merely keyed again never
    // empties it. Pictures already handed out stay valid after the clear, because QImage shares
    // its data by reference count.
    if (it == cache.end() && cache.size() >= kMaxKeyedPictures)
        cache.clear();
    cache.insert(id, KeyedEntry{source.cacheKey(), picture});
    return picture;
}

qsizetype KeyedPictureCount() {
    return keyedCache().size();
}

namespace {

QString buttonPicture(const TXFButton* button) {
    // View picks the state to show while designing; a value other than 1, 2 or 3 falls back to the
    // Mask picture.
    switch (button->View) {
    case 1:
        return button->Touched;
    case 2:
        return button->Pressed;
    case 3:
        return button->Disabled;
    default:
        return button->Mask;
    }
}

QFont fontOf(const XFFont& font) {
    QFont made(font.Name);
    // The sign of Height is dropped and the result kept at 1 or more, since Qt refuses a pixel
    // size of 0: -13 gives 13 and 0 gives 1.
    made.setPixelSize(std::max(1, std::abs(font.Height)));
    made.setBold(font.Bold);
    made.setItalic(font.Italic);
    made.setUnderline(font.Underline);
    made.setStrikeOut(font.StrikeOut);
    return made;
}

// The control of a button, label, edit, image or tool web: it paints its object and leaves its mouse
// input to the surface (through the surface's event filter).
class TDesignControl : public QWidget {
public:
    TDesignControl(TXFFel* object, QWidget* parent) : QWidget(parent), m_object(object) {
        // This attribute promises Qt that paintEvent fills every pixel, so nothing is drawn behind
        // the control first. Buttons, images and transparent labels leave pixels uncovered and
        // must not make that promise, or stale content would show through them.
        setAttribute(Qt::WA_OpaquePaintEvent,
                     object->Kind() != XFKind::Button && object->Kind() != XFKind::Image &&
                         !(object->Kind() == XFKind::Label && static_cast<TXFLabel*>(object)->Transparent));
    }

    void Refresh() {
        // Only buttons and images hold a picture, fetched here and kept for painting. The other
        // kinds read their object's fields at each paint, so a repaint is enough for them.
        switch (m_object->Kind()) {
        case XFKind::Button: {
            const auto* button = static_cast<const TXFButton*>(m_object);
            m_picture = KeyedPicture(buttonPicture(button), button->InvisibleColor);
            break;
        }
        case XFKind::Image:
            m_picture = MediaCache().GetBitmap(static_cast<const TXFImage*>(m_object)->Picture);
            break;
        default:
            break;
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = rect();
        switch (m_object->Kind()) {
        case XFKind::Button:
        case XFKind::Image:
            // Drawn at its own size from the top left corner and never scaled; what exceeds the
            // widget is clipped.
            painter.drawImage(0, 0, m_picture);
            break;
        case XFKind::Label: {
            const auto* label = static_cast<const TXFLabel*>(m_object);
            if (!label->Transparent)
                painter.fillRect(area, toQColor(KColor(label->Color)));
            painter.setFont(fontOf(label->Font));
            painter.setPen(toQColor(KColor(label->Font.Color)));
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, label->Text);
            break;
        }
        case XFKind::Edit: {
            const auto* edit = static_cast<const TXFEdit*>(m_object);
            painter.fillRect(area, toQColor(KColor(edit->Color)));
            painter.setPen(edit->ThreeD ? Qt::darkGray : Qt::black);
            // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so
            // the rectangle is shrunk by one to keep the right and bottom lines inside the widget.
            painter.drawRect(area.adjusted(0, 0, -1, -1));
            break;
        }
        default: // a tool web: a panel standing for the page area
            // The same colour value as the main web area gets in the surface's constructor, so
            // that both kinds of page area look alike.
            painter.fillRect(area, toQColor(8404992));
            painter.setPen(QColor(Qt::lightGray));
            painter.drawText(area, Qt::AlignCenter, m_object->Name);
            break;
        }
    }

private:
    TXFFel* m_object;
    QImage m_picture;
};

// A panel of the design: a skinned window of its own beside the surface.
class TDesignPanel : public TFelForm {
public:
    // The Window flag makes this a top-level window even though it has an owner: its position is
    // in screen coordinates, while the owner still deletes it.
    explicit TDesignPanel(QWidget* owner) : TFelForm(owner, Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {}
};

// A margin handle: a filled 2-pixel bar.
class THandle : public QWidget {
public:
    THandle(QWidget* parent, Qt::CursorShape cursor) : QWidget(parent) {
        setCursor(cursor);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Setting this does not repaint; the caller has to call update() afterwards, as SetHelperColor
    // does.
    QColor Color = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Color); }
};

} // namespace

// ---- the selection frame ---------------------------------------------------------------------------

static QPointer<TNewShape> g_frame;

TNewShape::TNewShape(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("NewShape"));
    // Showing the frame must not take the keyboard from the window of the control just selected.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, moves would arrive only while a button is held, and ShapeMouseMove could
    // not change the cursor as the pointer passes over the edges.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The newest frame becomes the shared one. The pointer is a QPointer, so it turns null by
    // itself when the frame is destroyed.
    g_frame = this;
}

TNewShape::~TNewShape() = default;

TNewShape* TNewShape::Instance() {
    // Created at first use, and again if the earlier frame has been destroyed. It has no parent,
    // so no surface deletes it.
    if (!g_frame)
        g_frame = new TNewShape;
    return g_frame;
}

void TNewShape::SetColor(KColor color) {
    m_color = color;
    update();
}

void TNewShape::SetStayOnTop(bool on) {
    if (StayOnTop() == on)
        return;
    // Qt hides a window when its flags change, so the visibility is noted first and the window is
    // shown again afterwards. The early return above avoids that flicker when nothing changes.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

bool TNewShape::StayOnTop() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TNewShape::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), toQColor(m_color));
}

void TNewShape::resizeEvent(QResizeEvent* event) {
    // The mask shuts out the mouse as well as the picture, so clicks inside the ring reach the
    // control below. For a control of 100 by 50 the frame is 116 by 66 and the hole 110 by 60,
    // which leaves a gap of 5 pixels between ring and control.
    QWidget::resizeEvent(event);
    // Only the ring shows: the whole rectangle less the inner one.
    setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(kRing, kRing, -kRing, -kRing))));
}

void TNewShape::keyPressEvent(QKeyEvent* event) {
    // A key pressed while the frame has the focus is passed to the surface it serves. Posting
    // hands the new event over to Qt, which deletes it, and lets this handler finish first, since
    // the key may delete the selected control.
    if (Surface)
        QCoreApplication::postEvent(Surface,
                                    new QKeyEvent(QEvent::KeyPress, event->key(), event->modifiers(), event->text()));
}

void TNewShape::mousePressEvent(QMouseEvent* event) {
    // The position is relative to the frame, as zoneAt and the Shape handlers expect.
    const QPoint at = event->position().toPoint();
    emit OnMouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TNewShape::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A move reports all the buttons held, whereas press and release report the one button that
    // changed.
    emit OnMouseMove(event->buttons(), event->modifiers(), at.x(), at.y());
}

void TNewShape::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit OnMouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

// ---- the drag window ---------------------------------------------------------------------------------

TAddCursor::TAddCursor(QWidget* parent)
    : TFelForm(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
      Timer(new QTimer(this)) {
    setWindowTitle(QStringLiteral("AddCursor"));
    resize(198, 142);
    Timer->setInterval(50);
    connect(Timer, &QTimer::timeout, this, &TAddCursor::TimerTimer);
    // Covers a release that does come to this window; releases elsewhere reach drop() through the
    // event filter.
    connect(this, &TZLayered::OnMouseUp, this, &TAddCursor::drop);
}

void TAddCursor::drop() {
    // Stopped first, so that no later tick moves the window away from the place of the drop.
    Timer->stop();
    // The object goes where the pointer was let go, even when the window had not caught up with it yet.
    TimerTimer();
    m_result = true;
    hide();
    // There is no loop to end when the drop happens before Execute has set one up.
    if (m_loop)
        m_loop->quit();
}

void TAddCursor::TimerTimer() {
    const QPoint mouse = QCursor::pos();
    // Centres the window on the pointer, 3 pixels to the right. At its first size of 198 by 142, a
    // pointer at 500, 300 puts the corner at 404, 229.
    move(mouse.x() - width() / 2 + 3, mouse.y() - height() / 2);
}

bool TAddCursor::Execute() {
    // Only drop() sets this to true, so a loop that ends in another way makes Execute report that
    // nothing was placed.
    m_result = false;
    TimerTimer();
    show();
    // The button that started the drag keeps the mouse until it is let go, so the release comes to the
    // window of that button, not to this one: a release anywhere drops the object. Other input waits
    // until then, as under a modal window (a modal window would block that very release).
    QCoreApplication::instance()->installEventFilter(this);
    QEventLoop loop;
    // While this pointer is set, eventFilter holds back input. It points to a local variable, so
    // it must be cleared before Execute returns.
    m_loop = &loop;
    // A drop hides the window, so if it is already hidden here the loop must not start: nothing
    // would be left to end it.
    if (isVisible())
        loop.exec();
    m_loop = nullptr;
    QCoreApplication::instance()->removeEventFilter(this);
    Timer->stop();
    hide();
    return m_result;
}

bool TAddCursor::eventFilter(QObject* watched, QEvent* event) {
    // Events for QWindow objects pass, because Qt delivers them on to widgets, where they are
    // caught. Events for this window pass too, so its own release still arrives as OnMouseUp.
    if (!m_loop || !watched->isWidgetType() || watched == this)
        return TFelForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        drop();
        // The release is used up here, so the widget under the pointer does not treat it as the
        // end of a click.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return TFelForm::eventFilter(watched, event);
    }
}

void TAddCursor::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
    // The timer follows the pointer only while the window shows; drop() and the end of Execute
    // stop it.
    Timer->start();
}

void TAddCursor::mouseReleaseEvent(QMouseEvent* event) {
    TFelForm::mouseReleaseEvent(event);
}

// ---- the surface -------------------------------------------------------------------------------------

TCoolBrowser::TCoolBrowser(TXFBrowser* project, QWidget* parent)
    : TFelForm(parent), LeftShape(new THandle(this, Qt::SplitHCursor)), RightShape(new THandle(this, Qt::SplitHCursor)),
      TopShape(new THandle(this, Qt::SplitVCursor)), BottomShape(new THandle(this, Qt::SplitVCursor)),
      WebSpace(new QLabel(this)), m_project(project) {
    setWindowTitle(QStringLiteral("Ostrafel"));
    resize(641, 480);
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(11);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);

    WebSpace->setText(QStringLiteral("Main Web"));
    WebSpace->setAlignment(Qt::AlignCenter);
    WebSpace->setAutoFillBackground(true);
    QPalette palette = WebSpace->palette();
    palette.setColor(QPalette::Window, toQColor(8404992));
    palette.setColor(QPalette::WindowText, QColor(Qt::lightGray));
    WebSpace->setPalette(palette);
    QFont webFont(QStringLiteral("Arial"));
    webFont.setPixelSize(21);
    WebSpace->setFont(webFont);

    // The handles have no mouse code of their own; their presses and moves are read in eventFilter
    // and passed to InnerDown, InnerMove and InnerUp.
    for (QWidget* handle : {LeftShape, RightShape, TopShape, BottomShape})
        handle->installEventFilter(this);
    WebSpace->installEventFilter(this);
    // The surface itself stands for the main dialog and WebSpace for the main web, so both can be
    // selected and looked up like other controls. The two maps mirror each other, and every entry
    // must be added to or removed from both.
    m_controls.insert(m_project->MainDialog(), this);
    m_objects.insert(this, m_project->MainDialog());
    m_controls.insert(m_project->MainWeb(), WebSpace);
    m_objects.insert(WebSpace, m_project->MainWeb());

    // The window's own skin: a press starts a move of the whole design.
    connect(this, &TZLayered::OnMouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                StartMoveItemLayer(button, shift, x, y);
            });
    // Selecting a widget tells the project which object is selected. This is also how a selection
    // made by object, through SelectObjectControl, gets back to the project.
    OnSelectControl = [this](QWidget* control) { m_project->ControlSelected(ObjectOf(control)); };
    OnChangeControl = [this](QWidget* control) { Changed(control); };
    placeHandles();
}

TCoolBrowser::~TCoolBrowser() {
    // Reads the shared pointer directly, since frame() would create a frame merely to let go of
    // it. A frame that already serves another surface is left alone; otherwise its Surface must be
    // cleared, or a key press would be posted to a deleted object.
    if (TNewShape* frame = g_frame) {
        if (frame->Surface == this) {
            frame->Surface = nullptr;
            frame->hide();
            disconnect(frame, nullptr, this, nullptr);
        }
    }
    // Panel windows are children of the surface; they go with it.
}

TNewShape* TCoolBrowser::frame() const {
    return TNewShape::Instance();
}

QRect TCoolBrowser::screenRect(const QWidget* control) const {
    // The geometry of a top-level window is already in screen coordinates.
    if (control->isWindow() || !control->parentWidget())
        return control->geometry();
    // One level is added: the parent is taken to be a window whose own position is on the screen.
    // A button at 10, 20 in a panel at 300, 200 gives 310, 220.
    const QWidget* parent = control->parentWidget();
    return QRect(parent->x() + control->x(), parent->y() + control->y(), control->width(), control->height());
}

void TCoolBrowser::FrameControl(QWidget* control) {
    TNewShape* shape = frame();
    // No control, or a frame that is Held, means no frame on screen; the selection itself is not
    // changed here.
    if (!control || shape->Held) {
        shape->hide();
        return;
    }
    // Grows the control's rectangle by the margin: 100 by 50 at 310, 220 becomes 116 by 66 at 302,
    // 212.
    shape->setGeometry(screenRect(control).adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin));
    if (shape->isHidden())
        shape->show();
}

void TCoolBrowser::SelectControl(QWidget* control) {
    // Set before the callbacks run, so that a handler that reads Selected already sees the new
    // control.
    Selected = control;
    FrameControl(control);
    // A null control clears the selection and hides the frame, but OnSelectControl is not called
    // for it.
    if (!control)
        return;
    if (OnSelectControl)
        OnSelectControl(control);
    // The window that holds the selection takes the keyboard, so that arrow keys, Delete and the
    // clipboard keys arrive there. A window that is not shown is left as it is.
    if (control->isWindow()) {
        if (control->isVisible()) {
            control->activateWindow();
            control->setFocus();
        }
    } else if (QWidget* window = control->window(); window->isVisible()) {
        window->activateWindow();
        window->setFocus();
    }
    // A window that stays on top would otherwise cover the frame around its own control.
    if (control->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        frame()->raise();
}

KRect TCoolBrowser::skinSize() const {
    // The margins cut the skin picture, so its size limits them; without a loaded skin the
    // window's size is used instead.
    const QImage& picture = Skin()->GetBitmap();
    if (!Skin()->FileName().isEmpty() && !picture.isNull())
        return {0, 0, picture.width(), picture.height()};
    return {0, 0, width(), height()};
}

void TCoolBrowser::SetInsets(const KRect& rect) {
    // The limits are applied in a fixed order: the left margin first, then the right one pushed to
    // at least 2 beyond it, then the right one capped. With a width of 641, a left of 0 becomes 1,
    // a right of 0 becomes 3 and a right of 900 becomes 639, the last place where a 2-pixel handle
    // still fits.
    Insets = rect;
    const KRect size = skinSize();
    const int w = size.width(), h = size.height();
    if (Insets.left < 1)
        Insets.left = 1;
    if (Insets.left > w - 2)
        Insets.left = w - 2;
    if (Insets.right - 2 <= Insets.left)
        Insets.right = Insets.left + 2;
    if (Insets.right > w - 2)
        Insets.right = w - 2;
    if (Insets.top < 1)
        Insets.top = 1;
    if (Insets.top > h - 2)
        Insets.top = h - 2;
    if (Insets.bottom - 2 <= Insets.top)
        Insets.bottom = Insets.top + 2;
    if (Insets.bottom > h - 2)
        Insets.bottom = h - 2;
    // The limited values, not those passed in, go into the design, so the object and the handles
    // agree.
    TXFMainDialog* main = m_project->MainDialog();
    main->ILeft = Insets.left;
    main->ITop = Insets.top;
    main->IRight = Insets.right;
    main->IBottom = Insets.bottom;
    placeHandles();
}

void TCoolBrowser::placeHandles() {
    // Each bar spans the whole surface along its margin, so this must run again after a change of
    // the insets or of the surface's size.
    LeftShape->setGeometry(Insets.left, 0, 2, height());
    RightShape->setGeometry(Insets.right, 0, 2, height());
    TopShape->setGeometry(0, Insets.top, width(), 2);
    BottomShape->setGeometry(0, Insets.bottom, width(), 2);
}

void TCoolBrowser::SetHelperColor(KColor color) {
    for (QWidget* handle : {LeftShape, RightShape, TopShape, BottomShape}) {
        // The cast holds because the constructor creates all four handles as THandle.
        static_cast<THandle*>(handle)->Color = toQColor(color);
        handle->update();
    }
}

QWidget* TCoolBrowser::ControlOf(const TXFFel* object) const {
    // Gives null for an object without a widget, and callers rely on that. ObjectOf does the same
    // in the other direction.
    return m_controls.value(object);
}

TXFFel* TCoolBrowser::ObjectOf(const QWidget* control) const {
    return m_objects.value(control);
}

bool TCoolBrowser::isLayered(const QWidget* control) const {
    // The surface counts as layered whatever its object's kind is, so it is never sized through
    // the frame.
    if (control == this)
        return true;
    const TXFFel* object = ObjectOf(control);
    return object && isLayeredKind(object->Kind());
}

bool TCoolBrowser::isPanelControl(const QWidget* control) const {
    // The two web areas are the controls that can be sized on all four sides; zoneAt gives the
    // other sizeable kinds only the left and right edges.
    const TXFFel* object = ObjectOf(control);
    return object && (object->Kind() == XFKind::MainWeb || object->Kind() == XFKind::ToolWeb);
}

void TCoolBrowser::SyncControls() {
    // While this is set, WMMove does not take the move below for one by the user, which would
    // write positions back and drag the panels along.
    m_syncing = true;
    TXFMainDialog* main = m_project->MainDialog();
    // The skin is loaded again only when the file name differs. An empty name keeps the skin that
    // is there.
    if (Skin()->FileName() != main->Bitmap && !main->Bitmap.isEmpty()) {
        Skin()->SetKind(4);
        Skin()->SetInvisibleColor(KColor(main->InvisibleColor));
        SetAlphaThreshold(kSurfaceAlphaThreshold);
        Skin()->SetFileName(main->Bitmap);
        SetShape(fsAlpha);
    }
    // Without a stored size the surface keeps the one it has.
    if (main->SurfaceWidth > 0 && main->SurfaceHeight > 0)
        resize(main->SurfaceWidth, main->SurfaceHeight);
    move(main->Left, main->Top);
    // Comes after the skin is loaded, because SetInsets limits the margins by the size of the skin
    // picture.
    SetInsets({main->ILeft, main->ITop, main->IRight, main->IBottom});
    UpdateControl(m_project->MainWeb());

    // Controls of objects no longer listed (unregistered without being deleted) go too.
    QSet<const TXFFel*> alive;
    for (const auto& entry : m_project->Objects())
        alive.insert(entry.second);
    // Collected first and dropped afterwards: DropControl removes entries from m_controls, which
    // must not happen while that map is being walked.
    QList<const TXFFel*> gone;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        if (!alive.contains(it.key()))
            gone << it.key();
    }
    for (const TXFFel* object : std::as_const(gone))
        DropControl(object);

    // Panels first: their windows hold controls.
    for (const auto& entry : m_project->Objects()) {
        TXFFel* object = entry.second;
        // A panel that already has its window keeps it; UpdateControl brings it up to date further
        // down.
        if (object->Kind() != XFKind::Panel || m_controls.contains(object))
            continue;
        auto* window = new TDesignPanel(this);
        window->installEventFilter(this);
        m_controls.insert(object, window);
        m_objects.insert(window, object);
    }
    for (const auto& entry : m_project->Objects()) {
        TXFFel* object = entry.second;
        switch (object->Kind()) {
        case XFKind::Button:
        case XFKind::Label:
        case XFKind::Edit:
        case XFKind::Image:
        case XFKind::ToolWeb: {
            // An object without a holder, or whose holder has no widget, is placed on the surface
            // itself.
            QWidget* holder = object->Holder() ? ControlOf(object->Holder()) : nullptr;
            if (!holder)
                holder = this;
            QWidget* control = ControlOf(object);
            if (!control) {
                control = new TDesignControl(object, holder);
                control->installEventFilter(this);
                m_controls.insert(object, control);
                m_objects.insert(control, object);
            } else if (control->parentWidget() != holder) {
                // An object that moved to another holder keeps its widget, and so its map entries
                // and its event filter; only the parent changes.
                control->setParent(holder);
            }
            break;
        }
        default:
            break;
        }
    }
    for (const auto& entry : m_project->Objects()) {
        // The main dialog's values were applied at the start of this function and the main web has
        // already had its update.
        if (entry.second != m_project->MainDialog() && entry.second != m_project->MainWeb())
            UpdateControl(entry.second);
    }
    // Stacking: each holder's controls in its order, the last on top, above its other widgets. Those
    // already standing so stay: a raise repaints what the control covers, and raising thousands in turn
    // cost the square of the controls.
    auto stack = [this](const TXFFel* holder) {
        // The widgets in the order they should stand, lowest first. Panels are windows of their
        // own and take no part in the stacking.
        QList<QWidget*> wanted;
        for (const TXFFel* child : holder->Children()) {
            if (QWidget* control = ControlOf(child); control && !control->isWindow())
                wanted << control;
        }
        if (wanted.isEmpty())
            return;
        QObject* parent = wanted.first()->parent();
        const bool oneParent =
            std::all_of(wanted.begin(), wanted.end(), [parent](QWidget* w) { return w->parent() == parent; });
        // The number of controls, counted from the bottom, that already stand correctly. It stays
        // 0 when the controls do not share one parent, and then all are raised.
        qsizetype inOrder = 0;
        if (oneParent && parent) {
            const QSet<QObject*> controls(wanted.begin(), wanted.end());
            bool started = false;
            bool matching = true;
            // Qt keeps the child widgets of a parent in stacking order, lowest first. If A, B, C,
            // D are wanted and A, B, D, C are found, A and B match, D does not, and the count
            // stops at 2.
            for (QObject* child : parent->children()) {
                if (!child->isWidgetType() || static_cast<QWidget*>(child)->isWindow())
                    continue;
                if (!controls.contains(child)) {
                    // Another widget above a control: every control goes above it.
                    if (started) {
                        // A count of 0 makes the loop below raise every control, which lifts them
                        // all over the foreign widget.
                        inOrder = 0;
                        break;
                    }
                    continue;
                }
                // From here on a foreign widget lies above a control; those found earlier lie
                // below them all and do no harm.
                started = true;
                if (matching && inOrder < wanted.size() && child == wanted.at(inOrder))
                    ++inOrder;
                else
                    matching = false;
            }
        }
        // Raising the rest in turn puts each above the one before. In the example C and then D are
        // raised, which gives A, B, C, D.
        for (qsizetype i = inOrder; i < wanted.size(); ++i)
            wanted.at(i)->raise();
    };
    stack(main);
    for (const auto& entry : m_project->Objects()) {
        if (entry.second->Kind() == XFKind::Panel)
            stack(entry.second);
    }
    m_syncing = false;
}

void TCoolBrowser::DropControl(const TXFFel* object) {
    QWidget* control = m_controls.take(object);
    // The surface and its web area are not removed as widgets: they belong to the surface for its
    // whole life.
    if (!control || control == this || control == WebSpace)
        return;
    // With the object forgotten at once, eventFilter ignores whatever still reaches the widget
    // before it is deleted.
    m_objects.remove(control);
    if (Selected == control)
        Selected = nullptr;
    // Its own event (a key in a panel window that is being cut) may still be running: delete later.
    control->hide();
    control->deleteLater();
}

void TCoolBrowser::UpdateControl(TXFFel* object) {
    // An object that has no widget yet is skipped; SyncControls creates one.
    QWidget* control = ControlOf(object);
    if (!control)
        return;
    // Controls whose object keeps a position, a size and the design-time visibility.
    auto place = [control](const auto* o) {
        // The lambda is generic, so one body serves the different object classes that carry these
        // fields. Positions are relative to the holder.
        control->setGeometry(o->Left, o->Top, o->Width, o->Height);
        control->setVisible(o->DesignVis);
        control->update();
    };
    switch (object->Kind()) {
    case XFKind::MainWeb:
        place(static_cast<const TXFMainWeb*>(object));
        break;
    case XFKind::Button:
        place(static_cast<const TXFButton*>(object));
        // The object's View or picture may have changed, so the picture is fetched again after
        // placing.
        static_cast<TDesignControl*>(control)->Refresh();
        break;
    case XFKind::Label:
        place(static_cast<const TXFLabel*>(object));
        break;
    case XFKind::Edit:
        place(static_cast<const TXFEdit*>(object));
        break;
    case XFKind::ToolWeb:
        place(static_cast<const TXFToolWeb*>(object));
        break;
    case XFKind::Image: {
        const auto* image = static_cast<const TXFImage*>(object);
        control->setGeometry(image->Left, image->Top, image->Width, image->Height);
        static_cast<TDesignControl*>(control)->Refresh();
        break;
    }
    case XFKind::Panel: {
        const auto* panel = static_cast<const TXFPanel*>(object);
        auto* window = static_cast<TDesignPanel*>(control);
        // Changing a window flag hides the window; the setVisible call at the end of this case
        // brings it back.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, panel->StayOnTop);
        window->Skin()->SetKind(4);
        window->Skin()->SetInvisibleColor(KColor(panel->InvisibleColor));
        window->SetAlphaThreshold(kSurfaceAlphaThreshold);
        window->Skin()->SetFileName(panel->Bitmap);
        window->SetShape(fsAlpha);
        window->setGeometry(panel->Left, panel->Top, panel->Width, panel->Height);
        // A panel window shows while the surface does, when it is meant to be seen while designing. An
        // "Ignore" panel is designed like any other: only the built program leaves it out.
        window->setVisible(isVisible() && panel->DesignVis);
        break;
    }
    default:
        break;
    }
}

void TCoolBrowser::writeBack(QWidget* control) {
    TXFFel* object = ObjectOf(control);
    if (!object)
        return;
    // Geometry is relative to the parent, or to the screen for a window, which is the form
    // UpdateControl reads back.
    const QRect bounds = control->geometry();
    auto position = [&bounds](auto* o) {
        o->Left = bounds.x();
        o->Top = bounds.y();
    };
    auto all = [&](auto* o) {
        position(o);
        o->Width = bounds.width();
        o->Height = bounds.height();
    };
    switch (object->Kind()) {
    // Only the position is stored here; the surface's size is stored by resizeEvent.
    case XFKind::MainDialog:
        position(static_cast<TXFMainDialog*>(object));
        break;
    case XFKind::Panel:
        // A panel's size is not taken from its window, as panels cannot be sized through the
        // frame.
        position(static_cast<TXFPanel*>(object));
        break;
    case XFKind::Button: // its size follows its picture
        position(static_cast<TXFButton*>(object));
        break;
    case XFKind::MainWeb:
        all(static_cast<TXFMainWeb*>(object));
        break;
    case XFKind::Label:
        all(static_cast<TXFLabel*>(object));
        break;
    case XFKind::Edit:
        all(static_cast<TXFEdit*>(object));
        break;
    case XFKind::Image:
        all(static_cast<TXFImage*>(object));
        break;
    case XFKind::ToolWeb:
        all(static_cast<TXFToolWeb*>(object));
        break;
    default:
        break;
    }
}

void TCoolBrowser::ShowPanels() {
    // Does not ask whether the surface is visible, unlike UpdateControl; showEvent calls it as the
    // surface appears.
    for (const auto& entry : m_project->Objects()) {
        if (entry.second->Kind() == XFKind::Panel) {
            const auto* panel = static_cast<const TXFPanel*>(entry.second);
            if (QWidget* window = ControlOf(panel))
                window->setVisible(panel->DesignVis);
        }
    }
}

void TCoolBrowser::HidePanels() {
    for (const auto& entry : m_project->Objects()) {
        if (entry.second->Kind() == XFKind::Panel) {
            if (QWidget* window = ControlOf(entry.second))
                window->hide();
        }
    }
}

void TCoolBrowser::RefreshSelection() {
    // A hidden surface (during a preview) shows no frame.
    if (isVisible())
        FrameControl(Selected);
}

bool TCoolBrowser::SelectObjectControl(const TXFFel* object) {
    // When the object has no widget, the present selection is left as it was.
    QWidget* control = ControlOf(object);
    if (!control)
        return false;
    SelectControl(control); // comes back through OnSelectControl
    return true;
}

void TCoolBrowser::Visible(bool flag) {
    if (!flag) {
        hide();
        return;
    }
    // Shown before selecting, because SelectControl gives the focus only to a visible window and
    // showEvent ties the frame to this surface.
    show();
    const QList<TXFFel*>& controls = m_project->MainDialog()->Children();
    // The last child is the topmost one in the stacking order; an empty design selects the surface
    // itself.
    SelectControl(controls.isEmpty() ? this : ControlOf(controls.last()));
}

void TCoolBrowser::Changed(QWidget* control) {
    if (OnChange)
        OnChange(control);
}

TCoolBrowser* SurfaceOf(TXFBrowser* project) {
    if (!project->HasSurface()) {
        auto made = std::make_unique<TCoolBrowser>(project);
        // The plain pointer is taken before ownership moves to the project, which keeps the
        // surface from then on.
        TCoolBrowser* surface = made.get();
        project->SetSurface(std::move(made));
        // Run only for a new surface. For one that exists already, the caller syncs after changing
        // the set of objects.
        surface->SyncControls();
        return surface;
    }
    // The designer's projects show on no other surface.
    return static_cast<TCoolBrowser*>(project->Surface());
}

// ---- keys ----------------------------------------------------------------------------------------------

void TCoolBrowser::FormKeyDown(QWidget* sender, int key, Qt::KeyboardModifiers shift) {
    // Arrow keys move the selection one pixel at a time, whatever modifiers are held.
    bool arrow = false;
    if (Selected) {
        QPoint step;
        switch (key) {
        case Qt::Key_Left:
            step = {-1, 0};
            break;
        case Qt::Key_Up:
            step = {0, -1};
            break;
        case Qt::Key_Right:
            step = {1, 0};
            break;
        case Qt::Key_Down:
            step = {0, 1};
            break;
        default:
            break;
        }
        // A null step means the key was not an arrow.
        if (!step.isNull()) {
            arrow = true;
            Selected->move(Selected->pos() + step);
            // The object has to follow the widget, or the next UpdateControl would put the control
            // back.
            writeBack(Selected);
        }
    }
    // The surface and the main web area belong to every design, so they can be moved but not
    // deleted, cut or copied.
    const bool fixed = !Selected || Selected == this || Selected == WebSpace;
    if (key == Qt::Key_Delete && !fixed) {
        if (sender != this) {
            // A panel window may be the one deleted: the key comes back once its own handling is over.
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier));
            return;
        }
        // Reached only with the surface as sender, either directly or through the posted key, so
        // no panel window is still handling its own key event.
        m_project->DeleteSelectedObject();
        Changed(nullptr);
    }
    // The keypad modifier is ignored, but any further one, such as Shift, makes the comparison
    // fail.
    if ((shift & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        if (key == Qt::Key_X && !fixed) {
            // Copied before the delete, which removes the object that the copy is taken from.
            m_project->CopyObject(m_project->CopyBuffer);
            m_project->DeleteSelectedObject();
            Changed(nullptr);
        } else if (key == Qt::Key_C && !fixed) {
            m_project->CopyObject(m_project->CopyBuffer);
        } else if (key == Qt::Key_V && !m_project->CopyBuffer.isEmpty()) {
            // Needs only a filled buffer, so pasting works even with nothing selected.
            m_project->Paste();
            Changed(nullptr);
        }
    }
    if (arrow && Selected) {
        FrameControl(Selected);
        if (OnChangeControl)
            OnChangeControl(sender);
    }
}

void TCoolBrowser::keyPressEvent(QKeyEvent* event) {
    keyDown(this, event);
}

void TCoolBrowser::keyDown(QWidget* sender, QKeyEvent* event) {
    // A delete, cut or paste that the design refuses (a damaged state block) is shown, not thrown
    // through the event loop.
    try {
        FormKeyDown(sender, event->key(), event->modifiers());
    } catch (const KitError& error) {
        platform::ui::msgBox(error.message(), platform::vbCritical);
    }
}

// ---- mouse on controls --------------------------------------------------------------------------------

void TCoolBrowser::pickColor(QWidget* control, int x, int y) {
    // The widget is rendered as it shows, children included, so the colour picked is the one on
    // screen and not one from a picture file.
    const QImage picture = control->grab().toImage();
    KColor colour = 0;
    if (picture.valid(x, y)) {
        const QRgb pixel = picture.pixel(x, y);
        // KColor holds red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412. A
        // point outside the picture leaves 0.
        colour = KColor(qRed(pixel)) | KColor(qGreen(pixel)) << 8 | KColor(qBlue(pixel)) << 16;
    }
    if (OnColorPicked)
        OnColorPicked(control, colour);
    // Picking lasts for one press; the next one selects again.
    m_project->ColorPicking = false;
    Changed(nullptr);
    frame()->update();
}

void TCoolBrowser::pressControl(QWidget* sender, Qt::MouseButtons held, int x, int y, bool layered) {
    auto select = [&] {
        // A layered control is selected anew on each press, so OnSelectControl runs again. Another
        // control is selected only if it was not already, and the frame is hidden first so it does
        // not linger around the old one.
        if (layered) {
            SelectControl(sender);
        } else if (Selected != sender) {
            frame()->hide();
            SelectControl(sender);
        }
    };
    // Callers pass the single button that was pressed, so only one of the two branches runs.
    if (held & Qt::RightButton) {
        select();
        if (OnObjectMenu)
            OnObjectMenu(sender);
        Changed(nullptr);
    }
    if (held & Qt::LeftButton) {
        // The press point within the control, from which ControlMouseMove measures its steps.
        DownX = x;
        DownY = y;
        if (m_project->ColorPicking) {
            pickColor(sender, x, y);
        } else {
            select();
            frame()->SetStayOnTop(true);
        }
    }
}

void TCoolBrowser::ControlMouseDown(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    pressControl(sender, button, x, y, false);
}

void TCoolBrowser::ControlMouseDownLayer(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    pressControl(sender, button, x, y, true);
}

void TCoolBrowser::ControlMouseMove(QWidget* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
    // Only the selected control can be dragged, so a press used to pick a colour moves nothing
    // unless that control was already selected.
    if (!(buttons & Qt::LeftButton) || sender != Selected || !sender)
        return;
    // The coordinates are relative to the control, which moves along with the pointer. Pressed at
    // 10 and now at 14, it moves by 4, and the pointer is back at 10 within it, so the steps do
    // not add up twice.
    sender->move(sender->x() + x - DownX, sender->y() + y - DownY);
    writeBack(sender);
    FrameControl(sender);
    if (OnChangeControl)
        OnChangeControl(sender);
}

void TCoolBrowser::ControlMouseMoveLayer(QWidget* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x,
                                         int y) {
    ControlMouseMove(sender, buttons, shift, x, y);
}

void TCoolBrowser::StartMoveItemLayer(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == Qt::RightButton) {
        frame()->hide();
        SelectControl(this);
    } else if (button == Qt::LeftButton && m_project->ColorPicking) {
        pickColor(this, x, y);
    } else if (button == Qt::LeftButton) {
        frame()->hide();
        SelectControl(this);
        // Offsets must be remembered before the move begins, because WMMove makes the panels
        // follow during it.
        for (const auto& entry : m_project->Objects()) {
            if (entry.second->Kind() == XFKind::Panel) {
                auto* panel = static_cast<TXFPanel*>(entry.second);
                if (panel->FollowsMainWindow())
                    panel->RememberOffset();
            }
        }
        // The window system carries out the drag from here; its steps come back through moveEvent.
        // There is no handle until a native window exists.
        if (QWindow* handle = windowHandle())
            handle->startSystemMove();
    }
}

// ---- sizing through the frame ---------------------------------------------------------------------------

bool TCoolBrowser::sizeable() const {
    return Selected && !isLayered(Selected);
}

quint8 TCoolBrowser::zoneAt(int x, int y) const {
    if (!sizeable())
        return 0;
    const TNewShape* shape = g_frame;
    const int w = shape ? shape->width() : 0, h = shape ? shape->height() : 0;
    // Zones are numbered 1 right, 2 left, 3 top, 4 bottom, 5 top right, 6 top left, 7 bottom
    // right, 8 bottom left, and 0 for none. The sideways zone found here is also the index into
    // the tables below.
    quint8 mode = x < kZone ? 2 : x > w - kZone ? 1 : 0;
    if (isPanelControl(Selected)) {
        // On a frame of 116 by 66, the point 114, 64 first gives 1 for the right edge; 64 lies
        // beyond 62, so bottom[1] makes it 7, the bottom right corner.
        static const quint8 bottom[] = {4, 7, 8}, top[] = {3, 5, 6};
        if (y > h - kZone)
            mode = bottom[mode];
        else if (y < kZone)
            mode = top[mode];
    }
    return mode;
}

void TCoolBrowser::ShapeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    SizeMode = 0;
    if (button != Qt::LeftButton || !sizeable())
        return;
    // The zone is fixed for the whole drag, even if the pointer later leaves it.
    SizeMode = zoneAt(x, y);
    ShapeDownX = x;
    ShapeDownY = y;
}

void TCoolBrowser::ShapeMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
    TNewShape* shape = frame();
    static const Qt::CursorShape cursors[] = {Qt::ArrowCursor,     Qt::SizeHorCursor,   Qt::SizeHorCursor,
                                              Qt::SizeVerCursor,   Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                              Qt::SizeFDiagCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor};
    // Indexed by the zone number, so the order of the array must match zoneAt. This runs without a
    // button held too, to show what a press would do.
    shape->setCursor(cursors[zoneAt(x, y)]);
    if (!(buttons & Qt::LeftButton) || SizeMode == 0 || !Selected)
        return;
    QRect bounds = shape->geometry();
    const int mode = SizeMode;
    // The left edge stays put, so the pointer's position within the frame is the new width.
    if (mode == 1 || mode == 5 || mode == 7)
        bounds.setWidth(x);
    // The right edge must stay put, so the width grows by what the left edge moves. Pressed at 2
    // and now at -8, a width of 116 becomes 126 and the left edge goes 10 to the left.
    if (mode == 2 || mode == 6 || mode == 8) {
        const int width = bounds.width() + ShapeDownX - x;
        bounds.moveLeft(bounds.left() + x - ShapeDownX);
        bounds.setWidth(width);
    }
    // The lower and upper edges work in the same way as the right and left ones.
    if (mode == 4 || mode == 7 || mode == 8)
        bounds.setHeight(y);
    if (mode == 3 || mode == 5 || mode == 6) {
        const int height = bounds.height() + ShapeDownY - y;
        bounds.moveTop(bounds.top() + y - ShapeDownY);
        bounds.setHeight(height);
    }
    // No negative sizes: the frame keeps at least its two margins.
    bounds.setWidth(std::max(bounds.width(), 2 * kFrameMargin));
    bounds.setHeight(std::max(bounds.height(), 2 * kFrameMargin));
    shape->setGeometry(bounds);
    // Undoes FrameControl: the parent's position is taken off and the margin added back. A frame
    // of 116 by 66 at 302, 212 over a panel at 300, 200 gives the control 10, 20 and 100 by 50.
    // The smallest frame gives a control of size 0.
    QPoint origin;
    if (!Selected->isWindow() && Selected->parentWidget())
        origin = Selected->parentWidget()->pos();
    Selected->setGeometry(bounds.x() - origin.x() + kFrameMargin, bounds.y() - origin.y() + kFrameMargin,
                          bounds.width() - 2 * kFrameMargin, bounds.height() - 2 * kFrameMargin);
    writeBack(Selected);
    if (OnChangeControl)
        OnChangeControl(Selected);
}

void TCoolBrowser::ShapeMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    SizeMode = 0;
}

// ---- margin handles -------------------------------------------------------------------------------------

void TCoolBrowser::InnerDown(QWidget* handle, Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton)
        return;
    // The same fields serve the dragging of controls; each press sets them afresh.
    DownX = x;
    DownY = y;
    DraggedHandle = handle;
}

void TCoolBrowser::InnerMove(QWidget* handle, int x, int y) {
    // A move counts only for the handle that was pressed, which also leaves out moves with no
    // button down.
    if (!DraggedHandle || handle != DraggedHandle)
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // Goes through screen coordinates because the handle moves during the drag. With the surface
    // at 200, a handle pressed at 1 and the pointer at 321 on the screen, the new margin is 321 -
    // 200 - 1 = 120.
    const QPoint mouse = handle->mapToGlobal(QPoint(x, y));
    KRect rect = Insets;
    if (handle == LeftShape || handle == RightShape) {
        // No movement across the bar means no change, so no one is notified; a vertical bar
        // ignores vertical movement and the other way round.
        if (x == DownX)
            return;
        (handle == LeftShape ? rect.left : rect.right) = mouse.x() - origin.x() - DownX;
    } else {
        if (y == DownY)
            return;
        (handle == TopShape ? rect.top : rect.bottom) = mouse.y() - origin.y() - DownY;
    }
    // SetInsets limits the value, stores it in the design and moves the handle, so the bar stops
    // at the limits while the pointer goes on.
    SetInsets(rect);
    if (OnChangeControl)
        OnChangeControl(handle);
}

void TCoolBrowser::InnerUp() {
    DraggedHandle = nullptr;
}

// ---- window events ----------------------------------------------------------------------------------------

void TCoolBrowser::WMMove() {
    TXFMainDialog* main = m_project->MainDialog();
    // Moves made by SyncControls are left out, as are those that only confirm the stored position.
    if (!m_syncing && (main->Left != x() || main->Top != y())) {
        main->Left = x();
        main->Top = y();
        for (const auto& entry : m_project->Objects()) {
            if (entry.second->Kind() != XFKind::Panel)
                continue;
            auto* panel = static_cast<TXFPanel*>(entry.second);
            if (!panel->FollowsMainWindow())
                continue;
            // FollowSurface runs after the new surface position is stored; the window then goes to
            // wherever the panel's object says.
            panel->FollowSurface();
            if (QWidget* window = ControlOf(panel))
                window->move(panel->Left, panel->Top);
        }
    }
    // Only a frame already on screen is moved, since FrameControl would bring up a hidden one.
    if (TNewShape* shape = g_frame; shape && shape->isVisible() && Selected)
        FrameControl(Selected);
}

void TCoolBrowser::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
    TNewShape* shape = frame();
    // The frame may drive only one surface at a time, so the former one is disconnected first. The
    // test also keeps a surface that is shown again from connecting twice, which would handle each
    // mouse event twice.
    if (shape->Surface != this) {
        if (shape->Surface)
            disconnect(shape, nullptr, shape->Surface, nullptr);
        shape->Surface = this;
        connect(shape, &TNewShape::OnMouseDown, this, &TCoolBrowser::ShapeMouseDown);
        connect(shape, &TNewShape::OnMouseMove, this, &TCoolBrowser::ShapeMouseMove);
        connect(shape, &TNewShape::OnMouseUp, this, &TCoolBrowser::ShapeMouseUp);
    }
    ShowPanels();
}

void TCoolBrowser::moveEvent(QMoveEvent* event) {
    TFelForm::moveEvent(event);
    WMMove();
}

void TCoolBrowser::resizeEvent(QResizeEvent* event) {
    TFelForm::resizeEvent(event);
    TXFMainDialog* main = m_project->MainDialog();
    // Every change of size is stored in the design, including those made by code.
    main->SurfaceWidth = width();
    main->SurfaceHeight = height();
    placeHandles();
}

bool TCoolBrowser::event(QEvent* event) {
    return TFelForm::event(event);
}

bool TCoolBrowser::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const bool handle = widget == LeftShape || widget == RightShape || widget == TopShape || widget == BottomShape;
    // Widgets no longer in the map, such as those waiting to be deleted, handle their events
    // themselves.
    if (!handle && !m_objects.contains(widget))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: { // a double click must not reach the surface's own skin
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (handle)
            InnerDown(widget, mouse->button(), at.x(), at.y());
        else if (isLayered(widget))
            ControlMouseDownLayer(widget, mouse->button(), mouse->modifiers(), at.x(), at.y());
        else
            ControlMouseDown(widget, mouse->button(), mouse->modifiers(), at.x(), at.y());
        // Swallowing the press keeps the widget's own handler from running and Qt from passing the
        // event up to the parent, where it would start a move of the whole design.
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (handle)
            InnerMove(widget, at.x(), at.y());
        else if (isLayered(widget))
            ControlMouseMoveLayer(widget, mouse->buttons(), mouse->modifiers(), at.x(), at.y());
        else
            ControlMouseMove(widget, mouse->buttons(), mouse->modifiers(), at.x(), at.y());
        return true;
    }
    // Only handles have a drag state to clear; dragging a control ends by itself, as
    // ControlMouseMove checks the held button at each move.
    case QEvent::MouseButtonRelease:
        if (handle)
            InnerUp();
        return true;
    case QEvent::KeyPress:
        // Keys for the surface go to its own keyPressEvent. A panel window is given as sender, so
        // that FormKeyDown can put off a Delete that may destroy it.
        if (widget->isWindow() && widget != this) { // a panel window
            keyDown(widget, static_cast<QKeyEvent*>(event));
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace kit
