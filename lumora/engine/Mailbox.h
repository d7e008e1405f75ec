#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class ByteReader;
}

// A folder's index: one 392-byte icon per stored record, kept after the records at the end of the
// folder's ".box". The block is int32 1000, owner id, count, selected, marked count, then the icons.
namespace lumora {

struct UserSettings;

struct MailboxIcon {
    static constexpr qsizetype kSize = 392;
    static constexpr qsizetype kNameWidth = 48;
    static constexpr qsizetype kAddressWidth = 64;
    static constexpr qsizetype kSubjectWidth = 128;

    std::int32_t id = 0;
    std::int32_t deleted = 0;
    std::int32_t recordOffset = 0;
    std::int32_t recordSize = 0;
    std::int32_t dragged = 0;
    std::int32_t marked = 0;
    std::int32_t received = 0;
    std::int32_t state = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t drawX = 0;
    std::int32_t drawY = 0;
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t slot = 0;
    std::int32_t pictureColumn = 0;
    std::int32_t pictureRow = 0;
    std::int32_t junkScore = 0;
    std::int32_t recipientCount = 0;
    std::int32_t attachmentCount = 0;
    // The three texts stay in their stored 8-bit form, so that a large index costs no more memory than
    // its file and loads without decoding.
    std::array<char, kNameWidth> nameBytes{};
    std::array<char, kAddressWidth> addressBytes{};
    std::array<char, kSubjectWidth> subjectBytes{};
    std::int64_t date = 0;
    std::int64_t receivedTime = 0;
    std::int64_t createdTime = 0;
    std::int32_t sourceFolderId = 0;
    std::int32_t dismissTarget = -1;
    std::int32_t shrinkStep = 0;
    std::int32_t flightDone = 0;

    QString name() const;
    QString address() const;
    QString subject() const;
    // Each cut to its field: 47, 63 and 127 characters.
    void setName(const QString& text);
    void setAddress(const QString& text);
    void setSubject(const QString& text);
};

// Reads the 392 bytes of an icon at `at`; an icon that does not lie whole in the data reads as a new one
// and leaves `bytes` failed.
void MailboxIcon_Read(platform::ByteReader& bytes, qsizetype at, MailboxIcon& icon);
// Writes the 392 bytes; the reserved tail is zero.
void MailboxIcon_Write(const MailboxIcon& icon, char* bytes);

struct MailboxLabel {
    QString text;
    std::int32_t left = 0;
    std::int32_t right = 0;
};

struct Mailbox {
    std::int32_t ownerId = 0;
    std::int32_t selected = -1;
    std::int32_t markedCount = 0;
    std::vector<MailboxIcon> icons; // deleted ones included
    std::int32_t hasUnreadOrDrafts = 0;
    std::int32_t sending = 0;
    std::int32_t hasPendingDismissals = 0;
    std::int32_t iconsDragged = 0;
    std::int32_t indexOffset = 4;
    // Bytes of the index block that the file's offset names now (0: the file holds none yet). Writing puts
    // a new index where it touches neither that block nor any record.
    std::int32_t indexBytes = 0;
    std::vector<MailboxLabel> labels;
    // The file is another owner's, damaged or cannot be opened: it is never written over, and nothing is
    // stored into it.
    bool readOnly = false;

