#include "lumora/engine/Mailbox.h"

#include "lumora/engine/Email.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Settings.h"

#include "platform/ByteReader.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace lumora {

namespace {

template <std::size_t N> QString fieldText(const std::array<char, N>& field) {
    const auto* end = static_cast<const char*>(std::memchr(field.data(), 0, N));
    return platform::text::decode(QByteArrayView(field.data(), end ? end - field.data() : qsizetype(N)));
}

template <std::size_t N> void setFieldText(std::array<char, N>& field, const QString& text) {
    // Whole characters: a field never ends in half of one.
    const QByteArray raw = platform::text::encodeCut(text, qsizetype(N) - 1);
    field.fill(0);
    std::memcpy(field.data(), raw.constData(), std::size_t(raw.size()));
}

// The int32 that `file` reads next; nullopt when the file ends before it.
std::optional<std::int32_t> readInt32(QFile& file) {
    platform::ByteReader r(file.read(4));
    const std::int32_t value = r.i32();
    return r.ok() ? std::optional(value) : std::nullopt;
}

void putInt32(char* p, qsizetype offset, std::int32_t v) {
    qToLittleEndian<std::int32_t>(v, p + offset);
}

void putInt64(char* p, qsizetype offset, std::int64_t v) {
    qToLittleEndian<std::int64_t>(v, p + offset);
}

// The int32 fields of an icon from offset 0 to 76, in file order.
constexpr std::int32_t MailboxIcon::*kLeadingInts[] = {
    &MailboxIcon::id,         &MailboxIcon::deleted,   &MailboxIcon::recordOffset,   &MailboxIcon::recordSize,
    &MailboxIcon::dragged,    &MailboxIcon::marked,    &MailboxIcon::received,       &MailboxIcon::state,
    &MailboxIcon::x,          &MailboxIcon::y,         &MailboxIcon::drawX,          &MailboxIcon::drawY,
    &MailboxIcon::column,     &MailboxIcon::row,       &MailboxIcon::slot,           &MailboxIcon::pictureColumn,
    &MailboxIcon::pictureRow, &MailboxIcon::junkScore, &MailboxIcon::recipientCount, &MailboxIcon::attachmentCount};
constexpr qsizetype kNameOffset = 80;
constexpr qsizetype kAddressOffset = 128;
constexpr qsizetype kSubjectOffset = 192;
constexpr qsizetype kDateOffset = 320;
constexpr std::int32_t MailboxIcon::*kTrailingInts[] = {&MailboxIcon::sourceFolderId, &MailboxIcon::dismissTarget,
                                                        &MailboxIcon::shrinkStep, &MailboxIcon::flightDone};
constexpr qsizetype kTrailingOffset = 344;
// Far beyond any position or count a view can have, far enough below the int32 limits for its arithmetic.
constexpr std::int32_t kMaxIconNumber = 1 << 24;
constexpr qsizetype kReservedOffset = 360;

void showSecurityWarning() {
    showMessage(QStringLiteral("Lumora"),
                QStringLiteral("Security warning:\n\n      This mailbox does not belong to this user!"),
                MessageIcon::Warning);
}

// The icons of a large folder take hundreds of megabytes, and mapping them in 4 KiB pages can take longer than
// reading the index: the system is asked for huge pages for them (it may refuse; nothing else changes).
void askForHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Mapping fresh memory is most of the cost of reading a large index, and one thread at it is slow: the system
// is asked to map all but the first part of the bytes that the icons will fill on threads of their own, while
// the caller fills the first part. A system without the request maps them as they are written, as before.
// The threads touch no byte; the returned threads are joined before the icons are used.
std::vector<std::thread> mapAhead(void* data, std::size_t bytes) {
    constexpr std::size_t kWorthThreads = std::size_t(8) << 20;
    constexpr std::size_t kPage = 4096;
    std::vector<std::thread> threads;
    const std::size_t parts = std::min<std::size_t>(4, std::max(1U, std::thread::hardware_concurrency()));
    if (bytes < kWorthThreads || parts < 2)
        return threads;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = (begin + bytes) & ~(kPage - 1);
    const std::size_t part = (bytes / parts) & ~(kPage - 1);
    for (std::size_t i = 1; i < parts; ++i) {
        const std::uintptr_t from = ((begin + kPage - 1) & ~(kPage - 1)) + i * part;
        const std::uintptr_t to = i + 1 == parts ? end : from + part;
        if (to <= from)
            continue;
        try {
            threads.emplace_back(
                [from, to] { ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE); });
        } catch (const std::system_error&) {
            break; // no thread to be had: the rest is mapped as it is written
        }
    }
    return threads;
}

// The mailbox stays empty and is never written: what is in the file is kept for the user to rescue.
void refuse(Mailbox& mailbox) {
    mailbox.icons.clear();
    mailbox.selected = -1;
    mailbox.markedCount = -1;
    mailbox.readOnly = true;
}

