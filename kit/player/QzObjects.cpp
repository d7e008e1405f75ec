/*
 * Builds the widgets of a design and keeps them in step with its text. A line reaches an object's
 * ReadProperty, where a key reader stores the value in the object's fields and names the key, and
 * a switch then applies the field to the widget. Geometry follows later: Place and Finish combine
 * the stored fields with the window's placement sizes. Events of a tool web run its hooks first
 * and then reach the window's labels, address bars and buttons. Actions and hooks may free the
 * object that started them, so the handlers that go on afterwards hold a QPointer to themselves.
 */
#include "kit/player/QzObjects.h"

#include "kit/core/KitUtils.h"
#include "kit/player/QzEvents.h"
#include "kit/player/QzRegistry.h"
#include "kit/player/XFBuilder.h"
#include "kit/skin/KGraphic.h"
#include "kit/skin/PlayerWave.h"
#include "platform/web/WebBrowser.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace kit {

namespace {

// The window a button or an edit stands on: the player window for the main window object, a panel's
// window for a panel; anything else gives none.
QWidget* ButtonHolder(TXFBuilder* window, const QString& name) {
    TQzFel* object = window->FindObject(name);
    // The null test keeps an unknown name from comparing equal to a main dialog that is not there.
    if (object && object == window->MainDialog())
        return window;
    if (auto* panel = qobject_cast<TQzPanel*>(object))
        return panel->PanelWindow();
    return nullptr;
}

void ApplyFont(QWidget* control, const XFFont& font) {
    if (!control)
        return;
    QFont f(font.Name);
    // The height may carry either sign: -13 and 13 both give 13 pixels. Zero leaves the default
    // size, as Qt takes only pixel sizes above zero.
    if (font.Height != 0)
        f.setPixelSize(std::abs(font.Height));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.StrikeOut);
    control->setFont(f);
    QPalette palette = control->palette();
    const QColor colour = QColor::fromRgb(ColorToRGB(KColor(font.Color)));
    // Labels draw with WindowText and edits with Text, so both roles get the colour.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    control->setPalette(palette);
}

} // namespace

// ---- shared keys ---------------------------------------------------------------------------------

TQzControlFel::TQzControlFel(TXFBuilder* window, QObject* owner) : TQzFel(window, owner) {
    Visible = false;
}

// Handles the keys that controls have in common and returns the key it dealt with. None tells the
// caller to try the line against its own keys; the panel also uses the returned Top and Left to
// move at once.
XFKey TQzControlFel::ReadSharedProperty(const QString& key, const QString& value, int mode) {
    const XFRead read = ReadControlKey(key, value);
    switch (read.Key) {
    case XFKey::Name:
        // A name counts only while the structure is read; a "Name" line in a state neither renames
        // nor registers the object again.
        if (mode == kQzStructure) {
            SetName(value);
            Window()->RegisterObject(value, this);
        }
        break;
    case XFKey::Parent:
        // Where a control stands is its kind's own affair.
        return XFKey::None;
    case XFKey::Alignment:
        m_anchors = AnchorsFromAlignment(Alignment);
        break;
    case XFKey::ZOrder:
        if (QWidget* control = Control())
            Window()->ZOrderer().Add(control, read.Number);
        break;
    case XFKey::Visible:
        applyVisible();
        break;
    default:
        break;
    }
    return read.Key;
}

// Brings the widget in line with the Visible field. It is called again whenever the parent
// changes, since the parent decides whether a visible control may really show.
void TQzControlFel::applyVisible() {
    QWidget* control = Control();
    if (!control)
        return;
    // A control without a parent would be a window of its own.
    control->setVisible(Visible && control->parentWidget());
}

void TQzControlFel::placeOnParent(const QString& name, int mode) {
    if (mode != kQzStructure)
        return;
    QWidget* parent = Window()->FindParentControl(name);
    // A control named as its own parent gets none, because a widget cannot be its own child;
    // applyVisible then keeps it hidden.
    setParentControl(parent == Control() ? nullptr : parent);
}

void TQzControlFel::setParentControl(QWidget* parent) {
    QWidget* control = Control();
    if (!control)
        return;
    // Qt hides a widget when its parent changes, so the visibility has to be applied again
    // afterwards.
    control->setParent(parent);
    applyVisible();
}

// ---- TQzMainDialog -------------------------------------------------------------------------------

