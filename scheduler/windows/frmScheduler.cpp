/*
 * Ties the scheduling core to a window. A ten-second timer drives the core's tick, the core's
 * signals put new run times into the list, and toolbar, double click and Delete key lead to the
 * commands that change, run or show events. Construction only builds and connects. Form_Load then
 * loads the events and starts the timer, and it runs again each time the window is opened after a
 * close. The flags m_loaded, m_inTray, WindowStateX and bExit tell a minimised window from a
 * closed one and a close to the tray from the end of the program, so closeEvent, OpenScheduler and
 * the tray timer must keep them in step.
 */
#include "scheduler/windows/frmScheduler.h"

#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WindowActivation.h"
#include "scheduler/core/Schedule.h"
#include "scheduler/windows/frmEvent.h"
#include "scheduler/windows/frmOption.h"
#include "scheduler/windows/frmTrayIcon.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace scheduler {

using platform::ui::msgBox;

namespace {

constexpr int kHelpContext = 480;

const QString kCloseStopsScheduling =
    QStringLiteral("Closing the window stops the scheduled events: none of them runs until you open the Scheduler "
                   "again from its icon in the notification area. To keep them running, minimise the window "
                   "instead.\r\n\r\nClose the window anyway?");

// The scheduler's picture: a clock face.
QIcon schedulerIcon() {
    QPixmap picture(32, 32);
    // A new pixmap holds undefined pixels, so it is cleared before drawing; the corners outside
    // the circle stay transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1f, 0x3f, 0x7a), 2));
    painter.setBrush(QColor(0xf4, 0xf7, 0xfc));
    // The rectangle runs from 2 to 30 and the pen is 2 wide, so the outline reaches from 1 to 31
    // and is not cut off at the edge of the 32 pixel picture.
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setPen(QPen(QColor(0x1f, 0x3f, 0x7a), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Both hands start at the centre, 16,16: this one goes 9 straight up, the next about 7.6 to
    // the right and a little down, so the clock shows nearly four.
    painter.drawLine(QPointF(16, 16), QPointF(16, 7));
    painter.drawLine(QPointF(16, 16), QPointF(23, 19));
    return QIcon(picture);
}

} // namespace

// No event is read and neither timer runs yet: the list stays without columns and rows until
// Form_Load.
frmScheduler::frmScheduler(const QStringList& arguments, platform::SingleInstance* instance, QWidget* parent)
    : QWidget(parent), m_instance(instance) {
    setObjectName(QStringLiteral("frmScheduler"));
    setWindowTitle(QString::fromLatin1(kSchedulerTitle));
    setWindowIcon(schedulerIcon());
    // The arguments are joined before the comparison so that "/1" counts only when it stands
    // alone: "/1" with a further "x" gives "/1 x" and starts the window normally.
    m_startInTray = arguments.join(u' ').compare(QLatin1String("/1"), Qt::CaseInsensitive) == 0;

    tbrScheduler = platform::ui::make<platform::ui::Toolbar>(this, QStringLiteral("tbrScheduler"));
    m_images = new platform::ui::ToolbarImages(this);
    tbrScheduler->setImageList(m_images);
    struct Button {
        const char* caption;
        const char* key;
        const char* toolTip;
        QStyle::StandardPixmap picture;
    };
    // The key, not the caption, is what tbrScheduler_ButtonClick compares, so "Run Now" arrives
    // there as "Run". A new button needs a branch there under the same key.
    const Button buttons[] = {
        {"New", "New", "Add a new task", QStyle::SP_FileIcon},
        {"Edit", "Edit", "Edit a task", QStyle::SP_FileDialogDetailedView},
        {"Delete", "Delete", "Delete a task", QStyle::SP_TrashIcon},
        {"Run Now", "Run", "Run task now", QStyle::SP_MediaPlay},
        {"View Log", "ViewLog", "View Log", QStyle::SP_FileDialogContentsView},
        {"Option", "Option", "Option setting", QStyle::SP_FileDialogListView},
        {"Help", "Help", "", QStyle::SP_DialogHelpButton},
        {"Close", "Close", "Exit Scheduler", QStyle::SP_DialogCloseButton},
    };
    for (const Button& button : buttons) {
        // One key serves both as the picture's name in the image list and as the button's own; the
        // last argument of addButton refers to the picture added here.
        m_images->add(QString::fromLatin1(button.key), style()->standardIcon(button.picture).pixmap(24, 24));
        tbrScheduler->addButton(QString::fromLatin1(button.key), QString::fromLatin1(button.caption),
                                QString::fromLatin1(button.toolTip), QString::fromLatin1(button.key));
    }
    connect(tbrScheduler, &platform::ui::Toolbar::buttonClick, this, &frmScheduler::tbrScheduler_ButtonClick);

    lvwEvents = platform::ui::make<platform::ui::ListView>(this, QStringLiteral("lvwEvents"));
    m_rowImages = new platform::ui::ImageList(this);
    m_rowImages->add(QStringLiteral("Task"), style()->standardIcon(QStyle::SP_FileIcon));
    lvwEvents->setSmallIcons(m_rowImages);
    // Key events go to the list while it has the focus, not to this window, so the Delete key can
    // be seen only through a filter.
    lvwEvents->installEventFilter(this);
    connect(lvwEvents, &platform::ui::ListView::itemClick, this, [this] { setEditEnabled(true); });
    connect(lvwEvents, &QTreeWidget::itemDoubleClicked, this, [this] { EditEvent(QStringLiteral("Edit")); });

    // Carries the help context; the toolbar's Help presses it.
    cmdHelp = platform::ui::button(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    // click() works on a hidden button as long as it is enabled, so hiding it does not stop the
    // toolbar's Help.
    cmdHelp->setVisible(false);
    connect(cmdHelp, &QPushButton::clicked, this, &frmScheduler::cmdHelp_Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 8);
    layout->setSpacing(2);
    layout->addWidget(tbrScheduler);
    layout->addWidget(lvwEvents, 1);
    resize(720, 380);

    // Only the intervals are set here. Form_Load starts the tick and closeEvent stops it; the 200
    // ms timer is started by a minimise in changeEvent.
    tmrScheduler.setInterval(10000);
    connect(&tmrScheduler, &QTimer::timeout, &m_core, &SchedulerCore::Tick);
    tmrTrayIcon.setInterval(200);
    connect(&tmrTrayIcon, &QTimer::timeout, this, &frmScheduler::tmrTrayIcon_Timer);
    connect(&m_core, &SchedulerCore::rowChanged, this, &frmScheduler::showRow);
    // Said after the timer's tick is over, not from inside it.
    connect(&m_core, &SchedulerCore::saveFailed, this, &frmScheduler::reportSaveFailure, Qt::QueuedConnection);

    // Another start of the program (the main program's Scheduler command) brings this window forward.
    if (m_instance)
        connect(m_instance, &platform::SingleInstance::messageReceived, this, [this](const QString& message) {
            if (message != QLatin1String(platform::SingleInstance::kActivate))
                return;
            // A minimised window still counts as visible to Qt and only has to be activated. A
            // hidden one goes through OpenScheduler, which also runs the start-up again if the
            // window had been closed.
            if (isVisible())
                platform::ui::activateWindow(this);
            else
                OpenScheduler();
        });
}

// Defined here because the header only forward-declares frmTrayIcon, and the unique_ptr needs the
// complete type to delete it.
frmScheduler::~frmScheduler() = default;

bool frmScheduler::Form_Load() {
    QString step;
    try {
        platform::ui::Help::setProgramFolder(vl::ProgramFolder());
        // The guard is taken at the first load only; when the window is opened again after a
        // close, this process already went through it.
        if (m_firstLoad && m_instance && !m_instance->acquire()) {
            msgBox(QStringLiteral("Orvel Submission Scheduler is already running in the TrayIcon. Please double click "
                                  "the Scheduler icon in the TrayIcon task bar to open the Scheduler."),
                   platform::vbInformation | platform::vbYesNo, QStringLiteral("Scheduler"));
            // Must be set before close(), which calls closeEvent at once: the flag makes it accept
            // without asking anything.
            m_bPrevInstance = true;
            close();
            return false;
        }
        // The core goes first: FillEventList reads its events, and the check at the end reads the
        // state of its event file.
        m_core.StartUp();
        // Columns are added once, so a later start-up keeps the widths they have by then.
        if (lvwEvents->columnHeaders().count() == 0) {
            // Before the first layout the viewport may not have its real width yet, so 100 pixels
            // or less is not believed and the window's width is used. At 720 that gives 708
            // pixels: about 177 for the name, 354 for the schedule and 88 for each date.
            const int pixels = lvwEvents->viewport()->width() > 100 ? lvwEvents->viewport()->width() : width() - 12;
            const int width = platform::ui::pixelsToTwips(pixels);
            lvwEvents->columnHeaders().add(QString(), QStringLiteral("Name"), width / 4);
            lvwEvents->columnHeaders().add(QString(), QStringLiteral("Schedule"), width / 2);
            lvwEvents->columnHeaders().add(QString(), QStringLiteral("Next Run Time"), width / 8);
            lvwEvents->columnHeaders().add(QString(), QStringLiteral("Last Run time"), width / 8);
        }
        // Switched off before the list is filled, because FillEventList only ever switches them
        // on: with no events they stay off.
        setEditEnabled(false);
        FillEventList();
        tmrScheduler.start();
        // The tray object outlives a close to the tray, so a later start-up finds it and does not
        // make a second icon.
        if (!m_tray) {
            m_tray = std::make_unique<frmTrayIcon>(*this);
            m_tray->Form_Load();
        }
        m_loaded = true;
        if (m_firstLoad) {
            m_firstLoad = false;
            // Starting hidden needs an icon to open the window from; without one the window is
            // shown despite "/1". m_inTray is set although nothing was minimised, since
            // OpenScheduler would otherwise refuse to show the window.
            if (m_startInTray && m_tray->hasIcon()) {
                m_inTray = true;
            } else {
                platform::ui::centerForm(this);
                show();
            }
        }
        // Said once start-up is done, over the window.
        if (!m_core.eventFileState().readWhole)
            QMetaObject::invokeMethod(this, &frmScheduler::reportEventFileNotRead, Qt::QueuedConnection);
    } catch (const std::exception& e) {
        m_firstLoad = false;
        vl::WriteEventLog(QStringLiteral("SchedulerForm_load_Error: ") + platform::describe(e));
    }
    return true;
}

// An event file read only in part is never saved over: the user hears why, and what to do, before
// an event is saved.
void frmScheduler::reportEventFileNotRead() {
    // The call was queued, so the state is read afresh instead of relying on what Form_Load saw.
    const EventFileState& state = m_core.eventFileState();
    if (state.readWhole)
        return;
    msgBox(state.problem +
               QStringLiteral(".\r\n\r\nThe list shows only the events that could be read, and no event can be saved: "
                              "the file is kept as it is, so that none of its events is lost. Mend or remove the "
                              "file, then start the scheduler again."),
           platform::vbExclamation, QStringLiteral("Scheduler"), 0, this);
}

void frmScheduler::reportSaveFailure(const QString& file, const QString& reason) {
    msgBox(vl::SaveFailureText(file, reason), platform::vbExclamation, QStringLiteral("Save File"), 0, this);
}

// Run Now is not switched here; RunNow itself returns when no row is selected.
void frmScheduler::setEditEnabled(bool enabled) {
    tbrScheduler->setButtonEnabled(QStringLiteral("Edit"), enabled);
    tbrScheduler->setButtonEnabled(QStringLiteral("Delete"), enabled);
}

// Rebuilds all rows from the core, which drops the selection. The key "Key=" plus the event's name
// is how showRow and DaletedEvent find a row again, so the three must build it alike.
void frmScheduler::FillEventList() {
    auto& rows = lvwEvents->listItems();
    rows.clear();
    for (const EventPtr& event : m_core.events()) {
        platform::ui::ListItem* row =
            rows.tryAdd(QStringLiteral("Key=") + event->Name, event->Name, QStringLiteral("Task"));
        // An event that gets no row is missing from the list only; it stays in the core's
        // collection and is saved with the others.
        if (!row)
            continue;
        // Sub-item 1 is the second column, as the row's own text fills the first.
        row->setSubItem(1, GetDisplaySchedle(*event));
        row->setSubItem(2, GetNextRunDate(*event));
        row->setSubItem(3, LastRunText(*event));
    }
    if (rows.count() > 0)
        setEditEnabled(true);
    // Comes last because it measures the texts just set.
    fitDateColumns();
}

// The date columns' share of the width may be too narrow for a date and a time: they grow to fit.
void frmScheduler::fitDateColumns() {
    const QFontMetrics metrics(lvwEvents->font());
    // Columns count from 1 and sub-items lag one behind: column 3 shows sub-item 2, the next run,
    // and column 4 sub-item 3, the last run.
    for (int column = 3; column <= 4; ++column) {
        platform::ui::ColumnHeader* header = lvwEvents->columnHeaders().item(column);
        int needed = metrics.horizontalAdvance(header->text());
        for (int i = 1; i <= lvwEvents->listItems().count(); ++i)
            needed = std::max(needed, metrics.horizontalAdvance(lvwEvents->listItems().item(i)->subItem(column - 1)));
        // 24 pixels are added around the widest text, header included: a text of 110 pixels asks
        // for 134. The column only grows, so one already wider keeps its width.
        const int twips = platform::ui::pixelsToTwips(needed + 24);
        if (header->width() < twips)
            header->setWidth(twips);
    }
    // The schedule gives up what the dates took, as far as it can, so that no column leaves the list.
    auto& headers = lvwEvents->columnHeaders();
    const int list = platform::ui::pixelsToTwips(std::max(lvwEvents->viewport()->width(), width() - 12) - 4);
    // In pixels, for a window 720 wide with a viewport of at most 708: the list counts as 704, and
    // with 177 for the name and 134 for each date 259 are left. A schedule column of 354 then
    // shrinks to 259. Below 160 it shrinks no further, and the columns may then be wider than the
    // list.
    const int rest = list - headers.item(1)->width() - headers.item(3)->width() - headers.item(4)->width();
    if (rest < headers.item(2)->width())
        headers.item(2)->setWidth(std::max(rest, platform::ui::pixelsToTwips(160)));
}

// Answers the core's rowChanged. A name without a row is ignored, and the schedule column is left
// alone because a run does not change it.
void frmScheduler::showRow(const QString& name, const QString& nextRun, const QString& lastRun) {
    if (platform::ui::ListItem* row = lvwEvents->listItems().find(QStringLiteral("Key=") + name)) {
        row->setSubItem(2, nextRun);
        row->setSubItem(3, lastRun);
        fitDateColumns();
    }
}

void frmScheduler::tbrScheduler_ButtonClick(const QString& key) {
    const auto is = [&](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("New") || is("Edit"))
        EditEvent(key);
    else if (is("Delete"))
        DaletedEvent();
    else if (is("Run"))
        RunNow();
    else if (is("ViewLog"))
        ViewLog();
    else if (is("Option"))
        EditOption();
    else if (is("Help"))
        cmdHelp->click();
    else if (is("Close"))
        close();
}

// Serves both New and Edit: any key other than "Edit" leaves the name empty and needs no selected
// row. A double click on a row comes here as "Edit".
void frmScheduler::EditEvent(const QString& key) {
    try {
        QString name;
        if (key.compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0) {
            const platform::ui::ListItem* row = lvwEvents->selectedItem();
            if (!row) {
                msgBox(QStringLiteral("Please select a event to be edited."), platform::vbExclamation, windowTitle(), 0,
                       this);
                return;
            }
            name = row->text();
        }
        frmEvent dialog(m_core, this);
        // The name must be set before Form_Load, and Form_Load must run before the dialog is
        // shown.
        dialog.EventName = name;
        dialog.Form_Load();
        dialog.showModal();
        // After a cancel the list is not rebuilt, so the selection stays.
        if (!dialog.Cancelled())
            FillEventList();
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("frmScheduler_EditEvent error: ") + platform::describe(e));
    }
}

// The event goes from the list only once the file without it is written.
void frmScheduler::DaletedEvent() {
    try {
        // The removal is tried on a second collection holding the same event pointers; if saving
        // fails, the core's own collection has not been touched.
        EventCollection remaining;
        for (const EventPtr& event : m_core.events())
            remaining.add(event, event->Name);
        platform::ui::ListItem* row = lvwEvents->selectedItem();
        QString removed;
        if (row && msgBox(QStringLiteral("Do you want to delete the event ") + row->text() + u'?',
                          platform::vbQuestion | platform::vbYesNo, windowTitle(), 0, this) == platform::vbYes) {
            // The name is copied because the row it comes from is removed further down, and it
            // stays empty unless the answer was Yes.
            removed = row->text();
            if (remaining.contains(removed))
                remaining.remove(removed);
        }
        QString error;
        // The file state goes along because a file read only in part must not be replaced; a
        // refusal ends here with the list and the core unchanged.
        if (!SaveEvents(remaining, EventFilePath(), m_core.eventFileState(), &error)) {
            msgBox(SaveEventsFailureText(EventFilePath(), m_core.eventFileState(), error), platform::vbExclamation,
                   QStringLiteral("Save File"), 0, this);
            return;
        }
        // From here the file no longer holds the event, so memory and list follow it.
        m_core.events() = std::move(remaining);
        if (!removed.isEmpty())
            lvwEvents->listItems().remove(QStringLiteral("Key=") + removed);
        if (lvwEvents->listItems().count() == 0)
            setEditEnabled(false);
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("frmScheduler_DaletedEvent error: ") + platform::describe(e));
    }
}

void frmScheduler::RunNow() {
    const platform::ui::ListItem* row = lvwEvents->selectedItem();
    if (!row)
        return;
    // A run that does not start is said here, not only in the event log.
    QString refusal;
    // The row's text is the event's name. A refusal that comes without a reason shows no message.
    if (!m_core.RunNow(row->text(), &refusal) && !refusal.isEmpty())
        msgBox(refusal, platform::vbExclamation, windowTitle(), 0, this);
}

void frmScheduler::ViewLog() {
    const QString path = SchedulerCore::EventLogPath();
    if (!QFileInfo::exists(path)) {
        msgBox(QStringLiteral("Event log file is empty. It indicates that there is no task has been run or event log "
                              "file has been deleted."),
               platform::vbInformation, QStringLiteral("Scheduler"), 0, this);
        return;
    }
    // The desktop's opener may start and then find no program for a text file: that answer comes later,
    // from the event loop, and is shown once the loop is free.
    const QPointer<frmScheduler> self(this);
    QString error;
    // Failure can come two ways: at once, as false with the reason in error, or later through the
    // callback. Both end in reportLogNotOpened.
    const bool started = platform::openDocument(path, &error, [self, path](const QString& reason) {
        // The timer belongs to the application, not to this window, which may be gone when the
        // late answer comes; self is null by then and nothing is shown.
        QTimer::singleShot(0, qApp, [self, path, reason] {
            if (self)
                self->reportLogNotOpened(path, reason);
        });
    });
    if (!started)
        reportLogNotOpened(path, error);
}

void frmScheduler::reportLogNotOpened(const QString& path, const QString& reason) {
    // The two-argument arg() fills both places in one pass, so a "%2" that happens to stand in the
    // path is not replaced by the reason.
    const QString text = QStringLiteral("The event log %1 could not be opened: %2.").arg(path, reason);
    msgBox(text, platform::vbCritical, QStringLiteral("View Log"), 0, this);
    vl::WriteErrorLog(QStringLiteral("ViewLog_Error: ") + text);
}

void frmScheduler::EditOption() {
    try {
        frmOption dialog(this);
        // The dialog edits the core's own options through this pointer, not a copy, so there is
        // nothing to hand back after OK.
        dialog.setObject(&m_core.option());
        dialog.showModal();
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("frmScheduler_EditOption error: ") + platform::describe(e));
    }
}

