#include "lumora/engine/Pop3Session.h"

#include "lumora/engine/Accounts.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MessageParser.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StoreIO.h"

#include "platform/ByteReader.h"
#include "platform/Digest.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QStorageInfo>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace lumora {

namespace {

const QString kTitle = QStringLiteral("Lumora Email");
// The origin code of the receive the program starts by itself at start-up.
constexpr int kStartupOrigin = 4;
// Messages asked for ahead of the one being received, from a server that takes commands ahead of its replies:
// enough that it always has the next one on its way while one is filed.
constexpr int kMessagesAhead = 3;

QString text(QByteArrayView bytes) {
    return platform::text::decode(bytes);
}

QByteArray recordBytes(QByteArrayView id) {
    QByteArray record(kDownloadedRecordBytes, '\0');
    std::memcpy(record.data(), id.data(), size_t(id.size()));
    return record;
}

// The unique id of the downloaded record that `r` reads next (empty when the record is cut short).
QByteArray readRecordId(platform::ByteReader& r) {
    QByteArray id = r.bytes(kDownloadedRecordBytes);
    const qsizetype end = id.indexOf('\0');
    id.truncate(end < 0 || end > kMaxUniqueIdChars ? kMaxUniqueIdChars : end);
    return id;
}

QByteArray countBytes(std::int32_t n) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<std::int32_t>(n, bytes.data());
    return bytes;
}

// The leading decimal digits of `text`, saturated at the int32 maximum; -1 when there are none.
std::int32_t leadingNumber(QByteArrayView text) {
    qint64 value = -1;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = qMin<qint64>((value < 0 ? 0 : value) * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
    }
    return std::int32_t(value);
}

// What a session's command may carry: no line ends or zero bytes, which would end the command early.
bool fitsCommand(const QByteArray& bytes) {
    return !bytes.contains('\r') && !bytes.contains('\n') && !bytes.contains('\0');
}

// The files the parser wrote for a message that is not stored belong to nothing: they go.
void removePartFiles(MimePart* root) {
    std::vector<MimePart*> stack;
    if (root)
        stack.push_back(root);
    while (!stack.empty()) {
        MimePart* part = stack.back();
        stack.pop_back();
        if (!part->fileName.isEmpty() && !part->folder.isEmpty())
            QFile::remove(QString(part->folder).replace(u'\\', u'/') + part->fileName);
        for (const auto& child : part->children)
            stack.push_back(child.get());
    }
}

} // namespace

QString Pop3_DownloadedFilePath(const QString& programFolder, std::int32_t pairId) {
    if (pairId == 0)
        return programFolder + QStringLiteral("/AlreadyDownloaded.dat");
    return programFolder + QStringLiteral("/AlreadyDownloaded%1.dat").arg(pairId);
}

QSet<QByteArray> Pop3_LoadDownloaded(const QString& programFolder, std::int32_t pairId) {
    QSet<QByteArray> ids;
    QFile file(Pop3_DownloadedFilePath(programFolder, pairId));
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    platform::ByteReader head(file.read(4));
    std::int32_t n = head.i32();
    if (!head.ok())
        return ids;
    n = std::int32_t(
        qBound<qint64>(0, qint64(n), qMin<qint64>(kMaxDownloadedRecords, (file.size() - 4) / kDownloadedRecordBytes)));
    platform::ByteReader records(file.read(qint64(n) * kDownloadedRecordBytes));
    while (records.remaining() >= kDownloadedRecordBytes) {
        QByteArray id = readRecordId(records);
        if (!id.isEmpty())
            ids.insert(std::move(id));
    }
    return ids;
}

bool Pop3_RecordDownloaded(const QString& programFolder, std::int32_t pairId, QByteArrayView uniqueId) {
    return Pop3_RecordDownloaded(programFolder, pairId, QList<QByteArray>{uniqueId.toByteArray()});
}

bool Pop3_RecordDownloaded(const QString& programFolder, std::int32_t pairId, const QList<QByteArray>& uniqueIds) {
    if (uniqueIds.isEmpty())
        return true;
    QByteArray added;
    for (const QByteArray& uniqueId : uniqueIds) {
        if (uniqueId.isEmpty() || uniqueId.size() > kMaxUniqueIdChars || uniqueId.contains('\0'))
            return false;
        added += recordBytes(uniqueId);
    }
    const qint64 k = uniqueIds.size();
    const QString path = Pop3_DownloadedFilePath(programFolder, pairId);
    QFile file(path);
    if (file.open(QIODevice::ReadWrite)) {
        platform::ByteReader head(file.read(4));
        const std::int32_t read = head.i32();
        const std::int32_t n = head.ok() ? read : -1;
        if (n >= 0 && n + k <= kMaxDownloadedRecords && file.size() >= 4 + qint64(n) * kDownloadedRecordBytes) {
            // The records first, the count last: cut short, the file still holds every id it held.
            // Each durable before the next step, and the count before the caller lets go of what else
            // remembers the ids (the ids being stored).
            const bool ok = file.seek(4 + qint64(n) * kDownloadedRecordBytes) && file.write(added) == added.size() &&
                            file.flush() && platform::syncFile(file) && file.seek(0) &&
                            file.write(countBytes(std::int32_t(n + k))) == 4 && file.flush() &&
                            platform::syncFile(file);
            return ok;
        }
        if (n >= 0 && n + k > kMaxDownloadedRecords)
            return false;
        file.close();
    }
    // Missing or damaged: written anew with the ids that can be read and the new ones.
    QSet<QByteArray> ids = Pop3_LoadDownloaded(programFolder, pairId);
    QByteArray bytes = countBytes(std::int32_t(ids.size() + k));
    for (const QByteArray& id : std::as_const(ids))
        bytes += recordBytes(id);
    bytes += added;
    return saveStore(path, bytes);
}

QString Pop3_PendingFilePath(const QString& programFolder, std::int32_t pairId) {
    QString path = Pop3_DownloadedFilePath(programFolder, pairId);
    path.chop(4); // ".dat"
    return path + QStringLiteral(".pending");
}

