/*
 * Lists the named controls of a window and reads or writes their caption, text and tool tip
 * without the caller knowing their Qt classes. listControls() starts a recursive walk that asks
 * two separate questions of a child: whether it gets an entry, and whether its own children are
 * visited. An entry is a snapshot filled by the same getters that callers can use singly. Getters
 * and setters pick the property by trying Qt classes in turn, and a class that matches none is
 * reported as lacking it. A new kind of control therefore needs its branch in the getter and in
 * the matching setter.
 */
#include "platform/ui/ControlWalk.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

namespace platform::ui {

namespace {

// QAction is not a widget, so it is let in by name; QMenu is one and passes the first test. Other
// plain objects, such as layouts and action groups, get no entry even when they have a name.
bool isListed(const QObject* o) {
    if (!o->isWidgetType() && !qobject_cast<const QAction*>(o))
        return false;
    const QString name = o->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Whether the children of o may be controls of the window rather than o's own parts.
bool mayHoldControls(const QObject* o) {
    if (qobject_cast<const QAction*>(o))
        return false;
    if (!o->isWidgetType())
        return true; // action groups and the like hold the actions created on them
    // The parts of such a control are already reported through itemTexts(), so going inside would
    // list them twice. A QTabWidget is the exception because its pages hold controls of the
    // window.
    if (itemTextsOf(o) && !qobject_cast<const QTabWidget*>(o))
        return false;
    // Lists, trees and text areas are scroll areas too, and their children are Qt's own. Only a
    // QScrollArea carries a widget supplied by the window.
    if (qobject_cast<const QAbstractScrollArea*>(o))
        return qobject_cast<const QScrollArea*>(o) != nullptr;
    return !(qobject_cast<const QAbstractButton*>(o) || qobject_cast<const QLabel*>(o) ||
             qobject_cast<const QLineEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
             qobject_cast<const QComboBox*>(o) || qobject_cast<const QTabBar*>(o) ||
             qobject_cast<const QAbstractSlider*>(o) || qobject_cast<const QProgressBar*>(o));
}

// Children in creation order. Showing a page of a stack raises it, which moves it to the end of its
// parent's children, so the pages of a stack (the tabs of a tabbed dialog) are taken in page order.
QObjectList childrenInOrder(const QObject* parent) {
    const auto* stack = qobject_cast<const QStackedWidget*>(parent);
    if (!stack)
        return parent->children();
    // Pages go first in stack order, then whatever else the stack owns, such as its layout. With
    // pages A, B, C and A raised last, children() gives B, C, A after the layout, while this gives
    // A, B, C and then the layout.
    QObjectList pages;
    for (int i = 0; i < stack->count(); ++i)
        pages.append(stack->widget(i));
    for (QObject* child : parent->children()) {
        if (!pages.contains(child))
            pages.append(child);
    }
    return pages;
}

void walk(const QObject* parent, QList<ControlEntry>& out) {
    for (QObject* child : childrenInOrder(parent)) {
        if (isListed(child)) {
            ControlEntry e;
            // Held as a QPointer, so it turns null if the control is deleted while the list is
            // kept; the texts beside it are copies and stay.
            e.control = child;
            e.name = child->objectName();
            e.index = controlIndex(child);
            e.kind = controlKind(child);
            e.caption = controlCaption(child);
            e.text = controlText(child);
            e.toolTip = controlToolTip(child);
            if (const HasItemTexts* items = itemTextsOf(child)) {
                e.hasItems = true;
                e.items = items->itemTexts();
            }
            out.append(e);
        }
        // Asked for unlisted children too: an unnamed panel or the "qt_" viewport of a scroll area
        // gets no entry, yet the named controls inside it must still be found.
        if (mayHoldControls(child))
            walk(child, out);
    }
}

} // namespace

QList<ControlEntry> listControls(const QWidget* window) {
    QList<ControlEntry> out;
    if (window)
        walk(window, out);
    return out;
}

// The declared kind comes first so that a control can override what its class would suggest. The
// casts also match subclasses, so a QListWidget counts as a ListBox and a QTreeWidget as a
// TreeView unless they declare otherwise.
QString controlKind(const QObject* c) {
    const QString declared = declaredControlKind(c);
    if (!declared.isEmpty())
        return declared;
    if (qobject_cast<const QMenu*>(c) || qobject_cast<const QAction*>(c))
        return QStringLiteral("Menu");
    if (qobject_cast<const QCheckBox*>(c))
        return QStringLiteral("CheckBox");
    if (qobject_cast<const QRadioButton*>(c))
        return QStringLiteral("OptionButton");
    if (qobject_cast<const QPushButton*>(c))
        return QStringLiteral("CommandButton");
    if (qobject_cast<const QLabel*>(c))
        return QStringLiteral("Label");
    if (qobject_cast<const QLineEdit*>(c) || qobject_cast<const QTextEdit*>(c) ||
        qobject_cast<const QPlainTextEdit*>(c))
        return QStringLiteral("TextBox");
    if (qobject_cast<const QComboBox*>(c))
        return QStringLiteral("ComboBox");
    if (qobject_cast<const QListView*>(c))
        return QStringLiteral("ListBox");
    if (qobject_cast<const QTreeView*>(c))
        return QStringLiteral("TreeView");
    if (qobject_cast<const QProgressBar*>(c))
        return QStringLiteral("ProgressBar");
    if (qobject_cast<const QDateTimeEdit*>(c))
        return QStringLiteral("DTPicker");
    if (const auto* bar = qobject_cast<const QScrollBar*>(c))
        return bar->orientation() == Qt::Horizontal ? QStringLiteral("HScrollBar") : QStringLiteral("VScrollBar");
    // QFrame and QWidget are compared by exact meta-object, because a cast would also match the
    // many classes derived from them. A subclass declared without Q_OBJECT shares its base's
    // meta-object and so counts as the base.
    const QMetaObject* meta = c->metaObject();
    if (qobject_cast<const QGroupBox*>(c) || meta == &QFrame::staticMetaObject)
        return QStringLiteral("Frame");
    if (meta == &QWidget::staticMetaObject)
        return QStringLiteral("PictureBox");
    return QString::fromLatin1(meta->className());
}

QString resourceKey(const QObject* control) {
    const int index = controlIndex(control);
    // Index 0 is a real array element and gives a key ending in "0"; only a negative index leaves
    // the bare name.
    return index >= 0 ? control->objectName() + QString::number(index) : control->objectName();
}

// A control with a caption that happens to be empty gives an empty string, not std::nullopt. The
// QAbstractButton branch covers push buttons, check boxes, radio buttons and tool buttons alike.
std::optional<QString> controlCaption(const QObject* c) {
    if (const auto* action = qobject_cast<const QAction*>(c))
        return action->isSeparator() ? QStringLiteral("-") : action->text();
    if (const auto* menu = qobject_cast<const QMenu*>(c))
        return menu->title();
    if (const auto* button = qobject_cast<const QAbstractButton*>(c))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(c))
        return label->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(c))
        return group->title();
    return std::nullopt;
}

