#include "vl/net/ReportMailOutbox.h"

#include "vl/foundation/modLog.h"
#include "vl/net/frmSendMail.h"

#include <QCoreApplication>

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
    if (!isBusy())
        return {};
    const int waiting = WaitingCount();
    QString head;
    if (m_running && waiting == 0)
        head = QStringLiteral("A report mail is being sent:");
    else if (m_running)
        head = QStringLiteral("A report mail is being sent and %1 more %2 waiting:")
                   .arg(waiting)
                   .arg(waiting == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    else
        head = QStringLiteral("%1 report mail%2 waiting to be sent:")
                   .arg(waiting)
                   .arg(waiting == 1 ? QStringLiteral(" is") : QStringLiteral("s are"));
    QStringList lines{head};
    int named = 0;
    if (m_running) {
        lines << describe(m_running->mail);
        ++named;
    }
    for (qsizetype i = 0; i < qsizetype(m_waiting.size()); ++i) {
        if (named == kNamedInQuestion) {
            lines << QStringLiteral("and %1 more").arg(qsizetype(m_waiting.size()) - i);
            break;
        }
        lines << describe(m_waiting[i].mail);
        ++named;
    }
    lines << QString()
          << (m_running && waiting == 0 ? QStringLiteral("Exit now and it will not be sent?")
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
        WriteErrorLog(QStringLiteral("Report mail not sent: ") + describe(entry.mail) + QStringLiteral(": ") + reason);
    for (const Entry& entry : given)
        answer(entry, false, QStringLiteral("not sent: ") + reason);
    return int(given.size());
}

} // namespace vl