namespace {

// Pending file: int32 count, then per message its unique id (as in the downloaded record), the email id
// and the folder file's name (int32 length, UTF-8 bytes). Then the digests: the tag "SHA2" and per message the
// 32 bytes of its record's SHA-256 (zeros when not known). A file written before the digests were kept ends after
// the entries, whose messages are then found by their ids alone; a reader of then stops after the entries.
constexpr std::int32_t kMaxPendingPathBytes = 4096;
constexpr qint64 kMaxPendingBytes = 16 << 20;
constexpr char kPendingDigestsTag[] = "SHA2";
constexpr qsizetype kDigestBytes = 32;

QByteArray pendingBytes(const QList<Pop3PendingEntry>& entries) {
    QByteArray bytes = countBytes(std::int32_t(entries.size()));
    for (const Pop3PendingEntry& e : entries) {
        const QByteArray path = e.boxPathBytes.isEmpty() ? e.place.boxPath.toUtf8() : e.boxPathBytes;
        bytes += recordBytes(e.id);
        bytes += countBytes(e.place.emailId);
        bytes += countBytes(std::int32_t(path.size()));
        bytes += path;
    }
    bytes += kPendingDigestsTag;
    for (const Pop3PendingEntry& e : entries)
        bytes += e.place.digest.size() == kDigestBytes ? e.place.digest : QByteArray(kDigestBytes, '\0');
    return bytes;
}

// Whether the folder file at `path` holds the email an entry names: an icon of `emailId` in its index, live or
// deleted there since (moved on or thrown away), which it could only be once it was stored; with a digest, the
// record of that icon must be the one the entry names, for the id may since have been given to other mail.
bool pendingStoredIn(const QString& path, std::int32_t emailId, const QByteArray& digest) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    platform::ByteReader head(file.read(4));
    const qint64 indexOffset = head.i32();
    if (!head.ok() || indexOffset < 4 || !file.seek(indexOffset + 4))
        return false;
    platform::ByteReader owner(file.read(4));
    const std::int32_t ownerId = owner.i32();
    if (!owner.ok())
        return false;
    Mailbox box;
    if (Mailbox_ReadIndex(box, path, ownerId) != IndexRead::Read)
        return false;
    if (digest.isEmpty() || digest == QByteArray(kDigestBytes, '\0'))
        return Mailbox_FindLastById(box, emailId) >= 0;
    for (const MailboxIcon& icon : box.icons) {
        if (icon.id != emailId || icon.recordOffset < 4 || icon.recordSize < 0 ||
            qint64(icon.recordOffset) + icon.recordSize > box.indexOffset || !file.seek(icon.recordOffset))
            continue;
        if (platform::sha256(file.read(icon.recordSize)) == digest)
            return true;
    }
    return false;
}

} // namespace

QList<Pop3PendingEntry> Pop3_LoadPending(const QString& programFolder, std::int32_t pairId) {
    QFile file(Pop3_PendingFilePath(programFolder, pairId));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(kMaxPendingBytes) : QByteArray();
    QList<Pop3PendingEntry> entries;
    platform::ByteReader r(bytes);
    const std::int32_t n = r.i32();
    for (std::int32_t i = 0; i < n && r.ok(); ++i) {
        Pop3PendingEntry e;
        e.id = readRecordId(r);
        e.place.emailId = r.i32();
        const std::int32_t length = r.i32();
        if (!r.ok() || length < 0 || length > kMaxPendingPathBytes)
            break;
        e.boxPathBytes = r.bytes(length);
        if (!r.ok())
            break;
        e.place.boxPath = QString::fromUtf8(e.boxPathBytes);
        entries.append(e);
    }
    if (entries.size() == n && r.remaining() >= 4 + n * kDigestBytes && r.bytes(4) == kPendingDigestsTag) {
        for (Pop3PendingEntry& e : entries)
            e.place.digest = r.bytes(kDigestBytes);
    }
    return entries;
}

bool Pop3_SettlePending(const QString& programFolder, std::int32_t pairId) {
    const QString pendingPath = Pop3_PendingFilePath(programFolder, pairId);
    if (!QFile::exists(pendingPath))
        return true;
    // A damaged file names nothing for sure: its messages are fetched again, as before it existed.
    const QList<Pop3PendingEntry> entries = Pop3_LoadPending(programFolder, pairId);
    QSet<QByteArray> recorded = Pop3_LoadDownloaded(programFolder, pairId);
    QList<QByteArray> stored;
    for (const Pop3PendingEntry& e : entries) {
        if (e.id.isEmpty() || e.place.boxPath.isEmpty() || recorded.contains(e.id) ||
            !pendingStoredIn(e.place.boxPath, e.place.emailId, e.place.digest))
            continue;
        stored.append(e.id);
        recorded.insert(e.id);
    }
    // Recorded in one step: the disk is waited for twice, however many the file names.
    if (!Pop3_RecordDownloaded(programFolder, pairId, stored))
        return false;
    return QFile::remove(pendingPath) || !QFile::exists(pendingPath);
}

QByteArray Pop3_UniqueIdFromReply(QByteArrayView line) {
    const qsizetype first = line.indexOf(' ');
    if (first < 0)
        return {};
    const qsizetype second = line.indexOf(' ', first + 1);
    if (second < 0)
        return {};
    const QByteArrayView id = line.sliced(second + 1);
    if (id.isEmpty() || id.size() > kMaxUniqueIdChars || id.contains('\0'))
        return {};
    return id.toByteArray();
}

std::int32_t Pop3_ParseStatCount(QByteArrayView line) {
    if (line.size() < 5)
        return -1;
    return leadingNumber(line.sliced(4));
}

std::int32_t Pop3_ParseListSizeK(QByteArrayView line) {
    if (line.size() < 5)
        return 0;
    const qsizetype blank = line.indexOf(' ', 4);
    if (blank < 0)
        return 0;
    const std::int32_t bytes = leadingNumber(line.sliced(blank + 1));
    return bytes < 0 ? 0 : bytes / 1024;
}

namespace {

// Whether the failure to write `path` came from a full disk: an error that names no cause, on a volume with no
// room left, still says why.
bool noRoomFor(const QString& path, bool noRoom) {
    if (noRoom)
        return true;
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    return volume.isValid() && volume.bytesAvailable() == 0;
}

} // namespace

QString Pop3_StoreFailureText(const QString& path, bool noRoom) {
    const QFileInfo file(path);
    if (!noRoomFor(path, noRoom))
        return QStringLiteral("Couldn't save:\n\n    %1").arg(QDir::toNativeSeparators(path));
    const QString folder = file.suffix() == u"box" ? file.completeBaseName() : file.absoluteDir().dirName();
    return QStringLiteral(
               "The disk is full, so the email could not be written whole into the folder \"%1\":\n\n    %2\n\n"
               "It stays on the server. Please make room on the disk and receive again.")
        .arg(folder, QDir::toNativeSeparators(path));
}

