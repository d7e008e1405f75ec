/*
 * Shows stored emails from the Out folder and checks which words get spelling marks: only a sent
 * email has them, and only with the setting on and a dictionary present.
 */
#include "MailboxViewFixture.h"
#include "TextMarkHelpers.h"

#include "lumora/engine/EmailText.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

using ShownEmailTest = MailboxViewTest;

} // namespace

TEST_F(ShownEmailTest, SpellingMarksOnlyOurOwnMessagesWhenTheSettingIsOn) {
    const WordSet words({"hello", "world"});
    struct Case {
        const char* what;
        int received;
        bool underline;
        bool dictionary;
        QStringList misspelt;
    } cases[] = {
        {"sent, setting on", 0, true, true, {"helo", "wrld"}},
        {"received, setting on", 1, true, true, {}},
        {"sent, setting off", 0, false, true, {}},
        {"sent, no dictionary yet", 0, true, false, {}},
    };
    const QString body = "helo wrld hello world";
    for (const auto& c : cases) {
        Email e = makeEmail(c.what, 1000 + user.lastEmailId, c.received);
        if (!c.received)
            e.state = kStateSent;
        Email_SetText(e, body);
        const std::int32_t id = store("Out", e);
        general.underlineSpelling = c.underline ? 1 : 0;
        // A null dictionary stands for one that isn't there yet; it has to give no marks rather
        // than mark every word. With the set above, helo and wrld are the words not found.
        view.dictionary = c.dictionary ? &words : nullptr;
        showEmail(kOutFolder, id);
        ASSERT_EQ(shown.body, body) << c.what;
        EXPECT_EQ(spans(shown.body, shown.misspeltWords), c.misspelt) << c.what;
        EXPECT_TRUE(shown.searchHits.isEmpty()) << c.what;
    }
}
