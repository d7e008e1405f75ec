#include "MailboxFixtures.h"

#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Pop3Session.h"

#include "platform/ByteReader.h"
#include "platform/TextFile.h"

#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>

using namespace lumora;

namespace {

// An icon written by an independent writer: every field distinct, reserved bytes set (they read as
// zero when written back).
const char* kIconPy = R"(
def icon(id, deleted=0, slot=0, state=100, marked=0, column=0, row=0, x=0, y=0):
    b = struct.pack('<20i', id, deleted, 4, 100, 0, marked, 1, state, x, y, x, y, column, row, slot, 3, 4, 55, 2, 1)
    b += b'Ann'.ljust(48, b'\0') + b'ann@example.org'.ljust(64, b'\0') + b'Caf\xe9'.ljust(128, b'\0')
    b += struct.pack('<qqq', 127000000000000000, 127000000010000000, 0)
    b += struct.pack('<4i', 0, -1, 0, 0)
    b += b'\x55' * 32
    return b
def index(owner, icons, selected=-1, marked=0):
    return struct.pack('<5i', 1000, owner, len(icons), selected, marked) + b''.join(icons)
)";

QByteArray le32(std::int32_t n) {
    QByteArray b(4, '\0');
    qToLittleEndian<std::int32_t>(n, b.data());
    return b;
}

// An entry of the file of ids being stored, as the session writes it.
QByteArray pendingEntry(const QByteArray& id, std::int32_t email, const QString& path) {
    return id.leftJustified(kDownloadedRecordBytes, '\0') + le32(email) + le32(std::int32_t(path.toUtf8().size())) +
           path.toUtf8();
}

} // namespace

// Adds one email to the index of the ".box" at args[0] (owner args[1]) while no file may grow past its size:
// exit 0 when the commit failed and left the mailbox's index offset and the icon's record offset as they were.
ORVEL_TEST_CHILD(commitPastFileLimit) {
    const QString path = args.value(0);
    Mailbox box;
    if (Mailbox_ReadIndex(box, path, args.value(1).toInt()) != IndexRead::Read)
        return 2;
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{rlim_t(QFileInfo(path).size()), rlim_t(QFileInfo(path).size())};
    setrlimit(RLIMIT_FSIZE, &cap);
    Email e;
    Email_Clear(e);
    Email_SetSubject(e, "Too late", 0);
    const QByteArray record = Email_Serialize(e);
    MailboxIcon icon;
    icon.id = 99;
    icon.recordSize = std::int32_t(record.size());
    box.icons.push_back(icon);
    const std::int32_t offset = box.indexOffset;
    if (Mailbox_CommitRecords(box, path, record, box.count() - 1))
        return 3;
    return box.indexOffset == offset && box.icons.back().recordOffset == 0 ? 0 : 4;
}

class MailboxIndexTest : public MailboxTestBase {
protected:
    // Adds emails "Batch first" .. "Batch last" to `m` and their records, end to end, to `records`.
    static void addEmails(Mailbox& m, QByteArray& records, int first, int last) {
        for (int i = first; i <= last; ++i) {
            const Email e = makeEmail(QStringLiteral("Batch %1").arg(i), 133000000000000000LL + i);
            const QByteArray record = Email_Serialize(e);
            MailboxIcon icon = makeIcon(e, i);
            icon.recordSize = std::int32_t(record.size());
            m.icons.push_back(icon);
            records += record;
        }
    }

    // Every icon of In's file names its own record, whole, before the index.
    void expectWholeIn(int count) {
        Mailbox read;
        ASSERT_EQ(Mailbox_ReadIndex(read, box("In"), user.ownerId), IndexRead::Read);
        ASSERT_EQ(read.count(), count);
        for (int i = 0; i < count; ++i) {
            const MailboxIcon& icon = read.icons[std::size_t(i)];
            EXPECT_EQ(icon.id, i + 1);
            EXPECT_LE(qint64(icon.recordOffset) + icon.recordSize, read.indexOffset);
            Email e;
            ASSERT_TRUE(Emails_Load(e, program, "Main", "In", icon.recordOffset));
            EXPECT_EQ(e.subject, QStringLiteral("Batch %1").arg(i + 1));
        }
    }
};

