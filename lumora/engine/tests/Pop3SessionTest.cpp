#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Accounts.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MessageParser.h"
#include "lumora/engine/Settings.h"

#include "BoxRecorder.h"
#include "FakeMailTransport.h"
#include "ScriptedPop3.h"
#include "tests/support/Sanitizer.h"

#include "platform/Folders.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace lumora;

namespace {

// Keeps the filed messages in memory; told to, it refuses them.
class RecordingFiler : public DownloadedMailFiler {
public:
    bool fileDownloadedEmail(Email& email, MimePart& root) override {
        if (onFile)
            onFile();
        if (email.subject == failOn)
            failure = QStringLiteral("The disk is full.");
        subjects << email.subject;
        bodies << email.body;
        QList<MimePart*> parts{&root};
        while (!parts.isEmpty()) {
            MimePart* part = parts.takeFirst();
            if (!part->fileName.isEmpty()) {
                QFile f(QString(part->folder).replace(u'\\', u'/') + part->fileName);
                f.open(QIODevice::ReadOnly);
                files << f.readAll();
            }
            for (const auto& child : part->children)
                parts << child.get();
        }
        return accept;
    }
    // Batching, it holds what it took until the last message, as the program's filer holds a batch.
    bool commitDue() const override { return !batch; }
    bool takesAhead(qint64, int) const override { return batch && ahead; }
    QString storeFailure() const override { return failure; }
    QList<StorePlace> takenPlaces(int taken) override {
        if (onPlaces)
            onPlaces();
        if (placesFrom == 0)
            return DownloadedMailFiler::takenPlaces(taken);
        QList<StorePlace> out;
        for (int i = 0; i < taken; ++i)
            out.append(StorePlace{placesIn, placesFrom++, {}});
        return out;
    }
    QList<bool> commitTaken(int taken) override {
        if (onCommit)
            onCommit();
        return DownloadedMailFiler::commitTaken(taken);
    }
    std::function<void()> onPlaces; // told before the store, when the ids being stored are asked for
    std::function<void()> onCommit; // told at the store
    std::function<void()> onFile;   // told as a message is filed
    QStringList subjects;
    QStringList bodies;
    QList<QByteArray> files; // the contents of every part written to a file
    bool accept = true;
    bool batch = false;
    bool ahead = false; // lets the session ask for the next message while one is filed
    QString failOn;     // the subject whose filing fails, as a full disk fails a store
    QString failure;
    // With placesFrom above 0, the messages taken go to the folder file placesIn under ids from placesFrom on, and
    // the session writes the pending file for them.
    QString placesIn;
    std::int32_t placesFrom = 0;
};

// The unique ids the pair's pending file names, in order.
QList<QByteArray> pendingIds(const QString& program, std::int32_t pairId) {
    QList<QByteArray> ids;
    for (const Pop3PendingEntry& e : Pop3_LoadPending(program, pairId))
        ids << e.id;
    return ids;
}

class Pop3SessionTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        program = platform::programFolder(QStringLiteral("lumora"));
        useFakeTransport(socket, fake, [this](FakeMailTransport& f) { server.attach(f); });
        QObject::connect(&session, &Pop3Session::finished, [this] { finished = true; });
        ServerPair_SetDefaults(pair);
        pair.pop3Server = QStringLiteral("pop.example.org");
        pair.userName = QStringLiteral("alice");
        pair.password = QStringLiteral("secret");
        // Long enough that a busy machine never makes a scripted server look silent; the tests of the
        // time-out shorten it.
        pair.timeoutSeconds = 30;
    }

    // Runs a session to its end; false when it did not end within `ms`.
    bool run(int ms = 60000, AccountList* accounts = nullptr) {
        finished = false;
        server.log.clear();
        session.start(pair, 0, program, filer, accounts);
        QDeadlineTimer deadline(ms);
        while (!finished && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return finished;
    }

    // The account Main with one message, "one", stored in its In as email 5; gives In's path.
    QString storeOneInMain() {
        QDir().mkpath(program + "/Accounts/Main");
        UserSettings user;
        UserSettings_Load(user, program, "Main");
        Email old;
        Email_Clear(old);
        Email_SetSubject(old, "one", kSubjectAsIs);
        MailboxIcon icon;
        icon.id = 5;
        icon.setSubject("one");
        EXPECT_TRUE(Mailbox_StoreEmail(program, user, old, icon, "In", 1));
        return Emails_BoxPath(program, "Main", "In");
    }

    // Receives "one" (id1) and "two" (id2) as one batch placed in `in` from email 6 on, while the first
    // `faults` syncs of the downloaded-ids record fail; false when the session did not end.
    bool runBatchWhileTheRecordFails(const QString& in, int faults) {
        server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n"};
        server.ids = {"id1", "id2"};
        filer.batch = true;
        filer.placesIn = in;
        filer.placesFrom = 6;
        const QString downloaded = Pop3_DownloadedFilePath(program, 0);
        platform::setSyncFault([&](platform::SyncKind kind, const QString& at) {
            return kind == platform::SyncKind::File && at == downloaded && faults-- > 0 ? ENOSPC : 0;
        });
        const bool ended = run();
        platform::setSyncFault(nullptr);
        return ended;
    }

    QList<QByteArray> commands() const { return server.log; }
    bool sent(const QByteArray& prefix) const {
        for (const QByteArray& l : commands())
            if (l.startsWith(prefix))
                return true;
        return false;
    }

    QString program;
    ScriptedPop3 server;
    MailSocket socket{MailSocket::Kind::Pop3};
    QPointer<FakeMailTransport> fake;
    Pop3Session session{socket};
    RecordingFiler filer;
    ServerPair pair;
    bool finished = false;
};