QString Pop3_RecordFailureText(const QString& path, bool noRoom, UnrecordedMail mail) {
    noRoom = noRoomFor(path, noRoom);
    const QString head = noRoom ? QStringLiteral("The disk is full, so the record of the emails already downloaded "
                                                 "could not be written:")
                                : QStringLiteral("The record of the emails already downloaded could not be written:");
    QString fate;
    switch (mail) {
    case UnrecordedMail::DeletedOnServer:
        fate = QStringLiteral("The emails received are stored whole in their folders and were deleted on the server; "
                              "they will not be downloaded again.");
        break;
    case UnrecordedMail::LeftOnServer:
        fate = QStringLiteral("The emails received are stored whole in their folders and stay on the server; they "
                              "will not be downloaded again.");
        break;
    case UnrecordedMail::DeletedNextTime:
        fate = QStringLiteral("The emails received are stored whole in their folders; they will be deleted on the "
                              "server next time, not downloaded again.");
        break;
    }
    QString text = QStringLiteral("%1\n\n    %2\n\n%3").arg(head, QDir::toNativeSeparators(path), fate);
    if (noRoom)
        text += QStringLiteral(" Please make room on the disk.");
    return text;
}

InBoxFiler::InBoxFiler(const QString& programFolder, UserSettings& user)
    : m_programFolder(programFolder), m_user(user) {}

InBoxFiler::~InBoxFiler() {
    sessionEnded();
}

void InBoxFiler::sessionEnded() {
    // The last id is written once a session, not once a message: every write of the settings waits for the disk.
    if (m_idsChanged)
        UserSettings_Save(m_user, m_programFolder, m_user.accountFolder);
    m_idsChanged = false;
}

bool InBoxFiler::fileDownloadedEmail(Email& email, MimePart&) {
    email.received = 1;
    email.state = kStateUnread;
    MailboxIcon icon;
    icon.id = m_user.lastEmailId + 1;
    icon.received = 1;
    icon.state = kStateUnread;
    icon.recipientCount = std::int32_t(email.recipients.size());
    icon.attachmentCount = std::int32_t(email.attachments.size());
    icon.setName(email.senderName);
    icon.setAddress(email.senderAddress);
    icon.setSubject(email.subject);
    icon.date = email.date;
    icon.receivedTime = email.receivedTime;
    icon.dismissTarget = -1;
    // The index stays in memory from one message to the next while nothing else changed the file.
    const QString stem = QStringLiteral("In");
    const QFileInfo info(Emails_BoxPath(m_programFolder, m_user.accountFolder, stem));
    if (!m_box || !info.exists() || info.size() != m_boxSize || info.lastModified() != m_boxTime) {
        m_box = std::make_unique<Mailbox>();
        Mailbox_LoadIndex(*m_box, m_programFolder, m_user, stem);
        // Ids of a session cut short before its settings were written are not given out twice.
        for (const MailboxIcon& i : m_box->icons)
            m_user.lastEmailId = qMax(m_user.lastEmailId, i.id);
        icon.id = m_user.lastEmailId + 1;
    }
    StoreFailureScope failures;
    const bool stored = Mailbox_AppendEmail(*m_box, m_programFolder, m_user, email, icon, stem, 1);
    m_failure = failures.failed() ? Pop3_StoreFailureText(failures.path(), failures.noRoom()) : QString();
    const QFileInfo after(Emails_BoxPath(m_programFolder, m_user.accountFolder, stem));
    m_boxSize = after.size();
    m_boxTime = after.lastModified();
    if (!stored) {
        m_box.reset();
        return false;
    }
    ++m_user.lastEmailId;
    m_idsChanged = true;
    return true;
}

Pop3Session::Pop3Session(MailSocket& socket, QObject* parent) : QObject(parent), m_socket(socket) {
    connect(&m_socket, &MailSocket::lineReceived, this, &Pop3Session::onLine);
    connect(&m_socket, &MailSocket::connectFailed, this, [this] {
        if (m_active)
            close(true);
    });
    connect(&m_socket, &MailSocket::tlsStarted, this, [this] {
        if (!m_active || m_state != StateTls)
            return;
        // What the server said it offers was said in the clear, where anyone could have added to it: it is
        // asked again over the secure connection.
        m_capabilities.clear();
        m_capabilitiesKnown = false;
        send("CAPA");
        m_state = StateCapa;
    });
    connect(&m_socket, &MailSocket::tlsFailed, this, [this](const QString& description) {
        if (m_active)
            verdict(MailSocket::Verdict::NotSecure, false, description);
    });
    connect(&m_socket, &MailSocket::peerClosed, this, [this] {
        if (!m_active)
            return;
        if (m_state == StateIdle) {
            close(true); // after QUIT: the usual end
            return;
        }
        verdict(MailSocket::Verdict::Closed, false);
    });
    connect(&m_socket, &MailSocket::timedOut, this, [this] {
        if (!m_active)
            return;
        // The box waits for the timer's callback to end, as a reply's boxes do.
        QueuedBoxesScope queued;
        const bool quitSent = m_state == StateIdle;
        m_state = StateIdle;
        if (!quitSent && m_socket.isOpen())
            send("QUIT");
        close(true);
        if (!quitSent && boxesAllowed())
            showMessage(kTitle,
                        QStringLiteral("Got tired of waiting for the POP3 server to respond:\n\n       %1\n\nIt may be "
                                       "busy so please try again later.")
                            .arg(m_pair.pop3Server),
                        MessageIcon::Information);
    });
}

Pop3Session::~Pop3Session() {
    if (m_active)
        close(false);
}

bool Pop3Session::boxesAllowed() const {
    return m_origin == 0 || (m_origin & 1) != 0;
}

bool Pop3Session::isLoggingIn() const {
    return m_active && ((m_state >= StateGreeting && m_state <= StateStat) || m_state >= StateCapa);
}

int Pop3Session::remainingCount() const {
    if (m_messageCount < 0 || m_current < 0)
        return 0;
    return qMax(0, m_messageCount - m_current + 1);
}

