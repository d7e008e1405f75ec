/*
 * Drives the scheduler's windows the way a user would (ticks, clicks, typed keys) and checks what
 * they leave in the event file, the registry, the logs and the window list. The fixture writes a
 * program folder and fixes the clock, then a test opens a frmScheduler over it, and the dialogs it
 * opens work on that window's core. Message boxes go through DialogSeam, which holds answers
 * queued beforehand and a record of the boxes shown; an answer has to be queued before the action
 * that brings up its box. That record is shared state, so a test that counts boxes over several
 * rounds resets it between them. A restart is played by destroying the window, closing the logs
 * and opening a second window on the same files.
 */
#include "scheduler/windows/frmScheduler.h"

#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/TreeView.h"
#include "scheduler/core/tests/SchedulerTestSupport.h"
#include "scheduler/windows/frmAbout.h"
#include "scheduler/windows/frmEvent.h"
#include "scheduler/windows/frmOption.h"
#include "scheduler/windows/frmTrayIcon.h"
#include "tests/support/FullDisk.h"
#include "vl/projects/EventRunLock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QUrl>

#include <functional>

namespace scheduler::test {
namespace {

// Where the time field draws its up arrow, as its style lays the field out.
QRect upArrowRect(QTimeEdit* picker) {
    // The option has to describe this very field (font, state, frame, button symbols), or the
    // style would lay out a different spin box and the rectangle would miss the real arrow. A
    // style that draws no up arrow gives an invalid rectangle, so callers check isValid() before
    // they use its edges.
    QStyleOptionSpinBox option;
    option.initFrom(picker);
    option.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.buttonSymbols = picker->buttonSymbols();
    option.frame = picker->hasFrame();
    return picker->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, picker);
}

using platform::ui::DialogSeam;
using platform::ui::Node;

// A program folder with two projects, three web sites (one without a profile) and their URLs.
class SchedulerWindowTest : public SchedulerTest {
protected:
    // The base class goes first because the files below are written into the folders it prepares.
    // Garden is listed as a site but gets no profile file, which gives the tests a site without
    // URLs. A test that needs other projects overwrites these files before it opens a dialog,
    // since the tree is filled from them at that time.
    void SetUp() override {
        SchedulerTest::SetUp();
        m_clock.set(at(2026, 12, 10, 9, 30)); // a Thursday
        writeProgramFile("project.ovj", "[Shop]\r\nBakery\r\nDairy\r\n[Home]\r\nGarden\r\n");
        // Entry 2 is empty on purpose: the tree then shows two URLs for Bakery although NumURL is
        // 3, and the entry after the gap is still read.
        profile("Shop", "Bakery", "[URL]\r\nNumURL=3\r\n1=http://a.example/\r\n2=\r\n3=http://b.example/\r\n");
        profile("Shop", "Dairy", "[URL]\r\nNumURL=1\r\n1=http://c.example/\r\n");
    }
    // The path mirrors the program's own layout, Projects/project/site/Profile.dat. A second call
    // for the same site replaces its profile, which several tests use to swap in one with a long
    // URL.
    void profile(const QString& project, const QString& site, const QByteArray& bytes) {
        writeFile("root/vl/Projects/" + project + "/" + site + "/Profile.dat", bytes);
    }
    // The reference is good only until m_window is reset or replaced. Assigning to m_window builds
    // the new window before it destroys the old one, so a test that plays a restart resets
    // m_window first; otherwise two schedulers would be alive at once over the same files.
    frmScheduler& openScheduler(const QStringList& arguments = {}) {
        m_window = std::make_unique<frmScheduler>(arguments);
        m_window->Form_Load();
        return *m_window;
    }
    // The four columns in list order: the name, the schedule in words, the next run and the last
    // run. The last one is empty for an event that has not run.
    static QStringList row(const platform::ui::ListItem* item) {
        return {item->text(), item->subItem(1), item->subItem(2), item->subItem(3)};
    }
    // A tick as the user gives it.
    static void tick(frmEvent& dialog, const QString& key, bool on = true) {
        // The node is changed first and the signal sent after it, so that the dialog's handler
        // finds the node already in its new state, as it does after a real click. The key must
        // exist in the tree.
        Node* node = dialog.tvwProject->nodes().item(key);
        node->setChecked(on);
        emit dialog.tvwProject->nodeCheck(node, true);
    }
    // An empty name opens the dialog for a new event, a given one for editing that event.
    // EventName has to be set before Form_Load, which fills the fields from it. A weekly event
    // brings up a warning box while it loads, so the caller queues an answer before calling this.
    static std::unique_ptr<frmEvent> newEvent(frmScheduler& window, const QString& name = {}) {
        auto dialog = std::make_unique<frmEvent>(window.core(), &window);
        dialog->EventName = name;
        dialog->Form_Load();
        dialog->show();
        return dialog;
    }

    // The Option dialog over a stored start time of midnight, shown and active.
    static std::unique_ptr<frmOption> openOption(frmScheduler& window) {
        // Both options are set before setObject, which carries them into the controls. With
        // SpecifySchedulerTime at 0 the time field would be disabled and take neither clicks nor
        // keys. The field then reads "12:00:00 AM", the text by which the typing tests work out
        // where to click.
        window.core().option().SpecifySchedulerTime = 1;
        window.core().option().SchedulerTime = "12:00:00 AM";
        auto dialog = std::make_unique<frmOption>(&window);
        dialog->setObject(&window.core().option());
        dialog->show();
        // Qt gives keyboard focus only within the active window. Without this, setFocus on the
        // time field would not take effect and the focus cases would test nothing.
        QApplication::setActiveWindow(dialog.get());
        return dialog;
    }

    // Null until openScheduler runs. The fixture owns the window so that it outlives the dialogs
    // held by local variables in a test body, which are built on it and its core.
    std::unique_ptr<frmScheduler> m_window;
};

// The exact bytes the dialog writes for a weekly event, so it serves both as expected output and
// as a ready-made input file. LastLookup=01/Jan/1900 marks an event that has not run yet. The
// start date, 10 December 2026, is the fixture's today.
const QByteArray kEv1 =
    "[Events]\r\n1=Ev1\r\nNumEvent=1\r\n[Ev1]\r\nLastLookup=01/Jan/1900\r\nStartDate=10/Dec/2026\r\n"
    "Frequency=Weekly-Monday\r\nAction=Auto Submit\r\nNumURL=2\r\n1=URL/Bakery/http://a.example/\r\n"
    "2=URL/Dairy/http://c.example/\r\n";

// Follows one event all the way: dialog, file bytes, list row, a second window that reads the
// file, and the edit dialog filled from it. Comparing the whole file rather than single values
// also pins the order of keys and the line ends.
TEST_F(SchedulerWindowTest, ANewWeeklyEventIsSavedWholeAndListedAgainAfterARestart) {
    frmScheduler& window = openScheduler();
    EXPECT_TRUE(window.isVisible()) << "no tray here: the window shows";
    // With no events there is nothing to edit, so the button starts disabled; it has to come on
    // once the list has a row.
    EXPECT_FALSE(window.tbrScheduler->isButtonEnabled("Edit"));
    auto dialog = newEvent(window);
    EXPECT_EQ(dialog->windowTitle(), "Schedule Event");
    EXPECT_EQ(dialog->dtStartDate->date(), QDate(2026, 12, 10));
    EXPECT_TRUE(dialog->optDate[4]->isChecked());
    EXPECT_FALSE(dialog->optDate[1]->isVisible());

    tick(*dialog, "URL/Bakery/http://a.example/");
    tick(*dialog, "URL/Dairy/http://c.example/");
    // The blanks around the name are deliberate: the file and the list must hold "Ev1" without
    // them.
    dialog->txtName->setText("  Ev1 ");
    dialog->SSTab1->setCurrentIndex(1);
    // The click on the weekly choice shows its warning at once, inside click(), so the answer has
    // to be waiting already.
    DialogSeam::queueButton(platform::vbOK);
    dialog->optDate[2]->click();
    EXPECT_EQ(DialogSeam::lastShown().title, "Schduler");
    EXPECT_TRUE(dialog->cboWeekday->isEnabled());
    // The weekday does not follow the start date: 10 December 2026 is a Thursday, yet the box
    // offers Monday, and the file then says Weekly-Monday.
    EXPECT_EQ(dialog->cboWeekday->currentText(), "Monday");
    dialog->cmdOK->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Cancelled());
    EXPECT_EQ(fileOf("Event.dat"), kEv1);
    // The list is refilled by hand because the test opened the dialog itself instead of going
    // through the toolbar.
    window.FillEventList();
    const QStringList expected{"Ev1", "every Monday Start at: 10/Dec/2026", "10/Dec/2026", ""};
    EXPECT_EQ(row(window.lvwEvents->listItems().item(1)), expected);
    EXPECT_TRUE(window.tbrScheduler->isButtonEnabled("Edit"));

