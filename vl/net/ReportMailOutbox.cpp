#include "vl/net/ReportMailOutbox.h"

#include "platform/MessageBox.h"
#include "platform/TerminationSignal.h"
#include "platform/TextFile.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmSendMail.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace vl {

namespace {

QPointer<ReportMailOutbox>& theOutbox() {
    static QPointer<ReportMailOutbox> outbox;
    return outbox;
}

const QString kKeptForNextStart = QStringLiteral("; it is kept and offered again at the next start.");

// The names of a list, at most `limit` of them, then how many more.
QStringList named(const QStringList& names, int limit) {
    QStringList lines;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i == limit) {
            lines << QStringLiteral("and %1 more").arg(names.size() - i);
            break;
        }
        lines << names[i];
    }
    return lines;
}

const QString kMayHaveBeenDelivered = QStringLiteral(" (may have been delivered)");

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

ReportMailOutbox::ReportMailOutbox(QObject* parent) : QObject(parent) {
    findLeft();
}

ReportMailOutbox::~ReportMailOutbox() {
    // The program ends with mail still queued: it is said, and kept for the next start.
    Stop(QStringLiteral("the program exited"));
}

QString ReportMailOutbox::StoreFolder() {
    return ProgramFolder() + QStringLiteral("reportmail/");
}

void ReportMailOutbox::Send(const ReportMailMessage& mail, QObject* receiver, Done done) {
    m_waiting.push_back({mail, receiver, receiver != nullptr, std::move(done), keep(mail)});
    startNext();
}

QString ReportMailOutbox::keep(const ReportMailMessage& mail) {
    const QString folder = StoreFolder();
    QString error;
    if (QDir().mkpath(folder)) {
        // Named so that the names sort in the order the mails were queued, across runs too.
        const QString path = folder + QStringLiteral("%1-%2-%3.mail")
                                          .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QChar(u'0'))
                                          .arg(++m_kept, 6, 10, QChar(u'0'))
                                          .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        if (platform::writeFileAtomic(path, mail.ToStored(false), &error))
            return path;
    } else {
        error = QStringLiteral("cannot make the folder ") + folder;
    }
    // It still goes out; only an end of the program before the server takes it would lose it.
    WriteErrorLog(QStringLiteral("Report mail not kept on disk: ") + describe(mail) + QStringLiteral(": ") + error);
    return {};
}

void ReportMailOutbox::forget(const QString& file) {
    if (file.isEmpty())
        return;
    if (QFile::remove(file))
        platform::syncFolderOf(file);
    else if (QFileInfo::exists(file))
        WriteErrorLog(QStringLiteral("Report mail sent, but its kept copy cannot be removed: ") + file);
}

bool ReportMailOutbox::isBusy() const {
    return isSending() || !m_waiting.empty();
}

int ReportMailOutbox::CountFor(const QObject* receiver) const {
    int count = RunningFor(receiver) ? 1 : 0;
    for (const Entry& entry : m_waiting)
        if (entry.hasReceiver && entry.receiver == receiver)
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
            connect(m_sender.get(), &frmSendMail::messageTaken, this, &ReportMailOutbox::messageTaken,
                    Qt::QueuedConnection);
            connect(m_sender.get(), &frmSendMail::ended, this, &ReportMailOutbox::senderEnded, Qt::QueuedConnection);
        }
        entry.mail.SendWith(*m_sender);
        if (m_sender->SendStatus() == 0) {
            // Refused before any connection (no server, no recipient): the reason is known at once, and no
            // later start could send it as it stands.
            forget(entry.file);
            if (!entry.done) // one an earlier run left: nobody else says it
                WriteErrorLog(QStringLiteral("Report mail not sent: ") + describe(entry.mail) + QStringLiteral(": ") +
                              m_sender->ErrorMsg());
            answer(entry, false, m_sender->ErrorMsg());
            continue;
        }
        m_running = std::move(entry);
    }
    m_starting = false;
}

