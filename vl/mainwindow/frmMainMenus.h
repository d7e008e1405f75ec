#pragma once

#include <QMap>
#include <QString>

class QAction;
class QMenu;
class QPoint;

namespace platform::ui {
class ToolbarImages;
}

namespace vl {

class AddInMenu;
class frmMain;

// The main window's menu bar, the tree's popup menu, the toolbar's buttons, help and the add-in menu:
// the commands and which of them are enabled. The actions are kept as control arrays by index.
class MainMenuController {
public:
    // Builds the menus into the window's menu bar and the buttons into its toolbar.
    explicit MainMenuController(frmMain& window);
    MainMenuController(const MainMenuController&) = delete;
    MainMenuController& operator=(const MainMenuController&) = delete;

    // Enables the commands for the tree's current row, the current profile and the active child.
    void UpdateUI();
    // The Engine menu and the Save button follow the profile editor being the active child.
    void UpdateEngineItemsMenuUI();
    QString GetAddIns();
    void LoadAddIns(const QString& codes);

    // The commands, as the menus, the toolbar, the tree and the start page run them.
    void mnuFileItem_Click(int index);
    void ToolbarMain_ButtonClick(const QString& key);
    void cmdHelp_Click();
    void popupFileMenu();
    void popupEngineMenu(const QPoint& globalPos);

    QMap<int, QAction*> mnuFileItem;
    QMap<int, QAction*> mnuFileImportItem;
    QMap<int, QAction*> mnuFilePopupItems;
    QMap<int, QAction*> mnuEngineItems;
    QMap<int, QAction*> mnuEngineItemsSorting;
    QMap<int, QAction*> mnuKeywordItems;
    QMap<int, QAction*> mnuToolsItems;
    QMap<int, QAction*> mnuAddInsItems;
    QMap<int, QAction*> mnuHelpItems;

private:
    void buildMenus();
    void buildToolbar();
    void mnuFileImportItem_Click(int index);
    void mnuEngineItems_Click(int index);
    void mnuEngineItemsSorting_Click(int index);
    void mnuKeywordItems_Click(int index);
    void mnuToolsItems_Click(int index);
    void mnuHelpItems_Click(int index);
    void startScheduler();
    void openDomainManager();

    frmMain& m_window;
    QMenu* mnuFilePopup = nullptr;
    QMenu* mnuEngine = nullptr;
    AddInMenu* m_addInMenu = nullptr;
    platform::ui::ToolbarImages* imgSmallIcons = nullptr;
    platform::ui::ToolbarImages* imgIconDisable = nullptr;
};

} // namespace vl
