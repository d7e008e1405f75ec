#include "vl/net/ReportMailOutbox.h"

#include "vl/foundation/modLog.h"
#include "vl/net/frmSendMail.h"

#include <QCoreApplication>

#include <algorithm>

namespace vl {

namespace {

QPointer<ReportMailOutbox>& theOutbox() {
    static QPointer<ReportMailOutbox> outbox;
    return outbox;
}

} // namespace

ReportMailOutbox& ReportMailOutbox::instance() {
    QPointer<ReportMailOutbox>& outbox = theOutbox();
    if (!outbox)
        outbox = new ReportMailOutbox(QCoreApplication::instance());
    return *outbox;
}

ReportMailOutbox* ReportMailOutbox::existing() {
    return theOutbox().data();
}

ReportMailOutbox::ReportMailOutbox(QObject* parent) : QObject(parent) {}

ReportMailOutbox::~ReportMailOutbox() {
    // The program ends with mail still queued: it is said, not dropped silently.
    Abandon();
}

void ReportMailOutbox::Send(const ReportMailMessage& mail, QObject* receiver, Done done) {
    m_waiting.push_back({mail, receiver, receiver != nullptr, std::move(done)});
    startNext();
}

bool ReportMailOutbox::isBusy() const {
    if (m_running || !m_waiting.empty())
        return true;
    for (const ReportMailSenders* others : m_others)
        if (!others->ReportsSending().isEmpty() || !others->ReportsWaiting().isEmpty())
            return true;
    return false;
}

void ReportMailOutbox::Join(ReportMailSenders* senders) {
    if (std::find(m_others.begin(), m_others.end(), senders) == m_others.end())
        m_others.push_back(senders);
}

void ReportMailOutbox::Leave(ReportMailSenders* senders) {
    std::erase(m_others, senders);
}

int ReportMailOutbox::CountFor(const QObject* receiver) const {
    int count = m_running && m_running->receiver == receiver ? 1 : 0;
    for (const Entry& entry : m_waiting)
        if (entry.receiver == receiver)
            ++count;
    return count;
}

void ReportMailOutbox::answer(const Entry& entry, bool sent, const QString& error) {
    if (entry.done && (!entry.hasReceiver || entry.receiver))
        entry.done(sent, error);
}

QString ReportMailOutbox::describe(const ReportMailMessage& mail) {
    return u'"' + mail.subject + QStringLiteral("\" to ") + mail.to;
}

void ReportMailOutbox::LogNotSent(const QString& described, const QString& reason) {
    WriteErrorLog(QStringLiteral("Report mail not sent: ") + described + QStringLiteral(": ") + reason);
}

void ReportMailOutbox::startNext() {
    // An answer given from here may queue another mail; the loop below takes it in turn.
    if (m_starting)
        return;
    m_starting = true;
    while (!m_running && !m_waiting.empty()) {
        Entry entry = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!m_sender) {
            m_sender = std::make_unique<frmSendMail>();
            // Queued: the next mail starts after the socket's handler that ended this one has returned.
            connect(m_sender.get(), &frmSendMail::ended, this, &ReportMailOutbox::senderEnded, Qt::QueuedConnection);
        }
        entry.mail.SendWith(*m_sender);
        if (m_sender->SendStatus() == 0) {
            // Refused before any connection: the reason is known at once.
            answer(entry, false, m_sender->ErrorMsg());
            continue;
        }
        m_running = std::move(entry);
    }
    m_starting = false;
}

void ReportMailOutbox::senderEnded() {
    if (!m_running || !m_sender || m_sender->SendStatus() != 0)
        return;
    const Entry entry = std::move(*m_running);
    m_running.reset();
    const QString error = m_sender->ErrorMsg();
    answer(entry, error.isEmpty(), error);
    startNext();
}

QString ReportMailOutbox::ExitQuestion() const {
    QStringList sending;
    QStringList waiting;
    if (m_running)
        sending << describe(m_running->mail);
    for (const Entry& entry : m_waiting)
        waiting << describe(entry.mail);
    for (const ReportMailSenders* others : m_others) {
        sending << others->ReportsSending();
        waiting << others->ReportsWaiting();
    }
    if (sending.isEmpty() && waiting.isEmpty())
        return {};
    const qsizetype running = sending.size();
    const qsizetype queued = waiting.size();
    const QString are = queued == 1 ? QStringLiteral("is") : QStringLiteral("are");
    QString head;
    if (running == 0)
        head = QStringLiteral("%1 report mail%2 waiting to be sent:")
                   .arg(queued)
                   .arg(queued == 1 ? QStringLiteral(" is") : QStringLiteral("s are"));
    else if (running == 1 && queued == 0)
        head = QStringLiteral("A report mail is being sent:");
    else if (running == 1)
        head = QStringLiteral("A report mail is being sent and %1 more %2 waiting:").arg(queued).arg(are);
    else if (queued == 0)
        head = QStringLiteral("%1 report mails are being sent:").arg(running);
    else
        head =
            QStringLiteral("%1 report mails are being sent and %2 more %3 waiting:").arg(running).arg(queued).arg(are);
    QStringList lines{head};
    const QStringList named = sending + waiting;
    for (qsizetype i = 0; i < named.size(); ++i) {
        if (i == kNamedInQuestion) {
            lines << QStringLiteral("and %1 more").arg(named.size() - i);
            break;
        }
        lines << named[i];
    }
    lines << QString()
          << (running == 1 && queued == 0 ? QStringLiteral("Exit now and it will not be sent?")
                                          : QStringLiteral("Exit now and they will not be sent?"));
    return lines.join(u'\n');
}

int ReportMailOutbox::Abandon() {
    std::deque<Entry> given;
    if (m_running) {
        given.push_back(std::move(*m_running));
        m_running.reset();
        if (m_sender)
            m_sender->SendCancel();
    }
    std::move(m_waiting.begin(), m_waiting.end(), std::back_inserter(given));
    m_waiting.clear();
    const QString reason = QStringLiteral("the program exited before it went out.");
    for (const Entry& entry : given)
        LogNotSent(describe(entry.mail), reason);
    for (const Entry& entry : given)
        answer(entry, false, QStringLiteral("not sent: ") + reason);
    int count = int(given.size());
    // A copy: giving up may let a sender of its own go, which leaves the list.
    const std::vector<ReportMailSenders*> others = m_others;
    for (ReportMailSenders* senders : others) {
        count += int(senders->ReportsSending().size() + senders->ReportsWaiting().size());
        senders->GiveUp(reason);
    }
    return count;
}

} // namespace vl