TEST_F(Pop3SessionTest, RecordsAndDeletesOnlyWhatWasFiled) {
    server.messages = {"Subject: one\n\nfirst\n.dot\n", "Subject: two\n\nsecond\n"};
    server.ids = {QByteArray(75, 'a'), QByteArray(76, 'b')};
    filer.accept = true;
    ASSERT_TRUE(run());
    EXPECT_EQ(filer.subjects, (QStringList{"one", "two"}));
    // The doubled leading dot is undone.
    EXPECT_TRUE(filer.bodies.value(0).contains(QStringLiteral("\n.dot")));
    EXPECT_FALSE(filer.bodies.value(0).contains(QStringLiteral("..dot")));
    EXPECT_EQ(server.deleted, (QList<int>{1, 2}));
    // A 76-character id is never recorded.
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0), QSet<QByteArray>{QByteArray(75, 'a')});

    // Refused by the filing: neither recorded nor deleted.
    QFile::remove(Pop3_DownloadedFilePath(program, 0));
    server.deleted.clear();
    filer.accept = false;
    ASSERT_TRUE(run());
    EXPECT_TRUE(server.deleted.isEmpty());
    EXPECT_TRUE(Pop3_LoadDownloaded(program, 0).isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

// The retrievals are counted into Accounts.dat once for the batch, not once a message, and that count is on the
// disk before the batch's ids are recorded: a kill after the batch keeps it.
TEST_F(Pop3SessionTest, RetrievalCountIsStoredWithTheBatchBeforeItsIdsAreRecorded) {
    AccountList accounts;
    Accounts_Add(accounts, QStringLiteral("Main"), QStringLiteral("Main"), QString(), {});
    accounts.downloadCount = 5;
    Accounts_Save(accounts, program);
    const auto countOnDisk = [this] {
        AccountList read;
        Accounts_Load(read, program);
        return read.downloadCount;
    };
    server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n", "Subject: three\n\n3\n"};
    server.ids = {"id1", "id2", "id3"};
    QList<int> countsAtRetr;
    int countAtFirstDele = -1;
    qsizetype idsAtFirstDele = -1;
    server.special = [&](FakeMailTransport&, const QByteArray& line) {
        if (line.startsWith("RETR"))
            countsAtRetr << countOnDisk();
        if (line.startsWith("DELE") && countAtFirstDele < 0) {
            countAtFirstDele = countOnDisk();
            idsAtFirstDele = Pop3_LoadDownloaded(program, 0).size();
        }
        return false;
    };
    filer.batch = true;
    ASSERT_TRUE(run(60000, &accounts));
    EXPECT_EQ(filer.subjects, (QStringList{"one", "two", "three"}));
    EXPECT_EQ(countsAtRetr, (QList<int>{5, 5, 5}));
    // The first DELE follows the batch's store and the record of its ids.
    EXPECT_EQ(idsAtFirstDele, 3);
    EXPECT_EQ(countAtFirstDele, 8);
    EXPECT_EQ(accounts.downloadCount, 8);
    EXPECT_EQ(countOnDisk(), 8);

    // Retrieved and refused: still counted, at the end of the session.
    server.special = {};
    QFile::remove(Pop3_DownloadedFilePath(program, 0));
    filer.accept = false;
    ASSERT_TRUE(run(60000, &accounts));
    EXPECT_EQ(countOnDisk(), 11);
    EXPECT_TRUE(boxes.isEmpty());
}

// The count and the ids being stored are written in one turn of the event loop and the batch stored in a later
// one: a timer due in between (as the window's are) runs before the store, so the window is never held for both.
TEST_F(Pop3SessionTest, TheWindowsTimersRunBetweenTheStoresPreparationAndTheStore) {
    server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n"};
    server.ids = {"id1", "id2"};
    QTimer due;
    due.setSingleShot(true);
    bool ran = false;
    QObject::connect(&due, &QTimer::timeout, [&ran] { ran = true; });
    QList<bool> ranBeforeStore;
    filer.onPlaces = [&] {
        ran = false;
        due.start(0);
    };
    filer.onCommit = [&] { ranBeforeStore << ran; };
    ASSERT_TRUE(run());
    EXPECT_EQ(ranBeforeStore, (QList<bool>{true, true}));
    EXPECT_EQ(server.deleted, (QList<int>{1, 2}));
}

// A receive stopped (the program's exit) while the count and the ids being stored are written on their own thread:
// the batch is stored once they are on the disk, and its ids recorded.
TEST_F(Pop3SessionTest, AStopWhileTheWritesBeforeAStoreAreUnderWayStoresOnceTheyAreDone) {
    AccountList accounts;
    Accounts_Add(accounts, QStringLiteral("Main"), QStringLiteral("Main"), QString(), {});
    accounts.downloadCount = 5;
    Accounts_Save(accounts, program);
    server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n", "Subject: three\n\n3\n"};
    server.ids = {"id1", "id2", "id3"};
    filer.batch = true;
    const auto countOnDisk = [this] {
        AccountList read;
        Accounts_Load(read, program);
        return read.downloadCount;
    };
    QList<int> countAtStore;
    filer.onPlaces = [&] { QTimer::singleShot(0, &session, [&] { session.stop(); }); };
    filer.onCommit = [&] { countAtStore << countOnDisk(); };
    ASSERT_TRUE(session.start(pair, 0, program, filer, &accounts));
    QDeadlineTimer deadline(60000);
    while (!session.isIdle() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(session.isIdle());
    EXPECT_EQ(filer.subjects, (QStringList{"one", "two", "three"}));
    EXPECT_EQ(countAtStore, QList<int>{8});
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"id1", "id2", "id3"}));
    EXPECT_EQ(countOnDisk(), 8);
    EXPECT_TRUE(server.deleted.isEmpty()); // deleted next time, as recorded
    EXPECT_TRUE(boxes.isEmpty());
}