// undeleted icon index per slot (the first one in index order), for searches that walk slots.
std::vector<int> iconsBySlot(const Mailbox& mailbox) {
    std::vector<int> bySlot(std::size_t(mailbox.count()), -1);
    for (int i = 0; i < mailbox.count(); ++i) {
        const MailboxIcon& icon = mailbox.icons[std::size_t(i)];
        if (!icon.deleted && icon.slot >= 0 && icon.slot < mailbox.count() && bySlot[std::size_t(icon.slot)] < 0)
            bySlot[std::size_t(icon.slot)] = i;
    }
    return bySlot;
}

bool validIndex(const Mailbox& mailbox, int index) {
    return index >= 0 && index < mailbox.count();
}

template <class Pred> int countIcons(const Mailbox& mailbox, Pred pred) {
    return int(std::count_if(mailbox.icons.begin(), mailbox.icons.end(),
                             [&](const MailboxIcon& icon) { return !icon.deleted && pred(icon); }));
}

} // namespace

QString MailboxIcon::name() const {
    return fieldText(nameBytes);
}

QString MailboxIcon::address() const {
    return fieldText(addressBytes);
}

QString MailboxIcon::subject() const {
    return fieldText(subjectBytes);
}

void MailboxIcon::setName(const QString& text) {
    setFieldText(nameBytes, text);
}

void MailboxIcon::setAddress(const QString& text) {
    setFieldText(addressBytes, text);
}

void MailboxIcon::setSubject(const QString& text) {
    setFieldText(subjectBytes, text);
}

void MailboxIcon_Read(platform::ByteReader& bytes, qsizetype at, MailboxIcon& icon) {
    // Read whole or not at all; within the icon's own bytes no read of a field can fail.
    if (!bytes.has(at, MailboxIcon::kSize)) {
        bytes.fail();
        icon = MailboxIcon{};
        return;
    }
    platform::ByteReader r = bytes.readerAt(at, MailboxIcon::kSize);
    qsizetype offset = 0;
    for (auto member : kLeadingInts) {
        icon.*member = r.i32At(offset);
        offset += 4;
    }
    r.copyAt(kNameOffset, icon.nameBytes.data(), qsizetype(icon.nameBytes.size()));
    r.copyAt(kAddressOffset, icon.addressBytes.data(), qsizetype(icon.addressBytes.size()));
    r.copyAt(kSubjectOffset, icon.subjectBytes.data(), qsizetype(icon.subjectBytes.size()));
    icon.date = r.i64At(kDateOffset);
    icon.receivedTime = r.i64At(kDateOffset + 8);
    icon.createdTime = r.i64At(kDateOffset + 16);
    offset = kTrailingOffset;
    for (auto member : kTrailingInts) {
        icon.*member = r.i32At(offset);
        offset += 4;
    }
    // A damaged index may hold anything: positions, picture cells and counts are bounded here, once, so that the
    // arithmetic of the view (hit tests, layout, drawing) never overflows.
    for (auto member : {&MailboxIcon::x, &MailboxIcon::y, &MailboxIcon::drawX, &MailboxIcon::drawY,
                        &MailboxIcon::column, &MailboxIcon::row, &MailboxIcon::slot, &MailboxIcon::pictureColumn,
                        &MailboxIcon::pictureRow, &MailboxIcon::junkScore, &MailboxIcon::recipientCount,
                        &MailboxIcon::attachmentCount, &MailboxIcon::shrinkStep, &MailboxIcon::flightDone})
        icon.*member = std::clamp(icon.*member, -kMaxIconNumber, kMaxIconNumber);
}

void MailboxIcon_Write(const MailboxIcon& icon, char* bytes) {
    qsizetype offset = 0;
    for (auto member : kLeadingInts) {
        putInt32(bytes, offset, icon.*member);
        offset += 4;
    }
    std::memcpy(bytes + kNameOffset, icon.nameBytes.data(), icon.nameBytes.size());
    std::memcpy(bytes + kAddressOffset, icon.addressBytes.data(), icon.addressBytes.size());
    std::memcpy(bytes + kSubjectOffset, icon.subjectBytes.data(), icon.subjectBytes.size());
    putInt64(bytes, kDateOffset, icon.date);
    putInt64(bytes, kDateOffset + 8, icon.receivedTime);
    putInt64(bytes, kDateOffset + 16, icon.createdTime);
    offset = kTrailingOffset;
    for (auto member : kTrailingInts) {
        putInt32(bytes, offset, icon.*member);
        offset += 4;
    }
    std::memset(bytes + kReservedOffset, 0, std::size_t(MailboxIcon::kSize - kReservedOffset));
}

std::unique_ptr<Mailbox> Mailbox_Create(std::int32_t ownerId) {
    auto mailbox = std::make_unique<Mailbox>();
    mailbox->ownerId = ownerId;
    return mailbox;
}

void Mailbox_Destroy(std::unique_ptr<Mailbox>& holder) {
    holder.reset();
}

void Mailbox_Clear(Mailbox& mailbox) {
    mailbox.icons.clear();
    mailbox.labels.clear();
    mailbox.ownerId = 0;
    mailbox.selected = 0;
    mailbox.markedCount = 0;
    // Whatever is read or written next finds its file's live index anew.
    mailbox.indexBytes = 0;
}

