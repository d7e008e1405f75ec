/*
 * Lets the user create or edit a scheduled event and writes it to the event file. The opener sets
 * EventName and calls Form_Load, which fills the tree from the submission's items and then ticks
 * the URLs the event already holds. OK runs ValidateEvent and then Saveobject, and the dialog
 * hides only when both succeed. The tree's ticks decide which URLs are saved, while m_held, m_kept
 * and m_readCut record where a node's key differs from what the event stores or the profile lists.
 */
#include "scheduler/windows/frmEvent.h"

#include "platform/Conversion.h"
#include "platform/PrivateProfile.h"
#include "platform/Text.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "scheduler/core/Clock.h"
#include "scheduler/core/Schedule.h"
#include "scheduler/core/SchedulerCore.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/EventFile.h"
#include "vl/projects/SubmitSelection.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace scheduler {

using platform::ui::make;
using platform::ui::msgBox;
using platform::ui::Node;

namespace {

const QString kTitle = QStringLiteral("Schedule Event");

using Kind = vl::SubmitSelection::Kind;

// The kind is read from the node's key alone, so no separate type has to be stored with the tree.
bool isURLNode(const Node* node) {
    return vl::SubmitSelection::kindOf(node->key()) == Kind::URL;
}

// A long text as a message shows it, by its beginning: a URL does not wrap and would run off the box.
QString beginningOf(const QString& text) {
    constexpr int kShownChars = 32;
    const QString start = platform::text::leftChars(text, kShownChars);
    // Equal sizes mean nothing was cut, so only a shortened text gets the ellipsis.
    return start.size() == text.size() ? text : start + QChar(0x2026);
}

// Depth first, from the first child to the last sibling.
void CheckAllChildNode(Node* node) {
    for (Node* child = node->child(); child; child = child->next()) {
        // Copies the parent's state instead of always ticking, so the same walk also clears a
        // branch. The child is set before the recursion because its own children copy from it.
        child->setChecked(node->checked());
        CheckAllChildNode(child);
    }
}

} // namespace

// Blank names are refused, but spaces around other text are allowed because callers trim the name
// themselves. "Shop weekly" passes, while "Shop/weekly" and "a=b" do not.
bool IsValidEventName(const QString& name) {
    static const QString reserved = QStringLiteral(";/[]=");
    return !name.trimmed().isEmpty() &&
           std::none_of(name.begin(), name.end(), [](QChar c) { return reserved.contains(c); });
}

