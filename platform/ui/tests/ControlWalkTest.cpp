/*
 * Checks the walk that lists a window's named controls with their indexes, kinds and texts, and
 * the setters that write such texts back. Tests of the whole list share a sample window built in a
 * fixed order, while the others probe single controls. The main path is listControls() for the
 * entries, resourceKey() to tell them apart, the setters to change their texts, and a second
 * listControls() to see the result. Controls made of parts, such as toolbars and tabs, expose
 * those through HasItemTexts.
 */
#include "platform/ui/ControlWalk.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace platform::ui;

namespace {

// Stands in for the list view: a control of kind "ListView" whose column headers are its parts.
class ListViewStandIn : public QWidget, public HasItemTexts {
public:
    // The kind has to be set by hand, since a bare QWidget is otherwise reported as "PictureBox".
    explicit ListViewStandIn(QWidget* parent) : QWidget(parent) { setControlKind(this, "ListView"); }
    QStringList headers{"Name", "Schedule", "Next Run Time"};

    // Item indexes count from 1 while the list counts from 0, so headers[0] goes out as item 1.
    // setItemCaption() takes 1 off again and needs an index from 1 to headers.size().
    QList<ItemText> itemTexts() const override {
        QList<ItemText> items;
        for (int i = 0; i < headers.size(); ++i)
            items.append({i + 1, headers[i], {}});
        return items;
    }
    void setItemCaption(int index, const QString& caption) override { headers[index - 1] = caption; }
    // Column headers have no tool tips, so the text is dropped and itemTexts() goes on giving an
    // empty one.
    void setItemToolTip(int, const QString&) override {}
};

// Returns the control it was given, so creating, naming and storing fit in one expression. With
// the default of -1 the index is not set at all, which leaves the control outside any array.
template <typename T> T* named(T* control, const char* name, int index = -1) {
    control->setObjectName(name);
    if (index >= 0)
        setControlIndex(control, index);
    return control;
}

// A window with one of each thing the walk has to tell apart, created in the order the expected list
// below gives.
struct SampleWindow {
    // The window owns the widgets through Qt's parent links; the pointers below only give the
    // tests direct access and are valid as long as this struct lives.
    QWidget window;
    QMenu* mnuFile = nullptr;
    Toolbar* toolbar = nullptr;
    ListViewStandIn* listView = nullptr;
    TabStrip* strip = nullptr;
    TabbedDialog* sstab = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The order of the statements is part of the test data: a control added or moved here must be
    // added or moved in the expected list too.
    SampleWindow() {
        window.setObjectName("frmSample");
        auto* layout = new QVBoxLayout(&window);
        auto* menuBar = new QMenuBar(&window);
        layout->setMenuBar(menuBar);
        mnuFile = named(menuBar->addMenu("&File"), "mnuFile");
        named(mnuFile->addAction("&New Project"), "mnuFileItem", 0);
        named(mnuFile->addAction("&Open"), "mnuFileItem", 1);
        // A separator is an action like the others, so it takes index 2 and must appear in the
        // list although it has no text.
        named(mnuFile->addSeparator(), "mnuFileItem", 2);
        named(mnuFile->addAction("E&xit"), "mnuFileItem", 3);
        QMenu* help = named(menuBar->addMenu("&Help"), "mnuHelp");
        named(help->addAction("&About"), "mnuHelpAbout");

        toolbar = named(new Toolbar(&window), "ToolbarMain");
        toolbar->addButton("NewProject", "Project", "Add a new Project folder");
        // The separator counts as an item, which makes "Save" item 3 although it is the second
        // button with a caption.
        toolbar->addButton("", {}, {}, {}, Toolbar::ButtonStyle::Separator);
        toolbar->addButton("Save", "Save", "Save project or web site profile details");
        layout->addWidget(toolbar);

        listView = named(new ListViewStandIn(&window), "lvwEvents");
        layout->addWidget(listView);

        strip = named(new TabStrip(&window), "TabEngine");
        strip->addTab("Login", "Login", "Login details");
        strip->addTab("Info", "Info", "Engine information");
        layout->addWidget(strip);

        sstab = named(new TabbedDialog(&window), "SSTab1");
        // The page itself gets no name, so it is not listed; the controls on it are, directly
        // after "SSTab1".
        auto* task = new QWidget;
        named(new QLabel("Name:", task), "lblName");
        txtName = named(new QLineEdit(task), "txtName");
        txtName->setToolTip("Name of the task");
        sstab->addTab(task, "Task");
        auto* schedule = new QWidget;
        auto* frame = named(new QGroupBox("Schedule", schedule), "fraSchedule");
        // Index 2 stands alone here: an array's indexes need not start at 0 or be complete for the
        // walk to report them.
        named(new QRadioButton("Weekly", frame), "optDate", 2);
        named(new QSpinBox(frame), "updDaily");
        sstab->addTab(schedule, "Schedule");
        layout->addWidget(sstab);

        auto* scroll = named(new QScrollArea(&window), "picScroll");
        // Created without a parent, because setWidget() below makes the scroll area its owner. The
        // expected list has "picInner" right after "picScroll", with none of the scroll area's own
        // inner widgets between them.
        auto* inner = named(new QWidget, "picInner");
        named(new QCheckBox("Block FFA", inner), "chkBlockFFA");
        scroll->setWidget(inner);
        layout->addWidget(scroll);

        txtFolder = named(new QLineEdit(&window), "txtFolder");
        auto* links = named(new QComboBox(&window), "cboLinks");
        // Only an editable combo box has a text that can be set. Adding the items selects the
        // first, so its text starts as "10".
        links->setEditable(true);
        links->addItems({"10", "20"});
        named(new QPushButton("OK", &window), "cmdAction", 0);
        cmdCancel = named(new QPushButton("Cancel", &window), "cmdAction", 1);
        // A control without an object name could not be addressed by a key, so the walk must pass
        // over this one.
        new QLabel("no name, not listed", &window);

        auto* status = named(new StatusBar(&window), "staStatus");
        status->addPanel("Ready");
        status->addPanel();
        status->placeOver(named(new QProgressBar(&window), "prgProgress"), 2);
        layout->addWidget(status);

        window.show();
    }
};

// Flattens each entry to one line, such as "cmdAction 0 CommandButton", so that whole lists can be
// compared at once.
QStringList namesIndexesKinds(const QList<ControlEntry>& entries) {
    QStringList out;
    for (const ControlEntry& e : entries)
        out << QString("%1 %2 %3").arg(e.name).arg(e.index).arg(e.kind);
    return out;
}

// Returns a reference into the caller's list, so that list must outlive it; passing a temporary
// would leave it dangling.
const ControlEntry& entryOf(const QList<ControlEntry>& entries, const QString& key) {
    for (const ControlEntry& e : entries) {
        if (resourceKey(e.control) == key)
            return e;
    }
    // There is no entry to refer to, so a mistyped key ends the test with an exception that names
    // it.
    throw std::out_of_range("no control " + key.toStdString());
}

} // namespace