TQzMainDialog::TQzMainDialog(TXFBuilder* window, QObject* owner) : TQzFel(window, owner) {}

// "Position" acts at the moment its line is read, with the Left, Top, Width and Height known by
// then; the order of the lines in the design therefore counts.
void TQzMainDialog::ReadProperty(const QString& line, int mode) {
    Q_UNUSED(mode);
    TXFBuilder* window = Window();
    switch (ReadMainDialogKey(GetKey(line), GetValue(line))) {
    case XFKey::InvisibleColor:
        window->Skin()->SetInvisibleColor(KColor(InvisibleColor));
        break;
    case XFKey::Position:
        if (Position == QLatin1String("Like Designed")) {
            window->move(Left, Top);
        } else if (Position == QLatin1String("Screencenter")) {
            const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                // Centred at the size the window will show with: the design's, once it is known.
                const QSize size = Width > 0 && Height > 0 ? QSize(Width, Height) : window->size();
                const QRect area = screen->availableGeometry();
                // For an available area of 1920 by 1040 at the origin the centre is (959, 519); a
                // window of 800 by 600 then goes to (559, 219).
                window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
            }
        } else if (Position == QLatin1String("Upper Left")) {
            window->move(0, 0);
        } else if (Position == QLatin1String("Maximized")) {
            window->move(0, 0);
            // The flag is added to the present state, so other state bits stay set.
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        }
        break;
    default:
        break;
    }
}

// ---- TQzMainWeb ----------------------------------------------------------------------------------

TQzMainWeb::TQzMainWeb(TXFBuilder* window, QObject* owner)
    : TQzFel(window, owner), m_hooks(std::make_unique<TQzHooks>(window)) {}

TQzMainWeb::~TQzMainWeb() = default;

platform::web::WebBrowser* TQzMainWeb::View() const {
    return Window()->Web();
}

bool TQzMainWeb::ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode) {
    return XFReadHooksBlock(lines, index, *m_hooks, mode);
}

void TQzMainWeb::ReadProperty(const QString& line, int mode) {
    Q_UNUSED(mode);
    TXFBuilder* window = Window();
    const XFRead read = ReadMainWebKey(GetKey(line), GetValue(line));
    switch (read.Key) {
    case XFKey::ZOrder:
        window->ZOrderer().Add(window->WebPanel(), read.Number);
        break;
    case XFKey::Visible:
        window->WebPanel()->setVisible(Visible);
        break;
    case XFKey::ScrollBars:
        window->Web()->SetScrollBars(ScrollBars);
        break;
    default:
        break;
    }
}

void TQzMainWeb::Place() {
    const QzSizes s = Window()->PlacementSizes();
    // The whole difference goes into the size and the corner stays put: with Width 600, W 1000 and
    // SW 800 the panel becomes 800 wide. The floor of zero keeps a small window from giving a
    // negative size.
    Window()->WebPanel()->setGeometry(Left, Top, std::max(0, Width + s.W - s.SW), std::max(0, Height + s.H - s.SH));
}

// ---- TQzButton -----------------------------------------------------------------------------------

TQzButton::TQzButton(TXFBuilder* window, QObject* owner)
    : TQzControlFel(window, owner), m_button(new TFelButton(nullptr)), m_wave(new TPlayerWave(this)) {
    m_button->hide();
    // A button is as large as its picture, and one without a picture shows nothing: made without a holder
    // it would otherwise keep a window's default size and paint and buffer that much.
    m_button->resize(0, 0);
    // The window paints beneath its buttons too, and each button then replaces those pixels with its own:
    // the same picture, but Qt need not keep, for every opaque button while it paints, the window's area
    // less all the buttons above it (for thousands of buttons, thousands of regions of thousands of holes).
    m_button->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_button->Skin()->SetUseInsets(false);
    m_wave->SetAsync(true);
    // The click and the press are both connected, and m_onMouseDown picks the one that acts, so an
    // action runs once for a press and its release.
    connect(m_button, &TZLayered::OnClick, this, [this] {
        if (!m_onMouseDown)
            Click();
    });
    connect(m_button, &TZLayered::OnMouseDown, this, [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        if (m_onMouseDown)
            MouseDown();
    });
}

