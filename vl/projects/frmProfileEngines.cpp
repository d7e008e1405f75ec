// The profile editor's engine lists: the automatic engines by type (tab "Auto Engines") with their
// counts, the manual engines by cost (tab "Manual Engines"), the Engine menu's commands and the
// selected-engine files.
#include "vl/projects/frmProfileEngines.h"
#include "vl/projects/frmProfile.h"

#include "platform/BusyPointer.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabbedDialog.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"
#include "vl/projects/SelectAutoEngine.h"
#include "vl/projects/frmSelectAutoEngine.h"
#include "vl/projects/modEngineList.h"
#include "vl/projects/modManualEngines.h"

#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPoint>

#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>

namespace vl {

namespace {

using platform::ui::ListItem;
using platform::ui::ListView;
using platform::ui::make;
using platform::ui::pixelsToTwips;
using platform::ui::place;
using platform::ui::twipsToPixels;

// Index of the "SiteLevel" column, counted with "Name" as 0. It must match the order in which
// PopulateAutoEngine adds the headers: a column put in before it shifts this number and the
// sub-item indexes used there.
constexpr int kLevelColumn = 6;
// The two marks stand in the hidden "Select" column and repeat each automatic row's tick as text,
// since a list sorts by column text. Code that changes a tick by hand has to write the mark too;
// SetAutoEngineRow does both.
constexpr const char* kTicked = "-1";
constexpr const char* kNotTicked = "0";
constexpr const char* kEngineFilter = "Orvel Engine Files (*.eng)|*.eng|Text Files(*.txt)|*.txt|All Files(*.*)|*.*";
constexpr const char* kListTip = "Right mouse click to select options";
// The lists' own top and left inside their frames and pages, in twips.
constexpr int kListTop = 120;
constexpr int kListLeft = 120;

const LanguageSection message{QStringLiteral("frmProfile")};

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The hidden level column sorts by the level as a number, then by name: the level is written with
// five digits, since the lists compare texts and "10" would stand before "2".
QString levelSortText(const clsEngines& engine) {
    // A level of 2 for an engine "Abc" gives "00002-Abc" and level 10 gives "00010-Abc", so 2
    // sorts first. A negative level is written as 00000. The name goes in with the last arg(), so
    // a "%1" inside a name is not replaced.
    return QStringLiteral("%1-%2").arg(qMax<int>(0, engine.SiteLevel), 5, 10, QLatin1Char('0')).arg(engine.Name);
}

QString ffaWarning() {
    return message(
        QStringLiteral("Msg104"),
        QStringLiteral("If you choose to submit to FFA link sites, you are on the risk to receive excess "
                       "auto-response confirmation emails or spam ads from FFA sites. Please select FFA sites only if "
                       "you know what you are doing.\r\n\r\nAre you sure you want to submit to FFA sites?"));
}

// Adds in int and clamps before narrowing, so a full counter stays at 32767 instead of wrapping to
// a negative number, and taking one from 0 leaves 0.
void addCount(qint16& count, int change) {
    count = qint16(std::clamp(int(count) + change, 0, 32767));
}

// Joined without a separator, so ProgramFolder() has to end in one.
QString enginesFolder() {
    return ProgramFolder() + QStringLiteral("Engines");
}

} // namespace

// ---- Set-up -------------------------------------------------------------------------------------

ProfileEnginePage::ProfileEnginePage(frmProfile& editor, QWidget* pageAutoEngines, QWidget* pageManualEngines)
    : QObject(pageAutoEngines), m_editor(editor) {
    // Tab 3: the automatic lists, each on its own page of sstAutoEngine; the page is the list's frame.
    sstAutoEngine = make<platform::ui::TabbedDialog>(pageAutoEngines, QStringLiteral("sstAutoEngine"));
    // Builds one list page and returns the frame with its list, so that both members are set in
    // one go by std::tie. The frame starts without a parent and is handed to the tab strip by
    // addTab.
    const auto autoPage = [this](const char* frameName, const char* listName, const char* caption) {
        auto* frame = new QFrame;
        frame->setObjectName(text(frameName));
        auto* list = new ListView(frame);
        list->setObjectName(text(listName));
        sstAutoEngine->addTab(frame, text(caption));
        SetUpAutoEngineList(list);
        return std::pair{frame, list};
    };
    // The order of these three calls fixes the tab indexes: 0 general, 1 directory, 2 FFA. The tab
    // captions, sorting, highlighting and resizing below all pick their list by these numbers.
    std::tie(fraAutoEngineGeneral, lvwAutoEngineGen) = autoPage("fraAutoEngineGeneral", "lvwAutoEngineGen", "General");
    std::tie(fraAutoEngineDirectory, lvwAutoEngineDir) =
        autoPage("fraAutoEngineDirectory", "lvwAutoEngineDir", "Directory");
    std::tie(fraAutoEngineFFA, lvwAutoEngineFFA) = autoPage("fraAutoEngineFFA", "lvwAutoEngineFFA", "FFA");
    lvwAutoEngineGen->setToolTip(text(kListTip));
    lvwAutoEngineDir->setToolTip(text(kListTip));
    chkBlockFFA = make<QCheckBox>(fraAutoEngineFFA, QStringLiteral("chkBlockFFA"));
    chkBlockFFA->setText(QStringLiteral("Block auto-response comfirmation or spam email from FFA Link Sites"));
    // QCheckBox emits clicked for a click but not for setChecked(), so filling the box from a
    // profile does not mark the editor as changed.
    connect(chkBlockFFA, &QCheckBox::clicked, this, [this] { m_editor.setDirty(true); });
    lblStartus = make<QLabel>(pageAutoEngines, QStringLiteral("lblStartus"));
    lblStartus->setText(QStringLiteral("-"));
    place(sstAutoEngine, 120, 120, 9000, 4500);
    // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1 to reach the first
    // row below it before the gap of 45 twips is added.
    lblStartus->setGeometry(twipsToPixels(120), sstAutoEngine->geometry().bottom() + 1 + twipsToPixels(45),
                            twipsToPixels(9000), twipsToPixels(255));
    place(chkBlockFFA, kListLeft, 3000, 7000, 285);
    // A resize of the tab sizes just the list that is in front, so a list has to be fitted again
    // when its page is brought up.
    connect(sstAutoEngine, &platform::ui::TabbedDialog::clicked, this,
            [this](int) { ResizeAutoEngineType(sstAutoEngine->tab()); });

    // Tab 4: the manual lists and the description of the last engine clicked.
    sstManualEngine = make<platform::ui::TabbedDialog>(pageManualEngines, QStringLiteral("sstManualEngine"));
    const auto manualPage = [this](const char* listName, const char* caption) {
        auto* page = new QWidget;
        auto* list = new ListView(page);
        list->setObjectName(text(listName));
        sstManualEngine->addTab(page, text(caption));
        SetUpManualEngineList(list);
        return list;
    };
    // Tab indexes again follow the order of the calls: 0 free, 1 pay per inclusion, 2 pay per
    // click. ManualEngineTabClick and ResizeMenuEngineList rely on them.
    lvwFreeEngine = manualPage("lvwFreeEngine", "Free Engine");
    lvwPayInclusion = manualPage("lvwPayInclusion", "Pay Per Inclusion");
    lvwPayClick = manualPage("lvwPayClick", "Pay Per Click");
    fraMEngDesc = make<QFrame>(pageManualEngines, QStringLiteral("fraMEngDesc"));
    fraMEngDesc->setFrameShape(QFrame::StyledPanel);
    lblMEngDesc = new QLabel(fraMEngDesc);
    lblMEngDesc->setTextFormat(Qt::PlainText); // engine names come with the engine data
    lblMEngDesc->setObjectName(QStringLiteral("lblMEngDesc"));
    lblMEngDesc->setText(QStringLiteral("Description"));
    txtMEngDesc = make<QPlainTextEdit>(fraMEngDesc, QStringLiteral("txtMEngDesc"));
    txtMEngDesc->setReadOnly(true);
    place(sstManualEngine, 120, 120, 9000, 3500);
    fraMEngDesc->setGeometry(twipsToPixels(120), sstManualEngine->geometry().bottom() + 1 + twipsToPixels(90),
                             twipsToPixels(9000), twipsToPixels(1500));
    place(lblMEngDesc, 120, 45, 8000, 255);
    place(txtMEngDesc, 120, 330, 8760, 1050);
    connect(sstManualEngine, &platform::ui::TabbedDialog::clicked, this, [this](int) { ManualEngineTabClick(); });
}

// Gives an automatic list its ticks, multiple selection and event handlers. Multiple selection is
// what SelectHighlightEngines works on: rows are highlighted first and then ticked or cleared
// together.
void ProfileEnginePage::SetUpAutoEngineList(ListView* list) {
    list->setCheckboxes(true);
    list->setMultiSelect(true);
    place(list, kListLeft, kListTop, 8000, 2500);
    connect(list, &ListView::itemCheck, this, &ProfileEnginePage::AutoEngineItemCheck);
    connect(list, &ListView::columnClick, this,
            [this, list](platform::ui::ColumnHeader* column) { SortListByColumn(list, column->subItemIndex()); });
    // Turns the Qt button into the number ShowEngineMenu expects: 1 left, 2 right, 4 middle, 0 for
    // another button. Only 2 opens the menu.
    connect(list, &ListView::mouseUp, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
        ShowEngineMenu(button == Qt::LeftButton     ? 1
                       : button == Qt::RightButton  ? 2
                       : button == Qt::MiddleButton ? 4
                                                    : 0);
    });
}

