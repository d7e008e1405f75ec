#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace platform {
class Random;
}

// What changes a folder's ".box": appending a message, storing an edited one anew, moving messages to
// another folder and back, deleting them, ageing out junk and compacting a file. Records are never
// rewritten in place here: a changed or moved message is appended anew and its old icon marked deleted;
// deleted records stay until the folder is compacted.
namespace lumora {

struct Email;
struct FolderList;
struct Mailbox;
struct MailboxIcon;
struct MailboxView;
struct UserSettings;

// Appends the record and a copy of the icon (pointing at the record) to the folder: both are written where
// the file's index does not lie and made durable before the offset at byte 0 names the new index
// (Mailbox_Commit). keepSelection 0 selects the new icon. False, with the file's index as it was, when the
// folder is read-only or a write fails (the "Couldn't save" box, or the failure kept by a
// StoreFailureScope).
bool Mailbox_StoreEmail(const QString& programFolder, const UserSettings& user, Email& email, const MailboxIcon& icon,
                        const QString& stem, int keepSelection);

// The same with the folder's index already in memory (as read by Mailbox_LoadIndex), which then holds the
// new icon; on failure it is as it was.
bool Mailbox_AppendEmail(Mailbox& box, const QString& programFolder, const UserSettings& user, Email& email,
                         const MailboxIcon& icon, const QString& stem, int keepSelection);

// Stores the shown Email anew when it was modified: its old icon is marked deleted, the new one selected.
void Mailbox_SaveCurrentEmail(MailboxView& view);
int Mailbox_SaveCurrentIndex(MailboxView& view);

// Moves one message of the current folder to the folder `targetStem`, teaching the junk predictor when it
// leaves or enters Junk. The icon stays when the message cannot be stored there.
void Mailbox_DismissIcon(MailboxView& view, int iconIndex, const QString& targetStem);
// Moves every marked message, the last first, and pushes one undo record with the ids moved.
// A move (of one or of many) is named in the account's "Moving.pending" before the target gains the first
// email, and the name goes once the source has given up the last: see Mailbox_SettleMoves.
void Mailbox_DismissMarked(MailboxView& view, int targetFolderIndex);
// Undo of a move: the icon in the current folder (which must be `movedFromStem`) is undeleted, then the copy
// in `movedToStem` deleted, as a named move (see Mailbox_DismissMarked). Without that icon the copy stays.
void Mailbox_MoveIconBack(MailboxView& view, std::int32_t emailId, const QString& movedToStem,
                          const QString& movedFromStem);
// Deletes every marked message of the current folder and, outside the Out folder, the attachment files
// that only they reference (see below). The caller writes and arranges the index.
void Mailbox_DeleteMarked(MailboxView& view);
// At the start of an account: a move cut short by a kill may have left one email live in both folders (the
// target stored it, the source had not yet given it up); the source's copy is deleted, so that each email is
// live in one folder. Nothing to do without a named move.
void Mailbox_SettleMoves(const QString& programFolder, const UserSettings& user);
// Ages out the Junk folder by the account's junk deletion setting.
void Mailbox_DeleteOldJunk(const QString& programFolder, const UserSettings& user, const FolderList& folders);

// Rewrites a folder's file without its deleted records and the space of its old indexes (through a new file
// renamed over the old one) and drops the Search icons that pointed into it. 1 when compacted; 0 when there
// was nothing to do (no deleted icon and no more than the records and the index), the folder is Search, or
// the file could not be read or written (the file is then as it was).
int Mailbox_CompactFolder(const QString& programFolder, const UserSettings& user, FolderList& folders, int folderIndex);
// Compacts a folder drawn at random (never Search).
int Mailbox_CompactRandomFolder(const QString& programFolder, const UserSettings& user, FolderList& folders,
                                platform::Random& random);

// The attachment files that deleting these messages would leave unreferenced: files in the program's
// Attachments folder named by received messages; a file another stored message of the account names
// stays. Deleted here.
void Mailbox_DeleteAttachmentFiles(const QString& programFolder, const UserSettings& user, const FolderList& folders,
                                   const QList<Email>& deletedEmails, const Mailbox* currentIndex,
                                   const QString& currentStem);

} // namespace lumora