bool Pop3Session::start(const ServerPair& pair, int origin, const QString& programFolder, DownloadedMailFiler& filer,
                        AccountList* accounts) {
    // Nothing is written under an empty program folder (the root of the file system).
    if (m_active || programFolder.isEmpty())
        return false;
    ++m_run;
    m_origin = origin;
    m_pair = pair;
    m_programFolder = programFolder;
    m_filer = &filer;
    m_accounts = accounts;
    // A session cut short between a store and the record of its ids: those stored are recorded now, so
    // that they are not fetched and stored again.
    m_unsettled.clear();
    m_unsettledIds.clear();
    const bool settled = Pop3_SettlePending(programFolder, pair.id);
    m_downloaded = Pop3_LoadDownloaded(programFolder, pair.id);
    if (!settled) {
        m_unsettled = Pop3_LoadPending(programFolder, pair.id);
        for (const Pop3PendingEntry& e : std::as_const(m_unsettled))
            if (!e.id.isEmpty() && !m_downloaded.contains(e.id))
                m_unsettledIds.insert(e.id);
    }
    m_state = StateGreeting;
    m_messageCount = -1;
    m_current = -1;
    m_commandMode = true;
    m_inCapabilities = false;
    m_inIdList = false;
    m_idListKnown = false;
    m_listedIds.clear();
    m_idNumbers.clear();
    m_capabilities.clear();
    m_capabilitiesKnown = false;
    m_longLine.clear();
    m_replyLines = 0;
    m_currentId.clear();
    m_countUnsaved = false;
    m_endAfterDele.clear();
    m_taken.clear();
    m_storePrepared = false;
    m_pendingUnwritten = false;
    m_recordDeletes.clear();
    m_recordEnd.clear();
    m_deleQueue.clear();
    m_deleAwaited = 0;
    m_deleRefused.clear();
    m_ahead = 0;
    m_dropAhead = false;
    m_failureAfterAhead.clear();
    m_problemAfterAhead.clear();
    m_email = Email_Create();
    m_active = true;
    m_socket.setTimeout(pair.timeoutSeconds);
    m_socket.openConnection(pair.pop3Server, kPop3Port, boxesAllowed());
    emit indicatorsChanged();
    return true;
}

void Pop3Session::stop() {
    if (!m_active)
        return;
    if (m_socket.isOpen() && m_state != StateIdle)
        send("QUIT");
    close(false);
}

void Pop3Session::send(const QByteArray& command) {
    m_socket.sendLine(command);
}

void Pop3Session::quit() {
    send("QUIT");
    m_state = StateIdle;
}

void Pop3Session::close(bool notify) {
    if (!m_commandMode)
        abandonMessage();
    m_state = StateIdle;
    m_active = false;
    m_commandMode = true;
    m_ahead = 0;
    m_dropAhead = false;
    m_failureAfterAhead.clear();
    m_problemAfterAhead.clear();
    m_deleAwaited = 0;
    m_deleRefused.clear();
    m_longLine.clear();
    m_inIdList = false;
    m_listedIds.clear();
    m_socket.stopTimeout();
    m_socket.closeConnection();
    m_email.reset();
    // What the filer took is stored and recorded now; a message recorded is deleted on the server next time.
    // A store that fails here leaves the mail on the server, unrecorded; it is told like a failed count.
    QString storeFailure;
    if (m_recording.valid())
        finishRecording(storeFailure, true); // recorded, its mail is deleted on the server next time
    if (m_filer && !m_taken.isEmpty())
        storeTaken(storeFailure);
    if (m_preparing.valid()) {
        // Nothing was left to store; the writes end before the session does, and their failure is told.
        const QString failed = finishPreparing();
        m_pendingUnwritten = false;
        if (storeFailure.isEmpty())
            storeFailure = failed;
    }
    // Retrievals of messages that were not taken (or a session stopped before its batch) are counted too.
    const QString countFailure = saveRetrievalCount();
    const QString failure = storeFailure.isEmpty() ? countFailure : storeFailure;
    m_deleQueue.clear();
    if (m_filer)
        m_filer->sessionEnded();
    emit indicatorsChanged();
    if (notify) {
        const int origin = m_origin;
        // Posted: the next pair starts after whatever caused this end has run to its end.
        QMetaObject::invokeMethod(
            this, [this, origin] { emit finished(origin); }, Qt::QueuedConnection);
    }
    if (!failure.isEmpty())
        QMetaObject::invokeMethod(
            this, [failure] { showMessage(kTitle, failure, MessageIcon::Warning); }, Qt::QueuedConnection);
}

void Pop3Session::abandonMessage() {
    std::unique_ptr<MimePart> root = Message_End(*m_email);
    removePartFiles(root.get());
    MimePart_Destroy(root);
}

void Pop3Session::endForStoreFailure(const QString& said) {
    if (m_socket.isOpen() && m_state != StateIdle)
        quit();
    else
        close(true);
    // Shown whatever started the pass: mail waits on the server until there is room, and nothing else says so.
    QMetaObject::invokeMethod(
        this, [said] { showMessage(kTitle, said, MessageIcon::Warning); }, Qt::QueuedConnection);
}

void Pop3Session::problem(const QString& said, bool quitFirst) {
    end(quitFirst, QStringLiteral("Your POP3 server had a problem.\n%1 said:\n\n    %2").arg(m_pair.pop3Server, said));
}

void Pop3Session::verdict(MailSocket::Verdict verdict, bool quitFirst, const QString& detail) {
    end(quitFirst, MailSocket::verdictText(MailSocket::Kind::Pop3, verdict, m_pair.pop3Server, detail));
}

void Pop3Session::end(bool quitFirst, const QString& boxText) {
    if (quitFirst && m_socket.isOpen()) {
        quit();
    } else {
        close(true);
    }
    // A receive the program started at start-up shows no box while it runs, but one that ends this way has left
    // mail on the server, and says so as the user's own would.
    if (!boxesAllowed() && m_origin != kStartupOrigin)
        return;
    if (m_origin == kStartupOrigin)
        qWarning().noquote() << "The receive at start-up ended:" << boxText;
    QMetaObject::invokeMethod(
        this, [boxText] { showMessage(kTitle, boxText, MessageIcon::Warning); }, Qt::QueuedConnection);
}

