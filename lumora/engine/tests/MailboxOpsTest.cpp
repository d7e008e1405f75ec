/*
 * Runs the mailbox operations on real folder files and checks both the bytes on disk and what the
 * window was asked to do. A test first stores messages into the files, then opens a folder, which
 * loads it into the in-memory mailbox the view points to. Operations that take the view work on
 * that mailbox, while compaction and junk clean-up get no view and work from the files, so
 * in-memory changes have to be saved before them. Results are mostly read back through a fresh
 * load of the index, and the recorded hooks show repaints, undo records and junk learning in call
 * order.
 */
#include "MailboxFixtures.h"

#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxSource.h"
#include "lumora/engine/MailboxView.h"

#include "platform/Random.h"

#include <QFileInfo>
#include <QtEndian>

using namespace lumora;

namespace {

// What the operations asked of the window and the junk predictor.
class RecordingHooks : public MailboxHooks {
public:
    // Kept as "pane/kind" text, so a test can compare a whole sequence of repaints, order
    // included, with one list.
    void repaint(int pane, int kind) override { repaints << QString("%1/%2").arg(pane).arg(kind); }
    void pushUndo(const IconUndo& record) override { undos.append(record); }
    void learnJunk(const Email& email, bool junk) override { learnt << (junk ? "junk:" : "good:") + email.subject; }
    void emailShown(Email& email, bool inSearchFolder) override {
        shown << email.subject + (inSearchFolder ? " (search)" : "");
    }
    void newMailSeen() override { ++newMailSeenCount; }

    QStringList repaints, learnt, shown;
    QList<IconUndo> undos;
    int newMailSeenCount = 0;
};

// The clock value the tests run at, in ticks of which kTicksPerSecond make a second. Message dates
// are given relative to it, so ages come out exact.
constexpr std::int64_t kNow = 133000000000000000LL;

} // namespace

class MailboxOpsTest : public MailboxTestBase {
protected:
    void SetUp() override {
        MailboxTestBase::SetUp();
        // The clock is shared by the whole process. TearDown hands it back with nullopt, otherwise
        // later tests would run at this frozen time.
        Dates_SetFixedClock(kNow, 0);
        shownEmail = Email_Create();
        // The view holds bare pointers to the members of this fixture. They may be changed in
        // place but not replaced: a new object in shownEmail would leave view.shown dangling.
        view.programFolder = program;
        view.user = &user;
        view.general = &general;
        view.folders = &folders;
        view.current = &current;
        view.shown = shownEmail.get();
        view.iconScroll = &scroll;
        view.clientWidth = 800;
        view.clientHeight = 600;
        view.hooks = &hooks;
    }
    void TearDown() override {
        Dates_SetFixedClock(std::nullopt, std::nullopt);
        MailboxTestBase::TearDown();
    }

