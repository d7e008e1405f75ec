#pragma once

#include "kit/designer/XFFel.h"
#include "kit/skin/FelForm.h"

#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

// The controls the property editor's pages are made of: value fields, drop-down lists, colour boxes
// and picture previews. Check marks and push buttons are the skin's own buttons.
namespace kit {

// A single-line value field. Its leave routine runs when the keyboard focus moves to another control
// of the same window, and when Enter is pressed (the key is swallowed). An integer field accepts
// decimal integers within its range; it remembers the text it had when it was entered (or last set),
// so that a text that is no such integer can be taken back.
class TPropertyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPropertyEdit(QWidget* parent = nullptr);

    // Integer fields (top, left, width, height, inset and reload fields) are checked before an apply.
    bool IsInteger() const { return m_integer; }
    void SetInteger(bool integer) { m_integer = integer; }
    // The values an integer field accepts (positions by default; sizes are never negative).
    void SetRange(int minimum, int maximum) {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    static constexpr int kPositionLimit = 32767;
    // True when `text` is a decimal integer within the range.
    bool IsValidInteger(const QString& text) const;

    // Shows `text` as the field's value; the undo step then returns to it.
    void SetValue(const QString& text);
    // Returns the text to what it was when the field was entered or last set.
    void UndoLastChange();
    // The field's text as a decimal integer (0 when it is none).
    int IntValue() const;
    // The background: a colour as the design stores it (0x00BBGGRR).
    void SetBackColor(KColor color);

    std::function<void()> OnExit;
    // Every change of the text made by typing (not by SetValue).
    std::function<void()> OnChange;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_integer = false;
    int m_minimum = -kPositionLimit - 1;
    int m_maximum = kPositionLimit;
    QString m_entered;
};

// A drop-down list that allows only its own entries. Its value is the text of the selected entry, the
// empty text when none is selected.
class TPropertyCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TPropertyCombo(QWidget* parent = nullptr);

    // A sorted list keeps its entries in alphabetical order, whatever order they come in.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted) { m_sorted = sorted; }

    // Replaces the entries (nothing selected afterwards).
    void SetItems(const QStringList& items);
    QStringList Items() const;
    QString Value() const;
    // Selects the entry equal to `text` ignoring case, or nothing when no whole entry matches.
    void SelectValue(const QString& text);
    void SetBackColor(KColor color);

    // A selection made by the user.
    std::function<void()> OnChange;

private:
    bool m_sorted = false;
};

// A filled rectangle whose fill colour is a value; reports presses of any mouse button.
class TColorBox : public QWidget {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);

    KColor Color() const { return m_color; }
    void SetColor(KColor color);
    // Whether the rectangle has a black outline.
    void SetOutline(bool on) { m_outline = on; }

    std::function<void(Qt::MouseButton)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    KColor m_color = 0;
    bool m_outline = true;
};

// A picture shown stretched to the control's size; reports left clicks.
class TPicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit TPicturePreview(QWidget* parent = nullptr);

    const QImage& Picture() const { return m_picture; }
    void SetPicture(const QImage& picture);
    // Frees the image memory (a page background that is not shown).
    void ReleasePicture() { SetPicture(QImage()); }

    std::function<void()> OnClick;
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseDown;
    std::function<void()> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_pressed = false;
};

// The colour a design colour (0x00BBGGRR, or a system colour) shows as.
QColor KColorToQColor(KColor color);
KColor QColorToKColor(const QColor& color);

// A design font as the screen shows it, and back: the design keeps the character height in pixels as a
// negative number; the colour stays the present one's (font dialogs do not choose it).
QFont toQFont(const XFFont& font);
XFFont fromQFont(const QFont& chosen, const XFFont& present);

} // namespace kit