IndexRead Mailbox_ReadIndex(Mailbox& mailbox, const QString& path, std::int32_t ownerId) {
    Mailbox_Clear(mailbox);
    mailbox.readOnly = false;
    mailbox.ownerId = ownerId;
    mailbox.selected = -1;
    mailbox.markedCount = -1;
    mailbox.indexOffset = 4;
    mailbox.indexBytes = 0;
    QFile file(path);
    if (path.isEmpty()) {
        refuse(mailbox);
        return IndexRead::Unopenable;
    }
    if (!file.exists())
        return IndexRead::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(mailbox);
        return IndexRead::Unopenable;
    }
    const qint64 size = file.size();
    // An empty file is a new folder whose first write never came (the disk was full): nothing is lost in it.
    if (size == 0)
        return IndexRead::Missing;
    const std::int32_t offset = readInt32(file).value_or(0);
    if (offset < 4 || qint64(offset) + kIndexHeaderBytes > size || !file.seek(offset)) {
        refuse(mailbox);
        return IndexRead::Damaged;
    }
    platform::ByteReader head(file.read(kIndexHeaderBytes));
    const std::int32_t headOwner = head.i32At(4);
    const std::int32_t count = head.i32At(8);
    const std::int32_t selected = head.i32At(12);
    const std::int32_t markedCount = head.i32At(16);
    if (!head.ok()) {
        refuse(mailbox);
        return IndexRead::Damaged;
    }
    mailbox.indexOffset = offset;
    if (headOwner != ownerId) {
        refuse(mailbox);
        return IndexRead::OtherOwner;
    }
    if (count < 0 || qint64(count) > (size - offset - kIndexHeaderBytes) / MailboxIcon::kSize) {
        refuse(mailbox);
        return IndexRead::Damaged;
    }
    // Room for the icons of mail that comes in while the folder is open: growing the vector copies all of it
    // into new memory, a long step in a receive.
    mailbox.icons.reserve(std::size_t(count) + std::size_t(std::max(count / 4, 1024)));
    askForHugePages(mailbox.icons.data(), mailbox.icons.capacity() * sizeof(MailboxIcon));
    struct Joined {
        std::vector<std::thread> threads;
        ~Joined() {
            for (std::thread& thread : threads)
                thread.join();
        }
    } mapping{mapAhead(mailbox.icons.data(), std::size_t(count) * sizeof(MailboxIcon))};
    // In blocks that stay in the cache while they are decoded, rather than one copy of the whole index; each
    // icon is made where it is read, so that the icons' memory is written once.
    constexpr std::int32_t kIconsPerBlock = 1024;
    QByteArray block(qsizetype(kIconsPerBlock) * MailboxIcon::kSize, Qt::Uninitialized);
    for (std::int32_t first = 0; first < count; first += kIconsPerBlock) {
        const std::int32_t n = std::min(kIconsPerBlock, count - first);
        const qint64 bytes = qint64(n) * MailboxIcon::kSize;
        if (file.read(block.data(), bytes) != bytes) {
            refuse(mailbox);
            return IndexRead::Damaged;
        }
        platform::ByteReader icons(QByteArray::fromRawData(block.constData(), bytes));
        for (std::int32_t i = 0; i < n; ++i)
            MailboxIcon_Read(icons, qsizetype(i) * MailboxIcon::kSize, mailbox.icons.emplace_back());
        if (!icons.ok()) {
            refuse(mailbox);
            return IndexRead::Damaged;
        }
    }
    mailbox.indexBytes = std::int32_t(kIndexHeaderBytes + qint64(count) * MailboxIcon::kSize);
    mailbox.selected = selected >= 0 && selected < count ? selected : -1;
    mailbox.markedCount = markedCount;
    return IndexRead::Read;
}

int Mailbox_LoadIndex(Mailbox& mailbox, const QString& programFolder, const UserSettings& user, const QString& stem) {
    const QString path = Emails_BoxPath(programFolder, user.accountFolder, stem);
    switch (Mailbox_ReadIndex(mailbox, path, user.ownerId)) {
    case IndexRead::Missing:
        mailbox.icons.reserve(1);
        Mailbox_SaveIndex(mailbox, programFolder, user, stem);
        return 0;
    case IndexRead::Unopenable:
        if (!path.isEmpty())
            showMessage(QStringLiteral("Couldn't find"), path, MessageIcon::Warning);
        return 1;
    case IndexRead::Damaged:
        Emails_ShowCorrupted();
        return 1;
    case IndexRead::OtherOwner:
        showSecurityWarning();
        return 1;
    case IndexRead::Read:
        break;
    }
    return 1;
}

QByteArray Mailbox_SerializeIndex(const Mailbox& mailbox) {
    QByteArray block(kIndexHeaderBytes + qsizetype(mailbox.count()) * MailboxIcon::kSize, Qt::Uninitialized);
    char* p = block.data();
    putInt32(p, 0, kIndexVersion);
    putInt32(p, 4, mailbox.ownerId);
    putInt32(p, 8, mailbox.count());
    putInt32(p, 12, mailbox.selected);
    putInt32(p, 16, mailbox.markedCount);
    for (std::int32_t i = 0; i < mailbox.count(); ++i)
        MailboxIcon_Write(mailbox.icons[std::size_t(i)], p + kIndexHeaderBytes + qsizetype(i) * MailboxIcon::kSize);
    return block;
}

