/*
 * Tests of how drafts are composed. A typical test stores a message in a folder file, shows it,
 * runs Mailbox_ComposeEmail with one command, and then reads the result back from the stored Out
 * folder instead of trusting the view. The view, the user's settings, the address book, the folder
 * list, the current index and the shown message are shared state, which composing changes as it
 * switches to Out. Other tests call the recipient functions directly, or check that an id is on
 * the disk before a message uses it.
 */
#include "MailboxViewFixture.h"

#include "lumora/engine/Countries.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/EmailIds.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Groups.h"
#include "lumora/engine/NewEmail.h"

#include "platform/TextFile.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Fixture that adds a stopped clock to the mailbox view, so that dates and times of a draft can be
// compared for equality with kNow.
class NewEmailTest : public MailboxViewTest {
protected:
    void SetUp() override {
        MailboxViewTest::SetUp();
        Dates_SetFixedClock(kNow, 0);
    }
    void TearDown() override {
        // The clock is set through a free function and would outlive the fixture object, so it is
        // released here, before the base is torn down: the reverse of the order in SetUp.
        Dates_SetFixedClock(std::nullopt, std::nullopt);
        MailboxViewTest::TearDown();
    }

    // A received message from Ann to the user and two others, one of them listed twice.
    Email received() {
        // Dated before kNow, so that a draft that kept the date of its source would fail the
        // comparison with kNow.
        Email e = makeEmail("Plans", kNow - 1000);
        Email_SetSenderName(e, "Ann");
        Email_SetSenderAddress(e, "ann@work.example");
        Email_SetText(e, "Line one\r\nLine two");
        // The first entry is the user's own address in another case, and the last repeats Bob's in
        // capitals. Leaving them out therefore works only if addresses are compared without regard
        // to case.
        e.recipients = {
            {"Me", "ME@home.example"}, {"Bob", "bob@work.example"}, {"Cy", "cy@x.de"}, {"Bobby", "BOB@work.example"}};
        e.attachments = {{"a.pdf", "\\tmp\\", 10}};
        return e;
    }

    // The draft the last compose stored into Out, and its icon.
    MailboxIcon draftIcon() {
        Mailbox out = index("Out");
        EXPECT_GE(out.count(), 1);
        // A new draft is appended to the index, so after several composes in one test the last
        // icon belongs to the latest one.
        return out.icons.back();
    }
    Email draft() {
        const MailboxIcon icon = draftIcon();
        Email e;
        // The icon holds the offset of the message's record in the folder file, so loading through
        // it also checks that the index and the record agree.
        EXPECT_TRUE(Emails_Load(e, program, "Main", "Out", icon.recordOffset));
        return e;
    }
    // Keeps order and spelling, so a comparison with a list also checks which of two repeated
    // addresses survived.
    static QStringList addresses(const Email& e) {
        QStringList out;
        for (const EmailRecipient& r : e.recipients)
            out << r.address;
        return out;
    }

    static constexpr std::int64_t kNow = 126000000000000000LL;
};

} // namespace