    // The dialog was built on this window and its core, so it has to go before the window does.
    // The logs are closed after both, as nothing may still be writing to them when the next window
    // starts.
    dialog.reset();
    m_window.reset();
    vl::CloseLogs();
    frmScheduler& again = openScheduler();
    ASSERT_EQ(again.lvwEvents->listItems().count(), 1);
    // Rows carry the key "Key=" plus the event's name, so an event can be found without knowing
    // its position.
    EXPECT_EQ(row(again.lvwEvents->listItems().item("Key=Ev1")), expected);

    // Opened again for editing: the warning first, the ticks and the schedule as saved.
    DialogSeam::queueButton(platform::vbOK);
    auto edit = newEvent(again, "Ev1");
    EXPECT_EQ(DialogSeam::lastShown().title, "Schduler");
    EXPECT_FALSE(edit->txtName->isEnabled());
    EXPECT_TRUE(edit->optDate[2]->isChecked());
    EXPECT_TRUE(edit->tvwProject->nodes().item("URL/Dairy/http://c.example/")->checked());
    // The event holds only one of Bakery's two URLs; the other must not come up ticked just
    // because it belongs to the same profile.
    EXPECT_FALSE(edit->tvwProject->nodes().item("URL/Bakery/http://b.example/")->checked());
}

// A due check's save that fails is said in a box naming the file and the reason, after the tick, and only
// once while the failure lasts.
TEST_F(SchedulerWindowTest, ADueCheckSaveThatFailsIsSaidOnceInABox) {
    frmScheduler& window = openScheduler();
    // One answer for three failing checks: a second box would show in the count of shown boxes
    // below.
    DialogSeam::queueButton(platform::vbOK);
    {
        // Writes fail for as long as this object lives, so the block decides which calls meet the
        // full disk. The boxes are handled inside it too, so the failure lasts through the third
        // check.
        const orvel::test::FullDisk full;
        // Two failing checks in a row, and still no box: the message is only put off until the
        // event loop runs. processEvents then shows it, and the third check, failing for the same
        // reason, adds no other.
        window.core().DueDateCheck();
        window.core().DueDateCheck();
        EXPECT_TRUE(DialogSeam::shown().isEmpty()) << "not from inside the check";
        QApplication::processEvents();
        window.core().DueDateCheck();
        QApplication::processEvents();
    }
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, "Cannot save " + EventFilePath() + ": No space left on device");
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
}

TEST_F(SchedulerWindowTest, TheTreeHoldsProjectsSitesAndURLsAndTicksFollowTheRules) {
    frmScheduler& window = openScheduler();
    auto dialog = newEvent(window);
    // Nodes are numbered from 1 in tree order, each parent directly before what lies under it.
    // Garden therefore ends the list with nothing below it, and Bakery's empty entry does not
    // appear at all.
    QStringList keys;
    for (int i = 1; i <= dialog->tvwProject->nodes().count(); ++i)
        keys << dialog->tvwProject->nodes().item(i)->key();
    EXPECT_EQ(keys, (QStringList{"Project/Shop", "WebSite/Shop/Bakery", "URL/Bakery/http://a.example/",
                                 "URL/Bakery/http://b.example/", "WebSite/Shop/Dairy", "URL/Dairy/http://c.example/",
                                 "Project/Home", "WebSite/Home/Garden"}));
    // A tick on a project runs down both levels, to its sites and to their URLs, and taking it off
    // runs down the same way.
    tick(*dialog, "Project/Shop");
    for (const char* key : {"WebSite/Shop/Bakery", "URL/Bakery/http://b.example/", "URL/Dairy/http://c.example/"})
        EXPECT_TRUE(dialog->tvwProject->nodes().item(key)->checked()) << key;
    tick(*dialog, "Project/Shop", false);
    EXPECT_FALSE(dialog->tvwProject->nodes().item("URL/Dairy/http://c.example/")->checked());

    // A web site without URLs cannot stay ticked.
    tick(*dialog, "WebSite/Home/Garden");
    // The tick is still there right after the click, because the dialog takes it off later from a
    // timer. The 30 seconds are only the longest wait; waitUntil ends as soon as the tick is gone.
    EXPECT_TRUE(dialog->tvwProject->nodes().item("WebSite/Home/Garden")->checked());
    EXPECT_TRUE(platform::waitUntil([&] { return !dialog->tvwProject->nodes().item("WebSite/Home/Garden")->checked(); },
                                    30000));
}

// A profile's node key holds its project's name: a project named "...URL" does not make its profiles URLs
// of the event, not even a profile without URLs that the project's tick left ticked.
TEST_F(SchedulerWindowTest, AProjectNamedLikeAURLGivesTheEventOnlyURLs) {
    writeProgramFile("project.ovj", "[ShortURL]\r\nLinks\r\nEmpty\r\n");
    profile("ShortURL", "Links", "[URL]\r\nNumURL=1\r\n1=http://l.example/\r\n");
    frmScheduler& window = openScheduler();
    auto dialog = newEvent(window);
    tick(*dialog, "Project/ShortURL");
    // Checked so that the case is real: the site without URLs is still ticked when OK collects the
    // event's URLs.
    EXPECT_TRUE(dialog->tvwProject->nodes().item("WebSite/ShortURL/Empty")->checked());
    dialog->txtName->setText("Ev");
    dialog->cmdOK->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(window.core().events().count(), 1);
    EXPECT_EQ(window.core().events().item(1)->URL, QStringList{"URL/Links/http://l.example/"});
}

// A node's kind is its key's first segment: a URL under a profile named "... Website", or a URL holding
// "project/" or "website/", stays ticked and goes into the event.
TEST_F(SchedulerWindowTest, AURLTickedUnderAnyNamesStaysTicked) {
    writeProgramFile("project.ovj", "[Shop]\r\nMy Website\r\n");
    profile("Shop", "My Website",
            "[URL]\r\nNumURL=3\r\n1=http://a.example/\r\n2=http://b.example/project/x\r\n"
            "3=http://c.example/website/y\r\n");
    const QStringList urls{"URL/My Website/http://a.example/", "URL/My Website/http://b.example/project/x",
                           "URL/My Website/http://c.example/website/y"};
    frmScheduler& window = openScheduler();
    auto dialog = newEvent(window);
    for (const QString& key : urls) {
        tick(*dialog, key);
        // trmUnCheck is the timer that takes back a tick. Asking whether it was started gives the
        // answer at once, where waiting for a tick that should stay would prove little and take
        // long.
        EXPECT_FALSE(dialog->trmUnCheck.isActive()) << key.toStdString() << " would be unticked";
    }
    dialog->txtName->setText("Ev");
    dialog->cmdOK->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(window.core().events().count(), 1);
    EXPECT_EQ(window.core().events().item(1)->URL, urls);
}

TEST_F(SchedulerWindowTest, WithoutAProjectListTheTreeStaysEmptyAndTheLogSaysWhy) {
    // SetUp has already written the list, so it is removed here, before the dialog tries to load
    // it. The dialog still opens; the failure goes into error.log, not into a box.
    QFile::remove(folder() + "project.ovj");
    frmScheduler& window = openScheduler();
    auto dialog = newEvent(window);
    EXPECT_EQ(dialog->tvwProject->nodes().count(), 0);
    EXPECT_TRUE(fileOf("error.log").contains("frmEvent_LoadWebSites error: File not found\r\n"))
        << fileOf("error.log").data();
}

