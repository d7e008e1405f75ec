// Starting and stopping the run, the tree's sites handed to it in node order, and what the window shows
// of each step.
#include "vl/submission/frmSubmit.h"

#include "platform/EventLoop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "vl/foundation/ColorProgress.h"
#include "vl/projects/clsProfile.h"
#include "vl/submission/clsSubmit.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace vl {

namespace ui = platform::ui;

// The run asks for its sites one at a time through nextSiteOfTree, so the tree is read while the
// run is under way and not copied at its start. What the run then does comes back as signals
// handled here on the window.
void frmSubmit::connectRun() {
    SubmitRun* run = m_run.get();
    run->setSites([this] { return nextSiteOfTree(); });
    // The bar starts at 1, so with 5 steps four preparedStep signals fill it; the handler below
    // lets a further one pass without effect.
    connect(run, &SubmitRun::sitePreparing, this, [this](int steps) {
        prgPrepare->setRange(0, steps);
        prgPrepare->setValue(1);
        setStatus(text("Status109", QStringLiteral("Please wait while creating submission data ...")));
        showPrepare(true);
        platform::doEvents();
    });
    connect(run, &SubmitRun::preparedStep, this, [this] {
        if (prgPrepare->value() < prgPrepare->maximum())
            prgPrepare->setValue(prgPrepare->value() + 1);
    });
    connect(run, &SubmitRun::siteStarted, this, [this] {
        // m_siteNode is the node nextSiteOfTree stored just before it handed out this site, so the
        // selection follows the run. A scheduled run selects the node too but leaves the focus
        // alone.
        tvwProject->setSelectedItem(m_siteNode);
        if (!m_bScheduler)
            tvwProject->setFocus();
        platform::doEvents();
        prgPrepare->setValue(0);
        showPrepare(false);
        setStatus(text("Status106", QStringLiteral("Please wait while submitting web site ...")));
        lblCompleted->setText(text("Cap102", QStringLiteral("Submitting...")));
        platform::doEvents();
    });
    connect(run, &SubmitRun::urlStarted, this, &frmSubmit::run_urlStarted);
    connect(run, &SubmitRun::engineConnected, this, &frmSubmit::run_engineConnected);
    connect(run, &SubmitRun::engineAnswered, this, &frmSubmit::run_engineAnswered);
    connect(run, &SubmitRun::reportProgress, this, &frmSubmit::run_reportProgress);
    connect(run, &SubmitRun::reportCreated, this, [this] {
        showPrepare(false);
        setStatus(text("Status101", QStringLiteral("Report created.")));
    });
    connect(run, &SubmitRun::urlSubmitted, this, &frmSubmit::run_urlSubmitted);
    connect(run, &SubmitRun::urlResuming, this,
            [this] { setStatus(text("Status106", QStringLiteral("Please wait while submitting web site ..."))); });
    connect(run, &SubmitRun::siteCompleted, this, &frmSubmit::run_siteCompleted);
    connect(run, &SubmitRun::ended, this, &frmSubmit::run_ended);
}

// The tree has to be filled before the scheduler timer starts, because its handler looks up nodes
// by the keys of the scheduled events.
void frmSubmit::Prepare() {
    Loadwebsites();
    if (m_bScheduler)
        tmrScheduler->start();
}

// Submit is pressed even when ticking the events threw, with whatever was ticked by then. If that
// is nothing, the start check ends without a question, as there may be nobody to answer one.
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
    if (show)
        QWidget::show();
}

// The start proper, in a fixed order: count and estimate, set up the display from those figures,
// lock the events, then start the run. An exception in the check leaves start false and so counts
// as a refusal.
void frmSubmit::tmrResume_Timer() {
    bool start = false;
    try {
        start = CalculateTimeURL(false);
    } catch (const std::exception&) {
    }
    // A start that comes to nothing still emits runEnded, so a listener hears an end for it as
    // well; a scheduled window also closes through tmrClose.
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
    // A scheduled run's events were locked as it arrived; a run by hand locks the events of what it sends.
    if (!m_bScheduler && !lockEventsOfTickedURLs()) {
        emit runEnded();
        return;
    }
    // nextSiteOfTree raises the index before it reads a node, and the nodes count from 1, so 0
    // makes node 1 the first one looked at.
    m_iNodeIndex = 0;
    m_run->setScheduler(m_bScheduler);
    m_run->start(m_lTotalURLs, m_dRemainTime);
    if (m_run->isSubmitting())
        UpdateUI();
}

