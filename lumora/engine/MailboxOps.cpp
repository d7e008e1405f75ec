#include "lumora/engine/MailboxOps.h"

#include "lumora/engine/Arrangement.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Random.h"
#include "platform/SaveFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cerrno>

namespace lumora {

namespace {

// A compaction that cannot write leaves the folder as it was. While the stores are saved together (at exit) the
// failure joins theirs in one box; otherwise it has a box of its own.
void tellCompactionFailure(const QString& path, int error) {
    if (!StoreFailureScope::collect(path, error))
        showMessage(QStringLiteral("Couldn't write"), path, MessageIcon::Information);
}

const QString kJunkStem = QStringLiteral("Junk");

QString stemAt(const FolderList& folders, int index) {
    return index >= 0 && index < folders.count() ? folders.folders[std::size_t(index)].stem : QString();
}

std::int32_t idAt(const FolderList& folders, int index) {
    return index >= 0 && index < folders.count() ? folders.folders[std::size_t(index)].id : -1;
}

// The folder whose file holds an icon's record: its own, or in Search the icon's source folder.
QString recordStem(const MailboxView& view, const MailboxIcon& icon) {
    return view.inSearchFolder() ? Folders_GetBoxNameById(*view.folders, icon.sourceFolderId) : view.currentStem();
}

bool loadIconEmail(const MailboxView& view, const MailboxIcon& icon, Email& email) {
    return Emails_Load(email, view.programFolder, view.user->accountFolder, recordStem(view, icon), icon.recordOffset);
}

void resetFlight(MailboxIcon& icon) {
    icon.shrinkStep = 0;
    icon.marked = 0;
    icon.dragged = 0;
    icon.dismissTarget = -1;
}

// A received attachment's file, when it lies in the program's Attachments folder under a plain name;
// "" otherwise (a file the user attached from elsewhere, or a name that would leave the folder).
QString attachmentsFolderFile(const QString& programFolder, const EmailAttachment& a) {
    const QString folder = QDir::cleanPath(QString(a.folder).replace(u'\\', u'/'));
    const QString own = QDir::cleanPath(programFolder + QStringLiteral("/Attachments"));
    const QString& name = a.fileName;
    if (folder != own || name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(u'\\') || name.contains(QChar(0)))
        return {};
    return own + u'/' + name;
}

// The file an attachment names, as the file system spells it.
QString attachmentPath(const EmailAttachment& a) {
    return QDir::cleanPath(QString(a.folder + a.fileName).replace(u'\\', u'/'));
}

// Copies `size` bytes from the source's `from` to the end of the target.
bool copyBytes(QFile& source, qint64 from, qint64 size, platform::SaveFile& target) {
    if (!source.seek(from))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (size > 0) {
        const QByteArray chunk = source.read(std::min(size, kChunk));
        if (chunk.isEmpty() || target.write(chunk) != chunk.size())
            return false;
        size -= chunk.size();
    }
    return true;
}

// Stores a message moved into `targetStem`, unless a move of it that was cut short after the target gained
// it and before the source gave it up already did: the target keeps one copy.
bool storeMoved(const MailboxView& view, Email& email, const MailboxIcon& icon, const QString& targetStem) {
    Mailbox target;
    Mailbox_LoadIndex(target, view.programFolder, *view.user, targetStem);
    if (!target.readOnly && Mailbox_FindById(target, icon.id) >= 0)
        return true;
    return Mailbox_AppendEmail(target, view.programFolder, *view.user, email, icon, targetStem, 1);
}

// A folder's stem is a file name.
constexpr qsizetype kMaxStemBytes = 255;

QString movingPath(const QString& programFolder, const UserSettings& user) {
    const QString folder = accountFolderPath(programFolder, user.accountFolder);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Moving.pending");
}

// A move is named on the disk before the target gains its first email: the stems and the ids. Without the
// name (it could not be written) the move still runs; only the settling after a kill is lost.
void nameMove(const MailboxView& view, const QString& sourceStem, const QString& targetStem,
              const QList<std::int32_t>& ids) {
    const QString path = movingPath(view.programFolder, *view.user);
    if (path.isEmpty() || ids.isEmpty())
        return;
    StoreWriter w;
    w.text(sourceStem);
    w.text(targetStem);
    w.int32(std::int32_t(ids.size()));
    for (std::int32_t id : ids)
        w.int32(id);
    saveStore(path, w.data());
}

// The source has given up every email it could: the move is over.
void endMove(const MailboxView& view) {
    const QString path = movingPath(view.programFolder, *view.user);
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

void Mailbox_SettleMoves(const QString& programFolder, const UserSettings& user) {
    const QString path = movingPath(programFolder, user);
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QByteArray bytes;
    if (loadStoreBounded(path, bytes) != StoreLoad::Read)
        return;
    StoreReader r(bytes);
    const QString sourceStem = r.text(kMaxStemBytes);
    const QString targetStem = r.text(kMaxStemBytes);
    const std::int32_t count = r.count(4);
    QList<std::int32_t> ids;
    for (std::int32_t i = 0; i < count && r.ok(); ++i)
        ids.append(r.int32());
    // A damaged name names nothing for sure: the folders stay as they are.
    if (!r.ok() || sourceStem.isEmpty() || targetStem.isEmpty() || sourceStem == targetStem) {
        QFile::remove(path);
        return;
    }
    Mailbox source;
    Mailbox target;
    const IndexRead sourceRead =
        Mailbox_ReadIndex(source, Emails_BoxPath(programFolder, user.accountFolder, sourceStem), user.ownerId);
    const IndexRead targetRead =
        Mailbox_ReadIndex(target, Emails_BoxPath(programFolder, user.accountFolder, targetStem), user.ownerId);
    if (sourceRead == IndexRead::Read && targetRead == IndexRead::Read) {
        // Live in both: the target's copy is whole (its index names it), so the source gives its copy up, as the
        // move would have done next.
        bool changed = false;
        for (std::int32_t id : std::as_const(ids)) {
            const int there = Mailbox_FindById(target, id);
            const int here = Mailbox_FindById(source, id);
            if (there >= 0 && here >= 0) {
                source.icons[std::size_t(here)].deleted = 1;
                source.icons[std::size_t(here)].marked = 0;
                changed = true;
            }
        }
        if (changed && !Mailbox_SaveIndex(source, programFolder, user, sourceStem))
            return; // kept for the next start
    }
    QFile::remove(path);
}

bool Mailbox_StoreEmail(const QString& programFolder, const UserSettings& user, Email& email, const MailboxIcon& icon,
                        const QString& stem, int keepSelection) {
    Mailbox box;
    Mailbox_LoadIndex(box, programFolder, user, stem);
    return Mailbox_AppendEmail(box, programFolder, user, email, icon, stem, keepSelection);
}

bool Mailbox_AppendEmail(Mailbox& box, const QString& programFolder, const UserSettings& user, Email& email,
                         const MailboxIcon& icon, const QString& stem, int keepSelection) {
    if (box.readOnly)
        return false;
    const QString path = Emails_BoxPath(programFolder, user.accountFolder, stem);
    const QByteArray record = Email_FitsRecord(email) ? Email_Serialize(email) : QByteArray();
    if (record.isEmpty()) {
        showMessage(QStringLiteral("Emails_Save() couldn't save:"), path, MessageIcon::Warning);
        return false;
    }
    const std::int32_t oldSelected = box.selected;
    box.icons.push_back(icon);
    if (keepSelection == 0)
        box.selected = box.count() - 1;
    int error = 0;
    // The record and the new index go where the file's index does not lie, which stays valid until the
    // new one is whole.
    if (!Mailbox_Commit(box, path, record, box.count() - 1, &error)) {
        box.icons.pop_back();
        box.selected = oldSelected;
        showCouldntSave(path, error);
        return false;
    }
    email.modified = 0;
    return true;
}

int Mailbox_SaveCurrentIndex(MailboxView& view) {
    return Mailbox_SaveIndex(*view.current, view.programFolder, *view.user, view.currentStem());
}

void Mailbox_SaveCurrentEmail(MailboxView& view) {
    Mailbox& current = *view.current;
    Email& shown = *view.shown;
    if (shown.state == kStateNone || !shown.modified || current.selected < 0 || current.selected >= current.count())
        return;
    const MailboxIcon old = current.icons[std::size_t(current.selected)];
    const bool inSearch = view.inSearchFolder();
    const QString stem = recordStem(view, old);
    MailboxIcon copy = old;
    copy.sourceFolderId = 0;
    // The new record is stored before the old one is given up, so that a failed store loses nothing.
    if (!inSearch && !Mailbox_SaveCurrentIndex(view))
        return;
    if (!Mailbox_StoreEmail(view.programFolder, *view.user, shown, copy, stem, 0))
        return;
    Mailbox target;
    Mailbox_LoadIndex(target, view.programFolder, *view.user, stem);
    const int stale = Mailbox_FindById(target, old.id);
    if (stale >= 0 && stale != target.count() - 1)
        target.icons[std::size_t(stale)].deleted = 1;
    Mailbox_SaveIndex(target, view.programFolder, *view.user, stem);
    if (inSearch) {
        // The search result follows its record to its new place.
        MailboxIcon& result = current.icons[std::size_t(current.selected)];
        result.recordOffset = target.icons.back().recordOffset;
        result.recordSize = target.icons.back().recordSize;
        Mailbox_SaveCurrentIndex(view);
        return;
    }
    // The index is read anew; what the window keeps about it stays.
    target.hasUnreadOrDrafts = current.hasUnreadOrDrafts;
    target.sending = current.sending;
    target.hasPendingDismissals = current.hasPendingDismissals;
    target.iconsDragged = current.iconsDragged;
    current = std::move(target);
    Mailbox_ArrangeIcons(nullptr, current, view.clientWidth, view.clientHeight, view.user->iconSortOrder,
                         view.user->newestOnRight);
}

void Mailbox_DismissIcon(MailboxView& view, int iconIndex, const QString& targetStem) {
    Mailbox& current = *view.current;
    if (iconIndex < 0 || iconIndex >= current.count())
        return;
    MailboxIcon& icon = current.icons[std::size_t(iconIndex)];
    Email email;
    const bool loaded = loadIconEmail(view, icon, email);
    resetFlight(icon);
    MailboxIcon copy = icon;
    copy.sourceFolderId = 0;
    const QString source = view.currentStem();
    if (loaded)
        nameMove(view, source, targetStem, {icon.id});
    if (!loaded || !storeMoved(view, email, copy, targetStem)) {
        if (Mailbox_SaveCurrentIndex(view))
            endMove(view);
        return;
    }
    if (source == kJunkStem)
        view.hooks->learnJunk(email, false);
    else if (targetStem == kJunkStem)
        view.hooks->learnJunk(email, true);
    IconUndo undo;
    undo.type = IconUndo::MoveIcons;
    undo.ids = {icon.id};
    undo.sourceStem = source;
    undo.targetStem = targetStem;
    view.hooks->pushUndo(undo);
    icon.deleted = 1;
    if (Mailbox_SaveCurrentIndex(view))
        endMove(view);
}

void Mailbox_DismissMarked(MailboxView& view, int targetFolderIndex) {
    Mailbox& current = *view.current;
    const QString targetStem = stemAt(*view.folders, targetFolderIndex);
    if (targetStem.isEmpty())
        return;
    const bool fromJunk = idAt(*view.folders, view.folders->current) == kJunkFolder;
    const bool toJunk = idAt(*view.folders, targetFolderIndex) == kJunkFolder;
    QList<std::int32_t> moving;
    for (const MailboxIcon& icon : current.icons)
        if (!icon.deleted && icon.marked)
            moving.append(icon.id);
    nameMove(view, view.currentStem(), targetStem, moving);
    QList<std::int32_t> moved;
    for (;;) {
        int index = -1;
        for (int i = current.count() - 1; i >= 0 && index < 0; --i)
            if (!current.icons[std::size_t(i)].deleted && current.icons[std::size_t(i)].marked)
                index = i;
        if (index < 0)
            break;
        MailboxIcon& icon = current.icons[std::size_t(index)];
        resetFlight(icon); // unmarked: a message that cannot be moved is not tried again
        Email email;
        if (!loadIconEmail(view, icon, email))
            continue;
        MailboxIcon copy = icon;
        copy.sourceFolderId = 0;
        if (fromJunk)
            copy.junkScore = 0;
        if (!storeMoved(view, email, copy, targetStem))
            continue;
        if (fromJunk) {
            view.hooks->learnJunk(email, false);
            icon.junkScore = 0;
        } else if (toJunk) {
            view.hooks->learnJunk(email, true);
        }
        moved.append(icon.id);
        icon.deleted = 1;
        Mailbox_SaveCurrentIndex(view);
    }
    if (Mailbox_SaveCurrentIndex(view) && !moving.isEmpty())
        endMove(view);
    if (!moved.isEmpty()) {
        IconUndo undo;
        undo.type = IconUndo::MoveIcons;
        undo.ids = moved;
        undo.sourceStem = view.currentStem();
        undo.targetStem = targetStem;
        view.hooks->pushUndo(undo);
    }
}

void Mailbox_MoveIconBack(MailboxView& view, std::int32_t emailId, const QString& movedToStem,
                          const QString& movedFromStem) {
    Mailbox moved;
    Mailbox_LoadIndex(moved, view.programFolder, *view.user, movedToStem);
    const int there = Mailbox_FindById(moved, emailId);
    if (there < 0) {
        showMessage(QStringLiteral("Mailbox_MoveIconBack"), QStringLiteral("Couldn't find Icon with that from ID"),
                    MessageIcon::Warning);
        return;
    }
    MailboxIcon& icon = moved.icons[std::size_t(there)];
    Email email;
    if (Emails_Load(email, view.programFolder, view.user->accountFolder, movedToStem, icon.recordOffset)) {
        if (movedToStem == kJunkStem)
            view.hooks->learnJunk(email, false);
        else if (movedFromStem == kJunkStem)
            view.hooks->learnJunk(email, true);
    }
    // The undo is a move back, named like any move: the email is live again where it came from before its
    // copy goes, so that a kill in between leaves it in both folders for the next start to settle, never
    // in neither. Without its old icon (compacted away) the copy stays where it is.
    Mailbox& current = *view.current;
    const int here = Mailbox_FindLastById(current, emailId);
    if (here < 0) {
        showMessage(QStringLiteral("Mailbox_MoveIconBack"), QStringLiteral("Couldn't find Icon with that to ID"),
                    MessageIcon::Warning);
        return;
    }
    nameMove(view, movedToStem, movedFromStem, {emailId});
    current.icons[std::size_t(here)].deleted = 0;
    Mailbox_SaveIndex(current, view.programFolder, *view.user, movedFromStem);
    resetFlight(icon);
    icon.marked = 1;
    icon.deleted = 1;
    if (Mailbox_SaveIndex(moved, view.programFolder, *view.user, movedToStem))
        endMove(view);
}

void Mailbox_DeleteMarked(MailboxView& view) {
    Mailbox& current = *view.current;
    const bool outFolder = view.folders->current == kOutFolder;
    QList<std::int32_t> ids;
    QList<Email> deleted;
    for (MailboxIcon& icon : current.icons) {
        if (icon.deleted || !icon.marked)
            continue;
        icon.deleted = 1;
        if (!outFolder) {
            Email email;
            if (loadIconEmail(view, icon, email))
                deleted.append(email);
        }
        ids.append(icon.id);
    }
    if (ids.isEmpty())
        return;
    IconUndo undo;
    undo.type = IconUndo::DeleteIcons;
    undo.ids = ids;
    view.hooks->pushUndo(undo);
    Mailbox_DeleteAttachmentFiles(view.programFolder, *view.user, *view.folders, deleted, &current, view.currentStem());
}

void Mailbox_DeleteAttachmentFiles(const QString& programFolder, const UserSettings& user, const FolderList& folders,
                                   const QList<Email>& deletedEmails, const Mailbox* currentIndex,
                                   const QString& currentStem) {
    QSet<QString> candidates;
    for (const Email& email : deletedEmails) {
        if (email.received != 1)
            continue;
        for (const EmailAttachment& a : email.attachments) {
            const QString file = attachmentsFolderFile(programFolder, a);
            if (!file.isEmpty())
                candidates.insert(file);
        }
    }
    // A file stays while any stored message still names it; when a folder cannot be read, nobody can
    // say that none does, and nothing is deleted.
    for (int f = 0; f < folders.count() && !candidates.isEmpty(); ++f) {
        if (f == kSearchFolder)
            continue;
        const QString stem = folders.folders[std::size_t(f)].stem;
        const QString path = Emails_BoxPath(programFolder, user.accountFolder, stem);
        Mailbox read;
        const Mailbox* index = currentIndex;
        if (!currentIndex || stem != currentStem) {
            const IndexRead result = Mailbox_ReadIndex(read, path, user.ownerId);
            if (result == IndexRead::Missing)
                continue;
            if (result != IndexRead::Read)
                return;
            index = &read;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const MailboxIcon& icon : index->icons) {
            if (icon.deleted || icon.attachmentCount <= 0)
                continue;
            Email email;
            if (!file.seek(icon.recordOffset) || !Email_ReadRecord(file, email))
                return;
            for (const EmailAttachment& a : email.attachments)
                candidates.remove(attachmentPath(a));
        }
    }
    for (const QString& file : std::as_const(candidates))
        QFile::remove(file);
}

void Mailbox_DeleteOldJunk(const QString& programFolder, const UserSettings& user, const FolderList& folders) {
    static const int kMinimumAge[] = {0, 365, 30, 7, 1};
    if (user.junkDeletion < 1 || user.junkDeletion > 4)
        return;
    const QString stem = stemAt(folders, kJunkFolder);
    if (stem.isEmpty())
        return;
    Mailbox junk;
    Mailbox_LoadIndex(junk, programFolder, user, stem);
    if (junk.readOnly)
        return;
    junk.selected = -1;
    junk.markedCount = 0;
    const std::int64_t now = Dates_Now();
    QList<Email> deleted;
    for (MailboxIcon& icon : junk.icons) {
        if (icon.deleted)
            continue;
        const std::int64_t age = (now - icon.date) / kTicksPerDay;
        if (age >= 0 && age >= kMinimumAge[user.junkDeletion]) {
            Email email;
            if (Emails_Load(email, programFolder, user.accountFolder, stem, icon.recordOffset))
                deleted.append(email);
            icon.deleted = 1;
        }
        icon.marked = 0;
    }
    if (Mailbox_SaveIndex(junk, programFolder, user, stem))
        Mailbox_DeleteAttachmentFiles(programFolder, user, folders, deleted, &junk, stem);
}

int Mailbox_CompactFolder(const QString& programFolder, const UserSettings& user, FolderList& folders,
                          int folderIndex) {
    if (folderIndex == kSearchFolder || folderIndex < 0 || folderIndex >= folders.count())
        return 0;
    const QString stem = stemAt(folders, folderIndex);
    const QString path = Emails_BoxPath(programFolder, user.accountFolder, stem);
    Mailbox_FinishMakingRoom(path, nullptr); // the file is rewritten whole: no move may still be writing it
    Mailbox old;
    if (Mailbox_ReadIndex(old, path, user.ownerId) != IndexRead::Read)
        return 0;
    // Stores leave the space of old indexes behind as well as deleted records: a file holding no more than
    // its records and its index has nothing to give back.
    qint64 needed = 4 + kIndexHeaderBytes + qint64(old.count()) * MailboxIcon::kSize;
    for (const MailboxIcon& icon : old.icons)
        needed += icon.deleted ? 0 : std::max<std::int32_t>(icon.recordSize, 0);
    if (std::none_of(old.icons.begin(), old.icons.end(), [](const MailboxIcon& i) { return i.deleted != 0; }) &&
        QFileInfo(path).size() <= needed)
        return 0;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        showMessage(QStringLiteral("Couldn't find"), path, MessageIcon::Information);
        return 0;
    }
    Mailbox kept;
    kept.ownerId = user.ownerId;
    kept.selected = -1;
    kept.markedCount = old.markedCount;
    qint64 w = 0;
    for (int i = 0; i < old.count(); ++i) {
        const MailboxIcon& icon = old.icons[std::size_t(i)];
        if (icon.deleted)
            continue;
        // A record outside the records would be copied from the index or past the file: a damaged file
        // is left as it is.
        if (icon.recordOffset < 4 || icon.recordSize < 0 ||
            qint64(icon.recordOffset) + icon.recordSize > old.indexOffset) {
            Emails_ShowCorrupted();
            return 0;
        }
        MailboxIcon copy = icon;
        copy.recordOffset = std::int32_t(4 + w);
        if (i == old.selected)
            kept.selected = kept.count();
        kept.icons.push_back(copy);
        w += icon.recordSize;
    }
    kept.indexOffset = std::int32_t(4 + w);

    platform::SaveFile target(path);
    errno = 0;
    if (!target.open(QIODevice::WriteOnly)) {
        tellCompactionFailure(path, errno);
        return 0;
    }
    char head[4];
    qToLittleEndian<std::int32_t>(kept.indexOffset, head);
    bool ok = target.write(head, 4) == 4;
    for (int i = 0; ok && i < old.count(); ++i) {
        const MailboxIcon& icon = old.icons[std::size_t(i)];
        if (icon.deleted)
            continue;
        ok = copyBytes(source, icon.recordOffset, icon.recordSize, target);
    }
    const QByteArray index = Mailbox_SerializeIndex(kept);
    ok = ok && target.write(index) == index.size();
    // The new file is durable before its rename, and the rename after it.
    if (!ok || !target.flush() || !platform::syncFile(target) || !target.commit()) {
        const int error = errno;
        target.cancelWriting();
        tellCompactionFailure(path, error);
        return 0;
    }
    // The compacted file is in place all the same; its rename may not outlive a power cut, and that is told.
    errno = 0;
    if (!platform::syncFolderOf(path))
        tellCompactionFailure(path, errno);

    // Search results point at the old offsets of this file: they go.
    const std::int32_t folderId = idAt(folders, folderIndex);
    const QString searchStem = stemAt(folders, kSearchFolder);
    const QString searchPath = Emails_BoxPath(programFolder, user.accountFolder, searchStem);
    Mailbox search;
    if (!searchStem.isEmpty() && Mailbox_ReadIndex(search, searchPath, user.ownerId) == IndexRead::Read) {
        const std::int32_t selectedId = search.selected >= 0 ? search.icons[std::size_t(search.selected)].id : -1;
        const auto gone = std::remove_if(search.icons.begin(), search.icons.end(),
                                         [&](const MailboxIcon& i) { return i.sourceFolderId == folderId; });
        if (gone != search.icons.end()) {
            search.icons.erase(gone, search.icons.end());
            search.selected = Mailbox_FindById(search, selectedId);
            search.markedCount = Mailbox_CountMarked(search);
            Mailbox_SaveIndex(search, programFolder, user, searchStem);
        }
    }
    return 1;
}

int Mailbox_CompactRandomFolder(const QString& programFolder, const UserSettings& user, FolderList& folders,
                                platform::Random& random) {
    if (folders.count() <= 0)
        return 0;
    const int k = random.next() % folders.count();
    if (k == kSearchFolder)
        return 0;
    return Mailbox_CompactFolder(programFolder, user, folders, k);
}

} // namespace lumora