TEST_F(SchedulerWindowTest, NamesAndURLsAreCheckedBeforeAnythingIsSaved) {
    frmScheduler& window = openScheduler();
    // One character more than the 559 a name may have. The array must outlive the table below,
    // which keeps only a pointer to its characters.
    const QByteArray longName(560, 'x');
    // The member url says whether a URL is ticked before OK. Each case breaks one rule only, so
    // the message does not depend on which check runs first.
    struct Case {
        const char* name;
        bool url;
        const char* message;
    };
    // Three blanks count as no name because the name is trimmed first. "events" in small letters
    // is refused although the file's section is spelled [Events], so that comparison ignores case.
    // The last row has a valid name and no URL, which lets the name checks pass and reaches the
    // URL check.
    const Case cases[] = {
        {"", true, "Please enter a name for the event."},
        {"   ", true, "Please enter a name for the event."},
        {"Ev;2", true, "An event name cannot contain any of the characters ; / [ ] and =."},
        {"Ev/2", true, "An event name cannot contain any of the characters ; / [ ] and =."},
        {"[Ev]", true, "An event name cannot contain any of the characters ; / [ ] and =."},
        {"Ev=2", true, "An event name cannot contain any of the characters ; / [ ] and =."},
        {"events", true, "An event cannot be named events: the event file keeps its list of events under that name."},
        {"'Weekly'", true,
         "An event name cannot begin and end with the same quotation mark: the event file would read it back without "
         "them."},
        {longName.constData(), true, "An event name can be at most 559 characters long."},
        {"Ev2", false,
         "No URL has been selected. Please select at least one URL from the Project list above and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case keeps ticks and text of the one before from leaking in.
        auto dialog = newEvent(window);
        if (c.url)
            tick(*dialog, "URL/Dairy/http://c.example/");
        dialog->txtName->setText(c.name);
        DialogSeam::queueButton(platform::vbOK);
        dialog->cmdOK->click();
        EXPECT_EQ(DialogSeam::lastShown().text, c.message);
        EXPECT_EQ(DialogSeam::lastShown().title, "Schedule Event");
        EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
        EXPECT_TRUE(dialog->isVisible());
        // The scheduler starts without an event file here, so a file at this path could only come
        // from a refused OK.
        EXPECT_FALSE(QFileInfo::exists(EventFilePath()));
    }
}

TEST_F(SchedulerWindowTest, AReplacedEventGoesOnlyWhenTheSaveSucceeds) {
    writeProgramFile("Event.dat", kEv1);
    frmScheduler& window = openScheduler();
    // Takes the replacement as far as OK and hands the dialog back, so the caller can see whether
    // it closed. Yes answers the replace question; when the save is to fail, Ignore is queued
    // behind it for the error box. The new event has one URL where the old one has two, which is
    // how the checks tell them apart.
    const auto replace = [&](const QString& name, bool fails) {
        auto dialog = newEvent(window);
        tick(*dialog, "URL/Bakery/http://b.example/");
        dialog->txtName->setText(name);
        DialogSeam::queueButton(platform::vbYes);
        if (fails)
            DialogSeam::queueButton(platform::vbIgnore);
        dialog->cmdOK->click();
        // The question is the first box on record, not the last, because a failed save adds its
        // own box after it.
        EXPECT_EQ(DialogSeam::shown().at(0).text, "The event Ev1 already existing, do you want to replace it?");
        return dialog;
    };
    // The save fails (a folder now stands where the file was): the old event stays.
    QFile::remove(EventFilePath());
    // A folder at the file's path makes opening it for writing fail, with no need to change
    // permissions. It is cleared away and the file put back afterwards, so the second attempt
    // meets an ordinary file.
    ASSERT_TRUE(QDir().mkdir(EventFilePath()));
    auto failed = replace("ev1", true);
    QDir().rmdir(EventFilePath());
    writeProgramFile("Event.dat", kEv1);
    EXPECT_EQ(DialogSeam::lastShown().title, "Create task");
    EXPECT_TRUE(failed->isVisible());
    ASSERT_EQ(window.core().events().count(), 1);
    // Two URLs means the old event is still in memory. Had it been removed before the save was
    // tried, the failure would have lost it.
    EXPECT_EQ(window.core().events().item(1)->URL.size(), 2);
    EXPECT_TRUE(fileOf("error.log").contains("frmEvent_Saveobject error: ")) << fileOf("error.log").data();
    EXPECT_EQ(fileOf("Event.dat"), kEv1);

    // Empties the record, so that shown().at(0) in the next call is that call's own question and
    // not the one from the failed attempt.
    DialogSeam::reset();
    DialogSeam::setArmed(true);
    auto done = replace("ev1", false);
    EXPECT_FALSE(done->isVisible());
    ASSERT_EQ(window.core().events().count(), 1);
    // "ev1" was found to be the same name as "Ev1", but the replacement keeps the spelling that
    // was typed.
    EXPECT_EQ(window.core().events().item(1)->Name, "ev1");
    EXPECT_EQ(window.core().events().item(1)->URL, QStringList{"URL/Bakery/http://b.example/"});
}

// An event save and a delete on a full disk say which file could not be saved and why; the event list and
// the file stay as they were.
TEST_F(SchedulerWindowTest, AnEventSaveOrDeleteOnAFullDiskNamesTheFileAndTheReason) {
    writeProgramFile("Event.dat", kEv1);
    frmScheduler& window = openScheduler();
    const QString said = "Cannot save " + EventFilePath() + ": No space left on device";
    auto dialog = newEvent(window);
    tick(*dialog, "URL/Bakery/http://b.example/");
    dialog->txtName->setText("New");
    // Ignore closes the box and nothing more: the event is not added and the dialog stays open
    // with what was entered.
    DialogSeam::queueButton(platform::vbIgnore);
    {
        const orvel::test::FullDisk full;
        dialog->cmdOK->click();
    }
    EXPECT_EQ(DialogSeam::lastShown().title, "Create task");
    EXPECT_EQ(DialogSeam::lastShown().text, said);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();

    window.lvwEvents->setSelectedItem(window.lvwEvents->listItems().item(1));
    // Two boxes follow one Delete: Yes goes to the question, OK to the message about the failed
    // save. They are used in the order they were queued.
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbOK);
    {
        const orvel::test::FullDisk full;
        window.tbrScheduler->clickByKey("Delete");
    }
    EXPECT_EQ(DialogSeam::lastShown().title, "Save File");
    EXPECT_EQ(DialogSeam::lastShown().text, said);
    // The row and the event must both survive. If the event were dropped before the file was
    // written, the list would no longer match the file.
    EXPECT_EQ(window.lvwEvents->listItems().count(), 1);
    EXPECT_EQ(window.core().events().count(), 1);
    EXPECT_EQ(fileOf("Event.dat"), kEv1);
}

// The replace question names the event that would go, as it is spelled, not the name as typed.
TEST_F(SchedulerWindowTest, TheReplaceQuestionNamesTheExistingEvent) {
    QByteArray file = kEv1;
    // Renames the event in both places that hold its name, the index entry and its section header.
    // "Events 2" also shows that only the bare name "events" is reserved, not names that begin
    // with it.
    file.replace("Ev1", "Events 2");
    writeProgramFile("Event.dat", file);
    frmScheduler& window = openScheduler();
    auto dialog = newEvent(window);
    tick(*dialog, "URL/Bakery/http://b.example/");
    dialog->txtName->setText("EVENTS 2");
    // No leaves the dialog open and the file untouched, so the question can be looked at without
    // anything being replaced.
    DialogSeam::queueButton(platform::vbNo);
    dialog->cmdOK->click();
    EXPECT_EQ(DialogSeam::lastShown().text, "The event Events 2 already existing, do you want to replace it?");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(fileOf("Event.dat"), file);
}

// What the start-up box shows, read while it is open: its text, and whether every part of it that cannot
// break fits the label and the label fits the box (nothing runs off its edge).
struct StartBox {
    QString text;
    bool fits = false;
};

// Runs `start` and reads the real message box while it is open, since its label and layout are
// gone once it is answered. The probe works from a timer because the box can only be looked at
// from inside the event loop. It fills `seen` by reference and ends with this function, so it
// cannot fire later.
StartBox readStartBox(const std::function<void()>& start) {
    StartBox seen;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The active modal widget may be null or of another kind while the window is still
        // loading; the probe then simply tries again 20 ms later. Qt itself names the text label
        // of a QMessageBox "qt_msgbox_label".
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        auto* label = box ? box->findChild<QLabel*>("qt_msgbox_label") : nullptr;
        // Only the first complete look counts. An invisible box may not be laid out yet, and later
        // ticks must not overwrite what was read.
        if (!label || !box->isVisible() || !seen.text.isEmpty())
            return;
        seen.text = label->text();
        const QRect inBox(label->mapTo(box, QPoint(0, 0)), label->size());
        const QRect screen = box->screen()->availableGeometry();
        // Three conditions: the label is at least as wide as its longest unbreakable part, it lies
        // wholly inside the box, and the box is no wider than the usable screen. The label's place
        // is mapped into the box first, because its own coordinates start at its own corner.
        seen.fits = label->minimumSizeHint().width() <= label->width() && box->rect().contains(inBox) &&
                    box->frameGeometry().width() <= screen.width();
    });
    // The probe and the answer have to be in place before start(), as the box may come up at any
    // time from then on.
    probe.start();
    DialogSeam::setMode(DialogSeam::Mode::DriveWidgetsLate);
    DialogSeam::queueButton(platform::vbOK);
    start();
    // Waits until the box has been shown and its answer used up. Stopping at the first of these
    // could leave a box open when the function returns.
    platform::waitUntil([] { return DialogSeam::shown().size() == 1 && DialogSeam::pendingAnswers() == 0; }, 5000);
    return seen;
}

