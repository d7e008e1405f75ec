// What survives a power cut or a failed thread start: each file synced before anything names it, its folder
// synced after a new file; a move of an index that cannot start leaves nothing waiting for it; ids a killed
// receive left being stored are settled before the user can move their emails away.

#include "MailboxFixtures.h"

#include "lumora/engine/MailClient.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Servers.h"

#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>

using namespace lumora;

namespace {

class DurableStoreTest : public MailboxTestBase {
protected:
    void TearDown() override {
        platform::setSyncObserver(nullptr);
        platform::setSyncFault(nullptr);
        Mailbox_SetWorkerStartsFail(false);
        MailboxTestBase::TearDown();
    }

    // Stores "Email <id>" into the folder `stem`.
    void store(const QString& stem, std::int32_t id) {
        Email e = makeEmail(QStringLiteral("Email %1").arg(id), 133000000000000000LL + id);
        ASSERT_TRUE(Mailbox_StoreEmail(program, user, e, makeIcon(e, id), stem, 1));
    }

    struct Sync {
        platform::SyncKind kind;
        QString path;
        bool exists; // the file at `path`, as the sync was made
    };
    void watchSyncs() {
        platform::setSyncObserver([this](platform::SyncKind kind, const QString& path) {
            syncs.append({kind, path, QFileInfo::exists(path)});
        });
    }
    QList<Sync> syncs;
};

// A new folder file is synced whole, and then its folder, so that its name survives a power cut.
TEST_F(DurableStoreTest, ANewFileAndARenameAreMadeDurableInTheirFolder) {
    watchSyncs();
    Mailbox in;
    ASSERT_EQ(Mailbox_LoadIndex(in, program, user, "In"), 0); // a new, empty In
    ASSERT_GE(syncs.size(), 2);
    EXPECT_EQ(syncs.first().kind, platform::SyncKind::File);
    EXPECT_EQ(syncs.last().kind, platform::SyncKind::Folder);
    EXPECT_EQ(syncs.last().path, box("In"));
    EXPECT_TRUE(syncs.last().exists);

    // A store into an existing file names nothing new in the folder.
    syncs.clear();
    store("In", 1);
    for (const Sync& s : std::as_const(syncs))
        EXPECT_EQ(s.kind, platform::SyncKind::File) << s.path.toStdString();
}

// An id recorded as downloaded is on the disk, count and all, when the recording returns: the file of ids
// being stored may go then.
TEST_F(DurableStoreTest, ARecordedIdIsSyncedBeforeTheRecordingReturns) {
    ASSERT_TRUE(Pop3_RecordDownloaded(program, 0, "uid-1")); // a new file, saved whole
    const QString path = Pop3_DownloadedFilePath(program, 0);
    // The file as each sync of it found it: what a power cut right after that sync would keep.
    QList<QByteArray> synced;
    platform::setSyncObserver([&](platform::SyncKind kind, const QString& at) {
        if (kind == platform::SyncKind::File && at == path)
            synced.append(readFile(path));
    });
    ASSERT_TRUE(Pop3_RecordDownloaded(program, 0, "uid-2"));
    platform::setSyncObserver(nullptr);
    ASSERT_FALSE(synced.isEmpty());
    // The record is synced before the count names it, and the count once it was turned.
    const QByteArray& last = synced.last();
    ASSERT_GE(last.size(), 4);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(last.constData()), 2) << "the turned count was never synced";
    for (const QByteArray& bytes : std::as_const(synced)) {
        ASSERT_GE(bytes.size(), 4 + 2 * kDownloadedRecordBytes) << "a count synced before the record it names";
    }
    EXPECT_EQ(readFile(path), last) << "written after its last sync";
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"uid-1", "uid-2"}));
}

// A compaction whose rename cannot be made durable says so, as a failed write of the compaction does; the
// compacted file is in place all the same.
TEST_F(DurableStoreTest, AFolderSyncThatFailsAfterACompactionIsTold) {
    store("In", 1);
    store("In", 2);
    Mailbox in;
    ASSERT_EQ(Mailbox_LoadIndex(in, program, user, "In"), 1);
    in.icons[0].deleted = 1;
    ASSERT_EQ(Mailbox_SaveIndex(in, program, user, "In"), 1);
    platform::setSyncFault([this](platform::SyncKind kind, const QString& path) {
        return kind == platform::SyncKind::Folder && path == box("In") ? EIO : 0;
    });
    EXPECT_EQ(Mailbox_CompactFolder(program, user, folders, kInFolder), 1);
    platform::setSyncFault(nullptr);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Couldn't write");
    EXPECT_EQ(boxes[0].text, box("In"));
    Mailbox read;
    ASSERT_EQ(Mailbox_ReadIndex(read, box("In"), user.ownerId), IndexRead::Read);
    EXPECT_EQ(read.count(), 1);

    // While the stores are saved together (at exit) the failure joins theirs: no box of its own.
    store("In", 3);
    ASSERT_EQ(Mailbox_LoadIndex(in, program, user, "In"), 1);
    in.icons[0].deleted = 1;
    ASSERT_EQ(Mailbox_SaveIndex(in, program, user, "In"), 1);
    boxes.clear();
    platform::setSyncFault([this](platform::SyncKind kind, const QString& path) {
        return kind == platform::SyncKind::Folder && path == box("In") ? EIO : 0;
    });
    {
        StoreFailureScope failures;
        EXPECT_EQ(Mailbox_CompactFolder(program, user, folders, kInFolder), 1);
        EXPECT_EQ(failures.path(), box("In"));
    }
    platform::setSyncFault(nullptr);
    EXPECT_TRUE(boxes.empty());
}

