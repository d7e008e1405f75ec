/*
 * Checks searching across folders, from plain criteria to related messages and damaged index
 * entries. SetUp fills four folders on disk, and the tests then search through view, with the
 * results landing in the Search folder as the fixture's current mailbox. Since a search replaces
 * current, a test that needs a source message again must reopen its folder. The expected sets rest
 * on the exact spelling and letter case of the SetUp texts.
 */
#include "MailboxViewFixture.h"
#include "TextMarkHelpers.h"

#include "lumora/engine/Countries.h"
#include "lumora/engine/Search.h"

#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Messages in In, Out, Junk and Done; one of In's deleted.
class SearchTest : public MailboxViewTest {
protected:
    void SetUp() override {
        MailboxViewTest::SetUp();
        // The word appears as "Figures", "FIGURES" and "figures" in different bodies, and Ann's
        // address is in capitals only in Out, which is how the tests tell exact matching from
        // any-case matching.
        put("In", "Quarterly report", "Ann Smith", "ann@corp.example", "Figures attached for Q3.");
        put("In", "Re: Quarterly report", "Bob", "bob@corp.example", "thanks, see the FIGURES");
        put("In", "Lunch", "Cy", "cy@home.example", "Pizza?");
        put("Out", "Fwd: Quarterly report", "Ann Smith", "ANN@corp.example", "forwarding figures");
        put("Junk", "Cheap figures", "Spam", "spam@junk.example", "buy figures now");
        // Has the word in its subject but not in its body, so a text search that also read
        // subjects would wrongly find it.
        put("Done", "Figures", "Dee", "dee@corp.example", "no body match");
        // A deleted icon in In.
        const std::int32_t id = put("In", "Old figures", "Ann Smith", "ann@corp.example", "figures of last year");
        Mailbox in = index("In");
        in.icons[std::size_t(Mailbox_FindById(in, id))].deleted = 1;
        Mailbox_SaveIndex(in, program, user, "In");
        // The flag was changed on a separate copy and saved, so current is read again to carry it
        // too.
        Mailbox_LoadIndex(current, program, user, "In");
    }

    // Stores one message in the folder named by stem and returns its id, which SetUp uses to find
    // the icon again.
    std::int32_t put(const QString& stem, const QString& subject, const QString& name, const QString& address,
                     const QString& body) {
        Email e = makeEmail(subject, 1000 + user.lastEmailId);
        Email_SetSenderName(e, name);
        Email_SetSenderAddress(e, address);
        Email_SetText(e, body);
        return store(stem, e);
    }

    // The subjects the Search folder shows, deleted icons left out.
    QSet<QString> shownSubjects() const {
        // A set ignores order and folds equal subjects together, so these checks do not notice a
        // result listed twice.
        QSet<QString> out;
        for (const MailboxIcon& icon : current.icons)
            if (!icon.deleted)
                out.insert(icon.subject());
        return out;
    }
    QString searchBox() const { return box("Search"); }
};

} // namespace

// An empty criterion does not restrict the search, and the given ones must hold together. With
// exact case, "figures" finds the bodies in Out and Junk but not "Figures attached" or "FIGURES".
TEST_F(SearchTest, FindEmailsMatchesEveryGivenCriterion) {
    struct Case {
        const char* what;
        QString name, address, subject, text;
        bool caseInsensitive, skipJunk;
        QSet<QString> subjects;
    } cases[] = {
        {"name", "Ann", "", "", "", false, false, {"Quarterly report", "Fwd: Quarterly report"}},
        {"address, exact case", "", "ann@", "", "", false, false, {"Quarterly report"}},
        {"address, any case", "", "ann@", "", "", true, false, {"Quarterly report", "Fwd: Quarterly report"}},
        {"subject",
         "",
         "",
         "Quarterly",
         "",
         false,
         false,
         {"Quarterly report", "Re: Quarterly report", "Fwd: Quarterly report"}},
        {"text looks only at the body",
         "",
         "",
         "",
         "figures",
         false,
         false,
         {"Fwd: Quarterly report", "Cheap figures"}},
        {"text, any case",
         "",
         "",
         "",
         "figures",
         true,
         false,
         {"Quarterly report", "Re: Quarterly report", "Fwd: Quarterly report", "Cheap figures"}},
        {"without Junk",
         "",
         "",
         "",
         "figures",
         true,
         true,
         {"Quarterly report", "Re: Quarterly report", "Fwd: Quarterly report"}},
        {"all criteria", "Bob", "corp", "Re:", "FIGURES", false, false, {"Re: Quarterly report"}},
        {"nothing matches", "Nobody", "", "", "", false, false, {}},
    };
    // The searches run one after another without clearing the Search folder, so results left over
    // from the case before would show up as extra subjects.
    for (const auto& c : cases) {
        Search_FindEmails(view, c.name, c.address, c.subject, c.text, c.caseInsensitive, c.skipJunk);
        EXPECT_EQ(folders.current, kSearchFolder) << c.what;
        EXPECT_EQ(shownSubjects(), c.subjects) << c.what;
    }
}