void ReportMailOutbox::messageTaken() {
    if (!m_running || m_running->taken || !m_sender || !m_sender->MessageTaken())
        return;
    // Delivered: the kept copy goes now, before QUIT's answer, so that no later start sends it again.
    m_running->taken = true;
    forget(m_running->file);
    answer(*m_running, true, QString());
}

void ReportMailOutbox::senderEnded() {
    if (!m_running || !m_sender || m_sender->SendStatus() != 0)
        return;
    const Entry entry = std::move(*m_running);
    m_running.reset();
    if (!entry.taken) {
        if (m_sender->MessageTaken()) {
            forget(entry.file);
            answer(entry, true, QString());
        } else {
            // Not taken: it stays kept, and the next start offers it again.
            answer(entry, false, m_sender->ErrorMsg());
        }
    }
    startNext();
}

QString ReportMailOutbox::ExitQuestion() const {
    QStringList sending;
    QStringList waiting;
    if (isSending())
        sending << describe(m_running->mail) +
                       (m_sender && m_sender->AwaitingDataReply() ? kMayHaveBeenDelivered : QString());
    for (const Entry& entry : m_waiting)
        waiting << describe(entry.mail);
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
    else if (queued == 0)
        head = QStringLiteral("A report mail is being sent:");
    else
        head = QStringLiteral("A report mail is being sent and %1 more %2 waiting:").arg(queued).arg(are);
    QStringList lines{head};
    lines << named(sending + waiting, kNamedInQuestion);
    lines << QString()
          << (running + queued == 1
                  ? QStringLiteral("Exit now and stop it? It is kept and offered again at the next start.")
                  : QStringLiteral("Exit now and stop them? They are kept and offered again at the next start."));
    return lines.join(u'\n');
}

int ReportMailOutbox::stopEntries(std::deque<Entry>& stopped, bool runningStopped, const QString& cause) {
    for (std::size_t i = 0; i < stopped.size(); ++i) {
        const Entry& entry = stopped[i];
        const QString kept = entry.file.isEmpty() ? QStringLiteral(".") : kKeptForNextStart;
        if (i == 0 && runningStopped && m_runningMayHaveBeenDelivered) {
            // The server had the whole message: a next start must not send it again without a word.
            QString error;
            if (!entry.file.isEmpty() && !platform::writeFileAtomic(entry.file, entry.mail.ToStored(true), &error))
                WriteErrorLog(QStringLiteral("Report mail kept on disk cannot be marked: ") + entry.file +
                              QStringLiteral(": ") + error);
            WriteErrorLog(QStringLiteral("Report mail may have been delivered: ") + describe(entry.mail) +
                          QStringLiteral(": ") + cause + QStringLiteral(" while the server's answer was awaited") +
                          kept);
        } else {
            WriteErrorLog(QStringLiteral("Report mail not sent: ") + describe(entry.mail) + QStringLiteral(": ") +
                          cause + QStringLiteral(" before it went out") + kept);
        }
    }
    for (const Entry& entry : stopped)
        answer(entry, false, QStringLiteral("not sent: ") + cause + u'.');
    return int(stopped.size());
}

int ReportMailOutbox::Stop(const QString& cause) {
    std::deque<Entry> stopped;
    const bool runningStopped = stopRunning(stopped);
    std::move(m_waiting.begin(), m_waiting.end(), std::back_inserter(stopped));
    m_waiting.clear();
    return stopEntries(stopped, runningStopped, cause);
}

int ReportMailOutbox::StopForEnd(const QString& cause) {
    ReportMailOutbox* outbox = existing();
    return outbox ? outbox->Stop(cause) : 0;
}

void ReportMailOutbox::EndWithTheProgram() {
    QCoreApplication* app = QCoreApplication::instance();
    auto* termination = new platform::TerminationSignal(app);
    // Nothing of this runs in the signal's handler: the bridge hands it to the event loop.
    connect(termination, &platform::TerminationSignal::received, app, [] {
        const int stopped = StopForEnd(QStringLiteral("the program was ended by SIGTERM"));
        WriteErrorLog(QStringLiteral("The program was ended by SIGTERM: %1 report mail(s) stopped.").arg(stopped));
        QCoreApplication::quit();
    });
    connect(app, &QCoreApplication::aboutToQuit, app, [] { StopForEnd(QStringLiteral("the program exited")); });
}