TQzButton::~TQzButton() {
    // The widget belongs to its holder once it has a parent and may be gone already; the guarded
    // pointer is then null and the delete does nothing.
    delete m_button.data();
}

QWidget* TQzButton::Control() const {
    return m_button;
}

void TQzButton::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    // A shown control that moves makes its window work out what every control stacked above it covers:
    // a button is shown only once Finish has placed it, so that a state of many buttons is not quadratic.
    m_awaitingPlace = mode == kQzState;
    // After a normal read of a state the flag stays set until Finish clears it. When the read
    // throws, Finish cannot be counted on, so the flag is taken back here and the button shows or
    // hides as its Visible field says.
    try {
        TQzControlFel::ReadObject(lines, index, mode);
    } catch (...) {
        m_awaitingPlace = false;
        applyVisible();
        throw;
    }
    // Moving and sizing start on the press, as the window system's loops need; the rest on the click.
    m_onMouseDown =
        m_action && (m_action->Command == QLatin1String("Resize") || m_action->Command == QLatin1String("Move"));
}

bool TQzButton::ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode) {
    if (lines.at(index) != QLatin1String("Object=Action"))
        return false;
    // A later action block replaces the earlier action. The action gets no QObject owner, because
    // the unique pointer already frees it.
    m_action = std::make_unique<TQzAction>(Window());
    m_action->ReadObject(lines, index, mode);
    return true;
}

void TQzButton::ReadProperty(const QString& line, int mode) {
    const QString key = GetKey(line);
    const QString value = GetValue(line);
    if (ReadSharedProperty(key, value, mode) != XFKey::None)
        return;
    TXFBuilder* window = Window();
    if (key == QLatin1String("Parent")) {
        // A button keeps its holder for life: a "Parent" line in a state is taken as read but
        // changes nothing.
        if (mode == kQzStructure)
            setParentControl(ButtonHolder(window, value));
        return;
    }
    switch (ReadButtonKey(key, value)) {
    case XFKey::Mask:
        m_button->SetImageNormal(window->ResolveDesignPath(Mask));
        break;
    case XFKey::Touched:
        m_button->SetImageOver(window->ResolveDesignPath(Touched));
        break;
    case XFKey::Pressed:
        m_button->SetImagePressed(window->ResolveDesignPath(Pressed));
        break;
    case XFKey::Disabled:
        m_button->SetImageDisabled(window->ResolveDesignPath(Disabled));
        break;
    case XFKey::InvisibleColor:
        m_button->Skin()->SetInvisibleColor(KColor(InvisibleColor));
        break;
    case XFKey::Sound:
        m_wave->SetWaveName(window->ResolveDesignPath(Sound));
        window->CheckDesignFile(m_wave->WaveName(), QStringLiteral("button sound"));
        break;
    case XFKey::Hint:
        m_button->setToolTip(Hint);
        break;
    default:
        break;
    }
}

void TQzButton::Click() {
    // The action may close the window, which frees this button: keep what the sound needs first.
    QPointer<TQzButton> alive(this);
    if (m_action)
        m_action->Execute();
    if (alive && Sound != kNoSound)
        m_wave->Play();
}

// Runs for "Move" and "Resize" only. The sound comes before the action here, so that it does not
// wait for the moving or sizing to end, and nothing reads the button after Execute, which is why
// Click's guard is absent.
void TQzButton::MouseDown() {
    if (Sound != kNoSound)
        m_wave->Play();
    if (m_action)
        m_action->Execute();
}

// Completes the button after its lines are read: it prepares the picture and its shape, then
// places the button, and only then lets it show. The last two steps must stay in this order, or a
// state of many buttons moves shown widgets.
void TQzButton::Finish() {
    m_button->Skin()->SetKind(4);
    m_button->SetAlphaThreshold(100);
    m_button->SetShape(fsAlpha);
    // This also switches on a button that EnableHistoryButtons had disabled; it stays on until the
    // next such call.
    m_button->setEnabled(true);
    m_button->ShowState(0);
    m_button->update();
    const QzSizes s = Window()->PlacementSizes();
    const bool onWindow = m_button->parentWidget() == Window();
    // Only a button directly on the player window follows its size; on a panel both offsets are
    // zero.
    const int dx = onWindow ? s.W - s.SW : 0;
    const int dy = onWindow ? s.H - s.SH : 0;
    // With Left 700, W 1000 and SW 800, a button without the left anchor goes to 900, and one with
    // it stays at 700. A button moves but is never stretched here.
    m_button->move(m_anchors.Left ? Left : Left + dx, m_anchors.Top ? Top : Top + dy);
    m_awaitingPlace = false;
    applyVisible();
}

