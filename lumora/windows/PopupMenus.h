#pragma once

#include <QPoint>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// The main window's pop-up menus, built anew each time they are shown with their items enabled, greyed
// and checked from the current state. A chosen item becomes a command; what the menu was opened for stays
// in the window's PopupContext for the command to read.
namespace lumora {

class MainWindow;

// The item menu's kind when no line of the email pane is under the pointer.
inline constexpr int kNoItemKind = -1;

// Each item carries its command as the action's data (an int); separators carry none.
void Menus_FillFieldMenu(QMenu& menu, MainWindow& window);
void Menus_FillEditMenu(QMenu& menu, MainWindow& window);
// Remembers the mark and fills the six suggestion slots from the dictionary.
void Menus_FillSpellingMenu(QMenu& menu, MainWindow& window, int markIndex);
// `kind` 9000, 9001, 9002, 32773 or -1 with the line's parameter; remembers the item and its kind.
void Menus_FillItemMenu(QMenu& menu, MainWindow& window, int kind, int index);
void Menus_FillTrayMenu(QMenu& menu);

// Runs `menu` at the screen point, owned by `owner`: the command of the chosen item, 0 when none.
int Menus_Track(QMenu& menu, QWidget* owner, const QPoint& screenPoint);

// Shown at a point of the main window's client area; the chosen command goes to the main window.
void Menus_ShowFieldMenu(MainWindow& window, const QPoint& clientPoint);
void Menus_ShowEditMenu(MainWindow& window, const QPoint& clientPoint);
void Menus_ShowSpellingMenu(MainWindow& window, const QPoint& clientPoint, int markIndex);
void Menus_ShowItemMenu(MainWindow& window, const QPoint& clientPoint, int kind, int index);
// The item menu for another window (the view-all list): its command is returned, not sent.
int Menus_TrackItemMenu(MainWindow& window, QWidget* owner, const QPoint& screenPoint, int kind, int index);
void Menus_ShowTrayMenu(MainWindow& window, const QPoint& screenPoint);

// The conversation's name in the item menu: the subject less a leading "RE: " style prefix (only when
// the subject is longer than the prefix), cut to 30 units.
QString Menus_ConversationText(const QString& subject);

// Tests replace the tracking of every pop-up menu: the tracker gets the filled menu and the screen point
// and answers with the action chosen (null for none). An empty function restores real tracking.
using MenuTracker = std::function<QAction*(QMenu& menu, const QPoint& screenPoint)>;
void Menus_SetTracker(MenuTracker tracker);

} // namespace lumora
