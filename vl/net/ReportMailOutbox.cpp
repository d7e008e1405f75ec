#include "vl/net/ReportMailOutbox.h"

#include "platform/MessageBox.h"
#include "platform/SaveFile.h"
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
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vl {

namespace {

QPointer<ReportMailOutbox>& theOutbox() {
    static QPointer<ReportMailOutbox> outbox;
    return outbox;
}

const QString kKeptForNextStart = QStringLiteral("; it is kept and offered again at the next start.");
const QString kMailSuffix = QStringLiteral(".mail");
// A kept mail whose end of data has gone out: the server may have it.
const QString kMarkedSuffix = QStringLiteral(".maybe-delivered.mail");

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
const QString kAskedAtNextStart =
    QStringLiteral("; it is kept, and the next start asks whether to send it again or drop it.");

using Refusal = ReportMailMessage::Refusal;

// A 552 to RCPT TO means too many recipients: a refusal for now (RFC 5321, 4.5.3.1.10).
bool isForGood(const frmSendMail::RefusedRecipient& refused) {
    return refused.code >= 500 && refused.code != 552;
}

// The refusals for good among the server's answers to this try of `sender`'s.
QList<Refusal> refusalsOf(const frmSendMail& sender) {
    QList<Refusal> refusals;
    if (sender.RefusalCode() >= 500)
        refusals.append({QString(), sender.RefusalAnswered(), sender.RefusalReply()});
    for (const frmSendMail::RefusedRecipient& refused : sender.RefusedRecipients())
        if (isForGood(refused))
            refusals.append({refused.address, QStringLiteral("RCPT TO"), refused.reply});
    return refusals;
}

QString refusedText(const Refusal& refusal) {
    if (!refusal.recipient.isEmpty())
        return QStringLiteral("refused for ") + refusal.recipient + QStringLiteral(": ") + refusal.reply;
    if (refusal.answered.isEmpty())
        return QStringLiteral("refused: ") + refusal.reply;
    return QStringLiteral("refused at ") + refusal.answered + QStringLiteral(": ") + refusal.reply;
}

// What the server answered this try of `sender`'s, in words: every refusal and whom the mail reached.
QString outcomeText(const frmSendMail& sender) {
    QStringList parts;
    if (sender.RefusalCode() != 0)
        parts << refusedText({QString(), sender.RefusalAnswered(), sender.RefusalReply()});
    for (const frmSendMail::RefusedRecipient& refused : sender.RefusedRecipients()) {
        if (isForGood(refused))
            parts << refusedText({refused.address, QString(), refused.reply});
        else
            parts << QStringLiteral("refused for now for ") + refused.address + QStringLiteral(": ") + refused.reply;
    }
    if (sender.MessageTaken())
        parts << QStringLiteral("delivered to ") + sender.AcceptedRecipients().join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

// Why a kept mail was refused for good at its last try, whom it reached, and whom else it has not: a recipient
// refused for now beside one refused for good has no refusal kept, but is sent to again too.
QStringList refusalParts(const ReportMailMessage& mail) {
    QStringList parts;
    QStringList undelivered = mail.Undelivered();
    for (const Refusal& refusal : mail.refusals) {
        parts << refusedText(refusal);
        if (refusal.recipient.isEmpty())
            undelivered.clear(); // the whole mail was refused: its words stand for every recipient
        undelivered.removeAll(refusal.recipient);
    }
    if (!mail.deliveredTo.isEmpty())
        parts << QStringLiteral("delivered to ") + mail.deliveredTo.join(QStringLiteral(", "));
    if (!undelivered.isEmpty())
        parts << QStringLiteral("not delivered to ") + undelivered.join(QStringLiteral(", "));
    return parts;
}

// A kept mail as the next start names it among those not sent: whom it reached already, and whom not.
QString describeLeft(const ReportMailMessage& mail) {
    QString name = ReportMailOutbox::describe(mail);
    if (!mail.deliveredTo.isEmpty())
        name += QStringLiteral(" (delivered to ") + mail.deliveredTo.join(QStringLiteral(", ")) +
                QStringLiteral("; not to ") + mail.Undelivered().join(QStringLiteral(", ")) + u')';
    return name;
}

QString capitalized(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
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
    Entry entry;
    entry.mail = mail;
    // Chosen once: every try of it, at this start or a later one, goes with the same.
    if (entry.mail.messageId.isEmpty())
        entry.mail.messageId = frmSendMail::NewMessageId(mail.fromAddress);
    entry.receiver = receiver;
    entry.hasReceiver = receiver != nullptr;
    entry.done = std::move(done);
    keep(entry);
    m_waiting.push_back(std::move(entry));
    startNext();
}

void ReportMailOutbox::keep(Entry& entry) {
    const QString folder = StoreFolder();
    QString error;
    if (const std::optional<QByteArray> stored = entry.mail.ToStored(&error)) {
        if (QDir().mkpath(folder)) {
            // Named so that the names sort in the order the mails were queued, across runs too.
            const QString path = folder +
                                 QStringLiteral("%1-%2-%3")
                                     .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QChar(u'0'))
                                     .arg(++m_kept, 6, 10, QChar(u'0'))
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')) +
                                 kMailSuffix;
            // Held from before its name appears: no other copy of the program can take it up meanwhile.
            entry.claim = platform::FileClaim::write(path, *stored, &error);
            if (entry.claim.isClaimed()) {
                entry.file = path;
                return;
            }
            error = QStringLiteral("it cannot be written to ") + folder + QStringLiteral(": ") + error;
        } else {
            error = QStringLiteral("the folder ") + folder + QStringLiteral(" cannot be made");
        }
    }
    // It still goes out; only an end of the program before the server takes it would lose it, and every word
    // about it says so.
    entry.notKept = error;
    WriteErrorLog(QStringLiteral("Report mail not kept on disk: ") + describe(entry.mail) + QStringLiteral(": ") +
                  error);
}

QString ReportMailOutbox::MarkedName(const QString& file) {
    if (file.endsWith(kMarkedSuffix) || !file.endsWith(kMailSuffix))
        return file;
    return file.left(file.size() - kMailSuffix.size()) + kMarkedSuffix;
}

QString ReportMailOutbox::markRunning() {
    if (!m_running || m_running->file.isEmpty())
        return {};
    const QString marked = MarkedName(m_running->file);
    if (marked == m_running->file)
        return {};
    // A rename: it needs no room on a full disk, and the lock stays on the file.
    if (::rename(QFile::encodeName(m_running->file).constData(), QFile::encodeName(marked).constData()) == 0 &&
        platform::syncFolderOf(marked)) {
        m_running->file = marked;
        m_running->markedNow = true;
        return {};
    }
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    if (QFileInfo::exists(marked))
        m_running->file = marked; // renamed, its folder not synced: it goes no further now either
    return QStringLiteral("Report mail kept on disk cannot be marked as on its way: ") + m_running->file +
           QStringLiteral(": ") + why + QStringLiteral("; it is not sent now, so that it never goes twice.");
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
            m_sender->setBeforeEndOfData([this] { return markRunning(); });
            // Queued: the next mail starts after the socket's handler that ended this one has returned.
            connect(m_sender.get(), &frmSendMail::messageTaken, this, &ReportMailOutbox::messageTaken,
                    Qt::QueuedConnection);
            connect(m_sender.get(), &frmSendMail::ended, this, &ReportMailOutbox::senderEnded, Qt::QueuedConnection);
        }
        entry.mail.WithPasswordOfNow().SendWith(*m_sender);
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
    delivered(*m_running);
}

// Done now, before QUIT's answer, so that no later start sends it again to those who have it.
void ReportMailOutbox::delivered(Entry& entry) {
    entry.taken = true;
    if (m_sender->RefusedRecipients().isEmpty()) {
        forget(entry.file);
        answer(entry, true, QString());
        return;
    }
    // Kept for the refused recipients alone, with the server's words, until the user's word at the next start.
    const QString said = outcomeText(*m_sender);
    entry.mail.deliveredTo << m_sender->AcceptedRecipients();
    entry.mail.refusals = refusalsOf(*m_sender);
    QString kept = keptText(entry);
    if (!entry.file.isEmpty()) {
        if (rewriteKept(entry)) {
            unmark(entry);
            kept = entry.mail.refusals.isEmpty() ? kKeptForNextStart : kAskedAtNextStart;
        } else {
            // Kept as it was, it would go again to those who have it.
            forget(entry.file);
            kept = QStringLiteral("; its kept copy cannot be updated, so it is dropped: it must not go twice.");
        }
    }
    WriteErrorLog(QStringLiteral("Report mail sent in part: ") + describe(entry.mail) + QStringLiteral(": ") + said +
                  kept);
    answer(entry, true, capitalized(said + kept));
}

void ReportMailOutbox::notDelivered(Entry& entry) {
    if (entry.file.isEmpty())
        return;
    const QList<Refusal> refusals = refusalsOf(*m_sender);
    if (refusals != entry.mail.refusals) {
        entry.mail.refusals = refusals;
        rewriteKept(entry);
    }
    // A refusal of the end of the data: the server does not hold the mail.
    if (m_sender->RefusalCode() != 0 && m_sender->RefusalStep() == frmSendMail::StepMessage)
        unmark(entry);
    if (!refusals.isEmpty())
        WriteErrorLog(QStringLiteral("Report mail refused for good: ") + describe(entry.mail) + QStringLiteral(": ") +
                      outcomeText(*m_sender) + kAskedAtNextStart);
}

bool ReportMailOutbox::rewriteKept(Entry& entry) {
    QString error;
    if (const std::optional<QByteArray> stored = entry.mail.ToStored(&error)) {
        // A new file in its place, held before its name appears; the old one's hold goes with it.
        platform::FileClaim claim = platform::FileClaim::write(entry.file, *stored, &error);
        if (claim.isClaimed()) {
            entry.claim = std::move(claim);
            return true;
        }
    }
    WriteErrorLog(QStringLiteral("Report mail kept on disk cannot be updated: ") + entry.file + QStringLiteral(": ") +
                  error);
    return false;
}

void ReportMailOutbox::unmark(Entry& entry) {
    if (!entry.markedNow || !entry.file.endsWith(kMarkedSuffix))
        return;
    const QString unmarked = entry.file.left(entry.file.size() - kMarkedSuffix.size()) + kMailSuffix;
    // Linux's rename would replace a file of that name.
    if (QFileInfo::exists(unmarked))
        return;
    // When it fails, the mail stays marked: the next start says it may have been delivered, which loses nothing.
    if (::rename(QFile::encodeName(entry.file).constData(), QFile::encodeName(unmarked).constData()) == 0) {
        entry.file = unmarked;
        entry.markedNow = false;
        platform::syncFolderOf(unmarked);
    }
}

void ReportMailOutbox::senderEnded() {
    if (!m_running || !m_sender || m_sender->SendStatus() != 0)
        return;
    Entry entry = std::move(*m_running);
    m_running.reset();
    if (!entry.taken) {
        if (m_sender->MessageTaken()) {
            delivered(entry);
        } else if (!entry.notKept.isEmpty()) {
            // Nothing keeps it for another try.
            const QString lost = keptText(entry);
            WriteErrorLog(QStringLiteral("Report mail not sent: ") + describe(entry.mail) + QStringLiteral(": ") +
                          m_sender->ErrorMsg() + lost);
            answer(entry, false, m_sender->ErrorMsg() + lost);
        } else {
            // Not taken: it stays kept, and the next start offers it again.
            notDelivered(entry);
            answer(entry, false, m_sender->ErrorMsg());
        }
    }
    startNext();
}

QString ReportMailOutbox::ExitQuestion() const {
    std::vector<const Entry*> entries;
    if (isSending())
        entries.push_back(&*m_running);
    for (const Entry& entry : m_waiting)
        entries.push_back(&entry);
    if (entries.empty())
        return {};
    const qsizetype running = isSending() ? 1 : 0;
    const qsizetype queued = qsizetype(m_waiting.size());
    const bool one = entries.size() == 1;
    QStringList names;
    QStringList notKept; // why, of each one not kept
    for (const Entry* entry : entries) {
        QString name = describe(entry->mail);
        if (m_running && entry == &*m_running && m_sender && m_sender->AwaitingDataReply())
            name += kMayHaveBeenDelivered;
        if (!entry->notKept.isEmpty()) {
            notKept << entry->notKept;
            if (!one) // one alone is said in the question
                name += QStringLiteral(" (not kept: ") + entry->notKept + u')';
        }
        names << name;
    }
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
    QString question;
    if (notKept.isEmpty())
        question = one ? QStringLiteral("Exit now and stop it? It is kept and offered again at the next start.")
                       : QStringLiteral("Exit now and stop them? They are kept and offered again at the next start.");
    else if (one)
        question = QStringLiteral("Exit now and stop it? It is not kept: ") + notKept.front() +
                   QStringLiteral("; it will be lost if you exit now.");
    else if (notKept.size() == names.size())
        question = QStringLiteral("Exit now and stop them? They are not kept; they will be lost if you exit now.");
    else
        question = QStringLiteral("Exit now and stop them? Those not kept will be lost if you exit now; the others "
                                  "are kept and offered again at the next start.");
    QStringList lines{head};
    lines << named(names, kNamedInQuestion) << QString() << question;
    return lines.join(u'\n');
}

int ReportMailOutbox::stopEntries(std::deque<Entry>& stopped, bool runningStopped, const QString& cause) {
    for (std::size_t i = 0; i < stopped.size(); ++i) {
        const Entry& entry = stopped[i];
        // The server had the whole message: its kept copy was marked before the end of its data went out, so
        // that a next start does not send it again without a word.
        if (i == 0 && runningStopped && m_runningMayHaveBeenDelivered)
            WriteErrorLog(QStringLiteral("Report mail may have been delivered: ") + describe(entry.mail) +
                          QStringLiteral(": ") + cause + QStringLiteral(" while the server's answer was awaited") +
                          keptText(entry));
        else
            WriteErrorLog(QStringLiteral("Report mail not sent: ") + describe(entry.mail) + QStringLiteral(": ") +
                          cause + QStringLiteral(" before it went out") + keptText(entry));
    }
    for (const Entry& entry : stopped)
        answer(entry, false,
               QStringLiteral("not sent: ") + cause +
                   (entry.notKept.isEmpty() ? QStringLiteral(".") : keptText(entry)));
    return int(stopped.size());
}

QString ReportMailOutbox::keptText(const Entry& entry) {
    if (!entry.notKept.isEmpty())
        return QStringLiteral("; it is not kept: ") + entry.notKept + QStringLiteral(", so it is lost.");
    return entry.file.isEmpty() ? QStringLiteral(".") : kKeptForNextStart;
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
        // Delivered; only QUIT's answer was awaited: nothing is kept but for the recipients refused.
        if (!entry.taken)
            delivered(entry);
        return false;
    }
    stopped.push_front(std::move(entry));
    return true;
}

