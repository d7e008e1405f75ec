/*
 * Drives the standard-reply list through adding, editing, deleting, saving and loading, and
 * compares the saved file byte for byte. A second case makes the save fail and checks that the
 * list in memory survives.
 */
#include "EngineTest.h"

#include "lumora/engine/StandardReplies.h"

using namespace lumora;

class StandardRepliesTest : public AccountStoreTest {};

TEST_F(StandardRepliesTest, RepliesKeepTheirOrderAndBytesThroughASaveAndReload) {
    std::unique_ptr<StandardReplyList> list;
    // With nothing saved yet the load returns 0, yet must still hand back an empty list, since the
    // next line dereferences it.
    EXPECT_EQ(StandardReplies_Load(list, program, "Main"), 0);
    EXPECT_EQ(list->count(), 0);
    for (const char* name : {"Thanks", "", "Later", "No"})
        StandardReplies_Add(*list, name);
    StandardReplies_SetText(*list, 0, "Thank you.\r\nBest wishes");
    StandardReplies_Rename(*list, 2, QString::fromUtf8("Später €5"));
    StandardReplies_SetText(*list, 2, "x");
    StandardReplies_Delete(*list, 3);
    ASSERT_EQ(StandardReplies_Save(*list, program, "Main"), 1);

    // Little-endian numbers: 1000, then 3 replies. Each name and text has a length that leaves out
    // its closing zero: "Später €5" is 12 bytes in UTF-8. The explicit 80 keeps the embedded
    // zeros, and the split before "5" stops \xAC from absorbing it.
    const QByteArray expected("\xE8\x03\0\0\x03\0\0\0"
                              "\x06\0\0\0Thanks\0\x17\0\0\0Thank you.\r\nBest wishes\0"
                              "\0\0\0\0\0\0\0\0\0\0"
                              "\x0C\0\0\0Sp\xC3\xA4ter \xE2\x82\xAC"
                              "5\0\x01\0\0\0x\0",
                              80);
    const QByteArray saved = readFile(accountFile(kStandardRepliesFile));
    EXPECT_EQ(saved, expected);

    std::unique_ptr<StandardReplyList> again;
    EXPECT_EQ(StandardReplies_Load(again, program, "Main"), 1);
    EXPECT_EQ(again->items, list->items);

    StandardReplies_Delete(*again, 0); // the others move up by one
    ASSERT_EQ(again->count(), 2);
    EXPECT_EQ(again->items[0].name, "");
    EXPECT_EQ(again->items[1].text, "x");
    StandardReplies_Destroy(again);
    EXPECT_EQ(again, nullptr);
    // Destroying an already null list must be harmless.
    StandardReplies_Destroy(again);

    ASSERT_EQ(StandardReplies_Load(again, program, "Main"), 1);
    ASSERT_EQ(StandardReplies_Save(*again, program, "Main"), 1);
    EXPECT_EQ(readFile(accountFile(kStandardRepliesFile)), saved);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StandardRepliesTest, AFailedSaveSaysSoAndKeepsTheReplies) {
    StandardReplyList list;
    StandardReplies_Add(list, "Hi");
    EXPECT_EQ(StandardReplies_Save(list, program, "Gone"), 0);
    EXPECT_TRUE(takeCouldntSaveBox(program + "/Accounts/Gone/StandardReplies.dat"));
    EXPECT_EQ(list.count(), 1);
}
