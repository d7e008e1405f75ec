// A process killed at any moment of receiving or moving mail leaves every folder readable, each message
// stored whole once or not at all, and every id recorded as downloaded naming a stored message.

#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Settings.h"

#include "BoxRecorder.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "tests/support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace lumora;

namespace {

const QString kAccount = QStringLiteral("Main");

QString lumoraFolder() {
    return platform::programFolder(QStringLiteral("lumora"));
}

QByteArray uniqueId(std::int32_t id) {
    return "uid-" + QByteArray::number(id);
}

QString subjectOf(std::int32_t id) {
    return QStringLiteral("Message %1").arg(id);
}

class NoHooks : public MailboxHooks {
public:
    void repaint(int, int) override {}
    void pushUndo(const IconUndo&) override {}
    void learnJunk(const Email&, bool) override {}
    void emailShown(Email&, bool) override {}
    void newMailSeen() override {}
};

// In open as the window holds it, over the account's stores.
struct OpenIn {
    QString program = lumoraFolder();
    UserSettings user;
    std::unique_ptr<FolderList> folders = Folders_Create();
    GeneralSettings general;
    Mailbox in;
    Email shown;
    NoHooks hooks;
    MailboxView view;

    OpenIn() {
        UserSettings_Load(user, program, kAccount);
        Folders_Load(*folders, program, kAccount);
        folders->current = kInFolder;
        view.programFolder = program;
        view.user = &user;
        view.general = &general;
        view.folders = folders.get();
        view.current = &in;
        view.shown = &shown;
        view.hooks = &hooks;
    }
};

} // namespace