int Mailbox_SaveIndex(Mailbox& mailbox, const QString& programFolder, const UserSettings& user, const QString& stem) {
    if (mailbox.readOnly)
        return 0;
    const QString path = Emails_BoxPath(programFolder, user.accountFolder, stem);
    int error = 0;
    if (!Mailbox_Commit(mailbox, path, {}, -1, &error)) {
        showCouldntSave(path, error);
        return 0;
    }
    return 1;
}

namespace {

struct Placement {
    qint64 record = 0;
    qint64 index = 0;
};

// Where a record of `recordBytes` and the new index of `indexBytes` go. Every record lies before the live
// index [O, O + L); R is the end of the last one. The index takes turns on either side of one boundary, so
// that the space of the index before the last is used again: when it is the last thing in the file it
// goes just before it (ending at O), otherwise, or with no record to place, just after it (from O + L),
// over the dead one there. When the records' gap before it runs out, the record goes past both and the
// index past the record with a gap
// of twice its size (at least 16 KiB) for the records that follow; the space left behind is reclaimed by
// compaction.
// Icons first .. first + count - 1 are those whose records are being placed.
Placement placeIndex(const Mailbox& box, int first, int count, qint64 fileSize, qint64 recordBytes, qint64 indexBytes) {
    const qint64 o = box.indexOffset;
    const qint64 l = box.indexBytes;
    qint64 r = 4;
    for (int i = 0; i < box.count(); ++i) {
        if (i >= first && i < first + count)
            continue;
        const MailboxIcon& icon = box.icons[std::size_t(i)];
        // A record ending past the live index is none of this file's (a Search result points into
        // another folder's file).
        const qint64 end = qint64(icon.recordOffset) + std::max<std::int32_t>(icon.recordSize, 0);
        if (icon.recordOffset >= 4 && end <= o)
            r = std::max(r, end);
    }
    if (l <= 0) {
        // No index of this mailbox was read from the file or written to it: a new file, or one whose
        // records and live index are unknown here and so are left alone.
        const qint64 end = std::max<qint64>(fileSize, 4);
        return {end, end + recordBytes};
    }
    const bool liveIsLast = fileSize <= o + l;
    if (liveIsLast && r + recordBytes + indexBytes <= o)
        return {r, o - indexBytes};
    if ((!liveIsLast && r + recordBytes <= o) || recordBytes == 0)
        return {r, o + l};
    const qint64 record = r + recordBytes <= o ? r : std::max(r, o + l);
    return {record, record + recordBytes + std::max<qint64>(2 * indexBytes, 16 * 1024)};
}

bool writeAt(QFile& file, qint64 at, const char* data, qint64 size) {
    return file.seek(at) && file.write(data, size) == size && file.flush();
}

bool syncFile(QFile& file) {
    return platform::syncFile(file);
}

// A move of one file's index to a place with room before it, run by a worker thread.
struct RoomMove {
    RoomMove() = default;
    RoomMove(const RoomMove&) = delete;
    RoomMove& operator=(const RoomMove&) = delete;
    ~RoomMove() {
        if (worker.joinable())
            worker.join();
    }
    std::thread worker;
    std::atomic<bool> ended{false};
    std::vector<std::function<void()>> waiting; // called from the event loop when it ends
    // Set by the worker before `ended`:
    bool moved = false;
    qint64 oldOffset = 0;
    qint64 oldBytes = 0;
    qint64 newOffset = 0;
    qint64 newBytes = 0;
};

std::atomic<bool>& workerStartsFail() {
    static std::atomic<bool> fail{false};
    return fail;
}

// A worker thread, or std::system_error when none can be made (as the system says when it runs out of them).
template <class F> std::thread startWorkerThread(F&& work) {
    if (workerStartsFail())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "no thread");
    return std::thread(std::forward<F>(work));
}

// The moves by file; used by the window's thread only (the worker touches only its own move).
std::map<QString, std::shared_ptr<RoomMove>>& roomMoves() {
    static std::map<QString, std::shared_ptr<RoomMove>> moves;
    return moves;
}