// A name written into the event file by hand that the file cannot hold: the start-up box says why the
// event was not read, and a long name stays within the box.
TEST_F(SchedulerWindowTest, TheStartBoxSaysWhyAHandWrittenNameCannotBeRead) {
    // Six letters a hundred times give 600 characters, over the limit of 559. The message quotes
    // only the first 32 of them, five times "Weekly" and then "We", so that the name cannot
    // stretch the box.
    const QByteArray longName = QByteArray("Weekly").repeated(100);
    // The texts are the start of the message and end with a blank line; the general explanation
    // after it is left to another test. The label has plain line feeds where the recorded text of
    // such a box has carriage returns as well. The ellipsis is more than one byte, hence fromUtf8
    // at the comparison.
    const struct {
        const char* what;
        QByteArray name;   // in the index
        QByteArray header; // its section
        const char* said;
    } cases[] = {
        {"in single quotes", "'Weekly'", "'Weekly'",
         " holds the event name 'Weekly' in quotation marks, which the event file cannot hold: it reads the name back "
         "without them.\n\n"},
        {"in double quotes", "\"Weekly\"", "\"Weekly\"",
         " holds the event name \"Weekly\" in quotation marks, which the event file cannot hold: it reads the name "
         "back "
         "without them.\n\n"},
        {"600 characters", longName, longName,
         " holds an event name longer than the 559 characters the event file reads back (600 characters, beginning "
         "WeeklyWeeklyWeeklyWeeklyWeeklyWe\u2026).\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ev1 is sound and comes first, so one row in the list shows that a bad name costs only
        // its own event, not the whole file.
        const QByteArray file = "[Events]\r\n1=Ev1\r\n2=" + c.name + "\r\nNumEvent=2\r\n[Ev1]\r\nNumURL=0\r\n[" +
                                c.header + "]\r\nFrequency=Monthly\r\nNumURL=0\r\n";
        writeProgramFile("Event.dat", file);
        const StartBox box = readStartBox([&] { openScheduler(); });
        EXPECT_TRUE(box.text.startsWith(EventFilePath() + QString::fromUtf8(c.said))) << box.text.toStdString();
        EXPECT_TRUE(box.fits) << "the text runs off the box";
        EXPECT_EQ(m_window->lvwEvents->listItems().count(), 1);
        EXPECT_EQ(fileOf("Event.dat"), file);
        // The next round opens a new window on a new file, so the old window, its logs and the
        // record of boxes all have to be gone. A box left on record would also upset the count
        // readStartBox waits for.
        m_window.reset();
        vl::CloseLogs();
        DialogSeam::reset();
        DialogSeam::setArmed(true);
    }
}

// Several faulty events in one file: the start-up box names each with its reason, in file order, and a
// long name still stays within the box.
TEST_F(SchedulerWindowTest, TheStartBoxNamesEveryFaultyEvent) {
    const QByteArray longName = QByteArray("Weekly").repeated(100);
    // Entries 1, 3 and 4 are faulty, each in its own way, and entry 2 is sound. Gone is in the
    // index but has no section.
    const QByteArray file = "[Events]\r\n1='Weekly'\r\n2=Ev1\r\n3=" + longName +
                            "\r\n4=Gone\r\nNumEvent=4\r\n['Weekly']\r\nNumURL=0\r\n[Ev1]\r\nNumURL=0\r\n[" + longName +
                            "]\r\nNumURL=0\r\n";
    writeProgramFile("Event.dat", file);
    const StartBox box = readStartBox([&] { openScheduler(); });
    const QString path = EventFilePath();
    const QStringList said = box.text.split('\n');
    // The lines are read by index below, so the test has to stop here if there are fewer than
    // three.
    ASSERT_GE(said.size(), 3) << box.text.toStdString();
    EXPECT_EQ(said[0], path + " holds the event name 'Weekly' in quotation marks, which the event file cannot "
                              "hold: it reads the name back without them.");
    EXPECT_EQ(said[1], path + " holds an event name longer than the 559 characters the event file reads back "
                              "(600 characters, beginning WeeklyWeeklyWeeklyWeeklyWeeklyWe\u2026).");
    EXPECT_EQ(said[2], path + " has no section for the event Gone.");
    EXPECT_TRUE(box.fits) << "the text runs off the box";
    EXPECT_EQ(m_window->lvwEvents->listItems().count(), 1);
    EXPECT_EQ(fileOf("Event.dat"), file);
}

TEST_F(SchedulerWindowTest, ADamagedEventFileIsNotSavedOverAndTheUserIsTold) {
    // The index promises two events and the file has a section for one. Saving the list as read
    // would write it back without Ev2, and that is why saving is refused altogether.
    const QByteArray damaged = "[Events]\r\n1=Ev1\r\n2=Ev2\r\nNumEvent=2\r\n[Ev1]\r\nNumURL=0\r\n";
    writeProgramFile("Event.dat", damaged);
    DialogSeam::queueButton(platform::vbOK);
    frmScheduler& window = openScheduler();
    // The box is not up yet when Form_Load returns; it comes from the event loop, hence the wait.
    ASSERT_TRUE(platform::waitUntil([] { return DialogSeam::shown().size() == 1; }, 5000));
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(EventFilePath() + " has no section for the event Ev2."))
        << DialogSeam::lastShown().text.toStdString();
    auto dialog = newEvent(window);
    tick(*dialog, "URL/Bakery/http://b.example/");
    dialog->txtName->setText("New");
    DialogSeam::queueButton(platform::vbAbort);
    dialog->cmdOK->click();
    EXPECT_TRUE(DialogSeam::lastShown().text.contains("not saved over")) << DialogSeam::lastShown().text.toStdString();
    // Deleting rewrites the file as well, so it has to be refused like the save. Ev1 stays in the
    // list even though the question was answered with Yes.
    window.lvwEvents->setSelectedItem(window.lvwEvents->listItems().item(1));
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbOK);
    window.tbrScheduler->clickByKey("Delete");
    EXPECT_EQ(DialogSeam::lastShown().title, "Save File");
    EXPECT_EQ(window.lvwEvents->listItems().count(), 1);
    EXPECT_EQ(fileOf("Event.dat"), damaged);
}

// An event file without its index section: the scheduler says so as it starts, naming the file and the
// reason, and nothing it does afterwards (a due check, a new event) writes over the file.
TEST_F(SchedulerWindowTest, AnEventFileWithoutItsIndexIsSaidAtStartAndKept) {
    // Cuts away everything before the event's section. What is left still describes Ev1
    // completely, but without the index it is not listed.
    const QByteArray file = kEv1.mid(kEv1.indexOf("[Ev1]"));
    writeProgramFile("Event.dat", file);
    DialogSeam::queueButton(platform::vbOK);
    frmScheduler& window = openScheduler();
    ASSERT_TRUE(platform::waitUntil([] { return DialogSeam::shown().size() == 1; }, 5000));
    // Kept as a copy, because the failed save further down puts another box on record.
    const platform::ui::ShownDialog said = DialogSeam::lastShown();
    EXPECT_EQ(said.title, "Scheduler");
    EXPECT_EQ(said.icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_EQ(said.text, EventFilePath() +
                             " has no [Events] section.\r\n\r\nThe list shows only the events that could be read, "
                             "and no event can be saved: the file is kept as it is, so that none of its events is "
                             "lost. Mend or remove the file, then start the scheduler again.");
    EXPECT_EQ(window.lvwEvents->listItems().count(), 0);

    // A due check normally saves the event file, so it is tried on its own before the dialog. With
    // no events in memory, such a save would replace the file by an empty list.
    window.core().DueDateCheck();
    EXPECT_EQ(fileOf("Event.dat"), file);
    auto dialog = newEvent(window);
    tick(*dialog, "URL/Bakery/http://b.example/");
    dialog->txtName->setText("New");
    // Retry does not close the dialog: the event is still unsaved and what was entered stays in
    // place.
    DialogSeam::queueButton(platform::vbRetry);
    dialog->cmdOK->click();
    EXPECT_EQ(DialogSeam::lastShown().title, "Create task");
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(EventFilePath() + " has no [Events] section."))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(fileOf("Event.dat"), file);
    EXPECT_EQ(window.core().events().count(), 0);
}