TEST_F(NewEmailTest, ReplyQuotesTheSenderAndMarksTheMessageReplied) {
    const std::int32_t id = store("In", received());
    showEmail(kInFolder, id);
    // The number after the command picks a group, a recipient or a person in the book for the
    // commands that need one. A reply takes its target from the shown message and passes -1.
    Mailbox_ComposeEmail(view, nullptr, kComposeReply, -1, QString());

    const Email d = draft();
    EXPECT_EQ(addresses(d), QStringList{"ann@work.example"});
    EXPECT_EQ(d.subject, "Re: Plans");
    // Two line ends leave room for the answer above the quotation. The date that follows "On " is
    // not compared.
    EXPECT_TRUE(d.body.startsWith("\r\n\r\nOn ")) << d.body.toStdString();
    // Line ends become quote marks one for one, and a last empty "> " closes the quotation
    // although the source text has no line end after "Line two".
    EXPECT_TRUE(d.body.endsWith(", Ann wrote:\r\n> Line one\r\n> Line two\r\n> ")) << d.body.toStdString();
    EXPECT_EQ(d.state, kStateWriting);
    EXPECT_EQ(d.received, 0);
    EXPECT_EQ(d.createdTime, kNow);
    EXPECT_EQ(d.date, kNow);
    EXPECT_EQ(d.senderAddress, "me@home.example");
    EXPECT_EQ(d.replyToName, "Me Myself");
    EXPECT_EQ(d.mailer, "Lumora Email");
    EXPECT_TRUE(d.attachments.isEmpty());

    // The mark is read from the stored index of In, as the view has moved on to Out by now.
    EXPECT_EQ(index("In").icons[0].state, kStateReplied);
    // The Out folder is shown with the draft selected and loaded.
    EXPECT_EQ(folders.current, kOutFolder);
    // Must stop the test here: a selection of -1 cast to size_t would index far outside the icons.
    ASSERT_GE(current.selected, 0);
    EXPECT_EQ(current.icons[std::size_t(current.selected)].id, user.lastEmailId);
    EXPECT_EQ(current.markedCount, 1);
    EXPECT_EQ(shown.subject, "Re: Plans");
    EXPECT_EQ(shown.state, kStateWriting);
}

// A reply adds "Re: " unless the subject has it in some case. A forward adds "Fwd: " even before
// another "Fwd: ", and sending again leaves the subject alone.
TEST_F(NewEmailTest, SubjectPrefixes) {
    struct Case {
        QString subject;
        int command;
        QString draftSubject;
    } cases[] = {
        {"re: done", kComposeReply, "re: done"},    {"RE:done", kComposeReply, "RE:done"},
        {"Fwd: x", kComposeForward, "Fwd: Fwd: x"}, {"Re: y", kComposeForward, "Fwd: Re: y"},
        {"Re: z", kComposeSendAgain, "Re: z"},
    };
    for (const auto& c : cases) {
        Email e = received();
        Email_SetSubject(e, c.subject, kSubjectAsIs);
        // The messages and drafts of earlier cases stay in their folders; the id selects this
        // case's message, and draft() takes the newest draft.
        const std::int32_t id = store("In", e);
        showEmail(kInFolder, id);
        Mailbox_ComposeEmail(view, nullptr, c.command, -1, QString());
        EXPECT_EQ(draft().subject, c.draftSubject) << c.subject.toStdString();
    }
}

TEST_F(NewEmailTest, ReplyToAllLeavesOutTheUserAndRepeats) {
    Person ann;
    ann.name = "Ann Book";
    // Differs from the sender's address in case. The person must be found all the same, and the
    // spelling tells which source a value came from.
    ann.emailAddress = "ANN@work.example";
    ann.pictureColumn = 3;
    ann.pictureRow = 4;
    book.people.push_back(ann);
    const std::int32_t id = store("In", received());
    showEmail(kInFolder, id);
    Mailbox_ComposeEmail(view, nullptr, kComposeReplyToAll, -1, QString());

    // Candidates in order are Ann, Me, Bob, Cy and Bobby. Me is the user and Bobby repeats Bob's
    // address, which leaves three. The recipient keeps the message's spelling of Ann's address,
    // while the icon below takes name, address and picture from the book.
    EXPECT_EQ(addresses(draft()), (QStringList{"ann@work.example", "bob@work.example", "cy@x.de"}));
    const MailboxIcon icon = draftIcon();
    EXPECT_EQ(icon.name(), "Ann Book");
    EXPECT_EQ(icon.address(), "ANN@work.example");
    EXPECT_EQ(icon.pictureColumn, 3);
    EXPECT_EQ(icon.pictureRow, 4);
    EXPECT_EQ(icon.recipientCount, 3);
    EXPECT_EQ(icon.state, kStateWriting);
    // -1 means that the draft is not on its way to another folder.
    EXPECT_EQ(icon.dismissTarget, -1);
}