// `bytes` bytes of `file` at `from` copied to `to` (ranges apart) by the kernel, without passing through this
// process: an index of tens of megabytes moves in a few milliseconds. False when the file system cannot, and
// the caller copies it itself.
bool copyWithinFile(QFile& file, qint64 from, qint64 to, qint64 bytes) {
    const int fd = file.handle();
    loff_t in = from;
    loff_t out = to;
    while (bytes > 0) {
        const ssize_t copied = ::copy_file_range(fd, &in, fd, &out, std::size_t(bytes), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            return false;
        bytes -= copied;
    }
    return true;
}

// The worker: the index the file names (the one the mailbox last read or wrote) copied past the file's end and
// made durable, then named at byte 0 and made durable. Anything unexpected leaves the file as it was.
void moveIndex(RoomMove& move, const QString& path, qint64 room) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || readInt32(file) != move.oldOffset)
        return;
    const qint64 at = std::max(file.size(), move.oldOffset + move.oldBytes) + room;
    if (at + move.oldBytes > kMaxBoxBytes)
        return;
    if (!copyWithinFile(file, move.oldOffset, at, move.oldBytes)) {
        if (!file.seek(move.oldOffset))
            return;
        const QByteArray block = file.read(move.oldBytes);
        if (block.size() != move.oldBytes || !writeAt(file, at, block.constData(), block.size()))
            return;
    }
    if (!syncFile(file))
        return;
    char head[4];
    putInt32(head, 0, std::int32_t(at));
    if (!writeAt(file, 0, head, 4) || !syncFile(file)) {
        // The offset may have reached the file before the failure was seen: it is put back.
        putInt32(head, 0, std::int32_t(move.oldOffset));
        writeAt(file, 0, head, 4);
        return;
    }
    move.moved = true;
    move.newOffset = at;
    move.newBytes = move.oldBytes;
}

// Runs `done` from the event loop.
void later(std::function<void()> done) {
    if (done && QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(done));
}

// No worker outlives the application: they are waited for as it goes.
void joinAllMoves() {
    for (auto& [path, move] : roomMoves())
        if (move->worker.joinable())
            move->worker.join();
}

// Waits for the move of `path` (if any) and forgets it, giving `mailbox` the new place when it still knows the
// old one.
bool finishMove(const QString& path, Mailbox* mailbox) {
    auto& moves = roomMoves();
    const auto it = moves.find(path);
    if (it == moves.end())
        return false;
    const std::shared_ptr<RoomMove> move = it->second;
    moves.erase(it);
    if (move->worker.joinable())
        move->worker.join();
    const bool taken =
        move->moved && mailbox && mailbox->indexOffset == move->oldOffset && mailbox->indexBytes == move->oldBytes;
    if (taken) {
        mailbox->indexOffset = std::int32_t(move->newOffset);
        mailbox->indexBytes = std::int32_t(move->newBytes);
    }
    // Someone waiting still hears of the end.
    for (auto& done : std::exchange(move->waiting, {}))
        later(std::move(done));
    return taken;
}

// A mailbox whose icons are all named by the index it last read or wrote.
bool knowsItsIndex(const Mailbox& mailbox) {
    return mailbox.indexOffset >= 4 &&
           mailbox.indexBytes == kIndexHeaderBytes + qint64(mailbox.count()) * MailboxIcon::kSize;
}

// Writes `records` and the index as Mailbox_Commit does; icons first .. first + count - 1 (each with its
// record size set) take their records' offsets, which lie end to end in icon order.
bool commitRange(Mailbox& mailbox, const QString& path, const QByteArray& records, int first, int count, int* error) {
    finishMove(path, &mailbox);
    errno = 0;
    const auto fail = [&](int e) {
        if (error)
            *error = e;
        return false;
    };
    if (path.isEmpty())
        return fail(ENOENT);
    qint64 named = 0;
    for (int i = first; i < first + count; ++i)
        named += std::max<std::int32_t>(mailbox.icons[std::size_t(i)].recordSize, 0);
    if (count > 0 && named != records.size())
        return fail(EINVAL);
    QFile file(path);
    const bool newFile = !file.exists();
    if (!file.open(QIODevice::ReadWrite))
        return fail(errno);
    const qint64 indexBytes = kIndexHeaderBytes + qint64(mailbox.count()) * MailboxIcon::kSize;
    char head[4];
    const qint64 fileSize = file.size();
    // A file whose offset names another index than the one this mailbox was read with was written by
    // someone else since: nothing in it is overwritten, all goes past its end.
    const bool stale = mailbox.indexBytes > 0 && readInt32(file) != mailbox.indexOffset;
    const qint64 end = std::max<qint64>(fileSize, 4);
    const Placement place = stale ? Placement{end, end + records.size()}
                                  : placeIndex(mailbox, first, count, fileSize, records.size(), indexBytes);
    if (place.index + indexBytes > kMaxBoxBytes)
        return fail(EOVERFLOW);
    std::vector<std::int32_t> oldOffsets;
    qint64 at = place.record;
    for (int i = first; i < first + count; ++i) {
        MailboxIcon& icon = mailbox.icons[std::size_t(i)];
        oldOffsets.push_back(icon.recordOffset);
        icon.recordOffset = std::int32_t(at);
        at += std::max<std::int32_t>(icon.recordSize, 0);
    }
    const QByteArray block = Mailbox_SerializeIndex(mailbox);
    putInt32(head, 0, std::int32_t(place.index));
    // The records and the index are on the disk before the offset names them.
    // A new file's entry in its folder is durable with it.
    const bool written = (records.isEmpty() || writeAt(file, place.record, records.constData(), records.size())) &&
                         writeAt(file, place.index, block.constData(), block.size()) && syncFile(file) &&
                         writeAt(file, 0, head, 4) && syncFile(file) && (!newFile || platform::syncFolderOf(path));
    if (!written) {
        const int e = errno ? errno : EIO;
        // The offset may have reached the file before the failure was seen: it is put back.
        putInt32(head, 0, mailbox.indexOffset);
        if (mailbox.indexBytes > 0)
            writeAt(file, 0, head, 4);
        for (std::size_t i = 0; i < oldOffsets.size(); ++i)
            mailbox.icons[std::size_t(first) + i].recordOffset = oldOffsets[i];
        // A new file that never got its first index names nothing: it goes rather than be left empty.
        if (newFile)
            file.remove();
        return fail(e);
    }
    mailbox.indexOffset = std::int32_t(place.index);
    mailbox.indexBytes = std::int32_t(indexBytes);
    return true;
}

} // namespace