// Records stored together go in with one index; later ones, when the gap before the index takes them, are
// added to the index where it lies (it is not written anew); a failed addition leaves the index as it was.
TEST_F(MailboxIndexTest, RecordsCommittedTogetherAndIconsAddedWhereTheIndexLies) {
    Mailbox m;
    Mailbox_LoadIndex(m, program, user, "In");
    QByteArray records;
    addEmails(m, records, 1, 3);
    ASSERT_TRUE(Mailbox_CommitRecords(m, box("In"), records, 0));
    expectWholeIn(3);
    const std::int32_t offset = m.indexOffset;
    const qint64 size = QFileInfo(box("In")).size();

    records.clear();
    addEmails(m, records, 4, 5);
    ASSERT_TRUE(Mailbox_CommitRecords(m, box("In"), records, 3));
    EXPECT_EQ(m.indexOffset, offset) << "the whole index was written anew";
    EXPECT_EQ(QFileInfo(box("In")).size(), std::max<qint64>(size, offset + 20 + 5 * MailboxIcon::kSize));
    expectWholeIn(5);

    const auto run = orvel::test::runChild("commitPastFileLimit", {box("In"), QString::number(user.ownerId)});
    ASSERT_TRUE(run.finished) << run.output.data();
    EXPECT_EQ(run.exitCode, 0) << run.output.data();
    expectWholeIn(5);
}

// A large index is moved aside by a worker thread to make room for records. A write of the folder meanwhile
// waits for the move and takes the index's new place over, so its records go in where the index now lies;
// the file is whole at every step.
TEST_F(MailboxIndexTest, AnIndexMovedAsideTakesTheNextRecordsWhereItLiesAndAWriteMeanwhileWaitsForIt) {
    Mailbox m;
    Mailbox_LoadIndex(m, program, user, "In");
    QByteArray records;
    addEmails(m, records, 1, 3);
    ASSERT_TRUE(Mailbox_CommitRecords(m, box("In"), records, 0));
    const qint64 sizeBefore = QFileInfo(box("In")).size();
    const qint64 room = 4 * 1024 * 1024;

    bool ended = false;
    ASSERT_TRUE(Mailbox_StartMakingRoom(m, box("In"), room, [&] { ended = true; }));
    EXPECT_FALSE(Mailbox_StartMakingRoom(m, box("In"), room, {})) << "one move of a file at a time";
    records.clear();
    addEmails(m, records, 4, 5);
    ASSERT_TRUE(Mailbox_CommitRecords(m, box("In"), records, 3));
    EXPECT_GE(m.indexOffset, sizeBefore + room) << "the write did not take the moved index's place over";
    EXPECT_EQ(QFileInfo(box("In")).size(), m.indexOffset + 20 + 5 * MailboxIcon::kSize)
        << "the records did not go into the room before the moved index";
    EXPECT_FALSE(Mailbox_MakingRoom(box("In")));
    EXPECT_GE(Mailbox_RoomBeforeIndex(m), room - records.size());
    expectWholeIn(5);
    // Only a hang runs into this bound.
    const QDeadlineTimer bound(30000);
    while (!ended && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ended) << "the one who started the move was not told of its end";
}

// A mailbox whose file was written by another since it read it starts no move that changes the file.
TEST_F(MailboxIndexTest, AMoveForAnIndexTheFileNoLongerNamesLeavesTheFileAsItWas) {
    Mailbox stale;
    Mailbox_LoadIndex(stale, program, user, "In");
    Mailbox other;
    Mailbox_LoadIndex(other, program, user, "In");
    QByteArray records;
    addEmails(other, records, 1, 2);
    ASSERT_TRUE(Mailbox_CommitRecords(other, box("In"), records, 0));
    const QByteArray before = readFile(box("In"));
    const std::int32_t staleOffset = stale.indexOffset;

    ASSERT_TRUE(Mailbox_StartMakingRoom(stale, box("In"), 1024 * 1024, {}));
    EXPECT_FALSE(Mailbox_FinishMakingRoom(box("In"), &stale));
    EXPECT_EQ(stale.indexOffset, staleOffset);
    EXPECT_EQ(readFile(box("In")), before);
}