TEST_F(SchedulerWindowTest, DeletingAsksRewritesTheFileAndDisablesEditAtTheEnd) {
    writeProgramFile("Event.dat", kEv1);
    frmScheduler& window = openScheduler();
    EXPECT_TRUE(window.tbrScheduler->isButtonEnabled("Delete"));
    window.lvwEvents->setSelectedItem(window.lvwEvents->listItems().item(1));
    DialogSeam::queueButton(platform::vbNo);
    // The file is removed so that it can only be there again if Delete wrote it. That is how the
    // rewrite after No becomes visible, since the content would be the same either way.
    QFile::remove(EventFilePath());
    window.tbrScheduler->clickByKey("Delete");
    EXPECT_EQ(DialogSeam::lastShown().text, "Do you want to delete the event Ev1?");
    EXPECT_EQ(fileOf("Event.dat"), kEv1) << "No still rewrites the file";
    DialogSeam::queueButton(platform::vbYes);
    window.tbrScheduler->clickByKey("Delete");
    // The last event leaves an index with a count of zero, not an empty or missing file. A file
    // without that section would be reported as damaged at the next start.
    EXPECT_EQ(fileOf("Event.dat"), "[Events]\r\nNumEvent=0\r\n");
    EXPECT_EQ(window.lvwEvents->listItems().count(), 0);
    EXPECT_FALSE(window.tbrScheduler->isButtonEnabled("Edit"));
    EXPECT_FALSE(window.tbrScheduler->isButtonEnabled("Delete"));

    DialogSeam::queueButton(platform::vbOK);
    // clickByKey runs the command even though the button is now disabled, which reaches the
    // message for an edit without a selected event.
    window.tbrScheduler->clickByKey("Edit");
    EXPECT_EQ(DialogSeam::lastShown().text, "Please select a event to be edited.");
    // The scheduler writes to this log as it starts, so it has to be removed to get the message
    // about an empty log.
    QFile::remove(vl::EventLogPath());
    DialogSeam::queueButton(platform::vbOK);
    window.tbrScheduler->clickByKey("ViewLog");
    EXPECT_EQ(DialogSeam::lastShown().title, "Scheduler");
    EXPECT_EQ(DialogSeam::lastShown().text, "Event log file is empty. It indicates that there is no task has been run "
                                            "or event log file has been deleted.");
}

// View Log where the desktop cannot open the log says so, also when its opener finds out only later.
TEST_F(SchedulerWindowTest, ViewLogWithoutAnOpenerSaysSo) {
    frmScheduler& window = openScheduler();
    // The log must be there, or View Log would stop at its message about an empty log and never
    // look for an opener.
    ASSERT_TRUE(QFileInfo::exists(vl::EventLogPath()));
    const QByteArray path = qgetenv("PATH");
    const struct {
        const char* opener; // the desktop's opener on PATH; nullptr: none at all
        const char* reason;
    } cases[] = {
        {nullptr, "no desktop opener (xdg-open) is installed"},
        {"#!/bin/sh\nexit 3\n", "no program to open it is installed"},
    };
    // The first round has an empty folder as the whole PATH, so no opener is found. The second has
    // an xdg-open that starts and then ends with code 3, so the failure is known only after the
    // program has run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const QString bin = tempPath(QStringLiteral("opener%1").arg(c.opener ? 1 : 0));
        QDir().mkpath(bin);
        if (c.opener) {
            // writeFile takes a path relative to the temporary folder, so only the last part of
            // `bin` is passed. The script also needs the execute permission, or it would not count
            // as an installed opener.
            writeFile(QFileInfo(bin).fileName() + "/xdg-open", c.opener);
            QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::ExeOwner);
        }
        qputenv("PATH", bin.toLocal8Bit());
        DialogSeam::queueButton(platform::vbOK);
        window.tbrScheduler->clickByKey("ViewLog");
        const bool shown = platform::waitUntil([] { return DialogSeam::shown().size() > 0; }, 30000);
        // PATH is put back before the ASSERT, which would leave the test at once and let later
        // tests run with the changed PATH.
        qputenv("PATH", path);
        ASSERT_TRUE(shown);
        const QString text = "The event log " + vl::EventLogPath() + " could not be opened: " + c.reason + ".";
        EXPECT_EQ(DialogSeam::lastShown().text, text);
        EXPECT_EQ(DialogSeam::lastShown().title, "View Log");
        EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Critical);
        EXPECT_TRUE(fileOf("error.log").contains(("ViewLog_Error: " + text).toUtf8())) << fileOf("error.log").data();
        DialogSeam::reset();
        DialogSeam::setArmed(true);
    }
}

TEST_F(SchedulerWindowTest, ADueCheckUpdatesTheRowsOfTheEventsThatRan) {
    writeProgramFile("Event.dat", kEv1);
    frmScheduler& window = openScheduler();
    // Monday 14 December is the first Monday after the Thursday start, so the weekly event is due.
    // The row then shows the next Monday, 21 December, and the moment of this run.
    m_clock.set(at(2026, 12, 14, 12, 0, 5));
    window.core().DueDateCheck();
    // The program is started with the event's name and show=0 for a due check; Run Now passes
    // show=1.
    EXPECT_EQ(standInArguments(), QStringList{"Ev1/show=0"});
    EXPECT_EQ(row(window.lvwEvents->listItems().item(1)),
              (QStringList{"Ev1", "every Monday Start at: 10/Dec/2026", "21/Dec/2026", "14/Dec/2026 12:00:05"}));
}

// Run Now that does not start the event says why in a box of the scheduler: a run of it goes on, its lock
// cannot be taken, the main program cannot start. Once nothing stands in the way, it starts without a box.
TEST_F(SchedulerWindowTest, ARunNowThatDoesNotStartIsSaidInABox) {
    writeProgramFile("Event.dat", kEv1);
    frmScheduler& window = openScheduler();
    window.lvwEvents->setSelectedItem(window.lvwEvents->listItems().item(1));
    const QString lockPath = EventRunLock::lockPath("Ev1");
    // Expects one refused start. The record is emptied first, so a count of one means this click
    // showed the box. The program at m_standIn leaves its arguments in argv.txt, so a missing file
    // proves that nothing was started. An ASSERT in here leaves only the lambda, not the test.
    const auto runNow = [&](const QString& said) {
        SCOPED_TRACE(said.toStdString());
        DialogSeam::reset();
        DialogSeam::queueButton(platform::vbOK);
        window.tbrScheduler->clickByKey("Run");
        ASSERT_EQ(DialogSeam::shown().size(), 1);
        EXPECT_TRUE(DialogSeam::lastShown().text.contains(said)) << DialogSeam::lastShown().text.toStdString();
        EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(DialogSeam::lastShown().title, window.windowTitle());
        EXPECT_FALSE(QFileInfo::exists(tempPath("bin/argv.txt")));
    };
    {
        // Holding the lock plays a run that is still going on. It is released at the end of the
        // block, before the next case. acquire returns an empty result when it succeeds.
        EventRunLock held;
        ASSERT_TRUE(held.acquire({"Ev1"}).isEmpty());
        runNow("The event 'Ev1' is being submitted already.");
    }
    // A lock file that cannot be opened, as a folder that refuses locks gives none.
    ASSERT_TRUE(QFile::remove(lockPath) && QDir().mkpath(lockPath));
    runNow("The run of the event 'Ev1' cannot be marked as going on: " + lockPath + " - Is a directory");
    ASSERT_TRUE(QDir().rmdir(lockPath));
    // A path where no program exists: the lock can be taken, but the start fails. The path is set
    // back right after, for the start that should succeed.
    SchedulerCore::setMainProgramPath(tempPath("bin/missing"));
    runNow("The event 'Ev1' cannot start: ");
    SchedulerCore::setMainProgramPath(m_standIn);

    DialogSeam::reset();
    window.tbrScheduler->clickByKey("Run");
    EXPECT_EQ(standInArguments(), QStringList{"Ev1/show=1"});
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

// An edit that moves the start past the last run makes the event count as never run; one that leaves it
// keeps the last run.
TEST_F(SchedulerWindowTest, MovingTheStartPastTheLastRunMakesTheEventNew) {
    writeProgramFile("Event.dat", "[Events]\r\n1=Ev\r\nNumEvent=1\r\n[Ev]\r\nLastLookup=07/Dec/2026\r\n"
                                  "StartDate=01/Dec/2026\r\nFrequency=Monthly\r\nAction=Auto Submit\r\nNumURL=1\r\n"
                                  "1=URL/Dairy/http://c.example/\r\n");
    frmScheduler& window = openScheduler();
    // The event last ran on 7 December. A start on that same day is not past it, so the last run
    // stays; a start on the 8th is later and resets it to kNeverRun. The order matters, since the
    // second edit works on what the first one saved.
    for (const auto& [start, last] :
         {std::pair{QDate(2026, 12, 7), QDate(2026, 12, 7)}, std::pair{QDate(2026, 12, 8), kNeverRun}}) {
        auto dialog = newEvent(window, "Ev");
        dialog->dtStartDate->setDate(start);
        dialog->cmdOK->click();
        ASSERT_FALSE(dialog->isVisible());
        EXPECT_EQ(window.core().events().item("Ev")->LastLookup, last);
        EXPECT_TRUE(fileOf("Event.dat").contains("LastLookup=" + FormatEventDate(last).toLatin1()));
        EXPECT_EQ(window.core().events().item("Ev")->URL, QStringList{"URL/Dairy/http://c.example/"});
    }
}

// A profile's URL longer than a value reads back: the tree shows its first 559 characters.
QString longUrl() {
    // 23 characters of address and then the alphabet over and over up to 1100. The text is the
    // same at every call, so tests can work out the cut form with left(559).
    QString url = "http://long.example/?q=";
    for (int i = 0; url.size() < 1100; ++i)
        url += QChar(u'a' + i % 26);
    return url;
}

// An event keeps every URL it holds over Edit and OK: one whose profile's URL reads back cut stays whole,
// one its profile no longer lists stays (shown ticked as kept).
TEST_F(SchedulerWindowTest, EditAndOKKeepEveryURLTheEventHolds) {
    // The long URL stands whole in the event file and in the profile, but only the profile's copy
    // is cut when it is read. The third URL is in no profile. This profile replaces the one from
    // SetUp.
    const QByteArray url = longUrl().toLatin1();
    profile("Shop", "Bakery", "[URL]\r\nNumURL=2\r\n1=http://a.example/\r\n2=" + url + "\r\n");
    const QByteArray file = "[Events]\r\n1=Ev\r\nNumEvent=1\r\n[Ev]\r\nLastLookup=01/Jan/1900\r\n"
                            "StartDate=10/Dec/2026\r\nFrequency=Monthly\r\nAction=Auto Submit\r\nNumURL=3\r\n"
                            "1=URL/Bakery/http://a.example/\r\n2=URL/Bakery/" +
                            url + "\r\n3=URL/Dairy/http://gone.example/\r\n";
    writeProgramFile("Event.dat", file);
    frmScheduler& window = openScheduler();
    auto dialog = newEvent(window, "Ev");
    // The tree knows only the first 559 characters, so the event's whole URL has to be matched to
    // the node by that beginning.
    const Node* cut = dialog->tvwProject->nodes().item("URL/Bakery/" + longUrl().left(559));
    EXPECT_TRUE(cut->checked());
    // The dialog adds a node for a URL the profile does not list, under the profile named in its
    // key. Without that node OK would drop the URL, because the event is put together from the
    // ticked nodes.
    const Node* kept = dialog->tvwProject->nodes().find("URL/Dairy/http://gone.example/");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->checked());
    EXPECT_EQ(kept->parent()->key(), "WebSite/Shop/Dairy");
    EXPECT_TRUE(kept->text().contains("kept")) << kept->text().toStdString();
    dialog->cmdOK->click();
    ASSERT_FALSE(dialog->isVisible());
    // Equal bytes show three things at once: the long URL was written whole and not as the node's
    // cut text, the kept one was not lost, and the order did not change.
    EXPECT_EQ(fileOf("Event.dat"), file);
    EXPECT_EQ(window.core().events().item("Ev")->URL.size(), 3);

    // Unticked, they go.
    auto again = newEvent(window, "Ev");
    // The nodes carry the cut key, so that is how the long URL is unticked; its whole form must
    // then leave the event too.
    tick(*again, "URL/Bakery/" + longUrl().left(559), false);
    tick(*again, "URL/Dairy/http://gone.example/", false);
    again->cmdOK->click();
    ASSERT_FALSE(again->isVisible());
    EXPECT_EQ(window.core().events().item("Ev")->URL, QStringList{"URL/Bakery/http://a.example/"});
}