// While the place is awaited only showing is held back; a "Visible" line that hides the button
// takes effect at once.
void TQzButton::applyVisible() {
    if (!m_awaitingPlace || !Visible)
        TQzControlFel::applyVisible();
}

// ---- TQzLabel ------------------------------------------------------------------------------------

TQzLabel::TQzLabel(TXFBuilder* window, QObject* owner) : TQzControlFel(window, owner), m_label(new QLabel) {
    m_label->hide();
}

TQzLabel::~TQzLabel() {
    delete m_label.data();
}

QWidget* TQzLabel::Control() const {
    return m_label;
}

void TQzLabel::ReadProperty(const QString& line, int mode) {
    const QString key = GetKey(line);
    const QString value = GetValue(line);
    if (ReadSharedProperty(key, value, mode) != XFKey::None)
        return;
    if (key == QLatin1String("Parent")) {
        placeOnParent(value, mode);
        return;
    }
    switch (ReadLabelKey(key, value)) {
    case XFKey::Font:
        ApplyFont(m_label, Font);
        break;
    case XFKey::Height:
        // The height is applied here and not in Place, which reads it back from the widget and so
        // must not be relied on to set it.
        m_label->resize(m_label->width(), Height);
        break;
    case XFKey::Color: {
        QPalette palette = m_label->palette();
        // The colour is seen only while the label fills its background, which the "Transparent"
        // key decides.
        palette.setColor(QPalette::Window, QColor::fromRgb(ColorToRGB(KColor(Color))));
        m_label->setPalette(palette);
        break;
    }
    case XFKey::Transparent:
        m_label->setAutoFillBackground(!Transparent);
        break;
    case XFKey::Style:
        // Any other style is its own first caption: a label of style "Status" reads "Status" until
        // another text is set.
        if (Style != QLatin1String("Custom Text"))
            m_label->setText(Style);
        break;
    case XFKey::Text:
        // The text reaches the label only if "Custom Text" is the style at this moment, so the
        // "Style" line has to come before the "Text" line.
        if (Style == QLatin1String("Custom Text"))
            m_label->setText(Text);
        break;
    default:
        break;
    }
}

// On the player window the label may stretch sideways by its anchors but only moves vertically,
// keeping its height. On any other parent it takes the design's rectangle unchanged.
void TQzLabel::Place() {
    if (m_label->parentWidget() == Window()) {
        const QzSizes s = Window()->PlacementSizes();
        const QzSpan h = PlaceSpan(Left, Width, m_anchors.Left, m_anchors.Right, s.W, s.SW, s.DW);
        const int top = m_anchors.Top ? Top : Top + s.H - s.SH;
        m_label->setGeometry(h.Pos, top, std::max(0, h.Extent), m_label->height());
    } else {
        m_label->setGeometry(Left, Top, std::max(0, Width), m_label->height());
    }
}

// ---- TQzEdit -------------------------------------------------------------------------------------

TQzEdit::TQzEdit(TXFBuilder* window, QObject* owner) : TQzControlFel(window, owner) {}

TQzEdit::~TQzEdit() {
    delete m_comboBox.data();
    delete m_lineEdit.data();
}

// At most one of the two widgets exists, and neither does until makeControl has met a style it
// knows. Callers have to expect null.
QWidget* TQzEdit::Control() const {
    if (m_comboBox)
        return m_comboBox;
    return m_lineEdit;
}

QLineEdit* TQzEdit::LineEdit() const {
    if (m_comboBox)
        return m_comboBox->lineEdit();
    return m_lineEdit;
}

QString TQzEdit::Text() const {
    QLineEdit* line = LineEdit();
    return line ? line->text() : QString();
}

void TQzEdit::SetText(const QString& text) {
    if (QLineEdit* line = LineEdit())
        line->setText(text);
}

platform::web::WebBrowser* TQzEdit::TargetView() const {
    if (!m_comboBox)
        return nullptr;
    // The target is looked up by name at every use and not kept as a pointer, so it may be
    // registered after this edit or replaced later.
    TQzFel* object = Window()->FindObject(m_targetName);
    if (!object)
        return nullptr;
    if (object == Window()->MainWeb())
        return Window()->Web();
    if (auto* toolWeb = qobject_cast<TQzToolWeb*>(object))
        return toolWeb->View();
    return nullptr;
}