// A receive killed after its store and before the ids of the stored messages were recorded: the next
// session records those whose emails are in their folders, so they are not fetched and stored again, and
// leaves the others to be fetched. The file of ids being stored is written by the session as below.
TEST_F(MailboxIndexTest, IdsBeingStoredWhenASessionWasCutShortAreRecordedWhenTheirEmailsAreInTheirFolders) {
    Mailbox m;
    Mailbox_LoadIndex(m, program, user, "In");
    QByteArray records;
    addEmails(m, records, 1, 2);
    ASSERT_TRUE(Mailbox_CommitRecords(m, box("In"), records, 0));
    // uid-a went into In as email 2; uid-b's email 7 never reached In; uid-c's folder file is missing;
    // uid-d's entry is cut short.
    const QByteArray pending = le32(4) + pendingEntry("uid-a", 2, box("In")) + pendingEntry("uid-b", 7, box("In")) +
                               pendingEntry("uid-c", 1, box("Gone")) + pendingEntry("uid-d", 1, box("In")).chopped(3);
    ASSERT_TRUE(Pop3_RecordDownloaded(program, 0, "uid-old"));
    QFile file(Pop3_PendingFilePath(program, 0));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pending);
    file.close();

    ASSERT_TRUE(Pop3_SettlePending(program, 0));
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"uid-old", "uid-a"}));
    EXPECT_FALSE(QFile::exists(Pop3_PendingFilePath(program, 0)));
    EXPECT_TRUE(Pop3_SettlePending(program, 0)) << "nothing pending";
}

// A pending file of many entries is settled in one write of the record: the disk is waited for twice, not twice an
// id, while the window waits to show at start.
TEST_F(MailboxIndexTest, APendingFileIsSettledInOneWriteOfTheRecord) {
    constexpr int kEntries = 106;
    Mailbox m;
    Mailbox_LoadIndex(m, program, user, "In");
    QByteArray records;
    addEmails(m, records, 1, kEntries);
    ASSERT_TRUE(Mailbox_CommitRecords(m, box("In"), records, 0));
    QByteArray pending = le32(kEntries + 1);
    QSet<QByteArray> expected{"uid-old"};
    for (int i = 1; i <= kEntries; ++i) {
        pending += pendingEntry("uid-" + QByteArray::number(i), i, box("In"));
        expected.insert("uid-" + QByteArray::number(i));
    }
    pending += pendingEntry("uid-never", kEntries + 1, box("In")); // not in In: fetched again
    ASSERT_TRUE(Pop3_RecordDownloaded(program, 0, "uid-old"));
    ASSERT_TRUE(platform::writeFileAtomic(Pop3_PendingFilePath(program, 0), pending));
    int syncs = 0;
    platform::setSyncObserver([&](platform::SyncKind kind, const QString&) {
        if (kind == platform::SyncKind::File)
            ++syncs;
    });
    const bool settled = Pop3_SettlePending(program, 0);
    platform::setSyncObserver(nullptr);
    ASSERT_TRUE(settled);
    EXPECT_EQ(syncs, 2) << "the records, then the count";
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0), expected);
    EXPECT_FALSE(QFile::exists(Pop3_PendingFilePath(program, 0)));
}

// An entry is settled by the identity of what it names: the email of its id in the folder must hold the record
// whose digest the file keeps. An id that holds other mail since (given again after the batch failed) is not
// taken as stored, so that message is fetched again rather than deleted on the server unstored.
TEST_F(MailboxIndexTest, APendingIdIsTakenAsStoredOnlyWhenItsEmailHoldsTheRecordNamed) {
    Mailbox m;
    Mailbox_LoadIndex(m, program, user, "In");
    QByteArray records;
    addEmails(m, records, 1, 2);
    ASSERT_TRUE(Mailbox_CommitRecords(m, box("In"), records, 0));
    const QByteArray second = Email_Serialize(makeEmail(QStringLiteral("Batch 2"), 133000000000000000LL + 2));
    ASSERT_TRUE(records.endsWith(second));
    const auto sha = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    };
    const struct {
        const char* name;
        QByteArray digest;
        bool recorded;
    } cases[] = {
        {"the record named", sha(second), true},
        {"other mail under the id", sha("another message's record"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        const QByteArray pending = le32(1) + pendingEntry("uid-2", 2, box("In")) + "SHA2" + c.digest;
        ASSERT_TRUE(platform::writeFileAtomic(Pop3_PendingFilePath(program, 0), pending));
        ASSERT_TRUE(Pop3_SettlePending(program, 0));
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0).contains("uid-2"), c.recorded);
        EXPECT_FALSE(QFile::exists(Pop3_PendingFilePath(program, 0)));
    }
}