TEST_F(SearchTest, ResultsPointIntoTheirFoldersAndTheSearchFileHoldsOnlyAnIndex) {
    Search_FindEmails(view, "", "", "Lunch", "", false, false);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.icons[0].sourceFolderId, folders.folders[std::size_t(kInFolder)].id);
    // The new folder's empty index, then the results' index: no records.
    EXPECT_EQ(QFileInfo(searchBox()).size(), 4 + 20 + 20 + 392);
    EXPECT_EQ(index("Search").count(), 1);
    // Only the last three repaints are compared, in order; whatever was recorded before them does
    // not matter.
    EXPECT_EQ(repaints.mid(repaints.size() - 3), (QList<QPair<int, int>>{{33772, 0}, {33773, 0}, {33774, 10}}));

    // The Search file has no records, so the body can only come from the folder the icon points
    // to.
    Mailbox_ShowSelectedEmail(view, 0);
    EXPECT_EQ(shown.body, "Pizza?");
    EXPECT_EQ(shown.senderName, "Cy");
}

TEST_F(SearchTest, AnEmptySearchLeavesTheSearchFolderAlone) {
    SearchMemory memory;
    Mailbox_OpenFolder(view, kInFolder);
    // A missing file counts as -1, so the later comparison also catches a Search file that was
    // newly created.
    const qint64 before = QFileInfo(searchBox()).exists() ? QFileInfo(searchBox()).size() : -1;
    EXPECT_FALSE(Search_Run(view, memory, "", "", "", "", true, true));
    EXPECT_EQ(folders.current, kInFolder);
    EXPECT_EQ(QFileInfo(searchBox()).exists() ? QFileInfo(searchBox()).size() : -1, before);
    // The option is remembered even though the search itself was refused.
    EXPECT_TRUE(memory.caseInsensitive);

    // The text has 5 + 300 = 305 characters and is cut to 255. No body contains it, so true means
    // that a search ran, not that it found something.
    EXPECT_TRUE(Search_Run(view, memory, "", "", "", "PIZZA" + QString(300, 'x'), true, false));
    EXPECT_EQ(memory.text.size(), 255);
    EXPECT_EQ(memory.highlightText, memory.text);
    EXPECT_TRUE(memory.highlightCaseInsensitive);
    EXPECT_EQ(folders.current, kSearchFolder);
}

