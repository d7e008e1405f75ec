#pragma once

#include "vl/projects/EventRunLock.h"
#include "vl/projects/ProfileForm.h"
#include "vl/projects/SubmitSelection.h"
#include "vl/submission/SubmitRun.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <optional>

class QCheckBox;
class QCloseEvent;
class QFrame;
class QLabel;
class QScrollArea;
class QProgressBar;
class QTimer;

namespace platform::ui {
class ImageList;
class LinkLabel;
class ListView;
class Node;
class StatusBar;
class TabbedDialog;
class Toolbar;
class TreeView;
} // namespace platform::ui

namespace vl {

class ColorProgress;
class clsProfile;

// "Auto Submit": the tree of projects, profiles and URLs to tick, and the submission run (SubmitRun)
// of the ticked URLs shown as it goes: every engine's state as it comes, the counters and the time left.
//
// Interactive: Prepare, then shown by the main window. Unattended with the window on the screen (the
// scheduler's command line with "show=1"): setScheduler(true), setCommandLine, Prepare; a pause later it
// ticks the URLs of the named events, shows itself, submits, and closes itself a pause after the run
// ends. Without "show=1" an unattended run goes without a window (ScheduledSubmission).
class frmSubmit : public QWidget, public ProfileForm {
    Q_OBJECT
public:
    static QString FormatRemainTime(double seconds) { return SubmitRun::FormatRemainTime(seconds); }

    explicit frmSubmit(QWidget* parent = nullptr);
    ~frmSubmit() override;

    // ---- ProfileForm: the window works on every profile, so it holds none ----
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return nullptr; }
    void setProfile(std::shared_ptr<clsProfile>) override {}
    // Fills the tree (a second call adds only new projects and profiles); unattended, arms the start.
    void Prepare() override;

    // ---- Unattended run ----
    void setScheduler(bool on) { m_bScheduler = on; }
    bool Scheduler() const { return m_bScheduler; }
    // The program's command line as one text: event names joined by ";", then "/show=0" or "/show=1".
    void setCommandLine(const QString& commandLine) { m_sCommandLine = commandLine; }

    // ---- Tree ----
    void Loadwebsites();
    void CheckAllChildNode(platform::ui::Node* oNode);

    // ---- Start check, progress, layout ----
    // True when at least one ticked URL of a profile with engines is to be submitted; sets the URL
    // count and the time estimate. selectAll ticks every URL first.
    bool CalculateTimeURL(bool selectAll);
    void InitProgressDisplay();
    void UpdateUI();
    void Resize();
    qint32 TotalURLs() const { return m_lTotalURLs; }
    double RemainTime() const { return m_dRemainTime; }

    // ---- Run ----
    // The toolbar's commands by key: "Submit", "Stop", "Report", "Help", "Close".
    void Toolbar1_ButtonClick(const QString& key);
    void ViewReport();
    bool isSubmitting() const { return m_run->isSubmitting(); }
    // From Submit until the run ends, is stopped, or found nothing to submit.
    bool isRunning() const { return m_run->isRunning(); }
    SubmitRun& Run() { return *m_run; }
    // The report mails of the run.
    ReportMail& Mail() { return m_run->Mail(); }

    // ---- Controls (object names as the members) ----
    platform::ui::Toolbar* Toolbar1 = nullptr;
    platform::ui::TreeView* tvwProject = nullptr;
    QFrame* picSpliter = nullptr;
    QCheckBox* chkSubmitFailEngineOnly = nullptr;
    platform::ui::TabbedDialog* SSTab1 = nullptr;
    QLabel* lblNoURL = nullptr;
    QLabel* lblTotalURL = nullptr;
    ColorProgress* ColprgURL = nullptr;
    QLabel* lblRemaintime = nullptr;
    ColorProgress* ColprgTime = nullptr;
    QLabel* lblNoEngine = nullptr;
    QLabel* lblTotalEngines = nullptr;
    ColorProgress* colPrgEngine = nullptr;
    QLabel* lblSucessfulEng = nullptr;
    QLabel* lblFailedEng = nullptr;
    QLabel* lblSkipEng = nullptr;
    QLabel* lblWebsite = nullptr;
    QLabel* lblURL = nullptr;
    platform::ui::ListView* lvwEngines = nullptr;
    QWidget* fraTips = nullptr;
    QScrollArea* scrTips = nullptr;
    QLabel* lblCompleted = nullptr;
    platform::ui::StatusBar* stbStatus = nullptr;
    QProgressBar* prgPrepare = nullptr;

signals:
    // The run is over: done, stopped, or nothing to submit.
    void runEnded();
    // A site of an interactive run is done: whoever shows that profile reads its URLs again.
    void siteSubmitted(const QString& project, const QString& webSite);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // frmSubmit.cpp: building, status, help, closing
    static QString describe(const std::exception& e);
    void buildControls();
    void buildTips(QWidget* page);
    // A text of this window by key; `values` fill the placeholders of a translated text.
    QString text(const char* key, const QString& english, const QStringList& values = {}) const;
    void setStatus(const QString& text);
    void showPrepare(bool visible);
    void OpenHelp(int context);
    QTimer* oneShot(const char* name, int ms, void (frmSubmit::*handler)());
    void tmrClose_Timer();

    // frmSubmitRun.cpp: starting, stopping and following the run
    void connectRun();
    std::optional<SubmitSite> nextSiteOfTree();
    void tmrScheduler_Timer();
    void tmrResume_Timer();
    void StopRun();
    void GetSchedulerEventSetting();
    void run_urlStarted(const QString& URL);
    void run_urlSubmitted(const QString& URL);
    void run_reportProgress(int value, int maximum);
    void run_siteCompleted(qint32 code, const QString& project, const QString& webSite);
    void run_ended(SubmitRun::End how);
    // A run by hand takes the locks of the scheduler's events that name its URLs, as the events' own runs
    // do, so that the two never send one URL at once: false (said in a box) when one cannot be taken.
    bool lockEventsOfTickedURLs();
    // The ticked URLs of a site that a run by hand may send: those ticked after its start whose event runs
    // now are left out, and said when the run has ended.
    QStringList lockedURLs(const QString& webSite, const QStringList& urls);
    void releaseEventLocks();

    // frmSubmitResults.cpp: the engine list
    void run_engineConnected(const QString& EngineName);
    void run_engineAnswered(const QString& EngineName, const SubmitRun::Judgement& judged, bool counted, int seconds);

    bool m_bScheduler = false;
    QString m_sCommandLine;
    std::unique_ptr<SubmitRun> m_run;
    SubmitSelection m_selection;              // what the tree shows; its ticks are the tree's
    platform::ui::Node* m_siteNode = nullptr; // the running site's node
    int m_iNodeIndex = 0;                     // the tree's walk to the next site
    bool m_bSubmitFailEngineOnly = false;
    int m_lHelpContextID = 0;
    bool m_bSplitterMoving = false;
    int m_splitterGrab = 0;
    qint32 m_lTotalURLs = 0;
    double m_dRemainTime = 0;
    bool m_bMsg101Declined = false;       // the last start check ended on "No" to the profiles without engines
    bool m_bTickedWithoutEngines = false; // the last count met ticked URLs of profiles without engines
    platform::ui::ImageList* m_images = nullptr;
    scheduler::EventRunLock m_eventLock; // a run by hand: its URLs' events, held until it ends
    QStringList m_lockRefusals;          // URLs left out of it, each with why

    QTimer* tmrScheduler = nullptr;
    QTimer* tmrResume = nullptr;
    QTimer* tmrClose = nullptr;
};

} // namespace vl