void Pop3Session::onLine(const QByteArray& line, bool complete) {
    if (!m_active)
        return; // a late reply, after a stop
    // A box of the filing (or of the session's end) is shown once this callback has ended: a box's own event
    // loop would hand the session the next reply while it is still filing the last message.
    QueuedBoxesScope queued;
    if (!m_commandMode) {
        onMessageLine(line, complete);
        return;
    }
    if (!complete) {
        // A status line this long is no reply of a POP3 server; one that never ends would be read for ever.
        verdict(MailSocket::Verdict::ReplyTooLong, false);
        return;
    }
    if (m_inCapabilities) {
        if (countReplyLine())
            onCapabilityLine(line);
        return;
    }
    if (m_inIdList) {
        onUniqueIdListLine(line);
        return;
    }
    if (m_state == StateDele && m_deleAwaited > 0 && (line.startsWith("+OK") || line.startsWith("-ERR"))) {
        // One of the DELEs sent together: the session goes on (or ends for the first refusal) after the last.
        m_replyLines = 0;
        m_socket.restartTimeout();
        --m_deleAwaited;
        if (line.startsWith("-ERR") && m_deleRefused.isEmpty())
            m_deleRefused = line;
        return;
    }
    if (m_state == StateDele && !m_deleRefused.isEmpty() && (line.startsWith("+OK") || line.startsWith("-ERR"))) {
        m_replyLines = 0;
        onFailure(std::exchange(m_deleRefused, QByteArray()));
        return;
    }
    if (line.startsWith("+OK")) {
        m_replyLines = 0;
        m_socket.restartTimeout();
        onSuccess(line);
    } else if (line.startsWith("-ERR")) {
        m_replyLines = 0;
        m_socket.restartTimeout();
        onFailure(line);
    } else {
        countReplyLine(); // anything else is ignored, up to a bound
    }
}

bool Pop3Session::countReplyLine() {
    if (++m_replyLines <= kMaxPop3ReplyLines)
        return true;
    verdict(MailSocket::Verdict::ReplyTooLong, false);
    return false;
}

void Pop3Session::onSuccess(const QByteArray& line) {
    switch (m_state) {
    case StateGreeting:
        send("CAPA");
        m_state = StateCapa;
        break;
    case StateCapa:
        m_inCapabilities = true;
        break;
    case StateStls:
        m_state = StateTls;
        m_socket.startTls(m_pair.pop3Server);
        break;
    case StateUser:
        send("PASS " + platform::text::encode(m_pair.password));
        m_state = StatePass;
        break;
    case StatePass:
        send("STAT");
        m_state = StateStat;
        break;
    case StateStat:
        m_messageCount = Pop3_ParseStatCount(line);
        if (m_messageCount < 0) {
            // Not a count: nothing is concluded from it, least of all that the mailbox is empty.
            problem(text(line), true);
            return;
        }
        if (m_messageCount == 0) {
            QFile::remove(Pop3_DownloadedFilePath(m_programFolder, m_pair.id));
            m_downloaded.clear();
            quit();
            return;
        }
        m_current = 1;
        // The ids of all the messages in one reply, rather than a round trip for each.
        send("UIDL");
        m_state = StateUidlList;
        break;
    case StateUidlList:
        m_inIdList = true;
        m_listedIds.clear();
        break;
    case StateList:
        // Too large, it stays on the server, neither fetched nor recorded.
        if (Pop3_ParseListSizeK(line) >= m_pair.sizeLimitK || requestUniqueId())
            requestNextMessage();
        break;
    case StateUidl:
        if (takeUniqueId(firstUseOfId(m_current, Pop3_UniqueIdFromReply(line))))
            requestNextMessage();
        break;
    case StateRetr:
        // Counted here, written with the batch: a rewrite of the accounts for each message waits for the disk.
        if (m_accounts) {
            ++m_accounts->downloadCount;
            m_countUnsaved = true;
        }
        Message_Begin(*m_email);
        m_state = StateLines;
        m_commandMode = false;
        m_longLine.clear();
        m_messageBytes = 0;
        break;
    case StateDele:
        if (!m_deleQueue.isEmpty()) {
            sendNextDele();
            return;
        }
        if (!m_endAfterDele.isEmpty()) {
            const QString said = std::exchange(m_endAfterDele, QString());
            endForStoreFailure(said);
            return;
        }
        requestNextMessage();
        break;
    case StateIdle:
        close(true);
        break;
    default:
        break;
    }
}

void Pop3Session::onFailure(const QByteArray& line) {
    if (m_state == StateRetr && m_dropAhead) {
        // A message asked for ahead is not sent: the session ends for the failure that came first, once the
        // replies still on their way are read.
        endOfDroppedMessage();
        return;
    }
    if (m_state == StateRetr && m_ahead > 0) {
        // Refused while more were asked for: their replies are read and dropped before the session ends for it.
        m_dropAhead = true;
        m_problemAfterAhead = text(line);
        endOfDroppedMessage();
        return;
    }
    switch (m_state) {
    case StateGreeting:
        problem(text(line), false);
        break;
    case StateCapa:
        afterCapabilities(); // a server without CAPA: plain log-in as ever
        break;
    case StateUidlList:
        // A server that gives ids only one by one is asked for each.
        if (requestCurrentMessage())
            requestNextMessage();
        break;
    case StateIdle:
        close(true);
        break;
    default:
        problem(text(line), true);
        break;
    }
}

void Pop3Session::onCapabilityLine(const QByteArray& line) {
    if (line == ".") {
        m_replyLines = 0;
        m_inCapabilities = false;
        m_capabilitiesKnown = true;
        afterCapabilities();
        return;
    }
    // Only the first word matters.
    m_capabilities.append(line.first(line.contains(' ') ? line.indexOf(' ') : line.size()).toUpper());
}

void Pop3Session::afterCapabilities() {
    if (!m_socket.isEncrypted() && m_capabilities.contains("STLS")) {
        send("STLS");
        m_state = StateStls;
        return;
    }
    if (!m_socket.isEncrypted() && m_capabilitiesKnown && !m_capabilities.contains("USER")) {
        verdict(MailSocket::Verdict::NoSafeLogIn, true);
        return;
    }
    sendLogin();
}

void Pop3Session::sendLogin() {
    const QByteArray user = platform::text::encode(m_pair.userName);
    if (!fitsCommand(user) || !fitsCommand(platform::text::encode(m_pair.password))) {
        verdict(MailSocket::Verdict::LineBreakInLogIn, true);
        return;
    }
    send("USER " + user);
    m_state = StateUser;
}

void Pop3Session::onUniqueIdListLine(const QByteArray& line) {
    m_socket.restartTimeout();
    if (line == ".") {
        m_replyLines = 0;
        m_inIdList = false;
        m_idListKnown = true;
        QList<std::int32_t> numbers = m_listedIds.keys();
        std::sort(numbers.begin(), numbers.end());
        for (const std::int32_t number : std::as_const(numbers))
            m_listedIds[number] = firstUseOfId(number, m_listedIds.value(number));
        if (requestCurrentMessage())
            requestNextMessage();
        return;
    }
    // A line a message: more than the count said (and a margin) is no such list.
    if (++m_replyLines > qint64(m_messageCount) + kMaxPop3ReplyLines) {
        verdict(MailSocket::Verdict::ReplyTooLong, false);
        return;
    }
    // "<number> <id>": the id read as from the reply to UIDL for that one message.
    const std::int32_t number = leadingNumber(line);
    if (number > 0 && number <= m_messageCount)
        m_listedIds.insert(number, Pop3_UniqueIdFromReply("+OK " + line));
}

