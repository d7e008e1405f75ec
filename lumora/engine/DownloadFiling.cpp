#include "lumora/engine/DownloadFiling.h"

#include "lumora/engine/MessageSink.h"

namespace lumora {

namespace {

// A batch is stored once its records reach this many bytes: writing them and making them durable is one
// step of the window's thread, which stays short.
constexpr qint64 kBatchBytes = 1024 * 1024;

} // namespace

FilingMailFiler::FilingMailFiler(FilingStores& stores, const ServerPair& pair, int origin)
    : m_stores(stores), m_pair(pair), m_origin(origin) {
    // A message's text is assessed on the batch's own threads while the next ones come in.
    Filing_AssessAside(m_batch);
}

FilingMailFiler::~FilingMailFiler() {
    // Never stored, so never recorded: they come again next time.
    Filing_DropBatch(m_batch);
}

void FilingMailFiler::setBatchLimits(int messages, int milliseconds) {
    m_batchMessages = messages;
    m_batchMilliseconds = milliseconds;
}

bool FilingMailFiler::fileDownloadedEmail(Email& email, MimePart& root) {
    m_stores.origin = m_origin;
    // The stores' failures are reported once, by the session, after its socket callback; any other box waits
    // for the callback's end too, since a box's event loop would run the session on under the filing.
    StoreFailureScope failures;
    QueuedBoxesScope queued;
    const int before = m_batch.count();
    m_stores.batch = &m_batch;
    // A child's junk that was dropped on purpose counts as dealt with, or it would come again next time.
    const bool handled = Filing_FileDownloadedEmail(m_stores, m_pair, email, &root).handled();
    m_stores.batch = nullptr;
    m_failure = failures.failed() ? Pop3_StoreFailureText(failures.path(), failures.noRoom()) : QString();
    if (handled) {
        if (before == 0 && m_batch.count() > 0) {
            m_batchAge.start();
            // A folder's index that must be moved aside for the batch starts moving now, while the batch fills.
            Filing_BatchRoomReady(m_stores, m_batch, {});
        }
        m_takenWaits.append(m_batch.count() > before);
    }
    return handled;
}

bool FilingMailFiler::commitDue() const {
    if (m_batch.count() == 0)
        return true;
    const qint64 wait = std::max<qint64>(m_batchMilliseconds, 2 * m_lastCommitMs);
    return m_batch.count() >= m_batchMessages || m_batch.bytes() >= kBatchBytes || m_batchAge.elapsed() >= wait;
}

bool FilingMailFiler::takesAhead(qint64 messageBytes, int ahead) const {
    // This one and those ahead, each of this size (a record is about as large), still leave the batch under
    // its bytes.
    const int count = m_batch.count();
    if (count + ahead >= m_batchMessages || m_batch.bytes() + (ahead + 1) * messageBytes >= kBatchBytes)
        return false;
    return count == 0 || m_batchAge.elapsed() < std::max<qint64>(m_batchMilliseconds, 2 * m_lastCommitMs);
}

bool FilingMailFiler::readyToStore(std::function<void()> ready) {
    m_stores.origin = m_origin;
    QueuedBoxesScope queued;
    return Filing_BatchRoomReady(m_stores, m_batch, std::move(ready));
}

QList<DownloadedMailFiler::StorePlace> FilingMailFiler::takenPlaces(int taken) {
    const QList<FilingPlace> waiting = Filing_BatchPlaces(m_stores, m_batch);
    QList<StorePlace> places;
    qsizetype next = 0;
    for (bool waits : m_takenWaits) {
        if (waits && next < waiting.size()) {
            places.append(StorePlace{waiting[next].boxPath, waiting[next].emailId, waiting[next].digest});
            ++next;
        } else {
            places.append(StorePlace{});
        }
    }
    places.resize(taken);
    return places;
}

std::function<void()> FilingMailFiler::writesAside() {
    return Filing_TakeFileSyncs(m_batch);
}

QList<bool> FilingMailFiler::commitTaken(int taken) {
    m_stores.origin = m_origin;
    StoreFailureScope failures;
    QueuedBoxesScope queued;
    QElapsedTimer took;
    took.start();
    // The Brain learns the stored messages (and the window shows them as new) in a later turn of the event loop,
    // as the next message is filed or the session ends: the window is held for the store alone.
    const QList<bool> stored = Filing_StoreBatch(m_stores, m_batch);
    m_lastCommitMs = took.elapsed();
    m_failure = failures.failed() ? Pop3_StoreFailureText(failures.path(), failures.noRoom()) : QString();
    QList<bool> flags;
    qsizetype next = 0;
    for (bool waits : std::exchange(m_takenWaits, {}))
        flags.append(waits ? stored.value(next++, false) : true);
    flags.resize(taken, false);
    return flags;
}

void FilingMailFiler::sessionEnded() {
    m_stores.origin = m_origin;
    // Called as the session closes, from whatever ended it (a menu's stop, a time-out, the exit).
    QueuedBoxesScope queued;
    Filing_FinishStored(m_stores, m_batch);
}

void FilingMailFiler::learnStored() {
    Filing_LearnStored(m_stores, m_batch);
}

void FilingMailFiler::dropTaken(int) {
    Filing_DropBatch(m_batch);
    m_takenWaits.clear();
}

} // namespace lumora