// The ids of a batch stored are recorded on another thread; a stop while they are ends the session only once
// they are on the disk: recorded, nothing deleted (that waits for the next session). The record is let go from
// inside the stop, as the connection closes, and takes a while more: a stop that did not wait for it would end first.
TEST_F(Pop3SessionTest, AStopWhileTheStoredIdsAreBeingRecordedEndsOnceTheyAre) {
    server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n"};
    server.ids = {"id1", "id2"};
    filer.batch = true;
    const QString downloaded = Pop3_DownloadedFilePath(program, 0);
    std::atomic<bool> recording = false;
    std::atomic<bool> stopping = false;
    platform::setSyncObserver([&](platform::SyncKind kind, const QString& path) {
        if (kind != platform::SyncKind::File || path != downloaded || recording.exchange(true))
            return;
        while (!stopping) // the record is held until the stop has begun
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    struct Release {
        std::atomic<bool>& stopping;
        Pop3Session& session;
        ~Release() {
            stopping = true;
            session.stop();
            platform::setSyncObserver(nullptr);
        }
    } release{stopping, session};
    ASSERT_TRUE(session.start(pair, 0, program, filer));
    QDeadlineTimer deadline(60000);
    while (!recording && !session.isIdle() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(recording);
    ASSERT_TRUE(fake);
    fake->onClose = [&stopping](FakeMailTransport&) { stopping = true; };
    session.stop();
    EXPECT_TRUE(stopping);
    EXPECT_TRUE(session.isIdle());
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"id1", "id2"}));
    EXPECT_EQ(filer.subjects, (QStringList{"one", "two"}));
    EXPECT_FALSE(sent("DELE"));
    EXPECT_TRUE(boxes.isEmpty());
}

// A record of the stored ids that the disk refuses (on the record's own thread): the mail stored goes from the
// server all the same (the pending file, on the disk before the first DELE, names it for the next session), or
// stays there when the pair leaves it; the session ends with one box that says what became of it.
TEST_F(Pop3SessionTest, ARecordTheDiskRefusesEndsTheSessionWithItsFailure) {
    const QString downloaded = Pop3_DownloadedFilePath(program, 0);
    const QString shown = QDir::toNativeSeparators(downloaded);
    const struct {
        bool leaveOnServer;
        std::vector<int> deleted;
        QString box;
    } cases[] = {
        {false,
         {1, 2},
         "The disk is full, so the record of the emails already downloaded could not be written:\n\n    " + shown +
             "\n\nThe emails received are stored whole in their folders and were deleted on the server; they will "
             "not be downloaded again. Please make room on the disk."},
        {true,
         {},
         "The disk is full, so the record of the emails already downloaded could not be written:\n\n    " + shown +
             "\n\nThe emails received are stored whole in their folders and stay on the server; they will not be "
             "downloaded again. Please make room on the disk."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaveOnServer ? "left on the server" : "deleted");
        QFile::remove(Pop3_PendingFilePath(program, 0));
        boxes.clear();
        filer.subjects.clear();
        server.deleted.clear();
        server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n"};
        server.ids = {"id1", "id2"};
        pair.leaveOnServer = c.leaveOnServer ? 1 : 0;
        filer.batch = true;
        filer.placesIn = program + "/Accounts/Main/In.box";
        filer.placesFrom = 1;
        QList<QList<QByteArray>> pendingAtDele;
        server.special = [&](FakeMailTransport&, const QByteArray& line) {
            if (line.startsWith("DELE"))
                pendingAtDele << pendingIds(program, 0);
            return false;
        };
        platform::setSyncFault([&](platform::SyncKind kind, const QString& path) {
            return kind == platform::SyncKind::File && path == downloaded ? ENOSPC : 0;
        });
        const bool ended = run();
        platform::setSyncFault(nullptr);
        ASSERT_TRUE(ended);
        EXPECT_EQ(filer.subjects, (QStringList{"one", "two"}));
        EXPECT_EQ(std::vector<int>(server.deleted.begin(), server.deleted.end()), c.deleted);
        for (const QList<QByteArray>& ids : pendingAtDele)
            EXPECT_EQ(ids, (QList<QByteArray>{"id1", "id2"}));
        EXPECT_EQ(pendingIds(program, 0), (QList<QByteArray>{"id1", "id2"})) << "kept until the ids are recorded";
        EXPECT_TRUE(Pop3_LoadDownloaded(program, 0).isEmpty());
        EXPECT_EQ(commands().last(), "QUIT");
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, c.box);
    }
}

