#pragma once

#include "vl/net/ReportMailMessage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl {

class frmSendMail;

// Report mail that goes out over senders of its own rather than through the queue (the submission
// window's two). It may outlive its window as well, so the queue names it in the exit question and gives
// it up with its own mail.
class ReportMailSenders {
public:
    // The mails on their way, then those waiting, each named as the exit question names it.
    virtual QStringList ReportsSending() const = 0;
    virtual QStringList ReportsWaiting() const = 0;
    // Cancels and drops them all, each logged "Report mail not sent: " with `reason`.
    virtual void GiveUp(const QString& reason) = 0;

protected:
    ~ReportMailSenders() = default;
};

// The program's one queue of report mail. The report windows hand their mails here; they go out one at a
// time, in the order given, over one sender. The queue is made on first use as a child of the application,
// so a report that waits or is on its way outlives the window that made it. Nothing in it is lost without a
// word: what the program gives up at exit (Abandon, or the queue's end) is logged "not sent" in error.log.
class ReportMailOutbox : public QObject {
    Q_OBJECT
public:
    // Called once per mail with its outcome: sent (the server took it) or not, with the reason.
    using Done = std::function<void(bool sent, const QString& error)>;

    // The queue, made on first use.
    static ReportMailOutbox& instance();
    // The queue when it was made; nullptr before.
    static ReportMailOutbox* existing();
    ~ReportMailOutbox() override;

    // Queues `mail` behind those already there. `done` is called with its outcome while `receiver` lives;
    // a mail refused before any connection (no server set, no recipient) is answered at once.
    void Send(const ReportMailMessage& mail, QObject* receiver, Done done);

    // Anything waits or is on its way, here or with the senders that joined.
    bool isBusy() const;
    bool isSending() const { return m_running.has_value(); }
    int WaitingCount() const { return int(m_waiting.size()); }
    // The mails of `receiver` that wait or are on their way.
    int CountFor(const QObject* receiver) const;
    // The mail on its way is one of `receiver`'s.
    bool RunningFor(const QObject* receiver) const { return m_running && m_running->receiver == receiver; }
    // The sender, made on the first mail; nullptr before.
    frmSendMail* Sender() const { return m_sender.get(); }

    // Senders of their own whose mail the exit question names too; each leaves before it goes.
    void Join(ReportMailSenders* senders);
    void Leave(ReportMailSenders* senders);

    // A report as the exit question and the "not sent" line name it: "<subject>" to <to>.
    static QString describe(const ReportMailMessage& mail);
    // error.log's line for a report given up.
    static void LogNotSent(const QString& described, const QString& reason);

    // What exiting now would give up, as the exit question asks it; empty when nothing would be.
    QString ExitQuestion() const;
    // The program is ending: the mail on its way is cancelled and the waiting ones dropped. Each is
    // logged "not sent" and answered as not sent; the senders that joined give theirs up likewise.
    // Returns how many were given up.
    int Abandon();

    static constexpr int kNamedInQuestion = 5;

private:
    struct Entry {
        ReportMailMessage mail;
        QPointer<QObject> receiver;
        bool hasReceiver = false;
        Done done;
    };

    explicit ReportMailOutbox(QObject* parent);
    void startNext();
    void senderEnded();
    static void answer(const Entry& entry, bool sent, const QString& error);

    std::unique_ptr<frmSendMail> m_sender;
    std::optional<Entry> m_running;
    std::deque<Entry> m_waiting;
    bool m_starting = false;
    std::vector<ReportMailSenders*> m_others;
};

} // namespace vl
