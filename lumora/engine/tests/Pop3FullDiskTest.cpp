// Receiving from a real POP3 server onto a disk that fills up: a message whose attachment or record could not
// be written whole is not stored, not recorded and not deleted on the server; one box says the disk is full
// and names the folder; the session ends. Once there is room again every message comes, each once, with ids
// of its own. Received in batches, a message is recorded as downloaded only once its batch is stored: a
// process killed between a batch's store and its record fetches that batch again and loses nothing.

#include "lumora/engine/Accounts.h"
#include "lumora/engine/DownloadFiling.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Settings.h"

#include "BoxRecorder.h"
#include "DovecotServer.h"
#include "platform/Folders.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace lumora;

namespace {

QByteArray message(int number, int attachmentBytes, int textBytes) {
    QByteArray m = "From: Sender <sender@example.org>\r\nTo: alice@example.org\r\nSubject: Message " +
                   QByteArray::number(number) + "\r\nDate: Tue, 15 Dec 2026 06:00:00 +0000\r\nMIME-Version: 1.0\r\n";
    QByteArray text = "Text of message " + QByteArray::number(number) + "\r\n";
    while (text.size() < textBytes)
        text += QByteArray(70, 't') + "\r\n";
    if (attachmentBytes == 0)
        return m + "\r\n" + text;
    m += "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n" + text +
         "--b\r\nContent-Type: application/octet-stream; name=\"data" + QByteArray::number(number) +
         ".bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray base64 = QByteArray(attachmentBytes, 'z').toBase64();
    for (qsizetype at = 0; at < base64.size(); at += 76)
        m += base64.mid(at, 76) + "\r\n";
    return m + "--b--\r\n";
}

} // namespace

