#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

// How a window's controls tell the localisation walk and the window code what they are.
// A control array element keeps its array's name as objectName and its index in the property
// "controlIndex"; a control whose kind is not evident from its Qt class names it in "controlKind"
// ("ListView", "TreeView", "Toolbar", "TabStrip", "SSTab", "StatusBar", "VSFlexGrid", ...).
namespace platform::ui {

inline constexpr const char* kControlIndexProperty = "controlIndex";
inline constexpr const char* kControlKindProperty = "controlKind";

inline void setControlIndex(QObject* control, int index) {
    control->setProperty(kControlIndexProperty, index);
}

// -1 when the control is not part of a control array.
inline int controlIndex(const QObject* control) {
    const QVariant v = control->property(kControlIndexProperty);
    return v.isValid() ? v.toInt() : -1;
}

inline void setControlKind(QObject* control, const QString& kind) {
    control->setProperty(kControlKindProperty, kind);
}

inline QString declaredControlKind(const QObject* control) {
    return control->property(kControlKindProperty).toString();
}

// A control whose parts carry texts of their own (list-view column headers, toolbar buttons, tabs).
// Each part is addressed by the index the control gives it (1-based for column headers, buttons and
// tab-strip tabs; 0-based for the tabs of a tabbed dialog). The localisation walk reads and sets them.
struct ItemText {
    int index = 0;
    QString caption;
    QString toolTip;
};

class HasItemTexts {
public:
    virtual ~HasItemTexts() = default;
    virtual QList<ItemText> itemTexts() const = 0;
    virtual void setItemCaption(int index, const QString& caption) = 0;
    // Controls whose parts have no tool tips ignore this.
    virtual void setItemToolTip(int index, const QString& toolTip) = 0;
};

} // namespace platform::ui