frmEvent::frmEvent(SchedulerCore& scheduler, QWidget* parent)
    : ResultDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_scheduler(scheduler) {
    setObjectName(QStringLiteral("frmEvent"));
    setWindowTitle(kTitle);

    auto* lblSelectURL = platform::ui::wrappedLabel(
        this, QStringLiteral("lblSelectURL"),
        QStringLiteral("Please select the web site profile which you want to run the scheduler and specfify the time "
                       "you would like to start the scheduler:"));
    tvwProject = make<platform::ui::TreeView>(this, QStringLiteral("tvwProject"));
    tvwProject->setCheckboxes(true);
    tvwProject->setHeaderHidden(true);
    connect(tvwProject, &platform::ui::TreeView::nodeCheck, this, &frmEvent::tvwProject_NodeCheck);

    SSTab1 = make<QTabWidget>(this, QStringLiteral("SSTab1"));
    // Created without a parent; addTab below hands the page to the tab widget, which then owns it.
    auto* task = new QWidget;
    task->setObjectName(QStringLiteral("fraTask"));
    cboAction = make<QComboBox>(task, QStringLiteral("cboAction"));
    txtName = make<QLineEdit>(task, QStringLiteral("txtName"));
    auto* taskGrid = new QGridLayout(task);
    taskGrid->addWidget(make<QLabel>(task, QStringLiteral("lblRun"), QStringLiteral("Run:")), 0, 0);
    taskGrid->addWidget(cboAction, 0, 1);
    taskGrid->addWidget(make<QLabel>(task, QStringLiteral("lblName"), QStringLiteral("Name:")), 1, 0);
    taskGrid->addWidget(txtName, 1, 1);
    taskGrid->setColumnStretch(1, 1);
    taskGrid->setRowStretch(2, 1);
    SSTab1->addTab(task, QStringLiteral("Task"));

    auto* schedule = new QWidget;
    schedule->setObjectName(QStringLiteral("fraSchedule"));
    dtStartDate = make<QDateEdit>(schedule, QStringLiteral("dtStartDate"));
    dtStartDate->setCalendarPopup(true);
    dtStartDate->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    // Fills place 0 so that a button's list index, its group id and the cases in Saveobject are
    // the same number, 1 to 5. Loops over optDate must start at 1.
    optDate << nullptr;
    const char* options[] = {"Daily", "Weekly", "Forthnight", "Monthly", "Quarterly"};
    auto* group = new QButtonGroup(this);
    for (int i = 1; i <= 5; ++i) {
        QRadioButton* option =
            make<QRadioButton>(schedule, QStringLiteral("optDate"), QString::fromLatin1(options[i - 1]), i);
        group->addButton(option, i);
        optDate << option;
        // clicked fires for the user's clicks but not for setChecked, so Form_Load has to call
        // optDate_Click itself after choosing an option.
        connect(option, &QRadioButton::clicked, this, [this, i] { optDate_Click(i, true); });
    }
    cboWeekday = make<QComboBox>(schedule, QStringLiteral("cboWeekday"));
    txtDaily = make<QLineEdit>(schedule, QStringLiteral("txtDaily"), QStringLiteral("1"));
    updDaily = make<QSpinBox>(schedule, QStringLiteral("updDaily"));
    // The range is set before the connection below, so the move from the spin box's initial 0 to 1
    // does not reach txtDaily. The text therefore starts with its own "1" to agree with it.
    updDaily->setRange(1, 365);
    connect(updDaily, &QSpinBox::valueChanged, this, [this](int value) { txtDaily->setText(QString::number(value)); });
    auto* scheduleGrid = new QGridLayout(schedule);
    scheduleGrid->addWidget(make<QLabel>(schedule, QStringLiteral("lblStart"), QStringLiteral("Starting At:")), 0, 0);
    scheduleGrid->addWidget(dtStartDate, 0, 1, 1, 2);
    // The buttons appear as Monthly, Forthnight, Quarterly, with Weekly on the next row. Only
    // their position differs from the index order; the numbers 4, 3, 5 and 2 keep their meaning.
    scheduleGrid->addWidget(optDate[4], 1, 0);
    scheduleGrid->addWidget(optDate[3], 1, 1);
    scheduleGrid->addWidget(optDate[5], 1, 2);
    auto* weekly = new QHBoxLayout;
    weekly->addWidget(optDate[2]);
    weekly->addWidget(make<QLabel>(schedule, QStringLiteral("lblEvery"), QStringLiteral("Every")));
    weekly->addWidget(cboWeekday);
    weekly->addStretch();
    scheduleGrid->addLayout(weekly, 2, 0, 1, 3);
    // Daily events exist in the file format, but the dialog does not offer them.
    for (QWidget* hidden :
         {static_cast<QWidget*>(optDate[1]), static_cast<QWidget*>(txtDaily), static_cast<QWidget*>(updDaily)})
        hidden->setVisible(false);
    scheduleGrid->setColumnStretch(3, 1);
    scheduleGrid->setRowStretch(3, 1);
    SSTab1->addTab(schedule, QStringLiteral("Schedule"));

    cmdOK = platform::ui::button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = platform::ui::button(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    setCancelButton(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmEvent::cmdOK_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSelectURL);
    layout->addWidget(tvwProject, 1);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    setFixedSize(QSize(480, 520));

    trmUnCheck.setSingleShot(true);
    trmUnCheck.setInterval(100);
    // Unticks the childless project or site remembered by tvwProject_NodeCheck, after the tick
    // itself has been handled. The bare pointer stays usable because this class only adds nodes to
    // the tree and never removes them.
    connect(&trmUnCheck, &QTimer::timeout, this, [this] {
        if (m_oNode)
            m_oNode->setChecked(false);
        m_oNode = nullptr;
    });
    platform::ui::centerForm(this);
}

// Runs once per dialog, since it appends to the lists and the tree without clearing them first.
// The defaults are set before the event is read, so a value the event lacks or the lists do not
// know leaves the default standing.
void frmEvent::Form_Load() {
    cboWeekday->setEnabled(false);
    // Must come before MarkEventUrls, which looks for its keys among these nodes and in m_readCut.
    LoadWebSites();
    cboAction->addItem(QStringLiteral("Auto Submit"));
    cboAction->setCurrentIndex(0);
    cboWeekday->addItems({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
    cboWeekday->setCurrentIndex(0);
    optDate[4]->setChecked(true);

    EventCollection& events = m_scheduler.events();
    // A name the scheduler no longer has is treated as a new event, not as an error, and the name
    // box then starts empty.
    if (EventName.isEmpty() || !events.contains(EventName)) {
        m_bNewEvent = true;
        txtName->setEnabled(true);
        m_oEvent = std::make_shared<clsEvent>();
        dtStartDate->setDate(Today());
    } else {
        // This is the scheduler's own object, shared and not copied. Nothing may be written to it
        // until the file has been saved, and Saveobject later recognises the edited event by this
        // pointer.
        m_oEvent = events.item(EventName);
        const int action = cboAction->findText(m_oEvent->Action, Qt::MatchFixedString);
        if (action >= 0)
            cboAction->setCurrentIndex(action);
        txtName->setText(m_oEvent->Name);
        // The name is the key the event is stored under, so it stays fixed while editing.
        txtName->setEnabled(false);
        dtStartDate->setDate(m_oEvent->StartDate);
        const QString& frequency = m_oEvent->Frequency;
        const auto has = [&](const char* word) { return frequency.contains(QLatin1String(word), Qt::CaseInsensitive); };
        int option = 0;
        // The Daily button is hidden but can still be checked, so an existing Daily event keeps
        // its schedule through an edit. Setting updDaily also updates txtDaily, the text
        // Saveobject writes. The spin box limits the value: 400 becomes 365 and 0 becomes 1.
        if (has("Daily")) {
            option = 1;
            updDaily->setValue(int(platform::Val(FrequencyArgument(frequency))));
        } else if (has("Weekly")) {
            option = 2;
            // MatchFixedString ignores case, so "friday" selects Friday at index 4. An unknown day
            // gives -1 and leaves Monday selected.
            const int day = cboWeekday->findText(FrequencyArgument(frequency), Qt::MatchFixedString);
            if (day >= 0)
                cboWeekday->setCurrentIndex(day);
        } else if (has("Forthnight")) {
            option = 3;
        } else if (has("Monthly")) {
            option = 4;
        } else if (has("Quarterly")) {
            option = 5;
        }
        // With no known word in the frequency, option stays 0 and the Monthly default set above
        // remains checked.
        if (option > 0) {
            optDate[option]->setChecked(true);
            optDate_Click(option, false);
        }
        MarkEventUrls();
    }
    SSTab1->setCurrentIndex(0);
}

// The tree is the submission's own selection (SubmitSelection): the keys an event stores are looked up in
// the main program's tree of the same items, and a profile's URLs stand under that profile even when
// another project has a profile of the same name.
void frmEvent::LoadWebSites() {
    QString error;
    vl::SubmitSelection selection;
    const QList<vl::SubmitSelection::Item> items = selection.load(&error);
    // An error is only logged; the items that load returned are still added to the tree.
    if (!error.isEmpty())
        vl::WriteErrorLog(QStringLiteral("frmEvent_LoadWebSites error: ") + error);
    auto& nodes = tvwProject->nodes();
    for (const vl::SubmitSelection::Item& item : items) {
        // Projects stand at the top level and other items hang below the node with their parent's
        // key. An item that gets no node is passed over, and its cut mark is not recorded either.
        Node* node = item.kind == vl::SubmitSelection::Kind::Project
                         ? nodes.tryAdd(item.key, item.text)
                         : nodes.tryAddChild(item.parentKey, item.key, item.text);
        if (node && item.kind != vl::SubmitSelection::Kind::URL)
            node->setExpanded(true);
        if (node && item.readCut)
            m_readCut.insert(item.key);
    }
}

// Every URL the event holds stays ticked, so that OK keeps it: one the tree lists as it is, one whose
// profile's URL was read cut (the event holds it whole), and one no profile lists any longer.
void frmEvent::MarkEventUrls() {
    for (const QString& key : m_oEvent->URL) {
        // An exact key wins over a cut one, and keepUrl is the last resort. The order matters
        // because a URL that is listed whole must not be tied to a shorter node or shown as
        // missing.
        Node* node = tvwProject->nodes().find(key);
        if (!node)
            node = cutUrlNode(key);
        if (!node) {
            keepUrl(key);
            continue;
        }
        // One cut node can stand for several URLs. If the node's key ends at "page" and the event
        // holds the same key continued as "page1" and "page2", both are listed under that node,
        // and Saveobject writes both back while it is ticked.
        m_held[node->key()] << key;
        node->setChecked(true);
    }
}

// The profile's URL node, read cut, that the event's whole URL `key` begins with.
Node* frmEvent::cutUrlNode(const QString& key) const {
    // Tree nodes are counted from 1. The key must be strictly longer than the node's, as an equal
    // one would already have been found by MarkEventUrls, and the first match in tree order is
    // taken.
    const auto& nodes = tvwProject->nodes();
    for (int i = 1; i <= nodes.count(); ++i) {
        Node* node = nodes.item(i);
        if (isURLNode(node) && !m_kept.contains(node->key()) && m_readCut.contains(node->key()) &&
            key.size() > node->key().size() && key.startsWith(node->key()))
            return node;
    }
    return nullptr;
}

// A URL of the event that no profile lists: shown ticked under its profile (or on its own when the
// profile is gone too), and kept unless the user unticks it.
void frmEvent::keepUrl(const QString& key) {
    // The first four characters of a key are skipped, the site name runs to the next slash and the
    // rest is the URL. For "1234Shop/page.htm" the slash is at 8, giving site "Shop" and URL
    // "page.htm". Without a slash the site is empty, the search below is skipped and the whole key
    // is shown at the top level.
    const qsizetype slash = key.indexOf(u'/', 4);
    const QString site = slash < 0 ? QString() : key.mid(4, slash - 4);
    const QString url = slash < 0 ? key : key.mid(slash + 1);
    const QString text = url + QStringLiteral(" (not in the profile's list; kept while ticked)");
    auto& nodes = tvwProject->nodes();
    Node* parent = nullptr;
    for (int i = 1; i <= nodes.count() && !parent && !site.isEmpty(); ++i) {
        Node* node = nodes.item(i);
        if (vl::SubmitSelection::kindOf(node->key()) == Kind::Site &&
            node->text().compare(site, Qt::CaseInsensitive) == 0)
            parent = node;
    }
    Node* node = parent ? nodes.tryAddChild(parent, key, text) : nodes.tryAdd(key, text);
    if (!node)
        return;
    // m_kept makes isSaved count this node whatever kind its key suggests, and m_held makes
    // Saveobject write the key back unchanged.
    m_kept.insert(key);
    m_held[key] << key;
    node->setChecked(true);
}

// Decides what counts as a selection for both ValidateEvent and Saveobject. Ticks on projects and
// web sites are only a way to reach their URLs and are not saved themselves.
bool frmEvent::isSaved(const Node* node) const {
    return node->checked() && (isURLNode(node) || m_kept.contains(node->key()));
}

// A project or web site ticked by the user ticks everything below it; one without URLs is unticked
// again a moment later.
void frmEvent::tvwProject_NodeCheck(Node* node, bool byUser) {
    const auto kind = vl::SubmitSelection::kindOf(node->key());
    // Ticks set by code are ignored here; otherwise marking an event's URLs or copying a state
    // down a branch could set off this handler again. A tick on a single URL needs no further
    // work.
    if (!byUser || !(kind == Kind::Project || kind == Kind::Site))
        return;
    if (node->children() > 0) {
        // Exceptions must not leave a slot and pass into Qt's event loop, so a failure ends in the
        // log.
        try {
            CheckAllChildNode(node);
        } catch (const std::exception& e) {
            vl::WriteErrorLog(QStringLiteral("frmEvent_CheckAllChildNode error: ") + platform::describe(e));
        }
        return;
    }
    // Nothing lies below this node, so a tick would select nothing. The timer set up in the
    // constructor removes it.
    m_oNode = node;
    trmUnCheck.start();
}

// Enables only the input that belongs to the chosen option: the day count for 1, the weekday for 2
// and neither for the others. Form_Load also calls it, to bring the inputs in line with a loaded
// event.
void frmEvent::optDate_Click(int index, bool) {
    txtDaily->setEnabled(index == 1);
    updDaily->setEnabled(index == 1);
    cboWeekday->setEnabled(index == 2);
    if (index == 2)
        msgBox(QStringLiteral("Weekly re-submitting seems too frequently and might consider as spam by some search "
                              "engines. Please choose this option only if you are sure what you are doing."),
               platform::vbInformation, QStringLiteral("Schduler"), 0, this);
}

// Returns the index used throughout for the frequencies. A result of 0 matches no case in
// Saveobject, which then leaves the frequency as it was.
int frmEvent::selectedOption() const {
    for (int i = 1; i <= 5; ++i)
        if (optDate[i]->isChecked())
            return i;
    return 0;
}

void frmEvent::cmdOK_Click() {
    if (ValidateEvent() && Saveobject())
        hideWithOk();
}

// Checks the name first, then the selection, and asks about replacing an event last, so the user
// is not asked about a save that would be refused anyway. Each refusal moves the focus to the
// control to correct. Apart from m_replaced it changes no event data.
bool frmEvent::ValidateEvent() {
    const QString name = txtName->text().trimmed();
    // Every name problem ends the same way: the message, the Task tab brought forward, the focus
    // in the name box and false for the caller to return.
    const auto refuse = [this](const QString& text) {
        msgBox(text, platform::vbExclamation, kTitle, 0, this);
        SSTab1->setCurrentIndex(0);
        txtName->setFocus();
        return false;
    };
    // Tested apart from IsValidEventName, which also refuses an empty name, so that the message
    // fits the cause.
    if (name.isEmpty())
        return refuse(QStringLiteral("Please enter a name for the event."));
    if (!IsValidEventName(name))
        return refuse(QStringLiteral("An event name cannot contain any of the characters ; / [ ] and =."));
    if (const QString why = EventNameRefusal(name); !why.isEmpty())
        return refuse(why);
    bool anyUrl = false;
    for (int i = 1; i <= tvwProject->nodes().count() && !anyUrl; ++i)
        anyUrl = isSaved(tvwProject->nodes().item(i));
    if (!anyUrl) {
        msgBox(QStringLiteral("No URL has been selected. Please select at least one URL from the Project list above "
                              "and try again."),
               platform::vbExclamation, kTitle, 0, this);
        tvwProject->setFocus();
        return false;
    }
    // A profile's URL read cut is the beginning of a longer one: the event would hold another address than
    // the profile's.
    for (int i = 1; i <= tvwProject->nodes().count(); ++i) {
        Node* node = tvwProject->nodes().item(i);
        // A cut node that is in m_held passes, because Saveobject writes the event's own stored
        // URLs for it and not the shortened key. Only a newly ticked cut URL is refused.
        if (!isSaved(node) || m_held.contains(node->key()) || !m_readCut.contains(node->key()))
            continue;
        msgBox(QStringLiteral("The URL %1 of the profile %2 is longer in the profile's file than the %3 characters "
                              "it reads back, so the event would not hold the whole URL. Untick it, or shorten the "
                              "URL in the profile, and try again.")
                   .arg(beginningOf(node->text()), node->parent() ? node->parent()->text() : QString())
                   .arg(platform::kProfileValueBuffer - 1),
               platform::vbExclamation, kTitle, 0, this);
        tvwProject->setCurrentItem(node);
        tvwProject->setFocus();
        return false;
    }
    // An earlier OK may have agreed to a replacement and then failed to save. If the user now
    // types another name, a leftover value would make Saveobject drop the event agreed to before.
    m_replaced.clear();
    // Only a new event can clash, as an edited one is always found under its own name.
    if (m_bNewEvent && m_scheduler.events().contains(name)) {
        // Named as the user knows it, which may differ from the typed name in case.
        if (msgBox(QStringLiteral("The event ") + m_scheduler.events().item(name)->Name +
                       QStringLiteral(" already existing, do you want to replace it?"),
                   platform::vbQuestion | platform::vbYesNo, kTitle, 0, this) != platform::vbYes) {
            SSTab1->setCurrentIndex(0);
            txtName->setFocus();
            return false;
        }
        m_replaced = name;
    }
    return true;
}

// The event is made up on a copy and the file written with it; the scheduler's events change only when
// that write succeeded, so a failed save leaves them (and a replaced event) as they were.
bool frmEvent::Saveobject() {
    try {
        clsEvent edited = *m_oEvent;
        edited.Action = cboAction->currentText();
        edited.Name = txtName->text().trimmed();
        switch (selectedOption()) {
        case 1:
            // Option and value are joined by a hyphen, as in "Daily-3" or "Weekly-Friday".
            // Form_Load recognises the word and takes the part after it through FrequencyArgument,
            // so both places must change together.
            edited.Frequency = QStringLiteral("Daily-") + txtDaily->text();
            break;
        case 2:
            edited.Frequency = QStringLiteral("Weekly-") + cboWeekday->currentText();
            break;
        case 3:
            edited.Frequency = QStringLiteral("Forthnight");
            break;
        case 4:
            edited.Frequency = QStringLiteral("Monthly");
            break;
        case 5:
            edited.Frequency = QStringLiteral("Quarterly");
            break;
        }
        edited.StartDate = dtStartDate->date();
        // Moving the start past the last lookup makes the event count as never run. With a last
        // lookup on 10 March, a start on 12 March gives 2 days and resets it; a start on 10 March
        // gives 0 and keeps it.
        if (m_bNewEvent || edited.LastLookup.daysTo(edited.StartDate) >= 1)
            edited.LastLookup = kNeverRun;
        edited.URL.clear();
        for (int i = 1; i <= tvwProject->nodes().count(); ++i) {
            const Node* node = tvwProject->nodes().item(i);
            // A node without an entry in m_held stands for itself, so its own key is the default.
            if (isSaved(node))
                edited.URL << m_held.value(node->key(), {node->key()});
        }

        // The new collection shares the untouched events with the scheduler and holds a separate
        // copy of the edited one. The file can thus be written in full while the scheduler still
        // has the old values.
        EventCollection next;
        for (const EventPtr& event : m_scheduler.events()) {
            // Compared without regard to case, since m_replaced holds the name as typed, which may
            // differ in case from the stored one.
            if (!m_replaced.isEmpty() && event->Name.compare(m_replaced, Qt::CaseInsensitive) == 0)
                continue;
            next.add(event == m_oEvent ? std::make_shared<clsEvent>(edited) : event, event->Name);
        }
        if (m_bNewEvent)
            next.add(std::make_shared<clsEvent>(edited), edited.Name);
        QString error;
        // A failed write is thrown to the handler below, before either assignment to the
        // scheduler's events is reached.
        if (!SaveEvents(next, EventFilePath(), m_scheduler.eventFileState(), &error))
            throw std::runtime_error(
                SaveEventsFailureText(EventFilePath(), m_scheduler.eventFileState(), error).toStdString());
        // An edited event is the scheduler's own object: a row or a check holding it sees the changes.
        if (m_bNewEvent)
            m_scheduler.events() = std::move(next);
        else
            *m_oEvent = edited;
        return true;
    } catch (const std::exception& e) {
        // Returning false keeps the dialog open with the user's input, so OK can be tried again.
        const QString description = platform::describe(e);
        msgBox(description, platform::vbAbortRetryIgnore | platform::vbCritical, QStringLiteral("Create task"), 0,
               this);
        vl::WriteErrorLog(QStringLiteral("frmEvent_Saveobject error: ") + description);
        return false;
    }
}

} // namespace scheduler