// The file of ids being stored cut after any byte: only the entries that lie whole in it are recorded.
TEST_F(MailboxIndexTest, APendingFileCutAfterAnyByteRecordsOnlyItsWholeEntries) {
    Mailbox m;
    Mailbox_LoadIndex(m, program, user, "In");
    QByteArray records;
    addEmails(m, records, 1, 2);
    ASSERT_TRUE(Mailbox_CommitRecords(m, box("In"), records, 0));
    const QByteArray first = pendingEntry("uid-a", 1, box("In"));
    const QByteArray pending = le32(2) + first + pendingEntry("uid-b", 2, box("In"));
    // Every byte of the count and the first entry; then the second entry's id, email id, length and path
    // (each recorded id costs a durable write).
    QList<qsizetype> cuts;
    const qsizetype second = 4 + first.size();
    for (qsizetype cut = 0; cut < second; ++cut)
        cuts.append(cut);
    for (qsizetype into : {0, 1, 76, 77, 80, 81, 85, 86})
        cuts.append(second + into);
    cuts.append(pending.size() - 1);
    for (qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        QFile file(Pop3_PendingFilePath(program, 0));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pending.left(cut));
        file.close();
        ASSERT_TRUE(Pop3_SettlePending(program, 0));
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0), cut >= second ? QSet<QByteArray>{"uid-a"} : QSet<QByteArray>{});
        EXPECT_FALSE(QFile::exists(Pop3_PendingFilePath(program, 0)));
    }
}

// The file of downloaded ids cut after any byte: the ids of the records that lie whole in it, and the file
// as it was.
TEST_F(MailboxIndexTest, ADownloadedFileCutAfterAnyByteReadsItsWholeRecords) {
    const QByteArray ids[] = {"uid-1", QByteArray(kMaxUniqueIdChars, 'x'), "uid-3"};
    for (const QByteArray& id : ids)
        ASSERT_TRUE(Pop3_RecordDownloaded(program, 0, id));
    const QString path = Pop3_DownloadedFilePath(program, 0);
    const QByteArray whole = readFile(path);
    ASSERT_EQ(whole.size(), 4 + 3 * kDownloadedRecordBytes);
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeBytes(path, whole.left(cut));
        QSet<QByteArray> expected;
        for (qsizetype k = 0; k < 3 && 4 + (k + 1) * kDownloadedRecordBytes <= cut; ++k)
            expected.insert(ids[k]);
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0), expected);
        EXPECT_EQ(readFile(path), whole.left(cut));
    }
}

// An index cut after any byte of its offset, its head or its icons reads as damaged, and the file stays as
// it was; an icon read from fewer bytes than it takes fails and reads as a new icon.
TEST_F(MailboxIndexTest, AnIndexCutAfterAnyByteReadsAsDamaged) {
    const QByteArray file = pythonBytes(QString(kIconPy) + "emit(struct.pack('<i', 4) + index(123456789, "
                                                           "[icon(7, slot=1), icon(8, deleted=1)], 0, 1))");
    // Cut before its first byte, the file is a new folder whose first write never came: nothing in it is lost.
    writeBytes(box("In"), QByteArray());
    Mailbox empty;
    EXPECT_EQ(Mailbox_ReadIndex(empty, box("In"), user.ownerId), IndexRead::Missing);
    EXPECT_FALSE(empty.readOnly);
    for (qsizetype cut = 1; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeBytes(box("In"), file.left(cut));
        Mailbox m;
        EXPECT_EQ(Mailbox_ReadIndex(m, box("In"), user.ownerId), IndexRead::Damaged);
        EXPECT_EQ(m.count(), 0);
        EXPECT_TRUE(m.readOnly);
        EXPECT_EQ(readFile(box("In")), file.left(cut));
    }

    // An icon is read whole or not at all.
    const QByteArray icon = file.mid(4 + 20, MailboxIcon::kSize);
    for (qsizetype size : {0, 3, 79, 100, 250, 327, 359, 391}) {
        SCOPED_TRACE(size);
        platform::ByteReader r(icon.left(size));
        MailboxIcon read;
        read.id = 99;
        MailboxIcon_Read(r, 0, read);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(read.id, 0);
        EXPECT_EQ(read.name(), "");
        EXPECT_EQ(read.date, 0);
        EXPECT_EQ(read.dismissTarget, MailboxIcon{}.dismissTarget);
    }
    platform::ByteReader two(file.mid(4 + 20));
    MailboxIcon read;
    MailboxIcon_Read(two, MailboxIcon::kSize, read);
    EXPECT_TRUE(two.ok());
    EXPECT_EQ(read.id, 8);
    EXPECT_EQ(read.subject(), QString::fromUtf8("Café"));
    EXPECT_EQ(read.receivedTime, 127000000010000000LL);
    EXPECT_EQ(read.dismissTarget, -1);
}