TEST_F(SearchTest, AMessageShownInTheSearchFolderMarksTheRememberedSearchText) {
    SearchMemory memory;
    // Showing a message gets only view, so this pointer is its way to the remembered text; memory
    // must outlive the calls below.
    view.search = &memory;
    struct Case {
        const char* what;
        QString text;
        bool caseInsensitive;
        QString subject;
        // The marked pieces in body order. For "e" in "thanks, see the FIGURES" there are two in
        // "see" and one in "the"; the capital E does not count when case is kept.
        QStringList hits;
    } cases[] = {
        {"any case", "figures", true, "Re: Quarterly report", {"FIGURES"}},
        {"case kept", "Figures", false, "Quarterly report", {"Figures"}},
        {"every hit", "e", false, "Re: Quarterly report", {"e", "e", "e"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Search_Run(view, memory, "", "", "", c.text, c.caseInsensitive, false)) << c.what;
        // Looks the message up by subject, so the test does not depend on the order of the
        // results.
        int i = 0;
        while (i < current.count() && current.icons[std::size_t(i)].subject() != c.subject)
            ++i;
        ASSERT_LT(i, current.count()) << c.what;
        // Taken now because showEmail opens another folder, after which current no longer holds
        // the results.
        const std::int32_t id = current.icons[std::size_t(i)].id;
        Mailbox_ShowSelectedEmail(view, i);
        EXPECT_EQ(spans(shown.body, shown.searchHits), c.hits) << c.what;

        // The same message in its own folder marks no hits.
        showEmail(kInFolder, id);
        // Makes sure the message really was shown, since an empty hit list alone would prove
        // little.
        EXPECT_EQ(shown.subject, c.subject) << c.what;
        EXPECT_TRUE(shown.searchHits.isEmpty()) << c.what;
    }
}

// At most one prefix is removed, in any letter case: "Re: Re: x" keeps its second "Re: ".
// "FWD:Plans" and "re:Plans" lose theirs without a space after the colon, while "Fw:x" stays
// whole.
TEST_F(SearchTest, ConversationSubject) {
    struct Case {
        QString subject, conversation;
    } cases[] = {
        {"Fwd: Plans", "Plans"}, {"RE: Plans", "Plans"}, {"fw: Plans", "Plans"}, {"FWD:Plans", "Plans"},
        {"re:Plans", "Plans"},   {"Re: Re: x", "Re: x"}, {"Plans", "Plans"},     {"Fw:x", "Fw:x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Search_ConversationSubject(c.subject), c.conversation) << c.subject.toStdString();
}

TEST_F(SearchTest, RelatedEmails) {
    Person ann;
    ann.name = "Ann Smith";
    ann.emailAddress = "ann@corp.example";
    ann.pictureColumn = 2;
    ann.pictureRow = 3;
    book.people.push_back(ann);
    // Icons take the pictures of the people in the book when their folder opens.
    for (int f : {kInFolder, kOutFolder, kJunkFolder, kDoneFolder})
        Mailbox_OpenFolder(view, f);

    struct Case {
        const char* what;
        int kind;
        int person; // -1 the sender, else a recipient
        QSet<QString> subjects;
        // Deleted icons are among the results but keep their flag, so shownSubjects misses them
        // and they are counted apart. Here it can only be "Old figures", which shares Ann's name,
        // domain and address but not the conversation.
        int deletedIcons;
    } cases[] = {
        {"name", kRelatedName, -1, {"Quarterly report", "Fwd: Quarterly report"}, 1},
        {"domain, any case",
         kRelatedDomain,
         -1,
         {"Quarterly report", "Re: Quarterly report", "Fwd: Quarterly report", "Figures"},
         1},
        {"conversation without its forward prefix",
         kRelatedConversation,
         -1,
         {"Quarterly report", "Re: Quarterly report", "Fwd: Quarterly report"},
         0},
        // A deleted icon keeps the picture it was stored with.
        {"picture of the book", kRelatedPicture, -1, {"Quarterly report", "Fwd: Quarterly report"}, 0},
        {"whole address, any case", kRelatedAddress, -1, {"Quarterly report", "Fwd: Quarterly report"}, 1},
        {"a recipient without a domain relates to nothing", kRelatedDomain, 0, {}, 0},
    };
    for (const auto& c : cases) {
        // The shown message: the forward in Out, from Ann, to someone without a domain.
        Mailbox_OpenFolder(view, kOutFolder);
        Mailbox_ShowSelectedEmail(view, 0);
        // Replaces the recipients in memory only; with no @ in the address, person 0 has no domain
        // to compare.
        shown.recipients = {{"local", "local"}};
        Search_ShowRelatedEmails(view, c.kind, c.person);
        EXPECT_EQ(folders.current, kSearchFolder) << c.what;
        EXPECT_EQ(shownSubjects(), c.subjects) << c.what;
        int deleted = 0;
        for (const MailboxIcon& icon : current.icons)
            deleted += icon.deleted;
        EXPECT_EQ(deleted, c.deletedIcons) << c.what;
        // Nothing is selected or marked in the results, although a message was shown just before
        // the search.
        EXPECT_EQ(current.selected, -1);
        EXPECT_EQ(current.markedCount, -1);
    }
}

TEST_F(SearchTest, RelatedEmailsIncludeJunk) {
    Mailbox_OpenFolder(view, kJunkFolder);
    Mailbox_ShowSelectedEmail(view, 0);
    // There is no option to skip Junk here, and the shown message counts as related to itself.
    Search_ShowRelatedEmails(view, kRelatedAddress, -1);
    EXPECT_EQ(shownSubjects(), QSet<QString>{"Cheap figures"});
    EXPECT_EQ(current.icons[0].sourceFolderId, folders.folders[std::size_t(kJunkFolder)].id);
}

TEST_F(SearchTest, DamagedRecordPlacesMatchNoText) {
    Mailbox in = index("In");
    // One offset far past the file's end, one size that would overflow 32 bits when added to an
    // offset, and one offset inside the file's first bytes, where no record begins.
    in.icons[0].recordOffset = 0x7FFFFFF0;
    in.icons[1].recordSize = 0x7FFFFFFF;
    in.icons[2].recordOffset = 2;
    Mailbox_SaveIndex(in, program, user, "In");
    Mailbox_LoadIndex(current, program, user, "In");
    // The intact bodies of "Quarterly report" and "Lunch" both contain an i, so their absence
    // below shows that the damaged places were not matched.
    Search_FindEmails(view, "", "", "", "i", true, false);
    // The second record's size runs past the file: its body is read only up to the file's end.
    EXPECT_EQ(shownSubjects(), (QSet<QString>{"Re: Quarterly report", "Fwd: Quarterly report", "Cheap figures"}));
    EXPECT_TRUE(boxes.isEmpty());
}
