#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vl {

class clsProfile;

// The report mail of the automatic submission window: each finished URL's report goes, as the body of
// one mail, to the profile's recipients. The mails go into the program's one report mail queue
// (ReportMailOutbox), which keeps them on disk until the server takes them and outlives the window: its
// close does not stop them, and the exit question names them. SentEmail only starts the work and returns at
// once.
class ReportMail : public QObject {
    Q_OBJECT
public:
    explicit ReportMail(QObject* parent = nullptr);
    ~ReportMail() override;

    // Mails `report` to the profile's SentTo with its CC and Subject, from the reporter name and e-mail
    // preferences, over the SMTP server, port and log-in of the preferences as they are now. An empty
    // report is not mailed (logged). A port that is no whole number from 0 to 65535 is logged as
    // "frmSubmit_SentEmail error: " and the mail is dropped.
    void SentEmail(const QString& report, const clsProfile& profile);

    // A mail was handed to the queue.
    bool HasSent() const { return m_handed > 0; }
    // This run's mails in the queue that are not being sent yet.
    int WaitingCount() const;
    // None of this run's mails is being sent or waits.
    bool IsIdle() const;
    // The run ends without a window: this run's mails are stopped, kept on disk for the next start (logged).
    void Cancel();

private:
    int m_handed = 0;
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