// Makes the widget that the style asks for, once: later "Style" lines find a control and change
// nothing here. A style that fits neither branch leaves the edit without a widget.
void TQzEdit::makeControl(const QString& style) {
    if (Control())
        return;
    if (style == QLatin1String("Simple") || style == QLatin1String("Registry Buffered")) {
        m_lineEdit = new QLineEdit;
        m_lineEdit->hide();
        m_lineEdit->setFrame(false);
        if (style == QLatin1String("Registry Buffered")) {
            // Loading comes before the connections, so putting the kept text in does not save it
            // straight back. The text is filed under the object's name, so the "Name" line must
            // already have been read.
            LoadFromRegistry();
            connect(m_lineEdit, &QLineEdit::editingFinished, this, &TQzEdit::SaveToRegistry);
            connect(m_lineEdit, &QLineEdit::textChanged, this, &TQzEdit::SaveToRegistry);
            connect(m_lineEdit, &QLineEdit::returnPressed, this, &TQzEdit::SaveToRegistry);
        }
    } else if (style.contains(QLatin1String("Addressbar"))) {
        m_comboBox = new QComboBox;
        m_comboBox->hide();
        m_comboBox->setEditable(true);
        m_comboBox->setInsertPolicy(QComboBox::NoInsert);
        m_comboBox->setMaxCount(25);
        // "Addressbar" has 10 letters and one separator follows, so "Addressbar Main Web" gives
        // "Main Web". The count runs from the start of the style.
        m_targetName = style.mid(11);
        connect(m_comboBox, &QComboBox::activated, this,
                [this](int index) { navigateTarget(m_comboBox->itemText(index)); });
        // Choosing an entry and pressing Enter on typed text take the same way to the target view.
        connect(m_comboBox->lineEdit(), &QLineEdit::returnPressed, this, [this] { navigateTarget(Text()); });
    }
}

void TQzEdit::LoadFromRegistry() {
    if (!m_lineEdit)
        return;
    // Without a kept text the edit stays as it was made.
    if (const std::optional<QString> text = LoadEditText(Name()))
        m_lineEdit->setText(*text);
}

void TQzEdit::SaveToRegistry() {
    if (!m_lineEdit)
        return;
    QString error;
    // A failed save is only logged; the edit keeps working with its present text.
    if (!SaveEditText(Name(), m_lineEdit->text(), &error))
        qWarning().noquote() << "The text of" << Name() << "was not kept:" << error;
}

void TQzEdit::navigateTarget(const QString& url) {
    if (platform::web::WebBrowser* view = TargetView())
        view->Navigate(url);
}

// Shows the address in an address bar and puts a new one at the head of its list. An address
// already shown returns early, which leaves the cursor where the user has it.
void TQzEdit::ShowAddress(const QString& url) {
    if (!m_comboBox || Text() == url)
        return;
    if (m_comboBox->findText(url) < 0)
        m_comboBox->insertItem(0, url);
    SetText(url);
    // The beginning of an address says more than its end.
    LineEdit()->setCursorPosition(0);
}

void TQzEdit::ReadProperty(const QString& line, int mode) {
    const QString key = GetKey(line);
    const QString value = GetValue(line);
    if (ReadSharedProperty(key, value, mode) != XFKey::None)
        return;
    if (key == QLatin1String("Parent")) {
        if (mode == kQzStructure) {
            // The holder is remembered because the widget may not exist yet: it is made by the
            // "Style" line, which then puts it on m_holder.
            m_holder = ButtonHolder(Window(), value);
            setParentControl(m_holder);
        }
        return;
    }
    if (key == QLatin1String("Height")) {
        // The height is only stored; Place applies it.
        Height = XFStrToInt(value);
        return;
    }
    switch (ReadEditKey(key, value)) {
    case XFKey::Style: {
        const bool made = !Control();
        makeControl(Style);
        // Only a widget made by this very line needs its parent set; one that existed before
        // already has it.
        if (made && Control())
            setParentControl(m_holder);
        // A "Font" line read before the widget existed had nothing to act on, so the stored font
        // is applied again here.
        ApplyFont(Control(), Font);
        break;
    }
    case XFKey::Font:
        ApplyFont(Control(), Font);
        break;
    case XFKey::ThreeD:
        if (m_comboBox)
            m_comboBox->setFrame(ThreeD);
        else if (m_lineEdit)
            m_lineEdit->setFrame(ThreeD);
        break;
    default:
        break;
    }
}

