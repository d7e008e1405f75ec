// The run: Submit, one clsSubmit per site in tree order, the URL steps, stopping, the unattended start.
#include "vl/submission/frmSubmit.h"

#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "vl/foundation/ColorProgress.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/mainwindow/frmMain.h"
#include "vl/projects/clsProfile.h"
#include "vl/submission/SubmitReport.h"
#include "vl/submission/clsSubmit.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace vl {

namespace ui = platform::ui;

namespace {

QString urlNodeKey(const QString& webSite, const QString& url) {
    return QStringLiteral("URL/") + webSite + u'/' + url;
}

// The main window, when it is open, reads the profile's URLs again.
void refreshMainWindow(const QString& project, const QString& webSite) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<frmMain*>(widget))
            main->RefreachURLs(project, webSite);
}

} // namespace

void frmSubmit::Prepare() {
    Loadwebsites();
    if (m_bScheduler)
        tmrScheduler->start();
}

QTimer* frmSubmit::tmrEngine(qint16 index) {
    auto found = m_tmrEngine.find(index);
    if (found != m_tmrEngine.end())
        return found->second;
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("tmrEngine"));
    timer->setSingleShot(true);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, [this, index] {
        if (m_oSumit)
            m_oSumit->SubmitNextEngineOn(index);
    });
    m_tmrEngine.emplace(index, timer);
    return timer;
}

void frmSubmit::tmrScheduler_Timer() {
    try {
        GetSchedulerEventSetting();
    } catch (const std::exception&) {
    }
    Toolbar1_ButtonClick(QStringLiteral("Submit"));
}