// The next site profile node, in node order, with its ticked URLs. A click on "Re-submit last fail
// engine only" counts from the next site on.
std::optional<SubmitSite> frmSubmit::nextSiteOfTree() {
    ui::Nodes& nodes = tvwProject->nodes();
    for (;;) {
        // The index lives on between calls, so each call goes on behind the last site. After a
        // site at node 2 with three URLs, the next call passes over nodes 3 to 5, as they are no
        // site nodes, and goes on at 6.
        ++m_iNodeIndex;
        if (m_iNodeIndex > nodes.count())
            return std::nullopt;
        ui::Node* node = nodes.item(m_iNodeIndex);
        if (SubmitSelection::kindOf(node->key()) != SubmitSelection::Kind::Site || node->children() == 0)
            continue;
        SubmitSite site{node->parent() ? node->parent()->text() : QString(), node->text(), {}};
        // The ticks are read as the site's turn comes, so a URL ticked during the run still counts
        // if its site has not been reached. Its event may not be locked yet, which is why a run by
        // hand goes through lockedURLs next.
        for (ui::Node* child = node->child(); child; child = child->next())
            if (child->checked())
                site.urls << child->text();
        if (!m_bScheduler)
            site.urls = lockedURLs(site.webSite, site.urls);
        if (site.urls.isEmpty())
            continue;
        m_siteNode = node;
        m_run->setSubmitFailEngineOnly(m_bSubmitFailEngineOnly);
        return site;
    }
}

// A running site is disconnected (Cancelled ends the run). Between two sites, or before the first,
// nothing runs: the waiting step is dropped, so the next site does not start.
void frmSubmit::StopRun() {
    // This branch announces no end itself: run_ended does so once the run reports it, and there
    // the hourglass is taken back.
    if (m_run->canDisconnect()) {
        Toolbar1->setButtonEnabled(QStringLiteral("Stop"), false);
        platform::setMousePointer(platform::vbHourglass);
        setStatus(text("Status108", QStringLiteral("Please wait while disconnecting from internet ...")));
        m_run->Disconnect();
        return;
    }
    // Read before the timer is stopped, since stopping clears it. An active timer means that a
    // start was asked for but tmrResume_Timer has not run yet.
    const bool starting = tmrResume->isActive();
    tmrResume->stop();
    // Halt stands first in the condition so that it is called in every case; behind starting, the
    // short circuit would skip it.
    const bool waiting = m_run->Halt() || starting;
    UpdateUI();
    setStatus({});
    if (!waiting)
        return;
    showPrepare(false);
    setStatus(text("Status104", QStringLiteral("Stop")));
    if (m_bScheduler)
        tmrClose->start();
    emit runEnded();
}

// All or nothing: one refusal gives up every lock and the run does not start. Locks and refusals
// left from an earlier run are dropped first, so they cannot mix with this one.
bool frmSubmit::lockEventsOfTickedURLs() {
    m_eventLock.release();
    m_lockRefusals.clear();
    QStringList keys;
    const ui::Nodes& nodes = tvwProject->nodes();
    for (int i = 1; i <= nodes.count(); ++i) {
        const ui::Node* node = nodes.item(i);
        if (node->checked() && SubmitSelection::kindOf(node->key()) == SubmitSelection::Kind::URL)
            keys << node->key();
    }
    const QList<scheduler::EventRunLock::Refusal> refused = m_eventLock.acquireForUrls(keys);
    if (refused.isEmpty())
        return true;
    // Released before the message box, so that the events are not held while the user reads it.
    m_eventLock.release();
    ui::msgBox(text("Msg109", QStringLiteral("The submission does not start: ticked URLs belong to scheduled events "
                                             "that cannot run beside it.\r\n\r\n")) +
                   scheduler::EventRunLock::refusalText(refused),
               platform::vbOKOnly | platform::vbExclamation, windowTitle(), 0, this);
    return false;
}

QStringList frmSubmit::lockedURLs(const QString& webSite, const QStringList& urls) {
    // keys runs parallel to urls: keys[i] belongs to urls[i], which the loop further down relies
    // on.
    QStringList keys;
    for (const QString& url : urls)
        keys << SubmitSelection::urlKey(webSite, url);
    // The events of the URLs ticked at the start are held already: only later ticks can be refused.
    if (m_eventLock.acquireForUrls(keys).isEmpty())
        return urls;
    // The whole list was refused somewhere, so each URL is tried alone to find out which. Of three
    // URLs with the second refused, the first and third are returned in their order and the second
    // goes into m_lockRefusals with its reason.
    QStringList kept;
    for (int i = 0; i < urls.size(); ++i) {
        const QList<scheduler::EventRunLock::Refusal> refused = m_eventLock.acquireForUrls({keys[i]});
        if (refused.isEmpty())
            kept << urls[i];
        else
            m_lockRefusals << urls[i] + QStringLiteral(": ") + scheduler::EventRunLock::refusalText(refused);
    }
    return kept;
}