// A profile's URL read cut is not written as the event's URL in place of the whole one, which is not
// known: OK says so and saves nothing.
TEST_F(SchedulerWindowTest, AURLReadCutFromItsProfileIsRefusedInWords) {
    profile("Shop", "Bakery", "[URL]\r\nNumURL=1\r\n1=" + longUrl().toLatin1() + "\r\n");
    frmScheduler& window = openScheduler();
    auto dialog = newEvent(window);
    tick(*dialog, "WebSite/Shop/Bakery");
    dialog->txtName->setText("Ev");
    DialogSeam::queueButton(platform::vbOK);
    dialog->cmdOK->click();
    // The message shortens the URL to its first 32 characters: the 23 of the address and then
    // "abcdefghi".
    EXPECT_EQ(DialogSeam::lastShown().text,
              QString::fromUtf8("The URL http://long.example/?q=abcdefghi\u2026 of the profile Bakery is longer in the "
                                "profile's file than the 559 characters it reads back, so the event would not hold "
                                "the whole URL. Untick it, or shorten the URL in the profile, and try again."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QFileInfo::exists(EventFilePath()));
    EXPECT_EQ(window.core().events().count(), 0);
}

// A profile's URL of exactly the 559 characters a value reads back is whole: the event takes it as it is.
TEST_F(SchedulerWindowTest, AURLThatFillsWhatTheProfileReadsBackIsTakenWhole) {
    // The limit from the other side. A cut URL and this whole one both read back as 559
    // characters, so the length of what was read cannot tell them apart, and the dialog must not
    // refuse every URL of that length.
    const QString url = longUrl().left(559);
    profile("Shop", "Bakery", "[URL]\r\nNumURL=1\r\n1=" + url.toLatin1() + "\r\n");
    frmScheduler& window = openScheduler();
    auto dialog = newEvent(window);
    tick(*dialog, "WebSite/Shop/Bakery");
    dialog->txtName->setText("Ev");
    dialog->cmdOK->click();
    ASSERT_FALSE(dialog->isVisible());
    EXPECT_EQ(window.core().events().item("Ev")->URL, QStringList{"URL/Bakery/" + url});
}

TEST_F(SchedulerWindowTest, TheOptionDialogStoresTheBoxesAndThePickersTime) {
    writeProgramFile("Event.dat", kEv1);
    frmScheduler& window = openScheduler();
    frmOption dialog(&window);
    dialog.setObject(&window.core().option());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Option");
    EXPECT_FALSE(dialog.chkStartTime->isChecked());
    EXPECT_FALSE(dialog.DTPickerScheduler->isEnabled());
    EXPECT_EQ(dialog.cmdCancel->text(), "Cacel");
    dialog.cmdOK->click();
    const auto stored = [](const char* name) {
        return platform::registry::readString(platform::RegistryRoot::CurrentUser, kSchedulerKey, name, "<none>");
    };
    EXPECT_EQ(stored("SpecifySchedulerTime"), "0");
    // A start time is stored even while its box is not ticked.
    EXPECT_EQ(stored("SchedulerTime"), "12:00:00 AM");
    EXPECT_EQ(stored("ShowSubmitScreen"), "0");

    // The options are changed before setObject, which is when the dialog reads them. "02:30:00 PM"
    // has to become 14:30 in the field and go back to the same text on OK.
    frmOption again(&window);
    window.core().option().SpecifySchedulerTime = 1;
    window.core().option().SchedulerTime = "02:30:00 PM";
    again.setObject(&window.core().option());
    again.show();
    EXPECT_TRUE(again.DTPickerScheduler->isEnabled());
    EXPECT_EQ(again.DTPickerScheduler->time(), QTime(14, 30));
    again.chkShowSubmit->setChecked(true);
    again.cmdOK->click();
    EXPECT_EQ(stored("SchedulerTime"), "02:30:00 PM");
    EXPECT_EQ(stored("ShowSubmitScreen"), "1");
    // The registry value ShowSubmitScreen is the option's member ScreenShow; both have to follow
    // the box.
    EXPECT_EQ(window.core().option().ScreenShow, 1);
}

// Options the settings store refuses are said with the reason, and the dialog stays open with them.
TEST_F(SchedulerWindowTest, OptionsThatCannotBeStoredAreSaidAndKept) {
    writeProgramFile("Event.dat", kEv1);
    frmScheduler& window = openScheduler();
    frmOption dialog(&window);
    dialog.setObject(&window.core().option());
    dialog.show();
    dialog.chkShowSubmit->setChecked(true);
    platform::registry::setWritesRefused(platform::RegistryRoot::CurrentUser, true);
    DialogSeam::queueButton(platform::vbOK);
    dialog.cmdOK->click();
    // Writing is allowed again before the checks and the second OK, which has to succeed with the
    // options the dialog kept.
    platform::registry::setWritesRefused(platform::RegistryRoot::CurrentUser, false);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("The options could not be saved: "))
        << DialogSeam::lastShown().text.toStdString();
    // A longer text than the fixed opening means that a reason does follow it, whatever its
    // wording.
    EXPECT_GT(DialogSeam::lastShown().text.size(), QString("The options could not be saved: ").size());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.chkShowSubmit->isChecked());

    dialog.cmdOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(platform::registry::readString(platform::RegistryRoot::CurrentUser, kSchedulerKey, "ShowSubmitScreen",
                                             "<none>"),
              "1");
}

