#pragma once

#include "vl/net/ReportMailMessage.h"
#include "vl/net/ReportMailOutbox.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

namespace vl {

class clsProfile;
class frmSendMail;

// The report mail of the automatic submission window: each finished URL's report goes, as the body of
// one mail, to the profile's recipients. Two senders may run side by side; a mail that comes while
// both are busy waits for the first one to become idle. SentEmail only starts the work and returns at
// once; the sessions run on in the socket events and each sender logs its own outcome. The window's
// close does not stop them: KeepUntilSent hands the mail to the program, and the exit question names it.
class ReportMail : public QObject, public ReportMailSenders {
    Q_OBJECT
public:
    explicit ReportMail(QObject* parent = nullptr);
    ~ReportMail() override;

    // Mails `report` to the profile's SentTo with its CC and Subject, from the reporter name and e-mail
    // preferences, over the SMTP server, port and log-in of the preferences as they are now. An empty
    // report is not mailed (logged). A port that is no whole number from 0 to 65535 is logged as
    // "frmSubmit_SentEmail error: " and the mail is dropped.
    void SentEmail(const QString& report, const clsProfile& profile);

    // The two senders, created on first use; nullptr before.
    frmSendMail* Sender(int which) const;
    // Mails waiting for a free sender.
    int WaitingCount() const { return int(m_waiting.size()); }
    // Nothing is being sent and nothing waits.
    bool IsIdle() const;
    // The run ends without a window: running sessions are cancelled and waiting mails dropped (logged).
    void Cancel();
    // Its owner goes while mail is on its way or waits: the mail goes on, owned by the application, and
    // this goes once all of it has ended.
    void KeepUntilSent();

    QStringList ReportsSending() const override;
    QStringList ReportsWaiting() const override;
    void GiveUp(const QString& reason) override;

private:
    static bool busy(const frmSendMail* sender);
    // Hands waiting mails to idle senders, in order; keeps polling while mails wait.
    void dispatch();
    frmSendMail& makeSender(std::unique_ptr<frmSendMail>& sender);
    // Kept past its owner: goes once nothing is left.
    void settle();

    std::unique_ptr<frmSendMail> m_frmSendMail;
    std::unique_ptr<frmSendMail> m_frmSendMail2;
    std::deque<ReportMailMessage> m_waiting;
    QString m_sending[2]; // the report each sender has on its way, as the exit question names it
    bool m_kept = false;
    QTimer m_poll; // the senders announce nothing: their state is polled while mails wait
};

// How a scheduled run starts: whether the window is shown and which URL nodes get ticked.
//
// `commandLine` is the program's command line as one text: the due events' names joined by ";", then
// "/show=" and 0 or 1. "show=1" anywhere (any case) asks for the window. For every event named before
// the first "/", the URL node keys listed in its section of "Event.dat" (keys "NumURL" and "1".."n", read
// by the scheduler's own reader, scheduler::ReadEventUrls: empty values and repeats are passed over) are
// handed to `tickNode` in order. `tickNode` throws (a platform::RuntimeError or another std::exception)
// for a key that names no node; the loop goes on and the last such error is logged once as
// "GetSchedulerEventSetting_Error1: ". Without "Event.dat" nothing is ticked; an event file that the
// scheduler would refuse (too large, unreadable, binary, without its [Events] section) ticks nothing
// either: the event log gets "Error: Event '<command line>' can not start at: <date and time> - <why>",
// the error log "GetSchedulerEventSetting_Error2: ". Result: true when the window is to be shown.
bool GetSchedulerEventSetting(const QString& commandLine, const std::function<void(const QString& nodeKey)>& tickNode);

} // namespace vl
