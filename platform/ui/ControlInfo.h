#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

// How a window's controls tell the localisation walk and the window code what they are.
// A control array element keeps its array's name as objectName and its index in the property
// "controlIndex"; a control whose kind is not evident from its Qt class names it in "controlKind"
// ("ListView", "TreeView", "Toolbar", "TabStrip", "SSTab", "StatusBar", "FlexGrid", ...).
namespace platform::ui {

inline constexpr const char* kControlIndexProperty = "controlIndex";
inline constexpr const char* kControlKindProperty = "controlKind";

inline void setControlIndex(QObject* control, int index) { control->setProperty(kControlIndexProperty, index); }

// -1 when the control is not part of a control array.
inline int controlIndex(const QObject* control) {
    const QVariant v = control->property(kControlIndexProperty);
    return v.isValid() ? v.toInt() : -1;
}

inline void setControlKind(QObject* control, const QString& kind) { control->setProperty(kControlKindProperty, kind); }

inline QString declaredControlKind(const QObject* control) {
    return control->property(kControlKindProperty).toString();
}

} // namespace platform::ui
