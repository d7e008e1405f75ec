#pragma once

#include "vl/projects/SubmitSelection.h"
#include "vl/submission/SubmitRun.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace vl {

// The unattended submission the scheduler starts, without a window: the profiles and URLs of the
// project list (the selection the submission window shows as its tree), the URLs of the events named on
// the command line ticked, the start check, then the run; it finishes a pause after the run ends.
//
// The command line is one text: the due events' names joined by ";", then "/show=" and 0 or 1. A
// command line asking for the window ("show=1") is run by the submission window instead.
class ScheduledSubmission : public QObject {
    Q_OBJECT
public:
    explicit ScheduledSubmission(const QString& commandLine, QObject* parent = nullptr);
    ~ScheduledSubmission() override;

    static bool ShowsWindow(const QString& commandLine);

    // Reads the project list and each profile's URLs; the events' URLs are ticked a pause later, and the
    // run starts a pause after that.
    void start();
    SubmitRun& run() { return m_run; }
    // The URLs of the run in project-list order, as "URL/<profile>/<URL>"; `ticked` only the ticked ones.
    QStringList urlKeys(bool tickedOnly) const;

signals:
    // The run is over (or found nothing to submit) and its mails are sent or cancelled.
    void finished();

private:
    void tmrScheduler_Timer();
    void tmrResume_Timer();
    bool CalculateTimeURL(qint32& totalURLs, double& remainSeconds) const;
    void tmrClose_Timer();

    QString m_sCommandLine;
    SubmitRun m_run;
    SubmitSelection m_selection;
    int m_nextSite = 0;
    QTimer m_tmrScheduler;
    QTimer m_tmrResume;
    QTimer m_tmrClose;
};

} // namespace vl