    // Stores a message with the next id into a folder; returns the id.
    std::int32_t store(const QString& stem, const QString& subject, int received = 1,
                       QList<EmailAttachment> attachments = {}, std::int64_t date = kNow) {
        Email e = makeEmail(subject, date, received);
        e.attachments = attachments;
        // Ids start at 1 and follow the order of the store calls across all folders. The tests
        // rely on this when they expect ids such as {6, 3}.
        const std::int32_t id = ++lastId;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void. The last argument, 1, keeps the folder's selection.
        EXPECT_TRUE(Mailbox_StoreEmail(program, user, e, makeIcon(e, id), stem, 1));
        return id;
    }
    // Reads the folder's file afresh, so it shows only what was saved. Changes made to the icons
    // of `current` don't appear here until that index is written.
    Mailbox index(const QString& stem) {
        Mailbox m;
        Mailbox_LoadIndex(m, program, user, stem);
        return m;
    }
    QStringList liveSubjects(const QString& stem) {
        QStringList out;
        for (const MailboxIcon& i : index(stem).icons)
            if (!i.deleted)
                out << i.subject();
        return out;
    }
    // Shows folder `folderIndex` as the current one.
    void open(int folderIndex) {
        // The window reads the current folder at start-up, before any other is opened.
        if (!started)
            Mailbox_LoadIndex(current, program, user, view.currentStem());
        started = true;
        Mailbox_OpenFolder(view, folderIndex);
        // Drops what opening the folder itself reported, so a test sees only what follows. The
        // object is assigned in place, which keeps the pointer in view.hooks valid.
        hooks = RecordingHooks();
    }
    // Sets the flag on every icon, so marks left from an earlier step are cleared too. It writes
    // only the icons and leaves current.markedCount as it was.
    void markSubjects(const QStringList& subjects) {
        for (MailboxIcon& i : current.icons)
            i.marked = subjects.contains(i.subject()) ? 1 : 0;
    }
    // Deleted icons are skipped because a message that was stored anew leaves its old icon behind
    // under the same subject. Callers use the result directly as an index, so the subject must be
    // live in `current`.
    int iconOf(const QString& subject) const {
        for (int k = 0; k < current.count(); ++k)
            if (!current.icons[std::size_t(k)].deleted && current.icons[std::size_t(k)].subject() == subject)
                return k;
        return -1;
    }
    // Every live icon's record is its own message, read through the icon's offset.
    void expectIconsLoadTheirRecords(const QString& stem) {
        for (const MailboxIcon& i : index(stem).icons) {
            if (i.deleted)
                continue;
            Email e;
            // A failed assertion here leaves only this helper; the calling test goes on.
            ASSERT_TRUE(Emails_Load(e, program, "Main", stem, i.recordOffset)) << i.subject().toStdString();
            EXPECT_EQ(e.subject, i.subject());
            // The sizes agree only if the index describes the whole record, not just a readable
            // start of it.
            EXPECT_EQ(Email_Serialize(e).size(), i.recordSize);
        }
    }
    QString attachmentsFolder() const { return program + "/Attachments"; }
    // The folder is spelt with backslashes and a trailing separator, as stored with the message,
    // while the tests create the files with forward slashes. The operations have to match the two
    // spellings.
    EmailAttachment received(const QString& name) const { return {name, program + "\\Attachments\\", 4}; }

    GeneralSettings general;
    Mailbox current;
    std::unique_ptr<Email> shownEmail;
    IconScroll scroll;
    RecordingHooks hooks;
    MailboxView view;
    std::int32_t lastId = 0;
    bool started = false;
};

TEST_F(MailboxOpsTest, StoringIntoAMissingFolderKeepsItsNewEmptyIndexUntilTheRecordAndItsIndexAreWritten) {
    Email e = makeEmail("First", kNow);
    const QByteArray record = Email_Serialize(e);
    ASSERT_TRUE(Mailbox_StoreEmail(program, user, e, makeIcon(e, 7), "Done", 0));
    const QByteArray file = readFile(box("Done"));
    // The new folder's 24 bytes, then the record; the index after a gap left for the records to come.
    const std::int32_t at = qFromLittleEndian<std::int32_t>(file.constData());
    // The folder's first, empty index still stands at offset 4, untouched by the store. One of its
    // fields is compared with the same field of the live index at `at`, so the test needs no
    // constant for it.
    EXPECT_EQ(file.mid(4, 20),
              QByteArray::fromHex("e8030000") + file.mid(at + 4, 4) + QByteArray::fromHex("00000000ffffffffffffffff"));
    EXPECT_EQ(file.mid(24, record.size()), record);
    // Only a lower bound: the size of the gap is not part of what is tested.
    EXPECT_GE(at, 24 + record.size());
    // An index takes 20 bytes plus 392 for each icon, and nothing follows it in the file.
    ASSERT_EQ(file.size(), at + 20 + 392);
    const Mailbox m = index("Done");
    ASSERT_EQ(m.count(), 1);
    EXPECT_EQ(m.icons[0].recordOffset, 24);
    EXPECT_EQ(m.icons[0].recordSize, record.size());
    EXPECT_EQ(m.selected, 0); // keepSelection 0
    store("Done", "Second");
    EXPECT_EQ(index("Done").selected, 0); // keepSelection 1
    expectIconsLoadTheirRecords("Done");
}