// The manual lists keep no counters and no mark column, so a tick by the user needs nothing more
// than marking the editor as changed. A click on a row shows its description.
void ProfileEnginePage::SetUpManualEngineList(ListView* list) {
    list->setCheckboxes(true);
    place(list, kListLeft, kListTop, 8000, 2500);
    connect(list, &ListView::itemCheck, this, [this](ListItem*, bool byUser) {
        // Ticks set while a profile is being loaded arrive with byUser false and must not mark the
        // editor as changed.
        if (byUser)
            m_editor.setDirty(true);
    });
    connect(list, &ListView::itemClick, this, &ProfileEnginePage::ShowMenuEngineDescription);
}

// ---- Filling the lists ----------------------------------------------------------------------------

ListView* ProfileEnginePage::AutoEngineList(const QString& engineType) const {
    // Matches the type without regard to case. A type other than "Eng" or "Dir", an empty one
    // included, falls through to the third list, which is why its tab is captioned "FFA / Others".
    if (engineType.compare(QStringLiteral("Eng"), Qt::CaseInsensitive) == 0)
        return lvwAutoEngineGen;
    if (engineType.compare(QStringLiteral("Dir"), Qt::CaseInsensitive) == 0)
        return lvwAutoEngineDir;
    return lvwAutoEngineFFA;
}

// Returns a reference to the counter that belongs to the list, so callers can change it in place
// through addCount. A list that is neither the general nor the directory one is taken as the FFA
// list.
qint16& ProfileEnginePage::SelectedCount(const ListView* list) {
    if (list == lvwAutoEngineGen)
        return m_iSelectedGeneral;
    if (list == lvwAutoEngineDir)
        return m_iSelectedDirectory;
    return m_iSelectedFFA;
}