void ReportMailOutbox::findLeft() {
    // A kept file's update stopped between its new copy and the rename leaves the copy, password and all; no
    // other sweep looks here.
    for (const QString& removed :
         platform::removeSaveLeftovers(StoreFolder(), [](const QString& name) { return name.endsWith(kMailSuffix); }))
        WriteErrorLog(QStringLiteral("Start-up: removed ") + removed +
                      QStringLiteral(", left by a save of a kept report mail that was stopped"));
    const QDir folder(StoreFolder());
    const QStringList names =
        folder.entryList({QStringLiteral("*") + kMailSuffix}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        Left left;
        left.file = folder.filePath(name);
        platform::FileClaim::Outcome outcome = platform::FileClaim::Outcome::Failed;
        QString error;
        left.claim = platform::FileClaim::claim(left.file, &outcome, &error);
        // Another copy of the program holds it (queued there, or found left there first), or it went meanwhile.
        if (outcome == platform::FileClaim::Outcome::HeldElsewhere || outcome == platform::FileClaim::Outcome::Gone)
            continue;
        const QFileInfo info(left.file);
        if (!left.claim.isClaimed()) {
            error = QStringLiteral("it cannot be opened (") + error + u')';
        } else if (info.isSymLink() || !info.isFile()) {
            error = QStringLiteral("it is no file of ours");
        } else if (info.size() > ReportMailMessage::kMaxStoredBytes) {
            error = QStringLiteral("it is larger than %1 bytes").arg(ReportMailMessage::kMaxStoredBytes);
        } else if (const std::optional<QByteArray> bytes = platform::readFileBytes(left.file, &error)) {
            left.mail = ReportMailMessage::FromStored(*bytes, &left.mayHaveBeenDelivered, &error);
            left.mayHaveBeenDelivered = left.mayHaveBeenDelivered || name.endsWith(kMarkedSuffix);
        }
        // Named at the start with why; removed only by the user's No.
        if (!left.mail)
            left.unreadable = error.isEmpty() ? QStringLiteral("it cannot be read") : error;
        m_left.push_back(std::move(left));
    }
}

