#pragma once

#include "platform/RuntimeError.h"
#include "platform/ui/ControlInfo.h"
#include "platform/ui/Forms.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QWidget>

#include <type_traits>

class QFrame;
class QLabel;
class QPushButton;

// The one kit every window of the suite is built with: controls created with their name, caption and
// control-array index in one call, captioned frames and rules, and placement in twips.
class QAbstractScrollArea;

namespace platform::ui {

using platform::describe;

// ---- Creating controls ---------------------------------------------------------------------------
// A new control of type T in `parent` with `name` as its objectName. `caption` becomes the title of a
// group box, the text of a control that has one (labels, buttons, check boxes, line edits), the plain
// text of a text area; an empty caption leaves the control as it is, and controls without a text take
// none. `index` >= 0 makes the control element `index` of the control array `name`.
template <typename T> T* make(QWidget* parent, const QString& name, const QString& caption = {}, int index = -1) {
    auto* control = new T(parent);
    control->setObjectName(name);
    if (index >= 0)
        setControlIndex(control, index);
    if (caption.isEmpty())
        return control;
    if constexpr (requires { control->setTitle(caption); })
        control->setTitle(caption);
    else if constexpr (requires { control->setText(caption); })
        control->setText(caption);
    else if constexpr (requires { control->setPlainText(caption); })
        control->setPlainText(caption);
    else
        Q_ASSERT_X(false, "platform::ui::make", "the control has no caption");
    return control;
}

// A label whose text wraps at its width.
QLabel* wrappedLabel(QWidget* parent, const QString& name, const QString& caption, int index = -1);

// A push button that Enter never presses by having the focus: only the button a window names its
// default one reacts to Enter.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& toolTip = {},
                    int index = -1);

// Such a button showing one of the style's standard pictures instead of a caption.
QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture,
                           const QString& toolTip = {});

// A frame with a panel border and, when `caption` is not empty, the caption in a label named
// "<name>Caption" at its top edge.
QFrame* captionedFrame(QWidget* parent, const QString& name, const QString& caption = {});

// A notice across the middle of `list`'s visible area, for saying why the list is empty. It follows
// the area's size; its owner shows or hides it after filling the list.
QLabel* emptyNotice(QAbstractScrollArea* list, const QString& name, const QString& text);
// Shows (making it the first time) or hides the notice "lblEmptyNotice" of `list`.
void showEmptyNotice(QAbstractScrollArea* list, const QString& text, bool show);

// A sunken horizontal line.
QFrame* rule(QWidget* parent, const QString& name = {});

// The child control named `name` of type T, or nullptr.
template <typename T> T* child(const QWidget* parent, const QString& name) {
    return parent->findChild<T*>(name);
}

// Sets one colour of a control's palette.
void setColour(QWidget* control, QPalette::ColorRole role, const QColor& colour);

// ---- Placing controls in twips -------------------------------------------------------------------
// Left, top, width and height in twips, each converted to pixels as twipsToPixels() does.
void place(QWidget* control, int left, int top, int width, int height);

// The control at its size hint, with its top left corner at (left, top).
void placeAt(QWidget* control, int left, int top);

// Where a control is, in twips, read back from its pixels.
int twLeft(const QWidget* control);
int twTop(const QWidget* control);
int twWidth(const QWidget* control);
int twHeight(const QWidget* control);
int twRight(const QWidget* control);
int twBottom(const QWidget* control);

// One measure of a control in twips; the others stay. A negative width or height is refused as the
// original's property was: RuntimeError "Invalid property value" (380), and nothing changes.
void setTwLeft(QWidget* control, int twips);
void setTwTop(QWidget* control, int twips);
void setTwWidth(QWidget* control, int twips);
void setTwHeight(QWidget* control, int twips);

} // namespace platform::ui