// Rebuilds the three automatic lists from colEngines(): headers, rows, country codes, sort order,
// empty notice and tab captions. It leaves the counters and a profile's ticks alone; these come
// from ResetEngineListView and CheckedSelectAutoEngine, which need the rows to be there.
void ProfileEnginePage::PopulateAutoEngine() {
    try {
        for (ListView* list : {lvwAutoEngineGen, lvwAutoEngineDir, lvwAutoEngineFFA}) {
            // SetAutoEngineColumns: widths from the list's present width; the last two stay hidden.
            list->listItems().clear();
            list->columnHeaders().clear();
            const int width = pixelsToTwips(list->width());
            // The widths add up to the whole list: three eighths for the name and one eighth for
            // each of the next five. A list 8000 twips wide gets 3000 and five times 1000.
            // ResizeAutoEngineType shares out the width in the same way and finds the columns by
            // these keys.
            list->columnHeaders().add(QStringLiteral("Name"), QStringLiteral("Name"), width * 3 / 8);
            list->columnHeaders().add(QStringLiteral("Country"), QStringLiteral("Country"), width / 8);
            list->columnHeaders().add(QStringLiteral("SubType"), QStringLiteral("SubType"), width / 8);
            list->columnHeaders().add(QStringLiteral("LimitPerDay"), QStringLiteral("Limid Per Day"), width / 8);
            list->columnHeaders().add(QStringLiteral("ResubmitPeriod"), QStringLiteral("Resubmit period"), width / 8);
            list->columnHeaders().add(QStringLiteral("SupportEngines"), QStringLiteral("Support Engines"), width / 8);
            list->columnHeaders().add(QStringLiteral("SiteLevel"), QString(), 0);
            list->columnHeaders().add(QStringLiteral("Select"), QString(), 0);
        }
        // Emptied here because the codes are gathered anew in the loop below; SelectAutoEngine
        // later offers them in its dialog.
        m_colCountries.clear();
        if (colEngines()) {
            for (const clsEngines& engine : *colEngines()) {
                // Codes are compared without regard to case, so "US" followed by "us" keeps just
                // "US". The code is taken before the row is added, so an engine whose row is
                // turned down as a repeat still counts for its country.
                if (!engine.Country.isEmpty() && !m_colCountries.contains(engine.Country, Qt::CaseInsensitive))
                    m_colCountries.append(engine.Country);
                ListView* list = AutoEngineList(engine.EngineType);
                // The name is both key and text of the row. The key is what find() uses when a
                // profile, an engine file or a command ticks engines by name.
                ListItem* row = list->listItems().tryAdd(engine.Name, engine.Name);
                if (!row)
                    continue; // a name the list holds already
                row->setSubItem(1, engine.Country);
                row->setSubItem(2, engine.SubType);
                row->setSubItem(3, engine.Limidperday);
                row->setSubItem(4, engine.Resumitperiod);
                row->setSubItem(5, engine.SupportEngines);
                row->setSubItem(kLevelColumn, levelSortText(engine));
                // The mark is kept as a number from the start, so that sorting by it never meets "True".
                row->setSubItem(kAutoEngineSelectColumn, text(engine.Selected ? kTicked : kNotTicked));
            }
        }
        for (ListView* list : {lvwAutoEngineGen, lvwAutoEngineDir, lvwAutoEngineFFA}) {
            // Puts the list back to level order after a refill, whatever column it was sorted by
            // before. The level column holds level and name in one text, so engines of equal level
            // come out by name.
            list->setSortKey(kLevelColumn);
            list->setSortOrder(ListView::SortOrder::Ascending);
            list->setSorted(true);
        }
        // Asks whether there is any engine data at all, not whether a given list is empty. A list
        // with no rows while engines of other types are loaded therefore gets false here.
        const bool noEngineData = !colEngines() || colEngines()->count() == 0;
        for (ListView* list : {lvwAutoEngineGen, lvwAutoEngineDir, lvwAutoEngineFFA})
            platform::ui::showEmptyNotice(list, NoEngineDataNotice(), noEngineData);
        // The captions count all rows of a list, ticked or not; the ticked ones are counted in
        // lblStartus. These texts replace the plain captions given in the constructor.
        sstAutoEngine->setTabCaption(0, QStringLiteral("General (%1)").arg(lvwAutoEngineGen->listItems().count()));
        sstAutoEngine->setTabCaption(1, QStringLiteral("Directory (%1)").arg(lvwAutoEngineDir->listItems().count()));
        sstAutoEngine->setTabCaption(2, QStringLiteral("FFA / Others (%1)").arg(lvwAutoEngineFFA->listItems().count()));
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_PopulateAutoEngine error: " + QString::fromUtf8(e.what()));
    }
}

QString NoEngineDataNotice() {
    // The engine data is read as the program starts: a download takes effect from the next start.
    return QStringLiteral("No engine data is loaded. Choose \"Update Engine Data\" in the File menu to download it, "
                          "then restart the program to load it.");
}