TEST_F(MailboxIndexTest, ANewFolderFileIs24Bytes) {
    Mailbox m;
    EXPECT_EQ(Mailbox_LoadIndex(m, program, user, "In"), 0);
    const QByteArray expected("\x04\0\0\0\xE8\x03\0\0\x15\xCD\x5B\x07\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 24);
    EXPECT_EQ(readFile(box("In")), expected);
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.selected, -1);
    EXPECT_EQ(m.markedCount, -1);
    EXPECT_EQ(Mailbox_LoadIndex(m, program, user, "In"), 1);
    EXPECT_FALSE(m.readOnly);
}

TEST_F(MailboxIndexTest, IconsReadEveryFieldAndAreWrittenBackWithAZeroTail) {
    const QByteArray file = pythonBytes(QString(kIconPy) + "emit(struct.pack('<i', 4) + index(123456789, "
                                                           "[icon(7, slot=1), icon(8, deleted=1)], 0, 1))");
    writeBytes(box("In"), file);
    Mailbox m;
    ASSERT_EQ(Mailbox_LoadIndex(m, program, user, "In"), 1);
    ASSERT_EQ(m.count(), 2);
    const MailboxIcon& i = m.icons[0];
    EXPECT_EQ(i.id, 7);
    EXPECT_EQ(i.recordOffset, 4);
    EXPECT_EQ(i.recordSize, 100);
    EXPECT_EQ(i.received, 1);
    EXPECT_EQ(i.state, 100);
    EXPECT_EQ(i.slot, 1);
    EXPECT_EQ(i.pictureColumn, 3);
    EXPECT_EQ(i.pictureRow, 4);
    EXPECT_EQ(i.junkScore, 55);
    EXPECT_EQ(i.recipientCount, 2);
    EXPECT_EQ(i.attachmentCount, 1);
    EXPECT_EQ(i.name(), "Ann");
    EXPECT_EQ(i.address(), "ann@example.org");
    EXPECT_EQ(i.subject(), QString::fromUtf8("Café"));
    EXPECT_EQ(i.date, 127000000000000000LL);
    EXPECT_EQ(i.receivedTime, 127000000010000000LL);
    EXPECT_EQ(i.dismissTarget, -1);
    EXPECT_EQ(m.icons[1].deleted, 1);
    EXPECT_EQ(m.selected, 0);
    EXPECT_EQ(m.markedCount, 1);
    EXPECT_EQ(m.indexOffset, 4);

    ASSERT_EQ(Mailbox_SaveIndex(m, program, user, "In"), 1);
    QByteArray expected = file;
    for (int k = 0; k < 2; ++k)
        expected.replace(4 + 20 + k * 392 + 360, 32, QByteArray(32, '\0'));
    // The index read stays as it was; the one written lies elsewhere, and the offset names it.
    const QByteArray written = readFile(box("In"));
    const std::int32_t at = qFromLittleEndian<std::int32_t>(written.constData());
    EXPECT_GE(at, file.size());
    EXPECT_EQ(written.mid(4, file.size() - 4), file.mid(4));
    EXPECT_EQ(written.mid(at), expected.mid(4));
}