// A time typed into the field, as people type one, is the time stored: whether the field was entered
// with Tab, a click on the hour, a click beside the time or a click and Ctrl+A; a click on the minutes
// types the minutes.
TEST_F(SchedulerWindowTest, ATimeTypedIntoTheOptionDialogIsStored) {
    frmScheduler& window = openScheduler();
    enum class Entry { Tab, ClickOnHour, ClickBesideTime, ClickAndSelectAll, ClickOnMinutes };
    // What is left out comes from the midnight already in the field: "1" gives 01:00:00 AM and
    // "11:5" gives 11:05:00 AM. Separators may be missing, as in "0230p", or be a dot, as in "9.15
    // pm".
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"02:30:00 PM", "02:30:00 PM"}, {"2:30 pm", "02:30:00 PM"}, {"0230p", "02:30:00 PM"},
        {"7:05 AM", "07:05:00 AM"},     {"11:5", "11:05:00 AM"},    {"1", "01:00:00 AM"},
        {"12:00 PM", "12:00:00 PM"},    {"9.15 pm", "09:15:00 PM"}, {"11:45 am", "11:45:00 AM"},
    };
    // Opens a fresh dialog, enters the field in the given way, types, confirms with Enter and
    // returns the time stored. The dialog is new each time because the field remembers its section
    // and what was typed. Only EXPECT can be used here, since an ASSERT needs a function that
    // returns nothing.
    const auto typeInto = [&](Entry entry, const char* typed) {
        const std::unique_ptr<frmOption> opened = openOption(window);
        frmOption& dialog = *opened;
        // A QTimeEdit takes its text in a QLineEdit inside it, and it is this child that gets a
        // user's click. The keys go to the time field itself, which does the editing.
        auto* field = dialog.DTPickerScheduler->findChild<QLineEdit*>();
        const int middle = field->height() / 2;
        switch (entry) {
        case Entry::Tab:
            dialog.DTPickerScheduler->setFocus(Qt::TabFocusReason);
            break;
        case Entry::ClickOnHour:
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, middle));
            break;
        case Entry::ClickBesideTime:
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 3, middle));
            break;
        case Entry::ClickAndSelectAll:
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, middle));
            QTest::keyClick(dialog.DTPickerScheduler, Qt::Key_A, Qt::ControlModifier);
            break;
        case Entry::ClickOnMinutes:
            QTest::mouseClick(field, Qt::LeftButton, {},
                              QPoint(field->fontMetrics().horizontalAdvance(QStringLiteral("12:0")) + 4, middle));
            break;
        }
        QTest::keyClicks(dialog.DTPickerScheduler, QString::fromLatin1(typed));
        // Enter confirms, as the dialog's default button.
        QTest::keyClick(dialog.DTPickerScheduler, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        // The option object and the registry have to agree. Comparing them here covers each way of
        // entering the field with each text.
        EXPECT_EQ(platform::registry::readString(platform::RegistryRoot::CurrentUser, kSchedulerKey, "SchedulerTime",
                                                 "<none>"),
                  window.core().option().SchedulerTime);
        return window.core().option().SchedulerTime;
    };
    for (const Entry entry : {Entry::Tab, Entry::ClickOnHour, Entry::ClickBesideTime, Entry::ClickAndSelectAll}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "entry " << int(entry) << ", typed \"" << c.typed << '"');
            EXPECT_EQ(typeInto(entry, c.typed).toStdString(), c.stored);
        }
    }
    // After a click on the minutes "45" replaces only them, so the hour and AM stay from midnight.
    // A whole time typed after such a click is a different case, covered further down.
    EXPECT_EQ(typeInto(Entry::ClickOnMinutes, "45").toStdString(), "12:45:00 AM");
}

// A whole time typed after a click anywhere in the field, from its left edge to the arrows, is the
// time stored: the click goes to whatever part of the field lies under the pointer, as a user's does.
TEST_F(SchedulerWindowTest, ATimeTypedAfterAClickAnywhereInTheFieldIsStoredAsTyped) {
    frmScheduler& window = openScheduler();
    for (const char* typed : {"11:45 am", "2:30 pm", "0230p"}) {
        // Comparing with a QByteArray compares the characters; two plain pointers would compare
        // addresses. The other two texts both mean half past two in the afternoon.
        const QString expected = typed == QByteArray("11:45 am") ? "11:45:00 AM" : "02:30:00 PM";
        int clicks = 0;
        // Has no end condition of its own: it stops after the click at the right edge. x goes 1,
        // 6, 11 and so on and is capped at `right`, so with `right` at 100 the last clicks are at
        // 96 and 100 and the edge itself is never skipped.
        for (int step = 0;; ++step) {
            const std::unique_ptr<frmOption> opened = openOption(window);
            frmOption& dialog = *opened;
            QTimeEdit* picker = dialog.DTPickerScheduler;
            const QRect arrows = upArrowRect(picker);
            // Stops one pixel before the arrows, because a click on them would step the time
            // instead of placing the cursor. Where the style draws none, the field's own right
            // edge is the limit.
            const int right = arrows.isValid() ? arrows.left() - 1 : picker->width() - 1;
            const int x = std::min(1 + step * 5, right);
            const QPoint at(x, picker->height() / 2);
            // childAt is null on the frame around the text, and the time field itself then takes
            // the click. The point has to be translated, as each widget counts from its own
            // corner.
            QWidget* target = picker->childAt(at) ? picker->childAt(at) : picker;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(picker, at));
            QTest::keyClicks(picker, QString::fromLatin1(typed));
            QTest::keyClick(picker, Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(window.core().option().SchedulerTime.toStdString(), expected.toStdString())
                << "typed \"" << typed << "\" after a click at x=" << x << " of " << picker->width() << " ("
                << target->metaObject()->className() << ")";
            ++clicks;
            if (x == right)
                break;
        }
        // Keeps the test from passing on a field so narrow that hardly any place was tried.
        EXPECT_GT(clicks, 5);
    }
}

// Types `text` as a keyboard sends it: a character on a shifted key (":" and capitals) comes as a press
// of Shift, the key with the Shift modifier, its release and the release of Shift.
void typeAsKeyboard(QWidget* widget, const QString& text) {
    // The presses of Shift matter because the time field sees them as key events of their own
    // between the characters, which plain keyClicks does not send. Only characters with a Latin-1
    // code can be typed this way.
    for (const QChar c : text) {
        const char key = c.toLatin1();
        const bool shifted = c == u':' || c.isUpper();
        QTest::keyClick(widget, key, shifted ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

// A time typed with a keyboard's own events is the time stored, whatever way the field was entered: a
// click on the hour, on the minutes, on AM or beside the arrows, a drag over the whole time, a click and
// Ctrl+A, or Tab.
TEST_F(SchedulerWindowTest, ATimeTypedWithAKeyboardIsStoredWhereverTheFieldWasEntered) {
    frmScheduler& window = openScheduler();
    enum class Entry { ClickOnHour, ClickOnMinutes, ClickOnAmPm, ClickBesideArrows, DragOverAll, SelectAll, Tab };
    const struct {
        Entry entry;
        const char* name;
    } entries[] = {
        {Entry::ClickOnHour, "a click on the hour"},
        {Entry::ClickOnMinutes, "a click on the minutes"},
        {Entry::ClickOnAmPm, "a click on AM"},
        {Entry::ClickBesideArrows, "a click beside the arrows"},
        {Entry::DragOverAll, "a drag over the whole time"},
        {Entry::SelectAll, "a click and Ctrl+A"},
        {Entry::Tab, "Tab"},
    };
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"11:45 am", "11:45:00 AM"}, {"2:30 pm", "02:30:00 PM"},     {"11:45 AM", "11:45:00 AM"},
        {"7:05 PM", "07:05:00 PM"},  {"02:30:00 PM", "02:30:00 PM"}, {"11.45 am", "11:45:00 AM"},
    };
    // Each way in meets each text, with a new dialog at midnight every time. The trace names both,
    // as the checks below are the same lines for all pairs.
    for (const auto& entry : entries) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "\"" << c.typed << "\" after " << entry.name);
            const std::unique_ptr<frmOption> opened = openOption(window);
            QTimeEdit* picker = opened->DTPickerScheduler;
            auto* field = picker->findChild<QLineEdit*>();
            const int middle = field->height() / 2;
            // Just inside the text part that follows `before` in "12:00:00 AM".
            const auto after = [&](const char* before) {
                return QPoint(field->fontMetrics().horizontalAdvance(QString::fromLatin1(before)) + 4, middle);
            };
            // Confirms through the field's current section that the click landed where it was
            // meant to. The positions come from text widths, and a wrong one would quietly test a
            // different case.
            const auto clickAt = [&](QPoint at, QDateTimeEdit::Section expected) {
                QTest::mouseClick(field, Qt::LeftButton, {}, at);
                ASSERT_EQ(picker->currentSection(), expected) << "the click landed elsewhere";
            };
            switch (entry.entry) {
            case Entry::ClickOnHour:
                clickAt(after(""), QDateTimeEdit::HourSection);
                break;
            case Entry::ClickOnMinutes:
                clickAt(after("12:0"), QDateTimeEdit::MinuteSection);
                break;
            case Entry::ClickOnAmPm:
                clickAt(after("12:00:00 "), QDateTimeEdit::AmPmSection);
                break;
            case Entry::ClickBesideArrows: {
                const QRect arrows = upArrowRect(picker);
                ASSERT_TRUE(arrows.isValid());
                // Whatever lies there takes the click: the end of the text field or the frame around it.
                const QPoint at(arrows.left() - 2, picker->height() / 2);
                QWidget* target = picker->childAt(at) ? picker->childAt(at) : picker;
                QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(picker, at));
                break;
            }
            case Entry::DragOverAll:
                // Press, move and release are sent one by one, as a single click would select
                // nothing. The ASSERT makes sure the drag really covered the whole text before
                // anything is typed.
                QTest::mousePress(field, Qt::LeftButton, {}, QPoint(1, middle));
                QTest::mouseMove(field, QPoint(field->width() - 1, middle));
                QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(field->width() - 1, middle));
                ASSERT_EQ(field->selectedText(), field->text());
                break;
            case Entry::SelectAll:
                // The click goes to the minutes first, so Ctrl+A has to override a section that
                // was already chosen.
                QTest::mouseClick(field, Qt::LeftButton, {}, after("12:0"));
                QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
                ASSERT_EQ(field->selectedText(), field->text());
                break;
            case Entry::Tab:
                picker->setFocus(Qt::TabFocusReason);
                break;
            }
            typeAsKeyboard(picker, QString::fromLatin1(c.typed));
            QTest::keyClick(picker, Qt::Key_Return);
            EXPECT_FALSE(opened->isVisible());
            EXPECT_EQ(window.core().option().SchedulerTime.toStdString(), c.stored);
        }
    }
}