TEST_F(NewEmailTest, ForwardTakesTheAttachmentsAndMarksTheMessageForwarded) {
    const std::int32_t id = store("In", received());
    showEmail(kInFolder, id);
    Mailbox_ComposeEmail(view, nullptr, kComposeForward, -1, QString());
    const Email d = draft();
    EXPECT_TRUE(d.recipients.isEmpty());
    // Unlike a reply, the text starts at once with the line that names the sender, without blank
    // lines above it.
    EXPECT_TRUE(d.body.startsWith("Forwarded from Ann <ann@work.example> who wrote:\r\n> Line one"));
    ASSERT_EQ(d.attachments.size(), 1);
    EXPECT_EQ(d.attachments[0].fileName, "a.pdf");
    EXPECT_EQ(draftIcon().attachmentCount, 1);
    // The icon is named after the first recipient, and a forward has none yet.
    EXPECT_EQ(draftIcon().name(), "");
    EXPECT_EQ(index("In").icons[0].state, kStateForwarded);
}

TEST_F(NewEmailTest, SendAgainCopiesTheMessageWithANewIdAndTimes) {
    Email sent = received();
    sent.received = 0;
    sent.state = kStateSent;
    sent.hideRecipients = 1;
    // A value far from kNow, so that a creation time copied from the sent message would show.
    sent.createdTime = 5;
    const std::int32_t id = store("Out", sent);
    showEmail(kOutFolder, id);
    Mailbox_ComposeEmail(view, nullptr, kComposeSendAgain, -1, QString());
    const Email d = draft();
    // The user's own address stays, unlike in a reply to all, because the message goes to the same
    // people again. The repeated address of Bob is still dropped.
    EXPECT_EQ(addresses(d), (QStringList{"ME@home.example", "bob@work.example", "cy@x.de"}));
    EXPECT_EQ(d.subject, "Plans");
    EXPECT_EQ(d.body, "Line one\r\nLine two");
    EXPECT_EQ(d.attachments.size(), 1);
    EXPECT_EQ(d.hideRecipients, 1);
    EXPECT_EQ(d.state, kStateWriting);
    EXPECT_EQ(d.createdTime, kNow);
    EXPECT_NE(draftIcon().id, id);
    EXPECT_EQ(draftIcon().id, user.lastEmailId);
    // The first recipient is not in the book: the flag of its address (none for ".example").
    EXPECT_EQ(draftIcon().name(), "Me");
}

TEST_F(NewEmailTest, GroupDraftShowsTheGroupAndItsFirstPicture) {
    GroupList groups;
    for (int i = 0; i < 3; ++i) {
        Person p;
        p.id = 10 + i;
        p.name = QString("P%1").arg(i);
        p.emailAddress = QString("p%1@x.example").arg(i);
        // Just the third person, id 12, has a picture; 0, 0 stands for none.
        p.pictureColumn = i == 2 ? 5 : 0;
        p.pictureRow = i == 2 ? 1 : 0;
        book.people.push_back(p);
    }
    // Groups hold ids of people. No one in the book has id 99, so it must be skipped without
    // ending the list: 10, 99, 11 gives two recipients.
    groups.items.push_back({"Plain ones", {10, 99, 11}});
    groups.items.push_back({"Mixed", {99, 10, 12, 11}});

    Mailbox_ComposeEmail(view, &groups, kComposeToGroup, 0, QString());
    EXPECT_EQ(addresses(draft()), (QStringList{"p0@x.example", "p1@x.example"}));
    MailboxIcon icon = draftIcon();
    EXPECT_EQ(icon.name(), "Plain ones");
    // A group's draft shows the group's name, and no address, since no single recipient stands for
    // it.
    EXPECT_EQ(icon.address(), "");
    EXPECT_EQ(icon.pictureColumn, 0);
    EXPECT_EQ(icon.pictureRow, 0);

    Mailbox_ComposeEmail(view, &groups, kComposeToGroup, 1, QString());
    icon = draftIcon();
    EXPECT_EQ(icon.name(), "Mixed");
    // Of 99, 10, 12, 11 the first is unknown and the second has no picture, so the picture comes
    // from 12. The three known people still count as recipients.
    EXPECT_EQ(icon.pictureColumn, 5);
    EXPECT_EQ(icon.pictureRow, 1);
    EXPECT_EQ(icon.recipientCount, 3);
}