// Ticks the URLs of the events on the command line; shows the window only when asked to.
void frmSubmit::GetSchedulerEventSetting() {
    const bool show = vl::GetSchedulerEventSetting(
        m_sCommandLine, [this](const QString& key) { tvwProject->nodes().item(key)->setChecked(true); });
    if (!show)
        return;
    if (testAttribute(Qt::WA_DontShowOnScreen)) {
        hide();
        setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    QWidget::show();
}

void frmSubmit::tmrResume_Timer() {
    bool start = false;
    try {
        start = CalculateTimeURL(false);
    } catch (const std::exception&) {
    }
    if (!start) {
        if (m_bScheduler)
            tmrClose->start();
        emit runEnded();
        return;
    }
    try {
        InitProgressDisplay();
    } catch (const std::exception&) {
    }
    m_iNodeIndex = 0;
    m_bRunActive = true;
    NextSubmit();
    if (m_bSubmitting)
        UpdateUI();
}

void frmSubmit::NextSubmit() {
    for (;;) {
        try {
            ui::Nodes& nodes = tvwProject->nodes();
            ++m_iNodeIndex;
            if (m_iNodeIndex > nodes.count()) {
                EndRun();
                return;
            }
            ui::Node* node = nodes.item(m_iNodeIndex);
            if (!node->key().contains(QLatin1String("WebSite/"), Qt::CaseInsensitive) || node->children() == 0)
                continue;
            m_colURLs.clear();
            for (ui::Node* child = node->child(); child; child = child->next())
                if (child->checked())
                    m_colURLs << child->text();
            if (m_colURLs.isEmpty())
                continue;

            m_oProfile = std::make_shared<clsProfile>();
            m_oProfile->Project = node->parent() ? node->parent()->text() : QString();
            m_oProfile->WebSite = node->text();
            m_oProfile->GetSettings();
            m_iTotalEngines = m_oProfile->AutoEngine ? qint16(m_oProfile->AutoEngine->count()) : qint16(0);
            if (m_iTotalEngines == 0)
                continue;

            releaseSubmit();
            m_oSumit = std::make_unique<clsSubmit>();
            clsSubmit* run = m_oSumit.get();
            connect(run, &clsSubmit::Completed, this, &frmSubmit::m_oSumit_Completed);
            connect(run, &clsSubmit::Cancelled, this, &frmSubmit::m_oSumit_Cancelled);
            connect(run, &clsSubmit::EngineConnect, this, &frmSubmit::m_oSumit_EngineConnect);
            connect(run, &clsSubmit::EngineCompleted, this, &frmSubmit::m_oSumit_EngineCompleted);
            connect(run, &clsSubmit::StartNewURL, this, &frmSubmit::m_oSumit_StartNewURL);
            connect(run, &clsSubmit::URLCompleted, this, &frmSubmit::m_oSumit_URLCompleted);
            connect(run, &clsSubmit::SubmitNextURL, this, &frmSubmit::m_oSumit_SubmitNextURL);
            connect(run, &clsSubmit::SubmitNextEngine, this, &frmSubmit::m_oSumit_SubmitNextEngine);
            connect(run, &clsSubmit::Progress, this, &frmSubmit::m_oSumit_Progress);

            prgPrepare->setRange(0, 2 * m_iTotalEngines + 2);
            prgPrepare->setValue(1);
            setStatus(text("Status109", QStringLiteral("Please wait while creating submission data ...")));
            showPrepare(true);
            ui::doEvents();
            if (!m_bRunActive)
                return; // stopped or closed meanwhile

            m_oSumit->setProfile(m_oProfile);
            m_oSumit->setURLs(m_colURLs);
            m_oSumit->setSubmitFailEngineOnly(m_bSubmitFailEngineOnly);
            m_iConnections = std::max<qint16>(1, std::min(g_oPreference().Connections(), m_iTotalEngines));
            // Set first, so that a preparation that fails (Completed 1001 inside Initialise) clears it.
            m_bSubmitting = true;
            m_oSumit->Initialise();

            tvwProject->setSelectedItem(node);
            if (!m_bScheduler)
                tvwProject->setFocus();
            ui::doEvents();
            prgPrepare->setValue(0);
            showPrepare(false);
            setStatus(text("Status106", QStringLiteral("Please wait while submitting web site ...")));
            lblCompleted->setText(text("Cap102", QStringLiteral("Submitting...")));
            ui::doEvents();
            return;
        } catch (const std::exception& e) {
            WriteErrorLog(QStringLiteral("frmSubmit_NextSubmit error: ") + describe(e) + QStringLiteral("\r\n"));
        }
    }
}

void frmSubmit::EndRun() {
    WriteErrorLog(QStringLiteral("frmSubmit_NextSubmit all web site completed."));
    m_bSubmitting = false;
    m_bRunActive = false;
    UpdateUI();
    m_dRemainTag = 0;
    lblRemaintime->setText(QStringLiteral("00 : 00 : 00"));
    try {
        ColprgTime->setValue(ColprgTime->Max());
    } catch (const std::exception&) {
    }
    setStatus({});
    SSTab1->setTab(1);
    lblCompleted->setText(text("Cap103", QStringLiteral("Submission Completed !")));
    if (m_bScheduler)
        tmrClose->start();
    emit runEnded();
}

// A running site is disconnected (Cancelled ends the run). Between two sites, or before the first,
// nothing runs: the waiting step is dropped, so the next site does not start.
void frmSubmit::StopRun() {
    if (m_bSubmitting && m_oSumit) {
        Toolbar1->setButtonEnabled(QStringLiteral("Stop"), false);
        ui::setMousePointer(ui::vbHourglass);
        setStatus(text("Status108", QStringLiteral("Please wait while disconnecting from internet ...")));
        m_oSumit->Disconnect();
        return;
    }
    const bool waiting = m_bRunActive || tmrResume->isActive();
    for (QTimer* timer : {tmrResume, tmrNextURL, tmrNextWebSite})
        timer->stop();
    UpdateUI();
    setStatus({});
    if (!waiting)
        return;
    m_bRunActive = false;
    showPrepare(false);
    setStatus(text("Status104", QStringLiteral("Stop")));
    if (m_bScheduler)
        tmrClose->start();
    emit runEnded();
}

void frmSubmit::releaseSubmit() {
    if (!m_oSumit)
        return;
    m_oSumit->disconnect(this);
    m_oSumit->CloseHTTPForm();
    m_oSumit.reset();
}

void frmSubmit::tmrNextURL_Timer() {
    setStatus(text("Status106", QStringLiteral("Please wait while submitting web site ...")));
    if (m_oSumit)
        m_oSumit->NextURL();
}

void frmSubmit::tmrNextWebSite_Timer() {
    NextSubmit();
}

void frmSubmit::m_oSumit_SubmitNextURL() {
    tmrNextURL->start();
}

void frmSubmit::m_oSumit_SubmitNextEngine(qint16 Index) {
    tmrEngine(Index)->start();
}

void frmSubmit::m_oSumit_Progress() {
    if (prgPrepare->value() < prgPrepare->maximum())
        prgPrepare->setValue(prgPrepare->value() + 1);
}

void frmSubmit::m_oSumit_StartNewURL(const QString& URL) {
    WriteErrorLog(QStringLiteral("m_oSumit_StartNewURL:  URL=") + URL);
    if (m_bScheduler)
        WriteEventLog(QStringLiteral("Submit URL ") + URL + QStringLiteral("at: ") +
                      platform::formatDate(QDateTime::currentDateTime(), u"dd/mmm/yyyy hh:mm:ss AMPM"));
    try {
        tvwProject->nodes().item(urlNodeKey(m_oProfile->WebSite, URL))->setImage(QStringLiteral("Submitting"));
    } catch (const std::exception&) {
    }
    lblWebsite->setText(m_oProfile ? m_oProfile->WebSite : QString());
    lblURL->setText(URL);
    lblTotalEngines->setText(QString::number(m_iTotalEngines));
    for (QLabel* counter : {lblNoEngine, lblSucessfulEng, lblFailedEng, lblSkipEng})
        counter->setText(QStringLiteral("0"));
    lvwEngines->listItems().clear();
    try {
        colPrgEngine->setMax(m_iTotalEngines + 1);
        colPrgEngine->setMin(0);
        colPrgEngine->setValue(1);
    } catch (const std::exception&) {
    }
}

// The URL's report, then its results in its ".web" file, then the mail. A URL that is no longer one of
// the profile's stores nothing.
void frmSubmit::m_oSumit_URLCompleted(const QString& URL) {
    try {
        WriteErrorLog(QStringLiteral("m_oSumit_URLCompleted - URL=") + URL + QStringLiteral("\r\n") +
                      QString(40, u'-'));
        if (!m_oProfile || !m_oProfile->URL || !m_oSumit)
            throw platform::RuntimeError(platform::errors::ObjectNotSet);
        clsURL& oURL = m_oProfile->URL->item(URL);

        SubmitReport report(*m_oProfile, m_oSumit->SubmitResult(),
                            {m_iTotalEngines, lblSucessfulEng->text(), lblFailedEng->text(), lblSkipEng->text()});
        report.setProgress([this](int value, int maximum) {
            if (value == 0) {
                prgPrepare->setRange(0, maximum);
                setStatus(text("Msg106", QStringLiteral("Please wait while creating submission report. ...")));
                showPrepare(true);
            }
            prgPrepare->setValue(std::min(value, prgPrepare->maximum()));
        });
        QString sReport;
        report.CreateReport(oURL, sReport);
        showPrepare(false);
        setStatus(text("Status101", QStringLiteral("Report created.")));

        const QDate today = QDate::currentDate();
        WriteErrorLog(QStringLiteral("Lastsubmit=") + platform::formatShortDate(today));
        oURL.setLastsubmit(platform::formatDate(QDateTime(today, QTime()), u"dd/mmmm/yyyy"));
        // Skipped engines count as successful.
        oURL.setSucessEngine(qint16(lblSucessfulEng->text().toInt() + lblSkipEng->text().toInt()));
        oURL.setUnSucessEngine(qint16(lblFailedEng->text().toInt()));
        SaveSubmitResult(m_oProfile->WebSiteFolder(), oURL, m_oSumit->SubmitResult());

        if (m_oProfile->SubmitReport)
            m_mail.SentEmail(sReport, *m_oProfile);
        else
            WriteErrorLog(QStringLiteral("Send email report option did not check."));

        try {
            tvwProject->nodes().item(urlNodeKey(m_oProfile->WebSite, URL))->setImage(QStringLiteral("Success"));
        } catch (const std::exception&) {
        }
        try {
            ColprgURL->setValue(ColprgURL->Value() + 1);
        } catch (const std::exception&) {
        }
        lblNoURL->setText(QString::number(lblNoURL->text().toInt() + 1));
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_m_oSumit_URLCompleted error: ") + describe(e));
    }
}

void frmSubmit::m_oSumit_Completed(qint32 Code) {
    const QString project = m_oProfile ? m_oProfile->Project : QString();
    const QString webSite = m_oProfile ? m_oProfile->WebSite : QString();
    if (Code == clsSubmit::kAllDone) {
        WriteErrorLog(QStringLiteral("m_oSumit_Completed:(WebProfile) ") + project + u'/' + webSite);
    } else {
        setStatus(text("Status105", QStringLiteral("An error occur while submit your web site.")));
        WriteErrorLog(QStringLiteral("m_oSumit_Completed: An error occur while submit your web site. ") +
                      QString::number(Code));
    }
    m_bSubmitting = false;
    if (!m_bScheduler)
        refreshMainWindow(project, webSite);
    tmrNextWebSite->start();
}

void frmSubmit::m_oSumit_Cancelled() {
    m_bSubmitting = false;
    m_bRunActive = false;
    tmrNextURL->stop();
    tmrNextWebSite->stop();
    for (auto& entry : m_tmrEngine)
        entry.second->stop();
    ui::setMousePointer(ui::vbDefault);
    UpdateUI();
    setStatus(text("Status104", QStringLiteral("Stop")));
    if (m_bScheduler)
        tmrClose->start();
    emit runEnded();
}

} // namespace vl