// A pending file the start cannot settle (the record of the ids fails): the messages it names are neither fetched
// again nor deleted, since whether each was stored is known only once it is settled, and the pending file the
// batch writes keeps its entries, whether the batch's own record then fails too or not.
TEST_F(Pop3SessionTest, WhatAnUnsettledPendingFileNamesIsNeitherFetchedNorDeletedAndStaysInIt) {
    const QString in = storeOneInMain();
    const QString downloaded = Pop3_DownloadedFilePath(program, 0);
    const struct {
        const char* name;
        int faults; // syncs of the record that fail: the start's, or every one
        QList<QByteArray> recorded;
    } cases[] = {{"the record fails", 1 << 30, {}}, {"only the start's record fails", 1, {"id2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(downloaded);
        boxes.clear();
        filer.subjects.clear();
        server.deleted.clear();
        // "id1" went into In as email 5 in a session cut short before its record.
        const QByteArray path = in.toUtf8();
        QByteArray pending(4 + kDownloadedRecordBytes + 8, '\0');
        qToLittleEndian<std::int32_t>(1, pending.data());
        pending.replace(4, 3, "id1");
        qToLittleEndian<std::int32_t>(5, pending.data() + 4 + kDownloadedRecordBytes);
        qToLittleEndian<std::int32_t>(std::int32_t(path.size()), pending.data() + 8 + kDownloadedRecordBytes);
        ASSERT_TRUE(platform::writeFileAtomic(Pop3_PendingFilePath(program, 0), pending + path));
        ASSERT_TRUE(runBatchWhileTheRecordFails(in, c.faults));
        EXPECT_EQ(filer.subjects, QStringList{"two"});
        EXPECT_FALSE(sent("RETR 1"));
        EXPECT_EQ(server.deleted, QList<int>{2});
        EXPECT_EQ(pendingIds(program, 0), (QList<QByteArray>{"id1", "id2"}));
        const QSet<QByteArray> recorded = Pop3_LoadDownloaded(program, 0);
        EXPECT_EQ(recorded, QSet<QByteArray>(c.recorded.begin(), c.recorded.end()));
        EXPECT_EQ(boxes.size(), c.recorded.isEmpty() ? 1 : 0);
    }
    // Settled once the disk takes the record: email 5 is in In, so id1 counts as downloaded.
    ASSERT_TRUE(Pop3_SettlePending(program, 0));
    EXPECT_TRUE(Pop3_LoadDownloaded(program, 0).contains("id1"));
}

// A pending file of an earlier run, whose first entry names a folder file that holds nothing, then "id1", stored in
// In as email 5, is not settled at the start (the record fails) and goes into the file the batch writes: its entries
// come back as they were, each name byte for byte, whatever the name. Bytes that are not UTF-8 read as text would be
// written back up to three times as long, past what the reader takes, and every entry after them lost.
TEST_F(Pop3SessionTest, AnUnsettledPendingFileGoesIntoTheBatchsByteForByte) {
    const QString in = storeOneInMain();
    const QString downloaded = Pop3_DownloadedFilePath(program, 0);
    const QString pendingPath = Pop3_PendingFilePath(program, 0);
    const QByteArray folder = (program + "/Accounts/Main/").toUtf8();
    const auto entry = [](const QByteArray& id, std::int32_t emailId, const QByteArray& path) {
        QByteArray bytes(kDownloadedRecordBytes + 8, '\0');
        bytes.replace(0, id.size(), id);
        qToLittleEndian<std::int32_t>(emailId, bytes.data() + kDownloadedRecordBytes);
        qToLittleEndian<std::int32_t>(std::int32_t(path.size()), bytes.data() + kDownloadedRecordBytes + 4);
        return bytes + path;
    };
    const struct {
        const char* name;
        QByteArray path;
    } cases[] = {
        {"1,366 bytes not UTF-8 after the folder", folder + QByteArray(1366, '\xE9')},
        {"4,096 bytes, not UTF-8 after the folder", folder + QByteArray(4096 - folder.size(), '\x80')},
        {"UTF-8", folder + QByteArray("\xE2\x82\xAC").repeated((4096 - folder.size()) / 3)},
        {"ASCII", folder + "Old.box"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(downloaded);
        const QByteArray oldEntries = entry("id0", 7, c.path) + entry("id1", 5, in.toUtf8());
        QByteArray count(4, '\0');
        qToLittleEndian<std::int32_t>(2, count.data());
        ASSERT_TRUE(platform::writeFileAtomic(pendingPath, count + oldEntries));
        server.deleted.clear();
        filer.subjects.clear();
        ASSERT_TRUE(runBatchWhileTheRecordFails(in, 1));
        EXPECT_EQ(filer.subjects, QStringList{"two"});
        const QList<Pop3PendingEntry> entries = Pop3_LoadPending(program, 0);
        ASSERT_EQ(entries.size(), 3);
        EXPECT_EQ(entries[0].id, "id0");
        EXPECT_EQ(entries[0].place.boxPath, QString::fromUtf8(c.path)) << "the folder file looked in, as before";
        EXPECT_EQ(entries[1].id, "id1");
        EXPECT_EQ(entries[2].id, "id2");
        QFile file(pendingPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().mid(4).startsWith(oldEntries)) << "the old entries, byte for byte";
        file.close();
        ASSERT_TRUE(Pop3_SettlePending(program, 0));
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"id1", "id2"}));
    }
}

// While a batch stays open, the next message is asked for before one is filed: the server sends it meanwhile. A
// server that takes commands ahead of its replies is asked for a few. Every message is still filed once, in order,
// recorded and deleted.
TEST_F(Pop3SessionTest, TheNextMessageIsAskedForWhileOneIsFiled) {
    struct Case {
        bool pipelining;
        QList<QByteArray> askedWhenFiled;
    };
    const QList<Case> cases = {
        {false, {"RETR 2", "RETR 3", "RETR 4", "RETR 5", "RETR 5"}},
        {true, {"RETR 4", "RETR 5", "RETR 5", "RETR 5", "RETR 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pipelining ? "pipelining" : "one at a time");
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        filer.subjects.clear();
        server.deleted.clear();
        server.capabilities = c.pipelining ? "USER\r\nUIDL\r\nPIPELINING\r\n" : "USER\r\nUIDL\r\n";
        server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n", "Subject: three\n\n3\n",
                           "Subject: four\n\n4\n", "Subject: five\n\n5\n"};
        server.ids = {"id1", "id2", "id3", "id4", "id5"};
        filer.batch = true;
        filer.ahead = true;
        QList<QByteArray> askedWhenFiled;
        filer.onFile = [&] {
            QByteArray asked; // the last RETR the client wrote
            for (const QByteArray& command : fake->lines)
                if (command.startsWith("RETR"))
                    asked = command;
            askedWhenFiled << asked;
        };
        ASSERT_TRUE(run());
        EXPECT_EQ(filer.subjects, (QStringList{"one", "two", "three", "four", "five"}));
        EXPECT_EQ(askedWhenFiled, c.askedWhenFiled);
        EXPECT_EQ(server.deleted, (QList<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"id1", "id2", "id3", "id4", "id5"}));
        EXPECT_EQ(commands().last(), "QUIT");
        EXPECT_TRUE(boxes.isEmpty());
    }
}