int ReportMailOutbox::StopFor(const QObject* receiver, const QString& cause) {
    std::deque<Entry> stopped;
    const bool runningStopped = RunningFor(receiver) && stopRunning(stopped);
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->hasReceiver && it->receiver == receiver) {
            stopped.push_back(std::move(*it));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    const int count = stopEntries(stopped, runningStopped, cause);
    startNext();
    return count;
}

bool ReportMailOutbox::stopRunning(std::deque<Entry>& stopped) {
    m_runningMayHaveBeenDelivered = false;
    if (!m_running)
        return false;
    Entry entry = std::move(*m_running);
    m_running.reset();
    const bool taken = entry.taken || (m_sender && m_sender->MessageTaken());
    m_runningMayHaveBeenDelivered = !taken && m_sender && m_sender->AwaitingDataReply();
    if (m_sender)
        m_sender->SendCancel();
    if (taken) {
        // Delivered; only QUIT's answer was awaited: nothing is said and nothing kept.
        if (!entry.taken) {
            forget(entry.file);
            answer(entry, true, QString());
        }
        return false;
    }
    stopped.push_front(std::move(entry));
    return true;
}

void ReportMailOutbox::findLeft() {
    const QDir folder(StoreFolder());
    const QStringList names = folder.entryList({QStringLiteral("*.mail")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        Left left;
        left.file = folder.filePath(name);
        QString error;
        const QFileInfo info(left.file);
        if (info.size() > ReportMailMessage::kMaxStoredBytes) {
            error = QStringLiteral("it is larger than %1 bytes").arg(ReportMailMessage::kMaxStoredBytes);
        } else if (const std::optional<QByteArray> bytes = platform::readFileBytes(left.file, &error)) {
            left.mail = ReportMailMessage::FromStored(*bytes, &left.mayHaveBeenDelivered, &error);
        }
        if (!left.mail) {
            // Left where it is: nothing of ours is deleted unread.
            WriteErrorLog(QStringLiteral("Report mail kept on disk cannot be read: ") + left.file +
                          QStringLiteral(": ") + error);
            continue;
        }
        m_left.push_back(std::move(left));
    }
}

QStringList ReportMailOutbox::LeftReports() const {
    QStringList reports;
    for (const Left& left : m_left)
        reports << describe(*left.mail) + (left.mayHaveBeenDelivered ? kMayHaveBeenDelivered : QString());
    return reports;
}

void ReportMailOutbox::SendLeft() {
    std::vector<Left> left;
    left.swap(m_left);
    for (Left& mail : left)
        m_waiting.push_back({std::move(*mail.mail), nullptr, false, {}, mail.file});
    startNext();
}

void ReportMailOutbox::DropLeft() {
    std::vector<Left> left;
    left.swap(m_left);
    for (const Left& mail : left) {
        forget(mail.file);
        WriteErrorLog(QStringLiteral("Report mail dropped: ") + describe(*mail.mail) +
                      QStringLiteral(": it was not sent before the program last ended."));
    }
}

void ReportMailOutbox::OfferLeft(const QString& title) {
    ReportMailOutbox& outbox = instance();
    const QStringList left = outbox.LeftReports();
    if (left.isEmpty())
        return;
    const bool one = left.size() == 1;
    QStringList lines{
        one ? QStringLiteral("A report mail was not sent before the program last ended:")
            : QStringLiteral("%1 report mails were not sent before the program last ended:").arg(left.size())};
    lines << named(left, kNamedInQuestion);
    lines << QString()
          << (one ? QStringLiteral("Send it now? No drops it.") : QStringLiteral("Send them now? No drops them."));
    using namespace platform;
    const int answer = messageBox(lines.join(u'\n'), vbYesNo + vbQuestion + vbDefaultButton1, title);
    // A box closed without an answer leaves them kept for the next start.
    if (answer == vbYes)
        outbox.SendLeft();
    else if (answer == vbNo)
        outbox.DropLeft();
}

} // namespace vl