TEST(ControlWalk, SampleWindowGivesNamesAndIndexesInCreationOrder) {
    SampleWindow w;
    // A container comes before its contents, and its contents before its next sibling: "SSTab1" is
    // followed by the controls of both its pages, then "picScroll". A class without a kind of its
    // own is listed under its Qt class name, as QSpinBox and QScrollArea are.
    const QStringList expected{
        "mnuFile -1 Menu",
        "mnuFileItem 0 Menu",
        "mnuFileItem 1 Menu",
        "mnuFileItem 2 Menu",
        "mnuFileItem 3 Menu",
        "mnuHelp -1 Menu",
        "mnuHelpAbout -1 Menu",
        "ToolbarMain -1 Toolbar",
        "lvwEvents -1 ListView",
        "TabEngine -1 TabStrip",
        "SSTab1 -1 SSTab",
        "lblName -1 Label",
        "txtName -1 TextBox",
        "fraSchedule -1 Frame",
        "optDate 2 OptionButton",
        "updDaily -1 QSpinBox",
        "picScroll -1 QScrollArea",
        "picInner -1 PictureBox",
        "chkBlockFFA -1 CheckBox",
        "txtFolder -1 TextBox",
        "cboLinks -1 ComboBox",
        "cmdAction 0 CommandButton",
        "cmdAction 1 CommandButton",
        "staStatus -1 StatusBar",
        "prgProgress -1 ProgressBar",
    };
    const QList<ControlEntry> entries = listControls(&w.window);
    // Joined into one std::string each, because GoogleTest prints a line by line difference for
    // texts of several lines.
    EXPECT_EQ(namesIndexesKinds(entries).join('\n').toStdString(), expected.join('\n').toStdString());

    const ControlEntry& separator = entryOf(entries, "mnuFileItem2");
    EXPECT_EQ(separator.caption, "-");
    EXPECT_EQ(entryOf(entries, "mnuFileItem3").caption, "E&xit");
    // An absent property is nullopt, which differs from a property that is there but empty.
    EXPECT_EQ(entryOf(entries, "mnuFile").toolTip, std::nullopt);

    const ControlEntry& toolbar = entryOf(entries, "ToolbarMain");
    ASSERT_TRUE(toolbar.hasItems);
    // Fatal, since the lines below index into the list.
    ASSERT_EQ(toolbar.items.size(), 3);
    // Toolbar items count from 1, so the third has index 3. The tabs of the tabbed dialog count
    // from 0, as the check on "SSTab1" below shows.
    EXPECT_EQ(toolbar.items[2].index, 3);
    EXPECT_EQ(toolbar.items[2].caption, "Save");
    EXPECT_EQ(toolbar.items[2].toolTip, "Save project or web site profile details");

    const ControlEntry& sstab = entryOf(entries, "SSTab1");
    ASSERT_EQ(sstab.items.size(), 2);
    EXPECT_EQ(sstab.items[0].index, 0);
    EXPECT_EQ(sstab.items[1].caption, "Schedule");
    EXPECT_EQ(entryOf(entries, "TabEngine").items[1].toolTip, "Engine information");
    EXPECT_EQ(entryOf(entries, "lvwEvents").items[2].caption, "Next Run Time");

    const ControlEntry& txtName = entryOf(entries, "txtName");
    // A text box has a text but no caption. Its text is empty rather than absent, which is what
    // tells a translator of these entries that it can be set.
    EXPECT_EQ(txtName.caption, std::nullopt);
    EXPECT_EQ(txtName.text, "");
    EXPECT_EQ(txtName.toolTip, "Name of the task");
    EXPECT_FALSE(txtName.hasItems);
    EXPECT_EQ(entryOf(entries, "cmdAction1").caption, "Cancel");
    EXPECT_EQ(entryOf(entries, "cboLinks").text, "10");
}