QStringList ReportMailOutbox::LeftReports() const {
    QStringList reports;
    for (const Left& left : m_left)
        if (left.mail && left.mail->refusals.isEmpty())
            reports << describeLeft(*left.mail) + (left.mayHaveBeenDelivered ? kMayHaveBeenDelivered : QString());
    return reports;
}

QStringList ReportMailOutbox::RefusedLeft() const {
    QStringList reports;
    for (const Left& left : m_left)
        if (left.mail && !left.mail->refusals.isEmpty())
            // One line for each refusal, under the mail's name: a server's words are long.
            reports << describe(*left.mail) + (left.mayHaveBeenDelivered ? kMayHaveBeenDelivered : QString()) +
                           QStringLiteral(":\n  ") + refusalParts(*left.mail).join(QStringLiteral("\n  "));
    return reports;
}

QStringList ReportMailOutbox::UnreadableLeft() const {
    QStringList files;
    for (const Left& left : m_left)
        if (!left.mail)
            files << left.file + QStringLiteral(": ") + left.unreadable;
    return files;
}

void ReportMailOutbox::SendLeft() {
    std::vector<Left> left;
    left.swap(m_left);
    for (Left& mail : left) {
        if (!mail.mail) {
            m_left.push_back(std::move(mail)); // kept, and named again at the next start
            continue;
        }
        Entry entry;
        entry.mail = std::move(*mail.mail);
        entry.file = mail.file;
        entry.claim = std::move(mail.claim);
        m_waiting.push_back(std::move(entry));
    }
    startNext();
}