TEST_F(MailboxOpsTest, FiftyEmailsStoredMovedDeletedAndCompactedKeepEveryRecordTheirOwn) {
    const QStringList stems{"In", "Out", "Done"};
    // The remainder of k by 3 picks the folder: In gets 0, 3 to 48 (17 messages), Out 17 and Done
    // 16. The padding grows by two letters per message, so records differ in length and a wrong
    // offset can't go unnoticed.
    for (int k = 0; k < 50; ++k)
        store(stems[k % 3], QString("Message %1 ").arg(k) + QString(k * 2, 'x'), k % 3 == 1 ? 0 : 1);
    open(kInFolder);
    // Dismiss a few of In to Done, delete a few others.
    markSubjects({});
    // These numbers, and those deleted below, are multiples of 3, so all of them are in In.
    for (int k : {0, 9, 48})
        current.icons[std::size_t(iconOf(QString("Message %1 ").arg(k) + QString(k * 2, 'x')))].marked = 1;
    Mailbox_DismissMarked(view, kDoneFolder);
    for (int k : {3, 24, 45})
        current.icons[std::size_t(iconOf(QString("Message %1 ").arg(k) + QString(k * 2, 'x')))].marked = 1;
    Mailbox_DeleteMarked(view);
    // Compaction reads the folder's file, so the deletions made in memory must be written first.
    ASSERT_EQ(Mailbox_SaveCurrentIndex(view), 1);

    for (int f : {kInFolder, kDoneFolder}) {
        const QString stem = folders.folders[std::size_t(f)].stem;
        const QStringList before = liveSubjects(stem);
        // Both hold the space of old indexes, In deleted records too.
        EXPECT_EQ(Mailbox_CompactFolder(program, user, folders, f), 1) << f;
        // A second run finds nothing left to reclaim and reports 0.
        EXPECT_EQ(Mailbox_CompactFolder(program, user, folders, f), 0) << f;
        const Mailbox after = index(stem);
        qint64 records = 0;
        for (const MailboxIcon& i : after.icons) {
            EXPECT_EQ(i.deleted, 0);
            // Records must lie back to back from offset 4, right behind the index offset, in the
            // order of their icons. The running sum gives the place where each one has to start.
            EXPECT_EQ(i.recordOffset, 4 + records);
            records += i.recordSize;
        }
        // The file is exactly the offset, the records and the index. For the 19 messages of Done
        // the index takes 20 + 392 * 19 = 7468 bytes.
        EXPECT_EQ(QFileInfo(box(stem)).size(), 4 + records + 20 + 392 * after.count()) << f;
        EXPECT_EQ(liveSubjects(stem), before);
        expectIconsLoadTheirRecords(stem);
    }
    // Three were dismissed and three deleted out of 17. Done gained only the three dismissed ones.
    EXPECT_EQ(liveSubjects("In").size(), 17 - 6);
    EXPECT_EQ(liveSubjects("Done").size(), 16 + 3);
}

