// Text in every script through every store of the mail client: written, read back and written again, the
// second file is the first byte for byte; a fixed-width field holds whole characters.
#include "EngineTest.h"

#include "lumora/engine/Email.h"
#include "lumora/engine/Groups.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StandardReplies.h"
#include "platform/Text.h"
#include "tests/support/TextSamples.h"

using namespace lumora;
using orvel::test::TextSample;
using orvel::test::textSamples;

class StoreTextTest : public AccountStoreTest {};

// Each text goes into one record as subject, body, sender, recipient and attachment name at once,
// so a text that upsets the length or place of one field also shows in the fields read after it.
TEST_F(StoreTextTest, AnEmailRecordKeepsEveryText) {
    for (const TextSample& s : textSamples()) {
        SCOPED_TRACE(s.name);
        const auto email = Email_Create();
        email->subject = s.text;
        // The line break between the two copies checks that CR LF survives inside a text as well
        // as the script around it.
        email->body = s.text + QStringLiteral("\r\n") + s.text;
        email->senderName = s.text;
        email->recipients.append({s.text, QStringLiteral("a@example.org")});
        email->attachments.append({s.text + QStringLiteral(".txt"), QStringLiteral("C:\\Mail\\"), 3});
        // The 4 is the record's offset in the folder's file. The load below must name the same
        // offset, since no index is stored here to look it up in.
        const std::int32_t size = Emails_Save(*email, program, "Main", "In", 4);
        ASSERT_GT(size, 0);
        // These bytes are compared with those of the loaded email at the end, which also covers
        // what the field checks pass over, such as the recipient's address and the attachment's
        // folder.
        const QByteArray first = Email_Serialize(*email);
        Email back;
        ASSERT_TRUE(Emails_Load(back, program, "Main", "In", 4));
        EXPECT_EQ(back.subject, email->subject);
        EXPECT_EQ(back.body, email->body);
        EXPECT_EQ(back.senderName, email->senderName);
        ASSERT_EQ(back.recipients.size(), 1);
        EXPECT_EQ(back.recipients[0].name, s.text);
        ASSERT_EQ(back.attachments.size(), 1);
        EXPECT_EQ(back.attachments[0].fileName, s.text + QStringLiteral(".txt"));
        EXPECT_EQ(Email_Serialize(back), first);
    }
}

TEST_F(StoreTextTest, GroupsAndStandardRepliesKeepEveryText) {
    std::unique_ptr<GroupList> groups;
    // The result is not checked, but the call is needed: the pointer starts out null, and the loop
    // below dereferences the list that the load puts there. The same holds for the replies.
    Groups_Load(groups, program, "Main");
    std::unique_ptr<StandardReplyList> replies;
    StandardReplies_Load(replies, program, "Main");
    int index = 0;
    for (const TextSample& s : textSamples()) {
        Groups_Rename(*groups, Groups_New(*groups), s.text);
        StandardReplies_Add(*replies, s.text);
        // The running index names the reply just added only while the list starts empty and
        // additions go to its end. The checks after loading count from 0 in the same sample order.
        StandardReplies_SetText(*replies, index++, s.text + QStringLiteral("\r\n") + s.text);
    }
    ASSERT_EQ(Groups_Save(*groups, program, "Main"), 1);
    ASSERT_EQ(StandardReplies_Save(*replies, program, "Main"), 1);
    // Both files are read before the second save, which writes to the same paths and would leave
    // nothing to compare with.
    const QByteArray groupBytes = readFile(accountFile(kGroupsFile));
    const QByteArray replyBytes = readFile(accountFile(kStandardRepliesFile));

    std::unique_ptr<GroupList> groupsBack;
    ASSERT_EQ(Groups_Load(groupsBack, program, "Main"), 1);
    std::unique_ptr<StandardReplyList> repliesBack;
    ASSERT_EQ(StandardReplies_Load(repliesBack, program, "Main"), 1);
    index = 0;
    for (const TextSample& s : textSamples()) {
        EXPECT_EQ(Groups_GetName(*groupsBack, index), s.text) << s.name;
        EXPECT_EQ(repliesBack->items[std::size_t(index)].name, s.text) << s.name;
        ++index;
    }
    ASSERT_EQ(Groups_Save(*groupsBack, program, "Main"), 1);
    ASSERT_EQ(StandardReplies_Save(*repliesBack, program, "Main"), 1);
    EXPECT_EQ(readFile(accountFile(kGroupsFile)), groupBytes);
    EXPECT_EQ(readFile(accountFile(kStandardRepliesFile)), replyBytes);
}

// Fixed-width fields: the user's settings and a folder's icons hold UTF-8, cut between characters.
TEST_F(StoreTextTest, FixedWidthFieldsHoldWholeCharacters) {
    for (const TextSample& s : textSamples()) {
        SCOPED_TRACE(s.name);
        UserSettings settings;
        UserSettings_SetDefaults(settings, "Main");
        settings.fullName = s.text;
        settings.signature = s.text.repeated(100); // past the field's 1,023 bytes
        ASSERT_EQ(UserSettings_Save(settings, program, "Main"), 1);
        const QByteArray first = readFile(accountFile("UserSettings.dat"));
        UserSettings back;
        ASSERT_EQ(UserSettings_Load(back, program, "Main"), 1);
        EXPECT_EQ(back.fullName, s.text);
        // The expected value is the longest run of whole characters within 1,023 bytes. With
        // two-byte characters that is 511 of them, or 1,022 bytes, and the last byte holds no half
        // character.
        EXPECT_EQ(back.signature, platform::text::cutToBytes(settings.signature, 1023));
        // Saving what was loaded must change nothing: a signature already cut to the field's width
        // may not be cut again or padded differently.
        ASSERT_EQ(UserSettings_Save(back, program, "Main"), 1);
        EXPECT_EQ(readFile(accountFile("UserSettings.dat")), first);

        MailboxIcon icon;
        icon.setSubject(s.text.repeated(40));
        icon.setName(s.text);
        // The text may take one byte less than the field's width, for the name here and for the
        // subject below.
        EXPECT_EQ(icon.name(), platform::text::cutToBytes(s.text, MailboxIcon::kNameWidth - 1));
        EXPECT_EQ(icon.subject(),
                  platform::text::cutToBytes(s.text.repeated(40), qsizetype(icon.subjectBytes.size()) - 1));
    }
}