// Receives messages args[0] .. args[0] + args[1] - 1 into In as the filing does (index read anew, record
// and index stored, then the id recorded), moving the oldest message of In to Done after every third one.
// With args[2] > 0 no file may grow past that many bytes: the kernel kills the process (SIGXFSZ) in the
// middle of the write that would.
ORVEL_TEST_CHILD(receiveAndMove) {
    const std::int32_t first = args.value(0).toInt();
    const int count = args.value(1).toInt();
    const qint64 limit = args.value(2).toLongLong();
    if (limit > 0) {
        const rlimit cap{rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    OpenIn open;
    const QString& program = open.program;
    UserSettings& user = open.user;
    Mailbox& in = open.in;
    MailboxView& view = open.view;
    for (std::int32_t id = first; id < first + count; ++id) {
        Email email;
        Email_SetSubject(email, subjectOf(id), kSubjectAsIs);
        Email_SetText(email, QString((id * 97) % 3000, QChar(u'a' + id % 26)));
        email.received = 1;
        email.state = kStateUnread;
        MailboxIcon icon;
        icon.id = id;
        icon.received = 1;
        icon.state = kStateUnread;
        icon.setSubject(email.subject);
        if (!Mailbox_StoreEmail(program, user, email, icon, QStringLiteral("In"), 1))
            return 2;
        if (!Pop3_RecordDownloaded(program, 0, uniqueId(id)))
            return 3;
        std::printf("stored %d\n", id);
        std::fflush(stdout);
        if (id % 3 == 0) {
            Mailbox_LoadIndex(in, program, user, QStringLiteral("In"));
            for (MailboxIcon& i : in.icons)
                if (!i.deleted) {
                    i.marked = 1;
                    break;
                }
            Mailbox_DismissMarked(view, kDoneFolder);
        }
    }
    return 0;
}

// Moves every email of In to Done, as dismissing them all at once does, and is killed (SIGKILL) as the
// args[0]-th sync of a file or a folder is made: at each durable step of the move in turn. Exit 0 when the
// move ended before that step.
ORVEL_TEST_CHILD(moveKilledAtStep) {
    const int step = args.value(0).toInt();
    OpenIn open;
    const QString& program = open.program;
    UserSettings& user = open.user;
    Mailbox& in = open.in;
    MailboxView& view = open.view;
    Mailbox_LoadIndex(in, program, user, QStringLiteral("In"));
    for (MailboxIcon& icon : in.icons)
        icon.marked = icon.deleted ? 0 : 1;
    int syncs = 0;
    platform::setSyncObserver([&](platform::SyncKind, const QString&) {
        if (++syncs == step)
            ::raise(SIGKILL);
    });
    Mailbox_DismissMarked(view, kDoneFolder);
    return 0;
}

// Moves every email of In to Done, then undoes the move of each (as Undo does), and is killed as the
// args[0]-th sync of the undo is made. Exit 0 when the undo ended before that step.
ORVEL_TEST_CHILD(undoKilledAtStep) {
    const int step = args.value(0).toInt();
    OpenIn open;
    Mailbox_LoadIndex(open.in, open.program, open.user, QStringLiteral("In"));
    QList<std::int32_t> ids;
    for (MailboxIcon& icon : open.in.icons) {
        icon.marked = icon.deleted ? 0 : 1;
        ids.append(icon.id);
    }
    Mailbox_DismissMarked(open.view, kDoneFolder);
    int syncs = 0;
    platform::setSyncObserver([&](platform::SyncKind, const QString&) {
        if (++syncs == step)
            ::raise(SIGKILL);
    });
    for (std::int32_t id : ids)
        Mailbox_MoveIconBack(open.view, id, QStringLiteral("Done"), QStringLiteral("In"));
    return 0;
}

class StoreKillTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        program = lumoraFolder();
        ASSERT_TRUE(QDir().mkpath(program + "/Accounts/Main"));
        UserSettings_Load(user, program, kAccount);
    }

    QString box(const QString& stem) const { return Emails_BoxPath(program, kAccount, stem); }

    // Runs `child` on three emails of In, killed at its first durable step, then its second, and so on until
    // it ends by itself; after each, the next start must find every email live in exactly one folder, and at
    // the end all three in `endsIn`.
    void killAtEveryStep(const char* child, const QString& endsIn);

    // The live ids of a folder, each checked against its record; a folder that cannot be read fails.
    QList<std::int32_t> liveIds(const QString& stem) {
        Mailbox m;
        const IndexRead read = Mailbox_ReadIndex(m, box(stem), user.ownerId);
        EXPECT_TRUE(read == IndexRead::Read || read == IndexRead::Missing) << stem.toStdString();
        QList<std::int32_t> ids;
        for (const MailboxIcon& icon : m.icons) {
            if (icon.deleted)
                continue;
            Email e;
            EXPECT_TRUE(Emails_Load(e, program, kAccount, stem, icon.recordOffset)) << icon.id;
            EXPECT_EQ(e.subject, subjectOf(icon.id));
            EXPECT_EQ(e.body.size(), (icon.id * 97) % 3000) << icon.id;
            ids << icon.id;
        }
        return ids;
    }

    // Checks the stores after a kill; returns the highest id stored or recorded.
    std::int32_t checkStores(const std::string& round) {
        SCOPED_TRACE(round);
        Mailbox_SettleMoves(program, user); // the next start
        const QList<std::int32_t> in = liveIds("In");
        const QList<std::int32_t> done = liveIds("Done");
        EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
        boxes.clear();
        const QSet<std::int32_t> inSet(in.begin(), in.end());
        const QSet<std::int32_t> doneSet(done.begin(), done.end());
        EXPECT_EQ(inSet.size(), in.size()) << "an id stored twice in In";
        EXPECT_EQ(doneSet.size(), done.size()) << "an id stored twice in Done";
        // A kill between the target's store and the source's index leaves the message in flight in both
        // folders only until the next start settles the move.
        EXPECT_TRUE((inSet & doneSet).isEmpty()) << "an email live in both folders";
        std::int32_t highest = 0;
        for (std::int32_t id : in + done)
            highest = std::max(highest, id);
        for (const QByteArray& uid : Pop3_LoadDownloaded(program, 0)) {
            const std::int32_t id = uid.mid(4).toInt();
            EXPECT_TRUE(inSet.contains(id) || doneSet.contains(id)) << "recorded but not stored: " << id;
            highest = std::max(highest, id);
        }
        return highest;
    }

    QString program;
    UserSettings user;
};