void TQzEdit::Place() {
    QWidget* control = Control();
    if (!control)
        return;
    const QzSizes s = Window()->PlacementSizes();
    const QzSpan h = PlaceSpan(Left, Width, m_anchors.Left, m_anchors.Right, s.W, s.SW, s.DW);
    const int top = m_anchors.Top ? Top : Top + s.H - s.SH;
    // An address bar without its frame is laid out beyond its design rectangle by 3 pixels at the
    // left, top and bottom and by 19 at the right: a span at 10 with extent 200 becomes position 7
    // and width 222.
    if (m_comboBox && !ThreeD)
        control->setGeometry(h.Pos - 3, top - 3, std::max(0, h.Extent + 22), std::max(0, Height + 6));
    else
        control->setGeometry(h.Pos, top, std::max(0, h.Extent), std::max(0, Height));
}

// ---- TQzPanel ------------------------------------------------------------------------------------

TQzPanel::TQzPanel(TXFBuilder* window, QObject* owner)
    : TQzControlFel(window, owner), m_panel(new TFelForm(nullptr)), m_timer(new QTimer(this)) {
    m_panel->setObjectName(NewUniqueName());
    m_panel->Skin()->SetUseInsets(false);
    m_panel->installEventFilter(this);
    // The timer is only set up here; PanelShow starts it, and only for a "Menu" panel.
    m_timer->setInterval(30);
    connect(m_timer, &QTimer::timeout, this, &TQzPanel::TimerTimer);
    connect(m_panel, &TZLayered::OnMouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { MovePanelLayer(button); });
}

TQzPanel::~TQzPanel() {
    // The filter goes first: the window's own destructor still sends events, and the panel must not
    // look at a window that is half gone.
    if (TFelForm* panel = m_panel.data()) {
        panel->removeEventFilter(this);
        delete panel;
    }
}

QWidget* TQzPanel::Control() const {
    return m_panel;
}

bool TQzPanel::eventFilter(QObject* watched, QEvent* event) {
    // The type first: a window being destroyed is never shown, and its pointer is read only then.
    if (event->type() == QEvent::Show && watched == m_panel.data())
        PanelShow();
    // The event is passed on after PanelShow, so the filter watches the panel without swallowing
    // its show event.
    return TQzControlFel::eventFilter(watched, event);
}

// For these styles Left and Top are offsets tied to the player window; for the others they are
// screen positions.
bool TQzPanel::FollowsWindow() const {
    return Style == QLatin1String("Relative") || Style == QLatin1String("Menu");
}

void TQzPanel::ReadProperty(const QString& line, int mode) {
    const QString key = GetKey(line);
    const QString value = GetValue(line);
    TXFBuilder* window = Window();
    const TQzMainDialog* dialog = window->MainDialog();
    // "Top" and "Left" are kept as for every control, and place the panel by its style.
    switch (ReadSharedProperty(key, value, mode)) {
    case XFKey::Top:
        // The panel keeps its designed distance from the dialog: with Top 150, a window at y 300
        // and OTop 100 it goes to 350. Anchors play no part here; Place takes them into account.
        if (FollowsWindow())
            m_panel->move(m_panel->x(), Top + window->y() - dialog->OTop);
        else if (window->ApplyFreePanelTop())
            m_panel->move(m_panel->x(), Top);
        return;
    case XFKey::Left:
        m_panel->move(FollowsWindow() ? Left + window->x() - dialog->OLeft : Left, m_panel->y());
        return;
    case XFKey::None:
        break;
    default:
        return;
    }
    switch (ReadPanelKey(key, value)) {
    case XFKey::Bitmap: {
        const QString file = window->ResolveDesignPath(Bitmap);
        window->CheckDesignFile(file, QStringLiteral("panel picture"));
        m_panel->Skin()->SetFileName(file);
        const QImage picture = MediaCache().GetBitmap(file);
        // The panel is exactly as large as its picture, so a new picture sizes it at once.
        m_panel->resize(picture.size());
        break;
    }
    case XFKey::Style:
        applyStyle();
        break;
    case XFKey::InvisibleColor:
        m_panel->Skin()->SetInvisibleColor(KColor(InvisibleColor));
        break;
    default:
        break;
    }
}