// One receive pass of account Main's pair with the program's filer; with args[0] > 0 no file may grow past
// that many bytes (a write past it fails as on a full disk, or with args[1] "kill" kills the process).
// Prints the boxes shown.
ORVEL_TEST_CHILD(receiveOnFullDisk) {
    const qint64 limit = args.value(0).toLongLong();
    if (limit > 0) {
        // "kill": the kernel ends the process in the middle of the write that would pass the limit.
        if (args.value(1) != u"kill")
            std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    const QString program = platform::programFolder(QStringLiteral("lumora"));
    AccountList accounts;
    accounts.accounts.append(Account{QStringLiteral("Main"), QStringLiteral("Main"), {}, {}});
    UserSettings user;
    UserSettings_Load(user, program, QStringLiteral("Main"));
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.pop3Server = QStringLiteral("127.0.0.1");
    pair.userName = QStringLiteral("alice");
    pair.password = QStringLiteral("secret");
    pair.timeoutSeconds = 20;
    FilingStores stores;
    stores.programFolder = program;
    stores.accounts = &accounts;
    stores.user = &user;
    FilingMailFiler filer(stores, pair, 0);
    MailSocket socket(MailSocket::Kind::Pop3);
    Pop3Session session(socket);
    bool finished = false;
    QObject::connect(&session, &Pop3Session::finished, [&] { finished = true; });
    if (!session.start(pair, 0, program, filer))
        return 2;
    QDeadlineTimer deadline(60000);
    while (!finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The box is shown after the callback that saw the failure.
    QCoreApplication::processEvents();
    return finished ? 0 : 3;
}

// One receive pass of account Main's pair with the program's filer storing batches of args[1] messages
// (pair set to leave mail on the server unless args[2] is "delete"); with args[0] > 0 the process is
// killed as soon as batch args[0] is stored, before the session has seen it stored.
ORVEL_TEST_CHILD(receiveInBatches) {
    const int killAfter = args.value(0).toInt();
    const QString program = platform::programFolder(QStringLiteral("lumora"));
    AccountList accounts;
    accounts.accounts.append(Account{QStringLiteral("Main"), QStringLiteral("Main"), {}, {}});
    UserSettings user;
    UserSettings_Load(user, program, QStringLiteral("Main"));
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.pop3Server = QStringLiteral("127.0.0.1");
    pair.userName = QStringLiteral("alice");
    pair.password = QStringLiteral("secret");
    pair.timeoutSeconds = 20;
    pair.leaveOnServer = args.value(2) == u"delete" ? 0 : 1;
    FilingStores stores;
    stores.programFolder = program;
    stores.accounts = &accounts;
    stores.user = &user;
    struct KilledFiler : FilingMailFiler {
        using FilingMailFiler::FilingMailFiler;
        int killAfter = 0;
        int commits = 0;
        QList<bool> commitTaken(int taken) override {
            const QList<bool> stored = FilingMailFiler::commitTaken(taken);
            if (++commits == killAfter)
                std::raise(SIGKILL);
            return stored;
        }
    } filer(stores, pair, 0);
    filer.killAfter = killAfter;
    filer.setBatchLimits(args.value(1).toInt(), 60 * 60 * 1000);
    MailSocket socket(MailSocket::Kind::Pop3);
    Pop3Session session(socket);
    bool finished = false;
    QObject::connect(&session, &Pop3Session::finished, [&] { finished = true; });
    if (!session.start(pair, 0, program, filer))
        return 2;
    QDeadlineTimer deadline(60000);
    while (!finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return finished ? 0 : 3;
}

class Pop3FullDiskTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        if (!DovecotServer::available())
            GTEST_SKIP() << "needs root and dovecot-pop3d";
        program = platform::programFolder(QStringLiteral("lumora"));
        QDir().mkpath(program + "/Accounts/Main");
        UserSettings_Load(user, program, QStringLiteral("Main"));
        server = std::make_unique<DovecotServer>();
        server->addUser(QStringLiteral("alice"), QStringLiteral("secret"));
    }
    void TearDown() override {
        server.reset();
        EngineStoreTest::TearDown();
    }

    // The live subjects of In, each record read whole; the ids must differ.
    QStringList inSubjects() {
        Mailbox box;
        const IndexRead read = Mailbox_ReadIndex(box, Emails_BoxPath(program, "Main", "In"), user.ownerId);
        EXPECT_TRUE(read == IndexRead::Read || read == IndexRead::Missing);
        QStringList subjects;
        QSet<std::int32_t> ids;
        for (const MailboxIcon& icon : box.icons) {
            if (icon.deleted)
                continue;
            Email e;
            EXPECT_TRUE(Emails_Load(e, program, "Main", "In", icon.recordOffset));
            EXPECT_EQ(e.subject, icon.subject());
            for (const EmailAttachment& a : e.attachments)
                EXPECT_EQ(QFileInfo(QString(a.folder).replace(u'\\', u'/') + a.fileName).size(), a.size);
            EXPECT_FALSE(ids.contains(icon.id)) << icon.id;
            ids.insert(icon.id);
            subjects << icon.subject();
        }
        return subjects;
    }

    QString program;
    UserSettings user;
    std::unique_ptr<DovecotServer> server;
};

TEST_F(Pop3FullDiskTest, WhatCouldNotBeWrittenWholeStaysOnTheServerAndOneBoxSaysTheDiskIsFull) {
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    // 1 plain, 2 with an attachment of 300 KB, 3 and 4 with texts of 200 KB.
    server->addMessage("alice", "1001.a.test", message(1, 0, 100));
    server->addMessage("alice", "1002.a.test", message(2, 300 * 1024, 100));
    server->addMessage("alice", "1003.a.test", message(3, 0, 200 * 1024));
    server->addMessage("alice", "1004.a.test", message(4, 0, 200 * 1024));

    struct Round {
        qint64 limit;
        const char* folder; // named by the box
        QStringList stored; // In afterwards
        int onServer;
    };
    const Round rounds[] = {
        // The account's settings cannot be written, so no id can be given out.
        {1024, "Main", {}, 4},
        // The attachment's file cannot grow past 200 KB.
        {200 * 1024, "Attachments", {"Message 1"}, 3},
        // The attachment fits; In's file cannot take both long texts.
        {400 * 1024, "In", {"Message 1", "Message 2", "Message 3"}, 1},
        // Room again: the rest comes.
        {0, nullptr, {"Message 1", "Message 2", "Message 3", "Message 4"}, 0},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.limit);
        const auto run = orvel::test::runChild("receiveOnFullDisk", {QString::number(round.limit)}, 120000);
        ASSERT_TRUE(run.finished && run.exitCode == 0) << run.output.data();
        const QString output = QString::fromLocal8Bit(run.output);
        if (round.folder) {
            EXPECT_EQ(output.count("The disk is full"), 1) << run.output.data();
            EXPECT_TRUE(output.contains(QStringLiteral("into the folder \"%1\"").arg(round.folder)))
                << run.output.data();
        } else {
            EXPECT_FALSE(output.contains("disk is full")) << run.output.data();
        }
        EXPECT_EQ(inSubjects(), round.stored);
        EXPECT_EQ(server->messageCount("alice"), round.onServer);
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0).size(), round.stored.size());
    }
    // No file of a message that was not stored is left behind: one attachment file, message 2's.
    EXPECT_EQ(QDir(program + "/Attachments").entryList(QDir::Files).size(), 1);
}