TEST(ControlWalk, TextsSetBackComeOutOfTheNextWalk) {
    SampleWindow w;
    const QList<ControlEntry> before = listControls(&w.window);
    // Every value written is built from the control's key, so a text that lands on the wrong
    // control shows up in the second walk. Properties the first walk gave as absent are not
    // written.
    for (const ControlEntry& e : before) {
        const QString key = resourceKey(e.control);
        // The separator "mnuFileItem2" has the caption "-", so it is written to as well; the
        // result is not checked here because that call is refused.
        if (e.caption)
            setControlCaption(e.control, key + " caption");
        if (e.text)
            setControlText(e.control, key + " text");
        if (e.toolTip)
            setControlToolTip(e.control, key + " tip");
        // Null for a control without parts, which then has no items to write.
        if (HasItemTexts* items = itemTextsOf(e.control)) {
            for (const ItemText& item : e.items) {
                items->setItemCaption(item.index, QString("%1 item %2").arg(key).arg(item.index));
                // Called for all items, including those that cannot hold a tool tip; these must
                // ignore it.
                items->setItemToolTip(item.index, QString("%1 item tip %2").arg(key).arg(item.index));
            }
        }
    }

    const QList<ControlEntry> after = listControls(&w.window);
    // Changing texts must leave names, indexes, kinds and order as they were.
    EXPECT_EQ(namesIndexesKinds(after), namesIndexesKinds(before));
    for (const ControlEntry& e : after) {
        const QString key = resourceKey(e.control);
        SCOPED_TRACE(key.toStdString());
        if (key == "mnuFileItem2") {
            EXPECT_EQ(e.caption, "-"); // a separator stays one
        } else if (e.caption) {
            EXPECT_EQ(*e.caption, key + " caption");
        }
        if (e.text) {
            EXPECT_EQ(*e.text, key + " text");
        }
        if (e.toolTip) {
            EXPECT_EQ(*e.toolTip, key + " tip");
        }
        for (const ItemText& item : e.items) {
            EXPECT_EQ(item.caption, QString("%1 item %2").arg(key).arg(item.index));
            // Only the tabbed dialog's tabs and the column headers have no tool tips.
            const bool tips = e.kind == "Toolbar" || e.kind == "TabStrip";
            EXPECT_EQ(item.toolTip, tips ? QString("%1 item tip %2").arg(key).arg(item.index) : QString());
        }
    }

    // The texts reached the widgets the user sees.
    EXPECT_EQ(w.mnuFile->title(), "mnuFile caption");
    EXPECT_EQ(w.mnuFile->menuAction()->text(), "mnuFile caption");
    // The separator takes item number 2 but has no tool button, so the button at position 1 is
    // item 3.
    EXPECT_EQ(w.toolbar->findChildren<QToolButton*>().at(1)->text(), "ToolbarMain item 3");
    // Tab 1 of the tabbed dialog is item 1, whereas tab 0 of the tab strip below is item 1,
    // because the two count from different bases.
    EXPECT_EQ(w.sstab->tabBar()->tabText(1), "SSTab1 item 1");
    EXPECT_EQ(w.strip->findChild<QTabBar*>()->tabToolTip(0), "TabEngine item tip 1");
    EXPECT_EQ(w.listView->headers.at(0), "lvwEvents item 1");
    EXPECT_EQ(w.txtName->text(), "txtName text");
    EXPECT_EQ(w.txtFolder->toolTip(), "txtFolder tip");
    EXPECT_EQ(w.cmdCancel->text(), "cmdAction1 caption");
}