bool Pop3Session::requestCurrentMessage() {
    if (m_pair.sizeLimitK > 0) {
        send("LIST " + QByteArray::number(m_current));
        m_state = StateList;
        return false;
    }
    return requestUniqueId();
}

bool Pop3Session::requestUniqueId() {
    if (m_idListKnown)
        return takeUniqueId(m_listedIds.value(m_current));
    send("UIDL " + QByteArray::number(m_current));
    m_state = StateUidl;
    return false;
}

QByteArray Pop3Session::firstUseOfId(std::int32_t number, const QByteArray& id) {
    // A server may give one id to several messages. The record could not tell which of them was downloaded, and a
    // later one taken for the first would be deleted unread: each after the first counts as one without an id.
    if (id.isEmpty())
        return id;
    const auto first = m_idNumbers.constFind(id);
    if (first == m_idNumbers.cend()) {
        m_idNumbers.insert(id, number);
        return id;
    }
    return *first == number ? id : QByteArray();
}

bool Pop3Session::takeUniqueId(const QByteArray& id) {
    m_currentId = id;
    // Taken this session already (a server that repeats an id): it waits for its commit like the first.
    if (!m_currentId.isEmpty() &&
        std::any_of(m_taken.cbegin(), m_taken.cend(), [this](const TakenMessage& t) { return t.id == m_currentId; }))
        return true;
    // Named by a pending file not yet settled: fetched again it could be stored twice, deleted it could be lost.
    if (!m_currentId.isEmpty() && m_unsettledIds.contains(m_currentId))
        return true;
    if (!m_currentId.isEmpty() && m_downloaded.contains(m_currentId)) {
        if (m_pair.leaveOnServer)
            return true;
        send("DELE " + QByteArray::number(m_current));
        m_state = StateDele;
        return false;
    }
    send("RETR " + QByteArray::number(m_current));
    m_state = StateRetr;
    return false;
}

void Pop3Session::requestNextMessage() {
    // A loop, not a call for each: the messages the id list passes over cost no round trip and no stack.
    for (;;) {
        if (m_current >= m_messageCount && !m_taken.isEmpty()) {
            // The last message: what was taken is stored (and deleted) before QUIT.
            commitTaken({});
            return;
        }
        ++m_current;
        if (m_current > m_messageCount) {
            quit();
            return;
        }
        if (!requestCurrentMessage())
            return;
    }
}

void Pop3Session::onMessageLine(const QByteArray& line, bool complete) {
    m_socket.restartTimeout();
    m_messageBytes += line.size() + (complete ? 2 : 0);
    if (m_messageBytes > kMaxMessageBytes) {
        // A server that never ends the message: it stays there, unrecorded, and nothing of it is kept.
        verdict(MailSocket::Verdict::EmailTooLong, false, QStringLiteral("It was longer than 2 GB."));
        return;
    }
    if (m_dropAhead) {
        // Not parsed, so that nothing of it reaches the disk; only its end matters.
        if (complete && m_longLine.isEmpty() && line == ".")
            endOfMessage();
        m_longLine = complete ? QByteArray() : QByteArray("-"); // within a long line, a "." piece is no end
        return;
    }
    if (complete && m_longLine.isEmpty()) {
        onWholeMessageLine(line);
        return;
    }
    // A line longer than the socket's buffer comes in pieces: the parser sees it whole, as it was sent.
    if (m_longLine.size() + line.size() > kMaxMessageLineBytes) {
        verdict(MailSocket::Verdict::EmailTooLong, false,
                QStringLiteral("A line of it was longer than %1 MB.").arg(kMaxMessageLineBytes / (1024 * 1024)));
        return;
    }
    m_longLine += line;
    if (!complete)
        return;
    const QByteArray whole = std::exchange(m_longLine, QByteArray());
    onWholeMessageLine(whole);
}

void Pop3Session::onWholeMessageLine(const QByteArray& line) {
    if (line == ".") {
        endOfMessage();
        return;
    }
    QByteArrayView view(line);
    if (view.startsWith('.'))
        view = view.sliced(1); // the server doubles a leading dot
    Message_ParseLine(*m_email, view, m_programFolder);
}

void Pop3Session::endOfMessage() {
    std::unique_ptr<MimePart> root = Message_End(*m_email);
    m_commandMode = true;
    if (m_dropAhead) {
        removePartFiles(root.get());
        MimePart_Destroy(root);
        endOfDroppedMessage();
        return;
    }
    m_email->receivedTime = Dates_Now();
    QString failedFile;
    const int partError = Message_WriteFailure(&failedFile);
    if (partError != 0) {
        // A part that is not on the disk whole: the message is not stored, recorded or deleted.
        removePartFiles(root.get());
        MimePart_Destroy(root);
        const QString failure = Pop3_StoreFailureText(failedFile, isNoRoomError(partError));
        if (m_ahead > 0) {
            m_dropAhead = true;
            m_failureAfterAhead = failure;
            endOfDroppedMessage();
        } else {
            commitTaken(failure);
        }
        return;
    }
    // The server sends the next messages while this one is filed.
    if (root)
        askAhead();
    bool taken = false;
    if (root)
        taken = m_filer->fileDownloadedEmail(*m_email, *root);
    const QString failure = m_filer->storeFailure();
    if (!taken)
        removePartFiles(root.get());
    MimePart_Destroy(root);
    if (!m_active)
        return; // the filing stopped the session
    if (taken)
        m_taken.append({m_current, m_currentId});
    if (m_ahead > 0) {
        // Their replies come first: a store that falls due waits for the end of a message with none asked
        // ahead, a failure for the end of the last of them.
        if (!failure.isEmpty()) {
            m_dropAhead = true;
            m_failureAfterAhead = failure;
        }
        nextAskedAhead();
        return;
    }
    // Not taken, it stays on the server, unrecorded, and comes again next time. A taken one is recorded only
    // once its folder's index names it on the disk, so that a message whose retrieval or store failed is
    // fetched again.
    if (!failure.isEmpty() || (taken && m_filer->commitDue()))
        commitTaken(failure);
    else
        requestNextMessage();
}