TEST_F(MailboxIndexTest, ALargeIndexReadsBackIconForIcon) {
    // Large enough (11 MB of icons) that its memory is mapped ahead on threads while it is read.
    Mailbox written;
    written.ownerId = user.ownerId;
    written.selected = 29998;
    written.markedCount = 3;
    for (int i = 0; i < 30000; ++i) {
        MailboxIcon icon = makeIcon(makeEmail(QString("Subject %1").arg(i), 133000000000000000LL + i), i + 1);
        icon.slot = i;
        icon.junkScore = i % 100;
        icon.deleted = i % 7 == 0;
        written.icons.push_back(icon);
    }
    const QByteArray index = Mailbox_SerializeIndex(written);
    ASSERT_GT(index.size(), 8 << 20);
    writeBytes(box("In"), QByteArray("\x04\0\0\0", 4) + index);
    Mailbox m;
    ASSERT_EQ(Mailbox_ReadIndex(m, box("In"), user.ownerId), IndexRead::Read);
    ASSERT_EQ(m.count(), 30000);
    EXPECT_EQ(m.icons[12345].subject(), "Subject 12345");
    EXPECT_EQ(m.selected, 29998);
    EXPECT_TRUE(Mailbox_SerializeIndex(m) == index);
}

TEST_F(MailboxIndexTest, IconTextsAreCutToTheirFields) {
    MailboxIcon icon;
    icon.setName(QString(60, 'n'));
    icon.setAddress(QString(70, 'a'));
    icon.setSubject(QString(200, 's'));
    EXPECT_EQ(icon.name().size(), 47);
    EXPECT_EQ(icon.address().size(), 63);
    EXPECT_EQ(icon.subject().size(), 127);
    icon.setName("Bo");
    EXPECT_EQ(icon.name(), "Bo");
}

TEST_F(MailboxIndexTest, AnotherOwnersIndexIsShownEmptyAndNeverWrittenOver) {
    const QByteArray file = pythonBytes(QString(kIconPy) + "emit(struct.pack('<i', 4) + index(999, [icon(7)], 0))");
    writeBytes(box("In"), file);
    Mailbox m;
    EXPECT_EQ(Mailbox_LoadIndex(m, program, user, "In"), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Lumora");
    EXPECT_EQ(boxes[0].text, "Security warning:\n\n      This mailbox does not belong to this user!");
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.selected, -1);
    EXPECT_EQ(m.markedCount, -1);
    EXPECT_TRUE(m.readOnly);
    EXPECT_EQ(Mailbox_SaveIndex(m, program, user, "In"), 0);
    EXPECT_EQ(readFile(box("In")), file);
}

// A file of random bytes, one whose offset or count points past its end, or a cut-off index: the
// corruption box, an empty read-only mailbox, and the file kept as it was.
TEST_F(MailboxIndexTest, DamagedIndexesReadAsCorruptAndStayUntouched) {
    const QList<QByteArray> images = pythonImages(QString(kIconPy) + R"(
import random
random.seed(7)
emit(bytes(random.randrange(256) for _ in range(5000)))
emit(struct.pack('<i', 0x7ffffff0) + index(123456789, []))
emit(struct.pack('<i', -8) + index(123456789, []))
emit(struct.pack('<i', 2) + index(123456789, []))
emit(struct.pack('<i', 4) + struct.pack('<5i', 1000, 123456789, 0x7fffffff, -1, 0))
emit(struct.pack('<i', 4) + struct.pack('<5i', 1000, 123456789, -3, -1, 0))
emit(struct.pack('<i', 4) + index(123456789, [icon(1), icon(2)])[:-10])
emit(b'\x04\0')
)");
    ASSERT_EQ(images.size(), 8);
    for (int k = 0; k < images.size(); ++k) {
        SCOPED_TRACE(k);
        writeBytes(box("In"), images[k]);
        Mailbox m;
        EXPECT_EQ(Mailbox_LoadIndex(m, program, user, "In"), 1);
        EXPECT_EQ(m.count(), 0);
        EXPECT_TRUE(m.readOnly);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.startsWith("Sorry, but the email database file has become corrupted."));
        boxes.clear();
        EXPECT_EQ(Mailbox_SaveIndex(m, program, user, "In"), 0);
        // Nothing is stored into it either.
        Email e = makeEmail("new", 1);
        EXPECT_FALSE(Mailbox_StoreEmail(program, user, e, makeIcon(e, 1), "In", 0));
        boxes.clear();
        EXPECT_EQ(readFile(box("In")), images[k]);
    }
}

