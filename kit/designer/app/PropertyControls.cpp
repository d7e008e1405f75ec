/*
 * Implements the input controls of the property pages and the conversions between design colours
 * and fonts and Qt's. The controls know nothing of the project: they report through std::function
 * members, which may be empty. Values set by code go in without a report, so a page can be filled
 * without writing back to the design, while typing, choosing and clicking do report. The text
 * field also keeps the text it can return to, refreshed by SetValue and on gaining focus.
 */
#include "kit/designer/app/PropertyControls.h"

#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace kit {

QColor KColorToQColor(KColor color) {
    return QColor::fromRgb(ColorToRGB(color));
}

KColor QColorToKColor(const QColor& color) {
    // Red goes into the lowest byte, so red 255, green 128, blue 0 gives 0x0080FF.
    return KColor(color.red()) | (KColor(color.green()) << 8) | (KColor(color.blue()) << 16);
}

QFont toQFont(const XFFont& font) {
    QFont made(font.Name);
    // The sign is dropped and 0 becomes 1, because Qt does not accept a pixel size of 0: a height
    // of -13 gives 13 pixels.
    made.setPixelSize(std::max(1, std::abs(font.Height)));
    made.setBold(font.Bold);
    made.setItalic(font.Italic);
    made.setUnderline(font.Underline);
    made.setStrikeOut(font.StrikeOut);
    return made;
}

XFFont fromQFont(const QFont& chosen, const XFFont& present) {
    // Starting from the present font keeps the fields that QFont does not supply here, such as the
    // colour.
    XFFont font = present;
    font.Name = chosen.family();
    // A font chosen by points has no pixel size, so it is converted at 96 dots per inch: 9 points
    // give 9 * 96 / 72 = 12 pixels, stored as -12.
    const int pixels =
        chosen.pixelSize() > 0 ? chosen.pixelSize() : int(std::lround(chosen.pointSizeF() * 96.0 / 72.0));
    font.Height = -std::max(1, pixels);
    font.Bold = chosen.bold();
    font.Italic = chosen.italic();
    font.Underline = chosen.underline();
    font.StrikeOut = chosen.strikeOut();
    return font;
}

namespace {

// Light text on dark backgrounds, dark text on light ones.
void setBackground(QWidget* widget, KColor color) {
    QPalette palette = widget->palette();
    const QColor back = KColorToQColor(color);
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Button, back);
    // Lightness runs from 0 to 255 and is the mean of the largest and smallest channel. The colour
    // 0x804000 has 128, 64 and 0, so its lightness is 64 and it gets white text.
    const QColor text = back.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    // A disabled field keeps its background but must still read as disabled.
    const QColor disabledText = back.lightness() < 128 ? QColor(150, 150, 170) : QColor(128, 128, 128);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    widget->setPalette(palette);
}

} // namespace

// --- TPropertyEdit ---

TPropertyEdit::TPropertyEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    // textEdited is sent for typing but not for setText, which keeps SetValue from running
    // OnChange.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (OnChange)
            OnChange();
    });
}

bool TPropertyEdit::IsValidInteger(const QString& text) const {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok && value >= m_minimum && value <= m_maximum;
}

void TPropertyEdit::SetValue(const QString& text) {
    setText(text);
    m_entered = text;
}

void TPropertyEdit::UndoLastChange() {
    SetValue(m_entered);
}

int TPropertyEdit::IntValue() const {
    return text().trimmed().toInt();
}

void TPropertyEdit::SetBackColor(KColor color) {
    setBackground(this, color);
}

void TPropertyEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A text left broken while another window had the focus is not worth returning to.
    if (!m_integer || IsValidInteger(text()))
        m_entered = text();
}

void TPropertyEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of this window applies: switching to another program or opening a
    // pop-up menu leaves the value as typed.
    QWidget* next = QApplication::focusWidget();
    // Qt has already set the new focus widget when this event arrives. It is null when the focus
    // goes to another program.
    if (next && next != this && next->window() == window() && OnExit)
        OnExit();
}

void TPropertyEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter applies the value but leaves the focus here, so leaving the field later runs
        // OnExit again; a handler has to bear the repeat.
        if (OnExit)
            OnExit();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- TPropertyCombo ---

TPropertyCombo::TPropertyCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, [this] {
        if (OnChange)
            OnChange();
    });
}

void TPropertyCombo::SetItems(const QStringList& items) {
    QStringList entries = items;
    // Sorting happens only here, so SetSorted must come before SetItems. Once sorted, an entry's
    // index no longer matches its place in the list passed in.
    if (m_sorted)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QSignalBlocker blocker(this);
    clear();
    addItems(entries);
    // Qt selects the first entry when an empty list is filled, which would look like a value
    // nobody chose.
    setCurrentIndex(-1);
}

QStringList TPropertyCombo::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

QString TPropertyCombo::Value() const {
    return currentIndex() < 0 ? QString() : currentText();
}

void TPropertyCombo::SelectValue(const QString& text) {
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i) {
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            found = i;
    }
    const QSignalBlocker blocker(this);
    setCurrentIndex(found);
}

void TPropertyCombo::SetBackColor(KColor color) {
    setBackground(this, color);
}

// --- TColorBox ---

TColorBox::TColorBox(QWidget* parent) : QWidget(parent) {}

void TColorBox::SetColor(KColor color) {
    m_color = color;
    update();
}

void TColorBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KColorToQColor(m_color));
    if (m_outline) {
        painter.setPen(Qt::black);
        // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle's size,
        // so it is shrunk by one to stay visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TColorBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (OnMouseDown)
        OnMouseDown(event->button());
}

// --- TPicturePreview ---

TPicturePreview::TPicturePreview(QWidget* parent) : QWidget(parent) {}

void TPicturePreview::SetPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void TPicturePreview::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), m_picture);
}

void TPicturePreview::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
    else
        QWidget::mousePressEvent(event);
}

void TPicturePreview::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the left button pressed and released on the picture; dragging off it before
    // the release cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && OnClick)
        OnClick();
}

void TPicturePreview::mouseDoubleClickEvent(QMouseEvent* event) {
    // Without a handler the base class treats the double click as another press, so its release
    // can count as a second click.
    if (event->button() == Qt::LeftButton && OnDoubleClick)
        OnDoubleClick();
    else
        QWidget::mouseDoubleClickEvent(event);
}

} // namespace kit