// The text is an address with an optional query after "?". A subject field is percent-decoded, and
// a query without a field name becomes the subject as a whole. Empty text still makes a draft,
// with no recipients.
TEST_F(NewEmailTest, NewEmailFromAnAddressText) {
    struct Case {
        QString text;
        QStringList recipients;
        QString subject;
    } cases[] = {
        {"", {}, ""},
        {"joe@x.example", {"joe@x.example"}, ""},
        {"joe@x.example?subject=Hello%20there&body=x", {"joe@x.example"}, "Hello there"},
        {"joe@x.example?just a query", {"joe@x.example"}, "just a query"},
    };
    for (const auto& c : cases) {
        Mailbox_ComposeEmail(view, nullptr, kComposeNew, -1, c.text);
        const Email d = draft();
        EXPECT_EQ(addresses(d), c.recipients) << c.text.toStdString();
        EXPECT_EQ(d.subject, c.subject) << c.text.toStdString();
        if (!c.recipients.isEmpty()) {
            // With no name given, the address serves as the name, and the icon shows it too.
            EXPECT_EQ(d.recipients[0].name, c.recipients[0]);
        }
        EXPECT_EQ(draftIcon().name(), c.recipients.isEmpty() ? "" : c.recipients[0]);
    }
}

TEST_F(NewEmailTest, ToAPersonOfTheMessageOrTheBook) {
    Person p;
    p.name = "Dora";
    p.emailAddress = "dora@x.example";
    book.people.push_back(p);
    const std::int32_t id = store("In", received());
    showEmail(kInFolder, id);
    // Index 2 counts from 0 in the shown message's recipients: Me, Bob, Cy.
    Mailbox_ComposeEmail(view, nullptr, kComposeToMessagePerson, 2, QString());
    EXPECT_EQ(addresses(draft()), QStringList{"cy@x.de"});
    // Writing to a person found in a message starts a new text and quotes nothing.
    EXPECT_EQ(draft().body, "");
    // A recipient outside the book shows the flag of its address.
    const FlagPicture flag = Geo_GetFlagPicture("cy@x.de");
    EXPECT_EQ(draftIcon().pictureColumn, flag.column);
    EXPECT_EQ(draftIcon().pictureRow, flag.row);

    // The view now shows the draft made above, which does not matter here: the index counts in the
    // book.
    Mailbox_ComposeEmail(view, nullptr, kComposeToBookPerson, 0, QString());
    EXPECT_EQ(addresses(draft()), QStringList{"dora@x.example"});
    EXPECT_EQ(draft().recipients[0].name, "Dora");
}

TEST_F(NewEmailTest, WelcomeIsEmailOneAndTheNextDraftTwo) {
    EmailIds ids(program);
    // The welcome message and the view share one allocator, so the draft at the end continues from
    // the id the welcome took.
    view.ids = &ids;
    ASSERT_TRUE(Mailbox_StoreWelcomeEmail(program, user, ids));
    EXPECT_EQ(user.lastEmailId, 1);
    const Mailbox in = index("In");
    ASSERT_EQ(in.count(), 1);
    const MailboxIcon& icon = in.icons[0];
    EXPECT_EQ(icon.id, 1);
    EXPECT_EQ(icon.state, kStateUnread);
    EXPECT_EQ(icon.received, 1);
    EXPECT_EQ(icon.recipientCount, 1);
    EXPECT_EQ(icon.name(), "Lumora Email");
    EXPECT_EQ(icon.address(), kSupportAddress);
    EXPECT_EQ(icon.subject(), "Welcome!");
    EXPECT_EQ(icon.date, kNow);
    // The welcome is stored without being selected.
    EXPECT_EQ(in.selected, -1);

    Email welcome;
    ASSERT_TRUE(Emails_Load(welcome, program, "Main", "In", icon.recordOffset));
    EXPECT_EQ(welcome.recipients.size(), 1);
    EXPECT_EQ(welcome.recipients[0].address, "me@home.example");
    EXPECT_EQ(welcome.utcOffset, 0);
    EXPECT_EQ(welcome.receivedTime, kNow);
    EXPECT_EQ(welcome.body.count("\r\n\r\n"), 7);
    EXPECT_TRUE(welcome.body.contains("click on \"Options | Examine Brain\" to get"));
    EXPECT_TRUE(welcome.body.endsWith("Help file or at www.lumora-email.example, or you'll come across as you start "
                                      "to use Lumora."));

    // The settings on disk carry the id too.
    UserSettings reread;
    UserSettings_Load(reread, program, "Main");
    EXPECT_EQ(reread.lastEmailId, 1);

    Mailbox_ComposeEmail(view, nullptr, kComposeNew, -1, QString());
    EXPECT_EQ(draftIcon().id, 2);
}

