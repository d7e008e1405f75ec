#pragma once

#include "vl/projects/ProfileForm.h"
#include "vl/submission/ReportMail.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <exception>
#include <map>
#include <memory>
#include <optional>

class QCheckBox;
class QCloseEvent;
class QFrame;
class QLabel;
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
class clsSubmit;

// "Auto Submit": submits the ticked URLs of every profile in the tree to the engines chosen in that
// profile, one profile (site) after another, each through a clsSubmit of its own. It shows every
// engine's state as it comes, stores each URL's results in its ".web" file, writes the URL's report and
// mails it when the profile asks.
//
// Interactive: Prepare, then shown by the main window. Unattended (the scheduler's command line):
// setScheduler(true), setCommandLine, Prepare; 200 ms later it ticks the URLs of the named events, shows
// itself only for "show=1", submits, and closes itself one second after the run ends.
//
// The window never takes the next step inside an event of its clsSubmit: every continuation goes
// through a one-shot timer, so the call chain that raised the event has returned first.
class frmSubmit : public QWidget, public ProfileForm {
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
    void AddURLNodes(const QString& sProject, const QString& sWebSite);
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
    bool isSubmitting() const { return m_bSubmitting; }
    // From Submit until the run ends, is stopped, or found nothing to submit.
    bool isRunning() const { return m_bRunActive; }
    // The report mails of the run.
    ReportMail& Mail() { return m_mail; }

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
    QLabel* lblCompleted = nullptr;
    platform::ui::StatusBar* stbStatus = nullptr;
    QProgressBar* prgPrepare = nullptr;

signals:
    // The run is over: done, stopped, or nothing to submit.
    void runEnded();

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

    // frmSubmitRun.cpp: the run
    void tmrScheduler_Timer();
    void tmrResume_Timer();
    void tmrNextURL_Timer();
    void tmrNextWebSite_Timer();
    void NextSubmit();
    void EndRun();
    void StopRun();
    void GetSchedulerEventSetting();
    QTimer* tmrEngine(qint16 index);
    void m_oSumit_StartNewURL(const QString& URL);
    void m_oSumit_URLCompleted(const QString& URL);
    void m_oSumit_SubmitNextURL();
    void m_oSumit_SubmitNextEngine(qint16 Index);
    void m_oSumit_Completed(qint32 Code);
    void m_oSumit_Cancelled();
    void m_oSumit_Progress();
    void releaseSubmit();

    // frmSubmitResults.cpp: the engine list
    void m_oSumit_EngineConnect(const QString& URL, const QString& EngineName);
    void m_oSumit_EngineCompleted(const QString& URL, const QString& EngineName, qint32 Status, const QString& Data);

    bool m_bScheduler = false;
    QString m_sCommandLine;
    std::unique_ptr<clsSubmit> m_oSumit;
    std::shared_ptr<clsProfile> m_oProfile;
    QStringList m_colURLs;
    bool m_bSubmitting = false;
    bool m_bRunActive = false;
    qint16 m_iTotalEngines = 0;
    qint16 m_iConnections = 1;
    int m_iNodeIndex = 0;
    bool m_bSubmitFailEngineOnly = false;
    int m_lHelpContextID = 0;
    bool m_bSplitterMoving = false;
    int m_splitterGrab = 0;
    qint32 m_lTotalURLs = 0;
    double m_dRemainTime = 0;
    bool m_bMsg101Declined = false; // the last start check ended on "No" to the profiles without engines
    double m_dRemainTag = 0;        // lblRemaintime's tag: the seconds left, counted down per result
    ReportMail m_mail;
    platform::ui::ImageList* m_images = nullptr;

    QTimer* tmrScheduler = nullptr;
    QTimer* tmrResume = nullptr;
    QTimer* tmrNextURL = nullptr;
    QTimer* tmrNextWebSite = nullptr;
    QTimer* tmrClose = nullptr;
    std::map<qint16, QTimer*> m_tmrEngine; // made on demand: every connection index is re-armable
};

} // namespace vl