// A worker thread that cannot be made starts no move: nothing is left "running" for the file, a wait for it
// ends at once, and the next write moves the index itself.
TEST_F(DurableStoreTest, AnIndexMoveWhoseThreadCannotStartLeavesNothingRunning) {
    store("In", 1);
    Mailbox in;
    ASSERT_EQ(Mailbox_LoadIndex(in, program, user, "In"), 1);
    Mailbox_SetWorkerStartsFail(true);
    bool told = false;
    EXPECT_FALSE(Mailbox_StartMakingRoom(in, box("In"), 1024 * 1024, [&] { told = true; }));
    Mailbox_SetWorkerStartsFail(false);
    EXPECT_FALSE(Mailbox_MakingRoom(box("In")));
    bool waited = false;
    Mailbox_WhenRoomMade(box("In"), [&] { waited = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(waited) << "a wait for a move that never started";
    EXPECT_FALSE(told);

    // The next move of the same file starts.
    EXPECT_TRUE(Mailbox_StartMakingRoom(in, box("In"), 1024 * 1024, {}));
    EXPECT_TRUE(Mailbox_FinishMakingRoom(box("In"), &in));
    store("In", 2);
    Mailbox read;
    ASSERT_EQ(Mailbox_ReadIndex(read, box("In"), user.ownerId), IndexRead::Read);
    EXPECT_EQ(read.count(), 2);
}

// A receive killed with an email stored and its id not yet recorded: the user then moves or deletes that
// email (and a compaction drops its old icon) before the next receive. The program's start settled the id
// first, so it is not fetched again.
TEST_F(DurableStoreTest, AnIdLeftBeingStoredIsSettledAtStartBeforeItsEmailIsMovedOrDeleted) {
    const struct {
        const char* name;
        bool move;
    } cases[] = {{"moved to Done", true}, {"deleted", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(box("In"));
        QFile::remove(box("Done"));
        QFile::remove(Pop3_DownloadedFilePath(program, 1));
        ServerPairList pairs;
        ServerPair pair;
        ServerPair_SetDefaults(pair);
        Servers_Add(pairs, pair);
        ASSERT_EQ(Servers_Save(pairs, program), 1);
        const std::int32_t pairId = pairs.pairs[0].id;
        store("In", 1);
        store("In", 2);
        // What the killed session left: email 2 of In was being stored as "uid-2".
        const QByteArray path = box("In").toUtf8();
        QByteArray pending(4, '\0');
        qToLittleEndian<std::int32_t>(1, pending.data());
        pending += QByteArray("uid-2").leftJustified(kDownloadedRecordBytes, '\0');
        QByteArray numbers(8, '\0');
        qToLittleEndian<std::int32_t>(2, numbers.data());
        qToLittleEndian<std::int32_t>(std::int32_t(path.size()), numbers.data() + 4);
        pending += numbers + path;
        ASSERT_TRUE(platform::writeFileAtomic(Pop3_PendingFilePath(program, pairId), pending));

        // The next start.
        MailClient client(program);
        client.loadProgramSettings(1024, 768);

        // The user's move or delete, and a compaction of In at exit.
        Mailbox in;
        ASSERT_EQ(Mailbox_LoadIndex(in, program, user, "In"), 1);
        const int at = Mailbox_FindById(in, 2);
        ASSERT_GE(at, 0);
        if (c.move) {
            Email e;
            ASSERT_TRUE(Emails_Load(e, program, "Main", "In", in.icons[std::size_t(at)].recordOffset));
            ASSERT_TRUE(Mailbox_StoreEmail(program, user, e, in.icons[std::size_t(at)], "Done", 1));
        }
        in.icons[std::size_t(at)].deleted = 1;
        ASSERT_EQ(Mailbox_SaveIndex(in, program, user, "In"), 1);
        ASSERT_EQ(Mailbox_CompactFolder(program, user, folders, kInFolder), 1);

        // The next receive's start settles what is pending: uid-2 counts as downloaded.
        ASSERT_TRUE(Pop3_SettlePending(program, pairId));
        EXPECT_TRUE(Pop3_LoadDownloaded(program, pairId).contains("uid-2")) << "fetched again";
        EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
        boxes.clear();
    }
}

} // namespace
