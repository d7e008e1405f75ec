#pragma once

#include <QObject>
#include <QString>

namespace vl {

class clsProfile;
class frmSendMail;

// The web ranking window's report mail. Its mails go into the program's one report mail queue
// (ReportMailOutbox), which outlives the window: a report that comes while another is being sent waits its
// turn there, and closing the window loses neither. The outcome of each of this window's mails is announced
// with mailFinished while this object lives.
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

    // The queue's sender, made on the first mail; nullptr before.
    frmSendMail* Sender() const;
    // One of this window's mails is being sent or waits.
    bool isBusy() const;
    // This window's mails in the queue that are not being sent yet.
    int WaitingCount() const;

signals:
    // A mail has ended: sent (the server took it) or not, with the reason; sent to some of its recipients only,
    // with the server's words for the others.
    void mailFinished(bool sent, const QString& error);
};

} // namespace vl