TEST_F(Pop3FullDiskTest, AReceiveKilledInsideItsWritesLosesNothingAndStoresNothingTwice) {
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    constexpr int kMessages = 24;
    for (int i = 1; i <= kMessages; ++i)
        server->addMessage("alice", QStringLiteral("%1.a.test").arg(1000 + i), message(i, 0, 500 + (i * 731) % 6000));
    for (qint64 over : {300, 2500, 7000, 16000, 30000, 60000}) {
        SCOPED_TRACE(over);
        const qint64 limit = QFileInfo(Emails_BoxPath(program, "Main", "In")).size() + over;
        const auto run = orvel::test::runChild("receiveOnFullDisk", {QString::number(limit), "kill"}, 120000);
        ASSERT_TRUE(run.finished) << run.output.data();
        const QStringList stored = inSubjects();
        EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()).size(), stored.size()) << "a message stored twice";
        // Deleting takes effect at QUIT, which a killed session never sent: every message is still there.
        EXPECT_EQ(server->messageCount("alice"), kMessages);
        EXPECT_LE(Pop3_LoadDownloaded(program, 0).size(), stored.size()) << "an id recorded but not stored";
    }
    const auto last = orvel::test::runChild("receiveOnFullDisk", {"0"}, 120000);
    ASSERT_TRUE(last.finished && last.exitCode == 0) << last.output.data();
    QStringList all;
    for (int i = 1; i <= kMessages; ++i)
        all << QStringLiteral("Message %1").arg(i);
    QStringList stored = inSubjects();
    stored.sort();
    all.sort();
    EXPECT_EQ(stored, all);
    EXPECT_EQ(server->messageCount("alice"), 0);
}

TEST_F(Pop3FullDiskTest, ABatchKilledAfterItsStoreIsRecordedNextTimeAndNoIdIsRecordedBeforeItsBatchIsStored) {
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    constexpr int kMessages = 10;
    for (int i = 1; i <= kMessages; ++i)
        server->addMessage("alice", QStringLiteral("%1.a.test").arg(1000 + i), message(i, 0, 300 + 97 * i));
    struct Case {
        int killAfter;     // batches of 3: killed once this one is stored
        int inFolder;      // messages in In afterwards
        qsizetype records; // ids recorded: those of the batches before
    };
    const Case cases[] = {{1, 3, 0}, {2, 6, 3}, {4, 10, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killAfter);
        QFile::remove(Emails_BoxPath(program, "Main", "In"));
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        QFile::remove(Pop3_PendingFilePath(program, 0));
        const auto run = orvel::test::runChild("receiveInBatches", {QString::number(c.killAfter), "3"}, 120000);
        ASSERT_TRUE(run.finished) << run.output.data();
        const QStringList stored = inSubjects();
        ASSERT_EQ(stored.size(), c.inFolder);
        for (int i = 0; i < c.inFolder; ++i)
            EXPECT_EQ(stored[i], QStringLiteral("Message %1").arg(i + 1));
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0).size(), c.records);
        EXPECT_TRUE(QFile::exists(Pop3_PendingFilePath(program, 0))) << "the stored batch's ids are written down";
        EXPECT_EQ(server->messageCount("alice"), kMessages);
    }
    // The last run's last batch was stored but not recorded: the next session records it instead of fetching
    // it again, and everything goes from the server.
    const auto last = orvel::test::runChild("receiveInBatches", {"0", "3", "delete"}, 120000);
    ASSERT_TRUE(last.finished && last.exitCode == 0) << last.output.data();
    QStringList expected;
    for (int i = 1; i <= kMessages; ++i)
        expected << QStringLiteral("Message %1").arg(i);
    EXPECT_EQ(inSubjects(), expected);
    EXPECT_FALSE(QFile::exists(Pop3_PendingFilePath(program, 0)));
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0).size(), kMessages);
    EXPECT_EQ(server->messageCount("alice"), 0);
}