// A server that refuses a message while the next ones are on their way: their replies are read and dropped, and
// the session then ends with the server's words. What was filed before is stored and recorded; nothing is asked
// for after the refusal but QUIT.
TEST_F(Pop3SessionTest, ARefusalWithMoreMessagesOnTheirWayEndsTheSessionOnceTheyAreRead) {
    server.capabilities = "USER\r\nUIDL\r\nPIPELINING\r\n";
    server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n", "Subject: three\n\n3\n", "Subject: four\n\n4\n",
                       "Subject: five\n\n5\n"};
    server.ids = {"id1", "id2", "id3", "id4", "id5"};
    server.special = [](FakeMailTransport& t, const QByteArray& line) {
        if (line != "RETR 2")
            return false;
        t.replyLine("-ERR message is locked");
        return true;
    };
    filer.batch = true;
    filer.ahead = true;
    ASSERT_TRUE(run());
    EXPECT_EQ(filer.subjects, QStringList{"one"});
    QList<QByteArray> retrieved;
    for (const QByteArray& command : commands())
        if (command.startsWith("RETR"))
            retrieved << command;
    EXPECT_EQ(retrieved, (QList<QByteArray>{"RETR 1", "RETR 2", "RETR 3", "RETR 4"}));
    EXPECT_EQ(commands().last(), "QUIT");
    EXPECT_EQ(commands().count("QUIT"), 1);
    EXPECT_TRUE(server.deleted.isEmpty());
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0), QSet<QByteArray>{"id1"});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains("message is locked")) << boxes[0].text.toStdString();
}

// A box the filing shows while the next message is on its way waits until the session's callback has ended. Shown
// inside it, the box's own loop could not hand the session the reply asked ahead, and a user who reads the box for
// longer than the time-out would see the session give up on a server that had answered.
TEST_F(Pop3SessionTest, ABoxOfTheFilingIsShownAfterTheCallbackSoTheReplyAskedAheadIsRead) {
    server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n", "Subject: three\n\n3\n"};
    server.ids = {"id1", "id2", "id3"};
    pair.timeoutSeconds = 1;
    filer.batch = true;
    filer.ahead = true;
    filer.onFile = [&] {
        if (filer.subjects.isEmpty())
            showMessage(QStringLiteral("Lumora Email"), QStringLiteral("Filed one"), MessageIcon::Information);
    };
    boxesRunTheLoop = true;
    boxLoopMs = 2500; // read for longer than the time-out
    ASSERT_TRUE(run());
    EXPECT_EQ(filer.subjects, (QStringList{"one", "two", "three"}));
    EXPECT_EQ(server.deleted, (QList<int>{1, 2, 3}));
    EXPECT_EQ(commands().last(), "QUIT");
    ASSERT_EQ(boxes.size(), 1) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes[0].text, "Filed one");
}

// What a server offers is asked again once the connection is secure: an offer made in the clear (taking commands
// ahead, here) that the secure connection does not repeat is not trusted.
TEST_F(Pop3SessionTest, CapabilitiesAreAskedAgainOverTheSecureConnection) {
    server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n", "Subject: three\n\n3\n"};
    server.ids = {"id1", "id2", "id3"};
    bool allBeforeFirstReply = false;
    server.special = [&](FakeMailTransport& t, const QByteArray& line) {
        if (line == "CAPA") {
            t.reply(t.encryptedNow ? "+OK\r\nUSER\r\nUIDL\r\n.\r\n"
                                   : "+OK\r\nSTLS\r\nUSER\r\nUIDL\r\nPIPELINING\r\n.\r\n");
            return true;
        }
        if (line == "DELE 1")
            allBeforeFirstReply = t.written.contains("DELE 3\r\n");
        return false;
    };
    filer.batch = true;
    ASSERT_TRUE(run());
    EXPECT_EQ(commands().mid(0, 4), (QList<QByteArray>{"CAPA", "STLS", "CAPA", "USER alice"}));
    EXPECT_EQ(server.deleted, (QList<int>{1, 2, 3}));
    EXPECT_FALSE(allBeforeFirstReply) << "the DELEs went together to a server that did not say it takes them";
    EXPECT_TRUE(boxes.isEmpty());
}

