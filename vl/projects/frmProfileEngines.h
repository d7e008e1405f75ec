#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace platform::ui {
class ListItem;
class ListView;
class TabbedDialog;
} // namespace platform::ui

namespace vl {

class clsEngines;
class frmProfile;

// The profile editor's engine tabs: the automatic engines by type with their counts, the manual
// engines by cost with the description of the last one clicked, the Engine menu's commands and the
// selected-engine files. It works on the editor's current profile and marks the editor changed.
// What an engine list or the category tree says while no engine data is loaded.
QString NoEngineDataNotice();

class ProfileEnginePage : public QObject {
    Q_OBJECT
public:
    // Makes the controls of the automatic tab inside `autoPage` and of the manual tab inside `manualPage`.
    ProfileEnginePage(frmProfile& editor, QWidget* autoPage, QWidget* manualPage);

    // Loading: the lists, once per window.
    void PopulateAutoEngine();
    void PopulateMenuEngine();
    // Prepare: tick the profile's engines.
    void ResetEngineListView();
    void CheckedSelectAutoEngine();
    void CheckedSelectMenuEngine();
    // SaveProfile: write the engine choices into the profile.
    void CollectAutoEngines();
    void CollectMenuEngines();
    // The Engine menu's commands; true when the editor shows the automatic tab afterwards.
    bool EngineMenuItemClick(int index);
    void EngineItemsSortingClick(int index);
    // "&Select Engines".
    void SelectAutoEngine();
    // Per-tab layout of the two tabs.
    void ResizeAutoEngineTab();
    void ResizeMenuEngineTab();
    // Writes the three counts of ticked automatic engines into lblStartus.
    void ShowSelectedCount();
    // The countries of the loaded engines, in their first order (the engine selection dialog's list).
    const QStringList& Countries() const { return m_colCountries; }
    void ClearCountries() { m_colCountries.clear(); }
    // Armed whenever a profile is handed over; the first FFA engine ticked afterwards asks once.
    bool FFAWarning() const { return m_bFFAWarning; }
    void setFFAWarning(bool armed) { m_bFFAWarning = armed; }

    platform::ui::TabbedDialog* sstAutoEngine = nullptr;
    platform::ui::ListView *lvwAutoEngineGen = nullptr, *lvwAutoEngineDir = nullptr, *lvwAutoEngineFFA = nullptr;
    // The frames that hold the automatic lists (each is its tab's page).
    QFrame *fraAutoEngineGeneral = nullptr, *fraAutoEngineDirectory = nullptr, *fraAutoEngineFFA = nullptr;
    QCheckBox* chkBlockFFA = nullptr;
    QLabel* lblStartus = nullptr;
    platform::ui::TabbedDialog* sstManualEngine = nullptr;
    platform::ui::ListView *lvwFreeEngine = nullptr, *lvwPayInclusion = nullptr, *lvwPayClick = nullptr;
    QFrame* fraMEngDesc = nullptr;
    QLabel* lblMEngDesc = nullptr;
    QPlainTextEdit* txtMEngDesc = nullptr;

private:
    void SetUpAutoEngineList(platform::ui::ListView* list);
    void SetUpManualEngineList(platform::ui::ListView* list);
    // The automatic list that holds engines of this type: "Eng" general, "Dir" directory, any other FFA.
    platform::ui::ListView* AutoEngineList(const QString& engineType) const;
    qint16& SelectedCount(const platform::ui::ListView* list);
    // The tick and mark of an automatic row set by program; keeps the list's count.
    void SetAutoEngineRow(platform::ui::ListItem* row, bool ticked);
    void AutoEngineItemCheck(platform::ui::ListItem* row, bool byUser);
    void SortListByColumn(platform::ui::ListView* list, int column);
    // A right button (2) pops the main window's Engine menu up at the pointer.
    void ShowEngineMenu(int button);
    // Shows the row's description under the manual lists.
    void ShowMenuEngineDescription(platform::ui::ListItem* row);
    void ManualEngineTabClick();
    void ResizeAutoEngineType(int index);
    void ResizeMenuEngineList(int index);
    // Ticks (true) or clears the highlighted rows of the shown automatic list.
    void SelectHighlightEngines(bool bSelect);
    void LoadMajorEngines();
    void LoadEngineFile(const QString& path);
    void SaveEngineFile(const QString& path);
    bool IsMenuEngineCleared(const QString& name) const;
    // Ticks the engine's row unless it is ticked already; null marks the profile changed only.
    void CheckEngine(const clsEngines* engine);
    bool AskFFAWarning(int style);

    frmProfile& m_editor;
    QStringList m_colCountries;
    bool m_bFFAWarning = true;
    qint16 m_iSelectedGeneral = 0, m_iSelectedDirectory = 0, m_iSelectedFFA = 0;
    // Per automatic list: the next header click sorts descending.
    bool m_bSortDescending[3] = {false, false, false};
};

} // namespace vl
