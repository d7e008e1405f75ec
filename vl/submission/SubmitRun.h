#pragma once

#include "vl/submission/ReportMail.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vl {

class clsProfile;
class clsSubmit;

// The pauses of an automatic submission, in milliseconds. Every step after the first goes through a
// one-shot timer, so that the call chain that raised an event has returned before the next step starts.
struct SubmitPacing {
    int scheduledStart = 200; // an unattended run: from its start to ticking the events' URLs
    int start = 300;          // from Submit to the start check
    int nextEngine = 100;     // from a free connection to its next request
    int nextURL = 500;        // from a finished URL to the site's next one
    int nextSite = 1000;      // from a finished site to the next one
    int close = 1000;         // an unattended run: from its end to closing

    // What new runs and windows take. Tests set it to zero pauses (or long ones, to stop in a pause).
    static SubmitPacing& standard();
};

// The counters of a run, as the window shows them.
struct SubmitCounters {
    qint32 totalURLs = 0;     // ticked URLs of profiles with engines, counted by the start check
    qint32 doneURLs = 0;      // URLs finished (report written, results stored)
    qint16 totalEngines = 0;  // engines of the running site
    qint16 connections = 1;   // parallel requests of the running site
    int answered = 0;         // engines that answered for the running URL (counted up to totalEngines + 1)
    int successful = 0;       // of the running URL
    int failed = 0;           // of the running URL
    int skipped = 0;          // of the running URL
    double remainSeconds = 0; // the estimate, counted down by each answer
};

// The start check's estimate: ten seconds a request, shared by the parallel connections.
struct SubmitEstimate {
    qint32 totalURLs = 0;
    double seconds = 0;
    qint64 connections = 0; // of the last site counted
    // Counts a site's `ticked` URLs (none: nothing counted). False when the profile has no engines chosen.
    // A connection count below 1 in the preferences becomes the default first.
    bool addSite(const QString& project, const QString& webSite, qint64 ticked);
};

// One profile of the run and the URLs ticked for it.
struct SubmitSite {
    QString project;
    QString webSite;
    QStringList urls;
};

// The automatic submission run: the profiles (sites) one after another, each through a clsSubmit of its
// own; each engine's answer judged and counted; each finished URL's report written, its results stored
// in its ".web" file and the report mailed when the profile asks. No window: the submission window shows
// it through the signals and counters, and an unattended run drives it alone.
class SubmitRun : public QObject {
    Q_OBJECT
public:
    // How an engine's answer is judged: what the engine list shows, what is stored, what is counted.
    enum class Counter { Successful, Failed, Skipped };
    struct Judgement {
        QString rowText;
        QString picture;
        QString stored;
        Counter counter;
    };
    static Judgement JudgeStatus(qint32 status, const QString& data);
    // The remaining-time caption: " hh : mm : ss" with each number at least two digits.
    static QString FormatRemainTime(double seconds);

    enum class End { Done, Stopped, Cancelled };

    // The next site with ticked URLs, or nothing when none is left. Asked once per site, between sites;
    // a throw is logged and the next site asked for.
    using SiteSource = std::function<std::optional<SubmitSite>()>;

    explicit SubmitRun(QObject* parent = nullptr);
    ~SubmitRun() override;

    void setPacing(const SubmitPacing& pacing);
    const SubmitPacing& pacing() const { return m_pacing; }
    // Unattended: each URL's start goes to the event log.
    void setScheduler(bool on) { m_bScheduler = on; }
    // True: a URL goes only to engines whose stored result for it is no success.
    void setSubmitFailEngineOnly(bool on) { m_bSubmitFailEngineOnly = on; }
    void setSites(SiteSource sites) { m_sites = std::move(sites); }

    // Starts with the counts of the start check and the first site.
    void start(qint32 totalURLs, double remainSeconds);
    // A site is running (Disconnect can stop it).
    bool canDisconnect() const;
    // Stops the running site: its requests end, then the run ends as Cancelled.
    void Disconnect();
    // Drops the waiting step between two URLs or two sites. True when the run was active; it is over then
    // (without ended: the caller says how).
    bool Halt();

    bool isSubmitting() const { return m_bSubmitting; }
    // From start until the run ends, is stopped, or found nothing to submit.
    bool isRunning() const { return m_bRunActive; }
    const SubmitCounters& counters() const { return m_counters; }
    // The running (or last) site's profile.
    const std::shared_ptr<clsProfile>& profile() const { return m_oProfile; }
    // The report mails of the run.
    ReportMail& Mail() { return *m_mail; }
    void releaseSubmit();

signals:
    // A site is being prepared: its submission data grows in `steps` steps (preparedStep each).
    void sitePreparing(int steps);
    void preparedStep();
    // The site's requests are about to go out (or its preparation failed and it is completed already).
    void siteStarted();
    void urlStarted(const QString& url);
    void engineConnected(const QString& engineName);
    // An engine's answer, judged; `counted` when it was within the URL's engines, `seconds` taken off
    // the estimate then.
    void engineAnswered(const QString& engineName, const vl::SubmitRun::Judgement& judged, bool counted, int seconds);
    // Writing the URL's report: step `value` of `maximum`; then reportCreated.
    void reportProgress(int value, int maximum);
    void reportCreated();
    // The URL is finished: report written, results stored, mail started.
    void urlSubmitted(const QString& url);
    // The pause after a URL is over; the site's next URL starts.
    void urlResuming();
    // The site ended with clsSubmit's code (kAllDone or a failure).
    void siteCompleted(qint32 code, const QString& project, const QString& webSite);
    void ended(vl::SubmitRun::End how);

private:
    void NextSubmit();
    void EndRun();
    QTimer* tmrEngine(qint16 index);
    void oneShot(QTimer& timer, int ms, const std::function<void()>& handler);
    void m_oSumit_StartNewURL(const QString& URL);
    void m_oSumit_URLCompleted(const QString& URL);
    void m_oSumit_Completed(qint32 Code);
    void m_oSumit_Cancelled();
    void m_oSumit_EngineCompleted(const QString& URL, const QString& EngineName, qint32 Status, const QString& Data);

    SubmitPacing m_pacing;
    SiteSource m_sites;
    bool m_bScheduler = false;
    bool m_bSubmitFailEngineOnly = false;
    bool m_bSubmitting = false;
    bool m_bRunActive = false;
    SubmitCounters m_counters;
    std::unique_ptr<clsSubmit> m_oSumit;
    std::shared_ptr<clsProfile> m_oProfile;
    // Mail still on its way when the run goes goes on in the program's report mail queue.
    std::unique_ptr<ReportMail> m_mail;
    QTimer m_tmrNextURL;
    QTimer m_tmrNextWebSite;
    std::map<qint16, QTimer*> m_tmrEngine; // made on demand: every connection index is re-armable
};

} // namespace vl