// Rebuilds the manual lists from the manual engine file. Ticks are lost with the old rows, so
// CheckedSelectMenuEngine has to run afterwards to show a profile's choice.
void ProfileEnginePage::PopulateMenuEngine() {
    for (ListView* list : {lvwFreeEngine, lvwPayInclusion, lvwPayClick}) {
        list->listItems().clear();
        list->columnHeaders().clear();
        list->columnHeaders().add(QStringLiteral("Name"), QStringLiteral("Name"));
        list->columnHeaders().add(QStringLiteral("BasicCost"), QStringLiteral("Basic Cost"));
        list->columnHeaders().add(QStringLiteral("SupportEngines"), QStringLiteral("Support Engines"));
    }
    // The shared reader skips a repeated name and reads on, and lists no record without a type.
    for (const clsEngines& engine : ReadManualEngines(ManualEngineFilePath(), ManualEngineReader::ProfileEditor)) {
        // The free list is the default: an engine goes elsewhere only if its type is "PPI" or
        // "PPC", in upper or lower case.
        ListView* list = lvwFreeEngine;
        if (engine.EngineType.compare(QStringLiteral("PPI"), Qt::CaseInsensitive) == 0)
            list = lvwPayInclusion;
        else if (engine.EngineType.compare(QStringLiteral("PPC"), Qt::CaseInsensitive) == 0)
            list = lvwPayClick;
        // A name the list holds already: the first one stays.
        if (ListItem* row = list->listItems().tryAdd(engine.Name, engine.Name)) {
            row->setSubItem(1, engine.BasicCost);
            row->setSubItem(2, engine.SupportEngines);
            // The description has no column of its own. It rides along in the row's tag, where
            // ShowMenuEngineDescription picks it up.
            row->setTag(engine.Description);
        }
    }
    // The rows of all three lists are added up, so the notice is asked for only when the file gave
    // no engine at all, not when just one kind is absent.
    const bool noEngineData =
        lvwFreeEngine->listItems().count() + lvwPayInclusion->listItems().count() + lvwPayClick->listItems().count() ==
        0;
    for (ListView* list : {lvwFreeEngine, lvwPayInclusion, lvwPayClick})
        platform::ui::showEmptyNotice(list, NoEngineDataNotice(), noEngineData);
}

// Writes the three counters into the line under the tabs. Changing a counter or a tick does not do
// this by itself, so a command that ticks many rows calls it once at the end.
void ProfileEnginePage::ShowSelectedCount() {
    const QString general = QString::number(m_iSelectedGeneral);
    const QString directory = QString::number(m_iSelectedDirectory);
    const QString ffa = QString::number(m_iSelectedFFA);
    const QString english = QStringLiteral("Selected General Engines: ") + general +
                            QStringLiteral("    Selected Directory Engines: ") + directory +
                            QStringLiteral("    Selected FFA Engines: ") + ffa;
    // The counts are handed over twice: built into the English text, and as a separate list beside
    // the "Cap105" key in the order general, directory, FFA. Keep both in the same order.
    lblStartus->setText(message(QStringLiteral("Cap105"), english, QStringList{general, directory, ffa}));
}

// ---- The lists' own events ----------------------------------------------------------------------

bool ProfileEnginePage::AskFFAWarning(int style) {
    // Cleared before the box is shown and whatever the answer is, so a "No" also uses up the
    // warning. The callers test this flag first and do not ask again until it is set once more.
    m_bFFAWarning = false;
    return platform::ui::msgBox(ffaWarning(), style, m_editor.m_sTitle, 0, &m_editor) == platform::vbYes;
}

void ProfileEnginePage::AutoEngineItemCheck(ListItem* row, bool byUser) {
    // Ticks set by program keep their counts themselves.
    if (!byUser || !row)
        return;
    ListView* list = row->listView();
    m_editor.setDirty(true);
    const bool ticked = row->checked();
    // Only setting a tick in the FFA list asks; clearing one does not. The flag is tested before
    // the call, so the box appears only while the warning is still due.
    if (list == lvwAutoEngineFFA && ticked && m_bFFAWarning &&
        !AskFFAWarning(platform::vbYesNo + platform::vbInformation)) {
        // The tick is taken back without touching the counter, because the counter has not been
        // raised yet at this point.
        row->setChecked(false);
        row->setSubItem(kAutoEngineSelectColumn, text(kNotTicked));
        return;
    }
    // From here the tick stands: the mark is written and the list's own counter moves by one, up
    // or down.
    row->setSubItem(kAutoEngineSelectColumn, text(ticked ? kTicked : kNotTicked));
    addCount(SelectedCount(list), ticked ? 1 : -1);
    ShowSelectedCount();
}

void ProfileEnginePage::SortListByColumn(ListView* list, int column) {
    // One direction flag per list, not per column: each click sorts by the flag and then turns it
    // over. With the flag false, a click on "Name" sorts upwards and a following click on
    // "Country" sorts downwards.
    bool& descending = m_bSortDescending[list == lvwAutoEngineGen ? 0 : list == lvwAutoEngineDir ? 1 : 2];
    list->setSortKey(column);
    list->setSortOrder(descending ? ListView::SortOrder::Descending : ListView::SortOrder::Ascending);
    list->setSorted(true);
    descending = !descending;
}

void ProfileEnginePage::ShowEngineMenu(int button) {
    if (button != 2)
        return;
    // The menu belongs to the window that hosts the editor. An editor without a host shows no
    // menu.
    if (ProfileEditorHost* editorHost = m_editor.host())
        editorHost->popupEngineMenu(QCursor::pos());
}

// Shows a manual engine's name in the label and its description in the text box. Called for a
// click on a row and for the first row when a tab is opened.
void ProfileEnginePage::ShowMenuEngineDescription(ListItem* row) {
    if (!row)
        return;
    const QString caption = lblMEngDesc->text();
    const qsizetype dash = caption.indexOf(u'-');
    // Keeps what stands before the first dash, so the label does not grow with each click.
    // "Description" becomes "Description - Abc", and from that the next click takes "Description"
    // again and makes "Description - Xyz". A dash within an engine's name does no harm, since the
    // cut is made at the first one.
    const QString head = (dash >= 0 ? caption.left(dash) : caption).trimmed();
    lblMEngDesc->setText(head + QStringLiteral(" - ") + row->text());
    txtMEngDesc->setPlainText(row->tag());
}