    std::int32_t count() const { return std::int32_t(icons.size()); }
};

inline constexpr std::int32_t kIndexVersion = 1000;
inline constexpr qsizetype kIndexHeaderBytes = 20;
// The index's offsets are int32, so no ".box" may grow past this.
inline constexpr qint64 kMaxBoxBytes = 0x7FFFFFFF;

std::unique_ptr<Mailbox> Mailbox_Create(std::int32_t ownerId);
void Mailbox_Destroy(std::unique_ptr<Mailbox>& holder);
// Frees icons and labels; owner id, selection and marked count become 0.
void Mailbox_Clear(Mailbox& mailbox);

enum class IndexRead { Read, Missing, Unopenable, Damaged, OtherOwner };
// Reads the index of the ".box" at `path` without a box; anything but Read and Missing leaves the mailbox
// empty and read-only.
IndexRead Mailbox_ReadIndex(Mailbox& mailbox, const QString& path, std::int32_t ownerId);

// Reads the folder's index. A missing file becomes a new empty index, written at once: 0. Otherwise 1.
// An index of another owner shows the security warning; a file that cannot be opened, or whose index
// offset or count does not fit in the file, shows its box. In these three cases the mailbox is empty
// and read-only.
int Mailbox_LoadIndex(Mailbox& mailbox, const QString& programFolder, const UserSettings& user, const QString& stem);
// Writes the index (see Mailbox_Commit) and turns the offset at byte 0 to it: 1. 0 for a read-only mailbox,
// and 0 with the "Couldn't save" box when the file cannot be written (its index is then as it was).
int Mailbox_SaveIndex(Mailbox& mailbox, const QString& programFolder, const UserSettings& user, const QString& stem);

// Writes `record` (when not empty) and then the mailbox's index into the ".box" at `path`, each where it
// touches neither the index the file names now nor any record, makes both durable, and only then turns the
// offset at byte 0 to the new index and makes that durable: a kill or a failed write at any moment leaves
// the file naming its old index or the new one, whole. Records always lie before the index. Icon
// `recordIcon` (-1: none) is given the record's offset and size. False (with `error` the errno) when a
// write failed: the file's index and the mailbox's offset are then as they were.
bool Mailbox_Commit(Mailbox& mailbox, const QString& path, const QByteArray& record, int recordIcon,
                    int* error = nullptr);
// The same for the records of icons `firstRecordIcon` to the last, each with its record size set, laid end to
// end in `records`: all are written with one index. When the file's index is the one this mailbox last read
// or wrote and the gap before it takes the records, the new icons are added to it where it lies instead,
// their count in its header turned last: a cost that does not grow with the index. False (with `error` the
// errno) when a write failed: the file's index, the mailbox's offset and the icons' record offsets are then
// as they were.
bool Mailbox_CommitRecords(Mailbox& mailbox, const QString& path, const QByteArray& records, int firstRecordIcon,
                           int* error = nullptr);
// The index block as it is written.
QByteArray Mailbox_SerializeIndex(const Mailbox& mailbox);

// Moving a large index out of the way of new records takes longer than a step of the window's thread may,
// so it is done by a worker thread; meanwhile every write to that file waits for it first.
// The bytes of records that fit before the index where the mailbox last read or wrote it; -1 when the
// mailbox's icons are not those of that index (or it knows none).
qint64 Mailbox_RoomBeforeIndex(const Mailbox& mailbox);
// Starts copying the index that `path` names, the one the mailbox last read or wrote, past the file's end with
// room before it for at least `room` bytes of records, durable before the offset at byte 0 names it (as a
// commit does). `done` is called
// once from the event loop when the move ends, however it ends. False (nothing started) when the mailbox's
// icons are not those of the file's index or a move of `path` is running already.
bool Mailbox_StartMakingRoom(const Mailbox& mailbox, const QString& path, qint64 room, std::function<void()> done);
// Tests: every later worker thread fails to start (true), as when the system has none left to give.
void Mailbox_SetWorkerStartsFail(bool fail);
// Whether a move of `path`'s index is running.
bool Mailbox_MakingRoom(const QString& path);
// Calls `done` once from the event loop when the move of `path`'s index has ended (at once when none runs).
void Mailbox_WhenRoomMade(const QString& path, std::function<void()> done);
// Waits for a move of `path`'s index to end and, when `mailbox` (if given) still knows the index that was
// moved, gives it the index's new place (true). Every write of a ".box" file does this first.
bool Mailbox_FinishMakingRoom(const QString& path, Mailbox* mailbox);

// Appends a copy with dragged 0, marked 0, dismissTarget -1 and the given source folder id.
void Mailbox_AddIcon(Mailbox& mailbox, const MailboxIcon& icon, std::int32_t sourceFolderId);

// Lookups: an icon index, -1 for none.
int Mailbox_FindById(const Mailbox& mailbox, std::int32_t id);
int Mailbox_FindLastById(const Mailbox& mailbox, std::int32_t id);
int Mailbox_FindBySlot(const Mailbox& mailbox, std::int32_t slot);
int Mailbox_FindNextToSend(const Mailbox& mailbox);
// The unread icon before (direction 0) or after (1) icon `index` in slot order, wrapping round; `index`
// when there is none.
int Mailbox_FindAdjacentUnread(const Mailbox& mailbox, int index, int direction);
// The nearest slot from the selected icon's that holds an unmarked icon: a slot, or -1 with no selection.
int Mailbox_FindNextUnmarked(const Mailbox& mailbox, int direction);
// The icon under a client point (x low, y high 16 bits, signed) with the field scrolled by
// `scrollPosition`.
int Mailbox_HitTestIcon(const Mailbox& mailbox, std::int32_t point, std::int32_t scrollPosition);
int Mailbox_MoveSelection(Mailbox& mailbox, int columnStep, int slotStep, int rows, int clearMarks);

int Mailbox_HasUnreadOrDrafts(const Mailbox& mailbox);
int Mailbox_IsSending(const Mailbox& mailbox);
int Mailbox_HasPendingDismissals(const Mailbox& mailbox);
int Mailbox_CountUnread(const Mailbox& mailbox);
int Mailbox_CountQueued(const Mailbox& mailbox);
int Mailbox_CountDrafts(const Mailbox& mailbox);
// Undeleted icons with `marked` 1.
int Mailbox_CountMarked(const Mailbox& mailbox);

} // namespace lumora