// The Welcome's id is given by the allocator and is in the settings on the disk before In names it: a kill between
// the two never gives it again. An account whose In was lost gets it under its next id, not 1 again.
TEST_F(NewEmailTest, TheWelcomesIdIsGivenAndDurableBeforeInNamesIt) {
    // From 0 the welcome gets 1 and the next id is 2; from 7 they are 8 and 9.
    for (const std::int32_t last : {0, 7}) {
        SCOPED_TRACE(last);
        QFile::remove(box("In"));
        user.lastEmailId = last;
        // The starting id has to be on the disk before the allocator is made and used below. A
        // return of 1 means that the settings were saved.
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
        EmailIds ids(program);
        // -1 means that no sync of In was seen yet, and would fail the comparison below if none
        // came.
        std::int32_t storedWhenInSynced = -1;
        platform::setSyncObserver([&](platform::SyncKind kind, const QString& path) {
            // Takes the id stored on the disk at the first sync of In. Later syncs are passed
            // over, since the settings could have been written in between.
            if (kind == platform::SyncKind::File && path == box("In") && storedWhenInSynced < 0)
                storedWhenInSynced = UserSettings_StoredLastEmailId(program, "Main");
        });
        const bool stored = Mailbox_StoreWelcomeEmail(program, user, ids);
        // Removed before the assertions: a failing ASSERT returns at once, and the observer holds
        // references to locals of this loop.
        platform::setSyncObserver(nullptr);
        ASSERT_TRUE(stored);
        const Mailbox in = index("In");
        ASSERT_EQ(in.count(), 1);
        EXPECT_EQ(in.icons[0].id, last + 1);
        EXPECT_EQ(user.lastEmailId, last + 1);
        EXPECT_EQ(storedWhenInSynced, last + 1);
        EXPECT_EQ(ids.take("Main"), last + 2);
    }
}

// The settings that hold a new draft's id cannot be written: the box says so and no draft is made under an id the
// disk does not hold as given.
TEST_F(NewEmailTest, ADraftWhoseIdCannotBeSavedIsNotMade) {
    const qsizetype drafts = index("Out").count();
    const QString settings = UserSettings_Path(program, "Main");
    // The fault hits the settings file alone, with the error for a full disk; 0 lets other syncs
    // go on. A draft missing from Out is thus due to its id and not to a failed write of Out.
    platform::setSyncFault([&](platform::SyncKind kind, const QString& path) {
        return kind == platform::SyncKind::File && path == settings ? ENOSPC : 0;
    });
    Mailbox_ComposeEmail(view, nullptr, kComposeNew, -1, "joe@x.example");
    // The fault must be gone before the second compose, which has to succeed.
    platform::setSyncFault(nullptr);
    EXPECT_TRUE(takeCouldntSaveBox(settings));
    EXPECT_EQ(index("Out").count(), drafts);

    // Once it can, the draft is made under an id of its own.
    Mailbox_ComposeEmail(view, nullptr, kComposeNew, -1, "joe@x.example");
    EXPECT_EQ(index("Out").count(), drafts + 1);
    // The box of the first attempt was taken above, so one found here would come from the second.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(NewEmailTest, ToListAddsPiecesWithAnAddressOnce) {
    Email e;
    Email_Clear(e);
    MailboxIcon icon;
    // Five pieces give three recipients: the empty one is skipped, "plain" is kept though it is no
    // address, and the second Joe is a repeat in another case. The icon takes its name and address
    // from the first.
    Email_AddRecipientsFromText(e, icon, "Joe <joe@x.example>, , plain, JOE@x.example, ann@y.example", &book, &general);
    EXPECT_EQ(addresses(e), (QStringList{"joe@x.example", "plain", "ann@y.example"}));
    EXPECT_EQ(icon.recipientCount, 3);
    EXPECT_EQ(icon.name(), "Joe");
    EXPECT_EQ(icon.address(), "joe@x.example");

    // An icon that has a name keeps it.
    Email_AddRecipientsFromText(e, icon, "zed@z.example", &book, &general);
    // The count goes on from the three already there.
    EXPECT_EQ(icon.recipientCount, 4);
    EXPECT_EQ(icon.name(), "Joe");
}