TEST_F(MailboxOpsTest, CompactionKeepsTheSelectionDropsStaleSearchResultsAndNeverTouchesSearch) {
    for (const char* s : {"a", "b", "c", "d", "e"})
        store("Done", s);
    Mailbox done = index("Done");
    done.icons[0].deleted = 1;
    done.icons[2].deleted = 1;
    done.icons[4].deleted = 1;
    // Position 3 is "d". With "a" and "c" gone from in front of it, the selection has to follow it
    // to position 1.
    done.selected = 3;
    done.markedCount = 1;
    ASSERT_EQ(Mailbox_SaveIndex(done, program, user, "Done"), 1);
    Mailbox search = index("Search");
    // The result copies the icon of "b" along with its record offset. Compacting Done moves that
    // record, so the copy would point to the wrong place and has to be dropped.
    Mailbox_AddIcon(search, done.icons[1], 4);
    Mailbox_AddIcon(search, done.icons[3], 0); // a result from In
    search.selected = 1;
    ASSERT_EQ(Mailbox_SaveIndex(search, program, user, "Search"), 1);
    const QByteArray searchFile = readFile(box("Search"));

    // The folder is drawn with the program's generator: a seed whose first draw picks a given folder.
    const auto seedFor = [&](int folder) {
        quint32 seed = 1;
        // Tries seeds from 1 upwards until the first draw, taken modulo the folder count, gives
        // the wanted folder. This repeats how the operation draws, so a change to the draw there
        // has to be made here as well. A new generator for each try keeps the first draw the one
        // that counts.
        while (platform::Random(seed).next() % folders.count() != folder)
            ++seed;
        return seed;
    };
    EXPECT_EQ(Mailbox_CompactFolder(program, user, folders, kSearchFolder), 0);
    platform::Random toSearch(seedFor(kSearchFolder));
    EXPECT_EQ(Mailbox_CompactRandomFolder(program, user, folders, toSearch), 0);
    EXPECT_EQ(readFile(box("Search")), searchFile);
    platform::Random toDone(seedFor(kDoneFolder));
    EXPECT_EQ(Mailbox_CompactRandomFolder(program, user, folders, toDone), 1);
    const Mailbox after = index("Done");
    ASSERT_EQ(after.count(), 2);
    EXPECT_EQ(after.icons[0].subject(), "b");
    EXPECT_EQ(after.icons[1].subject(), "d");
    EXPECT_EQ(after.selected, 1);
    EXPECT_EQ(after.markedCount, 1);
    const Mailbox results = index("Search");
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.icons[0].sourceFolderId, 0);
    // The result from In was selected at position 1 and moves to 0 once the one before it is
    // dropped.
    EXPECT_EQ(results.selected, 0);
    EXPECT_EQ(Mailbox_CompactFolder(program, user, folders, kDoneFolder), 0); // nothing deleted any more
}

TEST_F(MailboxOpsTest, DismissingMarkedIconsMovesTheLastFirstAndUndoPutsThemBack) {
    for (const char* s : {"a", "b", "c", "d", "e", "f"})
        store("In", s);
    open(kInFolder);
    markSubjects({"c", "f"});
    Mailbox_DismissMarked(view, kDoneFolder);
    ASSERT_EQ(hooks.undos.size(), 1);
    EXPECT_EQ(hooks.undos[0].type, IconUndo::MoveIcons);
    // "a" to "f" have ids 1 to 6. The marked icons are taken from the end, so "f" (6) comes before
    // "c" (3), both here and in Done.
    EXPECT_EQ(hooks.undos[0].ids, (QList<std::int32_t>{6, 3}));
    EXPECT_EQ(hooks.undos[0].sourceStem, "In");
    EXPECT_EQ(hooks.undos[0].targetStem, "Done");
    EXPECT_EQ(liveSubjects("Done"), (QStringList{"f", "c"}));
    EXPECT_EQ(liveSubjects("In"), (QStringList{"a", "b", "d", "e"}));
    EXPECT_TRUE(hooks.learnt.isEmpty());

    for (std::int32_t id : hooks.undos[0].ids)
        Mailbox_MoveIconBack(view, id, "Done", "In");
    EXPECT_TRUE(boxes.isEmpty());
    // Both return to their old places, not to the end of the folder.
    EXPECT_EQ(liveSubjects("In"), (QStringList{"a", "b", "c", "d", "e", "f"}));
    EXPECT_TRUE(liveSubjects("Done").isEmpty());
    expectIconsLoadTheirRecords("In");

    // Once the source was compacted the first record is gone: the second warning.
    markSubjects({"a"});
    Mailbox_DismissMarked(view, kDoneFolder);
    Mailbox_CompactFolder(program, user, folders, kInFolder);
    // The file was rewritten by the compaction, so the copy in memory is out of date and has to be
    // read again.
    Mailbox_LoadIndex(current, program, user, "In");
    Mailbox_MoveIconBack(view, 1, "Done", "In");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Mailbox_MoveIconBack");
    // Id 1 is found in Done, where the message now is, but In no longer has its old icon to
    // restore.
    EXPECT_EQ(boxes[0].text, "Couldn't find Icon with that to ID");
    EXPECT_EQ(liveSubjects("Done"), (QStringList{"a"})) << "an undo that cannot put it back keeps the copy";
    boxes.clear();
    Mailbox_MoveIconBack(view, 99, "Done", "In");
    ASSERT_EQ(boxes.size(), 1);
    // Id 99 is in neither folder; the warning is about the folder the message should come back
    // from, so that one is looked up first.
    EXPECT_EQ(boxes[0].text, "Couldn't find Icon with that from ID");
}

