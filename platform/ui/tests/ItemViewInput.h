/*
 * Builds Qt input events by hand and sends them synchronously, so a handler's effects are visible
 * when a helper returns. Clicks and typed text are composed from the single mouse and key helpers.
 * A view must be shown and laid out first, because positions come from its current geometry.
 */
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>

// Mouse and keyboard input for the list and tree view tests, delivered through the application's
// event dispatch exactly as the window system's events are.
namespace orvel::test::input {

// The position is in the widget's own coordinates; for an item view pass the viewport, not the
// view.
inline void mouse(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Qt reports the buttons still down after the event, so a release carries none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(position), QPointF(widget->mapToGlobal(position)), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, QPoint position, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    mouse(widget, QEvent::MouseButtonPress, position, button, modifiers);
    mouse(widget, QEvent::MouseButtonRelease, position, button, modifiers);
}

inline void key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Each character becomes a key code plus its text: "a" is sent as key 65 with text "a". Editors
// insert the text, so case survives without a Shift modifier.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        key(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// Where the check box of a cell is drawn, in viewport coordinates.
inline QPoint checkBoxCentre(QAbstractItemView* view, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    // Without this feature flag the style reserves no room for a check box.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.showDecorationSelected = true;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

inline void showAndSettle(QWidget* widget) {
    widget->resize(480, 320);
    widget->show();
    QApplication::processEvents();
}

} // namespace orvel::test::input