TEST_F(NewEmailTest, RemovingRecipientsUpdatesTheIcon) {
    Mailbox_ComposeEmail(view, nullptr, kComposeNew, -1, "first@x.example");
    // The icon in the current index and the shown message describe the same draft. Both have to
    // change together when a recipient goes.
    MailboxIcon& icon = current.icons[std::size_t(current.selected)];
    Email_AddRecipientsFromText(shown, icon, "second@x.example", &book, &general);
    // Drops the repaints caused by composing, so the list below holds just those of one removal.
    repaints.clear();

    // Removing the first recipient moves the second to index 0, and the icon has to take over its
    // address.
    Email_RemoveRecipientUpdateIcon(view, 0);
    EXPECT_EQ(icon.address(), "second@x.example");
    EXPECT_EQ(icon.recipientCount, 1);
    EXPECT_EQ(shown.modified, 1);
    EXPECT_EQ(repaints, (QList<QPair<int, int>>{{33772, 3}, {33774, 10}}));

    // Index 0 again, now the last one left. With no recipients the icon must lose its name,
    // address and picture instead of keeping the old ones.
    Email_RemoveRecipientUpdateIcon(view, 0);
    EXPECT_EQ(icon.name(), "");
    EXPECT_EQ(icon.address(), "");
    EXPECT_EQ(icon.recipientCount, 0);
    EXPECT_EQ(icon.pictureColumn, 0);
}

