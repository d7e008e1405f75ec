/*
 * Checks how email text is scanned and built: links, addresses, search hits, spelling marks,
 * quoting, and the lists of recipients and attachments. Marking tests go through layout(), which
 * fills an Email and runs Email_LayoutText, then compare the marks left in that Email. Quoting and
 * list tests call their functions directly. Several tests lay out the same Email again with
 * changed options, so the order of their steps matters.
 */
#include "lumora/engine/EmailText.h"

#include "TextMarkHelpers.h"

#include "lumora/engine/DateTimes.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

QStringList texts(const QList<TextMark>& marks) {
    QStringList out;
    for (const TextMark& m : marks)
        out << m.text;
    return out;
}

// Only subject and body are replaced; whatever else the Email holds from an earlier call is still
// there when the layout starts. The mistake sound test depends on this.
void layout(Email& email, const QString& subject, const QString& body, const LayoutOptions& options) {
    email.subject = subject;
    email.body = body;
    Email_LayoutText(email, options);
}

// Path of the last sound asked for. Tests clear it before a step, so that an empty string
// afterwards means no sound was played.
QString g_played;
void recordSound(const QString& path) {
    g_played = path;
}

} // namespace

TEST(EmailText, LinksEndBeforeSentencePunctuation) {
    struct Case {
        QString text;
        QStringList links;
    } cases[] = {
        {"see http://a.example/x.", {"http://a.example/x"}},
        {"(www.b.example/page)", {"www.b.example/page"}},
        {"WWW. is no link", {}},
        {"www.", {}},
        {"HTTPS://Up.example?q=1&r=2!", {"HTTPS://Up.example?q=1&r=2"}},
        {"go to http://x.example/a,b, then www.y.example.", {"http://x.example/a,b", "www.y.example"}},
        {"http://c.example/\xe9t\xe9", {"http://c.example/"}}, // letters outside ASCII end a link
        {"http://www.d.example", {"http://www.d.example"}},    // the earliest match wins
        {"no links here", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(Text_FindLinks(c.text)), c.links) << c.text.toStdString();

    // The end is exclusive: the link starts at 3 and is 16 characters long, so it ends at 19, the
    // index of the full stop.
    const QList<TextMark> links = Text_FindLinks("ab http://e.example.");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].start, 3);
    EXPECT_EQ(links[0].end, 19);
}

TEST(EmailText, AddressesNeedSixCharactersAndLieOutsideLinks) {
    Email marks;
    const QString body = "to a@b.c or ab@c.d, see http://x.example/?u=me@host.example and x@y.zz";
    layout(marks, "www.s.example subject", body, {});
    EXPECT_EQ(texts(marks.bodyAddresses), (QStringList{"ab@c.d", "x@y.zz"}));
    EXPECT_EQ(texts(marks.subjectLinks), QStringList{"www.s.example"});
    EXPECT_EQ(texts(marks.bodyLinks), QStringList{"http://x.example/?u=me@host.example"});
    // Blanks, the comma, the colon, the slashes, "=" and the text's end.
    EXPECT_EQ(marks.wordCount, 14);

    // The end of the text counts as one word, so an empty body gives 1, not 0.
    layout(marks, "", "", {});
    EXPECT_EQ(marks.wordCount, 1);
    EXPECT_TRUE(marks.bodyAddresses.isEmpty());
}

// In "aaa Aa" the hits start at 0 and 1, sharing the middle letter; ignoring case adds the one at
// 4. The subject "aa" adds nothing to searchHits.
TEST(EmailText, SearchHitsOverlapAndFollowTheCaseOption) {
    Email marks;
    LayoutOptions options;
    options.searchText = "aa";
    layout(marks, "aa", "aaa Aa", options);
    EXPECT_EQ(spans("aaa Aa", marks.searchHits), (QStringList{"aa", "aa"}));
    options.searchCaseInsensitive = true;
    layout(marks, "", "aaa Aa", options);
    EXPECT_EQ(spans("aaa Aa", marks.searchHits), (QStringList{"aa", "aa", "Aa"}));
    EXPECT_EQ(marks.searchHits[1].start, 1);
}

TEST(EmailText, SpellingSkipsQuotedLinesLinksAddressesAndTheWordAtTheCaret) {
    const WordSet words({"the", "cat", "don't"});
    LayoutOptions options;
    options.dictionary = &words;
    options.checkSpelling = true;
    Email marks;
    const QString body = "the kat don't\r\n> teh quoted\r\nsee www.qq.example mail zz@yy.example catt";
    layout(marks, "", body, options);
    EXPECT_EQ(spans(body, marks.misspeltWords), (QStringList{"kat", "see", "mail", "catt"}));

    // The last word is being typed: not yet marked.
    options.caretPosition = int(body.size());
    layout(marks, "", body, options);
    EXPECT_EQ(spans(body, marks.misspeltWords), (QStringList{"kat", "see", "mail"}));

    // Letters from 192 up belong to a word; 128 to 191 end it.
    const QString accents = QString::fromLatin1("caf\xe9 the\xbf");
    layout(marks, "", accents, options);
    EXPECT_EQ(spans(accents, marks.misspeltWords), QStringList{QString::fromLatin1("caf\xe9")});

    // Switching the check off must also clear the marks left by the earlier layouts.
    options.checkSpelling = false;
    layout(marks, "", body, options);
    EXPECT_TRUE(marks.misspeltWords.isEmpty());
}