void ProfileEnginePage::ManualEngineTabClick() {
    const int index = sstManualEngine->tab();
    // The list is fitted before the check for rows, so that an empty list also gets its size when
    // its tab is opened.
    ResizeMenuEngineList(index);
    ListView* list = index == 0 ? lvwFreeEngine : index == 1 ? lvwPayInclusion : lvwPayClick;
    if (list->listItems().count() == 0)
        return;
    // List rows count from 1, as in the loops below, so this is the first row. The check above
    // makes sure that there is one.
    ListItem* first = list->listItems().item(1);
    // Only the free list gets its first row selected; on the other two tabs the description is
    // shown without changing the selection.
    if (index == 0)
        list->setSelectedItem(first);
    ShowMenuEngineDescription(first);
}

// ---- A profile's choice into the lists and back ------------------------------------------------

void ProfileEnginePage::SetAutoEngineRow(ListItem* row, bool ticked) {
    // The old state has to be compared before setChecked() changes it. Ticking a row that is
    // ticked already then leaves the counter alone, so callers may pass rows without checking them
    // first. The label is not refreshed here.
    if (row->checked() != ticked)
        addCount(SelectedCount(row->listView()), ticked ? 1 : -1);
    row->setChecked(ticked);
    row->setSubItem(kAutoEngineSelectColumn, text(ticked ? kTicked : kNotTicked));
}

// Clears the ticks in all six lists, to be run before another profile's choice is shown. The
// CheckedSelect methods only add ticks, so without this the former profile's engines would stay
// ticked and be collected into the next one.
void ProfileEnginePage::ResetEngineListView() {
    try {
        for (ListView* list : {lvwAutoEngineGen, lvwAutoEngineDir, lvwAutoEngineFFA}) {
            for (int i = 1; i <= list->listItems().count(); ++i) {
                ListItem* row = list->listItems().item(i);
                // Tick and mark are cleared directly rather than through SetAutoEngineRow, since
                // the counters are set to zero together at the end. lblStartus keeps its old
                // numbers until ShowSelectedCount is next called.
                row->setChecked(false);
                row->setSubItem(kAutoEngineSelectColumn, text(kNotTicked));
            }
        }
        for (ListView* list : {lvwFreeEngine, lvwPayInclusion, lvwPayClick})
            for (int i = 1; i <= list->listItems().count(); ++i)
                list->listItems().item(i)->setChecked(false);
        m_iSelectedGeneral = m_iSelectedDirectory = m_iSelectedFFA = 0;
    } catch (const std::exception& e) {
        WriteErrorLog("ResetEngineListView_Error: " + QString::fromUtf8(e.what()));
    }
}

// Ticks the rows named in the profile's AutoEngine, on top of those ticked already. With no
// profile, or one without such a list, only the label is refreshed.
void ProfileEnginePage::CheckedSelectAutoEngine() {
    const auto profile = m_editor.Profile();
    // Worked out ahead of the try block because it is needed again after it: drawing that was
    // switched off must be switched on even if a name in between throws.
    const bool stopRedraw = profile && profile->AutoEngine;
    try {
        if (stopRedraw) {
            for (ListView* list : {lvwAutoEngineGen, lvwAutoEngineDir, lvwAutoEngineFFA})
                list->setRedraw(false);
            for (const QString& name : *profile->AutoEngine) {
                if (!colEngines() || !colEngines()->contains(name))
                    continue; // an engine no longer known
                // The profile holds names only, so the engine is looked up first: its type tells
                // which of the three lists to search.
                const clsEngines& engine = colEngines()->item(name);
                // Goes through SetAutoEngineRow so that the counters follow, and a name that comes
                // up twice is counted once.
                if (ListItem* row = AutoEngineList(engine.EngineType)->listItems().find(engine.Name))
                    SetAutoEngineRow(row, true);
            }
        }
    } catch (const std::exception& e) {
        WriteErrorLog("CheckedSelectAutoEngine_Error: " + QString::fromUtf8(e.what()));
    }
    if (stopRedraw)
        for (ListView* list : {lvwAutoEngineGen, lvwAutoEngineDir, lvwAutoEngineFFA})
            list->setRedraw(true);
    ShowSelectedCount();
}