// Sends RETR for the next messages now when that is what would be sent once this one is filed: the ids came
// as one list, no size limit asks for LIST first, each is new, and the filer's batch stays open for them. One is
// asked ahead of any server, more only of one that takes commands ahead of its replies.
void Pop3Session::askAhead() {
    const int most = m_capabilities.contains("PIPELINING") ? kMessagesAhead : 1;
    while (m_ahead < most) {
        const std::int32_t next = m_current + m_ahead + 1;
        if (!m_idListKnown || m_pair.sizeLimitK > 0 || next > m_messageCount ||
            !m_filer->takesAhead(m_messageBytes, m_ahead + 1))
            return;
        const QByteArray id = m_listedIds.value(next);
        if (!id.isEmpty()) {
            bool asked =
                m_downloaded.contains(id) || m_unsettledIds.contains(id) ||
                std::any_of(m_taken.cbegin(), m_taken.cend(), [&id](const TakenMessage& t) { return t.id == id; });
            for (std::int32_t n = m_current; n < next && !asked; ++n)
                asked = (n == m_current ? m_currentId : m_listedIds.value(n)) == id;
            if (asked)
                return; // the same id again: what to do with it is decided once those before it are done
        }
        send("RETR " + QByteArray::number(next));
        ++m_ahead;
    }
}

void Pop3Session::nextAskedAhead() {
    ++m_current;
    --m_ahead;
    m_currentId = m_listedIds.value(m_current);
    m_state = StateRetr;
}

void Pop3Session::endOfDroppedMessage() {
    if (m_ahead > 0) {
        nextAskedAhead(); // its reply is read and dropped too
        return;
    }
    m_dropAhead = false;
    const QString problemText = std::exchange(m_problemAfterAhead, QString());
    const QString failure = std::exchange(m_failureAfterAhead, QString());
    if (!problemText.isEmpty() && failure.isEmpty())
        problem(problemText, true);
    else
        commitTaken(failure);
}

QString Pop3Session::saveRetrievalCount() {
    if (!m_accounts || !m_countUnsaved)
        return {};
    m_countUnsaved = false;
    StoreFailureScope failures;
    Accounts_Save(*m_accounts, m_programFolder);
    return failures.failed() ? Pop3_StoreFailureText(failures.path(), failures.noRoom()) : QString();
}

Pop3Session::PreparedWrites Pop3Session::takeStoreWrites(const QList<TakenMessage>& taken) {
    PreparedWrites w;
    // The retrievals counted so far are stored with the batch, before its ids are recorded.
    if (m_accounts && m_countUnsaved) {
        m_countUnsaved = false;
        w.count = Accounts_TakeSave(*m_accounts, m_programFolder);
    }
    // Which ids are being stored where, on the disk before the store: a kill after the store and before
    // the ids are recorded must not make them new again.
    const QList<DownloadedMailFiler::StorePlace> places = m_filer->takenPlaces(int(taken.size()));
    QList<Pop3PendingEntry> pending;
    for (qsizetype i = 0; i < taken.size() && i < places.size(); ++i) {
        if (!taken[i].id.isEmpty() && !places[i].boxPath.isEmpty())
            pending.append({taken[i].id, places[i]});
    }
    w.filerWrites = m_filer->writesAside();
    w.pendingPath = Pop3_PendingFilePath(m_programFolder, m_pair.id);
    // The entries the start could not settle stay in the file until they are.
    if (!pending.isEmpty())
        w.pendingBytes = pendingBytes(m_unsettled + pending);
    return w;
}

void Pop3Session::writeStoreWrites(PreparedWrites& w) {
    if (w.filerWrites)
        std::exchange(w.filerWrites, {})(); // run once; what it holds goes with it
    if (w.count) {
        w.countError = 0;
        if (!Accounts_WriteSave(*w.count, &w.countError) && w.countError == 0)
            w.countError = EIO;
    }
    if (!w.pendingBytes.isEmpty()) {
        errno = 0;
        w.pendingError = saveStore(w.pendingPath, w.pendingBytes) ? 0 : (errno != 0 ? errno : EIO);
    }
}

QString Pop3Session::storeWritesDone(const PreparedWrites& w) {
    // Without the pending file on the disk, a kill after the store would make the batch's mail new again: the
    // batch is then not stored (its mail stays on the server) and the failure is told.
    if (w.pendingError > 0) {
        m_pendingUnwritten = true;
        return Pop3_StoreFailureText(w.pendingPath, isNoRoomError(w.pendingError));
    }
    if (w.count && w.countError > 0)
        return Pop3_StoreFailureText(w.count->path, isNoRoomError(w.countError));
    return {};
}

QString Pop3Session::prepareStore(const QList<TakenMessage>& taken) {
    PreparedWrites w = takeStoreWrites(taken);
    writeStoreWrites(w);
    return storeWritesDone(w);
}

QString Pop3Session::finishPreparing() {
    PreparedWrites w = m_preparing.get(); // waits for the writes under way
    return storeWritesDone(w);
}

QList<std::int32_t> Pop3Session::storeTaken(QString& end, bool recordAside) {
    const QList<TakenMessage> taken = std::exchange(m_taken, {});
    // The writes before the store are on the disk first: those under way are waited for (a session that ends
    // meanwhile), or made now when none were.
    QString failed;
    if (m_preparing.valid())
        failed = finishPreparing();
    else if (!m_storePrepared)
        failed = prepareStore(taken);
    m_storePrepared = false;
    if (!failed.isEmpty() && end.isEmpty())
        end = failed;
    if (std::exchange(m_pendingUnwritten, false)) {
        m_filer->dropTaken(int(taken.size()));
        return {};
    }
    const QString pendingPath = Pop3_PendingFilePath(m_programFolder, m_pair.id);
    const QList<bool> stored = m_filer->commitTaken(int(taken.size()));
    // The messages taken came before whatever ended the session now: their failure is the one to tell.
    if (const QString failed = m_filer->storeFailure(); !failed.isEmpty())
        end = failed;
    QList<std::int32_t> toDelete;
    QList<QByteArray> storedIds;
    for (qsizetype i = 0; i < taken.size(); ++i) {
        if (!stored.value(i, false))
            continue; // stays on the server, unrecorded
        if (!taken[i].id.isEmpty())
            storedIds.append(taken[i].id);
        toDelete.append(taken[i].number);
    }
    // Recorded together: the disk is waited for twice a batch, not twice a message. Every stored id is recorded
    // before the pending file goes (or the session ends for the one that is not, and the file settles it next
    // time).
    RecordWrites writes{m_programFolder, m_pair.id, storedIds, pendingPath, end.isEmpty() && m_unsettled.isEmpty()};
    if (recordAside && !storedIds.isEmpty()) {
        try {
            m_recording = std::async(std::launch::async, [w = writes]() mutable {
                writeRecord(w);
                return w;
            });
            m_recordDeletes = toDelete;
            m_recordEnd = end;
            return {};
        } catch (const std::system_error&) {
            // No thread to be had: recorded here.
        }
    }
    writeRecord(writes);
    if (const QString failed = recordDone(writes, !recordAside); end.isEmpty())
        end = failed;
    return toDelete;
}

