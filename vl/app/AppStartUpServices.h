#pragma once

#include "vl/projects/ProfileStartUpServices.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace vl {

// The services the program starts with: each window or subsystem above the foundation takes over its
// call here as it is built.
class AppStartUpServices : public ProfileStartUpServices {
public:
    QWidget* showMainWindow() override;
    void showUpdateEngines(const QString& titleText) override;
    // Runs the scheduler's events in a submission window of their own, one run at a time: a run handed
    // over while another goes on waits for it. Without the main window, the program ends when the last
    // run's window has closed; with it, the runs leave the program running.
    void startScheduledSubmission(const QStringList& arguments) override;

private:
    void startNextRun();
    void runClosed();

    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_run;
    QList<QStringList> m_waitingRuns;
};

// Registers the windows that the main window opens by name. Called once before Main.
void RegisterAppForms();

} // namespace vl