std::optional<QString> controlText(const QObject* c) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(c))
        return edit->text();
    if (const auto* edit = qobject_cast<const QTextEdit*>(c))
        return edit->toPlainText();
    // toPlainText() turns non-breaking spaces into blanks; typedText() is the one that keeps them.
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(c))
        return edit->toPlainText();
    // A combo box without an edit field has no text of its own here, and setControlText() refuses
    // it in the same way.
    if (const auto* combo = qobject_cast<const QComboBox*>(c); combo && combo->isEditable())
        return combo->currentText();
    return std::nullopt;
}

// Menus and actions are left out, although Qt gives both a tool tip property. The isWidgetType()
// test is also what makes the static_cast below valid.
std::optional<QString> controlToolTip(const QObject* c) {
    if (!c->isWidgetType() || qobject_cast<const QMenu*>(c))
        return std::nullopt;
    return static_cast<const QWidget*>(c)->toolTip();
}

// Tries the same classes in the same order as controlCaption(), so what one can read the other can
// write, apart from separators.
bool setControlCaption(QObject* c, const QString& caption) {
    if (auto* action = qobject_cast<QAction*>(c)) {
        if (action->isSeparator())
            return false;
        action->setText(caption);
    } else if (auto* menu = qobject_cast<QMenu*>(c)) {
        menu->setTitle(caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
        button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(c)) {
        label->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(c)) {
        group->setTitle(caption);
    } else {
        return false;
    }
    return true;
}

bool setControlText(QObject* c, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        edit->setText(text);
    } else if (auto* edit = qobject_cast<QTextEdit*>(c)) {
        // Replacing the whole text this way also clears the undo history of the text area.
        edit->setPlainText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(c)) {
        edit->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->isEditable()) {
        // Changes only the edit field; the entries in the combo box's list stay as they are.
        combo->setEditText(text);
    } else {
        return false;
    }
    return true;
}

bool setControlToolTip(QObject* c, const QString& toolTip) {
    if (!c->isWidgetType() || qobject_cast<QMenu*>(c))
        return false;
    static_cast<QWidget*>(c)->setToolTip(toolTip);
    return true;
}

// HasItemTexts is not a QObject, so the cast goes sideways from the control to its other base
// class, which needs dynamic_cast. A null control gives nullptr.
HasItemTexts* itemTextsOf(QObject* control) {
    return dynamic_cast<HasItemTexts*>(control);
}

const HasItemTexts* itemTextsOf(const QObject* control) {
    return dynamic_cast<const HasItemTexts*>(control);
}

} // namespace platform::ui
