#pragma once

#include "platform/ui/ControlInfo.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QObject;
class QWidget;

namespace platform::ui {

// One control of a window as the localisation walk sees it. A property the control's kind does not
// have is absent (std::nullopt), which differs from an empty text.
struct ControlEntry {
    QPointer<QObject> control;
    QString name;   // objectName
    int index = -1; // control-array index, -1 outside an array
    QString kind;   // "Menu", "Toolbar", "ListView", "TabStrip", "SSTab", "CommandButton", "TextBox", ...
    std::optional<QString> caption;
    std::optional<QString> text;
    std::optional<QString> toolTip;
    bool hasItems = false; // the control implements HasItemTexts
    QList<ItemText> items; // its parts' texts, when it does
};

// The controls of a window in creation order: depth first over the QObject children, in child order
// (pages of a stack, such as a tabbed dialog's, in page order), every widget and every menu (QMenu or
// QAction) that has an objectName. Raising or lowering a widget moves it in its parent's child order,
// and so in this list. Unnamed objects and Qt's own
// parts (names starting "qt_") are not listed, and the walk does not look inside controls whose
// children are Qt's own parts (buttons, labels, edits, lists, bars) or whose parts are reported as
// items; it does look inside containers, such as the pages of a tabbed dialog. The window itself is
// not listed.
QList<ControlEntry> listControls(const QWidget* window);

// The declared kind (controlKind property) when set, else the kind of the control's Qt class; a class
// without a match gives its Qt class name.
QString controlKind(const QObject* control);

// The name under which the control's texts are kept: its objectName, followed by its control-array
// index in decimal for a member of an array (mnuFileItem with index 2 gives "mnuFileItem2").
QString resourceKey(const QObject* control);

// What the walk reads, one property at a time; std::nullopt when the control's kind lacks it. A menu
// separator's caption is "-".
std::optional<QString> controlCaption(const QObject* control);
std::optional<QString> controlText(const QObject* control);
std::optional<QString> controlToolTip(const QObject* control);

// Setters for the same properties; false (and nothing changed) when the control lacks the property.
// A menu separator keeps being a separator: setting its caption gives false.
bool setControlCaption(QObject* control, const QString& caption);
bool setControlText(QObject* control, const QString& text);
bool setControlToolTip(QObject* control, const QString& toolTip);

// The item texts interface of a control, nullptr when it has none.
HasItemTexts* itemTextsOf(QObject* control);
const HasItemTexts* itemTextsOf(const QObject* control);

} // namespace platform::ui
