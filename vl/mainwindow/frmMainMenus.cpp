// The menus, the tree's popup menu, the toolbar, help and the add-in menu.
#include "vl/mainwindow/frmMainMenus.h"
#include "vl/mainwindow/frmAddIns.h"
#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainTree.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WindowActivation.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/frmAbout.h"
#include "vl/foundation/frmPreference.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"
#include "vl/projects/frmDomainManager.h"
#include "vl/projects/frmFTPClient.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <exception>

namespace vl {

using namespace platform;
using namespace platform::ui;

namespace {

using platform::describe;

// Adds the control-array items of a menu; "-" makes a separator.
void addItems(QMenu* menu, QMap<int, QAction*>& items, const QString& arrayName,
              const QList<QPair<int, QString>>& captions, const std::function<void(int)>& handler) {
    // The index is the identity of an item: it goes to the handler, into the action and into the
    // map as key. Several calls can fill one map, as the File menu does with 1 to 11 and 13 to 17.
    // Without a handler the entries are left unconnected.
    for (const auto& [index, caption] : captions) {
        QAction* action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
        action->setObjectName(arrayName);
        setControlIndex(action, index);
        // The lambda holds its own copies of handler and index, since both are gone once this
        // function returns. The menu as context object ends the connection when it is destroyed.
        if (handler && caption != QLatin1String("-"))
            QObject::connect(action, &QAction::triggered, menu, [handler, index] { handler(index); });
        items.insert(index, action);
    }
}

} // namespace

// The window's menu bar, its toolbar and its grid have to be usable by now: the menus go into the
// first, the buttons into the second, and the commands read the third.
MainMenuController::MainMenuController(frmMain& window) : m_window(window) {
    buildMenus();
    buildToolbar();
}

// popup() returns at once; the chosen command arrives later through the action's triggered signal.
void MainMenuController::popupFileMenu() {
    mnuFilePopup->popup(QCursor::pos());
}

void MainMenuController::popupEngineMenu(const QPoint& globalPos) {
    mnuEngine->popup(globalPos);
}

// The numbers given here are used again by the click handlers and by UpdateUI(), so renumbering an
// item means changing all these places. Looking up a number that was never added would make QMap
// insert a null action, and the call on it would crash.
void MainMenuController::buildMenus() {
    QMenuBar* bar = m_window.menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QMenu* import = new QMenu(QStringLiteral("&Import"), &m_window);
    import->setObjectName(QStringLiteral("mnuFileImport"));
    // Serves both the File menu and the tree's popup menu. An entry of the popup must therefore
    // have the number of the same command in the File menu: 2 removes a project in both, though
    // the captions differ.
    const auto fileHandler = [this](int index) { mnuFileItem_Click(index); };
    addItems(file, mnuFileItem, QStringLiteral("mnuFileItem"),
             {{1, "&New Project"},
              {2, "&Delete Project"},
              {3, "-"},
              {4, "&Show Website Profile"},
              {5, "New &Website Profile"},
              {6, "De&lete Website Profile"},
              {7, "-"},
              {8, "&Rename"},
              {9, "So&rt Project"},
              {10, "-"},
              {11, "Domain &Manager"}},
             fileHandler);
    // The Import submenu brings its own action, so number 12 is assigned by hand. It is added
    // between the two addItems() calls because a menu shows its entries in the order of their
    // adding.
    QAction* importItem = file->addMenu(import);
    importItem->setObjectName(QStringLiteral("mnuFileItem"));
    setControlIndex(importItem, 12);
    mnuFileItem.insert(12, importItem);
    addItems(file, mnuFileItem, QStringLiteral("mnuFileItem"),
             {{13, "-"}, {14, "&Update Engine Data"}, {15, "&Configuration"}, {16, "-"}, {17, "&Exit"}}, fileHandler);
    addItems(import, mnuFileImportItem, QStringLiteral("mnuFileImportItem"),
             {{1, "Previous versions Pro&ject"}, {2, "Previous Versions Pro&file"}, {3, "-"}, {4, "&Web Form Data"}},
             [this](int index) { mnuFileImportItem_Click(index); });

    // Belongs to the window but not to the menu bar, so it appears only when popupFileMenu() opens
    // it.
    mnuFilePopup = new QMenu(&m_window);
    mnuFilePopup->setObjectName(QStringLiteral("mnuFilePopup"));
    addItems(mnuFilePopup, mnuFilePopupItems, QStringLiteral("mnuFilePopupItems"),
             {{1, "New &Project"},
              {2, "&Remove Project"},
              {3, "-"},
              {4, "&Open Web Site Profile"},
              {5, "New &Web Site Profile"},
              {6, "Re&move Web Site Profile"},
              {7, "-"},
              {8, "Re&name"},
              {9, "&Sort Project"}},
             fileHandler);
    // Hidden rather than left out, which keeps the numbers of the popup equal to those of the File
    // menu.
    mnuFilePopupItems[4]->setVisible(false);

    mnuEngine = bar->addMenu(QStringLiteral("&Engine"));
    mnuEngine->setObjectName(QStringLiteral("mnuEngine"));
    addItems(mnuEngine, mnuEngineItems, QStringLiteral("mnuEngineItems"),
             {{1, "&Save Selected Engines to file"},
              {2, "&Load Selected Engines from file"},
              {3, "-"},
              {4, "Load &Major Engines"},
              {5, "Select &Engines by Type or Country"},
              {6, "-"},
              {7, "Select Highlighted Engines"},
              {8, "Deselect Highlighted Engines"},
              {9, "-"},
              {10, "&Export Engine List"},
              {11, "-"}},
             [this](int index) { mnuEngineItems_Click(index); });
    QMenu* sorting = new QMenu(QStringLiteral("Sorting"), &m_window);
    sorting->setObjectName(QStringLiteral("mnuEngineItemsSortingMenu"));
    // As with Import, the submenu's action is numbered by hand. Number 12 lies outside the range
    // that mnuEngineItems_Click() accepts; the two sorting entries have their own handler.
    QAction* sortingItem = mnuEngine->addMenu(sorting);
    sortingItem->setObjectName(QStringLiteral("mnuEngineItems"));
    setControlIndex(sortingItem, 12);
    mnuEngineItems.insert(12, sortingItem);
    addItems(sorting, mnuEngineItemsSorting, QStringLiteral("mnuEngineItemsSorting"),
             {{1, "By Major Engines"}, {2, "By Selected Engines"}},
             [this](int index) { mnuEngineItemsSorting_Click(index); });

    QMenu* keywords = bar->addMenu(QStringLiteral("&Keywords"));
    keywords->setObjectName(QStringLiteral("mnuKeyword"));
    addItems(keywords, mnuKeywordItems, QStringLiteral("mnuKeywordItems"),
             {{1, "Keyword &Library"}, {2, "Keyword &Builder"}}, [this](int index) { mnuKeywordItems_Click(index); });

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    addItems(tools, mnuToolsItems, QStringLiteral("mnuToolsItems"),
             {{1, "Web Site &Optimizer"},
              {2, "Web &Ranking"},
              {3, "&Page Creator"},
              {4, "&Meta Tag Editor"},
              {5, "Site &Statistic"},
              {6, "-"},
              {7, "&Link Popularity"},
              {8, "Web Searc&h"},
              {9, "&FTP Upload Client"},
              {10, "-"},
              {11, "&Engine Builder"}},
             [this](int index) { mnuToolsItems_Click(index); });

    QMenu* addIns = bar->addMenu(QStringLiteral("&Add-Ins"));
    addIns->setObjectName(QStringLiteral("mnuAddIns"));
    addItems(addIns, mnuAddInsItems, QStringLiteral("mnuAddInsItems"),
             {{1, "&Add-Ins Manager"},
              {2, "-"},
              {3, "Orvel Web &Ranking"},
              {4, "Orvel Tollspire Zuzozevod &Advanced"},
              {5, "Orvel Tollspire Zuzozevod &Overture"},
              {6, "Orvel &Devo Zedovazu"}},
             nullptr);
    // The hidden entries are still handed to the add-in menu together with the first one.
    // QMap::values() returns them sorted by key, so their order there follows the numbers 1 to 6.
    for (int index = 2; index <= 6; ++index)
        mnuAddInsItems[index]->setVisible(false);
    // The add-in menu runs its own entries.
    m_addInMenu = new AddInMenu(mnuAddInsItems.values(), &m_window);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addItems(help, mnuHelpItems, QStringLiteral("mnuHelpItems"),
             {{1, "&Contents"},
              {2, "-"},
              {3, "&Orvel Software on the Web"},
              {4, "Software &Update"},
              {5, "&Technical Support"},
              {6, "-"},
              {7, "&About Orvel Submission"}},
             [this](int index) { mnuHelpItems_Click(index); });
}

void MainMenuController::buildToolbar() {
    // The key is what ToolbarMain_ButtonClick() compares, while the image is a name in the two
    // image lists, and neither has to equal the caption. The button captioned "Page" has the key
    // "PageGenerator" and the image "PageCreator".
    struct Button {
        const char* caption;
        const char* key;
        const char* toolTip;
        const char* image;
        QStyle::StandardPixmap picture;
    };
    static const Button buttons[] = {
        {"Project", "NewProject", "Add a new Project folder", "Project", QStyle::SP_FileDialogNewFolder},
        {"Profile", "Website", "Create a new Web Site Profile", "Profile", QStyle::SP_FileIcon},
        {"Save", "Save", "Save project or web site profile details", "Save", QStyle::SP_DialogSaveButton},
        {"Submit", "AutoSubmit", "Auto-submission", "Submit", QStyle::SP_ArrowForward},
        {"Manual", "ManualSubmit", "Manual submission", "Manual", QStyle::SP_ArrowRight},
        {"Optimizer", "Optimizer", "Optimize your web site for higher ranking", "Optimizer",
         QStyle::SP_FileDialogDetailedView},
        {"Ranking", "Ranking", "Web Ranking - Check your web site ranking", "Ranking", QStyle::SP_ArrowUp},
        {"Meta Tag", "MetaTag", "Meta Tag Editor - create or modify the meta tags of your web page", "MetaTag",
         QStyle::SP_FileDialogContentsView},
        {"Page", "PageGenerator", "Doorway Page Creator - create doorway pages", "PageCreator",
         QStyle::SP_FileDialogListView},
        {"Stats", "Stats", "SiteStats - Track web site traffic statistic", "Stats", QStyle::SP_ComputerIcon},
        {"Schedule", "Scheduler", "Scheduler - submit your web site automatically at a specified time interval",
         "Scheduler", QStyle::SP_BrowserReload},
        {"Tutorial", "Tutorial", "Tutorial and Tips on how to use the program", "Tutorial",
         QStyle::SP_DialogHelpButton},
    };
    imgSmallIcons = new ToolbarImages(&m_window);
    imgIconDisable = new ToolbarImages(&m_window);
    // Both lists are attached while still empty and filled in the loop below, where an icon enters
    // them before the button that names it is added.
    m_window.ToolbarMain->setImageList(imgSmallIcons);
    m_window.ToolbarMain->setDisabledImageList(imgIconDisable);
    for (const Button& button : buttons) {
        const QIcon icon = m_window.style()->standardIcon(button.picture);
        imgSmallIcons->add(QString::fromLatin1(button.image), icon.pixmap(16, 16));
        // The greyed picture goes under the same name as the normal one, so a button needs just
        // one image name for both states.
        imgIconDisable->add(QString::fromLatin1(button.image), icon.pixmap(16, 16, QIcon::Disabled));
        m_window.ToolbarMain->addButton(QString::fromLatin1(button.key), QString::fromLatin1(button.caption),
                                        QString::fromLatin1(button.toolTip), QString::fromLatin1(button.image));
    }
    // The connection lasts as long as the window and the toolbar do, and the lambda calls into
    // this controller, which therefore has to live as long as they do.
    QObject::connect(m_window.ToolbarMain, &Toolbar::buttonClick, &m_window,
                     [this](const QString& key) { ToolbarMain_ButtonClick(key); });
}

// ---- Menu commands ---------------------------------------------------------------------------------

void MainMenuController::mnuFileItem_Click(int index) {
    // Commands run from a signal handler, and Qt does not support exceptions passing through its
    // event loop. A failure is therefore logged here and goes no further.
    try {
        switch (index) {
        case 1:
            m_window.tree().EditWebItem(1);
            break;
        // Both numbers lead to the same call, so the index does not tell a project from a profile.
        // UpdateUI() keeps them apart by enabling 2 while a project is selected and 6 while a
        // profile is.
        case 2:
        case 6:
            m_window.tree().RemoveWebProject();
            break;
        case 4:
            m_window.Profile();
            break;
        case 5:
            m_window.tree().EditWebItem(2);
            break;
        case 8:
            // Rename stays enabled in UpdateUI() whatever is selected, so the check sits here:
            // without a row, or on a row that carries no project name, the command does nothing.
            if (m_window.grdTree->row() >= 0 &&
                !m_window.grdTree->rowData(m_window.grdTree->row()).toString().isEmpty())
                m_window.tree().EditWebItem(3);
            break;
        case 9:
            // Sorting has no routine of its own; the tree is populated again.
            m_window.tree().PopulateTree();
            break;
        case 11:
            openDomainManager();
            break;
        // If the update window is a QDialog, showSingle() returns after it is closed, and the
        // engine data are reloaded only then. The reload reaches the window in front alone, and
        // only if it is one of the two tools named below.
        case 14: {
            m_window.showSingle(QStringLiteral("frmUpdateEngines"), true);
            QWidget* active = m_window.ActiveChild();
            // Needed before the comparisons: ToolForm() gives null for a tool that is not open,
            // which would equal a null active child.
            if (!active)
                break;
            if (active == m_window.ToolForm(QStringLiteral("frmZevIdidide")) ||
                active == m_window.ToolForm(QStringLiteral("frmSearch")))
                if (auto* tool = dynamic_cast<ProfileForm*>(active))
                    tool->ReloadEngineData();
            break;
        }
        case 15: {
            frmPreference dialog(&m_window);
            dialog.showModal();
            break;
        }
        case 17:
            // A request only: the window's close event can still refuse it.
            m_window.close();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WriteErrorLog("mnuFileItem_Click_Error: " + describe(e));
    }
}

void MainMenuController::openDomainManager() {
    frmDomainManager dialog(&m_window);
    dialog.SetAddMode();
    dialog.exec();
}

// Number 3 is the separator and has no branch. The two imports through Import() differ just in the
// name they pass.
void MainMenuController::mnuFileImportItem_Click(int index) {
    if (index == 1)
        m_window.tree().CovertPreviousProjects();
    else if (index == 2)
        m_window.tree().Import(QStringLiteral("Profile"));
    else if (index == 4)
        m_window.tree().Import(QStringLiteral("WebForm"));
}

void MainMenuController::mnuEngineItems_Click(int index) {
    // The file and selection-dialog commands need the editor in front; the list commands (7 to 11, which
    // stay enabled) act on the editor's lists wherever it is, as long as it holds a profile.
    ProfileEditorForm* editor = m_window.ProfileEditor();
    if (index < 1 || index > 11 || !editor || !editor->Profile())
        return;
    // With the Optimizer in front, item 4 ends here, while item 7 goes on to the editor behind it.
    // UpdateEngineItemsMenuUI() disables the same commands, so the two have to be changed
    // together.
    if (index <= 6 && !m_window.isProfileEditorActive())
        return;
    editor->EngineMenuItemClick(index);
}

// The editor need not be in front, just as for the list commands above; it only has to hold a
// profile.
void MainMenuController::mnuEngineItemsSorting_Click(int index) {
    ProfileEditorForm* editor = m_window.ProfileEditor();
    if (editor && editor->Profile())
        editor->EngineItemsSortingClick(index);
}

void MainMenuController::mnuKeywordItems_Click(int index) {
    if (index == 1)
        m_window.showSingle(QStringLiteral("frmKeywordLibrary"), false);
    else if (index == 2)
        m_window.showSingle(QStringLiteral("frmKeywordBuilder"), true);
}

// openTool() puts a window into the child area and gives it the current profile, whereas
// showSingle() opens a separate window that is kept and reused. Items 1 to 5 need a profile, and
// UpdateUI() enables them accordingly. The separators 6 and 10 have no case.
void MainMenuController::mnuToolsItems_Click(int index) {
    switch (index) {
    case 1:
        m_window.openTool(QStringLiteral("frmOptimizer"));
        break;
    case 2:
        m_window.openTool(QStringLiteral("frmZevIdidide"));
        break;
    case 3:
        m_window.openTool(QStringLiteral("frmPageCreater"));
        break;
    case 4:
        m_window.openTool(QStringLiteral("frmMetatag"));
        break;
    case 5:
        m_window.openTool(QStringLiteral("frmSiteStats"));
        break;
    case 7:
        m_window.showSingle(QStringLiteral("frmLinkPopularity"), false);
        break;
    case 8:
        m_window.openTool(QStringLiteral("frmSearch"));
        break;
    case 9: {
        // The upload window lists this window's projects and profiles. Its making may show a box (its folder
        // gone), during which the program's end may unload the windows' list: it goes into the list once made.
        const QString name = QStringLiteral("frmFTPClient");
        // With a factory registered for the name, nothing is made here and showSingle() makes the
        // window through CreateForm(). Otherwise it finds the one just inserted. A window that
        // still exists is not made again.
        if (!m_window.m_forms.value(name) && !HasFormFactory(name))
            m_window.m_forms.insert(name, new frmFTPClient(m_window.grdTree));
        m_window.showSingle(name, false);
        break;
    }
    case 11:
        m_window.showSingle(QStringLiteral("frmEngineBuilder"), false);
        break;
    default:
        break;
    }
}

void MainMenuController::mnuHelpItems_Click(int index) {
    try {
        switch (index) {
        case 1: {
            // The folder is set only while it is empty, so one that is already set stays. It has
            // to be known before Help::exists() is asked.
            if (Help::folder().isEmpty())
                Help::setProgramFolder(ProgramFolder());
            if (Help::exists()) {
                Help::showContents();
            } else {
                // The path appears twice: built into the default text, and as an argument for a
                // text that message() finds under "Msg109".
                const QString path = Help::topicPath(0);
                msgBox(m_window.message(
                           QStringLiteral("Msg109"),
                           "Help file '" + path +
                               "' is missing or could not be found. Please re-install the full installation file "
                               "and try again.",
                           {path}),
                       vbInformation, QStringLiteral("Help"), 0, &m_window);
            }
            break;
        }
        case 3:
            // An empty address is filled with the default in the register object itself, so later
            // readers of DealerURL() get it as well, not just this call.
            if (g_oRegister().DealerURL().isEmpty())
                g_oRegister().setDealerURL(QString::fromLatin1(clsRegister::kDefaultDealerURL));
            ShellOpen(g_oRegister().DealerURL(), 10);
            break;
        case 4:
            ShellOpen(g_oRegister().UpdateURL(), 10);
            break;
        case 5:
            ShellOpen(g_oRegister().SupportURL(), 10);
            break;
        case 7: {
            frmAbout about(&m_window);
            about.exec();
            break;
        }
        default:
            break;
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmmain_mnuHelpItems_Click error: " + describe(e));
    }
}

void MainMenuController::cmdHelp_Click() {
    if (CheckHelpFile())
        Help::showTopic(130);
}

// ---- Toolbar ---------------------------------------------------------------------------------------

void MainMenuController::ToolbarMain_ButtonClick(const QString& key) {
    // Keys are compared with textEquals(), as in frmMain::QuickStart(), which passes on the
    // actions it does not handle itself.
    const auto is = [&key](const char* name) { return platform::textEquals(key, QString::fromLatin1(name)); };
    if (is("NewProject")) {
        mnuFileItem_Click(1);
    } else if (is("Website")) {
        // What the button does depends on the selected row and on the window in front: it makes a
        // new profile or shows an existing one. Without a selected row there is no project to work
        // in, and nothing happens.
        const int row = m_window.grdTree->row();
        if (row < 0)
            return;
        if (m_window.isProfileEditorActive()) {
            mnuFileItem_Click(5);
        } else if (m_window.tree().isProjectRow(row) && !m_window.tree().hasProfiles(row)) {
            // A project without profiles has none to show: the button makes its first one, never
            // another project's.
            mnuFileItem_Click(5);
        } else if (m_window.tree().isProjectRow(row) && m_window.isStartPageActive()) {
            // ProfileRow() is the profile row remembered last, and 0 stands for none. It may be
            // out of date after rows were removed: with 10 rows, 3 is usable, but 12 is not and
            // leads to a new profile instead.
            if (m_window.tree().ProfileRow() != 0 && m_window.tree().ProfileRow() < m_window.grdTree->rows()) {
                // The profile is shown while the project row is still selected, so Profile() takes
                // the current profile instead of reading a name from the tree. The selection moves
                // to the remembered row afterwards.
                mnuFileItem_Click(4);
                m_window.tree().selectRowQuietly(m_window.tree().ProfileRow(), 1);
            } else {
                m_window.tree().setProfileRow(0);
                mnuFileItem_Click(5);
            }
        } else {
            mnuFileItem_Click(4);
        }
    } else if (is("Save")) {
        // Works for an editor behind another window too, although the button itself is enabled
        // only while the editor is in front.
        if (ProfileEditorForm* editor = m_window.ProfileEditor(); editor && editor->Profile())
            editor->SaveProfile();
    } else if (is("AutoSubmit")) {
        m_window.AutoSubmit();
    } else if (is("ManualSubmit")) {
        m_window.ManualSubmit();
    } else if (is("Optimizer")) {
        mnuToolsItems_Click(1);
    } else if (is("Ranking")) {
        mnuToolsItems_Click(2);
    } else if (is("MetaTag")) {
        // The buttons stand in another order than the items of the Tools menu, so the number has
        // to be looked up there: "MetaTag" is 4 and "PageGenerator" is 3.
        mnuToolsItems_Click(4);
    } else if (is("PageGenerator")) {
        mnuToolsItems_Click(3);
    } else if (is("Stats")) {
        mnuToolsItems_Click(5);
    } else if (is("Scheduler")) {
        startScheduler();
    } else if (is("Tutorial")) {
        // When the start page is already in front, the button leaves it and its action unchanged.
        if (!m_window.isStartPageActive())
            m_window.showStartPage(QStringLiteral("Tutorial"));
    }
}

void MainMenuController::startScheduler() {
    // A running scheduler is recognised by its window title and brought to the front, so that no
    // second one is started. The text has to match that title.
    if (activateWindowTitled(QStringLiteral("Orvel Submission Scheduler")))
        return;
    const QString program = SchedulerProgramPath();
    // Checked beforehand because a failed start gives no message of its own; a missing program is
    // the one case the user is told about.
    if (!QFileInfo::exists(program)) {
        msgBox(m_window.message(QStringLiteral("Msg108"),
                                QStringLiteral("Scheduler.exe is missing or can not be found. Please "
                                               "re-install the full program and try again.")),
               vbCritical, m_window.appTitle(), 0, &m_window);
        return;
    }
    // Other failures pass silently.
    platform::startDetached(program, {}, QFileInfo(program).path());
}

// ---- Enabled commands ------------------------------------------------------------------------------

void MainMenuController::UpdateUI() {
    try {
        // An empty tree cannot have a selection. Without this, the type left from the last row
        // would keep the delete and profile commands enabled.
        if (m_window.grdTree->rows() == 0)
            m_window.m_sSelectedType.clear();
        const QString kind = m_window.m_sSelectedType;
        // All three conditions are needed. After a click on a project row the current profile
        // still has its name, but the selected type is "Project", so the commands that need a
        // profile are switched off.
        const bool profile = kind == QLatin1String("Profile") && m_window.m_oCurrentProfile &&
                             !m_window.m_oCurrentProfile->WebSite.isEmpty();
        // With 5 rows the valid ones are 0 to 4. In an empty grid the upper limit is -1, so no row
        // passes.
        const bool rowSelected =
            m_window.grdTree->row() >= 0 && m_window.grdTree->row() <= m_window.grdTree->rows() - 1;
        const bool startPage = m_window.isStartPageActive();

        // The File menu and the popup have separate actions for the same command, so both are set,
        // here and for item 6.
        mnuFileItem[2]->setEnabled(kind == QLatin1String("Project"));
        mnuFilePopupItems[2]->setEnabled(kind == QLatin1String("Project"));
        // The popup's entry 4 is not touched, as buildMenus() has hidden it.
        mnuFileItem[4]->setEnabled(!startPage);
        mnuFileItem[5]->setEnabled(rowSelected);
        m_window.ToolbarMain->setButtonEnabled(QStringLiteral("Website"), rowSelected);
        mnuFileItem[6]->setEnabled(kind == QLatin1String("Profile"));
        mnuFilePopupItems[6]->setEnabled(kind == QLatin1String("Profile"));
        // Importing a profile needs a tree with at least one row, though not a selected one.
        mnuFileImportItem[2]->setEnabled(m_window.grdTree->rows() > 0);
        mnuFileItem[8]->setEnabled(true);
        mnuFileItem[9]->setEnabled(true);
        mnuFileItem[11]->setEnabled(rowSelected);
        // Depends on the start page and not on the profile, in line with AutoSubmit(), which
        // passes no profile to its window.
        m_window.ToolbarMain->setButtonEnabled(QStringLiteral("AutoSubmit"), !startPage);
        // These commands work on the current profile, so they need a profile row selected and a
        // web site name. The loop below applies the same rule to their counterparts in the Tools
        // menu.
        for (const char* key : {"ManualSubmit", "Optimizer", "Ranking", "PageGenerator", "MetaTag", "Stats"})
            m_window.ToolbarMain->setButtonEnabled(QString::fromLatin1(key), profile);
        for (int index = 1; index <= 5; ++index)
            mnuToolsItems[index]->setEnabled(profile);
        mnuKeywordItems[2]->setEnabled(true);
        // These tools open without a profile being selected, so they stay available even with an
        // empty tree.
        for (int index : {7, 8, 9, 11})
            mnuToolsItems[index]->setEnabled(true);
        m_window.ToolbarMain->setButtonEnabled(QStringLiteral("Scheduler"), true);
        // Called last and able to stand alone: Profile() and openTool() call it directly, since
        // they change the window in front.
        UpdateEngineItemsMenuUI();
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_UpdateUI error: " + describe(e));
    }
}

void MainMenuController::UpdateEngineItemsMenuUI() {
    try {
        // The file and selection-dialog commands follow the editor; the list commands and the Sorting
        // submenu stay enabled.
        const bool editorActive = m_window.isProfileEditorActive();
        // The same items that mnuEngineItems_Click() refuses unless the editor is in front. Number
        // 3 is missing because it is a separator.
        for (int index : {1, 2, 4, 5})
            mnuEngineItems[index]->setEnabled(editorActive);
        m_window.ToolbarMain->setButtonEnabled(QStringLiteral("Save"), editorActive);
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_UpdateEngineItemsMenuUI: Error" + describe(e));
    }
}

// ---- Add-ins ---------------------------------------------------------------------------------------

QString MainMenuController::GetAddIns() {
    // The add-in calls only pass through to the menu object made in buildMenus(), so they can be
    // used once the constructor has finished.
    return m_addInMenu->GetAddIns();
}

void MainMenuController::LoadAddIns(const QString& codes) {
    m_addInMenu->LoadAddIns(codes);
}

} // namespace vl