void frmSubmit::releaseEventLocks() {
    m_eventLock.release();
    if (m_lockRefusals.isEmpty())
        return;
    const QString said = text("Msg110", QStringLiteral("These URLs were not submitted:\r\n\r\n")) +
                         m_lockRefusals.join(QStringLiteral("\r\n\r\n"));
    // The text has been put together above and is copied into the lambda, so the list can be
    // emptied now; a second call then has nothing to say.
    m_lockRefusals.clear();
    // Said once the run's own end is over, even when the window closes with it.
    QTimer::singleShot(0, qApp, [self = QPointer<frmSubmit>(this), said, title = windowTitle()] {
        // The QPointer turns null if the window is destroyed first, and the box then opens without
        // a parent. For the same reason the title was copied beforehand.
        ui::msgBox(said, platform::vbOKOnly | platform::vbExclamation, title, 0, self.data());
    });
}

void frmSubmit::run_urlStarted(const QString& URL) {
    const SubmitCounters& counters = m_run->counters();
    const QString webSite = m_run->profile() ? m_run->profile()->WebSite : QString();
    if (ui::Node* node = tvwProject->nodes().find(SubmitSelection::urlKey(webSite, URL)))
        node->setImage(QStringLiteral("Submitting"));
    lblWebsite->setText(webSite);
    lblURL->setText(URL);
    lblTotalEngines->setText(QString::number(counters.totalEngines));
    for (QLabel* counter : {lblNoEngine, lblSucessfulEng, lblFailedEng, lblSkipEng})
        counter->setText(QStringLiteral("0"));
    lvwEngines->listItems().clear();
    try {
        // The bar has one step more than there are engines and starts with that step filled: 10
        // engines give 1 of 11.
        colPrgEngine->setMax(counters.totalEngines + 1);
        colPrgEngine->setMin(0);
        colPrgEngine->setValue(1);
    } catch (const std::exception&) {
    }
}

void frmSubmit::run_reportProgress(int value, int maximum) {
    if (value == 0) {
        prgPrepare->setRange(0, maximum);
        setStatus(text("Msg106", QStringLiteral("Please wait while creating submission report. ...")));
        showPrepare(true);
    }
    // QProgressBar ignores a value outside its range, so a value beyond the maximum is cut down to
    // it; otherwise the bar would stay where it was.
    prgPrepare->setValue(std::min(value, prgPrepare->maximum()));
}

void frmSubmit::run_urlSubmitted(const QString& URL) {
    const QString webSite = m_run->profile() ? m_run->profile()->WebSite : QString();
    if (ui::Node* node = tvwProject->nodes().find(SubmitSelection::urlKey(webSite, URL)))
        node->setImage(QStringLiteral("Success"));
    try {
        // InitProgressDisplay set this bar to 1 of total + 1, so the last URL fills it: three URLs
        // go from 1 to 4 of 4.
        ColprgURL->setValue(ColprgURL->Value() + 1);
    } catch (const std::exception&) {
    }
    lblNoURL->setText(QString::number(m_run->counters().doneURLs));
}

void frmSubmit::run_siteCompleted(qint32 code, const QString& project, const QString& webSite) {
    if (code != clsSubmit::kAllDone)
        setStatus(text("Status105", QStringLiteral("An error occur while submit your web site.")));
    if (!m_bScheduler)
        emit siteSubmitted(project, webSite);
}

// The common end of a run that was started, for completion as well as for a stop. Both ways meet
// at the bottom, where a scheduled window is set to close and runEnded goes out.
void frmSubmit::run_ended(SubmitRun::End how) {
    if (how == SubmitRun::End::Done) {
        UpdateUI();
        lblRemaintime->setText(QStringLiteral("00 : 00 : 00"));
        // The time bar runs on an estimate, which need not match the time the run took, so it is
        // filled by hand here.
        try {
            ColprgTime->setValue(ColprgTime->Max());
        } catch (const std::exception&) {
        }
        setStatus({});
        SSTab1->setTab(1);
        lblCompleted->setText(text("Cap103", QStringLiteral("Submission Completed !")));
    } else {
        platform::setMousePointer(platform::vbDefault);
        UpdateUI();
        setStatus(text("Status104", QStringLiteral("Stop")));
    }
    if (m_bScheduler)
        tmrClose->start();
    emit runEnded();
}

} // namespace vl
