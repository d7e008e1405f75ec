/*
 * Turns mouse actions on the notification-area icon into actions of the scheduler window. The
 * constructor builds the icon and the menu, and Form_Load then puts the icon in place. A left
 * double click goes straight to the handler of item 1, while a right click opens the menu, whose
 * choices reach the same handler through queued calls. The scheduler window is kept by reference,
 * so it must outlive this object.
 */
#include "scheduler/windows/frmTrayIcon.h"

#include "platform/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TrayIcon.h"
#include "scheduler/core/SchedulerCore.h"
#include "scheduler/windows/frmAbout.h"
#include "scheduler/windows/frmScheduler.h"
#include "vl/foundation/modLog.h"

#include <QAction>
#include <QMenu>

namespace scheduler {

frmTrayIcon::frmTrayIcon(frmScheduler& scheduler) : QWidget(nullptr), m_scheduler(scheduler) {
    setObjectName(QStringLiteral("frmTrayIcon"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowIcon(scheduler.windowIcon());
    cTray = new platform::ui::TrayIcon(this);
    mnuPopup = new QMenu(QStringLiteral("PopUp"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // The null fills index 0, so list index and menu number agree, while captions count from 0: i
    // = 6 reads captions[5], "&Exit", and lands at mnuPopupItem[6]. Separators use up numbers too,
    // so 3 and 5 have no case in the click handler.
    mnuPopupItem << nullptr;
    const char* captions[] = {
        "&Open Scheduler", "&About Orvel Submission Scheduler", "-", "&Run Orvel Submission", "-", "&Exit"};
    for (int i = 1; i <= 6; ++i) {
        QAction* item = captions[i - 1] == QLatin1String("-")
                            ? mnuPopup->addSeparator()
                            : mnuPopup->addAction(QString::fromLatin1(captions[i - 1]));
        item->setObjectName(QStringLiteral("mnuPopupItem%1").arg(i));
        // Queued: a choice may end the program, which destroys this menu; the menu's own handling of the
        // click must be over by then, and no box may open inside it.
        connect(
            item, &QAction::triggered, this, [this, i] { mnuPopupItem_Click(i); }, Qt::QueuedConnection);
        mnuPopupItem << item;
    }
    mnuPopup->setDefaultAction(mnuPopupItem[2]);
    connect(cTray, &platform::ui::TrayIcon::OnIcon, this, &frmTrayIcon::OnIcon);
}

frmTrayIcon::~frmTrayIcon() {
    // This body runs before the base destructor deletes child objects, so cTray can still be used
    // here.
    cTray->Delete();
}

bool frmTrayIcon::Form_Load() {
    cTray->setIcon(windowIcon());
    cTray->setToolTipText(QString::fromLatin1(kSchedulerTitle));
    if (!cTray->Add()) {
        vl::WriteErrorLog(QStringLiteral("frmTrayIcon_Error: no notification area - add TrayIcon_start ... "));
        return false;
    }
    return true;
}

bool frmTrayIcon::hasIcon() const {
    return cTray->isAdded();
}

void frmTrayIcon::OnIcon(int code) {
    if (code == platform::ui::TrayIcon::kLeftDoubleClick)
        mnuPopupItem_Click(1);
    else if (code == platform::ui::TrayIcon::kRightButtonUp)
        cTray->CallPopupMenu(mnuPopup, mnuPopupItem[2]);
}

void frmTrayIcon::mnuPopupItem_Click(int index) {
    switch (index) {
    case 1:
        m_scheduler.OpenScheduler();
        break;
    case 2: {
        frmAbout about(&m_scheduler);
        // exec() returns only when the box is closed, so the local object lives long enough.
        about.exec();
        break;
    }
    case 4:
        // A missing main program makes this do nothing.
        platform::startDetached(SchedulerCore::MainProgramPath());
        break;
    case 6:
        if (platform::ui::msgBox(QStringLiteral("Are you sure you want to exit Orvel Submission Scheduler?"),
                                 platform::vbInformation | platform::vbYesNo, QStringLiteral("Exit Scheduler"), 0,
                                 &m_scheduler) == platform::vbYes)
            // Closing destroys this window: it happens once this handler has returned.
            QMetaObject::invokeMethod(&m_scheduler, &frmScheduler::ExitProgram, Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

} // namespace scheduler