// A store that fails while the next message is on its way: that message's reply (the message, or a refusal) is
// read to its end and dropped, nothing of it reaches the disk, and the session ends for the failure as it would
// have without it: what was stored is recorded and deleted, and one box tells the failure.
TEST_F(Pop3SessionTest, AFailedStoreWithTheNextMessageOnItsWayDropsThatMessage) {
    for (const auto& [refused, pipelining] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(std::string(refused ? "refused" : "sent") + (pipelining ? ", pipelining" : ""));
        server.capabilities = pipelining ? "USER\r\nUIDL\r\nPIPELINING\r\n" : "USER\r\nUIDL\r\n";
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        boxes.clear();
        filer.subjects.clear();
        filer.failure.clear();
        server.deleted.clear();
        server.messages = {"Subject: one\n\n1\n",
                           "Subject: two\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                           "Content-Type: application/octet-stream; name=\"kept.bin\"\n"
                           "Content-Transfer-Encoding: base64\n\nAAEC\n--b--\n",
                           "Subject: three\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                           "Content-Type: application/octet-stream; name=\"also.bin\"\n"
                           "Content-Transfer-Encoding: base64\n\nAAEC\n--b--\n",
                           "Subject: four\n\n4\n", "Subject: five\n\n5\n"};
        server.ids = {"id1", "id2", "id3", "id4", "id5"};
        server.special = [refused](FakeMailTransport& t, const QByteArray& line) {
            if (!refused || line != "RETR 2")
                return false;
            t.replyLine("-ERR no such message");
            return true;
        };
        filer.batch = true;
        filer.ahead = true;
        filer.failOn = QStringLiteral("one");
        QStringList before;
        for (QDirIterator it(program, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            before << it.next();
        ASSERT_TRUE(run());
        EXPECT_EQ(filer.subjects, QStringList{"one"});
        EXPECT_TRUE(sent("RETR 2"));
        EXPECT_EQ(sent("RETR 3"), pipelining);
        EXPECT_FALSE(sent("RETR 5"));
        EXPECT_EQ(server.deleted, QList<int>{1});
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0), QSet<QByteArray>{"id1"});
        EXPECT_EQ(commands().last(), "QUIT");
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, QStringLiteral("The disk is full."));
        QStringList after;
        for (QDirIterator it(program, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            after << it.next();
        after.removeAll(Pop3_DownloadedFilePath(program, 0));
        after.removeAll(Pop3_PendingFilePath(program, 0));
        before.sort();
        after.sort();
        EXPECT_EQ(after, before) << "nothing of the dropped message is written";
    }
}

// A server that says it takes commands ahead of its replies gets a batch's DELEs in one go, before it answers the
// first; one that does not gets them one at a time. Either way a refused DELE ends the session with the server's
// words, once the replies to what was sent are in; the DELEs sent together are all carried out.
TEST_F(Pop3SessionTest, TheBatchsDelesGoTogetherToAServerThatTakesCommandsAhead) {
    struct Case {
        const char* name;
        bool pipelining;
        bool refuseSecond;
        QList<int> deleted;
    };
    const Case cases[] = {{"together", true, false, {1, 2, 3}},
                          {"together, one refused", true, true, {1, 3}},
                          {"one at a time", false, false, {1, 2, 3}},
                          {"one at a time, one refused", false, true, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        boxes.clear();
        server.deleted.clear();
        server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n", "Subject: three\n\n3\n"};
        server.ids = {"id1", "id2", "id3"};
        server.capabilities = c.pipelining ? "USER\r\nUIDL\r\nPIPELINING\r\n" : "USER\r\nUIDL\r\n";
        bool allBeforeFirstReply = false;
        server.special = [&](FakeMailTransport& t, const QByteArray& line) {
            if (line == "DELE 1")
                allBeforeFirstReply = t.written.contains("DELE 3\r\n");
            if (!c.refuseSecond || line != "DELE 2")
                return false;
            t.replyLine("-ERR refused");
            return true;
        };
        filer.batch = true;
        ASSERT_TRUE(run());
        EXPECT_EQ(allBeforeFirstReply, c.pipelining);
        EXPECT_EQ(server.deleted, c.deleted);
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0).size(), 3);
        EXPECT_EQ(commands().last(), "QUIT");
        if (c.refuseSecond) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("-ERR refused"))) << boxes[0].text.toStdString();
        } else {
            EXPECT_TRUE(boxes.isEmpty());
        }
    }
}

// The ids come in one reply for the whole mailbox, not a round trip a message; a server that refuses the list
// is asked one by one. Either way the same messages are fetched, recorded and deleted.
TEST_F(Pop3SessionTest, UniqueIdsComeAsOneListOrOneByOne) {
    struct Case {
        const char* name;
        bool listRefused;
        QList<QByteArray> idCommands;
    };
    const Case cases[] = {{"list", false, {"UIDL"}}, {"one by one", true, {"UIDL", "UIDL 1", "UIDL 2", "UIDL 3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        Pop3_RecordDownloaded(program, 0, "seen");
        filer.subjects.clear();
        server.deleted.clear();
        server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n", "Subject: three\n\n3\n"};
        server.ids = {"id1", "seen", "id3"};
        server.special = [&c](FakeMailTransport& t, const QByteArray& line) {
            if (!c.listRefused || line != "UIDL")
                return false;
            t.replyLine("-ERR no list");
            return true;
        };
        ASSERT_TRUE(run());
        QList<QByteArray> idCommands;
        for (const QByteArray& command : commands())
            if (command.startsWith("UIDL"))
                idCommands << command;
        EXPECT_EQ(idCommands, c.idCommands);
        EXPECT_EQ(filer.subjects, (QStringList{"one", "three"}));
        EXPECT_EQ(server.deleted, (QList<int>{1, 2, 3}));
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"seen", "id1", "id3"}));
        EXPECT_TRUE(boxes.isEmpty());
    }
}

// An id the server gives to more than one message names the first of them only: the others are fetched as
// messages without an id, whether the ids come as one list or one by one, and none is deleted unread.
TEST_F(Pop3SessionTest, AnIdGivenToSeveralMessagesNamesTheFirstOnly) {
    for (const bool listRefused : {false, true}) {
        SCOPED_TRACE(listRefused ? "one by one" : "list");
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        filer.subjects.clear();
        server.deleted.clear();
        server.messages = {"Subject: one\n\n1\n", "Subject: two\n\n2\n", "Subject: three\n\n3\n"};
        server.ids = {"same", "same", "other"};
        server.special = [listRefused](FakeMailTransport& t, const QByteArray& line) {
            if (!listRefused || line != "UIDL")
                return false;
            t.replyLine("-ERR no list");
            return true;
        };
        ASSERT_TRUE(run());
        EXPECT_EQ(filer.subjects, (QStringList{"one", "two", "three"}));
        EXPECT_EQ(server.deleted, (QList<int>{1, 2, 3}));
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"same", "other"}));
        EXPECT_TRUE(boxes.isEmpty());
    }
}

