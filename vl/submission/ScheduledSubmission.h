#pragma once

#include "vl/submission/SubmitRun.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace vl {

// The unattended submission the scheduler starts, without a window: the profiles and URLs of the
// project list (as the submission window's tree would hold them), the URLs of the events named on the
// command line ticked, the start check, then the run; it finishes a pause after the run ends.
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
    struct Site {
        QString project;
        QString webSite;
        QStringList urls;
        QList<bool> ticked;
    };

    void Loadwebsites();
    void AddURLs(Site& site);
    void tick(const QString& key);
    void tmrScheduler_Timer();
    void tmrResume_Timer();
    bool CalculateTimeURL(qint32& totalURLs, double& remainSeconds) const;
    void tmrClose_Timer();

    QString m_sCommandLine;
    SubmitRun m_run;
    QList<Site> m_sites;
    struct Node {
        int site = -1; // -1: a project
        int url = -1;  // -1: a project or a site
    };
    QHash<QString, Node> m_keys; // every key the tree would hold: a project's, a site's, a URL's
    int m_nextSite = 0;
    QTimer m_tmrScheduler;
    QTimer m_tmrResume;
    QTimer m_tmrClose;
};

} // namespace vl