TEST_F(MailboxOpsTest, MovesIntoAndOutOfJunkTeachThePredictorAndUndoUnteaches) {
    store("Junk", "spam");
    store("In", "ham");
    store("In", "plain");
    const struct {
        int from;
        const char* subject;
        int to;
        const char* learnt;
        // Undo teaches the opposite: leaving Junk counts as good, so taking that back counts as
        // junk. A move that doesn't touch Junk teaches nothing either way.
        const char* unlearnt;
    } cases[] = {
        {kJunkFolder, "spam", kDoneFolder, "good:spam", "junk:spam"},
        {kInFolder, "ham", kJunkFolder, "junk:ham", "good:ham"},
        {kInFolder, "plain", kDoneFolder, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        open(c.from);
        markSubjects({c.subject});
        Mailbox_DismissMarked(view, c.to);
        EXPECT_EQ(hooks.learnt.join(","), c.learnt);
        // Cleared so that the next comparison sees only what the undo teaches.
        hooks.learnt.clear();
        // The undo record alone says where the message went and came from. As each round puts its
        // message back, "spam" is in Junk again for the dismissal after the loop.
        Mailbox_MoveIconBack(view, hooks.undos[0].ids[0], hooks.undos[0].targetStem, hooks.undos[0].sourceStem);
        EXPECT_EQ(hooks.learnt.join(","), c.unlearnt);
    }
    // A single dismissal by stem learns the same way and leaves the junk score alone.
    open(kJunkFolder);
    Mailbox_DismissIcon(view, iconOf("spam"), "In");
    EXPECT_EQ(hooks.learnt, QStringList{"good:spam"});
    EXPECT_EQ(hooks.undos.size(), 1);
    EXPECT_EQ(liveSubjects("In"), (QStringList{"ham", "plain", "spam"}));
}

TEST_F(MailboxOpsTest, AMessageThatCannotBeStoredStaysWhereItWas) {
    store("In", "keep me");
    // Done belongs to another account.
    UserSettings other = user;
    // The folder is written under a different owner, so storing into it as `user` is refused and
    // its file must stay byte for byte the same.
    other.ownerId = 42;
    Email e = makeEmail("theirs", kNow);
    ASSERT_TRUE(Mailbox_StoreEmail(program, other, e, makeIcon(e, 1), "Done", 0));
    const QByteArray doneFile = readFile(box("Done"));
    open(kInFolder);
    boxes.clear();
    markSubjects({"keep me"});
    Mailbox_DismissMarked(view, kDoneFolder);
    EXPECT_EQ(readFile(box("Done")), doneFile);
    EXPECT_EQ(liveSubjects("In"), QStringList{"keep me"});
    EXPECT_TRUE(hooks.undos.isEmpty());
    // The mark is taken off even though the message did not move.
    EXPECT_EQ(Mailbox_CountMarked(current), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Lumora");

    // A folder the user cannot write to.
    ReadOnlyFolder ro(program + "/Accounts/Main");
    // Skipping ends the test at once, so this part stands last, after the checks that work on any
    // file system.
    if (!ro.ok())
        GTEST_SKIP() << "no read-only folders on this file system";
    const QByteArray inFile = readFile(box("In"));
    Email late = makeEmail("late", kNow);
    EXPECT_FALSE(Mailbox_StoreEmail(program, user, late, makeIcon(late, 9), "In", 0));
    EXPECT_EQ(readFile(box("In")), inFile);
    EXPECT_FALSE(Mailbox_StoreEmail(program, user, late, makeIcon(late, 9), "Brand new", 0));
    // A failed store into a new folder must not leave a file behind.
    EXPECT_FALSE(QFile::exists(box("Brand new")));
}

TEST_F(MailboxOpsTest, DeletingRemovesOnlyAttachmentFilesThatNoOtherStoredEmailNames) {
    ASSERT_TRUE(QDir().mkpath(attachmentsFolder()));
    for (const char* f : {"report.pdf", "photo.jpg", "shared.txt", "out.doc"})
        writeBytes(attachmentsFolder() + "/" + f, "data");
    writeBytes(program + "/outside.txt", "data");
    const QString documents = tempPath("Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    writeBytes(documents + "/report.pdf", "mine");

    store("In", "received report", 1, {received("report.pdf")});
    // The second name climbs out of the attachments folder. Only files inside that folder may be
    // removed, so outside.txt has to survive.
    store("In", "photo", 1, {received("photo.jpg"), received("../outside.txt")});
    store("In", "shared one", 1, {received("shared.txt")});
    store("Done", "shared two", 1, {received("shared.txt")});
    // Same file name as the first message's attachment, but in a folder of the user's own. Names
    // alone therefore can't decide which file a message refers to.
    store("Done", "sent with my report", 0, {{"report.pdf", QString(documents).replace('/', '\\') + "\\", 4}});
    store("Out", "queued", 1, {received("out.doc")});

    open(kDoneFolder);
    markSubjects({"sent with my report"});
    Mailbox_DeleteMarked(view);
    // The deleted message named the copy in Documents, so this one isn't its file, and the user's
    // own document is left alone as well.
    EXPECT_TRUE(QFile::exists(attachmentsFolder() + "/report.pdf"));
    EXPECT_TRUE(QFile::exists(documents + "/report.pdf"));
    ASSERT_EQ(hooks.undos.size(), 1);
    EXPECT_EQ(hooks.undos[0].type, IconUndo::DeleteIcons);
    EXPECT_EQ(hooks.undos[0].ids, QList<std::int32_t>{5});
    Mailbox_SaveCurrentIndex(view);

    open(kInFolder);
    markSubjects({"received report", "photo", "shared one"});
    Mailbox_DeleteMarked(view);
    EXPECT_FALSE(QFile::exists(attachmentsFolder() + "/report.pdf"));
    EXPECT_FALSE(QFile::exists(attachmentsFolder() + "/photo.jpg"));
    EXPECT_TRUE(QFile::exists(attachmentsFolder() + "/shared.txt")); // "shared two" still names it
    EXPECT_TRUE(QFile::exists(program + "/outside.txt"));
    // Deleting lists the ids from first to last, unlike dismissing, which starts at the end.
    EXPECT_EQ(hooks.undos[0].ids, (QList<std::int32_t>{1, 2, 3}));

    open(kOutFolder);
    markSubjects({"queued"});
    Mailbox_DeleteMarked(view);
    // Deleting from Out keeps the file, although no other message stored here names it.
    EXPECT_TRUE(QFile::exists(attachmentsFolder() + "/out.doc"));
}

TEST_F(MailboxOpsTest, OldJunkGoesByTheAccountsSetting) {
    ASSERT_TRUE(QDir().mkpath(attachmentsFolder()));
    writeBytes(attachmentsFolder() + "/old.zip", "data");
    const std::int64_t hour = 3600 * kTicksPerSecond;
    store("Junk", "23 hours", 1, {}, kNow - 23 * hour);
    store("Junk", "25 hours", 1, {received("old.zip")}, kNow - 25 * hour);
    store("Junk", "future", 1, {}, kNow + 48 * hour);
    store("Junk", "ten days", 1, {}, kNow - 240 * hour);
    Mailbox junk = index("Junk");
    // Marks and a selection are set up so that the end of the test can show that the clean-up
    // removes them.
    for (MailboxIcon& i : junk.icons)
        i.marked = 1;
    junk.selected = 1;
    Mailbox_SaveIndex(junk, program, user, "Junk");

    // With 0 nothing is deleted, whatever its age.
    user.junkDeletion = 0;
    Mailbox_DeleteOldJunk(program, user, folders);
    EXPECT_EQ(liveSubjects("Junk").size(), 4);
    user.junkDeletion = 3; // a week
    Mailbox_DeleteOldJunk(program, user, folders);
    // A week is 168 hours: the message of 240 hours goes, the one of 25 hours stays and so does
    // its attachment.
    EXPECT_EQ(liveSubjects("Junk"), (QStringList{"23 hours", "25 hours", "future"}));
    EXPECT_TRUE(QFile::exists(attachmentsFolder() + "/old.zip"));
    user.junkDeletion = 4; // a day
    Mailbox_DeleteOldJunk(program, user, folders);
    // Now the limit is 24 hours, which lies between 23 and 25. A date in the future gives a
    // negative age and never counts as old.
    EXPECT_EQ(liveSubjects("Junk"), (QStringList{"23 hours", "future"}));
    EXPECT_FALSE(QFile::exists(attachmentsFolder() + "/old.zip"));
    junk = index("Junk");
    // The messages that stay lose their marks too, and no icon is left selected.
    EXPECT_EQ(junk.selected, -1);
    EXPECT_EQ(junk.markedCount, 0);
    EXPECT_EQ(Mailbox_CountMarked(junk), 0);
}

TEST_F(MailboxOpsTest, AModifiedShownEmailIsStoredAnewUnderItsId) {
    store("Out", "draft", 0);
    store("Out", "other", 0);
    open(kOutFolder);
    Mailbox_SelectIcon(view, iconOf("draft"));
    ASSERT_EQ(shownEmail->subject, "draft");
    Email_SetText(*shownEmail, "Edited body");
    shownEmail->modified = 1;
    current.icons[std::size_t(current.selected)].setSubject("draft");
    // Leaving a modified message is what stores it. The icon index is worked out before that
    // changes the list, yet "other" must still end up selected.
    Mailbox_SelectIcon(view, iconOf("other"));
    const Mailbox out = index("Out");
    // The old icon stays as deleted, and the edited message is appended with a new record under
    // the same id, 1. The count includes the deleted one.
    ASSERT_EQ(out.count(), 3);
    EXPECT_EQ(out.icons[0].deleted, 1);
    EXPECT_EQ(out.icons[2].id, 1);
    EXPECT_EQ(liveSubjects("Out"), (QStringList{"other", "draft"}));
    Email e;
    ASSERT_TRUE(Emails_Load(e, program, "Main", "Out", out.icons[2].recordOffset));
    EXPECT_EQ(e.body, "Edited body");
    EXPECT_EQ(shownEmail->subject, "other");
    EXPECT_EQ(current.icons[std::size_t(current.selected)].subject(), "other");
}

TEST_F(MailboxOpsTest, SelectingShowsTheMessageMarksItReadAndRecordsTheFormerSelection) {
    store("In", "one");
    store("In", "two");
    open(kInFolder);
    EXPECT_EQ(current.hasUnreadOrDrafts, 1);
    const int two = iconOf("two");
    Mailbox_SelectIcon(view, two);
    ASSERT_EQ(hooks.undos.size(), 1);
    EXPECT_EQ(hooks.undos[0].type, IconUndo::SelectIcon);
    // Nothing was selected before, so there is no message for undo to return to.
    EXPECT_EQ(hooks.undos[0].emailId, -1);
    EXPECT_EQ(hooks.shown, QStringList{"two"});
    EXPECT_EQ(current.icons[std::size_t(two)].state, kStateRead);
    EXPECT_EQ(current.icons[std::size_t(two)].marked, 1);
    EXPECT_EQ(shownEmail->state, kStateRead);
    EXPECT_EQ(hooks.repaints, (QStringList{"33772/3", "33773/0", "33774/10"}));
    // "one" is still unread. The hook is called only when the last unread message has been shown,
    // which is the case further down.
    EXPECT_EQ(hooks.newMailSeenCount, 0);

    hooks = RecordingHooks();
    Mailbox_SelectIcon(view, two);
    EXPECT_TRUE(hooks.undos.isEmpty());
    // Selecting the same icon again adds no undo step and repaints just one pane.
    EXPECT_EQ(hooks.repaints, QStringList{"33772/3"});

    Mailbox_SelectIcon(view, iconOf("one"));
    // The hooks were reset and the repeated selection recorded nothing, so this is the first
    // record. It names the message left, "two", by its id.
    EXPECT_EQ(hooks.undos[0].emailId, 2);
    EXPECT_EQ(hooks.newMailSeenCount, 1);
    // The read state is the icon's: it is written with the index when the folder is left.
    Mailbox_ChangeFolder(view, kDoneFolder);
    EXPECT_EQ(hooks.undos.last().type, IconUndo::ChangeFolder);
    EXPECT_EQ(hooks.undos.last().folderIndex, kInFolder);
    EXPECT_EQ(index("In").icons[0].state, kStateRead);
}

TEST_F(MailboxOpsTest, ASearchResultIsLoadedFromItsSourceFolder) {
    store("In", "elsewhere");
    store("Done", "found");
    Mailbox search = index("Search");
    Mailbox_AddIcon(search, index("Done").icons[0], folders.folders[kDoneFolder].id);
    // The saved selection makes opening the folder load the message, without a separate call to
    // select it.
    search.selected = 0;
    Mailbox_SaveIndex(search, program, user, "Search");
    open(kSearchFolder);
    EXPECT_EQ(shownEmail->subject, "found");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MailboxOpsTest, OpeningAFolderFinishesFlightsAndTakesPicturesFromTheAddressBook) {
    AddressBook book;
    PersonTexts ann;
    ann.name = "Ann Example";
    // Written in other capitals than in the next test, and the sender is found with both:
    // addresses are matched without regard to case.
    ann.emailAddress = "SENDER@example.org";
    AddressBook_AddPerson(book, ann, 3, 8, "", 0);
    view.addressBook = &book;
    store("In", "flying");
    store("In", "staying");
    open(kInFolder);
    // Stands for a dismissal still in flight: the target is set, but the message has not moved.
    // Opening another folder must complete the move first, or it would be missing from Done's
    // list.
    current.icons[std::size_t(iconOf("flying"))].dismissTarget = folders.folders[kDoneFolder].id;
    Mailbox_OpenFolder(view, kDoneFolder);
    EXPECT_EQ(liveSubjects("Done"), QStringList{"flying"});
    EXPECT_EQ(liveSubjects("In"), QStringList{"staying"});
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.icons[0].name(), "Ann Example");
    EXPECT_EQ(current.icons[0].pictureColumn, 3);
    EXPECT_EQ(current.icons[0].pictureRow, 8);
    EXPECT_EQ(current.hasPendingDismissals, 0);
}

TEST_F(MailboxOpsTest, TheAddressBookCountsEmailsPerPersonFromTheFolders) {
    // The count is given only the account list and the program folder, so settings and address
    // book have to be on disk beforehand.
    ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
    auto book = AddressBook_Create();
    PersonTexts ann, bob;
    ann.name = "Ann";
    ann.emailAddress = "Sender@Example.org";
    bob.name = "Bob";
    bob.emailAddress = "bob@example.org";
    AddressBook_AddPerson(*book, ann, 0, 0, "", 0);
    AddressBook_AddPerson(*book, bob, 0, 0, "", 0);
    ASSERT_EQ(AddressBook_Save(*book, program, "Main"), 1);

    store("In", "from ann");
    store("Junk", "junk from ann");
    Email sent = makeEmail("to bob", kNow, 0);
    // Cy isn't in the address book, so this recipient is passed over without a warning.
    sent.recipients = {{"Bob", "BOB@example.org"}, {"Cy", "cy@example.org"}};
    ASSERT_TRUE(Mailbox_StoreEmail(program, user, sent, makeIcon(sent, 3), "Out", 1));
    ASSERT_TRUE(Mailbox_StoreEmail(program, user, sent, makeIcon(sent, 3), "Done", 1));
    Mailbox done = index("Done");
    done.icons[0].deleted = 1; // deleted icons count too
    Mailbox_SaveIndex(done, program, user, "Done");

    AccountList accounts;
    accounts.accounts.append(Account{"Main", "Main", "", {}});
    MailboxFileSource source;
    AddressBook_CountEmailsPerPerson(1, accounts, program, source);
    // The counts are written to the saved book, so it is loaded again before they are checked.
    ASSERT_EQ(AddressBook_Load(book, program, "Main"), 3000);
    // Only the message in In counts; the one in Junk does not.
    EXPECT_EQ(book->people[0].emailsReceived, 1);
    EXPECT_EQ(book->people[0].emailsSent, 0);
    // One from Out and one from the deleted icon in Done.
    EXPECT_EQ(book->people[1].emailsSent, 2);
    EXPECT_TRUE(boxes.isEmpty());
}