void Pop3Session::writeRecord(RecordWrites& w) {
    errno = 0;
    w.recorded = Pop3_RecordDownloaded(w.programFolder, w.pairId, w.ids);
    w.error = w.recorded ? 0 : (errno != 0 ? errno : EIO);
    if (w.recorded && w.removePending)
        QFile::remove(w.pendingPath);
}

QString Pop3Session::recordDone(const RecordWrites& w, bool closing) {
    if (!w.recorded) {
        // The messages are stored and the pending file names them: they are not lost, nor fetched again.
        const UnrecordedMail mail = m_pair.leaveOnServer ? UnrecordedMail::LeftOnServer
                                    : closing            ? UnrecordedMail::DeletedNextTime
                                                         : UnrecordedMail::DeletedOnServer;
        return Pop3_RecordFailureText(Pop3_DownloadedFilePath(w.programFolder, w.pairId), isNoRoomError(w.error), mail);
    }
    for (const QByteArray& id : w.ids)
        m_downloaded.insert(id);
    return {};
}

QList<std::int32_t> Pop3Session::finishRecording(QString& end, bool closing) {
    const RecordWrites w = m_recording.get(); // waits for the record under way
    QString failed = std::exchange(m_recordEnd, {});
    if (const QString recordFailed = recordDone(w, closing); failed.isEmpty())
        failed = recordFailed;
    if (end.isEmpty())
        end = failed;
    return std::exchange(m_recordDeletes, {});
}

void Pop3Session::commitTaken(QString end) {
    const quint64 run = m_run;
    const QPointer<Pop3Session> self(this);
    const auto resume = [self, run] {
        if (self && self->m_active && self->m_run == run && self->m_state == StateStoring) {
            self->m_socket.restartTimeout();
            self->commitTaken({});
        }
    };
    // A store that first needs room made for it, off this thread, waits for that; nothing is sent meanwhile.
    if (end.isEmpty() && !m_taken.isEmpty()) {
        if (!m_filer->readyToStore(resume)) {
            m_state = StateStoring;
            return;
        }
        if (!m_storePrepared) {
            // The count and the ids being stored go to the disk on a thread of their own, which the disk may
            // hold for a while; the batch and the record of its ids are stored once they are there, in a later
            // turn of the event loop: the window is never held for a durable write of them.
            m_storePrepared = true;
            PreparedWrites writes = takeStoreWrites(m_taken);
            try {
                m_preparing = std::async(std::launch::async, [w = writes]() mutable {
                    writeStoreWrites(w);
                    return w;
                });
            } catch (const std::system_error&) {
                // No thread to be had: written here, as the store itself is.
                writeStoreWrites(writes);
                end = storeWritesDone(writes);
            }
            if (end.isEmpty()) {
                m_state = StateStoring;
                // A timer, not a posted call: posted calls run in the same pass of the loop as the one that
                // posted them, ahead of the window's timers, input and paints.
                QTimer::singleShot(1, this, resume);
                return;
            }
        } else if (m_preparing.valid()) {
            if (m_preparing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                m_state = StateStoring;
                QTimer::singleShot(1, this, resume); // looked at again shortly
                return;
            }
            end = finishPreparing();
        }
    }
    QList<std::int32_t> toDelete;
    if (!m_recording.valid() && !m_taken.isEmpty())
        toDelete = storeTaken(end, true);
    if (m_recording.valid()) {
        // The ids stored are recorded on a thread of their own; nothing is deleted or asked for until they are.
        if (m_recording.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            m_state = StateStoring;
            QTimer::singleShot(1, this, resume);
            return;
        }
        toDelete = finishRecording(end, false);
    }
    if (m_pair.leaveOnServer || toDelete.isEmpty()) {
        if (!end.isEmpty())
            endForStoreFailure(end);
        else
            requestNextMessage();
        return;
    }
    // Stored whole, so they may go from the server even when something after the store failed.
    m_endAfterDele = end;
    m_deleQueue = toDelete;
    sendNextDele();
}

void Pop3Session::sendNextDele() {
    m_state = StateDele;
    if (m_deleQueue.size() > 1 && m_capabilities.contains("PIPELINING")) {
        // A server that takes commands ahead of its replies gets the batch's DELEs in one go: one wait, not
        // one a message.
        QByteArray all;
        for (const std::int32_t number : std::exchange(m_deleQueue, {}))
            all += "DELE " + QByteArray::number(number) + "\r\n";
        m_deleAwaited = int(all.count('\n')) - 1;
        m_socket.send(all);
        return;
    }
    send("DELE " + QByteArray::number(m_deleQueue.takeFirst()));
}

Pop3ReceivePass::Pop3ReceivePass(Pop3Session& session, const ServerPairList& pairs, const AccountList& accounts,
                                 const QString& programFolder, FilerForPair filer, AccountList* counter,
                                 QObject* parent)
    : QObject(parent), m_session(session), m_pairs(pairs), m_accounts(accounts), m_programFolder(programFolder),
      m_filer(std::move(filer)), m_counter(counter) {
    connect(&m_session, &Pop3Session::finished, this, &Pop3ReceivePass::onNextPair);
}

void Pop3ReceivePass::start(int origin) {
    m_index = 0;
    if (!m_session.isIdle())
        return; // the running session's end goes on from pair 1
    startPair(origin);
}

void Pop3ReceivePass::startPair(int origin) {
    if (m_index >= m_pairs.count()) {
        emit passEnded();
        return;
    }
    const ServerPair& pair = m_pairs.pairs[m_index];
    if (!m_session.start(pair, origin, m_programFolder, m_filer(pair), m_counter))
        onNextPair(origin);
}

void Pop3ReceivePass::onNextPair(int origin) {
    while (m_index < m_pairs.count() - 1) {
        ++m_index;
        if (Accounts_IsServerPairUsed(m_accounts, m_pairs.pairs[m_index].id, m_programFolder)) {
            startPair(origin);
            return;
        }
    }
    emit passEnded();
}

} // namespace lumora