// Mail left on the server and downloaded before is passed over from the list: no command a message, and a
// mailbox of thousands of such messages is no deeper a call than one.
TEST_F(Pop3SessionTest, MessagesDownloadedBeforeAndLeftOnTheServerAreSkippedFromTheList) {
    pair.leaveOnServer = true;
    QList<QByteArray> ids;
    for (int i = 0; i < 20000; ++i) {
        server.messages << "Subject: old\n\nold\n";
        ids << "old" + QByteArray::number(i);
    }
    server.messages << "Subject: new\n\nnew\n";
    ids << "new";
    server.ids = ids;
    ASSERT_TRUE(Pop3_RecordDownloaded(program, 0, ids.first(20000)));
    ASSERT_TRUE(run());
    EXPECT_EQ(commands().mid(3), (QList<QByteArray>{"STAT", "UIDL", "RETR 20001", "QUIT"}));
    EXPECT_EQ(filer.subjects, QStringList{"new"});
    EXPECT_TRUE(server.deleted.isEmpty());
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0).size(), 20001);
}

// Several ids are recorded as one step: the records after those already there, then the count; an id that cannot
// be recorded leaves the file as it was.
TEST_F(Pop3SessionTest, IdsRecordedTogether) {
    ASSERT_TRUE(Pop3_RecordDownloaded(program, 0, "first"));
    ASSERT_TRUE(Pop3_RecordDownloaded(program, 0, QList<QByteArray>{"second", QByteArray(75, 'x')}));
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0), (QSet<QByteArray>{"first", "second", QByteArray(75, 'x')}));
    QFile file(Pop3_DownloadedFilePath(program, 0));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_EQ(bytes.size(), 4 + 3 * kDownloadedRecordBytes);
    EXPECT_EQ(bytes.first(4), QByteArray("\x03\x00\x00\x00", 4));
    EXPECT_EQ(bytes.mid(4 + kDownloadedRecordBytes, 7), QByteArray("second\0", 7));

    EXPECT_FALSE(Pop3_RecordDownloaded(program, 0, QList<QByteArray>{"third", QByteArray(76, 'y')}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// A line longer than the socket's line buffer reaches the parser whole, whatever its encoding.
TEST_F(Pop3SessionTest, LinesLongerThanTheLineBufferAreStoredWhole) {
    const QByteArray bytes = [] {
        QByteArray b;
        for (int i = 0; i < 16500; ++i)
            b += char('A' + i % 26);
        return b;
    }();
    const QByteArray base64 = bytes.toBase64(); // one line of 22,000 characters
    ASSERT_EQ(base64.size(), 22000);
    const QByteArray head = "From: a@example.org\r\nSubject: long\r\nMIME-Version: 1.0\r\n";
    struct Case {
        const char* name;
        QByteArray message;
        QString body;    // the text expected in the body, empty when none
        QByteArray file; // the content expected in a part's file, empty when none
    };
    const QByteArray plain = bytes.left(22000 - 100) + QByteArray(100, 'z');
    const Case cases[] = {
        {"plain text",
         head + "Content-Type: text/plain\r\n\r\n" + bytes + bytes.left(5500) + "\r\n",
         QString::fromLatin1(bytes + bytes.left(5500)),
         {}},
        {"quoted-printable",
         head + "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
             QByteArray("=41").repeated(7333) + "\r\n",
         QString(7333, u'A'),
         {}},
        {"base64 attachment",
         head +
             "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
             "hi\r\n--b\r\nContent-Type: application/octet-stream; name=\"d.bin\"\r\n"
             "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"d.bin\"\r\n\r\n" +
             base64 + "\r\n--b--\r\n",
         {},
         bytes},
        {"HTML",
         head +
             "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
             "hi\r\n--b\r\nContent-Type: text/html\r\n\r\n<p>" +
             plain + "</p>\r\n--b--\r\n",
         {},
         "<p>" + plain + "</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filer.subjects.clear();
        filer.bodies.clear();
        filer.files.clear();
        server.messages = {QByteArray(c.message).replace("\r\n", "\n")}; // the server sends each line with CR LF
        server.ids = {"long"};
        ASSERT_TRUE(run(20000));
        ASSERT_EQ(filer.subjects, QStringList{"long"});
        if (!c.body.isEmpty()) {
            EXPECT_TRUE(filer.bodies[0].contains(c.body)) << filer.bodies[0].size();
        }
        if (!c.file.isEmpty()) {
            bool found = false;
            for (const QByteArray& f : filer.files)
                found = found || f.contains(c.file);
            EXPECT_TRUE(found) << filer.files.size();
        }
        EXPECT_TRUE(boxes.isEmpty());
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
    }
}

TEST_F(Pop3SessionTest, StatReplies) {
    struct Case {
        QByteArray reply;
        bool fileKept;
        bool box;
    };
    const Case cases[] = {{"+OK 0 0", false, false}, {"+OK", true, true}, {"+OK lots", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.constData());
        ASSERT_TRUE(Pop3_RecordDownloaded(program, 0, "kept-id"));
        boxes.clear();
        server.statReply = c.reply;
        ASSERT_TRUE(run());
        EXPECT_EQ(QFileInfo::exists(Pop3_DownloadedFilePath(program, 0)), c.fileKept);
        EXPECT_EQ(boxes.size(), c.box ? 1 : 0);
        EXPECT_EQ(commands().last(), "QUIT");
    }
}

TEST_F(Pop3SessionTest, NoPasswordInTheClearWhereTheServerRefusesIt) {
    server.capabilities = "UIDL\r\nSASL PLAIN\r\n";
    ASSERT_TRUE(run());
    EXPECT_FALSE(sent("USER"));
    EXPECT_FALSE(sent("PASS"));
    ASSERT_EQ(boxes.size(), 1);

    // Offered TLS is used before the log-in; a server without CAPA gets the plain log-in.
    server.capabilities = "STLS\r\nUSER\r\n";
    ASSERT_TRUE(run());
    EXPECT_EQ(commands().mid(0, 4), (QList<QByteArray>{"CAPA", "STLS", "CAPA", "USER alice"}));
    EXPECT_EQ(server.tlsPeerName, "pop.example.org");

    server.special = [](FakeMailTransport& t, const QByteArray& line) {
        if (line != "CAPA")
            return false;
        t.replyLine("-ERR what?");
        return true;
    };
    ASSERT_TRUE(run());
    EXPECT_EQ(commands().mid(0, 3), (QList<QByteArray>{"CAPA", "USER alice", "PASS secret"}));
}

// A server that hangs up mid-session: the box tells what the client saw, worded as the SMTP session's box.
TEST_F(Pop3SessionTest, AServerThatHangsUpIsToldInTheClientsOwnWords) {
    server.special = [](FakeMailTransport& t, const QByteArray& line) {
        if (line != "STAT")
            return false;
        t.closeFromPeer();
        return true;
    };
    ASSERT_TRUE(run());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Your POP3 server closed the connection:\n\n       pop.example.org\n\nThe emails that "
                             "weren't received stay on the server.");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(session.isIdle());
}

// Garbage and silence end by the time-out; a flood ends at once, said to be too long.
TEST_F(Pop3SessionTest, GarbageEndsByTheTimeOutAndFloodsAsTooLong) {
    pair.timeoutSeconds = 1;
    struct Case {
        const char* name;
        std::function<bool(FakeMailTransport&, const QByteArray&)> special;
        bool tooLong; // the box says so; otherwise it is the time-out's
    };
    const Case cases[] = {
        {"garbage replies",
         [](FakeMailTransport& t, const QByteArray&) {
             t.replyLine("HELLO? \x01\x02 garbage");
             return true;
         },
         false},
        {"an endless line",
         [](FakeMailTransport& t, const QByteArray& line) {
             if (line != "STAT")
                 return false;
             t.onDrained = [](FakeMailTransport& f) { f.reply(QByteArray(64 * 1024, 'z')); };
             t.reply(QByteArray(64 * 1024, 'z'));
             return true;
         },
         true},
        {"endless lines",
         [](FakeMailTransport& t, const QByteArray& line) {
             if (line != "STAT")
                 return false;
             t.onDrained = [](FakeMailTransport& f) { f.reply(QByteArray(100, 'z') + "\r\n"); };
             t.reply("\r\n");
             return true;
         },
         true},
        {"endless capabilities",
         [](FakeMailTransport& t, const QByteArray& line) {
             if (line != "CAPA")
                 return false;
             t.onDrained = [](FakeMailTransport& f) { f.reply("X-MORE\r\n"); };
             t.reply("+OK\r\n");
             return true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        server.special = c.special;
        // A time-out that what keeps coming puts off would never end the session.
        ASSERT_TRUE(run()) << "the time-out never ended the session";
        ASSERT_EQ(boxes.size(), 1);
        // The client's own verdict, not something the server said.
        if (c.tooLong)
            EXPECT_EQ(boxes[0].text, QStringLiteral("Your POP3 server sent a reply that was too long:\n\n       %1\n\n"
                                                    "The emails that weren't received stay on the server.")
                                         .arg(pair.pop3Server));
        else
            EXPECT_TRUE(boxes[0].text.startsWith("Got tired of waiting for the POP3 server to respond:"))
                << boxes[0].text.toStdString();
        EXPECT_TRUE(filer.subjects.isEmpty());
        EXPECT_TRUE(session.isIdle());
    }
}

// Resident memory in KB.
long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ')[0].toLong();
    return 0;
}

// How much a streamed message may add to resident memory, in KB. AddressSanitizer keeps freed blocks in
// its quarantine (256 MB) and adds its shadow, whatever the size of the message.
constexpr long kStreamGrowthKb = (orvel::test::kUnderSanitizer ? 600 : 200) * 1024;

// Streams a message of `total` bytes of lines (-1: endless) in answer to RETR 1.
void streamMessage(ScriptedPop3& server, qint64 total, qint64& sentBytes) {
    static const QByteArray chunk = [] {
        QByteArray c;
        while (c.size() < 1024 * 1024 - 80)
            c += QByteArray(76, 'q') + "\r\n";
        return c;
    }();
    server.special = [&sentBytes, total](FakeMailTransport& t, const QByteArray& line) {
        if (line != "RETR 1")
            return false;
        t.onDrained = [&sentBytes, total](FakeMailTransport& f) {
            if (total >= 0 && sentBytes >= total) {
                f.reply(".\r\n");
                f.onDrained = {};
                return;
            }
            f.reply(chunk);
            sentBytes += chunk.size();
        };
        t.reply("+OK\r\nSubject: big\r\n\r\n");
        return true;
    };
}

TEST_F(Pop3SessionTest, AGigabyteMessageIsStreamedNotHeld) {
    pair.timeoutSeconds = 5;
    server.messages = {"x"};
    server.ids = {"big"};
    qint64 sentBytes = 0;
    streamMessage(server, qint64(1) << 30, sentBytes);
    const long before = residentKb();
    ASSERT_TRUE(run(300000));
    EXPECT_LT(residentKb() - before, kStreamGrowthKb);
    EXPECT_EQ(filer.subjects, QStringList{"big"});
    EXPECT_EQ(server.deleted, QList<int>{1});
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(Pop3SessionTest, AMessageWithoutEndIsGivenUp) {
    pair.timeoutSeconds = 5;
    server.messages = {"x"};
    server.ids = {"endless"};
    qint64 sentBytes = 0;
    streamMessage(server, -1, sentBytes);
    const long before = residentKb();
    ASSERT_TRUE(run(300000));
    EXPECT_LT(residentKb() - before, kStreamGrowthKb);
    EXPECT_GT(sentBytes, kMaxMessageBytes);
    EXPECT_TRUE(filer.subjects.isEmpty());
    EXPECT_TRUE(server.deleted.isEmpty());
    EXPECT_TRUE(Pop3_LoadDownloaded(program, 0).isEmpty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains("2 GB"));
}

} // namespace