TEST_F(SchedulerWindowTest, TheTrayMenuOffersAboutFirstAndExitAsks) {
    // "/1" asks for a start in the notification area. As there is none here, a hidden window could
    // not be brought back.
    frmScheduler& window = openScheduler({"/1"});
    EXPECT_TRUE(window.isVisible()) << "without a notification area \"/1\" leaves the window visible";
    frmTrayIcon* tray = window.trayIcon();
    ASSERT_NE(tray, nullptr);
    QStringList captions;
    for (QAction* action : tray->mnuPopup->actions())
        captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions, (QStringList{"&Open Scheduler", "&About Orvel Submission Scheduler", "-",
                                     "&Run Orvel Submission", "-", "&Exit"}));
    EXPECT_EQ(tray->mnuPopup->defaultAction(), tray->mnuPopupItem[2]);
    EXPECT_EQ(tray->cTray->ToolTipText(), "Orvel Submission Scheduler");

    // A choice is handled once the menu is done with it.
    DialogSeam::queueButton(platform::vbNo);
    tray->mnuPopupItem[6]->trigger();
    // trigger() returns before the question is shown, because the choice is handled later from the
    // event loop.
    ASSERT_TRUE(platform::waitUntil([] { return DialogSeam::shown().size() == 1; }, 5000));
    EXPECT_EQ(DialogSeam::lastShown().text, "Are you sure you want to exit Orvel Submission Scheduler?");
    EXPECT_EQ(DialogSeam::lastShown().title, "Exit Scheduler");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.bExit);
    DialogSeam::queueButton(platform::vbYes);
    tray->mnuPopupItem[6]->trigger();
    // After Yes the tray icon is destroyed along with its menu, so `tray` must not be used from
    // here on.
    ASSERT_TRUE(platform::waitUntil([&] { return window.bExit; }, 5000));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.trayIcon(), nullptr);
}

// Exit as a user chooses it: the tray's menu popped up and its item clicked. Ending the program destroys
// the menu, which must not happen while the menu is still handling that click.
TEST_F(SchedulerWindowTest, ExitClickedInThePoppedUpTrayMenuClosesAfterTheMenuIsDone) {
    frmScheduler& window = openScheduler();
    frmTrayIcon* tray = window.trayIcon();
    ASSERT_NE(tray, nullptr);
    // A QPointer turns null when the menu is destroyed, so it can still be asked after the program
    // has ended; a plain pointer would dangle.
    const QPointer<QMenu> menu = tray->mnuPopup;
    bool clicking = false;
    bool destroyedWhileClicking = false;
    QObject watcher;
    // Notes whether the menu was destroyed during the click. The watcher is the connection's
    // context and is declared after the two flags, so it goes first and cuts the connection before
    // they disappear.
    QObject::connect(menu, &QObject::destroyed, &watcher, [&] { destroyedWhileClicking = clicking; });
    tray->cTray->CallPopupMenu(menu, tray->mnuPopupItem[2], QPoint(40, 40));
    // The menu has to be on screen before its items have a place that can be clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.data(), 30000));
    const QPoint exitAt = menu->actionGeometry(tray->mnuPopupItem[6]).center();
    DialogSeam::queueButton(platform::vbYes);
    // The flag is up only while the mouse events are delivered, which is the time the menu is on
    // the call stack. A destruction in that span would pull the menu away under its own handler;
    // the right moment comes later, in the wait below.
    clicking = true;
    QTest::mouseMove(menu, exitAt);
    QTest::mouseClick(menu, Qt::LeftButton, {}, exitAt);
    clicking = false;
    ASSERT_TRUE(platform::waitUntil([&] { return menu.isNull(); }, 5000)) << "Exit did not end the program";
    EXPECT_FALSE(destroyedWhileClicking);
    EXPECT_EQ(DialogSeam::lastShown().text, "Are you sure you want to exit Orvel Submission Scheduler?");
    EXPECT_TRUE(window.bExit);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.trayIcon(), nullptr);
}

TEST_F(SchedulerWindowTest, TheAboutBoxNamesTheProgramAndItsVersion) {
    // Needs no scheduler window: the texts are in place as soon as the box is built.
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "About Orvel Submission Scheduler");
    EXPECT_EQ(about.lblVersion->text(), "Orvel Submission Scheduler Version 7.0.5");
    EXPECT_EQ(about.cmdOK->text(), "&OK");
}

TEST_F(SchedulerWindowTest, ASecondCopySaysTheFirstRunsAndEnds) {
    platform::SingleInstance first(QString::fromLatin1(kSchedulerTitle));
    ASSERT_TRUE(first.acquire());
    // Does not acquire here; it is handed to the window, which finds the name taken by `first`.
    // The window is declared after it and so is destroyed before it.
    platform::SingleInstance second(QString::fromLatin1(kSchedulerTitle));
    frmScheduler window({}, &second);
    DialogSeam::queueButton(platform::vbYes);
    // False tells the caller to end the program. The window must not have been shown, nor the
    // event log started, since both belong to the first copy.
    EXPECT_FALSE(window.Form_Load());
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Orvel Submission Scheduler is already running in the TrayIcon. Please double click the Scheduler icon "
              "in the TrayIcon task bar to open the Scheduler.");
    EXPECT_EQ(DialogSeam::lastShown().title, "Scheduler");
    EXPECT_TRUE(window.m_bPrevInstance);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(QFileInfo::exists(vl::EventLogPath())) << "it ends before its start block";
}

// Without a notification area the Close command would leave nothing to open the window with: it asks
// whether to end the program instead.
TEST_F(SchedulerWindowTest, WithoutATrayCloseAsksBeforeEnding) {
    frmScheduler& window = openScheduler();
    // No has to leave both the window and its timer running, as the timer is what keeps the due
    // checks going. Yes then ends both.
    DialogSeam::queueButton(platform::vbNo);
    window.tbrScheduler->clickByKey("Close");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.tmrScheduler.isActive());
    DialogSeam::queueButton(platform::vbYes);
    window.tbrScheduler->clickByKey("Close");
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.tmrScheduler.isActive());
}

// The toolbar's Help opens the scheduler's page of the help that the main program's data puts into the
// shared program folder, and that page tells what the toolbar does.
TEST_F(SchedulerWindowTest, HelpOpensTheSchedulersShippedPage) {
    frmScheduler& window = openScheduler();
    QList<QUrl> opened;
    // Takes the place of the desktop's opener, so no browser starts and the address can be looked
    // at. Returning true reports that the page was opened.
    platform::ui::Help::setOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    window.tbrScheduler->clickByKey("Help");
    // cleanPath removes a doubled slash, which would make two spellings of the same path compare
    // as different addresses.
    const QString page = QDir::cleanPath(vl::ProgramFolder() + "/help/480.html");
    ASSERT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(page)});
    const QString text = QString::fromUtf8(readFile(page));
    // Looked up letter by letter in the page's own markup, so each word must be spelled as the
    // page spells it. The link back to the index is checked the same way.
    for (const char* words :
         {"<b>New</b>", "<b>Edit</b>", "<b>Delete</b>", "<b>Run Now</b>", "<b>View Log</b>", "<b>Option</b>",
          "<b>Weekly</b>", "<b>Forthnight</b>", "<b>Monthly</b>", "<b>Quarterly</b>", "href=\"index.html\""})
        EXPECT_TRUE(text.contains(QLatin1String(words))) << words;
}

} // namespace
} // namespace scheduler::test
