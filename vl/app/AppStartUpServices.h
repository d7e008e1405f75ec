#pragma once

#include "vl/projects/EventRunLock.h"
#include "vl/projects/ProfileStartUpServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace vl {

// The services the program starts with: each window or subsystem above the foundation takes over its
// call here as it is built.
class AppStartUpServices : public ProfileStartUpServices {
public:
    QWidget* showMainWindow() override;
    void showUpdateEngines(const QString& titleText) override;
    // Runs the scheduler's events, one run at a time: a run handed over while another goes on waits for
    // it. A run runs without a window unless its command line asks for the submission window. Without the
    // main window, the program ends when the last run has ended; with it, the runs leave it running.
    // An event that a run (waiting here, going on here or in another copy) holds already is refused in
    // words and not run twice: the event log says so, and a box as well when the window was asked for.
    void startScheduledSubmission(const QStringList& arguments) override;
    // A scheduled run goes on or waits.
    bool hasRuns() const { return m_run || !m_waitingRuns.isEmpty(); }

private:
    void startNextRun();
    void runClosed();

    QPointer<QWidget> m_mainWindow;
    void refuseRunning(const QList<scheduler::EventRunLock::Refusal>& refused, bool showWindow);

    struct Run {
        QString commandLine;
        // Its events' locks, held from its arrival until it has ended.
        std::shared_ptr<scheduler::EventRunLock> lock;
    };
    QPointer<QObject> m_run; // the run's window, or its ScheduledSubmission
    std::shared_ptr<scheduler::EventRunLock> m_runLock;
    QList<Run> m_waitingRuns;
};

// Registers the windows that the main window opens by name. Called once before Main.
void RegisterAppForms();

} // namespace vl