TEST(EmailText, MistakeSoundOnlyWhenMistakesGrew) {
    const WordSet words({"ok"});
    LayoutOptions options;
    options.dictionary = &words;
    options.checkSpelling = true;
    options.warnBySound = true;
    options.programFolder = "/prog";
    // The player is set outside the Email and its options, so the old one is put back at the end.
    // The checks in between are EXPECTs, which don't leave the test early and skip that.
    const SoundPlayer old = setSoundPlayer(recordSound);
    Email marks;
    g_played.clear();
    layout(marks, "", "ok", options);
    EXPECT_TRUE(g_played.isEmpty());
    // Mistakes go from none to one here, which plays the sound; the next layout has a different
    // wrong word but the count stays at one.
    layout(marks, "", "ok bda ", options);
    EXPECT_EQ(g_played, "/prog/SpellingMistake.wav");
    g_played.clear();
    layout(marks, "", "ok bad ", options); // still one mistake
    EXPECT_TRUE(g_played.isEmpty());
    setSoundPlayer(old);
}

// With 1 as last argument the header gives the date and the name; with 0 it is the forwarding form
// with the address, which is left out when it equals the name.
TEST(EmailText, QuoteHeaders) {
    SystemTime st;
    st.year = 2003;
    st.month = 3;
    st.day = 3;
    st.hour = 14;
    st.minute = 5;
    const std::int64_t date = Dates_FromSystemTime(st);
    EXPECT_EQ(Text_Quote("Hi", "Ann", "ann@x.example", date, 1),
              "\r\n\r\nOn Monday 3rd March 2003 at 14:05, Ann wrote:\r\n> Hi\r\n> ");
    // The body's own line end gives one more empty quoted line than "Hi" alone would.
    EXPECT_EQ(Text_Quote("Hi\r\n", "Bob", "bob@x.example", date, 0),
              "Forwarded from Bob <bob@x.example> who wrote:\r\n> Hi\r\n> \r\n> ");
    EXPECT_EQ(Text_Quote("", "c@x.example", "c@x.example", date, 0),
              "Forwarded from c@x.example who wrote:\r\n> \r\n> ");
}

TEST(EmailText, QuoteRebreaksLongLines) {
    const QString head = "Forwarded from A who wrote:\r\n> ";
    // Cuts off the header and the first "> ", so the expected texts begin with the body itself.
    // Name and address are both "A" to keep the header equal to head.
    const auto quote = [&](const QString& body) { return Text_Quote(body, "A", "A", 0, 0).mid(head.size()); };
    const QString w10 = "abcdefghi "; // ten characters with the blank
    const QString long100(100, u'x');
    struct Case {
        QString body, quoted;
    } cases[] = {
        {"a\r\n\r\nb", "a\r\n> \r\n> b\r\n> "},
        {long100, long100 + "\r\n> "},
        // Seven words fill 70 characters; the eighth passes them and moves on when its blank comes.
        {w10.repeated(8), w10.repeated(7) + "\r\n> " + w10 + "\r\n> "},
        // A first word past column 70: an empty quoted line before it.
        {long100 + " z", "\r\n> " + long100 + " z\r\n> "},
        {"end", "end\r\n> "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quote(c.body), c.quoted) << c.body.toStdString();
}

TEST(EmailText, RecipientsAndAttachmentsAreKeptOnce) {
    Email e;
    Email_AddRecipient(e, "Ann", "ann@x.example");
    // The address decides, compared without case; the name first entered stays.
    Email_AddRecipient(e, "Other Ann", "ANN@X.example");
    Email_AddRecipient(e, "Bob", "bob@x.example");
    ASSERT_EQ(e.recipients.size(), 2);
    EXPECT_EQ(e.recipients[0].name, "Ann");
    EXPECT_EQ(Email_CountOtherRecipients(e, "Bob@X.example"), 1);
    Email_RemoveRecipient(e, 0);
    // An index past the end removes nothing.
    Email_RemoveRecipient(e, 5);
    ASSERT_EQ(e.recipients.size(), 1);
    EXPECT_EQ(e.recipients[0].name, "Bob");

    // The rows build on each other, so count is the running total. Folder and file name are
    // compared without case, and the size must match too.
    struct Case {
        QString folder, fileName;
        std::int32_t size;
        qsizetype count; // attachments afterwards
    } cases[] = {
        {"\\docs\\", "a.pdf", 10, 1},
        {"\\DOCS\\", "A.PDF", 10, 1}, // the same file
        {"\\docs\\", "a.pdf", 11, 2}, // another size
        {"\\other\\", "a.pdf", 10, 3},
    };
    for (const auto& c : cases) {
        Email_AddAttachment(e, c.folder, c.fileName, c.size);
        EXPECT_EQ(e.attachments.size(), c.count) << c.folder.toStdString() << c.fileName.toStdString();
    }
    // Three are listed by now; removing the middle one moves the "\\other\\" entry from index 2 to
    // 1.
    Email_RemoveAttachment(e, 1);
    EXPECT_EQ(e.attachments[1].folder, "\\other\\");
}

TEST(EmailText, QuoteTextBecomesTheBody) {
    Email e;
    Email_QuoteText(e, "x", "A", "a@x.example", 0, 0);
    EXPECT_EQ(e.body, "Forwarded from A <a@x.example> who wrote:\r\n> x\r\n> ");
    // The capacity is kept one above the length of the new body.
    EXPECT_EQ(e.bodyCapacity, e.body.size() + 1);
}
