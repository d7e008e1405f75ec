#pragma once

#include "vl/net/ReportMailMessage.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

namespace vl {

class clsProfile;
class frmSendMail;

// The web ranking window's report mail: one sender, kept until the window closes. A report that comes
// while a mail is being sent waits for it, so that no mail is ever cut off by the next one. The outcome
// of every mail is announced with mailFinished.
class RankingReportMail : public QObject {
    Q_OBJECT
public:
    explicit RankingReportMail(QObject* parent = nullptr);
    ~RankingReportMail() override;

    // Mails `report` to the profile's SentTo with its CC and Subject, from the reporter name and e-mail
    // preferences, over the SMTP server, port and log-in of the preferences as they are now. A port that
    // is no whole number from 0 to 65535 is logged as "frmZevIdidide_SentEmail error: " and announced as
    // failed.
    void SentEmail(const QString& report, const clsProfile& profile);

    // The sender, made on the first mail; nullptr before.
    frmSendMail* Sender() const { return m_frmSendMail.get(); }
    // A mail is being sent or waits.
    bool isBusy() const;
    int WaitingCount() const { return int(m_waiting.size()); }
    // The window is closing: the running mail is cancelled and waiting ones dropped (logged).
    void Cancel();

    // How often the sender's state is looked at while a mail runs, in milliseconds.
    static constexpr int kPollMs = 100;

signals:
    // A mail has ended: sent (the server took it) or not, with the reason.
    void mailFinished(bool sent, const QString& error);

private:
    void poll();
    void startNext();

    std::unique_ptr<frmSendMail> m_frmSendMail;
    std::deque<ReportMailMessage> m_waiting;
    bool m_sending = false;
    QTimer m_poll; // the sender announces nothing: its state is polled while a mail runs
};

} // namespace vl