void frmScheduler::cmdHelp_Click() {
    platform::ui::Help::setProgramFolder(vl::ProgramFolder());
    platform::ui::Help::showTopic(kHelpContext);
}

void frmScheduler::OpenScheduler() {
    // Goes on only for a window hidden in the tray or, with WindowStateX at 1, one that has been
    // closed to it.
    if (!m_inTray && WindowStateX != 1)
        return;
    // After a close this reads the events again and restarts the tick. A window that was merely
    // minimised is still loaded, its tick still running, and only has to be shown.
    if (!m_loaded)
        Form_Load();
    m_inTray = false;
    // Only the minimised flag is cleared, so a window that was maximised comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    platform::ui::activateWindow(this);
}

void frmScheduler::ExitProgram() {
    // Set before close() so that closeEvent asks neither of its questions and ends the program.
    bExit = true;
    close();
}

void frmScheduler::closeEvent(QCloseEvent* event) {
    // A second copy never started its timers or its tray icon, so there is nothing to ask or stop;
    // Form_Load's false tells the caller to end.
    if (m_bPrevInstance) {
        event->accept();
        return;
    }
    if (!bExit && !(m_tray && m_tray->hasIcon())) {
        // Without a notification area nothing could open the window again.
        if (msgBox(QStringLiteral("Are you sure you want to exit Orvel Submission Scheduler?"),
                   platform::vbInformation | platform::vbYesNo, QStringLiteral("Exit Scheduler"), 0,
                   this) != platform::vbYes) {
            event->ignore();
            return;
        }
        // Turns this close into an exit, which also skips the next question: the user is asked
        // once, not twice.
        bExit = true;
    }
    // Closed to the tray, no event runs until the window is opened again; minimised, they go on.
    if (!bExit && msgBox(kCloseStopsScheduling, platform::vbQuestion | platform::vbYesNo, windowTitle(), 0, this) !=
                      platform::vbYes) {
        event->ignore();
        return;
    }
    // Stopped only after the questions, so a No leaves the schedule running as before.
    tmrScheduler.stop();
    tmrTrayIcon.stop();
    // Makes OpenScheduler run Form_Load again, which is what restarts the tick.
    m_loaded = false;
    event->accept();
    if (bExit) {
        m_tray.reset();
        QCoreApplication::quit();
        return;
    }
    // Closed to the tray: no checks until the window is opened again, which runs its start-up anew.
    WindowStateX = 1;
}

void frmScheduler::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Without a tray icon the window is simply minimised as usual, since once hidden it could not
    // be reached. The hiding is left to the timer, outside the handling of the state change.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray && m_tray->hasIcon())
        tmrTrayIcon.start();
}

// The window keeps its minimised state while hidden: asking the window system to restore a hidden
// window maps it again behind the toolkit's back, which leaves an empty frame on the screen. Open
// Scheduler restores it as it shows it.
void frmScheduler::tmrTrayIcon_Timer() {
    // A window restored before the timer fires is not hidden.
    if (!isMinimized())
        return;
    tmrTrayIcon.stop();
    hide();
    // Lets OpenScheduler show the window again. tmrScheduler is not stopped, so due events go on
    // running while it is hidden.
    m_inTray = true;
}

bool frmScheduler::eventFilter(QObject* watched, QEvent* event) {
    // The key works whether or not the toolbar's Delete is enabled; DaletedEvent itself checks for
    // a selected row. The event is then passed on, not swallowed.
    if (watched == lvwEvents && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        DaletedEvent();
    return QWidget::eventFilter(watched, event);
}

} // namespace scheduler