TEST_F(StoreKillTest, KilledAtScriptedPointsOfReceivingAndMovingNothingStoredIsLost) {
    std::int32_t next = 1;
    // A first run that ends normally gives the folders some mail to lose.
    const auto warmUp = orvel::test::runChild("receiveAndMove", {"1", "30", "0"}, 120000);
    ASSERT_TRUE(warmUp.finished && warmUp.exitCode == 0) << warmUp.output.data();
    next = checkStores("warm-up") + 1;
    ASSERT_EQ(next, 31);

    // The file-size limit kills the child inside a write: a record, an index or the offset cut where the
    // limit falls, at a different place each round.
    for (qint64 over : {1, 200, 4000, 9000, 20000, 60000}) {
        const qint64 limit = QFileInfo(box("In")).size() + over;
        const auto run =
            orvel::test::runChild("receiveAndMove", {QString::number(next), "40", QString::number(limit)}, 120000);
        ASSERT_TRUE(run.finished) << run.output.data();
        next = checkStores("file-size limit +" + std::to_string(over)) + 1;
    }

    // SIGKILL once the child says it stored a few, wherever it then is.
    for (int after : {1, 4, 7}) {
        std::unique_ptr<QProcess> child = orvel::test::startChild("receiveAndMove", {QString::number(next), "40", "0"});
        int stored = 0;
        QDeadlineTimer deadline(120000);
        while (stored < after && child->state() != QProcess::NotRunning && !deadline.hasExpired()) {
            if (child->canReadLine() || child->waitForReadyRead(1000)) {
                while (child->canReadLine())
                    if (child->readLine().startsWith("stored "))
                        ++stored;
            }
        }
        child->kill();
        child->waitForFinished(30000);
        next = checkStores("SIGKILL after " + std::to_string(after)) + 1;
    }
    EXPECT_GT(next, 31 + 10);
}

TEST_F(StoreKillTest, IndexesMoveBetweenTwoPlacesInsteadOfGrowingTheFileWithEachStore) {
    // Space: a store puts its index where the one before last lay, so that a folder's file grows by about
    // its records, not by an index per message.
    const auto run = orvel::test::runChild("receiveAndMove", {"1", "300", "0"}, 300000);
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.output.data();
    qint64 records = 0;
    Mailbox m;
    ASSERT_EQ(Mailbox_ReadIndex(m, box("In"), user.ownerId), IndexRead::Read);
    for (const MailboxIcon& icon : m.icons)
        records += icon.recordSize;
    const qint64 index = kIndexHeaderBytes + qint64(m.count()) * MailboxIcon::kSize;
    // 300 stores with an index of up to 118 KB each would be 17 MB; records and a few indexes are far less.
    EXPECT_LT(QFileInfo(box("In")).size(), 2 * records + 6 * index + 64 * 1024);
    checkStores("after 300");
}

// A move of several emails killed at each of its durable steps in turn: after the next start (which settles
// a move cut short) each email is live in exactly one folder, whole.
TEST_F(StoreKillTest, AMoveKilledAtAnyStepLeavesEachEmailLiveInOneFolderAfterTheNextStart) {
    // The move itself, and its undo (a move back), each killed at every durable step in turn.
    for (const char* child : {"moveKilledAtStep", "undoKilledAtStep"})
        killAtEveryStep(child,
                        child == std::string("moveKilledAtStep") ? QStringLiteral("Done") : QStringLiteral("In"));
}

void StoreKillTest::killAtEveryStep(const char* child, const QString& endsIn) {
    SCOPED_TRACE(child);
    constexpr int kEmails = 3;
    int step = 1;
    for (;; ++step) {
        ASSERT_LE(step, 200) << "the move never ended by itself";
        SCOPED_TRACE("killed at sync " + std::to_string(step));
        QFile::remove(box("In"));
        QFile::remove(box("Done"));
        for (std::int32_t id = 1; id <= kEmails; ++id) {
            Email email;
            Email_SetSubject(email, subjectOf(id), kSubjectAsIs);
            Email_SetText(email, QString((id * 97) % 3000, QChar(u'a' + id % 26)));
            email.received = 1;
            MailboxIcon icon;
            icon.id = id;
            icon.received = 1;
            icon.setSubject(email.subject);
            ASSERT_TRUE(Mailbox_StoreEmail(program, user, email, icon, QStringLiteral("In"), 1));
        }
        Mailbox done;
        Mailbox_LoadIndex(done, program, user, QStringLiteral("Done"));
        const auto run = orvel::test::runChild(child, {QString::number(step)}, 60000);
        ASSERT_TRUE(run.finished) << run.output.data();

        // The next start.
        Mailbox_SettleMoves(program, user);
        const QList<std::int32_t> in = liveIds("In");
        const QList<std::int32_t> moved = liveIds("Done");
        EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
        boxes.clear();
        QList<std::int32_t> all = in + moved;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (QList<std::int32_t>{1, 2, 3})) << "each email live in exactly one folder";
        if (HasFailure() || run.exitCode == 0)
            break;
    }
    EXPECT_GT(step, 2 * kEmails) << "the move was killed at too few steps to mean anything";
    EXPECT_EQ(liveIds(endsIn).size(), kEmails);
    EXPECT_FALSE(QFile::exists(accountFolderPath(program, kAccount) + "/Moving.pending"));
}