void TQzPanel::applyStyle() {
    // Every style but plain "Free" (and those without a special role) keeps the panel above other windows.
    const bool onTop = (Style.contains(QLatin1String("Free")) && Style != QLatin1String("Free")) ||
                       Style == QLatin1String("Relative") || Style == QLatin1String("Menu");
    // Nothing to change means nothing to rebuild: setting a window flag hides a shown window in
    // Qt, which is also why the panel is shown again below.
    if (m_panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool shown = m_panel->isVisible();
    m_panel->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown)
        m_panel->show();
}

void TQzPanel::ApplyVisible() {
    // Panels are windows of their own: they show with the player window, not before.
    m_panel->setVisible(Visible && Window()->isVisible());
}

void TQzPanel::Finish() {
    m_panel->Skin()->SetKind(4);
    m_panel->SetAlphaThreshold(100);
    m_panel->SetShape(fsAlpha);
    const QImage picture = MediaCache().GetBitmap(Window()->ResolveDesignPath(Bitmap));
    m_panel->resize(picture.size());
    // Other panels stay where their own "Top" and "Left" lines put them.
    if (FollowsWindow())
        Place();
}

// Works out the screen position of a panel that follows the player window. With the window at x
// 300, Left 700, no left anchor, W 1000, SW 800 and OLeft 100 the panel goes to 1100. The style is
// not tested here, so a call for a free panel would tie it to the window.
void TQzPanel::Place() {
    const TXFBuilder* window = Window();
    const TQzMainDialog* dialog = window->MainDialog();
    const QzSizes s = window->PlacementSizes();
    const int left = window->x() + Left + (m_anchors.Left ? 0 : s.W - s.SW) - dialog->OLeft;
    const int top = window->y() + Top + (m_anchors.Top ? 0 : s.H - s.SH) - dialog->OTop;
    m_panel->move(left, top);
}

void TQzPanel::PanelShow() {
    if (Style == QLatin1String("Menu"))
        m_timer->start();
}

void TQzPanel::TimerTimer() {
    // Both the frame and the cursor are in screen coordinates. The check runs every 30 ms from the
    // moment the menu shows, so a menu that opens away from the pointer closes at the first tick.
    if (!m_panel->frameGeometry().contains(QCursor::pos())) {
        m_timer->stop();
        m_panel->hide();
    }
}

void TQzPanel::MovePanelLayer(Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    // A left press on any "Free" style drags the panel itself, while on a "Relative" one it drags
    // the player window. A "Menu" panel does not move.
    if (Style.contains(QLatin1String("Free"))) {
        // A widget has no window handle until its native window exists.
        if (QWindow* handle = m_panel->windowHandle())
            handle->startSystemMove();
    } else if (Style == QLatin1String("Relative")) {
        Window()->StartWindowMove();
    }
}

// ---- TQzToolWeb ----------------------------------------------------------------------------------

TQzToolWeb::TQzToolWeb(TXFBuilder* window, QObject* owner)
    : TQzControlFel(window, owner), m_view(TXFBuilder::CreateBrowser(nullptr)),
      m_hooks(std::make_unique<TQzHooks>(window)), m_reload(new QTimer(this)) {
    m_view->hide();
    // The view is the context of the connection, so the timer stops reaching the lambda once the
    // view is gone.
    connect(m_reload, &QTimer::timeout, m_view, [this] {
        if (m_view)
            m_view->Refresh();
    });
    using platform::web::WebBrowser;
    connect(m_view, &WebBrowser::BeforeNavigate2, this, &TQzToolWeb::WebBeforeNavigate2);
    connect(m_view, &WebBrowser::TitleChange, this, &TQzToolWeb::WebTitleChange);
    connect(m_view, &WebBrowser::StatusTextChange, this, &TQzToolWeb::WebStatusTextChange);
    connect(m_view, &WebBrowser::CommandStateChange, this, &TQzToolWeb::WebCommandStateChange);
    // A tool web opens no other windows.
    connect(m_view, &WebBrowser::NewWindow2, this, [](bool* cancel, WebBrowser**) { *cancel = true; });
}

