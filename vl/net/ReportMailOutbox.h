#pragma once

#include "platform/FileClaim.h"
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

// The program's one queue of report mail. Every report window hands its mails here; they go out one at a
// time, in the order given, over one sender. The queue is made on first use as a child of the application,
// so a report that waits or is on its way outlives the window that made it.
//
// Each mail is kept on disk (one file per mail under StoreFolder(), the user's alone, written atomically and
// synced) from the moment it is queued until the server takes it (250 to the end of its data); only then is
// its file removed. So no end of the program loses one: what is stopped at an exit, a SIGTERM or a kill stays
// on disk, and the next start names it with a way to send or drop it (OfferLeft). Right before the end of its
// data goes out, its file is marked "may have been delivered" on disk (renamed), so that a kill at any moment
// leaves it marked or not yet sent. What the program stops is logged in error.log: "not sent", or "may have
// been delivered" when the server had the whole message and its reply was awaited. A mail that cannot be
// kept (a full disk, a folder that cannot be written) still goes out, and every word about it says it is
// not kept.
//
// The server refusing some recipients does not stop the others: the mail goes to those it takes, and is kept
// for the refused ones alone (it never goes again to one that has it). A mail the server refuses for good (a
// 5xx to the logon, MAIL FROM, DATA or the end of the data, or to RCPT TO for a recipient) is kept with the
// server's words, in error.log and on disk, and the next start names it with them and asks whether to send it
// again or drop it; it is never sent again without that word. A refusal for now (4xx) keeps it as any mail
// not sent. Every try of a mail goes with the Message-ID it was given when queued.
//
// A kept mail belongs to one process at a time: the one that queued it, or the start that found it left,
// holds a lock on its file (platform/FileClaim.h) until it is sent, dropped or the process ends. Another copy
// of the program sharing the folder passes over a mail so held; it neither offers nor drops it.
class ReportMailOutbox : public QObject {
    Q_OBJECT
public:
    // Called once per mail with its outcome: sent (the server took it) or not, with the reason; sent to some of
    // its recipients only, with the server's words for the others.
    using Done = std::function<void(bool sent, const QString& error)>;

    // The queue, made on first use; it finds the mails an earlier run left on disk then.
    static ReportMailOutbox& instance();
    // The queue when it was made; nullptr before.
    static ReportMailOutbox* existing();
    ~ReportMailOutbox() override;

    // The folder of the kept mails, under the program folder.
    static QString StoreFolder();

    // Keeps `mail` on disk and queues it behind those already there. `done` is called with its outcome
    // while `receiver` lives; a mail refused before any connection (no server set, no recipient) is answered
    // at once and not kept.
    void Send(const ReportMailMessage& mail, QObject* receiver, Done done);

    // A mail waits or is on its way (one the server has taken, awaiting only its 221, is not).
    bool isBusy() const;
    bool isSending() const { return m_running.has_value() && !m_running->taken; }
    int WaitingCount() const { return int(m_waiting.size()); }
    // The mails of `receiver` that wait or are on their way.
    int CountFor(const QObject* receiver) const;
    // The mail on its way is one of `receiver`'s.
    bool RunningFor(const QObject* receiver) const {
        return isSending() && m_running->hasReceiver && m_running->receiver == receiver;
    }
    // The sender, made on the first mail; nullptr before.
    frmSendMail* Sender() const { return m_sender.get(); }

    // A report as the exit question and error.log name it: "<subject>" to <to>.
    static QString describe(const ReportMailMessage& mail);

    // What exiting now would stop, as the exit question asks it; empty when nothing would be.
    QString ExitQuestion() const;
    // The program is ending (`cause`, e.g. "the program exited"): the mail on its way is cancelled and the
    // waiting ones leave the queue, all kept on disk for the next start. Each is logged, "not sent" or "may
    // have been delivered", and answered as not sent. Returns how many were stopped.
    int Stop(const QString& cause);
    // Stop(cause) on the queue when there is one; the program's ends call it (vl/net/ProgramEnd.h).
    static int StopForEnd(const QString& cause);
    // Stops `receiver`'s mails alone, as Stop does (their run ends without its window).
    int StopFor(const QObject* receiver, const QString& cause);

    // The mails an earlier run left on disk that were not refused for good, as the start names them; empty
    // when none.
    QStringList LeftReports() const;
    // Those the server refused for good at their last try, each with the server's words on lines of their own.
    QStringList RefusedLeft() const;
    // The kept files an earlier run left that cannot be read, as the start names them: "<file>: <why>".
    QStringList UnreadableLeft() const;
    // The name a kept mail's file takes when the end of its data goes out.
    static QString MarkedName(const QString& file);
    // Queues the mails an earlier run left, in their order.
    void SendLeft();
    // Removes the mails an earlier run left, each logged as dropped.
    void DropLeft();
    // At the start: names the mails an earlier run left, if any, in a box titled `title` (those refused for
    // good apart, with the server's words), and asks to send them now (the default); No drops them; a box
    // closed or not answered keeps them for the next start. A kept file that cannot be read is named too, with
    // why: No drops it with the others, Yes keeps it for the next start.
    static void OfferLeft(const QString& title);

    static constexpr int kNamedInQuestion = 5;

private:
    struct Entry {
        ReportMailMessage mail;
        QPointer<QObject> receiver;
        bool hasReceiver = false;
        Done done;
        QString file;              // where it is kept; empty when it could not be written
        QString notKept;           // why it could not be
        platform::FileClaim claim; // this process's hold on the file
        bool taken = false;        // the server took it; only its 221 is awaited
        bool markedNow = false;    // marked "may have been delivered" by this try, not by an earlier one
    };
    struct Left {
        QString file;
        std::optional<ReportMailMessage> mail;
        bool mayHaveBeenDelivered = false;
        QString unreadable; // why the file cannot be read, when it cannot
        platform::FileClaim claim;
    };

    explicit ReportMailOutbox(QObject* parent);
    void startNext();
    void senderEnded();
    void messageTaken();
    // The server took the mail on its way: done, or kept for the recipients it refused.
    void delivered(Entry& entry);
    // The mail on its way was not taken: the server's refusals for good are kept with it.
    void notDelivered(Entry& entry);
    // Writes `entry`'s mail over its kept file; false (logged) when it cannot be, the old file staying.
    static bool rewriteKept(Entry& entry);
    // Takes the mark "may have been delivered" off `entry`'s kept file when this try made it.
    static void unmark(Entry& entry);
    void keep(Entry& entry);
    static void forget(const QString& file);
    // The mark before the end of the data of the mail on its way; a text when it cannot be made.
    QString markRunning();
    // What the end of the program does to `entry`, for error.log: how it stays.
    static QString keptText(const Entry& entry);
    void findLeft();
    static void answer(const Entry& entry, bool sent, const QString& error);
    // Takes the mail on its way out of the queue, cancelled; into `stopped` (first) unless the server took it.
    bool stopRunning(std::deque<Entry>& stopped);
    int stopEntries(std::deque<Entry>& stopped, bool runningStopped, const QString& cause);

    std::unique_ptr<frmSendMail> m_sender;
    std::optional<Entry> m_running;
    std::deque<Entry> m_waiting;
    std::vector<Left> m_left;
    bool m_starting = false;
    bool m_runningMayHaveBeenDelivered = false; // of the mail stopRunning took last
    int m_kept = 0;                             // mails kept by this run, for unique names in order
};

} // namespace vl