TEST_F(NewEmailTest, AnOutFolderOfAnotherOwnerTakesNoDraft) {
    store("Out", received());
    // Out is saved under owner 42, in the index as well as in the settings given to the save,
    // while the view keeps the user's own id.
    UserSettings other = user;
    other.ownerId = 42;
    Mailbox out = index("Out");
    out.ownerId = 42;
    Mailbox_SaveIndex(out, program, other, "Out");
    QFile file(box("Out"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte, so even a rewritten header or an appended record
    // would show.
    const QByteArray before = file.readAll();
    file.close();

    Mailbox_ComposeEmail(view, nullptr, kComposeNew, -1, "joe@x.example");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The view still goes to Out, but shows it empty, with nothing selected and no message loaded.
    EXPECT_EQ(folders.current, kOutFolder);
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(current.selected, -1);
    EXPECT_EQ(shown.state, kStateNone);
}

TEST_F(NewEmailTest, ComposingFirstStoresTheMessagesOnTheirWayToAnotherFolder) {
    // The target is the folder's id, not its position in the list.
    const std::int32_t done = folders.folders[std::size_t(kDoneFolder)].id;
    for (const char* subject : {"first", "second", "deleted"})
        store("In", makeEmail(subject, kNow - 10));
    Mailbox_OpenFolder(view, kInFolder);
    // The targets are set in memory alone. Composing replaces the current index with that of Out,
    // so the moves must be carried out first or they would be lost.
    for (MailboxIcon& icon : current.icons)
        icon.dismissTarget = done;
    current.icons.back().deleted = 1;

    Mailbox_ComposeEmail(view, nullptr, kComposeNew, -1, "");

    // The last first; a deleted message stays where it is.
    QStringList inDone;
    for (const MailboxIcon& icon : index("Done").icons)
        inDone << icon.subject();
    EXPECT_EQ(inDone, (QStringList{"second", "first"}));
    const Mailbox in = index("In");
    ASSERT_EQ(in.count(), 3);
    // A moved message leaves its icon in In, marked deleted, so the count stays 3. The flags are 0
    // or 1, so a sum of 2 means that both are set.
    EXPECT_EQ(in.icons[0].deleted + in.icons[1].deleted, 2);
    // Both targets are back at -1, so a later pass does not store the messages in Done a second
    // time.
    EXPECT_EQ(in.icons[0].dismissTarget + in.icons[1].dismissTarget, -2);
}

// A reply goes where the message asks (a list's Reply-To), and names the message so that it threads.
TEST_F(NewEmailTest, ReplyGoesToTheReplyToAndThreads) {
    Email e = received();
    Email_SetReplyToName(e, "The List");
    Email_SetReplyToAddress(e, "list@lists.example");
    // The Message-ID value stands on a continuation line, which the reader of the header has to
    // join to its field.
    Email_SetHeaderText(e, "From: Ann <ann@work.example>\r\nMessage-ID:\r\n <m2@work.example>\r\n"
                           "References: <m0@work.example> <m1@work.example>\r\nSubject: Plans\r\n");
    const std::int32_t id = store("In", e);
    showEmail(kInFolder, id);
    Mailbox_ComposeEmail(view, nullptr, kComposeReply, -1, QString());
    Email d = draft();
    EXPECT_EQ(addresses(d), QStringList{"list@lists.example"});
    EXPECT_EQ(d.recipients[0].name, "The List");
    // The answered message's own id goes into In-Reply-To and is added after its earlier
    // references: m0, m1, then m2.
    EXPECT_EQ(d.headerText, "In-Reply-To: <m2@work.example>\r\n"
                            "References: <m0@work.example> <m1@work.example> <m2@work.example>\r\n");

    // Shown again because the first reply left the view on its draft in Out.
    showEmail(kInFolder, id);
    Mailbox_ComposeEmail(view, nullptr, kComposeReplyToAll, -1, QString());
    d = draft();
    // The Reply-To takes the sender's place, so Ann gets no copy; the user and the repeated Bob
    // are left out as before.
    EXPECT_EQ(addresses(d), (QStringList{"list@lists.example", "bob@work.example", "cy@x.de"}));
    EXPECT_TRUE(d.headerText.startsWith("In-Reply-To: <m2@work.example>\r\n"));

    // A Reply-To that is no address is passed over for the sender; a message without a Message-ID gives a
    // reply without thread fields.
    Email_SetReplyToAddress(e, "nobody");
    Email_SetHeaderText(e, "Subject: Plans\r\n");
    const std::int32_t other = store("In", e);
    showEmail(kInFolder, other);
    Mailbox_ComposeEmail(view, nullptr, kComposeReply, -1, QString());
    d = draft();
    EXPECT_EQ(addresses(d), QStringList{"ann@work.example"});
    EXPECT_TRUE(d.headerText.isEmpty());
}

TEST_F(NewEmailTest, ToListReadsQuotedNamesWithCommas) {
    Email e;
    Email_Clear(e);
    MailboxIcon icon;
    // The comma within the quotes belongs to the name and must not split it, so the text gives two
    // recipients, not three. The quotes themselves are not part of the stored name.
    Email_AddRecipientsFromText(e, icon, QString::fromUtf8("\"Doe, Jané\" <jane@example.org>, bob@example.org"), &book,
                                &general);
    ASSERT_EQ(e.recipients.size(), 2);
    EXPECT_EQ(e.recipients[0].name, QString::fromUtf8("Doe, Jané"));
    EXPECT_EQ(e.recipients[0].address, "jane@example.org");
    EXPECT_EQ(e.recipients[1].address, "bob@example.org");
    EXPECT_EQ(icon.name(), QString::fromUtf8("Doe, Jané"));
}