TEST_F(MailboxIndexTest, AFileThatCannotBeOpenedIsNotReplacedByANewIndex) {
    ASSERT_TRUE(QDir().mkpath(box("In")));
    Mailbox m;
    EXPECT_EQ(Mailbox_LoadIndex(m, program, user, "In"), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Couldn't find");
    EXPECT_EQ(boxes[0].text, box("In"));
    EXPECT_TRUE(m.readOnly);
    EXPECT_TRUE(QFileInfo(box("In")).isDir());
}

TEST_F(MailboxIndexTest, AnIndexThatCannotBeWrittenShowsCouldntSave) {
    Mailbox m;
    Mailbox_LoadIndex(m, program, user, "In");
    {
        ReadOnlyFolder ro(program + "/Accounts/Main");
        if (!ro.ok())
            GTEST_SKIP() << "no read-only folders on this file system";
        m.icons.push_back(MailboxIcon{});
        EXPECT_EQ(Mailbox_SaveIndex(m, program, user, "In"), 0);
        EXPECT_TRUE(takeCouldntSaveBox(box("In")));
    }
    EXPECT_EQ(readFile(box("In")).size(), 24);
}

namespace {

// Icons in the given slots (-1: deleted) with the given states and marks.
Mailbox slotted(std::initializer_list<std::array<int, 3>> icons) {
    Mailbox m;
    int id = 1;
    for (const auto& [slot, state, marked] : icons) {
        MailboxIcon icon;
        icon.id = id++;
        icon.deleted = slot < 0;
        icon.slot = slot < 0 ? 0 : slot;
        icon.state = state;
        icon.marked = marked;
        m.icons.push_back(icon);
    }
    return m;
}

} // namespace

TEST_F(MailboxIndexTest, AdjacentUnreadWrapsAndStaysWithoutAny) {
    // index: slot, state, marked
    const Mailbox m = slotted({{0, 101, 0}, {1, 100, 0}, {2, 101, 0}, {3, 100, 0}, {-1, 100, 0}, {4, 101, 0}});
    EXPECT_EQ(Mailbox_FindAdjacentUnread(m, 0, 1), 1);
    EXPECT_EQ(Mailbox_FindAdjacentUnread(m, 1, 1), 3);
    EXPECT_EQ(Mailbox_FindAdjacentUnread(m, 3, 1), 1); // wraps to the first
    EXPECT_EQ(Mailbox_FindAdjacentUnread(m, 5, 0), 3);
    EXPECT_EQ(Mailbox_FindAdjacentUnread(m, 1, 0), 3); // wraps to the last
    const Mailbox none = slotted({{0, 101, 0}, {1, 101, 0}});
    EXPECT_EQ(Mailbox_FindAdjacentUnread(none, 1, 1), 1);
}

TEST_F(MailboxIndexTest, NextUnmarkedLooksOneWayThenTheOther) {
    Mailbox m = slotted({{0, 101, 0}, {1, 101, 1}, {2, 101, 1}, {3, 101, 1}, {4, 101, 0}});
    EXPECT_EQ(Mailbox_FindNextUnmarked(m, 1), -1);
    m.selected = 2;
    EXPECT_EQ(Mailbox_FindNextUnmarked(m, 1), 4);
    EXPECT_EQ(Mailbox_FindNextUnmarked(m, 0), 0);
    m.icons[4].marked = 1;
    EXPECT_EQ(Mailbox_FindNextUnmarked(m, 1), 0);
    m.icons[0].marked = 1;
    EXPECT_EQ(Mailbox_FindNextUnmarked(m, 1), 2); // every other icon marked: its own slot
}

TEST_F(MailboxIndexTest, HitTestBoundsAreExclusive) {
    Mailbox m;
    MailboxIcon icon;
    icon.x = 122;
    icon.y = 38;
    m.icons.push_back(icon);
    const auto point = [](int x, int y) {
        return std::int32_t(std::uint32_t(std::uint16_t(x)) | std::uint32_t(y) << 16);
    };
    // Field x = client x + scroll - 6, field y = client y - 28.
    const struct {
        int x, y, scroll, hit;
    } cases[] = {{128, 66, 0, 0},       {128 - 37, 66, 0, 0}, {128 - 38, 66, 0, -1}, {128 + 38, 66, 0, -1},
                 {128 + 37, 66, 0, 0},  {28, 66, 100, 0},     {128, 66 - 18, 0, -1}, {128, 66 + 38, 0, 0},
                 {128, 66 + 39, 0, -1}, {-5, 66, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Mailbox_HitTestIcon(m, point(c.x, c.y), c.scroll), c.hit) << c.x << "," << c.y;
    m.icons[0].deleted = 1;
    EXPECT_EQ(Mailbox_HitTestIcon(m, point(128, 66), 0), -1);
}

// A damaged index with positions at the ends of int32: they are bounded when read, and the hit test (whose
// arithmetic the sanitizer run checks) finds nothing instead of overflowing.
TEST_F(MailboxIndexTest, PositionsOutOfRangeAreBoundedWhenRead) {
    writeBytes(box("In"),
               pythonBytes(QString(kIconPy) +
                           "emit(struct.pack('<i', 4) + index(123456789, [icon(7, x=-2**31 + 5, y=2**31 - 3, "
                           "slot=2**31 - 1, column=-2**31), icon(8, x=122, y=38)], 0, 0))"));
    Mailbox m;
    ASSERT_EQ(Mailbox_LoadIndex(m, program, user, "In"), 1);
    ASSERT_EQ(m.count(), 2);
    const MailboxIcon& damaged = m.icons[0];
    for (std::int32_t v : {damaged.x, damaged.y, damaged.drawX, damaged.drawY, damaged.slot, damaged.column})
        EXPECT_LE(qAbs(qint64(v)), qint64(1) << 24) << v;
    EXPECT_LT(damaged.x, 0);
    EXPECT_GT(damaged.y, 0);
    const auto point = [](int x, int y) {
        return std::int32_t(std::uint32_t(std::uint16_t(x)) | std::uint32_t(y) << 16);
    };
    EXPECT_EQ(Mailbox_HitTestIcon(m, point(128, 66), 0), 1);
    EXPECT_EQ(Mailbox_HitTestIcon(m, point(-32768, 32767), 0), -1);
    EXPECT_GE(Mailbox_MoveSelection(m, 0, 1, 4, 0), -1);
}

TEST_F(MailboxIndexTest, MovingTheSelectionBySlotOrColumn) {
    Mailbox m;
    // Two columns of three rows.
    for (int k = 0; k < 6; ++k) {
        MailboxIcon icon;
        icon.id = k + 1;
        icon.slot = k;
        icon.column = k / 3;
        icon.row = k % 3;
        icon.marked = 1;
        m.icons.push_back(icon);
    }
    EXPECT_EQ(Mailbox_MoveSelection(m, 0, 1, 3, 0), -1);
    m.selected = 1;
    EXPECT_EQ(Mailbox_MoveSelection(m, 0, 1, 3, 0), 2);
    EXPECT_EQ(Mailbox_MoveSelection(m, 0, -9, 3, 0), 0);
    EXPECT_EQ(Mailbox_MoveSelection(m, 1, 0, 3, 0), 4);
    EXPECT_EQ(Mailbox_MoveSelection(m, -1, 0, 3, 0), -1);
    EXPECT_EQ(Mailbox_CountMarked(m), 6);
    EXPECT_EQ(Mailbox_MoveSelection(m, 1, 0, 3, 1), 4);
    EXPECT_EQ(Mailbox_CountMarked(m), 0);
}

TEST_F(MailboxIndexTest, LookupsSkipDeletedIconsWhereTheySaySo) {
    Mailbox m = slotted({{-1, 201, 0}, {1, 203, 0}, {2, 200, 0}, {3, 100, 0}});
    m.icons[1].id = 1; // the same id as the deleted first icon
    EXPECT_EQ(Mailbox_FindById(m, 1), 1);
    EXPECT_EQ(Mailbox_FindLastById(m, 1), 1);
    EXPECT_EQ(Mailbox_FindLastById(m, 4), 3);
    EXPECT_EQ(Mailbox_FindById(m, -1), -1);
    EXPECT_EQ(Mailbox_FindNextToSend(m), 1);
    EXPECT_EQ(Mailbox_FindBySlot(m, 2), 2);
    EXPECT_EQ(Mailbox_CountQueued(m), 0);
    EXPECT_EQ(Mailbox_CountDrafts(m), 1);
    EXPECT_EQ(Mailbox_CountUnread(m), 1);
    EXPECT_EQ(Mailbox_IsSending(m), 1);
    EXPECT_EQ(Mailbox_HasUnreadOrDrafts(m), 1);
    EXPECT_EQ(Mailbox_HasPendingDismissals(m), 0);
    m.icons[3].dismissTarget = 4;
    EXPECT_EQ(Mailbox_HasPendingDismissals(m), 1);
}