TQzToolWeb::~TQzToolWeb() {
    delete m_view.data();
}

QWidget* TQzToolWeb::Control() const {
    return m_view;
}

bool TQzToolWeb::ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode) {
    return XFReadHooksBlock(lines, index, *m_hooks, mode);
}

void TQzToolWeb::ReadProperty(const QString& line, int mode) {
    const QString key = GetKey(line);
    const QString value = GetValue(line);
    if (ReadSharedProperty(key, value, mode) != XFKey::None)
        return;
    if (key == QLatin1String("Parent")) {
        placeOnParent(value, mode);
        return;
    }
    switch (ReadToolWebKey(key, value)) {
    case XFKey::Reload:
        // The value is in seconds: 5 gives 5000 ms. Starting a running timer sets the new interval
        // and begins the wait afresh; zero or less ends the reloading.
        if (Reload > 0)
            m_reload->start(Reload * 1000);
        else
            m_reload->stop();
        break;
    case XFKey::ScrollBars:
        m_view->SetScrollBars(ScrollBars);
        break;
    default:
        break;
    }
}

// On the player window the view can stretch both ways, each axis by its own pair of anchors; on
// another parent it takes the design's rectangle.
void TQzToolWeb::Place() {
    if (m_view->parentWidget() == Window()) {
        const QzSizes s = Window()->PlacementSizes();
        const QzSpan h = PlaceSpan(Left, Width, m_anchors.Left, m_anchors.Right, s.W, s.SW, s.DW);
        const QzSpan v = PlaceSpan(Top, Height, m_anchors.Top, m_anchors.Bottom, s.H, s.SH, s.DH);
        m_view->setGeometry(h.Pos, v.Pos, std::max(0, h.Extent), std::max(0, v.Extent));
    } else {
        m_view->setGeometry(Left, Top, std::max(0, Width), std::max(0, Height));
    }
}

void TQzToolWeb::NavigateStartpage(const QString& url) {
    // Set before the call, so that a navigation event raised while Navigate still runs already
    // finds it.
    m_firstNavigation = true;
    m_view->Navigate(url);
}

// Decides what becomes of a navigation, in a fixed order: the hooks may cancel it, then forwarding
// may send it to the main web, and only an address this view will load reaches the address bars.
void TQzToolWeb::WebBeforeNavigate2(const QString& url, bool* cancel) {
    QPointer<TQzToolWeb> alive(this);
    RunUrlHooks(m_hooks.get(), url, cancel);
    // `alive` is tested before anything of the object is read, since a hook may have freed it. A
    // navigation that a hook cancels returns here and leaves m_firstNavigation as it was.
    if (!alive || *cancel)
        return;
    // With Forward on, the start page still loads in this view; later addresses open in the main
    // web and are cancelled here.
    if (Forward && !m_firstNavigation) {
        Window()->Web()->Navigate(url);
        *cancel = true;
    }
    m_firstNavigation = false;
    if (*cancel)
        return;
    for (TQzEdit* edit : Window()->Edits())
        if (edit->IsAddressBar() && edit->TargetView() == m_view)
            edit->ShowAddress(url);
}

void TQzToolWeb::WebTitleChange(const QString& text) {
    if (text == LastTitle)
        return;
    // Stored before the hooks run, so the same title reported again during a hook is dropped by
    // the test above and does not fire the hooks a second time.
    LastTitle = text;
    QPointer<TQzToolWeb> alive(this);
    RunTitleHooks(m_hooks.get(), text);
    if (alive)
        Window()->ShowTitle(text);
}

void TQzToolWeb::WebStatusTextChange(const QString& text) {
    if (text == LastStatus)
        return;
    // A silent text is remembered too, so its repeat is dropped like any other.
    LastStatus = text;
    QPointer<TQzToolWeb> alive(this);
    const bool silent = RunStatusHooks(m_hooks.get(), text);
    // The hooks have run by now whatever the outcome; silence holds back only the display of the
    // text.
    if (alive && !silent)
        Window()->ShowStatus(text);
}

void TQzToolWeb::WebCommandStateChange(int command, bool enable) {
    // The tool web's own name is the target, so only buttons whose action names this view change.
    EnableHistoryButtons(Window(), Name(), command, enable);
}

} // namespace kit
