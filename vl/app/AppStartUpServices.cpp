#include "vl/app/AppStartUpServices.h"

#include "vl/mainwindow/frmMain.h"
#include "vl/net/ReportMailOutbox.h"
#include "vl/projects/EventRunLock.h"
#include "vl/projects/frmProfile.h"
#include "vl/ranking/frmLinkPopularity.h"
#include "vl/ranking/frmSearch.h"
#include "vl/ranking/frmSiteStats.h"
#include "vl/ranking/frmZevIdidide.h"
#include "vl/submission/ScheduledSubmission.h"
#include "vl/submission/frmEngineBuilder.h"
#include "vl/submission/frmSubmit.h"
#include "vl/submission/frmSubmitManual.h"
#include "vl/submission/frmUpdateEngines.h"
#include "vl/tools/frmKeywordBuilder.h"
#include "vl/tools/frmKeywordLibrary.h"
#include "vl/tools/frmMetatag.h"
#include "vl/tools/frmOptimizer.h"
#include "vl/tools/frmPageCreater.h"

#include "platform/DateTime.h"
#include "platform/MessageBox.h"
#include "platform/ui/Dialogs.h"
#include "vl/foundation/modLog.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>

namespace vl {

namespace {

// The main window while it is open: the submission window's finished sites go to it.
QPointer<frmMain>& mainWindow() {
    static QPointer<frmMain> window;
    return window;
}

} // namespace

QWidget* AppStartUpServices::showMainWindow() {
    auto* window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    m_mainWindow = window;
    mainWindow() = window;
    // Report mail an earlier run could not send is named once the window is up, with a way to send or drop it.
    QTimer::singleShot(0, window, [window] { ReportMailOutbox::OfferLeft(window->windowTitle()); });
    return window;
}

void AppStartUpServices::showUpdateEngines(const QString& titleText) {
    frmUpdateEngines dialog;
    dialog.lblTitle()->setText(titleText);
    dialog.exec();
}

void AppStartUpServices::startScheduledSubmission(const QStringList& arguments) {
    // The scheduler writes one argument; a line split by the shell is put back together.
    const QString commandLine = arguments.join(u' ');
    const QStringList events = scheduler::EventRunLock::eventNames(commandLine);
    auto lock = std::make_shared<scheduler::EventRunLock>();
    const QList<scheduler::EventRunLock::Refusal> refused = lock->acquire(events);
    if (!refused.isEmpty()) {
        const QStringList busy = scheduler::EventRunLock::names(refused);
        QStringList free;
        for (const QString& event : events)
            if (!busy.contains(event, Qt::CaseInsensitive))
                free << event;
        const bool showWindow = ScheduledSubmission::ShowsWindow(commandLine);
        refuseRunning(refused, showWindow);
        if (free.isEmpty()) {
            // Started for nothing else: the program ends (after the box, when there is one).
            if (!showWindow && !hasRuns() && !m_mainWindow)
                QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
            return;
        }
        m_waitingRuns.append({scheduler::EventRunLock::withEvents(commandLine, free), lock});
    } else {
        m_waitingRuns.append({commandLine, lock});
    }
    if (!m_run)
        startNextRun();
}

void AppStartUpServices::refuseRunning(const QList<scheduler::EventRunLock::Refusal>& refused, bool showWindow) {
    const QString when = platform::formatDate(QDateTime::currentDateTime(), u"dd/mmm/yyyy hh:mm:ss AMPM");
    for (const scheduler::EventRunLock::Refusal& event : refused)
        WriteEventLog(scheduler::EventRunLock::refusal(event, when));
    if (!showWindow)
        return;
    const QString prompt = scheduler::EventRunLock::refusalText(refused);
    // Told from the event loop, once this hand-over is done.
    QTimer::singleShot(0, qApp, [this, prompt] {
        platform::ui::msgBox(prompt, platform::vbInformation, QApplication::applicationDisplayName());
        if (!hasRuns() && !m_mainWindow)
            QCoreApplication::quit();
    });
}

void AppStartUpServices::startNextRun() {
    if (m_waitingRuns.isEmpty())
        return;
    const Run next = m_waitingRuns.takeFirst();
    const QString commandLine = next.commandLine;
    m_runLock = next.lock;
    if (!m_mainWindow)
        QApplication::setQuitOnLastWindowClosed(false); // the runs decide when the program ends
    if (!ScheduledSubmission::ShowsWindow(commandLine)) {
        auto* run = new ScheduledSubmission(commandLine, qApp);
        m_run = run;
        QObject::connect(run, &ScheduledSubmission::finished, run, &QObject::deleteLater);
        QObject::connect(run, &QObject::destroyed, [this] { runClosed(); });
        run->start();
        return;
    }
    auto* window = new frmSubmit;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setScheduler(true);
    window->setCommandLine(commandLine);
    m_run = window;
    QObject::connect(window, &QObject::destroyed, [this] { runClosed(); });
    window->Prepare();
}

void AppStartUpServices::runClosed() {
    // Its events may run again.
    m_runLock.reset();
    if (!m_waitingRuns.isEmpty()) {
        QTimer::singleShot(0, qApp, [this] { startNextRun(); });
        return;
    }
    if (!m_mainWindow)
        QCoreApplication::quit();
}

void RegisterAppForms() {
    // The profile editor: one at a time, a child of the main window's document area.
    RegisterFormFactory(QStringLiteral("frmProfile"), [](QWidget* parent) { return new frmProfile(parent); });
    // Modal from the File menu (the main window keeps it while it lives) or hidden for the unattended
    // update, which deletes itself: either way it goes when closed.
    RegisterFormFactory(QStringLiteral("frmUpdateEngines"), [](QWidget* parent) {
        auto* dialog = new frmUpdateEngines(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
    // Top-level and one for the program; closing saves its accounts and unloads it, so the next opening
    // starts afresh.
    RegisterFormFactory(QStringLiteral("frmSubmitManual"), [](QWidget* parent) {
        auto* window = new frmSubmitManual(nullptr, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // Modeless from the Tools menu; it writes its engines back as it closes and goes with it.
    RegisterFormFactory(QStringLiteral("frmEngineBuilder"), [](QWidget* parent) {
        auto* window = new frmEngineBuilder(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The web ranking tool: a child of the main window's document area, made anew by each opening.
    RegisterFormFactory(QStringLiteral("frmZevIdidide"), [](QWidget* parent) { return new frmZevIdidide(parent); });
    // Top-level and one for the program, without a profile; closing writes its state and unloads it.
    RegisterFormFactory(QStringLiteral("frmLinkPopularity"), [](QWidget* parent) {
        auto* window = new frmLinkPopularity(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    RegisterFormFactory(QStringLiteral("frmSearch"), [](QWidget* parent) { return new frmSearch(nullptr, parent); });
    RegisterFormFactory(QStringLiteral("frmSiteStats"),
                        [](QWidget* parent) { return new frmSiteStats(nullptr, parent); });
    // A tool window of the main window's document area; the main window unloads it.
    RegisterFormFactory(QStringLiteral("frmMetatag"), [](QWidget* parent) { return new frmMetatag(parent); });
    RegisterFormFactory(QStringLiteral("frmOptimizer"),
                        [](QWidget* parent) { return new frmOptimizer(nullptr, parent); });
    RegisterFormFactory(QStringLiteral("frmPageCreater"),
                        [](QWidget* parent) { return new frmPageCreater(nullptr, parent); });
    // The keyword library is modeless and the builder modal; each opening makes them anew and closing
    // unloads them.
    RegisterFormFactory(QStringLiteral("frmKeywordLibrary"), [](QWidget* parent) {
        auto* window = new frmKeywordLibrary(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    RegisterFormFactory(QStringLiteral("frmKeywordBuilder"), [](QWidget* parent) {
        auto* dialog = new frmKeywordBuilder(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
    // One interactive window at a time; it is unloaded when closed.
    RegisterFormFactory(QStringLiteral("frmSubmit"), [](QWidget* parent) {
        auto* window = new frmSubmit(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &frmSubmit::siteSubmitted, [](const QString& project, const QString& webSite) {
            if (frmMain* main = mainWindow())
                main->RefreachURLs(project, webSite);
        });
        return window;
    });
}

} // namespace vl