// Ticks the manual engines named in the profile. There are no counters to keep, so the rows are
// ticked directly. A name found in none of the lists is passed over.
void ProfileEnginePage::CheckedSelectMenuEngine() {
    try {
        const auto profile = m_editor.Profile();
        if (!profile || !profile->MenuEngine)
            return;
        for (const QString& name : *profile->MenuEngine) {
            for (ListView* list : {lvwFreeEngine, lvwPayInclusion, lvwPayClick}) {
                if (ListItem* row = list->listItems().find(name)) {
                    row->setChecked(true);
                    // The first list that knows the name wins. Were the same name in the free and
                    // the pay per click list, only the free row would be ticked.
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        WriteErrorLog("CheckedSelectMenuEngine_Error: " + QString::fromUtf8(e.what()));
    }
}

// The way back from the lists to the profile: gathers the ticked names, general first, then
// directory, then FFA, and puts them in place of the profile's former list. With nothing ticked
// the profile gets an empty collection, not an absent one.
void ProfileEnginePage::CollectAutoEngines() {
    const auto profile = m_editor.Profile();
    if (!profile)
        return;
    NameCollection names;
    for (ListView* list : {lvwAutoEngineGen, lvwAutoEngineDir, lvwAutoEngineFFA}) {
        for (int i = 1; i <= list->listItems().count(); ++i) {
            const ListItem* row = list->listItems().item(i);
            // Two lists may hold the same name, since each list refuses repeats only within
            // itself. The check keeps such a name from being added twice under one key.
            if (row->checked() && !names.contains(row->text()))
                names.add(row->text(), row->text());
        }
    }
    profile->AutoEngine = std::move(names);
}

// True only for a name that has a row whose tick is off. A name without a row gives false, which
// keeps CollectMenuEngines from treating an engine the lists do not know as one the user has
// cleared.
bool ProfileEnginePage::IsMenuEngineCleared(const QString& name) const {
    for (const ListView* list : {lvwFreeEngine, lvwPayInclusion, lvwPayClick})
        if (const ListItem* row = list->listItems().find(name))
            return !row->checked();
    return false;
}

void ProfileEnginePage::CollectMenuEngines() {
    const auto profile = m_editor.Profile();
    if (!profile)
        return;
    // First pass: engines the profile still names but whose tick is now off go through
    // DeleteMenuEngine. It has to come before MenuEngine is replaced below, because the old names
    // are what it compares the ticks with.
    if (profile->MenuEngine) {
        for (const QString& name : *profile->MenuEngine) {
            if (!IsMenuEngineCleared(name))
                continue;
            // Caught for each name, so one engine that fails to be deleted is logged and the rest
            // are still handled.
            try {
                profile->DeleteMenuEngine(name);
            } catch (const std::exception& e) {
                WriteErrorLog("frmProfile_CollectMenuEngines error: " + QString::fromUtf8(e.what()));
            }
        }
    }
    // Second pass: builds the new choice from the ticks alone, in the order of the lists, with a
    // repeated name taken once.
    NameCollection names;
    for (ListView* list : {lvwFreeEngine, lvwPayInclusion, lvwPayClick}) {
        for (int i = 1; i <= list->listItems().count(); ++i) {
            const ListItem* row = list->listItems().item(i);
            if (row->checked() && !names.contains(row->text()))
                names.add(row->text(), row->text());
        }
    }
    profile->MenuEngine = std::move(names);
}

// ---- Engine menu and selection commands ---------------------------------------------------------

bool ProfileEnginePage::EngineMenuItemClick(int index) {
    using namespace platform;
    using namespace platform::ui;
    // Runs one command of the Engine menu by its index. True comes back only where a case ends in
    // break: nothing ticked to save, a file loaded, or the major engines ticked. Every other path,
    // an exception included, gives false.
    try {
        m_editor.setDirty(true);
        // The folder is where both file dialogs start. mkpath also makes missing parent folders
        // and is content if the folder is there already.
        QDir().mkpath(enginesFolder());
        QString folder = enginesFolder();
        switch (index) {
        case 1: {
            // SaveEngineFile writes the profile's AutoEngine, not the ticks on screen, so the
            // ticks must be brought into the profile first.
            CollectAutoEngines();
            const auto profile = m_editor.Profile();
            if (profile && profile->AutoEngine && !profile->AutoEngine->isEmpty()) {
                const QString path = clsFileController().GetFileName(1, text(kEngineFilter), &m_editor, folder, {},
                                                                     QStringLiteral("eng"), 1,
                                                                     QStringLiteral("Save selected engines to File."));
                if (!path.isEmpty())
                    SaveEngineFile(path);
                return false;
            }
            msgBox(
                message(QStringLiteral("Msg107"), QStringLiteral("There are no engine(s) selected. Please select the "
                                                                 "engines you would like to save and try again.")),
                vbOKOnly + vbInformation, m_editor.m_sTitle, 0, &m_editor);
            break;
        }
        case 2: {
            const QString path =
                clsFileController().GetFileName(0, text(kEngineFilter), &m_editor, folder, {}, QStringLiteral("eng"), 1,
                                                QStringLiteral("Load Selected Engine from File"));
            if (path.isEmpty())
                return false;
            LoadEngineFile(path);
            break;
        }
        case 4:
            LoadMajorEngines();
            break;
        case 5:
            SelectAutoEngine();
            return false;
        case 7:
        case 8:
            // Both commands share one method: 7 ticks the highlighted rows, 8 clears them.
            SelectHighlightEngines(index == 7);
            return false;
        case 10:
            if (msgBox(message(QStringLiteral("Msg108"),
                               QStringLiteral("This will export all the search engines to a HTML file. Do you want to "
                                              "continue?")),
                       vbYesNo + vbInformation, m_editor.m_sTitle, 0, &m_editor) == vbYes) {
                // The error text lives only inside this if statement. It is shown when the export
                // reports failure; success is silent.
                if (QString error; !ExportEngineList(&error))
                    msgBox(error, vbExclamation, m_editor.m_sTitle, 0, &m_editor);
            }
            return false;
        default:
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_EngineMenuItemClick error: " + QString::fromUtf8(e.what()));
    }
    return false;
}

void ProfileEnginePage::EngineItemsSortingClick(int index) {
    try {
        const int tab = sstAutoEngine->tab();
        ListView* list = tab == 0 ? lvwAutoEngineGen : tab == 1 ? lvwAutoEngineDir : lvwAutoEngineFFA;
        // Index 1 sorts the list in front by level, index 2 by the tick marks. Another index
        // changes neither key nor order and just has sorting switched on again for the lists.
        if (index == 1) {
            list->setSortKey(kLevelColumn);
            list->setSortOrder(ListView::SortOrder::Ascending);
        } else if (index == 2) {
            list->setSortKey(kAutoEngineSelectColumn);
            list->setSortOrder(ListView::SortOrder::Descending);
        }
        for (ListView* each : {lvwAutoEngineGen, lvwAutoEngineDir, lvwAutoEngineFFA})
            each->setSorted(true);
    } catch (const std::exception&) {
        // sorting is a convenience: a failure leaves the order as it was
    }
}

// Writes the profile's automatic engines, one name to a line, which is the form LoadEngineFile
// reads back. Nothing is written for an empty choice. A failed write is both logged and shown to
// the user.
void ProfileEnginePage::SaveEngineFile(const QString& path) {
    const auto profile = m_editor.Profile();
    if (!profile || !profile->AutoEngine || profile->AutoEngine->isEmpty())
        return;
    QStringList names;
    for (const QString& name : *profile->AutoEngine)
        names << name;
    QString error;
    if (!platform::writeTextLines(path, names, &error)) {
        WriteErrorLog("frmProfile_EngineMenuItemClick error: " + error);
        ShowSaveFailure(path, error);
    }
}

// Ticks the engines named in the file in addition to those ticked already; it does not clear
// anything first. A missing file and unknown names are passed over without a message.
void ProfileEnginePage::LoadEngineFile(const QString& path) {
    if (!QFile::exists(path))
        return;
    // Each whole line is a name: one with blanks around it names no engine.
    for (const QString& line : platform::readTextLines(path))
        if (colEngines() && colEngines()->contains(line))
            CheckEngine(&colEngines()->item(line));
    // CheckEngine moves the counters but not the label, so the label is written once here for the
    // whole file.
    ShowSelectedCount();
}

// Ticks one engine's row if it has one and is not ticked yet. The editor is marked as changed in
// any case, even for a null engine or one without a row.
void ProfileEnginePage::CheckEngine(const clsEngines* engine) {
    m_editor.setDirty(true);
    if (!engine)
        return;
    ListItem* row = AutoEngineList(engine->EngineType)->listItems().find(engine->Name);
    if (row && !row->checked())
        SetAutoEngineRow(row, true);
}

void ProfileEnginePage::LoadMajorEngines() {
    // Bound to the method's scope, so the busy pointer covers the whole run through the engines,
    // early exit by exception included.
    const platform::BusyPointer busy;
    if (colEngines())
        for (const clsEngines& engine : *colEngines())
            if (engine.SiteLevel == 1)
                CheckEngine(&engine);
    m_editor.setDirty(true);
    ShowSelectedCount();
}

// Ticks (bSelect true) or clears the highlighted rows of the list in front. Rows that already have
// the wanted state do not move the counter, as SetAutoEngineRow compares first.
void ProfileEnginePage::SelectHighlightEngines(bool bSelect) {
    try {
        m_editor.setDirty(true);
        const int tab = sstAutoEngine->tab();
        ListView* list = tab == 0 ? lvwAutoEngineGen : tab == 1 ? lvwAutoEngineDir : lvwAutoEngineFFA;
        // Asked once for the whole batch and before a row is touched, so a "No" leaves all ticks
        // as they were. vbDefaultButton2 makes "No" the preset answer here, unlike the question
        // for a single tick.
        if (tab == 2 && bSelect && m_bFFAWarning &&
            !AskFFAWarning(platform::vbYesNo + platform::vbInformation + platform::vbDefaultButton2))
            return;
        for (int i = 1; i <= list->listItems().count(); ++i) {
            ListItem* row = list->listItems().item(i);
            if (row->selected())
                SetAutoEngineRow(row, bSelect);
        }
        ShowSelectedCount();
    } catch (const std::exception& e) {
        // Some rows may have been changed before the failure, so the label is still brought in
        // line with the counters.
        ShowSelectedCount();
        WriteErrorLog("SelectHighlightEngines_Error: " + QString::fromUtf8(e.what()));
    }
}

// Lets the user choose engines by criteria in a modal dialog and applies the choice to the three
// lists and their counters.
void ProfileEnginePage::SelectAutoEngine() {
    frmSelectAutoEngine* dialog = nullptr;
    try {
        // The dialog has to outlive showModal(), because its Choice() is read only after it has
        // closed. It is therefore deleted by hand on both ways out.
        dialog = new frmSelectAutoEngine(&m_editor);
        platform::Collection<QString> countries;
        for (const QString& code : m_colCountries)
            countries.add(code, code);
        dialog->setCountries(countries);
        dialog->showModal();
        ApplyAutoEngineChoice(dialog->Choice(), lvwAutoEngineGen, lvwAutoEngineDir, lvwAutoEngineFFA,
                              m_iSelectedGeneral, m_iSelectedDirectory, m_iSelectedFFA);
    } catch (const std::exception& e) {
        delete dialog;
        // Set to null so that the delete at the end of the method does nothing after a failure;
        // deleting a null pointer is allowed, deleting the dialog twice is not.
        dialog = nullptr;
        WriteErrorLog("frmProfile_SelectAutoEngine error: " + QString::fromUtf8(e.what()));
    }
    m_editor.setDirty(true);
    ShowSelectedCount();
    delete dialog;
}

// ---- Layout of tabs 3 and 4 ---------------------------------------------------------------------

void ProfileEnginePage::ResizeAutoEngineTab() {
    const int tabWidth = pixelsToTwips(m_editor.sstProfile->width());
    const int tabHeight = pixelsToTwips(m_editor.sstProfile->height());
    // Heights count from the top of sstProfile, its tab strip included.
    const int top = pixelsToTwips(sstAutoEngine->mapTo(m_editor.sstProfile, QPoint(0, 0)).y());
    // What is left below the strip's top after the gap of 45, the count line and a lower margin of
    // 120. With a tab height of 6000, a top of 480 and a line of 255 twips: 6000 - 480 - 45 - 120
    // - 255 = 5100. If nothing is left, the old height is kept.
    const int height = tabHeight - top - 45 - 120 - pixelsToTwips(lblStartus->height());
    sstAutoEngine->resize(qMax(0, twipsToPixels(tabWidth - 240)),
                          height > 0 ? twipsToPixels(height) : sstAutoEngine->height());
    lblStartus->setGeometry(sstAutoEngine->x(), sstAutoEngine->geometry().bottom() + 1 + twipsToPixels(45),
                            sstAutoEngine->width(), lblStartus->height());
    ResizeAutoEngineType(sstAutoEngine->tab());
}

// Fits one automatic list into its page, with the FFA check box below it where there is one, and
// shares out the column widths. An index other than 0 or 1 means the FFA list.
void ProfileEnginePage::ResizeAutoEngineType(int index) {
    ListView* list = index == 0 ? lvwAutoEngineGen : index == 1 ? lvwAutoEngineDir : lvwAutoEngineFFA;
    QWidget* frame = list->parentWidget();
    list->setRedraw(false);
    try {
        // The frame is a page of sstAutoEngine and fills its page area; a page that was hidden may not have
        // been given that size yet.
        if (QWidget* pages = frame->parentWidget())
            frame->setGeometry(pages->rect());
        const int frameWidth = pixelsToTwips(frame->width());
        const int frameHeight = pixelsToTwips(frame->height());
        const int listTop = pixelsToTwips(list->y());
        // 240 is the margin of 120 twips on the left and on the right.
        const int listWidth = qMax(0, frameWidth - 240);
        int listHeight = frameHeight - listTop - 120;
        // Makes room for the check box and a gap of 90 above it. In a page 4000 twips high with
        // the list at 120, the list would get 3760; with a box of 285 it gets 3385.
        if (list == lvwAutoEngineFFA)
            listHeight -= 90 + pixelsToTwips(chkBlockFFA->height());
        list->resize(twipsToPixels(listWidth), twipsToPixels(qMax(0, listHeight)));
        if (list == lvwAutoEngineFFA)
            chkBlockFFA->move(twipsToPixels(kListLeft), list->geometry().bottom() + 1 + twipsToPixels(90));
        // Measured after the resize, so the columns follow the new width. At 4000 twips an eighth
        // is 500: the name gets 1500, the other five 2500 together. The division drops a remainder
        // of at most 7 twips.
        const int eighth = pixelsToTwips(list->width()) / 8;
        list->columnHeaders().item(QStringLiteral("Name"))->setWidth(eighth * 3);
        // The keys must be the ones PopulateAutoEngine gives its headers. The two hidden columns
        // are left out on purpose of width: they stay at 0.
        for (const char* key : {"Country", "SubType", "LimitPerDay", "ResubmitPeriod", "SupportEngines"})
            list->columnHeaders().item(text(key))->setWidth(eighth);
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_ResizeAutoEngineType error: " + QString::fromUtf8(e.what()));
    }
    // Stands after the catch so that drawing comes back on even when a step above has failed.
    list->setRedraw(true);
}

// Lays out the manual tab from the outside in: the tab strip, the description frame below it, the
// text box in the frame, and last the list in front. Each step reads the geometry set by the one
// before.
void ProfileEnginePage::ResizeMenuEngineTab() {
    try {
        const int tabWidth = pixelsToTwips(m_editor.sstProfile->width());
        const int tabHeight = pixelsToTwips(m_editor.sstProfile->height());
        const int top = pixelsToTwips(sstManualEngine->mapTo(m_editor.sstProfile, QPoint(0, 0)).y());
        // The frame keeps its height and the tab strip takes the rest, less a gap of 90 and a
        // lower margin of 120. A negative rest is cut to 0 when it is applied, so the frame then
        // moves up under a strip without height.
        const int height = tabHeight - top - 90 - 120 - pixelsToTwips(fraMEngDesc->height());
        sstManualEngine->setGeometry(twipsToPixels(120), sstManualEngine->y(), qMax(0, twipsToPixels(tabWidth - 240)),
                                     qMax(0, twipsToPixels(height)));
        fraMEngDesc->setGeometry(twipsToPixels(120), sstManualEngine->geometry().bottom() + 1 + twipsToPixels(90),
                                 sstManualEngine->width(), fraMEngDesc->height());
        const int frameWidth = pixelsToTwips(fraMEngDesc->width());
        const int frameHeight = pixelsToTwips(fraMEngDesc->height());
        const int textTop = pixelsToTwips(txtMEngDesc->y());
        txtMEngDesc->setGeometry(twipsToPixels(120), txtMEngDesc->y(), qMax(0, twipsToPixels(frameWidth - 240)),
                                 qMax(0, twipsToPixels(frameHeight - textTop - 120)));
        lblMEngDesc->resize(txtMEngDesc->width(), lblMEngDesc->height());
        ResizeMenuEngineList(sstManualEngine->tab());
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_ResizeMenuEngineTab error: " + QString::fromUtf8(e.what()));
    }
}

void ProfileEnginePage::ResizeMenuEngineList(int index) {
    ListView* list = index == 0 ? lvwFreeEngine : index == 1 ? lvwPayInclusion : lvwPayClick;
    // Measured in sstManualEngine as the rule has it, then placed on the list's page.
    const QPoint page = list->parentWidget()->mapTo(sstManualEngine, QPoint(0, 0));
    // At 15 twips to the pixel and with the page at (2, 30), top is 30 + 4 = 34. In a strip 300
    // pixels high the list gets 300 - 34 - 8 = 258, and it is placed on its page at (8 - 2, 34 -
    // 30), that is (6, 4).
    const int top = page.y() + twipsToPixels(60);
    const int width = twipsToPixels(pixelsToTwips(sstManualEngine->width()) - 240);
    const int height = sstManualEngine->height() - top - twipsToPixels(120);
    list->setGeometry(twipsToPixels(kListLeft) - page.x(), top - page.y(), qMax(0, width), qMax(0, height));
}

} // namespace vl