TEST(ControlWalk, ResourceKeyAddsTheArrayIndex) {
    struct Case {
        const char* name;
        int index;
        const char* key;
    };
    // The index follows the name with nothing between them. 0 is appended like any other index,
    // and only the -1 of a control outside an array adds nothing.
    for (const Case& c : {Case{"mnuFileItem", 2, "mnuFileItem2"}, Case{"cmdAction", 0, "cmdAction0"},
                          Case{"optDate", 10, "optDate10"}, Case{"ToolbarMain", -1, "ToolbarMain"}}) {
        QPushButton control;
        named(&control, c.name, c.index);
        EXPECT_EQ(resourceKey(&control), c.key);
    }
}

TEST(ControlWalk, KindsOfPlainQtControls) {
    using Make = std::function<QObject*()>;
    struct Case {
        Make make;
        const char* kind;
    };
    // Several of these classes derive from others in the table: QLabel, QTextEdit and QTreeWidget
    // are all QFrames, so a check for "Frame" made too early would swallow them. LinkLabel must
    // count as a label, and a plain QWidget is the last resort, "PictureBox".
    const QList<Case> cases{
        {[] { return new QPushButton; }, "CommandButton"},
        {[] { return new QCheckBox; }, "CheckBox"},
        {[] { return new QRadioButton; }, "OptionButton"},
        {[] { return new QLabel; }, "Label"},
        {[] { return new LinkLabel; }, "Label"},
        {[] { return new QLineEdit; }, "TextBox"},
        {[] { return new QTextEdit; }, "TextBox"},
        {[] { return new QPlainTextEdit; }, "TextBox"},
        {[] { return new QComboBox; }, "ComboBox"},
        {[] { return new QListWidget; }, "ListBox"},
        {[] { return new QTreeWidget; }, "TreeView"},
        {[] { return new QGroupBox; }, "Frame"},
        {[] { return new QFrame; }, "Frame"},
        {[] { return new QProgressBar; }, "ProgressBar"},
        {[] { return new QScrollBar(Qt::Horizontal); }, "HScrollBar"},
        {[] { return new QWidget; }, "PictureBox"},
        {[] { return new QAction("x"); }, "Menu"},
        {[] { return new QMenu; }, "Menu"},
        {[] {
             // A kind set by hand wins over the one found from the class; without it this widget
             // would be a "PictureBox".
             auto* w = new QWidget;
             setControlKind(w, "FlexGrid");
             return w;
         },
         "FlexGrid"},
    };
    for (const Case& c : cases) {
        // Made one at a time and deleted at the end of each round. The pointer is to QObject
        // because QAction is not a widget.
        std::unique_ptr<QObject> control(c.make());
        EXPECT_EQ(controlKind(control.get()), c.kind) << control->metaObject()->className();
    }
}

TEST(ControlWalk, PropertiesAControlLacksAreAbsentAndRefused) {
    QComboBox list; // a drop-down list has no text to set
    EXPECT_EQ(controlText(&list), std::nullopt);
    // A setter answers a property the control lacks with false and does not throw, so callers can
    // try without asking first.
    EXPECT_FALSE(setControlText(&list, "x"));
    QLabel label("Port");
    // A label's words are its caption, not its text.
    EXPECT_EQ(controlText(&label), std::nullopt);
    EXPECT_FALSE(setControlText(&label, "x"));
    QLineEdit edit;
    EXPECT_FALSE(setControlCaption(&edit, "x"));
    QMenu menu;
    EXPECT_FALSE(setControlToolTip(&menu, "x"));
    QAction separator;
    separator.setSeparator(true);
    // Giving a separator a text could turn it into an ordinary menu entry, so the caption is
    // refused and the action stays a separator.
    EXPECT_FALSE(setControlCaption(&separator, "New"));
    EXPECT_TRUE(separator.isSeparator());
    // No root widget gives an empty list rather than an error.
    EXPECT_EQ(listControls(nullptr).size(), 0);
}
