#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace vl {

class ProfileEditorHost;

// What the browser tool windows of the main window draw themselves: the title bar (corner picture,
// stretched bar, title label, help picture and its hidden Help button) and the dark line that follows the
// main window's splitter while it is dragged.
struct ToolTitleBar {
    QLabel* imgCorner = nullptr;
    QLabel* imgTitleBar = nullptr;
    QLabel* lblFormTitle = nullptr;
    QLabel* imgHelp = nullptr;
    QPushButton* cmdHelp = nullptr;
    QFrame* picSpliterViewer = nullptr;
};

// Makes the controls on `window`, which also filters the help picture's clicks.
ToolTitleBar BuildToolTitleBar(QWidget* window, const QString& title);
// Lays the bar out for a window `width` x `height` twips, the splitter line at `splitLeft`, `splitWidth`
// wide; sizes that would come out below zero are zero.
void PlaceToolTitleBar(const ToolTitleBar& bar, int width, int height, int splitLeft, int splitWidth);

// The main window that holds `window`, or nullptr when it stands alone.
ProfileEditorHost* ToolHost(const QWidget* window);

} // namespace vl