void ReportMailOutbox::DropLeft() {
    std::vector<Left> left;
    left.swap(m_left);
    for (const Left& mail : left) {
        if (!QFile::remove(mail.file) && QFileInfo::exists(mail.file)) {
            WriteErrorLog(QStringLiteral("Report mail kept on disk cannot be removed: ") + mail.file);
            continue;
        }
        platform::syncFolderOf(mail.file);
        if (mail.mail && !mail.mail->refusals.isEmpty())
            WriteErrorLog(QStringLiteral("Report mail dropped: ") + describe(*mail.mail) +
                          QStringLiteral(": it was refused by the mail server: ") +
                          refusalParts(*mail.mail).join(QStringLiteral("; ")) + u'.');
        else if (mail.mail)
            WriteErrorLog(QStringLiteral("Report mail dropped: ") + describe(*mail.mail) +
                          QStringLiteral(": it was not sent before the program last ended."));
        else
            WriteErrorLog(QStringLiteral("Report mail dropped: ") + mail.file + QStringLiteral(": ") + mail.unreadable +
                          u'.');
    }
}

void ReportMailOutbox::OfferLeft(const QString& title) {
    ReportMailOutbox& outbox = instance();
    const QStringList left = outbox.LeftReports();
    const QStringList refused = outbox.RefusedLeft();
    const QStringList unreadable = outbox.UnreadableLeft();
    if (left.isEmpty() && refused.isEmpty() && unreadable.isEmpty())
        return;
    QStringList lines;
    if (!left.isEmpty()) {
        lines
            << (left.size() == 1
                    ? QStringLiteral("A report mail was not sent before the program last ended:")
                    : QStringLiteral("%1 report mails were not sent before the program last ended:").arg(left.size()));
        lines << named(left, kNamedInQuestion);
    }
    if (!refused.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << (refused.size() == 1
                      ? QStringLiteral("A report mail was refused by the mail server:")
                      : QStringLiteral("%1 report mails were refused by the mail server:").arg(refused.size()));
        lines << named(refused, kNamedInQuestion);
    }
    if (!unreadable.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << (unreadable.size() == 1
                      ? QStringLiteral("A kept report mail cannot be read, so it cannot be sent:")
                      : QStringLiteral("%1 kept report mails cannot be read, so they cannot be sent:")
                            .arg(unreadable.size()));
        lines << named(unreadable, kNamedInQuestion);
    }
    const bool one = left.size() + refused.size() + unreadable.size() == 1;
    lines << QString();
    if (unreadable.isEmpty() && left.isEmpty())
        lines << (one ? QStringLiteral("Send it again now? No drops it.")
                      : QStringLiteral("Send them again now? No drops them."));
    else if (unreadable.isEmpty())
        lines << (one ? QStringLiteral("Send it now? No drops it.") : QStringLiteral("Send them now? No drops them."));
    else if (left.isEmpty() && refused.isEmpty())
        lines << (one ? QStringLiteral("Keep it for the next start? No drops it.")
                      : QStringLiteral("Keep them for the next start? No drops them."));
    else
        lines << QStringLiteral("Send those that can be sent now, keeping those that cannot be read for the next "
                                "start? No drops them all.");
    using namespace platform;
    // Only No drops them: a box closed (its close box, Esc) or not answered keeps them for the next start.
    const int answer = messageBox(lines.join(u'\n'), vbYesNo + vbQuestion + vbDefaultButton1 + vbCloseKeeps, title);
    if (answer == vbYes)
        outbox.SendLeft();
    else if (answer == vbNo)
        outbox.DropLeft();
}

} // namespace vl