bool Mailbox_Commit(Mailbox& mailbox, const QString& path, const QByteArray& record, int recordIcon, int* error) {
    if (recordIcon < 0 || recordIcon >= mailbox.count())
        return commitRange(mailbox, path, record, mailbox.count(), 0, error);
    MailboxIcon& icon = mailbox.icons[std::size_t(recordIcon)];
    const std::int32_t oldSize = icon.recordSize;
    icon.recordSize = std::int32_t(record.size());
    if (commitRange(mailbox, path, record, recordIcon, 1, error))
        return true;
    mailbox.icons[std::size_t(recordIcon)].recordSize = oldSize;
    return false;
}

namespace {

enum class Appended { Done, Failed, NotHere };

// New icons added to the live index where it lies, at a cost that does not grow with the index: the records
// go into the gap before it, the icons just past its end (where nothing lives: records always lie before the
// index), both are made durable, and only then is the count in its header turned to name them, and made
// durable: a kill or a failed write leaves the file naming the old count's icons or all of them, whole.
// NotHere when the file is not as this mailbox last read or wrote it, or the gap is too small.
Appended appendInPlace(Mailbox& mailbox, const QString& path, const QByteArray& records, int first, int* error) {
    finishMove(path, &mailbox);
    const qint64 o = mailbox.indexOffset;
    const qint64 l = mailbox.indexBytes;
    const int count = mailbox.count() - first;
    if (path.isEmpty() || count <= 0 || l != kIndexHeaderBytes + qint64(first) * MailboxIcon::kSize || o < 4)
        return Appended::NotHere;
    qint64 r = 4;
    qint64 named = 0;
    for (int i = 0; i < mailbox.count(); ++i) {
        const MailboxIcon& icon = mailbox.icons[std::size_t(i)];
        const qint64 size = std::max<std::int32_t>(icon.recordSize, 0);
        if (i >= first) {
            named += size;
            continue;
        }
        const qint64 end = qint64(icon.recordOffset) + size;
        if (icon.recordOffset >= 4 && end <= o)
            r = std::max(r, end);
    }
    const qint64 newEnd = o + kIndexHeaderBytes + qint64(mailbox.count()) * MailboxIcon::kSize;
    if (named != records.size() || r + records.size() > o || newEnd > kMaxBoxBytes)
        return Appended::NotHere;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return Appended::NotHere;
    // Only the index this mailbox knows, as it knows it, is added to.
    if (readInt32(file) != o || !file.seek(o))
        return Appended::NotHere;
    platform::ByteReader header(file.read(kIndexHeaderBytes));
    if (header.i32At(0) != kIndexVersion || header.i32At(4) != mailbox.ownerId || header.i32At(8) != first ||
        !header.ok())
        return Appended::NotHere;
    errno = 0;
    qint64 at = r;
    for (int i = first; i < mailbox.count(); ++i) {
        MailboxIcon& icon = mailbox.icons[std::size_t(i)];
        icon.recordOffset = std::int32_t(at);
        at += std::max<std::int32_t>(icon.recordSize, 0);
    }
    QByteArray icons(qsizetype(count) * MailboxIcon::kSize, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        MailboxIcon_Write(mailbox.icons[std::size_t(first + i)], icons.data() + qsizetype(i) * MailboxIcon::kSize);
    char newCount[4];
    putInt32(newCount, 0, mailbox.count());
    const bool written = (records.isEmpty() || writeAt(file, r, records.constData(), records.size())) &&
                         writeAt(file, o + l, icons.constData(), icons.size()) && syncFile(file) &&
                         writeAt(file, o + 8, newCount, 4) && syncFile(file);
    if (!written) {
        if (error)
            *error = errno ? errno : EIO;
        // The count may have reached the file before the failure was seen: it is put back.
        putInt32(newCount, 0, first);
        writeAt(file, o + 8, newCount, 4);
        return Appended::Failed;
    }
    mailbox.indexBytes = std::int32_t(newEnd - o);
    return Appended::Done;
}

} // namespace

bool Mailbox_CommitRecords(Mailbox& mailbox, const QString& path, const QByteArray& records, int firstRecordIcon,
                           int* error) {
    const int first = std::clamp(firstRecordIcon, 0, mailbox.count());
    std::vector<std::int32_t> offsets;
    for (int i = first; i < mailbox.count(); ++i)
        offsets.push_back(mailbox.icons[std::size_t(i)].recordOffset);
    switch (appendInPlace(mailbox, path, records, first, error)) {
    case Appended::Done:
        return true;
    case Appended::Failed:
        for (std::size_t i = 0; i < offsets.size(); ++i)
            mailbox.icons[std::size_t(first) + i].recordOffset = offsets[i];
        return false;
    case Appended::NotHere:
        break;
    }
    return commitRange(mailbox, path, records, first, mailbox.count() - first, error);
}

qint64 Mailbox_RoomBeforeIndex(const Mailbox& mailbox) {
    if (!knowsItsIndex(mailbox))
        return -1;
    qint64 r = 4;
    for (const MailboxIcon& icon : mailbox.icons) {
        const qint64 end = qint64(icon.recordOffset) + std::max<std::int32_t>(icon.recordSize, 0);
        if (icon.recordOffset >= 4 && end <= mailbox.indexOffset)
            r = std::max(r, end);
    }
    return mailbox.indexOffset - r;
}

bool Mailbox_StartMakingRoom(const Mailbox& mailbox, const QString& path, qint64 room, std::function<void()> done) {
    if (path.isEmpty() || mailbox.readOnly || !knowsItsIndex(mailbox) || roomMoves().count(path))
        return false;
    auto move = std::make_shared<RoomMove>();
    move->oldOffset = mailbox.indexOffset;
    move->oldBytes = mailbox.indexBytes;
    if (done)
        move->waiting.push_back(std::move(done));
    QObject* app = QCoreApplication::instance();
    static const bool joinedAtExit = [] {
        qAddPostRoutine(joinAllMoves);
        return true;
    }();
    Q_UNUSED(joinedAtExit);
    // The move the worker works on lives until it is joined; the event loop hears of the end. It is entered as
    // running only once its thread runs: a thread that cannot be made starts nothing, and the commit that
    // follows moves the index itself.
    std::thread worker;
    try {
        worker = startWorkerThread([raw = move.get(), weak = std::weak_ptr<RoomMove>(move), path, room, app] {
            moveIndex(*raw, path, room);
            raw->ended = true;
            if (app)
                QMetaObject::invokeMethod(
                    app,
                    [weak] {
                        if (const std::shared_ptr<RoomMove> ended = weak.lock())
                            for (auto& waiter : std::exchange(ended->waiting, {}))
                                if (waiter)
                                    waiter();
                    },
                    Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    move->worker = std::move(worker);
    roomMoves()[path] = move;
    return true;
}

void Mailbox_SetWorkerStartsFail(bool fail) {
    workerStartsFail() = fail;
}

bool Mailbox_MakingRoom(const QString& path) {
    const auto it = roomMoves().find(path);
    return it != roomMoves().end() && !it->second->ended;
}

void Mailbox_WhenRoomMade(const QString& path, std::function<void()> done) {
    if (!done)
        return;
    const auto it = roomMoves().find(path);
    if (it == roomMoves().end() || it->second->ended) {
        later(std::move(done));
        return;
    }
    it->second->waiting.push_back(std::move(done));
}

bool Mailbox_FinishMakingRoom(const QString& path, Mailbox* mailbox) {
    return finishMove(path, mailbox);
}

void Mailbox_AddIcon(Mailbox& mailbox, const MailboxIcon& icon, std::int32_t sourceFolderId) {
    MailboxIcon copy = icon;
    copy.dragged = 0;
    copy.marked = 0;
    copy.dismissTarget = -1;
    copy.sourceFolderId = sourceFolderId;
    mailbox.icons.push_back(copy);
}

int Mailbox_FindById(const Mailbox& mailbox, std::int32_t id) {
    if (id == -1)
        return -1;
    for (int i = 0; i < mailbox.count(); ++i)
        if (!mailbox.icons[std::size_t(i)].deleted && mailbox.icons[std::size_t(i)].id == id)
            return i;
    return -1;
}

int Mailbox_FindLastById(const Mailbox& mailbox, std::int32_t id) {
    if (id == -1)
        return -1;
    for (int i = mailbox.count() - 1; i >= 0; --i)
        if (mailbox.icons[std::size_t(i)].id == id)
            return i;
    return -1;
}

int Mailbox_FindBySlot(const Mailbox& mailbox, std::int32_t slot) {
    for (int i = 0; i < mailbox.count(); ++i)
        if (!mailbox.icons[std::size_t(i)].deleted && mailbox.icons[std::size_t(i)].slot == slot)
            return i;
    return -1;
}

int Mailbox_FindNextToSend(const Mailbox& mailbox) {
    for (int i = 0; i < mailbox.count(); ++i) {
        const MailboxIcon& icon = mailbox.icons[std::size_t(i)];
        if (!icon.deleted && (icon.state == kStateQueued || icon.state == kStateSending))
            return i;
    }
    return -1;
}

int Mailbox_FindAdjacentUnread(const Mailbox& mailbox, int index, int direction) {
    if (mailbox.count() < 2 || !validIndex(mailbox, index))
        return index;
    const std::int32_t from = mailbox.icons[std::size_t(index)].slot;
    int near = -1;
    int wrap = -1;
    for (int i = 0; i < mailbox.count(); ++i) {
        const MailboxIcon& icon = mailbox.icons[std::size_t(i)];
        if (icon.deleted || icon.state != kStateUnread)
            continue;
        const auto slotOf = [&](int j) { return mailbox.icons[std::size_t(j)].slot; };
        if (direction == 0) {
            if (icon.slot < from && (near < 0 || icon.slot > slotOf(near)))
                near = i;
            if (wrap < 0 || icon.slot > slotOf(wrap))
                wrap = i;
        } else {
            if (icon.slot > from && (near < 0 || icon.slot < slotOf(near)))
                near = i;
            if (wrap < 0 || icon.slot < slotOf(wrap))
                wrap = i;
        }
    }
    if (near >= 0)
        return near;
    return wrap >= 0 ? wrap : index;
}

int Mailbox_FindNextUnmarked(const Mailbox& mailbox, int direction) {
    if (!validIndex(mailbox, mailbox.selected))
        return -1;
    const int s = mailbox.icons[std::size_t(mailbox.selected)].slot;
    const std::vector<int> bySlot = iconsBySlot(mailbox);
    const auto unmarked = [&](int slot) {
        const int i = bySlot[std::size_t(slot)];
        return i >= 0 && !mailbox.icons[std::size_t(i)].marked;
    };
    const auto up = [&]() {
        for (int slot = std::max(s + 1, 0); slot < mailbox.count(); ++slot)
            if (unmarked(slot))
                return slot;
        return -1;
    };
    const auto down = [&]() {
        for (int slot = std::min(s - 1, mailbox.count() - 1); slot >= 0; --slot)
            if (unmarked(slot))
                return slot;
        return -1;
    };
    int found = direction != 0 ? up() : down();
    if (found < 0)
        found = direction != 0 ? down() : up();
    return found >= 0 ? found : s;
}

int Mailbox_HitTestIcon(const Mailbox& mailbox, std::int32_t point, std::int32_t scrollPosition) {
    const int fx = std::int16_t(point & 0xFFFF) + scrollPosition - 6;
    const int fy = std::int16_t(std::uint32_t(point) >> 16) - 28;
    for (int i = 0; i < mailbox.count(); ++i) {
        const MailboxIcon& icon = mailbox.icons[std::size_t(i)];
        if (!icon.deleted && icon.x - 38 < fx && fx < icon.x + 38 && icon.y - 18 < fy && fy < icon.y + 39)
            return i;
    }
    return -1;
}

int Mailbox_MoveSelection(Mailbox& mailbox, int columnStep, int slotStep, int rows, int clearMarks) {
    if (!validIndex(mailbox, mailbox.selected))
        return -1;
    const MailboxIcon& from = mailbox.icons[std::size_t(mailbox.selected)];
    int found = -1;
    if (slotStep != 0) {
        const int slot = std::clamp(from.slot + slotStep, 0, std::max(mailbox.count() - 1, 0));
        found = Mailbox_FindBySlot(mailbox, slot);
    } else {
        int column = from.column + columnStep;
        int row = from.row;
        if (row >= rows) {
            column += 1;
            row = 0;
        } else if (row < 0) {
            column -= 1;
            row = rows - 1;
        }
        for (int i = 0; i < mailbox.count() && found < 0; ++i) {
            const MailboxIcon& icon = mailbox.icons[std::size_t(i)];
            if (!icon.deleted && icon.column == column && icon.row == row)
                found = i;
        }
    }
    if (found >= 0 && clearMarks == 1)
        for (MailboxIcon& icon : mailbox.icons)
            icon.marked = 0;
    return found;
}

int Mailbox_HasUnreadOrDrafts(const Mailbox& mailbox) {
    return countIcons(mailbox, [](const MailboxIcon& i) { return i.state == kStateUnread || i.state == kStateWriting; })
               ? 1
               : 0;
}

int Mailbox_IsSending(const Mailbox& mailbox) {
    return countIcons(mailbox, [](const MailboxIcon& i) { return i.state == kStateSending; }) ? 1 : 0;
}

int Mailbox_HasPendingDismissals(const Mailbox& mailbox) {
    return countIcons(mailbox, [](const MailboxIcon& i) { return i.dismissTarget != -1; }) ? 1 : 0;
}

int Mailbox_CountUnread(const Mailbox& mailbox) {
    return countIcons(mailbox, [](const MailboxIcon& i) { return i.state == kStateUnread; });
}

int Mailbox_CountQueued(const Mailbox& mailbox) {
    return countIcons(mailbox, [](const MailboxIcon& i) { return i.state == kStateQueued; });
}

int Mailbox_CountDrafts(const Mailbox& mailbox) {
    return countIcons(mailbox, [](const MailboxIcon& i) { return i.state == kStateWriting; });
}

int Mailbox_CountMarked(const Mailbox& mailbox) {
    return countIcons(mailbox, [](const MailboxIcon& i) { return i.marked == 1; });
}

} // namespace lumora
